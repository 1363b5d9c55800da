/*
 * Shows a library of budget templates beside an editor for the categories of the open one, and
 * writes edits back through the repository. _template holds the open template as last loaded or
 * stored, while the table holds what the user has typed since; the difference between the two is
 * the pending edit. refresh stores that edit, reloads the list and makes its first row current,
 * whose signal leads through _on_template_selected and _show_template to _render_categories. Code
 * that fills a widget blocks its signals first, so the slots answer the user and not the filling.
 * Column widths follow the viewport, from default widths or from the shares the user last dragged.
 */
#include "screens/budget_templates/screen.h"

#include <QAbstractItemView>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <functional>
#include <memory>

#include "desktop/look/font_manager.h"
#include "desktop/look/stylesheet.h"
#include "desktop/look/theme.h"
#include "desktop/registry/screen_factory.h"
#include "models/organization_id.h"
#include "storage/context/app_context.h"
#include "utils/numeric.h"
#include "utils/text_utils.h"
#include "widgets/dialogs.h"
#include "widgets/feedback.h"
#include "widgets/flow_layout.h"
#include "widgets/kit/widgets_common.h"
#include "widgets/reflow_box_layout.h"

// The three answers of total_percent_state. Callers compare against these constants, so a new
// state needs a branch in _refresh_total_label, whose last branch takes whatever is neither over
// nor full.
const QString TOTAL_ROOM = QStringLiteral("room");
const QString TOTAL_FULL = QStringLiteral("full");
const QString TOTAL_OVER = QStringLiteral("over");

namespace {

const QString LOCK_TOOLTIP = QStringLiteral("A locked row keeps its amount when another row is edited in a proposal");
const QString ADD_DISABLED_TOOLTIP =
    QStringLiteral("The defaults already add up to 100% or more \u2014 lower a row to make room.");

// Sets widths without the resize handler taking them for the user's: the flag is lowered
// again however the scope is left.
class FittingColumns {
public:
    // The guard holds a reference, so the flag must outlive it. In this screen it is a member, and
    // the guards are locals of its methods.
    explicit FittingColumns(bool& Flag) : _flag(Flag) { _flag = true; }
    // The flag goes to false and not back to its earlier value, so two guards on one flag must not
    // nest: the inner one would end the protection of the outer one early.
    ~FittingColumns() { _flag = false; }
    // A copy would lower the flag at the end of its own life, while the first guard still counts
    // on it.
    FittingColumns(const FittingColumns&) = delete;
    FittingColumns& operator=(const FittingColumns&) = delete;

private:
    bool& _flag;
};

}  // namespace

// Both bounds belong to the full state: a total of exactly 100 plus the tolerance is not yet over,
// and one of exactly 100 minus the tolerance has no room left. The over test comes first because
// the second test would also accept an overfull total.
QString total_percent_state(double Total) {
    if (Total > 100.0 + TOTAL_TOLERANCE) {
        return TOTAL_OVER;
    }
    if (Total >= 100.0 - TOTAL_TOLERANCE) {
        return TOTAL_FULL;
    }
    return TOTAL_ROOM;
}

// For "QListWidget" the rule starts "QListWidget::item:selected,
// QListWidget::item:selected:!active{". The second selector keeps the accent colours on the
// selected row while the window is inactive. The result is a complete rule, so other rules can be
// joined before or after it.
QString selected_row_stylesheet(const QString& Selector) {
    return Selector + QStringLiteral("::item:selected, ") + Selector +
           QStringLiteral("::item:selected:!active{background-color:") + COLORS["accent"] + QStringLiteral("; color:") +
           COLORS["on_accent"] + QStringLiteral(";}");
}

// ---- Construction ------------------------------------------------------------------------

BudgetTemplatesScreen::BudgetTemplatesScreen(QWidget* Parent) : BudgetTemplatesScreen(BudgetRepository(), Parent) {}

// Reads the store during construction, so the repository must be usable by then. The widgets have
// to exist before refresh, which fills the list and shows or hides parts of both panes. No
// template is open yet, so this first refresh has nothing to store.
BudgetTemplatesScreen::BudgetTemplatesScreen(BudgetRepository Repository, QWidget* Parent)
    : BudgetTemplatesScreenBase(Parent), _repository(std::move(Repository)), _organization_id(DEFAULT_ORGANIZATION_ID) {
    setObjectName(QStringLiteral("BudgetTemplatesScreen"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    _build_ui();
    refresh();
}

void BudgetTemplatesScreen::_build_ui() {
    // The library beside the open template, or above it in a narrow window.
    auto* Layout = new ReflowBoxLayout(ONE_COLUMN_BELOW_PX, this);
    Layout->setContentsMargins(12, 12, 12, 12);
    Layout->setSpacing(12);
    Layout->addWidget(_build_list_pane());
    // The stretch of 1 gives the spare room to the editor.
    Layout->addWidget(_build_editor_pane(), 1);
}

// Fills _template_list and the four button members on the way, so _show_template must not run
// before this pane and the editor pane are both built. The returned frame has no parent until
// _build_ui adds it to its layout.
QFrame* BudgetTemplatesScreen::_build_list_pane() {
    auto* Pane = new QFrame;
    Pane->setObjectName(QStringLiteral("BudgetListPane"));
    // Scoped to the object name, so that none of the pane's children takes the border.
    Pane->setStyleSheet(QStringLiteral("#BudgetListPane{background:") + COLORS["surface"] +
                        QStringLiteral("; border:1px solid ") + COLORS["border"] +
                        QStringLiteral("; border-radius:6px;}"));
    Pane->setMinimumWidth(LIST_MIN_WIDTH);
    Pane->setMaximumWidth(LIST_MAX_WIDTH);
    auto* Layout = new QVBoxLayout(Pane);
    Layout->setContentsMargins(8, 8, 8, 8);
    Layout->setSpacing(6);

    auto* Header = new QFrame;
    Header->setObjectName(QStringLiteral("BudgetListHeader"));
    Header->setStyleSheet(accent_band_stylesheet(QStringLiteral("BudgetListHeader"), 4));
    auto* HeaderLayout = new QHBoxLayout(Header);
    HeaderLayout->setContentsMargins(8, 6, 8, 6);
    auto* Title = new QLabel(QStringLiteral("Budget templates"));
    Title->setStyleSheet(QStringLiteral("font-weight:600; font-size:") + QString::number(FONTS["medium"]) +
                         QStringLiteral("px; background:transparent;"));
    HeaderLayout->addWidget(Title);
    Layout->addWidget(Header);

    _template_list = new QListWidget;
    _template_list->setAccessibleName(QStringLiteral("Budget templates"));
    _template_list->setObjectName(QStringLiteral("BudgetTemplateList"));
    _template_list->setFrameShape(QFrame::NoFrame);
    _template_list->setStyleSheet(QStringLiteral("QListWidget{background:transparent;}") +
                                  selected_row_stylesheet(QStringLiteral("QListWidget")));
    // Connecting this early is harmless although the editor does not exist yet: the list is empty
    // and reports no current row until refresh runs.
    connect(_template_list, &QListWidget::currentItemChanged, this, &BudgetTemplatesScreen::_on_template_selected);
    Layout->addWidget(_template_list, 1);

    // First and Second are references to the member pointers, so the helper stores the new buttons
    // straight into the members that _show_template enables and disables later. The slots come as
    // member function pointers, which lets one helper serve both rows.
    const auto button_row = [this, Layout](QPushButton*& First, const QString& FirstText, const QString& FirstKind,
                                           void (BudgetTemplatesScreen::*FirstSlot)(), QPushButton*& Second,
                                           const QString& SecondText, const QString& SecondKind,
                                           void (BudgetTemplatesScreen::*SecondSlot)()) {
        // Two buttons side by side, one above the other when the pane is too narrow.
        auto* Buttons = new QWidget;
        auto* Row = new FlowLayout(Buttons, QMargins(), 4, 4);
        apply_flow_size_policy(Buttons);
        First = make_button(FirstText, FirstKind);
        connect(First, &QPushButton::clicked, this, FirstSlot);
        Second = make_button(SecondText, SecondKind);
        connect(Second, &QPushButton::clicked, this, SecondSlot);
        Row->addWidget(First);
        Row->addWidget(Second);
        Layout->addWidget(Buttons);
    };
    button_row(_new_button, QStringLiteral("\uFF0B New"), QStringLiteral("primary"),
               &BudgetTemplatesScreen::_on_new_template, _duplicate_button, QStringLiteral("\u29C9 Duplicate"),
               QStringLiteral("ghost"), &BudgetTemplatesScreen::_on_duplicate_template);
    button_row(_rename_button, QStringLiteral("\u270E Rename"), QStringLiteral("ghost"),
               &BudgetTemplatesScreen::_on_rename_template, _delete_button, QStringLiteral("\U0001F5D1 Delete"),
               QStringLiteral("danger"), &BudgetTemplatesScreen::_on_delete_template);
    return Pane;
}

QFrame* BudgetTemplatesScreen::_build_editor_pane() {
    auto* Pane = new QFrame;
    Pane->setObjectName(QStringLiteral("BudgetEditorPane"));
    // A type selector also matches subclasses, and QLabel is a QFrame. The labels in the header
    // therefore set a transparent background of their own; without it they would paint the panel
    // colour over the accent band.
    Pane->setStyleSheet(QStringLiteral("QFrame{background:") + PALETTE["panel"] +
                        QStringLiteral("; border-radius:6px;}"));
    auto* Layout = new QVBoxLayout(Pane);
    Layout->setContentsMargins(12, 12, 12, 12);
    Layout->setSpacing(8);

    auto* Header = new QFrame;
    Header->setObjectName(QStringLiteral("BudgetEditorHeader"));
    Header->setStyleSheet(accent_band_stylesheet(QStringLiteral("BudgetEditorHeader"), 4));
    // The Maximum policy keeps the header from growing past its size hint, so the spare height
    // goes to the table, or to the empty label when no template is open.
    Header->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* HeaderLayout = new QVBoxLayout(Header);
    HeaderLayout->setContentsMargins(12, 10, 12, 10);
    HeaderLayout->setSpacing(4);
    _editor_title_label = new QLabel;
    _editor_title_label->setObjectName(QStringLiteral("BudgetEditorTitle"));
    _editor_title_label->setStyleSheet(QStringLiteral("font-weight:600; font-size:") + QString::number(FONTS["large"]) +
                                       QStringLiteral("px; background:transparent;"));
    HeaderLayout->addWidget(_editor_title_label);
    auto* Explanation = new QLabel(QStringLiteral(
        "A template holds categories and their default share \u2014 never amounts. Amounts appear when a proposal "
        "applies the template to its own grant total."));
    Explanation->setWordWrap(true);
    Explanation->setStyleSheet(QStringLiteral("color:") + PALETTE["muted"] + QStringLiteral("; font-size:") +
                               QString::number(FONTS["small"]) + QStringLiteral("px; background:transparent;"));
    HeaderLayout->addWidget(Explanation);
    Layout->addWidget(Header);

    _category_table = new QTableWidget(0, static_cast<int>(COLUMN_HEADERS.size()));
    _category_table->setObjectName(QStringLiteral("BudgetCategoryTable"));
    _category_table->setAccessibleName(QStringLiteral("Categories of the template"));
    FontManager::apply_tabular_figures(_category_table);
    _category_table->setHorizontalHeaderLabels(COLUMN_HEADERS);
    _category_table->verticalHeader()->hide();
    _category_table->verticalHeader()->setDefaultSectionSize(CATEGORY_ROW_HEIGHT_PX);
    _category_table->setStyleSheet(selected_row_stylesheet(QStringLiteral("QTableWidget")) +
                                   QStringLiteral("QHeaderView::section{background-color:") + COLORS["accent_soft"] +
                                   QStringLiteral("; color:") + COLORS["text"] +
                                   QStringLiteral("; border:none; border-bottom:1px solid ") + COLORS["border"] +
                                   QStringLiteral("; padding:6px 8px; font-weight:600;}"));
    // With whole rows and single selection, the current row is the one the user sees highlighted,
    // and that is the row _on_remove_category takes out.
    _category_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    _category_table->setSelectionMode(QAbstractItemView::SingleSelection);
    // The arrows walk the cells; Tab goes on to the percentages and out of the table.
    _category_table->setTabKeyNavigation(false);

    QHeaderView* Columns = _category_table->horizontalHeader();
    // Interactive sections can be dragged by the user. The stretched last section takes up what a
    // drag frees, and _max_column_width limits how far the other two can grow.
    Columns->setSectionResizeMode(QHeaderView::Interactive);
    Columns->setStretchLastSection(true);
    Columns->setMinimumSectionSize(COLUMN_MIN_WIDTH);
    Columns->setCursor(Qt::SplitHCursor);
    // Both members are set before the signal is connected, because _on_category_column_resized
    // reads the flag and writes the fractions.
    _is_fitting_columns = false;
    _column_fractions.reset();
    connect(Columns, &QHeaderView::sectionResized, this, &BudgetTemplatesScreen::_on_category_column_resized);
    // Two objects are watched for two reasons: the viewport reports the width that the columns
    // have to fill, and the table reports when it is shown. See eventFilter.
    _category_table->viewport()->installEventFilter(this);
    _category_table->installEventFilter(this);
    // Without a scroll bar, a column pushed past the right edge could not be reached, hence the
    // limit on dragged widths in _on_category_column_resized.
    _category_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The cells and the header are separate widgets with separate menu requests. Source is
    // captured so that _show_column_menu can map the position from the widget that reported it.
    for (QWidget* Source : {static_cast<QWidget*>(_category_table), static_cast<QWidget*>(Columns)}) {
        Source->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(Source, &QWidget::customContextMenuRequested, this,
                [this, Source](const QPoint& Position) { _show_column_menu(Source, Position); });
    }
    _apply_column_layout();
    // Connected once the table is set up. Later filling blocks the table's signals, so this slot
    // hears of edits made by the user.
    connect(_category_table, &QTableWidget::itemChanged, this, &BudgetTemplatesScreen::_on_category_item_changed);
    Layout->addWidget(_category_table, 1);

    _total_label = new QLabel;
    _total_label->setObjectName(QStringLiteral("BudgetTotalLabel"));
    Layout->addWidget(_total_label);

    // Save stands at the right edge; in a narrow window the buttons go on more rows.
    auto* ActionBar = new QWidget;
    auto* Actions = new FlowLayout(ActionBar, QMargins(), 6, 6, true);
    apply_flow_size_policy(ActionBar);
    _add_category_button = make_button(QStringLiteral("\uFF0B Add category"), QStringLiteral("ghost"));
    connect(_add_category_button, &QPushButton::clicked, this, &BudgetTemplatesScreen::_on_add_category);
    _remove_category_button = make_button(QStringLiteral("\U0001F5D1 Remove category"), QStringLiteral("ghost"));
    connect(_remove_category_button, &QPushButton::clicked, this, &BudgetTemplatesScreen::_on_remove_category);
    _save_button = make_button(QStringLiteral("\U0001F4BE Save template"), QStringLiteral("primary"));
    connect(_save_button, &QPushButton::clicked, this, &BudgetTemplatesScreen::_on_save_template);
    Actions->addWidget(_add_category_button);
    Actions->addWidget(_remove_category_button);
    Actions->addWidget(_save_button);
    Layout->addWidget(ActionBar);

    // Takes the place of the table, the total and the action buttons: _show_template makes either
    // them or this label visible, never both.
    _empty_label =
        new QLabel(QStringLiteral("\U0001F4CA\nNo template selected.\nPick one on the left, or create a new one."));
    _empty_label->setObjectName(QStringLiteral("BudgetEmptyLabel"));
    _empty_label->setAlignment(Qt::AlignCenter);
    _empty_label->setWordWrap(true);
    _empty_label->setStyleSheet(QStringLiteral("color:") + PALETTE["muted"] + QStringLiteral("; font-size:") +
                                QString::number(ICON_SIZES().value(QStringLiteral("small"))) + QStringLiteral("px;"));
    Layout->addWidget(_empty_label);
    return Pane;
}

// ---- The library and the open template --------------------------------------------------

void BudgetTemplatesScreen::refresh() {
    // Reloading replaces the table's contents, so pending edits go to the store first. When the
    // store refuses them the reload is dropped too, and list, table and _template stay as they
    // were.
    if (!_store_before_leaving()) {
        return;
    }
    const QList<BudgetTemplate> Templates = _repository.list_templates(_organization_id);
    {
        // Clearing the list changes its current row. Unblocked, that would call
        // _on_template_selected with a null item in the middle of the reload.
        const QSignalBlocker Quiet(_template_list);
        _template_list->clear();
        for (const BudgetTemplate& Template : Templates) {
            auto* Item = new QListWidgetItem(_list_label(Template));
            // A template without an id leaves an invalid QVariant, which reads back as 0 through
            // toLongLong.
            Item->setData(TEMPLATE_ID_ROLE, Template.Id ? QVariant(*Template.Id) : QVariant());
            _template_list->addItem(Item);
        }
    }
    if (Templates.isEmpty()) {
        // An empty list has no row to make current, so no signal would come; the empty state has
        // to be set directly.
        _show_template(std::nullopt);
    } else {
        // The blocker's scope has ended, so this emits currentItemChanged, and
        // _on_template_selected loads and shows the first template. Callers that want another row
        // open call _select_template afterwards.
        _template_list->setCurrentRow(0);
    }
}

// Gives two lines, for example "Travel" and below it "1 category · never used"; two categories
// read "2 categories". A template that has been used shows the first ten characters of LastUsedAt
// instead.
QString BudgetTemplatesScreen::_list_label(const BudgetTemplate& Template) {
    const qsizetype Count = Template.Categories.size();
    return Template.Name + QLatin1Char('\n') + QString::number(Count) + QStringLiteral(" categor") +
           (Count == 1 ? QStringLiteral("y") : QStringLiteral("ies")) + QStringLiteral(" \u00B7 ") +
           (Template.LastUsedAt.isEmpty() ? QStringLiteral("never used") : Template.LastUsedAt.left(10));
}

// The list has already moved to the new row when this runs, but the table still holds the old
// template. Its edits are stored now, before _show_template replaces both the table and _template.
void BudgetTemplatesScreen::_on_template_selected(QListWidgetItem* Current, QListWidgetItem* /*Previous*/) {
    if (_template && !_store_before_leaving()) {
        // The open template stays open, its row current again.
        const QSignalBlocker Quiet(_template_list);
        for (int Row = 0; Row < _template_list->count(); ++Row) {
            // A row without an id reads as 0 and an open template without one as -1, so the two do
            // not match each other by accident.
            if (_template_list->item(Row)->data(TEMPLATE_ID_ROLE).toLongLong() == _template->Id.value_or(-1)) {
                _template_list->setCurrentRow(Row);
            }
        }
        return;
    }
    if (Current == nullptr) {
        _show_template(std::nullopt);
        return;
    }
    // Loads the template from the repository by id, as the list items carry only a label and the
    // id.
    _show_template(_repository.get_template(Current->data(TEMPLATE_ID_ROLE).toLongLong()));
}

// Replaces _template and the table's rows without storing anything, so pending edits must be
// stored or given up before the call. With no template the old rows stay in the hidden table; they
// are not written back, because _store_pending_edits returns at once while _template is empty.
void BudgetTemplatesScreen::_show_template(const std::optional<BudgetTemplate>& Template) {
    _template = Template;
    const bool HasTemplate = Template.has_value();
    for (QWidget* Part : {static_cast<QWidget*>(_editor_title_label), static_cast<QWidget*>(_category_table),
                          static_cast<QWidget*>(_total_label), static_cast<QWidget*>(_add_category_button),
                          static_cast<QWidget*>(_remove_category_button), static_cast<QWidget*>(_save_button)}) {
        Part->setVisible(HasTemplate);
    }
    _empty_label->setVisible(!HasTemplate);
    // What acts on the open template waits for one: never enabled and silent.
    for (QPushButton* OnTemplate : {_duplicate_button, _rename_button, _delete_button}) {
        OnTemplate->setEnabled(HasTemplate);
    }
    if (!HasTemplate) {
        return;
    }
    _editor_title_label->setText(Template->Name);
    _render_categories(Template->Categories);
}

void BudgetTemplatesScreen::_render_categories(const QList<BudgetTemplateCategory>& Categories) {
    {
        // Adding a row sets items, and each one would emit itemChanged and total a half-filled
        // table. The label is refreshed once, after the last row.
        const QSignalBlocker Quiet(_category_table);
        _category_table->setRowCount(0);
        for (const BudgetTemplateCategory& Category : Categories) {
            _append_category_row(Category);
        }
    }
    _refresh_total_label();
    _apply_column_layout();
}

// Callers block the table's signals around this call and refresh the total label afterwards. The
// spin box and the lock item are what _percent_at and _collect_categories read back, so the
// columns used here and there must agree.
void BudgetTemplatesScreen::_append_category_row(const BudgetTemplateCategory& Category) {
    const int Row = _category_table->rowCount();
    _category_table->insertRow(Row);
    _category_table->setItem(Row, COLUMN_CATEGORY, new QTableWidgetItem(Category.Name));

    auto* Percent = new QDoubleSpinBox;
    // The decimals are set before the value, because setValue rounds to the decimals in force. The
    // range clamps as well: a share of 120 would be shown, and read back, as 100.
    Percent->setDecimals(PERCENT_DECIMALS);
    Percent->setRange(0.0, 100.0);
    Percent->setSuffix(QStringLiteral(" %"));
    Percent->setStyleSheet(large_spinbox_stylesheet(QStringLiteral("QDoubleSpinBox")));
    Percent->setValue(Category.DefaultPercent);
    Percent->setAccessibleName(QStringLiteral("Default percentage for ") +
                               (Category.Name.isEmpty() ? QStringLiteral("new category") : Category.Name));
    // Connected after setValue, so that the starting value does not trigger a total. The table's
    // signal blocker would not stop it: the signal comes from the spin box, not from the table.
    connect(Percent, &QDoubleSpinBox::valueChanged, this, [this] { _refresh_total_label(); });
    _category_table->setCellWidget(Row, COLUMN_PERCENT, Percent);
    // Tab goes from the table down its percentages, in their rows' order, and on out.
    QWidget* Before =
        Row == 0 ? static_cast<QWidget*>(_category_table) : _category_table->cellWidget(Row - 1, COLUMN_PERCENT);
    if (Before != nullptr) {
        QWidget::setTabOrder(Before, Percent);
    }

    auto* Lock = new QTableWidgetItem;
    // Without the editable flag the cell takes no text, and without the selectable flag it is no
    // part of the selection; the user can only tick it.
    Lock->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    Lock->setCheckState(Category.IsLocked ? Qt::Checked : Qt::Unchecked);
    Lock->setToolTip(LOCK_TOOLTIP);
    _category_table->setItem(Row, COLUMN_LOCK, Lock);
}

// Gives 0 for a row whose cell holds no spin box, so such a row adds nothing to the total.
double BudgetTemplatesScreen::_percent_at(int Row) const {
    const auto* Percent = qobject_cast<const QDoubleSpinBox*>(_category_table->cellWidget(Row, COLUMN_PERCENT));
    return Percent == nullptr ? 0.0 : Percent->value();
}

double BudgetTemplatesScreen::_total_percent() const {
    // Plain addition of decimal fractions drifts: ten times 0.1 gives 0.9999999999999999 in
    // doubles. The accumulator carries the lost part along, and the rounding brings the sum to the
    // precision the label shows, so text and state are judged on the same number.
    NeumaierAccumulator Total;
    for (int Row = 0; Row < _category_table->rowCount(); ++Row) {
        Total.add(_percent_at(Row));
    }
    return round_to_places(Total.total(), PERCENT_DECIMALS);
}

// Works out text, colour and the add button from the spin boxes as they stand now. It has to run
// after each change that emits no signal of its own here, such as adding or removing a row.
void BudgetTemplatesScreen::_refresh_total_label() {
    const double Total = _total_percent();
    const QString State = total_percent_state(Total);
    QString Text = QStringLiteral("Defaults total ") + format_percent(Total, PERCENT_DECIMALS);
    QString Colour;
    if (State == TOTAL_OVER) {
        Text += QStringLiteral(" \u2014 over 100%. Lower a row before adding another category.");
        Colour = QStringLiteral("color:") + PALETTE["danger"] + QStringLiteral("; font-weight:bold;");
    } else if (State == TOTAL_FULL) {
        Text += QStringLiteral(" \u2014 fully allocated.");
        Colour = QStringLiteral("color:") + PALETTE["ok"] + QStringLiteral(";");
    } else {
        Colour = QStringLiteral("color:") + PALETTE["muted"] + QStringLiteral(";");
    }
    _total_label->setText(Text);
    _total_label->setStyleSheet(Colour + QStringLiteral(" font-size:") + QString::number(FONTS["small"]) +
                                QStringLiteral("px;"));
    const bool HasRoom = State == TOTAL_ROOM;
    // The button is open only while there is room. _on_add_category tests the same state again, so
    // both must keep using total_percent_state.
    _add_category_button->setEnabled(HasRoom);
    _add_category_button->setToolTip(HasRoom ? QString() : ADD_DISABLED_TOOLTIP);
}

// Reached by edits of a name or a lock; percentages come through valueChanged of their spin boxes
// instead. Nothing is stored here: the edit waits in the table.
void BudgetTemplatesScreen::_on_category_item_changed(QTableWidgetItem* /*Item*/) {
    _refresh_total_label();
}

// ---- Reading the table back and storing it --------------------------------------------------

QList<BudgetTemplateCategory> BudgetTemplatesScreen::_collect_categories() const {
    QList<BudgetTemplateCategory> Categories;
    for (int Row = 0; Row < _category_table->rowCount(); ++Row) {
        const QTableWidgetItem* NameItem = _category_table->item(Row, COLUMN_CATEGORY);
        const QString Name = NameItem == nullptr ? QString() : trim_unicode(NameItem->text());
        if (Name.isEmpty()) {
            continue;
        }
        BudgetTemplateCategory Category;
        Category.Name = Name;
        Category.DefaultPercent = _percent_at(Row);
        const QTableWidgetItem* Lock = _category_table->item(Row, COLUMN_LOCK);
        Category.IsLocked = Lock != nullptr && Lock->checkState() == Qt::Checked;
        // The order is the table row, not the place in the result. With the middle one of three
        // rows blank, the two categories kept get 0 and 2: gaps can occur, but the order still
        // rises.
        Category.SortOrder = Row;
        Categories.append(Category);
    }
    return Categories;
}

// Reduces a list to what counts as an edit: names, shares and locks, in their order. SortOrder is
// not compared, so a gap in the numbering alone causes no write. Shares are rounded to 4 places,
// so 12.5 and 12.500001 count as equal.
QList<std::tuple<QString, double, bool>> BudgetTemplatesScreen::_category_signature(
    const QList<BudgetTemplateCategory>& Categories) {
    QList<std::tuple<QString, double, bool>> Signature;
    Signature.reserve(Categories.size());
    for (const BudgetTemplateCategory& Category : Categories) {
        Signature.append({Category.Name, round_to_places(Category.DefaultPercent, 4), Category.IsLocked});
    }
    return Signature;
}

// Writes only when the table differs from _template, so merely looking through the library saves
// nothing. A refused name leaves here as DuplicateTemplateNameError; _store_before_leaving turns
// it into a toast, save_pending_changes into a returned text.
void BudgetTemplatesScreen::_store_pending_edits() {
    if (!_template) {
        return;
    }
    const QList<BudgetTemplateCategory> Categories = _collect_categories();
    if (_category_signature(Categories) == _category_signature(_template->Categories)) {
        return;
    }
    BudgetTemplate Edited = *_template;
    Edited.Categories = Categories;
    _repository.save_template(Edited);
    // Set only after the save went through. If save_template throws, _template keeps the old
    // state, the edit still counts as pending, and the next attempt tries it again.
    _template = Edited;
}

// Turns a refused name into a toast and false. Any other exception passes through to the caller,
// so false means only that the name was refused.
bool BudgetTemplatesScreen::_stored_or_warned(const std::function<void()>& Store) {
    try {
        Store();
        return true;
    } catch (const DuplicateTemplateNameError& Refused) {
        show_toast(this, Refused.message(), QStringLiteral("warning"));
        return false;
    }
}

// True also when there was nothing to store. On false the caller must leave the open template and
// the table alone, or the edits are lost.
bool BudgetTemplatesScreen::_store_before_leaving() {
    return _stored_or_warned([this] { _store_pending_edits(); });
}

// An empty list means that nothing is left unsaved. Otherwise it holds one text that names the
// template; no toast is shown, so telling the user is up to the caller. _template is set in the
// handler, since _store_pending_edits throws only after it has checked for one.
QStringList BudgetTemplatesScreen::save_pending_changes() {
    try {
        _store_pending_edits();
        return {};
    } catch (const DuplicateTemplateNameError&) {
        return {QStringLiteral("budget template \u201C") + _template->Name + QStringLiteral("\u201D")};
    }
}

// Shared by save and rename; both check that a template is open before calling. Unlike
// _store_pending_edits it writes even when nothing changed. On false the editor is untouched, so
// the user can correct the name and try again.
bool BudgetTemplatesScreen::_store_open_template(const QString& Name) {
    BudgetTemplate Edited = *_template;
    Edited.Name = Name;
    Edited.Categories = _collect_categories();
    if (!_stored_or_warned([this, &Edited] { _repository.save_template(Edited); })) {
        return false;
    }
    // Held before the reload, which would otherwise store the old name back.
    _template = Edited;
    refresh();
    // refresh has just opened the first row, so the template that was saved must be made current
    // again.
    _select_template(Edited.Id);
    return true;
}

// Does nothing when the id is empty or not in the list, which leaves open whatever refresh
// selected. Making a row current emits the list's signal, and that loads the template.
void BudgetTemplatesScreen::_select_template(std::optional<qint64> TemplateId) {
    if (!TemplateId) {
        return;
    }
    for (int Row = 0; Row < _template_list->count(); ++Row) {
        if (_template_list->item(Row)->data(TEMPLATE_ID_ROLE).toLongLong() == *TemplateId) {
            _template_list->setCurrentRow(Row);
            return;
        }
    }
}

// A cancelled dialog and a name of nothing but spaces give the same empty result, so callers have
// one case to handle.
std::optional<QString> BudgetTemplatesScreen::_ask_name(const QString& Title, const QString& Label,
                                                        const QString& Preset) {
    QInputDialog Dialog(this);
    Dialog.setInputMode(QInputDialog::TextInput);
    Dialog.setWindowTitle(Title);
    Dialog.setLabelText(Label);
    Dialog.setTextValue(Preset);
    if (exec_dialog(Dialog) != QDialog::Accepted) {
        return std::nullopt;
    }
    const QString Name = trim_unicode(Dialog.textValue());
    return Name.isEmpty() ? std::nullopt : std::optional<QString>(Name);
}

// ---- Template operations ---------------------------------------------------------------------

void BudgetTemplatesScreen::_on_new_template() {
    const std::optional<QString> Name =
        _ask_name(QStringLiteral("New budget template"), QStringLiteral("Template name:"), QString());
    // The name is asked first, so cancelling stores nothing. Pending edits are stored before the
    // new template is: if they were refused only inside refresh, the new template would be in the
    // store but missing from the list.
    if (!Name || !_store_before_leaving()) {
        return;
    }
    BudgetTemplate Fresh;
    Fresh.OrganizationId = _organization_id;
    Fresh.Name = *Name;
    if (!_stored_or_warned([this, &Fresh] { _repository.save_template(Fresh); })) {
        return;
    }
    refresh();
    _select_template(Fresh.Id);
}

void BudgetTemplatesScreen::_on_duplicate_template() {
    if (!_template) {
        return;
    }
    const std::optional<QString> Name = _ask_name(QStringLiteral("Duplicate template"), QStringLiteral("New name:"),
                                                  _template->Name + QStringLiteral(" (copy)"));
    // The copy is made from the store: what the writer sees is stored first.
    if (!Name || !_store_before_leaving()) {
        return;
    }
    // Filled inside the lambda, because _stored_or_warned only reports success. It is passed on to
    // _select_template, which opens the copy.
    std::optional<qint64> Id;
    if (!_stored_or_warned(
            [this, &Id, &Name] { Id = _repository.duplicate_template(_template->Id.value_or(-1), *Name); })) {
        return;
    }
    refresh();
    _select_template(Id);
}

void BudgetTemplatesScreen::_on_rename_template() {
    if (!_template) {
        return;
    }
    const std::optional<QString> Name =
        _ask_name(QStringLiteral("Rename template"), QStringLiteral("Template name:"), _template->Name);
    // An unchanged name ends here without a write; pending edits in the table stay pending. A new
    // name is stored together with them, as _store_open_template reads the table again.
    if (!Name || *Name == _template->Name) {
        return;
    }
    _store_open_template(*Name);
}

void BudgetTemplatesScreen::_on_delete_template() {
    if (!_template) {
        return;
    }
    const QMessageBox::StandardButton Answer =
        ask_question(this, QStringLiteral("Delete template?"),
                     QStringLiteral("Delete \"") + _template->Name +
                         QStringLiteral("\"?\n\nProposals already built from it keep their own copy of the numbers."),
                     QString(), QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Cancel);
    // Any answer but Yes deletes nothing.
    if (Answer != QMessageBox::Yes) {
        return;
    }
    _repository.delete_template(_template->Id.value_or(-1));
    // Its edits go with it: nothing is left to store before the reload.
    _template.reset();
    refresh();
}

void BudgetTemplatesScreen::_on_save_template() {
    if (!_template) {
        return;
    }
    // Read before the store, which lays the table out again.
    const double Total = _total_percent();
    if (total_percent_state(Total) == TOTAL_OVER) {
        // A budget drawn from it would allocate more than the grant: not stored as it stands.
        show_toast(this,
                   QStringLiteral("Not saved: the defaults add up to ") + format_percent(Total, 1) +
                       QStringLiteral(", more than a whole budget. Lower the shares to 100% or less, then save."),
                   QStringLiteral("warning"));
        return;
    }
    // The refusal has already been shown as a toast, so no second message follows.
    if (!_store_open_template(_template->Name)) {
        return;
    }
    const QString Saved = QStringLiteral("Saved \"") + _template->Name + QStringLiteral("\".");
    // A template without rows also totals 0 but gets the plain success message. For a total of 80
    // the warning names 80 as the sum and 20 as the part that stays unallocated.
    if (total_percent_state(Total) == TOTAL_ROOM && _category_table->rowCount() > 0) {
        // Saved as typed, but never without a word: a budget drawn from it leaves the rest
        // unallocated.
        show_toast(this,
                   Saved + QStringLiteral(" Its defaults add up to ") + format_percent(Total, 1) +
                       QStringLiteral(", so ") + format_percent(100.0 - Total, 1) +
                       QStringLiteral(" of a budget drawn from it stays unallocated."),
                   QStringLiteral("warning"));
        return;
    }
    show_toast(this, Saved, QStringLiteral("success"));
}

void BudgetTemplatesScreen::_on_add_category() {
    if (!_template) {
        return;
    }
    // Repeats the button's own condition, so a call that reaches the slot in another way cannot
    // add a row to a full template; refreshing the label then shows why.
    if (total_percent_state(_total_percent()) != TOTAL_ROOM) {
        _refresh_total_label();
        return;
    }
    BudgetTemplateCategory Fresh;
    Fresh.Name = QStringLiteral("New category");
    {
        const QSignalBlocker Quiet(_category_table);
        _append_category_row(Fresh);
    }
    // The new row is the last one, and its name cell is opened for editing so that the placeholder
    // name can be typed over. This comes after the blocker's scope, so the edit is reported
    // through itemChanged as usual.
    edit_new_table_row(_category_table,
                       _category_table->model()->index(_category_table->rowCount() - 1, COLUMN_CATEGORY));
    _refresh_total_label();
}

void BudgetTemplatesScreen::_on_remove_category() {
    // currentRow is -1 while no cell is current.
    const int Row = _category_table->currentRow();
    if (Row < 0) {
        show_toast(this, QStringLiteral("Select a category to remove."), QStringLiteral("warning"));
        return;
    }
    _category_table->removeRow(Row);
    // Removing a row emits no itemChanged, so the total is refreshed by hand. The removal reaches
    // the store with the next save or when the template is left.
    _refresh_total_label();
}

// ---- Column layout ---------------------------------------------------------------------------

bool BudgetTemplatesScreen::eventFilter(QObject* Watched, QEvent* Event) {
    if (_category_table != nullptr) {
        if (Event->type() == QEvent::Resize && Watched == _category_table->viewport()) {
            _apply_column_layout();
        } else if (Event->type() == QEvent::Show && Watched == _category_table) {
            // The viewport has its final width one turn of the event loop later.
            QTimer::singleShot(0, this, [this] { _apply_column_layout(); });
        }
    }
    return BudgetTemplatesScreenBase::eventFilter(Watched, Event);
}

// Gives the widths of Category and Default % for a viewport of Available pixels, and changes
// nothing. Room is what the lock column leaves, but at least two minimum widths, so that both
// columns can keep their minimum whatever the cut.
std::pair<int, int> BudgetTemplatesScreen::_column_widths_for(int Available) const {
    const int Room = std::max(2 * COLUMN_MIN_WIDTH, Available - LOCK_COLUMN_DEFAULT_WIDTH);
    int Category = 0;
    int Percent = 0;
    if (!_column_fractions) {
        // Until the user drags a column, Default % takes a third of the room, between its minimum
        // and its default width, and Category takes the rest.
        Percent = std::min(PERCENT_COLUMN_DEFAULT_WIDTH, std::max(COLUMN_MIN_WIDTH, Room / 3));
        Category = Room - Percent;
    } else {
        // Shares of the whole viewport, halves to the even pixel.
        Category = static_cast<int>(std::nearbyint(Available * _column_fractions->first));
        Percent = static_cast<int>(std::nearbyint(Available * _column_fractions->second));
        const int Overflow = Category + Percent - Room;
        if (Overflow > 0) {
            // Category gives way first, down to its minimum; the rest comes off Default %.
            const int Cut = std::min(Overflow, std::max(0, Category - COLUMN_MIN_WIDTH));
            Category -= Cut;
            Percent -= Overflow - Cut;
        }
    }
    return {std::max(COLUMN_MIN_WIDTH, Category), std::max(COLUMN_MIN_WIDTH, Percent)};
}

void BudgetTemplatesScreen::_apply_column_layout() {
    const int Available = _category_table->viewport()->width();
    // Before the first layout the viewport may have no width; fitting to it would only give
    // minimum sizes.
    if (Available <= 0) {
        return;
    }
    const auto [Category, Percent] = _column_widths_for(Available);
    // Without the guard, each setColumnWidth below would be taken for a drag and overwrite the
    // user's shares. After a spell in a narrow window the columns would then not return to their
    // old proportions.
    const FittingColumns Fitting(_is_fitting_columns);
    _category_table->setColumnWidth(COLUMN_CATEGORY, Category);
    _category_table->setColumnWidth(COLUMN_PERCENT, Percent);
    // The lock column takes what the other two leave, including the pixels lost to rounding, but
    // is never narrower than its default.
    _category_table->setColumnWidth(COLUMN_LOCK, std::max(LOCK_COLUMN_DEFAULT_WIDTH, Available - Category - Percent));
}

// Meant for the two columns the user sizes, not for the lock column, which the caller filters out.
// In a viewport of 600 with 70 kept for the lock and 200 in the other column, the limit is 330.
int BudgetTemplatesScreen::_max_column_width(int LogicalIndex) const {
    const int Other = LogicalIndex == COLUMN_CATEGORY ? COLUMN_PERCENT : COLUMN_CATEGORY;
    return std::max(COLUMN_MIN_WIDTH, _category_table->viewport()->width() - LOCK_COLUMN_DEFAULT_WIDTH -
                                          _category_table->columnWidth(Other));
}

void BudgetTemplatesScreen::_on_category_column_resized(int LogicalIndex, int /*OldSize*/, int NewSize) {
    // Skips widths set by the code itself, and the lock column, whose width follows from the other
    // two.
    if (_is_fitting_columns || LogicalIndex == COLUMN_LOCK) {
        return;
    }
    const int Limit = _max_column_width(LogicalIndex);
    if (NewSize > Limit) {
        // The inner resize emits the same signal again; the guard makes that nested call return at
        // once.
        const FittingColumns Fitting(_is_fitting_columns);
        _category_table->setColumnWidth(LogicalIndex, Limit);
    }
    const int Available = _category_table->viewport()->width();
    if (Available > 0) {
        // Read after the limit was applied, so the shares describe the widths on screen. Both are
        // stored although one column moved, as _column_widths_for needs the pair. As shares of the
        // viewport, 300 of 600 pixels becomes 0.5 and gives 400 in a viewport of 800.
        _column_fractions =
            std::make_pair(static_cast<double>(_category_table->columnWidth(COLUMN_CATEGORY)) / Available,
                           static_cast<double>(_category_table->columnWidth(COLUMN_PERCENT)) / Available);
    }
}

void BudgetTemplatesScreen::reset_category_column_widths() {
    // Empty fractions send _column_widths_for back to its default branch, so they must be cleared
    // before the layout runs.
    _column_fractions.reset();
    _apply_column_layout();
}

void BudgetTemplatesScreen::_show_column_menu(QWidget* Source, const QPoint& Position) {
    QMenu Menu(this);
    QAction* Reset = Menu.addAction(QStringLiteral("Reset column widths"));
    connect(Reset, &QAction::triggered, this, &BudgetTemplatesScreen::reset_category_column_widths);
    // Position is relative to Source, while a popup menu is placed in screen coordinates.
    exec_menu(Menu, Source->mapToGlobal(Position));
}

void register_budget_templates_screen(const AppContext& Context) {
    // The context is captured by value, because the factory may run after the caller's reference
    // has ended. Each call builds a new screen without a parent, which the returned pointer owns.
    // The pointer is typed as QWidget so that the factory does not expose the concrete class.
    register_screen(QStringLiteral("BudgetTemplates"), [Context] {
        return std::unique_ptr<QWidget>(new BudgetTemplatesScreen(Context.stores().budgets()));
    });
}
