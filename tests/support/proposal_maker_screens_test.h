#pragma once

#include <memory>
#include <vector>

#include "screens/proposal_maker/screen.h"
#include "tests/support/maker_screen.h"
#include "tests/support/temp_home.h"

// Several proposal maker screens in one test (a restart, a second window) in a fresh
// temporary home. Each screen's AI readiness check is waited for before the screens go,
// so no test leaves a thread running into the next.
class ProposalMakerScreensTest : public TempHomeTest {
protected:
    void TearDown() override {
        for (auto& Screen : _screens) {
            close_maker_screen(Screen);
        }
        TempHomeTest::TearDown();
    }

    ProposalMakerScreen* make_screen() {
        _screens.push_back(std::make_unique<ProposalMakerScreen>());
        return _screens.back().get();
    }

    std::vector<std::unique_ptr<ProposalMakerScreen>> _screens;
};
