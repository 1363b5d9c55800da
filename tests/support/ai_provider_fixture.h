#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>

#include "models/grant_call.h"
#include "models/ngo_profile.h"
#include "platform/ai/ai_model_manager.h"
#include "tests/support/ai_runtime_fixture.h"
#include "tests/support/model_server_stub.h"
#include "utils/json_text.h"

// A healthy runtime for the text providers: the user's own model server (a stand-in with
// the small model installed) and a manager of this test's own on that model, which the
// providers reach through AiModelManager::instance(), so every test starts with its one
// server restart unused.
class AiProviderTest : public AiRuntimeTest {
protected:
    void SetUp() override;
    void TearDown() override;

public:
    // Replaces the test's manager by one on Tag.
    void use_manager(const QString& Tag);
    AiModelManager& manager() { return *_manager; }

    // The bodies of the chat requests the stand-in got, in order.
    QList<JsonValue> chat_bodies() const;

    ModelServerStub Server;

private:
    std::unique_ptr<AiModelManager> _manager;
};

// Runs Work on a thread of its own and waits for it: model calls never run on the thread
// that owns the application object.
void run_off_gui_thread(const std::function<void()>& Work);

// A small organisation in two districts with an e-mail address and one approved figure
// ("1,200"), and a grant call with every field the prompts use.
NGOProfile sample_ngo_profile();
GrantCall sample_grant_call();
