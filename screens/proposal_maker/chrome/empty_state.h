#pragma once

#include <QFrame>

class MakerContext;
class MakerNavigation;

class QLabel;
class QPushButton;

// What the body of the proposal maker shows while no proposal is open: one centred card,
// "No proposal open", a line on the ways to begin, and a button for each: a new blank
// proposal, one from a template, or an imported document. After a new blank proposal
// opens, the caret is in its page. Which of the card and the editor shows is the
// lifecycle's choice; the card only offers the ways in. GUI thread only.
class EmptyState : public QFrame {
    Q_OBJECT

public:
    EmptyState(MakerContext& Document, MakerNavigation& Navigation, QWidget* Parent = nullptr);

    QPushButton* new_blank_button() const { return _new_blank_button; }
    QPushButton* templates_button() const { return _templates_button; }
    QPushButton* import_button() const { return _import_button; }
    // The line and Cancel shown on the card while an imported file is read, as the reading
    // overlay shows them over an open proposal.
    QPushButton* reading_cancel_button() const { return _reading_cancel_button; }
    QLabel* reading_label() const { return _reading_label; }
    void show_reading(const QString& FileName);
    void end_reading();

signals:
    // The person pressed Cancel while a file was read.
    void CancelRequested();

private:
    void _on_new_blank_clicked();

    MakerContext& _document;
    MakerNavigation& _navigation;
    QPushButton* _new_blank_button = nullptr;
    QPushButton* _templates_button = nullptr;
    QPushButton* _import_button = nullptr;
    QLabel* _reading_label = nullptr;
    QPushButton* _reading_cancel_button = nullptr;
};
