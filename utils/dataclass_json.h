#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>
#include <variant>

#include "utils/app_error.h"
#include "utils/json_text.h"

// Turns trees of plain records into ordered JSON values and back, driven by one field
// table per record type. A field added to a record's table is written and read with no
// change here.
//
// Reading is forgiving in the ways stored documents need: a missing member keeps the
// field's default, members no field declares are dropped, and a member whose JSON kind
// does not fit its field (text where a number is declared, null for a plain field, a
// non-empty text where a list is declared) also leaves the default in place. It refuses,
// with JsonCodecError, what cannot be read without losing data: a date that is not an
// ISO calendar date, a number or boolean where a record is declared, a non-zero number or
// true where a list is declared, and a record object lacking a required member.

class JsonCodecError : public AppError {
public:
    using AppError::AppError;
};

// How the codec treats a declared field type.
enum class FieldKind { Text, Integer, Real, Boolean, Date, DateTime, List, Record, Map, Optional, Union };

// One row of a record's field table. The field's default is its value in a blank record
// (RecordFields<R>::blank(), or a default-constructed one); a required field has no
// default and must be present in every object read.
template <typename R>
struct FieldSpec {
    QString Name;
    FieldKind Kind;
    bool IsRequired = false;
    std::function<JsonValue(const R&)> Write;
    std::function<void(R&, const JsonValue&)> Read;  // throws JsonCodecError
};

// Specialise for each record type:
//   static const QList<FieldSpec<R>>& fields();   // in declaration order
//   static R blank();                             // optional: a record to fill when R has
//                                                 // no default constructor
template <typename R>
struct RecordFields {};

template <typename T>
concept DescribedRecord = requires { RecordFields<T>::fields(); };

// Codec of one declared type: read() gives nullopt when the member does not fit and the
// field should keep its default.
template <typename T>
struct JsonCodec;

template <>
struct JsonCodec<QString> {
    static constexpr FieldKind Kind = FieldKind::Text;
    static JsonValue write(const QString& Value) { return JsonValue(Value); }
    static std::optional<QString> read(const JsonValue& Data);
};

template <>
struct JsonCodec<bool> {
    static constexpr FieldKind Kind = FieldKind::Boolean;
    static JsonValue write(bool Value) { return JsonValue(Value); }
    static std::optional<bool> read(const JsonValue& Data);
};

template <>
struct JsonCodec<qint64> {
    static constexpr FieldKind Kind = FieldKind::Integer;
    static JsonValue write(qint64 Value) { return JsonValue(Value); }
    static std::optional<qint64> read(const JsonValue& Data);
};

template <>
struct JsonCodec<int> {
    static constexpr FieldKind Kind = FieldKind::Integer;
    static JsonValue write(int Value) { return JsonValue(Value); }
    static std::optional<int> read(const JsonValue& Data);
};

template <>
struct JsonCodec<double> {
    static constexpr FieldKind Kind = FieldKind::Real;
    static JsonValue write(double Value) { return JsonValue(Value); }
    static std::optional<double> read(const JsonValue& Data);
};

// Calendar dates as ISO text ("2024-03-31"). Null, empty text, 0 and false read as no
// date; any other value that is not an ISO calendar date is an error.
template <>
struct JsonCodec<QDate> {
    static constexpr FieldKind Kind = FieldKind::Date;
    static JsonValue write(const QDate& Value);
    static std::optional<QDate> read(const JsonValue& Data);
};

// Local date and time as ISO text to whole seconds ("2026-12-17T10:05:00").
template <>
struct JsonCodec<QDateTime> {
    static constexpr FieldKind Kind = FieldKind::DateTime;
    static JsonValue write(const QDateTime& Value);
    static std::optional<QDateTime> read(const JsonValue& Data);
};

// Maps and values of any type pass through unchanged.
template <>
struct JsonCodec<JsonValue> {
    static constexpr FieldKind Kind = FieldKind::Map;
    static JsonValue write(const JsonValue& Value) { return Value; }
    static std::optional<JsonValue> read(const JsonValue& Data) { return Data; }
};

namespace dataclass_json_detail {
// Empty text, 0, false, an empty array or an empty object.
bool is_zero_like(const JsonValue& Data);
[[noreturn]] void throw_not_a_list(const JsonValue& Data);
[[noreturn]] void throw_not_a_record(const JsonValue& Data);
[[noreturn]] void throw_missing_member(const QString& Name);
}  // namespace dataclass_json_detail

template <typename T>
struct JsonCodec<std::optional<T>> {
    static constexpr FieldKind Kind = FieldKind::Optional;
    static JsonValue write(const std::optional<T>& Value) {
        return Value.has_value() ? JsonCodec<T>::write(*Value) : JsonValue();
    }
    // Null, and anything the inner type cannot read, is absent.
    static std::optional<std::optional<T>> read(const JsonValue& Data) {
        if (Data.is_null()) {
            return std::optional<T>();
        }
        return std::optional<T>(JsonCodec<T>::read(Data));
    }
};

// A union is read as its first member type only.
template <typename First, typename... Rest>
struct JsonCodec<std::variant<First, Rest...>> {
    static constexpr FieldKind Kind = FieldKind::Union;
    static JsonValue write(const std::variant<First, Rest...>& Value) {
        return std::visit([](const auto& Held) { return JsonCodec<std::decay_t<decltype(Held)>>::write(Held); }, Value);
    }
    static std::optional<std::variant<First, Rest...>> read(const JsonValue& Data) {
        if (auto Read = JsonCodec<First>::read(Data)) {
            return std::variant<First, Rest...>(std::move(*Read));
        }
        return std::nullopt;
    }
};

template <typename T>
struct JsonCodec<QList<T>> {
    static constexpr FieldKind Kind = FieldKind::List;
    static JsonValue write(const QList<T>& Value) {
        JsonValue::Array Items;
        Items.reserve(Value.size());
        for (const T& Item : Value) {
            Items.append(JsonCodec<T>::write(Item));
        }
        return JsonValue(Items);
    }
    // Null elements and elements that do not fit are skipped.
    static std::optional<QList<T>> read(const JsonValue& Data) {
        if (dataclass_json_detail::is_zero_like(Data)) {
            return QList<T>();
        }
        if (Data.is_number() || Data.is_bool()) {
            dataclass_json_detail::throw_not_a_list(Data);
        }
        if (!Data.is_array()) {
            return std::nullopt;
        }
        QList<T> Items;
        for (const JsonValue& Element : Data.items()) {
            if (Element.is_null()) {
                continue;
            }
            if (auto Item = JsonCodec<T>::read(Element)) {
                Items.append(std::move(*Item));
            }
        }
        return Items;
    }
};

template <DescribedRecord R>
R blank_record() {
    if constexpr (requires { RecordFields<R>::blank(); }) {
        return RecordFields<R>::blank();
    } else {
        return R{};
    }
}

template <DescribedRecord R>
struct JsonCodec<R> {
    static constexpr FieldKind Kind = FieldKind::Record;
    static JsonValue write(const R& Value) {
        JsonValue::Object Members;
        for (const FieldSpec<R>& Field : RecordFields<R>::fields()) {
            Members.append({Field.Name, Field.Write(Value)});
        }
        return JsonValue(Members);
    }
    static std::optional<R> read(const JsonValue& Data) {
        if (Data.is_number() || Data.is_bool()) {
            dataclass_json_detail::throw_not_a_record(Data);
        }
        if (!Data.is_object()) {
            return std::nullopt;
        }
        R Result = blank_record<R>();
        for (const FieldSpec<R>& Field : RecordFields<R>::fields()) {
            // Member names match exactly, letter case included.
            if (const JsonValue* Member = Data.find(Field.Name)) {
                Field.Read(Result, *Member);
            } else if (Field.IsRequired) {
                dataclass_json_detail::throw_missing_member(Field.Name);
            }
        }
        return Result;
    }
};

// Builds the field-table row for member Member of R, deriving the kind from its type.
template <typename R, typename V>
FieldSpec<R> record_field(const char* Name, V R::*Member, bool IsRequired = false) {
    FieldSpec<R> Field;
    Field.Name = QString::fromLatin1(Name);
    Field.Kind = JsonCodec<V>::Kind;
    Field.IsRequired = IsRequired;
    Field.Write = [Member](const R& Record) { return JsonCodec<V>::write(Record.*Member); };
    Field.Read = [Member](R& Record, const JsonValue& Data) {
        if (auto Value = JsonCodec<V>::read(Data)) {
            Record.*Member = std::move(*Value);
        }
    };
    return Field;
}

// Spells a field-table row with the member's own name as its JSON member name.
#define RECORD_FIELD(Record, Member) record_field(#Member, &Record::Member)
#define RECORD_REQUIRED_FIELD(Record, Member) record_field(#Member, &Record::Member, true)

// A value made only of JSON kinds: records become objects with one member per field in
// declaration order, dates ISO text, absent optionals null.
template <typename T>
JsonValue to_json_safe(const T& Value) {
    return JsonCodec<T>::write(Value);
}

// Reads a value of type T. At the top level there is no default to fall back on, so a
// document that does not fit T (null, or an array where a record is expected) is an error.
template <typename T>
T from_json_safe(const JsonValue& Data) {
    if (auto Value = JsonCodec<T>::read(Data)) {
        return std::move(*Value);
    }
    throw JsonCodecError(QStringLiteral("The stored document does not hold the expected data."));
}

// The document as stored: compact one-line JSON, ASCII only.
template <typename T>
QString to_json_text(const T& Value) {
    return write_json(to_json_safe(Value), JsonStyle::Compact);
}

// Parses and reads a stored document; throws JsonParseError or JsonCodecError.
template <typename T>
T from_json_text(const QString& Text) {
    return from_json_safe<T>(parse_json(Text));
}
