// Draws the pictures of the main window's designer layout that the compiled bundle
// carries under :/images/ (all but logo.png, which render_logo.sh makes from the mark):
// outline glyphs of their names on a 24-unit grid, the words of the wide label strips,
// and numbered variants in the rail's colours (1 at rest, 2 hovered or checked, 3 and 4
// checked and checked under the pointer). Every colour is a theme token. Run through
// scripts/render_images.sh; not part of the program.
#include <QDir>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>
#include <cstdio>

#include "desktop/look/theme.h"
#include "widgets/outline_glyph.h"

namespace {

// Bodies on the 24-unit grid, drawn with no fill and round caps and joins.
const char* const DASHBOARD =
    R"(<rect x="3" y="3" width="8" height="10" rx="1.5"/><rect x="13" y="3" width="8" height="6" rx="1.5"/><rect x="13" y="11" width="8" height="10" rx="1.5"/><rect x="3" y="15" width="8" height="6" rx="1.5"/>)";
// A banknote with a coin in its middle and a stack edge beneath it.
const char* const FINANCES =
    R"(<rect x="2" y="5" width="20" height="11" rx="2"/><circle cx="12" cy="10.5" r="2.5"/><path d="M5.5 8.5v4M18.5 8.5v4M4 19h16"/>)";
// A hall of columns under a pediment, on two steps.
const char* const INSTITUTION =
    R"(<path d="M2.5 8.5 12 3l9.5 5.5z"/><path d="M5 11v6M9.5 11v6M14.5 11v6M19 11v6"/><path d="M3.5 19h17M2 21.5h20"/>)";
// The program's mark in outline: a written page with a folded corner above still water.
const char* const LOGO =
    R"(<path d="M7 2h7l4 4v10.5a1 1 0 0 1-1 1H7a1 1 0 0 1-1-1V3a1 1 0 0 1 1-1z"/><path d="M14 2v4h4"/><path d="M9 8.5h3M9 11.5h6M9 14.5h5"/><path d="M3 21c1.5-1.2 3-1.2 4.5 0s3 1.2 4.5 0 3-1.2 4.5 0 3 1.2 4.5 0"/>)";
// A wheel of eight teeth around a hub.
const char* const SETTINGS =
    R"(<path d="M10.5 2h3l.6 2.6 2 .9 2.3-1.4 2.1 2.1-1.4 2.3.9 2 2.6.6v3l-2.6.6-.9 2 1.4 2.3-2.1 2.1-2.3-1.4-2 .9-.6 2.6h-3l-.6-2.6-2-.9-2.3 1.4-2.1-2.1 1.4-2.3-.9-2L2 13.5v-3l2.6-.6.9-2-1.4-2.3 2.1-2.1 2.3 1.4 2-.9z"/><circle cx="12" cy="12" r="3.5"/>)";
// An open doorway on the left and an arrow leaving it to the right.
const char* const SIGNOUT =
    R"(<path d="M10 3H5.5A1.5 1.5 0 0 0 4 4.5v15A1.5 1.5 0 0 0 5.5 21H10"/><path d="M10 12h11"/><path d="m17 8 4 4-4 4"/>)";
// A mortarboard with its tassel.
const char* const STUDENTS =
    R"(<path d="M12 4 2 9l10 5 10-5z"/><path d="M6.5 11.5V16c0 1.7 2.5 3 5.5 3s5.5-1.3 5.5-3v-4.5"/><path d="M20 10v6"/>)";
// A person beside a board with a line of writing and a pointer.
const char* const TEACHERS =
    R"(<path d="M9 3h12v11h-6"/><path d="M12 7h6M12 10h3"/><circle cx="6" cy="8.5" r="2.5"/><path d="M2 21v-3.5A3.5 3.5 0 0 1 5.5 14h3l4-3"/>)";
// A person with a plus beside the shoulder.
const char* const ADD_STUDENT =
    R"(<circle cx="9" cy="7.5" r="4"/><path d="M2 21a7 7 0 0 1 14 0"/><path d="M19.5 8v7M16 11.5h7"/>)";
// A bin with a lid, its handle and two ribs.
const char* const DELETE =
    R"(<path d="M3 6h18"/><path d="M9 6V3.5h6V6"/><path d="M5.5 6l1.2 14.2A2 2 0 0 0 8.7 22h6.6a2 2 0 0 0 2-1.8L18.5 6"/><path d="M10 10.5v7M14 10.5v7"/>)";
// A pencil writing on a line.
const char* const EDIT =
    R"(<path d="M15.5 3.5a2.1 2.1 0 0 1 3 3L8 17l-4 1 1-4z"/><path d="M13.5 5.5l3 3"/><path d="M12 21h9"/>)";
// A page with a folded corner; the spreadsheet and PDF pictures fill it.
const char* const PAGE =
    R"(<path d="M14 2H6a2 2 0 0 0-2 2v16a2 2 0 0 0 2 2h12a2 2 0 0 0 2-2V8z"/><path d="M14 2v6h6"/>)";
const char* const SHEET_GRID = R"(<rect x="7" y="11" width="10" height="8" rx="0.5"/><path d="M7 15h10M12 11v8"/>)";
// A head and shoulders inside a circle.
const char* const PROFILE =
    R"(<circle cx="12" cy="12" r="10"/><circle cx="12" cy="9.5" r="3.5"/><path d="M5.5 19.5a7.5 7.5 0 0 1 13 0"/>)";
// A lens and its handle.
const char* const SEARCH = R"(<circle cx="10.5" cy="10.5" r="7"/><path d="M15.5 15.5 21 21"/>)";

QString token(const char* Name) {
    return ThemeManager::color(QString::fromLatin1(Name));
}

QImage blank(int Width, int Height) {
    QImage Image(Width, Height, QImage::Format_ARGB32);
    Image.fill(Qt::transparent);
    return Image;
}

// Body in the centred square of Box, GridStroke in grid units.
void draw_glyph(QPainter& Painter, const QRectF& Box, const char* Body, const QString& Color, double GridStroke) {
    const double Side = qMin(Box.width(), Box.height());
    const QRectF Square(Box.center().x() - Side / 2, Box.center().y() - Side / 2, Side, Side);
    QSvgRenderer Renderer(outline_svg_document(QString::fromLatin1(Body), Color, GridStroke).toUtf8());
    Renderer.render(&Painter, Square);
}

QImage glyph_image(int Width, int Height, const char* Body, const QString& Color, double GridStroke) {
    QImage Image = blank(Width, Height);
    QPainter Painter(&Image);
    Painter.setRenderHint(QPainter::Antialiasing);
    draw_glyph(Painter, QRectF(0, 0, Width, Height), Body, Color, GridStroke);
    return Image;
}

// Text size of every label strip, so the rail's words match; smaller only where a word
// would not fit its strip.
constexpr int STRIP_TEXT_PX = 12;

// The word, left-aligned and centred on the strip's height.
QImage word_strip(int Width, int Height, const QString& Word, const QString& Color, bool IsBold) {
    QImage Image = blank(Width, Height);
    QPainter Painter(&Image);
    Painter.setRenderHint(QPainter::TextAntialiasing);
    QFont Font(QStringLiteral("DejaVu Sans"));
    Font.setBold(IsBold);
    for (int Pixels = STRIP_TEXT_PX; Pixels >= 8; --Pixels) {
        Font.setPixelSize(Pixels);
        const QFontMetrics Metrics(Font);
        if (Metrics.horizontalAdvance(Word) <= Width - 2 && Metrics.height() <= Height) {
            break;
        }
        std::fprintf(stderr, "%s does not fit %d px at %d px\n", qPrintable(Word), Width, Pixels);
    }
    Painter.setFont(Font);
    Painter.setPen(QColor(Color));
    Painter.drawText(QRect(1, 0, Width - 1, Height), Qt::AlignLeft | Qt::AlignVCenter, Word);
    return Image;
}

// A page with a word across its lower half.
QImage labelled_page(int Width, int Height, const QString& Word, const QString& Color) {
    QImage Image = glyph_image(Width, Height, PAGE, Color, 1.2);
    QPainter Painter(&Image);
    Painter.setRenderHint(QPainter::Antialiasing);
    const double Side = qMin(Width, Height);
    const double Unit = Side / 24.0;
    const QPointF Origin((Width - Side) / 2, (Height - Side) / 2);
    QFont Font(QStringLiteral("DejaVu Sans"));
    Font.setBold(true);
    Font.setPixelSize(qRound(5.2 * Unit));
    Painter.setFont(Font);
    Painter.setPen(QColor(Color));
    Painter.drawText(QRectF(Origin.x() + 4 * Unit, Origin.y() + 11 * Unit, 16 * Unit, 8 * Unit), Qt::AlignCenter, Word);
    return Image;
}

QImage sheet_image(int Width, int Height, const QString& Color) {
    QImage Image = glyph_image(Width, Height, PAGE, Color, 1.2);
    QPainter Painter(&Image);
    Painter.setRenderHint(QPainter::Antialiasing);
    draw_glyph(Painter, QRectF(0, 0, Width, Height), SHEET_GRID, Color, 1.2);
    return Image;
}

// Three bars across the whole picture, whatever its proportions.
QImage menu_image(int Width, int Height, const QString& Color) {
    QImage Image = blank(Width, Height);
    QPainter Painter(&Image);
    Painter.setRenderHint(QPainter::Antialiasing);
    const double Stroke = Height / 11.0;
    QPen Pen{QColor(Color)};
    Pen.setWidthF(Stroke);
    Pen.setCapStyle(Qt::RoundCap);
    Painter.setPen(Pen);
    const double Left = Stroke, Right = Width - Stroke;
    for (const double Y : {Height * 0.2, Height * 0.5, Height * 0.8}) {
        Painter.drawLine(QPointF(Left, Y), QPointF(Right, Y));
    }
    return Image;
}

struct Variant {
    const char* Token;
    bool IsBold;
};
// At rest, under the pointer, checked, checked under the pointer.
const Variant REST{"text_muted", false};
const Variant HOVER{"text", true};
const Variant CHECKED{"accent", true};
const Variant CHECKED_HOVER{"accent_hover", true};

}  // namespace

int main(int Argc, char** Argv) {
    QGuiApplication App(Argc, Argv);
    if (Argc != 2) {
        std::fprintf(stderr, "usage: draw_images OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir Out(QString::fromLocal8Bit(Argv[1]));
    int Failures = 0;
    int Written = 0;
    const auto save = [&](const QString& Name, const QImage& Image) {
        if (Image.save(Out.filePath(Name), "PNG")) {
            ++Written;
        } else {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(Out.filePath(Name)));
            ++Failures;
        }
    };

    // The wide label strips of the navigation rail.
    struct Strip {
        const char* Family;
        const char* Word;
        QList<QSize> Sizes;
        QList<Variant> Variants;
    };
    const QList<Strip> Strips{
        {"dashboard", "Dashboard", {{89, 16}, {94, 16}}, {REST, CHECKED}},
        {"finances", "Finances", {{149, 17}, {149, 17}, {149, 17}, {149, 17}}, {REST, HOVER, CHECKED, CHECKED_HOVER}},
        {"institution", "Institution", {{88, 18}, {88, 18}}, {REST, CHECKED}},
        {"settings", "Settings", {{74, 18}, {74, 18}}, {REST, CHECKED}},
        {"signout", "Sign Out", {{79, 16}, {79, 16}}, {REST, CHECKED}},
        {"students", "Students", {{153, 18}, {153, 18}, {153, 18}, {153, 18}}, {REST, HOVER, CHECKED, CHECKED_HOVER}},
        {"teachers", "Teachers", {{154, 17}, {154, 17}, {154, 17}, {154, 17}}, {REST, HOVER, CHECKED, CHECKED_HOVER}},
    };
    for (const Strip& Each : Strips) {
        for (int Index = 0; Index < Each.Sizes.size(); ++Index) {
            const Variant& Look = Each.Variants.at(Index);
            save(QStringLiteral("%1%2.png").arg(QLatin1String(Each.Family)).arg(Index + 1),
                 word_strip(Each.Sizes.at(Index).width(), Each.Sizes.at(Index).height(), QString::fromUtf8(Each.Word),
                            token(Look.Token), Look.IsBold));
        }
    }

    // The small icons of the rail: at rest, then checked with a heavier line.
    struct Small {
        const char* Family;
        const char* Body;
        QSize Size;
    };
    const QList<Small> Smalls{
        {"dashboardsmall", DASHBOARD, {58, 58}},     {"financessmall", FINANCES, {56, 56}},
        {"institutionsmall", INSTITUTION, {74, 56}}, {"logosmall", LOGO, {75, 65}},
        {"settingssmall", SETTINGS, {56, 56}},       {"signoutsmall", SIGNOUT, {68, 54}},
        {"studentssmall", STUDENTS, {65, 56}},       {"teacherssmall", TEACHERS, {65, 56}},
    };
    for (const Small& Each : Smalls) {
        const QString Family = QString::fromLatin1(Each.Family);
        save(Family + QStringLiteral("1.png"),
             glyph_image(Each.Size.width(), Each.Size.height(), Each.Body, token(REST.Token), 1.5));
        save(Family + QStringLiteral("2.png"),
             glyph_image(Each.Size.width(), Each.Size.height(), Each.Body, token(CHECKED.Token), 2.2));
    }

    // Single pictures.
    save(QStringLiteral("add student.png"), glyph_image(139, 121, ADD_STUDENT, token("accent"), 1.5));
    save(QStringLiteral("delete.png"), glyph_image(95, 107, DELETE, token("danger"), 1.5));
    save(QStringLiteral("edit.png"), glyph_image(108, 109, EDIT, token("text"), 1.5));
    save(QStringLiteral("excel.png"), sheet_image(2000, 2000, token("success")));
    save(QStringLiteral("pdf.png"), labelled_page(1784, 2038, QStringLiteral("PDF"), token("danger")));
    save(QStringLiteral("profile.png"), glyph_image(2092, 2092, PROFILE, token("text_muted"), 1.2));
    save(QStringLiteral("menu.png"), menu_image(114, 77, token("text_muted")));
    save(QStringLiteral("search.png"), glyph_image(65, 65, SEARCH, token("text_muted"), 2.0));

    QTextStream(stdout) << "Wrote " << Written << " images to " << Out.absolutePath() << Qt::endl;
    return Failures == 0 ? 0 : 1;
}
