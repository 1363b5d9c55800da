// Bytes as the stored plan of an imported proposal (its ImportPlanJson column): read, written
// back and read again, as opening the proposal and saving it do. A plan that cannot be read
// gives none or its own error; nothing may crash or hang, and a plan read once reads again.

#include <QString>
#include <cstdlib>

#include "services/grant_call/grant_call_funding.h"
#include "services/import/plan/import_matcher.h"

// The plan's reader and writer never write an amount; the fact lookup beside them that does is
// linked in but not reached, so the money formatting (and the settings it reads) stays out.
QString funding_text(const GrantCall&) {
    return {};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const QString Text = QString::fromUtf8(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));
    try {
        const std::optional<ImportPlan> Plan = ImportPlan::from_json(Text);
        if (Plan) {
            const QString Written = Plan->to_json();
            const std::optional<ImportPlan> Again = ImportPlan::from_json(Written);
            if (!Again || Again->to_json() != Written) {
                std::abort();  // what the program writes, it must read back as written
            }
        }
    } catch (const AppError&) {
        // A plan whose members have the wrong types.
    }
    return 0;
}
