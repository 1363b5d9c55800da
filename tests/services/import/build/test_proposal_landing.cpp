// Another organisation's proposal lands rewritten for the writer's: its tables keep their
// labels and lose the other organisation's amounts, and the report's row of every section
// whose tables lost figures says how many, whatever the section is written from.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "services/import/intake/import_pipeline.h"
#include "services/import/plan/import_matcher.h"
#include "tests/support/word_fixture.h"

namespace {

const QByteArray STYLES =
    "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/>"
    "<w:rPr><w:b/><w:sz w:val=\"32\"/></w:rPr></w:style>";

QByteArray heading(const QByteArray& Text) {
    return word_paragraph(Text, "<w:pStyle w:val=\"Heading1\"/>");
}

QByteArray table(const QList<QByteArrayList>& Rows) {
    QByteArray Table = "<w:tbl>";
    for (const QByteArrayList& Row : Rows) {
        Table += "<w:tr>";
        for (const QByteArray& Cell : Row) {
            Table += "<w:tc>" + word_paragraph(Cell) + "</w:tc>";
        }
        Table += "</w:tr>";
    }
    return Table + "</w:tbl>";
}

const PlanItem* item_of(const ImportPlan& Plan, const QString& Heading) {
    for (const PlanItem& Item : Plan.Items) {
        if (Item.Heading == Heading) {
            return &Item;
        }
    }
    return nullptr;
}

}  // namespace

TEST(ProposalLanding, EverySectionWhoseTablesLostFiguresSaysHowMany) {
    const QByteArray Prose =
        word_paragraph("The Kestrel Valley Water Trust has run the valley's pumps since 2009 with the committees.");
    const QByteArray Body = heading("Executive Summary") + Prose +
                            table({{"Result", "Villages"}, {"Wells dug", "12"}, {"Pumps repaired", "40"}}) +
                            heading("Our Approach") + Prose +
                            table({{"Step", "Who"}, {"Survey the pumps", "The committees"}}) +
                            heading("Monitoring and Evaluation") + Prose +
                            table({{"Indicator", "Baseline", "Target", "Cost"},
                                   {"Share of pumps working after 12 months", "40%", "90%", "USD 3,000"},
                                   {"1. Committees trained", "0", "12", "1,500"}});
    QTemporaryDir Folder;
    ImportAnalysis Analysis = analyse_import(
        write_word_fixture({.Body = Body, .Styles = STYLES}, Folder.filePath(QStringLiteral("kestrel.docx"))));
    // The writer asked for the other organisation's proposal to be rewritten.
    Analysis.IsRewriteAsked = true;
    NGOProfile Profile;
    Profile.NGOName = QStringLiteral("Asha Trust");
    Profile.Mission = QStringLiteral("Clean water for every village.");
    const PreparedImport Prepared = prepare_import(Analysis, KIND_PROPOSAL, build_org_outline(OrgContext{&Profile}),
                                                   Profile, std::nullopt, std::nullopt, QStringLiteral("Clean Water"));
    const struct {
        const char* Heading;
        QStringList Notes;
    } Cases[] = {
        {"Executive Summary",
         {QStringLiteral("2 figures of the file left out of this section's tables: type your own in their place")}},
        // A table of words loses nothing and says nothing of figures.
        {"Our Approach", {}},
        // Written from related data (the logframe under M&E): its row says so all the same;
        // the labels keep their figures ("after 12 months", "1. Committees trained").
        {"Monitoring and Evaluation",
         {QStringLiteral("6 figures of the file left out of this section's tables: type your own in their place")}},
    };
    for (const auto& Each : Cases) {
        const PlanItem* Item = item_of(Prepared.Plan, QString::fromUtf8(Each.Heading));
        ASSERT_NE(Item, nullptr) << Each.Heading;
        QStringList Figures;
        for (const QString& Note : Item->Notes) {
            if (Note.contains(u"figure")) {
                Figures << Note;
            }
        }
        EXPECT_EQ(Figures, Each.Notes) << Each.Heading << "\n" << Item->Notes.join(u'\n').toStdString();
    }
    EXPECT_EQ(Prepared.Build.TakenOut.value(QStringLiteral("figures")), 8);
    EXPECT_TRUE(Prepared.Build.Html.contains(QStringLiteral("Share of pumps working after 12 months")));
    EXPECT_TRUE(Prepared.Build.Html.contains(QStringLiteral("1. Committees trained")));
    EXPECT_FALSE(Prepared.Build.Html.contains(QStringLiteral("3,000")));
}
