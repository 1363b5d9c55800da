// The answer library: its widgets, the list with its filters and detail pane, and the
// browse, create and edit modes with their actions.
#include "screens/proposal_maker/answers/answer_library_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTextEdit>
#include <QVBoxLayout>
#include <functional>

#include "desktop/look/dialog_frame.h"
#include "desktop/look/font_manager.h"
#include "storage/repositories/answer_repository.h"
#include "widgets/accessibility.h"
#include "widgets/dialogs.h"
#include "widgets/feedback.h"
#include "widgets/hairline_splitter.h"
#include "widgets/kit/widgets_common.h"

namespace answer_library {

const QString ALL_FILTER_LABEL = QStringLiteral("All");
const QString DELETE_CONFIRM_TITLE = QStringLiteral("Delete this answer?");
const QString DELETE_CONFIRM_BODY = QStringLiteral(
    "\u201C{Label}\u201D will be removed from the Answer Library.\n\nProposals that already used it are not "
    "affected \u2014 inserting copies the text, so their wording stays exactly as it is.");
const QString EMPTY_DETAIL_TEXT = QStringLiteral("Select an answer on the left, or add a new one.");
const QString NEW_ANSWER_TITLE = QStringLiteral("New answer");

}  // namespace answer_library

using namespace answer_library;

namespace {

QString caption_style() {
    return QStringLiteral("color:") + PALETTE["muted"] + QStringLiteral("; font-size:") +
           QString::number(FONTS[QStringLiteral("small")]) + QStringLiteral("px;");
}

// Return or Enter without a modifier in the box it watches runs Save; Save tells whether it
// took the key.
class EnterSaves : public QObject {
public:
    EnterSaves(QWidget* Box, std::function<bool()> Save) : QObject(Box), _save(std::move(Save)) {
        Box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Event->type() == QEvent::KeyPress) {
            const auto* Key = static_cast<QKeyEvent*>(Event);
            const bool IsEnter = Key->key() == Qt::Key_Return || Key->key() == Qt::Key_Enter;
            if (IsEnter && (Key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && _save()) {
                return true;
            }
        }
        return QObject::eventFilter(Watched, Event);
    }

private:
    std::function<bool()> _save;
};

// A button box that reports every change of style or font: the box then lays its buttons
// out again and shows every one of them, Insert included.
class FooterButtonBox : public QDialogButtonBox {
public:
    using QDialogButtonBox::QDialogButtonBox;
    std::function<void()> AfterRelayout;

protected:
    void changeEvent(QEvent* Event) override {
        QDialogButtonBox::changeEvent(Event);
        if (AfterRelayout) {
            AfterRelayout();
        }
    }
};

QLabel* caption(const QString& Text) {
    auto* Label = new QLabel(Text);
    Label->setStyleSheet(caption_style());
    return Label;
}

}  // namespace

QString answer_library::_section_display(const QString& SectionKey) {
    if (SectionKey.isEmpty()) {
        return ANY_SECTION_LABEL;
    }
    QString TitleCased;
    TitleCased.reserve(SectionKey.size());
    bool AfterLetter = false;
    for (const QChar Character : SectionKey) {
        if (Character.isLetter()) {
            TitleCased.append(AfterLetter ? Character.toLower() : Character.toUpper());
            AfterLetter = true;
        } else {
            TitleCased.append(Character);
            AfterLetter = false;
        }
    }
    return TitleCased;
}

// ---- Construction -----------------------------------------------------------------------

AnswerLibraryDialog::AnswerLibraryDialog(const AnswerRepository& Repository, const QString& OrganizationId,
                                         QWidget* Parent, bool CanInsert, const QString& SectionName,
                                         const QString& CreateWithHtml, std::optional<qint64> SelectSnippetId)
    : QDialog(Parent),
      _repository(Repository),
      _organization_id(OrganizationId),
      _can_insert(CanInsert),
      _default_section_name(SectionName) {
    setWindowTitle(QStringLiteral("Answer Library"));
    // As small as a small or scaled screen needs: the panes give way, never the screen.
    keep_least_size_within_screen(*this, QSize(MIN_DIALOG_WIDTH, MIN_DIALOG_HEIGHT));
    _build_ui();
    // Only now: showing an answer also sets the footer's Insert.
    _reload();
    if (!CreateWithHtml.isEmpty()) {
        _begin_create(CreateWithHtml);
    } else if (SelectSnippetId && _select_snippet_id(*SelectSnippetId)) {
        _begin_edit();
    }
}

void AnswerLibraryDialog::_build_ui() {
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(12, 12, 12, 12);
    Layout->setSpacing(9);
    Layout->addLayout(_build_filter_row());
    QWidget* const ListPane = _build_list_pane();
    QSplitter* Splitter = make_pane_splitter(ListPane, _build_detail_pane(), LIST_STRETCH, DETAIL_STRETCH);
    // The first split in the same ratio; QSplitter scales these to the width it gets.
    Splitter->setSizes({LIST_STRETCH * 10, DETAIL_STRETCH * 10});
    Layout->addWidget(Splitter, 1);
    Layout->addLayout(_build_footer());
}

QHBoxLayout* AnswerLibraryDialog::_build_filter_row() {
    auto* Row = new QHBoxLayout;
    Row->setSpacing(8);
    _search_field = new QLineEdit;
    _search_field->setPlaceholderText(SEARCH_PLACEHOLDER);
    _search_field->setClearButtonEnabled(true);
    name_control(_search_field, QStringLiteral("Search answers"),
                 QStringLiteral("Filters the library by label, tag or answer text"));
    connect(_search_field, &QLineEdit::textChanged, this, [this] { _reload(); });
    Row->addWidget(_search_field, 1);
    Row->addWidget(caption(QStringLiteral("Section")));
    _section_filter = new QComboBox;
    name_control(_section_filter, QStringLiteral("Section filter"),
                 QStringLiteral("Shows only answers saved for one section"));
    connect(_section_filter, &QComboBox::currentIndexChanged, this, [this] { _reload(); });
    Row->addWidget(_section_filter);
    Row->addWidget(caption(QStringLiteral("Tag")));
    _tag_filter = new QComboBox;
    name_control(_tag_filter, QStringLiteral("Tag filter"), QStringLiteral("Shows only answers carrying one tag"));
    connect(_tag_filter, &QComboBox::currentIndexChanged, this, [this] { _reload(); });
    Row->addWidget(_tag_filter);
    return Row;
}

QWidget* AnswerLibraryDialog::_build_list_pane() {
    auto* Pane = new QWidget;
    auto* Layout = new QVBoxLayout(Pane);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(5);
    _count_label = new QLabel;
    _count_label->setStyleSheet(caption_style() + QStringLiteral(" font-weight:600;"));
    Layout->addWidget(_count_label);
    _snippet_list = new QListWidget;
    _snippet_list->setAccessibleName(QStringLiteral("Saved answers"));
    _snippet_list->setWordWrap(true);
    // Lines wrap at the pane's edge only when the items may not grow wider than it.
    _snippet_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _snippet_list->setResizeMode(QListView::Adjust);
    // Wrapped items are measured one by one; a long list is laid out over several turns of
    // the event loop, so typing in the search never waits for rows far below the view.
    _snippet_list->setLayoutMode(QListView::Batched);
    _snippet_list->setBatchSize(LIST_LAYOUT_BATCH);
    _snippet_list->setStyleSheet(QStringLiteral("font-size:") + QString::number(FONTS[QStringLiteral("small")]) +
                                 QStringLiteral("px;"));
    name_control(_snippet_list, QStringLiteral("Saved answers"), QStringLiteral("The organisation's reusable answers"));
    connect(_snippet_list, &QListWidget::currentItemChanged, this, &AnswerLibraryDialog::_on_selection_changed);
    Layout->addWidget(_snippet_list, 1);
    _new_button = make_button(QStringLiteral("\uFF0B New answer"), QStringLiteral("secondary"));
    name_control(_new_button, QStringLiteral("New answer"),
                 QStringLiteral("Adds a new reusable answer to the library"));
    connect(_new_button, &QPushButton::clicked, this, [this] { _begin_create(QString()); });
    Layout->addWidget(_new_button);
    return Pane;
}

QWidget* AnswerLibraryDialog::_build_detail_pane() {
    auto* Pane = new QWidget;
    auto* Layout = new QVBoxLayout(Pane);
    Layout->setContentsMargins(10, 0, 0, 0);
    Layout->setSpacing(7);
    _title_label = new QLabel(EMPTY_DETAIL_TEXT);
    _title_label->setWordWrap(true);
    // It shows the writer's label: never read as markup.
    _title_label->setTextFormat(Qt::PlainText);
    _title_label->setStyleSheet(QStringLiteral("font-size:") + QString::number(FONTS[QStringLiteral("large")]) +
                                QStringLiteral("px; font-weight:600; color:") + PALETTE["text"] + QStringLiteral(";"));
    Layout->addWidget(_title_label);
    _label_field = new QLineEdit;
    _label_field->setPlaceholderText(QStringLiteral("Label, e.g. About our organisation (short)"));
    name_control(_label_field, QStringLiteral("Answer label"),
                 QStringLiteral("What this answer is called in the list"));
    Layout->addWidget(_label_field);

    auto* Meta = new QHBoxLayout;
    Meta->setSpacing(7);
    Meta->addWidget(caption(QStringLiteral("Section")));
    _section_field = new QComboBox;
    _section_field->setEditable(true);
    // A typed name stays text: Save turns it into a key, an entry without data would not.
    _section_field->setInsertPolicy(QComboBox::NoInsert);
    name_control(_section_field, QStringLiteral("Answer section"),
                 QStringLiteral("Which proposal section this answer is offered in; Any section offers it everywhere"));
    Meta->addWidget(_section_field, 1);
    Meta->addWidget(caption(QStringLiteral("Tags")));
    _tags_field = new QLineEdit;
    _tags_field->setPlaceholderText(QStringLiteral("comma, separated"));
    name_control(_tags_field, QStringLiteral("Answer tags"),
                 QStringLiteral("Comma-separated labels used by the tag filter"));
    Meta->addWidget(_tags_field, 1);
    Layout->addLayout(Meta);

    _stamp_label = new QLabel;
    _stamp_label->setStyleSheet(caption_style());
    Layout->addWidget(_stamp_label);
    _body_edit = new QTextEdit;
    _body_edit->setAcceptRichText(true);
    make_prose_field(_body_edit);
    name_control(_body_edit, QStringLiteral("Answer text"), QStringLiteral("The paragraph inserted into a proposal"));
    Layout->addWidget(_body_edit, 1);

    auto* Actions = new QHBoxLayout;
    Actions->setSpacing(7);
    const auto Add = [Actions, this](QPushButton*& Button, const QString& Text, const QString& Kind,
                                     const QString& Name, const QString& Description,
                                     void (AnswerLibraryDialog::*Slot)()) {
        Button = make_button(Text, Kind);
        name_control(Button, Name, Description);
        connect(Button, &QPushButton::clicked, this, [this, Slot] { (this->*Slot)(); });
        Actions->addWidget(Button);
    };
    Add(_edit_button, QStringLiteral("\u270F Edit"), QStringLiteral("ghost"), QStringLiteral("Edit answer"),
        QStringLiteral("Makes this answer editable"), &AnswerLibraryDialog::_begin_edit);
    Add(_duplicate_button, QStringLiteral("\U0001F4CB Duplicate"), QStringLiteral("ghost"),
        QStringLiteral("Duplicate answer"), QStringLiteral("Creates a copy of this answer to adapt"),
        &AnswerLibraryDialog::_on_duplicate);
    Add(_delete_button, QStringLiteral("\U0001F5D1 Delete"), QStringLiteral("ghost"), QStringLiteral("Delete answer"),
        QStringLiteral("Removes this answer from the library"), &AnswerLibraryDialog::_on_delete);
    Actions->addStretch(1);
    Add(_save_button, QStringLiteral("Save answer"), QStringLiteral("primary"), QStringLiteral("Save answer"),
        QStringLiteral("Stores this answer in the library"), &AnswerLibraryDialog::_on_save);
    Add(_cancel_edit_button, QStringLiteral("Cancel"), QStringLiteral("ghost"), QStringLiteral("Cancel editing"),
        QStringLiteral("Discards changes to this answer"), &AnswerLibraryDialog::_cancel_edit);
    Layout->addLayout(Actions);
    // Enter in a one-line box of the answer being written saves it, as Save does; the key
    // goes no further (the dialog would press Insert, shown once the answer is saved).
    for (QLineEdit* Box : {_label_field, _tags_field}) {
        new EnterSaves(Box, [this] {
            if (!_is_editing) {
                return false;
            }
            _on_save();
            return true;
        });
    }
    return Pane;
}

QHBoxLayout* AnswerLibraryDialog::_build_footer() {
    auto* Row = new QHBoxLayout;
    Row->addStretch(1);
    auto* Box = new FooterButtonBox(QDialogButtonBox::Close);
    Box->AfterRelayout = [this] { _apply_insert_visibility(); };
    _button_box = Box;
    connect(_button_box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    Row->addWidget(_button_box);
    _insert_button = make_button(QStringLiteral("\u21B5 Insert into proposal"), QStringLiteral("primary"));
    name_control(_insert_button, QStringLiteral("Insert into proposal"),
                 QStringLiteral("Copies the selected answer into the proposal at the cursor"));
    connect(_insert_button, &QPushButton::clicked, this, &AnswerLibraryDialog::_on_insert);
    // The box's accepted() stays unconnected: only _on_insert closes, and it may decline.
    _button_box->addButton(_insert_button, QDialogButtonBox::AcceptRole);
    // After adding: the box shows the buttons it takes.
    _apply_insert_visibility();
    return Row;
}

// ---- Loading, list and detail -----------------------------------------------------------

void AnswerLibraryDialog::_reload(bool IsStoreChanged) {
    const QString SearchText = _search_field->text().trimmed();
    const std::optional<QString> SectionKey = _selected_filter_value(*_section_filter);
    const std::optional<QString> Tag = _selected_filter_value(*_tag_filter);
    _snippets = _repository.list_snippets(_organization_id, SearchText, SectionKey, Tag.value_or(QString()));
    // The library changes only through this dialog's own saves and deletes while it runs
    // modally (one program per data folder): a search or a filter leaves the filters' values
    // and the total as the last change read them, so it runs one query and refills nothing.
    if (IsStoreChanged || !_facts) {
        _facts = LibraryFacts{_repository.section_keys(_organization_id), _repository.all_tags(_organization_id),
                              _repository.count(_organization_id)};
        _refresh_filters();
    }
    _refresh_list();
}

std::optional<QString> AnswerLibraryDialog::_selected_filter_value(const QComboBox& Combo) {
    if (Combo.count() == 0 || Combo.currentIndex() <= 0) {
        return std::nullopt;
    }
    return Combo.currentData().toString();
}

void AnswerLibraryDialog::_refresh_filters() {
    const QStringList& SectionKeys = _facts->SectionKeys;
    const QStringList& Tags = _facts->Tags;
    const auto Refill = [](QComboBox* Combo, const QStringList& Values, bool IsSection) {
        const QVariant Remembered = Combo->currentData();
        const QSignalBlocker Blocker(Combo);
        Combo->clear();
        Combo->addItem(ALL_FILTER_LABEL);
        for (const QString& Value : Values) {
            Combo->addItem(IsSection ? _section_display(Value) : Value, Value);
        }
        const int Index = Remembered.isValid() ? Combo->findData(Remembered) : -1;
        Combo->setCurrentIndex(Index > 0 ? Index : 0);
    };
    Refill(_section_filter, SectionKeys, true);
    Refill(_tag_filter, Tags, false);

    // The section field keeps the text it shows, so an answer being written keeps its
    // section across a search.
    const QString RememberedText = _section_field->currentText();
    const QSignalBlocker Blocker(_section_field);
    _section_field->clear();
    _section_field->addItem(ANY_SECTION_LABEL, ANY_SECTION_KEY);
    for (const QString& Key : SectionKeys) {
        _section_field->addItem(_section_display(Key), Key);
    }
    if (!_default_section_name.isEmpty() &&
        _section_field->findText(_default_section_name, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
        _section_field->addItem(_default_section_name, section_key_for(_default_section_name));
    }
    if (!RememberedText.isEmpty()) {
        _section_field->setEditText(RememberedText);
    }
}

void AnswerLibraryDialog::_refresh_list() {
    // Stored ids start at 1; 0 remembers nothing.
    const qint64 RememberedId = _current && _current->Id ? *_current->Id : 0;
    {
        const QSignalBlocker Blocker(_snippet_list);
        _snippet_list->clear();
        QStringList Texts;
        Texts.reserve(_snippets.size());
        for (const AnswerSnippet& Snippet : _snippets) {
            Texts.append(Snippet.Label + QStringLiteral("\n") + _list_preview(Snippet) + QStringLiteral("\n") +
                         _section_display(Snippet.SectionKey) + QStringLiteral(" \u00B7 used ") +
                         QString::number(Snippet.UsedCount) + QStringLiteral(" times"));
        }
        // All rows in one insertion; a long list would otherwise announce each row.
        _snippet_list->addItems(Texts);
        for (int Row = 0; Row < _snippets.size(); ++Row) {
            _snippet_list->item(Row)->setData(SNIPPET_ID_ROLE, _snippets[Row].Id.value_or(0));
        }
        // No row is current now, so the choice below always reaches the change handler.
        _snippet_list->setCurrentItem(nullptr);
    }
    const int Total = _facts->Count;
    const auto Shown = _snippets.size();
    _count_label->setText(Shown == Total ? QString::number(Total) + QStringLiteral(" ANSWERS")
                                         : QString::number(Shown) + QStringLiteral(" OF ") + QString::number(Total) +
                                               QStringLiteral(" ANSWERS"));
    if (RememberedId > 0 && _select_snippet_id(RememberedId)) {
        return;
    }
    if (_snippet_list->count() > 0) {
        _snippet_list->setCurrentRow(0);
    } else if (!_is_editing) {
        _current.reset();
        _render_detail();
    }
}

QString AnswerLibraryDialog::_list_preview(const AnswerSnippet& Snippet) {
    if (!Snippet.Id) {
        return Snippet.preview_text(LIST_PREVIEW_CHARS);
    }
    // Reading the body's text is the costly part of a reload; an answer's preview changes
    // only when it is saved, which changes its UpdatedAt.
    auto Known = _previews.find(*Snippet.Id);
    if (Known == _previews.end() || Known->first != Snippet.UpdatedAt) {
        Known = _previews.insert(*Snippet.Id, {Snippet.UpdatedAt, Snippet.preview_text(LIST_PREVIEW_CHARS)});
    }
    return Known->second;
}

bool AnswerLibraryDialog::_select_snippet_id(qint64 SnippetId) {
    for (int Row = 0; Row < _snippet_list->count(); ++Row) {
        if (_snippet_list->item(Row)->data(SNIPPET_ID_ROLE).toLongLong() == SnippetId) {
            _snippet_list->setCurrentRow(Row);
            return true;
        }
    }
    return false;
}

void AnswerLibraryDialog::_on_selection_changed(QListWidgetItem* Current, QListWidgetItem* /*Previous*/) {
    if (_is_editing) {
        return;
    }
    _current.reset();
    if (Current != nullptr) {
        const qint64 Id = Current->data(SNIPPET_ID_ROLE).toLongLong();
        for (const AnswerSnippet& Snippet : _snippets) {
            if (Snippet.Id == Id) {
                _current = Snippet;
                break;
            }
        }
    }
    _render_detail();
}

void AnswerLibraryDialog::_render_detail() {
    if (!_current) {
        _title_label->setText(EMPTY_DETAIL_TEXT);
        _label_field->clear();
        _tags_field->clear();
        _body_edit->clear();
        _stamp_label->clear();
    } else {
        const AnswerSnippet& Shown = *_current;
        _title_label->setText(Shown.Label.isEmpty() ? NEW_ANSWER_TITLE : Shown.Label);
        _label_field->setText(Shown.Label);
        _tags_field->setText(tags_to_text(Shown.Tags));
        _body_edit->setHtml(Shown.BodyHtml);
        const int Entry = _section_field->findData(Shown.SectionKey);
        if (Entry >= 0) {
            _section_field->setCurrentIndex(Entry);
        } else {
            _section_field->setEditText(_section_display(Shown.SectionKey));
        }
        _stamp_label->setText(Shown.Id ? QStringLiteral("Created ") + Shown.CreatedAt.left(10) +
                                             QStringLiteral(" \u00B7 Updated ") + Shown.UpdatedAt.left(10) +
                                             QStringLiteral(" \u00B7 used ") + QString::number(Shown.UsedCount) +
                                             QStringLiteral(" times")
                                       : QString());
    }
    _apply_mode();
}

QString AnswerLibraryDialog::_section_field_key() const {
    const QString Text = _section_field->currentText();
    for (int Index = 0; Index < _section_field->count(); ++Index) {
        if (_section_field->itemText(Index) == Text && _section_field->itemData(Index).isValid()) {
            return _section_field->itemData(Index).toString();
        }
    }
    return section_key_for(Text);
}

// ---- Modes and actions ------------------------------------------------------------------

void AnswerLibraryDialog::_apply_mode() {
    const bool Editing = _is_editing;
    const bool Shown = _current.has_value();
    const bool Stored = Shown && _current->Id.has_value();
    for (QWidget* Field : {static_cast<QWidget*>(_label_field), static_cast<QWidget*>(_tags_field),
                           static_cast<QWidget*>(_section_field), static_cast<QWidget*>(_body_edit)}) {
        Field->setEnabled(Editing);
    }
    _label_field->setReadOnly(!Editing);
    _body_edit->setReadOnly(!Editing);
    _save_button->setVisible(Editing);
    _cancel_edit_button->setVisible(Editing);
    _edit_button->setVisible(!Editing && Shown);
    _duplicate_button->setVisible(!Editing && Shown);
    _delete_button->setVisible(!Editing && Stored);
    _new_button->setEnabled(!Editing);
    _snippet_list->setEnabled(!Editing);
    _apply_insert_visibility();
}

void AnswerLibraryDialog::_apply_insert_visibility() {
    const bool IsStoredAnswerShown = _current && _current->Id;
    const bool IsShown = _can_insert && !_is_editing && IsStoredAnswerShown;
    _insert_button->setVisible(IsShown);
    // The box hands the focus Tab gives it to its first button, which every relayout makes
    // Insert again: hidden, Insert would hold the focus where no one sees it and Tab would
    // stop there for good, so Close takes it while Insert is away.
    _button_box->setFocusProxy(IsShown ? static_cast<QWidget*>(_insert_button)
                                       : _button_box->button(QDialogButtonBox::Close));
}

void AnswerLibraryDialog::_begin_create(const QString& BodyHtml) {
    AnswerSnippet Fresh;
    Fresh.OrganizationId = _organization_id;
    Fresh.SectionKey = section_key_for(_default_section_name);
    Fresh.BodyHtml = BodyHtml;
    _current = Fresh;
    _is_editing = true;
    _title_label->setText(NEW_ANSWER_TITLE);
    _label_field->clear();
    _tags_field->clear();
    _body_edit->setHtml(BodyHtml);
    _stamp_label->clear();
    const int Entry = _section_field->findData(Fresh.SectionKey);
    _section_field->setCurrentIndex(Entry >= 0 ? Entry : 0);
    _apply_mode();
    _label_field->setFocus(Qt::OtherFocusReason);
}

void AnswerLibraryDialog::_begin_edit() {
    if (!_current) {
        return;
    }
    _is_editing = true;
    _apply_mode();
    _label_field->setFocus(Qt::OtherFocusReason);
}

void AnswerLibraryDialog::_cancel_edit() {
    _is_editing = false;
    if (_current && !_current->Id) {
        _current.reset();
    }
    _render_detail();
    if (!_current) {
        _refresh_list();
    }
}

void AnswerLibraryDialog::_on_save() {
    if (!_current) {
        return;
    }
    const QString Label = _label_field->text().trimmed();
    if (Label.isEmpty()) {
        show_toast(this, QStringLiteral("Give the answer a label so you can find it again."),
                   QStringLiteral("warning"));
        _label_field->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (_body_edit->toPlainText().trimmed().isEmpty()) {
        show_toast(this, QStringLiteral("An answer needs some text."), QStringLiteral("warning"));
        _body_edit->setFocus(Qt::OtherFocusReason);
        return;
    }
    AnswerSnippet& Snippet = *_current;
    Snippet.Label = Label;
    Snippet.BodyHtml = _body_edit->toHtml();
    Snippet.Tags = tags_from_text(_tags_field->text());
    Snippet.SectionKey = _section_field_key();
    _repository.save(Snippet);
    const AnswerSnippet Saved = Snippet;
    _is_editing = false;
    _reload(true);
    _select_snippet_id(*Saved.Id);
    emit SnippetsChanged();
    show_toast(this, QStringLiteral("Saved \u201C") + Saved.Label + QStringLiteral("\u201D"),
               QStringLiteral("success"));
}

void AnswerLibraryDialog::_on_duplicate() {
    if (!_current) {
        return;
    }
    const AnswerSnippet Source = *_current;
    _begin_create(Source.BodyHtml);
    _label_field->setText(Source.Label + QStringLiteral(" (copy)"));
    _tags_field->setText(tags_to_text(Source.Tags));
}

void AnswerLibraryDialog::_on_delete() {
    if (!_current || !_current->Id) {
        return;
    }
    QString Body = DELETE_CONFIRM_BODY;
    Body.replace(QStringLiteral("{Label}"), _current->Label);
    if (ask_question(this, DELETE_CONFIRM_TITLE, Body, QString(), QMessageBox::Cancel | QMessageBox::Yes,
                     QMessageBox::Cancel) != QMessageBox::Yes) {
        return;
    }
    const QString Label = _current->Label;
    _repository.delete_snippet(*_current->Id);
    _current.reset();
    _reload(true);
    emit SnippetsChanged();
    show_toast(this, QStringLiteral("Deleted \u201C") + Label + QStringLiteral("\u201D"), QStringLiteral("info"));
}

void AnswerLibraryDialog::_on_insert() {
    if (!_current || !_current->Id) {
        return;
    }
    _inserted_snippet = _current;
    accept();
}
