#pragma once

// What one question of a donor's template asks for, kept apart from the template wording so
// that records which carry requirements need none of its patterns.

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

#include "utils/app_error.h"
#include "utils/json_text.h"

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
    // "table", "bullets", "yes/no", "attachment", "figure" (the figure alone), "narrative"
    QString Format = QStringLiteral("narrative");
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
