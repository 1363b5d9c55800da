// The right panel's Sections checklist and Donor Reqs list.
#include "screens/proposal_maker/panel/panel_pages.h"

#include <QApplication>
#include <QDropEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

#include "desktop/look/font_manager.h"
#include "desktop/look/theme.h"
#include "screens/proposal_maker/maker_constants.h"
#include "screens/proposal_maker/panel/page_scroll.h"
#include "widgets/accessibility.h"
#include "widgets/dialogs.h"
#include "widgets/elided_label.h"
#include "widgets/interaction_polish.h"
#include "widgets/kit/widgets_common.h"

// ---- Texts ----------------------------------------------------------------------------

std::pair<QString, QString> generate_button_text(const QStringList& Names, int WidthPx,
                                                 const std::optional<QFont>& Font) {
    // An empty selection returns here, so Names.first() further down has an element to read. The
    // fixed texts of this case are also what _build_ui puts on the button before anything is
    // chosen.
    if (Names.isEmpty()) {
        return {GENERATE_LABEL_NONE, GENERATE_TOOLTIP_NONE};
    }
    const QString FullLabel = QStringLiteral("\u26A1 Generate ") + Names.join(QStringLiteral(", "));
    QString Label = FullLabel;
    // The label is cut only when a positive width and a font are both given.
    // _refresh_generate_button_text calls this twice: once with the button's width for the label
    // that is drawn, and once with 0 and no font to get the uncut text for the control's name.
    if (WidthPx > 0 && Font) {
        const QString Elided = QFontMetrics(*Font).elidedText(FullLabel, Qt::ElideRight, WidthPx);
        // A cut text that does not end in the one-character ellipsis loses its trailing spaces and
        // gets that ellipsis, so the reader can tell it was shortened. An empty cut text becomes
        // the ellipsis alone.
        if (Elided != FullLabel && !Elided.endsWith(QChar(0x2026))) {
            QString Trimmed = Elided;
            while (!Trimmed.isEmpty() && Trimmed.back().isSpace()) {
                Trimmed.chop(1);
            }
            Label = Trimmed + QChar(0x2026);
        } else {
            Label = Elided;
        }
    }
    // The tooltip is built from the names and not from the label, so it stays whole when the label
    // is cut. "Budget" and "M&E" give "Writes 2 sections in document order: Budget · M&E"; the
    // order is that of Names, which selected_generatable_names sorts by row.
    const QString Tooltip = Names.size() == 1 ? QStringLiteral("Writes the ") + Names.first() +
                                                    QStringLiteral(" section from your profile and grant call")
                                              : QStringLiteral("Writes ") + QString::number(Names.size()) +
                                                    QStringLiteral(" sections in document order: ") +
                                                    Names.join(QStringLiteral(" \u00B7 "));
    // A button reads "&" as the mark of its shortcut key: "M&E" is written doubled.
    return {QString(Label).replace(QLatin1Char('&'), QStringLiteral("&&")), Tooltip};
}

namespace {

// A 6 px sunken track with round ends, filled in the accent colour.
QString _thin_progress_stylesheet() {
    // The 3 px radius is half of the 6 px height that _build_ui fixes on both progress bars; a
    // change of that height needs a change here to keep the ends round.
    return QStringLiteral("QProgressBar{background:") + COLORS["surface_sunken"] +
           QStringLiteral("; border:none; border-radius:3px;}QProgressBar::chunk{background:") + COLORS["accent"] +
           QStringLiteral("; border-radius:3px;}");
}

}  // namespace

// ---- Rows -----------------------------------------------------------------------------

SectionRowFace section_row_face(const SectionRow& Row) {
    // Turns a row's state into what is drawn, without touching a widget. Painting, tooltips, the
    // pointer's shape and presses all go through this one answer, so a part that looks clickable
    // is also the part that answers. A colour left unset is invalid, and paint reads that as no
    // fill or as the muted badge colour.
    SectionRowFace Face;
    // The margins 18 and 4 are written again in one_line_extent and _name_height, which measure
    // rows without building a face. The three places must change together, or rows are measured at
    // another width than they are drawn at.
    Face.LeftMarginPx = Row.IsSubSection ? 18 : 4;
    if (Row.IsDraggable) {
        Face.HandleText = DRAG_HANDLE_TEXT;
        Face.HandleTooltip = DRAG_HANDLE_TOOLTIP;
    }
    if (Row.IsPresent) {
        const bool IsOwnHeading = Row.Origin == ORIGIN_MANUAL || Row.Origin == ORIGIN_GENERATED;
        Face.CheckboxText = QStringLiteral("\u2713");
        Face.CheckboxFill = QColor(PALETTE[IsOwnHeading ? "accent" : "ok"]);
    }
    // The branches below take the cases in the same order as section_row_badge_text: generation
    // badge, duplicate heading, empty section, then origin. If the two orders differed, a badge
    // would carry the colour or tooltip of another case.
    Face.BadgeText = section_row_badge_text(Row);
    if (!Row.GenerationBadge.isEmpty()) {
        if (Row.GenerationBadge == GENERATION_BADGE_DONE) {
            Face.BadgeColour = QColor(PALETTE["ok"]);
        } else if (Row.GenerationBadge == GENERATION_BADGE_GENERATING ||
                   Row.GenerationBadge == GENERATION_BADGE_REGENERATED) {
            Face.BadgeColour = QColor(PALETTE["accent"]);
        } else if (Row.GenerationBadge == GENERATION_BADGE_RETRY) {
            Face.BadgeColour = QColor(PALETTE["warn"]);
            Face.BadgeTooltip = QStringLiteral("Click to write this section again");
            // The flag is set for this one badge, and both the pointing hand in mouseMoveEvent and
            // the retry in SectionsPanel::_on_part_pressed depend on it.
            Face.IsBadgeClickable = true;
        } else {
            // A generation badge not named above, such as the queued one, is drawn muted.
            Face.BadgeColour = QColor(PALETTE["muted"]);
        }
    } else if (Row.IsDuplicate) {
        Face.BadgeTooltip = DUPLICATE_BADGE_TOOLTIP;
        Face.BadgeColour = QColor(PALETTE["warn"]);
    } else if (Row.IsPresent && !Row.HasBodyContent) {
        Face.BadgeTooltip = Row.EmptyNote.isEmpty() ? EMPTY_BADGE_TOOLTIP : Row.EmptyNote;
        Face.BadgeColour = QColor(PALETTE["muted"]);
    } else if (Row.IsPresent) {
        Face.BadgeColour = QColor(PALETTE["muted"]);
    }
    if (Row.IsCurrent) {
        Face.Background = QColor(PALETTE["accent_soft"]);
    }
    Face.NameFontPx = Row.IsSubSection ? FONTS["small"] : FONTS["medium"];
    Face.IsNameBold = Row.IsCurrent;
    return Face;
}

// The first case that holds wins: a section written twice and also being generated shows its
// generation badge, not the duplicate warning. The measuring code asks here directly, so the
// widths it keeps belong to the very text section_row_face hands to paint.
QString section_row_badge_text(const SectionRow& Row) {
    if (!Row.GenerationBadge.isEmpty()) {
        return Row.GenerationBadge;
    }
    if (Row.IsDuplicate) {
        return DUPLICATE_BADGE_TEXT;
    }
    if (Row.IsPresent && !Row.HasBodyContent) {
        return EMPTY_BADGE_TEXT;
    }
    // An origin without an entry in ORIGIN_BADGE_TEXT gives an empty string, which leaves the
    // present row without a badge.
    return Row.IsPresent ? ORIGIN_BADGE_TEXT.value(Row.Origin) : QString();
}

namespace {

constexpr int ROW_TOP_PX = 2;
constexpr int ROW_RIGHT_PX = 4;
constexpr int ROW_BOTTOM_PX = 2;
constexpr int ROW_SPACING_PX = 6;
constexpr int HANDLE_WIDTH_PX = 10;
constexpr int CHECKBOX_SIDE_PX = 14;
// The narrowest the name is squeezed to, however long the badge.
constexpr int NAME_MIN_WIDTH_PX = 24;

// The weight is set in both cases, so a bold base font does not carry over into names and badges
// meant to be regular. Qt refuses a pixel size of 0 or less, hence the lower bound of 1.
QFont sized(const QFont& Base, int Px, bool IsBold = false) {
    QFont Font(Base);
    Font.setPixelSize(std::max(Px, 1));
    Font.setWeight(IsBold ? QFont::DemiBold : QFont::Normal);
    return Font;
}

// Gives the height a text needs when wrapped at Width. A text that is empty or fits on one line
// takes the font's own height without the costlier wrapping measure.
int wrapped_height(const QFont& Font, const QString& Text, int Width) {
    const QFontMetrics Metrics(Font);
    if (Text.isEmpty() || Metrics.horizontalAdvance(Text) <= Width) {
        return Metrics.height();
    }
    // The box is made far higher than a name can need, so the width alone decides the wrapping. A
    // width of 0 or less is raised to 1 to keep the box valid, and the result is not less than one
    // line.
    return std::max(Metrics.height(),
                    Metrics.boundingRect(QRect(0, 0, std::max(Width, 1), 1 << 20), Qt::TextWordWrap, Text).height());
}

// The row's inner rectangle: inside the item's outline.
QRect row_rect(const QRect& ItemRect) {
    return ItemRect.adjusted(ROW_ITEM_BORDER_PX, ROW_ITEM_BORDER_PX, -ROW_ITEM_BORDER_PX, -ROW_ITEM_BORDER_PX);
}

// What a row's parts besides its name and badge take of its inner width.
constexpr int OTHER_PARTS_PX = ROW_RIGHT_PX + HANDLE_WIDTH_PX + CHECKBOX_SIDE_PX + 3 * ROW_SPACING_PX;

// The name's width in a row of that inner width, beside a badge that wide.
int name_width(int LeftMarginPx, int RowWidth, int BadgeWidth) {
    // OTHER_PARTS_PX is 4 + 10 + 14 + 3 * 6 = 46. In an inner width of 300 with margin 4 and a
    // badge of 60, the name gets 300 - 4 - 60 - 46 = 190. A badge of 240 would leave 10, so the
    // name is held at 24 and the badge gives up the room instead.
    return std::max(RowWidth - LeftMarginPx - BadgeWidth - OTHER_PARTS_PX, NAME_MIN_WIDTH_PX);
}

int name_width(const SectionRowFace& Face, int RowWidth, const QFont& Base) {
    return name_width(Face.LeftMarginPx, RowWidth,
                      QFontMetrics(section_row_badge_font(Base)).horizontalAdvance(Face.BadgeText));
}

}  // namespace

QFont section_row_name_font(const SectionRowFace& Face, const QFont& Base) {
    return sized(Base, Face.NameFontPx, Face.IsNameBold);
}

QFont section_row_badge_font(const QFont& Base) {
    return sized(Base, FONTS["small"]);
}

QFont section_row_handle_font(const QFont& Base) {
    return sized(Base, FONTS["medium"]);
}

// Places the four parts from left to right inside the item's outline. Painting, part_at, part_rect
// and helpEvent share this result, so a press or a tooltip lands on the part seen there. The
// rectangles are in the same coordinates as ItemRect.
SectionRowGeometry section_row_geometry(const SectionRowFace& Face, const QString& Name, const QRect& ItemRect,
                                        const QFont& Base) {
    Q_UNUSED(Name);
    const QRect Row = row_rect(ItemRect).adjusted(Face.LeftMarginPx, ROW_TOP_PX, -ROW_RIGHT_PX, -ROW_BOTTOM_PX);
    SectionRowGeometry Geometry;
    // With the inner rectangle starting at 0 and a margin of 4, the handle starts at 4, the
    // checkbox at 4 + 10 + 6 = 20 and the name at 20 + 14 + 6 = 40.
    int Left = Row.left();
    // The handle's room is kept on rows that show no handle too, so the checkboxes and names of
    // one level stand in one column.
    Geometry.Handle = QRect(Left, Row.top(), HANDLE_WIDTH_PX, Row.height());
    Left += HANDLE_WIDTH_PX + ROW_SPACING_PX;
    Geometry.Checkbox =
        QRect(Left, Row.top() + (Row.height() - CHECKBOX_SIDE_PX) / 2, CHECKBOX_SIDE_PX, CHECKBOX_SIDE_PX);
    Left += CHECKBOX_SIDE_PX + ROW_SPACING_PX;
    const int NameWidth = name_width(Face, row_rect(ItemRect).width(), Base);
    Geometry.Name = QRect(Left, Row.top(), NameWidth, Row.height());
    Left += NameWidth + ROW_SPACING_PX;
    // QRect::right() is the last pixel inside the rectangle, so the free width needs the + 1. It
    // turns negative when the name is held at its least width in a narrow row, and is then taken
    // as 0.
    Geometry.Badge = QRect(Left, Row.top(), std::max(Row.right() + 1 - Left, 0), Row.height());
    return Geometry;
}

SectionRowDelegate::SectionRowDelegate(QObject* Parent) : QStyledItemDelegate(Parent) {}

namespace {

// An item without the role's data gives a default SectionRow, so callers need no check of their
// own.
SectionRow row_of(const QModelIndex& Index) {
    return Index.data(SECTION_ROW_ROLE).value<SectionRow>();
}

}  // namespace

// Paints from back to front: the item's panel, the current row's fill, handle, checkbox, name,
// badge and last the focus ring. The row's state comes from SECTION_ROW_ROLE alone, so a change
// shows once _bind_item has stored it.
void SectionRowDelegate::paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const {
    // The item's own panel first (the list's style sheet draws the chosen rows' outline),
    // without its text: the parts are drawn below.
    QStyleOptionViewItem Panel(Option);
    initStyleOption(&Panel, Index);
    Panel.text.clear();
    Panel.features &= ~QStyleOptionViewItem::HasDisplay;
    const QWidget* Widget = Option.widget;
    QStyle* Style = Widget ? Widget->style() : QApplication::style();
    Style->drawControl(QStyle::CE_ItemViewItem, &Panel, Painter, Widget);

    const SectionRow Row = row_of(Index);
    const SectionRowFace Face = section_row_face(Row);
    const QFont Base = Option.font;
    const SectionRowGeometry Geometry = section_row_geometry(Face, Row.Name, Option.rect, Base);
    // The view goes on using the same painter for other rows, so the pens, brushes, fonts and
    // antialiasing set below are undone by the restore at the end.
    Painter->save();
    Painter->setRenderHint(QPainter::Antialiasing, true);
    if (Face.Background.isValid()) {
        Painter->setPen(Qt::NoPen);
        Painter->setBrush(Face.Background);
        Painter->drawRoundedRect(row_rect(Option.rect), 4, 4);
    }
    if (!Face.HandleText.isEmpty()) {
        Painter->setPen(QColor(PALETTE["muted"]));
        Painter->setFont(section_row_handle_font(Base));
        Painter->drawText(Geometry.Handle, Qt::AlignLeft | Qt::AlignVCenter, Face.HandleText);
    }
    if (Face.CheckboxFill.isValid()) {
        Painter->setPen(Qt::NoPen);
        Painter->setBrush(Face.CheckboxFill);
        Painter->drawRoundedRect(Geometry.Checkbox, 3, 3);
        Painter->setPen(QColor(Qt::white));
        Painter->setFont(section_row_badge_font(Base));
        Painter->drawText(Geometry.Checkbox, Qt::AlignCenter, Face.CheckboxText);
    } else {
        Painter->setPen(QPen(QColor(PALETTE["border"]), 1.5));
        Painter->setBrush(Qt::NoBrush);
        // Half of the 1.5 px pen is 0.75, so the inset keeps the whole stroke inside the 14 px
        // square, level with the filled boxes.
        Painter->drawRoundedRect(QRectF(Geometry.Checkbox).adjusted(0.75, 0.75, -0.75, -0.75), 3, 3);
    }
    Painter->setPen(QColor(COLORS["text"]));
    Painter->setFont(section_row_name_font(Face, Base));
    // The name wraps in the rectangle given to it. Its height is enough because _name_height
    // measured the same text in the same font and width for sizeHint.
    Painter->drawText(Geometry.Name, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, Row.Name);
    if (!Face.BadgeText.isEmpty()) {
        Painter->setPen(Face.BadgeColour.isValid() ? Face.BadgeColour : QColor(PALETTE["muted"]));
        Painter->setFont(section_row_badge_font(Base));
        Painter->drawText(Geometry.Badge, Qt::AlignLeft | Qt::AlignVCenter, Face.BadgeText);
    }
    // The row the keyboard is on carries the focus ring, chosen or not.
    if (Option.state.testFlag(QStyle::State_HasFocus)) {
        Painter->setPen(QPen(QColor(COLORS["focus_ring"]), 2));
        Painter->setBrush(Qt::NoBrush);
        // The inset of 1 is half of the 2 px pen; without it the ring's outer half would fall
        // outside the item's rectangle.
        Painter->drawRoundedRect(QRectF(Option.rect).adjusted(1, 1, -1, -1), 4, 4);
    }
    Painter->restore();
}

// Answers the fonts, their keys and heights for a base font, measuring them on first use. The
// reference points into the two kept entries, and a call with a font not kept yet shifts those
// entries, so it must not be held across such a call.
const SectionRowDelegate::Fonts& SectionRowDelegate::_fonts(const QFont& Base) const {
    // Two fonts kept: the list's own and the one its items are drawn in, should they differ.
    for (const std::optional<Fonts>& Kept : _fonts_measured) {
        if (Kept && Kept->Base == Base) {
            return *Kept;
        }
    }
    Fonts Measured;
    Measured.Base = Base;
    SectionRowFace Face;
    // The tables are indexed [Sub][Bold]: a current sub-section's name uses [1][1], a plain
    // top-level one [0][0]. one_line_extent and _name_height index them the same way from
    // IsSubSection and IsCurrent.
    for (int Sub = 0; Sub < 2; ++Sub) {
        for (int Bold = 0; Bold < 2; ++Bold) {
            Face.NameFontPx = Sub ? FONTS["small"] : FONTS["medium"];
            Face.IsNameBold = Bold != 0;
            Measured.Names[Sub][Bold] = section_row_name_font(Face, Base);
            Measured.NameKeys[Sub][Bold] = Measured.Names[Sub][Bold].key();
            Measured.NameHeights[Sub][Bold] = QFontMetrics(Measured.Names[Sub][Bold]).height();
        }
    }
    Measured.Badge = section_row_badge_font(Base);
    Measured.BadgeKey = Measured.Badge.key();
    // The least height of a row's content whatever its name: the tallest of handle, checkbox and
    // badge. A name font no higher than this does not change the height of a one-line row.
    Measured.PartsHeight = std::max({QFontMetrics(section_row_handle_font(Base)).height(), CHECKBOX_SIDE_PX,
                                     QFontMetrics(Measured.Badge).height()});
    // The newest measurement moves to the front and the older one to the second place, so a third
    // font pushes out the one measured first. A lookup does not change this order.
    _fonts_measured[1] = std::move(_fonts_measured[0]);
    _fonts_measured[0] = std::move(Measured);
    return *_fonts_measured[0];
}

int SectionRowDelegate::_text_width(const QFont& Font, const QString& FontKey, const QString& Text) const {
    if (Text.isEmpty()) {
        return 0;
    }
    // The separator character keeps the font's key and the text apart, so two different pairs do
    // not run together into one key.
    const QString Key = FontKey + QChar(0x1F) + Text;
    auto Found = _text_widths.constFind(Key);
    if (Found == _text_widths.constEnd()) {
        // Names come and go with the documents shown: the measures do not pile up.
        if (_text_widths.size() > 50000) {
            _text_widths.clear();
        }
        // Found is taken anew from the insert, because clearing the store makes the earlier
        // iterator invalid. The size is checked before inserting, so the store holds 50001 entries
        // at the most.
        Found = _text_widths.insert(Key, QFontMetrics(Font).horizontalAdvance(Text));
    }
    return *Found;
}

// Measures the widest margin, name and badge together, and tells whether one-line rows would come
// out equally high. SectionsListWidget keeps the pair to decide whether the view may measure a
// single row for the whole list. An empty list gives {0, true}.
std::pair<int, bool> SectionRowDelegate::one_line_extent(const QList<SectionRow>& Rows, const QFont& Base,
                                                         int MostPx) const {
    const Fonts& Measured = _fonts(Base);
    bool IsUsed[2][2] = {{false, false}, {false, false}};
    int Widest = 0;
    for (const SectionRow& Row : Rows) {
        // The test runs before the next row is measured, so a last row that is too wide does not
        // end here. Its true width is returned instead, and one_line_fits turns it down later.
        if (Widest > MostPx) {
            // Wider than that already: the rest need not be measured, and no width is known.
            return {std::numeric_limits<int>::max(), false};
        }
        const int Sub = Row.IsSubSection ? 1 : 0;
        const int Bold = Row.IsCurrent ? 1 : 0;
        IsUsed[Sub][Bold] = true;
        const int LeftMargin = Row.IsSubSection ? 18 : 4;
        Widest = std::max(Widest, LeftMargin +
                                      _text_width(Measured.Names[Sub][Bold], Measured.NameKeys[Sub][Bold], Row.Name) +
                                      _text_width(Measured.Badge, Measured.BadgeKey, section_row_badge_text(Row)));
    }
    bool AreEqual = true;
    for (int Sub = 0; Sub < 2; ++Sub) {
        for (int Bold = 0; Bold < 2; ++Bold) {
            // Only the fonts in use count. If their heights stay within PartsHeight, one-line rows
            // take their height from the parts and are equal; a taller bold font would make the
            // current row higher than the others.
            AreEqual = AreEqual && (!IsUsed[Sub][Bold] || Measured.NameHeights[Sub][Bold] <= Measured.PartsHeight);
        }
    }
    return {Widest, AreEqual};
}

// The counterpart of name_width: an inner width of 300 leaves 300 - 46 = 254 for margin, name and
// badge, just as 4 + 190 + 60 = 254. An extent up to this value means that no name has to wrap.
int SectionRowDelegate::one_line_extent_at_most(int ItemWidth) {
    return ItemWidth - 2 * ROW_ITEM_BORDER_PX - OTHER_PARTS_PX;
}

bool SectionRowDelegate::one_line_fits(int Extent, int ItemWidth) {
    return Extent <= one_line_extent_at_most(ItemWidth);
}

// Gives the height of a row's name at the list's width, from the store where it can. With
// IsMeasuring false, a name that has to wrap and was not measured at this width gives no value,
// which is how rows_to_wrap finds the costly rows without doing the work.
std::optional<int> SectionRowDelegate::_name_height(const SectionRow& Row, const Fonts& Measured, int ItemWidth,
                                                    bool IsMeasuring) const {
    const int Sub = Row.IsSubSection ? 1 : 0;
    const int Bold = Row.IsCurrent ? 1 : 0;
    // This must stay the width section_row_geometry gives the name. If it were wider here, a name
    // could need one more line when drawn than its row has room for.
    const int Width = name_width(Row.IsSubSection ? 18 : 4, ItemWidth - 2 * ROW_ITEM_BORDER_PX,
                                 _text_width(Measured.Badge, Measured.BadgeKey, section_row_badge_text(Row)));
    // A name that fits on one line is as high as its font; only a longer one is wrapped.
    if (_text_width(Measured.Names[Sub][Bold], Measured.NameKeys[Sub][Bold], Row.Name) <= Width) {
        return Measured.NameHeights[Sub][Bold];
    }
    // Font, width and name all belong to the key, since a change in one of them can change the
    // number of lines.
    const QString Key = Measured.NameKeys[Sub][Bold] + QChar(0x1F) + QString::number(Width) + QChar(0x1F) + Row.Name;
    auto Found = _name_heights.constFind(Key);
    if (Found != _name_heights.constEnd()) {
        return *Found;
    }
    if (!IsMeasuring) {
        return std::nullopt;
    }
    // Kept for every width it was measured at (a scroll bar coming and going changes it),
    // within bounds.
    if (_name_heights.size() > 50000) {
        _name_heights.clear();
    }
    return *_name_heights.insert(Key, wrapped_height(Measured.Names[Sub][Bold], Row.Name, Width));
}

// Counts the rows whose wrapped height is not known yet. It stops at Most + 1, so a larger answer
// means "more than Most" and not an exact count; doItemsLayout needs no more to choose between a
// batched layout and one pass.
int SectionRowDelegate::rows_to_wrap(const QList<SectionRow>& Rows, const QFont& Base, int ItemWidth, int Most) const {
    const Fonts& Measured = _fonts(Base);
    int Count = 0;
    for (const SectionRow& Row : Rows) {
        Count += _name_height(Row, Measured, ItemWidth, false) ? 0 : 1;
        if (Count > Most) {
            break;
        }
    }
    return Count;
}

// The width comes from the view's viewport, as the wrapping depends on the room the list really
// has; the option's rectangle serves when there is no item view. The hint's own width is 0, so
// rows ask for no sideways room.
QSize SectionRowDelegate::sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const {
    const auto* View = qobject_cast<const QAbstractItemView*>(Option.widget);
    const int ItemWidth = View ? View->viewport()->width() : Option.rect.width();
    const Fonts& Measured = _fonts(Option.font);
    const int NameHeight = _name_height(row_of(Index), Measured, ItemWidth, true).value_or(0);
    // The taller of name and parts, with the paddings and both outlines added: a name of 34 beside
    // parts of 18 gives 34 + 2 + 2 plus twice the outline. section_row_geometry takes the same
    // amounts off again.
    return {0, std::max(NameHeight, Measured.PartsHeight) + ROW_TOP_PX + ROW_BOTTOM_PX + 2 * ROW_ITEM_BORDER_PX};
}

// The height of a top-level row on one line, taken from the higher of the regular and bold name so
// that it also holds for the current row. SectionsPanel::_keep_list_rows builds the list's least
// height from it.
int SectionRowDelegate::one_line_row_height(const QFont& Base) const {
    const Fonts& Measured = _fonts(Base);
    const int NameHeight = std::max(Measured.NameHeights[0][0], Measured.NameHeights[0][1]);
    return std::max(NameHeight, Measured.PartsHeight) + ROW_TOP_PX + ROW_BOTTOM_PX + 2 * ROW_ITEM_BORDER_PX;
}

// Shows the tooltip of the handle or badge under the pointer. Other help events, and places
// without a row, go to the base class.
bool SectionRowDelegate::helpEvent(QHelpEvent* Event, QAbstractItemView* View, const QStyleOptionViewItem& Option,
                                   const QModelIndex& Index) {
    if (Event == nullptr || Event->type() != QEvent::ToolTip || !Index.isValid()) {
        return QStyledItemDelegate::helpEvent(Event, View, Option, Index);
    }
    const SectionRow Row = row_of(Index);
    const SectionRowFace Face = section_row_face(Row);
    const SectionRowGeometry Geometry = section_row_geometry(Face, Row.Name, Option.rect, Option.font);
    QString Tip;
    if (Geometry.Handle.contains(Event->pos())) {
        Tip = Face.HandleTooltip;
    } else if (Geometry.Badge.contains(Event->pos())) {
        Tip = Face.BadgeTooltip;
    }
    // A part without a tip hides the one that may still show from a neighbouring part. The event
    // stays unaccepted, so it can go on to the list, whose own tooltip the panel sets.
    if (Tip.isEmpty()) {
        QToolTip::hideText();
        Event->ignore();
        return false;
    }
    QToolTip::showText(Event->globalPos(), Tip, View);
    return true;
}

// ---- Drag list ------------------------------------------------------------------------

SectionsListWidget::SectionsListWidget(QWidget* Parent) : QListWidget(Parent) {
    setItemDelegate(new SectionRowDelegate(this));
    // The pointer's shape follows the row's parts.
    setMouseTracking(true);
    set_reorder_enabled(true);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &SectionsListWidget::_on_scroll_range_changed);
    // The writer's own scrolling wins over a place kept while rows are laid out.
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { _kept_scroll = -1; });
}

// Finds the row and part at a position in the viewport's coordinates. Row -1 means that no row is
// there; a valid row with NONE means the margin or a gap between parts, so callers have to look at
// both values.
std::pair<int, SectionRowPart> SectionsListWidget::part_at(const QPoint& Position) const {
    const QModelIndex Index = indexAt(Position);
    if (!Index.isValid()) {
        return {-1, SectionRowPart::NONE};
    }
    const SectionRow Row = row_of(Index);
    const SectionRowGeometry Geometry =
        section_row_geometry(section_row_face(Row), Row.Name, visualRect(Index), font());
    const std::pair<QRect, SectionRowPart> Parts[] = {{Geometry.Handle, SectionRowPart::HANDLE},
                                                      {Geometry.Checkbox, SectionRowPart::CHECKBOX},
                                                      {Geometry.Name, SectionRowPart::NAME},
                                                      {Geometry.Badge, SectionRowPart::BADGE}};
    for (const auto& [Rect, Part] : Parts) {
        if (Rect.contains(Position)) {
            return {Index.row(), Part};
        }
    }
    return {Index.row(), SectionRowPart::NONE};
}

// The reverse of part_at. A row that does not exist and the part NONE both give an empty
// rectangle.
QRect SectionsListWidget::part_rect(int Row, SectionRowPart Part) const {
    const QListWidgetItem* Item = item(Row);
    if (Item == nullptr) {
        return {};
    }
    const SectionRow Data = Item->data(SECTION_ROW_ROLE).value<SectionRow>();
    const SectionRowGeometry Geometry =
        section_row_geometry(section_row_face(Data), Data.Name, visualItemRect(Item), font());
    switch (Part) {
        case SectionRowPart::HANDLE:
            return Geometry.Handle;
        case SectionRowPart::CHECKBOX:
            return Geometry.Checkbox;
        case SectionRowPart::NAME:
            return Geometry.Name;
        case SectionRowPart::BADGE:
            return Geometry.Badge;
        case SectionRowPart::NONE:
            break;
    }
    return {};
}

// Lays out at once and not in a later turn, because _render_rows calls keep_scroll right after it
// and needs the scroll bar's range for the new rows.
void SectionsListWidget::relayout_rows() {
    doItemsLayout();
}

// Has to be called with the new rows before the items are laid out: doItemsLayout takes its choice
// of equal heights and of batches from what is noted here, not from the items themselves.
void SectionsListWidget::note_rows(const QList<SectionRow>& Rows) {
    _rows = Rows;
    const auto* Delegate = qobject_cast<const SectionRowDelegate*>(itemDelegate());
    if (Delegate == nullptr) {
        _are_name_heights_equal = false;
        return;
    }
    // Measuring stops once a row is wider than the viewport allows now. The rows then count as
    // unequal until they are noted again, and the view measures them one by one.
    std::tie(_widest_one_line_px, _are_name_heights_equal) =
        Delegate->one_line_extent(Rows, font(), SectionRowDelegate::one_line_extent_at_most(viewport()->width()));
}

// The noted width is compared with the viewport as it is now, so the answer can change with a
// resize without measuring a name again.
bool SectionsListWidget::has_one_row_height() const {
    return _are_name_heights_equal && SectionRowDelegate::one_line_fits(_widest_one_line_px, viewport()->width());
}

void SectionsListWidget::doItemsLayout() {
    // Set again before every layout: the size Qt keeps of one row is measured afresh.
    const bool IsUniform = has_one_row_height();
    setUniformItemSizes(IsUniform);
    // Names that wrap where they were never wrapped before are laid out a batch of rows a
    // turn, so that a long list does not hold the window; the list keeps its place meanwhile.
    const auto* Delegate = qobject_cast<const SectionRowDelegate*>(itemDelegate());
    const bool IsBatched =
        !IsUniform && Delegate != nullptr &&
        Delegate->rows_to_wrap(_rows, font(), viewport()->width(), ROWS_MEASURED_PER_TURN) > ROWS_MEASURED_PER_TURN;
    setLayoutMode(IsBatched ? QListView::Batched : QListView::SinglePass);
    setBatchSize(ROWS_MEASURED_PER_TURN);
    if (IsBatched && verticalScrollBar()->value() > 0) {
        // Laying out in batches starts with a short range, which pulls the scroll bar's value
        // down. The larger value is kept: if the list stood at 600 and a second layout begins
        // while the bar is held at 200, the place to return to is still 600.
        _kept_scroll = std::max(_kept_scroll, verticalScrollBar()->value());
    }
    QListWidget::doItemsLayout();
}

void SectionsListWidget::resizeEvent(QResizeEvent* Event) {
    QListWidget::resizeEvent(Event);
    // Rows are as high as their names wrap at the list's width: a scroll bar coming or going,
    // as a long list is laid out, changes that width too.
    if (Event->size().width() != Event->oldSize().width() && (!uniformItemSizes() || !has_one_row_height())) {
        scheduleDelayedItemsLayout();
    }
}

// The scroll bar limits the value to its present range. If 500 is asked for while the range ends
// at 180, the 500 is remembered and _on_scroll_range_changed tries again as the range grows; if it
// was reached, nothing stays pending.
void SectionsListWidget::keep_scroll(int Value) {
    verticalScrollBar()->setValue(Value);
    _kept_scroll = verticalScrollBar()->value() < Value ? Value : -1;
}

void SectionsListWidget::_on_scroll_range_changed() {
    if (_kept_scroll < 0) {
        return;
    }
    // Moves as far as the new range allows and forgets the place once it is reached. setValue does
    // not emit actionTriggered, so this step does not cancel the kept place the way the writer's
    // scrolling does.
    verticalScrollBar()->setValue(_kept_scroll);
    if (verticalScrollBar()->value() >= _kept_scroll) {
        _kept_scroll = -1;
    }
}

// Tells presses of the left button on a checkbox or badge before the list's own handling, which
// then still selects the row. Badges are told whether they answer or not;
// SectionsPanel::_on_part_pressed sorts that out.
void SectionsListWidget::mousePressEvent(QMouseEvent* Event) {
    if (Event->button() == Qt::LeftButton) {
        const auto [Row, Part] = part_at(Event->position().toPoint());
        if (Part == SectionRowPart::CHECKBOX || Part == SectionRowPart::BADGE) {
            // What answers may render the list again: the press goes on only to a list
            // that is still there.
            const QPointer<SectionsListWidget> Self(this);
            emit PartPressed(Row, Part);
            if (!Self) {
                return;
            }
        }
    }
    QListWidget::mousePressEvent(Event);
}

void SectionsListWidget::mouseMoveEvent(QMouseEvent* Event) {
    const auto [Row, Part] = part_at(Event->position().toPoint());
    // Off the rows the row is -1 and item(Row) must not be read; the default data goes with the
    // part NONE, which resets the pointer below.
    const SectionRow Data = Row >= 0 ? item(Row)->data(SECTION_ROW_ROLE).value<SectionRow>() : SectionRow();
    const SectionRowFace Face = section_row_face(Data);
    if (Part == SectionRowPart::CHECKBOX || (Part == SectionRowPart::BADGE && Face.IsBadgeClickable)) {
        viewport()->setCursor(Qt::PointingHandCursor);
    } else if (Part == SectionRowPart::HANDLE && Data.IsDraggable) {
        viewport()->setCursor(Qt::OpenHandCursor);
    } else {
        viewport()->unsetCursor();
    }
    QListWidget::mouseMoveEvent(Event);
}

// Besides dragging, this governs the Alt+Up and Alt+Down keys, since
// SectionsPanel::_move_current_by_key asks dragEnabled() before it moves a section.
void SectionsListWidget::set_reorder_enabled(bool IsEnabled) {
    setDragDropMode(IsEnabled ? QAbstractItemView::InternalMove : QAbstractItemView::NoDragDrop);
    setDragEnabled(IsEnabled);
    setAcceptDrops(IsEnabled);
    setDropIndicatorShown(IsEnabled);
    setDefaultDropAction(Qt::MoveAction);
}

// Drags the current row alone, even when several are selected, and only if it is marked draggable.
// The base call runs until the drag has ended, so _dragged_name is set just while dropEvent can
// need it and is empty again afterwards.
void SectionsListWidget::startDrag(Qt::DropActions SupportedActions) {
    QListWidgetItem* Item = currentItem();
    if (!Item || !Item->data(SECTION_DRAGGABLE_ROLE).toBool()) {
        return;
    }
    _dragged_name = Item->data(SECTION_NAME_ROLE).toString();
    QListWidget::startDrag(SupportedActions);
    _dragged_name.clear();
}

QObject* SectionsListWidget::drop_source(const QDropEvent* Event) const {
    return Event->source();
}

QAbstractItemView::DropIndicatorPosition SectionsListWidget::drop_indicator_position() const {
    return dropIndicatorPosition();
}

// Answers the row the dragged section should stand before. Over the upper edge of row 2 that is 2,
// over its lower edge or middle it is 3, and under the last row it is count().
int SectionsListWidget::_drop_row(const QDropEvent* Event) const {
    const QModelIndex Index = indexAt(Event->position().toPoint());
    if (!Index.isValid()) {
        return count();
    }
    if (drop_indicator_position() == QAbstractItemView::AboveItem) {
        return Index.row();
    }
    return Index.row() + 1;
}

// Finds the first draggable row from Row on, stepping over sub-sections and absent sections, which
// cannot be a place to move to. With "Summary", a sub-section of it and "Budget", row 1 gives
// "Budget" and row 3 gives an empty name, which stands for the end.
QString SectionsListWidget::before_name_for_row(int Row) const {
    for (int Candidate = std::max(Row, 0); Candidate < count(); ++Candidate) {
        const QListWidgetItem* Candidate_item = item(Candidate);
        if (Candidate_item && Candidate_item->data(SECTION_DRAGGABLE_ROLE).toBool()) {
            return Candidate_item->data(SECTION_NAME_ROLE).toString();
        }
    }
    return QString();
}

void SectionsListWidget::dropEvent(QDropEvent* Event) {
    const QString Name = _dragged_name;
    // Accepts only a drag that began in this list and is still running; something dragged in from
    // elsewhere has no section name to move.
    if (drop_source(Event) != this || Name.isEmpty()) {
        Event->ignore();
        return;
    }
    const QString Before = before_name_for_row(_drop_row(Event));
    // The drag ends without a move: the view never moves or removes the row itself.
    Event->setDropAction(Qt::IgnoreAction);
    Event->accept();
    // A section dropped right above itself would be moved before itself, so nothing is told.
    if (Before != Name) {
        emit SectionDropped(Name, Before);
    }
}

// ---- Sections checklist: construction and rendering -----------------------------------

SectionsPanel::SectionsPanel(QWidget* parent) : QWidget(parent) {
    _build_ui();
}

void SectionsPanel::_build_ui() {
    _page_content =
        make_page_scroll(this, QStringLiteral("SectionsPanelScroll"), QStringLiteral("SectionsPanelContent"));
    // make_page_scroll answers the content and not the scroller, so the scroller is looked up by
    // the object name given just above; the two names must stay the same. _fit_hint_to_height
    // reads the page's visible size from it.
    _page_scroll = findChild<QWidget*>(QStringLiteral("SectionsPanelScroll"));
    auto* Layout = new QVBoxLayout(_page_content);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(4);
    const QString Small = QString::number(FONTS["small"]);

    _progress_bar = new QProgressBar;
    _progress_bar->setTextVisible(false);
    _progress_bar->setFixedHeight(6);
    _progress_bar->setStyleSheet(_thin_progress_stylesheet());
    Layout->addWidget(_progress_bar);

    // On a narrow panel the count ends after its last whole word that fits ("…"), the whole
    // count in its tooltip.
    _count_label = new ElidedLabel(QStringLiteral("0 of 0 sections present"));
    _count_label->setStyleSheet(QStringLiteral("color:") + COLORS["text_muted"] + QStringLiteral("; font-size:") +
                                Small + QStringLiteral("px; font-weight:500;"));

    Layout->addWidget(_count_label);

    _list_widget = new SectionsListWidget;
    _list_widget->setAccessibleName(QStringLiteral("Sections"));
    _list_widget->setToolTip(SECTION_MOVE_KEYS_TOOLTIP);
    _list_widget->setSelectionMode(QAbstractItemView::ExtendedSelection);
    _list_widget->setFrameShape(QFrame::NoFrame);
    // Chosen rows take a soft fill with an accent outline, so the row's own dark text and
    // badges stay readable on them.
    const QString Border = QString::number(ROW_ITEM_BORDER_PX) + QStringLiteral("px solid ");
    // The outline's width is the one row_rect and sizeHint take off and add, so style sheet and
    // geometry must share ROW_ITEM_BORDER_PX. Rows not chosen carry a transparent border of the
    // same width, so choosing a row does not shift its content.
    _list_widget->setStyleSheet(QStringLiteral("QListWidget{outline:none;}QListWidget::item{border:") + Border +
                                QStringLiteral("transparent; border-radius:4px;}QListWidget::item:selected{"
                                               "background:") +
                                COLORS["accent_soft"] + QStringLiteral("; border:") + Border + COLORS["accent"] +
                                QStringLiteral("; color:") + COLORS["text"] + QStringLiteral(";}"));
    _list_widget->setContextMenuPolicy(Qt::CustomContextMenu);
    // Rows are as wide as the list and wrap their names: no sideways scrolling.
    _list_widget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list_widget->setResizeMode(QListView::Adjust);
    // Both are watched because the events differ: keys and font changes arrive at the list, the
    // pointer's coming and going at its viewport.
    _list_widget->installEventFilter(this);
    _list_widget->viewport()->installEventFilter(this);
    connect(_list_widget, &SectionsListWidget::SectionDropped, this, &SectionsPanel::_on_section_dropped);
    connect(_list_widget, &SectionsListWidget::PartPressed, this, &SectionsPanel::_on_part_pressed);
    connect(_list_widget, &QListWidget::itemSelectionChanged, this, &SectionsPanel::_refresh_generate_button_text);
    connect(_list_widget, &QListWidget::itemClicked, this, &SectionsPanel::_on_item_clicked);
    connect(_list_widget, &QListWidget::itemDoubleClicked, this, &SectionsPanel::_on_item_double_clicked);
    connect(_list_widget, &QWidget::customContextMenuRequested, this, &SectionsPanel::_on_context_menu_requested);
    // A few rows at the least: on a short screen the list scrolls, and the page scrolls to
    // the buttons under it; every other height goes to the list.
    _keep_list_rows();
    Layout->addWidget(_list_widget, 1);

    _generation_progress_bar = new QProgressBar;
    _generation_progress_bar->setTextVisible(false);
    _generation_progress_bar->setFixedHeight(6);
    _generation_progress_bar->setStyleSheet(_thin_progress_stylesheet());
    _generation_progress_bar->hide();
    Layout->addWidget(_generation_progress_bar);

    const QString MutedSmall =
        QStringLiteral("color:") + PALETTE["muted"] + QStringLiteral("; font-size:") + Small + QStringLiteral("px;");
    _generation_status_label = new QLabel;
    _generation_status_label->setStyleSheet(MutedSmall);
    _generation_status_label->setAlignment(Qt::AlignCenter);
    _generation_status_label->setWordWrap(true);
    _generation_status_label->hide();
    Layout->addWidget(_generation_status_label);
    _warming_up_timer = new QTimer(this);
    _warming_up_timer->setSingleShot(true);
    _warming_up_timer->setInterval(WARMING_UP_SLOW_MS);
    // The text is replaced only if it is still the first loading message. When progress has been
    // reported in the meantime, the label reads otherwise and the late timer leaves it alone.
    connect(_warming_up_timer, &QTimer::timeout, this, [this] {
        if (_generation_status_label && _generation_status_label->text() == WARMING_UP_TEXT) {
            _generation_status_label->setText(WARMING_UP_SLOW_TEXT);
        }
    });

    auto* GenerateRow = new QHBoxLayout;
    _generate_button = make_button(GENERATE_LABEL_NONE, QStringLiteral("primary"));
    _generate_button->setObjectName(QStringLiteral("GenerateButton"));
    // The button's text does not ask for width, so a long list of section names cannot widen the
    // panel. The label is cut to the button's width instead, in _refresh_generate_button_text.
    _generate_button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    _generate_button->setMinimumWidth(80);
    _generate_button->setProperty(BUTTON_BOLD_WIDTH_RESERVED_PROPERTY, true);
    _generate_button->setToolTip(GENERATE_TOOLTIP_NONE);
    name_control(_generate_button, GENERATE_LABEL_NONE);
    _generate_button->setEnabled(false);
    connect(_generate_button, &QPushButton::clicked, this, &SectionsPanel::_on_generate_clicked);
    // The label is measured on the button as laid out: again whenever it shows or resizes.
    _generate_button->installEventFilter(this);

    _pause_button = make_button(PAUSE_LABEL, QStringLiteral("secondary"));
    connect(_pause_button, &QPushButton::clicked, this, &SectionsPanel::_on_pause_clicked);

    _cancel_button = make_button(CANCEL_LABEL, QStringLiteral("danger"));
    _cancel_button->setToolTip(CANCEL_TOOLTIP);
    name_control(_cancel_button, CANCEL_ACCESSIBLE_NAME);
    connect(_cancel_button, &QPushButton::clicked, this, &SectionsPanel::CancelRequested);

    _set_pause_button_state(false);
    for (QPushButton* Button : {_pause_button.data(), _cancel_button.data()}) {
        Button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The least width is set while both queue buttons exist, since _queue_button_min_width
        // tells them apart by comparing with _pause_button.
        Button->setMinimumWidth(_queue_button_min_width(Button));
        Button->hide();
    }
    GenerateRow->addWidget(_generate_button, 1);
    GenerateRow->addWidget(_pause_button, 1);
    GenerateRow->addWidget(_cancel_button, 1);
    Layout->addLayout(GenerateRow);

    _hint_label = new QLabel(SECTIONS_HINT_TEXT);
    _hint_label->setWordWrap(true);
    _hint_label->setStyleSheet(MutedSmall);
    Layout->addWidget(_hint_label);

    _add_custom_section_button = make_button(ADD_CUSTOM_SECTION_LABEL, QStringLiteral("ghost"));
    connect(_add_custom_section_button, &QPushButton::clicked, this, &SectionsPanel::_on_add_custom_section_clicked);
    Layout->addWidget(_add_custom_section_button);
}

void SectionsPanel::render_sections(const QList<SectionStatus>& Sections, const QString& CurrentSectionName,
                                    const QMap<QString, QString>& GenerationBadges,
                                    const std::optional<QSet<QString>>& DraggableNames) {
    if (!_list_widget) {
        return;
    }
    // While the pointer is over a filled list, rows keep their places so that a click does not hit
    // a section that has just moved there. Badges and ticks are still updated; the rendering in
    // its true order is kept, the newest replacing an older one, until _release_held_rendering.
    if (_is_pointer_over_list() && _list_widget->count() > 0) {
        _held_rendering = Rendering{Sections, CurrentSectionName, GenerationBadges, DraggableNames};
        _render_rows(_in_shown_order(Sections), CurrentSectionName, GenerationBadges, DraggableNames);
        return;
    }
    // A rendering shown in its true order makes a held one outdated; left in place, it would later
    // put old states back.
    _held_rendering.reset();
    _render_rows(Sections, CurrentSectionName, GenerationBadges, DraggableNames);
}

// Either sign is enough: the flag that eventFilter keeps from the pointer's events, or Qt's own
// underMouse(). A hidden list does not count as pointed at.
bool SectionsPanel::_is_pointer_over_list() const {
    return _list_widget && _list_widget->isVisible() && (_is_pointer_inside || _list_widget->viewport()->underMouse());
}

QList<SectionStatus> SectionsPanel::_in_shown_order(const QList<SectionStatus>& Sections) const {
    QHash<QString, int> Shown;
    for (int Row = 0; Row < _list_widget->count(); ++Row) {
        Shown.insert(_list_widget->item(Row)->data(SECTION_NAME_ROLE).toString(), Row);
    }
    QList<SectionStatus> Ordered = Sections;
    const int Last = _list_widget->count();
    // Sections not shown yet get the position after the last row, and the stable sort leaves them
    // in their given order. With A, B, C shown and C, A, D, B given, the result is A, B, C, D.
    std::stable_sort(Ordered.begin(), Ordered.end(),
                     [&Shown, Last](const SectionStatus& Left, const SectionStatus& Right) {
                         return Shown.value(Left.Name, Last) < Shown.value(Right.Name, Last);
                     });
    return Ordered;
}

void SectionsPanel::_release_held_rendering() {
    if (!_held_rendering || _is_pointer_over_list()) {
        return;
    }
    // A copy is needed: render_sections resets _held_rendering, which would pull the data away
    // from under references into it.
    const Rendering Held = *_held_rendering;
    render_sections(Held.Sections, Held.CurrentSectionName, Held.GenerationBadges, Held.DraggableNames);
}

// Puts the sections into the list in one of two ways: the same number of rows is filled in place,
// another number builds the list anew. The selection survives both by section name, since a
// section may come back in a different row.
void SectionsPanel::_render_rows(const QList<SectionStatus>& Sections, const QString& CurrentSectionName,
                                 const QMap<QString, QString>& GenerationBadges,
                                 const std::optional<QSet<QString>>& DraggableNames) {
    QSet<QString> SelectedNames;
    for (const QListWidgetItem* Item : _list_widget->selectedItems()) {
        SelectedNames.insert(Item->data(SECTION_NAME_ROLE).toString());
    }
    int PresentCount = 0;
    int TotalCount = 0;
    // Each row in list order, with its state.
    QList<std::pair<const SectionStatus*, SectionRow>> Rows;
    const auto Row = [&](const SectionStatus& Section, bool IsSubSection, bool IsDraggable) {
        return SectionRow{Section.Name,
                          IsSubSection,
                          IsDraggable,
                          Section.IsPresent,
                          Section.Origin,
                          GenerationBadges.value(Section.Name),
                          Section.Name == CurrentSectionName,
                          Section.DuplicateCount > 1,
                          Section.HasWrittenText,
                          _empty_notes.value(Section.Name)};
    };
    // The file's own sections, ticked below the count, are named beside it.
    int OwnCount = 0;
    for (const SectionStatus& Section : Sections) {
        // Custom sections stay out of both numbers, and sub-sections are not counted. With 9
        // listed sections, 5 of them present, and 2 present custom ones, the label reads "5 of 9
        // sections present · 2 of your own".
        if (!Section.IsCustom) {
            ++TotalCount;
            if (Section.IsPresent) {
                ++PresentCount;
            }
        } else if (Section.IsPresent) {
            ++OwnCount;
        }
        // No set of names means that every present section may be moved; an empty set means that
        // none may. Sub-sections are passed false below, as they do not move on their own.
        const bool IsDraggable = Section.IsPresent && (!DraggableNames || DraggableNames->contains(Section.Name));
        Rows.append({&Section, Row(Section, false, IsDraggable)});
        for (const SectionStatus& Sub : Section.SubSections) {
            // The stored pointers reach into Sections, which has to stay unchanged until the rows
            // are done.
            Rows.append({&Sub, Row(Sub, true, false)});
        }
    }
    QList<SectionRow> ShownRows;
    ShownRows.reserve(Rows.size());
    for (const auto& Each : std::as_const(Rows)) {
        ShownRows.append(Each.second);
    }
    // Comes before the first change to an item, because a change can start a layout, and that one
    // must already know the new rows.
    _list_widget->note_rows(ShownRows);
    if (_list_widget->count() == Rows.size()) {
        // As many rows as shown (a badge, a tick or the current section changed, or a
        // section was written in and took its place, as while a batch runs): the items
        // take the sections in their new order, and the list keeps its current row and its
        // scroll position.
        const QString CurrentName =
            _list_widget->currentItem() ? _list_widget->currentItem()->data(SECTION_NAME_ROLE).toString() : QString();
        _row_state.clear();
        QListWidgetItem* Current = nullptr;
        for (int Index = 0; Index < Rows.size(); ++Index) {
            QListWidgetItem* Item = _list_widget->item(Index);
            const SectionStatus& Section = *Rows.at(Index).first;
            _bind_item(*Item, Rows.at(Index).second);
            _row_state.insert(Section.Name, RowState{Section.IsPresent, Section.HasWrittenText});
            if (!CurrentName.isEmpty() && Section.Name == CurrentName) {
                Current = Item;
            }
        }
        // The current row follows its section to the new place. NoUpdate leaves the selection as
        // it is; it is set right separately below.
        if (Current && Current != _list_widget->currentItem()) {
            _list_widget->setCurrentItem(Current, QItemSelectionModel::NoUpdate);
        }
        // Selecting runs the list's selection reactions, which may tear the panel down.
        const QPointer<SectionsListWidget> List = _list_widget;
        for (int Index = 0; List && Index < Rows.size(); ++Index) {
            QListWidgetItem* Item = List->item(Index);
            const bool IsSelected = SelectedNames.contains(Rows.at(Index).first->Name);
            // Only rows whose state differs are touched, as each change runs the selection
            // reactions, among them a new text for the Generate button.
            if (Item && Item->isSelected() != IsSelected) {
                Item->setSelected(IsSelected);
            }
        }
        if (!List) {
            return;
        }
        // A name now bold, or at another level, may wrap otherwise.
        _list_widget->relayout_rows();
    } else {
        // The rows come back where they stood: the list keeps its scroll position.
        const int ScrollPosition = _list_widget->verticalScrollBar()->value();
        _list_widget->clear();
        _row_state.clear();
        for (const auto& [Section, Shown] : Rows) {
            // A false answer means that the list went away while a row was being selected, so no
            // member of the panel's list may be used after it.
            if (!_add_row(*Section, Shown.IsSubSection, Shown.IsCurrent, Shown.GenerationBadge,
                          SelectedNames.contains(Section->Name), Shown.IsDraggable)) {
                return;
            }
        }
        // The layout has to come first: until it has run, the scroll range does not match the new
        // rows and keep_scroll would be limited by it.
        _list_widget->relayout_rows();
        _list_widget->keep_scroll(ScrollPosition);
    }
    if (!_count_label || !_progress_bar) {
        return;
    }
    _count_label->setText(QString::number(PresentCount) + QStringLiteral(" of ") + QString::number(TotalCount) +
                          QStringLiteral(" sections present") +
                          (OwnCount > 0
                               ? QStringLiteral(" \u00B7 ") + QString::number(OwnCount) + QStringLiteral(" of your own")
                               : QString()));
    // A maximum of 0 would turn Qt's progress bar into its moving busy display, so an empty list
    // gets 1 and shows an empty track.
    _progress_bar->setMaximum(std::max(TotalCount, 1));
    _progress_bar->setValue(PresentCount);
    _refresh_generate_button_text();
}

bool SectionsPanel::_add_row(const SectionStatus& Section, bool IsSubSection, bool IsCurrent,
                             const QString& GenerationBadge, bool Selected, bool IsDraggable) {
    if (!_list_widget) {
        return false;
    }
    auto* Item = new QListWidgetItem;
    // The item gets its data before it joins the list, so the delegate finds a complete row when
    // it is first asked for a size.
    _bind_item(*Item, SectionRow{Section.Name, IsSubSection, IsDraggable, Section.IsPresent, Section.Origin,
                                 GenerationBadge, IsCurrent, Section.DuplicateCount > 1, Section.HasWrittenText,
                                 _empty_notes.value(Section.Name)});
    _list_widget->addItem(Item);
    if (Selected) {
        Item->setSelected(true);
    }
    // Selecting runs the list's selection reactions, which may tear the panel down.
    if (!_list_widget) {
        return false;
    }
    _row_state.insert(Section.Name, RowState{Section.IsPresent, Section.HasWrittenText});
    return true;
}

// Writes a row's state into an item for its several readers: the name and draggable roles for
// drag, keys and clicks, the whole row for the delegate. A new state has to pass through here, or
// these readers disagree.
void SectionsPanel::_bind_item(QListWidgetItem& Item, const SectionRow& Row) {
    Item.setData(Qt::DisplayRole, Row.Name);
    Item.setData(SECTION_NAME_ROLE, Row.Name);
    Item.setData(SECTION_DRAGGABLE_ROLE, Row.IsDraggable);
    Item.setData(SECTION_ROW_ROLE, QVariant::fromValue(Row));
    // An item that takes no drops makes Qt place the drop between rows. The flags are set only
    // when they differ, to spare the view needless change notices.
    Qt::ItemFlags Flags = Item.flags() & ~Qt::ItemIsDropEnabled;
    Flags.setFlag(Qt::ItemIsDragEnabled, Row.IsDraggable);
    if (Flags != Item.flags()) {
        Item.setFlags(Flags);
    }
}

// A name that is not in the list counts as not present, which makes _activate ask for the section
// to be inserted.
bool SectionsPanel::_is_present(const QString& Name) const {
    const auto Found = _row_state.constFind(Name);
    return Found != _row_state.constEnd() && Found->IsPresent;
}

// Present or not, a section can be generated as long as the last rendering listed it; a name from
// an earlier list is refused.
bool SectionsPanel::_is_generatable(const QString& Name) const {
    return _row_state.contains(Name);
}

// ---- Drag to reorder ------------------------------------------------------------------

int SectionsPanel::row_count() const {
    return _list_widget ? _list_widget->count() : 0;
}

void SectionsPanel::set_reorder_enabled(bool IsEnabled) {
    if (_list_widget) {
        _list_widget->set_reorder_enabled(IsEnabled);
    }
}

// Drops and the Alt+arrow keys both end here. An empty BeforeName stands for the end of the
// document order.
void SectionsPanel::_on_section_dropped(const QString& Name, const QString& BeforeName) {
    // The list is still inside its drop handling; the screen's answer rebuilds the list.
    QPointer<SectionsPanel> Self(this);
    QTimer::singleShot(0, this, [Self, Name, BeforeName] {
        if (Self) {
            emit Self->SectionMoveRequested(Name, BeforeName);
        }
    });
}

// ---- Activation and context menu ------------------------------------------------------

void SectionsPanel::_on_part_pressed(int Row, SectionRowPart Part) {
    const QListWidgetItem* Item = _list_widget ? _list_widget->item(Row) : nullptr;
    if (Item == nullptr) {
        return;
    }
    // The row as it shows now: a later rendering may have given it another section.
    const SectionRow Shown = Item->data(SECTION_ROW_ROLE).value<SectionRow>();
    if (Part == SectionRowPart::CHECKBOX) {
        _on_checkbox_clicked(Shown.Name);
    } else if (Part == SectionRowPart::BADGE && section_row_face(Shown).IsBadgeClickable) {
        // This signal goes out at once, inside the list's press handling, unlike the delayed ones
        // of _activate. It is a case for which mousePressEvent checks that the list still exists.
        emit RetryRequested(Shown.Name);
    }
}

void SectionsPanel::_on_checkbox_clicked(const QString& Name) {
    _activate(Name);
}

void SectionsPanel::_on_item_clicked(QListWidgetItem* Item) {
    if (!Item) {
        return;
    }
    // Clicks with Ctrl or Shift build up a selection for Generate; they must not jump to a section
    // or insert one on the way.
    if (QApplication::keyboardModifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) {
        return;
    }
    _activate(Item->data(SECTION_NAME_ROLE).toString());
}

void SectionsPanel::_on_item_double_clicked(QListWidgetItem* Item) {
    if (Item) {
        _activate(Item->data(SECTION_NAME_ROLE).toString());
    }
}

// Clicks, double clicks, the checkbox and the Enter key all come together here, so they share one
// rule: a present section is jumped to, another one is asked to be inserted.
void SectionsPanel::_activate(const QString& Name) {
    if (Name.isEmpty()) {
        return;
    }
    // A row's own event handling is still on the stack, and the screen's answer rebuilds
    // every row: emit one turn later, deciding insert or jump from the rows of that time.
    QPointer<SectionsPanel> Self(this);
    QTimer::singleShot(0, this, [Self, Name] {
        if (!Self) {
            return;
        }
        if (Self->_is_present(Name)) {
            emit Self->SectionJumpRequested(Name);
        } else {
            emit Self->SectionCheckboxClicked(Name);
        }
    });
}

bool SectionsPanel::eventFilter(QObject* Watched, QEvent* Event) {
    if (_list_widget && Watched == _list_widget->viewport()) {
        switch (Event->type()) {
            case QEvent::Enter:
            case QEvent::MouseMove:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
                // Moves and presses count as well as the enter event, so the flag comes right
                // again even if the pointer was already there when the watch or the flag was last
                // reset.
                _is_pointer_inside = true;
                break;
            case QEvent::Leave:
            case QEvent::Hide:
                _is_pointer_inside = false;
                break;
            default:
                break;
        }
        if ((Event->type() == QEvent::Leave || Event->type() == QEvent::Hide) && _held_rendering) {
            // After the leave has been handled, so the pointer no longer counts as over it.
            QPointer<SectionsPanel> Self(this);
            QTimer::singleShot(0, this, [Self] {
                if (Self) {
                    Self->_release_held_rendering();
                }
            });
        }
    }
    // The list's least height is a number of rows, so it has to be measured again when the font,
    // and with it the row's height, changes.
    if (_list_widget && Watched == _list_widget.data() && Event->type() == QEvent::FontChange) {
        _keep_list_rows();
    }
    if (_generate_button && Watched == _generate_button.data() &&
        (Event->type() == QEvent::Resize || Event->type() == QEvent::Show)) {
        _refresh_generate_button_text();
    }
    if (_list_widget && Watched == _list_widget.data() && Event->type() == QEvent::KeyPress) {
        const int Key = static_cast<QKeyEvent*>(Event)->key();
        if ((Key == Qt::Key_Return || Key == Qt::Key_Enter) && _list_widget->currentItem()) {
            _activate(_list_widget->currentItem()->data(SECTION_NAME_ROLE).toString());
            // The key is used up here; passed on, it could reach the list's own handling of Enter
            // as well.
            return true;
        }
        // Alt has to be the sole modifier. The arrows are then used up even if no section can
        // move, so the list does not shift its current row instead.
        if (static_cast<QKeyEvent*>(Event)->modifiers() == Qt::AltModifier && _move_current_by_key(Key)) {
            return true;
        }
    }
    return QWidget::eventFilter(Watched, Event);
}

// Moves the current section past the next draggable one and answers whether the key was one of its
// own. At the ends of the list, on a fixed row or with reordering off it does nothing but still
// answers true.
bool SectionsPanel::_move_current_by_key(int Key) {
    if (Key != Qt::Key_Up && Key != Qt::Key_Down) {
        return false;
    }
    const QListWidgetItem* Current = _list_widget->currentItem();
    if (!_list_widget->dragEnabled() || Current == nullptr || !Current->data(SECTION_DRAGGABLE_ROLE).toBool()) {
        return true;
    }
    // The neighbouring row that moves too: the draggable one above, or below.
    const int Step = Key == Qt::Key_Up ? -1 : 1;
    int Neighbour = _list_widget->row(Current) + Step;
    while (Neighbour >= 0 && Neighbour < _list_widget->count() &&
           !_list_widget->item(Neighbour)->data(SECTION_DRAGGABLE_ROLE).toBool()) {
        Neighbour += Step;
    }
    if (Neighbour < 0 || Neighbour >= _list_widget->count()) {
        return true;
    }
    // Upwards the section goes before the neighbour found; downwards, before whatever movable
    // section follows that neighbour. With A, B, C and B moved down, the neighbour is C at row 2,
    // nothing movable starts at row 3, and the empty name puts B at the end.
    const QString Before = Key == Qt::Key_Up ? _list_widget->item(Neighbour)->data(SECTION_NAME_ROLE).toString()
                                             : _list_widget->before_name_for_row(Neighbour + 1);
    _on_section_dropped(Current->data(SECTION_NAME_ROLE).toString(), Before);
    return true;
}

// Builds the menu without showing it. There is none off the rows or on a section that is not in
// the document, as there is nothing to remove; the caller has to check for null.
std::unique_ptr<QMenu> SectionsPanel::_context_menu_at(const QPoint& Position) {
    if (!_list_widget) {
        return nullptr;
    }
    const QListWidgetItem* Item = _list_widget->itemAt(Position);
    if (!Item) {
        return nullptr;
    }
    const QString Name = Item->data(SECTION_NAME_ROLE).toString();
    if (!_is_present(Name)) {
        return nullptr;
    }
    auto Menu = std::make_unique<QMenu>(this);
    QAction* Remove = Menu->addAction(REMOVE_SECTION_ACTION_TEXT);
    // The name is copied into the handler, since the item it came from may have been rebuilt by
    // the time the action is chosen.
    connect(Remove, &QAction::triggered, this, [this, Name] { emit SectionRemoveRequested(Name); });
    return Menu;
}

void SectionsPanel::_on_context_menu_requested(const QPoint& Position) {
    std::unique_ptr<QMenu> Menu = _context_menu_at(Position);
    if (Menu && _list_widget) {
        Menu->exec(_list_widget->viewport()->mapToGlobal(Position));
    }
}

std::unique_ptr<QInputDialog> SectionsPanel::_custom_section_dialog() {
    auto Dialog = std::make_unique<QInputDialog>(this);
    Dialog->setInputMode(QInputDialog::TextInput);
    Dialog->setWindowTitle(ADD_CUSTOM_SECTION_TITLE);
    Dialog->setLabelText(ADD_CUSTOM_SECTION_PROMPT);
    Dialog->setTextValue(QString());
    // Its field is named by the question above it.
    if (auto* Field = Dialog->findChild<QLineEdit*>()) {
        Field->setAccessibleName(strip_decoration(ADD_CUSTOM_SECTION_PROMPT));
    }
    // Room for a section name of a few words without scrolling the field.
    Dialog->setMinimumWidth(CUSTOM_SECTION_DIALOG_MIN_WIDTH_PX);
    return Dialog;
}

void SectionsPanel::_on_add_custom_section_clicked() {
    std::unique_ptr<QInputDialog> Dialog = _custom_section_dialog();
    if (exec_dialog(*Dialog) != QDialog::Accepted) {
        return;
    }
    // Spaces around the name are dropped first, so a field holding nothing but spaces adds no
    // section.
    const QString Name = Dialog->textValue().trimmed();
    if (!Name.isEmpty()) {
        emit CustomSectionAddRequested(Name);
    }
}

// ---- Generate, Pause, Cancel ----------------------------------------------------------

QStringList SectionsPanel::selected_generatable_names() const {
    QStringList Names;
    if (!_list_widget) {
        return Names;
    }
    QList<QListWidgetItem*> Items = _list_widget->selectedItems();
    // Qt does not promise an order for selected items. Sorting by row gives the names in list
    // order, whatever order the writer clicked them in, and both the tooltip and GenerateRequested
    // carry that order.
    std::sort(Items.begin(), Items.end(), [this](QListWidgetItem* Left, QListWidgetItem* Right) {
        return _list_widget->row(Left) < _list_widget->row(Right);
    });
    for (const QListWidgetItem* Item : Items) {
        const QString Name = Item->data(SECTION_NAME_ROLE).toString();
        if (_is_generatable(Name)) {
            Names.append(Name);
        }
    }
    return Names;
}

// Labels are measured in bold, usually the wider form, so they still fit when the button is drawn
// bold.
QFont SectionsPanel::_bold_font(const QFont& Font) {
    QFont Bold(Font);
    Bold.setBold(true);
    return Bold;
}

// A button that is hidden or not laid out yet has no useful width, so the panel's width stands in
// for it. At least 40 px are answered, which keeps the elision from working with a zero or
// negative width.
int SectionsPanel::_generate_label_width() const {
    int Width = _generate_button && _generate_button->isVisible() ? _generate_button->width() : 0;
    if (Width <= GENERATE_LABEL_PADDING_PX) {
        Width = width();
    }
    return std::max(Width - GENERATE_LABEL_PADDING_PX, 40);
}

void SectionsPanel::_refresh_generate_button_text() {
    // During a run the button is hidden and left as it is; set_generating(false) refreshes it,
    // which picks up selection changes made meanwhile.
    if (_is_generating || !_generate_button) {
        return;
    }
    const QStringList Names = selected_generatable_names();
    const auto [Label, Tooltip] =
        generate_button_text(Names, _generate_label_width(), _bold_font(_generate_button->font()));
    _generate_button->setText(Label);
    _generate_button->setToolTip(Names.isEmpty() || !_is_ai_drafting_off ? Tooltip : Tooltip + AI_OFF_GENERATE_NOTE);
    // The control's name comes from the uncut label, so a screen reader hears every chosen section
    // even where the drawn text ends in an ellipsis.
    name_control(_generate_button, generate_button_text(Names, 0, std::nullopt).first);
    _generate_button->setEnabled(!Names.isEmpty());
}

void SectionsPanel::set_ai_drafting_off(bool IsOff) {
    _is_ai_drafting_off = IsOff;
    _refresh_generate_button_text();
}

void SectionsPanel::resizeEvent(QResizeEvent* Event) {
    QWidget::resizeEvent(Event);
    _refresh_generate_button_text();
    _fit_hint_to_height();
}

void SectionsPanel::_fit_hint_to_height() {
    // On a short screen (150 % with the Large text) the page has less height than its rows,
    // list, buttons and hint ask: the hint goes to the list's tooltip, so the page scrolls
    // less to the buttons under it; it comes back once the page has room for it.
    if (_hint_label == nullptr || _page_content == nullptr || _page_content->layout() == nullptr) {
        return;
    }
    const QLayout* Content = _page_content->layout();
    const int HintHeight = _hint_label->heightForWidth(std::max(1, _page_scroll->width())) + Content->spacing();
    // A hidden hint is missing from the layout's least size, so its height is added back and both
    // states are judged by the same need. With 400 px for the rest and 40 + 4 for the hint, the
    // need is 444 either way; otherwise hiding it would at once make room to show it again.
    const int Needed = Content->minimumSize().height() + (_is_hint_folded ? HintHeight : 0);
    const bool IsShort = _page_scroll->height() < Needed;
    // Nothing is touched while the state stands, as showing or hiding the hint lays the page out
    // again.
    if (IsShort == _is_hint_folded) {
        return;
    }
    _is_hint_folded = IsShort;
    _hint_label->setVisible(!IsShort);
    // The moving keys stay in the tooltip in both states; the folded hint is put in front of them,
    // so its words can still be found.
    _list_widget->setToolTip(IsShort ? SECTIONS_HINT_TEXT + u'\n' + SECTION_MOVE_KEYS_TOOLTIP
                                     : SECTION_MOVE_KEYS_TOOLTIP);
}

void SectionsPanel::_keep_list_rows() {
    const auto* Delegate = qobject_cast<const SectionRowDelegate*>(_list_widget->itemDelegate());
    const int RowHeight = Delegate != nullptr ? Delegate->one_line_row_height(_list_widget->font())
                                              : _list_widget->fontMetrics().height();
    // The frame's width counts twice, above and below the rows. The minimum lets the page's
    // scroller take over on a short screen before the list is squeezed to nothing.
    _list_widget->setMinimumHeight(SECTIONS_LIST_MIN_ROWS * RowHeight + 2 * _list_widget->frameWidth());
}

void SectionsPanel::_on_generate_clicked() {
    const QStringList Names = selected_generatable_names();
    if (!Names.isEmpty()) {
        emit GenerateRequested(Names);
    }
}

void SectionsPanel::_on_pause_clicked() {
    // The button changes at once and does not wait for the run to confirm; PauseRequested or
    // ResumeRequested then tells the screen which of the two was meant.
    _is_paused = !_is_paused;
    _set_pause_button_state(_is_paused);
    if (_is_paused) {
        emit PauseRequested();
    } else {
        emit ResumeRequested();
    }
}

void SectionsPanel::_set_pause_button_state(bool IsPaused) {
    if (!_pause_button) {
        return;
    }
    _pause_button->setText(IsPaused ? RESUME_LABEL : PAUSE_LABEL);
    _pause_button->setToolTip(IsPaused ? RESUME_TOOLTIP : PAUSE_TOOLTIP);
    name_control(_pause_button, IsPaused ? RESUME_ACCESSIBLE_NAME : PAUSE_ACCESSIBLE_NAME);
}

// For the pause button the wider of its two labels counts, so the button's least width holds when
// Pause turns into Resume.
int SectionsPanel::_queue_button_min_width(const QPushButton* Button) const {
    const QFontMetrics Metrics(_bold_font(Button->font()));
    const QStringList Labels =
        Button == _pause_button.data() ? QStringList{PAUSE_LABEL, RESUME_LABEL} : QStringList{CANCEL_LABEL};
    int Widest = 0;
    for (const QString& Label : Labels) {
        Widest = std::max(Widest, Metrics.horizontalAdvance(Label));
    }
    return Widest + GENERATE_LABEL_PADDING_PX;
}

// Switches the panel between choosing and running. Pause starts unpressed in both directions, so a
// run cancelled while paused does not leave "Resume" for the next one.
void SectionsPanel::set_generating(bool IsGenerating) {
    if (!_generate_button) {
        return;
    }
    // Has to be set before the refresh at the end, which returns early as long as the flag says
    // that a run is going on.
    _is_generating = IsGenerating;
    _is_paused = false;
    set_reorder_enabled(!IsGenerating);
    _set_pause_button_state(false);
    _generate_button->setVisible(!IsGenerating);
    for (QWidget* Widget : std::initializer_list<QWidget*>{_pause_button, _cancel_button, _generation_progress_bar,
                                                           _generation_status_label}) {
        if (Widget) {
            Widget->setVisible(IsGenerating);
        }
    }
    if (!IsGenerating) {
        _refresh_generate_button_text();
    }
}

void SectionsPanel::set_warming_up() {
    if (!_generation_progress_bar) {
        return;
    }
    // With both ends of the range at 0, Qt shows the bar as busy, which fits a wait of unknown
    // length. set_generation_progress gives it a real range again.
    _generation_progress_bar->setMaximum(0);
    if (_generation_status_label) {
        _generation_status_label->setText(WARMING_UP_TEXT);
        _warming_up_timer->start();
    }
}

void SectionsPanel::set_generation_progress(int CurrentIndex, int Total, const QString& SectionName) {
    if (!_generation_progress_bar) {
        return;
    }
    // At least 1, so that a total of 0 does not bring back the busy display of set_warming_up.
    _generation_progress_bar->setMaximum(std::max(Total, 1));
    _generation_progress_bar->setValue(CurrentIndex);
    if (_generation_status_label) {
        // Replacing the loading text also settles the slow-loading timer: when it fires later, it
        // no longer finds the text it compares with.
        _generation_status_label->setText(QStringLiteral("Generating ") + QString::number(CurrentIndex) +
                                          QStringLiteral(" of ") + QString::number(Total) +
                                          QStringLiteral(" \u00B7 \"") + SectionName +
                                          QStringLiteral("\" \u00B7 waiting for the model's first words"));
    }
}

// ---- Donor requirements ---------------------------------------------------------------

DonorReqsPanel::DonorReqsPanel(QWidget* parent) : QWidget(parent) {
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    _list_widget = new QListWidget;
    _list_widget->setAccessibleName(QStringLiteral("Donor requirements"));
    _list_widget->setFrameShape(QFrame::NoFrame);
    _list_widget->setSelectionMode(QAbstractItemView::NoSelection);
    // Long requirements wrap to the panel's width instead of running off its edge.
    _list_widget->setWordWrap(true);
    _list_widget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list_widget->setResizeMode(QListView::Adjust);
    Layout->addWidget(_list_widget);
}

// Rebuilds the list from the judged entries, read by the keys "IsMet", "Category", "Text",
// "IsToCheck" and "Note". A missing key reads as false or as an empty text, so an entry without
// "IsMet" shows as open.
void DonorReqsPanel::set_requirements(const QList<QVariantMap>& Compliance, bool IsGrantCallLinked) {
    if (!_list_widget) {
        return;
    }
    _list_widget->clear();
    // An empty list has two causes with different advice, which is why the caller also says
    // whether a grant call is linked.
    if (Compliance.isEmpty()) {
        auto* Item =
            new QListWidgetItem(IsGrantCallLinked ? NO_REQUIREMENTS_LISTED_TEXT : NO_GRANT_CALL_REQUIREMENTS_TEXT);
        Item->setForeground(QColor(Qt::gray));
        _list_widget->addItem(Item);
        return;
    }
    for (const QVariantMap& Entry : Compliance) {
        const bool IsMet = Entry.value(QStringLiteral("IsMet")).toBool();
        // A point whose words already begin with its category ("Deadline: 30 April") says it once.
        const QString Category = Entry.value(QStringLiteral("Category")).toString();
        const QString Point = Entry.value(QStringLiteral("Text")).toString();
        // The comparison needs the colon and ignores case. "Deadline" with "deadline: 30 April" is
        // shown as it stands, while "Format" with "At most 10 pages" becomes "Format: At most 10
        // pages".
        const bool IsNamed = !Category.isEmpty() && Point.startsWith(Category + u':', Qt::CaseInsensitive);
        const QString Text = IsNamed ? Point : Category + QStringLiteral(": ") + Point;
        // A point the panel cannot judge (a page limit before the pages are counted) is
        // marked as one to check.
        const bool IsToCheck = Entry.value(QStringLiteral("IsToCheck")).toBool();
        // A met entry shows its tick even when it is also marked to check; the question mark is
        // for those not met.
        auto* Item = new QListWidgetItem((IsMet       ? QStringLiteral("\u2714 ")
                                          : IsToCheck ? QStringLiteral("? ")
                                                      : QStringLiteral("\u25FB ")) +
                                         Text);
        const QString Note = Entry.value(QStringLiteral("Note")).toString();
        if (!Note.isEmpty()) {
            Item->setToolTip(Note);
            Item->setText(Item->text() + QStringLiteral("  \u2014 ") + Note);
        }
        if (IsMet) {
            QFont Font = Item->font();
            Font.setStrikeOut(true);
            Item->setFont(Font);
            Item->setForeground(QColor(Qt::gray));
        }
        _list_widget->addItem(Item);
    }
}

// Entries that still have to be checked count in the total but not as met. Three entries with one
// met and one to check give {1, 3}, which DonorReqsController shows as "(1/3)" and as 2 pending.
std::pair<int, int> DonorReqsPanel::compliance_counts(const QList<QVariantMap>& Compliance) {
    const int Met = static_cast<int>(std::count_if(Compliance.begin(), Compliance.end(), [](const QVariantMap& Entry) {
        return Entry.value(QStringLiteral("IsMet")).toBool();
    }));
    return {Met, static_cast<int>(Compliance.size())};
}

// The texts and tables the header declares, made once for the whole program.

const QMap<QString, QString> ORIGIN_BADGE_TEXT{
    // A heading the writer typed, imported or took from a template carries no badge.
    {ORIGIN_OFFLINE, QStringLiteral("auto")},
    {ORIGIN_MANUAL, QStringLiteral("\u270E added")},
    {ORIGIN_GENERATED, QStringLiteral("\u26A1 generated")},
};
// These badge texts are also the values that section_row_face compares with to pick a colour and
// the retry click. Whoever fills GenerationBadges has to use these constants; a text typed out
// elsewhere could differ by a character and fall back to the muted look.
const QString GENERATION_BADGE_DONE = QStringLiteral("\u2705 done");
const QString GENERATION_BADGE_GENERATING = QStringLiteral("\u23F3 generating\u2026");
const QString GENERATION_BADGE_QUEUED = QStringLiteral("\u25FB queued");
const QString GENERATION_BADGE_RETRY = QStringLiteral("\u26A0 retry");
const QString GENERATION_BADGE_REGENERATED = QStringLiteral("\u267B regenerated");
const QString DUPLICATE_BADGE_TEXT = QStringLiteral("\u26A0 duplicate heading in document");
const QString EMPTY_BADGE_TEXT = QStringLiteral("\u25AB empty");
const QString GENERATE_LABEL_NONE = QStringLiteral("\u26A1 Generate section");
const QString GENERATE_TOOLTIP_NONE = QStringLiteral("Select a section to generate");
// Starts with a line break because it is appended to the tooltip that generate_button_text has
// made.
const QString AI_OFF_GENERATE_NOTE = QStringLiteral(
    "\nAI drafting is off: the offline rules write a template draft from your profile and grant call. Turn AI "
    "drafting on in Settings to have the AI model write it.");
const QString DRAG_HANDLE_TEXT = QStringLiteral("\u2261");
const QString DRAG_HANDLE_TOOLTIP = QStringLiteral("Drag to reorder");
const QString SECTION_MOVE_KEYS_TOOLTIP = QStringLiteral("Alt+Up / Alt+Down moves the chosen section");
// The pause and resume labels are both measured by _queue_button_min_width, so a longer wording
// here widens the button's least size by itself.
const QString PAUSE_LABEL = QStringLiteral("\u23F8 Pause");
const QString RESUME_LABEL = QStringLiteral("\u25B6 Resume");
const QString CANCEL_LABEL = QStringLiteral("\u2716 Cancel");
const QString PAUSE_TOOLTIP = QStringLiteral("Pause after the current section");
const QString RESUME_TOOLTIP = QStringLiteral("Resume generating the remaining sections");
const QString CANCEL_TOOLTIP = QStringLiteral("Cancel remaining \u2014 finished sections are kept");
const QString PAUSE_ACCESSIBLE_NAME = QStringLiteral("Pause generation");
const QString RESUME_ACCESSIBLE_NAME = QStringLiteral("Resume generation");
const QString CANCEL_ACCESSIBLE_NAME = QStringLiteral("Cancel remaining sections");
const QString SECTIONS_HINT_TEXT = QStringLiteral(
    "Ctrl/Shift-click to multi-select \u00B7 drag \u2261 to reorder \u00B7 runs in document order \u00B7 "
    "\u2716 Cancel keeps finished sections");
const QString ADD_CUSTOM_SECTION_LABEL = QStringLiteral("\uFF0B Custom section");
const QString ADD_CUSTOM_SECTION_TITLE = QStringLiteral("Add Custom Section");
const QString ADD_CUSTOM_SECTION_PROMPT = QStringLiteral("Section name:");
const QString REMOVE_SECTION_ACTION_TEXT = QStringLiteral("\u2715 Remove Section");
// Also serves as a mark: the slow-loading timer acts only while the status label still holds
// exactly this text, so set_warming_up and the timer must use the same constant.
const QString WARMING_UP_TEXT = QStringLiteral("Loading AI model\u2026");
const QString WARMING_UP_SLOW_TEXT = QStringLiteral(
    "Loading the AI model is taking longer than usual. Closing other programs frees memory for it; Cancel stops. "
    "If it does not load soon, the sections are drafted offline.");
const QString DUPLICATE_BADGE_TOOLTIP = QStringLiteral("This heading appears more than once in the document.");
// Stands in when a section has no note of its own; a non-empty EmptyNote takes its place in
// section_row_face.
const QString EMPTY_BADGE_TOOLTIP =
    QStringLiteral("Heading added, no text yet \u2014 \u26A1 Generate will write into it.");
const QString NO_GRANT_CALL_REQUIREMENTS_TEXT =
    QStringLiteral("No Grant Call linked \u2014 link one to see donor requirements.");
const QString NO_REQUIREMENTS_LISTED_TEXT = QStringLiteral("The linked grant call lists no requirements.");
