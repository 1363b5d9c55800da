#include <gtest/gtest.h>
#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

#include "models/proposal.h"
#include "services/document/cover_page.h"
#include "services/document/print_layout.h"
#include "services/document/template_document.h"
#include "services/exporters/docx_exporter.h"
#include "services/exporters/html_exporter.h"
#include "services/exporters/pdf_exporter.h"
#include "tests/support/docx_reader.h"
#include "tests/support/external_tool.h"
#include "tests/support/page_break_fixture.h"
#include "tests/support/pdf_reader.h"
#include "tests/support/printed_and_laid_out.h"
#include "tests/support/proposal_in_editor.h"
#include "tests/support/proposal_text.h"

// One rule for which page prints what: the Contents numbers of the PDF name the sheet each
// heading is printed on, and the Word file and the web page state the typography the PDF
// prints instead of leaving it to the reader's defaults.

namespace {

constexpr int SECTIONS = 26;

QString section_heading(int Index) {
    return QStringLiteral("Part %1 of the water plan").arg(Index);
}

// A Contents page and 26 short sections of one-line paragraphs, Padding more of them in the
// first section, which moves every later heading down by a paragraph.
Proposal sections_proposal(int Padding = 0) {
    Proposal Record;
    Record.Title = QStringLiteral("Clean Water for Twelve Villages");
    Record.DonorName = QStringLiteral("Rural Water Fund");
    Record.HeaderText = QStringLiteral("{title}\t{donor}");
    Record.FooterText = QStringLiteral("Asha Foundation");
    Record.ShowPageNumbers = true;
    QStringList Headings;
    for (int Index = 1; Index <= SECTIONS; ++Index) {
        Headings.append(section_heading(Index));
    }
    QString Html = QStringLiteral("<h1>Contents</h1>") + contents_table_html(Headings);
    for (int Index = 1; Index <= SECTIONS; ++Index) {
        Html += (Index == 1 ? QStringLiteral("<h1 style=\"page-break-before:always;\">%1</h1>")
                            : QStringLiteral("<h2>%1</h2>"))
                    .arg(Headings.at(Index - 1));
        const int Lines = 1 + Index % 4 + (Index == 1 ? Padding : 0);
        for (int Line = 1; Line <= Lines; ++Line) {
            Html += QStringLiteral("<p>The committee checks pump %1.%2 every week.</p>").arg(Index).arg(Line);
        }
    }
    Record.ContentHtml = Html;
    return Record;
}

// The sheet whose lines read Text exactly, from sheet From on; -1 when none does.
int sheet_with_line(const PdfDocumentText& Pdf, const QString& Text, int From) {
    for (int Index = From; Index < Pdf.Pages.size(); ++Index) {
        for (const PdfTextLine& Line : Pdf.Pages[Index].Lines) {
            if (Line.Text.trimmed() == Text) {
                return Index;
            }
        }
    }
    return -1;
}

// The number printed at the right of the Contents row that reads Heading, in the row's own
// line or in a line beside it.
QString contents_number(const PdfPage& Contents, const QString& Heading) {
    for (const PdfTextLine& Row : Contents.Lines) {
        const QString Text = Row.Text.trimmed();
        if (Text != Heading && !Text.startsWith(Heading + u' ')) {
            continue;
        }
        if (Text != Heading) {
            return Text.split(u' ').last();
        }
        for (const PdfTextLine& Line : Contents.Lines) {
            if (Line.Text.trimmed().toInt() > 0 && std::fabs(Line.Box.center().y() - Row.Box.center().y()) < 3.0) {
                return Line.Text.trimmed();
            }
        }
    }
    return {};
}

// The export copy laid out as the PDF lays it out; returns the content height.
double lay_out_as_printed(QTextDocument& Copy, QPrinter& Printer, const Proposal& Record) {
    Printer.setPageSize(QPageSize(QPageSize::A4));
    Printer.setPageMargins(QMarginsF(Record.MarginLeftCm * 10, Record.MarginTopCm * 10, Record.MarginRightCm * 10,
                                     Record.MarginBottomCm * 10),
                           QPageLayout::Millimeter);
    const QRectF Page = Printer.pageLayout().paintRectPixels(Printer.resolution());
    const auto [HeaderPt, FooterPt] = header_footer_heights_pt(Record);
    const double Height = Page.height() - (HeaderPt + FooterPt) * Printer.resolution() / POINTS_PER_INCH;
    Copy.documentLayout()->setPaintDevice(&Printer);
    Copy.setPageSize(QSizeF(Page.width(), Height));
    return Height;
}

}  // namespace

TEST(ExportPageRule, EveryContentsNumberIsTheSheetItsHeadingPrintsOn) {
    // The fixture holds what the rule is about: a heading whose box begins at the foot of a
    // sheet while its first line was pushed onto the next one. The first section grows a
    // paragraph at a time until a heading lands there.
    Proposal Record;
    int Pushed = 0;
    for (int Padding = 0; Padding < 40 && Pushed == 0; ++Padding) {
        Record = sections_proposal(Padding);
        const std::unique_ptr<QTextDocument> Copy = build_print_document(Record);
        QPrinter Printer(QPrinter::HighResolution);
        const double Height = lay_out_as_printed(*Copy, Printer, Record);
        for (QTextBlock Block = Copy->begin(); Block.isValid(); Block = Block.next()) {
            if (Block.blockFormat().headingLevel() == 0) continue;
            // Asking for the box lays the document out as far as the block.
            const double Top = Copy->documentLayout()->blockBoundingRect(Block).top();
            ASSERT_GT(Block.layout()->lineCount(), 0);
            const QTextLine First = Block.layout()->lineAt(0);
            const int BoxSheet = static_cast<int>(std::floor(Top / Height));
            const int LineSheet = static_cast<int>(std::floor((Top + First.y() + First.height() / 2) / Height));
            Pushed += BoxSheet != LineSheet ? 1 : 0;
            EXPECT_EQ(sheet_of_block(Block, Height), LineSheet) << Block.text().toStdString();
        }
    }
    ASSERT_GE(Pushed, 1) << "no heading's first line is pushed past its box's sheet";

    QTemporaryDir Folder;
    const QString File = Folder.filePath(QStringLiteral("proposal.pdf"));
    PdfExporter().export_proposal(Record, File);
    const PdfDocumentText Pdf = read_pdf(File);
    ASSERT_TRUE(Pdf.Error.isEmpty()) << Pdf.Error.toStdString();
    ASSERT_GE(Pdf.Pages.size(), 6);
    // Pages are counted after the cover, as the footers count them.
    const int CoverPages = cover_page_count(*build_print_document(Record));
    const PdfPage& Contents = Pdf.Pages[0];
    for (int Index = 1; Index <= SECTIONS; ++Index) {
        const QString Heading = section_heading(Index);
        const int Sheet = sheet_with_line(Pdf, Heading, 1);
        ASSERT_GE(Sheet, 1) << Heading.toStdString();
        EXPECT_EQ(contents_number(Contents, Heading).toStdString(), std::to_string(Sheet + 1 - CoverPages))
            << Heading.toStdString();
    }
}

TEST(ExportPageRule, TheWebPageDeclaresTheThemesBodyFont) {
    for (const auto& [Name, Theme] : THEMES) {
        Proposal Record = sections_proposal();
        Record.ThemeName = Name;
        QTemporaryDir Folder;
        const QString File = Folder.filePath(QStringLiteral("proposal.html"));
        HtmlExporter().export_proposal(Record, File);
        QFile Html(File);
        ASSERT_TRUE(Html.open(QIODevice::ReadOnly));
        const QString Text = QString::fromUtf8(Html.readAll());
        const qsizetype Body = Text.indexOf(QStringLiteral("<body"));
        ASSERT_GE(Body, 0);
        const QString BodyTag = Text.mid(Body, Text.indexOf(u'>', Body) - Body);
        EXPECT_TRUE(BodyTag.contains(QStringLiteral("font-family:'%1'").arg(Theme.BodyFontFamily)))
            << Name.toStdString() << ": " << BodyTag.toStdString();
        EXPECT_TRUE(BodyTag.contains(QStringLiteral("font-size:12pt")))
            << Name.toStdString() << ": " << BodyTag.toStdString();
    }
}

TEST(ExportPageRule, TheWordFileStatesTheSpacingLineAndFontOfEveryParagraph) {
    Proposal Record;
    Record.ThemeName = QStringLiteral("Classic");
    Record.ContentHtml = QStringLiteral(
        "<h1>Water for every school</h1><p>Twelve villages share four wells.</p>"
        "<h2>How the wells are kept</h2><p>A committee in each village.</p>"
        "<h3>Spare parts</h3><ul><li>Pump handles from the district store.</li></ul>"
        "<p>After the list.</p>");
    const std::unique_ptr<QTextDocument> Copy = build_print_document(Record);
    // Laid out as the Word writer lays it out: one column the text area wide, at 96 dpi.
    Copy->documentLayout()->setPaintDevice(&layout_paint_device());
    lay_out_printed_sheets(*Copy, export_content_size(Record));
    const std::unique_ptr<WordDocument> Output = build_docx(Record);
    XmlQuery Doc(Output->Main.get());
    const auto twips = [](double Px) { return QString::number(std::lround(std::max(Px, 0.0) * 72.0 / 96.0 * 20.0)); };

    const struct {
        const char* Text;
        const char* Case;
    } Cases[] = {
        {"Water for every school", "heading 1 after nothing"},
        {"Twelve villages share four wells.", "body paragraph after a heading"},
        {"How the wells are kept", "heading 2 after a paragraph"},
        {"Spare parts", "heading 3"},
        {"Pump handles from the district store.", "list item"},
        {"After the list.", "body paragraph after a list"},
    };
    for (const auto& Case : Cases) {
        const QString Text = QString::fromUtf8(Case.Text);
        QTextBlock Block = Copy->begin();
        while (Block.isValid() && Block.text() != Text) Block = Block.next();
        ASSERT_TRUE(Block.isValid()) << Case.Case;
        const QTextBlockFormat Format = Block.blockFormat();
        // Qt lets the space above a paragraph and the one below the paragraph before it
        // overlap, and so do Word and LibreOffice: each is written whole, but for the first
        // paragraph, which Qt prints at the top of the text area.
        const double Above = Block.previous().isValid() ? Format.topMargin() : 0.0;
        const QTextCharFormat Chars = Block.begin().fragment().charFormat();

        const QString Paragraph = QStringLiteral("//w:body/w:p[.='%1']").arg(Text);
        ASSERT_EQ(Doc.count(Paragraph), 1) << Case.Case;
        const auto value = [&](const QString& Path) {
            return Doc.text(QStringLiteral("string(%1/%2)").arg(Paragraph, Path));
        };
        EXPECT_EQ(value(QStringLiteral("w:pPr/w:spacing/@w:before")), twips(Above)) << Case.Case;
        EXPECT_EQ(value(QStringLiteral("w:pPr/w:spacing/@w:after")), twips(Format.bottomMargin())) << Case.Case;
        ASSERT_EQ(Format.lineHeightType(), QTextBlockFormat::ProportionalHeight) << Case.Case;
        // The printed line's height as a multiple of the font's own line: the format's
        // percentage alone misses it by a fraction of a point a line.
        ASSERT_GT(Block.layout()->lineCount(), 0) << Case.Case;
        const double PrintedPt = Block.layout()->lineAt(0).height() * Format.lineHeight() / 100.0 * 0.75;
        QImage Fine(1, 1, QImage::Format_RGB32);
        Fine.setDotsPerMeterX(static_cast<int>(std::lround(1200 / 0.0254)));
        Fine.setDotsPerMeterY(static_cast<int>(std::lround(1200 / 0.0254)));
        const double FontPt = QFontMetricsF(Chars.font(), &Fine).height() * 72.0 / 1200.0;
        EXPECT_NEAR(value(QStringLiteral("w:pPr/w:spacing/@w:line")).toDouble() / 240.0 * FontPt, PrintedPt, 0.05)
            << Case.Case;
        EXPECT_EQ(value(QStringLiteral("w:pPr/w:spacing/@w:lineRule")), QStringLiteral("auto")) << Case.Case;
        EXPECT_EQ(value(QStringLiteral("w:r/w:rPr/w:rFonts/@w:ascii")), Chars.fontFamilies().toStringList().value(0))
            << Case.Case;
        EXPECT_EQ(value(QStringLiteral("w:r/w:rPr/w:sz/@w:val")),
                  QString::number(static_cast<int>(Chars.fontPointSize() * 2)))
            << Case.Case;
    }
    // And the style a paragraph without its own values falls back on is the printed one.
    XmlQuery Styles(Output->Styles.get());
    EXPECT_EQ(Styles.text(QStringLiteral("string(//w:style[@w:styleId='Normal']/w:pPr/w:spacing/@w:line)")),
              QString::number(std::lround(LINE_HEIGHT_PERCENT * 2.4)));
}

TEST(ExportPageRule, TheWordFileKeepsTheSpaceQtGivesPictureLinesAndTableRows) {
    Proposal Record;
    Record.ContentHtml = QStringLiteral(
                             "<p>Before the map.</p><p><img src=\"%1\" width=\"480\" height=\"300\"></p>"
                             "<h2>After the map</h2><table border=\"1\" cellpadding=\"4\">"
                             "<tr><td>Pumps</td><td>12</td></tr><tr><td>Kits</td><td>48</td></tr></table>")
                             .arg(proposal_fixture::picture_uri());
    const std::unique_ptr<WordDocument> Output = build_docx(Record);
    XmlQuery Doc(Output->Main.get());
    // Qt sets a picture's line 138 % of the picture's height, the picture at its top; Word
    // sets it at the picture's height, so the rest (and the heading's space before, which
    // Qt adds below it) comes after the paragraph.
    const QString Picture = QStringLiteral("//w:body/w:p[.//w:drawing]/w:pPr/w:spacing");
    EXPECT_EQ(Doc.text(QStringLiteral("string(%1/@w:line)").arg(Picture)), "240");
    EXPECT_EQ(Doc.text(QStringLiteral("string(%1/@w:lineRule)").arg(Picture)), "auto");
    const double Below = 0.38 * 300.0 + HEADING_SPACE_BEFORE_PT * PT_TO_LAYOUT_PX;
    EXPECT_NEAR(Doc.text(QStringLiteral("string(%1/@w:after)").arg(Picture)).toDouble(), Below * 15.0, 2.0);
    // Every row at least as high as Qt's: a line of 12 pt text at 138 % and the padding.
    const QStringList Heights = Doc.texts(QStringLiteral("//w:tbl/w:tr/w:trPr/w:trHeight/@w:val"));
    ASSERT_EQ(Heights.size(), 2);
    for (const QString& Height : Heights) EXPECT_GT(Height.toInt(), (12 * 1.38 + 6) * 20);
    EXPECT_EQ(Doc.texts(QStringLiteral("//w:tbl/w:tr/w:trPr/w:trHeight/@w:hRule")),
              (QStringList{"atLeast", "atLeast"}));
}

namespace {

const QRegularExpression PAGE_LABEL(QStringLiteral("Page \\d+ of \\d+"));

// The page-number label a sheet's footer prints, "" when it prints none.
QString page_label(const PdfPage& Page) {
    for (const PdfTextLine& Line : Page.Lines) {
        const QRegularExpressionMatch Match = PAGE_LABEL.match(Line.Text);
        if (Match.hasMatch()) return Match.captured();
    }
    return {};
}

// The top of the first line that reads Text, or NaN.
double line_top(const PdfPage& Page, const QString& Text) {
    for (const PdfTextLine& Line : Page.Lines) {
        if (Line.Text.trimmed().startsWith(Text)) return Line.Box.top();
    }
    return std::nan("");
}

// The body's lines of a sheet (the strips' lines left out), top to bottom.
QList<PdfTextLine> body_lines(const PdfPage& Page, const QString& HeaderLeft, const QString& FooterLeft) {
    QList<PdfTextLine> Lines;
    for (const PdfTextLine& Line : Page.Lines) {
        const QString Text = Line.Text.trimmed();
        if (Text.isEmpty() || Text == HeaderLeft || Text == FooterLeft || PAGE_LABEL.match(Text).hasMatch() ||
            Text == QStringLiteral("Rural Water Fund")) {
            continue;
        }
        Lines.append(Line);
    }
    std::sort(Lines.begin(), Lines.end(),
              [](const PdfTextLine& A, const PdfTextLine& B) { return A.Box.top() < B.Box.top(); });
    return Lines;
}

// Each line that begins with one of Tos stands as far below the one that begins with From
// on LibreOffice's first page as on the PDF's, within NearPt.
void expect_as_far_below(const PdfDocumentText& Pdf, const PdfDocumentText& Office, const QString& From,
                         const QStringList& Tos, double NearPt) {
    ASSERT_FALSE(Pdf.Pages.isEmpty());
    ASSERT_FALSE(Office.Pages.isEmpty());
    const auto span = [&From](const PdfPage& Page, const QString& To) {
        return line_top(Page, To) - line_top(Page, From);
    };
    for (const QString& To : Tos) {
        EXPECT_NEAR(span(Office.Pages.first(), To), span(Pdf.Pages.first(), To), NearPt) << To.toStdString();
    }
}

// The body's lines of LibreOffice's first page (a footer of "Asha Foundation" left out) read
// as the PDF's, word for word, and the PDF's are at least MinLines.
void expect_first_page_lines_alike(const PdfDocumentText& Pdf, const PdfDocumentText& Office, qsizetype MinLines) {
    const auto texts = [](const PdfPage& Page) {
        QStringList Texts;
        for (const PdfTextLine& Line : body_lines(Page, QString(), QStringLiteral("Asha Foundation"))) {
            Texts.append(Line.Text.simplified());
        }
        return Texts;
    };
    ASSERT_FALSE(Pdf.Pages.isEmpty());
    ASSERT_FALSE(Office.Pages.isEmpty());
    const QStringList Printed = texts(Pdf.Pages.first());
    ASSERT_GE(Printed.size(), MinLines) << Printed.join(u'\n').toStdString();
    EXPECT_EQ(texts(Office.Pages.first()), Printed);
}

}  // namespace

TEST(ExportPageRule, LibreOfficePrintsTheWordFileOnAsManyPagesAsThePdf) {
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()) GTEST_SKIP() << "soffice is not installed";
    const QString DataDir = QStringLiteral(TALLOWMERE_TEST_DATA_DIR);
    Proposal Fifty = proposal_fixture::five_page_proposal(DataDir);
    Fifty.ContentHtml = proposal_fixture::fifty_page_html(DataDir);
    // The sections alone, without a cover or a Contents page, and margins that differ top
    // and bottom.
    Proposal Sections = sections_proposal();
    Sections.ContentHtml = Sections.ContentHtml.mid(Sections.ContentHtml.indexOf(QStringLiteral("<h1 style")));
    Sections.ContentHtml.replace(QStringLiteral(" style=\"page-break-before:always;\""), QString());
    // Without a cover the Word file opens with the title, which the PDF does not print.
    Sections.Title.clear();
    Sections.HeaderText = QStringLiteral("Water plan\t{donor}");
    Sections.MarginTopCm = 1.8;
    Sections.MarginBottomCm = 3.2;
    const struct {
        const char* Name;
        Proposal Record;
        int CoverPages;
        QString HeaderLeft;
    } Cases[] = {
        {"five pages with a cover", proposal_fixture::five_page_proposal(DataDir), 1, Fifty.Title},
        {"fifty pages with a cover and pictures", Fifty, 1, Fifty.Title},
        {"sections without a cover", Sections, 0, QStringLiteral("Water plan")},
    };
    // A millimetre and a half, in points: LibreOffice's lines land within this of the PDF's.
    constexpr double NEAR_PT = 4.25;
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        QTemporaryDir Folder;
        const auto [Pdf, Office] = printed_and_laid_out(Case.Record, Folder);
        ASSERT_TRUE(Pdf.Error.isEmpty()) << Pdf.Error.toStdString();
        ASSERT_TRUE(Office.Error.isEmpty()) << Office.Error.toStdString();

        ASSERT_EQ(Office.Pages.size(), Pdf.Pages.size());
        const QString& HeaderLeft = Case.HeaderLeft;
        const QString FooterLeft = Case.Record.FooterText;
        int SameStart = 0;
        for (int Index = 0; Index < Pdf.Pages.size(); ++Index) {
            SCOPED_TRACE(Index);
            const PdfPage& Printed = Pdf.Pages.at(Index);
            const PdfPage& Rendered = Office.Pages.at(Index);
            // The footer's label: none on the cover, then the PDF's "Page N of M", counted
            // after the cover.
            EXPECT_EQ(page_label(Rendered), page_label(Printed));
            if (Index < Case.CoverPages) {
                EXPECT_TRUE(std::isnan(line_top(Rendered, HeaderLeft))) << "a header on the cover";
                EXPECT_TRUE(page_label(Printed).isEmpty());
                continue;
            }
            EXPECT_EQ(page_label(Printed), QStringLiteral("Page %1 of %2")
                                               .arg(Index + 1 - Case.CoverPages)
                                               .arg(Pdf.Pages.size() - Case.CoverPages));
            // The strips' text where the PDF prints it.
            EXPECT_NEAR(line_top(Rendered, HeaderLeft), line_top(Printed, HeaderLeft), NEAR_PT);
            EXPECT_NEAR(line_top(Rendered, FooterLeft), line_top(Printed, FooterLeft), NEAR_PT);
            // A page that starts with the same line sets its lines at the same heights.
            const QList<PdfTextLine> PrintedBody = body_lines(Printed, HeaderLeft, FooterLeft);
            const QList<PdfTextLine> RenderedBody = body_lines(Rendered, HeaderLeft, FooterLeft);
            if (PrintedBody.isEmpty() || RenderedBody.isEmpty() ||
                PrintedBody.first().Text.trimmed() != RenderedBody.first().Text.trimmed()) {
                continue;
            }
            ++SameStart;
            // And ends with the same line, so widows, orphans and cells wrap alike; a heading
            // at the foot of a PDF page is left to the rule that keeps headings with their text.
            if (!PrintedBody.last().Font.contains(QStringLiteral("Bold"))) {
                EXPECT_EQ(RenderedBody.last().Text.trimmed(), PrintedBody.last().Text.trimmed());
            }
            for (const PdfTextLine& Line : PrintedBody) {
                const QString Text = Line.Text.trimmed();
                const auto same_text = [&](const PdfTextLine& Other) { return Other.Text.trimmed() == Text; };
                const auto Match = std::find_if(RenderedBody.cbegin(), RenderedBody.cend(), same_text);
                if (Match == RenderedBody.cend() ||
                    std::count_if(PrintedBody.cbegin(), PrintedBody.cend(), same_text) > 1 ||
                    std::count_if(RenderedBody.cbegin(), RenderedBody.cend(), same_text) > 1) {
                    continue;
                }
                EXPECT_NEAR(Match->Box.top(), Line.Box.top(), NEAR_PT) << Text.toStdString();
            }
        }
        // Every page after the cover begins with the same line: headings are kept with their
        // text alike.
        EXPECT_EQ(SameStart, Pdf.Pages.size() - Case.CoverPages);
    }
}

namespace {

// Sections of one heading and one paragraph of five lines or so, Padding one-line
// paragraphs at the start, which move every heading down by a line.
Proposal kept_heading_proposal(int Padding) {
    Proposal Record;
    Record.Title = QStringLiteral("Clean Water for Twelve Villages");
    Record.FooterText = QStringLiteral("Asha Foundation");
    QString Html = QStringLiteral("<h1>Water plan</h1>");
    for (int Line = 1; Line <= Padding; ++Line) {
        Html += QStringLiteral("<p>The district office keeps record %1.</p>").arg(Line);
    }
    for (int Index = 1; Index <= SECTIONS; ++Index) {
        Html += QStringLiteral("<h2>%1</h2><p>").arg(section_heading(Index));
        for (int Sentence = 1; Sentence <= 5; ++Sentence) {
            Html += QStringLiteral(
                        "The committee of village %1 checks every pump and every tap of its scheme "
                        "once a week (visit %2). ")
                        .arg(Index)
                        .arg(Sentence);
        }
        Html += QStringLiteral("</p>");
    }
    Record.ContentHtml = Html;
    return Record;
}

// Whether a heading of Record's print copy begins a sheet though it and the first line
// of the paragraph after it would have fitted at the foot of the sheet before: the
// sheets keep a heading with the whole paragraph it opens.
bool has_heading_kept_with_its_paragraph(const Proposal& Record) {
    const std::unique_ptr<QTextDocument> Copy = build_print_document(Record);
    Copy->documentLayout()->setPaintDevice(&layout_paint_device());
    const QSizeF Content = export_content_size(Record);
    const PageMap Sheets = lay_out_printed_sheets(*Copy, Content);
    for (QTextBlock Block = Copy->begin(); Block.isValid(); Block = Block.next()) {
        const int Sheet = Sheets.sheet_of_block(Block);
        const QTextBlock Next = Block.next();
        if (Block.blockFormat().headingLevel() == 0 || Sheet == 0 || !Next.isValid() ||
            Next.layout()->lineCount() < 2) {
            continue;
        }
        const double Top = Copy->documentLayout()->blockBoundingRect(Block).top() + Block.layout()->lineAt(0).y();
        const QTextLine First = Next.layout()->lineAt(0);
        const double FirstBottom = Copy->documentLayout()->blockBoundingRect(Next).top() + First.y() + First.height();
        if (std::fabs(Sheets.start_of(Sheet) - Top) < 1.0 &&
            FirstBottom - Sheets.start_of(Sheet - 1) < Content.height() - 1.0) {
            return true;
        }
    }
    return false;
}

// Sections of a heading and three one-line paragraphs, each followed by a blank line, and
// in every fifth section a table with a blank line after it too.
Proposal blank_lines_proposal() {
    Proposal Record;
    Record.Title = QStringLiteral("Clean Water for Twelve Villages");
    Record.FooterText = QStringLiteral("Asha Foundation");
    const QString Blank = QStringLiteral("<p style=\"-qt-paragraph-type:empty;\"><br /></p>");
    QString Html = QStringLiteral("<h1>Water plan</h1>");
    for (int Index = 1; Index <= SECTIONS; ++Index) {
        Html += QStringLiteral("<h2>%1</h2>").arg(section_heading(Index));
        for (int Line = 1; Line <= 3; ++Line) {
            Html += QStringLiteral("<p>The committee of village %1 checks pump %2.</p>").arg(Index).arg(Line) + Blank;
        }
        if (Index % 5 == 0) {
            Html += QStringLiteral("<table border=\"1\" cellpadding=\"4\"><tr><td>Pumps</td><td>%1</td></tr></table>")
                        .arg(Index) +
                    Blank + Blank;
        }
    }
    Record.ContentHtml = Html;
    return Record;
}

}  // namespace

TEST(ExportPageRule, LibreOfficeSetsEachHeadingOfTheWordFileOnThePageThePdfPrintsItOn) {
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()) GTEST_SKIP() << "soffice is not installed";
    // The first section grows a line at a time until a heading is moved on with its
    // paragraph where Word's own rule, keeping a heading with the first line after it,
    // would leave it at the foot of the page.
    Proposal Kept;
    bool IsFound = false;
    for (int Padding = 0; Padding < 40 && !IsFound; ++Padding) {
        Kept = kept_heading_proposal(Padding);
        IsFound = has_heading_kept_with_its_paragraph(Kept);
    }
    ASSERT_TRUE(IsFound) << "no heading is moved on with its paragraph";
    const struct {
        const char* Name;
        Proposal Record;
    } Cases[] = {
        {"a heading moved on with its paragraph", Kept},
        {"blank lines between paragraphs and after tables", blank_lines_proposal()},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        QTemporaryDir Folder;
        const auto [Pdf, Office] = printed_and_laid_out(Case.Record, Folder);
        ASSERT_TRUE(Pdf.Error.isEmpty()) << Pdf.Error.toStdString();
        ASSERT_TRUE(Office.Error.isEmpty()) << Office.Error.toStdString();
        for (int Index = 1; Index <= SECTIONS; ++Index) {
            const QString Heading = section_heading(Index);
            EXPECT_EQ(sheet_with_line(Office, Heading, 0), sheet_with_line(Pdf, Heading, 0)) << Heading.toStdString();
        }
        EXPECT_EQ(Office.Pages.size(), Pdf.Pages.size());
    }
}

TEST(ExportPageRule, TablesStandInTheWordFileWhereThePdfPrintsThem) {
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()) GTEST_SKIP() << "soffice is not installed";
    // A table of twelve rows whose cells state no spacing of their own (a word processor
    // gives their paragraphs the body's space after, which Qt leaves out of a cell), between
    // paragraphs, and a second table before a heading. Qt sets a table right below the lines
    // of the paragraph above it, its cells' text inside their padding, and what follows it
    // below the space Qt's own paragraph after a table keeps.
    Proposal Record;
    Record.FooterText = QStringLiteral("Asha Foundation");
    QString Html = QStringLiteral(
        "<h1>Water plan</h1><p>The costs of the pumps.</p>"
        "<table border=\"1\" cellpadding=\"4\" cellspacing=\"0\">");
    for (int Row = 1; Row <= 12; ++Row) {
        Html += QStringLiteral("<tr><td>Pump part %1</td><td>%2</td></tr>").arg(Row).arg(Row * 150);
    }
    Record.ContentHtml =
        Html + QStringLiteral(
                   "</table><p>After the table.</p><table border=\"1\" cellpadding=\"6\" "
                   "cellspacing=\"0\"><tr><td>Tanks</td><td>4</td></tr></table><h2>The next part</h2>");
    QTemporaryDir Folder;
    const auto [Pdf, Office] = printed_and_laid_out(Record, Folder);
    ASSERT_TRUE(Pdf.Error.isEmpty()) << Pdf.Error.toStdString();
    ASSERT_TRUE(Office.Error.isEmpty()) << Office.Error.toStdString();
    // From the paragraph above the first table to each line below it.
    expect_as_far_below(Pdf, Office, QStringLiteral("The costs of the pumps."),
                        {QStringLiteral("Pump part 2"), QStringLiteral("Pump part 12"),
                         QStringLiteral("After the table."), QStringLiteral("Tanks"), QStringLiteral("The next part")},
                        1.5);
}

TEST(ExportPageRule, AParagraphRightAfterATableStandsWithoutItsSpaceAboveInBothFiles) {
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()) GTEST_SKIP() << "soffice is not installed";
    // An import kept as it was, whose picture stood in a table's last cell: the import sets
    // it right after its table, in a paragraph with a space above of its own, which Qt leaves
    // out there. Then a paragraph after a table with text in its last cell, as a check that
    // the space Qt does keep there stays.
    Proposal Record;
    Record.PreserveSourceFormatting = true;
    Record.ContentHtml =
        QStringLiteral(
            "<p style=\"margin:0\">Site photos of the project.</p><table border=\"1\" cellpadding=\"6\" "
            "cellspacing=\"0\" width=\"100%\"><tr><td>Site photo from Barmer district</td><td></td></tr></table>"
            "<p align=\"center\" style=\"margin-top:24px\"><img src=\"") +
        proposal_fixture::png_data_uri() +
        QStringLiteral(
            "\" width=\"192\" height=\"144\"></p><p>Below the picture.</p><table border=\"1\" cellpadding=\"6\" "
            "cellspacing=\"0\"><tr><td>Tanks</td><td>4</td></tr></table><p style=\"margin-top:24px\">After the "
            "tanks.</p>");
    QTemporaryDir Folder;
    const auto [Pdf, Office] = printed_and_laid_out(Record, Folder);
    ASSERT_TRUE(Pdf.Error.isEmpty()) << Pdf.Error.toStdString();
    ASSERT_TRUE(Office.Error.isEmpty()) << Office.Error.toStdString();
    expect_as_far_below(
        Pdf, Office, QStringLiteral("Site photos of the project."),
        {QStringLiteral("Below the picture."), QStringLiteral("Tanks"), QStringLiteral("After the tanks.")}, 1.5);
}

TEST(ExportPageRule, TheWordFileEndsEveryLineWhereThePdfEndsIt) {
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()) GTEST_SKIP() << "soffice is not installed";
    // Words whose letters the type sets closer in pairs ("Wa", "To", "Va", "Ye"): a line of
    // them is some points shorter kerned, as Qt sets every line, than not.
    Proposal Record;
    Record.FooterText = QStringLiteral("Asha Foundation");
    QString Words;
    for (int Index = 0; Index < 24; ++Index) {
        Words += QStringLiteral("Water To Valley Yes AVA Tawa %1. ").arg(Index + 1);
    }
    Record.ContentHtml = QStringLiteral("<h1>Water plan</h1><p>%1</p>").arg(Words.trimmed());
    QTemporaryDir Folder;
    const auto [Pdf, Office] = printed_and_laid_out(Record, Folder);
    ASSERT_TRUE(Pdf.Error.isEmpty()) << Pdf.Error.toStdString();
    ASSERT_TRUE(Office.Error.isEmpty()) << Office.Error.toStdString();
    expect_first_page_lines_alike(Pdf, Office, 8);
}

TEST(ExportPageRule, ATablesTextStandsInTheWordFileAtThePdfsSize) {
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()) GTEST_SKIP() << "soffice is not installed";
    // An import kept as it was, whose cells' text states no size of its own: the body's
    // type, in the PDF as in the Word file, so each cell's lines end on the same words.
    Proposal Record;
    Record.PreserveSourceFormatting = true;
    Record.FooterText = QStringLiteral("Asha Foundation");
    Record.ContentHtml = QStringLiteral(
        "<h1>Site visits</h1><p>The photos of the visits.</p><table border=\"1\" cellspacing=\"0\" cellpadding=\"6\" "
        "width=\"100%\"><tr><td width=\"40%\">Site photo from Kestrel Valley and the lakeshore villages</td>"
        "<td width=\"60%\">Taken by the water committee in March</td></tr></table>");
    QTemporaryDir Folder;
    const auto [Pdf, Office] = printed_and_laid_out(Record, Folder);
    ASSERT_TRUE(Pdf.Error.isEmpty()) << Pdf.Error.toStdString();
    ASSERT_TRUE(Office.Error.isEmpty()) << Office.Error.toStdString();
    expect_first_page_lines_alike(Pdf, Office, 5);
}

TEST(ExportPageRule, AHeadingSizedByItsLevelKeepsItsLineInTheWordFile) {
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()) GTEST_SKIP() << "soffice is not installed";
    // An import kept as it was: its headings take their size from their level, not from a
    // size of their own, and their line is measured in that size.
    Proposal Record;
    Record.PreserveSourceFormatting = true;
    Record.ContentHtml = QStringLiteral(
        "<h1>Reporting in Barmer district</h1><p>We will support young women in Tillaberi.</p>"
        "<h2>Field visits</h2><p>We will train households in Upper Marsabit.</p>");
    QTemporaryDir Folder;
    const auto [Pdf, Office] = printed_and_laid_out(Record, Folder);
    ASSERT_TRUE(Pdf.Error.isEmpty()) << Pdf.Error.toStdString();
    ASSERT_TRUE(Office.Error.isEmpty()) << Office.Error.toStdString();
    expect_as_far_below(
        Pdf, Office, QStringLiteral("Reporting in Barmer district"),
        {QStringLiteral("We will support"), QStringLiteral("Field visits"), QStringLiteral("We will train")}, 1.5);
}

TEST(ExportPageRule, AHeadingOverAParagraphLongerThanAPageStaysWithItsFirstLinesInBothFiles) {
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()) GTEST_SKIP() << "soffice is not installed";
    // Two thirds of the first page, then a heading over a paragraph of about a page and a
    // half, which no page holds whole below its heading: the heading stays at the foot of
    // the first page over the paragraph's first lines, in the PDF as in the Word file
    // (asked to keep such a paragraph whole, Word and LibreOffice would move it on alone).
    Proposal Record;
    Record.FooterText = QStringLiteral("Asha Foundation");
    QString Html = QStringLiteral("<h1>Water plan</h1>");
    for (int Line = 1; Line <= 11; ++Line) {
        Html += QStringLiteral("<p>The district office keeps record %1.</p>").arg(Line);
    }
    Html += QStringLiteral("<h2>%1</h2><p>").arg(section_heading(1));
    for (int Sentence = 1; Sentence <= 60; ++Sentence) {
        Html +=
            QStringLiteral("The committee of village %1 keeps its well clean and collects a small fee. ").arg(Sentence);
    }
    Record.ContentHtml = Html + QStringLiteral("</p>");
    QTemporaryDir Folder;
    const auto [Pdf, Office] = printed_and_laid_out(Record, Folder);
    ASSERT_TRUE(Pdf.Error.isEmpty()) << Pdf.Error.toStdString();
    ASSERT_TRUE(Office.Error.isEmpty()) << Office.Error.toStdString();
    for (const auto& [Name, Printed] : {std::pair{"the PDF", &Pdf}, std::pair{"LibreOffice", &Office}}) {
        SCOPED_TRACE(Name);
        EXPECT_EQ(sheet_with_line(*Printed, section_heading(1), 0), 0);
        ASSERT_FALSE(Printed->Pages.isEmpty());
        EXPECT_FALSE(Printed->Pages.first().lines_containing(QStringLiteral("village 1 keeps")).isEmpty());
    }
}

namespace {

// The sheets on which some line holds Needle.
std::set<int> sheets_holding(const PdfDocumentText& Pdf, const QString& Needle) {
    std::set<int> Sheets;
    for (int Index = 0; Index < Pdf.Pages.size(); ++Index) {
        if (!Pdf.Pages[Index].lines_containing(Needle).isEmpty()) {
            Sheets.insert(Index);
        }
    }
    return Sheets;
}

}  // namespace

// Where every line simply moves on as it would cross a sheet's edge, one proposal leaves a
// heading at the foot of a sheet and another cuts a table row in two. The PDF prints the
// heading on the sheet of its text, the Contents names that sheet, and every row prints
// whole on one sheet.
TEST(ExportPageRule, AHeadingPrintsWithItsTextAndARowPrintsWhole) {
    using namespace page_break_fixture;
    for (const Case Wanted : {Case::HeadingAtFoot, Case::RowAcrossEdge}) {
        const std::optional<Proposal> Record = proposal_for(Wanted, false);
        ASSERT_TRUE(Record.has_value()) << "no padding shows case " << static_cast<int>(Wanted);
        QTemporaryDir Folder;
        const QString File = Folder.filePath(QStringLiteral("proposal.pdf"));
        PdfExporter().export_proposal(*Record, File);
        const PdfDocumentText Pdf = read_pdf(File);
        ASSERT_TRUE(Pdf.Error.isEmpty()) << Pdf.Error.toStdString();

        const int HeadingSheet = sheet_with_line(Pdf, BUDGET_HEADING, 1);
        ASSERT_GE(HeadingSheet, 1);
        EXPECT_EQ(sheets_holding(Pdf, BUDGET_TEXT), std::set<int>{HeadingSheet});
        if (Wanted == Case::HeadingAtFoot) {
            // The heading moved on: the text before it stays on the sheet before.
            EXPECT_EQ(sheets_holding(Pdf, VILLAGES_TEXT), std::set<int>{HeadingSheet - 1});
        }
        const int CoverPages = cover_page_count(*build_print_document(*Record));
        EXPECT_EQ(contents_number(Pdf.Pages[0], BUDGET_HEADING).toStdString(),
                  std::to_string(HeadingSheet + 1 - CoverPages));
        for (int Row = 1; Row <= BUDGET_ROWS; ++Row) {
            std::set<int> Sheets;
            for (const QString& Line : row_lines(Row)) {
                Sheets.merge(sheets_holding(Pdf, Line));
            }
            EXPECT_EQ(Sheets.size(), 1u) << "row " << Row << " of case " << static_cast<int>(Wanted);
        }
    }
}

// Word and LibreOffice lay the file out themselves: they are told to keep every heading with
// the paragraph after it and every table row on one page.
TEST(ExportPageRule, TheWordFileKeepsHeadingsWithTheirTextAndRowsWhole) {
    const std::optional<Proposal> Record =
        page_break_fixture::proposal_for(page_break_fixture::Case::HeadingAtFoot, false);
    ASSERT_TRUE(Record.has_value());
    const std::unique_ptr<WordDocument> Output = build_docx(*Record);
    XmlQuery Doc(Output->Main.get());
    const QString Headings = QStringLiteral("//w:body/w:p[starts-with(w:pPr/w:pStyle/@w:val, 'Heading')]");
    ASSERT_GE(Doc.count(Headings), 5);
    EXPECT_EQ(Doc.count(Headings + QStringLiteral("[w:pPr/w:keepNext]")), Doc.count(Headings));
    EXPECT_EQ(Doc.count(QStringLiteral("//w:body/w:p[w:pPr/w:keepNext][not(starts-with(w:pPr/w:pStyle/@w:val, "
                                       "'Heading'))]")),
              0);
    const QString Rows = QStringLiteral("//w:tbl/w:tr");
    ASSERT_GE(Doc.count(Rows), page_break_fixture::BUDGET_ROWS);
    EXPECT_EQ(Doc.count(Rows + QStringLiteral("[w:trPr/w:cantSplit]")), Doc.count(Rows));
    // The row's properties come before its cells, as the schema orders them.
    EXPECT_EQ(Doc.count(Rows + QStringLiteral("[*[1][self::w:trPr]]")), Doc.count(Rows));
}
