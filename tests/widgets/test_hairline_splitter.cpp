#include <gtest/gtest.h>
#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QtTest/QTest>
#include <memory>

#include "desktop/look/theme.h"
#include "widgets/hairline_splitter.h"

namespace {

// A shown splitter of the orientation with two panes; its one handle is 8 px across.
struct ShownSplitter {
    std::unique_ptr<QSplitter> Splitter;
    HairlineSplitterHandle* Handle;

    explicit ShownSplitter(Qt::Orientation Orientation = Qt::Horizontal) : Splitter(make_splitter(Orientation)) {
        Splitter->addWidget(new QWidget);
        Splitter->addWidget(new QWidget);
        Splitter->resize(Orientation == Qt::Horizontal ? QSize(400, 400) : QSize(600, 400));
        Splitter->show();
        QApplication::processEvents();
        Handle = static_cast<HairlineSplitterHandle*>(Splitter->handle(1));
    }
    void enter() const {
        QEnterEvent Event(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
        QApplication::sendEvent(Handle, &Event);
    }
    void leave() const {
        QEvent Event(QEvent::Leave);
        QApplication::sendEvent(Handle, &Event);
    }
    QImage image() const { return Handle->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

QColor token(const char* Name) {
    return QColor(COLORS[QString::fromLatin1(Name)]);
}

// Closer to the surface colour than to the accent colour, over all three channels.
bool is_nearer_surface(QRgb Pixel) {
    const QColor Colour(Pixel);
    const auto Distance = [&Colour](const QColor& Other) {
        return qAbs(Colour.red() - Other.red()) + qAbs(Colour.green() - Other.green()) +
               qAbs(Colour.blue() - Other.blue());
    };
    return Distance(token("surface")) < Distance(token("accent"));
}

}  // namespace

TEST(HairlineSplitter, DefaultsAndCursors) {
    const std::unique_ptr<QSplitter> Plain(make_splitter());
    EXPECT_EQ(Plain->orientation(), Qt::Horizontal);
    EXPECT_EQ(Plain->parent(), nullptr);
    EXPECT_EQ(Plain->handleWidth(), SPLITTER_GRAB_WIDTH_PX);
    EXPECT_TRUE(Plain->childrenCollapsible());

    ShownSplitter Horizontal;
    EXPECT_EQ(Horizontal.Handle->cursor().shape(), Qt::SplitHCursor);
    EXPECT_EQ(Horizontal.Handle->width(), SPLITTER_GRAB_WIDTH_PX);
    ShownSplitter Vertical(Qt::Vertical);
    EXPECT_EQ(Vertical.Handle->cursor().shape(), Qt::SplitVCursor);
    Vertical.Handle->setOrientation(Qt::Horizontal);
    EXPECT_EQ(Vertical.Handle->cursor().shape(), Qt::SplitHCursor);
    Horizontal.Splitter->setOrientation(Qt::Vertical);
    EXPECT_EQ(Horizontal.Handle->cursor().shape(), Qt::SplitVCursor);
}

// A drag that began on the handle keeps it active after the pointer leaves, until a
// button comes up; a right press is no drag.
TEST(HairlineSplitter, ActiveWhileHoveredOrDragged) {
    ShownSplitter Shown;
    EXPECT_FALSE(Shown.Handle->is_active());
    QTest::mousePress(Shown.Handle, Qt::RightButton, {}, QPoint(4, 200));
    EXPECT_FALSE(Shown.Handle->is_active());
    QTest::mouseRelease(Shown.Handle, Qt::RightButton, {}, QPoint(4, 200));

    Shown.enter();
    Shown.enter();
    EXPECT_TRUE(Shown.Handle->is_active());
    QTest::mousePress(Shown.Handle, Qt::LeftButton, {}, QPoint(4, 200));
    Shown.leave();
    EXPECT_TRUE(Shown.Handle->is_active());
    // The drag still reaches the base handle: the splitter moves.
    const int Before = Shown.Splitter->sizes().at(0);
    QTest::mouseMove(Shown.Handle, QPoint(54, 200));
    QTest::mouseRelease(Shown.Handle, Qt::LeftButton, {}, QPoint(54, 200));
    EXPECT_FALSE(Shown.Handle->is_active());
    EXPECT_GT(Shown.Splitter->sizes().at(0), Before);
}

// Idle: a one-pixel line centred on the 8 px handle, which antialiasing spreads over the
// two middle columns at half strength. Active: a three-pixel accent line and three
// rings of the grip, 7 px apart around mid-length, that stand out of the line. The rest
// of the grab zone shows what lies behind the handle.
TEST(HairlineSplitter, PaintsTheLineAndTheGrip) {
    ShownSplitter Shown;
    ASSERT_EQ(Shown.Handle->size(), QSize(8, 400));
    const QImage Idle = Shown.image();
    const QRgb Behind = Idle.pixel(0, 0);
    for (int X : {3, 4}) {
        EXPECT_NE(Idle.pixel(X, 100), Behind) << X;
        EXPECT_NE(Idle.pixel(X, 100), token("border").rgb()) << X;
        EXPECT_EQ(Idle.pixel(X, 100), Idle.pixel(X, 200)) << "no grip while idle";
    }
    for (int X : {1, 2, 5, 6}) {
        EXPECT_EQ(Idle.pixel(X, 200), Behind) << X;
    }

    Shown.enter();
    const QImage Active = Shown.image();
    EXPECT_EQ(Active.pixel(3, 100), token("accent").rgb());
    EXPECT_EQ(Active.pixel(4, 100), token("accent").rgb());
    EXPECT_EQ(Active.pixel(1, 100), Behind);
    EXPECT_EQ(Active.pixel(6, 100), Behind);
    for (int Centre : {193, 200, 207}) {
        // The ring reaches a pixel beyond each side of the line, the centre is surface.
        EXPECT_NE(Active.pixel(1, Centre), Behind) << Centre;
        EXPECT_NE(Active.pixel(6, Centre), Behind) << Centre;
        EXPECT_TRUE(is_nearer_surface(Active.pixel(4, Centre))) << Centre;
    }
    EXPECT_EQ(Active.pixel(4, 203), token("accent").rgb());

    ShownSplitter Vertical(Qt::Vertical);
    ASSERT_EQ(Vertical.Handle->size(), QSize(600, 8));
    Vertical.enter();
    const QImage Across = Vertical.image();
    EXPECT_EQ(Across.pixel(100, 3), token("accent").rgb());
    EXPECT_EQ(Across.pixel(100, 6), Behind);
    for (int Centre : {293, 300, 307}) {
        EXPECT_NE(Across.pixel(Centre, 6), Behind) << Centre;
        EXPECT_TRUE(is_nearer_surface(Across.pixel(Centre, 4))) << Centre;
    }
}
