/*
 * Checks how the sentence checker spends its requests on the embedding model: sentences go out in
 * batches through prepare(), and later comparisons work from the vectors it has kept. A real text
 * provider talks to the stub server of the fixture, so the tests read the recorded requests rather
 * than the checker's internals. The first test follows the batches while the server answers; the
 * second makes the server fail and checks what still works afterwards.
 */
#include <gtest/gtest.h>

#include "platform/config.h"
#include "services/ai/ai_text_provider.h"
#include "services/quality/sentence_meaning.h"
#include "tests/support/ai_provider_fixture.h"

namespace {

class MeaningEmbeddings : public AiProviderTest {
protected:
    // Gives one string per embed request, its sentences joined with a bar, so a single list
    // comparison covers the number of requests, their order and the sentences in each.
    QStringList embed_inputs() const {
        QStringList Batches;
        for (const ModelServerStub::Request& Request : Server.requests()) {
            if (Request.Path == "/api/embed") {
                QStringList Input;
                const JsonValue Sent = parse_json_utf8(Request.Body).value(QStringLiteral("input"));
                for (const JsonValue& Item : Sent.items()) {
                    Input << Item.to_string();
                }
                Batches << Input.join(u'|');
            }
        }
        return Batches;
    }
};

const QString A = QStringLiteral("We train women farmers in organic composting.");
const QString B = QStringLiteral("Wells in the Khunti hamlets dry up by April.");
const QString C = QStringLiteral("Girls stay in school when the walk is short.");

TEST_F(MeaningEmbeddings, OneRequestPerPrepareWithOnlyNewSentences) {
    QwenTextProvider Provider(QString::fromLatin1(MODEL_TAG_SMALL));
    const std::unique_ptr<MeaningChecker> Checker =
        MeaningCheckerFactory::create([&Provider](const QStringList& Texts) { return Provider.embed(Texts); });
    auto* Embedding = dynamic_cast<EmbeddingMeaningChecker*>(Checker.get());
    ASSERT_NE(Embedding, nullptr);

    // The first call sends A and B: the short heading is left out and the repeated A goes once.
    // The second call finds A and B known and sends C. The third has nothing new, so it makes no
    // request at all.
    run_off_gui_thread([&] { Checker->prepare({A, QStringLiteral("Heading"), B, A}); });
    run_off_gui_thread([&] { Checker->prepare({B, C, A}); });
    run_off_gui_thread([&] { Checker->prepare({A, C}); });
    EXPECT_EQ(embed_inputs(), (QStringList{A + u'|' + B, C}));
    EXPECT_EQ(Embedding->cache_size(), 3);
    EXPECT_TRUE(Embedding->IsAvailable);

    // Comparisons answer from the cache and send nothing.
    const int Sent = Server.requests().size();
    // The last sentence has no vector, yet comparing it must not fetch one.
    for (const QString& Other : {B, C, QStringLiteral("A sentence that was never prepared here.")}) {
        Checker->is_same_meaning(A, Other);
    }
    Checker->drop_repeats(A + u' ' + B, {C});
    EXPECT_EQ(Server.requests().size(), Sent);
}

TEST_F(MeaningEmbeddings, AFailingServerMakesTheCheckerUnavailable) {
    QwenTextProvider Provider(QString::fromLatin1(MODEL_TAG_SMALL));
    EmbeddingMeaningChecker Checker([&Provider](const QStringList& Texts) { return Provider.embed(Texts); });
    run_off_gui_thread([&] { Checker.prepare({A, B}); });
    ASSERT_EQ(Checker.cache_size(), 2);

    Server.set_reply("POST", "/api/embed", ModelServerStub::json(500, "{}"));
    run_off_gui_thread([&] { Checker.prepare({C}); });
    EXPECT_FALSE(Checker.IsAvailable);
    // Counted after the failed request, which is therefore included. The next prepare() brings a
    // sentence without a vector, so an unchanged count shows that the checker has stopped asking.
    const int Sent = Server.count("POST", "/api/embed");
    run_off_gui_thread([&] { Checker.prepare({QStringLiteral("Masons repair the hand pumps of nine villages.")}); });
    EXPECT_EQ(Server.count("POST", "/api/embed"), Sent);
    // The vectors fetched before the failure still serve; the word rules decide the rest.
    EXPECT_EQ(Checker.cache_size(), 2);
    EXPECT_TRUE(Checker.is_same_meaning(A, QStringLiteral("Women farmers were trained in organic composting.")));
}

}  // namespace
