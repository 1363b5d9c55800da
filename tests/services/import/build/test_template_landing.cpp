// A file read as another organisation's proposal (a donor template) lands with every word of
// its prose; only the other organisation's figures may stay out, and the notes name them.

#include <gtest/gtest.h>

#include <algorithm>

#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>

#include "services/import/intake/import_pipeline.h"
#include "services/import/plan/import_matcher.h"
#include "tests/support/word_fixture.h"

namespace {

// heading() reaches this style through its id, Heading1. The size is in half-points, so 32 is 16
// pt.
const QByteArray STYLES =
    "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/>"
    "<w:rPr><w:b/><w:sz w:val=\"32\"/></w:rPr></w:style>";

// One bulleted list with two levels, 0 and 1. bullet() ties its paragraphs to it through numId 1,
// so a Level above 1 would have no definition here.
const QByteArray NUMBERING =
    "<w:abstractNum w:abstractNumId=\"1\"><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"bullet\"/></w:lvl>"
    "<w:lvl w:ilvl=\"1\"><w:numFmt w:val=\"bullet\"/></w:lvl></w:abstractNum>"
    "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"1\"/></w:num>";

QByteArray heading(const QByteArray& Text) {
    return word_paragraph(Text, "<w:pStyle w:val=\"Heading1\"/>");
}

// Level counts from 0, the outermost. Bullets written one after another share numId 1 and so form
// one list, in which only the level changes.
QByteArray bullet(const QByteArray& Text, int Level) {
    return word_paragraph(
        Text, "<w:numPr><w:ilvl w:val=\"" + QByteArray::number(Level) + "\"/><w:numId w:val=\"1\"/></w:numPr>");
}

// What land() gives back: the prepared import for checks on its plan and counts, and the words of
// its HTML as a reader would see them.
struct Landed {
    PreparedImport Prepared;
    QStringList Lines;
};

// Takes the file through analysis and preparation as KIND_TEMPLATE, with no related data, then
// lets Qt lay out the built HTML so that the tests compare plain text and not markup.
Landed land(const QString& Path) {
    ImportAnalysis Analysis = analyse_import(Path);
    // The outline's context holds a pointer to this profile, so it has to stay alive through the
    // prepare_import call.
    NGOProfile Profile;
    Profile.NGOName = QStringLiteral("Checking Trust");
    Landed Result{prepare_import(Analysis, KIND_TEMPLATE, build_org_outline(OrgContext{&Profile}), Profile,
                                 std::nullopt, std::nullopt, Analysis.Imported.Title),
                  {}};
    QTextDocument Document;
    Document.setHtml(Result.Prepared.Build.Html);
    // Walking block by block also enters table cells, nested tables included, in document order.
    // Each cell paragraph therefore becomes a line of its own.
    for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next()) {
        // Blank blocks, such as those of empty cells, are dropped and the rest trimmed, so that a
        // test can look up a line by its exact text.
        if (const QString Text = Block.text().trimmed(); !Text.isEmpty()) {
            Result.Lines << Text;
        }
    }
    return Result;
}

}  // namespace

TEST(TemplateLanding, EveryItemOfAListThatStepsBackFromANestedItem) {
    // The items after a nested one run on at the outer depth: each lands, the last as well.
    const QList<std::pair<QByteArray, int>> Items = {
        {"We will dig wells in the northern villages with the committees.", 0},
        {"Twelve wells in the first year.", 1},
        {"We will train the water committees in every village.", 0},
        {"We will repair the hand pumps every spring with local mechanics.", 0},
    };
    QByteArray Body = heading("Activities");
    for (const auto& [Text, Level] : Items) {
        Body += bullet(Text, Level);
    }
    // A heading straight after the last bullet ends the list there, so the last item has to land
    // without another item following it.
    Body += heading("Sustainability") +
            word_paragraph("The committees keep the wells after the project ends, with the district's help.");
    QTemporaryDir Folder;
    const QStringList Lines =
        land(write_word_fixture({.Body = Body, .Styles = STYLES, .Numbering = NUMBERING}, Folder.filePath("list.docx")))
            .Lines;
    // The list is searched for whole lines, so an item that is cut short or run together with its
    // neighbour fails as well as a missing one.
    for (const auto& [Text, Level] : Items) {
        EXPECT_TRUE(Lines.contains(QString::fromUtf8(Text))) << Text.constData() << "\n"
                                                             << Lines.join(u'\n').toStdString();
    }
}

TEST(TemplateLanding, ANestedTablesLabelsStayWhenItsFiguresGo) {
    const auto cell = [](const QByteArray& Inner) { return "<w:tc>" + Inner + "</w:tc>"; };
    const auto row = [](const QByteArray& Cells) { return "<w:tr>" + Cells + "</w:tr>"; };
    const QByteArray Nested = "<w:tbl>" + row(cell(word_paragraph("Year one")) + cell(word_paragraph("EUR 12,000"))) +
                              row(cell(word_paragraph("Year 2")) + cell(word_paragraph("EUR 9,000"))) + "</w:tbl>";
    // The nested table sits in the cost column of the last row. The empty paragraph after it is
    // needed because a Word table cell must end with a paragraph.
    const QByteArray Budget = "<w:tbl>" + row(cell(word_paragraph("Item")) + cell(word_paragraph("Cost (EUR)"))) +
                              row(cell(word_paragraph("Field officers")) + cell(word_paragraph("33,000"))) +
                              row(cell(word_paragraph("Treatment plants")) + cell(Nested + word_paragraph(""))) +
                              "</w:tbl>";
    const QByteArray Body = heading("Budget") + Budget + word_paragraph("The committees keep the plants running.");
    QTemporaryDir Folder;
    const Landed Budgeted = land(write_word_fixture({.Body = Body, .Styles = STYLES}, Folder.filePath("budget.docx")));
    // Joined into one text, so the checks below find an amount even where it is only a part of a
    // line.
    const QString Text = Budgeted.Lines.join(u'\n');
    // The labels of the nested table keep their words and numbers; the amounts go.
    EXPECT_TRUE(Text.contains(QStringLiteral("Year one"))) << Text.toStdString();
    // This label ends in a number and must stay, while the amounts beside it go.
    EXPECT_TRUE(Text.contains(QStringLiteral("Year 2"))) << Text.toStdString();
    EXPECT_FALSE(Text.contains(QStringLiteral("12,000"))) << Text.toStdString();
    EXPECT_FALSE(Text.contains(QStringLiteral("33,000"))) << Text.toStdString();
    // The report names how many figures went and from which section's table.
    EXPECT_EQ(Budgeted.Prepared.Build.TakenOut.value(QStringLiteral("figures")), 3);
    // The three figures are 33,000 in the outer table and 12,000 and 9,000 in the nested one. All
    // of them belong to the Budget section, so its note carries the same count as the total.
    const auto Section = std::find_if(Budgeted.Prepared.Plan.Items.cbegin(), Budgeted.Prepared.Plan.Items.cend(),
                                      [](const PlanItem& Item) { return Item.Heading == QLatin1String("Budget"); });
    // Fatal on purpose, since the iterator is dereferenced next.
    ASSERT_NE(Section, Budgeted.Prepared.Plan.Items.cend());
    EXPECT_TRUE(Section->Notes.contains(
        QStringLiteral("3 figures of the file left out of this section's tables: type your own in their place")))
        << Section->Notes.join(u'\n').toStdString();
}

TEST(TemplateLanding, EveryItemOfAListBeforeTheFirstHeading) {
    // The donor's cover: a title and a bulleted list of the donor's own points.
    const QList<QByteArray> Items = {
        "Applicants must be registered in the region for two years.",
        "Each partner signs the joint declaration before the deadline.",
        "The budget is written in euros and rounded to whole amounts.",
    };
    QByteArray Body = word_paragraph("Call for proposals on rural water", "<w:pStyle w:val=\"Title\"/>");
    for (const QByteArray& Text : Items) {
        Body += bullet(Text, 0);
    }
    Body += heading("Activities") + word_paragraph("Describe the activities and who carries them out.");
    QTemporaryDir Folder;
    const QStringList Lines = land(write_word_fixture({.Body = Body, .Styles = STYLES, .Numbering = NUMBERING},
                                                      Folder.filePath("cover.docx")))
                                  .Lines;
    // Holds the position of the last line found so far, starting from the title, so the loop
    // checks the order of the items as well as their presence.
    qsizetype Before = Lines.indexOf(QStringLiteral("Call for proposals on rural water"));
    for (const QByteArray& Text : Items) {
        const qsizetype At = Lines.indexOf(QString::fromUtf8(Text));
        // A missing item gives -1, which is never greater than Before, so absence fails here too.
        EXPECT_GT(At, Before) << Text.constData() << "\n" << Lines.join(u'\n').toStdString();
        // The larger position is kept, so one missing item does not lower the mark for the items
        // after it.
        Before = std::max(Before, At);
    }
    // The whole list has to come before the first heading. A missing heading gives -1 and fails as
    // well.
    EXPECT_LT(Before, Lines.indexOf(QStringLiteral("Activities"))) << Lines.join(u'\n').toStdString();
}
