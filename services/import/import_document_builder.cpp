/*
 * Produces the HTML pieces of an imported document for Qt rich text: paragraphs, headings, answer
 * slots, tables, spacers and the Contents table. Plain text is escaped through _e and style texts
 * through toHtmlEscaped before they enter the markup, while a heading's ready HTML goes in as it
 * is. Slot paragraphs are built on _p and table shells on _table, so a change there reaches them
 * too. The functions return strings and keep no state; the anchor names are what ties their output
 * to later lookups.
 */
#include "services/import/import_document_builder.h"

#include <algorithm>
#include <cmath>

#include "services/document/proposal_text_format.h"
#include "services/import/block_renderer.h"
#include "services/import/import_outline_records.h"
#include "services/import/proposal_import_patterns.h"
#include "utils/numeric.h"

using proposal_import::PAGE_BREAK_STYLE;

namespace {

const QString CLOSE_QUOTE = QStringLiteral("\"");

// A named anchor around Content, written exactly as the anchor readers search for it.
QString anchor_html(const QString& Name, const QString& Content) {
    return QStringLiteral("<a name=\"") + Name + QStringLiteral("\">") + Content + QStringLiteral("</a>");
}

// " align=\"…\"" for a non-empty Align, else nothing. The word may come from an imported
// file, so it cannot close the attribute.
QString align_attribute(const QString& Align) {
    return Align.isEmpty() ? QString() : QStringLiteral(" align=\"") + Align.toHtmlEscaped() + CLOSE_QUOTE;
}

}  // namespace

QString section_anchor(const QString& SourceId) {
    return SECTION_ANCHOR_PREFIX + SourceId;
}

// The index tells apart several slots of one section: source id "s3" and index 2 give
// "tm-slot-s3-2".
QString slot_anchor(const QString& SourceId, int Index) {
    return SLOT_ANCHOR_PREFIX + SourceId + QLatin1Char('-') + QString::number(Index);
}

// Uses its own prefix so that a Contents row and the section it names, which share a source id,
// don't end up with the same anchor.
QString toc_anchor(const QString& SourceId) {
    return TOC_ANCHOR_PREFIX + SourceId;
}

QString gap_spacer(std::optional<double> GapPt) {
    // Written as a negated comparison so that NaN is turned away together with zero and negative
    // gaps.
    if (!GapPt || !(*GapPt > 0)) {
        return {};
    }
    // The share is taken first and the cap applied to the result, both in points. The conversion
    // to pixels follows, 18 pt becoming 24px.
    const double Points = std::min(MAX_GAP_PT, *GapPt * GAP_SHARE);
    // The tiny font and line height keep the paragraph's own line from adding to the gap, so the
    // top margin makes up nearly the whole height.
    return QStringLiteral("<p style=\"margin-top:") + format_fixed(Points * 96.0 / 72.0, 0) +
           QStringLiteral("px; margin-bottom:0px; font-size:1px; line-height:1px;\">") + ZERO_WIDTH +
           QStringLiteral("</p>");
}

QString render_contents(const QList<ContentsHeading>& Headings, const QString& EntryStyle) {
    using import_document_builder::_e;
    if (Headings.isEmpty()) {
        return {};
    }
    // Spacing in px: Qt's rich text reads pt margins and paddings as 0.
    const QString Padding = QStringLiteral("style=\"padding:1px 0px;\">");
    // The left cell appends margin-left straight after this text, so EntryStyle has to end with a
    // semicolon when it is not empty.
    const QString Style = CONTENTS_ROW_STYLE + EntryStyle.toHtmlEscaped();
    QString Html = QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\" border=\"0\">");
    for (const auto& [Level, Heading, SourceId] : Headings) {
        const QString Name = SourceId.isEmpty() ? _e(Heading) : anchor_html(toc_anchor(SourceId), _e(Heading));
        // Level 1 stands at the edge and level 3 at 48px; a level of 0 or below is held at the
        // edge too.
        const int IndentPx = 24 * std::max(0, Level - 1);
        Html += QStringLiteral("<tr><td ") + Padding + QStringLiteral("<p style=\"") + Style +
                QStringLiteral("margin-left:") + QString::number(IndentPx) + QStringLiteral("px;\">") + Name +
                QStringLiteral("</p></td><td width=\"14%\" ") + Padding +
                QStringLiteral("<p align=\"right\" style=\"") + Style + QStringLiteral("\">") + ZERO_WIDTH +
                QStringLiteral("</p></td></tr>");
    }
    return Html + QStringLiteral("</table>");
}

namespace import_document_builder {

QString _e(const QString& Text) {
    return html_escape_content(Text);
}

// Style comes after PARAGRAPH_STYLE, so where both set the same property the caller's value wins.
// Style must hold complete declarations, as it is joined on without a separator.
QString _p(const QString& Text, const QString& Style, const QString& Align, const QString& Anchor, bool Break) {
    QString Body = _e(Text);
    if (!Anchor.isEmpty()) {
        // An anchor around nothing would give the slot no character to sit on. Without an anchor
        // an empty paragraph stays empty.
        Body = anchor_html(Anchor, Body.isEmpty() ? QString(ZERO_WIDTH) : Body);
    }
    return QStringLiteral("<p style=\"") + (Break ? PAGE_BREAK_STYLE : QString()) + PARAGRAPH_STYLE +
           Style.toHtmlEscaped() + CLOSE_QUOTE + align_attribute(Align) + QLatin1Char('>') + Body +
           QStringLiteral("</p>");
}

QString _slot_paragraph(const BodyItem& Item, const QString& Anchor) {
    QString Style = Item.Style;
    // Zero means the source gave no value, so no declaration is written and the base style
    // decides.
    if (Item.LineHeight != 0) {
        // The factor becomes a percentage with its fraction dropped, not rounded: 1.5 gives 150%.
        Style += QStringLiteral("line-height:") + format_fixed(std::trunc(Item.LineHeight * 100.0), 0) +
                 QStringLiteral("%;");
    }
    // Pixels are used for the reason given in render_contents; 6 pt becomes 8px.
    const auto Pixels = [](double Points) { return format_fixed(Points * 96.0 / 72.0, 0) + QStringLiteral("px;"); };
    if (Item.SpaceBeforePt != 0) {
        Style += QStringLiteral("margin-top:") + Pixels(Item.SpaceBeforePt);
    }
    if (Item.SpaceAfterPt != 0) {
        Style += QStringLiteral("margin-bottom:") + Pixels(Item.SpaceAfterPt);
    }
    // The text is empty on purpose: _p then places the anchor on a zero-width character, ready for
    // the answer.
    return _p(QString(), Style, Item.Align, Anchor);
}

QString _slot_list(const BodyItem& Item, const QString& Anchor) {
    // Any kind other than "bullet" becomes a numbered list, with a single item that carries the
    // anchor.
    const QString Tag = Item.Kind == QLatin1String("bullet") ? QStringLiteral("ul") : QStringLiteral("ol");
    return QLatin1Char('<') + Tag + QStringLiteral(" style=\"") + LIST_STYLE + QStringLiteral("\"><li style=\"") +
           LIST_ITEM_STYLE + Item.Style.toHtmlEscaped() + QStringLiteral("\">") + anchor_html(Anchor, ZERO_WIDTH) +
           QStringLiteral("</li></") + Tag + QLatin1Char('>');
}

QString _heading(const OutlineNode& Node, bool Break) {
    // HTML has only h1 to h6, so a level of 9 becomes h6, and 0 or a negative level becomes h1.
    const QString Level = QString::number(std::clamp(Node.Level == 0 ? 1 : Node.Level, 1, 6));
    // HeadingHtml is already markup, and escaping it would show its tags as text. The plain
    // heading is the fallback and does need escaping.
    const QString Inner = Node.HeadingHtml.isEmpty() ? _e(Node.Heading) : Node.HeadingHtml;
    return QStringLiteral("<h") + Level + QStringLiteral(" style=\"") + (Break ? PAGE_BREAK_STYLE : QString()) +
           HEADING_STYLE + Node.HeadingStyle.toHtmlEscaped() + CLOSE_QUOTE + align_attribute(Node.HeadingAlign) +
           QLatin1Char('>') + anchor_html(section_anchor(Node.Id), QString()) + Inner + QStringLiteral("</h") + Level +
           QLatin1Char('>');
}

QString _table(const QList<QStringList>& Rows, bool HasHeaderRow, const QList<double>& Widths,
               const QStringList& Aligns) {
    QString Html = QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"6\" width=\"100%\">");
    for (qsizetype Row = 0; Row < Rows.size(); ++Row) {
        const QString Tag = Row == 0 && HasHeaderRow ? QStringLiteral("th") : QStringLiteral("td");
        Html += QStringLiteral("<tr>");
        const QStringList& Cells = Rows.at(Row);
        for (qsizetype Column = 0; Column < Cells.size(); ++Column) {
            const QString Width =
                Row == 0 && Column < Widths.size()
                    ? QStringLiteral(" width=\"") + format_fixed(Widths.at(Column), 0) + QStringLiteral("%\"")
                    : QString();
            // Left is written out because header cells are centred by default in HTML. Aligns may
            // be shorter than the row.
            const QString Align =
                Column < Aligns.size() && !Aligns.at(Column).isEmpty() ? Aligns.at(Column) : QStringLiteral("left");
            const QString Text = _e(Cells.at(Column));
            // A non-breaking space gives an empty cell some content, so that it keeps the height
            // of a line.
            Html += QLatin1Char('<') + Tag + align_attribute(Align) + Width + QLatin1Char('>') +
                    (Text.isEmpty() ? QStringLiteral("&nbsp;") : Text) + QStringLiteral("</") + Tag + QLatin1Char('>');
        }
        Html += QStringLiteral("</tr>");
    }
    return Html + QStringLiteral("</table>");
}

QString _shell(const TableShell& Shell) {
    return _table(Shell.Rows, Shell.HasHeaderRow, Shell.ColumnWidths, Shell.ColumnAligns);
}

QString _original_block_html(const BuildContext& Context, int Index) {
    // An index outside the blocks gives an empty string, so callers need not check it first.
    if (Index < 0 || Index >= Context.Blocks.size()) {
        return {};
    }
    return blocks_to_html({Context.Blocks.at(Index)});
}

}  // namespace import_document_builder
