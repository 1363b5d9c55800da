#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <utility>

#include "models/section_keys.h"
#include "services/document/proposal_document.h"

class QTextBlock;
class QTextDocument;

// Sections of the proposal document. The section keys (the normalised form of a heading,
// and the alias table that makes the accepted headings of a section one section) are pure
// text functions, safe on any thread. Everything that takes a QTextDocument runs on the
// thread that owns it, only reads it, and holds for that moment of the document only.

// True when both names have keys and their key sets share one. Aliases work one way:
// "Summary" is "Executive Summary", but "Summary" is not "Abstract".
bool is_same_section(const QString& NameA, const QString& NameB);

// ---------------------------------------------------------------------------------------
// The checklist model.

inline const QString ORIGIN_AUTO = QStringLiteral("auto");
inline const QString ORIGIN_MANUAL = QStringLiteral("manual");
inline const QString ORIGIN_GENERATED = QStringLiteral("generated");
// A section the program drafted from the profile while the model was not there.
inline const QString ORIGIN_OFFLINE = QStringLiteral("offline");

// One checklist row. HeadingBlock is a copy taken when detection ran.
struct SectionStatus {
    QString Name;
    bool IsPresent = false;
    QString Origin;                             // empty when absent; the hint for Name, else ORIGIN_AUTO
    std::optional<DocumentBlock> HeadingBlock;  // the first matching heading
    QList<SectionStatus> SubSections;
    bool IsCustom = false;
    bool HasBodyContent = false;  // something really written before the next heading
    // Something really written anywhere in the section: down to the next heading of its level
    // or above, so the text of its sub-headings (a form's questions) counts.
    bool HasWrittenText = false;
    int DuplicateCount = 0;  // matching headings, the first one included
};

// Origin hints: row name -> origin value, read by exact name.
using OriginHintMap = QHash<QString, QString>;

// The 14 standard rows in canonical order (each with its sub-section rows), then one row
// per custom name in the given order. Headings match only by key and alias.
QList<SectionStatus> detect_sections(const QTextDocument& Document, const QStringList& CustomSectionNames = {},
                                     const OriginHintMap& OriginHints = {});
// Every row followed by its sub-section rows (one level).
QList<SectionStatus> flatten_sections(const QList<SectionStatus>& Sections);
// The row whose Name equals SectionName exactly.
std::optional<SectionStatus> find_status(const QList<SectionStatus>& Sections, const QString& SectionName);
// The first row that is the same section as SectionName by key.
std::optional<SectionStatus> find_status_by_key(const QList<SectionStatus>& Sections, const QString& SectionName);

// ---------------------------------------------------------------------------------------
// Insertion positions and section ranges. Positions belong to the document as it was
// when the sections were detected.

// Where a new heading for SectionName goes in canonical order: before the nearest present
// section that follows it; the document end for a name outside the canonical order.
int find_insertion_position(const QTextDocument& Document, const QString& SectionName,
                            const QList<SectionStatus>& Sections);
// Where a section ticked in the checklist goes, judged from the caret: after a table or a
// list, before a heading, on an empty line, or at the end of a paragraph; at the canonical
// place when the caret is on the cover or a Contents page.
int insertion_position_at_cursor(const QTextDocument& Document, int CursorPosition, const QString& SectionName,
                                 const QList<SectionStatus>& Sections);
// The half-open stretch from the section's heading to the next present section heading
// (any level), or to the document end; none when the section is not in the document.
std::optional<std::pair<int, int>> section_range(const QTextDocument& Document, const SectionStatus& Target,
                                                 const QList<SectionStatus>& AllSections);
// Whether the section holds any text beyond its heading (pictures and guide lines count).
bool section_has_body_content(const QTextDocument& Document, const SectionStatus& Target,
                              const QList<SectionStatus>& AllSections);

// ---------------------------------------------------------------------------------------
// Sections panel.

// Present rows in document order (stable), then the absent rows in their given order.
QList<SectionStatus> order_for_panel(const QList<SectionStatus>& Sections);

namespace proposal_sections {

// Whether the heading's own key is one of the section's keys ("Work Plan" matches
// "Timeline"; "Timeline" does not match "Work Plan").
bool _matches(const QString& HeadingText, const QString& SectionName);
// The headings that match the section, in the given order; any heading level.
QList<DocumentBlock> _find_heading_blocks(const QList<DocumentBlock>& Headings, const QString& SectionName);
std::optional<DocumentBlock> _find_heading_block(const QList<DocumentBlock>& Headings, const QString& SectionName);
// The trimmed plain text between two positions (blocks separated by U+2029, objects as
// U+FFFC); "" for an empty or reversed range. The end is clamped to the document.
QString _text_between(const QTextDocument& Document, int StartPosition, int EndPosition);
// Whether the text between two positions holds anything really written (_written_text of
// _text_between is not empty), read only up to the first written line.
bool _has_written_text(const QTextDocument& Document, int StartPosition, int EndPosition);
// What was really written: pictures, zero-width spaces (the mark an empty answer slot holds)
// and template guide lines left out, trimmed.
QString _written_text(const QString& Text);
// The end of the text of the block above the block at BlockStartPosition, or 0.
int _position_before_block(const QTextDocument& Document, int BlockStartPosition);
// Where a row's section starts: the earliest present heading of the row or its sub-rows.
std::optional<int> _panel_position(const SectionStatus& Section);

}  // namespace proposal_sections

// The body's top-level headings that have no checklist row yet, as they read in the
// document (white space collapsed), in document order. The heading block that starts at
// SkippedHeading (the proposal's title, say) is read as no heading at all.
QStringList document_custom_names(const QTextDocument& Document, const QStringList& Existing = {},
                                  int SkippedHeading = -1);
// Existing as it is, followed by each name of Added that is no section already listed
// (is_same_section, names appended before it included), in Added's order.
QStringList merge_custom_names(const QStringList& Existing, const QStringList& Added);
// Where a proposal titled Title has its title as a heading: the first written block of the
// body (from BodyStart) when it is a heading that reads as Title, spacing and case aside;
// -1 when there is none.
int title_heading_position(const QTextDocument& Document, const QString& Title, int BodyStart);
// CustomNames less the one that reads as the title's heading (TitleHeadingText, empty for
// none), spacing and case aside: the names sections are detected with.
QStringList custom_names_without_title(const QStringList& CustomNames, const QString& TitleHeadingText);

// The sections of a document about to be opened, found on the thread that built it and
// handed over with it, so that taking the document in makes no pass over it: the
// proposal's custom section names (StartNames) with the document's own custom headings
// adopted (CustomNames, the title's heading passed over), and the rows detected with
// those names less the title's (DetectedNames) and no origin hints. They hold for a
// proposal titled Title and the document at Revision and CharacterCount.
struct OpenedSections {
    QString Title;
    QStringList StartNames;
    QStringList CustomNames;
    QStringList DetectedNames;
    QList<SectionStatus> Sections;
    int Revision = -1;
    int CharacterCount = 0;
    // body_start_position of the text the sections were found in.
    int BodyStart = -1;
};
OpenedSections find_opened_sections(const QTextDocument& Document, const QString& Title,
                                    const QStringList& CustomNames);

// (standard sections present, standard sections in all); custom and sub-section rows
// do not count.
std::pair<int, int> completion_stats(const QList<SectionStatus>& Sections);

// ---------------------------------------------------------------------------------------
// Donor requirements and the contents list.

// A requirement is met when at least this share of its significant words occurs in the text.
inline constexpr double REQUIREMENT_MATCH_THRESHOLD = 0.6;

// The lower-cased runs of ASCII letters longer than two letters that are no stop words,
// in text order, repeats kept.
QStringList significant_words(const QString& Text);
// A checklist point that names a part of the proposal with its length: "Executive
// summary: 300 words", "Cover page (1 page)", "Summary (max. 1,500 characters)".
struct SectionLimit {
    enum Unit { Words, Characters, Pages };
    QString SectionName;
    int Limit = 0;
    Unit Measure = Words;

    bool operator==(const SectionLimit&) const = default;
};
// The section and its limit a point names; none for any other point.
std::optional<SectionLimit> section_limit_of(const QString& PointText);
// Whether a point states a length (words, characters, pages) at all, with or without a
// section's name: such a point is never judged by its words.
bool states_a_length(const QString& PointText);

// What the page layout counts: the sheet (from 1) on which a block starts, and the number
// of sheets. An empty PageOf: the layout has no settled count to give.
struct PageCounts {
    std::function<int(const QTextBlock&)> PageOf;
    int PageCount = 0;
};

// A copy of every checklist entry with "IsMet" set from the overlap of its "Text"'s
// significant words with the document's plain text (substring matches count). A point
// that states a length is not judged here: "IsMet" false, "IsToCheck" true and a "Note".
QList<QVariantMap> compute_requirement_compliance(const QString& DocumentPlainText,
                                                  const QList<QVariantMap>& Checklist);
// The same judged against the document itself: a point that names a section with its
// length is judged by that section (found by its heading; its words, characters or, with
// the layout's count, pages, down to the next heading of its level), with a "Note" of what
// was counted; what cannot be judged is "IsToCheck", never met.
QList<QVariantMap> compute_requirement_compliance(const QTextDocument& Document, const QList<QVariantMap>& Checklist,
                                                  const PageCounts& Pages = {});
// The same in two steps, so that the long part can run off the document's thread. First,
// on the document's thread: the document's plain text taken, and the points that name a
// section judged by that section (they need the document and its layout).
struct RequirementSnapshot {
    QString PlainText;
    QList<QVariantMap> Checklist;
    QHash<qsizetype, QVariantMap> JudgedBySection;  // by the point's index in Checklist
};
RequirementSnapshot take_requirement_snapshot(const QTextDocument& Document, const QList<QVariantMap>& Checklist,
                                              const PageCounts& Pages = {});
// Then, on any thread: every other point judged against the plain text, in checklist order.
QList<QVariantMap> judge_requirements(const RequirementSnapshot& Snapshot);
// The document's headings as a simple HTML contents list, indented 20 px per level.
QString build_toc_html(const QTextDocument& Document);
