// The page view: geometry and zoom, the stored HTML, pagination, sheets, labels, strips
// and the mouse on them.
#include <gtest/gtest.h>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextImageFormat>
#include <QTextTable>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>

#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/generation/generation_controller.h"
#include "screens/proposal_maker/lifecycle/autosave.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/panel/sections_controller.h"
#include "screens/proposal_maker/proposal_text_edits.h"
#include "screens/proposal_maker/screen.h"
#include "services/document/body_typography.h"
#include "services/document/print_layout.h"
#include "services/exporters/pdf_exporter.h"
#include "services/import/build/import_layout_bounds.h"
#include "storage/repositories/proposal_repository.h"
#include "tests/screens/proposal_maker/editor/editor_fixture.h"
#include "tests/support/maker_screen.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/page_break_fixture.h"
#include "tests/support/pdf_reader.h"
#include "tests/support/picture_bytes.h"
#include "tests/support/proposal_in_editor.h"
#include "tests/support/proposal_maker_probe.h"
#include "tests/support/proposal_maker_records.h"
#include "tests/support/proposal_maker_screen_test.h"

namespace {

using proposal_fixture::BODY_FONT_FAMILY;
using proposal_fixture::FIXTURE_BODY_POINT_SIZE;

Proposal fixture() {
    return proposal_fixture::five_page_proposal(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
}

// The example page of the geometry figures: 2.5 cm top and bottom, 2.0 cm sides, 1.0 cm
// strips, A4, DejaVu Sans 11 pt.
void set_up_example_page(ProposalEditor& Editor) {
    Editor.apply_document_margins_cm(2.5, 2.5, 2.0, 2.0);
    Editor.set_body_font(BODY_FONT_FAMILY, FIXTURE_BODY_POINT_SIZE);
    Editor.set_page_metrics(21.0, 29.7, 2.5, 2.5, 2.0);
}

QTextFrameFormat root_format(const ProposalEditor& Editor) {
    return Editor.document()->rootFrame()->frameFormat();
}

// Paragraphs one per sheet, each after the first opening a new page.
void set_sheets(ProposalEditor& Editor, const QStringList& Texts) {
    QString Html;
    for (qsizetype Index = 0; Index < Texts.size(); ++Index) {
        Html += Index == 0 ? QStringLiteral("<p>") : QStringLiteral("<p style=\"page-break-before:always\">");
        Html += Texts[Index] + QStringLiteral("</p>");
    }
    Editor.setHtml(Html);
}

}  // namespace

TEST(EditorGeometry, RootMarginsStripsAndShrinks) {
    const struct {
        const char* Name;
        double PageWidthCm, TopCm, BottomCm, SideCm, HeaderFooterCm;
        std::optional<double> HeaderCm;
        double Top, Bottom, Side;  // root-frame margins in px; the bottom carries the 26 px gutter
    } Cases[] = {
        {"strips split evenly", 21.0, 2.5, 2.5, 2.0, 2.0, std::nullopt, 132.283, 158.283, 75.5906},
        {"header 1.4 of 2.0", 21.0, 2.5, 2.5, 2.0, 2.0, 1.4, 147.402, 143.165, 75.5906},
        {"header above the total", 21.0, 2.5, 2.5, 2.0, 2.0, 3.0, 207.874, 120.488, 75.5906},
        {"no strips", 21.0, 2.5, 2.5, 2.0, 0.0, std::nullopt, 94.4882, 120.488, 75.5906},
        {"tall margins leave 100 px", 21.0, 20.0, 10.0, 0.0, 0.0, std::nullopt, 681.680, 366.840, 0.0},
        {"narrow page leaves 120 px", 6.0, 2.5, 2.5, 2.0, 0.0, std::nullopt, 94.4882, 120.488, 53.3858},
    };
    for (const auto& Case : Cases) {
        auto Editor = shown_editor();
        Editor->apply_document_margins_cm(Case.TopCm, Case.BottomCm, Case.SideCm, Case.SideCm);
        Editor->set_page_metrics(Case.PageWidthCm, 29.7, Case.TopCm, Case.BottomCm, Case.HeaderFooterCm, Case.HeaderCm);
        const QTextFrameFormat Format = root_format(*Editor);
        EXPECT_NEAR(Format.topMargin(), Case.Top, 0.001) << Case.Name;
        EXPECT_NEAR(Format.bottomMargin(), Case.Bottom, 0.001) << Case.Name;
        // The margins are laid out at whole pixels: the left one the nearest, the right one what
        // is left of the sheet beside the printed column, itself a whole pixel wide.
        EXPECT_NEAR(Format.leftMargin(), std::round(Case.Side), 0.001) << Case.Name;
        const double Sheet = std::max(Case.PageWidthCm * DOCUMENT_PX_PER_CM, MIN_PAGE_TEXT_WIDTH_PX);
        EXPECT_NEAR(Editor->document()->textWidth() - Format.leftMargin() - Format.rightMargin(),
                    std::floor(Sheet - 2 * Case.Side + 1e-6), 0.001)
            << Case.Name;
        EXPECT_LT(std::abs(Format.rightMargin() - Case.Side), 2.0) << Case.Name;
    }
}

TEST(EditorGeometry, SheetSizePitchAndLayoutAtEachZoom) {
    auto Editor = shown_editor();
    set_up_example_page(*Editor);
    const struct {
        int Percent;
        double Width, Height, Pitch;
    } Cases[] = {{100, 793.701, 1122.52, 1148.52}, {150, 1190.55, 1683.78, 1709.78}, {50, 396.85, 561.26, 587.26}};
    for (const auto& Case : Cases) {
        Editor->set_zoom_percent(Case.Percent);
        const QRectF First = Editor->sheet_rect(0);
        EXPECT_NEAR(First.width(), Case.Width, 0.01) << Case.Percent;
        EXPECT_NEAR(First.height(), Case.Height, 0.01) << Case.Percent;
        EXPECT_NEAR(Editor->sheet_rect(1).top() - First.top(), Case.Pitch, 0.01) << Case.Percent;
    }
    // A zoom step never lays the text out again: the same device, the same column.
    QAbstractTextDocumentLayout* Layout = Editor->document()->documentLayout();
    Editor->set_zoom_percent(100);
    const QSizeF Column = Layout->documentSize();
    QPaintDevice* Device = Layout->paintDevice();
    for (const int Percent : {150, 50, 100}) {
        Editor->set_zoom_percent(Percent);
        EXPECT_EQ(Layout->paintDevice(), Device) << Percent;
        EXPECT_EQ(Layout->documentSize(), Column) << Percent;
    }
}

TEST(EditorGeometry, MarginsBeforeThePageViewAndEitherOrder) {
    auto Before = shown_editor();
    Before->apply_document_margins_cm(2.5, 2.5, 2.0, 2.0);
    EXPECT_NEAR(root_format(*Before).bottomMargin(), 94.4882, 0.001);  // no gutter yet
    EXPECT_EQ(Before->lineWrapMode(), QTextEdit::WidgetWidth);
    EXPECT_FALSE(Before->document()->pageSize().height() > 0);
    EXPECT_EQ(Before->page_count(), 1);

    auto MarginsFirst = shown_editor();
    auto MetricsFirst = shown_editor();
    for (ProposalEditor* Editor : {MarginsFirst.get(), MetricsFirst.get()}) {
        Editor->set_body_font(BODY_FONT_FAMILY, FIXTURE_BODY_POINT_SIZE);
        Editor->setPlainText(words(900));
    }
    MarginsFirst->apply_document_margins_cm(3.0, 2.0, 2.5, 1.5);
    MarginsFirst->set_page_metrics(21.0, 29.7, 3.0, 2.0, 1.8);
    MetricsFirst->set_page_metrics(21.0, 29.7, 3.0, 2.0, 1.8);
    MetricsFirst->apply_document_margins_cm(3.0, 2.0, 2.5, 1.5);
    EXPECT_EQ(root_format(*MarginsFirst), root_format(*MetricsFirst));
    EXPECT_EQ(MarginsFirst->page_count(), MetricsFirst->page_count());
    EXPECT_EQ(MarginsFirst->page_count(), 2);
}

TEST(EditorZoom, ClampsStepsAndSignalsOnlyOnChange) {
    auto Editor = shown_editor();
    set_up_example_page(*Editor);
    QSignalSpy Zoomed(Editor.get(), &ProposalEditor::ZoomChanged);
    EXPECT_EQ(Editor->set_zoom_percent(200), 150);
    EXPECT_EQ(Editor->set_zoom_percent(10), 50);
    EXPECT_EQ(Editor->set_zoom_percent(125), 125);
    EXPECT_EQ(Editor->set_zoom_percent(125), 125);
    ASSERT_EQ(Zoomed.count(), 3);
    EXPECT_EQ(Zoomed.at(2).at(0).toInt(), 125);

    const struct {
        const char* Name;
        int From, Delta;
        Qt::KeyboardModifiers Modifiers;
        int Zoom;
    } Wheels[] = {
        {"away from the user", 100, 120, Qt::ControlModifier, 110},
        {"towards the user", 100, -120, Qt::ControlModifier, 90},
        {"a small trackpad move is a full step", 100, 8, Qt::ControlModifier, 110},
        {"at the top", 150, 120, Qt::ControlModifier, 150},
        {"no vertical delta", 100, 0, Qt::ControlModifier, 100},
        {"with Shift held too", 100, 120, Qt::ControlModifier | Qt::ShiftModifier, 110},
    };
    for (const auto& Wheel : Wheels) {
        Editor->set_zoom_percent(Wheel.From);
        QWheelEvent Event(QPointF(100, 100), QPointF(100, 100), QPoint(), QPoint(0, Wheel.Delta), Qt::NoButton,
                          Wheel.Modifiers, Qt::NoScrollPhase, false);
        Event.setAccepted(false);
        QApplication::sendEvent(Editor->viewport(), &Event);
        EXPECT_TRUE(Event.isAccepted()) << Wheel.Name;
        EXPECT_EQ(Editor->zoom_percent(), Wheel.Zoom) << Wheel.Name;
    }

    // Without Control the wheel scrolls and the zoom stays.
    Editor->set_zoom_percent(100);
    Editor->setHtml(proposal_fixture::read_text(QStringLiteral(TALLOWMERE_TEST_DATA_DIR "/proposals/five_pages.html")));
    Editor->recompute_page_breaks();
    QWheelEvent Scroll(QPointF(100, 100), QPointF(100, 100), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
    QApplication::sendEvent(Editor->viewport(), &Scroll);
    EXPECT_GT(Editor->verticalScrollBar()->value(), 0);
    EXPECT_EQ(Editor->zoom_percent(), 100);
}

// While the zoom follows the pane the whole sheet shows: a pane a pixel narrower (a side
// panel growing) takes the zoom down only as far as the sheet needs, never a whole step; a
// pane a few pixels wider (a tab's badge going) leaves it where it is, and a much wider
// one brings it back up.
TEST(EditorZoom, AZoomThatFollowsThePaneShowsTheSheetAndMovesOnlyAsFarAsItNeeds) {
    auto Editor = shown_editor(760, 800);
    set_up_example_page(*Editor);
    Editor->set_zoom_follows_pane(true);
    const auto Resized = [&Editor](int Width) {
        Editor->resize(Width, 800);
        QApplication::processEvents();
        EXPECT_LE(Editor->sheet_rect(0).width(), Editor->viewport()->width() + 0.5) << Width;
        return Editor->zoom_percent();
    };
    int Before = Resized(760);
    for (int Width = 759; Width >= 560; --Width) {
        const int Zoom = Resized(Width);
        EXPECT_GE(Zoom, Before - 1) << Width;
        EXPECT_LE(Zoom, Before) << Width;
        EXPECT_GE(Zoom, Editor->fitting_zoom_percent() - ZOOM_FOLLOW_SLACK_PERCENT) << Width;
        Before = Zoom;
    }
    const int AtNarrowest = Before;
    for (int Width = 561; Width <= 580; ++Width) {
        const int Zoom = Resized(Width);
        EXPECT_GE(Zoom, AtNarrowest) << Width;
        EXPECT_GT(Zoom, Editor->fitting_zoom_percent() - ZOOM_FOLLOW_SLACK_PERCENT) << Width;
    }
    EXPECT_EQ(Resized(562), Resized(564)) << "a badge coming and going";
    EXPECT_EQ(Resized(1200), ZOOM_DEFAULT_PERCENT);
}

TEST(EditorStoredHtml, SameTextAtEveryZoom) {
    auto Editor = shown_editor(800, 800);
    Editor->setPlainText(words(50));
    set_up_example_page(*Editor);
    const QString At100 = Editor->toHtml();
    EXPECT_EQ(At100, Editor->QTextEdit::toHtml());
    EXPECT_TRUE(
        At100.contains(QStringLiteral("-qt-table-type: root; margin-top:132.283px; margin-bottom:158.283px; "
                                      "margin-left:76px; margin-right:76px;")))
        << At100.toStdString();
    for (const int Percent : {50, 150}) {
        Editor->set_zoom_percent(Percent);
        EXPECT_TRUE(Editor->toHtml() == At100) << Percent << Editor->toHtml().toStdString();
    }
}

TEST(EditorPagination, PagesFollowThePageNotTheWindow) {
    // The sheet is the page's width at every pane width: the same line and page breaks,
    // and the same page for every block, so Contents page numbers never depend on the window.
    const Proposal Record = fixture();
    auto Editor = shown_editor(1000, 800);
    proposal_fixture::open_in_editor(*Editor, Record);
    const int Pages = Editor->page_count();
    // In the printed type the last paragraph's last line goes on to a sixth sheet.
    EXPECT_EQ(Pages, 6);
    QList<int> BlockPages;
    for (QTextBlock Block = Editor->document()->begin(); Block.isValid(); Block = Block.next()) {
        BlockPages.append(Editor->page_of_block(Block));
    }
    EXPECT_EQ(BlockPages.front(), 1);
    EXPECT_EQ(BlockPages.back(), 5);
    for (const int Width : {700, 1600, 1000}) {
        Editor->resize(Width, 800);
        QApplication::processEvents();
        Editor->recompute_page_breaks();
        EXPECT_EQ(Editor->page_count(), Pages) << Width;
        QList<int> Now;
        for (QTextBlock Block = Editor->document()->begin(); Block.isValid(); Block = Block.next()) {
            Now.append(Editor->page_of_block(Block));
        }
        EXPECT_EQ(Now, BlockPages) << Width;
        EXPECT_NEAR(Editor->sheet_rect(0).width(), 793.701, 0.01) << Width;
        const QRect Sheet = Editor->viewport()->geometry();
        const int Left = Sheet.left();
        const int Right = Editor->verticalScrollBar()->mapTo(Editor.get(), QPoint(0, 0)).x() - Sheet.right() - 1;
        if (Width >= 900) {
            // Centred on the desk: equal margins, the viewport one sheet wide.
            EXPECT_GT(Left, 50) << Width;
            EXPECT_LE(std::abs(Left - Right), 1) << Width;
            EXPECT_EQ(Editor->viewport()->width(), 794) << Width;
            EXPECT_EQ(Editor->horizontalScrollBar()->maximum(), 0) << Width;
        } else {
            EXPECT_EQ(Left, 0) << Width;
            EXPECT_EQ(Right, 0) << Width;
            EXPECT_GT(Editor->horizontalScrollBar()->maximum(), 0) << Width;
        }
    }
}

// The text is laid out once for its fixed column: a new pane width (the panel's splitter, the
// window, the sheet's centring) moves the sheet, never lays the text out again from the top,
// though the cover's lines are centred. Its lines and sheets stay where they were. (A pane
// narrower than the sheet brings a horizontal scroll bar, and Qt then lays the text out again.)
TEST(EditorPagination, ANewPaneWidthKeepsTheLaidOutText) {
    const Proposal Record = fixture();
    auto Editor = shown_editor(1000, 800);
    proposal_fixture::open_in_editor(*Editor, Record);
    QTextDocument* Document = Editor->document();
    ASSERT_TRUE(Document->documentLayout()->property("contentHasAlignment").toBool());
    const QTextBlock Last = Document->lastBlock();
    const QRectF LastRect = Document->documentLayout()->blockBoundingRect(Last);
    const int Pages = Editor->page_count();
    QList<QRectF> Redone;
    QObject::connect(Document->documentLayout(), &QAbstractTextDocumentLayout::update, [&](const QRectF& Rect) {
        // Qt tells a text laid out again from the top as an update of everything.
        if (Rect.height() >= 1e9) {
            Redone.append(Rect);
        }
    });
    for (const int Width : {1300, 900, 1100, 1000}) {
        Editor->resize(Width, 800 + Width / 10);
        QApplication::processEvents();
        EXPECT_TRUE(Redone.isEmpty()) << Width;
        EXPECT_GT(Last.layout()->lineCount(), 0) << Width;
        EXPECT_EQ(Document->documentLayout()->blockBoundingRect(Last), LastRect) << Width;
        EXPECT_EQ(Editor->page_count(), Pages) << Width;
        EXPECT_EQ(Editor->verticalScrollBar()->pageStep(), Editor->viewport()->height()) << Width;
    }
}

TEST(EditorPagination, CountsAndScrollRange) {
    auto Editor = shown_editor(1000, 700);
    Editor->setPlainText(words(40));
    EXPECT_EQ(Editor->page_count(), 1);  // no page view yet
    EXPECT_EQ(Editor->sheet_rect(0), QRectF(0, 0, Editor->viewport()->width(), 0));
    set_up_example_page(*Editor);
    EXPECT_EQ(Editor->page_count(), 1);
    EXPECT_EQ(Editor->page_break_count(), 0);

    set_sheets(*Editor, {QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
    set_up_example_page(*Editor);
    ASSERT_EQ(Editor->viewport()->height(), 700);
    EXPECT_EQ(Editor->page_count(), 3);
    EXPECT_EQ(Editor->page_break_count(), 2);
    EXPECT_EQ(Editor->verticalScrollBar()->maximum(), 2745);  // 3 × 1148.52 − 700
    Editor->verticalScrollBar()->setValue(1000);
    EXPECT_NEAR(Editor->sheet_rect(2).top(), 1297.04, 0.01);
}

TEST(EditorSheets, LabelsAndNumbersWithAndWithoutACover) {
    const struct {
        const char* Name;
        QStringList Sheets;
        int Cover;
        QList<std::optional<std::pair<int, int>>> Numbers;
    } Cases[] = {
        {"five sheets, no cover",
         {words(200), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e")},
         0,
         {std::pair(1, 5), std::pair(2, 5), std::pair(3, 5), std::pair(4, 5), std::pair(5, 5)}},
        {"five sheets, a cover",
         {QStringLiteral("Title"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e")},
         1,
         {std::nullopt, std::pair(1, 4), std::pair(2, 4), std::pair(3, 4), std::pair(4, 4)}},
        {"two sheets, a cover", {QStringLiteral("Title"), QStringLiteral("b")}, 1, {std::nullopt, std::pair(1, 1)}},
        {"one sheet", {QStringLiteral("Title")}, 0, {std::pair(1, 1)}},
    };
    for (const auto& Case : Cases) {
        auto Editor = shown_editor();
        set_sheets(*Editor, Case.Sheets);
        set_up_example_page(*Editor);
        Editor->recompute_page_breaks();
        ASSERT_EQ(Editor->page_count(), Case.Sheets.size()) << Case.Name;
        EXPECT_EQ(Editor->cover_page_count(), Case.Cover) << Case.Name;
        for (int Index = 0; Index < Case.Numbers.size(); ++Index) {
            EXPECT_EQ(Editor->display_page_number(Index), Case.Numbers[Index]) << Case.Name << " sheet " << Index;
        }
    }
}

namespace {

// Whether anything but the sheet's white is painted inside Rect of the viewport.
bool has_ink(ProposalEditor& Editor, const QRectF& Rect) {
    const QImage Image = Editor.viewport()->grab().toImage();
    const QRect Area = Rect.toAlignedRect().intersected(Image.rect());
    for (int Y = Area.top(); Y <= Area.bottom(); ++Y) {
        for (int X = Area.left(); X <= Area.right(); ++X) {
            if (QColor(Image.pixel(X, Y)) != QColor(Qt::white)) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

// Painting a part of the view again (a key's line, the caret, a card over the page) draws
// there what painting the whole view draws, and the text's lines where the caret would stand
// on them, on every sheet and at every zoom.
TEST(PageViewPainting, APartPaintedAgainShowsTheLinesUnderIt) {
    const struct {
        const char* Name;
        int ZoomPercent;
        double ScrolledSheets;  // how far down the view is scrolled, in sheets
    } Cases[] = {
        {"the first sheet", 100, 0.0},
        {"where two sheets meet", 100, 0.8},
        {"a later sheet, zoomed in", 150, 1.3},
        {"zoomed out", 50, 0.0},
    };
    for (const auto& Case : Cases) {
        auto Editor = shown_editor();
        set_sheets(*Editor, {words(400), words(400), words(400)});
        set_up_example_page(*Editor);
        Editor->recompute_page_breaks();
        Editor->set_zoom_percent(Case.ZoomPercent);
        Editor->clearFocus();
        QScrollBar* Scroll = Editor->verticalScrollBar();
        Scroll->setValue(static_cast<int>(Case.ScrolledSheets * Editor->sheet_rect(0).height()));
        QWidget* View = Editor->viewport();
        // Where the view shows each line: the caret's place at its start.
        QList<QRect> Lines;
        for (QTextBlock Block = Editor->document()->begin(); Block.isValid(); Block = Block.next()) {
            for (int Line = 0; Line < Block.layout()->lineCount(); ++Line) {
                QTextCursor At(Block);
                At.setPosition(Block.position() + Block.layout()->lineAt(Line).textStart());
                Lines.append(Editor->caret_rect(At));
            }
        }
        const QImage Whole = View->grab().toImage();
        // Bands across the lines, each starting and ending inside a line or between sheets.
        int LinesSeen = 0;
        for (int Top = 7; Top + 45 < View->height(); Top += 53) {
            const QRect Band(0, Top, View->width(), 45);
            const QImage Part = View->grab(Band).toImage();
            EXPECT_EQ(Part, Whole.copy(Band)) << Case.Name << ", the band at " << Top;
            const auto Line = std::find_if(Lines.cbegin(), Lines.cend(), [&Band](const QRect& Caret) {
                return Band.contains(QRect(Caret.left() + 1, Caret.top() + 2, 1, Caret.height() - 4));
            });
            if (Line == Lines.cend()) {
                continue;
            }
            ++LinesSeen;
            // The line's first letters, in the band.
            const QRect Letters = QRect(Line->left() + 1, Line->top(), 40, Line->height()).translated(0, -Band.top());
            bool HasInk = false;
            for (int Y = Letters.top(); Y <= Letters.bottom() && !HasInk; ++Y) {
                for (int X = Letters.left(); X <= Letters.right() && !HasInk; ++X) {
                    HasInk = Part.rect().contains(X, Y) && QColor(Part.pixel(X, Y)).lightness() < 128;
                }
            }
            EXPECT_TRUE(HasInk) << Case.Name << ", the line in the band at " << Top;
        }
        EXPECT_GT(LinesSeen, 2) << Case.Name;
    }
}

TEST(EditorStrips, WhatTheFirstSheetsHeaderShows) {
    const struct {
        const char* Name;
        QString FirstSheet, HeaderText;
        bool IsReadOnly, HasSource, Ink;
    } Cases[] = {
        {"header text", words(200), QStringLiteral("{title}"), false, true, true},
        {"cover: nothing", QStringLiteral("Title"), QStringLiteral("{title}"), false, true, false},
        {"empty header: prompt", words(200), QStringLiteral("{donor}"), false, true, true},
        {"read-only: no prompt", words(200), QStringLiteral("{donor}"), true, true, false},
        {"read-only: text", words(200), QStringLiteral("{title}"), true, true, true},
        {"no source", words(200), QStringLiteral("{title}"), false, false, false},
    };
    for (const auto& Case : Cases) {
        Proposal Record;
        Record.Title = QStringLiteral("Clean Water");
        Record.HeaderText = Case.HeaderText;
        auto Editor = shown_editor();
        if (Case.HasSource) {
            Editor->set_header_footer_source([&Record] { return &Record; });
        }
        set_sheets(*Editor, {Case.FirstSheet, QStringLiteral("Body")});
        set_up_example_page(*Editor);
        Editor->recompute_page_breaks();
        Editor->setReadOnly(Case.IsReadOnly);
        // A focused page the keys only scroll is ringed round its view; the strip is looked at
        // without it.
        Editor->clearFocus();
        // The top margin and the strip, inside the sheet's hairline border.
        const QRectF Band = Editor->sheet_rect(0).adjusted(2, 2, -2, 0);
        EXPECT_EQ(has_ink(*Editor, QRectF(Band.left(), Band.top(), Band.width(), 130)), Case.Ink) << Case.Name;
    }
}

// A long title in the header's right part never runs over the organisation's name on its
// left: the two stand apart, with room between them, however long the title.
TEST(EditorStrips, ALongTitleNeverOverprintsTheNameBesideIt) {
    Proposal Record;
    Record.Title = QStringLiteral(
        "Safe Water, Sanitation and Hygiene for Twelve Schools and Their Villages in the Counties of Western "
        "Kenya, With Training for Every Committee");
    Record.HeaderText = QStringLiteral("Kenya Rural Water Trust\t{title}");
    auto Editor = shown_editor();
    Editor->set_header_footer_source([&Record] { return &Record; });
    set_sheets(*Editor, {words(200), QStringLiteral("Body")});
    set_up_example_page(*Editor);
    Editor->recompute_page_breaks();
    const QRect Band = Editor->sheet_rect(0).adjusted(2, 2, -2, 0).toAlignedRect();
    const QImage Image = Editor->viewport()->grab().toImage();
    // The columns with ink in the strip's text, the rule under it left out.
    QList<bool> Inked(Band.width(), false);
    for (int Y = Band.top(); Y < Band.top() + 130 && Y < Image.height(); ++Y) {
        QList<bool> Row(Band.width(), false);
        int Count = 0;
        for (int X = 0; X < Band.width(); ++X) {
            Row[X] = QColor(Image.pixel(Band.left() + X, Y)) != QColor(Qt::white);
            Count += Row[X] ? 1 : 0;
        }
        if (Count > Band.width() / 2) {
            continue;  // the rule
        }
        for (int X = 0; X < Band.width(); ++X) {
            Inked[X] = Inked[X] || Row[X];
        }
    }
    const qsizetype First = Inked.indexOf(true);
    const qsizetype Last = Inked.lastIndexOf(true);
    ASSERT_GE(First, 0);
    int Widest = 0;
    int Blank = 0;
    for (qsizetype X = First; X <= Last; ++X) {
        Blank = Inked[X] ? 0 : Blank + 1;
        Widest = std::max(Widest, Blank);
    }
    // Wider than any space between two words of either part.
    EXPECT_GE(Widest, 10);
}

TEST(EditorStrips, BandsUnderThePointer) {
    Proposal Record;
    auto Editor = shown_editor(1000, 1300);
    Editor->setPlainText(words(10));
    EXPECT_EQ(Editor->strip_at(QPoint(10, 10)), QString());  // page view off
    set_sheets(*Editor, {QStringLiteral("One"), QStringLiteral("Two")});
    set_up_example_page(*Editor);
    Editor->recompute_page_breaks();
    EXPECT_EQ(Editor->strip_at(QPoint(10, 10)), QString());  // no source
    Editor->set_header_footer_source([&Record] { return &Record; });
    // Header band 0 … 132.28 px, footer band 990.24 … 1122.52 px, gap to 1148.52 px.
    const struct {
        QPoint Point;
        const char* Strip;
    } Cases[] = {
        {{0, 0}, "header"},     {{400, 132}, "header"},  {{400, 133}, ""},  {{793, 60}, "header"},   {{400, 990}, ""},
        {{400, 991}, "footer"}, {{400, 1122}, "footer"}, {{400, 1130}, ""}, {{400, 1149}, "header"}, {{400, 2400}, ""},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(Editor->strip_at(Case.Point), QString::fromLatin1(Case.Strip))
            << Case.Point.x() << "," << Case.Point.y();
    }
}

TEST(EditorStrips, PointingHandAndTooltipOverEditableBands) {
    Proposal Record;
    for (const bool IsReadOnly : {false, true}) {
        auto Editor = shown_editor();
        Editor->set_header_footer_source([&Record] { return &Record; });
        Editor->setPlainText(words(20));
        set_up_example_page(*Editor);
        Editor->setReadOnly(IsReadOnly);
        QTest::mouseMove(Editor->viewport(), QPoint(300, 40));
        EXPECT_EQ(Editor->viewport()->cursor().shape() == Qt::PointingHandCursor, !IsReadOnly);
        EXPECT_EQ(Editor->viewport()->toolTip(), IsReadOnly ? QString() : STRIP_EDIT_TOOLTIP);
        QTest::mouseMove(Editor->viewport(), QPoint(300, 300));
        if (!IsReadOnly) {
            EXPECT_EQ(Editor->viewport()->cursor().shape(), Qt::IBeamCursor);
            EXPECT_EQ(Editor->viewport()->toolTip(), QString());
        }
    }
}

TEST(EditorStrips, DoubleClicksAskForEdits) {
    Proposal Record;
    auto Editor = shown_editor();
    Editor->set_header_footer_source([&Record] { return &Record; });
    Editor->setPlainText(QStringLiteral("Chart: "));
    QTextCursor Cursor(Editor->document());
    Cursor.movePosition(QTextCursor::End);
    const int ImageAt = Cursor.position();
    QTextImageFormat Image;
    Image.setName(QStringLiteral("file:///nowhere/visuals/tmv-0123456789ab-3.png"));
    Image.setWidth(60);
    Image.setHeight(40);
    Cursor.insertImage(Image);
    Cursor.insertText(QStringLiteral(" after"));
    set_up_example_page(*Editor);
    QTextCursor AfterImage(Editor->document());
    AfterImage.setPosition(ImageAt + 1);
    const QRect Caret = Editor->caret_rect(AfterImage);
    const QPoint OnImage(Caret.left() - 20, Caret.bottom() - 5);

    for (const bool IsReadOnly : {false, true}) {
        Editor->setReadOnly(IsReadOnly);
        QSignalSpy Strip(Editor.get(), &ProposalEditor::HeaderFooterEditRequested);
        QSignalSpy Visual(Editor.get(), &ProposalEditor::VisualEditRequested);
        QTest::mouseDClick(Editor->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 40));
        QTest::mouseDClick(Editor->viewport(), Qt::LeftButton, Qt::NoModifier, OnImage);
        EXPECT_EQ(Strip.count(), IsReadOnly ? 0 : 1);
        ASSERT_EQ(Visual.count(), IsReadOnly ? 0 : 1);
        if (!IsReadOnly) {
            EXPECT_EQ(Visual.at(0).at(0).toInt(), ImageAt);
            EXPECT_EQ(Visual.at(0).at(1).toString(), QStringLiteral("0123456789ab"));
            EXPECT_FALSE(Editor->textCursor().hasSelection());
        }
    }
}

namespace {

// The proposal maker, in a home of its own, opening stored proposals as the writer does.
class PrintedPageView : public ProposalMakerScreenTest {
protected:
    // Record stored and opened in a shown maker; the pages below the window are still being
    // counted in idle steps.
    ProposalEditor* open_stored_counting(const Proposal& Record) {
        const qint64 Id = store_proposal(Record);
        ProposalMakerScreen* Screen = make_screen();
        ProposalMakerProbe::skip_auto_open(Screen);
        Screen->resize(1280, 800);
        Screen->show();
        EXPECT_TRUE(Screen->open_saved_proposal(Id));
        EXPECT_TRUE(ProposalMakerProbe::wait_until_opened(Screen));
        return maker_editor(Screen);
    }
    // The same, every page counted.
    ProposalEditor* open_stored(const Proposal& Record) {
        ProposalEditor* Editor = open_stored_counting(Record);
        if (Editor != nullptr) {
            Editor->finish_page_count();
        }
        return Editor;
    }

    OpenProposal& open_proposal() const { return ProposalMakerProbe::open(*_screen); }

    MessageBoxLog _boxes;
};

// The pages the PDF of Record prints.
int pdf_page_count(const Proposal& Record) {
    QTemporaryDir Folder;
    const QString File = Folder.filePath(QStringLiteral("proposal.pdf"));
    PdfExporter().export_proposal(Record, File);
    const PdfDocumentText Pdf = read_pdf(File);
    EXPECT_TRUE(Pdf.Error.isEmpty()) << Pdf.Error.toStdString();
    return static_cast<int>(Pdf.Pages.size());
}

}  // namespace

// The five-page proposal (cover, Contents, a list, tables) and the 50-page one with
// pictures, opened through the maker in the type the PDF prints: the page view counts the
// same pages at every zoom, as many as the PDF of the stored proposal prints and as the PDF
// of the page view's own HTML (what a save stores) prints. The load is no edit: nothing to
// undo, nothing to save. Typing never gives the document a page size.
TEST_F(PrintedPageView, SamePagesAtEveryZoomAsThePdf) {
    const QString FiftyPages = proposal_fixture::fifty_page_html(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
    for (const QString& Html : {fixture().ContentHtml, FiftyPages}) {
        Proposal Record = fixture();
        Record.ContentHtml = Html;
        ProposalEditor* Editor = open_stored(Record);
        ASSERT_NE(Editor, nullptr);
        EXPECT_FALSE(Editor->document()->isUndoAvailable());
        EXPECT_FALSE(open_proposal().has_unsaved_changes());
        const qint64 Id = *open_proposal().id();
        ProposalMakerProbe::saving(_screen.get()).save_if_changed();
        EXPECT_EQ(ProposalRepository().get_by_id(Id)->ContentHtml, Html);

        const int Pages = Editor->page_count();
        ASSERT_GE(Pages, 3);
        for (const int Percent : {50, 150, 100}) {
            Editor->set_zoom_percent(Percent);
            Editor->recompute_page_breaks();
            EXPECT_EQ(Editor->page_count(), Pages) << Percent;
        }
        EXPECT_EQ(pdf_page_count(Record), Pages);
        Proposal Saved = Record;
        Saved.ContentHtml = Editor->toHtml();
        EXPECT_EQ(pdf_page_count(Saved), Pages);

        const QSizeF PageSize = Editor->document()->pageSize();
        EXPECT_LE(PageSize.height(), 0.0);
        QTest::keyClicks(Editor, QStringLiteral("More words "));
        QTest::qWait(PAGE_BREAK_RECOMPUTE_MS * 2);
        EXPECT_EQ(Editor->document()->pageSize(), PageSize);
        close_maker_screen(_screen);
    }
}

// Content the maker puts in later takes the printed type in the same undo step: a drafted
// section placed as the drafting queue places it, a section added from the panel, and text
// pasted in its own fonts and sizes. One
// undo takes back the content with its type; after it, with the draft's AI banner cleared
// (the banner is the editor's own line and never prints), the page view and the PDF agree.
TEST_F(PrintedPageView, ContentPutInLaterTakesThePrintedTypeInItsOwnUndoStep) {
    const QString Draft = QStringLiteral("The wells are dug by the villages themselves. ").repeated(90).trimmed();
    const struct {
        const char* Name;
        std::function<void(ProposalMakerScreen&, ProposalEditor&)> Add;
    } Cases[] = {
        {"drafted section",
         [&Draft](ProposalMakerScreen& Screen, ProposalEditor& Editor) {
             QTextCursor Step(Editor.document());
             Step.beginEditBlock();
             ProposalTextEdits(*Editor.document())
                 .insert_heading_and_body(Editor.document()->characterCount() - 1,
                                          QStringLiteral("Village Water Committees"), 1, Draft, true, QString(), false);
             Step.endEditBlock();
             ProposalMakerProbe::generation(Screen).on_queue_section_inserted(
                 QStringLiteral("Village Water Committees"));
         }},
        {"section from the panel",
         [](ProposalMakerScreen& Screen, ProposalEditor& Editor) {
             Editor.moveCursor(QTextCursor::End);
             ProposalMakerProbe::sections(Screen).on_custom_section_add_requested(
                 QStringLiteral("Village Water Committees"));
         }},
        {"pasted text",
         [&Draft](ProposalMakerScreen&, ProposalEditor& Editor) {
             auto* Copied = new QMimeData;
             // The first paragraph joins the caret's own; the heading begins a block.
             Copied->setHtml(
                 QStringLiteral("<p>They meet monthly.</p><h1 style=\"font-family:'Courier New'; font-size:30pt;\">"
                                "Village Water Committees</h1><p style=\"font-size:20pt;\">") +
                 Draft + QStringLiteral("</p>"));
             QApplication::clipboard()->setMimeData(Copied);
             Editor.moveCursor(QTextCursor::End);
             Editor.paste();
         }},
    };
    for (const auto& Case : Cases) {
        ProposalEditor* Editor = open_stored(fixture());
        ASSERT_NE(Editor, nullptr);
        QTextDocument& Document = *Editor->document();
        const QString Before = Document.toHtml();
        Case.Add(*_screen, *Editor);

        QTextBlock Heading = Document.firstBlock();
        while (Heading.isValid() && Heading.text() != QStringLiteral("Village Water Committees")) {
            Heading = Heading.next();
        }
        ASSERT_TRUE(Heading.isValid()) << Case.Name << _boxes.Boxes.join(u'\n').toStdString();
        const QTextCharFormat HeadingFormat = QTextCursor(Heading).charFormat();
        EXPECT_EQ(HeadingFormat.fontPointSize(), HEADING_POINT_SIZES.value(1)) << Case.Name;
        EXPECT_FALSE(HeadingFormat.hasProperty(QTextFormat::FontSizeAdjustment)) << Case.Name;
        EXPECT_EQ(Heading.blockFormat().lineHeight(), LINE_HEIGHT_PERCENT) << Case.Name;
        EXPECT_EQ(Heading.next().blockFormat().lineHeight(), LINE_HEIGHT_PERCENT) << Case.Name;

        Document.undo();
        EXPECT_EQ(Document.toHtml(), Before) << Case.Name;
        Document.redo();
        remove_editor_markers(Document, {AI_BANNER_PREFIX});
        Editor->recompute_page_breaks();
        Proposal Printed = fixture();
        Printed.ContentHtml = Editor->toHtml();
        EXPECT_EQ(Editor->page_count(), pdf_page_count(Printed)) << Case.Name;
        close_maker_screen(_screen);
    }
}

// A picture drawn wider than the printed column, stored with its width only as proposals
// stored before were, shows on the sheet at the column's width in its own proportions, as the
// PDF prints it; one pasted wider shows so too. The stored HTML keeps the drawn widths: the
// load changes nothing, and a save stores the pasted picture as it came.
TEST_F(PrintedPageView, WidePicturesShowAtTheColumnWidthAndKeepTheirDrawnSize) {
    const QString Uri = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png_bytes(80, 40).toBase64());
    Proposal Record = fixture();
    const double Column = export_content_size(Record).width();
    const int Drawn = static_cast<int>(std::ceil(Column)) + 40;
    Record.ContentHtml +=
        QStringLiteral("<p><img src=\"%1\" width=\"%2\"></p><p>After the chart.</p>").arg(Uri).arg(Drawn);
    ProposalEditor* Editor = open_stored(Record);
    ASSERT_NE(Editor, nullptr);
    QTextDocument& Document = *Editor->document();
    auto* Copied = new QMimeData;
    Copied->setHtml(QStringLiteral("<p><img src=\"%1\" width=\"%2\" height=\"%3\"></p>")
                        .arg(Uri)
                        .arg(Drawn + 100)
                        .arg(Drawn + 100));
    QApplication::clipboard()->setMimeData(Copied);
    Editor->moveCursor(QTextCursor::End);
    Editor->paste();

    // The pictures' lines as the page view lays them out: width and height.
    QList<QSizeF> Shown;
    for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next()) {
        for (auto It = Block.begin(); !It.atEnd(); ++It) {
            if (It.fragment().charFormat().isImageFormat()) {
                Document.documentLayout()->blockBoundingRect(Block);
                const QTextLine Line = Block.layout()->lineForTextPosition(It.fragment().position() - Block.position());
                Shown.append({Line.naturalTextWidth(), Line.ascent()});
            }
        }
    }
    ASSERT_EQ(Shown.size(), 2);
    EXPECT_NEAR(Shown[0].width(), Column, 1.0);
    EXPECT_NEAR(Shown[0].height(), Column / 2, 1.0);
    EXPECT_NEAR(Shown[1].width(), Column, 1.0);
    EXPECT_NEAR(Shown[1].height(), Column, 1.0);
    const QString Html = Editor->toHtml();
    Proposal Printed = Record;
    Printed.ContentHtml = Html;
    Editor->recompute_page_breaks();
    EXPECT_EQ(Editor->page_count(), pdf_page_count(Printed));
    EXPECT_TRUE(Html.contains(QStringLiteral("width=\"%1\"").arg(Drawn))) << Html.toStdString();
    EXPECT_TRUE(Html.contains(QStringLiteral("width=\"%1\" height=\"%1\"").arg(Drawn + 100)));
    close_maker_screen(_screen);
}

// A template proposal's guide lines show on the sheets but never print: they take no room
// on them, so the page view has the PDF's sheets, and the status band's total and the
// footers' "of n" are the PDF's.
TEST_F(PrintedPageView, StatusBandAndFootersCountThePdfsPages) {
    Proposal Record = fixture();
    Record.ShowPageNumbers = true;
    QString Guides;
    for (int Line = 0; Line < 60; ++Line) {
        Guides += QStringLiteral("<p>") + TEMPLATE_GUIDE_PREFIX +
                  QStringLiteral(" \u2014 say who benefits and how many of them there are.</p>");
    }
    Record.ContentHtml.replace(QStringLiteral("</body>"), Guides + QStringLiteral("</body>"));
    ProposalEditor* Editor = open_stored(Record);
    ASSERT_NE(Editor, nullptr);
    const int PdfPages = pdf_page_count(Record);
    ASSERT_GE(PdfPages, 3);
    EXPECT_EQ(Editor->page_count(), PdfPages);
    const int Cover = cover_page_count(*build_print_document(Record));

    auto* Words = _screen->findChild<QLabel*>(QStringLiteral("ProposalWordCountLabel"));
    ASSERT_NE(Words, nullptr);
    const QString Total = QStringLiteral(" of ") + QString::number(PdfPages - Cover);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Words->text().endsWith(Total); }, 5000)) << Words->text().toStdString();
    Editor->moveCursor(QTextCursor::End);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return Words->text().endsWith(QStringLiteral("Page ") + QString::number(PdfPages - Cover) + Total); },
        5000))
        << Words->text().toStdString();
    for (const int Sheet : {Cover, Editor->page_count() - 1}) {
        const auto Label = Editor->display_page_number(Sheet);
        ASSERT_TRUE(Label.has_value()) << Sheet;
        EXPECT_EQ(Label->second, PdfPages - Cover) << Sheet;
        EXPECT_LE(Label->first, Label->second) << Sheet;
    }

    // A count again writes the printed copy's HTML in slices between the keys, not whole in
    // its own turn, and ends on the same total.
    const int Whole = whole_text_html_writes();
    Editor->recompute_page_breaks();
    EXPECT_EQ(whole_text_html_writes(), Whole);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Words->text().endsWith(Total); }, 5000)) << Words->text().toStdString();
    EXPECT_EQ(Editor->display_page_number(Cover)->second, PdfPages - Cover);

    // Once the guide lines are gone the sheets and the PDF agree again.
    remove_editor_markers(*Editor->document());
    Editor->recompute_page_breaks();
    Record.ContentHtml = Editor->toHtml();
    EXPECT_EQ(Editor->page_count(), pdf_page_count(Record));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return Words->text().endsWith(QStringLiteral(" of ") +
                                          QString::number(Editor->page_count() - Editor->cover_page_count()));
        },
        5000))
        << Words->text().toStdString();
    close_maker_screen(_screen);
}

// A template proposal written on: every section's heading has its guide line under it (shown
// on the sheet, never printed), some a drafted section's banner, and the sections' lengths
// put headings near the sheets' lower edges. The page view has as many sheets as the PDF,
// each heading on the sheet the PDF prints it on (never last on a sheet whose next holds
// its text), each sheet as much longer as its unprinted lines; a click on a heading on a
// longer sheet's successor lands in it.
TEST_F(PrintedPageView, SheetsBreakWhereThePdfBreaksThemThoughGuideLinesNeverPrint) {
    for (const int Shift : {0, 3, 7}) {
        Proposal Record = fixture();
        QString Sections;
        for (int Section = 1; Section <= 10; ++Section) {
            Sections += QStringLiteral("<h2>Section %1 of the plan</h2><p>").arg(Section) + TEMPLATE_GUIDE_PREFIX +
                        QStringLiteral(" \u2014 say what section %1 changes and for whom.</p>").arg(Section);
            if (Section % 3 == 0) {
                Sections += QStringLiteral("<p>") + AI_BANNER_PREFIX + QStringLiteral(" \u2014 check the figures.</p>");
            }
            for (int Paragraph = 0; Paragraph < 2 + (Section + Shift) % 3; ++Paragraph) {
                Sections += QStringLiteral("<p>%1</p>")
                                .arg(QStringLiteral("The villages dig and keep the wells. ")
                                         .repeated(12 + (Section * 13 + Shift * 5 + Paragraph * 7) % 30));
            }
        }
        Record.ContentHtml.replace(QStringLiteral("</body>"), Sections + QStringLiteral("</body>"));
        ProposalEditor* Editor = open_stored(Record);
        ASSERT_NE(Editor, nullptr);

        QTemporaryDir Folder;
        const QString File = Folder.filePath(QStringLiteral("proposal.pdf"));
        PdfExporter().export_proposal(Record, File);
        const PdfDocumentText Pdf = read_pdf(File);
        ASSERT_TRUE(Pdf.Error.isEmpty()) << Pdf.Error.toStdString();
        ASSERT_GE(Pdf.Pages.size(), 8) << Shift;
        EXPECT_EQ(Editor->page_count(), static_cast<int>(Pdf.Pages.size())) << Shift;
        const PageMap Shown(Editor->page_starts());
        for (int Section = 1; Section <= 10; ++Section) {
            const QString Heading = QStringLiteral("Section %1 of the plan").arg(Section);
            int Printed = 0;  // the last page that prints it (a Contents row stands before)
            for (int Index = 0; Index < Pdf.Pages.size(); ++Index) {
                if (!Pdf.Pages[Index].lines_containing(Heading).isEmpty()) Printed = Index + 1;
            }
            const QTextBlock Block = page_break_fixture::block_reading(*Editor->document(), Heading, true);
            ASSERT_TRUE(Block.isValid()) << Heading.toStdString();
            const int Sheet = Shown.sheet_of_block(Block);
            EXPECT_EQ(Sheet + 1, Printed) << Shift << ": " << Heading.toStdString();
            QTextBlock Text = Block.next();
            while (Text.isValid() && !Text.text().startsWith(QStringLiteral("The villages"))) Text = Text.next();
            EXPECT_EQ(Shown.sheet_of_block(Text), Sheet) << Shift << ": " << Heading.toStdString();

            QTextCursor OnHeading(Block);
            OnHeading.movePosition(QTextCursor::NextCharacter, QTextCursor::MoveAnchor, 3);
            Editor->setTextCursor(OnHeading);
            Editor->ensure_caret_visible();
            const QRect Caret = Editor->caret_rect(OnHeading);
            const QRectF SheetRect = Editor->sheet_rect(Sheet);
            EXPECT_GT(Caret.top(), SheetRect.top()) << Shift << ": " << Heading.toStdString();
            EXPECT_LT(Caret.bottom(), SheetRect.bottom()) << Shift << ": " << Heading.toStdString();
            Editor->moveCursor(QTextCursor::End);
            Editor->ensure_caret_visible();
            Editor->setTextCursor(OnHeading);
            Editor->ensure_caret_visible();
            EXPECT_EQ(Editor->cursor_at(Editor->caret_rect(OnHeading).center()).block(), Block)
                << Shift << ": " << Heading.toStdString();
        }
        double Longer = 0.0;
        for (int Sheet = 0; Sheet < Editor->page_count(); ++Sheet) {
            Longer = std::max(Longer, Editor->sheet_rect(Sheet).height() - Editor->sheet_rect(0).height());
        }
        EXPECT_GT(Longer, 0.0) << Shift;
        close_maker_screen(_screen);
    }
}

// The count's steps look for the lines the print leaves out as they go, over the text as it
// stood when the count began: a long text counted without any has no printed count of its
// own; an AI banner put at its end while its pages are counted is found, and the sheets get
// the printed copy's count.
TEST_F(PrintedPageView, ABannerPutInWhileThePagesAreCountedIsFoundByTheCount) {
    for (const bool IsBannerPut : {false, true}) {
        SCOPED_TRACE(IsBannerPut ? "a banner put in" : "no banner");
        Proposal Record = fixture();
        QString Body;
        for (int Paragraph = 0; Paragraph < 1200; ++Paragraph) {
            Body +=
                QStringLiteral("<p>%1</p>").arg(QStringLiteral("The villages dig and keep the wells. ").repeated(8));
        }
        Record.ContentHtml.replace(QStringLiteral("</body>"), Body + QStringLiteral("</body>"));
        ProposalEditor* Editor = open_stored_counting(Record);
        ASSERT_NE(Editor, nullptr);
        if (IsBannerPut) {
            QTextCursor End(Editor->document());
            End.movePosition(QTextCursor::End);
            End.insertBlock();
            End.insertText(AI_BANNER_PREFIX + QStringLiteral(" \u2014 check the figures."));
        }
        // Counted to its end, the pause after the edit included.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return Editor->is_page_count_settled() && !Editor->is_page_recount_due() &&
                       !ProposalMakerProbe::is_printed_count_due(*Editor);
            },
            20000));
        EXPECT_EQ(ProposalMakerProbe::has_printed_pages(*Editor), IsBannerPut);
        close_maker_screen(_screen);
    }
}

// A proposal with a cover, and a section drafted into it as the drafting queue places it
// (its AI banner shows on the sheet and never prints, so the printed pages are counted on
// a worker). Once the counts settle, the status band, every sheet's "Page n of m" and the
// PDF's own footers give one total, and the band's page is the number on the caret's sheet.
TEST_F(PrintedPageView, StatusBandNumbersPagesAsTheFootersAfterACover) {
    Proposal Record = fixture();
    Record.ShowPageNumbers = true;
    ProposalEditor* Editor = open_stored(Record);
    ASSERT_NE(Editor, nullptr);
    ASSERT_GE(Editor->cover_page_count(), 1);
    const QString Draft = QStringLiteral("The wells are dug by the villages themselves. ").repeated(200).trimmed();
    {
        QTextCursor Step(Editor->document());
        Step.beginEditBlock();
        ProposalTextEdits(*Editor->document())
            .insert_heading_and_body(Editor->document()->characterCount() - 1, QStringLiteral("Executive Summary"), 1,
                                     Draft, true, QString(), false);
        Step.endEditBlock();
    }
    ProposalMakerProbe::generation(*_screen).on_queue_section_inserted(QStringLiteral("Executive Summary"));

    Proposal Printed = Record;
    Printed.ContentHtml = Editor->toHtml();
    const auto [Sheets, Cover] = printed_page_count(Printed);
    ASSERT_GE(Cover, 1);
    QTemporaryDir Folder;
    const QString File = Folder.filePath(QStringLiteral("proposal.pdf"));
    PdfExporter().export_proposal(Printed, File);
    const PdfDocumentText Pdf = read_pdf(File);
    ASSERT_EQ(Pdf.Pages.size(), Sheets);
    const int Numbered = Sheets - Cover;
    const QString Last = QStringLiteral("Page %1 of %1").arg(Numbered);
    EXPECT_FALSE(Pdf.Pages.back().lines_containing(Last).isEmpty()) << Pdf.Pages.back().text().toStdString();

    auto* Words = _screen->findChild<QLabel*>(QStringLiteral("ProposalWordCountLabel"));
    ASSERT_NE(Words, nullptr);
    const auto band_shows = [&](int Page) {
        return Words->text().endsWith(QStringLiteral("Page %1 of %2").arg(Page).arg(Numbered));
    };
    Editor->moveCursor(QTextCursor::End);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Editor->is_page_count_settled() && band_shows(Numbered); }, 10000))
        << Words->text().toStdString();
    for (int Sheet = Cover; Sheet < Editor->page_count(); ++Sheet) {
        const auto Label = Editor->display_page_number(Sheet);
        ASSERT_TRUE(Label.has_value()) << Sheet;
        EXPECT_EQ(*Label, std::make_pair(Sheet + 1 - Cover, Numbered)) << Sheet;
    }
    // The caret on the heading's sheet shows that sheet's number; on the cover, page 1.
    QTextBlock Heading = Editor->document()->firstBlock();
    while (Heading.isValid() && Heading.text() != QStringLiteral("Executive Summary")) {
        Heading = Heading.next();
    }
    ASSERT_TRUE(Heading.isValid());
    Editor->setTextCursor(QTextCursor(Heading));
    const auto OnHeading = Editor->display_page_number(Editor->page_of_block(Heading) - 1);
    ASSERT_TRUE(OnHeading.has_value());
    EXPECT_TRUE(QTest::qWaitFor([&] { return band_shows(OnHeading->first); }, 5000)) << Words->text().toStdString();
    Editor->moveCursor(QTextCursor::Start);
    EXPECT_TRUE(QTest::qWaitFor([&] { return band_shows(1); }, 5000)) << Words->text().toStdString();
    close_maker_screen(_screen);
}

// The caret shows on its own sheet below the header band, and a click there puts it back
// in the same paragraph, at every zoom.
TEST(EditorPagination, CaretAndClicksOnLaterSheetsAtEachZoom) {
    auto Editor = shown_editor(1000, 700);
    set_sheets(*Editor, {QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
    set_up_example_page(*Editor);
    ASSERT_EQ(Editor->page_count(), 3);
    const QTextBlock Third = Editor->document()->findBlockByNumber(2);
    for (const int Percent : {50, 100, 150}) {
        Editor->set_zoom_percent(Percent);
        QTextCursor Cursor(Third);
        Editor->setTextCursor(Cursor);
        Editor->ensure_caret_visible();
        const QRectF Sheet = Editor->sheet_rect(2);
        const QRect Caret = Editor->caret_rect(Cursor);
        // 2.5 cm margin and 1 cm header strip above the text, then the paragraph's own space
        // above it, which a page break keeps as the printed page does.
        const double Above = 3.5 * DOCUMENT_PX_PER_CM + Third.blockFormat().topMargin();
        EXPECT_NEAR(Caret.top() - Sheet.top(), Above * Percent / 100.0, 2.0) << Percent;
        EXPECT_NEAR(Caret.left() - Sheet.left(), 2.0 * DOCUMENT_PX_PER_CM * Percent / 100.0, 2.0) << Percent;

        Editor->moveCursor(QTextCursor::Start);
        const QPoint OnThree = Caret.center() + QPoint(static_cast<int>(10 * Percent / 100.0), 0);
        QTest::mouseClick(Editor->viewport(), Qt::LeftButton, {}, OnThree);
        EXPECT_EQ(Editor->textCursor().block().blockNumber(), 2) << Percent;
        EXPECT_EQ(Editor->cursor_at(OnThree).block().blockNumber(), 2) << Percent;
        EXPECT_EQ(Editor->page_of_block(Editor->textCursor().block()), 3) << Percent;
    }
}

TEST(EditorPagination, TheLineBeingTypedStaysInViewWhenItMovesToTheNextSheet) {
    auto Editor = shown_editor(1000, 700);
    set_up_example_page(*Editor);
    Editor->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(Editor->hasFocus(), 5000);
    // Lines typed with Return until the page map puts the caret's line on sheet 2.
    for (int Line = 0; Line < 200 && Editor->page_count() < 2; ++Line) {
        QTest::keyClicks(Editor->viewport(), QStringLiteral("Line of the plan."));
        QTest::keyClick(Editor->viewport(), Qt::Key_Return);
        if (Line % 10 == 9) {
            QTRY_VERIFY_WITH_TIMEOUT(!Editor->textCursor().atStart(), 5000);
            QTest::qWait(PAGE_BREAK_RECOMPUTE_MS + 100);
        }
    }
    QTRY_COMPARE_WITH_TIMEOUT(Editor->page_count(), 2, 10000);
    const QRect Caret = Editor->caret_rect(Editor->textCursor());
    EXPECT_TRUE(Editor->viewport()->rect().contains(Caret))
        << Caret.top() << " in a view " << Editor->viewport()->height() << " high";
}

// Ctrl+Home (with Shift or without) brings the first sheet back whole from its top edge, its
// header band and margin in sight above the first heading; Ctrl+End shows the last line on
// the last sheet. At every zoom.
TEST(EditorPagination, CtrlHomeShowsTheFirstSheetFromItsTopAndCtrlEndTheLastLine) {
    auto Editor = shown_editor(1000, 700);
    Editor->setHtml(QStringLiteral("<h1>Executive Summary</h1>") +
                    QStringLiteral("<p>%1</p>").arg(words(120)).repeated(14) + QStringLiteral("<p>The end.</p>"));
    set_up_example_page(*Editor);
    ASSERT_GE(Editor->page_count(), 3);
    Editor->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(Editor->hasFocus(), 5000);
    for (const int Percent : {100, 150}) {
        Editor->set_zoom_percent(Percent);
        for (const Qt::KeyboardModifiers Shift : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
            QTest::keyClick(Editor->viewport(), Qt::Key_End, Qt::ControlModifier);
            ASSERT_TRUE(Editor->textCursor().atEnd()) << Percent;
            EXPECT_EQ(Editor->page_of_block(Editor->textCursor().block()), Editor->page_count()) << Percent;
            const QRect Last = Editor->caret_rect(Editor->textCursor());
            EXPECT_TRUE(Editor->viewport()->rect().contains(Last)) << Percent << " caret at " << Last.top();
            EXPECT_GT(Last.top(), Editor->sheet_rect(Editor->page_count() - 1).top()) << Percent;

            QTest::keyClick(Editor->viewport(), Qt::Key_Home, Qt::ControlModifier | Shift);
            ASSERT_TRUE(Editor->textCursor().atStart()) << Percent;
            EXPECT_EQ(Editor->textCursor().hasSelection(), Shift != Qt::NoModifier) << Percent;
            EXPECT_EQ(Editor->verticalScrollBar()->value(), Editor->verticalScrollBar()->minimum()) << Percent;
            EXPECT_GE(Editor->sheet_rect(0).top(), 0.0) << Percent;
            EXPECT_TRUE(Editor->viewport()->rect().contains(Editor->caret_rect(Editor->textCursor()))) << Percent;
        }
    }
}

// A proposal whose heading would be left at the foot of a sheet and one whose table row
// would be cut by a sheet's edge, in the editor's own formatting printed as it is: the page
// view shows the heading on the sheet of its text and every row whole, on the sheets the
// PDF prints them on.
TEST(EditorPagination, HeadingsAndRowsBreakWhereThePdfBreaksThem) {
    using namespace page_break_fixture;
    for (const Case Wanted : {Case::HeadingAtFoot, Case::RowAcrossEdge}) {
        const std::optional<Proposal> Record = proposal_for(Wanted, true);
        ASSERT_TRUE(Record.has_value()) << "no padding shows case " << static_cast<int>(Wanted);
        auto Editor = shown_editor();
        proposal_fixture::open_in_editor(*Editor, *Record);
        Editor->set_body_font(theme_for(*Record).BodyFontFamily, BODY_POINT_SIZE);
        Editor->recompute_page_breaks();

        QTemporaryDir Folder;
        const QString File = Folder.filePath(QStringLiteral("proposal.pdf"));
        Proposal Printed = *Record;
        Printed.ContentHtml = Editor->toHtml();
        PdfExporter().export_proposal(Printed, File);
        const PdfDocumentText Pdf = read_pdf(File);
        ASSERT_TRUE(Pdf.Error.isEmpty()) << Pdf.Error.toStdString();
        EXPECT_EQ(Editor->page_count(), static_cast<int>(Pdf.Pages.size()));
        // The page (from 1) that prints Text after the Contents page, or 0.
        const auto printed_page = [&Pdf](const QString& Text) {
            for (int Index = 1; Index < Pdf.Pages.size(); ++Index) {
                if (!Pdf.Pages[Index].lines_containing(Text).isEmpty()) return Index + 1;
            }
            return 0;
        };
        const auto shown_page = [&Editor](const QString& Text, bool IsHeading = false) {
            const QTextBlock Block = block_reading(*Editor->document(), Text, IsHeading);
            EXPECT_TRUE(Block.isValid()) << Text.toStdString();
            return Editor->page_of_block(Block);
        };

        const int HeadingPage = shown_page(BUDGET_HEADING, true);
        EXPECT_EQ(shown_page(BUDGET_TEXT), HeadingPage) << static_cast<int>(Wanted);
        if (Wanted == Case::HeadingAtFoot) {
            EXPECT_EQ(shown_page(VILLAGES_TEXT), HeadingPage - 1);
        }
        EXPECT_EQ(printed_page(BUDGET_HEADING), HeadingPage) << static_cast<int>(Wanted);
        for (int Row = 1; Row <= BUDGET_ROWS; ++Row) {
            const QStringList Lines = row_lines(Row);
            const int RowPage = shown_page(Lines.first());
            for (const QString& Line : Lines) {
                EXPECT_EQ(shown_page(Line), RowPage) << Line.toStdString();
                EXPECT_EQ(printed_page(Line), RowPage) << Line.toStdString();
            }
        }
    }
}

// A room opened below a block (what a streaming draft's card stands in): what follows shows
// that much lower, its sheet that much longer, a click in the room lands on the line above
// it, and the page comes back as it was when the room closes; at every zoom.
TEST(EditorRoom, TheTextAfterTheRoomMovesDownAndClicksInItLandAbove) {
    for (const int Zoom : {100, 150}) {
        auto Editor = shown_editor(1000, 700);
        Editor->setHtml(QStringLiteral(
            "<p>Executive Summary</p><p>Problem Statement</p><p style=\"page-break-before:always\">Budget</p>"));
        set_up_example_page(*Editor);
        Editor->set_zoom_percent(Zoom);
        ASSERT_EQ(Editor->page_count(), 2);
        QTextDocument* Document = Editor->document();
        const QTextCursor First(Document->firstBlock());
        const QTextCursor Second(Document->firstBlock().next());
        const QRect FirstBefore = Editor->caret_rect(First);
        const QRect SecondBefore = Editor->caret_rect(Second);
        const QRectF Sheet0 = Editor->sheet_rect(0);
        const QRectF Sheet1 = Editor->sheet_rect(1);
        const int ScrollMaximum = Editor->verticalScrollBar()->maximum();
        const QString Html = Editor->toHtml();

        QTextCursor Anchor(First);
        Anchor.movePosition(QTextCursor::EndOfBlock);
        constexpr int ROOM = 200;
        Editor->open_room(Anchor, ROOM);
        const QRect Room = Editor->room_rect();
        EXPECT_EQ(Room.height(), ROOM) << Zoom;
        EXPECT_GE(Room.top(), FirstBefore.bottom()) << Zoom;
        EXPECT_EQ(Editor->caret_rect(First), FirstBefore) << Zoom;
        EXPECT_EQ(Editor->caret_rect(Second), SecondBefore.translated(0, ROOM)) << Zoom;
        EXPECT_DOUBLE_EQ(Editor->sheet_rect(0).height(), Sheet0.height() + ROOM) << Zoom;
        EXPECT_DOUBLE_EQ(Editor->sheet_rect(1).top(), Sheet1.top() + ROOM) << Zoom;
        EXPECT_EQ(Editor->verticalScrollBar()->maximum(), ScrollMaximum + ROOM) << Zoom;
        for (const int Y : {Room.top() + 1, Room.center().y(), Room.bottom() - 1}) {
            EXPECT_EQ(Editor->cursor_at(QPoint(Room.center().x(), Y)).block(), First.block()) << Zoom << " " << Y;
        }
        const QRect SecondNow = Editor->caret_rect(Second);
        EXPECT_EQ(Editor->cursor_at(SecondNow.center() + QPoint(2, 0)).block(), Second.block()) << Zoom;
        QTest::mouseClick(Editor->viewport(), Qt::LeftButton, {}, QPoint(Room.center().x(), Room.center().y()));
        EXPECT_EQ(Editor->textCursor().block(), First.block()) << Zoom;
        EXPECT_EQ(Editor->toHtml(), Html) << "the room is no part of the document";

        Editor->close_room();
        EXPECT_TRUE(Editor->room_rect().isEmpty());
        EXPECT_EQ(Editor->caret_rect(Second), SecondBefore) << Zoom;
        EXPECT_EQ(Editor->sheet_rect(1), Sheet1) << Zoom;
        EXPECT_EQ(Editor->verticalScrollBar()->maximum(), ScrollMaximum) << Zoom;
    }
}

// A long import waiting for its sections to be written: each heading, coloured as the Word
// file's, is followed by a dozen empty answer slots, so every section opens a sheet of its
// own, and the sheets begin a fraction of a pixel down (the slots' line height is 140 % of
// the type). Where the page view puts a heading's caret (the review chips, the import's
// overlay and the scroll that keeps the caret in sight all read it) is where the sheet paints
// the heading, at every zoom.
TEST(EditorPagination, TheCaretOfAHeadingOpeningASheetIsWhereTheSheetPaintsIt) {
    QString Html;
    for (int Section = 1; Section <= 24; ++Section) {
        Html += QStringLiteral(
                    "<h1 style=\"margin-top:6px; margin-bottom:6px; line-height:140%;\"><a name=\"tm-sec-s%1\"></a>"
                    "<span style=\"font-size:16pt; font-weight:700; color:#4f81bd;\">Objective %1</span></h1>")
                    .arg(Section);
        for (int Slot = 0; Slot < 12; ++Slot) {
            Html += QStringLiteral(
                        "<p style=\"margin-top:12px; margin-bottom:12px; line-height:140%;\">"
                        "<a name=\"tm-slot-s%1-%2\"></a>\u200b</p>")
                        .arg(Section)
                        .arg(Slot);
        }
    }
    auto Editor = shown_editor(800, 500);
    set_up_example_page(*Editor);
    Editor->load_html(Html);
    QTRY_VERIFY_WITH_TIMEOUT(Editor->is_page_count_settled() && Editor->page_count() > 1, 10000);
    ASSERT_GE(Editor->page_count(), 20);
    const auto is_heading_ink = [](const QColor& Colour) {
        return Colour.blue() > 150 && Colour.red() < 120 && Colour.green() < 160;
    };
    for (const int Percent : {83, 100, 125}) {
        Editor->set_zoom_percent(Percent);
        QApplication::processEvents();
        int Misplaced = 0;
        QString First;
        for (QTextBlock Block = Editor->document()->begin(); Block.isValid(); Block = Block.next()) {
            if (Block.blockFormat().headingLevel() == 0) {
                continue;
            }
            const int Sheet = Editor->page_of_block(Block) - 1;
            QTextCursor AtEnd(Block);
            AtEnd.movePosition(QTextCursor::EndOfBlock);
            Editor->setTextCursor(AtEnd);
            Editor->ensure_caret_visible();
            QApplication::processEvents();
            const QRect Caret = Editor->caret_rect(AtEnd);
            const QRectF SheetRect = Editor->sheet_rect(Sheet);
            // The heading's ink on the row through the caret's middle, left of the caret.
            const QImage Shot = Editor->viewport()->grab().toImage();
            bool IsInkBeside = false;
            const int Row = std::clamp(Caret.center().y(), 0, Shot.height() - 1);
            for (int X = std::max(0, Caret.left() - 200); X < std::min(Caret.left(), Shot.width()) && !IsInkBeside;
                 ++X) {
                IsInkBeside = is_heading_ink(Shot.pixelColor(X, Row));
            }
            if (!SheetRect.contains(QPointF(Caret.center())) || !IsInkBeside) {
                if (++Misplaced == 1) {
                    First = Block.text() + QStringLiteral(": caret at ") + QString::number(Caret.top()) +
                            QStringLiteral(", its sheet from ") + QString::number(SheetRect.top());
                }
            }
        }
        EXPECT_EQ(Misplaced, 0) << Percent << "%, first: " << First.toStdString();
    }
}

// A pasted word of many thousand letters, words joined by no-break spaces, or tables nested
// deeper than the page lays out in time land as an import lands them: no run without a place
// to wrap longer than MAX_UNBROKEN_RUN, no table deeper than MAX_TABLE_DEPTH, every letter kept.
TEST(EditorPaste, WordsWithoutBreaksAndDeepTablesLandWhereThePageCanLayThemOut) {
    const auto longest_run = [](const QTextDocument& Document) {
        qsizetype Longest = 0;
        for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next()) {
            qsizetype Run = 0;
            for (const QChar Character : Block.text()) {
                Run = Character == QChar(0x200B) || (Character.isSpace() && Character != QChar(0x00A0)) ? 0 : Run + 1;
                Longest = std::max(Longest, Run);
            }
        }
        return Longest;
    };
    const std::function<int(const QTextFrame*)> depth = [&depth](const QTextFrame* Frame) {
        int Deepest = 0;
        for (const QTextFrame* Child : Frame->childFrames()) {
            Deepest = std::max(Deepest, depth(Child) + (qobject_cast<const QTextTable*>(Child) ? 1 : 0));
        }
        return Deepest;
    };
    QString Nested = QStringLiteral("deepest");
    for (int Level = 0; Level < 12; ++Level) {
        Nested = QStringLiteral("<table><tr><td>w</td><td>%1</td></tr></table>").arg(Nested);
    }
    const struct {
        const char* Name;
        QString Text;
        QString Html;
        qsizetype Letters;
    } Cases[] = {
        {"one long word as text", QString(30000, QLatin1Char('w')), {}, 30000},
        {"words joined by no-break spaces",
         {},
         QStringList(6000, QStringLiteral("w")).join(QStringLiteral("&nbsp;")),
         6000},
        {"tables nested deep", {}, Nested, 12},
    };
    for (const auto& Case : Cases) {
        ProposalEditor Editor;
        auto* Copied = new QMimeData;
        if (!Case.Html.isEmpty()) {
            Copied->setHtml(Case.Html);
        } else {
            Copied->setText(Case.Text);
        }
        QApplication::clipboard()->setMimeData(Copied);
        Editor.paste();
        const QTextDocument& Document = *Editor.document();
        EXPECT_LE(longest_run(Document), MAX_UNBROKEN_RUN) << Case.Name;
        EXPECT_LE(depth(Document.rootFrame()), MAX_TABLE_DEPTH) << Case.Name;
        EXPECT_EQ(Document.toPlainText().count(QLatin1Char('w')), Case.Letters) << Case.Name;
    }
}
