// Gallery sheets: the version history, a comparison of two versions and one version opened.
#include <QApplication>
#include <QCheckBox>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "screens/proposal_maker/versions/compare_dialog.h"
#include "screens/proposal_maker/versions/version_history_dialog.h"
#include "storage/repositories/proposal_repository.h"
#include "tests/gallery/gallery_sheet.h"
#include "tests/support/proposal_text.h"
#include "tests/support/version_fixture.h"

namespace {

using version_fixture::version_of;

// A folder of its own for the store the history sheet reads, kept for the whole run.
const QString& sheet_store_path() {
    static QTemporaryDir Folder;
    static const QString Path = Folder.filePath(QStringLiteral("proposals.db"));
    return Path;
}

QString five_pages() {
    return proposal_fixture::five_page_proposal(QStringLiteral(TALLOWMERE_TEST_DATA_DIR)).ContentHtml;
}

// The five-page proposal a week later: the problem reworded, the activities gone and a
// monitoring section added at the end.
QString five_pages_later() {
    QString Html = five_pages();
    Html.replace(QStringLiteral("three kilometres twice a day"), QStringLiteral("four kilometres every day"));
    const qsizetype Activities = Html.indexOf(QStringLiteral("3. Project Activities</span></h1>"));
    const qsizetype Start = Html.lastIndexOf(QStringLiteral("<h1"), Activities);
    const qsizetype End = Html.indexOf(QStringLiteral("<h1"), Activities);
    if (Start >= 0 && End > Start) {
        Html.remove(Start, End - Start);
    }
    Html.insert(Html.lastIndexOf(QStringLiteral("</body>")),
                QStringLiteral("<h1>5. Monitoring and Evaluation</h1><p>The village water committees test every "
                               "source each quarter and share the results with the block office.</p>"));
    return Html;
}

std::unique_ptr<QWidget> version_history_sheet() {
    // The history borrows its store: one for the whole run, like the program's.
    static const ProposalRepository Store(sheet_store_path());
    Proposal Record = proposal_fixture::five_page_proposal(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
    Record.Id = Store.save(Record);
    Store.create_version(Record, QStringLiteral("First full draft"), VERSION_TRIGGER_MANUAL, QStringLiteral("You"),
                         true);
    const ProposalVersion Polished =
        Store.create_version(Record, QString(), VERSION_TRIGGER_AUTO_POLISH, QStringLiteral("You"));
    Store.set_pinned(*Polished.Id, true);
    Record.ContentHtml = five_pages_later();
    Store.create_version(Record, QStringLiteral("Before batch section generation"), VERSION_TRIGGER_AUTO_BATCH_GEN,
                         QStringLiteral("You"));
    Store.create_version(Record, QStringLiteral("Draft for board review"), VERSION_TRIGGER_MANUAL,
                         QStringLiteral("You"), true);
    auto Dialog = std::make_unique<VersionHistoryDialog>(Store, Record, QStringLiteral("You"));
    const QList<ProposalVersion> Versions = Dialog->versions();
    Dialog->checkbox_of(*Versions.first().Id)->setChecked(true);
    Dialog->checkbox_of(*Versions.last().Id)->setChecked(true);
    return opened(std::move(Dialog));
}

std::unique_ptr<QWidget> version_compare_sheet() {
    auto Dialog = opened(std::make_unique<CompareDialog>(
        version_of(2, 2, five_pages(), QStringLiteral("First full draft"), VERSION_TRIGGER_MANUAL),
        version_of(5, 5, five_pages_later(), QString(), VERSION_TRIGGER_AUTO_BATCH_GEN)));
    CompareDialog* Compare = Dialog.get();
    static_cast<void>(QTest::qWaitFor([Compare] { return Compare->is_comparison_shown(); }, 20000));
    QApplication::processEvents();
    return Dialog;
}

std::unique_ptr<QWidget> version_open_sheet() {
    return opened(make_version_viewer(
        version_of(2, 2, five_pages(), QStringLiteral("First full draft"), VERSION_TRIGGER_MANUAL), nullptr));
}

}  // namespace

void gallery::add_version_sheets(std::vector<GallerySheet>& Sheets) {
    Sheets.insert(Sheets.end(), {
                                    // The sizes the dialogs open at.
                                    {"version_history", &version_history_sheet, QSize(720, 480)},
                                    {"version_compare", &version_compare_sheet, QSize(820, 560)},
                                    {"version_open", &version_open_sheet, QSize(500, 400)},
                                });
}
