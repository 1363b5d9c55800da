#include <gtest/gtest.h>

#include "services/import/pdf_layout/pdf_laid_out_words.h"
#include "services/import/pdf_layout/pdf_layout_records.h"
#include "tests/services/import/pdf_layout/layout_samples.h"

namespace {

// A page whose layout reading holds Lines, each one run, from the top down.
PdfPageLayout page_of(const QStringList& Lines) {
    PdfPageLayout Page;
    double Y = 80.0;
    for (const QString& Text : Lines) {
        auto Line = std::make_shared<PdfLine>();
        Line->Y = Y;
        Line->Runs << make_run(Text, 72.0, Y, 11.0);
        Page.Lines << Line;
        Y += 14.0;
    }
    return Page;
}

}  // namespace

// The plain text's words are given as the layout reading holds them: a run of words it holds
// as one is parted, the pieces of a word it tears are joined (over the lines it sets them on,
// as it does a bitmap font's), and every other word, line and paragraph stays as it reads.
TEST(PdfLaidOutWords, ThePlainTextTakesTheLayoutsWordsAndKeepsItsLines) {
    const struct {
        const char* Name;
        const char* Plain;
        QStringList LaidOut;
        const char* Read;
    } Cases[] = {
        {"a tightly set line run together",
         "CleanWaterGrants2027\nFunder:ValleyWaterTrust\n",
         {"Clean Water Grants 2027", "Funder: Valley Water Trust"},
         "Clean Water Grants 2027\nFunder: Valley Water Trust\n"},
        {"run together after a full stop",
         "under the law.The Fund",
         {"under the law. The Fund"},
         "under the law. The Fund"},
        {"a word torn at a kern", "a Platf orm for water", {"a Platform for water"}, "a Platform for water"},
        {"a bitmap font's word a piece a line", "The\nP\nro\np\ne\nrty\nAct", {"The Property Act"}, "The Property Act"},
        {"letter-spaced words a line each",
         "D e a d l i n e :\n15\nM a r c h",
         {"Deadline: 15 March"},
         "Deadline: 15 March"},
        {"letter-spaced words on a line",
         "S U M M A R Y  O F  T H E  W O R K",
         {"SUMMARY OF THE WORK"},
         "SUMMARY OF THE WORK"},
        {"paragraphs stay apart",
         "Theroleofmentorshipin\n\nmentorsarekeytoscience",
         {"The role of mentorship in", "mentors are key to science"},
         "The role of mentorship in\n\nmentors are key to science"},
        {"two words the layout holds too", "a cross the river", {"a cross the river", "across"}, "a cross the river"},
        {"a table's cells a line each", "Region\nTeam\nBudget", {"Region Team Budget"}, "Region\nTeam\nBudget"},
        {"a glyph the layout maps otherwise",
         "the \uFB01nal report and \uFB01nalreport",
         {"the final report and final report"},
         "the \uFB01nal report and \uFB01nalreport"},
        {"a word of no line of the layout", "Annex 3 budget", {"Budget lines"}, "Annex 3 budget"},
        // What the layout reading parts or runs together that reads as words the other way.
        {"an amount run into its words",
         "GrantsofKES500,000each",
         {"Grants of KES 500,000 each"},
         "Grants of KES 500,000 each"},
        {"a word torn", "the return value", {"the ret urn value"}, "the return value"},
        {"words run together",
         "the Institute for water",
         {"the Institutefor water", "funds for all"},
         "the Institute for water"},
        {"a page's number twice", "143 143", {"143143"}, "143 143"},
        {"words of their own",
         "the number of cases",
         {"the numberofcases", "number of", "cases"},
         "the number of cases"},
        {"a name run into the next", "Completion Knowledge", {"CompletionKnowledge"}, "Completion Knowledge"},
        {"figures parted", "page 13 of", {"page 1 3 of"}, "page 13 of"},
        {"letters set one by one", "the LMM model", {"the L M M model"}, "the LMM model"},
        {"dots parted", "Budget ... 12", {"Budget . . . 12"}, "Budget ... 12"},
        {"a word before figures", "from 8 to 8:30 daily", {"from 8 to8:30 daily"}, "from 8 to 8:30 daily"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(with_laid_out_words(QString::fromUtf8(Case.Plain), page_of(Case.LaidOut)).toStdString(), Case.Read);
    }
}
