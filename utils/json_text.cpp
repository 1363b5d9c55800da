#include "utils/json_text.h"

#include <QHash>
#include <QStringDecoder>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "utils/code_points.h"

namespace {

const JsonValue::Array EMPTY_ARRAY;
const JsonValue::Object EMPTY_OBJECT;

bool is_json_space(QChar C) {
    return C == u' ' || C == u'\t' || C == u'\n' || C == u'\r';
}

class Parser {
public:
    explicit Parser(const QString& Source) : _text(Source) {}

    JsonValue parse_document() {
        skip_space();
        JsonValue Result = parse_value();
        skip_space();
        if (_pos != _text.size()) {
            fail(QStringLiteral("Extra data after the JSON value"));
        }
        return Result;
    }

private:
    const QString& _text;
    qsizetype _pos = 0;
    int _depth = 0;
    // Short texts met before (member names above all), shared instead of made again: a long
    // document's tree repeats a few names thousands of times.
    QHash<QString, QString> _seen;
    static constexpr qsizetype SHARED_TEXT_MAX = 32;

    QString shared_text(QString Text) {
        if (Text.size() > SHARED_TEXT_MAX) {
            return Text;
        }
        const auto Found = _seen.constFind(Text);
        if (Found != _seen.cend()) {
            return *Found;
        }
        Text.squeeze();
        _seen.insert(Text, Text);
        return Text;
    }

    [[noreturn]] void fail(const QString& What) const {
        throw JsonParseError(QStringLiteral("%1 at character %2").arg(What).arg(_pos), _pos);
    }

    void skip_space() {
        while (_pos < _text.size() && is_json_space(_text.at(_pos))) {
            ++_pos;
        }
    }

    bool take_literal(QStringView Literal) {
        if (QStringView(_text).mid(_pos, Literal.size()) == Literal) {
            _pos += Literal.size();
            return true;
        }
        return false;
    }

    JsonValue parse_value() {
        if (_pos >= _text.size()) {
            fail(QStringLiteral("Expecting a value"));
        }
        const QChar C = _text.at(_pos);
        if (C == u'{') {
            return parse_object();
        }
        if (C == u'[') {
            return parse_array();
        }
        if (C == u'"') {
            return JsonValue(shared_text(parse_string()));
        }
        if (take_literal(u"null")) {
            return JsonValue();
        }
        if (take_literal(u"true")) {
            return JsonValue(true);
        }
        if (take_literal(u"false")) {
            return JsonValue(false);
        }
        if (take_literal(u"NaN")) {
            return JsonValue(std::numeric_limits<double>::quiet_NaN());
        }
        if (take_literal(u"Infinity")) {
            return JsonValue(std::numeric_limits<double>::infinity());
        }
        if (take_literal(u"-Infinity")) {
            return JsonValue(-std::numeric_limits<double>::infinity());
        }
        if (C == u'-' || (C >= u'0' && C <= u'9')) {
            return parse_number();
        }
        fail(QStringLiteral("Expecting a value"));
    }

    void enter() {
        if (++_depth > 512) {
            fail(QStringLiteral("Nesting too deep"));
        }
    }

    JsonValue parse_object() {
        enter();
        ++_pos;  // {
        JsonValue Result = JsonValue::object();
        skip_space();
        if (_pos < _text.size() && _text.at(_pos) == u'}') {
            ++_pos;
            --_depth;
            return Result;
        }
        while (true) {
            skip_space();
            if (_pos >= _text.size() || _text.at(_pos) != u'"') {
                fail(QStringLiteral("Expecting a property name in double quotes"));
            }
            const QString Key = shared_text(parse_string());
            skip_space();
            if (_pos >= _text.size() || _text.at(_pos) != u':') {
                fail(QStringLiteral("Expecting ':' delimiter"));
            }
            ++_pos;
            skip_space();
            Result.insert(Key, parse_value());
            skip_space();
            if (_pos < _text.size() && _text.at(_pos) == u',') {
                ++_pos;
                continue;
            }
            if (_pos < _text.size() && _text.at(_pos) == u'}') {
                ++_pos;
                break;
            }
            fail(QStringLiteral("Expecting ',' delimiter"));
        }
        --_depth;
        // The members grew by doubling: the room they did not fill goes back.
        Result.members().squeeze();
        return Result;
    }

    JsonValue parse_array() {
        enter();
        ++_pos;  // [
        JsonValue Result = JsonValue::array();
        skip_space();
        if (_pos < _text.size() && _text.at(_pos) == u']') {
            ++_pos;
            --_depth;
            return Result;
        }
        while (true) {
            skip_space();
            Result.append(parse_value());
            skip_space();
            if (_pos < _text.size() && _text.at(_pos) == u',') {
                ++_pos;
                continue;
            }
            if (_pos < _text.size() && _text.at(_pos) == u']') {
                ++_pos;
                break;
            }
            fail(QStringLiteral("Expecting ',' delimiter"));
        }
        --_depth;
        Result.items().squeeze();
        return Result;
    }

    int hex_digit(QChar C) const {
        const char16_t U = C.unicode();
        if (U >= u'0' && U <= u'9') return U - u'0';
        if (U >= u'a' && U <= u'f') return U - u'a' + 10;
        if (U >= u'A' && U <= u'F') return U - u'A' + 10;
        return -1;
    }

    QString parse_string() {
        ++_pos;  // opening quote
        QString Result;
        const QChar* Data = _text.constData();
        const qsizetype Size = _text.size();
        while (true) {
            // The characters that stand for themselves are taken a run at a time: a long text
            // (a document's HTML) is copied once, not grown a character at a time.
            qsizetype End = _pos;
            while (End < Size) {
                const char16_t U = Data[End].unicode();
                if (U == u'"' || U == u'\\' || U < 0x20) {
                    break;
                }
                ++End;
            }
            if (End > _pos) {
                Result.append(Data + _pos, End - _pos);
                _pos = End;
            }
            if (_pos >= Size) {
                fail(QStringLiteral("Unterminated string"));
            }
            const QChar C = Data[_pos];
            if (C == u'"') {
                ++_pos;
                return Result;
            }
            if (C.unicode() < 0x20) {
                fail(QStringLiteral("Invalid control character"));
            }
            ++_pos;
            if (_pos >= _text.size()) {
                fail(QStringLiteral("Unterminated string"));
            }
            const QChar E = _text.at(_pos++);
            switch (E.unicode()) {
                case u'"':
                    Result.append(u'"');
                    break;
                case u'\\':
                    Result.append(u'\\');
                    break;
                case u'/':
                    Result.append(u'/');
                    break;
                case u'b':
                    Result.append(u'\b');
                    break;
                case u'f':
                    Result.append(u'\f');
                    break;
                case u'n':
                    Result.append(u'\n');
                    break;
                case u'r':
                    Result.append(u'\r');
                    break;
                case u't':
                    Result.append(u'\t');
                    break;
                case u'u': {
                    if (_pos + 4 > _text.size()) {
                        fail(QStringLiteral("Invalid \\uXXXX escape"));
                    }
                    int Unit = 0;
                    for (int I = 0; I < 4; ++I) {
                        const int D = hex_digit(_text.at(_pos + I));
                        if (D < 0) {
                            fail(QStringLiteral("Invalid \\uXXXX escape"));
                        }
                        Unit = Unit * 16 + D;
                    }
                    _pos += 4;
                    Result.append(QChar(static_cast<char16_t>(Unit)));
                    break;
                }
                default:
                    fail(QStringLiteral("Invalid escape"));
            }
        }
    }

    JsonValue parse_number() {
        const qsizetype Start = _pos;
        bool IsReal = false;
        if (_text.at(_pos) == u'-') {
            ++_pos;
        }
        auto digits = [&]() {
            const qsizetype From = _pos;
            while (_pos < _text.size() && _text.at(_pos) >= u'0' && _text.at(_pos) <= u'9') {
                ++_pos;
            }
            return _pos - From;
        };
        if (_pos < _text.size() && _text.at(_pos) == u'0') {
            ++_pos;
        } else if (digits() == 0) {
            fail(QStringLiteral("Expecting a value"));
        }
        if (_pos + 1 < _text.size() && _text.at(_pos) == u'.' && _text.at(_pos + 1).isDigit()) {
            ++_pos;
            digits();
            IsReal = true;
        }
        if (_pos < _text.size() && (_text.at(_pos) == u'e' || _text.at(_pos) == u'E')) {
            qsizetype Save = _pos;
            ++_pos;
            if (_pos < _text.size() && (_text.at(_pos) == u'+' || _text.at(_pos) == u'-')) {
                ++_pos;
            }
            if (digits() == 0) {
                _pos = Save;
            } else {
                IsReal = true;
            }
        }
        const QByteArray Number = QStringView(_text).mid(Start, _pos - Start).toLatin1();
        if (!IsReal) {
            qint64 IntValue = 0;
            const auto [End, Error] = std::from_chars(Number.constData(), Number.constData() + Number.size(), IntValue);
            if (Error == std::errc() && End == Number.constData() + Number.size()) {
                return JsonValue(IntValue);
            }
            // Too large for 64 bits: keep it as a real rather than fail.
        }
        bool Ok = false;
        const double Real = Number.toDouble(&Ok);
        if (!Ok && !std::isinf(Real)) {
            fail(QStringLiteral("Invalid number"));
        }
        return JsonValue(Real);
    }
};

void append_escaped(QString& Out, const QString& Value, bool AsciiOnly) {
    Out.append(u'"');
    // The characters that need no escape are written a run at a time.
    const QChar* Data = Value.constData();
    qsizetype Run = 0;
    for (qsizetype At = 0; At < Value.size(); ++At) {
        const char16_t U = Data[At].unicode();
        if (U >= 0x20 && U != u'"' && U != u'\\' && (!AsciiOnly || U <= 0x7E)) {
            continue;
        }
        Out.append(Data + Run, At - Run);
        Run = At + 1;
        switch (U) {
            case u'"':
                Out.append(QStringLiteral("\\\""));
                continue;
            case u'\\':
                Out.append(QStringLiteral("\\\\"));
                continue;
            case u'\n':
                Out.append(QStringLiteral("\\n"));
                continue;
            case u'\r':
                Out.append(QStringLiteral("\\r"));
                continue;
            case u'\t':
                Out.append(QStringLiteral("\\t"));
                continue;
            case u'\b':
                Out.append(QStringLiteral("\\b"));
                continue;
            case u'\f':
                Out.append(QStringLiteral("\\f"));
                continue;
            default:
                Out.append(QStringLiteral("\\u%1").arg(static_cast<uint>(U), 4, 16, QLatin1Char('0')));
        }
    }
    Out.append(Data + Run, Value.size() - Run);
    Out.append(u'"');
}

struct WriterStyle {
    int Indent;  // 0: one line
    bool AsciiOnly;
    bool IsTight = false;   // one line without blanks: "," and ":"
    bool IsSorted = false;  // object members by code point of their names
};

void write_value(QString& Out, const JsonValue& Value, const WriterStyle& Style, int Level) {
    switch (Value.type()) {
        case JsonValue::Type::Null:
            Out.append(QStringLiteral("null"));
            return;
        case JsonValue::Type::Bool:
            Out.append(Value.to_bool() ? QStringLiteral("true") : QStringLiteral("false"));
            return;
        case JsonValue::Type::Int:
            Out.append(QString::number(Value.to_int()));
            return;
        case JsonValue::Type::Double:
            Out.append(format_json_double(Value.to_double()));
            return;
        case JsonValue::Type::String:
            append_escaped(Out, Value.to_string(), Style.AsciiOnly);
            return;
        case JsonValue::Type::Array:
        case JsonValue::Type::Object:
            break;
    }
    const bool IsObject = Value.is_object();
    const qsizetype Count = IsObject ? Value.members().size() : Value.items().size();
    const QChar Open = IsObject ? u'{' : u'[';
    const QChar Close = IsObject ? u'}' : u']';
    if (Count == 0) {
        Out.append(Open).append(Close);
        return;
    }
    JsonValue::Object Members;
    if (IsObject) {
        Members = Value.members();
        if (Style.IsSorted) {
            std::stable_sort(Members.begin(), Members.end(),
                             [](const JsonValue::Member& A, const JsonValue::Member& B) {
                                 return code_point_less(A.first, B.first);
                             });
        }
    }
    Out.append(Open);
    const QString Inner = QString(Style.Indent * (Level + 1), u' ');
    for (qsizetype I = 0; I < Count; ++I) {
        if (Style.Indent > 0) {
            Out.append(I == 0 ? QStringLiteral("\n") : QStringLiteral(",\n")).append(Inner);
        } else if (I > 0) {
            Out.append(Style.IsTight ? QStringLiteral(",") : QStringLiteral(", "));
        }
        if (IsObject) {
            const auto& [Key, Member] = Members.at(I);
            append_escaped(Out, Key, Style.AsciiOnly);
            Out.append(Style.IsTight ? QStringLiteral(":") : QStringLiteral(": "));
            write_value(Out, Member, Style, Level + 1);
        } else {
            write_value(Out, Value.items().at(I), Style, Level + 1);
        }
    }
    if (Style.Indent > 0) {
        Out.append(u'\n').append(QString(Style.Indent * Level, u' '));
    }
    Out.append(Close);
}

}  // namespace

bool JsonValue::to_bool(bool Fallback) const {
    return is_bool() ? std::get<bool>(_data) : Fallback;
}

qint64 JsonValue::to_int(qint64 Fallback) const {
    if (is_int()) {
        return std::get<qint64>(_data);
    }
    if (is_double()) {
        const double D = std::get<double>(_data);
        if (std::isfinite(D) && std::fabs(D) < 9.2e18) {
            return static_cast<qint64>(D);
        }
    }
    return Fallback;
}

double JsonValue::to_double(double Fallback) const {
    if (is_double()) {
        return std::get<double>(_data);
    }
    if (is_int()) {
        return static_cast<double>(std::get<qint64>(_data));
    }
    return Fallback;
}

QString JsonValue::to_string(const QString& Fallback) const {
    return is_string() ? std::get<QString>(_data) : Fallback;
}

const JsonValue::Array& JsonValue::items() const& {
    return is_array() ? std::get<Array>(_data) : EMPTY_ARRAY;
}

JsonValue::Array& JsonValue::items() & {
    if (!is_array()) {
        _data = Array{};
    }
    return std::get<Array>(_data);
}

JsonValue::Array JsonValue::items() && {
    return is_array() ? std::move(std::get<Array>(_data)) : Array{};
}

JsonValue::Array JsonValue::items() const&& {
    return items();
}

void JsonValue::append(const JsonValue& Item) {
    items().append(Item);
}

bool JsonValue::is_truthy() const {
    switch (type()) {
        case Type::Null:
            return false;
        case Type::Bool:
            return to_bool();
        case Type::Int:
            return to_int() != 0;
        case Type::Double:
            return to_double() != 0.0;
        case Type::String:
            return !to_string().isEmpty();
        case Type::Array:
            return size() > 0;
        case Type::Object:
            return !members().isEmpty();
    }
    return false;
}

qsizetype JsonValue::size() const {
    if (is_array()) return items().size();
    if (is_object()) return members().size();
    return 0;
}

const JsonValue::Object& JsonValue::members() const& {
    return is_object() ? std::get<Object>(_data) : EMPTY_OBJECT;
}

JsonValue::Object& JsonValue::members() & {
    if (!is_object()) {
        _data = Object{};
    }
    return std::get<Object>(_data);
}

JsonValue::Object JsonValue::members() && {
    return is_object() ? std::move(std::get<Object>(_data)) : Object{};
}

JsonValue::Object JsonValue::members() const&& {
    return members();
}

bool JsonValue::contains(const QString& Key) const {
    return find(Key) != nullptr;
}

const JsonValue* JsonValue::find(const QString& Key) const& {
    for (const Member& Entry : members()) {
        if (Entry.first == Key) {
            return &Entry.second;
        }
    }
    return nullptr;
}

JsonValue JsonValue::value(const QString& Key) const {
    const JsonValue* Found = find(Key);
    return Found ? *Found : JsonValue();
}

void JsonValue::insert(const QString& Key, const JsonValue& Value) {
    Object& Entries = members();
    for (Member& Entry : Entries) {
        if (Entry.first == Key) {
            Entry.second = Value;
            return;
        }
    }
    Entries.append({Key, Value});
}

bool JsonValue::remove(const QString& Key) {
    Object& Entries = members();
    for (qsizetype I = 0; I < Entries.size(); ++I) {
        if (Entries.at(I).first == Key) {
            Entries.removeAt(I);
            return true;
        }
    }
    return false;
}

bool JsonValue::operator==(const JsonValue& Other) const {
    if (is_number() && Other.is_number()) {
        if (is_int() && Other.is_int()) {
            return to_int() == Other.to_int();
        }
        return to_double() == Other.to_double();
    }
    return _data == Other._data;
}

JsonParseError::JsonParseError(const QString& Message, qsizetype At) : AppError(Message), _position(At) {}

JsonValue parse_json(const QString& Text) {
    return Parser(Text).parse_document();
}

JsonValue parse_json_utf8(const QByteArray& Utf8) {
    QStringDecoder Decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString Text = Decoder.decode(Utf8);
    if (Decoder.hasError()) {
        throw JsonParseError(QStringLiteral("The text is not valid UTF-8"), 0);
    }
    // A byte-order mark is not JSON; files saved by some editors start with one.
    if (Text.startsWith(QChar(0xFEFF))) {
        throw JsonParseError(QStringLiteral("Unexpected byte-order mark"), 0);
    }
    return parse_json(Text);
}

QString write_json(const JsonValue& Value, JsonStyle Style) {
    WriterStyle Settings{0, true};
    switch (Style) {
        case JsonStyle::Settings:
            Settings = {4, true};
            break;
        case JsonStyle::Compact:
            Settings = {0, true};
            break;
        case JsonStyle::Cache:
            Settings = {2, false};
            break;
        case JsonStyle::StateFile:
            Settings = {2, true};
            break;
        case JsonStyle::Sidecar:
            Settings = {1, false};
            break;
        case JsonStyle::Canonical:
            Settings = {0, true, true, true};
            break;
        case JsonStyle::Plan:
            Settings = {0, false};
            break;
        case JsonStyle::Brief:
            Settings = {0, false, true};
            break;
    }
    QString Out;
    write_value(Out, Value, Settings, 0);
    // A long text grew by doubling: the room it did not fill goes back at once.
    Out.squeeze();
    return Out;
}

QString format_json_double(double Value) {
    if (std::isnan(Value)) {
        return QStringLiteral("NaN");
    }
    if (std::isinf(Value)) {
        return Value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    }
    // Shortest round-trip digits, then laid out the way the program's files have always
    // written reals: fixed notation for exponents -5 < e < 16, else d.ddde+XX.
    char Buffer[64];
    const auto Result = std::to_chars(Buffer, Buffer + sizeof(Buffer), Value, std::chars_format::scientific);
    const std::string Sci(Buffer, Result.ptr);
    const std::size_t EPos = Sci.find('e');
    std::string Mantissa = Sci.substr(0, EPos);
    const int Exponent = std::stoi(Sci.substr(EPos + 1));
    bool Negative = false;
    if (!Mantissa.empty() && Mantissa[0] == '-') {
        Negative = true;
        Mantissa.erase(0, 1);
    }
    std::string Digits;
    for (char C : Mantissa) {
        if (C != '.') {
            Digits.push_back(C);
        }
    }
    const int DecimalPoint = Exponent + 1;  // value = 0.Digits * 10^DecimalPoint
    std::string Out;
    if (DecimalPoint > -4 && DecimalPoint <= 16) {
        if (DecimalPoint <= 0) {
            Out = "0." + std::string(static_cast<std::size_t>(-DecimalPoint), '0') + Digits;
        } else if (static_cast<std::size_t>(DecimalPoint) >= Digits.size()) {
            Out = Digits + std::string(static_cast<std::size_t>(DecimalPoint) - Digits.size(), '0') + ".0";
        } else {
            Out = Digits.substr(0, static_cast<std::size_t>(DecimalPoint)) + "." +
                  Digits.substr(static_cast<std::size_t>(DecimalPoint));
        }
    } else {
        Out = Digits.substr(0, 1);
        if (Digits.size() > 1) {
            Out += "." + Digits.substr(1);
        }
        const int E = DecimalPoint - 1;
        char ExpText[16];
        std::snprintf(ExpText, sizeof(ExpText), "e%c%02d", E < 0 ? '-' : '+', E < 0 ? -E : E);
        Out += ExpText;
    }
    if (Negative) {
        Out.insert(Out.begin(), '-');
    }
    return QString::fromLatin1(Out.c_str());
}
