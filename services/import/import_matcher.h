#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

#include "utils/app_error.h"
#include "utils/json_text.h"

// The normalised heading texts that name a Contents page (lower case, no numbering, no
// surrounding spaces, colons, full stops or hyphens). Source headings of an import and
// the editor's own Contents headings are recognised against this one set.
inline const QSet<QString> CONTENTS_HEADINGS = {
    QStringLiteral("contents"),          QStringLiteral("toc"),   QStringLiteral("list of contents"),
    QStringLiteral("table of contents"), QStringLiteral("index"), QStringLiteral("content"),
};

// ---- How a source heading was read -----------------------------------------------------

inline const QString MATCHED = QStringLiteral("MATCHED");
inline const QString UNCLEAR = QStringLiteral("UNCLEAR");
inline const QString UNMATCHED = QStringLiteral("UNMATCHED");

// Which known section one source heading is: the status, the registry key settled on, how
// sure the deciding rule is (0.0 to 1.0), that rule's name and, for an unclear heading,
// the key to suggest to the user.
struct Match {
    QString Status = UNMATCHED;
    std::optional<QString> Key;
    double Confidence = 0.0;
    QString Rule;
    std::optional<QString> Suggestion;

    bool operator==(const Match&) const = default;
};

// ---- The import plan -------------------------------------------------------------------

// What the import does with a section.
inline const QString ACTION_FILL_AI = QStringLiteral("FILL_AI");              // written by the model
inline const QString ACTION_FILL_TEMPLATE = QStringLiteral("FILL_TEMPLATE");  // filled by code
inline const QString ACTION_KEEP = QStringLiteral("KEEP");                    // the source's content stays
inline const QString ACTION_EMPTY = QStringLiteral("EMPTY");                  // left empty

// How far the user can trust a section.
inline const QString MARKER_FILLED = QStringLiteral("FILLED");
inline const QString MARKER_PARTIAL = QStringLiteral("PARTIAL");
inline const QString MARKER_REVIEW = QStringLiteral("REVIEW");
inline const QString MARKER_EMPTY = QStringLiteral("EMPTY");

// The markers with their icons, in the order counts and summaries show them.
inline const QList<std::pair<QString, QString>> MARKER_ICONS = {
    {MARKER_FILLED, QStringLiteral("\u2705")},
    {MARKER_PARTIAL, QStringLiteral("\u25D0")},
    {MARKER_REVIEW, QStringLiteral("\u26A0")},
    {MARKER_EMPTY, QStringLiteral("\u26AA")},
};

// One row of the plan, for one heading of the source.
struct PlanItem {
    QString SourceId;
    QString Heading;
    int Level = 1;
    struct Match Match;
    std::optional<QString> OrgKey;
    QString Action = ACTION_EMPTY;
    QString Marker = MARKER_EMPTY;
    QString Trust;
    QList<std::pair<QString, QString>> FactsUsed;  // fact name to display text, in order
    QStringList Missing;
    QString Reason;
    bool IsChecked = false;
    bool IsDuplicate = false;
    bool IsAdded = false;
    bool HasTableShell = false;
    QStringList Notes;

    // The MARKER_ICONS symbol of Marker; empty for a marker without one.
    QString icon() const;
};

// The section-by-section plan of one import.
struct ImportPlan {
    QString File;
    QString Kind = QStringLiteral("proposal");
    QList<PlanItem> Items;
    QStringList Notes;
    JsonValue::Object Extra;  // entries other parts keep with the plan, in order

    // Items per marker: the four markers of MARKER_ICONS first (0 included), in that order,
    // then any other marker value in the order it first occurs.
    QList<std::pair<QString, int>> counts() const;
    // "<items> sections · <filled> ✅ · <partial> ◐ · <review> ⚠ · <empty> ⚪".
    QString summary_text() const;

    // Reads a plan stored as "tallowmere.import.plan/1" text. None for empty text, text
    // that is no JSON, a top level that is no object or an object without "items"; an
    // item that cannot be read (no "source_id", a level or confidence that is no number)
    // throws ImportPlanError.
    static std::optional<ImportPlan> from_json(const QString& Text);
};

class ImportPlanError : public AppError {
public:
    using AppError::AppError;
};

// One item read from its JSON object; ImportPlanError as ImportPlan::from_json says.
PlanItem plan_item_from_json(const JsonValue& Data);

// ---- Heading similarity ----------------------------------------------------------------

// Words that similarity ignores.
const QSet<QString>& SIMILARITY_STOP_WORDS();

// How alike two normalised texts are, 0.0 to 1.0: the larger of the character ratio of
// gestalt pattern matching over the words left after the stop words (A first: the ratio
// is not symmetric) and the Jaccard index of those word sets. No character counts as junk.
double similarity(const QString& A, const QString& B);
