/*
 * Turns a snippet's HTML body into plain text, and section names and typed tags into normalized
 * forms that can be compared directly. The body's text, preview and emptiness test go through
 * html_to_plain_text, whose replacements depend on their order. Section names go through
 * section_key_for, which looks them up in a map built once from the alias table. Nothing is cached
 * in the snippet, so its answers follow the current fields.
 */
#include "models/answer_snippet.h"

#include <QRegularExpression>

#include "models/section_keys.h"
#include "utils/heading_key.h"
#include "utils/html_entities.h"
#include "utils/text_utils.h"

const QString ANY_SECTION_LABEL = QStringLiteral("Any section");

namespace {

const QRegularExpression& tag_pattern() {
    static const QRegularExpression Pattern(QStringLiteral("<[^>]+>"));
    return Pattern;
}

const QRegularExpression& block_end_pattern() {
    static const QRegularExpression Pattern(
        QStringLiteral("</(p|div|li|h[1-6]|tr)\\s*>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return Pattern;
}

// Line feeds are not part of it: they separate the lines of the plain text. (PCRE's \v
// would also match line feeds, so the vertical tab is spelled out.)
const QRegularExpression& whitespace_pattern() {
    static const QRegularExpression Pattern(QStringLiteral("[ \\t\\r\\f\\x0B]+"));
    return Pattern;
}

// The lazy match stops at the first closing tag, so text between two style elements survives; the
// dot must match line feeds because style sheets span lines.
const QRegularExpression& style_element_pattern() {
    static const QRegularExpression Pattern(QStringLiteral("<style\\b[^>]*>.*?</style\\s*>"),
                                            QRegularExpression::CaseInsensitiveOption |
                                                QRegularExpression::DotMatchesEverythingOption |
                                                QRegularExpression::UseUnicodePropertiesOption);
    return Pattern;
}

}  // namespace

QString html_to_plain_text(const QString& BodyHtml) {
    if (BodyHtml.isEmpty()) {
        return QString();
    }
    QString Text = BodyHtml;
    // The rich-text editor writes a style sheet into the head of a whole document.
    Text.remove(style_element_pattern());
    // Must run before the tags are removed, since the closing tags are what marks the line ends.
    Text.replace(block_end_pattern(), QStringLiteral("\n"));
    Text.remove(tag_pattern());
    // After tag removal, so that markup written as references stays visible text.
    Text = decode_html_entities(Text);
    // Runs after decoding, which can produce this character; whitespace_pattern does not list it.
    Text.replace(QChar(0x00A0), u' ');
    Text.replace(whitespace_pattern(), QStringLiteral(" "));
    QStringList Lines;
    for (const QString& Line : Text.split(u'\n')) {
        const QString Trimmed = trim_unicode(Line);
        if (!Trimmed.isEmpty()) {
            Lines.append(Trimmed);
        }
    }
    return Lines.join(u'\n');
}

const QHash<QString, QString>& canonical_section_key_map() {
    // Built once on first use; a function-local static is thread-safe to initialise.
    static const QHash<QString, QString> Map = [] {
        QHash<QString, QString> Keys;
        for (const auto& Row : SECTION_ALIASES) {
            const QString CanonicalKey = normalize_heading_text(Row.first);
            for (const QString& Key : section_keys(Row.first)) {
                // A key that two rows share ends up with the later row's canonical key.
                Keys.insert(Key, CanonicalKey);
            }
        }
        return Keys;
    }();
    return Map;
}

QString section_key_for(const QString& SectionName) {
    if (SectionName.isEmpty()) {
        return ANY_SECTION_KEY;
    }
    const QString Key = normalize_heading_text(SectionName);
    if (Key.isEmpty()) {
        return ANY_SECTION_KEY;
    }
    // A name outside the alias table keeps its own normalized key.
    return canonical_section_key_map().value(Key, Key);
}

QStringList tags_from_text(const QString& Text) {
    QStringList Tags;
    for (QString Part : Text.split(u',')) {
        Part.replace(whitespace_pattern(), QStringLiteral(" "));
        const QString Tag = trim_unicode(Part).toLower();
        // Compared after lower-casing, so "Water, water,, Clean  Water" gives "water" and "clean
        // water".
        if (!Tag.isEmpty() && !Tags.contains(Tag)) {
            Tags.append(Tag);
        }
    }
    return Tags;
}

QString tags_to_text(const QStringList& Tags) {
    return Tags.join(QStringLiteral(", "));
}

QString AnswerSnippet::body_text() const {
    return html_to_plain_text(BodyHtml);
}

QString AnswerSnippet::preview_text(int CharLimit) const {
    QString Text = body_text();
    Text.replace(u'\n', u' ');
    // Counted in code points so that the cut never splits a surrogate pair.
    const QList<uint> CodePoints = Text.toUcs4();
    if (CodePoints.size() <= CharLimit) {
        return Text;
    }
    // With a limit of 6, "Clean water" is cut to "Clean ", loses the trailing space and becomes
    // "Clean…"; a negative limit counts as 0.
    QString Cut = QString::fromUcs4(reinterpret_cast<const char32_t*>(CodePoints.constData()), qMax(CharLimit, 0));
    qsizetype End = Cut.size();
    while (End > 0 && is_unicode_space(Cut.at(End - 1))) {
        --End;
    }
    Cut.truncate(End);
    return Cut + QChar(0x2026);
}

bool AnswerSnippet::is_any_section() const {
    return SectionKey.isEmpty();
}

// An empty Key matches only any-section snippets.
bool AnswerSnippet::matches_section(const QString& Key) const {
    return is_any_section() || SectionKey == Key;
}

// Markup without visible text, such as "<p> </p>", counts as an empty body.
bool AnswerSnippet::is_empty() const {
    return trim_unicode(Label).isEmpty() || body_text().isEmpty();
}
