#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QStringList>
#include <memory>

#include "bench/bench_main.h"
#include "platform/ai/ai_model_manager.h"
#include "services/ai/ai_text_provider.h"
#include "tests/support/ai_provider_fixture.h"
#include "tests/support/model_server_stub.h"
#include "tests/support/temp_home.h"

namespace {

// A model reply of about 300 words in four paragraphs: long enough that no continuation
// is asked for, with the usual wrapping a small model adds (a fence, a heading echo, a
// closing paragraph).
QString model_reply() {
    const QString Paragraph = QStringLiteral(
        "Our teachers run weekly science clubs in twelve rural schools of Pune and Nashik, where most girls leave "
        "school before class ten. Each club meets after lessons and uses low-cost kits that teachers build with "
        "their students. Mentors visit every club twice a term and record what they observe in a short note for "
        "the head teacher. The notes feed a district review held each March, and schools that need more help "
        "receive an extra visit before the next term begins.");
    return QStringLiteral("```text\nMethodology\n\n") + QStringList(4, Paragraph).join(QStringLiteral("\n\n")) +
           QStringLiteral("\n\nIn conclusion, these clubs will change many lives.\n```");
}

// One section drafted through the local-model provider, the stand-in answering at once:
// prompts, the chat round trip on loopback, clean-up, checks, formatting, offline top-up
// and house rules.
void BM_GenerateSection(benchmark::State& State) {
    TemporaryHome Home;
    ModelServerStub Server;
    Server.set_models({QString::fromLatin1(MODEL_TAG_SMALL)});
    Server.set_chat_text(model_reply());
    Home.set_env("OLLAMA_HOST", Server.host_value());
    AiModelManager Manager(QString::fromLatin1(MODEL_TAG_SMALL));
    AiModelManager::set_instance_for_tests(&Manager);
    QwenTextProvider Provider(QString::fromLatin1(MODEL_TAG_SMALL));
    NGOProfile Profile = sample_ngo_profile();
    Profile.AIPreferences.MinWords = 300;
    const std::optional<GrantCall> Call = sample_grant_call();
    if (!Provider.generate_section(QStringLiteral("Methodology"), Profile, Call)
             .contains(QStringLiteral("science clubs"))) {
        State.SkipWithError("the reply was not used: the provider fell back");
    }
    for (auto _ : State) {
        benchmark::DoNotOptimize(Provider.generate_section(QStringLiteral("Methodology"), Profile, Call));
    }
    AiModelManager::set_instance_for_tests(nullptr);
}
BENCHMARK(BM_GenerateSection)->Unit(benchmark::kMillisecond);

// The clean-up of one reply alone.
void BM_PostprocessReply(benchmark::State& State) {
    const QString Reply = model_reply();
    const AIWritingPreferences Preferences = sample_ngo_profile().AIPreferences;
    for (auto _ : State) {
        benchmark::DoNotOptimize(QwenTextProvider::postprocess(Reply, QStringLiteral("Methodology"), Preferences));
    }
}
BENCHMARK(BM_PostprocessReply)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int Argc, char** Argv) {
    return run_benchmarks<QCoreApplication>(Argc, Argv);
}
