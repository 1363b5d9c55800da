/*
 * Checks what an import does to the open proposal's document and stored record: page furniture,
 * body size, Contents numbers, the saved plan and the review markers. Most tests build HTML with
 * section(), store it with a matching plan through open_imported(), and then call the controller's
 * parts on the open screen. The section anchors tie the three together, since plan items, headings
 * and Contents rows meet by source id. Several tests run a step a second time or compare before
 * and after, because a step with nothing to do must leave the document, its undo stack and the
 * saved state untouched.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFragment>
#include <QTextTable>

#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/editor/editor_view.h"
#include "screens/proposal_maker/import/display/review_markers.h"
#include "screens/proposal_maker/lifecycle/autosave.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/page_layout/insert_page.h"
#include "services/document/document_anchors.h"
#include "services/import/build/import_document_builder.h"
#include "tests/screens/proposal_maker/import/import_screen_test.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/proposal_maker_probe.h"
#include "utils/text_utils.h"

namespace {

// An imported section: its heading with the section anchor, starting a new page, and Body.
QString section(const QString& SourceId, const QString& Heading, const QString& Body) {
    // The anchor encloses a zero-width space, so a heading's text begins with an invisible
    // character. Code that compares block text has to remove it first, as SizeOf does below.
    return QStringLiteral("<h1 style=\"page-break-before:always;\"><a name=\"") + section_anchor(SourceId) +
           QStringLiteral("\">\u200b</a>") + Heading + QStringLiteral("</h1>") + Body;
}

// Gives Count copies with single spaces between and none at the end: words(3, "cost") is "cost
// cost cost". Used to give a section enough text to set the body's size or fill a page.
QString words(int Count, const QString& Word = QStringLiteral("water")) {
    return (Word + QLatin1Char(' ')).repeated(Count).trimmed();
}

// The record is stored before the screen is made and opened by its id, so the tests work on a
// proposal that came from the database.
class ImportDocumentTest : public ImportScreenTest {
protected:
    // A shown screen with a stored imported proposal of Html open, its plan one item per
    // source id.
    ProposalMakerScreen* open_imported(const QString& Html, const QStringList& SourceIds) {
        // The source ids should be those used in Html through section(), as the plan finds its
        // sections by them. Every item starts as marked for review.
        ImportPlan Plan;
        for (const QString& SourceId : SourceIds) {
            PlanItem Item;
            Item.SourceId = SourceId;
            Item.Heading = SourceId;
            Item.Marker = MARKER_REVIEW;
            Plan.Items.append(Item);
        }
        Proposal Record;
        Record.Title = QStringLiteral("Imported");
        Record.ContentHtml = Html;
        Record.ImportedFrom = QStringLiteral("source.docx");
        Record.ImportKind = KIND_PROPOSAL;
        Record.PreserveSourceFormatting = true;
        Record.ImportPlanJson = Plan.to_json();
        const qint64 Id = ProposalRepository().save(Record);
        ProposalMakerScreen* Maker = make_screen();
        Maker->resize(1280, 800);
        Maker->show();
        // The window is on show at its full size before the proposal opens, so that page layout
        // and marker painting work with real measures.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Maker));
        EXPECT_TRUE(Maker->open_saved_proposal(static_cast<int>(Id)));
        return Maker;
    }
};

TEST_F(ImportDocumentTest, PageFurnitureCopiesWhatTheReaderKnewAndOnlyPositiveMargins) {
    // What the reader knew, the names to mask, and the record's fields expected afterwards.
    struct FurnitureCase {
        const char* Name;
        ImportedProposal Imported;
        QStringList MaskedNames;
        QString Header;
        QString Footer;
        bool ShowPageNumbers;
        double Top, Bottom, Left, Right;
    };
    // Left as constructed. The expected 2.5 cm margins and visible page numbers are thus the
    // values of a new Proposal, kept because the source said nothing.
    ImportedProposal Unknown;
    ImportedProposal Full;
    Full.HeaderText = QStringLiteral("Riverbend \u00b7 Page {page}");
    Full.FooterText = QStringLiteral("{page} of {pages}");
    Full.ShowPageNumbers = false;
    Full.MarginTopCm = 1.905;
    Full.MarginBottomCm = 2.0;
    Full.MarginLeftCm = 3.0;
    Full.MarginRightCm = 2.2;
    // Each margin tests another rule: 0.0 and -1.27 are refused and leave 2.5, 1.5 is taken, and
    // the right one is not set at all. The header of spaces is copied as it is, not trimmed to
    // nothing.
    ImportedProposal Odd;
    Odd.HeaderText = QStringLiteral("   ");
    Odd.ShowPageNumbers = true;
    Odd.MarginTopCm = 0.0;
    Odd.MarginBottomCm = -1.27;
    Odd.MarginLeftCm = 1.5;
    const QList<FurnitureCase> Cases = {
        {"nothing known", Unknown, {}, QString(), QString(), true, 2.5, 2.5, 2.5, 2.5},
        {"everything known", Full, {}, Full.HeaderText, Full.FooterText, false, 1.905, 2.0, 3.0, 2.2},
        {"spaces, zero and negative", Odd, {}, QStringLiteral("   "), QString(), true, 2.5, 2.5, 1.5, 2.5},
        // Another organisation's name goes from its running lines; their page fields stay.
        {"masked name",
         Full,
         {QStringLiteral("Riverbend")},
         QStringLiteral("Page {page}"),
         Full.FooterText,
         false,
         1.905,
         2.0,
         3.0,
         2.2},
    };
    for (const FurnitureCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // A new record for each case, or a margin set by one would pass for a default in the next.
        Proposal Record;
        ImportLanding::apply_imported_page_furniture(Record, Case.Imported, Case.MaskedNames);
        EXPECT_EQ(Record.HeaderText, Case.Header);
        EXPECT_EQ(Record.FooterText, Case.Footer);
        EXPECT_EQ(Record.ShowPageNumbers, Case.ShowPageNumbers);
        // Exact comparison of doubles is right here, because the margins are copied and not
        // calculated.
        EXPECT_EQ(Record.MarginTopCm, Case.Top);
        EXPECT_EQ(Record.MarginBottomCm, Case.Bottom);
        EXPECT_EQ(Record.MarginLeftCm, Case.Left);
        EXPECT_EQ(Record.MarginRightCm, Case.Right);
    }
}

TEST_F(ImportDocumentTest, BodyTakesTheSourcesSizeWhileFrontMatterAndHeadingsKeepTheirs) {
    // Front matter at 28 and 20 points, then two sections whose long text is at 13. The first
    // section also has a paragraph without a size and an empty slot at 24 points, the two odd ones
    // that must be brought to 13.
    const QString Html =
        QStringLiteral("<p align=\"center\"><span style=\"font-size:28pt;\">Cover title</span></p>") + PAGE_BREAK_HTML +
        QStringLiteral("<p><span style=\"font-size:20pt;\">A line before the sections</span></p>") +
        section(QStringLiteral("s1"), QStringLiteral("Summary"),
                QStringLiteral("<p><span style=\"font-size:13pt;\">") + words(40) +
                    QStringLiteral("</span></p><p>Filled from the profile</p><p><a name=\"tm-slot-s1-0\"><span "
                                   "style=\"font-size:24pt;\">\u200b</span></a></p>")) +
        section(QStringLiteral("s2"), QStringLiteral("Budget"),
                QStringLiteral("<p><span style=\"font-size:13pt;\">") + words(30, QStringLiteral("cost")) +
                    QStringLiteral("</span></p>"));
    ProposalMakerScreen* Maker = open_imported(Html, {QStringLiteral("s1"), QStringLiteral("s2")});
    QTextDocument& Document = *maker_editor(Maker)->document();
    // Gives the size of the first fragment in the first block starting with Text, or -1 when there
    // is none. The first match counts, so the texts looked for must differ in how they begin.
    const auto SizeOf = [&Document](const QString& Text) {
        for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next()) {
            if (Block.text().remove(ZERO_WIDTH).startsWith(Text)) {
                return Block.begin().fragment().charFormat().fontPointSize();
            }
        }
        return -1.0;
    };
    // The first pages are settled when the proposal opens: what they show then is kept.
    const double CoverSize = SizeOf(QStringLiteral("Cover title"));
    const double LineSize = SizeOf(QStringLiteral("A line before the sections"));
    const double HeadingSize = SizeOf(QStringLiteral("Summary"));

    // Called without a size, it works one out from the sections: 13 points covers 70 words of the
    // body, and the cover and the line before the sections have no say.
    EXPECT_EQ(ImportProbe::landing(import_part()).unify_body_size(), 13.0);
    EXPECT_EQ(SizeOf(QStringLiteral("water")), 13.0);
    EXPECT_EQ(SizeOf(QStringLiteral("Filled from the profile")), 13.0);
    // Searched by anchor because the slot holds only a zero-width space, which leaves SizeOf no
    // text to match.
    QTextBlock Slot;
    for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next()) {
        if (block_anchor_names(Block).contains(QStringLiteral("tm-slot-s1-0"))) {
            Slot = Block;
        }
    }
    ASSERT_TRUE(Slot.isValid());
    EXPECT_EQ(Slot.charFormat().fontPointSize(), 13.0);
    EXPECT_EQ(SizeOf(QStringLiteral("Cover title")), CoverSize);
    EXPECT_EQ(SizeOf(QStringLiteral("A line before the sections")), LineSize);
    // Guards the check before it: had the line been at 13 already, finding it unchanged would not
    // show that front matter is left out.
    EXPECT_NE(LineSize, 13.0);
    EXPECT_EQ(SizeOf(QStringLiteral("Summary")), HeadingSize);
    // A size given is applied; 0 counts as none.
    EXPECT_EQ(ImportProbe::landing(import_part()).unify_body_size(11.0), 11.0);
    EXPECT_EQ(SizeOf(QStringLiteral("cost")), 11.0);
    // A body at the size already is left alone: not even an edit that changes nothing, which
    // tells the page (and a count of its pages on its way) that its text changed.
    const QSignalSpy Changes(&Document, &QTextDocument::contentsChanged);
    // With 0 the size is worked out again, and the body is now at 11, so the answer is 11 and not
    // the 13 of the source. Neither call has anything left to change.
    EXPECT_EQ(ImportProbe::landing(import_part()).unify_body_size(0.0), 11.0);
    EXPECT_EQ(ImportProbe::landing(import_part()).unify_body_size(11.0), 11.0);
    EXPECT_EQ(Changes.count(), 0);
    EXPECT_EQ(SizeOf(QStringLiteral("water")), 11.0);
}

TEST_F(ImportDocumentTest, ContentsNumbersCountFromThePageAfterTheCoverAsOneUndoStep) {
    // The fourth row points to s9, which has no section in the document, so its number cannot be
    // found.
    const QString Contents = render_contents({{1, QStringLiteral("Summary"), QStringLiteral("s1")},
                                              {1, QStringLiteral("Problem"), QStringLiteral("s2")},
                                              {1, QStringLiteral("Budget"), QStringLiteral("s3")},
                                              {1, QStringLiteral("Gone"), QStringLiteral("s9")}});
    const QString Html = QStringLiteral("<p align=\"center\">Safe Water for the Kestrel Valley</p>") + PAGE_BREAK_HTML +
                         Contents + QStringLiteral("<h1><a name=\"tm-sec-s1\">\u200b</a>Summary</h1><p>") + words(60) +
                         QStringLiteral("</p>") +
                         section(QStringLiteral("s2"), QStringLiteral("Problem"),
                                 QStringLiteral("<p>") + words(60) + QStringLiteral("</p>")) +
                         section(QStringLiteral("s3"), QStringLiteral("Budget"),
                                 QStringLiteral("<p>") + words(60) + QStringLiteral("</p>"));
    ProposalMakerScreen* Maker =
        open_imported(Html, {QStringLiteral("s1"), QStringLiteral("s2"), QStringLiteral("s3")});
    QTextEdit* Editor = maker_text_view(Maker);
    EditorView& View = ProposalMakerProbe::view(*Maker);
    QTextDocument& Document = *Editor->document();
    // Page numbers are taken from the layout, so both the refresh and the expected values need a
    // finished page count.
    ASSERT_TRUE(wait_until([&View] { return View.is_page_count_settled(); }, 10000));
    // The expected numbers below subtract exactly one cover page, so the test must stop here if
    // the cover takes another count.
    ASSERT_EQ(View.cover_page_count(), 1);
    const QStringList Before = contents_numbers(Document);

    // The result is the number of rows changed: the three with a section, not the one for s9.
    EXPECT_EQ(import_part().refresh_contents(), 3);
    // Each section's printed page, counted from the page after the cover; the row of a
    // section that is gone keeps what it had.
    QStringList Expected;
    for (const QString& SourceId : {QStringLiteral("s1"), QStringLiteral("s2"), QStringLiteral("s3")}) {
        // With the cover on page 1 and the Contents on page 2, the Summary is on page 3 and is
        // printed as 3 - 1 = 2.
        const QTextBlock Heading = anchor_map(Document).value(section_anchor(SourceId));
        Expected.append(QString::number(View.page_of_block(Heading) - 1));
    }
    Expected.append(QString());
    EXPECT_EQ(contents_numbers(Document), Expected);
    EXPECT_EQ(Expected.first(), QStringLiteral("2"));  // the Contents page comes first
    const int Revision = Document.revision();
    // A second refresh finds the numbers right already. The unchanged revision shows that it makes
    // no edit at all, which would otherwise add an undo step for nothing.
    EXPECT_EQ(import_part().refresh_contents(), 0);
    EXPECT_EQ(Document.revision(), Revision);
    // One undo has to take back all three rows. If each were an edit of its own, two of the new
    // numbers would remain.
    Document.undo();
    EXPECT_EQ(contents_numbers(Document), Before);
}

TEST_F(ImportDocumentTest, ContentsRefreshWithoutContentsLeavesTheDocumentAlone) {
    ProposalMakerScreen* Maker =
        open_imported(section(QStringLiteral("s1"), QStringLiteral("Summary"), QStringLiteral("<p>text</p>")),
                      {QStringLiteral("s1")});
    QTextDocument& Document = *maker_editor(Maker)->document();
    // Compared with the state before and not with false, since opening the proposal may have its
    // own effect on the undo stack.
    const bool WasUndoable = Document.isUndoAvailable();
    EXPECT_EQ(import_part().refresh_contents(), 0);
    EXPECT_EQ(Document.isUndoAvailable(), WasUndoable);
}

TEST_F(ImportDocumentTest, PlanSaveWritesThePlanAloneAndWaitsForAFirstSave) {
    ProposalMakerScreen* Maker =
        open_imported(section(QStringLiteral("s1"), QStringLiteral("Summary"), QStringLiteral("<p>text</p>")),
                      {QStringLiteral("s1")});
    OpenProposal& Open = ProposalMakerProbe::open(Maker);
    const qint64 Id = *Open.record()->Id;
    // A copy of the row as first stored, the base for what it should look like after the plan is
    // saved.
    const Proposal Stored = *ProposalRepository().get_by_id(Id);
    // Changes the plan in memory only: the record's ImportPlanJson still has the old text until
    // save_plan() runs.
    Open.import_plan()->Items[0].Marker = MARKER_FILLED;
    Open.import_plan()->Notes.append(QStringLiteral("Checked by hand."));
    // An edit of the page not saved yet stays unsaved: only the plan is written.
    maker_editor(Maker)->append(QStringLiteral("typed, not saved"));

    import_part().save_plan();
    // The whole record is compared with one field replaced, so a write that took the typed text or
    // another field along would fail here.
    Proposal Expected = Stored;
    Expected.ImportPlanJson = Open.import_plan()->to_json();
    EXPECT_EQ(*ProposalRepository().get_by_id(Id), Expected);
    EXPECT_EQ(Open.record()->ImportPlanJson, Expected.ImportPlanJson);

    // A record never stored gets the plan for its first save; nothing is written now.
    Open.edit_record([](Proposal& Record) { Record.Id.reset(); });
    // Makes the plan differ from the stored one, so that a write to the old row would be seen.
    Open.import_plan()->Notes.append(QStringLiteral("Later."));
    import_part().save_plan();
    EXPECT_EQ(Open.record()->ImportPlanJson, Open.import_plan()->to_json());
    // The row still holds the plan of the first save, without "Later.", and the count of one shows
    // that no second row was made.
    EXPECT_EQ(ProposalRepository().get_by_id(Id)->ImportPlanJson, Expected.ImportPlanJson);
    EXPECT_EQ(ProposalRepository().list_all().size(), 1);
}

TEST_F(ImportDocumentTest, APlanStoredAloneLeavesTheProposalSavedAndAnEditStillCounts) {
    ProposalMakerScreen* Maker =
        open_imported(section(QStringLiteral("s1"), QStringLiteral("Summary"), QStringLiteral("<p>text</p>")),
                      {QStringLiteral("s1")});
    OpenProposal& Open = ProposalMakerProbe::open(Maker);
    // Starts from a saved state, or the check after save_plan() could not tell whose change is
    // still unsaved.
    ProposalMakerProbe::saving(Maker).save_now();
    ASSERT_FALSE(Open.has_unsaved_changes());
    // The row holds the new plan, and so does the record as last stored: nothing is left to
    // save, and no copy of the plan before is kept.
    Open.import_plan()->Items[0].Marker = MARKER_FILLED;
    // The plan must reach the row, the open record and the last saved record alike. If the last
    // one were left out, the proposal would count as changed though nothing is left to write.
    import_part().save_plan();
    EXPECT_FALSE(Open.has_unsaved_changes());
    EXPECT_EQ(Open.last_saved_record()->ImportPlanJson, Open.import_plan()->to_json());
    EXPECT_EQ(ProposalRepository().get_by_id(*Open.record()->Id)->ImportPlanJson, Open.import_plan()->to_json());
    // The opposite check: having stored the plan must not hide a later edit of the text.
    maker_editor(Maker)->append(QStringLiteral("typed after the marker"));
    EXPECT_TRUE(Open.has_unsaved_changes());
}

TEST_F(ImportDocumentTest, OneMarkerPainterServesEveryImportAndHooksTheEditorMenu) {
    ProposalMakerScreen* Maker =
        open_imported(section(QStringLiteral("s1"), QStringLiteral("Summary"), QStringLiteral("<p>text</p>")),
                      {QStringLiteral("s1")});
    ImportController& Import = import_part();
    // Held as a QPointer, so a painter that was deleted and replaced would show up as null in the
    // comparison below.
    const QPointer<ReviewMarkerPainter> Painter = ImportProbe::review_markers(Import);
    ASSERT_TRUE(Painter);
    EXPECT_TRUE(maker_editor(Maker)->has_context_menu_extender());
    // The chips are not there as soon as the proposal opens, so they are waited for. This also
    // makes the empty list at the end a real change.
    ASSERT_TRUE(wait_until([&Painter] { return !Painter->chips().isEmpty(); }, 5000));

    // Asked for again, as a further import would do. It must keep the painter, since a second one
    // would draw over the first, and only schedule a repaint.
    ImportProbe::review(Import).ensure_markers();
    EXPECT_EQ(ImportProbe::review_markers(Import), Painter);
    EXPECT_TRUE(Painter->is_repaint_pending());
    // A proposal without a plan clears what the painter showed.
    Maker->open_blank_proposal();
    EXPECT_TRUE(Painter->chips().isEmpty());
}

}  // namespace
