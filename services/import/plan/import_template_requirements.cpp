// What each question of a donor's template asks for, and its stored JSON form.

#include <QStringList>
#include <algorithm>
#include <tuple>

#include "services/import/base/word_count.h"
#include "services/import/outline/import_outline_records.h"
#include "services/import/plan/import_template.h"
#include "utils/text_patterns.h"
#include "utils/text_utils.h"

namespace {

// Turns each section of a donor's template into a Requirement and moves that record to and from
// its stored JSON. extract_section_requirements drives the parsers: it sorts a section's body
// items by TemplateRole, runs the limit, must-cover, format and mandatory tests over the heading
// and the joined guidance, and stores the result under the section's id, where apply_template_plan
// looks it up. The roles have to be labelled first, since an item without one adds no guidance,
// placeholder or answer. The text parsers share nothing but patterns compiled on first use.
constexpr auto CASELESS = QRegularExpression::CaseInsensitiveOption;

// One lettered, roman-numbered or numbered sub-item; group 2 is its text.
const QRegularExpression& SUB_ITEM_PATTERN() {
    // The marker must follow the start, a blank or one of ";,(", so a letter ending a word is not
    // taken for a label. The closing lookahead stops the lazy group 2 at the next marker, ";", "."
    // or the end without consuming it, which leaves the next marker for globalMatch to start from.
    static const QRegularExpression Pattern = text_pattern(
        u"(?:^|[\\s;,(])(?:\\(?([a-h]|[ivx]{1,4}|\\d{1,2})[.)])\\s+([^;()]+?)"
        u"(?=(?:[;,]?\\s*\\(?(?:[a-h]|[ivx]{1,4}|\\d{1,2})[.)]\\s)|[;.]|$)",
        CASELESS);
    return Pattern;
}

// "should include:", "must cover", ...; group 1 is the rest of the text.
const QRegularExpression& INCLUDE_LIST_PATTERN() {
    static const QRegularExpression Pattern = text_pattern(
        u"(?:should|must|may|to)\\s+(?:include|cover|mention|address|describe|contain)\\s*:?\\s*(.+)$", CASELESS);
    return Pattern;
}

// Maps the singular and short units to the one plural kept in the record. A unit that is not in
// the first column, such as "words", passes through parse_limit in lower case as it stands.
const QList<std::pair<QString, QString>> UNITS = {
    {QStringLiteral("word"), QStringLiteral("words")},
    {QStringLiteral("character"), QStringLiteral("characters")},
    {QStringLiteral("char"), QStringLiteral("characters")},
    {QStringLiteral("chars"), QStringLiteral("characters")},
    {QStringLiteral("page"), QStringLiteral("pages")},
    {QStringLiteral("line"), QStringLiteral("lines")},
    {QStringLiteral("sentence"), QStringLiteral("sentences")},
};

qsizetype word_count(const QString& Text) {
    return whitespace_word_count(Text);
}

// Digits of any script, read by their value.
qint64 digits_value(const QString& Digits) {
    // Walking code points rather than QChars keeps a digit outside the basic plane whole.
    // Devanagari "१५०" builds up as 1, 15, 150. The text must be digits only, because digitValue
    // gives -1 for anything else.
    qint64 Value = 0;
    for (const char32_t CodePoint : Digits.toUcs4()) {
        Value = Value * 10 + QChar::digitValue(CodePoint);
    }
    return Value;
}

JsonValue text_array(const QStringList& Texts) {
    return JsonValue(JsonValue::Array(Texts.cbegin(), Texts.cend()));
}

// A missing key reads as an empty list, while a key that holds something other than a list is an
// error.
QStringList texts_from(const JsonValue& Data, const QString& Key) {
    const JsonValue* Value = Data.find(Key);
    if (Value == nullptr) {
        return {};
    }
    if (!Value->is_array()) {
        throw RequirementError(QStringLiteral("The stored requirement's \"%1\" is no list.").arg(Key));
    }
    QStringList Texts;
    for (const JsonValue& Item : Value->items()) {
        Texts.append(Item.to_string());
    }
    return Texts;
}

qint64 whole_number(const JsonValue& Value) {
    // A falsy value becomes 0, which limit_text and apply_template_plan both take as "no limit".
    if (!Value.is_truthy()) {
        return 0;
    }
    if (Value.is_bool()) {
        return 1;
    }
    if (Value.is_number()) {
        return Value.to_int();
    }
    bool Ok = false;
    // A value that is neither text nor a number leaves Ok false, so it ends in the same error as
    // text that does not parse. Blanks around the digits are accepted.
    const qint64 Number = Value.is_string() ? trim_unicode(Value.to_string()).toLongLong(&Ok) : 0;
    if (!Ok) {
        throw RequirementError(QStringLiteral("The stored requirement's limit is no whole number."));
    }
    return Number;
}

}  // namespace

// The key names are the stored format and from_json reads the same ones, so the two change
// together. Some differ from the fields: HasAnswer travels as "answer_present", and the limit's
// unit and number share one nested object.
JsonValue Requirement::to_json() const {
    return JsonValue(JsonValue::Object{
        {QStringLiteral("source_id"), SourceId},
        {QStringLiteral("question"), Question},
        {QStringLiteral("guidance"), Guidance},
        {QStringLiteral("must_cover"), text_array(MustCover)},
        {QStringLiteral("limit"),
         JsonValue(JsonValue::Object{{QStringLiteral("unit"), LimitUnit}, {QStringLiteral("max"), LimitMax}})},
        {QStringLiteral("format"), Format},
        {QStringLiteral("is_mandatory"), IsMandatory},
        {QStringLiteral("placeholders"), text_array(Placeholders)},
        {QStringLiteral("answer_present"), HasAnswer},
    });
}

Requirement Requirement::from_json(const JsonValue& Data) {
    Requirement Read;
    Read.SourceId = Data.value(QStringLiteral("source_id")).to_string();
    Read.Question = Data.value(QStringLiteral("question")).to_string();
    Read.Guidance = Data.value(QStringLiteral("guidance")).to_string();
    Read.MustCover = texts_from(Data, QStringLiteral("must_cover"));
    const JsonValue Limit = Data.value(QStringLiteral("limit"));
    // An absent or empty limit leaves the unit and number at the record's defaults; only a value
    // that is present but no object is refused.
    if (Limit.is_truthy()) {
        if (!Limit.is_object()) {
            throw RequirementError(QStringLiteral("The stored requirement's limit is no object."));
        }
        Read.LimitUnit = Limit.value(QStringLiteral("unit")).to_string();
        Read.LimitMax = whole_number(Limit.value(QStringLiteral("max")));
    }
    // Looked up with find so that a record stored without a format keeps the default instead of
    // being overwritten.
    if (const JsonValue* Format = Data.find(QStringLiteral("format"))) {
        Read.Format = Format->to_string();
    }
    Read.IsMandatory = Data.value(QStringLiteral("is_mandatory")).is_truthy();
    Read.Placeholders = texts_from(Data, QStringLiteral("placeholders"));
    Read.HasAnswer = Data.value(QStringLiteral("answer_present")).is_truthy();
    return Read;
}

QString Requirement::limit_text() const {
    return LimitMax == 0 ? QString() : QStringLiteral("%1 %2").arg(LimitMax).arg(LimitUnit);
}

// Returns a pointer into Entries, good only while the map lives and is not changed. Null means
// that the id has no requirement, which callers must check.
const Requirement* RequirementMap::find(const QString& SourceId) const {
    for (const auto& [Id, Value] : Entries) {
        if (Id == SourceId) {
            return &Value;
        }
    }
    return nullptr;
}

// A known id has its value replaced in place and keeps its position, so ids stay unique and the
// entries keep the order of their first insertion.
void RequirementMap::insert(const QString& SourceId, const Requirement& Value) {
    for (auto& [Id, Known] : Entries) {
        if (Id == SourceId) {
            Known = Value;
            return;
        }
    }
    Entries.append({SourceId, Value});
}

const QRegularExpression& MANDATORY_PATTERN() {
    // An asterisk counts at the very end, between blanks or in brackets. A "* " bullet opening the
    // text has no blank before it and so does not make a question mandatory.
    static const QRegularExpression Pattern = text_pattern(
        u"\\*\\s*$|\\s\\*\\s|\\(\\s*\\*\\s*\\)|\\b(?:mandatory|required|compulsory|must be (?:filled|answered))\\b",
        CASELESS);
    return Pattern;
}

std::pair<QString, qint64> parse_limit(const QString& Text) {
    const QRegularExpressionMatch Found = LIMIT_PATTERN().match(Text);
    if (!Found.hasMatch()) {
        return {QString(), 0};
    }
    // Numbers sit in groups 1, 3 and 5, each with its unit in the next group, and the first pair
    // that took part in the match is used. "200" with "Word" gives ("words", 200).
    for (int Group = 1; Group <= 5; Group += 2) {
        if (Found.hasCaptured(Group)) {
            QString Unit = lower_case(Found.captured(Group + 1));
            for (const auto& [Matched, Kept] : UNITS) {
                if (Matched == Unit) {
                    Unit = Kept;
                    break;
                }
            }
            return {Unit, digits_value(Found.captured(Group))};
        }
    }
    return {QString(), 0};
}

QStringList parse_must_cover(const QString& Text) {
    // Line breaks become single blanks, so a list spread over several lines is read as one run of
    // text.
    const QString Normalized = split_whitespace(Text).join(QLatin1Char(' '));
    QStringList SubItems;
    QRegularExpressionMatchIterator Matches = SUB_ITEM_PATTERN().globalMatch(Normalized);
    while (Matches.hasNext()) {
        const QString Item = trim_characters(Matches.next().captured(2), QStringLiteral(" ,;:."));
        const qsizetype Words = word_count(Item);
        // Pieces of more than 12 words are taken as running text rather than points. "(a) the
        // need; (b) the target group" yields "the need" and "the target group".
        if (Words >= 1 && Words <= 12) {
            SubItems.append(Item);
        }
    }
    // A single marker may be chance, so one item alone falls through to the "should include"
    // reading.
    if (SubItems.size() >= 2) {
        return SubItems;
    }
    const QRegularExpressionMatch Include = INCLUDE_LIST_PATTERN().match(Normalized);
    if (!Include.hasMatch()) {
        return {};
    }
    static const QRegularExpression SENTENCE_END = text_pattern(u"[.]\\s");
    static const QRegularExpression SEPARATOR = text_pattern(u",|;|\\band\\b");
    // Only the first sentence after the verb is the list. "should include goals, staff, and
    // budget. Use plain words" leaves "goals, staff, and budget", which splits into three points;
    // the blank piece between the comma and "and" has no words and is dropped.
    QString Tail = Include.captured(1).split(SENTENCE_END).constFirst();
    // A length limit inside the sentence is cut out before the split so that it does not turn into
    // a point.
    Tail.remove(LIMIT_PATTERN());
    QStringList Points;
    for (const QString& Piece : Tail.split(SEPARATOR)) {
        const QString Point = trim_characters(Piece, QStringLiteral(" .;:"));
        const qsizetype Words = word_count(Point);
        if (Words >= 1 && Words <= 10) {
            Points.append(Point);
        }
    }
    return Points.size() >= 2 ? Points : QStringList();
}

// Needs three things at once: at most eight words, a figure word or currency, and no word asking
// for an account. "D. Amount requested (EUR)" loses its label, leaves three words and passes on
// "Amount"; "Describe the total costs" has figure words too but fails on "Describe".
bool asks_for_figure(const QString& Question) {
    // The question's own words: its list label ("D.", "3)", "(ii)") and its limit aside.
    static const QRegularExpression LIST_LABEL =
        text_pattern(u"^\\s*\\(?(?:[a-z]|[ivx]{1,4}|\\d{1,2}(?:\\.\\d{1,2})*)[.)]\\s+", CASELESS);
    // The currencies a donor's form names in a question's brackets ("Amount requested (EUR)").
    static const QString CURRENCIES = QStringLiteral(
        "EUR|USD|GBP|CHF|INR|KES|UGX|TZS|NGN|GHS|ZAR|ETB|RWF|XOF|XAF|BDT|PKR|NPR|LKR|IDR|PHP|BRL|MXN|COP|CAD|AUD|SEK|"
        "NOK|DKK|JPY");
    static const QRegularExpression FIGURE = text_pattern(
        QStringLiteral(
            "\\b(?:amounts?|sum|totals?|costs?|price|fees?|(?:grant|funding|budget)\\s+requested|"
            "number\\s+of|no\\.?\\s+of|how\\s+(?:many|much)|dates?|year\\s+of|percentage|per\\s?cent|montant|monto|"
            "importe|fecha|betrag|datum|anzahl|nombre\\s+de|n[u\u00FA]mero\\s+de|valor)\\b"
            "|\\((?:[\u20AC$\u00A3\u20B9\u00A5%]|") +
            CURRENCIES + QStringLiteral(")\\)|\\bin\\s+(?:") + CURRENCIES + QStringLiteral(")\\b|%"),
        CASELESS);
    static const QRegularExpression ACCOUNT = text_pattern(
        u"\\b(?:describe|explain|justify|justification|why|how\\s+(?:will|do|does|did|would|is|are)|list|outline|"
        u"summar\\w*|breakdown|narrative|plan|milestones?|activities|timeline|schedule|details?|effectiveness|results)"
        u"\\b",
        CASELESS);
    constexpr qsizetype MAX_FIGURE_QUESTION_WORDS = 8;
    const QString Text = QString(Question).remove(LIMIT_PATTERN()).remove(LIST_LABEL);
    return word_count(Text) <= MAX_FIGURE_QUESTION_WORDS && FIGURE.match(Text).hasMatch() &&
           !ACCOUNT.match(Text).hasMatch();
}

bool is_prose_answer(const QString& Text) {
    constexpr qsizetype MAX_FIGURE_WORDS = 3;
    qsizetype Words = 0;
    static const QRegularExpression SPACE = text_pattern(u"\\s+");
    for (const QString& Word : Text.split(SPACE, Qt::SkipEmptyParts)) {
        // Only pieces holding a letter count, so digits and signs are free. "15 March 2027" scores
        // 1, while "about 48,000 euros per year" scores 4 and is prose.
        Words += std::any_of(Word.cbegin(), Word.cend(), [](QChar Each) { return Each.isLetter(); }) ? 1 : 0;
    }
    return Words > MAX_FIGURE_WORDS;
}

bool reads_as_figure(const QString& Text) {
    return std::any_of(Text.cbegin(), Text.cend(), [](QChar Each) { return Each.isDigit(); }) && !is_prose_answer(Text);
}

RequirementMap extract_section_requirements(const SourceOutline& Outline) {
    RequirementMap Map;
    for (const OutlineNode& Node : walk(Outline.Sections)) {
        QStringList GuidanceTexts;
        QStringList Placeholders;
        bool HasAnswer = false;
        for (const BodyItem& Item : Node.Body) {
            if (Item.TemplateRole == ROLE_GUIDANCE) {
                GuidanceTexts.append(import_template::_text(Item));
            } else if (Item.TemplateRole == ROLE_PLACEHOLDER) {
                Placeholders.append(import_template::_text(Item));
            } else if (Item.TemplateRole == ROLE_ANSWER && Item.Words >= 8) {
                HasAnswer = true;
            }
        }
        const QString Guidance = GuidanceTexts.join(QLatin1Char(' '));
        const QString Combined = Node.Heading + QLatin1Char(' ') + Guidance;
        Requirement Entry;
        Entry.SourceId = Node.Id;
        Entry.Question = Node.Heading;
        Entry.Guidance = trim_unicode(Guidance);
        Entry.MustCover = parse_must_cover(Guidance);
        // Without points in the wording, the guidance's own list items are used. Here a single
        // item is enough, unlike in parse_must_cover.
        if (Entry.MustCover.isEmpty()) {
            for (const BodyItem& Item : Node.Body) {
                if (Item.TemplateRole != ROLE_GUIDANCE || !Item.ListItems.has_value()) {
                    continue;
                }
                for (const QString& Point : *Item.ListItems) {
                    const qsizetype Words = word_count(Point);
                    if (Words >= 1 && Words <= 12) {
                        Entry.MustCover.append(trim_characters(Point, QStringLiteral(" .;:")));
                    }
                }
            }
        }
        // The heading comes first in Combined and the match is the leftmost, so a limit stated in
        // the heading wins over one in the guidance.
        std::tie(Entry.LimitUnit, Entry.LimitMax) = parse_limit(Combined);
        Entry.Format = import_template::_format_from(Combined, Node);
        // Only the heading is tested, so an amount mentioned in the guidance does not turn a
        // narrative question into a figure. A more specific format found before is left alone.
        if (Entry.Format == QLatin1String("narrative") && asks_for_figure(Node.Heading)) {
            Entry.Format = QStringLiteral("figure");
        }
        // Heading and guidance are tested apart because a closing asterisk counts only at the end
        // of a text: "Budget*" would be missed once guidance followed it.
        Entry.IsMandatory =
            MANDATORY_PATTERN().match(Node.Heading).hasMatch() || MANDATORY_PATTERN().match(Guidance).hasMatch();
        Entry.Placeholders = Placeholders;
        Entry.HasAnswer = HasAnswer;
        Map.insert(Node.Id, Entry);
    }
    return Map;
}

namespace import_template {

QString _format_from(const QString& Text, const OutlineNode& Node) {
    // An empty table to fill settles the format, whatever the wording says.
    for (const BodyItem& Item : Node.Body) {
        if (Item.Kind == QLatin1String("table") && Item.TemplateRole == ROLE_EMPTY_TABLE) {
            return QStringLiteral("table");
        }
    }
    // The order decides when several match: "List the partners and attach their letters" gives
    // "bullets", not "attachment". The patterns are written in lower case, hence the lowered text
    // they are run on.
    static const QList<std::pair<QRegularExpression, QString>> FORMS = {
        {text_pattern(u"\\b(?:bullet|point[- ]wise|list)\\b"), QStringLiteral("bullets")},
        {text_pattern(u"\\byes\\s*/\\s*no\\b"), QStringLiteral("yes/no")},
        {text_pattern(u"\\battach\\b|\\bupload\\b|\\benclose\\b"), QStringLiteral("attachment")},
    };
    const QString Lower = lower_case(Text);
    for (const auto& [Pattern, Format] : FORMS) {
        if (Pattern.match(Lower).hasMatch()) {
            return Format;
        }
    }
    return QStringLiteral("narrative");
}

}  // namespace import_template
