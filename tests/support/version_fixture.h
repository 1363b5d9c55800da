#pragma once

// Two large versions of one proposal, as the version comparison tests and benchmark use
// them: the five-page proposal grown to 1 MB of HTML, and a later version of it with every
// twentieth paragraph reworded, one section removed and one added.

#include <QString>

#include "tests/support/proposal_text.h"

namespace version_fixture {

inline constexpr qsizetype ONE_MEGABYTE = 1'000'000;

// A version record as the store lists it, with Html as its text.
inline ProposalVersion version_of(qint64 Id, int Number, const QString& Html, const QString& Label = QString(),
                                  const QString& Trigger = VERSION_TRIGGER_MANUAL) {
    ProposalVersion Version;
    Version.Id = Id;
    Version.VersionNumber = Number;
    Version.Label = Label;
    Version.Trigger = Trigger;
    Version.ContentHtml = Html;
    return Version;
}

// The five-page proposal's sections repeated until the HTML holds at least 1 MB of UTF-8.
inline QString one_megabyte_html(const QString& DataDir) {
    const QString FivePages = proposal_fixture::five_page_proposal(DataDir).ContentHtml;
    const qsizetype DefaultSize = proposal_fixture::long_proposal_html(FivePages).toUtf8().size();
    int Repeats = static_cast<int>(33 * ONE_MEGABYTE / DefaultSize) + 1;
    QString Html = proposal_fixture::long_proposal_html(FivePages, Repeats);
    while (Html.toUtf8().size() < ONE_MEGABYTE) {
        Html = proposal_fixture::long_proposal_html(FivePages, ++Repeats);
    }
    return Html;
}

// Html as a writer might have left it later: every twentieth paragraph begins with new
// words, the third level-one section is gone and an annex follows the last section.
inline QString edited_copy(const QString& Html) {
    QString Result = Html;
    qsizetype At = 0;
    for (int Count = 0;; ++Count) {
        At = Result.indexOf(QStringLiteral("<p"), At);
        if (At < 0) {
            break;
        }
        const QChar After = At + 2 < Result.size() ? Result.at(At + 2) : QChar();
        const qsizetype TagEnd = Result.indexOf(u'>', At);
        if (TagEnd < 0) {
            break;
        }
        if ((After == u' ' || After == u'>') && Count % 20 == 10) {
            Result.insert(TagEnd + 1, QStringLiteral("Revised after the board meeting: "));
        }
        At = TagEnd;
    }
    qsizetype Heading = -1;
    for (int Count = 0; Count < 3; ++Count) {
        Heading = Result.indexOf(QStringLiteral("<h1"), Heading + 1);
    }
    const qsizetype NextHeading = Heading < 0 ? -1 : Result.indexOf(QStringLiteral("<h1"), Heading + 1);
    if (Heading >= 0 && NextHeading > Heading) {
        Result.remove(Heading, NextHeading - Heading);
    }
    const qsizetype BodyEnd = Result.lastIndexOf(QStringLiteral("</body>"));
    Result.insert(BodyEnd < 0 ? Result.size() : BodyEnd,
                  QStringLiteral("<h1>Annex: Monitoring Plan</h1><p>Each well is tested every quarter by the "
                                 "village water committee, and the results are shared with the district.</p>"));
    return Result;
}

}  // namespace version_fixture
