/*
 * Checks how a call page and its further sources, an official page and a document, merge into one
 * result. Most tests put pages into an in-memory site, hand its fetcher to scrape_fund and compare
 * the result with the addresses that were asked. Others call the link pickers and the blank filler
 * directly, and the last test does a complete read over local HTTPS servers with the real fetcher.
 * Pages must be served before the scrape starts, since an address that is not served counts as
 * offline.
 */
#include <gtest/gtest.h>

#include <QMap>

#include "services/funders/fund_scrape.h"
#include "tests/support/fund_listing_fixtures.h"
#include "tests/support/https_stand_in_site.h"

namespace {

const QString CALL = QStringLiteral("https://listing.org/call");
const QString OFFICIAL = QStringLiteral("https://funder.org/programme");

// A web page whose text is Text alone: its links sit in the navigation, which the page
// reader lists but does not read as text.
QByteArray web_page(const QString& Text, const QList<QPair<QString, QString>>& Links = {}) {
    // Addresses and texts go in unescaped, so callers must pass strings without markup characters.
    QByteArray Page = "<html><body><nav>";
    for (const auto& [Href, LinkText] : Links) {
        Page += "<a href=\"" + Href.toUtf8() + "\">" + LinkText.toUtf8() + "</a>";
    }
    return Page + "</nav><p>" + Text.toUtf8() + "</p></body></html>";
}

// Pages served from memory; an address without a page is offline. Records what was asked.
struct Pages {
    QMap<QString, FetchedPage> Served;
    QStringList Asked;

    void serve(const QString& Url, const QByteArray& Body, const QString& ContentType = "text/html") {
        // An insert replaces the page already held for the address, which lets a test override a
        // default. The page reports the asked address as its own; a moved page has to be put into
        // Served directly.
        Served.insert(Url, FetchedPage{Url, ContentType, Body});
    }
    PageFetcher fetcher() {
        // The function holds a pointer to this object, so the Pages must outlive it. The address
        // is noted before the lookup, so failed requests show up in Asked too.
        return [this](const QString& Url) {
            Asked.append(Url);
            if (!Served.contains(Url)) {
                throw FundPageError("offline");
            }
            return Served.value(Url);
        };
    }
};

// The source name decides how far the scrape goes: the default stands for a row from a listing,
// and an empty name makes a catalogue row, for which no official page is read.
FundCall listed(const QString& SourceName = "Listing") {
    FundCall Fund;
    Fund.FundName = "Clean Water Fund";
    Fund.DetailUrl = CALL;
    Fund.SourceName = SourceName;
    return Fund;
}

// A scrape that succeeds gives a null string, which equals none of the reasons the tests expect.
QString reason_for(const FundCall& Fund, Pages& Site) {
    try {
        scrape_fund(Fund, Site.fetcher());
    } catch (const FundPageError& Error) {
        return Error.Reason;
    }
    return QString();
}

QStringList attachment_urls(const JsonValue& Result) {
    QStringList Urls;
    for (const JsonValue& Attachment : Result.value("attachments").items()) {
        Urls.append(Attachment.value("url").to_string() + u' ' + Attachment.value("kind").to_string());
    }
    return Urls;
}

TEST(CallPage, TheResultHasItsThirteenKeysInOrder) {
    Pages Site;
    Site.serve(CALL, web_page("Clean Water Fund. Deadline: 30 April 2027. Grants for wells in rural districts."));
    const JsonValue Result = scrape_fund(listed(""), Site.fetcher());
    QStringList Keys;
    for (const auto& Member : Result.members()) {
        Keys.append(Member.first);
    }
    EXPECT_EQ(Keys, (QStringList{"opened_on", "deadline", "duration", "duration_days", "funding", "eligibility",
                                 "requirements", "required_documents", "focus_areas", "description", "source_kind",
                                 "source_url", "attachments"}));
    EXPECT_EQ(Result.value("deadline").to_string(), "2027-04-30");
    EXPECT_EQ(Result.value("source_kind").to_string(), "html");
    EXPECT_EQ(Result.value("source_url").to_string(), CALL);
    // A page without focus areas still has the key, holding an empty array rather than null, so
    // readers can loop over it unchecked.
    EXPECT_TRUE(Result.value("focus_areas").is_array());
    EXPECT_EQ(Result.value("focus_areas").size(), 0);
    // The page has no links, so nothing beyond the call page may be requested.
    EXPECT_EQ(Site.Asked, QStringList{CALL});
}

TEST(CallPage, AShortPageYieldsToALongerSourceAndTheDescriptionIsCapped) {
    struct Case {
        const char* Label;
        int PageCharacters;
        // Zero leaves the official link on the page but its target offline, so these cases also
        // cover a failed fetch.
        int OfficialCharacters;  // 0: no official page served
        bool HasPdf;
        QString ExpectedMain;
        qsizetype DescriptionCharacters;  // -1: an error "unreadable"
    };
    const QString Pdf = QStringLiteral("https://funder.org/files/call-guidelines.pdf");
    // Expected sizes add the main text, a blank line (2), "From the page " (14), the address, a
    // colon with a line break (2) and the further text. The first case gives 600 + 2 + 14 + 28 + 2
    // + 5000 = 5646. With 7,900 characters the heading alone would take 46 of the 100 left, and
    // nothing is added. A call page that yields is still appended, even at 39 characters.
    const QList<Case> Cases = {
        {"long page stays main", 600, 5000, false, CALL, 600 + 2 + 14 + OFFICIAL.size() + 2 + 5000},
        {"short page yields", 120, 3000, false, OFFICIAL, 3000 + 2 + 14 + CALL.size() + 2 + 120},
        {"equal lengths keep the page", 120, 120, false, CALL, 120 + 2 + 14 + OFFICIAL.size() + 2 + 120},
        {"39 characters and nothing else", 39, 0, false, CALL, -1},
        {"39 characters with an official page", 39, 400, false, OFFICIAL, 400 + 2 + 14 + CALL.size() + 2 + 39},
        {"no room left after 7,900", 7900, 5000, false, CALL, 7900},
        {"cut at 8,000", 9000, 0, false, CALL, 8000},
        {"official cut, pdf adds nothing", 5000, 10000, true, CALL, 8000},
    };
    for (const Case& Each : Cases) {
        Pages Site;
        QList<QPair<QString, QString>> Links = {{OFFICIAL, "Apply on the official website"}};
        if (Each.HasPdf) {
            Links.append({Pdf, "Call guidelines"});
            Site.serve(Pdf, simple_pdf({"Guidelines of the Clean Water Fund for applicants."}), "application/pdf");
        }
        // One repeated letter holds no dates or amounts and makes the text length exactly the
        // number in the case.
        Site.serve(CALL, web_page(QString(Each.PageCharacters, u'p'), Links));
        if (Each.OfficialCharacters > 0) {
            Site.serve(OFFICIAL, web_page(QString(Each.OfficialCharacters, u'o')));
        }
        if (Each.DescriptionCharacters < 0) {
            // The reason must be that of the call page, not "offline" from the official page that
            // could not be fetched.
            EXPECT_EQ(reason_for(listed(), Site), "unreadable") << Each.Label;
            continue;
        }
        const JsonValue Result = scrape_fund(listed(), Site.fetcher());
        EXPECT_EQ(Result.value("source_url").to_string(), Each.ExpectedMain) << Each.Label;
        EXPECT_EQ(Result.value("description").to_string().size(), Each.DescriptionCharacters) << Each.Label;
        if (Each.HasPdf) {
            // The PDF counts as an attachment although the description was already full at 8,000
            // and took none of its text. Its host is that of the official page, not of the call
            // page.
            EXPECT_EQ(attachment_urls(Result), (QStringList{OFFICIAL + " html", Pdf + " pdf"})) << Each.Label;
        }
    }
}

TEST(CallPage, FurtherSourcesAreHeadedLabelledAndFillOnlyBlankFields) {
    Pages Site;
    const QString Pdf = QStringLiteral("https://listing.org/files/call.pdf");
    // The 600 letters keep the call page as the main source, so its deadline stands against the
    // later ones in the official page and the PDF.
    Site.serve(CALL, web_page(QString(600, u'p') + " Deadline: 30 April 2027.",
                              {{OFFICIAL, "Official website"}, {Pdf, "Guidelines"}}));
    Site.serve(OFFICIAL, web_page("The funder's page. Deadline: 31 May 2027. Projects last 12 months."));
    Site.serve(
        Pdf,
        simple_pdf({"Guidelines. Deadline: 30 June 2027.", "Projects last 6 months.", "Grants of USD 10,000 each."}),
        "application/pdf");
    const JsonValue Result = scrape_fund(listed(), Site.fetcher());
    EXPECT_EQ(Result.value("deadline").to_string(), "2027-04-30");
    // The official page is used before the PDF, so its 12 months fill the blank and the PDF's 6
    // months come too late. Funding is stated in the PDF alone and is taken from there.
    EXPECT_EQ(Result.value("duration").to_string(), "12 months");
    EXPECT_TRUE(Result.value("funding").to_string().contains("USD 10,000"));
    const QString Description = Result.value("description").to_string();
    EXPECT_TRUE(Description.contains("\n\nFrom the page " + OFFICIAL + ":\nThe funder's page."))
        << Description.toStdString();
    EXPECT_TRUE(Description.contains("\n\nFrom the PDF " + Pdf + ":\nGuidelines.")) << Description.toStdString();
    EXPECT_EQ(attachment_urls(Result), (QStringList{OFFICIAL + " html", Pdf + " pdf"}));
}

TEST(CallPage, FurtherSourcesThatFailOrSayTooLittleAreSkipped) {
    struct Case {
        const char* Label;
        // Runs after the default pages are in place, and changes the site for one case.
        std::function<void(Pages&)> Serve;
        QStringList Attachments;
    };
    const QString Pdf = QStringLiteral("https://listing.org/files/call.pdf");
    const QList<Case> Cases = {
        {"official offline, document read", [](Pages&) {}, {Pdf + " pdf"}},
        {"official of 39 characters",
         [](Pages& Site) { Site.serve(OFFICIAL, web_page(QString(39, u'o'))); },
         {Pdf + " pdf"}},
        {"official empty body", [](Pages& Site) { Site.serve(OFFICIAL, QByteArray()); }, {Pdf + " pdf"}},
        {"document delivers a web page",
         [Pdf](Pages& Site) {
             // The type and address delivered differ from those asked for, as after a redirect. At
             // 300 letters the text is long enough, so it is dropped for being a web page and not
             // for being short.
             Site.Served.insert(
                 Pdf, FetchedPage{"https://listing.org/files/moved", "text/html", web_page(QString(300, u'w'))});
         },
         {}},
        {"document is a broken pdf", [Pdf](Pages& Site) { Site.serve(Pdf, "%PDF-1.4 broken", "application/pdf"); }, {}},
    };
    for (const Case& Each : Cases) {
        Pages Site;
        Site.serve(CALL, web_page(QString(600, u'p'), {{OFFICIAL, "Apply now"}, {Pdf, "Call document"}}));
        Site.serve(Pdf, simple_pdf({"The call for proposals of the Clean Water Fund."}), "application/pdf");
        // Must follow the default PDF, because a later insert for the same address wins. The
        // official page has no default and is offline unless the case serves it.
        Each.Serve(Site);
        const JsonValue Result = scrape_fund(listed(), Site.fetcher());
        EXPECT_EQ(attachment_urls(Result), Each.Attachments) << Each.Label;
        // A further source that fails must neither end the scrape nor take the place of the call
        // page.
        EXPECT_EQ(Result.value("source_url").to_string(), CALL) << Each.Label;
    }
}

TEST(CallPage, FilesAndCatalogueRowsReadNoOfficialPage) {
    Pages Site;
    const QString Pdf = QStringLiteral("https://listing.org/files/call.pdf");
    const QString ThirdSite = QStringLiteral("https://elsewhere.org/call-form.pdf");
    // The file on the third site comes first, so choosing the second one shows that the site is
    // checked before the order counts.
    Site.serve(CALL, web_page(QString(600, u'p'),
                              {{OFFICIAL, "Apply now"}, {ThirdSite, "Application form"}, {Pdf, "Guidelines"}}));
    // Served on purpose: if a catalogue row did read it, it would appear among the attachments.
    Site.serve(OFFICIAL, web_page(QString(600, u'o')));
    Site.serve(Pdf, simple_pdf({"The call for proposals of the Clean Water Fund."}), "application/pdf");
    Site.serve(ThirdSite, simple_pdf({"The application form of the Clean Water Fund."}), "application/pdf");
    // A catalogue row: only a file on the call page's own site is read.
    const JsonValue Catalogue = scrape_fund(listed(""), Site.fetcher());
    EXPECT_EQ(attachment_urls(Catalogue), QStringList{Pdf + " pdf"});
    EXPECT_FALSE(Site.Asked.contains(OFFICIAL));

    // A PDF call page gets no further source.
    Pages Files;
    Files.serve(CALL, simple_pdf({"The call for proposals of the Clean Water Fund, with its dates."}),
                "application/pdf");
    const JsonValue FromPdf = scrape_fund(listed(), Files.fetcher());
    EXPECT_EQ(FromPdf.value("source_kind").to_string(), "pdf");
    EXPECT_EQ(FromPdf.value("attachments").size(), 0);
    EXPECT_EQ(Files.Asked, QStringList{CALL});

    // The call page itself must work.
    Pages Nothing;
    // Failure of the call page reaches the caller with the fetcher's own reason, unlike failures
    // of further sources, which are swallowed.
    EXPECT_EQ(reason_for(listed(), Nothing), "offline");
}

TEST(CallPage, TheOfficialLinkIsTheBestScoringLinkToTheFundersSite) {
    const QString Page = CALL;
    const QList<QPair<QList<QPair<QString, QString>>, QString>> Cases = {
        {{{"https://funder.org/a", "Read more"}}, ""},
        {{{"https://funder.org/a", "Guidelines (PDF)"}, {"https://funder.org/b", "Apply now"}}, "https://funder.org/b"},
        {{{"https://funder.org/a", "Apply now"}, {"https://funder.org/b", "Official website"}}, "https://funder.org/b"},
        {{{"https://funder.org/a", "How to apply"}, {"https://funder.org/b", "Official website"}},
         "https://funder.org/a"},  // equal scores: the first wins
        {{{"https://listing.org/apply", "Apply now"}}, ""},
        {{{"https://www.listing.org/apply", "Apply now"}}, ""},
        {{{"http://funder.org/apply", "Apply now"}}, ""},
        {{{"https://www.facebook.com/fund", "Apply"}}, ""},
        {{{"https://x.com/fund", "Apply"}}, ""},
        {{{"https://wa.me/123", "Apply"}}, ""},
        {{{"https://funder.org/share/fund", "Apply"}}, ""},
        {{{"mailto:fund@funder.org", "Apply"}}, ""},
        {{{"https://funder.org/a", "Apply " + QString(120, u'x')}}, ""},
        {{{"https://funder.org/a", "  APPLY\n now "}}, "https://funder.org/a"},
        {{{"https://[broken/a", "Apply now"}, {"/relative", "Apply now"}, {"https://funder.org/a", "Apply"}},
         "https://funder.org/a"},
    };
    for (const auto& [Links, Expected] : Cases) {
        // The message prints the first link, so a case must hold at least one.
        EXPECT_EQ(fund_scrape::_pick_official(Page, Links), Expected) << Links.first().second.toStdString();
    }
}

TEST(CallPage, TheDocumentIsTheFirstFileWithACueOnAnAllowedSite) {
    // A file with a cue wins over an earlier one without, and if none has a cue the first file is
    // taken. Privacy policies and annual reports are refused even when nothing else is left.
    // Relative addresses resolve against the call page, and plain http is accepted here, unlike
    // for the official link.
    const QList<QPair<QList<QPair<QString, QString>>, QString>> Cases = {
        {{{"/files/a.pdf", "Privacy policy (PDF)"}, {"/files/annual-report-2024.pdf", "Report"}}, ""},
        {{{"/files/a.pdf", "Leaflet"}, {"/files/b.docx", "Guidelines"}, {"/files/c.pdf", "Call text"}},
         "https://listing.org/files/b.docx"},
        {{{"/files/a.pdf", "Leaflet"}, {"/files/b.pdf", "Map"}}, "https://listing.org/files/a.pdf"},
        {{{"https://elsewhere.org/call.pdf", "Call"}}, ""},
        {{{"/call", "Call page"}}, ""},
        {{{"http://listing.org/files/call.pdf", "Call"}}, "http://listing.org/files/call.pdf"},
    };
    for (const auto& [Links, Expected] : Cases) {
        EXPECT_EQ(fund_scrape::_pick_document(CALL, Links), Expected) << Links.first().first.toStdString();
    }
    // The third argument names the hosts allowed, which lets a file on the funder's site through;
    // the same kind of link to a foreign host is refused in the table above.
    EXPECT_EQ(
        fund_scrape::_pick_document(CALL, {{"https://funder.org/call.pdf", "Call"}}, {"listing.org", "funder.org"}),
        "https://funder.org/call.pdf");
}

TEST(CallPage, BlanksAreFilledAndValuesKept) {
    JsonValue Into = JsonValue::object();
    Into.insert("a", "kept");
    Into.insert("b", "");
    Into.insert("c", JsonValue());
    Into.insert("d", JsonValue::array());
    // Zero is a value and not a blank, so the 5 below must not replace it; the empty string, null
    // and empty array above do count as blanks.
    Into.insert("e", 0);
    JsonValue From = JsonValue::object();
    From.insert("a", "other");
    From.insert("b", "filled");
    From.insert("c", 3);
    From.insert("d", JsonValue(JsonValue::Array{JsonValue("x")}));
    From.insert("e", 5);
    // False is a value as well, so a key missing from the target is added with it. The empty
    // string under g fills nothing, and that key must not appear.
    From.insert("f", false);
    From.insert("g", "");
    fund_scrape::_fill_blanks(Into, From);
    EXPECT_EQ(write_json(Into, JsonStyle::Compact),
              "{\"a\": \"kept\", \"b\": \"filled\", \"c\": 3, \"d\": [\"x\"], \"e\": 0, \"f\": false}");
}

TEST(CallPage, OneCompleteReadOverTwoHttpsSites) {
    // The trust has to be in place before the first connection, or the fetcher would refuse the
    // local certificates.
    HttpsStandInSite::trust_test_authority();
    {
        // Both sites live in this inner block, so they are gone before the trust is withdrawn at
        // the end.
        HttpsStandInSite Listing;
        HttpsStandInSite Funder;
        serve_call_with_official_page(Listing, Funder);
        FundCall Fund = listed();
        Fund.DetailUrl = Listing.url("/call");
        const JsonValue Result = scrape_fund(Fund, fetch_page);
        // Here the official page becomes the main source, so the call page moves into the
        // attachments and stands before the PDF.
        EXPECT_EQ(Result.value("source_url").to_string(), Funder.url("/programme"));
        EXPECT_EQ(attachment_urls(Result),
                  (QStringList{Listing.url("/call") + " html", Funder.url("/files/guidelines.pdf") + " pdf"}));
        EXPECT_EQ(Result.value("opened_on").to_string(), "2027-02-01");
        EXPECT_EQ(Result.value("deadline").to_string(), "2027-04-30");
        // Only the guidelines state the duration.
        EXPECT_EQ(Result.value("duration_days").to_int(), 540);
        EXPECT_TRUE(Result.value("description").to_string().startsWith("Clean Water Fund 2027"));
    }
    HttpsStandInSite::forget_trust();
}

}  // namespace
