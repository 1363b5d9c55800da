// The navigation rail of the main window: the rows made in code beside the designer's,
// their styling, the rows that show and hide the label column, and the two columns
// working as one control.
#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSizePolicy>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "desktop/look/theme.h"
#include "views/main_window.h"
#include "views/navigation_table.h"
#include "views/screen_contracts.h"
#include "widgets/accessibility.h"
#include "widgets/interaction_polish.h"
#include "widgets/motion.h"
#include "widgets/nav_icons.h"
#include "widgets/roving_focus_group.h"

namespace {

// The layout under Layout (itself included) that directly holds Widget, searched depth
// first in item order; none when no layout does.
QLayout* find_holding_layout(QLayout* Layout, QWidget* Widget) {
    if (Layout == nullptr) {
        return nullptr;
    }
    if (Layout->indexOf(Widget) >= 0) {
        return Layout;
    }
    for (int Index = 0; Index < Layout->count(); ++Index) {
        QLayoutItem* Item = Layout->itemAt(Index);
        if (QLayout* Found = find_holding_layout(Item != nullptr ? Item->layout() : nullptr, Widget)) {
            return Found;
        }
    }
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Rows

void MainWindow::_build_nav_rail() {
    _nav_buttons.clear();
    int InsertIndex = _vertical_layout_14->indexOf(_push_button) + 1;
    for (const NavEntry& Entry : NAV_ENTRIES()) {
        QPushButton* Button = _make_nav_button(Entry.Label);
        _vertical_layout_14->insertWidget(InsertIndex, Button);
        ++InsertIndex;
        const int PageIndex = Entry.PageIndex;
        connect(Button, &QPushButton::toggled, this,
                [this, PageIndex](bool IsChecked) { _on_nav_toggled(IsChecked, PageIndex); });
        _nav_buttons.insert(Entry.Key, Button);
    }
    connect(_push_button, &QPushButton::toggled, this, &MainWindow::_on_dashboard_toggled);

    // The code-made rows are named as the designer's are, so each can be found by name.
    _push_button_ngo_profile = _nav_buttons.value(QStringLiteral("NGOProfile"));
    _push_button_ngo_profile->setObjectName(QStringLiteral("pushButtonNgoProfile"));
    _push_button_funder_finder = _nav_buttons.value(QStringLiteral("FunderFinder"));
    _push_button_funder_finder->setObjectName(QStringLiteral("pushButtonFunderFinder"));
    _push_button_call_intake = _nav_buttons.value(QStringLiteral("GrantCallIntake"));
    _push_button_call_intake->setObjectName(QStringLiteral("pushButtonCallIntake"));
    _insert_funders_nav_icon();
    _push_button_proposal_maker = _nav_buttons.value(QStringLiteral("ProposalMaker"));
    _push_button_proposal_maker->setObjectName(QStringLiteral("pushButtonProposalMaker"));
    _push_button_budget_templates = _nav_buttons.value(QStringLiteral("BudgetTemplates"));
    _push_button_budget_templates->setObjectName(QStringLiteral("pushButtonBudgetTemplates"));
    _present_nav_rows();
}

QPushButton* MainWindow::_make_nav_button(const QString& Label) {
    auto* Button = new QPushButton(Label);
    Button->setCheckable(true);
    Button->setAutoExclusive(true);
    Button->setCursor(Qt::PointingHandCursor);
    Button->setStyleSheet(NAV_BUTTON_STYLESHEET());
    return Button;
}

void MainWindow::_insert_funders_nav_icon() {
    // Same parent as the other tiles, so it joins their exclusive group.
    auto* Tile = new QToolButton(_tool_button_5->parentWidget());
    Tile->setObjectName(QStringLiteral("toolButtonFunders"));
    Tile->setCheckable(true);
    Tile->setAutoExclusive(true);
    Tile->setMinimumSize(50, NAV_ROW_HEIGHT);
    Tile->setMaximumSize(50, NAV_ROW_HEIGHT);
    Tile->setText(QStringLiteral("A"));
    _vertical_layout_3->insertWidget(_vertical_layout_3->indexOf(_tool_button_5) + 1, Tile);
    _tool_button_funders = Tile;
}

QList<QPair<QPushButton*, QToolButton*>> MainWindow::_nav_button_pairs() {
    // Looked up on every call: the code-made members exist only once the rail is built.
    const QMap<QString, QAbstractButton*> Members{
        {QStringLiteral("pushButton"), _push_button},
        {QStringLiteral("pushButtonNgoProfile"), _push_button_ngo_profile},
        {QStringLiteral("pushButtonFunderFinder"), _push_button_funder_finder},
        {QStringLiteral("pushButtonCallIntake"), _push_button_call_intake},
        {QStringLiteral("pushButtonProposalMaker"), _push_button_proposal_maker},
        {QStringLiteral("pushButtonBudgetTemplates"), _push_button_budget_templates},
        {QStringLiteral("pushButton_8"), _push_button_8},
        {QStringLiteral("pushButton_9"), _push_button_9},
        {QStringLiteral("toolButton"), _tool_button},
        {QStringLiteral("toolButton_5"), _tool_button_5},
        {QStringLiteral("toolButtonFunders"), _tool_button_funders},
        {QStringLiteral("toolButton_4"), _tool_button_4},
        {QStringLiteral("toolButton_3"), _tool_button_3},
        {QStringLiteral("toolButton_2"), _tool_button_2},
        {QStringLiteral("toolButton_6"), _tool_button_6},
        {QStringLiteral("toolButton_7"), _tool_button_7},
    };
    QList<QPair<QPushButton*, QToolButton*>> Pairs;
    for (const QPair<QString, QString>& Names : NAV_BUTTON_PAIRS()) {
        Pairs.append({qobject_cast<QPushButton*>(Members.value(Names.first)),
                      qobject_cast<QToolButton*>(Members.value(Names.second))});
    }
    return Pairs;
}

void MainWindow::_on_nav_toggled(bool IsChecked, int PageIndex) {
    // A row losing its check leaves the switching to the row that gained it.
    if (!IsChecked) {
        return;
    }
    // Built before the switch, so the fade starts from a page that is already there.
    QWidget* Screen = screen_at(PageIndex);
    if (PageIndex == FUNDER_FINDER_PAGE_INDEX) {
        auto* Finder = qobject_cast<FunderFinderScreenBase*>(Screen);
        auto* Dashboard = qobject_cast<DashboardScreenBase*>(dashboard_screen());
        if (Finder != nullptr && Dashboard != nullptr) {
            Finder->set_organization(Dashboard->current_organization_id());
        }
    }
    _main_output_stack->setCurrentIndex(PageIndex);
}

void MainWindow::_on_dashboard_toggled(bool IsChecked) {
    if (IsChecked) {
        screen_at(DASHBOARD_PAGE_INDEX);
        _main_output_stack->setCurrentIndex(DASHBOARD_PAGE_INDEX);
    }
}

void MainWindow::_wire_settings_nav_button() {
    connect(_push_button_8, &QPushButton::toggled, this, &MainWindow::_on_settings_toggled);
}

void MainWindow::_on_settings_toggled(bool IsChecked) {
    if (IsChecked) {
        screen_at(SETTINGS_PAGE_INDEX);
        _main_output_stack->setCurrentIndex(SETTINGS_PAGE_INDEX);
        return;
    }
    // Leaving Settings: a currency or region change there shows in the budget library.
    // A library never shown yet reads the settings when it is built.
    if (auto* Budget = qobject_cast<BudgetTemplatesScreenBase*>(built_screen(BUDGET_TEMPLATES_PAGE_INDEX))) {
        Budget->refresh();
    }
}

// ---------------------------------------------------------------------------------------
// Styling

void MainWindow::_match_nav_column_headers() {
    // The rows of the two columns line up only under brand blocks of one height.
    _label->setMaximumSize(NAV_BRAND_LOGO_SIZE, NAV_BRAND_LOGO_SIZE);
    _label_3->setMaximumSize(NAV_BRAND_LOGO_SIZE, NAV_BRAND_LOGO_SIZE);
    _label_3->hide();
    _label_2->setMinimumHeight(NAV_BRAND_LOGO_SIZE);
}

void MainWindow::_compact_nav_columns() {
    _horizontal_layout->setContentsMargins(NAV_DOCK_MARGIN, NAV_DOCK_MARGIN, NAV_DOCK_MARGIN, NAV_DOCK_MARGIN);
    _horizontal_layout->setSpacing(NAV_DOCK_COLUMN_SPACING);
    _vertical_layout_5->setContentsMargins(NAV_ICON_COLUMN_MARGIN, NAV_ICON_COLUMN_MARGIN, NAV_ICON_COLUMN_MARGIN,
                                           NAV_ICON_COLUMN_MARGIN);
    _vertical_layout_15->setContentsMargins(NAV_TEXT_COLUMN_MARGIN, NAV_ICON_COLUMN_MARGIN, NAV_TEXT_COLUMN_MARGIN,
                                            NAV_ICON_COLUMN_MARGIN);
    _vertical_layout_3->setSpacing(_vertical_layout_14->spacing());
    _vertical_layout_4->setSpacing(_vertical_layout_7->spacing());
    _horizontal_layout_3->setSpacing(0);
    _widget_left_side_icons->setMaximumWidth(NAV_ICON_BUTTON_WIDTH + 2 * NAV_ICON_COLUMN_MARGIN);
    _widget_left_side_icons_text->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Expanding);
}

void MainWindow::_style_nav_panel() {
    _dock_widget_contents->setAttribute(Qt::WA_StyledBackground, true);
    _dock_widget_contents->setStyleSheet(QStringLiteral("#dockWidgetContents{background-color:") + COLORS["nav_rail"] +
                                         QStringLiteral("; border-right:1px solid ") + COLORS["border"] +
                                         QStringLiteral(";}"));
    // The designer's column sheets have no selector and so paint every descendant.
    for (QWidget* Column : {_widget_left_side_icons, _widget_left_side_icons_text}) {
        Column->setStyleSheet(QStringLiteral("#") + Column->objectName() +
                              QStringLiteral("{background-color:transparent;}"));
    }
    _label_2->setStyleSheet(QStringLiteral("color:") + COLORS["text"] + QStringLiteral(";"));
}

void MainWindow::_style_nav_row(QPushButton* TextButton, QToolButton* IconButton) {
    const QString LabelName = TextButton->objectName();
    if (NAV_UI_BUTTON_LABELS().contains(LabelName)) {
        TextButton->setText(NAV_UI_BUTTON_LABELS().value(LabelName));
    }
    TextButton->setIcon(QIcon());
    TextButton->setCursor(Qt::PointingHandCursor);

    const QString TileName = IconButton->objectName();
    const QString ColorToken = NAV_ROW_COLOR_TOKENS().value(TileName, QStringLiteral("text_muted"));
    const QString SoftCandidate = ColorToken + QStringLiteral("_soft");
    const QString SoftToken = COLORS.contains(SoftCandidate) ? SoftCandidate : QStringLiteral("surface_sunken");

    // Measured from the label's own font, so the pill hugs its text at any font size.
    TextButton->setStyleSheet(nav_button_stylesheet(QFontMetrics(TextButton->font()).height(), SoftToken));
    TextButton->setFixedHeight(NAV_ROW_HEIGHT);
    TextButton->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    _align_nav_label_left(TextButton);

    IconButton->setText(QString());
    IconButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    IconButton->setCursor(Qt::PointingHandCursor);
    IconButton->setStyleSheet(nav_icon_button_stylesheet(SoftToken));
    if (NavIconFactory::has_glyph(TileName)) {
        // The rest icon carries both states: thin unchecked, heavy on the open row.
        const QIcon RestIcon = NavIconFactory::outline_icon(TileName, NAV_ICON_GLYPH_SIZE, ColorToken);
        const QIcon HoverIcon = NavIconFactory::outline_icon(TileName, NAV_ICON_GLYPH_SIZE, ColorToken, true);
        install_hover_icon(TextButton, IconButton, RestIcon, HoverIcon);
    }
    IconButton->setIconSize(QSize(NAV_ICON_GLYPH_SIZE, NAV_ICON_GLYPH_SIZE));
    IconButton->setFixedWidth(NAV_ICON_BUTTON_WIDTH);
    IconButton->setFixedHeight(NAV_ROW_HEIGHT);
    IconButton->setAccessibleName(TextButton->text());
    IconButton->setToolTip(TextButton->text());
}

void MainWindow::_align_nav_label_left(QPushButton* TextButton) {
    QWidget* Parent = TextButton->parentWidget();
    if (Parent == nullptr) {
        return;
    }
    if (QLayout* Holder = find_holding_layout(Parent->layout(), TextButton)) {
        Holder->setAlignment(TextButton, Qt::AlignLeft);
    }
}

// ---------------------------------------------------------------------------------------
// Rows that show and hide the label column

void MainWindow::_setup_nav_icon_column_expands() {
    _is_nav_row_checked_on_press = false;
    for (const QPair<QPushButton*, QToolButton*>& Pair : _nav_button_pairs()) {
        for (QAbstractButton* Button : std::initializer_list<QAbstractButton*>{Pair.first, Pair.second}) {
            connect(Button, &QAbstractButton::pressed, this, [this, Button] { _remember_nav_row_state(Button); });
            connect(Button, &QAbstractButton::clicked, this, &MainWindow::_on_nav_row_clicked);
        }
    }
    // The column's background and logo take no press of their own.
    _widget_left_side_icons->installEventFilter(this);
    _label->installEventFilter(this);
}

void MainWindow::_remember_nav_row_state(QAbstractButton* Button) {
    _is_nav_row_checked_on_press = Button->isChecked();
}

void MainWindow::_on_nav_row_clicked() {
    // The click has already checked its row, so the row's screen is showing. A rail folded
    // for a narrow window stays folded: its screen needs the room.
    if (_is_nav_dock_collapsed && !_is_nav_dock_folded_for_width) {
        _expand_nav_dock();
    } else if (_is_nav_row_checked_on_press) {
        _collapse_nav_dock();
    }
    _is_nav_row_checked_on_press = false;
}

bool MainWindow::eventFilter(QObject* Object, QEvent* Event) {
    if (Event->type() == QEvent::MouseButtonPress && Object != nullptr &&
        (Object == _widget_left_side_icons || Object == _label)) {
        _expand_nav_dock();
    }
    return QMainWindow::eventFilter(Object, Event);
}

void MainWindow::_expand_nav_dock() {
    if (_is_nav_dock_collapsed) {
        _tool_button_menu_bread->setChecked(false);
    }
}

void MainWindow::_collapse_nav_dock() {
    if (!_is_nav_dock_collapsed) {
        _tool_button_menu_bread->setChecked(true);
    }
}

// ---------------------------------------------------------------------------------------
// The two columns as one control

void MainWindow::_setup_nav_columns() {
    _drop_designer_nav_connections();
    _match_nav_column_headers();
    _compact_nav_columns();
    _style_nav_panel();
    for (const QPair<QPushButton*, QToolButton*>& Pair : _nav_button_pairs()) {
        _style_nav_row(Pair.first, Pair.second);
        _link_nav_row(Pair.first, Pair.second);
    }
    _setup_nav_icon_column_expands();
    _sync_nav_columns_now();
    _apply_nav_focus_column();
}

void MainWindow::_apply_nav_focus_column() {
    // One stop for the whole rail: the labels while they show, else the tiles, the arrows
    // walking the column. The other column draws the same rows again and is neither a stop
    // nor said twice.
    if (_nav_focus == nullptr) {
        _nav_focus = new RovingFocusGroup(this);
    }
    QList<QAbstractButton*> Stops;
    for (const QPair<QPushButton*, QToolButton*>& Pair : _nav_button_pairs()) {
        if (Pair.first == nullptr || Pair.second == nullptr) {
            continue;
        }
        QAbstractButton* Stop = _is_nav_dock_collapsed ? static_cast<QAbstractButton*>(Pair.second) : Pair.first;
        QAbstractButton* Double = _is_nav_dock_collapsed ? static_cast<QAbstractButton*>(Pair.first) : Pair.second;
        Stops.append(Stop);
        Double->setFocusPolicy(Qt::NoFocus);
        set_accessible_double(Double, true);
        set_accessible_double(Stop, false);
        if (Pair.second->accessibleName().isEmpty()) {
            Pair.second->setAccessibleName(strip_decoration(Pair.first->text()));
        }
    }
    _nav_focus->set_members(Stops);
}

int MainWindow::_focused_nav_row() {
    const QWidget* Focus = QApplication::focusWidget();
    const QList<QPair<QPushButton*, QToolButton*>> Pairs = _nav_button_pairs();
    for (int Row = 0; Row < Pairs.size(); ++Row) {
        if (Focus != nullptr && (Focus == Pairs.at(Row).first || Focus == Pairs.at(Row).second)) {
            return Row;
        }
    }
    return -1;
}

void MainWindow::_focus_nav_row(int Row) {
    const QList<QPair<QPushButton*, QToolButton*>> Pairs = _nav_button_pairs();
    if (_nav_focus == nullptr || Row < 0 || Row >= Pairs.size()) {
        return;
    }
    const QPair<QPushButton*, QToolButton*>& Pair = Pairs.at(Row);
    _nav_focus->focus_member(_is_nav_dock_collapsed ? static_cast<QAbstractButton*>(Pair.second) : Pair.first,
                             Qt::OtherFocusReason);
}

void MainWindow::_present_nav_rows() {
    // Each destination is a page tab of the rail, Sign Out a button: never a radio button
    // beside a check box.
    for (const QPair<QPushButton*, QToolButton*>& Pair : _nav_button_pairs()) {
        const QAccessible::Role Role = Pair.first == _push_button_9 ? QAccessible::Button : QAccessible::PageTab;
        present_button_as(Pair.first, Role);
        present_button_as(Pair.second, Role);
    }
}

void MainWindow::_drop_designer_nav_connections() {
    // The designer links some labels to their tiles by name; the links below replace them.
    for (const QPair<QPushButton*, QToolButton*>& Pair : _nav_button_pairs()) {
        QObject::disconnect(Pair.first, SIGNAL(toggled(bool)), Pair.second, SLOT(setChecked(bool)));
    }
}

void MainWindow::_link_nav_row(QPushButton* TextButton, QToolButton* IconButton) {
    connect(TextButton, &QAbstractButton::toggled, IconButton,
            [IconButton](bool IsChecked) { _mirror_nav_check(IsChecked, IconButton); });
    connect(IconButton, &QAbstractButton::toggled, TextButton,
            [TextButton](bool IsChecked) { _mirror_nav_check(IsChecked, TextButton); });
}

void MainWindow::_mirror_nav_check(bool IsChecked, QAbstractButton* Target) {
    // Only the checked edge: each column's own group unchecks its previous row, and an
    // exclusive group ignores setChecked(false) on its checked member anyway.
    if (IsChecked) {
        Target->setChecked(true);
    }
}

void MainWindow::_sync_nav_columns_now() {
    for (const QPair<QPushButton*, QToolButton*>& Pair : _nav_button_pairs()) {
        if (Pair.first->isChecked()) {
            Pair.second->setChecked(true);
        }
    }
}
