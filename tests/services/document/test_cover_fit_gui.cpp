#include <gtest/gtest.h>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>
#include <QUrl>
#include <cmath>

#include "services/document/contents_fit.h"
#include "services/document/cover_fit.h"
#include "services/document/cover_page.h"
#include "services/document/print_layout.h"
#include "tests/support/document_builder.h"

namespace {

const QSizeF A4_TEXT = content_size_px(21.0, 29.7, 2.54, 2.54, 2.54, 2.54, 0.0);

QTextCharFormat sized(double PointSize) {
    QTextCharFormat Format;
    Format.setFontPointSize(PointSize);
    return Format;
}

QTextImageFormat picture(const QString& Name, double Width, double Height) {
    QTextImageFormat Image;
    Image.setName(Name);
    if (Width > 0) {
        Image.setWidth(Width);
    }
    if (Height > 0) {
        Image.setHeight(Height);
    }
    return Image;
}

void add_image(QTextDocument& Document, const QString& Name, int Width, int Height) {
    QImage Image(Width, Height, QImage::Format_RGB32);
    Image.fill(Qt::darkCyan);
    Document.addResource(QTextDocument::ImageResource, QUrl(Name), Image);
}

// Appends page 2 (a heading that breaks before it and one paragraph) after the cover.
int close_cover(DocumentBuilder& Build) {
    const int End = Build.heading(QStringLiteral("Contents"), 1, QTextFormat::PageBreak_AlwaysBefore);
    Build.paragraph(QStringLiteral("1. Summary"));
    return End;
}

// A cover of Lines paragraphs at PointSize, each with 6 px of space below.
void write_cover(QTextDocument& Document, int Lines, double PointSize) {
    DocumentBuilder Build(Document);
    QTextBlockFormat Spaced;
    Spaced.setBottomMargin(6);
    for (int Line = 0; Line < Lines; ++Line) {
        Build.block(Spaced, sized(PointSize));
        Build.cursor().insertText(QStringLiteral("Cover line %1").arg(Line + 1), sized(PointSize));
    }
    close_cover(Build);
}

QTextCharFormat format_at(const QTextDocument& Document, int Position) {
    QTextCursor Cursor(const_cast<QTextDocument*>(&Document));
    Cursor.setPosition(Position + 1);
    return Cursor.charFormat();
}

}  // namespace

TEST(CoverFit, ContentSizeAndPictureSize) {
    struct SizeCase {
        double Margin, Strips, Width, Height;
    };
    // A whole pixel wide, as the page view lays its column out.
    for (const SizeCase& Case : {SizeCase{2.54, 0.0, 601.0, 930.52}, SizeCase{2.0, 1.5, 642.0, 914.65}}) {
        const QSizeF Size =
            content_size_px(21.0, 29.7, Case.Margin, Case.Margin, Case.Margin, Case.Margin, Case.Strips);
        EXPECT_NEAR(Size.width(), Case.Width, 0.01);
        EXPECT_NEAR(Size.height(), Case.Height, 0.01);
    }
    EXPECT_EQ(content_size_px(21.0, 29.7, 15.0, 15.0, 20.0, 20.0, 0.0), QSizeF(std::floor(PX_PER_CM), PX_PER_CM));

    QTextDocument Document;
    add_image(Document, QStringLiteral("photo.png"), 600, 400);
    struct ImageCase {
        QString Name;
        double Width, Height, ExpectedWidth, ExpectedHeight;
    };
    const ImageCase Cases[] = {
        {QStringLiteral("photo.png"), 200, 100, 200, 100}, {QStringLiteral("photo.png"), 300, 0, 300, 200},
        {QStringLiteral("photo.png"), 0, 100, 150, 100},   {QStringLiteral("photo.png"), 0, 0, 600, 400},
        {QStringLiteral("missing.png"), 0, 0, 0, 0},       {QStringLiteral("missing.png"), 50, 0, 50, 0},
    };
    for (const ImageCase& Case : Cases) {
        const auto [Width, Height] = cover_fit::_image_size(Document, picture(Case.Name, Case.Width, Case.Height));
        EXPECT_DOUBLE_EQ(Width, Case.ExpectedWidth) << Case.Name.toStdString() << " " << Case.Width;
        EXPECT_DOUBLE_EQ(Height, Case.ExpectedHeight) << Case.Name.toStdString() << " " << Case.Height;
    }
}

TEST(CoverFit, MeasuresTheCoverAloneOnAClone) {
    QTextDocument Plain;
    DocumentBuilder(Plain).paragraph(QStringLiteral("No cover here"));
    EXPECT_EQ(cover_height_px(Plain, A4_TEXT.width()), 0.0);

    // A picture taller than a printed page is measured in full; page 2 never counts.
    QTextDocument Tall;
    add_image(Tall, QStringLiteral("art.png"), 10, 10);
    DocumentBuilder Build(Tall);
    Build.paragraph(QStringLiteral("Title"));
    Build.cursor().insertImage(picture(QStringLiteral("art.png"), 300, 1400));
    close_cover(Build);
    const double Height = cover_height_px(Tall, A4_TEXT.width());
    EXPECT_GT(Height, 1400.0);
    EXPECT_LT(Height, 1500.0);
    for (int Line = 0; Line < 200; ++Line) {
        Build.paragraph(QStringLiteral("page two and on"));
    }
    const int Revision = Tall.revision();
    const int Steps = Tall.availableUndoSteps();
    EXPECT_DOUBLE_EQ(cover_height_px(Tall, A4_TEXT.width()), Height);
    EXPECT_EQ(Tall.revision(), Revision);
    EXPECT_EQ(Tall.availableUndoSteps(), Steps);

    // A cover that ends with a table reaches the bottom of the table's frame.
    QTextDocument Boxed;
    DocumentBuilder BoxedBuild(Boxed);
    BoxedBuild.paragraph(QStringLiteral("Title"));
    QTextTableFormat Framed;
    Framed.setCellPadding(20);
    Framed.setBorder(4);
    BoxedBuild.table({{QStringLiteral("Budget"), QStringLiteral("12 000")}}, Framed);
    BoxedBuild.paragraph(QString());
    close_cover(BoxedBuild);
    EXPECT_GT(cover_height_px(Boxed, A4_TEXT.width()), 60.0);
}

TEST(CoverFit, ShrinkPassScalesPicturesTypeAndSpacing) {
    QTextDocument Document;
    QFont Default = Document.defaultFont();
    Default.setPointSizeF(12.0);
    Document.setDefaultFont(Default);
    add_image(Document, QStringLiteral("photo.png"), 600, 400);
    DocumentBuilder Build(Document);
    QTextBlockFormat Spaced;
    Spaced.setTopMargin(12);
    Spaced.setBottomMargin(6);
    struct TypeCase {
        QString Name;
        QTextCharFormat Format;
        double Expected;
    };
    QTextCharFormat Pixels;
    Pixels.setProperty(QTextFormat::FontPixelSize, 30);
    QTextCharFormat Adjusted = sized(20.0);
    Adjusted.setProperty(QTextFormat::FontSizeAdjustment, 2);
    const QList<TypeCase> Types = {{QStringLiteral("8 pt"), sized(8.0), 7.0},
                                   {QStringLiteral("7 pt"), sized(7.0), 7.0},
                                   {QStringLiteral("6 pt"), sized(6.0), 6.0},
                                   {QStringLiteral("default"), QTextCharFormat(), 12.0 * 0.7071},
                                   {QStringLiteral("pixels"), Pixels, 12.0 * 0.7071},
                                   {QStringLiteral("adjusted"), Adjusted, 20.0 * 0.7071}};
    QList<int> TypeAt;
    for (const TypeCase& Case : Types) {
        TypeAt << Build.block(Spaced, Case.Format);
        Build.cursor().insertText(Case.Name, Case.Format);
    }
    const int Pictures = Build.paragraph(QString());
    Build.cursor().insertImage(picture(QStringLiteral("photo.png"), 40, 30));
    Build.cursor().insertImage(picture(QStringLiteral("photo.png"), 300, 0));
    Build.cursor().insertImage(picture(QStringLiteral("missing.png"), 0, 0));
    const int Cell = Build.table({{QStringLiteral("in a table")}});
    QTextCursor(Document.findBlock(Cell)).mergeCharFormat(sized(10.0));
    Build.paragraph(QString());
    const int PageTwo = close_cover(Build);
    Build.cursor().setBlockFormat(Spaced);

    cover_fit::_scale_cover(Document, 0.5, 0.7071);

    for (qsizetype Index = 0; Index < Types.size(); ++Index) {
        const QTextCharFormat After = format_at(Document, TypeAt[Index]);
        EXPECT_NEAR(After.fontPointSize() == 0 ? 12.0 : After.fontPointSize(), Types[Index].Expected, 1e-9)
            << Types[Index].Name.toStdString();
        if (Types[Index].Expected < 7.0 + 1e-9 && Types[Index].Format.fontPointSize() <= 7.0) {
            continue;  // at or below the floor: untouched
        }
        EXPECT_FALSE(After.hasProperty(QTextFormat::FontPixelSize)) << Types[Index].Name.toStdString();
        EXPECT_FALSE(After.hasProperty(QTextFormat::FontSizeAdjustment)) << Types[Index].Name.toStdString();
        EXPECT_EQ(Document.findBlock(TypeAt[Index]).blockFormat().topMargin(), 6.0);
        EXPECT_EQ(Document.findBlock(TypeAt[Index]).blockFormat().bottomMargin(), 3.0);
    }
    const QTextImageFormat Small = format_at(Document, Pictures).toImageFormat();
    // In its own proportions, its shorter side stopping at the floor.
    EXPECT_EQ(std::make_pair(Small.width(), Small.height()), std::make_pair(32.0, 24.0));
    const QTextImageFormat Proportional = format_at(Document, Pictures + 1).toImageFormat();
    EXPECT_EQ(std::make_pair(Proportional.width(), Proportional.height()), std::make_pair(150.0, 100.0));
    const QTextImageFormat Unknown = format_at(Document, Pictures + 2).toImageFormat();
    EXPECT_FALSE(Unknown.hasProperty(QTextFormat::ImageWidth));
    EXPECT_NEAR(format_at(Document, Cell).fontPointSize(), 12.0 * 0.7071, 1e-9);         // tables shrink too
    EXPECT_FALSE(format_at(Document, PageTwo).hasProperty(QTextFormat::FontPointSize));  // page 2 untouched
    EXPECT_EQ(Document.lastBlock().blockFormat().topMargin(), 12.0);
}

TEST(CoverFit, ShrinkStepsAimAtTheSafeHeight) {
    // 1200 px at a 930.52 px text area: the first step's ratio is about 0.7522, type x 0.8673.
    QTextDocument Document;
    add_image(Document, QStringLiteral("art.png"), 10, 10);
    DocumentBuilder Build(Document);
    Build.paragraph(QStringLiteral("Title"), QTextFormat::PageBreak_Auto, sized(20.0));
    Build.cursor().insertImage(picture(QStringLiteral("art.png"), 400, 1200));
    close_cover(Build);
    const double Height = cover_height_px(Document, A4_TEXT.width());
    const double Available = A4_TEXT.height() * FIT_SAFETY;
    const double Final = cover_fit::_shrink_cover(Document, A4_TEXT, Height);
    EXPECT_LE(Final, Available);
    EXPECT_NEAR(Final, cover_height_px(Document, A4_TEXT.width()), 1e-9);
    const double Ratio = Available / Height;
    const QTextImageFormat Art = format_at(Document, 5).toImageFormat();
    EXPECT_NEAR(Art.height(), 1200 * Ratio, 1200 * Ratio * 0.25);  // one or two steps
    EXPECT_LT(format_at(Document, 0).fontPointSize(), 20.0);

    // Already fitting: returned as given, nothing touched.
    const int Revision = Document.revision();
    EXPECT_EQ(cover_fit::_shrink_cover(Document, A4_TEXT, 100.0), 100.0);
    EXPECT_EQ(Document.revision(), Revision);
}

TEST(CoverFit, GrowthStepCapsWidthTypeAndSparesTables) {
    QTextDocument Document;
    QFont Default = Document.defaultFont();
    Default.setPointSizeF(12.0);
    Document.setDefaultFont(Default);
    add_image(Document, QStringLiteral("p.png"), 10, 10);
    DocumentBuilder Build(Document);
    QTextBlockFormat Spaced;
    Spaced.setBottomMargin(4);
    const int Pair = Build.block(Spaced);
    Build.cursor().insertImage(picture(QStringLiteral("p.png"), 200, 100));
    Build.cursor().insertImage(picture(QStringLiteral("p.png"), 200, 100));
    const int Wide = Build.block(Spaced);
    Build.cursor().insertImage(picture(QStringLiteral("p.png"), 590, 100));  // past 97 % of 600
    struct TypeCase {
        double Size, Scale, Expected;
    };
    const TypeCase Types[] = {{12.0, 1.25, 15.0}, {36.0, 1.2, 40.0}, {44.0, 1.2, 44.0}, {7.0, 1.005, 7.0}};
    QList<int> TypeAt;
    for (const TypeCase& Case : Types) {
        TypeAt << Build.paragraph(QStringLiteral("Size %1").arg(Case.Size), QTextFormat::PageBreak_Auto,
                                  sized(Case.Size));
    }
    const int Cell = Build.table({{QString()}});
    QTextCursor InCell(Document.findBlock(Cell));
    InCell.insertText(QStringLiteral("cell"), sized(10.0));
    InCell.insertImage(picture(QStringLiteral("p.png"), 50, 50));
    InCell.setBlockFormat(Spaced);
    Build.paragraph(QString());
    close_cover(Build);

    for (const TypeCase& Case : Types) {
        // Each type case alone, on a fresh copy, with its own scale.
        std::unique_ptr<QTextDocument> Copy(Document.clone());
        cover_fit::_grow_cover_step(*Copy, 1.0, Case.Scale, 600.0);
        EXPECT_DOUBLE_EQ(format_at(*Copy, TypeAt[&Case - Types]).fontPointSize(), Case.Expected) << Case.Size;
    }

    EXPECT_TRUE(cover_fit::_grow_cover_step(Document, 2.0, 1.0, 600.0));
    const QTextImageFormat First = format_at(Document, Pair).toImageFormat();
    EXPECT_NEAR(First.width(), 291.0, 1e-9);  // min(2.0, 582 / 400) = 1.455
    EXPECT_NEAR(First.height(), 145.5, 1e-9);
    EXPECT_EQ(format_at(Document, Wide).toImageFormat().width(), 590.0);
    EXPECT_EQ(Document.findBlock(Wide).blockFormat().bottomMargin(), 8.0);  // spacing grows anyway
    EXPECT_EQ(Document.findBlock(Cell).blockFormat().bottomMargin(), 4.0);  // not in tables
    EXPECT_EQ(format_at(Document, Cell + 4).toImageFormat().width(), 50.0);
}

// The writer's own logo beside a picture of the program's, stored and opened again: the
// cover grows, the logo stays at the size it is drawn and still takes its place in the
// line that the other picture grows in.
TEST(CoverFit, APictureShownAsDrawnKeepsItsSizeWhenTheCoverGrows) {
    QTextDocument Written;
    DocumentBuilder Build(Written);
    const int Line = Build.block(QTextBlockFormat());
    Build.cursor().insertHtml(
        as_drawn_pictures_html(QStringLiteral("<img src=\"p.png\" width=\"100\" height=\"50\">")) +
        QStringLiteral("<img src=\"p.png\" width=\"200\" height=\"100\">"));
    close_cover(Build);
    QTextDocument Document;
    add_image(Document, QStringLiteral("p.png"), 10, 10);
    Document.setHtml(Written.toHtml());

    EXPECT_TRUE(cover_fit::_grow_cover_step(Document, 2.0, 1.0, 600.0));
    const QTextImageFormat Logo = format_at(Document, Line).toImageFormat();
    EXPECT_EQ(Logo.stringProperty(QTextFormat::ImageTitle), AS_DRAWN_PICTURE_TITLE);
    EXPECT_EQ(std::pair(Logo.width(), Logo.height()), std::pair(100.0, 50.0));
    const QTextImageFormat Grown = format_at(Document, Line + 1).toImageFormat();
    EXPECT_NEAR(Grown.width(), 388.0, 1e-9);  // min(2.0, 582 / 300) = 1.94
    EXPECT_NEAR(Grown.height(), 194.0, 1e-9);

    ASSERT_TRUE(fit_cover_to_page(Document, A4_TEXT));
    EXPECT_EQ(format_at(Document, Line).toImageFormat().width(), 100.0);
}

// The writer's own cover, as imported: its paragraphs marked as written. A short one keeps its
// type, spacing and place on the sheet; one that would spill onto page 2 still shrinks to fit, and a
// line of pictures past the text width still narrows to the column.
TEST(CoverFit, ACoverKeptAsWrittenNeverGrowsButStillShrinksToItsPage) {
    const auto lines = [](int Count, double PointSize) {
        QString Html;
        for (int Line = 0; Line < Count; ++Line) {
            Html += QStringLiteral("<p style=\"font-size:%1pt; margin-bottom:6px;\">Cover line %2</p>")
                        .arg(PointSize)
                        .arg(Line + 1);
        }
        return Html;
    };
    const QString Wide = QStringLiteral("<p><img src=\"p.png\" width=\"720\" height=\"240\"></p>");
    const QString Drawn = QStringLiteral("<p><img src=\"p.png\" width=\"100\" height=\"50\"></p>");
    const QString PageTwo = QStringLiteral("<h1 style=\"page-break-before:always;\">Contents</h1><p>1. Summary</p>");
    struct Case {
        const char* Name;
        QString Cover;
        bool IsChanged;
        double TitleSize;  // the first line's type after the fit
        bool IsNarrowed;   // its line of pictures narrows to the column
    };
    const QList<Case> Cases = {
        {"short, marked as written", as_written_cover_html(lines(4, 14.0) + as_drawn_pictures_html(Drawn)), false, 14.0,
         false},
        {"short, with a line of pictures past the column", as_written_cover_html(lines(4, 14.0) + Wide), true, 14.0,
         true},
    };
    for (const Case& Each : Cases) {
        QTextDocument Document;
        add_image(Document, QStringLiteral("p.png"), 10, 10);
        Document.setHtml(Each.Cover + PageTwo);
        ASSERT_EQ(cover_page_count(Document), 1) << Each.Name;
        for (QTextBlock Block = Document.firstBlock(); Block.position() < cover_end_position(Document);
             Block = Block.next()) {
            EXPECT_EQ(Block.userState(), AS_WRITTEN_COVER_STATE) << Each.Name << " block " << Block.blockNumber();
        }
        const double Before = cover_height_px(Document, A4_TEXT.width());
        ASSERT_LT(Before, A4_TEXT.height() * FILL_MIN_RATIO) << Each.Name;
        const double Bottom = Document.firstBlock().blockFormat().bottomMargin();
        const double Top = Document.firstBlock().next().blockFormat().topMargin();

        EXPECT_EQ(fit_cover_to_page(Document, A4_TEXT), Each.IsChanged) << Each.Name;
        EXPECT_EQ(format_at(Document, 0).fontPointSize(), Each.TitleSize) << Each.Name;
        EXPECT_EQ(Document.firstBlock().blockFormat().bottomMargin(), Bottom) << Each.Name;
        EXPECT_EQ(Document.firstBlock().next().blockFormat().topMargin(), Top) << Each.Name;
        EXPECT_LE(cover_height_px(Document, A4_TEXT.width()), Before + 0.5) << Each.Name;
        if (Each.IsNarrowed) {
            const int Picture = Document.findBlockByNumber(4).position();
            EXPECT_NEAR(format_at(Document, Picture).toImageFormat().width(), A4_TEXT.width(), 1e-9) << Each.Name;
        }
    }

    // Too tall for its sheet: shrunk until it no longer spills onto page 2.
    QTextDocument Long;
    Long.setHtml(as_written_cover_html(lines(40, 18.0)) + PageTwo);
    ASSERT_GT(cover_height_px(Long, A4_TEXT.width()), A4_TEXT.height());
    ASSERT_TRUE(fit_cover_to_page(Long, A4_TEXT));
    EXPECT_LE(cover_height_px(Long, A4_TEXT.width()), A4_TEXT.height());
    EXPECT_LT(format_at(Long, 0).fontPointSize(), 18.0);
}

// A cover that already fills its page, one line of two pictures 720 px wide on a 600 px
// column: the line narrows to the column, each picture in its proportions; a line inside
// the column and pictures in a table stay.
TEST(CoverFit, ALineOfPicturesPastTheTextWidthNarrowsToIt) {
    QTextDocument Document;
    add_image(Document, QStringLiteral("p.png"), 10, 10);
    DocumentBuilder Build(Document);
    const int Wide = Build.block(QTextBlockFormat());
    Build.cursor().insertImage(picture(QStringLiteral("p.png"), 480, 240));
    Build.cursor().insertImage(picture(QStringLiteral("p.png"), 240, 240));
    const int Narrow = Build.block(QTextBlockFormat());
    Build.cursor().insertImage(picture(QStringLiteral("p.png"), 590, 100));
    const int Cell = Build.table({{QString()}});
    QTextCursor(Document.findBlock(Cell)).insertImage(picture(QStringLiteral("p.png"), 700, 50));
    Build.paragraph(QString());
    close_cover(Build);
    const double Height = cover_height_px(Document, 600.0);
    const QSizeF Filled(600.0, Height / ((FILL_MIN_RATIO + FIT_SAFETY) / 2.0));

    ASSERT_TRUE(fit_cover_to_page(Document, Filled));
    const QTextImageFormat First = format_at(Document, Wide).toImageFormat();
    const QTextImageFormat Second = format_at(Document, Wide + 1).toImageFormat();
    EXPECT_NEAR(First.width() + Second.width(), 600.0, 1e-9);
    EXPECT_NEAR(First.width() / First.height(), 2.0, 1e-9);
    EXPECT_NEAR(Second.width() / Second.height(), 1.0, 1e-9);
    EXPECT_EQ(format_at(Document, Narrow).toImageFormat().width(), 590.0);
    EXPECT_EQ(format_at(Document, Cell).toImageFormat().width(), 700.0);
    EXPECT_FALSE(fit_cover_to_page(Document, QSizeF(600.0, cover_height_px(Document, 600.0) / FIT_SAFETY)));
}

TEST(CoverFit, SpreadingSharesTheFreeHeight) {
    QTextDocument Document;
    DocumentBuilder Build(Document);
    QTextBlockFormat Gapped;
    Gapped.setTopMargin(4);
    Gapped.setBottomMargin(10);
    const int First = Build.block(Gapped);
    Build.cursor().insertText(QStringLiteral("Title"));
    const int Second = Build.block(Gapped);
    Build.cursor().insertText(QStringLiteral("Subtitle"));
    Build.table({{QStringLiteral("cell")}});
    const int Third = Build.paragraph(QStringLiteral("Organisation"));
    close_cover(Build);

    EXPECT_FALSE(cover_fit::_spread_cover(Document, 1.0));
    ASSERT_TRUE(cover_fit::_spread_cover(Document, 100.0));
    EXPECT_EQ(Document.findBlock(First).blockFormat().topMargin(), 4.0);
    EXPECT_EQ(Document.findBlock(Second).blockFormat().topMargin(), 60.0);  // max(10, 4) + 50
    // After a table the space is the table's: the page leaves out the space above the next line.
    EXPECT_EQ(Document.findBlock(Third).blockFormat().topMargin(), 0.0);
    EXPECT_EQ(QTextCursor(Document.findBlock(Third).previous()).currentTable()->format().bottomMargin(), 50.0);

    QTextDocument Single;
    DocumentBuilder SingleBuild(Single);
    SingleBuild.paragraph(QStringLiteral("Title"));
    close_cover(SingleBuild);
    EXPECT_FALSE(cover_fit::_spread_cover(Single, 300.0));
}

TEST(CoverFit, TwoWayFitFillsTheBandAsOneUndoStep) {
    QTextDocument Short;
    write_cover(Short, 6, 14.0);
    const double Height = cover_height_px(Short, A4_TEXT.width());

    // Inside the band, both edges included, and without a size or a cover: untouched.
    const int Revision = Short.revision();
    for (const QSizeF& Size : {QSizeF(A4_TEXT.width(), Height / FILL_MIN_RATIO),
                               QSizeF(A4_TEXT.width(), Height / FIT_SAFETY), QSizeF(0, 900), QSizeF(600, 0)}) {
        EXPECT_FALSE(fit_cover_to_page(Short, Size)) << Size.height();
    }
    EXPECT_FALSE(fit_cover_to_page(Short, std::nullopt));
    QTextDocument Plain;
    DocumentBuilder(Plain).paragraph(QStringLiteral("No cover"));
    EXPECT_FALSE(fit_cover_to_one_page(Plain, A4_TEXT));
    EXPECT_EQ(Short.revision(), Revision);

    // A short cover grows and spreads into the band; one undo step takes it all back.
    const QString Html = Short.toHtml();
    ASSERT_TRUE(fit_cover_to_one_page(Short, A4_TEXT));
    const double Grown = cover_height_px(Short, A4_TEXT.width());
    EXPECT_GE(Grown, A4_TEXT.height() * FILL_MIN_RATIO - 1.0);
    EXPECT_LE(Grown, A4_TEXT.height() * FIT_SAFETY + 1.0);
    EXPECT_LE(format_at(Short, 0).fontPointSize(), 14.0 * MAX_COVER_TYPE_SCALE + 0.05);
    const int Settled = Short.revision();
    EXPECT_FALSE(fit_cover_to_page(Short, A4_TEXT));
    EXPECT_EQ(Short.revision(), Settled);
    Short.undo();
    EXPECT_EQ(Short.toHtml(), Html);

    // An overflowing cover only shrinks; inside a caller's edit block it joins that step.
    QTextDocument Long;
    write_cover(Long, 40, 18.0);
    ASSERT_GT(cover_height_px(Long, A4_TEXT.width()), A4_TEXT.height());
    const QString LongHtml = Long.toHtml();
    QTextCursor Caller(&Long);
    Caller.beginEditBlock();
    Caller.movePosition(QTextCursor::End);
    Caller.insertText(QStringLiteral(" and more"));
    ASSERT_TRUE(fit_cover_to_page(Long, A4_TEXT, &Caller));
    Caller.endEditBlock();
    // Type steps by the square root and line heights follow the font's whole pixels, so
    // text alone creeps towards the safe height; it no longer spills onto page 2.
    EXPECT_LE(cover_height_px(Long, A4_TEXT.width()), A4_TEXT.height());
    EXPECT_LT(Long.firstBlock().blockFormat().bottomMargin(), 6.0);
    Long.undo();
    EXPECT_EQ(Long.toHtml(), LongHtml);
}

// A proposal without a cover whose first printed page is its Contents, as Insert page puts
// one before the first section or a funder's form opens: the page is the Contents, shrunk
// to its one page when it must be, never grown and pushed down the sheet as a cover.
TEST(CoverFit, AContentsPageOpeningTheProposalIsNotGrownAsACover) {
    struct Case {
        const char* Name;
        QString Heading;
        QStringList Rows;
    };
    const QList<Case> Cases = {
        {"a writer's Contents",
         QStringLiteral("Contents"),
         {QStringLiteral("1. Executive Summary\t1"), QStringLiteral("2. Problem Statement\t2"),
          QStringLiteral("3. Methodology\t3"), QStringLiteral("Budget\t4")}},
        {"an NGO's Table of Contents",
         QStringLiteral("Table of Contents"),
         {QStringLiteral("Organisation Background ........ 1"), QStringLiteral("Project Rationale ........ 2"),
          QStringLiteral("Logical Framework ........ 3")}},
        {"a form's index",
         QStringLiteral("2. Index"),
         {QStringLiteral("Part A: Applicant details 1"), QStringLiteral("Part B: Project summary 2")}},
    };
    for (const Case& Each : Cases) {
        SCOPED_TRACE(Each.Name);
        QTextDocument Document;
        DocumentBuilder Build(Document);
        Build.heading(Each.Heading, 1);
        for (const QString& Row : Each.Rows) {
            Build.paragraph(Row);
        }
        Build.heading(QStringLiteral("1. Executive Summary"), 1, QTextFormat::PageBreak_AlwaysBefore);
        Build.paragraph(QStringLiteral("Jal Setu Trust brings safe water to 40 villages of Barmer district."));
        // The Contents is front matter numbered with the body, never a cover.
        EXPECT_EQ(cover_page_count(Document), 0);
        const QString Html = Document.toHtml();
        EXPECT_FALSE(fit_cover_to_one_page(Document, A4_TEXT));
        EXPECT_FALSE(settle_first_pages(Document, A4_TEXT).IsChanged());
        EXPECT_EQ(Document.toHtml(), Html);
    }

    // A real cover before its Contents page still fills page 1.
    QTextDocument Covered;
    write_cover(Covered, 6, 14.0);
    EXPECT_TRUE(fit_cover_to_one_page(Covered, A4_TEXT));
}

// A cover of one paragraph cannot fill its page: no gap to spread. Fitted again, as every
// action, the next opening and the printed copy fit it, it stays as the first fit grew it:
// its type grew by the whole budget at every fit up to the largest size, and the space above
// its first line and below its last (which adds no height) doubled without end. A paragraph
// added to it lets it grow and fill its page.
TEST(CoverFit, ACoverThatCannotFillItsPageStaysAsItsFirstFitGrewIt) {
    QTextDocument Document;
    write_cover(Document, 1, 14.0);
    QTextBlockFormat Format = Document.firstBlock().blockFormat();
    Format.setTopMargin(10);
    QTextCursor(Document.firstBlock()).setBlockFormat(Format);
    ASSERT_TRUE(fit_cover_to_one_page(Document, A4_TEXT));
    const double Grown = format_at(Document, 0).fontPointSize();
    EXPECT_NEAR(Grown, 14.0 * MAX_COVER_TYPE_SCALE, 0.05);
    EXPECT_EQ(Document.firstBlock().blockFormat().topMargin(), 10.0);
    EXPECT_EQ(Document.firstBlock().blockFormat().bottomMargin(), 6.0);
    const QString Settled = Document.toHtml();
    EXPECT_FALSE(fit_cover_to_one_page(Document, A4_TEXT));
    EXPECT_EQ(Document.toHtml(), Settled);
    // Stored and read again, as the printed copy and the next opening read it.
    QTextDocument Stored;
    Stored.setHtml(Settled);
    EXPECT_FALSE(fit_cover_to_one_page(Stored, A4_TEXT));
    EXPECT_DOUBLE_EQ(format_at(Stored, 0).fontPointSize(), Grown);

    QTextCursor Added(Document.firstBlock());
    Added.movePosition(QTextCursor::EndOfBlock);
    Added.insertBlock();
    Added.insertText(QStringLiteral("Asha Trust, 2027"), sized(14.0));
    ASSERT_TRUE(fit_cover_to_one_page(Document, A4_TEXT));
    EXPECT_GE(cover_height_px(Document, A4_TEXT.width()), A4_TEXT.height() * FILL_MIN_RATIO - 1.0);
    const QString Filled = Document.toHtml();
    EXPECT_FALSE(fit_cover_to_one_page(Document, A4_TEXT));
    EXPECT_EQ(Document.toHtml(), Filled);

    // A title over a table of details, with a blank line at the cover's end, as Qt reads a
    // table that closes the cover: nothing below the title to spread into, so it stays as grown.
    QTextDocument Titled;
    DocumentBuilder Build(Titled);
    Build.block(QTextBlockFormat(), sized(14.0));
    Build.cursor().insertText(QStringLiteral("Clean Water for Twelve Villages"), sized(14.0));
    Build.table({{QStringLiteral("Submitted to"), QStringLiteral("Rural Water Fund")}});
    Build.paragraph(QString());
    close_cover(Build);
    ASSERT_TRUE(fit_cover_to_one_page(Titled, A4_TEXT));
    const double TitleGrown = format_at(Titled, 0).fontPointSize();
    EXPECT_NEAR(TitleGrown, 14.0 * MAX_COVER_TYPE_SCALE, 0.05);
    EXPECT_FALSE(fit_cover_to_one_page(Titled, A4_TEXT));
    QTextDocument TitledStored;
    TitledStored.setHtml(Titled.toHtml());
    EXPECT_FALSE(fit_cover_to_one_page(TitledStored, A4_TEXT));
    EXPECT_DOUBLE_EQ(format_at(TitledStored, 0).fontPointSize(), TitleGrown);
}

// A cover of a picture, a title, a table of details and a last line, or a blank paragraph
// after the table (a template's cover): one fit fills its page, and a second leaves it as it
// is, stored and read again too. No space is given above a blank end, which moves nothing
// that prints down the page.
TEST(CoverFit, ACoverWithATableFillsItsPageAtItsFirstFit) {
    const struct {
        int Rows;
        double PictureHeight;
        QString Last;
    } Cases[] = {{1, 80.0, QStringLiteral("January 2027")},
                 {4, 80.0, QStringLiteral("January 2027")},
                 {4, 200.0, QStringLiteral("January 2027")},
                 {4, 80.0, QString()}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(testing::Message() << Case.Rows << " rows, a picture " << Case.PictureHeight << " px high, "
                                        << (Case.Last.isEmpty() ? "a blank end" : "a last line"));
        QTextDocument Document;
        add_image(Document, QStringLiteral("logo.png"), 200, 100);
        DocumentBuilder Build(Document);
        Build.block(QTextBlockFormat());
        Build.cursor().insertImage(picture(QStringLiteral("logo.png"), Case.PictureHeight * 2, Case.PictureHeight));
        Build.block(QTextBlockFormat(), sized(24));
        Build.cursor().insertText(QStringLiteral("Clean Water for Twelve Villages"), sized(24));
        Build.table(
            QList<QStringList>(Case.Rows, {QStringLiteral("Submitted to"), QStringLiteral("Rural Water Fund")}));
        const int Last = Build.paragraph(Case.Last);
        close_cover(Build);
        QTextTable* Table = QTextCursor(Document.findBlock(Last).previous()).currentTable();
        ASSERT_NE(Table, nullptr);

        const QString Written = Document.toHtml();
        ASSERT_TRUE(fit_cover_to_page(Document, A4_TEXT));
        const double Height = cover_height_px(Document, A4_TEXT.width());
        EXPECT_GE(Height, A4_TEXT.height() * FILL_MIN_RATIO);
        EXPECT_LE(Height, A4_TEXT.height() * FIT_SAFETY);
        // The line after the table keeps its own space above, which the page leaves out; a
        // blank end is given no space, nor is the table below which it stands.
        EXPECT_EQ(Document.findBlock(Last).blockFormat().topMargin(), 0.0);
        if (Case.Last.isEmpty()) {
            EXPECT_EQ(Table->format().bottomMargin(), 0.0);
        }
        EXPECT_FALSE(fit_cover_to_page(Document, A4_TEXT));
        QTextDocument Stored;
        Stored.setHtml(Document.toHtml());
        EXPECT_NEAR(cover_height_px(Stored, A4_TEXT.width()), Height, 1.0);
        EXPECT_FALSE(fit_cover_to_page(Stored, A4_TEXT));
        // One undo step takes the fit back, the table's space below with the rest.
        Document.undo();
        EXPECT_EQ(Document.toHtml(), Written);
    }
}
