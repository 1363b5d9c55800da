#include <gtest/gtest.h>
#include <QApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <functional>
#include <memory>

#include "screens/proposal_maker/import/display/import_progress_overlay.h"
#include "screens/proposal_maker/open_proposal.h"
#include "services/document/document_anchors.h"
#include "tests/support/import_fixture.h"

class ImportOverlayProbe {
public:
    static void set_frame(ImportProgressOverlay& Overlay, int Frame) { Overlay._frame = Frame; }
    static void tick(ImportProgressOverlay& Overlay) { Overlay._tick(); }
};

namespace {

const QString MIDDLE_DOT = QStringLiteral("\u00b7");

// An editor showing an open proposal's text, as the maker's page does, with the overlay.
struct OverlayFixture {
    // Made first, gone last: the editor shows its text.
    OpenProposal Open;
    std::unique_ptr<QTextEdit> Editor = std::make_unique<QTextEdit>();
    ImportProgressOverlay* Overlay = nullptr;

    OverlayFixture() {
        Editor->setDocument(&Open.text());
        Editor->resize(800, 600);
        Editor->setHtml(import_fixture::imported_html(import_fixture::sample_sections()));
        Editor->show();
        QApplication::processEvents();
        Overlay = new ImportProgressOverlay(Editor.get(), Open);
    }
};

}  // namespace

TEST(ImportProgressOverlay, StartsHiddenIdleAndOnTheViewport) {
    OverlayFixture Fixture;
    EXPECT_FALSE(Fixture.Overlay->isVisible());
    EXPECT_EQ(Fixture.Overlay->phase(), ImportProgressOverlay::PHASE_IDLE);
    EXPECT_EQ(Fixture.Overlay->timer_id(), 0);
    EXPECT_EQ(Fixture.Overlay->geometry(), Fixture.Editor->viewport()->geometry());
    EXPECT_TRUE(Fixture.Overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST(ImportProgressOverlay, EachNoticeSetsItsPhaseTextsAndSections) {
    struct Case {
        const char* Name;
        std::function<void(ImportProgressOverlay&)> Show;
        QString Phase, Title, Detail;
        QStringList Ids;
        int Done, Total;
    };
    const Case Cases[] = {
        {"reading",
         [](auto& O) { O.show_reading("Budget 2024.pdf"); },
         ImportProgressOverlay::PHASE_READING,
         QStringLiteral("Reading Budget 2024.pdf\u2026"),
         "Finding the headings, tables and questions",
         {},
         0,
         0},
        {"several",
         [](auto& O) {
             O.show_writing_many({"a", "", "b", "c"}, 5, 14, {"A", "B", "C"});
         },
         ImportProgressOverlay::PHASE_WRITING,
         "Writing 3 sections " + MIDDLE_DOT + " 5 of 14 done",
         "",
         {"a", "b", "c"},
         5,
         14},
        {"one, rewriting",
         [](auto& O) { O.show_writing_many({"a"}, 5, 14, {"  Problem Statement "}, true); },
         ImportProgressOverlay::PHASE_WRITING,
         "Checking and rewriting 6 of 14",
         "Problem Statement",
         {"a"},
         5,
         14},
        {"one without heading",
         [](auto& O) { O.show_writing_many({"a"}, 5, 14, {}); },
         ImportProgressOverlay::PHASE_WRITING,
         "Writing 6 of 14",
         "",
         {"a"},
         5,
         14},
        {"last report",
         [](auto& O) { O.show_writing_many({""}, 14, 14, {}); },
         ImportProgressOverlay::PHASE_WRITING,
         "Writing " + MIDDLE_DOT + " 14 of 14 done",
         "",
         {},
         14,
         14},
        {"waiting after a cut-off run",
         [](auto& O) {
             O.show_writing_many({"a", "b"}, 3, 14, {});
             O.show_waiting();
         },
         ImportProgressOverlay::PHASE_WRITING,
         QStringLiteral("Starting the AI model\u2026"),
         "the sections are written as soon as it is ready",
         {},
         3,
         0},
        {"checking",
         [](auto& O) {
             O.show_writing_many({"a"}, 13, 14, {"A"});
             O.show_checking();
         },
         ImportProgressOverlay::PHASE_CHECKING,
         QStringLiteral("Checking the result\u2026"),
         "",
         {},
         13,
         14},
    };
    for (const Case& Each : Cases) {
        SCOPED_TRACE(Each.Name);
        OverlayFixture Fixture;
        ImportProgressOverlay& Overlay = *Fixture.Overlay;
        Each.Show(Overlay);
        EXPECT_EQ(Overlay.phase(), Each.Phase);
        EXPECT_EQ(Overlay.title(), Each.Title);
        EXPECT_EQ(Overlay.detail(), Each.Detail);
        EXPECT_EQ(Overlay.source_ids(), Each.Ids);
        EXPECT_EQ(Overlay.source_id(), Each.Ids.value(0));
        EXPECT_EQ(Overlay.done(), Each.Done);
        EXPECT_EQ(Overlay.total(), Each.Total);
        EXPECT_TRUE(Overlay.isVisible());
    }
}

TEST(ImportProgressOverlay, OneClockRunsWhileShownAndStopsWhenHidden) {
    OverlayFixture Fixture;
    ImportProgressOverlay& Overlay = *Fixture.Overlay;
    Overlay.show_reading("a.pdf");
    const int Timer = Overlay.timer_id();
    EXPECT_NE(Timer, 0);
    // Above the viewport and scroll bars; only its own Cancel button, shown while a file is
    // read, lies over it.
    const QObjectList Children = Fixture.Editor->children();
    EXPECT_EQ(Children.last(), Overlay.cancel_button());
    EXPECT_EQ(Children.at(Children.size() - 2), &Overlay);
    EXPECT_FALSE(Overlay.cancel_button()->isHidden());
    ImportOverlayProbe::set_frame(Overlay, 7);
    Overlay.show_writing_many({"s2"}, 0, 6, {"Problem Statement"});
    EXPECT_TRUE(Overlay.cancel_button()->isHidden());
    EXPECT_EQ(Overlay.timer_id(), Timer);
    EXPECT_EQ(Overlay.frame(), 7);  // the frame runs on across phases
    ASSERT_TRUE(QTest::qWaitFor([&] { return Overlay.frame() > 7; }));

    Overlay.finish();
    Overlay.finish();
    EXPECT_EQ(Overlay.phase(), ImportProgressOverlay::PHASE_IDLE);
    EXPECT_FALSE(Overlay.isVisible());
    EXPECT_EQ(Overlay.timer_id(), 0);
    Overlay.show_checking();
    EXPECT_NE(Overlay.timer_id(), 0);

    // Hidden with its editor: the next tick stops the clock and leaves the frame.
    Fixture.Editor->hide();
    EXPECT_EQ(Overlay.timer_id(), 0);
    Overlay.show_checking();
    ImportOverlayProbe::set_frame(Overlay, 35'999);
    ImportOverlayProbe::tick(Overlay);
    EXPECT_EQ(Overlay.frame(), 35'999);
    EXPECT_EQ(Overlay.timer_id(), 0);
}

TEST(ImportProgressOverlay, TheFrameWrapsAtAWholeNumberOfSweeps) {
    OverlayFixture Fixture;
    Fixture.Overlay->show_reading("a.pdf");
    ImportOverlayProbe::set_frame(*Fixture.Overlay, 35'999);
    ImportOverlayProbe::tick(*Fixture.Overlay);
    EXPECT_EQ(Fixture.Overlay->frame(), 0);
}

TEST(ImportProgressOverlay, FollowsTheViewportWhenTheEditorIsResized) {
    OverlayFixture Fixture;
    Fixture.Overlay->show_reading("a.pdf");
    Fixture.Editor->resize(500, 300);
    QApplication::processEvents();
    EXPECT_EQ(Fixture.Overlay->geometry(), Fixture.Editor->viewport()->geometry());
    EXPECT_EQ(Fixture.Overlay->width(), Fixture.Editor->viewport()->width());
}

TEST(ImportProgressOverlay, SectionRectangleComesFromTheCaretRectangles) {
    // Caret rectangles 20 px high at top 100, left 60, on an overlay 800 px wide.
    EXPECT_EQ(section_rect_between(QRect(60, 100, 1, 20), QRect(60, 100, 1, 20), 800), QRectF(50, 94, 744, 31));
    EXPECT_EQ(section_rect_between(QRect(5, 100, 1, 20), QRect(30, 140, 1, 20), 800).left(), 2.0);
    EXPECT_EQ(section_rect_between(QRect(60, -300, 1, 20), QRect(60, -280, 1, 20), 800).top(), -306.0);
    EXPECT_EQ(section_rect_between(QRect(60, 10, 1, 5), QRect(60, 10, 1, 5), 60).size(), QSizeF(40, 28));
    // Drawn only where it can be seen: cut 10 px beyond the overlay's edges.
    EXPECT_EQ(visible_part(QRectF(50, -300, 744, 1200), QSizeF(800, 600)), QRectF(50, -10, 744, 620));

    OverlayFixture Fixture;
    ImportProgressOverlay& Overlay = *Fixture.Overlay;
    EXPECT_FALSE(Overlay.section_rect().has_value());
    EXPECT_FALSE(Overlay.section_rect("nowhere").has_value());
    Overlay.show_writing_many({"s3"}, 2, 6, {"Objectives"});
    const QTextDocument& Document = *Fixture.Editor->document();
    const auto Ranges = section_ranges(Document);
    const auto Objectives =
        std::find_if(Ranges.begin(), Ranges.end(), [](const auto& Each) { return Each.first == "s3"; });
    ASSERT_NE(Objectives, Ranges.end());
    QTextCursor Heading(Document.findBlockByNumber(Objectives->second.first));
    QTextCursor End(Document.findBlockByNumber(Objectives->second.second));
    End.movePosition(QTextCursor::EndOfBlock);
    const QRectF Expected =
        section_rect_between(Fixture.Editor->cursorRect(Heading), Fixture.Editor->cursorRect(End), Overlay.width());
    EXPECT_EQ(Overlay.section_rect(), Expected);
    EXPECT_EQ(Overlay.section_rect("s3"), Expected);

    // A paragraph typed into the section, and the whole text replaced: each is seen at once.
    QTextCursor Typing(End);
    Typing.insertBlock();
    Typing.insertText(QStringLiteral("The committees meet every month."));
    ASSERT_TRUE(Overlay.section_rect("s3").has_value());
    EXPECT_GT(Overlay.section_rect("s3")->bottom(), Expected.bottom());
    Typing.deletePreviousChar();  // the same counts of blocks as before the word, one character fewer
    EXPECT_GT(Overlay.section_rect("s3")->bottom(), Expected.bottom());
    Fixture.Editor->setHtml(QStringLiteral("<h1><a name=\"tm-sec-s9\">Annex</a></h1><p>Maps.</p>"));
    EXPECT_FALSE(Overlay.section_rect("s3").has_value());
    EXPECT_TRUE(Overlay.section_rect("s9").has_value());
    Fixture.Editor->setHtml(import_fixture::imported_html(import_fixture::sample_sections()));
    QApplication::processEvents();

    // Scrolled past: the rectangle lies above the viewport, unclipped.
    Fixture.Editor->resize(400, 150);
    QApplication::processEvents();
    Fixture.Editor->verticalScrollBar()->setValue(Fixture.Editor->verticalScrollBar()->maximum());
    ASSERT_TRUE(Overlay.section_rect("s1").has_value());
    EXPECT_LT(Overlay.section_rect("s1")->top(), 0.0);
}

TEST(ImportProgressOverlay, ShimmerBandSweepsOnceEveryThirtySixFrames) {
    OverlayFixture Fixture;
    ImportProgressOverlay& Overlay = *Fixture.Overlay;
    const auto band = [&](int Frame, const QRectF& Rect) {
        ImportOverlayProbe::set_frame(Overlay, Frame);
        const auto* Gradient =
            static_cast<const QLinearGradient*>(Overlay.shimmer_brush(Rect, Qt::gray, Qt::white).gradient());
        return std::make_pair(Gradient->start().x(), Gradient->finalStop().x());
    };
    const QRectF Rect(100, 40, 200, 20);
    EXPECT_EQ(band(0, Rect), std::make_pair(-70.0, 70.0));    // wholly left of the rectangle
    EXPECT_EQ(band(18, Rect), std::make_pair(130.0, 270.0));  // brightest at x 200, the middle
    EXPECT_EQ(band(36, Rect), band(0, Rect));
    EXPECT_EQ(band(0, QRectF(100, 0, 0, 10)), std::make_pair(100.0 - 0.5 - 0.35, 100.0 - 0.5 + 0.35));
}

// While sections are written, no overlay paints over the writer's line or a control on the
// page: the floating toolbar and any card stay in sight, and the line follows the caret.
TEST(ImportProgressOverlay, TheWritersLineAndThePagesControlsStayInSight) {
    OverlayFixture Fixture;
    QTextEdit& Editor = *Fixture.Editor;
    auto* Toolbar = new QPushButton(QStringLiteral("Rewrite"), Editor.viewport());
    Toolbar->setGeometry(200, 120, 90, 28);
    Toolbar->show();
    auto* Hint = new QWidget(Editor.viewport());  // a mark that lets clicks through is no control
    Hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    Hint->setGeometry(400, 300, 50, 20);
    Hint->show();
    for (const int Block : {1, Editor.document()->blockCount() - 1}) {
        SCOPED_TRACE(Block);
        const QTextBlock At = Editor.document()->findBlockByNumber(Block);
        ASSERT_TRUE(At.isValid());
        QTextCursor Caret(At);
        Editor.setTextCursor(Caret);
        const QRect Line = writers_line(Editor, Fixture.Overlay->width());
        const QRect CaretRect = Editor.cursorRect(Caret);
        EXPECT_LE(Line.top(), CaretRect.top());
        EXPECT_GE(Line.bottom(), CaretRect.bottom());
        EXPECT_EQ(Line.width(), Fixture.Overlay->width());
        const QRegion Region = overlay_paint_region(*Fixture.Overlay, Editor);
        EXPECT_FALSE(Region.intersects(Line));
        const QRect ToolbarInOverlay(Fixture.Overlay->mapFromGlobal(Toolbar->mapToGlobal(QPoint(0, 0))),
                                     Toolbar->size());
        EXPECT_FALSE(Region.intersects(ToolbarInOverlay));
        EXPECT_TRUE(
            Region.contains(QRect(Fixture.Overlay->mapFromGlobal(Hint->mapToGlobal(QPoint(0, 0))), Hint->size())) ||
            Line.intersects(Hint->geometry()));
    }
    Toolbar->hide();
    EXPECT_TRUE(overlay_paint_region(*Fixture.Overlay, Editor).contains(QPoint(210, 130)) ||
                writers_line(Editor, Fixture.Overlay->width()).contains(QPoint(210, 130)));
}

// The writer types at the spot where the pill stands, in body and in small type, going on
// past the pill's lower edge: the pill steps aside from the caret's line and from the lines
// just typed above it, and from a control of the page standing where it would go.
TEST(ImportProgressOverlay, ThePillStepsAsideFromTheLinesTheWriterTypes) {
    for (const int PixelSize : {16, 9}) {
        SCOPED_TRACE(PixelSize);
        OverlayFixture Fixture;
        QTextEdit& Editor = *Fixture.Editor;
        ImportProgressOverlay& Overlay = *Fixture.Overlay;
        QFont Type = Editor.font();
        Type.setPixelSize(PixelSize);
        Editor.document()->setDefaultFont(Type);
        QStringList Lines;
        for (int Index = 1; Index <= 80; ++Index) {
            Lines.append(QStringLiteral("Line %1 of the imported text.").arg(Index));
        }
        Editor.setPlainText(Lines.join(QLatin1Char('\n')));
        Overlay.show_writing_many({"s1"}, 0, 3, {"Background"});
        QApplication::setActiveWindow(&Editor);
        Editor.setFocus();
        QApplication::processEvents();

        const QRectF Standing = Overlay.pill_rect();
        ASSERT_GT(Standing.top(), Overlay.height() / 2.0);  // at the bottom while the caret is at the top
        Editor.setTextCursor(Editor.cursorForPosition(Standing.center().toPoint()));
        QTextCursor TypedFrom = Editor.textCursor();
        TypedFrom.setKeepPositionOnInsert(true);
        const auto expect_clear = [&](const QString& When) {
            const QRect Caret = Editor.cursorRect();
            // The typed lines nearest the caret: up to three above the caret's own.
            const int Top = std::max(Editor.cursorRect(TypedFrom).top(), Caret.top() - 3 * Caret.height());
            const QRect Typed(0, Top, Overlay.width(), Caret.bottom() - Top + 1);
            const QRectF Pill = Overlay.pill_rect();
            EXPECT_FALSE(Pill.intersects(QRectF(0, Caret.top(), Overlay.width(), Caret.height())))
                << When.toStdString() << ": caret at " << Caret.top() << ", pill at " << Pill.top();
            EXPECT_FALSE(Pill.intersects(QRectF(Typed)))
                << When.toStdString() << ": typed from " << Typed.top() << ", pill at " << Pill.top();
        };
        const QString Words = QStringLiteral(
            "Mentors visit every household each month and write down what changed since the visit before. ");
        for (int Round = 0; Round < 3; ++Round) {
            for (const QString& Word : Words.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                QTest::keyClicks(&Editor, Word + QLatin1Char(' '));
                QApplication::processEvents();
                expect_clear(QStringLiteral("typed ") + Word);
            }
            QTest::keyClick(&Editor, Qt::Key_Return);
        }
        // A section written above meanwhile pushes the lines typed down, the caret just past
        // the view's lower edge; the lines typed show at the bottom.
        for (int Pushed = 1; Pushed <= 3; ++Pushed) {
            QTextCursor Above(Editor.document());
            Above.insertText(QStringLiteral("A line the model wrote above.\n"));
            QApplication::processEvents();
            expect_clear(QStringLiteral("pushed down by %1 lines").arg(Pushed));
        }

        // The caret high up again and a control of the page where the pill would stand: the
        // pill goes to the other edge.
        Editor.verticalScrollBar()->setValue(0);
        Editor.setTextCursor(Editor.cursorForPosition(QPoint(40, Overlay.height() / 2)));
        QApplication::processEvents();
        const QRectF AtBottom = Overlay.pill_rect();
        auto* Control = new QPushButton(QStringLiteral("Rewrite"), Editor.viewport());
        Control->setGeometry(AtBottom.toRect().adjusted(20, 4, -20, -4));
        Control->show();
        QApplication::processEvents();
        EXPECT_LT(Overlay.pill_rect().bottom(), Overlay.height() / 2.0);
        EXPECT_FALSE(Overlay.pill_rect().intersects(QRectF(Control->geometry())));
    }
}

// A section written over a long page, its end far below the view (a long file with no
// headings is one section): the band is painted without laying the page out to the
// section's end, which held the window for most of a second at 20,000 paragraphs.
TEST(ImportProgressOverlay, ASectionRunningFarPastTheViewIsPaintedWithoutLayingItOutToItsEnd) {
    OverlayFixture Fixture;
    import_fixture::ImportedSection Long{
        QStringLiteral("s1"), QStringLiteral("Programme report"), QStringLiteral("filled"), {}};
    for (int Index = 0; Index < 20000; ++Index) {
        Long.Paragraphs << QStringLiteral("Paragraph %1 of the report on the wells of the ward.").arg(Index);
    }
    Fixture.Editor->setHtml(import_fixture::imported_html({Long}));
    ImportProgressOverlay& Overlay = *Fixture.Overlay;
    Overlay.show_writing_many({"s1"}, 1, 1, {"Programme report"});
    const std::optional<QRectF> Band = Overlay.section_rect("s1");
    ASSERT_TRUE(Band.has_value());
    EXPECT_LT(Band->top(), Overlay.height());
    EXPECT_GT(Band->bottom(), Overlay.height()) << "the band runs on below the view";
    Overlay.grab();
    const QTextBlock Last = Fixture.Editor->document()->lastBlock();
    EXPECT_TRUE(Last.layout() == nullptr || Last.layout()->lineCount() == 0)
        << "the page was laid out to the section's end";
}

namespace {

// What the page beneath the overlay is painted again over, from the next paint on.
class PaintedRegion : public QObject {
public:
    explicit PaintedRegion(QWidget* Viewport) { Viewport->installEventFilter(this); }
    QRegion Region;
    bool eventFilter(QObject* /*Watched*/, QEvent* Event) override {
        if (Event->type() == QEvent::Paint) {
            Region += static_cast<QPaintEvent*>(Event)->region();
        }
        return false;
    }
};

// The painted area of Region in pixels.
qint64 area(const QRegion& Region) {
    qint64 Pixels = 0;
    for (const QRect& Each : Region) {
        Pixels += static_cast<qint64>(Each.width()) * Each.height();
    }
    return Pixels;
}

}  // namespace

TEST(ImportProgressOverlay, AFramePaintsTheMovingPartsAgainNotThePageBeneath) {
    OverlayFixture Fixture;
    ImportProgressOverlay& Overlay = *Fixture.Overlay;
    QWidget* Viewport = Fixture.Editor->viewport();
    const qint64 ViewportArea = static_cast<qint64>(Viewport->width()) * Viewport->height();
    const auto painted_on_a_frame = [&] {
        QApplication::processEvents();
        PaintedRegion Painted(Viewport);
        ImportOverlayProbe::tick(Overlay);
        QApplication::processEvents();
        return Painted.Region;
    };

    // While a section is written: the pill and the section's band, where they stand now and
    // where they stood at the frame before.
    Overlay.show_writing_many({"s1"}, 0, 6, {"Project Overview"});
    painted_on_a_frame();
    QRegion Frame = painted_on_a_frame();
    ASSERT_TRUE(Overlay.section_rect("s1").has_value());
    EXPECT_TRUE(Frame.contains(Overlay.pill_rect().toAlignedRect()));
    EXPECT_TRUE(
        Frame.contains(visible_part(*Overlay.section_rect("s1"), Overlay.size()).toAlignedRect() & Overlay.rect()));
    EXPECT_LT(area(Frame), ViewportArea / 2);

    // What the screen shows after frames, and after the text moved the band, is what the
    // whole overlay painted afresh would show: no frame leaves a part of an earlier one.
    Overlay.show_writing_many({"s3"}, 2, 6, {"Objectives"});
    painted_on_a_frame();
    QTextCursor Top(Fixture.Editor->document());
    Top.insertBlock();
    Top.insertBlock();
    for (int Each = 0; Each < 3; ++Each) {
        painted_on_a_frame();
    }
    QWidget* Window = Fixture.Editor->window();
    const QImage Shown = Window->screen()->grabWindow(Window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage Afresh = Window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(Shown.size(), Afresh.size());
    EXPECT_TRUE(Shown == Afresh);

    // While a file is read the card covers the page: the page beneath is not painted at all.
    Overlay.show_reading("a.pdf");
    painted_on_a_frame();
    EXPECT_EQ(area(painted_on_a_frame()), 0);
}
