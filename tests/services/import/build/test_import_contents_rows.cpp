/*
 * Checks how the rows of a contents page are chosen and styled from the source's own contents
 * section. _source_contents_entries() reads that section's lines without their page numbers, and
 * contents_headings() keeps the planned headings those lines name, or the top level when they name
 * none. _contents_entry_style() and _contents_gap() take over the look of the old entries and the
 * space above them. A plan item's OrgKey marks its section as contents, and the item is tied to
 * the outline by its id.
 */
#include <gtest/gtest.h>

#include "services/import/build/import_profile_sections.h"
#include "services/import/plan/import_matcher.h"

using namespace import_document_builder;

namespace {

BodyItem block(const std::optional<QString>& Text, const QString& Style = {}, double SpaceBeforePt = 0.0) {
    BodyItem Item;
    Item.Kind = QStringLiteral("paragraph");
    Item.Text = Text;
    Item.Style = Style;
    Item.SpaceBeforePt = SpaceBeforePt;
    return Item;
}

OutlineNode node(const QString& Id, const QString& Heading, int Level, QList<BodyItem> Body = {},
                 QList<OutlineNode> Children = {}) {
    OutlineNode Node;
    Node.Id = Id;
    Node.Heading = Heading;
    Node.Level = Level;
    Node.Body = std::move(Body);
    Node.Children = std::move(Children);
    return Node;
}

// A source whose contents page (s1) holds Body, followed by headings at levels 1 to 3;
// the plan lists every node in document order, the contents page keyed "contents".
struct Source {
    SourceOutline Outline;
    ImportPlan Plan;

    // Shift moves the headings down but leaves the contents page at level 1. s7 has an empty
    // heading, so it must not turn up as a row.
    explicit Source(QList<BodyItem> Body, int Shift = 0) {
        Outline.Sections = {
            node(QStringLiteral("s1"), QStringLiteral("Contents"), 1, std::move(Body)),
            node(QStringLiteral("s2"), QStringLiteral("Executive Summary"), 1 + Shift, {},
                 {node(QStringLiteral("s3"), QStringLiteral("Background"), 2 + Shift, {},
                       {node(QStringLiteral("s4"), QStringLiteral("Details"), 3 + Shift)})}),
            node(QStringLiteral("s5"), QStringLiteral("Introduction"), 1 + Shift),
            node(QStringLiteral("s6"), QStringLiteral("Annexure 2"), 1 + Shift),
            node(QStringLiteral("s7"), QString(), 1 + Shift),
        };
        // walk() visits a parent before its children, so Plan.Items[0] to [6] stand for s1 to s7.
        // Tests rely on these positions: Items[2] is the nested s3 and Items[4] is s5.
        for (const OutlineNode& Node : walk(Outline.Sections)) {
            PlanItem Item;
            Item.SourceId = Node.Id;
            Item.Heading = Node.Heading;
            Item.Level = Node.Level;
            if (Node.Id == QLatin1String("s1")) {
                Item.OrgKey = QStringLiteral("contents");
            }
            Plan.Items.append(Item);
        }
    }
};

ContentsHeading row(int Level, const char* Heading, const char* Id) {
    return {Level, QString::fromUtf8(Heading), QString::fromUtf8(Id)};
}

// Ligatures are spelled out and case, blanks and punctuation vanish. An accented letter is dropped
// whole, not reduced to its base letter, so the third text gives cafco21 and not cafeco21.
TEST(ImportContentsRows, SquashKeys) {
    const QList<std::pair<QString, QString>> Cases = {
        {QStringLiteral("Targeted  bene\n\uFB01ciaries"), QStringLiteral("targetedbeneficiaries")},
        {QStringLiteral("EXECUTIVE SUMMARY"), QStringLiteral("executivesummary")},
        {QStringLiteral("Caf\u00E9 & Co. 2.1"), QStringLiteral("cafco21")},
        {QStringLiteral("\uFB02ow \uFB00ort"), QStringLiteral("flowffort")},
        {QString(), QString()},
    };
    for (const auto& [Text, Key] : Cases) {
        EXPECT_EQ(_squash(Text), Key) << Text.toStdString();
    }
}

// A line loses its page number together with the dots, tabs or bar before it. The number needs a
// separator (Budget7 stays whole), and five digits are too many (Project 12345 stays). A line that
// is only a number gives no entry. "Annexure 2" loses its 2, since a number in a title looks just
// like a page number.
TEST(ImportContentsRows, SourceEntries) {
    const QList<std::pair<std::optional<QString>, QStringList>> Cases = {
        {QStringLiteral("Executive Summary .......... 3"), {QStringLiteral("Executive Summary")}},
        {QStringLiteral("Executive Summary\t3"), {QStringLiteral("Executive Summary")}},
        {QStringLiteral("Goals \u00B7\u00B7 \u2026\u2026 __-|-. 14"), {QStringLiteral("Goals")}},
        {QStringLiteral("Introduction | 3"), {QStringLiteral("Introduction")}},
        {QStringLiteral("1 | Introduction | 3"), {}},
        {QStringLiteral("3"), {}},
        {QStringLiteral("2.1"), {}},
        {QStringLiteral("Annexure 2"), {QStringLiteral("Annexure")}},
        {QStringLiteral("Project 12345"), {QStringLiteral("Project 12345")}},
        {QStringLiteral("Budget7"), {QStringLiteral("Budget7")}},
        {QStringLiteral("1. Introduction ..... 4"), {QStringLiteral("1. Introduction")}},
        {QStringLiteral("A 1\nB\r\nC\u2029D\vE 2 "),
         {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E")}},
        {std::nullopt, {}},
    };
    for (const auto& [Text, Expected] : Cases) {
        const Source Each({block(Text)});
        EXPECT_EQ(_source_contents_entries(Each.Outline, Each.Plan), Expected) << Text.value_or("none").toStdString();
    }

    // Blocks of every contents section are read, in document order; other sections never.
    Source Two({block(QStringLiteral("Introduction 2"))});
    Two.Outline.Sections[1].Children[0].Body = {block(QStringLiteral("Details 5"))};
    Two.Outline.Sections[2].Body = {block(QStringLiteral("Not listed 9"))};
    // Marks s3, nested under s2, to show that contents sections are found at any depth here. s5
    // has a block but no key, so its text is not read.
    Two.Plan.Items[2].OrgKey = QStringLiteral("contents");
    EXPECT_EQ(_source_contents_entries(Two.Outline, Two.Plan),
              (QStringList{QStringLiteral("Introduction"), QStringLiteral("Details")}));
}

// Matching ignores case, and a heading listed twice gives one row. "Annexure 2" is read as
// "Annexure", which no longer equals the full heading, so in the second case only Background is
// left.
TEST(ImportContentsRows, Rows) {
    struct Case {
        const char* What;
        QString Page;
        int Shift;
        QList<ContentsHeading> Expected;
    };
    const QList<Case> Cases = {
        {"listed headings in the proposal's order",
         QStringLiteral("Introduction ... 5\nDETAILS 4\nExecutive Summary .... 3\nIntroduction 9"),
         0,
         {row(1, "Executive Summary", "s2"), row(3, "Details", "s4"), row(1, "Introduction", "s5")}},
        {"a page number taken from a title names nothing",
         QStringLiteral("Annexure 2\nBackground 3"),
         0,
         {row(2, "Background", "s3")}},
        {"nothing named: the top level",
         QStringLiteral("Something else 3"),
         0,
         {row(1, "Executive Summary", "s2"), row(1, "Introduction", "s5"), row(1, "Annexure 2", "s6")}},
        {"nothing named: the smallest level present",
         QString(),
         1,
         {row(2, "Executive Summary", "s2"), row(2, "Introduction", "s5"), row(2, "Annexure 2", "s6")}},
    };
    for (const Case& Each : Cases) {
        // With a Shift of 1 the contents page alone is at level 1. It does not count when the
        // smallest level is sought, so the rows come from level 2.
        const Source Input({block(Each.Page)}, Each.Shift);
        EXPECT_EQ(contents_headings(Input.Outline, Input.Plan), Each.Expected) << Each.What;
    }

    Source NoContents(QList<BodyItem>{});
    // With no item keyed as contents, the heading "Contents" is treated like any other and gets a
    // row; the title has no special meaning.
    NoContents.Plan.Items[0].OrgKey.reset();
    EXPECT_EQ(contents_headings(NoContents.Outline, NoContents.Plan),
              (QList<ContentsHeading>{row(1, "Contents", "s1"), row(1, "Executive Summary", "s2"),
                                      row(1, "Introduction", "s5"), row(1, "Annexure 2", "s6")}));

    Source OnlyContents({block(QStringLiteral("Introduction 3"))});
    // Rows need a plan item: s5 is still in the outline and named on the page, but it gives no
    // row.
    OnlyContents.Plan.Items = {OnlyContents.Plan.Items.first()};
    EXPECT_TRUE(contents_headings(OnlyContents.Outline, OnlyContents.Plan).isEmpty());
}

// Margin and padding declarations are cut and the rest is kept as it stands, so two blanks remain
// where margin-top:6pt; stood. Names match in lower case only, which is why MARGIN-TOP stays;
// blanks around the colon and a missing last semicolon are accepted.
TEST(ImportContentsRows, GapAndEntryStyle) {
    const QList<std::pair<QString, QString>> Styles = {
        {QStringLiteral("font-family:Arial; font-size:11pt; margin-top:6pt; color:#333333;"),
         QStringLiteral("font-family:Arial; font-size:11pt;  color:#333333;")},
        {QStringLiteral("MARGIN-TOP:4px; padding-left : 2px;margin-bottom:0"), QStringLiteral("MARGIN-TOP:4px; ")},
    };
    for (const auto& [Style, Expected] : Styles) {
        // The empty first block gives the gap of 18 but no style. The style comes from the second
        // block, which holds an entry, and its own space of 4 does not affect the gap.
        const Source Each({block(QString(), QString(), 18.0), block(QStringLiteral("Intro 1"), Style, 4.0)});
        EXPECT_EQ(_contents_entry_style(Each.Outline, Each.Plan), Expected) << Style.toStdString();
        EXPECT_EQ(_contents_gap(Each.Outline, Each.Plan), 18.0);
    }

    const Source Plain({block(QStringLiteral("Intro 1"))});
    EXPECT_EQ(_contents_entry_style(Plain.Outline, Plain.Plan), QString());
    const Source Bodiless(QList<BodyItem>{});
    EXPECT_EQ(_contents_gap(Bodiless.Outline, Bodiless.Plan), 0.0);

    // The first contents section with blocks gives the gap.
    Source Later(QList<BodyItem>{});
    Later.Outline.Sections[2].Body = {block(QString(), QString(), 7.5)};
    // s1 is still keyed as contents but has no blocks, so the search passes on to s5 and finds 7.5
    // there.
    Later.Plan.Items[4].OrgKey = QStringLiteral("contents");
    EXPECT_EQ(_contents_gap(Later.Outline, Later.Plan), 7.5);
}

}  // namespace
