/*
 * Scores how alike two texts are, and reads a stored import plan from JSON and sums it up.
 * similarity drops filler words and takes the better of a character-based and a word-based
 * measure. ImportPlan::from_json checks the outer object and passes each item to
 * plan_item_from_json; unusable JSON gives no plan, whereas a broken item throws ImportPlanError.
 * counts and summary_text both follow the order of MARKER_ICONS, and the summary relies on that.
 */
#include "services/import/import_matcher.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

// Repeated words and their order are kept, since similarity joins the tokens into a text again.
// The comparison with the stop words is case-sensitive and those are lower case, so "The" would
// stay; callers should pass lower-cased text.
QStringList similarity_tokens(const QString& Text) {
    QStringList Tokens;
    for (const QString& Word : Text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        if (!SIMILARITY_STOP_WORDS().contains(Word)) {
            Tokens.append(Word);
        }
    }
    return Tokens;
}

// Characters of A and B that gestalt pattern matching pairs up: the longest common block
// (earliest in A, then earliest in B), then the same on both sides of it.
qsizetype matching_characters(const QList<uint>& A, qsizetype ALow, qsizetype AHigh, const QList<uint>& B,
                              qsizetype BLow, qsizetype BHigh) {
    // Ends the recursion: once one side is used up nothing more can be paired.
    if (ALow >= AHigh || BLow >= BHigh) {
        return 0;
    }
    qsizetype BestI = ALow, BestJ = BLow, BestSize = 0;
    // Two rolling rows replace a full table. Entry K holds the length of the common run that ends
    // at the current A character and at B[BLow + K - 1]; entry 0 stays zero as a border, so
    // Previous[K - 1] can be read for the first column.
    QList<qsizetype> Previous(BHigh - BLow + 1, 0), Current(BHigh - BLow + 1, 0);
    for (qsizetype I = ALow; I < AHigh; ++I) {
        for (qsizetype J = BLow; J < BHigh; ++J) {
            const qsizetype K = J - BLow + 1;
            Current[K] = A[I] == B[J] ? Previous[K - 1] + 1 : 0;
            // Strictly greater, so among blocks of equal length the first one found is kept, which
            // gives the tie order promised above.
            if (Current[K] > BestSize) {
                BestSize = Current[K];
                BestI = I - BestSize + 1;
                BestJ = J - BestSize + 1;
            }
        }
        std::swap(Previous, Current);
        std::fill(Current.begin(), Current.end(), 0);
    }
    if (BestSize == 0) {
        return 0;
    }
    // The parts left and right of the block are matched only with each other, so pairs never
    // cross. For "health camp" and "health care" the block "health ca" gives 9, the left sides are
    // empty and "mp" against "re" adds nothing.
    return BestSize + matching_characters(A, ALow, BestI, B, BLow, BestJ) +
           matching_characters(A, BestI + BestSize, AHigh, B, BestJ + BestSize, BHigh);
}

// Also accepts a number stored as text, so " 2 " gives 2. Any other kind of value, or a text that
// is not a whole number, throws with the field's name in the message.
qint64 json_integer(const JsonValue& Value, const QString& Name) {
    if (Value.is_number()) {
        return Value.to_int();
    }
    if (Value.is_string()) {
        bool Ok = false;
        const qint64 Number = Value.to_string().trimmed().toLongLong(&Ok);
        if (Ok) {
            return Number;
        }
    }
    throw ImportPlanError(QStringLiteral("The plan's \"%1\" is not a whole number.").arg(Name));
}

double json_real(const JsonValue& Value, const QString& Name) {
    if (Value.is_number()) {
        return Value.to_double();
    }
    if (Value.is_string()) {
        bool Ok = false;
        const double Number = Value.to_string().trimmed().toDouble(&Ok);
        if (Ok) {
            return Number;
        }
    }
    throw ImportPlanError(QStringLiteral("The plan's \"%1\" is not a number.").arg(Name));
}

QStringList json_texts(const JsonValue& Value) {
    QStringList Texts;
    for (const JsonValue& Item : Value.items()) {
        Texts.append(Item.to_string());
    }
    return Texts;
}

// A missing field and a JSON null both mean no value, while an empty string stays a value of its
// own.
std::optional<QString> optional_text(const JsonValue* Value) {
    if (Value == nullptr || Value->is_null()) {
        return std::nullopt;
    }
    return Value->to_string();
}

}  // namespace

const QSet<QString>& SIMILARITY_STOP_WORDS() {
    static const QSet<QString> Words = {
        "a",  "an", "and", "are",     "as",       "at",   "by",  "for",   "in",   "is", "its",  "of",
        "on", "or", "our", "project", "proposed", "that", "the", "their", "this", "to", "with", "your",
    };
    return Words;
}

double similarity(const QString& A, const QString& B) {
    const QStringList TokensA = similarity_tokens(A);
    const QStringList TokensB = similarity_tokens(B);
    // Keeps both divisions below away from zero. A text made only of stop words, such as "our
    // project", thus scores 0.0 even against itself.
    if (TokensA.isEmpty() || TokensB.isEmpty()) {
        return 0.0;
    }
    const QList<uint> CharsA = TokensA.join(QLatin1Char(' ')).toUcs4();
    const QList<uint> CharsB = TokensB.join(QLatin1Char(' ')).toUcs4();
    const qsizetype Matched = matching_characters(CharsA, 0, CharsA.size(), CharsB, 0, CharsB.size());
    // Twice the matched characters over the combined length: "health camp" and "health care" give
    // 18 / 22, about 0.82.
    const double Ratio = 2.0 * static_cast<double>(Matched) / static_cast<double>(CharsA.size() + CharsB.size());
    const QSet<QString> SetA(TokensA.begin(), TokensA.end());
    const QSet<QString> SetB(TokensB.begin(), TokensB.end());
    // Shared words over all distinct words, whatever their order. "water training" and "training
    // water" score 1.0 here although their characters pair up only in part, which is why the
    // higher of the two measures is returned.
    const double Jaccard = static_cast<double>((SetA & SetB).size()) / static_cast<double>((SetA | SetB).size());
    return std::max(Ratio, Jaccard);
}

PlanItem plan_item_from_json(const JsonValue& Data) {
    const JsonValue* SourceId = Data.find(QStringLiteral("source_id"));
    if (SourceId == nullptr) {
        throw ImportPlanError(QStringLiteral("A plan item has no \"source_id\"."));
    }
    PlanItem Item;
    Item.SourceId = SourceId->to_string();
    Item.Heading = Data.value(QStringLiteral("heading")).to_string();
    // Fields looked up with find keep the default from PlanItem when they are absent; a field read
    // through value is overwritten either way.
    if (const JsonValue* Level = Data.find(QStringLiteral("level"))) {
        Item.Level = static_cast<int>(json_integer(*Level, QStringLiteral("level")));
    }
    const JsonValue MatchData = Data.value(QStringLiteral("match"));
    // A null or empty match leaves the whole Match at its defaults.
    if (MatchData.is_truthy()) {
        if (const JsonValue* Status = MatchData.find(QStringLiteral("status"))) {
            Item.Match.Status = Status->to_string();
        }
        Item.Match.Key = optional_text(MatchData.find(QStringLiteral("key")));
        if (const JsonValue* Confidence = MatchData.find(QStringLiteral("confidence"))) {
            Item.Match.Confidence = json_real(*Confidence, QStringLiteral("confidence"));
        }
        Item.Match.Rule = MatchData.value(QStringLiteral("rule")).to_string();
        Item.Match.Suggestion = optional_text(MatchData.find(QStringLiteral("suggestion")));
    }
    Item.OrgKey = optional_text(Data.find(QStringLiteral("org_key")));
    if (const JsonValue* Action = Data.find(QStringLiteral("action"))) {
        Item.Action = Action->to_string();
    }
    if (const JsonValue* Marker = Data.find(QStringLiteral("marker"))) {
        Item.Marker = Marker->to_string();
    }
    Item.Trust = Data.value(QStringLiteral("trust")).to_string();
    // Removes repeated names while keeping the order in which they first appear; a set alone would
    // lose that order.
    QSet<QString> Seen;
    for (const QString& Name : json_texts(Data.value(QStringLiteral("facts_used")))) {
        if (!Seen.contains(Name)) {
            Seen.insert(Name);
            // The JSON holds only the fact names here, so the second half of the pair starts
            // empty.
            Item.FactsUsed.append({Name, QString()});
        }
    }
    Item.Missing = json_texts(Data.value(QStringLiteral("missing")));
    Item.Reason = Data.value(QStringLiteral("reason")).to_string();
    Item.IsChecked = Data.value(QStringLiteral("is_checked")).is_truthy();
    Item.IsDuplicate = Data.value(QStringLiteral("is_duplicate")).is_truthy();
    Item.IsAdded = Data.value(QStringLiteral("is_added")).is_truthy();
    Item.HasTableShell = Data.value(QStringLiteral("has_table_shell")).is_truthy();
    Item.Notes = json_texts(Data.value(QStringLiteral("notes")));
    return Item;
}

std::optional<ImportPlan> ImportPlan::from_json(const QString& Text) {
    if (Text.isEmpty()) {
        return std::nullopt;
    }
    JsonValue Root;
    // Only the parsing is guarded. An ImportPlanError from an item further down goes on to the
    // caller, who has to be ready for both an empty result and an exception.
    try {
        Root = parse_json(Text);
    } catch (const JsonParseError&) {
        return std::nullopt;
    }
    if (!Root.is_object() || !Root.contains(QStringLiteral("items"))) {
        return std::nullopt;
    }
    // Top-level keys outside this set are carried along in Plan.Extra in their original order. A
    // key that from_json starts to read itself should be added here, or it would be held twice.
    static const QSet<QString> OWN = {"schema", "file", "kind", "items", "notes"};
    ImportPlan Plan;
    for (const JsonValue::Member& Member : Root.members()) {
        if (!OWN.contains(Member.first)) {
            Plan.Extra.append(Member);
        }
    }
    Plan.File = Root.value(QStringLiteral("file")).to_string();
    if (const JsonValue* Kind = Root.find(QStringLiteral("kind"))) {
        Plan.Kind = Kind->to_string();
    }
    const JsonValue Items = Root.value(QStringLiteral("items"));
    for (const JsonValue& ItemData : Items.items()) {
        Plan.Items.append(plan_item_from_json(ItemData));
    }
    Plan.Notes = json_texts(Root.value(QStringLiteral("notes")));
    return Plan;
}

QString PlanItem::icon() const {
    for (const auto& [Each, Icon] : MARKER_ICONS) {
        if (Each == Marker) {
            return Icon;
        }
    }
    return {};
}

QList<std::pair<QString, int>> ImportPlan::counts() const {
    QList<std::pair<QString, int>> Counts;
    // Every known marker gets an entry, even at zero, in the order of MARKER_ICONS. Markers not in
    // that table are appended behind these, so the leading positions stay fixed.
    for (const auto& Entry : MARKER_ICONS) {
        Counts.append({Entry.first, 0});
    }
    for (const PlanItem& Item : Items) {
        auto Found =
            std::find_if(Counts.begin(), Counts.end(), [&](const auto& Each) { return Each.first == Item.Marker; });
        if (Found == Counts.end()) {
            Counts.append({Item.Marker, 1});
        } else {
            ++Found->second;
        }
    }
    return Counts;
}

QString ImportPlan::summary_text() const {
    const QList<std::pair<QString, int>> Counts = counts();
    // The total includes items with an unknown marker, though the loop below lists only known
    // ones: with five items, one of them unknown, the listed counts add up to four.
    QString Text = QString::number(Items.size()) + QStringLiteral(" sections");
    for (qsizetype Index = 0; Index < MARKER_ICONS.size(); ++Index) {
        // Reading Counts by the same index is valid because counts puts one entry per MARKER_ICONS
        // row at the front.
        Text += QStringLiteral(" \u00b7 ") + QString::number(Counts[Index].second) + QLatin1Char(' ') +
                MARKER_ICONS[Index].second;
    }
    return Text;
}
