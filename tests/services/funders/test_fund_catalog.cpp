/*
 * Guards the shipped list of calls and the small rules on its records. The first test walks the
 * list that catalog() returns and fixes its order and the fields a draft relies on. The second
 * changes copies of the first call to probe the global, feed and equality rules, then checks the
 * defaults of a new feed source.
 */
#include <gtest/gtest.h>

#include "services/funders/fund_catalog.h"
#include "services/funders/fund_feed.h"

namespace {

TEST(FundCatalog, ShippedCallsInOrderEveryTimeEachNamingItsFunderAndPage) {
    const QList<FundCall>& Calls = catalog();
    QStringList Ids;
    for (const FundCall& Call : Calls) {
        Ids.append(Call.Id);
        EXPECT_FALSE(Call.IsFromFeed()) << Call.Id.toStdString();
        EXPECT_FALSE(fund_catalog::kind_label(Call.Kind).isNull()) << Call.Id.toStdString();
        // A shipped call makes a draft with its funder as donor and its page to read again.
        EXPECT_FALSE(Call.FunderName.trimmed().isEmpty()) << Call.Id.toStdString();
        EXPECT_TRUE(Call.DetailUrl.startsWith(u"https://")) << Call.Id.toStdString();
    }
    EXPECT_EQ(Ids, QStringList({"awards-for-all-england", "humboldt-residency-2027", "d-prize-2026"}));
    // Compares addresses: a second request must return the same list, so references to its calls
    // stay usable.
    EXPECT_EQ(&catalog(), &Calls);

    EXPECT_EQ(QList<bool>({Calls[0].IsGlobal(), Calls[1].IsGlobal(), Calls[2].IsGlobal()}),
              QList<bool>({false, true, true}));
    EXPECT_TRUE(Calls[0].OpenedOn.isEmpty() && Calls[0].Deadline.isEmpty());
    EXPECT_TRUE(Calls[2].Duration.isEmpty() && !Calls[2].DurationDays.has_value());
    EXPECT_EQ(Calls[1].DurationDays, 42);
}

TEST(FundCatalog, KindLabelsAndRecordRules) {
    QStringList Labels;
    for (const auto& [Kind, Label] : fund_catalog::KIND_LABELS) {
        Labels.append(Kind + u'=' + Label);
    }
    EXPECT_EQ(Labels, QStringList({"grant=Grant", "donation=Donation", "startup=Startup", "research=Research"}));
    // An unknown kind gives a null string, which is what the isNull check on the shipped calls
    // relies on.
    EXPECT_TRUE(fund_catalog::kind_label(QStringLiteral("loan")).isNull());

    // A copy, so the changes below do not reach the shared catalogue.
    FundCall Call = catalog().first();
    // One global entry is enough, even beside a named country, while an empty list does not mean
    // global.
    Call.EligibleCountries = {QStringLiteral("GB"), GLOBAL_COUNTRY};
    EXPECT_TRUE(Call.IsGlobal());
    Call.EligibleCountries.clear();
    EXPECT_FALSE(Call.IsGlobal());
    // A single space already counts as a source name, since the name is not trimmed.
    Call.SourceName = QStringLiteral(" ");
    EXPECT_TRUE(Call.IsFromFeed());

    FundCall Listed = catalog().first();
    EXPECT_EQ(Listed, catalog().first());
    // The listing date takes part in equality, so two records differing in nothing else are
    // unequal.
    Listed.ListedOn = QStringLiteral("2026-11-18");
    EXPECT_NE(Listed, catalog().first());

    FeedSource Source;
    Source.Name = QStringLiteral("Listing");
    Source.Urls = {QStringLiteral("https://example.org/feed")};
    EXPECT_EQ(Source.Kind, SOURCE_RSS);
    EXPECT_TRUE(Source.Countries.isEmpty());
}

}  // namespace
