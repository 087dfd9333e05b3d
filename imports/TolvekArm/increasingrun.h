#pragma once

#include <QList>

#include <algorithm>

// The positions (into `values`) of one longest strictly increasing subsequence of `values`: the
// list models that keep their rows through a new list (the card order, the issues) keep those of
// one longest run of kept entries whose old rows already follow the new order.
inline QList<qsizetype> longestIncreasingRun(const QList<qsizetype> &values)
{
    // tails[k]: the position of the smallest last value of an increasing run of length k + 1.
    QList<qsizetype> tails;
    QList<qsizetype> previous(values.size(), -1);
    for (qsizetype i = 0; i < values.size(); ++i) {
        const auto at = std::lower_bound(tails.begin(), tails.end(), values.at(i),
                                         [&values](qsizetype tail, qsizetype value) {
                                             return values.at(tail) < value;
                                         });
        if (at != tails.begin())
            previous[i] = *(at - 1);
        if (at == tails.end())
            tails.append(i);
        else
            *at = i;
    }
    QList<qsizetype> run(tails.size());
    for (qsizetype i = tails.isEmpty() ? -1 : tails.last(), k = tails.size() - 1; i >= 0;
         i = previous.at(i), --k)
        run[k] = i;
    return run;
}
