#pragma once

// Recognising the wording of a donor's template: placeholders to fill, label fields
// ("Name of organisation: ____"), the donor's instructions and stated length limits; the
// role of every body block of a template; what each of its questions asks for; which of
// the three import scenarios a file is; and the template rules and outline completion
// applied around the import plan.
//
// Everything is pure logic over plain records. The patterns are compiled once and only
// read afterwards; any thread may use them.

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <utility>

#include "utils/app_error.h"
#include "utils/json_text.h"

// Only declared here: the outline records' PageSetup shares its name with the editor's,
// and screens that include this header also include the editor's.
struct BodyItem;
struct OutlineNode;
struct SourceOutline;
struct ImportPlan;
struct OrgOutline;
struct FormField;
namespace proposal_import {
struct Block;
}

// ---- Template wording -------------------------------------------------------------------

// A placeholder the donor left to be filled ("[insert name]", "____", "Click or tap here
// to enter text"); case-insensitive, searched anywhere.
const QRegularExpression& PLACEHOLDER_PATTERN();
// A whole text that is a short label, a colon and at most one blank; case-sensitive.
const QRegularExpression& LABEL_FIELD_PATTERN();
// Wording of an instruction to the applicant ("Describe ...", "... should include ...",
// "Note:"); case-insensitive.
const QRegularExpression& INSTRUCTION_PATTERN();
// A stated length limit; six groups, a number and a unit for each of three forms.
const QRegularExpression& LIMIT_PATTERN();

// True when the trimmed text holds a placeholder and at most six other words.
bool is_placeholder_text(const QString& Text);
// True when the text is a label field whose label has at most eight words.
bool is_label_field(const QString& Text);

// ---- Block roles ------------------------------------------------------------------------

// What a body item is in a donor's template; the value travels in the outline's JSON.
inline const QString ROLE_QUESTION = QStringLiteral("QUESTION");
inline const QString ROLE_GUIDANCE = QStringLiteral("GUIDANCE");
inline const QString ROLE_PLACEHOLDER = QStringLiteral("PLACEHOLDER");
inline const QString ROLE_LABEL_FIELD = QStringLiteral("LABEL-FIELD");
inline const QString ROLE_ANSWER = QStringLiteral("ANSWER");
inline const QString ROLE_EMPTY_TABLE = QStringLiteral("EMPTY TABLE");

// True when the item is the donor's guidance: italic, worded as an instruction or a length
// limit, or set in mid-grey. Text is the item's text as import_template::_text gives it.
bool is_guidance(const BodyItem& Item, const QString& Text);

// Writes TemplateRole on every body item of the sections (in walk order) and of the cover.
void label_block_roles(SourceOutline& Outline);

// ---- Section requirements ---------------------------------------------------------------

// A stored requirement that cannot be read back (a list that is no list, a limit that is no
// object, a maximum that is no whole number).
class RequirementError : public AppError {
public:
    using AppError::AppError;
};

// What one question of a donor's template asks for.
struct Requirement {
    QString SourceId{};  // the outline node whose heading is the question
    QString Question{};  // that heading, unchanged
    QString Guidance{};
    QStringList MustCover{};
    QString LimitUnit{};  // "words", "characters", "pages", "lines", "sentences"; empty without a limit
    qint64 LimitMax = 0;  // 0 when there is no limit
    QString Format = QStringLiteral("narrative");  // "table", "bullets", "yes/no", "attachment", "narrative"
    bool IsMandatory = false;
    QStringList Placeholders{};
    bool HasAnswer = false;  // the template already holds an answer of the user's own

    // One object: source_id, question, guidance, must_cover, limit {unit, max}, format,
    // is_mandatory, placeholders, answer_present.
    JsonValue to_json() const;
    // Missing keys take their defaults; throws RequirementError as the class says.
    static Requirement from_json(const JsonValue& Data);
    // "300 words"; empty when LimitMax is 0.
    QString limit_text() const;

    bool operator==(const Requirement& Other) const = default;
};

// Requirements by node id, in the order the nodes were visited.
struct RequirementMap {
    QList<std::pair<QString, Requirement>> Entries{};

    const Requirement* find(const QString& SourceId) const;
    // A new id goes last; a known id keeps its place and takes the new value.
    void insert(const QString& SourceId, const Requirement& Value);
    qsizetype size() const { return Entries.size(); }
};

// An asterisk at the end or standing alone, "(*)", "mandatory", "required", ...
const QRegularExpression& MANDATORY_PATTERN();

// One requirement for every node of the section tree (walk order; the cover is not read).
// The roles must be labelled and the source text still present.
RequirementMap extract_section_requirements(const SourceOutline& Outline);
// The first length limit stated in Text as (unit, number); ("", 0) when there is none.
std::pair<QString, qint64> parse_limit(const QString& Text);
// The points an answer must cover: lettered or numbered sub-items, else the list after
// "should include" and the like; empty unless two or more are found.
QStringList parse_must_cover(const QString& Text);

namespace import_template {

// The text the role tests judge: the item's Text when present, else its list items joined
// by a space, else "".
QString _text(const BodyItem& Item);
// The form of the answer a question asks for: "table", "bullets", "yes/no", "attachment"
// or "narrative".
QString _format_from(const QString& Text, const OutlineNode& Node);

}  // namespace import_template
