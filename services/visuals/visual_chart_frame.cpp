/*
 * Gives charts with a value axis their shared frame: a rounded top for the scale, short number
 * text, gridlines with labels, and a legend row. The axis routine rounds the largest value up,
 * draws from that figure and returns it. Callers must scale their shapes by the returned top, not
 * by their own maximum, or the shapes will not line up with the gridlines.
 */
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>
#include <cstdio>

#include "platform/locale/locale_service.h"
#include "services/visuals/visual_drawing.h"
#include "utils/numeric.h"

namespace {

struct NumberBand {
    double Divisor;
    const char* Suffix;
};

// Crore, lakh and thousand, tried from the top: the Indian number format's short amounts.
constexpr NumberBand INDIAN_NUMBER_BANDS[] = {{10000000.0, "Cr"}, {100000.0, "L"}, {1000.0, "k"}};
// Billion, million and thousand: every other number format's.
constexpr NumberBand WESTERN_NUMBER_BANDS[] = {{1000000000.0, "bn"}, {1000000.0, "M"}, {1000.0, "K"}};

}  // namespace

namespace document_visuals {

// Takes the power of ten at or below the value and returns the first step that covers it: for 230
// the magnitude is 100, 200 is too small, so the result is 250. Zero, negative, NaN and infinite
// input give 1, so a chart of zeros still has a scale to divide by.
double _nice_ceiling(double Value) {
    if (!(Value > 0) || !std::isfinite(Value)) {
        return 1;
    }
    const double Magnitude = std::pow(10.0, std::floor(std::log10(Value)));
    for (const double Step : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        if (Value <= Step * Magnitude) {
            return Step * Magnitude;
        }
    }
    return 10 * Magnitude;
}

QString _short_number(double Value) {
    const NumberFormatSpec& Format = number_format_spec(LocaleService::instance().number_format_key());
    return _short_number(Value, Format.IsIndianGrouping, Format.DecimalSep);
}

// The first band that fits wins, so the tables must stay in descending order: 1500000 reads 15L
// with Indian grouping and 1.5M without.
QString _short_number(double Value, bool IsIndianGrouping, QStringView DecimalSep) {
    QString Text;
    for (const NumberBand& Band : IsIndianGrouping ? INDIAN_NUMBER_BANDS : WESTERN_NUMBER_BANDS) {
        if (Value >= Band.Divisor) {
            const QString Suffix = QString::fromLatin1(Band.Suffix);
            Text = format_fixed(Value / Band.Divisor, 1);
            if (Text.endsWith(QStringLiteral(".0"))) {
                Text.chop(2);
            }
            Text += Suffix;
            break;
        }
    }
    // Values under 1000 and negative ones match no band and land here.
    if (Text.isEmpty()) {
        char Buffer[64];
        std::snprintf(Buffer, sizeof Buffer, "%g", Value);
        Text = QString::fromLatin1(Buffer);
    }
    // The region's decimal mark; the compact units stay the program's own.
    return Text.replace(QLatin1Char('.'), DecimalSep.toString());
}

double _axis(QPainter& Painter, const QRectF& Plot, double MaxValue, const ThemeDefinition& Theme,
             const QString& Unit) {
    const double Top = _nice_ceiling(_finite_or_zero(MaxValue));
    Painter.setFont(_font(Theme, 7.5));
    // Five lines at quarters of the top: for 250 the labels are 0, 62.5, 125, 187.5 and 250. The
    // labels reach 46 left of the plot, so the caller must leave that margin.
    for (int Step = 0; Step <= 4; ++Step) {
        const double Value = Top * Step / 4;
        const double Y = Plot.bottom() - Plot.height() * Step / 4;
        Painter.setPen(QPen(QColor(GRID), 1));
        Painter.drawLine(QPointF(Plot.left(), Y), QPointF(Plot.right(), Y));
        Painter.setPen(QColor(MUTED_INK));
        Painter.drawText(QRectF(Plot.left() - 46, Y - 8, 40, 16), Qt::AlignRight | Qt::AlignVCenter,
                         _short_number(Value) + Unit);
    }
    return Top;
}

void _legend(QPainter& Painter, double Left, double Top, const QStringList& Names, const QList<QColor>& Colours,
             const ThemeDefinition& Theme) {
    Painter.setFont(_font(Theme, 8));
    double X = Left;
    const qsizetype Count = std::min(Names.size(), Colours.size());
    for (qsizetype Index = 0; Index < Count; ++Index) {
        Painter.setPen(Qt::NoPen);
        Painter.setBrush(Colours[Index]);
        Painter.drawRoundedRect(QRectF(X, Top + 3, 10, 10), 2, 2);
        Painter.setPen(QColor(MUTED_INK));
        // Measured with the font set above; the 28 is 14 for the swatch and 14 of space before the
        // next entry.
        const double Width = QFontMetricsF(Painter.font()).horizontalAdvance(Names[Index]) + 28;
        Painter.drawText(QRectF(X + 14, Top, Width, 16), Qt::AlignLeft | Qt::AlignVCenter, Names[Index]);
        X += Width;
    }
}

}  // namespace document_visuals
