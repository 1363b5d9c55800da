/*
 * Checks the VisualSpec record apart from any drawing: its columns, the tables of kinds, its way
 * to JSON and back, and the reading of numbers from cells. Storage runs through to_dict and
 * write_json one way, parse_json and from_dict the other. Reading is lenient about absent members
 * and convertible values but throws on the rest, and the tests fix where that border lies.
 */
#include <gtest/gtest.h>

#include <limits>

#include "services/visuals/document_visuals.h"
#include "utils/json_text.h"

namespace {

VisualSpec spec_of(const QString& Kind, const QStringList& Series = {}) {
    VisualSpec Spec;
    Spec.Kind = Kind;
    Spec.Series = Series;
    return Spec;
}

}  // namespace

// Bar and line have one fixed column followed by one per series. Funding has fixed columns and
// ignores its series, while pictures and unknown kinds have no columns at all.
TEST(VisualRecord, ColumnsByKindAndSeries) {
    const struct {
        VisualSpec Spec;
        QStringList Columns;
    } Cases[] = {
        {spec_of(VISUAL_BAR, {"Project area", "State average"}), {"Label", "Project area", "State average"}},
        {spec_of(VISUAL_LINE), {"Point"}},
        {spec_of(VISUAL_FUNDING, {"Ignored"}), {"Year", "Amount"}},
        {spec_of(VISUAL_RISK), {"Level (High/Medium/Low)", "Risk", "Mitigation"}},
        {spec_of(VISUAL_PHOTO), {}},
        {spec_of(VISUAL_COVER_ART), {}},
        {spec_of(VISUAL_BAND_ART), {}},
        {spec_of(QStringLiteral("unknown"), {"A"}), {}},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(Case.Spec.columns(), Case.Columns) << Case.Spec.Kind.toStdString();
    }
}

TEST(VisualRecord, ColumnsAreANewListEachTime) {
    const VisualSpec Spec = spec_of(VISUAL_BAR, {"A"});
    QStringList First = Spec.columns();
    First.append(QStringLiteral("changed"));
    EXPECT_EQ(Spec.columns(), (QStringList{"Label", "A"}));
    // The series must be added to a copy. If columns() appended to the shared table, the names of
    // one record would turn up in the next.
    EXPECT_EQ(*KIND_COLUMNS.find(VISUAL_BAR), QStringList{"Label"});
}

// The order of both tables is part of the check. The 11 editable kinds and the three pictures make
// up the 14 labels.
TEST(VisualRecord, KindTablesInTheirOrder) {
    EXPECT_EQ(KIND_LABELS.size(), 14);
    EXPECT_EQ(KIND_LABELS.keys().first(), VISUAL_KPI);
    EXPECT_EQ(KIND_LABELS.keys().last(), VISUAL_BAND_ART);
    EXPECT_EQ(EDITABLE_KINDS, (QStringList{"kpi", "bar", "line", "donut", "gantt", "results_chain", "process",
                                           "pictogram", "risk", "milestones", "funding"}));
    for (const QString& Picture : {VISUAL_PHOTO, VISUAL_COVER_ART, VISUAL_BAND_ART}) {
        EXPECT_FALSE(EDITABLE_KINDS.contains(Picture));
        EXPECT_TRUE(KIND_LABELS.contains(Picture));
    }
}

TEST(VisualRecord, StorageObjectRoundTripInFieldOrder) {
    VisualSpec Spec;
    Spec.Kind = VISUAL_BAR;
    Spec.Title = QStringLiteral("Households reached — 2024");
    Spec.Series = {QStringLiteral("Project area"), QStringLiteral("State average")};
    // The second row has no cells and must come back as an empty row, not vanish.
    Spec.Rows = {{QStringLiteral("Wells"), QStringLiteral("₹ 4,50,000"), QStringLiteral("45%")}, {}};
    Spec.IsSample = true;
    // This is -(2^53 + 1), which a double cannot hold. The seed survives only if it stays an
    // integer through writing and parsing.
    Spec.Seed = -9007199254740993LL;
    Spec.PhotoPath = QStringLiteral("/home/a/photo.jpg");

    const QString Stored = write_json(Spec.to_dict(), JsonStyle::Compact);
    EXPECT_TRUE(Stored.startsWith(QStringLiteral("{\"Kind\": \"bar\", \"Title\": ")));
    EXPECT_TRUE(
        Stored.endsWith(QStringLiteral("\"IsSample\": true, \"Seed\": -9007199254740993, "
                                       "\"PhotoPath\": \"/home/a/photo.jpg\"}")));
    EXPECT_EQ(VisualSpec::from_dict(parse_json(Stored)), Spec);
}

TEST(VisualRecord, FromDictReadsWhatItCanAndDefaultsTheRest) {
    EXPECT_EQ(VisualSpec::from_dict(parse_json(QStringLiteral("{}"))), VisualSpec());

    // Unknown members are skipped, numbers in cells become text, with 150000 free of any exponent
    // or decimals, and a seed may be given as digits in a string.
    const VisualSpec Read = VisualSpec::from_dict(parse_json(
        QStringLiteral(R"({"Other": 1, "Rows": [[2021, 150000], ["a", 1.5]], "IsSample": 1, "Seed": "42"})")));
    EXPECT_EQ(Read.Rows, (QList<QStringList>{{"2021", "150000"}, {"a", "1.5"}}));
    EXPECT_TRUE(Read.IsSample);
    EXPECT_EQ(Read.Seed, 42);

    // IsSample goes by emptiness and zero, so the text "no" counts as true. Fractional seeds are
    // cut towards zero: -7.9 gives -7, where rounding down would give -8.
    const struct {
        const char* Json;
        bool IsSample;
        qint64 Seed;
    } Cases[] = {
        {R"({"IsSample": "", "Seed": 7.9})", false, 7},
        {R"({"IsSample": [], "Seed": -7.9})", false, -7},
        {R"({"IsSample": "no", "Seed": true})", true, 1},
        {R"({"IsSample": 0, "Seed": false})", false, 0},
    };
    for (const auto& Case : Cases) {
        const VisualSpec Spec = VisualSpec::from_dict(parse_json(QString::fromUtf8(Case.Json)));
        EXPECT_EQ(Spec.IsSample, Case.IsSample) << Case.Json;
        EXPECT_EQ(Spec.Seed, Case.Seed) << Case.Json;
    }
}

// An absent member gets its default, but one that is present as null is refused. The string "4.2"
// fails although the number 7.9 is accepted, 1e300 is beyond qint64, and one bad row rejects the
// whole record.
TEST(VisualRecord, FromDictRefusesMembersItCannotConvert) {
    for (const char* Json : {R"({"Seed": null})", R"({"Seed": [1]})", R"({"Seed": {}})", R"({"Seed": "seven"})",
                             R"({"Seed": "4.2"})", R"({"Seed": 1e300})", R"({"Rows": 3})", R"({"Rows": null})",
                             R"({"Rows": [true]})", R"({"Rows": [[1], null]})"}) {
        EXPECT_THROW(VisualSpec::from_dict(parse_json(QString::fromUtf8(Json))), VisualSpecError) << Json;
    }
}

// The number starts at the first digit, with a minus only if it touches that digit: "- 5" gives 5
// and ".5" gives 5. Commas between digits are dropped until a decimal point has been read, so
// "1.000,50" stops at 1.000. Exponents are not read, and "1e5" gives 1.
TEST(VisualNumbers, FirstNumberOfACellAsTyped) {
    const struct {
        QString Text;
        double Value;
    } Cases[] = {
        {QStringLiteral("₹ 4,50,000"), 450000.0},
        {QStringLiteral("45%"), 45.0},
        {QStringLiteral("1.2 lakh"), 1.2},
        {QStringLiteral("+35%"), 35.0},
        {QStringLiteral("-12.5"), -12.5},
        {QStringLiteral("- 5"), 5.0},
        {QStringLiteral("1,000.50"), 1000.5},
        {QStringLiteral("1.000,50"), 1.0},
        {QStringLiteral("Phase 2: 5,000"), 2.0},
        {QStringLiteral(".5"), 5.0},
        {QStringLiteral("3.x"), 3.0},
        {QStringLiteral("12,"), 12.0},
        {QStringLiteral("2024-2025"), 2024.0},
        {QStringLiteral("1e5"), 1.0},
        {QStringLiteral("४,५०,०००"), 450000.0},
        {QStringLiteral("n/a"), 0.0},
        {QString(), 0.0},
        {QString(400, u'9'), 0.0},
    };
    for (const auto& Case : Cases) {
        // Text without a number gives 0, and so do 400 nines, which exceed the range of a double
        // and would otherwise become infinity.
        EXPECT_DOUBLE_EQ(document_visuals::parse_number(Case.Text), Case.Value) << Case.Text.toStdString();
    }
}
