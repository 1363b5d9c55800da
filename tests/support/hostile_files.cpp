/*
 * Builds each oversized input in memory by repeating a small piece of markup, and pairs it with a
 * file name as a function, so nothing is generated until Make is called. The Word builders go
 * through docx_of, which needs a path on disk; the RTF and PDF builders return their bytes
 * directly. All but the Type3 PDF also carry the phrase "Water for all" as ordinary text.
 */
#include "tests/support/hostile_files.h"

#include "tests/support/pdf_fixtures.h"
#include "tests/support/temp_home.h"
#include "tests/support/word_fixture.h"

namespace {

// The bytes come from the finished file, which stays at Path afterwards.
QByteArray docx_of(const WordFixture& Fixture, const QString& Path) {
    write_word_fixture(Fixture, Path);
    return read_test_file(Path);
}

QByteArray many_attributes_docx(const QString& Path) {
    QByteArray Attributes;
    for (int Index = 0; Index < 100000; ++Index) {
        // The index keeps the names distinct, x0 to x99999. XML forbids a repeated attribute in
        // one element, so a parser could otherwise reject the paragraph at the first duplicate.
        Attributes += " x" + QByteArray::number(Index) + "=\"1\"";
    }
    return docx_of(WordFixture{.Body = "<w:p><w:r><w:t" + Attributes + ">Water for all</w:t></w:r></w:p>"}, Path);
}

QByteArray many_namespaces_docx(const QString& Path) {
    QByteArray Declarations;
    for (int Index = 0; Index < 200000; ++Index) {
        // Prefix and URI both carry the index, as in xmlns:n7="urn:n7", so no declaration repeats
        // another.
        Declarations += " xmlns:n" + QByteArray::number(Index) + "=\"urn:n" + QByteArray::number(Index) + "\"";
    }
    return docx_of(WordFixture{.Body = "<w:p" + Declarations + "><w:r><w:t>Water for all</w:t></w:r></w:p>"}, Path);
}

QByteArray style_chain_docx(const QString& Path) {
    QByteArray Styles;
    constexpr int CHAIN = 50000;
    for (int Index = 0; Index < CHAIN; ++Index) {
        // S0 is based on S1, S1 on S2, and so on to S49999, which has no basedOn. The chain is
        // long but ends; it is not a cycle.
        Styles += "<w:style w:type=\"paragraph\" w:styleId=\"S" + QByteArray::number(Index) + "\"><w:name w:val=\"S" +
                  QByteArray::number(Index) + "\"/>" +
                  (Index + 1 < CHAIN ? "<w:basedOn w:val=\"S" + QByteArray::number(Index + 1) + "\"/>" : QByteArray()) +
                  "</w:style>";
    }
    QByteArray Body;
    for (int Index = 0; Index < 50; ++Index) {
        // Each paragraph names S0, the far end of the chain. Resolved afresh each time, that is 50
        // x 49,999 = 2,499,950 steps.
        Body += "<w:p><w:pPr><w:pStyle w:val=\"S0\"/></w:pPr><w:r><w:t>Water for all</w:t></w:r></w:p>";
    }
    return docx_of(WordFixture{.Body = Body, .Styles = Styles}, Path);
}

QByteArray shape_groups_rtf() {
    QByteArray Rtf = "{\\rtf1\\ansi ";
    for (int Index = 0; Index < 30000; ++Index) {
        // The groups close within each pass, so they lie side by side and nesting stays at five
        // levels, the outer group included.
        Rtf += "{\\shp{\\*\\shpinst{\\sp{\\sn shapeType}{\\sv 202}}{\\shptxt word}}}";
    }
    return Rtf + "\\par Water for all.}";
}

QByteArray repeated_contents_pdf() {
    QByteArray Contents = "[";
    for (int Index = 0; Index < 100000; ++Index) {
        // References count the objects below from 1, so this is the text stream, drawn again for
        // each mention.
        Contents += "4 0 R ";
    }
    Contents += "]";
    const QByteArray Stream = "BT /F1 12 Tf 72 720 Td (Water for all) Tj ET";
    return hand_written_pdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 5 0 R >> >> /Contents " +
            Contents + " >>",
        "<< /Length " + QByteArray::number(Stream.size()) + " >>\nstream\n" + Stream + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    });
}

QByteArray type3_lines_pdf() {
    QByteArray Glyph = "1000 0 0 0 1000 1000 d1 ";
    for (int Index = 0; Index < 20000; ++Index) {
        // The remainder keeps x between 0 and 999, inside the glyph's 1000-unit box; the 20,000
        // lines cover those positions 20 times.
        Glyph += QByteArray::number(Index % 1000) + " 0 m " + QByteArray::number(Index % 1000) + " 1000 l S ";
    }
    QByteArray Text = "BT /T3 12 Tf 72 720 Td (";
    // Shows the glyph 2,000 times; a reader that redraws it each time draws 40 million lines.
    Text += QByteArray(2000, 'a');
    Text += ") Tj ET";
    return hand_written_pdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /T3 5 0 R >> >> /Contents 4 "
        "0 R >>",
        "<< /Length " + QByteArray::number(Text.size()) + " >>\nstream\n" + Text + "\nendstream",
        "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] /CharProcs "
        "<< /a 6 0 R >> /Encoding << /Type /Encoding /Differences [97 /a] >> /FirstChar 97 /LastChar 97 /Widths "
        "[1000] /Resources << >> >>",
        "<< /Length " + QByteArray::number(Glyph.size()) + " >>\nstream\n" + Glyph + "\nendstream",
    });
}

}  // namespace

QList<HostileFile> hostile_files() {
    return {
        {QStringLiteral("attributes.docx"), &many_attributes_docx},
        {QStringLiteral("namespaces.docx"), &many_namespaces_docx},
        {QStringLiteral("style chain.docx"), &style_chain_docx},
        {QStringLiteral("shapes.rtf"), [](const QString&) { return shape_groups_rtf(); }},
        {QStringLiteral("contents.pdf"), [](const QString&) { return repeated_contents_pdf(); }},
        {QStringLiteral("type3.pdf"), [](const QString&) { return type3_lines_pdf(); }},
    };
}
