#include "models/proposal.h"

const QString VERSION_TRIGGER_AUTO_POLISH = QStringLiteral("auto-before-polish");
const QString VERSION_TRIGGER_AUTO_BATCH_GEN = QStringLiteral("auto-before-batch-generation");
const QString VERSION_TRIGGER_AUTO_REGENERATE = QStringLiteral("auto-before-regenerate");
const QString VERSION_TRIGGER_AUTO_EXPORT = QStringLiteral("auto-export");
const QString VERSION_TRIGGER_AUTO_RESTORE_SAFETY = QStringLiteral("auto-before-restore");
const QString VERSION_TRIGGER_AUTO_TEMPLATE = QStringLiteral("auto-before-template");
const QString VERSION_TRIGGER_RESTORED = QStringLiteral("restored");
namespace {

// The Classic theme's serif: Georgia where the system ships it; elsewhere a serif every
// Linux desktop has (and the face a missing Georgia was drawn in), so the theme names the
// face its pages print in.
#if defined(Q_OS_MACOS) || defined(Q_OS_WIN)
const char* const CLASSIC_SERIF = "Georgia";
#else
const char* const CLASSIC_SERIF = "DejaVu Serif";
#endif

// Formal Tender's serif: Times New Roman where the system ships it; elsewhere its metric
// twin, the face a missing Times New Roman is drawn in, so lines break alike in both.
#if defined(Q_OS_MACOS) || defined(Q_OS_WIN)
const char* const TENDER_SERIF = "Times New Roman";
#else
const char* const TENDER_SERIF = "Liberation Serif";
#endif

}  // namespace

const QList<std::pair<QString, ThemeDefinition>> THEMES = {
    {"Classic",
     {"Classic",
      CLASSIC_SERIF,
      CLASSIC_SERIF,
      "Logo header, page-number footer",
      "Classic TOC",
      2.5,
      2.5,
      2.5,
      2.5,
      {"#2f6fed", "#0d2a6b", "#9db8f7", "#f2a33a", "#9aa6b8"},
      "orbits"}},
    {"Modern Blue",
     {"Modern Blue",
      "Arial",
      "Arial",
      "Sans headers with accent bar, minimal footer",
      "Two-column TOC",
      2.0,
      2.0,
      2.0,
      2.0,
      {"#1b84c9", "#0b3d66", "#7cc7ea", "#f2a33a", "#9aa6b8"},
      "waves"}},
    {"Formal Tender",
     {"Formal Tender",
      TENDER_SERIF,
      TENDER_SERIF,
      "Times headers, bordered header/footer",
      "Numbered TOC",
      3.0,
      2.5,
      3.0,
      2.5,
      {"#22303f", "#111a24", "#8a97a8", "#c9a24a", "#b9c0ca"},
      "strata"}},
};
const QList<std::pair<QString, QString>> LEGACY_THEME_NAMES = {{"NGO Classic", "Classic"}};
const QList<std::pair<QString, QString>> HEADER_FOOTER_TOKENS = {
    {"{title}", "Proposal title"},     {"{donor}", "Donor name"},       {"{date}", "Today's date"},
    {"{page}", "Current page number"}, {"{pages}", "Total page count"},
};

QString resolve_theme_name(const QString& ThemeName) {
    for (const auto& [Former, Current] : LEGACY_THEME_NAMES) {
        if (Former == ThemeName) {
            return Current;
        }
    }
    return ThemeName;
}

const ThemeDefinition& theme_for(const QString& ThemeName) {
    for (const auto& Entry : THEMES) {
        if (Entry.first == ThemeName) {
            return Entry.second;
        }
    }
    for (const auto& Entry : THEMES) {
        if (Entry.first == DEFAULT_THEME_NAME) {
            return Entry.second;
        }
    }
    return THEMES.front().second;
}
