#include "services/document/section_closing.h"

#include "services/document/proposal_sections.h"
#include "utils/heading_key.h"

const QString NO_CLOSING_INSTRUCTION = QStringLiteral(
    "Do not end with a conclusion, summary, thank-you or call to action, and do not add a 'Conclusion' heading: "
    "this section continues straight into the next section of the same document.");

QString SectionClosingPolicyFactory::create(const QString& SectionName) {
    const QString Name = normalize_heading_text(SectionName);
    // The letter test comes first: "Closing letter" is a letter.
    if (LETTER_SECTIONS.contains(Name) || Name.endsWith(QStringLiteral(" letter"))) {
        return CLOSING_LETTER;
    }
    // A plain prefix test with no word boundary, so "Closing date" may close as well.
    if (SELF_CLOSING_WORDS.contains(Name) || Name.startsWith(QStringLiteral("conclusion")) ||
        Name.startsWith(QStringLiteral("concluding")) || Name.startsWith(QStringLiteral("closing"))) {
        return CLOSING_SELF;
    }
    return CLOSING_NONE;
}

bool allows_closing(const QString& SectionName) {
    return SectionClosingPolicyFactory::create(SectionName) != CLOSING_NONE;
}
