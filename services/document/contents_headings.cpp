/*
 * Decides whether a heading names a Contents page by reducing its text to a bare lower-case name
 * and looking that name up in a fixed set. The other checks build on normalized_contents_heading,
 * so names in the set must be written in its output form.
 */
#include "services/document/contents_headings.h"

#include <QRegularExpression>
#include <QTextBlock>

#include "utils/text_utils.h"

const QSet<QString> CONTENTS_HEADINGS = {
    QStringLiteral("contents"),          QStringLiteral("toc"),   QStringLiteral("list of contents"),
    QStringLiteral("table of contents"), QStringLiteral("index"), QStringLiteral("content"),
};

namespace {

// A heading's numbering prefix: "2", "2.", "1.2", "10.3.1.", "A", "B.", "C12", then white space.
const QRegularExpression& NUMBER_PREFIX() {
    static const QRegularExpression Pattern(
        QStringLiteral("^\\s*(?:\\d{1,2}(?:\\.\\d{1,2})*\\.?|[A-D]\\d{0,2}\\.?)\\s+"),
        QRegularExpression::UseUnicodePropertiesOption);
    return Pattern;
}

}  // namespace

QString normalized_contents_heading(const QString& Text) {
    QString Name = without_zero_width(Text);
    // Matched before lower-casing, because the pattern takes capital letters only: "B. Contents:"
    // loses "B. " and ends as "contents", while "b. Contents" keeps its prefix and is not
    // recognised.
    const QRegularExpressionMatch Prefix = NUMBER_PREFIX().match(Name);
    if (Prefix.hasMatch()) {
        Name.remove(0, Prefix.capturedLength());
    }
    Name = trim_unicode(Name).toLower();
    return trim_characters(Name, QStringLiteral(" :.-"));
}

bool is_front_matter_only_name(const QString& Text) {
    const QString Name = normalized_contents_heading(Text);
    return Name == QStringLiteral("index") || Name == QStringLiteral("content");
}

bool is_contents_heading_text(const QString& Text) {
    const QString Name = normalized_contents_heading(Text);
    return !Name.isEmpty() && CONTENTS_HEADINGS.contains(Name);
}

bool is_contents_heading(const QTextBlock& Block) {
    return Block.blockFormat().headingLevel() != 0 && is_contents_heading_text(Block.text());
}
