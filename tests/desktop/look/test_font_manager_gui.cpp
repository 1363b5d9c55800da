/*
 * Checks how the font manager turns a stored config.json into tier sizes, CSS fragments and QFont
 * objects. The fixture's tests go through reload_from, which writes the JSON and then reloads the
 * manager, so what they read next belongs to that JSON. The manager is reached through static
 * calls and the shared FONTS object, so its state outlasts a test, and each fixture test reloads
 * before it reads a size. The family search takes plain lists and is tested without a config.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QLabel>

#include "desktop/look/font_manager.h"
#include "platform/app_paths.h"
#include "platform/config.h"
#include "tests/support/temp_home.h"

namespace {

class FontManagerTest : public TempHomeTest {
protected:
    // Stores config.json and loads it through the font manager.
    void reload_from(const QByteArray& ConfigJson) {
        // reload() takes no argument, so the JSON reaches the manager only through this file,
        // which must be in place before the call.
        write_test_file(QDir(data_dir_path()).filePath(QStringLiteral("config.json")), ConfigJson);
        FontManager::reload();
    }
};

}  // namespace

// In the case 17, 13, 40, small lies midway between 16 and 18 and becomes 18. Medium snaps to 12
// and is then raised to 18, the size of the tier below, and large comes down to 18.
TEST_F(FontManagerTest, StoredSizesSnapToTheThreeTiers) {
    const struct {
        const char* Json;
        int Small, Medium, Large;
        int DefaultPx;  // the base tier's size
    } Cases[] = {
        {"{}", 12, 16, 18, 16},
        // The former defaults without a base tier are read as today's defaults.
        {R"({"font_small": 12, "font_medium": 14, "font_large": 16})", 12, 16, 18, 16},
        {R"({"font_small": 12, "font_medium": 14, "font_large": 16, "base_font_tier": "large"})", 12, 16, 16, 16},
        // Nearest allowed size, a tie to the larger; then never smaller than the tier below.
        {R"({"font_small": 17, "font_medium": 13, "font_large": 40})", 18, 18, 18, 18},
        {R"({"font_small": 14, "font_medium": 15, "font_large": 11, "base_font_tier": "huge"})", 16, 16, 16, 16},
        // The base tier picks the default font's size.
        {R"({"base_font_tier": "small"})", 12, 16, 18, 12},
    };
    // A table fetched before a reload follows it: FONTS is the live table, not a copy.
    const FontSizeTable& Held = FONTS.table();
    // The held table, FONTS[] and size() agree here because no case has a base tier larger than
    // its medium size, so no scaling is added to the stored sizes.
    for (const auto& Case : Cases) {
        reload_from(Case.Json);
        EXPECT_EQ(Held.value(QStringLiteral("small")), Case.Small) << Case.Json;
        EXPECT_EQ(FONTS[QStringLiteral("medium")], Case.Medium) << Case.Json;
        EXPECT_EQ(FontManager::size(QStringLiteral("large")), Case.Large) << Case.Json;
        EXPECT_EQ(FontManager::css(QStringLiteral("small")), QStringLiteral("font-size:%1px;").arg(Case.Small));
        // Without a tier, css() gives the medium size, while create_default_font() follows the
        // base tier. In the last case they differ: 16 against 12.
        EXPECT_EQ(FontManager::css(), QStringLiteral("font-size:%1px;").arg(Case.Medium));
        EXPECT_EQ(FontManager::create_default_font().pixelSize(), Case.DefaultPx) << Case.Json;
        EXPECT_EQ(Held.size(), 3);
    }
}

// The text size the writer chooses scales every tier with the body text, so hints, the band,
// card titles and chips grow with it; the stored table keeps the tiers as they are.
TEST_F(FontManagerTest, TheLargeTextSizeScalesEveryTierWithTheBodyText) {
    // With "large" as base tier, the body text goes from 16 to 18, and the same 2 pixels go onto
    // each tier: 12, 16, 18 read as 14, 18, 20. With "small" the difference would be 12 - 16 = -4,
    // and nothing is taken away.
    const struct {
        const char* Json;
        int Small, Medium, Large;
    } Cases[] = {
        {R"({"base_font_tier": "medium"})", 12, 16, 18},
        {R"({"base_font_tier": "large"})", 14, 18, 20},
        // A smaller body text never makes the other tiers smaller than they are stored.
        {R"({"base_font_tier": "small"})", 12, 16, 18},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Json);
        reload_from(Case.Json);
        EXPECT_EQ(FONTS[QStringLiteral("small")], Case.Small);
        EXPECT_EQ(FONTS[QStringLiteral("medium")], Case.Medium);
        EXPECT_EQ(FONTS[QStringLiteral("large")], Case.Large);
        EXPECT_EQ(FontManager::css(QStringLiteral("small")), QStringLiteral("font-size:%1px;").arg(Case.Small));
        EXPECT_EQ(FontManager::create_font(QStringLiteral("small")).pixelSize(), Case.Small);
        EXPECT_EQ(FontManager::create_font(QStringLiteral("large"), true).pixelSize(), Case.Large);
        // The table holds stored sizes and FONTS[] gives scaled ones, so code that needs the size
        // to draw must index FONTS.
        EXPECT_EQ(FONTS.table(), (FontSizeTable{{"small", 12}, {"medium", 16}, {"large", 18}}));
    }
    // The default font gets the 2 pixels once: 18, the scaled body size, and not the scaled large
    // size of 20.
    reload_from(R"({"base_font_tier": "large"})");
    EXPECT_EQ(FontManager::create_default_font().pixelSize(), 18);
}

// Tier names are matched exactly, so "Medium" with a capital fails like an unknown word. A failed
// lookup throws instead of falling back to a default size.
TEST_F(FontManagerTest, UnknownTierFailsAndChangesNothing) {
    reload_from(R"({"font_small": 16})");
    for (const char* Tier : {"huge", "Medium", ""}) {
        EXPECT_THROW(FontManager::size(QString::fromLatin1(Tier)), FontTierError) << Tier;
        EXPECT_THROW(FontManager::css(QString::fromLatin1(Tier)), FontTierError) << Tier;
        EXPECT_THROW(FontManager::create_font(QString::fromLatin1(Tier)), FontTierError) << Tier;
        EXPECT_THROW(FONTS[QString::fromLatin1(Tier)], std::out_of_range) << Tier;
    }
    // Comparing the whole table shows that the failed lookups added no entry. The stored 16 for
    // small is kept, and medium and large have their defaults.
    EXPECT_EQ(FONTS.table(), (FontSizeTable{{"small", 16}, {"medium", 16}, {"large", 18}}));
}

TEST_F(FontManagerTest, FontsFollowFamilyAndTier) {
    reload_from(R"({"font_family": "Georgia", "base_font_tier": "small"})");
    EXPECT_EQ(FontManager::family(), QStringLiteral("Georgia"));
    const QFont Large = FontManager::create_font(QStringLiteral("large"), true);
    // QFont::family() returns the requested name, so this check does not need Georgia to be
    // installed.
    EXPECT_EQ(Large.family(), QStringLiteral("Georgia"));
    EXPECT_EQ(Large.pixelSize(), 18);
    EXPECT_TRUE(Large.bold());
    EXPECT_TRUE(Large.kerning());
    EXPECT_TRUE(Large.styleStrategy() & QFont::PreferAntialias);
    EXPECT_TRUE(Large.styleStrategy() & QFont::PreferQuality);
    const QFont Default = FontManager::create_default_font();
    EXPECT_EQ(Default.pixelSize(), 12);
    EXPECT_FALSE(Default.bold());

    // A blank family draws in the designed face, resolved once and then kept.
    reload_from("{}");
    // Which face is found depends on the machine, and it may be none, so the test compares the
    // manager with its own answer instead of a fixed name.
    const QString Designed = FontManager::designed_family();
    EXPECT_EQ(FontManager::family(), Designed);
    EXPECT_EQ(FontManager::designed_family(), Designed);
    EXPECT_EQ(FontManager::modern_style_name(),
              Designed.isEmpty() ? QStringLiteral("Modern") : QStringLiteral("Modern (%1)").arg(Designed));
}

// The order of the stack decides, not the order of the installed list: Segoe UI wins although
// Helvetica Neue is listed first. Names are compared with their case, so "avenir next" does not
// match.
TEST(FontFamilies, FirstInstalledDesignedFace) {
    const QStringList Stack{"Avenir Next", "Segoe UI", "Helvetica Neue"};
    const struct {
        QStringList Installed;
        const char* Expected;
    } Cases[] = {
        {{"Helvetica Neue", "Segoe UI", "Arial"}, "Segoe UI"},
        {{"Helvetica Neue", "Avenir Next"}, "Avenir Next"},
        {{"avenir next", "Arial"}, ""},
        {{}, ""},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(first_installed_family(Stack, Case.Installed), QString::fromLatin1(Case.Expected));
    }
    // Ties the short list used above to the first three entries of the real stack; later entries
    // are not checked.
    EXPECT_EQ(DESIGNED_FAMILY_STACK().mid(0, 3), Stack);
    EXPECT_EQ(AVAILABLE_FONT_FAMILIES().first(), QString());
    EXPECT_EQ(FONT_FAMILY_DISPLAY_NAMES().value(QString()), QStringLiteral("Modern"));
}

TEST_F(FontManagerTest, LabelFontsKeepTextAndInheritance) {
    reload_from("{}");
    QWidget Parent;
    QFont ParentFont(QStringLiteral("DejaVu Serif"));
    ParentFont.setPixelSize(17);
    Parent.setFont(ParentFont);

    // The label has no font of its own and takes size and family from its parent. The helper may
    // set only what it changes; otherwise 17 pixels and DejaVu Serif would be lost.
    QLabel Plain(QStringLiteral("Funding history"), &Parent);
    FontManager::apply_small_caps_label(&Plain);
    // The capitals come from the font's capitalization, so text() still returns the words as they
    // were written.
    EXPECT_EQ(Plain.text(), QStringLiteral("Funding history"));
    EXPECT_EQ(Plain.font().capitalization(), QFont::AllUppercase);
    EXPECT_EQ(Plain.font().letterSpacingType(), QFont::PercentageSpacing);
    EXPECT_EQ(Plain.font().letterSpacing(), 105.0);
    EXPECT_EQ(Plain.font().pixelSize(), 17);
    EXPECT_EQ(Plain.font().family(), QStringLiteral("DejaVu Serif"));

    QLabel Total(QStringLiteral("1,234.50"), &Parent);
    FontManager::apply_tabular_figures(&Total);
    EXPECT_EQ(Total.font().pixelSize(), 17);
    EXPECT_EQ(Total.font().family(), QStringLiteral("DejaVu Serif"));

    // Here the label has its own font and both helpers run one after the other. Each must build on
    // the font it finds, or the bold 18 pixels set before would be gone.
    QLabel Heading(QStringLiteral("Totals"), &Parent);
    Heading.setFont(FontManager::create_font(QStringLiteral("large"), true));
    FontManager::apply_tabular_figures(&Heading);
    FontManager::apply_small_caps_label(&Heading);
    EXPECT_EQ(Heading.font().pixelSize(), 18);
    EXPECT_TRUE(Heading.font().bold());
    EXPECT_EQ(Heading.font().capitalization(), QFont::AllUppercase);
}
