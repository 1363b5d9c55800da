/*
 * Keeps the colour tokens, answers lookups by name, measures contrast between colours and works
 * out how a screen's pixels divide among the colour roles. LIGHT_TABLE becomes a ColorTable on
 * first use; ThemeManager reads that table, while ColorsView reads a second copy made from it. The
 * two paths report an unknown name differently: lookup_token throws ColorTokenError, ColorsView's
 * operator[] throws std::out_of_range. A contrast check goes from token names through lookup_token
 * to hex text, then to luminance and the ratio.
 */
#include "desktop/look/theme.h"

#include <QtMath>
#include <algorithm>
#include <stdexcept>

#include "utils/json_text.h"
#include "utils/numeric.h"

namespace {

// Plain pointers to literals let the table be a compile-time constant; build_light_table turns
// them into QString with fromLatin1, so both texts must stay within Latin-1.
struct TokenValue {
    const char* Name;
    const char* Value;
};

// The light theme. A dark theme is a second table with the same names put in its place.
constexpr TokenValue LIGHT_TABLE[] = {
    {"window", "#ffffff"},
    {"chrome", "#f2f2f2"},
    {"surface", "#ffffff"},
    {"surface_alt", "#f2f2f2"},
    {"surface_sunken", "#ebebeb"},
    {"border", "#e5e5e5"},
    {"border_strong", "#a1a1a1"},
    {"border_input", "#858585"},
    {"text", "#171717"},
    {"text_muted", "#666666"},
    {"text_disabled", "#a1a1a1"},
    {"on_accent", "#ffffff"},
    {"accent", "#155dfc"},
    {"accent_hover", "#1447e6"},
    {"accent_pressed", "#193cb8"},
    {"accent_soft", "#eff6ff"},
    {"hero", "#1c398e"},
    {"success", "#197b49"},
    {"success_soft", "#e2f0e9"},
    {"warning", "#8a5b12"},
    {"warning_soft", "#faf0df"},
    {"danger", "#c0392b"},
    {"danger_hover", "#a5301f"},
    {"danger_soft", "#fdecec"},
    {"info", "#0e6b7a"},
    {"info_soft", "#e4f2f5"},
    {"focus_ring", "#155dfc"},
    {"focus_ring_on_accent", "#171717"},
    {"page", "#ffffff"},
    {"page_desk", "#f2f2f2"},
    {"panel_expanded", "#666666"},
    {"panel_collapsed", "#155dfc"},
    {"nav_rail", "#f2f2f2"},
    {"nav_dashboard", "#6d28d9"},
    {"nav_dashboard_soft", "#ede9fe"},
    {"nav_profile", "#0f766e"},
    {"nav_profile_soft", "#ccfbf1"},
    {"nav_call_intake", "#0369a1"},
    {"nav_call_intake_soft", "#e0f2fe"},
    {"nav_proposal", "#a21caf"},
    {"nav_proposal_soft", "#fae8ff"},
    {"nav_budget", "#be185d"},
    {"nav_budget_soft", "#fce7f3"},
    {"nav_funders", "#3f6212"},
    {"nav_funders_soft", "#ecfccb"},
    {"nav_settings", "#475569"},
    {"nav_settings_soft", "#e2e8f0"},
    {"nav_sign_out", "#64748b"},
    {"nav_sign_out_soft", "#e2e8f0"},
    {"accent_alt", "#6a4fd8"},
    {"status_not_met", "#9c3b2c"},
    {"status_not_met_soft", "#f8ebe8"},
};

// Nothing ties this name to the table in use: change both together, or a cache keyed by
// theme_name() keeps drawings made in the old colours.
const char* const THEME_NAME = "light";

// Row order becomes the order of names(). A name listed twice would keep its first position and
// take its last value.
ColorTable build_light_table() {
    ColorTable Table;
    for (const TokenValue& Entry : LIGHT_TABLE) {
        Table.set(QString::fromLatin1(Entry.Name), QString::fromLatin1(Entry.Value));
    }
    return Table;
}

// Function-local statics: filled on first use from any thread, never written afterwards.
const ColorTable& active_table() {
    static const ColorTable Table = build_light_table();
    return Table;
}

// The first call also fills active_table through tokens(); active_table must therefore never read
// COLORS, or the two initialisers would wait on each other.
const ColorTable& colors_copy() {
    static const ColorTable Table = ThemeManager::tokens();
    return Table;
}

QString lookup_token(const ColorTable& Table, const QString& TokenName) {
    // Uses find rather than operator[], so that a miss ends in the ColorTokenError below and not
    // in std::out_of_range.
    if (const std::optional<QString> Value = Table.find(TokenName)) {
        return *Value;
    }
    QStringList Known = Table.names();
    // Sorts a copy; the table's own order is untouched.
    Known.sort(Qt::CaseSensitive);
    // Both texts go into one arg call, which fills the markers in a single pass, so a "%2" inside
    // TokenName is printed as it is.
    throw ColorTokenError(QStringLiteral("Unknown colour token '%1'. Tokens are named by meaning, not hue -- see "
                                         "core/theme. Known: %2")
                              .arg(TokenName, Known.join(QStringLiteral(", "))));
}

// Undoes the sRGB transfer curve for one channel from 0 to 255. Near black the curve is a straight
// line: 10 gives 0.0392 and is divided by 12.92, about 0.0030, while 11 gives 0.0431 and takes the
// power branch. 255 gives exactly 1.0.
double linear_channel(int Value) {
    const double Fraction = Value / 255.0;
    if (Fraction <= 0.04045) {
        return Fraction / 12.92;
    }
    return qPow((Fraction + 0.055) / 1.055, 2.4);
}

// Reads the two digits at Position; Original serves only the error text. Text that is too short
// yields a short field and throws: for "#fff" red reads "ff", then green finds a single "f".
int hex_field(const QString& Digits, qsizetype Position, const QString& Original) {
    bool Ok = false;
    const QString Field = Digits.mid(Position, 2);
    const int Value = Field.size() == 2 ? Field.toInt(&Ok, 16) : 0;
    // toInt accepts a sign or blanks; a channel is exactly two hexadecimal digits.
    const bool AllHex = Field.size() == 2 && std::all_of(Field.begin(), Field.end(), [](QChar Char) {
                            return (Char >= QLatin1Char('0') && Char <= QLatin1Char('9')) ||
                                   (Char >= QLatin1Char('a') && Char <= QLatin1Char('f')) ||
                                   (Char >= QLatin1Char('A') && Char <= QLatin1Char('F'));
                        });
    if (!Ok || !AllHex) {
        throw ColorValueError(QStringLiteral("'%1' is not a colour of the form #rrggbb.").arg(Original));
    }
    return Value;
}

// Two separate statements fix the lookup order; as arguments of one call, either token could be
// looked up first and be the one named in the error.
double contrast_in(const ColorTable& Table, const QString& ForegroundToken, const QString& BackgroundToken) {
    const QString Foreground = lookup_token(Table, ForegroundToken);
    const QString Background = lookup_token(Table, BackgroundToken);
    return contrast_ratio(Foreground, Background);
}

}  // namespace

QString ColorTable::operator[](const QString& Name) const {
    const auto Found = _values.constFind(Name);
    if (Found == _values.constEnd()) {
        throw std::out_of_range("no colour token " + Name.toStdString());
    }
    return *Found;
}

std::optional<QString> ColorTable::find(const QString& Name) const {
    const auto Found = _values.constFind(Name);
    if (Found == _values.constEnd()) {
        return std::nullopt;
    }
    return *Found;
}

// The test has to come before the insert: afterwards every name would look known and _names would
// never grow. It keeps _names free of duplicates and equal to the key set of _values.
void ColorTable::set(const QString& Name, const QString& Value) {
    if (!_values.contains(Name)) {
        _names.append(Name);
    }
    _values.insert(Name, Value);
}

QString ThemeManager::color(const QString& TokenName) {
    return lookup_token(active_table(), TokenName);
}

QString ThemeManager::theme_name() {
    return QString::fromLatin1(THEME_NAME);
}

ColorTable ThemeManager::tokens() {
    return active_table();
}

QString ColorsView::operator[](const QString& Name) const {
    return colors_copy()[Name];
}

bool ColorsView::contains(const QString& Name) const {
    return colors_copy().contains(Name);
}

const ColorTable& ColorsView::table() const {
    return colors_copy();
}

// Role order matters to color_role_shares, and the role names must match the keys of the target
// and bounds tables below.
const ColorRoles& COLOR_ROLES() {
    static const ColorRoles Roles{
        {QStringLiteral("dominant"), {"window", "surface", "page"}},
        {QStringLiteral("secondary"), {"chrome", "surface_alt", "nav_rail", "page_desk", "surface_sunken"}},
        {QStringLiteral("accent"), {"accent", "accent_hover", "accent_pressed", "accent_soft", "hero", "focus_ring"}},
    };
    return Roles;
}

const QHash<QString, double>& ROLE_TARGETS() {
    static const QHash<QString, double> Targets{
        {QStringLiteral("dominant"), 0.6}, {QStringLiteral("secondary"), 0.3}, {QStringLiteral("accent"), 0.1}};
    return Targets;
}

// Each range encloses its role's value in ROLE_TARGETS, for example 0.6 within 0.5 to 0.72; keep
// that true when either table changes.
const ShareBounds& ROLE_SHARE_BOUNDS() {
    static const ShareBounds Bounds{{QStringLiteral("dominant"), {0.5, 0.72}},
                                    {QStringLiteral("secondary"), {0.2, 0.4}},
                                    {QStringLiteral("accent"), {0.02, 0.15}}};
    return Bounds;
}

// "Funders" has no "secondary" entry, so a reader must fall back to ROLE_SHARE_BOUNDS role by
// role, not screen by screen.
const QHash<QString, ShareBounds>& ROLE_SHARE_BOUND_OVERRIDES() {
    static const QHash<QString, ShareBounds> Overrides{
        {QStringLiteral("Funders"),
         {{QStringLiteral("dominant"), {0.4, 0.72}}, {QStringLiteral("accent"), {0.02, 0.3}}}}};
    return Overrides;
}

// The three weights add up to 1, so white gives 1.0 and black 0.0.
double relative_luminance(const QString& HexColor) {
    qsizetype Start = 0;
    while (Start < HexColor.size() && HexColor.at(Start) == QLatin1Char('#')) {
        ++Start;
    }
    const QString Digits = HexColor.mid(Start);
    const int Red = hex_field(Digits, 0, HexColor);
    const int Green = hex_field(Digits, 2, HexColor);
    const int Blue = hex_field(Digits, 4, HexColor);
    double Luminance = 0.2126 * linear_channel(Red) + 0.7152 * linear_channel(Green);
    Luminance += 0.0722 * linear_channel(Blue);
    return Luminance;
}

// Putting the lighter colour on top makes the argument order irrelevant. The 0.05 keeps the
// divisor above zero: black and white give 1.05 / 0.05 = 21, equal colours give 1.
double contrast_ratio(const QString& ForegroundHex, const QString& BackgroundHex) {
    const double Foreground = relative_luminance(ForegroundHex);
    const double Background = relative_luminance(BackgroundHex);
    const double Lighter = std::max(Foreground, Background);
    const double Darker = std::min(Foreground, Background);
    return (Lighter + 0.05) / (Darker + 0.05);
}

double token_contrast(const QString& ForegroundToken, const QString& BackgroundToken) {
    return contrast_in(active_table(), ForegroundToken, BackgroundToken);
}

// A pair below its floor becomes a line in the result, but a table that lacks a contract token
// makes contrast_in throw, and no list is returned.
QStringList contrast_floor_failures(const ColorTable& Tokens) {
    QStringList Failures;
    for (const ContrastFloor& Pair : CONTRACT) {
        const QString Foreground = QString::fromLatin1(Pair.ForegroundToken);
        const QString Background = QString::fromLatin1(Pair.BackgroundToken);
        const double Ratio = contrast_in(Tokens, Foreground, Background);
        // A ratio equal to its floor passes.
        if (Ratio < Pair.Minimum) {
            Failures.append(QStringLiteral("%1 on %2: %3:1 (needs %4:1)")
                                .arg(Foreground, Background, format_fixed(Ratio, 2), format_json_double(Pair.Minimum)));
        }
    }
    return Failures;
}

void assert_contrast_floor() {
    assert_contrast_floor(active_table());
}

void assert_contrast_floor(const ColorTable& Tokens) {
    const QStringList Failures = contrast_floor_failures(Tokens);
    if (Failures.isEmpty()) {
        return;
    }
    QString Message = QStringLiteral("Colour tokens below their contrast floor:");
    for (const QString& Line : Failures) {
        Message += QStringLiteral("\n  ") + Line;
    }
    throw ContrastFloorError(Message);
}

// Maps each role colour to its role, adds up the pixels per role, then divides by the role total
// and not by all pixels. In the light theme, 60 pixels of "#FFFFFF", 30 of "#f2f2f2", 10 of
// "#155dfc" and 900 of "#000000" give 0.6, 0.3 and 0.1, since black has no role.
QList<QPair<QString, double>> color_role_shares(const QHash<QString, qint64>& PixelCounts,
                                                const std::optional<ColorTable>& Tokens) {
    const ColorTable Table = Tokens && !Tokens->isEmpty() ? *Tokens : ThemeManager::tokens();
    QHash<QString, QString> RoleOfColor;
    for (const auto& [Role, RoleTokens] : COLOR_ROLES()) {
        for (const QString& Token : RoleTokens) {
            // Runs before any pixel is read, so a missing role token throws even when PixelCounts
            // is empty.
            const QString Colour = lookup_token(Table, Token).toLower();
            // A colour shared by two roles belongs to the first, so no pixel counts twice.
            if (!RoleOfColor.contains(Colour)) {
                RoleOfColor.insert(Colour, Role);
            }
        }
    }
    QHash<QString, qint64> Totals;
    for (auto Entry = PixelCounts.constBegin(); Entry != PixelCounts.constEnd(); ++Entry) {
        const auto Found = RoleOfColor.constFind(Entry.key().toLower());
        if (Found != RoleOfColor.constEnd()) {
            // Adds rather than assigns: several colours share a role, and keys differing only in
            // case, such as "#F2F2F2" and "#f2f2f2", meet here.
            Totals[*Found] += Entry.value();
        }
    }
    qint64 Sum = 0;
    for (const auto& Role : COLOR_ROLES()) {
        Sum += Totals.value(Role.first);
    }
    QList<QPair<QString, double>> Shares;
    for (const auto& Role : COLOR_ROLES()) {
        // Without role-coloured pixels every share is 0.0 instead of the result of 0 / 0. The
        // casts prevent integer division, which would cut fractions to 0.
        const double Share = Sum == 0 ? 0.0 : static_cast<double>(Totals.value(Role.first)) / static_cast<double>(Sum);
        Shares.append({Role.first, Share});
    }
    return Shares;
}
