#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "services/import/docx/docx_proposal_importer.h"
#include "tests/support/temp_home.h"
#include "tests/support/word97_fixture.h"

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

namespace {

// A run's bold, as Word stores it.
QByteArray bold() {
    return word97_sprm(0x0835, QByteArray(1, '\x01'));
}

QStringList kinds_and_texts(const QList<proposal_import::Block>& Blocks) {
    QStringList Lines;
    for (const proposal_import::Block& Item : Blocks) {
        Lines << (Item.Kind == u"heading" ? QStringLiteral("h%1: ").arg(Item.Level)
                                          : Item.Kind + QStringLiteral(": ")) +
                     Item.PlainText;
    }
    return Lines;
}

}  // namespace

// An old Word file's section number set on a line of its own before its bold title makes
// one heading with it, at the number's depth, as the number in the title's own line does; a
// number that is a list item, a figure in a table, a page number standing apart or a figure
// before another stays. So it is whether LibreOffice converts the file or the program's own
// reader reads it (no LibreOffice on the PATH).
TEST(DocProposalImport, ASectionNumberOnItsOwnLineJoinsItsBoldTitle) {
    TemporaryHome Home;
    QTemporaryDir Folder;
    Word97Document Document;
    Document.Lists = {{{{0, QString(QChar(0)) + u'.'}}}};
    const QByteArray Centred = word97_sprm(0x2403, QByteArray(1, '\x01'));
    Document.Paragraphs = {{QStringLiteral("3")},
                           {QString(), 0, {}, {{QStringLiteral("Corporate Insolvency - Proxies"), bold()}}},
                           {QStringLiteral("A creditor may appoint a proxy in writing before the meeting.")},
                           {QStringLiteral("3.2")},
                           {QString(), 0, {}, {{QStringLiteral("Notice of the meeting"), bold()}}},
                           {QStringLiteral("Notice goes to every creditor ten days ahead.")},
                           {QStringLiteral("4"), 0, word97_list(1, 0)},
                           {QString(), 0, {}, {{QStringLiteral("Listed title"), bold()}}},
                           {QStringLiteral("7"), 0, Centred},
                           {QString(QChar(0x0C)), 0, {}, {{QStringLiteral("Individual Mandates"), bold()}}},
                           {QStringLiteral("Each mandate is signed by the creditor.")},
                           {QStringLiteral("5")},
                           {QString(), 0, {}, {{QStringLiteral("2nd meeting"), bold()}}}};
    Document.add_row({QStringLiteral("Creditors"), QStringLiteral("12")}, word97_table_row({0, 3000, 6000}));
    Document.Paragraphs.append({QString(), 0, {}, {{QStringLiteral("Closing remarks"), bold()}}});
    const QString Path = Folder.filePath(QStringLiteral("insolvency.doc"));
    write_word97_document(Document, Path);

    const QTemporaryDir NoConverters;
    for (const bool IsBuiltIn : {false, true}) {
        SCOPED_TRACE(IsBuiltIn ? "built-in reader" : "LibreOffice");
        if (IsBuiltIn) {
            Home.set_env("PATH", NoConverters.path().toUtf8());
        }
        const ImportedProposal Result = DocProposalImporter(Path).load();
        const QStringList Lines = kinds_and_texts(Result.Blocks);
        EXPECT_EQ(
            Lines.mid(0, 4),
            QStringList({"h1: 3 Corporate Insolvency - Proxies",
                         "paragraph: A creditor may appoint a proxy in writing before the meeting.",
                         "h2: 3.2 Notice of the meeting", "paragraph: Notice goes to every creditor ten days ahead."}))
            << Lines.join(u'\n').toStdString();
        // The list item, the page number and the table's figure keep their own places.
        const QString All = Lines.join(u'\n');
        EXPECT_FALSE(All.contains(QStringLiteral("4 Listed title"))) << All.toStdString();
        EXPECT_TRUE(All.contains(QStringLiteral("paragraph: 7\n"))) << All.toStdString();
        EXPECT_TRUE(All.contains(QStringLiteral(": Individual Mandates"))) << All.toStdString();
        EXPECT_TRUE(All.contains(QStringLiteral(": Closing remarks"))) << All.toStdString();
        EXPECT_FALSE(All.contains(QStringLiteral("12 Closing"))) << All.toStdString();
        // A title opens with a word: a figure that runs on from a number is no section's title.
        EXPECT_TRUE(All.contains(QStringLiteral("paragraph: 5\n"))) << All.toStdString();
    }
}
