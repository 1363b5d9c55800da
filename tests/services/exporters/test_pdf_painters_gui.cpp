#include <gtest/gtest.h>
#include <mupdf/fitz.h>
#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>

#include "models/proposal.h"
#include "services/document/template_document.h"
#include "services/exporters/export_factory.h"
#include "services/exporters/pdf_exporter.h"
#include "services/exporters/pdf_join.h"
#include "tests/support/pdf_reader.h"
#include "tests/support/proposal_text.h"

// A long proposal's PDF laid out in parts by several threads at once and painted by one
// writer: it must print what one painter prints, page for page.

namespace {

const QString DATA_DIR = QStringLiteral(TALLOWMERE_TEST_DATA_DIR);

// Every link of the PDF at Path as "page: address", in page order.
QStringList pdf_links(const QString& Path) {
    const QByteArray FileName = QFile::encodeName(Path);
    // Filled inside the MuPDF calls, read after them: no C++ object is made between them.
    static char Found[16384];
    std::size_t Used = 0;
    Found[0] = '\0';
    fz_context* Ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    if (Ctx == nullptr) {
        return {};
    }
    fz_document* Document = nullptr;
    fz_page* Page = nullptr;
    fz_link* Links = nullptr;
    fz_var(Document);
    fz_var(Page);
    fz_var(Links);
    fz_try(Ctx) {
        fz_register_document_handlers(Ctx);
        Document = fz_open_document(Ctx, FileName.constData());
        const int Count = fz_count_pages(Ctx, Document);
        for (int Index = 0; Index < Count; ++Index) {
            Page = fz_load_page(Ctx, Document, Index);
            Links = fz_load_links(Ctx, Page);
            for (const fz_link* Link = Links; Link != nullptr; Link = Link->next) {
                const int Written =
                    std::snprintf(Found + Used, sizeof(Found) - Used, "%d: %s\n", Index, Link->uri ? Link->uri : "");
                Used = std::min(sizeof(Found) - 1, Used + static_cast<std::size_t>(std::max(Written, 0)));
            }
            fz_drop_link(Ctx, Links);
            Links = nullptr;
            fz_drop_page(Ctx, Page);
            Page = nullptr;
        }
    }
    fz_always(Ctx) {
        fz_drop_link(Ctx, Links);
        fz_drop_page(Ctx, Page);
        fz_drop_document(Ctx, Document);
    }
    fz_catch(Ctx) {
        Used = 0;
        Found[0] = '\0';
    }
    fz_drop_context(Ctx);
    return QString::fromUtf8(Found, static_cast<qsizetype>(Used)).split(u'\n', Qt::SkipEmptyParts);
}

// The fifty-page proposal (cover, Contents, lists, tables and pictures) with a funder's link
// near its end.
Proposal fifty_page_proposal() {
    Proposal Record = proposal_fixture::five_page_proposal(DATA_DIR);
    Record.ContentHtml = proposal_fixture::fifty_page_html(DATA_DIR);
    const qsizetype End = Record.ContentHtml.lastIndexOf(QStringLiteral("</p>"));
    Record.ContentHtml.insert(
        End, QStringLiteral(" See the <a href=\"https://water.example.org/annex?round=3\">call's annex</a>."));
    return Record;
}

// The five-page text repeated Repeats times under one cover and Contents.
Proposal repeated_proposal(int Repeats) {
    Proposal Record = proposal_fixture::five_page_proposal(DATA_DIR);
    Record.ContentHtml = proposal_fixture::long_proposal_html(Record.ContentHtml, Repeats);
    return Record;
}

// A proposal as an NGO sends one, stored as the editor stores it: a cover, a Contents table
// of every heading, headed sections each opening a sheet (lists, a budget table, sub-headings
// the Contents lists too, a section that runs on without a break, a heading named twice),
// and annexes, the last opened by a note that is no heading. ContentsLast puts the Contents
// at the end instead.
Proposal ngo_proposal(bool ContentsLast = false) {
    const QString Sentence = QStringLiteral(
        "The Kestrel Valley Water Trust will drill and fit boreholes in the villages of Khed block, train "
        "caretakers from each village committee and test the water every quarter with the district laboratory. ");
    const auto Paragraphs = [&Sentence](int Count) {
        QString Html;
        for (int Index = 0; Index < Count; ++Index) {
            Html += QStringLiteral("<p>") + Sentence.repeated(2 + Index % 3) + QStringLiteral("</p>");
        }
        return Html;
    };
    const QString Bullets = QStringLiteral(
        "<ul><li>Drill twelve deep tube wells with hand pumps.</li><li>Train two caretakers per village.</li>"
        "<li>Test every well each quarter and post the results.</li></ul>");
    const QString Budget = QStringLiteral(
        "<table border=\"1\" cellspacing=\"0\" cellpadding=\"6\" width=\"100%\"><tr><td><b>Item</b></td>"
        "<td><b>Units</b></td><td><b>Cost per unit (INR)</b></td><td><b>Total (INR)</b></td></tr>"
        "<tr><td>Tube wells with hand pumps</td><td>12</td><td>1,85,000</td><td>22,20,000</td></tr>"
        "<tr><td>Caretaker training</td><td>24</td><td>12,500</td><td>3,00,000</td></tr>"
        "<tr><td>Water testing kits</td><td>48</td><td>4,000</td><td>1,92,000</td></tr>"
        "<tr><td><b>Total</b></td><td></td><td></td><td><b>27,12,000</b></td></tr></table>");
    QStringList Headings;
    QString Sections;
    const QString Break = QStringLiteral(" style=\"page-break-before:always\"");
    for (int Section = 1; Section <= 14; ++Section) {
        const QString Name = Section == 4 ? QStringLiteral("4. Budget")
                             : Section == 9
                                 ? QStringLiteral("9. Sustainability and exit")
                                 : QStringLiteral("%1. Objective %1: safe water for the villages").arg(Section);
        Headings << Name;
        // The sixth section runs on below the fifth.
        Sections += QStringLiteral("<h1%1>%2</h1>").arg(Section == 6 ? QString() : Break, Name);
        Sections += Paragraphs(3 + Section % 4) + Bullets;
        const QString Sub = QStringLiteral("%1.1 Activities and timeline").arg(Section);
        Headings << Sub;
        Sections += QStringLiteral("<h2>%1</h2>").arg(Sub) + Paragraphs(2 + Section % 3);
        if (Section % 3 == 1) {
            Sections += Budget + Paragraphs(1);
        }
    }
    Headings << QStringLiteral("Annex A: Budget") << QStringLiteral("Annex B: Letters of support");
    Sections += QStringLiteral("<h1%1>Annex A: Budget</h1>").arg(Break) + Budget + Budget + Paragraphs(2);
    // Named as the fourth section: the Contents row finds the first.
    Sections += QStringLiteral("<h2>4. Budget</h2>") + Paragraphs(1);
    Sections += QStringLiteral("<p%1><i>Letters from the district water office follow.</i></p>").arg(Break);
    Sections += QStringLiteral("<h1>Annex B: Letters of support</h1>") + Paragraphs(4);
    const QString Cover = QStringLiteral(
        "<p align=\"center\" style=\"font-size:24pt\"><b>Safe Water for the Kestrel Valley</b></p>"
        "<p align=\"center\">A proposal to the Rural Water Fund</p><p align=\"center\">Kestrel Valley Water "
        "Trust, Khed</p><p align=\"center\">March 2026</p>");
    const QString Contents = QStringLiteral("<h1%1>Contents</h1>").arg(Break) + contents_table_html(Headings);
    QTextDocument Document;
    Document.setHtml(ContentsLast ? Cover + Sections + Contents : Cover + Contents + Sections);
    Proposal Record = proposal_fixture::five_page_proposal(DATA_DIR);
    Record.Title = QStringLiteral("Safe Water for the Kestrel Valley");
    Record.FooterText = QStringLiteral("Kestrel Valley Water Trust");
    Record.ContentHtml = Document.toHtml();
    return Record;
}

// The number the Contents page prints beside Heading; 0 when the row is not found.
int contents_number(const PdfPage& Page, const QString& Heading) {
    for (const PdfTextLine& Row : Page.Lines) {
        if (Row.Text.trimmed() != Heading) {
            continue;
        }
        for (const PdfTextLine& Cell : Page.Lines) {
            const bool IsBeside = std::abs(Cell.Box.center().y() - Row.Box.center().y()) < 2.0;
            if (IsBeside && Cell.Box.left() > Row.Box.right() && Cell.Text.trimmed().toInt() > 0) {
                return Cell.Text.trimmed().toInt();
            }
        }
    }
    return 0;
}

QString export_pdf(const Proposal& Record, int Painters, const QTemporaryDir& Dir) {
    const QString Path = Dir.filePath(QStringLiteral("painters-%1.pdf").arg(Painters));
    PdfExporter(Painters).export_proposal(Record, Path);
    return Path;
}

// A one-page PDF as Qt writes it, printing Text, with a link to Link when one is given.
QByteArray one_page_pdf(const QString& Text, const QString& Link = {}) {
    QByteArray Pdf;
    QBuffer Out(&Pdf);
    Out.open(QIODevice::WriteOnly);
    QPdfWriter Writer(&Out);
    Writer.setTitle(Text);
    QTextDocument Document;
    Document.setHtml(Link.isEmpty() ? Text : QStringLiteral("<a href=\"%1\">%2</a>").arg(Link, Text));
    QPainter Painter(&Writer);
    Document.drawContents(&Painter);
    Painter.end();
    return Pdf;
}

QString write_file(const QTemporaryDir& Dir, const QString& Name, const QByteArray& Bytes) {
    QFile File(Dir.filePath(Name));
    EXPECT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(Bytes);
    return File.fileName();
}

}  // namespace

TEST(PdfPainters, SharedPaintingPrintsWhatOnePainterPrints) {
    // Long enough to be painted by several on their own, and as short as two sheets under
    // more painters than sheets.
    Proposal Short = proposal_fixture::five_page_proposal(DATA_DIR);
    Short.ContentHtml = QStringLiteral(
        "<p>Borehole repairs in Khed block.</p><p style=\"page-break-before:always\">"
        "Budget to follow.</p>");
    const struct {
        const char* Name;
        Proposal Record;
        QList<int> Painters;
        qsizetype Links;
    } Cases[] = {
        {"fifty pages", fifty_page_proposal(), {2, 3}, 1},
        {"twelve repeats", repeated_proposal(12), {4}, 0},
        {"two sheets", Short, {4}, 0},
    };
    for (const auto& Case : Cases) {
        QTemporaryDir Dir;
        const QString Alone = export_pdf(Case.Record, 1, Dir);
        const PdfDocumentText One = read_pdf(Alone);
        ASSERT_TRUE(One.Error.isEmpty()) << Case.Name << ": " << One.Error.toStdString();
        const QMap<QString, QByteArray> OneFonts = read_pdf_truetype_programs(Alone);
        EXPECT_EQ(pdf_links(Alone).size(), Case.Links) << Case.Name;
        for (const int Painters : Case.Painters) {
            const QString Shared = export_pdf(Case.Record, Painters, Dir);
            const PdfDocumentText Many = read_pdf(Shared);
            ASSERT_TRUE(Many.Error.isEmpty()) << Case.Name << ": " << Many.Error.toStdString();
            ASSERT_EQ(Many.Pages.size(), One.Pages.size()) << Case.Name << ", " << Painters << " painters";
            EXPECT_EQ(Many.Title, One.Title);
            EXPECT_EQ(Many.Creator, One.Creator);
            for (qsizetype Page = 0; Page < One.Pages.size(); ++Page) {
                ASSERT_EQ(Many.Pages[Page].text().toStdString(), One.Pages[Page].text().toStdString())
                    << Case.Name << ", " << Painters << " painters, page " << Page + 1;
                EXPECT_EQ(Many.Pages[Page].SizePt, One.Pages[Page].SizePt);
                // Pictures, rules, table borders and glyphs land on the same pixels.
                EXPECT_EQ(render_pdf_page(Shared, static_cast<int>(Page), 30),
                          render_pdf_page(Alone, static_cast<int>(Page), 30))
                    << Case.Name << ", " << Painters << " painters, page " << Page + 1;
            }
            EXPECT_EQ(pdf_links(Shared), pdf_links(Alone)) << Case.Name << ", " << Painters << " painters";
            // One writer paints every part: each face is embedded once, as one painter embeds it.
            const QMap<QString, QByteArray> ManyFonts = read_pdf_truetype_programs(Shared);
            EXPECT_EQ(ManyFonts.size(), OneFonts.size()) << Case.Name << ", " << Painters << " painters";
            for (auto It = ManyFonts.cbegin(); It != ManyFonts.cend(); ++It) {
                EXPECT_TRUE(It.key().contains(u'+')) << It.key().toStdString() << " is no subset";
            }
        }
    }
}

TEST(PdfPainters, PartsLaidOutAloneNumberTheirPagesAndContentsAsTheWholeText) {
    const struct {
        const char* Name;
        Proposal Record;
        bool IsCut;
    } Cases[] = {
        {"Contents after the cover", ngo_proposal(), true},
        // The Contents lists headings above it: the text is not cut, every painter reads it whole.
        {"Contents at the end", ngo_proposal(true), false},
    };
    for (const auto& Case : Cases) {
        QTemporaryDir Dir;
        const QString Alone = export_pdf(Case.Record, 1, Dir);
        const PdfDocumentText One = read_pdf(Alone);
        ASSERT_TRUE(One.Error.isEmpty()) << Case.Name;
        ASSERT_GT(One.Pages.size(), 30) << Case.Name;
        for (const int Painters : {2, 3, 4}) {
            const QString Shared = Dir.filePath(QStringLiteral("parts-%1.pdf").arg(Painters));
            PdfExporter Exporter(Painters);
            Exporter.export_proposal(Case.Record, Shared);
            EXPECT_EQ(Exporter.painted_parts(), Case.IsCut ? Painters : 0) << Case.Name << ", " << Painters;
            const PdfDocumentText Many = read_pdf(Shared);
            ASSERT_EQ(Many.Pages.size(), One.Pages.size()) << Case.Name << ", " << Painters << " painters";
            for (qsizetype Page = 0; Page < One.Pages.size(); ++Page) {
                // The text with its running header, "Page N of M" footer and Contents numbers.
                ASSERT_EQ(Many.Pages[Page].text().toStdString(), One.Pages[Page].text().toStdString())
                    << Case.Name << ", " << Painters << " painters, page " << Page + 1;
                EXPECT_EQ(render_pdf_page(Shared, static_cast<int>(Page), 30),
                          render_pdf_page(Alone, static_cast<int>(Page), 30))
                    << Case.Name << ", " << Painters << " painters, page " << Page + 1;
            }
            if (!Case.IsCut) {
                continue;
            }
            // Each Contents number is the printed page of its heading, counted after the cover,
            // the fourth section's "4. Budget" the first of the two.
            for (const QString& Heading :
                 {QStringLiteral("4. Budget"), QStringLiteral("9. Sustainability and exit"),
                  QStringLiteral("12.1 Activities and timeline"), QStringLiteral("Annex B: Letters of support")}) {
                const int Number = contents_number(Many.Pages[1], Heading);
                ASSERT_GT(Number, 1) << Heading.toStdString();
                ASSERT_LT(Number, Many.Pages.size());
                const PdfPage& Printed = Many.Pages[Number];
                EXPECT_FALSE(Printed.lines_containing(Heading).isEmpty())
                    << Heading.toStdString() << " is not on page " << Number;
                EXPECT_FALSE(
                    Printed.lines_containing(QStringLiteral("Page %1 of %2").arg(Number).arg(Many.Pages.size() - 1))
                        .isEmpty())
                    << Heading.toStdString();
            }
            EXPECT_LT(contents_number(Many.Pages[1], QStringLiteral("4. Budget")),
                      contents_number(Many.Pages[1], QStringLiteral("Annex A: Budget")));
        }
    }
}

TEST(PdfPainters, APainterPerSixtyPagesOfTextAtMost) {
    // Pictures weigh nothing: the fifty-page proposal is mostly picture data.
    EXPECT_EQ(pdf_painter_count(fifty_page_proposal()), 1);
    EXPECT_EQ(pdf_painter_count(proposal_fixture::five_page_proposal(DATA_DIR)), 1);
    const int Long = pdf_painter_count(repeated_proposal(70));
    EXPECT_GE(Long, 1);
    EXPECT_LE(Long, 3);
    // Its sections each open a sheet: painters of its parts share it whatever the load.
    EXPECT_EQ(Long, 3);
}

TEST(PdfJoin, PartsJoinInOrderWithTheirLinksAndFonts) {
    const QList<QByteArray> Parts = {
        one_page_pdf(QStringLiteral("Cover of the Sahel grain proposal")),
        one_page_pdf(QStringLiteral("Annex (4 0 R) of the budget"),
                     QStringLiteral("https://grain.example.org/a(4 0 R)")),
        one_page_pdf(QStringLiteral("Letters of support")),
    };
    const QByteArray Joined = join_pdf_parts(Parts);
    EXPECT_EQ(pdf_part_page_count(Joined), 3);
    QTemporaryDir Dir;
    const QString Path = write_file(Dir, QStringLiteral("joined.pdf"), Joined);
    const PdfDocumentText Read = read_pdf(Path);
    ASSERT_TRUE(Read.Error.isEmpty()) << Read.Error.toStdString();
    ASSERT_EQ(Read.Pages.size(), 3);
    EXPECT_EQ(Read.Pages[0].text().trimmed(), QStringLiteral("Cover of the Sahel grain proposal"));
    // A reference inside a string is text, not a reference: it stays as written.
    EXPECT_EQ(Read.Pages[1].text().trimmed(), QStringLiteral("Annex (4 0 R) of the budget"));
    EXPECT_EQ(Read.Pages[2].text().trimmed(), QStringLiteral("Letters of support"));
    // The first part's document information stands for the whole.
    EXPECT_EQ(Read.Title, QStringLiteral("Cover of the Sahel grain proposal"));
    EXPECT_EQ(pdf_links(Path), QStringList{QStringLiteral("1: https://grain.example.org/a(4 0 R)")});
    // Each part's subset has a name of its own.
    const QMap<QString, QByteArray> Fonts = read_pdf_truetype_programs(Path);
    EXPECT_EQ(Fonts.size(), 3);
    // One part alone is that part.
    EXPECT_EQ(read_pdf(write_file(Dir, QStringLiteral("one.pdf"), join_pdf_parts({Parts[2]}))).Pages.size(), 1);
}

TEST(PdfJoin, RefusesWhatItCannotRead) {
    const QByteArray Good = one_page_pdf(QStringLiteral("Budget notes"));
    QByteArray Moved = Good;
    // The table points into the middle of an object.
    Moved.replace("0000000015 00000 n", "0000000016 00000 n");
    QByteArray Unclosed = Good;
    Unclosed.replace("/Type /ExtGState", "/Type (ExtGState");
    const struct {
        const char* Name;
        QList<QByteArray> Parts;
    } Cases[] = {
        {"no parts", {}},
        {"not a PDF", {Good, QByteArray("Grant agreement, signed copy")}},
        {"a table that misplaces an object", {Moved}},
        {"a truncated part", {Good, Good.left(Good.size() / 2)}},
        {"an unclosed string in a later part", {Good, Unclosed}},
    };
    for (const auto& Case : Cases) {
        EXPECT_THROW(join_pdf_parts(Case.Parts), ExportError) << Case.Name;
    }
}
