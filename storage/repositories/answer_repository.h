#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "models/answer_snippet.h"
#include "utils/app_error.h"

// A refused request to the answer store, such as saving a snippet whose row is gone.
class AnswerStoreError : public AppError {
public:
    using AppError::AppError;
};

// The answers tab's two groups: the snippets that fit the section (its own first, then
// those for any section) and all the others.
struct SectionSnippets {
    QList<AnswerSnippet> Matching;
    QList<AnswerSnippet> Others;
};

// The one store of the table answer_snippets. It keeps only the path of the database
// file; every operation opens its own connection and commits or rolls back as a whole.
// Reads of a set of snippets are always limited to one organisation. Search texts and
// tag filters match literally ("50%" finds "50%"), ignoring case for A to Z only.
class AnswerRepository {
public:
    // An empty DbPath means AppConfig::load().db_path. Creates the folder, the table and
    // its indexes when missing.
    explicit AnswerRepository(const QString& DbPath = QString());

    const QString& db_path() const { return _db_path; }

    int count(const QString& OrganizationId) const;
    std::optional<AnswerSnippet> get(qint64 SnippetId) const;
    // Most used first, then last saved, then newest. An empty SearchText or Tag filters
    // nothing; SectionKey nothing means every section, ANY_SECTION_KEY only the snippets
    // for any section, another key only the snippets of exactly that key.
    QList<AnswerSnippet> list_snippets(const QString& OrganizationId, const QString& SearchText = QString(),
                                       const std::optional<QString>& SectionKey = std::nullopt,
                                       const QString& Tag = QString()) const;
    // With an empty SectionKey nothing matches and every snippet is among the others.
    SectionSnippets snippets_for_section(const QString& OrganizationId, const QString& SectionKey,
                                         const QString& SearchText = QString()) const;
    // Every tag in use, each once, in ascending order of character codes.
    QStringList all_tags(const QString& OrganizationId) const;
    // Every section key in use but the any-section key, each once, sorted.
    QStringList section_keys(const QString& OrganizationId) const;
    // Inserts a snippet without Id, or updates label, body, section and tags of the row
    // with its Id (organisation, use count and creation time stay). Writes Id, CreatedAt
    // and UpdatedAt into Snippet after the commit and returns it. Throws AnswerStoreError
    // when no row has the Id.
    AnswerSnippet& save(AnswerSnippet& Snippet) const;
    void delete_snippet(qint64 SnippetId) const;
    // Adds one use and returns the new count; 0 when no row has the id. UpdatedAt stays.
    int record_use(qint64 SnippetId) const;

private:
    QString _db_path;
};

// SearchText as a LIKE pattern for "ESCAPE '\'": backslash, "%" and "_" escaped, wrapped
// in "%".
QString like_term(const QString& SearchText);
