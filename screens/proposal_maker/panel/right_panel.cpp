// The right panel beside the editor: the splitter, the panel's frame and tabs, its tab
// labels on the strip and on the rail, the widths measured from its tab strip, eliding,
// the opening 70/30 split, collapsing to the rail and back, and the three remembered
// settings (mode, width, active tab).
#include "screens/proposal_maker/panel/right_panel.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLayout>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "desktop/look/font_manager.h"
#include "desktop/look/theme.h"
#include "screens/proposal_maker/chrome/chrome_style.h"
#include "screens/proposal_maker/maker_constants.h"
#include "screens/proposal_maker/maker_context.h"
#include "screens/proposal_maker/panel/panel_pages.h"
#include "screens/proposal_maker/panel/right_panel_rail.h"
#include "widgets/accessibility.h"
#include "widgets/hairline_splitter.h"
#include "widgets/interaction_polish.h"
#include "widgets/kit/widgets_common.h"
#include "widgets/panel_toggle_icons.h"

namespace {

// The ring a panel button shows once Tab reaches it, in place of Qt's faint dotted box.
QString panel_button_focus_rule() {
    return QStringLiteral("QPushButton:focus{border-color:") + COLORS["focus_ring"] +
           QStringLiteral("; border-radius:") + QString::number(TOOL_RADIUS_PX) + QStringLiteral("px;}");
}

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

// The shorter word a tab name takes in a panel too narrow for every name whole: the long
// name first, then, where even that does not fit, every name abbreviated. The whole name
// stays the tab's tooltip and what a screen reader says.
QString short_tab_name(const QString& Name, bool IsAbbreviated) {
    if (Name == DONOR_REQS_TAB_LABEL) {
        return QStringLiteral("Reqs");
    }
    if (!IsAbbreviated) {
        return Name;
    }
    if (Name == SECTIONS_TAB_LABEL) {
        return QStringLiteral("Sect.");
    }
    if (Name == TAB_LABEL_EMPTY) {
        return QStringLiteral("Budg.");
    }
    if (Name == ANSWERS_TAB_LABEL) {
        return QStringLiteral("Ans.");
    }
    return Name;
}

}  // namespace

std::pair<int, int> split_sizes_for(int Total, int Comfortable, int Floor) {
    Total = std::max(Total, 0);
    // Half to even: 382.5 gives 382, 385.5 gives 386.
    const int Share = static_cast<int>(std::nearbyint(Total * RIGHT_PANEL_SHARE_PERCENT / 100.0));
    int Panel = std::max({Share, Comfortable, Floor});
    Panel = std::min(Panel, std::max(Floor, Total - EDITOR_PANE_MIN_WIDTH));
    return {std::max(Total - Panel, 0), Panel};
}

int clamp_panel_width(const QVariant& Width, int Floor, int Available) {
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
    if (Available > 0) {
        Result = std::min(Result, std::max(Available, Floor));
    }
    return Result;
}

// ---- Construction ---------------------------------------------------------------------

RightPanel::RightPanel(MakerContext& Document, QWidget* PageView, QObject* Parent, PageMaker BudgetPage,
                       PageMaker AnswersPage)
    : QObject(Parent), _document(Document), _screen(Document.Screen) {
    _editor_splitter = _build_editor_splitter(PageView);
    if (BudgetPage) {
        _page_makers.insert(_budget_tab_index, std::move(BudgetPage));
    }
    if (AnswersPage) {
        _page_makers.insert(_answers_tab_index, std::move(AnswersPage));
    }
    _build_rail_column();
}

QWidget* RightPanel::page(int Index) {
    if (!_right_tabs || Index < 0 || Index >= _right_tabs->count()) {
        return nullptr;
    }
    if (!_page_makers.contains(Index)) {
        return _right_tabs->widget(Index);
    }
    const PageMaker Make = _page_makers.take(Index);
    QWidget* const Waiting = _right_tabs->widget(Index);
    QWidget* const Page = Make();
    if (Page == nullptr || Page == Waiting) {
        return Waiting;
    }
    QTabBar* Bar = _right_tabs->tabBar();
    const QString Text = _right_tabs->tabText(Index);
    const QString ToolTip = _right_tabs->tabToolTip(Index);
    const QString Said = Bar->accessibleTabName(Index);
    const int Current = _right_tabs->currentIndex();
    {
        // The page changes, not the tab the writer looks at.
        const QSignalBlocker Blocker(_right_tabs);
        _right_tabs->removeTab(Index);
        _right_tabs->insertTab(Index, Page, Text);
        _right_tabs->setTabToolTip(Index, ToolTip);
        Bar->setAccessibleTabName(Index, Said);
        _right_tabs->setCurrentIndex(Current);
    }
    Page->setContentsMargins(Waiting->contentsMargins());
    Page->setEnabled(Waiting->isEnabled());
    // A page made late joins the window's Tab ring at its end: Tab meets it after the tabs.
    follow_in_tab_order(Bar, {Page});
    Waiting->deleteLater();
    _fit_tabs_to_current_page();
    return Page;
}

bool RightPanel::_is_alive() const {
    return _document.is_alive();
}

QSplitter* RightPanel::_build_editor_splitter(QWidget* Editor) {
    QSplitter* Splitter = make_splitter(Qt::Horizontal);
    Splitter->setObjectName(QStringLiteral("ProposalEditorSplitter"));

    _editor_area = new QWidget;
    _editor_area->setObjectName(QStringLiteral("ProposalEditorArea"));
    auto* EditorAreaLayout = new QVBoxLayout(_editor_area);
    EditorAreaLayout->setContentsMargins(0, 0, 0, 0);
    EditorAreaLayout->setSpacing(0);
    auto* InnerRow = new QHBoxLayout;
    InnerRow->setContentsMargins(0, 0, 0, 0);
    InnerRow->setSpacing(0);
    InnerRow->addWidget(Editor, 1);
    EditorAreaLayout->addLayout(InnerRow, 1);
    _editor_area->setMinimumWidth(EDITOR_PANE_SQUEEZED_WIDTH);
    Splitter->addWidget(_editor_area);

    auto* Frame = new QFrame;
    Frame->setObjectName(QStringLiteral("ProposalSidePanel"));
    Frame->setStyleSheet(QStringLiteral("QFrame#ProposalSidePanel{background:") + COLORS["chrome"] +
                         QStringLiteral("; border:none; border-radius:0px;}"));
    Frame->setMinimumWidth(RIGHT_PANEL_DRAG_MIN_WIDTH);
    auto* RightLayout = new QVBoxLayout(Frame);
    RightLayout->setContentsMargins(6, 6, 6, 6);

    _collapse_panel_button = new QPushButton;
    _collapse_panel_button->setObjectName(QStringLiteral("CollapsePanelButton"));
    _collapse_panel_button->setIcon(PanelToggleIconFactory::state_icon(RIGHT_PANEL_TOGGLE_ICON_PX, false));
    _collapse_panel_button->setIconSize(QSize(RIGHT_PANEL_TOGGLE_ICON_PX, RIGHT_PANEL_TOGGLE_ICON_PX));
    _collapse_panel_button->setFixedSize(RIGHT_PANEL_TOGGLE_BUTTON_PX, RIGHT_PANEL_TOGGLE_BUTTON_PX);
    _collapse_panel_button->setCursor(Qt::PointingHandCursor);
    _collapse_panel_button->setStyleSheet(
        QStringLiteral("QPushButton{border:2px solid transparent; outline:none; background:transparent; color:") +
        COLORS["text_muted"] + QStringLiteral("; font-size:") + QString::number(FONTS["medium"]) +
        QStringLiteral("px;}QPushButton:hover{background:") + COLORS["surface_alt"] +
        QStringLiteral("; border-color:") + COLORS["border"] + QStringLiteral("; border-radius:") +
        QString::number(TOOL_RADIUS_PX) + QStringLiteral("px;}") + panel_button_focus_rule());
    name_control(_collapse_panel_button, QStringLiteral("Collapse panel"),
                 QStringLiteral("Collapses the panel to a rail that still shows every tab name"));
    _collapse_panel_button->setToolTip(QStringLiteral("Collapse panel to the rail"));
    connect(_collapse_panel_button, &QPushButton::clicked, this, [this] { collapse_right_panel(true); });

    _collapse_row = new QWidget;
    auto* CollapseRow = new QHBoxLayout(_collapse_row);
    CollapseRow->setContentsMargins(0, 0, 0, 0);
    CollapseRow->setSpacing(0);
    CollapseRow->addStretch(1);
    CollapseRow->addWidget(_collapse_panel_button);
    RightLayout->addWidget(_collapse_row);

    _right_tabs = new HoverBoldTabWidget;
    _right_tabs->setObjectName(QStringLiteral("ProposalRightTabs"));
    _right_tabs->setStyleSheet(screen_style::_side_tabs_stylesheet());

    // The Budget and Answers pages come with their features, made when their tab first
    // shows; until then, and without a feature, an empty page stands under the label.
    _sections_panel = new SectionsPanel;
    _sections_panel->setObjectName(QStringLiteral("SectionsPanel"));
    _donor_reqs_panel = new DonorReqsPanel;
    _donor_reqs_panel->setObjectName(QStringLiteral("DonorReqsPanel"));
    auto* BudgetWaiting = new QWidget;
    auto* AnswersWaiting = new QWidget;
    _right_tabs->addTab(_sections_panel, SECTIONS_TAB_LABEL);
    _right_tabs->addTab(_donor_reqs_panel, DONOR_REQS_TAB_LABEL);
    _right_tabs->addTab(BudgetWaiting, TAB_LABEL_EMPTY);
    _right_tabs->addTab(AnswersWaiting, ANSWERS_TAB_LABEL);
    _right_tabs->tabBar()->setUsesScrollButtons(false);
    _right_tabs->tabBar()->setDrawBase(false);
    for (QWidget* Page :
         std::initializer_list<QWidget*>{_sections_panel, _donor_reqs_panel, BudgetWaiting, AnswersWaiting}) {
        Page->setContentsMargins(8, 8, 8, 8);
    }
    _right_tabs->tabBar()->setElideMode(Qt::ElideNone);
    _donor_reqs_tab_index = _right_tabs->indexOf(_donor_reqs_panel);
    _budget_tab_index = _right_tabs->indexOf(BudgetWaiting);
    _answers_tab_index = _right_tabs->indexOf(AnswersWaiting);
    for (int Index = 0; Index < _right_tabs->count(); ++Index) {
        _tab_names.append(_right_tabs->tabText(Index));
    }
    RightLayout->addWidget(_right_tabs);

    _right_panel_frame = Frame;
    Splitter->addWidget(Frame);
    Splitter->setStretchFactor(0, 70);
    Splitter->setStretchFactor(1, 30);
    Splitter->setCollapsible(1, false);
    Splitter->setCollapsible(0, false);

    connect(Splitter, &QSplitter::splitterMoved, this, [this] { on_splitter_moved(); });
    // A double-click on the handle toggles the panel; a drag past its floor collapses it.
    _splitter_gestures = new SplitterHandleGestures(Splitter->handle(1), 0, std::nullopt, this);
    connect(_splitter_gestures, &SplitterHandleGestures::DoubleClicked, this, &RightPanel::toggle_right_panel);
    connect(_splitter_gestures, &SplitterHandleGestures::DraggedPastThreshold, this,
            [this] { collapse_right_panel(true); });
    connect(_right_tabs, &QTabWidget::currentChanged, this, &RightPanel::_on_right_tab_changed);
    _fit_tabs_to_current_page();
    _apply_right_panel_floor();
    return Splitter;
}

void RightPanel::_build_rail_column() {
    _right_panel_rail = new RightPanelRail;
    connect(_right_panel_rail, &RightPanelRail::TabActivated, this, &RightPanel::_on_rail_tab_activated);

    _right_rail_column = new QWidget;
    _right_rail_column->setObjectName(QStringLiteral("RightRailColumn"));
    auto* RailColumn = new QVBoxLayout(_right_rail_column);
    RailColumn->setContentsMargins(0, 0, 0, 0);
    RailColumn->setSpacing(4);

    _expand_panel_button = new QPushButton;
    _expand_panel_button->setObjectName(QStringLiteral("ExpandPanelButton"));
    _expand_panel_button->setIcon(PanelToggleIconFactory::state_icon(RIGHT_RAIL_TOGGLE_ICON_PX, true));
    _expand_panel_button->setIconSize(QSize(RIGHT_RAIL_TOGGLE_ICON_PX, RIGHT_RAIL_TOGGLE_ICON_PX));
    _expand_panel_button->setFixedSize(RAIL_WIDTH_PX, RAIL_WIDTH_PX);
    _expand_panel_button->setCursor(Qt::PointingHandCursor);
    _expand_panel_button->setStyleSheet(
        QStringLiteral("QPushButton{border:2px solid transparent; outline:none; background:transparent;}"
                       "QPushButton:hover{background:") +
        COLORS["surface"] + QStringLiteral("; border-color:") + COLORS["border"] + QStringLiteral("; border-radius:") +
        QString::number(TOOL_RADIUS_PX) + QStringLiteral("px;}") + panel_button_focus_rule());
    name_control(_expand_panel_button, QStringLiteral("Expand panel"),
                 QStringLiteral("Reopens the side panel on the tab it last showed"));
    _expand_panel_button->setToolTip(QStringLiteral("Expand panel"));
    connect(_expand_panel_button, &QPushButton::clicked, this, [this] { expand_right_panel(); });

    RailColumn->addWidget(_expand_panel_button);
    RailColumn->addWidget(_right_panel_rail);
    RailColumn->addStretch(1);
}

// ---- Labels ---------------------------------------------------------------------------

void RightPanel::set_tab_label(int Index, const QString& Label) {
    if (!_is_alive() || !_right_tabs) {
        return;
    }
    // The same label again (a judgment or a total told anew) leaves the strip as it is.
    if (const auto Shown = _tab_state_labels.constFind(Index); Shown != _tab_state_labels.cend() && *Shown == Label) {
        return;
    }
    _tab_state_labels[Index] = Label;
    if (_right_panel_rail) {
        _right_panel_rail->set_labels(tab_labels());
    }
    // The strip shows the new label in the fit the panel's width asks.
    _apply_right_panel_floor();
    // A label that grew widens the panel to the labels again, as a larger window does.
    if (!_is_default_split_pending_flag) {
        _widen_to_strip();
        apply_tab_elide();
    }
}

QString RightPanel::_full_label(int Index) const {
    const QString Stored = _tab_state_labels.value(Index);
    return Stored.isEmpty() ? _tab_names.value(Index) : Stored;
}

QStringList RightPanel::tab_labels() const {
    QStringList Labels;
    if (!_right_tabs) {
        return Labels;
    }
    for (int Index = 0; Index < _right_tabs->count(); ++Index) {
        Labels.append(_full_label(Index));
    }
    return Labels;
}

void RightPanel::_show_strip_fit(StripFit Fit) {
    QTabBar* Bar = _right_tabs->tabBar();
    bool IsChanged = Fit != _strip_fit;
    if (Fit != _strip_fit) {
        Bar->setStyleSheet(Fit == StripFit::Whole ? QString() : screen_style::_side_tabs_tight_sides_stylesheet());
        _strip_fit = Fit;
    }
    for (int Index = 0; Index < _right_tabs->count(); ++Index) {
        const TabStateLabel Parts = split_tab_state_label(_full_label(Index));
        const QString Name = Fit == StripFit::Whole || Fit == StripFit::TightSides
                                 ? Parts.Name
                                 : short_tab_name(Parts.Name, Fit == StripFit::AbbreviatedNames);
        const QString Text = Parts.NeedsAttention ? Name + QStringLiteral(" ") + TAB_ATTENTION_DOT : Name;
        if (_right_tabs->tabText(Index) != Text) {
            _right_tabs->setTabText(Index, Text);
            IsChanged = true;
        }
        // A screen reader says what the dot means, not the dot, and the whole name of a tab
        // that shows its short one; the tooltip tells the same.
        const QString Said = Parts.State.isEmpty() ? Parts.Name : Parts.Name + QStringLiteral(" \u2014 ") + Parts.State;
        const bool IsSaid = _tab_state_labels.contains(Index) || Name != Parts.Name;
        _right_tabs->setTabToolTip(Index, IsSaid ? Said : QString());
        Bar->setAccessibleTabName(Index, IsSaid ? Said : QString());
    }
    // The tab widget places its bar again at the bar's new width at once; left to itself it
    // could keep the bar at the width of a fit shown before.
    if (IsChanged) {
        QEvent Request(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(_right_tabs, &Request);
    }
}

int RightPanel::_measure_strip_at(StripFit Fit) {
    _show_strip_fit(Fit);
    return _measure_right_panel_strip();
}

// ---- Widths ---------------------------------------------------------------------------

int RightPanel::_measure_right_panel_strip() {
    QTabBar* Bar = _right_tabs->tabBar();
    // Measured in the font and padding that the stylesheets give the strip.
    Bar->ensurePolished();
    int Width = 0;
    {
        const ElideModeGuard Guard(Bar, Qt::ElideNone);
        Width = std::max(Bar->sizeHint().width(), Bar->minimumSizeHint().width());
    }
    const QMargins Margins = _right_panel_frame->layout()->contentsMargins();
    return Width + Margins.left() + Margins.right();
}

int RightPanel::_measure_compressed_right_panel_strip() {
    QTabBar* Bar = _right_tabs->tabBar();
    Bar->ensurePolished();
    int Width = 0;
    {
        const ElideModeGuard Guard(Bar, Qt::ElideRight);
        Width = Bar->minimumSizeHint().width();
    }
    const QMargins Margins = _right_panel_frame->layout()->contentsMargins();
    return Width + Margins.left() + Margins.right();
}

void RightPanel::_apply_right_panel_floor() {
    if (!_right_tabs || !_right_panel_frame) {
        return;
    }
    const StripFit Shown = _strip_fit;
    _abbreviated_names_strip_width = _measure_strip_at(StripFit::AbbreviatedNames);
    _short_names_strip_width = _measure_strip_at(StripFit::ShortNames);
    _tight_sides_strip_width = _measure_strip_at(StripFit::TightSides);
    _right_panel_strip_width = _measure_strip_at(StripFit::Whole);
    _right_panel_drag_floor = std::max(RIGHT_PANEL_DRAG_MIN_WIDTH, _measure_compressed_right_panel_strip());
    _show_strip_fit(Shown);
    _right_panel_frame->setMinimumWidth(_right_panel_drag_floor);
    apply_tab_elide();
}

int RightPanel::_right_panel_floor() const {
    return std::max(RIGHT_PANEL_DRAG_MIN_WIDTH, _right_panel_drag_floor);
}

int RightPanel::_right_panel_comfortable_width() const {
    return std::max(RIGHT_PANEL_MIN_WIDTH, _right_panel_strip_width);
}

int RightPanel::_default_right_panel_width() const {
    return std::max(RIGHT_PANEL_DEFAULT_WIDTH, _right_panel_comfortable_width());
}

int RightPanel::_panel_width() const {
    if (!_editor_splitter) {
        return 0;
    }
    const QList<int> Sizes = _editor_splitter->sizes();
    return Sizes.size() < 2 ? 0 : Sizes.at(1);
}

int RightPanel::_clamped_panel_width(const QVariant& Width) const {
    const int Available =
        _editor_splitter ? _editor_splitter->width() - EDITOR_PANE_MIN_WIDTH - _editor_splitter->handleWidth() : 0;
    return clamp_panel_width(Width, _right_panel_floor(), Available);
}

// ---- Eliding --------------------------------------------------------------------------

void RightPanel::apply_tab_elide(std::optional<int> Width) {
    if (!_right_tabs) {
        return;
    }
    int PanelWidth = Width ? *Width : _panel_width();
    if (!Width && PanelWidth == 0) {
        PanelWidth = _right_panel_comfortable_width();
    }
    QTabBar* Bar = _right_tabs->tabBar();
    // A label is never cut: its state mark ends it. Narrower than the whole strip, the tabs
    // narrow their sides, then the long name takes its short word, then every name its
    // abbreviation; only a panel dragged narrower still gives way by scrolling, each label
    // whole.
    const std::pair<StripFit, int> Fits[] = {
        {StripFit::Whole, _right_panel_strip_width},
        {StripFit::TightSides, _tight_sides_strip_width},
        {StripFit::ShortNames, _short_names_strip_width},
        {StripFit::AbbreviatedNames, _abbreviated_names_strip_width},
    };
    auto [Fit, FitWidth] = Fits[std::size(Fits) - 1];
    for (const auto& [Each, EachWidth] : Fits) {
        if (PanelWidth >= EachWidth) {
            Fit = Each;
            FitWidth = EachWidth;
            break;
        }
    }
    _show_strip_fit(Fit);
    const bool IsTight = PanelWidth < FitWidth;
    if (Bar->elideMode() != Qt::ElideNone) {
        Bar->setElideMode(Qt::ElideNone);
    }
    if (Bar->usesScrollButtons() != IsTight) {
        Bar->setUsesScrollButtons(IsTight);
    }
}

void RightPanel::on_screen_resized() {
    if (_is_default_split_pending_flag) {
        _apply_default_split();
    } else {
        _widen_to_strip();
    }
    if (_right_panel_frame) {
        apply_tab_elide();
    }
}

void RightPanel::_widen_to_strip() {
    if (!_editor_splitter || !_right_panel_frame || is_right_panel_collapsed() ||
        !_right_panel_frame->isVisibleTo(_screen)) {
        return;
    }
    const int Width = _panel_width();
    if (Width <= 0 || Width >= _right_panel_strip_width) {
        return;
    }
    // A width the writer dragged to below the labels' stays as chosen.
    if (const std::optional<int> Stored = whole_number(QSettings().value(RIGHT_PANEL_WIDTH_SETTINGS_KEY));
        Stored && *Stored < _right_panel_strip_width) {
        return;
    }
    const int Total = _editor_splitter->width() - _editor_splitter->handleWidth();
    const int Spare = Total - Width - EDITOR_PANE_MIN_WIDTH;
    if (Spare <= 0) {
        return;
    }
    const int Wanted = std::min(_right_panel_strip_width, Width + Spare);
    _editor_splitter->setSizes({Total - Wanted, Wanted});
}

// ---- The opening split ----------------------------------------------------------------

std::pair<int, int> RightPanel::default_split_sizes(int Total) const {
    return split_sizes_for(Total, _right_panel_comfortable_width(), _right_panel_floor());
}

void RightPanel::schedule_default_split() {
    _is_default_split_pending_flag = true;
    QTimer::singleShot(0, this, [this] { _apply_default_split(); });
}

void RightPanel::_apply_default_split() {
    if (!_is_alive() || !_editor_splitter || !_editor_splitter->isVisibleTo(_screen)) {
        return;
    }
    if (is_right_panel_collapsed()) {
        _is_default_split_pending_flag = false;
        return;
    }
    const int Total = _editor_splitter->width() - _editor_splitter->handleWidth();
    if (Total <= 0) {
        return;
    }
    _is_default_split_pending_flag = false;
    const auto [EditorWidth, PanelWidth] = default_split_sizes(Total);
    _editor_splitter->setSizes({EditorWidth, PanelWidth});
    apply_tab_elide(PanelWidth);
}

// ---- Collapse and expand --------------------------------------------------------------

void RightPanel::collapse_right_panel(bool IsRemembered) {
    if (is_right_panel_collapsed()) {
        return;
    }
    QSettings Settings;
    const int Width = _panel_width();
    if (Width >= _right_panel_floor()) {
        Settings.setValue(RIGHT_PANEL_WIDTH_SETTINGS_KEY, Width);
    }
    _is_right_panel_collapsed = true;
    _right_panel_rail->set_labels(tab_labels());
    _right_panel_rail->setCurrentIndex(_right_tabs->currentIndex());
    apply_right_panel_mode();
    if (IsRemembered) {
        Settings.setValue(RIGHT_PANEL_COLLAPSED_SETTINGS_KEY, true);
    }
}

void RightPanel::expand_right_panel(std::optional<int> TabIndex) {
    _is_right_panel_collapsed = false;
    apply_right_panel_mode();
    // The rail column has just left the body row: lay the row out now, so the width
    // shared below is the splitter's own and the panel reopens at the stored width
    // rather than wider by the rail's.
    if (QWidget* Row = _right_rail_column ? _right_rail_column->parentWidget() : nullptr; Row && Row->layout()) {
        Row->layout()->activate();
    }
    if (TabIndex && *TabIndex >= 0 && *TabIndex < _right_tabs->count()) {
        _right_tabs->setCurrentIndex(*TabIndex);
    }
    QSettings Settings;
    // A stored width that is not a whole number reads as none stored.
    const std::optional<int> Stored = whole_number(Settings.value(RIGHT_PANEL_WIDTH_SETTINGS_KEY));
    const int Width = _clamped_panel_width(Stored ? *Stored : _default_right_panel_width());
    // The handle's own width is left out of the share, so the panel gets exactly Width.
    const int Total = _editor_splitter->width() > 0 ? _editor_splitter->width() - _editor_splitter->handleWidth()
                                                    : EDITOR_PANE_MIN_WIDTH + Width;
    _editor_splitter->setSizes({std::max(Total - Width, EDITOR_PANE_MIN_WIDTH), Width});
    apply_tab_elide(Width);
    Settings.setValue(RIGHT_PANEL_COLLAPSED_SETTINGS_KEY, false);
    if (QWidget* Page = _right_tabs->currentWidget()) {
        Page->setFocus(Qt::OtherFocusReason);
    }
}

void RightPanel::toggle_right_panel() {
    if (is_right_panel_collapsed()) {
        expand_right_panel();
    } else {
        collapse_right_panel(true);
    }
}

void RightPanel::_on_rail_tab_activated(int TabIndex) {
    expand_right_panel(TabIndex);
}

// ---- Following the writer -------------------------------------------------------------

void RightPanel::_fit_tabs_to_current_page() {
    // A tab's page asks for its height only while it shows: a page behind another (the
    // budget's, say) never holds the window taller than a short screen.
    for (int Index = 0; Index < _right_tabs->count(); ++Index) {
        QWidget* Page = _right_tabs->widget(Index);
        QSizePolicy Policy = Page->sizePolicy();
        Policy.setVerticalPolicy(Index == _right_tabs->currentIndex() ? QSizePolicy::Preferred : QSizePolicy::Ignored);
        Page->setSizePolicy(Policy);
    }
}

void RightPanel::_on_right_tab_changed(int TabIndex) {
    // A tab shown for the first time gets its page.
    page(TabIndex);
    _fit_tabs_to_current_page();
    QSettings().setValue(RIGHT_PANEL_ACTIVE_TAB_SETTINGS_KEY, TabIndex);
    if (_right_panel_rail && TabIndex >= 0 && TabIndex < _right_panel_rail->count()) {
        _right_panel_rail->setCurrentIndex(TabIndex);
    }
}

void RightPanel::on_splitter_moved() {
    if (is_right_panel_collapsed()) {
        return;
    }
    // The pane may be squeezed below its minimum only by a window too narrow for both; a
    // drag never takes it there while the panel can give the width back.
    const QList<int> Sizes = _editor_splitter->sizes();
    if (Sizes.size() == 2 && Sizes.at(0) < EDITOR_PANE_MIN_WIDTH) {
        const int Total = Sizes.at(0) + Sizes.at(1);
        const int Panel = std::max(_right_panel_floor(), Total - EDITOR_PANE_MIN_WIDTH);
        if (Panel < Sizes.at(1)) {
            const QSignalBlocker Quiet(_editor_splitter);
            _editor_splitter->setSizes({Total - Panel, Panel});
        }
    }
    const int Width = _panel_width();
    apply_tab_elide(Width);
    if (Width >= _right_panel_floor()) {
        QSettings().setValue(RIGHT_PANEL_WIDTH_SETTINGS_KEY, Width);
    }
}

// ---- Restoring and showing ------------------------------------------------------------

void RightPanel::restore_right_panel_state() {
    _right_panel_rail->set_labels(tab_labels());
    QSettings Settings;
    const int SavedTab = whole_number(Settings.value(RIGHT_PANEL_ACTIVE_TAB_SETTINGS_KEY)).value_or(0);
    if (SavedTab >= 0 && SavedTab < _right_tabs->count()) {
        _right_tabs->setCurrentIndex(SavedTab);
        _right_panel_rail->setCurrentIndex(SavedTab);
    }
    const QString Collapsed = Settings.value(RIGHT_PANEL_COLLAPSED_SETTINGS_KEY, false).toString().toLower();
    _is_right_panel_collapsed = Collapsed == QStringLiteral("true") || Collapsed == QStringLiteral("1");
    apply_right_panel_mode();
}

void RightPanel::apply_right_panel_mode() {
    if (!_editor_splitter) {
        return;
    }
    const bool HasProposalOpen = _editor_splitter->isVisibleTo(_screen);
    if (_right_panel_frame) {
        _right_panel_frame->setVisible(HasProposalOpen && !_is_right_panel_collapsed);
    }
    if (_right_panel_rail) {
        _right_panel_rail->setVisible(HasProposalOpen && _is_right_panel_collapsed);
    }
    if (_right_rail_column) {
        _right_rail_column->setVisible(HasProposalOpen && _is_right_panel_collapsed);
    }
}

// ---- Tab labels -----------------------------------------------------------------------

TabStateLabel split_tab_state_label(const QString& Label) {
    const QString Text = Label.trimmed();
    if (Text.endsWith(QChar(0x26A0))) {
        return {Text.chopped(1).trimmed(), true, QStringLiteral("does not add up")};
    }
    if (Text.endsWith(QLatin1Char(')')) && Text.contains(QLatin1Char('('))) {
        const qsizetype Open = Text.lastIndexOf(QLatin1Char('('));
        const QString Name = Text.left(Open).trimmed();
        const QString State = Text.mid(Open + 1).chopped(1).trimmed();
        const qsizetype Slash = State.indexOf(QLatin1Char('/'));
        if (Slash < 0) {
            return {Name, false, State};
        }
        const QString Met = State.left(Slash);
        const QString Total = State.mid(Slash + 1);
        bool IsMetNumber = false;
        bool IsTotalNumber = false;
        const long long MetCount = Met.trimmed().toLongLong(&IsMetNumber);
        const long long TotalCount = Total.trimmed().toLongLong(&IsTotalNumber);
        const bool NeedsAttention = IsMetNumber && IsTotalNumber && MetCount < TotalCount;
        return {Name, NeedsAttention, Met + QStringLiteral(" of ") + Total + QStringLiteral(" met")};
    }
    return {Text, false, QString()};
}
