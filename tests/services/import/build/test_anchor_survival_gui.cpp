// What Qt's rich text keeps of the HTML the imported document builder writes: anchors,
// zero-width marks, page breaks, line heights, margins and frame pictures, each through the
// three roads a document takes (loaded, saved and loaded again, pasted into text).

#include <gtest/gtest.h>

#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <functional>
#include <optional>

#include "services/document/import_frames.h"
#include "services/document/proposal_text_format.h"
#include "services/import/base/proposal_import_patterns.h"
#include "utils/text_utils.h"

using proposal_import::PAGE_BREAK_DIV;
using proposal_import::PAGE_BREAK_STYLE;

namespace {

// Load is setHtml() alone, Reload sets the document again from its own toHtml(), and Insert uses a
// cursor's insertHtml(), which merges into text already there. Each can treat the same markup
// differently.
enum class Road { Load, Reload, Insert };
// GoogleTest finds this printer by argument-dependent lookup, so it must stay in the namespace of
// Road. Failure messages then show a word instead of a raw value.
void PrintTo(Road Via, std::ostream* Out) {
    *Out << (Via == Road::Load ? "load" : Via == Road::Reload ? "reload" : "insert");
}

// Stands before the markup under test. On a paste this paragraph is the one that merges into the
// empty block at the cursor, so the block after it keeps its own format.
const QString LEAD = QStringLiteral("<p>Lead</p>");
// A slot has no text of its own, so its anchor name would have no character to sit on; this mark
// gives it one.
const QString ZW = QString(ZERO_WIDTH);

// The document after Html took Via. Pasting goes into an empty paragraph after some text.
std::unique_ptr<QTextDocument> through(const QString& Html, Road Via) {
    auto Document = std::make_unique<QTextDocument>();
    if (Via == Road::Insert) {
        // The newline opens a second, empty block, and End puts the cursor there, so the pasted
        // text does not run on from "Before".
        Document->setPlainText(QStringLiteral("Before\n"));
        QTextCursor Cursor(Document.get());
        Cursor.movePosition(QTextCursor::End);
        Cursor.insertHtml(Html);
    } else {
        Document->setHtml(Html);
        if (Via == Road::Reload) {
            // toHtml() is read in full before setHtml() discards the content, so the second load
            // sees only what Qt itself wrote out.
            const QString Saved = Document->toHtml();
            Document->setHtml(Saved);
        }
    }
    return Document;
}

// Walks the blocks in document order, those inside table cells included, and returns the first
// that passes Test. Without a match the result is a default block: its isValid() is false and its
// textList() is null.
QTextBlock block_with(const QTextDocument& Document, const std::function<bool(const QTextBlock&)>& Test) {
    for (QTextBlock Found = Document.begin(); Found.isValid(); Found = Found.next()) {
        if (Test(Found)) {
            return Found;
        }
    }
    return {};
}

// An anchor name is a property of characters, not of the block, so each fragment's format is
// asked. contains() compares whole names: a search for tm-slot-s3-1 does not stop at
// tm-slot-s3--1.
QTextBlock block_named(const QTextDocument& Document, const QString& Name) {
    return block_with(Document, [&](const QTextBlock& Candidate) {
        for (auto Fragment = Candidate.begin(); !Fragment.atEnd(); ++Fragment) {
            if (Fragment.fragment().charFormat().anchorNames().contains(Name)) {
                return true;
            }
        }
        return false;
    });
}

// Every fragment of Block as "text|names", so a test sees where a name sits.
QStringList fragments(const QTextBlock& Block) {
    QStringList Found;
    // A fragment is a stretch of characters with one format, so a new one starts where the anchor
    // name ends. "Budget plan" with its name on the first letter comes out as "B|tm-sec-s3" and
    // "udget plan|", with nothing after the second bar.
    for (auto Fragment = Block.begin(); !Fragment.atEnd(); ++Fragment) {
        Found << Fragment.fragment().text() + QLatin1Char('|') +
                     Fragment.fragment().charFormat().anchorNames().join(QLatin1Char(','));
    }
    return Found;
}

// The rows in cases() fill these members by position and may leave off the tail, so the order here
// is fixed by them. A new member fits only at the end, with a default.
struct Case {
    const char* What;
    QString Html;  // after the lead paragraph
    QString Name;  // the anchor that finds the block
    QStringList Fragments;
    int HeadingLevel = 0;
    bool Breaks = false;
    int LineHeightPercent = 0;  // 0: no proportional line height
    // An unset margin is not checked, whereas 0 is a real expectation, as in the row where 7.5pt
    // reads as 0.
    std::optional<qreal> TopMargin{};
    std::optional<qreal> BottomMargin{};
    std::optional<qreal> LeftMargin{};
};

const QString HEADING_OPEN = QStringLiteral("<h2 style=\"") + HEADING_STYLE + QStringLiteral("\">");

const QList<Case>& cases() {
    // Built on the first call, from a running test, when the namespace strings it joins are
    // already set up. In the slot with the source's line height, 114% follows PARAGRAPH_STYLE in
    // the same attribute; the later declaration wins, so 114 is expected where the plain slot has
    // 140.
    static const QList<Case> Cases = {
        // An empty anchor lands on the heading's first character, not on the whole text.
        {"heading anchor before plain text",
         HEADING_OPEN + QStringLiteral("<a name=\"tm-sec-s3\"></a>Budget plan</h2>"),
         "tm-sec-s3",
         {"B|tm-sec-s3", "udget plan|"},
         2,
         false,
         140,
         6,
         6},
        // A heading is bold already, so its bold run and the rest make one fragment.
        {"heading anchor before bold text",
         QStringLiteral("<h1 style=\"") + HEADING_STYLE +
             QStringLiteral("\"><a name=\"tm-sec-s4\"></a><b>Aims</b> now</h1>"),
         "tm-sec-s4",
         {"A|tm-sec-s4", "ims now|"},
         1,
         false,
         140},
        {"paragraph slot",
         QStringLiteral("<p style=\"") + PARAGRAPH_STYLE + QStringLiteral("\"><a name=\"tm-slot-s3-0\">") + ZW +
             QStringLiteral("</a></p>"),
         "tm-slot-s3-0",
         {ZW + QStringLiteral("|tm-slot-s3-0")},
         0,
         false,
         140,
         0,
         10},
        {"paragraph slot with the source's line height",
         QStringLiteral("<p style=\"") + PARAGRAPH_STYLE +
             QStringLiteral("line-height:114%;\"><a name=\"tm-slot-s3--1\">") + ZW + QStringLiteral("</a></p>"),
         "tm-slot-s3--1",
         {ZW + QStringLiteral("|tm-slot-s3--1")},
         0,
         false,
         114},
        {"list slot",
         QStringLiteral("<ul style=\"") + LIST_STYLE + QStringLiteral("\"><li style=\"") + LIST_ITEM_STYLE +
             QStringLiteral("\"><a name=\"tm-slot-s3-1\">") + ZW + QStringLiteral("</a></li></ul>"),
         "tm-slot-s3-1",
         {ZW + QStringLiteral("|tm-slot-s3-1")},
         0,
         false,
         140},
        // A named anchor with text still marks only its first character.
        {"contents row",
         QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\" border=\"0\"><tr>"
                        "<td style=\"padding:1pt 0pt;\"><p style=\"margin-top:0px; margin-bottom:0px; "
                        "line-height:120%;\"><a name=\"tm-toc-s3\">Budget</a></p></td>"
                        "<td width=\"14%\" style=\"padding:4px 2px;\"><p align=\"right\">") +
             ZW + QStringLiteral("</p></td></tr></table>"),
         "tm-toc-s3",
         {"B|tm-toc-s3", "udget|"},
         0,
         false,
         120},
        // The break div makes no block of its own: its break moves to the next block.
        {"page break div before a heading",
         PAGE_BREAK_DIV + HEADING_OPEN + QStringLiteral("<a name=\"tm-sec-s5\"></a>Next</h2>"),
         "tm-sec-s5",
         {"N|tm-sec-s5", "ext|"},
         2,
         true,
         140},
        {"page break in a heading's style",
         QStringLiteral("<h2 style=\"") + PAGE_BREAK_STYLE + HEADING_STYLE +
             QStringLiteral("\"><a name=\"tm-sec-s6\"></a>Later</h2>"),
         "tm-sec-s6",
         {"L|tm-sec-s6", "ater|"},
         2,
         true,
         140,
         6,
         6},
        // Margins and indents in pt read as 0, and a pt value overrides a px one before it: spacing the
        // builder writes is in px.
        {"margins in px and pt",
         QStringLiteral("<p style=\"margin-top:8px; margin-bottom:7.5pt; margin-left:18pt;\"><a "
                        "name=\"m1\"></a>Spaced</p>"),
         "m1",
         {"S|m1", "paced|"},
         0,
         false,
         0,
         8,
         0,
         0},
        {"indent in px",
         QStringLiteral("<p style=\"margin-left:24px;\"><a name=\"m3\"></a>Indented</p>"),
         "m3",
         {"I|m3", "ndented|"},
         0,
         false,
         0,
         {},
         {},
         24},
        {"pt margin after a px one",
         QStringLiteral(
             "<p style=\"margin-top:8px; margin-top:6pt; margin-bottom:10px;\"><a name=\"m2\"></a>Spaced</p>"),
         "m2",
         {"S|m2", "paced|"},
         0,
         false,
         0,
         0,
         10},
    };
    return Cases;
}

// The parameter is the road, so each TEST_P on this class runs once per road.
class AnchorSurvival : public ::testing::TestWithParam<Road> {};

TEST_P(AnchorSurvival, EveryBlockKeepsItsNameMarkAndFormat) {
    for (const Case& Each : cases()) {
        SCOPED_TRACE(Each.What);
        const auto Document = through(LEAD + Each.Html, GetParam());
        const QTextBlock Found = block_named(*Document, Each.Name);
        // An invalid block ends the test for this road and the remaining rows are not reached; the
        // trace names the row that stopped it.
        ASSERT_TRUE(Found.isValid());
        EXPECT_EQ(fragments(Found), Each.Fragments);
        const QTextBlockFormat Format = Found.blockFormat();
        EXPECT_EQ(Format.headingLevel(), Each.HeadingLevel);
        EXPECT_EQ(Format.pageBreakPolicy().testFlag(QTextFormat::PageBreak_AlwaysBefore), Each.Breaks);
        if (Each.LineHeightPercent != 0) {
            // The same number means something else under another type, for instance 140 pixels
            // instead of 140 percent, so the type is checked along with the value.
            EXPECT_EQ(Format.lineHeightType(), QTextBlockFormat::ProportionalHeight);
            EXPECT_EQ(Format.lineHeight(), Each.LineHeightPercent);
        }
        if (Each.TopMargin) {
            EXPECT_EQ(Format.topMargin(), *Each.TopMargin);
        }
        if (Each.BottomMargin) {
            EXPECT_EQ(Format.bottomMargin(), *Each.BottomMargin);
        }
        if (Each.LeftMargin) {
            EXPECT_EQ(Format.leftMargin(), *Each.LeftMargin);
        }
        // Every fragment makes one block (a break div none of its own) right after the lead.
        EXPECT_EQ(Found.previous().text(), QStringLiteral("Lead"));
    }
}

TEST_P(AnchorSurvival, ListSlotsKeepTheirKind) {
    // Both lists use the same item with only the name filled in, so the ul or ol tag alone decides
    // the kind.
    const QString Item = QStringLiteral("<li style=\"") + LIST_ITEM_STYLE + QStringLiteral("\"><a name=\"%1\">") + ZW +
                         QStringLiteral("</a></li>");
    const auto Document =
        through(LEAD + QStringLiteral("<ul>") + Item.arg(QStringLiteral("b")) + QStringLiteral("</ul><ol>") +
                    Item.arg(QStringLiteral("n")) + QStringLiteral("</ol>"),
                GetParam());
    const QTextList* Bullets = block_named(*Document, QStringLiteral("b")).textList();
    const QTextList* Numbers = block_named(*Document, QStringLiteral("n")).textList();
    // Null covers two failures at once: a name that was not found and a block that is in no list.
    // The lists belong to Document, so it must stay alive while they are read.
    ASSERT_TRUE(Bullets && Numbers);
    EXPECT_EQ(Bullets->format().style(), QTextListFormat::ListDisc);
    EXPECT_EQ(Numbers->format().style(), QTextListFormat::ListDecimal);
}

// Padding follows the same rule as margins: pt is read as 0 and px is kept. The 1pt at the top is
// what shows it, as the 0pt at the side would be 0 either way.
TEST_P(AnchorSurvival, CellPaddingInPtReadsAsZero) {
    const auto Document =
        through(LEAD + QStringLiteral("<table><tr><td style=\"padding:1pt 0pt;\"><a name=\"pt\"></a>A</td>"
                                      "<td style=\"padding:4px 2px;\"><a name=\"px\"></a>B</td></tr></table>"),
                GetParam());
    const auto Padding = [&](const char* Name) {
        // A cursor made from a block stands at the block's start, which is inside the cell, so the
        // table and cell are found without row or column numbers.
        const QTextCursor Cursor(block_named(*Document, QString::fromUtf8(Name)));
        const QTextTable* Table = Cursor.currentTable();
        EXPECT_NE(Table, nullptr);
        const QTextTableCellFormat Cell = Table->cellAt(Cursor).format().toTableCellFormat();
        return QList<qreal>{Cell.topPadding(), Cell.leftPadding()};
    };
    EXPECT_EQ(Padding("pt"), QList<qreal>({0, 0}));
    // Two CSS values mean top and bottom, then left and right, so "4px 2px" gives a top of 4 and a
    // left of 2.
    EXPECT_EQ(Padding("px"), QList<qreal>({4, 2}));
}

TEST_P(AnchorSurvival, TheSpacerKeepsItsHeightAndMark) {
    const auto Document = through(LEAD +
                                      QStringLiteral("<p style=\"margin-top:34px; margin-bottom:0px; font-size:1px; "
                                                     "line-height:1px;\">") +
                                      ZW + QStringLiteral("</p><p>After</p>"),
                                  GetParam());
    // The spacer has no anchor, so it is found by its text: the mark and nothing else.
    const QTextBlock Spacer =
        block_with(*Document, [](const QTextBlock& Candidate) { return Candidate.text() == QString(ZERO_WIDTH); });
    ASSERT_TRUE(Spacer.isValid());
    EXPECT_EQ(Spacer.blockFormat().topMargin(), 34);
    EXPECT_EQ(Spacer.blockFormat().bottomMargin(), 0);
    // A line height in px is read as a minimum height.
    EXPECT_EQ(Spacer.blockFormat().lineHeightType(), QTextBlockFormat::MinimumHeight);
    EXPECT_EQ(Spacer.blockFormat().lineHeight(), 1);
    // A font size in px is stored under its own property, apart from the point size, so it is read
    // by key.
    EXPECT_EQ(Spacer.begin().fragment().charFormat().intProperty(QTextFormat::FontPixelSize), 1);
}

TEST_P(AnchorSurvival, AFramePictureDecodesFromItsDataAddress) {
    const auto Document = through(
        LEAD + QStringLiteral("<p>") + frame_img_html(300, 186, QStringLiteral("s3-4")) + QStringLiteral("</p>"),
        GetParam());
    const QTextBlock Found = block_with(*Document, [](const QTextBlock& Candidate) {
        // An image takes up one character whose format is an image format. The check for an empty
        // block comes first, because such a block has no fragment to ask.
        return Candidate.begin() != Candidate.end() && Candidate.begin().fragment().charFormat().isImageFormat();
    });
    ASSERT_TRUE(Found.isValid());
    const QTextImageFormat Picture = Found.begin().fragment().charFormat().toImageFormat();
    EXPECT_EQ(Picture.name(), frame_data_uri());
    // 300 by 186 is the size the picture is shown at, taken from the markup; the decoded image has
    // a size of its own, checked last.
    EXPECT_EQ(Picture.width(), 300);
    EXPECT_EQ(Picture.height(), 186);
    // resource() resolves the data address and the result is read as a QPixmap, which needs a
    // running GUI application. A failed decode would give a null image of size 0 by 0, which the
    // comparison below catches.
    const QImage Decoded =
        Document->resource(QTextDocument::ImageResource, QUrl(Picture.name())).value<QPixmap>().toImage();
    EXPECT_EQ(Decoded.size(), QSize(FRAME_WIDTH, FRAME_HEIGHT));
}

// The word returned here ends each test name, as in
// Roads/AnchorSurvival.ListSlotsKeepTheirKind/Pasted. GoogleTest requires these names to be
// unique, so a new road needs its own word.
INSTANTIATE_TEST_SUITE_P(Roads, AnchorSurvival, ::testing::Values(Road::Load, Road::Reload, Road::Insert),
                         [](const ::testing::TestParamInfo<Road>& Info) {
                             switch (Info.param) {
                                 case Road::Load:
                                     return "Loaded";
                                 case Road::Reload:
                                     return "SavedAndLoaded";
                                 case Road::Insert:
                                     return "Pasted";
                             }
                             return "";
                         });

// Pasting joins the fragment's first block to the paragraph at the cursor, which keeps its
// own format: the slot's line height is lost there, its name and mark are not.
TEST(AnchorSurvivalPasted, TheFirstBlockTakesTheFormatAtTheCursor) {
    // There is no lead paragraph here, so the slot itself is the first block and merges into the
    // empty one after "Before".
    const auto Document =
        through(QStringLiteral("<p style=\"") + PARAGRAPH_STYLE +
                    QStringLiteral("line-height:114%;\"><a name=\"tm-slot-s3-0\">") + ZW + QStringLiteral("</a></p>"),
                Road::Insert);
    const QTextBlock Slot = block_named(*Document, QStringLiteral("tm-slot-s3-0"));
    ASSERT_TRUE(Slot.isValid());
    EXPECT_EQ(Slot.text(), ZW);
    EXPECT_NE(Slot.blockFormat().lineHeight(), 114);
}

}  // namespace
