// The maker's find bar.
#include "screens/proposal_maker/chrome/find_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include "desktop/look/theme.h"
#include "desktop/shortcuts.h"
#include "widgets/kit/widgets_common.h"

namespace {

// Shown only after the search from the caret and the one from the far end have both failed.
const QString NO_MATCH_TEXT = QStringLiteral("Not found in this proposal");

}  // namespace

// The page is held through a QPointer, which turns null if the page is destroyed first; that is
// why the methods test _page before using it.
FindBar::FindBar(QTextEdit& Page, QWidget* Parent) : QFrame(Parent), _page(&Page) {
    setObjectName(QStringLiteral("ProposalFindBar"));
    auto* Row = new QHBoxLayout(this);
    Row->setContentsMargins(8, 4, 8, 4);
    Row->setSpacing(6);
    auto* Label = new QLabel(QStringLiteral("Find:"));
    _field = new QLineEdit;
    _field->setObjectName(QStringLiteral("FindField"));
    _field->setPlaceholderText(QStringLiteral("Words in this proposal"));
    _field->setAccessibleName(LABELS[Action::FIND]);
    _field->setToolTip(describe(Action::FIND) +
                       QStringLiteral(" \u2014 Enter finds the next, Shift+Enter the one before"));
    Label->setBuddy(_field);
    _previous_button = make_button(QStringLiteral("Previous"), QStringLiteral("ghost"));
    _next_button = make_button(QStringLiteral("Next"), QStringLiteral("ghost"));
    _close_button = make_button(QStringLiteral("Close"), QStringLiteral("ghost"));
    _previous_button->setAccessibleName(QStringLiteral("Find previous"));
    _next_button->setAccessibleName(QStringLiteral("Find next"));
    _close_button->setAccessibleName(QStringLiteral("Close find bar"));
    _result_label = new QLabel;
    _result_label->setObjectName(QStringLiteral("FindResult"));
    _result_label->setStyleSheet(QStringLiteral("color:") + COLORS["text_muted"] + QStringLiteral(";"));
    Row->addWidget(Label);
    // The field alone has a stretch factor, so it takes the spare width of the row.
    Row->addWidget(_field, 1);
    Row->addWidget(_previous_button);
    Row->addWidget(_next_button);
    Row->addWidget(_result_label);
    Row->addWidget(_close_button);
    connect(_next_button, &QPushButton::clicked, this, [this] { find_next(false); });
    connect(_previous_button, &QPushButton::clicked, this, [this] { find_next(true); });
    connect(_close_button, &QPushButton::clicked, this, &FindBar::close_bar);
    // textEdited fires for the person's typing but not for setText, so filling the field in
    // open_bar starts no search.
    connect(_field, &QLineEdit::textEdited, this, [this] {
        // As typed: the match is looked for again from where the last one began.
        if (_page) {
            QTextCursor Cursor = _page->textCursor();
            // A search starts after the current selection, so the caret first goes back to its
            // start. In "the cat, the dog", typing "t" selects 0 to 1; adding "h" must search from
            // 0 to find "th" there, while searching from 1 would jump to 9.
            Cursor.setPosition(Cursor.selectionStart());
            _page->setTextCursor(Cursor);
        }
        find_next(false);
    });
    // Lets eventFilter see Enter and Escape before the line edit handles them.
    _field->installEventFilter(this);
    hide();
}

void FindBar::open_bar() {
    if (_page) {
        const QString Selected = _page->textCursor().selectedText();
        // selectedText marks a paragraph break with this separator, which a one-line field cannot
        // hold as a break. Such a selection, or an empty one, leaves the words of the last search
        // in place.
        if (!Selected.isEmpty() && !Selected.contains(QChar::ParagraphSeparator)) {
            _field->setText(Selected);
        }
    }
    _result_label->clear();
    show();
    // With everything selected, the first key typed replaces the old words.
    _field->selectAll();
    _field->setFocus(Qt::ShortcutFocusReason);
}

void FindBar::close_bar() {
    hide();
    if (_page) {
        _page->setFocus(Qt::ShortcutFocusReason);
    }
}

// Matching ignores case, as no case flag is passed: "offer" also finds "Offer". When nothing
// matches, the page's cursor is left as it was.
bool FindBar::find_next(bool IsBackward) {
    const QString Words = _field->text();
    if (!_page || Words.isEmpty()) {
        _result_label->clear();
        return false;
    }
    const QTextDocument::FindFlags Flags = IsBackward ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    QTextDocument* Document = _page->document();
    // Forward, the search begins at the end of the selection, and backward at its start, so a
    // repeated call moves past the match already selected.
    QTextCursor Found = Document->find(Words, _page->textCursor(), Flags);
    if (Found.isNull()) {
        // Round the end to the other side.
        QTextCursor From(Document);
        // Backward wraps from the end, forward from the start. If the words occur only once and
        // are already selected, this second search finds the same place again, and the call still
        // succeeds.
        From.movePosition(IsBackward ? QTextCursor::End : QTextCursor::Start);
        Found = Document->find(Words, From, Flags);
    }
    if (Found.isNull()) {
        _result_label->setText(NO_MATCH_TEXT);
        return false;
    }
    _result_label->clear();
    _page->setTextCursor(Found);
    // Emitted after the cursor is set, so a listener reads the new selection from the page.
    emit MatchSelected();
    return true;
}

bool FindBar::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == _field && Event->type() == QEvent::KeyPress) {
        const auto* Key = static_cast<QKeyEvent*>(Event);
        // Key_Return is the main key and Key_Enter the one on the keypad.
        if (Key->key() == Qt::Key_Return || Key->key() == Qt::Key_Enter) {
            find_next((Key->modifiers() & Qt::ShiftModifier) != 0);
            // Returning true ends the event here, so the field never handles the key; the same
            // goes for Escape below.
            return true;
        }
        if (Key->key() == Qt::Key_Escape) {
            close_bar();
            return true;
        }
    }
    return QFrame::eventFilter(Watched, Event);
}
