/*
 * Checks how plain call text becomes fields: duration, funding line, paragraphs, list of documents
 * and the complete record. The first tests feed single helpers with short texts that pin one rule
 * per case. The last one runs parse_call_text over a whole call and over empty text, comparing the
 * written JSON, so key order and the form of blank values count too.
 */
#include <gtest/gtest.h>

#include "services/funders/fund_scrape.h"

namespace {

// Gives "phrase|days", with "-" when there is no day count, so a case can tell a missing number
// from zero.
QString duration_of(const QString& Text) {
    const auto [Phrase, Days] = fund_scrape::_duration(Text);
    return Phrase + u'|' + (Days ? QString::number(*Days) : QStringLiteral("-"));
}

TEST(FundCallText, Duration) {
    // Months count 30 days and years 365, so 18 months give 540. Spans that describe experience,
    // age, waiting or turnover are passed over, and the search goes on to the next one. For "6
    // months to 2 years" the upper end is taken, while a maximum in brackets is ignored. The
    // phrase keeps its own wording with line breaks folded to spaces. In the last case the count
    // is held at 1,000,000,000,000 before it is multiplied by 365, though the phrase keeps its
    // digits.
    const QList<QPair<QString, QString>> Cases = {
        {"Applicants must have more than 3 years of experience. The project period is 18 months.", "18 months|540"},
        {"Organisations registered at least 2 years ago may apply. Grants of up to 12 months.", "up to 12 months|360"},
        {"Decision within 8 weeks.", "|-"},
        {"Decisions are announced 6 weeks after the deadline. The grant runs for two years.", "two years|730"},
        {"Grant period: 12 months (max 18 months)", "12 months|360"},
        {"Projects of 6 months to 2 years.", "2 years|730"},
        {"Results within 3 months; the programme runs for 9 months", "9 months|270"},
        {"the period within 6 months", "|-"},
        {"A six-month residency.", "six-month|180"},
        {"One Year", "One Year|365"},
        {"an 18-month project", "18-month|540"},
        {"Up To\nSix Months", "Up To Six Months|180"},
        {"3 years old", "|-"},
        {"6 months of full-time work", "|-"},
        {"2 years before the call", "|-"},
        {"A turnover 3 years", "|-"},
        // Numbers and units are whole words.
        {"Support for someone weekly.", "|-"},
        {"A 12 monthly report and 24 daylong sessions", "|-"},
        {"99999999999999 years", "99999999999999 years|365000000000000"},
    };
    for (const auto& [Text, Expected] : Cases) {
        EXPECT_EQ(duration_of(Text), Expected) << Text.toStdString();
    }
}

TEST(FundCallText, FundingLineAndParagraphs) {
    // The first line that qualifies wins, so the dollar line after it is not reached; the line
    // with a lower-case usd does not qualify.
    EXPECT_EQ(fund_scrape::_funding("usd 500 per head\nBudget of INR 5 lakh\nGrants of $1,000"),
              "Budget of INR 5 lakh");
    // The first line has 182 characters and is passed over as too long, although it holds a
    // currency sign. The next one is returned trimmed.
    EXPECT_EQ(fund_scrape::_funding(QString(181, u'x') + "£\n  Up to €500  "), "Up to €500");
    EXPECT_EQ(fund_scrape::_funding("no money here"), "");

    const QString Text =
        "Costs that are ineligible: travel.\n\nEligibility\nRegistered NGOs\nin India\n\n"
        "Who can apply: anyone.";
    // Paragraphs are tried in text order, and a cue also matches inside a word, so "ineligible" in
    // the first paragraph is enough.
    EXPECT_EQ(fund_scrape::_paragraph_containing(Text, {"eligib", "who can apply"}),
              "Costs that are ineligible: travel.");
    // The result is cut at 600 characters: "HOW TO APPLY " takes 13, which leaves 587.
    EXPECT_EQ(fund_scrape::_paragraph_containing("x\n\nHOW TO APPLY\n" + QString(700, u'y'), {"how to apply"}),
              "HOW TO APPLY " + QString(587, u'y'));
}

TEST(FundCallText, RequiredDocuments) {
    // Bullets are stripped, a line starting a new topic such as a deadline ends the list, and six
    // entries are the most. A line of 141 characters is skipped before the first entry but ends
    // the list after it. Items on the same line as the cue are not read.
    const QList<QPair<QString, QStringList>> Cases = {
        {"Send the following documents:\n- Registration certificate\n* Audited accounts for two years\n"
         "\u2022 Budget\nDeadline: 1 May 2026\n- Not taken",
         {"Registration certificate", "Audited accounts for two years", "Budget"}},
        {"following documents\n1\n2\n3\n4\n5\n6\n7\n8\n9", {"1", "2", "3", "4", "5", "6"}},
        {"following documents\n" + QString(141, u'a') + "\nfirst\n" + QString(141, u'b') + "\nnot reached", {"first"}},
        {"Send the following documents: CV, budget", {}},
        {"Send the following documents: CV, budget\nDeadline: soon", {}},
    };
    for (const auto& [Text, Expected] : Cases) {
        EXPECT_EQ(fund_scrape::_documents(Text), Expected) << Text.toStdString();
    }
    // The list is read within 700 characters of the cue: the sixth line is cut.
    QString Long = "following documents\n";
    // Each line takes 121 characters with its break. The break after the cue and five lines use
    // 606 of the 700, so 94 letters of the sixth remain.
    for (int Line = 0; Line < 6; ++Line) {
        Long += QString(120, QChar(u'a' + Line)) + u'\n';
    }
    const QStringList Entries = fund_scrape::_documents(Long);
    // Must stop the test on failure, since last() needs a list that is not empty.
    ASSERT_EQ(Entries.size(), 6);
    EXPECT_EQ(Entries.last(), QString(94, u'f'));
}

TEST(FundCallText, TheWholeRecordInOrder) {
    const QString Text =
        "Community Grants\n\nApplications open: 1 March 2026. Deadline: 30 April 2026.\n"
        "Grants of £5,000 for projects lasting 6 months.\n\n"
        "Eligibility: registered charities.\n\n"
        "How to apply: send the following documents\n- Budget\n- Plan";
    const JsonValue Fields = parse_call_text(Text);
    QStringList Keys;
    for (const auto& Member : Fields.members()) {
        Keys.append(Member.first);
    }
    EXPECT_EQ(Keys, QStringList({"opened_on", "deadline", "duration", "duration_days", "funding", "eligibility",
                                 "requirements", "required_documents", "focus_areas"}));
    EXPECT_EQ(write_json(Fields, JsonStyle::Compact),
              "{\"opened_on\": \"2026-03-01\", \"deadline\": \"2026-04-30\", \"duration\": \"6 months\", "
              "\"duration_days\": 180, \"funding\": \"Grants of \\u00a35,000 for projects lasting 6 months.\", "
              "\"eligibility\": \"Eligibility: registered charities.\", "
              "\"requirements\": \"How to apply: send the following documents - Budget - Plan\", "
              "\"required_documents\": [\"Budget\", \"Plan\"], \"focus_areas\": []}");

    // Empty text still gives all nine keys: a missing day count is null, texts are empty strings
    // and lists are empty arrays.
    const JsonValue Empty = parse_call_text(QString());
    EXPECT_EQ(write_json(Empty, JsonStyle::Compact),
              "{\"opened_on\": \"\", \"deadline\": \"\", \"duration\": \"\", \"duration_days\": null, \"funding\": "
              "\"\", \"eligibility\": \"\", \"requirements\": \"\", \"required_documents\": [], \"focus_areas\": []}");
}

}  // namespace
