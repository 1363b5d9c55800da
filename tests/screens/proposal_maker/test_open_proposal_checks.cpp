// The checks a command makes of the open proposal before it runs: with nothing open every
// command says so in one box and does nothing; with an organisation that has no name the AI
// commands and the export ask for the profile, after reading it afresh from the store.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTextCursor>
#include <functional>

#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/generation/generation_controller.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/panel/sections_controller.h"
#include "screens/proposal_maker/screen.h"
#include "storage/repositories/ngo_profile_repository.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/proposal_maker_probe.h"
#include "tests/support/proposal_maker_records.h"
#include "tests/support/proposal_maker_screen_test.h"

namespace {

// Both box texts are compared with the complete list of recorded boxes, so a changed word, a
// missing box or a second one fails the command under test.
const QString NOTHING_OPEN_BOX = QStringLiteral("No Proposal Open: Open or start a proposal first.");
const QString PROFILE_BOX = QStringLiteral(
    "Profile Required: Please complete your Profile (at least the organization name) before generating or "
    "exporting a proposal.");

// Name labels the command in failure output through SCOPED_TRACE. Run receives the screen as an
// argument, so one table of commands can be run in turn against a screen made beforehand.
struct Command {
    const char* Name;
    std::function<void(ProposalMakerScreen&)> Run;
};

// A ribbon command as its button's click runs it, whether or not the button is enabled.
Command ribbon(const char* Name, const char* ObjectName) {
    // The capture copies the pointer and not the characters, so ObjectName must outlive the
    // command; the string literals passed below do.
    return {Name, [ObjectName](ProposalMakerScreen& Screen) {
                QPushButton* Button = maker_widget(&Screen, ObjectName);
                // A fatal assertion in a lambda leaves just the lambda. The test goes on, and its
                // box check then fails as well, because the command showed nothing.
                ASSERT_NE(Button, nullptr) << ObjectName;
                // The signal is emitted directly because click() does nothing on a disabled
                // button, and the check behind the command has to hold even then.
                emit Button->clicked(false);
            }};
}

Command generate() {
    return {"Generate", [](ProposalMakerScreen& Screen) {
                ProposalMakerProbe::generation(Screen).on_generate_requested({QStringLiteral("Executive Summary")});
            }};
}

class OpenProposalChecksTest : public ProposalMakerScreenTest {
protected:
    MessageBoxLog _log;
    // The reference binds to a member of _log, so _log has to stay declared above it: members are
    // initialised in the order of their declaration.
    QStringList& _boxes = _log.Boxes;
};

}  // namespace

TEST_F(OpenProposalChecksTest, WithNothingOpenEveryCommandSaysSoOnceAndStoresNothing) {
    ProposalMakerScreen* Maker = make_screen();
    ProposalMakerProbe::skip_auto_open(Maker);
    ASSERT_FALSE(ProposalMakerProbe::open(Maker).is_open());
    const Command Commands[] = {
        generate(),
        ribbon("AI Polish All", "RibbonAiPolishAll"),
        ribbon("Clear AI labels", "RibbonClearAiLabels"),
        ribbon("Insert page", "RibbonInsertPage"),
        ribbon("Header and footer", "RibbonHeaderFooter"),
        ribbon("Theme", "RibbonTheme"),
        ribbon("Preview", "RibbonPreview"),
        ribbon("Save version", "RibbonSaveVersion"),
        ribbon("History", "RibbonHistory"),
        ribbon("Export", "RibbonExport"),
        {"Insert budget",
         [](ProposalMakerScreen& Screen) { ProposalMakerProbe::insert_budget(ProposalMakerProbe::budget(Screen)); }},
        {"Tick a section",
         [](ProposalMakerScreen& Screen) {
             ProposalMakerProbe::sections(Screen).tick_section(QStringLiteral("Executive Summary"));
         }},
        {"Add a section",
         [](ProposalMakerScreen& Screen) {
             ProposalMakerProbe::sections(Screen).on_custom_section_add_requested(QStringLiteral("Risk Register"));
         }},
        {"Remove a section",
         [](ProposalMakerScreen& Screen) {
             ProposalMakerProbe::sections(Screen).on_section_remove_requested(QStringLiteral("Executive Summary"));
         }},
    };
    // The commands share one screen, so the recorded boxes are cleared before each run. Without
    // that, the second command would be compared with a list of two boxes.
    for (const Command& Each : Commands) {
        SCOPED_TRACE(Each.Name);
        _boxes.clear();
        Each.Run(*Maker);
        EXPECT_EQ(_boxes, QStringList{NOTHING_OPEN_BOX});
        // Checked inside the loop so that a command which opens a proposal is reported by its own
        // name and not through the failures of those after it.
        EXPECT_FALSE(ProposalMakerProbe::open(Maker).is_open());
    }
    EXPECT_TRUE(ProposalRepository().list_all().isEmpty());
}

TEST_F(OpenProposalChecksTest, AnOrganisationWithoutANameIsAskedForBeforeAnyAiCommandOrExport) {
    // The name is stored before the proposal is opened, so that the open proposal starts with a
    // valid profile. The check on NGOName below proves it, and makes the later blank name evidence
    // of a fresh read.
    store_profile(DEFAULT_ORGANIZATION_ID, QStringLiteral("Asha Foundation"));
    ProposalMakerScreen* Maker = make_screen();
    ProposalMakerProbe::skip_auto_open(Maker);
    ASSERT_TRUE(Maker->open_blank_proposal());
    ASSERT_EQ(ProposalMakerProbe::open(Maker).profile().NGOName, QStringLiteral("Asha Foundation"));
    // The name is taken away on the Profile screen: each AI command reads the profile afresh
    // before it asks for it, and the export then finds it without a name.
    store_profile(DEFAULT_ORGANIZATION_ID, QStringLiteral("   "));
    const Command Commands[] = {
        generate(),
        ribbon("AI Polish All", "RibbonAiPolishAll"),
        {"Rewrite the selection",
         [](ProposalMakerScreen& Screen) {
             ProposalEditor* Editor = maker_editor(&Screen);
             // A rewrite needs a selection. The sentence is typed at the document's end, then the
             // cursor goes back to the start of the block while the anchor stays behind the text.
             // The editor sees this selection once setTextCursor hands the cursor over.
             QTextCursor Cursor(Editor->document());
             Cursor.movePosition(QTextCursor::End);
             Cursor.insertText(QStringLiteral("We dig wells in twelve villages of the district."));
             Cursor.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
             Editor->setTextCursor(Cursor);
             emit Editor->SelectionActionRequested(QStringLiteral("rewrite"));
         }},
        ribbon("Export", "RibbonExport"),
    };
    for (const Command& Each : Commands) {
        SCOPED_TRACE(Each.Name);
        _boxes.clear();
        Each.Run(*Maker);
        EXPECT_EQ(_boxes, QStringList{PROFILE_BOX});
        // The three blanks come back as stored, which shows two things: the profile held by the
        // open proposal was replaced by the stored one, and a name of blanks counts as no name
        // although it is not empty.
        EXPECT_EQ(ProposalMakerProbe::open(Maker).profile().NGOName, QStringLiteral("   "));
        EXPECT_FALSE(ProposalMakerProbe::generation(*Maker).is_running());
    }
}
