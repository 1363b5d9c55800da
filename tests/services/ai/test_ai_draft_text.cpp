// What reaches the page from a model's reply: the provider's whole section path against the
// stand-in model server, with the messy replies small models give.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QStringList>

#include "services/ai/ai_text_provider.h"
#include "services/profile/ngo_profile_ai.h"
#include "tests/support/ai_provider_fixture.h"
#include "utils/code_points.h"

namespace {

const QString SMALL = QString::fromLatin1(MODEL_TAG_SMALL);

class DraftText : public AiProviderTest {
protected:
    // The base fixture is set up before its Server is given a default reply. Replies queued by a
    // test are served ahead of that default, which answers once the queue is used up.
    void SetUp() override {
        AiProviderTest::SetUp();
        // Continuations come back empty: every row is exactly what its one reply made.
        Server.set_reply("POST", "/api/chat", ModelServerStub::chat(QString()));
    }

    // The provider is passed in so that a test can draft several sections with the same one and
    // read its counters afterwards. The lambda writes Result by reference and the value is
    // returned straight after, so this relies on run_off_gui_thread not returning before the work
    // is done.
    QString draft(QwenTextProvider& Provider, const QString& Section, const NGOProfile& Profile) {
        QString Result;
        run_off_gui_thread([&] { Result = Provider.generate_section(Section, Profile, sample_grant_call()); });
        return Result;
    }
};

// A profile whose sections need no top-up: each row's reply is the whole section.
NGOProfile short_section_profile() {
    NGOProfile Profile = sample_ngo_profile();
    // With the sample profile's own minimum, a reply of a sentence or two is topped up with
    // filler, which the batch test below depends on. Lowering it keeps that filler out of exact
    // comparisons.
    Profile.AIPreferences.MinWords = 10;
    return Profile;
}

// Splits at blank lines, trims each piece and drops the empty ones, so two paragraphs compare
// equal whatever whitespace surrounds them. A single line break does not split: a heading with
// text on the next line counts as one paragraph.
QStringList paragraphs_of(const QString& Text) {
    QStringList Paragraphs;
    for (const QString& Paragraph : Text.split(QStringLiteral("\n\n"))) {
        if (!Paragraph.trimmed().isEmpty()) {
            Paragraphs << Paragraph.trimmed();
        }
    }
    return Paragraphs;
}

}  // namespace

TEST_F(DraftText, MessyRepliesReachThePageAsProse) {
    const struct {
        const char* Name;
        QString Reply;
        QString Expected;
        // Equals the number of [confirm: ...] marks in Expected. The invented figures row has
        // three, for 45, 40% and the lakh amount, while 1,200 stays unmarked.
        int FiguresToConfirm;
    } Cases[] = {
        {"preamble and echoed heading",
         QStringLiteral("Sure! Here is the Methodology section for Asha Trust:\n\n**Methodology**\n\n"
                        "We run weekly science clubs for girls in Pune and Nashik. Local teachers lead each club "
                        "after school and keep a record of attendance."),
         QStringLiteral("We run weekly science clubs for girls in Pune and Nashik. Local teachers lead each club "
                        "after school and keep a record of attendance."),
         0},
        {"preamble and text on one line",
         QStringLiteral("Here is the section: weekly science clubs for girls in Pune and Nashik are led by local "
                        "teachers after school."),
         QStringLiteral("Weekly science clubs for girls in Pune and Nashik are led by local teachers after school."),
         0},
        {"bold name first, named twice",
         QStringLiteral("**Asha Trust** will implement the project in Pune and Nashik through weekly science "
                        "clubs. Asha Trust has already trained 1,200 girls and has built a network of teachers."),
         QStringLiteral("**Asha Trust** will implement the project in Pune and Nashik through weekly science "
                        "clubs. We have already trained 1,200 girls and have built a network of teachers."),
         0},
        {"bold name alone on its line",
         QStringLiteral("**Asha Trust**\nwill implement the project in Pune and Nashik through weekly science "
                        "clubs led by local teachers."),
         QStringLiteral("**Asha Trust** will implement the project in Pune and Nashik through weekly science "
                        "clubs led by local teachers."),
         0},
        {"sign-off in mid-text",
         QStringLiteral("We run weekly science clubs for girls in Pune and Nashik. Thank you for considering our "
                        "proposal! Field staff review attendance records with parents every month."),
         QStringLiteral("We run weekly science clubs for girls in Pune and Nashik. Field staff review attendance "
                        "records with parents every month."),
         0},
        {"as an AI",
         QStringLiteral("Note: As an AI language model, I cannot verify local facts.\nWe run weekly science clubs "
                        "for girls in Pune and Nashik. Field staff review attendance with parents every month.\n\n"
                        "I hope this helps! Let me know if you want changes."),
         QStringLiteral("We run weekly science clubs for girls in Pune and Nashik. Field staff review attendance "
                        "with parents every month."),
         0},
        {"Markdown table between prose",
         QStringLiteral("Each district has its own team.\n| District | Lead | Meets |\n|:---|---|---:|\n"
                        "| Pune | Field officer | Weekly |\n| **Nashik** | Teacher mentor | Monthly |\n"
                        "Teams share their notes with parents."),
         QStringLiteral("Each district has its own team.\n\n| District | Lead | Meets |\n| --- | --- | --- |\n"
                        "| Pune | Field officer | Weekly |\n| **Nashik** | Teacher mentor | Monthly |\n\n"
                        "Teams share their notes with parents."),
         0},
        {"ragged table rows",
         QStringLiteral("Clubs run in two districts.\n\nDistrict | Lead\n---|---\n| Pune |\n"
                        "| Nashik | Teacher mentor | Weekly |"),
         QStringLiteral("Clubs run in two districts.\n\n| District | Lead | |\n| --- | --- | --- |\n| Pune | | |\n"
                        "| Nashik | Teacher mentor | Weekly |"),
         0},
        {"table rows without a rule line",
         QStringLiteral("Clubs meet on a fixed day.\n| Pune | Weekly |\n| Nashik | Monthly |"),
         QStringLiteral("Clubs meet on a fixed day.\n\n| --- | --- |\n| Pune | Weekly |\n| Nashik | Monthly |"), 0},
        {"invented figures",
         QStringLiteral("We will reach 45 villages and cut dropout by 40% on a budget of \u20B918 lakh, building on "
                        "the 1,200 girls we already teach."),
         QStringLiteral("We will reach [confirm: 45] villages and cut dropout by [confirm: 40%] on a budget of "
                        "[confirm: \u20B918 lakh], building on the 1,200 girls we already teach."),
         3},
    };
    const NGOProfile Profile = short_section_profile();
    for (const auto& Row : Cases) {
        Server.queue_replies("POST", "/api/chat", {ModelServerStub::chat(Row.Reply)});
        // A new provider for each row, because several rows share the sentence about weekly
        // science clubs in Pune and Nashik. A provider kept across rows could drop it as a repeat
        // within one batch, and figures could carry over too.
        QwenTextProvider Provider(SMALL);
        // Compared in full, blank lines and table spacing included; std::string makes a failure
        // print as readable text.
        EXPECT_EQ(draft(Provider, QStringLiteral("Methodology"), Profile).toStdString(), Row.Expected.toStdString())
            << Row.Name;
        EXPECT_EQ(Provider.figures_to_confirm(), Row.FiguresToConfirm) << Row.Name;
    }
}

// The queued replies are dealt out in order. The first section takes the opening and the empty
// continuation, so the second section starts on the third reply. If the first section made one
// request more or fewer, the second would be drafted from the wrong reply.
TEST_F(DraftText, ABatchNeverRepeatsAParagraphOrASentence) {
    // Short replies: both sections are topped up from the same filler, and the second
    // reply repeats the first's opening sentence.
    const QString Opening =
        QStringLiteral("We run weekly science clubs for girls in Pune and Nashik, led by local teachers.");
    // An empty continuation ends a section's requests.
    Server.queue_replies("POST", "/api/chat",
                         {ModelServerStub::chat(Opening), ModelServerStub::chat(QString()),
                          ModelServerStub::chat(Opening + QStringLiteral(" Parents join a review every term."))});
    const NGOProfile Profile = sample_ngo_profile();
    // One provider drafts both sections, since the rule under test spans a batch. The sample
    // profile keeps its own minimum length here, so both short replies need topping up.
    QwenTextProvider Provider(SMALL);
    const QString First = draft(Provider, QStringLiteral("Methodology"), Profile);
    // What the queue hands over: the document as it stands with the first section placed.
    Provider.set_document_texts({QStringLiteral("Methodology\n") + First});
    const QString Second = draft(Provider, QStringLiteral("Sustainability"), Profile);

    const QStringList FirstParagraphs = paragraphs_of(First);
    // Fatal on purpose: with only one paragraph in the first section, no filler was added and the
    // loop below would prove little about repeats.
    ASSERT_GT(FirstParagraphs.size(), 1);  // the filler was used
    for (const QString& Paragraph : paragraphs_of(Second)) {
        EXPECT_FALSE(FirstParagraphs.contains(Paragraph)) << Paragraph.toStdString();
    }
    // Needed beside the paragraph check: a paragraph made of the old opening and a new sentence
    // differs from every earlier paragraph, yet still repeats a sentence.
    EXPECT_FALSE(Second.contains(QStringLiteral("science clubs")));
    // The second reply was the opening followed by this sentence, so once the repeat is removed
    // the section must begin here, with no stray space or line break left in front.
    EXPECT_TRUE(Second.startsWith(QStringLiteral("Parents join a review every term."))) << Second.toStdString();
    EXPECT_FALSE((First + Second).contains(QStringLiteral("part of the proposal"), Qt::CaseInsensitive));
}

// The two figures part ways. The lakh amount stands plainly in the budget text and passes
// unmarked, but 45 appears in the document only inside a [confirm: ...] mark, which is no evidence
// for it. Without that distinction, an unconfirmed figure would become approved simply by being
// placed in the document once.
TEST_F(DraftText, FiguresTheProposalAlreadyHoldsNeedNoConfirming) {
    Server.queue_replies(
        "POST", "/api/chat",
        {ModelServerStub::chat(
            QStringLiteral("We will spend \u20B918 lakh over three years to reach 45 villages in Pune and Nashik."))});
    QwenTextProvider Provider(SMALL);
    // The budget table and an earlier draft's figure still waiting for the writer.
    Provider.set_document_texts({QStringLiteral("Budget\nTotal\t\u20B918 lakh"),
                                 QStringLiteral("Summary\nWe work in [confirm: 45] villages.")});
    EXPECT_EQ(draft(Provider, QStringLiteral("Methodology"), short_section_profile()),
              QStringLiteral("We will spend \u20B918 lakh over three years to reach [confirm: 45] villages in Pune and "
                             "Nashik."));
    // Counts 45 alone; the approved lakh amount adds nothing, nor does "three years", written in
    // words.
    EXPECT_EQ(Provider.figures_to_confirm(), 1);
}

// Figures are approved by the writer's facts alone, number and unit together: never by the
// numbers of the program's own instructions ("aim for about 250 words", "3-5 sentences"),
// nor by the same number with another unit or none ("Page 20 of 30").
TEST_F(DraftText, FiguresAreApprovedByFactsNeverByTheProgramsInstructions) {
    NGOProfile Profile = short_section_profile();
    // Chosen to equal the household figure in the reply, so a check that also accepted numbers
    // from the prompt would let 250 through. The upper sentence limit of 5 collides with "5ha" in
    // the same way.
    Profile.AIPreferences.TargetWords = 250;
    Profile.AIPreferences.MinSentencesPerParagraph = 3;
    Profile.AIPreferences.MaxSentencesPerParagraph = 5;
    // Units are written against the number here, "5ha" and "20km", while the approving text in the
    // second case has "5 ha" and "20 km". The spacing must not matter, but the unit must: "Page 20
    // of 30" does not approve "20km".
    const QString Reply =
        QStringLiteral("We serve 250 households, restored 5ha of forest and laid 20km of pipe in Pune and Nashik.");
    const struct {
        const char* Name;
        QStringList DocumentTexts;
        QString Expected;
        int FiguresToConfirm;
    } Cases[] = {
        {"only the instructions and a page number hold the numbers",
         {QStringLiteral("Page 20 of 30")},
         QStringLiteral("We serve [confirm: 250] households, restored [confirm: 5ha] of forest and laid "
                        "[confirm: 20km] of pipe in Pune and Nashik."),
         3},
        {"the writer's text states them with their units",
         {QStringLiteral("Background\nWe reach 250 households. The pipeline runs 20 km; 5 ha were restored.")},
         Reply,
         0},
    };
    for (const auto& Row : Cases) {
        // The server keeps its request log across rows, so the current length marks where this
        // row's requests begin.
        const qsizetype Before = Server.requests().size();
        Server.queue_replies("POST", "/api/chat", {ModelServerStub::chat(Reply)});
        QwenTextProvider Provider(SMALL);
        // Must come before the draft, as these texts are what the reply's figures are checked
        // against.
        Provider.set_document_texts(Row.DocumentTexts);
        EXPECT_EQ(draft(Provider, QStringLiteral("Methodology"), Profile), Row.Expected) << Row.Name;
        EXPECT_EQ(Provider.figures_to_confirm(), Row.FiguresToConfirm) << Row.Name;
        // The instructions did carry the numbers.
        QByteArray Asked;
        // Joins the bodies of this row's chat requests only; requests to other paths add nothing.
        for (const auto& Each : Server.requests().mid(Before)) {
            Asked += Each.Path == "/api/chat" ? Each.Body : QByteArray();
        }
        // Guards the test itself. If the prompt stopped carrying these numbers, the first case
        // would still pass but would no longer show that instructions approve nothing.
        EXPECT_TRUE(Asked.contains("about 250") && Asked.contains("3-5 sentences")) << Row.Name;
    }
}

// A reply longer than a section may be is cut after its last whole sentence within the
// limit: a full stop inside a figure ("74.5") that the limit falls just after ends none.
TEST_F(DraftText, AnOverlongReplyIsCutAfterAWholeSentence) {
    // Varying the place and numbering each girl makes every sentence different, so the removal of
    // repeated sentences cannot shorten the reply.
    const QStringList Places{QStringLiteral("Mulshi"), QStringLiteral("Velhe"),  QStringLiteral("Bhor"),
                             QStringLiteral("Maval"),  QStringLiteral("Junnar"), QStringLiteral("Ambegaon")};
    QString Reply;
    // Stops at the first length within 200 characters of the limit. A sentence is about 70
    // characters long, so some 130 remain, enough for the 51 of Last, and the padding count below
    // stays positive.
    for (int Index = 0; code_point_count(Reply) < MAX_OUTPUT_CHARS - 200; ++Index) {
        Reply += QStringLiteral("Mentors in %1 visit girl number %2 at home before each term. ")
                     .arg(Places[Index % Places.size()])
                     .arg(Index + 1);
    }
    const QString Last = QStringLiteral("In the pilot schools attendance rose from 61 to 74.");
    // The padding puts the final full stop of Last exactly at the limit. Subtracting size() from a
    // code point count works because Last is plain ASCII, one unit to a character.
    Reply += QString(MAX_OUTPUT_CHARS - code_point_count(Reply) - Last.size(), u' ');
    // Continues the figure past the limit, so the whole text reads "74.5 percent" while the part
    // within the limit ends in "74.", which looks like the end of a sentence.
    Reply += Last + QStringLiteral("5 percent, and parents now join the review every term.");
    // Checks the construction before anything is drafted: if the cut did not fall right after
    // "74.", the expectations below would pass or fail for another reason.
    ASSERT_EQ(Reply.left(MAX_OUTPUT_CHARS).right(3), QStringLiteral("74."));
    Server.queue_replies("POST", "/api/chat", {ModelServerStub::chat(Reply)});
    QwenTextProvider Provider(SMALL);
    const QString Draft = draft(Provider, QStringLiteral("Methodology"), short_section_profile());
    // The sentence holding the figure is unfinished at the limit, so all of it has to go, not just
    // the part after the full stop.
    EXPECT_FALSE(Draft.contains(QStringLiteral("attendance rose"))) << Draft.right(200).toStdString();
    // The cut falls back to the last complete mentor sentence, and the run of padding spaces after
    // it is gone as well.
    EXPECT_TRUE(Draft.endsWith(QStringLiteral("before each term."))) << Draft.right(200).toStdString();
}

// A streamed draft that runs past what a section takes is cut there and then: what follows
// is not waited for (here the model goes on without end), and the length is told.
TEST_F(DraftText, AStreamedDraftPastTheSectionLimitIsCutWhenItGetsThere) {
    QStringList Pieces;
    // Goes 2000 characters past the limit, so the limit is reached while pieces are still arriving
    // and not only at the stalled end of the stream.
    for (int Index = 0; Pieces.join(QString()).size() < MAX_OUTPUT_CHARS + 2000; ++Index) {
        Pieces << QStringLiteral("Mentors in Pune visit girl number %1 at home before each term. ").arg(Index + 1);
    }
    Server.queue_replies("POST", "/api/chat",
                         {ModelServerStub::streamed_chat(Pieces, QStringLiteral("stop"), 0, /*IsStalled=*/true)});
    QwenTextProvider Provider(SMALL);
    QElapsedTimer Clock;
    Clock.start();
    const QString Draft = draft(Provider, QStringLiteral("Methodology"), short_section_profile());
    // Measured after the draft has returned, so it tells a cut made at the limit from a long wait
    // on the stalled stream that was finally given up.
    EXPECT_LT(Clock.elapsed(), 30000);
    // Breaking off the stream early must not be taken for a failed server: the section still
    // counts as the model's own.
    EXPECT_FALSE(Provider.last_section_origin().IsOffline);
    EXPECT_TRUE(Draft.endsWith(QStringLiteral("before each term."))) << Draft.right(200).toStdString();
    // Measured on the finished draft in code points, the unit the limit is counted in, after the
    // text has been trimmed back to a whole sentence.
    EXPECT_LE(code_point_count(Draft), MAX_OUTPUT_CHARS);
    // Checks only that a length was recorded, not which one.
    EXPECT_TRUE(Provider.last_long_reply_chars().has_value());
}
