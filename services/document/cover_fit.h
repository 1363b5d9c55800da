#pragma once

#include <QList>
#include <QSizeF>
#include <QString>
#include <QTextCharFormat>
#include <cmath>
#include <optional>
#include <utility>

class QTextBlock;
class QTextCursor;
class QTextDocument;
class QTextImageFormat;

// The cover of a proposal fills exactly one printed page: measured at the printed text area
// on a clone, it shrinks when it would spill onto page 2 and grows when it sits small at the
// top of page 1. Widths, heights, margins and picture sides are layout px (96 to the inch);
// type sizes are points.

// Layout px to the centimetre.
inline constexpr double PX_PER_CM = 96.0 / 2.54;
// Upper edge of the fill band, as a share of the text area height; also caps one
// paragraph's pictures at this share of the text width while growing.
inline constexpr double FIT_SAFETY = 0.97;
// Most scale-and-measure steps of one shrink, and of one growth.
inline constexpr int MAX_FIT_STEPS = 8;
// Smallest scale of one shrink step.
inline constexpr double MIN_STEP_SCALE = 0.5;
// Shrinking never sets type below this and leaves type at or below it alone.
inline constexpr double MIN_COVER_POINT_SIZE = 7.0;
// Floor of each side of a shrunk picture.
inline constexpr double MIN_IMAGE_SIDE_PX = 24.0;
// Lower edge of the fill band: a shorter cover grows.
inline constexpr double FILL_MIN_RATIO = 0.9;
// Most one fit may enlarge the cover's type in total.
inline constexpr double MAX_COVER_TYPE_SCALE = 1.6;
// Growth never takes type past this point size.
inline constexpr double MAX_COVER_POINT_SIZE = 40.0;
// Largest ratio of one growth step.
inline constexpr double MAX_GROW_STEP_SCALE = 2.0;
// Most one fit may enlarge pictures and spacing in total.
inline constexpr double MAX_IMAGE_GROW_SCALE = 2.5;
// Page height of a measuring clone: any cover lays out on one page of it.
inline constexpr double MEASURE_PAGE_HEIGHT_PX = 100000.0;

// A margin or padding as a fit sets it: whole layout px, never more than asked. Rich-text
// HTML reads px margins and paddings back rounded to whole px, so a fraction would not
// survive the store: the text reopened would differ from the text stored, and each reopening
// would fit and store it again. Rounded down, a shrinking step always shrinks and a growing
// or spreading one never overshoots.
inline double whole_px(double Px) {
    return std::floor(Px + 1e-6);
}

// The title of a picture shown at the size its author drew it (the writer's own cover as
// imported): a fit may shrink it with the cover to keep the cover on its page, but never
// grows it to fill the sheet.
inline const QString AS_DRAWN_PICTURE_TITLE = QStringLiteral("Shown at the size drawn in the imported file");

// Html with each of its pictures titled AS_DRAWN_PICTURE_TITLE.
QString as_drawn_pictures_html(const QString& Html);

// The user state of a paragraph of a cover kept as written (the writer's own cover as
// imported). Rich-text HTML keeps a block's user state, so the mark survives the store; a
// fit may shrink such a cover to keep it on its page, but never grows or spreads it.
inline constexpr int AS_WRITTEN_COVER_STATE = 0x7A11;

// The user state of the one paragraph that prints of a cover that a fit grew as far as it
// grows one and that is still short of its page (such a cover, a title with a table or blank
// lines below it, has no gap to spread the rest into): it stays as grown, kept by the store
// as AS_WRITTEN_COVER_STATE is. A fit still shrinks it to keep it on its page; a paragraph
// added to the cover lets it grow again.
inline constexpr int GROWN_COVER_STATE = 0x7A12;

// Html with each of its paragraphs marked AS_WRITTEN_COVER_STATE.
QString as_written_cover_html(const QString& Html);

// Whether the cover of Document is kept as written: one of its paragraphs carries
// AS_WRITTEN_COVER_STATE. False without a cover.
bool is_cover_as_written(const QTextDocument& Document);

// The text area of one printed page in layout px. All arguments in centimetres;
// HeaderFooterCm is both strips together. Each side is at least 1 cm.
QSizeF content_size_px(double PageWidthCm, double PageHeightCm, double LeftCm, double RightCm, double TopCm,
                       double BottomCm, double HeaderFooterCm);

// How tall the cover is when laid out ContentWidthPx wide, from the top of the text area to
// its lowest content (a table's whole frame counts); 0.0 without a cover. Measured on a
// clone, deleted before returning; the document is not touched.
double cover_height_px(const QTextDocument& Document, double ContentWidthPx);

// The two-way fit: a cover above FIT_SAFETY of the text area height shrinks, one below
// FILL_MIN_RATIO grows and has its free height spread between its paragraphs, one inside
// the band is left alone; a cover kept as written (is_cover_as_written), or one paragraph
// grown already as far as a fit grows it (GROWN_COVER_STATE), only shrinks. All
// changes are one edit block on Cursor (a new cursor when none or a null one is given),
// nested inside a block the caller has open. True when the document changed. An absent or
// empty size, or no cover: false, nothing touched.
bool fit_cover_to_page(QTextDocument& Document, const std::optional<QSizeF>& ContentSize,
                       QTextCursor* Cursor = nullptr);
// The same operation under the name first-page settling uses.
bool fit_cover_to_one_page(QTextDocument& Document, const std::optional<QSizeF>& ContentSize,
                           QTextCursor* Cursor = nullptr);

// ---- The steps of the fit, open to the tests -------------------------------------------

namespace cover_fit {

// A picture's sides times Scale (at most 1), in the picture's own proportions: it shrinks no
// further than its shorter side reaching MIN_IMAGE_SIDE_PX, and one already shorter keeps its
// size.
std::pair<double, double> _shrunk_picture(double Width, double Height, double Scale);
// The size at which the picture of Format is drawn: the format's sides, a missing side
// completed from the image's proportions, or the image's own size. A side that cannot be
// told stays as the format has it (0.0 when unset).
std::pair<double, double> _image_size(const QTextDocument& Document, const QTextImageFormat& Format);
// One shrink pass over every cover block: pictures and paragraph spacing times ImageScale
// (pictures as _shrunk_picture shrinks them), type times TypeScale (floored at
// MIN_COVER_POINT_SIZE). Opens no edit block.
void _scale_cover(QTextDocument& Document, double ImageScale, double TypeScale);
// Shrinks in at most MAX_FIT_STEPS steps until the cover fits; returns the last height.
double _shrink_cover(QTextDocument& Document, const QSizeF& ContentSize, double Height);
// One growth step; true when anything grew. Pictures and spacing in tables stay.
bool _grow_cover_step(QTextDocument& Document, double ImageScale, double TypeScale, double ContentWidthPx);
// Shares ExtraPx between the top-level cover paragraphs as added top margin; true when done.
bool _spread_cover(QTextDocument& Document, double ExtraPx);

}  // namespace cover_fit
