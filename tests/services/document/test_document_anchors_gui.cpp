#include <gtest/gtest.h>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <functional>

#include "services/document/document_anchors.h"
#include "services/import/build/import_document_builder.h"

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
