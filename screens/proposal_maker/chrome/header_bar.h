#pragma once

#include <QFrame>

class MakerContext;
class QComboBox;
class QLineEdit;
class QPushButton;

// The header bar of the proposal maker: the proposal's title with its grant call and
// profile choosers on the left; "Open:", the saved-proposal chooser and the commands that
// start a proposal (New blank, Templates, Import) flush right.
//
// The title and the choosers ask for the width of their whole text. The bar keeps both
// groups on one row while everything shows whole there; else it moves the right-hand group
// to a second row while that shows everything whole; only when even that cannot show a
// text whole does it share one row out: the saved-proposal chooser (which repeats the
// title) gives way first, then the longest of the others, all cut to the same width and
// never below their own minimum, so no text is cut while a gap is left. The choosers'
// lists open as wide and as tall as their items, up to the screen.
//
// The bar only builds and lays out its controls; what fills the choosers and what the
// commands do belong to the lifecycle and the choosers' refresh, which reach the controls
// through the accessors. GUI thread only.
class HeaderBar : public QFrame {
    Q_OBJECT

public:
    explicit HeaderBar(MakerContext& Document, QWidget* Parent = nullptr);

    QLineEdit* title_input() const { return _title_input; }
    QComboBox* grant_call_combo() const { return _grant_call_combo; }
    QComboBox* ngo_profile_combo() const { return _ngo_profile_combo; }
    QComboBox* open_proposal_combo() const { return _open_proposal_combo; }
    QPushButton* new_blank_button() const { return _new_blank_button; }
    QPushButton* import_button() const { return _import_button; }
    QPushButton* templates_button() const { return _templates_button; }

private:
    // After New blank has opened the proposal, the caret goes to its page.
    void _focus_page_after_new_blank();

    MakerContext& _document;
    QLineEdit* _title_input = nullptr;
    QComboBox* _grant_call_combo = nullptr;
    QComboBox* _ngo_profile_combo = nullptr;
    QComboBox* _open_proposal_combo = nullptr;
    QPushButton* _new_blank_button = nullptr;
    QPushButton* _import_button = nullptr;
    QPushButton* _templates_button = nullptr;
};
