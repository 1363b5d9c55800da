/*
 * Pins how a PDF's font names, descriptors and colour operands become the family, style flags,
 * font stack and colour text of a run. Each test walks a table of inputs and expected results and
 * prints the failing input. The name is read first and the descriptor is then laid over that
 * result, so the second test feeds the output of font_family_and_style into with_descriptor_style.
 * The limits sit between neighbouring cases, so a changed threshold or rounding shows up here.
 */
#include <gtest/gtest.h>

#include "services/import/pdf_layout/font_names.h"

using pdf_layout_reader::_color_from_operands;

TEST(FontNames, PostScriptNamesBecomeFamiliesWithStyleFlags) {
    struct Case {
        QString BaseFont;
        FontFamilyAndStyle Expected;
    };
    // One prefix of six capitals and a plus sign is dropped, so "/ABCDEF+GHIJKL+Foo" keeps
    // "GHIJKL+Foo" and the lower-case "abcdef+Foo" stays whole. Endings go repeatedly ("XYZMTPS"
    // gives "XYZ"), but "MT" alone is kept rather than emptied. A space goes in before a capital
    // that follows a small letter or digit ("Font2 Go"), not inside a run of capitals ("ITCAvant
    // Garde"); "DejaVu" is kept together.
    const QList<Case> Cases = {
        {"/AAAAAI+TimesNewRomanPS-BoldMT", {"Times New Roman", true, false}},
        {"TimesNewRomanPSMT", {"Times New Roman", false, false}},
        {"CourierNewPSMT", {"Courier New", false, false}},
        {"ArialMT", {"Arial", false, false}},
        {"Arial-BoldItalicMT", {"Arial", true, true}},
        {"Helvetica-Oblique", {"Helvetica", false, true}},
        {"ABCDEF+Calibri,Bold", {"Calibri", true, false}},
        {"/HelveticaNeueLTStd-Roman", {"Helvetica Neue", false, false}},
        {"XYZMTPS", {"XYZ", false, false}},
        {"MyriadPro-Regular", {"Myriad", false, false}},
        {"SourceSansPro-Bold", {"Source Sans", true, false}},
        {"OpenSansRegular", {"Open Sans", false, false}},
        {"ArialRegularPro", {"Arial", false, false}},
        {"MT", {"MT", false, false}},
        {"Roboto_Condensed-Light", {"Roboto Condensed", false, false}},
        {"Font2Go", {"Font2 Go", false, false}},
        {"ITCAvantGarde-Demi", {"ITCAvant Garde", false, false}},
        {"Blackadder", {"Blackadder", true, false}},
        {"abcdef+Foo", {"abcdef+Foo", false, false}},
        {"/ABCDEF+GHIJKL+Foo", {"GHIJKL+Foo", false, false}},
        {"ABCDEF+", {"", false, false}},
        {"/", {"", false, false}},
        {"", {"", false, false}},
        {"  /Georgia  ", {"Georgia", false, false}},
        {"-Foo", {"-Foo", false, false}},
        {"BAAAAA+DejaVuSerif-BoldItalic", {"DejaVu Serif", true, true}},
        {"DejaVuSansMono-Oblique", {"DejaVu Sans Mono", false, true}},
    };
    for (const Case& Entry : Cases) {
        EXPECT_EQ(font_family_and_style(Entry.BaseFont), Entry.Expected) << Entry.BaseFont.toStdString();
    }
}

// A subset's placeholder name says nothing of its look; its descriptor does.
TEST(FontNames, TheDescriptorsFlagsAngleAndWeightGiveTheStyle) {
    struct Case {
        const char* Name;
        FontDescriptorStyle Descriptor;
        bool IsBold;
        bool IsItalic;
    };
    // An angle of -12 is a slant while 0.2 is not, and a weight of 700 is bold while 500 is not.
    // The flags are bits, so 64 must be found with 32 set beside it.
    const QList<Case> Cases = {
        {"nothing said", {}, false, false},
        {"italic flag", {.Flags = 64 | 32}, false, true},
        {"slanted", {.ItalicAngle = -12.0}, false, true},
        {"rounding, no slant", {.ItalicAngle = 0.2}, false, false},
        {"forced bold", {.Flags = 1 << 18}, true, false},
        {"heavy weight", {.FontWeight = 700.0}, true, false},
        {"medium weight", {.FontWeight = 500.0}, false, false},
        {"bold italic", {.Flags = 64, .FontWeight = 700.0}, true, true},
    };
    for (const Case& Entry : Cases) {
        // The name "F1" carries no style word, so a flag set in Face can only have come from the
        // descriptor.
        const FontFamilyAndStyle Face = with_descriptor_style(font_family_and_style("CAAAAA+F1"), Entry.Descriptor);
        EXPECT_EQ(Face, (FontFamilyAndStyle{"F1", Entry.IsBold, Entry.IsItalic})) << Entry.Name;
    }
    // The name's own word stays when the descriptor says nothing.
    EXPECT_TRUE(with_descriptor_style(font_family_and_style("Arial-Italic"), {}).IsItalic);
}

TEST(FontNames, StacksEndInASerifOrSansFallbackNamedOnce) {
    // A family the fallback already names is not put in front again, so "Georgia" gives the bare
    // serif list. "Merriweather Sans" shows that a known serif name outweighs the word "Sans", and
    // an empty family gives an empty stack instead of a lone fallback.
    const QList<QPair<QString, QString>> Cases = {
        {"Calibri", "'Calibri', " + SANS_FALLBACK},
        {"Book Antiqua", "'Book Antiqua', " + SERIF_FALLBACK},
        {"Garamond", "'Garamond', " + SERIF_FALLBACK},
        {"Times New Roman", SERIF_FALLBACK},
        {"Times", SERIF_FALLBACK},
        {"Georgia", SERIF_FALLBACK},
        {"Arial", SANS_FALLBACK},
        {"Sans", SANS_FALLBACK},
        {"a", SANS_FALLBACK},
        {"Courier New", "'Courier New', " + SANS_FALLBACK},
        {"Merriweather Sans", "'Merriweather Sans', " + SERIF_FALLBACK},
        {"Cambria Math", "'Cambria Math', " + SERIF_FALLBACK},
        {"", ""},
    };
    for (const auto& [Family, Expected] : Cases) {
        EXPECT_EQ(font_stack(Family), Expected) << Family.toStdString();
    }
}

TEST(FontNames, ColourOperandsAreReadByTheirCount) {
    // One operand is grey, three are RGB and four are CMYK; other counts and names such as "/P0"
    // give an empty string, and so does black. Values are held to 0 to 1, and halves round to the
    // even number: 0.3 × 255 = 76.5 gives 4c (76), 0.1 × 255 = 25.5 gives 1a (26). In CMYK black
    // is added to each ink: 0.2 + 0.1 leaves 0.7, or 178.5, giving b2 (178), and a sum above 1
    // leaves 0.
    const QList<QPair<QVariantList, QString>> Cases = {
        {{1.0}, "#ffffff"},
        {{0.5}, "#808080"},
        {{2}, "#ffffff"},
        {{0}, ""},
        {{0.001}, ""},
        {{-1}, ""},
        {{1, 0, 0}, "#ff0000"},
        {{0.3, 0.1, 0.7}, "#4c1ab2"},
        {{1.5, -0.2, 0.5}, "#ff0080"},
        {{0, 0, 0.002}, "#000001"},
        {{0, 0, 0, 0}, "#ffffff"},
        {{1, 0, 0, 0}, "#00ffff"},
        {{0.2, 0.4, 0, 0.1}, "#b280e6"},
        {{0.6, 0.7, 0, 0.5}, "#000080"},
        {{0, 0, 0, 1}, ""},
        {{}, ""},
        {{0.5, 0.5}, ""},
        {{0.1, 0.2, 0.3, 0.4, 0.5}, ""},
        {{QStringLiteral("/P0")}, ""},
        {{0.5, QStringLiteral("/P0")}, ""},
    };
    for (const auto& [Operands, Expected] : Cases) {
        EXPECT_EQ(_color_from_operands(Operands), Expected)
            << QVariant(Operands).toStringList().join(u' ').toStdString();
    }
}
