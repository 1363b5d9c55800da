#include <gtest/gtest.h>
#include <QDate>
#include <QLocale>
#include <QTextDocument>

#include "models/proposal.h"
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

TEST(PageNumbers, CoverIsNotNumbered) {
    const struct {
        int Index, Count, Cover;
        std::optional<std::pair<int, int>> Label;
    } Cases[] = {
        {0, 5, 0, std::pair(1, 5)}, {4, 5, 0, std::pair(5, 5)}, {0, 5, 1, std::nullopt},
        {1, 5, 1, std::pair(1, 4)}, {1, 2, 1, std::pair(1, 1)}, {0, 1, 1, std::nullopt},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(page_number_label(Case.Index, Case.Count, Case.Cover), Case.Label) << Case.Index << "/" << Case.Count;
    }
}

TEST(StripTexts, TokensTabsAndThePageNumberSlot) {
    Proposal Record;
    Record.Title = QStringLiteral("Clean Water");
    Record.DonorName = QStringLiteral("Water Trust");

    EXPECT_EQ(
        resolve_header_footer_text(QStringLiteral("  {title} for {donor}, p. {page}/{pages} {other} "), &Record, 2, 7),
        QStringLiteral("Clean Water for Water Trust, p. 2/7 {other}"));
    EXPECT_EQ(resolve_header_footer_text(QStringLiteral("{title}|{donor}"), nullptr, 1, 1), QStringLiteral("|"));
    // Today in English whatever the locale: "05 March 2026".
    QLocale::setDefault(QLocale(QLocale::French));
    const QString Date = resolve_header_footer_text(QStringLiteral("{date}"), &Record, 1, 1);
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(Date, QDate::currentDate().toString(QStringLiteral("dd ")) +
                        QLocale::c().monthName(QDate::currentDate().month()) +
                        QDate::currentDate().toString(QStringLiteral(" yyyy")));

    const struct {
        QString Text, Left, Right;
    } Splits[] = {
        {QStringLiteral(" no tab "), QStringLiteral(" no tab "), QString()},
        {QStringLiteral(" left \t right\tmore "), QStringLiteral("left"), QStringLiteral("right more")},
        {QStringLiteral("\tright"), QString(), QStringLiteral("right")},
    };
    for (const auto& Split : Splits) {
        EXPECT_EQ(_split_strip_text(Split.Text), std::pair(Split.Left, Split.Right)) << Split.Text.toStdString();
    }

    Record.HeaderText = QStringLiteral("{title}\t{donor}");
    EXPECT_EQ(header_strip_text(&Record, 1, 3),
              std::pair(QStringLiteral("Clean Water"), QStringLiteral("Water Trust")));
    EXPECT_EQ(header_strip_text(nullptr, 1, 3), std::pair(QString(), QString()));

    const struct {
        const char* Name;
        QString Footer;
        bool ShowNumbers;
        std::tuple<QString, QString, QString> Expected;
    } Footers[] = {
        {"number alone, centred", QString(), true, {QString(), QStringLiteral("Page 2 of 3"), QString()}},
        {"nothing at all", QString(), false, {QString(), QString(), QString()}},
        {"left and the number",
         QStringLiteral("Asha\tConfidential"),
         true,
         {QStringLiteral("Asha"), QString(), QStringLiteral("Page 2 of 3")}},
        {"left and right",
         QStringLiteral("Asha\tConfidential"),
         false,
         {QStringLiteral("Asha"), QString(), QStringLiteral("Confidential")}},
        {"no tab",
         QStringLiteral("{donor}"),
         true,
         {QStringLiteral("Water Trust"), QString(), QStringLiteral("Page 2 of 3")}},
    };
    for (const auto& Case : Footers) {
        Record.FooterText = Case.Footer;
        Record.ShowPageNumbers = Case.ShowNumbers;
        EXPECT_EQ(footer_strip_text(&Record, 2, 3), Case.Expected) << Case.Name;
    }
    EXPECT_EQ(footer_strip_text(nullptr, 1, 1), std::make_tuple(QString(), QStringLiteral("Page 1 of 1"), QString()));
}

TEST(StripHeights, FollowTheStoredSettingsNotTheTextLength) {
    struct Case {
        const char* Header;
        const char* Footer;
        bool ShowPageNumbers;
        double HeaderPt;
        double FooterPt;
        double TotalCm;
        double TopCm;
    };
    const Case Cases[] = {
        {"", "", false, 0.0, 0.0, 0.0, 0.0},
        {"", "", true, 0.0, 26.0, 0.9172222222222223, 0.0},
        {" \t\n\u2003", "Asha Foundation", false, 0.0, 26.0, 0.9172222222222223, 0.0},
        {"{donor}", "", false, 28.0, 0.0, 0.9877777777777778, 0.9877777777777778},
        {"abc", "  ", true, 28.0, 26.0, 1.905, 0.9877777777777778},
        {"A very long running header that goes on and on well past what fits on one line of a sheet", "x", false, 28.0,
         26.0, 1.905, 0.9877777777777778},
    };
    for (const Case& Each : Cases) {
        Proposal Record;
        Record.HeaderText = QString::fromUtf8(Each.Header);
        Record.FooterText = QString::fromUtf8(Each.Footer);
        Record.ShowPageNumbers = Each.ShowPageNumbers;
        const auto [HeaderPt, FooterPt] = header_footer_heights_pt(Record);
        EXPECT_EQ(HeaderPt, Each.HeaderPt) << Each.Header;
        EXPECT_EQ(FooterPt, Each.FooterPt) << Each.Footer;
        EXPECT_DOUBLE_EQ(header_footer_height_cm(Record), Each.TotalCm) << Each.Header;
        EXPECT_DOUBLE_EQ(header_height_cm(Record), Each.TopCm) << Each.Header;
    }
}
