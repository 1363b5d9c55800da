// The open proposal's text: it owns the document the editor shows, tells each change of it
// once, whichever document object holds it, and a document built elsewhere is taken in
// with one signal that the editor and the parts follow.
#include "screens/proposal_maker/open_proposal.h"

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>
#include <memory>

#include "screens/proposal_maker/chrome/status_band.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/screen.h"
#include "tests/support/maker_screen.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/pinned_clock.h"
#include "tests/support/proposal_maker_probe.h"
#include "tests/support/proposal_maker_screen_test.h"
#include "utils/clock.h"

namespace {

// A document as a reading thread hands it over: built from Html and belonging to no thread.
std::unique_ptr<QTextDocument> read_document(const QString& Html, const QFont& Font) {
    auto Document = std::make_unique<QTextDocument>();
    Document->setDefaultFont(Font);
    Document->setHtml(Html);
    Document->moveToThread(nullptr);
    return Document;
}

// What the open proposal tells about its text.
struct TextSpies {
    explicit TextSpies(const OpenProposal& Open)
        : Change(&Open, &OpenProposal::TextChange),
          Changed(&Open, &OpenProposal::TextChanged),
          Steps(&Open, &OpenProposal::UndoStepAdded),
          Replaced(&Open, &OpenProposal::TextReplaced) {}
    void clear() {
        Change.clear();
        Changed.clear();
        Steps.clear();
        Replaced.clear();
    }
    QSignalSpy Change;
    QSignalSpy Changed;
    QSignalSpy Steps;
    QSignalSpy Replaced;
};

const QString FUNDER_CALL_HTML = QStringLiteral(
    "<h1>1. Executive Summary</h1><p>Girls in Turkana walk four hours a day for water.</p>"
    "<h1>2. Problem Statement</h1><p>Three boreholes serve eleven villages.</p>");

const QString LANDED_HTML = QStringLiteral(
    "<h1>Project Overview</h1><p>The county's 2024 survey counted 3,200 households.</p>"
    "<h1>Methodology</h1><p>If water points are repaired, school attendance rises.</p>"
    "<h1>Monitoring, Evaluation and Learning</h1><p>Quarterly visits by the field officer.</p>");

// A heading typed at the end of Text, as the writer types one.
void type_heading_at_end(QTextDocument& Text, const QString& Heading) {
    QTextCursor Typing(&Text);
    Typing.movePosition(QTextCursor::End);
    QTextBlockFormat Level;
    Level.setHeadingLevel(1);
    Typing.insertBlock(Level);
    Typing.insertText(Heading);
}

class OpenProposalScreenTest : public ProposalMakerScreenTest {};

}  // namespace

// One edit block is one change, whatever it inserts, and an undo adds no step; a document
// taken in is told once, and from then on its changes are told and the old one's are not.
TEST(OpenProposalText, EachChangeIsToldOnceAndATakenDocumentReplacesTheTextWithOneSignal) {
    OpenProposal Open;
    QTextDocument* const First = &Open.text();
    EXPECT_EQ(First->parent(), &Open);
    First->setHtml(FUNDER_CALL_HTML);
    // A document tells its changes once it has a layout, as a shown one has.
    First->documentLayout();
    TextSpies Spies(Open);

    // A structural edit: a new section, heading and body, in one step.
    QTextCursor Edit(First);
    Edit.movePosition(QTextCursor::End);
    Edit.beginEditBlock();
    Edit.insertBlock();
    Edit.insertHtml(QStringLiteral("<h1>3. Objectives</h1>"));
    Edit.insertBlock();
    Edit.insertText(QStringLiteral("Repair nine water points by June."));
    Edit.endEditBlock();
    EXPECT_EQ(Spies.Change.count(), 1);
    EXPECT_EQ(Spies.Changed.count(), 1);
    EXPECT_EQ(Spies.Steps.count(), 1);
    First->undo();
    EXPECT_EQ(Spies.Change.count(), 2);
    EXPECT_EQ(Spies.Steps.count(), 1);
    EXPECT_TRUE(Spies.Replaced.isEmpty());

    Spies.clear();
    std::unique_ptr<QTextDocument> Landed = read_document(LANDED_HTML, First->defaultFont());
    QTextDocument* const Built = Landed.get();
    const QPointer<QTextDocument> Old = First;
    Open.adopt_text(std::move(Landed));
    ASSERT_EQ(Spies.Replaced.count(), 1);
    EXPECT_EQ(Spies.Replaced.first().first().value<QTextDocument*>(), Built);
    EXPECT_EQ(&Open.text(), Built);
    EXPECT_EQ(Built->thread(), QThread::currentThread());
    EXPECT_EQ(Built->parent(), &Open);
    // Taking a document in is no edit of its text.
    EXPECT_TRUE(Spies.Change.isEmpty());
    EXPECT_TRUE(Spies.Steps.isEmpty());
    Built->documentLayout();
    Spies.clear();

    // The old text still stands in this turn, but nothing it does is the proposal's.
    ASSERT_TRUE(Old);
    QTextCursor(Old.data()).insertText(QStringLiteral("Stale "));
    EXPECT_TRUE(Spies.Change.isEmpty());
    QTextCursor(Built).insertText(QStringLiteral("Summary: "));
    EXPECT_EQ(Spies.Change.count(), 1);
    EXPECT_EQ(Spies.Steps.count(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Old.isNull());
}

// An offer is taken only by the load of exactly its HTML in the text's own default font;
// any other load lets it go.
TEST(OpenProposalText, AnOfferIsTakenOnlyByTheLoadOfItsOwnHtmlInTheTextsFont) {
    OpenProposal Open;
    const QFont Font = Open.text().defaultFont();
    QFont Larger = Font;
    Larger.setPointSizeF(Font.pointSizeF() + 3);
    struct Offer {
        const char* Case;
        QString OfferedHtml;
        QFont OfferedFont;
        bool IsTaken;
    };
    for (const Offer& Each : {Offer{"another text", LANDED_HTML + QStringLiteral("<p>Annex</p>"), Font, false},
                              Offer{"another font", LANDED_HTML, Larger, false},
                              Offer{"the same text and font", LANDED_HTML, Font, true}}) {
        SCOPED_TRACE(Each.Case);
        TextSpies Spies(Open);
        const QTextDocument* const Shown = &Open.text();
        std::unique_ptr<QTextDocument> Built = read_document(Each.OfferedHtml, Each.OfferedFont);
        const QTextDocument* const Offered = Built.get();
        Open.offer_built_text(Each.OfferedHtml, std::move(Built));
        EXPECT_EQ(Open.adopt_offered_text(LANDED_HTML), Each.IsTaken);
        EXPECT_EQ(&Open.text(), Each.IsTaken ? Offered : Shown);
        EXPECT_EQ(Spies.Replaced.count(), Each.IsTaken ? 1 : 0);
        // The offer went either way.
        EXPECT_FALSE(Open.adopt_offered_text(LANDED_HTML));
    }
}

// The maker's editor shows the open proposal's text; a document taken in is shown at once,
// and the Sections panel and the status band follow it with no part asking them to.
TEST_F(OpenProposalScreenTest, ADocumentTakenInIsShownAndTheSectionsAndTheBandFollowIt) {
    ProposalMakerScreen* Screen = open_stored_proposal(FUNDER_CALL_HTML);
    OpenProposal& Open = ProposalMakerProbe::open(Screen);
    ProposalEditor* Editor = maker_editor(Screen);
    ASSERT_EQ(Editor->document(), &Open.text());
    const SectionsPanel* Panel = maker_sections_panel(Screen);
    // The sections present are the ones that may be dragged.
    QTRY_COMPARE_WITH_TIMEOUT(checklist_draggable_names(*Panel),
                              (QSet<QString>{QStringLiteral("Executive Summary"), QStringLiteral("Problem Statement")}),
                              10000);
    QSignalSpy Shown(Editor, &ProposalEditor::DocumentReplaced);

    Open.adopt_text(read_document(LANDED_HTML, Open.text().defaultFont()));
    ASSERT_EQ(Shown.count(), 1);
    EXPECT_EQ(Editor->document(), &Open.text());
    EXPECT_EQ(Editor->toPlainText(), Open.text().toPlainText());

    QTRY_COMPARE_WITH_TIMEOUT(
        checklist_draggable_names(*Panel),
        (QSet<QString>{QStringLiteral("Project Overview"), QStringLiteral("Methodology"), QStringLiteral("M&E")}),
        10000);
    EXPECT_EQ(checklist_row_names(*Panel).first(), QStringLiteral("Project Overview"));
    const QLabel* Words = maker_widget<QLabel>(Screen, "ProposalWordCountLabel");
    const QString Expected = QString::number(Editor->word_count()) + QStringLiteral(" words");
    QTRY_VERIFY_WITH_TIMEOUT(Words->text().startsWith(Expected), 10000);

    // Typing into the text taken in is the writer's change, followed by the same parts.
    type_heading_at_end(Open.text(), QStringLiteral("Sustainability"));
    QTRY_VERIFY_WITH_TIMEOUT(checklist_draggable_names(*Panel).contains(QStringLiteral("Sustainability")), 10000);
    EXPECT_TRUE(Open.has_unsaved_changes());
}

// A change through the open proposal is told once by its own signal, however many fields it
// sets; a change of something that is not there changes nothing and tells nothing.
TEST(OpenProposalRecord, EachChangeIsToldOnceByItsOwnSignalHoweverManyFieldsItSets) {
    OpenProposal Open;
    QSignalSpy Record(&Open, &OpenProposal::RecordChanged);
    QSignalSpy Budget(&Open, &OpenProposal::BudgetChanged);
    QSignalSpy Profile(&Open, &OpenProposal::ProfileChanged);
    QSignalSpy Call(&Open, &OpenProposal::GrantCallChanged);
    const auto counts = [&] { return QList<qsizetype>{Record.count(), Budget.count(), Profile.count(), Call.count()}; };

    // Nothing open, no budget: nothing to edit.
    Open.edit_record([](Proposal& Edited) { Edited.Title = QStringLiteral("Never seen"); });
    Open.edit_budget([](ProposalBudget& Edited) { Edited.TotalAmount = 1.0; });
    EXPECT_EQ(counts(), (QList<qsizetype>{0, 0, 0, 0}));
    EXPECT_FALSE(Open.record());

    Proposal Stored;
    Stored.Title = QStringLiteral("Safe Water for Lodwar");
    Open.load(Stored);
    EXPECT_EQ(counts(), (QList<qsizetype>{0, 0, 0, 0}));
    Open.edit_record([](Proposal& Edited) {
        Edited.ThemeName = QStringLiteral("Formal Tender");
        Edited.MarginTopCm = 3.0;
        Edited.MarginBottomCm = 2.5;
        Edited.HeaderText = QStringLiteral("{title}");
    });
    EXPECT_EQ(counts(), (QList<qsizetype>{1, 0, 0, 0}));
    EXPECT_EQ(Open.record()->MarginBottomCm, 2.5);
    // An edit is no save and no writer's change: the record differs from the stored one.
    EXPECT_FALSE(Open.is_changed());
    EXPECT_TRUE(Open.has_unsaved_changes());

    ProposalBudget Plan;
    Plan.CurrencyCode = QStringLiteral("KES");
    Open.set_budget(Plan);
    Open.edit_budget([](ProposalBudget& Edited) {
        Edited.TotalAmount = 4'500'000.0;
        Edited.SourceTemplateName = QStringLiteral("County water grants");
    });
    EXPECT_EQ(counts(), (QList<qsizetype>{1, 2, 0, 0}));
    EXPECT_EQ(Open.budget()->TotalAmount, 4'500'000.0);

    Open.edit_profile([](NGOProfile& Edited) {
        Edited.NGOName = QStringLiteral("Turkana Water Trust");
        Edited.Mission = QStringLiteral("Safe water within a kilometre of every home.");
    });
    GrantCall Funder;
    Funder.DonorName = QStringLiteral("Rural Water Fund");
    Open.set_grant_call(Funder);
    EXPECT_EQ(counts(), (QList<qsizetype>{1, 2, 1, 1}));
    EXPECT_EQ(Open.profile().NGOName, QStringLiteral("Turkana Water Trust"));
}

// A save the open proposal tells is shown by the status band, whoever stored it; the writer's
// own typing reaches the Sections panel from the text itself.
TEST_F(OpenProposalScreenTest, TheBandFollowsEverySaveAndTheSectionsFollowTheTypedText) {
    const PinnedClock Clock(QDateTime(QDate(2026, 12, 1), QTime(11, 0)));
    ProposalMakerScreen* Screen = open_stored_proposal(FUNDER_CALL_HTML);
    OpenProposal& Open = ProposalMakerProbe::open(Screen);
    const QLabel* Age = maker_widget<QLabel>(Screen, "ProposalAutosaveLabel");
    for (const int SecondsAgo : {3 * 60, 75 * 60}) {
        Open.mark_saved(local_now().addSecs(-SecondsAgo));
        EXPECT_EQ(Age->text(), autosave_label_text(SecondsAgo));
    }

    const SectionsPanel* Panel = maker_sections_panel(Screen);
    QTRY_VERIFY_WITH_TIMEOUT(checklist_draggable_names(*Panel).contains(QStringLiteral("Problem Statement")), 10000);
    type_heading_at_end(Open.text(), QStringLiteral("Risk Analysis"));
    QTRY_VERIFY_WITH_TIMEOUT(checklist_draggable_names(*Panel).contains(QStringLiteral("Risk Analysis")), 10000);
    EXPECT_TRUE(Open.is_changed());
}
