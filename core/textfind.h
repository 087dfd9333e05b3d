#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// Finding text in the shown sketch: case-insensitive substring matches, the wrapping walk from
// one match to the next, the read-out of the find bar, and which line stays at the top of the
// view when the text is replaced. Pure functions over their arguments.
namespace TextFind {

// One occurrence: `length` UTF-16 code units from `start`.
struct Match
{
    qsizetype start = 0;
    qsizetype length = 0;

    friend bool operator==(const Match &, const Match &) = default;
};

// Every occurrence of `query` in `text`, ignoring case, left to right and not overlapping (after
// a match the search goes on behind it, so "aa" is found twice in "aaaa"). An empty query finds
// nothing.
[[nodiscard]] QList<Match> findAll(QStringView text, QStringView query);

// The index of the first match that starts at `position` or later; when none does, the search
// wraps to the first match. -1 when there are no matches.
[[nodiscard]] qsizetype firstAtOrAfter(const QList<Match> &matches, qsizetype position);

// The match after (`forward`) or before `current` among `count`, wrapping at both ends. From no
// current match (-1) forward goes to the first and backward to the last. -1 when `count` is 0.
[[nodiscard]] qsizetype step(qsizetype current, qsizetype count, bool forward);

// The find bar's read-out: "" without a query, "No matches" when nothing is found, else
// "⟨current + 1⟩ of ⟨count⟩".
[[nodiscard]] QString statusText(qsizetype current, qsizetype count, bool hasQuery);

// The line (from 0) to show at the top after `oldText` is replaced by `newText`, when `topLine`
// was at the top. When the lines above it are unchanged it stays. Otherwise the view follows the
// old top line's text: the place nearest to it where that line and the two after it appear again
// (lines inserted or removed above it, such as a longer move table, move it). Failing that, the
// same line number. Always clamped to the new text's lines.
[[nodiscard]] qsizetype keptTopLine(QStringView oldText, QStringView newText, qsizetype topLine);

} // namespace TextFind
