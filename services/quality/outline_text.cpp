/*
 * Supplies text-matching pieces for outlines: a date pattern, a set of capitalised words, a word
 * pattern and a sentence splitter. The month names feed the date expression, which callers can
 * take as raw text or compiled, and the splitter collapses white space before cutting at the
 * boundary pattern. Patterns and the set are function-local statics, built on first call and
 * returned by reference.
 */
#include "services/quality/outline_text.h"

#include "utils/text_patterns.h"
#include "utils/text_utils.h"

namespace {

// Groups here are non-capturing, so embedding this text three times adds no capture numbers.
const QString MONTHS = QStringLiteral(
    "(?:Jan(?:uary)?|Feb(?:ruary)?|Mar(?:ch)?|Apr(?:il)?|May|Jun(?:e)?|Jul(?:y)?|Aug(?:ust)?|Sep(?:t(?:ember)?)?|"
    "Oct(?:ober)?|Nov(?:ember)?|Dec(?:ember)?)");

// Lookarounds make the match cover white space only, so punctuation stays with the sentence before
// and an opening quote with the one after. "approx. five" stays whole because a lower-case letter
// follows.
const QRegularExpression& sentence_split() {
    static const QRegularExpression Pattern = text_pattern(u"(?<=[.!?])\\s+(?=[\"'\u201C(]?[A-Z0-9])");
    return Pattern;
}

}  // namespace

// Order matters, as the first alternative that fits wins: "2023-04-05" must be tried as a full
// date before the year range could take "2023-04", and "2023-24" before the bare year takes
// "2023".
QString date_pattern_text() {
    return QStringLiteral(
               "\\b\\d{1,2}[/.-]\\d{1,2}[/.-]\\d{2,4}\\b|\\b\\d{4}-\\d{2}-\\d{2}\\b|\\b\\d{1,2}(?:st|nd|rd|th)?\\s+") +
           MONTHS + QStringLiteral(",?\\s+\\d{4}\\b|\\b") + MONTHS +
           QStringLiteral("\\s+\\d{1,2}(?:st|nd|rd|th)?,\\s+\\d{4}\\b|\\b") + MONTHS +
           QStringLiteral(
               ",?\\s+\\d{4}\\b|\\b(?:FY\\s*)?(?:19|20)\\d{2}\\s*[-\u2013/]\\s*(?:19|20)?\\d{2}\\b|"
               "\\b(?:19|20)\\d{2}\\b");
}

const QRegularExpression& DATE_PATTERN() {
    // The raw text carries no case option; without this one "MARCH 2024" would match only as
    // "2024".
    static const QRegularExpression Pattern =
        text_pattern(date_pattern_text(), QRegularExpression::CaseInsensitiveOption);
    return Pattern;
}

const QSet<QString>& COMMON_CAPITALISED() {
    // Lookups are case-sensitive, hence both "COVID" and "Covid".
    static const QSet<QString> Words = {
        "A",         "An",        "And",     "Annexure", "April", "As",       "At",         "August",
        "But",       "By",        "COVID",   "CSR",      "Covid", "December", "District",   "English",
        "February",  "Figure",    "For",     "Friday",   "From",  "Goal",     "Government", "Hindi",
        "If",        "In",        "India",   "Indian",   "It",    "Its",      "January",    "July",
        "June",      "March",     "May",     "Monday",   "NGO",   "November", "Objective",  "Objectives",
        "October",   "Of",        "On",      "Or",       "Our",   "Outcome",  "Output",     "Phase",
        "Program",   "Programme", "Project", "SDG",      "SDGs",  "Saturday", "Section",    "September",
        "State",     "Sunday",    "Table",   "That",     "The",   "Their",    "There",      "These",
        "They",      "This",      "Those",   "Thursday", "To",    "Total",    "Tuesday",    "We",
        "Wednesday", "With",      "Year"};
    return Words;
}

namespace import_outline {

QStringList split_sentences(const QString& Text) {
    const QString Collapsed = collapse_whitespace(Text);
    QStringList Sentences;
    if (Collapsed.isEmpty()) {
        return Sentences;
    }
    qsizetype Last = 0;
    QRegularExpressionMatchIterator Boundaries = sentence_split().globalMatch(Collapsed);
    while (Boundaries.hasNext()) {
        const QRegularExpressionMatch Boundary = Boundaries.next();
        const QString Piece = trim_unicode(Collapsed.mid(Last, Boundary.capturedStart(0) - Last));
        if (!Piece.isEmpty()) {
            Sentences << Piece;
        }
        Last = Boundary.capturedEnd(0);
    }
    // Text without a boundary comes back whole from here.
    const QString Tail = trim_unicode(Collapsed.mid(Last));
    if (!Tail.isEmpty()) {
        Sentences << Tail;
    }
    return Sentences;
}

const QRegularExpression& WORD() {
    // Needs two characters, so "a" never matches, while "follow-up" is one word.
    static const QRegularExpression Pattern = text_pattern(u"[A-Za-z][A-Za-z'-]+");
    return Pattern;
}

}  // namespace import_outline
