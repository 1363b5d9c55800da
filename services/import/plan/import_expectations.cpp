/*
 * Turns each plan row into what a later check expects of that section: whether it is written,
 * whether text must be there, and its length limit. The plan sets the order, while requirements
 * and slots are looked up by the row's source id. A limit that can't be read throws, so no partial
 * list is returned.
 */
#include "services/import/plan/import_expectations.h"

#include <cmath>

#include "services/import/plan/import_matcher.h"
#include "utils/text_utils.h"

namespace {

int limit_max(const JsonValue& Max) {
    switch (Max.type()) {
        case JsonValue::Type::Null:
            return 0;
        case JsonValue::Type::Int:
        case JsonValue::Type::Double: {
            // A fraction is cut toward zero, so 250.9 gives 250; the same value as a string,
            // "250.9", fails toInt below and throws.
            const double Value = Max.to_double();
            if (!std::isfinite(Value)) {
                throw OutputCheckError(QStringLiteral("A donor limit is not a whole number."));
            }
            return static_cast<int>(std::trunc(Value));
        }
        case JsonValue::Type::String: {
            const QString Text = trim_unicode(Max.to_string());
            // Blank text counts as no number given and yields 0, as null does, instead of
            // throwing.
            if (Text.isEmpty()) {
                return 0;
            }
            bool IsNumber = false;
            const int Value = Text.toInt(&IsNumber);
            if (!IsNumber) {
                throw OutputCheckError(QStringLiteral("A donor limit \"%1\" is not a whole number.").arg(Text));
            }
            return Value;
        }
        case JsonValue::Type::Bool:
            return Max.to_bool() ? 1 : 0;
        default:
            throw OutputCheckError(QStringLiteral("A donor limit is not a whole number."));
    }
}

}  // namespace

QList<SectionExpectation> expectations_from_plan(const ImportPlan& Plan, const QHash<QString, JsonValue>& Requirements,
                                                 const QHash<QString, QStringList>& Slots) {
    QList<SectionExpectation> Expectations;
    for (const PlanItem& Item : Plan.Items) {
        SectionExpectation Expectation;
        Expectation.SourceId = Item.SourceId;
        Expectation.Heading = Item.Heading;
        // An id missing from Slots gives an empty list, so it counts the same as a section listed
        // without slots.
        const bool HasSlot = !Slots.value(Item.SourceId).isEmpty();
        // A cover letter counts as written whatever its action, but it too needs a slot.
        Expectation.IsWritten = HasSlot && (Item.Action == ACTION_FILL_AI ||
                                            Item.OrgKey.value_or(QString()) == QLatin1String("cover letter"));
        Expectation.IsExpectedText = Expectation.IsWritten && Item.Marker != MARKER_EMPTY;
        const JsonValue Requirement = Requirements.value(Item.SourceId);
        if (Requirement.is_object()) {
            const JsonValue Limit = Requirement.value(QStringLiteral("limit"));
            if (Limit.is_object()) {
                Expectation.LimitUnit = Limit.value(QStringLiteral("unit")).to_string();
                Expectation.LimitMax = limit_max(Limit.value(QStringLiteral("max")));
            }
        }
        Expectations << Expectation;
    }
    return Expectations;
}
