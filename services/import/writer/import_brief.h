#pragma once

// The section brief: the user message of every request that writes one section of an
// imported proposal. One instruction line, a fix line on a retry, then one compact JSON
// object that says what the section must do: its title and purpose, the mode's writing
// instructions, this organisation's facts under readable labels, the points already made
// and the checks the previous answer failed. The source's own sentences never enter it;
// only its pattern does. Empty values are left out, and the JSON is held to
// BRIEF_MAX_CHARS code points by dropping the last facts, then the last already-said points.
//
// A brief is made, serialised and dropped by the one thread that asks the model; nothing
// is shared between briefs.

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <variant>

#include "services/profile/import_section_map.h"
#include "utils/app_error.h"
#include "utils/json_text.h"

inline const QString MODE_PATTERN = QStringLiteral("pattern");
inline const QString MODE_REQUIREMENT = QStringLiteral("requirement");
inline const QString MODE_BLUEPRINT = QStringLiteral("blueprint");
inline constexpr int BRIEF_MAX_CHARS = 2400;  // code points of the JSON text
inline constexpr int MAX_ALREADY_SAID = 3;
inline constexpr int ALREADY_SAID_WORDS = 14;

inline const QString INSTRUCTION = QStringLiteral(
    "Write the section described by the JSON below. Use only the facts in \"facts\". Every sentence must make a new "
    "point: never say again what \"already_said\" says or what an earlier sentence of yours says. Reply with the "
    "finished text only: no JSON, no headings, no markdown.");
inline const QString FIX_LINE =
    QStringLiteral("Your previous answer failed these checks \u2014 fix them (listed in \"fix\").");
extern const QString NO_FACTS;

// A brief that cannot be made: an unknown mode, or options of another mode.
class SectionBriefError : public AppError {
public:
    using AppError::AppError;
};

// One paragraph, or one list, shaped like the source paragraph it replaces.
struct PatternOptions {
    QString Job{};
    QString Format = QStringLiteral("paragraph");  // "list" for the list form
    int Sentences = 0;
    int Words = 0;
    QStringList Order{};
    int Items = 0;
    int WordsPerItem = 0;
    QString Tone{};
    QStringList ReasoningOrder{};
};

// The answer to a donor's question.
struct RequirementOptions {
    QString Question{};
    QStringList Cover{};
    QString Limit{};  // wins over Words when not empty
    int Words = 0;
    QString Format{};
};

// A section without source text, written from its blueprint.
struct BlueprintOptions {
    int Paragraphs = 3;
    int Words = 300;
    QStringList Cover{};
    QString Tone{};
};

// No options: the mode's defaults.
using BriefOptions = std::variant<std::monostate, PatternOptions, RequirementOptions, BlueprintOptions>;

// What every brief is made from. Facts: most important first (trimming drops the last).
// Labels: the name the model sees for a fact key; a key without one is shown as it is.
// FailedChecks: worded for the model, never cut. AlreadySaid: most important first.
struct BriefInput {
    QString Section;
    std::optional<QString> Purpose;
    FactList Facts;
    QHash<QString, QString> Labels;
    QStringList FailedChecks{};
    QStringList AlreadySaid{};
};

class SectionBrief {
public:
    // Section: "Untitled section" when empty. Each non-empty fact stands under its label (a
    // label given twice keeps its first place and the later value). FailedChecks without
    // blanks and repeats; AlreadySaid as the first MAX_ALREADY_SAID non-empty short forms.
    explicit SectionBrief(const BriefInput& Input);
    virtual ~SectionBrief() = default;

    // The mode key; empty for the base.
    virtual QString mode() const;
    // The mode's own members, before cleaning.
    virtual JsonValue::Object body() const;
    // Every member of the brief as it stands, cleaned of empty values; no trimming.
    JsonValue to_dict() const;
    // The JSON text, trimmed to BRIEF_MAX_CHARS where facts and already-said points allow:
    // trimming removes them from this brief and sets WasTrimmed.
    QString to_json();
    // INSTRUCTION, FIX_LINE when a check failed, and the JSON text, one a line. A trimmed
    // brief is recorded in the AI error log.
    QString user_prompt();

    QString Section;
    std::optional<QString> Purpose;
    FactList Facts;
    QStringList FailedChecks;
    QStringList AlreadySaid;
    bool WasTrimmed = false;

private:
    QString _dump() const;
};

class PatternBrief : public SectionBrief {
public:
    explicit PatternBrief(const BriefInput& Input, const PatternOptions& Given = {});
    QString mode() const override;
    JsonValue::Object body() const override;
    PatternOptions Options;
};

class RequirementBrief : public SectionBrief {
public:
    explicit RequirementBrief(const BriefInput& Input, const RequirementOptions& Given = {});
    QString mode() const override;
    JsonValue::Object body() const override;
    RequirementOptions Options;
};

class BlueprintBrief : public SectionBrief {
public:
    explicit BlueprintBrief(const BriefInput& Input, const BlueprintOptions& Given = {});
    QString mode() const override;
    JsonValue::Object body() const override;
    BlueprintOptions Options;
};

class SectionBriefFactory {
public:
    // A new brief of the class Mode names (exactly, case included). Throws SectionBriefError
    // "Unknown section brief mode: '<mode>'" for another mode, and for options of another mode.
    static std::unique_ptr<SectionBrief> create(const QString& Mode, const BriefInput& Input,
                                                const BriefOptions& Options = {});
};

// The short form of one already-said point: the first sentence's first Words words, "…"
// after them when the sentence has more.
QString summarise_point(const QString& Text, int Words = ALREADY_SAID_WORDS);
