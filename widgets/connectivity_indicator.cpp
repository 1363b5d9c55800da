#include "widgets/connectivity_indicator.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QSizePolicy>
#include <QSvgRenderer>

#include "desktop/look/theme.h"
#include "utils/numeric.h"

namespace {

// Placeholders {GlobeColor} (twice) and {SlashMarkup}; no other braces.
const char* const GLOBE_SVG_TEMPLATE =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"20\" viewBox=\"0 0 20 20\">"
    "<circle cx=\"10\" cy=\"10\" r=\"8\" fill=\"none\" stroke=\"{GlobeColor}\" stroke-width=\"1.7\"/>"
    "<path d=\"M2 10h16M10 2c2.6 2.5 2.6 13.5 0 16M10 2c-2.6 2.5-2.6 13.5 0 16\" stroke=\"{GlobeColor}\" "
    "stroke-width=\"1.3\" fill=\"none\"/>"
    "{SlashMarkup}</svg>";

// Top-left to bottom-right across the offline globe.
const char* const SLASH_MARKUP =
    "<path d=\"M2 2l16 16\" stroke=\"{SlashColor}\" stroke-width=\"1.8\" stroke-linecap=\"round\"/>";

QString state_token(ConnectivityState State) {
    switch (State) {
        case ConnectivityState::CONNECTED:
            return QStringLiteral("success");
        case ConnectivityState::DISCONNECTED:
            return QStringLiteral("text_disabled");
        case ConnectivityState::TRYING:
            break;
    }
    return QStringLiteral("warning");
}

QString ratio_key(double DevicePixelRatio) {
    return format_fixed(DevicePixelRatio, 2);
}

// Whole device pixels of the icon's side, fractions dropped.
int device_side(int SizePx, double DevicePixelRatio) {
    return static_cast<int>(SizePx * DevicePixelRatio);
}

}  // namespace

const QMap<ConnectivityState, QString>& TOOLTIPS() {
    static const QMap<ConnectivityState, QString> Texts{
        {ConnectivityState::CONNECTED, QStringLiteral("Connected \u2014 online features available")},
        {ConnectivityState::DISCONNECTED, QStringLiteral("Offline \u2014 app fully functional, sync paused")},
        {ConnectivityState::TRYING, QStringLiteral("Trying to connect\u2026")},
    };
    return Texts;
}

QHash<QString, QPixmap>& ConnectivityIconFactory::_cache() {
    static QHash<QString, QPixmap> Cache;
    return Cache;
}

QPixmap ConnectivityIconFactory::pixmap(ConnectivityState State, int SizePx, double DevicePixelRatio) {
    const QString Key = connectivity_state_text(State) + QLatin1Char('|') + QString::number(SizePx) + QLatin1Char('|') +
                        ratio_key(DevicePixelRatio) + QLatin1Char('|') + ThemeManager::theme_name();
    const auto Found = _cache().constFind(Key);
    if (Found != _cache().constEnd()) {
        return Found.value();
    }
    const QPixmap Rendered = _render(State, SizePx, DevicePixelRatio);
    _cache().insert(Key, Rendered);
    return Rendered;
}

QPixmap ConnectivityIconFactory::blank_pixmap(int SizePx, double DevicePixelRatio) {
    const QString Key =
        QStringLiteral("blank|") + QString::number(SizePx) + QLatin1Char('|') + ratio_key(DevicePixelRatio);
    const auto Found = _cache().constFind(Key);
    if (Found != _cache().constEnd()) {
        return Found.value();
    }
    const int Side = device_side(SizePx, DevicePixelRatio);
    QPixmap Blank(Side, Side);
    Blank.setDevicePixelRatio(DevicePixelRatio);
    Blank.fill(Qt::transparent);
    _cache().insert(Key, Blank);
    return Blank;
}

QString ConnectivityIconFactory::svg_source(ConnectivityState State) {
    const QString GlobeColor = ThemeManager::color(state_token(State));
    QString SlashMarkup;
    if (State == ConnectivityState::DISCONNECTED) {
        SlashMarkup = QString::fromLatin1(SLASH_MARKUP);
        SlashMarkup.replace(QStringLiteral("{SlashColor}"), ThemeManager::color(QStringLiteral("danger")));
    }
    QString Source = QString::fromLatin1(GLOBE_SVG_TEMPLATE);
    Source.replace(QStringLiteral("{GlobeColor}"), GlobeColor);
    Source.replace(QStringLiteral("{SlashMarkup}"), SlashMarkup);
    return Source;
}

QPixmap ConnectivityIconFactory::_render(ConnectivityState State, int SizePx, double DevicePixelRatio) {
    const int Side = device_side(SizePx, DevicePixelRatio);
    QPixmap Pixmap(Side, Side);
    Pixmap.setDevicePixelRatio(DevicePixelRatio);
    Pixmap.fill(Qt::transparent);
    QSvgRenderer Renderer(svg_source(State).toUtf8());
    {
        QPainter Painter(&Pixmap);
        Painter.setRenderHint(QPainter::Antialiasing, true);
        // The view box fills every device pixel: SizePx logical pixels at any ratio.
        Renderer.render(&Painter, QRectF(0, 0, Side / DevicePixelRatio, Side / DevicePixelRatio));
    }
    return Pixmap;
}

ConnectivityIndicatorWidget::ConnectivityIndicatorWidget(ConnectivityMonitor* Monitor, QWidget* Parent)
    : QLabel(Parent), _monitor(Monitor != nullptr ? Monitor : ConnectivityMonitor::instance()) {
    _is_blink_on = true;
    setObjectName(QStringLiteral("ConnectivityIndicator"));
    setFixedSize(ICON_SIZE_PX, ICON_SIZE_PX);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAlignment(Qt::AlignCenter);
    setAccessibleName(QStringLiteral("Internet connection"));
    _blink_timer = new QTimer(this);
    _blink_timer->setInterval(BLINK_INTERVAL_MS);
    connect(_blink_timer, &QTimer::timeout, this, &ConnectivityIndicatorWidget::_on_blink_tick);
    _blink_stop_timer = new QTimer(this);
    _blink_stop_timer->setSingleShot(true);
    _blink_stop_timer->setInterval(BLINK_TIMEOUT_MS);
    connect(_blink_stop_timer, &QTimer::timeout, this, &ConnectivityIndicatorWidget::_stop_blinking);
    connect(_monitor, &ConnectivityMonitor::StateChanged, this, &ConnectivityIndicatorWidget::_on_state_changed);
    _apply_state(_monitor->state());
}

QPixmap ConnectivityIndicatorWidget::_current_pixmap(ConnectivityState State) const {
    return ConnectivityIconFactory::pixmap(State, ICON_SIZE_PX, devicePixelRatioF());
}

void ConnectivityIndicatorWidget::_on_state_changed(ConnectivityState State) {
    _apply_state(State);
}

void ConnectivityIndicatorWidget::_apply_state(ConnectivityState State) {
    _state = State;
    _is_blink_on = true;
    setPixmap(_current_pixmap(State));
    setToolTip(TOOLTIPS().value(State));
    setAccessibleDescription(TOOLTIPS().value(State));
    if (State == ConnectivityState::TRYING) {
        // Restarting a running timer begins a fresh 30 s window.
        _blink_timer->start();
        _blink_stop_timer->start();
    } else {
        _blink_timer->stop();
        _blink_stop_timer->stop();
    }
}

void ConnectivityIndicatorWidget::_on_blink_tick() {
    _is_blink_on = !_is_blink_on;
    // The off half is a blank of the icon's exact size, so the panel never re-lays out.
    setPixmap(_is_blink_on ? _current_pixmap(_state)
                           : ConnectivityIconFactory::blank_pixmap(ICON_SIZE_PX, devicePixelRatioF()));
}

void ConnectivityIndicatorWidget::_stop_blinking() {
    // The amber globe holds steady until the monitor reports another state.
    _blink_timer->stop();
    _is_blink_on = true;
    setPixmap(_current_pixmap(_state));
}

ConnectivityIndicatorWidget* ConnectivityIndicatorFactory::create(ConnectivityMonitor* Monitor, QWidget* Parent) {
    return new ConnectivityIndicatorWidget(Monitor, Parent);
}

ConnectivityIndicatorWidget* ConnectivityIndicatorFactory::attach_to_top_panel(QWidget* TopPanel,
                                                                               QWidget* ExistingContent,
                                                                               ConnectivityMonitor* Monitor) {
    auto* Layout = qobject_cast<QBoxLayout*>(TopPanel->layout());
    if (TopPanel->layout() == nullptr) {
        auto* Row = new QHBoxLayout(TopPanel);
        Row->setContentsMargins(10, 0, 12, 0);
        Row->setSpacing(8);
        if (ExistingContent != nullptr) {
            // Releases the geometry the designer froze, then takes all the spare width.
            ExistingContent->setMinimumSize(0, 0);
            ExistingContent->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            Row->addWidget(ExistingContent, 1);
        }
        Layout = Row;
    }
    ConnectivityIndicatorWidget* Indicator = create(Monitor, TopPanel);
    if (Layout != nullptr) {
        Layout->addWidget(Indicator, 0, Qt::AlignVCenter);
    } else {
        TopPanel->layout()->addWidget(Indicator);
    }
    return Indicator;
}
