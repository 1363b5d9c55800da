// Proposals started from a catalogue template in the maker: the picker behind the template
// buttons, the new proposal's record, cover and toast, a build that fails, the guidance
// handed to ⚡ Generate and the Contents page numbers that follow the editor's pages.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>
#include <functional>
#include <utility>

#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/editor/editor_view.h"
#include "screens/proposal_maker/editor/page_setup.h"
#include "screens/proposal_maker/import/import_feature.h"
#include "screens/proposal_maker/lifecycle/autosave.h"
#include "screens/proposal_maker/lifecycle/proposal_lifecycle.h"
#include "screens/proposal_maker/maker_constants.h"
#include "screens/proposal_maker/maker_roles.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/page_layout/contents_follower.h"
#include "screens/proposal_maker/page_layout/page_layout.h"
#include "screens/proposal_maker/proposal_text_edits.h"
#include "screens/proposal_maker/templates/template_picker_dialog.h"
#include "screens/proposal_maker/templates/templates_controller.h"
#include "services/document/contents_fit.h"
#include "services/document/cover_fit.h"
#include "services/document/cover_page.h"
#include "services/document/print_layout.h"
#include "services/document/template_document.h"
#include "services/templates/template_sections.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/proposal_maker_probe.h"
#include "tests/support/proposal_maker_records.h"
#include "tests/support/proposal_maker_screen_test.h"
#include "widgets/dialogs.h"
#include "widgets/feedback.h"

namespace {

// "five": plain sections, no chart; "charts": three sample charts under a theme the program
// does not know; "bare": a funder's form without a theme.
const QByteArray FIXTURE_CATALOGUE = R"json({
  "CheckedOn": "2026-12-07",
  "Categories": [{"Key": "A", "Label": "Grant proposals"}, {"Key": "B", "Label": "Funder forms"}],
  "Templates": [
    {"Id": "five", "Number": 100, "Name": "Five Sections", "Category": "A", "Kind": "best_practice",
     "Theme": "Modern Blue",
     "Sections": [{"Heading": "Summary", "Guidance": "One page & no more"}, {"Heading": "Context"},
                  {"Heading": "Goals"}, {"Heading": "Methods"}, {"Heading": "Budget"}]},
    {"Id": "charts", "Number": 7, "Name": "Charts & Figures", "Category": "A", "Kind": "best_practice",
     "Theme": "No Such Theme",
     "Sections": [{"Heading": "Results", "Guidance": "Show them", "Visuals": ["bar", "line", "gantt"]}]},
    {"Id": "bare", "Number": 45, "Name": "Bare Form", "Category": "B", "Kind": "funder", "Funder": "UNICEF",
     "Sections": [{"Heading": "Need", "Number": "A1"}]}
  ]
})json";

const QString STARTED_FIVE =
    QStringLiteral("Started from \u201cFive Sections\u201d. Select sections and click \u26a1 Generate to write them.");
const QString LIST_UNREADABLE =
    QStringLiteral("The template list could not be loaded. Reinstalling Tallowmere restores it.");

// Counts the Contents refreshes the screen's timer asks for.
class CountingTemplates : public TemplatesController {
public:
    using TemplatesController::TemplatesController;
    int Refreshes = 0;
    int refresh_template_contents() override {
        ++Refreshes;
        return TemplatesController::refresh_template_contents();
    }
};

class TemplateProposalScreen : public ProposalMakerScreenTest {
protected:
    ProposalMakerScreen* screen_with_catalogue(const QByteArray& Catalogue = FIXTURE_CATALOGUE) {
        const QString Path = _folder.filePath(QStringLiteral("catalogue.json"));
        QFile File(Path);
        EXPECT_TRUE(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
        File.write(Catalogue);
        File.close();
        ProposalMakerScreen* Screen = make_screen();
        ProposalMakerProbe::skip_auto_open(Screen);
        ProposalMakerProbe::services(*Screen).Templates = ProposalTemplateRepository(Path);
        Screen->resize(1280, 800);
        Screen->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Screen));
        return Screen;
    }

    TemplatesController& templates() { return *_screen->findChild<TemplatesController*>(); }
    // The "five" template opened, its pages counted and its first pages settled; every settling
    // after it counted in Settled, done by the real pass, or changing nothing when not IsReal.
    bool open_five_counting_settlings(int& Settled, bool IsReal = true) {
        screen_with_catalogue();
        if (!ProposalMakerProbe::open_from_template(templates(), QStringLiteral("five"))) {
            return false;
        }
        EditorView& View = ProposalMakerProbe::view(*_screen);
        QTimer* const Pause = ProposalMakerProbe::cover_edit_timer(*_screen);
        if (!QTest::qWaitFor([&] { return View.is_page_count_settled() && !Pause->isActive(); }, 10000)) {
            return false;
        }
        ProposalMakerProbe::set_first_pages_settler(
            *_screen, [&Settled, IsReal](QTextDocument& Document, const std::optional<QSizeF>& Size) {
                ++Settled;
                return IsReal ? settle_first_pages(Document, Size) : FirstPagesResult{};
            });
        return true;
    }
    const std::optional<Proposal>& open_record() { return ProposalMakerProbe::open(*_screen).record(); }
    static int stored_count() { return ProposalRepository().list_all().size(); }

    QStringList toast_texts() const { return maker_toast_texts(_screen.get()); }

    static void choose_data(QComboBox* Combo, const QVariant& Data) {
        const int Index = Combo->findData(Data);
        ASSERT_GE(Index, 0);
        Combo->setCurrentIndex(Index);
        emit Combo->activated(Index);
    }

    QTemporaryDir _folder;
};

}  // namespace

TEST_F(TemplateProposalScreen, ThePickerStartsAProposalForTheChosenOrganisation) {
    store_profile(DEFAULT_ORGANIZATION_ID, QStringLiteral("Asha Foundation"));
    store_profile(QStringLiteral("org-river"), QStringLiteral("River Trust"));
    screen_with_catalogue();
    choose_data(maker_profile_chooser(_screen.get()), QStringLiteral("org-river"));
    ASSERT_EQ(ProposalMakerProbe::open(*_screen).organization_id(), QStringLiteral("org-river"));
    QPushButton* const Button = maker_widget(_screen.get(), "EmptyStateTemplatesButton");
    ASSERT_TRUE(Button->isEnabled());

    int Opened = 0;
    const ScopedDialogHandlers Picker({.Exec = [&](QDialog& Dialog) {
        auto& Shown = dynamic_cast<TemplatePickerDialog&>(Dialog);
        ++Opened;
        EXPECT_EQ(Shown.new_button(), nullptr);  // nothing to apply to: the first mode only
        QTest::keyClicks(Shown.search_field(), QStringLiteral("Five"));
        Shown.use_button()->click();
        return Shown.result();
    }});
    QTest::mouseClick(Button, Qt::LeftButton);
    EXPECT_EQ(Opened, 1);
    ASSERT_TRUE(open_record());
    const Proposal Stored = *ProposalRepository().get_by_id(*open_record()->Id);
    // The organisation the maker works for owns it, as its cover and charts say.
    EXPECT_EQ(Stored.OrganizationId, QStringLiteral("org-river"));
    EXPECT_EQ(Stored.TemplateId, QStringLiteral("five"));
    EXPECT_EQ(Stored.HeaderText, QStringLiteral("River Trust\t{title}"));
    EXPECT_EQ(Stored.FooterText, QStringLiteral("Confidential"));
    EXPECT_TRUE(Stored.ShowPageNumbers);
    EXPECT_TRUE(maker_editor(_screen.get())->toPlainText().contains(QStringLiteral("River Trust")));
    EXPECT_EQ(toast_texts(), QStringList{STARTED_FIVE});

    // Cancelling the picker changes nothing.
    const int Before = stored_count();
    const ScopedDialogHandlers Cancel({.Exec = [](QDialog&) { return int(QDialog::Rejected); }});
    EXPECT_FALSE(ProposalMakerProbe::run_template_picker(templates()));
    EXPECT_EQ(stored_count(), Before);
    EXPECT_EQ(open_record()->Id, Stored.Id);
}

TEST_F(TemplateProposalScreen, TitleGrantCallAndThemeOfTheNewProposal) {
    const qint64 Water = store_grant_call(QStringLiteral("Water for All"), QStringLiteral("Rural Water Fund"));
    const qint64 Nameless = store_grant_call(QString(), QStringLiteral("Quiet Donor"));
    screen_with_catalogue();
    struct Case {
        const char* Label;
        std::optional<qint64> Call;
        QString TemplateId;
        QString Title;
        QString CoverTitle;
        QString Donor;
    };
    const QList<Case> Cases = {
        {"no grant call", std::nullopt, "five", "Untitled Proposal", "[Project title]", ""},
        {"a titled call", Water, "charts", "Proposal \u2014 Water for All", "Proposal \u2014 Water for All",
         "Rural Water Fund"},
        {"a call without title", Nameless, "bare", "Untitled Proposal", "[Project title]", "Quiet Donor"},
    };
    for (const Case& Each : Cases) {
        SCOPED_TRACE(Each.Label);
        QComboBox* Calls = maker_grant_call_chooser(_screen.get());
        Calls->setCurrentIndex(Each.Call ? Calls->findData(*Each.Call) : 0);
        ASSERT_TRUE(ProposalMakerProbe::open_from_template(templates(), Each.TemplateId));
        const Proposal Stored = *ProposalRepository().get_by_id(*open_record()->Id);
        EXPECT_EQ(Stored.Title, Each.Title);
        EXPECT_EQ(Stored.DonorName, Each.Donor);
        EXPECT_EQ(Stored.GrantCallId, Each.Call);
        EXPECT_EQ(maker_title_field(_screen.get())->text(), Each.Title);
        const QString Text = maker_editor(_screen.get())->toPlainText();
        EXPECT_TRUE(Text.contains(Each.CoverTitle)) << Text.left(300).toStdString();
        // An unknown or missing theme gives the default theme and its margins.
        const ThemeDefinition& Expected =
            theme_for(Each.TemplateId == "five" ? QStringLiteral("Modern Blue") : DEFAULT_THEME_NAME);
        EXPECT_EQ(Stored.ThemeName, Expected.Name);
        EXPECT_EQ(Stored.MarginLeftCm, Expected.MarginLeftCm);
        EXPECT_EQ(Stored.MarginTopCm, Expected.MarginTopCm);
    }
    EXPECT_EQ(theme_for(QStringLiteral("No Such Theme")).Name, DEFAULT_THEME_NAME);
    EXPECT_EQ(theme_for(DEFAULT_THEME_NAME).MarginLeftCm, 2.5);
}

TEST_F(TemplateProposalScreen, TheToastCountsSampleCharts) {
    screen_with_catalogue();
    ASSERT_TRUE(ProposalMakerProbe::open_from_template(templates(), QStringLiteral("charts")));
    EXPECT_EQ(toast_texts(),
              QStringList{QStringLiteral("Started from \u201cCharts & Figures\u201d. Select sections and click \u26a1 "
                                         "Generate to write them. 3 chart(s) show sample figures \u2014 "
                                         "double-click one to enter your own.")});
}

TEST_F(TemplateProposalScreen, AFailedBuildStoresNothingAndKeepsTheOpenProposal) {
    screen_with_catalogue();
    ASSERT_TRUE(_screen->open_blank_proposal());
    const std::optional<qint64> OpenId = open_record()->Id;
    const int Before = stored_count();
    // The visual folder cannot be made: a file stands in its place.
    QFile Blocker(QDir(temp_home().data_dir()).filePath(QStringLiteral("proposal_visuals")));
    ASSERT_TRUE(QDir().mkpath(temp_home().data_dir()));
    ASSERT_TRUE(Blocker.open(QIODevice::WriteOnly));
    Blocker.close();

    EXPECT_FALSE(ProposalMakerProbe::open_from_template(templates(), QStringLiteral("five")));
    EXPECT_EQ(stored_count(), Before);
    EXPECT_EQ(open_record()->Id, OpenId);
    EXPECT_EQ(
        toast_texts(),
        QStringList{QStringLiteral("Couldn't build the template. Check there is free disk space, then try again.")});
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // A template the catalogue does not hold: false, nothing shown.
    EXPECT_FALSE(ProposalMakerProbe::open_from_template(templates(), QStringLiteral("gone")));
    EXPECT_EQ(toast_texts().size(), 1);
}

TEST_F(TemplateProposalScreen, AnUnreadableCatalogueLeavesThePickerUnopened) {
    const QList<std::pair<const char*, QByteArray>> Cases = {
        {"not json", QByteArray("{\"Templates\": [")},
        {"entry without an id", QByteArray(R"({"Templates": [{"Number": 1, "Name": "N", "Kind": "funder"}]})")},
    };
    for (const auto& [Label, Catalogue] : Cases) {
        SCOPED_TRACE(Label);
        screen_with_catalogue(Catalogue);
        int Opened = 0;
        const ScopedDialogHandlers Picker({.Exec = [&](QDialog&) {
            ++Opened;
            return int(QDialog::Accepted);
        }});
        EXPECT_FALSE(ProposalMakerProbe::run_template_picker(templates()));
        EXPECT_EQ(Opened, 0);
        EXPECT_EQ(toast_texts(), QStringList{LIST_UNREADABLE});
        EXPECT_FALSE(open_record());
        close_maker_screen(_screen);
    }
}

TEST_F(TemplateProposalScreen, GenerateGetsTheSectionsGuidance) {
    screen_with_catalogue();
    EXPECT_EQ(templates().template_section_hint(QStringLiteral("Summary")), QString());
    ASSERT_TRUE(_screen->open_blank_proposal());
    EXPECT_EQ(templates().template_section_hint(QStringLiteral("Summary")), QString());
    ASSERT_TRUE(ProposalMakerProbe::open_from_template(templates(), QStringLiteral("five")));
    const ProposalTemplate Five = *ProposalMakerProbe::services(*_screen).Templates.get_by_id(QStringLiteral("five"));
    for (const QString& Name : {QStringLiteral("Summary"), QStringLiteral("1. Summary"), QStringLiteral("Context")}) {
        EXPECT_EQ(templates().template_section_hint(Name), section_guidance(Five, Name));
        EXPECT_FALSE(templates().template_section_hint(Name).isEmpty());
    }
    EXPECT_TRUE(templates().template_section_hint(QStringLiteral("1. Summary")).contains(QStringLiteral("One page")));
    EXPECT_EQ(templates().template_section_hint(QStringLiteral("Annexes")), QString());
    // A template that left the catalogue gives no guidance.
    ProposalMakerProbe::open(*_screen).edit_record(
        [&](Proposal& Record) { Record.TemplateId = QStringLiteral("gone"); });
    EXPECT_EQ(templates().template_section_hint(QStringLiteral("Summary")), QString());
}

TEST_F(TemplateProposalScreen, ABurstOfEditsGivesOneRefresh) {
    screen_with_catalogue();
    MakerRoles& Roles = ProposalMakerProbe::roles(*_screen);
    auto Counting = std::make_unique<CountingTemplates>(ProposalMakerProbe::document(*_screen), Roles, Roles, Roles);
    CountingTemplates* const Seen = Counting.get();
    ProposalMakerProbe::set_templates(*_screen, std::move(Counting));
    const ContentsFollower* Follower = _screen->findChild<ContentsFollower*>();
    ASSERT_NE(Follower, nullptr);
    // Nothing open: an edit of the empty page starts nothing.
    QTextCursor(maker_editor(_screen.get())->document()).insertText(QStringLiteral("x"));
    EXPECT_FALSE(Follower->is_due());
    ASSERT_TRUE(ProposalMakerProbe::open_from_template(*Seen, QStringLiteral("five")));
    QTRY_COMPARE_WITH_TIMEOUT(Seen->Refreshes, 1, 10000);  // the one the opening gives
    EXPECT_EQ(Seen->Refreshes, 1);

    // The writer types a word at a time, each its own undo step.
    QTextCursor Caret(maker_editor(_screen.get())->document());
    Caret.movePosition(QTextCursor::End);
    QElapsedTimer SinceLast;
    for (int Word = 0; Word < 5; ++Word) {
        Caret.insertText(QStringLiteral(" wells"));
        SinceLast.start();
        QTest::qWait(100);
        // Within 400 ms of the last edit nothing has run yet.
        if (SinceLast.elapsed() < 350) {
            EXPECT_EQ(Seen->Refreshes, 1);
        }
    }
    QTRY_COMPARE_WITH_TIMEOUT(Seen->Refreshes, 2, 10000);
    EXPECT_FALSE(Follower->is_due());
    EXPECT_EQ(Seen->Refreshes, 2);
}

// The Contents numbers follow what moves the pages (the page set-up), not the record's other
// fields: a new title or status numbers nothing again.
TEST_F(TemplateProposalScreen, TheContentsNumbersFollowThePageSetUpAlone) {
    screen_with_catalogue();
    ASSERT_TRUE(ProposalMakerProbe::open_from_template(templates(), QStringLiteral("five")));
    const ContentsFollower* Follower = _screen->findChild<ContentsFollower*>();
    ASSERT_NE(Follower, nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(!Follower->is_due(), 10000);
    OpenProposal& Open = ProposalMakerProbe::open(*_screen);
    Open.edit_record([](Proposal& Record) { Record.Title = QStringLiteral("Boreholes for Ward 7"); });
    Open.edit_record([](Proposal& Record) { Record.Status = QStringLiteral("Submitted"); });
    EXPECT_FALSE(Follower->is_due());
    Open.edit_record([](Proposal& Record) { Record.MarginTopCm += 1.0; });
    EXPECT_TRUE(Follower->is_due());
}

TEST_F(TemplateProposalScreen, ContentsNumbersCountFromThePageAfterTheCover) {
    screen_with_catalogue();
    ASSERT_TRUE(ProposalMakerProbe::open_from_template(templates(), QStringLiteral("five")));
    QTextEdit* const Editor = maker_text_view(_screen.get());
    EditorView& View = ProposalMakerProbe::view(*_screen);
    EXPECT_EQ(templates().refresh_template_contents(), 5);
    ASSERT_EQ(View.cover_page_count(), 1);
    const auto numbers_match = [Editor, &View](int Cover, qsizetype RowCount) {
        QTextDocument* Document = Editor->document();
        const auto Rows = template_document::_contents_rows(*Document);
        EXPECT_EQ(Rows.size(), RowCount);
        int LastPage = 0;
        for (const auto& [Row, Heading] : Rows) {
            QTextBlock Target;
            for (QTextBlock Block = Document->begin(); Block.isValid(); Block = Block.next()) {
                if (Block.blockFormat().headingLevel() == 1 && Block.text() == Heading) {
                    Target = Block;
                }
            }
            ASSERT_TRUE(Target.isValid()) << Heading.toStdString();
            EXPECT_EQ(Row.next().text().trimmed(), QString::number(View.page_of_block(Target) - Cover))
                << Heading.toStdString();
            LastPage = View.page_of_block(Target);
        }
        EXPECT_GE(LastPage, 2);
    };
    // The sections start on the editor's third page, which the Contents lists as page 2.
    numbers_match(1, 5);

    // A proposal without a cover (its first page holds too many words for one): the numbers
    // are the editor's pages.
    QString Body;
    for (int Paragraph = 0; Paragraph < 80; ++Paragraph) {
        Body += QStringLiteral("<p>Our community health workers visit every home in the district each month.</p>");
    }
    Proposal Record = *open_record();
    Record.Id.reset();
    Record.ContentHtml = Body + QStringLiteral("<h1>Contents</h1>") +
                         contents_table_html({QStringLiteral("1. Summary"), QStringLiteral("2. Context")}) +
                         QStringLiteral("<h1>1. Summary</h1>") + Body + QStringLiteral("<h1>2. Context</h1>") + Body;
    ASSERT_TRUE(ProposalMakerProbe::lifecycle(_screen.get()).open_proposal(Record, std::nullopt, true));
    ASSERT_EQ(View.cover_page_count(), 0);
    EXPECT_EQ(templates().refresh_template_contents(), 2);
    numbers_match(0, 2);

    // A document without Contents rows is left alone, its undo history too.
    ASSERT_TRUE(_screen->open_blank_proposal());
    const int UndoSteps = Editor->document()->availableUndoSteps();
    EXPECT_EQ(templates().refresh_template_contents(), 0);
    EXPECT_EQ(Editor->document()->availableUndoSteps(), UndoSteps);
}

// A long title typed into the cover: a moment later the cover is fitted to one printed
// page again, as the PDF fits its copy, in the undo step of the typing.
TEST_F(TemplateProposalScreen, TheCoverSettlesAfterItsTitleGrows) {
    screen_with_catalogue();
    ASSERT_TRUE(ProposalMakerProbe::open_from_template(templates(), QStringLiteral("five")));
    QTextEdit* const Editor = maker_text_view(_screen.get());
    EditorView& View = ProposalMakerProbe::view(*_screen);
    ASSERT_TRUE(QTest::qWaitFor([&View] { return View.is_page_count_settled(); }, 10000));
    ASSERT_EQ(View.cover_page_count(), 1);
    QTextBlock TitleBlock;
    for (QTextBlock Block = Editor->document()->begin(); Block.isValid(); Block = Block.next()) {
        const QString Text = Block.text().trimmed();
        if (!TitleBlock.isValid() && (Text == open_record()->Title || Text == NO_GRANT_CALL_TITLE)) {
            TitleBlock = Block;
        }
    }
    ASSERT_TRUE(TitleBlock.isValid());
    QTextCursor Caret(TitleBlock);
    Caret.movePosition(QTextCursor::EndOfBlock);
    Editor->setTextCursor(Caret);
    Editor->setFocus();
    QTest::keyClicks(Editor, QStringLiteral(": Safe drinking water, sanitation and hygiene for forty-eight government "
                                            "schools and the villages around them in Koraput, Rayagada and "
                                            "Malkangiri districts of southern Odisha, 2026 to 2029, with school "
                                            "water committees, menstrual hygiene corners and a maintenance fund"));
    const QSizeF Area = export_content_size(*open_record());
    const auto cover_height = [Editor, Area] { return cover_height_px(*Editor->document(), Area.width()); };
    EXPECT_TRUE(QTest::qWaitFor([&] { return cover_height() <= Area.height(); }, 10000))
        << "the cover is " << cover_height() << " px tall on a " << Area.height() << " px page";
    EXPECT_TRUE(Editor->toPlainText().contains(QStringLiteral("a maintenance fund")));
    // The PDF prints the cover on one sheet, as the page view settles it.
    Proposal Copy = *open_record();
    Copy.ContentHtml = Editor->toHtml();
    const auto [Printed, PrintedCover] = printed_page_count(Copy);
    EXPECT_EQ(PrintedCover, 1);
    // And the page view shows the sheets the PDF prints, the cover on one of them: a line
    // that fills the printed width wraps alike on the sheet.
    ASSERT_TRUE(
        QTest::qWaitFor([&View] { return View.is_page_count_settled() && !View.is_page_recount_due(); }, 10000));
    View.editor().finish_page_count();
    EXPECT_EQ(View.cover_page_count(), 1);
    EXPECT_EQ(View.editor().page_count(), Printed);
    // One Ctrl+Z takes back the last typing together with the fit made for it.
    const QString Settled = Editor->toHtml();
    Editor->document()->undo();
    EXPECT_NE(Editor->toHtml(), Settled);
}

// A proposal started from a template and written on as a writer writes: in each section, a
// Return after its guide line, a sentence typed with keys and paragraphs pasted, so that
// headings come to stand near the sheets' lower edges. Every guide line shows on its sheet
// and none prints, yet the page view has the sheets the PDF prints, each heading on the
// sheet the print gives it.
TEST_F(TemplateProposalScreen, AWrittenTemplateProposalBreaksOnTheSheetsThePrintBreaks) {
    for (const int Shift : {0, 4, 9}) {
        screen_with_catalogue();
        ASSERT_TRUE(ProposalMakerProbe::open_from_template(templates(), QStringLiteral("five")));
        QTextEdit* const Editor = maker_text_view(_screen.get());
        EditorView& View = ProposalMakerProbe::view(*_screen);
        ASSERT_TRUE(QTest::qWaitFor([&View] { return View.is_page_count_settled(); }, 10000));
        Editor->setFocus();
        for (int Section = 0; Section < 5; ++Section) {
            QTextBlock Guide = Editor->document()->begin();
            for (int Seen = -1; Guide.isValid(); Guide = Guide.next()) {
                if (Guide.text().trimmed().startsWith(TEMPLATE_GUIDE_PREFIX) && ++Seen == Section) break;
            }
            ASSERT_TRUE(Guide.isValid()) << Section;
            QTextCursor Caret(Guide);
            Caret.movePosition(QTextCursor::EndOfBlock);
            Editor->setTextCursor(Caret);
            QTest::keyClick(Editor, Qt::Key_Return);
            QTest::keyClicks(Editor, QStringLiteral("The villages keep the wells. "));
            QStringList Paragraphs;
            for (int Paragraph = 0; Paragraph < 4 + (Section + Shift) % 3; ++Paragraph) {
                Paragraphs.append(QStringLiteral("Each committee meets monthly and keeps a fund for repairs. ")
                                      .repeated(6 + (Section * 11 + Shift * 3 + Paragraph * 5) % 9)
                                      .trimmed());
            }
            QApplication::clipboard()->setText(QStringLiteral("\n") + Paragraphs.join(u'\n'));
            Editor->paste();
        }
        ASSERT_TRUE(
            QTest::qWaitFor([&View] { return View.is_page_count_settled() && !View.is_page_recount_due(); }, 10000));
        View.editor().finish_page_count();

        Proposal Copy = *open_record();
        Copy.ContentHtml = Editor->toHtml();
        const std::unique_ptr<QTextDocument> Printable = build_print_document(Copy);
        Printable->documentLayout()->setPaintDevice(&layout_paint_device());
        int Cover = 0;
        const PageMap Printed = lay_out_printed_pages(*Printable, export_content_size(Copy), Cover, &Copy);
        ASSERT_GE(Printed.sheet_count(), 6) << Shift;
        EXPECT_EQ(Printed.sheet_count(), printed_page_count(Copy).first) << Shift;
        EXPECT_EQ(View.editor().page_count(), Printed.sheet_count()) << Shift;
        const auto heading_sheets = [](const QTextDocument& Document, const PageMap& Sheets) {
            QStringList Found;
            for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next()) {
                if (Block.blockFormat().headingLevel() > 0) {
                    Found.append(Block.text() + QStringLiteral(" on ") + QString::number(Sheets.sheet_of_block(Block)));
                }
            }
            return Found;
        };
        EXPECT_EQ(heading_sheets(*Editor->document(), PageMap(View.editor().page_starts())).join(u'\n').toStdString(),
                  heading_sheets(*Printable, Printed).join(u'\n').toStdString())
            << Shift;
        close_maker_screen(_screen);
    }
}

// Keys typed into the cover that leave each of its lines where it was (a word added to a
// short line, a letter mended) leave the cover's fit alone: the settling pass, which walks the
// whole document, runs only once the cover's lines change.
TEST_F(TemplateProposalScreen, TheCoverIsSettledAgainOnlyWhenItsLinesChange) {
    int Settled = 0;
    ASSERT_TRUE(open_five_counting_settlings(Settled));
    QTextEdit* const Editor = maker_text_view(_screen.get());
    EditorView& View = ProposalMakerProbe::view(*_screen);
    QTimer* const Pause = ProposalMakerProbe::cover_edit_timer(*_screen);
    // A cover line with room for a few more letters.
    QTextBlock Short;
    for (QTextBlock Block = Editor->document()->begin();
         Block.isValid() && View.cover_page_count() == 1 && Block.position() < cover_end_position(*Editor->document());
         Block = Block.next()) {
        const QTextLayout* Lines = Block.layout();
        if (!Short.isValid() && Lines != nullptr && Lines->lineCount() == 1 && Block.text().size() > 4 &&
            Lines->lineAt(0).naturalTextWidth() < Editor->document()->textWidth() / 2) {
            Short = Block;
        }
    }
    ASSERT_TRUE(Short.isValid());
    const auto type_at_end = [&](const QTextBlock& Block, const QString& Text) {
        QTextCursor Caret(Block);
        Caret.movePosition(QTextCursor::EndOfBlock);
        Editor->setTextCursor(Caret);
        Editor->setFocus();
        QTest::keyClicks(Editor, Text);
        EXPECT_TRUE(Pause->isActive());
        EXPECT_TRUE(QTest::qWaitFor([Pause] { return !Pause->isActive(); }, 10000));
    };
    type_at_end(Short, QStringLiteral(" 2026"));
    type_at_end(Short, QStringLiteral("-27"));
    EXPECT_EQ(Settled, 0) << "the cover's lines stayed as they were";
    type_at_end(Short, QStringLiteral(": with the school water committees of Koraput, Rayagada and Malkangiri, and "
                                      "a maintenance fund held by the gram panchayats"));
    EXPECT_EQ(Settled, 1) << "the line grew into more";
}

// A settling that finds nothing to change, in the undo step it joins, tells no change of the
// text: after a pause in typing on the cover, and after a command that tells the pages' structure
// changed once its own step is closed (the header and footer changed, a chart redrawn). The
// empty step told one, and everything that follows the text (the page count, the donor's
// requirements, the section list) went over the whole document again. Every change told is one
// the text had (the Contents' numbers may follow a longer line).
TEST_F(TemplateProposalScreen, ASettlingThatChangesNothingTellsNoChange) {
    int Settled = 0;
    ASSERT_TRUE(open_five_counting_settlings(Settled, false));
    QTextEdit* const Editor = maker_text_view(_screen.get());
    OpenProposal& Open = ProposalMakerProbe::open(_screen.get());
    QTimer* const Pause = ProposalMakerProbe::cover_edit_timer(*_screen);
    const std::pair<const char*, std::function<void()>> Roads[] = {
        {"a pause on the cover",
         [&] {
             QTextCursor Caret(Editor->document()->firstBlock());
             Caret.movePosition(QTextCursor::EndOfBlock);
             Editor->setTextCursor(Caret);
             Editor->setFocus();
             QTest::keyClicks(Editor,
                              QStringLiteral(" for the school water committees of Koraput, Rayagada and Malkangiri"));
             ASSERT_TRUE(Pause->isActive());
         }},
        {"a command's structure told", [&] { Open.tell_structure_changed(); }},
    };
    for (const auto& [Name, Road] : Roads) {
        SCOPED_TRACE(Name);
        const int Before = Settled;
        // The keys typed on the first road are changes the text had.
        QSignalSpy Told(&Open, &OpenProposal::TextChanged);
        QSignalSpy Changes(Editor->document(), &QTextDocument::contentsChange);
        Road();
        ASSERT_TRUE(QTest::qWaitFor([Pause] { return !Pause->isActive(); }, 10000));
        QApplication::processEvents();
        ASSERT_EQ(Settled, Before + 1);
        EXPECT_EQ(Told.count(), Changes.count());
    }
}

// First pages settled while the writer's edits in the body wait for their pause (a command's
// settling, a long import's sections written one after another): the pause finds the cover
// as it was settled and leaves it alone. It settled the whole document again, the cover's
// lines never measured while an edit waited.
TEST_F(TemplateProposalScreen, EditsBelowTheCoverWaitingWhenItIsSettledDoNotSettleItAgain) {
    int Settled = 0;
    ASSERT_TRUE(open_five_counting_settlings(Settled));
    QTextEdit* const Editor = maker_text_view(_screen.get());
    QTimer* const Pause = ProposalMakerProbe::cover_edit_timer(*_screen);
    QTextCursor Caret(Editor->document()->lastBlock());
    Caret.movePosition(QTextCursor::EndOfBlock);
    Editor->setTextCursor(Caret);
    Editor->setFocus();
    QTest::keyClicks(Editor, QStringLiteral(" The committees"));
    ASSERT_TRUE(Pause->isActive());
    ASSERT_TRUE(ProposalMakerProbe::layout(*_screen).settle_first_pages(false));
    QTest::keyClicks(Editor, QStringLiteral(" meet monthly."));
    ASSERT_TRUE(QTest::qWaitFor([Pause] { return !Pause->isActive(); }, 10000));
    QTest::qWait(50);
    EXPECT_EQ(Settled, 1) << "only the command's own settling";

    // An edit of the cover made while the body's edits wait is still settled at its pause.
    QTest::keyClicks(Editor, QStringLiteral(" Twice."));
    ASSERT_TRUE(ProposalMakerProbe::layout(*_screen).settle_first_pages(false));
    QTextCursor(Editor->document()->firstBlock())
        .insertText(QStringLiteral("A much longer first line of the cover that runs on and on over the page "
                                   "and onto more lines than it had before it was written "));
    ASSERT_TRUE(QTest::qWaitFor([Pause] { return !Pause->isActive(); }, 10000));
    QTest::qWait(50);
    EXPECT_EQ(Settled, 3) << "the cover's edit settled at its pause";
}

// ---- Applying a template to the open proposal ------------------------------------------------

namespace {

// A hand-written proposal: a section of the template under other words, one of the writer's
// own, and the "Goals" section.
const QString WRITTEN_HTML = QStringLiteral(
    "<h1>Goals</h1><p>Twelve wells.</p><h1>Our story</h1><p>Since 2004.</p><h1>Executive Summary</h1><p>Brief.</p>");

// The stored HTML without the body element's default font, which follows the theme.
QString without_body_style(QString Html) {
    static const QRegularExpression Body(QStringLiteral("<body[^>]*>"));
    return Html.replace(Body, QStringLiteral("<body>"));
}

class TemplateApplyScreen : public TemplateProposalScreen {
protected:
    // Opens a stored proposal holding Html, with the given header and footer.
    void open_written(const QString& Html = WRITTEN_HTML, const QString& Header = QStringLiteral("Our header"),
                      const QString& Footer = QString(), const QString& Title = QStringLiteral("Wells")) {
        Proposal Record;
        Record.Title = Title;
        Record.ContentHtml = Html;
        Record.HeaderText = Header;
        Record.FooterText = Footer;
        Record.ShowPageNumbers = false;
        Record.PreserveSourceFormatting = true;
        Record.CustomSectionNames = {QStringLiteral("Our story"), QStringLiteral("Methods")};
        Record.Id = store_proposal(Record);
        ASSERT_TRUE(ProposalMakerProbe::lifecycle(_screen.get()).open_proposal(Record, std::nullopt, false));
    }
    Proposal stored() { return *ProposalRepository().get_by_id(*open_record()->Id); }
    QList<ProposalVersion> versions() {
        return ProposalMakerProbe::written_versions(_screen.get(), *open_record()->Id);
    }
    QTextEdit* editor() { return maker_text_view(_screen.get()); }
    EditorView& view() { return ProposalMakerProbe::view(*_screen); }
};

}  // namespace

TEST_F(TemplateApplyScreen, ThePickerMarksTheSectionsAndAppliesAsOneUndoStep) {
    screen_with_catalogue();
    open_written();
    const QString Before = editor()->toHtml();
    const QStringList NamesBefore = open_record()->CustomSectionNames;
    const ScopedDialogHandlers Picker({.Exec = [&](QDialog& Dialog) {
        auto& Shown = dynamic_cast<TemplatePickerDialog&>(Dialog);
        QTest::keyClicks(Shown.search_field(), QStringLiteral("Five"));
        // Summary and Goals are there, the rest would be added.
        const QString Structure = Shown.structure_label()->text();
        EXPECT_EQ(Structure.count(QStringLiteral("\u2713")), 2) << Structure.toStdString();
        EXPECT_EQ(Structure.count(QStringLiteral("\uff0b")), 3) << Structure.toStdString();
        EXPECT_EQ(Shown.use_button()->text(), template_picker::APPLY_LABEL);
        EXPECT_TRUE(Structure.contains(QStringLiteral("Apply to this proposal keeps every word you have written")));
        EXPECT_EQ(Shown.apply_summary_label()->text(),
                  QStringLiteral("Applying keeps your 2 matching section(s) as written and adds 3. One Ctrl+Z takes it "
                                 "back."));
        Shown.use_button()->click();
        return Shown.result();
    }});
    ASSERT_FALSE(editor()->document()->isUndoAvailable());
    EXPECT_TRUE(ProposalMakerProbe::run_template_picker(templates()));

    const Proposal Stored = stored();
    EXPECT_EQ(Stored.TemplateId, QStringLiteral("five"));
    EXPECT_EQ(Stored.ThemeName, QStringLiteral("Modern Blue"));
    EXPECT_EQ(Stored.MarginLeftCm, theme_for(QStringLiteral("Modern Blue")).MarginLeftCm);
    EXPECT_EQ(Stored.HeaderText, QStringLiteral("Our header"));  // the writer's stays
    EXPECT_EQ(Stored.FooterText, QStringLiteral("Confidential"));
    EXPECT_TRUE(Stored.ShowPageNumbers);
    EXPECT_FALSE(Stored.PreserveSourceFormatting);
    EXPECT_EQ(Stored.CustomSectionNames.mid(0, 2),
              (QStringList{QStringLiteral("Our story"), QStringLiteral("Methods")}));
    EXPECT_TRUE(Stored.ContentHtml.contains(QStringLiteral("Twelve wells.")));
    const QList<ProposalVersion> Versions = versions();
    ASSERT_FALSE(Versions.isEmpty());
    EXPECT_EQ(Versions.first().Label, QStringLiteral("Before applying the \u201cFive Sections\u201d template"));
    EXPECT_EQ(Versions.first().Trigger, VERSION_TRIGGER_AUTO_TEMPLATE);
    EXPECT_EQ(toast_texts(),
              QStringList{QStringLiteral(
                  "Applied \u201cFive Sections\u201d: kept 2 section(s) as written, added 3, re-ordered 4 to match the "
                  "template, sized the cover to fill page 1. Restyled to Modern Blue: body text Arial 12 pt. Ctrl+Z "
                  "takes the document back; the "
                  "version before is in Version History.")});
    EXPECT_EQ(editor()->document()->firstBlock().text().isEmpty(), false);

    // The Contents numbers the new pages give, written a moment later, join the apply's step.
    const QString Applied = editor()->toHtml();
    templates().refresh_template_contents();
    EXPECT_NE(editor()->toHtml(), Applied) << "no Contents numbers were written";

    // One Ctrl+Z takes the whole apply back (the first pages settled after it and the numbers
    // joined its step): the body's default font is the theme's now; the document itself is as
    // it was, and so is the template the record names. Ctrl+Y applies it again.
    editor()->document()->undo();
    EXPECT_FALSE(editor()->document()->isUndoAvailable());
    EXPECT_EQ(without_body_style(editor()->toHtml()), without_body_style(Before));
    EXPECT_TRUE(open_record()->TemplateId.isEmpty());
    EXPECT_EQ(open_record()->CustomSectionNames, NamesBefore);
    editor()->document()->redo();
    EXPECT_EQ(open_record()->TemplateId, QStringLiteral("five"));
}

TEST_F(TemplateApplyScreen, RefusalsAndAFailedApplyLeaveTheProposalAsItWas) {
    screen_with_catalogue();
    // With no proposal open, applying starts one from the template.
    EXPECT_TRUE(ProposalMakerProbe::apply_template_to_current(templates(), QStringLiteral("five")));
    EXPECT_EQ(open_record()->TemplateId, QStringLiteral("five"));
    toast_texts();
    close_maker_screen(_screen);

    screen_with_catalogue();
    open_written();
    ProposalMakerProbe::saving(_screen.get()).save_now();
    const QString Before = editor()->toHtml();
    const Proposal StoredBefore = stored();
    EXPECT_FALSE(ProposalMakerProbe::apply_template_to_current(templates(), QStringLiteral("gone")));
    EXPECT_TRUE(toast_texts().isEmpty());

    // An import writing into the document: refused before anything is stored.
    class Importing : public NullImport {
    public:
        using NullImport::NullImport;
        ImportState state() const override {
            ImportState State = NullImport::state();
            State.IsWriting = true;
            return State;
        }
    };
    ProposalMakerProbe::set_import(*_screen, std::make_unique<Importing>(ProposalMakerProbe::open(*_screen)));
    EXPECT_FALSE(ProposalMakerProbe::apply_template_to_current(templates(), QStringLiteral("charts")));
    EXPECT_EQ(toast_texts(),
              QStringList{QStringLiteral("Wait for \u26a1 Generate to finish, then apply the template.")});
    EXPECT_TRUE(versions().isEmpty());
    EXPECT_EQ(editor()->toHtml(), Before);
    ProposalMakerProbe::set_import(*_screen, std::make_unique<NullImport>(ProposalMakerProbe::open(*_screen)));

    // The visual store cannot write: the partial step is undone, no field changes.
    const QString Visuals = QDir(temp_home().data_dir()).filePath(QStringLiteral("proposal_visuals"));
    ASSERT_TRUE(QDir(Visuals).removeRecursively());
    QFile Blocker(Visuals);
    ASSERT_TRUE(Blocker.open(QIODevice::WriteOnly));
    Blocker.close();
    EXPECT_FALSE(ProposalMakerProbe::apply_template_to_current(templates(), QStringLiteral("charts")));
    EXPECT_EQ(toast_texts().last(),
              QStringLiteral("Couldn't apply the template. Your proposal is unchanged in Version History; check there "
                             "is free disk space, then try again."));
    EXPECT_EQ(editor()->toHtml(), Before);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    const Proposal After = stored();
    EXPECT_EQ(After.ThemeName, StoredBefore.ThemeName);
    EXPECT_EQ(After.TemplateId, StoredBefore.TemplateId);
    EXPECT_EQ(After.FooterText, StoredBefore.FooterText);
    EXPECT_EQ(After.ShowPageNumbers, StoredBefore.ShowPageNumbers);
    EXPECT_EQ(After.CustomSectionNames, StoredBefore.CustomSectionNames);
    ASSERT_EQ(versions().size(), 1);
    EXPECT_EQ(versions().first().Label, QStringLiteral("Before applying the \u201cCharts & Figures\u201d template"));
    // The next autosave stores the document as it was.
    ProposalMakerProbe::saving(_screen.get()).save_now();
    EXPECT_EQ(stored().ContentHtml, After.ContentHtml);
}

TEST_F(TemplateApplyScreen, TheSummaryToastRows) {
    screen_with_catalogue();
    // An untitled proposal gets the placeholder title on its new cover; the chart template's
    // unknown theme is Classic; a sample chart is counted.
    open_written(QStringLiteral("<h1>Results</h1><p>Good.</p>"), QString(), QString(),
                 QStringLiteral("Untitled Proposal"));
    // Written twice after the proposal was opened (opening merges what it finds).
    ProposalTextEdits(*editor()->document())
        .insert_heading_and_body(editor()->document()->characterCount() - 1, QStringLiteral("Results"), 1,
                                 QStringLiteral("Again."));
    ASSERT_TRUE(ProposalMakerProbe::apply_template_to_current(templates(), QStringLiteral("charts")));
    EXPECT_TRUE(editor()->toPlainText().contains(NO_GRANT_CALL_TITLE));
    const QString Toast = toast_texts().value(0);
    EXPECT_TRUE(Toast.startsWith(QStringLiteral(
        "Applied \u201cCharts & Figures\u201d: kept 1 section(s) as written, added 0, merged 1 duplicate section(s)")))
        << Toast.toStdString();
    EXPECT_TRUE(Toast.contains(QStringLiteral(". Restyled to Classic: body text ") +
                               theme_for(QStringLiteral("Classic")).BodyFontFamily + QStringLiteral(" 12 pt. Ctrl+Z")));
    EXPECT_FALSE(Toast.contains(QStringLiteral("sample figures")));  // the writer's section kept no chart
    EXPECT_EQ(stored().HeaderText, QStringLiteral("{title}"));
}

// Applied with the caret at the end of a long proposal, the template leaves the view at the
// top of the document, where its changes begin: the cover and Contents.
TEST_F(TemplateApplyScreen, ApplyingLeavesTheViewAtTheTop) {
    screen_with_catalogue();
    QString Html = QStringLiteral("<h1>Executive Summary</h1>");
    for (int Each = 0; Each < 60; ++Each) {
        Html += QStringLiteral(
            "<p>Twelve wells were dug by the village water committees in the first dry season, "
            "each with a caretaker trained to mend its pump.</p>");
    }
    Html += QStringLiteral("<h1>Goals</h1><p>Clean water.</p>");
    open_written(Html);
    _screen->resize(1280, 800);
    _screen->show();
    QApplication::setActiveWindow(_screen.get());
    QTextCursor End(editor()->document());
    End.movePosition(QTextCursor::End);
    view().set_caret(End);
    view().show_caret();
    ASSERT_GT(editor()->verticalScrollBar()->value(), 0);
    ASSERT_TRUE(ProposalMakerProbe::apply_template_to_current(templates(), QStringLiteral("five")));
    QApplication::processEvents();
    EXPECT_EQ(editor()->textCursor().position(), 0);
    EXPECT_LT(view().caret_rect(QTextCursor(editor()->document())).top(), editor()->viewport()->height() / 4);
}
