#include <gtest/gtest.h>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>

#include "services/visuals/document_visuals.h"

TEST(DocumentVisuals, StoreFileNamesOnly) {
    const struct {
        QString Source;
        std::optional<std::pair<QString, int>> Visual;
    } Cases[] = {
        {QStringLiteral("file:///home/a/Tallowmere_Data/visuals/tmv-0123456789ab-3.png"),
         std::pair(QStringLiteral("0123456789ab"), 3)},
        {QStringLiteral("file:///home/a/my%20visuals/tmv-0123456789ab-007.png"),
         std::pair(QStringLiteral("0123456789ab"), 7)},
        {QStringLiteral("tmv-abcdefabcdef-12.png"), std::pair(QStringLiteral("abcdefabcdef"), 12)},
        {QStringLiteral("C:\\Data\\tmv-abcdefabcdef-1.png"), std::pair(QStringLiteral("abcdefabcdef"), 1)},
        {QStringLiteral("/x/old-tmv-0123456789ab-3.png"), std::nullopt},
        {QStringLiteral("/x/tmv-0123456789AB-3.png"), std::nullopt},
        {QStringLiteral("/x/tmv-0123456789ab-3.jpg"), std::nullopt},
        {QStringLiteral("/x/tmv-0123456789a-3.png"), std::nullopt},
        {QStringLiteral("logo.png"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(parse_visual_source(Case.Source), Case.Visual) << Case.Source.toStdString();
    }
}

TEST(DocumentVisuals, FoundFromEitherSideOfThePicture) {
    QTextDocument Document;
    QTextCursor Cursor(&Document);
    Cursor.insertText(QStringLiteral("ab"));
    QTextImageFormat Visual;
    Visual.setName(QStringLiteral("file:///v/tmv-0123456789ab-2.png"));
    Cursor.insertImage(Visual);  // position 2
    Cursor.insertText(QStringLiteral("cd"));
    QTextImageFormat Logo;
    Logo.setName(QStringLiteral("file:///v/logo.png"));
    Cursor.insertImage(Logo);  // position 5
    const auto Expected = std::make_tuple(2, QStringLiteral("0123456789ab"), 2);
    EXPECT_EQ(visual_at(Document, 2), Expected);
    EXPECT_EQ(visual_at(Document, 3), Expected);
    EXPECT_EQ(visual_at(Document, 1), std::nullopt);
    EXPECT_EQ(visual_at(Document, 4), std::nullopt);
    EXPECT_EQ(visual_at(Document, 5), std::nullopt);  // not a store picture
    EXPECT_EQ(visual_at(Document, 0), std::nullopt);
    EXPECT_EQ(visual_at(Document, -1), std::nullopt);
    EXPECT_EQ(visual_at(Document, 99), std::nullopt);
}
