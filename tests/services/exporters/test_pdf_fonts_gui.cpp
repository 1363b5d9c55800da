#include <gtest/gtest.h>
#include <QByteArray>
#include <QFile>
#include <QFont>
#include <QMap>
#include <QRawFont>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtEndian>

#include "models/proposal.h"
#include "services/exporters/pdf_exporter.h"
#include "tests/support/pdf_reader.h"
#include "tests/support/proposal_text.h"
#include "utils/text_utils.h"

// The fonts of an exported PDF: every face it prints is embedded, and only with the glyphs
// the proposal uses, while its text still reads back word for word, accents and Devanagari
// included.

namespace {

// Words of partners and places as funders' forms spell them, accents kept.
const QString LATIN_WORDS = QStringLiteral(
    "La Coopérative Agricole de Thiès, Señora Núñez of Fundación Agua Viva, Herr Müller of Brot für die Welt, "
    "the Łódź façade of the naïve Øresund pilot, São Tomé and Príncipe");
// Hindi as a district officer's letter writes it, in words that Qt's writer can map back
// glyph by glyph (no conjuncts, no vowel sign drawn before its consonant).
const QString HINDI_WORDS = QStringLiteral("पानी समुदाय अनुदान योजना जल गाँव");

Proposal mixed_script_proposal() {
    Proposal Record;
    Record.Title = QStringLiteral("Jal Jeevan Partners");
    Record.DonorName = QStringLiteral("Fundación Agua Viva");
    Record.HeaderText = QStringLiteral("{title}\t{donor}");
    Record.FooterText = QStringLiteral("Asha Foundation, Pune");
    QString Html = QStringLiteral("<h1>Partners and letters of support</h1>");
    for (int Index = 0; Index < 40; ++Index) {
        Html += QStringLiteral("<p>") + LATIN_WORDS + QStringLiteral("</p><p>") + HINDI_WORDS + QStringLiteral("</p>");
    }
    Record.ContentHtml = Html;
    return Record;
}

// The glyph count a maxp table holds; -1 for a table too short.
int maxp_glyph_count(const QByteArray& Maxp) {
    return Maxp.size() < 6 ? -1 : qFromBigEndian<quint16>(reinterpret_cast<const uchar*>(Maxp.constData()) + 4);
}

// The glyph count of a TrueType program, from its maxp table; -1 when it has none.
int glyph_count(const QByteArray& Program) {
    if (Program.size() < 12) {
        return -1;
    }
    const auto* Bytes = reinterpret_cast<const uchar*>(Program.constData());
    const int Tables = qFromBigEndian<quint16>(Bytes + 4);
    for (int Index = 0; Index < Tables && 12 + 16 * (Index + 1) <= Program.size(); ++Index) {
        const uchar* Entry = Bytes + 12 + 16 * Index;
        const quint32 Offset = qFromBigEndian<quint32>(Entry + 8);
        if (QByteArray(reinterpret_cast<const char*>(Entry), 4) == "maxp") {
            return maxp_glyph_count(Program.mid(Offset, 6));
        }
    }
    return -1;
}

struct ExportedFonts {
    PdfDocumentText Text;
    QMap<QString, QByteArray> Programs;
};

ExportedFonts export_mixed_script(QTemporaryDir& Dir) {
    const QString File = Dir.filePath(QStringLiteral("partners.pdf"));
    PdfExporter().export_proposal(mixed_script_proposal(), File);
    return {read_pdf(File), read_pdf_truetype_programs(File)};
}

}  // namespace

TEST(PdfFonts, EveryPrintedFaceIsEmbeddedAsASubset) {
    QTemporaryDir Dir;
    const ExportedFonts Pdf = export_mixed_script(Dir);
    ASSERT_TRUE(Pdf.Text.Error.isEmpty()) << Pdf.Text.Error.toStdString();
    ASSERT_FALSE(Pdf.Programs.isEmpty());

    const QRegularExpression SubsetTag(QStringLiteral("^[A-Z]{6}\\+(.+)$"));
    QSet<QString> Embedded;
    for (auto It = Pdf.Programs.cbegin(); It != Pdf.Programs.cend(); ++It) {
        const QRegularExpressionMatch Tag = SubsetTag.match(It.key());
        ASSERT_TRUE(Tag.hasMatch()) << "no subset tag: " << It.key().toStdString();
        Embedded.insert(Tag.captured(1));
        // The whole face the program was cut from, as the system has it.
        const QRawFont Program(It.value(), 12);
        ASSERT_TRUE(Program.isValid()) << It.key().toStdString();
        const int Full = maxp_glyph_count(QRawFont::fromFont(QFont(Program.familyName())).fontTable("maxp"));
        const int Glyphs = glyph_count(It.value());
        // A few dozen letters of each face print; the faces hold hundreds or thousands.
        EXPECT_GT(Glyphs, 0) << It.key().toStdString();
        EXPECT_LT(Glyphs * 4, Full) << It.key().toStdString() << ": " << Glyphs << " of " << Full << " glyphs";
        EXPECT_LT(It.value().size(), 64 * 1024) << It.key().toStdString();
    }
    // Every face a line is printed in is one of them: none is left out or drawn as outlines.
    for (const PdfPage& Page : Pdf.Text.Pages) {
        for (const PdfTextLine& Line : Page.Lines) {
            EXPECT_TRUE(Embedded.contains(Line.Font)) << Line.Font.toStdString() << ": " << Line.Text.toStdString();
        }
    }
}

TEST(PdfFonts, AccentedAndDevanagariWordsReadBack) {
    QTemporaryDir Dir;
    const ExportedFonts Pdf = export_mixed_script(Dir);
    ASSERT_TRUE(Pdf.Text.Error.isEmpty()) << Pdf.Text.Error.toStdString();
    QStringList Printed;
    for (const PdfPage& Page : Pdf.Text.Pages) {
        Printed += split_whitespace(Page.text());
    }
    for (const QString& Words : {LATIN_WORDS, HINDI_WORDS}) {
        for (const QString& Word : split_whitespace(Words)) {
            EXPECT_GE(Printed.count(Word), 40) << Word.toStdString();
        }
    }
}

namespace {

// The composite fonts of the PDF at Path, by the name each gives itself (/BaseFont).
QStringList composite_font_names(const QString& Path) {
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QString Pdf = QString::fromLatin1(File.readAll());
    QStringList Names;
    const QRegularExpression Font(QStringLiteral("/Subtype /Type0\\s*/BaseFont /([^\\s/<>\\[\\]()]+)"));
    for (auto Match = Font.globalMatch(Pdf); Match.hasNext();) {
        Names << Match.next().captured(1);
    }
    return Names;
}

}  // namespace

// A long proposal is laid out in parts on several threads, and still embeds each face once,
// named as the subset it is, and its text reads back as one painter's does.
TEST(PdfFonts, ALongProposalEmbedsEachFaceOnceNamedAsASubset) {
    Proposal Record = proposal_fixture::five_page_proposal(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
    Record.ContentHtml = proposal_fixture::long_proposal_html(Record.ContentHtml, 12);
    QTemporaryDir Dir;
    const QString Alone = Dir.filePath(QStringLiteral("alone.pdf"));
    PdfExporter(1).export_proposal(Record, Alone);
    const PdfDocumentText One = read_pdf(Alone);
    ASSERT_TRUE(One.Error.isEmpty()) << One.Error.toStdString();
    const QRegularExpression SubsetTag(QStringLiteral("^[A-Z]{6}\\+(.+)$"));
    for (const int Painters : {1, 3}) {
        const QString Path = Dir.filePath(QStringLiteral("parts-%1.pdf").arg(Painters));
        PdfExporter Exporter(Painters);
        Exporter.export_proposal(Record, Path);
        EXPECT_EQ(Exporter.painted_parts(), Painters == 1 ? 0 : Painters);
        const QStringList Names = composite_font_names(Path);
        ASSERT_FALSE(Names.isEmpty()) << Painters;
        QStringList Faces;
        for (const QString& Name : Names) {
            const QRegularExpressionMatch Tag = SubsetTag.match(Name);
            EXPECT_TRUE(Tag.hasMatch()) << Painters << " painters: " << Name.toStdString() << " is not named a subset";
            Faces << Tag.captured(1);
        }
        Faces.sort();
        EXPECT_EQ(Faces.size(), QSet<QString>(Faces.cbegin(), Faces.cend()).size())
            << Painters << " painters: " << Faces.join(u' ').toStdString();
        EXPECT_EQ(read_pdf_truetype_programs(Path).size(), Faces.size()) << Painters;
        const PdfDocumentText Read = read_pdf(Path);
        ASSERT_EQ(Read.Pages.size(), One.Pages.size()) << Painters;
        for (qsizetype Page = 0; Page < One.Pages.size(); ++Page) {
            ASSERT_EQ(Read.Pages[Page].text().toStdString(), One.Pages[Page].text().toStdString())
                << Painters << " painters, page " << Page + 1;
        }
    }
}

// Text a proposal keeps in the Symbol font, as an import stored it: a letter read already as
// its Greek, one typed in the font (g for gamma), one held as the font's private code; and a
// box to tick held as Wingdings' code. Each prints as its character in a face that has it,
// its text read back so, whether the proposal keeps its source's type or takes the theme's.
TEST(PdfFonts, TextSetInASymbolFontPrintsAsTheCharactersItDraws) {
    QTemporaryDir Dir;
    const auto in_font = [](const QString& Font, const QString& Text) {
        return QStringLiteral("<span style=\"font-family:'") + Font +
               QStringLiteral("', 'Liberation Sans', Arial, sans-serif;\">") + Text + QStringLiteral("</span>");
    };
    const auto in_symbol = [&in_font](const QString& Text) { return in_font(QStringLiteral("Symbol"), Text); };
    for (const bool IsSourceType : {true, false}) {
        SCOPED_TRACE(IsSourceType);
        Proposal Record;
        Record.Title = QStringLiteral("Pump efficiency");
        Record.PreserveSourceFormatting = IsSourceType;
        Record.ContentHtml = QStringLiteral("<p>The angles ") + in_symbol(QStringLiteral("\u03B1")) +
                             QStringLiteral(", ") + in_symbol(QStringLiteral("g")) + QStringLiteral(" and ") +
                             in_symbol(QStringLiteral("\uF064")) + QStringLiteral(" were measured.</p><p>") +
                             in_font(QStringLiteral("Wingdings"), QStringLiteral("\uF0A8")) +
                             QStringLiteral(" Checked by the committee</p>");
        const QString File = Dir.filePath(QStringLiteral("angles.pdf"));
        PdfExporter().export_proposal(Record, File);
        const PdfDocumentText Text = read_pdf(File);
        ASSERT_EQ(Text.Pages.size(), 1);
        for (const QString& Line : {QStringLiteral("The angles \u03B1, \u03B3 and \u03B4 were measured."),
                                    QStringLiteral("\u2610 Checked by the committee")}) {
            EXPECT_TRUE(Text.Pages.first().text().contains(Line)) << Text.Pages.first().text().toStdString();
        }
    }
}
