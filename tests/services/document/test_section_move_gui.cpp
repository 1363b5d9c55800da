/*
 * Exercises moving whole sections, renumbering their headings and sorting the rows of a contents
 * table, on documents built in memory. A test builds its text with DocumentBuilder, hands heading
 * blocks or positions to the function under test, then reads the result back as plain strings or
 * lists that can be compared at once. Undo step counts and HTML snapshots show whether a call that
 * reports no change really left the document alone. Positions taken while building hold only until
 * the text moves, so headings are looked up again after an edit.
 */
#include <gtest/gtest.h>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextTable>

#include "services/document/section_move.h"
#include "tests/support/document_builder.h"

namespace {

// Every block as "level|text", with "^" in front when it breaks before.
QStringList outline(const QTextDocument& Document) {
    // next() also walks into table cells, so a 2 by 2 table adds four "0|..." lines, and an inline
    // image shows up in text() as U+FFFC.
    QStringList Lines;
    for (QTextBlock Block = Document.firstBlock(); Block.isValid(); Block = Block.next()) {
        Lines << QStringLiteral("%1%2|%3")
                     .arg(has_page_break_before(Block.blockFormat()) ? QStringLiteral("^") : QString())
                     .arg(Block.blockFormat().headingLevel())
                     .arg(Block.text());
    }
    return Lines;
}

QList<int> positions(const QList<QTextBlock>& Blocks) {
    QList<int> Result;
    for (const QTextBlock& Block : Blocks) {
        Result << Block.position();
    }
    return Result;
}

// Runs an edit the way the screen does: one edit block around it.
template <typename Edit>
auto in_edit_block(QTextDocument& Document, Edit&& Do) {
    // The edit block belongs to the document, so changes Do makes through other cursors join the
    // same undo step. Do has to return a value, because its result is held until the block is
    // closed.
    QTextCursor Cursor(&Document);
    Cursor.beginEditBlock();
    auto Result = Do();
    Cursor.endEditBlock();
    return Result;
}

// An introduction too long to be taken for a cover page.
const QString INTRO = QStringLiteral("Introduction stays put") + QStringLiteral(" word").repeated(170);

// Intro, then A (with an image, an anchor and a table), B (with a sub-heading), C (last).
struct Sample {
    // Start positions recorded during building. They describe the original order only; after a
    // successful move, use headings() to find the sections again.
    QTextDocument Document;
    int A = 0;
    int B = 0;
    int Sub = 0;
    int C = 0;

    // The two flags choose which of the first two sections starts with a page break, which is what
    // the page break cases vary. C and the sub-heading take the builder's default.
    explicit Sample(bool IsABreaking = true, bool IsBBreaking = false) {
        DocumentBuilder Build(Document);
        Build.paragraph(INTRO);
        A = Build.heading(QStringLiteral("Aims"), 1,
                          IsABreaking ? QTextFormat::PageBreak_AlwaysBefore : QTextFormat::PageBreak_Auto);
        QTextCharFormat Anchor;
        Anchor.setAnchor(true);
        Anchor.setAnchorNames({QStringLiteral("tm-sec-aims")});
        // Opens an empty block first, so that the anchored text and the image land in one
        // paragraph as separate fragments.
        Build.paragraph(QString());
        Build.cursor().insertText(QStringLiteral("anchored"), Anchor);
        QTextImageFormat Image;
        Image.setName(QStringLiteral("tm-vis-chart.png"));
        Image.setWidth(40);
        Build.cursor().insertImage(Image);
        Build.table({{"cost", "10"}, {"total", "10"}});
        Build.paragraph(QStringLiteral("after table"));
        // Built from a raw block format because this heading also carries an alignment, which a
        // move has to keep along with the level and the break policy.
        QTextBlockFormat Centred;
        Centred.setHeadingLevel(1);
        Centred.setAlignment(Qt::AlignHCenter);
        Centred.setPageBreakPolicy(IsBBreaking ? QTextFormat::PageBreak_AlwaysBefore : QTextFormat::PageBreak_Auto);
        B = Build.block(Centred);
        Build.cursor().insertText(QStringLiteral("Budget"));
        Sub = Build.heading(QStringLiteral("Budget notes"), 2);
        Build.paragraph(QStringLiteral("notes"));
        // C ends the document, so no block separator follows its last paragraph. Moving C forward,
        // or another section behind it, therefore has to settle where the separators go.
        C = Build.heading(QStringLiteral("Conclusion"));
        Build.paragraph(QStringLiteral("the end"));
    }
    QList<QTextBlock> headings() const { return top_level_section_blocks(Document); }
};

}  // namespace

TEST(SectionMove, MoveOrder) {
    // Before is an index in the old order, and the result lists old indices in their new sequence.
    // Moving 1 in front of 2 changes nothing, since it is already there. Moving 1 in front of
    // itself gives {0, 2, 3, 1}, the same as no target at all: the section goes to the end.
    const struct {
        int Count;
        int Moving;
        std::optional<int> Before;
        QList<int> Order;
    } Cases[] = {
        {4, 1, std::nullopt, {0, 2, 3, 1}}, {4, 3, 0, {3, 0, 1, 2}}, {4, 1, 2, {0, 1, 2, 3}}, {4, 1, 1, {0, 2, 3, 1}},
        {1, 0, std::nullopt, {0}},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(move_order(Case.Count, Case.Moving, Case.Before), Case.Order) << Case.Moving;
    }
}

TEST(SectionMove, ReorderMovesWholeSectionsAndOneUndoRestores) {
    Sample S;
    const QString Original = S.Document.toHtml();
    const int BlockCount = S.Document.blockCount();
    // Guards the rest of the test: the sub-heading must not be listed, or the three indices below
    // would name other sections.
    ASSERT_EQ(positions(S.headings()), QList<int>({S.A, S.B, S.C}));

    // {2, 0, 1} reads as old C, old A, old B. The text before the first heading is not part of the
    // order and stays in front.
    ASSERT_TRUE(in_edit_block(S.Document, [&] { return reorder_sections(S.Document, S.headings(), {2, 0, 1}); }));
    EXPECT_EQ(outline(S.Document),
              QStringList({"0|" + INTRO, "^1|Conclusion", "0|the end", "1|Aims", "0|anchored\uFFFC", "0|cost", "0|10",
                           "0|total", "0|10", "0|after table", "1|Budget", "2|Budget notes", "0|notes"}));
    // An equal count shows that no blank block was left or lost where the sections were joined.
    EXPECT_EQ(S.Document.blockCount(), BlockCount);

    // Everything travelled: the table, the image, the anchor, the centred heading.
    const QList<QTextBlock> Moved = S.headings();
    const QTextBlock Aims = Moved.at(1);
    // Two blocks after the heading comes the first cell: heading, anchored paragraph, then "cost".
    // currentTable() gives null if the table was flattened into plain paragraphs.
    QTextTable* Table = QTextCursor(Aims.next().next()).currentTable();
    ASSERT_NE(Table, nullptr);
    EXPECT_EQ(Table->rows(), 2);
    EXPECT_EQ(Table->cellAt(1, 1).firstCursorPosition().block().text(), QStringLiteral("10"));
    const QTextBlock Body = Aims.next();
    EXPECT_EQ(Body.begin().fragment().charFormat().anchorNames(), QStringList({"tm-sec-aims"}));
    // The image is not the first fragment of the paragraph, because the anchored text precedes it,
    // so all fragments are searched.
    bool HasImage = false;
    for (auto It = Body.begin(); !It.atEnd(); ++It) {
        HasImage = HasImage || It.fragment().charFormat().toImageFormat().name() == QLatin1String("tm-vis-chart.png");
    }
    EXPECT_TRUE(HasImage);
    // The mask drops any other alignment bits, leaving only the horizontal centring to compare.
    EXPECT_EQ(Moved.at(2).blockFormat().alignment() & Qt::AlignHCenter, Qt::AlignHCenter);

    // A single undo is enough only because in_edit_block wrapped the whole reorder.
    S.Document.undo();
    EXPECT_EQ(S.Document.toHtml(), Original);
    EXPECT_EQ(S.Document.blockCount(), BlockCount);
}

TEST(SectionMove, LastSectionLosesItsTrailingSeparator) {
    Sample S(false);
    // A moves behind C, so its last paragraph becomes the end of the document. The separator that
    // used to follow "after table" must go, or an empty block would trail it.
    ASSERT_TRUE(reorder_sections(S.Document, S.headings(), {1, 2, 0}));
    const QStringList Outline = outline(S.Document);
    EXPECT_EQ(Outline.first(), "0|" + INTRO);
    EXPECT_EQ(Outline.at(1), QStringLiteral("1|Budget"));
    EXPECT_EQ(Outline.at(4), QStringLiteral("1|Conclusion"));
    EXPECT_EQ(Outline.at(6), QStringLiteral("1|Aims"));
    EXPECT_EQ(Outline.last(), QStringLiteral("0|after table"));  // no empty block at the end
}

TEST(SectionMove, ThePageBreakOfTheFirstSectionPassesOn) {
    // The break in front of the first section belongs to the place, not to the section. With A
    // breaking and order {1, 0, 2}, Budget gains the break and Aims loses it. A break on a later
    // section is its own and travels with it: in the fourth case Budget keeps its break when it
    // ends up last.
    const struct {
        bool IsABreaking;
        bool IsBBreaking;
        QList<int> Order;
        QStringList Headings;
    } Cases[] = {
        {true, false, {1, 0, 2}, {"^1|Budget", "1|Aims", "1|Conclusion"}},
        {true, false, {1, 2, 0}, {"^1|Budget", "1|Conclusion", "1|Aims"}},
        {false, false, {2, 1, 0}, {"1|Conclusion", "1|Budget", "1|Aims"}},
        {false, true, {2, 0, 1}, {"1|Conclusion", "1|Aims", "^1|Budget"}},
        {true, true, {2, 1, 0}, {"^1|Conclusion", "^1|Budget", "1|Aims"}},
    };
    for (const auto& Case : Cases) {
        Sample S(Case.IsABreaking, Case.IsBBreaking);
        ASSERT_TRUE(reorder_sections(S.Document, S.headings(), Case.Order));
        QStringList Headings;
        for (const QString& Line : outline(S.Document)) {
            // Matches level 1 lines with or without the leading "^", which a test on the start of
            // the line would miss. "2|Budget notes" does not match.
            if (Line.contains(QStringLiteral("1|"))) {
                Headings << Line;
            }
        }
        EXPECT_EQ(Headings, Case.Headings) << Case.Order.first() << Case.Order.last();
    }
}

TEST(SectionMove, RefusalsLeaveTheDocumentAndItsUndoHistoryAlone) {
    Sample S;
    const QString Original = S.Document.toHtml();
    // The HTML alone would not reveal an edit that was made and then reverted, so the number of
    // undo steps is compared as well.
    const int UndoSteps = S.Document.availableUndoSteps();
    const QList<QTextBlock> Headings = S.headings();
    const QTextBlock Intro = S.Document.firstBlock();
    // An order must be a real permutation of the given headings. Refused in turn are the unchanged
    // order, a missing index, a repeated index, an index past the end and an empty list.
    EXPECT_FALSE(reorder_sections(S.Document, Headings, {0, 1, 2}));
    EXPECT_FALSE(reorder_sections(S.Document, Headings, {1, 0}));
    EXPECT_FALSE(reorder_sections(S.Document, Headings, {1, 1, 0}));
    EXPECT_FALSE(reorder_sections(S.Document, Headings, {1, 2, 3}));
    EXPECT_FALSE(reorder_sections(S.Document, {}, {}));
    // The headings themselves are checked too: they must be in document order, without repeats,
    // and all from the document being edited.
    EXPECT_FALSE(reorder_sections(S.Document, {Headings[1], Headings[0], Headings[2]}, {2, 1, 0}));
    EXPECT_FALSE(reorder_sections(S.Document, {Headings[0], Headings[0]}, {1, 0}));
    QTextDocument Other;
    Other.setPlainText(QStringLiteral("a\nb"));
    EXPECT_FALSE(reorder_sections(S.Document, {Headings[0], Other.lastBlock()}, {1, 0}));
    EXPECT_FALSE(move_section(S.Document, S.C, std::nullopt));      // already last
    EXPECT_FALSE(move_section(S.Document, S.A, S.B));               // already in front of it
    EXPECT_FALSE(move_section(S.Document, S.Sub, std::nullopt));    // a sub-heading
    EXPECT_FALSE(move_section(S.Document, S.A + 1, std::nullopt));  // inside a heading
    // The target has to be the start of a top-level section, and the introduction is not one.
    EXPECT_FALSE(move_section(S.Document, S.A, Intro.position()));
    EXPECT_EQ(S.Document.toHtml(), Original);
    EXPECT_EQ(S.Document.availableUndoSteps(), UndoSteps);

    // The same document accepts a valid move, so the refusals above come from their arguments and
    // not from the sample.
    EXPECT_TRUE(move_section(S.Document, S.A, std::nullopt));
    QStringList Headline;
    for (const QTextBlock& Block : S.headings()) {
        Headline << Block.text();
    }
    EXPECT_EQ(Headline, QStringList({"Budget", "Conclusion", "Aims"}));
    EXPECT_EQ(outline(S.Document).at(2), QStringLiteral("2|Budget notes"));  // moved with its parent
}

TEST(SectionMove, BodyAndTopLevelHeadings) {
    QTextDocument Document;
    DocumentBuilder Build(Document);
    // This heading and the words under it stand before the first page break and are short, so they
    // count as a cover and are left out of the body.
    Build.heading(QStringLiteral("Cover heading"), 1);
    Build.paragraph(QStringLiteral("cover words"));
    Build.heading(QStringLiteral("Background"), 2, QTextFormat::PageBreak_AlwaysBefore);
    const int Detail = Build.heading(QStringLiteral("Detail"), 3);
    Build.heading(QStringLiteral("Table of Contents"), 2);
    // Spaces and zero-width spaces make this heading blank. If it counted, level 1 would become
    // the top level, and Background and Plan at level 2 would no longer be sections.
    Build.heading(QStringLiteral("\u200b \u200b"), 1);
    const int Plan = Build.heading(QStringLiteral("Plan"), 2);

    QStringList Body;
    for (const QTextBlock& Block : body_heading_blocks(Document)) {
        Body << Block.text();
    }
    EXPECT_EQ(Body, QStringList({"Background", "Detail", "Plan"}));
    // The top level is the smallest level found among the body headings, here 2, so Detail at
    // level 3 belongs to Background.
    const QList<int> Top = positions(top_level_section_blocks(Document));
    ASSERT_EQ(Top.size(), 2);
    EXPECT_EQ(Top.last(), Plan);
    EXPECT_GT(Detail, Top.first());

    QTextDocument Plain;
    DocumentBuilder(Plain).paragraph(QStringLiteral("no headings"));
    EXPECT_TRUE(top_level_section_blocks(Plain).isEmpty());
}

TEST(SectionMove, SectionEndRemoveRangeAndPageBreakFlag) {
    QTextDocument Document;
    DocumentBuilder Build(Document);
    // The section of Plan runs past Step, which is deeper, and past the blank level 1 heading. It
    // stops at the next heading of the same or a higher rank that has text.
    const int Start = Build.heading(QStringLiteral("Plan"), 2);
    Build.heading(QStringLiteral("Step"), 3);
    Build.heading(QStringLiteral("  "), 1);
    const int Next = Build.heading(QStringLiteral("\u200b"), 2);  // zero-width counts as text here
    Build.heading(QStringLiteral("Budget"), 1);
    EXPECT_EQ(section_end(Document, Document.findBlock(Start)), Next);
    // characterCount() includes the final block separator, so one less is the last position a
    // cursor can take. A section with nothing after it ends there.
    EXPECT_EQ(section_end(Document, Document.lastBlock()), Document.characterCount() - 1);
    const QTextBlock PlanBlock = Document.findBlock(Start);
    Build.paragraph(QStringLiteral("level 0"));
    EXPECT_EQ(section_end(Document, Document.lastBlock().previous()), Document.characterCount() - 1);
    QTextDocument Level0;
    DocumentBuilder Level0Build(Level0);
    Level0Build.paragraph(QStringLiteral("p"));
    Level0Build.heading(QStringLiteral("H"));
    // A block that is not a heading has level 0, and no later heading closes it, so the end is
    // that of the document even though "H" follows.
    EXPECT_EQ(section_end(Level0, Level0.firstBlock()), Level0.characterCount() - 1);

    // Clearing a break that is not set must not add an undo step; setting one must.
    const int UndoSteps = Document.availableUndoSteps();
    set_page_break_before(PlanBlock, false);
    EXPECT_EQ(Document.availableUndoSteps(), UndoSteps);
    set_page_break_before(PlanBlock, true);
    EXPECT_TRUE(has_page_break_before(Document.findBlock(Start).blockFormat()));
    EXPECT_GT(Document.availableUndoSteps(), UndoSteps);

    QTextDocument Ranges;
    // Offsets: "one" starts at 0, "two" at 4 and "three" at 8. An end past the text is cut back to
    // the last position, so 500 and 99 are valid.
    Ranges.setPlainText(QStringLiteral("one\ntwo\nthree"));
    remove_range(Ranges, 8, 500);  // reaches the end: the separator in front goes too
    EXPECT_EQ(Ranges.toPlainText(), QStringLiteral("one\ntwo"));
    remove_range(Ranges, 0, 4);
    EXPECT_EQ(Ranges.toPlainText(), QStringLiteral("two"));
    // Nothing stands in front of position 0, so there is no separator to take along and one empty
    // block remains.
    remove_range(Ranges, 0, 99);
    EXPECT_EQ(Ranges.toPlainText(), QString());
}

TEST(SectionRenumbering, AllOrNothing) {
    // One heading that does not fit the plain number pattern stops the whole renumbering: no
    // number, "A1.", "1.1" or the three-digit "100.". The result counts rewritten headings, so in
    // the ten "9." headings the ninth is already right and 9 is returned. Spacing counts as well:
    // " 1." followed by two no-break spaces is rewritten to "1. Aims" though its number was
    // correct.
    const struct {
        QStringList Before;
        QStringList After;
        int Changed;
    } Cases[] = {
        {{"2. Budget", "1. Aims", "3. Team"}, {"1. Budget", "2. Aims", "3. Team"}, 2},
        {{"1. Aims", "Budget", "3. Team"}, {"1. Aims", "Budget", "3. Team"}, 0},
        {{"A1. Aims", "A2. Budget"}, {"A1. Aims", "A2. Budget"}, 0},
        {{"1.1 Scope", "2. Budget"}, {"1.1 Scope", "2. Budget"}, 0},
        {{"100. Annexes", "1. Aims"}, {"100. Annexes", "1. Aims"}, 0},
        {{"1. Aims", "2. Budget", "3. Team"}, {"1. Aims", "2. Budget", "3. Team"}, 0},
        {{" 1.\u00a0\u00a0Aims", "7.   Budget"}, {"1. Aims", "2. Budget"}, 2},
        {{"\u0663. Aims", "1. Budget"}, {"1. Aims", "2. Budget"}, 2},  // an Arabic-Indic three
        {{"9. A", "9. B", "9. C", "9. D", "9. E", "9. F", "9. G", "9. H", "9. I", "9. J"},
         {"1. A", "2. B", "3. C", "4. D", "5. E", "6. F", "7. G", "8. H", "9. I", "10. J"},
         9},
    };
    for (const auto& Case : Cases) {
        QTextDocument Document;
        DocumentBuilder Build(Document);
        for (const QString& Heading : Case.Before) {
            Build.heading(Heading);
            Build.paragraph(QStringLiteral("body"));
        }
        const int UndoSteps = Document.availableUndoSteps();
        EXPECT_EQ(renumber_sections(Document), Case.Changed) << Case.Before.join('|').toStdString();
        QStringList After;
        for (const QTextBlock& Block : top_level_section_blocks(Document)) {
            After << Block.text();
        }
        EXPECT_EQ(After, Case.After);
        // Returning 0 also promises that nothing was put on the undo stack.
        if (Case.Changed == 0) {
            EXPECT_EQ(Document.availableUndoSteps(), UndoSteps);
        }
    }
    QTextDocument Empty;
    EXPECT_EQ(renumber_sections(Empty), 0);
}

TEST(SectionRenumbering, OnlyTheNumberIsRewritten) {
    QTextDocument Document;
    DocumentBuilder Build(Document);
    QTextCharFormat Bold;
    Bold.setFontWeight(QFont::Bold);
    Bold.setAnchor(true);
    Bold.setAnchorNames({QStringLiteral("tm-sec-budget")});
    QTextCharFormat Italic;
    Italic.setFontItalic(true);
    QTextCharFormat Link;
    Link.setAnchor(true);
    Link.setAnchorHref(QStringLiteral("https://example.org/plan"));
    Build.heading(QString());
    Build.cursor().insertText(QStringLiteral("2. Budget"), Bold);
    // The empty format is passed explicitly; without it the cursor would carry on with the bold
    // anchor format of the text before.
    Build.cursor().insertText(QStringLiteral(" in "), QTextCharFormat());
    Build.cursor().insertText(QStringLiteral("detail"), Italic);
    Build.cursor().insertText(QStringLiteral(" plan"), Link);
    Build.heading(QStringLiteral("1. Aims"));

    ASSERT_EQ(renumber_sections(Document), 2);
    const QTextBlock Heading = Document.firstBlock();
    EXPECT_EQ(Heading.text(), QStringLiteral("1. Budget in detail plan"));
    EXPECT_EQ(Heading.blockFormat().headingLevel(), 1);
    // Each run is written as its text, a colon, then "b", "i", link target and anchor names where
    // present. A new number inserted with another format would split off as a run of its own and
    // change this list.
    QStringList Runs;
    for (auto It = Heading.begin(); !It.atEnd(); ++It) {
        const QTextCharFormat Format = It.fragment().charFormat();
        Runs << QStringLiteral("%1:%2%3%4%5")
                    .arg(It.fragment().text())
                    .arg(Format.fontWeight() >= QFont::Bold ? "b" : "")
                    .arg(Format.fontItalic() ? "i" : "")
                    .arg(Format.anchorHref())
                    .arg(Format.anchorNames().join(','));
    }
    EXPECT_EQ(Runs, QStringList({"1. Budget:btm-sec-budget", " in :", "detail:i", " plan:https://example.org/plan"}));
    EXPECT_EQ(Document.lastBlock().text(), QStringLiteral("2. Aims"));
}

namespace {

// A Contents heading over a table whose first cells hold the row keys (or "-" for none).
int add_contents_table(DocumentBuilder& Build, const QStringList& Keys) {
    Build.heading(QStringLiteral("Contents"));
    QList<QStringList> Rows;
    for (const QString& Key : Keys) {
        // The second cell repeats the key, which shows that entire rows move and not just the
        // cells holding the keys.
        Rows << QStringList({Key, QStringLiteral("row ") + Key});
    }
    return Build.table(Rows);
}

std::optional<int> key_of(const QTextBlock& Block) {
    // Any text that toInt() accepts is a key, including a negative number such as "-1", so a row
    // meant to have no key needs something like "-a".
    bool IsNumber = false;
    const int Key = Block.text().toInt(&IsNumber);
    return IsNumber ? std::optional<int>(Key) : std::nullopt;
}

QStringList second_column(const QTextDocument& Document, int TablePosition) {
    // TablePosition must lie inside the table. If no table is found the list stays empty, and the
    // comparison fails instead of dereferencing null.
    QTextTable* Table = QTextCursor(Document.findBlock(TablePosition)).currentTable();
    QStringList Texts;
    for (int Row = 0; Table != nullptr && Row < Table->rows(); ++Row) {
        Texts << Table->cellAt(Row, 1).firstCursorPosition().block().text();
    }
    return Texts;
}

}  // namespace

TEST(ContentsRows, FollowTheRowKeys) {
    QTextDocument Document;
    DocumentBuilder Build(Document);
    // Keys sort upwards as 10, 25, 40, and the rows without a key follow in the order they had, -a
    // before -b.
    const int First = add_contents_table(Build, {"40", "10", "-a", "25", "-b"});
    Build.paragraph(QStringLiteral("break"), QTextFormat::PageBreak_AlwaysBefore);
    const int Second = add_contents_table(Build, {"2", "1"});
    Build.heading(QStringLiteral("Budget"), 1, QTextFormat::PageBreak_AlwaysBefore);

    ASSERT_TRUE(reorder_contents_rows(Document, key_of));
    EXPECT_EQ(second_column(Document, First), QStringList({"row 10", "row 25", "row 40", "row -a", "row -b"}));
    EXPECT_EQ(second_column(Document, Second), QStringList({"row 2", "row 1"}));  // only the first page
    EXPECT_FALSE(reorder_contents_rows(Document, key_of));                        // already in order

    // Without a single key there is nothing to sort by, so the call reports no change.
    QTextDocument Keyless;
    DocumentBuilder KeylessBuild(Keyless);
    add_contents_table(KeylessBuild, {"-x", "-y"});
    EXPECT_FALSE(reorder_contents_rows(Keyless, key_of));

    QTextDocument Lines;
    DocumentBuilder LinesBuild(Lines);
    // Contents written as plain paragraphs are left alone even though their keys are out of order,
    // and so is a table with no Contents heading above it.
    LinesBuild.heading(QStringLiteral("Contents"));
    LinesBuild.paragraph(QStringLiteral("2"));
    LinesBuild.paragraph(QStringLiteral("1"));
    EXPECT_FALSE(reorder_contents_rows(Lines, key_of));
    QTextDocument NoContents;
    DocumentBuilder(NoContents).table({{"2"}, {"1"}});
    EXPECT_FALSE(reorder_contents_rows(NoContents, key_of));
}
