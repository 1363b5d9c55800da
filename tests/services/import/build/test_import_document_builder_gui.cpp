// The block writers' HTML and whole imported documents as the editor loads them: every
// anchor on the block meant, slots that keep the source's spacing, and imported styles
// that cannot add markup.

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include "services/document/document_anchors.h"
#include "services/import/build/import_document_builder.h"
#include "services/import/build/import_layout_bounds.h"
#include "services/import/outline/import_outline_records.h"
#include "services/import/plan/import_matcher.h"
#include "services/import/plan/import_template.h"
#include "utils/text_utils.h"

using namespace import_document_builder;

namespace {

// Each block that carries a name, in document order, as "names|text".
QStringList named_blocks(const QTextDocument& Document) {
    QStringList Found;
    // Walking from block to block also enters table cells, so names inside the contents table are
    // found in reading order. Blocks without a name are skipped, and the zero-width mark is
    // removed from the text, which is why an empty slot reads as its name followed by nothing.
    for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next()) {
        const QStringList Names = block_anchor_names(Block);
        if (!Names.isEmpty()) {
            Found << Names.join(QLatin1Char(',')) + QLatin1Char('|') + without_zero_width(Block.text());
        }
    }
    return Found;
}

// Returns the first block with the name, or an invalid block when there is none. An invalid block
// reads as empty text and default formats, so a missing anchor shows up as failed comparisons.
QTextBlock block_named(const QTextDocument& Document, const QString& Name) {
    for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next()) {
        if (block_anchor_names(Block).contains(Name)) {
            return Block;
        }
    }
    return {};
}

bool has_image(const QTextDocument& Document) {
    for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next()) {
        // An image in the text is a fragment with an image format, so the format alone gives it
        // away and no picture file has to exist or load.
        for (auto Fragment = Block.begin(); !Fragment.atEnd(); ++Fragment) {
            if (Fragment.fragment().charFormat().isImageFormat()) {
                return true;
            }
        }
    }
    return false;
}

TEST(ImportDocumentBuilderInQt, EveryAnchorLandsOnItsBlock) {
    // Heading and HeadingHtml differ on purpose: the block must read "Budget plan", which shows
    // that the HTML was used.
    const OutlineNode Budget{.Id = QStringLiteral("s3"),
                             .Heading = QStringLiteral("Budget"),
                             .Level = 2,
                             .HeadingHtml = QStringLiteral("<b>Budget</b> plan")};
    const OutlineNode Team{.Id = QStringLiteral("s12"), .Heading = QStringLiteral("Team & roles"), .Level = 1};
    const BodyItem Paragraph{.Kind = QStringLiteral("paragraph"),
                             .Style = QStringLiteral("font-size:11pt;"),
                             .LineHeight = 1.15,
                             .SpaceBeforePt = 6.0,
                             .SpaceAfterPt = 7.5};
    const BodyItem Bullet{.Kind = QStringLiteral("bullet")};
    const TableShell Shell{.Rows = {{QStringLiteral("Item"), QStringLiteral("Cost")}, {QString(), QString()}},
                           .HasHeaderRow = true,
                           .ColumnWidths = {70.0, 30.0}};
    // Puts the output of the writers side by side in one document, because an anchor can drift
    // only where blocks meet. The shell and the spacer have no names and stand between named
    // blocks, so a name that slid onto a neighbour would change the list below.
    const QString Html = _heading(Budget, true) + _slot_paragraph(Paragraph, slot_anchor(QStringLiteral("s3"), 0)) +
                         _slot_list(Bullet, slot_anchor(QStringLiteral("s3"), 2)) + _shell(Shell) +
                         _slot_paragraph(BodyItem{}, slot_anchor(QStringLiteral("s3"), -1)) + gap_spacer(30.0) +
                         _heading(Team) + _p(QStringLiteral("Contents"), {}, {}, toc_anchor(QStringLiteral("s3")));
    QTextDocument Document;
    Document.setHtml(Html);

    EXPECT_EQ(named_blocks(Document), QStringList({"tm-sec-s3|Budget plan", "tm-slot-s3-0|", "tm-slot-s3-2|",
                                                   "tm-slot-s3--1|", "tm-sec-s12|Team & roles", "tm-toc-s3|Contents"}));

    const QTextBlock Heading = block_named(Document, QStringLiteral("tm-sec-s3"));
    EXPECT_EQ(Heading.blockFormat().headingLevel(), 2);
    // Only this heading asked for a page break; the check on the slot further down shows that the
    // break does not carry over to the following block.
    EXPECT_TRUE(Heading.blockFormat().pageBreakPolicy().testFlag(QTextFormat::PageBreak_AlwaysBefore));

    // The slot keeps the source paragraph's line height and spacing, its text is the mark.
    const QTextBlock Slot = block_named(Document, QStringLiteral("tm-slot-s3-0"));
    EXPECT_EQ(Slot.text(), QString(ZERO_WIDTH));
    // These are the values Qt holds after parsing: 1.15 was written as 114%, 6pt as 8px and 7.5pt
    // as 10px. They also prove that the item's declarations override the margins and line height
    // of the base style before them.
    EXPECT_EQ(Slot.blockFormat().lineHeight(), 114);
    EXPECT_EQ(Slot.blockFormat().topMargin(), 8);
    EXPECT_EQ(Slot.blockFormat().bottomMargin(), 10);
    EXPECT_FALSE(Slot.blockFormat().pageBreakPolicy().testFlag(QTextFormat::PageBreak_AlwaysBefore));

    const QTextList* List = block_named(Document, QStringLiteral("tm-slot-s3-2")).textList();
    // Must stop the test here, since the next line reads through the pointer.
    ASSERT_NE(List, nullptr);
    EXPECT_EQ(List->format().style(), QTextListFormat::ListDisc);
}

TEST(ImportDocumentBuilderInQt, ACraftedStyleOrAlignmentAddsNoMarkup) {
    // Closes the style or align attribute and its tag, then opens an image. If a writer put it in
    // unescaped, Qt would build an image fragment and leave the rest of the tag as text in the
    // block.
    const QString Crafted = QStringLiteral("\"><img src=\"file:/x\">");
    const OutlineNode Node{.Id = QStringLiteral("s1"),
                           .Heading = QStringLiteral("Aims"),
                           .Level = 1,
                           .HeadingStyle = Crafted,
                           .HeadingAlign = Crafted};
    const BodyItem Paragraph{.Kind = QStringLiteral("paragraph"), .Style = Crafted, .Align = Crafted};
    const BodyItem Bullet{.Kind = QStringLiteral("bullet"), .Style = Crafted};
    QTextDocument Document;
    Document.setHtml(_heading(Node) + _slot_paragraph(Paragraph, slot_anchor(QStringLiteral("s1"), 0)) +
                     _slot_list(Bullet, slot_anchor(QStringLiteral("s1"), 1)) +
                     _p(QStringLiteral("End"), Crafted, Crafted));

    EXPECT_FALSE(has_image(Document));
    // Together with the image check this shows that the strings stayed inside their attributes:
    // the anchors are still there and no stray text has joined the blocks. "End" has no anchor and
    // so is not listed.
    EXPECT_EQ(named_blocks(Document), QStringList({"tm-sec-s1|Aims", "tm-slot-s1-0|", "tm-slot-s1-1|"}));
}

TEST(ImportDocumentBuilderInQt, ContentsReadBackWithTheirIndentsAndStyle) {
    // The family name has double quotes, which are written as &quot; inside the attribute. Reading
    // back Open Sans and the colour after it shows that Qt undoes the escape and parses the whole
    // style.
    const QString Style = QStringLiteral("font-family:\"Open Sans\"; color:#1f3864;");
    QTextDocument Document;
    Document.setHtml(render_contents({{1, QStringLiteral("Summary"), QStringLiteral("s1")},
                                      {2, QStringLiteral("Aims & scope"), QStringLiteral("s2")},
                                      {3, QStringLiteral("Detail"), QStringLiteral("s3")}},
                                     Style));
    const struct {
        QString Name, Text;
        int LeftMargin;
    } Cases[] = {{"tm-toc-s1", "Summary", 0}, {"tm-toc-s2", "Aims & scope", 24}, {"tm-toc-s3", "Detail", 48}};
    for (const auto& Case : Cases) {
        // The name cell holds a single paragraph, so the next block in document order is the page
        // cell of the same row. The checks on Block.next() depend on that.
        const QTextBlock Block = block_named(Document, Case.Name);
        ASSERT_TRUE(Block.isValid()) << Case.Name.toStdString();
        EXPECT_EQ(Block.text(), Case.Text);
        EXPECT_EQ(Block.blockFormat().leftMargin(), Case.LeftMargin) << Case.Name.toStdString();
        EXPECT_EQ(Block.begin().fragment().charFormat().fontFamilies().toStringList(), QStringList{"Open Sans"});
        EXPECT_EQ(Block.begin().fragment().charFormat().foreground().color(), QColor("#1f3864"));
        // The page cell beside it holds the placeholder alone.
        EXPECT_EQ(Block.next().text(), QString(ZERO_WIDTH));
        EXPECT_TRUE(Block.next().blockFormat().alignment().testFlag(Qt::AlignRight));
    }
}

const QString CRAFTED = QStringLiteral("\"><img src=\"file:/x\">");

// Style and alignment both carry the crafted string, so whichever writer handles the item has to
// escape it. Without a Role the item is ordinary body content.
BodyItem crafted(const char* Kind, const QString& Role = {}) {
    BodyItem Item{.Kind = QString::fromUtf8(Kind), .Style = CRAFTED, .Align = CRAFTED};
    Item.TemplateRole = Role;
    return Item;
}

// Contents, Aims (a crafted paragraph, an answer and a bullet), Team; the plan fills the
// Contents from the organisation, leaves Aims to the model and keeps Team.
SourceOutline outline() {
    // The answer has only Html and the placeholder only Text, which lets the expected slots tell
    // them apart: in a proposal the placeholder's words appear in its slot, while the answer's
    // slot is empty.
    BodyItem Answer = crafted("paragraph", ROLE_ANSWER);
    Answer.Html = QStringLiteral("We dig wells.");
    BodyItem Placeholder = crafted("paragraph", ROLE_PLACEHOLDER);
    Placeholder.Text = QStringLiteral("Project title: ______");
    const auto Node = [](const char* Id, const char* Heading, QList<BodyItem> Body = {}) {
        return OutlineNode{.Id = QString::fromUtf8(Id),
                           .Heading = QString::fromUtf8(Heading),
                           .Level = 1,
                           .HeadingStyle = CRAFTED,
                           .HeadingAlign = CRAFTED,
                           .Body = std::move(Body)};
    };
    SourceOutline Outline;
    // The ids have to match the SourceId values in plan(), and the order of the items in "s2"
    // decides their slot numbers: answer 0, placeholder 1, bullet 2.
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
    // One item for each section of outline(), in the same order, with a different action each, so
    // a single build goes through all three.
    Plan.Items = {Item("s1", "Contents", ACTION_FILL_TEMPLATE, "contents"),
                  Item("s2", "Aims", ACTION_FILL_AI, "mission"), Item("s3", "Team", ACTION_KEEP, "team")};
    return Plan;
}

TEST(ImportDocumentBuildInQt, EveryKindPutsItsAnchorsOnTheBlocksMeant) {
    // The same rows are expected for every kind. The contents list the other sections but not
    // their own heading, so there is no tm-toc-s1.
    const QStringList Contents = {QStringLiteral("tm-toc-s2|Aims"), QStringLiteral("tm-toc-s3|Team")};
    // A proposal gets one slot for each body item, numbered by position. The outline and template
    // kinds get a single slot for the whole section, with index -1, although the section has three
    // items.
    const QList<std::pair<QString, QStringList>> Cases = {
        // A filled proposal's slot holds the source's words until its draft replaces them.
        {KIND_PROPOSAL,
         {QStringLiteral("tm-slot-s2-0|"), QStringLiteral("tm-slot-s2-1|Project title: ______"),
          QStringLiteral("tm-slot-s2-2|")}},
        {KIND_OUTLINE, {QStringLiteral("tm-slot-s2--1|")}},
        {KIND_TEMPLATE, {QStringLiteral("tm-slot-s2--1|")}},
    };
    for (const auto& [Kind, Slots] : Cases) {
        // Outline, plan and context are made anew for each kind, so nothing a build might change
        // in them can reach the next one.
        const SourceOutline Outline = outline();
        ImportPlan Plan = plan(Kind);
        BuildContext Context{.Kind = Kind};
        // The imported proposal is empty, so the anchors and text checked here come from the
        // outline and the plan alone. The kept section "s3" therefore shows just its heading.
        const BuildResult Result = build_import_html(ImportedProposal{}, Outline, Plan, Context);
        QTextDocument Document;
        Document.setHtml(Result.Html);
        // Compares the complete list, so a name that is missing, doubled, out of order or on a
        // block with other text fails the test.
        EXPECT_EQ(named_blocks(Document), QStringList{QStringLiteral("tm-sec-s1|Contents")} + Contents +
                                              QStringList{QStringLiteral("tm-sec-s2|Aims")} + Slots +
                                              QStringList{QStringLiteral("tm-sec-s3|Team")})
            << Kind.toStdString();
        EXPECT_FALSE(has_image(Document)) << Kind.toStdString();
    }
}

// How deep the document's tables stand inside one another.
int table_depth(const QTextFrame* Frame) {
    int Deepest = 0;
    // Counts a child only if it is a table but descends into every frame, so a table inside
    // another kind of frame is still found. For a table within a table the inner one yields 1 and
    // the outer one 2; tables side by side do not add up, because the larger depth is taken. The
    // frame passed in is not counted itself.
    for (const QTextFrame* Child : Frame->childFrames()) {
        Deepest = std::max(Deepest, table_depth(Child) + (qobject_cast<const QTextTable*>(Child) ? 1 : 0));
    }
    return Deepest;
}

// The longest run of characters of any block with no place where a line may end.
qsizetype longest_unbroken_run(const QTextDocument& Document) {
    qsizetype Longest = 0;
    for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next()) {
        // The count starts again with each block, since a new block begins a new line anyway.
        qsizetype Run = 0;
        for (const QChar Character : Block.text()) {
            // QChar::isSpace() is also true for the no-break space, so U+00A0 has to be excluded
            // by hand; otherwise the 50,000 joined words would pass as short runs. Hyphens and
            // other marks count as part of the run, which makes the measure strict.
            const bool IsBreak = Character == ZERO_WIDTH || (Character.isSpace() && Character != QChar(0x00A0));
            Run = IsBreak ? 0 : Run + 1;
            Longest = std::max(Longest, Run);
        }
    }
    return Longest;
}

// A writer's own section holding what a small hostile file carries: tables nested 20 deep, one
// 300,000-letter word, 50,000 words joined by no-break spaces. The page gets at most
// MAX_TABLE_DEPTH levels of tables and no run longer than MAX_UNBROKEN_RUN, every word still on
// it, and the report says what was done.
TEST(ImportDocumentBuildInQt, DeepTablesAndWordsWithoutBreaksLandAsTheEditorCanLayThemOut) {
    QString Nested = QStringLiteral("deepest");
    // Builds from the inside out: level 20 wraps "deepest" first and level 1 ends up outermost.
    // The nested text goes in with the last arg() call, after the level number, so its content is
    // not searched for place markers again.
    for (int Level = 20; Level >= 1; --Level) {
        Nested = QStringLiteral("<table><tr><td>level %1</td><td>%2</td></tr></table>").arg(Level).arg(Nested);
    }
    const QString Word(300000, QLatin1Char('w'));
    // Joined, this makes a run of 50,000 * 5 letters plus 49,999 no-break spaces, 299,999
    // characters in all.
    QStringList Joined(50000, QStringLiteral("water"));
    const QList<std::pair<QString, QString>> Blocks = {{QStringLiteral("heading"), QStringLiteral("Aims")},
                                                       {QStringLiteral("paragraph"), Nested},
                                                       {QStringLiteral("paragraph"), Word},
                                                       {QStringLiteral("paragraph"), Joined.join(QChar(0x00A0))}};
    ImportedProposal Imported;
    for (const auto& [Kind, Html] : Blocks) {
        // PlainText gets the same string as Html, so for the table block it holds the markup too.
        Imported.Blocks.append(proposal_import::Block{.Kind = Kind, .Html = Html, .PlainText = Html, .Level = 1});
    }
    SourceOutline Outline;
    // BlockEnd is one past the last block: 0 to 4 covers the four blocks, heading included. The
    // cast is needed because size() returns a qsizetype, and braces do not allow narrowing it to
    // int.
    Outline.Sections = {OutlineNode{.Id = QStringLiteral("s1"),
                                    .Heading = QStringLiteral("Aims"),
                                    .Level = 1,
                                    .BlockStart = 0,
                                    .BlockEnd = static_cast<int>(Blocks.size())}};
    ImportPlan Plan;
    Plan.Kind = KIND_PROPOSAL;
    PlanItem Item;
    Item.SourceId = QStringLiteral("s1");
    Item.Heading = QStringLiteral("Aims");
    Item.Action = ACTION_KEEP;
    Plan.Items = {Item};
    BuildContext Context{.Kind = KIND_PROPOSAL, .IsWritersOwn = true};
    const BuildResult Result = build_import_html(Imported, Outline, Plan, Context);

    QTextDocument Document;
    Document.setHtml(Result.Html);
    // Tests for equality, not just an upper limit, so a build that flattened more tables than
    // necessary would fail too.
    EXPECT_EQ(table_depth(Document.rootFrame()), MAX_TABLE_DEPTH);
    EXPECT_LE(longest_unbroken_run(Document), MAX_UNBROKEN_RUN);
    // The places to wrap are zero-width marks put into the runs. They are taken out before the
    // text is searched, since one could fall in the middle of a word.
    const QString Text = without_zero_width(Document.toPlainText());
    // Each "water" has one w and the other text has none, so the sum shows that no letter of the
    // long word and no joined word was lost or repeated.
    EXPECT_EQ(Text.count(QLatin1Char('w')), 300000 + 50000);
    // Level 9 is the first table past the limit of 8, level 20 is the last, and "deepest" is the
    // text inside it, so both ends of the flattened part are covered.
    for (const QString& Kept : {QStringLiteral("level 9"), QStringLiteral("level 20"), QStringLiteral("deepest")}) {
        EXPECT_TRUE(Text.contains(Kept)) << Kept.toStdString();
    }
    // 20 nested tables less the 8 allowed leaves 12. The 2 runs are the single long word and the
    // joined words; the nested tables' short texts add none.
    EXPECT_EQ(
        Result.Notes,
        QStringList({QStringLiteral("12 tables nested more than 8 deep kept as text in the cells around them"),
                     QStringLiteral("2 runs of more than 2,000 characters without a space given places to wrap")}));
}

}  // namespace
