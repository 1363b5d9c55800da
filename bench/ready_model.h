#pragma once

// The model server, the model and the machine as an import meets them in the benchmarks: the
// stand-in model server answering at once, the small model ready, memory for three sections
// at once, and an organisation with a name. Made in a private home folder of its own.

#include <memory>
#include <optional>

#include "platform/ai/ai_model_manager.h"
#include "storage/repositories/ngo_profile_repository.h"
#include "tests/support/ai_provider_fixture.h"
#include "tests/support/model_server_stub.h"
#include "tests/support/temp_home.h"

struct ReadyModel {
    TemporaryHome Home;
    ModelServerStub Server;
    std::unique_ptr<AiModelManager> Manager;

    ReadyModel() {
        Server.set_models({QString::fromLatin1(MODEL_TAG_SMALL)});
        // The stand-in stands for a model server of its own process: its log of every
        // prompt is no memory of the program's.
        Server.set_keeps_bodies(false);
        Server.set_chat_text(QStringLiteral("Girls stay in school longer when mentors visit their families."));
        Home.set_env("OLLAMA_HOST", Server.host_value());
        HostProbes Probes;
        Probes.TotalRamMb = [] { return std::optional<qint64>(16384); };
        Probes.AvailableRamMb = [] { return std::optional<qint64>(8000); };
        set_host_probes_for_tests(Probes);
        Manager = std::make_unique<AiModelManager>(QString::fromLatin1(MODEL_TAG_SMALL));
        AiModelManager::set_instance_for_tests(Manager.get());
        run_off_gui_thread([this] { Manager->ensure_ready(); });
        NGOProfile Profile = NGOProfileRepository().get_or_create();
        Profile.NGOName = QStringLiteral("Asha Trust");
        NGOProfileRepository().save(Profile);
    }
    ~ReadyModel() {
        AiModelManager::set_instance_for_tests(nullptr);
        Manager->shutdown();
        set_host_probes_for_tests(HostProbes());
    }
    bool is_ready() const { return Manager->state() == AiModelState::READY; }
};
