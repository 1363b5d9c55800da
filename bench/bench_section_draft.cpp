#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QStringList>
#include <memory>

#include "core/ai_model_manager.h"
#include "services/ai_text_provider.h"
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

NGOProfile sample_profile() {
    NGOProfile Profile;
    Profile.NGOName = QStringLiteral("Asha Trust");
    Profile.Mission = QStringLiteral("We help girls in rural Maharashtra finish school.");
    Profile.State = QStringLiteral("Maharashtra");
    Profile.Districts = {QStringLiteral("Pune"), QStringLiteral("Nashik")};
    Profile.Email = QStringLiteral("info@asha.org");
    Profile.AIPreferences.ApprovedFigures = {QStringLiteral("1,200")};
    Profile.AIPreferences.MinWords = 300;
    return Profile;
}

GrantCall sample_call() {
    GrantCall Call;
    Call.Title = QStringLiteral("Girls in Science");
    Call.DonorName = QStringLiteral("Bright Futures Fund");
    Call.MaxFunding = QStringLiteral("INR 25,00,000");
    Call.KeyPoints = QStringLiteral("Rural schools only. Three-year projects. Measure attendance each term.");
    return Call;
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
    const NGOProfile Profile = sample_profile();
    const std::optional<GrantCall> Call = sample_call();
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
    const AIWritingPreferences Preferences = sample_profile().AIPreferences;
    for (auto _ : State) {
        benchmark::DoNotOptimize(QwenTextProvider::_postprocess(Reply, QStringLiteral("Methodology"), Preferences));
    }
}
BENCHMARK(BM_PostprocessReply)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int Argc, char** Argv) {
    QCoreApplication App(Argc, Argv);
    benchmark::Initialize(&Argc, Argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
