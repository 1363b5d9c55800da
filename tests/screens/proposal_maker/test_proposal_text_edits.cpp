// The text edits of an open proposal: sections, bodies and pages inserted, a section's body
// regenerated with its tables, images and links kept, and the budget table written into the
// Budget section.
#include <gtest/gtest.h>
#include <QApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <functional>
#include <memory>

#include "desktop/look/theme.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/proposal_text_edits.h"
#include "services/document/document_anchors.h"
#include "services/document/proposal_text_format.h"
#include "tests/support/proposal_in_editor.h"

// Lets googletest print a list as [h1 Goals|p] in a failure. It stands outside the unnamed
// namespace because googletest finds it by argument-dependent lookup, which for a QStringList
// searches the global namespace and does not look into an unnamed one.
inline void PrintTo(const QStringList& Value, std::ostream* Out) {
    *Out << '[' << Value.join(QStringLiteral("|")).toStdString() << ']';
}

namespace {

using proposal_fixture::editor_with;
using proposal_fixture::png_data_uri;

// The document, one line per top-level item: "h<level> text" for a heading, "p text" for
// a paragraph, "img" for a paragraph holding one image alone, "table a..z" for a table
// (its first and last cell texts), "table a..z{nested}" when a cell holds a table.
QStringList outline(const QTextDocument& Document) {
    // The root frame's iterator yields either a child frame or a block, so the text inside table
    // cells does not show up as lines of its own. Qt keeps a block behind a table, which is why
    // many expected outlines have a bare "p" after one.
    QStringList Lines;
    for (auto It = Document.rootFrame()->begin(); !It.atEnd(); ++It) {
        if (QTextFrame* Frame = It.currentFrame()) {
            auto* Table = qobject_cast<QTextTable*>(Frame);
            QString Line = QStringLiteral("table");
            // A frame that is no table is still listed, as a bare "table" without cell texts, so
            // unexpected frames show up in a comparison.
            if (Table != nullptr) {
                const QTextTableCell First = Table->cellAt(0, 0);
                const QTextTableCell Last = Table->cellAt(Table->rows() - 1, Table->columns() - 1);
                Line += QStringLiteral(" ") + First.firstCursorPosition().block().text() + QStringLiteral("..") +
                        Last.firstCursorPosition().block().text();
                // A table inside a cell is a child frame of the outer table. The mark says that
                // one is there, not which cell holds it or what it contains.
                if (!Frame->childFrames().isEmpty()) {
                    Line += QStringLiteral("{nested}");
                }
            }
            Lines << Line;
            continue;
        }
        const QTextBlock Block = It.currentBlock();
        const int Level = Block.blockFormat().headingLevel();
        if (Level > 0) {
            // The text is filled in last, so a percent sign followed by a digit in a heading is
            // not taken for a placeholder.
            Lines << QStringLiteral("h%1 %2").arg(Level).arg(Block.text());
        } else if (Block.text() == QString(QChar::ObjectReplacementCharacter)) {
            Lines << QStringLiteral("img");
        } else {
            // Trimming the whole line turns an empty paragraph into "p" without a trailing blank.
            // A blank at the start of the text survives, so " world" gives "p  world" with two
            // blanks.
            Lines << (QStringLiteral("p ") + Block.text()).trimmed();
        }
    }
    return Lines;
}

QStringList outline(const ProposalEditor& Editor) {
    return outline(*Editor.document());
}

// Returns the first block whose entire text matches, blocks inside table cells included, or an
// invalid block when there is none. Callers that depend on the block test isValid().
QTextBlock block_with_text(const ProposalEditor& Editor, const QString& Text) {
    for (QTextBlock Block = Editor.document()->begin(); Block.isValid(); Block = Block.next()) {
        if (Block.text() == Text) {
            return Block;
        }
    }
    return {};
}

// An invalid block reports position 0, so a text that is not in the document gives the document's
// start and not an error.
int position_of(const ProposalEditor& Editor, const QString& Text) {
    return block_with_text(Editor, Text).position();
}

bool has_break_before(const QTextBlock& Block) {
    // The policy is a set of flags, so the bit is tested by itself; a block may also ask for a
    // break after it.
    return Block.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore;
}

// Reads the first fragment of the block. An adjustment that was not set reads as 0, so a heading
// of normal size and one without the property look the same here.
int size_adjustment(const QTextBlock& Block) {
    return Block.begin().fragment().charFormat().intProperty(QTextFormat::FontSizeAdjustment);
}

bool is_bold(const QTextBlock& Block) {
    return Block.begin().fragment().charFormat().fontWeight() >= QFont::Bold;
}

// The top-level tables in document order.
QList<QTextTable*> tables_of(const ProposalEditor& Editor) {
    // Nested tables are left out, so the counts in the tests are counts of top-level tables. The
    // pointers belong to the document and are not to be used after the editor's content has been
    // replaced.
    QList<QTextTable*> Tables;
    for (auto It = Editor.document()->rootFrame()->begin(); !It.atEnd(); ++It) {
        if (auto* Table = qobject_cast<QTextTable*>(It.currentFrame())) {
            Tables << Table;
        }
    }
    return Tables;
}

// Selects from the cell's first to its last cursor position, so paragraphs and nested tables
// behind the first block are read too. selectedText() separates blocks with U+2029 and not with a
// newline.
QString cell_text(const QTextTableCell& Cell) {
    QTextCursor Cursor = Cell.firstCursorPosition();
    Cursor.setPosition(Cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return Cursor.selectedText();
}

// Budget HTML as the budget table builder writes it: one table per tab, each under its bold
// title when there are several tabs, the pie chart and the grey-slice caption.
QString budget_html(const QStringList& Tabs, bool IsChartIncluded = true, bool IsCaptioned = true) {
    // Each table starts with the cell "Category" and ends with "40.0%" whatever its tab, so
    // outline() shows them alike as "table Category..40.0%". Tests that must tell two budgets
    // apart look at the "<tab> costs" row or at the number of tables.
    QString Html;
    for (const QString& Tab : Tabs) {
        if (Tabs.size() > 1) {
            Html += QStringLiteral("<p><b>") + Tab + QStringLiteral("</b></p>");
        }
        Html += QStringLiteral(
                    "<table border=\"1\" cellspacing=\"0\" cellpadding=\"6\" width=\"100%\"><tr><th "
                    "align=\"left\">Category</th><th align=\"right\">Amount</th><th align=\"right\">%</th></tr>"
                    "<tr><td align=\"left\">") +
                Tab +
                QStringLiteral(
                    " costs</td><td align=\"right\">1,000</td><td align=\"right\">40.0%</td></tr><tr><td "
                    "align=\"left\"><b>Total</b></td><td align=\"right\"><b>1,000</b></td><td "
                    "align=\"right\"><b>40.0%</b></td></tr></table>");
    }
    if (IsChartIncluded) {
        Html += QStringLiteral("<p align=\"center\"><img src=\"") + png_data_uri() +
                QStringLiteral("\" width=\"320\"></p>");
        // The caption is nested in the chart's branch: without a chart, IsCaptioned has no effect.
        if (IsCaptioned) {
            Html +=
                QStringLiteral("<p align=\"center\"><i>Grey slice: Unallocated 60.0% of total grant (1,500)</i></p>");
        }
    }
    return Html;
}

// The writer's own tables: a small one and one as wide as the budget's without a Total row.
const QString WRITER_TABLE = QStringLiteral(
    "<table border=\"1\" cellspacing=\"2\" cellpadding=\"4\"><tr><td>Writer</td><td>table</td></tr></table>");
// Border, spacing, padding and width are the same as in budget_html, so what sets this table apart
// from a budget is its cells: one column, another header and no Total.
const QString WIDE_WRITER_TABLE = QStringLiteral(
    "<table border=\"1\" cellspacing=\"0\" cellpadding=\"6\" width=\"100%\"><tr><td>Month</td></tr>"
    "<tr><td>Spend</td></tr></table>");

// Reloads the editor from its own HTML, as opening a saved proposal does.
void reopen(ProposalEditor& Editor) {
    // Qt's HTML export does not write custom format properties, so the tag on a budget table is
    // gone afterwards and an earlier budget has to be recognised by its shape. Setting the HTML
    // also clears the undo history and makes blocks and table pointers fetched before it stale.
    Editor.setHtml(Editor.toHtml());
}

// The Budget section's range: its heading's start up to the next heading.
std::pair<int, int> budget_range(const ProposalEditor& Editor) {
    const QTextBlock Heading = block_with_text(Editor, QStringLiteral("Budget"));
    // A heading of any level ends the section. For the last section the end is characterCount() -
    // 1, the last position a cursor can take, because the count includes the final block's
    // separator.
    for (QTextBlock Block = Heading.next(); Block.isValid(); Block = Block.next()) {
        if (Block.blockFormat().headingLevel() > 0) {
            return {Heading.position(), Block.position()};
        }
    }
    return {Heading.position(), Editor.document()->characterCount() - 1};
}

void insert_budget(ProposalEditor& Editor, const QString& Html) {
    // The range is worked out anew at every call, since an earlier insertion has moved the
    // section's end.
    const auto [Start, End] = budget_range(Editor);
    EXPECT_TRUE(ProposalTextEdits(*Editor.document()).insert_budget_table(Start, End, Html));
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Section insertion

TEST(EditorSectionInsert, HeadingGoesIntoAFreshBlockAndLeavesNeighboursAlone) {
    const QString Document = QStringLiteral("<p align=\"center\">Hello world</p><h2>Existing</h2><p>Tail</p>");
    // Position is a function because the place of "Existing" is known only once the editor is
    // loaded. Position 5 falls behind "Hello", so the paragraph is split and its second half keeps
    // the leading blank; -40 is taken as the start and 100000 as the end.
    const struct {
        const char* Name;
        std::function<int(const ProposalEditor&)> Position;
        QStringList Outline;
    } Cases[] = {
        {"inside a paragraph",
         [](const ProposalEditor&) { return 5; },
         {"p Hello", "h1 New", "p", "p  world", "h2 Existing", "p Tail"}},
        {"at the start of a heading",
         [](const ProposalEditor& E) { return position_of(E, "Existing"); },
         {"p Hello world", "h1 New", "p", "h2 Existing", "p Tail"}},
        {"negative",
         [](const ProposalEditor&) { return -40; },
         {"h1 New", "p", "p Hello world", "h2 Existing", "p Tail"}},
        {"past the end",
         [](const ProposalEditor&) { return 100000; },
         {"p Hello world", "h2 Existing", "p Tail", "h1 New", "p"}},
    };
    for (const auto& Case : Cases) {
        auto Editor = editor_with(Document);
        const int Result = ProposalTextEdits(*Editor->document())
                               .insert_heading_and_body(Case.Position(*Editor), QStringLiteral("New"));
        EXPECT_EQ(outline(*Editor), Case.Outline) << Case.Name;
        // The returned value is the position of the heading itself and not the one asked for: when
        // the paragraph is split at 5, the heading starts in the block after "Hello".
        EXPECT_EQ(Result, position_of(*Editor, "New")) << Case.Name;
        // The neighbours keep their formats: the split paragraph its alignment on both
        // halves, the existing heading its level and bold text.
        const QTextBlock Existing = block_with_text(*Editor, "Existing");
        EXPECT_EQ(Existing.blockFormat().headingLevel(), 2) << Case.Name;
        EXPECT_TRUE(is_bold(Existing)) << Case.Name;
        // Which of the three texts exists depends on the case: the two halves after the split, the
        // whole paragraph otherwise. Texts that are not found are skipped.
        for (const QString& Half : {QStringLiteral("Hello"), QStringLiteral(" world"), QStringLiteral("Hello world")}) {
            const QTextBlock Block = block_with_text(*Editor, Half);
            if (Block.isValid()) {
                // Alignment can hold vertical flags too, so the horizontal part is masked out
                // before the comparison.
                EXPECT_EQ(Block.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter)
                    << Case.Name << " " << Half.toStdString();
            }
        }
    }
}

TEST(EditorSectionInsert, EmptyDocumentAndHeadingLevels) {
    auto Empty = editor_with();
    // An empty document already has one empty block. The heading takes it over, hence position 0
    // and no blank paragraph ahead of the heading in the outline.
    EXPECT_EQ(ProposalTextEdits(*Empty->document()).insert_heading_and_body(0, QStringLiteral("Budget")), 0);
    EXPECT_EQ(outline(*Empty), QStringList({"h1 Budget", "p"}));

    const struct {
        // The level is clamped to 1..6, and the size adjustment is 4 minus the level but not below
        // 0. Asking for -3 gives level 1 and adjustment 3; asking for 9 gives level 6 and
        // adjustment 0.
        int Asked, Level, Adjustment;
    } Cases[] = {{-3, 1, 3}, {0, 1, 3}, {2, 2, 2}, {3, 3, 1}, {4, 4, 0}, {6, 6, 0}, {9, 6, 0}};
    for (const auto& Case : Cases) {
        auto Editor = editor_with();
        const int Position =
            ProposalTextEdits(*Editor->document()).insert_heading_and_body(0, QStringLiteral("Title"), Case.Asked);
        const QTextBlock Heading = Editor->document()->findBlock(Position);
        EXPECT_EQ(Heading.blockFormat().headingLevel(), Case.Level) << Case.Asked;
        EXPECT_EQ(size_adjustment(Heading), Case.Adjustment) << Case.Asked;
        EXPECT_TRUE(is_bold(Heading)) << Case.Asked;
        // The body starts in a default block: no heading level, no bold carried over.
        EXPECT_EQ(Heading.next().blockFormat().headingLevel(), 0) << Case.Asked;
    }
}

TEST(EditorSectionInsert, BodyBannerAndExtraHtml) {
    // The banner depends on the body as well as on the flag: an empty AI body gives just the
    // heading and an empty paragraph. Extra HTML comes behind the body.
    const struct {
        const char* Name;
        QString Body;
        bool IsAiGenerated;
        QString Extra;
        QStringList Outline;
    } Cases[] = {
        {"empty AI body has no banner", QString(), true, QString(), {"h1 Goals", "p"}},
        {"plain body", "We drill wells.", false, QString(), {"h1 Goals", "p We drill wells."}},
        {"AI body behind the banner, extras last",
         "We drill wells.",
         true,
         "<p>Chart here</p>",
         {"h1 Goals", "p " + AI_BANNER_PREFIX + " \u2014 edit freely, it's normal text now", "p We drill wells.",
          "p Chart here"}},
    };
    for (const auto& Case : Cases) {
        auto Editor = editor_with();
        ProposalTextEdits(*Editor->document())
            .insert_heading_and_body(0, QStringLiteral("Goals"), 1, Case.Body, Case.IsAiGenerated, Case.Extra);
        EXPECT_EQ(outline(*Editor), Case.Outline) << Case.Name;
    }
    // The outline holds text alone, so the banner's colour is checked on a separate insertion. The
    // banner is the block right behind the heading.
    auto Editor = editor_with();
    ProposalTextEdits(*Editor->document())
        .insert_heading_and_body(0, QStringLiteral("Goals"), 1, QStringLiteral("Text."), true);
    const QTextBlock Banner = Editor->document()->firstBlock().next();
    EXPECT_EQ(Banner.begin().fragment().charFormat().foreground().color(), QColor(COLORS["success"]));
    // The sample holds an angle bracket pair and an ampersand, the characters where two
    // conversions would differ first. The check is that both functions agree, whatever HTML they
    // give.
    EXPECT_EQ(ProposalTextEdits::plain_text_to_html(QStringLiteral("a <b> & c")), build_body_html("a <b> & c"));
}

// A draft's Markdown tables land as tables in the format the table command gives, their
// header row bold; ragged rows get empty cells, and no pipe reaches the page.
TEST(EditorSectionInsert, ADraftsTablesBecomeEditorTables) {
    using Rows = QList<QStringList>;
    // The widest row sets the number of columns. In the ragged draft the Nashik row has three
    // cells, so the header gets one empty cell and the Pune row two. Without a rule line there is
    // no header: HeaderRows is 0 and the first row must stay plain.
    const struct {
        const char* Name;
        QString Draft;
        QList<Rows> Tables;
        int HeaderRows;
    } Cases[] = {
        {"table between prose",
         "Teams by district.\n| District | Lead |\n|---|:---:|\n| Pune | Field officer |\nThey meet weekly.",
         {{{"District", "Lead"}, {"Pune", "Field officer"}}},
         1},
        {"ragged rows",
         "| District | Lead |\n|---|---|\n| Pune |\n| Nashik | Mentor | Weekly |",
         {{{"District", "Lead", ""}, {"Pune", "", ""}, {"Nashik", "Mentor", "Weekly"}}},
         1},
        {"rows without a rule line",
         "| Pune | Weekly |\n| Nashik | Monthly |",
         {{{"Pune", "Weekly"}, {"Nashik", "Monthly"}}},
         0},
    };
    // The format of the table command is fetched once and used as the yardstick, so the test holds
    // no border or padding numbers that would have to follow a change of that format.
    const QTextTableFormat Command = editor_table_format();
    for (const auto& Case : Cases) {
        auto Editor = editor_with();
        ProposalTextEdits(*Editor->document()).insert_heading_and_body(0, QStringLiteral("Teams"), 1, Case.Draft, true);
        EXPECT_FALSE(Editor->toPlainText().contains(u'|')) << Case.Name;
        QList<QTextTable*> Tables;
        for (QTextFrame* Frame : Editor->document()->rootFrame()->childFrames()) {
            if (auto* Table = qobject_cast<QTextTable*>(Frame)) {
                Tables.append(Table);
            }
        }
        // Fatal, because the loop below indexes Case.Tables by the number of tables found in the
        // editor.
        ASSERT_EQ(Tables.size(), Case.Tables.size()) << Case.Name;
        for (qsizetype Index = 0; Index < Tables.size(); ++Index) {
            QTextTable* Table = Tables.at(Index);
            Rows Cells;
            for (int Row = 0; Row < Table->rows(); ++Row) {
                Cells.append(QStringList());
                for (int Column = 0; Column < Table->columns(); ++Column) {
                    const QTextTableCell Cell = Table->cellAt(Row, Column);
                    QTextCursor Reader = Cell.firstCursorPosition();
                    // The whole cell is read and not just its first block, so a stray extra
                    // paragraph in a cell would show up as a difference.
                    Reader.setPosition(Cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
                    Cells.last().append(Reader.selectedText());
                    // An empty cell has no text fragment whose weight could be read, so padded
                    // cells are left out of the bold check.
                    if (!Reader.selectedText().isEmpty()) {
                        // Comparing two truth values checks both directions at once: cells in the
                        // header rows must be bold, and cells below them must not be.
                        EXPECT_EQ(Cell.firstCursorPosition().block().begin().fragment().charFormat().fontWeight() ==
                                      QFont::Bold,
                                  Row < Case.HeaderRows)
                            << Case.Name << " " << Row << "," << Column;
                    }
                }
            }
            EXPECT_EQ(Cells, Case.Tables.at(Index)) << Case.Name;
            EXPECT_EQ(Table->format().border(), Command.border()) << Case.Name;
            EXPECT_EQ(Table->format().cellPadding(), Command.cellPadding()) << Case.Name;
            EXPECT_EQ(Table->format().cellSpacing(), Command.cellSpacing()) << Case.Name;
            EXPECT_EQ(Table->format().borderStyle(), Command.borderStyle()) << Case.Name;
        }
    }
}

TEST(EditorSectionInsert, PageBreakNeverOnTheFirstBlock) {
    // The break is asked for in all three cases but granted just where the heading is not the
    // document's first block. In the second case the heading is put ahead of "Cover" and so
    // becomes the first block itself.
    const struct {
        const char* Name;
        QString Html;
        int Position;  // -1: the end
        bool IsBreakExpected;
    } Cases[] = {
        {"empty document", QString(), 0, false},
        {"start of a document with text", "<p>Cover</p>", 0, false},
        {"after text", "<p>Cover</p>", -1, true},
    };
    for (const auto& Case : Cases) {
        auto Editor = editor_with(Case.Html);
        // The end depends on the loaded text, so -1 is resolved here. For "Cover" the count is 6,
        // five letters and the separator, which makes the end position 5.
        const int Position = Case.Position < 0 ? Editor->document()->characterCount() - 1 : Case.Position;
        const int Heading = ProposalTextEdits(*Editor->document())
                                .insert_heading_and_body(Position, QStringLiteral("Budget"), 1,
                                                         QStringLiteral("Body text."), false, QString(), true);
        EXPECT_EQ(has_break_before(Editor->document()->findBlock(Heading)), Case.IsBreakExpected) << Case.Name;
        EXPECT_FALSE(has_break_before(Editor->document()->firstBlock())) << Case.Name;
    }
}

TEST(EditorSectionInsert, OneUndoStepPerOperationAndACallersBlockTakesAll) {
    const QString Document = QStringLiteral("<h1>Goals</h1><p>Old text.</p><h1>Budget</h1><p>Prose.</p>");
    const struct {
        // Each operation runs twice on the same document, once inside an edit block of the caller
        // and once alone. Marker proves that the operation wrote something before the undo is
        // judged; without it, an operation that did nothing would pass.
        const char* Name;
        std::function<void(ProposalEditor&)> Run;
        QString Marker;          // text the operation writes
        bool IsPreparedOutside;  // the fresh block is made before the operation's step opens
    } Cases[] = {
        {"heading and body",
         [](ProposalEditor& E) {
             // Asks for a page break on top of the heading and the AI body, so that the undo also
             // has to take back a change of block format and not just text.
             ProposalTextEdits(*E.document())
                 .insert_heading_and_body(position_of(E, "Budget"), "Risks", 1, "Some risks.", true, QString(), true);
         },
         "Some risks.", true},
        {"body under heading",
         [](ProposalEditor& E) { ProposalTextEdits(*E.document()).insert_body_under_heading(0, "More text.", true); },
         "More text.", true},
        {"page",
         [](ProposalEditor& E) {
             ProposalTextEdits(*E.document())
                 .insert_page_html(position_of(E, "Prose."),
                                   "<div style=\"page-break-before:always;\"></div><h1>Annexure</h1><p>Letters.</p>");
         },
         "Letters.", true},
        {"regeneration",
         [](ProposalEditor& E) {
             ProposalTextEdits(*E.document()).replace_section_body(0, position_of(E, "Budget"), "New draft.", true);
         },
         "New draft.", false},
        {"budget",
         [](ProposalEditor& E) {
             // Two tabs give two titles and two tables besides the chart and caption, so a step
             // that closed too early would leave part of them behind.
             insert_budget(E, budget_html({"Staff", "Travel"}));
         },
         "Grey slice", false},
    };
    for (const auto& Case : Cases) {
        // Inside a caller's edit block the whole operation, preparation included, is one step.
        auto Editor = editor_with(Document);
        const QString Before = Editor->toHtml();
        QTextCursor Outer(Editor->document());
        // Qt nests edit blocks: those opened by the operation join this outer one, and the undo
        // step is complete when the outermost block ends.
        Outer.beginEditBlock();
        Case.Run(*Editor);
        Outer.endEditBlock();
        EXPECT_TRUE(Editor->toPlainText().contains(Case.Marker)) << Case.Name;
        Editor->undo();
        // Compared as HTML and not as plain text, so formats have to come back along with the
        // words.
        EXPECT_EQ(Editor->toHtml(), Before) << Case.Name;

        // On its own, one undo takes back everything the operation wrote, page breaks
        // included; a fresh block prepared beforehand may stay.
        auto Alone = editor_with(Document);
        const QString Plain = Alone->toPlainText();
        Case.Run(*Alone);
        Alone->undo();
        if (Case.IsPreparedOutside) {
            // The fresh block that may stay shows in the plain text as one more newline. Removing
            // the newlines on both sides leaves a comparison of the words alone.
            EXPECT_EQ(Alone->toPlainText().remove(QLatin1Char('\n')), QString(Plain).remove(QLatin1Char('\n')))
                << Case.Name;
            // The plain text cannot show a page break, so each block that is left is asked for
            // one.
            for (QTextBlock Block = Alone->document()->begin(); Block.isValid(); Block = Block.next()) {
                EXPECT_FALSE(has_break_before(Block)) << Case.Name;
            }
        } else {
            // Before was taken from the other editor, which was loaded from the same HTML, so it
            // describes this one's starting state as well.
            EXPECT_EQ(Alone->toHtml(), Before) << Case.Name;
        }
    }
}

TEST(EditorSectionInsert, BodyUnderHeading) {
    const struct {
        const char* Name;
        QString Html;
        QStringList Outline;
    } Cases[] = {
        {"heading last", "<h1>Goals</h1>", {"h1 Goals", "p New body."}},
        {"heading followed by text", "<h1>Goals</h1><p>Kept.</p>", {"h1 Goals", "p New body.", "p Kept."}},
    };
    for (const auto& Case : Cases) {
        auto Editor = editor_with(Case.Html);
        // Position 2 lies inside the word "Goals". The body still goes behind the whole heading,
        // so a caller may pass a position within the heading and not just its start.
        EXPECT_TRUE(ProposalTextEdits(*Editor->document()).insert_body_under_heading(2, QStringLiteral("New body.")));
        EXPECT_EQ(outline(*Editor), Case.Outline) << Case.Name;
        EXPECT_EQ(Editor->document()->firstBlock().blockFormat().headingLevel(), 1) << Case.Name;
    }
}

TEST(EditorSectionInsert, PagesTakeTheirLeadingBreakExceptOnTheFirstBlock) {
    // The leading div is matched without regard to letter case, to blanks around it or inside its
    // style, or to further attributes. A page without such a div gets no break, and one put at
    // position 0 loses it because it becomes the first block.
    const struct {
        const char* Name;
        QString PageHtml;
        bool AtStart;
        bool IsBreakExpected;
    } Cases[] = {
        {"plain div", "<div style=\"page-break-before:always;\"></div><p>Page text</p>", false, true},
        {"letter case and blanks", "  \n<DIV class=\"x\" style=\"Page-Break-Before : ALWAYS\"></DIV><p>Page text</p>",
         false, true},
        {"no leading div", "<p>Page text</p>", false, false},
        {"at the start", "<div style=\"page-break-before:always;\"></div><p>Page text</p>", true, false},
    };
    for (const auto& Case : Cases) {
        auto Editor = editor_with(QStringLiteral("<h2>First</h2><p>Second</p>"));
        const int Position = Case.AtStart ? 0 : Editor->document()->characterCount() - 1;
        ProposalTextEdits(*Editor->document()).insert_page_html(Position, Case.PageHtml);
        const QTextBlock Page = block_with_text(*Editor, "Page text");
        ASSERT_TRUE(Page.isValid()) << Case.Name;
        // The page's first block is the fresh block its leading div landed in.
        const QTextBlock PageStart = Case.PageHtml.contains(QStringLiteral("iv")) ? Page.previous() : Page;
        // The break may sit on the empty block left by the div or on the block with the page's
        // text, so either one is accepted.
        EXPECT_EQ(has_break_before(PageStart) || has_break_before(Page), Case.IsBreakExpected) << Case.Name;
        EXPECT_FALSE(has_break_before(Editor->document()->firstBlock())) << Case.Name;
        // The former first block keeps its heading format.
        EXPECT_EQ(block_with_text(*Editor, "First").blockFormat().headingLevel(), 2) << Case.Name;
    }

    // A break already on the first block is cleared, even by a page without one.
    auto Editor = editor_with(QStringLiteral("<p style=\"page-break-before:always\">Start</p><p>End</p>"));
    // Makes sure that the loaded HTML really put a break on the first block; otherwise the check
    // that the insertion clears it would prove nothing.
    ASSERT_TRUE(has_break_before(Editor->document()->firstBlock()));
    ProposalTextEdits(*Editor->document())
        .insert_page_html(Editor->document()->characterCount() - 1, QStringLiteral("<p>Blank page</p>"));
    EXPECT_FALSE(has_break_before(Editor->document()->firstBlock()));
    // The result tells whether a break was set: false for the first block, which takes none, and
    // true for the block of "End".
    EXPECT_FALSE(ProposalTextEdits(*Editor->document()).force_page_break_at(0));
    EXPECT_TRUE(ProposalTextEdits(*Editor->document()).force_page_break_at(position_of(*Editor, "End")));
    EXPECT_TRUE(has_break_before(block_with_text(*Editor, "End")));
}

// ---------------------------------------------------------------------------------------
// Section regeneration

TEST(EditorRegeneration, PinnedContentComesBackBehindTheNewBody) {
    const QString Image = QStringLiteral("<img src=\"") + png_data_uri() + QStringLiteral("\">");
    const QString Next = QStringLiteral("<h2>Next</h2><p>After.</p>");
    // What is kept comes back behind the new body by kind and not in its old order: tables, then
    // images, then links. Of the sentence around a link just the linked words return. Extra HTML
    // is used when nothing was kept and dropped otherwise, so "Fresh chart" is missing beside the
    // writer's table.
    const struct {
        const char* Name;
        QString Body;
        QString Extra;
        QStringList Outline;
    } Cases[] = {
        {"prose, table, image, link",
         "<p>Old prose.</p>" + WRITER_TABLE + "<p>More prose.</p><p>" + Image +
             "</p><p>See <a href=\"https://example.org/annex\">the annex</a> for details.</p>",
         QString(),
         {"h1 Goals", "p " + AI_BANNER_PREFIX + " \u2014 edit freely, it's normal text now", "p New draft.", "p",
          "table Writer..table", "p", "img", "p", "p the annex", "h2 Next", "p After."}},
        {"image before table comes after it",
         "<p>" + Image + "</p>" + WRITER_TABLE,
         QString(),
         {"h1 Goals", "p " + AI_BANNER_PREFIX + " \u2014 edit freely, it's normal text now", "p New draft.", "p",
          "table Writer..table", "p", "img", "h2 Next", "p After."}},
        {"pinned content wins over extras",
         WRITER_TABLE,
         "<p>Fresh chart</p>",
         {"h1 Goals", "p " + AI_BANNER_PREFIX + " \u2014 edit freely, it's normal text now", "p New draft.", "p",
          "table Writer..table", "p", "h2 Next", "p After."}},
        {"extras when nothing is pinned",
         "<p>Old prose.</p><p><a name=\"keep\">named</a></p>",
         "<p>Fresh chart</p>",
         {"h1 Goals", "p " + AI_BANNER_PREFIX + " \u2014 edit freely, it's normal text now", "p New draft.",
          "p Fresh chart", "h2 Next", "p After."}},
        {"nested table comes back whole",
         "<p>Old.</p><table><tr><td>outer<table><tr><td>inner</td></tr></table>after</td><td>end</td></tr></table>",
         QString(),
         {"h1 Goals", "p " + AI_BANNER_PREFIX + " \u2014 edit freely, it's normal text now", "p New draft.", "p",
          "table outer..end{nested}", "p", "h2 Next", "p After."}},
    };
    for (const auto& Case : Cases) {
        auto Editor = editor_with(QStringLiteral("<h1>Goals</h1>") + Case.Body + Next);
        // The section ends where the next heading starts. The position is read before the call,
        // while it still fits the text.
        const int End = position_of(*Editor, "Next");
        EXPECT_TRUE(ProposalTextEdits(*Editor->document())
                        .replace_section_body(0, End, QStringLiteral("New draft."), true, Case.Extra))
            << Case.Name;
        EXPECT_EQ(outline(*Editor), Case.Outline) << Case.Name;
        // Removing text up to the start of a block can merge that block with the one before it.
        // The heading behind the section must come out with its own level and bold text.
        EXPECT_EQ(block_with_text(*Editor, "Next").blockFormat().headingLevel(), 2) << Case.Name;
        EXPECT_TRUE(is_bold(block_with_text(*Editor, "Next"))) << Case.Name;
    }
    // The nested table keeps its inner table and the text after it in the outer cell.
    auto Editor = editor_with(QStringLiteral("<h1>Goals</h1><table><tr><td>outer<table><tr><td>inner</td></tr>"
                                             "</table>after</td></tr></table>") +
                              Next);
    ProposalTextEdits(*Editor->document())
        .replace_section_body(0, position_of(*Editor, "Next"), QStringLiteral("Draft."));
    const QList<QTextTable*> Tables = tables_of(*Editor);
    ASSERT_EQ(Tables.size(), 1);
    ASSERT_EQ(Tables[0]->childFrames().size(), 1);
    // outline() reads the first paragraph of a cell, so it would miss text lost behind the inner
    // table. Here the whole outer cell is read: it has to start with "outer", contain "inner" and
    // end with "after".
    const QString Outer = cell_text(Tables[0]->cellAt(0, 0));
    EXPECT_TRUE(Outer.startsWith(QStringLiteral("outer")) && Outer.contains(QStringLiteral("inner")) &&
                Outer.endsWith(QStringLiteral("after")))
        << Outer.toStdString();
}

TEST(EditorRegeneration, SectionShapes) {
    // These are sections with little or nothing to replace. Back to back, the section ends right
    // where the next heading starts and the body needs a block of its own. An empty new body still
    // clears the old prose but leaves the writer's table.
    const struct {
        const char* Name;
        QString Html;
        QString Body;
        QStringList Outline;
    } Cases[] = {
        {"two headings back to back", "<h1>Goals</h1><h2>Next</h2>", "Draft.", {"h1 Goals", "p Draft.", "h2 Next"}},
        {"last section",
         "<h1>Risks</h1><h1>Goals</h1><p>Old one.</p><p>Old two.</p>",
         "Draft.",
         {"h1 Risks", "h1 Goals", "p Draft."}},
        {"heading is the last block", "<h1>Risks</h1><h1>Goals</h1>", "Draft.", {"h1 Risks", "h1 Goals", "p Draft."}},
        {"empty new body keeps pinned content",
         "<h1>Goals</h1><p>Old.</p>" + WRITER_TABLE,
         QString(),
         {"h1 Goals", "p", "table Writer..table", "p"}},
    };
    for (const auto& Case : Cases) {
        auto Editor = editor_with(Case.Html);
        const QTextBlock Goals = block_with_text(*Editor, "Goals");
        const QTextBlock Next = block_with_text(*Editor, "Next");
        // Without a following heading the end is the document's last position. "Risks" and "Goals"
        // with their separators count 12 characters, so the section runs from 6 to 11 and holds
        // nothing but its heading.
        const int End = Next.isValid() ? Next.position() : Editor->document()->characterCount() - 1;
        EXPECT_TRUE(ProposalTextEdits(*Editor->document()).replace_section_body(Goals.position(), End, Case.Body))
            << Case.Name;
        EXPECT_EQ(outline(*Editor), Case.Outline) << Case.Name;
    }
}

TEST(EditorRegeneration, PinnedContentQueryAndUndo) {
    // Both links and named anchors come from the a tag, but just those with an href count as
    // pinned. A section with nothing but names in it can be regenerated without keeping anything.
    const struct {
        const char* Name;
        QString Body;
        bool IsPinned;
    } Cases[] = {
        {"prose only", "<p>Text.</p>", false},
        {"named anchors only", "<p><a name=\"a1\">one</a> and <a name=\"a2\">two</a></p>", false},
        {"a link", "<p><a href=\"https://example.org\">site</a></p>", true},
        {"a table", WRITER_TABLE, true},
    };
    for (const auto& Case : Cases) {
        auto Editor = editor_with(QStringLiteral("<h1>Goals</h1>") + Case.Body + QStringLiteral("<h1>Next</h1>"));
        EXPECT_EQ(ProposalTextEdits(*Editor->document()).section_has_pinned_content(0, position_of(*Editor, "Next")),
                  Case.IsPinned)
            << Case.Name;
    }

    auto Editor = editor_with(QStringLiteral("<h1>Goals</h1><p>Old prose.</p>") + WRITER_TABLE +
                              QStringLiteral("<p>Tail.</p><h1>Next</h1>"));
    const QString Before = Editor->toHtml();
    ProposalTextEdits(*Editor->document())
        .replace_section_body(0, position_of(*Editor, "Next"), QStringLiteral("Draft."), true);
    Editor->undo();
    // The table is taken out and put back during the regeneration, so equal HTML after a single
    // undo shows that the removal, the new body and the table's return belong to one step.
    EXPECT_EQ(Editor->toHtml(), Before);
}

// ---------------------------------------------------------------------------------------
// Budget table

TEST(EditorBudget, LandsAtTheSectionsEndAndTagsOnlyItsOwnTables) {
    // The section has a writer's table in its middle, and a wide one follows in the next section.
    // The first checks that tagging skips other tables in the section, the second that it stops at
    // the section's end even for a table formatted like a budget.
    auto Editor = editor_with(QStringLiteral("<h1>Budget</h1><p>Costs are shown below.</p>") + WRITER_TABLE +
                              QStringLiteral("<p>Closing words.</p><h1>Annexes</h1>") + WIDE_WRITER_TABLE);
    insert_budget(*Editor, budget_html({"Staff"}));
    EXPECT_EQ(outline(*Editor), QStringList({"h1 Budget", "p Costs are shown below.", "table Writer..table", "p",
                                             "p Closing words.", "p", "table Category..40.0%", "p", "img",
                                             "p Grey slice: Unallocated 60.0% of total grant (1,500)", "h1 Annexes",
                                             "table Month..Spend", "p"}));
    EXPECT_EQ(block_with_text(*Editor, "Annexes").blockFormat().headingLevel(), 1);
    const QList<QTextTable*> Tables = tables_of(*Editor);
    // Fatal, because the tables are indexed below. In document order they are the writer's small
    // table, the new budget and the wide table under "Annexes".
    ASSERT_EQ(Tables.size(), 3);
    EXPECT_FALSE(Tables[0]->format().hasProperty(BUDGET_TABLE_PROPERTY));
    EXPECT_TRUE(Tables[1]->format().hasProperty(BUDGET_TABLE_PROPERTY));
    EXPECT_FALSE(Tables[2]->format().hasProperty(BUDGET_TABLE_PROPERTY));

    // One undo takes back the table together with its tag.
    Editor->undo();
    // Three tables were there before the undo, and the two written by the writer are left.
    EXPECT_EQ(tables_of(*Editor).size(), 2);
    EXPECT_FALSE(Editor->toPlainText().contains(QStringLiteral("Grey slice")));
}

TEST(EditorBudget, InsertingAgainReplacesTheWholeEarlierInsertion) {
    const QString Section = QStringLiteral("<h1>Budget</h1><p>Costs are shown below.</p>") + WRITER_TABLE +
                            QStringLiteral("<p>Closing words.</p><h1>Annexes</h1>") + WIDE_WRITER_TABLE;
    // Several tabs make the earlier insertion a run of titles and tables that has to go as a
    // whole. With IsReopened the document passes through HTML between insertions, so the earlier
    // tables are recognised without their tags.
    const struct {
        const char* Name;
        QStringList Tabs;
        bool IsChartIncluded;
        bool IsReopened;
    } Cases[] = {
        {"one tab", {"Budget"}, true, false},
        {"one tab, reopened", {"Budget"}, true, true},
        {"two tabs", {"Staff", "Travel"}, true, false},
        {"two tabs, reopened", {"Staff", "Travel"}, true, true},
        {"three tabs without chart, reopened", {"Staff", "Travel", "Kits"}, false, true},
    };
    for (const auto& Case : Cases) {
        auto Editor = editor_with(Section);
        const QString Html = budget_html(Case.Tabs, Case.IsChartIncluded);
        insert_budget(*Editor, Html);
        if (Case.IsReopened) {
            reopen(*Editor);
        }
        // The outline after the first insertion is the yardstick. Blank paragraphs count in it, so
        // an insertion that left one behind would fail even though its tables and texts were
        // right.
        const QStringList Once = outline(*Editor);
        // The second round replaces a budget that was itself a replacement, so anything that piles
        // up with each insertion has a chance to show.
        for (int Round = 0; Round < 2; ++Round) {
            insert_budget(*Editor, Html);
            EXPECT_EQ(outline(*Editor), Once) << Case.Name << " round " << Round;
            if (Case.IsReopened) {
                reopen(*Editor);
            }
        }
        EXPECT_EQ(Editor->toPlainText().count(QStringLiteral("Grey slice: ")), Case.IsChartIncluded ? 1 : 0)
            << Case.Name;
        // The two extra tables are the writer's, one in the section and one behind it. Three tabs
        // therefore give five tables, however often the budget was inserted.
        EXPECT_EQ(tables_of(*Editor).size(), Case.Tabs.size() + 2) << Case.Name;
        EXPECT_TRUE(Once.contains(QStringLiteral("table Writer..table"))) << Case.Name;
        EXPECT_TRUE(Once.contains(QStringLiteral("table Month..Spend"))) << Case.Name;
    }

    // The removal of the earlier insertion and the new one are one undo step.
    auto Editor = editor_with(Section);
    insert_budget(*Editor, budget_html({"Staff", "Travel"}));
    // The state after the first insertion, with two tabs. The second insertion has three, so the
    // documents differ and one undo has to bring back exactly the two-tab budget.
    const QString First = Editor->toHtml();
    insert_budget(*Editor, budget_html({"Staff", "Travel", "Kits"}));
    Editor->undo();
    EXPECT_EQ(Editor->toHtml(), First);
}

TEST(EditorBudget, AfterReopeningOnlyTheBuildersShapeIsReplaced) {
    const struct {
        const char* Name;
        QString Body;
        QStringList Outline;
    } Cases[] = {
        // A writer's table first in the section (neither tagged nor of the budget's shape)
        // stays; the budget goes to the section's end.
        {"writer's tables only",
         "<p>Intro.</p>" + WRITER_TABLE + WIDE_WRITER_TABLE,
         {"h1 Budget", "p Intro.", "table Writer..table", "p", "table Month..Spend", "p", "p", "table Category..40.0%",
          "p", "img", "h2 Notes"}},
        // An earlier budget after the writer's table is found by its shape and replaced in place.
        {"earlier budget behind a writer's table",
         "<p>Intro.</p>" + WRITER_TABLE + "<p>Between.</p>" +
             budget_html({"Old"}, true, false).replace("Old costs", "Old line") + "<p>After.</p>",
         {"h1 Budget", "p Intro.", "table Writer..table", "p", "p Between.", "p", "table Category..40.0%", "p", "img",
          "p After.", "h2 Notes"}},
    };
    for (const auto& Case : Cases) {
        // The body is loaded as HTML and not through insert_budget_table, so a budget in it starts
        // without a tag and can be found by its shape alone.
        auto Editor = editor_with(QStringLiteral("<h1>Budget</h1>") + Case.Body + QStringLiteral("<h2>Notes</h2>"));
        insert_budget(*Editor, budget_html({"Budget"}, true, false));
        EXPECT_EQ(outline(*Editor), Case.Outline) << Case.Name;
        // The old and the new budget look the same in the outline, since their first and last
        // cells are equal. The row renamed to "Old line" exists just in the old one, so its
        // absence shows that the table was replaced and not kept.
        EXPECT_FALSE(Editor->toPlainText().contains(QStringLiteral("Old line"))) << Case.Name;
    }
}

TEST(EditorBudget, WhatCountsAsTheChartBlock) {
    const QString Image = QStringLiteral("<img src=\"") + png_data_uri() + QStringLiteral("\">");
    const QString Table = budget_html({"Budget"}, false);
    // The chart belongs to the earlier budget if its image stands alone in a paragraph with
    // nothing but blank paragraphs between it and the table. Text in between or beside the image
    // keeps it. A caption goes just when it follows the chart directly, so the one behind "Note."
    // stays.
    const struct {
        const char* Name;
        QString AfterTable;
        QStringList Left;  // what stays of it after inserting again
    } Cases[] = {
        {"blank paragraphs then the chart go",
         "<p></p><p> </p><p>" + Image + "</p><p>Writer's note.</p>",
         {"p Writer's note."}},
        {"text between keeps the image", "<p>Writer's note.</p><p>" + Image + "</p>", {"p Writer's note.", "img"}},
        {"image beside text stays", "<p>" + Image + " Figure 1</p>", {"p \uFFFC Figure 1"}},
        {"caption after a writer's paragraph stays",
         "<p>" + Image + "</p><p>Note.</p><p>Grey slice: old</p>",
         {"p Note.", "p Grey slice: old"}},
        {"a visual of the store stays",
         "<p></p><p><img src=\"file:///nowhere/visuals/tmv-0123456789ab-2.png\" width=\"60\" height=\"40\"></p>",
         {"img"}},
    };
    for (const auto& Case : Cases) {
        auto Editor = editor_with(QStringLiteral("<h1>Budget</h1><p>Intro.</p>") + Table + Case.AfterTable +
                                  QStringLiteral("<h1>Next</h1>"));
        // The new budget comes without a chart, so an "img" in the outline can be nothing but the
        // old image that was kept.
        insert_budget(*Editor, budget_html({"Budget"}, false));
        QStringList Expected = {"h1 Budget", "p Intro.", "table Category..40.0%"};
        // The new table goes where the old one stood; what stays of the old follows it.
        Expected += Case.Left;
        Expected += QStringLiteral("h1 Next");
        QStringList Got = outline(*Editor);
        // Blank paragraphs are left out because this test is about which texts and images survive
        // and not about the spacing around them.
        Got.removeAll(QStringLiteral("p"));
        EXPECT_EQ(Got, Expected) << Case.Name;
    }
}

TEST(EditorBudget, PositionsAreClamped) {
    const struct {
        const char* Name;
        // The text is "Budget", a separator and 33 more characters, so the last position is 40. An
        // end of -1 becomes 0 and 100000 becomes 40; with a start of 40 and an end of 3 the later
        // one counts, and the table goes to 40.
        int Start, End;
    } Cases[] = {{"start below 0", -10, -1}, {"end past the last position", 0, 100000}, {"end before start", 40, 3}};
    for (const auto& Case : Cases) {
        auto Editor = editor_with(QStringLiteral("<h1>Budget</h1><p>Costs are shown below in a table.</p>"));
        const int Last = Editor->document()->characterCount() - 1;
        EXPECT_TRUE(ProposalTextEdits(*Editor->document())
                        .insert_budget_table(Case.Start, Case.End, budget_html({"Budget"}, false)))
            << Case.Name;
        const QTextTable* Table = tables_of(*Editor).value(0);
        ASSERT_NE(Table, nullptr) << Case.Name;
        // Works out the same clamping on its own: the later of start and end, held between 0 and
        // the last position. An end past Last is handled first and gives Last.
        const int Expected = Case.End > Last ? Last : std::clamp(std::max(Case.End, Case.Start), 0, Last);
        // The table went into a fresh block at the clamped end: everything before it is the
        // text up to that point.
        QTextCursor Before(Editor->document());
        // firstPosition() lies inside the first cell. One less is the place right in front of the
        // table, so the selection covers what precedes it without reaching into the table.
        Before.setPosition(Table->firstPosition() - 1, QTextCursor::KeepAnchor);
        // Separators are removed because the fresh block adds one. The joined text has 39
        // characters, so left(40) returns the whole of it, which matches a table put at the last
        // position.
        EXPECT_EQ(Before.selectedText().remove(QChar::ParagraphSeparator).size(),
                  QStringLiteral("BudgetCosts are shown below in a table.").left(Expected).size())
            << Case.Name;
    }
}

TEST(EditorBudget, TheFixturesCostingTableStaysAndTheProseKeepsItsParagraphs) {
    auto Editor = editor_with();
    const Proposal Record = proposal_fixture::five_page_proposal(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
    Editor->setHtml(Record.ContentHtml);
    // The heading and the document's end are looked up at each call, since reopening and inserting
    // move them. The assertion leaves just the lambda, so a missing heading is reported without
    // stopping the test.
    const auto insert = [&Editor] {
        const QTextBlock Heading = block_with_text(*Editor, "4. Budget");
        ASSERT_TRUE(Heading.isValid());
        ProposalTextEdits(*Editor->document())
            .insert_budget_table(Heading.position(), Editor->document()->characterCount() - 1, budget_html({"Budget"}));
    };
    // The writer's costing table (full width, spacing 0, padding 6, a Total row last, but
    // its own header) is not a budget of the builder's: the budget goes to the section's end.
    insert();
    // Taken before the first reopening, so the rounds below also show that a budget found by its
    // shape is replaced at the same place as one just inserted.
    const QStringList Once = outline(*Editor);
    for (int Round = 0; Round < 2; ++Round) {
        reopen(*Editor);
        insert();
        EXPECT_EQ(outline(*Editor), Once) << "round " << Round;
    }
    const qsizetype At = Once.indexOf(QStringLiteral("h1 4. Budget"));
    ASSERT_GE(At, 0);
    QStringList Section = Once.mid(At + 1);
    Section.removeAll(QStringLiteral("p"));
    // Fatal, because the checks below index from both ends: the first two entries, the last three
    // and the one before those. Blank paragraphs were removed above so that these places do not
    // depend on spacing.
    ASSERT_GE(Section.size(), 5);
    EXPECT_TRUE(Section[0].startsWith(QStringLiteral("p The budget covers three years.")));
    EXPECT_TRUE(Section[1].startsWith(QStringLiteral("table Item.."))) << Section.join("|").toStdString();
    // The new budget closes the section as table, chart and caption, with the writer's last
    // paragraph still right in front of it.
    EXPECT_EQ(Section.mid(Section.size() - 3),
              QStringList({"table Category..40.0%", "img", "p Grey slice: Unallocated 60.0% of total grant (1,500)"}));
    EXPECT_TRUE(Section[Section.size() - 4].startsWith(QStringLiteral("p Funds will be held")));
    // One is the writer's costing table and the other the budget, which has been inserted three
    // times by now.
    EXPECT_EQ(tables_of(*Editor).size(), 2);
    // The paragraph before the replaced budget keeps its own block format.
    QTextBlock Funds = block_with_text(*Editor, "4. Budget");
    // Searches by the start of the text because block_with_text needs the complete paragraph. The
    // walk begins at the section's heading, so an equal beginning earlier in the document is not
    // picked up.
    while (Funds.isValid() && !Funds.text().startsWith(QStringLiteral("Funds will be held"))) {
        Funds = Funds.next();
    }
    ASSERT_TRUE(Funds.isValid());
    EXPECT_EQ(Funds.blockFormat().bottomMargin(), 10);
}
