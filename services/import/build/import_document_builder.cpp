#include "services/import/build/import_document_builder.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <cmath>

#include "services/document/cover_fit.h"
#include "services/document/import_frames.h"
#include "services/document/proposal_text_format.h"
#include "services/import/base/block_renderer.h"
#include "services/import/base/proposal_import_patterns.h"
#include "services/import/outline/import_cover.h"
#include "services/import/outline/import_outline_records.h"
#include "utils/html_escape.h"
#include "utils/numeric.h"
#include "utils/text_utils.h"

const QString CONTENTS_ROW_STYLE = QStringLiteral("margin-top:0px; margin-bottom:0px; line-height:120%;");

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

// A paragraph in the shared paragraph style (after a page break when Break), then Style,
// holding Html as it is.
QString paragraph_html(const QString& Html, const QString& Style, const QString& Align, bool Break) {
    return QStringLiteral("<p style=\"") + (Break ? PAGE_BREAK_STYLE : QString()) + PARAGRAPH_STYLE +
           Style.toHtmlEscaped() + CLOSE_QUOTE + align_attribute(Align) + QLatin1Char('>') + Html +
           QStringLiteral("</p>");
}

// One source picture: width, height and drop below the highest picture of its block, in
// px, with the id of the frame that stands for it.
struct FramePicture {
    int Width = 0;
    int Height = 0;
    int Drop = 0;
    QString Id{};
};

// A frame's markup for Picture scaled by Scale, never under 24 px either way.
QString scaled_frame(const FramePicture& Picture, double Scale) {
    const double Width = Picture.Width == 0 ? DEFAULT_FRAME_WIDTH_PX : Picture.Width;
    const double Height = Picture.Height == 0 ? Width * 0.66 : Picture.Height;
    return frame_img_html(std::max(24, static_cast<int>(Width * Scale)), std::max(24, static_cast<int>(Height * Scale)),
                          Picture.Id);
}

// One band of frames, scaled to fit a line and then by Fit: a line with the item's
// alignment, or, for a lower band of several frames, a full-width row spread out from the
// left edge to the right edge.
QString band_html(const QList<FramePicture>& Band, bool IsLowerBand, const QString& Align, double Fit) {
    int Total = FRAME_GAP_PX * static_cast<int>(Band.size() - 1);
    for (const FramePicture& Picture : Band) {
        Total += Picture.Width == 0 ? DEFAULT_FRAME_WIDTH_PX : Picture.Width;
    }
    const double Scale = (Total == 0 ? 1.0 : std::min(1.0, static_cast<double>(IMAGE_ROW_MAX_WIDTH_PX) / Total)) * Fit;
    QStringList Tags;
    for (const FramePicture& Picture : Band) {
        Tags.append(scaled_frame(Picture, Scale));
    }
    if (!IsLowerBand || Tags.size() < 2) {
        return QStringLiteral("<p align=\"") + Align.toHtmlEscaped() + QStringLiteral("\">") +
               Tags.join(QStringLiteral("&nbsp;")) + QStringLiteral("</p>");
    }
    QString Html = QStringLiteral("<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\"><tr>");
    for (qsizetype Index = 0; Index < Tags.size(); ++Index) {
        const QString CellAlign = Index == 0                 ? QStringLiteral("left")
                                  : Index == Tags.size() - 1 ? QStringLiteral("right")
                                                             : QStringLiteral("center");
        Html += QStringLiteral("<td align=\"") + CellAlign + QStringLiteral("\">") + Tags.at(Index) +
                QStringLiteral("</td>");
    }
    return Html + QStringLiteral("</tr></table>");
}

// The point size the item's own style sets ("font-size:<number>pt"), 0 when it sets none
// or the number cannot be read.
double style_point_size(const QString& Style) {
    static const QRegularExpression FontSize(QStringLiteral("font-size:([\\d.]+)pt"),
                                             QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch Match = FontSize.match(Style);
    bool IsNumber = false;
    const double Size = Match.hasMatch() ? Match.captured(1).toDouble(&IsNumber) : 0.0;
    return IsNumber ? Size : 0.0;
}

bool is_cover_text_kind(const QString& Kind) {
    return Kind == QLatin1String("paragraph") || Kind == QLatin1String("cover-heading") ||
           Kind == QLatin1String("bullet") || Kind == QLatin1String("number");
}

}  // namespace

QString section_anchor(const QString& SourceId) {
    return SECTION_ANCHOR_PREFIX + SourceId;
}

QString slot_anchor(const QString& SourceId, int Index) {
    return SLOT_ANCHOR_PREFIX + SourceId + QLatin1Char('-') + QString::number(Index);
}

QString toc_anchor(const QString& SourceId) {
    return TOC_ANCHOR_PREFIX + SourceId;
}

QString gap_spacer(std::optional<double> GapPt) {
    if (!GapPt || !(*GapPt > 0)) {
        return {};
    }
    const double Points = std::min(MAX_GAP_PT, *GapPt * GAP_SHARE);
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
    const QString Style = CONTENTS_ROW_STYLE + EntryStyle.toHtmlEscaped();
    QString Html = QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\" border=\"0\">");
    for (const auto& [Level, Heading, SourceId] : Headings) {
        const QString Name = SourceId.isEmpty() ? _e(Heading) : anchor_html(toc_anchor(SourceId), _e(Heading));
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

QString _p(const QString& Text, const QString& Style, const QString& Align, const QString& Anchor, bool Break) {
    // A line break inside the text (an address on the cover, a signature) stays one; those
    // at its ends make no empty lines.
    QString Body = _e(trim_characters(Text, QStringLiteral("\n"))).replace(u'\n', QStringLiteral("<br>"));
    if (!Anchor.isEmpty()) {
        Body = anchor_html(Anchor, Body.isEmpty() ? QString(ZERO_WIDTH) : Body);
    }
    return paragraph_html(Body, Style, Align, Break);
}

QString _html_paragraph(const QString& Html, const QString& Style) {
    return paragraph_html(Html, Style, QString(), false);
}

QString _slot_paragraph(const BodyItem& Item, const QString& Anchor, const QString& Kept) {
    QString Style = Item.Style;
    if (Item.LineHeight != 0) {
        Style += QStringLiteral("line-height:") + format_fixed(std::trunc(Item.LineHeight * 100.0), 0) +
                 QStringLiteral("%;");
    }
    const auto Pixels = [](double Points) { return format_fixed(Points * 96.0 / 72.0, 0) + QStringLiteral("px;"); };
    if (Item.SpaceBeforePt != 0) {
        Style += QStringLiteral("margin-top:") + Pixels(Item.SpaceBeforePt);
    }
    if (Item.SpaceAfterPt != 0) {
        Style += QStringLiteral("margin-bottom:") + Pixels(Item.SpaceAfterPt);
    }
    return _p(Kept, Style, Item.Align, Anchor);
}

QString _running_text_face(const SourceOutline& Outline) {
    QHash<QString, int> WordsByFace;
    QString Best;
    for (const OutlineNode& Node : walk(Outline.Sections)) {
        for (const BodyItem& Body : Node.Body) {
            if (Body.Kind != QLatin1String("paragraph") || Body.IsItalic || Body.Style.isEmpty()) {
                continue;
            }
            const QString Face = proposal_import::_look_of_style(Body.Style, false);
            if (Face.isEmpty()) {
                continue;
            }
            // The first face met wins a tie.
            const int Words = WordsByFace[Face] += std::max(Body.Words, 1);
            if (Best.isEmpty() || (Face != Best && Words > WordsByFace.value(Best))) {
                Best = Face;
            }
        }
    }
    return Best;
}

QString _slot_list_open(const BodyItem& Item) {
    const QString Tag = Item.Kind == QLatin1String("bullet") ? QStringLiteral("ul") : QStringLiteral("ol");
    // A nested list of the source keeps its depth as the list's indent.
    const QString Indent =
        Item.ListLevel > 1 ? QStringLiteral("-qt-list-indent:%1; ").arg(std::min(Item.ListLevel, 9)) : QString();
    return QLatin1Char('<') + Tag + QStringLiteral(" style=\"") + Indent + LIST_STYLE + QStringLiteral("\">");
}

QString _slot_list_item(const BodyItem& Item, const QString& Anchor, const QStringList& Kept) {
    const QString Open =
        QStringLiteral("<li style=\"") + LIST_ITEM_STYLE + Item.Style.toHtmlEscaped() + QStringLiteral("\">");
    QString Html =
        Open + anchor_html(Anchor, Kept.isEmpty() || Kept.first().isEmpty() ? QString(ZERO_WIDTH) : _e(Kept.first()));
    for (qsizetype Index = 1; Index < Kept.size(); ++Index) {
        Html += QStringLiteral("</li>") + Open + _e(Kept[Index]);
    }
    return Html;
}

QString _slot_list_close(const BodyItem& Item) {
    return Item.Kind == QLatin1String("bullet") ? QStringLiteral("</ul>") : QStringLiteral("</ol>");
}

QString _slot_list(const BodyItem& Item, const QString& Anchor) {
    return _slot_list_open(Item) + _slot_list_item(Item, Anchor) + QStringLiteral("</li>") + _slot_list_close(Item);
}

QString _heading(const OutlineNode& Node, bool Break) {
    const QString Level = QString::number(std::clamp(Node.Level == 0 ? 1 : Node.Level, 1, 6));
    const QString Inner = Node.HeadingHtml.isEmpty() ? _e(Node.Heading) : Node.HeadingHtml;
    return QStringLiteral("<h") + Level + QStringLiteral(" style=\"") + (Break ? PAGE_BREAK_STYLE : QString()) +
           HEADING_STYLE + Node.HeadingStyle.toHtmlEscaped() + CLOSE_QUOTE + align_attribute(Node.HeadingAlign) +
           QLatin1Char('>') + anchor_html(section_anchor(Node.Id), QString()) + Inner + QStringLiteral("</h") + Level +
           QLatin1Char('>');
}

QString _table(const QList<QStringList>& Rows, bool HasHeaderRow, const QList<double>& Widths,
               const QStringList& Aligns, const QList<QStringList>& Styles, const QList<QStringList>& Fills,
               const QList<QStringList>& Spans, const QList<QStringList>& Titles) {
    QString Html = QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"6\" width=\"100%\">");
    const QSet<std::pair<qsizetype, qsizetype>> WidthPlaces = proposal_import::_width_places(Widths, Rows, Spans);
    for (qsizetype Row = 0; Row < Rows.size(); ++Row) {
        const QString Tag = Row == 0 && HasHeaderRow ? QStringLiteral("th") : QStringLiteral("td");
        Html += QStringLiteral("<tr>");
        const QStringList& Cells = Rows.at(Row);
        for (qsizetype Column = 0; Column < Cells.size(); ++Column) {
            if (proposal_import::_is_covered_place(Spans, Row, Column)) {
                continue;
            }
            const QString Width =
                WidthPlaces.contains({Row, Column})
                    ? QStringLiteral(" width=\"") +
                          format_fixed(proposal_import::_spanned_width(Widths, Spans, Row, Column), 0) +
                          QStringLiteral("%\"")
                    : QString();
            const QString Align =
                Column < Aligns.size() && !Aligns.at(Column).isEmpty() ? Aligns.at(Column) : QStringLiteral("left");
            // An empty cell holds no character: what is typed into it has no space before it.
            QString Text = _e(Cells.at(Column));
            QString Style = Styles.value(Row).value(Column);
            // A value the import filled in takes the look of its row's other cells.
            for (qsizetype Other = 0; Style.isEmpty() && Other < Cells.size(); ++Other) {
                if (Other != Column && !Cells.at(Other).isEmpty()) {
                    Style = proposal_import::_look_of_style(Styles.value(Row).value(Other));
                }
            }
            if (!Text.isEmpty() && !Style.isEmpty()) {
                Text = QStringLiteral("<span style=\"") + Style.toHtmlEscaped() + QStringLiteral("\">") + Text +
                       QStringLiteral("</span>");
            }
            if (const QString Title = Titles.value(Row).value(Column); !Text.isEmpty() && !Title.isEmpty()) {
                Text = QStringLiteral("<span title=\"") + Title.toHtmlEscaped() + QStringLiteral("\">") + Text +
                       QStringLiteral("</span>");
            }
            Html += QLatin1Char('<') + Tag + align_attribute(Align) + Width +
                    proposal_import::_fill_attribute(Fills, Row, Column) +
                    proposal_import::_span_attributes(Spans, Row, Column) + QLatin1Char('>') + Text +
                    QStringLiteral("</") + Tag + QLatin1Char('>');
        }
        Html += QStringLiteral("</tr>");
    }
    return Html + QStringLiteral("</table>");
}

const QString FORMULA_CELL_TIP = QStringLiteral(
    "The donor's form works this figure out with its formula; Word works it out again when the file "
    "is opened: ");

QString _shell(const TableShell& Shell) {
    QList<QStringList> Titles;
    for (const QStringList& Row : Shell.CellFormulas) {
        QStringList Tips;
        for (const QString& Formula : Row) {
            Tips.append(Formula.isEmpty() ? QString() : FORMULA_CELL_TIP + Formula);
        }
        Titles.append(Tips);
    }
    QString Html = _table(Shell.Rows, Shell.HasHeaderRow, Shell.ColumnWidths, Shell.ColumnAligns, Shell.CellStyles,
                          Shell.CellFills, Shell.CellSpans, Titles);
    // A chart's table keeps its mark on its first words, where the donor's export finds it.
    if (!Shell.ChartAnchor.isEmpty()) {
        for (const QStringList& Row : Shell.Rows) {
            const auto First =
                std::find_if(Row.cbegin(), Row.cend(), [](const QString& Cell) { return !Cell.isEmpty(); });
            if (First == Row.cend()) {
                continue;
            }
            const QString Words = QLatin1Char('>') + _e(*First);
            if (const qsizetype At = Html.indexOf(Words); At >= 0) {
                Html.insert(At + 1, QStringLiteral("<a name=\"") + Shell.ChartAnchor.toHtmlEscaped() +
                                        QStringLiteral("\"></a>"));
            }
            break;
        }
    }
    return Html;
}

QString _original_block_html(const BuildContext& Context, int Index) {
    if (Index < 0 || Index >= Context.Blocks.size()) {
        return {};
    }
    return blocks_to_html({Context.Blocks.at(Index)});
}

QString _image(const BodyItem& Item, const QString& FrameId, const BuildContext& Context, bool IsCoverOrHeader,
               BuildResult& Result) {
    QList<FramePicture> Pictures;
    for (const QList<int>& Box : Item.ImageBoxes) {
        Pictures.append({.Width = Box.value(0), .Height = Box.value(1), .Drop = Box.size() > 2 ? Box.at(2) : 0});
    }
    if (Pictures.isEmpty()) {
        Pictures.append({.Width = Item.ImageBox.first, .Height = Item.ImageBox.second});
    }
    if (Pictures.size() == 1 && !Context.LogoUri.isEmpty() &&
        is_logo_box(Pictures.first().Width, Context.PageWidthPx, IsCoverOrHeader)) {
        return QStringLiteral("<p align=\"center\"><img src=\"") + Context.LogoUri.toHtmlEscaped() +
               QStringLiteral("\" width=\"") + QString::number(std::max(40, Pictures.first().Width)) +
               QStringLiteral("\"></p>");
    }
    for (qsizetype Index = 0; Index < Pictures.size(); ++Index) {
        Pictures[Index].Id = Pictures.size() == 1 ? FrameId : FrameId + QLatin1Char('-') + QString::number(Index);
        Result.FrameIds.append(Pictures.at(Index).Id);
    }

    const auto [Lowest, Highest] = std::minmax_element(
        Pictures.cbegin(), Pictures.cend(), [](const auto& Left, const auto& Right) { return Left.Drop < Right.Drop; });
    int Shortest = 0;
    for (qsizetype Index = 0; Index < Pictures.size(); ++Index) {
        const int Height = Pictures.at(Index).Height == 0 ? 160 : Pictures.at(Index).Height;
        Shortest = Index == 0 ? Height : std::min(Shortest, Height);
    }
    QList<QList<FramePicture>> Bands{Pictures};
    double Fit = 1.0;
    if (Pictures.size() >= 2 && Highest->Drop - Lowest->Drop > 0.25 * Shortest) {
        const double Cut = Lowest->Drop + 0.25 * Shortest;
        Bands = {{}, {}};
        int Span = 0;
        std::array<int, 2> Tallest{0, 0};
        for (const FramePicture& Picture : Pictures) {
            const int Band = Picture.Drop <= Cut ? 0 : 1;
            Bands[Band].append(Picture);
            Span = std::max(Span, Picture.Drop + Picture.Height);
            Tallest.at(Band) = std::max(Tallest.at(Band), Picture.Height);
        }
        const int Stacked = Tallest[0] + Tallest[1];
        if (Span != 0 && Stacked > Span) {
            Fit = static_cast<double>(Span) / Stacked;
        }
    }
    const QString Align = Item.Align.isEmpty() ? QStringLiteral("center") : Item.Align;
    QString Html;
    for (qsizetype Number = 0; Number < Bands.size(); ++Number) {
        Html += band_html(Bands.at(Number), Number > 0, Align, Fit);
    }
    return Html;
}

QString _cover_html(const SourceOutline& Outline, const BuildContext& Context,
                    const QList<proposal_import::Block>& Blocks, BuildResult& Result) {
    if (!Outline.Cover) {
        return {};
    }
    const QList<BodyItem>& Items = Outline.Cover->Body;
    QList<CoverTextLine> Lines;
    for (const BodyItem& Item : Items) {
        const QString Text = Item.Text.value_or(QString());
        if (!is_cover_text_kind(Item.Kind) || trim_unicode(Text).isEmpty()) {
            continue;
        }
        const double Bonus = Item.Kind == QLatin1String("cover-heading") ? 0.5 : 0.0;
        Lines.append({Item.BlockIndex, Text, style_point_size(Item.Style) + Bonus});
    }
    // The writer's own cover stands as written; another organisation's becomes this one's.
    QList<CoverLine> New;
    if (Context.IsWritersOwn) {
        for (const auto& [Index, Text, Size] : Lines) {
            New.append(CoverLine{.BlockIndex = Index, .Kind = LINE_OTHER, .NewText = Text});
        }
    } else {
        New = rewrite_cover_lines(Lines, Context.Facts, Context.ProposalTitle, Context.Today, Context.IsDayFirst,
                                  Outline.SourceOrgName, Outline.ForeignNames);
    }
    QHash<int, CoverLine> Rewritten;
    for (const CoverLine& Line : New) {
        Rewritten.insert(Line.BlockIndex, Line);
    }

    QString Html;
    QStringList CoverNotes;
    for (const BodyItem& Item : Items) {
        const bool HasBlock = Item.BlockIndex >= 0 && Item.BlockIndex < Blocks.size();
        Html += gap_spacer(Item.SpaceBeforePt);
        // The writer's own pictures stand as the source holds them, each in its own
        // proportions and at its drawn size; another organisation's leave frames for this one's.
        if (Item.Kind == QLatin1String("image") && Context.IsWritersOwn && HasBlock) {
            Html += as_drawn_pictures_html(blocks_to_html({Blocks.at(Item.BlockIndex)}));
            continue;
        }
        if (Item.Kind == QLatin1String("image")) {
            Html += _image(Item, QStringLiteral("cover-") + QString::number(Item.BlockIndex), Context, true, Result);
            continue;
        }
        // The writer's own table stands as written, every cell kept; another organisation's
        // keeps its shell.
        if (Item.Kind == QLatin1String("table") && Context.IsWritersOwn && HasBlock) {
            Html += blocks_to_html({Blocks.at(Item.BlockIndex)});
            continue;
        }
        if (Item.Kind == QLatin1String("table") && Item.Shell) {
            Html += _shell(*Item.Shell);
            continue;
        }
        if (Item.Kind == QLatin1String("rule") && HasBlock) {
            Html += blocks_to_html({Blocks.at(Item.BlockIndex)});
            continue;
        }
        // A list on the cover is one item of it, its entries the blocks that follow its first:
        // the writer's own stands as written, every entry with its label.
        const qsizetype Entries = Item.ListItems ? Item.ListItems->size() : 0;
        if (Entries > 1 && Context.IsWritersOwn && HasBlock && Item.BlockIndex + Entries <= Blocks.size()) {
            Html += blocks_to_html(Blocks.mid(Item.BlockIndex, Entries));
            continue;
        }
        const auto Found = Rewritten.constFind(Item.BlockIndex);
        if (Found == Rewritten.cend()) {
            continue;
        }
        const CoverLine& Line = *Found;
        if (Line.Marker != QLatin1String("FILLED")) {
            CoverNotes.append(Line.Reason);
        }
        if (Item.Kind == QLatin1String("cover-heading") && HasBlock) {
            // A heading of the cover (the title above the first section) keeps its look but is
            // no heading: the page's outline, the Contents and the exports begin with the sections.
            Html += _p(Line.NewText, Item.Style + QStringLiteral("font-weight:bold;"), Item.Align);
        } else {
            Html += _p(Line.NewText, Item.Style, Item.Align);
        }
        // The rewritten line is the list's first entry; the others stay as they are.
        for (qsizetype Entry = 1; Entry < Entries; ++Entry) {
            Html += _p(Item.ListItems->at(Entry), Item.Style, Item.Align);
        }
    }
    for (const QString& Note : CoverNotes) {
        if (!Note.isEmpty()) {
            Result.Notes.append(QStringLiteral("Cover: ") + Note);
        }
    }
    // The writer's own cover prints as it was written: the page fit may keep it on its sheet,
    // but never enlarges or spreads it.
    if (Context.IsWritersOwn) {
        Html = as_written_cover_html(Html);
    }
    return Html + proposal_import::PAGE_BREAK_DIV;
}

}  // namespace import_document_builder
