// The proposal maker's Budget tab, its label rule and the reader of typed amounts.
#include "screens/proposal_maker/budget_panel/budget_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "desktop/look/font_manager.h"
#include "screens/proposal_maker/maker_constants.h"
#include "screens/proposal_maker/panel/page_scroll.h"
#include "utils/numeric.h"
#include "widgets/interaction_polish.h"
#include "widgets/kit/widgets_common.h"
#include "widgets/teardown.h"

namespace budget_panel {

// The header's extern declarations give these constants external linkage; a const at namespace
// scope that was not declared there first would be private to this file.
const QString TAB_LABEL_BALANCED = QStringLiteral("Budget (100%)");
const QString TAB_LABEL_UNBALANCED = QStringLiteral("Budget \u26A0");
const QString INSERT_LABEL = QStringLiteral("\u2913 Insert into Budget section");
const QString OPEN_HINT_TEXT = QStringLiteral("Double-click a template to open the Budget Editor.");
const QString OPEN_EDITOR_LABEL = QStringLiteral("Open the Budget Editor");
const QString NO_TEMPLATES_TEXT = QStringLiteral(
    "No budget templates yet: make them in Budget Templates, or open the Budget Editor to write this budget row by "
    "row.");
const QString NO_TEMPLATE_LABEL = QStringLiteral("\u2014 None \u2014");
const QString DELETED_TEMPLATE_TEXT = QStringLiteral("deleted");
const QVariant KEEP_CURRENT = QVariant(QStringLiteral("KEEP_CURRENT"));

}  // namespace budget_panel

using namespace budget_panel;

namespace {

// Reads PALETTE and FONTS at each call. The labels made in _build_ui keep the text they got then,
// while the amounts in the template rows get a new one at every render.
QString muted_small_style() {
    return QStringLiteral("color:") + PALETTE[QStringLiteral("muted")] + QStringLiteral("; font-size:") +
           QString::number(FONTS[QStringLiteral("small")]) + QStringLiteral("px;");
}

// Only these two marks can become a decimal point. An apostrophe or a space used for grouping is
// dropped in the first pass of parse_amount, so "1'234.50" reads as 1234.5.
bool is_separator(QChar Char) {
    return Char == u'.' || Char == u',';
}

}  // namespace

// The empty case is settled before is_fully_allocated() is asked, so the 100% label cannot appear
// on an empty budget, whatever that call would answer for it.
QString tab_label_for(const ProposalBudget* Budget) {
    if (!Budget || Budget->is_empty()) {
        return TAB_LABEL_EMPTY;
    }
    return Budget->is_fully_allocated() ? TAB_LABEL_BALANCED : TAB_LABEL_UNBALANCED;
}

std::optional<double> parse_amount(const QString& Text, int Decimals) {
    QString Cleaned;
    for (const QChar Char : Text) {
        // digitValue() also accepts superscripts and digits of other scripts. A superscript has to
        // survive this pass so that the last one can refuse the text: dropped here, "10²" would
        // quietly read as 10.
        if (Char.digitValue() >= 0 || is_separator(Char)) {
            Cleaned.append(Char);
        }
    }
    // A minus sign, wherever it stands, is dropped with the other marks above.
    if (Cleaned.isEmpty()) {
        return std::nullopt;
    }
    // Stays -1 when the text has no separator, an index that no position in the last pass can
    // equal.
    qsizetype Last = -1;
    for (qsizetype Position = Cleaned.size() - 1; Position >= 0; --Position) {
        if (is_separator(Cleaned[Position])) {
            Last = Position;
            break;
        }
    }
    bool IsDecimalPoint = false;
    if (Last >= 0) {
        const qsizetype After = Cleaned.size() - Last - 1;
        // "12,5" has one digit after the comma and reads as 12.5. "1.234" has three and "12." has
        // none, so in a two-decimal currency their dots are grouping and give 1234 and 12.
        IsDecimalPoint = After == 1 || After == 2;
        // "1234.567" in a three-decimal currency is 1234.567, not 1234567: a last separator
        // that stands alone and is followed by exactly the currency's decimals.
        if (!IsDecimalPoint && Decimals >= 3 && After == Decimals) {
            // With Decimals 3, "1,234.567" holds a single dot and gives 1234.567, while
            // "1.234.567" holds two, so both are grouping and the result is 1234567.
            IsDecimalPoint = Cleaned.count(Cleaned[Last]) == 1;
        }
    }
    QString Digits;
    for (qsizetype Position = 0; Position < Cleaned.size(); ++Position) {
        const QChar Char = Cleaned[Position];
        // This position has to be tested before is_separator(), which matches it as well and would
        // drop the decimal point with the grouping marks.
        if (Position == Last && IsDecimalPoint) {
            Digits.append(u'.');
        } else if (is_separator(Char)) {
            continue;
        } else if (Char.isDigit()) {
            Digits.append(QChar(u'0' + Char.digitValue()));
        } else {
            return std::nullopt;  // a digit of no decimal kind: a superscript, a circled one
        }
    }
    // A text of separators alone, such as "," or "..", ends here with no digits and counts as no
    // amount rather than as zero.
    if (Digits.isEmpty() || Digits == QStringLiteral(".")) {
        return std::nullopt;
    }
    bool IsNumber = false;
    // A run of digits beyond the range of a double also clears IsNumber, so the caller gets no
    // amount instead of infinity.
    const double Value = Digits.toDouble(&IsNumber);
    if (!IsNumber) {
        return std::nullopt;
    }
    return Value;
}

// Shown or not, the editors must not report to a half-destroyed BudgetPanel on the way down.
BudgetPanel::~BudgetPanel() {
    // The child widgets outlive this body: the QWidget base destructor deletes them after _budget,
    // _format_currency and the other members are gone. A signal such as editingFinished, sent at
    // that point, would run a slot on destroyed members.
    release_descendant_connections(this);
}

BudgetPanel::BudgetPanel(QWidget* Parent)
    : QWidget(Parent), _format_currency([](double Amount) { return QString::number(Amount); }) {
    _build_ui();
    _render_template_list();
}

// Runs once, from the constructor, and sets the widget pointers that the other methods use. Adding
// a widget to the layout gives it a parent in the page, so Qt's object tree deletes it and this
// class never does.
void BudgetPanel::_build_ui() {
    // On a short screen the page's words and buttons scroll instead of being squeezed.
    auto* Content = make_page_scroll(this, QStringLiteral("BudgetPanelScroll"), QStringLiteral("BudgetPanelContent"));
    auto* Layout = new QVBoxLayout(Content);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(6);

    auto* Caption = new QLabel(QStringLiteral("Templates"));
    Caption->setStyleSheet(muted_small_style());
    Layout->addWidget(Caption);

    _template_list = new QListWidget;
    _template_list->setAccessibleName(QStringLiteral("Budget templates"));
    _template_list->setObjectName(QStringLiteral("BudgetPanelTemplateList"));
    _template_list->setFrameShape(QFrame::StyledPanel);
    _template_list->setSelectionMode(QAbstractItemView::SingleSelection);
    _template_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _template_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _template_list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    _template_list->setAccessibleName(QStringLiteral("Budget templates"));
    _template_list->setToolTip(QStringLiteral("Double-click a template to open it in the Budget Editor"));
    // The list and the label that replaces it have the same stretch of 1. Only one of them is
    // visible at a time, and that one takes the spare height.
    Layout->addWidget(_template_list, 1);

    _no_templates_label = new QLabel(NO_TEMPLATES_TEXT);
    _no_templates_label->setObjectName(QStringLiteral("BudgetPanelNoTemplates"));
    _no_templates_label->setWordWrap(true);
    _no_templates_label->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    _no_templates_label->setStyleSheet(muted_small_style());
    _no_templates_label->hide();
    Layout->addWidget(_no_templates_label, 1);

    _hint_label = new QLabel(OPEN_HINT_TEXT);
    _hint_label->setObjectName(QStringLiteral("BudgetPanelHint"));
    _hint_label->setWordWrap(true);
    _hint_label->setStyleSheet(muted_small_style());
    Layout->addWidget(_hint_label);

    _open_editor_button = make_button(OPEN_EDITOR_LABEL, QStringLiteral("secondary"));
    _open_editor_button->setObjectName(QStringLiteral("BudgetPanelOpenEditor"));
    // As wide as the page, whose narrowest (150 % with the Large text) holds the label but
    // not the room its bold hover face would reserve: the label stays within the page.
    _open_editor_button->setProperty(BUTTON_BOLD_WIDTH_RESERVED_PROPERTY, true);
    _open_editor_button->setToolTip(
        QStringLiteral("Edit this proposal's budget row by row, with or without a template"));
    Layout->addWidget(_open_editor_button);

    auto* TotalRow = new QHBoxLayout;
    TotalRow->setSpacing(6);
    auto* TotalLabel = new QLabel(QStringLiteral("Total:"));
    TotalLabel->setStyleSheet(muted_small_style());
    TotalRow->addWidget(TotalLabel);
    _total_input = new QLineEdit;
    _total_input->setObjectName(QStringLiteral("BudgetPanelTotal"));
    _total_input->setPlaceholderText(QStringLiteral("Grant amount"));
    _total_input->setToolTip(QStringLiteral("The grant total this budget is allocated from"));
    _total_input->setAccessibleName(QStringLiteral("Budget total"));
    TotalRow->addWidget(_total_input, 1);
    Layout->addLayout(TotalRow);

    _seed_note_label = new QLabel;
    _seed_note_label->setObjectName(QStringLiteral("BudgetSeedNote"));
    _seed_note_label->setWordWrap(true);
    _seed_note_label->setStyleSheet(muted_small_style());
    _seed_note_label->hide();
    Layout->addWidget(_seed_note_label);

    _insert_button = make_button(INSERT_LABEL, QStringLiteral("link"));
    _insert_button->setObjectName(QStringLiteral("BudgetPanelInsert"));
    _insert_button->setProperty(BUTTON_BOLD_WIDTH_RESERVED_PROPERTY, true);
    _insert_button->setToolTip(QStringLiteral("Writes the budget table into the proposal's Budget section"));
    Layout->addWidget(_insert_button);

    connect(_insert_button, &QPushButton::clicked, this, [this] { emit InsertRequested(); });
    connect(_open_editor_button, &QPushButton::clicked, this, [this] { emit TemplateOpenRequested(KEEP_CURRENT); });
    connect(_template_list, &QListWidget::itemActivated, this, &BudgetPanel::_on_template_activated);
    connect(_template_list, &QListWidget::itemDoubleClicked, this, &BudgetPanel::_on_template_double_clicked);
    // editingFinished comes on Return or on leaving the box, not at each keystroke, so a
    // half-typed amount is not reported while the writer is still typing.
    connect(_total_input, &QLineEdit::editingFinished, this, &BudgetPanel::_on_total_edited);
}

// The applied template is matched by name, not by id. An empty SelectedName means that none is
// applied, and then no row is selected.
void BudgetPanel::set_templates(const QList<BudgetTemplate>& Templates, const QString& SelectedName) {
    _templates = Templates;
    _selected_template_name = SelectedName;
    _render_template_list();
}

// Rebuilds every row from the stored templates, budget and formatter, so both set_templates and
// set_budget end up here: a row's amount depends on all three. Pointers to earlier
// QListWidgetItems are invalid afterwards, because clear() deletes the items.
void BudgetPanel::_render_template_list() {
    if (!_template_list) {
        return;
    }
    // Holds until the method returns, so neither the clearing nor the new current row is announced
    // by the list. Only the list's own signals are blocked; its model still tells the view to
    // redraw.
    const QSignalBlocker Blocker(_template_list);
    _template_list->clear();
    bool IsListed = false;
    for (const BudgetTemplate& Template : std::as_const(_templates)) {
        _add_template_row(Template.Name, Template.Id, _template_total_text(Template));
        IsListed = IsListed || Template.Name == _selected_template_name;
    }
    if (!_selected_template_name.isEmpty() && !IsListed) {
        // Without an id the row's TEMPLATE_ID_ROLE stays an invalid QVariant, which
        // _on_template_open turns into KEEP_CURRENT.
        QListWidgetItem* Item = _add_template_row(_selected_template_name, std::nullopt, DELETED_TEMPLATE_TEXT);
        Item->setForeground(QColor(Qt::gray));
        // The item's grey does not reach the name, which is drawn by a label in the row's own
        // widget, so that label is looked up and coloured too.
        if (auto* Name = _template_list->itemWidget(Item)->findChild<QLabel*>(QStringLiteral("BudgetTemplateName"))) {
            Name->setStyleSheet(QStringLiteral("color:") + QColor(Qt::gray).name() + QStringLiteral(";"));
        }
    }
    _select_applied_template();
    // Without a template there is nothing to double-click: the button below is the way in,
    // and a line in the list's place says where templates come from.
    const bool HasRows = _template_list->count() > 0;
    _hint_label->setVisible(HasRows);
    _template_list->setVisible(HasRows);
    _no_templates_label->setVisible(!HasRows);
}

// Qt also sends a show event when a minimised window is restored, so a receiver of Shown must be
// ready for it many times over.
void BudgetPanel::showEvent(QShowEvent* Event) {
    QWidget::showEvent(Event);
    emit Shown();
}

// The item carries the id and the name as data, and the widget laid over it draws them. The item
// gets no text of its own, which would be painted beneath the labels.
QListWidgetItem* BudgetPanel::_add_template_row(const QString& Name, const std::optional<qint64>& TemplateId,
                                                const QString& TotalText) {
    auto* Item = new QListWidgetItem;
    Item->setData(TEMPLATE_ID_ROLE, TemplateId ? QVariant::fromValue(*TemplateId) : QVariant());
    Item->setData(TEMPLATE_NAME_ROLE, Name);
    // The item has to be in the list before setItemWidget below, which places the widget by the
    // item's position there.
    _template_list->addItem(Item);

    auto* Row = new QWidget;
    auto* RowLayout = new QHBoxLayout(Row);
    RowLayout->setContentsMargins(6, 2, 6, 2);
    RowLayout->setSpacing(8);
    auto* NameLabel = new QLabel(Name);
    NameLabel->setObjectName(QStringLiteral("BudgetTemplateName"));
    NameLabel->setTextInteractionFlags(Qt::NoTextInteraction);
    // A long name is cut at the row's edge rather than widening the panel.
    NameLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    NameLabel->setToolTip(Name);
    RowLayout->addWidget(NameLabel, 1);
    auto* AmountLabel = new QLabel(TotalText);
    AmountLabel->setObjectName(QStringLiteral("BudgetTemplateAmount"));
    AmountLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    AmountLabel->setStyleSheet(muted_small_style());
    RowLayout->addWidget(AmountLabel);
    for (QLabel* Label : {NameLabel, AmountLabel}) {
        // Clicks on the text pass through the labels, so the list can count them as clicks on the
        // row.
        Label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Taken once both labels are in the layout. Without it the view would size the row for an item
    // that has no text, not for the widget on it.
    Item->setSizeHint(Row->sizeHint());
    Item->setToolTip(TotalText.isEmpty() ? Name : Name + QStringLiteral(" \u00B7 ") + TotalText);
    _template_list->setItemWidget(Item, Row);
    return Item;
}

// For a template of 80 percent and a budget total of 50000, the formatter gets 50000 * 80 / 100 =
// 40000. With no budget, or a total of zero, the share itself is shown, rounded to whole percents.
QString BudgetPanel::_template_total_text(const BudgetTemplate& Template) const {
    const double Percent = Template.total_percent();
    if (_budget && _budget->TotalAmount > 0.0) {
        return _format_currency(_budget->TotalAmount * Percent / 100.0);
    }
    return format_percent(Percent, 0);
}

// _render_template_list adds a row for an applied name that is not among the templates, so the
// search finds one. If two templates share the name, the first is selected.
void BudgetPanel::_select_applied_template() {
    if (_selected_template_name.isEmpty()) {
        _template_list->setCurrentRow(-1);
        return;
    }
    for (int Row = 0; Row < _template_list->count(); ++Row) {
        if (_template_list->item(Row)->data(TEMPLATE_NAME_ROLE).toString() == _selected_template_name) {
            _template_list->setCurrentRow(Row);
            return;
        }
    }
}

// The budget and its formatter are stored before the render, which works out the row amounts from
// them. FormatCurrency must hold a function whenever there is a budget, since it is called for the
// Total box.
void BudgetPanel::set_budget(const ProposalBudget* Budget, CurrencyFormatter FormatCurrency, int Decimals) {
    if (!_template_list) {
        return;
    }
    _budget = Budget ? std::optional<ProposalBudget>(*Budget) : std::nullopt;
    _format_currency = std::move(FormatCurrency);
    _decimals = Decimals;
    _render_template_list();
    // Neither clear() nor setText() emits editingFinished, so filling the box from here does not
    // come back as TotalEdited. With no budget to show, the box is cleared even while it has
    // focus.
    if (!_budget || _budget->is_empty()) {
        _total_input->clear();
        _insert_button->setEnabled(false);
        return;
    }
    // While the box has focus the writer may be typing in it.
    if (!_total_input->hasFocus()) {
        _total_input->setText(_format_currency(_budget->TotalAmount));
    }
    // A budget can be non-empty and still have no top-level line, in which case the insert button
    // stays off.
    _insert_button->setEnabled(!_budget->top_level_lines().isEmpty());
}

void BudgetPanel::set_seed_note(const QString& Text) {
    _seed_note_label->setText(Text);
    _seed_note_label->setVisible(!Text.isEmpty());
}

// Qt remembers which children were disabled on their own, so enabling the panel again leaves the
// insert button in the state set_budget gave it.
void BudgetPanel::set_enabled_for_proposal(bool HasOpenProposal) {
    setEnabled(HasOpenProposal);
}

// Asked at each click rather than stored, so a change of style while the program runs is followed.
bool BudgetPanel::_is_single_click_activation() const {
    return _template_list->style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr, _template_list) !=
           0;
}

// One double-click opens once on either kind of style: through itemActivated where a single
// click only selects, through itemDoubleClicked where a single click activates.
void BudgetPanel::_on_template_activated(QListWidgetItem* Item) {
    if (!_is_single_click_activation()) {
        _on_template_open(Item);
    }
}

void BudgetPanel::_on_template_double_clicked(QListWidgetItem* Item) {
    if (_is_single_click_activation()) {
        _on_template_open(Item);
    }
}

void BudgetPanel::_on_template_open(QListWidgetItem* Item) {
    if (!Item) {
        return;
    }
    const QVariant TemplateId = Item->data(TEMPLATE_ID_ROLE);
    emit TemplateOpenRequested(TemplateId.isValid() ? TemplateId : KEEP_CURRENT);
}

// The typed amount is not stored here: _budget keeps its old total until set_budget brings a new
// one. An unreadable text is replaced by that total and nothing is emitted; without a budget it
// stays as typed.
void BudgetPanel::_on_total_edited() {
    const std::optional<double> Amount = parse_amount(_total_input->text(), _decimals);
    // This tests for a missing value, not for zero: a typed "0" goes on as 0.0.
    if (!Amount) {
        if (_budget) {
            _total_input->setText(_format_currency(_budget->TotalAmount));
        }
        return;
    }
    emit TotalEdited(*Amount);
}
