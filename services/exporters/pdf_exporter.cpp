#include "services/exporters/pdf_exporter.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryFile>
#include <QTextDocument>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <vector>

#include "models/proposal.h"
#include "platform/crash_logger.h"
#include "services/document/print_layout.h"
#include "services/exporters/export_factory.h"
#include "services/exporters/pdf_join.h"
#include "utils/constants.h"
#include "utils/save_file.h"

namespace {

// Device pixels per inch the sheets are painted at, as a high-resolution printer paints them.
constexpr int PDF_RESOLUTION_DPI = 1200;

// Characters of stored text (pictures left out) it takes to make a painter of its own worth
// its start: about sixty pages. A longer proposal is painted by several, each on its own
// copy of the document. Each painter reads and lays out the whole text (about half of one
// painter's work), so a fourth saves little.
constexpr qsizetype TEXT_PER_PAINTER = 170'000;
constexpr int MAX_PAINTERS = 3;

// The length of Html without its embedded pictures' data.
qsizetype _text_length(const QString& Html) {
    qsizetype Length = Html.size();
    const QString Data = QStringLiteral("data:");
    for (qsizetype At = Html.indexOf(Data); At >= 0; At = Html.indexOf(Data, At)) {
        qsizetype End = At;
        while (End < Html.size() && Html.at(End) != u'"' && Html.at(End) != u'\'' && Html.at(End) != u')') {
            ++End;
        }
        Length -= End - At;
        At = End;
    }
    return Length;
}

// The cores the machine leaves idle by its load over the last minute: each painter lays the
// whole text out again, so painters beyond those cores only wait for each other.
int _idle_cores() {
    const int Cores = QThread::idealThreadCount();
#if defined(Q_OS_UNIX)
    double Load = 0.0;
    if (getloadavg(&Load, 1) == 1) {
        return std::max(1, Cores - static_cast<int>(std::ceil(Load)));
    }
#endif
    return Cores;
}

// The sheet, margins and document information of Record's PDF.
void _set_up(QPdfWriter& Writer, const Proposal& Record) {
    Writer.setResolution(PDF_RESOLUTION_DPI);
    // The sheet and margins the page view shows.
    const PageGeometry Geometry = page_geometry(Record);
    Writer.setPageSize(QPageSize(
        QPageSize::id(QSizeF(Geometry.SheetWidthCm * 10, Geometry.SheetHeightCm * 10), QPageSize::Millimeter)));
    // The document information a reader shows in its title bar and file properties.
    Writer.setTitle(Record.Title);
    Writer.setCreator(QString::fromLatin1(APP_DISPLAY_NAME));
    Writer.setPageMargins(Geometry.margins_mm(), QPageLayout::Millimeter);
}

// Typesets Record and paints Share of its sheets onto Writer; returns the sheet count.
int _paint(const Proposal& Record, QPdfWriter& Writer, SheetShare Share, const QString& CannotOpen) {
    const std::unique_ptr<QTextDocument> Document = build_print_document(Record);
    QPainter Painter;
    if (!Painter.begin(&Writer)) {
        throw ExportError(CannotOpen);
    }
    int SheetCount = 0;
    try {
        SheetCount = paginate_onto_printer(*Document, Writer, Painter, &Record, Share);
    } catch (...) {
        Painter.end();
        throw;
    }
    // A write the disk refused leaves its error on the file.
    if (!Painter.end()) {
        throw ExportError(CannotOpen);
    }
    return SheetCount;
}

// One painter's part: a whole PDF of the sheets of its share.
struct PaintedPart {
    QByteArray Pdf;
    int SheetCount = 0;
    SheetRange Sheets;
    std::exception_ptr Error;
};

PaintedPart _paint_part(const Proposal& Record, SheetShare Share, const QString& CannotOpen) {
    PaintedPart Part;
    try {
        QBuffer Out(&Part.Pdf);
        Out.open(QIODevice::WriteOnly);
        QPdfWriter Writer(&Out);
        _set_up(Writer, Record);
        Part.SheetCount = _paint(Record, Writer, Share, CannotOpen);
        Part.Sheets = sheets_of_share(Part.SheetCount, Share);
    } catch (...) {
        Part.Error = std::current_exception();
    }
    return Part;
}

// Record's PDF painted by Count painters at once, each laying out a document of its own and
// painting its share of the sheets, the parts joined in order; empty when the painters did
// not agree on the sheets (the caller then paints it alone). Rethrows a painter's error.
QByteArray _paint_shared(const Proposal& Record, int Count, const QString& CannotOpen) {
    std::vector<PaintedPart> Parts(static_cast<std::size_t>(Count));
    // Threads of Qt's own: the document's layout keeps timers, which need the thread's event
    // dispatcher.
    std::vector<std::unique_ptr<QThread>> Painters;
    for (int Index = 1; Index < Count; ++Index) {
        Painters.emplace_back(QThread::create([&Parts, &Record, &CannotOpen, Index, Count] {
            Parts[static_cast<std::size_t>(Index)] = _paint_part(Record, {Index, Count}, CannotOpen);
        }));
        Painters.back()->start();
    }
    Parts[0] = _paint_part(Record, {0, Count}, CannotOpen);
    for (const std::unique_ptr<QThread>& Painter : Painters) {
        Painter->wait();
    }
    QList<QByteArray> Pdfs;
    int Next = 0;
    for (const PaintedPart& Part : Parts) {
        if (Part.Error) {
            std::rethrow_exception(Part.Error);
        }
        // Every painter laid the same text out alike, so the shares tile the sheets.
        if (Part.SheetCount != Parts.front().SheetCount || Part.Sheets.First != Next) {
            log_exception(QStringLiteral("PDF export: painted by one painter"),
                          QStringLiteral("the painters laid the text out in %1 and %2 sheets")
                              .arg(Parts.front().SheetCount)
                              .arg(Part.SheetCount));
            return {};
        }
        Next = Part.Sheets.End;
        if (Part.Sheets.End > Part.Sheets.First) {
            Pdfs.append(Part.Pdf);
        }
    }
    try {
        QByteArray Joined = join_pdf_parts(Pdfs);
        if (pdf_part_page_count(Joined) == Parts.front().SheetCount) {
            return Joined;
        }
    } catch (const ExportError& Error) {
        log_exception(QStringLiteral("PDF export: painted by one painter"), Error);
    }
    return {};
}

}  // namespace

int pdf_painter_count(const Proposal& Record) {
    const qsizetype ByLength = 1 + _text_length(Record.ContentHtml) / TEXT_PER_PAINTER;
    return static_cast<int>(std::clamp<qsizetype>(ByLength, 1, std::min(MAX_PAINTERS, _idle_cores())));
}

PdfExporter::PdfExporter(int Painters)
    : BaseExporter({QStringLiteral("pdf"), QStringLiteral("PDF"), QStringLiteral(".pdf"),
                    QStringLiteral("PDF Files (*.pdf)"), QStringLiteral("Final signed copy")}),
      _painters(Painters) {}

void PdfExporter::export_proposal(const Proposal& Record, const QString& FilePath) {
    const QString CannotOpen = QStringLiteral("Could not open ") + FilePath + QStringLiteral(" for writing");
    const QFileInfo Target(FilePath);

    // The PDF is painted under a temporary name beside the target and moved into place
    // once complete, so a failed export never leaves a broken file where a good one stood.
    QTemporaryFile Partial(Target.absoluteDir().filePath(Target.fileName() + QStringLiteral(".XXXXXX.part")));
    // A PDF writer of its own, not a printer: the export asks the system for no printers.
    QPdfWriter Writer(&Partial);
    _set_up(Writer, Record);
    // Refused before any file is touched.
    ensure_room_for_text(Writer, &Record);

    if (!Partial.open()) {
        throw ExportError(CannotOpen);
    }
    const int Painters = _painters > 0 ? _painters : pdf_painter_count(Record);
    const QByteArray Shared = Painters > 1 ? _paint_shared(Record, Painters, CannotOpen) : QByteArray();
    if (Shared.isEmpty()) {
        _paint(Record, Writer, {}, CannotOpen);
    } else if (Partial.write(Shared) != Shared.size()) {
        throw ExportError(CannotOpen);
    }
    // A write the disk refused leaves its error on the file.
    if (!Partial.flush() || Partial.error() != QFileDevice::NoError) {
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
