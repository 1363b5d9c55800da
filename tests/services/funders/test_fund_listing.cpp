/*
 * Checks how fetched listing pages and documents are turned into fund calls. Most cases build a
 * small HTML body with page_of, send it through listing_rows, which adds a fixed source, page
 * address and day, and compare the rows that come out. Other tests go one level down: one feeds
 * the link reader directly to check text positions, and others hand titles, contexts or phrases
 * straight to the row rules. The last test turns lines of text into a PDF and reads that as a
 * single call. Since the day is passed in as an argument, results do not depend on the clock.
 */
#include <gtest/gtest.h>

#include "services/funders/fund_feed.h"
#include "tests/support/fund_listing_fixtures.h"

namespace {

// Moving this day changes which rows survive: a deadline of 9 January 2027 is past, one of 10
// January 2027 still counts as open.
const QDate TODAY(2027, 1, 10);
const QString SITE = QStringLiteral("https://calls.example.org");
// The empty last field means that the source supplies no country, so a row survives only if its
// own text gives one. That is why the bodies below say "worldwide"; without it a row would be
// missing for an unrelated reason.
const FeedSource LISTING{"Calls Board", {SITE + "/open/"}, SOURCE_PAGE, {}};

// The page address lies on the same site as the source, so a relative link such as /g/1 becomes an
// address on calls.example.org.
QList<FundCall> listing_rows(const QByteArray& Body, const FeedSource& Source = LISTING) {
    return parse_listing_page(Source, FetchedPage{SITE + "/open/", "text/html", Body}, TODAY);
}

// A page whose body holds Anchors (raw HTML), each followed by Context.
QByteArray page_of(const QList<QPair<QByteArray, QByteArray>>& Anchors) {
    QByteArray Body = "<html><body><main>";
    for (const auto& [Anchor, Context] : Anchors) {
        // The context follows its link in a paragraph of its own, because a link's context is the
        // text after it, up to the next accepted link.
        Body += "<p>" + Anchor + "</p><p>" + Context + "</p>";
    }
    return Body + "</main></body></html>";
}

QStringList names_of(const QList<FundCall>& Rows) {
    QStringList Names;
    for (const FundCall& Row : Rows) {
        Names.append(Row.FundName);
    }
    return Names;
}

TEST(ListingPage, ReadsTheCallsOfTheBodyWithTheirContexts) {
    const QList<FundCall> Rows = listing_rows(listing_page(SITE, "https://files.other.org"));
    // Stops the test on a mismatch, since the indexed reads below would run past the end if a row
    // were missing.
    ASSERT_EQ(names_of(Rows),
              (QStringList{"Youth Innovation Fund 2027", "Global Climate Grants", "Our annual call document"}));
    const FundCall& Youth = Rows.at(0);
    EXPECT_EQ(Youth.DetailUrl, SITE + "/calls/youth-fund");
    EXPECT_EQ(Youth.EligibleCountries, QStringList{"KE"});
    EXPECT_EQ(Youth.FunderName, "Lake Basin Trust");
    EXPECT_EQ(Youth.Deadline, "2027-03-15");
    EXPECT_EQ(Youth.SourceName, "Calls Board");
    EXPECT_EQ(Youth.ListedOn, "2027-01-10");
    // The context ends where the next accepted link's text begins.
    EXPECT_FALSE(Youth.Summary.contains("climate", Qt::CaseInsensitive)) << Youth.Summary.toStdString();
    const FundCall& Climate = Rows.at(1);
    // The star marks a call open to any country. The funder here is the name of the source itself.
    EXPECT_EQ(Climate.EligibleCountries, QStringList{"*"});
    EXPECT_EQ(Climate.FunderName, "Calls Board");
    EXPECT_EQ(Climate.Deadline, "2027-04-30");
    // A file may sit on another site; its bracketed country counts.
    EXPECT_EQ(Rows.at(2).DetailUrl, "https://files.other.org/docs/annual-call.pdf");
    EXPECT_EQ(Rows.at(2).EligibleCountries, QStringList{"UG"});
}

TEST(ListingPage, LinkTextsThatAreNavigationOrNoCallGiveNoRow) {
    const QList<QPair<QByteArray, bool>> Cases = {
        {"<a href=\"/g/1\">Read more</a>", false},
        {"<a href=\"/g/1\">HOME grants</a>", false},
        {"<a href=\"/g/1\">View all grants</a>", false},
        {"<a href=\"/g/1\">More grants for youth</a>", false},
        {"<a href=\"/g/1\">Homeless Youth Fund</a>", true},
        {"<a href=\"/g/1\">Fundraising tips</a>", false},
        {"<a href=\"/g/1\">Our annual report 2025</a>", false},
        {"<a href=\"/g/1.pdf\">Our annual report 2025</a>", true},
        {"<a href=\"/g/1\">AB Fund</a>", false},  // 7 characters
        {"<a href=\"/g/1\">ABC Fund</a>", true},  // 8 characters
        {"<a href=\"/g/1\">ABC\n\n   Fund</a>", true},
        {"<a href=\"/g/1\">Fund " + QByteArray(215, 'x') + "</a>", true},   // 220
        {"<a href=\"/g/1\">Fund " + QByteArray(216, 'x') + "</a>", false},  // 221
        {"<a href=\"http://calls.example.org/g/1\">Water Fund</a>", false},
        {"<a href=\"https://www.calls.example.org/g/1\">Water Fund</a>", true},
        {"<a href=\"https://elsewhere.org/g/1\">Water Fund</a>", false},
        {"<a href=\"https://elsewhere.org/g/1.docx\">Water Fund</a>", true},
        {"<a href=\"mailto:a@b.org\">Water Fund</a>", false},
        {"<nav><a href=\"/g/1\">Water Fund</a></nav>", false},
    };
    for (const auto& [Anchor, IsRow] : Cases) {
        // The context is worldwide for each case, so a missing row can only come from the link
        // itself.
        const QList<FundCall> Rows = listing_rows(page_of({{Anchor, "Open worldwide."}}));
        EXPECT_EQ(Rows.size(), IsRow ? 1 : 0) << Anchor.toStdString();
    }
    EXPECT_TRUE(listing_rows("<html><body><p>No links at all.</p></body></html>").isEmpty());
}

TEST(ListingPage, OneRowPerAddressAndAChromeLinkDoesNotBlockTheBodyLink) {
    // The rejected "Read more" does not use up the address /g/1. The second link takes it, and the
    // third is dropped as a repeat although its text differs.
    const QList<FundCall> Rows = listing_rows(page_of({
        {"<a href=\"/g/1\">Read more</a>", "Teaser."},
        {"<a href=\"/g/1\">Youth Innovation Fund 2026</a>", "Open worldwide."},
        {"<a href=\"/g/1\">Youth Innovation Fund again</a>", "Open worldwide."},
    }));
    EXPECT_EQ(names_of(Rows), QStringList{"Youth Innovation Fund 2026"});
    const QByteArray WithChrome =
        "<html><body><header><a href=\"/g/2\">Water Fund</a></header><main><p><a href=\"/g/2\">Water "
        "Fund</a> worldwide</p></main></body></html>";
    EXPECT_EQ(names_of(listing_rows(WithChrome)), QStringList{"Water Fund"});
}

TEST(ListingPage, ContextsAreCutAndRowsStopAtEighty) {
    // The last row's context runs to the end of the page, cleaned and cut to 600 characters;
    // a context word after the cut never counts.
    QByteArray Long = "Open worldwide. " + QByteArray(700, 'x') + " Deadline: 1 January 2027.";
    const QList<FundCall> One = listing_rows(page_of({{"<a href=\"/g/1\">Water Fund</a>", Long}}));
    // The opening words take 16 characters and the filler 700, so the cut at 600 falls inside the
    // filler. Had the deadline behind it been read, 1 January 2027 would be past and there would
    // be no row at all.
    ASSERT_EQ(One.size(), 1);
    EXPECT_EQ(One.first().Deadline, "");
    EXPECT_LE(One.first().Summary.size(), 421);

    QList<QPair<QByteArray, QByteArray>> Anchors;
    // Of 130 calls 43 are closed, which leaves 87 open ones, enough for the limit to act.
    for (int Number = 1; Number <= 130; ++Number) {
        // Every third call has closed; dropped rows do not count towards the limit.
        const QByteArray Context = Number % 3 == 0 ? "Worldwide. Deadline: 1 January 2026." : "Worldwide.";
        Anchors.append(
            {"<a href=\"/g/" + QByteArray::number(Number) + "\">Water Fund " + QByteArray::number(Number) + "</a>",
             Context});
    }
    const QList<FundCall> Rows = listing_rows(page_of(Anchors));
    ASSERT_EQ(Rows.size(), 80);
    // Up to number 119 there are 39 multiples of three, and 119 - 39 = 80, so this is the
    // eightieth open call. If closed calls counted, only 54 rows would be left.
    EXPECT_EQ(Rows.last().FundName, "Water Fund 119");
}

TEST(ListingPage, LinkEndsCountCodePointsAndSkippedChromeIsMarked) {
    fund_feed::ListingReader Reader;
    ASSERT_TRUE(
        Reader.feed(QString::fromUtf8("<p>\xf0\x9f\x98\x80 <a href=\"/a\">Fund \xf0\x9f\x98\x80</a></p>"
                                      "<nav><a href=\"/n\">Menu</a></nav><a href=\"\">none</a>")));
    ASSERT_TRUE(Reader.close());
    // The anchor with the empty address leaves no entry, but the menu link does. Both lists run in
    // parallel, so index 1 is the menu link in each.
    ASSERT_EQ(Reader.Links.size(), 2);
    ASSERT_EQ(Reader.LinkEnds.size(), 2);
    // Counted in code points: each emoji is one, not two UTF-16 units.
    const QString Full = Reader.full_text();
    const QString LinkText = QString::fromUtf8("Fund \xf0\x9f\x98\x80");
    const qsizetype Units = Full.indexOf(LinkText) + LinkText.size();
    // Two emoji precede the end of the link text, one before the link and one in it. Each takes
    // one unit more than its single code point, hence the difference of 2.
    EXPECT_EQ(Reader.LinkEnds.at(0), Units - 2);
    // Text inside nav is not part of the full text, so this link has no position and gets -1.
    EXPECT_EQ(Reader.LinkEnds.at(1), -1);
}

TEST(ListingRows, CountriesDatesAndNamesFollowTheRowRules) {
    struct Case {
        QString Title;
        QString Context;
        // The fallback when the row's own text does not settle the country. A bracketed country in
        // the title and a worldwide context both win over it, while an "open to organisations in
        // Kenya" phrase is used only when this list is empty.
        QStringList SourceCountries;
        QStringList Countries;  // empty: no row
        // Two different dates fill both fields, the earlier as opening and the later as deadline.
        // A single future date is the deadline, even when it is repeated, and a single past date
        // fills neither unless it is marked as a deadline, which drops the row.
        QString OpenedOn;
        QString Deadline;
    };
    const QList<Case> Cases = {
        {"Water Fund", "Grants for wells.", {}, {}, "", ""},
        {"Water Fund", "This call is open to organisations in Kenya.", {}, {"KE"}, "", ""},
        {"Water Fund", "open to organisations in Kenya.", {"GB"}, {"GB"}, "", ""},
        {"Water Fund (Kenya)", "Grants for wells.", {"GB"}, {"KE"}, "", ""},
        {"Water Fund", "An international call.", {"GB"}, {"*"}, "", ""},
        {"Water Fund", "Deadline: 9 January 2027.", {"GB"}, {}, "", ""},
        {"Water Fund", "Deadline: 10 January 2027.", {"GB"}, {"GB"}, "", "2027-01-10"},
        {"Water Fund", "From 10 November 2026 until 23 March 2027.", {"GB"}, {"GB"}, "2026-11-10", "2027-03-23"},
        {"Water Fund",
         "Round one 10 November 2026, round two 23 March 2027.",
         {"GB"},
         {"GB"},
         "2026-11-10",
         "2027-03-23"},
        {"Water Fund", "Launched 5 May 2026.", {"GB"}, {"GB"}, "", ""},
        {"Water Fund", "Results on 5 May 2027. Results on 5 May 2027.", {"GB"}, {"GB"}, "", "2027-05-05"},
        {"Top 10 Water Funds", "Worldwide.", {"GB"}, {}, "", ""},
        {"Weekly Round-up", "Worldwide.", {"GB"}, {}, "", ""},
    };
    for (const Case& Each : Cases) {
        const FeedSource Source{"Board", {}, SOURCE_PAGE, Each.SourceCountries};
        const auto Row = fund_feed::_fund_from_listing(Source, SITE + "/g/1", Each.Title, Each.Context, TODAY);
        const std::string Label = (Each.Title + " | " + Each.Context).toStdString();
        // Leaves before the row is dereferenced; the date columns of such a case are not compared.
        if (Each.Countries.isEmpty()) {
            EXPECT_FALSE(Row.has_value()) << Label;
            continue;
        }
        ASSERT_TRUE(Row.has_value()) << Label;
        EXPECT_EQ(Row->EligibleCountries, Each.Countries) << Label;
        EXPECT_EQ(Row->OpenedOn, Each.OpenedOn) << Label;
        EXPECT_EQ(Row->Deadline, Each.Deadline) << Label;
    }
    // The same context gave a row on 10 January 2027. One day after the later date the call is
    // closed.
    const auto Late =
        fund_feed::_fund_from_listing({"Board", {}, SOURCE_PAGE, {"GB"}}, SITE + "/g/1", "Water Fund",
                                      "Round one 10 November 2026, round two 23 March 2027.", QDate(2027, 3, 24));
    EXPECT_FALSE(Late.has_value());
}

TEST(ListingRows, EligibilityPhrases) {
    // Only the first place is returned, cut before "and", with its article kept. Naming
    // organisations in a country is not enough: without "open to" or "eligible" the phrase is
    // empty.
    const QList<QPair<QString, QString>> Cases = {
        {"open to organisations in Kenya", "Kenya"},
        {"Eligible organisations in Kenya and Uganda", "Kenya"},
        {"open to NGOs based in the United Kingdom and Ireland", "the United Kingdom"},
        {"Registered NGOs in Kenya", ""},
        {"", ""},
    };
    for (const auto& [Text, Place] : Cases) {
        EXPECT_EQ(fund_feed::_eligibility_phrase(Text), Place) << Text.toStdString();
    }
}

TEST(CallDocument, TheFirstFittingLineIsTheNameAndTheSummaryDoesNotRepeatIt) {
    // The lines name no country and no funder, so IN and "Board" in the results come from the
    // source.
    const FeedSource Source{"Board", {}, SOURCE_DOCUMENT, {"IN"}};
    const auto Read = [&Source](const QStringList& Lines) {
        return parse_document(Source, FetchedPage{SITE + "/call.pdf", "application/pdf", simple_pdf(Lines)}, TODAY);
    };
    const auto Row = Read({"Biotech Ignition Grant Scheme", "Support for young biotech companies."});
    ASSERT_TRUE(Row.has_value());
    EXPECT_EQ(Row->FundName, "Biotech Ignition Grant Scheme");
    EXPECT_EQ(Row->EligibleCountries, QStringList{"IN"});
    EXPECT_EQ(Row->Summary, "Support for young biotech companies.");
    EXPECT_EQ(Row->DetailUrl, SITE + "/call.pdf");
    EXPECT_EQ(Row->FunderName, "Board");

    const auto AfterShortLine = Read({"Short", "Biotech Ignition Grant Scheme", "Support for young companies."});
    ASSERT_TRUE(AfterShortLine.has_value());
    EXPECT_EQ(AfterShortLine->FundName, "Biotech Ignition Grant Scheme");

    // The fitting line stands ninth and is not found, so the search for a name ends before it.
    QStringList TooShort(8, "Tiny");
    TooShort.append("Biotech Ignition Grant Scheme");
    EXPECT_FALSE(Read(TooShort).has_value());

    // A broken file throws, whereas a readable one without a usable name returns no value. Callers
    // have to handle both.
    EXPECT_THROW(parse_document(Source, FetchedPage{SITE + "/call.pdf", "application/pdf", "%PDF-broken"}, TODAY),
                 FundPageError);
}

}  // namespace
