#pragma once

#include <QDialog>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

#include "models/answer_snippet.h"

class AnswerRepository;
class QComboBox;
class QDialogButtonBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTextEdit;

namespace answer_library {

inline constexpr int MIN_DIALOG_WIDTH = 900;
inline constexpr int MIN_DIALOG_HEIGHT = 560;
inline constexpr int LIST_STRETCH = 40;
inline constexpr int DETAIL_STRETCH = 60;
extern const QString ALL_FILTER_LABEL;
inline const QString SEARCH_PLACEHOLDER = QStringLiteral("Search label, tags or text\u2026");
// The item-data role under which a list item carries its answer's id.
inline constexpr int SNIPPET_ID_ROLE = Qt::UserRole;
extern const QString DELETE_CONFIRM_TITLE;
// {Label} stands for the answer's label.
extern const QString DELETE_CONFIRM_BODY;
extern const QString EMPTY_DETAIL_TEXT;
// The detail title of an answer without a label.
extern const QString NEW_ANSWER_TITLE;
// The list's preview length, shorter than the Answers tab's.
inline constexpr int LIST_PREVIEW_CHARS = 110;
// Items the list lays out in one turn of the event loop.
inline constexpr int LIST_LAYOUT_BATCH = 40;

// A section key as the library shows it: "Any section" for the empty key, otherwise in
// title case (a letter after a non-letter upper-cased, every other letter lower-cased), so
// "m&e" shows as "M&E" and "2nd phase" as "2Nd Phase".
QString _section_display(const QString& SectionKey);

}  // namespace answer_library

// The organisation's answer library: search, a section and a tag filter, the list, and a
// detail pane that shows one answer or, in create and edit mode, lets it be written. Saves
// and deletes reach the store at once and are announced by SnippetsChanged; the answer
// picked with Insert is handed back in _inserted_snippet. The dialog never inserts text and
// never counts a use. Run modally on the GUI thread, once per object. Store errors of the
// first load leave the constructor; later ones leave the action that met them.
class AnswerLibraryDialog : public QDialog {
    Q_OBJECT
    friend class AnswerLibraryDialogProbe;

public:
    // CanInsert false hides Insert for the dialog's whole life. SectionName (the caller's
    // section) seeds the section of a new answer and never filters the list. A non-empty
    // CreateWithHtml opens a new answer with that body; otherwise SelectSnippetId opens that
    // answer for editing when the first load lists it. Repository must outlive the dialog.
    AnswerLibraryDialog(const AnswerRepository& Repository, const QString& OrganizationId, QWidget* Parent = nullptr,
                        bool CanInsert = false, const QString& SectionName = QString(),
                        const QString& CreateWithHtml = QString(),
                        std::optional<qint64> SelectSnippetId = std::nullopt);

    // The answer chosen with Insert (the dialog was then accepted); none otherwise.
    const std::optional<AnswerSnippet>& inserted_snippet() const { return _inserted_snippet; }

signals:
    // An answer was stored (created, edited, duplicated) or deleted.
    void SnippetsChanged();

private:
    std::optional<AnswerSnippet> _inserted_snippet;

    QLineEdit* _search_field = nullptr;
    QComboBox* _section_filter = nullptr;
    QComboBox* _tag_filter = nullptr;
    QLabel* _count_label = nullptr;
    QListWidget* _snippet_list = nullptr;
    QPushButton* _new_button = nullptr;
    QLabel* _title_label = nullptr;
    QLineEdit* _label_field = nullptr;
    QComboBox* _section_field = nullptr;
    QLineEdit* _tags_field = nullptr;
    QLabel* _stamp_label = nullptr;
    QTextEdit* _body_edit = nullptr;
    QPushButton* _edit_button = nullptr;
    QPushButton* _duplicate_button = nullptr;
    QPushButton* _delete_button = nullptr;
    QPushButton* _save_button = nullptr;
    QPushButton* _cancel_edit_button = nullptr;
    QDialogButtonBox* _button_box = nullptr;
    QPushButton* _insert_button = nullptr;

    void _build_ui();
    QHBoxLayout* _build_filter_row();
    QWidget* _build_list_pane();
    QWidget* _build_detail_pane();
    QHBoxLayout* _build_footer();

    // Loading, the list and the detail pane.
    // IsStoreChanged: after a save or delete, the filters' values and the total read again.
    void _reload(bool IsStoreChanged = false);
    static std::optional<QString> _selected_filter_value(const QComboBox& Combo);
    void _refresh_filters();
    void _refresh_list();
    // The item's preview line, kept per answer until the answer is saved again.
    QString _list_preview(const AnswerSnippet& Snippet);
    bool _select_snippet_id(qint64 SnippetId);
    void _on_selection_changed(QListWidgetItem* Current, QListWidgetItem* Previous);
    void _render_detail();
    // The section key of what _section_field shows: the data of the first entry with exactly
    // that text, else the key of the typed name.
    QString _section_field_key() const;

    // Modes and actions.
    void _apply_mode();
    // Insert shows only with a proposal to insert into, in browse mode on a stored answer.
    void _apply_insert_visibility();
    void _begin_create(const QString& BodyHtml);
    void _begin_edit();
    void _cancel_edit();
    void _on_save();
    void _on_duplicate();
    void _on_delete();
    void _on_insert();

    const AnswerRepository& _repository;
    QString _organization_id;
    bool _can_insert = false;
    QString _default_section_name;
    QList<AnswerSnippet> _snippets;
    std::optional<AnswerSnippet> _current;
    bool _is_editing = false;

    // What the filters and the count line show of the whole library.
    struct LibraryFacts {
        QStringList SectionKeys;
        QStringList Tags;
        int Count = 0;
    };
    std::optional<LibraryFacts> _facts;
    QHash<qint64, std::pair<QString, QString>> _previews;
};
