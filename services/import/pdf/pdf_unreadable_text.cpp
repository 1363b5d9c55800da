/*
 * Finds the words of a PDF that came out garbled and sums them up in one warning sentence. Each
 * line of each page is split at whitespace, each word is turned into code points and tested, and a
 * word that fails is asked for its script so that the warning can name it. The pages are only read
 * and nothing is kept between calls. When no word fails the result is empty, which load() takes as
 * nothing to report.
 */
#include "services/import/pdf/pdf_unreadable_text.h"

#include <QStringView>

#include "utils/text_utils.h"

namespace {

// The same letter this many times running is no word of any language.
constexpr int REPEATED_LETTERS = 4;

// The English name of the scripts a writer in this field meets, "" for others.
QString script_name(QChar::Script Script) {
    switch (Script) {
        case QChar::Script_Devanagari:
            return QStringLiteral("Devanagari");
        case QChar::Script_Bengali:
            return QStringLiteral("Bengali");
        case QChar::Script_Gurmukhi:
            return QStringLiteral("Gurmukhi");
        case QChar::Script_Gujarati:
            return QStringLiteral("Gujarati");
        case QChar::Script_Oriya:
            return QStringLiteral("Odia");
        case QChar::Script_Tamil:
            return QStringLiteral("Tamil");
        case QChar::Script_Telugu:
            return QStringLiteral("Telugu");
        case QChar::Script_Kannada:
            return QStringLiteral("Kannada");
        case QChar::Script_Malayalam:
            return QStringLiteral("Malayalam");
        case QChar::Script_Sinhala:
            return QStringLiteral("Sinhala");
        case QChar::Script_Thai:
            return QStringLiteral("Thai");
        case QChar::Script_Myanmar:
            return QStringLiteral("Myanmar");
        case QChar::Script_Khmer:
            return QStringLiteral("Khmer");
        case QChar::Script_Ethiopic:
            return QStringLiteral("Ethiopic");
        case QChar::Script_Arabic:
            return QStringLiteral("Arabic");
        case QChar::Script_Hebrew:
            return QStringLiteral("Hebrew");
        default:
            return {};
    }
}

// The script of the word's letters (the first that is neither common nor inherited), or
// Script_Unknown.
QChar::Script word_script(const QList<uint>& Codes) {
    for (const uint Code : Codes) {
        const QChar::Script Script = QChar::script(Code);
        // Digits, punctuation and U+FFFD belong to no one script, so they are passed over: in a
        // word such as "(" followed by a Tamil letter, the Tamil letter decides.
        if (Script != QChar::Script_Common && Script != QChar::Script_Inherited && Script != QChar::Script_Unknown) {
            return Script;
        }
    }
    return QChar::Script_Unknown;
}

bool is_unreadable(const QList<uint>& Codes) {
    int Same = 0;
    for (qsizetype Index = 0; Index < Codes.size(); ++Index) {
        if (Codes.at(Index) == 0xFFFD) {
            return true;
        }
        // Same is the length of the current run of one letter, starting at 1: "aaaa" counts 1, 2,
        // 3, 4 and is caught, "www" stops at 3. Anything but a letter resets it, so rows of dots
        // or "0000" pass. Case counts, so "AAaa" never gets beyond 2.
        Same = QChar::isLetter(Codes.at(Index)) && Index > 0 && Codes.at(Index) == Codes.at(Index - 1) ? Same + 1 : 1;
        if (Same >= REPEATED_LETTERS) {
            return true;
        }
    }
    return false;
}

}  // namespace

namespace proposal_import {

QString _unreadable_text_warning(const QList<PdfPageLayout>& Pages) {
    QStringList Scripts;
    bool AnyUnreadable = false;
    for (const PdfPageLayout& Page : Pages) {
        for (const PdfLinePtr& Line : Page.Lines) {
            for (const QString& Word : split_whitespace(Line->Text())) {
                const QList<uint> Codes = QStringView(Word).toUcs4();
                if (!is_unreadable(Codes)) {
                    continue;
                }
                AnyUnreadable = true;
                const QString Name = script_name(word_script(Codes));
                // Scripts are listed once each, in the order first met. A garbled word in a script
                // without a name here, Latin for one, still brings the warning but adds no name.
                if (!Name.isEmpty() && !Scripts.contains(Name)) {
                    Scripts.append(Name);
                }
            }
        }
    }
    if (!AnyUnreadable) {
        return {};
    }
    QString Which = QStringLiteral("Some words");
    if (!Scripts.isEmpty()) {
        // The last name is taken off before the rest are joined, so one script gives "Some Tamil
        // words" and three give "Some Tamil, Telugu and Thai words".
        const QString Last = Scripts.takeLast();
        Which = QStringLiteral("Some ") +
                (Scripts.isEmpty() ? Last : Scripts.join(QStringLiteral(", ")) + QStringLiteral(" and ") + Last) +
                QStringLiteral(" words");
    }
    return Which + QStringLiteral(
                       " of this PDF could not be read: its fonts do not say which letters their shapes stand for, "
                       "so those words came out garbled. Check them against the original, or import the Word file "
                       "if you have it.");
}

}  // namespace proposal_import
