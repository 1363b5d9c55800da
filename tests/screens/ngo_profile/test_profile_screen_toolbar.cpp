// The profile screen's card list with its toolbar, the preview as a proposal section and
// deleting the profile.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QTextBrowser>
#include <QToolButton>
#include <algorithm>
#include <ostream>

#include "screens/ngo_profile/record_dialogs.h"
#include "services/profile/ngo_profile_ai.h"
#include "storage/repositories/grant_call_repository.h"
#include "tests/screens/ngo_profile/profile_screen_test.h"
#include "tests/support/ngo_profile_screen_probe.h"
#include "tests/support/profile_fixture.h"
#include "tests/support/record_dialogs_probe.h"

namespace {

// Exercises the card toolbar, the preview and the deletion through clicks or the probe, then
// compares what the screen shows with what is stored. Profiles that lack one card or none set the
// starting counts, and toolbar() condenses the buttons and the count into one value that can be
// compared after each step. Dialogs are answered by a function put into _answer_dialog, which has
// to be set before the action that opens the dialog; the function returns the dialog's result
// code. Notices to the user are read from _messages as pairs of title and text.
const QString RECOGNITION = QStringLiteral("\U0001F3C5 Recognition & Partnerships");
const QString GEOGRAPHY = QStringLiteral("Geography");

// Every card filled in, the cover page too.
NGOProfile every_card_filled() {
    NGOProfile Profile = every_card_filled_profile();
    Profile.CoverPage.CoverPhotoPath = QStringLiteral("/profiles/asha/cover.jpg");
    return Profile;
}

// Every card filled but Recognition & Partnerships.
NGOProfile all_but_recognition() {
    NGOProfile Profile = every_card_filled();
    // With these four empty the card counts as unfilled. accept_recognition later fills three of
    // them and leaves the accreditations empty, which is enough for the card to count as filled
    // again.
    Profile.DarpanId.clear();
    Profile.Accreditations.clear();
    Profile.Awards.clear();
    Profile.Partnerships.clear();
    return Profile;
}

// Fills the Recognition dialog with an id, one award and one partner and accepts it. Another kind
// of dialog is rejected, so opening the wrong one shows up as a failed check on the stored
// DarpanId instead of a crash on a null cast.
int accept_recognition(QDialog& Dialog) {
    auto* Recognition = qobject_cast<RecognitionDialog*>(&Dialog);
    if (Recognition == nullptr) {
        return int(QDialog::Rejected);
    }
    RecordDialogsProbe::darpan_id_input(*Recognition)->setText(QStringLiteral("MH/2017/0123456"));
    RecordDialogsProbe::awards_chip_field(*Recognition)->add_chip(QStringLiteral("State award"));
    RecordDialogsProbe::partnerships_chip_field(*Recognition)->add_chip(QStringLiteral("Pratham"));
    return int(QDialog::Accepted);
}

class ProfileCardList : public ProfileScreenTest {
public:
    // Public, so that the free PrintTo below can name it. The values are built by position, so the
    // field order has to match toolbar() and the expected values in the tests; swapping two
    // neighbouring bools would still compile.
    struct Toolbar {
        QString Collapse;
        bool IsCollapseEnabled;
        QString Unfilled;
        bool IsUnfilledChecked;
        bool IsUnfilledEnabled;
        bool IsExpandEnabled;
        QString Count;
        // Compares field by field, so a single check also catches a change in a button that the
        // step was not about.
        bool operator==(const Toolbar&) const = default;
    };

protected:
    Toolbar toolbar() const {
        return {NGOProfileScreenProbe::collapse_all_button(*_screen)->text(),
                NGOProfileScreenProbe::collapse_all_button(*_screen)->isEnabled(),
                NGOProfileScreenProbe::unfilled_only_button(*_screen)->text(),
                NGOProfileScreenProbe::unfilled_only_button(*_screen)->isChecked(),
                NGOProfileScreenProbe::unfilled_only_button(*_screen)->isEnabled(),
                NGOProfileScreenProbe::expand_unfilled_button(*_screen)->isEnabled(),
                NGOProfileScreenProbe::card_count_label(*_screen)->text()};
    }
    QStringList shown_titles() const {
        QStringList Titles;
        // shown_cards follows the filter, while profile_cards also returns the cards that the
        // filter hides.
        for (const ProfileCard* Card : NGOProfileScreenProbe::shown_cards(*_screen)) {
            Titles.append(Card->key());
        }
        return Titles;
    }
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// fixture that holds Toolbar. A plus marks an enabled button and a minus a disabled one: the state
// SomeOpen prints as "Collapse all+ | Show unfilled only [ ]+ | expand+ | 1 of 14 cards still to
// fill in".
void PrintTo(const ProfileCardList::Toolbar& T, std::ostream* Out) {
    *Out << T.Collapse.toStdString() << (T.IsCollapseEnabled ? "+" : "-") << " | " << T.Unfilled.toStdString()
         << (T.IsUnfilledChecked ? " [x]" : " [ ]") << (T.IsUnfilledEnabled ? "+" : "-") << " | expand"
         << (T.IsExpandEnabled ? "+" : "-") << " | " << T.Count.toStdString();
}

TEST_F(ProfileCardList, FourteenCardsInOrderWithGainsOnlyOnScoredCards) {
    open_screen();
    QStringList Titles;
    for (const ProfileCard* Card : NGOProfileScreenProbe::profile_cards(*_screen)) {
        Titles.append(Card->key());
    }
    // Compares the whole list, so a card that is added, dropped or moved fails here. The keys are
    // the titles with their emoji, which is why card() is given the emoji too.
    EXPECT_EQ(
        Titles,
        (QStringList{QStringLiteral("Mission"), QStringLiteral("Vision & Values"), QStringLiteral("Focus & SDGs"),
                     QStringLiteral("Legal & Compliance"), GEOGRAPHY, QStringLiteral("Team & Board"),
                     QStringLiteral("Financials"), QStringLiteral("Impact & Success Stories"),
                     QStringLiteral("\U0001F4D5 Proposal Cover Page"), QStringLiteral("\U0001F4DC History & Approach"),
                     RECOGNITION, QStringLiteral("\U0001F916 AI Writing Preferences"),
                     QStringLiteral("\U0001F5BC Gallery"), QStringLiteral("Contact & Identity")}));
    // isVisibleTo asks whether the label would show if the screen did, so the answer does not
    // depend on the window being on show. On this empty profile the two cards here show no gain,
    // while Mission and Recognition do.
    EXPECT_FALSE(card(QStringLiteral("\U0001F4D5 Proposal Cover Page"))->gain_label->isVisibleTo(_screen.get()));
    EXPECT_FALSE(card(QStringLiteral("\U0001F916 AI Writing Preferences"))->gain_label->isVisibleTo(_screen.get()));
    EXPECT_TRUE(card(MISSION)->gain_label->isVisibleTo(_screen.get()));
    EXPECT_TRUE(card(RECOGNITION)->gain_label->isVisibleTo(_screen.get()));

    // A filled card has nothing left to gain, so the label is hidden on the scored cards as well.
    open_screen(every_card_filled());
    for (const ProfileCard* Card : NGOProfileScreenProbe::profile_cards(*_screen)) {
        EXPECT_FALSE(Card->gain_label->isVisibleTo(_screen.get())) << Card->key().toStdString();
    }
}

TEST_F(ProfileCardList, ALegalCardWithNothingStoredIsUnfilledOnItsBorderTheToolbarAndTheRing) {
    // No preset certificate types here (every territory but India): nothing to loop over.
    NGOProfile Profile = every_card_filled();
    // Clearing this one list is enough to make the card unfilled. The other thirteen stay filled,
    // which gives the "1 of 14" below.
    Profile.LegalCertificates.clear();
    open_screen(Profile);
    const ProfileCard* Legal = card(QStringLiteral("Legal & Compliance"));
    EXPECT_FALSE(Legal->is_filled());
    EXPECT_EQ(NGOProfileScreenProbe::card_count_label(*_screen)->text(),
              QStringLiteral("1 of 14 cards still to fill in"));
    EXPECT_TRUE(Legal->gain_label->isVisibleTo(_screen.get())) << "the ring counts its registrations missing";
}

TEST_F(ProfileCardList, TheToolbarFollowsTheCardsAndTheFilter) {
    const QString ToFill = QStringLiteral("1 of 14 cards still to fill in");
    const QString AllFilled = QStringLiteral("All 14 cards filled in");
    // One card is unfilled, so the filter and the expand button are both enabled; the cards start
    // open, so the first button offers to collapse them.
    const Toolbar SomeOpen{
        QStringLiteral("Collapse all"), true, QStringLiteral("Show unfilled only"), false, true, true, ToFill};

    open_screen(all_but_recognition());
    EXPECT_EQ(toolbar(), SomeOpen);
    EXPECT_EQ(NGOProfileScreenProbe::unfilled_only_button(*_screen)->toolTip(),
              QStringLiteral("Hide the cards that are already filled in"));

    // Folding changes only the caption, which now offers the opposite action. The count depends on
    // what is filled in and not on what is open, and a second click has to bring back exactly
    // SomeOpen.
    QTest::mouseClick(NGOProfileScreenProbe::collapse_all_button(*_screen), Qt::LeftButton);
    EXPECT_EQ(toolbar(), (Toolbar{QStringLiteral("Expand all"), true, QStringLiteral("Show unfilled only"), false, true,
                                  true, ToFill}));
    QTest::mouseClick(NGOProfileScreenProbe::collapse_all_button(*_screen), Qt::LeftButton);
    EXPECT_EQ(toolbar(), SomeOpen);

    // The filter changes its own caption and leaves Recognition as the only card shown. The
    // collapse button stays enabled, as it still has a card to act on.
    QTest::mouseClick(NGOProfileScreenProbe::unfilled_only_button(*_screen), Qt::LeftButton);
    EXPECT_EQ(toolbar(), (Toolbar{QStringLiteral("Collapse all"), true, QStringLiteral("Show all cards"), true, true,
                                  true, ToFill}));
    EXPECT_EQ(shown_titles(), QStringList{RECOGNITION});

    // The last unfilled card filled through its dialog: the filter stays on over an empty grid.
    _answer_dialog = accept_recognition;
    // The filled cards are hidden, so only the shown one is clicked.
    button(card(RECOGNITION), EDIT)->click();
    EXPECT_EQ(stored().DarpanId, QStringLiteral("MH/2017/0123456"));
    // With no card shown there is nothing to fold, so the collapse button is disabled and reads
    // "Expand all". The filter button stays enabled although nothing is unfilled, because it is
    // checked and the user needs it to get the cards back.
    EXPECT_EQ(toolbar(), (Toolbar{QStringLiteral("Expand all"), false, QStringLiteral("Show all cards"), true, true,
                                  false, AllFilled}));
    EXPECT_TRUE(shown_titles().isEmpty());
    const QList<QLabel*> Empty = _screen->findChildren<QLabel*>();
    // Searches all labels by text, and asks for visibility as well because a label that exists but
    // is hidden would not tell the user anything.
    EXPECT_TRUE(std::any_of(Empty.begin(), Empty.end(), [this](const QLabel* Label) {
        return Label->text() == QStringLiteral("Every card is filled in. Nothing left to complete.") &&
               Label->isVisibleTo(_screen.get());
    }));
    EXPECT_EQ(NGOProfileScreenProbe::unfilled_only_button(*_screen)->toolTip(),
              QStringLiteral("Every card is filled in"));
    EXPECT_EQ(NGOProfileScreenProbe::expand_unfilled_button(*_screen)->toolTip(),
              QStringLiteral("Every card is filled in"));

    QTest::mouseClick(NGOProfileScreenProbe::unfilled_only_button(*_screen), Qt::LeftButton);
    // Once switched off, the filter button is disabled too: with 14 of 14 filled, switching it on
    // again would only empty the grid. All the cards are back and open, so the first button offers
    // to collapse them.
    EXPECT_EQ(toolbar(), (Toolbar{QStringLiteral("Collapse all"), true, QStringLiteral("Show unfilled only"), false,
                                  false, false, AllFilled}));
    EXPECT_EQ(shown_titles().size(), 14);
}

TEST_F(ProfileCardList, FoldsAndTheFilterOutliveASave) {
    open_screen(all_but_recognition());
    QTest::mouseClick(card(GEOGRAPHY)->collapse_button, Qt::LeftButton);
    // One folded card does not flip the caption; it stays at "Collapse all" while other cards are
    // open.
    EXPECT_EQ(NGOProfileScreenProbe::collapse_all_button(*_screen)->text(), QStringLiteral("Collapse all"));
    // With the filter on, the toggle folds the unfilled cards only.
    QTest::mouseClick(NGOProfileScreenProbe::unfilled_only_button(*_screen), Qt::LeftButton);
    QTest::mouseClick(NGOProfileScreenProbe::collapse_all_button(*_screen), Qt::LeftButton);
    // Mission is filled and so hidden by the filter, and the click must not reach it. This leaves
    // a mix of folded and open cards, which the save below has to preserve.
    EXPECT_TRUE(card(RECOGNITION)->is_collapsed());
    EXPECT_FALSE(card(MISSION)->is_collapsed());

    _answer_dialog = [](QDialog& Dialog) {
        // The cast is used without a null check because the factory passed to open_dialog_card
        // below makes a RecognitionDialog and nothing else.
        RecordDialogsProbe::darpan_id_input(*qobject_cast<RecognitionDialog*>(&Dialog))
            ->setText(QStringLiteral("MH/2017/1"));
        return int(QDialog::Accepted);
    };
    // Opens the dialog through the probe instead of the Edit button. The return type is spelled
    // out as a pointer to the base class, since a lambda would otherwise deduce the type from the
    // expression it returns.
    NGOProfileScreenProbe::open_dialog_card(*_screen, [](const NGOProfile& Profile, QWidget* Parent) {
        return std::unique_ptr<ProfileEditDialog>(new RecognitionDialog(Profile, Parent));
    });
    // The same folds as before the save: Geography folded by its own button, Recognition by the
    // toolbar, Mission never touched. The filter is still on as well.
    EXPECT_TRUE(card(GEOGRAPHY)->is_collapsed());
    EXPECT_TRUE(card(RECOGNITION)->is_collapsed());
    EXPECT_FALSE(card(MISSION)->is_collapsed());
    EXPECT_TRUE(NGOProfileScreenProbe::unfilled_only_button(*_screen)->isChecked());

    // Expand unfilled only reaches hidden cards too: every filled one folds.
    NGOProfileScreenProbe::expand_unfilled_only(*_screen);
    // Goes through profile_cards to include the hidden cards. The comparison works both ways: a
    // filled card has to be folded and an unfilled one has to be open.
    for (const ProfileCard* Card : NGOProfileScreenProbe::profile_cards(*_screen)) {
        EXPECT_EQ(Card->is_collapsed(), Card->is_filled()) << Card->key().toStdString();
    }
}

TEST_F(ProfileCardList, CollapseAllLeavesTheCardBeingWrittenOpen) {
    open_screen();
    click(MISSION, EDIT);
    type_into(MISSION, QStringLiteral("Typed mission."));
    // Mission is being edited and so stays open while the other cards fold. As one card is still
    // open, the caption remains "Collapse all", and the second click below collapses again instead
    // of expanding, which leaves the same state.
    QTest::mouseClick(NGOProfileScreenProbe::collapse_all_button(*_screen), Qt::LeftButton);
    for (const ProfileCard* Card : NGOProfileScreenProbe::profile_cards(*_screen)) {
        EXPECT_EQ(Card->is_collapsed(), Card->key() != MISSION) << Card->key().toStdString();
    }
    EXPECT_EQ(NGOProfileScreenProbe::collapse_all_button(*_screen)->text(), QStringLiteral("Collapse all"));
    QTest::mouseClick(NGOProfileScreenProbe::collapse_all_button(*_screen), Qt::LeftButton);
    for (const ProfileCard* Card : NGOProfileScreenProbe::profile_cards(*_screen)) {
        EXPECT_EQ(Card->is_collapsed(), Card->key() != MISSION) << Card->key().toStdString();
    }
    ASSERT_NE(editor(MISSION), nullptr);
    // The editor has to survive both clicks with its unsaved text, as folding or rebuilding the
    // card could lose what was typed.
    EXPECT_EQ(editor(MISSION)->toPlainText(), QStringLiteral("Typed mission."));
}

class ProfilePreviewAndDeletion : public ProfileScreenTest {
protected:
    // Answers the deletion dialog by typing Typed and pressing Delete (or Cancel).
    void answer_deletion(const QString& Typed, bool IsDeleting) {
        // Captures by value, because the function is kept in _answer_dialog and runs after
        // answer_deletion has returned; references to its parameters would dangle by then.
        _answer_dialog = [Typed, IsDeleting](QDialog& Dialog) {
            Dialog.findChild<QLineEdit*>()->setText(Typed);
            return int(IsDeleting ? QDialog::Accepted : QDialog::Rejected);
        };
    }
};

TEST_F(ProfilePreviewAndDeletion, CopyPutsTheSectionOnTheClipboardInBothForms) {
    const NGOProfile Profile = complete_ngo_profile();
    open_screen(Profile);
    QString CaptionAfter;
    QString Shown;
    // Captures by reference to carry results out of the dialog. That works because
    // on_preview_clicked runs the function while this test's locals are still alive.
    _answer_dialog = [&](QDialog& Dialog) {
        EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("Preview: About the Organization"));
        Shown = Dialog.findChild<QTextBrowser*>()->toHtml();
        EXPECT_FALSE(Dialog.findChild<QTextBrowser*>()->openLinks());
        for (QPushButton* Button : Dialog.findChildren<QPushButton*>()) {
            if (Button->text() == QStringLiteral("\U0001F4CB Copy formatted")) {
                Button->click();
                // Read right after the click and kept in a local, as the button belongs to the
                // dialog and may not outlive it.
                CaptionAfter = Button->text();
            }
        }
        return int(QDialog::Accepted);
    };
    NGOProfileScreenProbe::on_preview_clicked(*_screen);
    EXPECT_EQ(CaptionAfter, QStringLiteral("\u2714 Copied"));
    const QMimeData* Mime = QApplication::clipboard()->mimeData();
    ASSERT_NE(Mime, nullptr);
    // The clipboard carries two forms at once, and the receiving program picks one: HTML for
    // formatted text, plain text for the rest. Both are compared with what is composed from the
    // stored profile.
    EXPECT_EQ(Mime->html(), compose_about_the_organization_html(stored()));
    EXPECT_EQ(Mime->text(), compose_about_the_organization(stored()));
    // toHtml returns Qt's own rewriting of the document, so it cannot be compared whole with the
    // composed HTML; finding the escaped name in it is enough.
    EXPECT_TRUE(Shown.contains(Profile.NGOName.toHtmlEscaped()));
}

TEST_F(ProfilePreviewAndDeletion, OnlyTheTrimmedExactNameDeletesTheProfile) {
    struct Case {
        QString Typed;
        bool IsDeleting;
        bool IsDeleted;
        QList<std::pair<QString, QString>> Messages;
    };
    const auto Mismatch =
        std::make_pair(QStringLiteral("Name Doesn't Match"),
                       QStringLiteral("Typed name does not match the organization name on this profile."));
    const auto Deleted = std::make_pair(QStringLiteral("Deleted"),
                                        QStringLiteral("Profile deleted. A fresh empty profile has been created."));
    // Blanks around the name are ignored, but letter case counts, so "asha trust" is refused. An
    // empty entry is refused with the same notice. The last row types the right name and cancels,
    // which must delete nothing and show no notice.
    const QList<Case> Cases = {
        {QStringLiteral("  Asha Trust \t"), true, true, {Deleted}},
        {QStringLiteral("asha trust"), true, false, {Mismatch}},
        {QString(), true, false, {Mismatch}},
        {QStringLiteral("Asha Trust"), false, false, {}},
    };
    for (const Case& Each : Cases) {
        SCOPED_TRACE(Each.Typed.toStdString() + (Each.IsDeleting ? " / Delete" : " / Cancel"));
        NGOProfile Profile = complete_ngo_profile();
        Profile.NGOName = QStringLiteral("Asha Trust");
        open_screen(Profile);
        // An unrelated record, saved to prove that deleting the profile leaves the grant calls in
        // place.
        GrantCall Call;
        Call.Title = QStringLiteral("Water fund");
        const qint64 CallId = GrantCallRepository().save(Call);
        // Drops the notices gathered so far, since the comparison below is with the whole list and
        // must see only those from this deletion.
        _messages.clear();
        answer_deletion(Each.Typed, Each.IsDeleting);
        NGOProfileScreenProbe::on_delete_profile_clicked(*_screen);

        EXPECT_EQ(_messages, Each.Messages);
        // After a deletion there is still a profile in storage, an empty one with a blank name,
        // and the screen has to hold that same profile.
        EXPECT_EQ(stored().NGOName, Each.IsDeleted ? QString() : QStringLiteral("Asha Trust"));
        EXPECT_EQ(NGOProfileScreenProbe::profile(*_screen), stored());
        EXPECT_TRUE(GrantCallRepository().get_by_id(CallId).has_value());
    }
}

TEST_F(ProfilePreviewAndDeletion, ABlankNameHasNothingToDelete) {
    NGOProfile Profile;
    // Three blanks count as no name. The name is what the user has to type to confirm, so the
    // deletion stops before its dialog even though a mission is stored.
    Profile.NGOName = QStringLiteral("   ");
    Profile.Mission = QStringLiteral("A mission of its own.");
    open_screen(Profile);
    bool IsDialogOpened = false;
    _answer_dialog = [&IsDialogOpened](QDialog&) {
        IsDialogOpened = true;
        return int(QDialog::Accepted);
    };
    NGOProfileScreenProbe::on_delete_profile_clicked(*_screen);
    EXPECT_FALSE(IsDialogOpened);
    EXPECT_EQ(_messages, (QList<std::pair<QString, QString>>{
                             {QStringLiteral("Nothing to Delete"), QStringLiteral("This profile is still empty.")}}));
    // The refusal must leave the rest of the profile as it was.
    EXPECT_EQ(stored().Mission, QStringLiteral("A mission of its own."));
}

}  // namespace

// Tab reads the page as it shows: the header's commands, then the card toolbar under them,
// then the cards, though the header is built again after the toolbar was made.
TEST_F(ProfileCardList, TabReadsTheHeadersCommandsBeforeTheToolbarUnderThem) {
    open_screen();
    QPushButton* Delete = nullptr;
    // Searches by part of the caption, as the button's full text is not needed to find it.
    for (QPushButton* Button : _screen->findChildren<QPushButton*>()) {
        if (Button->text().contains(QStringLiteral("Delete profile"))) {
            Delete = Button;
        }
    }
    ASSERT_NE(Delete, nullptr);
    QStringList Stops;
    QWidget* Stop = Delete;
    for (int Press = 0; Press < 3; ++Press) {
        // The focus chain links all widgets, including hidden ones and those that take no Tab
        // focus. The inner loop steps over these, as the Tab key would, so each pass ends at the
        // next real stop after Delete.
        Stop = Stop->nextInFocusChain();
        while ((Stop->focusPolicy() & Qt::TabFocus) == 0 || !Stop->isVisible()) {
            Stop = Stop->nextInFocusChain();
        }
        // A stop that is not a button is recorded by its object name, so a failure shows what got
        // in between.
        Stops.append(qobject_cast<QPushButton*>(Stop) != nullptr ? qobject_cast<QPushButton*>(Stop)->text()
                                                                 : Stop->objectName());
    }
    EXPECT_EQ(Stops, (QStringList{QStringLiteral("Collapse all"), QStringLiteral("Show unfilled only"),
                                  QStringLiteral("Expand unfilled only")}));
}
