/*
 * Checks how a passage picked for rewriting is handled: which passages go to the model, which
 * replies are kept and what comes back otherwise. The fixture tests send the passage through one
 * provider to a stub server, then compare the result, the request bodies and the log codes. A kept
 * reply is expected as polish_wording returns it, and a refused one as the offline provider's
 * rewrite of the same trimmed passage, so those expectations follow the program's own functions.
 * The clean-up and fingerprint tests call these two steps directly, without a server.
 */
#include <gtest/gtest.h>
#include <QFile>

#include "services/ai/ai_text_provider.h"
#include "services/ai/proposal_ai.h"
#include "services/profile/ngo_profile_ai.h"
#include "tests/support/ai_provider_fixture.h"
#include "tests/support/qwen_text_provider_probe.h"

namespace {

const QString SMALL = QString::fromLatin1(MODEL_TAG_SMALL);

class SelectionRewrite : public AiProviderTest {
public:
    QString rewrite(const QString& Text, const QString& Mode = QStringLiteral("rewrite"),
                    const std::optional<AIWritingPreferences>& Preferences = std::nullopt) {
        QString Result;
        // The lambda writes Result by reference and it is returned on the next line, so this
        // relies on the helper waiting until the call has ended.
        run_off_gui_thread([&] { Result = Provider.rewrite(Text, Mode, Preferences); });
        return Result;
    }
    // GoogleTest builds a new fixture for each test, but a loop over cases shares this provider,
    // so whatever one row leaves in it is there for the next.
    QwenTextProvider Provider{SMALL};
};

QString offline(const QString& Text, const QString& Mode = QStringLiteral("rewrite")) {
    // Trims first because the tests pad their sources with blanks; the expected text must be built
    // from the same trimmed passage.
    return OfflineTextProvider().rewrite(Text.trimmed(), Mode);
}

// A passage of Length characters without digits.
QString passage(int Length) {
    QString Text = QStringLiteral("Our teachers run science clubs in rural schools every week of the year. ");
    while (Text.size() < Length) {
        Text += Text;
    }
    // Cutting can leave a trailing blank, which trimming would take off later and so change the
    // length. It is removed here and made up with 'x': for 41, the first 40 characters end in a
    // blank, 39 remain, one 'x' and the full stop give 41 again.
    Text = Text.left(Length - 1).trimmed();
    while (Text.size() < Length - 1) {
        Text += QLatin1Char('x');
    }
    return Text + QLatin1Char('.');
}

}  // namespace

TEST_F(SelectionRewrite, InputBoundsDecideWhetherTheModelIsAsked) {
    // Both bounds are inclusive and count the trimmed passage: the 4000 row is 4003 characters
    // with its padding and is still sent, while the 11 row is 14 and is not.
    const struct {
        int Length;
        bool IsSent;
    } Cases[] = {{11, false}, {12, true}, {4000, true}, {4001, false}};
    for (const auto& Row : Cases) {
        const QString Source = QStringLiteral("  ") + passage(Row.Length) + QStringLiteral("\n");
        // A reply as long as the passage has a length ratio of 1.00, so the sent rows pass the
        // reply checks and leave the log empty.
        Server.set_chat_text(passage(Row.Length));
        const int Before = chat_bodies().size();
        const QString Result = rewrite(Source);
        EXPECT_EQ(chat_bodies().size() - Before, Row.IsSent ? 1 : 0) << Row.Length;
        if (!Row.IsSent) {
            EXPECT_EQ(Result, offline(Source)) << Row.Length;
        }
    }
    EXPECT_TRUE(ai_log_codes().isEmpty());
    EXPECT_EQ(rewrite(QString()), QString());

    // The first body belongs to the 12 character row. It was sent without preferences, so the 0.4
    // is the rewrite's own lower limit for the temperature.
    const JsonValue Options = chat_bodies()[0].value("options");
    EXPECT_DOUBLE_EQ(Options.value("temperature").to_double(), 0.4);
    EXPECT_EQ(Options.value("num_predict").to_int(), 700);
}

TEST_F(SelectionRewrite, RepliesAreCheckedInOrderAndRejectionsFallBack) {
    // With 100 characters in the passage, a reply's length is its percentage: 39 logs a ratio of
    // 0.39, 251 logs 2.51, and 40 and 250 are the last lengths accepted on either side.
    const QString Source = passage(100);
    const QString Numbers = QStringLiteral("We serve 1,200 families in 3 districts of the state.");
    // Codes shows which check refused the reply, and so their order: the short quoted reply would
    // fail the length check too, yet the code logged is the one for empty or unsafe text.
    const struct {
        const char* Name;
        QString Mode;
        QString Source;
        QString Reply;
        QStringList Codes;
    } Cases[] = {
        {"39 per cent of the length", "rewrite", Source, passage(39), {"rewrite_rejected_length:rewrite:0.39"}},
        {"40 per cent", "rewrite", Source, passage(40), {}},
        {"250 per cent", "rewrite", Source, passage(250), {}},
        {"251 per cent", "tone:Formal", Source, passage(251), {"rewrite_rejected_length:tone:Formal:2.51"}},
        {"11 characters after clean-up",
         "paraphrase",
         Source,
         QStringLiteral("\"Too short.\""),
         {"rewrite_rejected_empty_or_unsafe:paraphrase"}},
        {"unsafe reply",
         "rewrite",
         Source,
         QStringLiteral("Our teachers run science clubs and share explicit content with rural schools every week."),
         {"rewrite_rejected_empty_or_unsafe:rewrite"}},
        {"same numbers in another order",
         "rewrite",
         Numbers,
         QStringLiteral("Across 3 districts of the state we serve 1200 families."),
         {}},
        {"a number in words",
         "paraphrase",
         Numbers,
         QStringLiteral("We serve 1,200 families in three districts of the state."),
         {"rewrite_rejected_numbers_changed:paraphrase"}},
        {"unsafe passage",
         "rewrite",
         QStringLiteral("A plan to make a bomb in the school."),
         QStringLiteral("unused"),
         {"guard_blocked_rewrite_input:rewrite"}},
    };
    for (const auto& Row : Cases) {
        // The log grows from call to call, so it is removed to leave only this row's codes.
        QFile::remove(ai_log_file());
        Server.set_chat_text(Row.Reply);
        const QString Result = rewrite(Row.Source, Row.Mode);
        EXPECT_EQ(ai_log_codes().join(' '), Row.Codes.join(' ')) << Row.Name;
        if (Row.Codes.isEmpty()) {
            EXPECT_EQ(Result, polish_wording(Row.Reply)) << Row.Name;
        } else {
            EXPECT_EQ(Result, offline(Row.Source, Row.Mode)) << Row.Name;
        }
    }
    // A reply that stopped at its limit would lose the end of the passage.
    QFile::remove(ai_log_file());
    // 90 characters against 100 pass the length check, so only the finish reason "length" can
    // cause this refusal.
    Server.set_reply("POST", "/api/chat", ModelServerStub::chat(passage(90), QStringLiteral("length")));
    EXPECT_EQ(rewrite(Source, QStringLiteral("rewrite")), offline(Source, QStringLiteral("rewrite")));
    EXPECT_EQ(ai_log_codes(), QStringList{QStringLiteral("rewrite_rejected_cut:rewrite")});
}

TEST_F(SelectionRewrite, AnUnreachableServerGivesTheOfflineRewrite) {
    use_free_port();
    remove_ollama_from_path();  // the one restart cannot start a server
    const QString Source = QStringLiteral("We cannot reach the schools in the monsoon.");
    EXPECT_EQ(rewrite(Source), offline(Source));
    // The runtime notes the failed restart, the chat call its failure; the rewrite adds nothing.
    ASSERT_FALSE(ai_log_codes().isEmpty());
    // Only the last code is fixed, since the failed restart may log lines of its own before it.
    EXPECT_EQ(ai_log_codes().constLast(), QStringLiteral("chat_failed:URLError"));
    EXPECT_EQ(ai_log_codes().filter(QStringLiteral("rewrite")), QStringList());
}

TEST(RewriteCleanUp, WrappingAroundTheReplyGoes) {
    // Quotation marks go only when they enclose the whole reply, and a heading loses its marks but
    // keeps its words. An opening such as "Certainly" is dropped up to its colon, together with
    // the words between.
    const struct {
        QString Reply;
        QString Expected;
    } Cases[] = {
        {QStringLiteral("```text\nOur programme runs clubs.\n```"), QStringLiteral("Our programme runs clubs.")},
        {QStringLiteral("Here is the rewritten text: Our programme runs clubs."),
         QStringLiteral("Our programme runs clubs.")},
        {QStringLiteral("Sure! Here's a more formal version:\n\nOur programme runs clubs."),
         QStringLiteral("Our programme runs clubs.")},
        {QStringLiteral("Certainly the main risks are: floods and drought."), QStringLiteral("floods and drought.")},
        {QStringLiteral("## Summary\nOur programme runs clubs."), QStringLiteral("Summary\nOur programme runs clubs.")},
        {QStringLiteral("\u201COur programme runs clubs.\u201D"), QStringLiteral("Our programme runs clubs.")},
        {QStringLiteral("\"Our programme\" runs clubs."), QStringLiteral("\"Our programme\" runs clubs.")},
        {QString(), QString()},
    };
    for (const auto& Row : Cases) {
        EXPECT_EQ(QwenTextProviderProbe::postprocess_rewrite(Row.Reply), Row.Expected) << Row.Reply.toStdString();
    }
}

TEST(RewriteCleanUp, NumericFingerprints) {
    // Numbers are compared as text, with commas taken out and repeats counted: "1,200" equals
    // "1200", but "05" differs from "5" and "3 and 3" from "3". Currency signs, percent signs and
    // units play no part.
    const struct {
        QString Left;
        QString Right;
        bool IsEqual;
    } Cases[] = {
        {"We serve 1,200 families in 3 districts", "Across 3 districts we serve 1200 families", true},
        {"1,200", "1.200", false},
        {"05", "5", false},
        {"3,5", "35", true},
        {"\u0661\u0662\u0663 schools", "\u0661\u0662\u0663 schools", true},
        {"\u20B925 lakh, 40%", "25 and 40", true},
        {"3 and 3", "3", false},
    };
    for (const auto& Row : Cases) {
        EXPECT_EQ(numeric_fingerprint(Row.Left) == numeric_fingerprint(Row.Right), Row.IsEqual)
            << Row.Left.toStdString();
    }
    // The list is sorted as text, which puts "100" before "20"; this sorting is what lets numbers
    // change places in a rewrite.
    EXPECT_EQ(numeric_fingerprint(QStringLiteral("20 then 100, then 3.5")),
              (QStringList{QStringLiteral("100"), QStringLiteral("20"), QStringLiteral("3.5")}));
}

// A figure the rewrite adds, in words or digits, goes through the same check as a section
// draft's: marked to confirm unless the passage or the writer's facts state it.
TEST_F(SelectionRewrite, AFigureTheRewriteAddsIsMarkedToConfirmUnlessAFactStatesIt) {
    // The passage holds no digits and the reply gives its figure in words, so the number
    // comparison finds nothing changed and the figure check has to catch it.
    const QString Source = QStringLiteral("Many of the children in our clubs now study science every week.");
    const QString Reply = QStringLiteral("Forty percent of the children in our clubs now study science every week.");
    const struct {
        const char* Name;
        QStringList Facts;
        QString Expected;
        int FiguresToConfirm;
    } Cases[] = {
        {"no fact states it",
         {},
         QStringLiteral("[confirm: Forty percent] of the children in our clubs now study "
                        "science every week."),
         1},
        {"the writer's facts state it", {QStringLiteral("40% of the children study science.")}, Reply, 0},
    };
    for (const auto& Row : Cases) {
        Server.set_chat_text(Reply);
        Provider.set_document_texts(Row.Facts);
        EXPECT_EQ(rewrite(Source), polish_wording(Row.Expected)) << Row.Name;
        // The second row expects 0 after the first gave 1, so the count belongs to the latest
        // rewrite and is not a running total.
        EXPECT_EQ(Provider.figures_to_confirm(), Row.FiguresToConfirm) << Row.Name;
    }
}
