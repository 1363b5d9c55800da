/*
 * Compares two texts token by token and lists the replacements that turn the first into the
 * second. A table of common subsequence lengths is filled from the ends of both texts, then a walk
 * from their starts uses it to choose between matching, inserting and deleting. Start and Length
 * count UTF-16 units of Original, not of the partly edited text, and the spans come in ascending
 * order.
 */
#include "utils/sequence_diff.h"

#include <QStringList>
#include <QVector>
#include <algorithm>

namespace {

// A run of letters and digits is one token and any other character stands alone: "a1, b" gives
// "a1", ",", " ", "b". Nothing is dropped, so token sizes add up to text positions.
QStringList tokens_of(const QString& Text) {
    QStringList Tokens;
    qsizetype At = 0;
    while (At < Text.size()) {
        qsizetype End = At + 1;
        if (Text.at(At).isLetterOrNumber()) {
            while (End < Text.size() && Text.at(End).isLetterOrNumber()) {
                ++End;
            }
        }
        Tokens.append(Text.mid(At, End - At));
        At = End;
    }
    return Tokens;
}

}  // namespace

QList<SpanEdit> differing_spans(const QString& Original, const QString& Changed) {
    const QStringList Old = tokens_of(Original);
    const QStringList New = tokens_of(Changed);
    const qsizetype Rows = Old.size();
    const qsizetype Columns = New.size();
    // Lengths of the longest common token runs of the suffixes.
    QVector<int> Table((Rows + 1) * (Columns + 1), 0);
    const auto at = [&Table, Columns](qsizetype Row, qsizetype Column) -> int& {
        return Table[Row * (Columns + 1) + Column];
    };
    // Runs backwards because each cell depends on the cells below and to the right.
    for (qsizetype Row = Rows - 1; Row >= 0; --Row) {
        for (qsizetype Column = Columns - 1; Column >= 0; --Column) {
            at(Row, Column) = Old.at(Row) == New.at(Column) ? at(Row + 1, Column + 1) + 1
                                                            : std::max(at(Row + 1, Column), at(Row, Column + 1));
        }
    }
    QList<SpanEdit> Spans;
    qsizetype Row = 0;
    qsizetype Column = 0;
    int OldPosition = 0;
    SpanEdit Pending{-1, 0, QString()};
    const auto flush = [&Spans, &Pending] {
        if (Pending.Start >= 0) {
            Spans.append(Pending);
        }
        Pending = SpanEdit{-1, 0, QString()};
    };
    while (Row < Rows || Column < Columns) {
        if (Row < Rows && Column < Columns && Old.at(Row) == New.at(Column)) {
            // A match closes the pending edit, so neighbouring insertions and deletions merge into
            // one span: "a b" to "a c" gives Start 2, Length 1, "c".
            flush();
            OldPosition += static_cast<int>(Old.at(Row).size());
            ++Row;
            ++Column;
            continue;
        }
        if (Pending.Start < 0) {
            Pending.Start = OldPosition;
        }
        // On a tie the insertion goes first. It leaves OldPosition alone, so a pure insertion has
        // Length 0.
        if (Column < Columns && (Row == Rows || at(Row, Column + 1) >= at(Row + 1, Column))) {
            Pending.Replacement += New.at(Column);
            ++Column;
        } else {
            Pending.Length += static_cast<int>(Old.at(Row).size());
            OldPosition += static_cast<int>(Old.at(Row).size());
            ++Row;
        }
    }
    // An edit at the very end has no match after it to close it.
    flush();
    return Spans;
}
