/*
 * Checks how character formats are read back as the values a user sees: family, point size, bold,
 * italic and underline. The first tests cover the text form of a size, in both directions, and
 * then the effective size and family of a single format against a default font. The summary tests
 * build on these, combining all runs of a selection into one value per property or none where they
 * differ. The last test lays out real documents and compares the drawn glyph sizes with the
 * computed ones, so the size rules rest on what Qt does.
 */
#include <gtest/gtest.h>
#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <functional>

#include "services/document/char_format_state.h"
#include "tests/support/document_builder.h"

namespace {

QTextCharFormat with_size(double PointSize) {
    QTextCharFormat Format;
    Format.setFontPointSize(PointSize);
    return Format;
}

// Sets a relative size step, as HTML headings carry it. A step of 0 still leaves the property
// present, which is not the same as a format without a step.
QTextCharFormat with_step(int Step) {
    QTextCharFormat Format;
    Format.setProperty(QTextFormat::FontSizeAdjustment, Step);
    return Format;
}

QTextCharFormat with_weight(int Weight) {
    QTextCharFormat Format;
    Format.setFontWeight(Weight);
    return Format;
}

QTextCharFormat with_family(const QString& Family) {
    QTextCharFormat Format;
    Format.setFontFamilies(QStringList{Family});
    return Format;
}

QFont sized_font(double PointSize) {
    QFont Font(QStringLiteral("DejaVu Sans"));
    Font.setPointSizeF(PointSize);
    return Font;
}

// One paragraph of two runs, "alpha " in First and "beta" in Second, in a document whose
// default font is DejaVu Sans 12 pt. Positions 0..6 hold the first run, 6..10 the second.
void two_runs(QTextDocument& Document, const QTextCharFormat& First, const QTextCharFormat& Second) {
    Document.setDefaultFont(sized_font(12));
    DocumentBuilder Build(Document);
    Build.paragraph(QStringLiteral("alpha "), QTextFormat::PageBreak_Auto, First);
    // The builder's cursor still stands at the end of the paragraph, so this run joins the same
    // block.
    Build.cursor().insertText(QStringLiteral("beta"), Second);
}

}  // namespace

TEST(PointSizeText, TypedSizesAreReadInRangeToOneDecimal) {
    const struct {
        QString Text;
        std::optional<double> Expected;
    } Cases[] = {
        {QStringLiteral("  10,5 "), 10.5},
        {QStringLiteral("6"), 6.0},
        {QStringLiteral("96"), 96.0},
        {QStringLiteral("95.96"), 96.0},
        {QStringLiteral("10.25"), 10.2},
        {QStringLiteral("1e1"), 10.0},
        {QStringLiteral("12."), 12.0},
        {QStringLiteral(".65e1"), 6.5},
        {QStringLiteral("5.99"), std::nullopt},
        {QStringLiteral("96.01"), std::nullopt},
        {QStringLiteral("-12"), std::nullopt},
        {QStringLiteral("10.5pt"), std::nullopt},
        {QStringLiteral("1,2,3"), std::nullopt},
        {QString(), std::nullopt},
        {QStringLiteral("   "), std::nullopt},
        {QStringLiteral("inf"), std::nullopt},
        {QStringLiteral("nan"), std::nullopt},
        {QStringLiteral("1 2"), std::nullopt},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(parse_point_size(Case.Text), Case.Expected) << Case.Text.toStdString();
    }
}

TEST(PointSizeText, SizesShowWithoutTrailingZeros) {
    QStringList Shown;
    // Runs through the whole list of sizes, so adding or removing one there requires a change to
    // the expected text below.
    for (const double Size : STANDARD_POINT_SIZES) {
        Shown.append(format_point_size(Size));
    }
    EXPECT_EQ(Shown.join(QLatin1Char(' ')), QStringLiteral("8 9 10 10.5 11 12 14 16 18 20 24 28 36 48 72"));
    EXPECT_EQ(format_point_size(14.4), QStringLiteral("14.4"));
    EXPECT_EQ(format_point_size(95.9), QStringLiteral("95.9"));
    EXPECT_EQ(format_point_size(6.0), QStringLiteral("6"));
}

TEST(EffectiveFormat, PointSizeIsTheDrawnSize) {
    QFont PixelFont;
    PixelFont.setPixelSize(16);  // its point size reads as -1
    // The step must win: -1 means a factor of 0.8 on the default 12, giving 9.6, and the 24 plays
    // no part.
    QTextCharFormat SizedAndStepped = with_size(24);
    SizedAndStepped.setProperty(QTextFormat::FontSizeAdjustment, -1);
    const struct {
        const char* Name;
        QTextCharFormat Format;
        QFont Default;
        double Expected;
    } Cases[] = {
        {"explicit size", with_size(14.44), sized_font(12), 14.4},
        {"no size: the default", QTextCharFormat(), sized_font(11), 11.0},
        {"step 1 at 12 pt", with_step(1), sized_font(12), 14.4},
        {"step 1 at 11 pt", with_step(1), sized_font(11), 13.2},
        {"step 7 clamps to 2.4", with_step(7), sized_font(12), 28.8},
        {"step -5 clamps to 0.7", with_step(-5), sized_font(12), 8.4},
        {"step 0 is a step", with_step(0), sized_font(11), 11.0},
        {"10.5 x 0.7 just below 7.35", with_step(-2), sized_font(10.5), 7.3},
        {"a step wins over a size", SizedAndStepped, sized_font(12), 9.6},
        {"pixel-sized default: 12 pt base", with_step(1), PixelFont, 14.4},
        {"pixel-sized default, no step", QTextCharFormat(), PixelFont, 12.0},
    };
    for (const auto& Case : Cases) {
        EXPECT_DOUBLE_EQ(effective_point_size(Case.Format, Case.Default), Case.Expected) << Case.Name;
    }
}

TEST(EffectiveFormat, FamilyIsTheFirstListedNameElseTheDefaults) {
    const QFont Default = sized_font(12);
    QTextCharFormat Listed;
    Listed.setFontFamilies(QStringList{QStringLiteral("Lora"), QStringLiteral("Georgia")});
    EXPECT_EQ(effective_family(Listed, Default), QStringLiteral("Lora"));
    QTextCharFormat OneName;
    // The property holds a plain string here instead of a list, and must still be read as a family
    // name.
    OneName.setProperty(QTextFormat::FontFamilies, QStringLiteral("Lora"));
    EXPECT_EQ(effective_family(OneName, Default), QStringLiteral("Lora"));
    QTextCharFormat EmptyList;
    EmptyList.setFontFamilies(QStringList{});
    EXPECT_EQ(effective_family(EmptyList, Default), QStringLiteral("DejaVu Sans"));
    QTextCharFormat EmptyFirst;
    // Only the first entry counts. When it is empty the default family is used, and the search
    // does not go on to "Lora".
    EmptyFirst.setFontFamilies(QStringList{QString(), QStringLiteral("Lora")});
    EXPECT_EQ(effective_family(EmptyFirst, Default), QStringLiteral("DejaVu Sans"));
    QTextCharFormat SingleFamilyOnly;
    SingleFamilyOnly.setProperty(QTextFormat::FontFamily, QStringLiteral("Lora"));  // not consulted
    EXPECT_EQ(effective_family(SingleFamilyOnly, Default), QStringLiteral("DejaVu Sans"));
}

TEST(CaretFormatSummary, SelectionsOverMixedFormats) {
    QTextCharFormat Bold800 = with_weight(800);
    Bold800.setFontItalic(true);
    QTextCharFormat Bold900 = with_weight(900);
    Bold900.setFontItalic(true);
    QTextCharFormat Stepped = with_step(1);
    const struct {
        const char* Name;
        QTextCharFormat First;
        QTextCharFormat Second;
        std::optional<QString> Family;
        std::optional<double> Size;
        bool IsBold;
        bool IsItalic;
    } Cases[] = {
        {"partly bold", with_weight(700), QTextCharFormat(), QStringLiteral("DejaVu Sans"), 12.0, false, false},
        {"weights 800 and 900", Bold800, Bold900, QStringLiteral("DejaVu Sans"), 12.0, true, true},
        {"weight 600", with_weight(600), with_weight(600), QStringLiteral("DejaVu Sans"), 12.0, false, false},
        {"two families", with_family(QStringLiteral("Lora")), QTextCharFormat(), std::nullopt, 12.0, false, false},
        {"other capitals", with_family(QStringLiteral("Lora")), with_family(QStringLiteral("LORA")), std::nullopt, 12.0,
         false, false},
        {"sizes 11 and 12", with_size(11), with_size(12), QStringLiteral("DejaVu Sans"), std::nullopt, false, false},
        {"14.4 set and 12 x 1.2 drawn", with_size(14.4), Stepped, QStringLiteral("DejaVu Sans"), 14.4, false, false},
    };
    for (const auto& Case : Cases) {
        QTextDocument Document;
        two_runs(Document, Case.First, Case.Second);
        // The range 0 to 10 covers both runs. The caret format is given 30 pt, a size no run has,
        // so it would show up if it leaked into the result.
        const CharFormatSummary Summary = summarize_char_format(Document, with_size(30), 0, 10);
        EXPECT_EQ(Summary.FontFamily, Case.Family) << Case.Name;
        EXPECT_EQ(Summary.PointSize, Case.Size) << Case.Name;
        EXPECT_EQ(Summary.IsBold, Case.IsBold) << Case.Name;
        EXPECT_EQ(Summary.IsItalic, Case.IsItalic) << Case.Name;
        EXPECT_FALSE(Summary.IsUnderline) << Case.Name;
    }
}

TEST(CaretFormatSummary, TheCaretFormatStandsInWhenNoTextIsCovered) {
    QTextDocument Document;
    two_runs(Document, with_size(11), with_size(12));
    // The first paragraph fills 0 to 9 with its separator at 10, so this one starts at 11.
    DocumentBuilder(Document).paragraph(QStringLiteral("second"), QTextFormat::PageBreak_Auto, with_size(11));
    // Differs from the text in family, size, weight and underline, so each value checked below can
    // only have come from the caret format.
    QTextCharFormat Caret = with_family(QStringLiteral("Lora"));
    Caret.setFontPointSize(30);
    Caret.setFontWeight(QFont::Bold);
    Caret.setFontUnderline(true);
    // No selection, a reversed one, only the separator between the paragraphs (10..11),
    // and a range beyond the end of the document.
    for (const auto& [Start, End] : {std::pair{4, 4}, std::pair{8, 2}, std::pair{10, 11}, std::pair{500, 600}}) {
        const CharFormatSummary Summary = summarize_char_format(Document, Caret, Start, End);
        EXPECT_EQ(Summary.FontFamily, QStringLiteral("Lora")) << Start;
        EXPECT_EQ(Summary.PointSize, 30.0) << Start;
        EXPECT_TRUE(Summary.IsBold && Summary.IsUnderline && !Summary.IsItalic) << Start;
    }
    // A range touching a fragment only at its end keeps nothing of it.
    EXPECT_EQ(char_format_state::_formats_in_range(Document, 6, 6 + 4).size(), 1);
    // Reaching 11 adds just the separator, which brings no format of its own.
    EXPECT_EQ(char_format_state::_formats_in_range(Document, 0, 11).size(), 2);
    // One character of "second" is enough to bring in its format. It equals that of the first run
    // but is listed again, so the list holds one entry per run and not per distinct format.
    EXPECT_EQ(char_format_state::_formats_in_range(Document, 0, 12).size(), 3);
}

// Pins how this Qt draws rich text: a format carrying a relative size step is drawn at the
// default size times the step's factor, whatever point size it also carries. The ribbon
// and the typography passes rely on it; a Qt that changes it fails here.
TEST(CaretFormatSummary, ThisQtDrawsARelativeStepOverAPointSize) {
    const auto drawn_pixel_size = [](QTextDocument& Document, int Position) {
        // Layout is done on demand, and without it the block might have no glyph runs to read.
        Document.documentLayout()->documentSize();  // lays the document out
        const QTextBlock Block = Document.findBlock(Position);
        // glyphRuns() counts from the start of the block, so the document position has to be made
        // relative. One character is enough to learn the size of its run.
        const QList<QGlyphRun> Runs = Block.layout()->glyphRuns(Position - Block.position(), 1);
        return Runs.isEmpty() ? -1.0 : Runs.first().rawFont().pixelSize();
    };
    QTextCharFormat Stepped = with_size(24);
    Stepped.setProperty(QTextFormat::FontSizeAdjustment, -1);
    QTextDocument Document;
    // The second run gets the size the first should be drawn at, 12 x 0.8 = 9.6. Glyph sizes are
    // in pixels, so two runs are compared instead of a pixel size with a point size, which keeps
    // the screen's resolution out of the test.
    two_runs(Document, Stepped, with_size(9.6));
    EXPECT_DOUBLE_EQ(drawn_pixel_size(Document, 0), drawn_pixel_size(Document, 7));
    EXPECT_DOUBLE_EQ(summarize_char_format(Document, {}, 0, 6).PointSize.value_or(0), 9.6);

    // A stored h1 reads back carrying the body's point size and step 3; drawn at 2 x 12.
    QTextDocument Stored;
    Stored.setDefaultFont(sized_font(12));
    Stored.setHtml(
        QStringLiteral("<html><body style=\"font-size:12pt\"><h1>Aims</h1><p>Twenty</p>"
                       "<p><span style=\"font-size:24pt\">x</span></p></body></html>"));
    // Takes the format of the heading's first run, where the reader puts both the inherited point
    // size and the step.
    const QTextCharFormat Heading = Stored.firstBlock().begin().fragment().charFormat();
    EXPECT_TRUE(Heading.hasProperty(QTextFormat::FontSizeAdjustment));
    EXPECT_DOUBLE_EQ(Heading.fontPointSize(), 12.0);
    const int Large = Stored.lastBlock().position();
    EXPECT_DOUBLE_EQ(drawn_pixel_size(Stored, 0), drawn_pixel_size(Stored, Large));
    // Shows that the summary follows the step: it reports 24 for the heading, although the stored
    // point size is 12.
    EXPECT_DOUBLE_EQ(summarize_char_format(Stored, {}, 0, 4).PointSize.value_or(0), 24.0);
}
