/*
 * Checks the table of colour tokens, the contrast calculation with its required floors, and the
 * shares of colour roles in a census. Tokens are looked up by exact name, and tokens() hands out a
 * copy of the table. The floor check and the role shares accept such a copy in place of the active
 * table, so a test can break one token without affecting the others. Error texts are compared word
 * for word through error_of.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <algorithm>
#include <functional>
#include <string_view>

#include "desktop/look/theme.h"

namespace {

// The 52 token names in alphabetical order, as the error message lists them. The table has its own
// order, from window to status_not_met_soft, so a new token must be put in its alphabetical place
// here and the count below raised.
const char* const KNOWN_TOKENS =
    "accent, accent_alt, accent_hover, accent_pressed, accent_soft, border, border_input, border_strong, chrome, "
    "danger, danger_hover, danger_soft, focus_ring, focus_ring_on_accent, hero, info, info_soft, nav_budget, "
    "nav_budget_soft, nav_call_intake, nav_call_intake_soft, nav_dashboard, nav_dashboard_soft, nav_funders, "
    "nav_funders_soft, nav_profile, nav_profile_soft, nav_proposal, nav_proposal_soft, nav_rail, nav_settings, "
    "nav_settings_soft, nav_sign_out, nav_sign_out_soft, on_accent, page, page_desk, panel_collapsed, "
    "panel_expanded, status_not_met, status_not_met_soft, success, success_soft, surface, surface_alt, "
    "surface_sunken, text, text_disabled, text_muted, warning, warning_soft, window";

// Returns the message of an AppError, or a marker if nothing was thrown, so that a missing error
// fails the text comparison. Other exception types pass through and fail the test.
QString error_of(const std::function<void()>& Call) {
    try {
        Call();
    } catch (const AppError& Error) {
        return Error.message();
    }
    return QStringLiteral("<no error>");
}

}  // namespace

TEST(Theme, TokensByMeaning) {
    const struct {
        const char* Token;
        const char* Value;
    } Cases[] = {{"danger", "#c0392b"},
                 {"page", "#ffffff"},
                 {"window", "#ffffff"},
                 {"text", "#171717"},
                 {"status_not_met_soft", "#f8ebe8"},
                 {"nav_settings_soft", "#e2e8f0"},
                 {"nav_sign_out_soft", "#e2e8f0"}};
    // Both ways to read a token, the manager and the COLORS table, must give the same value.
    for (const auto& Case : Cases) {
        EXPECT_EQ(ThemeManager::color(QString::fromLatin1(Case.Token)), QString::fromLatin1(Case.Value)) << Case.Token;
        EXPECT_EQ(COLORS[QString::fromLatin1(Case.Token)], QString::fromLatin1(Case.Value)) << Case.Token;
    }
    EXPECT_EQ(ThemeManager::theme_name(), QStringLiteral("light"));

    const ColorTable Tokens = ThemeManager::tokens();
    ASSERT_EQ(Tokens.size(), 52);
    EXPECT_EQ(Tokens.names().first(), QStringLiteral("window"));
    EXPECT_EQ(Tokens.names().last(), QStringLiteral("status_not_met_soft"));
    for (const QString& Name : Tokens.names()) {
        // Values are held to one form, a hash and six lower-case digits, with no short form and no
        // alpha.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^#[0-9a-f]{6}$")).match(Tokens[Name]).hasMatch())
            << qPrintable(Name);
        // Each navigation colour needs a soft partner, as nav_budget has nav_budget_soft. nav_rail
        // is left out because it has none; it serves as a background in the contrast pairs below.
        if (Name.startsWith(QLatin1String("nav_")) && Name != QLatin1String("nav_rail") &&
            !Name.endsWith(QLatin1String("_soft"))) {
            EXPECT_TRUE(Tokens.contains(Name + QStringLiteral("_soft"))) << qPrintable(Name);
        }
    }
    EXPECT_THROW(COLORS[QStringLiteral("red")], std::out_of_range);
}

// set() replaces a known token and adds an unknown one. Neither change to the copy may reach the
// active table.
TEST(Theme, ChangingACopyLeavesTheTableAlone) {
    ColorTable Copy = ThemeManager::tokens();
    Copy.set(QStringLiteral("danger"), QStringLiteral("#000000"));
    Copy.set(QStringLiteral("red"), QStringLiteral("#ff0000"));
    EXPECT_EQ(ThemeManager::color(QStringLiteral("danger")), QStringLiteral("#c0392b"));
    EXPECT_EQ(COLORS[QStringLiteral("danger")], QStringLiteral("#c0392b"));
    EXPECT_FALSE(ThemeManager::tokens().contains(QStringLiteral("red")));
}

TEST(Theme, UnknownTokenListsTheKnownOnes) {
    // Names are not trimmed or changed in case before the lookup, and the message quotes them as
    // given, blanks included.
    for (const char* Name : {"red", "Danger", " danger", "danger ", ""}) {
        const QString Message = error_of([&] { ThemeManager::color(QString::fromLatin1(Name)); });
        EXPECT_EQ(Message, QStringLiteral("Unknown colour token '%1'. Tokens are named by meaning, not hue -- see "
                                          "core/theme. Known: %2")
                               .arg(QString::fromLatin1(Name), QString::fromLatin1(KNOWN_TOKENS)));
    }
    // error_of accepts any AppError, so the exact type is checked separately.
    EXPECT_THROW(ThemeManager::color(QStringLiteral("red")), ColorTokenError);
    // The foreground's bad name is the one reported.
    EXPECT_TRUE(error_of([] {
                    token_contrast(QStringLiteral("fg_bad"), QStringLiteral("bg_bad"));
                }).startsWith(QStringLiteral("Unknown colour token 'fg_bad'.")));
}

// Leading hashes are optional and may repeat, and digits after the sixth are ignored: "#ffffff80"
// counts as plain white, its alpha dropped.
TEST(Contrast, LuminanceAndRatio) {
    const struct {
        const char* Colour;
        double Luminance;
    } Cases[] = {{"#ffffff", 1.0},  {"#000000", 0.0},   {"ffffff", 1.0},
                 {"##ffffff", 1.0}, {"#ffffff80", 1.0}, {"#FFFFFF", 1.0}};
    for (const auto& Case : Cases) {
        EXPECT_DOUBLE_EQ(relative_luminance(QString::fromLatin1(Case.Colour)), Case.Luminance) << Case.Colour;
    }
    // The WCAG ratio is (lighter + 0.05) / (darker + 0.05), here 1.05 / 0.05 = 21. The order of
    // the arguments does not matter, and a colour against itself gives 1.
    EXPECT_EQ(contrast_ratio(QStringLiteral("#000000"), QStringLiteral("#ffffff")), 21.0);
    EXPECT_EQ(contrast_ratio(QStringLiteral("#ffffff"), QStringLiteral("#000000")), 21.0);
    EXPECT_EQ(contrast_ratio(QStringLiteral("#155dfc"), QStringLiteral("#155dfc")), 1.0);
    // This pair is just 0.0016 above 4.5, and the border below is 0.0097 above its floor of 1.25,
    // so even a slight change of these colours can bring them under.
    EXPECT_NEAR(token_contrast(QStringLiteral("success"), QStringLiteral("success_soft")), 4.5016, 5e-5);
    EXPECT_NEAR(token_contrast(QStringLiteral("border"), QStringLiteral("surface")), 1.2597, 5e-5);

    // Several of these would get past a lenient number parser: the pairs "+1", " 1" and "0x" have
    // to be refused as hex digits, not read as a sign, a blank or a prefix.
    for (const char* Bad : {"#fff", "#gg0000", "#+10000", "# 10000", "#12345", "", "#0x1234"}) {
        EXPECT_THROW(relative_luminance(QString::fromLatin1(Bad)), ColorValueError) << Bad;
    }
}

// Floors written here, not read from the code's contract: body text 4.5:1, controls and
// focus 3:1 (WCAG 2.2 AA). Each pair must meet its floor in the active table, and the
// contract must hold it at no lower a floor, so a weakened contract fails here too.
TEST(Contrast, KeyPairsMeetTheirFloors) {
    const struct {
        const char* Foreground;
        const char* Background;
        double Floor;
    } Pairs[] = {
        {"text", "surface", 4.5},        {"text", "window", 4.5},          {"text_muted", "surface", 4.5},
        {"text_muted", "nav_rail", 4.5}, {"on_accent", "accent", 4.5},     {"on_accent", "danger", 4.5},
        {"accent", "surface", 4.5},      {"danger", "surface", 4.5},       {"warning", "warning_soft", 4.5},
        {"focus_ring", "surface", 3.0},  {"border_input", "surface", 3.0}, {"nav_budget", "nav_rail", 3.0},
        {"border", "surface", 1.25},
    };
    for (const auto& Pair : Pairs) {
        const std::string Label = std::string(Pair.Foreground) + " on " + Pair.Background;
        EXPECT_GE(token_contrast(QString::fromLatin1(Pair.Foreground), QString::fromLatin1(Pair.Background)),
                  Pair.Floor)
            << Label;
        // The comparison goes through string_view because == on two plain character pointers would
        // compare addresses, not text.
        const auto InContract = std::find_if(CONTRACT.begin(), CONTRACT.end(), [&](const ContrastFloor& Entry) {
            return std::string_view(Entry.ForegroundToken) == Pair.Foreground &&
                   std::string_view(Entry.BackgroundToken) == Pair.Background;
        });
        // Has to stop the test, because the next line reads through the iterator, which must not
        // be done at the end position.
        ASSERT_NE(InContract, CONTRACT.end()) << Label << " is missing from the contract";
        EXPECT_GE(InContract->Minimum, Pair.Floor) << Label;
    }
    // The pairs above are a selection; this call checks the contract itself against the active
    // table.
    EXPECT_NO_THROW(assert_contrast_floor());
}

// The message names each pair that fails, not just the first: a text_muted of #777777 breaks six
// at once. Ratios have two decimals, while floors are written as 4.5, 3.0 or 1.25. The order of
// the lines is part of the expected text.
TEST(Contrast, BrokenTokensAreAllReported) {
    const struct {
        const char* Token;
        const char* Value;
        const char* Message;
    } Cases[] = {
        {"border", "#ebebeb", "Colour tokens below their contrast floor:\n  border on surface: 1.19:1 (needs 1.25:1)"},
        {"text_muted", "#777777",
         "Colour tokens below their contrast floor:\n"
         "  text_muted on surface: 4.48:1 (needs 4.5:1)\n"
         "  text_muted on window: 4.48:1 (needs 4.5:1)\n"
         "  text_muted on surface_alt: 4.00:1 (needs 4.5:1)\n"
         "  text_muted on nav_rail: 4.00:1 (needs 4.5:1)\n"
         "  text_muted on chrome: 4.00:1 (needs 4.5:1)\n"
         "  text_muted on page_desk: 4.00:1 (needs 4.5:1)"},
        {"focus_ring", "#a1a1a1",
         "Colour tokens below their contrast floor:\n"
         "  focus_ring on chrome: 2.31:1 (needs 3.0:1)\n"
         "  focus_ring on surface: 2.58:1 (needs 3.0:1)\n"
         "  focus_ring on window: 2.58:1 (needs 3.0:1)"},
    };
    for (const auto& Case : Cases) {
        // Each case starts from a fresh copy, so a token broken in one case does not add lines to
        // the next.
        ColorTable Edited = ThemeManager::tokens();
        Edited.set(QString::fromLatin1(Case.Token), QString::fromLatin1(Case.Value));
        EXPECT_EQ(error_of([&] { assert_contrast_floor(Edited); }), QString::fromUtf8(Case.Message)) << Case.Token;
        EXPECT_THROW(assert_contrast_floor(Edited), ContrastFloorError);
    }
}

TEST(ColorRoles, SharesOfACensus) {
    using Shares = QList<QPair<QString, double>>;
    // Builds the expected list in the fixed order dominant, secondary, accent, which is part of
    // the comparison.
    const auto shares = [](double Dominant, double Secondary, double Accent) {
        return Shares{{QStringLiteral("dominant"), Dominant},
                      {QStringLiteral("secondary"), Secondary},
                      {QStringLiteral("accent"), Accent}};
    };
    const struct {
        const char* Name;
        // Maps a colour to its count. Colours without a role are left out of the total as well:
        // with 60, 30 and 10, the 500 of the text colour do not count, and the shares are 60/100,
        // 30/100 and 10/100. A total of zero gives zero shares instead of a division by zero.
        QHash<QString, qint64> Census;
        Shares Expected;
    } Cases[] = {
        {"empty", {}, shares(0.0, 0.0, 0.0)},
        {"only text", {{QStringLiteral("#171717"), 40}}, shares(0.0, 0.0, 0.0)},
        {"60/30/10, case and text ignored",
         {{QStringLiteral("#FFFFFF"), 60},
          {QStringLiteral("#f2f2f2"), 30},
          {QStringLiteral("#155DFC"), 10},
          {QStringLiteral("#171717"), 500}},
         shares(0.6, 0.3, 0.1)},
        {"short and bare colours match nothing",
         {{QStringLiteral("#fff"), 10}, {QStringLiteral("ffffff"), 10}, {QStringLiteral("#eff6ff"), 5}},
         shares(0.0, 0.0, 1.0)},
    };
    for (const auto& Case : Cases) {
        // The shares are compared exactly, without tolerance, so they must come from a plain
        // division such as 60 / 100, which gives the same double as 0.6.
        EXPECT_EQ(color_role_shares(Case.Census), Case.Expected) << Case.Name;
    }

    // A colour shared by two roles counts for the first role only.
    ColorTable Shared = ThemeManager::tokens();
    // White now belongs to window and chrome. Its 8 go to dominant alone and are not counted again
    // under secondary, so the total is 10 and the shares are 0.8 and 0.2.
    Shared.set(QStringLiteral("chrome"), QStringLiteral("#ffffff"));
    EXPECT_EQ(color_role_shares({{QStringLiteral("#ffffff"), 8}, {QStringLiteral("#f2f2f2"), 2}}, Shared),
              shares(0.8, 0.2, 0.0));
    // An empty table counts as not given.
    EXPECT_EQ(color_role_shares({{QStringLiteral("#ffffff"), 3}}, ColorTable()), shares(1.0, 0.0, 0.0));
    // A table with one entry is not empty, so it is used as given. Its missing role tokens raise
    // an error even though the census has nothing to count.
    ColorTable Missing;
    Missing.set(QStringLiteral("window"), QStringLiteral("#ffffff"));
    EXPECT_THROW(color_role_shares({}, Missing), ColorTokenError);
}
