#include <gtest/gtest.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QThread>
#include <memory>
#include <optional>

#include "services/import/pdf_layout/pdf_layout_reader.h"
#include "services/import/pdf_layout/picture_data.h"
#include "tests/support/pdf_fixtures.h"
#include "utils/interruption.h"
#include "utils/text_utils.h"

namespace {

const QByteArray HELVETICA = "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";

QByteArray hello_pdf() {
    return one_page_pdf(HELVETICA, "BT /F1 12 Tf 72 700 Td (Hello world) Tj 0 -20 Td (Second line) Tj ET");
}

QStringList line_texts(const PdfPageLayout& Page) {
    QStringList Texts;
    for (const PdfLinePtr& Line : Page.Lines) {
        Texts.append(Line->Text());
    }
    return Texts;
}

QString failure_of(const QByteArray& Bytes) {
    try {
        read_pdf_layout_from_bytes(Bytes);
    } catch (const PdfLayoutError& Error) {
        return Error.message();
    }
    return QString();
}

}  // namespace

TEST(PdfLayoutReader, AHandWrittenPageReadsAsPositionedLines) {
    const PdfLayoutResult Result = read_pdf_layout_from_bytes(hello_pdf());
    ASSERT_EQ(Result.Pages.size(), 1);
    const PdfPageLayout& Page = Result.Pages.at(0);
    EXPECT_EQ(Page.Width, 595.0);
    EXPECT_EQ(Page.Height, 842.0);
    EXPECT_EQ(line_texts(Page), (QStringList{"Hello world", "Second line"}));
    const PdfRun& First = *Page.Lines.at(0)->Runs.at(0);
    EXPECT_NEAR(First.X, 72.0, 0.01);
    EXPECT_NEAR(First.Y, 700.0, 0.01);
    EXPECT_EQ(First.PointSize, 12.0);
    EXPECT_EQ(First.FontKey, "/Helvetica");
    EXPECT_EQ(First.FontFamily, "Helvetica");
    EXPECT_NEAR(Page.Lines.at(1)->Y, 680.0, 0.01);
    EXPECT_TRUE(Result.Warnings.isEmpty());
    EXPECT_TRUE(Result.FontPrograms.isEmpty());
}

// A raised or lowered part of a word keeps the writer's figures in their word and line (CO2,
// PM2.5, m3, the lowered E of TeX); only a raised number whose note the page prints below is a note's mark, a line
// of its own before the line it stands in.
TEST(PdfLayoutReader, RaisedAndLoweredPartsStayInTheirWords) {
    const auto at = [](double Size, double X, double Y, const char* Text) {
        return "BT /F1 " + QByteArray::number(Size) + " Tf " + QByteArray::number(X) + " " + QByteArray::number(Y) +
               " Td (" + QByteArray(Text) + ") Tj ET\n";
    };
    const QByteArray Content =
        at(12, 72, 700, "CO") + at(8, 90, 697, "2") + at(12, 94.45, 700, " emissions fell") + at(12, 72, 670, "the m") +
        at(8, 102, 675.5, "3") + at(12, 106.45, 670, " of water") + at(12, 72, 640, "PM") + at(8, 90, 637, "2.5") +
        at(12, 101.1, 640, " levels") + at(12, 72, 610, "State") + at(8, 100, 615, "1") +
        at(12, 104.45, 610, " funds") +
        // The words after a lowered part where the page sets a space.
        at(12, 72, 580, "x") + at(8, 78.7, 577, "i") + at(12, 85, 580, "are inputs") + at(12, 72, 550, "Le 1") +
        at(8, 95.5, 554, "er") + at(12, 105.95, 550, "decembre") +
        // A logo's letter lowered in the line's own type, as TeX sets its name.
        at(12, 72, 535, "plain T") + at(12, 106.01, 532, "E") + at(12, 112.51, 535, "X documents") +
        // The words after a note's mark where the page sets a space after it.
        at(12, 72, 520, "Daniel V. Bailey") + at(8, 156.7, 524, "1") + at(12, 164.5, 520, "and Christof Paar") +
        at(8, 72, 100, "1 District water survey") +
        // A note's raised number set close against its words.
        at(6, 72, 83, "2") + at(8, 75.6, 80, "Census of the valley") +
        // Affiliations set side by side on one line, each after its raised mark.
        at(12, 127.37, 450, "Valley Trust") + at(8, 216.17, 454.3, "\\262") +
        at(12, 220.44, 450, "University of Kano") + at(8, 370.09, 454.3, "\\263") +
        at(12, 374.35, 450, "Dala College") +
        // A raised number set apart from the words before it: a note's own, or one whose note
        // the page prints below.
        at(12, 72, 430, "Sales rose.") + at(8, 150, 434.3, "4") + at(12, 154.45, 430, "Includes rent.") +
        at(12, 72, 410, "Funds fell.") + at(8, 150, 414.3, "2") + at(12, 154.45, 410, "Includes loans.") +
        // A comma after a note's mark set apart from its word still closes that word.
        at(12, 72, 390, "Anna Bello") + at(8, 136, 394.3, "2") + at(12, 140.45, 390, ", Musa Dala") +
        // A half built of a raised 1 and a 2 near the baseline, as tax forms set "59\275", also
        // where a note of the page opens with the 1.
        at(10, 72, 370, "after age 59") + at(5, 127.61, 373.6, "1") + at(5, 131.07, 369.1, "2") +
        at(10, 133.98, 370, " \\(or after death") + at(10, 72, 355, "under age 59") + at(5, 127.61, 358.6, "1") +
        at(5, 131.07, 355.9, "2") + at(10, 133.98, 355, " or at least");
    const PdfLayoutResult Result = read_pdf_layout_from_bytes(one_page_pdf(HELVETICA, Content));
    ASSERT_EQ(Result.Pages.size(), 1);
    EXPECT_EQ(line_texts(Result.Pages.at(0)), (QStringList{"CO2 emissions fell",
                                                           "the m3 of water",
                                                           "PM2.5 levels",
                                                           "1",
                                                           "State funds",
                                                           "xi are inputs",
                                                           "Le 1er decembre",
                                                           "plain TEX documents",
                                                           "1",
                                                           "Daniel V. Bailey and Christof Paar",
                                                           "1 District water survey",
                                                           "2 Census of the valley",
                                                           "Valley Trust †University of Kano ‡Dala College",
                                                           "Sales rose. 4 Includes rent.",
                                                           "2",
                                                           "Funds fell. Includes loans.",
                                                           "2",
                                                           "Anna Bello, Musa Dala",
                                                           "after age 5912 (or after death",
                                                           "under age 5912 or at least"}));
}

// Words set in small capitals (each word's first letter in the text's size, the rest in a
// smaller one, as Word prints them) stay whole, and a letter set apart from the smaller type
// after it stays a word of its own: where one letter ends is where its glyph ends as drawn.
TEST(PdfLayoutReader, WordsInSmallCapitalsStayWhole) {
    const auto at = [](double Size, double X, const char* Text) {
        return "BT /F1 " + QByteArray::number(Size) + " Tf " + QByteArray::number(X) + " 700 Td (" + QByteArray(Text) +
               ") Tj ET\n";
    };
    // Helvetica's widths: P 667, R 722, O 778, J 500, E 667, C 722, T 611, S 667, I 278, space 278.
    const struct {
        const char* Name;
        QByteArray Content;
        const char* Line;
    } Cases[] = {
        {"two words", at(12, 72, "P") + at(9.6, 80.004, "ROJECT ") + at(12, 121.07, "S") + at(9.6, 129.08, "UMMARY"),
         "PROJECT SUMMARY"},
        {"a letter a quarter of its size apart", at(12, 72, "I") + at(9.6, 78.34, "AM"), "I AM"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const PdfLayoutResult Result = read_pdf_layout_from_bytes(one_page_pdf(HELVETICA, Case.Content));
        ASSERT_EQ(Result.Pages.size(), 1);
        EXPECT_EQ(line_texts(Result.Pages.at(0)), QStringList{QString::fromUtf8(Case.Line)});
    }
}

// Words set close (a journal's justified lines: its letters kerned in, its words a seventh
// of an em apart, no space drawn) stay apart; letters spaced out evenly stay words, and so do
// a bracket or a quotation mark beside its word and a line that draws its own spaces.
TEST(PdfLayoutReader, TightlySetWordsStayApartAndSpacedLettersStayWhole) {
    const auto tight = [](const char* Text, int Kern, int Gap) { return tightly_set_line(Text, Kern, Gap); };
    const struct {
        const char* Name;
        QByteArray Content;
        const char* Line;
    } Cases[] = {
        {"words a seventh of an em apart, letters kerned in", tight("The|role|of|mentorship|in|science", 20, 140),
         "The role of mentorship in science"},
        {"letters kerned in, one word", tight("Mentorship", 20, 0), "Mentorship"},
        // A piece that opens on a gap too wide for a letter's, with nothing yet to judge it by
        // (a line going on after a note's mark), still learns its letters' spacing after it.
        {"a wide gap before any letters", tight(",|which|tracks|the|records", 20, 140), ",which tracks the records"},
        {"letters spaced out evenly", "BT /F1 10 Tf 1.2 Tc 72 700 Td (Water for all) Tj ET", "Water for all"},
        {"letters spaced out evenly, no space drawn", tight("Water|for|all", -120, 300), "Water for all"},
        {"brackets beside their word", tight("the|(|prior|)|dose|given", 20, 140), "the (prior) dose given"},
        {"a line that draws its spaces", tight("Water for Bell|ina", 0, 140), "Water for Bellina"},
        // Letters spaced out widely (a heading's, spaced a fifth of an em and more) keep their
        // words whole, their short words too; figures spaced so stay apart.
        {"letters spaced out widely", "BT /F1 10 Tf 2.5 Tc 72 700 Td (SUMMARY OF THE WORK) Tj ET",
         "SUMMARY OF THE WORK"},
        {"letters spaced out widely, no space drawn", tight("Deadline:|March", -250, 700), "Deadline: March"},
        {"figures spaced out widely", tight("1|2|3|4|5", 0, 300), "1 2 3 4 5"},
        {"letters each shown on its own, as a table of a font's glyphs",
         "BT /F1 10 Tf 72 700 Td (A) Tj ET BT /F1 10 Tf 82 700 Td (B) Tj ET BT /F1 10 Tf 92 700 Td (C) Tj ET "
         "BT /F1 10 Tf 102 700 Td (D) Tj ET BT /F1 10 Tf 112 700 Td (E) Tj ET",
         "A B C D E"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const PdfLayoutResult Result = read_pdf_layout_from_bytes(one_page_pdf(HELVETICA, Case.Content));
        ASSERT_EQ(Result.Pages.size(), 1);
        EXPECT_EQ(line_texts(Result.Pages.at(0)), QStringList{QString::fromUtf8(Case.Line)});
    }
}

// A span the writer marked with the words its glyphs stand for (LibreOffice marks each
// Devanagari conjunct so, its glyphs mapping to no character) reads as those words, in its
// place on the line, in the layout and in the plain text alike; marked content without such
// words reads as drawn.
TEST(PdfLayoutReader, ASpansActualTextGivesItsWords) {
    const QByteArray Resources =
        "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> /F2 << /Type /Font /Subtype /Type1 "
        "/BaseFont /Helvetica /Encoding << /Type /Encoding /Differences [97 /glyph1 /glyph2 /glyph3] >> >> >> >>";
    // "क्षि", and "जल" in a span of its own.
    const QByteArray Kshi = "<FEFF0915094D0937093F>";
    const struct {
        const char* Name;
        QByteArray Content;
        const char* Line;
        bool IsLayoutOnly = false;  // the plain text spaces it as MuPDF's text reading does
    } Cases[] = {
        {"glyphs that map to nothing",
         "BT /F1 12 Tf 72 700 Td (Water ) Tj /F2 12 Tf /Span << /ActualText " + Kshi +
             " >> BDC (abc) Tj EMC /F1 12 Tf ( test) Tj ET",
         "Water \u0915\u094D\u0937\u093F test"},
        {"glyphs that map to other letters, two spans",
         "BT /F1 12 Tf 72 700 Td /Span << /ActualText " + Kshi +
             " >> BDC (ab) Tj EMC /Span << /ActualText "
             "<FEFF091C0932> >> BDC (cd) Tj EMC ET",
         "\u0915\u094D\u0937\u093F\u091C\u0932"},
        {"a span of its own text object",
         "/Span << /ActualText " + Kshi + " >> BDC BT /F2 12 Tf 72 700 Td (ab) Tj ET EMC", "\u0915\u094D\u0937\u093F"},
        {"marked content without words", "BT /F1 12 Tf 72 700 Td /P << /MCID 0 >> BDC (plain) Tj EMC ET", "plain"},
        // A shaper draws a vowel sign back over the letter before it, and the next letter
        // where that letter ends: no space comes between them.
        {"a sign drawn back over the letter before it", "BT /F1 12 Tf 72 700 Td [(k) 400 (i) -178 (l)] TJ ET", "kil",
         true},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const QByteArray Pdf = one_page_pdf(Resources, Case.Content);
        const PdfLayoutResult Result = read_pdf_layout_from_bytes(Pdf);
        ASSERT_EQ(Result.Pages.size(), 1);
        EXPECT_EQ(line_texts(Result.Pages.at(0)), QStringList{QString::fromUtf8(Case.Line)});
        if (!Case.IsLayoutOnly) {
            EXPECT_EQ(read_pdf_page_texts(Pdf).value(0).trimmed(), QString::fromUtf8(Case.Line));
        }
    }
}

// Faces named by a writer's placeholder say nothing of their look; their descriptors do.
TEST(PdfLayoutReader, AFacesDescriptorGivesItsSlantAndWeight) {
    const auto face = [](const char* Name, const char* Descriptor) {
        return QByteArray("/") + Name + " << /Type /Font /Subtype /TrueType /BaseFont /CAAAAA+" + Name +
               " /FontDescriptor << /Type /FontDescriptor /FontName /CAAAAA+" + Name +
               " /FontBBox [0 0 1000 1000] /Ascent 900 /Descent -200 /CapHeight 700 /StemV 80 " + Descriptor +
               " >> >> ";
    };
    const QByteArray Resources = "<< /Font << " + face("F1", "/Flags 96 /ItalicAngle -12") +
                                 face("F2", "/Flags 32 /ItalicAngle 0 /FontWeight 700") +
                                 face("F3", "/Flags 32 /ItalicAngle 0") + ">> >>";
    const PdfLayoutResult Result = read_pdf_layout_from_bytes(
        one_page_pdf(Resources,
                     "BT /F1 12 Tf 72 700 Td (Slanted) Tj ET BT /F2 12 Tf 72 680 Td (Heavy) Tj ET "
                     "BT /F3 12 Tf 72 660 Td (Plain) Tj ET"));
    ASSERT_EQ(Result.Pages.size(), 1);
    QStringList Looks;
    for (const PdfLinePtr& Line : Result.Pages.at(0).Lines) {
        for (const PdfRunPtr& Run : Line->Runs) {
            Looks << QStringLiteral("%1%2%3").arg(Run->Text, Run->IsBold ? " bold" : "",
                                                  Run->IsItalic ? " italic" : "");
        }
    }
    EXPECT_EQ(Looks, (QStringList{"Slanted italic", "Heavy bold", "Plain"}));
}

TEST(PdfLayoutReader, TextInAFormAndWordsApartAreKept) {
    const QByteArray Resources =
        "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> "
        "/XObject << /Fm1 5 0 R >> >>";
    const QByteArray Form = "BT /F1 10 Tf 0 0 Td (In the form) Tj ET";
    const QByteArray Pdf = one_page_pdf(
        Resources, "BT /F1 10 Tf 72 700 Td (Name) Tj 200 0 Td (Amount) Tj ET q 1 0 0 1 72 600 cm /Fm1 Do Q",
        {"<< /Type /XObject /Subtype /Form /BBox [0 0 300 50] /Resources " +
         Resources.left(Resources.indexOf("/XObject")) + ">> /Length " + QByteArray::number(Form.size()) +
         " >>\nstream\n" + Form + "\nendstream"});
    const PdfPageLayout Page = read_pdf_layout_from_bytes(Pdf).Pages.at(0);
    ASSERT_EQ(line_texts(Page), (QStringList{"Name Amount", "In the form"}));
    // A wide gap keeps the second word a run of its own, starting at its own place.
    const PdfLine& Columns = *Page.Lines.at(0);
    ASSERT_EQ(Columns.Runs.size(), 2);
    EXPECT_NEAR(Columns.Runs.at(1)->X, 272.0, 0.01);
    EXPECT_EQ(Columns.column_starts().size(), 2);
    EXPECT_NEAR(Page.Lines.at(1)->X(), 72.0, 0.01);
    EXPECT_NEAR(Page.Lines.at(1)->Y, 600.0, 0.01);
}

TEST(PdfLayoutReader, GlyphsWithoutCharactersStillCountOncePerGlyph) {
    // A Type 3 font without /ToUnicode whose glyph names mean nothing; codes 1 and 2 name no
    // character either, while A and B still read as themselves.
    const QByteArray Glyph = "600 0 d0 0 0 500 500 re f";
    const auto Type3 = [&](const QByteArray& Codes, const QByteArray& Shown, const QByteArray& ToUnicode = {}) {
        QList<QByteArray> Objects = {
            "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
            "/CharProcs << /zqx 6 0 R /qzx 6 0 R >> /Encoding << /Type /Encoding /Differences [" +
                Codes + " /zqx /qzx] >> /FirstChar 1 /LastChar 66 /Widths [" + QByteArray("600 ").repeated(66) +
                "] /Resources << >>" + (ToUnicode.isEmpty() ? "" : " /ToUnicode 7 0 R") + " >>",
            "<< /Length " + QByteArray::number(Glyph.size()) + " >>\nstream\n" + Glyph + "\nendstream"};
        if (!ToUnicode.isEmpty()) {
            const QByteArray Map =
                "/CIDInit /ProcSet findresource begin 12 dict begin begincmap "
                "/CMapName /Ours def 1 begincodespacerange <00> <FF> endcodespacerange "
                "2 beginbfchar " +
                ToUnicode + " endbfchar endcmap CMapName currentdict /CMap defineresource pop end end";
            Objects.append("<< /Length " + QByteArray::number(Map.size()) + " >>\nstream\n" + Map + "\nendstream");
        }
        return one_page_pdf("<< /Font << /T3 5 0 R >> >>", "BT /T3 12 Tf 72 700 Td " + Shown + " Tj ET", Objects);
    };
    const QList<QPair<PdfLayoutResult, QString>> Cases = {
        {read_pdf_layout_from_bytes(Type3("1", "<01020102>")), QString(4, QChar(0xFFFD))},
        {read_pdf_layout_from_bytes(Type3("65", "(ABAB)")), "ABAB"},
        // A glyph a writer maps to a line feed or a page's end (as some office suites map the
        // mark at each paragraph's end) is white space, not a character the file lacks; one
        // mapped to another control character still names none (a TeX font maps its "c" to
        // a carriage return).
        {read_pdf_layout_from_bytes(Type3("65", "(ABAB)", "<41> <0041> <42> <000A>")), "A A"},
        {read_pdf_layout_from_bytes(Type3("65", "(ABAB)", "<41> <000B> <42> <000C>")), ""},
        {read_pdf_layout_from_bytes(Type3("65", "(AB)", "<41> <000D> <42> <0007>")), QString(2, QChar(0xFFFD))},
    };
    for (const auto& [Result, Expected] : Cases) {
        SCOPED_TRACE(Expected.toStdString());
        ASSERT_EQ(Result.Pages.size(), 1);
        EXPECT_EQ(trim_unicode(line_texts(Result.Pages.at(0)).join(u'\n')), Expected);
    }
}

// A page made for print shows only its crop box (the bleed and trim marks around it cut
// away, or the sheet far larger than the page it is printed on): it is measured as shown, its
// corner at the origin. A crop box outside the media box shows the media box.
TEST(PdfLayoutReader, APageIsMeasuredAsItsCropBoxShowsIt) {
    const auto page_with = [](const QByteArray& Crop, const QByteArray& Media) {
        const QByteArray Content = "BT /F1 12 Tf 135 700 Td (Shown text) Tj ET";
        return hand_written_pdf(
            {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
             "<< /Type /Page /Parent 2 0 R /MediaBox " + Media + " /CropBox " + Crop + " /Resources " + HELVETICA +
                 " /Contents 4 0 R >>",
             "<< /Length " + QByteArray::number(Content.size()) + " >>\nstream\n" + Content + "\nendstream"});
    };
    const struct {
        QByteArray Crop;
        double Width, Height, X, Y;
        QByteArray Media = "[0 0 612 792]";
    } Cases[] = {
        {"[108 72 504 720]", 396.0, 648.0, 27.0, 628.0},
        {"[504 720 108 72]", 396.0, 648.0, 27.0, 628.0},
        {"[0 0 612 792]", 612.0, 792.0, 135.0, 700.0},
        {"[700 900 800 1000]", 612.0, 792.0, 135.0, 700.0},
        // A box that shows a piece of the page only (one word of it) frames none of its text.
        {"[130 690 200 720]", 612.0, 792.0, 135.0, 700.0},
        // A magazine's page on a sheet of two pages' width with room for the printer's marks.
        {"[100 198 666 924]", 566.0, 726.0, 35.0, 502.0, "[0 0 1417 1122]"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Crop.toStdString());
        const PdfLayoutResult Result = read_pdf_layout_from_bytes(page_with(Case.Crop, Case.Media));
        ASSERT_EQ(Result.Pages.size(), 1);
        const PdfPageLayout& Page = Result.Pages.at(0);
        EXPECT_NEAR(Page.Width, Case.Width, 0.01);
        EXPECT_NEAR(Page.Height, Case.Height, 0.01);
        ASSERT_EQ(line_texts(Page), QStringList{"Shown text"});
        EXPECT_NEAR(Page.Lines.at(0)->X(), Case.X, 0.01);
        EXPECT_NEAR(Page.Lines.at(0)->Y, Case.Y, 0.01);
    }
}

TEST(PdfLayoutReader, EmbeddedFontProgramsAreFiledUnderTheRunsFontKey) {
    const QByteArray Program = "a compact font program stands here";
    const QByteArray Descriptor =
        "/Type /FontDescriptor /Flags 32 /FontBBox [0 0 1000 1000] /ItalicAngle 0 "
        "/Ascent 800 /Descent -200 /CapHeight 700 /StemV 80";
    const QByteArray Pdf =
        one_page_pdf("<< /Font << /F1 5 0 R /F2 8 0 R /F3 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>",
                     "BT /F3 10 Tf 72 700 Td (Hi) Tj ET",
                     {"<< /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+Brand-Regular /FontDescriptor 6 0 R >>",
                      "<< " + Descriptor + " /FontName /ABCDEF+Brand-Regular /FontFile3 7 0 R >>",
                      "<< /Subtype /Type1C /Length " + QByteArray::number(Program.size()) + " >>\nstream\n" + Program +
                          "\nendstream",
                      // An empty TrueType program ends the search: its CFF twin is not taken.
                      "<< /Type /Font /Subtype /TrueType /BaseFont /GHIJKL+Empty /FontDescriptor 9 0 R >>",
                      "<< " + Descriptor + " /FontName /GHIJKL+Empty /FontFile2 10 0 R /FontFile3 7 0 R >>",
                      "<< /Length 0 >>\nstream\n\nendstream"});
    const PdfLayoutResult Result = read_pdf_layout_from_bytes(Pdf);
    EXPECT_EQ(Result.FontPrograms.keys(), QList<QString>{"/ABCDEF+Brand-Regular"});
    EXPECT_EQ(Result.FontPrograms.value("/ABCDEF+Brand-Regular"), PdfFontProgram(Program, ".otf"));
}

// DejaVu Sans with every glyph's own advance set to Advance font units: a subset whose
// program lost its letters' widths, as some printers' drivers write them.
QByteArray face_of_one_advance(quint16 Advance) {
    QFile Face(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    if (!Face.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "DejaVu Sans is not installed";
        return {};
    }
    QByteArray Bytes = Face.readAll();
    const auto read16 = [&](qsizetype At) {
        return static_cast<quint16>((static_cast<quint8>(Bytes.at(At)) << 8) | static_cast<quint8>(Bytes.at(At + 1)));
    };
    const auto read32 = [&](qsizetype At) { return (static_cast<quint32>(read16(At)) << 16) | read16(At + 2); };
    QHash<QByteArray, qsizetype> Tables;
    for (int Table = 0; Table < read16(4); ++Table) {
        const qsizetype Record = 12 + 16 * Table;
        Tables.insert(Bytes.mid(Record, 4), read32(Record + 8));
    }
    const quint16 Metrics = read16(Tables.value("hhea") + 34);
    for (quint16 Glyph = 0; Glyph < Metrics; ++Glyph) {
        const qsizetype At = Tables.value("hmtx") + 4 * Glyph;
        Bytes[At] = static_cast<char>(Advance >> 8);
        Bytes[At + 1] = static_cast<char>(Advance & 0xFF);
    }
    return Bytes;
}

// The file's widths move the pen: a face whose own program keeps one advance for every glyph,
// far short of them, still sets its words whole, their spaces where the file draws them.
TEST(PdfLayoutReader, AFaceWhoseProgramLostItsWidthsKeepsItsWordsWhole) {
    const QByteArray Program = face_of_one_advance(500);
    ASSERT_FALSE(Program.isEmpty());
    QByteArray Widths;
    for (char Code = 32; Code < 127; ++Code) {
        const QByteArray Narrow = "filrt";
        Widths += Code == ' '                  ? "318 "
                  : Narrow.contains(Code)      ? "320 "
                  : QChar(Code).isUpper()      ? "720 "
                  : Code == 'm' || Code == 'w' ? "890 "
                                               : "610 ";
    }
    const QByteArray Pdf = one_page_pdf(
        "<< /Font << /F1 5 0 R >> >>",
        "BT /F1 11.5 Tf 72 700 Td (Brought to you by the valley schools) Tj 0 -14 Td (Clean water for all) Tj ET",
        {"<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+DejaVuSans /FirstChar 32 /LastChar 126 /Widths [" +
             Widths + "] /Encoding /WinAnsiEncoding /FontDescriptor 6 0 R >>",
         "<< /Type /FontDescriptor /FontName /ABCDEF+DejaVuSans /Flags 32 /FontBBox [-1021 -463 1793 1232] "
         "/ItalicAngle 0 /Ascent 928 /Descent -236 /CapHeight 729 /StemV 80 /FontFile2 7 0 R >>",
         "<< /Length " + QByteArray::number(Program.size()) + " >>\nstream\n" + Program + "\nendstream"});
    const PdfLayoutResult Result = read_pdf_layout_from_bytes(Pdf);
    ASSERT_EQ(Result.Pages.size(), 1);
    EXPECT_EQ(line_texts(Result.Pages.at(0)),
              (QStringList{"Brought to you by the valley schools", "Clean water for all"}));
}

TEST(PdfLayoutReader, LockedDamagedAndForeignFilesEndInTheirMessages) {
    EXPECT_EQ(failure_of(encrypted_pdf(hello_pdf(), "secret", "owner")), "encrypted");
    // Locked for the holders of a certificate (public-key security), which no password opens.
    QByteArray ForCertificate =
        hand_written_pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                          "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>",
                          "<< /Filter /Adobe.PubSec /SubFilter /adbe.pkcs7.s5 /V 4 /R 4 /Length 128 /Recipients "
                          "[<3082>] >>"});
    ForCertificate.replace("/Root 1 0 R", "/Root 1 0 R /Encrypt 4 0 R /ID [<0102> <0102>]");
    EXPECT_EQ(failure_of(ForCertificate), "encrypted");
    const PdfLayoutResult OwnerOnly = read_pdf_layout_from_bytes(encrypted_pdf(hello_pdf(), "", "owner"));
    EXPECT_EQ(line_texts(OwnerOnly.Pages.at(0)), (QStringList{"Hello world", "Second line"}));

    QByteArray BrokenXref = hello_pdf();
    BrokenXref.replace(BrokenXref.lastIndexOf("startxref\n") + 10, 3, "9");
    EXPECT_EQ(line_texts(read_pdf_layout_from_bytes(BrokenXref).Pages.at(0)),
              (QStringList{"Hello world", "Second line"}));

    const QString Foreign = failure_of("This is a plain letter, not a PDF.");
    EXPECT_FALSE(Foreign.isEmpty());
    EXPECT_NE(Foreign, "encrypted");

    try {
        read_pdf_layout(QStringLiteral("/nonexistent/folder/file.pdf"));
        ADD_FAILURE() << "a missing file was read";
    } catch (const PdfLayoutError& Error) {
        EXPECT_FALSE(Error.message().isEmpty());
    }
}

TEST(PdfLayoutReader, PagesWithoutAReadableMediaBoxAreA4) {
    const QByteArray Content = "BT /F1 12 Tf 72 300 Td (Fine) Tj ET";
    const QByteArray Pdf = hand_written_pdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 5 0 R 6 0 R] /Count 3 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Resources " + HELVETICA + " /Contents 4 0 R >>",
        "<< /Length " + QByteArray::number(Content.size()) + " >>\nstream\n" + Content + "\nendstream",
        "<< /Type /Page /Parent 2 0 R /Resources " + HELVETICA + " /Contents 4 0 R /MediaBox 7 >>",
        "<< /Type /Page /Parent 2 0 R /Resources " + HELVETICA + " /Contents 4 0 R >>",
    });
    const PdfLayoutResult Result = read_pdf_layout_from_bytes(Pdf);
    ASSERT_EQ(Result.Pages.size(), 3);
    EXPECT_EQ(Result.Pages.at(0).Width, 300.0);
    EXPECT_EQ(Result.Pages.at(0).Height, 400.0);
    for (const int Index : {1, 2}) {
        EXPECT_EQ(Result.Pages.at(Index).Index, Index);
        EXPECT_EQ(Result.Pages.at(Index).Width, 595.0);
        EXPECT_EQ(Result.Pages.at(Index).Height, 842.0);
        EXPECT_EQ(line_texts(Result.Pages.at(Index)), QStringList{"Fine"});
    }
}

TEST(PdfLayoutReader, JpegPicturesKeepTheirBytesAndHugeOnesAreLeftOutUndecoded) {
    QImage Photo(40, 30, QImage::Format_RGB32);
    Photo.fill(QColor(200, 120, 40));
    QBuffer Jpeg;
    Jpeg.open(QIODevice::WriteOnly);
    ASSERT_TRUE(Photo.save(&Jpeg, "JPEG"));
    const QByteArray Bytes = Jpeg.data();
    const QByteArray Pdf = one_page_pdf(
        "<< /XObject << /Im1 5 0 R /Big 6 0 R >> >>",
        "q 120 0 0 90 72 500 cm /Im1 Do Q q 100 0 0 100 72 300 cm /Big Do Q",
        {"<< /Type /XObject /Subtype /Image /Width 40 /Height 30 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
         "/Filter /DCTDecode /Length " +
             QByteArray::number(Bytes.size()) + " >>\nstream\n" + Bytes + "\nendstream",
         // 100 million pixels announced by a stream of a few bytes.
         "<< /Type /XObject /Subtype /Image /Width 10000 /Height 10000 /ColorSpace /DeviceGray "
         "/BitsPerComponent 8 /Filter /FlateDecode /Length 8 >>\nstream\nxxxxxxxx\nendstream"});
    const PdfLayoutResult Result = read_pdf_layout_from_bytes(Pdf);
    const PdfPageLayout& Page = Result.Pages.at(0);
    ASSERT_EQ(Page.Images.size(), 1);
    EXPECT_EQ(Page.Images.at(0).Name, "Im1");
    EXPECT_EQ(Page.Images.at(0).DataUri, "data:image/jpeg;base64," + QString::fromLatin1(Bytes.toBase64()));
    EXPECT_EQ(Page.Images.at(0).X, 72.0);
    EXPECT_EQ(Page.Images.at(0).Y, 500.0);
    EXPECT_EQ(Page.Images.at(0).Width, 120.0);
    EXPECT_EQ(Result.Warnings, QList<QString>{PICTURES_TOO_LARGE_WARNING});
}

// A stencil mask (an /ImageMask of one bit a pixel, as scanners store a page's ink) has no
// colours of its own to decode into a picture: the page around it reads as ever.
TEST(PdfLayoutReader, APageWithAStencilMaskReads) {
    // A scanned page's size, 2,400 pixels square: its ink in the left half of every row.
    QByteArray Rows;
    for (int Row = 0; Row < 2400; ++Row) {
        Rows += QByteArray(150, '\x00') + QByteArray(150, '\xFF');
    }
    const QByteArray Mask = qCompress(Rows).mid(4);
    const QByteArray Pdf = one_page_pdf(
        "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> "
        "/XObject << /Ink 5 0 R /Logo 6 0 R >> >>",
        "q 0 0 0 rg 400 0 0 400 72 200 cm /Ink Do Q q 40 0 0 40 72 620 cm /Logo Do Q "
        "BT /F1 12 Tf 72 700 Td (Signed by the board) Tj ET",
        {"<< /Type /XObject /Subtype /Image /Width 2400 /Height 2400 /ImageMask true /BitsPerComponent 1 "
         "/Filter /FlateDecode /Length " +
             QByteArray::number(Mask.size()) + " >>\nstream\n" + Mask + "\nendstream",
         "<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8 "
         "/Length 4 >>\nstream\n\x10\x80\x80\x10\nendstream"});
    const PdfLayoutResult Result = read_pdf_layout_from_bytes(Pdf);
    ASSERT_EQ(Result.Pages.size(), 1);
    EXPECT_EQ(line_texts(Result.Pages.at(0)), QStringList{QStringLiteral("Signed by the board")});
    ASSERT_EQ(Result.Pages.at(0).Images.size(), 1);
    EXPECT_EQ(Result.Pages.at(0).Images.at(0).Name, "Logo");
}

// Text drawn apart on one baseline (a page number, then the running head's words, each in a
// text object of its own) stays apart as words: the line holds a space where the gap is, and
// where text is drawn back over the text before it.
TEST(PdfLayoutReader, WordsDrawnApartOnOneBaselineStayApart) {
    const QByteArray Fonts =
        "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> "
        "/F2 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold >> >> >>";
    const QByteArray Pdf = one_page_pdf(Fonts,
                                        // The running head's shaded box is drawn between them.
                                        "BT /F1 9 Tf 70 800 Td (72) Tj ET 0.9 g 147 795 480 48 re f 0 g "
                                        "BT /F2 9 Tf 150 800 Td (UE 8.) Tj ET "
                                        "BT /F1 9 Tf 186 800 Td (Circulation) Tj ET "
                                        // A word set in two looks without a gap stays one word.
                                        "BT /F2 12 Tf 72 700 Td (Bold) Tj /F1 12 Tf (face) Tj ET "
                                        // Text drawn back over the text before it is words of
                                        // its own (what it draws again in the same place, once).
                                        "BT /F1 12 Tf 72 600 Td (Text the first time) Tj 0 0 Td "
                                        "(Text the second time) Tj ET "
                                        // A figure drawn after its label, back over it;
                                        // a full stop put back a little.
                                        "BT /F1 12 Tf 100 500 Td (Total income from) Tj 50 0 Td (5) Tj ET "
                                        "BT /F1 12 Tf 72 400 Td (foyer) Tj ET BT /F1 12 Tf 98 400 Td (.) Tj ET");
    const PdfLayoutResult Result = read_pdf_layout_from_bytes(Pdf);
    ASSERT_EQ(Result.Pages.size(), 1);
    EXPECT_EQ(line_texts(Result.Pages.at(0)),
              (QStringList{"72 UE 8. Circulation", "Boldface", "Text the first time second time", "Total income from 5",
                           "foyer."}));
}

// Text set in vertical lines (a font's vertical writing mode, as Japanese is often printed)
// cannot be put in its order: the reading tells so; horizontal text tells nothing.
TEST(PdfLayoutReader, TextInVerticalLinesIsTold) {
    const auto with_encoding = [](const QByteArray& Encoding) {
        return one_page_pdf("<< /Font << /F1 5 0 R >> >>", "BT /F1 12 Tf 300 700 Td <00410042> Tj ET",
                            {"<< /Type /Font /Subtype /Type0 /BaseFont /Helvetica /Encoding /" + Encoding +
                                 " /DescendantFonts [6 0 R] >>",
                             "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Helvetica /CIDSystemInfo << /Registry "
                             "(Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor 7 0 R >>",
                             "<< /Type /FontDescriptor /FontName /Helvetica /Flags 32 /FontBBox [0 0 1000 1000] "
                             "/ItalicAngle 0 /Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 >>"});
    };
    EXPECT_TRUE(read_pdf_layout_from_bytes(with_encoding("Identity-V")).Warnings.contains(VERTICAL_TEXT_WARNING));
    EXPECT_FALSE(read_pdf_layout_from_bytes(with_encoding("Identity-H")).Warnings.contains(VERTICAL_TEXT_WARNING));
}

TEST(PdfLayoutReader, HiddenStrokedAndClippingTextCountOnce) {
    const QByteArray Pdf =
        one_page_pdf(HELVETICA,
                     "BT /F1 12 Tf 3 Tr 72 700 Td (Hidden) Tj ET "
                     "BT /F1 12 Tf 2 Tr 72 650 Td (Filled and stroked) Tj ET "
                     "BT /F1 12 Tf 6 Tr 72 600 Td (Filled, stroked and clipping) Tj ET "
                     "BT /F1 12 Tf 7 Tr 72 550 Td (Clipping only) Tj ET "
                     // Drawn twice over itself to look bold, the second time
                     // in a text object of its own.
                     "BT /F1 12 Tf 72 500 Td (OBJECTIVES) Tj ET BT /F1 12 Tf 72 500 Td "
                     "(OBJECTIVES) Tj ET "
                     // Drawn four times a quarter point apart to look bold.
                     "BT /F1 12 Tf 72 450 Td (Budget) Tj ET BT /F1 12 Tf 72.25 450 Td (Budget) Tj ET "
                     "BT /F1 12 Tf 72 450.25 Td (Budget) Tj ET BT /F1 12 Tf 72.25 450.25 Td (Budget) "
                     "Tj ET "
                     // Letters that repeat stay: "ll" and "oo" a letter's width apart.
                     "BT /F1 12 Tf 72 400 Td (Full moon) Tj ET");
    const QStringList Lines{"Hidden",        "Filled and stroked", "Filled, stroked and clipping",
                            "Clipping only", "OBJECTIVES",         "Budget",
                            "Full moon"};
    EXPECT_EQ(line_texts(read_pdf_layout_from_bytes(Pdf).Pages.at(0)), Lines);
    // The plain reading the import's word count makes shows each glyph once too.
    const QString Plain = read_pdf_page_texts(Pdf).value(0);
    EXPECT_EQ(Plain.count(QStringLiteral("OBJECTIVES")), 1) << Plain.toStdString();
    EXPECT_EQ(Plain.count(QStringLiteral("Filled and stroked")), 1) << Plain.toStdString();
    EXPECT_EQ(Plain.count(QStringLiteral("Budget")), 1) << Plain.toStdString();
    // Other words set over a word, one of their letters a hair from one of its own, keep
    // every letter: the "t" of "at" lands 0.2 pt from the "t" of "Total".
    const QByteArray Over =
        one_page_pdf(HELVETICA, "BT /F1 12 Tf 72 350 Td (Total) Tj ET BT /F1 12 Tf 79.532 350 Td (at) Tj ET");
    EXPECT_EQ(line_texts(read_pdf_layout_from_bytes(Over).Pages.at(0)).join(u' ').count(u't'), 2);
    EXPECT_EQ(read_pdf_page_texts(Over).value(0).count(u't'), 2);
}

TEST(PdfLayoutReader, APageCountClaimedByTheFileIsHeldToThePagesItHas) {
    QByteArray Pdf = hello_pdf();
    Pdf.replace("/Count 1 >>", "/Count 1333333333 >>");
    const PdfLayoutResult Result = read_pdf_layout_from_bytes(Pdf);
    ASSERT_EQ(Result.Pages.size(), 1);
    EXPECT_EQ(line_texts(Result.Pages.at(0)), (QStringList{"Hello world", "Second line"}));
}

// A page tree that is no tree (one page listed many times, a branch inside itself) or more
// pages than a reading takes ends the reading at once with what is wrong, before any page
// is drawn.
TEST(PdfLayoutReader, PageTreesThatAreNoTreeOrTooLongEndTheReading) {
    const QByteArray Content = "BT /F1 12 Tf 72 300 Td (Page) Tj ET";
    const QByteArray Stream =
        "<< /Length " + QByteArray::number(Content.size()) + " >>\nstream\n" + Content + "\nendstream";
    const QByteArray Page =
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Resources " + HELVETICA + " /Contents 4 0 R >>";
    const auto tree = [&](const QByteArray& Kids, int Count, const QList<QByteArray>& More = {}) {
        return hand_written_pdf(
            QList<QByteArray>{"<< /Type /Catalog /Pages 2 0 R >>",
                              "<< /Type /Pages /Kids [" + Kids + "] /Count " + QByteArray::number(Count) + " >>", Page,
                              Stream} +
            More);
    };
    // One page object listed 100,000 times: a DAG of a few kilobytes.
    const QByteArray SamePage = QByteArray("3 0 R ").repeated(100000);
    // Many distinct pages: one more than a reading takes.
    QByteArray Distinct;
    QList<QByteArray> Pages;
    for (int Index = 0; Index <= MAX_PDF_PAGES; ++Index) {
        Distinct += QByteArray::number(5 + Index) + " 0 R ";
        Pages.append(Page);
    }
    struct Case {
        const char* Name;
        QByteArray Pdf;
        QString Expected;
    };
    const QList<Case> Cases = {
        {"one page a hundred thousand times", tree(SamePage, 100000), PAGE_TREE_DAMAGED_MESSAGE},
        {"a branch inside itself", tree("3 0 R 2 0 R", 2), PAGE_TREE_DAMAGED_MESSAGE},
        {"too many pages", tree(Distinct, MAX_PDF_PAGES + 1, Pages),
         "it has 2,001 pages, and at most 2,000 can be read"},
    };
    for (const Case& Each : Cases) {
        try {
            read_pdf_layout_from_bytes(Each.Pdf);
            ADD_FAILURE() << Each.Name << ": read";
        } catch (const PdfLayoutError& Error) {
            EXPECT_EQ(Error.message(), Each.Expected) << Each.Name;
        }
    }
    // Two distinct pages read as two.
    EXPECT_EQ(read_pdf_layout_from_bytes(tree("3 0 R 5 0 R", 2, {Page})).Pages.size(), 2);
}

namespace {

// A page whose drawing takes a while: Operators text-showing operators in one stream.
QByteArray slow_page_pdf(int Pages, int Operators) {
    const QByteArray Content = "BT /F1 12 Tf 72 700 Td " + QByteArray("(x) Tj ").repeated(Operators) + "ET";
    QList<QByteArray> Objects = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
    QByteArray Kids;
    for (int Page = 0; Page < Pages; ++Page) {
        const int At = 3 + 2 * Page;
        Kids += QByteArray::number(At) + " 0 R ";
        Objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Resources " + HELVETICA + " /Contents " +
                       QByteArray::number(At + 1) + " 0 R >>");
        Objects.append("<< /Length " + QByteArray::number(Content.size()) + " >>\nstream\n" + Content + "\nendstream");
    }
    Objects[1] = "<< /Type /Pages /Kids [" + Kids + "] /Count " + QByteArray::number(Pages) + " >>";
    return hand_written_pdf(Objects);
}

// Sets the reader's limits for one scope.
class ScopedReadLimits {
public:
    explicit ScopedReadLimits(const PdfReadLimits& Limits) { set_pdf_read_limits_for_tests(Limits); }
    ~ScopedReadLimits() { set_pdf_read_limits_for_tests(std::nullopt); }
    ScopedReadLimits(const ScopedReadLimits&) = delete;
    ScopedReadLimits& operator=(const ScopedReadLimits&) = delete;
};

}  // namespace

// The reader's limits hold: pages that take longer together than a whole reading may end
// it, a page that takes longer than one page may is skipped with a warning, and a page that
// needs more memory than the reading may take is skipped as well; each limit is lowered
// here so that a small file reaches it.
TEST(PdfLayoutReader, TheTimeAndMemoryLimitsOfAReadingHold) {
    {
        const ScopedReadLimits Limits(
            {.MemoryBytes = MAX_READER_MEMORY_BYTES, .PageTimeMs = PAGE_TIME_LIMIT_MS, .TotalTimeMs = 1});
        EXPECT_EQ(failure_of(slow_page_pdf(3, 20000)), READ_TOO_LONG_MESSAGE);
        try {
            read_pdf_page_texts(slow_page_pdf(3, 20000));
            ADD_FAILURE() << "the page texts were read past the total time";
        } catch (const PdfLayoutError& Error) {
            EXPECT_EQ(Error.message(), READ_TOO_LONG_MESSAGE);
        }
    }
    const struct {
        const char* Name;
        PdfReadLimits Limits;
    } Skipping[] = {
        {"a page past its time",
         {.MemoryBytes = MAX_READER_MEMORY_BYTES, .PageTimeMs = 1, .TotalTimeMs = TOTAL_READ_TIME_LIMIT_MS}},
        {"a page past the memory",
         {.MemoryBytes = 1536 * 1024, .PageTimeMs = PAGE_TIME_LIMIT_MS, .TotalTimeMs = TOTAL_READ_TIME_LIMIT_MS}},
    };
    for (const auto& Case : Skipping) {
        const ScopedReadLimits Limits(Case.Limits);
        const PdfLayoutResult Result = read_pdf_layout_from_bytes(slow_page_pdf(1, 200000));
        EXPECT_TRUE(Result.Warnings.contains(PAGE_SKIPPED_WARNING)) << Case.Name;
        EXPECT_TRUE(Result.Pages.isEmpty() || Result.Pages.at(0).Lines.isEmpty()) << Case.Name;
    }
    // Within the program's own limits the same file reads.
    const PdfLayoutResult Whole = read_pdf_layout_from_bytes(slow_page_pdf(1, 2000));
    ASSERT_EQ(Whole.Pages.size(), 1);
    EXPECT_FALSE(Whole.Pages.at(0).Lines.isEmpty());
}

// A stop asked while a page is being drawn is heard inside the page, not after it: a page
// that would draw for longer than its limit (a form of a few thousand operators drawn a
// million times) ends the reading as stopped within seconds. The stop is asked from inside
// the drawing, at the page's first path; the page limit is raised so that only the stop
// can end the page early.
TEST(PdfLayoutReader, AStopAskedWhileAPageIsDrawnEndsTheReadingAtOnce) {
    const QByteArray Form = QByteArray("q Q ").repeated(2000);
    const QByteArray Content = "0 0 10 10 re f\n" + QByteArray("/Fm Do\n").repeated(1000000);
    const QByteArray Pdf = hand_written_pdf(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Resources << /XObject << /Fm 5 0 R >> >> "
         "/Contents 4 0 R >>",
         "<< /Length " + QByteArray::number(Content.size()) + " >>\nstream\n" + Content + "\nendstream",
         "<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Length " + QByteArray::number(Form.size()) +
             " >>\nstream\n" + Form + "\nendstream"});
    const ScopedReadLimits Limits({.MemoryBytes = MAX_READER_MEMORY_BYTES, .PageTimeMs = 60000, .TotalTimeMs = 120000});
    set_pdf_first_path_hook_for_tests([] { QThread::currentThread()->requestInterruption(); });
    std::optional<QString> Ending;
    qint64 Elapsed = 0;
    std::unique_ptr<QThread> Reading(QThread::create([&] {
        QElapsedTimer Timer;
        Timer.start();
        try {
            read_pdf_layout_from_bytes(Pdf);
            Ending = QStringLiteral("finished");
        } catch (const ReadInterrupted&) {
            Ending = QStringLiteral("stopped");
        } catch (const PdfLayoutError& Error) {
            Ending = Error.message();
        }
        Elapsed = Timer.elapsed();
    }));
    Reading->start();
    const bool Ended = Reading->wait(QDeadlineTimer(180000));
    set_pdf_first_path_hook_for_tests({});
    ASSERT_TRUE(Ended);
    EXPECT_EQ(Ending, QStringLiteral("stopped"));
    EXPECT_LT(Elapsed, 15000);
}

// A page whose parent entries loop, and a file the PDF library's parser stops in, are told
// in the reader's own words, never the library's ("invalid key in dict").
TEST(PdfLayoutReader, LoopingParentsAndBrokenDictionariesAreToldInWords) {
    const QByteArray Page = "<< /Type /Page /Parent 3 0 R /MediaBox [0 0 300 400] >>";
    const struct {
        const char* Name;
        QByteArray Pdf;
        QString Expected;
    } Cases[] = {
        {"a page that is its own parent",
         hand_written_pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", Page}),
         PAGE_PARENTS_LOOP_MESSAGE},
        {"a page tree whose root is its own parent",
         hand_written_pdf({"<< /Type /Catalog /Pages 2 0 R >>",
                           "<< /Type /Pages /Kids [3 0 R] /Count 1 /Parent 2 0 R >>",
                           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] >>"}),
         PAGE_PARENTS_LOOP_MESSAGE},
        {"a catalogue and a trailer with numbers for keys",
         "%PDF-1.7\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R 7 >>\nendobj\ntrailer\n<< /Root 1 0 R 5 >>\n%%EOF\n",
         "the file is damaged or is not a PDF"},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(failure_of(Case.Pdf), Case.Expected) << Case.Name;
    }
}

namespace {

// A stream object of Content, stored deflated as writers store it.
QByteArray deflated_stream(const QByteArray& Content, const QByteArray& Entries = {}) {
    const QByteArray Packed = qCompress(Content, 9).mid(4);  // the zlib stream, without Qt's length
    return "<< " + Entries + " /Length " + QByteArray::number(Packed.size()) + " /Filter /FlateDecode >>\nstream\n" +
           Packed + "\nendstream";
}

// PageCount A4 pages that all draw one deflated content stream after a line of text; a form
// named /Fm1 with FormContent when it is given.
QByteArray shared_content_pdf(const QByteArray& Content, int PageCount, const QByteArray& FormContent = {}) {
    const int ContentObject = 3 + PageCount;
    const QByteArray Resources =
        "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >>" +
        (FormContent.isEmpty() ? QByteArray()
                               : " /XObject << /Fm1 " + QByteArray::number(ContentObject + 1) + " 0 R >>") +
        " >>";
    QList<QByteArray> Objects = {"<< /Type /Catalog /Pages 2 0 R >>", {}};
    QByteArray Kids;
    for (int Page = 0; Page < PageCount; ++Page) {
        Kids += QByteArray::number(3 + Page) + " 0 R ";
        Objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources " + Resources + " /Contents " +
                       QByteArray::number(ContentObject) + " 0 R >>");
    }
    Objects[1] = "<< /Type /Pages /Kids [" + Kids + "] /Count " + QByteArray::number(PageCount) + " >>";
    Objects.append(
        deflated_stream("BT /F1 12 Tf 72 800 Td (Two lines of text) Tj 0 -20 Td (and no more) Tj ET\n" + Content));
    if (!FormContent.isEmpty()) {
        Objects.append(deflated_stream(FormContent, "/Type /XObject /Subtype /Form /BBox [0 0 595 842]"));
    }
    return hand_written_pdf(Objects);
}

}  // namespace

// Small files that draw or show more than any page holds end the reading at once, in words
// that name the page, never as a file without text: a page of tens of thousands of lines or
// boxes (drawn one by one or in one path), a page whose text is longer than a book's page,
// a page or a form on it whose contents run to megabytes, and pages that each stay within
// bounds but together keep more drawing, or show more text, than a reading may.
TEST(PdfLayoutReader, PagesThatDrawOrShowMoreThanAPageCanEndTheReadingInWords) {
    const QByteArray Comment = "% " + QByteArray(200, 'x') + "\n";
    const struct {
        const char* Name;
        QByteArray Pdf;
        QString Expected;
    } Cases[] = {
        {"a string longer than a page",
         shared_content_pdf("BT /F1 12 Tf 72 700 Td (" + QByteArray(150000, 'A') + ") Tj ET\n", 1),
         page_too_large_message(1)},
        {"contents of megabytes", shared_content_pdf(Comment.repeated(45000), 1), page_too_large_message(1)},
        {"a form of megabytes", shared_content_pdf("/Fm1 Do\n", 1, Comment.repeated(45000)), page_too_large_message(1)},
        {"pages that keep too much together",
         shared_content_pdf(QByteArray("72 400 m 500 400 l S\n").repeated(30000), 12), too_much_drawing_message(6)},
        {"pages that show too much text together",
         shared_content_pdf("BT /F1 6 Tf 20 700 Td (" + QByteArray("a few words ").repeated(7500) + ") Tj ET\n", 34),
         too_much_text_message(34)},
    };
    for (const auto& Case : Cases) {
        QElapsedTimer Timer;
        Timer.start();
        EXPECT_EQ(failure_of(Case.Pdf), Case.Expected) << Case.Name;
        EXPECT_LT(Timer.elapsed(), 15000) << Case.Name;
    }
    // A page that draws more than a page may (a detailed chart or map) has its text read, the
    // text drawn after the drawing too, and its drawing left out, told.
    const QByteArray Legend = "BT /F1 12 Tf 72 300 Td (Legend of the map) Tj ET\n";
    for (const QByteArray& Drawing : {QByteArray("72 400 m 500 400 l S\n").repeated(60000),
                                      QByteArray("72 700 20 10 re\n").repeated(60000) + "f\n"}) {
        const PdfLayoutResult Map = read_pdf_layout_from_bytes(
            shared_content_pdf("72 500 m 500 500 l S\n" + Drawing + Legend + "72 200 m 500 200 l S\n", 2));
        ASSERT_EQ(Map.Pages.size(), 2);
        EXPECT_EQ(line_texts(Map.Pages.at(0)), (QStringList{"Two lines of text", "and no more", "Legend of the map"}));
        EXPECT_TRUE(Map.Pages.at(0).Rules.isEmpty() && Map.Pages.at(0).Rects.isEmpty());
        EXPECT_EQ(Map.Warnings, QList<QString>({drawing_left_out_message(1), drawing_left_out_message(2)}));
        EXPECT_EQ(drawing_left_out_message(1),
                  "Page 1 draws more than 50,000 lines and shapes (a detailed chart or map): its text is read, its "
                  "drawing is left out.");
    }
    // Within the bounds the same drawing reads, its text whole.
    const PdfLayoutResult Within =
        read_pdf_layout_from_bytes(shared_content_pdf(QByteArray("72 400 m 500 400 l S\n").repeated(2000), 2));
    ASSERT_EQ(Within.Pages.size(), 2);
    EXPECT_EQ(line_texts(Within.Pages.at(1)), (QStringList{"Two lines of text", "and no more"}));
}

// A reading of page texts stops at the first page that takes the text past the characters
// asked for, so a long document costs no more than the part that is kept.
TEST(PdfLayoutReader, PageTextsStopOnceTheyHoldTheCharactersAskedFor) {
    const QByteArray Pdf = shared_content_pdf({}, 40);
    EXPECT_EQ(read_pdf_page_texts(Pdf).size(), 40);
    const QStringList Read = read_pdf_page_texts(Pdf, MAX_PDF_PAGES, 50);
    ASSERT_EQ(Read.size(), 2);
    EXPECT_TRUE(Read.first().contains(QStringLiteral("Two lines of text"))) << Read.first().toStdString();
}

namespace {

// Two pages: the first named by FirstPage's dictionary entries (its /Resources and
// /Contents), the second a line of text; the Extra objects follow from number 6, after the
// second page's contents (5).
QByteArray hostile_first_page_pdf(const QByteArray& FirstPage, const QList<QByteArray>& Extra) {
    const QByteArray Text = "BT /F1 12 Tf 72 700 Td (Water for all) Tj ET";
    QList<QByteArray> Objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] " + FirstPage + " >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources " + HELVETICA + " /Contents 5 0 R >>",
        "<< /Length " + QByteArray::number(Text.size()) + " >>\nstream\n" + Text + "\nendstream",
    };
    Objects.append(Extra);
    return hand_written_pdf(Objects);
}

QByteArray type3_font(const QByteArray& CharProcs) {
    return "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] /CharProcs " +
           CharProcs +
           " /Encoding << /Type /Encoding /Differences [97 /a] >> /FirstChar 97 /LastChar 97 /Widths [1000] "
           "/Resources << >> >>";
}

}  // namespace

// A page that names more content streams than a page may, whose contents come to more than
// a page may hold, or that uses a drawn font of too many or too long glyph procedures, is
// counted before it is drawn: it is left out in a sentence that says what it holds, and the
// rest of the file is read.
TEST(PdfLayoutReader, APagePastItsBoundsIsLeftOutByNameAndTheRestIsRead) {
    const QByteArray Drawing = "BT /T3 12 Tf 72 720 Td (aaaa) Tj ET";
    const QByteArray DrawingStream =
        "<< /Length " + QByteArray::number(Drawing.size()) + " >>\nstream\n" + Drawing + "\nendstream";
    const QByteArray T3Resources = "/Resources << /Font << /T3 7 0 R >> >> /Contents 6 0 R";
    QByteArray ManyNames = "/Contents [";
    for (int Index = 0; Index < 20000; ++Index) {
        ManyNames += "6 0 R ";
    }
    ManyNames += "]";
    QByteArray LongNames = "/Contents [";
    for (int Index = 0; Index < 200; ++Index) {
        LongNames += "6 0 R ";
    }
    LongNames += "]";
    QByteArray Lines;
    while (Lines.size() < 5 * 1024 * 1024) {
        Lines += "0 0 m 1000 1000 l S ";
    }
    QByteArray ManyProcedures = "<<";
    for (int Index = 0; Index < 6000; ++Index) {
        ManyProcedures += " /g" + QByteArray::number(Index) + " 8 0 R";
    }
    ManyProcedures += " >>";
    const struct {
        const char* Name;
        QByteArray Pdf;
        QString Told;
    } Cases[] = {
        {"many content streams", hostile_first_page_pdf("/Resources " + HELVETICA + " " + ManyNames, {DrawingStream}),
         QStringLiteral("Page 1 was left out: it names 20,000 content streams, more than the 10,000 a page may have.")},
        {"long contents",
         hostile_first_page_pdf("/Resources " + HELVETICA + " " + LongNames, {deflated_stream(Lines.left(60000))}),
         QStringLiteral("Page 1 was left out: its content streams come to more than 8 MB of drawing instructions, "
                        "more than a page may hold.")},
        {"long glyph procedures",
         hostile_first_page_pdf(T3Resources, {DrawingStream, type3_font("<< /a 8 0 R >>"),
                                              deflated_stream("1000 0 0 0 1000 1000 d1 " + Lines)}),
         QStringLiteral("Page 1 was left out: its drawn font T3 draws its letters with more than 4 MB of drawing "
                        "instructions, more than a font's letters need.")},
        {"many glyph procedures",
         hostile_first_page_pdf(T3Resources, {DrawingStream, type3_font(ManyProcedures),
                                              deflated_stream("1000 0 0 0 1000 1000 d1 0 0 m 1 1 l S")}),
         QStringLiteral("Page 1 was left out: its drawn font T3 has 6,000 glyph procedures, more than the 5,000 a "
                        "font may have.")},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        PdfLayoutResult Result;
        try {
            Result = read_pdf_layout_from_bytes(Case.Pdf);
        } catch (const PdfLayoutError& Error) {
            FAIL() << Error.message().toStdString();
        }
        ASSERT_EQ(Result.Pages.size(), 2);
        EXPECT_TRUE(Result.Pages.at(0).Lines.isEmpty());
        EXPECT_EQ(line_texts(Result.Pages.at(1)), QStringList{QStringLiteral("Water for all")});
        EXPECT_TRUE(Result.Warnings.contains(Case.Told)) << Result.Warnings.join(u'|').toStdString();
        // The text reading leaves the page out as well.
        EXPECT_EQ(read_pdf_page_texts(Case.Pdf, MAX_PDF_PAGES, MAX_CHARACTERS_PER_READING).value(1).trimmed(),
                  QStringLiteral("Water for all"));
    }
}

// A chart's labels set a glyph at a time, each at its place along a slanting line, in a face
// whose widths claim a whole em for every glyph: each glyph stands behind where the one
// before claims to end, yet ahead of it, and the labels read as their words.
TEST(PdfLayoutReader, LabelsSetAGlyphAtATimeInAFaceClaimingWideGlyphsKeepTheirWords) {
    // A drawn (Type 3) face of the labels' letters, each glyph a bar claiming a whole em.
    QByteArray Names;
    QByteArray Procs;
    QByteArray Widths;
    QList<QByteArray> Extra;
    for (int Code = 32; Code <= 122; ++Code) {
        Widths += "1000 ";
    }
    static const QHash<char, QByteArray> GLYPH_NAMES = {{'S', "S"},    {'e', "e"}, {'p', "p"},    {'1', "one"},
                                                        {'0', "zero"}, {'O', "O"}, {'c', "c"},    {'t', "t"},
                                                        {'l', "l"},    {'i', "i"}, {' ', "space"}};
    int Object = 5;
    for (auto Each = GLYPH_NAMES.cbegin(); Each != GLYPH_NAMES.cend(); ++Each) {
        Names += QByteArray::number(static_cast<int>(Each.key())) + " /" + Each.value() + " ";
        Procs += "/" + Each.value() + " " + QByteArray::number(Object++) + " 0 R ";
        const QByteArray Draw = Each.key() == ' ' ? "1000 0 d0" : "1000 0 0 0 400 700 d1 0 0 400 700 re f";
        Extra.append("<< /Length " + QByteArray::number(Draw.size()) + " >>\nstream\n" + Draw + "\nendstream");
    }
    const QByteArray Fonts =
        "<< /Font << /F1 << /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] "
        "/FontMatrix [0.001 0 0 0.001 0 0] /FirstChar 32 /LastChar 122 /Widths [" +
        Widths + "] /Encoding << /Type /Encoding /Differences [" + Names + "] >> /CharProcs << " + Procs +
        ">> >> >> >>";
    // Each label from its foot at 60 degrees, its glyphs 0.25 to 0.7 em apart as a face of
    // ordinary widths sets them.
    const auto label = [](const QByteArray& Text, double X) {
        static const QHash<char, double> Em = {{'S', 0.667}, {'e', 0.556}, {'p', 0.556}, {' ', 0.278},
                                               {'1', 0.556}, {'0', 0.556}, {'O', 0.778}, {'c', 0.5},
                                               {'t', 0.278}, {'i', 0.222}, {'l', 0.222}};
        QByteArray Content = "BT ";
        double Along = 0.0;
        for (const char Glyph : Text) {
            Content += "0.5 0.866 -0.866 0.5 " + QByteArray::number(X + Along * 8 * 0.5, 'f', 2) + " " +
                       QByteArray::number(500 + Along * 8 * 0.866, 'f', 2) + " Tm /F1 8 Tf (" + Glyph + ") Tj ";
            Along += Em.value(Glyph, 0.556);
        }
        return Content + "ET ";
    };
    const PdfLayoutResult Result = read_pdf_layout_from_bytes(
        one_page_pdf(Fonts, label("Sep 10", 100) + label("Oct 10", 130) + label("little", 160), Extra));
    ASSERT_EQ(Result.Pages.size(), 1);
    EXPECT_EQ(line_texts(Result.Pages.at(0)), (QStringList{"Sep 10 Oct 10 little"}));
}
