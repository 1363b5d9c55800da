/*
 * Runs the whole-document check and turns its findings into decisions and report text. The
 * DocumentCheck from run_import_check feeds both rewritable_sections, which only reads, and
 * record_check_problems, which changes the plan. Section source ids tie the check, the answer
 * slots, the retry budget and the plan items together. The remaining functions just build lines of
 * text from values.
 */
#include "services/import/writer/import_recheck.h"

#include <algorithm>

#include "services/import/writer/import_generation.h"
#include "utils/json_text.h"

QStringList rewritable_sections(const DocumentCheck& Check, const SlotsBySection& Slots,
                                const ImportRetryBudget& Budget) {
    QStringList Result;
    for (const QString& SourceId : Check.failing_sections()) {
        const bool HasSlots = std::any_of(Slots.cbegin(), Slots.cend(), [&](const auto& Entry) {
            return Entry.first == SourceId && !Entry.second.isEmpty();
        });
        // The budget is only read here; spending a retry is left to the caller.
        if (HasSlots && retries_left(Budget, SourceId) > 0) {
            Result.append(SourceId);
        }
    }
    return Result;
}

void record_check_problems(ImportPlan& Plan, const DocumentCheck& Check) {
    for (const auto& [SourceId, Problems] : Check.Problems) {
        const QString Line = QStringLiteral("Automatic check: ") + Problems.join(QStringLiteral("; "));
        // Document findings belong to no plan item, so they are handled before the item lookup.
        if (SourceId == DOCUMENT_KEY) {
            if (!Plan.Notes.contains(Line)) {
                Plan.Notes.append(Line);
            }
            continue;
        }
        PlanItem* Item = Plan.item(SourceId);
        if (!Item) {
            continue;
        }
        if (Item->Marker != MARKER_EMPTY) {
            Item->Marker = MARKER_REVIEW;
        }
        // A section written from the profile, or one holding the writer's own text, keeps
        // saying so: the check's findings come after that.
        bool IsKept = false;
        for (const QString& Kept : {FALLBACK_REASON, KEPT_ASIDE_REASON, KEPT_AS_TYPED_REASON}) {
            if (Item->Reason.startsWith(Kept)) {
                // Rebuilds the reason from the fixed prefix, so a repeated check replaces the
                // earlier findings instead of piling them up. The notes below do collect each
                // differing line.
                Item->Reason = Kept + QStringLiteral("; ") + Line;
                IsKept = true;
                break;
            }
        }
        if (!IsKept) {
            Item->Reason = Line;
        }
        if (!Item->Notes.contains(Line)) {
            Item->Notes.append(Line);
        }
    }
}

std::optional<QString> score_line(double Average, const QStringList& Raise) {
    // Zero stands for "nothing scored", so no line claims a strength of 0.
    if (Average == 0.0) {
        return std::nullopt;
    }
    // The average comes rounded to one decimal; its plain form keeps "4.0" as it is.
    QString Line = QStringLiteral("Proposal strength ") + format_json_double(Average) + QStringLiteral(" / 5");
    if (!Raise.isEmpty()) {
        Line += QStringLiteral(" \u2014 raise it by: ") + Raise.join(QStringLiteral("; "));
    }
    return Line;
}

QString check_timeout_note() {
    return QStringLiteral(
               "The automatic check stopped after %1 seconds \u2014 sections it did not reach are kept as "
               "written.")
        .arg(static_cast<int>(CHECK_TIME_LIMIT_S));
}

DocumentCheck run_import_check(const ImportCheckInput& Input) {
    // An empty hash set is passed as a null pointer. The other pointers refer into Input, which
    // must stay alive and unchanged during the call.
    DocumentCheck Check =
        check_written_document(Input.Sections, Input.Expectations, Input.HeadingOrder, Input.ForeignNames,
                               Input.SourceHashes.isEmpty() ? nullptr : &Input.SourceHashes, &Input.Allowed,
                               Input.Deadline, Input.OrgName, Input.Meaning.get());
    // Only ever sets the flag, so a timeout the check itself reported is kept. Deadline must come
    // from the same monotonic clock.
    if (monotonic_seconds() > Input.Deadline) {
        Check.IsTimedOut = true;
    }
    return Check;
}
