#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>
#include <utility>
#include <variant>

#include "utils/app_error.h"

// An ordered JSON value. Objects keep their members in the order they were read or
// inserted (QJsonObject sorts keys, which changes stored text). Integers and reals are
// kept apart so that 12 and 12.0 write back as they were read.
class JsonValue {
public:
    enum class Type { Null, Bool, Int, Double, String, Array, Object };
    using Member = std::pair<QString, JsonValue>;
    using Array = QVector<JsonValue>;
    using Object = QVector<Member>;

    JsonValue() = default;
    JsonValue(std::nullptr_t) {}
    JsonValue(bool Value) : _data(Value) {}
    JsonValue(int Value) : _data(static_cast<qint64>(Value)) {}
    JsonValue(qint64 Value) : _data(Value) {}
    JsonValue(double Value) : _data(Value) {}
    JsonValue(const QString& Value) : _data(Value) {}
    JsonValue(const char* Value) : _data(QString::fromUtf8(Value)) {}
    JsonValue(const Array& Value) : _data(Value) {}
    JsonValue(const Object& Value) : _data(Value) {}

    static JsonValue array() { return JsonValue(Array{}); }
    static JsonValue object() { return JsonValue(Object{}); }

    Type type() const { return static_cast<Type>(_data.index()); }
    bool is_null() const { return type() == Type::Null; }
    bool is_bool() const { return type() == Type::Bool; }
    bool is_int() const { return type() == Type::Int; }
    bool is_double() const { return type() == Type::Double; }
    bool is_number() const { return is_int() || is_double(); }
    bool is_string() const { return type() == Type::String; }
    bool is_array() const { return type() == Type::Array; }
    bool is_object() const { return type() == Type::Object; }

    // Typed reads; a value of another type gives Fallback.
    bool to_bool(bool Fallback = false) const;
    qint64 to_int(qint64 Fallback = 0) const;  // a real is truncated toward zero
    double to_double(double Fallback = 0.0) const;
    QString to_string(const QString& Fallback = QString()) const;
    // Truth as a Python reader of the same text sees it: false for null, false, 0, 0.0, "",
    // [] and {}; true otherwise.
    bool is_truthy() const;

    // Arrays. items() on a non-array is empty. A temporary value hands its array over by
    // value, so that `for (const JsonValue& Item : Object.value(Key).items())` never walks
    // the array of a value destroyed before the loop begins.
    const Array& items() const&;
    Array& items() &;  // turns a non-array into an empty array first
    Array items() &&;
    Array items() const&&;
    void append(const JsonValue& Item);
    qsizetype size() const;

    // Objects. members() on a non-object is empty; a temporary hands its members over by
    // value, as items() does.
    const Object& members() const&;
    Object& members() &;  // turns a non-object into an empty object first
    Object members() &&;
    Object members() const&&;
    bool contains(const QString& Key) const;
    // Points into this value, so a temporary has nothing to point into: use value().
    const JsonValue* find(const QString& Key) const&;
    const JsonValue* find(const QString& Key) const&& = delete;
    JsonValue value(const QString& Key) const;  // Null when absent
    // Replaces the value in place when the key exists, else appends the member.
    void insert(const QString& Key, const JsonValue& Value);
    bool remove(const QString& Key);

    // Member order counts for objects; an integer equals a real of the same value.
    bool operator==(const JsonValue& Other) const;
    bool operator!=(const JsonValue& Other) const { return !(*this == Other); }

private:
    std::variant<std::monostate, bool, qint64, double, QString, Array, Object> _data;
};

class JsonParseError : public AppError {
public:
    JsonParseError(const QString& Message, qsizetype Position);
    qsizetype position() const { return _position; }

private:
    qsizetype _position;
};

// Parses JSON text (also NaN, Infinity and -Infinity, as the program's older files may
// hold them). Duplicate keys keep the first position and the last value. Throws
// JsonParseError.
JsonValue parse_json(const QString& Text);
// Decodes UTF-8 first; invalid UTF-8 throws JsonParseError.
JsonValue parse_json_utf8(const QByteArray& Utf8);

enum class JsonStyle {
    Settings,   // indent 4, ASCII only (\u escapes of UTF-16 units), no final line break
    Compact,    // one line, ", " and ": ", ASCII only with lower-case \uXXXX
    Cache,      // indent 2, UTF-8 as it is
    StateFile,  // indent 2, ASCII only with lower-case \uXXXX, no final line break
    Sidecar,    // indent 1, UTF-8 as it is, no final line break
    // The text a signature covers: one line without any blank (",", ":"), members of
    // every object sorted by the code points of their names, ASCII only with lower-case
    // \uXXXX (a character above U+FFFF as its surrogate pair). Equal values always give
    // equal text, whatever order their members were read in.
    Canonical,
    Plan,   // one line, ", " and ": ", UTF-8 as it is
    Brief,  // one line without any blank ("," and ":"), UTF-8 as it is
};

QString write_json(const JsonValue& Value, JsonStyle Style);

// Shortest text that reads back to the same double: "1.0", "0.1", "1e-07", "1e+16".
QString format_json_double(double Value);
