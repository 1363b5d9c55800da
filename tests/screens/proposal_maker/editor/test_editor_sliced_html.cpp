#include <gtest/gtest.h>
#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QThreadPool>
#include <functional>
#include <memory>

#include "services/document/sliced_html.h"
#include "tests/support/proposal_in_editor.h"
#include "tests/support/qt_message_capture.h"

// The stored HTML written a slice at a time reads exactly as Qt writes the whole document,
// over the proposals the program stores and the shapes editing leaves behind, at slices of
// every size; and an edit between two slices is in the HTML the writer gives.

namespace {

const QString DATA_DIR = QStringLiteral(TALLOWMERE_TEST_DATA_DIR);

QString sliced(const QTextDocument& Document, int Units, int Characters = SlicedHtmlWriter::SLICE_CHARACTERS) {
    SlicedHtmlWriter Writer(Document, Units, Characters);
    int Steps = 0;
    // A deadline already passed: one slice per step.
    while (!Writer.step(QDeadlineTimer(0))) {
        if (++Steps > 1000000) {
            ADD_FAILURE() << "the writer never ended";
            return {};
        }
    }
    return Writer.take_html();
}

// The first place two texts differ, with what each has there.
std::string first_difference(const QString& Want, const QString& Got) {
    qsizetype At = 0;
    while (At < Want.size() && At < Got.size() && Want[At] == Got[At]) {
        ++At;
    }
    const qsizetype From = std::max<qsizetype>(At - 120, 0);
    return "at " + std::to_string(At) + "\nwanted: " + Want.mid(From, 240).toStdString() +
           "\n   got: " + Got.mid(From, 240).toStdString();
}

// A proposal opened in the editor as the maker opens it: printed type, margins, root frame.
struct EditorDocument {
    std::unique_ptr<ProposalEditor> Editor = std::make_unique<ProposalEditor>();
    explicit EditorDocument(const QString& Html) {
        Proposal Record = proposal_fixture::five_page_proposal(DATA_DIR);
        Record.ContentHtml = Html;
        proposal_fixture::open_in_editor(*Editor, Record);
    }
};

// Writes a list of Items after the caret, and returns it.
QTextList* write_list(QTextCursor& Cursor, const QStringList& Items, QTextListFormat::Style Style) {
    Cursor.insertBlock();
    QTextList* List = Cursor.insertList(Style);
    Cursor.insertText(Items.first());
    for (qsizetype Index = 1; Index < Items.size(); ++Index) {
        Cursor.insertBlock();
        Cursor.insertText(Items[Index]);
    }
    return List;
}

struct Shape {
    const char* Name;
    std::function<void(QTextDocument&)> Make;
};

// What writers and the program leave in a proposal beside paragraphs and headings.
const std::vector<Shape>& edited_shapes() {
    static const std::vector<Shape> Shapes{
        {"a list whose middle item was taken out of it",
         [](QTextDocument& Document) {
             QTextCursor Cursor(&Document);
             Cursor.movePosition(QTextCursor::End);
             QTextList* List = write_list(Cursor,
                                          {"Baseline survey of 12 villages", "Training of 24 pump mechanics",
                                           "Handover to water committees", "Quarterly water tests", "End-line survey"},
                                          QTextListFormat::ListDecimal);
             List->remove(List->item(2));
             Cursor.insertBlock(QTextBlockFormat());
             Cursor.insertText(QStringLiteral("Budget notes follow."));
         }},
        {"nested lists and a checklist",
         [](QTextDocument& Document) {
             QTextCursor Cursor(&Document);
             Cursor.movePosition(QTextCursor::End);
             write_list(Cursor, {"Objective 1: safe water", "Objective 2: hygiene"}, QTextListFormat::ListDisc);
             QTextListFormat Inner;
             Inner.setStyle(QTextListFormat::ListCircle);
             Inner.setIndent(2);
             Cursor.insertBlock();
             Cursor.createList(Inner);
             Cursor.insertText(QStringLiteral("Activity 2.1: school sessions in Odia"));
             Cursor.insertBlock();
             Cursor.insertText(QStringLiteral("Activity 2.2: \u0936\u093f\u0915\u094d\u0937\u093e kits"));
             QTextBlockFormat Checked;
             Checked.setMarker(QTextBlockFormat::MarkerType::Checked);
             Cursor.insertBlock(Checked);
             Cursor.insertText(QStringLiteral("Registration certificate attached"));
         }},
        {"a table at the very start and empty lines after tables",
         [](QTextDocument& Document) {
             QTextCursor Cursor(&Document);
             Cursor.insertTable(2, 3);
             Cursor.insertText(QStringLiteral("Item"));
             QTextCursor End(&Document);
             End.movePosition(QTextCursor::End);
             End.insertTable(1, 2);
             End.insertText(QStringLiteral("Total \u20b9 4,80,000"));
             End.movePosition(QTextCursor::End);
             End.insertBlock();
             End.insertBlock();
         }},
        {"page breaks, a rule, an anchor and a coloured page",
         [](QTextDocument& Document) {
             QTextCursor Cursor(&Document);
             Cursor.movePosition(QTextCursor::End);
             QTextBlockFormat Break;
             Break.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
             Cursor.insertBlock(Break);
             Cursor.insertHtml(
                 QStringLiteral("<a name=\"annex\"></a><b>Annex 1</b> <i>Letters of support</i><hr/>"
                                "<p style=\"text-indent:20px\">From the Gram Panchayat.</p>"));
             QTextFrameFormat Root = Document.rootFrame()->frameFormat();
             Root.setBackground(QColor("#fffdf5"));
             Document.rootFrame()->setFrameFormat(Root);
             Document.setMetaInformation(QTextDocument::DocumentTitle, QStringLiteral("Clean Water & Hygiene"));
         }},
        {"the printed margins set on the root frame alone",
         [](QTextDocument& Document) {
             QTextFrameFormat Root;
             Root.setTopMargin(94.4882);
             Root.setBottomMargin(155.155);
             Root.setLeftMargin(94);
             Root.setRightMargin(96);
             Document.rootFrame()->setFrameFormat(Root);
         }},
    };
    return Shapes;
}

}  // namespace

TEST(SlicedHtml, StoredProposalsReadAsQtWritesThemWhole) {
    const QString FivePages = proposal_fixture::five_page_proposal(DATA_DIR).ContentHtml;
    const std::vector<std::pair<const char*, QString>> Proposals{
        {"five pages", FivePages},
        {"sections over and over", proposal_fixture::long_proposal_html(FivePages, 4)},
        {"numbered sections with pictures", proposal_fixture::numbered_long_html(DATA_DIR, 3)},
    };
    for (const auto& [Name, Html] : Proposals) {
        const EditorDocument Open(Html);
        const QTextDocument& Document = *Open.Editor->document();
        const QString Whole = Document.toHtml();
        for (const int Units : {1, 3, SlicedHtmlWriter::SLICE_UNITS, 100000}) {
            const QString Sliced = sliced(Document, Units);
            EXPECT_TRUE(Sliced == Whole) << Name << ", slices of " << Units << ": " << first_difference(Whole, Sliced);
        }
        EXPECT_TRUE(sliced(Document, 100000, 200) == Whole) << Name << ", slices of 200 characters";
    }
}

TEST(SlicedHtml, WhatEditingLeavesReadsAsQtWritesItWhole) {
    for (const Shape& Each : edited_shapes()) {
        for (const bool IsInTheEditor : {false, true}) {
            const EditorDocument Open(proposal_fixture::five_page_proposal(DATA_DIR).ContentHtml);
            QTextDocument Plain;
            Plain.setHtml(QStringLiteral("<p>Asha Foundation</p><p>Pune</p>"));
            QTextDocument& Document = IsInTheEditor ? *Open.Editor->document() : Plain;
            Each.Make(Document);
            const QString Whole = Document.toHtml();
            for (const int Units : {1, 2, 5}) {
                const QString Sliced = sliced(Document, Units);
                EXPECT_TRUE(Sliced == Whole) << Each.Name << (IsInTheEditor ? " in the editor" : "") << ", slices of "
                                             << Units << ": " << first_difference(Whole, Sliced);
            }
        }
    }
    QTextDocument Empty;
    EXPECT_EQ(sliced(Empty, 1), Empty.toHtml());
}

TEST(SlicedHtml, AnEditBetweenSlicesIsInTheHtmlItGives) {
    const EditorDocument Open(
        proposal_fixture::long_proposal_html(proposal_fixture::five_page_proposal(DATA_DIR).ContentHtml, 3));
    QTextDocument& Document = *Open.Editor->document();
    SlicedHtmlWriter Writer(Document, 2);
    ASSERT_FALSE(Writer.step(QDeadlineTimer(0)));
    ASSERT_FALSE(Writer.step(QDeadlineTimer(0)));
    // Typed into a block the writer has already passed, then a format change further on.
    QTextCursor Typed(Document.findBlockByNumber(1));
    Typed.insertText(QStringLiteral("Revised: "));
    QTextCursor Bold(Document.lastBlock());
    Bold.select(QTextCursor::BlockUnderCursor);
    QTextCharFormat Strong;
    Strong.setFontWeight(QFont::Bold);
    Bold.mergeCharFormat(Strong);
    while (!Writer.step(QDeadlineTimer(0))) {
    }
    EXPECT_EQ(Writer.restarts(), 1);
    const QString Html = Writer.take_html();
    EXPECT_TRUE(Html == Document.toHtml()) << first_difference(Document.toHtml(), Html);
    EXPECT_TRUE(Html.contains(QStringLiteral("Revised: ")));
}

// A long table is one unit of a slice: the step that meets it copies it out and leaves Qt's
// writing of it to a worker, returning at once; the HTML still reads as Qt writes the whole,
// also when the text is edited while the table is written elsewhere.
TEST(SlicedHtml, ALongTableIsWrittenOnAWorkerAndReadsAsQtWritesTheWhole) {
    for (const bool IsEditedMeanwhile : {false, true}) {
        const EditorDocument Open(proposal_fixture::five_page_proposal(DATA_DIR).ContentHtml);
        QTextDocument& Document = *Open.Editor->document();
        QTextCursor Contents(Document.findBlockByNumber(2));
        QTextTableFormat Format;
        Format.setCellPadding(2);
        // One edit: the editor lays the table out once.
        Contents.beginEditBlock();
        QTextTable* Table = Contents.insertTable(400, 2, Format);
        for (int Row = 0; Row < Table->rows(); ++Row) {
            Table->cellAt(Row, 0).firstCursorPosition().insertText(
                QStringLiteral("%1. Strengthening village water committees").arg(Row + 1));
            Table->cellAt(Row, 1).firstCursorPosition().insertText(QString::number(Row / 3 + 2));
        }
        Contents.endEditBlock();
        SlicedHtmlWriter Writer(Document, 1000000, 400);
        bool IsMetElsewhere = false;
        int Steps = 0;
        while (!Writer.step(QDeadlineTimer(0)) && ++Steps < 10000000) {
            if (Writer.is_writing_elsewhere() && !IsMetElsewhere) {
                IsMetElsewhere = true;
                if (IsEditedMeanwhile) {
                    QTextCursor Typed(Document.findBlockByNumber(0));
                    Typed.insertText(QStringLiteral("Revised: "));
                }
            }
        }
        EXPECT_TRUE(IsMetElsewhere);
        EXPECT_EQ(Writer.restarts(), IsEditedMeanwhile ? 1 : 0);
        const QString Html = Writer.take_html();
        EXPECT_TRUE(Html == Document.toHtml()) << first_difference(Document.toHtml(), Html);
        EXPECT_EQ(Html.contains(QStringLiteral("Revised: ")), IsEditedMeanwhile);
    }
}

// One paragraph of many slices is written on a worker too: the worker's copy is its own, and
// nothing it does reaches the page's document on the GUI thread (Qt says so when it does).
TEST(SlicedHtml, ALongParagraphWrittenOnAWorkerLeavesThePagesDocumentAlone) {
    const EditorDocument Open(proposal_fixture::five_page_proposal(DATA_DIR).ContentHtml);
    QTextDocument& Document = *Open.Editor->document();
    QTextCursor(Document.findBlockByNumber(2)).insertText(QStringLiteral("water ").repeated(10000));
    const QtMessageCapture Messages;
    SlicedHtmlWriter Writer(Document, 1000000, 400);
    bool IsMetElsewhere = false;
    int Steps = 0;
    while (!Writer.step(QDeadlineTimer(0)) && ++Steps < 10000000) {
        IsMetElsewhere = IsMetElsewhere || Writer.is_writing_elsewhere();
    }
    EXPECT_TRUE(IsMetElsewhere);
    EXPECT_TRUE(Messages.messages().isEmpty()) << Messages.text().toStdString();
    const QString Html = Writer.take_html();
    EXPECT_TRUE(Html == Document.toHtml()) << first_difference(Document.toHtml(), Html);
}

// The worker that writes a long slice is not one of the process's shared pool, whose threads
// Qt's painting on the GUI thread hands its fills to and waits for: with that pool's only
// thread busy (a machine of one core, or Qt's own work), the slice is still written.
TEST(SlicedHtml, ALongSliceIsWrittenWhileTheSharedPoolIsBusy) {
    const EditorDocument Open(proposal_fixture::five_page_proposal(DATA_DIR).ContentHtml);
    QTextDocument& Document = *Open.Editor->document();
    QTextCursor(Document.findBlockByNumber(2)).insertText(QStringLiteral("water ").repeated(10000));
    QThreadPool& Shared = *QThreadPool::globalInstance();
    const int SharedThreads = Shared.maxThreadCount();
    Shared.setMaxThreadCount(1);
    QSemaphore Busy;
    QSemaphore Gate;
    Shared.start([&] {
        Busy.release();
        Gate.acquire();
    });
    Busy.acquire();
    const auto Released = qScopeGuard([&] {
        Gate.release();
        Shared.waitForDone();
        Shared.setMaxThreadCount(SharedThreads);
    });

    SlicedHtmlWriter Writer(Document, 1000000, 400);
    bool IsMetElsewhere = false;
    const QDeadlineTimer Limit(10000);
    bool IsDone = false;
    while (!IsDone && !Limit.hasExpired()) {
        IsDone = Writer.step(QDeadlineTimer(0));
        IsMetElsewhere = IsMetElsewhere || Writer.is_writing_elsewhere();
    }
    EXPECT_TRUE(IsMetElsewhere);
    ASSERT_TRUE(IsDone) << "the slice waited for the shared pool";
    const QString Html = Writer.take_html();
    EXPECT_TRUE(Html == Document.toHtml()) << first_difference(Document.toHtml(), Html);
}

// While an import lands, its sections keep arriving at the page's end between two steps: the
// slices already written stay, and the writer goes on from the first one not written yet. An
// edit that reaches a written slice (a list begun there gets an item further on, text typed
// into it) makes it start over. Either way the HTML is Qt's whole HTML of the page as it ends.
TEST(SlicedHtml, EditsFurtherOnLeaveTheSlicesWrittenAndReadAsQtWritesTheWhole) {
    struct Edit {
        const char* Name;
        std::function<void(QTextDocument&, int)> Make;
        bool IsStartOver;
    };
    // A list among the first blocks, for the edit that reaches it.
    QTextList* EarlyList = nullptr;
    const auto at_end = [](QTextDocument& Document) {
        QTextCursor Cursor(&Document);
        Cursor.movePosition(QTextCursor::End);
        return Cursor;
    };
    const std::vector<Edit> Edits{
        {"a section lands at the end",
         [&](QTextDocument& Document, int Step) {
             QTextCursor Cursor = at_end(Document);
             QTextBlockFormat Heading;
             Heading.setHeadingLevel(2);
             Cursor.insertBlock(Heading);
             Cursor.insertText(QStringLiteral("%1. Monitoring and evaluation").arg(Step + 4));
             Cursor.insertBlock(QTextBlockFormat());
             Cursor.insertText(
                 QStringLiteral("Water tests in each of the 12 villages every quarter, with the "
                                "results read out at the gram sabha."));
         },
         false},
        {"the last paragraph is made bold, then a table and a list follow it",
         [&](QTextDocument& Document, int Step) {
             QTextCursor Cursor = at_end(Document);
             if (Step % 3 == 0) {
                 Cursor.select(QTextCursor::BlockUnderCursor);
                 QTextCharFormat Strong;
                 Strong.setFontWeight(QFont::Bold);
                 Cursor.mergeCharFormat(Strong);
             } else if (Step % 3 == 1) {
                 Cursor.insertTable(2, 2);
                 Cursor.insertText(QStringLiteral("Hand pumps \u20b9 1,20,000"));
             } else {
                 write_list(Cursor, {"Baseline survey", "End-line survey"}, QTextListFormat::ListDecimal);
             }
         },
         false},
        {"a list begun in the first slices gets an item at the end, then it is restyled",
         [&](QTextDocument& Document, int Step) {
             if (Step == 1) {
                 QTextCursor Cursor = at_end(Document);
                 Cursor.insertBlock();
                 Cursor.insertText(QStringLiteral("Follow-up visit in the monsoon"));
                 EarlyList->add(Cursor.block());
             } else if (Step == 0) {
                 QTextListFormat Restyled = EarlyList->format();
                 Restyled.setStyle(QTextListFormat::ListSquare);
                 EarlyList->setFormat(Restyled);
             }
         },
         true},
        {"a word typed into the first paragraph",
         [](QTextDocument& Document, int) { QTextCursor(&Document).insertText(QStringLiteral("Revised ")); }, true},
    };
    const QString FivePages = proposal_fixture::five_page_proposal(DATA_DIR).ContentHtml;
    for (const Edit& Each : Edits) {
        const EditorDocument Open(proposal_fixture::long_proposal_html(FivePages, 3));
        QTextDocument& Document = *Open.Editor->document();
        QTextCursor Top(Document.firstBlock());
        Top.movePosition(QTextCursor::EndOfBlock);
        EarlyList = write_list(Top, {"Objective 1: safe water", "Objective 2: hygiene"}, QTextListFormat::ListDisc);
        SlicedHtmlWriter Writer(Document, 3);
        int Step = 0;
        bool IsDone = false;
        // An edit before every step, as the import's results land one a turn.
        for (; Step < 12 && !IsDone; ++Step) {
            IsDone = Writer.step(QDeadlineTimer(0));
            if (!IsDone) {
                Each.Make(Document, Step);
            }
        }
        while (!IsDone) {
            IsDone = Writer.step(QDeadlineTimer(0));
        }
        if (!Each.IsStartOver) {
            EXPECT_EQ(Step, 12) << Each.Name << ": the writer ended before the edits did";
        }
        EXPECT_EQ(Writer.restarts() > 0, Each.IsStartOver) << Each.Name;
        const QString Html = Writer.take_html();
        EXPECT_TRUE(Html == Document.toHtml()) << Each.Name << ": " << first_difference(Document.toHtml(), Html);
    }
}

// An edit of the slices already written takes the writer back only to the last slice that
// begins at or before it, wherever among the blocks it lands (so also at a slice's own first
// position, and just before it): the slices before stay written, and the HTML still reads as
// Qt writes the whole. An edit before every slice starts over; one after them all keeps them.
TEST(SlicedHtml, AnEditOfTheWrittenSlicesGoesBackOnlyToTheSliceItFallsIn) {
    struct Edit {
        const char* Name;
        std::function<void(QTextDocument&, int)> Make;
    };
    const std::vector<Edit> Edits{
        {"a word typed at the block's start",
         [](QTextDocument& Document, int Block) {
             QTextCursor(Document.findBlockByNumber(Block)).insertText(QStringLiteral("Revised "));
         }},
        {"the block joined to the one before",
         [](QTextDocument& Document, int Block) {
             QTextCursor(Document.findBlockByNumber(Block)).deletePreviousChar();
         }},
        {"the block and the next made a list",
         [](QTextDocument& Document, int Block) {
             QTextCursor Cursor(Document.findBlockByNumber(Block));
             Cursor.setPosition(Document.findBlockByNumber(Block + 1).position(), QTextCursor::KeepAnchor);
             Cursor.createList(QTextListFormat::ListDecimal);
         }},
        {"a table put in before the block",
         [](QTextDocument& Document, int Block) {
             QTextCursor Cursor(Document.findBlockByNumber(Block));
             Cursor.insertTable(2, 2);
             Cursor.insertText(QStringLiteral("Hand pumps \u20b9 1,20,000"));
         }},
        {"the block and the six after it taken out",
         [](QTextDocument& Document, int Block) {
             QTextCursor Cursor(Document.findBlockByNumber(Block));
             Cursor.setPosition(Document.findBlockByNumber(Block + 6).position(), QTextCursor::KeepAnchor);
             Cursor.removeSelectedText();
         }},
    };
    const EditorDocument Open(
        proposal_fixture::long_proposal_html(proposal_fixture::five_page_proposal(DATA_DIR).ContentHtml, 2));
    constexpr int UNITS = 3;
    // A copy of the page with a layout of its own, as the editor's: Qt tells its edits only then.
    const auto copy_of_page = [&Open] {
        std::unique_ptr<QTextDocument> Copy(Open.Editor->document()->clone());
        Copy->documentLayout();
        return Copy;
    };
    const auto slices_of = [](const QTextDocument& Document) {
        SlicedHtmlWriter Writer(Document, UNITS);
        while (!Writer.step(QDeadlineTimer(0))) {
        }
        return Writer.slices_written();
    };
    for (const Edit& Each : Edits) {
        for (int Block = 12; Block < 30; ++Block) {
            const std::unique_ptr<QTextDocument> Document = copy_of_page();
            SlicedHtmlWriter Writer(*Document, UNITS);
            // One slice a step; a slice holds at least one block a unit, so the edited
            // blocks are among the slices written.
            const int Written = (Block + 8) / UNITS + 2;
            while (Writer.slices_written() < Written) {
                ASSERT_FALSE(Writer.step(QDeadlineTimer(0))) << Each.Name << " at block " << Block;
            }
            Each.Make(*Document, Block);
            while (!Writer.step(QDeadlineTimer(0))) {
            }
            const QString Html = Writer.take_html();
            ASSERT_TRUE(Html == Document->toHtml())
                << Each.Name << " at block " << Block << ": " << first_difference(Document->toHtml(), Html);
            EXPECT_EQ(Writer.restarts(), 1) << Each.Name << " at block " << Block;
            // Started over, it would write every slice of the edited page after those written.
            EXPECT_LT(Writer.slices_written(), Written + slices_of(*Document))
                << Each.Name << " at block " << Block << ": the slices before the edit were written again";
        }
    }
    // Before every slice, and after them all.
    for (const bool IsBefore : {true, false}) {
        const std::unique_ptr<QTextDocument> Document = copy_of_page();
        SlicedHtmlWriter Writer(*Document, UNITS);
        for (int Step = 0; Step < 6; ++Step) {
            ASSERT_FALSE(Writer.step(QDeadlineTimer(0)));
        }
        QTextCursor Cursor(Document.get());
        if (!IsBefore) {
            Cursor.movePosition(QTextCursor::End);
        }
        Cursor.insertText(QStringLiteral("Revised "));
        while (!Writer.step(QDeadlineTimer(0))) {
        }
        const QString Html = Writer.take_html();
        EXPECT_TRUE(Html == Document->toHtml()) << first_difference(Document->toHtml(), Html);
        EXPECT_EQ(Writer.restarts(), IsBefore ? 1 : 0);
        EXPECT_EQ(Writer.slices_written(), slices_of(*Document) + (IsBefore ? 6 : 0));
    }
}

namespace {

// The blocks of Document its layout has given lines to.
int laid_out_blocks(const QTextDocument& Document) {
    int Count = 0;
    for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next()) {
        Count += Block.layout() != nullptr && Block.layout()->lineCount() > 0 ? 1 : 0;
    }
    return Count;
}

}  // namespace

// A page whose layout has not yet reached the slices ahead (a long page just landed, which the
// editor lays out in steps of its own): the writer waits for it rather than making it catch up
// in one turn, goes on as it comes, and still ends, and reads as Qt writes the whole, where the
// layout never comes.
TEST(SlicedHtml, SlicesWaitForThePagesLayoutRatherThanLayingItOutInOneGo) {
    for (const bool IsLaidOutLater : {true, false}) {
        SCOPED_TRACE(IsLaidOutLater ? "the layout comes" : "the layout never comes");
        QTextDocument Document;
        Document.setTextWidth(500);
        Document.documentLayout();
        QString Html;
        for (int Index = 0; Index < 400; ++Index) {
            Html += QStringLiteral("<p>Paragraph %1 says what the mentors did in the hill villages.</p>").arg(Index);
        }
        Document.setHtml(Html);
        const int LaidOut = laid_out_blocks(Document);
        ASSERT_LT(LaidOut, 100) << "the layout has run ahead of the page's first steps";
        SlicedHtmlWriter Writer(Document, 8);
        for (int Step = 0; Step < 200; ++Step) {
            ASSERT_FALSE(Writer.step(QDeadlineTimer(0)));
        }
        EXPECT_EQ(laid_out_blocks(Document), LaidOut) << "a slice made the layout catch up";
        if (IsLaidOutLater) {
            Document.documentLayout()->blockBoundingRect(Document.lastBlock());
        }
        int Steps = 0;
        while (!Writer.step(QDeadlineTimer(0))) {
            ASSERT_LT(++Steps, 1000000) << "the writer never ended";
        }
        const QString Written = Writer.take_html();
        EXPECT_TRUE(Written == Document.toHtml()) << first_difference(Document.toHtml(), Written);
    }
}

// A page whose layout does not move on by itself (no view shows it, or its layout is held),
// laid out again from the top while the writer is halfway down it (a new page size, or the
// editor's own relayout after a restyle): once the writer has waited for it, it lays the page
// out a short piece a step rather than making the layout catch up to the next slice at once,
// and ends with the HTML as Qt writes the whole. The same where the layout lays nothing out
// when asked, and with no layout at all.
TEST(SlicedHtml, APageLaidOutAgainBehindTheWriterIsWrittenInStepsThatEachLayOutLittle) {
    struct Page {
        const char* Name;
        // Null: the page has no layout.
        std::function<void(QTextDocument&)> Size;
        bool IsHeld = false;
    };
    const std::vector<Page> Pages{
        {"a printed page size", [](QTextDocument& Document) { Document.setPageSize(QSizeF(595, 842)); }},
        {"a text width", [](QTextDocument& Document) { Document.setTextWidth(500); }},
        {"a layout held", [](QTextDocument& Document) { Document.setTextWidth(500); }, true},
        {"no layout", {}},
    };
    constexpr int PARAGRAPHS = 3000;
    QString Html;
    for (int Index = 0; Index < PARAGRAPHS; ++Index) {
        Html += QStringLiteral(
                    "<p>Paragraph %1 says what the mentors did in the hill villages, and what the water "
                    "committees asked of them in return.</p>")
                    .arg(Index);
    }
    for (const Page& Each : Pages) {
        SCOPED_TRACE(Each.Name);
        QTextDocument Document;
        if (Each.Size) {
            Each.Size(Document);
            Document.documentLayout();
        }
        Document.setHtml(Html);
        if (Each.Size) {
            Document.documentLayout()->blockBoundingRect(Document.findBlockByNumber(PARAGRAPHS / 2));
        }
        SlicedHtmlWriter Writer(Document, 8);
        // One slice a step, as far as the layout has come: about half the page.
        for (int Step = 0; Step < PARAGRAPHS / 16; ++Step) {
            ASSERT_FALSE(Writer.step(QDeadlineTimer(0)));
        }
        if (Each.Size) {
            Each.Size(Document);
        }
        if (Each.IsHeld) {
            Document.setLayoutEnabled(false);
        }
        ASSERT_LT(laid_out_blocks(Document), 300) << "the page was not laid out again from the top";
        int MostLaidOut = 0;
        int Steps = 0;
        for (bool IsDone = false; !IsDone;) {
            const int Before = laid_out_blocks(Document);
            IsDone = Writer.step(QDeadlineTimer(0));
            MostLaidOut = std::max(MostLaidOut, laid_out_blocks(Document) - Before);
            ASSERT_LT(++Steps, 1000000) << "the writer never ended";
        }
        EXPECT_LE(MostLaidOut, 300) << "a step made the layout catch up";
        EXPECT_EQ(Writer.restarts(), 0);
        const QString Written = Writer.take_html();
        EXPECT_TRUE(Written == Document.toHtml()) << first_difference(Document.toHtml(), Written);
    }
}

namespace {

// The whole page as its layout paints it.
QImage painted(const QTextDocument& Document) {
    QAbstractTextDocumentLayout* Layout = Document.documentLayout();
    const QSizeF Size = Layout->documentSize();
    QImage Image(Size.toSize(), QImage::Format_ARGB32);
    Image.fill(Qt::white);
    QPainter Painter(&Image);
    QAbstractTextDocumentLayout::PaintContext Context;
    Context.clip = QRectF(QPointF(0, 0), Size);
    Layout->draw(&Painter, Context);
    return Image;
}

}  // namespace

// The blocks where slices meet, which the writer's cursors placed, keep their lines and paint
// as they did: what the writer lets go of there is only what the next paint makes again.
TEST(SlicedHtml, TheBlocksWhereSlicesMeetKeepTheirLinesAndPaintAsBefore) {
    const EditorDocument Open(proposal_fixture::five_page_proposal(DATA_DIR).ContentHtml);
    QTextDocument& Document = *Open.Editor->document();
    Document.documentLayout()->blockBoundingRect(Document.lastBlock());
    const int LaidOut = laid_out_blocks(Document);
    const QImage Before = painted(Document);
    EXPECT_TRUE(sliced(Document, 2) == Document.toHtml());
    EXPECT_EQ(laid_out_blocks(Document), LaidOut);
    EXPECT_TRUE(painted(Document) == Before) << "a block where slices meet paints otherwise";
}
