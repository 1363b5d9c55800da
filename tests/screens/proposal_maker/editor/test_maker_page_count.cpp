// One page count for a proposal the maker shows and exports: the page view's sheets, the
// PDF the Export button writes and LibreOffice's layout of the Word file it writes, with the
// Contents numbers the page view shows printed on the PDF's Contents page.
#include <gtest/gtest.h>

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <cmath>

#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/screen.h"
#include "services/document/print_layout.h"
#include "services/document/template_document.h"
#include "storage/repositories/proposal_repository.h"
#include "tests/support/external_tool.h"
#include "tests/support/maker_export.h"
#include "tests/support/maker_screen.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/pdf_reader.h"
#include "tests/support/proposal_maker_probe.h"
#include "tests/support/proposal_maker_records.h"
#include "tests/support/proposal_maker_screen_test.h"
#include "tests/support/proposal_text.h"

namespace {

class MakerPageCount : public ProposalMakerScreenTest {
protected:
    // Record stored and opened in a shown maker, every sheet counted.
    ProposalEditor* open_stored(const Proposal& Record) {
        const qint64 Id = ProposalRepository().save(Record);
        store_profile(Record.OrganizationId, QStringLiteral("Asha Foundation"));
        close_maker_screen(_screen);
        ProposalMakerScreen* Screen = make_screen();
        ProposalMakerProbe::skip_auto_open(Screen);
        Screen->resize(1280, 800);
        Screen->show();
        EXPECT_TRUE(Screen->open_saved_proposal(Id));
        EXPECT_TRUE(ProposalMakerProbe::wait_until_opened(Screen));
        ProposalEditor* Editor = maker_editor(Screen);
        if (Editor != nullptr) {
            Editor->finish_page_count();
        }
        return Editor;
    }
};

// The (heading, number) rows of the page view's Contents table.
QList<std::pair<QString, QString>> contents_rows(const QTextDocument& Document) {
    QList<std::pair<QString, QString>> Rows;
    for (const auto& [Row, Text] : template_document::_contents_rows(Document)) {
        QTextTable* Table = QTextCursor(Row).currentTable();
        if (Table == nullptr) {
            continue;
        }
        const int RowIndex = Table->cellAt(Row.position()).row();
        QTextCursor Cell = Table->cellAt(RowIndex, Table->columns() - 1).firstCursorPosition();
        Cell.setPosition(Table->cellAt(RowIndex, Table->columns() - 1).lastCursorPosition().position(),
                         QTextCursor::KeepAnchor);
        Rows.append({Text, Cell.selectedText().remove(QChar(0x200B)).trimmed()});
    }
    return Rows;
}

// The number the PDF's Contents page prints at the right of the row that reads Heading.
QString printed_contents_number(const PdfPage& Contents, const QString& Heading) {
    for (const PdfTextLine& Row : Contents.Lines) {
        const QString Text = Row.Text.trimmed();
        if (!Text.startsWith(Heading)) {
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

// Record's Contents paragraphs as a Contents table with a page number column, as a template's
// Contents page holds them.
Proposal with_contents_table(Proposal Record) {
    const QStringList Headings = {QStringLiteral("1. Executive Summary"), QStringLiteral("2. Problem Statement"),
                                  QStringLiteral("3. Project Activities"), QStringLiteral("4. Budget")};
    QString& Html = Record.ContentHtml;
    const qsizetype From = Html.indexOf(QStringLiteral("<p"), Html.indexOf(QStringLiteral("Contents</span></h1>")));
    const QString LastRow = QStringLiteral(">4. Budget</p>");
    const qsizetype To = Html.indexOf(LastRow, From) + LastRow.size();
    Html.replace(From, To - From, contents_table_html(Headings));
    return Record;
}

}  // namespace

// The five-page proposal (cover, a Contents table, numbered sections with a list and a budget table)
// with its sections written four times over, which the opening merges into one of each, at
// the default margins and at 2 cm: the maker's PDF prints the page view's sheets, LibreOffice
// lays the maker's Word file out on as many pages, and the Contents numbers are the same on
// the sheet and on paper.
TEST_F(MakerPageCount, ThePdfAndTheWordFilePrintThePageViewsSheets) {
    const QString DataDir = QStringLiteral(TALLOWMERE_TEST_DATA_DIR);
    Proposal Repeated = with_contents_table(proposal_fixture::five_page_proposal(DataDir));
    Repeated.ContentHtml = proposal_fixture::long_proposal_html(Repeated.ContentHtml, 4);
    Proposal Narrow = Repeated;
    Narrow.MarginTopCm = Narrow.MarginBottomCm = Narrow.MarginLeftCm = Narrow.MarginRightCm = 2.0;
    Proposal Pictures = proposal_fixture::five_page_proposal(DataDir);
    Pictures.ContentHtml = proposal_fixture::numbered_long_html(DataDir, 3);
    Pictures = with_contents_table(Pictures);
    const bool HasOffice = !QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty();
    const struct {
        const char* Name;
        Proposal Record;
    } Cases[] = {{"sections written four times", Repeated},
                 {"the same at 2 cm margins", Narrow},
                 {"numbered sections with pictures", Pictures}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        ProposalEditor* Editor = open_stored(Case.Record);
        ASSERT_NE(Editor, nullptr);
        // The opening moves a section's twin into it and drops nothing.
        const QString Sentence = QStringLiteral("Twelve villages of the block still draw");
        EXPECT_EQ(Editor->toPlainText().count(Sentence), Case.Record.ContentHtml.count(Sentence));
        QTemporaryDir Folder;
        const QString PdfFile = Folder.filePath(QStringLiteral("maker.pdf"));
        const QString DocxFile = Folder.filePath(QStringLiteral("maker.docx"));
        ASSERT_TRUE(export_from_maker(*_screen, QStringLiteral("pdf"), PdfFile).IsWritten);
        ASSERT_TRUE(export_from_maker(*_screen, QStringLiteral("docx"), DocxFile).IsWritten);
        const PdfDocumentText Pdf = read_pdf(PdfFile);
        ASSERT_TRUE(Pdf.Error.isEmpty()) << Pdf.Error.toStdString();
        ASSERT_GE(Editor->page_count(), 12);
        EXPECT_EQ(Pdf.Pages.size(), Editor->page_count());

        const auto Rows = contents_rows(*Editor->document());
        ASSERT_GE(Rows.size(), 4);
        for (const auto& [Heading, Number] : Rows) {
            EXPECT_EQ(printed_contents_number(Pdf.Pages.value(1), Heading), Number) << Heading.toStdString();
        }
        if (HasOffice) {
            const PdfDocumentText Office = read_office_rendering(DocxFile, Folder.path());
            ASSERT_TRUE(Office.Error.isEmpty()) << Office.Error.toStdString();
            EXPECT_EQ(Office.Pages.size(), Editor->page_count());
        }
    }
}

// The page view's text area is the printed one to a fraction of a pixel, whatever the margins
// and strips: the same width, so every line wraps where it wraps on paper, and the same
// height, so every sheet ends where the printed page ends.
TEST(PageGeometryOnTheSheets, ThePageViewHoldsThePrintedTextArea) {
    const struct {
        double Top, Bottom, Left, Right;
        QString Header;
        QString Footer;
        bool PageNumbers;
    } Cases[] = {
        {2.5, 2.5, 2.5, 2.5, QString(), QString(), true},
        {2.0, 2.0, 2.0, 2.0, QStringLiteral("{title}"), QStringLiteral("Asha Foundation"), true},
        {1.8, 3.2, 3.0, 1.7, QStringLiteral("Water plan"), QString(), false},
    };
    for (const auto& Case : Cases) {
        Proposal Record;
        Record.MarginTopCm = Case.Top;
        Record.MarginBottomCm = Case.Bottom;
        Record.MarginLeftCm = Case.Left;
        Record.MarginRightCm = Case.Right;
        Record.HeaderText = Case.Header;
        Record.FooterText = Case.Footer;
        Record.ShowPageNumbers = Case.PageNumbers;
        SCOPED_TRACE(Case.Left);
        ProposalEditor Editor;
        Editor.resize(1000, 700);
        Editor.set_page_geometry(page_geometry(Record));
        const QSizeF Printed = export_content_size(Record);
        EXPECT_NEAR(Editor.text_area_px().width(), Printed.width(), 1e-6);
        EXPECT_NEAR(Editor.text_area_px().height(), Printed.height(), 1e-6);
    }
}

namespace {

// The "Page N of M" a page prints, or "" when it prints none.
QString printed_page_label(const PdfPage& Page) {
    for (const PdfTextLine& Line : Page.Lines) {
        const qsizetype At = Line.Text.indexOf(QStringLiteral("Page "));
        if (At >= 0 && Line.Text.contains(QStringLiteral(" of "))) {
            return Line.Text.mid(At).trimmed();
        }
    }
    return {};
}

// A donor's two-page application form read as a template: a short first page (title, an
// instruction, the applicant table and two questions) closed by the form's own page break.
Proposal donor_form() {
    Proposal Record;
    Record.Title = QStringLiteral("Application Form \u2014 Call 2027");
    Record.ImportKind = QStringLiteral("template");
    Record.ShowPageNumbers = true;
    Record.ContentHtml =
        QStringLiteral(
            "<h1>Application Form \u2014 Call 2027</h1><p>Answer every question in English.</p>"
            "<h2>Part 1. Applicant details</h2><table border=\"1\">"
            "<tr><td>Organisation name</td><td>Asha Foundation</td></tr>"
            "<tr><td>Registration number</td><td>MH/2011/0042</td></tr>"
            "<tr><td>Amount requested (EUR)</td><td>40,000</td></tr></table>"
            "<h2>Part 2</h2><h3>2.1 Describe the problem</h3><p>Twelve villages draw water from open wells.</p>"
            "<h3>2.2 Describe the people who benefit</h3><p>9,400 people, half of them women.</p>"
            "<h2 style=\"page-break-before:always;\">Part 3. The project</h2>"
            "<h3>3.1 Activities (maximum 300 words)</h3><p>") +
        QStringLiteral("We drill one deep tube well in every village. ").repeated(120) +
        QStringLiteral("</p><h2>Part 5. Declaration</h2><p>Name of authorised signatory: ____</p>");
    return Record;
}

}  // namespace

// A donor's form numbers its pages from its first: the page view labels its first sheet
// "Page 1 of N", and the maker's PDF and LibreOffice's reading of its Word file print
// "Page k of N" on every page k.
TEST_F(MakerPageCount, ADonorsFormIsNumberedFromItsFirstPage) {
    ProposalEditor* Editor = open_stored(donor_form());
    ASSERT_NE(Editor, nullptr);
    const int Pages = Editor->page_count();
    ASSERT_GE(Pages, 3);
    for (int Sheet = 0; Sheet < Pages; ++Sheet) {
        EXPECT_EQ(Editor->display_page_number(Sheet), std::make_pair(Sheet + 1, Pages)) << Sheet;
    }
    QTemporaryDir Folder;
    const QString PdfFile = Folder.filePath(QStringLiteral("form.pdf"));
    const QString DocxFile = Folder.filePath(QStringLiteral("form.docx"));
    const MakerExport Printed = export_from_maker(*_screen, QStringLiteral("pdf"), PdfFile);
    ASSERT_TRUE(Printed.IsWritten) << Printed.Boxes.join(u'\n').toStdString();
    ASSERT_TRUE(export_from_maker(*_screen, QStringLiteral("docx"), DocxFile).IsWritten);
    const auto expect_numbered = [Pages](const PdfDocumentText& File) {
        ASSERT_TRUE(File.Error.isEmpty()) << File.Error.toStdString();
        ASSERT_EQ(File.Pages.size(), Pages);
        for (int Page = 0; Page < Pages; ++Page) {
            EXPECT_EQ(printed_page_label(File.Pages.at(Page)), QStringLiteral("Page %1 of %2").arg(Page + 1).arg(Pages))
                << Page;
        }
    };
    expect_numbered(read_pdf(PdfFile));
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()) {
        GTEST_SKIP() << "soffice is not installed";
    }
    expect_numbered(read_office_rendering(DocxFile, Folder.path()));
}
