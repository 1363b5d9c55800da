// A template applied to the open document: number prefixes, where each template section
// stands, the plan, the Contents page, untouched stubs removed, duplicates merged, the
// template's order and numbering, and the promises over whole proposals: one undo step,
// nothing written lost, and a second apply that changes nothing.
#include <gtest/gtest.h>

#include <QHash>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QTextTable>
#include <functional>
#include <memory>
#include <optional>

#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/templates/template_apply.h"
#include "services/document/body_typography.h"
#include "services/document/contents_page.h"
#include "services/document/cover_page.h"
#include "services/document/proposal_sections.h"
#include "services/document/proposal_text_format.h"
#include "services/document/section_move.h"
#include "services/document/template_document.h"
#include "services/templates/template_proposal.h"
#include "tests/support/proposal_text.h"
#include "tests/support/temp_home.h"
#include "utils/text_utils.h"

using namespace template_apply;

namespace {

// The version, name and author arguments are the same for every test template, so only the id, the
// sections and the kind can explain a difference between two of them. The kind defaults to best
// practice, which leaves the funder template as the one that has to pass another.
ProposalTemplate make_template(const QString& Id, const QList<TemplateSection>& Sections,
                               const QString& Kind = TEMPLATE_KIND_BEST_PRACTICE) {
    ProposalTemplate Template(Id, 1, QStringLiteral("Template ") + Id, QStringLiteral("A"), Kind);
    Template.Sections = Sections;
    return Template;
}

// Four sections, a chart under the second.
ProposalTemplate plain_template() {
    // The visuals stand under sections two and four on purpose. When a proposal already holds a
    // Problem Statement but no budget, only the added Budget brings its donut; the bar chart of
    // the kept section is not drawn. The numbering test relies on this when it expects two
    // visuals, the donut and the cover art.
    return make_template(QStringLiteral("plain"),
                         {TemplateSection(QStringLiteral("Executive Summary"), {}, QStringLiteral("One page")),
                          TemplateSection(QStringLiteral("Problem statement & need"), {}, {}, {VISUAL_BAR}),
                          TemplateSection(QStringLiteral("Objectives")),
                          TemplateSection(QStringLiteral("Budget"), {}, {}, {VISUAL_DONUT})});
}

// Each section carries a number of the funder's own, which takes part in matching and is written
// into the heading in place of a running count: A1, A2, B1. "Summary" is worded differently from
// the "Executive Summary" that tests put in documents, so finding it also exercises matching by
// meaning.
ProposalTemplate funder_template() {
    return make_template(QStringLiteral("funder"),
                         {TemplateSection(QStringLiteral("Summary"), QStringLiteral("A1")),
                          TemplateSection(QStringLiteral("Justification"), QStringLiteral("A2"), {}, {VISUAL_LINE}),
                          TemplateSection(QStringLiteral("Budget"), QStringLiteral("B1"))},
                         TEMPLATE_KIND_FUNDER);
}

// The boundary case: the plan is empty and no section can be added or kept, yet an apply must
// still leave exactly one Contents page and must still be undone in one step.
ProposalTemplate empty_template() {
    return make_template(QStringLiteral("none"), {});
}

// An earlier template whose stubs the others do not have.
ProposalTemplate earlier_template() {
    // Executive Summary is shared with the plain template, while Sustainability and Annexures are
    // not. A proposal built from this one therefore holds both stubs that a later apply keeps and
    // stubs that it may remove.
    return make_template(QStringLiteral("earlier"),
                         {TemplateSection(QStringLiteral("Executive Summary")),
                          TemplateSection(QStringLiteral("Sustainability"), {}, {}, {VISUAL_PROCESS}),
                          TemplateSection(QStringLiteral("Annexures"))});
}

// A section whose body is this paragraph alone counts as untouched. The line has to begin with the
// guide prefix, because written_words leaves out lines by that prefix and would otherwise count
// this text as the writer's.
const QString GUIDE = QStringLiteral("<p>") + TEMPLATE_GUIDE_PREFIX + QStringLiteral(" \u2014 write it here</p>");

// The source is not one that parse_visual_source accepts, so own_pictures counts it as the
// writer's picture and not as a chart from the visual store.
QString picture_html() {
    return QStringLiteral("<p><img src=\"") + proposal_fixture::picture_uri() +
           QStringLiteral("\" width=\"48\" height=\"30\"></p>");
}

// The tests take references to the editor's document, so the returned pointer has to be held for
// as long as such a reference is used. Replacing the editor means taking the reference again.
std::unique_ptr<ProposalEditor> editor_with(const QString& Html) {
    auto Editor = std::make_unique<ProposalEditor>();
    Editor->resize(900, 700);
    Editor->setHtml(Html);
    return Editor;
}

// Level 0 stands for headings of all levels; any other value keeps that level alone. The texts
// come in document order with their numbers still on them, so a test can check order and numbering
// in one comparison.
QStringList heading_texts(const QTextDocument& Document, int Level = 0) {
    QStringList Texts;
    for (QTextBlock Block = Document.firstBlock(); Block.isValid(); Block = Block.next()) {
        const int BlockLevel = Block.blockFormat().headingLevel();
        // An empty paragraph can still carry a heading level. Such blocks are passed over here, so
        // tests that care about a leftover empty heading look at the block format itself.
        if (BlockLevel > 0 && (Level == 0 || BlockLevel == Level) && !is_blank_text(Block.text())) {
            Texts.append(Block.text());
        }
    }
    return Texts;
}

// The pictures that are none of the visual store's, by name, each placement counted.
QStringList own_pictures(const QTextDocument& Document) {
    // The result is a list and not a set, in document order: a picture that was lost, doubled or
    // moved past another makes two lists differ, even when the same names occur in both.
    QStringList Names;
    for (const auto& [Position, Name] : image_positions(Document)) {
        if (!parse_visual_source(Name)) {
            Names.append(Name);
        }
    }
    return Names;
}

// Every word the writer wrote after the front matter: body lines less guide lines, and the
// words of each heading without its number.
QHash<QString, int> written_words(const QTextDocument& Document) {
    QHash<QString, int> Words;
    // Counting starts where the body starts, so text on a cover that an apply adds or rewrites
    // does not enter the comparison of words before and after.
    for (QTextBlock Block = Document.findBlock(body_start_position(Document)); Block.isValid(); Block = Block.next()) {
        QString Text = Block.text();
        if (trim_unicode(Text).startsWith(TEMPLATE_GUIDE_PREFIX)) {
            continue;
        }
        if (Block.blockFormat().headingLevel() > 0) {
            // The Contents heading belongs to the page that an apply replaces. Counting it would
            // make the swap of "Table of Contents" for another heading look like lost words.
            if (is_contents_heading_text(Text)) {
                continue;
            }
            // An apply renumbers headings, so the number must not count as a word. "4. Problem
            // Statement" and "2. Problem Statement" both give Problem and Statement once each.
            Text = strip_heading_number(Text);
        }
        // U+FFFC is the character Qt keeps in the text where an image stands. It is taken out
        // before the split, so a picture is neither a word of its own nor glued to the word beside
        // it.
        for (const QString& Word : split_whitespace(Text.remove(QChar(0xFFFC)))) {
            ++Words[Word];
        }
    }
    return Words;
}

// Counts the undo levels the document gains while it lives (an edit block is one level).
class UndoLevels {
public:
    // The lambda keeps the address of this object, so a counter has to stay where it was built: a
    // copy would hold a count that nothing raises. Users either declare it in place or build it
    // inside a std::optional.
    explicit UndoLevels(QTextDocument& Document)
        : _connection(QObject::connect(&Document, &QTextDocument::undoCommandAdded, [this] { ++_count; })) {}
    // The connection has no receiver object that would end it, and the document outlives the
    // counter in these tests. Without the disconnect, the next undo level would raise a count in
    // an object that is gone.
    ~UndoLevels() { QObject::disconnect(_connection); }
    int count() const { return _count; }

private:
    int _count = 0;
    QMetaObject::Connection _connection;
};

// Fixes everything about an apply except the editor and the template: one profile, theme, title
// and visuals folder. When a test applies twice, a difference in the result can then come only
// from the document or the template. GoogleTest builds a new fixture for each test, so no visuals
// carry over between tests.
class TemplateApply : public TempHomeTest {
protected:
    // Works on the editor's own document, so the changes land in the undo history that the tests
    // count and take back. The size can be overridden, but the tests here keep the default.
    ApplyResult apply(ProposalEditor& Editor, const ProposalTemplate& Template,
                      const std::optional<QSizeF>& Size = QSizeF(560, 860)) {
        return apply_template(*Editor.document(), Template, _profile, std::nullopt,
                              theme_for(QStringLiteral("Classic")), QStringLiteral("Clean Water"), store(), Size);
    }
    // Each call makes a new store object over the same folder, so what one apply wrote there is
    // still on disk for the next one.
    VisualStore store() const { return VisualStore(_visuals.path()); }
    // Uses the same profile, theme and title as apply, so a proposal built here from one template
    // and then given another differs in its sections and not in its surroundings.
    QString built_html(const ProposalTemplate& Template) {
        return build_template_proposal(Template, _profile, std::nullopt, theme_for(QStringLiteral("Classic")),
                                       QStringLiteral("Clean Water"), std::nullopt, store())
            .Html;
    }

    QTemporaryDir _visuals;
    NGOProfile _profile;
};

}  // namespace

// ---- Number prefixes, candidates and the plan ------------------------------------------------

TEST(TemplateApplyMatching, StripHeadingNumberRemovesOnePrefixOfTheThreeForms) {
    // The pairs mark the edges of a prefix. White space must follow it, and a tab or no-break
    // space will do: "1.Introduction" and a bare "4." stay whole, while "4. " leaves nothing.
    // Numbers have at most two digits, so a year as in "2024 Plan" survives. Only one prefix goes:
    // "3. 4. Budget" becomes "4. Budget". Text without a prefix still loses its outer spaces.
    const struct {
        QString Text;
        QString Words;
    } Cases[] = {
        {QStringLiteral("A2 Justification"), QStringLiteral("Justification")},
        {QStringLiteral("4. Problem Statement"), QStringLiteral("Problem Statement")},
        {QStringLiteral("3.1 Specific Objectives:"), QStringLiteral("Specific Objectives:")},
        {QStringLiteral("D12 Plan"), QStringLiteral("Plan")},
        {QStringLiteral("B. Plan"), QStringLiteral("Plan")},
        {QStringLiteral("12 Plan"), QStringLiteral("Plan")},
        {QStringLiteral("3.1.2 Plan"), QStringLiteral("Plan")},
        {QStringLiteral("a2 Plan"), QStringLiteral("a2 Plan")},    // lower-case letter
        {QStringLiteral("E2 Plan"), QStringLiteral("E2 Plan")},    // a letter after D
        {QStringLiteral("IV. Plan"), QStringLiteral("IV. Plan")},  // roman numerals stay
        {QStringLiteral("A123 Plan"), QStringLiteral("A123 Plan")},
        {QStringLiteral("A1. Plan"), QStringLiteral("A1. Plan")},
        {QStringLiteral("100. Plan"), QStringLiteral("100. Plan")},
        {QStringLiteral("2024 Plan"), QStringLiteral("2024 Plan")},
        {QStringLiteral("1.Introduction"), QStringLiteral("1.Introduction")},
        {QStringLiteral("2.\tPlan"), QStringLiteral("Plan")},
        {QStringLiteral("2.\u00a0Plan"), QStringLiteral("Plan")},
        {QStringLiteral("\u0663. Plan"), QStringLiteral("Plan")},  // Arabic-Indic three
        {QStringLiteral("4. "), QString()},
        {QStringLiteral("4."), QStringLiteral("4.")},
        {QStringLiteral("3. 4. Budget"), QStringLiteral("4. Budget")},
        {QStringLiteral("  Budget  "), QStringLiteral("Budget")},
        {QString(), QString()},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(strip_heading_number(Case.Text), Case.Words) << Case.Text.toStdString();
    }
}

TEST(TemplateApplyMatching, CandidatesLocateAndPlan) {
    // A cover, a Contents page, then the body: a heading named like a Contents page is never a
    // candidate, a blank heading is skipped, and the first match wins whatever its level.
    const auto Editor = editor_with(
        QStringLiteral("<h1>Executive Summary</h1><p>On the cover.</p>"
                       "<h1 style=\"page-break-before:always\">Table of Contents</h1><p>Goals</p>"
                       "<h1 style=\"page-break-before:always\">   </h1>"
                       "<h2>3. Objectives</h2><p>Sub.</p><h1>2. Index</h1>"
                       "<h1>4. Problem Statement</h1><p>Words.</p><h1>Objectives</h1><h1>A2 Justification</h1>"));
    // The reference is const, so the functions called on it here, from the heading search to the
    // plan, are shown to work without editing the proposal.
    const QTextDocument& Document = *Editor->document();
    const QStringList Candidates = [&] {
        QStringList Texts;
        for (const QTextBlock& Block : _heading_blocks(Document)) {
            Texts.append(Block.text());
        }
        return Texts;
    }();
    // Four headings drop out: the Executive Summary on the cover, the Table of Contents, the blank
    // one, and "2. Index", which is refused for its name although it stands in the body. The
    // level-two Objectives stays, since candidates may be of any level.
    EXPECT_EQ(Candidates, (QStringList{QStringLiteral("3. Objectives"), QStringLiteral("4. Problem Statement"),
                                       QStringLiteral("Objectives"), QStringLiteral("A2 Justification")}));
    // The same document without its level-two heading. This narrower list is the one that the rows
    // of the Contents page are compared with.
    EXPECT_EQ(_top_level_headings(Document),
              (QStringList{QStringLiteral("4. Problem Statement"), QStringLiteral("Objectives"),
                           QStringLiteral("A2 Justification")}));

    const ProposalTemplate Plain = plain_template();
    // Each entry pairs a section's number in the template, counted from 1, with whether the
    // document has it. Section 1 is false because the only Executive Summary is on the cover;
    // section 2 is true because "4. Problem Statement" matches "Problem statement & need".
    EXPECT_EQ(plan(Document, Plain), (TemplatePlan{{1, false}, {2, true}, {3, true}, {4, false}}));
    const std::optional<QTextBlock> Objectives = locate_section(Document, Plain, 3);
    ASSERT_TRUE(Objectives);
    EXPECT_EQ(Objectives->text(), QStringLiteral("3. Objectives"));  // the level-2 one comes first
    // The template has four sections, so number 9 gives an empty result and not the last section
    // or a crash.
    EXPECT_FALSE(locate_section(Document, Plain, 9));

    // A funder's number is part of the key: "A2 Justification" and "Justification" are A2,
    // "B1 Justification" is not.
    const ProposalTemplate Funder = funder_template();
    EXPECT_EQ(plan(Document, Funder), (TemplatePlan{{1, false}, {2, true}, {3, false}}));
    // The heading with the wrong funder number comes first on purpose. A search that ignored
    // numbers would stop at it; the right one passes over B1 and takes the unnumbered heading
    // after it.
    const auto Other = editor_with(QStringLiteral("<h1>B1 Justification</h1><h1>Justification</h1>"));
    EXPECT_EQ(locate_section(*Other->document(), Funder, 2)->text(), QStringLiteral("Justification"));
    // The writer's words under the funder's number of that section are found again.
    const auto Numbered = editor_with(QStringLiteral("<h1>B1 Executive Summary</h1><h1>A1 Executive Summary</h1>"));
    EXPECT_EQ(locate_section(*Numbered->document(), Funder, 1)->text(), QStringLiteral("A1 Executive Summary"));

    const auto Blank = editor_with(QString());
    // A blank proposal still gets one entry for each template section, all absent. An empty plan
    // arises only from a template without sections, even where the document has headings.
    EXPECT_EQ(plan(*Blank->document(), Plain), (TemplatePlan{{1, false}, {2, false}, {3, false}, {4, false}}));
    EXPECT_TRUE(plan(Document, empty_template()).isEmpty());
}

TEST(TemplateApplyMatching, ReplacingAHeadingChangesOnlyItsNumber) {
    // The number takes the first character's format; an italic word, a link and an anchor
    // keep their runs.
    const auto Editor = editor_with(QStringLiteral(
        "<h1><b>3. </b><a name=\"keep\">Clean</a> <i>water</i> <a href=\"https://example.org\">plan</a>  </h1>"
        "<h1><i>Slanted</i> plain</h1>"));
    QTextDocument& Document = *Editor->document();
    QTextBlockFormat Level2;
    Level2.setHeadingLevel(2);
    QTextCursor AfterFirst(Document.firstBlock());
    AfterFirst.movePosition(QTextCursor::EndOfBlock);
    // The new block goes in at the end of the first heading, so it becomes the second block and
    // pushes the slanted heading down to third. The later steps reach these three as the first
    // block, its next and the last block.
    AfterFirst.insertBlock(Level2);  // an empty sub-heading after the first
    // The new text differs from the old one in the number alone, 3 to 6. Replacing the whole line
    // would give the same text but flatten the bold, italic, link and anchor runs that are checked
    // below.
    _replace_block_text(Document.firstBlock(), QStringLiteral("6. Clean water plan"));
    const QTextBlock Heading = Document.firstBlock();
    EXPECT_EQ(Heading.text(), QStringLiteral("6. Clean water plan"));
    EXPECT_EQ(Heading.blockFormat().headingLevel(), 1);
    // A fragment is a stretch of text in one format, so keying by its text also checks where the
    // formats change: "6. " is found only if the number and its space form a run apart from the
    // words.
    QHash<QString, QTextCharFormat> Runs;
    for (QTextBlock::iterator It = Heading.begin(); !It.atEnd(); ++It) {
        Runs.insert(It.fragment().text(), It.fragment().charFormat());
    }
    // The key is asserted before it is read, because QHash gives back a default format for a
    // missing key, and the format check would then report a wrong weight instead of a missing run.
    ASSERT_TRUE(Runs.contains(QStringLiteral("6. ")));
    EXPECT_EQ(Runs.value(QStringLiteral("6. ")).fontWeight(), QFont::Bold);
    ASSERT_TRUE(Runs.contains(QStringLiteral("water")));
    EXPECT_TRUE(Runs.value(QStringLiteral("water")).fontItalic());
    ASSERT_TRUE(Runs.contains(QStringLiteral("plan")));
    EXPECT_EQ(Runs.value(QStringLiteral("plan")).anchorHref(), QStringLiteral("https://example.org"));
    // Qt holds an anchor's name on its first character.
    ASSERT_TRUE(Runs.contains(QStringLiteral("C")));
    EXPECT_TRUE(Runs.value(QStringLiteral("C")).anchorNames().contains(QStringLiteral("keep")));

    // An empty heading takes the text and stays a heading of its level.
    const QTextBlock Empty = Document.firstBlock().next();
    _replace_block_text(Empty, QStringLiteral("Budget"));
    EXPECT_EQ(Document.firstBlock().next().text(), QStringLiteral("Budget"));
    EXPECT_EQ(Document.firstBlock().next().blockFormat().headingLevel(), 2);

    // Gaining a number: the words keep their own runs, the number takes the first one's.
    _replace_block_text(Document.lastBlock(), QStringLiteral("2. Slanted plain"));
    const QTextBlock After = Document.lastBlock();
    EXPECT_EQ(After.text(), QStringLiteral("2. Slanted plain"));
    QTextCursor Number(After);
    // A cursor's charFormat describes the character before it, so the position has to be one past
    // the start of the block to read the "2". The number has the slant of the word that used to
    // come first.
    Number.setPosition(After.position() + 1);
    EXPECT_TRUE(Number.charFormat().fontItalic());
    QTextCursor Plain(After);
    // A block's length includes its separator, so length minus one is the end of the text and
    // minus two is one character earlier. For the 16 characters here that is offset 15, where
    // charFormat reads the "i" of "plain", well inside the upright run.
    Plain.setPosition(After.position() + After.length() - 2);
    EXPECT_FALSE(Plain.charFormat().fontItalic());
}

// ---- The Contents page ---------------------------------------------------------------------

TEST(TemplateApplyContents, TheOnePageGoesWhereTheCasesSay) {
    // One document with its expected result after the Contents page is written. IsBreakAfter is
    // read only where the document has sections; the case without any leaves the loop body before
    // that check.
    struct Case {
        const char* Name;
        QString Html;
        std::optional<int> At;
        QString FirstHeading;  // the first heading of the document afterwards
        bool IsBreakAfter;     // the first visible block after the table opens a page
    };
    const QString Sections = QStringLiteral("<h1>1. Summary</h1><p>Text.</p><h1>2. Budget</h1><p>More.</p>");
    const Case Cases[] = {
        {"no cover, no At: first block", QStringLiteral("<p></p>") + Sections, std::nullopt, CONTENTS_HEADING, true},
        {"an import's Contents replaced",
         QStringLiteral("<h1>Contents</h1><table><tr><td><a name=\"tm-toc-1\">Summary</a></td><td>2</td></tr></table>"
                        "<h1 style=\"page-break-before:always\">1. Summary</h1><p>Text.</p><h1>2. Budget</h1>"),
         5, CONTENTS_HEADING, true},
        {"an inserted Table of Contents replaced",
         QStringLiteral("<h1>Table of Contents</h1><p>Summary .... 2</p>") + Sections, std::nullopt, CONTENTS_HEADING,
         true},
        {"no section: the heading alone", QStringLiteral("<p>Only a line.</p>"), std::nullopt, CONTENTS_HEADING, false},
    };
    for (const Case& Each : Cases) {
        SCOPED_TRACE(Each.Name);
        const auto Editor = editor_with(Each.Html);
        QTextDocument& Document = *Editor->document();
        _write_contents(Document, Each.At);
        // value(0) gives an empty string when there is no heading at all, so that outcome shows up
        // as a failed comparison and not as a read past the end of the list.
        EXPECT_EQ(heading_texts(Document).value(0), Each.FirstHeading);
        // An old page must be replaced and not joined by a second one, whether it was a table with
        // anchors or plain typed lines.
        EXPECT_EQ(find_contents_pages(Document).size(), 1);
        const auto Rows = template_document::_contents_rows(Document);
        QStringList RowTexts;
        for (const auto& [Block, Text] : Rows) {
            RowTexts.append(Text);
        }
        EXPECT_FALSE(has_page_break_before(Document.firstBlock().blockFormat()));  // the first block never breaks
        // Without a top-level heading there is no first section to open a new page, so this case
        // has its own checks and skips the rest, which needs a section after the table.
        if (_top_level_headings(Document).isEmpty()) {
            // The heading over one empty row, and no break after the page.
            EXPECT_EQ(RowTexts, QStringList{QString()});
            EXPECT_EQ(heading_texts(Document).count(CONTENTS_HEADING), 1);
            EXPECT_FALSE(has_page_break_before(Document.find(QStringLiteral("Only a line.")).block().blockFormat()));
            continue;
        }
        // The rows repeat the headings exactly, numbers included and in document order. A
        // level-two heading would not be expected here.
        EXPECT_EQ(RowTexts, _top_level_headings(Document));
        const QTextTable* Table = QTextCursor(Rows.last().first).currentTable();
        ASSERT_NE(Table, nullptr);
        // A table's last position is still inside it, so one further is the paragraph after it.
        // The walk then passes over blank paragraphs, none of which may carry the page break: it
        // belongs on the first section itself, or a page would open with an empty line.
        QTextBlock Next = Document.findBlock(Table->lastPosition() + 1);
        while (Next.isValid() && is_blank_text(Next.text())) {
            EXPECT_FALSE(has_page_break_before(Next.blockFormat()));
            Next = Next.next();
        }
        ASSERT_TRUE(Next.isValid());
        EXPECT_EQ(Next.text(), QStringLiteral("1. Summary"));
        EXPECT_EQ(has_page_break_before(Next.blockFormat()), Each.IsBreakAfter);
    }
}

TEST(TemplateApplyContents, ATemplateTableIsRefilledWhereItStands) {
    // The old rows list Summary before Budget while the sections stand the other way round, so a
    // refill that merely kept the rows would be noticed. The cover line makes sure the Contents
    // heading is not the first block.
    const auto Editor = editor_with(QStringLiteral("<p>Cover</p><h1 style=\"page-break-before:always\">Contents</h1>") +
                                    contents_table_html({QStringLiteral("1. Summary"), QStringLiteral("2. Budget")}) +
                                    QStringLiteral("<h1 style=\"page-break-before:always\">2. Budget</h1><p>B.</p>"
                                                   "<h1>1. Summary</h1><p>S.</p>"));
    QTextDocument& Document = *Editor->document();
    const int ContentsHeading = heading_texts(Document).indexOf(CONTENTS_HEADING);
    ASSERT_TRUE(refill_template_contents(*Editor->document()));
    // The place among the headings is the same as before the refill, and the single page counted
    // next shows that the rows were renewed in the old page and not in a new one.
    EXPECT_EQ(heading_texts(Document).indexOf(CONTENTS_HEADING), ContentsHeading);
    EXPECT_EQ(find_contents_pages(Document).size(), 1);
    QStringList RowTexts;
    for (const auto& [Block, Text] : template_document::_contents_rows(Document)) {
        RowTexts.append(Text);
        const QTextTable* Table = QTextCursor(Block).currentTable();
        ASSERT_NE(Table, nullptr);
        EXPECT_EQ(Table->cellAt(Block.position()).row() >= 0, true);
    }
    EXPECT_EQ(RowTexts, (QStringList{QStringLiteral("2. Budget"), QStringLiteral("1. Summary")}));
    // Section 4 of the plain template is Budget, the first section after the table. Its page break
    // has to outlive the refill, or the body would run on beneath the Contents.
    const QTextBlock Budget = locate_section(Document, plain_template(), 4).value();
    EXPECT_TRUE(has_page_break_before(Budget.blockFormat()));

    // Without template rows nothing is refilled.
    const auto Other = editor_with(QStringLiteral("<h1>Table of Contents</h1><p>x</p><h1>Budget</h1>"));
    // The whole HTML is compared, so a refill that gives up must leave formats alone as well as
    // text. A page of typed lines does not count as a template's table.
    const QString Before = Other->document()->toHtml();
    EXPECT_FALSE(refill_template_contents(*Other->document()));
    EXPECT_EQ(Other->document()->toHtml(), Before);
}

// ---- Untouched sections, duplicates, order -------------------------------------------------

TEST_F(TemplateApply, UntouchedStubsOfAnEarlierTemplateGoAndWrittenOnesStay) {
    // Each section stands for one rule. Sustainability, Lessons and Annexures hold only the guide
    // line and go. The Executive Summary holds no more but is in the new template. A single word,
    // a picture or a last "Thanks." keeps the others, and "My own" stays although it is empty,
    // because it has no guide line.
    const auto Editor = editor_with(
        QStringLiteral("<h1>1. Executive Summary</h1>") + GUIDE + QStringLiteral("<h1>2. Sustainability</h1>") + GUIDE +
        QStringLiteral("<h1>3. Risk Analysis</h1>") + GUIDE + QStringLiteral("<p>One word.</p>") +
        QStringLiteral("<h1>4. Beneficiaries</h1>") + GUIDE + picture_html() + QStringLiteral("<h1>My own</h1>") +
        QStringLiteral("<h1>5. Conclusion</h1>") + GUIDE + QStringLiteral("<p>Thanks.</p><h2>Lessons</h2>") + GUIDE +
        QStringLiteral("<h1>6. Annexures</h1>") + GUIDE);
    QTextDocument& Document = *Editor->document();
    // The new template has the summary; the rest is judged by what is written in it.
    const QStringList Removed = _remove_untouched_sections(Document, plain_template());
    // Names are reported without their numbers, here from the end of the document to its start.
    // Lessons is a level-two heading: a sub-section is judged by itself, while the Conclusion
    // above it stays for its own text.
    EXPECT_EQ(Removed,
              (QStringList{QStringLiteral("Annexures"), QStringLiteral("Lessons"), QStringLiteral("Sustainability")}));
    EXPECT_EQ(
        heading_texts(Document),
        (QStringList{QStringLiteral("1. Executive Summary"), QStringLiteral("3. Risk Analysis"),
                     QStringLiteral("4. Beneficiaries"), QStringLiteral("My own"), QStringLiteral("5. Conclusion")}));
    EXPECT_EQ(own_pictures(Document).size(), 1);  // a picture of the writer's is written content
    // The last section went with the separator before it: no empty heading block is left.
    EXPECT_EQ(Document.lastBlock().blockFormat().headingLevel(), 0);
    EXPECT_EQ(Document.lastBlock().text(), QStringLiteral("Thanks."));
    // A second pass finds nothing more to remove, so the first one left no section behind that had
    // become a bare stub.
    EXPECT_TRUE(_remove_untouched_sections(Document, plain_template()).isEmpty());
}

TEST_F(TemplateApply, ThreeCopiesMergeIntoTheFirstWithTableAndPicture) {
    // Three spellings of the problem section are meant to count as one: with a number, with "&
    // need", and shortened to "Problem". The second Executive Summary is a stub and the second
    // Budget has no body, so those two copies vanish without adding text to the first.
    const auto Editor = editor_with(QStringLiteral("<h1>Problem Statement</h1><p>First words.</p>"
                                                   "<h1>Budget</h1><p>Money.</p>"
                                                   "<h1>4. Problem statement &amp; need</h1><p>Second words.</p>"
                                                   "<table border=\"1\"><tr><td>cell a</td><td>cell b</td></tr></table>"
                                                   "<h2>Root causes</h2><p>Deep.</p>"
                                                   "<h1>Executive Summary</h1><p>Sum.</p>"
                                                   "<h1>Problem</h1>") +
                                    picture_html() + QStringLiteral("<h1>Executive Summary</h1>") + GUIDE +
                                    QStringLiteral("<h1>Budget</h1>"));
    QTextDocument& Document = *Editor->document();
    const QStringList Merged = _merge_duplicate_sections(Document);
    // The list names the copies that went away, in document order and in their own wording without
    // the number. The heading that stays is the first one, with its text unchanged.
    EXPECT_EQ(Merged, (QStringList{QStringLiteral("Problem statement & need"), QStringLiteral("Problem"),
                                   QStringLiteral("Executive Summary"), QStringLiteral("Budget")}));
    EXPECT_EQ(heading_texts(Document, 1), (QStringList{QStringLiteral("Problem Statement"), QStringLiteral("Budget"),
                                                       QStringLiteral("Executive Summary")}));
    // The second copy's body, then the third's, at the end of the first copy's section.
    const QString Text = Document.toPlainText();
    const qsizetype First = Text.indexOf(QStringLiteral("First words."));
    const qsizetype Second = Text.indexOf(QStringLiteral("Second words."));
    const qsizetype Cell = Text.indexOf(QStringLiteral("cell b"));
    const qsizetype Sub = Text.indexOf(QStringLiteral("Root causes"));
    const qsizetype BudgetAt = Text.indexOf(QStringLiteral("Budget"));
    // One chain of comparisons covers the move: the second copy's paragraph, table and sub-heading
    // arrive in their old order behind the first copy's words, and all of them stand before the
    // Budget heading that follows.
    EXPECT_TRUE(First < Second && Second < Cell && Cell < Sub && Sub < BudgetAt) << Text.toStdString();
    EXPECT_EQ(own_pictures(Document).size(), 1);
    // The picture came from the third copy. It now has to stand before the Budget's text, which
    // puts it in the first problem section.
    const int PictureAt = image_positions(Document).first().first;
    EXPECT_LT(PictureAt, Document.find(QStringLiteral("Money.")).position());
    EXPECT_FALSE(Text.contains(TEMPLATE_GUIDE_PREFIX));  // the stub went with nothing added
    bool HasTable = false;
    for (QTextBlock Block = Document.firstBlock(); Block.isValid(); Block = Block.next()) {
        // A cursor placed in a cell reports the table around it. This shows that the table moved
        // as a table, since the cell text alone would also be found if the cells had been
        // flattened into paragraphs.
        HasTable = HasTable || QTextCursor(Block).currentTable() != nullptr;
    }
    EXPECT_TRUE(HasTable);
    EXPECT_EQ(Document.lastBlock().blockFormat().headingLevel(), 0);
    EXPECT_TRUE(_merge_duplicate_sections(Document).isEmpty());
}

// Top-level headings of one name under different section numbers are different sections
// (an outline whose sub-sections were written at the top level): none is merged away.
TEST_F(TemplateApply, HeadingsWithDifferentNumbersAreNeverMerged) {
    const auto Editor =
        editor_with(QStringLiteral("<h1>1.2 Approach</h1><p>First.</p>"
                                   "<h1>2.2 Approach</h1><p>Second.</p>"
                                   "<h1>2.2. Approach</h1><p>Again.</p>"
                                   "<h1>Approach</h1><p>Unnumbered.</p>"));
    QTextDocument& Document = *Editor->document();
    // Two merges take place. "2.2. Approach" has the same number as "2.2 Approach" apart from the
    // final stop and joins it. The unnumbered heading contradicts no number, so it joins the first
    // section of that name, 1.2.
    EXPECT_EQ(_merge_duplicate_sections(Document), (QStringList{"Approach", "Approach"}));
    EXPECT_EQ(heading_texts(Document, 1), (QStringList{"1.2 Approach", "2.2 Approach"}));
    const QString Text = Document.toPlainText();
    EXPECT_LT(Text.indexOf("Second."), Text.indexOf("Again."));
    EXPECT_LT(Text.indexOf("First."), Text.indexOf("Unnumbered."));
    // Together with the line above, this places the unnumbered text between "First." and the 2.2
    // heading, hence in section 1.2 and not at the end of the document.
    EXPECT_LT(Text.indexOf("Unnumbered."), Text.indexOf("2.2 Approach"));
}

TEST_F(TemplateApply, SectionsSortIntoTemplateOrderWithTheWritersOwn) {
    // The writer's own headings are spread about to show how they travel: one before any template
    // section, one after Objectives with a sub-section in between, and one after the Executive
    // Summary.
    const auto Editor = editor_with(
        QStringLiteral("<h1>My preface</h1><p>P.</p>"
                       "<h1>3. Objectives</h1><p>O.</p><h2>Sub of objectives</h2><p>S.</p><h1>My own</h1><p>M.</p>"
                       "<h1>1. Executive Summary</h1><p>E.</p><h1>Extra</h1><p>X.</p><h1>Budget</h1><p>B.</p>"));
    QTextDocument& Document = *Editor->document();
    const ProposalTemplate Template = plain_template();
    // Like the section numbers of the plan, this index counts from 1. A heading the template does
    // not know gives an empty result, and the sort has to place it by its neighbours.
    EXPECT_EQ(_template_index_of(Template, QStringLiteral("Problem Statement")), 2);
    EXPECT_FALSE(_template_index_of(Template, QStringLiteral("My own")));
    const QStringList Moved = _reorder_sections(Document, Template);
    // An own section follows the template section it stood behind: Extra goes with the Executive
    // Summary, My own with Objectives. The preface has none before it and stays at the front. The
    // level-two heading is carried along inside its parent.
    EXPECT_EQ(heading_texts(Document),
              (QStringList{QStringLiteral("My preface"), QStringLiteral("1. Executive Summary"),
                           QStringLiteral("Extra"), QStringLiteral("3. Objectives"),
                           QStringLiteral("Sub of objectives"), QStringLiteral("My own"), QStringLiteral("Budget")}));
    // Only top-level sections are named, in their new order. The preface and Budget kept their
    // places at the two ends and are left out, and so is the sub-section that merely travelled
    // with Objectives.
    EXPECT_EQ(Moved, (QStringList{QStringLiteral("Executive Summary"), QStringLiteral("Extra"),
                                  QStringLiteral("Objectives"), QStringLiteral("My own")}));
    const QString Before = Document.toHtml();
    EXPECT_TRUE(_reorder_sections(Document, Template).isEmpty());
    EXPECT_EQ(Document.toHtml(), Before);
}

// ---- Applying ------------------------------------------------------------------------------

TEST_F(TemplateApply, NumberingOfBothKindsAndTheResult) {
    // Plain numbering counts the writer's own sections; a heading keeps its words.
    const auto Editor = editor_with(QStringLiteral(
        "<h1>Problem Statement</h1><p>Need.</p><h1>My own</h1><p>Mine.</p><h1>3. Objectives</h1><p>Goals.</p>"));
    // The document has two of the four template sections, one own section between them and no
    // cover. This one call therefore adds, keeps, numbers and makes a cover all at once.
    const ApplyResult Plain = apply(*Editor, plain_template());
    EXPECT_EQ(_top_level_headings(*Editor->document()),
              (QStringList{QStringLiteral("1. Executive Summary"), QStringLiteral("2. Problem Statement"),
                           QStringLiteral("3. My own"), QStringLiteral("4. Objectives"), QStringLiteral("5. Budget")}));
    // Kept sections are reported under the template's names, while the headings above keep the
    // writer's wording: the result says "Problem statement & need" where the document says "2.
    // Problem Statement".
    EXPECT_EQ(Plain.KeptSectionNames,
              (QStringList{QStringLiteral("Problem statement & need"), QStringLiteral("Objectives")}));
    EXPECT_EQ(Plain.AddedSectionNames, (QStringList{QStringLiteral("Executive Summary"), QStringLiteral("Budget")}));
    EXPECT_TRUE(Plain.IsCoverAdded);
    EXPECT_EQ(cover_page_count(*Editor->document()), 1);
    EXPECT_EQ(Plain.VisualCount, 2);  // the donut of the budget and the cover art
    EXPECT_EQ(Plain.BodyPointSize, 12.0);
    EXPECT_TRUE(Plain.CustomSectionNames.isEmpty());  // all standard sections

    // Funder numbering: the funder's numbers, and none for the writer's own.
    const ApplyResult Funder = apply(*Editor, funder_template());
    EXPECT_EQ(_top_level_headings(*Editor->document()),
              (QStringList{QStringLiteral("A1 Executive Summary"), QStringLiteral("Problem Statement"),
                           QStringLiteral("My own"), QStringLiteral("Objectives"), QStringLiteral("A2 Justification"),
                           QStringLiteral("B1 Budget")}));
    // The Summary and the Budget are found among the sections that the first apply left, so only
    // Justification is new. The cover is found as well, which is why no second one is reported.
    EXPECT_EQ(Funder.AddedSectionNames, QStringList{QStringLiteral("Justification")});
    EXPECT_FALSE(Funder.IsCoverAdded);
    EXPECT_TRUE(Funder.CustomSectionNames.contains(QStringLiteral("A2 Justification")));  // the number stays
}

TEST_F(TemplateApply, AnErrorClosesTheEditBlockAndLeavesOneUndoStep) {
    const auto Editor = editor_with(QStringLiteral("<h1>Objectives</h1><p>Goals.</p>"));
    QTextDocument& Document = *Editor->document();
    const QString Before = Editor->toHtml();
    const UndoLevels Levels(Document);
    // A store that cannot write: the chart of the section added first fails.
    QTemporaryDir Folder;
    const QString NotAFolder = Folder.filePath(QStringLiteral("file"));
    // An ordinary file is created so that its name is taken. A folder called "visuals" cannot be
    // made beneath a file, so the store fails whatever rights the test runs with.
    QFile File(NotAFolder);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.close();
    EXPECT_THROW(apply_template(*Editor->document(), plain_template(), _profile, std::nullopt, theme_for(QString()),
                                QStringLiteral("T"), VisualStore(NotAFolder + QStringLiteral("/visuals"))),
                 VisualWriteError);
    // The apply had already changed the document when the error came. Those changes must be closed
    // off as a single level, so that the writer can take back the half-done work in one step.
    EXPECT_EQ(Levels.count(), 1);
    QTextCursor(&Document).insertText(QStringLiteral("typed"));  // the block is closed: a level of its own
    EXPECT_EQ(Levels.count(), 2);
    // The first undo takes back the typed word, the second the interrupted apply. The HTML then
    // has to equal the text taken before either of them.
    Document.undo();
    Document.undo();
    EXPECT_EQ(Editor->toHtml(), Before);
}

TEST(TemplateApplyNames, CustomNamesAndTheirMerge) {
    const auto Editor = editor_with(
        QStringLiteral("<h1>3. Our Story</h1><h1>A2 Justification</h1><h1>Budget</h1><h1>Specific Objectives</h1>"));
    const ProposalTemplate Mixed = make_template(
        QStringLiteral("mixed"),
        {TemplateSection(QStringLiteral("Our story")), TemplateSection(QStringLiteral("Our Story")),
         TemplateSection(QStringLiteral("Budget")), TemplateSection(QStringLiteral("Specific Objectives")),
         TemplateSection(QStringLiteral("Missing"))});
    // Only names that are in the document and are not standard sections come out. The two template
    // spellings of "Our Story" give one entry, with the document's capitals and without its "3.";
    // Budget and Specific Objectives are standard, and "Missing" has no heading.
    EXPECT_EQ(template_custom_names(*Editor->document(), Mixed), QStringList{QStringLiteral("Our Story")});
    // Here the number stays in the name, unlike the "3." above, because A2 is the funder's own
    // number for that section and part of its heading.
    EXPECT_EQ(template_custom_names(*Editor->document(), funder_template()),
              QStringList{QStringLiteral("A2 Justification")});
    EXPECT_TRUE(template_custom_names(*editor_with(QString())->document(), Mixed).isEmpty());

    // Existing names pass through untouched, even when they repeat. An added name is dropped when
    // it means the same section as one already there, so "Problem statement & need" adds nothing
    // to "Problem Statement". Among added names that differ only in case, the first spelling wins.
    const struct {
        QStringList Existing;
        QStringList Added;
        QStringList Merged;
    } Cases[] = {
        {{QStringLiteral("Story"), QStringLiteral("Story")}, {}, {QStringLiteral("Story"), QStringLiteral("Story")}},
        {{QStringLiteral("Problem Statement")},
         {QStringLiteral("Problem statement & need")},
         {QStringLiteral("Problem Statement")}},
        {{},
         {QStringLiteral("Our Story"), QStringLiteral("our story"), QStringLiteral("Reach")},
         {QStringLiteral("Our Story"), QStringLiteral("Reach")}},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(merge_custom_names(Case.Existing, Case.Added), Case.Merged);
    }
}

// ---- Whole proposals ---------------------------------------------------------------------

TEST_F(TemplateApply, OneUndoStepNothingLostAndASecondApplyChangesNothing) {
    const QString Italic = QStringLiteral(
        "<h1>Clean <i>water</i> for <a href=\"https://example.org/v\">villages</a></h1><p>Why.</p>"
        "<h1>2. Objectives of <i>the</i> work</h1><p>Aims.</p>");
    // Sections out of template order, two copies of the problem section, a picture in the first
    // copy and a table in the second: an apply has to reorder, merge and number here without
    // losing any of the content.
    const QString HandWritten = QStringLiteral(
                                    "<h1>Budget</h1><p>Ten thousand.</p><h1>My own section</h1><p>Only mine.</p>"
                                    "<h1>Problem Statement</h1><p>First copy.</p>") +
                                picture_html() +
                                QStringLiteral(
                                    "<h1>Executive Summary</h1><p>Short.</p><h1>4. Problem statement &amp; need</h1>"
                                    "<p>Second copy.</p><table border=\"1\"><tr><td>x1</td><td>y2</td></tr></table>");
    // Its Contents page is a table with anchors and there is no cover, so the old page is the
    // first thing in the document. The next fixture has the same layout with a typed line in place
    // of the table.
    const QString Imported = QStringLiteral(
        "<h1>Contents</h1><table><tr><td><a name=\"tm-toc-s1\">Background</a></td><td>2</td></tr>"
        "<tr><td><a name=\"tm-toc-s2\">Budget</a></td><td>3</td></tr></table>"
        "<h1 style=\"page-break-before:always\">Background</h1><p>Before us.</p>"
        "<h1>Budget</h1><p>Sums.</p>");
    const QString ContentsNoCover = QStringLiteral(
        "<h1>Table of Contents</h1><p>Summary 2</p><h1 style=\"page-break-before:always\">Executive Summary</h1>"
        "<p>In brief.</p><h1>Timeline</h1><p>Soon.</p>");
    const std::pair<const char*, QString> Fixtures[] = {
        {"blank", QString()},
        {"from another template", built_html(earlier_template())},
        {"hand-written", HandWritten},
        {"imported", Imported},
        {"contents without cover", ContentsNoCover},
        {"italic and link", Italic},
    };
    const std::pair<const char*, ProposalTemplate> Templates[] = {
        {"plain", plain_template()}, {"funder", funder_template()}, {"no sections", empty_template()}};
    // Six documents, each taken as written and after a round trip, with three templates make 36
    // runs. The trace names all three, since a failure inside the loops would not otherwise say
    // which run it came from.
    for (const auto& [FixtureName, Html] : Fixtures) {
        for (const bool IsRoundTrip : {false, true}) {
            for (const auto& [TemplateName, Template] : Templates) {
                SCOPED_TRACE(std::string(FixtureName) + " / " + TemplateName + (IsRoundTrip ? " / round trip" : ""));
                auto Editor = editor_with(Html);
                if (IsRoundTrip) {
                    // The HTML is taken out before the pointer is reassigned, because the
                    // assignment destroys the editor it came from. The reference to the document
                    // is taken only after this, so it belongs to the editor that remains.
                    const QString Stored = Editor->toHtml();
                    Editor = editor_with(Stored);
                }
                QTextDocument& Document = *Editor->document();
                // An open proposal is in the printed type, as its opening gave it.
                apply_word_typography(Document, theme_for(QStringLiteral("Classic")));
                // Taken after the typography has been set and before the counter starts, so
                // setting the type is neither counted as a step of the apply nor expected to be
                // undone at the end.
                const QString Before = Editor->toHtml();
                const QHash<QString, int> WordsBefore = written_words(Document);
                const QStringList PicturesBefore = own_pictures(Document);
                // The optional allows counting to stop and start again around each apply. The
                // counter is built in place because its connection holds its address.
                std::optional<UndoLevels> Levels(std::in_place, Document);
                const ApplyResult First = apply(*Editor, Template);
                EXPECT_EQ(Levels->count(), 1);
                Levels.reset();
                const QHash<QString, int> WordsAfter = written_words(Document);
                // Merged and removed sections lose their headings, so the words of these names are
                // excused below. In the hand-written proposal "Problem" occurs in two headings and
                // may drop to one, whereas "copy." from the two bodies must still occur twice.
                QStringList Gone = First.MergedSectionNames + First.RemovedSectionNames;
                for (auto Word = WordsBefore.cbegin(); Word != WordsBefore.cend(); ++Word) {
                    // A merged or removed heading's words may go with that heading alone.
                    const bool IsHeadingWord = std::any_of(Gone.cbegin(), Gone.cend(), [&Word](const QString& Name) {
                        return split_whitespace(Name).contains(Word.key());
                    });
                    if (!IsHeadingWord) {
                        // At least as many, not exactly as many: the apply adds headings and text
                        // of its own. A word that is gone altogether reads as 0 and fails.
                        EXPECT_GE(WordsAfter.value(Word.key()), Word.value()) << Word.key().toStdString();
                    }
                }
                // The lists are compared whole, so the writer's pictures must also keep their
                // order, even through merging and sorting.
                EXPECT_EQ(own_pictures(Document), PicturesBefore);
                EXPECT_EQ(find_contents_pages(Document).size(), 1);

                const QString Text = Document.toPlainText();
                const QStringList Headings = heading_texts(Document);
                const int Blocks = Document.blockCount();
                // A fresh counter starts from 0, so the levels of the first apply are not mixed
                // into the number that decides how many undos follow.
                Levels.emplace(Document);
                const ApplyResult Second = apply(*Editor, Template);
                const int SecondSteps = Levels->count();
                Levels.reset();
                EXPECT_TRUE(Second.AddedSectionNames.isEmpty());
                EXPECT_TRUE(Second.MovedSectionNames.isEmpty());
                EXPECT_TRUE(Second.MergedSectionNames.isEmpty());
                EXPECT_TRUE(Second.RemovedSectionNames.isEmpty());
                EXPECT_EQ(Second.MergedContentsPages, 0);
                EXPECT_FALSE(Second.IsCoverAdded);
                // Everything the template asks for is now found in the document. For the template
                // without sections this compares 0 with 0.
                EXPECT_EQ(Second.KeptSectionNames.size(), Template.Sections.size());
                EXPECT_EQ(Document.toPlainText(), Text);
                // Plain text does not show whether a paragraph has become a heading or stopped
                // being one, so the headings are compared separately.
                EXPECT_EQ(heading_texts(Document), Headings);
                EXPECT_EQ(Document.blockCount(), Blocks);

                // The second apply, finding the text in the printed type already, may leave
                // no step of its own: the steps the two applies left are taken back.
                EXPECT_LE(SecondSteps, 1);
                // One undo for the first apply and one more only if the second left a level. With
                // a fixed count of two, a second apply that left nothing would make the loop ask
                // for an undo that is not there.
                for (int Step = 0; Step < 1 + SecondSteps; ++Step) {
                    Document.undo();
                }
                EXPECT_EQ(Editor->toHtml(), Before);
            }
        }
    }
}

// A stored proposal keeps no look for an empty paragraph: opened again, an empty cell of a
// donor's fields table gives the caret its row's label's look, not the editor's default,
// and the opening counts that as no change of the proposal.
TEST(TemplateApplyOpening, AnEmptyCellTakesItsRowsLookAgainWhenTheProposalIsOpened) {
    QTextDocument Landed;
    // The default differs from the cell's look in both family and size, so falling back to it
    // cannot pass for the right result: Georgia 12 against Liberation Serif 11.
    Landed.setDefaultFont(QFont(QStringLiteral("Georgia"), 12));
    Landed.setHtml(QStringLiteral(
        R"(<h1>Part 1. Applicant details</h1><table border="1"><tr><td><span style="font-family:'Liberation Serif'; font-size:11pt;">Registration number</span></td>)"
        R"(<td><p style="font-family:'Liberation Serif'; font-size:11pt;"></p></td></tr></table>)"));
    QTextDocument Opened;
    Opened.setDefaultFont(Landed.defaultFont());
    // Writing one document out as HTML and reading it into another stands for storing and opening.
    // The default font is copied separately so that both start from the same one.
    Opened.setHtml(Landed.toHtml());
    EXPECT_FALSE(tidy_opened_pages(Opened, nullptr));
    QTextTable* Table = nullptr;
    for (QTextBlock Block = Opened.begin(); Block.isValid() && Table == nullptr; Block = Block.next()) {
        // The search stops at the first block that lies in a table, and the heading before it
        // reports none. The document has a single table, so this is the fields table.
        Table = QTextCursor(Block).currentTable();
    }
    ASSERT_NE(Table, nullptr);
    QTextCursor Caret = Table->cellAt(0, 1).firstCursorPosition();
    Caret.insertText(QStringLiteral("MH/2009/0042117"));
    // Steps back inside the inserted text, so that the format read next is that of a typed
    // character with typed text on both sides.
    Caret.movePosition(QTextCursor::PreviousCharacter);
    // Resolving fills in from the default font whatever the typed text does not set. If the cell
    // had lost its look, the result would be Georgia at 12 points and both checks would fail.
    const QFont Typed = Caret.charFormat().font().resolve(Opened.defaultFont());
    EXPECT_EQ(Typed.family().toStdString(), "Liberation Serif");
    EXPECT_EQ(Typed.pointSizeF(), 11.0);
}

// A proposal whose first page is its Contents page, as "Insert page" puts one before the
// first section of a proposal without a cover, or as a Word file opens with one: a template
// whose first section the writer has not written numbers every section once, in order, and
// its Contents lists them all.
TEST_F(TemplateApply, AContentsPageOnTheFirstSheetIsNoCoverToTheNumbersOrTheContents) {
    // The first section is the one the writer lacks, so the apply has to insert it in front of
    // everything written, right behind the Contents page. The other three show that the numbers
    // after it move up by one.
    const ProposalTemplate Letter = make_template(
        QStringLiteral("letter"),
        {TemplateSection(QStringLiteral("Cover Letter")), TemplateSection(QStringLiteral("Executive Summary")),
         TemplateSection(QStringLiteral("Problem Statement")), TemplateSection(QStringLiteral("Budget"))});
    // The first written section opens a page, as it does behind a Contents page. Both cases share
    // this body, so they differ only in how their Contents is made: a template's table or typed
    // lines.
    const QString Body = QStringLiteral(
        "<h1 style=\"page-break-before:always\">Executive Summary</h1><p>The twelve villages share four "
        "boreholes.</p><h1>Problem Statement</h1><p>Women walk three hours a day for water.</p>");
    const struct {
        const char* Name;
        QString Html;
    } Cases[] = {
        {"the maker's Contents page",
         QStringLiteral("<h1>Contents</h1>") +
             contents_table_html({QStringLiteral("Executive Summary"), QStringLiteral("Problem Statement")}) + Body},
        {"a Word file's table of contents",
         QStringLiteral("<h1>Table of Contents</h1><p>Executive Summary 2</p><p>Problem Statement 2</p>") + Body},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        auto Editor = editor_with(Case.Html);
        apply(*Editor, Letter);
        const QTextDocument& Document = *Editor->document();
        QStringList Sections;
        // Level one is the level that gets numbers. The Contents heading is level one too but is
        // not a section, so it is left out before the comparison.
        for (const QString& Heading : heading_texts(Document, 1)) {
            if (!is_contents_heading_text(Heading)) {
                Sections << Heading;
            }
        }
        EXPECT_EQ(Sections, QStringList({QStringLiteral("1. Cover Letter"), QStringLiteral("2. Executive Summary"),
                                         QStringLiteral("3. Problem Statement"), QStringLiteral("4. Budget")}));
        QStringList Rows;
        for (const auto& Row : template_document::_contents_rows(Document)) {
            Rows << Row.second;
        }
        // Compared with the headings found in the document and not with a second fixed list, so
        // the rows must agree with them in number, wording and order, the newly added Cover Letter
        // included.
        EXPECT_EQ(Rows, Sections);
        EXPECT_EQ(find_contents_pages(Document).size(), 1);
    }
}
