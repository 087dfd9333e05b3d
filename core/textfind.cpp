/*
 * Finds a query in a text without regard to case, moves through the matches with wrap-around, and
 * chooses which line stays on top when the text is replaced. findAll's ascending list feeds
 * firstAtOrAfter, whose index has the form that step and statusText take, with -1 for no match.
 * Nothing is stored between calls.
 */
#include "textfind.h"

#include <algorithm>

namespace TextFind {

namespace {

// The pieces are views into the text, which must outlive them. Even an empty text gives one line,
// so the list is never empty.
QList<QStringView> splitLines(QStringView text)
{
    QList<QStringView> lines;
    lines.reserve(text.count(u'\n') + 1);
    qsizetype start = 0;
    while (true) {
        const qsizetype end = text.indexOf(u'\n', start);
        if (end < 0) {
            lines.append(text.sliced(start));
            return lines;
        }
        lines.append(text.sliced(start, end - start));
        start = end + 1;
    }
}

// The lines that identify a place in the text: the top line and the two below it.
constexpr qsizetype ANCHOR_LINES = 3;

// Accepts a position outside the text and reports no match, so the caller can probe in both
// directions unchecked.
bool anchorAt(const QList<QStringView> &lines, qsizetype at, const QList<QStringView> &anchor)
{
    if (at < 0 || at + anchor.size() > lines.size())
        return false;
    for (qsizetype i = 0; i < anchor.size(); ++i) {
        if (lines[at + i] != anchor[i])
            return false;
    }
    return true;
}

} // namespace

QList<Match> findAll(QStringView text, QStringView query)
{
    QList<Match> matches;
    // An empty query would never move the search forward.
    if (query.isEmpty())
        return matches;
    qsizetype from = 0;
    while (true) {
        const qsizetype at = text.indexOf(query, from, Qt::CaseInsensitive);
        if (at < 0)
            return matches;
        matches.append({at, query.size()});
        // Matches do not overlap: "aa" in "aaaa" is found at 0 and 2.
        from = at + query.size();
    }
}

qsizetype firstAtOrAfter(const QList<Match> &matches, qsizetype position)
{
    if (matches.isEmpty())
        return -1;
    const auto it = std::lower_bound(matches.begin(), matches.end(), position,
                                     [](const Match &m, qsizetype p) { return m.start < p; });
    // Wraps to the first match: with starts 3 and 9, position 5 gives index 1 and position 10
    // gives 0.
    return it == matches.end() ? 0 : qsizetype(it - matches.begin());
}

qsizetype step(qsizetype current, qsizetype count, bool forward)
{
    if (count <= 0)
        return -1;
    if (current < 0 || current >= count)
        return forward ? 0 : count - 1;
    // Adding count first keeps the backward step from going negative: from 0 of 5 it gives 4.
    return forward ? (current + 1) % count : (current + count - 1) % count;
}

QString statusText(qsizetype current, qsizetype count, bool hasQuery)
{
    if (!hasQuery)
        return {};
    if (count <= 0)
        return QStringLiteral("No matches");
    return QStringLiteral("%1 of %2").arg(std::clamp<qsizetype>(current, 0, count - 1) + 1).arg(count);
}

qsizetype keptTopLine(QStringView oldText, QStringView newText, qsizetype topLine)
{
    const QList<QStringView> oldLines = splitLines(oldText);
    const QList<QStringView> newLines = splitLines(newText);
    const qsizetype last = newLines.size() - 1;
    topLine = std::max<qsizetype>(0, topLine);
    const auto clamped = [last](qsizetype line) { return std::clamp<qsizetype>(line, 0, last); };
    if (topLine >= oldLines.size())
        return clamped(topLine);

    // If all lines above are unchanged, the number is kept even when the top line itself differs.
    // The size test keeps newLines[i] in range.
    bool aboveUnchanged = topLine <= newLines.size();
    for (qsizetype i = 0; aboveUnchanged && i < topLine; ++i)
        aboveUnchanged = oldLines[i] == newLines[i];
    if (aboveUnchanged)
        return clamped(topLine);

    const QList<QStringView> anchor =
        oldLines.mid(topLine, std::min(ANCHOR_LINES, oldLines.size() - topLine));
    // Nearest first: topLine, topLine + 1, topLine - 1, topLine + 2 …
    const qsizetype reach = std::max(topLine, newLines.size() - topLine) + 1;
    for (qsizetype distance = 0; distance <= reach; ++distance) {
        if (anchorAt(newLines, topLine + distance, anchor))
            return topLine + distance;
        if (distance > 0 && anchorAt(newLines, topLine - distance, anchor))
            return topLine - distance;
    }
    return clamped(topLine);
}

} // namespace TextFind
