/*
 * Turns a flat list of blocks into one HTML string in a single forward pass. blocks_to_html picks
 * a writer by each block's Kind; the list writer alone consumes several blocks and hands back the
 * index to go on from. Tables are written from parallel grids of contents, spans and fills read by
 * the same row and column, after the places that carry widths have been worked out for the whole
 * table. Block and cell contents go in as they stand, so they must already be HTML.
 */
#include "services/import/base/block_renderer.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "services/document/proposal_text_format.h"
#include "services/import/base/proposal_import_patterns.h"
#include "utils/numeric.h"
#include "utils/text_utils.h"

namespace {

using proposal_import::_align_attribute;
using proposal_import::Block;

// Whole number, halves to even: table widths and rule lengths.
QString whole(double Value) {
    return format_fixed(Value, 0);
}

bool is_list_kind(const QString& Kind) {
    return Kind == u"bullet" || Kind == u"number";
}

// The direction of a right-to-left paragraph; nothing for one left to right.
QString direction_attribute(const Block& Item) {
    return Item.IsRightToLeft ? QStringLiteral(" dir=\"rtl\"") : QString();
}

// A level of 0 or less counts as the outermost depth, so write_list can compare levels without
// treating such blocks apart.
int list_level(const Block& Item) {
    return std::max(Item.ListLevel, 1);
}

// The list items from Start at its depth and of its kind as one list, each deeper item
// nested inside the item above it (a change of kind at a depth starts another list there);
// returns the index after the last item.
qsizetype write_list(const QList<Block>& Blocks, qsizetype Start, QString& Html) {
    // Start must be the index of a list item. That item sets the kind and depth of the whole list.
    const Block& First = Blocks.at(Start);
    const int Level = list_level(First);
    // The break comes before the opening tag, since a div may not stand directly between a list
    // and its items.
    if (First.PageBreakBefore) {
        Html += proposal_import::PAGE_BREAK_DIV;
    }
    const QString Tag = First.Kind == u"bullet" ? QStringLiteral("ul") : QStringLiteral("ol");
    Html += QStringLiteral("<%1 style=\"%2\">").arg(Tag, Level == 1 ? LIST_STYLE : NESTED_LIST_STYLE);
    qsizetype Index = Start;
    // The list ends at a shallower item, at another kind on the same depth, or at a block that is
    // no list item. The caller then goes on from that block: blocks_to_html starts a new list or
    // element, an outer write_list closes or continues its own.
    while (Index < Blocks.size() && Blocks.at(Index).Kind == First.Kind && list_level(Blocks.at(Index)) == Level) {
        const Block& Item = Blocks.at(Index);
        Html += QStringLiteral("<li style=\"") + LIST_ITEM_STYLE + Item.Style + QStringLiteral("\"") +
                direction_attribute(Item) + QStringLiteral(">") + Item.Html;
        ++Index;
        // Deeper items are written before the closing li tag, so they nest inside this item. One
        // call may not take them all: after a level 1 item, levels 3 and 2 make two calls, as the
        // list at level 3 ends at the level 2 item. Each call consumes at least its own first
        // item, so the loop always moves on.
        while (Index < Blocks.size() && is_list_kind(Blocks.at(Index).Kind) && list_level(Blocks.at(Index)) > Level) {
            Index = write_list(Blocks, Index, Html);
        }
        Html += QStringLiteral("</li>");
    }
    Html += QStringLiteral("</%1>").arg(Tag);
    return Index;
}

// A heading or paragraph element; the break style opens the style attribute.
QString text_element(const QString& Tag, const QString& BlockStyle, const Block& Item) {
    const QString Break = Item.PageBreakBefore ? proposal_import::PAGE_BREAK_STYLE : QString();
    // The block's own style follows the shared one because a later CSS declaration overrides an
    // earlier one for the same property.
    return QStringLiteral("<") + Tag + QStringLiteral(" style=\"") + Break + BlockStyle + Item.Style +
           QStringLiteral("\"") + _align_attribute(Item) + direction_attribute(Item) + QStringLiteral(">") + Item.Html +
           QStringLiteral("</") + Tag + QStringLiteral(">");
}

}  // namespace

QString blocks_to_html(const QList<Block>& Blocks) {
    using namespace proposal_import;
    QString Html;
    qsizetype Index = 0;
    while (Index < Blocks.size()) {
        const Block& Item = Blocks.at(Index);
        if (is_list_kind(Item.Kind)) {
            // write_list already returns the index after its last item, so the increment at the
            // loop's end must be skipped, or the block after the list would be lost.
            Index = write_list(Blocks, Index, Html);
            continue;
        }
        if (Item.Kind == u"heading") {
            // HTML has only h1 to h6: level 0 becomes h1 and level 9 becomes h6.
            const int Level = std::min(std::max(Item.Level, 1), 6);
            Html += text_element(QStringLiteral("h%1").arg(Level), HEADING_STYLE, Item);
        } else if (Item.Kind == u"table" || Item.Kind == u"rule" || Item.Kind == u"image") {
            // These elements do not go through text_element, which would put the break in their
            // style, so a div of its own carries it.
            if (Item.PageBreakBefore) {
                Html += PAGE_BREAK_DIV;
            }
            if (Item.Kind == u"rule") {
                Html += _rule_html(Item);
            } else if (Item.Kind == u"image") {
                Html += _images_html(Item);
            } else {
                Html += Item.TableStyle == u"leader" ? _leader_table_html(Item) : _table_html(Item);
            }
        } else if (!Item.Html.isEmpty()) {
            // Every kind not matched above ends here and is written as a paragraph when it has
            // HTML.
            Html += text_element(QStringLiteral("p"), PARAGRAPH_STYLE, Item);
        } else if (Item.PageBreakBefore) {
            // An empty paragraph writes nothing, but the page it started must still begin.
            Html += PAGE_BREAK_DIV;
        }
        ++Index;
    }
    if (Html.isEmpty()) {
        return QStringLiteral("<p style=\"") + PARAGRAPH_STYLE + QStringLiteral("\"></p>");
    }
    return Html;
}

namespace proposal_import {

QString _align_attribute(const Block& Item) {
    return Item.Align.isEmpty() ? QString()
                                : QStringLiteral(" align=\"") + Item.Align.toHtmlEscaped() + QStringLiteral("\"");
}

QString _table_html(const Block& Table) {
    QString Html = QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"6\" width=\"100%\">");
    // Worked out once for the whole table, because whether a cell carries a width depends on the
    // cells of the other rows.
    const QSet<std::pair<qsizetype, qsizetype>> Widths = _width_places(Table.ColumnWidths, Table.Rows, Table.CellSpans);
    for (qsizetype Row = 0; Row < Table.Rows.size(); ++Row) {
        Html += QStringLiteral("<tr>");
        const QString Tag = Row == 0 && Table.HasHeaderRow ? QStringLiteral("th") : QStringLiteral("td");
        const QStringList& Cells = Table.Rows.at(Row);
        for (qsizetype Column = 0; Column < Cells.size(); ++Column) {
            // A covered place gets no tag, or the cells after it would shift right. Column still
            // counts it, so the span, fill and width lookups stay in step with the grid.
            if (_is_covered_place(Table.CellSpans, Row, Column)) {
                continue;
            }
            const QString Width = Widths.contains({Row, Column})
                                      ? QStringLiteral(" width=\"") +
                                            whole(_spanned_width(Table.ColumnWidths, Table.CellSpans, Row, Column)) +
                                            QStringLiteral("%\"")
                                      : QString();
            // Alignments come from the imported file: escaped, they cannot close the attribute.
            const QString Align = Column < Table.ColumnAligns.size() && !Table.ColumnAligns.at(Column).isEmpty()
                                      ? Table.ColumnAligns.at(Column).toHtmlEscaped()
                                      : QStringLiteral("left");
            // An empty cell holds no character, only a paragraph in its row's look (when its
            // row sets one), which what is typed into it takes.
            const QString Look = Cells.at(Column).isEmpty() ? _row_look(Cells, Column) : QString();
            QString Content = Cells.at(Column);
            if (!Look.isEmpty()) {
                Content = QStringLiteral("<p style=\"") + Look.toHtmlEscaped() + QStringLiteral("\"></p>");
            }
            // All values go into one arg call, which does not look for place markers inside text
            // it has just inserted. Content is joined on outside the pattern, so a percent sign in
            // the document's text is never taken for a marker.
            Html += QStringLiteral("<%1 align=\"%2\"%3%4%5>")
                        .arg(Tag, Align, Width, _fill_attribute(Table.CellFills, Row, Column),
                             _span_attributes(Table.CellSpans, Row, Column)) +
                    Content + QStringLiteral("</%1>").arg(Tag);
        }
        Html += QStringLiteral("</tr>");
    }
    return Html + QStringLiteral("</table>");
}

bool _is_covered_place(const QList<QStringList>& Spans, qsizetype Row, qsizetype Column) {
    // value() gives an empty entry outside the grid, so a table with a short or empty span grid
    // simply has no covered places there.
    return Spans.value(Row).value(Column) == QLatin1String("-");
}

namespace {

// The columns and rows the cell starting at Row and Column spans; {0, 0} for a cell of one
// place or a covered place.
std::pair<int, int> span_of(const QList<QStringList>& Spans, qsizetype Row, qsizetype Column) {
    // An entry reads columns, then rows: "2x3" gives {2, 3}. A missing entry or the "-" of a
    // covered place does not split in two and gives {0, 0}.
    const QStringList Span = Spans.value(Row).value(Column).split(QLatin1Char('x'));
    return Span.size() == 2 ? std::pair{Span[0].toInt(), Span[1].toInt()} : std::pair{0, 0};
}

}  // namespace

double _spanned_width(const QList<double>& Widths, const QList<QStringList>& Spans, qsizetype Row, qsizetype Column) {
    // A cell without a span entry reads 0 columns and counts as one. With widths 20, 30 and 50, a
    // "2x1" cell at column 1 gets 30 + 50 = 80, while a plain cell there gets 30.
    const int Columns = std::max(1, span_of(Spans, Row, Column).first);
    double Width = 0.0;
    for (qsizetype Index = Column; Index < Column + Columns && Index < Widths.size(); ++Index) {
        Width += Widths.at(Index);
    }
    return Width;
}

QSet<std::pair<qsizetype, qsizetype>> _width_places(const QList<double>& Widths, const QList<QStringList>& Rows,
                                                    const QList<QStringList>& Spans) {
    const qsizetype Count = Widths.size();
    // For each column, the first row where a cell stands in it alone; -1 while none is found.
    QList<qsizetype> LoneRow(Count, -1);
    for (qsizetype Row = 0; Row < Rows.size(); ++Row) {
        for (qsizetype Column = 0; Column < std::min(Rows.at(Row).size(), Count); ++Column) {
            // Covered places need their own test, since span_of gives them 0 columns just like a
            // plain cell. A cell merged only downwards, such as "1x3", still stands alone in its
            // column.
            if (!_is_covered_place(Spans, Row, Column) && span_of(Spans, Row, Column).first <= 1 &&
                LoneRow.at(Column) < 0) {
                LoneRow[Column] = Row;
            }
        }
    }
    QSet<std::pair<qsizetype, qsizetype>> Places;
    QList<bool> IsGiven(Count, false);
    for (qsizetype Column = 0; Column < Count; ++Column) {
        if (LoneRow.at(Column) >= 0) {
            Places.insert({LoneRow.at(Column), Column});
            IsGiven[Column] = true;
        }
    }
    // The second pass is needed only when some column never has a cell to itself. With no widths
    // at all, this returns the empty set.
    if (!IsGiven.contains(false)) {
        return Places;
    }
    for (qsizetype Row = 0; Row < Rows.size(); ++Row) {
        for (qsizetype Column = 0; Column < std::min(Rows.at(Row).size(), Count); ++Column) {
            const int Columns = span_of(Spans, Row, Column).first;
            if (Columns <= 1) {
                continue;
            }
            // A span reaching past the last known width is cut off there, which keeps the ranges
            // below inside IsGiven.
            const qsizetype End = std::min<qsizetype>(Column + Columns, Count);
            // A spanning cell is taken only if none of its columns has a width yet. With three
            // columns whose last two are merged in every row, column 0 gets its width from row 0
            // in the first pass, and {0, 1} is added here for columns 1 and 2. The same merged
            // cell in row 1 is then passed over, as both are marked.
            if (std::none_of(IsGiven.cbegin() + Column, IsGiven.cbegin() + End, [](bool Given) { return Given; })) {
                std::fill(IsGiven.begin() + Column, IsGiven.begin() + End, true);
                Places.insert({Row, Column});
            }
        }
    }
    return Places;
}

QString _span_attributes(const QList<QStringList>& Spans, qsizetype Row, qsizetype Column) {
    // A count of 0 or 1 writes nothing, so "1x3" gives a rowspan alone and a plain cell gives an
    // empty string.
    const auto [Columns, Rows] = span_of(Spans, Row, Column);
    QString Html;
    if (Columns > 1) {
        Html += QStringLiteral(" colspan=\"%1\"").arg(Columns);
    }
    if (Rows > 1) {
        Html += QStringLiteral(" rowspan=\"%1\"").arg(Rows);
    }
    return Html;
}

QString _fill_attribute(const QList<QStringList>& Fills, qsizetype Row, qsizetype Column) {
    static const QRegularExpression COLOUR(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    const QString Fill = Fills.value(Row).value(Column);
    return COLOUR.match(Fill).hasMatch() ? QStringLiteral(" bgcolor=\"") + Fill + QStringLiteral("\"") : QString();
}

QString _row_look(const QStringList& Cells, qsizetype Column) {
    static const QRegularExpression STYLE(QStringLiteral(R"re(style\s*=\s*"([^"]*)")re"));
    for (qsizetype Index = 0; Index < Cells.size(); ++Index) {
        // The cell being filled and blank cells lend no look, so the search goes on past them.
        if (Index == Column || trim_unicode(Cells.at(Index)).isEmpty()) {
            continue;
        }
        const QRegularExpressionMatch Style = STYLE.match(Cells.at(Index));
        // The first cell with content decides: if it has no style attribute, later cells are not
        // asked.
        if (!Style.hasMatch()) {
            return {};
        }
        // The attribute's own quotes were HTML-escaped when it was written.
        return _look_of_style(Style.captured(1))
            .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
            .replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    }
    return {};
}

QString _look_of_style(const QString& Style, bool IsColourKept) {
    // A property name counts only at the start or right after a semicolon, so "background-color"
    // is not taken for "color": "font-weight:bold;color:#333;background-color:#fff" gives
    // "color:#333;". The closing semicolon is not consumed, which leaves it to open the next
    // match.
    static const QRegularExpression LOOK(QStringLiteral(R"((?:^|;)\s*((?:font-family|font-size|color)\s*:[^;]*))"));
    QString Look;
    for (QRegularExpressionMatchIterator It = LOOK.globalMatch(Style); It.hasNext();) {
        const QString Declaration = It.next().captured(1).trimmed();
        if (IsColourKept || !Declaration.startsWith(QLatin1String("color"))) {
            Look += Declaration + QLatin1Char(';');
        }
    }
    return Look;
}

QString _leader_table_html(const Block& Table) {
    const QString CellStyle = PARAGRAPH_STYLE + Table.Style;
    QString Html = QStringLiteral("<table border=\"0\" cellspacing=\"0\" cellpadding=\"0\" width=\"100%\">");
    for (const QStringList& Cells : Table.Rows) {
        // value() gives an empty text for a missing cell, so a row with a single entry still gets
        // both columns.
        const QString Left = Cells.value(0);
        const QString Right = Cells.value(1);
        Html += QStringLiteral("<tr><td align=\"left\" width=\"90%\" style=\"") + CellStyle + QStringLiteral("\">") +
                Left + QStringLiteral("</td><td align=\"right\" width=\"10%\" style=\"") + CellStyle +
                QStringLiteral("\">") + Right + QStringLiteral("</td></tr>");
    }
    return Html + QStringLiteral("</table>");
}

QString _images_html(const Block& Picture) {
    // A block without an Images list is drawn as a row of one, built from its own address and
    // width.
    const QList<ImageEntry> Pictures =
        Picture.Images.isEmpty() ? QList<ImageEntry>{{Picture.ImageUri, Picture.ImageWidthPx}} : Picture.Images;
    QList<int> Widths;
    qint64 Total = 0;
    for (const ImageEntry& Entry : Pictures) {
        // A width of 0 means none was given and takes the default. The sum is kept in 64 bits, so
        // many wide pictures cannot overflow it.
        Widths.append(Entry.second == 0 ? DEFAULT_IMAGE_WIDTH_PX : Entry.second);
        Total += Widths.last();
    }
    // A narrow row keeps its widths; a wide one shrinks as a whole.
    const double Scale =
        Total == 0 ? 1.0 : std::min(1.0, static_cast<double>(MAX_IMAGE_ROW_WIDTH_PX) / static_cast<double>(Total));
    QString Html = QStringLiteral("<p align=\"center\">");
    for (qsizetype Index = 0; Index < Pictures.size(); ++Index) {
        // Rounding down keeps the scaled widths from adding up to more than the row; the minimum
        // of 24 pixels is applied after that. The height below follows the width actually written:
        // a lone picture 10 wide and 20 high comes out 24 by 48.
        const auto Width = std::max<qint64>(24, static_cast<qint64>(std::trunc(Widths.at(Index) * Scale)));
        // A picture's description goes with it as its alt text.
        const QString Alt = Pictures.size() == 1 && !Picture.ImageDescription.isEmpty()
                                ? QStringLiteral(" alt=\"") + Picture.ImageDescription.toHtmlEscaped() + u'"'
                                : QString();
        // A picture alone keeps the height it is drawn at, in the width's scale: a picture
        // stretched out of its pixels' shape stays in the shape it is drawn in.
        const QString Height =
            Picture.Images.isEmpty() && Picture.ImageWidthPx > 0 && Picture.ImageHeightPx > 0
                ? QStringLiteral(" height=\"") +
                      QString::number(std::max<qint64>(
                          1, std::llround(double(Picture.ImageHeightPx) * double(Width) / Widths.at(Index)))) +
                      u'"'
                : QString();
        Html += QStringLiteral("<img src=\"") + Pictures.at(Index).first + QStringLiteral("\" width=\"") +
                QString::number(Width) + u'"' + Height + Alt + u'>';
    }
    return Html + QStringLiteral("</p>");
}

QString _rule_html(const Block& Rule) {
    // Thickness is at least 2 pixels and width stays between 5 and 100 percent, so a rule given as
    // 0 by 0 is still drawn.
    const int Height = std::max(2, Rule.RuleThicknessPx);
    const double Width = std::max(5.0, std::min(100.0, Rule.RuleWidthPercent));
    // The cell holds an empty paragraph whose line height would otherwise come from the default
    // font and could make the rule thicker than asked. Its font is sized from the rule instead: a
    // height of 10 gives 8px.
    const int Font = std::max(1, static_cast<int>(round_to_places(Height / 1.25, 0)));
    const QString Color = Rule.RuleColor.isEmpty() ? QStringLiteral("#000000") : Rule.RuleColor;
    const QString FontPx = QString::number(Font) + QStringLiteral("px");
    return QStringLiteral("<table border=\"0\" cellspacing=\"0\" cellpadding=\"0\" width=\"") + whole(Width) +
           QStringLiteral("%\"><tr><td bgcolor=\"") + Color + QStringLiteral("\" height=\"") + QString::number(Height) +
           QStringLiteral("\"><p style=\"font-size:") + FontPx + QStringLiteral("; line-height:") + FontPx +
           QStringLiteral("; margin:0px;\"></p></td></tr></table>");
}

QList<double> _percentages(const QList<double>& Widths) {
    const double Total = neumaier_sum(QVector<double>(Widths.cbegin(), Widths.cend()));
    // Checked before the division below, which needs a positive total.
    if (Widths.isEmpty() || Total <= 0.0) {
        return {};
    }
    QList<double> Shares;
    Shares.reserve(Widths.size());
    for (const double Width : Widths) {
        // The minimum is applied to each share by itself and the others are not reduced, so the
        // shares can add up to more than 100: widths 1 and 99 give 4 and 99.
        Shares.append(std::max(4.0, Width / Total * 100.0));
    }
    return Shares;
}

QList<Block>& _drop_leading_empty(QList<Block>& Blocks) {
    qsizetype Count = 0;
    // Counting stops at the first block that is not a paragraph or has visible text, so a leading
    // table or picture keeps everything after it. Blank paragraphs further down stay. The counted
    // blocks then go in one removal.
    while (Count < Blocks.size() && Blocks.at(Count).Kind == u"paragraph" &&
           trim_unicode(Blocks.at(Count).PlainText).isEmpty()) {
        ++Count;
    }
    Blocks.remove(0, Count);
    return Blocks;
}

}  // namespace proposal_import
