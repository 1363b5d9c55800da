// Checks the shipped template catalogue as a whole: a broken entry here would only show
// when a writer opens the picker or builds a proposal from that one template.

#include <gtest/gtest.h>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include "platform/app_paths.h"
#include "utils/json_text.h"

namespace {

// The visual kinds the proposal builder knows how to draw.
const QSet<QString> VISUAL_KEYS = {
    QStringLiteral("art_cover"), QStringLiteral("art_band"),   QStringLiteral("kpi"),   QStringLiteral("bar"),
    QStringLiteral("line"),      QStringLiteral("donut"),      QStringLiteral("gantt"), QStringLiteral("results_chain"),
    QStringLiteral("process"),   QStringLiteral("pictogram"),  QStringLiteral("risk"),  QStringLiteral("photo"),
    QStringLiteral("funding"),   QStringLiteral("milestones"),
};
// Compared by exact text, capitals and spaces included. A theme new to the catalogue has to be
// added here as well, or its templates fail.
const QSet<QString> THEME_NAMES = {QStringLiteral("Classic"), QStringLiteral("Modern Blue"),
                                   QStringLiteral("Formal Tender")};
// Of the two, only "funder" brings further checks: a funder name is then required, and a source
// address must lie on the host listed for that template.
const QSet<QString> TEMPLATE_KINDS = {QStringLiteral("funder"), QStringLiteral("best_practice")};
constexpr int TEMPLATE_COUNT = 100;  // the number the program's own texts promise

// Reads the file afresh on each call. ADD_FAILURE marks the running test as failed but does not
// stop it, and the ASSERT macros cannot be used in a function that returns a value, so a caller
// gets empty bytes and has to cope with them.
QByteArray catalogue_bytes() {
    QFile File(QDir(resources_dir()).filePath(QStringLiteral("templates/proposal_templates.json")));
    if (!File.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot open " << File.fileName().toStdString();
        return {};
    }
    return File.readAll();
}

// The file is parsed on the first call, and later calls in the same process share that one
// document, so the reference stays good from test to test. A file that cannot be opened is
// therefore reported here only in the test that calls first. If the parser throws, the static
// stays unset and the next call tries again.
const JsonValue& catalogue() {
    static const JsonValue Document = parse_json_utf8(catalogue_bytes());
    return Document;
}

// The host on which each funder publishes its own guidance. A funder format's source must
// lie on its funder's host (or a subdomain of it), never on a third-party summary site.
const QHash<QString, QString> FUNDER_HOSTS = {
    {QStringLiteral("hcltech-grant-application"), QStringLiteral("hclfoundation.org")},
    {QStringLiteral("mota-grant-in-aid-proposal"), QStringLiteral("tribal.gov.in")},
    {QStringLiteral("ddrs-project-proposal"), QStringLiteral("depwd.gov.in")},
    {QStringLiteral("msje-senior-citizens-proposal"), QStringLiteral("socialjustice.gov.in")},
    {QStringLiteral("dst-seed-project-proposal"), QStringLiteral("dst.gov.in")},
    {QStringLiteral("dbt-research-project-proposal"), QStringLiteral("dbtindia.gov.in")},
    {QStringLiteral("icssr-research-project-proposal"), QStringLiteral("icssr.org")},
    {QStringLiteral("anrf-core-research-grant"), QStringLiteral("anrfonline.in")},
    {QStringLiteral("icmr-extramural-proposal"), QStringLiteral("icmr.gov.in")},
    {QStringLiteral("birac-big-proposal"), QStringLiteral("birac.nic.in")},
    {QStringLiteral("gef-sgp-project-proposal"), QStringLiteral("undp.org")},
    {QStringLiteral("untf-evaw-proposal"), QStringLiteral("unwomen.org")},
    {QStringLiteral("undef-project-proposal"), QStringLiteral("un.org")},
    {QStringLiteral("unicef-programme-document"), QStringLiteral("unpartnerportal.org")},
    {QStringLiteral("unhcr-partnership-proposal"), QStringLiteral("unhcr.org")},
    {QStringLiteral("wphf-proposal"), QStringLiteral("wphfund.org")},
    {QStringLiteral("un-peacebuilding-fund-project-document"), QStringLiteral("un.org")},
    {QStringLiteral("ocha-cbpf-project-proposal"), QStringLiteral("unocha.org")},
    {QStringLiteral("gcf-funding-proposal"), QStringLiteral("greenclimate.fund")},
    {QStringLiteral("adaptation-fund-project-proposal"), QStringLiteral("adaptation-fund.org")},
    {QStringLiteral("unesco-ifcd-proposal"), QStringLiteral("unesco.org")},
    {QStringLiteral("unvfvt-grant-application"), QStringLiteral("ohchr.org")},
    {QStringLiteral("gef-project-identification-form"), QStringLiteral("thegef.org")},
    {QStringLiteral("un-partner-portal-concept-note"), QStringLiteral("unpartnerportal.org")},
    {QStringLiteral("horizon-europe-ria-ia"), QStringLiteral("europa.eu")},
    {QStringLiteral("horizon-europe-csa"), QStringLiteral("europa.eu")},
    {QStringLiteral("msca-postdoctoral-fellowship"), QStringLiteral("europa.eu")},
    {QStringLiteral("erc-starting-grant"), QStringLiteral("europa.eu")},
    {QStringLiteral("erasmus-plus-cooperation-partnership"), QStringLiteral("europa.eu")},
    {QStringLiteral("erasmus-plus-small-scale-partnership"), QStringLiteral("europa.eu")},
    {QStringLiteral("eu-action-grant-part-b"), QStringLiteral("europa.eu")},
    {QStringLiteral("life-standard-action-project"), QStringLiteral("europa.eu")},
    {QStringLiteral("eu-external-action-concept-note"), QStringLiteral("europa.eu")},
    {QStringLiteral("eu-external-action-full-application"), QStringLiteral("europa.eu")},
    {QStringLiteral("creative-europe-cooperation-project"), QStringLiteral("europa.eu")},
    {QStringLiteral("echo-single-form"), QStringLiteral("dgecho-partners-helpdesk.eu")},
    {QStringLiteral("us-embassy-public-diplomacy-grant"), QStringLiteral("grants.gov")},
    {QStringLiteral("australia-direct-aid-program"), QStringLiteral("dfat.gov.au")},
    {QStringLiteral("canada-fund-local-initiatives"), QStringLiteral("international.gc.ca")},
    {QStringLiteral("japan-grassroots-human-security"), QStringLiteral("mofa.go.jp")},
    {QStringLiteral("german-embassy-micro-projects"), QStringLiteral("diplo.de")},
    {QStringLiteral("nih-research-grant"), QStringLiteral("nih.gov")},
    {QStringLiteral("nsf-research-proposal"), QStringLiteral("nsf.gov")},
    {QStringLiteral("ukri-research-grant"), QStringLiteral("ukri.org")},
    {QStringLiteral("wellcome-discovery-award"), QStringLiteral("wellcome.org")},
    {QStringLiteral("idrc-research-proposal"), QStringLiteral("idrc-crdi.ca")},
    {QStringLiteral("grand-challenges-proposal"), QStringLiteral("grandchallenges.org")},
};

// True for the host itself and for its subdomains. The dot put before Host is what keeps
// look-alikes out: untf.unwomen.org ends in ".unwomen.org" and passes, while notun.org ends in
// "un.org" but not in ".un.org" and fails. Only the address is lowered, so Host must be given in
// lower case. An address that QUrl cannot parse has an empty host and matches no listed one.
bool is_on_host(const QString& Url, const QString& Host) {
    const QString UrlHost = QUrl(Url).host().toLower();
    return UrlHost == Host || UrlHost.endsWith(QLatin1Char('.') + Host);
}

// Gives std::string because googletest's messages and SCOPED_TRACE take that, but not a QString.
std::string id_of(const JsonValue& Template) {
    return Template.value(QStringLiteral("Id")).to_string().toStdString();
}

// A copy of the array under Key; value() returns a temporary, so a reference into it
// would not outlive the statement.
JsonValue::Array array_at(const JsonValue& Object, const QString& Key) {
    return Object.value(Key).items();
}

// The type is tested first, so a number or a null fails whatever its text form would be. Trimming
// makes a string of spaces count as blank.
bool is_non_blank_text(const JsonValue& Value) {
    return Value.is_string() && !Value.to_string().trimmed().isEmpty();
}

}  // namespace

// Works on the raw bytes as well as the parsed document, since a byte-order mark has to be looked
// for before parsing.
TEST(ProposalTemplateCatalogue, IsPlainUtf8JsonWithAnIsoCheckedOnDate) {
    const QByteArray Bytes = catalogue_bytes();
    // Stops here when the file is missing or empty, so that the checks below do not add failures
    // with the same cause.
    ASSERT_FALSE(Bytes.isEmpty());
    EXPECT_FALSE(Bytes.startsWith("\xEF\xBB\xBF")) << "the reader refuses a byte-order mark";
    ASSERT_TRUE(catalogue().is_object());

    const JsonValue CheckedOn = catalogue().value(QStringLiteral("CheckedOn"));
    ASSERT_TRUE(CheckedOn.is_string());
    const QString Date = CheckedOn.to_string();
    // The pattern fixes the width and the dashes, and the QDate check below it the calendar: a
    // month written as 6 fails the first, a month of 13 passes it and fails the second.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$")).match(Date).hasMatch())
        << Date.toStdString();
    EXPECT_TRUE(QDate::fromString(Date, Qt::ISODate).isValid()) << Date.toStdString();
}

// Also guards the other cases: they loop over the same array, and a loop over an empty one would
// pass without checking anything.
TEST(ProposalTemplateCatalogue, HoldsTheHundredTemplatesWithUniqueIdsAndNumbers) {
    const JsonValue::Array Templates = array_at(catalogue(), QStringLiteral("Templates"));
    ASSERT_EQ(Templates.size(), TEMPLATE_COUNT);

    // Lower-case letters and digits in groups joined by single dashes: "gef-sgp-project-proposal"
    // fits, while a capital, a doubled dash or a dash at either end does not.
    const QRegularExpression Slug(QStringLiteral("^[a-z0-9]+(-[a-z0-9]+)*$"));
    QSet<QString> Ids;
    QSet<qint64> Numbers;
    for (const JsonValue& Template : Templates) {
        ASSERT_TRUE(Template.is_object());
        const JsonValue Id = Template.value(QStringLiteral("Id"));
        // The type checks are ASSERTs, which end the whole test, because the lines after them read
        // the value as that type. The others are EXPECTs, so one run lists every bad or repeated
        // id it reaches.
        ASSERT_TRUE(Id.is_string());
        EXPECT_TRUE(Slug.match(Id.to_string()).hasMatch()) << id_of(Template);
        // Looked up before it is inserted, so the first holder of an id passes and each later one
        // is reported.
        EXPECT_FALSE(Ids.contains(Id.to_string())) << "repeated id " << id_of(Template);
        Ids.insert(Id.to_string());

        const JsonValue Number = Template.value(QStringLiteral("Number"));
        ASSERT_TRUE(Number.is_int()) << id_of(Template);
        // Numbers must be positive and unique, but need not be consecutive or in order: 7 followed
        // by 205 would pass.
        EXPECT_GT(Number.to_int(), 0) << id_of(Template);
        EXPECT_FALSE(Numbers.contains(Number.to_int())) << "repeated number " << Number.to_int();
        Numbers.insert(Number.to_int());
    }
}

// First gathers the listed keys, then the keys that templates use, and compares the two sets in
// both directions.
TEST(ProposalTemplateCatalogue, EveryTemplateSitsInAListedCategoryAndNoCategoryIsEmpty) {
    QSet<QString> Keys;
    for (const JsonValue& Category : array_at(catalogue(), QStringLiteral("Categories"))) {
        ASSERT_TRUE(is_non_blank_text(Category.value(QStringLiteral("Key"))));
        ASSERT_TRUE(is_non_blank_text(Category.value(QStringLiteral("Label"))));
        EXPECT_FALSE(Keys.contains(Category.value(QStringLiteral("Key")).to_string()));
        Keys.insert(Category.value(QStringLiteral("Key")).to_string());
    }
    // Without any category, each template below would fail for the same reason.
    ASSERT_FALSE(Keys.isEmpty());

    QSet<QString> Used;
    for (const JsonValue& Template : array_at(catalogue(), QStringLiteral("Templates"))) {
        const QString Key = Template.value(QStringLiteral("Category")).to_string();
        // Names the template at fault, which the comparison of whole sets at the end cannot do.
        EXPECT_TRUE(Keys.contains(Key)) << id_of(Template) << " names category " << Key.toStdString();
        Used.insert(Key);
    }
    // The loop has covered keys that are used but not listed; equality adds those listed but not
    // used. With categories A and B and every template in A, Used is {A} and the test fails. An
    // unlisted key fails here a second time.
    EXPECT_EQ(Used, Keys) << "a category with no template leaves an empty filter in the picker";
}

// Uses EXPECT throughout, so one run reports the bad fields of all templates together.
TEST(ProposalTemplateCatalogue, TemplateFieldsHoldValuesTheProgramCanUse) {
    for (const JsonValue& Template : array_at(catalogue(), QStringLiteral("Templates"))) {
        // Adds the template's id to each failure in this pass of the loop, so the messages below
        // give only the bad value.
        SCOPED_TRACE(id_of(Template));
        EXPECT_TRUE(is_non_blank_text(Template.value(QStringLiteral("Name"))));
        const QString Kind = Template.value(QStringLiteral("Kind")).to_string();
        EXPECT_TRUE(TEMPLATE_KINDS.contains(Kind)) << Kind.toStdString();
        // A funder format names its funder on the cover and in the picker's notice.
        if (Kind == QStringLiteral("funder")) {
            // Required of this kind only; a best_practice template may go without a funder.
            EXPECT_TRUE(is_non_blank_text(Template.value(QStringLiteral("Funder"))));
        }
        const QString Theme = Template.value(QStringLiteral("Theme")).to_string();
        EXPECT_TRUE(THEME_NAMES.contains(Theme)) << Theme.toStdString();
        const QString Url = Template.value(QStringLiteral("SourceUrl")).to_string();
        EXPECT_TRUE(Url.isEmpty() || (Url.startsWith(QStringLiteral("https://")) && !Url.contains(QLatin1Char(' '))))
            << Url.toStdString();
    }
}

// Goes through every section of every template. The trace gives the template and the streamed
// heading the section, so a failure can be found in the catalogue.
TEST(ProposalTemplateCatalogue, EverySectionHasHeadingGuidanceAndDrawableVisuals) {
    for (const JsonValue& Template : array_at(catalogue(), QStringLiteral("Templates"))) {
        SCOPED_TRACE(id_of(Template));
        const JsonValue::Array Sections = array_at(Template, QStringLiteral("Sections"));
        EXPECT_FALSE(Sections.isEmpty());
        for (const JsonValue& Section : Sections) {
            // Read before it is checked because it serves as the label in the messages below. When
            // the heading itself is blank, only the template's id is left to go by.
            const QString Heading = Section.value(QStringLiteral("Heading")).to_string();
            EXPECT_TRUE(is_non_blank_text(Section.value(QStringLiteral("Heading"))));
            EXPECT_TRUE(is_non_blank_text(Section.value(QStringLiteral("Guidance")))) << Heading.toStdString();
            const JsonValue Number = Section.value(QStringLiteral("Number"));
            // A section's number is text or absent, unlike the template's own Number, which must
            // be an integer: "3" in quotes passes here and a bare 3 fails.
            EXPECT_TRUE(Number.is_null() || Number.is_string()) << Heading.toStdString();
            const JsonValue Visuals = Section.value(QStringLiteral("Visuals"));
            // An ASSERT, since the loop below walks this value as an array; a wrong type ends the
            // test for the remaining templates too. Null is let through for a section without
            // visuals, so the loop also depends on items() giving nothing for a null.
            ASSERT_TRUE(Visuals.is_null() || Visuals.is_array()) << Heading.toStdString();
            for (const JsonValue& Key : array_at(Section, QStringLiteral("Visuals"))) {
                // A visual kind new to the catalogue must be added to VISUAL_KEYS, letter for
                // letter, before a section may name it.
                EXPECT_TRUE(VISUAL_KEYS.contains(Key.to_string()))
                    << Heading.toStdString() << ": unknown visual " << Key.to_string().toStdString();
            }
        }
    }
}

// Tests is_on_host on fixed addresses first, then holds the catalogue and FUNDER_HOSTS against
// each other in both directions: a funder template with an address needs a row in the table, and a
// row needs its funder template.
TEST(ProposalTemplateCatalogue, AFunderFormatLinksOnlyToItsFundersOwnSite) {
    // The host check itself: a look-alike or a summary site must not pass.
    const struct {
        const char* Url;
        const char* Host;
        bool OnHost;
    } HostCases[] = {
        {"https://www.un.org/democracyfund/apply-for-funding", "un.org", true},
        {"https://un.org/", "un.org", true},
        {"https://untf.unwomen.org/en/faq", "unwomen.org", true},
        {"https://www.fundsforngos.org/un-democracy-fund", "un.org", false},
        {"https://notun.org/", "un.org", false},
        {"https://un.org.example.com/", "un.org", false},
    };
    // The last row puts the funder's host at the front of a longer one: un.org.example.com neither
    // equals un.org nor ends in ".un.org", so it is refused.
    for (const auto& Case : HostCases) {
        EXPECT_EQ(is_on_host(QString::fromUtf8(Case.Url), QString::fromUtf8(Case.Host)), Case.OnHost) << Case.Url;
    }

    QSet<QString> FunderIds;
    for (const JsonValue& Template : array_at(catalogue(), QStringLiteral("Templates"))) {
        if (Template.value(QStringLiteral("Kind")).to_string() != QStringLiteral("funder")) {
            continue;
        }
        const QString Id = Template.value(QStringLiteral("Id")).to_string();
        // Recorded before templates without an address are skipped. Otherwise a table row for such
        // a template would be reported as unknown by the last loop.
        FunderIds.insert(Id);
        const QString Url = Template.value(QStringLiteral("SourceUrl")).to_string();
        if (Url.isEmpty()) {
            continue;  // no official page could be vouched for
        }
        // Must come before the lookup below: QHash::value() gives an empty string for an unknown
        // id, and the failure would then read as a wrong host instead of a missing row. As an
        // ASSERT it stops at the first such template.
        ASSERT_TRUE(FUNDER_HOSTS.contains(Id))
            << id_of(Template) << ": name the funder's own host for " << Url.toStdString();
        EXPECT_TRUE(is_on_host(Url, FUNDER_HOSTS.value(Id)))
            << id_of(Template) << ": " << Url.toStdString() << " is not on " << FUNDER_HOSTS.value(Id).toStdString();
    }
    // Finds rows left behind when a template is renamed, removed or changed to another kind.
    // Renaming a funder template's id therefore means changing its key in FUNDER_HOSTS as well.
    for (auto It = FUNDER_HOSTS.cbegin(); It != FUNDER_HOSTS.cend(); ++It) {
        EXPECT_TRUE(FunderIds.contains(It.key())) << It.key().toStdString() << " is no funder format of the catalogue";
    }
}
