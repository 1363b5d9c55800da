// The proposal maker's grant call and organisation pickers, the fresh read of the AI
// context and the organisation name check.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QMessageBox>
#include <functional>
#include <memory>

#include "platform/config.h"
#include "screens/proposal_maker/lifecycle/autosave.h"
#include "screens/proposal_maker/maker_context.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/screen.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/proposal_maker_probe.h"
#include "tests/support/proposal_maker_records.h"
#include "tests/support/proposal_maker_screen_test.h"
#include "utils/sqlite_db.h"
#include "widgets/dialogs.h"

namespace {

// Fixture for the two choosers of the screen. It hides the base class's make_screen, drives a
// combo box the way a user's pick would, and records message boxes so that a test can assert on
// their exact text or on their absence.
class ProposalPickersTest : public ProposalMakerScreenTest {
protected:
    // Called by its plain name in the tests, this version is found before the base one. With the
    // automatic opening skipped, a test starts with no proposal open and decides itself when one
    // opens.
    ProposalMakerScreen* make_screen() {
        ProposalMakerScreen* Maker = ProposalMakerScreenTest::make_screen();
        ProposalMakerProbe::skip_auto_open(Maker);
        return Maker;
    }

    // Item texts in row order, so one comparison checks the number of rows, their order and their
    // wording together.
    static QStringList texts(const QComboBox* Combo) {
        QStringList Texts;
        for (int Row = 0; Row < Combo->count(); ++Row) {
            Texts.append(Combo->itemText(Row));
        }
        return Texts;
    }

    // Qt emits activated only for a user's interaction, never for setCurrentIndex, so the signal
    // is emitted by hand. The index is set first, so a handler that reads the combo box instead of
    // its argument sees the new row as well.
    void choose(QComboBox* Combo, int Row) {
        Combo->setCurrentIndex(Row);
        emit Combo->activated(Row);
    }
    // The row that carries Data.
    void choose_data(QComboBox* Combo, const QVariant& Data) { choose(Combo, Combo->findData(Data)); }

    // Must stay declared before _boxes: members are initialised in declaration order, and the
    // reference binds to a list inside this object.
    MessageBoxLog _log;
    QStringList& _boxes = _log.Boxes;
};

}  // namespace

TEST_F(ProposalPickersTest, GrantCallPickerListsEveryCallNewestFirstAndStartsOnTheNewest) {
    // Made while no call is stored, so the picker holds just its row for no call. That row stays
    // at index 0 when calls exist, and the tests below rely on this to unlink.
    ProposalMakerScreen* Empty = make_screen();
    EXPECT_EQ(texts(maker_grant_call_chooser(Empty)), QStringList{QStringLiteral("No grant call linked")});

    store_grant_call(QStringLiteral("Older"), QString(), QStringLiteral("2026-10-01T09:00:00"));
    // Two cases in one record: the empty title must be shown as "Untitled (#id)", and a call
    // stored with org-river must still be listed on a screen that starts with the default
    // organisation.
    const qint64 Untitled =
        store_grant_call(QString(), QString(), QStringLiteral("2026-11-01T09:00:00"), QStringLiteral("org-river"));
    const qint64 Newest = store_grant_call(QStringLiteral("Newest"), QString(), QStringLiteral("2026-12-01T09:00:00"));
    ProposalMakerScreen* Maker = make_screen();
    EXPECT_EQ(
        texts(maker_grant_call_chooser(Maker)),
        (QStringList{QStringLiteral("No grant call linked"), QStringLiteral("\U0001F517 Newest"),
                     QStringLiteral("\U0001F517 Untitled (#%1)").arg(Untitled), QStringLiteral("\U0001F517 Older")}));
    // The picker already shows the newest call, yet the screen has no call in use until a proposal
    // is opened or a row is chosen.
    EXPECT_EQ(maker_grant_call_chooser(Maker)->currentData().toLongLong(), Newest);
    EXPECT_FALSE(ProposalMakerProbe::open(Maker).grant_call());

    // An unlinked proposal shows no link; filling from code ran no handler.
    Maker->open_blank_proposal();
    // A blank proposal takes over the call the picker started on. This gives the next step a link
    // that must disappear when the unlinked proposal opens.
    ASSERT_EQ(ProposalMakerProbe::open(Maker).record()->GrantCallId, Newest);
    Proposal Unlinked;
    Unlinked.Title = QStringLiteral("Unlinked");
    Maker->open_saved_proposal(int(ProposalRepository().save(Unlinked)));
    EXPECT_EQ(maker_grant_call_chooser(Maker)->currentIndex(), 0);
    EXPECT_FALSE(ProposalMakerProbe::open(Maker).record()->GrantCallId);
}

TEST_F(ProposalPickersTest, ChoosingACallLinksAndSavesAtOnceWithoutClearingTheDonor) {
    const qint64 Funded = store_grant_call(QStringLiteral("Funded"), QStringLiteral("Rural Water Fund"),
                                           QStringLiteral("2026-12-01T09:00:00"));
    // Has no donor, so choosing it after Funded shows whether an empty donor overwrites the stored
    // one.
    const qint64 Quiet = store_grant_call(QStringLiteral("Quiet"), QString(), QStringLiteral("2026-11-01T09:00:00"));
    ProposalMakerScreen* Maker = make_screen();

    // No proposal open: the screen's call changes, nothing is stored.
    choose_data(maker_grant_call_chooser(Maker), Quiet);
    EXPECT_EQ(ProposalMakerProbe::open(Maker).grant_call()->Id, Quiet);
    EXPECT_TRUE(ProposalRepository().list_all().isEmpty());

    // Takes back the choice of Quiet before a proposal exists, so the steps below don't begin from
    // it.
    choose(maker_grant_call_chooser(Maker), 0);
    Maker->open_blank_proposal();
    const qint64 Id = *ProposalMakerProbe::open(Maker).record()->Id;
    // One choice and what the store must hold afterwards. An empty CallId stands for row 0, the
    // row without a call.
    struct Step {
        std::optional<qint64> CallId;
        std::optional<qint64> StoredLink;
        QString StoredDonor;
    };
    // The steps run in order on the same proposal. The donor written by the first is what the
    // second and third must leave in place, so reordering them would change what is tested.
    const Step Steps[] = {
        {Funded, Funded, QStringLiteral("Rural Water Fund")},
        {Quiet, Quiet, QStringLiteral("Rural Water Fund")},                // a call without a donor keeps it
        {std::nullopt, std::nullopt, QStringLiteral("Rural Water Fund")},  // unlinking keeps it too
    };
    for (const Step& Each : Steps) {
        choose(maker_grant_call_chooser(Maker),
               Each.CallId ? maker_grant_call_chooser(Maker)->findData(*Each.CallId) : 0);
        // The save starts at once; its write lands on a worker.
        ProposalMakerProbe::saving(Maker).wait_for_pending_writes();
        // Read from the repository and not from the open record, so the check covers the write
        // itself. Without the wait above it could still see the previous step's values.
        const std::optional<Proposal> Stored = ProposalRepository().get_by_id(Id);
        EXPECT_EQ(Stored->GrantCallId, Each.StoredLink);
        EXPECT_EQ(Stored->DonorName, Each.StoredDonor);
    }
    // A call deleted since the picker was filled: no call in use, the link still stored.
    GrantCallRepository().delete_grant_call(Funded);
    // Deleting from the repository doesn't refill the picker, so the row is still found by its id.
    // The last step left the stored link empty, so finding Funded there afterwards proves that
    // this choice wrote it.
    choose_data(maker_grant_call_chooser(Maker), Funded);
    ProposalMakerProbe::saving(Maker).wait_for_pending_writes();
    EXPECT_FALSE(ProposalMakerProbe::open(Maker).grant_call());
    EXPECT_EQ(ProposalRepository().get_by_id(Id)->GrantCallId, Funded);
    EXPECT_TRUE(_boxes.isEmpty());
}

TEST_F(ProposalPickersTest, OrganisationPickerNamesIncompleteProfilesAndSwitchesTheProfileInUse) {
    ProposalMakerScreen* First = make_screen();
    // An empty profile table gets the default organisation's profile.
    EXPECT_EQ(texts(maker_profile_chooser(First)), QStringList{QStringLiteral("\u26A0 Profile incomplete")});
    // Making the screen was enough to store the profile; the test itself has saved none so far.
    EXPECT_EQ(NGOProfileRepository().list_organization_ids(), QStringList{DEFAULT_ORGANIZATION_ID});

    store_profile(DEFAULT_ORGANIZATION_ID, QStringLiteral("Asha Foundation"));
    // Blanks are not an empty name to the picker, which shows them as they are instead of the
    // incomplete label. The profile check further down does reject them.
    store_profile(QStringLiteral("org-blank"), QStringLiteral("   "));
    ProposalMakerScreen* Maker = make_screen();
    EXPECT_EQ(texts(maker_profile_chooser(Maker)),
              (QStringList{QStringLiteral("Asha Foundation"), QStringLiteral("   ")}));
    EXPECT_EQ(ProposalMakerProbe::open(Maker).organization_id(), DEFAULT_ORGANIZATION_ID);

    Maker->open_blank_proposal();
    choose(maker_profile_chooser(Maker), 1);
    EXPECT_EQ(ProposalMakerProbe::open(Maker).organization_id(), QStringLiteral("org-blank"));
    // Nothing of the open proposal changes; a name of blanks counts as no name.
    EXPECT_EQ(ProposalRepository().get_by_id(*ProposalMakerProbe::open(Maker).record()->Id)->OrganizationId,
              DEFAULT_ORGANIZATION_ID);
    // The check answers false and also shows the box compared next, logged as title, colon and
    // text.
    EXPECT_FALSE(ProposalMakerProbe::document(*Maker).Checks.require_ngo_profile());
    EXPECT_EQ(_boxes, QStringList{QStringLiteral("Profile Required: Please complete your Profile (at least the "
                                                 "organization name) before generating or exporting a proposal.")});
    choose(maker_profile_chooser(Maker), 0);
    EXPECT_TRUE(ProposalMakerProbe::document(*Maker).Checks.require_ngo_profile());
    // Still the one box from the failed check: a passing check shows nothing.
    EXPECT_EQ(_boxes.size(), 1);
}

TEST_F(ProposalPickersTest, AiContextReadsNamesAndCallsEditedElsewhere) {
    store_profile(DEFAULT_ORGANIZATION_ID, QStringLiteral("Asha Foundation"));
    const qint64 Call = store_grant_call(QStringLiteral("Water"), QString(), QStringLiteral("2026-12-01T09:00:00"));
    ProposalMakerScreen* Maker = make_screen();
    Maker->open_blank_proposal();
    ASSERT_EQ(ProposalMakerProbe::open(Maker).record()->GrantCallId, Call);

    // Written straight to the store while the screen is open, so the screen still holds the old
    // name until the reread.
    store_profile(DEFAULT_ORGANIZATION_ID, QStringLiteral("Asha Water Trust"));
    // Starts from the stored call so that saving keeps its id and the proposal's link still points
    // to it.
    GrantCall Renamed = *GrantCallRepository().get_by_id(Call);
    Renamed.Title = QStringLiteral("Water 2027");
    GrantCallRepository().save(Renamed);
    ProposalMakerProbe::document(*Maker).Checks.reread_ai_context();
    EXPECT_EQ(ProposalMakerProbe::open(Maker).profile().NGOName, QStringLiteral("Asha Water Trust"));
    EXPECT_EQ(maker_profile_chooser(Maker)->currentText(), QStringLiteral("Asha Water Trust"));
    EXPECT_EQ(ProposalMakerProbe::open(Maker).grant_call()->Title, QStringLiteral("Water 2027"));
    EXPECT_EQ(maker_grant_call_chooser(Maker)->currentText(), QStringLiteral("\U0001F517 Water 2027"));

    // The linked call deleted elsewhere: no call in use, the stored link left alone.
    GrantCallRepository().delete_grant_call(Call);
    // The same reread now finds no call behind the link. It must empty the call in use and move
    // the chooser to its first row without writing that back to the proposal.
    ProposalMakerProbe::document(*Maker).Checks.reread_ai_context();
    EXPECT_FALSE(ProposalMakerProbe::open(Maker).grant_call());
    EXPECT_EQ(maker_grant_call_chooser(Maker)->currentText(), QStringLiteral("No grant call linked"));
    EXPECT_EQ(ProposalRepository().get_by_id(*ProposalMakerProbe::open(Maker).record()->Id)->GrantCallId, Call);
}

TEST_F(ProposalPickersTest, TheChoosersShowTheOpenProposalsCallAndOrganisationAtEveryMoment) {
    store_profile(DEFAULT_ORGANIZATION_ID, QStringLiteral("Asha Foundation"));
    store_profile(QStringLiteral("org-river"), QStringLiteral("River Trust"));
    store_grant_call(QStringLiteral("Wells for Schools"), QString(), QStringLiteral("2026-12-01T09:00:00"));
    const qint64 Sanitation =
        store_grant_call(QStringLiteral("Sanitation 2027"), QString(), QStringLiteral("2026-11-01T09:00:00"));
    Proposal River;
    River.Title = QStringLiteral("River Sanitation");
    River.OrganizationId = QStringLiteral("org-river");
    // Linked to the older of the two calls, so the expected text can't come from the picker merely
    // starting on the newest one.
    River.GrantCallId = Sanitation;
    const int RiverId = int(ProposalRepository().save(River));
    Proposal Unlinked;
    Unlinked.Title = QStringLiteral("Unlinked");
    Unlinked.OrganizationId = DEFAULT_ORGANIZATION_ID;
    const int UnlinkedId = int(ProposalRepository().save(Unlinked));
    ProposalMakerScreen* Maker = make_screen();
    ProposalMakerProbe::install_import_controller(*Maker);

    // An event, and the text both choosers must show once it is over. Name appears in the trace
    // when a check fails.
    struct Moment {
        const char* Name;
        std::function<void()> Happen;
        QString Call;
        QString Organisation;
    };
    // All moments act on one screen, each starting from the state the previous one left. Opening
    // River again after the unlinked proposal shows that both choosers also switch back.
    const Moment Moments[] = {
        {"a proposal of another organisation opened", [Maker, RiverId] { Maker->open_saved_proposal(RiverId); },
         QStringLiteral("\U0001F517 Sanitation 2027"), QStringLiteral("River Trust")},
        {"an unlinked proposal opened", [Maker, UnlinkedId] { Maker->open_saved_proposal(UnlinkedId); },
         QStringLiteral("No grant call linked"), QStringLiteral("Asha Foundation")},
        {"the first one opened again", [Maker, RiverId] { Maker->open_saved_proposal(RiverId); },
         QStringLiteral("\U0001F517 Sanitation 2027"), QStringLiteral("River Trust")},
        {"its organisation renamed elsewhere and read afresh by an import",
         [Maker] {
             store_profile(QStringLiteral("org-river"), QStringLiteral("River Water Trust"));
             // An empty path is what a cancelled file dialog returns. The import therefore ends
             // without a file, but the renamed organisation must show all the same. The handlers
             // are scoped, so this object has to outlive the import call.
             const ScopedDialogHandlers Cancel(
                 {.OpenFile = [](QWidget*, const QString&, const QString&, const QString&) { return QString(); }});
             Maker->import_existing_proposal();
         },
         QStringLiteral("\U0001F517 Sanitation 2027"), QStringLiteral("River Water Trust")},
        {"the stores reset", [Maker] { Maker->close_after_reset(); }, QStringLiteral("No grant call linked"),
         QStringLiteral("River Water Trust")},
    };
    for (const Moment& Each : Moments) {
        SCOPED_TRACE(Each.Name);
        Each.Happen();
        // Opening may finish after the call returns, so the choosers are read only after this
        // wait. A failure ends the test, as later moments build on this one.
        ASSERT_TRUE(ProposalMakerProbe::wait_until_opened(Maker));
        EXPECT_EQ(maker_grant_call_chooser(Maker)->currentText(), Each.Call);
        EXPECT_EQ(maker_profile_chooser(Maker)->currentText(), Each.Organisation);
    }
    // None of the moments may raise a message box, the cancelled import and the reset included.
    EXPECT_TRUE(_boxes.isEmpty());
}
