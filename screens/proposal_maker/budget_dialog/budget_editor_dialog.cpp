// The Budget Editor: construction, layout and section _tabs; the Total box with live
// re-allocation and the template choice; row actions, allocation summary and geometry.
#include "screens/proposal_maker/budget_dialog/budget_editor_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "desktop/look/dialog_frame.h"
#include "desktop/look/font_manager.h"
#include "platform/locale/locale_service.h"
#include "screens/proposal_maker/budget_dialog/budget_cell_editors.h"
#include "screens/proposal_maker/budget_dialog/budget_pie_chart.h"
#include "screens/proposal_maker/budget_dialog/budget_table_model.h"
#include "screens/proposal_maker/budget_panel/budget_panel.h"
#include "utils/numeric.h"
#include "widgets/dialogs.h"
#include "widgets/hairline_splitter.h"
#include "widgets/kit/widgets_common.h"
#include "widgets/teardown.h"

namespace budget_dialog {

// The window's size and place are stored under this key by done() and read by _restore_geometry().
// With another text here the editor would open once at its default size, as the stored value would
// no longer be found.
const QString SETTINGS_GEOMETRY_KEY = QStringLiteral("ProposalMaker/BudgetEditorGeometry");
const QString REMAINING_LABEL_ACCESSIBLE_NAME = QStringLiteral("Remaining share of total grant");
const QString ADD_CATEGORY_LABEL = QStringLiteral("\uFF0B Add category");
const QString ADD_SUBCATEGORY_LABEL = QStringLiteral("\uFF0B Add sub-category");
const QString REMOVE_ROW_LABEL = QStringLiteral("\U0001F5D1 Remove row");
const QString ADD_SECTION_TAB_LABEL = QStringLiteral("\uFF0B Add section tab");
const QString LOCK_ALL_LABEL = QStringLiteral("Lock all");
const QString LOCK_ALL_TOOLTIP = QStringLiteral("Lock every row's percentage. Unlocking any row clears this.");

}  // namespace budget_dialog

using namespace budget_dialog;
using budget_panel::NO_TEMPLATE_LABEL;

namespace {

const QString APPLY_TEMPLATE_TITLE = QStringLiteral("Apply template?");
const QString APPLY_TEMPLATE_TEXT = QStringLiteral("Applying a template replaces the current budget.");
const QString NO_ROW_FOR_SUBCATEGORY_HINT = QStringLiteral("Select the category the sub-category belongs to first.");
const QString NO_ROW_TO_REMOVE_HINT = QStringLiteral("Select a row to remove.");

// Ends in a semicolon, while small_size_style() begins with a space, so the pieces can be joined
// in that order into one style sheet. The colour is looked up at each call, so a label takes the
// palette as it stands when its style is set.
QString color_style(const QString& ColorKey) {
    return QStringLiteral("color:") + PALETTE[ColorKey] + QStringLiteral(";");
}

QString small_size_style() {
    return QStringLiteral(" font-size:") + QString::number(FONTS[QStringLiteral("small")]) + QStringLiteral("px;");
}

// The references point at lines of the budget, and applying a template or an undo replaces those
// lines. The chart is therefore handed values of its own. Each pointer is dereferenced without a
// check, so the list must hold no null.
QList<ProposalBudgetLine> copies_of(const ConstBudgetLineRefs& Lines) {
    QList<ProposalBudgetLine> Copies;
    Copies.reserve(Lines.size());
    for (const ProposalBudgetLine* Line : Lines) {
        Copies.append(*Line);
    }
    return Copies;
}

}  // namespace

QSize budget_editor_size_for(const std::optional<QRect>& Available, const QSize& BaseHint) {
    // With no screen to measure, the layout's own hint is used, raised to the minimum in each
    // direction. With a screen, the size is a share of it, raised to the minimum and then cut to
    // the screen, so on a screen narrower than MIN_DIALOG_WIDTH the screen's width wins.
    if (!Available) {
        return {std::max(BaseHint.width(), MIN_DIALOG_WIDTH), std::max(BaseHint.height(), MIN_DIALOG_HEIGHT)};
    }
    // Never past the screen: at a large scale or with large text the smallest size the editor
    // asks for elsewhere can be more than a screen holds, and its buttons would be cut off.
    return QSize(std::max(MIN_DIALOG_WIDTH, static_cast<int>(Available->width() * DIALOG_SCREEN_RATIO)),
                 std::max(MIN_DIALOG_HEIGHT, static_cast<int>(Available->height() * DIALOG_SCREEN_RATIO)))
        .boundedTo(Available->size());
}

// ---- Construction, layout and section _tabs ----------------------------------------------

// Shown or not, the editors must not report to a half-destroyed BudgetEditorDialog on the way down.
BudgetEditorDialog::~BudgetEditorDialog() {
    // The child widgets are deleted by QWidget's destructor, which runs after this body and after
    // members such as _models are gone. The connections have to be cut here, while those members
    // still exist.
    release_descendant_connections(this);
}

// Edits Budget in place through a pointer, so the caller must keep it alive as long as the dialog.
// Changes reach it at once, not on Save; run_budget_editor passes a copy, which is why a cancelled
// edit can simply be dropped.
BudgetEditorDialog::BudgetEditorDialog(ProposalBudget& Budget, const QList<BudgetTemplate>& Templates, int Decimals,
                                       QWidget* Parent)
    : ChangesGuardedDialog(Parent),
      _budget(&Budget),
      _templates(Templates),
      _decimals(Decimals),
      _local_ids(std::make_shared<LocalIdCounter>(Budget)),
      _locale(&LocaleService::instance()) {
    setWindowTitle(QStringLiteral("Budget Editor"));
    setModal(true);
    // Every line is known by its LocalId from here on: rows, the Total edit's anchor.
    ensure_distinct_local_ids(*_budget, *_local_ids);
    _total_rescale_timer = new QTimer(this);
    // start() on a running single-shot timer begins the wait again, so each keystroke postpones
    // the re-allocation and it runs once the typing pauses.
    _total_rescale_timer->setSingleShot(true);
    _total_rescale_timer->setInterval(TOTAL_LIVE_RESCALE_DELAY_MS);
    connect(_total_rescale_timer, &QTimer::timeout, this, &BudgetEditorDialog::_apply_typed_total);
    _build_ui();
    _restore_geometry();
    _refresh_footer();
    // Both baselines are taken last, when the local ids are settled and the widgets are filled.
    // _shown_budget stays as it is for the dialog's life and answers has_unsaved_changes();
    // _recorded_budget moves on with each recorded change, undo and redo.
    _shown_budget = *_budget;
    _recorded_budget = *_budget;
    _shown_total_text = _total_input->text();
}

bool BudgetEditorDialog::has_unsaved_changes() const {
    // The budget is compared by value with the one first shown, so a change that has been undone
    // no longer counts. A total still being typed counts even while the timer has not yet applied
    // it.
    return *_budget != _shown_budget || _is_total_edit_under_way() || _total_input->text() != _shown_total_text;
}

void BudgetEditorDialog::_build_ui() {
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(12, 12, 12, 12);
    Layout->setSpacing(8);
    Layout->addLayout(_build_top_row());

    _splitter = make_splitter(Qt::Horizontal);
    _tabs = new QTabWidget;
    // Runs before the chart and the summary labels exist. A refresh that reaches _refresh_footer()
    // meanwhile returns at once, and the constructor fills the summary after the whole layout is
    // built.
    _rebuild_tabs();
    _splitter->addWidget(_tabs);

    auto* ChartPane = new QWidget;
    auto* ChartLayout = new QVBoxLayout(ChartPane);
    ChartLayout->setContentsMargins(8, 8, 8, 8);
    _chart = new BudgetPieChart;
    ChartLayout->addWidget(_chart);
    _remaining_label = new QLabel;
    _remaining_label->setAlignment(Qt::AlignCenter);
    _remaining_label->setWordWrap(true);
    _remaining_label->setAccessibleName(REMAINING_LABEL_ACCESSIBLE_NAME);
    ChartLayout->addWidget(_remaining_label);
    ChartLayout->addStretch(1);
    _splitter->addWidget(ChartPane);
    _splitter->setStretchFactor(0, 3);
    _splitter->setStretchFactor(1, 2);
    Layout->addWidget(_splitter, 1);

    // Must be created after _chart and _remaining_label: _refresh_footer() takes a non-null
    // _footer_label as the sign that it may use all three.
    _footer_label = new QLabel;
    _footer_label->setAccessibleName(QStringLiteral("Budget allocation summary"));
    Layout->addWidget(_footer_label);

    _hint_label = new QLabel;
    _hint_label->setStyleSheet(color_style(QStringLiteral("warn")) + small_size_style());
    _hint_label->setWordWrap(true);
    _hint_label->hide();
    Layout->addWidget(_hint_label);

    auto* ActionRow = new QHBoxLayout;
    auto AddAction = [ActionRow, this](const QString& Text, void (BudgetEditorDialog::*Slot)()) {
        QPushButton* Button = make_button(Text, QStringLiteral("ghost"));
        connect(Button, &QPushButton::clicked, this, Slot);
        ActionRow->addWidget(Button);
        return Button;
    };
    _add_category_button = AddAction(ADD_CATEGORY_LABEL, &BudgetEditorDialog::_on_add_category);
    _add_subcategory_button = AddAction(ADD_SUBCATEGORY_LABEL, &BudgetEditorDialog::_on_add_subcategory);
    _remove_row_button = AddAction(REMOVE_ROW_LABEL, &BudgetEditorDialog::_on_remove_row);
    _add_tab_button = AddAction(ADD_SECTION_TAB_LABEL, &BudgetEditorDialog::_on_add_section_tab);
    _add_tab_button->setToolTip(QStringLiteral("For donors who split the budget, e.g. Year 1 / Year 2"));
    ActionRow->addStretch(1);
    Layout->addLayout(ActionRow);

    auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Reset | QDialogButtonBox::Cancel | QDialogButtonBox::Save);
    // Reset raises neither accepted nor rejected of the button box, so it needs a connection of
    // its own, and it leaves the dialog open.
    connect(Buttons->button(QDialogButtonBox::Reset), &QPushButton::clicked, this, &BudgetEditorDialog::_on_reset);
    _save_button = Buttons->button(QDialogButtonBox::Save);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    Layout->addWidget(Buttons);
    _dialog_buttons = Buttons;
}

void BudgetEditorDialog::showEvent(QShowEvent* Event) {
    QDialog::showEvent(Event);
    // After the row actions, the dialog's buttons as they are seen, both ways round. The
    // button box reorders its buttons' chain as it lays them out, and Qt 6.4 then sends Tab
    // from Cancel back to Reset: the buttons hand Tab on themselves.
    // The platform decides where each button stands (Save before Cancel on some): they are
    // taken in the order of the box's own row.
    QList<QPushButton*> Seen;
    for (const QDialogButtonBox::StandardButton Each :
         {QDialogButtonBox::Reset, QDialogButtonBox::Cancel, QDialogButtonBox::Save}) {
        Seen.append(_dialog_buttons->button(Each));
    }
    // Example: where the platform lays out Reset, Save, Cancel, the list Reset, Cancel, Save is
    // sorted into that row's order, and Tab then follows what the eye sees.
    std::stable_sort(Seen.begin(), Seen.end(), [this](QPushButton* One, QPushButton* Other) {
        return _dialog_buttons->layout()->indexOf(One) < _dialog_buttons->layout()->indexOf(Other);
    });
    // The chain is built anew on each show. Its first and last entries, the section tab button and
    // the template box, are only destinations: eventFilter() handles Tab for the dialog buttons
    // between them, which are the ones given the filter here.
    _button_chain = {_add_tab_button};
    for (QPushButton* Button : Seen) {
        QWidget::setTabOrder(_button_chain.last(), Button);
        _button_chain.append(Button);
        Button->removeEventFilter(this);
        Button->installEventFilter(this);
    }
    _button_chain.append(_template_combo);
}

QHBoxLayout* BudgetEditorDialog::_build_top_row() {
    auto* Row = new QHBoxLayout;
    Row->setSpacing(8);
    auto* TemplateLabel = new QLabel(QStringLiteral("&Template:"));
    Row->addWidget(TemplateLabel);
    _template_combo = new QComboBox;
    TemplateLabel->setBuddy(_template_combo);
    _template_combo->setAccessibleName(QStringLiteral("Template"));
    // The first entry carries no data, and _on_template_activated() reads that as no template. It
    // must stay at index 0, since the lookups by name fall back to 0 when they find nothing.
    _template_combo->addItem(NO_TEMPLATE_LABEL);
    for (const BudgetTemplate& Template : std::as_const(_templates)) {
        _template_combo->addItem(Template.Name, Template.Id ? QVariant::fromValue(*Template.Id) : QVariant());
    }
    if (!_budget->SourceTemplateName.isEmpty()) {
        const int Index = _template_combo->findText(_budget->SourceTemplateName);
        // A budget may name a template that is no longer in the list. findText() then gives -1 and
        // the box stays on the first entry.
        if (Index >= 0) {
            _template_combo->setCurrentIndex(Index);
        }
    }
    // Connected after the entry is chosen: only the writer's own choice applies a template.
    connect(_template_combo, &QComboBox::activated, this, &BudgetEditorDialog::_on_template_activated);
    Row->addWidget(_template_combo);
    Row->addSpacing(16);
    auto* TotalLabel = new QLabel(QStringLiteral("Total &grant:"));
    Row->addWidget(TotalLabel);
    _total_input = new QLineEdit(_locale->format_currency(_budget->TotalAmount));
    TotalLabel->setBuddy(_total_input);
    _total_input->setAccessibleName(QStringLiteral("Total grant amount"));
    _total_input->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FontManager::apply_tabular_figures(_total_input);
    _total_input->setMaxLength(TOTAL_INPUT_MAX_LENGTH);
    // As wide as the longest amount where the window has the room, and giving way down to a
    // twelve-digit amount where it has not (large text on a small screen): the box scrolls a
    // longer one rather than running past the window's edge.
    _total_input->setMinimumWidth(_total_input_width(TOTAL_INPUT_LEAST_DIGITS));
    _total_input->setMaximumWidth(_total_input_width(TOTAL_INPUT_MAX_DIGITS));
    _total_input->setSizePolicy(QSizePolicy::Expanding, _total_input->sizePolicy().verticalPolicy());
    // textEdited reports only the user's typing, not setText(). The code can therefore switch the
    // box between plain and money form without starting a re-allocation.
    connect(_total_input, &QLineEdit::textEdited, this, &BudgetEditorDialog::_on_total_typed);
    _total_input->installEventFilter(this);
    connect(_total_input, &QLineEdit::editingFinished, this, &BudgetEditorDialog::_on_total_edited);
    Row->addWidget(_total_input, 1);
    Row->addStretch(1);
    return Row;
}

// Measures with the box's own font, so _total_input must exist and have its tabular figures before
// this is called. For Digits = 12 the sample is a formatted zero, which brings the currency's sign
// and decimals, followed by twelve eights and six commas.
int BudgetEditorDialog::_total_input_width(int Digits) const {
    // Room for an amount of Digits digits written as money, with a separator per two digits.
    const QString Sample = _locale->format_currency(0) + QString(Digits, u'8') + QString(Digits / 2, u',');
    return _total_input->fontMetrics().horizontalAdvance(Sample) + TOTAL_INPUT_PADDING_PX;
}

void BudgetEditorDialog::_rebuild_tabs() {
    // Neither the old pages going nor the new ones coming reach the summary.
    if (_tab_change_connection) {
        disconnect(_tab_change_connection);
    }
    QList<QWidget*> OldPages;
    for (int Index = 0; Index < _tabs->count(); ++Index) {
        // QTabWidget::clear() takes the pages out without deleting them, so they are gathered
        // first and deleted below. Leaving that out would keep old models alive on lines that are
        // gone.
        OldPages.append(_tabs->widget(Index));
    }
    _tabs->clear();
    // The old pages take their views, models and toggles with them: nothing keeps a row of
    // a budget whose lines have been replaced.
    qDeleteAll(OldPages);
    _models.clear();
    _views.clear();
    _lock_all_toggles.clear();
    for (const QString& SectionTab : _budget->section_tabs()) {
        const auto [Page, View, Model, LockAllToggle] = _build_section_page(SectionTab);
        // _models, _views and _lock_all_toggles are filled in step with the tabs: entry i of each
        // belongs to tab i. The _current_ methods rely on this, so a tab must not be added, moved
        // or removed without the three lists.
        _models.append(Model);
        _views.append(View);
        _lock_all_toggles.append(LockAllToggle);
        _tabs->addTab(Page, SectionTab);
    }
    _tab_change_connection =
        connect(_tabs, &QTabWidget::currentChanged, this, [this](int /*Index*/) { _refresh_footer(); });
    // A single section shows no tab bar, and a hidden bar is no stop of the Tab chain.
    const bool HasTabBar = _models.size() > 1;
    // Example: a budget with only one section hides the bar and takes it out of the Tab order;
    // adding Year 2 beside it rebuilds the tabs with the bar shown and reachable.
    _tabs->tabBar()->setVisible(HasTabBar);
    _tabs->tabBar()->setFocusPolicy(HasTabBar ? Qt::TabFocus : Qt::NoFocus);
    _tabs->setFocusPolicy(HasTabBar ? Qt::TabFocus : Qt::NoFocus);
}

std::tuple<QWidget*, QTableView*, BudgetTableModel*, QCheckBox*> BudgetEditorDialog::_build_section_page(
    const QString& SectionTab) {
    auto* Page = new QWidget;
    // The model gets Page as its parent and the layout puts the view into Page, so deleting the
    // page in _rebuild_tabs() is enough to remove the whole section.
    const auto [View, Model] = _build_table(SectionTab, Page);
    auto* PageLayout = new QVBoxLayout(Page);
    PageLayout->setContentsMargins(0, 0, 0, 0);
    PageLayout->setSpacing(2);
    auto* ToggleRow = new QHBoxLayout;
    ToggleRow->setContentsMargins(0, 0, 4, 0);
    ToggleRow->addStretch(1);
    auto* LockAllToggle = new QCheckBox(LOCK_ALL_LABEL);
    LockAllToggle->setObjectName(QStringLiteral("lock_all_checkbox"));
    LockAllToggle->setAccessibleName(QStringLiteral("Lock all rows"));
    LockAllToggle->setToolTip(LOCK_ALL_TOOLTIP);
    // Bound to this page's model, never the current tab's.
    BudgetTableModel* PageModel = Model;
    // clicked reports only the user's press, so a state set by _sync_lock_all() does not come back
    // as an order to lock or unlock every row.
    connect(LockAllToggle, &QCheckBox::clicked, PageModel,
            [PageModel](bool IsChecked) { PageModel->set_all_locked(IsChecked); });
    ToggleRow->addWidget(LockAllToggle);
    PageLayout->addLayout(ToggleRow);
    PageLayout->addWidget(View, 1);
    const auto SyncLockAll = [PageModel, LockAllToggle] { _sync_lock_all(PageModel, LockAllToggle); };
    // The box follows the model: after each change or reset its tick is worked out again from the
    // rows. Unlocking one row by hand therefore clears it. The toggle is the context object, so
    // the connection ends with it.
    connect(Model, &BudgetTableModel::dataChanged, LockAllToggle, SyncLockAll);
    connect(Model, &BudgetTableModel::modelReset, LockAllToggle, SyncLockAll);
    SyncLockAll();
    return {Page, View, Model, LockAllToggle};
}

void BudgetEditorDialog::_sync_lock_all(BudgetTableModel* Model, QCheckBox* LockAllToggle) {
    const QSignalBlocker Blocker(LockAllToggle);
    LockAllToggle->setChecked(Model->are_all_locked());
    // A section without rows has nothing to lock, so its box is greyed out until a row arrives.
    LockAllToggle->setEnabled(Model->rowCount() > 0);
}

std::pair<QTableView*, BudgetTableModel*> BudgetEditorDialog::_build_table(const QString& SectionTab, QWidget* Page) {
    auto* View = new QTableView;
    FontManager::apply_tabular_figures(View);
    // All section models work on the same budget and share one id counter with
    // _on_add_section_tab(), so a line added in one tab cannot take the id of a line in another.
    auto* Model = new BudgetTableModel(*_budget, SectionTab, _decimals, Page, _local_ids);
    connect(Model, &BudgetTableModel::EditRejected, this, &BudgetEditorDialog::_show_inline_hint);
    // Cell edits are recorded here, from the model's own signal, so a delegate or a lock click
    // needs no undo code of its own. Changes that reset the model only refresh the summary below;
    // the action that caused them records the step once it is finished.
    connect(Model, &BudgetTableModel::dataChanged, this, [this] {
        _refresh_footer();
        // A live re-allocation is one change, recorded when the Total box is left.
        if (!_is_total_edit_under_way()) {
            _record_change();
        }
    });
    connect(Model, &BudgetTableModel::modelReset, this, [this] { _refresh_footer(); });
    View->setModel(Model);
    View->setAccessibleName(QStringLiteral("Budget lines") +
                            (SectionTab == DEFAULT_SECTION_TAB ? QString() : QStringLiteral(", ") + SectionTab));
    // The arrows move between cells; Tab goes on to the next control of the dialog.
    View->setTabKeyNavigation(false);
    View->setSelectionBehavior(QAbstractItemView::SelectRows);
    View->setSelectionMode(QAbstractItemView::SingleSelection);
    View->setAlternatingRowColors(true);
    View->verticalHeader()->hide();
    QHeaderView* Header = View->horizontalHeader();
    Header->setSectionResizeMode(COLUMN_CATEGORY, QHeaderView::Stretch);
    for (const int Column : {COLUMN_AMOUNT, COLUMN_PERCENT, COLUMN_LOCK}) {
        Header->setSectionResizeMode(Column, QHeaderView::ResizeToContents);
    }
    // The view does not take ownership of a column delegate, so each one is given the view as its
    // parent and goes when the view goes.
    View->setItemDelegateForColumn(COLUMN_AMOUNT, new AmountDelegate(_decimals, View));
    View->setItemDelegateForColumn(COLUMN_PERCENT, new PercentDelegate(View));
    return {View, Model};
}

// ---- The current tab ------------------------------------------------------------------

BudgetTableModel* BudgetEditorDialog::_current_model() const {
    // Index is -1 before the tabs exist and while they are being rebuilt. Callers must expect null
    // then.
    const int Index = _tabs ? _tabs->currentIndex() : -1;
    return Index >= 0 && Index < _models.size() ? _models[Index] : nullptr;
}

QTableView* BudgetEditorDialog::_current_view() const {
    const int Index = _tabs ? _tabs->currentIndex() : -1;
    return Index >= 0 && Index < _views.size() ? _views[Index] : nullptr;
}

QCheckBox* BudgetEditorDialog::_current_lock_all_toggle() const {
    const int Index = _tabs ? _tabs->currentIndex() : -1;
    return Index >= 0 && Index < _lock_all_toggles.size() ? _lock_all_toggles[Index] : nullptr;
}

void BudgetEditorDialog::_focus_row(int Row) {
    QTableView* View = _current_view();
    // A negative row means there is none to go to, so the call does nothing and the current cell
    // stays.
    if (!View || Row < 0) {
        return;
    }
    const QModelIndex Index = View->model()->index(Row, COLUMN_AMOUNT);
    View->setCurrentIndex(Index);
    View->scrollTo(Index);
}

void BudgetEditorDialog::_edit_new_row_name(int Row) {
    QTableView* View = _current_view();
    if (!View || Row < 0) {
        return;
    }
    // The keys go into the new row's name, not back to the button that added it (where a
    // space would press it again).
    edit_new_table_row(View, View->model()->index(Row, COLUMN_CATEGORY));
}

// ---- The template choice ----------------------------------------------------------------

void BudgetEditorDialog::_on_template_activated(int Index) {
    // Ended first, so no live re-allocation fires while the question runs its own loop.
    _cancel_total_edit();
    // Only an entry with a stored id is looked up. For the first entry Template stays null, which
    // has the budget go on without a template.
    const QVariant TemplateId = _template_combo->itemData(Index);
    const BudgetTemplate* Template = nullptr;
    if (TemplateId.isValid()) {
        for (const BudgetTemplate& Each : std::as_const(_templates)) {
            if (Each.Id && *Each.Id == TemplateId.toLongLong()) {
                Template = &Each;
                break;
            }
        }
    }
    // The question comes only when rows were edited by hand; otherwise the template is applied at
    // once. Cancel is the default answer, so pressing Enter by habit does not replace the rows.
    if (has_hand_edited_rows(*_budget) &&
        ask_question(this, APPLY_TEMPLATE_TITLE, APPLY_TEMPLATE_TEXT, QString(), QMessageBox::Yes | QMessageBox::Cancel,
                     QMessageBox::Cancel) != QMessageBox::Yes) {
        const QString Shown = _budget->SourceTemplateName.isEmpty() ? NO_TEMPLATE_LABEL : _budget->SourceTemplateName;
        // The box already shows the refused entry and has to be put back to the budget's template.
        // setCurrentIndex() does not raise activated, so this cannot ask the question again.
        _template_combo->setCurrentIndex(std::max(_template_combo->findText(Shown), 0));
        return;
    }
    apply_template_to_budget(*_budget, Template, _decimals);
    // The lines have been replaced, so the pages are rebuilt before the summary reads them. The
    // record comes last and makes the whole replacement one undo step.
    _rebuild_tabs();
    _refresh_footer();
    _record_change();
}

// ---- The Total box ------------------------------------------------------------------------

QString BudgetEditorDialog::_plain_total_text() const {
    // The form for typing, without currency sign or grouping. With two decimals 2500.50 becomes
    // 2500.5 and 2500.00 becomes 2500. The test for a point matters for a currency without
    // decimals: 2500 has none, and its zeros must not be cut.
    QString Text = format_fixed(_budget->TotalAmount, std::max(_decimals, 0));
    if (Text.contains(u'.')) {
        while (Text.endsWith(u'0')) {
            Text.chop(1);
        }
        if (Text.endsWith(u'.')) {
            Text.chop(1);
        }
    }
    return Text;
}

// Serves two kinds of watched widget: it moves the focus among the dialog's buttons, and it
// switches the Total box between the plain form for typing and the money form for reading.
// Whatever it does not consume goes on to the base class.
bool BudgetEditorDialog::eventFilter(QObject* Watched, QEvent* Event) {
    auto* Widget = qobject_cast<QWidget*>(Watched);
    if (Event->type() == QEvent::KeyPress && Widget != nullptr && _button_chain.size() > 2 &&
        Widget != _button_chain.first() && Widget != _button_chain.last() && _button_chain.contains(Widget)) {
        const auto* Key = static_cast<QKeyEvent*>(Event);
        const bool IsForward = Key->key() == Qt::Key_Tab && !(Key->modifiers() & Qt::ShiftModifier);
        // Shift+Tab can arrive either as Backtab or as Tab with the Shift modifier, and both count
        // as going back.
        const bool IsBackward = Key->key() == Qt::Key_Backtab || (Key->key() == Qt::Key_Tab && !IsForward);
        if (IsForward || IsBackward) {
            const auto At = _button_chain.indexOf(Widget);
            QWidget* Next = _button_chain.value(IsForward ? At + 1 : At - 1);
            // A neighbour that is disabled or hidden is not given the focus. The key then falls
            // through and Qt's own order decides. Returning true after moving keeps Qt from moving
            // the focus a second time.
            if (Next != nullptr && Next->isEnabled() && Next->isVisible()) {
                Next->setFocus(IsForward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                return true;
            }
        }
    }
    // While an edit is under way the text belongs to the user: losing and regaining the focus must
    // not overwrite it, so both switches wait until the anchor is gone.
    if (Watched == _total_input && !_total_edit_anchor) {
        if (Event->type() == QEvent::FocusIn) {
            // setText() also clears the box's modified flag. The FocusOut branch relies on that to
            // tell a visit without typing from a real edit, which _on_total_edited() finishes.
            _total_input->setText(_plain_total_text());
            // After the box has taken the focus and any click that brought it.
            QTimer::singleShot(0, this, &BudgetEditorDialog::_select_total_text);
        } else if (Event->type() == QEvent::FocusOut && !_total_input->isModified()) {
            // Left without typing: Qt reports no editingFinished, so show the money form here.
            _total_input->setText(_locale->format_currency(_budget->TotalAmount));
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

void BudgetEditorDialog::_select_total_text() {
    // The call arrives one turn of the event loop later, and the focus may have moved on by then.
    if (_total_input && _total_input->hasFocus()) {
        _total_input->selectAll();
    }
}

void BudgetEditorDialog::keyPressEvent(QKeyEvent* Event) {
    // The box has committed already; the key must press neither Save nor Cancel.
    if ((Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) && _total_input->hasFocus()) {
        Event->accept();
        return;
    }
    // A text box takes its own undo keys first; what reaches the dialog is the budget's.
    const QKeyCombination Keys = Event->keyCombination();
    if (Event->matches(QKeySequence::Undo)) {
        _undo();
        Event->accept();
        return;
    }
    // The platform's redo key may be only one of these, so Ctrl+Y and Ctrl+Shift+Z are accepted
    // everywhere.
    if (Event->matches(QKeySequence::Redo) || Keys == QKeyCombination(Qt::ControlModifier, Qt::Key_Y) ||
        Keys == QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z)) {
        _redo();
        Event->accept();
        return;
    }
    QDialog::keyPressEvent(Event);
}

// ---- Undo and redo --------------------------------------------------------------------------

BudgetEditorDialog::BudgetStep BudgetEditorDialog::_step_here() const {
    const std::optional<int> Row = _current_row();
    // A step holds a full copy of the budget, the tab and the row. Row -1 stands for no current
    // row; _restore_step() clamps it to the first one.
    return {*_budget, _tabs ? std::max(_tabs->currentIndex(), 0) : 0, Row.value_or(-1)};
}

void BudgetEditorDialog::_record_change() {
    // Safe to call after any action: an unchanged budget adds no step, so several signals for one
    // change still give one undo. Undo and redo change the budget as well and are kept out by the
    // flag.
    if (_is_restoring_step || *_budget == _recorded_budget) {
        return;
    }
    BudgetStep Before = _step_here();
    // The step pairs the old figures with the present tab and row, so undo brings back the numbers
    // and also leads to where the change was made.
    Before.Budget = _recorded_budget;
    _undo_steps.append(Before);
    // The steps ahead were based on figures that this change has left behind, so redo starts empty
    // again.
    _redo_steps.clear();
    _recorded_budget = *_budget;
}

void BudgetEditorDialog::_undo() {
    _step_across(_undo_steps, _redo_steps);
}

void BudgetEditorDialog::_redo() {
    _step_across(_redo_steps, _undo_steps);
}

void BudgetEditorDialog::_step_across(QList<BudgetStep>& From, QList<BudgetStep>& To) {
    if (From.isEmpty()) {
        return;
    }
    // Example: budget A was changed to B, so the undo list holds A. Undo takes A, puts B on the
    // redo list and shows A; redo takes B, puts A back on the undo list and shows B. Both
    // directions are this one method with the lists swapped.
    const BudgetStep Step = From.takeLast();
    // The way back leads to the same row: where the change was.
    BudgetStep Now = _step_here();
    Now.TabIndex = Step.TabIndex;
    Now.Row = Step.Row;
    To.append(Now);
    _restore_step(Step);
}

void BudgetEditorDialog::_restore_step(const BudgetStep& Step) {
    // Rebuilding tabs and moving the focus raise signals that can end in _record_change(). The
    // flag must be up before the first of them and stay up until the last, or an undo would record
    // itself as a new change.
    _is_restoring_step = true;
    _cancel_total_edit();
    *_budget = Step.Budget;
    // Has to move together with the budget. If it stayed behind, the next edit would be compared
    // with, and undone to, figures from before this step.
    _recorded_budget = Step.Budget;
    _rebuild_tabs();
    // The restored budget may have fewer tabs than the step names. Undoing the addition of a
    // second section asks for tab 1 where only tab 0 is left, and the clamp gives 0.
    _tabs->setCurrentIndex(std::clamp(Step.TabIndex, 0, std::max(_tabs->count() - 1, 0)));
    const QString Shown = _budget->SourceTemplateName.isEmpty() ? NO_TEMPLATE_LABEL : _budget->SourceTemplateName;
    _template_combo->setCurrentIndex(std::max(_template_combo->findText(Shown), 0));
    _total_input->setText(_total_input->hasFocus() ? _plain_total_text()
                                                   : _locale->format_currency(_budget->TotalAmount));
    _refresh_footer();
    if (QTableView* View = _current_view(); View != nullptr && View->model()->rowCount() > 0) {
        // Same for rows: undoing the addition of a third row asks for row 2 in a table of two
        // rows, and row 1 is chosen.
        _focus_row(std::clamp(Step.Row, 0, View->model()->rowCount() - 1));
        // The view that may have held the focus was deleted by _rebuild_tabs(), so the new one is
        // given it explicitly.
        View->setFocus(Qt::OtherFocusReason);
    }
    _is_restoring_step = false;
}

void BudgetEditorDialog::_on_total_typed() {
    // Only the first keystroke sets the anchor, before the typing has changed any figure. Amount
    // and percentage of each line are kept under its LocalId, which is why the ids must be
    // distinct: with a shared id one line would get another's figures back.
    if (!_total_edit_anchor) {
        TotalEditAnchor Anchor;
        Anchor.AnchorTotal = _budget->TotalAmount;
        for (const ProposalBudgetLine& Line : std::as_const(_budget->Lines)) {
            Anchor.AnchorLines.insert(Line.LocalId, {Line.Amount, Line.Percent});
        }
        _total_edit_anchor = Anchor;
    }
    _total_rescale_timer->start();
}

// Puts back the total and the lines' figures but leaves the anchor in place, so it can run again
// for the next keystroke. Returns false when no edit is under way and nothing was touched.
bool BudgetEditorDialog::_restore_total_anchor() {
    if (!_total_edit_anchor) {
        return false;
    }
    _budget->TotalAmount = _total_edit_anchor->AnchorTotal;
    for (ProposalBudgetLine& Line : _budget->Lines) {
        const auto Saved = _total_edit_anchor->AnchorLines.constFind(Line.LocalId);
        // A line added since the edit began keeps what it has.
        if (Saved != _total_edit_anchor->AnchorLines.constEnd()) {
            Line.Amount = Saved->first;
            Line.Percent = Saved->second;
        }
    }
    return true;
}

bool BudgetEditorDialog::_apply_typed_total() {
    const std::optional<double> Amount = parse_amount(_total_input->text(), _decimals);
    // Text that cannot be read as an amount leaves the budget alone. During typing that is all
    // that happens; on leaving the box, the false result makes _on_total_edited() go back to the
    // anchor.
    if (!Amount) {
        return false;
    }
    // Every re-allocation starts again from the first keystroke's budget, so the totals
    // typed on the way leave no rounding behind.
    _restore_total_anchor();
    // Example: typing 250 with pauses re-allocates for 2, then 25, then 250. As the anchor is
    // restored before each, the last result is the same as if 250 had been pasted at once.
    rescale_to_total(*_budget, *Amount, _decimals);
    _refresh_all_rows();
    // Needed besides the row refresh, because a budget without rows raises no dataChanged and its
    // summary would keep the old total.
    _refresh_footer();
    return true;
}

void BudgetEditorDialog::_refresh_all_rows() {
    // Numbers changed, rows did not: dataChanged keeps each view's selection and current cell.
    for (BudgetTableModel* Model : std::as_const(_models)) {
        const int Rows = Model->rowCount();
        if (Rows > 0) {
            emit Model->dataChanged(Model->index(0, 0), Model->index(Rows - 1, COLUMN_COUNT - 1));
        }
    }
}

// Ends the edit without putting the old figures back: whatever a live re-allocation has already
// changed stays in the budget. Where the old figures are wanted, _restore_total_anchor() has to
// run first.
void BudgetEditorDialog::_cancel_total_edit() {
    _total_rescale_timer->stop();
    _total_edit_anchor.reset();
}

void BudgetEditorDialog::_on_total_edited() {
    // Stopped first, so a pending re-allocation cannot fire after the anchor has been dropped and
    // count the same text again.
    _total_rescale_timer->stop();
    // Unreadable text at the end of an edit takes back the live re-allocations too. After a pause
    // at 12 the rows follow 12; if the text then becomes unreadable, total and rows return to the
    // anchor.
    if (!_apply_typed_total() && _restore_total_anchor()) {
        _refresh_all_rows();
        _refresh_footer();
    }
    _total_edit_anchor.reset();
    // The whole edit becomes one undo step here. A total taken from 1,000 to 5,000 with pauses at
    // 5, 50 and 500 is undone straight to 1,000.
    _record_change();
    // editingFinished comes both on Enter and on leaving the box. After Enter the box keeps the
    // focus, so it stays in the plain form with all of it selected, and the next typing replaces
    // it.
    if (_total_input->hasFocus()) {
        _total_input->setText(_plain_total_text());
        _total_input->selectAll();
    } else {
        _total_input->setText(_locale->format_currency(_budget->TotalAmount));
    }
}

// ---- Row actions ----------------------------------------------------------------------------

void BudgetEditorDialog::_on_add_category() {
    BudgetTableModel* Model = _current_model();
    if (!Model) {
        return;
    }
    // The row is added under its initial name and its name cell opened for editing. A name entered
    // there arrives later through the model's dataChanged and is recorded as a step of its own.
    _edit_new_row_name(Model->add_category());
    _refresh_footer();
    _record_change();
}

std::optional<int> BudgetEditorDialog::_current_row() const {
    const QTableView* View = _current_view();
    // A row is returned only when both the model and the view exist, so callers that got one may
    // use _current_model() without another check.
    if (!_current_model() || !View || !View->currentIndex().isValid()) {
        return std::nullopt;
    }
    return View->currentIndex().row();
}

void BudgetEditorDialog::_on_add_subcategory() {
    const std::optional<int> Row = _current_row();
    if (!Row) {
        _show_inline_hint(NO_ROW_FOR_SUBCATEGORY_HINT);
        return;
    }
    _edit_new_row_name(_current_model()->add_subcategory(*Row));
    _refresh_footer();
    _record_change();
}

void BudgetEditorDialog::_on_remove_row() {
    const std::optional<int> Row = _current_row();
    if (!Row) {
        _show_inline_hint(NO_ROW_TO_REMOVE_HINT);
        return;
    }
    // The row's index is valid only until this call. _record_change() afterwards notes whichever
    // row the view has made current.
    _current_model()->remove_row(*Row);
    _refresh_footer();
    _record_change();
}

void BudgetEditorDialog::_on_add_section_tab() {
    QInputDialog Prompt(this);
    Prompt.setWindowTitle(QStringLiteral("Add section tab"));
    Prompt.setLabelText(QStringLiteral("Section name:"));
    Prompt.setTextEchoMode(QLineEdit::Normal);
    Prompt.setTextValue(QString());
    const bool IsAccepted = exec_dialog(Prompt) == QDialog::Accepted;
    const QString Name = Prompt.textValue().trimmed();
    // Cancel, an empty name and a name of blanks only are treated alike: no tab is added and no
    // message is shown.
    if (!IsAccepted || Name.isEmpty()) {
        return;
    }
    // The comparison is exact, so Year 1 and year 1 may stand side by side. A true duplicate has
    // to be refused, because lines are tied to their tab by this name alone and would run together
    // in one section.
    if (_budget->section_tabs().contains(Name)) {
        _show_inline_hint(QStringLiteral("A section tab named \"") + Name + QStringLiteral("\" already exists."));
        return;
    }
    // A section tab exists only through its lines, so the new tab starts with one.
    ProposalBudgetLine Line;
    Line.Name = NEW_CATEGORY_NAME;
    Line.SectionTab = Name;
    // The count is taken over all sections before the line is added: with four lines in the
    // budget, whatever their tab, the new one gets 4.
    Line.SortOrder = static_cast<int>(_budget->Lines.size());
    Line.LocalId = _local_ids->draw(*_budget);
    _budget->Lines.append(Line);
    _rebuild_tabs();
    _tabs->setCurrentIndex(_tabs->count() - 1);
    _record_change();
}

void BudgetEditorDialog::_on_reset() {
    const BudgetTemplate* Template = nullptr;
    // The budget names its template by text, so the search is by name. When no template matches,
    // Template stays null and the reset does the same as choosing no template.
    for (const BudgetTemplate& Each : std::as_const(_templates)) {
        if (Each.Name == _budget->SourceTemplateName) {
            Template = &Each;
            break;
        }
    }
    _cancel_total_edit();
    apply_template_to_budget(*_budget, Template, _decimals);
    _rebuild_tabs();
    _refresh_footer();
    // Reset asks no question before it replaces the rows, but it is recorded like other changes,
    // so undo brings them back.
    _record_change();
}

void BudgetEditorDialog::_show_inline_hint(const QString& Message) {
    _hint_label->setText(Message);
    _hint_label->show();
}

// ---- Allocation summary -----------------------------------------------------------------------

QString BudgetEditorDialog::_current_section_tab() const {
    // The tab's text doubles as the section's key, as _rebuild_tabs() labels each page with its
    // section name. Changing how tabs are labelled would break the sums, which are looked up by
    // it. Without a current tab or a label the default section is used.
    const int Index = _tabs ? _tabs->currentIndex() : -1;
    const QString Label = Index >= 0 ? _tabs->tabText(Index) : QString();
    return Label.isEmpty() ? DEFAULT_SECTION_TAB : Label;
}

void BudgetEditorDialog::_refresh_footer() {
    if (!_footer_label) {
        return;  // still being built
    }
    const QString SectionTab = _current_section_tab();
    const double Unallocated = _budget->unallocated_amount(SectionTab);
    QString Text = QStringLiteral("Allocated ") + _locale->format_currency(_budget->allocated_amount(SectionTab)) +
                   QStringLiteral(" (") + percent_text(_budget->allocated_percent(SectionTab), PERCENT_DECIMALS) +
                   QStringLiteral("%)");
    QString ColorKey = QStringLiteral("warn");
    // Over-allocation is tested first and has a negative unallocated amount: -100 is shown as over
    // by 100. Only a section that is neither over nor full shows an amount still to be given out.
    if (_budget->is_over_allocated(SectionTab)) {
        Text += QStringLiteral("   Over by ") + _locale->format_currency(std::abs(Unallocated));
    } else if (_budget->is_fully_allocated(SectionTab)) {
        Text += QStringLiteral("   Unallocated 0   \u2713");
        ColorKey = QStringLiteral("ok");
    } else {
        Text += QStringLiteral("   Unallocated ") + _locale->format_currency(Unallocated);
    }
    _footer_label->setText(Text);
    _footer_label->setStyleSheet(color_style(ColorKey) + QStringLiteral(" font-weight:600;"));
    if (_current_model()) {
        // The chart gets only the top-level lines. A sub-category's amount lies within its
        // category, and drawing both would show that money twice.
        _chart->set_lines(copies_of(std::as_const(*_budget).top_level_lines(SectionTab)), _budget->TotalAmount,
                          _budget->unallocated_percent(SectionTab));
    }
    _refresh_remaining_label(SectionTab);
}

std::pair<QString, QString> BudgetEditorDialog::_remaining_text_and_color(const QString& SectionTab) const {
    // Must come before the other cases: without a positive total a share of it has no meaning, and
    // the user is asked for the total instead.
    if (_budget->TotalAmount <= 0.0) {
        return {QStringLiteral("Set a Total grant to see what's left"), QStringLiteral("muted")};
    }
    if (_budget->is_over_allocated(SectionTab)) {
        const double Over = std::abs(_budget->unallocated_percent(SectionTab));
        return {QStringLiteral("Over-allocated by ") + format_percent(Over, PERCENT_DECIMALS), QStringLiteral("warn")};
    }
    if (_budget->is_fully_allocated(SectionTab)) {
        return {QStringLiteral("0% left \u00B7 fully allocated \u2713"), QStringLiteral("ok")};
    }
    const double Left = _budget->unallocated_percent(SectionTab);
    return {format_percent(Left, PERCENT_DECIMALS) + QStringLiteral(" of total grant left to allocate"),
            QStringLiteral("warn")};
}

void BudgetEditorDialog::_refresh_remaining_label(const QString& SectionTab) {
    const auto [Text, ColorKey] = _remaining_text_and_color(SectionTab);
    _remaining_label->setText(Text);
    _remaining_label->setStyleSheet(color_style(ColorKey) + small_size_style() + QStringLiteral(" font-weight:600;"));
}

// ---- Window geometry ------------------------------------------------------------------------

QSize BudgetEditorDialog::sizeHint() const {
    const QScreen* Screen = screen();
    return budget_editor_size_for(Screen ? std::optional<QRect>(Screen->availableGeometry()) : std::nullopt,
                                  QDialog::sizeHint());
}

void BudgetEditorDialog::_restore_geometry() {
    // The least size is settled before any stored geometry is applied, so a window saved on a
    // larger screen is not held to a minimum this screen cannot show.
    keep_least_size_within_screen(*this, QSize(MIN_DIALOG_WIDTH, MIN_DIALOG_HEIGHT));
    const QVariant Saved = QSettings().value(SETTINGS_GEOMETRY_KEY);
    if (Saved.isValid()) {
        restoreGeometry(Saved.toByteArray());
    } else {
        // Nothing is stored until the editor has been closed once, so the first opening takes the
        // size worked out from the screen.
        resize(sizeHint());
    }
}

void BudgetEditorDialog::done(int Result) {
    // accept() and reject() both end in done(), so the window's place is kept after Save and
    // Cancel alike. It is read before the base class hides the dialog.
    QSettings().setValue(SETTINGS_GEOMETRY_KEY, saveGeometry());
    QDialog::done(Result);
}
