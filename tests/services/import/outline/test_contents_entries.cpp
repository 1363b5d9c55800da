/*
 * Checks that the entries of a contents list near the front of an imported document become
 * paragraphs, while the real sections further down stay headings. The tests write a document as
 * short coded lines, build blocks from them with blocks_of, let _demote_contents_entries change
 * the list in place, and read it back with kinds_of in the same coded form. The first table covers
 * entries that repeat later headings, the second entries that end in page numbers. Rows where
 * nothing may change stand beside those where something must.
 */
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
        // Needs a line of at least one character. Any letter other than h or n gives a paragraph,
        // so a mistyped code is not reported here.
        const QChar Kind = Line.at(0);
        Item.Kind = Kind == u'h'   ? QStringLiteral("heading")
                    : Kind == u'n' ? QStringLiteral("number")
                                   : QStringLiteral("paragraph");
        // Level goes with the kind: 1 for a heading, 0 for the rest. The first test relies on this
        // when it compares the two after the call.
        Item.Level = Kind == u'h' ? 1 : 0;
        // Skips the code letter and the colon: "n:2. Organisation Background" leaves "2.
        // Organisation Background", with the typed number still in the text.
        Item.PlainText = Line.mid(2);
        Blocks.append(Item);
    }
    return Blocks;
}

// Reverses blocks_of. One letter is enough because heading, number and paragraph begin
// differently. Level does not show in the result and has to be checked apart.
QStringList kinds_of(const QList<Block>& Blocks) {
    QStringList Kinds;
    for (const Block& Item : Blocks) {
        Kinds.append(Item.Kind.left(1) + u':' + Item.PlainText);
    }
    return Kinds;
}

// Text under a real section. It carries its own "p:" code, so it can stand in a row's lines as it
// is, before and after the call.
const QString BODY =
    QStringLiteral("p:The trust has drilled wells in the valley for twenty years and more, every dry season.");

}  // namespace

// The deciding points are order, count and title. Three entries in the order of the later headings
// are demoted even without a Contents heading, and "Executive Summary" matches "1 Executive
// Summary". Two entries need the Contents heading above them. Budget, Approach, Risks against
// later Budget, Risks, Approach stays untouched.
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
        // A demoted heading must lose its level too, which the comparison above cannot see.
        // as_const keeps the loop from detaching the list.
        for (const Block& Item : std::as_const(Blocks)) {
            EXPECT_EQ(Item.Level == 0, Item.Kind != QStringLiteral("heading")) << Case.Name;
        }
    }
}

// Entries that end in their page numbers after a tab or a leader are a Contents: under the
// source's own title line, or, when every entry names a later heading, under a Contents
// heading put before them; their entries are paragraphs, whatever the reader made them.
TEST(ContentsEntries, EntriesWithPageNumbersStandUnderAContentsHeading) {
    // "Title\t2" and "Title2\t2" both name later headings, so a Contents heading is put in and
    // four blocks become five. "Annexes\tiv" names none, but there a "Contents" line already
    // stands above and is itself turned into the heading. The roman number counts as a page number
    // like the others.
    const struct {
        const char* Name;
        QStringList Source;
        QStringList Expected;
    } Cases[] = {
        {"a Word Contents field in a file of short lines",
         {"h:Title\t2", "h:Title2\t2", "h:Title", "h:Title2"},
         {"h:Contents", "p:Title\t2", "p:Title2\t2", "h:Title", "h:Title2"}},
        {"LibreOffice's Contents under its own title",
         {"p:Mangroves for the Coast", "p:Contents", "p:Executive Summary\t2", "p:Climate Pressures\t2",
          "p:Annexes\tiv", "h:Executive Summary", BODY, "h:Climate Pressures", BODY},
         {"p:Mangroves for the Coast", "h:Contents", "p:Executive Summary\t2", "p:Climate Pressures\t2",
          "p:Annexes\tiv", "h:Executive Summary", BODY, "h:Climate Pressures", BODY}},
        {"a typed Contents with dot leaders",
         {"p:Table of Contents", "p:3.1 Phase One ........ 4", "p:3.2 Phase Two \u2026\u2026\u2026 5",
          "h:3.1 Phase One", BODY},
         {"h:Table of Contents", "p:3.1 Phase One ........ 4", "p:3.2 Phase Two \u2026\u2026\u2026 5",
          "h:3.1 Phase One", BODY}},
        // Figures after a tab that name no heading, and a single entry, are left as they are.
        {"a list of amounts",
         {"p:Wells\t4000", "p:Pumps\t1200", "h:Budget", BODY},
         {"p:Wells\t4000", "p:Pumps\t1200", "h:Budget", BODY}},
        {"one line", {"p:Contents", "p:Budget\t4", "h:Budget", BODY}, {"p:Contents", "p:Budget\t4", "h:Budget", BODY}},
        // A heading set right above the entries is their title, in whatever words and language.
        {"a Contents titled in Russian",
         {"h:\u041e\u0433\u043b\u0430\u0432\u043b\u0435\u043d\u0438\u0435", "p:Title\t2", "p:Title2\t2", "h:Title",
          "h:Title2"},
         {"h:\u041e\u0433\u043b\u0430\u0432\u043b\u0435\u043d\u0438\u0435", "p:Title\t2", "p:Title2\t2", "h:Title",
          "h:Title2"}},
    };
    for (const auto& Case : Cases) {
        QList<Block> Blocks = blocks_of(Case.Source);
        _demote_contents_entries(Blocks);
        // Comparing the whole list also checks where a new heading lands, and that the entries
        // keep their tabs, leaders and page numbers.
        EXPECT_EQ(kinds_of(Blocks), Case.Expected) << Case.Name;
    }
}
