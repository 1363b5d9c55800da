#include "tests/support/maker_screen.h"

#include "screens/proposal_maker/screen.h"

void close_maker_screen(std::unique_ptr<ProposalMakerScreen>& Screen) {
    if (Screen && Screen->_ai_check_worker) {
        Screen->_ai_check_worker->wait();
    }
    Screen.reset();
}
