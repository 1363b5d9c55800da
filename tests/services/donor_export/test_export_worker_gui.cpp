// Exports written on a worker: every format gives the same file as when written on the
// GUI thread (apart from the time stamps the PDF and Word formats carry), and a failure
// comes back as its text.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <optional>

#include "services/donor_export/exporters.h"
#include "services/exporters/base.h"
#include "services/exporters/export_factory.h"
#include "services/exporters/export_worker.h"
#include "tests/support/proposal_text.h"

namespace {

QByteArray read_bytes(const QString& Path) {
    QFile File(Path);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

// The PDF writer stamps each file with the time it was made and a fresh id; both are
// blanked, keeping their length, so two files of the same text compare equal.
QByteArray without_stamps(QByteArray Bytes) {
    static const QRegularExpression STAMPS(QStringLiteral(R"(D:\d{14}[^)<]*|uuid:[0-9a-f-]{36}|<[0-9a-f]{32}>)"));
    QString Text = QString::fromLatin1(Bytes);
    QRegularExpressionMatchIterator Each = STAMPS.globalMatch(Text);
    QList<QRegularExpressionMatch> Found;
    while (Each.hasNext()) {
        Found.append(Each.next());
    }
    for (const QRegularExpressionMatch& Match : Found) {
        Text.replace(Match.capturedStart(), Match.capturedLength(), QString(Match.capturedLength(), QLatin1Char('x')));
    }
    return Text.toLatin1();
}

// A Word package stamps each part with the time it was written (two-second steps): the
// stamps of the local headers and the central directory are blanked.
QByteArray without_zip_times(QByteArray Bytes) {
    const struct {
        QByteArray Signature;
        int TimeAt;
    } Headers[] = {{QByteArray("PK\x03\x04", 4), 10}, {QByteArray("PK\x01\x02", 4), 12}};
    for (const auto& Header : Headers) {
        for (qsizetype At = Bytes.indexOf(Header.Signature); At >= 0 && At + Header.TimeAt + 4 <= Bytes.size();
             At = Bytes.indexOf(Header.Signature, At + 1)) {
            Bytes.replace(At + Header.TimeAt, 4, QByteArray(4, '\0'));
        }
    }
    return Bytes;
}

// Runs the export on a worker and waits for its report: the error's text, empty when the
// file was written.
QString export_on_worker(const QString& FormatKey, const Proposal& Record, const QString& Path) {
    std::optional<QString> Reported;
    start_background_export(ExportFactory::create(FormatKey), Record, Path,
                            [&Reported](const QString&, const QString& ErrorText) { Reported = ErrorText; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return Reported.has_value(); }, 120000)) << FormatKey.toStdString();
    EXPECT_EQ(running_export_count(), 0);
    return Reported.value_or(QStringLiteral("no report"));
}

}  // namespace

TEST(ExportOnAWorker, EveryFormatWritesTheSameFileAsOnTheGuiThread) {
    register_exporters();
    Proposal Record = proposal_fixture::five_page_proposal(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
    Record.ContentHtml = proposal_fixture::long_proposal_html(Record.ContentHtml, 3);
    QTemporaryDir Folder;
    for (const QString Key : {"docx", "doc", "html", "json", "md", "pdf", "txt"}) {
        const QString Here = Folder.filePath(QStringLiteral("here.") + Key);
        const QString There = Folder.filePath(QStringLiteral("there.") + Key);
        ExportFactory::create(Key)->export_proposal(Record, Here);
        EXPECT_EQ(export_on_worker(Key, Record, There), QString()) << Key.toStdString();
        const QByteArray Expected = read_bytes(Here);
        ASSERT_FALSE(Expected.isEmpty()) << Key.toStdString();
        if (Key == QStringLiteral("pdf")) {
            EXPECT_EQ(without_stamps(read_bytes(There)), without_stamps(Expected));
        } else if (Key == QStringLiteral("docx") || Key == QStringLiteral("doc")) {
            EXPECT_EQ(without_zip_times(read_bytes(There)), without_zip_times(Expected)) << Key.toStdString();
        } else {
            EXPECT_EQ(read_bytes(There), Expected) << Key.toStdString();
        }
    }
}

TEST(ExportOnAWorker, AFolderThatIsNotThereIsReportedAndNothingIsWritten) {
    register_exporters();
    Proposal Record = proposal_fixture::five_page_proposal(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
    QTemporaryDir Folder;
    const QString Path = Folder.filePath(QStringLiteral("missing/out.txt"));
    EXPECT_FALSE(export_on_worker(QStringLiteral("txt"), Record, Path).isEmpty());
    EXPECT_FALSE(QFile::exists(Path));
}
