#pragma once

#include <QFont>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

#include "utils/app_error.h"

class AppConfig;
class QWidget;

// A tier name other than "small", "medium" and "large".
class FontTierError : public AppError {
public:
    using AppError::AppError;
};

// Pixel sizes by tier: "small", "medium", "large".
using FontSizeTable = QMap<QString, int>;

// The starting size table: the tiers paired with ALLOWED_FONT_SIZES, smallest first.
FontSizeTable DEFAULT_SIZES();
// Sizes of decorative icon and emoji glyphs by tier; fixed, not part of the settings.
const QMap<QString, int>& ICON_SIZES();
// The family choices of the settings screen in order; the empty text is the designed face.
const QStringList& AVAILABLE_FONT_FAMILIES();
// Display names of the choices not shown by their own family name.
const QMap<QString, QString>& FONT_FAMILY_DISPLAY_NAMES();
// The designed faces in order of preference. On Linux, where none of them ships, the face
// that the desktop's interface font draws in follows them, once the application exists.
QStringList DESIGNED_FAMILY_STACK();
// Letter spacing of capital labels, in Qt's percentage unit.
inline constexpr int CAPS_LETTER_SPACING_PERCENT = 105;

// The first name of Stack that Installed lists (exact match), or the empty text.
QString first_installed_family(const QStringList& Stack, const QStringList& Installed);

// The single source of text sizes and the interface typeface. Never instantiated; GUI
// thread only. State is loaded from the stored settings before the first use.
class FontManager {
public:
    FontManager() = delete;

    // Takes sizes, family and base tier from Config. Empties and refills the one size
    // table in place, so every holder of FONTS sees the new sizes.
    static void reload(const AppConfig& Config);
    // The same from the stored settings; an error of AppConfig::load() reaches the caller
    // and leaves the state as it was.
    static void reload();

    // The first installed designed face, or the empty text. Resolved once the application
    // object exists and then fixed for the process.
    static QString designed_family();
    // The settings' family when one is chosen, otherwise the designed face.
    static QString family();
    // "Modern (<designed face>)", or "Modern" when none is installed.
    static QString modern_style_name();

    // Pixel size a tier is drawn at: its stored size, scaled with the body text when the base
    // tier is larger than "medium" (the "Large" text size grows every tier). Throws
    // FontTierError for any other name.
    static int size(const QString& Tier = QStringLiteral("medium"));
    // "font-size:<n>px;". Throws FontTierError.
    static QString css(const QString& Tier = QStringLiteral("medium"));
    // A new font of family() at the tier's pixel size. Throws FontTierError.
    static QFont create_font(const QString& Tier = QStringLiteral("medium"), bool IsBold = false);
    // Gives all digits one width so number columns line up. Needs Qt 6.7 for OpenType
    // features; on older Qt the widget is left as it is.
    static void apply_tabular_figures(QWidget* Widget);
    // Draws the widget's text in capitals with wider spacing; the text itself is unchanged.
    static void apply_small_caps_label(QWidget* Widget);
    // The application's default font: the base tier's stored size, regular weight.
    static QFont create_default_font();

    // The live table of stored sizes; FONTS draws each tier at size().
    static const FontSizeTable& sizes();

private:
    static void ensure_loaded();
    static QString resolve_designed_family();
    static void polish(QFont& Font);
    static QFont font_of_size(int PixelSize, bool IsBold);
    static QFont own_font_or_blank(QWidget* Widget);
};

// Read-only view of FontManager's sizes: FONTS["medium"] is the size the tier is drawn at
// (FontManager::size), always from the live table, never a copy. A missing tier throws
// std::out_of_range.
struct FontsView {
    int operator[](const QString& Tier) const;
    const FontSizeTable& table() const { return FontManager::sizes(); }
};
inline constexpr FontsView FONTS{};
