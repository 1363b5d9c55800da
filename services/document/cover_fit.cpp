#include "services/document/cover_fit.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QUrl>
#include <algorithm>
#include <cmath>

#include "services/document/block_rules.h"
#include "services/document/contents_page.h"
#include "services/document/cover_page.h"
#include "services/document/edit_block_guard.h"

namespace {

// Format changes made by this module's passes. The fit compares it before and after: inside
// a caller's open edit block the document's revision does not move until that block ends.
int FormatEdits = 0;

struct CoverBlock {
    QTextBlock Block;
    bool IsInTable = false;
};

struct SizedPicture {
    FragmentRange Range;
    double Width = 0.0;
    double Height = 0.0;
};

// Sets Format on exactly [Position, Position + Length), counted as one of this module's edits.
void set_range_format(QTextDocument& Document, int Position, int Length, const QTextCharFormat& Format) {
    block_rules::_set_range_format(Document, Position, Length, Format);
    ++FormatEdits;
}

QTextTable* table_of(const QTextBlock& Block) {
    return QTextCursor(Block).currentTable();
}

// The space below Frame set to BottomPx (whole px), counted as one of this module's edits.
void set_frame_bottom_margin(QTextFrame& Frame, double BottomPx) {
    QTextFrameFormat Format = Frame.frameFormat();
    if (Format.bottomMargin() == BottomPx) {
        return;
    }
    Format.setBottomMargin(BottomPx);
    Frame.setFrameFormat(Format);
    ++FormatEdits;
}

// The cover's blocks in document order, table cells included.
QList<CoverBlock> _cover_blocks(const QTextDocument& Document) {
    QList<CoverBlock> Blocks;
    const int CoverEnd = cover_end_position(Document);
    for (QTextBlock Block = Document.firstBlock(); Block.isValid() && Block.position() < CoverEnd;
         Block = Block.next()) {
        Blocks.append({Block, table_of(Block) != nullptr});
    }
    return Blocks;
}

QList<FragmentRange> _image_ranges(const QTextBlock& Block) {
    QList<FragmentRange> Ranges = block_rules::_fragments_of(Block);
    Ranges.removeIf([](const FragmentRange& Range) { return !Range.Format.isImageFormat(); });
    return Ranges;
}

void set_block_margins(const QTextBlock& Block, double Top, double Bottom) {
    QTextBlockFormat Format = Block.blockFormat();
    Format.setTopMargin(whole_px(Top));
    Format.setBottomMargin(whole_px(Bottom));
    QTextCursor(Block).setBlockFormat(Format);
    ++FormatEdits;
}

// The natural pixel size of an image resource, when it holds one.
std::optional<QSizeF> natural_size(const QVariant& Resource) {
    QSize Size;
    if (Resource.typeId() == QMetaType::QImage) {
        Size = Resource.value<QImage>().size();
    } else if (Resource.typeId() == QMetaType::QPixmap) {
        Size = Resource.value<QPixmap>().size();
    } else if (Resource.typeId() == QMetaType::QByteArray) {
        // Encoded bytes (a data URI or a file the document loaded): the layout draws them
        // at their own size, so their header tells it.
        QByteArray Bytes = Resource.toByteArray();
        QBuffer Buffer(&Bytes);
        Size = QImageReader(&Buffer).size();
    }
    if (!Size.isValid()) {
        return std::nullopt;
    }
    return QSizeF(Size);
}

// A top-level cover line of pictures wider than the text width, with the scale that
// narrows it to that width.
struct WideLine {
    QList<SizedPicture> Pictures;
    double Scale = 1.0;
};

// The cover's lines of pictures that would reach past the text width.
QList<WideLine> wide_picture_lines(const QTextDocument& Document, double ContentWidthPx) {
    QList<WideLine> Lines;
    for (const CoverBlock& Entry : _cover_blocks(Document)) {
        if (Entry.IsInTable) {
            continue;  // a table keeps its pictures in its cells
        }
        WideLine Line;
        double LineWidth = 0.0;
        for (const FragmentRange& Range : _image_ranges(Entry.Block)) {
            const auto [Width, Height] = cover_fit::_image_size(Document, Range.Format.toImageFormat());
            if (Width > 0 && Height > 0) {
                Line.Pictures.append({Range, Width, Height});
                LineWidth += Width * Range.Length;
            }
        }
        if (LineWidth > ContentWidthPx + 0.5) {
            Line.Scale = ContentWidthPx / LineWidth;
            Lines.append(Line);
        }
    }
    return Lines;
}

// Narrows each line to the text width, every picture in its own proportions.
void narrow_picture_lines(QTextDocument& Document, const QList<WideLine>& Lines) {
    for (const WideLine& Line : Lines) {
        for (const SizedPicture& Picture : Line.Pictures) {
            QTextImageFormat Image = Picture.Range.Format.toImageFormat();
            Image.setWidth(Picture.Width * Line.Scale);
            Image.setHeight(Picture.Height * Line.Scale);
            set_range_format(Document, Picture.Range.Position, Picture.Range.Length, Image);
        }
    }
}

}  // namespace

QString as_drawn_pictures_html(const QString& Html) {
    QString Titled = Html;
    return Titled.replace(QStringLiteral("<img "),
                          QStringLiteral("<img title=\"") + AS_DRAWN_PICTURE_TITLE + QStringLiteral("\" "));
}

QString as_written_cover_html(const QString& Html) {
    // Each opening tag of a paragraph, list item or heading takes the state in its own style
    // attribute: a second style attribute on one tag would be read in place of the first.
    static const QRegularExpression BLOCK_TAG(QStringLiteral("<(p|li|h[1-6])(?=[\\s>/])([^>]*)>"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression STYLE(QStringLiteral("\\bstyle=\"([^\"]*)\""),
                                          QRegularExpression::CaseInsensitiveOption);
    const QString State = QStringLiteral("-qt-user-state:") + QString::number(AS_WRITTEN_COVER_STATE) + u';';
    QString Marked;
    qsizetype Done = 0;
    for (QRegularExpressionMatchIterator It = BLOCK_TAG.globalMatch(Html); It.hasNext();) {
        const QRegularExpressionMatch Tag = It.next();
        QString Attributes = Tag.captured(2);
        const QRegularExpressionMatch Style = STYLE.match(Attributes);
        if (Style.hasMatch()) {
            QString Css = Style.captured(1).trimmed();
            if (!Css.isEmpty() && !Css.endsWith(u';')) {
                Css += u';';
            }
            Attributes.replace(Style.capturedStart(), Style.capturedLength(),
                               QStringLiteral("style=\"") + Css + State + u'"');
        } else {
            Attributes.prepend(QStringLiteral(" style=\"") + State + u'"');
        }
        Marked += Html.mid(Done, Tag.capturedStart() - Done) + u'<' + Tag.captured(1) + Attributes + u'>';
        Done = Tag.capturedEnd();
    }
    return Marked + Html.mid(Done);
}

bool is_cover_as_written(const QTextDocument& Document) {
    for (const CoverBlock& Entry : _cover_blocks(Document)) {
        if (Entry.Block.userState() == AS_WRITTEN_COVER_STATE) {
            return true;
        }
    }
    return false;
}

namespace {

// The cover's paragraphs that are not in a table.
QList<QTextBlock> _top_level_cover_paragraphs(const QTextDocument& Document) {
    QList<QTextBlock> Paragraphs;
    for (const CoverBlock& Entry : _cover_blocks(Document)) {
        if (!Entry.IsInTable) {
            Paragraphs.append(Entry.Block);
        }
    }
    return Paragraphs;
}

// The top-level paragraphs that spreading moves down the page: all but the blank ones at the
// cover's end, which print nothing (space above them would move nothing that prints).
QList<QTextBlock> _spread_paragraphs(const QTextDocument& Document) {
    QList<QTextBlock> Paragraphs = _top_level_cover_paragraphs(Document);
    while (Paragraphs.size() > 1 && block_rules::_is_blank(Paragraphs.last())) {
        Paragraphs.removeLast();
    }
    return Paragraphs;
}

// Whether a fit may grow the cover: not kept as written, and not a cover with no gap to
// spread into (one paragraph that prints) grown already as far as a fit grows it.
bool _may_grow_cover(const QTextDocument& Document) {
    if (is_cover_as_written(Document)) {
        return false;
    }
    const QList<QTextBlock> Paragraphs = _spread_paragraphs(Document);
    return Paragraphs.size() != 1 || Paragraphs.first().userState() != GROWN_COVER_STATE;
}

}  // namespace

QSizeF content_size_px(double PageWidthCm, double PageHeightCm, double LeftCm, double RightCm, double TopCm,
                       double BottomCm, double HeaderFooterCm) {
    // Whole pixels wide: the page view lays its text out at whole pixels, and every line
    // must end on paper where it ends on the sheet.
    const double Width = std::floor(std::max(PageWidthCm - LeftCm - RightCm, 1.0) * PX_PER_CM + 1e-6);
    const double Height = std::max(PageHeightCm - TopCm - BottomCm - HeaderFooterCm, 1.0) * PX_PER_CM;
    return {Width, Height};
}

double cover_height_px(const QTextDocument& Document, double ContentWidthPx) {
    if (cover_page_count(Document) == 0) {
        return 0.0;
    }
    // Deleted at the end of this call: a fit measures many times before the event loop runs.
    const std::unique_ptr<QTextDocument> Clone = block_rules::_paginating_clone(
        Document, QSizeF(ContentWidthPx, MEASURE_PAGE_HEIGHT_PX), cover_end_position(Document));
    const int CoverEnd = cover_end_position(*Clone);
    QAbstractTextDocumentLayout* Layout = Clone->documentLayout();
    double Bottom = 0.0;
    for (QTextBlock Block = Clone->firstBlock(); Block.isValid() && Block.position() < CoverEnd; Block = Block.next()) {
        Bottom = std::max(Bottom, Layout->blockBoundingRect(Block).bottom());
        if (QTextTable* Table = table_of(Block)) {
            Bottom = std::max(Bottom, Layout->frameBoundingRect(Table).bottom());
        }
    }
    return Bottom;
}

namespace cover_fit {

std::pair<double, double> _shrunk_picture(double Width, double Height, double Scale) {
    const double Shorter = std::min(Width, Height);
    const double Fit = Shorter <= MIN_IMAGE_SIDE_PX ? 1.0 : std::min(1.0, std::max(Scale, MIN_IMAGE_SIDE_PX / Shorter));
    return {Width * Fit, Height * Fit};
}

std::pair<double, double> _image_size(const QTextDocument& Document, const QTextImageFormat& Format) {
    const double Width = Format.width();
    const double Height = Format.height();
    if (Width > 0 && Height > 0) {
        return {Width, Height};
    }
    const std::optional<QSizeF> Natural =
        natural_size(Document.resource(QTextDocument::ImageResource, QUrl(Format.name())));
    if (!Natural || Natural->width() <= 0) {
        return {Width, Height};
    }
    if (Width > 0) {
        return {Width, Width * Natural->height() / Natural->width()};
    }
    if (Height > 0) {
        return {Height * Natural->width() / Natural->height(), Height};
    }
    return {Natural->width(), Natural->height()};
}

void _scale_cover(QTextDocument& Document, double ImageScale, double TypeScale) {
    const double DefaultSize = Document.defaultFont().pointSizeF();
    for (const CoverBlock& Entry : _cover_blocks(Document)) {
        for (const FragmentRange& Range : block_rules::_fragments_of(Entry.Block)) {
            if (Range.Format.isImageFormat()) {
                QTextImageFormat Image = Range.Format.toImageFormat();
                const auto [Width, Height] = cover_fit::_image_size(Document, Image);
                if (Width <= 0 || Height <= 0) {
                    continue;  // a picture whose size cannot be told stays as it is
                }
                const auto [NewWidth, NewHeight] = cover_fit::_shrunk_picture(Width, Height, ImageScale);
                if (NewWidth == Image.width() && NewHeight == Image.height()) {
                    continue;  // already at the floor
                }
                Image.setWidth(NewWidth);
                Image.setHeight(NewHeight);
                set_range_format(Document, Range.Position, Range.Length, Image);
                continue;
            }
            const double Current = block_rules::_effective_point_size(Range.Format, DefaultSize);
            if (Current > MIN_COVER_POINT_SIZE) {
                set_range_format(
                    Document, Range.Position, Range.Length,
                    block_rules::_with_point_size(Range.Format, std::max(Current * TypeScale, MIN_COVER_POINT_SIZE)));
            }
        }
        const QTextBlockFormat Format = Entry.Block.blockFormat();
        const double Top = whole_px(Format.topMargin() * ImageScale);
        const double Bottom = whole_px(Format.bottomMargin() * ImageScale);
        if (Top != Format.topMargin() || Bottom != Format.bottomMargin()) {
            set_block_margins(Entry.Block, Top, Bottom);
        }
        // The space below a table, which stands for the space above the paragraph after it.
        if (QTextFrame* Frame = Entry.IsInTable ? nullptr : block_rules::_frame_before(Entry.Block)) {
            set_frame_bottom_margin(*Frame, whole_px(Frame->frameFormat().bottomMargin() * ImageScale));
        }
    }
}

double _shrink_cover(QTextDocument& Document, const QSizeF& ContentSize, double Height) {
    const double Available = ContentSize.height() * FIT_SAFETY;
    for (int Step = 0; Step < MAX_FIT_STEPS; ++Step) {
        if (Height <= Available) {
            break;
        }
        const double Ratio = std::max(Available / Height, MIN_STEP_SCALE);
        cover_fit::_scale_cover(Document, Ratio, std::sqrt(Ratio));
        Height = cover_height_px(Document, ContentSize.width());
    }
    return Height;
}

bool _grow_cover_step(QTextDocument& Document, double ImageScale, double TypeScale, double ContentWidthPx) {
    bool IsChanged = false;
    const double DefaultSize = Document.defaultFont().pointSizeF();
    const QList<CoverBlock> Blocks = _cover_blocks(Document);
    for (const CoverBlock& Entry : Blocks) {
        if (!Entry.IsInTable) {
            QList<SizedPicture> Pictures;
            double LineWidth = 0.0;
            for (const FragmentRange& Range : _image_ranges(Entry.Block)) {
                const auto [Width, Height] = cover_fit::_image_size(Document, Range.Format.toImageFormat());
                if (Width > 0 && Height > 0) {
                    // A picture shown as drawn keeps its size, but takes its place in the line.
                    if (Range.Format.stringProperty(QTextFormat::ImageTitle) != AS_DRAWN_PICTURE_TITLE) {
                        Pictures.append({Range, Width, Height});
                    }
                    // Equal pictures side by side share one fragment: each counts.
                    LineWidth += Width * Range.Length;
                }
            }
            // The paragraph's pictures are one line: it never grows past 97 % of the text width.
            const double Scale = std::min(ImageScale, ContentWidthPx * FIT_SAFETY / std::max(LineWidth, 1.0));
            if (!Pictures.isEmpty() && Scale > 1.001) {
                for (const SizedPicture& Picture : Pictures) {
                    QTextImageFormat Image = Picture.Range.Format.toImageFormat();
                    Image.setWidth(Picture.Width * Scale);
                    Image.setHeight(Picture.Height * Scale);
                    set_range_format(Document, Picture.Range.Position, Picture.Range.Length, Image);
                }
                IsChanged = true;
            }
        }
        for (const FragmentRange& Range : block_rules::_fragments_of(Entry.Block)) {
            if (Range.Format.isImageFormat()) {
                continue;
            }
            const double Current = block_rules::_effective_point_size(Range.Format, DefaultSize);
            const double Grown = std::min(Current * TypeScale, std::max(Current, MAX_COVER_POINT_SIZE));
            if (Grown <= Current + 0.05) {
                continue;
            }
            set_range_format(Document, Range.Position, Range.Length,
                             block_rules::_with_point_size(Range.Format, std::round(Grown * 10.0) / 10.0));
            IsChanged = true;
        }
        if (!Entry.IsInTable) {
            // The space above the cover's first line and below its last adds no height: the
            // page begins above the one and ends below the other. Grown, it would grow again
            // at every fit of a cover that cannot fill its page, without end.
            const QTextBlockFormat Format = Entry.Block.blockFormat();
            const bool IsFirst = &Entry == &Blocks.first();
            const bool IsLast = &Entry == &Blocks.last();
            // Nor does the space above a paragraph right after a table: the page leaves it out.
            const bool IsTopShown = !IsFirst && block_rules::_frame_before(Entry.Block) == nullptr;
            const double Top = IsTopShown ? whole_px(Format.topMargin() * ImageScale) : Format.topMargin();
            const double Bottom = IsLast ? Format.bottomMargin() : whole_px(Format.bottomMargin() * ImageScale);
            if (Top != Format.topMargin() || Bottom != Format.bottomMargin()) {
                set_block_margins(Entry.Block, Top, Bottom);
                IsChanged = true;
            }
        }
    }
    return IsChanged;
}

bool _spread_cover(QTextDocument& Document, double ExtraPx) {
    const QList<QTextBlock> Blocks = _spread_paragraphs(Document);
    if (Blocks.size() < 2 || ExtraPx <= 1.0) {
        return false;
    }
    // Margins between paragraphs collapse to the larger one, so the share goes on top of
    // the gap that is really there; the first paragraph stays at the top of the page. After a
    // table the gap is the table's space below.
    const double Share = ExtraPx / static_cast<double>(Blocks.size() - 1);
    for (qsizetype Index = 1; Index < Blocks.size(); ++Index) {
        const QTextBlock& Block = Blocks[Index];
        if (QTextFrame* Frame = block_rules::_frame_before(Block)) {
            set_frame_bottom_margin(*Frame, whole_px(Frame->frameFormat().bottomMargin() + Share));
            continue;
        }
        const QTextBlock Previous = Block.previous();
        const double PreviousBottom = Previous.isValid() ? Previous.blockFormat().bottomMargin() : 0.0;
        QTextBlockFormat Format = Block.blockFormat();
        Format.setTopMargin(whole_px(std::max(PreviousBottom, Format.topMargin()) + Share));
        QTextCursor(Block).setBlockFormat(Format);
        ++FormatEdits;
    }
    return true;
}

}  // namespace cover_fit

namespace {

// Grows, corrects an overshoot, spreads what is left; returns the final height.
double _grow_cover(QTextDocument& Document, const QSizeF& ContentSize, double Height) {
    const double Available = ContentSize.height() * FIT_SAFETY;
    const double Floor = ContentSize.height() * FILL_MIN_RATIO;
    double TypeBudget = MAX_COVER_TYPE_SCALE;
    double ImageBudget = MAX_IMAGE_GROW_SCALE;
    for (int Step = 0; Step < MAX_FIT_STEPS; ++Step) {
        if (Height >= Floor || Height <= 0) {
            break;
        }
        const double Ratio = std::min(Available / Height, MAX_GROW_STEP_SCALE);
        const double ImageScale = std::min(Ratio, ImageBudget);
        const double TypeScale = std::min(std::sqrt(Ratio), TypeBudget);
        if (ImageScale <= 1.001 && TypeScale <= 1.001) {
            break;
        }
        if (!cover_fit::_grow_cover_step(Document, ImageScale, TypeScale, ContentSize.width())) {
            break;
        }
        ImageBudget = std::max(ImageBudget / ImageScale, 1.0);
        TypeBudget = std::max(TypeBudget / TypeScale, 1.0);
        const double NewHeight = cover_height_px(Document, ContentSize.width());
        const double Previous = Height;
        Height = NewHeight;
        if (NewHeight <= Previous + 0.5) {
            break;
        }
    }
    if (Height > Available) {
        Height = cover_fit::_shrink_cover(Document, ContentSize, Height);
    }
    if (Height < Floor && cover_fit::_spread_cover(Document, Available - Height)) {
        Height = cover_height_px(Document, ContentSize.width());
    }
    // A cover of one paragraph that prints (a title, with a table or blank lines below it)
    // stays as grown: grown again at every fit, its type would grow by the whole budget each
    // time up to the largest size, and the printed copy, fitted once more, would differ from
    // the page the writer sees.
    if (const QList<QTextBlock> Paragraphs = _spread_paragraphs(Document); Height < Floor && Paragraphs.size() == 1) {
        QTextBlock(Paragraphs.first()).setUserState(GROWN_COVER_STATE);
    }
    return Height;
}

}  // namespace

bool fit_cover_to_page(QTextDocument& Document, const std::optional<QSizeF>& ContentSize, QTextCursor* Cursor) {
    if (!ContentSize || ContentSize->height() <= 0 || ContentSize->width() <= 0) {
        return false;
    }
    // No cover, nothing to fit: the look at page 1 alone tells, however long the document.
    const int CoverEnd = cover_end_position(Document);
    if (CoverEnd == 0) {
        return false;
    }
    // A first page that is the Contents (no cover before it) is fitted as the Contents: shrunk
    // to its one page when it must be, never grown and spread down the sheet like a cover.
    for (const ContentsPage& Page : find_contents_pages(Document)) {
        if (Page.Start < CoverEnd) {
            return false;
        }
    }
    const double Available = ContentSize->height() * FIT_SAFETY;
    const double Floor = ContentSize->height() * FILL_MIN_RATIO;
    // A line of pictures past the text width would print into the margin: it narrows to
    // the column first, whether or not the cover fills its page.
    const QList<WideLine> Wide = wide_picture_lines(Document, ContentSize->width());
    double Height = cover_height_px(Document, ContentSize->width());
    // A cover kept as written is never grown or spread to fill the sheet.
    const bool MayGrow = _may_grow_cover(Document);
    if (Height <= 0 || (Wide.isEmpty() && (Floor <= Height || !MayGrow) && Height <= Available)) {
        return false;
    }
    const int EditsBefore = FormatEdits;
    {
        const EditBlockGuard Step(Cursor != nullptr && !Cursor->isNull() ? *Cursor : QTextCursor(&Document));
        if (!Wide.isEmpty()) {
            narrow_picture_lines(Document, Wide);
            Height = cover_height_px(Document, ContentSize->width());
        }
        if (Height > Available) {
            cover_fit::_shrink_cover(Document, *ContentSize, Height);
        } else if (Height < Floor && MayGrow) {
            _grow_cover(Document, *ContentSize, Height);
        }
    }
    return FormatEdits != EditsBefore;
}

bool fit_cover_to_one_page(QTextDocument& Document, const std::optional<QSizeF>& ContentSize, QTextCursor* Cursor) {
    return fit_cover_to_page(Document, ContentSize, Cursor);
}
