#pragma once

// Import tests on a ready model: the test's stand-in model server answers every request for
// a section with REPLY, and the organisation is "Asha Trust". Stored imports are outlines
// whose sections the model writes, each with one answer slot.

#include <QList>
#include <QString>
#include <memory>

#include "models/ngo_profile.h"
#include "platform/ai/ai_model_manager.h"
#include "screens/proposal_maker/import/import_controller.h"
#include "screens/proposal_maker/screen.h"
#include "services/ai/ai_text_provider.h"
#include "services/import/base/import_kinds.h"
#include "services/import/build/import_document_builder.h"
#include "services/import/plan/import_matcher.h"
#include "services/import/plan/import_plan_extras.h"
#include "storage/repositories/ngo_profile_repository.h"
#include "storage/repositories/proposal_repository.h"
#include "tests/support/ai_provider_fixture.h"
#include "tests/support/import_probe.h"
#include "tests/support/proposal_maker_probe.h"

namespace import_model_test {

// Long enough never to end a wait on a loaded machine; a wait only ends early on success.
constexpr int WAIT_MS = 60000;

inline const QString REPLY =
    QStringLiteral("Girls stay in school longer when mentors visit their families every month.");

struct SectionSpec {
    QString SourceId;
    QString Heading;
    QString Marker = MARKER_FILLED;  // as planned when the import landed
    QString Reason;
    QString OrgKey = QStringLiteral("problem statement");
    QString SlotText;  // empty: the slot holds only its zero-width mark
};

inline SectionSpec spec(const QString& SourceId, const QString& Heading, const QString& Marker = MARKER_FILLED,
                        const QString& Reason = QString(),
                        const QString& OrgKey = QStringLiteral("problem statement")) {
    SectionSpec Spec;
    Spec.SourceId = SourceId;
    Spec.Heading = Heading;
    Spec.Marker = Marker;
    Spec.Reason = Reason;
    Spec.OrgKey = OrgKey;
    return Spec;
}

// A stored outline import whose sections the model writes, each with one answer slot; its id.
inline qint64 store_import(const QList<SectionSpec>& Specs) {
    ImportPlan Plan;
    Plan.File = QStringLiteral("Water.docx");
    Plan.Kind = KIND_OUTLINE;
    SlotsBySection Slots;
    QString Html;
    for (const SectionSpec& Spec : Specs) {
        PlanItem Item;
        Item.SourceId = Spec.SourceId;
        Item.Heading = Spec.Heading;
        Item.OrgKey = Spec.OrgKey;
        Item.Action = ACTION_FILL_AI;
        Item.Marker = Spec.Marker;
        Item.Reason = Spec.Reason;
        Plan.Items.append(Item);
        const QString Slot = slot_anchor(Spec.SourceId, 0);
        Slots.append({Spec.SourceId, {SlotInfo{Slot, Spec.SourceId, 0, QStringLiteral("paragraph")}}});
        Html +=
            QStringLiteral("<h1><a name=\"%1\">%2</a></h1><p><a name=\"%3\">&#8203;</a>%4</p>")
                .arg(section_anchor(Spec.SourceId), Spec.Heading.toHtmlEscaped(), Slot, Spec.SlotText.toHtmlEscaped());
    }
    store_plan_extras(Plan, JsonValue::Object{}, JsonValue::Object{}, Slots);
    // A slot's text stands for the model's: the program wrote it there.
    for (const SectionSpec& Spec : Specs) {
        if (!Spec.SlotText.isEmpty()) {
            note_written_slots(Plan, Spec.SourceId, {Spec.SlotText});
        }
    }
    Proposal Record;
    Record.Title = QStringLiteral("Clean Water");
    Record.ContentHtml = Html;
    Record.ImportedFrom = Plan.File;
    Record.ImportKind = KIND_OUTLINE;
    Record.ImportPlanJson = Plan.to_json();
    return ProposalRepository().save(Record);
}

// The real import part, on the test's model server. Its runs reach the model without the
// readiness check the program's provider factory runs, so no run announces a ready model.
inline std::unique_ptr<ImportController> local_model_import(ProposalMakerScreen& Screen) {
    std::unique_ptr<ImportController> Import = ProposalMakerProbe::make_import_controller(Screen);
    ImportProbe::set_import_provider_maker(
        *Import, [] { return std::make_unique<QwenTextProvider>(QString::fromLatin1(MODEL_TAG_SMALL)); });
    return Import;
}

}  // namespace import_model_test

class ImportModelTest : public AiProviderTest {
protected:
    void SetUp() override {
        AiProviderTest::SetUp();
        NGOProfile Profile = NGOProfileRepository().get_or_create();
        Profile.NGOName = QStringLiteral("Asha Trust");
        NGOProfileRepository().save(Profile);
        Server.set_chat_text(import_model_test::REPLY);
    }
};
