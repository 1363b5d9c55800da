#include "services/exporters/pdf_exporter.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <optional>
#include <vector>

#include "models/proposal.h"
#include "platform/crash_logger.h"
#include "services/document/cover_page.h"
#include "services/document/print_layout.h"
#include "services/document/template_document.h"
#include "services/exporters/export_factory.h"
#include "services/exporters/pdf_join.h"
#include "utils/constants.h"
#include "utils/save_file.h"
#include "utils/text_utils.h"

namespace {

// Device pixels per inch the sheets are painted at, as a high-resolution printer paints them.
constexpr int PDF_RESOLUTION_DPI = 1200;

// Characters of stored text (pictures left out) it takes to make a layout of its own worth
// its start: about sixty pages. A longer proposal is cut before hard page breaks into parts,
// each read and laid out by a thread of its own, and painted in order by one PDF writer,
// which embeds each face once; the painting is not shared, so a fourth part saves less than
// the third did.
constexpr qsizetype TEXT_PER_PAINTER = 170'000;
constexpr int MAX_PAINTERS = 3;

// The spans of Html that hold embedded pictures' data, in order, as (start, end).
std::vector<std::pair<qsizetype, qsizetype>> _picture_data(const QString& Html) {
    std::vector<std::pair<qsizetype, qsizetype>> Spans;
    const QString Data = QStringLiteral("data:");
    for (qsizetype At = Html.indexOf(Data); At >= 0; At = Html.indexOf(Data, At)) {
        qsizetype End = At;
        while (End < Html.size() && Html.at(End) != u'"' && Html.at(End) != u'\'' && Html.at(End) != u')') {
            ++End;
        }
        Spans.emplace_back(At, End);
        At = End;
    }
    return Spans;
}

// The length of Html without its embedded pictures' data.
qsizetype _text_length(const QString& Html) {
    qsizetype Length = Html.size();
    for (const auto& [Start, End] : _picture_data(Html)) {
        Length -= End - Start;
    }
    return Length;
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

// A bookmark for every heading of Document that stands on one of its first SheetCount
// Sheets (laid out ContentSize to a sheet), leading to the heading's top on its page of
// Writer; FirstSheet is the page of Sheets' first sheet.
QList<PdfBookmark> _bookmarks(const QTextDocument& Document, const PageMap& Sheets, const QSizeF& ContentSize,
                              const QPdfWriter& Writer, int FirstSheet, int SheetCount) {
    const QRectF Paper = Writer.pageLayout().fullRect(QPageLayout::Point);
    const QRectF Text = Writer.pageLayout().paintRect(QPageLayout::Point);
    const double Scale = ContentSize.width() > 0.0 ? Text.width() / ContentSize.width() : 0.0;
    const QAbstractTextDocumentLayout& Layout = *Document.documentLayout();
    QList<PdfBookmark> Marks;
    for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next()) {
        const int Level = Block.blockFormat().headingLevel();
        const QString Title = trim_unicode(QString(Block.text()).remove(QChar(0x200B)));
        if (Level <= 0 || !Block.isVisible() || Title.isEmpty()) {
            continue;
        }
        const int Sheet = Sheets.sheet_of_block(Block);
        if (Sheet < 0 || Sheet >= SheetCount) {
            continue;
        }
        const double Offset = std::max(0.0, Layout.blockBoundingRect(Block).top() - Sheets.start_of(Sheet));
        Marks.append({Title, Level, FirstSheet + Sheet, Paper.height() - Text.top() - Offset * Scale});
    }
    return Marks;
}

// Typesets Record and paints its sheets onto Writer; returns the sheet count and gives
// Marks the bookmarks of its headings.
int _paint(const Proposal& Record, QPdfWriter& Writer, const QString& CannotOpen, QList<PdfBookmark>& Marks) {
    const std::unique_ptr<QTextDocument> Document = build_print_document(Record);
    QPainter Painter;
    if (!Painter.begin(&Writer)) {
        throw ExportError(CannotOpen);
    }
    int SheetCount = 0;
    try {
        // As paginate_onto_printer paints them, keeping the sheets for the bookmarks.
        const QSizeF ContentSize = prepare_printed_layout(*Document, Writer, &Record);
        int CoverPages = 0;
        const PageMap Sheets = lay_out_printed_pages(*Document, ContentSize, CoverPages, &Record);
        SheetCount = Sheets.sheet_count();
        paint_printed_sheets(*Document, Sheets, Writer, Painter, &Record, {0, SheetCount, CoverPages}, {0, SheetCount});
        Marks = _bookmarks(*Document, Sheets, ContentSize, Writer, 0, SheetCount);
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

// ---------------------------------------------------------------------------------------
// Painting in parts: the stored text cut before hard page breaks, each part read, laid out
// and painted by a painter of its own. A sheet a hard break begins lies out the same
// whatever stands before it, so every part lays out only its own text; the parts' sheet
// counts and headings' sheets, gathered once all are laid out, give each its page numbers
// and the first part its Contents numbers.

// The stored HTML split into parts: every part is Head + one stretch of the body + Tail.
struct HtmlParts {
    QString Head;
    QString Tail;
    QStringList Bodies;
};

// The name of the tag opening at Html[At] (At at its '<'), lower-case, without a '/'.
QString _tag_name(const QString& Html, qsizetype At) {
    qsizetype From = At + 1;
    if (From < Html.size() && Html.at(From) == u'/') {
        ++From;
    }
    qsizetype End = From;
    while (End < Html.size() && Html.at(End).isLetterOrNumber()) {
        ++End;
    }
    return Html.mid(From, End - From).toLower();
}

// Where the body's blocks begin and end in Html: after the body's opening tag (and inside
// the table Qt writes for the root frame's margins), up to their closing tags; nullopt for a
// shape Qt does not write.
std::optional<std::pair<qsizetype, qsizetype>> _body_bounds(const QString& Html) {
    const qsizetype Body = Html.indexOf(QStringLiteral("<body"));
    if (Body < 0) {
        return std::make_pair(qsizetype{0}, Html.size());
    }
    qsizetype Start = Html.indexOf(u'>', Body);
    qsizetype End = Html.lastIndexOf(QStringLiteral("</body>"));
    if (Start < 0 || End < Start) {
        return std::nullopt;
    }
    ++Start;
    while (Start < End && Html.at(Start).isSpace()) {
        ++Start;
    }
    if (Html.mid(Start, 6) == QStringLiteral("<table")) {
        const qsizetype TagEnd = Html.indexOf(u'>', Start);
        if (TagEnd < 0 || !Html.mid(Start, TagEnd - Start).contains(QStringLiteral("-qt-table-type: root"))) {
            return std::make_pair(Start, End);
        }
        const QString Close = QStringLiteral("</td></tr></table>");
        const qsizetype Cell = Html.indexOf(QStringLiteral("<td"), TagEnd);
        const qsizetype CellEnd = Cell < 0 ? -1 : Html.indexOf(u'>', Cell);
        const qsizetype RootEnd = Html.lastIndexOf(Close, End);
        if (CellEnd < 0 || RootEnd < CellEnd || RootEnd + Close.size() != End) {
            return std::nullopt;
        }
        return std::make_pair(CellEnd + 1, RootEnd);
    }
    return std::make_pair(Start, End);
}

// Html cut into at most Count parts of about equal text, each after the first opening with
// a top-level paragraph or heading that a hard page break begins. The first part keeps the
// first such page (the cover's end) and the page after it. Fewer than two parts: nullopt.
std::optional<HtmlParts> _cut_html(const QString& Html, int Count) {
    const auto Bounds = _body_bounds(Html);
    if (!Bounds || Count < 2) {
        return std::nullopt;
    }
    const auto [Start, End] = *Bounds;
    const auto Pictures = _picture_data(Html);
    std::size_t Picture = 0;
    qsizetype PictureChars = 0;
    // Each place a part may begin, with the text before it.
    std::vector<std::pair<qsizetype, qsizetype>> Cuts;
    // Where the block each place opens with ends (its closing tag's start).
    std::vector<qsizetype> Opening;
    int Depth = 0;
    bool IsFirstBreak = true;
    for (qsizetype At = Html.indexOf(u'<', Start); At >= 0 && At < End; At = Html.indexOf(u'<', At + 1)) {
        while (Picture < Pictures.size() && Pictures[Picture].first < At) {
            PictureChars += Pictures[Picture].second - Pictures[Picture].first;
            At = std::max(At, Pictures[Picture].second);
            ++Picture;
        }
        if (Html.at(At) != u'<') {
            continue;
        }
        const QString Name = _tag_name(Html, At);
        const bool IsClosing = At + 1 < Html.size() && Html.at(At + 1) == u'/';
        if (Name == QStringLiteral("table") || Name == QStringLiteral("ul") || Name == QStringLiteral("ol")) {
            // A stray closing tag, which Qt's reader passes over, closes nothing.
            Depth = IsClosing ? std::max(Depth - 1, 0) : Depth + 1;
            continue;
        }
        const bool IsBlock = Name == QStringLiteral("p") ||
                             (Name.size() == 2 && Name.at(0) == u'h' && Name.at(1) >= u'1' && Name.at(1) <= u'6');
        if (IsClosing || !IsBlock || Depth != 0) {
            continue;
        }
        const qsizetype TagEnd = Html.indexOf(u'>', At);
        if (TagEnd < 0 || !Html.mid(At, TagEnd - At).contains(QStringLiteral("page-break-before:always"))) {
            continue;
        }
        if (IsFirstBreak) {
            IsFirstBreak = false;
            continue;
        }
        Cuts.emplace_back(At, At - PictureChars);
        Opening.push_back(Html.indexOf(QStringLiteral("</") + Name + u'>', TagEnd));
    }
    if (Cuts.empty()) {
        return std::nullopt;
    }
    // Text before a place: its position less the picture data before it.
    const auto TextBefore = [&Pictures](qsizetype At) {
        qsizetype Before = At;
        for (const auto& [From, To] : Pictures) {
            if (From < At) {
                Before -= std::min(To, At) - From;
            }
        }
        return Before;
    };
    const qsizetype First = TextBefore(Start);
    const qsizetype Text = TextBefore(End) - First;
    HtmlParts Parts;
    Parts.Head = Html.left(Start);
    Parts.Tail = Html.mid(End);
    qsizetype From = Start;
    std::size_t Next = 0;
    for (int Part = 1; Part < Count && Next < Cuts.size(); ++Part) {
        const qsizetype Target = First + Text * Part / Count;
        // The cut nearest the target; ties go to the earlier.
        while (Next + 1 < Cuts.size() &&
               std::abs(Cuts[Next + 1].second - Target) < std::abs(Cuts[Next].second - Target)) {
            ++Next;
        }
        if (Opening[Next] < 0) {
            return std::nullopt;
        }
        // The next part's first block ends this part too (hidden), so that the part learns
        // where the whole text's layout would put it.
        const qsizetype OpeningEnd = Html.indexOf(u'>', Opening[Next]) + 1;
        Parts.Bodies.append(Html.mid(From, Cuts[Next].first - From) +
                            Html.mid(Cuts[Next].first, OpeningEnd - Cuts[Next].first));
        From = Cuts[Next].first;
        ++Next;
    }
    Parts.Bodies.append(Html.mid(From, End - From));
    return Parts;
}

// A heading of a later part, as the Contents rows look it up.
struct PartHeading {
    QString Text;
    int Level = 0;
    int Sheet = 0;  // among the part's own sheets
};

// One part's painter: its document, laid out on its sheets, then painted into a PDF.
struct PartPainter {
    int Index = 0;
    QString Html;
    QByteArray Pdf;
    std::unique_ptr<QBuffer> Out;
    std::unique_ptr<QPdfWriter> Writer;
    std::unique_ptr<QTextDocument> Document;
    PageMap Sheets;
    QSizeF PageSize;
    QList<PartHeading> Headings;
    // The top of the part's first block, and of the next part's first block that ends it
    // (hidden), in the part's own layout.
    double Top = 0.0;
    double NextTop = 0.0;
    // The top of the part's first block in the whole text's layout.
    double WholeTop = 0.0;
    // False when the part would not lie out as it does inside the whole text.
    bool IsUsable = false;
    // Whether the next part's first block ends this part.
    bool HasNext = false;
    // The part's own sheets (its sheets without the next part's first).
    int SheetCount = 0;
    // The part's last block: the next part's first when there is one (hidden but to count
    // the sheets).
    QTextBlock Closing;
    SheetNumbering Numbering;
    // The bookmarks of the part's headings, once its sheets are painted.
    QList<PdfBookmark> Marks;
    std::exception_ptr Error;
};

// Cuts Painter's part into sheets, the first beginning at FirstTop. The block that ends a
// part before the last opens one sheet more, the next part's first: the part's last sheet
// ends where that one begins, as in the whole text.
void _read_sheets(PartPainter& Painter, double FirstTop) {
    if (Painter.HasNext) {
        Painter.Closing.setVisible(true);
    }
    Painter.Sheets = build_page_map(*Painter.Document, FirstTop, Painter.PageSize.height());
    if (Painter.HasNext) {
        Painter.Closing.setVisible(false);
    }
    Painter.SheetCount = Painter.Sheets.sheet_count() - (Painter.HasNext ? 1 : 0);
}

// Reads Painter's part of Record and lays it out on its sheets.
void _lay_out_part(const Proposal& Record, PartPainter& Painter) {
    Proposal Part = Record;
    Part.ContentHtml = Painter.Html;
    Painter.Out = std::make_unique<QBuffer>(&Painter.Pdf);
    Painter.Out->open(QIODevice::WriteOnly);
    Painter.Writer = std::make_unique<QPdfWriter>(Painter.Out.get());
    _set_up(*Painter.Writer, Record);
    // The export copy as build_print_document makes it, of the part's text alone.
    Painter.Document = read_print_document(Part);
    QTextDocument& Document = *Painter.Document;
    const auto OpensASheet = [](const QTextBlock& Block) {
        return Block.blockFormat().pageBreakPolicy().testFlag(QTextFormat::PageBreak_AlwaysBefore) &&
               !is_blank_text(Block.text());
    };
    if (Painter.HasNext && (Document.blockCount() < 2 || !OpensASheet(Document.lastBlock()))) {
        return;
    }
    if (Painter.Index == 0) {
        typeset_for_print(Document, Part);
    } else {
        // A later part opens with the block its break begins; it holds no cover and no
        // Contents, which the first part's fitting alone reads.
        if (!OpensASheet(Document.firstBlock()) || cover_page_count(Document) != 0 || has_contents_table(Document)) {
            return;
        }
        narrow_pictures_to_column(Document, export_content_size(Record).width());
        apply_printed_type(Document, theme_for(Record), Record.PreserveSourceFormatting);
    }
    Painter.PageSize = prepare_printed_layout(Document, *Painter.Writer, &Record);
    Document.setPageSize(QSizeF(Painter.PageSize.width(), -1));
    const QAbstractTextDocumentLayout& Layout = *Document.documentLayout();
    const QTextBlock First = Document.firstBlock();
    Painter.Top = Layout.blockBoundingRect(First).top();
    const QTextBlock Last = Document.lastBlock();
    Painter.Closing = Last;
    if (Painter.HasNext) {
        Painter.NextTop = Layout.blockBoundingRect(Last).top();
    }
    // A later part's first sheet holds the space above its first block, as the break's
    // sheet does.
    _read_sheets(Painter, Painter.Index > 0 ? Painter.Top - First.blockFormat().topMargin() : 0.0);
    if (Painter.HasNext &&
        (Painter.SheetCount < 1 || std::abs(Painter.Sheets.start_of(Painter.SheetCount) -
                                            (Painter.NextTop - Last.blockFormat().topMargin())) > 1e-6)) {
        return;
    }
    if (Painter.Index > 0) {
        for (QTextBlock Block = First; Block.isValid() && !(Painter.HasNext && Block == Last); Block = Block.next()) {
            if (Block.blockFormat().headingLevel() > 0 && !trim_unicode(Block.text()).isEmpty()) {
                Painter.Headings.append(
                    {Block.text(), Block.blockFormat().headingLevel(), Painter.Sheets.sheet_of_block(Block)});
            }
        }
    }
    Painter.IsUsable = true;
}

// Sets the spacer block that opens a later part to Height and returns the top of the block
// after it.
double _space_part(QTextDocument& Document, double Height) {
    QTextBlockFormat Spacer;
    Spacer.setLineHeight(Height, QTextBlockFormat::FixedHeight);
    QTextCursor(Document.firstBlock()).setBlockFormat(Spacer);
    return Document.documentLayout()->blockBoundingRect(Document.firstBlock().next()).top();
}

// Moves a later part's text down to where the whole text's layout puts it (WholeTop, the top
// of its first block there), and reads its sheets again: a hidden block above the text holds
// the space. Each sheet is then painted at the very coordinates the whole text paints it at.
// Qt rounds bullets and table rules to whole pixels where they stand, and a PDF reader places
// what a sheet draws in single precision from the sheet's translation and the text's own
// coordinates, so a sheet drawn at other numbers, even a whole number of pixels away, can
// print its hairlines a shade apart. False when the sheets are not as many as before.
bool _shift_part(PartPainter& Painter, double WholeTop) {
    QTextDocument& Document = *Painter.Document;
    const int Count = Painter.SheetCount;
    const QTextBlock First = Document.firstBlock();
    const double Margin = First.blockFormat().topMargin();
    // Qt lays out a hidden block as no block at all: the next part's first block is shown
    // while the text moves.
    if (Painter.HasNext) {
        Painter.Closing.setVisible(true);
    }
    QTextCursor Cursor(First);
    Cursor.insertBlock(First.blockFormat(), First.charFormat());
    // Below a block a pixel high, the text starts at Below + 1; below one Height high, at
    // WholeTop.
    const double Height = WholeTop - (_space_part(Document, 1.0) - 1.0);
    if (Height <= 0.0) {
        return false;
    }
    const double Top = _space_part(Document, Height);
    Document.firstBlock().setVisible(false);
    _read_sheets(Painter, Top - Margin);
    return Painter.SheetCount == Count && std::abs(Top - WholeTop) < 1e-9;
}

// Gives every part its place among the sheets, and writes the first part's Contents numbers
// from the headings of every part, as the whole text's Contents would read them.
void _number_parts(const Proposal& Record, std::vector<PartPainter>& Painters) {
    PartPainter& Head = Painters.front();
    QTextDocument& Document = *Head.Document;
    int Total = 0;
    for (const PartPainter& Painter : Painters) {
        Total += Painter.SheetCount;
    }
    const int CoverPages = Total > 1 ? printed_cover_pages(Document, &Record) : 0;
    // Qt lays out a hidden block as no block at all: the second part's first block is shown
    // while the Contents numbers change the text.
    Head.Closing.setVisible(true);
    // The later parts' headings stand, hidden, after the first part's text, where the
    // Contents rows look for them; each keeps its sheet among the whole text's.
    const int FirstAfter = Document.blockCount();
    std::vector<int> SheetsAfter;
    int Offset = Head.SheetCount;
    QTextCursor Cursor(&Document);
    Cursor.movePosition(QTextCursor::End);
    for (std::size_t Index = 1; Index < Painters.size(); ++Index) {
        for (const PartHeading& Heading : std::as_const(Painters[Index].Headings)) {
            QTextBlockFormat Format;
            Format.setHeadingLevel(Heading.Level);
            Cursor.insertBlock(Format, QTextCharFormat());
            Cursor.insertText(Heading.Text);
            SheetsAfter.push_back(Offset + Heading.Sheet);
        }
        Offset += Painters[Index].SheetCount;
    }
    for (QTextBlock Block = Document.findBlockByNumber(FirstAfter); Block.isValid(); Block = Block.next()) {
        Block.setVisible(false);
    }
    // The block that ends the first part opens the second one's first sheet.
    const int Opening = FirstAfter - 1;
    const auto PageOf = [&](const QTextBlock& Block) {
        const int Number = Block.blockNumber();
        const int Sheet = Number >= FirstAfter ? SheetsAfter.at(static_cast<std::size_t>(Number - FirstAfter))
                          : Number == Opening  ? Head.SheetCount
                                               : Head.Sheets.sheet_of_block(Block);
        return Sheet + 1 - CoverPages;
    };
    // A number of another width can wrap its row anew: the sheets are read again below.
    refresh_contents_numbers(Document, PageOf);
    // Where the whole text's layout puts each part's first block: the first part is laid out
    // where the whole text is, each later one follows the one before; each later part is
    // moved down to stand there.
    Head.Closing.setVisible(true);
    double Top = Document.documentLayout()->blockBoundingRect(Head.Closing).top();
    _read_sheets(Head, 0.0);
    for (std::size_t Index = 1; Index < Painters.size(); ++Index) {
        PartPainter& Painter = Painters[Index];
        Painter.WholeTop = Top;
        Top += Painter.NextTop - Painter.Top;
    }
    Total = 0;
    for (PartPainter& Painter : Painters) {
        Painter.Numbering.FirstSheet = Total;
        Total += Painter.SheetCount;
    }
    for (PartPainter& Painter : Painters) {
        Painter.Numbering.PageCount = Total;
        Painter.Numbering.CoverPages = CoverPages;
    }
}

// Paints Painter's sheets onto Writer with Pen, after the sheets of the parts before it.
void _paint_part_sheets(const Proposal& Record, PartPainter& Painter, QPdfWriter& Writer, QPainter& Pen) {
    if (Painter.Index > 0) {
        Writer.newPage();
    }
    paint_printed_sheets(*Painter.Document, Painter.Sheets, Writer, Pen, &Record, Painter.Numbering,
                         {0, Painter.SheetCount});
    Painter.Marks = _bookmarks(*Painter.Document, Painter.Sheets, Painter.PageSize, Writer,
                               Painter.Numbering.FirstSheet, Painter.SheetCount);
}

// Record's PDF of parts read and laid out by up to Count painters at once and painted in
// order by one writer, and in Marks the bookmarks of its headings; empty when the text cannot
// be cut so or a part would not lie out as in the whole text (the caller then paints it
// alone). Rethrows a painter's error.
QByteArray _paint_in_parts(const Proposal& Record, int Count, const QString& CannotOpen, int& Parts,
                           QList<PdfBookmark>& Marks) {
    const std::optional<HtmlParts> Cut = _cut_html(Record.ContentHtml, Count);
    if (!Cut) {
        return {};
    }
    std::vector<PartPainter> Painters(static_cast<std::size_t>(Cut->Bodies.size()));
    for (qsizetype Index = 0; Index < Cut->Bodies.size(); ++Index) {
        Painters[static_cast<std::size_t>(Index)].Index = static_cast<int>(Index);
        Painters[static_cast<std::size_t>(Index)].Html = Cut->Head + Cut->Bodies.at(Index) + Cut->Tail;
        Painters[static_cast<std::size_t>(Index)].HasNext = Index + 1 < Cut->Bodies.size();
    }
    std::mutex Lock;
    std::condition_variable Changed;
    int LaidOut = 0;
    int Shifted = 0;
    bool IsDecided = false;
    bool IsPainted = false;
    // The part whose sheets are painted now (STOPPED when the painting stopped), and whether
    // the file is ended. Each part is painted on its own thread, where its text was shaped
    // with that thread's fonts, in order, by the one writer; every thread lives on until the
    // writer has ended, since the writer embeds the faces from the fonts that drew them.
    constexpr int STOPPED = -1;
    int Turn = 0;
    bool IsEnded = false;
    // The first part's writer, once that part is laid out.
    QPdfWriter* Writer = nullptr;
    QPainter Pen;
    const auto Pass = [&](int Next) {
        const std::lock_guard<std::mutex> Guard(Lock);
        Turn = Turn == STOPPED ? STOPPED : Next;
        Changed.notify_all();
    };
    // Each later part is laid out on a thread of its own, waits until the parts are numbered,
    // moves down to where the whole text puts it and paints its sheets in its turn.
    const auto Run = [&](PartPainter& Painter) {
        try {
            _lay_out_part(Record, Painter);
        } catch (...) {
            Painter.Error = std::current_exception();
        }
        {
            std::unique_lock<std::mutex> Guard(Lock);
            ++LaidOut;
            Changed.notify_all();
            Changed.wait(Guard, [&] { return IsDecided; });
        }
        try {
            if (IsPainted && !Painter.Error && !_shift_part(Painter, Painter.WholeTop)) {
                Painter.IsUsable = false;
            }
        } catch (...) {
            Painter.Error = std::current_exception();
        }
        bool IsMine = false;
        {
            std::unique_lock<std::mutex> Guard(Lock);
            ++Shifted;
            Changed.notify_all();
            Changed.wait(Guard, [&] { return Turn == Painter.Index || Turn == STOPPED; });
            IsMine = Turn == Painter.Index;
        }
        if (IsMine) {
            try {
                _paint_part_sheets(Record, Painter, *Writer, Pen);
                Pass(Painter.Index + 1);
            } catch (...) {
                Painter.Error = std::current_exception();
                Pass(STOPPED);
            }
        }
        {
            std::unique_lock<std::mutex> Guard(Lock);
            Changed.wait(Guard, [&] { return IsEnded; });
        }
        Painter.Document.reset();
        Painter.Writer.reset();
        Painter.Out.reset();
    };
    std::vector<std::unique_ptr<QThread>> Threads;
    for (std::size_t Index = 1; Index < Painters.size(); ++Index) {
        Threads.emplace_back(QThread::create([&, Index] { Run(Painters[Index]); }));
        Threads.back()->start();
    }
    try {
        _lay_out_part(Record, Painters.front());
    } catch (...) {
        Painters.front().Error = std::current_exception();
    }
    {
        std::unique_lock<std::mutex> Guard(Lock);
        Writer = Painters.front().Writer.get();
        Changed.wait(Guard, [&] { return LaidOut == static_cast<int>(Painters.size()) - 1; });
    }
    const auto AllUsable = [&Painters] {
        return std::all_of(Painters.begin(), Painters.end(),
                           [](const PartPainter& Painter) { return Painter.IsUsable && !Painter.Error; });
    };
    const bool IsUsable = AllUsable();
    std::exception_ptr NumberingError;
    if (IsUsable) {
        try {
            _number_parts(Record, Painters);
        } catch (...) {
            NumberingError = std::current_exception();
        }
    }
    {
        std::unique_lock<std::mutex> Guard(Lock);
        IsDecided = true;
        IsPainted = IsUsable && !NumberingError;
        Changed.notify_all();
        Changed.wait(Guard, [&] { return Shifted == static_cast<int>(Painters.size()) - 1; });
    }
    std::exception_ptr PaintError;
    if (IsPainted && AllUsable() && Writer != nullptr) {
        try {
            if (!Pen.begin(Writer)) {
                throw ExportError(CannotOpen);
            }
            try {
                _paint_part_sheets(Record, Painters.front(), *Writer, Pen);
            } catch (...) {
                Pass(STOPPED);
                throw;
            }
            Pass(1);
            {
                std::unique_lock<std::mutex> Guard(Lock);
                Changed.wait(Guard, [&] { return Turn == static_cast<int>(Painters.size()) || Turn == STOPPED; });
            }
            if (!Pen.end()) {
                throw ExportError(CannotOpen);
            }
        } catch (...) {
            PaintError = std::current_exception();
            if (Pen.isActive()) {
                Pen.end();
            }
        }
    }
    {
        const std::lock_guard<std::mutex> Guard(Lock);
        if (Turn != static_cast<int>(Painters.size())) {
            Turn = STOPPED;
        }
        IsEnded = true;
        Changed.notify_all();
    }
    for (const std::unique_ptr<QThread>& Thread : Threads) {
        Thread->wait();
    }
    const bool IsWhole = Turn == static_cast<int>(Painters.size());
    Painters.front().Document.reset();
    Painters.front().Writer.reset();
    Painters.front().Out.reset();
    if (NumberingError) {
        std::rethrow_exception(NumberingError);
    }
    for (const PartPainter& Painter : Painters) {
        if (Painter.Error) {
            std::rethrow_exception(Painter.Error);
        }
    }
    if (PaintError) {
        std::rethrow_exception(PaintError);
    }
    // A part that moved did not keep its sheets: painted otherwise.
    if (!IsUsable || !AllUsable() || !IsWhole) {
        log_exception(QStringLiteral("PDF export: painted without parts"),
                      QStringLiteral("a part would not lie out as it does in the whole text"));
        return {};
    }
    try {
        QByteArray Named = join_pdf_parts({Painters.front().Pdf});
        if (pdf_part_page_count(Named) == Painters.back().Numbering.PageCount) {
            Parts = static_cast<int>(Painters.size());
            for (const PartPainter& Painter : Painters) {
                Marks.append(Painter.Marks);
            }
            return Named;
        }
    } catch (const ExportError& Error) {
        log_exception(QStringLiteral("PDF export: painted without parts"), Error);
    }
    return {};
}

}  // namespace

int pdf_painter_count(const Proposal& Record) {
    const int ByLength = static_cast<int>(
        std::clamp<qsizetype>(1 + _text_length(Record.ContentHtml) / TEXT_PER_PAINTER, 1, MAX_PAINTERS));
    // Only parts cut before hard page breaks are laid out apart; a text that cannot be cut so
    // is laid out and painted by one.
    if (ByLength < 2 || _cut_html(Record.ContentHtml, ByLength)) {
        return ByLength;
    }
    return 1;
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
    // Refused before any file is touched (the sheets are painted into memory).
    ensure_room_for_text(Writer, &Record);

    if (!Partial.open()) {
        throw ExportError(CannotOpen);
    }
    const int Painters = _painters > 0 ? _painters : pdf_painter_count(Record);
    _painted_parts = 0;
    QList<PdfBookmark> Marks;
    QByteArray Pdf = Painters > 1 ? _paint_in_parts(Record, Painters, CannotOpen, _painted_parts, Marks) : QByteArray();
    if (Pdf.isEmpty()) {
        // Painted by one: into memory, where its fonts are then named as the subsets they are.
        QByteArray Alone;
        {
            QBuffer Out(&Alone);
            Out.open(QIODevice::WriteOnly);
            QPdfWriter One(&Out);
            _set_up(One, Record);
            Marks.clear();
            _paint(Record, One, CannotOpen, Marks);
        }
        try {
            Pdf = join_pdf_parts({Alone});
        } catch (const ExportError& Error) {
            // A shape the joiner does not read is written as Qt wrote it.
            log_exception(QStringLiteral("PDF export: fonts left as Qt named them"), Error);
            Pdf = std::move(Alone);
        }
    }
    // The headings as the reader's bookmarks, so that a reader (and a later import) sees the
    // outline the writer gave the proposal.
    try {
        Pdf = with_pdf_outline(Pdf, Marks);
    } catch (const ExportError& Error) {
        log_exception(QStringLiteral("PDF export: written without bookmarks"), Error);
    }
    if (Partial.write(Pdf) != Pdf.size()) {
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
