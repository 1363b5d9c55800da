#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

#include "models/organization_id.h"

// Records of one proposal and its stored versions, the standard sections, the document
// themes and the small vocabulary the proposal code shares. The tables are read-only.

inline constexpr double DEFAULT_MARGIN_TOP_CM = 2.5;
inline constexpr double DEFAULT_MARGIN_BOTTOM_CM = 2.5;
inline constexpr double DEFAULT_MARGIN_LEFT_CM = 2.5;
inline constexpr double DEFAULT_MARGIN_RIGHT_CM = 2.5;
inline constexpr bool DEFAULT_SHOW_PAGE_NUMBERS = true;
inline constexpr bool DEFAULT_PRESERVE_SOURCE_FORMATTING = false;
inline const QString DEFAULT_HEADER_TEXT;
inline const QString DEFAULT_FOOTER_TEXT;
inline const QString DEFAULT_IMPORTED_FROM;
inline const QString DEFAULT_IMPORT_KIND;
inline const QString DEFAULT_IMPORT_PLAN_JSON;
inline const QString DEFAULT_TEMPLATE_ID;
inline const QString DEFAULT_THEME_NAME = QStringLiteral("Classic");

inline constexpr int MINIMUM_EXPORT_WORD_COUNT = 1000;
inline constexpr int MIN_SECTION_WORD_COUNT = 250;
inline constexpr int MAX_AUTO_VERSIONS_PER_PROPOSAL = 20;

// Why a version was made; stored in ProposalVersion.Trigger.
inline const QString VERSION_TRIGGER_MANUAL = QStringLiteral("manual");
extern const QString VERSION_TRIGGER_AUTO_POLISH;
extern const QString VERSION_TRIGGER_AUTO_BATCH_GEN;
extern const QString VERSION_TRIGGER_AUTO_REGENERATE;
extern const QString VERSION_TRIGGER_AUTO_EXPORT;
extern const QString VERSION_TRIGGER_AUTO_RESTORE_SAFETY;
extern const QString VERSION_TRIGGER_AUTO_TEMPLATE;
extern const QString VERSION_TRIGGER_RESTORED;

// One proposal; the fields are the columns of the proposals table, in order.
struct Proposal {
    std::optional<qint64> Id;
    QString OrganizationId = DEFAULT_ORGANIZATION_ID;
    std::optional<qint64> GrantCallId;
    QString Title;
    QString DonorName;
    QString ContentHtml;
    QString Status = QStringLiteral("Draft");
    QString ThemeName = DEFAULT_THEME_NAME;
    QStringList CustomSectionNames;
    double MarginTopCm = DEFAULT_MARGIN_TOP_CM;
    double MarginBottomCm = DEFAULT_MARGIN_BOTTOM_CM;
    double MarginLeftCm = DEFAULT_MARGIN_LEFT_CM;
    double MarginRightCm = DEFAULT_MARGIN_RIGHT_CM;
    QString HeaderText = DEFAULT_HEADER_TEXT;
    QString FooterText = DEFAULT_FOOTER_TEXT;
    bool ShowPageNumbers = DEFAULT_SHOW_PAGE_NUMBERS;
    QString ImportedFrom = DEFAULT_IMPORTED_FROM;  // a bare file name, never a path
    bool PreserveSourceFormatting = DEFAULT_PRESERVE_SOURCE_FORMATTING;
    QString ImportKind = DEFAULT_IMPORT_KIND;
    QString ImportPlanJson = DEFAULT_IMPORT_PLAN_JSON;
    QString TemplateId = DEFAULT_TEMPLATE_ID;
    QString CreatedAt;  // local ISO 8601 to whole seconds, no zone
    QString UpdatedAt;

    bool operator==(const Proposal&) const = default;
};

// One stored snapshot of a proposal; ContentHtml is the decompressed text.
struct ProposalVersion {
    std::optional<qint64> Id;
    qint64 ProposalId = 0;
    int VersionNumber = 1;
    QString Label;
    QString CreatedBy;
    QString CreatedAt;
    QString Trigger = VERSION_TRIGGER_MANUAL;
    QString ContentHtml;
    int WordCount = 0;
    bool IsPinned = false;
    bool IsManual = false;

    bool operator==(const ProposalVersion&) const = default;
};

struct SectionDefinition {
    QString Name;
    QStringList SubSections;

    explicit SectionDefinition(QString SectionName, QStringList Subs = {})
        : Name(std::move(SectionName)), SubSections(std::move(Subs)) {}
    bool operator==(const SectionDefinition&) const = default;
};

struct ThemeDefinition {
    QString Name;
    QString HeaderFontFamily;
    QString BodyFontFamily;
    QString HeaderFooterDescription;
    QString TocDescription;
    double MarginTopCm;
    double MarginBottomCm;
    double MarginLeftCm;
    double MarginRightCm;
    QStringList VisualPalette;  // five colours, "#rrggbb"
    QString ArtStyle;           // "orbits", "waves" or "strata"

    // The name, the fonts and the two descriptions have no default: every theme gives them.
    ThemeDefinition(QString ThemeName, QString HeaderFont, QString BodyFont, QString HeaderFooterText, QString TocText,
                    double MarginTop = DEFAULT_MARGIN_TOP_CM, double MarginBottom = DEFAULT_MARGIN_BOTTOM_CM,
                    double MarginLeft = DEFAULT_MARGIN_LEFT_CM, double MarginRight = DEFAULT_MARGIN_RIGHT_CM,
                    QStringList Palette = {"#2f6fed", "#0d2a6b", "#9db8f7", "#f2a33a", "#9aa6b8"},
                    QString Art = QStringLiteral("orbits"))
        : Name(std::move(ThemeName)),
          HeaderFontFamily(std::move(HeaderFont)),
          BodyFontFamily(std::move(BodyFont)),
          HeaderFooterDescription(std::move(HeaderFooterText)),
          TocDescription(std::move(TocText)),
          MarginTopCm(MarginTop),
          MarginBottomCm(MarginBottom),
          MarginLeftCm(MarginLeft),
          MarginRightCm(MarginRight),
          VisualPalette(std::move(Palette)),
          ArtStyle(std::move(Art)) {}
    bool operator==(const ThemeDefinition&) const = default;
};

// The standard sections in canonical order.
inline const QList<SectionDefinition> STANDARD_SECTIONS = {
    SectionDefinition("Cover Letter"),
    SectionDefinition("Executive Summary"),
    SectionDefinition("Project Overview"),
    SectionDefinition("Problem Statement"),
    SectionDefinition("Objectives", {"General Objective", "Specific Objectives"}),
    SectionDefinition("Beneficiaries"),
    SectionDefinition("Methodology"),
    SectionDefinition("Timeline"),
    SectionDefinition("Budget"),
    SectionDefinition("Risk Analysis"),
    SectionDefinition("M&E"),
    SectionDefinition("Sustainability"),
    SectionDefinition("Conclusion"),
    SectionDefinition("Annexures"),
};

// Ordered map from theme name to theme, in the order the theme picker lists them.
extern const QList<std::pair<QString, ThemeDefinition>> THEMES;

// Former theme names and their current ones.
extern const QList<std::pair<QString, QString>> LEGACY_THEME_NAMES;

// Tokens that may stand in a header or footer text, with their labels.
extern const QList<std::pair<QString, QString>> HEADER_FOOTER_TOKENS;

// The current name of a possibly former theme name (exact match, no trimming).
QString resolve_theme_name(const QString& ThemeName);
// The theme stored under ThemeName, or the default theme when there is none.
const ThemeDefinition& theme_for(const QString& ThemeName);
