// Gallery sheets: one page of a proposal three ways, side by side: the editor's sheet at
// 100 %, the PDF export's page and LibreOffice's rendering of the Word export's page, for
// the cover, the Contents page and a body page. A person compares the three for page
// breaks, fonts and spacing.
#include <QApplication>
#include <QFont>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

#include "models/proposal.h"
#include "screens/proposal_maker/editor/editor.h"
#include "services/document/print_layout.h"
#include "services/exporters/docx_exporter.h"
#include "services/exporters/pdf_exporter.h"
#include "tests/gallery/gallery_sheet.h"
#include "tests/support/external_tool.h"
#include "tests/support/pdf_reader.h"
#include "tests/support/proposal_in_editor.h"

namespace {

// The editor's 100 % is 96 px to the inch: the PDF pages are drawn at the same scale.
constexpr double SHEET_DPI = 96.0;
constexpr int COVER_PAGE = 0;
constexpr int CONTENTS_PAGE = 1;
// The page of the third section: its list, the picture and the budget section.
constexpr int BODY_PAGE = 4;

// The five-page proposal (cover, Contents, a list and a budget table) with a picture
// before its last section heading.
Proposal pictured_proposal() {
    Proposal Record = proposal_fixture::five_page_proposal(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
    const qsizetype LastHeading = Record.ContentHtml.lastIndexOf(QStringLiteral("<h1"));
    if (LastHeading >= 0) {
        Record.ContentHtml.insert(LastHeading, QStringLiteral("<p align=\"center\"><img src=\"") +
                                                   proposal_fixture::picture_uri() +
                                                   QStringLiteral("\" width=\"480\" height=\"300\"></p>"));
    }
    return Record;
}

// One page as each of the three shows it, with the number of pages each has.
struct PageImage {
    QImage Image;
    int PageCount = 0;
    // Why there is no image.
    QString Missing;
};

// Sheet PageIndex of the editor at 100 %, with the proposal opened as the maker opens it:
// the printed type, its margins, the sheet with its header and footer strips.
PageImage editor_page(const Proposal& Record, int PageIndex) {
    ProposalEditor Editor;
    Editor.set_header_footer_source([&Record] { return &Record; });
    Editor.resize(1000, 1300);
    // No caret: a blinking caret would make the picture differ from run to run.
    Editor.setCursorWidth(0);
    Editor.show();
    proposal_fixture::open_in_editor(Editor, Record);
    QApplication::processEvents();
    const double Pitch = Editor.sheet_rect(1).top() - Editor.sheet_rect(0).top();
    Editor.verticalScrollBar()->setValue(static_cast<int>(PageIndex * Pitch));
    QApplication::processEvents();
    PageImage Page;
    Page.PageCount = Editor.page_count();
    if (PageIndex >= Page.PageCount) {
        Page.Missing = QStringLiteral("The editor shows %1 pages").arg(Page.PageCount);
        return Page;
    }
    Page.Image = Editor.viewport()->grab(Editor.sheet_rect(PageIndex).toAlignedRect()).toImage();
    return Page;
}

PageImage pdf_page(const QString& Path, int PageIndex) {
    PageImage Page;
    const PdfDocumentText Pdf = read_pdf(Path);
    if (!Pdf.Error.isEmpty()) {
        Page.Missing = Pdf.Error;
        return Page;
    }
    Page.PageCount = static_cast<int>(Pdf.Pages.size());
    if (PageIndex >= Page.PageCount) {
        Page.Missing = QStringLiteral("The file has %1 pages").arg(Page.PageCount);
        return Page;
    }
    Page.Image = render_pdf_page(Path, PageIndex, SHEET_DPI);
    return Page;
}

// The proposal's PDF and Word exports, the Word file converted back to PDF by LibreOffice
// once: a sheet builds all three pages from the same files.
struct ExportedFiles {
    QTemporaryDir Folder;
    QString Pdf;
    QString WordAsPdf;
    QString WordMissing;
};

const ExportedFiles& exported_files(const Proposal& Record) {
    static ExportedFiles Files;
    static const bool IsMade = [&Record] {
        Files.Pdf = Files.Folder.filePath(QStringLiteral("proposal.pdf"));
        PdfExporter().export_proposal(Record, Files.Pdf);
        const QString Word = Files.Folder.filePath(QStringLiteral("proposal.docx"));
        DocxExporter().export_proposal(Record, Word);
        if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()) {
            Files.WordMissing = QStringLiteral("LibreOffice not installed");
            return true;
        }
        const QString OutDir = Files.Folder.filePath(QStringLiteral("libreoffice"));
        QString Error;
        Files.WordAsPdf = soffice_convert(Word, QStringLiteral("pdf"), OutDir, Files.Folder.path(), &Error);
        if (Files.WordAsPdf.isEmpty()) {
            Files.WordMissing = QStringLiteral("LibreOffice could not convert the Word file: ") + Error;
        }
        return true;
    }();
    Q_UNUSED(IsMade);
    return Files;
}

// A column: its title, the page count of its source, then the page (or why there is none).
QWidget* page_column(const QString& Title, const PageImage& Page, int PageIndex, QWidget* Parent) {
    auto* Column = new QWidget(Parent);
    auto* Layout = new QVBoxLayout(Column);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(4);
    auto* TitleLabel = new QLabel(Title, Column);
    QFont TitleFont = TitleLabel->font();
    TitleFont.setBold(true);
    TitleFont.setPixelSize(18);
    TitleLabel->setFont(TitleFont);
    Layout->addWidget(TitleLabel);
    const QString Count = Page.PageCount > 0 ? QStringLiteral("Page %1 of %2").arg(PageIndex + 1).arg(Page.PageCount)
                                             : QStringLiteral("Page %1").arg(PageIndex + 1);
    Layout->addWidget(new QLabel(Count, Column));
    auto* Sheet = new QLabel(Column);
    // Every column keeps the room of an A4 sheet at 96 dpi, so the three line up.
    Sheet->setMinimumSize(794, 1123);
    Sheet->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (Page.Image.isNull()) {
        Sheet->setText(Page.Missing);
        Sheet->setWordWrap(true);
        Sheet->setAlignment(Qt::AlignCenter);
        Sheet->setStyleSheet(QStringLiteral("QLabel { border: 1px solid #999999; font-size: 20px; }"));
    } else {
        Sheet->setPixmap(QPixmap::fromImage(Page.Image));
        Sheet->setStyleSheet(QStringLiteral("QLabel { border: 1px solid #999999; }"));
    }
    Layout->addWidget(Sheet);
    Layout->addStretch(1);
    return Column;
}

std::unique_ptr<QWidget> build_export_comparison(int PageIndex) {
    static const Proposal Record = pictured_proposal();
    const ExportedFiles& Files = exported_files(Record);
    PageImage Word;
    if (Files.WordAsPdf.isEmpty()) {
        Word.Missing = Files.WordMissing;
    } else {
        Word = pdf_page(Files.WordAsPdf, PageIndex);
    }
    auto Sheet = std::make_unique<QWidget>();
    Sheet->setStyleSheet(QStringLiteral("QWidget { background: #ffffff; color: #202020; }"));
    auto* Layout = new QHBoxLayout(Sheet.get());
    Layout->setContentsMargins(16, 16, 16, 16);
    Layout->setSpacing(24);
    Layout->addWidget(page_column(QStringLiteral("Editor"), editor_page(Record, PageIndex), PageIndex, Sheet.get()));
    Layout->addWidget(page_column(QStringLiteral("PDF"), pdf_page(Files.Pdf, PageIndex), PageIndex, Sheet.get()));
    Layout->addWidget(page_column(QStringLiteral("Word file (LibreOffice)"), Word, PageIndex, Sheet.get()));
    return Sheet;
}

std::unique_ptr<QWidget> build_export_cover_sheet() {
    return build_export_comparison(COVER_PAGE);
}

std::unique_ptr<QWidget> build_export_contents_sheet() {
    return build_export_comparison(CONTENTS_PAGE);
}

std::unique_ptr<QWidget> build_export_body_sheet() {
    return build_export_comparison(BODY_PAGE);
}

}  // namespace

void gallery::add_exports_sheets(std::vector<GallerySheet>& Sheets) {
    Sheets.insert(Sheets.end(), {
                                    {"export_cover", &build_export_cover_sheet, QSize()},
                                    {"export_contents", &build_export_contents_sheet, QSize()},
                                    {"export_body", &build_export_body_sheet, QSize()},
                                });
}
