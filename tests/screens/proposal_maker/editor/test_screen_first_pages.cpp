/*
 * Opens stored proposals in a real maker screen and checks how the cover, the Contents page and
 * new sections are laid out on the proposal's own page. The size comes first: PageSetup turns
 * margins and header and footer strips into a text area in pixels, and the fits and the page-fill
 * ratio are judged against that size. PageLayout's passes are then checked by what they return,
 * the toasts they raise, the crash log and the document's undo history. Tests that need a loaded
 * proposal mostly go through open_stored, which stores the record, shows the maker and waits for
 * the opening to end before anything is read. ProposalMakerProbe reaches the parts behind the
 * screen.
 */
#include <gtest/gtest.h>
#include <cmath>

#include <QApplication>
#include <QLabel>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <memory>
#include <stdexcept>

#include "platform/crash_logger.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/editor/page_setup.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/page_layout/page_layout.h"
#include "screens/proposal_maker/screen.h"
#include "screens/proposal_maker/templates/templates_controller.h"
#include "services/document/contents_fit.h"
#include "services/document/contents_page.h"
#include "services/document/cover_fit.h"
#include "services/document/print_layout.h"
#include "services/document/section_page_break.h"
#include "services/document/template_document.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/proposal_maker_probe.h"
#include "tests/support/proposal_maker_records.h"
#include "tests/support/proposal_maker_screen_test.h"
#include "widgets/feedback.h"

namespace {

// Numbered section headings, as a template's Contents lists them.
QStringList numbered_headings(int Count) {
    QStringList Headings;
    for (int Index = 1; Index <= Count; ++Index) {
        // One arg() call fills both %1 markers, so Index 2 gives "2. Section on the water work,
        // part 2".
        Headings << QStringLiteral("%1. Section on the water work, part %1").arg(Index);
    }
    return Headings;
}

// A template proposal: a two-line cover, a Contents table of Rows rows on a page of its own,
// then the sections.
QString template_html(int Rows) {
    // The same strings feed the Contents rows and the section headings, so every row has a heading
    // with exactly its text.
    const QStringList Headings = numbered_headings(Rows);
    QString Html = QStringLiteral(
                       "<p align=\"center\">Clean Water for Twelve Villages</p><p>Asha Foundation</p>"
                       "<h1 style=\"page-break-before:always;\">Contents</h1>") +
                   contents_table_html(Headings);
    // The section headings carry no page break of their own; only the Contents heading does in
    // this HTML.
    for (const QString& Heading : Headings) {
        Html += QStringLiteral("<h1>") + Heading + QStringLiteral("</h1><p>The villages keep the wells in repair.</p>");
    }
    return Html;
}

// Keeps the store, open, show and wait sequence in one place, so the tests below differ only in
// the record they start from.
class ScreenFirstPagesTest : public ProposalMakerScreenTest {
protected:
    // A maker shown with Record stored and opened.
    ProposalMakerScreen* open_stored(Proposal Record) {
        // Record is a copy, so a test may leave the title out when only the layout matters, and
        // its own record stays untitled.
        if (Record.Title.isEmpty()) {
            Record.Title = QStringLiteral("Clean Water");
        }
        const qint64 Id = store_proposal(Record);
        ProposalMakerScreen* Maker = make_screen();
        // Comes before the maker is shown, so that the proposal opened is the one asked for below.
        ProposalMakerProbe::skip_auto_open(Maker);
        Maker->resize(1280, 800);
        Maker->show();
        QApplication::processEvents();
        // ASSERT macros need a function returning void, so a failed opening is only recorded here
        // and the maker is still returned to the test.
        EXPECT_TRUE(Maker->open_saved_proposal(static_cast<int>(Id)));
        EXPECT_TRUE(ProposalMakerProbe::wait_until_opened(Maker));
        return Maker;
    }

    // Reads the fixture's current screen, so it is meaningful only while the maker under test is
    // still open.
    QStringList toast_texts() const { return maker_toast_texts(_screen.get()); }
};

}  // namespace

// ---- The printed text area ----------------------------------------------------------------

TEST_F(ScreenFirstPagesTest, MeasuresThePrintedTextAreaOfTheGivenOrTheOpenProposal) {
    struct Case {
        const char* Name;
        double Top, Bottom, Left, Right;
        QString Header, Footer;
        bool ShowPageNumbers;
        double WidthPx, HeightPx;
    };
    // Expected sizes are pixels at 96 per inch. For 2.5 cm margins on A4 the width is 21 - 5 = 16
    // cm, and 16 / 2.54 * 96 = 604.72; the height is 29.7 - 5 = 24.7 cm, or 933.54. Both strips
    // take 72 px from that and page numbers alone 34.66 px. In the last case the margins add up to
    // 22 cm and 30 cm, more than the sheet, so the 1 cm floor of 37.80 px applies.
    const Case Cases[] = {
        {"both strips", 2.5, 2.5, 2.5, 2.5, QStringLiteral("{title}"), QStringLiteral("Confidential"), true, 604.72,
         861.54},
        // 24.7 cm of height: nothing is taken for strips.
        {"no strips", 2.5, 2.5, 2.5, 2.5, QString(), QString(), false, 604.72, 933.54},
        {"page numbers alone", 2.5, 2.5, 2.5, 2.5, QString(), QString(), true, 604.72, 898.88},
        // Margins that leave nothing are measured as 1 cm, never as zero or less.
        {"margins past the page", 15.0, 15.0, 11.0, 11.0, QString(), QString(), true, 37.80, 37.80},
    };
    ProposalMakerScreen* Maker = make_screen();
    const PageSetup& Pages = ProposalMakerProbe::pages(*Maker);
    for (const Case& Each : Cases) {
        Proposal Record;
        Record.MarginTopCm = Each.Top;
        Record.MarginBottomCm = Each.Bottom;
        Record.MarginLeftCm = Each.Left;
        Record.MarginRightCm = Each.Right;
        Record.HeaderText = Each.Header;
        Record.FooterText = Each.Footer;
        Record.ShowPageNumbers = Each.ShowPageNumbers;
        // Measured straight from the record passed in: it is neither stored nor opened, and this
        // maker has no proposal open.
        const std::optional<QSizeF> Size = Pages.page_content_size(&Record);
        ASSERT_TRUE(Size) << Each.Name;
        // A whole pixel wide, as the page view lays its column out.
        EXPECT_NEAR(Size->width(), std::floor(Each.WidthPx + 1e-6), 0.01) << Each.Name;
        // Unlike the width, the height keeps its fraction: 604.72 is expected as 604, but 861.54
        // stays 861.54.
        EXPECT_NEAR(Size->height(), Each.HeightPx, 0.01) << Each.Name;
    }
    // Nothing open and no proposal given: no page to measure.
    EXPECT_FALSE(Pages.page_content_size());
}

// The page the fits measure against is A4 less the proposal's own margins and strips, and
// the settling made inside a caller's edit block undoes with the caller's change.
TEST_F(ScreenFirstPagesTest, SettlesAgainstTheProposalsPageInsideTheCallersStep) {
    ProposalMakerScreen* Maker = make_screen();
    PageSetup& Pages = ProposalMakerProbe::pages(*Maker);
    // With nothing open the call still returns a result, one that reports no change.
    EXPECT_FALSE(Pages.settle_first_pages_in_edit_block().IsChanged());

    Proposal Record;
    Record.Title = QStringLiteral("Clean Water");
    Record.OrganizationId = DEFAULT_ORGANIZATION_ID;
    Record.HeaderText = QStringLiteral("{title}");
    // The side margins add up to 5.0 cm and the top and bottom ones to 4.5 cm, so mixing up the
    // two pairs would change the size: 16 cm by 25.2 cm before the strips come off.
    Record.MarginLeftCm = 3.0;
    Record.MarginRightCm = 2.0;
    Record.MarginTopCm = 2.5;
    Record.MarginBottomCm = 2.0;
    Record.ContentHtml = QStringLiteral(
        "<p>Clean Water for Twelve Villages</p><p>Asha Foundation</p>"
        "<h1 style=\"page-break-before:always;\">Contents</h1><p>1. Summary</p>"
        "<h1>1. Summary</h1><p>The villages keep the wells in repair.</p>");
    const qint64 Id = ProposalRepository().save(Record);
    ASSERT_TRUE(Maker->open_saved_proposal(static_cast<int>(Id)));
    Maker->resize(1280, 800);
    Maker->show();
    QApplication::processEvents();
    ASSERT_TRUE(ProposalMakerProbe::open(Maker).record());

    // Without an argument the open proposal is measured, so this has a value only after the
    // opening above.
    const std::optional<QSizeF> Size = Pages.page_content_size();
    ASSERT_TRUE(Size);
    EXPECT_EQ(*Size, content_size_px(PAGE_WIDTH_CM, PAGE_HEIGHT_CM, 3.0, 2.0, 2.5, 2.0,
                                     header_footer_height_cm(*ProposalMakerProbe::open(Maker).record())));
    // The right-hand size is computed with a strip height of 0.0. Being shorter than it proves
    // that the header really takes room, which the equality above would not show if the strip
    // height came out as zero.
    EXPECT_LT(Size->height(), content_size_px(PAGE_WIDTH_CM, PAGE_HEIGHT_CM, 3.0, 2.0, 2.5, 2.0, 0.0).height());

    QTextDocument* Document = maker_editor(Maker)->document();
    // The load settled the first pages; the stored, unsettled form is put back to settle here.
    maker_editor(Maker)->setHtml(Record.ContentHtml);
    // Starts from an empty history, so the one undo() below can take back nothing but the edit
    // block.
    Document->clearUndoRedoStacks();
    // Taken from the document rather than from Record, because toHtml() writes Qt's own form of
    // the HTML and only two such outputs can be compared.
    const QString Before = Document->toHtml();
    QTextCursor Move(Document);
    // Everything up to endEditBlock() becomes one undo step. The settling has to run inside it: as
    // a step of its own, a single undo() would take back the settling and leave " Moved." in the
    // text.
    Move.beginEditBlock();
    Move.movePosition(QTextCursor::End);
    Move.insertText(QStringLiteral(" Moved."));
    const FirstPagesResult Result = Pages.settle_first_pages_in_edit_block();
    Move.endEditBlock();
    // Both flags must be set, or the undo below would prove nothing about the settling's changes.
    EXPECT_TRUE(Result.IsContentsIsolated);
    EXPECT_TRUE(Result.IsCoverFitted);
    Document->undo();
    EXPECT_EQ(Document->toHtml(), Before);
}

// ---- The page a template will give ---------------------------------------------------------

TEST_F(ScreenFirstPagesTest, TheTemplatedProposalTakesTheThemesPageAndKeepsTheWritersStrips) {
    // The spaces around the name are deliberate: the expected header reads "Asha Foundation"
    // without them, while {title} and {donor} stay as unfilled placeholders.
    store_profile(DEFAULT_ORGANIZATION_ID, QStringLiteral("  Asha Foundation "));
    const qint64 CallId = store_grant_call(QStringLiteral("Water for All"), QStringLiteral("R&D Trust"));
    struct Case {
        const char* Name;
        QString Header, Footer;
        QString ExpectedHeader, ExpectedFooter;
    };
    const Case Cases[] = {
        {"empty strips take the template's", QString(), QString(), QStringLiteral("Asha Foundation\t{title}"),
         QStringLiteral("Prepared for {donor} \u00B7 Confidential")},
        // White space alone is the writer's text and stays.
        {"the writer's own stay", QStringLiteral("{title}"), QStringLiteral("   "), QStringLiteral("{title}"),
         QStringLiteral("   ")},
    };
    for (const Case& Each : Cases) {
        Proposal Record;
        Record.GrantCallId = CallId;
        // These margins and the page number switch all differ from the theme's 3.0 cm, 2.5 cm and
        // numbers on, so a value that is not taken over fails the test.
        Record.MarginTopCm = 1.0;
        Record.MarginBottomCm = 1.5;
        Record.MarginLeftCm = 1.0;
        Record.MarginRightCm = 1.5;
        Record.HeaderText = Each.Header;
        Record.FooterText = Each.Footer;
        Record.ShowPageNumbers = false;
        ProposalMakerScreen* Maker = open_stored(Record);
        // A full copy, compared with the open record at the end to show that working out the
        // templated page changes nothing in the proposal itself.
        const Proposal Before = *ProposalMakerProbe::open(Maker).record();

        const Proposal Templated =
            proposal_as_templated(ProposalMakerProbe::open(Maker), theme_for(QStringLiteral("Formal Tender")));
        EXPECT_EQ(Templated.MarginTopCm, 3.0) << Each.Name;
        EXPECT_EQ(Templated.MarginBottomCm, 2.5) << Each.Name;
        EXPECT_EQ(Templated.MarginLeftCm, 3.0) << Each.Name;
        EXPECT_EQ(Templated.MarginRightCm, 2.5) << Each.Name;
        EXPECT_EQ(Templated.HeaderText, Each.ExpectedHeader) << Each.Name;
        EXPECT_EQ(Templated.FooterText, Each.ExpectedFooter) << Each.Name;
        EXPECT_TRUE(Templated.ShowPageNumbers) << Each.Name;
        EXPECT_EQ(Templated.Title, Before.Title) << Each.Name;
        EXPECT_EQ(*ProposalMakerProbe::open(Maker).record(), Before) << Each.Name;
        close_maker_screen(_screen);
    }
}

// ---- A new section's page break ------------------------------------------------------------

TEST_F(ScreenFirstPagesTest, ANewSectionStartsAPageOnlyBelowANearlyFullPrintedPage) {
    // Tall top and bottom margins: the same text fills most of this proposal's page and
    // half of a page with the usual margins.
    Proposal Record;
    // Leaves 29.7 - 16 = 13.7 cm of height, against 24.7 cm with 2.5 cm margins, before any
    // strips.
    Record.MarginTopCm = 8.0;
    Record.MarginBottomCm = 8.0;
    Record.ShowPageNumbers = false;
    for (int Line = 1; Line <= 13; ++Line) {
        Record.ContentHtml += QStringLiteral("<p>Line %1 of the needs assessment in the villages.</p>").arg(Line);
    }
    ProposalMakerScreen* Maker = open_stored(Record);
    const PageLayout& Layout = ProposalMakerProbe::layout(*Maker);
    const QTextDocument& Document = *maker_editor(Maker)->document();
    // characterCount() includes the final paragraph separator, so the last valid cursor position
    // is one less.
    const int End = Document.characterCount() - 1;
    const QSizeF Own = *ProposalMakerProbe::pages(*Maker).page_content_size();
    // This check and the one on the usual page put the threshold between the two. The answer at
    // End is therefore true only if the layout measures this proposal's own page, not a default
    // one.
    ASSERT_GE(page_fill_ratio_at(Document, End, Own), NEW_PAGE_FILL_RATIO);
    Proposal Usual = *ProposalMakerProbe::open(Maker).record();
    Usual.MarginTopCm = Usual.MarginBottomCm = 2.5;
    ASSERT_LT(page_fill_ratio_at(Document, End, *ProposalMakerProbe::pages(*Maker).page_content_size(&Usual)),
              NEW_PAGE_FILL_RATIO);

    EXPECT_TRUE(Layout.new_section_starts_page(End));
    // At position 0 no text stands above the new section, so the page is not nearly full.
    EXPECT_FALSE(Layout.new_section_starts_page(0));
    // Once the screen is going away, a late question from the generation queue gets no.
    ProposalMakerProbe::begin_quit(Maker);
    // The same position gave true before quitting began, so only the quitting can have changed the
    // answer.
    EXPECT_FALSE(Layout.new_section_starts_page(End));
}

TEST_F(ScreenFirstPagesTest, WithNothingOpenNothingIsSettledOrBroken) {
    ProposalMakerScreen* Maker = make_screen();
    PageLayout& Layout = ProposalMakerProbe::layout(*Maker);
    // An empty optional means that no pass took place, unlike PageSetup's call, which returns a
    // result without changes.
    EXPECT_FALSE(Layout.settle_first_pages(true));
    // Position 40 lies beyond the end of the empty document, so the answer must not depend on
    // finding text there.
    EXPECT_FALSE(Layout.new_section_starts_page(40));
    Layout.tidy_first_pages(false);
    EXPECT_TRUE(maker_editor(Maker)->document()->isEmpty());
}

// ---- Settling after an action ----------------------------------------------------------------

TEST_F(ScreenFirstPagesTest, AContentsPageTooLongIsToldOnlyByAnAnnouncedPass) {
    Proposal Record;
    Record.ContentHtml = template_html(400);
    ProposalMakerScreen* Maker = open_stored(Record);
    PageLayout& Layout = ProposalMakerProbe::layout(*Maker);
    // The load settled it silently.
    EXPECT_TRUE(toast_texts().isEmpty());

    const std::optional<FirstPagesResult> Silent = Layout.settle_first_pages(false);
    ASSERT_TRUE(Silent);
    // The silent pass still reports the overflow to its caller; only the toast is held back.
    EXPECT_TRUE(Silent->IsContentsTooLong);
    EXPECT_TRUE(toast_texts().isEmpty());

    const std::optional<FirstPagesResult> Announced = Layout.settle_first_pages(true);
    ASSERT_TRUE(Announced);
    EXPECT_TRUE(Announced->IsContentsTooLong);
    // Comparing the whole list shows that there is exactly one toast, so the load and the silent
    // pass added none.
    EXPECT_EQ(toast_texts(), QStringList{CONTENTS_TOO_LONG_MESSAGE});
    EXPECT_EQ(CONTENTS_TOO_LONG_MESSAGE,
              QStringLiteral("The Contents page lists too many headings to fit one page at a readable size \u2014 "
                             "remove sub-headings from it to keep it on one page."));
}

// A settling pass that fails is logged; the load and the action that asked for it complete.
TEST_F(ScreenFirstPagesTest, AFailingSettlingIsLoggedAndTheActionCompletes) {
    Proposal Record;
    Record.ContentHtml = template_html(3);
    const qint64 Id = store_proposal(Record);
    ProposalMakerScreen* Maker = make_screen();
    ProposalMakerProbe::skip_auto_open(Maker);
    // Replaced before the opening, so the load and the later actions all run with a settler that
    // throws.
    ProposalMakerProbe::set_first_pages_settler(*Maker,
                                                [](QTextDocument&, const std::optional<QSizeF>&) -> FirstPagesResult {
                                                    throw std::runtime_error("no layout for the first pages");
                                                });

    ASSERT_TRUE(Maker->open_saved_proposal(static_cast<int>(Id)));
    // isVisibleTo() asks whether the splitter would show if the maker did, so the check does not
    // need the maker itself on screen.
    EXPECT_TRUE(maker_splitter(Maker)->isVisibleTo(Maker));
    // The exception does not reach the caller; a failed pass looks the same as one with nothing
    // open, an empty optional.
    EXPECT_FALSE(ProposalMakerProbe::layout(*Maker).settle_first_pages(true));

    // Accepts dialogs at once without typing anything into them, which is why the footer is put
    // into the record before the click.
    ScopedDialogHandlers Handlers({.Exec = [](QDialog&) { return int(QDialog::Accepted); }});
    ProposalMakerProbe::open(Maker).edit_record(
        [&](Proposal& Edited) { Edited.FooterText = QStringLiteral("Confidential"); });
    ProposalMakerProbe::pages(*Maker).on_header_footer_clicked();
    // Read back from the repository, so the footer was saved even though the settling threw.
    EXPECT_EQ(ProposalRepository().get_by_id(Id)->FooterText, QStringLiteral("Confidential"));

    const QString Log = QString::fromUtf8(read_test_file(crash_log_file()));
    // The settling asked for above and the header and footer's; the opening's typesetting
    // settles the pages itself, and its tidy-up, finding nothing to tidy, does not again.
    EXPECT_GE(Log.count(QStringLiteral("] settle first pages")), 2);
    EXPECT_TRUE(Log.contains(QStringLiteral("no layout for the first pages")));
}

// ---- The tidy-up on load ---------------------------------------------------------------------

TEST_F(ScreenFirstPagesTest, LoadingKeepsOneContentsPageAndCannotBeUndone) {
    Proposal Record;
    const QStringList Headings = numbered_headings(2);
    // A Contents page inserted by hand before the template's own.
    Record.ContentHtml = QStringLiteral(
                             "<p>Clean Water for Twelve Villages</p>"
                             "<h1 style=\"page-break-before:always;\">Contents</h1><p>1. Section on the water work</p>"
                             "<h1 style=\"page-break-before:always;\">Contents</h1>") +
                         contents_table_html(Headings) + QStringLiteral("<h1>") + Headings[0] +
                         QStringLiteral("</h1><p>The wells.</p><h1>") + Headings[1] +
                         QStringLiteral("</h1><p>The pumps.</p>");
    ProposalMakerScreen* Maker = open_stored(Record);
    QTextDocument* Document = maker_editor(Maker)->document();

    const QList<ContentsPage> Pages = find_contents_pages(*Document);
    ASSERT_EQ(Pages.size(), 1);
    // The kind tells which of the two pages survived: the one with the table, not the paragraph
    // list put in by hand.
    EXPECT_EQ(Pages.first().Kind, CONTENTS_KIND_TEMPLATE);
    // The load's clean-up is not the writer's edit, so it must leave neither an undo step nor an
    // unsaved change behind.
    EXPECT_FALSE(Document->isUndoAvailable());
    EXPECT_FALSE(ProposalMakerProbe::open(Maker).is_changed());
}

TEST_F(ScreenFirstPagesTest, TheTidyUpLeavesATidyProposalAsItIs) {
    Proposal Record;
    Record.ContentHtml = template_html(5);
    ProposalMakerScreen* Maker = open_stored(Record);
    QTextDocument* Document = maker_editor(Maker)->document();
    ASSERT_EQ(find_contents_pages(*Document).size(), 1);
    const QString Html = Document->toHtml();
    // The revision number grows with each edit, so it also catches a change that was made and then
    // reversed, which equal HTML would hide.
    const int Revision = Document->revision();

    // The load has already tidied this document, so this is a repeated pass and must find nothing
    // to do.
    ProposalMakerProbe::layout(*Maker).tidy_first_pages(false);
    EXPECT_EQ(Document->revision(), Revision);
    EXPECT_EQ(Document->toHtml(), Html);
    EXPECT_FALSE(Document->isUndoAvailable());
}
