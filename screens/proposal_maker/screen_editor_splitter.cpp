// The working area: the page editor beside the right panel (a collapse row above four
// tabs), in a splitter that never squeezes the editor below its minimum width.
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QVBoxLayout>

#include "core/look/font_manager.h"
#include "core/look/theme.h"
#include "screens/proposal_maker/answers/answers_feature.h"
#include "screens/proposal_maker/budget/budget_feature.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/screen.h"
#include "widgets/accessibility.h"
#include "widgets/hairline_splitter.h"
#include "widgets/interaction_polish.h"
#include "widgets/panel_toggle_icons.h"

// Needs the budget and answers features in place, since their tab pages are fetched below. The
// widgets are made without a parent and get one when they are added to a layout, the tabs or the
// splitter. The caller has to place the returned splitter.
QSplitter* ProposalMakerScreen::_build_editor_splitter() {
    QSplitter* Splitter = make_splitter(Qt::Horizontal);

    editor_area = new QWidget;
    auto* EditorAreaLayout = new QVBoxLayout(editor_area);
    EditorAreaLayout->setContentsMargins(0, 0, 0, 0);
    EditorAreaLayout->setSpacing(0);
    auto* InnerRow = new QHBoxLayout;
    InnerRow->setContentsMargins(0, 0, 0, 0);
    InnerRow->setSpacing(0);
    editor = new ProposalEditor;
    InnerRow->addWidget(editor, 1);
    EditorAreaLayout->addLayout(InnerRow, 1);
    // Together with setCollapsible(0, false) below this is a firm floor: a drag of the handle
    // stops here.
    editor_area->setMinimumWidth(EDITOR_PANE_MIN_WIDTH);
    Splitter->addWidget(editor_area);

    auto* RightPanel = new QFrame;
    RightPanel->setObjectName(QStringLiteral("ProposalSidePanel"));
    // The rule names the object as well as the type. QLabel and other widgets derive from QFrame,
    // so a bare QFrame rule would also restyle those inside the panel.
    RightPanel->setStyleSheet(QStringLiteral("QFrame#ProposalSidePanel{background:") + COLORS["chrome"] +
                              QStringLiteral("; border:none; border-radius:0px;}"));
    RightPanel->setMinimumWidth(RIGHT_PANEL_DRAG_MIN_WIDTH);
    auto* RightLayout = new QVBoxLayout(RightPanel);
    RightLayout->setContentsMargins(6, 6, 6, 6);

    collapse_panel_button = new QPushButton;
    collapse_panel_button->setIcon(PanelToggleIconFactory::state_icon(RIGHT_PANEL_TOGGLE_ICON_PX, false));
    collapse_panel_button->setIconSize(QSize(RIGHT_PANEL_TOGGLE_ICON_PX, RIGHT_PANEL_TOGGLE_ICON_PX));
    collapse_panel_button->setFixedSize(RIGHT_PANEL_TOGGLE_BUTTON_PX, RIGHT_PANEL_TOGGLE_BUTTON_PX);
    collapse_panel_button->setCursor(Qt::PointingHandCursor);
    // The transparent border keeps its 1 px at rest, so hovering only colours it and the icon does
    // not shift.
    collapse_panel_button->setStyleSheet(
        QStringLiteral("QPushButton{border:1px solid transparent; background:transparent; color:") +
        COLORS["text_muted"] + QStringLiteral("; font-size:") + QString::number(FONTS["medium"]) +
        QStringLiteral("px;}QPushButton:hover{background:") + COLORS["surface_alt"] +
        QStringLiteral("; border-color:") + COLORS["border"] + QStringLiteral("; border-radius:") +
        QString::number(TOOL_RADIUS_PX) + QStringLiteral("px;}"));
    name_control(collapse_panel_button, QStringLiteral("Collapse panel"),
                 QStringLiteral("Collapses the panel to a rail that still shows every tab name"));
    collapse_panel_button->setToolTip(QStringLiteral("Collapse panel to the rail"));
    // The lambda drops the bool that clicked carries. Connected directly, its false would arrive
    // as IsRemembered and the collapse would not be remembered.
    connect(collapse_panel_button, &QPushButton::clicked, this, [this] { collapse_right_panel(true); });

    collapse_row = new QWidget;
    auto* CollapseRow = new QHBoxLayout(collapse_row);
    CollapseRow->setContentsMargins(0, 0, 0, 0);
    CollapseRow->setSpacing(0);
    // The stretch takes up the free width and pushes the button to the right edge.
    CollapseRow->addStretch(1);
    CollapseRow->addWidget(collapse_panel_button);
    RightLayout->addWidget(collapse_row);

    right_tabs = new HoverBoldTabWidget;
    right_tabs->setObjectName(QStringLiteral("ProposalRightTabs"));
    right_tabs->setStyleSheet(screen_style::_side_tabs_stylesheet());

    // The Budget and Answers pages are their features'.
    sections_panel = new SectionsPanel;
    donor_reqs_panel = new DonorReqsPanel;
    // The pages come from the features, so both must have been made by now. addTab below makes the
    // tab widget their parent.
    budget_panel = _parts.Budget->tab_page();
    answer_panel = _parts.Answers->tab_page();
    right_tabs->addTab(sections_panel, SECTIONS_TAB_LABEL);
    right_tabs->addTab(donor_reqs_panel, DONOR_REQS_TAB_LABEL);
    right_tabs->addTab(budget_panel, TAB_LABEL_EMPTY);
    right_tabs->addTab(answer_panel, ANSWERS_TAB_LABEL);
    // Without scroll buttons, and with eliding off below, all tab names stay whole and in view, so
    // longer names need a wider panel.
    right_tabs->tabBar()->setUsesScrollButtons(false);
    right_tabs->tabBar()->setDrawBase(false);
    for (QWidget* Page :
         std::initializer_list<QWidget*>{sections_panel, donor_reqs_panel, budget_panel, answer_panel}) {
        Page->setContentsMargins(8, 8, 8, 8);
    }
    right_tabs->tabBar()->setElideMode(Qt::ElideNone);
    // Looked up instead of written as numbers, so they follow the addTab order above: 1, 2 and 3
    // as it stands. They are read once, so a page inserted ahead of them later would make them
    // wrong.
    donor_reqs_tab_index = right_tabs->indexOf(donor_reqs_panel);
    budget_tab_index = right_tabs->indexOf(budget_panel);
    answers_tab_index = right_tabs->indexOf(answer_panel);
    RightLayout->addWidget(right_tabs);

    right_panel_frame = RightPanel;
    // Added second, so the handle between the panes is handle(1), which the gestures below attach
    // to. It does not exist before this line.
    Splitter->addWidget(RightPanel);
    // The factors weight how a change of width is shared out. They do not set a 70 to 30 split,
    // because QSplitter also reckons with the sizes the panes start from.
    Splitter->setStretchFactor(0, 70);
    Splitter->setStretchFactor(1, 30);
    // Keeps Qt from dragging the panel to zero width by itself. Collapsing goes through
    // collapse_right_panel instead, which can also remember it.
    Splitter->setCollapsible(1, false);
    Splitter->setCollapsible(0, false);

    // Fires when the handle is moved, not on setSizes(), so widths set by code do not pass through
    // here.
    connect(Splitter, &QSplitter::splitterMoved, this, [this] { _on_splitter_moved(); });
    // A double-click on the handle toggles the panel; a drag past its floor collapses it.
    _splitter_gestures = new SplitterHandleGestures(Splitter->handle(1), 0, std::nullopt, this);
    connect(_splitter_gestures, &SplitterHandleGestures::DoubleClicked, this, &ProposalMakerScreen::toggle_right_panel);
    connect(_splitter_gestures, &SplitterHandleGestures::DraggedPastThreshold, this,
            [this] { collapse_right_panel(true); });
    // Connected after the tabs are added: the first addTab changes the current index from -1 to 0
    // and would otherwise count as a tab change.
    connect(right_tabs, &QTabWidget::currentChanged, this, &ProposalMakerScreen::_on_right_tab_changed);
    _apply_right_panel_floor();
    return Splitter;
}
