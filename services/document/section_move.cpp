/*
 * Moves sections by rewriting the document from the first given heading to its end. move_section
 * turns heading positions into indices, move_order builds the permutation, and reorder_sections
 * captures the sections, clears the range and inserts them again in the new order. Renumbering
 * headings and sorting Contents rows are separate steps that a move does not trigger. Matches,
 * positions and fragments are collected before the first edit, because an edit shifts or
 * overwrites what comes after.
 */
#include "services/document/section_move.h"

#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextTable>
#include <algorithm>
#include <limits>
#include <numeric>
#include <tuple>

#include "services/document/body_typography.h"
#include "services/document/contents_page.h"
#include "utils/text_utils.h"

namespace {

// The number the program gives sections: "1. ", " 12.  " (Unicode digits and spaces).
const QRegularExpression& app_number() {
    // At most two digits, then a dot and a space: "1.2 Scope" and "100. Annex" do not match, and
    // one such top-level heading stops renumber_sections.
    static const QRegularExpression Pattern(QStringLiteral("^\\s*(\\d{1,2})\\.\\s+"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return Pattern;
}

// characterCount includes the final block separator, which no cursor can pass: a document holding
// "abc" counts 4 and ends at 3.
int document_end(const QTextDocument& Document) {
    return std::max(Document.characterCount() - 1, 0);
}

QList<int> identity(qsizetype Count) {
    QList<int> Order(Count);
    std::iota(Order.begin(), Order.end(), 0);
    return Order;
}

}  // namespace

bool has_page_break_before(const QTextBlockFormat& Format) {
    return Format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore;
}

void set_page_break_before(const QTextBlock& Block, bool IsBreak) {
    QTextBlockFormat Format = Block.blockFormat();
    if (has_page_break_before(Format) == IsBreak) {
        return;
    }
    // The policy is replaced in a copy of the block's format, so the heading level and margins
    // survive, while a break after the block is dropped.
    Format.setPageBreakPolicy(IsBreak ? QTextFormat::PageBreak_AlwaysBefore : QTextFormat::PageBreak_Auto);
    QTextCursor(Block).setBlockFormat(Format);
}

int section_end(const QTextDocument& Document, const QTextBlock& Heading) {
    const int Level = Heading.blockFormat().headingLevel();
    // Under a level 2 heading, level 3 headings are passed over and the next level 2 or 1 ends the
    // section. For a block of level 0 nothing can match, so the range runs to the document end.
    for (QTextBlock Block = Heading.next(); Block.isValid(); Block = Block.next()) {
        const int BlockLevel = Block.blockFormat().headingLevel();
        if (BlockLevel > 0 && BlockLevel <= Level && !trim_unicode(Block.text()).isEmpty()) {
            return Block.position();
        }
    }
    return document_end(Document);
}

QTextCursor cursor_in_fresh_block(QTextDocument& Document, int Position) {
    QTextCursor Cursor(&Document);
    Cursor.setPosition(std::clamp(Position, 0, std::max(Document.characterCount() - 1, 0)));
    // Position 2 in "Scope" first splits it into "Sc" and "ope"; the second insert then pushes
    // "ope" down, and the cursor steps back into the empty block between them. At the end of a
    // block the first insert is enough.
    if (!Cursor.atBlockStart()) {
        Cursor.insertBlock();
    }
    if (!Cursor.block().text().isEmpty()) {
        Cursor.insertBlock();
        Cursor.movePosition(QTextCursor::PreviousBlock);
    }
    // A block made by insertBlock inherits the formats at the cursor, so without this reset it
    // could itself count as a heading.
    Cursor.setBlockFormat(QTextBlockFormat());
    Cursor.setCharFormat(QTextCharFormat());
    return Cursor;
}

void remove_range(QTextDocument& Document, int Start, int End) {
    const int Last = document_end(Document);
    const bool ReachesEnd = End >= Last;
    QTextCursor Cursor(&Document);
    // With "AB" and "CD" as two blocks, removing from 3 to the end at 5 selects 2 to 5 and leaves
    // "AB" alone. At Start 0 there is no separator in front to take.
    Cursor.setPosition(ReachesEnd && Start > 0 ? Start - 1 : Start);
    Cursor.setPosition(std::min(End, Last), QTextCursor::KeepAnchor);
    Cursor.removeSelectedText();
}

QList<QTextBlock> body_heading_blocks(const QTextDocument& Document, std::optional<int> BodyStart) {
    QList<QTextBlock> Headings;
    const int Start = BodyStart ? *BodyStart : body_start_position(Document);
    for (QTextBlock Block = Document.findBlock(Start); Block.isValid(); Block = Block.next()) {
        if (Block.blockFormat().headingLevel() > 0 && !is_blank_text(Block.text()) &&
            !is_contents_heading_text(Block.text())) {
            Headings.append(Block);
        }
    }
    return Headings;
}

QList<QTextBlock> top_level_section_blocks(const QTextDocument& Document, std::optional<int> BodyStart) {
    const QList<QTextBlock> Headings = body_heading_blocks(Document, BodyStart);
    if (Headings.isEmpty()) {
        return {};
    }
    // The top level is the lowest level number present, not always 1: in a body with levels 2 and
    // 3 only, the level 2 headings are the sections.
    int Top = std::numeric_limits<int>::max();
    for (const QTextBlock& Heading : Headings) {
        Top = std::min(Top, Heading.blockFormat().headingLevel());
    }
    QList<QTextBlock> TopLevel;
    for (const QTextBlock& Heading : Headings) {
        if (Heading.blockFormat().headingLevel() == Top) {
            TopLevel.append(Heading);
        }
    }
    return TopLevel;
}

bool reorder_sections(QTextDocument& Document, const QList<QTextBlock>& Headings, const QList<int>& Order) {
    const qsizetype Count = Headings.size();
    if (Count == 0 || Order.size() != Count) {
        return false;
    }
    // Sorting exposes duplicates and bad indices: {0, 0, 2} does not sort to {0, 1, 2}. This check
    // must pass before Order is used to index Chunks.
    QList<int> Sorted = Order;
    std::sort(Sorted.begin(), Sorted.end());
    const QList<int> Current = identity(Count);
    if (Sorted != Current || Order == Current) {
        return false;
    }
    QList<int> Positions;
    for (const QTextBlock& Heading : Headings) {
        // Overlapping captures would duplicate or lose text: only distinct blocks of this
        // document, in document order, are accepted.
        if (!Heading.isValid() || Heading.document() != &Document ||
            (!Positions.isEmpty() && Heading.position() <= Positions.last())) {
            return false;
        }
        Positions.append(Heading.position());
    }
    const int DocumentEnd = document_end(Document);

    struct Captured {
        QTextDocumentFragment Fragment;
        QTextBlockFormat HeadingFormat;
    };
    QList<Captured> Chunks;
    QTextCursor Cursor(&Document);
    for (qsizetype Index = 0; Index < Count; ++Index) {
        // A chunk runs up to the next heading and so carries the separator in front of it; the
        // last chunk stops at the document end and has none.
        const int Bound = Index + 1 < Count ? Positions.at(Index + 1) : DocumentEnd;
        Cursor.setPosition(Positions.at(Index));
        Cursor.setPosition(Bound, QTextCursor::KeepAnchor);
        // The heading's block format is kept beside the fragment and set before and after the
        // insert, so the heading level does not depend on how insertFragment treats its first
        // block.
        Chunks.append({Cursor.selection(), Document.findBlock(Positions.at(Index)).blockFormat()});
    }
    const int Last = static_cast<int>(Count - 1);
    const bool IsFirstBreaking = has_page_break_before(Chunks.first().HeadingFormat);

    // Text in front of the first heading stays untouched; the removal leaves one block there,
    // which takes the first inserted section.
    Cursor.setPosition(Positions.first());
    Cursor.setPosition(DocumentEnd, QTextCursor::KeepAnchor);
    Cursor.removeSelectedText();
    Cursor.setBlockFormat(QTextBlockFormat());
    Cursor.setCharFormat(QTextCharFormat());

    // Start positions stay valid through the loop, since each later insert happens behind them.
    QList<int> Starts;
    for (qsizetype Slot = 0; Slot < Count; ++Slot) {
        const int Index = Order.at(Slot);
        Starts.append(Cursor.position());
        Cursor.setBlockFormat(Chunks.at(Index).HeadingFormat);
        Cursor.insertFragment(Chunks.at(Index).Fragment);
        QTextCursor(Document.findBlock(Starts.last())).setBlockFormat(Chunks.at(Index).HeadingFormat);
        // For sections A, B, C and Order {2, 0, 1}, C comes first and needs a separator added,
        // while B ends the document with one too many, which is deleted below. When C stays last,
        // as in {1, 0, 2}, neither step runs.
        if (Index == Last && Slot != Count - 1) {
            // The section that reached the end brought no separator of its own.
            Cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        }
    }
    if (Order.last() != Last) {
        Cursor.deletePreviousChar();  // the separator the new last section brought along
    }
    // The page break belongs to the first place, not to the section that held it. With Order {1,
    // 0} the old first section, now in slot 1, loses its break and the new first one gains it.
    if (IsFirstBreaking && Order.first() != 0) {
        const qsizetype SlotOfFirst = Order.indexOf(0);
        set_page_break_before(Document.findBlock(Starts.at(SlotOfFirst)), false);
        set_page_break_before(Document.findBlock(Starts.first()), true);
    }
    return true;
}

QList<int> move_order(int Count, int Moving, std::optional<int> Before) {
    QList<int> Order;
    for (int Index = 0; Index < Count; ++Index) {
        if (Index != Moving) {
            Order.append(Index);
        }
    }
    qsizetype At = Order.size();
    if (Before) {
        // The lookup runs after Moving has been left out, so no index needs correcting: for Count
        // 4, Moving 0 and Before 2, the rest is {1, 2, 3} and the result {1, 0, 2, 3}.
        const qsizetype Found = Order.indexOf(*Before);
        if (Found >= 0) {
            At = Found;
        }
    }
    Order.insert(At, Moving);
    return Order;
}

bool move_section(QTextDocument& Document, int HeadingPosition, std::optional<int> BeforePosition) {
    const QList<QTextBlock> Headings = top_level_section_blocks(Document);
    QList<int> Positions;
    for (const QTextBlock& Heading : Headings) {
        Positions.append(Heading.position());
    }
    // The position must be the exact start of a top-level heading; one inside its text or on a
    // subheading is refused.
    const qsizetype Moving = Positions.indexOf(HeadingPosition);
    if (Moving < 0) {
        return false;
    }
    std::optional<int> Before;
    if (BeforePosition) {
        const qsizetype Found = Positions.indexOf(*BeforePosition);
        if (Found < 0) {
            return false;
        }
        Before = static_cast<int>(Found);
    }
    return reorder_sections(Document, Headings,
                            move_order(static_cast<int>(Headings.size()), static_cast<int>(Moving), Before));
}

int renumber_sections(QTextDocument& Document) {
    const QList<QTextBlock> Headings = top_level_section_blocks(Document);
    if (Headings.isEmpty()) {
        return 0;
    }
    // Every heading is matched before any is written, so a late mismatch cannot leave the numbers
    // half changed.
    QList<QRegularExpressionMatch> Numbers;
    for (const QTextBlock& Heading : Headings) {
        QRegularExpressionMatch Match = app_number().match(Heading.text());
        if (!Match.hasMatch()) {
            return 0;  // all or nothing: a heading of the author's own keeps every number
        }
        Numbers.append(Match);
    }
    int Changed = 0;
    for (qsizetype Index = 0; Index < Headings.size(); ++Index) {
        const QString NewNumber = QStringLiteral("%1. ").arg(Index + 1);
        // The whole match is compared, spaces included, so "1.  Scope" with two spaces is
        // rewritten and counted even when its digit is right.
        if (Numbers.at(Index).captured(0) != NewNumber) {
            // Block handles stay valid while other blocks change length.
            section_move::_replace_number(Headings.at(Index), static_cast<int>(Numbers.at(Index).capturedLength(0)),
                                          NewNumber);
            ++Changed;
        }
    }
    return Changed;
}

namespace section_move {

void _replace_number(const QTextBlock& Block, int NumberLength, const QString& NewNumber) {
    QTextCursor Cursor(Block);
    Cursor.movePosition(QTextCursor::StartOfBlock);
    // The format is read before the insert, because the old number's characters, which supply it,
    // are replaced there.
    const QTextBlock::iterator First = Block.begin();
    const QTextCharFormat Format =
        !First.atEnd() && First.fragment().isValid() ? First.fragment().charFormat() : Cursor.charFormat();
    Cursor.setPosition(Block.position() + NumberLength, QTextCursor::KeepAnchor);
    Cursor.insertText(NewNumber, Format);
}

}  // namespace section_move

bool reorder_contents_rows(QTextDocument& Document, const ContentsRowKey& RowKey) {
    const QList<ContentsPage> Pages = find_contents_pages(Document);
    if (Pages.isEmpty()) {
        return false;
    }
    const ContentsPage& Page = Pages.first();
    QTextTable* Table = nullptr;
    for (QTextBlock Block = Document.findBlock(Page.Start); Block.isValid() && Block.position() < Page.End;
         Block = Block.next()) {
        Table = QTextCursor(Block).currentTable();
        if (Table != nullptr) {
            break;
        }
    }
    if (Table == nullptr || Table->rows() < 2) {
        return false;
    }
    const int Rows = Table->rows();
    const int Columns = Table->columns();
    // (has no key, key, row): keyless rows go last and keep their order.
    QList<std::tuple<bool, int, int>> Keys;
    for (int Row = 0; Row < Rows; ++Row) {
        const std::optional<int> Key = RowKey(Table->cellAt(Row, 0).firstCursorPosition().block());
        // False sorts before true, and the row index settles equal keys, so std::sort needs no
        // stability. Keys 5, none, 2 for rows 0, 1, 2 give the order {2, 0, 1}.
        Keys.append({!Key.has_value(), Key.value_or(0), Row});
    }
    std::sort(Keys.begin(), Keys.end());
    QList<int> Order;
    for (const auto& [IsKeyless, Key, Row] : Keys) {
        Order.append(Row);
    }
    if (Order == identity(Rows)) {
        return false;
    }
    // The selection stays within one cell, so inserting over it replaces the content and leaves
    // the table's grid in place.
    const auto select_cell = [&Document](const QTextTableCell& Cell) {
        QTextCursor Cursor(&Document);
        Cursor.setPosition(Cell.firstCursorPosition().position());
        Cursor.setPosition(Cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
        return Cursor;
    };
    // All cells are copied before any is written, since a row overwritten early may be the source
    // of a later one.
    QList<QList<QTextDocumentFragment>> Fragments;
    for (int Row = 0; Row < Rows; ++Row) {
        QList<QTextDocumentFragment> Cells;
        for (int Column = 0; Column < Columns; ++Column) {
            Cells.append(select_cell(Table->cellAt(Row, Column)).selection());
        }
        Fragments.append(Cells);
    }
    for (int Row = 0; Row < Rows; ++Row) {
        const int Source = Order.at(Row);
        if (Source == Row) {
            continue;
        }
        for (int Column = 0; Column < Columns; ++Column) {
            select_cell(Table->cellAt(Row, Column)).insertFragment(Fragments.at(Source).at(Column));
        }
    }
    return true;
}
