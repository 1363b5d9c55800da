#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The worldwide mark: in EligibleCountries it means applicants from any country may apply.
inline const QString GLOBAL_COUNTRY = QStringLiteral("*");

// One open funding call, from the shipped catalogue or from a public listing. A value:
// every field is set when it is built. Field names and order are also the keys and order
// of saved fund lists, so they never change.
struct FundCall {
    QString Id;
    QString FundName;
    QString FunderName;
    QString DetailUrl;
    QStringList EligibleCountries;
    QString Kind;
    QString Summary;
    QString OpenedOn;
    QString Deadline;
    QString Duration;
    std::optional<int> DurationDays;
    QString SourceName;
    QString ListedOn;

    bool IsFromFeed() const { return !SourceName.isEmpty(); }
    bool IsGlobal() const { return EligibleCountries.contains(GLOBAL_COUNTRY); }
    bool operator==(const FundCall& Other) const = default;
};
