/*
 * Checks the tints and chips that mark imported sections still needing a look. The fixture pairs a
 * real editor with an import plan made from the same sample sections, and the painter asks for the
 * plan through a callback whenever it recomputes. Repaints are delayed, so a test changes the plan
 * or the document, lets the pending repaint settle, and only then compares chips and tinted
 * blocks. The tests also cover bursts of requests, clearing, deleted headings and the destruction
 * of the editor.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <memory>

#include "desktop/look/theme.h"
#include "screens/proposal_maker/import_flow/review_markers.h"
#include "services/document/document_anchors.h"
#include "tests/support/import_fixture.h"
#include "widgets/tagged_selections.h"

namespace {

// Tags a selection standing in for another feature's, to show that the painter replaces only its
// own.
constexpr int OTHER_FEATURE_PROPERTY = QTextFormat::UserProperty + 7;

// Holds what one test needs. The callback captures this and hands out a pointer to Plan, so the
// fixture has to stay where it was built, and edits to Plan take effect at the next repaint.
struct MarkerFixture {
    std::unique_ptr<QTextEdit> Editor = std::make_unique<QTextEdit>();
    ImportPlan Plan = import_fixture::imported_plan(import_fixture::sample_sections());
    bool HasPlan = true;
    // Counts the callback's calls, which stand for the painter's recomputations, including those
    // that get no plan.
    int Recomputations = 0;
    // A guarded pointer, because the painter is destroyed along with the editor and the fixture
    // doesn't delete it.
    QPointer<ReviewMarkerPainter> Painter;

    MarkerFixture() {
        Editor->resize(800, 600);
        Editor->setHtml(import_fixture::imported_html(import_fixture::sample_sections()));
        Editor->show();
        // Lets the editor be shown and laid out before the painter is attached to it.
        QApplication::processEvents();
        Painter = new ReviewMarkerPainter(Editor.get(), [this]() -> const ImportPlan* {
            ++Recomputations;
            return HasPlan ? &Plan : nullptr;
        });
    }

    // Asks for a repaint and waits until it is done, since a request alone changes nothing yet.
    void repaint_now() {
        Painter->schedule_repaint();
        settle();
    }
    void settle() {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Painter->is_repaint_pending(); }));
    }

    // First and last block number of a section, both inclusive, or -1 twice when the document has
    // no such section. They are worked out afresh from the document, so they stay right after an
    // edit.
    std::pair<int, int> range(const QString& SourceId) const {
        for (const auto& [Id, Range] : section_ranges(*Editor->document())) {
            if (Id == SourceId) {
                return Range;
            }
        }
        return {-1, -1};
    }
    int after_heading(const QString& SourceId) const {
        const QTextBlock Heading = Editor->document()->findBlockByNumber(range(SourceId).first);
        // A block's length includes its paragraph separator, so this is the position right after
        // the last character: a heading of 5 characters at position 10 has length 6 and gives 15.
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

// Takes the colour from the current theme, so the expected tints follow the theme and are not
// fixed here.
QColor token(const char* Name) {
    return QColor(ThemeManager::color(QString::fromLatin1(Name)));
}

}  // namespace

TEST(ReviewMarkers, LabelsTintsAndChipTexts) {
    struct Case {
        QString Marker, Label, Chip, Soft, Strong;
    };
    // The last row is an unknown marker: it has no label, its chip text is down to the space
    // between sign and label, and it takes the neutral colours.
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
    // With this item checked only s2, s3 and s4 get chips; the tests that leave it unchecked count
    // four.
    Fixture.Plan.Items[5].IsChecked = true;  // the second cross-check, already checked
    // Another feature's selection (a heading flash) is left alone.
    QTextEdit::ExtraSelection Flash;
    Flash.cursor = QTextCursor(Fixture.Editor->document());
    replace_tagged_selections(*Fixture.Editor, OTHER_FEATURE_PROPERTY, 1, {Flash});
    const QString Html = Fixture.Editor->toHtml();
    const int UndoSteps = Fixture.Editor->document()->availableUndoSteps();

    EXPECT_TRUE(Fixture.Painter->chips().isEmpty());  // nothing before the first request
    Fixture.repaint_now();

    const QList<std::pair<int, QString>> Chips = {{Fixture.after_heading("s2"), MARKER_REVIEW},
                                                  {Fixture.after_heading("s3"), MARKER_PARTIAL},
                                                  {Fixture.after_heading("s4"), MARKER_EMPTY}};
    EXPECT_EQ(Fixture.Painter->chips(), Chips);
    // Heading in the soft colour, its non-empty paragraphs 3 % lighter, empty ones bare.
    QList<std::pair<int, QColor>> Expected;
    const auto expect_section = [&](const QString& Id, const QColor& Tint) {
        const auto [Start, End] = Fixture.range(Id);
        for (int Number = Start; Number <= End; ++Number) {
            // An empty block has length 1, its separator alone, and gets no tint.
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
    // Extra selections belong to the editor and not to the document, so marking must change
    // neither the HTML nor the undo history.
    EXPECT_EQ(Fixture.Editor->toHtml(), Html);
    EXPECT_EQ(Fixture.Editor->document()->availableUndoSteps(), UndoSteps);

    // Marked as checked: its tint and chip go, the others stay.
    Fixture.Plan.Items[1].IsChecked = true;
    Fixture.repaint_now();
    EXPECT_EQ(Fixture.Painter->chips(), Chips.mid(1));
    // With s2 gone, the first tint left is the heading of s3.
    EXPECT_EQ(Fixture.tinted_blocks().first().first, Fixture.range("s3").first);

    // No plan: everything goes.
    Fixture.HasPlan = false;
    Fixture.repaint_now();
    EXPECT_TRUE(Fixture.Painter->chips().isEmpty());
    EXPECT_TRUE(Fixture.tints().isEmpty());
    EXPECT_EQ(tagged_selections(*Fixture.Editor, OTHER_FEATURE_PROPERTY, 1).size(), 1);
}

TEST(ReviewMarkers, ASectionTheWriterTypedIntoIsNoLongerBadgedEmpty) {
    MarkerFixture Fixture;
    Fixture.repaint_now();
    const auto has_empty_chip = [&] {
        const auto Chips = Fixture.Painter->chips();
        return std::any_of(Chips.cbegin(), Chips.cend(),
                           [](const std::pair<int, QString>& Chip) { return Chip.second == MARKER_EMPTY; });
    };
    ASSERT_TRUE(has_empty_chip());
    // Adds a paragraph under the s4 heading, inside the section's range. The plan isn't touched,
    // so losing the badge has to come from the document's text.
    QTextCursor Cursor(Fixture.Editor->document()->findBlockByNumber(Fixture.range("s4").first));
    Cursor.movePosition(QTextCursor::EndOfBlock);
    Cursor.insertBlock();
    Cursor.insertText(QStringLiteral("The village committees run the pumps."));
    // The typing has already asked for a repaint; this waits for it before another is requested.
    Fixture.settle();
    Fixture.repaint_now();
    EXPECT_FALSE(has_empty_chip());
}

TEST(ReviewMarkers, ABurstOfRequestsGivesOneRecomputationAfterTheLast) {
    MarkerFixture Fixture;
    for (int Request = 0; Request < 5; ++Request) {
        Fixture.Painter->schedule_repaint();
        QTextCursor Typing(Fixture.Editor->document());
        // Five rounds with two requests each make ten, which must end in a single recomputation.
        Typing.insertText(QStringLiteral("x"));  // a change of the document is a request too
    }
    EXPECT_EQ(Fixture.Recomputations, 0);  // never inside the change notification
    Fixture.settle();
    // Waits beyond the delay once more, so that a late second recomputation would be counted.
    QTest::qWait(REPAINT_DELAY_MS * 2);
    EXPECT_EQ(Fixture.Recomputations, 1);
    EXPECT_EQ(Fixture.Painter->chips().size(), 4);
}

TEST(ReviewMarkers, ClearWithARepaintPendingComesBack) {
    MarkerFixture Fixture;
    Fixture.repaint_now();
    Fixture.Painter->schedule_repaint();
    // Clearing removes what is shown at once but doesn't cancel the pending repaint, which then
    // brings all four chips back.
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
    // Selecting up to the start of the next block takes the heading's text, anchor and separator
    // together, so the section can't be found any more although the plan still lists it.
    Heading.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
    Heading.removeSelectedText();
    Fixture.settle();  // the change itself asked for the recomputation
    ASSERT_EQ(Fixture.Painter->chips().size(), 3);
    EXPECT_EQ(Fixture.Painter->chips().first().second, MARKER_PARTIAL);
}

TEST(ReviewMarkers, TheOverlayFollowsTheViewportAndDiesWithTheEditor) {
    MarkerFixture Fixture;
    QPointer<ChipOverlay> Overlay = Fixture.Painter->overlay();
    EXPECT_EQ(Overlay->geometry(), Fixture.Editor->viewport()->geometry());
    // Mouse events pass through the overlay to the editor beneath it.
    EXPECT_TRUE(Overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
    Fixture.Editor->resize(500, 300);
    QApplication::processEvents();
    EXPECT_EQ(Overlay->geometry(), Fixture.Editor->viewport()->geometry());

    // The editor is destroyed with a repaint pending; after the delay has passed, the count must
    // still be 0, so the callback was not run.
    Fixture.Painter->schedule_repaint();
    Fixture.Editor.reset();
    QTest::qWait(REPAINT_DELAY_MS * 2);
    EXPECT_TRUE(Fixture.Painter.isNull());
    EXPECT_TRUE(Overlay.isNull());
    EXPECT_EQ(Fixture.Recomputations, 0);
}
