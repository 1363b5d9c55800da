#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

#include "models/organization_id.h"

// A reusable answer paragraph and the text rules every user of the answer library
// applies the same way: plain text of the HTML body, section keys, tags and previews.

inline const QString ANY_SECTION_KEY;  // a snippet that fits every section
extern const QString ANY_SECTION_LABEL;
inline constexpr int PREVIEW_CHAR_LIMIT = 150;

struct AnswerSnippet {
    std::optional<qint64> Id;
    QString OrganizationId = DEFAULT_ORGANIZATION_ID;
    QString Label;
    QString BodyHtml;                      // rich text as the library's editor exports it
    QString SectionKey = ANY_SECTION_KEY;  // always made by section_key_for
    QStringList Tags;                      // as tags_from_text makes them
    int UsedCount = 0;
    QString CreatedAt;
    QString UpdatedAt;

    bool operator==(const AnswerSnippet&) const = default;

    // html_to_plain_text of BodyHtml, computed on each call.
    QString body_text() const;
    // One line of at most CharLimit characters (code points), cut inside a word if need
    // be and then ended with "\u2026".
    QString preview_text(int CharLimit = PREVIEW_CHAR_LIMIT) const;
    bool is_any_section() const;
    // An any-section snippet matches every key; otherwise exact comparison.
    bool matches_section(const QString& Key) const;
    // True when the trimmed label or the body's plain text is empty.
    bool is_empty() const;
};

// The plain-text projection of a snippet body: style elements dropped, one line per
// block, tags removed, character references decoded, white space runs as one space,
// lines trimmed and empty lines dropped.
QString html_to_plain_text(const QString& BodyHtml);
// The canonical section key of a section name (every accepted heading of a section gives
// the same key); ANY_SECTION_KEY for an empty name or one of numbering only.
QString section_key_for(const QString& SectionName);
// Comma-separated tags: each trimmed, inner white space as single spaces, lower-cased,
// first appearance kept, empty items dropped.
QStringList tags_from_text(const QString& Text);
// Tags joined with ", ".
QString tags_to_text(const QStringList& Tags);
// Every accepted section key -> its canonical key; built once.
const QHash<QString, QString>& canonical_section_key_map();
