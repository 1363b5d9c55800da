#include <gtest/gtest.h>
#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QGlyphRun>
#include <QMap>
#include <QRawFont>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextLayout>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "services/document/document_anchors.h"
#include "services/import/build/import_document_builder.h"
#include "tests/support/page_html.h"
#include "utils/text_utils.h"

TEST(DocumentAnchors, SectionRangesAndBlockNames) {
    QTextDocument Document;
    Document.setHtml(QStringLiteral(
        "<p>Cover</p>"
        "<h1><a name=\"tm-sec-a\">Aims</a><a name=\"tm-sec-x\">!</a></h1><p><a name=\"tm-slot-a-0\">one</a></p>"
        "<h1><a name=\"tm-sec-b\">Budget</a></h1>"
        "<h1><a name=\"tm-sec-a\">Aims again</a></h1><p>tail</p>"));
    const auto Ranges = section_ranges(Document);
    ASSERT_EQ(Ranges.size(), 2);
    EXPECT_EQ(Ranges[0].first, "a");
    EXPECT_EQ(Ranges[0].second, std::make_pair(4, 5));  // the later heading's range, first place
    EXPECT_EQ(Ranges[1].first, "b");
    EXPECT_EQ(Ranges[1].second, std::make_pair(3, 3));
    EXPECT_EQ(block_anchor_names(Document.findBlockByNumber(1)), QStringList({"tm-sec-a", "tm-sec-x"}));
    EXPECT_TRUE(block_anchor_names(Document.findBlockByNumber(0)).isEmpty());

    // Loaded as a long document is, each name as text: the same ranges; none without sections.
    QTextDocument Quick;
    load_html_with_quick_anchors(Quick, Document.toHtml());
    EXPECT_EQ(section_ranges(Quick), Ranges);
    QTextDocument Plain;
    Plain.setHtml(QStringLiteral("<h1><a name=\"tm-slot-a-0\">Aims</a></h1><p>tail</p>"));
    EXPECT_TRUE(section_ranges(Plain).isEmpty());
}

// A section is empty only when nothing visible stands below its heading: an empty slot, a
// picture or blank lines are not text; a typed line or a filled table cell is.
TEST(DocumentAnchors, ASectionWithTextIsNeverEmpty) {
    const QString Slot = QStringLiteral("<p><a name=\"tm-slot-s1--1\">\u200B</a></p>");
    const struct {
        const char* Name;
        QString Body;
        bool HasText;
    } Cases[] = {
        {"an empty slot", Slot, false},
        {"blank lines and a picture", Slot + "<p> </p><p><img src=\"x.png\" width=\"10\" height=\"10\"></p>", false},
        {"typed into the slot", "<p><a name=\"tm-slot-s1--1\">\u200BWe train farmers.</a></p>", true},
        {"typed after the slot", Slot + "<p>We train farmers.</p>", true},
        {"a filled cell", "<table><tr><td></td><td>48,000</td></tr></table>", true},
    };
    for (const auto& Case : Cases) {
        QTextDocument Document;
        Document.setHtml("<h1><a name=\"tm-sec-s1\">1. Summary</a></h1>" + Case.Body +
                         "<h1><a name=\"tm-sec-s2\">2. Budget</a></h1><p>Next section.</p>");
        const auto Range = find_section_range(section_ranges(Document), QStringLiteral("s1"));
        ASSERT_TRUE(Range) << Case.Name;
        EXPECT_EQ(section_has_text(Document, *Range), Case.HasText) << Case.Name;
    }
}

// The first matching name of a block wins, in fragment order and then name order, whether a
// format holds a list of names or (after a quick load) one name as text.
TEST(DocumentAnchors, PrefixFormatsFindTheFirstMatchingNameOfABlock) {
    QTextDocument Document;
    Document.setHtml(
        QStringLiteral("<p>plain</p>"
                       "<p><a name=\"other\">x</a><a name=\"b-1\">y</a><a name=\"a-1\">z</a></p>"
                       "<p><a name=\"tm-sec-a\">w</a></p>"));
    QTextCursor Cursor(Document.findBlockByNumber(2));
    Cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    QTextCharFormat Names;
    Names.setAnchor(true);
    Names.setAnchorNames({QStringLiteral("x-1"), QStringLiteral("a-2"), QStringLiteral("b-2")});
    Cursor.mergeCharFormat(Names);
    QTextCursor Single(&Document);
    Single.movePosition(QTextCursor::End);
    Single.insertBlock();
    QTextCharFormat One;
    One.setProperty(QTextFormat::AnchorName, QStringLiteral("b-3"));
    Single.insertText(QStringLiteral("v"), One);

    const AnchorPrefixFormats Formats(Document, {QStringLiteral("a-"), QStringLiteral("b-")});
    EXPECT_TRUE(Formats.any());
    EXPECT_EQ(Formats.first_prefix(Document.findBlockByNumber(0)), std::nullopt);
    EXPECT_EQ(Formats.first_prefix(Document.findBlockByNumber(1)), 1);
    EXPECT_EQ(Formats.first_prefix(Document.findBlockByNumber(2)), 0);
    EXPECT_EQ(Formats.first_prefix(Document.findBlockByNumber(3)), 1);
    EXPECT_FALSE(AnchorPrefixFormats(Document, {QStringLiteral("none-")}).any());
}

namespace {

// The first prefix of each block's anchor names, read from its fragments' own formats.
QList<std::optional<int>> prefixes_read_whole(const QTextDocument& Document, const QStringList& Prefixes) {
    QList<std::optional<int>> Found;
    for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next()) {
        std::optional<int> First;
        for (const QString& Name : block_anchor_names(Block)) {
            for (qsizetype Index = 0; Index < Prefixes.size() && !First; ++Index) {
                if (Name.startsWith(Prefixes[Index])) {
                    First = static_cast<int>(Index);
                }
            }
            if (First) {
                break;
            }
        }
        Found.append(First);
    }
    return Found;
}

QList<std::optional<int>> prefixes_kept(const QTextDocument& Document, const QStringList& Prefixes) {
    const AnchorPrefixFormats Formats(Document, Prefixes);
    QList<std::optional<int>> Found;
    for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next()) {
        Found.append(Formats.first_prefix(Block));
    }
    return Found;
}

}  // namespace

// What is read of a document's formats is kept on it, and only formats added later are read:
// after every kind of change (a typed name, its undo and redo, the whole text replaced by
// Html, plain text or nothing, everything selected and typed over), the kept reading answers
// as a reading of every block's own formats.
TEST(DocumentAnchors, PrefixFormatsKeptOnTheDocumentAnswerAsAFreshReadAfterEveryChange) {
    const QStringList Prefixes = {QStringLiteral("tm-sec-"), QStringLiteral("tm-toc-")};
    const QStringList Others = {QStringLiteral("tm-slot-")};
    // Laid out or not: a document nobody lays out hears of fewer of its changes.
    for (const bool IsLaidOut : {false, true}) {
        SCOPED_TRACE(IsLaidOut ? "laid out" : "not laid out");
        QTextDocument Document;
        if (IsLaidOut) {
            Document.documentLayout();
        }
        Document.setHtml(
            QStringLiteral("<p>Cover</p><h1><a name=\"tm-sec-s1\">1. Summary</a></h1>"
                           "<p><a name=\"tm-slot-s1-0\">We train farmers.</a></p>"
                           "<h1><a name=\"tm-sec-s2\">2. Budget</a></h1><p>Costs.</p>"));
        const auto named = [](const QString& Name) {
            QTextCharFormat Format;
            Format.setAnchor(true);
            Format.setAnchorNames({Name});
            return Format;
        };
        const struct {
            const char* Name;
            std::function<void(QTextDocument&)> Change;
            bool IsEdit = true;  // whether the text stays and only formats are added
        } Steps[] = {
            {"a heading typed at the end",
             [&](QTextDocument& Each) {
                 QTextCursor At(&Each);
                 At.movePosition(QTextCursor::End);
                 At.insertBlock();
                 At.insertText(QStringLiteral("3. Risks"), named(QStringLiteral("tm-sec-s3")));
             }},
            {"a Contents row typed at the start",
             [&](QTextDocument& Each) {
                 QTextCursor(&Each).insertText(QStringLiteral("Contents 1"), named(QStringLiteral("tm-toc-s1")));
             }},
            {"undone", [](QTextDocument& Each) { Each.undo(); }},
            {"redone", [](QTextDocument& Each) { Each.redo(); }},
            {"the sheets' margins",
             [](QTextDocument& Each) {
                 QTextFrameFormat Sheet = Each.rootFrame()->frameFormat();
                 Sheet.setLeftMargin(Sheet.leftMargin() + 12.0);
                 Sheet.setTopMargin(Sheet.topMargin() + 30.0);
                 Each.rootFrame()->setFrameFormat(Sheet);
             }},
            {"the whole text replaced by a longer Html",
             [](QTextDocument& Each) {
                 QString Html;
                 for (int Index = 0; Index < 24; ++Index) {
                     Html += QStringLiteral("<p><a name=\"%1%2\">Part %2</a></p>")
                                 .arg(Index % 3 == 0   ? "tm-slot-"
                                      : Index % 3 == 1 ? "tm-toc-"
                                                       : "tm-sec-")
                                 .arg(Index);
                 }
                 Each.setHtml(Html);
             },
             false},
            {"the whole text replaced by Html",
             [](QTextDocument& Each) {
                 Each.setHtml(
                     QStringLiteral("<p><a name=\"tm-slot-x-0\">Other</a></p>"
                                    "<p><a name=\"tm-toc-x\">Row</a></p><h2><a name=\"tm-sec-x\">X</a></h2>"));
             },
             false},
            {"the same Html again",
             [](QTextDocument& Each) {
                 Each.setHtml(
                     QStringLiteral("<p><a name=\"tm-slot-x-0\">Other</a></p>"
                                    "<p><a name=\"tm-toc-x\">Row</a></p><h2><a name=\"tm-sec-x\">X</a></h2>"));
             },
             false},
            {"Html with fewer formats", [](QTextDocument& Each) { Each.setHtml(QStringLiteral("<p>Plain</p>")); },
             false},
            {"a name typed into it",
             [&](QTextDocument& Each) {
                 QTextCursor(&Each).insertText(QStringLiteral("Aims"), named(QStringLiteral("tm-sec-a")));
             }},
            {"plain text", [](QTextDocument& Each) { Each.setPlainText(QStringLiteral("One\nTwo")); }, false},
            {"cleared", [](QTextDocument& Each) { Each.clear(); }, false},
            {"everything typed over",
             [&](QTextDocument& Each) {
                 QTextCursor(&Each).insertText(QStringLiteral("Old"), named(QStringLiteral("tm-sec-old")));
                 QTextCursor All(&Each);
                 All.select(QTextCursor::Document);
                 All.insertText(QStringLiteral("New"), named(QStringLiteral("tm-toc-new")));
             }},
        };
        EXPECT_EQ(prefixes_kept(Document, Prefixes), prefixes_read_whole(Document, Prefixes));
        EXPECT_EQ(prefixes_kept(Document, Others), prefixes_read_whole(Document, Others));
        for (const auto& Step : Steps) {
            const qsizetype ReadBefore = AnchorPrefixFormats::formats_read(Document);
            const qsizetype FormatsBefore = Document.allFormats().size();
            Step.Change(Document);
            EXPECT_EQ(prefixes_kept(Document, Prefixes), prefixes_read_whole(Document, Prefixes)) << Step.Name;
            EXPECT_EQ(prefixes_kept(Document, Others), prefixes_read_whole(Document, Others)) << Step.Name;
            // An edit reads only the formats it added, once per list of prefixes.
            if (Step.IsEdit) {
                EXPECT_EQ(AnchorPrefixFormats::formats_read(Document) - ReadBefore,
                          2 * (Document.allFormats().size() - FormatsBefore))
                    << Step.Name;
            }
            // Asked again with nothing changed, nothing is read.
            const qsizetype ReadNow = AnchorPrefixFormats::formats_read(Document);
            prefixes_kept(Document, Prefixes);
            EXPECT_EQ(AnchorPrefixFormats::formats_read(Document), ReadNow) << Step.Name;
        }
    }
}

namespace {

// An empty anchor as the document builder writes it: the name around one zero-width mark.
QString mark(const QString& Name) {
    return QStringLiteral("<a name=\"%1\">&#8203;</a>").arg(Name);
}

SlotInfo slot(const QString& SourceId, int Index) {
    return SlotInfo{slot_anchor(SourceId, Index), SourceId, Index, QStringLiteral("paragraph")};
}

}  // namespace

TEST(DocumentAnchors, CopiedHeadingInMapOrderAndBlockWalk) {
    QTextDocument Document;
    Document.setHtml("<h1>" + mark("tm-sec-a") + "Aims</h1><p>x</p><h1>" + mark("tm-sec-b") + "Budget</h1><h1>" +
                     mark("tm-sec-a") + "Aims copy</h1>");
    EXPECT_EQ(anchor_map(Document).value("tm-sec-a").blockNumber(), 0);
    EXPECT_EQ(section_heading_order(Document), QStringList({"b", "a"}));
    QStringList Texts;
    for (const QTextBlock& Block : iter_blocks(Document)) {
        Texts.append(document_anchors::_block_text_without_zw(Block));
    }
    EXPECT_EQ(Texts, QStringList({"Aims", "x", "Budget", "Aims copy"}));
    QTextDocument Empty;
    EXPECT_TRUE(section_heading_order(Empty).isEmpty());
}

TEST(DocumentAnchors, WrittenSlotTextsStopAtAnchorsBreaksAndTableEdges) {
    QTextDocument Document;
    Document.setHtml(
        "<p>cover</p>"
        "<h1>" +
        mark("tm-sec-a") +
        "A</h1>"
        "<p>" +
        mark("tm-slot-a-0") +
        "</p><p>&#8203; one&nbsp;</p><p></p><p>two</p>"
        "<p>" +
        mark("tm-slot-a-1") +
        "three</p><p>four</p>"
        "<p style=\"page-break-before:always\">after break</p>"
        "<h1>" +
        mark("tm-sec-b") +
        "B</h1>"
        "<p>" +
        mark("tm-slot-b-0") +
        "body</p>"
        "<table><tr><td>donor cell</td></tr></table><p>after table</p>"
        "<h1>" +
        mark("tm-sec-c") +
        "C</h1>"
        "<table><tr><td><a name=\"tm-slot-c-0\">cell one</a></td><td>cell two</td></tr></table><p>outside</p>"
        "<h1>" +
        mark("tm-sec-d") +
        "D</h1>"
        "<p><a name=\"tm-slot-d-0\">shared</a><a name=\"tm-slot-d-1\">!</a></p>"
        "<h1>" +
        mark("tm-sec-e") + "E</h1><p>" + mark("tm-vis-e") + "visual</p>");
    const QList<std::pair<QString, QList<SlotInfo>>> Slots = {
        {"a", {slot("a", 0), slot("a", 1)}}, {"gone", {slot("gone", 0)}}, {"b", {slot("b", 0)}}, {"c", {slot("c", 0)}},
        {"d", {slot("d", 0), slot("d", 1)}}, {"e", {slot("e", 0)}},
    };
    const QList<std::pair<QString, QStringList>> Expected = {
        {"a", {"one", "two", "three", "four"}}, {"b", {"body"}}, {"c", {"cell one", "cell two"}},
        {"d", {"shared!", "shared!"}},          {"e", {}},
    };
    EXPECT_EQ(written_slot_texts(Document, Slots), Expected);
    EXPECT_TRUE(written_slot_texts(Document, Slots, QDeadlineTimer(0)).isEmpty());
}

// Loading through html_with_quick_anchors and settle_named_anchors gives the document a
// plain load gives: the same text, anchors, sizes and HTML written out, and no title left
// behind; every single anchor name is kept as text, so changing its format later finds it
// by its own hash.
TEST(DocumentAnchors, AQuickLoadReadsAsAPlainOne) {
    const QString Html = QStringLiteral(
        "<h1><a name=\"tm-sec-a\"></a>Aims</h1>"
        "<p><a name=\"tm-slot-a-0\">&#8203;</a><span style=\"font-size:11pt\">Slot text</span></p>"
        "<p><a name=\"tm-slot-a-1\">one</a><a name=\"tm-toc-a\">two</a></p>"
        "<p><span title=\"A tip of the source\">kept tip</span> and <a href=\"https://example.org\">a link</a></p>"
        "<p>no anchor at all</p>"
        // Qt's own form: an empty anchor before the text, its styled span, a link or a picture.
        "<p><a name=\"tm-slot-a-2\"></a><span style=\" font-size:16pt; font-weight:700;\">P</span>art</p>"
        "<p><a name=\"tm-slot-a-3\"></a><a href=\"https://example.org/b\"><span style=\" "
        "color:#0000ff;\">budget</span></a></p>"
        "<p><a name=\"tm-slot-a-4\"></a><img src=\"x.png\" width=\"10\" height=\"10\" /> after the picture</p>"
        "<p><a name=\"tm-slot-a-5\"></a><a name=\"tm-toc-b\"></a>two names &amp; one text</p>");
    QTextDocument Plain;
    Plain.setHtml(Html);
    QTextDocument Quick;
    Quick.setHtml(html_with_quick_anchors(Html));
    settle_named_anchors(Quick);

    EXPECT_EQ(Quick.toPlainText(), Plain.toPlainText());
    EXPECT_EQ(Quick.toHtml(), Plain.toHtml());
    ASSERT_EQ(Quick.blockCount(), Plain.blockCount());
    for (QTextBlock Block = Quick.begin(), Other = Plain.begin(); Block.isValid();
         Block = Block.next(), Other = Other.next()) {
        EXPECT_EQ(block_anchor_names(Block), block_anchor_names(Other)) << Block.text().toStdString();
        for (auto It = Block.begin(); !It.atEnd(); ++It) {
            const QTextCharFormat Format = It.fragment().charFormat();
            EXPECT_FALSE(Format.toolTip().startsWith(QStringLiteral("tallowmere"))) << Block.text().toStdString();
            if (Format.anchorNames().size() == 1) {
                EXPECT_EQ(Format.property(QTextFormat::AnchorName).userType(), QMetaType::QString);
            }
        }
    }
    EXPECT_EQ(anchor_map(Quick).keys().size(), 9);
    EXPECT_EQ(Quick.findBlockByNumber(3).begin().fragment().charFormat().toolTip(), "A tip of the source");
    // The anchors are settled in one edit, so a page view showing the document lays it out
    // once, and one undo takes the whole pass back.
    ASSERT_TRUE(Quick.isUndoAvailable());
    Quick.undo();
    EXPECT_FALSE(Quick.isUndoAvailable());
}

// A long text is read a run of blocks at a time: every shape reads, and is written out, as
// the whole text read at once, wherever the runs end, and a heading's anchor is settled in
// every run. (Qt's reader carries a paragraph's direction on to the blocks after it, so a text
// that sets one is read whole, as it always was.)
TEST(DocumentAnchors, ALongTextReadInRunsReadsAsTheWholeText) {
    const char* Shapes[] = {
        "<h1><a name=\"tm-sec-s1\"></a><span style=\" font-size:16pt; color:#4f81bd;\">Aims</span></h1>"
        "<p><a name=\"tm-slot-s1-0\"></a>\u200B</p>",
        "<p>bold<b>ly</b> <i>said</i> <a href=\"https://example.org\">here</a></p>",
        "<ul><li>a</li><li>b <ul><li>c</li></ul></li></ul><ol start=\"3\"><li>d</li><li>e</li></ol>",
        "<ul><li class=\"checked\">done</li><li class=\"unchecked\">to do</li></ul>",
        "<table border=\"1\" cellpadding=\"4\"><tr><td colspan=\"2\">x</td></tr><tr><td>y</td><td>"
        "<table><tr><td>z</td></tr></table></td></tr></table>",
        "<p style=\"page-break-before:always; margin-top:24px; text-indent:12px;\">new page</p>",
        "<p>line<br>break</p><hr><pre>  kept   spaces</pre>",
        "<blockquote><p>quoted</p></blockquote><div style=\"margin-left:30px\">in a div</div>",
        "top-level text<p>and a block</p>",
        "<p></p><p> </p><p>after empty ones</p>",
        "<p dir=\"rtl\" align=\"right\"><a name=\"tm-sec-s2\"></a>\u0645\u0631\u062d\u0628\u0627</p>",
        "<h2><a name=\"tm-sec-s3\"></a>\u0938\u0902\u0938\u094d\u0925\u093e</h2>",
        "<p><img src=\"data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQ"
        "DwAEhQGAhKmMIQAAAABJRU5ErkJggg==\" width=\"10\" height=\"10\" /> a picture</p>",
    };
    const auto anchor_blocks = [](const QTextDocument& Document) {
        QMap<QString, int> Blocks;
        const QHash<QString, QTextBlock> Anchors = anchor_map(Document);
        for (auto It = Anchors.begin(); It != Anchors.end(); ++It) {
            Blocks.insert(It.key(), It.value().blockNumber());
        }
        return Blocks;
    };
    const auto run_count = [](const QString& Html, qsizetype Slice) {
        int Runs = 0;
        for_each_html_body_slice(Html, Slice, [&Runs](const HtmlBodySlice&) { ++Runs; });
        return Runs;
    };
    for (const char* Shape : Shapes) {
        SCOPED_TRACE(Shape);
        QString Body;
        for (int I = 0; I < 30; ++I) {
            Body += QString::fromUtf8(Shape) + QStringLiteral("<p>paragraph %1</p>").arg(I);
        }
        // As the page writes itself too, with margins of its own (its blocks in one root table).
        for (const QString& Html : {Body,
                                    QStringLiteral("<html><head><style>p { margin: 0 }</style></head>"
                                                   "<body style=\"font-size: 11pt\">") +
                                        Body + QStringLiteral("</body></html>"),
                                    page_html_with_margins(Body)}) {
            QTextDocument Whole;
            load_html_with_quick_anchors(Whole, Html, Html.size());
            for (const qsizetype Slice : {1, 40, 300}) {
                SCOPED_TRACE(Slice);
                ASSERT_GT(run_count(Html, Slice), 1);
                QTextDocument Runs;
                load_html_with_quick_anchors(Runs, Html, Slice);
                EXPECT_EQ(Runs.blockCount(), Whole.blockCount());
                EXPECT_EQ(Runs.toHtml(), Whole.toHtml());
                EXPECT_EQ(anchor_blocks(Runs), anchor_blocks(Whole));
            }
        }
    }
}

#if defined(__GLIBC__)
namespace {

// The process's resident memory and the heap's blocks in use, in bytes, once the heap has
// handed back what it can.
std::pair<long long, long long> resident_and_in_use() {
    malloc_trim(0);
    long long Pages = 0;
    long long Resident = 0;
    if (FILE* Statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(Statm, "%lld %lld", &Pages, &Resident) != 2) {
            Resident = 0;
        }
        std::fclose(Statm);
    }
    const struct mallinfo2 Heap = mallinfo2();
    return {Resident * 4096, static_cast<long long>(Heap.uordblks + Heap.hblkhd)};
}

}  // namespace

// A long proposal read on a thread of its own (as an opening reads it) holds about what its
// document holds: the reader's own pieces, let go of, leave no room held between the
// document's.
TEST(DocumentAnchors, ALongTextReadHoldsNoMoreThanItsDocument) {
    QString Body;
    for (int Index = 0; Index < 4000; ++Index) {
        if (Index % 12 == 0) {
            Body += QStringLiteral("<h1><a name=\"tm-sec-s%1\"></a>Part %1 of the work</h1>").arg(Index / 12);
        }
        Body += QStringLiteral(
                    "<p><a name=\"tm-slot-s%1-%2\"></a><span style=\"font-size:11pt\">The committees met "
                    "every second week, and the minutes of meeting %2 were read aloud.</span></p>")
                    .arg(Index / 12)
                    .arg(Index);
    }
    QTextDocument Page;
    Page.setHtml(Body);
    const QString Html = Page.toHtml();
    Page.clear();
    QFont Font;
    Font.setPointSizeF(12);
    // Whatever a first reading sets up once (fonts, styles) is not counted.
    build_detached_document(QString(Html).left(4000), Font);
    const auto [ResidentBefore, InUseBefore] = resident_and_in_use();
    std::unique_ptr<QTextDocument> Read;
    std::thread Reading([&] {
        Read = build_detached_document(Html, Font);
        Read->moveToThread(nullptr);
    });
    Reading.join();
    const auto [ResidentAfter, InUseAfter] = resident_and_in_use();
    ASSERT_EQ(Read->blockCount(), 4000 + 334);
    const long long Held = ResidentAfter - ResidentBefore;
    const long long Document = InUseAfter - InUseBefore;
    EXPECT_LT(Held, 2 * Document + 4 * 1024 * 1024)
        << "held " << Held / 1024 << " KB for a document of " << Document / 1024 << " KB";
}
#endif

// A heading's anchor sits on its first character, but the word it opens is drawn whole: a
// Devanagari letter keeps its combining mark and a consonant the rest of its conjunct (no
// dotted circle is drawn), an Arabic letter joins the next, an emoji keeps both halves.
TEST(DocumentAnchors, AnAnchorNeverCutsItsWordApart) {
    const struct {
        const char* Name;
        QString Heading;
        QString FirstWord;
    } Cases[] = {
        {"a combining mark",
         QStringLiteral("\u0938\u0902\u0938\u094D\u0925\u093E \u0915\u093E \u0935\u093F\u0935\u0930\u0923"),
         QStringLiteral("\u0938\u0902\u0938\u094D\u0925\u093E")},
        {"a conjunct",
         QStringLiteral("\u092A\u094D\u0930\u0938\u094D\u0924\u093E\u0935 \u0915\u093E \u0938\u093E\u0930"),
         QStringLiteral("\u092A\u094D\u0930\u0938\u094D\u0924\u093E\u0935")},
        {"a joining script", QStringLiteral("\u0628\u064A\u0627\u0646 \u0627\u0644\u0645\u0634\u0631\u0648\u0639"),
         QStringLiteral("\u0628\u064A\u0627\u0646")},
        {"an emoji", QStringLiteral("\U0001F331 Seeds"), QStringLiteral("\U0001F331")},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        QTextDocument Document;
        Document.setDefaultFont(QFont(QStringLiteral("Lohit Devanagari")));
        load_html_with_quick_anchors(
            Document, QStringLiteral("<h1><a name=\"tm-sec-s1\"></a>") + Case.Heading.toHtmlEscaped() +
                          QStringLiteral("</h1><p><a name=\"tm-slot-s1--1\">&#8203;</a>Answer text</p>"));
        const QTextBlock Heading = Document.firstBlock();
        EXPECT_EQ(Heading.text(), Case.Heading);
        EXPECT_EQ(block_anchor_names(Heading), QStringList{"tm-sec-s1"});
        // The first word is one run, the anchor's.
        const QTextFragment First = Heading.begin().fragment();
        EXPECT_EQ(First.text(), Case.FirstWord);
        EXPECT_EQ(First.charFormat().anchorNames(), QStringList{"tm-sec-s1"});
        // The slot's zero-width carrier keeps its anchor to itself.
        const QTextFragment Carrier = Heading.next().begin().fragment();
        EXPECT_EQ(Carrier.text(), QString(ZERO_WIDTH));
        EXPECT_EQ(block_anchor_names(Heading.next()), QStringList{"tm-slot-s1--1"});

        // What the page draws, the heading laid out in its formats: no shaped run shows the
        // dotted circle of a mark without its base.
        QTextLayout Layout(Heading.text(), Document.defaultFont());
        Layout.setFormats(Heading.textFormats());
        Layout.beginLayout();
        Layout.createLine();
        Layout.endLayout();
        for (const QGlyphRun& Run : Layout.glyphRuns()) {
            const QList<quint32> Circle = Run.rawFont().glyphIndexesForString(QStringLiteral("\u25CC"));
            if (!Circle.isEmpty() && Circle.first() != 0) {
                EXPECT_FALSE(Run.glyphIndexes().contains(Circle.first()));
            }
        }
    }
}

namespace {

// Shaped as imports land them, each heading's anchor an empty mark before its text: a
// funder's call with a cover, Contents rows and numbered criteria (a copied heading among
// them), and an NGO's proposal with answer slots in prose, a list and a budget table and a
// page break before the annexes. Each section shape is repeated to make a long document.
QString funder_call_html(int Repeats) {
    QString Html = QStringLiteral(
        "<p>European Civil Protection Fund</p><p>Call for proposals 2027</p>"
        "<p><a name=\"tm-toc-c1-0\">1. Relevance</a></p><p><a name=\"tm-toc-c2-0\">2. Quality of design</a></p>");
    for (int Index = 0; Index < Repeats; ++Index) {
        const QString N = QString::number(Index);
        Html += "<h1>" + mark("tm-sec-c1-" + N) + "1. Relevance</h1><p>Describe how the action meets the call.</p>";
        Html += "<p>" + mark("tm-slot-c1-" + N + "-0") + "</p>";
        Html += "<h2>" + mark("tm-sec-c2-" + N) + "2. Quality of design</h2><p>" + mark("tm-slot-c2-" + N + "-0") +
                "</p><p>&nbsp;</p>";
        Html += "<h2>" + mark("tm-sec-c3-" + N) + "2.1 Logframe</h2><ul><li>" + mark("tm-slot-c3-" + N + "-0") +
                "</li><li>Outcome 1: safer schools</li></ul>";
    }
    // A heading copied further on: its id keeps its first place and takes the later range.
    Html += "<h1>" + mark("tm-sec-c1-0") + "1. Relevance (copy)</h1><p>Copied criteria text.</p>";
    return Html;
}

QString ngo_proposal_html(int Repeats) {
    QString Html = QStringLiteral("<p>Asha Trust</p><p>Safe water for 40 villages in Koraput</p>");
    for (int Index = 0; Index < Repeats; ++Index) {
        const QString N = QString::number(Index);
        Html += "<h1>" + mark("tm-sec-s1-" + N) + "Executive Summary</h1><p>" + mark("tm-slot-s1-" + N + "-0") +
                "</p><p>" + mark("tm-slot-s1-" + N + "-1") + "</p>";
        Html += "<h1>" + mark("tm-sec-s2-" + N) +
                "Problem Statement</h1><p>Koraput district has 2,041 villages.</p><p>" + mark("tm-vis-s2-" + N) +
                "</p>";
        Html += "<h2>" + mark("tm-sec-s3-" + N) + "Budget</h2><table><tr><td>Item</td><td>INR</td></tr><tr><td>" +
                mark("tm-slot-s3-" + N + "-0") + "</td><td></td></tr></table>";
    }
    Html += "<h1 style=\"page-break-before:always\">" + mark("tm-sec-annex") + "Annex: Letters of support</h1><p>" +
            mark("tm-slot-annex--1") + "</p>";
    return Html;
}

// Every answer about Document's sections against those of a fresh reading of its copy: the
// ranges, whether each section and a few other runs of blocks hold text. Gives how many
// blocks the kept answers about the sections themselves were read from.
qsizetype expect_as_read_afresh(const QTextDocument& Document, const std::string& Step) {
    const std::unique_ptr<QTextDocument> Fresh(Document.clone());
    const qsizetype ReadBefore = section_blocks_read(Document);
    const auto Ranges = section_ranges(Document);
    QList<bool> HasText;
    for (const auto& Entry : Ranges) {
        HasText.append(section_has_text(Document, Entry.second));
    }
    const qsizetype Read = section_blocks_read(Document) - ReadBefore;
    EXPECT_EQ(Ranges, section_ranges(*Fresh)) << Step;
    for (qsizetype Index = 0; Index < Ranges.size(); ++Index) {
        const auto& [Id, Range] = Ranges[Index];
        EXPECT_EQ(HasText[Index], section_has_text(*Fresh, Range)) << Step << ": " << Id.toStdString();
        for (const std::pair<int, int>& Asked :
             {std::make_pair(Range.first, Range.first + 1), std::make_pair(Range.first - 1, Range.second)}) {
            EXPECT_EQ(section_has_text(Document, Asked), section_has_text(*Fresh, Asked))
                << Step << ": " << Id.toStdString() << " " << Asked.first << "-" << Asked.second;
        }
    }
    return Read;
}

}  // namespace

// The headings and section texts kept on a document answer, after every kind of edit a writer
// and the program make, as a fresh reading of the whole document does; and an edit of a few
// blocks is followed by reading about those blocks, not the document.
TEST(DocumentAnchors, KeptSectionsAnswerAsAFreshReadAfterEveryEdit) {
    for (const bool IsLaidOut : {true, false}) {
        for (const auto& [Shape, Html] : {std::make_pair("funder call", funder_call_html(40)),
                                          std::make_pair("ngo proposal", ngo_proposal_html(40))}) {
            const std::string Where = std::string(Shape) + (IsLaidOut ? ", laid out" : ", not laid out");
            QTextDocument Document;
            if (IsLaidOut) {
                Document.documentLayout();
            }
            load_html_with_quick_anchors(Document, Html);
            Document.clearUndoRedoStacks();
            expect_as_read_afresh(Document, Where + ", as loaded");

            // A cursor at the start of block Number of the section Nth in the ranges.
            const auto in_section = [&Document](int Nth, int Offset) {
                const auto Ranges = section_ranges(Document);
                const auto& Range = Ranges.at(std::min<qsizetype>(Nth, Ranges.size() - 1)).second;
                return QTextCursor(Document.findBlockByNumber(std::min(Range.first + Offset, Range.second)));
            };
            // The first section from the Nth on that holds no text and more than one block.
            const auto empty_section = [&Document](int Nth) {
                const auto Ranges = section_ranges(Document);
                for (qsizetype Index = Nth; Index < Ranges.size(); ++Index) {
                    const auto& Range = Ranges[Index].second;
                    if (Range.second > Range.first + 1 && !section_has_text(Document, Range)) {
                        return static_cast<int>(Index);
                    }
                }
                ADD_FAILURE() << "no section without text";
                return Nth;
            };
            const struct {
                const char* Name;
                std::function<void()> Edit;
                bool IsLocal = true;  // a few blocks change
            } Steps[] = {
                {"typing in a section's body",
                 [&] {
                     QTextCursor At = in_section(3, 1);
                     At.movePosition(QTextCursor::EndOfBlock);
                     At.insertText(QStringLiteral("We train 300 mechanics."));
                 }},
                {"typing at the end of a section with no text yet",
                 [&] {
                     QTextCursor At = in_section(empty_section(3), 1000);
                     At.movePosition(QTextCursor::EndOfBlock);
                     At.insertText(QStringLiteral("Our partner is the district water board."));
                 }},
                {"and undone", [&] { Document.undo(); }},
                {"typing over one character",
                 [&] {
                     QTextCursor At = in_section(3, 1);
                     At.movePosition(QTextCursor::EndOfBlock);
                     At.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
                     At.insertText(QStringLiteral("!"));
                 }},
                {"a block split",
                 [&] {
                     QTextCursor At = in_section(3, 1);
                     At.movePosition(QTextCursor::NextCharacter, QTextCursor::MoveAnchor, 4);
                     At.insertBlock();
                 }},
                {"a heading joined to the block before it", [&] { in_section(5, 0).deletePreviousChar(); }},
                {"blocks joined", [&] { in_section(6, 2).deletePreviousChar(); }},
                {"a heading deleted",
                 [&] {
                     QTextCursor At = in_section(8, 0);
                     At.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
                     At.removeSelectedText();
                 }},
                {"a section's text deleted",
                 [&] {
                     const auto Range = section_ranges(Document).at(9).second;
                     QTextCursor At(Document.findBlockByNumber(Range.first + 1));
                     At.setPosition(Document.findBlockByNumber(Range.second).position() +
                                        Document.findBlockByNumber(Range.second).length() - 1,
                                    QTextCursor::KeepAnchor);
                     At.removeSelectedText();
                 }},
                {"undo", [&] { Document.undo(); }},
                {"redo", [&] { Document.redo(); }},
                {"undo again", [&] { Document.undo(); }},
                {"a section pasted into another",
                 [&] {
                     const auto Range = section_ranges(Document).at(2).second;
                     QTextCursor Copy(Document.findBlockByNumber(Range.first));
                     Copy.setPosition(Document.findBlockByNumber(Range.second).position(), QTextCursor::KeepAnchor);
                     const QTextDocumentFragment Section = Copy.selection();
                     QTextCursor At = in_section(12, 1);
                     At.insertFragment(Section);
                 }},
                {"a program's edit over two sections",
                 [&] {
                     QTextCursor At = in_section(14, 1);
                     QTextCursor Later = in_section(16, 1);
                     At.beginEditBlock();
                     At.insertText(QStringLiteral("Outcome: 12 schools retrofitted."));
                     Later.insertText(QStringLiteral("INR 4,80,000"));
                     At.endEditBlock();
                 }},
                {"a program's edit that moves a heading up a block and keeps the count",
                 [&] {
                     QTextCursor Joined = in_section(24, 0);
                     Joined.movePosition(QTextCursor::PreviousBlock);
                     QTextCursor Split = in_section(24, 0);
                     Split.movePosition(QTextCursor::EndOfBlock);
                     Joined.beginEditBlock();
                     Joined.deletePreviousChar();
                     Split.insertBlock();
                     Joined.endEditBlock();
                 }},
                {"an unseen edit of one character, then a seen one",
                 [&] {
                     // Typed over from inside the document's change signal, a heading's
                     // anchor mark goes without a change told for it.
                     QTextCursor Nested = in_section(20, 0);
                     Nested.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
                     const QMetaObject::Connection Told = QObject::connect(
                         &Document, &QTextDocument::contentsChange, &Document,
                         [&Nested](int, int, int) { Nested.insertText(QStringLiteral("1"), QTextCharFormat()); });
                     QTextCursor Seen = in_section(22, 1);
                     in_section(18, 1).insertText(QStringLiteral("Baseline survey, March 2027."));
                     QObject::disconnect(Told);
                     Seen.insertText(QStringLiteral("Endline survey, 2029."));
                 },
                 false},
                {"the sheets' margins",
                 [&] {
                     QTextFrameFormat Sheet = Document.rootFrame()->frameFormat();
                     Sheet.setLeftMargin(Sheet.leftMargin() + 12.0);
                     Document.rootFrame()->setFrameFormat(Sheet);
                 },
                 false},
                {"an edit at the document's end",
                 [&] {
                     QTextCursor At(&Document);
                     At.movePosition(QTextCursor::End);
                     At.insertText(QStringLiteral("Signed, the director."));
                 }},
                {"the document replaced", [&] { load_html_with_quick_anchors(Document, ngo_proposal_html(7)); }, false},
                {"typing after the replacement", [&] { in_section(4, 1).insertText(QStringLiteral("Yes.")); }},
                {"cleared", [&] { Document.clear(); }, false},
                {"loaded again", [&] { load_html_with_quick_anchors(Document, funder_call_html(9)); }, false},
            };
            for (const auto& Step : Steps) {
                const std::string Name = Where + ", " + Step.Name;
                Step.Edit();
                const qsizetype Read = expect_as_read_afresh(Document, Name);
                // Only a laid-out document hears of its changes; one nobody lays out is read afresh.
                if (IsLaidOut && Step.IsLocal) {
                    EXPECT_LT(Read, 40) << Name;
                }
                // Asked again with nothing changed, nothing is read.
                EXPECT_EQ(expect_as_read_afresh(Document, Name + ", asked again"), 0) << Name;
            }
        }
    }
}
