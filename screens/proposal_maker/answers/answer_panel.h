#pragma once

#include <QFrame>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

#include "models/answer_snippet.h"
#include "platform/background.h"

class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace answer_panel {

extern const QString MANAGE_LINK_LABEL;
inline const QString SEARCH_PLACEHOLDER = QStringLiteral("Search answers\u2026");
extern const QString MATCHING_HEADING;
extern const QString NO_SECTION_HEADING;
// {Count} stands for the number of other answers.
extern const QString OTHER_HEADING_TEMPLATE;
extern const QString EMPTY_TITLE;
extern const QString EMPTY_BODY;
extern const QString NO_MATCH_BODY;
// The separator between the matching heading and the section name.
extern const QString HEADING_SEPARATOR;
extern const QString UNFOLDED_ARROW;
extern const QString FOLDED_ARROW;
// Rows a render builds at once; the rest follow in later turns of the event loop, each
// pass as many as are built already.
inline constexpr int ROWS_PER_PASS = 6;

}  // namespace answer_panel

// One saved answer as a suggestion: its label, a one-line preview, Insert, Edit and its use
// count. It keeps only the answer's id (0 for an answer not yet stored) and never acts by
// itself: a click only announces the id. Built once; a changed answer gets a new row.
class SnippetRow : public QFrame {
    Q_OBJECT

public:
    explicit SnippetRow(const AnswerSnippet& Snippet, QWidget* Parent = nullptr);

    qint64 snippet_id() const { return _snippet_id; }
    QLabel* label_label() const { return _label_label; }
    QLabel* preview_label() const { return _preview_label; }
    QPushButton* insert_button() const { return _insert_button; }
    QPushButton* edit_button() const { return _edit_button; }

signals:
    void InsertRequested(qint64 SnippetId);
    void EditRequested(qint64 SnippetId);

private:
    QLabel* _label_label = nullptr;
    QLabel* _preview_label = nullptr;
    QPushButton* _insert_button = nullptr;
    QPushButton* _edit_button = nullptr;
    qint64 _snippet_id = 0;
};

// The heading of a group of rows: drawn in capitals while its text keeps the case it was
// given, for screen readers.
class GroupHeading : public QLabel {
    Q_OBJECT

public:
    explicit GroupHeading(const QString& Text, QWidget* Parent = nullptr);
};

// The Answers tab of the maker's right panel: a search field, the answers that fit the
// caret's section, the other answers folded under a toggle, and the link to the library.
// It only lists: it reads no store and touches no document; its requests carry answer ids
// and the host looks each answer up again before acting. GUI thread only.
class AnswerPanel : public QWidget {
    Q_OBJECT

public:
    explicit AnswerPanel(QWidget* Parent = nullptr);

    // Replaces the list: Matching first, then the toggle over Others (their rows only while
    // unfolded). SectionName is the caret's section, empty for none. The first ROWS_PER_PASS
    // rows are built at once, the others in later turns of the event loop. The widgets of
    // the previous render are deleted once control returns to the event loop, so a render
    // may run from a click on one of them.
    void render_snippets(const QList<AnswerSnippet>& Matching, const QList<AnswerSnippet>& Others,
                         const QString& SectionName = QString());
    // The search field's text without surrounding white space.
    QString search_text() const;
    // Keeps SectionName ("Any section" for an empty one) for the toggle's next render;
    // changes nothing on screen.
    void set_section_label(const QString& SectionName);

    QLineEdit* search_field() const { return _search_field; }
    // The widget the rows sit in, and its layout: headings, rows, messages and the toggle
    // in the order shown.
    QWidget* list_container() const { return _list_container; }
    QVBoxLayout* list_layout() const { return _list_layout; }
    QPushButton* manage_button() const { return _manage_button; }

signals:
    void InsertRequested(qint64 SnippetId);
    void EditRequested(qint64 SnippetId);
    void ManageRequested();
    // The search text as typed, white space kept, on every change.
    void SearchChanged(const QString& Text);

private:
    void _build_ui();
    // False once the list's widgets are being taken down with the panel.
    bool _is_alive() const { return !_list_guard.isNull(); }
    void _clear_rows();
    void _add(QWidget* Widget);
    void _add_snippet_rows(const QList<AnswerSnippet>& Snippets);
    void _add_message(const QString& Text, bool IsTitle = false);
    void _add_toggle(int Count);
    QWidget* _make_toggle(int Count);
    // Builds the planned widgets in order, ROWS_PER_PASS rows at a time.
    void _build_planned();
    // Tab order of the list: the search, the rows as listed, then the library button.
    void _order_tab_stops();
    void _toggle_others();

    QLineEdit* _search_field = nullptr;
    QScrollArea* _scroll_area = nullptr;
    QWidget* _list_container = nullptr;
    QVBoxLayout* _list_layout = nullptr;
    QPushButton* _manage_button = nullptr;

    // A widget of the list still to be built.
    struct PlannedWidget {
        bool IsRow = false;
        std::function<QWidget*()> Make;
    };

    bool _other_expanded = false;
    QList<AnswerSnippet> _matching;
    QList<AnswerSnippet> _others;
    QString _section_name;
    QPointer<QWidget> _list_guard;
    QList<PlannedWidget> _plan;
    BackgroundEpoch _render_epoch;
    int _rows_built = 0;
};
