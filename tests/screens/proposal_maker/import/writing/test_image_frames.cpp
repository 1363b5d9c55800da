/*
 * Checks how a picture frame in a QTextEdit is found near a click, filled with a picture from disk
 * and counted in a document. Most tests share one layout: editor_with_frame puts the frame at
 * character 2, and frame_cursor selects exactly that character. A filling test first installs a
 * scripted answer for the open-file picker, then calls import_image_into_frame, and at the end
 * compares the document with the copy on disk. The copy's expected name is worked out by sha_name
 * from the chosen file's own bytes.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextImageFormat>
#include <QUrl>
#include <memory>

#include "screens/proposal_maker/import/writing/image_frames.h"
#include "services/document/import_frames.h"
#include "widgets/dialogs.h"

namespace {

// "ab", a frame of Width x Height (no size when 0), "cd": the frame is character 2.
std::unique_ptr<QTextEdit> editor_with_frame(int Width = 240, int Height = 160, const QString& Before = "ab") {
    auto Editor = std::make_unique<QTextEdit>();
    Editor->resize(700, 500);
    QTextCursor Cursor(Editor->document());
    Cursor.insertText(Before);
    QTextImageFormat Frame;
    Frame.setName(frame_data_uri());
    if (Width > 0) {
        Frame.setWidth(Width);
        Frame.setHeight(Height);
    }
    Cursor.insertImage(Frame);
    Cursor.insertText(QStringLiteral("cd"));
    // Building the text leaves undo steps behind. They are dropped so that any undo step a test
    // sees afterwards comes from the import alone.
    Editor->document()->clearUndoRedoStacks();
    // The click tests need real caret rectangles, so the editor is shown and its events are run
    // before it is handed out.
    Editor->show();
    QApplication::processEvents();
    return Editor;
}

// Writes a one-colour picture and returns its path. The bytes are PNG whatever suffix Name
// carries, so "tall.jpg" below is a PNG under a JPEG name.
QString picture_file(const QTemporaryDir& Dir, const QString& Name, QSize Size) {
    QImage Image(Size, QImage::Format_RGB32);
    Image.fill(Qt::darkCyan);
    const QString Path = Dir.filePath(Name);
    Image.save(Path, "PNG");
    return Path;
}

// The name expected for a stored copy: the first 16 hex digits of the SHA-1 of the source file's
// bytes, then the box, as in "<16 digits>-240x160.png". The same bytes in another box therefore
// get another name.
QString sha_name(const QString& Path, const QString& Box) {
    QFile File(Path);
    File.open(QIODevice::ReadOnly);
    return QString::fromLatin1(QCryptographicHash::hash(File.readAll(), QCryptographicHash::Sha1).toHex().left(16)) +
           "-" + Box + ".png";
}

// The open-file picker answers Path and records its caption and filter.
DialogHandlers picker_answering(const QString& Path, QStringList* Asked = nullptr) {
    DialogHandlers Handlers;
    // Path is captured by value, but Asked is a bare pointer, so the caller's list must outlive
    // the handlers.
    Handlers.OpenFile = [Path, Asked](QWidget*, const QString& Caption, const QString& Dir, const QString& Filter) {
        if (Asked != nullptr) {
            *Asked = {Caption, Dir, Filter};
        }
        return Path;
    };
    return Handlers;
}

// A cursor selecting the frame of editor_with_frame.
QTextCursor frame_cursor(const QTextEdit& Editor) {
    QTextCursor Frame(Editor.document());
    Frame.setPosition(2);
    Frame.setPosition(3, QTextCursor::KeepAnchor);
    return Frame;
}

QTextImageFormat image_at(const QTextEdit& Editor, int Position) {
    QTextCursor Cursor(Editor.document());
    // Without a selection, charFormat() describes the character before the cursor, so reading the
    // character at Position takes a cursor one further on.
    Cursor.setPosition(Position + 1);
    return Cursor.charFormat().toImageFormat();
}

}  // namespace

TEST(ImageFrames, TheFrameIsFoundUnderBeforeOrAfterTheClick) {
    auto Editor = editor_with_frame();
    // The caret rectangle at position 0, in front of "a" and two characters short of the frame.
    const QRect OnFrame = Editor->cursorRect(QTextCursor(Editor->document()));
    QTextCursor AtFrame(Editor->document());
    AtFrame.setPosition(2);
    // The caret before the frame stands at its left edge; four pixels to the right is inside the
    // 240 pixel wide frame.
    const QPoint FramePoint = Editor->cursorRect(AtFrame).center() + QPoint(4, 0);
    const std::optional<QTextCursor> Found = frame_image_at(*Editor, FramePoint);
    ASSERT_TRUE(Found.has_value());
    EXPECT_EQ(Found->selectionStart(), 2);
    EXPECT_EQ(Found->selectionEnd(), 3);
    EXPECT_FALSE(frame_image_at(*Editor, OnFrame.center()).has_value());  // "a": nothing within one character

    // The probes by the position the click lands on: at the frame, just after it, just before
    // it; at the very start of the document the probe before it is skipped, not wrapped.
    for (const auto& [Text, Position, IsFound] : {std::tuple{"ab", 2, true},
                                                  {"ab", 3, true},
                                                  {"ab", 1, true},
                                                  {"ab", 0, false},
                                                  {"ab", 4, false},
                                                  {"", 0, true},
                                                  {"x", 0, true}}) {
        // The frame's own position is the length of Text. With "ab" it is 2, so clicks at 1, 2 and
        // 3 find it while 0 and 4 are two away; with "x" it is 1, one after a click at 0.
        auto Probed = editor_with_frame(240, 160, Text);
        QTextCursor At(Probed->document());
        At.setPosition(Position);
        const std::optional<QTextCursor> Near = frame_image_near(At);
        EXPECT_EQ(Near.has_value(), IsFound) << Text << " " << Position;
        if (Near) {
            EXPECT_EQ(Near->selectedText().size(), 1);
            EXPECT_TRUE(is_frame_name(Near->charFormat().toImageFormat().name()));
        }
    }

    // A filled picture is no frame.
    QTextImageFormat Picture;
    Picture.setName("file:///tmp/photo.png");
    // The copied cursor still selects the frame, so inserting the picture replaces it and the same
    // point now lies on the picture.
    QTextCursor Replace = *Found;
    Replace.insertImage(Picture);
    EXPECT_FALSE(frame_image_at(*Editor, FramePoint).has_value());
}

TEST(ImageFrames, APictureFillsTheFrameCroppedAndStoredAtTwiceTheBox) {
    const QTemporaryDir Dir;
    // Neither folder of this path exists yet; the import has to create both.
    const QString Images = Dir.filePath("data/imported_images");
    const QString Wide = picture_file(Dir, "wide.png", {1000, 500});
    auto Editor = editor_with_frame();
    QStringList Asked;
    const ScopedDialogHandlers Picker(picker_answering(Wide, &Asked));

    ASSERT_TRUE(import_image_into_frame(*Editor, frame_cursor(*Editor), Images));
    EXPECT_EQ(Asked, QStringList({"Import image", "", "Images (*.png *.jpg *.jpeg)"}));
    const QString Stored = QDir(Images).filePath(sha_name(Wide, "240x160"));
    const QImage Copy(Stored);
    // The copy has twice the box's pixels, 2 x 240 by 2 x 160, while the format below keeps 240 by
    // 160, so the picture takes up the frame's space on the page. The source is 2:1 and the box
    // 3:2: at 320 high it would be 640 wide, 160 more than fits.
    EXPECT_EQ(Copy.size(), QSize(480, 320));
    const QTextImageFormat Filled = image_at(*Editor, 2);
    EXPECT_EQ(Filled.name(), QUrl::fromLocalFile(Stored).toString());
    EXPECT_EQ(Filled.width(), 240.0);
    EXPECT_EQ(Filled.height(), 160.0);
    EXPECT_EQ(Editor->toPlainText().size(), 5);  // the frame's one character, replaced

    // One undo brings the empty frame back; the copy stays.
    Editor->document()->undo();
    EXPECT_TRUE(is_frame_name(image_at(*Editor, 2).name()));
    // The history was empty before the import, so nothing left to undo means that the whole fill
    // was a single step.
    EXPECT_FALSE(Editor->document()->isUndoAvailable());
    EXPECT_TRUE(QFile::exists(Stored));

    // The same file into a frame of the same size: the same name and bytes. Into another size:
    // a copy of its own, and the first frame's picture stays as it was.
    QFile First(Stored);
    ASSERT_TRUE(First.open(QIODevice::ReadOnly));
    const QByteArray FirstBytes = First.readAll();
    First.close();
    // This works only because the undo above put the frame back at character 2.
    ASSERT_TRUE(import_image_into_frame(*Editor, frame_cursor(*Editor), Images));
    QFile Again(Stored);
    ASSERT_TRUE(Again.open(QIODevice::ReadOnly));
    EXPECT_EQ(Again.readAll(), FirstBytes);
    auto Other = editor_with_frame(300, 100);
    ASSERT_TRUE(import_image_into_frame(*Other, frame_cursor(*Other), Images));
    EXPECT_EQ(QImage(QDir(Images).filePath(sha_name(Wide, "300x100"))).size(), QSize(600, 200));
    EXPECT_EQ(QImage(Stored).size(), QSize(480, 320));
}

TEST(ImageFrames, AFrameWithoutSizeTakesTheDefaultBox) {
    const QTemporaryDir Dir;
    // The import has to read this file by its content, since its suffix does not match its bytes.
    const QString Tall = picture_file(Dir, "tall.jpg", {400, 800});
    auto Editor = editor_with_frame(0, 0);
    const ScopedDialogHandlers Picker(picker_answering(Tall));
    ASSERT_TRUE(import_image_into_frame(*Editor, frame_cursor(*Editor), Dir.filePath("images")));
    EXPECT_EQ(image_at(*Editor, 2).width(), 240.0);
    EXPECT_EQ(image_at(*Editor, 2).height(), 160.0);
    EXPECT_EQ(QImage(QDir(Dir.filePath("images")).filePath(sha_name(Tall, "240x160"))).size(), QSize(480, 320));
}

TEST(ImageFrames, NothingChangesWhenNoPictureIsChosen) {
    const QTemporaryDir Dir;
    QFile NotAPicture(Dir.filePath("notes.png"));
    ASSERT_TRUE(NotAPicture.open(QIODevice::WriteOnly));
    NotAPicture.write("not a picture");
    // Closing writes the buffered text to disk, so the import meets a file with a picture's suffix
    // and no picture in it.
    NotAPicture.close();
    // A null path stands for a cancelled picker; the other two are a file that cannot be decoded
    // and one that does not exist.
    for (const QString& Answer : {QString(), NotAPicture.fileName(), Dir.filePath("missing.png")}) {
        auto Editor = editor_with_frame();
        const QString Html = Editor->toHtml();
        const ScopedDialogHandlers Picker(picker_answering(Answer));
        QTextCursor Frame(Editor->document());
        Frame.setPosition(2);
        Frame.setPosition(3, QTextCursor::KeepAnchor);
        EXPECT_FALSE(import_image_into_frame(*Editor, frame_cursor(*Editor), Dir.filePath("images")));
        EXPECT_EQ(Editor->toHtml(), Html);
        EXPECT_FALSE(Editor->document()->isUndoAvailable());
        // The images folder must not appear either, so it may be created only once a picture has
        // been read.
        EXPECT_FALSE(QDir(Dir.filePath("images")).exists());
    }
}

TEST(ImageFrames, TheFramesOfADocumentAreCountedFromItsPictures) {
    QTextDocument Document;
    // Two frames side by side in one paragraph, one in a table cell, the writer's own
    // picture and a caption that only names a frame.
    Document.setHtml(QStringLiteral("<p>Site visit</p><p>") + frame_img_html(300, 200, QStringLiteral("2-1")) +
                     frame_img_html(300, 200, QStringLiteral("2-2")) +
                     QStringLiteral("</p><table><tr><td>Map</td><td>") +
                     frame_img_html(std::nullopt, std::nullopt, QStringLiteral("4-1")) +
                     QStringLiteral("</td></tr></table><p><img src=\"") + blank_data_uri() +
                     QStringLiteral("\" width=\"40\" height=\"40\"></p><p>tm-frame: see the annex</p>"));
    // Four pictures are in the document and three count: a frame without a size is still a frame,
    // the blank picture is not, and the caption is only text.
    EXPECT_EQ(frame_count(Document), 3);
    EXPECT_EQ(frame_count(QTextDocument()), 0);
}
