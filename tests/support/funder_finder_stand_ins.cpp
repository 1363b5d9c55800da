#include "tests/support/funder_finder_stand_ins.h"

#include <QDate>

#include "desktop/registry/screen_factory.h"
#include "services/funders/fund_page_error.h"

FundCall fund_row(const QString& Id, const QString& Name, const QStringList& Countries, const QString& Kind,
                  const QString& Url) {
    FundCall Fund;
    Fund.Id = Id;
    Fund.FundName = Name;
    Fund.FunderName = QStringLiteral("Asha Trust");
    Fund.DetailUrl = Url.isEmpty() ? QStringLiteral("https://funds.example.org/calls/") + Id : Url;
    Fund.EligibleCountries = Countries;
    Fund.Kind = Kind;
    Fund.Summary = QStringLiteral("Support for ") + Name + QStringLiteral(".");
    const QDate Today = QDate::currentDate();
    Fund.OpenedOn = Today.addDays(-10).toString(Qt::ISODate);
    Fund.Deadline = Today.addDays(60).toString(Qt::ISODate);
    return Fund;
}

QList<FundCall> india_catalog() {
    QList<FundCall> Funds{fund_row(QStringLiteral("in-water"), QStringLiteral("Water Fund"), {QStringLiteral("IN")}),
                          fund_row(QStringLiteral("in-street"), QStringLiteral("Straßenkinder Fund"),
                                   {QStringLiteral("IN")}, QStringLiteral("donation")),
                          fund_row(QStringLiteral("in-labs"), QStringLiteral("School Labs"), {QStringLiteral("IN")},
                                   QStringLiteral("research")),
                          fund_row(QStringLiteral("world-arts"), QStringLiteral("Arts Everywhere"), {GLOBAL_COUNTRY},
                                   QStringLiteral("startup")),
                          fund_row(QStringLiteral("ke-farms"), QStringLiteral("Farm Futures"), {QStringLiteral("KE")})};
    for (qsizetype Index = 0; Index < Funds.size(); ++Index) {
        Funds[Index].OpenedOn = QDate::currentDate().addDays(-7 * (Index + 1)).toString(Qt::ISODate);
    }
    return Funds;
}

FunderFinderOptions offline_funder_finder_options(std::shared_ptr<QStringList> OpenedUrls) {
    FunderFinderOptions Options;
    Options.DetectTerritory = [] { return std::optional<QString>(); };
    Options.FetchPage = [](const QString&) -> FetchedPage { throw FundPageError(QStringLiteral("offline")); };
    Options.FeedSources = QList<FeedSource>();
    Options.OpenUrl = [OpenedUrls](const QString& Url) {
        if (OpenedUrls) {
            OpenedUrls->append(Url);
        }
    };
    return Options;
}

void register_stand_in_funder_finder() {
    register_screen(QStringLiteral("FunderFinder"), [] {
        return std::unique_ptr<QWidget>(new FunderFinderScreen(nullptr, offline_funder_finder_options()));
    });
}
