#include <gtest/gtest.h>

#include <QList>
#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>

#include "utils/json_text.h"

namespace {

template <typename Value>
concept CanFind = requires(Value&& Json) {
    std::forward<Value>(Json).find(QString());
};

}  // namespace

TEST(JsonDouble, ShortestRoundTripText) {
    const struct {
        double Value;
        const char* Text;
    } Cases[] = {
        {1.0, "1.0"},
        {0.1, "0.1"},
        {1e-07, "1e-07"},
        {1e16, "1e+16"},
        {1e15, "1000000000000000.0"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
        {-2.5, "-2.5"},
        {-0.0, "-0.0"},
        {123.456, "123.456"},
        {1.5e-10, "1.5e-10"},
        {1.2345e20, "1.2345e+20"},
        {0.30000000000000004, "0.30000000000000004"},
        {100.0, "100.0"},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(format_json_double(Case.Value), QString::fromLatin1(Case.Text)) << Case.Text;
        EXPECT_EQ(parse_json(format_json_double(Case.Value)).to_double(), Case.Value) << Case.Text;
    }
    EXPECT_EQ(format_json_double(std::numeric_limits<double>::quiet_NaN()), QStringLiteral("NaN"));
    EXPECT_EQ(format_json_double(-std::numeric_limits<double>::infinity()), QStringLiteral("-Infinity"));
}

TEST(JsonText, ReaderKeepsMemberOrderAndNumberKinds) {
    const JsonValue Value = parse_json(QStringLiteral(R"({"z": 1, "a": 1.0, "m": [true, null, "x"], "a": 2.5})"));
    ASSERT_TRUE(Value.is_object());
    ASSERT_EQ(Value.members().size(), 3);
    EXPECT_EQ(Value.members().at(0).first, QStringLiteral("z"));
    EXPECT_EQ(Value.members().at(1).first, QStringLiteral("a"));  // first position, last value
    EXPECT_TRUE(Value.value(QStringLiteral("z")).is_int());
    EXPECT_TRUE(Value.value(QStringLiteral("a")).is_double());
    EXPECT_EQ(Value.value(QStringLiteral("a")).to_double(), 2.5);
    EXPECT_EQ(write_json(Value, JsonStyle::Compact), QStringLiteral(R"({"z": 1, "a": 2.5, "m": [true, null, "x"]})"));
}

TEST(JsonText, StylesEscapeAsTheProgramsFilesDo) {
    JsonValue Object = JsonValue::object();
    Object.insert(QStringLiteral("name"), QStringLiteral("Caf\u00e9 \"\u20ac\"\n\U0001F600\x7f"));
    Object.insert(QStringLiteral("list"), JsonValue::array());
    JsonValue Inner = JsonValue::array();
    Inner.append(1);
    Inner.append(JsonValue::object());
    Object.insert(QStringLiteral("nested"), Inner);

    EXPECT_EQ(write_json(Object, JsonStyle::Compact),
              QStringLiteral(R"({"name": "Caf\u00e9 \"\u20ac\"\n\ud83d\ude00\u007f", "list": [], "nested": [1, {}]})"));
    EXPECT_EQ(write_json(Object, JsonStyle::Settings),
              QStringLiteral("{\n    \"name\": \"Caf\\u00e9 \\\"\\u20ac\\\"\\n\\ud83d\\ude00\\u007f\",\n"
                             "    \"list\": [],\n    \"nested\": [\n        1,\n        {}\n    ]\n}"));
    EXPECT_EQ(write_json(Object, JsonStyle::Cache),
              QStringLiteral("{\n  \"name\": \"Caf\u00e9 \\\"\u20ac\\\"\\n\U0001F600\x7f\",\n"
                             "  \"list\": [],\n  \"nested\": [\n    1,\n    {}\n  ]\n}"));
    EXPECT_EQ(write_json(Object, JsonStyle::StateFile),
              QStringLiteral("{\n  \"name\": \"Caf\\u00e9 \\\"\\u20ac\\\"\\n\\ud83d\\ude00\\u007f\",\n"
                             "  \"list\": [],\n  \"nested\": [\n    1,\n    {}\n  ]\n}"));
    EXPECT_EQ(
        write_json(Object, JsonStyle::Plan),
        QStringLiteral("{\"name\": \"Caf\u00e9 \\\"\u20ac\\\"\\n\U0001F600\x7f\", \"list\": [], \"nested\": [1, {}]}"));
    EXPECT_EQ(write_json(Object, JsonStyle::Brief),
              QStringLiteral("{\"name\":\"Caf\u00e9 \\\"\u20ac\\\"\\n\U0001F600\x7f\",\"list\":[],\"nested\":[1,{}]}"));
    // Every style reads back to the same value.
    for (JsonStyle Style : {JsonStyle::Compact, JsonStyle::Settings, JsonStyle::Cache, JsonStyle::StateFile,
                            JsonStyle::Plan, JsonStyle::Brief}) {
        EXPECT_EQ(parse_json(write_json(Object, Style)), Object);
    }
}

TEST(JsonText, CanonicalTextSortsByCodePointAtEveryLevel) {
    // U+1F600 is stored as a surrogate pair, whose first unit sorts below U+FFFD in UTF-16
    // order; by code point it comes last.
    const JsonValue Value = parse_json(QStringLiteral(
        "{\"\U0001F600\": 1, \"\uFFFD\": 2, \"b\": {\"y\": null, \"x\": [\"\\t\\u0001\", {\"d\": 1, \"c\": 2}]}, "
        "\"B\": true, \"a\": \"q\\\"\"}"));
    const QString Expected = QStringLiteral(
        R"({"B":true,"a":"q\"","b":{"x":["\t\u0001",{"c":2,"d":1}],"y":null},"\ufffd":2,"\ud83d\ude00":1})");
    EXPECT_EQ(write_json(Value, JsonStyle::Canonical), Expected);
    // Member order of the source does not change the text.
    JsonValue Reversed = JsonValue::object();
    for (qsizetype I = Value.members().size() - 1; I >= 0; --I) {
        Reversed.insert(Value.members().at(I).first, Value.members().at(I).second);
    }
    EXPECT_EQ(write_json(Reversed, JsonStyle::Canonical), Expected);
}

TEST(JsonText, RejectsMalformedText) {
    const char* Bad[] = {"",      "{",        "[1,]",    "{\"a\" 1}", "01",  "\"tab\there\"",
                         "[1] 2", "{'a': 1}", "\"\\x\"", "nul",       "[1e]"};
    for (const char* Text : Bad) {
        EXPECT_THROW(parse_json(QString::fromUtf8(Text)), JsonParseError) << Text;
    }
    EXPECT_THROW(parse_json_utf8(QByteArray("\"\xff\"")), JsonParseError);
    EXPECT_EQ(parse_json(QStringLiteral(" [NaN, -Infinity, 12345678901234567890] ")).items().size(), 3);
    EXPECT_EQ(parse_json(QStringLiteral("\"\\u00e9\\ud83d\\ude00\"")).to_string(), QStringLiteral("\u00e9\U0001F600"));
}

// A string is read a run of plain characters at a time: escapes at either end of a run, next
// to each other, alone, and a long text between them all read back as written; a control
// character anywhere in a run is refused where it stands.
TEST(JsonText, StringsReadWholeAroundTheirEscapes) {
    const QString Long = QStringLiteral("<p>Wells for the valley\u2026</p>").repeated(20000);
    for (const QString& Text : {QString(), QStringLiteral("\""), QStringLiteral("\\\"\n"), QStringLiteral("\"a\""),
                                QStringLiteral("run\tthen\u0001escape"), QStringLiteral("\U0001F600 end\\"), Long,
                                Long + QStringLiteral("\n") + Long}) {
        JsonValue Value = JsonValue::array();
        Value.append(Text);
        Value.append(QStringLiteral("next"));
        EXPECT_EQ(parse_json(write_json(Value, JsonStyle::Plan)), Value) << Text.left(40).toStdString();
        EXPECT_EQ(parse_json_utf8(write_json(Value, JsonStyle::Plan).toUtf8()), Value);
    }
    for (const auto& [Text, Position] :
         {std::pair{"\"abc\x01"
                    "def\"",
                    4},
          std::pair{"[\"ab\", \"c\nd\"]", 9}, std::pair{"\"abc", 4}, std::pair{"\"abc\\", 5}}) {
        try {
            parse_json(QString::fromUtf8(Text));
            ADD_FAILURE() << Text;
        } catch (const JsonParseError& Error) {
            EXPECT_EQ(Error.position(), Position) << Text;
        }
    }
}

TEST(JsonText, TruthFollowsTheValueNotItsPresence) {
    const struct {
        const char* Text;
        bool IsTruthy;
    } Cases[] = {
        {"null", false}, {"false", false}, {"true", true},          {"0", false},     {"0.0", false},
        {"-2", true},    {"0.5", true},    {"\"\"", false},         {"\"no\"", true}, {"[]", false},
        {"[0]", true},   {"{}", false},    {"{\"a\": null}", true},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(parse_json(QString::fromUtf8(Case.Text)).is_truthy(), Case.IsTruthy) << Case.Text;
    }
}

TEST(JsonText, ATemporaryHandsOverWhatItHoldsInsteadOfReferringToIt) {
    // `for (... : Object.value(Key).items())` walks the range after the value from value()
    // is gone, so a temporary must never lend out references into itself.
    EXPECT_FALSE(std::is_reference_v<decltype(std::declval<JsonValue>().items())>);
    EXPECT_FALSE(std::is_reference_v<decltype(std::declval<const JsonValue>().items())>);
    EXPECT_FALSE(std::is_reference_v<decltype(std::declval<JsonValue>().members())>);
    EXPECT_FALSE(std::is_reference_v<decltype(std::declval<const JsonValue>().members())>);
    EXPECT_FALSE(CanFind<JsonValue>);
    EXPECT_TRUE(CanFind<const JsonValue&>);

    const JsonValue Root = parse_json(QStringLiteral(R"({"items": [1, 2, 3], "object": {"a": 4, "b": 5}})"));
    QList<qint64> Seen;
    for (const JsonValue& Item : Root.value(QStringLiteral("items")).items()) {
        Seen << Item.to_int();
    }
    for (const JsonValue::Member& Member : Root.value(QStringLiteral("object")).members()) {
        Seen << Member.second.to_int();
    }
    EXPECT_EQ(Seen, (QList<qint64>{1, 2, 3, 4, 5}));

    // A named value still lends its own, to read and to change.
    JsonValue Named = Root.value(QStringLiteral("items"));
    Named.items().append(6);
    EXPECT_EQ(Named.size(), 4);
    EXPECT_EQ(Root.value(QStringLiteral("items")).size(), 3);
    EXPECT_EQ(Root.find(QStringLiteral("object"))->size(), 2);
}
