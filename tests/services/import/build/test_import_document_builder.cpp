/*
 * Compares the HTML strings that the import document builder's block writers return with strings
 * spelled out here, without loading them into a document. The tests call the underscore-named
 * writers directly, so a mismatch points at one writer rather than at a whole build. Expected
 * values are joined from the builder's own style constants and the zero-width mark, so they follow
 * a change of those constants but fix the order of attributes and declarations to the character.
 * Many tests share one pattern: a table of cases holds the finished HTML and the expected text,
 * and a loop compares them and prints the case's label on failure.
 */
#include <gtest/gtest.h>

#include "services/document/proposal_text_format.h"
#include "services/import/base/block_renderer.h"
#include "services/import/build/import_document_builder.h"
#include "services/import/outline/import_outline_records.h"
#include "utils/text_utils.h"

using namespace import_document_builder;

namespace {

// The zero-width mark as a string, ready to join into expected HTML wherever a writer must fill an
// otherwise empty anchor or cell.
const QString ZW = QString(ZERO_WIDTH);

TEST(ImportDocumentBuilder, EscapingTouchesOnlyAmpersandAndAngles) {
    // An entity already in the text is escaped again, so &amp; becomes &amp;amp; and shows on the
    // page exactly as it was typed. Quotes stay as they are because this escape serves text
    // between tags; attribute values need their quotes escaped too, as the crafted cases below
    // show. QString compares null and empty as equal, so the first two rows prove only that
    // neither input yields text.
    const QList<std::pair<QString, QString>> Cases = {
        {QString(), QString()},
        {QStringLiteral(""), QStringLiteral("")},
        {QStringLiteral("a < b & c"), QStringLiteral("a &lt; b &amp; c")},
        {QStringLiteral("\"q\" 'y' > &amp;"), QStringLiteral("\"q\" 'y' &gt; &amp;amp;")},
    };
    for (const auto& [Text, Expected] : Cases) {
        EXPECT_EQ(_e(Text), Expected) << Text.toStdString();
    }
}

TEST(ImportDocumentBuilder, AnchorNames) {
    EXPECT_EQ(section_anchor(QStringLiteral("s1")), QStringLiteral("tm-sec-s1"));
    EXPECT_EQ(section_anchor(QStringLiteral("s12")), QStringLiteral("tm-sec-s12"));
    // Index -1 keeps its minus sign after the separator, which gives the double hyphen and keeps
    // the name apart from slot 1.
    EXPECT_EQ(slot_anchor(QStringLiteral("s3"), -1), QStringLiteral("tm-slot-s3--1"));
    EXPECT_EQ(slot_anchor(QStringLiteral("s3"), 0), QStringLiteral("tm-slot-s3-0"));
    EXPECT_EQ(slot_anchor(QStringLiteral("s3"), 100), QStringLiteral("tm-slot-s3-100"));
    EXPECT_EQ(toc_anchor(QStringLiteral("a1")), QStringLiteral("tm-toc-a1"));

    // Readers search for name="…" with its closing quote, so s12 never stands for s1.
    const QString Html =
        QStringLiteral("<h1><a name=\"") + section_anchor(QStringLiteral("s12")) + QStringLiteral("\"></a>Aims</h1>");
    EXPECT_TRUE(Html.contains(QStringLiteral("name=\"tm-sec-s12\"")));
    // Without the closing quote this search would succeed, since tm-sec-s1 is a prefix of
    // tm-sec-s12.
    EXPECT_FALSE(Html.contains(QStringLiteral("name=\"") + section_anchor(QStringLiteral("s1")) + QLatin1Char('"')));
}

TEST(ImportDocumentBuilder, ContextDefaults) {
    // The date is read on both sides of the construction, so a run that crosses midnight still
    // passes: Today may equal either day.
    const QDate Before = QDate::currentDate();
    const BuildContext Context{.Kind = QStringLiteral("outline")};
    const QDate After = QDate::currentDate();
    EXPECT_EQ(Context.PageWidthPx, 620);
    EXPECT_TRUE(Context.Today >= Before && Context.Today <= After);
    EXPECT_TRUE(Context.IsDayFirst);
    EXPECT_FALSE(Context.NgoProfile || Context.GrantCall || Context.Budget);
    EXPECT_EQ(Context.ContentsGapPt, 0.0);
    const BuildResult Result;
    EXPECT_TRUE(Result.Html.isEmpty() && Result.Slots.isEmpty() && Result.FrameIds.isEmpty());
}

TEST(ImportDocumentBuilder, ParagraphForms) {
    struct Case {
        const char* What;
        QString Html;
        QString Expected;
    };
    // Stops inside the style attribute, so each case adds its own declarations or closes the quote
    // itself. The page break case cannot use it, because the break goes ahead of the base style;
    // it spells the whole style out instead.
    const QString Open = QStringLiteral("<p style=\"") + PARAGRAPH_STYLE;
    // An empty paragraph stays empty unless it has an anchor; then the zero-width mark goes inside
    // the anchor, so the name encloses a character. A caller's style follows the base style within
    // the same attribute, and align is written only when given.
    const QList<Case> Cases = {
        {"empty, no anchor", _p(QString()), Open + QStringLiteral("\"></p>")},
        {"empty with an anchor", _p({}, {}, {}, QStringLiteral("tm-slot-s3-0")),
         Open + QStringLiteral("\"><a name=\"tm-slot-s3-0\">") + ZW + QStringLiteral("</a></p>")},
        {"text with an anchor", _p(QStringLiteral("Hi"), {}, {}, QStringLiteral("x")),
         Open + QStringLiteral("\"><a name=\"x\">Hi</a></p>")},
        {"escaped text, quotes kept", _p(QStringLiteral("a < b & \"c\"")),
         Open + QStringLiteral("\">a &lt; b &amp; \"c\"</p>")},
        {"style and alignment", _p(QStringLiteral("T"), QStringLiteral("font-size:11pt;"), QStringLiteral("center")),
         Open + QStringLiteral("font-size:11pt;\" align=\"center\">T</p>")},
        {"page break first", _p(QStringLiteral("T"), {}, {}, {}, true),
         QStringLiteral(
             "<p style=\"page-break-before:always;margin-top:0px; margin-bottom:10px; line-height:140%;\">T</p>")},
        // Style and alignment may come from an imported file: they cannot close the attribute.
        {"crafted style and alignment",
         _p(QStringLiteral("T"), QStringLiteral("font-family:x\"><img src=\"file:/x\">;"), QStringLiteral("\"><b>")),
         Open + QStringLiteral("font-family:x&quot;&gt;&lt;img src=&quot;file:/x&quot;&gt;;\" "
                               "align=\"&quot;&gt;&lt;b&gt;\">T</p>")},
    };
    for (const Case& Each : Cases) {
        EXPECT_EQ(Each.Html, Each.Expected) << Each.What;
    }
}

TEST(ImportDocumentBuilder, TableForms) {
    struct Case {
        const char* What;
        QString Html;
        QString Body;  // between the table's opening and closing tags
    };
    // Widths are whole percents with ties going to the even number: 12.5 gives 12 and 13.5 gives
    // 14, while 33.3333 gives 33. They appear in the first row alone, and a column beyond the end
    // of the width list gets no width attribute. Rows may differ in length, and a short one is not
    // padded. A missing or blank alignment becomes left, and a cell of spaces keeps its spaces.
    const QList<Case> Cases = {
        {"no rows", _table({}, true), QString()},
        {"widths on the first row only, ties to even",
         _table({{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, {QStringLiteral("1")}}, true,
                {33.3333, 66.6667}),
         QStringLiteral("<tr><th align=\"left\" width=\"33%\">A</th><th align=\"left\" width=\"67%\">B</th>"
                        "<th align=\"left\">C</th></tr><tr><td align=\"left\">1</td></tr>")},
        {"no header row, half widths", _table({{QStringLiteral("A"), QStringLiteral("B")}}, false, {12.5, 13.5}),
         QStringLiteral("<tr><td align=\"left\" width=\"12%\">A</td><td align=\"left\" width=\"14%\">B</td></tr>")},
        {"blank cells and alignments",
         _table({{QString(), QStringLiteral("  "), QStringLiteral("R&D")}}, false, {},
                {QStringLiteral("right"), QString()}),
         QStringLiteral("<tr><td align=\"right\"></td><td align=\"left\">  </td>"
                        "<td align=\"left\">R&amp;D</td></tr>")},
        {"an imported alignment is escaped", _table({{QStringLiteral("A")}}, false, {}, {QStringLiteral("x\"><b")}),
         QStringLiteral("<tr><td align=\"x&quot;&gt;&lt;b\">A</td></tr>")},
    };
    for (const Case& Each : Cases) {
        EXPECT_EQ(Each.Html, QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"6\" width=\"100%\">") +
                                 Each.Body + QStringLiteral("</table>"))
            << Each.What;
    }
}

// Leaves line height, spacing and alignment at their defaults, so a test sets just the formats it
// is about.
BodyItem item(const char* Kind, const char* Style = "") {
    return BodyItem{.Kind = QString::fromUtf8(Kind), .Style = QString::fromUtf8(Style)};
}

TEST(ImportDocumentBuilder, ParagraphSlots) {
    // Each case gets a fresh item to change, so no format set by one case reaches the next.
    const auto With = [](auto Change) {
        BodyItem Item = item("paragraph", "font-size:11pt;");
        Change(Item);
        return _slot_paragraph(Item, QStringLiteral("tm-slot-s3-0"));
    };
    // Style lands after PARAGRAPH_STYLE, and that order matters: the base style already sets
    // margins and line height, and in CSS the later declaration of a property wins. Align must
    // bring its own leading space, since it follows the closing quote directly.
    const auto Slot = [](const QString& Style, const QString& Align = {}) {
        return QStringLiteral("<p style=\"") + PARAGRAPH_STYLE + QStringLiteral("font-size:11pt;") + Style +
               QLatin1Char('"') + Align + QStringLiteral("><a name=\"tm-slot-s3-0\">") + ZW +
               QStringLiteral("</a></p>");
    };
    struct Case {
        const char* What;
        QString Html;
        QString Expected;
    };
    // Line height becomes a percent by truncation: 1.15 * 100 is just under 115 in floating point,
    // so 114 is written, while 1.5 gives 150. Spacing is multiplied by 4/3 to get px and then
    // rounded: 1.875pt is 2.5px and goes to the even 2. A format that is not set writes nothing,
    // which leaves the base style in force.
    const QList<Case> Cases = {
        {"no format of its own", With([](BodyItem&) {}), Slot({})},
        {"line height truncated", With([](BodyItem& I) { I.LineHeight = 1.15; }),
         Slot(QStringLiteral("line-height:114%;"))},
        {"line height 1.5", With([](BodyItem& I) { I.LineHeight = 1.5; }), Slot(QStringLiteral("line-height:150%;"))},
        // Spacing goes in px, ties to even: Qt's rich text reads pt margins as 0.
        {"spacing in px", With([](BodyItem& I) {
             // 6pt * 4/3 = 8px and 7.5pt * 4/3 = 10px, both exact, so no rounding is involved
             // here.
             I.SpaceBeforePt = 6.0;
             I.SpaceAfterPt = 7.5;
         }),
         Slot(QStringLiteral("margin-top:8px;margin-bottom:10px;"))},
        {"half a px to even", With([](BodyItem& I) { I.SpaceAfterPt = 1.875; }),
         Slot(QStringLiteral("margin-bottom:2px;"))},
        {"all, in order, aligned", With([](BodyItem& I) {
             I.LineHeight = 1.0;
             I.SpaceBeforePt = 12.0;
             I.SpaceAfterPt = 3.0;
             I.Align = QStringLiteral("center");
         }),
         Slot(QStringLiteral("line-height:100%;margin-top:16px;margin-bottom:4px;"),
              QStringLiteral(" align=\"center\""))},
    };
    for (const Case& Each : Cases) {
        EXPECT_EQ(Each.Html, Each.Expected) << Each.What;
    }
}

TEST(ImportDocumentBuilder, ListSlots) {
    const QString Expected = QStringLiteral("<ul style=\"margin-top:0px; margin-bottom:10px;\"><li style=\"") +
                             LIST_ITEM_STYLE + QStringLiteral("color:#333333;\"><a name=\"a\">") + ZW +
                             QStringLiteral("</a></li></ul>");
    EXPECT_EQ(_slot_list(item("bullet", "color:#333333;"), QStringLiteral("a")), Expected);
    // Only "bullet" makes an unordered list; other kinds, even an empty one, fall back to a
    // numbered list.
    for (const char* Kind : {"number", "paragraph", ""}) {
        const QString Html = _slot_list(item(Kind), QStringLiteral("a"));
        EXPECT_TRUE(Html.startsWith(QStringLiteral("<ol ")) && Html.endsWith(QStringLiteral("</ol>"))) << Kind;
    }
}

TEST(ImportDocumentBuilder, Headings) {
    const auto Node = [](int Level, const char* Heading, const char* Html = "") {
        return OutlineNode{.Id = QStringLiteral("s3"),
                           .Heading = QString::fromUtf8(Heading),
                           .Level = Level,
                           .HeadingStyle = QStringLiteral("font-size:14pt;"),
                           .HeadingHtml = QString::fromUtf8(Html)};
    };
    // The heading's anchor is empty and stands before the text, unlike a slot's anchor, which
    // wraps its content. Before takes the page break, which has to precede HEADING_STYLE. arg()
    // runs on each tag literal before the parts are joined, so a percent sign in the styles or the
    // text is left alone.
    const auto Heading = [](const char* Level, const QString& Inner, const QString& Before = {}) {
        return QStringLiteral("<h%1 style=\"").arg(QString::fromUtf8(Level)) + Before + HEADING_STYLE +
               QStringLiteral("font-size:14pt;\"><a name=\"tm-sec-s3\"></a>") + Inner +
               QStringLiteral("</h%1>").arg(QString::fromUtf8(Level));
    };
    OutlineNode Centered = Node(2, "Aims");
    Centered.HeadingAlign = QStringLiteral("center");
    struct Case {
        const char* What;
        QString Html;
        QString Expected;
    };
    // Levels are clamped to the range of HTML headings, 1 to 6. When a node has HeadingHtml it
    // replaces Heading and goes in unescaped, so &amp; there is not escaped twice; plain heading
    // text is escaped. In the aligned case the replaced pattern occurs once, at the end of the
    // style attribute.
    const QList<Case> Cases = {
        {"level 0 is 1", _heading(Node(0, "Aims")), Heading("1", QStringLiteral("Aims"))},
        {"level 9 is 6", _heading(Node(9, "Aims")), Heading("6", QStringLiteral("Aims"))},
        {"text escaped", _heading(Node(2, "R&D")), Heading("2", QStringLiteral("R&amp;D"))},
        {"source HTML as it is", _heading(Node(2, "Aims", "<b>Aims</b> &amp; goals")),
         Heading("2", QStringLiteral("<b>Aims</b> &amp; goals"))},
        {"page break first", _heading(Node(1, "Aims"), true),
         Heading("1", QStringLiteral("Aims"), QStringLiteral("page-break-before:always;"))},
        {"aligned", _heading(Centered),
         Heading("2", QStringLiteral("Aims"))
             .replace(QStringLiteral(";\"><a"), QStringLiteral(";\" align=\"center\"><a"))},
    };
    for (const Case& Each : Cases) {
        EXPECT_EQ(Each.Html, Each.Expected) << Each.What;
    }
}

TEST(ImportDocumentBuilder, ShellIsItsTable) {
    const TableShell Shell{.Rows = {{QStringLiteral("Name"), QStringLiteral("Role")}, {QString(), QString()}},
                           .HasHeaderRow = true,
                           .ColumnWidths = {60.0, 40.0},
                           .ColumnAligns = {QString(), QStringLiteral("center")},
                           .IsEmptyGrid = true};
    // Holds the two writers together: a shell must be the plain table of its rows, widths and
    // alignments, and IsEmptyGrid adds nothing to the markup. The next check makes sure that blank
    // cells still carry their column's alignment.
    EXPECT_EQ(_shell(Shell), _table(Shell.Rows, true, Shell.ColumnWidths, Shell.ColumnAligns));
    EXPECT_TRUE(_shell(Shell).contains(QStringLiteral("<td align=\"center\"></td>")));
}

TEST(ImportDocumentBuilder, GapSpacer) {
    // No gap, a zero gap and a negative gap all give an empty string rather than a paragraph of no
    // height, which would still take up a line of its own.
    for (const std::optional<double> Gap : {std::optional<double>(), std::optional<double>(0.0), std::optional(-1.0)}) {
        EXPECT_EQ(gap_spacer(Gap), QString());
    }
    // The first three heights follow the ratio 34px to 30pt, rounded: 305 * 34 / 30 = 345.67 gives
    // 346, and 0.5 gives 0.57, hence 1 rather than nothing. At the same ratio 400pt would come to
    // 453px, but the result stops at 347.
    const QList<std::pair<double, int>> Heights = {{30.0, 34}, {0.5, 1}, {305.0, 346}, {400.0, 347}};
    for (const auto& [Gap, Px] : Heights) {
        // The gap is made by the top margin; font size and line height of 1px keep the paragraph's
        // own line from adding visibly to it.
        EXPECT_EQ(gap_spacer(Gap), QStringLiteral("<p style=\"margin-top:%1px; margin-bottom:0px; font-size:1px; "
                                                  "line-height:1px;\">")
                                           .arg(Px) +
                                       ZW + QStringLiteral("</p>"))
            << Gap;
    }
}

TEST(ImportDocumentBuilder, OriginalBlockIsTheImportersRendering) {
    BuildContext Context{.Kind = QStringLiteral("proposal")};
    Context.Blocks = {{.Kind = QStringLiteral("paragraph"), .Html = QStringLiteral("One")},
                      {.Kind = QStringLiteral("heading"), .Html = QStringLiteral("Two"), .Level = 2}};
    EXPECT_EQ(_original_block_html(Context, 1), blocks_to_html({Context.Blocks.at(1)}));
    EXPECT_TRUE(_original_block_html(Context, 1).contains(QStringLiteral("Two")));
    // With two blocks the valid indexes are 0 and 1. One step outside on either side gives an
    // empty string instead of an out-of-range read.
    EXPECT_EQ(_original_block_html(Context, -1), QString());
    EXPECT_EQ(_original_block_html(Context, 2), QString());
}

TEST(ImportDocumentBuilder, ContentsRows) {
    EXPECT_EQ(render_contents({}), QString());
    EXPECT_EQ(render_contents({}, QStringLiteral("color:#333;")), QString());

    const QString Base = CONTENTS_ROW_STYLE;
    // Both cells take the caller's style, but only the name is indented. The page cell holds the
    // zero-width mark in place of a number.
    const auto Row = [&](const QString& Style, int IndentPx, const QString& Name) {
        return "<tr><td style=\"padding:1px 0px;\"><p style=\"" + Base + Style +
               "margin-left:" + QString::number(IndentPx) + "px;\">" + Name +
               "</p></td><td width=\"14%\" style=\"padding:1px 0px;\"><p align=\"right\" style=\"" + Base + Style +
               "\">" + ZW + "</p></td></tr>";
    };
    const QString Open = "<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\" border=\"0\">";
    // The indent is 24px for each level below the first, so level 3 gets 48px, and levels under 1
    // are treated as 1. An entry with an empty id is written without an anchor. Quotes are escaped
    // in the style, which sits inside an attribute, but kept in the name, which is text.
    const struct {
        ContentsHeading Entry;
        QString Style, Expected;
    } Cases[] = {
        {{1, "Summary", "s1"}, "", Row("", 0, "<a name=\"tm-toc-s1\">Summary</a>")},
        {{0, "Cover", ""}, "", Row("", 0, "Cover")},
        {{-2, "Odd", ""}, "", Row("", 0, "Odd")},
        {{2, "Aims", ""}, "", Row("", 24, "Aims")},
        {{3, "Risks & <costs> \"now\"", "s9"},
         "",
         Row("", 48, "<a name=\"tm-toc-s9\">Risks &amp; &lt;costs&gt; \"now\"</a>")},
        {{1, "Team", "s2"},
         "font-family:\"Open Sans\"; color:#1f3864;",
         Row("font-family:&quot;Open Sans&quot;; color:#1f3864;", 0, "<a name=\"tm-toc-s2\">Team</a>")},
        // A crafted style cannot close its attribute.
        {{1, "X", ""},
         "\"><img src=\"x\"><p style=\"",
         Row("&quot;&gt;&lt;img src=&quot;x&quot;&gt;&lt;p style=&quot;", 0, "X")},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(render_contents({Case.Entry}, Case.Style), Open + Case.Expected + "</table>")
            << std::get<1>(Case.Entry).toStdString();
    }
    // Several entries share one table, in the order given.
    EXPECT_EQ(render_contents({{1, "A", ""}, {2, "B", ""}}), Open + Row("", 0, "A") + Row("", 24, "B") + "</table>");
}

}  // namespace
