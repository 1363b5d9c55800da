/*
 * Checks what an import plan carries besides its rows, and how it is read back from a proposal.
 * Slots, outline and requirements are put into the plan's Extra members by store_plan_extras() and
 * have to survive the trip through JSON. Further tests cover unusable stored text, and two ways to
 * tell whether a slot or section still holds no words of the writer: by its anchor in the document
 * and by a digest of its texts.
 */
#include <gtest/gtest.h>
#include <QFile>
#include <QTextDocument>

#include "models/proposal.h"
#include "platform/crash_logger.h"
#include "services/import/build/import_document_builder.h"
#include "services/import/plan/import_plan_extras.h"

namespace {

SlotInfo slot(const QString& SourceId, int Index, const QString& Kind) {
    return SlotInfo{slot_anchor(SourceId, Index), SourceId, Index, Kind};
}

Proposal stored(const QString& PlanJson) {
    Proposal Model;
    Model.ImportPlanJson = PlanJson;
    return Model;
}

}  // namespace

// An argument that is left out or nullopt keeps what is stored, while a given one replaces it
// whole. Storing s9 therefore removes s2, cover and s1, and an empty SlotsBySection removes the
// slots but leaves the outline in place.
TEST(ImportPlanExtras, SlotsTravelThroughTheStoredPlan) {
    ImportPlan Plan;
    Plan.Extra.append(JsonValue::Member{"source_copy", "copy.docx"});
    // The indexes 3 and 1 are out of order on purpose of the comparison: slots must come back in
    // the order given, and s1 must keep its empty list.
    const SlotsBySection Slots = {
        {"s2", {slot("s2", 3, "paragraph"), slot("s2", 1, "bullet")}},
        {"cover", {slot("cover", 100, "paragraph")}},
        {"s1", {}},
    };
    const JsonValue::Object Outline = {{"schema", "tallowmere.import.source_outline/2"}};
    store_plan_extras(Plan, Outline, JsonValue::Object{}, Slots);
    store_plan_extras(Plan);  // nothing given: nothing changes

    const auto Read = ImportPlan::from_json(Plan.to_json());
    ASSERT_TRUE(Read);
    EXPECT_EQ(slots_from_plan(*Read), Slots);
    EXPECT_EQ(plan_extra(*Read, "outline"), JsonValue(Outline));
    EXPECT_EQ(JsonValue(Read->Extra).value("requirements"), JsonValue::object());
    EXPECT_EQ(JsonValue(Read->Extra).value("source_copy"), JsonValue("copy.docx"));

    store_plan_extras(Plan, std::nullopt, std::nullopt, SlotsBySection{{"s9", {slot("s9", -1, "number")}}});
    const SlotsBySection Replaced = {{"s9", {slot("s9", -1, "number")}}};
    EXPECT_EQ(slots_from_plan(Plan), Replaced);
    store_plan_extras(Plan, std::nullopt, std::nullopt, SlotsBySection{});
    EXPECT_TRUE(slots_from_plan(Plan).isEmpty());
    EXPECT_EQ(plan_extra(Plan, "outline"), JsonValue(Outline));

    // A slots member of the wrong type counts as no slots. A damaged entry inside a proper object,
    // as in the two-value slot below, throws instead.
    for (const JsonValue& Raw : {JsonValue(), JsonValue(JsonValue::Array{})}) {
        ImportPlan Other;
        Other.Extra.append(JsonValue::Member{"slots", Raw});
        EXPECT_TRUE(slots_from_plan(Other).isEmpty());
    }
    ImportPlan Damaged;
    const JsonValue TwoValues(JsonValue::Array{"tm-slot-s1-0", 0});
    JsonValue DamagedSlots = JsonValue::object();
    DamagedSlots.insert("s1", JsonValue(JsonValue::Array{TwoValues}));
    Damaged.Extra.append(JsonValue::Member{"slots", DamagedSlots});
    EXPECT_THROW(slots_from_plan(Damaged), ImportPlanError);
}

// A list of items is the least that makes a plan: an empty one loads, an object without it does
// not. One item without an id makes the whole plan unreadable and not just shorter.
TEST(ImportPlanExtras, StoredPlanReaders) {
    struct Case {
        QString Json;
        bool HasPlan;
    };
    for (const Case& Each :
         {Case{"", false}, Case{"[]", false}, Case{"{\"file\": \"a.docx\"}", false}, Case{"not json", false},
          Case{"{\"items\": [{\"heading\": \"no id\"}]}", false}, Case{"{\"items\": []}", true}}) {
        SCOPED_TRACE(Each.Json.toStdString());
        const auto Plan = load_plan(stored(Each.Json));
        EXPECT_EQ(Plan.has_value(), Each.HasPlan);
        if (Plan) {
            EXPECT_TRUE(Plan->Items.isEmpty());
        }
    }
    EXPECT_TRUE(QFile(crash_log_file()).exists());  // the damaged item was logged

    for (const QString& Json : {QString(), QStringLiteral("[1]"), QStringLiteral("{broken")}) {
        EXPECT_TRUE(payload_extras(stored(Json)).isEmpty());
    }
    ImportPlan Plan;
    Plan.Extra.append(JsonValue::Member{"foreign_names", JsonValue(JsonValue::Array{"Other NGO"})});
    QStringList Keys;
    for (const auto& Member : payload_extras(stored(Plan.to_json()))) {
        Keys.append(Member.first);
    }
    // The stored object's own members are returned too, after the extra ones, so a caller that
    // wants the extras alone has to pick them by name.
    EXPECT_EQ(Keys, QStringList({"foreign_names", "schema", "file", "kind", "items", "notes"}));
}

TEST(ImportPlanExtras, SlotIsUntouched) {
    QTextDocument Document;
    // Zero-width, ordinary and non-breaking spaces count as untouched. The x of slot 2 stands
    // outside the anchor but in its paragraph, and that is enough to make it touched. Slot 3 has
    // no anchor in the document, which gives false as well.
    Document.setHtml(
        "<p><a name=\"tm-slot-s-0\">&#8203;</a></p><p><a name=\"tm-slot-s-1\">&#8203; &nbsp;</a></p>"
        "<p><a name=\"tm-slot-s-2\">&#8203;</a>x</p>");
    EXPECT_TRUE(slot_is_untouched(Document, "tm-slot-s-0"));
    EXPECT_TRUE(slot_is_untouched(Document, "tm-slot-s-1"));
    EXPECT_FALSE(slot_is_untouched(Document, "tm-slot-s-2"));
    EXPECT_FALSE(slot_is_untouched(Document, "tm-slot-s-3"));
}

// A long section's slots are read a few at a time: the digest taken in parts must be the one
// the plan recorded of the texts whole, and any change to a text, or where one ends, is seen.
TEST(ImportPlanExtras, DigestTakenInPartsMatchesTheRecordedTexts) {
    ImportPlan Plan;
    const QStringList Written = {QStringLiteral("Wells for Kano."), QStringLiteral("Forty-two households \u00e9"),
                                 QStringLiteral("The committees \U0001F4A7 meet.")};
    note_written_slots(Plan, QStringLiteral("s1"), Written);
    // One add() call for each part, so the cases can split the same texts in different ways.
    const auto digest_of = [](const QList<QStringList>& Parts) {
        SlotTextsDigest Digest;
        for (const QStringList& Part : Parts) {
            Digest.add(Part);
        }
        return Digest;
    };
    struct Case {
        const char* Name;
        QList<QStringList> Parts;
        bool IsProgramText;
    };
    // In the moved-end case the words and their order are the same, and joined by spaces the texts
    // would read alike; the digest must still differ. An empty digest passes for s1, which has
    // recorded texts.
    const QList<Case> Cases = {
        {"whole", {Written}, true},
        {"one at a time", {{Written[0]}, {Written[1]}, {Written[2]}}, true},
        {"uneven parts, an empty one among them", {{Written[0], Written[1]}, {}, {Written[2]}}, true},
        {"a word changed", {{Written[0], Written[1]}, {QStringLiteral("The committees \U0001F4A7 met.")}}, false},
        {"a text's end moved",
         {{Written[0] + QStringLiteral(" Forty-two"), QStringLiteral("households \u00e9")}, {Written[2]}},
         false},
        {"a text missing", {{Written[0], Written[1]}}, false},
        {"nothing read", {}, true},
    };
    for (const Case& Each : Cases) {
        EXPECT_EQ(holds_only_program_text(Plan, QStringLiteral("s1"), digest_of(Each.Parts)), Each.IsProgramText)
            << Each.Name;
    }
    // A section the program never wrote into holds the writer's words.
    EXPECT_FALSE(holds_only_program_text(Plan, QStringLiteral("s2"), digest_of({Written})));
}
