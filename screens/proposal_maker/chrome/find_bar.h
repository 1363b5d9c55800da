#pragma once

#include <QFrame>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

// The maker's find bar under the ribbon: the writer's words are looked for in the page as
// typed, Enter (or Next) goes to the next match and Shift+Enter (or Previous) to the one
// before, wrapping at either end; Escape or Close hides the bar and gives the keys back to
// the page with the match selected. Hidden until open_bar. GUI thread only.
class FindBar : public QFrame {
    Q_OBJECT

public:
    FindBar(QTextEdit& Page, QWidget* Parent = nullptr);

    // Shows the bar with the page's selection (when it is one line) as the words to find,
    // and puts the keys in the field.
    void open_bar();
    // Hides the bar and gives the keys to the page.
    void close_bar();
    // Selects the next (or the previous) match from the caret; false when there is none.
    bool find_next(bool IsBackward = false);

    QLineEdit* field() const { return _field; }
    QLabel* result_label() const { return _result_label; }

signals:
    // A match is selected in the page (found again where the caret already was too): the
    // page is to show it where it draws it.
    void MatchSelected();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QPointer<QTextEdit> _page;
    QLineEdit* _field = nullptr;
    QPushButton* _previous_button = nullptr;
    QPushButton* _next_button = nullptr;
    QPushButton* _close_button = nullptr;
    QLabel* _result_label = nullptr;
};
