#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <limits>

#include "services/import/doc/import_text_readers.h"
#include "utils/app_error.h"

using namespace import_text_readers;

namespace {

TEST(RtfParagraphs, TextComesOutOfTheMarkup) {
    struct Case {
        const char* Name;
        QByteArray Rtf;
        QStringList Expected;
    };
    const std::vector<Case> Cases = {
        {"par and its blank", "{\\rtf1 Hello\\par World}", {"Hello", "World"}},
        {"font table with font groups", "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Times;}}Body}", {"Body"}},
        {"font table with ignorable groups", "{\\rtf1{\\fonttbl{\\f0{\\*\\panose 0}Arial;}}Body}", {"Body"}},
        // A line end in the file before the ignorable mark is no text: the group is still skipped.
        {"ignorable group after a line end",
         "{\\rtf1{\r\n\\*\\wgrffmtfilter 013f}{\n\\*\\generator x;}Body}",
         {"Body"}},
        {"list table at depth",
         "{\\rtf1{\\*\\listtable{\\list{\\listlevel{\\leveltext \\'01\\u-3913 ?;}}}}Body}",
         {"Body"}},
        {"picture inside a shape group",
         "{\\rtf1 Before{\\*\\shppict{\\pict\\pngblip 89504e470d0a}}{\\nonshppict{\\pict 0102}}After}",
         {"BeforeAfter"}},
        {"page description", "{\\rtf1{\\*\\pgdsctbl{\\pgdsc0 Standard;}}{\\headerl Left}Text}", {"Text"}},
        {"escaped braces inside a removed group", "{\\rtf1{\\*\\bkmkstart a\\}b{c}}Kept}", {"Kept"}},
        {"unicode escapes", "{\\rtf1 it\\u8217?s \\u-3913?}", {QString::fromUtf16(u"it\u2019s \uF0B7")}},
        // The stand-in after a Unicode escape is left out: one unit unless \\uc says otherwise.
        {"unicode escape and its stand-in",
         "{\\rtf1 \\u233\\'e9 and \\u233 e}",
         {QString::fromUtf16(u"\u00E9 and \u00E9")}},
        {"two-unit stand-ins", "{\\rtf1\\uc2 \\u12354\\'82\\'a0!}", {QString::fromUtf16(u"\u3042!")}},
        {"no stand-in", "{\\rtf1\\uc0 \\u233 e}", {QString::fromUtf16(u"\u00E9e")}},
        {"long unicode number", "{\\rtf1 \\u131137?}", {QString(QChar(0x41))}},
        {"surrogate pair as two escapes", "{\\rtf1 \\u-10179?\\u-8704?}", {QString::fromUtf16(u"\U0001F600")}},
        {"hex escapes", "{\\rtf1 caf\\'e9 \\'80 \\'81}", {QString::fromUtf16(u"caf\u00E9 \u20AC \uFFFD")}},
        // In the document's code page: a Japanese character takes two bytes.
        {"a Japanese code page",
         "{\\rtf1\\ansi\\ansicpg932 \\'93\\'fa\\'96\\'7b\\par \\'b1}",
         {QString::fromUtf16(u"\u65E5\u672C"), QString::fromUtf16(u"\uFF71")}},
        // Or in the code page of the font's character set when the document names none; a
        // Unicode escape's stand-in bytes are no text of their own.
        {"fonts' code pages",
         "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times;}{\\f1\\fnil\\fcharset128 \\'82\\'6c\\'82\\'72 "
         "\\'96\\'be\\'92\\'a9;}{\\f2\\fcharset204 Arial Cyr;}}{\\f1 \\'93\\'fa\\'96\\'7b}\\par \\f2 "
         "\\'cf\\'f0\\'e8\\'e2\\'e5\\'f2\\par\\plain caf\\'e9 {\\f1\\uc2 \\u26085\\'93\\'fa}}",
         {QString::fromUtf16(u"\u65E5\u672C"), QString::fromUtf16(u"\u041F\u0440\u0438\u0432\u0435\u0442"),
          QString::fromUtf16(u"caf\u00E9 \u65E5")}},
        {"the default font's code page",
         "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fcharset204 Arial Cyr;}}\\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}",
         {QString::fromUtf16(u"\u041F\u0440\u0438\u0432\u0435\u0442")}},
        {"byte-order mark before the group", "\xEF\xBB\xBF{\\rtf1 Hello}", {"Hello"}},
        // Line ends in the file are no text (a writer wraps its lines anywhere); after a control
        // word they end it, as a blank would.
        {"source line ends are no text", "{\\rtf1 one\r\ntwo\\b\r\nthree\\par four}", {"onetwothree", "four"}},
        // A backslash before a line end is a paragraph's end, as macOS's writer ends them; an
        // escaped backslash before one is text.
        {"backslash line ends", "{\\rtf1 one\\\ntwo\\\r\nthree\\\\\nfour}", {"one", "two", "three\\four"}},
        // Escaped characters are text, a backslash before letters too (a shared drive's path).
        {"escapes",
         "{\\rtf1 a\\{b\\}c \\\\ d\\~e f\\-g h\\_i}",
         {QString::fromUtf16(u"a{b}c \\ d\u00A0e f\u00ADg h\u2011i")}},
        {"escaped backslashes before letters",
         "{\\rtf1 S:\\\\finance\\\\budget2026\\par}",
         {"S:\\finance\\budget2026"}},
        {"pard and tab", "{\\rtf1\\pard\\plain x\\tab y}", {"x\ty"}},
        {"only groups and control words", "{\\rtf1\\ansi{\\fonttbl}\\b\\i0}", {}},
        {"unterminated ignorable group", "{\\rtf1 Kept{\\*\\generator never closed", {"Kept"}},
        // The bytes after \\binN are data, however they look: braces and backslashes in them
        // neither close a group nor write text (as a shape's result LibreOffice tests with).
        {"binary data in a skipped group", "{\\rtf1 {\\*\\shprslt\\bin24 }{\\par MUST NOT IMPORT}}}text}", {"text"}},
        {"binary picture data", "{\\rtf1 Before{\\pict\\wmetafile8\\bin6 }\\par{}After}", {"BeforeAfter"}},
        // A drop cap (a framed paragraph of the first letter) opens the paragraph after it.
        {"drop cap",
         "{\\rtf1 \\pard\\dropcapli3\\dropcapt1\\absw0\\pvpara{\\fs96 D}\\par\\pard rop caps are used.\\par"
         "\\pard\\dropcapli2\\dropcapt2 T\\par\\pard he margin's.\\par\\pard Plain.\\par}",
         {"Drop caps are used.", "The margin's.", "Plain."}},
    };
    for (const Case& Item : Cases) {
        EXPECT_EQ(_rtf_paragraphs(Item.Rtf), Item.Expected) << Item.Name;
    }
}

// Tables as Word and LibreOffice write them in RTF: each row's definition (\\trowd, its
// cells' right edges \\cellx and their merge flags) then its cells, ended by \\row. A
// sub-total row merged across three columns in the middle of a budget, and an objective
// merged down over two rows of a logframe (its cell of two paragraphs), keep each cell in
// its column.
TEST(RtfTables, EachRowEndsAtItsRowMarkAndEachCellStandsInItsColumn) {
    const auto row = [](const QByteArray& Definition, const QList<QByteArray>& Cells) {
        QByteArray Row = "\\trowd\\trleft-108" + Definition;
        for (const QByteArray& Cell : Cells) {
            Row += "\\pard\\intbl " + Cell + "\\cell";
        }
        return Row + "\\row\n";
    };
    const QByteArray Four = "\\cellx4000\\cellx5500\\cellx7000\\cellx9000";
    const QByteArray Budget =
        "{\\rtf1\\ansi " + row(Four, {"Item", "Unit cost", "Units", "Total"}) +
        row(Four, {"Teacher training days", "8,000", "60", "4,80,000"}) +
        row("\\cellx7000\\cellx9000", {"Sub-total: programme costs", "4,80,000"}) +
        row(Four, {"Office rent", "15,000", "24", "3,60,000"}) +
        row("\\clmgf\\cellx4000\\clmrg\\cellx5500\\clmrg\\cellx7000\\cellx9000", {"Total", "", "", "8,40,000"}) +
        "\\pard After\\par}";
    const QByteArray Logframe =
        "{\\rtf1\\ansi " + row(Four, {"Objective", "Activity", "Indicator", "Target"}) +
        row("\\clvmgf" + Four,
            {"1. Every child reads\\par\\pard\\intbl Baseline: 38%", "Daily reading hour", "Children reading", "70%"}) +
        row("\\clvmrg" + Four, {"", "Reading camps", "Children attending", "2,400"}) + "\\pard After\\par}";
    struct Case {
        const char* Name;
        QByteArray Rtf;
        QList<QStringList> Rows;
    };
    const std::vector<Case> Cases = {
        {"budget",
         Budget,
         {{"Item", "Unit cost", "Units", "Total"},
          {"Teacher training days", "8,000", "60", "4,80,000"},
          {"Sub-total: programme costs", "", "", "4,80,000"},
          {"Office rent", "15,000", "24", "3,60,000"},
          {"Total", "", "", "8,40,000"}}},
        {"logframe",
         Logframe,
         {{"Objective", "Activity", "Indicator", "Target"},
          {"1. Every child reads Baseline: 38%", "Daily reading hour", "Children reading", "70%"},
          {"", "Reading camps", "Children attending", "2,400"}}},
    };
    for (const Case& Item : Cases) {
        EXPECT_EQ(_rtf_items(Item.Rtf), ImportItems({ImportItem::table(Item.Rows), ImportItem::paragraph("After")}))
            << Item.Name;
    }
}

TEST(HtmlItems, HeadingsParagraphsListsAndTables) {
    using Rows = QList<QStringList>;
    const auto P = ImportItem::paragraph;
    const auto H = ImportItem::heading;
    const auto T = ImportItem::table;
    const auto L = ImportItem::list_item;
    struct Case {
        const char* Name;
        QByteArray Html;
        ImportItems Expected;
    };
    const std::vector<Case> Cases = {
        {"heading level", "<html><body><h3>Aims</h3><P>Body</P></body></html>", {H(3, "Aims"), P("Body")}},
        {"upper-case tags", "<HTML><BODY><H1>Top</H1></BODY></HTML>", {H(1, "Top")}},
        // A list item is one of its list's kind and depth, its own text once.
        {"list item holding a paragraph", "<ul><li>Item <p>inner</p></li></ul>", {L("bullet", 1, "Item inner")}},
        {"nested list",
         "<ol><li>a<ul><li>b</li></ul></li><li>c</li></ol>",
         {L("number", 1, "a"), L("bullet", 2, "b"), L("number", 1, "c")}},
        // Text in a block of no paragraph of its own lands where it stands.
        {"captions in div and span blocks",
         "<body><div class=caption>Figure 1: Wells <b>drilled</b> in 2025</div><p>Body</p>"
         "<div>Intro<p>Para</p>Outro <span>line</span></div><span>Photo: Kano</span><ul><li>x</li></ul>tail</body>",
         {P("Figure 1: Wells drilled in 2025"), P("Body"), P("Intro"), P("Para"), P("Outro line"), P("Photo: Kano"),
          L("bullet", 1, "x"), P("tail")}},
        {"no captions from the head or scripts",
         "<html><head><title>T</title><style>p {}</style></head><body><script>var a;</script><div>Seen</div>"
         "</body></html>",
         {P("Seen")}},
        {"no items inside a table", "<table><tr><td><h2>In</h2><p>cell</p></td></tr></table>", {T(Rows{{"Incell"}})}},
        {"rows without cells dropped, empty cells kept",
         "<table><tr></tr><tr><td> </td><th>x</th></tr></table>",
         {T(Rows{{"", "x"}})}},
        {"table without rows", "<table></table><p>after</p>", {T(Rows{}), P("after")}},
        {"nested table",
         "<table><tr><td>a<table><tr><td>b</td></tr></table></td></tr></table>",
         {T(Rows{{"ab", "b"}, {"b"}}), T(Rows{{"b"}})}},
        {"blank paragraph", "<p> &nbsp; </p><p>one<br>two</p>", {P("onetwo")}},
        {"double escape",
         "<p>fish &amp;amp; chips</p><table><tr><td>&amp;amp;</td></tr></table>",
         {P("fish & chips"), T(Rows{{"&amp;"}})}},
        {"name libxml2 lacks", "<p>a &rightarrow; b</p>", {P(QString::fromUtf16(u"a \u2192 b"))}},
        {"word web page",
         "<html xmlns:w=\"urn:schemas-microsoft-com:office:word\"><p class=MsoNormal>Text</p></html>",
         {P("Text")}},
    };
    for (const Case& Item : Cases) {
        EXPECT_EQ(_html_items(Item.Html), Item.Expected) << Item.Name;
    }
}

TEST(HtmlItems, NoContentOrRepeatedTextFails) {
    EXPECT_THROW(_html_items(QByteArray()), AppError);
    // Every cell of a deep nested table repeats the text of all tables below it.
    QByteArray Deep;
    for (int Level = 0; Level < 40; ++Level) {
        Deep += "<table><tr><td>word";
    }
    EXPECT_THROW(_html_items(Deep), AppError);
    // A deep nested list's items hold their own text: each lands once.
    QByteArray DeepList;
    for (int Level = 0; Level < 40; ++Level) {
        DeepList += "<ul><li>word";
    }
    EXPECT_EQ(_html_items(DeepList).size(), 40);
}

// Text nested deeper than the page reader builds is cut off, and said so; just above that
// depth it is read.
TEST(HtmlItems, TextDeeperThanTheReaderBuildsIsToldAsCut) {
    const auto nested = [](int Levels) {
        return "<html><body>" + QByteArray("<div>").repeated(Levels) + "<p>Deep words</p>" +
               QByteArray("</div>").repeated(Levels) + "</body></html>";
    };
    // A page with words above the cut as well: those are not all of its text, so it is
    // refused in the same words rather than landing without its deepest paragraph.
    const QByteArray Mixed = "<html><body><h1>Our proposal</h1><p>Summary of the work.</p>" +
                             QByteArray("<div>").repeated(5000) + "<p>Deep words</p>" +
                             QByteArray("</div>").repeated(5000) + "</body></html>";
    for (const QByteArray& Page : {nested(5000), Mixed}) {
        try {
            _html_items(Page);
            ADD_FAILURE() << "read";
        } catch (const AppError& Error) {
            EXPECT_EQ(Error.message(), HTML_TOO_DEEP_MESSAGE);
        }
    }
    EXPECT_EQ(_html_items(nested(100)).size(), 1);
}

// A page gives at most as many items as one import may bring: one more is refused, never
// read to the end.
TEST(HtmlItems, APageOfMoreItemsThanAnImportTakesIsRefused) {
    const auto list_of = [](qsizetype Count) {
        return "<html><body><ul>" + QByteArray("<li>item</li>").repeated(Count) + "</ul></body></html>";
    };
    EXPECT_EQ(_html_items(list_of(MAX_HTML_ITEMS)).size(), MAX_HTML_ITEMS);
    EXPECT_THROW(_html_items(list_of(MAX_HTML_ITEMS + 1)), HtmlTooLarge);
}

}  // namespace

namespace {

QStringList heading_lines(const ImportItems& Items) {
    QStringList Lines;
    for (const ImportItem& Item : Items) {
        if (Item.Kind == ITEM_HEADING) {
            Lines << QStringLiteral("%1:%2").arg(Item.Level).arg(Item.Text);
        }
    }
    return Lines;
}

}  // namespace

// An RTF whose headings are bold numbered lines and no outline levels has them guessed, as
// an old Word file's are; the entries of a typed Contents (a number, a title, a tab or dot
// leader and a page number) stay the Contents' lines.
TEST(RtfHeadings, NumberedLinesAreHeadingsAndATypedContentsIsNot) {
    const QByteArray Body =
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}"
        "\\pard 1. Background\\tab 2\\par 1.1 Context\\tab 2\\par 2. Approach\\tab 3\\par"
        "\\pard\\b 1. Background\\b0\\par"
        "\\pard Rains failed in two of the last three years and the wells ran dry by March.\\par"
        "\\pard\\b 1.1 Context\\b0\\par"
        "\\pard Forty villages share four wells that dry out before the rains come back.\\par"
        "\\pard\\b 2. Approach\\b0\\par"
        "\\pard We will dig new wells with the village committees over two dry seasons.\\par}";
    EXPECT_EQ(heading_lines(_rtf_items(Body)), QStringList({"1:1. Background", "2:1.1 Context", "1:2. Approach"}));
    // Headings the writer marked keep the file's own outline; nothing is guessed beside them.
    const QByteArray Marked = "{\\rtf1\\pard\\outlinelevel0 Budget\\par\\pard 1.1 Staff\\par\\pard Two officers.\\par}";
    EXPECT_EQ(heading_lines(_rtf_items(Marked)), QStringList({"1:Budget"}));
}

// The words of a text box (a shape's text) land after the paragraph that anchors it, as a
// Word file's do; the shape's properties are no words.
TEST(RtfShapes, ATextBoxsWordsLand) {
    const QByteArray Rtf =
        "{\\rtf1\\ansi\\pard Our reach {\\shp{\\*\\shpinst\\shpleft0{\\sp{\\sn wzName}{\\sv Text Box 2}}"
        "{\\shptxt\\pard\\ql{\\loch Key figure: 2100 people reached.}\\par \\pard}}} this year.\\par"
        "\\pard The end.\\par}";
    QStringList Texts;
    for (const ImportItem& Item : _rtf_items(Rtf)) {
        Texts << Item.Kind + u':' + Item.Text;
    }
    EXPECT_EQ(Texts, QStringList({"p:Our reach this year.", "p:Key figure: 2100 people reached.", "p:The end."}));
    // A converter's copy is counted without its text boxes: the reference leaves them out.
    EXPECT_EQ(_rtf_shape_word_count(Rtf), 5);

    // A page number set in a text box of the footer goes with the footer: the body's own box
    // keeps its words, not the footer's.
    const QByteArray WithFooterBox =
        "{\\rtf1\\ansi{\\footer\\pard Water Society {\\shp{\\*\\shpinst{\\shptxt\\pard III-{\\field{\\*\\fldinst "
        "PAGE }{\\fldrslt 4}}\\par}}}\\par}"
        "\\pard {\\shp{\\*\\shpinst{\\shptxt\\pard Clean water for Kisumu\\par\\pard A proposal by Green Hands\\par}}}"
        "\\par\\pard The end.\\par}";
    QStringList Body;
    for (const ImportItem& Item : _rtf_items(WithFooterBox)) {
        if (Item.Kind == u"p") {
            Body << Item.Text;
        }
    }
    EXPECT_EQ(Body, QStringList({"Clean water for Kisumu", "A proposal by Green Hands", "The end."}));
}

// A footnote group written without the ignorable mark, as older writers do, is a note of its
// own, never words of the sentence that cites it.
TEST(RtfNotes, AFootnoteWithoutTheIgnorableMarkIsANote) {
    const QByteArray Rtf =
        "{\\rtf1\\ansi\\pard Wells were dug.\\chftn{\\footnote \\pard {\\up6\\chftn } From the district survey.}"
        " Pumps followed.\\par}";
    QStringList Texts;
    for (const ImportItem& Item : _rtf_items(Rtf)) {
        Texts << Item.Text;
    }
    ASSERT_EQ(Texts.size(), 2) << Texts.join(u'|').toStdString();
    EXPECT_FALSE(Texts[0].contains(QStringLiteral("survey"))) << Texts[0].toStdString();
    EXPECT_TRUE(Texts[0].startsWith(QStringLiteral("Wells were dug."))) << Texts[0].toStdString();
    EXPECT_TRUE(Texts[0].endsWith(QStringLiteral("Pumps followed."))) << Texts[0].toStdString();
    EXPECT_EQ(Texts[1], QStringLiteral("Note 1: From the district survey."));
}

// A list item's depth holds for the paragraphs after it until the paragraph properties are
// reset (\pard), as a writer writes a run of items at one depth once.
TEST(RtfLists, AnItemsDepthHoldsUntilTheParagraphPropertiesAreReset) {
    const QByteArray Rtf =
        "{\\rtf1\\ansi\\pard\\ls1\\ilvl1 {\\listtext a.}Three\\par {\\listtext\\pard\\plain b.}Four\\par"
        "\\pard\\ls1\\ilvl0 {\\listtext 2.}Five\\par\\ilvl1 {\\listtext a.}Six\\par"
        "\\pard Closing words of the file.\\par}";
    QStringList Items;
    for (const ImportItem& Item : _rtf_items(Rtf)) {
        Items << QStringLiteral("%1:%2").arg(Item.ListLevel).arg(Item.Text);
    }
    EXPECT_EQ(Items, QStringList({"2:Three", "2:Four", "1:Five", "2:Six", "0:Closing words of the file."}));
}

// A list that ends where a table begins stays above the table: its paragraphs are not in the
// table (no \intbl), however close the row's definition follows the last item.
TEST(RtfLists, AListRightBeforeATableStaysAboveIt) {
    const QByteArray Rtf =
        "{\\rtf1\\ansi\\pard\\ls1\\ilvl0 {\\listtext\\pard\\plain \\u8226\\tab}Forty wells repaired.\\par"
        "\\pard\\ls1\\ilvl0 {\\listtext\\pard\\plain \\u8226\\tab}Nine committees trained.\\par "
        "\\trowd\\cellx4000\\cellx9000\\pard\\intbl Name of organisation\\cell Mwangaza Foundation\\cell\\row"
        "\\pard Closing words of the file.\\par}";
    QStringList Items;
    for (const ImportItem& Item : _rtf_items(Rtf)) {
        QStringList Cells;
        for (const QStringList& Row : Item.Rows) {
            Cells << Row.join(u'|');
        }
        Items << QStringLiteral("%1:%2%3").arg(Item.ListLevel).arg(Item.Text, Cells.join(u'/'));
    }
    EXPECT_EQ(Items, QStringList({"1:Forty wells repaired.", "1:Nine committees trained.",
                                  "0:Name of organisation|Mwangaza Foundation", "0:Closing words of the file."}));
}

// A paragraph in a list that carries no copy of its label (\listtext) is an item all the
// same, of the kind its list's level draws: Word draws the label from the list table. A level
// that draws no label leaves a paragraph.
TEST(RtfLists, AnItemWithoutItsLabelsCopyTakesItsKindFromTheListTable) {
    const QByteArray Rtf =
        "{\\rtf1\\ansi{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc23{\\leveltext\\'01\\u8226 ;}}"
        "{\\listlevel\\levelnfc0{\\leveltext\\'02\\'01.;}}{\\listlevel\\levelnfc255{\\leveltext\\'00;}}\\listid7}}"
        "{\\*\\listoverridetable{\\listoverride\\listid7\\listoverridecount0\\ls1}}"
        "\\pard\\ls1\\ilvl0 {\\listtext \\u8226\\tab}First item, paragraph one.\\par"
        "\\pard\\ls1\\ilvl0 First item, paragraph two.\\par"
        "\\pard\\ls1\\ilvl1 Numbered without its label.\\par"
        "\\pard\\ls1\\ilvl2 Drawn without a mark.\\par"
        "\\pard\\ls1 No level given.\\par"
        "\\pard Closing words of the file.\\par}";
    QStringList Items;
    for (const ImportItem& Item : _rtf_items(Rtf)) {
        Items << QStringLiteral("%1%2:%3").arg(Item.ListKind).arg(Item.ListLevel).arg(Item.Text);
    }
    EXPECT_EQ(Items, QStringList({"bullet1:First item, paragraph one.", "bullet1:First item, paragraph two.",
                                  "number2:Numbered without its label.", "0:Drawn without a mark.",
                                  "bullet1:No level given.", "0:Closing words of the file."}));
}

// Words struck out under tracked changes (\deleted) are not shown, as Word shows the accepted
// text, and a paragraph whose mark was struck out runs on into the next one after a blank.
TEST(RtfTrackedChanges, StruckOutWordsAndParagraphMarksAreNotShown) {
    const QByteArray Rtf =
        "{\\rtf1\\ansi\\pard Kept words.{\\deleted\\revauthdel1\\revdttmdel1 Struck out \\u8226\\'95 too.} More.\\par"
        "\\pard First part{\\deleted\\par}\\pard and the rest.\\par"
        "\\pard Before\\deleted  gone\\deleted0  after.\\par}";
    QStringList Texts;
    for (const ImportItem& Item : _rtf_items(Rtf)) {
        Texts << Item.Text;
    }
    EXPECT_EQ(Texts, QStringList({"Kept words. More.", "First part and the rest.", "Before after."}));
}

// Hidden text (\v) is not shown either, to its group's end, \v0 or \plain.
TEST(RtfTrackedChanges, HiddenWordsAreNotShown) {
    const QByteArray Rtf =
        "{\\rtf1\\ansi\\pard Shown{\\v hidden words} text,{\\v  gone\\v0  back} again.\\par"
        "\\pard Seen\\v  unseen\\plain  after all.\\par}";
    QStringList Texts;
    for (const ImportItem& Item : _rtf_items(Rtf)) {
        Texts << Item.Text;
    }
    EXPECT_EQ(Texts, QStringList({"Shown text, back again.", "Seen after all."}));
}

namespace {

// The processor time one reading of the RTF takes on this thread (the reading's own), in
// nanoseconds: the time a loaded machine gives other processes between its steps is not
// counted.
qint64 reading_time(const QByteArray& Rtf) {
    const auto thread_time = [] {
        timespec Now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Now);
        return qint64(Now.tv_sec) * 1000000000 + Now.tv_nsec;
    };
    const qint64 Start = thread_time();
    const ImportItems Items = _rtf_items(Rtf);
    _rtf_shape_word_count(Rtf);
    EXPECT_FALSE(Items.isEmpty());
    return std::max<qint64>(thread_time() - Start, 1);
}

// The best of several readings of Small and of Large, taken in turn, so that a busy machine
// slows both alike: their times as a pair. Five rounds were once not enough beside a full
// build on every core.
std::pair<qint64, qint64> best_reading_times(const QByteArray& Small, const QByteArray& Large) {
    qint64 BestSmall = std::numeric_limits<qint64>::max();
    qint64 BestLarge = std::numeric_limits<qint64>::max();
    for (int Round = 0; Round < 9; ++Round) {
        BestSmall = std::min(BestSmall, reading_time(Small));
        BestLarge = std::min(BestLarge, reading_time(Large));
    }
    return {BestSmall, BestLarge};
}

}  // namespace

// Each pass over an RTF reads each group's own span once: a file of many shapes, pictures,
// lists or table rows reads in time that grows with its size, not with its square. Four
// times the groups take well under eight times as long (the square would take sixteen).
TEST(RtfReadingTime, GrowsWithTheFileNotItsSquare) {
    const QByteArray TinyPng = "89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c489";
    const struct {
        const char* Shape;
        QByteArray Group;
        int Count;
    } Cases[] = {
        {"shapes without text", "{\\shp{\\*\\shpinst\\shpleft0{\\sp{\\sn wzName}{\\sv Box}}}} word ", 4000},
        {"shapes with text", "{\\shp{\\*\\shpinst{\\shptxt\\pard Boxed words.\\par}}} word ", 4000},
        {"pictures", "{\\pict\\pngblip\\picwgoal100\\pichgoal100 " + TinyPng + "} word ", 4000},
        {"pictures no reader takes", "{\\pict\\wmetafile8 0102} word ", 4000},
        {"pictures in shapes", "{\\shp{\\*\\shpinst{\\sp{\\sn pib}{\\sv {\\pict\\pngblip " + TinyPng + "}}}}} word ",
         4000},
        {"lists", "{\\list\\listtemplateid1\\listid7}", 4000},
        {"table rows", "\\trowd\\cellx1000\\cellx2000\\pard\\intbl a\\cell b\\cell\\row ", 4000},
    };
    for (const auto& Case : Cases) {
        const auto file = [&](int Count) {
            return "{\\rtf1\\ansi\\pard Opening words.\\par " + Case.Group.repeated(Count) + "\\pard Closing.\\par}";
        };
        const auto [Small, Large] = best_reading_times(file(Case.Count), file(4 * Case.Count));
        EXPECT_LT(double(Large) / double(Small), 8.0)
            << Case.Shape << ": " << Small / 1000000 << " ms, then " << Large / 1000000 << " ms";
    }
}
