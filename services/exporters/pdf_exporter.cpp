#include "services/exporters/pdf_exporter.h"

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryFile>
#include <QTextDocument>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "models/proposal.h"
#include "services/document/print_layout.h"
#include "services/exporters/export_factory.h"
#include "utils/constants.h"
#include "utils/save_file.h"

namespace {

// Device pixels per inch the sheets are painted at, as a high-resolution printer paints them.
constexpr int PDF_RESOLUTION_DPI = 1200;

}  // namespace

PdfExporter::PdfExporter()
    : BaseExporter({QStringLiteral("pdf"), QStringLiteral("PDF"), QStringLiteral(".pdf"),
                    QStringLiteral("PDF Files (*.pdf)"), QStringLiteral("Final signed copy")}) {}

void PdfExporter::export_proposal(const Proposal& Record, const QString& FilePath) {
    const QString CannotOpen = QStringLiteral("Could not open ") + FilePath + QStringLiteral(" for writing");
    const QFileInfo Target(FilePath);

    // The PDF is painted under a temporary name beside the target and moved into place
    // once complete, so a failed export never leaves a broken file where a good one stood.
    QTemporaryFile Partial(Target.absoluteDir().filePath(Target.fileName() + QStringLiteral(".XXXXXX.part")));
    // A PDF writer of its own, not a printer: the export asks the system for no printers.
    QPdfWriter Writer(&Partial);
    Writer.setResolution(PDF_RESOLUTION_DPI);
    // The sheet and margins the page view shows.
    const PageGeometry Geometry = page_geometry(Record);
    Writer.setPageSize(QPageSize(
        QPageSize::id(QSizeF(Geometry.SheetWidthCm * 10, Geometry.SheetHeightCm * 10), QPageSize::Millimeter)));
    // The document information a reader shows in its title bar and file properties.
    Writer.setTitle(Record.Title);
    Writer.setCreator(QString::fromLatin1(APP_DISPLAY_NAME));
    Writer.setPageMargins(Geometry.margins_mm(), QPageLayout::Millimeter);
    // Refused before any file is touched.
    ensure_room_for_text(Writer, &Record);

    const std::unique_ptr<QTextDocument> Document = build_print_document(Record);

    if (!Partial.open()) {
        throw ExportError(CannotOpen);
    }
    QPainter Painter;
    if (!Painter.begin(&Writer)) {
        throw ExportError(CannotOpen);
    }
    try {
        paginate_onto_printer(*Document, Writer, Painter, &Record);
    } catch (...) {
        Painter.end();
        throw;
    }
    // A write the disk refused leaves its error on the file.
    if (!Painter.end() || !Partial.flush() || Partial.error() != QFileDevice::NoError) {
        throw ExportError(CannotOpen);
    }
    Partial.close();
    QFile::setPermissions(Partial.fileName(), shared_file_permissions());
    // rename() replaces an existing file in one step.
    if (std::rename(QFile::encodeName(Partial.fileName()).constData(), QFile::encodeName(FilePath).constData()) != 0) {
        throw ExportError(CannotOpen + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno)));
    }
    Partial.setAutoRemove(false);
}
