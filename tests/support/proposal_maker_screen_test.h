#pragma once

#include <memory>

#include "screens/proposal_maker/screen.h"
#include "storage/repositories/proposal_repository.h"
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

    // A new screen with a stored proposal "Clean Water" of Html open in it.
    ProposalMakerScreen* open_stored_proposal(const QString& Html) {
        Proposal Record;
        Record.Title = QStringLiteral("Clean Water");
        Record.ContentHtml = Html;
        const qint64 Id = ProposalRepository().save(Record);
        close_maker_screen(_screen);
        make_screen();
        EXPECT_TRUE(_screen->open_saved_proposal(static_cast<int>(Id)));
        return _screen.get();
    }

    std::unique_ptr<ProposalMakerScreen> _screen;
};
