#pragma once

#include <memory>

#include "screens/proposal_maker/screen.h"
#include "tests/support/maker_screen.h"
#include "tests/support/temp_home.h"

// A proposal maker screen in a fresh temporary home. Its AI readiness check is waited for
// before the screen goes, so no test leaves a thread running into the next.
class ProposalMakerScreenTest : public TempHomeTest {
protected:
    void TearDown() override {
        close_maker_screen(_screen);
        TempHomeTest::TearDown();
    }

    ProposalMakerScreen* make_screen() {
        _screen = std::make_unique<ProposalMakerScreen>();
        return _screen.get();
    }

    std::unique_ptr<ProposalMakerScreen> _screen;
};
