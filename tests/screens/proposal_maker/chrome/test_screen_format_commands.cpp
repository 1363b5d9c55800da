// The ribbon's formatting and insert commands on the proposal editor's document.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QTextTable>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "screens/proposal_maker/chrome/format_commands.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/screen.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/proposal_maker_probe.h"
#include "tests/support/proposal_maker_screen_test.h"
#include "widgets/dialogs.h"

namespace {

// These cases press the ribbon's real buttons on a live proposal screen and then read the editor's
// QTextDocument to see what the command did. A case normally loads its own content with setHtml,
// sets the caret or selection with place(), clicks a tool by object name, and checks formats
// through format_at() or the document's blocks. The order matters, because the commands work on
// the editor's own cursor and new content makes earlier positions and block handles stale. Cases
// whose command opens a dialog install ScopedDialogHandlers before the click, so that the dialog
// is answered in code. Picture copies and saves finish later, so those cases wait with qWaitFor,
// which keeps the event loop turning.
class FormatCommandsTest : public ProposalMakerScreenTest {
protected:
    // The base fixture must be set up before make_screen() is called. Googletest builds a new
    // fixture for each test, so no case sees another's screen.
    void SetUp() override {
        ProposalMakerScreenTest::SetUp();
        _maker = make_screen();
    }

    QTextDocument* document() const { return maker_editor(_maker)->document(); }

    // Puts the caret at Position, or selects from Anchor to Position.
    void place(int Position, std::optional<int> Anchor = std::nullopt) {
        // The first setPosition puts anchor and caret together, and the second moves only the
        // caret. Without an Anchor both calls use the same position, so nothing is selected. The
        // caret comes first in the arguments: place(0, 5) selects five characters backwards and
        // leaves the caret at 0, which matters to commands that look at the caret.
        QTextCursor Cursor(document());
        Cursor.setPosition(Anchor.value_or(Position));
        Cursor.setPosition(Position, QTextCursor::KeepAnchor);
        maker_editor(_maker)->setTextCursor(Cursor);
    }

    // Clicks the ribbon's tool of that object name.
    void click(const char* Tool) const {
        // A failed ASSERT here returns from click() only; the calling test goes on to its own
        // checks. QPushButton::click() does nothing on a disabled button, so a tool must be
        // enabled for its command to run.
        QPushButton* Button = maker_widget(_maker, Tool);
        ASSERT_NE(Button, nullptr) << Tool;
        Button->click();
    }

    // A cursor without a selection reports the format of the character before it, except at the
    // start of a block. To read the character at index n, pass n + 1: format_at(4) reads index 3.
    // The font control tests have a helper of the same name that adds the one itself.
    QTextCharFormat format_at(int Position) const {
        QTextCursor Cursor(document());
        Cursor.setPosition(Position);
        return Cursor.charFormat();
    }

    // Borrowed from the base fixture, which holds the screen; null until SetUp has run.
    ProposalMakerScreen* _maker = nullptr;
};

}  // namespace

TEST_F(FormatCommandsTest, BoldItalicUnderlineFlipByTheCharacterAtTheCaret) {
    struct Case {
        const char* Name;
        QString Html;
        int Anchor;
        int Position;
        const char* Tool;
        int CheckPosition;  // a character inside the changed range
        std::function<bool(const QTextCharFormat&)> Expected;
    };
    // Weight is captured by value because the returned predicate is called long after weight_is
    // has returned.
    const auto weight_is = [](int Weight) {
        return [Weight](const QTextCharFormat& Format) { return Format.fontWeight() == Weight; };
    };
    // The two "plai<b>n</b>" cases have the same text and the same selected range and differ only
    // in direction. With the caret at 5 the character beside it is the bold "n", so Bold switches
    // off; with the caret at 0 it is the plain "p", so Bold switches on.
    const Case Cases[] = {
        {"semi-bold counts as not bold", QStringLiteral("<p><span style=\"font-weight:600\">semi</span></p>"), 0, 4,
         "RibbonBold", 2, weight_is(QFont::Bold)},
        {"extra-bold counts as bold", QStringLiteral("<p><span style=\"font-weight:800\">heavy</span></p>"), 0, 5,
         "RibbonBold", 2, weight_is(QFont::Normal)},
        {"forward selection ending bold turns all plain", QStringLiteral("<p>plai<b>n</b></p>"), 0, 5, "RibbonBold", 2,
         weight_is(QFont::Normal)},
        {"backward selection starting plain turns all bold", QStringLiteral("<p>plai<b>n</b></p>"), 5, 0, "RibbonBold",
         4, weight_is(QFont::Bold)},
        {"italic", QStringLiteral("<p>word</p>"), 0, 4, "RibbonItalic", 1,
         [](const QTextCharFormat& Format) { return Format.fontItalic(); }},
        {"underline off", QStringLiteral("<p><u>word</u></p>"), 0, 4, "RibbonUnderline", 1,
         [](const QTextCharFormat& Format) { return !Format.fontUnderline(); }},
    };
    for (const Case& Each : Cases) {
        maker_editor(_maker)->setHtml(Each.Html);
        // The table lists the anchor first, while place() takes the caret first.
        place(Each.Position, Each.Anchor);
        click(Each.Tool);
        // The added one makes format_at read the character at CheckPosition itself: 2 is read with
        // the cursor at 3.
        EXPECT_TRUE(Each.Expected(format_at(Each.CheckPosition + 1))) << Each.Name;
    }

    // Caret inside a bold word: the text typed next is plain, the word stays bold.
    maker_editor(_maker)->setHtml(QStringLiteral("<p><b>strong</b></p>"));
    // With no selection inside the word, the click changes only the format that the next typed
    // text will take.
    place(3);
    click("RibbonBold");
    // textCursor() returns a copy that carries the pending format, so inserting through it behaves
    // like typing. The "x" lands at index 3 of "strxong": format_at(4) reads it, and format_at(3)
    // reads the bold "r" before it.
    maker_editor(_maker)->textCursor().insertText(QStringLiteral("x"));
    EXPECT_EQ(format_at(4).fontWeight(), QFont::Normal);
    EXPECT_EQ(format_at(3).fontWeight(), QFont::Bold);
    EXPECT_EQ(document()->toPlainText(), QStringLiteral("strxong"));
}

TEST_F(FormatCommandsTest, HeadingsTakeTheirLevelAndExactPointSize) {
    // The second paragraph carries a size adjustment, which would override a point size.
    maker_editor(_maker)->setHtml(QStringLiteral("<p>Intro line</p><p>Our approach</p><p>Next one</p>"));
    {
        // A cursor made from a block stands at its start, so moving to the end of the block with
        // the anchor kept selects the whole paragraph.
        QTextCursor Second(document()->findBlockByNumber(1));
        Second.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        QTextCharFormat Adjusted;
        Adjusted.setProperty(QTextFormat::FontSizeAdjustment, 1);
        Second.mergeCharFormat(Adjusted);
    }
    // Only a caret is placed, yet the heading must format the whole paragraph, which the loop
    // below checks at both ends.
    place(document()->findBlockByNumber(1).position() + 3);
    click("RibbonHeading2");
    const QTextBlock Heading = document()->findBlockByNumber(1);
    EXPECT_EQ(Heading.blockFormat().headingLevel(), 2);
    EXPECT_EQ(document()->findBlockByNumber(0).blockFormat().headingLevel(), 0) << "the paragraph above stays";
    EXPECT_EQ(document()->findBlockByNumber(2).blockFormat().headingLevel(), 0);
    // "Our approach" has 12 characters, so offset 1 reads the first and offset 12 the last.
    for (const int Offset : {1, 12}) {
        const QTextCharFormat Format = format_at(Heading.position() + Offset);
        EXPECT_EQ(Format.fontWeight(), QFont::Bold);
        EXPECT_EQ(Format.fontPointSize(), 16.0);
        // The adjustment has to be removed, not just set beside the new size, or the text would
        // not be drawn at 16 points.
        EXPECT_FALSE(Format.hasProperty(QTextFormat::FontSizeAdjustment));
    }

    // H1 over the end of one paragraph and the start of the next: both become level 1,
    // only the selected characters grow.
    maker_editor(_maker)->setHtml(QStringLiteral("<p>first part</p><p>second part</p>"));
    // "first part" fills positions 0 to 9 and its paragraph break is at 10, so the second block
    // starts at 11. The caret goes to 17, after "second", and the anchor to 6, before "part".
    place(document()->findBlockByNumber(1).position() + 6, 6);  // "part" .. "second"
    click("RibbonHeading1");
    EXPECT_EQ(document()->findBlockByNumber(0).blockFormat().headingLevel(), 1);
    EXPECT_EQ(document()->findBlockByNumber(1).blockFormat().headingLevel(), 1);
    // This reads the "a" of the selected "part". The two checks after it read the "r" of "first"
    // and the "a" of the second paragraph's "part", both outside the selection.
    EXPECT_EQ(format_at(8).fontPointSize(), 20.0);
    EXPECT_NE(format_at(3).fontPointSize(), 20.0);
    EXPECT_NE(format_at(document()->findBlockByNumber(1).position() + 9).fontPointSize(), 20.0);

    maker_editor(_maker)->setHtml(QStringLiteral("<p>third</p>"));
    place(2);
    click("RibbonHeading3");
    EXPECT_EQ(format_at(2).fontPointSize(), 13.0);
    EXPECT_EQ(document()->firstBlock().blockFormat().headingLevel(), 3);
}

TEST_F(FormatCommandsTest, AlignmentCarriesTheCaretParagraphsPropertiesAndListsAlwaysStartNew) {
    maker_editor(_maker)->setHtml(QStringLiteral("<h2>Goal</h2><p>Body text</p>"));
    // Selected from the body back up into the heading: the caret ends in the heading.
    place(2, document()->lastBlock().position() + 4);
    click("RibbonAlignCenter");
    // The mask leaves only the horizontal bits, so a vertical flag in the alignment cannot upset
    // the comparison.
    EXPECT_EQ(document()->lastBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // The body paragraph becomes level 2 as well, because the block properties of the caret's
    // paragraph are carried to every selected paragraph, not the alignment alone.
    EXPECT_EQ(document()->lastBlock().blockFormat().headingLevel(), 2);

    maker_editor(_maker)->setHtml(QStringLiteral("<p>alone</p><p>other</p>"));
    // With a caret and no selection, only the caret's own paragraph may change.
    place(2);
    click("RibbonAlignRight");
    EXPECT_EQ(document()->firstBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_NE(document()->lastBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);

    maker_editor(_maker)->setHtml(QStringLiteral("<ul><li>one</li><li>two</li></ul>"));
    const QTextList* Bullets = document()->firstBlock().textList();
    ASSERT_NE(Bullets, nullptr);
    // The caret is in the second item only, so the first must stay in its bulleted list while the
    // second moves to a list of its own.
    place(document()->lastBlock().position() + 1);
    click("RibbonNumberedList");
    const QTextList* Numbered = document()->lastBlock().textList();
    ASSERT_NE(Numbered, nullptr);
    // The lists are compared as objects: restyling the shared list would number both items and
    // fail here.
    EXPECT_NE(Numbered, document()->firstBlock().textList());
    EXPECT_EQ(Numbered->format().style(), QTextListFormat::ListDecimal);
    EXPECT_EQ(document()->firstBlock().textList()->format().style(), QTextListFormat::ListDisc);
}

TEST_F(FormatCommandsTest, TablesAskRowsThenColumnsWithinTheirBounds) {
    struct Case {
        const char* Name;
        std::optional<int> Rows;     // none: cancelled
        std::optional<int> Columns;  // none: cancelled
        int ExpectedRows;
        int ExpectedColumns;
    };
    // Expected counts of 0 mean that no table may appear. In "beyond the bounds" the handler asks
    // for 21 rows and 11 columns, and the dialog's own range holds them to 20 and 10.
    const Case Cases[] = {
        {"defaults", 3, 3, 3, 3},
        {"beyond the bounds", 21, 11, 20, 10},
        {"rows cancelled", std::nullopt, 3, 0, 0},
        {"columns cancelled", 4, std::nullopt, 0, 0},
    };
    for (const Case& Each : Cases) {
        maker_editor(_maker)->setHtml(QStringLiteral("<p>Before</p>"));
        QStringList Asked;
        // The handler answers the dialogs in place of a user. It holds Asked and Each by reference
        // and lasts for one turn of the loop, so each case starts with an empty list of questions.
        ScopedDialogHandlers Answers({.Exec = [&](QDialog& Dialog) {
            auto& Input = dynamic_cast<QInputDialog&>(Dialog);
            // The value is noted before the handler changes it, so what is recorded is the default
            // the dialog offered.
            Asked.append(Input.windowTitle() + QLatin1Char(' ') + Input.labelText() + QLatin1Char(' ') +
                         QString::number(Input.intValue()));
            // The question has just been appended, so a size of 1 means that the rows are being
            // asked; the next question is for the columns.
            const std::optional<int> Answer = Asked.size() == 1 ? Each.Rows : Each.Columns;
            if (!Answer) {
                return int(QDialog::Rejected);
            }
            Input.setIntValue(*Answer);
            return int(QDialog::Accepted);
        }});
        place(6);
        // Reached by the keys, as a keyboard user reaches the ribbon's tools.
        maker_widget(_maker, "RibbonInsertTable")->setFocus();
        click("RibbonInsertTable");
        QTextTable* Table = nullptr;
        // currentTable() is null for a block outside any table, so the scan ends at the first
        // table found or leaves Table null at the end of the document.
        for (QTextBlock Block = document()->begin(); Block.isValid() && !Table; Block = Block.next()) {
            Table = QTextCursor(Block).currentTable();
        }
        // The rows question comes up in every case, cancelled ones included, so first() has an
        // entry whenever the command opened its dialog.
        EXPECT_EQ(Asked.first(), QStringLiteral("Insert Table Rows: 3")) << Each.Name;
        if (Each.ExpectedRows == 0) {
            EXPECT_EQ(Table, nullptr) << Each.Name;
            continue;
        }
        // This stops the test before the pointer is used in the checks that follow.
        ASSERT_NE(Table, nullptr) << Each.Name;
        EXPECT_EQ(Asked.value(1), QStringLiteral("Insert Table Columns: 3")) << Each.Name;
        EXPECT_EQ(Table->rows(), Each.ExpectedRows) << Each.Name;
        EXPECT_EQ(Table->columns(), Each.ExpectedColumns) << Each.Name;
        // The writer goes on typing in the table's first cell, as in a word processor.
        EXPECT_EQ(maker_editor(_maker)->textCursor().position(), Table->cellAt(0, 0).firstCursorPosition().position())
            << Each.Name;
        EXPECT_EQ(maker_editor(_maker)->window()->focusWidget(), maker_editor(_maker)) << Each.Name;
        EXPECT_EQ(Table->format().border(), 1.0);
        EXPECT_EQ(Table->format().cellPadding(), 4.0);
        // As in a word processor, a new table spans the text width in equal columns, on the
        // page as in the exports that read its widths.
        EXPECT_EQ(Table->format().width(), QTextLength(QTextLength::PercentageLength, 100)) << Each.Name;
        const QList<QTextLength> Widths = Table->format().columnWidthConstraints();
        ASSERT_EQ(Widths.size(), Each.ExpectedColumns) << Each.Name;
        for (const QTextLength& Width : Widths) {
            EXPECT_EQ(Width.type(), QTextLength::PercentageLength) << Each.Name;
            // The widths are percentages: three columns get about 33.33 each.
            EXPECT_NEAR(Width.rawValue(), 100.0 / Each.ExpectedColumns, 0.01) << Each.Name;
        }
        QAbstractTextDocumentLayout* Layout = document()->documentLayout();
        // The room for text is the page's text width less the root frame's padding on both sides
        // and its left and right margins.
        const qreal TextWidth = document()->textWidth() - 2 * document()->rootFrame()->frameFormat().padding() -
                                document()->rootFrame()->frameFormat().leftMargin() -
                                document()->rootFrame()->frameFormat().rightMargin();
        EXPECT_GT(Layout->frameBoundingRect(Table).width(), 0.95 * TextWidth) << Each.Name;
        // The width of the first block in a top-row cell stands for the width of its column; equal
        // columns may differ by up to 2 pixels after layout.
        const auto cell_width = [Table, Layout](int Column) {
            return Layout->blockBoundingRect(Table->cellAt(0, Column).firstCursorPosition().block()).width();
        };
        for (int Column = 1; Column < Each.ExpectedColumns; ++Column) {
            EXPECT_NEAR(cell_width(Column), cell_width(0), 2.0) << Each.Name;
        }
    }
}

TEST_F(FormatCommandsTest, APictureIsCopiedIntoTheDataFolderAndOutlivesTheChosenFile) {
    // The spaces in the folder and file name are deliberate test data: the copy's name must have
    // none, and the document must not mention this folder.
    const QString Chosen = home() + QStringLiteral("/My Pictures/well opening.png");
    QDir().mkpath(home() + QStringLiteral("/My Pictures"));
    QImage Picture(800, 400, QImage::Format_RGB32);
    Picture.fill(Qt::darkCyan);
    ASSERT_TRUE(Picture.save(Chosen));

    QString Asked;
    // The file handler reads this by reference, so assigning to it later changes what the next
    // file dialog returns without installing new handlers.
    QString Answer = Chosen;
    QStringList Boxes;
    QString Offered;
    ScopedDialogHandlers Answers({.Exec =
                                      [&](QDialog& Dialog) {
                                          Boxes.append(Dialog.windowTitle());
                                          if (auto* Input = qobject_cast<QInputDialog*>(&Dialog)) {
                                              // The offered text is read before it is overwritten;
                                              // the two are checked separately as Offered and Alt.
                                              Offered = Input->textValue();
                                              Input->setTextValue(QStringLiteral("Villagers at the new well"));
                                          }
                                          return int(QDialog::Accepted);
                                      },
                                  .OpenFile =
                                      [&](QWidget*, const QString& Caption, const QString&, const QString& Filter) {
                                          Asked = Caption + QStringLiteral(" | ") + Filter;
                                          return Answer;
                                      }});
    maker_editor(_maker)->setHtml(QStringLiteral("<p>Photo: </p>"));
    place(7);
    maker_widget(_maker, "RibbonInsertImage")->setFocus();
    click("RibbonInsertImage");
    EXPECT_EQ(Asked, QStringLiteral("Insert Image | Images (*.png *.jpg *.jpeg *.gif)"));
    // The keys go back to the page while the picture is copied.
    EXPECT_EQ(maker_editor(_maker)->window()->focusWidget(), maker_editor(_maker));
    // The copy is made on a worker; the picture lands, and its description is asked, after.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Boxes.contains(PICTURE_DESCRIPTION_TITLE); }, 10000));

    const QString Html = maker_editor(_maker)->toHtml();
    const QString Folder = home() + QStringLiteral("/Tallowmere_Data/imported_images");
    const QStringList Copies = QDir(Folder).entryList(QDir::Files);
    // This must hold before Copies.first() is used below, and it also shows that one insertion
    // makes one copy.
    ASSERT_EQ(Copies.size(), 1);
    EXPECT_TRUE(Copies.first().endsWith(QStringLiteral(".png")));
    EXPECT_FALSE(Copies.first().contains(QLatin1Char(' ')));
    EXPECT_TRUE(Html.contains(QUrl::fromLocalFile(QDir(Folder).filePath(Copies.first())).toString()));
    EXPECT_FALSE(Html.contains(QStringLiteral("My Pictures")));
    // The picture is 800 pixels wide in its file, but the page shows it at a width of 400.
    EXPECT_TRUE(Html.contains(QStringLiteral("width=\"400\""))) << Html.toStdString();
    // Its alt text, which the exports carry as the picture's description, is offered for
    // editing as the file's name, and is what the writer made of it.
    QString Alt;
    for (QTextBlock Block = maker_editor(_maker)->document()->begin(); Block.isValid(); Block = Block.next()) {
        // A picture in a document is a character with an image format, so it is found by walking
        // the text fragments of every block.
        for (auto Fragment = Block.begin(); !Fragment.atEnd(); ++Fragment) {
            if (Fragment.fragment().charFormat().isImageFormat()) {
                Alt = Fragment.fragment().charFormat().stringProperty(QTextFormat::ImageAltText);
            }
        }
    }
    EXPECT_EQ(Offered, QStringLiteral("well opening"));
    EXPECT_EQ(Alt, QStringLiteral("Villagers at the new well"));

    // The chosen file goes away; the document's copy stays.
    ASSERT_TRUE(QFile::remove(Chosen));
    EXPECT_FALSE(QImage(QDir(Folder).filePath(Copies.first())).isNull());

    // Cancelled, or a file that is no longer there: nothing is inserted.
    const QString Before = document()->toPlainText();
    // The empty string stands for a cancelled file dialog; Chosen was deleted above, so it names a
    // file that no longer exists.
    for (const QString& Each : {QString(), Chosen}) {
        Answer = Each;
        click("RibbonInsertImage");
    }
    // The first box was the description asked for the successful insertion. Cancelling adds none
    // and the missing file adds one, which makes two.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Boxes.size() == 2; }, 10000));
    EXPECT_EQ(document()->toPlainText(), Before);
    EXPECT_EQ(Boxes, (QStringList{PICTURE_DESCRIPTION_TITLE, QStringLiteral("Insert Image")}));
}

// A photo far larger than a page shows is kept scaled to MAX_PICTURE_SIDE_PX, and the writer
// is told; a file that is no picture is refused in words, and nothing is inserted.
TEST_F(FormatCommandsTest, ALargePhotoIsKeptScaledAndAFileThatIsNoPictureIsRefused) {
    QDir().mkpath(home() + QStringLiteral("/My Pictures"));
    const QString Wide = home() + QStringLiteral("/My Pictures/drone view.png");
    // Scaling the longer side from 6000 to 4000 takes the shorter one from 30 to 20, so the
    // proportions come out in whole pixels.
    QImage Picture(6000, 30, QImage::Format_RGB32);
    Picture.fill(Qt::darkGreen);
    ASSERT_TRUE(Picture.save(Wide));
    // The name ends in .png but the content is plain text, so the refusal has to come from reading
    // the file and not from its extension.
    const QString Notes = home() + QStringLiteral("/My Pictures/notes.png");
    QFile Text(Notes);
    ASSERT_TRUE(Text.open(QIODevice::WriteOnly));
    Text.write("Meeting notes, not a picture.");
    Text.close();

    const struct {
        QString Chosen;
        QString Box;
        QSize Kept;
    } Cases[] = {
        {Wide,
         QStringLiteral("The picture is 6000 \u00D7 30 pixels, far more than a page shows: the document keeps a copy "
                        "of 4000 \u00D7 20 pixels. Your file is not changed."),
         QSize(4000, 20)},
        {Notes, QStringLiteral("\u201Cnotes.png\u201D is not a picture: choose a PNG, JPEG or GIF file."), QSize()},
    };
    for (const auto& Case : Cases) {
        QStringList Boxes;
        ScopedDialogHandlers Answers(
            {.Exec =
                 [&](QDialog& Dialog) {
                     // Only message boxes are recorded. The description dialog also passes through
                     // this handler and is accepted without being noted.
                     if (const auto* Box = qobject_cast<QMessageBox*>(&Dialog)) {
                         Boxes.append(Box->text());
                     }
                     return int(QDialog::Accepted);
                 },
             .OpenFile = [&](QWidget*, const QString&, const QString&, const QString&) { return Case.Chosen; }});
        maker_editor(_maker)->setHtml(QStringLiteral("<p>Photo: </p>"));
        place(7);
        click("RibbonInsertImage");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Boxes.isEmpty(); }, 10000)) << Case.Chosen.toStdString();
        EXPECT_EQ(Boxes, QStringList{Case.Box}) << Case.Chosen.toStdString();
        // Stays an invalid QSize when the document holds no picture, which is what the refused
        // file's case expects.
        QSize Kept;
        for (QTextBlock Block = document()->begin(); Block.isValid(); Block = Block.next()) {
            for (auto Fragment = Block.begin(); !Fragment.atEnd(); ++Fragment) {
                if (Fragment.fragment().charFormat().isImageFormat()) {
                    // The image's name is a file URL. Loading that file gives the size of the
                    // stored copy, which can differ from the size shown on the page.
                    Kept = QImage(QUrl(Fragment.fragment().charFormat().toImageFormat().name()).toLocalFile()).size();
                }
            }
        }
        EXPECT_EQ(Kept, Case.Kept) << Case.Chosen.toStdString();
    }
}

// The copy of an inserted picture (a large photo decoded and scaled) is made off the GUI
// thread: while it is made the page takes the writer's keys, and the picture then lands at the
// place chosen (after what was typed there), in one undo step with its description.
TEST_F(FormatCommandsTest, APicturesCopyIsMadeOffTheGuiThreadWhileThePageGoesOn) {
    QDir().mkpath(home() + QStringLiteral("/My Pictures"));
    const QString Wide = home() + QStringLiteral("/My Pictures/drone view.png");
    QImage Picture(6000, 30, QImage::Format_RGB32);
    Picture.fill(Qt::darkGreen);
    ASSERT_TRUE(Picture.save(Wide));
    // The copy waits, on whatever thread makes it, until the writer has typed.
    std::atomic<bool> IsTyped = false;
    // Atomic because the copying thread writes it and the test's thread reads it.
    std::atomic<QThread*> CopiedOn = nullptr;
    set_picture_copy_hook_for_tests([&] {
        CopiedOn = QThread::currentThread();
        // The wait applies only off the GUI thread. If the copy ran on the GUI thread, waiting
        // would block the very code that sets IsTyped and the test would hang; this way it goes on
        // and the thread check below fails instead.
        while (!IsTyped && QThread::currentThread() != qApp->thread()) {
            QThread::msleep(5);
        }
    });
    QStringList Boxes;
    ScopedDialogHandlers Answers(
        {.Exec =
             [&](QDialog& Dialog) {
                 Boxes.append(Dialog.windowTitle());
                 if (auto* Input = qobject_cast<QInputDialog*>(&Dialog)) {
                     Input->setTextValue(QStringLiteral("The valley from above"));
                 }
                 return int(QDialog::Accepted);
             },
         .OpenFile = [&](QWidget*, const QString&, const QString&, const QString&) { return Wide; }});
    maker_editor(_maker)->setHtml(QStringLiteral("<p>Photo: </p>"));
    place(7);
    click("RibbonInsertImage");
    // The command has returned and nothing has landed yet: the page goes on.
    EXPECT_EQ(document()->toPlainText(), QStringLiteral("Photo: "));
    // The hook still holds the copy back here, so these keys reach the page before the picture can
    // land.
    QTest::keyClicks(maker_editor(_maker), QStringLiteral("Dawn"));
    EXPECT_EQ(document()->toPlainText(), QStringLiteral("Photo: Dawn"));
    IsTyped = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return Boxes.contains(PICTURE_DESCRIPTION_TITLE); }, 10000));
    // The hook refers to local variables of this test, so it is cleared while they still exist.
    set_picture_copy_hook_for_tests({});
    EXPECT_NE(CopiedOn.load(), nullptr);
    // Together with the null check, this shows that the hook ran and that it ran on another
    // thread.
    EXPECT_NE(CopiedOn.load(), qApp->thread());
    // At the place chosen, after what was typed there meanwhile.
    EXPECT_EQ(document()->toPlainText(), QStringLiteral("Photo: Dawn\uFFFC"));
    QTextCursor Landed(document());
    // "Photo: Dawn" has 11 characters, so the picture is at index 11 and a cursor at 12 reads its
    // format.
    Landed.setPosition(12);
    EXPECT_EQ(Landed.charFormat().stringProperty(QTextFormat::ImageAltText), QStringLiteral("The valley from above"));
    // The picture and its description go in one step, the words typed meanwhile stay.
    document()->undo();
    // A single undo has to take away both picture and alt text. Had the description been a step of
    // its own, the picture character would still be here.
    EXPECT_EQ(document()->toPlainText(), QStringLiteral("Photo: Dawn"));
}

TEST_F(FormatCommandsTest, ARibbonChangeOfAnOpenProposalReachesTheStore) {
    _maker->open_blank_proposal();
    const OpenProposal& Open = ProposalMakerProbe::open(_maker);
    maker_editor(_maker)->setPlainText(QStringLiteral("Plain"));
    // Setting the text is itself a change, so the test waits until the proposal is no longer
    // marked as changed. Otherwise the check after the click could pass because of this earlier
    // edit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Open.is_changed(); }, 10000));
    place(5, 0);
    click("RibbonHeading1");
    // Checked straight after the click, before the event loop runs again and a save could clear
    // the mark.
    EXPECT_TRUE(Open.is_changed());
    // Each call fetches the proposal from the store again, so the wait below sees a save as soon
    // as it is written. The tag is matched without its closing bracket because attributes may
    // follow it.
    const auto stored_heading = [&] {
        const std::optional<Proposal> Stored = ProposalMakerProbe::services(_maker).Proposals.get_by_id(*Open.id());
        return Stored && Stored->ContentHtml.contains(QStringLiteral("<h1"));
    };
    EXPECT_TRUE(QTest::qWaitFor(stored_heading, 10000));
}
