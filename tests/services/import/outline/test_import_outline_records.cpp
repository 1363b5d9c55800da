/*
 * Checks the stored JSON form of outline records in both directions, and the walk over their tree.
 * Records are built in memory and written with to_json, then compared with exact text or with what
 * node_from_json and nodes_by_id read back. Literal JSON covers values of the wrong type, some
 * converted and some refused. Each test builds its own records, so they run in any order.
 */
#include <gtest/gtest.h>

#include "services/import/outline/import_outline_records.h"

namespace {

// Level is 1 at whatever depth the node ends up; nesting comes from Children alone, and a caller
// that needs a deeper level sets it afterwards, as full_node does.
OutlineNode node(const QString& Id, QList<OutlineNode> Children = {}) {
    OutlineNode Node;
    Node.Id = Id;
    Node.Level = 1;
    Node.Children = std::move(Children);
    return Node;
}

QStringList ids_of(const QList<OutlineNode>& Nodes) {
    QStringList Ids;
    for (const OutlineNode& Node : walk(Nodes)) {
        Ids << Node.Id;
    }
    return Ids;
}

// Cover stays unset, so a lookup on the result can find nothing but the given sections.
JsonValue outline_of(const QList<OutlineNode>& Sections) {
    SourceOutline Outline;
    Outline.File = QStringLiteral("other.docx");
    Outline.Sections = Sections;
    return Outline.to_json();
}

// A node that uses every field, with the fields the stored form leaves out set too.
OutlineNode full_node() {
    BodyItem Paragraph;
    Paragraph.Kind = QStringLiteral("paragraph");
    Paragraph.Style = QStringLiteral("font-size:11pt");
    Paragraph.Align = QStringLiteral("justify");
    Paragraph.LineHeight = 1.15;
    Paragraph.SpaceBeforePt = 6.0;
    Paragraph.SpaceAfterPt = 12.5;
    Paragraph.Page = 3;
    Paragraph.Words = 42;
    Paragraph.Sentences = 3;
    Paragraph.IsItalic = true;
    Paragraph.TemplateRole = QStringLiteral("GUIDANCE");
    // The values are positional, so they must follow the order in which ParagraphPattern takes its
    // members.
    Paragraph.Pattern = ParagraphPattern{
        QStringLiteral("claim"), {"claim", "evidence"},   2,          42, 21, QStringLiteral("positive"),
        QStringLiteral("they"),  QStringLiteral("plain"), {"however"}};
    // From here to ImageBox each value differs from what the reader leaves in the field, so one
    // that slipped into the JSON would break the comparison.
    Paragraph.BlockIndex = 7;
    Paragraph.Masked = QStringLiteral("[ORG] works in [PLACE].");
    Paragraph.Text = QStringLiteral("Asha Trust works in Pune.");
    Paragraph.Html = QStringLiteral("<b>Asha</b> Trust");
    Paragraph.IsFormField = true;
    Paragraph.ImageBox = {5, 6};

    BodyItem Table;
    Table.Kind = QStringLiteral("table");
    Table.Shell = TableShell{{{"Item", "Cost"}, {"Seeds", ""}}, true, {60.0, 40.0}, {"", "right"}, false};
    // One list per row: the header row has no formulas, and the second row's formula belongs to
    // the cell under "Cost", whose text is empty.
    Table.Shell->CellFormulas = {{}, {"", "=SUM(ABOVE)"}};

    BodyItem Picture;
    Picture.Kind = QStringLiteral("image");
    Picture.ImageBox = {320, 200};
    Picture.ImageBoxes = {{160, 100, 0}, {160, 120, 4}};

    OutlineNode Child = node(QStringLiteral("s2"));
    Child.Level = 2;
    Child.Body = {Picture};
    OutlineNode Node = node(QStringLiteral("s1"), {Child});
    Node.Heading = QStringLiteral("2. Budget");
    Node.Normalized = QStringLiteral("budget");
    Node.HeadingStyle = QStringLiteral("font-weight:bold");
    Node.HeadingAlign = QStringLiteral("center");
    Node.HeadingHtml = QStringLiteral("<b>2. Budget</b>");
    Node.StartPage = 2;
    Node.EndPage = 3;
    Node.BlockStart = 4;
    Node.BlockEnd = 9;
    Node.WordCount = 42;
    Node.StartedNewPage = true;
    Node.Body = {Paragraph, Table};
    Node.ForeignNames = {"Asha Trust"};
    Node.ForeignTopics = {"seeds"};
    Node.IsAdded = true;
    return Node;
}

TEST(OutlineRecords, ANodeReadsBackExceptTheFieldsTheStoredFormLeavesOut) {
    const OutlineNode Written = full_node();
    const JsonValue Json = Written.to_json();
    // Going through text, not just the JSON value, also puts number formatting and string parsing
    // to the test.
    const OutlineNode Read = node_from_json(parse_json(write_json(Json, JsonStyle::Compact)));

    // Starting from a full copy means that any field set in full_node must either survive the trip
    // or be reset here by name.
    OutlineNode Expected = Written;
    Expected.HeadingAlign.clear();
    Expected.HeadingHtml.clear();
    Expected.BlockStart = 0;
    Expected.BlockEnd = 0;
    // A reference, so the resets below change Expected itself. The non-const access detaches the
    // shared list first, which leaves Written as it was.
    BodyItem& Paragraph = Expected.Body[0];
    Paragraph.BlockIndex = -1;
    Paragraph.Masked = QString();
    Paragraph.Text.reset();
    Paragraph.Html.reset();
    Paragraph.IsFormField = false;
    Paragraph.ImageBox = {0, 0};  // not a picture, so never written
    EXPECT_EQ(Read, Expected);

    // Keys in the stored order; picture sizes only on the picture.
    QStringList Keys;
    for (const JsonValue::Member& Member : Json.members()) {
        Keys << Member.first;
    }
    // The list comparison is order-sensitive. ForeignNames and ForeignTopics share the one key
    // "foreign_terms", and the block range has no key.
    EXPECT_EQ(Keys, (QStringList{"id", "heading", "normalized", "level", "heading_style", "start_page", "end_page",
                                 "word_count", "started_new_page", "body", "foreign_terms", "children", "is_added"}));
    const JsonValue ParagraphJson = Json.value("body").items()[0];
    EXPECT_FALSE(ParagraphJson.contains("image_box"));
    EXPECT_FALSE(ParagraphJson.contains("shell"));
    EXPECT_FALSE(ParagraphJson.contains("masked"));
    EXPECT_TRUE(ParagraphJson.contains("pattern"));
    // An unset pattern is left out, not written as null; the reader refuses a null pattern, so
    // writing one would make the outline unreadable.
    EXPECT_FALSE(Json.value("body").items()[1].contains("pattern"));
}

// The kind decides whether the box is written: this picture has the default 0 by 0 box and still
// gets its key, while the paragraph in the test above has none.
TEST(OutlineRecords, APictureAlwaysWritesItsBoxAndItsRowOnlyWhenItHasOne) {
    BodyItem Picture;
    Picture.Kind = QStringLiteral("image");
    const JsonValue Json = Picture.to_json();
    EXPECT_EQ(Json.value("image_box"), JsonValue(JsonValue::Array{0, 0}));
    EXPECT_FALSE(Json.contains("image_boxes"));
    // Exact text pins the key order, the spaces after colons and commas, and the number types:
    // line_height is 0.0 but words is 0.
    EXPECT_EQ(write_json(Json, JsonStyle::Compact),
              QStringLiteral("{\"kind\": \"image\", \"style\": \"\", \"align\": \"\", \"line_height\": 0.0, "
                             "\"space_before_pt\": 0.0, \"space_after_pt\": 0.0, \"page\": 1, \"words\": 0, "
                             "\"sentences\": 0, \"items\": 0, \"words_per_item\": 0, \"is_italic\": false, "
                             "\"template_role\": \"\", \"image_box\": [0, 0]}"));
}

TEST(OutlineRecords, TheOutlineObjectCarriesPageSetupCoverAndTerms) {
    SourceOutline Outline;
    Outline.File = QStringLiteral("their.pdf");
    Outline.FileKind = QStringLiteral("pdf");
    Outline.Page.Count = 12;
    // An unset margin must come out as null in its own position, so that it can't be taken for a
    // margin of 0 or shift the others.
    Outline.Page.MarginsCm = {2.5, std::nullopt, 1.75, std::nullopt};
    Outline.Page.Header = QStringLiteral("Draft");
    Outline.ForeignNames = {"Asha Trust"};
    Outline.SourceOrgName = QStringLiteral("Asha Trust");
    // SourceOrgName and the hashes are set but missing from the expected text: neither is part of
    // the stored form.
    Outline.SourceShingleHashes = {1, 2};
    EXPECT_EQ(write_json(Outline.to_json(), JsonStyle::Compact),
              QStringLiteral("{\"schema\": \"tallowmere.import.source_outline/2\", \"file\": \"their.pdf\", "
                             "\"file_kind\": \"pdf\", \"page\": {\"count\": 12, \"margins_cm\": [2.5, null, 1.75, "
                             "null], \"margins_exact\": false, \"header\": \"Draft\", \"footer\": \"\"}, "
                             "\"cover\": null, \"sections\": [], \"foreign_terms\": {\"names\": [\"Asha Trust\"], "
                             "\"topics\": []}}"));
    Outline.Cover = node(QStringLiteral("s0"));
    EXPECT_EQ(Outline.to_json().value("cover").value("id"), JsonValue("s0"));
}

TEST(OutlineRecords, EmptyObjectsReadAsTheReaderDefaults) {
    OutlineNode Expected;
    // A missing level reads as 1, just as a missing kind reads as "paragraph" below.
    Expected.Level = 1;
    EXPECT_EQ(node_from_json(JsonValue::object()), Expected);
    EXPECT_EQ(BodyItem::from_json(JsonValue::object()), BodyItem{.Kind = QStringLiteral("paragraph")});
    EXPECT_EQ(ParagraphPattern::from_json(JsonValue::object()), ParagraphPattern());
    EXPECT_EQ(TableShell::from_json(JsonValue::object()), TableShell());
}

// Numbers are cut toward zero (2.9 gives 2, -1.5 gives -1), numeric strings are parsed and true
// counts as 1. Flags go by emptiness or zero, not by meaning.
TEST(OutlineRecords, ValuesAreConvertedByTheReadingRules) {
    const OutlineNode Node = node_from_json(parse_json(QStringLiteral(
        R"({"level": 2.9, "start_page": "3", "end_page": true, "foreign_terms": null,
            "body": [{"is_italic": "no", "words": -1.5, "line_height": "1.5", "masked": ["a", "b"],
                      "image_box": [3, 4], "image_boxes": [[1, 2, 3]]},
                     {"is_italic": 0, "masked": "x", "shell": {"rows": [["A"]], "has_header_row": []}}]})")));
    EXPECT_EQ(Node.Level, 2);
    EXPECT_EQ(Node.StartPage, 3);
    EXPECT_EQ(Node.EndPage, 1);
    EXPECT_TRUE(Node.ForeignNames.isEmpty());
    const BodyItem& First = Node.Body[0];
    // "no" is a non-empty string, hence true; the 0 and the empty list further down are false.
    EXPECT_TRUE(First.IsItalic);
    EXPECT_EQ(First.Words, -1);
    EXPECT_EQ(First.LineHeight, 1.5);
    EXPECT_EQ(First.Masked, MaskedText(QStringList{"a", "b"}));
    // This item has no kind and so reads as a paragraph, yet its box is kept: kind limits the
    // writing, not the reading.
    EXPECT_EQ(First.ImageBox, std::make_pair(3, 4));
    EXPECT_EQ(First.ImageBoxes, (QList<QList<int>>{{1, 2, 3}}));
    const BodyItem& Second = Node.Body[1];
    EXPECT_FALSE(Second.IsItalic);
    EXPECT_EQ(Second.Masked, MaskedText(QStringLiteral("x")));
    EXPECT_FALSE(Second.Shell->HasHeaderRow);
    // columns() needs both a header flag and a first row. Here the row "A" exists without the
    // flag; the next line has the flag without rows.
    EXPECT_TRUE(Second.Shell->columns().isEmpty());
    EXPECT_TRUE(TableShell{.HasHeaderRow = true}.columns().isEmpty());
    EXPECT_EQ((TableShell{.Rows = {{"A", "B"}}, .HasHeaderRow = true}.columns()), (QStringList{"A", "B"}));
}

// Each text holds one bad value, some of them deep in children or body items. The error must reach
// the caller of nodes_by_id, even when an earlier section such as "s1" is sound. A missing level
// takes its default, but a null one fails.
TEST(OutlineRecords, AValueThatCannotBeConvertedFailsTheWholeRead) {
    const char* const Cases[] = {
        R"({"sections": [{"id": "s1"}, {"id": "s2", "level": null}]})",
        R"({"sections": [{"children": [{"body": [{"words": "many"}]}]}]})",
        R"({"sections": [{"body": [{"pattern": null}]}]})",
        R"({"sections": [{"body": [{"shell": []}]}]})",
        R"({"sections": [{"body": [{"shell": {"column_widths": ["wide"]}}]}]})",
        R"({"sections": [{"foreign_terms": {"names": 3}}]})",
        R"({"sections": [{"foreign_terms": "names"}]})",
        R"({"sections": [{"children": null}]})",
        R"({"sections": [{"body": [{"image_box": [1]}]}]})",
        R"({"sections": [7]})",
        R"({"sections": {"id": "s1"}})",
    };
    for (const char* Case : Cases) {
        SCOPED_TRACE(Case);
        EXPECT_THROW(nodes_by_id(parse_json(QString::fromUtf8(Case))), SourceOutlineError);
    }
}

TEST(OutlineRecords, NodesByIdMapsEverySectionAndTheLaterDuplicateWins) {
    QList<OutlineNode> Sections = {node("A", {node("B", {node("C")})}), node("D")};
    EXPECT_EQ(nodes_by_id(outline_of(Sections)).keys().size(), 4);

    // The tree now holds A, B, C and a second B at the top level. The walk reaches the nested B
    // first, so the top-level one replaces it.
    Sections[0].Children[0].Heading = QStringLiteral("child");
    Sections[1].Id = QStringLiteral("B");
    Sections[1].Heading = QStringLiteral("top level");
    const QHash<QString, OutlineNode> Nodes = nodes_by_id(outline_of(Sections));
    EXPECT_EQ(Nodes.value("B").Heading, QStringLiteral("top level"));

    // A cover is not a section, so an outline with nothing else gives an empty map.
    for (const char* Empty : {"null", "{}", R"({"cover": {"id": "s0"}})"}) {
        EXPECT_TRUE(nodes_by_id(parse_json(QString::fromUtf8(Empty))).isEmpty()) << Empty;
    }
    // The same id is found once it is a section: the cover is left out for its place, not for
    // being called "s0".
    EXPECT_FALSE(nodes_by_id(outline_of({node("s0")})).isEmpty());
}

TEST(OutlineRecords, WalkGoesDepthFirstAndReadsChildrenOnlyWhenMovingOn) {
    QList<OutlineNode> Sections = {node("A", {node("B", {node("C")})}), node("D")};
    EXPECT_EQ(ids_of(Sections), (QStringList{"A", "B", "C", "D"}));
    EXPECT_TRUE(ids_of({}).isEmpty());

    // A consumer that gives a node children before moving on walks them next; one that
    // stops early leaves the rest unvisited.
    QStringList Seen;
    // The loop variable must be a reference, or C1 would be added to a copy and never walked.
    for (OutlineNode& Node : walk(Sections)) {
        Seen << Node.Id;
        if (Node.Id == QStringLiteral("C")) {
            Node.Children.append(node("C1"));
        }
        if (Node.Id == QStringLiteral("C1")) {
            break;
        }
    }
    EXPECT_EQ(Seen, (QStringList{"A", "B", "C", "C1"}));
    // A fresh walk shows that C1 was stored in Sections itself and that D, skipped by the break,
    // is still there.
    EXPECT_EQ(ids_of(Sections), (QStringList{"A", "B", "C", "C1", "D"}));
}

}  // namespace
