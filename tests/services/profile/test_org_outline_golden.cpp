// Golden files for the organisation outline an import builds: one folder per case under
// tests/data/org_outline/<case>/ holding the input (profile.json, an organisation profile
// as the store keeps it) and the outline expected from it (expected.json). A new case is a
// new folder; no code changes. With TALLOWMERE_UPDATE_GOLDEN=1 set, each case writes its
// outline to expected.json instead of comparing, for a person to read before committing.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>

#include "models/ngo_profile.h"
#include "services/profile/import_section_map.h"
#include "utils/dataclass_json.h"
#include "utils/json_text.h"

namespace {

// Each fact becomes a two-element array, so ("Name", "Text") is written as ["Name","Text"]. An
// outer array keeps the facts in list order and gives a repeated name its own entry, so both order
// and repeats count when outlines are compared.
JsonValue facts_json(const FactList& Facts) {
    JsonValue List = JsonValue::array();
    for (const auto& [Name, Text] : Facts) {
        JsonValue Pair = JsonValue::array();
        Pair.append(Name);
        Pair.append(Text);
        List.append(Pair);
    }
    return List;
}

JsonValue texts_json(const QStringList& Texts) {
    JsonValue List = JsonValue::array();
    for (const QString& Text : Texts) {
        List.append(Text);
    }
    return List;
}

// The test is on presence, not on value: an id of 0 is written as the number 0, while an absent id
// becomes a default-constructed JsonValue.
JsonValue optional_id(const std::optional<qint64>& Id) {
    return Id ? JsonValue(*Id) : JsonValue();
}

// Only what is inserted here reaches expected.json, so a new outline field goes uncompared until
// it gets a line here, and a new or renamed key makes the existing golden files differ until they
// are rewritten. Sections form an array with the key moved inside each item, which makes their
// order part of the comparison.
JsonValue outline_json(const OrgOutline& Outline) {
    JsonValue Sections = JsonValue::array();
    for (const auto& [Key, Section] : Outline.Sections) {
        JsonValue Item = JsonValue::object();
        Item.insert(QStringLiteral("key"), Key);
        Item.insert(QStringLiteral("label"), Section.Label);
        Item.insert(QStringLiteral("fill"), Section.Fill);
        Item.insert(QStringLiteral("trust"), Section.Trust);
        Item.insert(QStringLiteral("facts"), facts_json(Section.Facts));
        Item.insert(QStringLiteral("missing"), texts_json(Section.Missing));
        Item.insert(QStringLiteral("sufficiency"), Section.Sufficiency);
        Sections.append(Item);
    }
    JsonValue Whole = JsonValue::object();
    Whole.insert(QStringLiteral("sections"), Sections);
    Whole.insert(QStringLiteral("core_pack"), facts_json(Outline.CorePack));
    Whole.insert(QStringLiteral("all_facts"), facts_json(Outline.AllFacts));
    Whole.insert(QStringLiteral("ngo_profile_id"), optional_id(Outline.NgoProfileId));
    Whole.insert(QStringLiteral("grant_call_id"), optional_id(Outline.GrantCallId));
    Whole.insert(QStringLiteral("has_grant_call"), Outline.HasGrantCall);
    Whole.insert(QStringLiteral("ngo_name"), Outline.NgoName);
    Whole.insert(QStringLiteral("donor_name"), Outline.DonorName);
    return Whole;
}

// A fatal ASSERT needs a void function, so a failed open is recorded with EXPECT and the function
// goes on to return an empty array.
QByteArray read_bytes(const QString& Path) {
    QFile File(Path);
    EXPECT_TRUE(File.open(QIODevice::ReadOnly)) << Path.toStdString();
    return File.readAll();
}

}  // namespace

TEST(OrgOutlineGolden, EveryCaseFolderGivesItsExpectedOutline) {
    const QDir Area(QStringLiteral(TALLOWMERE_TEST_DATA_DIR "/org_outline"));
    const QStringList Cases = Area.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // Without this check a missing or empty folder would run the loop zero times and the test
    // would pass.
    ASSERT_FALSE(Cases.isEmpty()) << "no case folders in " << Area.path().toStdString();
    const bool IsUpdating = qEnvironmentVariable("TALLOWMERE_UPDATE_GOLDEN") == QStringLiteral("1");
    for (const QString& Case : Cases) {
        SCOPED_TRACE(Case.toStdString());
        const QDir Folder(Area.filePath(Case));
        // OrgContext receives the address of this object, so it has to be a named local that
        // outlives the build of the outline.
        const NGOProfile Profile =
            from_json_safe<NGOProfile>(parse_json_utf8(read_bytes(Folder.filePath("profile.json"))));
        const JsonValue Actual = outline_json(build_org_outline(OrgContext{&Profile}));
        const QString ExpectedPath = Folder.filePath(QStringLiteral("expected.json"));
        if (IsUpdating) {
            QFile File(ExpectedPath);
            // This ends the whole test, so the cases after it in name order are not written; a
            // mismatch further down lets the loop go on.
            ASSERT_TRUE(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
            File.write(write_json(Actual, JsonStyle::Cache).toUtf8() + '\n');
            continue;
        }
        const JsonValue Expected = parse_json_utf8(read_bytes(ExpectedPath));
        // Parsed values are compared, so spacing between tokens in expected.json has no effect.
        // The message prints the outline in the same style that update mode writes.
        EXPECT_TRUE(Actual == Expected) << "outline of " << Case.toStdString() << ":\n"
                                        << write_json(Actual, JsonStyle::Cache).toStdString();
    }
}
