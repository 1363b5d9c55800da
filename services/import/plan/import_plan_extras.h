#pragma once

// What an imported proposal's stored plan keeps beyond its rows, for later rewrites: the
// source outline, the donor's requirements and the answer slots of the built document.

#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "services/document/document_anchors.h"
#include "services/import/plan/import_matcher.h"
#include "utils/json_text.h"

struct Proposal;
class QCryptographicHash;
class QTextDocument;

// Sets Extra's "outline", "requirements" and "slots" (each slot as [anchor, index, kind])
// for each argument given; an absent argument leaves its member, a given one replaces it.
void store_plan_extras(ImportPlan& Plan, const std::optional<JsonValue::Object>& OutlineJson = std::nullopt,
                       const std::optional<JsonValue::Object>& Requirements = std::nullopt,
                       const std::optional<SlotsBySection>& Slots = std::nullopt);

// Extra's member Key; null when the plan has none. The outline comes unpacked, a new tree.
JsonValue plan_extra(const ImportPlan& Plan, const QString& Key);

// Sets Extra's member Key to Value, replacing the one there (the outline packed).
void set_plan_extra(ImportPlan& Plan, const QString& Key, const JsonValue& Value);

// The other organisations' names the import found in the source, kept for later rewrites.
QStringList plan_foreign_names(const ImportPlan& Plan);

// The slots stored by store_plan_extras, each section in stored order, also those with no
// slot. A damaged entry throws ImportPlanError.
SlotsBySection slots_from_plan(const ImportPlan& Plan);

// The slots of SourceId's section in Slots; none when it has none.
QList<SlotInfo> section_slots(const SlotsBySection& Slots, const QString& SourceId);

// The proposal's stored plan; none when it has none or it cannot be read (logged).
std::optional<ImportPlan> load_plan(const Proposal& ProposalModel);

// Every top-level member of the stored plan, fixed members included; empty when the text is
// no JSON object.
JsonValue::Object payload_extras(const Proposal& ProposalModel);

// What the program last wrote into a section's answer slots (their texts as
// written_slot_texts reads them back), kept on the plan under "written_slots" as a digest.
void note_written_slots(ImportPlan& Plan, const QString& SourceId, const QStringList& Texts);
// Whether the section's slots, holding Texts now, hold only the program's words: nothing but
// their empty marks, or exactly what note_written_slots last recorded. Anything else is the
// writer's, and nothing of the program may clear or write over it.
bool holds_only_program_text(const ImportPlan& Plan, const QString& SourceId, const QStringList& Texts);

// The digest note_written_slots keeps of a section's slot texts, taken a few texts at a time:
// a long section's slots are read over several turns, and are never held as one text (a
// section of 20,000 kept paragraphs is tens of megabytes of it).
class SlotTextsDigest {
public:
    SlotTextsDigest();
    ~SlotTextsDigest();
    SlotTextsDigest(SlotTextsDigest&&) noexcept;
    SlotTextsDigest& operator=(SlotTextsDigest&&) noexcept;

    // Takes the next texts, in order.
    void add(const QStringList& Texts);
    // Whether no text was taken yet.
    bool is_empty() const { return _count == 0; }
    // The digest of the texts taken, as the plan writes it.
    QString hex() const;

private:
    std::unique_ptr<QCryptographicHash> _hash;
    qsizetype _count = 0;
};
// holds_only_program_text for the slot texts Digest took.
bool holds_only_program_text(const ImportPlan& Plan, const QString& SourceId, const SlotTextsDigest& Digest);

// The source's words a filled proposal's rewritten sections hold while they wait for their
// draft, read from the landed Document, stand as the program's own (note_written_slots),
// and those sections are listed under "kept_words": a draft replaces them, a writer's edit
// makes them the writer's. True when any section holds such words.
// Only, when given, names the sections to note (a rewrite of those sections asked for).
bool note_kept_slot_words(ImportPlan& Plan, const QTextDocument& Document,
                          const std::optional<QSet<QString>>& Only = std::nullopt);
// Whether the section still holds the source's words kept at the landing.
bool holds_kept_words(const ImportPlan& Plan, const QString& SourceId);
// The section's draft has replaced the source's words.
void drop_kept_words(ImportPlan& Plan, const QString& SourceId);

// True when the slot's block holds nothing but its zero-width mark and white space; false
// when no block carries Anchor.
bool slot_is_untouched(const QTextDocument& Document, const QString& Anchor);
