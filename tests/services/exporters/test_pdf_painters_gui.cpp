#include <gtest/gtest.h>
#include <mupdf/fitz.h>
#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QSet>
#include <QTemporaryDir>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>

#include "models/proposal.h"
#include "services/exporters/export_factory.h"
#include "services/exporters/pdf_exporter.h"
#include "services/exporters/pdf_join.h"
#include "tests/support/pdf_reader.h"
#include "tests/support/proposal_text.h"

// A long proposal's PDF painted by several painters at once, each its share of the sheets,
// and joined into one file: it must print what one painter prints, page for page.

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
            // Every part embeds its own subsets of the same faces, each under a name of its own.
            const QMap<QString, QByteArray> ManyFonts = read_pdf_truetype_programs(Shared);
            // More programs than one painter's: the parts were joined, not painted again alone.
            EXPECT_GT(ManyFonts.size(), OneFonts.size()) << Case.Name << ", " << Painters << " painters";
            EXPECT_LE(ManyFonts.size(), OneFonts.size() * Painters);
            for (auto It = ManyFonts.cbegin(); It != ManyFonts.cend(); ++It) {
                EXPECT_TRUE(It.key().contains(u'+')) << It.key().toStdString() << " is no subset";
            }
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
