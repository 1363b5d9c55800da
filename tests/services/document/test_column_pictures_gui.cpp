#include <gtest/gtest.h>
#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QThread>
#include <QUrl>
#include <memory>
#include <thread>

#include "services/document/column_pictures.h"

namespace {

// A document laid out at a fixed width, its root frame's margins set as the page view sets
// them: a column of 600 - 40 - 60 = 500 px.
void set_column(QTextDocument& Document, double PageWidth) {
    Document.setTextWidth(PageWidth);
    QTextFrameFormat Root = Document.rootFrame()->frameFormat();
    Root.setLeftMargin(40);
    Root.setRightMargin(60);
    Document.rootFrame()->setFrameFormat(Root);
}

// The picture of a block of its own as the layout places it: its line's width and height.
QSizeF laid_out_picture(const QTextDocument& Document, int BlockNumber) {
    const QTextBlock Block = Document.findBlockByNumber(BlockNumber);
    Document.documentLayout()->blockBoundingRect(Block);
    const QTextLine Line = Block.layout()->lineAt(0);
    return {Line.naturalTextWidth(), Line.ascent()};
}

}  // namespace

// A picture wider than the column is laid out at the column's width in its own proportions,
// one stored without a height (drawn from its image's shape) too, one inserted afterwards too,
// and again when the column narrows; one within the column keeps its size. The formats, and
// with them the stored HTML, keep the drawn sizes.
TEST(ColumnPictures, WidePicturesAreLaidOutAtTheColumnWidthAndKeepTheirStoredSize) {
    QTextDocument Document;
    const QString Chart = QStringLiteral("file:///pictures/chart.png");
    QImage Image(80, 40, QImage::Format_RGB32);
    Image.fill(Qt::darkCyan);
    Document.addResource(QTextDocument::ImageResource, QUrl(Chart), Image);
    Document.setHtml(QStringLiteral("<p><img src=\"%1\" width=\"800\" height=\"200\"></p>"
                                    "<p><img src=\"%1\" width=\"1000\"></p>"
                                    "<p><img src=\"%1\" width=\"300\" height=\"100\"></p>")
                         .arg(Chart));
    set_column(Document, 600);
    // Laid out once before, as a document read for the page view is.
    Document.documentLayout()->documentSize();
    show_pictures_within_column(Document);
    show_pictures_within_column(Document);
    QTextCursor End(&Document);
    End.movePosition(QTextCursor::End);
    End.insertBlock();
    QTextImageFormat Inserted;
    Inserted.setName(Chart);
    Inserted.setWidth(700);
    Inserted.setHeight(350);
    End.insertImage(Inserted);

    ASSERT_DOUBLE_EQ(layout_column_width(Document), 500.0);
    struct Case {
        const char* Name;
        QSizeF Shown;
    };
    const Case Cases[] = {
        {"wider than the column", {500, 125}},
        {"stored without a height", {500, 250}},
        {"within the column", {300, 100}},
        {"inserted afterwards", {500, 250}},
    };
    for (int Index = 0; Index < 4; ++Index) {
        const QSizeF Shown = laid_out_picture(Document, Index);
        EXPECT_NEAR(Shown.width(), Cases[Index].Shown.width(), 0.5) << Cases[Index].Name;
        EXPECT_NEAR(Shown.height(), Cases[Index].Shown.height(), 0.5) << Cases[Index].Name;
    }
    const QString Html = Document.toHtml();
    EXPECT_TRUE(Html.contains(QStringLiteral("width=\"800\" height=\"200\""))) << Html.toStdString();
    EXPECT_TRUE(Html.contains(QStringLiteral("width=\"1000\""))) << Html.toStdString();
    EXPECT_TRUE(Html.contains(QStringLiteral("width=\"700\" height=\"350\""))) << Html.toStdString();

    set_column(Document, 400);
    EXPECT_NEAR(laid_out_picture(Document, 0).width(), 300, 0.5);
    EXPECT_NEAR(laid_out_picture(Document, 2).width(), 300, 0.5);
}

// Put within the column on the thread that read it, a document keeps its pictures so once it
// is pulled to the thread that shows it, and showing it there finds it done.
TEST(ColumnPictures, PicturesPutWithinTheColumnWhileReadingStaySoWhereTheTextIsShown) {
    const QString Chart = QStringLiteral("file:///pictures/chart.png");
    std::unique_ptr<QTextDocument> Read;
    std::thread Reader([&] {
        Read = std::make_unique<QTextDocument>();
        QImage Image(80, 40, QImage::Format_RGB32);
        Image.fill(Qt::darkCyan);
        Read->addResource(QTextDocument::ImageResource, QUrl(Chart), Image);
        Read->setHtml(QStringLiteral("<p><img src=\"%1\" width=\"800\" height=\"200\"></p>").arg(Chart));
        show_pictures_within_column(*Read);
        Read->moveToThread(nullptr);
    });
    Reader.join();
    Read->moveToThread(QThread::currentThread());
    QAbstractTextDocumentLayout* Layout = Read->documentLayout();
    QObject* Handler = dynamic_cast<QObject*>(Layout->handlerForObject(QTextFormat::ImageObject));
    ASSERT_NE(Handler, nullptr);
    EXPECT_EQ(Handler->thread(), QThread::currentThread());
    show_pictures_within_column(*Read);
    EXPECT_EQ(dynamic_cast<QObject*>(Layout->handlerForObject(QTextFormat::ImageObject)), Handler);
    set_column(*Read, 600);
    const QSizeF Shown = laid_out_picture(*Read, 0);
    EXPECT_NEAR(Shown.width(), 500, 0.5);
    EXPECT_NEAR(Shown.height(), 125, 0.5);
}
