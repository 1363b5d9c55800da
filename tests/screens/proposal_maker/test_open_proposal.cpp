// The open proposal's text: it owns the document the editor shows, tells each change of it
// once, whichever document object holds it, and a document built elsewhere is taken in
// with one signal that the editor and the parts follow; its sections follow the text.
#include "screens/proposal_maker/open_proposal.h"

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QThread>
#include <functional>
#include <memory>

#include "screens/proposal_maker/chrome/status_band.h"
#include "screens/proposal_maker/editor/editor_view.h"
#include "screens/proposal_maker/editor/page_view.h"
#include "screens/proposal_maker/generation/generation_controller.h"
#include "screens/proposal_maker/maker_context.h"
#include "screens/proposal_maker/open_sections.h"
#include "screens/proposal_maker/panel/panel_pages.h"
#include "screens/proposal_maker/screen.h"
#include "services/document/body_typography.h"
#include "services/document/cover_fit.h"
#include "services/document/proposal_sections.h"
#include "services/import/plan/import_matcher.h"
#include "tests/support/maker_screen.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/pinned_clock.h"
#include "tests/support/proposal_maker_probe.h"
#include "tests/support/proposal_maker_screen_test.h"
#include "tests/support/sections_panel_probe.h"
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
    // It goes in a turn of its own, after the turns that show the new text.
    EXPECT_FALSE(Old.isNull());
    EXPECT_TRUE(QTest::qWaitFor([&] { return Old.isNull(); }, 15000));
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
    QTextEdit* Editor = maker_text_view(Screen);
    ASSERT_EQ(Editor->document(), &Open.text());
    const SectionsPanel* Panel = maker_sections_panel(Screen);
    // The sections present are the ones that may be dragged.
    QTRY_COMPARE_WITH_TIMEOUT(checklist_draggable_names(*Panel),
                              (QSet<QString>{QStringLiteral("Executive Summary"), QStringLiteral("Problem Statement")}),
                              10000);
    int Shown = 0;
    when_document_replaced(*Editor, Screen, [&Shown](QTextDocument*) { ++Shown; });

    Open.adopt_text(read_document(LANDED_HTML, Open.text().defaultFont()));
    ASSERT_EQ(Shown, 1);
    EXPECT_EQ(Editor->document(), &Open.text());
    EXPECT_EQ(Editor->toPlainText(), Open.text().toPlainText());

    QTRY_COMPARE_WITH_TIMEOUT(
        checklist_draggable_names(*Panel),
        (QSet<QString>{QStringLiteral("Project Overview"), QStringLiteral("Methodology"), QStringLiteral("M&E")}),
        10000);
    EXPECT_EQ(checklist_row_names(*Panel).first(), QStringLiteral("Project Overview"));
    const QLabel* Words = maker_widget<QLabel>(Screen, "ProposalWordCountLabel");
    const QString Expected = QString::number(ProposalMakerProbe::view(*Screen).word_count()) + QStringLiteral(" words");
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

// Each field the store holds tells its own flag when it changes, and no other; one field
// changed to the value it has tells nothing.
TEST(OpenProposalRecord, EveryStoredFieldTellsItsOwnFlag) {
    using Edit = std::function<void(Proposal&)>;
    const struct {
        const char* Field;
        Edit Change;
        ProposalFields Expected;
    } Cases[] = {
        {"Id", [](Proposal& P) { P.Id = 41; }, ProposalField::Identity},
        {"OrganizationId", [](Proposal& P) { P.OrganizationId = QStringLiteral("org-2"); }, ProposalField::Identity},
        {"CreatedAt", [](Proposal& P) { P.CreatedAt = QStringLiteral("2027-01-01T09:00:00"); },
         ProposalField::Identity},
        {"UpdatedAt", [](Proposal& P) { P.UpdatedAt = QStringLiteral("2027-01-01T09:00:00"); },
         ProposalField::Identity},
        {"Title", [](Proposal& P) { P.Title = QStringLiteral("Boreholes"); }, ProposalField::Title},
        {"GrantCallId", [](Proposal& P) { P.GrantCallId = 7; }, ProposalField::GrantCall},
        {"DonorName", [](Proposal& P) { P.DonorName = QStringLiteral("Rural Water Fund"); }, ProposalField::GrantCall},
        {"ContentHtml", [](Proposal& P) { P.ContentHtml = QStringLiteral("<p>Wells.</p>"); }, ProposalField::Content},
        {"Status", [](Proposal& P) { P.Status = QStringLiteral("Submitted"); }, ProposalField::Status},
        {"CustomSectionNames", [](Proposal& P) { P.CustomSectionNames = {QStringLiteral("Our Story")}; },
         ProposalField::SectionNames},
        {"ThemeName", [](Proposal& P) { P.ThemeName = QStringLiteral("Formal Tender"); }, ProposalField::PageSetup},
        {"MarginTopCm", [](Proposal& P) { P.MarginTopCm += 1.0; }, ProposalField::PageSetup},
        {"MarginBottomCm", [](Proposal& P) { P.MarginBottomCm += 1.0; }, ProposalField::PageSetup},
        {"MarginLeftCm", [](Proposal& P) { P.MarginLeftCm += 1.0; }, ProposalField::PageSetup},
        {"MarginRightCm", [](Proposal& P) { P.MarginRightCm += 1.0; }, ProposalField::PageSetup},
        {"HeaderText", [](Proposal& P) { P.HeaderText = QStringLiteral("{title}"); }, ProposalField::PageSetup},
        {"FooterText", [](Proposal& P) { P.FooterText = QStringLiteral("Asha Foundation"); }, ProposalField::PageSetup},
        {"ShowPageNumbers", [](Proposal& P) { P.ShowPageNumbers = !P.ShowPageNumbers; }, ProposalField::PageSetup},
        {"PreserveSourceFormatting", [](Proposal& P) { P.PreserveSourceFormatting = !P.PreserveSourceFormatting; },
         ProposalField::PageSetup},
        {"ImportedFrom", [](Proposal& P) { P.ImportedFrom = QStringLiteral("plan.docx"); },
         ProposalField::ImportSource},
        {"ImportKind", [](Proposal& P) { P.ImportKind = QStringLiteral("proposal"); }, ProposalField::ImportSource},
        {"ImportPlanJson", [](Proposal& P) { P.ImportPlanJson = QStringLiteral("{\"items\": []}"); },
         ProposalField::ImportPlanText},
        {"TemplateId", [](Proposal& P) { P.TemplateId = QStringLiteral("un-01"); }, ProposalField::Template},
    };
    for (const auto& Case : Cases) {
        OpenProposal Open;
        Open.load(Proposal());
        QList<ProposalFields> Told;
        QObject::connect(&Open, &OpenProposal::RecordChanged, [&Told](ProposalFields Fields) { Told << Fields; });
        Open.edit_record(Case.Change);
        EXPECT_EQ(Told, QList<ProposalFields>{Case.Expected}) << Case.Field;
        // Every field it names is one the store holds, so the change is saved.
        EXPECT_EQ(Case.Expected & STORED_PROPOSAL_FIELDS, Case.Expected) << Case.Field;
        Told.clear();
        const Proposal Changed = *Open.record();
        Open.edit_record([&Changed](Proposal& P) { P = Changed; });
        EXPECT_TRUE(Told.isEmpty()) << Case.Field;
    }
}

// What the document holds beside its record (the call, the profile, the budget) is told when
// it changes, and a setting to what it holds already tells nothing.
TEST(OpenProposalRecord, TheCallProfileAndBudgetTellOnlyAChange) {
    OpenProposal Open;
    Open.load(Proposal());
    QSignalSpy Calls(&Open, &OpenProposal::GrantCallChanged);
    QSignalSpy Profiles(&Open, &OpenProposal::ProfileChanged);
    QSignalSpy Budgets(&Open, &OpenProposal::BudgetChanged);
    GrantCall Call;
    Call.Title = QStringLiteral("Water for All");
    Open.set_grant_call(Call);
    Open.set_grant_call(Call);
    EXPECT_EQ(Calls.count(), 1);
    NGOProfile Profile;
    Profile.NGOName = QStringLiteral("Asha Foundation");
    Open.set_profile(Profile);
    Open.set_profile(Profile);
    Open.edit_profile([](NGOProfile& Edited) { Edited.NGOName = QStringLiteral("Asha Foundation"); });
    EXPECT_EQ(Profiles.count(), 1);
    Open.edit_profile([](NGOProfile& Edited) { Edited.NGOName = QStringLiteral("Asha Trust"); });
    EXPECT_EQ(Profiles.count(), 2);
    ProposalBudget Budget;
    Open.set_budget(Budget);
    Open.set_budget(Budget);
    Open.edit_budget([](ProposalBudget&) {});
    EXPECT_EQ(Budgets.count(), 1);
    Open.edit_budget([](ProposalBudget& Edited) { Edited.Lines.append(ProposalBudgetLine()); });
    EXPECT_EQ(Budgets.count(), 2);
    Open.set_budget(std::nullopt);
    Open.set_budget(std::nullopt);
    EXPECT_EQ(Budgets.count(), 3);
}

// Every change of the open document beside its text tells which of its fields it changed,
// the import plan, the organisation and the headings' origins included; a change that leaves
// a field as it was tells nothing.
TEST(OpenProposalRecord, EachChangeTellsTheFieldsItChangedAndNoOther) {
    OpenProposal Open;
    Proposal Stored;
    Stored.Title = QStringLiteral("Safe Water for Lodwar");
    Open.load(Stored);
    QList<ProposalFields> Told;
    QObject::connect(&Open, &OpenProposal::RecordChanged, [&Told](ProposalFields Fields) { Told << Fields; });
    const auto Plan = std::make_shared<ImportPlan>();

    const struct {
        const char* Change;
        std::function<void()> Make;
        QList<ProposalFields> Expected;
    } Cases[] = {
        {"the title",
         [&] { Open.edit_record([](Proposal& Edited) { Edited.Title = QStringLiteral("Boreholes"); }); },
         {ProposalField::Title}},
        {"a margin and the call",
         [&] {
             Open.edit_record([](Proposal& Edited) {
                 Edited.MarginTopCm = 3.0;
                 Edited.GrantCallId = 7;
             });
         },
         {ProposalFields(ProposalField::PageSetup) | ProposalField::GrantCall}},
        {"the title it already has",
         [&] { Open.edit_record([](Proposal& Edited) { Edited.Title = QStringLiteral("Boreholes"); }); },
         {}},
        {"the import plan", [&] { Open.set_import_plan(Plan); }, {ProposalField::ImportPlan}},
        {"the same import plan", [&] { Open.set_import_plan(Plan); }, {}},
        {"no import plan", [&] { Open.set_import_plan(std::optional<ImportPlan>()); }, {ProposalField::ImportPlan}},
        {"the organisation",
         [&] { Open.set_organization_id(QStringLiteral("turkana-water")); },
         {ProposalField::Organization}},
        {"the same organisation", [&] { Open.set_organization_id(QStringLiteral("turkana-water")); }, {}},
        {"a heading's origin",
         [&] { Open.set_origin_hint(QStringLiteral("Methodology"), ORIGIN_MANUAL); },
         {ProposalField::OriginHints}},
        {"the origin it already has", [&] { Open.set_origin_hint(QStringLiteral("Methodology"), ORIGIN_MANUAL); }, {}},
        {"an origin no heading has", [&] { Open.remove_origin_hint(QStringLiteral("Budget")); }, {}},
        {"every origin", [&] { Open.clear_origin_hints(); }, {ProposalField::OriginHints}},
        {"no origins", [&] { Open.clear_origin_hints(); }, {}},
    };
    for (const auto& Case : Cases) {
        Told.clear();
        Case.Make();
        EXPECT_EQ(Told, Case.Expected) << Case.Change;
    }
    EXPECT_EQ(Open.organization_id(), QStringLiteral("turkana-water"));
    EXPECT_TRUE(Open.origin_hints().isEmpty());
    EXPECT_FALSE(Open.import_plan());
}

// A listener is told the field, so one that follows the sections finds them again when a
// heading's origin changes, and not when the page set-up does.
TEST(OpenProposalRecord, TheSectionsFollowAHeadingsOriginAndNotThePageSetUp) {
    OpenProposal Open;
    Proposal Stored;
    Stored.Title = QStringLiteral("Safe Water for Lodwar");
    Open.load(Stored);
    Open.text().setHtml(QStringLiteral("<h1>Methodology</h1><p>Nine water points.</p>"));
    QSignalSpy Sections(&Open, &OpenProposal::SectionsChanged);

    Open.edit_record([](Proposal& Edited) { Edited.ThemeName = QStringLiteral("Formal Tender"); });
    EXPECT_EQ(Sections.count(), 0);
    Open.set_origin_hint(QStringLiteral("Methodology"), ORIGIN_GENERATED);
    EXPECT_EQ(Sections.count(), 1);
    EXPECT_EQ(find_status_by_key(Open.sections(), QStringLiteral("Methodology"))->Origin, ORIGIN_GENERATED);
}

// A command's structural change is told once: the settling's signal first, the store's after
// it, so whoever stores reads the settled pages; nothing is told with nothing open or during a
// load.
TEST(OpenProposalStructure, AChangeIsToldOnceTheSettlingBeforeTheStore) {
    OpenProposal Open;
    QStringList Told;
    QObject::connect(&Open, &OpenProposal::StructureChanged, [&Told](bool IsContentsAnnounced) {
        Told << (IsContentsAnnounced ? QStringLiteral("settle, announcing the Contents") : QStringLiteral("settle"));
    });
    QObject::connect(&Open, &OpenProposal::StructureSettled, [&Told] { Told << QStringLiteral("store"); });

    Open.tell_structure_changed();
    EXPECT_TRUE(Told.isEmpty());
    Proposal Stored;
    Stored.Title = QStringLiteral("Safe Water for Lodwar");
    Open.load(Stored);
    {
        const OpenProposalLoading Loading(Open);
        Open.tell_structure_changed();
    }
    EXPECT_TRUE(Told.isEmpty());

    Open.tell_structure_changed();
    Open.tell_structure_changed(true);
    EXPECT_EQ(Told, QStringList({QStringLiteral("settle"), QStringLiteral("store"),
                                 QStringLiteral("settle, announcing the Contents"), QStringLiteral("store")}));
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

namespace {

// What a section list says, heading places included, one line a row.
QString described(const QList<SectionStatus>& Sections) {
    QStringList Lines;
    for (const SectionStatus& Row : flatten_sections(Sections)) {
        Lines << Row.Name + u'|' + QString::number(Row.IsPresent) + QString::number(Row.HasBodyContent) +
                     QString::number(Row.HasWrittenText) + u'|' +
                     QString::number(Row.HeadingBlock ? Row.HeadingBlock->StartPosition : -1);
    }
    return Lines.join(u'\n');
}

// The names of the sections whose headings stand in the text.
QStringList present_names(const QList<SectionStatus>& Sections) {
    QStringList Names;
    for (const SectionStatus& Row : flatten_sections(Sections)) {
        if (Row.IsPresent) {
            Names << Row.Name;
        }
    }
    return Names;
}

// The block of Open's text that reads Text.
QTextBlock block_reading(const OpenProposal& Open, const QString& Text) {
    for (QTextBlock Each = Open.text().begin(); Each.isValid(); Each = Each.next()) {
        if (Each.text() == Text) {
            return Each;
        }
    }
    return {};
}

// Loads Html into Open as an opening does, up to its end: the opening is still to be marked
// opened.
void load_as_opening(OpenProposal& Open, const QString& Html) {
    Proposal Stored;
    Stored.Title = QStringLiteral("Safe Water for Lodwar");
    Open.mark_opening();
    Open.load(Stored);
    {
        const OpenProposalLoading Loading(Open);
        Open.text().setHtml(Html);
    }
    Open.text().documentLayout();
}

const QString WATER_CALL_HTML = QStringLiteral(
    "<h1>1. Executive Summary</h1><p>Girls in Turkana walk four hours a day for water.</p>"
    "<h1>2. Problem Statement</h1><p>Three boreholes serve eleven villages.</p>"
    "<h1>3. Objectives</h1><p></p>");

}  // namespace

// The open proposal's sections follow its text with no one asking: an opening, the writer's
// typing, a heading renamed, a document taken in and the document's own headings adopted are
// each told once, and what it tells is what a fresh finding in the text gives.
TEST(OpenProposalSections, FollowTheOpeningTypingARenameATakenDocumentAndAdoptedHeadingsWithOneSignalEach) {
    OpenProposal Open;
    QSignalSpy Changed(&Open, &OpenProposal::SectionsChanged);
    const auto is_fresh = [&Open] {
        const std::optional<Proposal>& Record = Open.record();
        return described(Open.sections()) ==
               described(detect_sections(Open.text(), Record->CustomSectionNames, Open.origin_hints()));
    };

    // An opening's load and steps are told once, when it ends.
    load_as_opening(Open, WATER_CALL_HTML);
    EXPECT_EQ(Changed.count(), 0);
    Open.mark_opened();
    EXPECT_EQ(Changed.count(), 1);
    EXPECT_EQ(present_names(Open.sections()),
              (QStringList{QStringLiteral("Executive Summary"), QStringLiteral("Problem Statement"),
                           QStringLiteral("Objectives")}));
    EXPECT_FALSE(find_status_by_key(Open.sections(), QStringLiteral("Objectives"))->HasWrittenText);
    EXPECT_TRUE(Open.found_sections().is_kept());

    // Typing into an empty body: the section now holds written text, found without a new pass.
    QTextCursor Typing(&Open.text());
    Typing.setPosition(block_reading(Open, QStringLiteral("3. Objectives")).next().position());
    Typing.insertText(QStringLiteral("Repair nine water points by June."));
    EXPECT_EQ(Changed.count(), 2);
    EXPECT_TRUE(Open.found_sections().is_kept());
    EXPECT_TRUE(find_status_by_key(Open.sections(), QStringLiteral("Objectives"))->HasWrittenText);
    EXPECT_TRUE(is_fresh());

    // A heading renamed in one edit: the old section goes, the new one stands in its place.
    const QTextBlock Heading = block_reading(Open, QStringLiteral("2. Problem Statement"));
    QTextCursor Rename(Heading);
    Rename.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    Rename.insertText(QStringLiteral("2. Sustainability"));
    EXPECT_EQ(Changed.count(), 3);
    EXPECT_TRUE(present_names(Open.sections()).contains(QStringLiteral("Sustainability")));
    EXPECT_FALSE(present_names(Open.sections()).contains(QStringLiteral("Problem Statement")));
    EXPECT_TRUE(is_fresh());

    // The caret's section is told when the caret goes into another section, not per move.
    QSignalSpy Caret(&Open, &OpenProposal::CaretSectionChanged);
    const int InSustainability =
        block_reading(Open, QStringLiteral("Three boreholes serve eleven villages.")).position();
    Open.set_caret_position(InSustainability);
    Open.set_caret_position(InSustainability + 5);
    EXPECT_EQ(Caret.count(), 1);
    EXPECT_EQ(Open.section_at_caret(), QStringLiteral("Sustainability"));
    Open.set_caret_position(0);
    EXPECT_EQ(Caret.count(), 2);
    EXPECT_EQ(Open.section_at_caret(), QStringLiteral("Executive Summary"));

    // A document taken in: its sections, told once.
    Open.adopt_text(read_document(LANDED_HTML, Open.text().defaultFont()));
    Open.text().documentLayout();
    EXPECT_EQ(Changed.count(), 4);
    EXPECT_TRUE(present_names(Open.sections()).contains(QStringLiteral("Methodology")));
    EXPECT_FALSE(present_names(Open.sections()).contains(QStringLiteral("Sustainability")));
    EXPECT_TRUE(is_fresh());

    // Its own headings become the proposal's custom sections: one change of the names.
    QTextCursor Adding(&Open.text());
    Adding.movePosition(QTextCursor::End);
    Adding.beginEditBlock();
    type_heading_at_end(Open.text(), QStringLiteral("Community Water Committees"));
    Adding.endEditBlock();
    EXPECT_EQ(Changed.count(), 5);
    ASSERT_TRUE(Open.adopt_document_sections());
    EXPECT_EQ(Changed.count(), 6);
    EXPECT_TRUE(Open.record()->CustomSectionNames.contains(QStringLiteral("Community Water Committees")));
    EXPECT_TRUE(present_names(Open.sections()).contains(QStringLiteral("Community Water Committees")));
    EXPECT_TRUE(is_fresh());
    // Nothing more to adopt: nothing told.
    EXPECT_FALSE(Open.adopt_document_sections());
    EXPECT_EQ(Changed.count(), 6);
}

// The cover fitted to its page changes only its type and spacing: the sections and the body
// start found before it still hold, with no pass over the text; a change of the cover's text,
// a heading level or a page break, however long, is found afresh.
TEST(OpenProposalSections, KeepWhatTheyFoundAcrossTheCoversFitButFollowAnyOtherChangeOfTheCover) {
    const QString Html = QStringLiteral(
                             "<h1 style=\"font-size:28pt\">Safe Water for Lodwar</h1>"
                             "<p style=\"font-size:16pt\">Turkana Water Trust</p>"
                             "<p style=\"font-size:14pt; page-break-after:always\">March 2027</p>") +
                         WATER_CALL_HTML;
    struct CoverCase {
        const char* Name;
        bool IsKept;
        std::function<void(OpenProposal&)> Change;
    };
    const QList<CoverCase> Cases{
        {"the cover shrunk to its page", true,
         [](OpenProposal& Open) { ASSERT_TRUE(fit_cover_to_page(Open.text(), QSizeF(600.0, 60.0))); }},
        {"a cover line made a heading", false,
         [](OpenProposal& Open) {
             QTextCursor Line(block_reading(Open, QStringLiteral("Turkana Water Trust")));
             QTextBlockFormat Format = Line.blockFormat();
             Format.setHeadingLevel(1);
             Line.setBlockFormat(Format);
         }},
        {"a cover line retyped as long", false,
         [](OpenProposal& Open) {
             QTextCursor Line(block_reading(Open, QStringLiteral("Turkana Water Trust")));
             Line.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
             Line.insertText(QStringLiteral("Problem Statement. "));
         }},
        {"the cover's break taken out", false,
         [](OpenProposal& Open) {
             QTextCursor Line(block_reading(Open, QStringLiteral("March 2027")));
             QTextBlockFormat Format = Line.blockFormat();
             Format.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
             Line.setBlockFormat(Format);
         }},
    };
    for (const CoverCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        OpenProposal Open;
        load_as_opening(Open, Html);
        Open.mark_opened();
        ASSERT_EQ(present_names(Open.sections()).size(), 3);
        const int BodyStart = Open.found_sections().body_start();
        ASSERT_GT(BodyStart, 0);
        ASSERT_TRUE(Open.found_sections().is_kept());

        const qsizetype ReadsBefore = body_start_reads_for_tests();
        Case.Change(Open);
        if (Case.IsKept) {
            EXPECT_TRUE(Open.found_sections().is_kept());
            EXPECT_EQ(Open.found_sections().body_start(), BodyStart);
            EXPECT_EQ(body_start_reads_for_tests(), ReadsBefore) << "the body start was read again";
        }
        const QList<SectionStatus> Fresh =
            detect_sections(Open.text(), Open.record()->CustomSectionNames, Open.origin_hints());
        EXPECT_EQ(described(Open.sections()), described(Fresh));
        EXPECT_EQ(Open.found_sections().body_start(), body_start_position(Open.text()));
    }
}

// The Sections panel, the status band and the generation follow the open proposal's sections,
// the caret's section and the generation's marks, with no part or test asking them to.
TEST_F(OpenProposalScreenTest, ThePanelTheBandAndTheGenerationFollowTheSectionsWithNoRoleCall) {
    ProposalMakerScreen* Screen = open_stored_proposal(WATER_CALL_HTML);
    OpenProposal& Open = ProposalMakerProbe::open(Screen);
    QTextEdit* Editor = maker_text_view(Screen);
    const SectionsPanel* Panel = maker_sections_panel(Screen);
    const QLabel* Count = SectionsPanelProbe::count_label(*Panel);
    QTRY_VERIFY_WITH_TIMEOUT(checklist_draggable_names(*Panel).contains(QStringLiteral("Objectives")), 10000);
    const QString CountBefore = Count->text();

    // The writer's caret reaches the open proposal, and the panel marks its section.
    const auto current_row = [Panel] {
        for (int Row = 0; Row < SectionsPanelProbe::list_widget(*Panel)->count(); ++Row) {
            if (SectionsPanelProbe::row(*Panel, Row).IsCurrent) {
                return SectionsPanelProbe::row(*Panel, Row).Name;
            }
        }
        return QString();
    };
    QTextCursor Caret = Editor->textCursor();
    Caret.setPosition(block_reading(Open, QStringLiteral("Three boreholes serve eleven villages.")).position());
    Editor->setTextCursor(Caret);
    EXPECT_EQ(Open.section_at_caret(), QStringLiteral("Problem Statement"));
    QTRY_COMPARE_WITH_TIMEOUT(current_row(), QStringLiteral("Problem Statement"), 10000);

    // A section typed in: the panel's rows and count follow the text.
    type_heading_at_end(Open.text(), QStringLiteral("Sustainability"));
    QTRY_VERIFY_WITH_TIMEOUT(checklist_draggable_names(*Panel).contains(QStringLiteral("Sustainability")), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(Count->text() != CountBefore, 10000);

    // The generation's marks are shown as the generation sets them.
    ProposalMakerProbe::generation(*Screen).on_queue_progress_changed(1, 2, QStringLiteral("Objectives"));
    EXPECT_EQ(Open.section_badges().value(QStringLiteral("Objectives")), GENERATION_BADGE_GENERATING);
    EXPECT_EQ(checklist_badge(*Panel, QStringLiteral("Objectives")), GENERATION_BADGE_GENERATING);

    // The band reads the section at the caret from the open proposal: its tone is the
    // section's, not the whole text's.
    EXPECT_EQ(ProposalMakerProbe::status(*Screen).section_body_text(QStringLiteral("Problem Statement")).trimmed(),
              QStringLiteral("2. Problem Statement\nThree boreholes serve eleven villages."));

    // The marks belong to the proposal they were set on: another one opened shows none.
    Screen->open_blank_proposal();
    EXPECT_TRUE(Open.section_badges().isEmpty());
    EXPECT_EQ(checklist_badge(*Panel, QStringLiteral("Objectives")), QString());
}
