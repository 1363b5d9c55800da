/*
 * Exports sample proposals through the HTML, Markdown, TXT, JSON, DOC and DOCX exporters and
 * checks the files they leave on disk. A test fills a Proposal, hands it with a path to
 * export_proposal and reads the result back as raw bytes, as Word package parts or as a page
 * loaded into QTextDocument. Files are written below a QTemporaryDir, which deletes its folder
 * when destroyed, so it must live until the last read. Beyond content, a failed export must leave
 * the previous file alone, and pictures must survive a move of the exported files.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

#include "models/proposal.h"
#include "services/document/cover_fit.h"
#include "services/document/proposal_text_format.h"
#include "services/exporters/doc_exporter.h"
#include "services/exporters/docx_exporter.h"
#include "services/exporters/export_factory.h"
#include "services/exporters/html_exporter.h"
#include "services/exporters/json_exporter.h"
#include "services/exporters/markdown_exporter.h"
#include "services/exporters/txt_exporter.h"
#include "tests/support/docx_reader.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/picture_bytes.h"

namespace {

// A file that cannot be opened reads as an empty array, the same as an empty file, so a missing
// export shows up as a failed comparison in a test that expects content.
QByteArray read_bytes(const QString& Path) {
    QFile File(Path);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

// Covers an accent, a dash and a tab in the title, quotation marks, an empty paragraph, a cell
// with two paragraphs and an empty cell. A change here has to be matched in exports/proposal.json,
// and the DOC test relies on Summary staying the first paragraph.
Proposal json_proposal() {
    Proposal Record;
    Record.Title = QStringLiteral("Café — Phase\t2");
    Record.DonorName = QStringLiteral("Rural Water Fund");
    Record.ThemeName = QStringLiteral("Formal Tender");
    Record.ContentHtml = QStringLiteral(
        "<html><body><h1>Summary</h1><p></p><p>We bring &quot;water&quot;.</p>"
        "<table><tr><td>a</td><td>b</td></tr><tr><td><p>c</p><p>d</p></td><td></td></tr></table>"
        "</body></html>");
    return Record;
}

}  // namespace

TEST(JsonExport, GoldenFileByteForByte) {
    QTemporaryDir Folder;
    const QString Path = Folder.filePath(QStringLiteral("proposal.json"));
    JsonExporter().export_proposal(json_proposal(), Path);
    // Whole files are compared, so key order, indentation and escapes count as much as the values.
    // TALLOWMERE_TEST_DATA_DIR has to expand to a string literal, because it is joined to the rest
    // of the path at compile time.
    EXPECT_EQ(QString::fromUtf8(read_bytes(Path)),
              QString::fromUtf8(read_bytes(QStringLiteral(TALLOWMERE_TEST_DATA_DIR "/exports/proposal.json"))));

    // An empty proposal: no blocks, no words; an empty text stays a text.
    Proposal Empty;
    JsonExporter().export_proposal(Empty, Path);
    const QString Text = QString::fromUtf8(read_bytes(Path));
    EXPECT_TRUE(Text.contains(QStringLiteral("\n  \"word_count\": 0,\n  \"content\": []\n}"))) << Text.toStdString();
    EXPECT_TRUE(Text.startsWith(QStringLiteral("{\n  \"title\": \"\",\n"))) << Text.toStdString();
}

TEST(JsonExport, WordsSplitAtUnicodeWhiteSpaceButNotAtZeroWidthSpaces) {
    const QList<std::pair<QString, int>> Cases = {
        {QString(), 0},
        {QStringLiteral("  \t\n "), 0},
        {QStringLiteral("one\u200Btwo"), 1},
        {QStringLiteral("one\u00A0two"), 2},
        {QStringLiteral("a\u2028b\u3000c\u202Fd\u0085e\u001Ff"), 6},
        {QStringLiteral("picture \uFFFC here"), 3},
        {QStringLiteral("😀 emoji"), 2},
    };
    for (const auto& [Text, Count] : Cases) {
        EXPECT_EQ(json_word_count(Text), Count) << Text.toStdString();
    }
}

TEST(TextExports, Utf8WithoutBomMarkersGoneAndTheNameAsGiven) {
    Proposal Record;
    Record.ContentHtml = QStringLiteral("<html><body><h1>Café — naïve 😀</h1><p>") + AI_BANNER_PREFIX +
                         QStringLiteral(" draft</p><p>") + TEMPLATE_GUIDE_PREFIX +
                         QStringLiteral(" answer here</p><p>Body text</p></body></html>");
    QTemporaryDir Folder;
    struct Case {
        const char* Name;
        std::unique_ptr<BaseExporter> Exporter;
        QString Needle;  // how the heading reads in the file
    };
    std::vector<Case> Cases;
    Cases.push_back({"html", std::make_unique<HtmlExporter>(), QStringLiteral("Café — naïve 😀")});
    Cases.push_back({"md", std::make_unique<MarkdownExporter>(), QStringLiteral("# Café — naïve 😀")});
    // This needle also proves that the two marker paragraphs go as a whole: Body text has to
    // follow the heading after one blank line, so a leftover "draft" or "answer here" would break
    // the match.
    Cases.push_back({"txt", std::make_unique<TxtExporter>(), QStringLiteral("Café — naïve 😀\n\nBody text")});
    for (const Case& C : Cases) {
        // The names end in html, md or txt without a dot, so an exporter that added its own
        // extension would write elsewhere and fail the exists check.
        const QString Path = Folder.filePath(QStringLiteral("no_extension_") + QLatin1String(C.Name));
        C.Exporter->export_proposal(Record, Path);
        EXPECT_TRUE(QFileInfo::exists(Path)) << C.Name;
        const QByteArray Bytes = read_bytes(Path);
        // Looked for in the raw bytes, because decoding with fromUtf8 can drop a leading byte
        // order mark.
        EXPECT_FALSE(Bytes.startsWith("\xEF\xBB\xBF")) << C.Name;
        const QString Text = QString::fromUtf8(Bytes);
        EXPECT_TRUE(Text.contains(C.Needle)) << C.Name << ": " << Text.toStdString();
        EXPECT_FALSE(Text.contains(AI_BANNER_PREFIX)) << C.Name;
        EXPECT_FALSE(Text.contains(TEMPLATE_GUIDE_PREFIX)) << C.Name;
        EXPECT_FALSE(Text.contains(u'\r')) << C.Name;
    }
    EXPECT_EQ(QDir(Folder.path()).entryList(QDir::Files).size(), 3);
    // An empty proposal: an empty text file and a complete HTML page.
    const QString Txt = Folder.filePath(QStringLiteral("empty.txt"));
    TxtExporter().export_proposal(Proposal(), Txt);
    EXPECT_EQ(read_bytes(Txt), QByteArray());
    const QString Html = Folder.filePath(QStringLiteral("empty.html"));
    HtmlExporter().export_proposal(Proposal(), Html);
    const QByteArray Page = read_bytes(Html);
    EXPECT_TRUE(Page.contains("<html>") && Page.contains("</html>") && Page.contains("utf-8")) << Page.constData();
}

TEST(TextExports, AFailedWriteKeepsTheEarlierFile) {
    QTemporaryDir Folder;
    Proposal Long;
    // Each repeat is 6 characters, so the text is 120000 characters long, far beyond the 4096 that
    // FileSizeLimit gets below.
    Long.ContentHtml = QStringLiteral("<p>%1</p>").arg(QStringLiteral("words ").repeated(20000));
    std::vector<std::unique_ptr<BaseExporter>> Exporters;
    Exporters.push_back(std::make_unique<HtmlExporter>());
    Exporters.push_back(std::make_unique<MarkdownExporter>());
    Exporters.push_back(std::make_unique<TxtExporter>());
    Exporters.push_back(std::make_unique<JsonExporter>());
    Exporters.push_back(std::make_unique<DocxExporter>());
    for (const auto& Exporter : Exporters) {
        const QString Path = Folder.filePath(QStringLiteral("earlier") + Exporter->texts().FileExtension);
        QFile Earlier(Path);
        ASSERT_TRUE(Earlier.open(QIODevice::WriteOnly));
        Earlier.write("earlier export");
        Earlier.close();
        {
            // Lives only in the inner braces, so it is gone before the file is read back and
            // before the next round writes its own earlier file.
            FileSizeLimit Limit(4096);
            ASSERT_TRUE(Limit.applied());
            EXPECT_ANY_THROW(Exporter->export_proposal(Long, Path)) << Exporter->texts().FormatKey.toStdString();
        }
        // Holds only if the exporter leaves the target untouched until the new content is
        // complete; opening it directly for writing would have truncated it before the failure.
        EXPECT_EQ(read_bytes(Path), "earlier export") << Exporter->texts().FormatKey.toStdString();
    }
    // The folder gone does not exist, and the exporter has to report that instead of creating it.
    // The type must be ExportError here, where the limit case above accepts any exception.
    EXPECT_THROW(TxtExporter().export_proposal(Long, Folder.filePath(QStringLiteral("gone/x.txt"))), ExportError);
}

TEST(DocExport, TheWordPackageUnderADocName) {
    const DocExporter Doc;
    EXPECT_EQ(Doc.texts().FormatKey, "doc");
    EXPECT_EQ(Doc.texts().Label, "DOC");
    EXPECT_EQ(Doc.texts().FileExtension, ".doc");
    EXPECT_EQ(Doc.texts().FileFilter, "Word Documents (*.doc)");
    EXPECT_EQ(Doc.texts().Purpose, "Word file under a .doc name");

    QTemporaryDir Folder;
    Proposal Record = json_proposal();
    Record.FooterText = QStringLiteral("Confidential");
    const QString DocPath = Folder.filePath(QStringLiteral("proposal.doc"));
    const QString DocxPath = Folder.filePath(QStringLiteral("proposal.docx"));
    DocExporter().export_proposal(Record, DocPath);
    DocxExporter().export_proposal(Record, DocxPath);
    const DocxPackage Old = DocxPackage::open(DocPath);
    const DocxPackage New = DocxPackage::open(DocxPath);
    // Needed beside the loop, which walks the .docx parts only and would not notice an additional
    // part in the .doc.
    EXPECT_EQ(Old.part_names(), New.part_names());
    for (const QString& Part : New.part_names()) {
        EXPECT_EQ(Old.read_part(Part), New.read_part(Part)) << Part.toStdString();
    }
    XmlQuery Body(Old.read_part(QStringLiteral("word/document.xml")));
    // The body opens with the printed page's first line (no title paragraph above it).
    EXPECT_EQ(Body.text(QStringLiteral("string(//w:body/w:p[1])")), "Summary");
}

// A page or Markdown file opened after it was moved to another folder, with the picture's
// own file gone from the writer's computer, still shows the picture: the page carries it,
// the Markdown file links a copy in the folder that travels beside it.
TEST(TextExports, PicturesTravelWithTheFile) {
    QTemporaryDir Home;
    QImage Picture(6, 4, QImage::Format_RGB32);
    Picture.fill(QColor(20, 120, 200));
    const QString PicturePath = Home.filePath(QStringLiteral("kept pictures/photo one.png"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(PicturePath).path()));
    ASSERT_TRUE(Picture.save(PicturePath));
    const QByteArray PictureBytes = read_bytes(PicturePath);
    Proposal Record;
    // %1 is the file address and is used twice, %2 is the plain path: three pictures from one
    // file. That is why both exports must show 3 references while the Markdown folder holds a
    // single picture-1.png. The two-argument arg fills all places in one pass, so a percent sign
    // in the first value is not taken for a place.
    Record.ContentHtml = QStringLiteral(
                             "<html><body><h1>Summary</h1><p><img src=\"%1\" width=\"6\" height=\"4\"></p>"
                             "<p>Again <img src=\"%1\"> and a plain path <img src=\"%2\"></p></body></html>")
                             .arg(QUrl::fromLocalFile(PicturePath).toString(), PicturePath);

    const QString Written = Home.filePath(QStringLiteral("out"));
    const QString Moved = Home.filePath(QStringLiteral("sent"));
    // Only Written is created; Moved must not exist yet, since the rename further down gives the
    // folder that name.
    ASSERT_TRUE(QDir().mkpath(Written));
    HtmlExporter().export_proposal(Record, Written + QStringLiteral("/My proposal.html"));
    MarkdownExporter().export_proposal(Record, Written + QStringLiteral("/My proposal.md"));
    // Markdown's pictures stand in one folder beside it, each file copied once.
    EXPECT_EQ(QDir(Written + QStringLiteral("/My proposal_files")).entryList(QDir::Files),
              QStringList{QStringLiteral("picture-1.png")});
    ASSERT_TRUE(QDir().rename(Written, Moved));
    ASSERT_TRUE(QDir(QFileInfo(PicturePath).path()).removeRecursively());

    const QString Page = QString::fromUtf8(read_bytes(Moved + QStringLiteral("/My proposal.html")));
    EXPECT_FALSE(Page.contains(QStringLiteral("file:"))) << Page.toStdString();
    EXPECT_FALSE(Page.contains(Home.path())) << Page.toStdString();
    // Matches only when src is the first attribute and the picture is inline PNG data, so a
    // picture written any other way lowers the count checked below.
    static const QRegularExpression Source(QStringLiteral("<img src=\"data:image/png;base64,([A-Za-z0-9+/=]+)\""));
    int Embedded = 0;
    for (auto Found = Source.globalMatch(Page); Found.hasNext(); ++Embedded) {
        // The file's own bytes have to come back, so a picture decoded and saved again as a
        // different PNG would fail.
        EXPECT_EQ(QByteArray::fromBase64(Found.next().captured(1).toLatin1()), PictureBytes);
    }
    EXPECT_EQ(Embedded, 3);
    // The page as a reader loads it shows the picture's pixels.
    QTextDocument Reader;
    Reader.setHtml(Page);
    // QTextDocument holds an inline picture as one U+FFFC character. find returns a cursor placed
    // after the match, and charFormat describes the character before the cursor, which is the
    // picture.
    const QTextCursor Image = Reader.find(QString(QChar::ObjectReplacementCharacter));
    ASSERT_FALSE(Image.isNull());
    const QString Name = Image.charFormat().toImageFormat().name();
    // The picture's name is its whole source, so section takes what follows the first comma:
    // "data:image/png;base64," is cut off and the base64 text remains, which has no comma of its
    // own. PNG keeps colours exactly, so the pixel can be compared for equality.
    EXPECT_EQ(QImage::fromData(QByteArray::fromBase64(Name.section(u',', 1).toLatin1())).pixelColor(0, 0),
              QColor(20, 120, 200));

    const QString Markdown = QString::fromUtf8(read_bytes(Moved + QStringLiteral("/My proposal.md")));
    EXPECT_FALSE(Markdown.contains(QStringLiteral("file:"))) << Markdown.toStdString();
    // The angle brackets are optional in the pattern and stay out of the capture, because Markdown
    // needs them around a target with an unencoded space, as in "My proposal_files".
    static const QRegularExpression Link(QStringLiteral("!\\[\\]\\(<?([^)>]+)>?\\)"));
    int Linked = 0;
    for (auto Found = Link.globalMatch(Markdown); Found.hasNext(); ++Linked) {
        const QString Target = Found.next().captured(1);
        EXPECT_EQ(Target, QStringLiteral("My proposal_files/picture-1.png"));
        EXPECT_EQ(read_bytes(QDir(Moved).filePath(Target)), PictureBytes) << Target.toStdString();
    }
    EXPECT_EQ(Linked, 3);

    // A proposal without local pictures leaves no folder behind.
    Proposal Plain;
    Plain.ContentHtml = QStringLiteral("<p>Text only</p>");
    MarkdownExporter().export_proposal(Plain, Moved + QStringLiteral("/plain.md"));
    EXPECT_FALSE(QFileInfo::exists(Moved + QStringLiteral("/plain_files")));
}

// The title that keeps an imported cover picture at its drawn size is the program's own
// note: the web page shows the picture at that size, without the note as its tooltip.
TEST(TextExports, TheWebPageLeavesOutTheCoverPicturesSizeNote) {
    QTemporaryDir Home;
    Proposal Record;
    // The picture is 30 by 40 pixels but drawn at 113 by 151, so the width searched for below has
    // to come from the img attributes, not from the picture's own size.
    Record.ContentHtml = QStringLiteral("<p>") +
                         as_drawn_pictures_html(QStringLiteral("<img src=\"data:image/png;base64,") +
                                                QString::fromLatin1(png_bytes(30, 40).toBase64()) +
                                                QStringLiteral("\" width=\"113\" height=\"151\">")) +
                         QStringLiteral(
                             "</p><p>Asha Foundation</p><h1 style=\"page-break-before:always;\">Summary</h1>"
                             "<p>Village water committees.</p>");
    const QString Html = Home.filePath(QStringLiteral("cover.html"));
    HtmlExporter().export_proposal(Record, Html);
    const QString Page = QString::fromUtf8(read_bytes(Html));
    EXPECT_FALSE(Page.contains(AS_DRAWN_PICTURE_TITLE)) << Page.toStdString();
    EXPECT_TRUE(Page.contains(QStringLiteral("width=\"113\""))) << Page.toStdString();
}

// An outline with sub-sections, the way the editor stores a landed import (headings with
// section anchors, the Contents linking to them): every export keeps each heading's depth,
// and a heading that begins with a character outside the Basic Multilingual Plane is written
// whole.
TEST(Exports, KeepEachHeadingsDepth) {
    Proposal Record;
    Record.Title = QStringLiteral("Safe Water for the Kestrel Valley");
    // The Contents rows have names but no links, so the href values checked at the end come from
    // the HTML export, which pairs the endings: tm-toc-s1 leads to tm-sec-s1. Only s1 and s4 have
    // a Contents row, so only these two are looked for.
    Record.ContentHtml = QStringLiteral(
        "<html><body><p><a name=\"tm-toc-s1\">Objectives</a></p><p><a name=\"tm-toc-s4\">Budget</a></p>"
        "<h1><a name=\"tm-sec-s1\"></a>Objectives</h1><p>The trust has one aim.</p>"
        "<h2><a name=\"tm-sec-s2\"></a>General Objective</h2><p>Safe water for six villages.</p>"
        "<h3><a name=\"tm-sec-s3\"></a>\U0001F31F Specific Objective 1</h3><p>Eleven pumps repaired.</p>"
        "<h1><a name=\"tm-sec-s4\"></a>Budget</h1><p>54,600 pounds.</p></body></html>");
    QTemporaryDir Folder;
    const struct {
        QString Name;
        QString Level;
    } Headings[] = {{"Objectives", "1"},
                    {"General Objective", "2"},
                    {QStringLiteral("\U0001F31F Specific Objective 1"), "3"},
                    {"Budget", "1"}};

    const QString Html = Folder.filePath(QStringLiteral("p.html"));
    HtmlExporter().export_proposal(Record, Html);
    QTextDocument Page;
    Page.setHtml(QString::fromUtf8(read_bytes(Html)));
    QStringList PageHeadings;
    for (QTextBlock Block = Page.begin(); Block.isValid(); Block = Block.next()) {
        // Body text and the Contents rows have heading level 0 and are passed over, so the row
        // Objectives is not taken for the heading of that name, which is listed as Objectives@1.
        if (Block.blockFormat().headingLevel() > 0) {
            PageHeadings << Block.text() + u'@' + QString::number(Block.blockFormat().headingLevel());
        }
    }
    const QString Markdown = Folder.filePath(QStringLiteral("p.md"));
    MarkdownExporter().export_proposal(Record, Markdown);
    const QString MarkdownText = QString::fromUtf8(read_bytes(Markdown));
    const QString Json = Folder.filePath(QStringLiteral("p.json"));
    JsonExporter().export_proposal(Record, Json);
    const QString JsonText = QString::fromUtf8(read_bytes(Json));
    const QString Doc = Folder.filePath(QStringLiteral("p.doc"));
    DocExporter().export_proposal(Record, Doc);
    XmlQuery Body(DocxPackage::open(Doc).read_part(QStringLiteral("word/document.xml")));

    QStringList Expected;
    for (const auto& Heading : Headings) {
        SCOPED_TRACE(Heading.Name.toStdString());
        Expected << Heading.Name + u'@' + Heading.Level;
        EXPECT_TRUE(MarkdownText.contains(QString(Heading.Level.toInt(), u'#') + u' ' + Heading.Name + u'\n'))
            << MarkdownText.toStdString();
        EXPECT_TRUE(JsonText.contains(
            QStringLiteral("\"heading_level\": %1,\n      \"text\": \"%2\"").arg(Heading.Level, Heading.Name)))
            << JsonText.toStdString();
        // Finds the paragraph by its whole text and reads its style, Heading2 for General
        // Objective. string() takes the first match in document order, so a Contents row with the
        // same text must not carry a w:pStyle, or that would be read instead. The name stands
        // between apostrophes in the query and so must not contain one.
        EXPECT_EQ(Body.text(QStringLiteral("string(//w:p[normalize-space(string(.))='%1']/w:pPr/w:pStyle/@w:val)")
                                .arg(Heading.Name)),
                  QStringLiteral("Heading") + Heading.Level);
    }
    // Compared as ordered lists, so an extra, missing or misplaced heading fails too.
    EXPECT_EQ(PageHeadings, Expected);
    // The page's Contents entries link to their sections' headings.
    const QString PageText = QString::fromUtf8(read_bytes(Html));
    for (const char* Id : {"s1", "s4"}) {
        EXPECT_TRUE(PageText.contains(QStringLiteral("href=\"#tm-sec-%1\"").arg(QLatin1String(Id))))
            << PageText.toStdString();
        EXPECT_TRUE(PageText.contains(QStringLiteral("name=\"tm-sec-%1\"").arg(QLatin1String(Id))));
    }
}
