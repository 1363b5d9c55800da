// Every import reads its file a second time, plainly, and names the words of the file the
// landed page lacks: the plain reading keeps what is shown and nothing twice, and the
// comparison tells a loss above the noise in the writer's words.

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocument>

#include "services/import/doc/import_text_readers.h"
#include "services/import/doc/word97_reader.h"
#include "services/import/intake/import_pipeline.h"
#include "services/import/intake/import_plain_readings.h"
#include "services/import/intake/import_word_check.h"
#include "services/import/plan/import_matcher.h"
#include "services/package/docx_package.h"
#include "services/profile/import_section_map.h"
#include "tests/support/hostile_files.h"
#include "tests/support/temp_home.h"
#include "tests/support/word97_fixture.h"
#include "tests/support/word_fixture.h"

namespace {

QByteArray run(const QByteArray& Text) {
    return "<w:r><w:t xml:space=\"preserve\">" + Text + "</w:t></w:r>";
}

// The file at Path landed as the writer's own ("Read as my own proposal"), and its page's text.
struct KeptLanding {
    ImportAnalysis Analysis;
    PreparedImport Prepared;
    QString PageText;
};

KeptLanding land_as_own(const QString& Path) {
    KeptLanding Landed{analyse_import(Path), {}, {}};
    Landed.Analysis.IsKeepAsked = true;
    const NGOProfile Profile;
    Landed.Prepared = prepare_import(Landed.Analysis, KIND_PROPOSAL, build_org_outline(OrgContext{&Profile}), Profile);
    QTextDocument Page;
    Page.setHtml(Landed.Prepared.Build.Html);
    Landed.PageText = Page.toPlainText();
    return Landed;
}

}  // namespace

TEST(ImportWordCheck, ThePlainReadingKeepsWhatTheFileShowsOnce) {
    QTemporaryDir Folder;
    WordFixture Fixture;
    Fixture.Body =
        // A word split over runs stays one word; a tab parts two.
        "<w:p>" + run("Clean wa") + run("ter for") + "<w:r><w:tab/></w:r>" + run("Dala") + "</w:p>" +
        // Deleted and moved-away runs and field codes are not shown.
        "<w:p>" + run("Kept") + "<w:del w:id=\"1\" w:author=\"A\"><w:r><w:delText>Struck</w:delText></w:r></w:del>" +
        "<w:moveFrom w:id=\"2\" w:author=\"A\"><w:r><w:t>Moved away</w:t></w:r></w:moveFrom>" +
        "<w:r><w:footnoteReference w:id=\"1\"/></w:r>" +
        "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>PAGE \\* MERGEFORMAT</w:instrText></w:r>"
        "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" +
        run("3") + "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>" +
        // A text box's paragraphs, in a content control, once though the file holds a copy
        // for older readers.
        "<w:p><w:r><mc:AlternateContent "
        "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"><mc:Choice Requires=\"wps\">"
        "<w:drawing><w:txbxContent><w:sdt><w:sdtContent><w:p>" +
        run("Annual plan of the delta") +
        "</w:p></w:sdtContent></w:sdt></w:txbxContent></w:drawing></mc:Choice><mc:Fallback><w:pict>"
        "<w:txbxContent><w:p>" +
        run("Annual plan of the delta") + "</w:p></w:txbxContent></w:pict></mc:Fallback></mc:AlternateContent></w:r>" +
        run("Anchor line") + "</w:p>" +
        // What only a reader newer than the import understands is read from its copy for older
        // readers: an emoji Word 2016 writes as a symbol of its own, a shape of a beta's namespace.
        "<w:p>" + run("Hello ") +
        "<w:r><mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
        "xmlns:w16se=\"http://schemas.microsoft.com/office/word/2015/wordml/symex\"><mc:Choice Requires=\"w16se\">"
        "<w16se:symEx w16se:char=\"1F431\"/></mc:Choice><mc:Fallback><w:t>\xf0\x9f\x90\xb1</w:t></mc:Fallback>"
        "</mc:AlternateContent></w:r></w:p>"
        "<w:p><w:r><mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
        "<mc:Choice Requires=\"wpsb\" "
        "xmlns:wpsb=\"http://schemas.microsoft.com/office/word/2008/6/28/wordprocessingShape\"><w:drawing/>"
        "</mc:Choice><mc:Fallback><w:pict><w:txbxContent><w:p>" +
        run("Partners of the delta") +
        "</w:p></w:txbxContent></w:pict></mc:Fallback></mc:AlternateContent></w:r></w:p>" +
        // A shape's line break parts two words as a tab does.
        "<w:p><w:r><w:drawing><a:p xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:r><a:t>App "
        "Level</a:t></a:r><a:br/><a:r><a:t>Validation</a:t></a:r></a:p></w:drawing></w:r></w:p>" +
        // A Contents entry is the import's to rebuild.
        "<w:p><w:pPr><w:pStyle w:val=\"TOC1\"/></w:pPr>" + run("Budget") + "<w:r><w:tab/></w:r>" + run("7") + "</w:p>" +
        // Also where Word named the style by a number of its own ("20" for "toc 2").
        "<w:p><w:pPr><w:pStyle w:val=\"20\"/></w:pPr>" + run("Risks") + "<w:r><w:tab/></w:r>" + run("9") + "</w:p>" +
        // The Symbol font's letters, typed in it or put in as symbols, are the Greek they draw.
        "<w:p>" + run("Angles ") +
        "<w:r><w:rPr><w:rFonts w:ascii=\"Symbol\" w:hAnsi=\"Symbol\"/></w:rPr><w:t>g</w:t></w:r>" + run(" and ") +
        "<w:r><w:sym w:font=\"Symbol\" w:char=\"F061\"/></w:r></w:p>"
        // A reading set above its words (ruby) is a word of its own beside them.
        "<w:p><w:r><w:ruby><w:rubyPr/><w:rt><w:r><w:t>ruby</w:t></w:r></w:rt><w:rubyBase><w:r><w:t>base</w:t>"
        "</w:r></w:rubyBase></w:ruby></w:r></w:p>"
        // A drop cap, framed as a paragraph of its own, is the first letter of the next one's word.
        "<w:p><w:pPr><w:framePr w:dropCap=\"drop\" w:lines=\"3\"/></w:pPr><w:r><w:t>D</w:t></w:r></w:p>"
        "<w:p><w:r><w:t>rop caps</w:t></w:r></w:p>"
        // A header the section prints; another the package keeps that no section names is
        // printed nowhere.
        "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdHeader\"/></w:sectPr>";
    Fixture.ExtraParts = {{QStringLiteral("word/header2.xml"),
                           "<w:hdr xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:p>" +
                               run("Header of an old draft") + "</w:p></w:hdr>"}};
    Fixture.ExtraRelationships =
        "<Relationship Id=\"rIdOld\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/header\" "
        "Target=\"header2.xml\"/>";
    // A note no mark in the text refers to is shown nowhere.
    Fixture.Footnotes = "<w:footnote w:id=\"1\"><w:p>" + run("Survey of 2023.") + "</w:p></w:footnote>" +
                        "<w:footnote w:id=\"2\"><w:p>" + run("Left over from an edit.") + "</w:p></w:footnote>";
    Fixture.Styles = "<w:style w:type=\"paragraph\" w:styleId=\"20\"><w:name w:val=\"toc 2\"/></w:style>";
    // A content control showing Word's prompt holds no words of the writer's.
    Fixture.Header = "<w:p>" + run("Arewa proposal") +
                     "</w:p><w:sdt><w:sdtPr><w:showingPlcHdr/></w:sdtPr><w:sdtContent><w:p>" + run("[Tapez ici]") +
                     "</w:p></w:sdtContent></w:sdt><w:sdt><w:sdtPr><w:showingPlcHdr w:val=\"0\"/></w:sdtPr>"
                     "<w:sdtContent><w:p>" +
                     run("Delta office") + "</w:p></w:sdtContent></w:sdt>";
    const QString Path = write_word_fixture(Fixture, Folder.filePath(QStringLiteral("plain.docx")));

    const std::optional<QStringList> Paragraphs = plain_file_paragraphs(Path);
    ASSERT_TRUE(Paragraphs.has_value());
    EXPECT_EQ(*Paragraphs, QStringList({"Clean water for\tDala", "Kept3", "Annual plan of the delta", "Anchor line",
                                        QStringLiteral("Hello \U0001F431"), "Partners of the delta",
                                        "App Level Validation", "Angles \u03B3 and \u03B1", "ruby base", "Drop caps",
                                        "Survey of 2023.", "Arewa proposal", "Delta office"}));
    // Kinds without a plain reading here are not checked.
    write_test_file(Folder.filePath(QStringLiteral("notes.odt")), "PK\x03\x04 not a Word package");
    EXPECT_FALSE(plain_file_paragraphs(Folder.filePath(QStringLiteral("notes.odt"))).has_value());
}

// A chart's words are the file's: its title and its series' names, categories (once, though
// each series names them) and figures, as the chart shows them; its axes' titles and a series
// it hides are not. Landed as its
// title and a table, nothing of it is missing from the page.
TEST(ImportWordCheck, AChartsTitleAndFiguresAreTheFilesWordsAndLand) {
    QTemporaryDir Folder;
    WordFixture Fixture;
    Fixture.Body = word_chart_paragraph(
        Fixture, "Results",
        "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
        "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><c:chart><c:title><c:tx><c:rich><a:p><a:r>"
        "<a:t>Wells dug</a:t></a:r></a:p></c:rich></c:tx></c:title><c:plotArea><c:lineChart><c:ser><c:tx><c:v>Dhading"
        "</c:v></c:tx><c:cat><c:strLit><c:ptCount val=\"2\"/><c:pt idx=\"0\"><c:v>Spring</c:v></c:pt><c:pt "
        "idx=\"1\"><c:v>Autumn</c:v></c:pt></c:strLit></c:cat><c:val><c:numLit><c:formatCode>0.0%</c:formatCode>"
        "<c:ptCount val=\"2\"/><c:pt idx=\"0\"><c:v>0.125</c:v></c:pt><c:pt idx=\"1\"><c:v>0.5</c:v></c:pt>"
        "</c:numLit></c:val></c:ser><c:ser><c:tx><c:v>Gorkha</c:v></c:tx><c:cat><c:strLit><c:ptCount val=\"2\"/>"
        "<c:pt idx=\"0\"><c:v>Spring</c:v></c:pt><c:pt idx=\"1\"><c:v>Autumn</c:v></c:pt></c:strLit></c:cat><c:val>"
        "<c:numLit><c:formatCode>0.0%</c:formatCode><c:ptCount val=\"2\"/><c:pt idx=\"0\"><c:v>0.25</c:v></c:pt><c:pt "
        "idx=\"1\"><c:v>1</c:v></c:pt></c:numLit></c:val></c:ser><c:extLst><c:ext><c:ser><c:tx><c:v>Hidden "
        "series</c:v></c:tx></c:ser></c:ext>"
        "</c:extLst></c:lineChart><c:catAx><c:title><c:tx><c:rich><a:p><a:r><a:t>Season</a:t></a:r></a:p></c:rich>"
        "</c:tx></c:title></c:catAx></c:plotArea></c:chart></c:chartSpace>");
    const QString Path = write_word_fixture(Fixture, Folder.filePath(QStringLiteral("chart.docx")));
    const std::optional<QStringList> Paragraphs = plain_file_paragraphs(Path);
    ASSERT_TRUE(Paragraphs.has_value());
    EXPECT_EQ(*Paragraphs, QStringList({"Results", "Wells dug", "Dhading", "Spring", "Autumn", "12.5%", "50.0%",
                                        "Gorkha", "25.0%", "100.0%"}));
    const KeptLanding Landed = land_as_own(Path);
    EXPECT_EQ(word_shortfall(*Paragraphs, Landed.PageText).Missing, 0) << Landed.PageText.toStdString();
}

namespace {

// The words a built-in reading lands: every paragraph's and heading's text, every table
// cell and the running lines.
QString landed_text(const ImportItems& Items) {
    QStringList Texts;
    for (const ImportItem& Item : Items) {
        Texts << Item.Text;
        for (const QStringList& Row : Item.Rows) {
            Texts << Row;
        }
    }
    return Texts.join(u'\n');
}

}  // namespace

// Every road of an old Word, RTF or web page file has its plain reading: a file read whole
// by the built-in reader has nothing to name, and a paragraph the landing lost is named
// with its words.
TEST(ImportWordCheck, EveryRoadNamesALossComingBack) {
    QTemporaryDir Folder;
    Word97Document Doc;
    // A drop cap ("W" of "Women …") is one word with the paragraph it opens.
    Doc.Paragraphs = {{QStringLiteral("Clean water for Dala")},
                      {QStringLiteral("Wells \x13 HYPERLINK \"x\" \x14"
                                      "drilled\x15 in 2025\x02")},
                      {QStringLiteral("W"), 0, word97_sprm(0x442C, QByteArray("\x19\x00", 2))},
                      {QStringLiteral("omen keep the keys.")},
                      {QStringLiteral("The pumps stand in the market square.")}};
    Doc.Notes = {{false, QStringLiteral("Survey of the district water office")}};
    const QString DocPath = Folder.filePath(QStringLiteral("word97.doc"));
    write_word97_document(Doc, DocPath);
    EXPECT_TRUE(plain_file_paragraphs(DocPath)->contains(QStringLiteral("Women keep the keys.")))
        << plain_file_paragraphs(DocPath)->join(u'|').toStdString();

    const QByteArray Rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Times;}{\\f1\\fcharset128 MS Mincho;}}"
        "{\\colortbl;\\red0\\green0\\blue0;}{\\stylesheet{\\s0 Normal;}}{\\info{\\title Secret title}}"
        "{\\header Arewa proposal\\par}"
        "Clean water for Dala\\par {\\*\\bkmkstart b1}Wells {\\field{\\*\\fldinst HYPERLINK \"x\"}"
        "{\\fldrslt drilled}} in 2025\\par\n"
        "\\trowd\\cellx1000\\cellx2000 Item\\cell Cost\\cell\\row\n"
        "Budget{\\footnote Survey of 2023.}\\par caf\\u233?\\par"
        "{\\pict\\pngblip 89504e47}{\\*\\annotation a comment}{\\v hidden words}"
        "{\\listtext 1.\\tab}The pumps stand in the market square.\\par}";
    const QString RtfPath = Folder.filePath(QStringLiteral("saved.doc"));
    write_test_file(RtfPath, Rtf);
    EXPECT_EQ(
        *plain_file_paragraphs(RtfPath),
        QStringList({"Arewa proposal", "Clean water for Dala", "Wells drilled in 2025", "Item", "Cost", "Budget",
                     "Survey of 2023.", QString::fromUtf16(u"caf\u00E9"), "The pumps stand in the market square."}));
    // Bytes in the code page of their font's character set.
    EXPECT_EQ(
        import_plain_readings::rtf_paragraphs("{\\rtf1\\ansi{\\fonttbl{\\f0 Times;}{\\f1\\fcharset128 MS Mincho;}}"
                                              "{\\f1 \\'93\\'fa\\'96\\'7b}\\par \\'e9t\\'e9\\par}"),
        QStringList({QString::fromUtf16(u"\u65E5\u672C"), QString::fromUtf16(u"\u00E9t\u00E9")}));
    // A drop cap is one word with the paragraph it opens.
    EXPECT_EQ(import_plain_readings::rtf_paragraphs(
                  "{\\rtf1 \\pard\\dropcapli3\\dropcapt1{\\fs96 W}\\par\\pard omen keep the keys.\\par Next.\\par}"),
              QStringList({"Women keep the keys.", "Next."}));
    // The default font's, when no font is named before the text.
    EXPECT_EQ(import_plain_readings::rtf_paragraphs(
                  "{\\rtf1\\ansi\\deff1{\\fonttbl{\\f0 Times;}{\\f1\\fcharset204 Arial Cyr;}}\\'cf\\'f0\\'e8\\'e2}"),
              QStringList({QString::fromUtf16(u"\u041F\u0440\u0438\u0432")}));

    const QByteArray Html =
        "<html><head><title>Proposal</title><style>p { margin: 0 }</style><xml><o:Author>Amina</o:Author></xml>"
        "</head><body><p class=MsoNormal>Clean water for Dala</p><div class=caption>Wells <b>drilled</b> in "
        "2025</div><script>var hidden = 1;</script><ul><li>The pumps stand in the market &amp; square.</li></ul>"
        "<table><tr><td>Item</td><td>Cost</td></tr></table></body></html>";
    const QString HtmlPath = Folder.filePath(QStringLiteral("page.doc"));
    write_test_file(HtmlPath, Html);

    const QByteArray WordXml =
        "<?xml version=\"1.0\"?><?mso-application progid=\"Word.Document\"?>"
        "<w:wordDocument xmlns:w=\"http://schemas.microsoft.com/office/word/2003/wordml\"><w:body>"
        "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:r><w:t>First Page</w:t></w:r></w:p>"
        "<w:p><w:r><w:t>Clean water </w:t></w:r><w:r><w:t>for Dala</w:t></w:r></w:p>"
        "<w:p><w:pPr><w:listPr><w:ilvl w:val=\"1\"/></w:listPr></w:pPr><w:r><w:t>The pumps stand in the market "
        "square.</w:t></w:r></w:p>"
        "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>Item</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>Cost</w:t></w:r></w:p>"
        "</w:tc></w:tr></w:tbl></w:body></w:wordDocument>";
    const QString WordXmlPath = Folder.filePath(QStringLiteral("word2003.doc"));
    write_test_file(WordXmlPath, WordXml);
    EXPECT_EQ(import_text_readers::_html_items(WordXml),
              ImportItems({ImportItem::heading(1, "First Page"), ImportItem::paragraph("Clean water for Dala"),
                           ImportItem::list_item("bullet", 2, "The pumps stand in the market square."),
                           ImportItem::table({{"Item", "Cost"}})}));

    // A donor's form, an outline and a rewrite build their pages anew, but keep the file's
    // headings and questions (a form its guidance too, its placeholders filled).
    WordFixture Form;
    const auto styled = [](const QByteArray& Style, const QByteArray& Text) {
        return word_paragraph(Text, "<w:pStyle w:val=\"" + Style + "\"/>");
    };
    Form.Styles =
        "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/></w:style>"
        "<w:style w:type=\"paragraph\" w:styleId=\"Heading2\"><w:name w:val=\"heading 2\"/></w:style>";
    Form.Body =
        styled("Heading1", "Background of the valley") + word_paragraph("Answer each question in the space below it.") +
        styled("Heading2", "What problem will the project address?") +
        word_paragraph("[Describe the problem in 150 words]") +
        styled("Heading2", "Who will benefit from the new pumps?") +
        word_paragraph("Click or tap here to enter text.") + styled("Heading1", "Mechanics trained for repairs") +
        word_paragraph("The committees keep the parts in a locked store.");
    const QString FormPath = write_word_fixture(Form, Folder.filePath(QStringLiteral("form.docx")));
    NGOProfile Profile;
    Profile.NGOName = QStringLiteral("Asha Trust");
    const auto prepared = [&](const QString& Kind) {
        ImportAnalysis Analysis = analyse_import(FormPath);
        Analysis.IsRewriteAsked = Kind == KIND_PROPOSAL;
        PreparedImport Prepared = prepare_import(Analysis, Kind, build_org_outline(OrgContext{&Profile}), Profile,
                                                 std::nullopt, std::nullopt, QStringLiteral("Clean water"));
        QTextDocument Page;
        Page.setHtml(Prepared.Build.Html);
        return std::pair{Prepared.Plan, Page.toPlainText()};
    };
    const auto [FormPlan, FormPage] = prepared(KIND_TEMPLATE);
    const auto [OutlinePlan, OutlinePage] = prepared(KIND_OUTLINE);
    const auto [RewritePlan, RewritePage] = prepared(KIND_PROPOSAL);
    ASSERT_FALSE(plan_keeps_as_written(RewritePlan));

    ImportPlan Kept;
    note_whose_proposal(Kept, true);
    const QString LostParagraph = QStringLiteral("The pumps stand in the market");
    const struct {
        const char* Road;
        QString Path;
        QString Page;
        ImportPlan Plan;
        QString Lost;
    } Roads[] = {
        {"old Word", DocPath, landed_text(read_word97_items(DocPath)), Kept, LostParagraph},
        {"RTF", RtfPath, landed_text(import_text_readers::_rtf_items(Rtf)), Kept, LostParagraph},
        {"web page", HtmlPath, landed_text(import_text_readers::_html_items(Html)), Kept, LostParagraph},
        {"Word XML", WordXmlPath, landed_text(import_text_readers::_html_items(WordXml)), Kept, LostParagraph},
        {"donor's form", FormPath, FormPage, FormPlan, QStringLiteral("What problem will the project address?")},
        {"donor's form's guidance", FormPath, FormPage, FormPlan,
         QStringLiteral("Answer each question in the space below it.")},
        {"outline", FormPath, OutlinePage, OutlinePlan, QStringLiteral("Who will benefit from the new pumps?")},
        {"rewrite", FormPath, RewritePage, RewritePlan, QStringLiteral("Mechanics trained for repairs")},
    };
    for (const auto& Each : Roads) {
        const std::optional<QStringList> Plain = plain_file_paragraphs(Each.Path);
        ASSERT_TRUE(Plain.has_value()) << Each.Road;
        // Read whole: nothing to name.
        ImportPlan Whole = Each.Plan;
        note_import_word_shortfall(Whole, *Plain, Each.Page);
        EXPECT_EQ(Whole.Notes, Each.Plan.Notes) << Each.Road << ": " << Whole.Notes.join(u'\n').toStdString() << "\n"
                                                << Each.Page.toStdString();
        // A paragraph lost: named.
        QString Lost = Each.Page;
        ASSERT_TRUE(Lost.contains(Each.Lost)) << Each.Road << ": " << Lost.toStdString();
        Lost.remove(Each.Lost);
        ImportPlan Short = Each.Plan;
        note_import_word_shortfall(Short, *Plain, Lost);
        ASSERT_EQ(Short.Notes.size(), Each.Plan.Notes.size() + 1) << Each.Road;
        // Its words the page holds elsewhere are not counted; the lost line is shown.
        static const QRegularExpression NOTE(
            QStringLiteral("^\\d+ words of the file are not on the page, among them \u201C(.*?)\u201D"));
        EXPECT_TRUE(NOTE.match(Short.Notes.last()).captured(1).startsWith(Each.Lost))
            << Each.Road << ": " << Short.Notes.last().toStdString();
    }
}

TEST(ImportWordCheck, AShortfallAboveTheNoiseIsNamedWithItsWords) {
    const QStringList File = {
        QStringLiteral("Arewa Community Health Initiative requests USD 148,500 over 24 months."),
        QStringLiteral("Exchange rate of the Central Bank of Nigeria on 2 January 2026."),
        QStringLiteral("Births attended 38% 60%"),
    };
    const struct {
        const char* Name;
        QString Page;
        int NamedFigures;
        int Missing;
        bool IsTold;
    } Cases[] = {
        {"every word, in another case and form",
         QStringLiteral("AREWA community health initiative requests usd 148,500 over 24 months\n"
                        "Exchange rate of the Central Bank of Nigeria on 2 January 2026\nBirths attended 38% 60%"),
         0, 0, false},
        {"a word short is noise",
         QStringLiteral("Arewa Community Health Initiative requests USD 148,500 over 24 months. Exchange rate of the "
                        "Central Bank of Nigeria on 2 January 2026. Births attended 38%"),
         0, 1, false},
        {"the figures the plan names as left out",
         QStringLiteral("Arewa Community Health Initiative requests USD over 24 months. Exchange rate of the Central "
                        "Bank of Nigeria on 2 January 2026. Births attended"),
         3, 0, false},
        {"a note left out", QStringLiteral("Arewa Community Health Initiative requests USD 148,500 over 24 months."), 0,
         16, true},
        {"a word of the writer's short is told however few",
         QStringLiteral("Arewa Community Health Initiative requests USD 148,500 over 24 months. Exchange rate of the "
                        "Central Bank of Nigeria on 2 2026. Births attended 38% 60%"),
         0, 1, true},
    };
    for (const auto& Each : Cases) {
        const WordShortfall Shortfall = word_shortfall(File, Each.Page, Each.NamedFigures);
        EXPECT_EQ(Shortfall.FileWords, 26) << Each.Name;
        EXPECT_EQ(Shortfall.Missing, Each.Missing) << Each.Name;
        EXPECT_EQ(!word_shortfall_note(Shortfall).isEmpty(), Each.IsTold) << Each.Name;
    }
    EXPECT_EQ(word_shortfall_note(word_shortfall(File, Cases[4].Page)),
              QStringLiteral("1 word of the file is not on the page, in \u201C\u2026 Nigeria on 2 January 2026.\u201D. "
                             "Check it against the original (\U0001F552 History)."));
    // A page that holds only the lines picked by their look (an outline's) is let off a word.
    EXPECT_EQ(word_shortfall_note(word_shortfall(File, Cases[4].Page), false), QString());
    EXPECT_EQ(word_shortfall_note(word_shortfall(File, Cases[3].Page)),
              QStringLiteral("16 words of the file are not on the page, among them \u201CExchange rate of the "
                             "\u2026\u201D and \u201CBirths attended 38% 60%\u201D. Check them against the original "
                             "(\U0001F552 History)."));

    // The plan of a file landed as written says it; a page built anew (a rewrite) is held
    // to the file's headings only, its sentences rewritten.
    ImportPlan Plan;
    note_whose_proposal(Plan, true);
    note_import_word_shortfall(Plan, File, Cases[3].Page);
    EXPECT_EQ(Plan.Notes.size(), 1);
    ImportPlan Rewritten;
    note_whose_proposal(Rewritten, false);
    note_import_word_shortfall(Rewritten, File, QStringLiteral("A new opening.\nBirths attended 38% 60%"));
    EXPECT_TRUE(Rewritten.Notes.isEmpty()) << Rewritten.Notes.join(u'\n').toStdString();

    // Marks at a word's ends are not the word's, those inside are: "1,500" and "e-mail" are
    // not on a page of "1500" and "email".
    const QStringList Marked = {QStringLiteral("(USD 1,500) e-mail: ~50%, \"Kano\"")};
    EXPECT_EQ(word_shortfall(Marked, QStringLiteral("usd 1,500 E-MAIL 50 kano")).Missing, 0);
    EXPECT_EQ(word_shortfall(Marked, QStringLiteral("usd 1500 email 50 kano")).Missing, 2);
    // A typed Contents' entries, whose page numbers after a tab the import's own Contents
    // prints: the numbers are not missing words; a number the page lacks elsewhere is.
    const QStringList Typed = {QStringLiteral("Introduction\t2"), QStringLiteral("Our Work\t3"),
                               QStringLiteral("Budget\t4"), QStringLiteral("Wells dug in 2025")};
    EXPECT_EQ(word_shortfall(Typed, QStringLiteral("Introduction\nOur Work\nBudget\nWells dug in 2025")).Missing, 0);
    EXPECT_EQ(word_shortfall(Typed, QStringLiteral("Introduction\nOur Work\nBudget\nWells dug in")).Missing, 1);
    EXPECT_EQ(word_shortfall({QStringLiteral("Our Work\t3")}, QStringLiteral("Budget")).Missing, 3);
    // Nor do they take the page's figures from the lines after them.
    EXPECT_EQ(word_shortfall({QStringLiteral("Our Work\t3"), QStringLiteral("Wells dug in 3 districts")},
                             QStringLiteral("Our Work\nWells dug in 3 districts"))
                  .Missing,
              0);
    // Word's non-breaking hyphen is a hyphen.
    EXPECT_EQ(word_shortfall({QStringLiteral("co-operative")}, QStringLiteral("co\u2011operative")).Missing, 0);
    // Chinese and Japanese set no spaces between words: a page that sets one between two of
    // their characters, or between them and a figure, holds the same words; one it lacks is
    // named with the characters around it.
    const QStringList Unspaced = {QStringLiteral("由浙江菲达环保公司转来的2015年报告"),
                                  QStringLiteral("東京の会議で話した。")};
    EXPECT_EQ(word_shortfall(Unspaced, QStringLiteral("由浙江菲达 环保公司转来的 2015 年报告\n東京の会議で 話した。"))
                  .Missing,
              0);
    const WordShortfall Lost =
        word_shortfall(Unspaced, QStringLiteral("由浙江菲达环保公司2015年报告\n東京の会議で話した。"));
    EXPECT_EQ(Lost.Missing, 3);
    EXPECT_EQ(Lost.Examples, QStringList{QStringLiteral("由浙江菲达环保公司转来的2015年报告")});
    // A PDF's plain text holds right-to-left words in the order their glyphs are drawn, left
    // to right, and may run a line of Arabic together: the page's words read in their own
    // order hold them; a word the page lacks is still missing.
    const QStringList Drawn = {QStringLiteral("\u05DD\u05DC\u05D5\u05E2 \u05DD\u05D5\u05DC\u05E9"),
                               QStringLiteral("\u0629\u064A\u0631\u0642\u0644\u0627\u064A\u0641\u0629\u0631\u0633\u0623"
                                              "\u0644\u0643\u0644")};
    const QString Logical = QStringLiteral(
        "\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD\n\u0644\u0643\u0644 \u0623\u0633\u0631\u0629 \u0641\u064A "
        "\u0627\u0644\u0642\u0631\u064A\u0629");
    EXPECT_EQ(word_shortfall(Drawn, Logical).Missing, 0);
    EXPECT_EQ(
        word_shortfall(Drawn, QStringLiteral("\u05E9\u05DC\u05D5\u05DD\n\u0644\u0643\u0644 \u0623\u0633\u0631\u0629"))
            .Missing,
        2);
    // A control character a PDF's font maps a bullet to is no word.
    EXPECT_EQ(
        word_shortfall({QStringLiteral("\u0094 Wells dug \u0094\u0007")}, QStringLiteral("\u2022 Wells dug")).Missing,
        0);
    // A word a PDF breaks at a line's end ("taki-", "mata sanctus") is one word on the page,
    // joined or with its hyphen kept; the halves of a word the page lacks are still missing.
    const QStringList Broken = {QStringLiteral("no sea taki-"), QStringLiteral("mata sanctus est"),
                                QStringLiteral("a well-"), QStringLiteral("known spot")};
    EXPECT_EQ(word_shortfall(Broken, QStringLiteral("no sea takimata sanctus est a well-known spot")).Missing, 0);
    EXPECT_EQ(word_shortfall(Broken, QStringLiteral("no sea takimata sanctus est a well known spot")).Missing, 0);
    EXPECT_EQ(word_shortfall(Broken, QStringLiteral("no sea takimata sanctus est a well-known spot, taki")).Missing, 0);
    // A file that typed the break keeps both halves on the page: they do not take a whole word
    // the page holds for another line.
    EXPECT_EQ(word_shortfall({QStringLiteral("the Bild-"), QStringLiteral("bekanntmachung"),
                              QStringLiteral("Bildbekanntmachung gem.")},
                             QStringLiteral("the Bild-\nbekanntmachung\nBildbekanntmachung gem."))
                  .Missing,
              0);
    EXPECT_EQ(word_shortfall(Broken, QStringLiteral("no sea sanctus est a spot")).Missing, 4);
    // A compound broken at its own hyphen stands whole on the page, where the halves stand
    // alone too for other lines: the compound takes neither.
    EXPECT_EQ(word_shortfall({QStringLiteral("the Knight-"), QStringLiteral("Commander spoke"),
                              QStringLiteral("a knight and a commander")},
                             QStringLiteral("the Knight-Commander spoke\na knight and a commander"))
                  .Missing,
              0);
    // ... but not the one the file writes whole on another line, where the page keeps the
    // broken halves apart.
    EXPECT_EQ(word_shortfall({QStringLiteral("between FY91-"), QStringLiteral("FY95 cells"), QStringLiteral("DIVISION"),
                              QStringLiteral("FY91-FY95 total")},
                             QStringLiteral("between FY91-\nDIVISION\nFY95 cells\nFY91-FY95 total"))
                  .Missing,
              0);
    // A number broken at its hyphen stands whole on the page, its hyphen kept.
    EXPECT_EQ(word_shortfall({QStringLiteral("file 2023-"), QStringLiteral("0379 approved")},
                             QStringLiteral("file 2023-0379 approved"))
                  .Missing,
              0);
    // A note's mark set close to the word after it on the page is not that word's.
    EXPECT_EQ(word_shortfall({QStringLiteral("the red spot (tilaka or 'tika')")},
                             QStringLiteral("the red spot (tilaka [1]or 'tika')"))
                  .Missing,
              0);

    // A symbol font's glyph ends a word in the file as its private code (Symbol's U+F028) and
    // on the page as the character the reader gives it: the word is the same.
    // Inside a word too: the degree of "190°C", the micro of "5 µg".
    const QStringList Symbols = {QStringLiteral("This costs \u20AC10.\uF028 \uF0B7Each"),
                                 QStringLiteral("Stable above 190\uF0B0C, 5 \uF06Dg\u00B7ml-1 at 40\uF0B0C/75%")};
    EXPECT_EQ(word_shortfall(Symbols, QStringLiteral("This costs \u20AC10.\u2228( \u2022Each\nStable above "
                                                     "190\u00B0C, 5 \u00B5g\u00B7ml-1 at 40\u00B0C/75%"))
                  .Missing,
              0);
}

// The plain reading runs beside the main one, and a refusal waits for it: a part the main
// reading refuses for a tag of too many attributes or namespaces is refused by the plain
// reading too, before its stream reader (whose check for a repeated attribute grows with
// their square) takes seconds over it.
// A PDF's plain text may run the words of a tightly set line into one, where the page sets
// them apart: the run is on the page when the page holds its words one after another, a run
// broken with a hyphen at a line's end going on in the next line's first word. It may also
// tear a word the page holds whole at a kern ("Platf orm"), or spaced out letter by letter,
// within a line or, where it gives each piece a line, over the lines after it: the pieces are
// the page's word, the longest they make.
TEST(ImportWordCheck, WordsThePlainTextRunsTogetherOrTearsAreOnThePage) {
    const QStringList File = {QStringLiteral("Theroleofmentorship in science matters."),
                              QStringLiteral("It is a matter of import-"), QStringLiteral("ance to all.")};
    const QStringList Broken = {QStringLiteral("It isamatterofimport-"), QStringLiteral("ance to all.")};
    const struct {
        const char* Name;
        QStringList File;
        QString Page;
        int Missing;
    } Cases[] = {
        {"the words in a row", File,
         QStringLiteral("The role of mentorship in science matters. It is a matter of importance to all."), 0},
        {"a run broken at a line's end", Broken, QStringLiteral("It is a matter of importance to all."), 0},
        {"a word of the run not on the page", File,
         QStringLiteral("The role mentorship in science matters. It is a matter of importance to all."), 1},
        {"the run's words not in a row", File,
         QStringLiteral("The role in science of mentorship matters. It is a matter of importance to all."), 1},
        {"the run inside the page's words", File,
         QStringLiteral("Theroles of mentorships in science matters. It is a matter of importance to all."), 1},
        {"a broken run whose last word goes on otherwise", Broken, QStringLiteral("It is a matter of imports to all."),
         2},
        {"a word torn within a line",
         {QStringLiteral("A Multilingual Platf orm f or Building")},
         QStringLiteral("A Multilingual Platform for Building"),
         0},
        {"a word torn over two lines",
         {QStringLiteral("A Multilingual Platf"), QStringLiteral("orm for Building")},
         QStringLiteral("A Multilingual Platform for Building"),
         0},
        {"a word torn over several lines",
         {QStringLiteral("P"), QStringLiteral("ro"), QStringLiteral("p"), QStringLiteral("e"), QStringLiteral("rty"),
          QStringLiteral("Insurance")},
         QStringLiteral("Property Insurance"),
         0},
        {"letters spaced out, a shorter word of the page among them",
         {QStringLiteral("C l e a n  w a t e r  f o r  t h e i r  v i l l a g e s .")},
         QStringLiteral("Clean water for their villages. The valley"),
         0},
        // A word's first piece may be a letter or two the page holds alone.
        {"a word torn after a letter the page holds alone",
         {QStringLiteral("B ro u g ht to y o u b y S cho la s tic a n d the")},
         QStringLiteral("Brought to you by Scholastic and the B team"),
         0},
        {"a word torn after a word of the page and before a lone letter",
         {QStringLiteral("m a ke in fo rm ed cho ices")},
         QStringLiteral("make informed choices: a form"),
         0},
        {"pieces that make a longer word of the page than the one they tear",
         {QStringLiteral("they a re"), QStringLiteral("a ls o very a ddictive")},
         QStringLiteral("they are also very addictive in any area"),
         0},
        {"a letter or two and a word of the page that make another of its words",
         {QStringLiteral("which might give us a small increase"), QStringLiteral("New York, NY, USA")},
         QStringLiteral("which might give us a small increase New York, NY, USA"),
         0},
        {"a lost piece that opens a torn word of the page itself",
         {QStringLiteral("E x a mp l e t e x t"), QStringLiteral("Example text")},
         QStringLiteral("E x a mp letext Example text"),
         0},
        {"a word of the page alone before a word of the page",
         {QStringLiteral("type A and B")},
         QStringLiteral("type A and B of Aand"),
         0},
        // A figure the plain text sets apart from the word it runs into on the page.
        {"a figure before its word",
         {QStringLiteral("5 \uB144\uB9CC\uAE30, 10 km and 2 nd place")},
         QStringLiteral("5\uB144\uB9CC\uAE30, 10km and 2nd place"),
         0},
        {"a figure the page sets apart stays its own",
         {QStringLiteral("12 34 wells")},
         QStringLiteral("1234 wells"),
         2},
        {"pieces that make no word of the page",
         {QStringLiteral("A Multilingual Plat orm for Building")},
         QStringLiteral("A Multilingual Platform for Building"),
         2},
    };
    for (const auto& Each : Cases) {
        EXPECT_EQ(word_shortfall(Each.File, Each.Page).Missing, Each.Missing) << Each.Name;
    }
}

TEST(ImportWordCheck, ThePlainReadingRefusesAnOverfullPartAsTheMainReadingDoes) {
    QTemporaryDir Folder;
    for (const HostileFile& Shape : hostile_files()) {
        if (!Shape.Name.endsWith(QStringLiteral(".docx")) || Shape.Name.startsWith(QStringLiteral("style"))) {
            continue;
        }
        SCOPED_TRACE(Shape.Name.toStdString());
        const QString Path = Folder.filePath(Shape.Name);
        write_test_file(Path, Shape.Make(Path));
        EXPECT_THROW(plain_file_paragraphs(Path), DocxXmlTooDeepError);
    }
}

// A header and footer land as the page's own running lines: their words, set in columns by
// Word's positional tabs, over two lines, with a page number field, are on the page.
TEST(ImportWordCheck, RunningLinesAreOnThePage) {
    QTemporaryDir Folder;
    WordFixture Fixture;
    for (const char* Text :
         {"The committees of the delta agreed this part of the work at their spring meeting.",
          "Every village can read what was promised, and the council keeps the records of each well.",
          "The mechanics are paid by the committees from the tariff the district agreed with them."}) {
        Fixture.Body += word_paragraph(Text);
    }
    Fixture.Body +=
        "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdHeader\"/>"
        "<w:footerReference w:type=\"default\" r:id=\"rIdFooter\"/></w:sectPr>";
    const QByteArray Tab = "<w:r><w:ptab w:relativeTo=\"margin\" w:alignment=\"center\" w:leader=\"none\"/></w:r>";
    Fixture.Header =
        "<w:p>" + run("Coastal Resilience") + Tab + run("Full proposal") + Tab + run("Blue Coast") + "</w:p>";
    Fixture.Footer = "<w:p>" + run("Kestrel Valley Water Society") + Tab + run("Page ") +
                     "<w:fldSimple w:instr=\" PAGE \">" + run("2") + "</w:fldSimple></w:p><w:p>" +
                     run("Registered charity in Nairobi") + "</w:p>";
    const QString Path = write_word_fixture(Fixture, Folder.filePath(QStringLiteral("running.docx")));

    const auto [Analysis, Prepared, PageText] = land_as_own(Path);
    ImportPlan Checked = Prepared.Plan;
    note_import_word_shortfall(Checked, *plain_file_paragraphs(Path), PageText,
                               {Analysis.Imported.HeaderText, Analysis.Imported.FooterText});
    EXPECT_EQ(Checked.Notes, Prepared.Plan.Notes)
        << Checked.Notes.join(u'\n').toStdString() << "\nheader: " << Analysis.Imported.HeaderText.toStdString()
        << "\nfooter: " << Analysis.Imported.FooterText.toStdString();
}

// A footer's page number is on the page wherever Word prints its field (glued to a word,
// after a typed prefix, over the count of pages) and when it stands in a text box (a Roman
// one is a number the check lets pass); a footer the page does not keep (the first page's
// own) is told, however few its words.
TEST(ImportWordCheck, AFootersWordsAreOnThePageOrTold) {
    const QByteArray Field =
        "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> %1 </w:instrText></w:r>"
        "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" +
        run("%2") + "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
    const auto field = [&Field](const char* Instruction, const char* Shown) {
        return QString::fromLatin1(Field).arg(QLatin1String(Instruction), QLatin1String(Shown)).toLatin1();
    };
    const auto box = [](const QByteArray& Inner) {
        const QByteArray Content = "<w:txbxContent><w:p>" + Inner + "</w:p></w:txbxContent>";
        return "<w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing><wp:anchor><a:graphic><a:graphicData>"
               "<wps:wsp><wps:txbx>" +
               Content +
               "</wps:txbx></wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing></mc:Choice><mc:Fallback>"
               "<w:pict><v:shape><v:textbox>" +
               Content + "</v:textbox></v:shape></w:pict></mc:Fallback></mc:AlternateContent></w:r>";
    };
    QByteArray Body;
    // Long enough that a few words are below the noise of a long file.
    for (int Index = 0; Index < 400; ++Index) {
        Body += word_paragraph("The committees of the delta agreed this part of the work at their meeting.");
    }
    const QByteArray Default = "<w:footerReference w:type=\"default\" r:id=\"rIdFooter\"/>";
    const QByteArray First = "<w:footerReference w:type=\"first\" r:id=\"rIdFirst\"/><w:titlePg/>";
    const struct {
        const char* Name;
        QByteArray Footer;
        QByteArray FirstFooter;
        int Missing;
        bool IsTold;
    } Cases[] = {
        {"a field glued to a word",
         "<w:p>" + run("Safeassign") + field("PAGE \\* MERGEFORMAT", "1") + "</w:p>",
         {},
         0,
         false},
        {"a field after a typed prefix", "<w:p>" + run("III-") + field("PAGE", "15") + "</w:p>", {}, 0, false},
        {"a page of pages after the writer's name",
         "<w:p>" + run("Guillaume Barraud") + "</w:p><w:p>" + field("PAGE", "49") + run("/") + field("NUMPAGES", "49") +
             "</w:p>",
         {},
         0,
         false},
        {"a number typed in a text box", "<w:p>" + box(run("-2")) + "</w:p>", {}, 0, false},
        {"a line and field in a text box",
         "<w:p>" + box(run("Parental Involvement Guidance")) + "</w:p><w:p>" + box(field("PAGE", "v")) + "</w:p>",
         {},
         1,
         false},
        {"a first page's own footer", "<w:p>" + run("Kestrel Valley") + "</w:p>",
         "<w:p>" + run("Rapport de stage") + "</w:p>", 3, true},
    };
    for (const auto& Each : Cases) {
        SCOPED_TRACE(Each.Name);
        QTemporaryDir Folder;
        WordFixture Fixture;
        Fixture.Body =
            Body + "<w:sectPr>" + Default + (Each.FirstFooter.isEmpty() ? QByteArray() : First) + "</w:sectPr>";
        Fixture.Footer = Each.Footer;
        if (!Each.FirstFooter.isEmpty()) {
            Fixture.ExtraParts = {{QStringLiteral("word/footer2.xml"),
                                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:ftr "
                                   "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">" +
                                       Each.FirstFooter + "</w:ftr>"}};
            Fixture.ExtraRelationships =
                "<Relationship Id=\"rIdFirst\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                "relationships/footer\" Target=\"footer2.xml\"/>";
        }
        const QString Path = write_word_fixture(Fixture, Folder.filePath(QStringLiteral("footer.docx")));

        const auto [Analysis, Prepared, PageText] = land_as_own(Path);
        const QStringList Running = {Analysis.Imported.HeaderText, Analysis.Imported.FooterText};
        const WordShortfall Shortfall =
            word_shortfall(without_running_lines(*plain_file_paragraphs(Path), Running), PageText);
        EXPECT_EQ(Shortfall.Missing, Each.Missing) << Shortfall.Examples.join(u'\n').toStdString()
                                                   << "\nfooter: " << Analysis.Imported.FooterText.toStdString();
        ImportPlan Checked = Prepared.Plan;
        note_import_word_shortfall(Checked, *plain_file_paragraphs(Path), PageText, Running);
        EXPECT_EQ(Checked.Notes.size() - Prepared.Plan.Notes.size(), Each.IsTold ? 1 : 0)
            << Checked.Notes.join(u'\n').toStdString();
    }
    // Typed figures keep their marks: a list's "1." is not the "10.06" of a typed footer.
    EXPECT_EQ(without_running_lines({QStringLiteral("1."), QStringLiteral("A 9510 10.06"), QStringLiteral("Page 3")},
                                    {QStringLiteral("A 9510\t10.06"), QStringLiteral("Page {page}")}),
              QStringList({QStringLiteral("1.")}));
    // A PDF's running line as the page keeps it, its words held together by no-break spaces,
    // is the file's line with its page number apart.
    EXPECT_EQ(without_running_lines({QStringLiteral("FY 2011 GSA \u2022 OCSIT ANNUAL REPORT"), QStringLiteral("45"),
                                     QStringLiteral("The FY 2011 budget.")},
                                    {QStringLiteral("FY\u00a02011\u00a0GSA\u00a0\u2022\u00a0OCSIT\u00a0ANNUAL\u00a0"
                                                    "REPORT {page}")}),
              QStringList({QStringLiteral("The FY 2011 budget.")}));
    // A running line the page keeps in parts (its page number read as a column of its own, a
    // part of its words as a line of their own) holds the file's line made of those parts whole;
    // parts in another order, or a word out of a part, are no running line's.
    EXPECT_EQ(without_running_lines({QStringLiteral("Chapitre 5 – Item 265"), QStringLiteral("73"),
                                     QStringLiteral("Item 265 – Chapitre 5")},
                                    {QStringLiteral("Chapitre 5\t{page}  {page}\tUE 8. Circulation  – Item 265")}),
              QStringList({QStringLiteral("Item 265 – Chapitre 5")}));
    EXPECT_EQ(without_running_lines({QStringLiteral("3 of 3"), QStringLiteral("Coding 4 Affairs")},
                                    {QStringLiteral("Coding Council  {page}  Department of Veterans Affairs")}),
              QStringList({QStringLiteral("3 of 3"), QStringLiteral("Coding 4 Affairs")}));
    // A running line set with its letters spaced out, which the plain text reads a letter a
    // word, is the page's line of those letters; three lone letters, or words torn otherwise,
    // are no running line's.
    EXPECT_EQ(without_running_lines(
                  {QStringLiteral("W H I T E  P A P E R  /  2"), QStringLiteral("P A P"), QStringLiteral("Pa per 2")},
                  {QStringLiteral("WHITE PAPER / {page}")}),
              QStringList({QStringLiteral("P A P"), QStringLiteral("Pa per 2")}));
}

// The page keeps one header and one footer for all its pages: a later section's own header,
// and a first page's own footer, are not on it. Their words are told as those of the file's
// other headers or footers, the lines named, and not among the body's words; a line the
// page's own header holds, or one of figures only, is not told.
TEST(ImportWordCheck, AnotherSectionsHeaderIsToldAsItsOwn) {
    const QByteArray Prose =
        word_paragraph("The committees of the delta agreed this part of the work at their meeting.");
    const auto part = [](const char* Root, const QByteArray& Text) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:" + QByteArray(Root) +
               " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:p>" + run(Text) +
               "</w:p></w:" + Root + ">";
    };
    const struct {
        const char* Name;
        QByteArray SecondHeader;  // the later section's own, none when empty
        QByteArray FirstFooter;   // the first page's own, none when empty
        const char* Told;         // what the note says, none when empty
    } Cases[] = {
        {"a later section's own header",
         "Annex to the proposal of the Trust",
         {},
         "7 words of the file's other headers are not on the page, which has one header for all its pages: "
         "\u201CAnnex to the proposal of the Trust\u201D. Check them against the original (\U0001F552 History)."},
        {"a first page's own footer",
         {},
         "Rapport de stage",
         "3 words of the file's other footers are not on the page, which has one footer for all its pages: "
         "\u201CRapport de stage\u201D. Check them against the original (\U0001F552 History)."},
        {"a later section's header as the first's", "Hill Villages Water Trust", {}, ""},
        {"a later section's header of a year alone", "2027", {}, ""},
    };
    for (const auto& Each : Cases) {
        SCOPED_TRACE(Each.Name);
        WordFixture Fixture;
        Fixture.Header = "<w:p>" + run("Hill Villages Water Trust") + "</w:p>";
        Fixture.Footer = "<w:p>" + run("Kestrel Valley") + "</w:p>";
        const QByteArray First =
            "<w:headerReference w:type=\"default\" r:id=\"rIdHeader\"/>"
            "<w:footerReference w:type=\"default\" r:id=\"rIdFooter\"/>" +
            (Each.FirstFooter.isEmpty()
                 ? QByteArray()
                 : QByteArray("<w:footerReference w:type=\"first\" r:id=\"rIdFirst\"/><w:titlePg/>"));
        const QByteArray Second = Each.SecondHeader.isEmpty()
                                      ? QByteArray()
                                      : QByteArray("<w:headerReference w:type=\"default\" r:id=\"rIdSecond\"/>");
        Fixture.Body =
            Prose + word_paragraph("Committees were trained in every village.", "<w:sectPr>" + First + "</w:sectPr>") +
            Prose + "<w:sectPr>" + Second + "</w:sectPr>";
        const QByteArray Relationship =
            "<Relationship Id=\"%1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/%2\" "
            "Target=\"%3\"/>";
        if (!Each.SecondHeader.isEmpty()) {
            Fixture.ExtraParts.append({QStringLiteral("word/header2.xml"), part("hdr", Each.SecondHeader)});
            Fixture.ExtraRelationships +=
                QString::fromLatin1(Relationship).arg("rIdSecond", "header", "header2.xml").toLatin1();
        }
        if (!Each.FirstFooter.isEmpty()) {
            Fixture.ExtraParts.append({QStringLiteral("word/footer2.xml"), part("ftr", Each.FirstFooter)});
            Fixture.ExtraRelationships +=
                QString::fromLatin1(Relationship).arg("rIdFirst", "footer", "footer2.xml").toLatin1();
        }
        QTemporaryDir Folder;
        const QString Path = write_word_fixture(Fixture, Folder.filePath(QStringLiteral("sections.docx")));

        const auto [Analysis, Prepared, PageText] = land_as_own(Path);
        const ImportedProposal& Imported = Analysis.Imported;
        ImportPlan Checked = Prepared.Plan;
        note_import_word_shortfall(Checked, *plain_file_paragraphs(Path), PageText,
                                   {Imported.HeaderText, Imported.FooterText}, Imported.HeaderLines,
                                   Imported.FooterLines);
        const QStringList Added = Checked.Notes.mid(Prepared.Plan.Notes.size());
        EXPECT_EQ(Added, *Each.Told ? QStringList{QString::fromUtf8(Each.Told)} : QStringList())
            << Added.join(u'\n').toStdString();
    }
}

namespace {

QByteArray math_run(const QByteArray& Text) {
    return "<m:r><w:rPr><w:rFonts w:ascii=\"Cambria Math\"/></w:rPr><m:t>" + Text + "</m:t></m:r>";
}

QByteArray equation(const QByteArray& Inside) {
    return "<m:oMath xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\">" + Inside + "</m:oMath>";
}

}  // namespace

// An equation lands as the line Word writes it ("(a+b)/c²"), where the file holds its
// pieces ("a+b", "c", "2"): it is on the page when its letters and figures are, in their
// order, and one the page lacks is told as an equation, wherever the file holds it.
TEST(ImportWordCheck, AnEquationIsOnThePageOrTold) {
    QTemporaryDir Folder;
    WordFixture Fixture;
    const QByteArray Fraction =
        "<m:f><m:num>" + math_run("Total budget") + "</m:num><m:den>" + math_run("families") + "</m:den></m:f>";
    const QByteArray Squared = "<m:d><m:e>" + math_run("a+b") + "</m:e></m:d>" + math_run("/") + "<m:sSup><m:e>" +
                               math_run("c") + "</m:e><m:sup>" + math_run("2") + "</m:sup></m:sSup>";
    const QByteArray Lowered = "<m:sSub><m:e/><m:sub>" + math_run("2") + "</m:sub></m:sSub>";
    const QByteArray Sum = "<m:nary><m:naryPr><m:chr m:val=\"\xE2\x88\x91\"/></m:naryPr><m:sub>" + math_run("i=1") +
                           "</m:sub><m:sup>" + math_run("n") + "</m:sup><m:e>" + math_run("costs") + "</m:e></m:nary>";
    Fixture.Body = "<w:p>" + run("The cost per family is ") + equation(Fraction) + run(" in each district.") +
                   "</w:p>" +
                   "<w:p><m:oMathPara xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\">" +
                   equation(Squared) + "</m:oMathPara></w:p>" +
                   // Typed close to the words either side, it is one word with them on the page.
                   "<w:p>" + run("The stoves are CO") + equation(Lowered) + run("-free in the dry season.") + "</w:p>" +
                   "<w:tbl><w:tr><w:tc><w:p>" + run("Total of the wells") + "</w:p></w:tc><w:tc><w:p>" + equation(Sum) +
                   "</w:p></w:tc></w:tr></w:tbl>" + word_paragraph("The pumps stand in the market square.") +
                   "<w:p><w:r><w:footnoteReference w:id=\"1\"/></w:r>" + run("Rainfall was measured daily.") +
                   "</w:p>" + "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdHeader\"/></w:sectPr>";
    Fixture.Footnotes = "<w:footnote w:id=\"1\"><w:p>" + run("Measured as ") +
                        equation(math_run("mm") + "<m:sSup><m:e/><m:sup>" + math_run("3") + "</m:sup></m:sSup>") +
                        run(" a day.") + "</w:p></w:footnote>";
    Fixture.Header = "<w:p>" + run("Kestrel Valley ") + equation(math_run("H") + Lowered + math_run("O")) + "</w:p>";
    const QString Path = write_word_fixture(Fixture, Folder.filePath(QStringLiteral("equations.docx")));

    const auto [Analysis, Prepared, Page] = land_as_own(Path);
    // The running line as Word shows it, its equation written as on the page.
    const QStringList Running = {QStringLiteral("Kestrel Valley H\u2082O")};
    const QStringList Plain = *plain_file_paragraphs(Path);
    const auto notes_on = [&](const QString& PageText) {
        ImportPlan Checked = Prepared.Plan;
        note_import_word_shortfall(Checked, Plain, PageText, Running);
        return Checked.Notes.mid(Prepared.Plan.Notes.size());
    };
    // Landed whole, in the page's body, a table, a note and the running line: nothing to tell.
    EXPECT_EQ(notes_on(Page), QStringList()) << Page.toStdString();

    const struct {
        const char* Name;
        QStringList Lost;  // as the page shows it
        QString Note;
    } Cases[] = {
        {"in a sentence",
         {QStringLiteral("(Total budget)/families")},
         QStringLiteral("1 equation of the file is not on the page: \u201CTotal budget families\u201D. Check it "
                        "against the original (\U0001F552 History).")},
        {"a line of its own",
         {QStringLiteral("(a+b)/c\u00B2")},
         QStringLiteral("1 equation of the file is not on the page: \u201Ca+b / c 2\u201D. Check it against the "
                        "original (\U0001F552 History).")},
        {"run into its words",
         {QStringLiteral("CO\u2082-free")},
         QStringLiteral("1 equation of the file is not on the page: \u201CCO 2 -free\u201D. Check it against the "
                        "original (\U0001F552 History).")},
        {"in a table cell and in a note",
         {QString::fromUtf8("\xE2\x88\x91_(i=1)^n costs"), QStringLiteral("mm\u00B3")},
         QStringLiteral("2 equations of the file are not on the page: \u201Ci=1 n costs\u201D and \u201Cmm 3\u201D. "
                        "Check them against the original (\U0001F552 History).")},
        {"with a paragraph",
         {QStringLiteral("(a+b)/c\u00B2"), QStringLiteral("The pumps stand in the market square.")},
         QStringLiteral("7 words of the file are not on the page, among them \u201CThe pumps stand in the market "
                        "square.\u201D. 1 equation of the file is not on the page: \u201Ca+b / c 2\u201D. Check them "
                        "against the original (\U0001F552 History).")},
    };
    for (const auto& Each : Cases) {
        SCOPED_TRACE(Each.Name);
        QString Short = Page;
        for (const QString& Lost : Each.Lost) {
            ASSERT_TRUE(Short.contains(Lost)) << Lost.toStdString() << "\n" << Page.toStdString();
            Short.remove(Lost);
        }
        EXPECT_EQ(notes_on(Short), QStringList({Each.Note}));
    }
}

// An equation goes with its paragraph where the page leaves that out: after a paragraph a
// donor's form names as left out, and on a page built anew under the file's headings.
TEST(ImportWordCheck, AnEquationIsLeftOutWithItsParagraph) {
    const QString Equation = QChar(EQUATION_MARK) + QStringLiteral("Total budget families");
    const WordShortfall LeftOut =
        word_shortfall({QStringLiteral("Write the cost per family as"), Equation}, QStringLiteral("Budget"), 0, 1);
    EXPECT_EQ(LeftOut.Missing, 0);
    EXPECT_EQ(LeftOut.FileEquations, 1);
    EXPECT_EQ(LeftOut.MissingEquations, 0);

    ImportPlan Rewritten;
    note_whose_proposal(Rewritten, false);
    note_import_word_shortfall(Rewritten, {QStringLiteral("Budget of the wells"), Equation},
                               QStringLiteral("Budget of the wells\nA new opening."));
    EXPECT_TRUE(Rewritten.Notes.isEmpty()) << Rewritten.Notes.join(u'\n').toStdString();
}
