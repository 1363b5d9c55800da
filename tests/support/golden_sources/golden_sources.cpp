// Writes the source files of the readers' golden folders: golden_sources <folder> writes
// <folder>/docx/<case>/source.docx, <folder>/doc/<case>/source.doc and
// <folder>/pdf/<case>/source.pdf with the test support's builders; golden_sources <folder>
// docx/table pdf/columns writes only the cases named. The files are committed; write a case
// again only to change its source (a Word file's archive carries the time it was written),
// then rewrite its expected.txt (see the README of tests/data/golden).

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>

#include "tests/support/external_tool.h"
#include "tests/support/ole_fixture.h"
#include "tests/support/pdf_fixtures.h"
#include "tests/support/picture_bytes.h"
#include "tests/support/word97_fixture.h"
#include "tests/support/word_fixture.h"

namespace {

// Set once in main from the first argument, before any writer runs; case_folder and
// write_road_cases build their paths under it.
QString OutputRoot;
// The cases to write, as "docx/table"; every case when empty.
QStringList Wanted;

// The match is on the whole "reader/case" text, so "docx" alone selects nothing, and a name that
// fits no case simply leads to nothing being written for it.
bool is_wanted(const QString& Reader, const QString& Case) {
    return Wanted.isEmpty() || Wanted.contains(Reader + u'/' + Case);
}

// The folder of one case, made when missing.
QString case_folder(const QString& Reader, const QString& Case) {
    // Reader is the folder name directly under the root. word97_road_case passes "roads", so its
    // cases land beside those that write_road_cases walks.
    const QString Folder = QDir(OutputRoot).filePath(Reader + u'/' + Case);
    // mkpath also makes the missing parent folders and accepts a folder that is already there, so
    // the same call serves a first run and a rewrite.
    QDir().mkpath(Folder);
    return Folder;
}

// Ends the whole program with exit code 1 when the file can't be opened or takes fewer bytes than
// given. Cases finished earlier in the run stay on disk.
void write_bytes(const QString& Path, const QByteArray& Bytes) {
    QFile File(Path);
    // Truncate clears a longer source from an earlier run, so none of its old tail is left behind
    // the new bytes.
    if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate) || File.write(Bytes) != Bytes.size()) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(Path));
        std::exit(1);
    }
}

// The caller builds the Fixture before this check, so naming a few cases on the command line saves
// the writing but not the building of the others. doc_case and pdf_case work the same way.
void docx_case(const QString& Case, const WordFixture& Fixture) {
    if (!is_wanted(QStringLiteral("docx"), Case)) {
        return;
    }
    write_word_fixture(Fixture, case_folder(QStringLiteral("docx"), Case) + QStringLiteral("/source.docx"));
}

// Id, Inner and Extra go into the XML as they are. Extra lands inside the opening tag right after
// the styleId attribute, so it must begin with a space, as the w:default attribute of NORMAL does.
QByteArray style(const QByteArray& Id, const QByteArray& Inner, const QByteArray& Extra = QByteArray()) {
    return "<w:style w:type=\"paragraph\" w:styleId=\"" + Id + "\"" + Extra + ">" + Inner + "</w:style>";
}

// The style reference comes ahead of the other properties because WordprocessingML fixes the order
// of a paragraph's properties and puts w:pStyle first. Style must be an id given to style() in the
// same case, not the style's display name.
QByteArray styled(const QByteArray& Style, const QByteArray& Text, const QByteArray& Properties = QByteArray()) {
    return word_paragraph(Text, "<w:pStyle w:val=\"" + Style + "\"/>" + Properties);
}

// A paragraph of one run in the given run properties.
QByteArray run_paragraph(const QByteArray& Text, const QByteArray& RunProperties,
                         const QByteArray& Properties = QByteArray()) {
    // An empty Properties leaves out the w:pPr element altogether. Text is placed as raw XML, so a
    // literal ampersand has to arrive as &amp;, and xml:space="preserve" keeps spaces at the ends
    // of the run.
    return "<w:p>" + (Properties.isEmpty() ? QByteArray() : "<w:pPr>" + Properties + "</w:pPr>") + "<w:r><w:rPr>" +
           RunProperties + "</w:rPr><w:t xml:space=\"preserve\">" + Text + "</w:t></w:r></w:p>";
}

// Level counts from 0. NumId refers to a w:num in the case's Numbering part, which in turn names
// the w:abstractNum holding the level formats, so a new NumId here also needs both of those
// entries.
QByteArray listed(int NumId, int Level, const QByteArray& Text) {
    return word_paragraph(Text, "<w:numPr><w:ilvl w:val=\"" + QByteArray::number(Level) + "\"/><w:numId w:val=\"" +
                                    QByteArray::number(NumId) + "\"/></w:numPr>");
}

// Inner must hold at least one paragraph even for a blank cell, since WordprocessingML does not
// allow a table cell without block content.
QByteArray cell(const QByteArray& Inner, const QByteArray& Properties = QByteArray()) {
    return "<w:tc>" + (Properties.isEmpty() ? QByteArray() : "<w:tcPr>" + Properties + "</w:tcPr>") + Inner + "</w:tc>";
}

// w:sz counts half points, so 22 is 11 pt. w:default="1" makes this the style of every paragraph
// that names none, which gives the body text its size in the cases that use it.
const QByteArray NORMAL =
    style("Normal", "<w:name w:val=\"Normal\"/><w:rPr><w:rFonts w:ascii=\"Calibri\"/><w:sz w:val=\"22\"/></w:rPr>",
          " w:default=\"1\"");

const QByteArray BODY =
    "Our volunteers run three kitchens in the valley and cook for the families of the "
    "villages every day of the week.";

void write_docx_cases() {
    // The styles form a chain through w:basedOn: Heading3 takes bold and the colour 1F3864 from
    // Heading1 by way of Heading2, and sets only italic and its own size of 24 half points, or 12
    // pt. A reader that looks at one style alone misses the inherited part. The core title ends in
    // 2027 while the Title paragraph does not, so the golden text can tell the two apart.
    docx_case(
        QStringLiteral("headings_by_style"),
        {.Body = styled("Title", "Meals for the Valley") + styled("Heading1", "1. Summary") + word_paragraph(BODY) +
                 styled("Heading2", "1.1 Where we cook") + word_paragraph("Three kitchens, one in each village.") +
                 styled("Heading3", "Opening hours", "<w:jc w:val=\"center\"/>") +
                 word_paragraph("Every day from noon.") + styled("Heading1", "2. Budget"),
         .Styles = NORMAL +
                   style("Title",
                         "<w:name w:val=\"Title\"/><w:basedOn w:val=\"Normal\"/><w:rPr><w:sz "
                         "w:val=\"56\"/></w:rPr>") +
                   style("Heading1",
                         "<w:name w:val=\"heading 1\"/><w:basedOn w:val=\"Normal\"/><w:rPr><w:b/>"
                         "<w:sz w:val=\"32\"/><w:color w:val=\"1F3864\"/></w:rPr>") +
                   style("Heading2",
                         "<w:name w:val=\"heading 2\"/><w:basedOn w:val=\"Heading1\"/><w:rPr>"
                         "<w:sz w:val=\"26\"/></w:rPr>") +
                   style("Heading3",
                         "<w:name w:val=\"heading 3\"/><w:basedOn w:val=\"Heading2\"/><w:rPr>"
                         "<w:i/><w:sz w:val=\"24\"/></w:rPr>"),
         .CoreTitle = "Meals for the Valley 2027"});

    // No paragraph here names a style, so only the look can mark a heading: 16 pt and 12 pt bold
    // against 11 pt body text, and bold capitals at body size for "Outcomes". The long bold
    // sentence is the counterexample, at body size and closed by a full stop. w:caps changes only
    // the display; the stored word stays "Outcomes".
    docx_case(QStringLiteral("headings_by_look"),
              {.Body = run_paragraph("Project summary", "<w:b/><w:sz w:val=\"32\"/>") + word_paragraph(BODY) +
                       run_paragraph("Who we are", "<w:b/><w:sz w:val=\"24\"/>") +
                       word_paragraph("A trust of forty volunteers, registered in 2012.") +
                       run_paragraph("A sentence set in bold all through that runs on like body text and ends "
                                     "with a full stop.",
                                     "<w:b/>") +
                       run_paragraph("Outcomes", "<w:b/><w:caps/>") + word_paragraph("Warm meals, every day."),
               .Styles = NORMAL});

    // List 1 has bullets on two levels and list 2 has decimal numbers on one, and their items
    // follow each other with no paragraph between, so only the change of numId separates them. The
    // ListBullet style carries no numbering of its own; its name is the only sign that the
    // paragraph is a list item.
    docx_case(QStringLiteral("lists"),
              {.Body = word_paragraph("What we will do:") + listed(1, 0, "Cook every day") +
                       listed(1, 1, "Lunch at noon") + listed(1, 1, "Supper at six") + listed(1, 0, "Deliver meals") +
                       listed(2, 0, "Buy the stoves") + listed(2, 0, "Train the cooks") +
                       styled("ListBullet", "A bullet by its style alone") + word_paragraph("After the lists."),
               .Styles = NORMAL + style("ListBullet", "<w:name w:val=\"List Bullet\"/>"),
               .Numbering = "<w:abstractNum w:abstractNumId=\"1\"><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"bullet\"/>"
                            "</w:lvl><w:lvl w:ilvl=\"1\"><w:numFmt w:val=\"bullet\"/></w:lvl></w:abstractNum>"
                            "<w:abstractNum w:abstractNumId=\"2\"><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"decimal\"/>"
                            "</w:lvl></w:abstractNum>"
                            "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"1\"/></w:num>"
                            "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"2\"/></w:num>"});

    const QByteArray Bold = "<w:rPr><w:b/></w:rPr>";
    // Unlike run_paragraph, this takes the complete w:rPr element or nothing, which is why Bold
    // includes the enclosing tags. Words is raw XML, hence the &amp; in the cost cell below.
    const auto Text = [](const QByteArray& Words, const QByteArray& RunProperties = QByteArray()) {
        return "<w:p><w:r>" + RunProperties + "<w:t xml:space=\"preserve\">" + Words + "</w:t></w:r></w:p>";
    };
    // The last row has two cells for three grid columns: "Total" spans two and the amount takes
    // the third, 2 + 1 = 3. Changing the number of columns means changing the grid, the rows and
    // this span together.
    docx_case(QStringLiteral("table"),
              {.Body = word_paragraph("Costs by item") +
                       "<w:tbl><w:tblGrid><w:gridCol w:w=\"4000\"/><w:gridCol w:w=\"2000\"/><w:gridCol "
                       "w:w=\"2000\"/></w:tblGrid>"
                       "<w:tr>" +
                       cell(Text("Item", Bold)) + cell(Text("Qty", Bold)) + cell(Text("Cost", Bold)) + "</w:tr><w:tr>" +
                       cell(Text("Stoves")) + cell(Text("3")) + cell(Text("1,200 &amp; more")) + "</w:tr><w:tr>" +
                       cell(Text("Total"), "<w:gridSpan w:val=\"2\"/>") + cell(Text("1,200")) + "</w:tr></w:tbl>" +
                       word_paragraph("After the table."),
               .Styles = NORMAL});

    // The second media entry has a .png name but bytes that are no picture. Its paragraph also
    // holds a run of text, so the case shows what becomes of the words beside a picture that can't
    // be decoded.
    docx_case(
        QStringLiteral("pictures"),
        {.Body = word_paragraph("Our kitchen:") + "<w:p>" + word_picture_run("rIdImg1", "1905000") + "</w:p>" +
                 "<w:p>" + word_picture_run("rIdImg2", "952500") + "<w:r><w:t>A broken picture.</w:t></w:r></w:p>",
         .Styles = NORMAL,
         .Media = {{"image1.png", png_bytes(40, 20)}, {"image2.png", QByteArray("not a picture at all")}}});

    // Two kinds of page break occur: a break run alone in its paragraph, then w:pageBreakBefore on
    // the closing words. Together they make three pages, which agrees with the stored NUMPAGES
    // result of 3. w:showingPlcHdr marks the text in the content control as a prompt and not an
    // entered value. Page measures are in twentieths of a point, so 11906 x 16838 is A4. The
    // w:sectPr must stay last in the body.
    docx_case(QStringLiteral("furniture_and_fields"),
              {.Body = word_paragraph("Application form") +
                       "<w:sdt><w:sdtPr><w:tag w:val=\"organisation\"/><w:alias w:val=\"Organisation\"/>"
                       "<w:showingPlcHdr/></w:sdtPr><w:sdtContent>" +
                       word_paragraph("Click to enter the name") + "</w:sdtContent></w:sdt>" +
                       "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>" + word_paragraph("On the second page.") +
                       word_paragraph("Closing words.", "<w:pageBreakBefore/>") +
                       "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdHeader\"/>"
                       "<w:footerReference w:type=\"default\" r:id=\"rIdFooter\"/>"
                       "<w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1134\" w:right=\"1701\" "
                       "w:bottom=\"1134\" w:left=\"1701\" w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"/>"
                       "</w:sectPr>",
               .Styles = NORMAL,
               .Header = word_paragraph("Valley Kitchens Trust"),
               .Footer = "<w:p><w:r><w:t xml:space=\"preserve\">Page </w:t></w:r><w:fldSimple w:instr=\" PAGE \">"
                         "<w:r><w:t>1</w:t></w:r></w:fldSimple><w:r><w:t xml:space=\"preserve\"> of </w:t></w:r>"
                         "<w:fldSimple w:instr=\" NUMPAGES \"><w:r><w:t>3</w:t></w:r></w:fldSimple></w:p>"});
}

// In a piece table entry this bit says that the piece is stored one byte a character, and the
// offset kept with it is then twice the real one.
constexpr quint32 COMPRESSED = 0x40000000;
// Where the text begins in the WordDocument stream. doc_case adds it to each piece's offset and
// also gives it to word_stream, so both must use the same value. It is even, which lets a UTF-16
// piece come first.
constexpr qsizetype TEXT_OFFSET = 1024;

// Text written with | for the cell mark, ^ for the paragraph mark and ~ for the page break.
QString marked(QString Text) {
    // Each sign becomes exactly one character, so the length is unchanged and can serve as the
    // piece's character count. The three signs can't appear as themselves in a case's text.
    Text.replace(u'|', QChar(0x07)).replace(u'^', QChar(0x0D)).replace(u'~', QChar(0x0C));
    return Text;
}

// One piece of a .doc's main text: its characters and whether they are stored one byte each
// (Windows-1252) or as UTF-16.
struct DocPiece {
    QByteArray Bytes;
    // Counts one-byte characters or UTF-16 units, so Bytes holds this many bytes when compressed
    // and twice as many when not. A character beyond the basic plane counts as two.
    qint32 Characters = 0;
    bool IsCompressed = true;
};

// The same three marks as in marked(), replaced as bytes. Other control bytes, such as the field
// marks of the "fields" case, pass through untouched.
DocPiece one_byte(const QByteArray& Windows1252) {
    QByteArray Bytes = Windows1252;
    Bytes.replace('|', '\x07').replace('^', '\x0D').replace('~', '\x0C');
    return {Bytes, qint32(Bytes.size()), true};
}

DocPiece wide(const QString& Text) {
    const QString Marked = marked(Text);
    QByteArray Bytes;
    for (const QChar Unit : Marked) {
        // The low byte goes first, as the format stores UTF-16: U+20AC becomes AC 20.
        Bytes.append(char(Unit.unicode() & 0xFF)).append(char(Unit.unicode() >> 8));
    }
    return {Bytes, qint32(Marked.size()), false};
}

// A .doc whose main text is the pieces in order; StoredBackwards lays their bytes in the
// stream in the opposite order, as a document edited in the middle keeps them.
void doc_case(const QString& Case, const QList<DocPiece>& Pieces, bool StoredBackwards = false) {
    if (!is_wanted(QStringLiteral("doc"), Case)) {
        return;
    }
    // Cps holds the character position where each piece starts plus the end of the last, so it has
    // one entry more than Fcs and begins with 0.
    QList<qint32> Cps{0};
    QList<quint32> Fcs;
    QByteArray Text;
    QList<qsizetype> Offsets(Pieces.size());
    QList<qsizetype> Order;
    // Order lists the pieces as they lie in the stream. With three pieces stored backwards it is
    // 2, 1, 0, while Cps and Fcs below still follow the reading order.
    for (qsizetype Index = 0; Index < Pieces.size(); ++Index) {
        Order.append(StoredBackwards ? Pieces.size() - 1 - Index : Index);
    }
    for (const qsizetype Index : Order) {
        // Puts each piece on an even offset, as UTF-16 text needs. In the backwards case the last
        // piece is stored first with 33 bytes, so one filler byte follows and the wide piece
        // starts at 1024 + 34 = 1058. The filler belongs to no piece, because the offset is taken
        // after it.
        if (Text.size() % 2 != 0) {
            Text.append('\0');
        }
        // Filed under the piece's own index and not its place in the stream, so the next loop can
        // walk the pieces in reading order.
        Offsets[Index] = TEXT_OFFSET + Text.size();
        Text.append(Pieces[Index].Bytes);
    }
    for (qsizetype Index = 0; Index < Pieces.size(); ++Index) {
        // Positions count characters, not bytes. The backwards case has pieces of 54, 35 and 33
        // characters, giving 0, 54, 89 and 122, although the middle piece takes 70 bytes.
        Cps.append(Cps.last() + Pieces[Index].Characters);
        // A compressed piece stores its offset doubled with the flag set, so one at 1024 is
        // written as 2048 with bit 30 on, or 0x40000800. A wide piece stores the plain offset.
        Fcs.append(Pieces[Index].IsCompressed ? quint32(Offsets[Index] * 2) | COMPRESSED : quint32(Offsets[Index]));
    }
    const QByteArray Clx = clx_bytes(Cps, Fcs);
    // The piece table is the whole content of the 0Table stream, so it starts there at 0 and its
    // length is Clx.size(). Cps.last() is the length of the text in characters, without the filler
    // bytes.
    const QByteArray Word = word_stream(0, quint32(TEXT_OFFSET), Cps.last(), 0, quint32(Clx.size()), Text, TEXT_OFFSET);
    write_ole_file(case_folder(QStringLiteral("doc"), Case) + QStringLiteral("/source.doc"),
                   {{"WordDocument", Word}, {"0Table", Clx}});
}

void write_doc_cases() {
    // doc_case stores only text and its piece table, so no style or size marks a heading here. The
    // capitals, the numbers "1." and "1.1" and the short lines are all a reader has to go by.
    doc_case(QStringLiteral("paragraphs_and_headings"),
             {one_byte("Meals for the Valley^PROJECT SUMMARY^Our volunteers run three kitchens in the valley and cook "
                       "for the families of the villages every day of the week.^1. Where we cook^Three kitchens, one "
                       "in each village, open from noon.^1.1 Opening hours^Every day of the year, holidays too.^")});
    // The literal is broken after \x80 because a hex escape takes in every hex digit that follows,
    // and the 1 of "1,200" would become part of it. The last paragraph holds the five byte values
    // to which Windows-1252 assigns no character.
    doc_case(QStringLiteral("windows_1252_text"),
             {one_byte("Caf\xE9 kitchens \x96 a plan^We spend \x80"
                       "1,200 on \x93good\x94 stoves, "
                       "na\xEFve as that sounds, and \x85 more.^Undefined bytes: \x81\x8D\x8F\x90\x9D.^")});
    // The emoji U+1F372 is stored as the surrogate pair D83C DF72, so it adds two to the character
    // count and four bytes to the piece.
    doc_case(QStringLiteral("utf16_text"),
             {wide(QString::fromUtf16(u"\u0938\u093E\u092E\u0941\u0926\u093E\u092F\u093F\u0915 "
                                      u"\u0930\u0938\u094B\u0908^Greek: \u03BA\u03BF\u03C5\u03B6\u03AF\u03BD\u03B1 "
                                      u"\u2014 kitchen^Emoji beyond the basic plane: \U0001F372 stew.^"))});
    // The first piece ends in the middle of a paragraph, so that paragraph runs on from one-byte
    // text into UTF-16 text that lies elsewhere in the stream. Joining the pieces in stored order
    // would begin with "and the third".
    doc_case(QStringLiteral("mixed_pieces_stored_backwards"),
             {one_byte("Budget notes^The first piece is one byte a character; "),
              wide(QString::fromUtf16(u"the second is UTF-16 with \u20AC signs,^")),
              one_byte("and the third is one byte again.^")},
             true);
    // Each cell ends with a mark and each row with one more, so "Cost||" is the end of a cell and
    // then of its row. In "Total||1,200||" the first pair is the end of "Total" and an empty cell.
    // Only counting cells tells the two apart.
    doc_case(QStringLiteral("table_and_page_break"),
             {one_byte("Costs by item^Item|Qty|Cost||Stoves|3|1,200||Total||1,200||~After the break.^")});
    // 0x13 opens a field, 0x14 divides its instruction from its result and 0x15 closes it, so the
    // visible text is "See our site for more." and "Page 3 of 9". The TOC field has no 0x14 and
    // therefore no result. The literals break before 3, 9 and "Contents" because these begin with
    // hex digits that would extend the escape.
    doc_case(QStringLiteral("fields"),
             {one_byte("See \x13 HYPERLINK \"https://example.org\" \x14our site\x15 for more.^Page \x13PAGE\x14"
                       "3\x15 of \x13NUMPAGES\x14"
                       "9\x15^\x13TOC \\o \"1-3\"\x15"
                       "Contents come from a field with no result.^")});
}

void pdf_case(const QString& Case, const QByteArray& Pdf) {
    if (!is_wanted(QStringLiteral("pdf"), Case)) {
        return;
    }
    write_bytes(case_folder(QStringLiteral("pdf"), Case) + QStringLiteral("/source.pdf"), Pdf);
}

// PDFs written object by object, in the standard Helvetica faces that a reader never finds
// embedded, so each is a few hundred bytes. Positions are PDF points up from the bottom-left
// corner of an A4 page (595 x 842).
const QByteArray FONTS =
    "/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding "
    "/WinAnsiEncoding >> /F2 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold "
    "/Encoding /WinAnsiEncoding >> >>";

// Text at (X, Y) in Face (1 regular, 2 bold) at Size points.
QByteArray text_at(double X, double Y, const QByteArray& Text, int Size = 11, int Face = 1) {
    // Every BT starts again from the origin, so X and Y are positions on the page and not offsets
    // from the previous text. Text goes into a PDF string unescaped, so a caller has to escape
    // parentheses and backslashes.
    return "BT /F" + QByteArray::number(Face) + " " + QByteArray::number(Size) + " Tf " + QByteArray::number(X) + " " +
           QByteArray::number(Y) + " Td (" + Text + ") Tj ET\n";
}

// Pages of the given content streams; Resources is every page's resource dictionary's inside.
// Extra objects follow the pages, numbered from 3 + 2 x the page count.
QByteArray pages_pdf(const QList<QByteArray>& Contents, const QByteArray& Resources = FONTS,
                     const QList<QByteArray>& Extra = {}) {
    QByteArray Kids;
    for (qsizetype Page = 0; Page < Contents.size(); ++Page) {
        // Objects are numbered by their place in the list: 1 is the catalog, 2 the page tree, then
        // a page and its content in turn. Page index 0 is object 3 with its content in 4, index 1
        // is 5 with 6, and after two pages an extra object would be 7.
        Kids += QByteArray::number(3 + 2 * Page) + " 0 R ";
    }
    QList<QByteArray> Objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [" + Kids.trimmed() + "] /Count " + QByteArray::number(Contents.size()) + " >>"};
    for (qsizetype Page = 0; Page < Contents.size(); ++Page) {
        // The page must be appended before its content stream, since the reference 4 + 2 x Page
        // relies on the content coming right after it.
        Objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << " + Resources +
                       " >> /Contents " + QByteArray::number(4 + 2 * Page) + " 0 R >>");
        // Length covers the content alone; the line breaks after "stream" and before "endstream"
        // are not counted.
        Objects.append("<< /Length " + QByteArray::number(Contents[Page].size()) + " >>\nstream\n" + Contents[Page] +
                       "\nendstream");
    }
    Objects.append(Extra);
    return hand_written_pdf(Objects);
}

QByteArray headings_and_lists_pdf() {
    return pages_pdf({text_at(200, 752, "Meals for the Valley", 11) +
                      text_at(196, 738, "A proposal to the Rural Fund") + text_at(72, 682, "Where we cook", 16, 2) +
                      text_at(72, 658, "Our volunteers run three kitchens in the valley and cook for the") +
                      text_at(72, 644, "families of the villages every day of the week, holidays and com-") +
                      text_at(72, 630, "munity feasts included.") + text_at(72, 602, "How the kitchens work", 13, 2) +
                      text_at(72, 584, "Each kitchen names two cooks who plan the meals together.") +
                      text_at(72, 550, "Cooking for many villages", 16, 2) +
                      text_at(72, 530, "and their schools", 16, 2) + text_at(72, 506, "\225", 8) +
                      text_at(84, 506, "Buy three stoves") + text_at(72, 492, "\225", 8) +
                      text_at(84, 492, "Train the cooks") + text_at(72, 468, "1. Open the kitchens.") +
                      text_at(72, 454, "2. Serve the first meals.")});
}

QByteArray columns_pdf() {
    // Both columns share the baselines 722, 708 and 694, so a reader that goes by height alone
    // would mix "The district office pays the" with "The parents' committee looks". The columns
    // start at x 72 and x 310.
    QByteArray Content = text_at(72, 752, "Our partners in the region", 16, 2);
    const QList<QByteArray> Left{"The district office pays the", "travel costs of the cooks and",
                                 "keeps the records of the visits."};
    const QList<QByteArray> Right{"The parents' committee looks", "after the kitchens between the",
                                  "visits of the inspectors."};
    for (qsizetype Line = 0; Line < Left.size(); ++Line) {
        Content += text_at(72, 722 - 14 * Line, Left[Line]);
    }
    for (qsizetype Line = 0; Line < Right.size(); ++Line) {
        // The doubled backslash puts the four characters \222 into the PDF string, which is its
        // octal escape for the WinAnsi curly apostrophe. QByteArray(...) makes a copy for replace
        // to change, as Right is const.
        Content += text_at(310, 722 - 14 * Line, QByteArray(Right[Line]).replace("'", "\\222"));
    }
    Content += text_at(72, 600, "Both columns end above this full-width closing line of the page.");
    return pages_pdf({Content});
}

// A boxed table of three columns 120 pt wide from x 72, rows 20 pt high, a bold first row.
QByteArray table_pdf() {
    const QList<QList<QByteArray>> Rows{
        {"Item", "Qty", "Cost"}, {"Stoves", "3", "1,200"}, {"Pans", "12", "240"}, {"Total", "", "1,440"}};
    // The line width set here stays in force for all the boxes drawn below, because nothing saves
    // or restores the graphics state.
    QByteArray Content = text_at(72, 760, "Costs by item", 13, 2) + "0.5 w\n";
    const double Top = 740;
    for (qsizetype Row = 0; Row < Rows.size(); ++Row) {
        for (qsizetype Column = 0; Column < 3; ++Column) {
            const double X = 72 + 120 * Column;
            // Y is the bottom edge of the row, as PDF rectangles grow upwards. The first row
            // covers 720 to 740 and the fourth ends at 660, which leaves 30 pt above the closing
            // line at 630.
            const double Y = Top - 20 * (Row + 1);
            // Each cell is stroked as its own rectangle, so neighbouring cells draw their shared
            // edge twice. The empty cell of the "Total" row gets its box too, with an empty string
            // inside.
            Content += QByteArray::number(X) + " " + QByteArray::number(Y) + " 120 20 re S\n";
            Content += text_at(X + 4, Y + 6, Rows[Row][Column], 10, Row == 0 ? 2 : 1);
        }
    }
    Content += text_at(72, 630, "The costs are for the first year.");
    return pages_pdf({Content});
}

// A line of text with one red word, a grey divider and a 4 x 4 picture drawn 160 x 120.
QByteArray picture_and_rule_pdf() {
    // Sixteen pixels of three bytes make 48 bytes, the amount that the Width, Height, DeviceRGB
    // and 8 bits declared below call for. A change to one needs a change to the other.
    const QByteArray Pixels = QByteArray::fromHex(
        "cc3333"
        "cc3333"
        "3333cc"
        "3333cc"
        "cc3333"
        "cc3333"
        "3333cc"
        "3333cc"
        "33cc33"
        "33cc33"
        "cccc33"
        "cccc33"
        "33cc33"
        "33cc33"
        "cccc33"
        "cccc33");
    // The three Tj strings share one BT, so each goes on where the last one ended and the line
    // stays whole while the fill colour changes. RG colours only the stroked rule. The cm matrix
    // stretches the unit square of the image to 160 x 120 from (72, 560), reaching up to 680 below
    // the rule at 700, and Q undoes that scale before the next text.
    const QByteArray Content = text_at(72, 760, "Our kitchen", 16, 2) +
                               "BT /F1 11 Tf 72 730 Td (Meals are served in a ) Tj 1 0 0 rg (red) Tj 0 0 0 rg "
                               "( tent.) Tj ET\n"
                               "0.5 0.5 0.5 RG 1 w 72 700 m 523 700 l S\n"
                               "q 160 0 0 120 72 560 cm /Im1 Do Q\n" +
                               text_at(72, 540, "The tent seats forty people.");
    // Im1 is object 5 because the single page takes 3 and 4. With another page added, this
    // reference would have to become 7.
    return pages_pdf({Content}, FONTS + " /XObject << /Im1 5 0 R >>",
                     {"<< /Type /XObject /Subtype /Image /Width 4 /Height 4 /ColorSpace /DeviceRGB "
                      "/BitsPerComponent 8 /Length " +
                      QByteArray::number(Pixels.size()) + " >>\nstream\n" + Pixels + "\nendstream"});
}

// Three pages, each under the same running header and over a numbered footer.
QByteArray running_header_pdf() {
    const QList<QByteArray> Headings{"Summary", "Activities", "Budget"};
    QList<QByteArray> Pages;
    // The header is the same on each page, while the footer keeps its place at y 32 and changes
    // its number from "Page 1 of 3" to "Page 3 of 3". Comparing footers word for word would not
    // show them as repeated.
    for (qsizetype Page = 0; Page < Headings.size(); ++Page) {
        Pages.append(text_at(72, 802, "Valley Kitchens Trust", 9) +
                     text_at(270, 32, "Page " + QByteArray::number(Page + 1) + " of 3", 9) +
                     text_at(72, 742, Headings[Page], 16, 2) +
                     text_at(72, 712, "The " + Headings[Page].toLower() + " of the kitchens, told in a short line.") +
                     text_at(72, 698, "Its second line is about the " + Headings[Page].toLower() + " too."));
    }
    return pages_pdf(Pages);
}

void write_pdf_cases() {
    pdf_case(QStringLiteral("headings_and_lists"), headings_and_lists_pdf());
    pdf_case(QStringLiteral("columns"), columns_pdf());
    pdf_case(QStringLiteral("table"), table_pdf());
    pdf_case(QStringLiteral("picture_and_rule"), picture_and_rule_pdf());
    pdf_case(QStringLiteral("running_header_and_footer"), running_header_pdf());
}

// The proposals read on every road: each <folder>/<case>/source.fodt of the roads and the
// writer's own roads, written by hand as a LibreOffice flat ODF document, saved by
// LibreOffice as DOCX, DOC, RTF and PDF beside it.
void write_road_cases(const QString& Folder) {
    // Folder serves both as the directory under the root and as the reader name in is_wanted, so
    // one case is selected as "own_roads/<case>". A missing directory lists no cases and the loop
    // does nothing.
    const QDir Roads(QDir(OutputRoot).filePath(Folder));
    for (const QString& Case : Roads.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString Source = Roads.filePath(Case + QStringLiteral("/source.fodt"));
        // A case without source.fodt is passed over, which is what happens to the folders of
        // word97_road_case: they lie under "roads" too but start from source.doc.
        if (!is_wanted(Folder, Case) || !QFile::exists(Source)) {
            continue;
        }
        // One profile folder serves the four conversions of a case and is removed when the loop
        // moves on to the next. Each format is converted from the .fodt itself, not from another
        // converted file.
        QTemporaryDir Profile;
        for (const char* Format : {"docx", "doc", "rtf", "pdf"}) {
            QString Error;
            // An empty result means that the conversion failed, with the reason in Error. The
            // program then stops with exit code 1 instead of going on to the remaining formats and
            // cases.
            if (soffice_convert(Source, QString::fromLatin1(Format), Roads.filePath(Case), Profile.path(), &Error)
                    .isEmpty()) {
                std::fprintf(stderr, "%s\n", qPrintable(Error));
                std::exit(1);
            }
        }
    }
}

// A road case whose source is an old Word file as Word lays it out (numbering through
// styles, merged table cells), which LibreOffice does not write: roads/<case>/source.doc is
// written here, and LibreOffice saves it as DOCX, RTF and PDF beside it.
void word97_road_case(const QString& Case, const Word97Document& Document) {
    if (!is_wanted(QStringLiteral("roads"), Case)) {
        return;
    }
    const QString Folder = case_folder(QStringLiteral("roads"), Case);
    const QString Source = Folder + QStringLiteral("/source.doc");
    // The file has to be on disk first, as it is the source of each conversion below.
    write_word97_document(Document, Source);
    QTemporaryDir Profile;
    // "doc" is left out because the source already is that file, in the same folder.
    for (const char* Format : {"docx", "rtf", "pdf"}) {
        QString Error;
        if (soffice_convert(Source, QString::fromLatin1(Format), Folder, Profile.path(), &Error).isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(Error));
            std::exit(1);
        }
    }
}

// The second value is the paragraph's style number: 0 for body text here and 1 in heading().
// Paragraphs stand in the document in the order they are appended.
void body(Word97Document& Document, const QString& Text) {
    Document.Paragraphs.append({Text, 0});
}

void heading(Word97Document& Document, const QString& Text) {
    Document.Paragraphs.append({Text, 1});
}

// Objectives numbered by Word's "List Number" style, their activities by "List Number 2"
// (the second level of the same list) and the indicators bulleted by "List Bullet": no
// paragraph numbers itself.
Word97Document style_lists_doc() {
    Word97Document Document;
    // In a level's text the character with code 0 or 1 stands for the current number of that
    // level, so the first level shows its number followed by a full stop and the second its own
    // followed by a bracket. The closing numbers 11 and 12, then 13, line up with the three styles
    // in the order given below; keep the two in step.
    Document.Lists = {{{{0, QString(QChar(0)) + u'.'}, {4, QString(QChar(1)) + u')'}}, {11, 12}},
                      {{{0x17, QString(QChar(0x2022))}}, {13}}};
    // word97_list counts lists from 1 and levels from 0, so the first two styles are the two
    // levels of list 1 and the bullet style is the only level of list 2.
    Document.Styles = {{QStringLiteral("List Number"), 49, 0, word97_list(1, 0)},
                       {QStringLiteral("List Number 2"), 58, 0, word97_list(1, 1)},
                       {QStringLiteral("List Bullet"), 48, 0, word97_list(2, 0)}};
    // The style is looked up by name at each call, so Document.Styles has to be filled before the
    // first item is added.
    const auto item = [&Document](const char* Style, const char* Text) {
        Document.Paragraphs.append({QString::fromUtf8(Text), Document.style(QString::fromUtf8(Style))});
    };
    heading(Document, QStringLiteral("Objectives and Activities"));
    body(Document, QStringLiteral("The programme has two objectives for its three years in the 40 schools of the "
                                  "Sitapur block, each reached through the activities listed under it."));
    item("List Number", "Every child in grades 3 to 5 reads a short story on their own");
    item("List Number 2", "Daily reading hour in all 40 schools");
    item("List Number 2", "Reading camps in the summer break");
    item("List Number", "Teachers lead the reading hour without outside help");
    item("List Number 2", "Five training days a year for every teacher");
    item("List Number 2", "Monthly visits by a reading mentor");
    heading(Document, QStringLiteral("Monitoring and Evaluation"));
    body(Document, QStringLiteral("The district education office already collects the figures the programme is "
                                  "measured by:"));
    item("List Bullet", "Children reading at grade level, from the June reading test");
    item("List Bullet", "Teachers trained, from the training registers");
    body(Document, QStringLiteral("The figures are reported to the funder every six months."));
    return Document;
}

// A logframe whose objective cells are merged down over their activities (the cells below
// kept, flagged as merged), and a budget whose sub-total and total rows merge their first
// three cells, in the middle of the table and at its end, as Word 2000 and later write them
// (one wider cell).
Word97Document merged_rows_doc() {
    Word97Document Document;
    heading(Document, QStringLiteral("Logical Framework"));
    body(Document, QStringLiteral("Each objective is reached through the activities beside it and measured by the "
                                  "indicators the district education office already collects."));
    // These are the edges of the columns and not their widths: five edges make four columns of
    // 2400 each. A row needs one text fewer than it has edges.
    const QList<qint16> Logframe = {0, 2400, 4800, 7200, 9600};
    Document.add_row({"Objective", "Activity", "Indicator", "Target"}, word97_table_row(Logframe));
    Document.add_row({"1. Every child in grades 3 to 5 reads a short story", "Daily reading hour in 40 schools",
                      "Children reading at grade level", "70%"},
                     word97_table_row(Logframe, {WORD97_CELL_VERTICAL_FIRST, 0, 0, 0}));
    // The merged cell keeps its place in the row with an empty text, so the row still has four
    // cells and the activity stays in the second column. The flag alone ties it to the objective
    // above.
    Document.add_row({"", "Reading camps in the summer break", "Children attending a camp", "2,400"},
                     word97_table_row(Logframe, {WORD97_CELL_VERTICAL_MERGED, 0, 0, 0}));
    Document.add_row(
        {"2. Teachers lead the reading hour on their own", "Five training days a year", "Teachers trained", "120"},
        word97_table_row(Logframe, {WORD97_CELL_VERTICAL_FIRST, 0, 0, 0}));
    Document.add_row({"", "Monthly visits by a mentor", "Visits made", "480"},
                     word97_table_row(Logframe, {WORD97_CELL_VERTICAL_MERGED, 0, 0, 0}));
    heading(Document, QStringLiteral("Budget"));
    body(Document, QStringLiteral("All figures are in Indian rupees for the three years of the programme."));
    // The columns differ in width, and SubTotal reuses the edges 7000 and 9000, so the amounts of
    // its rows stay under "Total" although they are the second cell and not the fourth.
    const QList<qint16> Budget = {0, 4000, 5500, 7000, 9000};
    // A sub-total is one cell as wide as the first three.
    const QList<qint16> SubTotal = {0, 7000, 9000};
    Document.add_row({"Item", "Unit cost", "Units", "Total"}, word97_table_row(Budget));
    Document.add_row({"Reading cards and storybooks", "400", "800", "3,20,000"}, word97_table_row(Budget));
    Document.add_row({"Teacher training days", "8,000", "60", "4,80,000"}, word97_table_row(Budget));
    // The figures add up: 3,20,000 + 4,80,000 = 8,00,000, below 3,60,000 + 9,60,000 = 13,20,000,
    // and the two sub-totals make 21,20,000. Change a line of the budget and its sub-total and
    // total have to follow.
    Document.add_row({"Sub-total: programme costs", "8,00,000"}, word97_table_row(SubTotal));
    Document.add_row({"Office rent", "15,000", "24", "3,60,000"}, word97_table_row(Budget));
    Document.add_row({"Project coordinator", "40,000", "24", "9,60,000"}, word97_table_row(Budget));
    Document.add_row({"Sub-total: staff and office", "13,20,000"}, word97_table_row(SubTotal));
    Document.add_row({"Total", "21,20,000"}, word97_table_row(SubTotal));
    body(Document, QStringLiteral("The society meets the office rent from its own funds in the third year."));
    return Document;
}

void write_word97_road_cases() {
    word97_road_case(QStringLiteral("style_lists"), style_lists_doc());
    word97_road_case(QStringLiteral("merged_rows"), merged_rows_doc());
}

}  // namespace

int main(int Argc, char** Argv) {
    // Qt picks its platform plugin while QGuiApplication is constructed, so the variable must be
    // set before that. "offscreen" lets the tool run without a display, and a value already set in
    // the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication Application(Argc, Argv);
    // Asked of the application and not taken from Argv, so options that Qt handles itself are
    // already gone and the folder is at index 1.
    const QStringList Arguments = Application.arguments();
    if (Arguments.size() < 2) {
        std::fprintf(stderr, "usage: %s <folder> [reader/case ...]  (folder: tests/data/golden)\n", Argv[0]);
        return 2;
    }
    // Both globals must be set before the first writer runs. With no case named, mid(2) gives an
    // empty list, which is_wanted takes as every case.
    OutputRoot = Arguments[1];
    Wanted = Arguments.mid(2);
    // The docx, doc and pdf cases come first because they don't go through soffice_convert; if a
    // conversion fails and ends the program, these are already written.
    write_docx_cases();
    write_doc_cases();
    write_pdf_cases();
    write_road_cases(QStringLiteral("roads"));
    write_road_cases(QStringLiteral("own_roads"));
    write_word97_road_cases();
    return 0;
}
