/*
 * Holds the helpers that renderers share and the default behaviour of VisualRenderer. Cell text
 * becomes finite numbers and filtered rows, and the theme becomes colours and pixel-sized fonts. A
 * title's space is handled in two halves that must agree: _with_title adds the band to a height,
 * and title_area draws the title and takes the same band off the drawing area.
 */
#include "services/visuals/visual_drawing.h"

#include <QByteArray>
#include <QFontMetricsF>
#include <QPainter>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "models/proposal.h"
#include "utils/text_utils.h"

const QString VISUALS_SUBDIR = QStringLiteral("proposal_visuals");
const QString WHITE = QStringLiteral("#ffffff");
const QString INK = QStringLiteral("#1f2733");
const QString MUTED_INK = QStringLiteral("#5a6576");
const QString GRID = QStringLiteral("#dfe4ec");

// The name must start the text or follow a slash or backslash, so "xtmv-..." does not match; the
// id is 12 lower-case hex digits.
const QRegularExpression IMAGE_SOURCE_PATTERN(QStringLiteral(R"((?:^|[\\/])tmv-([0-9a-f]{12})-(\d+)\.png$)"));

namespace document_visuals {

// Reads the first number found and ignores the rest: "about 1,200.5 km" gives 1200.5 and "12-15"
// gives 12. Text without a digit gives 0.
double parse_number(const QString& Text) {
    static const QRegularExpression Number(QStringLiteral(R"(-?\d[\d,]*(?:\.\d+)?)"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch Match = Number.match(Text);
    if (!Match.hasMatch()) {
        return 0.0;
    }
    // Every digit by its value, so "४,५०,०००" reads as 450000 like "4,50,000".
    QByteArray Plain;
    for (const QChar Character : Match.capturedView()) {
        if (Character == u',') {
            continue;
        }
        if (Character == u'-' || Character == u'.') {
            Plain.append(static_cast<char>(Character.unicode()));
        } else {
            Plain.append(static_cast<char>('0' + Character.digitValue()));
        }
    }
    const double Value = std::strtod(Plain.constData(), nullptr);
    // A number too long for a double never reaches a chart as infinity.
    return std::isfinite(Value) ? Value : 0.0;
}

QList<QColor> _palette(const ThemeDefinition& Theme) {
    QList<QColor> Colours;
    for (const QString& Hex : Theme.VisualPalette) {
        // Text that is no colour still adds an invalid QColor, so later entries keep their index.
        Colours.append(QColor(Hex));
    }
    return Colours;
}

QList<QColor> _series_colours(const ThemeDefinition& Theme, int Count) {
    const QList<QColor> Palette = _palette(Theme);
    // The stored order differs from the series order, hence the indexes 0, 2, 3, 1, 4. A sixth
    // series starts again at entry 0, and value() yields an invalid colour when the palette is
    // shorter.
    const QList<QColor> Base = {Palette.value(0), Palette.value(2), Palette.value(3), Palette.value(1),
                                Palette.value(4)};
    QList<QColor> Colours;
    for (int Index = 0; Index < std::max(Count, 1); ++Index) {
        Colours.append(Base[Index % Base.size()]);
    }
    return Colours;
}

QFont _font(const ThemeDefinition& Theme, double PointSize, bool IsBold) {
    QFont Font(Theme.BodyFontFamily);
    // nearbyint rounds an exact half to the even neighbour in the default rounding mode.
    const int Pixels = std::max(static_cast<int>(std::nearbyint(PointSize * 96.0 / 72.0)), 6);
    Font.setPixelSize(Pixels);
    Font.setBold(IsBold);
    return Font;
}

// Measures with the painter's current font, so the caller sets the font first.
QString _elide(const QPainter& Painter, const QString& Text, double Width) {
    return QFontMetricsF(Painter.font()).elidedText(Text, Qt::ElideRight, std::max(Width, 4.0));
}

int _with_title(const VisualSpec& Spec, int Height) {
    // Tests the title exactly as title_area does; if the two differed, a drawing would lose the
    // band or gain an empty one.
    return Height + (Spec.Title.isEmpty() ? 0 : TITLE_BAND_PX);
}

QList<QStringList> _labelled_rows(const QList<QStringList>& Rows) {
    QList<QStringList> Labelled;
    for (const QStringList& Row : Rows) {
        if (!Row.isEmpty() && !is_blank_text(Row.first())) {
            Labelled.append(Row);
        }
    }
    return Labelled;
}

// Unlike _labelled_rows, this keeps a row whose first cell is blank, such as "" and "12".
QList<QStringList> _rows_with_text(const QList<QStringList>& Rows) {
    QList<QStringList> WithText;
    for (const QStringList& Row : Rows) {
        if (std::any_of(Row.cbegin(), Row.cend(), [](const QString& Cell) { return !is_blank_text(Cell); })) {
            WithText.append(Row);
        }
    }
    return WithText;
}

double _finite_or_zero(double Value) {
    return std::isfinite(Value) ? Value : 0.0;
}

}  // namespace document_visuals

int VisualRenderer::height(const VisualSpec& /*Spec*/) const {
    return 240;
}

// A renderer that does not override draw ends here, although its height falls back to 240.
void VisualRenderer::draw(QPainter& /*Painter*/, const QRectF& /*Rect*/, const VisualSpec& Spec,
                          const ThemeDefinition& /*Theme*/) const {
    throw VisualError(QStringLiteral("No drawing is written for visuals of the kind \"%1\".").arg(Spec.Kind));
}

// Returns the area left for the drawing, which is Rect itself without a title. The painter's font
// and pen stay changed, so callers set their own afterwards.
QRectF VisualRenderer::title_area(QPainter& Painter, const QRectF& Rect, const VisualSpec& Spec,
                                  const ThemeDefinition& Theme) {
    if (Spec.Title.isEmpty()) {
        return Rect;
    }
    Painter.setFont(document_visuals::_font(Theme, 9.5, true));
    Painter.setPen(QColor(MUTED_INK));
    const QRectF Strip(Rect.left(), Rect.top(), Rect.width(), 20);
    Painter.drawText(Strip, Qt::AlignLeft | Qt::AlignVCenter,
                     document_visuals::_elide(Painter, Spec.Title, Rect.width() - 190));
    return QRectF(Rect.left(), Rect.top() + TITLE_BAND_PX, Rect.width(), Rect.height() - TITLE_BAND_PX);
}
