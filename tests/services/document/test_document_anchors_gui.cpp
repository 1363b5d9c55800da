#include <gtest/gtest.h>
#include <QTextBlock>
#include <QTextDocument>

#include "services/document/document_anchors.h"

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
}
