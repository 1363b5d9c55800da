#include "tests/support/pdf_fixtures.h"

#include <gtest/gtest.h>
#include <mupdf/pdf.h>

#include <QBuffer>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>

#include "services/import/base/mu_context.h"

namespace {

// Paints in points from the top-left corner, whatever the writer's resolution.
void paint_sample(QPdfWriter& Writer) {
    QPainter Painter(&Writer);
    Painter.scale(Writer.resolution() / 72.0, Writer.resolution() / 72.0);

    QFont Heading(QStringLiteral("DejaVu Sans"));
    Heading.setPixelSize(18);
    Heading.setBold(true);
    Painter.setFont(Heading);
    Painter.drawText(QPointF(SAMPLE_LEFT, SAMPLE_HEADING_BASELINE), QStringLiteral("Annual Report"));

    QFont Body(QStringLiteral("DejaVu Sans"));
    Body.setPixelSize(11);
    Painter.setFont(Body);
    const QString Before = QStringLiteral("Plain text with a ");
    const QFontMetricsF Metrics(Body, &Writer);
    double X = SAMPLE_LEFT;
    Painter.drawText(QPointF(X, SAMPLE_BODY_BASELINE), Before);
    X += Metrics.horizontalAdvance(Before) * 72.0 / Writer.resolution();
    Painter.setPen(QColor(255, 0, 0));
    Painter.drawText(QPointF(X, SAMPLE_BODY_BASELINE), QStringLiteral("red"));
    X += Metrics.horizontalAdvance(QStringLiteral("red")) * 72.0 / Writer.resolution();
    Painter.setPen(Qt::black);
    Painter.drawText(QPointF(X, SAMPLE_BODY_BASELINE), QStringLiteral(" word."));

    Painter.fillRect(QRectF(SAMPLE_LEFT, 200, 150, 20), QColor(230, 230, 230));
    Painter.setPen(QPen(Qt::black, 0.5));
    Painter.drawLine(QPointF(SAMPLE_LEFT, SAMPLE_DIVIDER_Y), QPointF(523, SAMPLE_DIVIDER_Y));

    QImage Shadow(8, 8, QImage::Format_RGB32);
    Shadow.fill(QColor(120, 120, 120));
    Painter.drawImage(QRectF(67, 295, 210, 160), Shadow);
    QImage Photo(200, 150, QImage::Format_RGB32);
    QRandomGenerator Noise(3);
    for (int Y = 0; Y < Photo.height(); ++Y) {
        for (int Column = 0; Column < Photo.width(); ++Column) {
            Photo.setPixel(Column, Y, Noise.generate() | 0xff000000u);
        }
    }
    Painter.drawImage(QRectF(SAMPLE_LEFT, 300, 200, 150), Photo);

    Writer.newPage();
    Painter.setFont(Body);
    Painter.drawText(QPointF(SAMPLE_LEFT, SAMPLE_BODY_BASELINE), QStringLiteral("Second page"));
}

// Row texts of a table, drawn at 10 pt in cells 100 × 20 from (72, Top).
void paint_rows(QPainter& Painter, double Top, const QList<QStringList>& Rows, int FirstBoldRow) {
    for (int Row = 0; Row < Rows.size(); ++Row) {
        QFont Face(QStringLiteral("DejaVu Sans"));
        Face.setPixelSize(10);
        Face.setBold(Row == FirstBoldRow);
        Painter.setFont(Face);
        for (int Column = 0; Column < Rows[Row].size(); ++Column) {
            Painter.drawText(QPointF(SAMPLE_LEFT + 100 * Column + 4, Top + 20 * Row + 14), Rows[Row][Column]);
        }
    }
}

void fill_cells(QPainter& Painter, double Top, int Row) {
    for (int Column = 0; Column < 3; ++Column) {
        Painter.fillRect(QRectF(SAMPLE_LEFT + 100 * Column, Top + 20 * Row, 99, 19), QColor(220, 230, 240));
    }
}

// An A4 PDF without margins, drawn by Paint on QPdfWriter at its default resolution.
template <typename Painting>
QByteArray qt_pdf(Painting&& Paint) {
    QBuffer Buffer;
    Buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter Writer(&Buffer);
        Writer.setPageSize(QPageSize(QPageSize::A4));
        Writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        Paint(Writer);
    }
    return Buffer.data();
}

}  // namespace

QByteArray reconstruction_sample_pdf() {
    return qt_pdf([](QPdfWriter& Writer) {
        QPainter Painter(&Writer);
        Painter.scale(Writer.resolution() / 72.0, Writer.resolution() / 72.0);
        const auto Face = [](int Size, bool Bold) {
            QFont Made(QStringLiteral("DejaVu Sans"));
            Made.setPixelSize(Size);
            Made.setBold(Bold);
            return Made;
        };
        const auto Draw = [&](double X, double Baseline, const QString& Text, int Size, bool Bold = false) {
            Painter.setFont(Face(Size, Bold));
            Painter.drawText(QPointF(X, Baseline), Text);
        };
        const auto Centred = [&](double Baseline, const QString& Text) {
            // A pixel size is a point under the painter's scale.
            const double Width = QFontMetricsF(Face(11, false)).horizontalAdvance(Text);
            Draw((595.0 - Width) / 2.0, Baseline, Text, 11);
        };
        Centred(90, QStringLiteral("Clean Water for Every School"));
        Centred(104, QStringLiteral("A proposal to the Rural Fund"));
        Draw(SAMPLE_LEFT, 160, QStringLiteral("Where we work"), 16, true);
        Draw(SAMPLE_LEFT, 184, QStringLiteral("Our teams have worked with rural schools since 2015 and have"), 11);
        Draw(SAMPLE_LEFT, 198, QStringLiteral("seen how much one trained teacher changes the whole commu-"), 11);
        Draw(SAMPLE_LEFT, 212, QStringLiteral("nity around a school over the years of the programme."), 11);
        Draw(SAMPLE_LEFT, 240, QStringLiteral("How the work is organised"), 13, true);
        Draw(SAMPLE_LEFT, 258, QStringLiteral("Each school names two teachers who join the training days in"), 11);
        Draw(SAMPLE_LEFT, 272, QStringLiteral("the district town and pass on what they learnt there to others."), 11);
        Draw(SAMPLE_LEFT, 306, QStringLiteral("Training teachers across the"), 16, true);
        Draw(SAMPLE_LEFT, 326, QStringLiteral("valley and its villages"), 16, true);
        Draw(SAMPLE_LEFT, 347, QString(QChar(0x2022)), 8);
        Draw(SAMPLE_LEFT + 14, 350, QStringLiteral("Train teachers in reading"), 11);
        Draw(SAMPLE_LEFT, 361, QString(QChar(0x2022)), 8);
        Draw(SAMPLE_LEFT + 14, 364, QStringLiteral("Repair the school wells"), 11);
        Draw(SAMPLE_LEFT, 388, QStringLiteral("1. Train teachers."), 11);

        Writer.newPage();
        Draw(SAMPLE_LEFT, 90, QStringLiteral("Our partners in the region"), 16, true);
        const QStringList Left{QStringLiteral("The district office runs the"),
                               QStringLiteral("training days and pays the"), QStringLiteral("travel costs.")};
        const QStringList Right{QStringLiteral("The parents' committee looks"),
                                QStringLiteral("after the wells between the"),
                                QStringLiteral("visits of the engineers.")};
        for (const auto& [X, Column] : {std::pair{SAMPLE_LEFT, Left}, std::pair{310.0, Right}}) {
            for (int Row = 0; Row < Column.size(); ++Row) {
                Draw(X, 120 + 14 * Row, Column.at(Row), 11);
            }
        }
    });
}

QByteArray picture_only_pdf() {
    return qt_pdf([](QPdfWriter& Writer) {
        QPainter Painter(&Writer);
        Painter.scale(Writer.resolution() / 72.0, Writer.resolution() / 72.0);
        QImage Scan(60, 80, QImage::Format_RGB32);
        Scan.fill(QColor(240, 240, 235));
        Painter.drawImage(QRectF(36, 36, 523, 770), Scan);
    });
}

QByteArray text_pages_pdf(const QStringList& PageTexts) {
    QBuffer Out;
    Out.open(QIODevice::WriteOnly);
    {
        QPdfWriter Writer(&Out);
        Writer.setPageSize(QPageSize(QPageSize::A4));
        QPainter Painter(&Writer);
        for (qsizetype Index = 0; Index < PageTexts.size(); ++Index) {
            if (Index > 0) {
                Writer.newPage();
            }
            if (!PageTexts[Index].isEmpty()) {
                Painter.drawText(QPointF(500, 800), PageTexts[Index]);
            }
        }
    }
    return Out.data();
}

QByteArray table_sample_pdf() {
    return qt_pdf([](QPdfWriter& Writer) {
        QPainter Painter(&Writer);
        Painter.scale(Writer.resolution() / 72.0, Writer.resolution() / 72.0);
        const double BoxedTop = 100;
        for (int Row = 0; Row < 4; ++Row) {
            fill_cells(Painter, BoxedTop, Row);
        }
        paint_rows(Painter, BoxedTop,
                   {{"Item", "Qty", "Cost"}, {"Tents", "12", "4,800"}, {"Water", "40", "1,200"}, {"Seeds", "9", "300"}},
                   0);
        const double StripedTop = 300;
        fill_cells(Painter, StripedTop, 1);
        fill_cells(Painter, StripedTop, 3);
        paint_rows(
            Painter, StripedTop,
            {{"Region", "Team", "Budget"}, {"North", "4", "20,000"}, {"South", "6", "31,000"}, {"East", "2", "9,500"}},
            0);
    });
}

QByteArray split_table_pdf() {
    return qt_pdf([](QPdfWriter& Writer) {
        QPainter Painter(&Writer);
        Painter.scale(Writer.resolution() / 72.0, Writer.resolution() / 72.0);
        QFont Body(QStringLiteral("DejaVu Sans"));
        Body.setPixelSize(11);
        Painter.setFont(Body);
        Painter.drawText(QPointF(SAMPLE_LEFT, 100), QStringLiteral("Costs by region"));
        const double Top = 700;
        for (int Row = 0; Row < 4; ++Row) {
            fill_cells(Painter, Top, Row);
        }
        paint_rows(
            Painter, Top,
            {{"Region", "Team", "Budget"}, {"North", "4", "20,000"}, {"South", "6", "31,000"}, {"East", "2", "9,500"}},
            0);
        Writer.newPage();
        for (int Row = 0; Row < 3; ++Row) {
            fill_cells(Painter, SAMPLE_LEFT, Row);
        }
        paint_rows(Painter, SAMPLE_LEFT, {{"West", "3", "12,000"}, {"Coast", "5", "8,000"}, {"Hills", "1", "4,500"}},
                   -1);
        Painter.setFont(Body);
        Painter.drawText(QPointF(SAMPLE_LEFT, 200), QStringLiteral("Closing words."));
    });
}

QByteArray layout_sample_pdf() {
    return qt_pdf(paint_sample);
}

QByteArray encrypted_pdf(const QByteArray& Source, const QByteArray& UserPassword, const QByteArray& OwnerPassword) {
    MuContext Mu;
    fz_context* Ctx = Mu.Ctx;
    QByteArray Result;
    fz_stream* Stream = nullptr;
    pdf_document* Document = nullptr;
    fz_buffer* Buffer = nullptr;
    fz_output* Output = nullptr;
    fz_var(Stream);
    fz_var(Document);
    fz_var(Buffer);
    fz_var(Output);
    pdf_write_options Options = pdf_default_write_options;
    Options.do_encrypt = PDF_ENCRYPT_AES_256;
    Options.permissions = -1;
    fz_strlcpy(Options.upwd_utf8, UserPassword.constData(), sizeof Options.upwd_utf8);
    fz_strlcpy(Options.opwd_utf8, OwnerPassword.constData(), sizeof Options.opwd_utf8);
    bool Failed = false;
    fz_var(Failed);
    fz_try(Ctx) {
        Stream = fz_open_memory(Ctx, reinterpret_cast<const unsigned char*>(Source.constData()),
                                static_cast<size_t>(Source.size()));
        Document = pdf_open_document_with_stream(Ctx, Stream);
        Buffer = fz_new_buffer(Ctx, 4096);
        Output = fz_new_output_with_buffer(Ctx, Buffer);
        pdf_write_document(Ctx, Document, Output, &Options);
        fz_close_output(Ctx, Output);
    }
    fz_always(Ctx) {
        fz_drop_output(Ctx, Output);
        pdf_drop_document(Ctx, Document);
        fz_drop_stream(Ctx, Stream);
    }
    fz_catch(Ctx) {
        Failed = true;
    }
    if (!Failed) {
        unsigned char* Data = nullptr;
        const size_t Size = fz_buffer_storage(Ctx, Buffer, &Data);
        Result = QByteArray(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));
    }
    fz_drop_buffer(Ctx, Buffer);
    EXPECT_FALSE(Failed) << "the encrypted copy could not be written";
    return Result;
}

QByteArray hand_written_pdf(const QList<QByteArray>& Objects) {
    QByteArray Pdf = "%PDF-1.7\n%\xe2\xe3\xcf\xd3\n";
    QList<qsizetype> Offsets;
    for (qsizetype Index = 0; Index < Objects.size(); ++Index) {
        Offsets.append(Pdf.size());
        Pdf += QByteArray::number(Index + 1) + " 0 obj\n" + Objects[Index] + "\nendobj\n";
    }
    const qsizetype XrefAt = Pdf.size();
    Pdf += "xref\n0 " + QByteArray::number(Objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype Offset : Offsets) {
        Pdf += QByteArray::number(Offset).rightJustified(10, '0') + " 00000 n \n";
    }
    Pdf += "trailer\n<< /Size " + QByteArray::number(Objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(XrefAt) + "\n%%EOF\n";
    return Pdf;
}

QByteArray pages_pdf(const QByteArray& Resources, const QList<QByteArray>& Contents) {
    const qsizetype Count = Contents.size();
    QByteArray Kids;
    for (qsizetype Index = 0; Index < Count; ++Index) {
        Kids += QByteArray::number(3 + Index) + " 0 R ";
    }
    QList<QByteArray> Objects = {"<< /Type /Catalog /Pages 2 0 R >>",
                                 "<< /Type /Pages /Kids [" + Kids + "] /Count " + QByteArray::number(Count) + " >>"};
    for (qsizetype Index = 0; Index < Count; ++Index) {
        Objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources " + Resources + " /Contents " +
                       QByteArray::number(3 + Count + Index) + " 0 R >>");
    }
    for (const QByteArray& Content : Contents) {
        Objects.append("<< /Length " + QByteArray::number(Content.size()) + " >>\nstream\n" + Content + "\nendstream");
    }
    return hand_written_pdf(Objects);
}

QByteArray tightly_set_line(const char* Text, int Kern, int Gap, int Size, int Baseline) {
    QByteArray Array;
    bool IsGap = true;
    for (const char* Glyph = Text; *Glyph != 0; ++Glyph) {
        if (*Glyph == '|') {
            Array += " " + QByteArray::number(-Gap) + " ";
            IsGap = true;
            continue;
        }
        const QByteArray Drawn = *Glyph == '(' || *Glyph == ')' ? "\\" + QByteArray(1, *Glyph) : QByteArray(1, *Glyph);
        Array += (IsGap ? "" : " " + QByteArray::number(Kern) + " ") + "(" + Drawn + ")";
        IsGap = false;
    }
    return "BT /F1 " + QByteArray::number(Size) + " Tf 72 " + QByteArray::number(Baseline) + " Td [" + Array +
           "] TJ ET\n";
}

QByteArray dynamic_xfa_pdf(const QByteArray& Content) {
    return hand_written_pdf(
        {"<< /Type /Catalog /Pages 2 0 R /NeedsRendering true /AcroForm << /Fields [] /XFA 5 0 R >> >>",
         "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 << /Type /Font "
         "/Subtype /Type1 /BaseFont /Helvetica >> >> >> /Contents 4 0 R >>",
         "<< /Length " + QByteArray::number(Content.size()) + " >>\nstream\n" + Content + "\nendstream",
         "<< /Length 10 >>\nstream\n<xdp:xdp/>\nendstream"});
}

QByteArray one_page_pdf(const QByteArray& Resources, const QByteArray& Content, const QList<QByteArray>& Extra) {
    QList<QByteArray> Objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources " + Resources + " /Contents 4 0 R >>",
        "<< /Length " + QByteArray::number(Content.size()) + " >>\nstream\n" + Content + "\nendstream",
    };
    Objects.append(Extra);
    return hand_written_pdf(Objects);
}
