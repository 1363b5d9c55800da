// Gallery sheet: another organisation's proposal imported through the Import command, as it
// lands: its running header and footer strips, the rebuilt Contents with its page numbers and
// the toast that sums up what was read.
#include <QApplication>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <optional>

#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/screen.h"
#include "services/document/document_anchors.h"
#include "services/import/build/import_document_builder.h"
#include "storage/repositories/ngo_profile_repository.h"
#include "tests/gallery/gallery_sheet.h"
#include "tests/support/import_fixtures.h"
#include "tests/support/proposal_maker_probe.h"
#include "widgets/dialogs.h"

namespace {

// The maker screen with Source imported through the Import command by an organisation named
// NgoName, once the page count has settled; the profile is the one it was before.
std::unique_ptr<ProposalMakerScreen> screen_with_import(const QString& NgoName, const QString& Source) {
    const NGOProfile Before = NGOProfileRepository().get_or_create(DEFAULT_ORGANIZATION_ID);
    NGOProfile Profile = Before;
    Profile.NGOName = NgoName;
    NGOProfileRepository().save(Profile);
    std::unique_ptr<ProposalMakerScreen> Screen = gallery::shown_maker_screen();
    DialogHandlers Handlers;
    Handlers.OpenFile = [Source](QWidget*, const QString&, const QString&, const QString&) { return Source; };
    const ScopedDialogHandlers Answering(Handlers);
    ProposalMakerScreen* Maker = Screen.get();
    // The maker shows a proposal already (in a run of many sheets, an import of an earlier
    // one): wait for this import to land in its place, a record of its own.
    const std::optional<Proposal>& Shown = ProposalMakerProbe::open(Maker).record();
    const std::optional<qint64> ShownId = Shown ? Shown->Id : std::nullopt;
    Screen->import_existing_proposal();
    static_cast<void>(QTest::qWaitFor(
        [Maker, ShownId] {
            const OpenProposal& Open = ProposalMakerProbe::open(Maker);
            return Open.is_open() && Open.record()->Id != ShownId && !Open.record()->ImportedFrom.isEmpty();
        },
        120000));
    auto* Editor = Screen->findChild<ProposalEditor*>();
    static_cast<void>(QTest::qWaitFor([Editor] { return Editor->is_page_count_settled(); }, 10000));
    QApplication::processEvents();
    // The sheets after this one show the profile as it was.
    NGOProfileRepository().save(Before);
    return Screen;
}

std::unique_ptr<QWidget> proposal_maker_imported_sheet() {
    static QTemporaryDir Files;
    const QString Source = import_fixtures::write_docx(import_fixtures::other_organisation_proposal(),
                                                       Files.filePath(QStringLiteral("Kestrel Valley proposal.docx")));
    std::unique_ptr<ProposalMakerScreen> Screen = screen_with_import(QStringLiteral("Asha Foundation"), Source);
    auto* Editor = Screen->findChild<ProposalEditor*>();
    // The page after the cover, with its header strip and the numbered Contents, once the
    // sheet is shown at its size.
    QTimer::singleShot(0, Editor, [Editor] {
        std::optional<QTextBlock> First;
        const QHash<QString, QTextBlock> Anchors = anchor_map(*Editor->document());
        for (auto It = Anchors.cbegin(); It != Anchors.cend(); ++It) {
            if (It.key().startsWith(TOC_ANCHOR_PREFIX) && (!First || It.value().position() < First->position())) {
                First = It.value();
            }
        }
        if (First) {
            Editor->setTextCursor(QTextCursor(*First));
            Editor->ensureCursorVisible();
            const QRect Row = Editor->cursorRect();
            Editor->verticalScrollBar()->setValue(Editor->verticalScrollBar()->value() + Row.top() + 260);
        }
    });
    QApplication::processEvents();
    return Screen;
}

// A proposal of the own-roads set imported by a Nigerian health NGO as its writer would,
// shown at the section named Shown.
std::unique_ptr<QWidget> arewa_import_sheet(const char* Case, const char* Shown) {
    const QString Source =
        QStringLiteral(TALLOWMERE_TEST_DATA_DIR "/golden/own_roads/") + QLatin1String(Case) + "/source.docx";
    std::unique_ptr<ProposalMakerScreen> Screen =
        screen_with_import(QStringLiteral("Arewa Community Health Initiative"), Source);
    auto* Editor = Screen->findChild<ProposalEditor*>();
    const QString Heading = QString::fromUtf8(Shown);
    QTimer::singleShot(0, Editor, [Editor, Heading] {
        const QTextCursor Found = Editor->document()->find(Heading);
        if (!Found.isNull()) {
            Editor->setTextCursor(Found);
            Editor->ensureCursorVisible();
        }
    });
    QApplication::processEvents();
    return Screen;
}

// Its own proposal, naming a state ministry, a hospital, a university and a survey: it lands
// as written, its lists, tables and notes on the page.
std::unique_ptr<QWidget> proposal_maker_imported_own_sheet() {
    return arewa_import_sheet("arewa_own", "Monitoring and Evaluation");
}

// Another organisation's proposal: its words wait on the page for their drafts.
std::unique_ptr<QWidget> proposal_maker_imported_other_sheet() {
    return arewa_import_sheet("another_applicant", "Problem Statement");
}

}  // namespace

void gallery::add_import_command_sheets(std::vector<GallerySheet>& Sheets) {
    Sheets.push_back({"proposal_maker_imported_own", &proposal_maker_imported_own_sheet, QSize(1366, 800)});
    Sheets.push_back({"proposal_maker_imported_other", &proposal_maker_imported_other_sheet, QSize(1366, 800)});
    Sheets.push_back({"proposal_maker_imported", &proposal_maker_imported_sheet, QSize(1280, 800)});
}
