#pragma once

// A long proposal as the house rules meet it, for the benchmark and the tests that hold the
// repeat rule's work to the document's length.

#include <QString>
#include <QStringList>

namespace long_proposal {

// A made-up name, one for each Number: syllables as the digits of Number, so that no two
// numbers give the same name ("Kobari", "Tumela").
inline QString place_name(int Number) {
    static const QStringList Syllables = {"ka", "bo", "ri", "tu", "me", "la", "so", "ni",
                                          "da", "pe", "gu", "ro", "vi", "ha", "ze", "mo"};
    QString Name;
    int Rest = Number;
    do {
        Name += Syllables.at(Rest % Syllables.size());
        Rest /= static_cast<int>(Syllables.size());
    } while (Rest > 0);
    Name += QStringLiteral("ra");
    Name[0] = Name[0].toUpper();
    return Name;
}

// A whole proposal of Sections sections of 40 sentences (about 600 words each), written
// as a long proposal is: its common words (who does what, and when) from a small
// vocabulary shared by every section, and the villages, partners and works of each section
// its own, so that a proposal twice as long says twice as many distinct things rather than
// the same few things twice as often; every tenth sentence repeats one of an earlier
// section with a word changed. From section ProjectNamedFrom on (none when it is negative),
// every sentence also names the project: words first met late that are common from then on.
inline QStringList whole_document(int Sections, int ProjectNamedFrom = -1) {
    static const QStringList Subjects = {
        "Women",        "Farmers",        "Teachers", "Field staff", "Village councils",
        "Youth groups", "Health workers", "Parents",  "Volunteers",  "Traders"};
    static const QStringList Verbs = {"record", "repair", "review", "plant", "measure",
                                      "train",  "map",    "share",  "visit", "manage"};
    static const QStringList Objects = {"check dams",    "water tanks",  "seed banks",       "school gardens",
                                        "savings books", "grain stores", "clinic registers", "tube wells",
                                        "field plots",   "market stalls"};
    static const QStringList Times = {"every season", "each month", "after the monsoon", "before sowing",
                                      "twice a term", "at harvest", "every week",        "each quarter"};
    constexpr int NAMES_PER_SECTION = 12;
    QStringList Document;
    QStringList Written;
    quint32 State = 7;
    const auto Next = [&State](qsizetype Size) {
        State = State * 1664525u + 1013904223u;
        return static_cast<qsizetype>((State >> 8) % static_cast<quint32>(Size));
    };
    const auto Pick = [&Next](const QStringList& Words) { return Words.at(Next(Words.size())); };
    for (int Section = 0; Section < Sections; ++Section) {
        // The section's own villages and partners.
        QStringList Names;
        for (int Name = 0; Name < NAMES_PER_SECTION; ++Name) {
            Names << place_name(Section * NAMES_PER_SECTION + Name);
        }
        const bool IsProjectNamed = ProjectNamedFrom >= 0 && Section >= ProjectNamedFrom;
        const QString Project = IsProjectNamed ? QStringLiteral(" under Jalvardhan") : QString();
        QStringList Sentences;
        for (int Number = 0; Number < 40; ++Number) {
            if (Number % 10 == 9 && !Written.isEmpty()) {
                QString Repeat = Written.at(Next(Written.size()));
                Sentences << Repeat.replace(QStringLiteral(" in "), QStringLiteral(" across "));
                continue;
            }
            const QString Who = Pick(Subjects);
            const QString Where = Pick(Names);
            const QString What =
                QStringLiteral("%1 the %2 of the %3 block").arg(Pick(Verbs), Pick(Objects), Pick(Names));
            Sentences << QStringLiteral("%1 in %2 %3 %4 %5 with the %6 %7 from %8%9.")
                             .arg(Who, Where, What)
                             .arg(Section * 40 + Number)
                             .arg(Pick(Times), Pick(Names), Pick(Subjects).toLower(), Pick(Names), Project);
        }
        Written << Sentences;
        QStringList Paragraphs;
        for (qsizetype First = 0; First < Sentences.size(); First += 4) {
            Paragraphs << Sentences.mid(First, 4).join(u' ');
        }
        Document << Paragraphs.join(QStringLiteral("\n\n"));
    }
    return Document;
}

}  // namespace long_proposal
