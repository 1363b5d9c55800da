/*
 * Keeps the extra members of an import plan: the outline, the answer slots, a digest of the text
 * last written into a section, and the list of sections that still hold the source's words.
 * Members are read with plan_extra and mostly written with set_plan_extra, which changes a copy of
 * Plan.Extra and assigns it back whole. The digests link the rest: note_written_slots and
 * note_kept_slot_words record them by section id, and holds_only_program_text compares a section's
 * present texts with the recorded one. Both sides must therefore hash texts in the same way, which
 * is why both go through SlotTextsDigest.
 */
#include "services/import/plan/import_plan_extras.h"

#include <QCryptographicHash>
#include <QSet>
#include <QTextDocument>
#include <algorithm>

#include "models/proposal.h"
#include "platform/crash_logger.h"

namespace {

// The one key that does not go through Extra's plain lookup: plan_extra and set_plan_extra hand it
// to the plan's own outline calls.
const QString OUTLINE_KEY = QStringLiteral("outline");
const QString SLOTS_KEY = QStringLiteral("slots");
// An object from section id to the hex digest of that section's slot texts.
const QString WRITTEN_SLOTS_KEY = QStringLiteral("written_slots");
// An array of section ids. A section listed here also has its digest recorded under
// WRITTEN_SLOTS_KEY by the same call.
const QString KEPT_WORDS_KEY = QStringLiteral("kept_words");

QString slot_texts_digest(const QStringList& Texts) {
    SlotTextsDigest Digest;
    Digest.add(Texts);
    return Digest.hex();
}

}  // namespace

// The texts' UTF-8, a paragraph separator (U+2029) between them: the UTF-8 of the texts
// joined, a text at a time.
SlotTextsDigest::SlotTextsDigest() : _hash(std::make_unique<QCryptographicHash>(QCryptographicHash::Sha1)) {}
// The destructor and the moves are defined here because the header only declares
// QCryptographicHash, and unique_ptr needs the complete type to delete it.
SlotTextsDigest::~SlotTextsDigest() = default;
// A moved-from digest has a null _hash but keeps its _count, so it may only be destroyed or
// assigned to.
SlotTextsDigest::SlotTextsDigest(SlotTextsDigest&&) noexcept = default;
SlotTextsDigest& SlotTextsDigest::operator=(SlotTextsDigest&&) noexcept = default;

void SlotTextsDigest::add(const QStringList& Texts) {
    static const QByteArray SEPARATOR = QString(QChar(0x2029)).toUtf8();
    for (const QString& Text : Texts) {
        // The count runs across calls, so adding "a" and then "b" hashes the same bytes as adding
        // both at once. An empty text counts too: two empty texts hash as one separator.
        if (_count > 0) {
            _hash->addData(SEPARATOR);
        }
        _hash->addData(Text.toUtf8());
        ++_count;
    }
}

QString SlotTextsDigest::hex() const {
    return QString::fromLatin1(_hash->result().toHex());
}

void store_plan_extras(ImportPlan& Plan, const std::optional<JsonValue::Object>& OutlineJson,
                       const std::optional<JsonValue::Object>& Requirements,
                       const std::optional<SlotsBySection>& Slots) {
    // The outline goes first: Extra is copied only afterwards, so whatever set_outline leaves in
    // Plan.Extra is still there when the copy replaces it below.
    if (OutlineJson) {
        Plan.set_outline(*OutlineJson);
    }
    JsonValue Extra(Plan.Extra);
    if (Requirements) {
        Extra.insert(QStringLiteral("requirements"), *Requirements);
    }
    if (Slots) {
        JsonValue::Object Sections;
        // The section id is stored only as the member's name, and slots_from_plan puts it back
        // into each slot. A section without slots still gets its empty array.
        for (const auto& [SourceId, SectionSlots] : *Slots) {
            JsonValue::Array Entries;
            for (const SlotInfo& Slot : SectionSlots) {
                Entries.append(JsonValue(JsonValue::Array{Slot.Anchor, Slot.SlotIndex, Slot.Kind}));
            }
            Sections.append(JsonValue::Member{SourceId, JsonValue(Entries)});
        }
        Extra.insert(SLOTS_KEY, Sections);
    }
    Plan.Extra = std::move(Extra).members();
}

JsonValue plan_extra(const ImportPlan& Plan, const QString& Key) {
    if (Key == OUTLINE_KEY) {
        return Plan.outline();
    }
    return JsonValue(Plan.Extra).value(Key);
}

void set_plan_extra(ImportPlan& Plan, const QString& Key, const JsonValue& Value) {
    if (Key == OUTLINE_KEY) {
        Plan.set_outline(Value);
        return;
    }
    JsonValue Extra(Plan.Extra);
    Extra.insert(Key, Value);
    Plan.Extra = std::move(Extra).members();
}

QStringList plan_foreign_names(const ImportPlan& Plan) {
    QStringList Names;
    for (const JsonValue& Name : plan_extra(Plan, QStringLiteral("foreign_names")).items()) {
        Names.append(Name.to_string());
    }
    return Names;
}

SlotsBySection slots_from_plan(const ImportPlan& Plan) {
    const JsonValue Raw = plan_extra(Plan, SLOTS_KEY);
    SlotsBySection Sections;
    for (const auto& [SourceId, Entries] : Raw.members()) {
        QList<SlotInfo> SectionSlots;
        for (const JsonValue& Entry : Entries.items()) {
            const JsonValue::Array& Values = Entry.items();
            // Only the count and the numeric index are checked: ["a1", 0, "text"] is read, while
            // ["a1", "0", "text"] or a pair throws. One bad entry gives up the whole read, so no
            // caller sees half the slots.
            if (Values.size() != 3 || !Values[1].is_number()) {
                throw ImportPlanError(
                    QStringLiteral("Stored slot of section '%1' is not [anchor, index, kind]").arg(SourceId));
            }
            SectionSlots.append(
                SlotInfo{Values[0].to_string(), SourceId, static_cast<int>(Values[1].to_int()), Values[2].to_string()});
        }
        Sections.append({SourceId, SectionSlots});
    }
    return Sections;
}

std::optional<ImportPlan> load_plan(const Proposal& ProposalModel) {
    // Only ImportPlanError is turned into "no plan"; any other exception reaches the caller.
    try {
        return ImportPlan::from_json(ProposalModel.ImportPlanJson);
    } catch (const ImportPlanError& Error) {
        // A damaged plan never stops the proposal from opening: it opens without one.
        log_exception(QStringLiteral("open proposal: import plan"), Error);
        return std::nullopt;
    }
}

JsonValue::Object payload_extras(const Proposal& ProposalModel) {
    try {
        // An empty stored text is read as an empty object and so does not take the exception path.
        // Unlike load_plan, a text that fails to parse is not logged here.
        const QString Text =
            ProposalModel.ImportPlanJson.isEmpty() ? QStringLiteral("{}") : ProposalModel.ImportPlanJson;
        return parse_json(Text).members();
    } catch (const JsonParseError&) {
        return {};
    }
}

void note_written_slots(ImportPlan& Plan, const QString& SourceId, const QStringList& Texts) {
    JsonValue Written = plan_extra(Plan, WRITTEN_SLOTS_KEY);
    // A plan without the record, or with something other than an object there, starts a new one,
    // since the digest is inserted by section id.
    if (!Written.is_object()) {
        Written = JsonValue(JsonValue::Object{});
    }
    Written.insert(SourceId, JsonValue(slot_texts_digest(Texts)));
    set_plan_extra(Plan, WRITTEN_SLOTS_KEY, Written);
}

bool holds_only_program_text(const ImportPlan& Plan, const QString& SourceId, const QStringList& Texts) {
    // A section without texts counts as the program's whatever was recorded for it earlier.
    if (Texts.isEmpty()) {
        return true;
    }
    const JsonValue Digest = plan_extra(Plan, WRITTEN_SLOTS_KEY).value(SourceId);
    // With no digest on record the answer is false, so texts nobody noted are taken as the
    // writer's.
    return Digest.is_string() && Digest.to_string() == slot_texts_digest(Texts);
}

// Must answer as the overload above does for the same texts; use it when they were read in several
// runs.
bool holds_only_program_text(const ImportPlan& Plan, const QString& SourceId, const SlotTextsDigest& Digest) {
    if (Digest.is_empty()) {
        return true;
    }
    const JsonValue Recorded = plan_extra(Plan, WRITTEN_SLOTS_KEY).value(SourceId);
    return Recorded.is_string() && Recorded.to_string() == Digest.hex();
}

bool note_kept_slot_words(ImportPlan& Plan, const QTextDocument& Document, const std::optional<QSet<QString>>& Only) {
    // A damaged slot entry throws here, before the plan is changed.
    const SlotsBySection Slots = slots_from_plan(Plan);
    SlotsBySection Rewritten;
    for (const PlanItem& Item : Plan.Items) {
        if (Item.Action == ACTION_FILL_AI && (!Only || Only->contains(Item.SourceId))) {
            Rewritten.append({Item.SourceId, section_slots(Slots, Item.SourceId)});
        }
    }
    if (Rewritten.isEmpty()) {
        return false;
    }
    JsonValue::Array Kept = plan_extra(Plan, KEPT_WORDS_KEY).items();
    QSet<QString> KeptBefore;
    for (const JsonValue& Id : Kept) {
        KeptBefore.insert(Id.to_string());
    }
    // The digests go into the plan's record of them in one read and one write of it, not
    // one of each per section: each copies the whole record, which grows with the sections.
    JsonValue Written = plan_extra(Plan, WRITTEN_SLOTS_KEY);
    if (!Written.is_object()) {
        Written = JsonValue(JsonValue::Object{});
    }
    bool IsAny = false;
    // Each section's texts are taken into its digest a slot at a time: a section of many
    // thousand kept paragraphs is never held whole beside the document.
    std::optional<std::pair<QString, SlotTextsDigest>> Section;
    // Closes the section being read, if there is one. It runs when the next section starts and
    // once more after the walk, as nothing follows the last section: for A and B, the start of B
    // closes A and the final call closes B. A section that gave no text keeps its earlier digest.
    const auto end_section = [&] {
        if (Section && !Section->second.is_empty()) {
            Written.insert(Section->first, JsonValue(Section->second.hex()));
            // A section listed by an earlier call gets its new digest but no second entry in the
            // list.
            if (!KeptBefore.contains(Section->first)) {
                Kept.append(JsonValue(Section->first));
            }
            IsAny = true;
        }
        Section.reset();
    };
    visit_written_slot_texts(
        Document, Rewritten,
        [&](const QString& SourceId) {
            end_section();
            Section.emplace(SourceId, SlotTextsDigest());
        },
        [&Section](const QStringList& Run) { Section->second.add(Run); });
    end_section();
    // Without kept words the plan is left exactly as it was.
    if (!IsAny) {
        return false;
    }
    set_plan_extra(Plan, WRITTEN_SLOTS_KEY, Written);
    set_plan_extra(Plan, KEPT_WORDS_KEY, JsonValue(Kept));
    return true;
}

bool holds_kept_words(const ImportPlan& Plan, const QString& SourceId) {
    const JsonValue Kept = plan_extra(Plan, KEPT_WORDS_KEY);
    const JsonValue::Array& Ids = Kept.items();
    return std::any_of(Ids.cbegin(), Ids.cend(),
                       [&SourceId](const JsonValue& Id) { return Id.to_string() == SourceId; });
}

void drop_kept_words(ImportPlan& Plan, const QString& SourceId) {
    const JsonValue Kept = plan_extra(Plan, KEPT_WORDS_KEY);
    // Without a list there is nothing to drop, and the plan does not gain an empty one.
    if (!Kept.is_array()) {
        return;
    }
    JsonValue::Array Left;
    for (const JsonValue& Id : Kept.items()) {
        if (Id.to_string() != SourceId) {
            Left.append(Id);
        }
    }
    // When the last id goes, an empty array is stored. The section's digest under
    // WRITTEN_SLOTS_KEY is left alone.
    set_plan_extra(Plan, KEPT_WORDS_KEY, JsonValue(Left));
}

bool slot_is_untouched(const QTextDocument& Document, const QString& Anchor) {
    // The map is built anew on each call, so it reflects the document as it is now.
    const auto Anchors = anchor_map(Document);
    const auto Found = Anchors.constFind(Anchor);
    return Found != Anchors.constEnd() && document_anchors::_block_text_without_zw(*Found).isEmpty();
}

QList<SlotInfo> section_slots(const SlotsBySection& Slots, const QString& SourceId) {
    // The first entry with the id wins; a later one with the same id is not looked at.
    for (const auto& [Id, List] : Slots) {
        if (Id == SourceId) {
            return List;
        }
    }
    return {};
}
