// The Answers tab: suggestion rows, group headings and the panel that lists them.
#include "screens/proposal_maker/answers/answer_panel.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "desktop/look/font_manager.h"
#include "desktop/look/theme.h"
#include "screens/proposal_maker/panel/page_scroll.h"
#include "widgets/accessibility.h"
#include "widgets/kit/widgets_common.h"

namespace answer_panel {

const QString MANAGE_LINK_LABEL = QStringLiteral("\U0001F4DA Manage Library\u2026");
const QString MATCHING_HEADING = QStringLiteral("Matching this section");
const QString NO_SECTION_HEADING = QStringLiteral("All answers");
const QString OTHER_HEADING_TEMPLATE = QStringLiteral("Other answers ({Count})");
const QString EMPTY_TITLE = QStringLiteral("No saved answers yet");
const QString EMPTY_BODY = QStringLiteral(
    "Select a paragraph in the editor and choose Save on the selection toolbar. It will be offered here every time "
    "you write this section again.");
const QString NO_MATCH_BODY = QStringLiteral("Nothing saved for this section yet.");
const QString HEADING_SEPARATOR = QStringLiteral(" \u2014 ");
const QString UNFOLDED_ARROW = QStringLiteral("\u25BE");
const QString FOLDED_ARROW = QStringLiteral("\u25B8");

}  // namespace answer_panel

namespace {

QString px(const QString& Tier) {
    return QString::number(FONTS[Tier]) + QStringLiteral("px");
}

// The sheet of the answer rows, set once on the list that holds them. Selector is the row's
// class name, so the bottom rule reaches the row and none of its children.
QString row_style_sheet(const QString& Selector) {
    const QString Small = px(QStringLiteral("small"));
    return Selector + QStringLiteral("{border-bottom:1px solid ") + PALETTE["border"] + QStringLiteral(";}") +
           QStringLiteral("QLabel#AnswerRowTitle{font-size:") + px(QStringLiteral("medium")) +
           QStringLiteral("; font-weight:600; color:") + PALETTE["text"] + QStringLiteral(";}") +
           QStringLiteral("QLabel#AnswerRowPreview, QLabel#AnswerRowUses{font-size:") + Small +
           QStringLiteral("; color:") + PALETTE["muted"] + QStringLiteral(";}") +
           QStringLiteral("QPushButton#AnswerRowInsert{background:") + PALETTE["accent"] +
           QStringLiteral("; color:white; border:none; border-radius:3px; padding:3px 11px; font-size:") + Small +
           QStringLiteral(";}QPushButton#AnswerRowInsert:hover{background:") + COLORS["accent_hover"] +
           QStringLiteral(";}") + QStringLiteral("QPushButton#AnswerRowEdit{background:white; color:") +
           PALETTE["text"] + QStringLiteral("; border:1px solid ") + PALETTE["border"] +
           QStringLiteral("; border-radius:3px; padding:3px 11px; font-size:") + Small +
           QStringLiteral(";}QPushButton#AnswerRowEdit:hover{background:") + COLORS["surface_alt"] +
           QStringLiteral(";}") +
           focus_ring_rule(QStringLiteral("QPushButton#AnswerRowInsert"), QStringLiteral("1px 9px"),
                           QStringLiteral("focus_ring_on_accent")) +
           focus_ring_rule(QStringLiteral("QPushButton#AnswerRowEdit"), QStringLiteral("2px 10px"));
}

}  // namespace

// ---- Row --------------------------------------------------------------------------------

SnippetRow::SnippetRow(const AnswerSnippet& Snippet, QWidget* Parent)
    : QFrame(Parent), _snippet_id(Snippet.Id.value_or(0)) {
    // Styled by the list it is placed in (row_style_sheet): a tab renders dozens of rows per
    // keystroke, and a sheet of each row's own would cost a parse and a polish each.
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(2, 6, 2, 6);
    Layout->setSpacing(3);

    _label_label = new QLabel(Snippet.Label);
    _label_label->setObjectName(QStringLiteral("AnswerRowTitle"));
    // The writer's own words: never read as markup.
    _label_label->setTextFormat(Qt::PlainText);
    _label_label->setWordWrap(true);
    Layout->addWidget(_label_label);

    _preview_label = new QLabel(Snippet.preview_text());
    _preview_label->setObjectName(QStringLiteral("AnswerRowPreview"));
    _preview_label->setTextFormat(Qt::PlainText);
    _preview_label->setWordWrap(true);
    Layout->addWidget(_preview_label);

    auto* Actions = new QHBoxLayout;
    Actions->setSpacing(6);
    _insert_button = new QPushButton(QStringLiteral("Insert"));
    _insert_button->setObjectName(QStringLiteral("AnswerRowInsert"));
    _insert_button->setCursor(Qt::PointingHandCursor);
    name_control(_insert_button, QStringLiteral("Insert answer ") + Snippet.Label,
                 QStringLiteral("Copies this saved answer into the proposal at the cursor"));
    connect(_insert_button, &QPushButton::clicked, this, [this] { emit InsertRequested(_snippet_id); });
    Actions->addWidget(_insert_button);

    _edit_button = new QPushButton(QStringLiteral("Edit"));
    _edit_button->setObjectName(QStringLiteral("AnswerRowEdit"));
    _edit_button->setCursor(Qt::PointingHandCursor);
    name_control(_edit_button, QStringLiteral("Edit answer ") + Snippet.Label,
                 QStringLiteral("Opens this answer in the Answer Library"));
    connect(_edit_button, &QPushButton::clicked, this, [this] { emit EditRequested(_snippet_id); });
    Actions->addWidget(_edit_button);
    Actions->addStretch(1);

    // Shown for every answer, 0 included: the closest thing to a ranking the tab offers.
    auto* Used = new QLabel(QStringLiteral("used ") + QString::number(Snippet.UsedCount) + QStringLiteral("\u00D7"));
    Used->setObjectName(QStringLiteral("AnswerRowUses"));
    Actions->addWidget(Used);
    Layout->addLayout(Actions);
}

// ---- Heading ----------------------------------------------------------------------------

GroupHeading::GroupHeading(const QString& Text, QWidget* Parent) : QLabel(Text, Parent) {
    // A section name comes from the document's headings: never read as markup.
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setStyleSheet(QStringLiteral("font-size:") + px(QStringLiteral("small")) +
                  QStringLiteral("; font-weight:600; color:") + PALETTE["muted"] + QStringLiteral("; background:") +
                  PALETTE["chip"] + QStringLiteral("; padding:5px 6px;"));
    FontManager::apply_small_caps_label(this);
}

// ---- Panel ------------------------------------------------------------------------------

AnswerPanel::AnswerPanel(QWidget* Parent) : QWidget(Parent) {
    _build_ui();
}

void AnswerPanel::_build_ui() {
    // On a short screen the search field, the answers and the library's link scroll together
    // instead of being squeezed over each other.
    auto* Layout = new QVBoxLayout(
        make_page_scroll(this, QStringLiteral("AnswerPanelScroll"), QStringLiteral("AnswerPanelContent")));
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(6);

    _search_field = new QLineEdit;
    _search_field->setPlaceholderText(answer_panel::SEARCH_PLACEHOLDER);
    _search_field->setClearButtonEnabled(true);
    _search_field->setStyleSheet(QStringLiteral("font-size:") + px(QStringLiteral("small")) +
                                 QStringLiteral("; padding:4px 6px;"));
    name_control(_search_field, QStringLiteral("Search answers"),
                 QStringLiteral("Filters saved answers by label, tag or text"));
    connect(_search_field, &QLineEdit::textChanged, this, &AnswerPanel::SearchChanged);
    Layout->addWidget(_search_field);

    _scroll_area = new QScrollArea;
    _scroll_area->setWidgetResizable(true);
    _scroll_area->setFrameShape(QFrame::NoFrame);
    _scroll_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll_area->setStyleSheet(QStringLiteral("QScrollArea{border:none; background:transparent;}"));
    _list_container = new QWidget;
    _list_container->setObjectName(QStringLiteral("AnswerListContainer"));
    _list_container->setStyleSheet(QStringLiteral("QWidget#AnswerListContainer{background:") + PALETTE["panel"] +
                                   QStringLiteral(";}") +
                                   row_style_sheet(QString::fromLatin1(SnippetRow::staticMetaObject.className())));
    _list_layout = new QVBoxLayout(_list_container);
    _list_layout->setContentsMargins(0, 0, 0, 0);
    _list_layout->setSpacing(0);
    _list_layout->addStretch(1);
    _scroll_area->setWidget(_list_container);
    _list_guard = _list_container;
    Layout->addWidget(_scroll_area, 1);

    _manage_button = new QPushButton(answer_panel::MANAGE_LINK_LABEL);
    _manage_button->setCursor(Qt::PointingHandCursor);
    _manage_button->setStyleSheet(QStringLiteral("QPushButton{border:none; text-align:left; color:") +
                                  PALETTE["accent"] + QStringLiteral("; font-size:") + px(QStringLiteral("small")) +
                                  QStringLiteral("; text-decoration:underline; padding:4px 2px;}") +
                                  focus_ring_rule(QStringLiteral("QPushButton"), QStringLiteral("2px 0px")));
    name_control(_manage_button, QStringLiteral("Manage Answer Library"),
                 QStringLiteral("Opens the full Answer Library to search, edit and delete answers"));
    connect(_manage_button, &QPushButton::clicked, this, &AnswerPanel::ManageRequested);
    Layout->addWidget(_manage_button);
}

void AnswerPanel::render_snippets(const QList<AnswerSnippet>& Matching, const QList<AnswerSnippet>& Others,
                                  const QString& SectionName) {
    if (!_is_alive()) {
        return;
    }
    _matching = Matching;
    _others = Others;
    _section_name = SectionName;
    _clear_rows();
    if (Matching.isEmpty() && Others.isEmpty()) {
        _add_message(answer_panel::EMPTY_TITLE, true);
        _add_message(answer_panel::EMPTY_BODY);
        _build_planned();
        return;
    }
    const QString Heading = SectionName.isEmpty()
                                ? answer_panel::NO_SECTION_HEADING
                                : answer_panel::MATCHING_HEADING + answer_panel::HEADING_SEPARATOR + SectionName;
    _plan.append({false, [Heading] { return new GroupHeading(Heading); }});
    if (!Matching.isEmpty()) {
        _add_snippet_rows(_matching);
    } else if (!SectionName.isEmpty()) {
        _add_message(answer_panel::NO_MATCH_BODY);
    }
    if (!Others.isEmpty()) {
        _add_toggle(static_cast<int>(Others.size()));
        if (_other_expanded) {
            _add_snippet_rows(_others);
        }
    }
    _build_planned();
}

QString AnswerPanel::search_text() const {
    return _search_field->text().trimmed();
}

void AnswerPanel::set_section_label(const QString& SectionName) {
    _section_name = SectionName.isEmpty() ? ANY_SECTION_LABEL : SectionName;
}

void AnswerPanel::_clear_rows() {
    // Whatever the last render had not built yet is dropped with it.
    _render_epoch.advance();
    _plan.clear();
    _rows_built = 0;
    while (_list_layout->count() > 1) {
        QLayoutItem* Item = _list_layout->takeAt(0);
        if (QWidget* Widget = Item->widget()) {
            // Deferred: the render may run inside this very widget's click handler (the
            // toggle, or an Insert that leads the host to render again).
            Widget->hide();
            Widget->setParent(nullptr);
            Widget->deleteLater();
        }
        delete Item;
    }
}

void AnswerPanel::_add(QWidget* Widget) {
    _list_layout->insertWidget(_list_layout->count() - 1, Widget);
}

void AnswerPanel::_add_snippet_rows(const QList<AnswerSnippet>& Snippets) {
    // Snippets is one of the panel's own lists, which stay as they are until the next
    // render drops the plan.
    for (const AnswerSnippet& Snippet : Snippets) {
        _plan.append({true, [this, &Snippet] {
                          auto* Row = new SnippetRow(Snippet);
                          connect(Row, &SnippetRow::InsertRequested, this, &AnswerPanel::InsertRequested);
                          connect(Row, &SnippetRow::EditRequested, this, &AnswerPanel::EditRequested);
                          return static_cast<QWidget*>(Row);
                      }});
    }
}

void AnswerPanel::_add_message(const QString& Text, bool IsTitle) {
    _plan.append({false, [Text, IsTitle] {
                      auto* Message = new QLabel(Text);
                      Message->setWordWrap(true);
                      Message->setStyleSheet(
                          QStringLiteral("font-size:") +
                          px(IsTitle ? QStringLiteral("medium") : QStringLiteral("small")) +
                          QStringLiteral("; font-weight:") + (IsTitle ? QStringLiteral("600") : QStringLiteral("400")) +
                          QStringLiteral("; color:") + PALETTE["muted"] + QStringLiteral("; padding:8px 4px;"));
                      return static_cast<QWidget*>(Message);
                  }});
}

void AnswerPanel::_build_planned() {
    // Each later pass builds as many rows as are there already: the list lays itself out
    // again after every pass, so passes of a fixed size would cost that layout once per
    // handful of rows.
    const int Budget = std::max(answer_panel::ROWS_PER_PASS, _rows_built);
    int Rows = 0;
    while (!_plan.isEmpty()) {
        if (_plan.first().IsRow && Rows == Budget) {
            // The rest in later turns of the event loop, so typing in the search never waits
            // for rows far below the view.
            QTimer::singleShot(0, this, _render_epoch.if_current([this] { _build_planned(); }));
            return;
        }
        if (_plan.first().IsRow) {
            ++Rows;
            ++_rows_built;
        }
        _add(_plan.takeFirst().Make());
    }
    _order_tab_stops();
}

void AnswerPanel::_order_tab_stops() {
    // Rows made after the screen was built would be met after everything else in its
    // window: Tab goes from the search through the rows as listed, then to the library.
    QList<QWidget*> Listed;
    for (int Index = 0; Index < _list_layout->count(); ++Index) {
        if (QWidget* Widget = _list_layout->itemAt(Index)->widget()) {
            Listed.append(Widget);
        }
    }
    Listed.append(_manage_button);
    follow_in_tab_order(_search_field, Listed);
}

void AnswerPanel::_add_toggle(int Count) {
    _plan.append({false, [this, Count] { return _make_toggle(Count); }});
}

QWidget* AnswerPanel::_make_toggle(int Count) {
    QString Heading = answer_panel::OTHER_HEADING_TEMPLATE;
    Heading.replace(QStringLiteral("{Count}"), QString::number(Count));
    auto* Toggle = new QPushButton((_other_expanded ? answer_panel::UNFOLDED_ARROW : answer_panel::FOLDED_ARROW) +
                                   QStringLiteral(" ") + Heading);
    Toggle->setCursor(Qt::PointingHandCursor);
    Toggle->setStyleSheet(QStringLiteral("QPushButton{border:none; text-align:left; font-size:") +
                          px(QStringLiteral("small")) + QStringLiteral("; font-weight:600; color:") + PALETTE["muted"] +
                          QStringLiteral("; background:") + PALETTE["chip"] + QStringLiteral("; padding:5px 6px;}") +
                          focus_ring_rule(QStringLiteral("QPushButton"), QStringLiteral("3px 4px")));
    FontManager::apply_small_caps_label(Toggle);
    name_control(Toggle, QStringLiteral("Other answers"),
                 QStringLiteral("Shows saved answers that do not belong to this section"));
    connect(Toggle, &QPushButton::clicked, this, &AnswerPanel::_toggle_others);
    return Toggle;
}

void AnswerPanel::_toggle_others() {
    _other_expanded = !_other_expanded;
    render_snippets(_matching, _others, _section_name);
}
