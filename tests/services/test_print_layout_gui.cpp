#include <gtest/gtest.h>
#include <QTextDocument>

#include "services/print_layout.h"
#include "tests/support/document_builder.h"

namespace {

QString words(int Count) {
    return QStringLiteral("word ").repeated(Count).trimmed();
}

}  // namespace

TEST(CoverPage, ShortFirstPageClosedByABreakWithTextAfter) {
    const struct {
        const char* Name;
        QStringList Cover;
        QTextFormat::PageBreakFlags LastPolicy;  // on the cover's last block
        bool HasBreakBlock;                      // an empty block breaking before
        QString After;
        int Count;
    } Cases[] = {
        {"40 words", {words(10), words(30)}, QTextFormat::PageBreak_Auto, true, "Body", 1},
        {"160 words", {words(100), words(60)}, QTextFormat::PageBreak_Auto, true, "Body", 1},
        {"161 words", {words(100), words(61)}, QTextFormat::PageBreak_Auto, true, "Body", 0},
        {"break after", {words(3)}, QTextFormat::PageBreak_AlwaysAfter, false, "Body", 1},
        {"break after at 161", {words(100), words(61)}, QTextFormat::PageBreak_AlwaysAfter, false, "Body", 0},
        {"nothing after", {words(3)}, QTextFormat::PageBreak_Auto, true, " \u200b ", 0},
        {"no words", {" \u200b "}, QTextFormat::PageBreak_AlwaysAfter, false, "Body", 0},
        {"zero-width joins", {"one\u200btwo"}, QTextFormat::PageBreak_Auto, true, "Body", 1},
        {"no break", {words(3)}, QTextFormat::PageBreak_Auto, false, "Body", 0},
    };
    for (const auto& Case : Cases) {
        QTextDocument Document;
        DocumentBuilder Build(Document);
        for (qsizetype Index = 0; Index < Case.Cover.size(); ++Index) {
            Build.paragraph(Case.Cover[Index],
                            Index + 1 == Case.Cover.size() ? Case.LastPolicy : QTextFormat::PageBreak_Auto);
        }
        const int BreakAt = Case.HasBreakBlock ? Build.paragraph(QString(), QTextFormat::PageBreak_AlwaysBefore) : -1;
        const int AfterAt = Build.paragraph(Case.After);
        EXPECT_EQ(cover_page_count(Document), Case.Count) << Case.Name;
        const int ExpectedEnd = Case.Count == 0 ? 0 : (Case.HasBreakBlock ? BreakAt : AfterAt);
        EXPECT_EQ(cover_end_position(Document), ExpectedEnd) << Case.Name;
    }
}

TEST(CoverPage, LeadingBlanksTablesAndPictures) {
    // A break at the very top, after only empty blocks, is not a cover's end.
    QTextDocument Top;
    DocumentBuilder TopBuild(Top);
    TopBuild.paragraph(QString());
    TopBuild.paragraph(QStringLiteral("Title"), QTextFormat::PageBreak_AlwaysBefore);
    TopBuild.paragraph(QStringLiteral("Body"), QTextFormat::PageBreak_AlwaysBefore);
    EXPECT_EQ(cover_page_count(Top), 1);
    // The end follows the first block that breaks, the early one included.
    EXPECT_EQ(cover_end_position(Top), 1);

    // An empty table after the break counts as text.
    QTextDocument Table;
    DocumentBuilder TableBuild(Table);
    TableBuild.paragraph(QStringLiteral("Title"), QTextFormat::PageBreak_AlwaysAfter);
    TableBuild.table({{"", ""}});
    EXPECT_EQ(cover_page_count(Table), 1);

    // A top-level table with too many words before the first break.
    QTextDocument Wordy;
    DocumentBuilder WordyBuild(Wordy);
    WordyBuild.table({{words(90), words(90)}});
    WordyBuild.paragraph(QStringLiteral("Body"), QTextFormat::PageBreak_AlwaysBefore);
    EXPECT_EQ(cover_page_count(Wordy), 0);

    // A picture alone is one word.
    QTextDocument Picture;
    DocumentBuilder PictureBuild(Picture);
    PictureBuild.paragraph(QString());
    QTextImageFormat Image;
    Image.setName(QStringLiteral("logo.png"));
    PictureBuild.cursor().insertImage(Image);
    const int After = PictureBuild.paragraph(QStringLiteral("Body"), QTextFormat::PageBreak_AlwaysBefore);
    EXPECT_EQ(cover_page_count(Picture), 1);
    EXPECT_EQ(cover_end_position(Picture), After);
}
