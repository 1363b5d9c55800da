#pragma once

// What a whole-document check of a written import leads to: which failing sections may be
// written again, and how the failures that stay are recorded on the plan for the report.

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "services/document/document_anchors.h"
#include "services/import/plan/import_matcher.h"
#include "services/quality/import_output_check.h"

// The failing sections of Check, in its order, that have answer slots in Slots and retries
// left in Budget; the document's own findings never count.
QStringList rewritable_sections(const DocumentCheck& Check, const SlotsBySection& Slots,
                                const ImportRetryBudget& Budget);

// Puts every problem of Check on Plan as "Automatic check: " and the problems joined with
// "; ": a document finding as a plan note, a section's as its item's reason and note (each
// note at most once). A section's marker becomes MARKER_REVIEW, except that MARKER_EMPTY
// stays. Sections the plan does not hold are skipped.
void record_check_problems(ImportPlan& Plan, const DocumentCheck& Check);

// The scorecard line for the plan's "score_line": "Proposal strength 3.4 / 5", then
// " — raise it by: " and the coaching lines joined with "; " when there are any. None when
// no section could be scored (Average 0).
std::optional<QString> score_line(double Average, const QStringList& Raise);

// The plan's note when the check stopped at its deadline.
QString check_timeout_note();

class MeaningChecker;

// Everything the whole-document check needs, as plain values gathered on the GUI thread, so
// the check itself can run on a worker.
struct ImportCheckInput {
    SectionParagraphs Sections;
    QList<SectionExpectation> Expectations;
    QStringList HeadingOrder;
    QStringList ForeignNames;
    ShingleHashes SourceHashes;
    AllowedFacts Allowed;
    double Deadline = 0.0;  // monotonic_seconds()
    QString OrgName;
    // Shared with the import's writers; the check only reads what it has cached.
    std::shared_ptr<const MeaningChecker> Meaning;
};

// check_written_document over Input, with IsTimedOut also set when the check returned after
// the deadline. Any thread; errors of the check pass through.
DocumentCheck run_import_check(const ImportCheckInput& Input);
