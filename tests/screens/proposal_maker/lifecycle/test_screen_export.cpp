// The Export command as a writer uses it: the menu under the button, the checks before a
// file is asked for (length, then the warnings in their order), the version written first,
// and what is told when the file cannot be written.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <memory>

#include "desktop/shortcuts.h"
#include "models/proposal.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/import/import_feature.h"
#include "screens/proposal_maker/lifecycle/autosave.h"
#include "screens/proposal_maker/lifecycle/export_command.h"
#include "screens/proposal_maker/lifecycle/pickers.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/panel/donor_reqs_controller.h"
#include "screens/proposal_maker/proposal_text_edits.h"
#include "screens/proposal_maker/screen.h"
#include "services/donor_export/exporters.h"
#include "services/exporters/export_worker.h"
#include "services/import/plan/import_matcher.h"
#include "services/visuals/document_visuals.h"
#include "storage/repositories/proposal_repository.h"
#include "tests/support/maker_screen.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/proposal_maker_probe.h"
#include "tests/support/proposal_text.h"
#include "tests/support/temp_home.h"
#include "tests/support/visual_specs.h"
#include "widgets/dialogs.h"
#include "widgets/feedback.h"
#include "widgets/reveal.h"

namespace {

// The maker without importing, counting the import reports it was asked to open.
class ReportCountingImport : public NullImport {
public:
    using NullImport::NullImport;
    int ReportsOpened = 0;
    void open_report() override { ++ReportsOpened; }
};

// Appends a chart drawn by the data folder's visual store for each entry of IsSample: one
// still showing sample figures for true, one of the writer's own figures for false.
void append_charts(ProposalEditor& Editor, const QList<bool>& IsSample) {
    const VisualStore Store;
    QTextCursor Cursor(Editor.document());
    Cursor.movePosition(QTextCursor::End);
    for (const bool Each : IsSample) {
        VisualSpec Spec = visual_specs::typical(VISUAL_BAR);
        Spec.IsSample = Each;
        Cursor.insertHtml(visual_image_html(Store.render(Spec, visual_specs::test_theme()).second, Spec));
    }
}

// Every box the export shows, in order, as "title: text"; Answers picks the button to
// press by its text for each box in turn (missing: the first button). The export menu is
// answered with its TXT row.
struct BoxLog {
    QStringList Seen;
    QStringList Answers;
    QStringList SaveCaptions;
    QString SavePath;

    DialogHandlers handlers() {
        DialogHandlers Handlers;
        Handlers.Exec = [this](QDialog& Dialog) {
            auto* Box = qobject_cast<QMessageBox*>(&Dialog);
            if (Box == nullptr) {
                return int(QDialog::Rejected);
            }
            Seen.append(Box->windowTitle() + QStringLiteral(": ") + Box->text());
            const QString Answer = Answers.isEmpty() ? QString() : Answers.takeFirst();
            for (QAbstractButton* Button : Box->buttons()) {
                if (Answer.isEmpty() || Button->text().remove(QLatin1Char('&')) == Answer) {
                    Button->click();
                    break;
                }
            }
            return 0;
        };
        Handlers.SaveFile = [this](QWidget*, const QString& Caption, const QString& Dir, const QString&) {
            SaveCaptions.append(Caption + QStringLiteral(" | ") + Dir);
            return SavePath;
        };
        Handlers.Menu = [](QMenu& Menu, const QPoint&) { return trigger_export_row(Menu, QStringLiteral("txt")); };
        return Handlers;
    }
};

QString words(int Count) {
    return QStringLiteral("word ").repeated(Count).trimmed();
}

// Presses "Export ▾" as a person would; the installed menu handler picks the row. The
// requirements may be judged and the file is written on a worker: this waits until an export
// that started has reported.
void press_export(QWidget* Screen) {
    QPushButton* Export = button_labelled(Screen, QStringLiteral("Export \u25BE"));
    ASSERT_NE(Export, nullptr);
    QTest::mouseClick(Export, Qt::LeftButton);
    const auto* Line = Screen->findChild<QLabel*>(QStringLiteral("ProposalAiActionLabel"));
    ASSERT_NE(Line, nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(running_export_count() == 0 && !Line->text().startsWith(QStringLiteral("Exporting")) &&
                                 !Line->text().startsWith(QStringLiteral("Checking")),
                             30000);
}

class ExportCommandTest : public TempHomeTest {
protected:
    void TearDown() override {
        close_maker_screen(_screen);
        QApplication::processEvents();
        TempHomeTest::TearDown();
    }

    // A screen whose profile has a name, with a blank proposal open.
    ProposalMakerScreen* make_screen() {
        _screen = std::make_unique<ProposalMakerScreen>();
        auto Import = std::make_unique<ReportCountingImport>(ProposalMakerProbe::open(_screen));
        _import = Import.get();
        ProposalMakerProbe::set_import(*_screen, std::move(Import));
        open_blank_for_named_profile(*_screen, QStringLiteral("Green Fields Trust"));
        return _screen.get();
    }

    // The texts of the toasts on the screen, oldest first.
    QStringList toast_texts() const { return maker_toast_texts(_screen.get()); }

    std::unique_ptr<ProposalMakerScreen> _screen;
    // The screen's import, owned by the screen.
    ReportCountingImport* _import = nullptr;
};

}  // namespace

TEST_F(ExportCommandTest, ExportMenuListsSevenRowsUnderTheButton) {
    register_exporters();
    ProposalMakerScreen* Maker = make_screen();
    QStringList Rows;
    DialogHandlers Handlers;
    Handlers.Menu = [&Rows](QMenu& Menu, const QPoint&) -> QAction* {
        for (QAction* Row : Menu.actions()) {
            Rows.append(Row->text());
        }
        return nullptr;
    };
    const ScopedDialogHandlers Scope(Handlers);
    press_export(Maker);
    EXPECT_EQ(Rows, QStringList({"DOCX \u2014 Client editing", "DOC \u2014 Word file under a .doc name",
                                 "HTML \u2014 Website proposal", "JSON \u2014 API integration",
                                 "Markdown \u2014 GitHub/Documentation", "PDF \u2014 Final signed copy",
                                 "TXT \u2014 Email"}));
}

TEST_F(ExportCommandTest, ThePrintKeyOpensTheMenuWithItsFirstFormatActive) {
    register_exporters();
    ProposalMakerScreen* Maker = make_screen();
    Maker->show();
    QApplication::setActiveWindow(Maker);
    ASSERT_TRUE(QTest::qWaitForWindowActive(Maker));
    QString Active;
    bool IsShown = false;
    DialogHandlers Handlers;
    Handlers.Menu = [&](QMenu& Menu, const QPoint&) -> QAction* {
        IsShown = true;
        Active = Menu.activeAction() != nullptr ? Menu.activeAction()->text() : QString();
        return nullptr;
    };
    const ScopedDialogHandlers Scope(Handlers);
    QTest::keySequence(QApplication::focusWidget() ? QApplication::focusWidget() : Maker, key_sequence(Action::EXPORT));
    EXPECT_TRUE(IsShown);
    EXPECT_EQ(Active, QStringLiteral("DOCX \u2014 Client editing"));
}

// The catalogue's short formats (a letter of inquiry, a concept note) are meant to be short:
// below their own length the writer is asked, never refused; the usual floor holds for the
// rest.
TEST_F(ExportCommandTest, AShortFormatOfTheCatalogueIsAskedAboutNeverRefused) {
    const struct {
        const char* Length;
        int Least;
    } Formats[] = {{"1\u20133 pages", 200},
                   {"2-4 pages", 400},
                   {"5 pages", 999},
                   {"10\u201315 pages", 1000},
                   {"Online application with attachments", 1000}};
    for (const auto& Each : Formats) {
        EXPECT_EQ(least_words_of_format(QString::fromUtf8(Each.Length)), Each.Least) << Each.Length;
    }
    register_exporters();
    ProposalMakerScreen* Maker = make_screen();
    BoxLog Log;
    const ScopedDialogHandlers Scope(Log.handlers());
    maker_text_view(Maker)->setPlainText(words(262));
    const struct {
        const char* TemplateId;
        QStringList Answers;
        QStringList Seen;
        bool IsFileAsked;
    } Cases[] = {
        {"letter-of-inquiry", {}, {}, true},
        {"concept-note",
         {QStringLiteral("No")},
         {QStringLiteral("Proposal Short: The proposal has 262 words, less than its format usually holds (about "
                         "400). Export anyway?")},
         false},
        {"concept-note",
         {QStringLiteral("Yes")},
         {QStringLiteral("Proposal Short: The proposal has 262 words, less than its format usually holds (about "
                         "400). Export anyway?")},
         true},
        {"standard-grant-proposal",
         {},
         {QStringLiteral("Proposal Too Short: Nothing was exported: the proposal has 262 words and an export needs "
                         "at least 1,000.")},
         false},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.TemplateId);
        ProposalMakerProbe::open(Maker).edit_record(
            [&](Proposal& Record) { Record.TemplateId = QString::fromUtf8(Case.TemplateId); });
        Log.Seen.clear();
        Log.SaveCaptions.clear();
        Log.Answers = Case.Answers;
        press_export(Maker);
        EXPECT_EQ(Log.Seen, Case.Seen);
        EXPECT_EQ(!Log.SaveCaptions.isEmpty(), Case.IsFileAsked);
    }
}

TEST_F(ExportCommandTest, ExportChecksLengthFileAndWritesAVersionFirst) {
    register_exporters();
    ProposalMakerScreen* Maker = make_screen();
    ProposalMakerProbe::open(Maker).edit_record(
        [&](Proposal& Record) { Record.Title = QStringLiteral("Water / Sanitation: 2026"); });
    BoxLog Log;
    Log.SavePath = home() + QStringLiteral("/out.txt");
    const ScopedDialogHandlers Scope(Log.handlers());

    QTextEdit* Editor = maker_text_view(Maker);
    // Too short: the box says that nothing was exported, and why; no file is asked for.
    const struct {
        int Words;
        QString Seen;
    } Short[] = {
        {999,
         "Proposal Too Short: Nothing was exported: the proposal has 999 words and an export needs at least "
         "1,000."},
        {1, "Proposal Too Short: Nothing was exported: the proposal has 1 word and an export needs at least 1,000."},
    };
    for (const auto& Case : Short) {
        Editor->setPlainText(words(Case.Words));
        Log.Seen.clear();
        press_export(Maker);
        EXPECT_EQ(Log.Seen, QStringList({Case.Seen}));
        EXPECT_TRUE(Log.SaveCaptions.isEmpty());
    }
    // A donor's own form is as long as the donor asks, in every format: the file is asked for.
    ProposalMakerProbe::open(Maker).edit_record(
        [&](Proposal& Record) { Record.ImportKind = QStringLiteral("template"); });
    Editor->setPlainText(words(228));
    Log.Seen.clear();
    Log.SavePath.clear();
    press_export(Maker);
    EXPECT_TRUE(Log.Seen.isEmpty()) << Log.Seen.join(u'\n').toStdString();
    EXPECT_EQ(Log.SaveCaptions.size(), 1);
    ProposalMakerProbe::open(Maker).edit_record([&](Proposal& Record) { Record.ImportKind.clear(); });
    Log.SaveCaptions.clear();
    Log.SavePath = home() + QStringLiteral("/out.txt");

    Editor->setPlainText(words(1000));
    Log.Seen.clear();
    Log.SavePath.clear();  // cancelled
    press_export(Maker);
    // The suggested name stands in the export folder, never in the working folder.
    EXPECT_EQ(Log.SaveCaptions,
              QStringList({QStringLiteral("Export as TXT | ") +
                           QDir(picker_start_folder(FileKind::Export)).filePath("Water - Sanitation- 2026.txt")}));
    EXPECT_TRUE(ProposalMakerProbe::written_versions(Maker, *ProposalMakerProbe::open(Maker).record()->Id).isEmpty());

    Log.SavePath = home() + QStringLiteral("/out.txt");
    press_export(Maker);
    EXPECT_TRUE(Log.Seen.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(Log.SavePath));
    const QList<ProposalVersion> Versions =
        ProposalMakerProbe::written_versions(Maker, *ProposalMakerProbe::open(Maker).record()->Id);
    ASSERT_EQ(Versions.size(), 1);
    EXPECT_EQ(Versions[0].Label, QStringLiteral("As exported to TXT"));
    EXPECT_EQ(Versions[0].Trigger, VERSION_TRIGGER_AUTO_EXPORT);
    ASSERT_EQ(toast_texts().size(), 1);
    EXPECT_TRUE(toast_texts().first().contains(QStringLiteral("Exported \"out.txt\"")));
    bool HasReveal = false;
    for (QPushButton* Button : Maker->findChildren<Toast*>().first()->findChildren<QPushButton*>()) {
        HasReveal |= Button->text() == REVEAL_ACTION_LABEL;
    }
    EXPECT_TRUE(HasReveal);

    // A folder that is not there: the error box, the version stays, no new toast.
    Log.SavePath = home() + QStringLiteral("/missing/out.txt");
    press_export(Maker);
    ASSERT_EQ(Log.Seen.size(), 1);
    EXPECT_TRUE(Log.Seen.first().startsWith(QStringLiteral(
        "Export: Couldn't export this proposal as TXT.\n\nThe file could not be written.\n\nCheck that the folder")));
    EXPECT_EQ(ProposalMakerProbe::written_versions(Maker, *ProposalMakerProbe::open(Maker).record()->Id).size(), 2);
    EXPECT_EQ(toast_texts().size(), 1);
}

// A section the writer has typed into is not empty, whatever marker the import left on it.
TEST_F(ExportCommandTest, ASectionWithTextIsNotCountedEmpty) {
    register_exporters();
    ProposalMakerScreen* Maker = make_screen();
    ImportPlan Plan;
    PlanItem Typed, Untouched;
    Typed.SourceId = QStringLiteral("s1");
    Untouched.SourceId = QStringLiteral("s2");
    Typed.Marker = Untouched.Marker = MARKER_EMPTY;
    Plan.Items = {Typed, Untouched};
    ProposalMakerProbe::open(Maker).set_import_plan(Plan);
    maker_editor(Maker)->setHtml(QStringLiteral("<h1><a name=\"tm-sec-s1\">1. Summary</a></h1>"
                                                "<p><a name=\"tm-slot-s1--1\">\u200B</a>") +
                                 words(1000) +
                                 QStringLiteral("</p><h1><a name=\"tm-sec-s2\">2. Budget</a></h1>"
                                                "<p><a name=\"tm-slot-s2--1\">\u200B</a></p>"));
    BoxLog Log;
    Log.Answers = {"Review"};
    Log.SavePath = home() + QStringLiteral("/counted.txt");
    const ScopedDialogHandlers Scope(Log.handlers());
    press_export(Maker);
    EXPECT_EQ(Log.Seen, QStringList({"Imported proposal not fully checked: 1 empty section(s). Export anyway? "
                                     "Markers and frames never print."}));
}

TEST_F(ExportCommandTest, ExportWarningsComeInOrderAndAnyNoStops) {
    register_exporters();
    const QString Donor = QStringLiteral(
        "Pending Donor Requirements: 1 donor requirement(s) are not yet met. Export "
        "anyway?");
    const QString Imported = QStringLiteral(
        "Imported proposal not fully checked: 1 section(s) to cross-check \u00B7 1 empty section(s). Export anyway? "
        "Markers and frames never print.");
    const QString Samples = QStringLiteral(
        "Sample Figures in Charts: 2 chart(s) still show the template's SAMPLE figures (marked \u201CSample "
        "data\u201D). "
        "Double-click a chart to enter your own. Export anyway?");
    const QString Placeholders = QStringLiteral(
        "Unfilled Placeholders: 1 placeholder(s) like [Project title] are still unfilled (shown in red in the "
        "editor). Export anyway?");
    const struct {
        QStringList Answers;
        QStringList Seen;
        bool IsWritten;
        int ReportOpened;
    } Cases[] = {
        {{"Yes", "Export anyway", "Yes", "Yes"}, {Donor, Imported, Samples, Placeholders}, true, 0},
        {{"No"}, {Donor}, false, 0},
        {{"Yes", "Review"}, {Donor, Imported}, false, 1},
        {{"Yes", "Export anyway", "No"}, {Donor, Imported, Samples}, false, 0},
        {{"Yes", "Export anyway", "Yes", "No"}, {Donor, Imported, Samples, Placeholders}, false, 0},
    };
    for (const auto& Case : Cases) {
        ProposalMakerScreen* Maker = make_screen();
        GrantCall Call;
        Call.Checklist = {make_checklist_item(QStringLiteral("Audited accounts for three years"),
                                              QStringLiteral("Documents"), QStringLiteral("pending"), QString(),
                                              false)};
        ProposalMakerProbe::open(Maker).set_grant_call(Call);
        ImportPlan Plan;
        PlanItem Review, Empty, Checked;
        Review.Marker = MARKER_REVIEW;
        Empty.Marker = MARKER_EMPTY;
        Checked.Marker = MARKER_REVIEW;
        Checked.IsChecked = true;
        Plan.Items = {Review, Empty, Checked};
        ProposalMakerProbe::open(Maker).set_import_plan(Plan);
        // The warning names a placeholder the proposal holds.
        maker_editor(Maker)->setPlainText(words(1000) + QStringLiteral(" [Project title]"));
        append_charts(*maker_editor(Maker), {true, false, true});
        BoxLog Log;
        Log.Answers = Case.Answers;
        Log.SavePath = home() + QStringLiteral("/ordered.txt");
        QFile::remove(Log.SavePath);
        const ScopedDialogHandlers Scope(Log.handlers());
        press_export(Maker);
        EXPECT_EQ(Log.Seen, Case.Seen) << Case.Answers.join(',').toStdString();
        EXPECT_EQ(QFileInfo::exists(Log.SavePath), Case.IsWritten);
        EXPECT_EQ(ProposalMakerProbe::written_versions(Maker, *ProposalMakerProbe::open(Maker).record()->Id).size(),
                  Case.IsWritten ? 1 : 0);
        EXPECT_EQ(_import->ReportsOpened, Case.ReportOpened);
        _screen.reset();
    }
}

// A linked call's requirements are judged for the text that is exported: the Donor Reqs tab's
// judgment while it stands (asked in the press's own turn, in the same words), else on a
// worker while the window goes on, judged again when the text changes meanwhile; a second
// press meanwhile is told to wait, and a proposal left meanwhile exports nothing and says so.
TEST_F(ExportCommandTest, ALinkedCallsRequirementsAreJudgedForTheTextExported) {
    register_exporters();
    ProposalMakerScreen* Maker = make_screen();
    GrantCall Call;
    Call.Checklist = {make_checklist_item(QStringLiteral("Audited accounts for three years"),
                                          QStringLiteral("Documents"), QStringLiteral("pending"), QString(), false)};
    ProposalMakerProbe::open(Maker).set_grant_call(Call);
    QTextEdit* Editor = maker_text_view(Maker);
    Editor->setPlainText(words(1000));
    const auto Append = [Editor](const QString& Text) {
        QTextCursor Cursor(Editor->document());
        Cursor.movePosition(QTextCursor::End);
        Cursor.insertText(Text);
    };
    BoxLog Log;
    Log.SavePath = home() + QStringLiteral("/judged.txt");
    const ScopedDialogHandlers Scope(Log.handlers());
    QPushButton* Export = button_labelled(Maker, QStringLiteral("Export \u25BE"));
    const auto* Line = Maker->findChild<QLabel*>(QStringLiteral("ProposalAiActionLabel"));
    ASSERT_NE(Export, nullptr);
    ASSERT_NE(Line, nullptr);
    const QString Checking = QStringLiteral("Checking the donor requirements\u2026");

    QTRY_VERIFY(ProposalMakerProbe::donor_reqs(*Maker).standing_judgment().has_value());
    Log.Answers = {QStringLiteral("No")};
    QTest::mouseClick(Export, Qt::LeftButton);
    EXPECT_EQ(Log.Seen, QStringList({QStringLiteral("Pending Donor Requirements: 1 donor requirement(s) are not yet "
                                                    "met. Export anyway?")}));

    // Pressed just after a change: nothing is asked in the press's turn. The words typed
    // meanwhile meet the point, so nothing is asked at all and the file holds them.
    Log.Seen.clear();
    Append(QStringLiteral(" The board reviewed the plan."));
    QTest::mouseClick(Export, Qt::LeftButton);
    EXPECT_TRUE(Log.Seen.isEmpty()) << Log.Seen.join(u'\n').toStdString();
    EXPECT_EQ(Line->text(), Checking);
    Append(QStringLiteral(" Audited accounts for three years are attached."));
    QTest::mouseClick(Export, Qt::LeftButton);
    EXPECT_EQ(
        Log.Seen,
        QStringList({QStringLiteral("Export: The last export is still being written. Try again when it is done.")}));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(Log.SavePath) && !toast_texts().isEmpty(), 30000);
    EXPECT_EQ(Log.Seen.size(), 1) << Log.Seen.join(u'\n').toStdString();
    QFile Written(Log.SavePath);
    ASSERT_TRUE(Written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(Written.readAll()).contains(QStringLiteral("are attached.")));

    // Another proposal put on the page before the judgment is in: nothing asked or written.
    QTRY_VERIFY(running_export_count() == 0 && !ProposalMakerProbe::saving(Maker).has_pending_write());
    const qint64 Id = *ProposalMakerProbe::open(Maker).record()->Id;
    const qsizetype Versions = ProposalMakerProbe::written_versions(Maker, Id).size();
    Log.Seen.clear();
    Log.SavePath = home() + QStringLiteral("/left.txt");
    Append(QStringLiteral(" A last line."));
    QTest::mouseClick(Export, Qt::LeftButton);
    EXPECT_EQ(Line->text(), Checking);
    ASSERT_TRUE(Maker->open_blank_proposal());
    QTRY_VERIFY(Line->text().startsWith(QStringLiteral("Nothing was exported")));
    EXPECT_EQ(Line->text(), QStringLiteral("Nothing was exported: the proposal was left before its donor "
                                           "requirements were checked."));
    EXPECT_TRUE(Log.Seen.isEmpty()) << Log.Seen.join(u'\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(Log.SavePath));
    EXPECT_EQ(ProposalMakerProbe::written_versions(Maker, Id).size(), Versions);
}

// A long proposal's export takes its version's text a slice at a time between the writer's
// keys: no turn writes the page whole, keys typed meanwhile are in the version and the file,
// and a second export asked for meanwhile waits its turn.
TEST_F(ExportCommandTest, ALongProposalsExportTakesItsTextInSlicesAndKeepsTheKeysTypedMeanwhile) {
    register_exporters();
    ProposalMakerScreen* Maker = make_screen();
    Proposal Megabyte = proposal_fixture::megabyte_proposal(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
    Megabyte.Id.reset();
    const qint64 Id = ProposalRepository().save(Megabyte);
    ASSERT_TRUE(Maker->open_saved_proposal(int(Id)));
    ASSERT_TRUE(ProposalMakerProbe::wait_until_opened(Maker));
    Autosave& Saving = ProposalMakerProbe::saving(Maker);
    Saving.forced_autosave_timer()->stop();
    QTextEdit* Editor = maker_text_view(Maker);
    BoxLog Log;
    Log.Answers = {QStringLiteral("Yes"), QStringLiteral("Yes"), QStringLiteral("Yes")};
    Log.SavePath = home() + QStringLiteral("/long.txt");
    const ScopedDialogHandlers Scope(Log.handlers());
    QPushButton* Export = button_labelled(Maker, QStringLiteral("Export \u25BE"));
    ASSERT_NE(Export, nullptr);

    const int Whole = whole_text_html_writes();
    QTest::mouseClick(Export, Qt::LeftButton);
    EXPECT_TRUE(Saving.has_pending_write()) << "the version's text was written in one turn";
    Editor->moveCursor(QTextCursor::End);
    QTest::keyClicks(Editor, QStringLiteral(" Twelve handpumps were repaired."));
    Saving.autosave_timer()->stop();
    // A second export while the first one's text is being taken is told to wait.
    QTest::mouseClick(Export, Qt::LeftButton);
    ASSERT_FALSE(Log.Seen.isEmpty());
    EXPECT_EQ(Log.Seen.last(),
              QStringLiteral("Export: The last export is still being written. Try again when it is done."));
    QTRY_VERIFY_WITH_TIMEOUT(running_export_count() == 0 && !Saving.has_pending_write() && !toast_texts().isEmpty(),
                             30000);
    EXPECT_EQ(whole_text_html_writes(), Whole);
    const QList<ProposalVersion> Versions = ProposalMakerProbe::written_versions(Maker, Id);
    ASSERT_EQ(Versions.size(), 1);
    EXPECT_EQ(Versions[0].Label, QStringLiteral("As exported to TXT"));
    EXPECT_TRUE(Versions[0].ContentHtml == Editor->toHtml());
    EXPECT_TRUE(ProposalRepository().get_by_id(Id)->ContentHtml == Editor->toHtml());
    QFile Written(Log.SavePath);
    ASSERT_TRUE(Written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(Written.readAll()).contains(QStringLiteral("Twelve handpumps were repaired.")));
    EXPECT_TRUE(toast_texts().last().contains(QStringLiteral("Exported \"long.txt\"")));
}
