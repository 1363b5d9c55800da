#include <cmath>
#include <limits>

#include "services/visuals/document_visuals.h"
#include "utils/json_text.h"

const QString SAMPLE_TAG_TEXT = QStringLiteral("Sample data \u00b7 double-click to edit");

const KindTable<QString> KIND_LABELS = {
    {VISUAL_KPI, QStringLiteral("Key figures")},
    {VISUAL_BAR, QStringLiteral("Bar chart")},
    {VISUAL_LINE, QStringLiteral("Line chart")},
    {VISUAL_DONUT, QStringLiteral("Budget breakdown")},
    {VISUAL_GANTT, QStringLiteral("Work plan (Gantt chart)")},
    {VISUAL_RESULTS_CHAIN, QStringLiteral("Results chain")},
    {VISUAL_PROCESS, QStringLiteral("Process steps")},
    {VISUAL_PICTOGRAM, QStringLiteral("People diagram")},
    {VISUAL_RISK, QStringLiteral("Risk cards")},
    {VISUAL_MILESTONES, QStringLiteral("Milestones")},
    {VISUAL_FUNDING, QStringLiteral("Funding history")},
    {VISUAL_PHOTO, QStringLiteral("Photo")},
    {VISUAL_COVER_ART, QStringLiteral("Cover art")},
    {VISUAL_BAND_ART, QStringLiteral("Decorative band")},
};

const KindTable<QStringList> KIND_COLUMNS = {
    {VISUAL_KPI, {QStringLiteral("Figure"), QStringLiteral("What it measures")}},
    {VISUAL_BAR, {QStringLiteral("Label")}},
    {VISUAL_LINE, {QStringLiteral("Point")}},
    {VISUAL_DONUT, {QStringLiteral("Category"), QStringLiteral("Amount")}},
    {VISUAL_GANTT, {QStringLiteral("Activity"), QStringLiteral("Start month"), QStringLiteral("End month")}},
    {VISUAL_RESULTS_CHAIN, {QStringLiteral("Stage"), QStringLiteral("Description")}},
    {VISUAL_PROCESS, {QStringLiteral("Step"), QStringLiteral("Description")}},
    {VISUAL_PICTOGRAM, {QStringLiteral("Out of 10"), QStringLiteral("Statement")}},
    {VISUAL_RISK, {QStringLiteral("Level (High/Medium/Low)"), QStringLiteral("Risk"), QStringLiteral("Mitigation")}},
    {VISUAL_MILESTONES, {QStringLiteral("Year"), QStringLiteral("Achievement")}},
    {VISUAL_FUNDING, {QStringLiteral("Year"), QStringLiteral("Amount")}},
};

const QStringList EDITABLE_KINDS = KIND_COLUMNS.keys();

UnknownVisualKindError::UnknownVisualKindError(const QString& Kind)
    : VisualError(QStringLiteral("Unknown visual kind: ") + Kind) {}

namespace {

const QString KEY_KIND = QStringLiteral("Kind");
const QString KEY_TITLE = QStringLiteral("Title");
const QString KEY_SERIES = QStringLiteral("Series");
const QString KEY_ROWS = QStringLiteral("Rows");
const QString KEY_IS_SAMPLE = QStringLiteral("IsSample");
const QString KEY_SEED = QStringLiteral("Seed");
const QString KEY_PHOTO_PATH = QStringLiteral("PhotoPath");

// A stored cell, series name or text field as text: text as it is, a number as its
// decimal text, a truth value as "true" or "false", null as empty text.
QString _as_text(const JsonValue& Value) {
    switch (Value.type()) {
        case JsonValue::Type::String:
            return Value.to_string();
        case JsonValue::Type::Int:
            return QString::number(Value.to_int());
        case JsonValue::Type::Double:
            return format_json_double(Value.to_double());
        case JsonValue::Type::Bool:
            return Value.to_bool() ? QStringLiteral("true") : QStringLiteral("false");
        case JsonValue::Type::Null:
            return QString();
        case JsonValue::Type::Array:
        case JsonValue::Type::Object:
            break;
    }
    return write_json(Value, JsonStyle::Compact);
}

QString _text_member(const JsonValue& Data, const QString& Key) {
    const JsonValue* Member = Data.find(Key);
    return Member == nullptr ? QString() : _as_text(*Member);
}

[[noreturn]] void _refuse(const QString& Key, const QString& Why) {
    throw VisualSpecError(QStringLiteral("The visual's stored %1 cannot be read: %2.").arg(Key, Why));
}

qint64 _seed(const JsonValue& Value) {
    switch (Value.type()) {
        case JsonValue::Type::Int:
            return Value.to_int();
        case JsonValue::Type::Bool:
            return Value.to_bool() ? 1 : 0;
        case JsonValue::Type::Double: {
            const double Number = std::trunc(Value.to_double());
            // Beyond the range of a 64-bit seed (or not a number at all) no seed can be kept.
            if (!std::isfinite(Number) || Number < -9.2233720368547758e18 || Number >= 9.2233720368547758e18) {
                _refuse(KEY_SEED, QStringLiteral("the number is out of range"));
            }
            return static_cast<qint64>(Number);
        }
        case JsonValue::Type::String: {
            bool IsNumber = false;
            const qint64 Number = Value.to_string().trimmed().toLongLong(&IsNumber);
            if (!IsNumber) {
                _refuse(KEY_SEED, QStringLiteral("\"%1\" is not a whole number").arg(Value.to_string()));
            }
            return Number;
        }
        case JsonValue::Type::Null:
        case JsonValue::Type::Array:
        case JsonValue::Type::Object:
            break;
    }
    _refuse(KEY_SEED, QStringLiteral("it is not a whole number"));
}

}  // namespace

QStringList VisualSpec::columns() const {
    const QStringList* Fixed = KIND_COLUMNS.find(Kind);
    QStringList Columns = Fixed == nullptr ? QStringList() : *Fixed;
    if (Kind == VISUAL_BAR || Kind == VISUAL_LINE) {
        Columns += Series;
    }
    return Columns;
}

JsonValue VisualSpec::to_dict() const {
    JsonValue Data = JsonValue::object();
    Data.insert(KEY_KIND, Kind);
    Data.insert(KEY_TITLE, Title);
    JsonValue SeriesArray = JsonValue::array();
    for (const QString& Name : Series) {
        SeriesArray.append(Name);
    }
    Data.insert(KEY_SERIES, SeriesArray);
    JsonValue RowsArray = JsonValue::array();
    for (const QStringList& Row : Rows) {
        JsonValue Cells = JsonValue::array();
        for (const QString& Cell : Row) {
            Cells.append(Cell);
        }
        RowsArray.append(Cells);
    }
    Data.insert(KEY_ROWS, RowsArray);
    Data.insert(KEY_IS_SAMPLE, IsSample);
    Data.insert(KEY_SEED, Seed);
    Data.insert(KEY_PHOTO_PATH, PhotoPath);
    return Data;
}

VisualSpec VisualSpec::from_dict(const JsonValue& Data) {
    VisualSpec Spec;
    Spec.Kind = _text_member(Data, KEY_KIND);
    Spec.Title = _text_member(Data, KEY_TITLE);
    if (const JsonValue* Series = Data.find(KEY_SERIES)) {
        if (!Series->is_array()) {
            _refuse(KEY_SERIES, QStringLiteral("it is not a list"));
        }
        for (const JsonValue& Name : Series->items()) {
            Spec.Series.append(_as_text(Name));
        }
    }
    if (const JsonValue* Rows = Data.find(KEY_ROWS)) {
        if (!Rows->is_array()) {
            _refuse(KEY_ROWS, QStringLiteral("it is not a list of rows"));
        }
        for (const JsonValue& Row : Rows->items()) {
            if (!Row.is_array()) {
                _refuse(KEY_ROWS, QStringLiteral("a row is not a list of cells"));
            }
            QStringList Cells;
            for (const JsonValue& Cell : Row.items()) {
                Cells.append(_as_text(Cell));
            }
            Spec.Rows.append(Cells);
        }
    }
    if (const JsonValue* IsSample = Data.find(KEY_IS_SAMPLE)) {
        Spec.IsSample = IsSample->is_truthy();
    }
    if (const JsonValue* Seed = Data.find(KEY_SEED)) {
        Spec.Seed = _seed(*Seed);
    }
    Spec.PhotoPath = _text_member(Data, KEY_PHOTO_PATH);
    return Spec;
}
