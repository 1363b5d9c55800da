/*
 * Reads finished PDFs back through MuPDF so that tests can check their text, pictures, fonts and
 * looks. Each reading function makes its own context, opens the file, copies what it needs into Qt
 * values and releases the MuPDF objects in fz_always, so results don't depend on the closed
 * document. Errors never leave as exceptions: read_pdf returns a message, the other two an empty
 * result.
 */
#include "tests/support/pdf_reader.h"

#include <QFile>

extern "C" {
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
}

namespace {

// A MuPDF context with its document handlers, freed on scope exit.
struct Context {
    // Can be null when creation fails, so each user checks it before the first MuPDF call.
    fz_context* Ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    Context() {
        if (Ctx != nullptr) {
            // fz_open_document finds the reader for a file among the registered handlers and would
            // refuse every file without them.
            fz_register_document_handlers(Ctx);
        }
    }
    // Runs when the function returns, after its fz_always block has dropped what was made with
    // this context.
    ~Context() { fz_drop_context(Ctx); }
};

QRectF to_rect(const fz_rect& Rect) {
    // MuPDF gives two corners, Qt wants a corner and a size: (60, 20) to (400, 40) becomes x 60, y
    // 20, width 340, height 20.
    return QRectF(Rect.x0, Rect.y0, Rect.x1 - Rect.x0, Rect.y1 - Rect.y0);
}

// A metadata entry such as "info:Title"; empty when the document has none.
QString metadata(fz_context* Ctx, fz_document* Document, const char* Key) {
    // The lookup cuts longer values to fit and keeps the last byte for the terminating zero, so at
    // most 1023 bytes come back.
    char Buffer[1024] = {};
    if (fz_lookup_metadata(Ctx, Document, Key, Buffer, sizeof(Buffer)) <= 0) {
        return {};
    }
    return QString::fromUtf8(Buffer);
}

QString font_name(fz_context* Ctx, fz_font* Font) {
    if (Font == nullptr) {
        return {};
    }
    const QString Name = QString::fromUtf8(fz_font_name(Ctx, Font));
    const qsizetype Plus = Name.indexOf(u'+');
    // An embedded subset has six letters and a plus before its name: "ABCDEF+Helvetica" gives
    // "Helvetica". A plus at another place belongs to the name and stays.
    return Plus == 6 ? Name.mid(Plus + 1) : Name;
}

}  // namespace

QString PdfPage::text() const {
    QStringList Texts;
    for (const PdfTextLine& Line : Lines) {
        Texts.append(Line.Text);
    }
    return Texts.join(u'\n');
}

// Matches case and looks within one line at a time, so a text broken over two lines is not found.
QList<PdfTextLine> PdfPage::lines_containing(const QString& Needle) const {
    QList<PdfTextLine> Found;
    for (const PdfTextLine& Line : Lines) {
        if (Line.Text.contains(Needle)) {
            Found.append(Line);
        }
    }
    return Found;
}

PdfDocumentText read_pdf(const QString& Path) {
    PdfDocumentText Result;
    Context Owner;
    fz_context* Ctx = Owner.Ctx;
    if (Ctx == nullptr) {
        Result.Error = QStringLiteral("no MuPDF context");
        return Result;
    }
    const QByteArray FileName = QFile::encodeName(Path);
    fz_document* Document = nullptr;
    fz_page* Page = nullptr;
    fz_stext_page* Text = nullptr;
    // These three change inside fz_try and are read in fz_always, so their values must survive the
    // jump an error makes.
    fz_var(Document);
    fz_var(Page);
    fz_var(Text);
    fz_try(Ctx) {
        Document = fz_open_document(Ctx, FileName.constData());
        Result.Title = metadata(Ctx, Document, FZ_META_INFO_TITLE);
        Result.Creator = metadata(Ctx, Document, FZ_META_INFO_CREATOR);
        const int Count = fz_count_pages(Ctx, Document);
        for (int Index = 0; Index < Count; ++Index) {
            Page = fz_load_page(Ctx, Document, Index);
            PdfPage Read;
            const fz_rect Bounds = fz_bound_page(Ctx, Page);
            Read.SizePt = QSizeF(Bounds.x1 - Bounds.x0, Bounds.y1 - Bounds.y0);
            fz_stext_options Options = {};
            // Without this flag the text page leaves out image blocks and Pictures would stay
            // empty.
            Options.flags = FZ_STEXT_PRESERVE_IMAGES;
            Text = fz_new_stext_page_from_page(Ctx, Page, &Options);
            for (fz_stext_block* Block = Text->first_block; Block != nullptr; Block = Block->next) {
                if (Block->type == FZ_STEXT_BLOCK_IMAGE && Block->u.i.image != nullptr) {
                    // Keeps both the place on the page, in points, and the image's own size in
                    // pixels, from which a test can work out its resolution.
                    Read.Pictures.append({to_rect(Block->bbox), QSize(Block->u.i.image->w, Block->u.i.image->h)});
                }
                if (Block->type != FZ_STEXT_BLOCK_TEXT) {
                    continue;
                }
                for (fz_stext_line* Line = Block->u.t.first_line; Line != nullptr; Line = Line->next) {
                    PdfTextLine Out;
                    Out.Box = to_rect(Line->bbox);
                    if (Line->first_char != nullptr) {
                        // The line is given the font of its first character, even when the font
                        // changes further on.
                        Out.Font = font_name(Ctx, Line->first_char->font);
                    }
                    for (fz_stext_char* Char = Line->first_char; Char != nullptr; Char = Char->next) {
                        Out.Text += QString::fromUcs4(reinterpret_cast<const char32_t*>(&Char->c), 1);
                    }
                    Read.Lines.append(Out);
                }
            }
            fz_drop_stext_page(Ctx, Text);
            // Cleared after each drop, because an error on a later page leads to fz_always, which
            // would otherwise drop the same object twice.
            Text = nullptr;
            fz_drop_page(Ctx, Page);
            Page = nullptr;
            Result.Pages.append(Read);
        }
    }
    fz_always(Ctx) {
        fz_drop_stext_page(Ctx, Text);
        fz_drop_page(Ctx, Page);
        fz_drop_document(Ctx, Document);
    }
    fz_catch(Ctx) {
        Result.Error = QString::fromUtf8(fz_caught_message(Ctx));
        // A failure on a late page discards the earlier ones too, so a caller never takes part of
        // a document for the whole.
        Result.Pages.clear();
    }
    return Result;
}

QImage render_pdf_page(const QString& Path, int PageIndex, double Dpi) {
    Context Owner;
    fz_context* Ctx = Owner.Ctx;
    if (Ctx == nullptr) {
        return {};
    }
    const QByteArray FileName = QFile::encodeName(Path);
    QImage Image;
    fz_document* Document = nullptr;
    fz_pixmap* Pixmap = nullptr;
    fz_var(Document);
    fz_var(Pixmap);
    fz_try(Ctx) {
        Document = fz_open_document(Ctx, FileName.constData());
        // PDF units are 1/72 inch, so 144 dpi gives scale 2 and a page of 595 by 842 points
        // becomes 1190 by 1684 pixels.
        const float Scale = static_cast<float>(Dpi / 72.0);
        Pixmap =
            fz_new_pixmap_from_page_number(Ctx, Document, PageIndex, fz_scale(Scale, Scale), fz_device_rgb(Ctx), 0);
        // The last argument above asks for no alpha, which leaves three bytes a pixel as
        // Format_RGB888 expects. The stride is passed on because rows may be laid out differently
        // from Qt's default.
        const QImage View(fz_pixmap_samples(Ctx, Pixmap), fz_pixmap_width(Ctx, Pixmap), fz_pixmap_height(Ctx, Pixmap),
                          static_cast<qsizetype>(fz_pixmap_stride(Ctx, Pixmap)), QImage::Format_RGB888);
        // View merely points at the pixmap's memory, so a deep copy is needed before fz_always
        // frees it.
        Image = View.copy();
    }
    fz_always(Ctx) {
        fz_drop_pixmap(Ctx, Pixmap);
        fz_drop_document(Ctx, Document);
    }
    fz_catch(Ctx) {
        Image = QImage();
    }
    return Image;
}

// Goes through all objects by number instead of following pages, so fonts are found wherever they
// are used. The keys are the names as stored, including a subset's prefix, which font_name
// removes.
QMap<QString, QByteArray> read_pdf_truetype_programs(const QString& Path) {
    QMap<QString, QByteArray> Programs;
    Context Owner;
    fz_context* Ctx = Owner.Ctx;
    if (Ctx == nullptr) {
        return Programs;
    }
    const QByteArray FileName = QFile::encodeName(Path);
    pdf_document* Document = nullptr;
    pdf_obj* Reference = nullptr;
    fz_buffer* Buffer = nullptr;
    fz_var(Document);
    fz_var(Reference);
    fz_var(Buffer);
    fz_try(Ctx) {
        Document = pdf_open_document(Ctx, FileName.constData());
        const int Count = pdf_xref_len(Ctx, Document);
        // Object 0 heads the list of free entries and never holds content.
        for (int Number = 1; Number < Count; ++Number) {
            Reference = pdf_new_indirect(Ctx, Document, Number, 0);
            pdf_obj* Descriptor = pdf_resolve_indirect(Ctx, Reference);
            pdf_obj* Stream = pdf_dict_get(Ctx, Descriptor, PDF_NAME(FontFile2));
            // /FontFile2 is the entry for TrueType programs, so descriptors of fonts embedded in
            // another format or not at all are passed over.
            if (pdf_name_eq(Ctx, pdf_dict_get(Ctx, Descriptor, PDF_NAME(Type)), PDF_NAME(FontDescriptor)) &&
                Stream != nullptr) {
                // Loads the stream with its compression undone, so the bytes are the font program
                // itself.
                Buffer = pdf_load_stream(Ctx, Stream);
                unsigned char* Bytes = nullptr;
                const size_t Size = fz_buffer_storage(Ctx, Buffer, &Bytes);
                // The bytes are copied before the buffer is dropped. Two descriptors with the same
                // name share one key, and the later object number wins.
                Programs.insert(QString::fromUtf8(pdf_to_name(Ctx, pdf_dict_get(Ctx, Descriptor, PDF_NAME(FontName)))),
                                QByteArray(reinterpret_cast<const char*>(Bytes), static_cast<qsizetype>(Size)));
                fz_drop_buffer(Ctx, Buffer);
                Buffer = nullptr;
            }
            pdf_drop_obj(Ctx, Reference);
            Reference = nullptr;
        }
    }
    fz_always(Ctx) {
        fz_drop_buffer(Ctx, Buffer);
        pdf_drop_obj(Ctx, Reference);
        pdf_drop_document(Ctx, Document);
    }
    fz_catch(Ctx) {
        // An error gives an empty map, the same result as a file without embedded TrueType fonts.
        Programs.clear();
    }
    return Programs;
}
