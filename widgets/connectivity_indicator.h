#pragma once

#include <QHash>
#include <QLabel>
#include <QMap>
#include <QPixmap>
#include <QString>
#include <QTimer>

#include "services/local/connectivity_monitor.h"

// The globe at the right edge of the main window's top panel that shows the process-wide
// connectivity state. It only follows ConnectivityMonitor::StateChanged: it never probes,
// polls, starts or stops the monitor. GUI thread only.

// Side of the indicator and its icon, in logical pixels.
inline constexpr int ICON_SIZE_PX = 16;
// Each tick flips the trying globe between shown and blank: one on-off cycle a second.
inline constexpr int BLINK_INTERVAL_MS = 500;
// The trying globe blinks at most this long after the state became TRYING.
inline constexpr int BLINK_TIMEOUT_MS = 30000;

// The words of each state: tooltip and accessible description.
const QMap<ConnectivityState, QString>& TOOLTIPS();

// Renders the globes from SVG and keeps them in one class-wide cache (never emptied), so
// a blink tick is a lookup and a second indicator costs nothing.
class ConnectivityIconFactory {
    friend class WidgetKitProbe;

public:
    ConnectivityIconFactory() = delete;

    // The state's globe at SizePx logical pixels and DevicePixelRatio, from the cache
    // (keyed by state, size, ratio to two decimals and theme) or rendered and kept.
    static QPixmap pixmap(ConnectivityState State, int SizePx = ICON_SIZE_PX, double DevicePixelRatio = 1.0);
    // A fully transparent pixmap of the icon's size and ratio, cached the same way.
    static QPixmap blank_pixmap(int SizePx = ICON_SIZE_PX, double DevicePixelRatio = 1.0);
    // The state's SVG document with its colours filled in.
    static QString svg_source(ConnectivityState State);

private:
    // A new rendering; does not touch the cache.
    static QPixmap _render(ConnectivityState State, int SizePx, double DevicePixelRatio);

    static QHash<QString, QPixmap>& _cache();
};

class ConnectivityIndicatorWidget : public QLabel {
    Q_OBJECT
    Q_PROPERTY(bool IsBlinking READ is_blinking)

public:
    // Follows Monitor, or the shared ConnectivityMonitor::instance() when none is given.
    explicit ConnectivityIndicatorWidget(ConnectivityMonitor* Monitor = nullptr, QWidget* Parent = nullptr);

    bool is_blinking() const { return _blink_timer->isActive(); }
    ConnectivityState state() const { return _state; }

private:
    QPixmap _current_pixmap(ConnectivityState State) const;
    void _on_state_changed(ConnectivityState State);
    void _apply_state(ConnectivityState State);
    void _on_blink_tick();
    void _stop_blinking();

    ConnectivityMonitor* _monitor;
    bool _is_blink_on = true;
    QTimer* _blink_timer;
    QTimer* _blink_stop_timer;
    ConnectivityState _state = ConnectivityState::TRYING;
};

class ConnectivityIndicatorFactory {
public:
    ConnectivityIndicatorFactory() = delete;

    static ConnectivityIndicatorWidget* create(ConnectivityMonitor* Monitor = nullptr, QWidget* Parent = nullptr);
    // A new indicator as the last item of TopPanel's layout, vertically centred. A panel
    // without a layout first gets a horizontal one (margins 10, 0, 12, 0; spacing 8)
    // holding ExistingContent, freed of its size limits, with all the stretch. An
    // existing layout must be a box layout; it is appended to and otherwise left alone.
    static ConnectivityIndicatorWidget* attach_to_top_panel(QWidget* TopPanel, QWidget* ExistingContent = nullptr,
                                                            ConnectivityMonitor* Monitor = nullptr);
};
