/*
 * Turns the tables, rules, pictures and contents entries found on a PDF page into the importer's
 * blocks, and then tidies the list of blocks. The builders each make one block from layout
 * records, with points turned into pixels or percentages. The later passes work on finished blocks
 * alone: they join a table that runs over a page, gather contents entries into one table and move
 * footnotes to the end of their section. Those passes depend on what the builders set, above all
 * ColumnKey, TableStyle, Style and PlainText.
 */
#include "services/import/pdf/proposal_import_pdf_blocks.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTextDocumentFragment>
#include <algorithm>
#include <cmath>

#include "services/import/base/block_renderer.h"
#include "services/import/base/imported_text.h"
#include "services/import/base/proposal_import_patterns.h"
#include "services/import/base/run_html.h"
#include "services/import/pdf/pdf_reflow.h"
#include "utils/numeric.h"
#include "utils/text_utils.h"

namespace proposal_import {

namespace {

// Floor for both the width and the height of a drawn picture, so a hairline image stays visible.
constexpr int SMALLEST_PICTURE_PX = 24;
// Height to width of a picture drawn without a width.
constexpr double UNKNOWN_PICTURE_RATIO = 0.66;

// A point is 1/72 inch and a CSS pixel 1/96, so 12 pt gives 16 px.
int pixels(double Points) {
    return round_to_int(Points / 72.0 * 96.0);
}

// Slack around a table's outline in points.
constexpr double TABLE_SLACK_PT = 2.0;
// Where a line's middle sits above its baseline, as a share of its size.
constexpr double LINE_MIDDLE_SHARE = 0.35;

const QString LEADER_STYLE = QStringLiteral("leader");
const QString TABLE_KIND = QStringLiteral("table");

bool is_leader_table(const Block& Item) {
    return Item.Kind == TABLE_KIND && Item.TableStyle == LEADER_STYLE;
}

// Tells whether some cell took a run of this very line, compared by pointer and not by text, so
// equal words elsewhere on the page do not count. Blank runs are ignored, so a line of blanks is
// never held.
bool holds_visible_run(const PdfTable& Table, const PdfLinePtr& Line) {
    // A cell line made of this line's runs sits on its baseline; the cheap test keeps a page
    // of many lines in one large table from comparing every run with every run.
    const double Reach = std::max(Line->PointSize(), 1.0) + TABLE_SLACK_PT;
    for (const PdfRow& Row : Table.Rows) {
        for (const PdfCell& Cell : Row) {
            for (const PdfLinePtr& CellLine : Cell) {
                if (std::abs(CellLine->Y - Line->Y) > Reach) {
                    continue;
                }
                for (const PdfRunPtr& Run : CellLine->Runs) {
                    if (!trim_unicode(Run->Text).isEmpty() && Line->Runs.contains(Run)) {
                        return true;
                    }
                }
            }
        }
    }
    return false;
}

// Whether Text, trimmed, is a page number of a contents entry: one to four digits of any
// script.
bool is_entry_number(const QString& Text) {
    if (Text.isEmpty() || Text.size() > 4) {
        return false;
    }
    return std::all_of(Text.cbegin(), Text.cend(), [](QChar Character) { return Character.isDigit(); });
}

}  // namespace

// A contents entry is a line with exactly two column starts whose second run is a page number
// alone: "Introduction" and "12" become one row of two cells, while "12345" is refused. Everything
// but the number goes to the left cell, whose dominant look becomes the block's style; both cells
// are written against that style.
std::optional<Block> _leader_block(const PdfLine& Line, const SavedFaces& Faces) {
    const QList<PdfColumnStart> Starts = Line.column_starts();
    if (Starts.size() != 2) {
        return std::nullopt;
    }
    const PdfRunPtr& Tail = Starts[1].Run;
    if (!is_entry_number(trim_unicode(Tail->Text))) {
        return std::nullopt;
    }
    QList<Run> LeftRuns;
    for (const PdfRunPtr& Source : Line.Runs) {
        if (Source != Tail && !Source->Text.isEmpty()) {
            LeftRuns.append(_pdf_run(*Source, Faces));
        }
    }
    const QList<Run> RightRuns = {_pdf_run(*Tail, Faces)};
    const Appearance Dominant = _dominant_appearance(LeftRuns);
    Block Entry;
    Entry.Kind = TABLE_KIND;
    Entry.TableStyle = LEADER_STYLE;
    Entry.Style = _css_for(Dominant);
    Entry.Rows = {{_runs_to_html(LeftRuns, Dominant), _runs_to_html(RightRuns, Dominant)}};
    Entry.PlainText = trim_unicode(Line.Text());
    return Entry;
}

Block _pdf_table_block(const PdfTable& Table, const SavedFaces& Faces) {
    Block Result;
    Result.Kind = TABLE_KIND;
    for (const PdfRow& SourceRow : Table.Rows) {
        QStringList Cells;
        for (const PdfCell& Cell : SourceRow) {
            QList<Run> CellRuns;
            for (qsizetype Index = 0; Index < Cell.size(); ++Index) {
                // The lines of a cell flow on as one text.
                if (Index > 0 && !CellRuns.isEmpty() && !CellRuns.last().Text.endsWith(QLatin1Char(' '))) {
                    // Without this space the last word of one line would run into the first word
                    // of the next. It joins the earlier run, and the test for an empty list guards
                    // last() when the lines before gave no runs.
                    CellRuns.last().Text += QLatin1Char(' ');
                }
                CellRuns.append(_pdf_runs(*Cell[Index], Faces));
            }
            Cells.append(_cell_html(CellRuns));
        }
        Result.Rows.append(Cells);
    }
    Result.HasHeaderRow = Table.HasHeaderRow;
    Result.CellFills = Table.CellFills;
    Result.ColumnKey = _column_key(Table.ColumnEdges);
    Result.ColumnAligns = Table.ColumnAligns;
    QList<double> Widths;
    // Edges are one more than columns: edges at 72, 172 and 372 give widths of 100 and 200. A
    // table without edges gets no widths.
    for (qsizetype Index = 0; Index + 1 < Table.ColumnEdges.size(); ++Index) {
        Widths.append(Table.ColumnEdges[Index + 1] - Table.ColumnEdges[Index]);
    }
    Result.ColumnWidths = _percentages(Widths);
    return Result;
}

Block _pdf_rule_block(const PdfRule& Rule, const PdfPageLayout& Page) {
    // The right margin is taken to equal the left: a 595 pt page with a 72 pt margin has 451 pt of
    // text, so a rule of 225.5 pt comes to 50 percent. When no positive text width is known the
    // rule fills the line.
    const double TextWidth = Page.Width == 0.0 ? 0.0 : Page.Width - 2.0 * _page_left_margin(Page);
    Block Result;
    Result.Kind = QStringLiteral("rule");
    Result.RuleColor = Rule.Color.isEmpty() ? QStringLiteral("#000000") : Rule.Color;
    Result.RuleThicknessPx = std::max(pixels(Rule.Thickness), 2);
    Result.RuleWidthPercent = TextWidth > 0.0 ? Rule.Width() / TextWidth * 100.0 : 100.0;
    return Result;
}

QString _column_key(const QList<double>& Edges) {
    QStringList Numbers;
    for (const double Edge : Edges) {
        Numbers.append(QString::number(round_to_places(Edge, 0), 'f', 0));
    }
    return Numbers.join(QLatin1Char('|'));
}

bool _line_inside_table(const PdfLinePtr& Line, const PdfTable& Table) {
    if (Table.ColumnEdges.isEmpty()) {
        return false;
    }
    const double Left = Table.ColumnEdges.first() - TABLE_SLACK_PT;
    const double Right = Table.ColumnEdges.last();
    // Judging by the middle and not the baseline keeps a line near the outline on its proper side:
    // a 10 pt line with its baseline at 100 is tested at 103.5. Position alone is not enough, as a
    // cell must also hold some of the line's visible text, or the line would be taken as part of a
    // table that does not show it.
    const double Centre = Line->Y + LINE_MIDDLE_SHARE * Line->PointSize();
    const double X = Line->X();
    return Left <= X && X <= Right && Table.Bottom - TABLE_SLACK_PT <= Centre && Centre <= Table.Top + TABLE_SLACK_PT &&
           holds_visible_run(Table, Line);
}

// PageStart is the index of the new page's first block. When it continues the table just before
// it, its rows move there and the block is removed, so on true every later index has dropped by
// one.
bool _joined_across_page(QList<Block>& Blocks, qsizetype PageStart, QStringList* RepeatedRows) {
    if (PageStart <= 0 || PageStart >= Blocks.size()) {
        return false;
    }
    Block& Previous = Blocks[PageStart - 1];
    const Block& First = Blocks[PageStart];
    if (Previous.Kind != TABLE_KIND || First.Kind != TABLE_KIND || Previous.TableStyle != First.TableStyle ||
        Previous.ColumnKey.isEmpty() || Previous.ColumnKey != First.ColumnKey) {
        return false;
    }
    // A first row equal to the earlier part's first row, HTML for HTML, is a repeated header and
    // is dropped: parts of 5 and 4 rows make 8. A part of a single row is kept whole, since
    // skipping it would leave nothing of it.
    const qsizetype Skipped =
        First.Rows.size() > 1 && !Previous.Rows.isEmpty() && First.Rows.first() == Previous.Rows.first() ? 1 : 0;
    if (Skipped > 0) {
        Previous.HasHeaderRow = true;
        if (RepeatedRows != nullptr) {
            QStringList Cells;
            for (const QString& Cell : First.Rows.first()) {
                Cells << trim_unicode(QTextDocumentFragment::fromHtml(Cell).toPlainText());
            }
            RepeatedRows->append(Cells.join(u' '));
        }
    }
    // This must come before the rows are joined, because the padding counts the earlier part's
    // rows alone. With 3 unfilled rows before, three empty entries go in first, and the skipped
    // header's fills are left out with its row.
    if (!Previous.CellFills.isEmpty() || !First.CellFills.isEmpty()) {
        // The fills stand by row: the first part's rows keep theirs, the rows joined on theirs.
        while (Previous.CellFills.size() < Previous.Rows.size()) {
            Previous.CellFills.append(QStringList());
        }
        Previous.CellFills.append(First.CellFills.mid(std::min(Skipped, First.CellFills.size())));
    }
    Previous.Rows.append(First.Rows.mid(Skipped));
    Blocks.removeAt(PageStart);
    return true;
}

QList<Block> _merge_leader_rows(const QList<Block>& Blocks) {
    QList<Block> Merged;
    for (const Block& Item : Blocks) {
        // Only neighbours merge, and only with the same Style, because the merged table has one
        // style and the cells' HTML was written against it. An entry that starts a new page starts
        // a new table.
        if (!Merged.isEmpty() && is_leader_table(Item) && is_leader_table(Merged.last()) &&
            Merged.last().Style == Item.Style && !Item.PageBreakBefore) {
            Block& Previous = Merged.last();
            Previous.Rows.append(Item.Rows);
            Previous.PlainText += QLatin1Char('\n') + Item.PlainText;
            continue;
        }
        Merged.append(Item);
    }
    return Merged;
}

QList<PdfImageRow> _image_rows(const QList<PdfImage>& Images) {
    // Each picture is tried against every row: a hostile page of many thousands would take
    // quadratic time, and no real page holds this many.
    PdfImageRow Ordered = Images.mid(0, MAX_ROW_PICTURES);
    // Exact comparison keeps this a valid ordering, which a tolerance would not. Small differences
    // in height are settled by the overlap test below.
    std::stable_sort(Ordered.begin(), Ordered.end(), [](const PdfImage& A, const PdfImage& B) {
        if (A.Top() != B.Top()) {
            return A.Top() > B.Top();
        }
        return A.X < B.X;
    });
    QList<PdfImageRow> Rows;
    for (const PdfImage& Image : Ordered) {
        bool Placed = false;
        for (PdfImageRow& Row : Rows) {
            double Top = Row.first().Top();
            double Bottom = Row.first().Y;
            double Smallest = Row.first().Height;
            // The row is measured by the band all its members share, so pictures stepping down the
            // page do not chain into one row. With members at 100 to 200 and 140 to 180 the band
            // is 140 to 180; a picture at 90 to 150 overlaps it by 10 of 40, though it overlaps
            // the first member by 50 of 60.
            for (const PdfImage& Member : Row) {
                Top = std::min(Top, Member.Top());
                Bottom = std::max(Bottom, Member.Y);
                Smallest = std::min(Smallest, Member.Height);
            }
            const double Overlap = std::min(Top, Image.Top()) - std::max(Bottom, Image.Y);
            const double Shorter = std::min(Image.Height, Smallest);
            // A picture without height would divide by zero, so it gets a row of its own, which no
            // other picture can join.
            if (Shorter != 0.0 && Overlap / Shorter >= IMAGE_ROW_OVERLAP) {
                Row.append(Image);
                Placed = true;
                break;
            }
        }
        if (!Placed) {
            Rows.append({Image});
        }
    }
    for (PdfImageRow& Row : Rows) {
        // Members came in from the top down, so they are put back in left to right order.
        std::stable_sort(Row.begin(), Row.end(), [](const PdfImage& A, const PdfImage& B) { return A.X < B.X; });
    }
    return Rows;
}

Block _pdf_image_block(const PdfImageRow& Row) {
    Block Result;
    Result.Kind = QStringLiteral("image");
    double RowTop = 0.0;
    for (qsizetype Index = 0; Index < Row.size(); ++Index) {
        RowTop = Index == 0 ? Row[Index].Top() : std::max(RowTop, Row[Index].Top());
    }
    for (const PdfImage& Image : Row) {
        int Width = pixels(Image.Width);
        if (Width == 0) {
            Width = DEFAULT_IMAGE_WIDTH_PX;
        }
        Width = std::max(std::min(Width, MAX_IMAGE_WIDTH_PX), SMALLEST_PICTURE_PX);
        // The height follows from the width after its limits, so a scaled picture keeps its shape
        // unless the floor steps in: 72 by 36 pt gives 96 by 48 px, but 72 by 9 pt gives 96 by 24.
        const double Ratio = Image.Width == 0.0 ? UNKNOWN_PICTURE_RATIO : Image.Height / Image.Width;
        const int Height = std::max(round_to_int(Width * Ratio), SMALLEST_PICTURE_PX);
        // How far the picture hangs below the row's highest top: 18 pt lower gives 24 px.
        const int Drop = std::max(pixels(RowTop - Image.Top()), 0);
        Result.Images.append({Image.DataUri, Width});
        Result.ImageSizes.append({Width, Height, Drop});
    }
    if (!Row.isEmpty()) {
        Result.ImageUri = Result.Images.first().first;
        Result.ImageWidthPx = Result.Images.first().second;
        Result.ImageHeightPx = std::get<1>(Result.ImageSizes.first());
    }
    return Result;
}

namespace {

// Reads the size back from the block's CSS, 9.5 from "font-size: 9.5pt". Zero means no size was
// given, and such a block is never a footnote mark.
double block_font_size(const Block& Item) {
    static const QRegularExpression FONT_SIZE(QStringLiteral(R"(font-size:\s*([\d.]+)pt)"));
    const QRegularExpressionMatch Match = FONT_SIZE.match(Item.Style);
    return Match.hasMatch() ? Match.captured(1).toDouble() : 0.0;
}

}  // namespace

// Works by index in passes, so Blocks must stay unchanged until the marks are paired with their
// notes. A mark is a paragraph of one to three digits set smaller than the paragraph after it on
// the same page.
void _land_footnotes(QList<Block>& Blocks, QStringList& Warnings) {
    static const QRegularExpression MARK(QStringLiteral(R"(^\d{1,3}$)"));
    static const QRegularExpression NOTE(QStringLiteral(R"(^(\d{1,3})\s*(\S.*)$)"));
    // The marks, then for each the paragraph further down its page that opens with its number.
    // Several marks of one paragraph stand before it, one after another.
    const auto is_mark = [](const Block& Item) {
        return Item.Kind == u"paragraph" && MARK.match(Item.PlainText).hasMatch() && block_font_size(Item) > 0;
    };
    QList<qsizetype> Marks;
    for (qsizetype Index = 0; Index + 1 < Blocks.size(); ++Index) {
        const Block& Item = Blocks.at(Index);
        qsizetype After = Index + 1;
        // Steps over further marks of the same size: with "1" and "2" at 6 pt before an 11 pt
        // paragraph, both are measured against that paragraph.
        while (After + 1 < Blocks.size() && is_mark(Blocks.at(After)) &&
               block_font_size(Blocks.at(After)) == block_font_size(Item)) {
            ++After;
        }
        const Block& Next = Blocks.at(After);
        if (is_mark(Item) && Next.Kind == u"paragraph" && block_font_size(Item) < block_font_size(Next) &&
            Next.SourcePage == Item.SourcePage) {
            Marks.append(Index);
        }
    }
    QHash<qsizetype, qsizetype> NoteOfMark;
    QSet<qsizetype> Notes;
    for (const qsizetype Mark : Marks) {
        // The block right after a mark is its paragraph or another mark, so the search starts one
        // further on and ends with the page. A note already taken is passed over, so two marks "1"
        // on a page get different notes.
        for (qsizetype Index = Mark + 2;
             Index < Blocks.size() && Blocks.at(Index).SourcePage == Blocks.at(Mark).SourcePage; ++Index) {
            const QRegularExpressionMatch Note = NOTE.match(Blocks.at(Index).PlainText);
            if (Blocks.at(Index).Kind == u"paragraph" && !Notes.contains(Index) && Note.hasMatch() &&
                Note.captured(1) == Blocks.at(Mark).PlainText) {
                NoteOfMark.insert(Mark, Index);
                Notes.insert(Index);
                break;
            }
        }
    }
    // A mark without a note is only counted here; it stays in the text as its own paragraph.
    if (Marks.size() > NoteOfMark.size()) {
        const qsizetype Lost = Marks.size() - NoteOfMark.size();
        Warnings.append(Lost == 1 ? QStringLiteral("1 footnote could not be placed")
                                  : QStringLiteral("%1 footnotes could not be placed").arg(Lost));
    }
    if (NoteOfMark.isEmpty()) {
        return;
    }
    // Each note closes its section, numbered in the order of its mark.
    QList<Block> Result;
    QList<Block> Pending;
    int Placed = 0;
    for (qsizetype Index = 0; Index < Blocks.size(); ++Index) {
        Block& Item = Blocks[Index];
        if (Item.Kind == u"heading") {
            Result.append(Pending);
            Pending.clear();
        }
        if (const auto Found = NoteOfMark.constFind(Index); Found != NoteOfMark.cend()) {
            // A copy, as the note stands further down and the loop has yet to reach it. The mark
            // itself is dropped, and the note is skipped at its old place.
            Block Note = Blocks.at(*Found);
            const QString Text =
                QStringLiteral("Note %1: %2").arg(++Placed).arg(NOTE.match(Note.PlainText).captured(2));
            Note.PlainText = Text;
            Note.Html = Text.toHtmlEscaped();
            Pending.append(Note);
            continue;
        }
        if (!Notes.contains(Index)) {
            Result.append(std::move(Item));
        }
    }
    // Notes of the last section have no heading after them to bring them out.
    Result.append(Pending);
    Blocks = std::move(Result);
}

}  // namespace proposal_import
