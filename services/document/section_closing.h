#pragma once

// How a proposal section may end, decided from its name alone. A letter keeps its sign-off,
// a section that is itself the conclusion may conclude, and every other section ends on
// its last point, because the next section follows straight on in the same document.
//
// Pure functions over constants fixed when the program loads; safe on any thread.

#include <QString>
#include <QStringList>

inline const QString CLOSING_NONE = QStringLiteral("none");
inline const QString CLOSING_LETTER = QStringLiteral("letter");
inline const QString CLOSING_SELF = QStringLiteral("self");

// Section names, in the normalised form of normalize_heading_text, that are letters.
inline const QStringList LETTER_SECTIONS = {"cover letter", "covering letter", "letter of intent", "letter of support"};
// Section names, normalised, that are themselves the conclusion.
inline const QStringList SELF_CLOSING_WORDS = {"conclusion",  "conclusions",       "concluding remarks",
                                               "closing",     "closing remarks",   "summary and conclusion",
                                               "way forward", "closing & contact", "closing and contact"};

// The prompt sentence for every section that may not close.
extern const QString NO_CLOSING_INSTRUCTION;

class SectionClosingPolicyFactory {
public:
    SectionClosingPolicyFactory() = delete;

    // CLOSING_LETTER, CLOSING_SELF or CLOSING_NONE for the section's name, whatever its
    // numbering, case and punctuation. An empty name gives CLOSING_NONE.
    static QString create(const QString& SectionName);
};

// Whether the section may end with a closing: letters and self-closing sections.
bool allows_closing(const QString& SectionName);
