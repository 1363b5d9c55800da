#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "services/import/docx/docx_proposal_importer.h"
#include "tests/support/temp_home.h"

// The Word reading's refusal of a converted RTF file names it as the RTF file it is.
TEST(DocProposalImport, ARefusedRtfFileIsCalledAnRtfFile) {
    TemporaryHome Home;
    QTemporaryDir Folder;
    Home.set_env("PATH", Folder.path().toUtf8());
    const QString Path = Folder.filePath(QStringLiteral("blank.rtf"));
    QFile File(Path);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\par}");
    File.close();
    QString Message;
    try {
        DocProposalImporter(Path).load();
    } catch (const ProposalImportError& Error) {
        Message = Error.message();
    }
    EXPECT_TRUE(Message.startsWith(QStringLiteral("That RTF file has no readable text in it.")))
        << Message.toStdString();
}
