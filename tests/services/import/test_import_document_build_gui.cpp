// Whole imported documents as the editor loads them: every section, slot and contents
// anchor on the block meant, and imported styles that cannot add markup.

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextDocument>

#include "services/document/document_anchors.h"
#include "services/import/import_document_builder.h"
#include "services/import/import_matcher.h"
#include "services/import/import_outline_records.h"
#include "services/import/import_template.h"

namespace {

// The value first closes a double-quoted attribute and the tag around it, then opens an image tag.
// Written unescaped into a style or align attribute, it would turn into an image in the parsed
// document, which is what has_image looks for.
const QString CRAFTED = QStringLiteral("\"><img src=\"file:/x\">");

// Each block that carries a name, in document order, as "names|text".
QStringList named_blocks(const QTextDocument& Document) {
    QStringList Found;
    for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next()) {
        const QStringList Names = block_anchor_names(Block);
        if (!Names.isEmpty()) {
            // Blocks without a name leave no entry, while a named block with no visible text still
            // gives one, such as "tm-slot-s2-0|". Zero-width characters are taken out so that a
            // slot holding nothing else compares as empty.
            Found << Names.join(QLatin1Char(',')) + QLatin1Char('|') + without_zero_width(Block.text());
        }
    }
    return Found;
}

bool has_image(const QTextDocument& Document) {
    for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next()) {
        // Qt holds an inline image as one placeholder character with an image format, so the
        // block's text would not reveal it; the format of the fragments has to be read.
        for (auto Fragment = Block.begin(); !Fragment.atEnd(); ++Fragment) {
            if (Fragment.fragment().charFormat().isImageFormat()) {
                return true;
            }
        }
    }
    return false;
}

BodyItem crafted(const char* Kind, const QString& Role = {}) {
    BodyItem Item{.Kind = QString::fromUtf8(Kind), .Style = CRAFTED, .Align = CRAFTED};
    Item.TemplateRole = Role;
    return Item;
}

// Contents, Aims (a crafted paragraph, an answer and a bullet), Team; the plan fills the
// Contents from the organisation, leaves Aims to the model and keeps Team.
SourceOutline outline() {
    BodyItem Answer = crafted("paragraph", ROLE_ANSWER);
    Answer.Html = QStringLiteral("We dig wells.");
    BodyItem Placeholder = crafted("paragraph", ROLE_PLACEHOLDER);
    Placeholder.Text = QStringLiteral("Project title: ______");
    // The default empty Body leaves Contents and Team without items, so Aims is the one section
    // with body items to number.
    const auto Node = [](const char* Id, const char* Heading, QList<BodyItem> Body = {}) {
        return OutlineNode{.Id = QString::fromUtf8(Id),
                           .Heading = QString::fromUtf8(Heading),
                           .Level = 1,
                           .HeadingStyle = CRAFTED,
                           .HeadingAlign = CRAFTED,
                           .Body = std::move(Body)};
    };
    SourceOutline Outline;
    Outline.Sections = {Node("s1", "Contents"), Node("s2", "Aims", {Answer, Placeholder, crafted("bullet")}),
                        Node("s3", "Team")};
    return Outline;
}

ImportPlan plan(const QString& Kind) {
    ImportPlan Plan;
    Plan.Kind = Kind;
    const auto Item = [](const char* Id, const char* Heading, const QString& Action, const char* Key) {
        PlanItem Each;
        Each.SourceId = QString::fromUtf8(Id);
        Each.Heading = QString::fromUtf8(Heading);
        Each.Action = Action;
        Each.OrgKey = QString::fromUtf8(Key);
        return Each;
    };
    Plan.Items = {Item("s1", "Contents", ACTION_FILL_TEMPLATE, "contents"),
                  Item("s2", "Aims", ACTION_FILL_AI, "mission"), Item("s3", "Team", ACTION_KEEP, "team")};
    return Plan;
}

TEST(ImportDocumentBuildInQt, EveryKindPutsItsAnchorsOnTheBlocksMeant) {
    // The contents list names the two sections after it and leaves out its own section, s1.
    const QStringList Contents = {QStringLiteral("tm-toc-s2|Aims"), QStringLiteral("tm-toc-s3|Team")};
    // A proposal gets slots 0 to 2, as many as Aims has body items. The other two kinds get a
    // single slot with index -1, so its name has two hyphens in a row: the separator and the minus
    // sign.
    const QList<std::pair<QString, QStringList>> Cases = {
        {KIND_PROPOSAL,
         {QStringLiteral("tm-slot-s2-0|"), QStringLiteral("tm-slot-s2-1|"), QStringLiteral("tm-slot-s2-2|")}},
        {KIND_OUTLINE, {QStringLiteral("tm-slot-s2--1|")}},
        {KIND_TEMPLATE, {QStringLiteral("tm-slot-s2--1|")}},
    };
    for (const auto& [Kind, Slots] : Cases) {
        const SourceOutline Outline = outline();
        ImportPlan Plan = plan(Kind);
        BuildContext Context{.Kind = Kind};
        const BuildResult Result = build_import_html(ImportedProposal{}, Outline, Plan, Context);
        QTextDocument Document;
        Document.setHtml(Result.Html);
        // The whole list is compared, so a missing, extra or misplaced anchor fails as surely as a
        // wrong text. The contents entries must come between the Contents heading and Aims.
        EXPECT_EQ(named_blocks(Document), QStringList{QStringLiteral("tm-sec-s1|Contents")} + Contents +
                                              QStringList{QStringLiteral("tm-sec-s2|Aims")} + Slots +
                                              QStringList{QStringLiteral("tm-sec-s3|Team")})
            << Kind.toStdString();
        EXPECT_FALSE(has_image(Document)) << Kind.toStdString();
    }
}

}  // namespace
