// Proposals in the shapes writers send, written here as LibreOffice flat documents and
// printed to PDF by LibreOffice (one start for every shape), then read on the whole road an
// import takes: each shape's outline, reading order and running lines as the writer set them.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <QUrl>
#include <map>

#include "services/import/intake/import_pipeline.h"
#include "services/import/outline/import_outline.h"
#include "tests/support/external_tool.h"
#include "tests/support/temp_home.h"

namespace {

// The styles of a word processor's blank document: body text at 11 pt, headings at 16, 13
// and 12 pt in bold, a 26 pt title and a 14 pt subtitle, 9 pt running lines.
const QString STYLES = QStringLiteral(R"(
 <office:font-face-decls><style:font-face style:name="Liberation Serif" svg:font-family="'Liberation Serif'"/></office:font-face-decls>
 <office:styles>
  <style:default-style style:family="paragraph"><style:text-properties style:font-name="Liberation Serif" fo:font-size="11pt" fo:language="en" fo:country="GB"/></style:default-style>
  <style:style style:name="Standard" style:family="paragraph" style:class="text"/>
  <style:style style:name="Text_20_body" style:display-name="Text body" style:family="paragraph" style:parent-style-name="Standard" style:class="text"><style:paragraph-properties fo:margin-top="0cm" fo:margin-bottom="0.25cm" fo:line-height="115%"/></style:style>
  <style:style style:name="Title" style:family="paragraph" style:parent-style-name="Standard" style:class="chapter"><style:paragraph-properties fo:text-align="center" fo:margin-bottom="0.4cm"/><style:text-properties fo:font-size="26pt" fo:font-weight="bold"/></style:style>
  <style:style style:name="Subtitle" style:family="paragraph" style:parent-style-name="Standard" style:class="chapter"><style:paragraph-properties fo:text-align="center" fo:margin-bottom="0.4cm"/><style:text-properties fo:font-size="14pt"/></style:style>
  <style:style style:name="Heading" style:family="paragraph" style:parent-style-name="Standard" style:class="text"><style:paragraph-properties fo:margin-top="0.42cm" fo:margin-bottom="0.21cm" fo:keep-with-next="always"/><style:text-properties fo:font-weight="bold"/></style:style>
  <style:style style:name="Heading_20_1" style:display-name="Heading 1" style:family="paragraph" style:parent-style-name="Heading" style:default-outline-level="1" style:class="text"><style:text-properties fo:font-size="16pt"/></style:style>
  <style:style style:name="Heading_20_2" style:display-name="Heading 2" style:family="paragraph" style:parent-style-name="Heading" style:default-outline-level="2" style:class="text"><style:text-properties fo:font-size="13pt"/></style:style>
  <style:style style:name="Heading_20_3" style:display-name="Heading 3" style:family="paragraph" style:parent-style-name="Heading" style:default-outline-level="3" style:class="text"><style:text-properties fo:font-size="12pt"/></style:style>
  <style:style style:name="Header" style:family="paragraph" style:parent-style-name="Standard" style:class="extra"><style:text-properties fo:font-size="9pt"/></style:style>
  <style:style style:name="Footer" style:family="paragraph" style:parent-style-name="Standard" style:class="extra"><style:paragraph-properties fo:text-align="center"/><style:text-properties fo:font-size="9pt"/></style:style>
 </office:styles>)");

// A flat document of Body under a header and a footer, in A4 with 2.5 cm side margins.
// Automatic holds the document's own styles (a page break, columns); Masters, when given,
// takes the place of the one page style.
QString flat_document(const QString& Body, const QString& Header, const QString& Footer, const QString& Automatic = {},
                      const QString& Masters = {}) {
    // Header and Footer go in as markup, not escaped, which is how the page number fields of
    // PAGE_FOOTER get through. Left empty, they still give an empty header and footer paragraph.
    const QString Running = QStringLiteral(
                                "<style:header><text:p text:style-name=\"Header\">%1</text:p></style:header>"
                                "<style:footer><text:p text:style-name=\"Footer\">%2</text:p></style:footer>")
                                .arg(Header, Footer);
    // The four parts are filled in by a single arg call, which replaces the markers in one pass. A
    // marker such as %2 inside Body would therefore stay as text; with chained calls the next call
    // would fill it. The PB and pm1 styles are present in each document: heading() relies on the
    // first, and Masters passed by a caller can name the second. A 21 cm page less two margins of
    // 2.5 cm leaves 16 cm for the text.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
               "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
               "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
               "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
               "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
               "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" office:version=\"1.3\" "
               "office:mimetype=\"application/vnd.oasis.opendocument.text\">%1\n"
               " <office:automatic-styles>\n"
               "  <style:style style:name=\"PB\" style:family=\"paragraph\" style:parent-style-name=\"Heading_20_1\">"
               "<style:paragraph-properties fo:break-before=\"page\"/></style:style>\n"
               "  <style:page-layout style:name=\"pm1\"><style:page-layout-properties fo:page-width=\"21cm\" "
               "fo:page-height=\"29.7cm\" fo:margin-top=\"1.5cm\" fo:margin-bottom=\"1.5cm\" fo:margin-left=\"2.5cm\" "
               "fo:margin-right=\"2.5cm\"/><style:header-style><style:header-footer-properties fo:min-height=\"0cm\" "
               "fo:margin-bottom=\"0.5cm\"/></style:header-style><style:footer-style><style:header-footer-properties "
               "fo:min-height=\"0cm\" fo:margin-top=\"0.5cm\"/></style:footer-style></style:page-layout>\n"
               "  %2\n"
               " </office:automatic-styles>\n"
               " <office:master-styles>%3</office:master-styles>\n"
               " <office:body><office:text>\n%4\n </office:text></office:body>\n"
               "</office:document>\n")
        .arg(STYLES, Automatic,
             Masters.isEmpty()
                 ? QStringLiteral("<style:master-page style:name=\"Standard\" style:page-layout-name=\"pm1\">%1"
                                  "</style:master-page>")
                       .arg(Running)
                 : Masters,
             Body);
}

// With NewPage the style is PB, whose parent is Heading 1, so the heading looks like level 1
// whatever Level says; the callers here ask for a new page only at level 1. Text is escaped and
// put in last, so a percent sign in it cannot be taken for a marker.
QString heading(int Level, const QString& Text, bool NewPage = false) {
    return QStringLiteral("<text:h text:style-name=\"%1\" text:outline-level=\"%2\">%3</text:h>\n")
        .arg(NewPage ? QStringLiteral("PB") : QStringLiteral("Heading_20_%1").arg(Level))
        .arg(Level)
        .arg(Text.toHtmlEscaped());
}

// Text is not escaped, unlike in heading(), because noted_document() passes footnote markup
// through here. Plain text with an ampersand or an angle bracket has to be escaped by the caller.
QString paragraph(const QString& Text, const QString& Style = QStringLiteral("Text_20_body")) {
    return QStringLiteral("<text:p text:style-name=\"%1\">%2</text:p>\n").arg(Style, Text);
}

// The 1 and the 3 are only the stored text of the two fields. LibreOffice puts in the real numbers
// when it lays out the pages, so the same footer also serves documents that do not have three
// pages.
const QString PAGE_FOOTER = QStringLiteral(
    "Page <text:page-number text:select-page=\"current\">1</text:page-number> of "
    "<text:page-count>3</text:page-count>");

// A paragraph about one place, long enough to wrap in a column and ending on a short line.
QString place_paragraph(const QString& Place) {
    // The place is the second word, so the first four words, which are what Reading::Paragraphs
    // keeps, tell the six paragraphs apart: "The north office runs", "The south office runs" and
    // so on.
    return paragraph(QStringLiteral("The %1 office runs the training days for the teachers of the valley and keeps "
                                    "the records of every visit. It reports each month.")
                         .arg(Place));
}

// A section of six place paragraphs in two columns Gutter apart, a sub-section heading at
// the top of the right-hand column, under a full-width heading and over another.
QString two_column_document(const QString& Gutter) {
    // This paragraph runs over the full width above the columns, so the reader has to change from
    // one column to two within a page, and back again for the budget.
    QString Body = heading(1, QStringLiteral("1. Our Partners")) +
                   paragraph(QStringLiteral("This proposal names each of the partners with whom the work of the "
                                            "two years is shared, and what each of them does in the valley."));
    // The style name has to match the section style passed to flat_document() below, since that
    // style is what sets the two columns.
    Body += QStringLiteral("<text:section text:style-name=\"Columns\" text:name=\"Partners\">\n");
    const QStringList Places{"north", "south", "east", "west", "upper", "lower"};
    for (qsizetype Index = 0; Index < Places.size(); ++Index) {
        // Index 3 is "west", so north, south and east come before the sub-heading and west, upper
        // and lower after it. A reader that went straight across the page would mix the two
        // groups, and COLUMN_READING would no longer match.
        if (Index == 3) {
            Body += heading(2, QStringLiteral("1.1 District Offices"));
        }
        Body += place_paragraph(Places.at(Index));
    }
    Body += QStringLiteral("</text:section>\n") + heading(1, QStringLiteral("2. Budget")) +
            paragraph(QStringLiteral("The budget of the two years is set out below line by line, with the share "
                                     "that each partner adds from its own funds and the share asked of the fund."));
    // Gutter is written into the style as it stands, so it must carry its unit. Of the 16 cm of
    // text width, a gap of 0.8 cm leaves two columns of 7.6 cm; a gap of 89 pt, about 3.14 cm,
    // leaves about 6.4 cm each.
    return flat_document(
        Body, {}, {},
        QStringLiteral("<style:style style:name=\"Columns\" style:family=\"section\"><style:section-properties>"
                       "<style:columns fo:column-count=\"2\" fo:column-gap=\"%1\"/></style:section-properties>"
                       "</style:style>")
            .arg(Gutter));
}

// Sections with numbered sub-sections and, under Budget and Monitoring and Evaluation,
// unnumbered ones of the same names, under a cover's title and subtitle.
QString titled_document(const QString& Title, const QString& Subtitle) {
    // The subtitle is set at 14 pt, between the 16 pt of a first-level heading and the 13 pt of a
    // second-level one, and the title at 26 pt is larger than both. Judged by size alone they
    // would pass for headings, yet TITLED_OUTLINE holds neither.
    QString Body = paragraph(Title, QStringLiteral("Title")) + paragraph(Subtitle, QStringLiteral("Subtitle"));
    const QString Text = QStringLiteral(
        "The committees of the valley agreed this part of the work at their spring meeting, and the trust wrote "
        "it down in their words.");
    Body += heading(1, QStringLiteral("1. Executive Summary")) + paragraph(Text);
    // Starting this section and the two in the loop on new pages spreads the short text over four
    // pages, so the header and footer really do repeat.
    Body += heading(1, QStringLiteral("2. Problem Statement"), true) + paragraph(Text);
    Body += heading(2, QStringLiteral("2.1 Context")) + paragraph(Text);
    Body += heading(2, QStringLiteral("2.2 Approach")) + paragraph(Text);
    // Context and Approach come back under both sections without numbers, after the numbered pair
    // above. The outline has to keep each one under its own parent and must not merge headings
    // that read the same.
    for (const QString& Section : {QStringLiteral("Budget"), QStringLiteral("Monitoring and Evaluation")}) {
        Body += heading(1, Section, true) + paragraph(Text);
        Body += heading(2, QStringLiteral("Context")) + paragraph(Text);
        Body += heading(2, QStringLiteral("Approach")) + paragraph(Text);
    }
    return flat_document(Body, QStringLiteral("Kestrel Valley Water Trust"), PAGE_FOOTER);
}

// Two pages whose first has a page style of its own, without the header the second prints.
QString header_on_one_page_document() {
    // The header is printed once in the whole document, so repetition cannot give it away; the
    // footer is on both pages.
    const QString Text = QStringLiteral(
        "The reading clubs of the district meet twice a week after school, and each keeps a box of books in the "
        "language the children speak at home.");
    // The first heading is written out by hand because heading() offers only the PB and Heading
    // styles, and this one needs the style First, which selects the page style of page one.
    const QString Body = QStringLiteral(
                             "<text:h text:style-name=\"First\" text:outline-level=\"1\">1. Summary"
                             "</text:h>\n") +
                         paragraph(Text) + heading(1, QStringLiteral("2. Activities"), true) + paragraph(Text);
    const QString Footer =
        QStringLiteral("<style:footer><text:p text:style-name=\"Footer\">%1</text:p></style:footer>").arg(PAGE_FOOTER);
    // Header and Footer stay empty because the Masters given here replace the default page style
    // that would have held them. First names the master page for page one, and that master names
    // Standard as the one to follow, so the header starts on page two. Both masters have a %1 for
    // the footer, and the one arg call fills both.
    return flat_document(
        Body, {}, {},
        QStringLiteral("<style:style style:name=\"First\" style:family=\"paragraph\" "
                       "style:parent-style-name=\"Heading_20_1\" style:master-page-name=\"First_20_Page\"/>"),
        QStringLiteral("<style:master-page style:name=\"First_20_Page\" style:page-layout-name=\"pm1\" "
                       "style:next-style-name=\"Standard\">%1</style:master-page>"
                       "<style:master-page style:name=\"Standard\" style:page-layout-name=\"pm1\"><style:header>"
                       "<text:p text:style-name=\"Header\">Literacy Proposal \u00b7 Page <text:page-number "
                       "text:select-page=\"current\">2</text:page-number></text:p></style:header>%1"
                       "</style:master-page>")
            .arg(Footer));
}

// A list numbered "I.", "A.", "1." by its levels, under a section.
QString outline_list_document() {
    // The numbers are not in the text: LibreOffice draws them from the depth of each item, using
    // this list style. The inner lists name no style and take over the one of the list around
    // them.
    const QString Levels = QStringLiteral(
        "<text:list-style style:name=\"Levels\">"
        "<text:list-level-style-number text:level=\"1\" style:num-format=\"I\" style:num-suffix=\".\">"
        "<style:list-level-properties text:space-before=\"0cm\" text:min-label-width=\"0.8cm\"/>"
        "</text:list-level-style-number>"
        "<text:list-level-style-number text:level=\"2\" style:num-format=\"A\" style:num-suffix=\".\">"
        "<style:list-level-properties text:space-before=\"0.8cm\" text:min-label-width=\"0.8cm\"/>"
        "</text:list-level-style-number>"
        "<text:list-level-style-number text:level=\"3\" style:num-format=\"1\" style:num-suffix=\".\">"
        "<style:list-level-properties text:space-before=\"1.6cm\" text:min-label-width=\"0.8cm\"/>"
        "</text:list-level-style-number></text:list-style>"
        "<style:style style:name=\"Item\" style:family=\"paragraph\" style:parent-style-name=\"Standard\" "
        "style:list-style-name=\"Levels\"/>");
    // An item without children gets no inner list at all, since an empty Under leaves the second
    // marker blank. Children are nested inside their parent's list item, and that nesting is what
    // sets their level.
    const auto item = [](const QString& Text, const QString& Under = {}) {
        return QStringLiteral("<text:list-item><text:p text:style-name=\"Item\">%1</text:p>%2</text:list-item>")
            .arg(Text, Under.isEmpty() ? QString() : QStringLiteral("<text:list>%1</text:list>").arg(Under));
    };
    // These three land on level 3 and are printed with 1., 2. and 3. The expected texts have them
    // without those numbers, while the items on the two levels above keep theirs.
    const QString Steps = item(QStringLiteral("Survey every pump with the committee")) +
                          item(QStringLiteral("Buy the spare parts in bulk")) +
                          item(QStringLiteral("Train two mechanics in each village"));
    // Traced through the nesting, Improve gets I., Repair gets A., the three steps follow under
    // it, Drill gets B. and Keep gets II. Drill and Keep show that the count of an outer level
    // goes on after a deeper one ends.
    const QString List = QStringLiteral("<text:list text:style-name=\"Levels\">%1</text:list>\n")
                             .arg(item(QStringLiteral("Improve access to safe water in the valley"),
                                       item(QStringLiteral("Repair the broken hand pumps"), Steps) +
                                           item(QStringLiteral("Drill two new boreholes"))) +
                                  item(QStringLiteral("Keep the water points working")));
    return flat_document(heading(1, QStringLiteral("1. Objectives")) + List, {}, {}, Levels);
}

// A sentence whose notes are marked in the middle of its lines.
QString noted_document() {
    // Number fills both places marked %1, the id and the visible mark, so two notes with different
    // numbers also have different ids.
    const auto note = [](int Number, const QString& Text) {
        return QStringLiteral(
                   "<text:note text:id=\"n%1\" text:note-class=\"footnote\"><text:note-citation>%1"
                   "</text:note-citation><text:note-body><text:p text:style-name=\"Standard\">%2</text:p>"
                   "</text:note-body></text:note>")
            .arg(Number)
            .arg(Text);
    };
    // Each note is put directly after a word, with no space, so the page shows a small 1 against
    // "floods" and a 2 against "April". The expected sentence has neither figure, and the two note
    // texts follow it as "Note 1: ..." and "Note 2: ...".
    return flat_document(
        heading(1, QStringLiteral("2. Need")) +
            paragraph(QStringLiteral("Half of the pumps in the valley have stood broken since the floods%1 of 2024, "
                                     "and the open wells that families use instead dry up by April%2 in most years "
                                     "of the decade.")
                          .arg(note(1, QStringLiteral("District water survey, March 2025.")),
                               note(2, QStringLiteral("Committee minutes, May 2025.")))),
        {}, {});
}

// A budget set without borders whose two total rows each merge the first three cells.
QString budget_document() {
    // Cells go in unescaped and their number is not checked. Each row passed here has four, to
    // match the four columns the table declares.
    const auto row = [](const QStringList& Cells) {
        QString Row = QStringLiteral("<table:table-row>");
        for (const QString& Cell : Cells) {
            Row += QStringLiteral(
                       "<table:table-cell office:value-type=\"string\"><text:p>%1</text:p>"
                       "</table:table-cell>")
                       .arg(Cell);
        }
        return Row + QStringLiteral("</table:table-row>");
    };
    // The label spans three columns and the two covered cells stand for the places it hides, so 3
    // + 1 still makes four columns. On import the label sits in the first cell, followed by two
    // empty ones and then the amount.
    const auto total = [](const QString& Label, const QString& Amount) {
        return QStringLiteral(
                   "<table:table-row><table:table-cell table:number-columns-spanned=\"3\" "
                   "office:value-type=\"string\"><text:p>%1</text:p></table:table-cell>"
                   "<table:covered-table-cell/><table:covered-table-cell/><table:table-cell "
                   "office:value-type=\"string\"><text:p>%2</text:p></table:table-cell></table:table-row>")
            .arg(Label, Amount);
    };
    // The figures add up: 6,000 + 24,000 + 3,000 = 33,000. The two labels are much longer than a
    // quarter of the text width, so they run across the places where the rows above have their
    // column gaps, and there are no borders to show which cells belong together.
    const QString Table =
        QStringLiteral("<table:table table:name=\"Budget\"><table:table-column table:number-columns-repeated=\"4\"/>") +
        row({"Item", "Year 1", "Year 2", "Total"}) + row({"Hand pump parts", "4,000", "2,000", "6,000"}) +
        row({"Boreholes", "12,000", "12,000", "24,000"}) + row({"Training", "1,500", "1,500", "3,000"}) +
        total(QStringLiteral("Total direct costs of the project over the two years of the grant"),
              QStringLiteral("33,000")) +
        total(QStringLiteral("Grand total requested from the Harlow Foundation for both years"),
              QStringLiteral("33,000")) +
        QStringLiteral("</table:table>\n");
    // The closing paragraph stands directly under the table. It has to stay out of it, since the
    // last row expected is the grand total.
    return flat_document(heading(1, QStringLiteral("3. Budget")) + Table +
                             paragraph(QStringLiteral("The trust adds its own staff time.")),
                         {}, {});
}

// What a row checks of its import: the outline ("Heading @level"), the first four words of
// every paragraph, the running header and footer, the text of every block, the warnings
// after the first (the notice every PDF import gives) or the rows of the tables.
enum class Reading { Outline, Paragraphs, Furniture, Texts, Warnings, Tables };

// One document and what its import must give. Name is only printed when a check fails; Expected is
// compared line by line with what reading_of() returns for What, so order and number of lines
// count too.
struct PrintedShape {
    const char* Name;
    QString Document;
    Reading What;
    QStringList Expected;
};

// Turns one side of an import into plain lines, so that shapes checked for quite different things
// can share one comparison. The import itself is the same whatever What is; only the part looked
// at changes.
QStringList reading_of(const ImportAnalysis& Analysis, Reading What) {
    QStringList Lines;
    switch (What) {
        case Reading::Outline:
            // The tree of sections is flattened with a parent ahead of its children, and the level
            // is written after the heading, so a sub-section that slipped to the top level would
            // show as "2.1 Context @1".
            for (const OutlineNode& Node : walk(Analysis.Outline.Sections)) {
                Lines << QStringLiteral("%1 @%2").arg(Node.Heading).arg(Node.Level);
            }
            break;
        case Reading::Paragraphs:
            for (const proposal_import::Block& Item : Analysis.Imported.Blocks) {
                if (Item.Kind == u"paragraph") {
                    // The bounds of section() are both included, so 0 to 3 gives four words: "The
                    // north office runs the training days" becomes "The north office runs". A
                    // shorter paragraph is kept whole.
                    Lines << Item.PlainText.section(u' ', 0, 3);
                }
            }
            break;
        case Reading::Furniture:
            // Both lines are given even when a text is empty, so a missing header shows as
            // "header: " with nothing after it and does not shift the footer line.
            Lines << QStringLiteral("header: ") + Analysis.Imported.HeaderText
                  << QStringLiteral("footer: ") + Analysis.Imported.FooterText;
            break;
        case Reading::Texts:
            for (const proposal_import::Block& Item : Analysis.Imported.Blocks) {
                // Blocks of each kind count here, headings and list items as well as paragraphs,
                // but a block without text adds no line.
                if (!Item.PlainText.isEmpty()) {
                    Lines << Item.PlainText;
                }
            }
            break;
        case Reading::Warnings:
            // With a single warning or none, mid(1) gives an empty list, so an import with nothing
            // more to report reads as no lines.
            Lines = Analysis.Imported.Warnings.mid(1);
            break;
        case Reading::Tables:
            for (const proposal_import::Block& Item : Analysis.Imported.Blocks) {
                if (Item.Kind != u"table") {
                    continue;
                }
                // Each table opens with this line, so a table wrongly cut in two shows a second
                // marker even when its rows are all there.
                Lines << QStringLiteral("table:");
                for (const QStringList& Row : Item.Rows) {
                    QStringList Cells;
                    for (const QString& Cell : Row) {
                        // Cells hold HTML, so they are turned into plain text and trimmed before
                        // they are joined. An empty cell still takes its place between the bars,
                        // which is how the merged total rows come out as label, two blanks and
                        // amount.
                        Cells << QTextDocumentFragment::fromHtml(Cell).toPlainText().trimmed();
                    }
                    Lines << Cells.join(QStringLiteral(" | "));
                }
            }
            break;
    }
    return Lines;
}

// "Project summary" and "This project will bring clean water to twelve villages"; one of
// its words opens on the ligature of lam and alef, one glyph for two letters.
const QString ARABIC_HEADING = QStringLiteral("\u0645\u0644\u062e\u0635 \u0627\u0644\u0645\u0634\u0631\u0648\u0639");
// The same constants are written into the document and expected back, in reading order. The import
// therefore has to return the letters themselves in that order, with lam and alef as two
// characters although the page shows one glyph.
const QString ARABIC_SENTENCE = QStringLiteral(
    "\u0633\u064a\u0648\u0641\u0631 \u0647\u0630\u0627 \u0627\u0644\u0645\u0634\u0631\u0648\u0639 "
    "\u0627\u0644\u0645\u064a\u0627\u0647 \u0627\u0644\u0646\u0638\u064a\u0641\u0629 "
    "\u0644\u0627\u062b\u0646\u062a\u064a \u0639\u0634\u0631\u0629 \u0642\u0631\u064a\u0629");

// The whole left-hand column comes before the right-hand one, and the full-width paragraphs stay
// first and last. The headings are missing because Reading::Paragraphs skips blocks of other
// kinds. Both gutter widths must give this same list.
const QStringList COLUMN_READING{
    "This proposal names each", "The north office runs", "The south office runs", "The east office runs",
    "The west office runs",     "The upper office runs", "The lower office runs", "The budget of the",
};

// The title and subtitle are left out on purpose: the outline starts at the first real section.
// Context and Approach appear twice without numbers, once under each of the last two sections.
const QStringList TITLED_OUTLINE{
    "1. Executive Summary @1",
    "2. Problem Statement @1",
    "2.1 Context @2",
    "2.2 Approach @2",
    "Budget @1",
    "Context @2",
    "Approach @2",
    "Monitoring and Evaluation @1",
    "Context @2",
    "Approach @2",
};

// A shape's place in this list becomes its file number, so the first is shape0.fodt and
// shape0.pdf. A new shape needs only an entry here with its document, its reading and the lines
// expected; the test loops over whatever the list holds. Expected lines are plain text, also where
// the document had to be written as markup.
std::vector<PrintedShape> printed_shapes() {
    return {
        {"two columns a narrow gutter apart", two_column_document(QStringLiteral("0.8cm")), Reading::Paragraphs,
         COLUMN_READING},
        {"two columns a wide gutter apart", two_column_document(QStringLiteral("89pt")), Reading::Paragraphs,
         COLUMN_READING},
        {"a full proposal's title and subtitle",
         titled_document(QStringLiteral("Clean Water for the Kestrel Valley"), QStringLiteral("Full proposal")),
         Reading::Outline, TITLED_OUTLINE},
        {"a concept note's title and subtitle",
         titled_document(QStringLiteral("Reading Corners for Lango Schools"), QStringLiteral("Concept note")),
         Reading::Outline, TITLED_OUTLINE},
        {"Arabic, which a word processor draws from the left",
         flat_document(heading(1, ARABIC_HEADING) + paragraph(ARABIC_SENTENCE), {}, {}),
         Reading::Texts,
         {ARABIC_HEADING, ARABIC_SENTENCE}},
        // The word processor marks the conjuncts its fonts draw without letters with the words
        // they stand for: those words are read.
        {"Devanagari and Bengali whose conjuncts are marked with their words",
         flat_document(heading(1, QStringLiteral("\u092a\u0930\u093f\u092f\u094b\u091c\u0928\u093e "
                                                 "\u0938\u093e\u0930\u093e\u0902\u0936")) +
                           paragraph(QStringLiteral("\u098f\u0987 \u09aa\u09cd\u09b0\u0995\u09b2\u09cd\u09aa"
                                                    "\u099f\u09bf \u09ac\u09be\u09b0\u09cb\u099f\u09bf "
                                                    "\u0997\u09cd\u09b0\u09be\u09ae\u09c7\u0964")),
                       {}, {}),
         Reading::Texts,
         {"\u092a\u0930\u093f\u092f\u094b\u091c\u0928\u093e \u0938\u093e\u0930\u093e\u0902\u0936",
          "\u098f\u0987 \u09aa\u09cd\u09b0\u0995\u09b2\u09cd\u09aa\u099f\u09bf \u09ac\u09be\u09b0\u09cb"
          "\u099f\u09bf \u0997\u09cd\u09b0\u09be\u09ae\u09c7\u0964"}},
        {"a list numbered I., A. and 1. by its levels",
         outline_list_document(),
         Reading::Texts,
         {"1. Objectives", "I. Improve access to safe water in the valley", "A. Repair the broken hand pumps",
          "Survey every pump with the committee", "Buy the spare parts in bulk", "Train two mechanics in each village",
          "B. Drill two new boreholes", "II. Keep the water points working"}},
        {"notes marked in the middle of a sentence",
         noted_document(),
         Reading::Texts,
         {"2. Need",
          "Half of the pumps in the valley have stood broken since the floods of 2024, and the open wells that "
          "families use instead dry up by April in most years of the decade.",
          "Note 1: District water survey, March 2025.", "Note 2: Committee minutes, May 2025."}},
        {"a budget's total rows merged across three cells",
         budget_document(),
         Reading::Tables,
         {"table:", "Item | Year 1 | Year 2 | Total", "Hand pump parts | 4,000 | 2,000 | 6,000",
          "Boreholes | 12,000 | 12,000 | 24,000", "Training | 1,500 | 1,500 | 3,000",
          "Total direct costs of the project over the two years of the grant |  |  | 33,000",
          "Grand total requested from the Harlow Foundation for both years |  |  | 33,000"}},
        {"a running header on one of two pages",
         header_on_one_page_document(),
         Reading::Furniture,
         {"header: Literacy Proposal \u00b7 Page {page}", "footer: Page {page} of {pages}"}},
    };
}

// The options of LibreOffice's PDF export: as it saves a PDF by default, and tagged, its
// structure naming every heading, list and table.
struct PdfExport {
    // Also used as the suffix of the test's name, so it must be unique within EXPORTS and made of
    // letters, digits or underscores, as GoogleTest demands.
    const char* Name;
    // Joined directly to the word pdf in the convert-to argument. It is therefore either empty,
    // which gives plain "pdf", or starts with a colon, the filter name and the filter's settings.
    const char* Options;
};

// Each entry runs the full set of shapes again, and the expected lines are the same for both: tags
// in the PDF may help the reader but must not change the result.
constexpr PdfExport EXPORTS[] = {
    {"saved", ""},
    {"tagged", R"(:writer_pdf_Export:{"UseTaggedPDF":{"type":"boolean","value":"true"}})"},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PdfExport. Without it a parameter would be printed as raw bytes.
void PrintTo(const PdfExport& Export, std::ostream* Out) {
    *Out << Export.Name;
}

class PrintedShapes : public ::testing::TestWithParam<PdfExport> {};

}  // namespace

// Works in three steps that must keep their order: write the sources, convert them together, then
// import each PDF and compare. The first two use fatal assertions, since without the PDFs there is
// nothing to compare.
TEST_P(PrintedShapes, EachShapeLandsAsTheWriterSetIt) {
    // Every shape is printed by LibreOffice's soffice from the PATH, in one start.
    TemporaryHome Home;
    // Holds the sources, the PDFs and the LibreOffice profile, and is deleted with them when the
    // test ends, so the two exports never see each other's files.
    QTemporaryDir Folder;
    const std::vector<PrintedShape> Shapes = printed_shapes();
    // A profile of its own keeps this run apart from a LibreOffice that is already open under the
    // user's profile, which could otherwise take over the call. The option wants a file URL, hence
    // the conversion from a path.
    QStringList Arguments{
        QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(Folder.filePath("profile")).toString(),
        QStringLiteral("--headless"),
        QStringLiteral("--convert-to"),
        QStringLiteral("pdf") + QString::fromUtf8(GetParam().Options),
        QStringLiteral("--outdir"),
        Folder.path()};
    for (std::size_t Index = 0; Index < Shapes.size(); ++Index) {
        // The file object lives for one turn of the loop, and its destructor flushes and closes
        // it. By the time soffice starts, the sources are complete on disk.
        QFile Source(Folder.filePath(QStringLiteral("shape%1.fodt").arg(Index)));
        ASSERT_TRUE(Source.open(QIODevice::WriteOnly));
        Source.write(Shapes[Index].Document.toUtf8());
        Arguments << Source.fileName();
    }
    QString Error;
    // All the source paths go into this one call. LibreOffice writes each PDF to the output folder
    // under the base name of its source, which the loop below counts on when it asks for
    // shape0.pdf, shape1.pdf and so on.
    run_tool(QStringLiteral("soffice"), Arguments, 300000, &Error);
    ASSERT_TRUE(Error.isEmpty()) << Error.toStdString();
    for (std::size_t Index = 0; Index < Shapes.size(); ++Index) {
        const PrintedShape& Shape = Shapes[Index];
        // The checks share one line of code, so the trace is what tells which shape failed. The
        // check does not stop the loop, and the remaining shapes are still compared.
        SCOPED_TRACE(Shape.Name);
        const ImportAnalysis Analysis = analyse_import(Folder.filePath(QStringLiteral("shape%1.pdf").arg(Index)));
        // Joined into one string per side, so a failure shows the two readings as a whole with the
        // differing lines, and a missing or extra line counts as a difference.
        EXPECT_EQ(reading_of(Analysis, Shape.What).join(u'\n').toStdString(), Shape.Expected.join(u'\n').toStdString());
    }
}

// The last argument names the runs after the export, so they end in /saved and /tagged instead of
// /0 and /1 and can be picked with a test filter.
INSTANTIATE_TEST_SUITE_P(Exports, PrintedShapes, ::testing::ValuesIn(EXPORTS),
                         [](const ::testing::TestParamInfo<PdfExport>& Info) { return std::string(Info.param.Name); });
