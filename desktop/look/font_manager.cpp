#include "desktop/look/font_manager.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QWidget>
#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/config.h"

namespace {

// A plain QCoreApplication has no platform plug-in: no fonts, no pixmaps.
bool gui_application_exists() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

struct FontState {
    // One object for the whole process: emptied and refilled, never replaced.
    FontSizeTable Sizes = DEFAULT_SIZES();
    QString Family;
    QString BaseTier = QStringLiteral("medium");
    std::optional<QString> DesignedFamily;
    bool Loaded = false;
};

FontState& state() {
    static FontState State;
    return State;
}

int stored_tier_size(const QString& Tier) {
    const FontSizeTable& Sizes = state().Sizes;
    const auto Found = Sizes.constFind(Tier);
    if (Found == Sizes.constEnd()) {
        throw FontTierError(QStringLiteral("Unknown font tier '%1'. Tiers are small, medium and large.").arg(Tier));
    }
    return *Found;
}

// A body text chosen larger than the medium tier scales every tier with it, so the smaller
// texts (hints, the band, chips, card titles) follow it; a smaller one leaves them as stored.
int tier_size(const QString& Tier) {
    const int Stored = stored_tier_size(Tier);
    const int Medium = stored_tier_size(QStringLiteral("medium"));
    const int Body = stored_tier_size(state().BaseTier);
    if (Body <= Medium || Medium <= 0) {
        return Stored;
    }
    return static_cast<int>(std::lround(static_cast<double>(Stored) * Body / Medium));
}

}  // namespace

FontSizeTable DEFAULT_SIZES() {
    const QStringList TierNames{QStringLiteral("small"), QStringLiteral("medium"), QStringLiteral("large")};
    FontSizeTable Sizes;
    std::array<int, 3> Ascending = ALLOWED_FONT_SIZES;
    std::sort(Ascending.begin(), Ascending.end());
    for (qsizetype Index = 0; Index < TierNames.size(); ++Index) {
        Sizes.insert(TierNames.at(Index), Ascending.at(static_cast<size_t>(Index)));
    }
    return Sizes;
}

const QMap<QString, int>& ICON_SIZES() {
    static const QMap<QString, int> Sizes{
        {QStringLiteral("small"), 22}, {QStringLiteral("medium"), 32}, {QStringLiteral("large"), 40}};
    return Sizes;
}

const QStringList& AVAILABLE_FONT_FAMILIES() {
    static const QStringList Families{QString(),
                                      QStringLiteral("Arial"),
                                      QStringLiteral("Georgia"),
                                      QStringLiteral("Verdana"),
                                      QStringLiteral("Times New Roman"),
                                      QStringLiteral("Courier New")};
    return Families;
}

const QMap<QString, QString>& FONT_FAMILY_DISPLAY_NAMES() {
    static const QMap<QString, QString> Names{{QString(), QStringLiteral("Modern")}};
    return Names;
}

QStringList DESIGNED_FAMILY_STACK() {
    // Avenir Next ships with macOS and Segoe UI with Windows.
    QStringList Stack{QStringLiteral("Avenir Next"), QStringLiteral("Segoe UI"), QStringLiteral("Helvetica Neue")};
#if !defined(Q_OS_MACOS) && !defined(Q_OS_WIN)
    // No designed face ships with a Linux desktop: fall back to the face that the desktop's
    // interface font really draws in (the font it names may be an alias such as
    // "Sans Serif"). Both need the platform plug-in and so the application object.
    if (gui_application_exists()) {
        const QString DesktopFace = QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).family();
        if (!DesktopFace.isEmpty() && !Stack.contains(DesktopFace)) {
            Stack.append(DesktopFace);
        }
    }
#endif
    return Stack;
}

QString first_installed_family(const QStringList& Stack, const QStringList& Installed) {
    for (const QString& Name : Stack) {
        if (Installed.contains(Name, Qt::CaseSensitive)) {
            return Name;
        }
    }
    return QString();
}

void FontManager::ensure_loaded() {
    FontState& State = state();
    if (!State.Loaded) {
        reload();
    }
}

void FontManager::reload(const AppConfig& Config) {
    FontState& State = state();
    State.Sizes.clear();
    State.Sizes.insert(QStringLiteral("small"), Config.font_small.value());
    State.Sizes.insert(QStringLiteral("medium"), Config.font_medium.value());
    State.Sizes.insert(QStringLiteral("large"), Config.font_large.value());
    State.Family = Config.font_family.value();
    State.BaseTier = Config.base_font_tier.value();
    State.Loaded = true;
}

void FontManager::reload() {
    // Load first: the table is only emptied once a record is in hand.
    const AppConfig Config = AppConfig::load();
    reload(Config);
}

QString FontManager::resolve_designed_family() {
    if (!gui_application_exists()) {
        return QString();
    }
    return first_installed_family(DESIGNED_FAMILY_STACK(), QFontDatabase::families());
}

QString FontManager::designed_family() {
    FontState& State = state();
    if (State.DesignedFamily) {
        return *State.DesignedFamily;
    }
    const QString Resolved = resolve_designed_family();
    // Before the application object exists the font database lists nothing, so a miss
    // then says nothing: ask again later.
    if (Resolved.isEmpty() && !gui_application_exists()) {
        return QString();
    }
    State.DesignedFamily = Resolved;
    return Resolved;
}

QString FontManager::family() {
    ensure_loaded();
    const QString& Chosen = state().Family;
    return Chosen.isEmpty() ? designed_family() : Chosen;
}

QString FontManager::modern_style_name() {
    const QString Name = designed_family();
    return Name.isEmpty() ? QStringLiteral("Modern") : QStringLiteral("Modern (%1)").arg(Name);
}

int FontManager::size(const QString& Tier) {
    ensure_loaded();
    return tier_size(Tier);
}

QString FontManager::css(const QString& Tier) {
    return QStringLiteral("font-size:%1px;").arg(size(Tier));
}

QFont FontManager::create_font(const QString& Tier, bool IsBold) {
    return font_of_size(size(Tier), IsBold);
}

QFont FontManager::font_of_size(int PixelSize, bool IsBold) {
    const QString Family = family();
    // An empty family leaves Qt's own default face alone.
    QFont Font = Family.isEmpty() ? QFont() : QFont(Family);
    Font.setPixelSize(PixelSize);
    Font.setBold(IsBold);
    polish(Font);
    return Font;
}

void FontManager::polish(QFont& Font) {
    Font.setKerning(true);
    Font.setStyleStrategy(static_cast<QFont::StyleStrategy>(QFont::PreferAntialias | QFont::PreferQuality));
#if defined(Q_OS_MACOS)
    // Grid-fitting thickens stems; the platform's text engine does the rest.
    Font.setHintingPreference(QFont::PreferNoHinting);
#else
    // Keeps 12 px text crisp instead of blurry.
    Font.setHintingPreference(QFont::PreferVerticalHinting);
#endif
}

QFont FontManager::own_font_or_blank(QWidget* Widget) {
    // A blank font resolves nothing, so family and size keep coming from the parent.
    return Widget->testAttribute(Qt::WA_SetFont) ? Widget->font() : QFont();
}

void FontManager::apply_tabular_figures(QWidget* Widget) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 7, 0)
    QFont Font = own_font_or_blank(Widget);
    Font.setFeature(QFont::Tag("tnum"), 1);
    Widget->setFont(Font);
#else
    // OpenType features have no API before Qt 6.7.
    Q_UNUSED(Widget);
#endif
}

void FontManager::apply_small_caps_label(QWidget* Widget) {
    QFont Font = own_font_or_blank(Widget);
    Font.setCapitalization(QFont::AllUppercase);
    Font.setLetterSpacing(QFont::PercentageSpacing, CAPS_LETTER_SPACING_PERCENT);
    Widget->setFont(Font);
}

QFont FontManager::create_default_font() {
    ensure_loaded();
    return font_of_size(stored_tier_size(state().BaseTier), false);
}

const FontSizeTable& FontManager::sizes() {
    ensure_loaded();
    return state().Sizes;
}

int FontsView::operator[](const QString& Tier) const {
    if (!FontManager::sizes().contains(Tier)) {
        throw std::out_of_range("no font tier " + Tier.toStdString());
    }
    return FontManager::size(Tier);
}
