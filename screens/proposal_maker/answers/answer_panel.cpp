// The Answers tab: suggestion rows, group headings and the panel that lists them.
#include "screens/proposal_maker/answers/answer_panel.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/look/font_manager.h"
#include "core/look/theme.h"
#include "widgets/accessibility.h"
#include "widgets/kit/widgets_common.h"

namespace {

QString px(const QString& Tier) {
    return QString::number(FONTS[Tier]) + QStringLiteral("px");
}

}  // namespace

// ---- Row --------------------------------------------------------------------------------

SnippetRow::SnippetRow(const AnswerSnippet& Snippet, QWidget* Parent)
    : QFrame(Parent), _snippet_id(Snippet.Id.value_or(0)) {
    // The row's own class as the selector: the rule reaches the row and none of its children.
    setStyleSheet(QString::fromLatin1(metaObject()->className()) + QStringLiteral("{border-bottom:1px solid ") +
                  PALETTE["border"] + QStringLiteral(";}"));
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(2, 6, 2, 6);
    Layout->setSpacing(3);

    label_label = new QLabel(Snippet.Label);
    label_label->setWordWrap(true);
    label_label->setStyleSheet(QStringLiteral("font-size:") + px(QStringLiteral("medium")) +
                               QStringLiteral("; font-weight:600; color:") + PALETTE["text"] + QStringLiteral(";"));
    Layout->addWidget(label_label);

    preview_label = new QLabel(Snippet.preview_text());
    preview_label->setWordWrap(true);
    preview_label->setStyleSheet(QStringLiteral("font-size:") + px(QStringLiteral("small")) +
                                 QStringLiteral("; color:") + PALETTE["muted"] + QStringLiteral(";"));
    Layout->addWidget(preview_label);

    auto* Actions = new QHBoxLayout;
    Actions->setSpacing(6);
    insert_button = new QPushButton(QStringLiteral("Insert"));
    insert_button->setCursor(Qt::PointingHandCursor);
    insert_button->setStyleSheet(QStringLiteral("QPushButton{background:") + PALETTE["accent"] +
                                 QStringLiteral("; color:white; border:none; border-radius:3px; padding:3px 11px; "
                                                "font-size:") +
                                 px(QStringLiteral("small")) + QStringLiteral(";}QPushButton:hover{background:") +
                                 COLORS["accent_hover"] + QStringLiteral(";}"));
    name_control(insert_button, QStringLiteral("Insert answer ") + Snippet.Label,
                 QStringLiteral("Copies this saved answer into the proposal at the cursor"));
    connect(insert_button, &QPushButton::clicked, this, [this] { emit InsertRequested(_snippet_id); });
    Actions->addWidget(insert_button);

    edit_button = new QPushButton(QStringLiteral("Edit"));
    edit_button->setCursor(Qt::PointingHandCursor);
    edit_button->setStyleSheet(QStringLiteral("QPushButton{background:white; color:") + PALETTE["text"] +
                               QStringLiteral("; border:1px solid ") + PALETTE["border"] +
                               QStringLiteral("; border-radius:3px; padding:3px 11px; font-size:") +
                               px(QStringLiteral("small")) + QStringLiteral(";}QPushButton:hover{background:") +
                               COLORS["surface_alt"] + QStringLiteral(";}"));
    name_control(edit_button, QStringLiteral("Edit answer ") + Snippet.Label,
                 QStringLiteral("Opens this answer in the Answer Library"));
    connect(edit_button, &QPushButton::clicked, this, [this] { emit EditRequested(_snippet_id); });
    Actions->addWidget(edit_button);
    Actions->addStretch(1);

    // Shown for every answer, 0 included: the closest thing to a ranking the tab offers.
    auto* Used = new QLabel(QStringLiteral("used ") + QString::number(Snippet.UsedCount) + QStringLiteral("\u00D7"));
    Used->setStyleSheet(QStringLiteral("font-size:") + px(QStringLiteral("small")) + QStringLiteral("; color:") +
                        PALETTE["muted"] + QStringLiteral(";"));
    Actions->addWidget(Used);
    Layout->addLayout(Actions);
}

// ---- Heading ----------------------------------------------------------------------------

GroupHeading::GroupHeading(const QString& Text, QWidget* Parent) : QLabel(Text, Parent) {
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
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(6);

    search_field = new QLineEdit;
    search_field->setPlaceholderText(answer_panel::SEARCH_PLACEHOLDER);
    search_field->setClearButtonEnabled(true);
    search_field->setStyleSheet(QStringLiteral("font-size:") + px(QStringLiteral("small")) +
                                QStringLiteral("; padding:4px 6px;"));
    name_control(search_field, QStringLiteral("Search answers"),
                 QStringLiteral("Filters saved answers by label, tag or text"));
    connect(search_field, &QLineEdit::textChanged, this, &AnswerPanel::SearchChanged);
    Layout->addWidget(search_field);

    scroll_area = new QScrollArea;
    scroll_area->setWidgetResizable(true);
    scroll_area->setFrameShape(QFrame::NoFrame);
    scroll_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_area->setStyleSheet(QStringLiteral("QScrollArea{border:none; background:transparent;}"));
    list_container = new QWidget;
    list_container->setObjectName(QStringLiteral("AnswerListContainer"));
    list_container->setStyleSheet(QStringLiteral("QWidget#AnswerListContainer{background:") + PALETTE["panel"] +
                                  QStringLiteral(";}"));
    list_layout = new QVBoxLayout(list_container);
    list_layout->setContentsMargins(0, 0, 0, 0);
    list_layout->setSpacing(0);
    list_layout->addStretch(1);
    scroll_area->setWidget(list_container);
    _list_guard = list_container;
    Layout->addWidget(scroll_area, 1);

    manage_button = new QPushButton(answer_panel::MANAGE_LINK_LABEL);
    manage_button->setCursor(Qt::PointingHandCursor);
    manage_button->setStyleSheet(QStringLiteral("QPushButton{border:none; text-align:left; color:") +
                                 PALETTE["accent"] + QStringLiteral("; font-size:") + px(QStringLiteral("small")) +
                                 QStringLiteral("; text-decoration:underline; padding:4px 2px;}"));
    name_control(manage_button, QStringLiteral("Manage Answer Library"),
                 QStringLiteral("Opens the full Answer Library to search, edit and delete answers"));
    connect(manage_button, &QPushButton::clicked, this, &AnswerPanel::ManageRequested);
    Layout->addWidget(manage_button);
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
        return;
    }
    _add(new GroupHeading(SectionName.isEmpty()
                              ? answer_panel::NO_SECTION_HEADING
                              : answer_panel::MATCHING_HEADING + answer_panel::HEADING_SEPARATOR + SectionName));
    if (!Matching.isEmpty()) {
        _add_snippet_rows(Matching);
    } else if (!SectionName.isEmpty()) {
        _add_message(answer_panel::NO_MATCH_BODY);
    }
    if (!Others.isEmpty()) {
        _add_toggle(static_cast<int>(Others.size()));
        if (_other_expanded) {
            _add_snippet_rows(Others);
        }
    }
}

QString AnswerPanel::search_text() const {
    return search_field->text().trimmed();
}

void AnswerPanel::set_section_label(const QString& SectionName) {
    _section_name = SectionName.isEmpty() ? ANY_SECTION_LABEL : SectionName;
}

void AnswerPanel::_clear_rows() {
    while (list_layout->count() > 1) {
        QLayoutItem* Item = list_layout->takeAt(0);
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
    list_layout->insertWidget(list_layout->count() - 1, Widget);
}

void AnswerPanel::_add_snippet_rows(const QList<AnswerSnippet>& Snippets) {
    for (const AnswerSnippet& Snippet : Snippets) {
        auto* Row = new SnippetRow(Snippet);
        connect(Row, &SnippetRow::InsertRequested, this, &AnswerPanel::InsertRequested);
        connect(Row, &SnippetRow::EditRequested, this, &AnswerPanel::EditRequested);
        _add(Row);
    }
}

void AnswerPanel::_add_message(const QString& Text, bool IsTitle) {
    auto* Message = new QLabel(Text);
    Message->setWordWrap(true);
    Message->setStyleSheet(
        QStringLiteral("font-size:") + px(IsTitle ? QStringLiteral("medium") : QStringLiteral("small")) +
        QStringLiteral("; font-weight:") + (IsTitle ? QStringLiteral("600") : QStringLiteral("400")) +
        QStringLiteral("; color:") + PALETTE["muted"] + QStringLiteral("; padding:8px 4px;"));
    _add(Message);
}

void AnswerPanel::_add_toggle(int Count) {
    QString Heading = answer_panel::OTHER_HEADING_TEMPLATE;
    Heading.replace(QStringLiteral("{Count}"), QString::number(Count));
    auto* Toggle = new QPushButton((_other_expanded ? answer_panel::UNFOLDED_ARROW : answer_panel::FOLDED_ARROW) +
                                   QStringLiteral(" ") + Heading);
    Toggle->setCursor(Qt::PointingHandCursor);
    Toggle->setStyleSheet(QStringLiteral("QPushButton{border:none; text-align:left; font-size:") +
                          px(QStringLiteral("small")) + QStringLiteral("; font-weight:600; color:") + PALETTE["muted"] +
                          QStringLiteral("; background:") + PALETTE["chip"] + QStringLiteral("; padding:5px 6px;}"));
    FontManager::apply_small_caps_label(Toggle);
    name_control(Toggle, QStringLiteral("Other answers"),
                 QStringLiteral("Shows saved answers that do not belong to this section"));
    connect(Toggle, &QPushButton::clicked, this, &AnswerPanel::_toggle_others);
    _add(Toggle);
}

void AnswerPanel::_toggle_others() {
    _other_expanded = !_other_expanded;
    render_snippets(_matching, _others, _section_name);
}
