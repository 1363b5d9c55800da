#include <gtest/gtest.h>

#include "services/document/proposal_text_format.h"
#include "services/import/base/block_renderer.h"
#include "services/import/base/proposal_import_patterns.h"

using namespace proposal_import;

namespace {

Block text(const char* Kind, const char* Html, const char* Style = "") {
    return Block{.Kind = QString::fromUtf8(Kind), .Html = QString::fromUtf8(Html), .Style = QString::fromUtf8(Style)};
}

Block broken(Block Item) {
    Item.PageBreakBefore = true;
    return Item;
}

const QString P = QStringLiteral("<p style=\"") + PARAGRAPH_STYLE;
const QString EMPTY_PARAGRAPH = P + QStringLiteral("\"></p>");
const QString UL = QStringLiteral("<ul style=\"") + LIST_STYLE + QStringLiteral("\">");
const QString OL = QStringLiteral("<ol style=\"") + LIST_STYLE + QStringLiteral("\">");
const QString LI = QStringLiteral("<li style=\"") + LIST_ITEM_STYLE;

}  // namespace

TEST(BlockRenderer, TextBlocksListsAndBreaks) {
    const Block Centered = [] {
        Block Item = broken(text("paragraph", "Hello", "color:#ff0000;"));
        Item.Align = QStringLiteral("center");
        return Item;
    }();
    const struct {
        const char* Name;
        QList<Block> Blocks;
        QString Html;
    } Cases[] = {
        {"no blocks", {}, EMPTY_PARAGRAPH},
        {"only empty paragraphs", {text("paragraph", ""), text("paragraph", "")}, EMPTY_PARAGRAPH},
        {"paragraph", {text("paragraph", "Hi", "font-size:11pt;")}, P + QStringLiteral("font-size:11pt;\">Hi</p>")},
        {"unknown kind is a paragraph", {text("caption", "Hi")}, P + QStringLiteral("\">Hi</p>")},
        {"aligned paragraph after a break",
         {Centered},
         QStringLiteral("<p style=\"page-break-before:always;") + PARAGRAPH_STYLE +
             QStringLiteral("color:#ff0000;\" align=\"center\">Hello</p>")},
        {"empty paragraph keeps its page break",
         {text("paragraph", "A"), broken(text("paragraph", "")), text("paragraph", "B")},
         P + QStringLiteral("\">A</p>") + PAGE_BREAK_DIV + P + QStringLiteral("\">B</p>")},
        {"heading clamp low",
         {[] {
             Block H = text("heading", "T");
             H.Level = 0;
             return H;
         }()},
         QStringLiteral("<h1 style=\"") + HEADING_STYLE + QStringLiteral("\">T</h1>")},
        {"heading clamp high, empty, broken",
         {[] {
             Block H = broken(text("heading", ""));
             H.Level = 9;
             return H;
         }()},
         QStringLiteral("<h6 style=\"page-break-before:always;") + HEADING_STYLE + QStringLiteral("\"></h6>")},
        {"bullets then numbers",
         {text("bullet", "a", "color:#111111;"), text("bullet", "b"), text("bullet", ""), text("number", "1"),
          text("number", "2")},
         UL + LI + QStringLiteral("color:#111111;\">a</li>") + LI + QStringLiteral("\">b</li>") + LI +
             QStringLiteral("\"></li></ul>") + OL + LI + QStringLiteral("\">1</li>") + LI +
             QStringLiteral("\">2</li></ol>")},
        {"a paragraph splits a list",
         {text("bullet", "a"), text("paragraph", "p"), text("bullet", "b")},
         UL + LI + QStringLiteral("\">a</li></ul>") + P + QStringLiteral("\">p</p>") + UL + LI +
             QStringLiteral("\">b</li></ul>")},
        {"only the first item's break",
         {broken(text("bullet", "a")), broken(text("bullet", "b"))},
         PAGE_BREAK_DIV + UL + LI + QStringLiteral("\">a</li>") + LI + QStringLiteral("\">b</li></ul>")},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(blocks_to_html(Case.Blocks), Case.Html) << Case.Name;
    }
}

TEST(BlockRenderer, GridTable) {
    Block Table{.Kind = QStringLiteral("table"),
                .Rows = {{QStringLiteral("Item"), QStringLiteral("Cost"), QStringLiteral("Note")},
                         {QStringLiteral("Fuel"), QString(), QStringLiteral("<b>x</b>")}},
                .HasHeaderRow = true,
                .ColumnWidths = {62.5, 37.5},
                .ColumnAligns = {QString(), QStringLiteral("right")}};
    Table.PageBreakBefore = true;
    EXPECT_EQ(
        blocks_to_html({Table}),
        PAGE_BREAK_DIV +
            QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"6\" width=\"100%\">"
                           "<tr><th align=\"left\" width=\"62%\">Item</th><th align=\"right\" width=\"38%\">Cost</th>"
                           "<th align=\"left\">Note</th></tr>"
                           "<tr><td align=\"left\">Fuel</td><td align=\"right\"></td>"
                           "<td align=\"left\"><b>x</b></td></tr></table>"));
    EXPECT_EQ(_table_html(Block{.Kind = QStringLiteral("table")}),
              QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"6\" width=\"100%\"></table>"));
}

TEST(BlockRenderer, ImportedAlignmentsCannotCloseTheirAttribute) {
    const QString Crafted = QStringLiteral("left\"><img src=\"x\">");
    const QString Written = QStringLiteral("left&quot;&gt;&lt;img src=&quot;x&quot;&gt;");
    const Block Table{.Kind = QStringLiteral("table"), .Rows = {{QStringLiteral("A")}}, .ColumnAligns = {Crafted}};
    EXPECT_EQ(_table_html(Table), QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"6\" "
                                                 "width=\"100%\"><tr><td align=\"") +
                                      Written + QStringLiteral("\">A</td></tr></table>"));
    Block Paragraph = text("paragraph", "x");
    Paragraph.Align = Crafted;
    EXPECT_EQ(_align_attribute(Paragraph), QStringLiteral(" align=\"") + Written + QStringLiteral("\""));
}

TEST(BlockRenderer, ContentsTable) {
    const Block Contents{.Kind = QStringLiteral("table"),
                         .Rows = {{QStringLiteral("Budget"), QStringLiteral("4")},
                                  {QStringLiteral("Annex")},
                                  {QStringLiteral("A"), QStringLiteral("9"), QStringLiteral("dropped")}},
                         .TableStyle = QStringLiteral("leader"),
                         .Style = QStringLiteral("font-size:11pt;")};
    const QString Cell = PARAGRAPH_STYLE + QStringLiteral("font-size:11pt;\">");
    const auto Row = [&Cell](const char* Left, const char* Right) {
        return QStringLiteral("<tr><td align=\"left\" width=\"90%\" style=\"") + Cell + QString::fromUtf8(Left) +
               QStringLiteral("</td><td align=\"right\" width=\"10%\" style=\"") + Cell + QString::fromUtf8(Right) +
               QStringLiteral("</td></tr>");
    };
    EXPECT_EQ(blocks_to_html({Contents}),
              QStringLiteral("<table border=\"0\" cellspacing=\"0\" cellpadding=\"0\" width=\"100%\">") +
                  Row("Budget", "4") + Row("Annex", "") + Row("A", "9") + QStringLiteral("</table>"));
}

TEST(BlockRenderer, PictureRowsFitTheTextColumn) {
    const auto Widths = [](const Block& Picture) {
        QList<int> Found;
        const QString Html = _images_html(Picture);
        QRegularExpression Width(QStringLiteral("width=\"(\\d+)\""));
        for (auto Match = Width.globalMatch(Html); Match.hasNext();) {
            Found.append(Match.next().captured(1).toInt());
        }
        return Found;
    };
    const struct {
        const char* Name;
        Block Picture;
        QList<int> Widths;
    } Cases[] = {
        {"three of 300",
         Block{.Kind = QStringLiteral("image"), .Images = {{"a", 300}, {"b", 300}, {"c", 300}}},
         {206, 206, 206}},
        {"two without widths", Block{.Kind = QStringLiteral("image"), .Images = {{"a", 0}, {"b", 0}}}, {310, 310}},
        {"one of 800",
         Block{.Kind = QStringLiteral("image"), .ImageUri = QStringLiteral("a"), .ImageWidthPx = 800},
         {620}},
        {"one without width", Block{.Kind = QStringLiteral("image"), .ImageUri = QStringLiteral("a")}, {420}},
        {"one of 10",
         Block{.Kind = QStringLiteral("image"), .ImageUri = QStringLiteral("a"), .ImageWidthPx = 10},
         {24}},
        {"narrow row keeps its widths",
         Block{.Kind = QStringLiteral("image"), .Images = {{"a", 300}, {"b", 320}}},
         {300, 320}},
        {"tiny among wide", Block{.Kind = QStringLiteral("image"), .Images = {{"a", 1000}, {"b", 20}}}, {607, 24}},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(Widths(Case.Picture), Case.Widths) << Case.Name;
    }
    Block Broken{.Kind = QStringLiteral("image"), .Images = {{"data:image/png;base64,AA", 100}, {"b", 50}}};
    Broken.PageBreakBefore = true;
    EXPECT_EQ(blocks_to_html({Broken}),
              PAGE_BREAK_DIV + QStringLiteral("<p align=\"center\"><img src=\"data:image/png;base64,AA\" width=\"100\">"
                                              "<img src=\"b\" width=\"50\"></p>"));
    EXPECT_EQ(_images_html(Block{.Kind = QStringLiteral("image")}),
              QStringLiteral("<p align=\"center\"><img src=\"\" width=\"420\"></p>"));
}

TEST(BlockRenderer, RulesAreOneCellTables) {
    const auto Rule = [](int Thickness, double Percent, const char* Color) {
        return _rule_html(Block{.Kind = QStringLiteral("rule"),
                                .RuleColor = QString::fromUtf8(Color),
                                .RuleThicknessPx = Thickness,
                                .RuleWidthPercent = Percent});
    };
    const auto Html = [](const char* Width, const char* Color, int Height, int Font) {
        return QStringLiteral(
                   "<table border=\"0\" cellspacing=\"0\" cellpadding=\"0\" width=\"%1%\"><tr><td "
                   "bgcolor=\"%2\" height=\"%3\"><p style=\"font-size:%4px; line-height:%4px; "
                   "margin:0px;\"></p></td></tr></table>")
            .arg(QString::fromUtf8(Width), QString::fromUtf8(Color))
            .arg(Height)
            .arg(Font);
    };
    EXPECT_EQ(Rule(0, 100.0, ""), Html("100", "#000000", 2, 2));
    EXPECT_EQ(Rule(5, 3.0, "#2f6fed"), Html("5", "#2f6fed", 5, 4));
    EXPECT_EQ(Rule(10, 250.0, "#2f6fed"), Html("100", "#2f6fed", 10, 8));
    EXPECT_EQ(Rule(3, 42.5, ""), Html("42", "#000000", 3, 2));  // 42.5 and 2.4: halves to even
    EXPECT_EQ(Rule(1, 43.5, ""), Html("44", "#000000", 2, 2));
    Block Broken{.Kind = QStringLiteral("rule")};
    Broken.PageBreakBefore = true;
    EXPECT_EQ(blocks_to_html({Broken}), PAGE_BREAK_DIV + Rule(0, 100.0, ""));
}

TEST(BlockRenderer, PercentagesAndLeadingEmptyParagraphs) {
    EXPECT_EQ(_percentages({}), QList<double>());
    EXPECT_EQ(_percentages({0, 0}), QList<double>());
    EXPECT_EQ(_percentages({1, 3}), QList<double>({25.0, 75.0}));
    EXPECT_EQ(_percentages({1, 99}), QList<double>({4.0, 99.0}));

    QList<Block> Blank = {text("paragraph", ""), Block{.Kind = QStringLiteral("paragraph"), .PlainText = " \u00a0"}};
    EXPECT_TRUE(_drop_leading_empty(Blank).isEmpty());
    const Block Picture{.Kind = QStringLiteral("image")};
    const Block Empty{.Kind = QStringLiteral("paragraph")};
    const Block Words{.Kind = QStringLiteral("paragraph"), .PlainText = QStringLiteral("Words")};
    QList<Block> Blocks = {Empty, Picture, Empty, Words};
    QList<Block>& Same = _drop_leading_empty(Blocks);
    EXPECT_EQ(&Same, &Blocks);
    EXPECT_EQ(Blocks, QList<Block>({Picture, Empty, Words}));
}
