// The right panel beside the editor: its tab labels on the strip and on the rail, the
// widths measured from its tab strip, eliding, the opening 70/30 split, collapsing to the
// rail and back, and the three remembered settings (mode, width, active tab).
#include <QFrame>
#include <QLayout>
#include <QSettings>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "screens/proposal_maker/screen.h"

namespace {

// A settings value read as a whole number: an int, or text of one; nothing else.
std::optional<int> whole_number(const QVariant& Value) {
    if (!Value.isValid() || Value.isNull()) {
        return std::nullopt;
    }
    bool IsNumber = false;
    const int Number = Value.toString().trimmed().toInt(&IsNumber);
    return IsNumber ? std::optional<int>(Number) : std::nullopt;
}

// Restores the bar's elide mode when a measurement ends, also by an exception.
class ElideModeGuard {
public:
    ElideModeGuard(QTabBar* Bar_, Qt::TextElideMode Mode) : _bar(Bar_), _saved(Bar_->elideMode()) {
        _bar->setElideMode(Mode);
    }
    ~ElideModeGuard() { _bar->setElideMode(_saved); }
    ElideModeGuard(const ElideModeGuard&) = delete;
    ElideModeGuard& operator=(const ElideModeGuard&) = delete;

private:
    QTabBar* _bar;
    Qt::TextElideMode _saved;
};

}  // namespace

// ---- Labels ---------------------------------------------------------------------------

void ProposalMakerScreen::_set_tab_label(int Index, const QString& Label) {
    if (!_is_alive() || !right_tabs) {
        return;
    }
    _tab_state_labels[Index] = Label;
    const TabStateLabel Parts = split_tab_state_label(Label);
    right_tabs->setTabText(Index,
                           Parts.NeedsAttention ? Parts.Name + QStringLiteral(" ") + TAB_ATTENTION_DOT : Parts.Name);
    right_tabs->setTabToolTip(
        Index, Parts.State.isEmpty() ? Parts.Name : Parts.Name + QStringLiteral(" \u2014 ") + Parts.State);
    if (right_panel_rail) {
        right_panel_rail->set_labels(_tab_labels());
    }
    _apply_right_panel_floor();
}

QStringList ProposalMakerScreen::_tab_labels() const {
    QStringList Labels;
    if (!right_tabs) {
        return Labels;
    }
    for (int Index = 0; Index < right_tabs->count(); ++Index) {
        const QString Stored = _tab_state_labels.value(Index);
        Labels.append(Stored.isEmpty() ? right_tabs->tabText(Index) : Stored);
    }
    return Labels;
}

// ---- Widths ---------------------------------------------------------------------------

int ProposalMakerScreen::_measure_right_panel_strip() {
    QTabBar* Bar = right_tabs->tabBar();
    // Measured in the font and padding that the stylesheets give the strip.
    Bar->ensurePolished();
    int Width = 0;
    {
        const ElideModeGuard Guard(Bar, Qt::ElideNone);
        Width = std::max(Bar->sizeHint().width(), Bar->minimumSizeHint().width());
    }
    const QMargins Margins = right_panel_frame->layout()->contentsMargins();
    return Width + Margins.left() + Margins.right();
}

int ProposalMakerScreen::_measure_compressed_right_panel_strip() {
    QTabBar* Bar = right_tabs->tabBar();
    Bar->ensurePolished();
    int Width = 0;
    {
        const ElideModeGuard Guard(Bar, Qt::ElideRight);
        Width = Bar->minimumSizeHint().width();
    }
    const QMargins Margins = right_panel_frame->layout()->contentsMargins();
    return Width + Margins.left() + Margins.right();
}

void ProposalMakerScreen::_apply_right_panel_floor() {
    if (!right_tabs || !right_panel_frame) {
        return;
    }
    _right_panel_strip_width = _measure_right_panel_strip();
    _right_panel_drag_floor = std::max(RIGHT_PANEL_DRAG_MIN_WIDTH, _measure_compressed_right_panel_strip());
    right_panel_frame->setMinimumWidth(_right_panel_drag_floor);
    _apply_tab_elide();
}

int ProposalMakerScreen::_right_panel_floor() const {
    return std::max(RIGHT_PANEL_DRAG_MIN_WIDTH, _right_panel_drag_floor);
}

int ProposalMakerScreen::_right_panel_comfortable_width() const {
    return std::max(RIGHT_PANEL_MIN_WIDTH, _right_panel_strip_width);
}

int ProposalMakerScreen::_default_right_panel_width() const {
    return std::max(RIGHT_PANEL_DEFAULT_WIDTH, _right_panel_comfortable_width());
}

int ProposalMakerScreen::_panel_width() const {
    if (!editor_splitter) {
        return 0;
    }
    const QList<int> Sizes = editor_splitter->sizes();
    return Sizes.size() < 2 ? 0 : Sizes.at(1);
}

int ProposalMakerScreen::_clamped_panel_width(const QVariant& Width) const {
    const int Floor = _right_panel_floor();
    // A value that is not a whole number reads as none (0); a fraction is truncated.
    int Result = 0;
    if (Width.isValid() && !Width.isNull()) {
        bool IsNumber = false;
        const double Number = Width.toString().trimmed().toDouble(&IsNumber);
        if (IsNumber && std::isfinite(Number)) {
            Result = static_cast<int>(std::clamp(std::trunc(Number), -1e9, 1e9));
        }
    }
    Result = std::max(Floor, Result);
    const int Available =
        editor_splitter ? editor_splitter->width() - EDITOR_PANE_MIN_WIDTH - editor_splitter->handleWidth() : 0;
    if (Available > 0) {
        Result = std::min(Result, std::max(Available, Floor));
    }
    return Result;
}

// ---- Eliding --------------------------------------------------------------------------

void ProposalMakerScreen::_apply_tab_elide(std::optional<int> Width) {
    if (!right_tabs) {
        return;
    }
    int PanelWidth = Width ? *Width : _panel_width();
    if (!Width && PanelWidth == 0) {
        PanelWidth = _right_panel_comfortable_width();
    }
    QTabBar* Bar = right_tabs->tabBar();
    const Qt::TextElideMode Mode = PanelWidth >= _right_panel_strip_width ? Qt::ElideNone : Qt::ElideRight;
    if (Bar->elideMode() != Mode) {
        Bar->setElideMode(Mode);
    }
}

// ---- The opening split ----------------------------------------------------------------

std::pair<int, int> ProposalMakerScreen::default_split_sizes(int Total) const {
    Total = std::max(Total, 0);
    // Half to even: 382.5 gives 382, 385.5 gives 386.
    const int Share = static_cast<int>(std::nearbyint(Total * RIGHT_PANEL_SHARE_PERCENT / 100.0));
    const int Floor = _right_panel_floor();
    int Panel = std::max({Share, _right_panel_comfortable_width(), Floor});
    Panel = std::min(Panel, std::max(Floor, Total - EDITOR_PANE_MIN_WIDTH));
    return {std::max(Total - Panel, 0), Panel};
}

void ProposalMakerScreen::_schedule_default_split() {
    _is_default_split_pending = true;
    QTimer::singleShot(0, this, [this] { _apply_default_split(); });
}

void ProposalMakerScreen::_apply_default_split() {
    if (!_is_alive() || !editor_splitter || !editor_splitter->isVisibleTo(this)) {
        return;
    }
    if (is_right_panel_collapsed()) {
        _is_default_split_pending = false;
        return;
    }
    const int Total = editor_splitter->width() - editor_splitter->handleWidth();
    if (Total <= 0) {
        return;
    }
    _is_default_split_pending = false;
    const auto [EditorWidth, PanelWidth] = default_split_sizes(Total);
    editor_splitter->setSizes({EditorWidth, PanelWidth});
    _apply_tab_elide(PanelWidth);
}

// ---- Collapse and expand --------------------------------------------------------------

void ProposalMakerScreen::collapse_right_panel(bool IsRemembered) {
    if (is_right_panel_collapsed()) {
        return;
    }
    QSettings Settings;
    const int Width = _panel_width();
    if (Width >= _right_panel_floor()) {
        Settings.setValue(RIGHT_PANEL_WIDTH_SETTINGS_KEY, Width);
    }
    _is_right_panel_collapsed = true;
    right_panel_rail->set_labels(_tab_labels());
    right_panel_rail->setCurrentIndex(right_tabs->currentIndex());
    _apply_right_panel_mode();
    if (IsRemembered) {
        Settings.setValue(RIGHT_PANEL_COLLAPSED_SETTINGS_KEY, true);
    }
}

void ProposalMakerScreen::expand_right_panel(std::optional<int> TabIndex) {
    _is_right_panel_collapsed = false;
    _apply_right_panel_mode();
    // The rail column has just left the body row: lay the row out now, so the width
    // shared below is the splitter's own and the panel reopens at the stored width
    // rather than wider by the rail's.
    if (body_stack && body_stack->layout()) {
        body_stack->layout()->activate();
    }
    if (TabIndex && *TabIndex >= 0 && *TabIndex < right_tabs->count()) {
        right_tabs->setCurrentIndex(*TabIndex);
    }
    QSettings Settings;
    // A stored width that is not a whole number reads as none stored.
    const std::optional<int> Stored = whole_number(Settings.value(RIGHT_PANEL_WIDTH_SETTINGS_KEY));
    const int Width = _clamped_panel_width(Stored ? *Stored : _default_right_panel_width());
    // The handle's own width is left out of the share, so the panel gets exactly Width.
    const int Total = editor_splitter->width() > 0 ? editor_splitter->width() - editor_splitter->handleWidth()
                                                   : EDITOR_PANE_MIN_WIDTH + Width;
    editor_splitter->setSizes({std::max(Total - Width, EDITOR_PANE_MIN_WIDTH), Width});
    _apply_tab_elide(Width);
    Settings.setValue(RIGHT_PANEL_COLLAPSED_SETTINGS_KEY, false);
    if (QWidget* Page = right_tabs->currentWidget()) {
        Page->setFocus(Qt::OtherFocusReason);
    }
}

void ProposalMakerScreen::toggle_right_panel() {
    if (is_right_panel_collapsed()) {
        expand_right_panel();
    } else {
        collapse_right_panel(true);
    }
}

void ProposalMakerScreen::_on_rail_tab_activated(int TabIndex) {
    expand_right_panel(TabIndex);
}

// ---- Following the writer -------------------------------------------------------------

void ProposalMakerScreen::_on_right_tab_changed(int TabIndex) {
    QSettings().setValue(RIGHT_PANEL_ACTIVE_TAB_SETTINGS_KEY, TabIndex);
    if (right_panel_rail && TabIndex >= 0 && TabIndex < right_panel_rail->count()) {
        right_panel_rail->setCurrentIndex(TabIndex);
    }
}

void ProposalMakerScreen::_on_splitter_moved() {
    if (is_right_panel_collapsed()) {
        return;
    }
    const int Width = _panel_width();
    _apply_tab_elide(Width);
    if (Width >= _right_panel_floor()) {
        QSettings().setValue(RIGHT_PANEL_WIDTH_SETTINGS_KEY, Width);
    }
}

// ---- Restoring and showing ------------------------------------------------------------

void ProposalMakerScreen::_restore_right_panel_state() {
    right_panel_rail->set_labels(_tab_labels());
    QSettings Settings;
    const int SavedTab = whole_number(Settings.value(RIGHT_PANEL_ACTIVE_TAB_SETTINGS_KEY)).value_or(0);
    if (SavedTab >= 0 && SavedTab < right_tabs->count()) {
        right_tabs->setCurrentIndex(SavedTab);
        right_panel_rail->setCurrentIndex(SavedTab);
    }
    const QString Collapsed = Settings.value(RIGHT_PANEL_COLLAPSED_SETTINGS_KEY, false).toString().toLower();
    _is_right_panel_collapsed = Collapsed == QStringLiteral("true") || Collapsed == QStringLiteral("1");
    _apply_right_panel_mode();
}

void ProposalMakerScreen::_apply_right_panel_mode() {
    if (!editor_splitter) {
        return;
    }
    const bool HasProposalOpen = editor_splitter->isVisibleTo(this);
    if (right_panel_frame) {
        right_panel_frame->setVisible(HasProposalOpen && !_is_right_panel_collapsed);
    }
    if (right_panel_rail) {
        right_panel_rail->setVisible(HasProposalOpen && _is_right_panel_collapsed);
    }
    if (right_rail_column) {
        right_rail_column->setVisible(HasProposalOpen && _is_right_panel_collapsed);
    }
}
