/*
 * Builds a proposal in memory, writes it as a Word file with DocxExporter, reads it back with
 * DocxProposalImporter and checks the outline drawn from it. One fixed HTML body feeds the test,
 * so the expected counts, masks and names follow from that text and change with it. The test reads
 * the full outline first, then strips its source text and looks at what the stored JSON still
 * holds, so that order matters.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "models/proposal.h"
#include "services/exporters/docx_exporter.h"
#include "services/import/docx/docx_proposal_importer.h"
#include "services/import/outline/import_outline.h"

// The outline of another organisation's proposal: a Word file saved by our own writer and
// read back by the Word importer.

namespace {

const QString BODY = QStringLiteral(
    "<h1>Project Summary</h1>"
    "<p>Green Valley Trust runs mobile clinics in Pune district. It reached 1,200 families in 2024.</p>"
    "<p>Each clinic visit brings a nurse, basic medicines and a record of every patient, so that families in the "
    "furthest hamlets are seen at least once a month and serious cases are sent on to the district hospital "
    "without delay or cost to them.</p>"
    "<h2>Background</h2>"
    "<p>The hills have no road, and we must walk for care.</p>"
    "<ul><li>Two clinics every week</li><li>One health worker for each hamlet</li></ul>"
    "<h1>Budget</h1>"
    "<table><tr><th>Item</th><th>Cost</th></tr><tr><td>Medicines</td><td>Rs 45,000</td></tr></table>");

SourceOutline outline_of_saved_proposal() {
    // The folder and the file in it are deleted when this function returns, after the return
    // expression has run. The outline handed back must therefore hold its data itself and not go
    // back to the file.
    QTemporaryDir Folder;
    Proposal Record;
    Record.ContentHtml = QStringLiteral("<html><body>") + BODY + QStringLiteral("</body></html>");
    const QString Path = Folder.filePath(QStringLiteral("their proposal.docx"));
    DocxExporter().export_proposal(Record, Path);
    return build_source_outline(DocxProposalImporter(Path).load());
}

QString tree_of(const QList<OutlineNode>& Sections) {
    QStringList Lines;
    for (const OutlineNode& Node : walk(Sections)) {
        QStringList Kinds;
        for (const BodyItem& Item : Node.Body) {
            Kinds << Item.Kind;
        }
        // The last call passes two arguments at once, so Qt fills %3 and %4 in one pass and a
        // percent sign in a heading is not taken for a place marker.
        Lines << QStringLiteral("%1 L%2 %3 [%4]").arg(Node.Id).arg(Node.Level).arg(Node.Normalized, Kinds.join(u','));
    }
    return Lines.join(QStringLiteral(" | "));
}

}  // namespace

TEST(OutlineOfWordFile, ASavedProposalGivesItsTreeShapesAndTheOtherOrganisationsNames) {
    SourceOutline Outline = outline_of_saved_proposal();

    EXPECT_EQ(Outline.File, QStringLiteral("their proposal.docx"));
    EXPECT_EQ(Outline.FileKind, QStringLiteral("docx"));
    EXPECT_TRUE(Outline.Page.IsMarginsExact);
    for (const std::optional<double>& Margin : Outline.Page.MarginsCm) {
        EXPECT_TRUE(Margin.has_value());
    }
    EXPECT_FALSE(Outline.Cover);
    EXPECT_EQ(tree_of(Outline.Sections), QStringLiteral("s1 L1 project summary [paragraph,paragraph] | "
                                                        "s2 L2 background [paragraph,bullet] | "
                                                        "s3 L1 budget [table]"));

    // This reference and the two below point into Outline itself, so they are read before
    // drop_source_text changes it.
    const OutlineNode& Summary = Outline.Sections[0];
    EXPECT_EQ(Summary.Heading, QStringLiteral("Project Summary"));
    // 15 words in the first paragraph and 44 in the second; the heading and the Background
    // subsection are not counted in.
    EXPECT_EQ(Summary.WordCount, 59);
    EXPECT_EQ(Summary.Body[0].Masked, MaskedText(QStringLiteral("[NAME] runs mobile clinics in [PLACE] district. It "
                                                                "reached [NUMBER]families in [DATE].")));
    EXPECT_EQ(Summary.Body[0].Pattern->SentencePlan, (QStringList{"context", "evidence"}));

    const OutlineNode& Background = Summary.Children[0];
    EXPECT_EQ(Background.Body[0].Pattern->Stance, QStringLiteral("urgent"));
    EXPECT_EQ(Background.Body[1].Items, 2);
    EXPECT_EQ(Background.Body[1].Words, 10);

    // Index 1 is Budget because Background hangs under Project Summary and not in the top list.
    const BodyItem& Budget = Outline.Sections[1].Body[0];
    EXPECT_EQ(Budget.Shell->Rows, (QList<QStringList>{{"Item", "Cost"}, {"Medicines", ""}}));
    EXPECT_TRUE(Budget.Shell->HasHeaderRow);
    EXPECT_EQ(Budget.Shell->columns(), (QStringList{"Item", "Cost"}));

    EXPECT_EQ(Outline.SourceOrgName, QStringLiteral("Green Valley Trust"));
    // The table's cells are read for names as one text; "Medicines", capitalised in its cell,
    // is a word the body writes in lower case and no name.
    EXPECT_EQ(Outline.ForeignNames, (QStringList{"Green Valley Trust", "Pune"}));
    EXPECT_EQ(Outline.ForeignTopics, (QStringList{"clinics", "every"}));

    // What is stored afterwards keeps the tree and none of the wording.
    drop_source_text(Outline);
    const QHash<QString, OutlineNode> Stored = nodes_by_id(parse_json(write_json(Outline.to_json(), JsonStyle::Cache)));
    EXPECT_EQ(Stored.keys().size(), 3);
    EXPECT_EQ(Stored.value(QStringLiteral("s2")).Body[1].Items, 2);
    // The masked text checked above holds these words as well, so this fails if either the source
    // or its masked form is kept.
    EXPECT_FALSE(write_json(Outline.to_json(), JsonStyle::Cache).contains(QStringLiteral("mobile clinics")));
}
