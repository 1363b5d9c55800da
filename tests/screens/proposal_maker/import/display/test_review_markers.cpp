/*
 * Checks which sections of an imported proposal get a tint and a chip in the editor, and how
 * little of a long text is read or laid out for that. MarkerFixture ties together an open
 * proposal's text, the editor showing it, a plan and the painter. A request or an edit starts a
 * delayed recomputation, in which the painter asks the fixture for the plan, so tests settle
 * before they read chips. Several tests compare the result with a plain walk over all blocks or a
 * simple lookup.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QPointer>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "desktop/look/theme.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/import/display/import_progress_overlay.h"
#include "screens/proposal_maker/import/display/review_markers.h"
#include "screens/proposal_maker/open_proposal.h"
#include "services/document/document_anchors.h"
#include "services/document/question_boxes.h"
#include "tests/support/import_fixture.h"
#include "widgets/tagged_selections.h"

namespace {

// Tags a selection that is not the painter's. The test using it relies on this id differing from
// REVIEW_TINT_PROPERTY.
constexpr int OTHER_FEATURE_PROPERTY = QTextFormat::UserProperty + 7;

// An editor showing an open proposal's text, as the maker's page does, with its markers.
struct MarkerFixture {
    // Made first, gone last: the editor shows its text.
    OpenProposal Open;
    std::unique_ptr<QTextEdit> Editor;
    // The painter gets a pointer to this plan at each recomputation, so a test can edit or replace
    // it in place and then ask for a repaint.
    ImportPlan Plan = import_fixture::imported_plan(import_fixture::sample_sections());
    // Set to false, it makes the plan callback return null, which stands for a proposal without an
    // import plan.
    bool HasPlan = true;
    // Counts the calls of the plan callback, which the tests read as the number of recomputations.
    int Recomputations = 0;
    // Not an owner: the painter is destroyed with the editor, and this pointer then turns null.
    QPointer<ReviewMarkerPainter> Painter;

    explicit MarkerFixture(std::unique_ptr<QTextEdit> Shown = std::make_unique<QTextEdit>())
        : Editor(std::move(Shown)) {
        // The page view has its own call for showing a document, while a bare text edit takes it
        // through setDocument. Both end up showing Open's text, so the HTML set below goes into
        // the proposal itself.
        if (auto* Pages = qobject_cast<ProposalEditor*>(Editor.get())) {
            Pages->show_document(&Open.text());
        } else {
            Editor->setDocument(&Open.text());
        }
        Editor->resize(800, 600);
        Editor->setHtml(import_fixture::imported_html(import_fixture::sample_sections()));
        Editor->show();
        QApplication::processEvents();
        // Made after the text is in and shown, so loading the sample is not taken as a request and
        // Recomputations starts at 0.
        Painter = new ReviewMarkerPainter(Editor.get(), Open, [this]() -> const ImportPlan* {
            ++Recomputations;
            return HasPlan ? &Plan : nullptr;
        });
    }

    // Takes the delayed path through schedule_repaint, unlike the painter's own repaint_now, which
    // the layout test calls directly.
    void repaint_now() {
        Painter->schedule_repaint();
        settle();
    }
    // Returns at once when nothing is pending. On a timeout the ASSERT leaves only this helper, so
    // the calling test is marked as failed but runs on.
    void settle() {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Painter->is_repaint_pending(); }));
    }

    // Gives the first and last block number of a section, both included, the first being its
    // heading. An id that is not in the document gives -1 twice.
    std::pair<int, int> range(const QString& SourceId) const {
        for (const auto& [Id, Range] : section_ranges(*Editor->document())) {
            if (Id == SourceId) {
                return Range;
            }
        }
        return {-1, -1};
    }
    // The position just behind the heading's last character, where its chip is expected. A block's
    // length counts its separator, so a heading of 7 characters at position 10 has length 8 and
    // gives 17. SourceId must be in the document.
    int after_heading(const QString& SourceId) const {
        const QTextBlock Heading = Editor->document()->findBlockByNumber(range(SourceId).first);
        return Heading.position() + Heading.length() - 1;
    }
    QList<QTextEdit::ExtraSelection> tints() const { return tagged_selections(*Editor, REVIEW_TINT_PROPERTY, true); }
    // The tinted block numbers with their background colours.
    QList<std::pair<int, QColor>> tinted_blocks() const {
        QList<std::pair<int, QColor>> Blocks;
        for (const QTextEdit::ExtraSelection& Each : tints()) {
            Blocks.append({Each.cursor.block().blockNumber(), Each.format.background().color()});
        }
        return Blocks;
    }
};

// Reads the colour from the theme in use, so the expected tints follow it instead of repeating
// colour values.
QColor token(const char* Name) {
    return QColor(ThemeManager::color(QString::fromLatin1(Name)));
}

}  // namespace

TEST(ReviewMarkers, LabelsTintsAndChipTexts) {
    struct Case {
        QString Marker, Label, Chip, Soft, Strong;
    };
    // The last row is a marker outside the known ones: it takes the same colours as Empty and
    // Filled, and its chip is a single space.
    const Case Cases[] = {
        {MARKER_REVIEW, "Cross-check", QStringLiteral("\u26a0 Cross-check"), "warning_soft", "warning"},
        {MARKER_PARTIAL, "Partial", QStringLiteral("\u25d0 Partial"), "info_soft", "info"},
        {MARKER_EMPTY, "Empty", QStringLiteral("\u26aa Empty"), "surface_alt", "text_muted"},
        {MARKER_FILLED, "Filled", QStringLiteral("\u2705 Filled"), "surface_alt", "text_muted"},
        {"ODD", "", " ", "surface_alt", "text_muted"},
    };
    for (const Case& Each : Cases) {
        EXPECT_EQ(marker_label(Each.Marker), Each.Label);
        EXPECT_EQ(marker_chip_text(Each.Marker), Each.Chip);
        EXPECT_EQ(marker_tint(Each.Marker), std::make_pair(Each.Soft, Each.Strong));
    }
}

TEST(ReviewMarkers, EachSectionThatNeedsALookIsTintedAndChipped) {
    MarkerFixture Fixture;
    Fixture.Plan.Items[5].IsChecked = true;  // the second cross-check, already checked
    // Another feature's selection (a heading flash) is left alone.
    QTextEdit::ExtraSelection Flash;
    Flash.cursor = QTextCursor(Fixture.Editor->document());
    replace_tagged_selections(*Fixture.Editor, OTHER_FEATURE_PROPERTY, 1, {Flash});
    // Content and undo history are recorded before the first repaint, because markers must lie
    // over the text without becoming part of it or adding an undo step.
    const QString Html = Fixture.Editor->toHtml();
    const int UndoSteps = Fixture.Editor->document()->availableUndoSteps();

    EXPECT_TRUE(Fixture.Painter->chips().isEmpty());  // nothing before the first request
    Fixture.repaint_now();

    // Each chip is the position behind its heading and the marker. The second cross-check is
    // missing because it was checked above.
    const QList<std::pair<int, QString>> Chips = {{Fixture.after_heading("s2"), MARKER_REVIEW},
                                                  {Fixture.after_heading("s3"), MARKER_PARTIAL},
                                                  {Fixture.after_heading("s4"), MARKER_EMPTY}};
    EXPECT_EQ(Fixture.Painter->chips(), Chips);
    // Heading in the soft colour, its non-empty paragraphs 3 % lighter, empty ones bare.
    QList<std::pair<int, QColor>> Expected;
    // Collects the expected tints in document order, so it must be called section by section in
    // that order. A block of length 1 holds only its separator and is skipped.
    const auto expect_section = [&](const QString& Id, const QColor& Tint) {
        const auto [Start, End] = Fixture.range(Id);
        // End is the section's last block and belongs to it, hence the <= here.
        for (int Number = Start; Number <= End; ++Number) {
            if (Fixture.Editor->document()->findBlockByNumber(Number).length() > 1) {
                Expected.append({Number, Number == Start ? Tint : Tint.lighter(103)});
            }
        }
    };
    expect_section("s2", token("warning_soft"));
    expect_section("s3", token("info_soft"));
    expect_section("s4", token("surface_alt"));
    EXPECT_EQ(Fixture.tinted_blocks(), Expected);
    for (const QTextEdit::ExtraSelection& Each : Fixture.tints()) {
        EXPECT_EQ(Each.cursor.selectionStart(), Each.cursor.block().position());  // the text only
        EXPECT_EQ(Each.cursor.selectionEnd(), Each.cursor.block().position() + Each.cursor.block().length() - 1);
    }
    EXPECT_EQ(tagged_selections(*Fixture.Editor, OTHER_FEATURE_PROPERTY, 1).size(), 1);
    EXPECT_EQ(Fixture.Editor->toHtml(), Html);
    EXPECT_EQ(Fixture.Editor->document()->availableUndoSteps(), UndoSteps);

    // Marked as checked: its tint and chip go, the others stay.
    Fixture.Plan.Items[1].IsChecked = true;
    // The plan is plain data and announces no change, so the painter has to be asked again.
    Fixture.repaint_now();
    // mid(1) is the earlier list without its first chip, the one of "s2".
    EXPECT_EQ(Fixture.Painter->chips(), Chips.mid(1));
    EXPECT_EQ(Fixture.tinted_blocks().first().first, Fixture.range("s3").first);

    // No plan: everything goes.
    Fixture.HasPlan = false;
    Fixture.repaint_now();
    EXPECT_TRUE(Fixture.Painter->chips().isEmpty());
    EXPECT_TRUE(Fixture.tints().isEmpty());
    // Removing all tints must still leave the selection that carries the other tag.
    EXPECT_EQ(tagged_selections(*Fixture.Editor, OTHER_FEATURE_PROPERTY, 1).size(), 1);
}

TEST(ReviewMarkers, ASectionTheWriterTypedIntoIsNoLongerBadgedEmpty) {
    MarkerFixture Fixture;
    Fixture.repaint_now();
    const auto has_empty_chip = [&] {
        // The list is kept in a local so that both iterators belong to the same one.
        const auto Chips = Fixture.Painter->chips();
        return std::any_of(Chips.cbegin(), Chips.cend(),
                           [](const std::pair<int, QString>& Chip) { return Chip.second == MARKER_EMPTY; });
    };
    ASSERT_TRUE(has_empty_chip());
    QTextCursor Cursor(Fixture.Editor->document()->findBlockByNumber(Fixture.range("s4").first));
    Cursor.movePosition(QTextCursor::EndOfBlock);
    // The new block puts the text under the heading, inside the section, and leaves the heading as
    // it was. The plan still says MARKER_EMPTY, so only the document can make the chip go.
    Cursor.insertBlock();
    Cursor.insertText(QStringLiteral("The village committees run the pumps."));
    Fixture.settle();
    Fixture.repaint_now();
    EXPECT_FALSE(has_empty_chip());
}

TEST(ReviewMarkers, ABurstOfRequestsGivesOneRecomputationAfterTheLast) {
    MarkerFixture Fixture;
    // Five rounds with a direct request and a typed letter make ten requests, which must end in
    // one recomputation.
    for (int Request = 0; Request < 5; ++Request) {
        Fixture.Painter->schedule_repaint();
        QTextCursor Typing(Fixture.Editor->document());
        Typing.insertText(QStringLiteral("x"));  // a change of the document is a request too
    }
    EXPECT_EQ(Fixture.Recomputations, 0);  // never inside the change notification
    Fixture.settle();
    // Waits past another full delay, so a second recomputation started by the burst would show up
    // in the count.
    QTest::qWait(REPAINT_DELAY_MS * 2);
    EXPECT_EQ(Fixture.Recomputations, 1);
    // The sample has four sections that need a look: two cross-checks, one partial and one empty.
    EXPECT_EQ(Fixture.Painter->chips().size(), 4);
}

TEST(ReviewMarkers, ClearWithARepaintPendingComesBack) {
    MarkerFixture Fixture;
    Fixture.repaint_now();
    Fixture.Painter->schedule_repaint();
    // Clearing removes what is shown but leaves the pending request alive, so the markers are back
    // once it has run.
    Fixture.Painter->clear();
    EXPECT_TRUE(Fixture.Painter->chips().isEmpty());
    EXPECT_TRUE(Fixture.tints().isEmpty());
    Fixture.settle();
    EXPECT_EQ(Fixture.Painter->chips().size(), 4);
}

TEST(ReviewMarkers, ADeletedHeadingLosesItsMarkers) {
    MarkerFixture Fixture;
    Fixture.repaint_now();
    QTextCursor Heading(Fixture.Editor->document()->findBlockByNumber(Fixture.range("s2").first));
    // Selects up to the start of the next block, so the separator goes with the heading and no
    // empty heading stays behind.
    Heading.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
    Heading.removeSelectedText();
    Fixture.settle();  // the change itself asked for the recomputation
    ASSERT_EQ(Fixture.Painter->chips().size(), 3);
    // The cross-check that came first is gone, so the partial section now leads the list.
    EXPECT_EQ(Fixture.Painter->chips().first().second, MARKER_PARTIAL);
}

TEST(ReviewMarkers, TheOverlayFollowsTheViewportAndDiesWithTheEditor) {
    MarkerFixture Fixture;
    QPointer<ChipOverlay> Overlay = Fixture.Painter->overlay();
    EXPECT_EQ(Overlay->geometry(), Fixture.Editor->viewport()->geometry());
    // Mouse events pass through the overlay, so it does not keep clicks from the text beneath it.
    EXPECT_TRUE(Overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
    Fixture.Editor->resize(500, 300);
    QApplication::processEvents();
    EXPECT_EQ(Overlay->geometry(), Fixture.Editor->viewport()->geometry());

    // The editor is destroyed while a repaint is pending, and that repaint must not run
    // afterwards. The test waits by time, because settle would go through the painter, which no
    // longer exists.
    Fixture.Painter->schedule_repaint();
    Fixture.Editor.reset();
    QTest::qWait(REPAINT_DELAY_MS * 2);
    EXPECT_TRUE(Fixture.Painter.isNull());
    EXPECT_TRUE(Overlay.isNull());
    EXPECT_EQ(Fixture.Recomputations, 0);
}

namespace {

// A long import as a DOCX of a funder's template lands: a heading every twelve paragraphs,
// every section waiting for a cross-check.
QList<import_fixture::ImportedSection> long_sections(int Count) {
    QList<import_fixture::ImportedSection> Sections;
    for (int Index = 0; Index < Count; ++Index) {
        QStringList Paragraphs;
        for (int Line = 0; Line < 12; ++Line) {
            Paragraphs.append(QStringLiteral("Sentence %1 tells what the mentors did in the villages this year.")
                                  .arg(Index * 12 + Line));
        }
        // Sections 0, 3, 6 and so on are partial, the others cross-checks. None is filled or
        // empty, so each one gets a chip and the number of chips equals Count. A section takes 13
        // blocks, its heading and twelve paragraphs.
        Sections.append({QStringLiteral("p%1").arg(Index), QStringLiteral("Part %1 of the work").arg(Index + 1),
                         Index % 3 == 0 ? MARKER_PARTIAL : MARKER_REVIEW, Paragraphs});
    }
    return Sections;
}

// The block numbers of Editor's text whose caret rectangle lies from Top to Bottom of the
// viewport.
QList<int> blocks_within(const QTextEdit& Editor, int Top, int Bottom) {
    // Looks at the start of a block only, and leaves out empty blocks since they carry no tint.
    // Top and Bottom may lie outside the viewport: the scrolling test passes a negative Top to
    // reach blocks above it.
    QList<int> Numbers;
    for (QTextBlock Block = Editor.document()->begin(); Block.isValid(); Block = Block.next()) {
        const QRect Caret = viewport_caret_rect(Editor, QTextCursor(Block));
        if (Block.length() > 1 && Caret.bottom() >= Top && Caret.top() <= Bottom) {
            Numbers.append(Block.blockNumber());
        }
    }
    return Numbers;
}

}  // namespace

// The markers stand in the open proposal's text, whichever document object holds it: a text
// taken in is marked anew with no one asking, and an edit of it is followed.
TEST(ReviewMarkers, ATextTakenInIsMarkedAnewAndItsEditsAreFollowed) {
    MarkerFixture Fixture;
    Fixture.repaint_now();
    ASSERT_EQ(Fixture.Painter->chips().size(), 4);
    auto Taken = std::make_unique<QTextDocument>();
    const auto Sections = long_sections(12);
    Taken->setHtml(import_fixture::imported_html(Sections));
    // The new plan is in place before the text changes hands, so the recomputation that follows
    // finds the new ids.
    Fixture.Plan = import_fixture::imported_plan(Sections);
    // Ownership moves to the proposal and Taken is null from here on, so the text is reached
    // through Open.text().
    Fixture.Open.adopt_text(std::move(Taken));
    // Shown as the page shows the open proposal's text.
    Fixture.Editor->setDocument(&Fixture.Open.text());
    // Twelve chips can only come from the new text, as the old one had four. No repaint is
    // requested here: the painter has to notice the new text by itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Fixture.Painter->chips().size() == 12; }, 10000));

    const int Recomputed = Fixture.Recomputations;
    // Edits the document directly and not through the editor, so the painter has to follow the
    // document's own changes.
    QTextCursor(&Fixture.Open.text()).insertText(QStringLiteral("Clean water, "));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Fixture.Recomputations > Recomputed; }, 10000));
}

TEST(ReviewMarkers, TheEditorHoldsTintsOnlyForTheBlocksInSightWhereverItScrolls) {
    // A bare text edit, and the page view that maps its column onto sheets.
    std::vector<std::unique_ptr<QTextEdit>> Editors;
    Editors.push_back(std::make_unique<QTextEdit>());
    Editors.push_back(std::make_unique<ProposalEditor>());
    for (std::unique_ptr<QTextEdit>& Shown : Editors) {
        // The class name is taken before the move, which leaves Shown null.
        const QString Kind = QString::fromLatin1(Shown->metaObject()->className());
        MarkerFixture Fixture(std::move(Shown));
        const auto Sections = long_sections(120);
        Fixture.Editor->setHtml(import_fixture::imported_html(Sections));
        Fixture.Plan = import_fixture::imported_plan(Sections);
        QApplication::processEvents();
        Fixture.repaint_now();
        ASSERT_EQ(Fixture.Painter->chips().size(), 120) << Kind.toStdString();  // every chip, wherever it is

        QScrollBar* Scroll = Fixture.Editor->verticalScrollBar();
        const int Height = Fixture.Editor->viewport()->height();
        // The top, the middle, a small step that stays near it, a jump of well over a viewport,
        // and the end.
        for (const int Value : {0, Scroll->maximum() / 2, Scroll->maximum() / 2 + Height / 3,
                                Scroll->maximum() / 2 + 2 * Height, Scroll->maximum()}) {
            Scroll->setValue(Value);
            // Handling events must be enough for the tints to follow a scroll; no repaint is
            // requested or waited for.
            QApplication::processEvents();
            const std::string Where = Kind.toStdString() + " at " + std::to_string(Value);
            QList<int> Tinted;
            for (const auto& [Number, Colour] : Fixture.tinted_blocks()) {
                Tinted.append(Number);
            }
            // Every block in sight is tinted ...
            for (const int Number : blocks_within(*Fixture.Editor, 0, Height)) {
                EXPECT_TRUE(Tinted.contains(Number)) << "block " << Number << ", " << Where;
            }
            // ... and none further than a viewport's height or two off.
            const QList<int> Near = blocks_within(*Fixture.Editor, -3 * Height, 4 * Height);
            for (const int Number : Tinted) {
                EXPECT_TRUE(Near.contains(Number)) << "block " << Number << ", " << Where;
            }
            // A cap on the total besides the distance check: the text has about 1560 blocks, 120
            // times 13, so fewer than about 390 may be tinted.
            EXPECT_LT(Tinted.size(), Fixture.Editor->document()->blockCount() / 4) << Where;
        }
    }
}

TEST(ReviewMarkers, TheMarkedSectionsAreThoseALookupOfEachItemAmongTheRangesFinds) {
    const auto item = [](const QString& SourceId, const QString& Marker, bool IsChecked = false) {
        PlanItem Item;
        Item.SourceId = SourceId;
        Item.Marker = Marker;
        Item.IsChecked = IsChecked;
        return Item;
    };
    struct Case {
        const char* Name;
        QList<PlanItem> Items;
        SectionRanges Ranges;
        QSet<int> WithText;  // the heading blocks of the sections that hold text
    };
    // Block numbers, both ends included: "s1" covers 0 to 3, and "s3" is a heading alone in block
    // 10.
    const SectionRanges Three = {{"s1", {0, 3}}, {"s2", {4, 9}}, {"s3", {10, 10}}};
    // In the case with two empty sections, 4 is the heading block of "s2", so "s2" counts as
    // holding text and drops out while "s1" stays marked. An item listed twice is expected twice,
    // and an odd marker is marked like one that needs a look.
    const Case Cases[] = {
        {"plan and document in one order", {item("s1", MARKER_REVIEW), item("s2", MARKER_PARTIAL)}, Three, {}},
        {"plan in another order", {item("s3", MARKER_REVIEW), item("s1", MARKER_PARTIAL)}, Three, {}},
        {"filled and checked pass", {item("s1", MARKER_FILLED), item("s2", MARKER_REVIEW, true)}, Three, {}},
        {"an id not in the document", {item("s9", MARKER_REVIEW), item("s2", MARKER_REVIEW)}, Three, {}},
        {"an empty section with text and one without",
         {item("s1", MARKER_EMPTY), item("s2", MARKER_EMPTY)},
         Three,
         {4}},
        {"one item twice", {item("s2", MARKER_REVIEW), item("s2", MARKER_PARTIAL)}, Three, {}},
        {"an id twice among the ranges: the first counts",
         {item("s1", MARKER_REVIEW)},
         {{"s1", {0, 2}}, {"s1", {5, 7}}},
         {}},
        {"no ranges", {item("s1", MARKER_REVIEW)}, {}, {}},
        {"an odd marker", {item("s1", "ODD")}, Three, {}},
    };
    for (const Case& Each : Cases) {
        ImportPlan Plan;
        Plan.Items = Each.Items;
        const auto HasText = [&Each](std::pair<int, int> Range) { return Each.WithText.contains(Range.first); };
        // The same decision with the list searched for each item.
        QList<MarkedSection> Expected;
        // Follows the plan and not the document, so for the plan in another order "s3" is expected
        // before "s1".
        for (const PlanItem& Item : Plan.Items) {
            const std::optional<std::pair<int, int>> Range = find_section_range(Each.Ranges, Item.SourceId);
            // Range is tested before it is dereferenced, so an id missing from the document is
            // passed over. Whether there is text matters only for an empty marker; a cross-check
            // or partial section is marked either way.
            if (Item.IsChecked || Item.Marker == MARKER_FILLED || !Range ||
                (Item.Marker == MARKER_EMPTY && HasText(*Range))) {
                continue;
            }
            Expected.append({Item.SourceId, Range->first, Range->second, Item.Marker});
        }
        EXPECT_EQ(marked_sections(Plan, Each.Ranges, HasText), Expected) << Each.Name;
    }
}

TEST(ReviewMarkers, ChipsBetweenTwoPositionsComeInDocumentOrder) {
    MarkerFixture Fixture;
    // With the plan reversed, chips() and the document order differ, so the test can tell whether
    // chips_between sorts by position.
    std::reverse(Fixture.Plan.Items.begin(), Fixture.Plan.Items.end());  // the plan in another order
    Fixture.repaint_now();
    const QList<std::pair<int, QString>> Chips = Fixture.Painter->chips();
    ASSERT_EQ(Chips.size(), 4);
    QList<std::pair<int, QString>> InOrder = Chips;
    // Pairs compare by their first value, so this sorts by position in the text.
    std::sort(InOrder.begin(), InOrder.end());
    EXPECT_EQ(Fixture.Painter->chips_between(0, Fixture.Editor->document()->characterCount()), InOrder);
    // Both ends count: the range from the second chip's position to the third's holds exactly
    // those two.
    EXPECT_EQ(Fixture.Painter->chips_between(InOrder[1].first, InOrder[2].first), InOrder.mid(1, 2));
    // Moving both ends inwards by one position leaves out the first two chips, and nothing lies
    // between them.
    EXPECT_TRUE(Fixture.Painter->chips_between(InOrder[0].first + 1, InOrder[1].first - 1).isEmpty());
}

TEST(ReviewMarkers, TheBlocksBetweenTwoHeightsAreThoseAWalkOverEveryBlockFinds) {
    std::vector<std::unique_ptr<QTextEdit>> Editors;
    Editors.push_back(std::make_unique<QTextEdit>());
    Editors.push_back(std::make_unique<ProposalEditor>());
    for (std::unique_ptr<QTextEdit>& Editor : Editors) {
        const std::string Kind = Editor->metaObject()->className();
        Editor->resize(800, 600);
        Editor->setHtml(import_fixture::imported_html(long_sections(40)));
        Editor->show();
        QApplication::processEvents();
        QScrollBar* Scroll = Editor->verticalScrollBar();
        const int Height = Editor->viewport()->height();
        for (const int Value : {0, Scroll->maximum() / 3, Scroll->maximum()}) {
            Scroll->setValue(Value);
            QApplication::processEvents();
            // In sight, a viewport around it, only above or below the text, and a thin band.
            for (const auto& [Top, Bottom] :
                 {std::pair{0, Height - 1}, std::pair{-Height, 2 * Height}, std::pair{-1000000, -999000},
                  std::pair{999000, 1000000}, std::pair{Height / 2, Height / 2 + 1}}) {
                QList<int> Walked;
                const QTextDocument& Document = *Editor->document();
                for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next()) {
                    QTextCursor End(Block);
                    // The end of the block's text, ahead of its separator. A wrapped paragraph is
                    // counted when its last line reaches down to Top and its first line starts no
                    // lower than Bottom, so one that spans the whole band is found too.
                    End.setPosition(Block.position() + Block.length() - 1);
                    if (viewport_caret_rect(*Editor, End).bottom() >= Top &&
                        viewport_caret_rect(*Editor, QTextCursor(Block)).top() <= Bottom) {
                        Walked.append(Block.blockNumber());
                    }
                }
                const std::string Where = Kind + " at " + std::to_string(Value) + " from " + std::to_string(Top);
                const auto [First, Last] = blocks_between(*Editor, Top, Bottom);
                // With no block in the band, the result is still a single existing block, so First
                // equals Last and the pair can be used without a check for emptiness.
                if (Walked.isEmpty()) {
                    // Above, below or between the blocks: the one after the band (or the last).
                    EXPECT_EQ(First, Last) << Where;
                    EXPECT_TRUE(First == Document.blockCount() - 1 ||
                                viewport_caret_rect(*Editor, QTextCursor(Document.findBlockByNumber(First))).top() >
                                    Bottom)
                        << Where;
                } else {
                    // The blocks in a band are consecutive, so the first and last of the walk
                    // describe them all.
                    EXPECT_EQ(std::make_pair(First, Last), std::make_pair(Walked.first(), Walked.last())) << Where;
                }
            }
        }
    }
}

// A key typed into a long import (1,667 sections, a heading every twelve paragraphs, every
// third section still waiting empty) costs the next recomputation what the key changed: the
// document's blocks are not read again, and the chips are those a fresh reading gives.
TEST(ReviewMarkers, ARepaintAfterOneKeyInALongImportReadsOnlyWhatTheKeyChanged) {
    MarkerFixture Fixture;
    auto Sections = long_sections(1667);
    // Every third section, starting with 0, turns from partial into empty, so typing in one can
    // take its chip away.
    for (qsizetype Index = 0; Index < Sections.size(); Index += 3) {
        Sections[Index].Marker = MARKER_EMPTY;
        // Empty answer slots, as the import leaves them.
        for (QString& Paragraph : Sections[Index].Paragraphs) {
            // A zero-width space makes the block one character long, yet the section still has to
            // count as holding no text.
            Paragraph = QStringLiteral("\u200B");
        }
    }
    Fixture.Editor->setHtml(import_fixture::imported_html(Sections));
    Fixture.Plan = import_fixture::imported_plan(Sections);
    Fixture.repaint_now();
    const QTextDocument& Document = *Fixture.Editor->document();
    // 1667 sections of 13 blocks make 21671, so the limit on blocks read further down is tiny
    // against the whole.
    ASSERT_GT(Document.blockCount(), 21000);

    // The chips a reading of a fresh copy of the document gives.
    const auto chips_read_afresh = [&] {
        // Works on a clone and without the painter, so the chips are derived anew from the text
        // and the plan. The clone must outlive the loop, as the ranges and the headings refer to
        // its blocks.
        const std::unique_ptr<QTextDocument> Fresh(Document.clone());
        QList<std::pair<int, QString>> Chips;
        for (const MarkedSection& Section :
             marked_sections(Fixture.Plan, section_ranges(*Fresh),
                             [&Fresh](std::pair<int, int> Range) { return section_has_text(*Fresh, Range); })) {
            const QTextBlock Heading = Fresh->findBlockByNumber(Section.Start);
            Chips.append({Heading.position() + Heading.length() - 1, Section.Marker});
        }
        return Chips;
    };
    const QList<std::pair<int, QString>> Landed = Fixture.Painter->chips();
    EXPECT_EQ(Landed, chips_read_afresh());
    // Section is an index into Sections: 1659 and 0 divide by three and are empty, 800 does not
    // and is a cross-check. Block runs from 1 to 12, so 12 is the last paragraph. Section 1659
    // comes twice, the second time with its chip already gone.
    const struct {
        const char* Name;
        int Section;
        int Block;  // below the heading
        const char* Keys;
    } Keys[] = {
        {"a key in an empty section near the end", 1659, 5, "W"},
        {"Enter in a cross-check's text", 800, 3, "\r"},
        {"a key in an empty section at the start", 0, 12, "T"},
        {"a key in the section that already has one", 1659, 5, "e"},
    };
    for (const auto& Key : Keys) {
        // The range is looked up anew for each key, because the Enter in section 800 shifts the
        // numbers of the blocks after it.
        QTextCursor Caret(Document.findBlockByNumber(Fixture.range(Sections[Key.Section].SourceId).first + Key.Block));
        Caret.movePosition(QTextCursor::EndOfBlock);
        Fixture.Editor->setTextCursor(Caret);
        // Taken after the range lookup above, so blocks read for that lookup are not charged to
        // the key.
        const qsizetype ReadBefore = section_blocks_read(Document);
        if (std::string(Key.Keys) == "\r") {
            QTest::keyClick(Fixture.Editor.get(), Qt::Key_Return);
        } else {
            QTest::keyClicks(Fixture.Editor.get(), QString::fromLatin1(Key.Keys));
        }
        // The key press itself must have asked for the repaint; the test makes no request of its
        // own.
        ASSERT_TRUE(Fixture.Painter->is_repaint_pending()) << Key.Name;
        Fixture.settle();
        // The limit leaves room for a few sections of 13 blocks, but not for a pass over the
        // document.
        EXPECT_LT(section_blocks_read(Document) - ReadBefore, 50) << Key.Name;
        EXPECT_EQ(Fixture.Painter->chips(), chips_read_afresh()) << Key.Name;
    }
    // Two empty sections were typed into: their chips went.
    EXPECT_EQ(Fixture.Painter->chips().size(), Landed.size() - 2);
}

// A long import just put in is laid out as it is shown: the first recomputation of its
// markers lays out the blocks about its viewport, not the document up to its middle.
TEST(ReviewMarkers, TheFirstRepaintOfALongImportLaysOutOnlyTheBlocksAboutItsViewport) {
    std::vector<std::unique_ptr<QTextEdit>> Editors;
    Editors.push_back(std::make_unique<QTextEdit>());
    Editors.push_back(std::make_unique<ProposalEditor>());
    for (std::unique_ptr<QTextEdit>& Shown : Editors) {
        const std::string Kind = Shown->metaObject()->className();
        MarkerFixture Fixture(std::move(Shown));
        const auto Sections = long_sections(400);
        Fixture.Editor->setHtml(import_fixture::imported_html(Sections));
        Fixture.Plan = import_fixture::imported_plan(Sections);
        // Calls the painter directly and handles no events after the HTML is set, so the layout
        // counted below is not that of an editor left to run on its own.
        Fixture.Painter->repaint_now();
        ASSERT_EQ(Fixture.Painter->chips().size(), 400) << Kind;
        // Shows that the repaint did tint blocks, so a low layout count cannot come from doing
        // nothing.
        EXPECT_FALSE(Fixture.tints().isEmpty()) << Kind;
        const QTextDocument& Document = *Fixture.Editor->document();
        int LaidOut = 0;
        for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next()) {
            // A block counts as laid out once its layout holds at least one line.
            LaidOut += Block.layout() != nullptr && Block.layout()->lineCount() > 0 ? 1 : 0;
        }
        // 400 sections make about 5200 blocks, so fewer than about 1300 may have been laid out.
        EXPECT_LT(LaidOut, Document.blockCount() / 4) << Kind;
    }
}

// A form's question that shows its box is answered by ticking it, with nothing typed under it;
// a box left as the form came stays empty.
TEST(ReviewMarkers, AQuestionAnsweredByItsBoxIsNotBadgedEmpty) {
    MarkerFixture Fixture;
    // The box stands at the start of three headings and at the end of one, and each question has a
    // single blank paragraph below it.
    const QList<import_fixture::ImportedSection> Questions = {
        {"b1", QStringLiteral("\u2610 We are registered under FCRA"), MARKER_EMPTY, {QString()}},
        {"b2", QStringLiteral("\u2610 We hold a valid 12A certificate"), MARKER_EMPTY, {QString()}},
        {"b3", QStringLiteral("We audit our accounts every year \u2610"), MARKER_EMPTY, {QString()}},
        {"b4", QStringLiteral("\u2610 We work in more than one state"), MARKER_EMPTY, {QString()}},
    };
    // The plan is replaced before the text, so the recomputation that the new text asks for
    // already finds these ids.
    Fixture.Plan = import_fixture::imported_plan(Questions);
    Fixture.Editor->setHtml(import_fixture::imported_html(Questions));
    Fixture.settle();
    Fixture.repaint_now();
    ASSERT_EQ(Fixture.Painter->chips().size(), 4);
    // Each box replaced as a click in the editor replaces it: ticked, ticked in Word's other
    // mark, ticked with a check mark; the last one is left alone.
    const QList<std::pair<QString, QChar>> Ticks = {
        {"b1", QChar(0x2612)}, {"b2", QChar(0x2611)}, {"b3", QChar(0x2713)}};
    for (const auto& [Id, Tick] : Ticks) {
        const QTextBlock Heading = Fixture.Editor->document()->findBlockByNumber(Fixture.range(Id).first);
        QTextCursor Box(Heading);
        Box.setPosition(Heading.position() + Heading.text().indexOf(QChar(0x2610)));
        // Selects just the box, so insertText replaces that one character. The heading keeps its
        // length, and the positions behind it do not move.
        Box.setPosition(Box.position() + 1, QTextCursor::KeepAnchor);
        Box.insertText(QString(Tick));
    }
    Fixture.settle();
    Fixture.repaint_now();
    const QList<std::pair<int, QString>> Left = {{Fixture.after_heading("b4"), MARKER_EMPTY}};
    EXPECT_EQ(Fixture.Painter->chips(), Left);
    const auto Ranges = section_ranges(*Fixture.Editor->document());
    for (const auto& [Id, Range] : Ranges) {
        // Asks for the answer directly too: the ticked headings count as answered, and only "b4"
        // does not.
        EXPECT_EQ(section_is_answered(*Fixture.Editor->document(), Range), Id != QLatin1String("b4"))
            << Id.toStdString();
    }
    // Cleared again, the box is no answer.
    QTextCursor Undo(Fixture.Editor->document());
    // Takes back the last edit, the tick in "b3", so "b3" and "b4" are badged again and the count
    // is two.
    Fixture.Editor->document()->undo(&Undo);
    Fixture.settle();
    Fixture.repaint_now();
    EXPECT_EQ(Fixture.Painter->chips().size(), 2);
}
