/*
 * Pins down, with tables of input and exact expected output, how raw proposal text is split into
 * sentences, paragraphs, lists and headings and then turned into HTML. The tests climb from the
 * small helpers, such as split_sentences and list_parts, to format_section_text, which yields
 * normalised plain text, and to plain_text_to_html and build_body_html, which yield markup.
 * Expected HTML is assembled by the builders in the anonymous namespace, so the style strings
 * stand there and not in the rows. Formatter cases run twice, which makes the result on already
 * formatted text part of the contract. The last two tests compare against fixture files below
 * TALLOWMERE_TEST_DATA_DIR.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <ostream>
#include <thread>
#include <vector>

#include "services/document/proposal_text_format.h"

using namespace text_format_detail;

namespace {

// The tables hold characters outside ASCII as escaped UTF-8 bytes, so a case does not depend on
// the encoding of the source file. Rows that keep such bytes in a const char pointer are decoded
// here just before use.
QString text(const char* Utf8) {
    return QString::fromUtf8(Utf8);
}

// Returns the whole file decoded as UTF-8. The file is opened without QIODevice::Text, so line
// endings arrive as stored on disk, and a checkout that rewrites them in the expected files would
// break the exact comparisons.
QString read_fixture(const char* Name) {
    // The macro is joined to the folder name by literal concatenation, so the build has to define
    // it as a quoted string literal and not as a bare path.
    QFile File(QStringLiteral(TALLOWMERE_TEST_DATA_DIR "/text_format/") + QString::fromLatin1(Name));
    // The fatal ASSERT macros cannot be used in a function that returns a value. A file that does
    // not open is therefore recorded as a failure with its name, and the test goes on with an
    // empty string.
    EXPECT_TRUE(File.open(QIODevice::ReadOnly)) << Name;
    return QString::fromUtf8(File.readAll());
}

// N words "w1 w2 ... wN" ending in a full stop.
QString sentence_of(int Words) {
    // sentence_of(3) gives "w1 w2 w3.". A count of 0 would give a lone full stop, so the cases use
    // at least one word per sentence.
    QStringList Parts;
    for (int Index = 1; Index <= Words; ++Index) {
        Parts << QStringLiteral("w%1").arg(Index);
    }
    return Parts.join(u' ') + u'.';
}

// Unlike sentence_of, this adds no end punctuation, so a case built from it probes a word limit
// alone: a full stop would already decide some of the rules, such as that for standalone lines.
QString words(int Count, const char* Word = "word") {
    QStringList Parts;
    for (int Index = 0; Index < Count; ++Index) {
        Parts << QString::fromUtf8(Word);
    }
    return Parts.join(u' ');
}

// Expected HTML, written out with the literal style texts so that a changed style shows.
QString p(const QString& Inner) {
    // Inner is inserted as it stands. A case whose text holds special characters has to pass them
    // already escaped, for example "Tom &amp; Jerry", or it would expect raw markup.
    return "<p style=\"margin-top:0px; margin-bottom:10px; line-height:140%;\">" + Inner + "</p>";
}
// A heading is expected as a bold paragraph with its own margins, not as an HTML heading element.
QString h(const QString& Inner) {
    return "<p style=\"margin-top:6px; margin-bottom:6px; line-height:140%;\"><b>" + Inner + "</b></p>";
}
QString li(const QString& Inner) {
    return "<li style=\"margin-top:0px; margin-bottom:4px; line-height:140%;\">" + Inner + "</li>";
}
// Nested changes only the margins: 2px above and below for an inner list, 0 and 10px for an outer
// one. The items are joined with nothing between them, so even white space between elements would
// fail a comparison.
QString list(const char* Tag, bool Nested, const QStringList& Items) {
    const QString Style = Nested ? "margin-top:2px; margin-bottom:2px;" : "margin-top:0px; margin-bottom:10px;";
    return QStringLiteral("<%1 style=\"%2\">").arg(QString::fromLatin1(Tag), Style) + Items.join(QString()) +
           QStringLiteral("</%1>").arg(QString::fromLatin1(Tag));
}
QString ol(const QStringList& Items) {
    return list("ol", false, Items);
}
QString ul(const QStringList& Items) {
    return list("ul", false, Items);
}
// The nested style goes with the level of the list, not with its place inside an item:
// PlainTextToHtml also expects it for an indented list that directly follows a paragraph.
QString nested_ol(const QStringList& Items) {
    return list("ol", true, Items);
}
QString nested_ul(const QStringList& Items) {
    return list("ul", true, Items);
}

}  // namespace

// ---- Sentences and paragraphs -------------------------------------------------------

TEST(ProposalTextFormat, SplitSentences) {
    // Not every full stop is a boundary. One after a plain run of digits is passed over, so "in
    // 2023. It grew." stays whole, while one after a grouped number ends the sentence, so
    // "12,00,000. It grew." gives two. Stops after abbreviations such as "Rs." and after single
    // letters are passed over too. Question and exclamation marks split even before a lower-case
    // word, as in "Is this right? yes.".
    const struct {
        const char* Text;
        // White space at the ends of the text and at a boundary is dropped, and closing quotes or
        // brackets stay with the sentence they end. Blank text gives an empty list, not a list
        // with one empty string.
        QStringList Sentences;
    } Cases[] = {
        {"", {}},
        {"  \n\t ", {}},
        {"No end punctuation here", {"No end punctuation here"}},
        {"  Only one sentence.  ", {"Only one sentence."}},
        {"We paid Rs. 500 to the vendor. Work began.", {"We paid Rs. 500 to the vendor.", "Work began."}},
        {"The project began in 2023. It grew.", {"The project began in 2023. It grew."}},
        {"The cost was 12,00,000. It grew.", {"The cost was 12,00,000.", "It grew."}},
        // Numbers of other scripts, and a digit that is no decimal digit (superscript two).
        {"\xe0\xa4\xb5\xe0\xa4\xb0\xe0\xa5\x8d\xe0\xa4\xb7 \xe0\xa5\xa8\xe0\xa5\xa6\xe0\xa5\xa8\xe0\xa5\xa9. Next.",
         {"\xe0\xa4\xb5\xe0\xa4\xb0\xe0\xa5\x8d\xe0\xa4\xb7 \xe0\xa5\xa8\xe0\xa5\xa6\xe0\xa5\xa8\xe0\xa5\xa9. Next."}},
        {"See note \xc2\xb2. Next.", {"See note \xc2\xb2. Next."}},
        // Initials of any case and script; a two-letter word that is no abbreviation ends.
        {"Led by J. k. Rao. Done.", {"Led by J. k. Rao.", "Done."}},
        {"\xd0\x92\xd1\x91\xd0\xbb \xd0\x91. \xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd\xd0\xbe\xd0\xb2. Ok.",
         {"\xd0\x92\xd1\x91\xd0\xbb \xd0\x91. \xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd\xd0\xbe\xd0\xb2.", "Ok."}},
        {"We met at the ab. Then left.", {"We met at the ab.", "Then left."}},
        {"Use tools, e.g. radios. Done.", {"Use tools, e.g. radios.", "Done."}},
        {"Is this right? yes.", {"Is this right?", "yes."}},
        {"Wow!! Really?! Yes.", {"Wow!!", "Really?!", "Yes."}},
        {"He said \"stop.\" Then left.", {"He said \"stop.\"", "Then left."}},
        {"(See annex.) Next.", {"(See annex.)", "Next."}},
        {"It ended.\xe2\x80\x9d Next.", {"It ended.\xe2\x80\x9d", "Next."}},
        {"Costs rose by 2.5 percent. Fine.", {"Costs rose by 2.5 percent.", "Fine."}},
        // Inner white space is kept; a line break after a refused stop stays inside.
        {"We met the Dr.\nSmith  team. Good.", {"We met the Dr.\nSmith  team.", "Good."}},
        // Any Unicode white space ends a sentence: ideographic space, information separator.
        {"One.\xe3\x80\x80Two.\x1c"
         "Three.",
         {"One.", "Two.", "Three."}},
    };
    for (const auto& Case : Cases) {
        QStringList Expected;
        for (const QString& Sentence : Case.Sentences) {
            Expected << Sentence;
        }
        // The undecoded text is streamed after the check so that a failing row can be told apart
        // in the log.
        EXPECT_EQ(split_sentences(text(Case.Text)), Expected) << Case.Text;
    }
}

// A paragraph closes at four sentences or at 90 words, whichever comes first, and a remainder of
// under 25 words may join the one before. For {90, 2, 2} the first sentence alone reaches the word
// target, the 4 words left over are too few to stand, and all three end up together. Eight
// one-word sentences still give {4, 4}, because the second group reached the sentence target and
// so is no remainder.
TEST(ProposalTextFormat, GroupIntoParagraphs) {
    // Sentences given as word counts; the result as sentences per paragraph.
    const struct {
        QList<int> SentenceWords;
        // The numbers in a row add up to the number of its input sentences, since grouping may
        // neither drop nor repeat one.
        QList<int> SentencesPerParagraph;
    } Cases[] = {
        {{}, {}},
        {{10, 10, 10, 10, 10}, {5}},             // the fifth joins: remainder of 10 words
        {{10, 10, 10, 10, 10, 10, 10}, {4, 3}},  // remainder of 30 words stands
        {{3, 3, 3}, {3}},
        {{120}, {1}},
        {{1, 1, 1, 1, 5}, {5}},
        {{1, 1, 1, 1, 25}, {4, 1}},          // exactly 25 words is no orphan
        {{30, 30, 30, 30}, {3, 1}},          // closed by the word target at 90 words
        {{1, 1, 1, 1, 1, 1, 1, 1}, {4, 4}},  // closed by the sentence target, never merged
        {{90, 2, 2}, {3}},
    };
    for (const auto& Case : Cases) {
        QStringList Sentences;
        for (const int Count : Case.SentenceWords) {
            Sentences << sentence_of(Count);
        }
        const QStringList Paragraphs = group_into_paragraphs(Sentences);
        QList<int> Counts;
        // Runs on across paragraphs and is not reset, so the sentences have to come back in their
        // input order, each used once.
        qsizetype Next = 0;
        for (const QString& Paragraph : Paragraphs) {
            // Rebuild each paragraph from the input to prove nothing was altered.
            int Taken = 0;
            QString Rebuilt;
            // Sentences are added until the rebuilt text is at least as long as the paragraph. The
            // second condition keeps at() within range if a paragraph is longer than the input
            // left to match it.
            while (Rebuilt.size() < Paragraph.size() && Next < Sentences.size()) {
                // The separator is exactly one space, so a paragraph joined in another way fails
                // the comparison below.
                Rebuilt += (Rebuilt.isEmpty() ? QString() : QStringLiteral(" ")) + Sentences.at(Next++);
                ++Taken;
            }
            EXPECT_EQ(Paragraph, Rebuilt);
            Counts << Taken;
        }
        // Also catches sentences missing at the end, which the rebuilding loop would not notice
        // because it looks only at the paragraphs it was given.
        EXPECT_EQ(Counts, Case.SentencesPerParagraph) << Case.SentenceWords.size() << " sentences";
    }
}

// ---- List lines ---------------------------------------------------------------------

TEST(ProposalTextFormat, ListParts) {
    // A number marker has one or two digits, then a full stop or bracket, then white space and
    // some text, so "12. Budget" counts while "123. Budget", "1.5 million" and "1." do not. A
    // no-break space is accepted as the white space. Its string literal is cut in two before
    // "Budget" because the B would otherwise be read as a further hexadecimal digit of the escape.
    const struct {
        const char* Line;
        // The flag is true for a number and false for a bullet, and the text is trimmed. Only the
        // first marker is taken off: "- 1. Budget" is a bullet whose text is "1. Budget". The
        // typed number itself is not kept, so later steps have to count afresh.
        std::optional<ListParts> Parts;
    } Cases[] = {
        {"1) Budget", ListParts{true, "Budget"}},
        {"12. Budget", ListParts{true, "Budget"}},
        {"  3.   Budget plan  ", ListParts{true, "Budget plan"}},
        {"1.\xc2\xa0"
         "Budget",
         ListParts{true, "Budget"}},
        {"\xd9\xa1. Budget", ListParts{true, "Budget"}},  // Arabic-Indic one
        {"- Budget", ListParts{false, "Budget"}},
        {"* Budget", ListParts{false, "Budget"}},
        {"\xe2\x80\xa2 Budget", ListParts{false, "Budget"}},
        {"\xe2\x80\x93 Budget", ListParts{false, "Budget"}},
        {"\xe2\x80\x94 Budget", ListParts{false, "Budget"}},
        {"- 1. Budget", ListParts{false, "1. Budget"}},
        {"1. - Budget", ListParts{true, "- Budget"}},
        {"- - -", ListParts{false, "- -"}},
        {"123. Budget", std::nullopt},
        {"2023. A good year", std::nullopt},
        {"1.5 million", std::nullopt},
        {"-Budget", std::nullopt},
        {"**Budget**", std::nullopt},
        {"-", std::nullopt},
        {"1.", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(list_parts(text(Case.Line)), Case.Parts) << Case.Line;
        // The yes-or-no check has to agree with the parser in each row, so a new marker form has
        // to reach both.
        EXPECT_EQ(is_list_line(text(Case.Line)), Case.Parts.has_value()) << Case.Line;
    }
}

// Indentation widths become levels, written with two spaces each, and a line goes at most one
// level deeper than the line before. Widths 0 and 8 thus give levels 0 and 1. Widths 0, 2, 4 and 6
// give 0, 1, 2 and 2, since the third level is the deepest, and the last item there counts on as
// "2.".
TEST(ProposalTextFormat, RenderListBlock) {
    const struct {
        // An item holds its indentation in columns, whether it is numbered, and its text. Numbers
        // are worked out while rendering: a bullet at the same level restarts the count, as does a
        // new parent, so "c" below "2. B" is "1." again. An item without text is written as the
        // bare marker, with no space after it.
        QList<ListItem> Items;
        const char* Block;
    } Cases[] = {
        {{}, ""},
        {{{0, true, "A"}}, "1. A"},
        {{{0, false, "A"}}, "\xe2\x80\xa2 A"},
        {{{0, true, "A"}, {0, true, "B"}, {0, true, "C"}}, "1. A\n2. B\n3. C"},
        {{{0, true, "A"}, {3, true, "B"}, {3, true, "C"}, {0, true, "D"}}, "1. A\n  1. B\n  2. C\n2. D"},
        {{{0, true, "A"}, {2, true, "B"}, {4, true, "C"}, {6, true, "D"}}, "1. A\n  1. B\n    1. C\n    2. D"},
        {{{0, true, "A"}, {8, true, "B"}}, "1. A\n  1. B"},
        {{{0, true, "A"}, {0, false, "B"}, {0, true, "C"}}, "1. A\n\xe2\x80\xa2 B\n1. C"},
        {{{0, true, "A"}, {2, true, "a"}, {2, true, "b"}, {0, true, "B"}, {2, true, "c"}},
         "1. A\n  1. a\n  2. b\n2. B\n  1. c"},
        {{{4, true, "A"}, {0, true, "B"}}, "  1. A\n1. B"},
        {{{0, true, ""}, {2, false, ""}}, "1.\n  \xe2\x80\xa2"},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(render_list_block(Case.Items), text(Case.Block)) << Case.Block;
    }

    // Counters past 99 are written in full, and such a line no longer reads as a list line.
    QList<ListItem> Hundred(100, ListItem{0, true, "x"});
    // One hundred items are the smallest list whose last number has three digits, one more than a
    // list marker may have.
    const QString Block = render_list_block(Hundred);
    EXPECT_TRUE(Block.endsWith("\n99. x\n100. x"));
    EXPECT_FALSE(is_list_line("100. x"));
}

// The two questions are independent. "1. A" followed by prose has the flavour of a numbered list
// and yet is no list paragraph, so a flavour alone does not prove that the whole paragraph is a
// list.
TEST(ProposalTextFormat, ListParagraphsAndFlavour) {
    const struct {
        const char* Paragraph;
        bool IsList;
        // Three-valued: true for numbers, false for bullets, and no value when no list line stands
        // at the top level, as with blank text or bullets that are all indented.
        std::optional<bool> Flavour;
    } Cases[] = {
        {"", false, std::nullopt},
        {"\n  \n", false, std::nullopt},
        {"1. A\n  \xe2\x80\xa2 b", true, true},
        {"  1. a\n\xe2\x80\xa2 B", true, false},  // the first top-level line decides
        {"  \xe2\x80\xa2 a\n  \xe2\x80\xa2 b", true, std::nullopt},
        {"1. A\nSome prose", false, true},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(is_list_paragraph(text(Case.Paragraph)), Case.IsList) << Case.Paragraph;
        EXPECT_EQ(list_flavour(text(Case.Paragraph)), Case.Flavour) << Case.Paragraph;
    }
}

// Neighbouring list paragraphs of equal flavour become one block and are numbered afresh, so "1.
// A", "7. B" and "1. C" come out as 1, 2 and 3. A heading, prose or a list of the other flavour
// between them keeps them apart, and each then keeps its own numbers.
TEST(ProposalTextFormat, MergeAdjacentLists) {
    const struct {
        QStringList Paragraphs;
        QStringList Merged;
    } Cases[] = {
        {{}, {}},
        {{"1. A\n2. B", "1. C"}, {"1. A\n2. B\n3. C"}},
        {{"1. A", "7. B", "1. C"}, {"1. A\n2. B\n3. C"}},
        {{"1. A\n  \xe2\x80\xa2 a", "1. B"}, {"1. A\n  \xe2\x80\xa2 a\n2. B"}},
        {{"1. A", "\xe2\x80\xa2 B"}, {"1. A", "\xe2\x80\xa2 B"}},
        {{"1. A", "**H**", "1. B"}, {"1. A", "**H**", "1. B"}},
        {{"1. A", "Prose.", "1. B"}, {"1. A", "Prose.", "1. B"}},
        {{"3. A"}, {"3. A"}},  // a list that merges with nothing is not re-rendered
        // Two lists without a top-level line have equal (absent) flavours.
        {{"  \xe2\x80\xa2 a", "  \xe2\x80\xa2 b"}, {"\xe2\x80\xa2 a\n\xe2\x80\xa2 b"}},
    };
    for (const auto& Case : Cases) {
        QStringList Input, Expected;
        for (const QString& Paragraph : Case.Paragraphs) {
            Input << Paragraph;
        }
        for (const QString& Paragraph : Case.Merged) {
            Expected << Paragraph;
        }
        EXPECT_EQ(merge_adjacent_lists(Input), Expected) << Input.join(" | ").toStdString();
    }
}

// ---- Inline enumerations ------------------------------------------------------------

TEST(ProposalTextFormat, SplitInlineLists) {
    // In the first row the numbers 1 and 2 form the outer list, the spaced dashes inside each item
    // become nested bullets, and the last item stops at the end of its first sentence, which
    // leaves "The board approved it." as a segment of its own. A dash between two numbers, as in
    // "2020 - 2021", is a range and does not split. Dashes outside a numbered list need at least
    // two, so one alone stays prose.
    const struct {
        const char* Text;
        // Numbers have to rise by one from 0 or 1, and the output counts from 1 either way: "0. a
        // 1. b 2. c" becomes 1, 2, 3. Lower-case letters in brackets become bullets in any order.
        // In "1. - a - b 2. c" the numbered reading would leave an item without text of its own,
        // so the dashes are expected to win and "1." is left as the lead-in.
        QStringList Segments;  // empty: the text comes back alone, unchanged
    } Cases[] = {
        {"Our plan has two parts: 1. Introduction - purpose and scope - areas of focus 2. Budget - staff costs. The "
         "board approved it.",
         {"Our plan has two parts:",
          "1. Introduction\n  \xe2\x80\xa2 purpose and scope\n  \xe2\x80\xa2 areas of focus\n2. Budget\n"
          "  \xe2\x80\xa2 staff costs.",
          "The board approved it."}},
        {"1. Phase one 2020 - 2021 2. Phase two 2022 - 2023", {"1. Phase one 2020 - 2021\n2. Phase two 2022 - 2023"}},
        {"Our objectives are: 1. Train teachers; 2. Equip labs, 3. Review results.",
         {"Our objectives are:", "1. Train teachers\n2. Equip labs\n3. Review results."}},
        {"Goals:1. Reach;2. Build", {"Goals:", "1. Reach\n2. Build"}},
        {"1. Alpha 2. Beta. Gamma here. Delta there.", {"1. Alpha\n2. Beta.", "Gamma here. Delta there."}},
        {"0. a 1. b 2. c", {"1. a\n2. b\n3. c"}},
        {"1) a 2) b", {"1. a\n2. b"}},
        {"1. Budget - staff 2. Plan - phase one - phase two",
         {"1. Budget\n  \xe2\x80\xa2 staff\n2. Plan\n  \xe2\x80\xa2 phase one\n  \xe2\x80\xa2 phase two"}},
        {"1. Train staff (a) in class (b) online 2. Equip labs",
         {"1. Train staff (a) in class (b) online\n2. Equip labs"}},
        {"1. * bold * note 2. Other", {"1. * bold * note\n2. Other"}},
        {"1. - a - b 2. c", {"1.", "\xe2\x80\xa2 a\n\xe2\x80\xa2 b 2. c"}},
        {"Choose (c) x (a) y", {"Choose", "\xe2\x80\xa2 x\n\xe2\x80\xa2 y"}},
        {"The project - funded by the state - runs two years.",
         {"The project", "\xe2\x80\xa2 funded by the state\n\xe2\x80\xa2 runs two years."}},
        // Not lists: repeated, skipping or late numbers; bracketed numbers; sums, decimals
        // and years; capital and roman letters; em dashes and single dashes; empty items.
        {"Steps 1. a 1. b 1. c", {}},
        {"Steps 1. a 2. b 4. c", {}},
        {"Steps 2. a 3. b", {}},
        {"Steps 10. a 11. b", {}},
        {"(1) first (2) second", {}},
        {"We raised Rs. 12,00,000 and 1.5 million in 2023. Then more.", {}},
        {"(A) x (B) y", {}},
        {"(i) x (ii) y", {}},
        {"The project \xe2\x80\x94 funded by the state \xe2\x80\x94 runs two years.", {}},
        {"The project - funded by the state.", {}},
        {"1. 2. 3. Budget", {}},
        {"  no marker here  ", {}},
        {"", {}},
    };
    for (const auto& Case : Cases) {
        QStringList Expected;
        for (const QString& Segment : Case.Segments) {
            Expected << Segment;
        }
        // An empty list in the table is shorthand for "unchanged". The input itself is put in, so
        // the row with outer spaces also proves that they are not trimmed, and empty text is
        // expected as a list holding one empty string.
        if (Expected.isEmpty()) {
            Expected << text(Case.Text);
        }
        EXPECT_EQ(split_inline_lists(text(Case.Text)), Expected) << Case.Text;
    }
}

// A standalone line has one to eight words and no full stop, question mark or exclamation mark at
// its end. A colon or a closing bracket is allowed. FormatSectionText depends on this when it
// decides whether line breaks are kept.
TEST(ProposalTextFormat, StandaloneLines) {
    const struct {
        QString Line;
        bool Standalone;
    } Cases[] = {
        {"Project goals", true},
        {"Our objectives are:", true},
        {"Contact (office)", true},
        {"We train teachers.", false},
        {"Really!", false},
        {"Why?", false},
        {words(8), true},
        {words(9), false},
        {"", false},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(is_standalone_line(Case.Line), Case.Standalone) << Case.Line.toStdString();
    }
}

// ---- The formatter ------------------------------------------------------------------

TEST(ProposalTextFormat, FormatSectionText) {
    const QString Bold14 = "**" + words(14) + "**";
    // One word past the limit for a bold heading. Both strings come back unchanged here, so the
    // difference shows only in the HTML: PlainTextToHtml expects fifteen bold words as a normal
    // paragraph with bold text.
    const QString Bold15 = "**" + words(15) + "**";
    const QString Markdown20 = "# " + words(20);
    const struct {
        // Line breaks survive only if every line of the run is standalone. "Field Office", "Main
        // Road" and "Pune 411001" stay three lines, but one line with nine words or a full stop
        // turns the whole run into flowing text. A rule of dashes ends a paragraph, while "- - -"
        // is read as a bullet with the text "- -".
        QString Raw;
        // The name of the section the text belongs to. A heading or a line of its own that repeats
        // it at the very start is dropped, whatever its case, inner spaces or closing colon, so "M
        // & E Plan" matches "M&E plan". Later headings stay, and an empty name or one without
        // letters, such as " - ", matches nothing.
        QString Section;
        // A line that continues a list item is not joined to it but becomes a paragraph, so the
        // item after it starts a new list: "2. Second" is expected as "1. Second".
        QString Expected;
        // What a second pass gives, where it differs (the one named exception).
        QString Reformatted = {};
    } Cases[] = {
        // Blank drafts.
        {"", "", ""},
        {"   \n\t \n", "", ""},
        {"---\n***\n___", "", ""},
        // Line endings, blank lines and rules.
        {"First line here\r\n\r\nSecond line here\rstill second.", "",
         "First line here\n\nSecond line here still second."},
        {"First para.\n\n\n\nSecond para.", "", "First para.\n\nSecond para."},
        {"First para.\n   \nSecond para.", "", "First para.\n\nSecond para."},
        {"First sentence.\n---\nSecond sentence.", "", "First sentence.\n\nSecond sentence."},
        {"First sentence.\n  ***  \nSecond sentence.", "", "First sentence.\n\nSecond sentence."},
        {"First sentence.\n- - -\nSecond sentence.", "", "First sentence.\n\n\xe2\x80\xa2 - -\n\nSecond sentence."},
        {"Some text here.\n--\nMore text.", "", "Some text here. -- More text."},
        {"A -*- mark.\nMore.", "", "A -*- mark. More."},
        // Walls of text and hard wraps.
        {"We train teachers\nin rural areas.   We also\n\tequip schools.", "",
         "We train teachers in rural areas. We also equip schools."},
        {"Our plan: 1. Train staff 2. Equip labs. Then we review.", "",
         "Our plan:\n\n1. Train staff\n2. Equip labs.\n\nThen we review."},
        // The prose around an enumeration is a prose run of its own: a second enumeration
        // of another kind and a bold title right after a list come out on the first pass.
        {"We will: (a) train staff (b) equip labs. Our phases: 1. Plan 2. Build", "",
         "We will:\n\n\xe2\x80\xa2 train staff\n\xe2\x80\xa2 equip labs.\n\nOur phases:\n\n1. Plan\n2. Build"},
        {"Steps: 1. Plan 2. Build. **Note**: The board agreed.", "",
         "Steps:\n\n1. Plan\n2. Build.\n\n**Note**\n\nThe board agreed."},
        // Line blocks.
        {"Field Office\n  Main    Road\nPune 411001", "", "Field Office\nMain Road\nPune 411001"},
        {"Thank you", "", "Thank you"},
        {"Field Office\n" + words(9), "", "Field Office " + words(9)},
        {"Field Office\nMain Road.", "", "Field Office Main Road."},
        {"Budget\nWe will spend it over three years.", "", "Budget We will spend it over three years."},
        // Headings.
        {"## Budget", "", "**Budget**"},
        {"# Budget ##", "", "**Budget**"},
        {"#Budget", "", "**Budget**"},
        {"**Budget**", "", "**Budget**"},
        {"**Budget:**", "", "**Budget**"},
        {"**Budget**:", "", "**Budget**"},
        {"**Budget**.", "", "**Budget**"},
        {"## **Budget:**", "", "**Budget**"},
        {"**Budget.**", "", "**Budget.**"},
        {Bold14, "", Bold14},
        {Bold15, "", Bold15},
        {"- **Budget**", "", "\xe2\x80\xa2 **Budget**"},
        {"1. **Budget**", "", "1. **Budget**"},
        {"Intro line here.\n## Budget\nWe spend.", "", "Intro line here.\n\n**Budget**\n\nWe spend."},
        {"**Contact**\nField Office\nMain Road", "", "**Contact**\n\nField Office Main Road"},
        {"**Contact**\n\nField Office\nMain Road", "", "**Contact**\n\nField Office\nMain Road"},
        // Run-in titles.
        {"**Budget:** We will spend it wisely.", "", "**Budget:**\n\nWe will spend it wisely.",
         "**Budget**\n\nWe will spend it wisely."},
        {"**Budget**: We will spend it wisely.", "", "**Budget**\n\nWe will spend it wisely."},
        {"**Budget.** We will spend it wisely.", "", "**Budget.**\n\nWe will spend it wisely."},
        {"**" + words(15) + "** We spend.", "", "**" + words(15) + "** We spend."},
        {"**" + QString(121, u'x') + "** We spend.", "", "**" + QString(121, u'x') + "** We spend."},
        {"**Bud*get** We spend.", "", "**Bud*get** We spend."},
        {"We plan. **Budget** We spend.", "", "We plan. **Budget** We spend."},
        {"**Budget** We will spend it wisely.", "", "**Budget**\n\nWe will spend it wisely."},
        // A bold run whose sentence goes on in lower case is the sentence's subject.
        {"**Our organisation** will implement the project. It starts in May.", "",
         "**Our organisation** will implement the project. It starts in May."},
        {"**Asha Trust**\nwill implement the project in May.", "", "**Asha Trust** will implement the project in May."},
        {"**Asha Trust**\nWe will implement the project in May.", "",
         "**Asha Trust**\n\nWe will implement the project in May."},
        {"**Methods:** will follow.", "", "**Methods:**\n\nwill follow.", "**Methods**\n\nwill follow."},
        // Lists.
        {"- A\n* B\n\xe2\x80\xa2 C", "", "\xe2\x80\xa2 A\n\xe2\x80\xa2 B\n\xe2\x80\xa2 C"},
        {"1) A\n1) B", "", "1. A\n2. B"},
        {"1. Train\n   - teachers\n   - heads\n2. Equip", "",
         "1. Train\n  \xe2\x80\xa2 teachers\n  \xe2\x80\xa2 heads\n2. Equip"},
        {"1. A\n\t- b", "", "1. A\n  \xe2\x80\xa2 b"},
        {"Our objectives are:\n1. Train teachers\n2. Equip schools\nThis will reach 40 villages.", "",
         "Our objectives are:\n\n1. Train teachers\n2. Equip schools\n\nThis will reach 40 villages."},
        {"1. A\n\n2. B\n\n3. C", "", "1. A\n2. B\n3. C"},
        {"1. A\n\n**H**\n\n1. B", "", "1. A\n\n**H**\n\n1. B"},
        {"1. A\n\nSome prose.\n\n1. B", "", "1. A\n\nSome prose.\n\n1. B"},
        {"1. A\n\n- B", "", "1. A\n\n\xe2\x80\xa2 B"},
        {"1. First item\ncontinues here\n2. Second", "", "1. First item\n\ncontinues here\n\n1. Second"},
        // Indentation survives one blank line, not two.
        {"Intro.\n\n   - a\n- b", "", "Intro.\n\n  \xe2\x80\xa2 a\n\xe2\x80\xa2 b"},
        {"Intro.\n\n\n   - a\n- b", "", "Intro.\n\n\xe2\x80\xa2 a\n\xe2\x80\xa2 b"},
        // Echoed section heading.
        {"**Budget**\n\nWe spend.", "Budget", "We spend."},
        {"## budget:\nWe spend.", "Budget", "We spend."},
        {"**BUDGET**\n\nWe spend.", "budget", "We spend."},
        {"**M & E Plan**\n\nWe measure.", "M&E plan", "We measure."},
        {"**Budget:** We spend.", "Budget", "We spend."},
        {"**Budget Summary**\n\nWe spend.", "Budget", "**Budget Summary**\n\nWe spend."},
        {"Intro.\n\n**Budget**", "Budget", "Intro.\n\n**Budget**"},
        {"## Budget", "Budget", ""},
        {"**Budget**\n\nWe spend.", "", "**Budget**\n\nWe spend."},
        // An echoed title line without heading marks.
        {"Budget\nWe spend.", "Budget", "We spend."},
        {"BUDGET:\n\nWe spend.", "Budget", "We spend."},
        {"Budget plans\nWe spend.", "Budget", "Budget plans We spend."},
        {"Budget We spend.", "Budget", "Budget We spend."},
        // Names in another script: only the same heading echoes.
        {text("**\xe0\xa4\xac\xe0\xa4\x9c\xe0\xa4\x9f**\n\nText."), text("\xe0\xa4\xac\xe0\xa4\x9c\xe0\xa4\x9f"),
         "Text."},
        {text("**\xe0\xa4\xaa\xe0\xa4\xb0\xe0\xa4\xbf\xe0\xa4\x9a\xe0\xa4\xaf**\n\nText."),
         text("\xe0\xa4\xac\xe0\xa4\x9c\xe0\xa4\x9f"),
         text("**\xe0\xa4\xaa\xe0\xa4\xb0\xe0\xa4\xbf\xe0\xa4\x9a\xe0\xa4\xaf**\n\nText.")},
        {"**\xe2\x80\x94**\n\nText.", " - ", "**\xe2\x80\x94**\n\nText."},
        // Quotes become paragraphs; code marks and fences go, their words stay.
        {"> Girls stay in school.\n> Mentors visit monthly.", "", "Girls stay in school. Mentors visit monthly."},
        {"Intro.\n\n>Quoted line.", "", "Intro.\n\nQuoted line."},
        {"We use `SMS reminders` for `every` parent.", "", "We use SMS reminders for every parent."},
        {"```text\nWe train nurses.\n```", "", "We train nurses."},
        // Emphasis and placeholders stay as written.
        {"We **really** care about [Partner Name] and *you*.", "",
         "We **really** care about [Partner Name] and *you*."},
    };
    for (const auto& Case : Cases) {
        // Both passes get the same section name, so a row whose echoed heading was removed also
        // proves that the second pass takes nothing more away.
        const QString Formatted = format_section_text(Case.Raw, Case.Section);
        EXPECT_EQ(Formatted, Case.Expected) << Case.Raw.toStdString();
        // The default member value is a null string, which isNull tells apart from an empty one,
        // so a row could still name an empty result for its second pass. The rows that use the
        // field are run-in titles such as "**Budget:** We will...": the first pass moves the title
        // to its own paragraph with the colon inside, and the second reads that as a heading and
        // drops the colon.
        const QString Again = Case.Reformatted.isNull() ? Case.Expected : Case.Reformatted;
        EXPECT_EQ(format_section_text(Formatted, Case.Section), Again) << "second pass: " << Case.Raw.toStdString();
    }
}

TEST(ProposalTextFormat, AbsentTextAndSectionNameAreEmpty) {
    // QString compares null and empty strings as equal, so this asks only for an empty result, not
    // for a null one.
    EXPECT_EQ(format_section_text(QString()), QString());
    EXPECT_EQ(format_section_text("**Budget**\n\nWe spend.", QString()), "**Budget**\n\nWe spend.");
}

// A markdown heading the bold rule would not accept is written as a heading line once;
// a second pass keeps its text but reads it as a bold paragraph.
TEST(ProposalTextFormat, LongMarkdownHeadingIsProseOnTheSecondPass) {
    // Twenty words lie well above the limit for bold headings, while a markdown heading is
    // accepted at this length.
    const QString Long = words(20);
    const QString Once = format_section_text("# " + Long);
    // The output carries only bold marks and no trace of the "#", which is why the next pass
    // cannot tell it from a bold paragraph.
    EXPECT_EQ(Once, "**" + Long + "**");
    EXPECT_EQ(format_section_text(Once), Once);
    // Written as a heading line, it is read back as prose, so it never counts as an echo.
    EXPECT_EQ(format_section_text("# " + Long, Long), Once);
    // The renderer applies the same limit as the formatter, so the line gets the normal paragraph
    // style with bold inside and not the heading style.
    EXPECT_EQ(plain_text_to_html(Once), p("<b>" + Long + "</b>"));

    // Here the asterisks inside the title, not its length, keep the bold form from being read back
    // as a heading.
    const QString Starred = format_section_text("## Plan *phase* one");
    EXPECT_EQ(Starred, "**Plan *phase* one**");
    EXPECT_EQ(format_section_text(Starred), Starred);
    EXPECT_EQ(heading_text(Starred), std::nullopt);
}

// ---- Rendering ----------------------------------------------------------------------

TEST(ProposalTextFormat, PlainTextToHtml) {
    // Holds the bare words, unlike the string of the same name in FormatSectionText, because the
    // rows here need them both inside asterisks and inside a bold tag.
    const QString Bold15 = words(15);
    // Only a new paragraph or a change of kind at the same level ends a list, and the typed number
    // is not carried over: "3. Only" gives a plain ordered list. Leading spaces decide the level.
    // One space is still the top level, three or six after "Intro" give one nested level, and a
    // tab adds none. An indented bullet that opens the text counts as top level, though the same
    // line after "Intro" is nested.
    const struct {
        QString Text;
        // Blank text gives an empty paragraph and not an empty string, so the result holds at
        // least one block.
        QString Html;
    } Cases[] = {
        {"", "<p></p>"},
        {" \n\t\n ", "<p></p>"},
        {"One line.", p("One line.")},
        {"Line one\nLine two", p("Line one<br>Line two")},
        {"Line one\n\nLine two", p("Line one") + p("Line two")},
        {"Line one\n  \n\n Line two", p("Line one") + p("Line two")},
        {"**Budget**", h("Budget")},
        {"**Budget:**", h("Budget")},
        {"**" + Bold15 + "**", p("<b>" + Bold15 + "</b>")},
        {"Lead in:\n1. A\n2. B\n3. C\nClosing.", p("Lead in:") + ol({li("A"), li("B"), li("C")}) + p("Closing.")},
        {"1. A\n  \xe2\x80\xa2 x\n  \xe2\x80\xa2 y\n2. B", ol({li("A" + nested_ul({li("x"), li("y")})), li("B")})},
        {"Intro\n \xe2\x80\xa2 a\n\xe2\x80\xa2 b", p("Intro") + ul({li("a"), li("b")})},
        {"Intro\n   \xe2\x80\xa2 a", p("Intro") + nested_ul({li("a")})},
        {"Intro\n      \xe2\x80\xa2 a", p("Intro") + nested_ul({li("a")})},
        {"Intro\n\t\xe2\x80\xa2 a", p("Intro") + ul({li("a")})},
        {"1. A\n\xe2\x80\xa2 B", ol({li("A")}) + ul({li("B")})},
        {"1. A\n  \xe2\x80\xa2 b\n  1. c", ol({li("A" + nested_ul({li("b")}) + nested_ol({li("c")}))})},
        {"1. A\n    \xe2\x80\xa2 b\n2. C", ol({li("A" + nested_ul({li("b")})), li("C")})},
        {"  \xe2\x80\xa2 b\n1. A", ul({li("b")}) + ol({li("A")})},
        {"Intro\n  \xe2\x80\xa2 b\n1. A", p("Intro") + nested_ul({li("b")}) + ol({li("A")})},
        {"1. A\n**H**\n2. B", ol({li("A")}) + h("H") + ol({li("B")})},
        {"Intro\n\n  \xe2\x80\xa2 a", p("Intro") + nested_ul({li("a")})},
        {"-\n\xe2\x80\xa2\n3.", p("-<br>\xe2\x80\xa2<br>3.")},
        {"3. Only", ol({li("Only")})},
        {"1. A\n\n1. B", ol({li("A")}) + ol({li("B")})},
        // Escaping first, then bold and italic.
        {"Tom & Jerry <b>x</b> \"q\" 'a'", p("Tom &amp; Jerry &lt;b&gt;x&lt;/b&gt; &quot;q&quot; &#x27;a&#x27;")},
        {"## A <i> & B", h("A &lt;i&gt; &amp; B")},
        {"un**believ**able", p("un<b>believ</b>able")},
        {"2*3*4 is a product", p("2*3*4 is a product")},
        {"a * b * c", p("a * b * c")},
        {"an *emphasised* word", p("an <i>emphasised</i> word")},
        {"\"*quoted*\"", p("&quot;<i>quoted</i>&quot;")},
        {"**bold** and *it*", p("<b>bold</b> and <i>it</i>")},
        {"a **bold\nline** b", p("a **bold<br>line** b")},  // a pair never spans two lines
        {"\xe2\x80\xa2 *it* item", ul({li("<i>it</i> item")})},
        {"Contact [Name] & [Office]", p("Contact [Name] &amp; [Office]")},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(plain_text_to_html(Case.Text), Case.Html) << Case.Text.toStdString();
    }
    // Repeats the blank case with a null string, which the table, built from literals, does not
    // contain.
    EXPECT_EQ(plain_text_to_html(QString()), "<p></p>");
}

// Emphasis tags close in the reverse order of opening, and every marker that finds no
// partner stays as typed.
TEST(ProposalTextFormat, InlineEmphasisNestsProperly) {
    // Three asterisks are shared out by what closes first. In "***key** point*" the bold closes
    // first, so it has to be the inner tag and the italic the outer. Single asterisks between word
    // characters or between spaces stay text, as in "2*3*4" and "5 * 3", while double ones also
    // work inside a word. In "**a*" one asterisk finds a partner and the other is printed.
    const struct {
        QString Text;
        QString Html;
    } Cases[] = {
        {"A ***key** point* here.", "A <i><b>key</b> point</i> here."},
        {"A ***key* point** here.", "A <b><i>key</i> point</b> here."},
        {"**bold *both* bold**", "<b>bold <i>both</i> bold</b>"},
        {"*it **both** it*", "<i>it <b>both</b> it</i>"},
        {"***all***", "<i><b>all</b></i>"},
        {"**bold** and *it*", "<b>bold</b> and <i>it</i>"},
        {"un**believ**able", "un<b>believ</b>able"},
        {"**Bud*get**", "<b>Bud*get</b>"},
        // Unmatched markers.
        {"a *lone star", "a *lone star"},
        {"**half bold", "**half bold"},
        {"**a *b** c", "<b>a *b</b> c"},
        {"*a **b*", "<i>a **b</i>"},
        {"5 * 3 and 2*3*4", "5 * 3 and 2*3*4"},
        {"*", "*"},
        {"****", "****"},
        {"**a*", "*<i>a</i>"},
        // Escaping still comes first and is untouched by the tags.
        {"*Tom & \"Jerry\"* <b>x</b>", "<i>Tom &amp; &quot;Jerry&quot;</i> &lt;b&gt;x&lt;/b&gt;"},
        {"'*quoted*'", "&#x27;<i>quoted</i>&#x27;"},
        // Letters of any script, outside the basic plane too, are word characters.
        {"x*\xf0\x9d\x90\x80*y", "x*\xf0\x9d\x90\x80*y"},
        {"*\xf0\x9d\x90\x80*", "<i>\xf0\x9d\x90\x80</i>"},
    };
    for (const auto& Case : Cases) {
        // inline_html returns the bare line content without a paragraph around it, so the rows use
        // none of the block builders.
        EXPECT_EQ(inline_html(Case.Text), Case.Html) << Case.Text.toStdString();
    }
}

TEST(ProposalTextFormat, BuildListHtml) {
    // A token holds the kind of line, its level and its text without the marker. The prose token
    // in the middle is there to stop a list, and the last bullet starts at level 2 with no parent
    // before it.
    const QList<LineToken> Tokens = {
        {LineKind::Number, 0, "A"}, {LineKind::Bullet, 1, "b"}, {LineKind::Number, 0, "C"},
        {LineKind::Prose, 0, "p"},  {LineKind::Bullet, 2, "d"},
    };
    // The arguments after the tokens are the first index and the level to build. The pair returns
    // the HTML and the index of the first token not used: tokens 0 to 2 form the list, the prose
    // at 3 ends it, and a caller can go on from there.
    EXPECT_EQ(build_list_html(Tokens, 0, 0),
              std::make_pair(ol({li("A" + nested_ul({li("b")})), li("C")}), qsizetype(3)));
    // Starting at the level of the token itself gives one list without wrappers. The returned 5
    // equals the number of tokens, which means the end was reached.
    EXPECT_EQ(build_list_html(Tokens, 4, 2), std::make_pair(nested_ul({li("d")}), qsizetype(5)));
    // A deeper first line of its own becomes an item that holds only the child list.
    EXPECT_EQ(build_list_html(Tokens, 4, 0), std::make_pair(ul({li(nested_ul({li("d")}))}), qsizetype(5)));
    // No lines give no HTML at this stage, so the empty paragraph expected for blank text has to
    // come from a step above render_lines.
    EXPECT_TRUE(render_lines({}).isEmpty());
}

// build_body_html is the whole path, raw text to formatted text to HTML, so these rows check that
// the two halves fit together.
TEST(ProposalTextFormat, BuildBodyHtml) {
    EXPECT_EQ(build_body_html(""), "<p></p>");
    // Dropping the echoed heading leaves no text at all, and the result is then the same as for an
    // empty draft.
    EXPECT_EQ(build_body_html("## Budget\n\n", "Budget"), "<p></p>");
    // The echoed heading goes first, then the enumeration inside the sentence is split off, and
    // the words before it become a paragraph. The bracketed placeholder passes through untouched.
    EXPECT_EQ(build_body_html("## Budget\nWe pay [Amount] for 1. staff 2. kits", "Budget"),
              p("We pay [Amount] for") + ol({li("staff"), li("kits")}));
    // The formatter leaves the colon inside the bold title, and the renderer drops it when it
    // reads the line as a heading, so one call already gives "Note".
    EXPECT_EQ(build_body_html("**Note:** Costs <rise> & fall."), h("Note") + p("Costs &lt;rise&gt; &amp; fall."));
}

TEST(ProposalTextFormat, FindPlaceholders) {
    using Spans = QList<std::pair<qsizetype, qsizetype>>;
    // Eighty characters are the most that brackets may hold: that row spans 0 to 82 with both
    // brackets counted, and one more character gives no match.
    const QString Eighty(80, u'x');
    const struct {
        QString Text;
        // Each span is a start and an end one past the closing bracket, so "[Name]" is 0 to 6 and
        // end minus start is the length. With doubled brackets only the inner pair counts, hence 1
        // to 8 for "[[inner]]". A limit is refused only when it opens or fills the brackets:
        // "[Name of max. 3 partners]" is still a placeholder.
        Spans Expected;
    } Cases[] = {
        {"[Name]", {{0, 6}}},
        {"Dear [Name], see [Annex 2].", {{5, 11}, {17, 26}}},
        {"[x]", {{0, 3}}},
        {"[" + Eighty + "]", {{0, 82}}},
        {"[" + Eighty + "x]", {}},
        {"[]", {}},
        {"[a\nb]", {}},
        {"[[inner]]", {{1, 8}}},
        // A note's or a source's number in brackets fills nothing.
        {"as the survey shows [1], and [12] too", {}},
        {"[Annex 1]", {{0, 9}}},
        // A donor's limit in brackets is the donor's line, not a blank to fill.
        {"B1. Summarise your project [max. 100 words]", {}},
        {"[Maximum 1,500 words] [up to 2 pages] [500 characters max]", {}},
        {"[Name of max. 3 partners]", {{0, 25}}},
        // UTF-16 positions: the emoji takes two.
        {text("\xf0\x9f\x98\x80 [Name]"), {{3, 9}}},
        {QString(), {}},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(find_placeholders(Case.Text), Case.Expected) << Case.Text.toStdString();
    }
    // The shared pattern is also checked directly through QString::count, since code may use it
    // without going through find_placeholders.
    EXPECT_EQ(text("A [Name] and [Role]").count(PLACEHOLDER_PATTERN), 2);
}

TEST(ProposalTextFormat, EditorOnlyPrefixes) {
    // Compared as UTF-8 bytes, so the symbol in front is pinned exactly and the check does not
    // depend on how this source file is encoded.
    EXPECT_EQ(AI_BANNER_PREFIX.toUtf8(), QByteArray("\xe2\x9a\xa1 AI-generated"));
    EXPECT_EQ(TEMPLATE_GUIDE_PREFIX.toUtf8(), QByteArray("\xf0\x9f\x93\x8b Guide"));
    // List equality includes the order. The offline prefix is compared only with its own constant,
    // so its wording, unlike that of the other two, is not fixed here.
    EXPECT_EQ(EDITOR_ONLY_PREFIXES, QStringList({AI_BANNER_PREFIX, OFFLINE_BANNER_PREFIX, TEMPLATE_GUIDE_PREFIX}));
    EXPECT_EQ(PLACEHOLDER_COLOR, "#c62828");
}

// ---- A whole reply ------------------------------------------------------------------

TEST(ProposalTextFormat, MessyReply) {
    const QString Raw = read_fixture("messy_reply.txt");
    const QString Expected = read_fixture("messy_reply.expected.txt");
    const QString Formatted = format_section_text(Raw, "Project description");
    EXPECT_EQ(Formatted, Expected);
    // Starts from the raw reply and not from the formatted text, so the formatter runs again
    // inside the call and the HTML fixture covers both halves.
    EXPECT_EQ(build_body_html(Raw, "Project description"), read_fixture("messy_reply.expected.html"));
    // Only the run-in title's colon moves on a second pass.
    EXPECT_EQ(format_section_text(Formatted, "Project description"),
              QString(Expected).replace("**Our approach:**", "**Our approach**"));
}

// The threads start before anything has been formatted in this process, so they also
// race on the first use of every pattern.
TEST(ProposalTextFormat, SameResultOnManyThreads) {
    // Read before any thread starts and never changed afterwards, which is what lets all threads
    // share it without a lock.
    const QString Raw = read_fixture("messy_reply.txt");
    constexpr int ThreadCount = 8;
    // Sized in advance so that each thread appends to an element of its own. Growing the vector
    // while threads run would move the lists they are writing to.
    std::vector<QStringList> Results(ThreadCount);
    std::vector<std::thread> Threads;
    for (int Index = 0; Index < ThreadCount; ++Index) {
        // Index is captured by value because the loop goes on changing it. Raw and Results can be
        // captured by reference because both outlive the threads, which are joined further down.
        Threads.emplace_back([&Raw, &Results, Index] {
            for (int Round = 0; Round < 40; ++Round) {
                // Threads only collect their results and make no checks, so the comparisons and
                // any early return happen on the main thread.
                Results[Index] << build_body_html(Raw, "Project description");
            }
        });
    }
    for (std::thread& Thread : Threads) {
        // The results may be read only after every join. A std::thread destroyed while still
        // joinable ends the process, so no fatal check may stand between the start of the threads
        // and this loop.
        Thread.join();
    }
    const QString Expected = read_fixture("messy_reply.expected.html");
    for (const QStringList& Result : Results) {
        // A fatal check stops at the first difference, which avoids printing up to 8 times 40
        // copies of the same long HTML. The size comes first because a short list would otherwise
        // pass the loop below.
        ASSERT_EQ(Result.size(), 40);
        for (const QString& Html : Result) {
            ASSERT_EQ(Html, Expected);
        }
    }
}
