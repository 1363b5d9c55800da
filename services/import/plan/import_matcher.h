#pragma once

#include <QByteArray>
#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

#include "services/document/contents_headings.h"
#include "services/import/base/import_kinds.h"
#include "services/profile/import_section_map.h"
#include "utils/app_error.h"
#include "utils/json_text.h"

// The plan key of a heading read as a Contents page.
extern const QString CONTENTS_KEY;
// The rule of a heading read as a form's sign-off block (the applicant's declaration, the
// signatory's name, signature and stamp): a reading of no section.
extern const QString RULE_SIGN_OFF;
// The note of a section written for review whose body holds a source table; the build puts
// its count of the figures the tables lost in its place.
extern const QString TABLE_NOTE;

// ---- How a source heading was read -----------------------------------------------------

extern const QString MATCHED;
extern const QString UNCLEAR;
inline const QString UNMATCHED = QStringLiteral("UNMATCHED");

// Scores are compared exactly as computed, without tolerance: a best score of 0.9 against
// a second of 0.8 misses the margin (the difference is just below 0.1).
inline constexpr double MATCH_THRESHOLD = 0.85;    // lowest similarity that can match
inline constexpr double UNCLEAR_THRESHOLD = 0.6;   // lowest similarity that can be unclear
inline constexpr double MATCH_MARGIN = 0.1;        // lead over the second-best key to match
inline constexpr double KEYWORD_CONFIDENCE = 0.7;  // lowest confidence of a keyword reading

// Which known section one source heading is: the status, the registry key settled on, how
// sure the deciding rule is (0.0 to 1.0), that rule's name and, for an unclear heading,
// the key to suggest to the user.
struct Match {
    QString Status = UNMATCHED;
    std::optional<QString> Key;
    double Confidence = 0.0;
    QString Rule;
    std::optional<QString> Suggestion;

    // The match as a plan row stores it; the confidence rounded to three places.
    JsonValue to_json() const;

    bool operator==(const Match&) const = default;
};

// Reads one normalised heading (as normalize_heading_text gives it; the matcher changes no
// case and removes no numbering) as a section of the registry: contents page, exact key,
// a name of a key, clear or weaker similarity, then keyword, in that order. Only the GUI
// thread calls it.
Match match_heading(const QString& Normalized);

// Keyword patterns searched in a normalised heading, case-sensitive, each with the registry
// key it points to.
const QList<std::pair<QRegularExpression, QString>>& KEYWORD_RULES();
// The registry key whose keyword starts earliest in the heading; at an equal start the rule
// earlier in the table. None when no keyword occurs.
std::optional<QString> match_keyword(const QString& Normalized);

namespace import_matcher {

// The (key, normalised name) pairs headings are compared with, built on first use and kept
// for the life of the process.
const QList<std::pair<QString, QString>>& _pairs();
// match_heading, comparing the heading in full with every name when IsEveryNameCompared
// (the reading is the same either way), and how many full comparisons this thread has made.
Match _match_heading(const QString& Normalized, bool IsEveryNameCompared);
qsizetype _full_comparisons_for_tests();

}  // namespace import_matcher

// ---- The import plan -------------------------------------------------------------------

// What the import does with a section.
inline const QString ACTION_FILL_AI = QStringLiteral("FILL_AI");  // written by the model
extern const QString ACTION_FILL_TEMPLATE;                        // filled by code
extern const QString ACTION_KEEP;                                 // the source's content stays
inline const QString ACTION_EMPTY = QStringLiteral("EMPTY");      // left empty

// How far the user can trust a section.
inline const QString MARKER_FILLED = QStringLiteral("FILLED");
inline const QString MARKER_PARTIAL = QStringLiteral("PARTIAL");
inline const QString MARKER_REVIEW = QStringLiteral("REVIEW");
inline const QString MARKER_EMPTY = QStringLiteral("EMPTY");

// The markers with their icons, in the order counts and summaries show them.
extern const QList<std::pair<QString, QString>> MARKER_ICONS;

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

    // The icon of Marker; empty for a marker MARKER_ICONS does not have.
    QString icon() const;
    // The row's JSON object: its sixteen members in field order, FactsUsed as its names
    // alone, sorted by code point.
    JsonValue to_json() const;

    bool operator==(const PlanItem&) const = default;
};

// The plan's Extra entry that is true when the donor's PDF form also describes itself in
// Adobe's XFA, which Adobe Reader shows in place of its fields.
inline const QString FORM_XFA_KEY = QStringLiteral("form_xfa");

// The section-by-section plan of one import.
struct ImportPlan {
    QString File;
    QString Kind = KIND_PROPOSAL;
    QList<PlanItem> Items;
    QStringList Notes;
    JsonValue::Object Extra;  // entries other parts keep with the plan, in order
    // Extra's "outline" (the source outline's map), held as its text packed by pack_json
    // when set through set_outline: a long document's outline as a tree takes many times its
    // text. Extra then keeps the entry's place with a null, and to_json writes it there.
    QByteArray PackedOutline;

    // Extra's "outline", unpacked: a new tree on every call; null when there is none.
    JsonValue outline() const;
    // Whether Extra's "outline" holds anything (is truthy).
    bool has_outline() const;
    // Sets Extra's "outline" (in its place, or appended), packed unless it is empty.
    void set_outline(const JsonValue& Outline);
    // Sets it from a pack_json text, made where the outline was read.
    void set_packed_outline(const QByteArray& Packed);

    // The first item with SourceId, or none. The plan's own item: changes through it stay.
    PlanItem* item(const QString& SourceId);
    const PlanItem* item(const QString& SourceId) const;
    // A new list of the plan's own items, in order: all of them, or those with Action.
    QList<PlanItem*> items(const std::optional<QString>& Action = std::nullopt);
    // Items per marker: the four markers of MARKER_ICONS first (0 when unused), then any
    // other marker value in the order it first occurs.
    QList<std::pair<QString, int>> counts() const;
    // "6 sections · 3 ✅ · 0 ◐ · 3 ⚠ · 0 ⚪"; the total counts every item.
    QString summary_text() const;
    // The plan as "tallowmere.import.plan/1" text: Extra's entries first, then the plan's
    // own members (a same-named Extra entry keeps its place and takes the plan's value).
    QString to_json() const;
    // The same text as UTF-8, made without its UTF-16 form: a long import's plan is many
    // megabytes, and both forms held at once were the most its stores held.
    QByteArray to_json_utf8() const;

    // Reads a plan stored as "tallowmere.import.plan/1" text. None for empty text, text
    // that is no JSON, a top level that is no object or an object without "items"; an
    // item that cannot be read (no "source_id", a level or confidence that is no number)
    // or a null "items", "notes", "facts_used" or "missing" throws ImportPlanError.
    static std::optional<ImportPlan> from_json(const QString& Text);
};

struct SourceOutline;

// A JSON value's text as a plan writes it, compressed; how a plan holds its outline.
QByteArray pack_json(JsonValue Value);
// pack_json(Outline.to_json()), made as the text is written, without the outline's tree or
// its whole text.
QByteArray pack_outline(const SourceOutline& Outline);
// The value of a pack_json text; null for an empty one. Throws JsonParseError for a damaged one.
JsonValue unpack_json(const QByteArray& Packed);
// A pack_json text's UTF-8 JSON text; empty for an empty one. Throws JsonParseError for a
// damaged one.
QByteArray unpack_json_text(const QByteArray& Packed);

class ImportPlanError : public AppError {
public:
    using AppError::AppError;
};

// One item read from its JSON object; ImportPlanError as ImportPlan::from_json says.
PlanItem plan_item_from_json(const JsonValue& Data);

// ---- Deciding the plan ----------------------------------------------------------------

// The source outline's node (services/import/outline/import_outline_records.h), only declared here:
// that header's PageSetup record shares its name with the editor's PageSetup, and the
// screens that read plans include this header.
struct OutlineNode;

// Template sections that, without data of their own, are written from the core profile
// (where there is one) instead of being left empty.
extern const QStringList NARRATIVE_FALLBACK_KEYS;

// What the user should add, by registry key.
extern const QList<std::pair<QString, QString>> MISSING_DATA_HINTS;

// The plan row of one outline node read as M: what fills it, from which facts, and how it
// is marked. A key the organisation outline has no section for throws ImportPlanError.
PlanItem decide(const OutlineNode& Node, const Match& M, const OrgOutline& Org, bool IsDuplicate = false);

// One row per node of the walk over Sections that has a heading or a body, in document
// order. Of several headings matched to one key the first keeps it; a keyword reading
// loses its key to any matched heading of that key and to an earlier keyword reading
// (budget keywords never lose). Notes and Extra stay empty.
ImportPlan build_import_plan(const QList<OutlineNode>& Sections, const OrgOutline& Org, const QString& File = QString(),
                             const QString& Kind = KIND_PROPOSAL);

// The user's reading of one row: decides the row of SourceId again as matched to Key and
// puts the new row in its place. None, with the plan unchanged, for an unknown id or a key
// outside the registry. The row returned is the plan's own.
PlanItem* accept_match(ImportPlan& Plan, const QString& SourceId, const QString& Key, const OutlineNode& Node,
                       const OrgOutline& Org);

// ---- Heading similarity ----------------------------------------------------------------

// Words that similarity ignores.
const QSet<QString>& SIMILARITY_STOP_WORDS();

// How alike two normalised texts are, 0.0 to 1.0: the larger of the character ratio of
// gestalt pattern matching over the words left after the stop words (A first: the ratio
// is not symmetric) and the Jaccard index of those word sets. No character counts as junk.
double similarity(const QString& A, const QString& B);
