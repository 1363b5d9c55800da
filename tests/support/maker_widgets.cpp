/*
 * Looks up the page editor by type; findChild and the QTextEdit conversion need its full class.
 */
#include "tests/support/maker_widgets.h"

#include "screens/proposal_maker/editor/editor.h"

ProposalEditor* maker_editor(const QWidget* Screen) {
    return Screen->findChild<ProposalEditor*>();
}

QTextEdit* maker_text_view(const QWidget* Screen) {
    return maker_editor(Screen);
}
