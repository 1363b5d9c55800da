/*
 * Drives the model provider against a stub server and checks each request's body, the reply handed
 * back, the failure kept for the writer, the log code and the state of the model runtime. Calls
 * run on a worker thread; where a test has to act during a call, it starts its own thread and
 * waits until the request has arrived. The manager is shared by the providers of a test, so a
 * failed call through one shows in the state seen by the next. Later tests cover embeddings, with
 * their step from one batch to single requests, and the factory's choice between the models and
 * the offline provider.
 */
#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QSignalSpy>
#include <thread>

#include "platform/config.h"
#include "platform/secure_http.h"
#include "services/ai/ai_content_guard.h"
#include "services/ai/ai_text_provider.h"
#include "services/quality/import_output_check.h"
#include "tests/support/ai_provider_fixture.h"
#include "tests/support/qwen_text_provider_probe.h"

namespace {

const QString SMALL = QString::fromLatin1(MODEL_TAG_SMALL);
const QString LARGE = QString::fromLatin1(MODEL_TAG_LARGE);

// The empty subclasses share one fixture and only give each group of tests its own suite name.
class ChatCalls : public AiProviderTest {};
class Embeddings : public AiProviderTest {};
class ProviderFactory : public AiProviderTest {};

// Keeps the members in the order they were written, so comparing the list also fails on a changed
// order or an additional key.
QStringList member_names(const JsonValue& Object) {
    QStringList Names;
    for (const JsonValue::Member& Member : Object.members()) {
        Names.append(Member.first);
    }
    return Names;
}

// No value means that the call failed, whereas an empty string is a reply that had no text; the
// tests depend on telling the two apart.
std::optional<QString> chat(QwenTextProvider& Provider, const QwenTextProvider::ChatOptions& Options = {},
                            const QString& System = QStringLiteral("System."),
                            const QString& User = QStringLiteral("User.")) {
    std::optional<QString> Reply;
    run_off_gui_thread([&] { Reply = Provider.chat(System, User, Options); });
    return Reply;
}

AIWritingPreferences preferences(const QString& Creativity, bool LockSeed = false, qint64 Seed = 0) {
    AIWritingPreferences Result;
    Result.Creativity = Creativity;
    Result.LockSeed = LockSeed;
    Result.Seed = Seed;
    return Result;
}

}  // namespace

TEST_F(ChatCalls, BodyKeysInOrderWithTheLiveWindow) {
    QwenTextProvider Provider(SMALL);
    Server.set_chat_text(QStringLiteral("Model text."));
    EXPECT_EQ(chat(Provider), QStringLiteral("Model text."));

    // Medium alone gives 0.45 and asking again raises it to 0.6, so the second body shows that the
    // preferences and the regenerate flag both reach the request.
    QwenTextProvider::ChatOptions Locked;
    Locked.Preferences = preferences(QStringLiteral("Medium"), true, 42);
    Locked.IsRegenerate = true;
    Locked.NumPredict = 600;
    chat(Provider, Locked);

    const QList<JsonValue> Bodies = chat_bodies();
    ASSERT_EQ(Bodies.size(), 2);
    EXPECT_EQ(member_names(Bodies[0]), (QStringList{"model", "stream", "messages", "options", "keep_alive"}));
    EXPECT_EQ(Bodies[0].value("model").to_string(), SMALL);
    // The default of false makes a missing "stream" key fail here as well.
    EXPECT_TRUE(Bodies[0].value("stream").to_bool(false));
    EXPECT_EQ(Bodies[0].value("keep_alive").to_string(), QStringLiteral("5m"));
    const JsonValue::Array Messages = Bodies[0].value("messages").items();
    ASSERT_EQ(Messages.size(), 2);
    EXPECT_EQ(member_names(Messages[0]), (QStringList{"role", "content"}));
    EXPECT_EQ(Messages[0].value("role").to_string(), QStringLiteral("system"));
    EXPECT_EQ(Messages[0].value("content").to_string(), QStringLiteral("System."));
    EXPECT_EQ(Messages[1].value("role").to_string(), QStringLiteral("user"));

    const JsonValue Options = Bodies[0].value("options");
    EXPECT_EQ(member_names(Options), (QStringList{"temperature", "num_predict", "num_ctx", "num_thread"}));
    EXPECT_DOUBLE_EQ(Options.value("temperature").to_double(), 0.3);
    // 900 is the reply budget when the options name none. The short prompt leaves ample room in
    // the window of 2048, so the budget is sent unreduced.
    EXPECT_EQ(Options.value("num_predict").to_int(), 900);
    EXPECT_EQ(Options.value("num_ctx").to_int(), 2048);  // 8000 MB free
    EXPECT_EQ(Options.value("num_thread").to_int(),
              num_thread_for(static_cast<int>(std::thread::hardware_concurrency())));

    const JsonValue LockedOptions = Bodies[1].value("options");
    // The seed key appears only in the locked call, and after the other options; the first body
    // had none at all.
    EXPECT_EQ(member_names(LockedOptions),
              (QStringList{"temperature", "num_predict", "num_ctx", "num_thread", "seed"}));
    EXPECT_DOUBLE_EQ(LockedOptions.value("temperature").to_double(), 0.6);
    EXPECT_EQ(LockedOptions.value("num_predict").to_int(), 600);
    EXPECT_EQ(LockedOptions.value("seed").to_int(), 42);
    EXPECT_TRUE(ai_log_codes().isEmpty());
}

TEST(ChatSettings, TemperatureTable) {
    const std::optional<AIWritingPreferences> None;
    AIWritingPreferences SectionHigh = preferences(QStringLiteral("Low"));
    // The section rule says High while the general level stays Low, so the result shows which of
    // the two was used.
    SectionHigh.SectionRules = {SectionRule{QStringLiteral("Budget"), QString(), 0, QString(), QStringLiteral("High")}};
    // The expected values follow three steps. The level gives 0.3, 0.45 or 0.6, with 0.3 for none
    // or an unknown one. Asking again gives the larger of 0.6 and the level plus 0.15: Low becomes
    // 0.6, High 0.75. Last, Floor can raise the result but not lower it, so 0.4 lifts Low to 0.4
    // and leaves High at 0.6.
    const struct {
        const char* Name;
        std::optional<AIWritingPreferences> Preferences;
        QString Section;
        bool IsRegenerate;
        double Floor;
        double Expected;
    } Cases[] = {
        {"no preferences", None, {}, false, 0.0, 0.3},
        {"no preferences, regenerate", None, {}, true, 0.0, 0.6},
        {"Low", preferences("Low"), {}, false, 0.0, 0.3},
        {"Low, regenerate", preferences("Low"), {}, true, 0.0, 0.6},
        {"Medium", preferences("Medium"), {}, false, 0.0, 0.45},
        {"Medium, regenerate", preferences("Medium"), {}, true, 0.0, 0.6},
        {"High", preferences("High"), {}, false, 0.0, 0.6},
        {"High, regenerate", preferences("High"), {}, true, 0.0, 0.75},
        {"unknown level", preferences("Wild"), {}, false, 0.0, 0.3},
        {"unknown level, regenerate", preferences("Wild"), {}, true, 0.0, 0.6},
        {"section level with a section name", SectionHigh, QStringLiteral("Budget"), false, 0.0, 0.6},
        {"section level ignored without one", SectionHigh, {}, false, 0.0, 0.3},
        {"rewrite floor over Low", preferences("Low"), {}, false, 0.4, 0.4},
        {"rewrite floor under High", preferences("High"), {}, false, 0.4, 0.6},
        {"completion at 0.2 keeps the default", None, {}, false, 0.2, 0.3},
        {"completion at 0.55", None, {}, false, 0.55, 0.55},
    };
    for (const auto& Row : Cases) {
        EXPECT_DOUBLE_EQ(
            QwenTextProviderProbe::resolve_temperature(Row.Preferences, Row.Section, Row.IsRegenerate, Row.Floor),
            Row.Expected)
            << Row.Name;
    }
}

TEST(ChatSettings, SeedAndThreadTables) {
    EXPECT_EQ(QwenTextProviderProbe::resolve_seed(std::nullopt, false), std::nullopt);
    EXPECT_EQ(QwenTextProviderProbe::resolve_seed(preferences("Low"), false), std::nullopt);
    // A locked seed of 0 is raised to 1, the lower end of the range that the drawn seeds below
    // keep to as well.
    EXPECT_EQ(QwenTextProviderProbe::resolve_seed(preferences("Low", true, 0), false), 1);
    EXPECT_EQ(QwenTextProviderProbe::resolve_seed(preferences("Low", true, 42), false), 42);
    // A locked seed also holds when the writer asks again; only an unlocked regenerate draws a new
    // one.
    EXPECT_EQ(QwenTextProviderProbe::resolve_seed(preferences("Low", true, 42), true), 42);
    // The draws are random, so just their range is fixed, and that 20 of them are not all the
    // same.
    QSet<qint64> Seeds;
    for (int Index = 0; Index < 20; ++Index) {
        const std::optional<qint64> Seed = QwenTextProviderProbe::resolve_seed(std::nullopt, true);
        ASSERT_TRUE(Seed.has_value());
        EXPECT_GE(*Seed, 1);
        EXPECT_LE(*Seed, 2000000000);
        Seeds.insert(*Seed);
    }
    EXPECT_GT(Seeds.size(), 1);

    // One hardware thread is left free, with at least one used: 8 gives 7 and 1 gives 1. The row
    // with 0 matters because hardware_concurrency may return 0 when it cannot tell.
    const int Threads[][2] = {{1, 1}, {2, 1}, {8, 7}, {0, 1}};
    for (const auto& Row : Threads) {
        EXPECT_EQ(num_thread_for(Row[0]), Row[1]) << Row[0];
    }
}

TEST_F(ChatCalls, TimeOutGrowsWithTheModelAndTheCallsInFlight) {
    EXPECT_DOUBLE_EQ(chat_timeout_seconds(), 150.0);
    use_manager(LARGE);
    EXPECT_DOUBLE_EQ(chat_timeout_seconds(), 450.0);
    {
        // Each object counts as a call until its scope closes. The base wait is multiplied by the
        // calls in flight, with none treated as one: 450 stays 450 for the first, then becomes 900
        // and 1350. The wait for the first words grows likewise, from 180 to 360.
        InFlightCall First;
        EXPECT_DOUBLE_EQ(chat_timeout_seconds(), 450.0);
        InFlightCall Second;
        EXPECT_EQ(ai_text_provider::_requests_in_flight(), 2);
        EXPECT_DOUBLE_EQ(chat_timeout_seconds(), 900.0);
        EXPECT_DOUBLE_EQ(first_words_timeout_seconds(), 360.0);
        InFlightCall Third;
        EXPECT_DOUBLE_EQ(chat_timeout_seconds(), 1350.0);
    }
    EXPECT_DOUBLE_EQ(first_words_timeout_seconds(), 180.0);
    EXPECT_EQ(ai_text_provider::_requests_in_flight(), 0);

    // A call counts itself while its request waits, and leaves the count afterwards.
    ModelServerStub::Reply Slow = ModelServerStub::chat(QStringLiteral("Late."));
    // The delay keeps the call waiting long enough for this thread to read the count while the
    // request is open.
    Slow.DelayMs = 600;
    Server.set_reply("POST", "/api/chat", Slow);
    QwenTextProvider Provider(LARGE);
    // Uses a thread of its own because run_off_gui_thread would return only after the call, when
    // the count has already dropped.
    std::thread Worker([&] { Provider.chat(QStringLiteral("S"), QStringLiteral("U"), {}); });
    ASSERT_TRUE(Server.wait_for_request("POST", "/api/chat", 5000));
    EXPECT_EQ(ai_text_provider::_requests_in_flight(), 1);
    Worker.join();
    EXPECT_EQ(ai_text_provider::_requests_in_flight(), 0);
}

TEST_F(ChatCalls, TheReplyAlwaysFitsTheWindow) {
    set_free_ram_mb(3000);  // the reduced window of 1024 tokens
    QwenTextProvider Provider(SMALL);
    const QString System(2400, QLatin1Char('s'));  // 600 tokens
    const QString User(400, QLatin1Char('u'));     // 100 tokens
    EXPECT_TRUE(chat(Provider, {}, System, User).has_value());
    ASSERT_EQ(chat_bodies().size(), 1);
    const JsonValue Options = chat_bodies()[0].value("options");
    EXPECT_EQ(Options.value("num_ctx").to_int(), 1024);
    // Four characters count as one token and 64 tokens are held back as a margin. This leaves 260
    // of the usual 900 for the reply, and the request must ask for no more than that.
    EXPECT_EQ(Options.value("num_predict").to_int(), 1024 - 600 - 100 - 64);

    // Fewer than 64 tokens left: nothing is sent and the call fails.
    EXPECT_EQ(chat(Provider, {}, QString(3400, QLatin1Char('s')), User), std::nullopt);
    EXPECT_EQ(chat_bodies().size(), 1);
    // The first call had its reply shortened without a log line, so this entry comes from the
    // second: 850 and 100 prompt tokens plus the margin leave 10 of 1024, below the least reply of
    // 64.
    EXPECT_EQ(ai_log_codes(), QStringList{QStringLiteral("chat_failed:ContextFull")});
}

TEST_F(ChatCalls, FailuresGiveNoneLogTheirKindAndKeepTheServersMessage) {
    const QString Memory = QStringLiteral("model requires more system memory (5.6 GiB) than is available (2.1 GiB)");
    // A stream line with some text and done set to false. Rows that use it show that text already
    // received is dropped when the stream then fails.
    const QByteArray Piece = R"({"message":{"role":"assistant","content":"We train"},"done":false})";
    // Codes and Failure are separate results: a 404 and a 500 log the same HTTPError, but the
    // writer is told of a missing model in one case and a server error in the other. A reply
    // without a message or content fails without a log line, with a default AiFailure, while empty
    // content is a valid reply and no failure.
    const struct {
        const char* Name;
        ModelServerStub::Reply Answer;
        std::optional<QString> Result;
        QStringList Codes;
        std::optional<AiFailure> Failure;
    } Cases[] = {
        {"error with a message",
         ModelServerStub::error(500, Memory),
         std::nullopt,
         {"chat_failed:HTTPError"},
         AiFailure{AiFailureKind::ServerError, Memory}},
        {"error without a body",
         ModelServerStub::json(500, ""),
         std::nullopt,
         {"chat_failed:HTTPError"},
         AiFailure{AiFailureKind::ServerError, "HTTP Error 500"}},
        {"model not found",
         ModelServerStub::error(404, "model 'qwen2.5:0.5b' not found"),
         std::nullopt,
         {"chat_failed:HTTPError"},
         AiFailure{AiFailureKind::ModelMissing, "model 'qwen2.5:0.5b' not found"}},
        {"error in the stream",
         ModelServerStub::stream({Piece, R"({"error":"an error was encountered while running the model"})"}),
         std::nullopt,
         {"chat_failed:ServerError"},
         AiFailure{AiFailureKind::ServerError, "an error was encountered while running the model"}},
        {"not JSON",
         ModelServerStub::json(200, "{not json"),
         std::nullopt,
         {"chat_failed:JSONDecodeError"},
         AiFailure{AiFailureKind::ReplyUnreadable, {}}},
        {"not UTF-8",
         ModelServerStub::json(200, "{\"message\":{\"content\":\"\xff\"}}"),
         std::nullopt,
         {"chat_failed:UnicodeDecodeError"},
         AiFailure{AiFailureKind::ReplyUnreadable, "The reply is not UTF-8."}},
        {"broken off before done",
         ModelServerStub::stream({Piece}),
         std::nullopt,
         {"chat_failed:IncompleteReply"},
         AiFailure{AiFailureKind::BrokenOff, "The reply broke off before its end."}},
        {"no message", ModelServerStub::json(200, R"({"done":true})"), std::nullopt, {}, AiFailure{}},
        {"no content",
         ModelServerStub::json(200, R"({"message":{"role":"assistant"},"done":true})"),
         std::nullopt,
         {},
         AiFailure{}},
        {"empty content", ModelServerStub::chat(QString()), QString(""), {}, std::nullopt},
    };
    // One provider serves all the rows, so the last row also shows that a good call clears the
    // failure left by the one before.
    QwenTextProvider Provider(SMALL);
    for (const auto& Row : Cases) {
        QFile::remove(ai_log_file());
        Server.set_reply("POST", "/api/chat", Row.Answer);
        const std::optional<QString> Result = chat(Provider);
        EXPECT_EQ(Result, Row.Result) << Row.Name;
        EXPECT_EQ(ai_log_codes(), Row.Codes) << Row.Name;
        EXPECT_EQ(Provider.last_chat().Failure, Row.Failure) << Row.Name;
        EXPECT_FALSE(Provider.last_chat().IsCut) << Row.Name;
    }
    EXPECT_EQ(ai_text_provider::_requests_in_flight(), 0);
    // The writer reads the server's own words.
    EXPECT_EQ(failure_text({AiFailureKind::ServerError, Memory}),
              QStringLiteral("The AI model answered with an error (\u201C") + Memory + QStringLiteral("\u201D)"));
}

TEST_F(ChatCalls, RepliesStreamInAndOnlySilenceEndsThem) {
    QwenTextProvider Provider(SMALL);
    QwenTextProvider::ChatOptions Options;
    Options.IdleTimeoutSeconds = 2;
    QStringList SoFar;
    // The callback receives the whole text so far and not just the new piece, which is why the
    // last entry equals the full reply.
    Options.OnPartialText = [&SoFar](const QString& Text) { SoFar.append(Text); };

    // Eight pieces 400 ms apart: the whole reply takes longer than the idle time-out, and
    // the text so far grows piece by piece.
    const QStringList Pieces{"We ", "train ", "teachers ", "in ", "Pune ", "and ", "Nashik", "."};
    Server.set_reply("POST", "/api/chat", ModelServerStub::streamed_chat(Pieces, "stop", 400));
    QElapsedTimer Clock;
    Clock.start();
    EXPECT_EQ(chat(Provider, Options), QStringLiteral("We train teachers in Pune and Nashik."));
    // Eight pieces have seven gaps of 400 ms, so the reply takes at least 2.8 seconds. That is
    // beyond the idle limit of 2 seconds and proves that the limit starts again with each piece.
    EXPECT_GE(Clock.elapsed(), 2800);
    EXPECT_EQ(SoFar.size(), Pieces.size());
    EXPECT_EQ(SoFar.first(), QStringLiteral("We "));
    EXPECT_EQ(SoFar.last(), QStringLiteral("We train teachers in Pune and Nashik."));

    // Two pieces, then silence: the request ends after the idle time-out (the transfer's
    // speed is sampled over a few seconds, so it ends a few seconds later) with what the
    // writer is told, and the runtime's state is kept (a slow model is not a missing one).
    manager().ensure_ready();
    // The final argument stalls the stream: the pieces are sent, then the connection stays open
    // without an end.
    Server.set_reply("POST", "/api/chat", ModelServerStub::streamed_chat({"We ", "train"}, "stop", 0, true));
    Clock.restart();
    EXPECT_EQ(chat(Provider, Options), std::nullopt);
    EXPECT_LT(Clock.elapsed(), 20000);
    ASSERT_TRUE(Provider.last_chat().Failure.has_value());
    EXPECT_EQ(Provider.last_chat().Failure->Kind, AiFailureKind::TimedOut);
    EXPECT_EQ(ai_log_codes(), QStringList{QStringLiteral("chat_failed:TimeoutError")});
    // The state was READY before the call and has to stay so; a time-out must not make the runtime
    // look missing.
    EXPECT_EQ(manager().state(), AiModelState::READY);
}

// The first words have a shorter wait of their own than the words after them: a model that
// never begins is told as such, and a slow one that has begun is not cut short by it.
TEST_F(ChatCalls, AModelThatDoesNotBeginIsToldBeforeTheWaitBetweenWordsRunsOut) {
    QwenTextProvider Provider(SMALL);
    QwenTextProvider::ChatOptions Options;
    // The limits are far apart on purpose: the stub holds its reply back for 30 seconds, so an end
    // as NotStarted can come only from the 2 second limit and not from the 60 second one.
    Options.IdleTimeoutSeconds = 60;
    Options.FirstWordsTimeoutSeconds = 2;
    ModelServerStub::Reply Silent = ModelServerStub::chat(QStringLiteral("Too late."));
    Silent.DelayMs = 30000;
    manager().ensure_ready();
    Server.set_reply("POST", "/api/chat", Silent);
    EXPECT_EQ(chat(Provider, Options), std::nullopt);
    ASSERT_TRUE(Provider.last_chat().Failure.has_value());
    EXPECT_EQ(Provider.last_chat().Failure->Kind, AiFailureKind::NotStarted);
    EXPECT_EQ(failure_text(*Provider.last_chat().Failure),
              QStringLiteral(
                  "The AI model did not start to answer in time; it may still be loading, so try again in a minute"));
    // Both kinds of time-out log this same code; only the failure's kind separates a model that
    // did not begin from one that stopped midway.
    EXPECT_EQ(ai_log_codes(), QStringList{QStringLiteral("chat_failed:TimeoutError")});
    // A model slow to begin is not a missing one.
    EXPECT_EQ(manager().state(), AiModelState::READY);

    // Begun in time, then slower between words than the first words may take in all.
    Server.set_reply("POST", "/api/chat",
                     ModelServerStub::streamed_chat({"We ", "train ", "teachers", "."}, "stop", 1200));
    // Three gaps of 1.2 seconds add up to 3.6, more than the 2 seconds allowed for the first
    // words, though no single gap reaches it. The reply must come through whole, so that limit
    // cannot be running over the full reply.
    EXPECT_EQ(chat(Provider, Options), QStringLiteral("We train teachers."));
    EXPECT_FALSE(Provider.last_chat().Failure.has_value());
}

// The wait between words starts with the reply's first line: before it only the first
// words' own limit runs, so a model that thinks long before it begins is answered, and one
// that falls silent after its first words is still told within the wait between words.
TEST_F(ChatCalls, TheWaitBetweenWordsStartsWithTheFirstLine) {
    QwenTextProvider Provider(SMALL);
    // Set on the provider and much shorter than both limits in the options, so the two halves of
    // this test show when it counts and when it does not.
    Provider.set_silence_timeout(1);
    QwenTextProvider::ChatOptions Options;
    Options.IdleTimeoutSeconds = 60;
    Options.FirstWordsTimeoutSeconds = 30;
    manager().ensure_ready();
    // The server takes the request at once (its status line and headers) and the model's
    // first words come many times the wait between words later, as a model loading or
    // reading a long prompt does.
    ModelServerStub::Reply Late = ModelServerStub::streamed_chat({"We ", "train ", "teachers", "."});
    // Only the first line is late, not the headers. Nine seconds is well past the provider's limit
    // of 1 and well within the 30 for the first words, so the call fails if the shorter limit
    // starts too early.
    Late.FirstLineDelayMs = 9000;
    Server.set_reply("POST", "/api/chat", Late);
    EXPECT_EQ(chat(Provider, Options), QStringLiteral("We train teachers."));
    EXPECT_FALSE(Provider.last_chat().Failure.has_value());

    Server.set_reply("POST", "/api/chat", ModelServerStub::streamed_chat({"We ", "train"}, "stop", 0, true));
    QElapsedTimer Clock;
    Clock.start();
    EXPECT_EQ(chat(Provider, Options), std::nullopt);
    // The options would allow 60 seconds of silence; ending within 12 shows that the provider's
    // own limit took over once words had come. The margin over 1 second leaves room for the
    // sampling of the transfer's speed.
    EXPECT_LT(Clock.elapsed(), 12000);
    ASSERT_TRUE(Provider.last_chat().Failure.has_value());
    EXPECT_EQ(Provider.last_chat().Failure->Kind, AiFailureKind::TimedOut);
}

// A reply that falls silent after its first words waits no longer than the first words may,
// however long the wait between words is set, and the writer is told it stopped mid-reply.
TEST_F(ChatCalls, AReplyThatFallsSilentMidwayIsToldWithinTheFirstWordsWait) {
    QwenTextProvider Provider(SMALL);
    QwenTextProvider::ChatOptions Options;
    // No silence limit is set on the provider here, so the options alone decide: the shorter 2
    // seconds must also bound the silence after the words began, not the 120.
    Options.IdleTimeoutSeconds = 120;
    Options.FirstWordsTimeoutSeconds = 2;
    manager().ensure_ready();
    Server.set_reply("POST", "/api/chat", ModelServerStub::streamed_chat({"We ", "train"}, "stop", 0, true));
    QElapsedTimer Clock;
    Clock.start();
    EXPECT_EQ(chat(Provider, Options), std::nullopt);
    // The transfer's speed is sampled over a few seconds: well under the wait between words.
    EXPECT_LT(Clock.elapsed(), 60000);
    ASSERT_TRUE(Provider.last_chat().Failure.has_value());
    EXPECT_EQ(Provider.last_chat().Failure->Kind, AiFailureKind::TimedOut);
    EXPECT_TRUE(failure_text(*Provider.last_chat().Failure).contains(QStringLiteral("stopped in the middle")))
        << failure_text(*Provider.last_chat().Failure).toStdString();
    EXPECT_EQ(manager().state(), AiModelState::READY);
}

TEST_F(ChatCalls, FailuresThatMeanTheRuntimeIsNotReadyMoveItsState) {
    // Only answers that say something about the runtime itself move its state. Two rows share
    // status 500 and differ in their message alone, so it is the message that separates lack of
    // memory from any other server error.
    const struct {
        const char* Name;
        ModelServerStub::Reply Answer;
        AiModelState State;
    } Cases[] = {
        {"memory", ModelServerStub::error(500, "model requires more system memory (5.6 GiB) than is available"),
         AiModelState::LOW_MEMORY},
        {"model missing", ModelServerStub::error(404, "model 'qwen2.5:0.5b' not found"),
         AiModelState::DOWNLOAD_AVAILABLE},
        {"other error", ModelServerStub::error(500, "unexpected EOF"), AiModelState::READY},
        {"garbled", ModelServerStub::json(200, "{not json"), AiModelState::READY},
    };
    for (const auto& Row : Cases) {
        // A new manager for each row, because the state left by the row before would otherwise
        // carry over.
        use_manager(SMALL);
        ASSERT_EQ(manager().ensure_ready(), AiModelState::READY) << Row.Name;
        // Attached after ensure_ready, so the changes on the way to READY are not counted and a
        // row expects exactly one signal or none.
        QSignalSpy Changes(&manager(), &AiModelManager::StateChanged);
        Server.set_reply("POST", "/api/chat", Row.Answer);
        QwenTextProvider Provider(SMALL);
        chat(Provider);
        EXPECT_EQ(manager().state(), Row.State) << Row.Name;
        EXPECT_EQ(Changes.size(), Row.State == AiModelState::READY ? 0 : 1) << Row.Name;
    }

    // The server gone for good (its one restart finds no program to start).
    use_manager(SMALL);
    // The runtime has to be ready while the stub can still be reached; only then is the address
    // moved, so that the failure is met by the chat call and not by the start.
    ASSERT_EQ(manager().ensure_ready(), AiModelState::READY);
    use_free_port();
    remove_ollama_from_path();
    QwenTextProvider Provider(SMALL);
    EXPECT_EQ(chat(Provider), std::nullopt);
    EXPECT_EQ(Provider.last_chat().Failure->Kind, AiFailureKind::ServerGone);
    EXPECT_EQ(manager().state(), AiModelState::UNAVAILABLE);
}

// The runtime's state follows the last answer: a refusal for memory, or a server that was
// gone for a moment, marks it not ready, and the next reply with the model's words marks it
// ready again (and the chip with it), however the failure came.
TEST_F(ChatCalls, TheNextAnsweredRequestMarksTheRuntimeReadyAgain) {
    for (const bool IsRefusedForMemory : {true, false}) {
        const char* Name = IsRefusedForMemory ? "refused for memory" : "server gone for a moment";
        use_manager(SMALL);
        ASSERT_EQ(manager().ensure_ready(), AiModelState::READY) << Name;
        if (IsRefusedForMemory) {
            // The queued refusal answers one request only, so the chat further down gets the good
            // reply set after it.
            Server.queue_replies("POST", "/api/chat",
                                 {ModelServerStub::error(500,
                                                         "model requires more system memory (5.6 GiB) than is "
                                                         "available")});
            // The failing call and the good one use different providers, which shows that the
            // state is kept by the manager and not by the provider.
            QwenTextProvider Failing(SMALL);
            EXPECT_EQ(chat(Failing), std::nullopt) << Name;
        } else {
            // What a request that found nothing at the server's address notes.
            manager().note_request_failure(AiModelState::UNAVAILABLE);
        }
        ASSERT_NE(manager().state(), AiModelState::READY) << Name;
        // Starts after the failure was noted, so the single change counted is the return to READY.
        QSignalSpy Changes(&manager(), &AiModelManager::StateChanged);
        Server.set_reply("POST", "/api/chat", ModelServerStub::chat(QStringLiteral("We train teachers.")));
        QwenTextProvider Provider(SMALL);
        EXPECT_EQ(chat(Provider), QStringLiteral("We train teachers.")) << Name;
        EXPECT_EQ(manager().state(), AiModelState::READY) << Name;
        EXPECT_EQ(Changes.size(), 1) << Name;
        EXPECT_FALSE(manager().diagnosis().IsProblem()) << Name;
    }
}

// A server stopped while it streams (another program that had started it quit): the
// broken-off reply is told as the server gone, not as an unreadable reply, and the runtime
// is no longer ready.
TEST_F(ChatCalls, AServerThatStopsMidReplyIsToldAsGone) {
    // Held by pointer so that the test can destroy the server in the middle of a reply. It is made
    // the current server before the manager is created, so that the manager becomes ready against
    // this one.
    auto Dying = std::make_unique<ModelServerStub>();
    Dying->set_models({SMALL});
    use_server(*Dying);
    use_manager(SMALL);
    ASSERT_EQ(manager().ensure_ready(), AiModelState::READY);
    Dying->set_reply("POST", "/api/chat",
                     ModelServerStub::streamed_chat({"We ", "train"}, "stop", 0, /*IsStalled=*/true));
    QwenTextProvider Provider(SMALL);
    // The starting value is neither a reply nor empty, so the check for no value proves that the
    // call really returned one.
    std::optional<QString> Reply = QStringLiteral("unset");
    std::thread Call([&] { Reply = Provider.chat(QStringLiteral("System."), QStringLiteral("User."), {}); });
    ASSERT_TRUE(Dying->wait_for_request("POST", "/api/chat", 10000));
    // Destroying the stub closes the stalled connection. The wait above ensures that the request
    // had arrived, so this ends a running call and is not a refused connection.
    Dying.reset();
    // Reply belongs to the other thread until this point; it must not be read before the join.
    Call.join();
    EXPECT_EQ(Reply, std::nullopt);
    ASSERT_TRUE(Provider.last_chat().Failure.has_value());
    // A stream that breaks off while the server still answers is told as BrokenOff in the failure
    // table; here nothing answers any more, and the kind has to differ.
    EXPECT_EQ(Provider.last_chat().Failure->Kind, AiFailureKind::ServerGone);
    EXPECT_EQ(failure_text(*Provider.last_chat().Failure), QStringLiteral("The AI service stopped answering"));
    EXPECT_EQ(manager().state(), AiModelState::UNAVAILABLE);
}

TEST_F(ChatCalls, RefusedConnectionRestartsTheServerOnceAndRetries) {
    use_free_port();
    // Set before the first call, because the restarted server is a child process and takes its
    // environment at its start.
    temp_home().set_env("FAKE_OLLAMA_MODELS", SMALL.toUtf8());
    QwenTextProvider Provider(SMALL);
    // The retry reaches the restarted server, and nothing is logged for the refusal.
    EXPECT_EQ(chat(Provider), QStringLiteral("A stand-in reply from the local model."));
    // Counts the starts of the server program; it must still be 1 after the second refusal, since
    // the manager allows one restart only.
    EXPECT_EQ(serve_count(), 1);
    EXPECT_TRUE(ai_log_codes().isEmpty());

    // The restart of this run is spent: the next refusal fails at once, logged once.
    manager().shutdown();
    EXPECT_EQ(chat(Provider), std::nullopt);
    EXPECT_EQ(serve_count(), 1);
    EXPECT_EQ(ai_log_codes(), QStringList{QStringLiteral("chat_failed:URLError")});

    // Without the restart allowed, a refusal fails the same way.
    QwenTextProvider::ChatOptions NoRestart;
    // The call must then fail without trying a start, and adds one more line to the log.
    NoRestart.AllowRestart = false;
    EXPECT_EQ(chat(Provider, NoRestart), std::nullopt);
    EXPECT_EQ(ai_log_codes().size(), 2);
}

TEST_F(ChatCalls, AnAbortEndsAWaitingCallWithoutALogLine) {
    ModelServerStub::Reply Slow = ModelServerStub::chat(QStringLiteral("Too late."));
    // Twenty seconds against the limit of five below: the call can end in time only through the
    // abort.
    Slow.DelayMs = 20000;
    Server.set_reply("POST", "/api/chat", Slow);
    QwenTextProvider Provider(SMALL);
    std::optional<QString> Result = QStringLiteral("unset");
    QElapsedTimer Clock;
    Clock.start();
    std::thread Worker([&] { Result = Provider.chat(QStringLiteral("S"), QStringLiteral("U"), {}); });
    // Aborting before the request arrives would test a call that had not been sent; waiting for it
    // makes sure that an open one is ended.
    ASSERT_TRUE(Server.wait_for_request("POST", "/api/chat", 5000));
    // Called from this thread while the worker is still inside chat, so the provider has to accept
    // an abort from another thread. The abort is lasting: the provider stays unusable for chats,
    // as the call further down shows.
    Provider.abort_requests();
    Worker.join();
    EXPECT_LT(Clock.elapsed(), 5000);
    EXPECT_EQ(Result, std::nullopt);
    // Later calls of the provider fail at once as well.
    EXPECT_EQ(chat(Provider), std::nullopt);
    EXPECT_TRUE(ai_log_codes().isEmpty());
    EXPECT_EQ(ai_text_provider::_requests_in_flight(), 0);
}

TEST_F(ChatCalls, WarmUpAndBatchEndSendTheirOwnRequests) {
    QwenTextProvider Provider(SMALL);
    run_off_gui_thread([&] {
        Provider.warm_up();
        Provider.end_batch();  // 8000 MB free: the model stays loaded
    });
    // Lowered only after the warm-up, which must still see 8000 MB to ask for the window of 2048.
    // The second end_batch then finds little memory and sends the unload, so two bodies arrive and
    // not three.
    set_free_ram_mb(3000);
    run_off_gui_thread([&] { Provider.end_batch(); });
    // The documented load and unload: an empty chat, the load with the sections' window.
    const QList<JsonValue> Bodies = chat_bodies();
    ASSERT_EQ(Bodies.size(), 2);
    // Compares the JSON as text, which fixes the order of the keys too. The context size matters
    // here because a model loaded with another one would have to be loaded again for the first
    // section.
    EXPECT_EQ(write_json(Bodies[0], JsonStyle::Compact),
              QStringLiteral(R"({"model": "qwen2.5:0.5b", "messages": [], "options": {"num_ctx": 2048, )"
                             R"("num_thread": %1}, "keep_alive": "5m"})")
                  .arg(num_thread_for(static_cast<int>(std::thread::hardware_concurrency()))));
    EXPECT_EQ(write_json(Bodies[1], JsonStyle::Compact),
              QStringLiteral(R"({"model": "qwen2.5:0.5b", "messages": [], "keep_alive": 0})"));

    // A warm-up with the server gone returns quietly; a failed unload reaches the caller.
    Server.set_reply("POST", "/api/chat", ModelServerStub::json(500, "{}"));
    // Memory is still low, so end_batch does send its request and meets the 500. The two differ on
    // purpose in what a caller must handle: warm_up keeps the error to itself, end_batch throws
    // NetworkError.
    run_off_gui_thread([&] {
        EXPECT_NO_THROW(Provider.warm_up());
        EXPECT_THROW(Provider.end_batch(), NetworkError);
    });
}

TEST_F(ChatCalls, CompleteReturnsTheRawReplyUnlessTheGuardBlocksIt) {
    QwenTextProvider Provider(SMALL);
    // Replies are taken in the order of the calls: one plain, one that the content guard refuses,
    // and one that stopped at its token limit.
    Server.queue_replies("POST", "/api/chat",
                         {ModelServerStub::chat(QStringLiteral("  Raw **reply**\n")),
                          ModelServerStub::chat(QStringLiteral("Some explicit content here.")),
                          ModelServerStub::chat(QStringLiteral("We dig wells. Repairs after each monsoon can be"),
                                                QStringLiteral("length"))});
    std::optional<QString> First;
    std::optional<QString> Second;
    std::optional<QString> Cut;
    run_off_gui_thread([&] {
        First = Provider.complete(QStringLiteral("S"), QStringLiteral("U"), 300, 0.55);
        Second = Provider.complete(QStringLiteral("S"), QStringLiteral("U"), 300, 0.2);
        Cut = Provider.complete(QStringLiteral("S"), QStringLiteral("U"), 300);
    });
    // The blanks, the line break and the asterisks remain, so a caller of complete has to clean
    // the text itself.
    EXPECT_EQ(First, QStringLiteral("  Raw **reply**\n"));
    EXPECT_EQ(Second, std::nullopt);
    // A reply cut at its limit loses its unfinished last sentence and keeps the complete ones;
    // rewrite, by contrast, refuses such a reply whole.
    EXPECT_EQ(Cut, QStringLiteral("We dig wells."));
    const QList<JsonValue> Bodies = chat_bodies();
    ASSERT_EQ(Bodies.size(), 3);
    EXPECT_DOUBLE_EQ(Bodies[0].value("options").value("temperature").to_double(), 0.55);
    EXPECT_EQ(Bodies[0].value("options").value("num_predict").to_int(), 300);
    // 0.2 was asked for, but the value works as a floor under the default of 0.3 and cannot lower
    // it.
    EXPECT_DOUBLE_EQ(Bodies[1].value("options").value("temperature").to_double(), 0.3);
    EXPECT_EQ(ai_log_codes(), QStringList{QStringLiteral("guard_blocked_output:import")});

    OfflineTextProvider Offline;
    // The offline provider has neither completions nor embeddings, so callers must be ready for no
    // value from both.
    EXPECT_EQ(Offline.complete(QStringLiteral("S"), QStringLiteral("U"), 300), std::nullopt);
    EXPECT_EQ(Offline.embed({QStringLiteral("a")}), std::nullopt);
}

// A reply that runs on past its road's bound is not read further and none of it is kept:
// the rewrite's bound is two and a half times its passage, every other request's follows
// its reply budget. The stream here never ends by itself.
TEST_F(ChatCalls, AReplyPastItsBoundIsCutAndRefusedWhole) {
    // 400 sentences of 59 characters, about 23,600 in all. The rewrite's passage has 66 characters
    // and so a bound of 165, which the third sentence already passes with 177.
    QStringList Endless;
    for (int Index = 0; Index < 400; ++Index) {
        Endless << QStringLiteral("We train more teachers in more villages every single week. ");
    }
    const QString Passage = QStringLiteral("We train teachers in Pune and Nashik so that girls stay in school.");
    for (const bool IsRewrite : {true, false}) {
        QwenTextProvider Provider(SMALL);
        // Longer than the 15 seconds allowed below, so a call that read everything and then waited
        // out the stalled stream would fail the test; only the length bound can end it in time.
        Provider.set_silence_timeout(20);
        Server.set_reply("POST", "/api/chat", ModelServerStub::streamed_chat(Endless, "stop", 0, true));
        QElapsedTimer Clock;
        Clock.start();
        std::optional<QString> Reply;
        run_off_gui_thread([&] {
            Reply = IsRewrite ? std::optional<QString>(Provider.rewrite(Passage, QStringLiteral("rewrite")))
                              : Provider.complete(QStringLiteral("S"), QStringLiteral("U"), 100);
        });
        EXPECT_LT(Clock.elapsed(), 15000) << IsRewrite;
        if (IsRewrite) {
            // The offline rules' rewrite, not a word of the model's.
            ASSERT_TRUE(Reply.has_value());
            // These words occur in the streamed sentences but not in the passage, so finding them
            // would mean that part of the refused reply was kept.
            EXPECT_FALSE(Reply->contains(QStringLiteral("every single week")));
        } else {
            EXPECT_EQ(Reply, std::nullopt);
        }
        ASSERT_TRUE(Provider.last_chat().Failure.has_value()) << IsRewrite;
        EXPECT_EQ(failure_text(*Provider.last_chat().Failure),
                  QStringLiteral("The AI model's reply ran past its length limit, so it was cut off and none of it "
                                 "was kept"));
    }
}

// A reply in another language than the proposal's is refused on every road, whatever its
// script, and the writer reads why; a reply in English that names places in other
// languages is kept.
TEST_F(ChatCalls, AReplyInAnotherLanguageIsRefusedOnEveryRoad) {
    const QString Told =
        QStringLiteral("The AI model wrote in another language than English, so its text was not used");
    const QString Passage = QStringLiteral("We train teachers in Pune and Nashik so that girls stay in school.");
    // French, Spanish and German use the same script as English and the replies keep the Indian
    // place names, so neither the alphabet nor the names can give the language away.
    const QStringList Foreign = {
        QStringLiteral("Nous formons les enseignants dans les \u00E9coles rurales de Pune et de Nashik, et nous "
                       "suivons les filles pour qu'elles restent \u00E0 l'\u00E9cole."),
        QStringLiteral("Formamos a los maestros de las escuelas rurales de Pune y Nashik para que las ni\u00F1as "
                       "sigan en la escuela con sus familias."),
        QStringLiteral("Wir schulen die Lehrkr\u00E4fte der Schulen in Pune und Nashik, damit die M\u00E4dchen "
                       "nicht die Schule verlassen und mit uns lernen."),
    };
    for (const QString& Reply : Foreign) {
        QwenTextProvider Provider(SMALL);
        Server.set_reply("POST", "/api/chat", ModelServerStub::chat(Reply));
        QString Rewritten;
        QString Section;
        // The import's writing reads it with its own check, which sends it back.
        EXPECT_TRUE(output_problems(Reply, QStringLiteral("paragraph")).contains(P_LANGUAGE)) << Reply.toStdString();
        run_off_gui_thread([&] { Rewritten = Provider.rewrite(Passage, QStringLiteral("rewrite")); });
        ASSERT_TRUE(Provider.last_chat().Failure.has_value());
        EXPECT_EQ(failure_text(*Provider.last_chat().Failure), Told);
        // Drafting a section reports its failure through last_section_origin, while the rewrite
        // above reports through last_chat, so each is read from its own place.
        run_off_gui_thread([&] {
            Section = Provider.generate_section(QStringLiteral("Methodology"), sample_ngo_profile(), std::nullopt);
        });
        // Both calls still return some text after the refusal, so the test looks for the first 20
        // characters of the foreign reply in it.
        EXPECT_FALSE(Rewritten.contains(Reply.left(20))) << Reply.toStdString();
        EXPECT_FALSE(Section.contains(Reply.left(20))) << Reply.toStdString();
        ASSERT_TRUE(Provider.last_section_origin().Failure.has_value());
        EXPECT_EQ(failure_text(*Provider.last_section_origin().Failure), Told);
    }
    // Contains several Spanish words inside names; the check must weigh the whole sentence and not
    // stop at a single foreign word.
    const QString English = QStringLiteral(
        "We work with the Casa de la Salud and the Escuela Nueva network, and our nurses visit the villages.");
    EXPECT_TRUE(reads_as_english(English));
    // Names that are words of another language too keep a list in English.
    EXPECT_TRUE(
        reads_as_english(QStringLiteral("- Priya Das, field lead\n- Amit Das, trainer\n- Rina Das\n- Joao Dos")));
    EXPECT_FALSE(output_problems(English, QStringLiteral("paragraph")).contains(P_LANGUAGE));
}

// An empty list is answered with an empty result and without a request. A batch reply counts only
// if it has one vector for each text; two for three texts are thrown away whole, and all three are
// asked for again one by one.
TEST_F(Embeddings, BatchFirstThenOneTextRequests) {
    QwenTextProvider Provider(SMALL);
    std::optional<EmbeddingVectors> Result;
    run_off_gui_thread([&] { Result = Provider.embed({}); });
    EXPECT_EQ(Result, EmbeddingVectors());
    EXPECT_TRUE(Server.requests().isEmpty());

    run_off_gui_thread([&] { Result = Provider.embed({QStringLiteral("a"), QStringLiteral("b")}); });
    ASSERT_TRUE(Result.has_value());
    EXPECT_EQ(Result->size(), 2);
    const JsonValue Batch = parse_json_utf8(Server.requests().constLast().Body);
    EXPECT_EQ(member_names(Batch), (QStringList{"model", "input", "keep_alive"}));
    EXPECT_EQ(Batch.value("keep_alive").to_string(), QStringLiteral("5m"));

    // Two vectors for three texts: one request per text, in order, without keep_alive.
    Server.set_reply("POST", "/api/embed", ModelServerStub::json(200, R"({"embeddings":[[1.0],[2.0]]})"));
    Server.queue_replies(
        "POST", "/api/embeddings",
        {ModelServerStub::json(200, R"({"embedding":[0.5, 1]})"), ModelServerStub::json(200, R"({"embedding":[0.25]})"),
         ModelServerStub::json(200, R"({"embedding":[2]})")});
    run_off_gui_thread([&] {
        Result = Provider.embed({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
    });
    // The order follows the texts, the whole number 1 is read as 1.0, and vectors of different
    // lengths are accepted.
    EXPECT_EQ(Result, (EmbeddingVectors{{0.5, 1.0}, {0.25}, {2.0}}));
    QStringList Prompts;
    for (const ModelServerStub::Request& Request : Server.requests()) {
        if (Request.Path == "/api/embeddings") {
            const JsonValue Body = parse_json_utf8(Request.Body);
            EXPECT_EQ(member_names(Body), (QStringList{"model", "prompt"}));
            Prompts.append(Body.value("prompt").to_string());
        }
    }
    EXPECT_EQ(Prompts, (QStringList{"one", "two", "three"}));
    EXPECT_TRUE(ai_log_codes().isEmpty());
}

TEST_F(Embeddings, FailureTable) {
    // Only a 404 on the batch leads on to single requests here; a 500 or an unreadable reply ends
    // the call at once. Of the single requests the first failure stops the rest, hence 1 for two
    // texts in the last row. An empty vector makes the whole result none, but is not logged.
    const struct {
        const char* Name;
        ModelServerStub::Reply Batch;
        QList<ModelServerStub::Reply> Single;
        int SingleRequests;
        QStringList Codes;
    } Cases[] = {
        {"404, then an empty vector for the second text",
         ModelServerStub::json(404, "{}"),
         {ModelServerStub::json(200, R"({"embedding":[1]})"), ModelServerStub::json(200, R"({"embedding":[]})")},
         2,
         {}},
        {"500 on the batch", ModelServerStub::json(500, "{}"), {}, 0, {"embed_failed:500"}},
        {"batch reply not JSON", ModelServerStub::json(200, "nope"), {}, 0, {"embed_failed:JSONDecodeError"}},
        {"batch reply not an object", ModelServerStub::json(200, "[1]"), {}, 0, {"embed_failed:TypeError"}},
        {"404 on both",
         ModelServerStub::json(404, "{}"),
         {ModelServerStub::json(404, "{}")},
         1,
         {"embed_failed:HTTPError"}},
    };
    QwenTextProvider Provider(SMALL);
    for (const auto& Row : Cases) {
        QFile::remove(ai_log_file());
        // The stub's count runs on over the rows, so the number before the call is taken off.
        const int Before = Server.count("POST", "/api/embeddings");
        Server.set_reply("POST", "/api/embed", Row.Batch);
        // Each row queues as many replies as it expects requests, so none is left over for the
        // next row.
        Server.queue_replies("POST", "/api/embeddings", Row.Single);
        // A made-up vector, so that no value afterwards must come from the call.
        std::optional<EmbeddingVectors> Result = EmbeddingVectors{{9.0}};
        run_off_gui_thread([&] { Result = Provider.embed({QStringLiteral("a"), QStringLiteral("b")}); });
        EXPECT_EQ(Result, std::nullopt) << Row.Name;
        EXPECT_EQ(Server.count("POST", "/api/embeddings") - Before, Row.SingleRequests) << Row.Name;
        EXPECT_EQ(ai_log_codes(), Row.Codes) << Row.Name;
    }
}

TEST_F(ProviderFactory, ChoosesByTheSwitchReadinessAndFreeMemory) {
    struct Case {
        const char* Name;
        bool UseSlm;
        QString ManagerTag;
        QStringList Installed;
        qint64 FreeMb;
        std::optional<QString> ProviderTag;  // none: the offline provider
        QStringList Codes;
    };
    // The large model needs 3200 MB free, inclusive: 3199 already moves the work to the small
    // model if it is installed, otherwise offline, and each of these steps is logged. The small
    // model has no such test and is chosen even at 2300.
    const Case Cases[] = {
        {"model switched off", false, SMALL, {SMALL}, 8000, std::nullopt, {}},
        {"no model installed", true, SMALL, {}, 8000, std::nullopt, {}},
        {"small model ready, memory not tested", true, SMALL, {SMALL}, 2300, SMALL, {}},
        {"large model at its floor", true, LARGE, {LARGE}, 3200, LARGE, {}},
        {"large model under its floor, small installed",
         true,
         LARGE,
         {LARGE, SMALL},
         3199,
         SMALL,
         {"batch_on_small_model:low_free_ram"}},
        {"large model under its floor, small missing",
         true,
         LARGE,
         {LARGE},
         3199,
         std::nullopt,
         {"batch_offline:low_free_ram"}},
    };
    for (const Case& Row : Cases) {
        QFile::remove(ai_log_file());
        Server.set_models(Row.Installed);
        set_free_ram_mb(Row.FreeMb);
        // Comes after the stub's models and the free memory are set, so the new manager finds this
        // row's values from the start.
        use_manager(Row.ManagerTag);
        // Taken once the manager exists, so that with the model switched off any difference is due
        // to the factory alone.
        const int TagRequests = Server.count("GET", "/api/tags");
        AppConfig Config = AppConfig::load();
        Config.use_slm = Row.UseSlm;
        std::unique_ptr<AiTextProvider> Provider;
        run_off_gui_thread([&] { Provider = AiTextProviderFactory::create(Config); });
        // A null pointer here means that the factory did not return the model provider; the row
        // says whether that is expected.
        const auto* Model = dynamic_cast<const QwenTextProvider*>(Provider.get());
        if (Row.ProviderTag.has_value()) {
            ASSERT_NE(Model, nullptr) << Row.Name;
            EXPECT_EQ(Model->model_tag(), *Row.ProviderTag) << Row.Name;
        } else {
            EXPECT_NE(dynamic_cast<const OfflineTextProvider*>(Provider.get()), nullptr) << Row.Name;
            // Offline on the writer's choice says nothing more; offline for want of a model
            // says so.
            const SectionOrigin Origin = Provider->last_section_origin();
            EXPECT_TRUE(Origin.IsOffline) << Row.Name;
            // Both offline cases return the same class, and the presence of a failure is what
            // tells the writer's own choice from a missing model.
            EXPECT_EQ(Origin.Failure.has_value(), Row.UseSlm) << Row.Name;
            if (Origin.Failure.has_value()) {
                EXPECT_EQ(Origin.Failure->Kind, AiFailureKind::ModelUnavailable) << Row.Name;
            }
        }
        EXPECT_EQ(ai_log_codes(), Row.Codes) << Row.Name;
        if (!Row.UseSlm) {
            EXPECT_EQ(Server.count("GET", "/api/tags"), TagRequests) << "the runtime is not touched";
        }
        // The manager keeps its own tag.
        EXPECT_EQ(manager().model_tag(), Row.ManagerTag) << Row.Name;
    }
}

TEST_F(ProviderFactory, ReadsTheSavedSwitchAndLogsAgainOnEveryCall) {
    AppConfig Saved = AppConfig::load();
    Saved.use_slm = false;
    // The factory is called without a configuration below, so it sees the switch only if it was
    // saved first.
    Saved.save();
    std::unique_ptr<AiTextProvider> Provider;
    run_off_gui_thread([&] { Provider = AiTextProviderFactory::create(); });
    EXPECT_NE(dynamic_cast<const OfflineTextProvider*>(Provider.get()), nullptr);

    Saved.use_slm = true;
    Saved.save();
    Server.set_models({LARGE, SMALL});
    // Below the 3200 MB that the large model needs, so each call settles on the small one and logs
    // it.
    set_free_ram_mb(3000);
    use_manager(LARGE);
    run_off_gui_thread([&] {
        // This first provider is dropped; the call is there for its log line, since two calls must
        // leave two equal lines and not one for the whole run.
        AiTextProviderFactory::create();
        Provider = AiTextProviderFactory::create();
    });
    ASSERT_NE(dynamic_cast<const QwenTextProvider*>(Provider.get()), nullptr);
    EXPECT_EQ(ai_log_codes(), (QStringList{"batch_on_small_model:low_free_ram", "batch_on_small_model:low_free_ram"}));
}
