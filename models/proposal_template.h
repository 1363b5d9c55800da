#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

// Records of the proposal template catalogue: a template is a structure (headings,
// guidance, visuals), never text. Filled by the template store from the installed
// catalogue file.

extern const QString TEMPLATE_KIND_FUNDER;
extern const QString TEMPLATE_KIND_BEST_PRACTICE;

inline const QString VISUAL_COVER_ART = QStringLiteral("art_cover");
inline const QString VISUAL_BAND_ART = QStringLiteral("art_band");
inline const QString VISUAL_KPI = QStringLiteral("kpi");
inline const QString VISUAL_BAR = QStringLiteral("bar");
inline const QString VISUAL_LINE = QStringLiteral("line");
inline const QString VISUAL_DONUT = QStringLiteral("donut");
inline const QString VISUAL_GANTT = QStringLiteral("gantt");
inline const QString VISUAL_RESULTS_CHAIN = QStringLiteral("results_chain");
inline const QString VISUAL_PROCESS = QStringLiteral("process");
inline const QString VISUAL_PICTOGRAM = QStringLiteral("pictogram");
inline const QString VISUAL_RISK = QStringLiteral("risk");
inline const QString VISUAL_PHOTO = QStringLiteral("photo");
inline const QString VISUAL_FUNDING = QStringLiteral("funding");
inline const QString VISUAL_MILESTONES = QStringLiteral("milestones");

// Every visual key, in declaration order.
inline const QStringList VISUAL_KEYS = {
    VISUAL_COVER_ART, VISUAL_BAND_ART, VISUAL_KPI,           VISUAL_BAR,        VISUAL_LINE,
    VISUAL_DONUT,     VISUAL_GANTT,    VISUAL_RESULTS_CHAIN, VISUAL_PROCESS,    VISUAL_PICTOGRAM,
    VISUAL_RISK,      VISUAL_PHOTO,    VISUAL_FUNDING,       VISUAL_MILESTONES,
};

struct TemplateSection {
    QString Heading;
    QString Number;  // the funder's own section number; empty when the form numbers nothing
    QString Guidance;
    QStringList Visuals;  // visual keys, in order

    explicit TemplateSection(QString SectionHeading, QString SectionNumber = {}, QString SectionGuidance = {},
                             QStringList SectionVisuals = {})
        : Heading(std::move(SectionHeading)),
          Number(std::move(SectionNumber)),
          Guidance(std::move(SectionGuidance)),
          Visuals(std::move(SectionVisuals)) {}
    bool operator==(const TemplateSection&) const = default;
};

struct ProposalTemplate {
    QString Id;
    int Number = 0;  // catalogue number
    QString Name;
    QString Category;  // Key of a TemplateCategory
    QString Kind;      // TEMPLATE_KIND_FUNDER or TEMPLATE_KIND_BEST_PRACTICE
    QString Funder;
    QString Length;
    QString Tip;
    QString SourceUrl;
    QString Theme;
    QString Kicker;
    QList<TemplateSection> Sections;

    ProposalTemplate(QString TemplateId, int CatalogueNumber, QString TemplateName, QString CategoryKey,
                     QString TemplateKind)
        : Id(std::move(TemplateId)),
          Number(CatalogueNumber),
          Name(std::move(TemplateName)),
          Category(std::move(CategoryKey)),
          Kind(std::move(TemplateKind)) {}
    bool operator==(const ProposalTemplate&) const = default;

    // Kind is exactly "funder"; every other kind counts as best practice.
    bool IsFunderFormat() const;
    // At least one section has a non-empty Number (spaces count).
    bool HasFunderNumbering() const;
    // Name, Funder, Tip and each section's "Heading Guidance", joined by single spaces
    // (empty parts included) and lower-cased.
    QString search_text() const;
};

struct TemplateCategory {
    QString Key;
    QString Label;
    QString Description;

    TemplateCategory(QString CategoryKey, QString CategoryLabel, QString CategoryDescription = {})
        : Key(std::move(CategoryKey)), Label(std::move(CategoryLabel)), Description(std::move(CategoryDescription)) {}
    bool operator==(const TemplateCategory&) const = default;
};
