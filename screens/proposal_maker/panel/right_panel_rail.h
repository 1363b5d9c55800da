#pragma once

#include <QObject>
#include <QProxyStyle>
#include <QStringList>
#include <optional>

#include "widgets/interaction_polish.h"

class QSplitterHandle;

// The collapsed right panel's vertical tab rail, and the gestures on the splitter handle
// between the editor and the panel. GUI thread only.

inline constexpr int RAIL_WIDTH_PX = 28;
// How far right of the handle's left edge the pointer must be, during a press, to count
// as a drag past the panel's floor.
inline constexpr int RAIL_SNAP_OVERSHOOT_PX = 80;
// A threshold panel width for callers that state the drag gesture by widths.
inline constexpr int RAIL_SNAP_THRESHOLD_PX = 200;

extern const QString RAIL_ACCESSIBLE_NAME;
extern const QString RAIL_DEFAULT_DESCRIPTION;

// Puts the tabs of a vertical tab bar at its top instead of centring them.
class LeadingTabAlignmentStyle : public QProxyStyle {
    Q_OBJECT

public:
    LeadingTabAlignmentStyle();
    int styleHint(StyleHint Hint, const QStyleOption* Option = nullptr, const QWidget* Widget = nullptr,
                  QStyleHintReturn* ReturnData = nullptr) const override;
};

// East-facing tabs with the panel's full tab labels; a press on a tab reopens the panel.
class RightPanelRail : public HoverBoldTabBar {
    Q_OBJECT

public:
    explicit RightPanelRail(QWidget* Parent = nullptr);

    // Shows exactly these labels; existing tabs are relabelled in place.
    void set_labels(const QStringList& Labels);

signals:
    // The tab under a mouse press, or -1 where the press hit no tab.
    void TabActivated(int TabIndex);

private:
    friend class SectionsPanelProbe;

    void _refresh_accessible_names();

    LeadingTabAlignmentStyle* _top_align_style = nullptr;
};

// Watches one splitter handle: a double-click (consumed), and a press followed by a move
// whose pointer runs the drag distance right of the handle's left edge (once per press).
class SplitterHandleGestures : public QObject {
    Q_OBJECT

public:
    explicit SplitterHandleGestures(QSplitterHandle* Handle, int MinimumPanelWidth = 0,
                                    std::optional<int> ThresholdWidth = std::nullopt, QObject* Parent = nullptr,
                                    int OvershootPx = RAIL_SNAP_OVERSHOOT_PX);

    bool eventFilter(QObject* Watched, QEvent* Event) override;

signals:
    void DoubleClicked();
    void DraggedPastThreshold();

private:
    friend class SectionsPanelProbe;

    QSplitterHandle* _handle = nullptr;
    int _overshoot_px = RAIL_SNAP_OVERSHOOT_PX;
    std::optional<int> _press_x;
};
