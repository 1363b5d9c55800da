#include <gtest/gtest.h>

#include "pdf_page_records.h"
#include "services/import/pdf/pdf_line_classification.h"

using namespace proposal_import;

namespace {

struct LineSpec {
    QString Text;
    double Size = 11.0;
    bool Bold = false;
    double SpaceBefore = 0.0;  // points above the line beyond the line pitch
};

// Each line through the classification, in order, on one page, then the buffer flushed;
// the blocks as "kind:text" ("heading1:text" for a heading of level 1).
QStringList classified(const QList<LineSpec>& Specs, double MedianLength = 0.0) {
    QList<PdfLinePtr> Lines;
    double Y = 700.0;
    for (const LineSpec& Spec : Specs) {
        RunLook Look;
        Look.IsBold = Spec.Bold;
        Y -= Spec.SpaceBefore;
        Lines.append(make_text_line(Spec.Text, 72, Y, Spec.Size, Look));
        Y -= 14.0;
    }
    const PdfPageLayout Page = make_page(Lines);
    QList<Block> Blocks;
    PdfParagraph Paragraph;
    for (const PdfLinePtr& Line : Lines) {
        Paragraph = _consume_line(Blocks, Paragraph, Line, 11.0, {}, MedianLength, Page, {});
    }
    _flush_paragraph(Blocks, Paragraph, &Page, {});
    QStringList Found;
    for (const Block& Each : Blocks) {
        const QString Level = Each.Kind == QStringLiteral("heading") ? QString::number(Each.Level) : QString();
        Found.append(Each.Kind + Level + u':' + Each.PlainText);
    }
    return Found;
}

const QString LONG_BOLD = QStringList(15, QStringLiteral("Bold")).join(u' ');

}  // namespace

TEST(PdfLineClassification, OneLineIsAListItemHeadingOrText) {
    struct OneCase {
        LineSpec Line;
        QString Expected;
    };
    const OneCase Cases[] = {
        {{"\u2022 Train teachers"}, "bullet:Train teachers"},
        {{"\u2022Train teachers"}, "bullet:Train teachers"},
        {{"\u2013 Train teachers"}, "bullet:Train teachers"},
        {{"-Train teachers"}, "paragraph:-Train teachers"},
        {{"2) Train teachers"}, "number:Train teachers"},
        {{"1.Train teachers"}, "number:Train teachers"},
        {{"1.train teachers"}, "paragraph:1.train teachers"},
        {{"12.5 million people"}, "paragraph:12.5 million people"},
        {{"100. Train"}, "paragraph:100. Train"},
        // The lettered steps of a nested list are items too.
        {{"a) Train teachers"}, "number:Train teachers"},
        // A numbered line in body type stays an item of the list, full stop or not.
        {{"1. Train teachers."}, "number:Train teachers."},
        {{"1. Train teachers", 11.0, true}, "heading1:1. Train teachers"},
    };
    for (const OneCase& Case : Cases) {
        EXPECT_EQ(classified({Case.Line}), QStringList{Case.Expected}) << Case.Line.Text.toStdString();
    }
}

TEST(PdfLineClassification, ParagraphsBreakAtLookChangesShortLinesAndHeadings) {
    const QString Line44 = QString(44, u'a');
    const QString Line43 = QString(43, u'b');
    EXPECT_EQ(classified({{"first", 11.0}, {"second", 11.6}}), QStringList{"paragraph:first second"});
    EXPECT_EQ(classified({{"first", 11.0}, {"second", 11.7}}), (QStringList{"paragraph:first", "paragraph:second"}));
    EXPECT_EQ(classified({{"plain"}, {LONG_BOLD, 11.0, true}, {"plain again"}}),
              (QStringList{"paragraph:plain", "paragraph:" + LONG_BOLD, "paragraph:plain again"}));
    // With a median of 60 a line under 43.2 characters ends its paragraph.
    EXPECT_EQ(classified({{Line44}, {Line44}, {Line43}, {"next"}}, 60.0),
              (QStringList{"paragraph:" + Line44 + ' ' + Line44 + ' ' + Line43, "paragraph:next"}));
    EXPECT_EQ(classified({{"above"}, {"Budget", 11.0, false, 12.0}, {"Below"}}),
              (QStringList{"paragraph:above", "heading1:Budget", "paragraph:Below"}));
    // Within the paragraph's own line pitch, in its face and size, a section's name is a word
    // the paragraph wrapped onto a line of its own.
    EXPECT_EQ(classified({{"the first line of the"}, {"(problem statement)"}, {"Below"}}),
              QStringList{"paragraph:the first line of the (problem statement) Below"});
    EXPECT_EQ(classified({{"\u2022 Train teachers in"}, {"the villages"}}),
              (QStringList{"bullet:Train teachers in", "paragraph:the villages"}));
    // A blank line changes nothing, not even in the middle of a paragraph.
    EXPECT_EQ(classified({{"one"}, {" \t "}, {"two"}}), QStringList{"paragraph:one two"});
}

// A Contents entry that runs a leader of dots to its page number is an entry of its own in
// any type, under a Contents heading or none: never a section, nor glued to the next entry.
TEST(PdfLineClassification, ALeaderEntryOfAContentsIsNoSection) {
    const QString Summary = QStringLiteral("Executive Summary") + QString(40, u'.') + u'2';
    const QString Budget = QStringLiteral("Budget") + QString(50, u'.') + u'3';
    const struct {
        const char* Name;
        QList<LineSpec> Lines;
    } Cases[] = {
        {"bold entries spaced apart",
         {{"Contents", 16.0, true}, {Summary, 11.0, true, 12.0}, {Budget, 11.0, true, 12.0}}},
        {"bold entries without a Contents heading", {{Summary, 11.0, true}, {Budget, 11.0, true}}},
        {"larger entries", {{"Contents", 16.0, true}, {Summary, 14.0}, {Budget, 14.0}}},
    };
    for (const auto& Each : Cases) {
        QStringList Found = classified(Each.Lines);
        Found.removeIf([](const QString& Block) { return Block.endsWith(u":Contents"); });
        EXPECT_EQ(Found, (QStringList{"paragraph:" + Summary, "paragraph:" + Budget})) << Each.Name;
    }
}

TEST(PdfLineClassification, LaidOutColumnsMakeAParagraphOfTheirOwn) {
    const PdfLinePtr Above = make_text_line("text above", 72, 700);
    const PdfLinePtr Columns = make_pdf_line({make_pdf_run("Goal", 72), make_pdf_run("Reached", 300)}, 686);
    const PdfLinePtr Below = make_text_line("text below", 72, 672);
    const PdfPageLayout Page = make_page({Above, Columns, Below});
    QList<Block> Blocks;
    PdfParagraph Paragraph;
    for (const PdfLinePtr& Line : Page.Lines) {
        Paragraph = _consume_line(Blocks, Paragraph, Line, 11.0, {}, 0.0, Page, {});
    }
    EXPECT_EQ(Paragraph, PdfParagraph{Below});
    ASSERT_EQ(Blocks.size(), 2);
    EXPECT_EQ(Blocks.at(0).PlainText, QStringLiteral("text above"));
    EXPECT_EQ(Blocks.at(1).PlainText, QStringLiteral("GoalReached"));
}

TEST(PdfLineClassification, LoneMarkersJoinTheNextLineInItsLook) {
    RunLook Serif;
    Serif.Family = "Georgia";
    Serif.FontKey = "/ABCDEF+Georgia";
    Serif.IsItalic = true;
    struct MarkerCase {
        QStringList Texts;
        QStringList Expected;
    };
    const MarkerCase Cases[] = {
        {{"\u2022", "Train teachers"}, {"\u2022 Train teachers"}},
        {{"3)", "Budget"}, {"3) Budget"}},
        {{" (a) ", "Budget"}, {"(a) Budget"}},
        {{"\u2022", "2.", "Budget"}, {"2. Budget"}},
        {{"Budget", "\u2022"}, {"Budget"}},
        {{"\u2022\u2022", "123.", "ii.", "x", "*"}, {"\u2022\u2022", "123.", "ii.", "x", "*"}},
        {{}, {}},
    };
    for (const MarkerCase& Case : Cases) {
        QList<PdfLinePtr> Lines;
        for (const QString& Text : Case.Texts) {
            Lines.append(make_text_line(Text, 60, 700, 8));
        }
        QStringList Texts;
        for (const PdfLinePtr& Line : _merge_orphan_markers(Lines)) {
            Texts.append(Line->Text());
        }
        EXPECT_EQ(Texts, Case.Expected) << Case.Texts.join('|').toStdString();
    }
    const PdfLinePtr Marker = make_text_line("\u2022", 56, 700.5, 6);
    const PdfLinePtr Item = make_text_line("Train teachers", 72, 700, 11, Serif);
    const QList<PdfLinePtr> Merged = _merge_orphan_markers({Marker, Item});
    ASSERT_EQ(Merged, QList<PdfLinePtr>{Item});
    const PdfRun& Inserted = *Item->Runs.first();
    EXPECT_EQ(Inserted.Text, QString::fromUtf8("\u2022 "));
    EXPECT_EQ(Inserted.X, 56.0);
    EXPECT_EQ(Inserted.Y, 700.0);
    EXPECT_EQ(Inserted.PointSize, 11.0);
    EXPECT_EQ(Inserted.FontKey, Serif.FontKey);
    EXPECT_TRUE(Inserted.IsItalic);
    EXPECT_EQ(Item->X(), 56.0);
    // A line without runs takes no marker; the marker is dropped.
    const PdfLinePtr Empty = make_pdf_line({}, 690);
    EXPECT_EQ(_merge_orphan_markers({make_text_line("-", 56, 700), Empty}), QList<PdfLinePtr>{Empty});
    EXPECT_TRUE(Empty->Runs.isEmpty());
}
