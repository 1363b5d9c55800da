// Checks the shipped template catalogue as a whole: a broken entry here would only show
// when a writer opens the picker or builds a proposal from that one template.

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

#include "core/app_paths.h"
#include "utils/json_text.h"

namespace {

// The visual kinds the proposal builder knows how to draw.
const QSet<QString> VISUAL_KEYS = {
    QStringLiteral("art_cover"),     QStringLiteral("art_band"), QStringLiteral("kpi"),
    QStringLiteral("bar"),           QStringLiteral("line"),     QStringLiteral("donut"),
    QStringLiteral("gantt"),         QStringLiteral("results_chain"), QStringLiteral("process"),
    QStringLiteral("pictogram"),     QStringLiteral("risk"),     QStringLiteral("photo"),
    QStringLiteral("funding"),       QStringLiteral("milestones"),
};
const QSet<QString> THEME_NAMES = {QStringLiteral("Classic"), QStringLiteral("Modern Blue"),
                                   QStringLiteral("Formal Tender")};
const QSet<QString> TEMPLATE_KINDS = {QStringLiteral("funder"), QStringLiteral("best_practice")};
constexpr int TEMPLATE_COUNT = 100;  // the number the program's own texts promise

QByteArray catalogue_bytes() {
    QFile File(QDir(resources_dir()).filePath(QStringLiteral("templates/proposal_templates.json")));
    if (!File.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot open " << File.fileName().toStdString();
        return {};
    }
    return File.readAll();
}

const JsonValue& catalogue() {
    static const JsonValue Document = parse_json_utf8(catalogue_bytes());
    return Document;
}

std::string id_of(const JsonValue& Template) {
    return Template.value(QStringLiteral("Id")).to_string().toStdString();
}

// A copy of the array under Key; value() returns a temporary, so a reference into it
// would not outlive the statement.
JsonValue::Array array_at(const JsonValue& Object, const QString& Key) {
    return Object.value(Key).items();
}

bool is_non_blank_text(const JsonValue& Value) {
    return Value.is_string() && !Value.to_string().trimmed().isEmpty();
}

}  // namespace

TEST(ProposalTemplateCatalogue, IsPlainUtf8JsonWithAnIsoCheckedOnDate) {
    const QByteArray Bytes = catalogue_bytes();
    ASSERT_FALSE(Bytes.isEmpty());
    EXPECT_FALSE(Bytes.startsWith("\xEF\xBB\xBF")) << "the reader refuses a byte-order mark";
    ASSERT_TRUE(catalogue().is_object());

    const JsonValue CheckedOn = catalogue().value(QStringLiteral("CheckedOn"));
    ASSERT_TRUE(CheckedOn.is_string());
    const QString Date = CheckedOn.to_string();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$")).match(Date).hasMatch()) << Date.toStdString();
    EXPECT_TRUE(QDate::fromString(Date, Qt::ISODate).isValid()) << Date.toStdString();
}

TEST(ProposalTemplateCatalogue, HoldsTheHundredTemplatesWithUniqueIdsAndNumbers) {
    const JsonValue::Array Templates = array_at(catalogue(), QStringLiteral("Templates"));
    ASSERT_EQ(Templates.size(), TEMPLATE_COUNT);

    const QRegularExpression Slug(QStringLiteral("^[a-z0-9]+(-[a-z0-9]+)*$"));
    QSet<QString> Ids;
    QSet<qint64> Numbers;
    for (const JsonValue& Template : Templates) {
        ASSERT_TRUE(Template.is_object());
        const JsonValue Id = Template.value(QStringLiteral("Id"));
        ASSERT_TRUE(Id.is_string());
        EXPECT_TRUE(Slug.match(Id.to_string()).hasMatch()) << id_of(Template);
        EXPECT_FALSE(Ids.contains(Id.to_string())) << "repeated id " << id_of(Template);
        Ids.insert(Id.to_string());

        const JsonValue Number = Template.value(QStringLiteral("Number"));
        ASSERT_TRUE(Number.is_int()) << id_of(Template);
        EXPECT_GT(Number.to_int(), 0) << id_of(Template);
        EXPECT_FALSE(Numbers.contains(Number.to_int())) << "repeated number " << Number.to_int();
        Numbers.insert(Number.to_int());
    }
}

TEST(ProposalTemplateCatalogue, EveryTemplateSitsInAListedCategoryAndNoCategoryIsEmpty) {
    QSet<QString> Keys;
    for (const JsonValue& Category : array_at(catalogue(), QStringLiteral("Categories"))) {
        ASSERT_TRUE(is_non_blank_text(Category.value(QStringLiteral("Key"))));
        ASSERT_TRUE(is_non_blank_text(Category.value(QStringLiteral("Label"))));
        EXPECT_FALSE(Keys.contains(Category.value(QStringLiteral("Key")).to_string()));
        Keys.insert(Category.value(QStringLiteral("Key")).to_string());
    }
    ASSERT_FALSE(Keys.isEmpty());

    QSet<QString> Used;
    for (const JsonValue& Template : array_at(catalogue(), QStringLiteral("Templates"))) {
        const QString Key = Template.value(QStringLiteral("Category")).to_string();
        EXPECT_TRUE(Keys.contains(Key)) << id_of(Template) << " names category " << Key.toStdString();
        Used.insert(Key);
    }
    EXPECT_EQ(Used, Keys) << "a category with no template leaves an empty filter in the picker";
}

TEST(ProposalTemplateCatalogue, TemplateFieldsHoldValuesTheProgramCanUse) {
    for (const JsonValue& Template : array_at(catalogue(), QStringLiteral("Templates"))) {
        SCOPED_TRACE(id_of(Template));
        EXPECT_TRUE(is_non_blank_text(Template.value(QStringLiteral("Name"))));
        const QString Kind = Template.value(QStringLiteral("Kind")).to_string();
        EXPECT_TRUE(TEMPLATE_KINDS.contains(Kind)) << Kind.toStdString();
        // A funder format names its funder on the cover and in the picker's notice.
        if (Kind == QStringLiteral("funder")) {
            EXPECT_TRUE(is_non_blank_text(Template.value(QStringLiteral("Funder"))));
        }
        const QString Theme = Template.value(QStringLiteral("Theme")).to_string();
        EXPECT_TRUE(THEME_NAMES.contains(Theme)) << Theme.toStdString();
        const QString Url = Template.value(QStringLiteral("SourceUrl")).to_string();
        EXPECT_TRUE(Url.isEmpty() || (Url.startsWith(QStringLiteral("https://")) && !Url.contains(QLatin1Char(' '))))
            << Url.toStdString();
    }
}

TEST(ProposalTemplateCatalogue, EverySectionHasHeadingGuidanceAndDrawableVisuals) {
    for (const JsonValue& Template : array_at(catalogue(), QStringLiteral("Templates"))) {
        SCOPED_TRACE(id_of(Template));
        const JsonValue::Array Sections = array_at(Template, QStringLiteral("Sections"));
        EXPECT_FALSE(Sections.isEmpty());
        for (const JsonValue& Section : Sections) {
            const QString Heading = Section.value(QStringLiteral("Heading")).to_string();
            EXPECT_TRUE(is_non_blank_text(Section.value(QStringLiteral("Heading"))));
            EXPECT_TRUE(is_non_blank_text(Section.value(QStringLiteral("Guidance")))) << Heading.toStdString();
            const JsonValue Number = Section.value(QStringLiteral("Number"));
            EXPECT_TRUE(Number.is_null() || Number.is_string()) << Heading.toStdString();
            const JsonValue Visuals = Section.value(QStringLiteral("Visuals"));
            ASSERT_TRUE(Visuals.is_null() || Visuals.is_array()) << Heading.toStdString();
            for (const JsonValue& Key : array_at(Section, QStringLiteral("Visuals"))) {
                EXPECT_TRUE(VISUAL_KEYS.contains(Key.to_string()))
                    << Heading.toStdString() << ": unknown visual " << Key.to_string().toStdString();
            }
        }
    }
}
