#include "utils/dataclass_json.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace {

QString kind_name(const JsonValue& Data) {
    switch (Data.type()) {
        case JsonValue::Type::Null:
            return QStringLiteral("null");
        case JsonValue::Type::Bool:
            return QStringLiteral("a boolean");
        case JsonValue::Type::Int:
        case JsonValue::Type::Double:
            return QStringLiteral("a number");
        case JsonValue::Type::String:
            return QStringLiteral("text");
        case JsonValue::Type::Array:
            return QStringLiteral("an array");
        case JsonValue::Type::Object:
            return QStringLiteral("an object");
    }
    return QString();
}

// A real that holds a whole number within range reads as that integer (older writers
// sometimes wrote counts as 3.0).
std::optional<qint64> whole_number(const JsonValue& Data) {
    if (Data.is_int()) {
        return Data.to_int();
    }
    if (Data.is_double()) {
        const double Value = Data.to_double();
        if (std::isfinite(Value) && Value == std::trunc(Value) && std::fabs(Value) < 9.0e18) {
            return static_cast<qint64>(Value);
        }
    }
    return std::nullopt;
}

}  // namespace

namespace dataclass_json_detail {

bool is_zero_like(const JsonValue& Data) {
    switch (Data.type()) {
        case JsonValue::Type::Null:
            return true;
        case JsonValue::Type::Bool:
            return !Data.to_bool();
        case JsonValue::Type::Int:
            return Data.to_int() == 0;
        case JsonValue::Type::Double:
            return Data.to_double() == 0.0;
        case JsonValue::Type::String:
            return Data.to_string().isEmpty();
        case JsonValue::Type::Array:
            return Data.size() == 0;
        case JsonValue::Type::Object:
            return Data.members().isEmpty();
    }
    return false;
}

void throw_not_a_list(const JsonValue& Data) {
    throw JsonCodecError(QStringLiteral("A list in the stored document holds %1 instead.").arg(kind_name(Data)));
}

void throw_not_a_record(const JsonValue& Data) {
    throw JsonCodecError(QStringLiteral("A record in the stored document holds %1 instead.").arg(kind_name(Data)));
}

void throw_missing_member(const QString& Name) {
    throw JsonCodecError(QStringLiteral("A record in the stored document lacks its required member \"%1\".").arg(Name));
}

}  // namespace dataclass_json_detail

std::optional<QString> JsonCodec<QString>::read(const JsonValue& Data) {
    if (Data.is_string()) {
        return Data.to_string();
    }
    return std::nullopt;
}

std::optional<bool> JsonCodec<bool>::read(const JsonValue& Data) {
    if (Data.is_bool()) {
        return Data.to_bool();
    }
    return std::nullopt;
}

std::optional<qint64> JsonCodec<qint64>::read(const JsonValue& Data) {
    return whole_number(Data);
}

std::optional<int> JsonCodec<int>::read(const JsonValue& Data) {
    const std::optional<qint64> Value = whole_number(Data);
    if (Value && *Value >= std::numeric_limits<int>::min() && *Value <= std::numeric_limits<int>::max()) {
        return static_cast<int>(*Value);
    }
    return std::nullopt;
}

std::optional<double> JsonCodec<double>::read(const JsonValue& Data) {
    if (Data.is_number()) {
        return Data.to_double();
    }
    return std::nullopt;
}

JsonValue JsonCodec<QDate>::write(const QDate& Value) {
    if (!Value.isValid()) {
        return JsonValue();
    }
    return JsonValue(QStringLiteral("%1-%2-%3")
                         .arg(Value.year(), 4, 10, QLatin1Char('0'))
                         .arg(Value.month(), 2, 10, QLatin1Char('0'))
                         .arg(Value.day(), 2, 10, QLatin1Char('0')));
}

std::optional<QDate> JsonCodec<QDate>::read(const JsonValue& Data) {
    if (dataclass_json_detail::is_zero_like(Data)) {
        return std::nullopt;
    }
    if (!Data.is_string()) {
        throw JsonCodecError(QStringLiteral("A date in the stored document holds %1 instead.").arg(kind_name(Data)));
    }
    // Only the extended calendar form is read, the one this program writes. The end is
    // anchored with \z: "$" would also accept a final line feed.
    static const QRegularExpression DatePattern(QStringLiteral("^([0-9]{4})-([0-9]{2})-([0-9]{2})\\z"));
    const QString Text = Data.to_string();
    const QRegularExpressionMatch Match = DatePattern.match(Text);
    const QDate Parsed = Match.hasMatch()
                             ? QDate(Match.captured(1).toInt(), Match.captured(2).toInt(), Match.captured(3).toInt())
                             : QDate();
    if (!Parsed.isValid() || Parsed.year() < 1) {
        throw JsonCodecError(QStringLiteral("The stored date \"%1\" is not an ISO calendar date.").arg(Text));
    }
    return Parsed;
}

JsonValue JsonCodec<QDateTime>::write(const QDateTime& Value) {
    if (!Value.isValid()) {
        return JsonValue();
    }
    return JsonValue(Value.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
}

std::optional<QDateTime> JsonCodec<QDateTime>::read(const JsonValue& Data) {
    if (!Data.is_string()) {
        return std::nullopt;
    }
    const QDateTime Parsed = QDateTime::fromString(Data.to_string(), Qt::ISODate);
    if (!Parsed.isValid()) {
        return std::nullopt;
    }
    return Parsed;
}
