/*
 * Checks the HTML and bookkeeping that the import builder produces for a cover, by comparing whole
 * strings rather than fragments. Pictures go through _image, which returns markup and adds the ids
 * of its frames to the BuildResult it is handed. The two cover writers walk the cover's body items
 * in order: _cover_html puts in the applicant's own title, contact and date, while
 * _template_cover_html keeps the donor's wording and fills recognised labels. Both collect side
 * results in the same BuildResult, notes in one case and unresolved labels in the other, and close
 * an existing cover with a page break.
 */
#include <gtest/gtest.h>

#include "services/document/import_frames.h"
#include "services/document/proposal_text_format.h"
#include "services/import/base/block_renderer.h"
#include "services/import/base/proposal_import_patterns.h"
#include "services/import/build/import_document_builder.h"
#include "services/import/build/import_profile_sections.h"
#include "services/import/outline/import_outline_records.h"

using namespace import_document_builder;

namespace {

// Fixed so that the expected cover text does not depend on the day the tests run; it is handed
// over as Context.Today.
const QDate SEPTEMBER_5(2026, 9, 5);
// The quote inside the URI is deliberate: written unescaped it would end the src attribute early,
// so the logo test expects it as &quot;.
const QString LOGO = QStringLiteral("data:image/png;base64,AAAA\"x");

QString frame(int Width, int Height, const QString& Id) {
    return frame_img_html(Width, Height, Id);
}

// Expected markup for one band of pictures. The frames are joined by non-breaking spaces, so the
// separator is part of the exact string the tests compare.
QString line(const QString& Align, const QStringList& Frames) {
    return QStringLiteral("<p align=\"") + Align + QStringLiteral("\">") + Frames.join(QStringLiteral("&nbsp;")) +
           QStringLiteral("</p>");
}

// Expected markup for a lower band holding several pictures: a borderless full-width table with
// one cell for each picture.
QString spread(const QStringList& Cells) {
    QString Html = QStringLiteral("<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\"><tr>");
    for (qsizetype Index = 0; Index < Cells.size(); ++Index) {
        // The first index is tested before the last, so two cells come out left and right, three
        // come out left, center and right, and a single cell would be left.
        const char* Align = Index == 0 ? "left" : Index == Cells.size() - 1 ? "right" : "center";
        Html += QStringLiteral("<td align=\"") + QLatin1String(Align) + QStringLiteral("\">") + Cells.at(Index) +
                QStringLiteral("</td>");
    }
    return Html + QStringLiteral("</tr></table>");
}

// Boxes holds width, height and, where given, the distance from the top, for several pictures in
// one item; Box is the size of a lone picture, with {0, 0} meaning no size. BlockIndex is not set
// here, so a test that depends on it has to assign it afterwards.
BodyItem picture(QList<QList<int>> Boxes, std::pair<int, int> Box = {0, 0}, const char* Align = "") {
    return BodyItem{.Kind = QStringLiteral("image"),
                    .Align = QString::fromUtf8(Align),
                    .ImageBox = Box,
                    .ImageBoxes = std::move(Boxes)};
}

// BlockIndex is the item's position in the context's block list, through which a cover writer
// finds the source block.
BodyItem text_item(const char* Kind, int BlockIndex, const QString& Text, const char* Style = "") {
    return BodyItem{
        .Kind = QString::fromUtf8(Kind), .BlockIndex = BlockIndex, .Style = QString::fromUtf8(Style), .Text = Text};
}

// An item with ImageBoxes gets numbered ids such as s2-4-0 and s2-4-1, while an item with only
// ImageBox, or with no size, uses the bare id s2-4. A picture without a size becomes 240 by 158,
// and sides below 24 are raised to 24.
TEST(ImportCoverPage, PicturesBecomeFramesOfTheirOwnSize) {
    const QString Id = QStringLiteral("s2-4");
    const auto Ids = [&Id](int Count) {
        QStringList List;
        for (int Index = 0; Index < Count; ++Index) {
            List.append(Id + QLatin1Char('-') + QString::number(Index));
        }
        return List;
    };
    // Bands depend on how far a picture starts below its neighbours. A drop of 40 against a height
    // of 300 is under a quarter (75), so the pictures share a line; a drop of 200 starts a new
    // band. In the last band of the four-picture case, tops of 110 and 120 differ by 10, under a
    // quarter of 50 (12.5), so those stay together.
    struct Case {
        const char* What;
        BodyItem Item;
        QString Expected;
        QStringList FrameIds;
    };
    // Two limits shrink pictures. By width, three of 300 become 203 each (609 in total) and two of
    // 500 become 307 each (614). By height, the collage reaches down to 210 + 100 = 310 in the
    // source, but its bands stacked need 300 + 100 = 400, so everything is scaled by 310 / 400 =
    // 0.775: 400 by 300 becomes 310 by 232, fractions dropped. The four-picture case needs 150
    // stacked and had 170, so it keeps its sizes.
    const QList<Case> Cases = {
        {"no size at all", picture({}), line("center", {frame(240, 158, Id)}), {Id}},
        {"one picture aligned left", picture({}, {300, 200}, "left"), line("left", {frame(300, 200, Id)}), {Id}},
        {"three in a row, scaled to the line", picture({{300, 200, 0}, {300, 200, 0}, {300, 200, 0}}),
         line("center", {frame(203, 135, Id + "-0"), frame(203, 135, Id + "-1"), frame(203, 135, Id + "-2")}), Ids(3)},
        {"a drop within a quarter of the height stays in the line", picture({{500, 300, 0}, {500, 300, 40}}),
         line("center", {frame(307, 184, Id + "-0"), frame(307, 184, Id + "-1")}), Ids(2)},
        {"a collage in two bands, fitted to the source's height",
         picture({{400, 300, 0}, {200, 100, 200}, {200, 100, 210}}),
         line("center", {frame(310, 232, Id + "-0")}) + spread({frame(155, 77, Id + "-1"), frame(155, 77, Id + "-2")}),
         Ids(3)},
        {"one lower picture is a line of its own", picture({{400, 300, 0}, {200, 100, 200}}, {0, 0}, "right"),
         line("right", {frame(300, 225, Id + "-0")}) + line("right", {frame(150, 75, Id + "-1")}), Ids(2)},
        {"three lower pictures spread left, center, right",
         picture({{200, 100, 0}, {100, 50, 110}, {100, 50, 110}, {100, 50, 120}}),
         line("center", {frame(200, 100, Id + "-0")}) +
             spread({frame(100, 50, Id + "-1"), frame(100, 50, Id + "-2"), frame(100, 50, Id + "-3")}),
         Ids(4)},
        {"widths only: a height of 0.66 of the width", picture({{100, 0}, {0, 0}}),
         line("center", {frame(100, 66, Id + "-0"), frame(240, 158, Id + "-1")}), Ids(2)},
        {"a tiny picture is raised to 24", picture({}, {10, 5}), line("center", {frame(24, 24, Id)}), {Id}},
    };
    for (const Case& Each : Cases) {
        BuildResult Result;
        // An id already in the list shows that _image appends to FrameIds and does not replace
        // what earlier pictures left there.
        Result.FrameIds = {QStringLiteral("before")};
        EXPECT_EQ(_image(Each.Item, Id, BuildContext{}, false, Result), Each.Expected) << Each.What;
        EXPECT_EQ(Result.FrameIds, QStringList{QStringLiteral("before")} + Each.FrameIds) << Each.What;
    }
}

// The logo replaces a picture only when all conditions hold: the item is on the cover, a logo is
// held, there is a single picture, and it is small enough. Each later case breaks exactly one of
// them and must fall back to a frame.
TEST(ImportCoverPage, ALogoSizedPictureOnTheCoverTakesTheLogo) {
    const BodyItem Small = picture({}, {30, 30});
    // The 30 wide picture yields a logo 40 wide, so there is a lower limit on the width. No height
    // is written, which leaves the browser to keep the logo's proportions.
    const QString Logo = QStringLiteral(
        "<p align=\"center\"><img src=\"data:image/png;base64,AAAA&quot;x\" "
        "width=\"40\"></p>");
    struct Case {
        const char* What;
        BodyItem Item;
        bool OnCover;
        QString LogoUri;
        bool IsLogo;
    };
    const QList<Case> Cases = {
        {"on the cover with a logo", Small, true, LOGO, true},
        {"no logo held", Small, true, QString(), false},
        {"in a section", Small, false, LOGO, false},
        {"several small pictures", picture({{30, 30}, {30, 30}}), true, LOGO, false},
        {"wider than a third of the page", picture({}, {300, 100}), true, LOGO, false},
    };
    for (const Case& Each : Cases) {
        BuildResult Result;
        const QString Html =
            _image(Each.Item, QStringLiteral("cover-1"), BuildContext{.LogoUri = Each.LogoUri}, Each.OnCover, Result);
        EXPECT_EQ(Html == Logo, Each.IsLogo) << Each.What;
        // A logo is finished content and registers no frame id, whereas every fallback case must
        // register one.
        EXPECT_EQ(Result.FrameIds.isEmpty(), Each.IsLogo) << Each.What;
    }
    BuildResult Result;
    // Above the lower limit the logo takes the width of the picture it replaces, here 120.
    EXPECT_EQ(_image(picture({}, {120, 60}), "c", BuildContext{.LogoUri = "logo.png"}, true, Result),
              QStringLiteral("<p align=\"center\"><img src=\"logo.png\" width=\"120\"></p>"));
}

// A cover in a filled proposal's own look: a heading and a paragraph of the same size,
// a contact line, a date, a blank line, a picture, a rule and a table.
struct CoverFixture {
    SourceOutline Outline;
    BuildContext Context;

    // The order of Body matters, because the constructor and the tests below address items by
    // position.
    CoverFixture() {
        Context.Today = SEPTEMBER_5;
        Context.ProposalTitle = QStringLiteral("Safe Water for Ranchi");
        Context.Facts = {{QStringLiteral("NGOName"), QStringLiteral("Seva Sangh")},
                         {QStringLiteral("Phone"), QStringLiteral("+91 11111 22222")}};
        // Positions match the BlockIndex values below: 0 is the heading, 1 the paragraph, 2 the
        // rule. Items numbered from 3 up have no block in this list and must be written from their
        // own text and style.
        Context.Blocks = {proposal_import::Block{.Kind = QStringLiteral("heading"), .Level = 9},
                          proposal_import::Block{.Kind = QStringLiteral("paragraph")},
                          proposal_import::Block{.Kind = QStringLiteral("rule")}};
        Outline.Cover = OutlineNode{
            .Id = QStringLiteral("cover"),
            .Body = {text_item("cover-heading", 0, QStringLiteral("Old & Title"), "font-size:20pt;"),
                     text_item("paragraph", 1, QStringLiteral("Subtitle in the same size"), "font-size:20pt;"),
                     text_item("paragraph", 3, QStringLiteral("Contact: +91 98765 43210")),
                     text_item("bullet", 4, QStringLiteral("3rd March, 2024"), "color:#333333;"),
                     text_item("paragraph", 5, QStringLiteral("   ")), picture({{200, 100}, {100, 100}}),
                     text_item("rule", 2, QString()), text_item("rule", -1, QString()),
                     text_item("table", 6, QStringLiteral("a | b"))}};
        // Item 5 is the picture; its block index becomes part of the frame ids, giving cover-7-0
        // and cover-7-1.
        Outline.Cover->Body[5].BlockIndex = 7;
        // Item 4 is the line of spaces. It has no text to write, so its 12 points of space survive
        // as a spacer.
        Outline.Cover->Body[4].SpaceBeforePt = 12.0;
    }
};

// The title replaces the heading, the phone fact replaces the old number, and today's date is
// written in the old date's format. The bullet comes out as a plain paragraph. The rule with index
// -1 has no block to render and the table has no Shell, so neither leaves anything in the output.
TEST(ImportCoverPage, RewrittenCoverKeepsItsLookWithThisOrganisationsText) {
    CoverFixture Fixture;
    BuildResult Result;
    const QString Html = _cover_html(Fixture.Outline, Fixture.Context, Fixture.Context.Blocks, Result);
    const QString Expected =
        _p(QStringLiteral("Safe Water for Ranchi"), QStringLiteral("font-size:20pt;font-weight:bold;")) +
        _p(QStringLiteral("Subtitle in the same size"), QStringLiteral("font-size:20pt;")) +
        _p(QStringLiteral("Contact: +91 11111 22222")) +
        _p(QStringLiteral("5th September, 2026"), QStringLiteral("color:#333333;")) + gap_spacer(12.0) +
        line("center", {frame(200, 100, "cover-7-0"), frame(100, 100, "cover-7-1")}) +
        blocks_to_html({Fixture.Context.Blocks.at(2)}) + proposal_import::PAGE_BREAK_DIV;
    EXPECT_EQ(Html, Expected);
    EXPECT_EQ(Result.FrameIds, QStringList({"cover-7-0", "cover-7-1"}));
    // The subtitle is the line carried over word for word, and the user is told once that source
    // text remains.
    EXPECT_EQ(Result.Notes, QStringList{QStringLiteral("Cover: Cover text from the source \u2014 replace or delete")});
}

TEST(ImportCoverPage, RewrittenCoverEdges) {
    // One Result serves the whole test, so the notes add up from call to call and "kept" must stay
    // first.
    BuildResult Result;
    Result.Notes = {QStringLiteral("kept")};
    // Without a cover there is not even a page break, and the notes are left alone.
    EXPECT_EQ(_cover_html(SourceOutline{}, BuildContext{}, {}, Result), QString());
    EXPECT_EQ(Result.Notes, QStringList{QStringLiteral("kept")});

    // Without a title or a donor, the lines are written empty and noted in cover order; a
    // heading without its source block is a paragraph.
    CoverFixture Fixture;
    Fixture.Context.ProposalTitle.clear();
    Fixture.Context.Blocks.clear();
    Fixture.Outline.Cover->Body = {text_item("cover-heading", 0, QStringLiteral("Old Title"), "font-size:20pt;"),
                                   text_item("paragraph", 1, QStringLiteral("Submitted to: XYZ")),
                                   text_item("paragraph", 2, QStringLiteral("Proposal for Clean Water")),
                                   text_item("table", 3, QStringLiteral("a | b"))};
    // Unlike the fixture's table, this one has a Shell, so its empty grid is written.
    Fixture.Outline.Cover->Body[3].Shell =
        TableShell{.Rows = {{QStringLiteral("Name"), QString()}}, .HasHeaderRow = true};
    const QString Html = _cover_html(Fixture.Outline, Fixture.Context, {}, Result);
    EXPECT_EQ(Html, _p(QString(), QStringLiteral("font-size:20pt;")) + _p(QStringLiteral("Submitted to:")) +
                        _p(QStringLiteral("Proposal for")) + _shell(*Fixture.Outline.Cover->Body[3].Shell) +
                        proposal_import::PAGE_BREAK_DIV);
    // The missing donor is noted once for each line that needed it, so the same note appears
    // twice.
    EXPECT_EQ(Result.Notes, QStringList({"kept", "Cover: Add a proposal title", "Cover: Add a grant call (donor name)",
                                         "Cover: Add a grant call (donor name)"}));

    // Pictures only: their frames and the page break.
    Fixture.Outline.Cover->Body = {picture({}, {300, 200})};
    Fixture.Outline.Cover->Body[0].BlockIndex = 2;
    EXPECT_EQ(_cover_html(Fixture.Outline, Fixture.Context, {}, Result),
              line("center", {frame(300, 200, "cover-2")}) + proposal_import::PAGE_BREAK_DIV);
}

TEST(ImportCoverPage, HeadingSizeAndLook) {
    // The heading counts half a point larger, so it wins over a paragraph of the same size; it
    // is written in its look, bold, and as no heading.
    CoverFixture Fixture;
    Fixture.Context.Blocks = {proposal_import::Block{.Kind = QStringLiteral("paragraph")},
                              proposal_import::Block{.Kind = QStringLiteral("heading"), .Level = 0}};
    // At equal sizes the paragraph counts as 20 and the heading as 20.5, so the title goes to the
    // second item although the paragraph comes first.
    Fixture.Outline.Cover->Body = {text_item("paragraph", 0, QStringLiteral("Before"), "font-size:20pt;"),
                                   text_item("cover-heading", 1, QStringLiteral("Heading"), "font-size:20pt;")};
    BuildResult Result;
    EXPECT_EQ(_cover_html(Fixture.Outline, Fixture.Context, Fixture.Context.Blocks, Result),
              _p(QStringLiteral("Before"), QStringLiteral("font-size:20pt;")) +
                  _p(QStringLiteral("Safe Water for Ranchi"), QStringLiteral("font-size:20pt;font-weight:bold;")) +
                  proposal_import::PAGE_BREAK_DIV);
}

TEST(ImportCoverPage, DonorCoverFillsItsLabelsAndKeepsItsDates) {
    // The name holds \1 and $&, which a regular expression replacement could expand; the expected
    // text requires them to arrive unchanged.
    BuildContext Context{.Facts = {{QStringLiteral("NGOName"), QStringLiteral("Seva & Sons \\1 $&")}},
                         .Today = SEPTEMBER_5};
    Context.Blocks = {
        proposal_import::Block{.Kind = QStringLiteral("heading"), .Html = QStringLiteral("Call"), .Level = 1},
        proposal_import::Block{.Kind = QStringLiteral("image"), .ImageUri = QStringLiteral("data:x")}};
    const QString Name = QStringLiteral("Seva & Sons \\1 $&");
    const QString Today = label_value(QStringLiteral("Date"), Context).value_or(QString());
    // An empty date would let the "Date:" case pass without anything having been filled in.
    ASSERT_FALSE(Today.isEmpty());
    struct Case {
        BodyItem Item;
        QString Expected;
    };
    const QString Style = QStringLiteral("font-size:14pt;");
    // Only a label with a known value is filled: in the line with two brackets the first is
    // replaced and the second stays. Headings and the picture are taken from their source blocks,
    // so the differing text and style of "Call 2024" have no effect. The table has no Shell and
    // falls back to its text.
    const QList<Case> Cases = {
        {text_item("paragraph", 2, "Name of the Organisation: ______________", "font-size:14pt;"),
         _p("Name of the Organisation: " + Name, Style)},
        {text_item("paragraph", 3, "Submitted by: ________"), _p("Submitted by: ________")},
        {text_item("paragraph", 4, "[Insert organisation name]"), _p(Name)},
        {text_item("paragraph", 5, "[Insert organisation name] for [name of the project]"),
         _p(Name + " for [name of the project]")},
        {text_item("paragraph", 6, "Date:"), _p("Date: " + Today)},
        // The donor's own dates and years stay the donor's.
        {text_item("paragraph", 7, "Date: 12 March 2024"), _p("Date: 12 March 2024")},
        {text_item("paragraph", 8, "Organisation\uFF1A"), _p("Organisation\uFF1A")},
        {text_item("bullet", 9, "Contact: {details}"), _p("Contact: {details}")},
        {text_item("cover-heading", 0, "Call"), _original_block_html(Context, 0)},
        {text_item("cover-heading", 0, "Call 2024", "font-size:14pt;"), _original_block_html(Context, 0)},
        {picture({}, {30, 30}), _original_block_html(Context, 1)},
        {text_item("table", 10, "a | b"), _p("a | b")},
    };
    SourceOutline Outline;
    Outline.Cover = OutlineNode{.Id = QStringLiteral("cover")};
    QString Expected;
    // All cases form one cover and are checked as one string, so this also pins their order.
    for (const Case& Each : Cases) {
        Outline.Cover->Body.append(Each.Item);
        Expected += Each.Expected;
    }
    // Item 10 is the picture; index 1 points it at the image block, whose original markup is used
    // instead of a frame.
    Outline.Cover->Body[10].BlockIndex = 1;
    BuildResult Result;
    EXPECT_EQ(_template_cover_html(Outline, Context, {}, Result), Expected + proposal_import::PAGE_BREAK_DIV);
    // Labels are listed in cover order without their colon. The unfilled bracket and the label
    // with the full-width colon stay in the text but are not listed.
    EXPECT_EQ(Result.UnresolvedLabels,
              (QMap<QString, QStringList>{{QStringLiteral("cover"), {"Submitted by", "Contact"}}}));
    EXPECT_TRUE(Result.FrameIds.isEmpty());
}

// A missing cover gives an empty string, while a cover with no items still gives its page break.
TEST(ImportCoverPage, DonorCoverEdges) {
    BuildResult Result;
    SourceOutline Outline;
    EXPECT_EQ(_template_cover_html(Outline, BuildContext{}, {}, Result), QString());
    Outline.Cover = OutlineNode{.Id = QStringLiteral("cover")};
    EXPECT_EQ(_template_cover_html(Outline, BuildContext{}, {}, Result), proposal_import::PAGE_BREAK_DIV);
    EXPECT_TRUE(Result.UnresolvedLabels.isEmpty());
}

}  // namespace
