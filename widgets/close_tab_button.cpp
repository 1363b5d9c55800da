#include "widgets/close_tab_button.h"

#include <QApplication>
#include <QColor>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QStyle>
#include <algorithm>

#include "desktop/look/font_manager.h"
#include "desktop/look/theme.h"
#include "widgets/icon_ratio.h"

int cross_span_for(int SmallFontPx) {
    return std::max(SmallFontPx, CLOSE_CROSS_SPAN_PX);
}

int close_cross_span() {
    return cross_span_for(FONTS[QStringLiteral("small")]);
}

int button_size_for(int SpanPx) {
    return SpanPx + CLOSE_BUTTON_PADDING_PX;
}

int close_button_size() {
    return button_size_for(close_cross_span());
}

QIcon paint_cross_icon(int SpanPx, const QString& ColorHex, int BoxPx) {
    const double Ratio = primary_screen_ratio();
    // Whole device pixels, fractions dropped.
    const int Side = static_cast<int>(BoxPx * Ratio);
    QPixmap Pixmap(Side, Side);
    Pixmap.setDevicePixelRatio(Ratio);
    Pixmap.fill(Qt::transparent);
    {
        // Ended when it goes out of scope, also when drawing throws.
        QPainter Painter(&Pixmap);
        Painter.setRenderHint(QPainter::Antialiasing, true);
        QPen Pen{QColor(ColorHex)};
        Pen.setWidthF(static_cast<double>(CLOSE_CROSS_STROKE_PX));
        Pen.setCapStyle(Qt::RoundCap);
        Painter.setPen(Pen);
        const double Inset = (BoxPx - SpanPx) / 2.0;
        const int Near = static_cast<int>(Inset);
        const int Far = static_cast<int>(Inset + SpanPx);
        Painter.drawLine(QPoint(Near, Near), QPoint(Far, Far));
        Painter.drawLine(QPoint(Far, Near), QPoint(Near, Far));
    }
    return QIcon(Pixmap);
}

QTabBar::ButtonPosition close_button_position() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return QTabBar::RightSide;
    }
    const QStyle* Style = QApplication::style();
    if (Style == nullptr) {
        return QTabBar::RightSide;
    }
    return static_cast<QTabBar::ButtonPosition>(Style->styleHint(QStyle::SH_TabBar_CloseButtonPosition));
}

CloseTabButton::CloseTabButton(const QString& TabLabel, QWidget* Parent) : QToolButton(Parent) {
    _span = close_cross_span();
    const int ButtonSize = button_size_for(_span);
    _idle_icon = paint_cross_icon(_span, COLORS[QStringLiteral("danger")], ButtonSize);
    _hover_icon = paint_cross_icon(_span, COLORS[QStringLiteral("danger_hover")], ButtonSize);
    setIcon(_idle_icon);
    setIconSize(QSize(ButtonSize, ButtonSize));
    setFixedSize(ButtonSize, ButtonSize);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(true);
    set_tab_label(TabLabel);
    const QString Soft = COLORS[QStringLiteral("danger_soft")];
    setStyleSheet(QStringLiteral("QToolButton{background:transparent; border:none; padding:0; border-radius:") +
                  QString::number(ButtonSize / 2) + QStringLiteral("px;}QToolButton:hover{background-color:") + Soft +
                  QStringLiteral(";}QToolButton:pressed{background-color:") + Soft + QStringLiteral(";}"));
}

void CloseTabButton::set_tab_label(const QString& TabLabel) {
    const QString Suffix =
        TabLabel.isEmpty() ? QString() : QStringLiteral(" \u201c") + TabLabel + QStringLiteral("\u201d");
    setToolTip(QStringLiteral("Close") + Suffix);
    setAccessibleName(QStringLiteral("Close this grant call") + Suffix);
}

void CloseTabButton::enterEvent(QEnterEvent* Event) {
    setIcon(_hover_icon);
    QToolButton::enterEvent(Event);
}

void CloseTabButton::leaveEvent(QEvent* Event) {
    setIcon(_idle_icon);
    QToolButton::leaveEvent(Event);
}

CloseTabButton* install_close_button(QTabBar* TabBar, int Index, const QString& TabLabel) {
    auto* Button = new CloseTabButton(TabLabel, TabBar);
    TabBar->setTabButton(Index, close_button_position(), Button);
    return Button;
}

int index_of_close_button(const QTabBar* TabBar, const QToolButton* Button) {
    const QTabBar::ButtonPosition Position = close_button_position();
    for (int Index = 0; Index < TabBar->count(); ++Index) {
        if (TabBar->tabButton(Index, Position) == Button) {
            return Index;
        }
    }
    return -1;
}
