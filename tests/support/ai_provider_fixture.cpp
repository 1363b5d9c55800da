/*
 * Gives each provider test a stub model server and its own model manager, registered where the
 * providers look for one. Setup runs outward in: the temporary runtime, then the server's address,
 * then the manager. Teardown waits for the workers first, then withdraws and destroys the manager
 * before the runtime goes. The sample records at the end are built afresh on each call, so a test
 * may change its copy.
 */
#include "tests/support/ai_provider_fixture.h"

#include <thread>

#include "platform/thread_keeper.h"

namespace {

// How long a test's last workers may take to end once it is over, on a loaded machine.
constexpr int KEPT_THREADS_WAIT_MS = 30000;

}  // namespace

void AiProviderTest::SetUp() {
    AiRuntimeTest::SetUp();
    Server.set_models({QString::fromLatin1(MODEL_TAG_SMALL)});
    use_server(Server);
    use_manager(QString::fromLatin1(MODEL_TAG_SMALL));
}

void AiProviderTest::TearDown() {
    // No worker of this test outlives it: one still running would send its late requests to
    // whatever server the next test points the model's address at.
    EXPECT_TRUE(wait_until([] { return kept_thread_count() == 0; }, KEPT_THREADS_WAIT_MS))
        << kept_thread_count() << " worker thread(s) of this test still run";
    AiModelManager::set_instance_for_tests(nullptr);
    // The manager has been withdrawn as the shared instance by now, so it is not shut down while
    // still registered.
    if (_manager) {
        _manager->shutdown();
        _manager.reset();
    }
    AiRuntimeTest::TearDown();
}

void AiProviderTest::use_manager(const QString& Tag) {
    AiModelManager::set_instance_for_tests(nullptr);
    if (_manager) {
        _manager->shutdown();
    }
    // The old manager, already shut down, is destroyed by this assignment, after the new one has
    // been built.
    _manager = std::make_unique<AiModelManager>(Tag);
    AiModelManager::set_instance_for_tests(_manager.get());
}

QList<JsonValue> AiProviderTest::chat_bodies() const {
    QList<JsonValue> Bodies;
    for (const ModelServerStub::Request& Request : Server.requests()) {
        // Both the method and the whole path must match, so other calls to the server leave no gap
        // or empty entry in the list.
        if (Request.Method == "POST" && Request.Path == "/api/chat") {
            Bodies.append(parse_json_utf8(Request.Body));
        }
    }
    return Bodies;
}

void run_off_gui_thread(const std::function<void()>& Work) {
    std::thread Worker(Work);
    // The caller is blocked here and runs no events, so Work must not wait for anything from the
    // caller's event loop. An exception leaving Work ends the process.
    Worker.join();
}

NGOProfile sample_ngo_profile() {
    NGOProfile Profile;
    Profile.NGOName = QStringLiteral("Asha Trust");
    Profile.Mission = QStringLiteral("We help girls in rural Maharashtra finish school.");
    Profile.State = QStringLiteral("Maharashtra");
    Profile.Districts = {QStringLiteral("Pune"), QStringLiteral("Nashik")};
    Profile.Email = QStringLiteral("info@asha.org");
    Profile.AIPreferences.ApprovedFigures = {QStringLiteral("1,200")};
    return Profile;
}

GrantCall sample_grant_call() {
    GrantCall Call;
    Call.Title = QStringLiteral("Girls in Science");
    // The spaces around the name are deliberate input: a text that uses the name trimmed differs
    // from one that uses it as given.
    Call.DonorName = QStringLiteral("  Bright Futures Fund ");
    Call.FocusAreas = {QStringLiteral("Education"), QStringLiteral("Gender")};
    Call.MaxFunding = QStringLiteral("INR 25,00,000");
    Call.Deadline = QDate(2027, 3, 31);
    Call.KeyPoints = QStringLiteral("Rural schools only. Three-year projects.");
    return Call;
}
