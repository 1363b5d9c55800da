#include "tests/support/funder_finder_stand_ins.h"

#include "core/registry/screen_factory.h"
#include "services/funders/fund_page_error.h"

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
