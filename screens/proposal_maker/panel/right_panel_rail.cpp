// The collapsed right panel's tab rail and the splitter handle's gestures.
#include "screens/proposal_maker/panel/right_panel_rail.h"

#include <QMouseEvent>
#include <QSplitterHandle>
#include <algorithm>

#include "desktop/look/theme.h"
#include "screens/proposal_maker/maker_constants.h"
#include "widgets/accessibility.h"

// Shows the collapsed panel as a vertical strip of tabs and turns mouse input on a splitter handle
// into two signals. The rail fixes its look at construction, then takes its tabs from set_labels,
// which also rebuilds the text read out by assistive tools. Mouse presses on the rail leave as
// TabActivated. The gesture object works apart from it as an event filter, keeping a small press
// state between events and letting the handle go on with its normal dragging.
const QString RAIL_ACCESSIBLE_NAME = QStringLiteral("Collapsed panel rail");
// Stands until set_labels first supplies at least one label.
const QString RAIL_DEFAULT_DESCRIPTION =
    QStringLiteral("Sections, Donor Reqs, Budget and Answers. Choose one to reopen the panel.");

LeadingTabAlignmentStyle::LeadingTabAlignmentStyle() : QProxyStyle() {}

int LeadingTabAlignmentStyle::styleHint(StyleHint Hint, const QStyleOption* Option, const QWidget* Widget,
                                        QStyleHintReturn* ReturnData) const {
    // The hint speaks in horizontal terms even for a vertical bar, so left means the leading end,
    // which is the top here.
    if (Hint == QStyle::SH_TabBar_Alignment) {
        return static_cast<int>(Qt::AlignLeft);
    }
    return QProxyStyle::styleHint(Hint, Option, Widget, ReturnData);
}

RightPanelRail::RightPanelRail(QWidget* Parent) : HoverBoldTabBar(Parent) {
    setShape(QTabBar::RoundedEast);
    // A style set on a widget stays owned by its maker: the rail parents its own.
    _top_align_style = new LeadingTabAlignmentStyle;
    _top_align_style->setParent(this);
    setStyle(_top_align_style);
    setFixedWidth(RAIL_WIDTH_PX);
    // Tabs that stretched to fill the bar would leave no spare length for the alignment style to
    // act on.
    setExpanding(false);
    setDrawBase(false);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(RAIL_ACCESSIBLE_NAME);
    setAccessibleDescription(RAIL_DEFAULT_DESCRIPTION);
    const QString Surface = COLORS["surface"];
    const QString Text = COLORS["text"];
    const QString AccentSoft = COLORS["accent_soft"];
    setStyleSheet(
        QStringLiteral("QTabBar{background:") + Surface + QStringLiteral("; border-left:1px solid ") +
        COLORS["border"] + QStringLiteral(";}QTabBar::tab{background:") + Surface + QStringLiteral("; color:") + Text +
        QStringLiteral("; padding:10px 4px; margin:0;}QTabBar::tab:hover{background:") + AccentSoft +
        QStringLiteral("; color:") + Text + QStringLiteral("; font-weight:bold;}QTabBar::tab:selected{background:") +
        AccentSoft + QStringLiteral("; color:") + Text + QStringLiteral("; font-weight:bold;}"));
    // tabBarClicked also fires for the tab that is already current, where currentChanged would
    // stay silent.
    connect(this, &QTabBar::tabBarClicked, this, &RightPanelRail::TabActivated);
}

void RightPanelRail::set_labels(const QStringList& Labels) {
    // Surplus tabs go from the end, so the remaining indexes hold: four tabs and two labels remove
    // index 3, then 2.
    while (count() > Labels.size()) {
        removeTab(count() - 1);
    }
    for (int Index = 0; Index < Labels.size(); ++Index) {
        const QString& Label = Labels.at(Index);
        if (Index < count()) {
            setTabText(Index, Label);
        } else {
            addTab(Label);
        }
        setTabToolTip(Index, Label);
        // The undecorated label is kept as tab data, which _refresh_accessible_names reads back in
        // place of the visible text.
        setTabData(Index, strip_decoration(Label));
    }
    _refresh_accessible_names();
}

void RightPanelRail::_refresh_accessible_names() {
    // With no tabs the previous description is left as it was.
    if (count() == 0) {
        return;
    }
    QStringList Names;
    for (int Index = 0; Index < count(); ++Index) {
        Names.append(tabData(Index).toString());
    }
    name_control(
        this, RAIL_ACCESSIBLE_NAME,
        QStringLiteral("Choose ") + Names.join(QStringLiteral(", ")) + QStringLiteral(" to reopen the panel."));
}

// Without a Parent the handle owns this filter, so both are destroyed together.
SplitterHandleGestures::SplitterHandleGestures(QSplitterHandle* Handle, int MinimumPanelWidth,
                                               std::optional<int> ThresholdWidth, QObject* Parent, int OvershootPx)
    : QObject(Parent ? Parent : static_cast<QObject*>(Handle)), _handle(Handle) {
    if (ThresholdWidth && MinimumPanelWidth != 0) {
        // The widths become a distance: a minimum of 280 and a threshold of 200 give 80. A
        // threshold at or above the minimum gives 1, so a pointer exactly on the edge never
        // counts.
        _overshoot_px = std::max(MinimumPanelWidth - *ThresholdWidth, 1);
    } else {
        _overshoot_px = std::max(OvershootPx, 1);
    }
    if (_handle) {
        _handle->installEventFilter(this);
    }
}

bool SplitterHandleGestures::eventFilter(QObject* Watched, QEvent* Event) {
    if (!_handle || Watched != _handle) {
        return false;
    }
    switch (Event->type()) {
        // The second press of a double-click arrives as this event, so it does not arm a drag.
        case QEvent::MouseButtonDblClick:
            emit DoubleClicked();
            return true;
        case QEvent::MouseButtonPress:
            // Only whether a value is held matters to the move case; the distance is not measured
            // from here.
            _press_x = static_cast<int>(static_cast<QMouseEvent*>(Event)->globalPosition().x());
            return false;
        case QEvent::MouseButtonRelease:
            _press_x.reset();
            return false;
        case QEvent::MouseMove: {
            if (!_press_x) {
                return false;
            }
            // The edge is read afresh on each move because the handle travels during a drag. With
            // the edge at 1000 and a distance of 80, x 1079 does nothing and 1080 fires.
            const int Edge = _handle->mapToGlobal(_handle->rect().topLeft()).x();
            const int Overshoot = static_cast<int>(static_cast<QMouseEvent*>(Event)->globalPosition().x()) - Edge;
            if (Overshoot >= _overshoot_px) {
                // Cleared before the signal, so moves handled during or after it find no press and
                // cannot fire again.
                _press_x.reset();
                emit DraggedPastThreshold();
            }
            return false;
        }
        default:
            return false;
    }
}
