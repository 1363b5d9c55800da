#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <functional>

#include <QAbstractButton>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTimer>

#include "platform/config.h"
#include "platform/crash_logger.h"
#include "platform/locale/locale_service.h"
#include "screens/proposal_maker/chrome/status_band.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/import/display/review_markers.h"
#include "screens/proposal_maker/import/import_landing.h"
#include "screens/proposal_maker/import/import_run.h"
#include "screens/proposal_maker/lifecycle/autosave.h"
#include "screens/proposal_maker/lifecycle/pickers.h"
#include "screens/proposal_maker/lifecycle/printed_typography.h"
#include "screens/proposal_maker/lifecycle/proposal_lifecycle.h"
#include "screens/proposal_maker/maker_constants.h"
#include "screens/proposal_maker/maker_context.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/templates/template_apply.h"
#include "services/document/body_typography.h"
#include "services/document/document_anchors.h"
#include "services/donor_export/donor_template_exporter.h"
#include "services/import/build/import_document_builder.h"
#include "services/import/intake/import_pipeline.h"
#include "services/import/intake/proposal_importer_factory.h"
#include "services/import/outline/import_outline_records.h"
#include "services/import/pdf/proposal_import_pdf.h"
#include "services/import/plan/import_plan_extras.h"
#include "storage/repositories/grant_call_repository.h"
#include "tests/screens/proposal_maker/import/import_screen_test.h"
#include "tests/support/landed_import.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/picture_bytes.h"
#include "tests/support/profile_fixture.h"
#include "tests/support/proposal_maker_records.h"
#include "tests/support/word_fixture.h"
#include "utils/sqlite_db.h"
#include "widgets/feedback.h"

namespace {

// Every run of eight words of Sentences, as plain text.
QStringList eight_word_runs(const QStringList& Sentences) {
    QStringList Runs;
    for (const QString& Sentence : Sentences) {
        const QStringList Words = Sentence.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (qsizetype Start = 0; Start + 8 <= Words.size(); ++Start) {
            Runs.append(Words.mid(Start, 8).join(QLatin1Char(' ')));
        }
    }
    return Runs;
}

QSet<QString> font_families(const QTextDocument& Document) {
    QSet<QString> Families;
    for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next()) {
        for (auto It = Block.begin(); !It.atEnd(); ++It) {
            for (const QString& Family : It.fragment().charFormat().fontFamilies().toStringList()) {
                Families.insert(Family);
            }
        }
    }
    return Families;
}

// A short proposal as a Word file: headings over body text, a table and a picture.
WordFixture small_proposal_fixture() {
    const auto heading = [](const QByteArray& Text) { return word_paragraph(Text, "<w:pStyle w:val=\"Heading1\"/>"); };
    WordFixture Fixture;
    Fixture.Styles =
        "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/>"
        "<w:rPr><w:b/><w:sz w:val=\"32\"/></w:rPr></w:style>";
    Fixture.Body = heading("Project Summary") +
                   word_paragraph("Mentors meet girls in twelve villages every week of the school year.") +
                   heading("Activities") + "<w:p>" + word_picture_run("rIdImg1", "1828800") + "</w:p>" +
                   word_paragraph("Each mentor keeps a log of the meetings.") +
                   "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>Village</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r>"
                   "<w:t>Girls</w:t></w:r></w:p></w:tc></w:tr><w:tr><w:tc><w:p><w:r><w:t>Kalyan</w:t></w:r>"
                   "</w:p></w:tc><w:tc><w:p><w:r><w:t>40</w:t></w:r></w:p></w:tc></w:tr></w:tbl>" +
                   heading("Team") + word_paragraph("Two coordinators lead the mentors.");
    Fixture.Media = {{QStringLiteral("image1.png"), png_bytes(40, 20)}};
    return Fixture;
}

// The block and character formats of every block and fragment, in document order.
QList<QTextFormat> document_formats(const QTextDocument& Document) {
    QList<QTextFormat> Formats;
    for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next()) {
        Formats.append(Block.blockFormat());
        Formats.append(Block.charFormat());
        for (auto It = Block.begin(); !It.atEnd(); ++It) {
            Formats.append(It.fragment().charFormat());
        }
    }
    return Formats;
}

int picture_count(const QTextDocument& Document) {
    const QList<QTextFormat> Formats = document_formats(Document);
    return static_cast<int>(std::count_if(Formats.cbegin(), Formats.cend(),
                                          [](const QTextFormat& Format) { return Format.isImageFormat(); }));
}

// The anchor names and the blocks they stand in.
QMap<QString, int> anchor_blocks(const QTextDocument& Document) {
    QMap<QString, int> Blocks;
    const QHash<QString, QTextBlock> Anchors = anchor_map(Document);
    for (auto It = Anchors.cbegin(); It != Anchors.cend(); ++It) {
        Blocks.insert(It.key(), It.value().blockNumber());
    }
    return Blocks;
}

// A read that has already happened: Result is handed over as the reading thread would.
class FinishedWorker : public ProposalImportWorker {
public:
    FinishedWorker(std::shared_ptr<ImportReadResult> Result, QObject* Parent)
        : ProposalImportWorker(Result->Request, Parent), _result(std::move(Result)) {}

protected:
    std::shared_ptr<ImportReadResult> read_file() override { return _result; }

private:
    std::shared_ptr<ImportReadResult> _result;
};

class ImportLandingTest : public ImportScreenTest {
protected:
    ProposalMakerScreen* import_file(const QString& Path) {
        ProposalMakerScreen* Maker = _screen ? _screen.get() : make_screen();
        _chosen = Path;
        EXPECT_TRUE(import_part().import_existing_proposal());
        EXPECT_TRUE(wait_for_read());
        return Maker;
    }

    QStringList toasts() const {
        QStringList Texts;
        for (const Toast* Item : _screen->findChildren<Toast*>()) {
            for (const QLabel* Label : Item->findChildren<QLabel*>()) {
                Texts.append(Label->text());
            }
        }
        return Texts;
    }

    // The small proposal landed, its run ended on its own (its sections wait for a model) with
    // its score line added to the plan, and that plan stored: the plan text a store pass makes
    // next is the one after that, on a loaded machine too. None when it did not come so far.
    ProposalMakerScreen* land_small_proposal_with_its_plan_stored() {
        ProposalMakerScreen* Maker =
            import_file(write_word_fixture(small_proposal_fixture(), _files.filePath(QStringLiteral("small.docx"))));
        OpenProposal& Open = ProposalMakerProbe::open(Maker);
        const bool IsLanded =
            Open.import_plan() &&
            wait_until(
                [&] {
                    return !plan_extra(*Open.import_plan(), QStringLiteral("score_line")).to_string().isEmpty() &&
                           !ImportProbe::is_import_finishing(import_part());
                },
                30000);
        if (!IsLanded) {
            return nullptr;
        }
        ProposalMakerProbe::saving(Maker).wait_for_pending_writes();
        const bool IsStored = wait_until(
            [&] {
                return ProposalRepository().get_by_id(*Open.record()->Id)->ImportPlanJson ==
                       Open.import_plan()->to_json();
            },
            10000);
        return IsStored ? Maker : nullptr;
    }
};

TEST_F(ImportLandingTest, AReadFileBecomesANewProposalWithItsOriginalKeptFirst) {
    const Proposal Source = import_fixtures::other_organisation_proposal();
    for (const QString& Name : {QStringLiteral("Kestrel proposal.docx"), QStringLiteral("Kestrel proposal.pdf")}) {
        SCOPED_TRACE(Name.toStdString());
        close_maker_screen(_screen);
        ProposalMakerScreen* Maker = make_screen();
        QSignalSpy Started(Maker, &ProposalMakerScreenBase::ImportDocumentStarted);
        const QString Path = source_file(Name);
        import_file(Path);
        ASSERT_TRUE(_boxes.isEmpty()) << _boxes.first().Text.toStdString();
        EXPECT_EQ(Started.count(), 1);

        const OpenProposal& Open = ProposalMakerProbe::open(Maker);
        ASSERT_TRUE(Open.record() && Open.record()->Id);
        // The landing's own save is on its way on the autosave's worker.
        ProposalMakerProbe::saving(Maker).wait_for_pending_writes();
        const Proposal Stored = *ProposalRepository().get_by_id(*Open.record()->Id);
        EXPECT_EQ(Stored.ImportedFrom, Name);
        EXPECT_EQ(Stored.ImportKind, KIND_PROPOSAL);
        // Named after the document's own title.
        EXPECT_EQ(Stored.Title, Source.Title);
        EXPECT_FALSE(Stored.GrantCallId);
        EXPECT_TRUE(Stored.DonorName.isEmpty());

        // One version, holding the import as it arrived; the editor holds the built document.
        const QList<ProposalVersion> Versions = ProposalMakerProbe::written_versions(Maker, *Stored.Id);
        ASSERT_EQ(Versions.size(), 1);
        EXPECT_EQ(Versions[0].Label, QStringLiteral("Imported original \u00b7 ") + Name);
        EXPECT_EQ(Versions[0].Trigger, VERSION_TRIGGER_AUTO_POLISH);
        // Its words, counted while the file was read, are those of what it keeps.
        EXPECT_EQ(Versions[0].WordCount, html_word_count(Versions[0].ContentHtml));
        EXPECT_GT(Versions[0].WordCount, 100);
        const QString SourceRun = QStringLiteral("in the Kestrel valley since");
        QTextDocument Original;
        Original.setHtml(Versions[0].ContentHtml);
        EXPECT_TRUE(Original.toPlainText().contains(SourceRun));
        // The source's words stay on the page, waiting for the drafts that replace them.
        ProposalEditor* Editor = maker_editor(Maker);
        EXPECT_TRUE(Editor->document()->toPlainText().contains(SourceRun));
        EXPECT_TRUE(Editor->document()->toPlainText().contains(QStringLiteral("Problem Statement")));
        EXPECT_FALSE(Editor->document()->isUndoAvailable());
        EXPECT_EQ(Stored.ContentHtml, Editor->toHtml());

        // The private copy is named by its bytes and holds them.
        const QByteArray Bytes = read_test_file(Path);
        const QString CopyName =
            QString::fromLatin1(QCryptographicHash::hash(Bytes, QCryptographicHash::Sha1).toHex().left(16)) +
            QLatin1Char('.') + QFileInfo(Path).suffix();
        EXPECT_EQ(read_test_file(QDir(sources_dir()).filePath(CopyName)), Bytes);
        ASSERT_TRUE(Open.import_plan());
        EXPECT_EQ(JsonValue(Open.import_plan()->Extra).value(QStringLiteral("source_copy")).to_string(), CopyName);

        // The source's wording is not stored with the plan.
        for (const QString& Run : eight_word_runs(import_fixtures::source_sentences(Source))) {
            ASSERT_FALSE(Stored.ImportPlanJson.contains(Run)) << Run.toStdString();
        }
        EXPECT_FALSE(ImportProbe::source_hashes(import_part()).isEmpty());

        // The furniture and the faces came along.
        EXPECT_TRUE(Stored.HeaderText.contains(QStringLiteral("{page}"))) << Stored.HeaderText.toStdString();
        EXPECT_NEAR(Stored.MarginLeftCm, import_fixtures::SOURCE_MARGIN_CM, 0.3);
        EXPECT_NEAR(Stored.MarginRightCm, import_fixtures::SOURCE_MARGIN_CM, 0.3);
        // The page view sets the text inside those margins, as it does when the proposal is opened.
        const QTextFrameFormat Page = Editor->document()->rootFrame()->frameFormat();
        // At whole pixels: the left margin the nearest, the right one beside a whole-pixel column.
        EXPECT_NEAR(Page.leftMargin(), Stored.MarginLeftCm * DOCUMENT_PX_PER_CM, 0.5);
        EXPECT_NEAR(Page.rightMargin(), Stored.MarginRightCm * DOCUMENT_PX_PER_CM, 2.0);
        EXPECT_GT(Page.topMargin(), Stored.MarginTopCm * DOCUMENT_PX_PER_CM - 0.5);
        if (Name.endsWith(QStringLiteral(".pdf"))) {
            // The faces the PDF was set in are named in the built document when they can
            // draw; the program's own PDFs embed subsets without a character map, which
            // are never kept, so the text there keeps its lookalike families.
            const QSet<QString> Used = font_families(*Editor->document());
            const QStringList Faces = import_proposal_document(Path).EmbeddedFontFamilies.values();
            for (const QString& Face : Faces) {
                EXPECT_TRUE(Used.contains(Face)) << Face.toStdString();
            }
        }
        EXPECT_FALSE(Stored.ContentHtml.contains(QStringLiteral("~pdffont~")));

        // The summary counts the plan as it landed; the writing run, without a model here, has
        // marked the sections as waiting since, and its message followed the landing's.
        const QString Summary = QStringLiteral("Imported ") + Name + QStringLiteral(" as an existing proposal \u2014 ");
        const QStringList Shown = toasts();
        EXPECT_TRUE(std::any_of(Shown.cbegin(), Shown.cend(), [&](const QString& Toast) {
            return Toast.startsWith(Summary) &&
                   Toast.endsWith(QStringLiteral(". The original is saved in \U0001F552 History."));
        }));
        // The run starts right after the landing; its check of the model may have told
        // already that the sections wait.
        const QString RunMessage = ProposalMakerProbe::status(*Maker).ai_action_label()->text();
        EXPECT_TRUE(RunMessage == QStringLiteral("Starting the AI model to write the sections\u2026") ||
                    RunMessage.startsWith(QStringLiteral("The sections are waiting for the AI model")))
            << RunMessage.toStdString();
        if (Name.endsWith(QStringLiteral(".pdf"))) {
            // The reader's warning is one of the plan's notes, so the report lists it, and
            // stays on screen, past the writing run's first message, until it is dismissed.
            ASSERT_TRUE(Open.import_plan());
            EXPECT_TRUE(Open.import_plan()->Notes.contains(PDF_BOOKMARKS_NOTICE));
            QPointer<Toast> Warning;
            for (Toast* Item : _screen->findChildren<Toast*>()) {
                for (const QLabel* Label : Item->findChildren<QLabel*>()) {
                    if (Label->text().contains(PDF_BOOKMARKS_NOTICE)) {
                        Warning = Item;
                    }
                }
            }
            ASSERT_FALSE(Warning.isNull());
            EXPECT_FALSE(Warning->findChild<QTimer*>()->isActive());
            QPushButton* Dismiss = nullptr;
            for (QPushButton* Button : Warning->findChildren<QPushButton*>()) {
                if (Button->text() == QStringLiteral("Dismiss")) {
                    Dismiss = Button;
                }
            }
            ASSERT_NE(Dismiss, nullptr);
            QTest::mouseClick(Dismiss, Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(Warning.isNull() || Warning->isHidden(), 10000);
        }

        // Once every page is counted, each Contents row of a section shows its printed page,
        // counted from the page after the cover, and undo still starts after the landing.
        const auto expected_numbers = [Editor] {
            QStringList Expected;
            const QHash<QString, QTextBlock> Anchors = anchor_map(*Editor->document());
            for (const QString& Row : contents_row_ids(*Editor->document())) {
                const QTextBlock Heading = Anchors.value(section_anchor(Row));
                Expected.append(Heading.isValid()
                                    ? QString::number(Editor->page_of_block(Heading) - Editor->cover_page_count())
                                    : QString());
            }
            return Expected;
        };
        EXPECT_TRUE(wait_until(
            [&] {
                return Editor->is_page_count_settled() && contents_numbers(*Editor->document()) == expected_numbers();
            },
            60000))
            << contents_numbers(*Editor->document()).join(' ').toStdString() << " | "
            << expected_numbers().join(' ').toStdString();
        const QStringList Numbers = contents_numbers(*Editor->document());
        EXPECT_GT(QSet<QString>(Numbers.cbegin(), Numbers.cend()).size(), 2) << Numbers.join(' ').toStdString();
        EXPECT_FALSE(Editor->document()->isUndoAvailable());
        ProposalMakerProbe::saving(Maker).wait_for_pending_writes();
        EXPECT_EQ(ProposalRepository().get_by_id(*Stored.Id)->ContentHtml, Editor->toHtml());
    }
}

TEST_F(ImportLandingTest, ALinkedGrantCallLinksTheNewProposalAndNamesItsDonor) {
    GrantCall Call;
    Call.Title = QStringLiteral("Wells for Schools");
    Call.DonorName = QStringLiteral("Northern Springs Foundation");
    const qint64 CallId = GrantCallRepository().save(Call);
    ProposalMakerScreen* Maker = make_screen();
    ProposalMakerProbe::choosers(Maker).refresh_grant_call_combo(CallId);
    import_file(source_file(QStringLiteral("Kestrel proposal.docx")));
    ASSERT_TRUE(_boxes.isEmpty());

    const Proposal Stored = *ProposalRepository().get_by_id(*ProposalMakerProbe::open(Maker).record()->Id);
    EXPECT_EQ(Stored.GrantCallId, CallId);
    // The proposal keeps its own title; the call names its donor.
    EXPECT_EQ(Stored.Title, import_fixtures::other_organisation_proposal().Title);
    EXPECT_EQ(Stored.DonorName, QStringLiteral("Northern Springs Foundation"));
    EXPECT_FALSE(ProposalMakerProbe::status(*Maker).ai_action_label()->text().contains(
        QStringLiteral("No grant call selected")));
}

TEST_F(ImportLandingTest, KindAndTitleFollowTheDocumentTheCallAndTheOrganisation) {
    const auto Request = [](const QString& Name, bool HasCall, std::optional<qint64> Reread = std::nullopt) {
        ImportReadRequest Made;
        Made.FilePath = QStringLiteral("/tmp/in/") + Name;
        NGOProfile Profile;
        Profile.NGOName = Name.startsWith(QStringLiteral("nameless")) ? QString() : QStringLiteral("Asha Foundation");
        std::optional<GrantCall> Call;
        if (HasCall) {
            Call.emplace();
            Call->Title = QStringLiteral("Wells for Schools");
        }
        Made.Context = make_import_context(Profile, Call, std::nullopt);
        Made.RereadProposalId = Reread;
        Made.RereadTitle = QStringLiteral("Kept title");
        return Made;
    };
    struct TitleCase {
        const char* Name;
        ImportReadRequest Read;
        QString Detected;
        QString Forced;
        QString DocumentTitle;
        QString Kind;
        QString Title;
        // The document's first blocks as the page prints them: kind and words.
        QList<std::pair<QString, QString>> Page{};
    };
    const QString Instructions =
        QStringLiteral("Applicants are asked to answer every part of this form and return it by 31 March.");
    const QList<TitleCase> Cases = {
        {"template keeps its own title over the call's", Request("form.docx", true), KIND_TEMPLATE, QString(),
         QStringLiteral("  Call for Proposals 2026 "), KIND_TEMPLATE, QStringLiteral("Call for Proposals 2026")},
        {"untitled template takes the stem", Request("donor form.v2.docx", false), KIND_TEMPLATE, QString(), QString(),
         KIND_TEMPLATE, QStringLiteral("donor form.v2")},
        // Two proposals written for one call show apart in the Open list.
        {"proposal keeps its own title over the call's", Request("a.docx", true), KIND_PROPOSAL, QString(),
         QStringLiteral(" Safe Water for 40 Schools in Kajiado County "), KIND_PROPOSAL,
         QStringLiteral("Safe Water for 40 Schools in Kajiado County")},
        {"another proposal for the same call", Request("b.pdf", true), KIND_PROPOSAL, QString(),
         QStringLiteral("Menstrual Hygiene Clubs — Narok Girls' Schools"), KIND_PROPOSAL,
         QStringLiteral("Menstrual Hygiene Clubs — Narok Girls' Schools")},
        {"proposal's own title without a call", Request("a.docx", false), KIND_PROPOSAL, QString(),
         QStringLiteral("Solar Pumps for Barmer"), KIND_PROPOSAL, QStringLiteral("Solar Pumps for Barmer")},
        // A first heading that only names a section is no title of the document.
        {"a section name is no title", Request("a.docx", true), KIND_PROPOSAL, QString(),
         QStringLiteral("Executive Summary"), KIND_PROPOSAL, QStringLiteral("Wells for Schools")},
        {"untitled proposal takes the call's title", Request("a.docx", true), KIND_PROPOSAL, QString(), QString(),
         KIND_PROPOSAL, QStringLiteral("Wells for Schools")},
        {"proposal without a call", Request("a.docx", false), KIND_PROPOSAL, QString(), QString(), KIND_PROPOSAL,
         QStringLiteral("Asha Foundation \u2014 proposal")},
        {"proposal of a nameless organisation", Request("nameless.docx", false), KIND_PROPOSAL, QString(), QString(),
         KIND_PROPOSAL, QStringLiteral("proposal")},
        {"outline takes the stem", Request("headings.pdf", false), KIND_OUTLINE, QString(), QString(), KIND_OUTLINE,
         QStringLiteral("headings")},
        {"unknown kind reads as a proposal", Request("a.docx", false), QStringLiteral("letter"), QString(), QString(),
         KIND_PROPOSAL, QStringLiteral("Asha Foundation \u2014 proposal")},
        {"chosen kind wins", Request("a.docx", false), KIND_PROPOSAL, KIND_OUTLINE, QString(), KIND_OUTLINE,
         QStringLiteral("a")},
        {"second reading keeps its title", Request("a.docx", true, 7), KIND_PROPOSAL, KIND_TEMPLATE,
         QStringLiteral("Theirs"), KIND_TEMPLATE, QStringLiteral("Kept title")},
        // A donor's form is named as it prints its title, not by what its file's properties say.
        {"a file's name as its title gives way to the form's title line",
         Request("budget.docx", false),
         KIND_TEMPLATE,
         QString(),
         QStringLiteral("budget_template_v3"),
         KIND_TEMPLATE,
         QStringLiteral("One-Page Budget Form 2027"),
         {{"paragraph", "  One-Page Budget Form 2027 "}, {"paragraph", "Name of the organisation: ________"}}},
        {"a file's name as its title, and no title line: the stem",
         Request("eoi form.docx", false),
         KIND_TEMPLATE,
         QString(),
         QStringLiteral("EOI-form.v2"),
         KIND_TEMPLATE,
         QStringLiteral("eoi form"),
         {{"paragraph", Instructions}}},
        // A proposal's file named by its file's name is named as it prints its title.
        {"a proposal's file name as its title gives way to its title line",
         Request("a.docx", true),
         KIND_PROPOSAL,
         QString(),
         QStringLiteral("proposal_final_v2"),
         KIND_PROPOSAL,
         QStringLiteral("Solar Pumps for Barmer"),
         {{"heading", "Solar Pumps for Barmer"}, {"paragraph", Instructions}}},
        {"a proposal's file name as its title, and no title line: the call's",
         Request("a.docx", true),
         KIND_PROPOSAL,
         QString(),
         QStringLiteral("proposal_final_v2"),
         KIND_PROPOSAL,
         QStringLiteral("Wells for Schools"),
         {{"paragraph", Instructions}}},
        // A form that opens on its first question has no title line.
        {"a first question is no title line",
         Request("eoi form.docx", false),
         KIND_TEMPLATE,
         QString(),
         QStringLiteral("Document1"),
         KIND_TEMPLATE,
         QStringLiteral("eoi form"),
         {{"heading", "1. Name of the organisation"}, {"paragraph", Instructions}}},
        {"a title the form never prints gives way to its title line",
         Request("kestrel.docx", true),
         KIND_TEMPLATE,
         QString(),
         QStringLiteral("Application Form"),
         KIND_TEMPLATE,
         QStringLiteral("Kestrel Foundation Small Grants 2027"),
         {{"heading", "Kestrel Foundation Small Grants 2027"}, {"paragraph", Instructions}}},
        {"a real title wins over a page without a title line",
         Request("eoi.docx", false),
         KIND_TEMPLATE,
         QString(),
         QStringLiteral("Expression of Interest 2027"),
         KIND_TEMPLATE,
         QStringLiteral("Expression of Interest 2027"),
         {{"paragraph", Instructions}, {"heading", "1. About your organisation"}}},
        {"a title the form prints under its first line stays",
         Request("gia.docx", false),
         KIND_TEMPLATE,
         QString(),
         QStringLiteral("FORM GIA-1: Application by a voluntary organisation"),
         KIND_TEMPLATE,
         QStringLiteral("FORM GIA-1: Application by a voluntary organisation"),
         {{"paragraph", "Government of the State \u2014 Department of Rural Development"},
          {"heading", "FORM GIA-1:  Application by a Voluntary Organisation"}}},
    };
    for (const TitleCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const QString Kind = landing_kind(Case.Detected, Case.Forced);
        EXPECT_EQ(Kind, Case.Kind);
        QList<proposal_import::Block> Blocks;
        for (const auto& [BlockKind, Text] : Case.Page) {
            proposal_import::Block Made;
            Made.Kind = BlockKind;
            Made.PlainText = Text;
            Made.Level = BlockKind == u"heading" ? 1 : 0;
            Blocks.append(Made);
        }
        EXPECT_EQ(landing_title(Case.Read, Kind, Case.DocumentTitle, Blocks), Case.Title);
    }
}

TEST_F(ImportLandingTest, DayFirstFollowsTheConfiguredDateFormat) {
    ProposalMakerScreen* Maker = make_screen();
    const QList<std::pair<QString, bool>> Cases = {{QStringLiteral("DMY"), true},
                                                   {QStringLiteral("MDY"), false},
                                                   {QStringLiteral("ISO"), false},
                                                   {QStringLiteral("LONG"), true}};
    for (const auto& [Format, IsDayFirst] : Cases) {
        SCOPED_TRACE(Format.toStdString());
        AppConfig Config = AppConfig::load();
        Config.date_format = Format;
        Config.save();
        ProposalMakerProbe::services(Maker).Locale->reload();
        EXPECT_EQ(ImportProbe::is_day_first(import_part()), IsDayFirst);
    }
}

TEST_F(ImportLandingTest, AGateErrorIsShownAndChangesNothing) {
    ProposalMakerScreen* Maker = open_stored_proposal(QStringLiteral("<p>Our own text</p>"));
    const Proposal Before = *ProposalMakerProbe::open(Maker).record();
    QSignalSpy Started(Maker, &ProposalMakerScreenBase::ImportDocumentStarted);
    ImportController& Import = import_part();
    struct GateWorker : ProposalImportWorker {
        using ProposalImportWorker::ProposalImportWorker;
        std::shared_ptr<ImportReadResult> read_file() override { throw ImportGateError(BUILD_GATE_MESSAGE); }
    };
    ImportReadRequest Request;
    Request.FilePath = source_file(QStringLiteral("Kestrel proposal.docx"));
    Request.Context = make_import_context(ProposalMakerProbe::open(Maker).profile(), std::nullopt, std::nullopt);
    ImportProbe::context(Import) = Request.Context;
    ImportProbe::reader(Import).show_busy(true, QStringLiteral("Kestrel proposal.docx"));
    auto* Worker = new GateWorker(Request, &Import);
    ImportProbe::deliver_failure(Import, Worker);
    ImportProbe::worker(Import) = Worker;
    Worker->start();
    ASSERT_TRUE(wait_for_read());

    ASSERT_EQ(_boxes.size(), 1);
    EXPECT_EQ(_boxes[0].Text, BUILD_GATE_MESSAGE);
    EXPECT_EQ(Started.count(), 0);
    EXPECT_EQ(*ProposalMakerProbe::open(Maker).record(), Before);
    EXPECT_EQ(ProposalRepository().list_all().size(), 1);
    EXPECT_TRUE(ProposalMakerProbe::written_versions(Maker, *Before.Id).isEmpty());
}

TEST_F(ImportLandingTest, ASecondReadingLandsOnlyOnTheProposalItWasStartedFor) {
    const QString Path = source_file(QStringLiteral("Kestrel proposal.docx"));
    ProposalMakerScreen* Maker = import_file(Path);
    OpenProposal& Open = ProposalMakerProbe::open(Maker);
    const qint64 ImportedId = *Open.record()->Id;
    const QString ImportedTitle = Open.record()->Title;
    ImportController& Import = import_part();
    QSignalSpy Started(Maker, &ProposalMakerScreenBase::ImportDocumentStarted);

    const auto Reread = [&](qint64 ProposalId) {
        ImportReadRequest Request;
        Request.FilePath = Path;
        Request.Context = make_import_context(Open.profile(), std::nullopt, std::nullopt);
        Request.ForcedKind = KIND_TEMPLATE;
        Request.RereadProposalId = ProposalId;
        Request.RereadTitle = ImportedTitle;
        ImportProbe::context(Import) = Request.Context;
        auto* Worker = new FinishedWorker(read_and_prepare_import(Request), &Import);
        ImportProbe::deliver_result(Import, Worker);
        ImportProbe::worker(Import) = Worker;
        Worker->start();
        ASSERT_TRUE(wait_for_read());
    };

    // Started for the imported proposal, landing while another one is open.
    ASSERT_TRUE(Maker->open_blank_proposal());
    const Proposal Other = *Open.record();
    const QString OtherHtml = maker_editor(Maker)->toHtml();
    Reread(ImportedId);
    EXPECT_EQ(ProposalMakerProbe::status(*Maker).ai_action_label()->text(),
              QStringLiteral("Another proposal was opened while the file was read again \u2014 nothing was changed."));
    EXPECT_EQ(*Open.record(), Other);
    EXPECT_EQ(maker_editor(Maker)->toHtml(), OtherHtml);
    EXPECT_EQ(Started.count(), 0);
    EXPECT_EQ(ProposalRepository().get_by_id(ImportedId)->ImportKind, KIND_PROPOSAL);

    // Back on it, the reading rebuilds it as the chosen kind after a version.
    ASSERT_TRUE(Maker->open_saved_proposal(static_cast<int>(ImportedId)));
    Reread(ImportedId);
    EXPECT_EQ(Started.count(), 1);
    EXPECT_EQ(*Open.record()->Id, ImportedId);
    ProposalMakerProbe::saving(Maker).wait_for_pending_writes();
    const Proposal Stored = *ProposalRepository().get_by_id(ImportedId);
    EXPECT_EQ(Stored.Title, ImportedTitle);
    EXPECT_EQ(Stored.ImportKind, KIND_TEMPLATE);
    EXPECT_EQ(Stored.ImportedFrom, QStringLiteral("Kestrel proposal.docx"));
    const QList<ProposalVersion> Versions = ProposalMakerProbe::written_versions(Maker, ImportedId);
    ASSERT_EQ(Versions.size(), 2);
    EXPECT_EQ(Versions[0].Label, QStringLiteral("Before reading as a donor's template"));
    ASSERT_TRUE(Open.import_plan());
    EXPECT_EQ(Open.import_plan()->Notes.value(0),
              QStringLiteral("Read as a donor's template (chosen from the right-click menu)."));
}

TEST_F(ImportLandingTest, AScreenClosedWhileReadingLeavesNoProposal) {
    QTemporaryDir Folder;
    const QString Path = import_fixtures::write_docx(import_fixtures::fifty_page_proposal(),
                                                     Folder.filePath(QStringLiteral("long.docx")));
    make_screen();
    _chosen = Path;
    ASSERT_TRUE(import_part().import_existing_proposal());
    close_maker_screen(_screen);
    ASSERT_TRUE(wait_until([] { return kept_thread_count() == 0; }, 120000));
    EXPECT_TRUE(ProposalRepository().list_all().isEmpty());
    EXPECT_TRUE(_boxes.isEmpty());
}

TEST_F(ImportLandingTest, TheWindowKeepsAnsweringWhileALongFileIsReadAndPrepared) {
    QTemporaryDir Folder;
    const QString Path = import_fixtures::write_docx(import_fixtures::fifty_page_proposal(),
                                                     Folder.filePath(QStringLiteral("long.docx")));
    make_screen();
    ImportController& Import = import_part();
    _chosen = Path;
    QElapsedTimer Clock;
    qint64 Last = 0;
    qint64 LongestGap = 0;
    int Ticks = 0;
    QTimer Beat;
    QObject::connect(&Beat, &QTimer::timeout, [&] {
        if (!ImportProbe::is_reading(Import)) {
            Beat.stop();
            return;
        }
        const qint64 Now = Clock.elapsed();
        LongestGap = std::max(LongestGap, Now - Last);
        Last = Now;
        ++Ticks;
    });
    Beat.start(5);
    Clock.start();
    ASSERT_TRUE(Import.import_existing_proposal());
    Last = Clock.elapsed();
    ASSERT_TRUE(wait_for_read());
    ASSERT_TRUE(_boxes.isEmpty());
    // The loop kept running while the file was read and prepared. How long its longest
    // pause was depends on the machine's load, so it is recorded, not judged here; the
    // import benchmarks hold the goal for it.
    EXPECT_GT(Ticks, 1);
    RecordProperty("longest_event_loop_gap_ms", static_cast<int>(LongestGap));
}

// The reading thread parses the built document and sets its type; the editor takes that
// very document in, and once the page view's type is set on it (as on every load) it reads
// exactly as the same HTML parsed in an editor on the GUI thread, typeset there and given one
// body size: text, blocks, every format, the anchors and the picture, in the Word typography
// and keeping the source's formatting alike. The typesetting then finds nothing to change,
// so the landing can keep the body size the reading thread applied. A document offered for
// other HTML (or another default font) is not taken: the HTML is parsed as before.
TEST_F(ImportLandingTest, TheDocumentBuiltWhileReadingReadsAsOneParsedInTheEditor) {
    ProposalMakerScreen* Maker = make_screen();
    WordFixture Fixture = small_proposal_fixture();
    // A body line at a size of its own, which the one body size brings in line.
    Fixture.Body += "<w:p><w:r><w:rPr><w:sz w:val=\"26\"/></w:rPr><w:t>Reports go to the district.</w:t></w:r></w:p>";
    const QString Path = write_word_fixture(Fixture, _files.filePath(QStringLiteral("small.docx")));
    for (const bool KeepsFormatting : {false, true}) {
        SCOPED_TRACE(KeepsFormatting ? "source formatting kept" : "Word typography");
        ImportReadRequest Request;
        Request.FilePath = Path;
        Request.Context = make_import_context(ProposalMakerProbe::open(Maker).profile(), std::nullopt, std::nullopt);
        Request.Today = QDate(2026, 3, 4);
        Request.KeepsSourceFormatting = KeepsFormatting;
        ProposalEditor Adopting;
        ProposalEditor Parsing;
        Request.DocumentFont = Adopting.document()->defaultFont();
        auto* Worker = new ProposalImportWorker(Request);
        QObject Receiver;
        std::shared_ptr<ImportReadResult> Result;
        QObject::connect(Worker, &ProposalImportWorker::Ready, &Receiver,
                         [&Result](std::shared_ptr<ImportReadResult> Read) { Result = std::move(Read); });
        Worker->start();
        QTRY_VERIFY_WITH_TIMEOUT(Result != nullptr, 60000);
        Worker->wait();
        delete Worker;
        ASSERT_TRUE(Result->Document);
        EXPECT_EQ(Result->Document->thread(), nullptr);
        EXPECT_EQ(Result->Document->parent(), nullptr);
        EXPECT_EQ(Result->DocumentType.ThemeName, DEFAULT_THEME_NAME);
        EXPECT_EQ(Result->DocumentType.PreserveSourceFormatting, KeepsFormatting);

        const QString Html = Result->Prepared->Build.Html;
        QTextDocument* Built = Result->Document.get();
        Adopting.offer_built_document(Html, std::move(Result->Document));
        // Who follows the editor's text hears of the new one as of one parsed.
        QSignalSpy Changed(&Adopting, &QTextEdit::textChanged);
        Adopting.load_html(Html);
        EXPECT_GE(Changed.count(), 1);
        Proposal Record;
        Record.PreserveSourceFormatting = KeepsFormatting;
        Parsing.load_html(Html);
        typeset_for_page_view(*Parsing.document(), Record, [&Parsing](const QString& Family, double PointSize) {
            Parsing.set_body_font(Family, PointSize);
        });
        QTextDocument& Parsed = *Parsing.document();
        const double Size = unify_body_font_size(Parsed, std::nullopt, section_body_start_block(Parsed));
        EXPECT_EQ(Result->DocumentType.BodySizePt, std::optional<double>(Size));
        // The opening's tidy-up, as the page view gives a document it parsed.
        tidy_opened_pages(Parsed, KeepsFormatting ? nullptr : &theme_for(DEFAULT_THEME_NAME));
        // The landing's passes over the taken document find it set already.
        QSignalSpy Retyped(Adopting.document(), &QTextDocument::contentsChange);
        typeset_for_page_view(*Adopting.document(), Record, [&Adopting](const QString& Family, double PointSize) {
            Adopting.set_body_font(Family, PointSize);
        });
        QTextDocument& Adopted = *Adopting.document();
        EXPECT_EQ(unify_body_font_size(Adopted, std::nullopt, section_body_start_block(Adopted)), Size);
        EXPECT_EQ(Retyped.count(), 0);
        const QTextDocument& Taken = *Adopting.document();
        ASSERT_EQ(&Taken, Built);
        EXPECT_EQ(Taken.thread(), QThread::currentThread());
        EXPECT_EQ(Taken.toHtml(), Parsed.toHtml());
        EXPECT_EQ(Taken.blockCount(), Parsed.blockCount());
        EXPECT_TRUE(document_formats(Taken) == document_formats(Parsed));
        EXPECT_EQ(anchor_blocks(Taken), anchor_blocks(Parsed));
        EXPECT_FALSE(anchor_blocks(Taken).isEmpty());
        EXPECT_EQ(picture_count(Taken), 1);
        EXPECT_EQ(picture_count(Parsed), 1);
        EXPECT_FALSE(Taken.isUndoAvailable());

        // Offers that do not fit the load are let go.
        ProposalEditor Raw;
        Raw.document()->setDefaultFont(Adopting.document()->defaultFont());
        Raw.load_html(Html);
        QFont Other = Adopting.document()->defaultFont();
        Other.setPointSizeF(Other.pointSizeF() + 3);
        for (const auto& [Offered, Font] :
             {std::pair(Html + QStringLiteral("<p>More</p>"), Adopting.document()->defaultFont()),
              std::pair(Html, Other)}) {
            auto Spare = build_detached_document(Offered, Font);
            const QTextDocument* SparePointer = Spare.get();
            QTextDocument* Shown = Adopting.document();
            Adopting.offer_built_document(Offered, std::move(Spare));
            Adopting.load_html(Html);
            EXPECT_EQ(Adopting.document(), Shown);
            EXPECT_NE(Adopting.document(), SparePointer);
            EXPECT_EQ(Adopting.document()->toHtml(), Raw.document()->toHtml());
        }
    }
}

// Marks laid on the text shown before a built document is taken in go with that text: a
// later change of the marks never reaches back into the document that was let go.
TEST_F(ImportLandingTest, MarksOnTheDocumentLetGoGoWithIt) {
    ProposalEditor Editor;
    Editor.load_html(QStringLiteral("<p>The text shown before the import.</p>"));
    QTextEdit::ExtraSelection Mark;
    Mark.cursor = QTextCursor(Editor.document());
    Mark.cursor.select(QTextCursor::Document);
    Mark.format.setBackground(Qt::yellow);
    Editor.setExtraSelections({Mark});

    const QString Html = QStringLiteral("<h1>Landed</h1><p>The imported text.</p>");
    Editor.offer_built_document(Html, build_detached_document(Html, Editor.document()->defaultFont()));
    const QPointer<QTextDocument> Before = Editor.document();
    Editor.load_html(Html);
    ASSERT_NE(Editor.document(), Before.data());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Before.isNull());
    EXPECT_TRUE(Editor.extraSelections().isEmpty());
    QTextEdit::ExtraSelection NewMark;
    NewMark.cursor = QTextCursor(Editor.document());
    NewMark.cursor.select(QTextCursor::Document);
    Editor.setExtraSelections({NewMark});
    EXPECT_EQ(Editor.extraSelections().size(), 1);
}

// After the landing took in the built document, the editor, the word count, the status
// band and the review markers work on it: undo brings back no empty document, typed words
// are counted and shown, and a change is repainted.
TEST_F(ImportLandingTest, TheLandedDocumentIsFollowedByUndoTheCountsAndTheMarkers) {
    ProposalMakerScreen* Maker = make_screen();
    ProposalEditor* Editor = maker_editor(Maker);
    const QTextDocument* Before = Editor->document();
    const QString Path = write_word_fixture(small_proposal_fixture(), _files.filePath(QStringLiteral("small.docx")));
    import_file(Path);
    ASSERT_TRUE(_boxes.isEmpty()) << _boxes.first().Text.toStdString();
    QTextDocument* Document = Editor->document();
    ASSERT_NE(Document, Before);
    EXPECT_EQ(Document, &ProposalMakerProbe::open(Maker).text());
    EXPECT_EQ(Document->parent(), &ProposalMakerProbe::open(Maker));

    const QString Landed = Document->toPlainText();
    EXPECT_TRUE(Landed.contains(QStringLiteral("Project Summary")));
    Editor->undo_edit();
    EXPECT_EQ(Document->toPlainText(), Landed);

    // The last section's empty answer slot is written into.
    const int Words = Editor->word_count();
    QTextCursor Typing(Document);
    Typing.movePosition(QTextCursor::End);
    Typing.insertText(QStringLiteral(" They train three more."));
    EXPECT_EQ(Editor->word_count(), Words + 4);
    const auto band_text = [Maker] {
        for (const QLabel* Label : Maker->findChildren<QLabel*>()) {
            if (Label->text().contains(QStringLiteral(" words \u00B7 Page "))) {
                return Label->text();
            }
        }
        return QString();
    };
    QTRY_VERIFY_WITH_TIMEOUT(band_text().startsWith(QString::number(Words + 4) + QStringLiteral(" words")), 10000);

    // A second import into the same window: the review markers made for the first follow
    // the document the editor takes in now.
    const QPointer<ReviewMarkerPainter> Markers = ImportProbe::review_markers(import_part());
    ASSERT_TRUE(Markers);
    import_file(Path);
    ASSERT_TRUE(_boxes.isEmpty()) << _boxes.first().Text.toStdString();
    ASSERT_NE(Editor->document(), Document);
    ASSERT_EQ(ImportProbe::review_markers(import_part()), Markers);
    QTRY_VERIFY_WITH_TIMEOUT(!Markers->is_repaint_pending(), 10000);
    QTextCursor(Editor->document()).insertText(QStringLiteral("Note "));
    EXPECT_TRUE(Markers->is_repaint_pending());
}

// The imported original is written on a worker while the landing goes on: what is typed
// right after a landing is kept when the next import opens its own proposal, and a quit
// right after the second landing keeps that proposal, the typing and its original too.
TEST_F(ImportLandingTest, TypingAndAQuitRightAfterALandingAreKeptWithTheOriginal) {
    ProposalMakerScreen* Maker = make_screen();
    ProposalEditor* Editor = maker_editor(Maker);
    const QString Path = write_word_fixture(small_proposal_fixture(), _files.filePath(QStringLiteral("small.docx")));
    const auto land_and_type = [&](const QString& Typed) {
        import_file(Path);
        EXPECT_TRUE(_boxes.isEmpty());
        QTextCursor Typing(Editor->document());
        Typing.movePosition(QTextCursor::End);
        Typing.insertText(Typed);
        return *ProposalMakerProbe::open(Maker).record()->Id;
    };
    const qint64 First = land_and_type(QStringLiteral(" Typed into the first."));
    const qint64 Second = land_and_type(QStringLiteral(" Typed into the second."));
    ASSERT_NE(First, Second);
    // The main window's flush before it closes, then the screen's end.
    Maker->save_pending_changes();
    close_maker_screen(_screen);

    for (const auto& [Id, Typed] : {std::pair{First, QStringLiteral("Typed into the first.")},
                                    std::pair{Second, QStringLiteral("Typed into the second.")}}) {
        SCOPED_TRACE(Typed.toStdString());
        const std::optional<Proposal> Stored = ProposalRepository().get_by_id(Id);
        ASSERT_TRUE(Stored);
        QTextDocument Text;
        Text.setHtml(Stored->ContentHtml);
        EXPECT_TRUE(Text.toPlainText().contains(Typed));
        EXPECT_FALSE(Stored->ImportPlanJson.isEmpty());
        const QList<ProposalVersion> Versions = ProposalRepository().list_versions(Id);
        ASSERT_EQ(Versions.size(), 1);
        EXPECT_EQ(Versions[0].Label, QStringLiteral("Imported original \u00b7 small.docx"));
        EXPECT_TRUE(Versions[0].ContentHtml.contains(QStringLiteral("Mentors meet girls")));
    }
}

// The landing ends in turns of the event loop of their own: the new proposal is stored,
// then shown with the built document, then finished. A key typed once it is shown stays in
// the proposal and can be undone; a proposal opened before it is shown, or after, wins: what
// is left of the landing is dropped, no writing run starts and the opened one stays as it
// was opened.
TEST_F(ImportLandingTest, BetweenTheLandingsTurnsTypingIsKeptAndAnOpenedProposalWins) {
    ProposalMakerScreen* Maker = make_screen();
    ProposalEditor* Editor = maker_editor(Maker);
    const QString Path = write_word_fixture(small_proposal_fixture(), _files.filePath(QStringLiteral("small.docx")));
    const QString Typed = QStringLiteral("Typed while it landed.");
    struct Case {
        const char* Name;
        bool IsOnceShown;
        bool IsTyping;
        // Turns passed on before acting: two more than none land between the opening's
        // first turn (the document loaded) and its next.
        int Relays = 0;
        // The landed plan is in place by then, though the proposal is not yet shown.
        bool IsBeingOpened = false;
        // The writing run has started, its save not yet on its way.
        bool IsRunStarted = false;
    };
    for (const Case& Each :
         {Case{"opening another before it is shown", false, false},
          Case{"opening another while it is being opened", false, false, 2, true},
          Case{"typing once it is shown", true, true}, Case{"opening another once it is shown", true, false},
          Case{"opening another once the run started", true, false, 2, false, true}}) {
        SCOPED_TRACE(Each.Name);
        bool IsBetween = false;
        bool IsShown = false;
        const QMetaObject::Connection Shown = QObject::connect(
            Maker, &ProposalMakerScreen::ProposalOpened, Maker, [&] { IsShown = true; }, Qt::SingleShotConnection);
        const auto Disconnect = qScopeGuard([&] { QObject::disconnect(Shown); });
        bool IsRunRequested = false;
        const QMetaObject::Connection Run =
            QObject::connect(&ImportProbe::landing(import_part()), &ImportLanding::RunRequested, Maker,
                             [&IsRunRequested] { IsRunRequested = true; });
        const auto DisconnectRun = qScopeGuard([&] { QObject::disconnect(Run); });
        QString LandedHtml;
        std::optional<qint64> LandedId;
        const auto Act = [&] {
            LandedHtml = Editor->toHtml();
            LandedId = ProposalMakerProbe::open(Maker).id();
            IsBetween = ImportProbe::is_reading(import_part()) &&
                        (ProposalMakerProbe::open(Maker).import_plan() != nullptr) ==
                            (Each.IsOnceShown || Each.IsBeingOpened) &&
                        IsShown == Each.IsOnceShown;
            if (Each.IsTyping) {
                QTextCursor Typing(Editor->document());
                Typing.movePosition(QTextCursor::End);
                Typing.insertText(Typed);
            } else {
                ProposalMakerProbe::lifecycle(Maker).open_blank_proposal();
            }
        };
        // Queued inside the landing's turn (as it begins, or as the proposal is shown), so it
        // runs before the landing's next turn, or passed on as many turns as the case says;
        // a case that acts while the proposal is being opened passes it on until the landed
        // plan is in place, as the store before it runs on a worker, and one that acts once the
        // run started passes it on until the run is there.
        std::function<void(int)> Relay = [&](int Left) {
            QTimer::singleShot(0, Maker, [&, Left] {
                const bool IsWaitingForOpening =
                    Each.IsBeingOpened && !IsShown && ProposalMakerProbe::open(Maker).import_plan() == nullptr;
                // The landing's own turns after the opening (the body size check among them)
                // are passed on until the run has started.
                const bool IsWaitingForRun = Each.IsRunStarted && !IsRunRequested;
                if (Left > 0 || IsWaitingForOpening || IsWaitingForRun) {
                    Relay(std::max(Left - 1, 0));
                } else {
                    Act();
                }
            });
        };
        const auto Meanwhile = [&] { Relay(Each.Relays); };
        if (Each.IsOnceShown) {
            QObject::connect(Maker, &ProposalMakerScreen::ProposalOpened, Maker, Meanwhile, Qt::SingleShotConnection);
        } else {
            QObject::connect(&import_part(), &ImportFeature::ImportDocumentStarted, Maker, Meanwhile,
                             Qt::SingleShotConnection);
        }
        _chosen = Path;
        ASSERT_TRUE(import_part().import_existing_proposal());
        ASSERT_TRUE(wait_for_read());
        ASSERT_TRUE(IsBetween);
        const OpenProposal& Open = ProposalMakerProbe::open(Maker);
        if (Each.IsTyping) {
            EXPECT_TRUE(Editor->document()->toPlainText().contains(Typed));
            ASSERT_TRUE(Editor->document()->isUndoAvailable());
            Editor->document()->undo();
            EXPECT_FALSE(Editor->document()->toPlainText().contains(Typed));
            ASSERT_TRUE(Open.import_plan());
            EXPECT_GT(JsonValue(Open.import_plan()->Extra).value(QStringLiteral("body_size_pt")).to_double(), 0.0);
        } else {
            EXPECT_FALSE(Open.import_plan());
            EXPECT_EQ(ImportProbe::import_generation(import_part()), nullptr);
            EXPECT_FALSE(Editor->document()->toPlainText().contains(QStringLiteral("Mentors meet girls")));
            if (Each.IsRunStarted) {
                // The landed document left for another is stored as it was shown.
                const std::optional<Proposal> Landed = ProposalRepository().get_by_id(*LandedId);
                ASSERT_TRUE(Landed);
                EXPECT_EQ(Landed->ContentHtml, LandedHtml);
            }
            // The import is stored all the same, to be opened later.
            const QList<Proposal> Stored = ProposalRepository().list_all();
            EXPECT_TRUE(std::any_of(Stored.cbegin(), Stored.cend(), [](const Proposal& Record) {
                return Record.ImportedFrom == QStringLiteral("small.docx");
            }));
            // What is left of the dropped opening lets go of the editor: the proposal opened
            // instead is laid out and counted.
            QTRY_VERIFY_WITH_TIMEOUT(Editor->is_page_count_settled(), 10000);
        }
    }
}

// A long Word file of one-sentence paragraphs lands whole at N and at 4N paragraphs: the
// editor holds every paragraph once, at one body size, with the untouched import kept as
// the one version; every single anchor name of the landed document is kept as text, which
// keeps the load and the body size pass linear in the number of anchors.
TEST_F(ImportLandingTest, ALongWordFileLandsWholeAtOneBodySize) {
    for (const int Paragraphs : {500, 2000}) {
        SCOPED_TRACE(Paragraphs);
        close_maker_screen(_screen);
        make_screen();
        // Another organisation's file, so its paragraphs are rewritten, each in a slot.
        WordFixture Fixture;
        Fixture.Body = word_paragraph("Written by the Kestrel Valley Water Trust.");
        for (int Index = 0; Index < Paragraphs; ++Index) {
            Fixture.Body += word_paragraph(QStringLiteral("Sentence %1 tells of the work done.").arg(Index).toUtf8(),
                                           "<w:rPr><w:sz w:val=\"26\"/></w:rPr>");
        }
        const QString Path =
            write_word_fixture(Fixture, _files.filePath(QStringLiteral("long%1.docx").arg(Paragraphs)));
        import_file(Path);
        ASSERT_TRUE(_boxes.isEmpty()) << _boxes.first().Text.toStdString();

        const QTextDocument& Document = *maker_editor(_screen.get())->document();
        EXPECT_GE(Document.blockCount(), Paragraphs);
        int Anchored = 0;
        int NameLists = 0;
        for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next()) {
            for (auto It = Block.begin(); !It.atEnd(); ++It) {
                const QTextCharFormat Format = It.fragment().charFormat();
                if (!Format.anchorNames().isEmpty()) {
                    ++Anchored;
                    NameLists += Format.anchorNames().size() == 1 &&
                                 Format.property(QTextFormat::AnchorName).userType() == QMetaType::QStringList;
                }
            }
        }
        EXPECT_GE(Anchored, Paragraphs);
        EXPECT_EQ(NameLists, 0);
        const OpenProposal& Open = ProposalMakerProbe::open(_screen.get());
        ASSERT_TRUE(Open.import_plan());
        const double BodySize = JsonValue(Open.import_plan()->Extra).value(QStringLiteral("body_size_pt")).to_double();
        EXPECT_GT(BodySize, 0.0);
        // Every answer slot, where the model writes, is at that one size.
        QSet<double> SlotSizes;
        for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next()) {
            const QStringList Names = block_anchor_names(Block);
            if (std::any_of(Names.cbegin(), Names.cend(),
                            [](const QString& Name) { return Name.startsWith(SLOT_ANCHOR_PREFIX); })) {
                SlotSizes.insert(Block.charFormat().fontPointSize());
            }
        }
        EXPECT_EQ(SlotSizes, QSet<double>({BodySize}));
        const QList<ProposalVersion> Versions = ProposalMakerProbe::written_versions(_screen.get(), *Open.record()->Id);
        ASSERT_EQ(Versions.size(), 1);
        EXPECT_TRUE(Versions[0].ContentHtml.contains(QStringLiteral("Sentence %1 tells").arg(Paragraphs - 1)));
    }
}

// A document of more blocks than an import can bring is refused on the reading thread with
// a message that names its size and the limit; nothing is stored.
TEST_F(ImportLandingTest, ADocumentPastTheBlockCapIsRefusedWithItsSize) {
    WordFixture Fixture;
    for (qsizetype Index = 0; Index <= MAX_IMPORT_BLOCKS; ++Index) {
        Fixture.Body += word_paragraph("Line.");
    }
    make_screen();
    import_file(write_word_fixture(Fixture, _files.filePath(QStringLiteral("huge.docx"))));
    ASSERT_EQ(_boxes.size(), 1);
    EXPECT_EQ(_boxes[0].Title, QStringLiteral("Import Proposal"));
    EXPECT_EQ(_boxes[0].Text, QStringLiteral("This document has 60,001 paragraphs, table cells and pictures; at most "
                                             "60,000 can be imported at a time. Split it into smaller files and import "
                                             "each one."));
    EXPECT_TRUE(_boxes[0].IsImportEnabled);
    EXPECT_TRUE(ProposalRepository().list_all().isEmpty());
}

// Marks the plan's item at Index written, as a run does once its section is in the page, and
// gives the plan's text after it.
QString mark_written(OpenProposal& Open, int Index) {
    PlanItem& Written = Open.import_plan()->Items[Index];
    Written.Marker = MARKER_FILLED;
    Written.Reason = QStringLiteral("Written from the source's own words.");
    return Open.import_plan()->to_json();
}

}  // namespace

// With no model the writing run marks every section as waiting for it; the landing's one
// save in the background stores that plan with the document, so a proposal opened again
// later finds the sections waiting.
TEST_F(ImportLandingTest, TheLandingsSaveStoresThePlanTheWritingRunLeft) {
    // Another organisation's proposal, whose sections are written anew.
    WordFixture Fixture = small_proposal_fixture();
    Fixture.Body += word_paragraph("Submitted by the Kalyan Girls Trust.");
    ProposalMakerScreen* Maker =
        import_file(write_word_fixture(Fixture, _files.filePath(QStringLiteral("small.docx"))));
    ASSERT_TRUE(_boxes.isEmpty());
    const OpenProposal& Open = ProposalMakerProbe::open(Maker);
    ASSERT_TRUE(Open.import_plan());
    const QString Plan = Open.import_plan()->to_json();
    ASSERT_TRUE(Plan.contains(WAITING_FOR_MODEL_REASON));
    const qint64 Id = *Open.record()->Id;
    QTRY_COMPARE_WITH_TIMEOUT(ProposalRepository().get_by_id(Id)->ImportPlanJson, Plan, 10000);
}

TEST_F(ImportLandingTest, TheLandedPlanHoldsItsOutlinePackedAndStoresItWhole) {
    ProposalMakerScreen* Maker =
        import_file(write_word_fixture(small_proposal_fixture(), _files.filePath(QStringLiteral("small.docx"))));
    ASSERT_TRUE(_boxes.isEmpty());
    const OpenProposal& Open = ProposalMakerProbe::open(Maker);
    ASSERT_TRUE(Open.import_plan());
    // The writing run has started: the open plan keeps the outline as packed text, no tree.
    const ImportPlan& Plan = *Open.import_plan();
    EXPECT_FALSE(Plan.PackedOutline.isEmpty());
    EXPECT_TRUE(JsonValue(Plan.Extra).value(QStringLiteral("outline")).is_null());
    const JsonValue Outline = Plan.outline();
    EXPECT_FALSE(nodes_by_id(Outline).isEmpty());
    // The stored plan holds it as a tree, as every stored plan does.
    const qint64 Id = *Open.record()->Id;
    ProposalMakerProbe::saving(Maker).wait_for_pending_writes();
    QTRY_COMPARE_WITH_TIMEOUT(ProposalRepository().get_by_id(Id)->ImportPlanJson, Plan.to_json(), 10000);
    EXPECT_EQ(parse_json(ProposalRepository().get_by_id(Id)->ImportPlanJson).value(QStringLiteral("outline")), Outline);
}

// The writing run the landing starts takes its sections' sources from the reading thread, in
// place of unpacking the plan's outline on the GUI thread: they are the plan's, for a filled
// proposal, a long one and the same file read as a donor's template.
TEST_F(ImportLandingTest, TheReadingThreadUnpacksTheOutlineTheRunsJobsTake) {
    QTemporaryDir Folder;
    const QString Long = import_fixtures::write_docx(import_fixtures::fifty_page_proposal(),
                                                     Folder.filePath(QStringLiteral("long.docx")));
    const QString Small = write_word_fixture(small_proposal_fixture(), _files.filePath(QStringLiteral("small.docx")));
    ProposalMakerScreen* Maker = make_screen();
    for (const auto& [Path, Kind] : {std::pair{source_file(QStringLiteral("Kestrel proposal.docx")), QString()},
                                     std::pair{Long, QString()}, std::pair{Small, QString()},
                                     std::pair{source_file(QStringLiteral("Kestrel proposal.docx")), KIND_TEMPLATE}}) {
        ImportReadRequest Request;
        Request.FilePath = Path;
        Request.ForcedKind = Kind;
        Request.Context = make_import_context(ProposalMakerProbe::open(Maker).profile(), std::nullopt, std::nullopt);
        const std::shared_ptr<ImportReadResult> Result = read_and_prepare_import(Request);
        ASSERT_TRUE(Result->OutlineNodes) << Path.toStdString();
        const QHash<QString, OutlineNode> FromPlan = nodes_by_id(Result->Prepared->Plan.outline());
        EXPECT_FALSE(FromPlan.isEmpty()) << Path.toStdString();
        EXPECT_EQ(*Result->OutlineNodes, FromPlan) << Path.toStdString();
    }
}

// The plan's text grows with the outline: the reading's one is handed to the opened record,
// so a later plan's text never stands beside a copy the read result still holds.
TEST_F(ImportLandingTest, TheReadingsPlanTextGoesToTheRecordAndStaysNowhereElse) {
    ProposalMakerScreen* Maker = make_screen();
    ImportController& Import = import_part();
    const OpenProposal& Open = ProposalMakerProbe::open(Maker);
    ImportReadRequest Request;
    Request.FilePath = write_word_fixture(small_proposal_fixture(), _files.filePath(QStringLiteral("small.docx")));
    Request.Context = make_import_context(Open.profile(), std::nullopt, std::nullopt);
    ImportProbe::context(Import) = Request.Context;
    const std::shared_ptr<ImportReadResult> Result = read_and_prepare_import(Request);
    ASSERT_FALSE(Result->PlanJson.isEmpty());
    auto* Worker = new FinishedWorker(Result, &Import);
    ImportProbe::deliver_result(Import, Worker);
    ImportProbe::worker(Import) = Worker;
    Worker->start();
    ASSERT_TRUE(wait_for_read());
    ASSERT_TRUE(Open.import_plan());
    EXPECT_TRUE(Result->PlanJson.isNull());
    EXPECT_FALSE(Open.record()->ImportPlanJson.isEmpty());
    ProposalMakerProbe::saving(Maker).wait_for_pending_writes();
    QTRY_COMPARE_WITH_TIMEOUT(ProposalRepository().get_by_id(*Open.record()->Id)->ImportPlanJson,
                              Open.import_plan()->to_json(), 10000);
}

// Another organisation's sections wait on the page with the source's words until their
// drafts: the reading thread notes those words as the program's in the document it built, so
// the plan's text it makes holds them and the landing reads no section's slots for them.
TEST_F(ImportLandingTest, TheReadingThreadNotesTheKeptSourceWordsInThePlansText) {
    ProposalMakerScreen* Maker = make_screen();
    ImportController& Import = import_part();
    const OpenProposal& Open = ProposalMakerProbe::open(Maker);
    ImportReadRequest Request;
    // Another organisation's report of headed paragraphs.
    WordFixture Report = long_word_fixture(36, true);
    Report.Body.prepend(word_paragraph("Written by the Kestrel Valley Water Trust."));
    Request.FilePath = write_word_fixture(Report, _files.filePath(QStringLiteral("report.docx")));
    // The writer's profile gives every section of it something to be written from.
    Request.Context = make_import_context(complete_ngo_profile(), std::nullopt, std::nullopt);
    ImportProbe::context(Import) = Request.Context;
    const std::shared_ptr<ImportReadResult> Result = read_and_prepare_import(Request);
    ASSERT_TRUE(Result->Document);
    const std::optional<ImportPlan> Read = ImportPlan::from_json(Result->PlanJson);
    ASSERT_TRUE(Read);
    QStringList Kept;
    for (const PlanItem& Item : Read->Items) {
        if (Item.Action == ACTION_FILL_AI && holds_kept_words(*Read, Item.SourceId)) {
            Kept << Item.SourceId;
        }
    }
    ASSERT_FALSE(Kept.isEmpty());
    auto* Worker = new FinishedWorker(Result, &Import);
    ImportProbe::deliver_result(Import, Worker);
    ImportProbe::worker(Import) = Worker;
    Worker->start();
    ASSERT_TRUE(wait_for_read());
    ASSERT_TRUE(wait_until([&] { return Open.import_plan() && !ImportProbe::landing(Import).is_unfinished(); }, 30000));
    for (const QString& Id : Kept) {
        EXPECT_TRUE(holds_kept_words(*Open.import_plan(), Id)) << Id.toStdString();
    }
}

// The store that follows written sections leaves the plan's text, which grows with the
// source's outline, to a worker: the turn that starts it writes none of it, and the record
// takes it and is stored with it once it is back.
TEST_F(ImportLandingTest, TheStoreAfterWrittenSectionsWritesThePlansTextOutsideItsTurn) {
    ProposalMakerScreen* Maker =
        import_file(write_word_fixture(small_proposal_fixture(), _files.filePath(QStringLiteral("small.docx"))));
    OpenProposal& Open = ProposalMakerProbe::open(Maker);
    ASSERT_TRUE(Open.import_plan());
    // The landing's run ends on its own and adds its score line to the plan: the plan text
    // taken below is the one after that, on a loaded machine too.
    ASSERT_TRUE(wait_until(
        [&] {
            return !plan_extra(*Open.import_plan(), QStringLiteral("score_line")).to_string().isEmpty() &&
                   !ImportProbe::is_import_finishing(import_part());
        },
        30000));
    ProposalMakerProbe::saving(Maker).wait_for_pending_writes();
    const qint64 Id = *Open.record()->Id;
    QTRY_COMPARE_WITH_TIMEOUT(ProposalRepository().get_by_id(Id)->ImportPlanJson, Open.import_plan()->to_json(), 10000);
    const QString Before = Open.record()->ImportPlanJson;
    const QString After = mark_written(Open, 0);
    ASSERT_NE(After, Before);
    ImportProbe::store_written_sections(import_part());
    EXPECT_EQ(Open.record()->ImportPlanJson, Before);
    QTRY_COMPARE_WITH_TIMEOUT(Open.record()->ImportPlanJson, After, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(ProposalRepository().get_by_id(Id)->ImportPlanJson, After, 10000);
}

// The plan's text can come back while the page's write still waits for the store (held by
// another connection, as a backup or a second window holds it): the turn that takes it leaves
// that write to end on its own, and the record is stored with the text once it has. The store
// is let go only after the record took the text, so a turn that waited for the write would
// wait until the write gave up and reported a failed save.
TEST_F(ImportLandingTest, APlanTextBackWhileTheStoreIsHeldLeavesThePagesWriteToEndOnItsOwn) {
    ProposalMakerScreen* Maker = land_small_proposal_with_its_plan_stored();
    ASSERT_TRUE(Maker);
    OpenProposal& Open = ProposalMakerProbe::open(Maker);
    Autosave& Saving = ProposalMakerProbe::saving(Maker);
    const qint64 Id = *Open.record()->Id;
    const QString After = mark_written(Open, 0);

    QStringList Shown;
    set_unhandled_error_presenter([&](const QString& Message) { Shown.append(Message); });
    const auto Presented = qScopeGuard([] { set_unhandled_error_presenter(nullptr); });
    // The text is on its way before the page's write starts, and comes back while it waits.
    ImportProbe::store_written_sections(import_part());
    SqliteConnection Holder(maker_db_path());
    Holder.exec(QStringLiteral("BEGIN IMMEDIATE"));
    Open.mark_changed();
    Saving.save_in_background();
    ASSERT_TRUE(Saving.has_pending_write());
    QTRY_COMPARE_WITH_TIMEOUT(Open.record()->ImportPlanJson, After, 10000);
    Holder.exec(QStringLiteral("COMMIT"));
    QTRY_COMPARE_WITH_TIMEOUT(ProposalRepository().get_by_id(Id)->ImportPlanJson, After, 10000);
    EXPECT_TRUE(Shown.isEmpty()) << Shown.join(QLatin1Char('\n')).toStdString();
}

// A store pass makes no new plan text while a write is on its way, nor while the record's last
// text still waits for its save (the store held by another connection): a long import's texts
// never pile up behind a slow write, nor stand beside the copies a write holds. The next
// follows once the write has ended.
TEST_F(ImportLandingTest, AStorePassWaitsForTheRecordsPlanTextToBeStoredBeforeMakingTheNext) {
    ProposalMakerScreen* Maker = land_small_proposal_with_its_plan_stored();
    ASSERT_TRUE(Maker);
    OpenProposal& Open = ProposalMakerProbe::open(Maker);
    Autosave& Saving = ProposalMakerProbe::saving(Maker);
    const qint64 Id = *Open.record()->Id;
    ASSERT_GE(Open.import_plan()->Items.size(), 2);

    // The record takes the first text, and its save of it waits for the store.
    SqliteConnection Holder(maker_db_path());
    Holder.exec(QStringLiteral("BEGIN IMMEDIATE"));
    const QString First = mark_written(Open, 0);
    ImportProbe::store_written_sections(import_part());
    QTRY_COMPARE_WITH_TIMEOUT(Open.record()->ImportPlanJson, First, 10000);
    ASSERT_TRUE(Saving.has_pending_write());
    // What the store held when the record took each later text.
    QStringList StoredWhenTaken;
    QObject::connect(&Open, &OpenProposal::RecordChanged, Maker, [&](ProposalFields Fields) {
        if (Fields.testFlag(ProposalField::ImportPlanText) && !Open.record()->ImportPlanJson.isEmpty()) {
            StoredWhenTaken.append(ProposalRepository().get_by_id(Id)->ImportPlanJson);
        }
    });
    const QString Second = mark_written(Open, 1);
    ImportProbe::store_written_sections(import_part());
    QCoreApplication::processEvents();
    Holder.exec(QStringLiteral("COMMIT"));
    QTRY_COMPARE_WITH_TIMEOUT(Open.record()->ImportPlanJson, Second, 15000);
    QTRY_COMPARE_WITH_TIMEOUT(ProposalRepository().get_by_id(Id)->ImportPlanJson, Second, 15000);
    ASSERT_FALSE(StoredWhenTaken.isEmpty());
    // Compared whole: a plan's text is too long to print.
    EXPECT_TRUE(StoredWhenTaken.first() == First);
}

// A store pass makes no new plan text while a write of the page is on its way, even with the
// record's text stored: the write's copies of the texts and a long import's new plan text
// never stand side by side. The text follows once the write has ended.
TEST_F(ImportLandingTest, AStorePassMakesNoPlanTextWhileAWriteIsOnItsWay) {
    ProposalMakerScreen* Maker = land_small_proposal_with_its_plan_stored();
    ASSERT_TRUE(Maker);
    OpenProposal& Open = ProposalMakerProbe::open(Maker);
    Autosave& Saving = ProposalMakerProbe::saving(Maker);
    const qint64 Id = *Open.record()->Id;
    const QString Stored = Open.record()->ImportPlanJson;
    ASSERT_TRUE(Open.is_plan_text_stored());
    const QString After = mark_written(Open, 0);

    SqliteConnection Holder(maker_db_path());
    Holder.exec(QStringLiteral("BEGIN IMMEDIATE"));
    Open.mark_changed();
    Saving.save_in_background();
    ASSERT_TRUE(Saving.has_pending_write());
    ImportProbe::store_written_sections(import_part());
    // A few looks at the write later, the record still has the stored text.
    QTest::qWait(5 * ImportRun::WRITE_LOOK_MS);
    EXPECT_TRUE(Open.record()->ImportPlanJson == Stored);
    Holder.exec(QStringLiteral("COMMIT"));
    QTRY_COMPARE_WITH_TIMEOUT(Open.record()->ImportPlanJson, After, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(ProposalRepository().get_by_id(Id)->ImportPlanJson, After, 10000);
}

// Storing the plan lets go of the record's old text before the new one is made; a plan whose
// text cannot be made leaves the record with the stored text, not without one.
TEST_F(ImportLandingTest, APlanWhoseTextCannotBeMadeLeavesTheRecordWithTheStoredOne) {
    ProposalMakerScreen* Maker =
        import_file(write_word_fixture(small_proposal_fixture(), _files.filePath(QStringLiteral("small.docx"))));
    const OpenProposal& Open = ProposalMakerProbe::open(Maker);
    ASSERT_TRUE(Open.import_plan());
    ProposalMakerProbe::saving(Maker).wait_for_pending_writes();
    const qint64 Id = *Open.record()->Id;
    QTRY_COMPARE_WITH_TIMEOUT(ProposalRepository().get_by_id(Id)->ImportPlanJson, Open.import_plan()->to_json(), 10000);
    const QString StoredText = ProposalRepository().get_by_id(Id)->ImportPlanJson;
    Open.import_plan()->PackedOutline = QByteArrayLiteral("damaged");
    EXPECT_THROW(ImportProbe::landing(import_part()).save_plan(), ImportPlanError);
    EXPECT_EQ(Open.record()->ImportPlanJson, StoredText);
}

// A plan stored on the worker and the saves around it land in the order they were taken: a
// record save asked for while the plan is on its way follows it, a plan stored at once after
// one on its way is not overwritten by the older, and the record takes the newest text.
TEST_F(ImportLandingTest, PlanWritesOnTheWorkerAndTheSavesAroundThemLandInOrder) {
    ProposalMakerScreen* Maker = land_small_proposal_with_its_plan_stored();
    ASSERT_TRUE(Maker);
    OpenProposal& Open = ProposalMakerProbe::open(Maker);
    Autosave& Saving = ProposalMakerProbe::saving(Maker);
    ImportLanding& Landing = ImportProbe::landing(import_part());
    const qint64 Id = *Open.record()->Id;
    const QString Stored = Open.record()->ImportPlanJson;

    // The plan's write waits on the store while a record save is asked for behind it.
    SqliteConnection Holder(maker_db_path());
    Holder.exec(QStringLiteral("BEGIN IMMEDIATE"));
    const QString First = mark_written(Open, 0);
    Landing.save_plan_in_background();
    ASSERT_TRUE(Saving.has_pending_write());
    Open.edit_record([](Proposal& Record) { Record.Title = QStringLiteral("Retitled while the plan was stored"); });
    Saving.save_in_background();
    QTest::qWait(5 * ImportRun::WRITE_LOOK_MS);
    // The record's old text is let go while the new one is stored: a long import's two are
    // never held at once.
    EXPECT_TRUE(Open.record()->ImportPlanJson.isEmpty());
    EXPECT_TRUE(ProposalRepository().get_by_id(Id)->ImportPlanJson == Stored);
    Holder.exec(QStringLiteral("COMMIT"));
    Saving.wait_for_pending_writes();
    std::optional<Proposal> Row = ProposalRepository().get_by_id(Id);
    ASSERT_TRUE(Row);
    EXPECT_EQ(Row->Title, QStringLiteral("Retitled while the plan was stored"));
    // Compared whole: a plan's text is too long to print.
    EXPECT_TRUE(Row->ImportPlanJson == First);
    EXPECT_TRUE(Open.record()->ImportPlanJson == First);
    EXPECT_TRUE(Open.is_plan_text_stored());
    EXPECT_FALSE(Open.has_unsaved_changes());

    // Twice on the worker, then at once: the last plan taken is the one stored and kept.
    for (int Round = 0; Round < 3; ++Round) {
        mark_written(Open, 1);
        Open.import_plan()->Notes.append(QStringLiteral("Round %1.").arg(Round));
        Landing.save_plan_in_background();
    }
    Open.import_plan()->Notes.append(QStringLiteral("Stored at once."));
    Landing.save_plan();
    const QString Last = Open.import_plan()->to_json();
    Saving.wait_for_pending_writes();
    EXPECT_TRUE(ProposalRepository().get_by_id(Id)->ImportPlanJson == Last);
    EXPECT_TRUE(Open.record()->ImportPlanJson == Last);
    EXPECT_TRUE(Open.is_plan_text_stored());
}

// A file that does not say plainly whose proposal it is lands as written, and the writer is
// asked once: keeping it stands for its later readings; the rewrite reads it again for a
// rewrite, its words kept on the page until the drafts replace them.
TEST_F(ImportLandingTest, AFileUnsureWhoseItIsLandsAsWrittenAndAsksOnce) {
    WordFixture Fixture = small_proposal_fixture();
    Fixture.Body += word_paragraph("The Kalyan Girls Trust runs the mentoring.");
    const QString Path = write_word_fixture(Fixture, _files.filePath(QStringLiteral("unsure.docx")));
    const QString Written = QStringLiteral("Mentors meet girls in twelve villages every week of the school year.");
    for (const bool IsKept : {true, false}) {
        SCOPED_TRACE(IsKept ? "kept" : "rewritten");
        close_maker_screen(_screen);
        ProposalMakerScreen* Maker = import_file(Path);
        OpenProposal& Open = ProposalMakerProbe::open(Maker);
        ASSERT_TRUE(Open.import_plan());
        EXPECT_TRUE(maker_editor(Maker)->document()->toPlainText().contains(Written));
        QMessageBox* Question = nullptr;
        ASSERT_TRUE(wait_until(
            [&] {
                Question = Maker->findChild<QMessageBox*>(WHOSE_PROPOSAL_QUESTION);
                return Question != nullptr && Question->isVisible();
            },
            10000));
        const QList<QAbstractButton*> Buttons = Question->buttons();
        const auto Choice = std::find_if(Buttons.cbegin(), Buttons.cend(), [&](const QAbstractButton* Button) {
            return Button->text() == (IsKept ? READ_AS_OWN_LABEL : SCENARIO_LABELS.first().second);
        });
        ASSERT_NE(Choice, Buttons.cend());
        (*Choice)->click();
        if (IsKept) {
            EXPECT_FALSE(plan_is_unsure_whose(*Open.import_plan()));
            EXPECT_TRUE(plan_keeps_as_written(*Open.import_plan()));
            EXPECT_TRUE(maker_editor(Maker)->document()->toPlainText().contains(Written));
            continue;
        }
        ASSERT_TRUE(wait_for_read());
        ASSERT_TRUE(
            wait_until([&] { return Open.import_plan() && !plan_keeps_as_written(*Open.import_plan()); }, 10000));
        // Read again for a rewrite: its words wait on the page for their drafts.
        EXPECT_TRUE(maker_editor(Maker)->document()->toPlainText().contains(Written));
        EXPECT_TRUE(std::any_of(Open.import_plan()->Items.cbegin(), Open.import_plan()->Items.cend(),
                                [](const PlanItem& Item) { return Item.Action == ACTION_FILL_AI; }));
    }
}

// "Read as something else" turns another organisation's proposal into the writer's own and
// back: every sentence of it stays on the page both ways, kept as written or waiting for its
// draft (but the Budget, which a rewrite builds from the writer's budget).
TEST_F(ImportLandingTest, ReadingAsOwnAndBackKeepsEverySentence) {
    const QStringList Sentences = import_fixtures::source_sentences(import_fixtures::other_organisation_proposal());
    ASSERT_FALSE(Sentences.isEmpty());
    ProposalMakerScreen* Maker = import_file(source_file(QStringLiteral("Kestrel proposal.docx")));
    OpenProposal& Open = ProposalMakerProbe::open(Maker);
    for (const QString& Kind : {READ_AS_OWN, KIND_PROPOSAL}) {
        SCOPED_TRACE(Kind.toStdString());
        ASSERT_TRUE(Open.import_plan());
        EXPECT_NE(plan_keeps_as_written(*Open.import_plan()), Kind == READ_AS_OWN);
        emit ImportProbe::review(import_part()).RereadRequested(Kind);
        ASSERT_TRUE(wait_for_read());
        ASSERT_TRUE(wait_until(
            [&] { return Open.import_plan() && plan_keeps_as_written(*Open.import_plan()) == (Kind == READ_AS_OWN); },
            10000));
        const QString Page = maker_editor(Maker)->document()->toPlainText();
        for (const QString& Sentence : Sentences) {
            // Rewritten, its Budget is the writer's own budget table.
            if (Kind == KIND_PROPOSAL && Sentence.contains(QStringLiteral(" worked on budget "))) {
                continue;
            }
            EXPECT_TRUE(Page.contains(Sentence)) << Sentence.toStdString();
        }
    }
}
