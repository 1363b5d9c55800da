// The completeness ring and the wrapping chip rows of the profile screen.
#include <QFont>
#include <QLabel>
#include <QPainter>
#include <QPen>
#include <algorithm>

#include "desktop/look/font_manager.h"
#include "screens/ngo_profile/screen.h"
#include "widgets/kit/widgets_common.h"
#include "widgets/wrap_flow_layout.h"

namespace {

constexpr int RING_SIZE_PX = 60;
constexpr int RING_INSET_PX = 5;
constexpr int RING_PEN_PX = 6;
constexpr int FULL_CIRCLE_SIXTEENTHS = 5760;
constexpr int TWELVE_O_CLOCK_SIXTEENTHS = 1440;
constexpr int OK_BAND_FROM_PERCENT = 60;

int clamp_percent(int Percent) {
    return std::max(0, std::min(100, Percent));
}

}  // namespace

profile_screen::RingArc profile_screen::ring_arc_for(int Percent) {
    const int Clamped = clamp_percent(Percent);
    return {FULL_CIRCLE_SIXTEENTHS * Clamped / 100, Clamped >= OK_BAND_FROM_PERCENT ? PALETTE["ok"] : PALETTE["warn"]};
}

QWidget* profile_screen::_chips_row(const QStringList& Values, const QString& Kind) {
    auto* Row = new QWidget;
    auto* Flow = new WrapFlowLayout(Row, 0, profile_screen::CHIP_SPACING_PX);
    for (const QString& Value : Values) {
        QLabel* Chip = make_chip_label(Value, Kind);
        Chip->setTextFormat(Qt::PlainText);
        Flow->addWidget(Chip);
    }
    return Row;
}

CompletenessRingWidget::CompletenessRingWidget(QWidget* Parent) : QWidget(Parent) {
    setFixedSize(RING_SIZE_PX, RING_SIZE_PX);
}

void CompletenessRingWidget::set_percent(int Percent) {
    _percent = clamp_percent(Percent);
    update();
}

void CompletenessRingWidget::paintEvent(QPaintEvent* /*Event*/) {
    QPainter Painter(this);
    Painter.setRenderHint(QPainter::Antialiasing);
    const QRect Ring = rect().adjusted(RING_INSET_PX, RING_INSET_PX, -RING_INSET_PX, -RING_INSET_PX);

    Painter.setPen(QPen(QColor(PALETTE["border"]), RING_PEN_PX));
    Painter.drawArc(Ring, 0, FULL_CIRCLE_SIXTEENTHS);

    const profile_screen::RingArc Arc = profile_screen::ring_arc_for(_percent);
    QPen ArcPen(QColor(Arc.Colour), RING_PEN_PX);
    ArcPen.setCapStyle(Qt::RoundCap);
    Painter.setPen(ArcPen);
    // Negative spans run clockwise.
    Painter.drawArc(Ring, TWELVE_O_CLOCK_SIXTEENTHS, -Arc.SpanSixteenths);

    Painter.setPen(QColor(PALETTE["text"]));
    QFont Font = Painter.font();
    Font.setPixelSize(FONTS["small"]);
    Font.setBold(true);
    Painter.setFont(Font);
    Painter.drawText(rect(), Qt::AlignCenter, QString::number(_percent) + QLatin1Char('%'));
}
