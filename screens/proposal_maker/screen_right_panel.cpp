// The right panel beside the editor: its opening split, and the swap between the open
// panel and the narrow rail column that stands for it while collapsed.
#include <QFrame>
#include <QLayout>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "screens/proposal_maker/screen.h"

namespace {

QStringList tab_labels(const QTabWidget* Tabs) {
    QStringList Labels;
    for (int Index = 0; Index < Tabs->count(); ++Index) {
        Labels.append(Tabs->tabText(Index));
    }
    return Labels;
}

}  // namespace

void ProposalMakerScreen::_restore_right_panel_state() {
    right_panel_rail->set_labels(tab_labels(right_tabs));
    right_panel_rail->set_current_index(right_tabs->currentIndex());
    _apply_right_panel_mode();
}

void ProposalMakerScreen::_apply_right_panel_mode() {
    if (!right_panel_frame || !right_rail_column || !editor_splitter) {
        return;
    }
    const bool IsProposalShown = !editor_splitter->isHidden();
    right_panel_frame->setVisible(IsProposalShown && !_is_right_panel_collapsed);
    right_panel_rail->setVisible(IsProposalShown && _is_right_panel_collapsed);
    right_rail_column->setVisible(IsProposalShown && _is_right_panel_collapsed);
}

void ProposalMakerScreen::collapse_right_panel(bool /*IsRemembered*/) {
    if (_is_right_panel_collapsed) {
        return;
    }
    _is_right_panel_collapsed = true;
    right_panel_rail->set_labels(tab_labels(right_tabs));
    right_panel_rail->set_current_index(right_tabs->currentIndex());
    _apply_right_panel_mode();
}

void ProposalMakerScreen::expand_right_panel(std::optional<int> TabIndex) {
    if (TabIndex && *TabIndex >= 0 && *TabIndex < right_tabs->count()) {
        right_tabs->setCurrentIndex(*TabIndex);
    }
    const bool WasCollapsed = _is_right_panel_collapsed;
    _is_right_panel_collapsed = false;
    _apply_right_panel_mode();
    if (WasCollapsed) {
        _schedule_default_split();
    }
    if (QWidget* Page = right_tabs->currentWidget()) {
        Page->setFocus(Qt::OtherFocusReason);
    }
}

void ProposalMakerScreen::toggle_right_panel() {
    if (is_right_panel_collapsed()) {
        expand_right_panel();
    } else {
        collapse_right_panel();
    }
}

void ProposalMakerScreen::_on_rail_tab_activated(int TabIndex) {
    expand_right_panel(TabIndex);
}

void ProposalMakerScreen::_on_right_tab_changed(int TabIndex) {
    if (right_panel_rail && TabIndex >= 0 && TabIndex < right_panel_rail->count()) {
        right_panel_rail->set_current_index(TabIndex);
    }
}

void ProposalMakerScreen::_on_splitter_moved() {
    if (_is_right_panel_collapsed || !editor_splitter) {
        return;
    }
    _apply_tab_elide(editor_splitter->sizes().value(1));
}

int ProposalMakerScreen::_right_panel_comfortable_width() const {
    int StripWidth = 0;
    if (right_tabs && right_panel_frame) {
        const QTabBar* Bar = right_tabs->tabBar();
        const QMargins Margins = right_panel_frame->layout()->contentsMargins();
        StripWidth =
            std::max(Bar->sizeHint().width(), Bar->minimumSizeHint().width()) + Margins.left() + Margins.right();
    }
    return std::max(RIGHT_PANEL_MIN_WIDTH, StripWidth);
}

int ProposalMakerScreen::_default_right_panel_width() const {
    return std::max(RIGHT_PANEL_DEFAULT_WIDTH, _right_panel_comfortable_width());
}

int ProposalMakerScreen::_right_panel_floor() const {
    return right_panel_frame ? std::max(RIGHT_PANEL_DRAG_MIN_WIDTH, right_panel_frame->minimumWidth())
                             : RIGHT_PANEL_DRAG_MIN_WIDTH;
}

int ProposalMakerScreen::_clamped_panel_width(int Width) const {
    const int Total = editor_splitter ? editor_splitter->width() - editor_splitter->handleWidth() : 0;
    return std::max(_right_panel_floor(), std::min(Width, Total - EDITOR_PANE_MIN_WIDTH));
}

void ProposalMakerScreen::_apply_right_panel_floor() {
    right_panel_frame->setMinimumWidth(RIGHT_PANEL_DRAG_MIN_WIDTH);
    _apply_tab_elide();
}

void ProposalMakerScreen::_apply_tab_elide(std::optional<int> Width) {
    if (!right_tabs) {
        return;
    }
    int PanelWidth = Width.value_or(editor_splitter ? editor_splitter->sizes().value(1) : 0);
    if (PanelWidth <= 0) {
        PanelWidth = _right_panel_comfortable_width();
    }
    QTabBar* Bar = right_tabs->tabBar();
    const Qt::TextElideMode Mode = PanelWidth >= _right_panel_comfortable_width() ? Qt::ElideNone : Qt::ElideRight;
    if (Bar->elideMode() != Mode) {
        Bar->setElideMode(Mode);
    }
}

std::pair<int, int> ProposalMakerScreen::default_split_sizes(int Total) const {
    Total = std::max(Total, 0);
    const int Floor = _right_panel_floor();
    const int Share = static_cast<int>(std::rint(Total * RIGHT_PANEL_SHARE_PERCENT / 100.0));
    int Panel = std::max({Share, _right_panel_comfortable_width(), Floor});
    Panel = std::min(Panel, Total - EDITOR_PANE_MIN_WIDTH);
    Panel = std::max(Panel, Floor);
    return {std::max(Total - Panel, 0), Panel};
}

void ProposalMakerScreen::_schedule_default_split() {
    _is_default_split_pending = true;
    QTimer::singleShot(0, this, [this] { _apply_default_split(); });
}

void ProposalMakerScreen::_apply_default_split() {
    if (!_is_alive() || !editor_splitter || !editor_splitter->isVisible()) {
        return;
    }
    const int Total = editor_splitter->width() - editor_splitter->handleWidth();
    if (Total <= 0) {
        return;
    }
    _is_default_split_pending = false;
    if (_is_right_panel_collapsed) {
        return;
    }
    const auto [EditorWidth, PanelWidth] = default_split_sizes(Total);
    editor_splitter->setSizes({EditorWidth, PanelWidth});
    _apply_tab_elide(PanelWidth);
}
