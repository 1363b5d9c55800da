#include <gtest/gtest.h>

#include "services/import/outline/contents_entries.h"

using proposal_import::_demote_contents_entries;
using proposal_import::Block;

namespace {

// "h:Text" a heading, "n:Text" a numbered item, "p:Text" a paragraph.
QList<Block> blocks_of(const QStringList& Lines) {
    QList<Block> Blocks;
    for (const QString& Line : Lines) {
        Block Item;
        const QChar Kind = Line.at(0);
        Item.Kind = Kind == u'h'   ? QStringLiteral("heading")
                    : Kind == u'n' ? QStringLiteral("number")
                                   : QStringLiteral("paragraph");
        Item.Level = Kind == u'h' ? 1 : 0;
        Item.PlainText = Line.mid(2);
        Blocks.append(Item);
    }
    return Blocks;
}

QStringList kinds_of(const QList<Block>& Blocks) {
    QStringList Kinds;
    for (const Block& Item : Blocks) {
        Kinds.append(Item.Kind.left(1) + u':' + Item.PlainText);
    }
    return Kinds;
}

const QString BODY =
    QStringLiteral("p:The trust has drilled wells in the valley for twenty years and more, every dry season.");

}  // namespace

TEST(ContentsEntries, ARunThatRepeatsTheLaterHeadingsInOrderIsAContentsList) {
    const struct {
        const char* Name;
        QStringList Lines;
        QStringList Expected;
    } Cases[] = {
        {"section names after a Contents heading",
         {"h:Contents", "h:1. Executive Summary", "n:2. Organisation Background", "h:3. Budget",
          "h:1. Executive Summary", BODY, "h:2. Organisation Background", BODY, "h:3. Budget", BODY},
         {"h:Contents", "p:1. Executive Summary", "p:2. Organisation Background", "p:3. Budget",
          "h:1. Executive Summary", BODY, "h:2. Organisation Background", BODY, "h:3. Budget", BODY}},
        {"without a Contents heading, numbers differing",
         {"h:Executive Summary", "h:Approach", "h:Budget", "h:1 Executive Summary", BODY, "h:2 Approach", BODY,
          "h:3 Budget", BODY},
         {"p:Executive Summary", "p:Approach", "p:Budget", "h:1 Executive Summary", BODY, "h:2 Approach", BODY,
          "h:3 Budget", BODY}},
        {"two entries after a Contents heading",
         {"h:Table of Contents", "h:Budget", "h:Approach", "h:Budget", BODY, "h:Approach", BODY},
         {"h:Table of Contents", "p:Budget", "p:Approach", "h:Budget", BODY, "h:Approach", BODY}},
        {"two entries without one stay headings",
         {"h:Budget", "h:Approach", "h:Budget", BODY, "h:Approach", BODY},
         {"h:Budget", "h:Approach", "h:Budget", BODY, "h:Approach", BODY}},
        {"out of order: sections, not a list",
         {"h:Contents", "h:Budget", "h:Approach", "h:Risks", "h:Budget", BODY, "h:Risks", BODY, "h:Approach", BODY},
         {"h:Contents", "h:Budget", "h:Approach", "h:Risks", "h:Budget", BODY, "h:Risks", BODY, "h:Approach", BODY}},
        {"a heading with its sub-heading",
         {"h:Approach", "h:Context", BODY, "h:Approach", BODY, "h:Context", BODY},
         {"h:Approach", "h:Context", BODY, "h:Approach", BODY, "h:Context", BODY}},
        {"a headings-only outline", {"h:Budget", "h:Approach", "h:Risks"}, {"h:Budget", "h:Approach", "h:Risks"}},
    };
    for (const auto& Case : Cases) {
        QList<Block> Blocks = blocks_of(Case.Lines);
        _demote_contents_entries(Blocks);
        EXPECT_EQ(kinds_of(Blocks), Case.Expected) << Case.Name;
        for (const Block& Item : std::as_const(Blocks)) {
            EXPECT_EQ(Item.Level == 0, Item.Kind != QStringLiteral("heading")) << Case.Name;
        }
    }
}
