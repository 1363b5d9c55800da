/*
 * Holds the calls that ship with the program and the table that gives each call kind its display
 * label. Both are constants set up during static initialisation, and nothing here reads the clock
 * or the network. A row's Kind holds one of the table's keys, and kind_label turns that key into
 * the text to show. In a row, an empty date or DurationDays means that it states no such value.
 */
#include "services/funders/fund_catalog.h"

namespace fund_catalog {

// The keys are the values found in FundCall::Kind. The shipped rows below use them, and
// fund_feed::_kind returns the same four words, so a renamed key has to change in all three
// places.
const QList<QPair<QString, QString>> KIND_LABELS = {
    {QStringLiteral("grant"), QStringLiteral("Grant")},
    {QStringLiteral("donation"), QStringLiteral("Donation")},
    {QStringLiteral("startup"), QStringLiteral("Startup")},
    {QStringLiteral("research"), QStringLiteral("Research")},
};

// Compares the whole key, letter case included: "grant" gives "Grant", but "Grant" itself finds
// nothing.
QString kind_label(const QString& Kind) {
    for (const auto& [Key, Label] : KIND_LABELS) {
        if (Key == Kind) {
            return Label;
        }
    }
    // No label in the table is empty, so the caller can tell an unknown kind by isEmpty() as well
    // as by isNull().
    return QString();
}

}  // namespace fund_catalog

// Dates as the call pages gave them on 18 November 2026. Every row names its funder and its
// call page on the funder's own site: a row that cannot is not shipped, since its draft
// call would have no donor and no page to read again.
const QList<FundCall> CATALOG = {
    FundCall{
        .Id = QStringLiteral("awards-for-all-england"),
        .FundName = QStringLiteral("National Lottery Awards for All England"),
        .FunderName = QStringLiteral("The National Lottery Community Fund"),
        .DetailUrl = QStringLiteral(
            "https://www.tnlcommunityfund.org.uk/funding/programmes/national-lottery-awards-for-all-england"),
        .EligibleCountries = {QStringLiteral("GB")},
        .Kind = QStringLiteral("grant"),
        .Summary = QStringLiteral("Grants of £300 to £20,000 for community projects in England, lasting up to 2 "
                                  "years. Open to applications."),
        .OpenedOn = QString(),
        .Deadline = QString(),
        .Duration = QStringLiteral("up to 2 years"),
        .DurationDays = 730,
        .SourceName = QString(),
        .ListedOn = QString(),
    },
    FundCall{
        .Id = QStringLiteral("humboldt-residency-2027"),
        .FundName = QStringLiteral("Humboldt Residency Programme 2027"),
        .FunderName = QStringLiteral("Alexander von Humboldt Foundation"),
        .DetailUrl = QStringLiteral(
            "https://www.humboldt-foundation.de/en/apply/sponsorship-programmes/humboldt-residency-programme"),
        .EligibleCountries = {GLOBAL_COUNTRY},
        .Kind = QStringLiteral("research"),
        .Summary = QStringLiteral("A six-week research residency in Germany for researchers and civil-society "
                                  "practitioners. Applications close on 14 December 2026."),
        .OpenedOn = QString(),
        .Deadline = QStringLiteral("2026-12-14"),
        .Duration = QStringLiteral("6 weeks"),
        .DurationDays = 42,
        .SourceName = QString(),
        .ListedOn = QString(),
    },
    FundCall{
        .Id = QStringLiteral("d-prize-2026"),
        .FundName = QStringLiteral("D-Prize Global Competition"),
        .FunderName = QStringLiteral("D-Prize"),
        .DetailUrl = QStringLiteral("https://www.d-prize.org/"),
        .EligibleCountries = {GLOBAL_COUNTRY},
        .Kind = QStringLiteral("startup"),
        .Summary = QStringLiteral("Up to $20,000 for entrepreneurs who will distribute a proven poverty solution. "
                                  "The last date to apply is 6 December 2026."),
        .OpenedOn = QStringLiteral("2026-09-14"),
        .Deadline = QStringLiteral("2026-12-06"),
        .Duration = QString(),
        .DurationDays = std::nullopt,
        .SourceName = QString(),
        .ListedOn = QString(),
    },
};

// Hands out a reference to the one list, so nothing is copied and the reference stays good for as
// long as the program's static objects live.
const QList<FundCall>& catalog() {
    return CATALOG;
}
