/*
 * Builds whole proposals from templates and checks the HTML, the counts and the pictures stored on
 * the way. build_template_proposal() writes cover, contents page and sections, while a
 * VisualBuilder draws the pictures into a VisualStore and numbers their seeds. The tests find the
 * pictures again through the image sources in the HTML and load their records from the same store.
 * Other tests call cover_html() or default_header_footer() directly, and the shipped templates are
 * also loaded into a QTextDocument to check pages and contents numbers.
 */
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>

#include "platform/locale/locale_service.h"
#include "services/document/cover_page.h"
#include "services/document/template_document.h"
#include "services/templates/template_proposal.h"
#include "services/templates/template_sections.h"
#include "storage/repositories/proposal_template_repository.h"
#include "tests/support/temp_home.h"
#include "tests/support/visual_specs.h"
#include "utils/html_escape.h"

using visual_specs::test_theme;

namespace {

// The stored record of every picture placed in Html, in document order.
QList<VisualSpec> placed_specs(const QString& Html, const VisualStore& Store) {
    static const QRegularExpression Source(QStringLiteral("<img src=\"([^\"]+)\""));
    QList<VisualSpec> Specs;
    for (const QRegularExpressionMatch& Match : Source.globalMatch(Html)) {
        const auto Visual = parse_visual_source(Match.captured(1));
        // EXPECT and not ASSERT, because an ASSERT macro can only stand in a function that returns
        // void. The null check below then keeps a bad source from being dereferenced.
        EXPECT_TRUE(Visual) << Match.captured(1).toStdString();
        if (Visual) {
            // A picture without a stored record becomes an empty spec instead of being skipped, so
            // it shows up in the compared list as a wrong kind.
            Specs.append(Store.load(Visual->first).value_or(VisualSpec()));
        }
    }
    return Specs;
}

QStringList kinds_of(const QList<VisualSpec>& Specs) {
    QStringList Kinds;
    for (const VisualSpec& Spec : Specs) {
        Kinds.append(Spec.Kind);
    }
    return Kinds;
}

// The three sections cover three cases: guidance that needs escaping, no guidance at all, and
// guidance without visuals. The id is a parameter because the picture seeds are derived from it.
ProposalTemplate sample_template(const QString& Id = QStringLiteral("abc")) {
    ProposalTemplate Template(Id, 7, QStringLiteral("Community Proposal"), QStringLiteral("A"),
                              TEMPLATE_KIND_BEST_PRACTICE);
    Template.Sections = {
        TemplateSection(QStringLiteral("Problem statement & need"), {}, QStringLiteral("Say <why> it matters"),
                        {VISUAL_BAR, VISUAL_LINE}),
        TemplateSection(QStringLiteral("Track Record"), {}, {}, {VISUAL_PICTOGRAM, VISUAL_FUNDING}),
        TemplateSection(QStringLiteral("Closing"), {}, QStringLiteral("Thank the funder")),
    };
    return Template;
}

// The cover without its art (whose picture name changes with every drawing).
QString cover_text(const QString& Cover) {
    // The added 1 steps over the newline, so the result starts at the paragraph itself. If the
    // paragraph is not found, indexOf() gives -1 and the whole cover comes back, which makes the
    // comparison fail with the full text on show.
    return Cover.mid(Cover.indexOf(QStringLiteral("\n<p style=\"margin-top:14px;")) + 1);
}

class TemplateProposalBuild : public ::testing::Test {
protected:
    // Each call gives a new store object over the same folder, so pictures written through one can
    // be read through another. The folder goes away with the fixture, so tests do not see each
    // other's pictures.
    VisualStore store() const { return VisualStore(_folder.filePath(QStringLiteral("visuals"))); }

    QTemporaryDir _folder;
};

}  // namespace

// The profile is empty and there is no grant call, so the charts have no real figures to draw
// from.
TEST_F(TemplateProposalBuild, SeedsCountsAndOrderOfTheVisuals) {
    const VisualStore Store = store();
    const TemplateBuild Build =
        build_template_proposal(sample_template(), NGOProfile(), std::nullopt, test_theme(), QStringLiteral("Title"),
                                std::nullopt, Store, QDate(2026, 12, 7));
    const QList<VisualSpec> Specs = placed_specs(Build.Html, Store);
    // Cover art, band art, then each section's visuals in order; funding without a history
    // is left out without a trace.
    EXPECT_EQ(kinds_of(Specs),
              (QStringList{VISUAL_COVER_ART, VISUAL_BAND_ART, VISUAL_BAR, VISUAL_LINE, VISUAL_PICTOGRAM}));
    QList<qint64> Seeds;
    for (const VisualSpec& Spec : Specs) {
        Seeds.append(Spec.Seed);
    }
    // The base is 294, the sum of the letters in "abc" (97 + 98 + 99). The cover takes the base
    // and the band the base plus 1. The values in the sections fit base + 10 × section number +
    // place in the section: 304 and 305 for the first, 314 for the second. Reordering sections or
    // visuals therefore changes their seeds.
    EXPECT_EQ(Seeds, (QList<qint64>{294, 295, 304, 305, 314}));
    EXPECT_EQ(Build.VisualCount, 5);
    // Bar, line and pictogram are drawn from sample figures. Cover and band art are in the total
    // of 5 but are not samples.
    EXPECT_EQ(Build.SampleVisualCount, 3);
    // The pieces are joined by single newlines. A visual that is left out, as funding is here,
    // must not leave an empty line behind, nor may the text begin or end with one.
    EXPECT_FALSE(Build.Html.contains(QStringLiteral("\n\n")));
    EXPECT_FALSE(Build.Html.startsWith(QLatin1Char('\n')));
    EXPECT_FALSE(Build.Html.endsWith(QLatin1Char('\n')));
}

// The seed adds the characters of the template id and of the organisation's name. In the last case
// that is 97 + 128512 + 98 = 128707; adding the two UTF-16 halves of the emoji would give another
// number.
TEST_F(TemplateProposalBuild, SeedIsTheSumOfWholeCodePoints) {
    struct Case {
        QString Id;
        QString Name;
        qint64 Seed;
    };
    // A character outside the basic plane counts once, by its code point (not its two
    // UTF-16 halves); a missing name adds nothing.
    const QList<Case> Cases = {
        {QStringLiteral("abc"), QString(), 294},
        {QStringLiteral("a"), QStringLiteral("\u00e9"), 97 + 0xe9},
        {QStringLiteral("a\U0001F600"), QStringLiteral("b"), 97 + 0x1F600 + 98},
    };
    for (const Case& Each : Cases) {
        NGOProfile Profile;
        Profile.NGOName = Each.Name;
        // The builder is made directly and its seed read at once, so no picture has to be drawn
        // for this check.
        const VisualBuilder Builder(sample_template(Each.Id), Profile, std::nullopt, test_theme(), std::nullopt,
                                    store());
        EXPECT_EQ(Builder._seed, Each.Seed) << Each.Id.toStdString();
    }
}

TEST_F(TemplateProposalBuild, HeadingsBreaksGuideLinesAndEscaping) {
    const TemplateBuild Build = build_template_proposal(sample_template(), NGOProfile(), std::nullopt, test_theme(),
                                                        QStringLiteral("Title"), std::nullopt, store());
    // The headings are kept as plain text, with a bare ampersand; escaping happens when they are
    // written into the HTML, as the checks below show.
    EXPECT_EQ(Build.SectionHeadings, (QStringList{QStringLiteral("1. Problem statement & need"),
                                                  QStringLiteral("2. Track Record"), QStringLiteral("3. Closing")}));
    const QString& Html = Build.Html;
    // The Contents heading ends the cover's page, the first section opens the page after
    // the Contents page; nothing else breaks.
    EXPECT_EQ(Html.count(QStringLiteral("page-break-before")), 2);
    // The table is made with the same function and headings as in the build, so this checks its
    // place after the Contents heading and not its markup.
    EXPECT_TRUE(Html.contains(QStringLiteral("\n<h1 style=\"page-break-before:always;\">Contents</h1>\n") +
                              contents_table_html(Build.SectionHeadings) + QStringLiteral("\n")));
    EXPECT_TRUE(Html.contains(QStringLiteral(
        "<h1 style=\"page-break-before:always;\">1. Problem statement &amp; need</h1>\n"
        "<p><span style=\"color:#6b7280; font-style:italic;\">\U0001F4CB Guide \u2014 Say &lt;why&gt; it "
        "matters</span></p>\n")));
    // A section without guidance asks for its heading in lower case.
    EXPECT_TRUE(Html.contains(QStringLiteral(
        "<h1>2. Track Record</h1>\n<p><span style=\"color:#6b7280; font-style:italic;\">\U0001F4CB Guide \u2014 "
        "write the track record here, or select it in Sections and click \u26a1 Generate</span></p>\n")));
    // The last section has no visuals, so its guide line is also the end of the document, without
    // a newline after it.
    EXPECT_TRUE(Html.endsWith(QStringLiteral(
        "\n<h1>3. Closing</h1>\n<p><span style=\"color:#6b7280; font-style:italic;\">\U0001F4CB Guide \u2014 "
        "Thank the funder</span></p>")));
    EXPECT_EQ(Build.CustomSectionNames, custom_section_names(sample_template()));
}

// With no sections there is no first section to open a page, but the cover, the Contents heading
// and an empty table must still be written.
TEST_F(TemplateProposalBuild, ATemplateWithoutSectionsKeepsCoverAndContents) {
    ProposalTemplate Template = sample_template();
    Template.Sections.clear();
    const VisualStore Store = store();
    const TemplateBuild Build = build_template_proposal(Template, NGOProfile(), std::nullopt, test_theme(),
                                                        QStringLiteral("Title"), std::nullopt, Store);
    EXPECT_TRUE(Build.SectionHeadings.isEmpty());
    EXPECT_TRUE(Build.CustomSectionNames.isEmpty());
    // The table is followed directly by a paragraph, so an empty list of headings leaves neither a
    // gap nor a stray heading.
    EXPECT_TRUE(Build.Html.contains(QStringLiteral("\n<h1 style=\"page-break-before:always;\">Contents</h1>\n") +
                                    contents_table_html({}) + QStringLiteral("\n<p")));
    EXPECT_EQ(kinds_of(placed_specs(Build.Html, Store)), (QStringList{VISUAL_COVER_ART, VISUAL_BAND_ART}));
    // The one first-level heading is Contents; the cover title is a styled paragraph and so does
    // not count as a section.
    EXPECT_EQ(Build.Html.count(QStringLiteral("<h1")), 1);
}

// The gallery has five photos and the template asks for four, spread over two sections. The limit
// therefore has to hold for the whole proposal and not for each section.
TEST_F(TemplateProposalBuild, AtMostThreePhotosTakenFromTheFront) {
    QStringList Paths;
    NGOProfile Profile;
    for (int Number = 1; Number <= 5; ++Number) {
        Paths.append(_folder.filePath(QStringLiteral("photo%1.jpg").arg(Number)));
        ASSERT_TRUE(visual_specs::write_test_photo(Paths.last(), QSize(40, 30)));
        GalleryPhoto Photo;
        Photo.FilePath = Paths.last();
        Profile.GalleryPhotos.append(Photo);
    }
    // Key figures from the organisation's own metric are no sample.
    Profile.ImpactMetrics = {{QStringLiteral("Schools"), QStringLiteral("12")}};
    ProposalTemplate Template = sample_template();
    Template.Sections = {TemplateSection(QStringLiteral("Gallery"), {}, {}, {VISUAL_PHOTO, VISUAL_PHOTO, VISUAL_KPI}),
                         TemplateSection(QStringLiteral("More"), {}, {}, {VISUAL_PHOTO, VISUAL_PHOTO})};
    const VisualStore Store = store();
    const TemplateBuild Build = build_template_proposal(Template, Profile, std::nullopt, test_theme(),
                                                        QStringLiteral("Title"), std::nullopt, Store);
    QStringList PhotoPaths;
    for (const VisualSpec& Spec : placed_specs(Build.Html, Store)) {
        if (Spec.Kind == VISUAL_PHOTO) {
            PhotoPaths.append(Spec.PhotoPath);
        }
    }
    // The first three places take photos 1 to 3 in gallery order. The fourth is still drawn as a
    // photo visual, but with an empty path, although photos 4 and 5 are unused.
    EXPECT_EQ(PhotoPaths, (QStringList{Paths[0], Paths[1], Paths[2], QString()}));
    // Cover art, band art, four photo places and the key figures make 7. The photo place without a
    // picture does not count as a sample either.
    EXPECT_EQ(Build.VisualCount, 7);
    EXPECT_EQ(Build.SampleVisualCount, 0);
}

// A plain file now stands where the store needs its folder, so pictures cannot be written below
// it. The build must pass the error on to its caller instead of returning a proposal with broken
// images.
TEST_F(TemplateProposalBuild, AStoreThatCannotWriteEndsTheBuild) {
    QFile Blocker(_folder.filePath(QStringLiteral("visuals")));
    ASSERT_TRUE(Blocker.open(QIODevice::WriteOnly));
    Blocker.close();
    EXPECT_THROW(build_template_proposal(sample_template(), NGOProfile(), std::nullopt, test_theme(),
                                         QStringLiteral("Title"), std::nullopt, store()),
                 VisualWriteError);
}

// The expected texts keep {title} and {donor} as they are: the defaults hold placeholders, not the
// values, and the donor's name merely decides whether the "Prepared for" part appears. The tab
// parts the organisation's name from the title.
TEST(TemplateProposal, DefaultHeaderAndFooter) {
    struct Case {
        QString Name;
        std::optional<QString> Donor;  // no grant call when absent
        QString Header;
        QString Footer;
    };
    // Names are trimmed before use. A name or donor made of blanks counts as missing, so the third
    // case gives the same texts as the second, which has no call.
    const QList<Case> Cases = {
        {QStringLiteral("  Hope Trust "), QStringLiteral("UNICEF"), QStringLiteral("Hope Trust\t{title}"),
         QStringLiteral("Prepared for {donor} \u00b7 Confidential")},
        {QString(), std::nullopt, QStringLiteral("{title}"), QStringLiteral("Confidential")},
        {QStringLiteral("   "), QStringLiteral("  "), QStringLiteral("{title}"), QStringLiteral("Confidential")},
    };
    for (const Case& Each : Cases) {
        NGOProfile Profile;
        Profile.NGOName = Each.Name;
        std::optional<GrantCall> Call;
        if (Each.Donor) {
            Call.emplace();
            Call->DonorName = *Each.Donor;
        }
        EXPECT_EQ(default_header_footer(Profile, Call), std::make_pair(Each.Header, Each.Footer))
            << Each.Name.toStdString();
    }
}

// ---- The cover -----------------------------------------------------------------------------

TEST_F(TemplateProposalBuild, CoverWrittenPieceByPiece) {
    // Name, title, amount and funder hold quotes, angle brackets or ampersands, so each of these
    // values has to pass through escaping to give the expected cover.
    ProposalTemplate Template(QStringLiteral("gef"), 43, QStringLiteral("GEF Form"), QStringLiteral("B"),
                              TEMPLATE_KIND_FUNDER);
    Template.Funder = QStringLiteral("Global Environment Facility (GEF) & partners");
    Template.Kicker = QStringLiteral("Funder format");
    NGOProfile Profile;
    Profile.NGOName = QStringLiteral("Hope \"Trust\"");
    GrantCall Call;
    Call.DonorName = QStringLiteral("GEF");
    Call.MaxFunding = QStringLiteral("USD <50,000>");
    const ThemeDefinition Theme = test_theme();
    VisualBuilder Visuals(Template, Profile, Call, Theme, std::nullopt, store());
    // The month is named in English whatever the machine's language.
    const QLocale Before;
    // German would write "Dezember 2026", so the expected "December 2026" shows that the default
    // locale is not used for the date.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString Cover =
        cover_html(Template, Profile, Call, Theme, QStringLiteral("Water & <Sanitation>"), Visuals, QDate(2026, 12, 7));
    // The default locale belongs to the whole process. It is put back before the first check, so
    // later tests run with the machine's own setting even when a check here fails.
    QLocale::setDefault(Before);
    // The cover draws one picture, its art; the band art is drawn elsewhere in the build.
    EXPECT_EQ(Visuals.VisualCount, 1);
    // The two-argument arg() fills both places in one pass, so a percent sign inside a value is
    // not taken for a place marker. The "50%" in the width is followed by a quote and no digit, so
    // it stays as it is.
    const QString Cell = QStringLiteral(
        "<td width=\"50%\" style=\"padding:4px 10px 6px 0px;\"><p style=\"margin:0px;\"><span style=\"font-size:8pt; "
        "color:#6b7280;\">%1</span></p><p style=\"margin:0px;\"><span style=\"font-weight:700;\">%2</span></p></td>");
    // The kicker cuts the funder at the opening bracket, drops the space before it and puts the
    // rest in capitals. The format line at the end keeps the funder's full text. The call has its
    // amount as text alone, and that text is written as stored.
    EXPECT_EQ(cover_text(Cover),
              QStringLiteral("<p style=\"margin-top:14px;\"><span style=\"font-size:9pt; font-weight:700; color:") +
                  Theme.VisualPalette[0] +
                  QStringLiteral(";\">FUNDER FORMAT \u00b7 GLOBAL ENVIRONMENT FACILITY</span></p>\n"
                                 "<p style=\"margin-top:4px; margin-bottom:12px;\"><span style=\"font-size:24pt; "
                                 "font-weight:700; color:") +
                  Theme.VisualPalette[1] +
                  QStringLiteral(";\">Water &amp; &lt;Sanitation&gt;</span></p>\n"
                                 "<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\" border=\"0\"><tr>") +
                  Cell.arg(QStringLiteral("Submitted to"), QStringLiteral("GEF")) +
                  Cell.arg(QStringLiteral("Submitted by"), QStringLiteral("Hope &quot;Trust&quot;")) +
                  QStringLiteral("</tr><tr>") +
                  Cell.arg(QStringLiteral("Amount requested"), QStringLiteral("USD &lt;50,000&gt;")) +
                  Cell.arg(QStringLiteral("Date"), QStringLiteral("December 2026")) +
                  QStringLiteral("</tr></table>\n<p style=\"margin-top:10px;\"><span style=\"font-size:8pt; "
                                 "color:#6b7280;\">Prepared in the Global Environment Facility (GEF) &amp; partners "
                                 "format</span></p>"));
}

// The kicker line joins the template's own kicker with a word chosen by kind and category, and
// puts a dot between them when both are present. The format line depends on the kind being funder
// and on a funder being named.
TEST_F(TemplateProposalBuild, CoverKickerPlaceholdersAndFormatLine) {
    struct Case {
        const char* Label;
        QString Kind;
        QString Category;
        QString Name;
        QString Funder;
        QString Kicker;
        bool HasCall;
        QString ExpectedKicker;
        bool HasFormatLine;
    };
    const QString Funder = TEMPLATE_KIND_FUNDER;
    const QString Practice = TEMPLATE_KIND_BEST_PRACTICE;
    // For a funder the word is the text before the first comma or bracket, with blanks removed at
    // its end but not at its start: "  UNICEF , Country office" gives "  UNICEF". "(EU) Horizon"
    // leaves nothing before the bracket, so the kicker stands alone without a dot. In category G
    // the word is the template's name without a closing "Proposal", unless nothing would be left.
    // Capitals can lengthen a text: "Straße" becomes "STRASSE".
    const QList<Case> Cases = {
        {"general name loses Proposal", Practice, "G", "WASH Proposal", "", "grant proposal", true,
         "GRANT PROPOSAL \u00b7 WASH", false},
        {"lower-case proposal stays", Practice, "G", "WASH proposal", "", "", true, "WASH PROPOSAL", false},
        {"name Proposal alone stays", Practice, "G", "Proposal", "", "", true, "PROPOSAL", false},
        {"no category word", Practice, "A", "Theory of Change", "Ignored", "Stra\u00dfe", true, "STRASSE", false},
        {"both empty", Practice, "A", "Plain", "", "", false, "", false},
        {"funder cut at comma", Funder, "B", "Form", "  UNICEF , Country office", "", true, "  UNICEF", true},
        {"funder opening with bracket", Funder, "B", "Form", "(EU) Horizon", "kick", true, "KICK", true},
        {"funder empty falls to G", Funder, "G", "Health Proposal", "", "", true, "HEALTH", false},
    };
    for (const Case& Each : Cases) {
        SCOPED_TRACE(Each.Label);
        ProposalTemplate Template(QStringLiteral("t"), 1, Each.Name, Each.Category, Each.Kind);
        Template.Funder = Each.Funder;
        Template.Kicker = Each.Kicker;
        std::optional<GrantCall> Call;
        if (Each.HasCall) {
            Call.emplace();
            Call->DonorName = QString();
        }
        VisualBuilder Visuals(Template, NGOProfile(), Call, test_theme(), std::nullopt, store());
        const QString Cover =
            cover_text(cover_html(Template, NGOProfile(), Call, test_theme(), QStringLiteral("T"), Visuals));
        // The closing tags belong to the expected text, so anything extra after the kicker, such
        // as a dot without a second part, makes the check fail. With both parts empty the
        // paragraph is still there, holding nothing.
        EXPECT_TRUE(Cover.startsWith(QStringLiteral("<p style=\"margin-top:14px;\"><span style=\"font-size:9pt; "
                                                    "font-weight:700; color:#2f6fed;\">") +
                                     html_escape(Each.ExpectedKicker) + QStringLiteral("</span></p>\n")))
            << Cover.left(200).toStdString();
        EXPECT_EQ(Cover.contains(QStringLiteral("Prepared in the ")), Each.HasFormatLine);
        // A call with an empty donor, or none, shows the placeholders; so does a nameless
        // organisation.
        EXPECT_TRUE(Cover.contains(QStringLiteral(">[Funder name]<")));
        EXPECT_TRUE(Cover.contains(QStringLiteral(">[Amount requested]<")));
        EXPECT_TRUE(Cover.contains(QStringLiteral(">[Organisation name]<")));
        // Without a date, today's month and year in English.
        EXPECT_TRUE(Cover.contains(QLatin1Char('>') +
                                   QLocale::c().toString(QDate::currentDate(), QStringLiteral("MMMM yyyy")) +
                                   QLatin1Char('<')));
    }
}

// ---- The shipped catalogue -------------------------------------------------------------------

TEST_F(TemplateProposalBuild, ShippedTemplatesBuildAndLoad) {
    const ProposalTemplateRepository Repository;
    QList<ProposalTemplate> Chosen;
    QSet<QString> Categories;
    // Takes the first template of each category and also each one with funder numbering. That
    // covers both ways of numbering headings without building the whole catalogue.
    for (const ProposalTemplate& Template : Repository.list_templates()) {
        const bool IsNewCategory = !Categories.contains(Template.Category);
        if (IsNewCategory || Template.HasFunderNumbering()) {
            Categories.insert(Template.Category);
            Chosen.append(Template);
        }
    }
    ASSERT_GE(Categories.size(), 7);
    NGOProfile Profile;
    Profile.NGOName = QStringLiteral("Hope Trust");
    const VisualStore Store = store();
    for (const ProposalTemplate& Template : Chosen) {
        SCOPED_TRACE(Template.Id.toStdString());
        const TemplateBuild Build = build_template_proposal(Template, Profile, std::nullopt, test_theme(),
                                                            QStringLiteral("[Project title]"), std::nullopt, Store);
        QTextDocument Document;
        // Without a page size the document would be one endless page, and neither the cover's page
        // count nor the page numbers below would mean anything.
        Document.setPageSize(QSizeF(600, 800));
        Document.setHtml(Build.Html);
        EXPECT_EQ(cover_page_count(Document), 1);
        QStringList Headings;
        int ContentsPages = 0;
        for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next()) {
            // Page breaks and sections are told apart by first-level headings after loading, so
            // the HTML has to survive the import with its heading levels intact.
            if (Block.blockFormat().headingLevel() != 1) {
                continue;
            }
            if (Block.text() == CONTENTS_HEADING) {
                ++ContentsPages;
            } else {
                Headings.append(Block.text());
            }
        }
        EXPECT_EQ(ContentsPages, 1);
        // The loaded text has its entities decoded again, so it must equal the plain headings the
        // build returned, in the same order.
        EXPECT_EQ(Headings, Build.SectionHeadings);
        EXPECT_EQ(Headings.size(), Template.Sections.size());
        QAbstractTextDocumentLayout* Layout = Document.documentLayout();
        // Pages count from 1. A block whose top lies at 1700 on pages 800 high gives 2.125, cut to
        // 2, and so stands on page 3.
        const auto PageOfBlock = [&](const QTextBlock& Block) {
            return static_cast<int>(Layout->blockBoundingRect(Block).top() / Document.pageSize().height()) + 1;
        };
        // The result is the number of contents rows that received a page number. One per section
        // means that each row was matched to its heading.
        EXPECT_EQ(refresh_contents_numbers(Document, PageOfBlock), Template.Sections.size());
        // The block after a row's text holds its number. A blank or a non-number makes toInt()
        // return 0 and clear IsNumber, so both checks catch a row that was not filled. The order
        // matters, since the first check sets the flag that the second one reads.
        for (const auto& [Row, Text] : template_document::_contents_rows(Document)) {
            const QString Number = Row.next().text().trimmed();
            bool IsNumber = false;
            EXPECT_GE(Number.toInt(&IsNumber), 1) << Text.toStdString();
            EXPECT_TRUE(IsNumber) << Text.toStdString() << " " << Number.toStdString();
        }
    }
}

TEST_F(TemplateProposalBuild, TheCoverWritesTheCeilingInTheCallsOwnCurrencyAndTheRegionsGrouping) {
    TemporaryHome Home;
    // The service is one shared instance that outlives this test. Home comes first, so the
    // temporary home is in place for both reloads and for the choice of region.
    LocaleService::instance().reload();
    LocaleService::instance().choose_region(QStringLiteral("IN"), QStringLiteral("INR"), QStringLiteral("user"));
    ProposalTemplate Template(QStringLiteral("t"), 1, QStringLiteral("Education"), QStringLiteral("E"),
                              TEMPLATE_KIND_FUNDER);
    // The figure comes from the amount and its currency, not from the stored text: the first row
    // says dollars but must come out in rupees. Indian grouping takes three digits and then pairs,
    // so 2500000 becomes 25,00,000. At 50,000 both ways of grouping look the same, and the dollar
    // sign shows that the region does not replace the call's currency.
    const struct {
        QString Stored;
        double Amount;
        QString Currency;
        QString Written;
    } Cases[] = {
        // An older row whose display text was written in dollars.
        {QStringLiteral("$2,500,000.00"), 2500000.0, QStringLiteral("INR"), QStringLiteral("\u20b925,00,000")},
        {QStringLiteral("USD 50,000"), 50000.0, QStringLiteral("USD"), QStringLiteral("$50,000")},
    };
    for (const auto& Case : Cases) {
        GrantCall Call;
        Call.MaxFunding = Case.Stored;
        Call.MaxFundingAmount = Case.Amount;
        Call.MaxFundingCurrency = Case.Currency;
        VisualBuilder Visuals(Template, NGOProfile(), Call, test_theme(), std::nullopt, store());
        const QString Cover = cover_html(Template, NGOProfile(), Call, test_theme(), QStringLiteral("T"), Visuals);
        // The closing tag follows the amount directly, so decimals left over from the stored text,
        // such as ".00", would fail the check.
        EXPECT_TRUE(Cover.contains(QStringLiteral("font-weight:700;\">") + Case.Written + QStringLiteral("</span>")))
            << cover_text(Cover).toStdString();
    }
    LocaleService::instance().reload();
}
