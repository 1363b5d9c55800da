/*
 * Checks how dates are found in call text at three levels: one written fragment, the pair of
 * opening date and deadline, and the plain list of complete dates. Results are turned into ISO
 * text first, so a failure shows readable dates. Whatever cannot be read with certainty is
 * expected to give no date rather than a guess.
 */
#include <gtest/gtest.h>

#include "services/funders/fund_scrape.h"

namespace {

QString iso(const std::optional<QDate>& Date) {
    return Date ? Date->toString(Qt::ISODate) : QStringLiteral("-");
}

// "opening deadline" as ISO dates, "-" for none.
QString dates_of(const QString& Text) {
    const auto [Opening, Deadline] = fund_scrape::_dates(Text);
    return iso(Opening) + u' ' + iso(Deadline);
}

QStringList bare(const QString& Text) {
    QStringList Found;
    for (const QDate& Date : bare_dates(Text)) {
        Found.append(Date.toString(Qt::ISODate));
    }
    return Found;
}

TEST(FundDates, OneFragmentInEveryWrittenForm) {
    // Month names may be short, in capitals or joined by hyphens or slashes, and ordinal endings
    // are dropped. Days the calendar lacks give nothing, so 29 February works in 2028 but not in
    // 2027. 10/11/2026 is refused because it could mean 10 November or 11 October.
    const QList<QPair<QString, QString>> Cases = {
        {"2026-11-10", "2026-11-10"},
        {"November 10, 2026", "2026-11-10"},
        {"Nov 10th 2026", "2026-11-10"},
        {"10 November 2026", "2026-11-10"},
        {"10th of November, 2026", "2026-11-10"},
        {"10-Nov-2026", "2026-11-10"},
        {"10/Nov/2026", "2026-11-10"},
        {"5 SEPT 2026", "2026-09-05"},
        {"29 February 2028", "2028-02-29"},
        {"29 February 2027", "-"},
        {"31 April 2026", "-"},
        {"2026-13-01", "-"},
        {"10/11/2026", "-"},
    };
    for (const auto& [Fragment, Expected] : Cases) {
        EXPECT_EQ(iso(fund_scrape::_parse_date(Fragment)), Expected) << Fragment.toStdString();
    }
}

TEST(FundDates, OpeningDateAndDeadline) {
    // In a range, a start without a year borrows that of the end: 10 November with 23 March 2027
    // would be 2027-11-10, after the end, so it becomes 2026. An end without a year voids the
    // range. With several deadline cues the latest date wins, as in the two-stage call. In "open
    // until 30 June 2026" the opening date equals the deadline and is dropped. A date must also
    // lie close to its cue: 66 spaces between them are accepted, 80 are not.
    const QList<QPair<QString, QString>> Cases = {
        {"Applications are open from 10 November 2026 to 23 March 2027.", "2026-11-10 2027-03-23"},
        {"1 June to 30 June 2026", "2026-06-01 2026-06-30"},
        {"Open from 1 June to 30 June 2026", "2026-06-01 2026-06-30"},
        // A start without its own year that would fall after its end is in the year before.
        {"Open 10 November to 23 March 2027", "2026-11-10 2027-03-23"},
        {"10 November 2026 to 23 March", "- -"},
        {"10 November, 2026 to 23 March 2027", "- -"},
        {"10 November 0000 to 23 March 2027", "- -"},
        {"Deadline: 23rd of March, 2027", "- 2027-03-23"},
        {"DEADLINE: 23 MARCH 2027", "- 2027-03-23"},
        {"Deadline: 5 Sept 2026", "- 2026-09-05"},
        {"Deadline: Nov. 10, 2026", "- 2026-11-10"},
        {"Deadline: 5th-Nov-2026", "- -"},
        {"Closing date: 10/11/2026", "- -"},
        {"Closing date: 2026-11-10", "- 2026-11-10"},
        {"Deadline: 31 February 2027", "- -"},
        {"Deadline May 5 20261", "- 2026-05-05"},
        // A cue gives the first date after it: a results date in the next sentence is no
        // deadline.
        {"Apply by 1 May 2026. Results 30 June 2026.", "- 2026-05-01"},
        {"Deadline: 1 March 2027 (first stage). Closing date for the final stage: 1 June 2027.", "- 2027-06-01"},
        // An opening date on or after the deadline is none.
        {"Applications open until 30 June 2026", "- 2026-06-30"},
        {"Applications accepted until 30 June 2026", "- 2026-06-30"},
        {"Applications will be received in any format until 30 June 2026", "- -"},
        {"The call reopens on 1 May 2026", "- -"},
        {"The portal will reopen from 1 May 2026", "2026-05-01 -"},
        {"Applications open 1 June 2026 and close 30 June 2026", "2026-06-01 -"},
        {"Deadline" + QString(80, u' ') + "1 May 2026", "- -"},
        {"Deadline" + QString(66, u' ') + "1 May 2026", "- 2026-05-01"},
        // Letters outside Latin-1 around a cue, and a long s that the case-blind cue reads as s.
        {"\u00C9ch\u00E9ance \u2014 Deadline: 5 June 2026 \u2713 \u0926\u093F", "- 2026-06-05"},
        {"Clo\u017Fing date: 5 June 2026", "- 2026-06-05"},
        {"", "- -"},
    };
    for (const auto& [Text, Expected] : Cases) {
        EXPECT_EQ(dates_of(Text), Expected) << Text.toStdString();
    }
}

TEST(FundDates, BareDatesNeedTheirOwnYear) {
    EXPECT_EQ(bare("Applications are open from 10 November 2026 to 23 March 2027."),
              QStringList({"2026-11-10", "2027-03-23"}));
    // The start has no year of its own and is left out, whereas the search for opening date and
    // deadline lends it the year of the end.
    EXPECT_EQ(bare("1 June to 30 June 2026"), QStringList({"2026-06-30"}));
    EXPECT_EQ(bare("10 November 2026 to 23 March"), QStringList({"2026-11-10"}));
    // Repeated dates are kept, in text order, so a caller that needs distinct dates has to remove
    // duplicates itself.
    EXPECT_EQ(bare("twice: 1 May 2026, 1 May 2026"), QStringList({"2026-05-01", "2026-05-01"}));
    EXPECT_TRUE(bare(QString()).isEmpty());
}

}  // namespace
