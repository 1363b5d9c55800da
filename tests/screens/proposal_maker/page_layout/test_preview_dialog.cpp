// The print preview: its size against the parent window and the screen, the copy it shows
// in the printed type with Contents numbers of its own, the writer's document left exactly
// as it was, a viewer that takes no input and raises no requests, and the ribbon's
// "Preview" on the proposal maker.
#include <gtest/gtest.h>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <optional>

#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/editor/editor_view.h"
#include "screens/proposal_maker/page_layout/preview_dialog.h"
#include "screens/proposal_maker/screen.h"
#include "services/document/print_layout.h"
#include "services/document/template_document.h"
#include "services/exporters/pdf_exporter.h"
#include "services/visuals/document_visuals.h"
#include "storage/repositories/proposal_repository.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/proposal_in_editor.h"
#include "tests/support/proposal_maker_screen_test.h"
#include "tests/support/temp_home.h"
#include "tests/support/visual_specs.h"
#include "widgets/dialogs.h"

namespace {

// The sheet's width is written out here and not taken from preview_sheet_width_px(), so the sizes
// expected below do not move along with that function.
constexpr int SHEET = 794;

// ---- Sizes --------------------------------------------------------------------------------

TEST(PreviewSize, OneSheetAt100PercentIs794Pixels) {
    EXPECT_EQ(preview_sheet_width_px(), SHEET);
}

TEST(PreviewSize, FirstSizeFollowsTheParentWindowAndItsScreen) {
    // A made-up width for what surrounds the page, the scroll bar and the frame. The size
    // functions work on plain numbers, so these tests need no window: 794 + 15 gives the 809 px of
    // a full sheet.
    constexpr int CHROME = 15;
    struct Case {
        const char* Name;
        std::optional<PreviewParentWindow> Window;
        QSize Expected;
    };
    // A window is given as its height and the width of its screen. The height is 80% of the
    // window's, cut to whole pixels and at least 400: 450 gives 360, raised to 400. The width is
    // capped at the screen less 32, but the minimum of 480 wins over the cap: a 500 px screen
    // gives 468, raised to 480.
    const Case Cases[] = {
        {"1000 px window on a 1440 px screen", PreviewParentWindow{1000, 1440}, {SHEET + CHROME, 800}},
        {"450 px window: the minimum height", PreviewParentWindow{450, 1440}, {SHEET + CHROME, 400}},
        {"901 px window: 720.8 truncated", PreviewParentWindow{901, 1440}, {SHEET + CHROME, 720}},
        {"700 px screen: capped 32 px inside it", PreviewParentWindow{1000, 700}, {668, 800}},
        {"500 px screen: raised to the minimum width", PreviewParentWindow{1000, 500}, {480, 800}},
        {"no parent, or one not shown", std::nullopt, {SHEET + CHROME, 600}},
        {"parent window on no screen: no cap", PreviewParentWindow{1000, std::nullopt}, {SHEET + CHROME, 800}},
    };
    for (const Case& Row : Cases) {
        EXPECT_EQ(preview_initial_size(SHEET, CHROME, Row.Window), Row.Expected) << Row.Name;
    }
}

// The function takes what surrounds the pane as dialog width less pane width and adds one sheet to
// it. No value means that the dialog keeps the width it has.
TEST(PreviewSize, ShowFitsThePaneToOneSheetWhereTheScreenAllows) {
    struct Case {
        const char* Name;
        int DialogWidth;
        int PaneWidth;
        std::optional<int> ScreenWidth;
        std::optional<int> Expected;
    };
    // In the second row 800 - 785 leaves 15, so 794 + 15 asks for 809. That may equal the screen's
    // width but not exceed it, as on the 700 px screen. In the row below the minimum, 500 - 900
    // leaves -400 and asks for 394, less than the minimum of 480, so nothing is changed.
    const Case Cases[] = {
        {"already one sheet", 809, 794, 1440, std::nullopt},
        {"estimate short: widened", 800, 785, 1440, 809},
        {"estimate wide: narrowed", 900, 885, 1440, 809},
        {"a whole sheet needs more than the screen", 668, 653, 700, std::nullopt},
        {"exactly the screen's width", 700, 685, 809, 809},
        {"below the minimum width", 500, 900, 1440, std::nullopt},
        {"dialog on no screen", 600, 585, std::nullopt, 809},
    };
    for (const Case& Row : Cases) {
        EXPECT_EQ(preview_width_matching_sheet(Row.DialogWidth, Row.PaneWidth, SHEET, Row.ScreenWidth), Row.Expected)
            << Row.Name;
    }
}

// ---- The copy ----------------------------------------------------------------------------

TEST(BuildPreviewDocument, CopiesFormatsFontsAndResourcesWithoutFlagOrHistory) {
    QTextDocument Source;
    Source.setHtml(QStringLiteral("<h1>Heading</h1><table><tr><td>cell</td></tr></table><p>Body</p>"));
    QTextFrameFormat Root = Source.rootFrame()->frameFormat();
    // The margin, page size and font are set to chosen values, so that a copy left with a new
    // document's settings would fail the checks below.
    Root.setLeftMargin(71.0);
    Source.rootFrame()->setFrameFormat(Root);
    Source.setPageSize(QSizeF(794, 1149));
    Source.setDefaultFont(QFont(QStringLiteral("Georgia"), 12));
    QImage Pasted(4, 3, QImage::Format_RGB32);
    // The HTML carries an image's name and not its pixels. A picture held under a name that is no
    // file has to be copied as a resource, or the copy could not show it.
    Source.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("pasted-1")), Pasted);
    // The source must carry the flag at this point, or the copy's clear flag below would prove
    // nothing.
    ASSERT_TRUE(Source.isModified());
    const QString SourceHtml = Source.toHtml();

    auto Owner = std::make_unique<QObject>();
    // A QPointer turns null when its object is destroyed. That is how the test sees, further down,
    // that the copy went with its owner.
    QPointer<QTextDocument> Owned = build_preview_document(Source, Proposal(), Owner.get());
    EXPECT_EQ(Owned->parent(), Owner.get());
    // The text is the source's; its type is the print's.
    EXPECT_EQ(Owned->toPlainText(), Source.toPlainText());
    // Compared with the HTML taken before the call, so a change made on the source and not on the
    // copy would show.
    EXPECT_EQ(Source.toHtml(), SourceHtml);
    EXPECT_FALSE(Owned->isModified());
    EXPECT_FALSE(Owned->isUndoAvailable());
    EXPECT_EQ(Owned->rootFrame()->frameFormat().leftMargin(), 71.0);
    EXPECT_EQ(Owned->pageSize(), QSizeF(794, 1149));
    EXPECT_EQ(Owned->defaultFont().family(), QStringLiteral("Georgia"));
    EXPECT_FALSE(Owned->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("pasted-1"))).isNull());
    EXPECT_TRUE(Source.isModified());

    Owner.reset();
    EXPECT_TRUE(Owned.isNull());
    // Without an owner the copy has no parent and belongs to the caller, who has to delete it.
    const std::unique_ptr<QTextDocument> Unowned(build_preview_document(Source, Proposal()));
    EXPECT_EQ(Unowned->parent(), nullptr);
}

// ---- The dialog ---------------------------------------------------------------------------

const QChar ZERO_WIDTH_SPACE(0x200B);

// words(3) gives "word word word"; the blank after the last word is trimmed.
QString words(int Count) {
    return QStringLiteral("word ").repeated(Count).trimmed();
}

// The break is part of the heading's own style, so the heading opens a new sheet and no empty
// paragraph is left on the one before.
QString page_break_heading(const QString& Text) {
    return QStringLiteral("<h1 style=\"page-break-before:always\">") + Text + QStringLiteral("</h1>");
}

// A cover, then the Contents page listing Alpha, Beta and a section since deleted, with
// Alpha on the same sheet, then Beta on the sheet after.
QString contents_proposal_html() {
    // "Gone" has a row in the table but no heading in the text. It stands for a section deleted
    // after the Contents was made.
    return QStringLiteral("<p>Clean Water for Twelve Villages</p>") + page_break_heading(CONTENTS_HEADING) +
           contents_table_html({QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gone")}) +
           QStringLiteral("<h1>Alpha</h1><p>") + words(40) + QStringLiteral("</p>") +
           page_break_heading(QStringLiteral("Beta")) + QStringLiteral("<p>") + words(40) + QStringLiteral("</p>");
}

// The number cell of every row of the document's first table, without zero-width spaces.
QStringList contents_numbers(QTextDocument& Document) {
    QStringList Numbers;
    // A table is a kind of frame in Qt's text documents, so the cast picks the tables out of the
    // root's child frames. Without a table the list stays empty.
    for (QTextFrame* Frame : Document.rootFrame()->childFrames()) {
        if (auto* Table = qobject_cast<QTextTable*>(Frame)) {
            for (int Row = 0; Row < Table->rows(); ++Row) {
                const QTextTableCell Cell = Table->cellAt(Row, Table->columns() - 1);
                QTextCursor Text(&Document);
                // The first call places the cursor at the start of the cell and the second extends
                // the selection to its end, so only this cell's text is read. An empty cell adds
                // an empty string and keeps its place in the list.
                Text.setPosition(Cell.firstPosition());
                Text.setPosition(Cell.lastPosition(), QTextCursor::KeepAnchor);
                Numbers.append(Text.selectedText().remove(ZERO_WIDTH_SPACE));
            }
            // Only the first table counts, so a table further down in a section's text would not
            // add its rows.
            break;
        }
    }
    return Numbers;
}

// What a writer's document is, as far as the preview may never change it.
struct WriterState {
    QString Html;
    // Counted apart from the HTML, because an edit that leaves the text looking the same would
    // still add a step to the writer's undo history.
    int UndoSteps = 0;
    bool IsModified = false;
    QFont DefaultFont;

    explicit WriterState(const QTextDocument& Document)
        : Html(Document.toHtml()),
          UndoSteps(Document.availableUndoSteps()),
          IsModified(Document.isModified()),
          DefaultFont(Document.defaultFont()) {}
    // The defaulted comparison covers every field, so one added later is compared without further
    // work.
    bool operator==(const WriterState&) const = default;
};

// The writer's own document with Html and one typed edit: an undo history and a modified flag.
void write(QTextDocument& Document, const QString& Html) {
    Document.setHtml(Html);
    // The history is emptied after loading, so the insertion below is the one step the last check
    // expects.
    Document.clearUndoRedoStacks();
    QTextCursor Typing(&Document);
    Typing.movePosition(QTextCursor::End);
    Typing.insertText(QStringLiteral(" and more"));
    // These macros need a function that returns void, and a failed one leaves this helper while
    // the calling test goes on.
    ASSERT_TRUE(Document.isModified());
    ASSERT_EQ(Document.availableUndoSteps(), 1);
}

Proposal plain_proposal() {
    Proposal Record;
    Record.Title = QStringLiteral("Clean Water for Twelve Villages");
    return Record;
}

// The pages of Record's PDF export.
int pdf_page_count(const Proposal& Record) {
    // The folder is removed with everything in it when the function returns, so the file is read
    // before that.
    QTemporaryDir Folder;
    const QString Path = Folder.filePath(QStringLiteral("proposal.pdf"));
    // The export is given the record alone and no editor document. A test that compares its pages
    // with the preview puts the same HTML into ContentHtml and into the writer's document.
    PdfExporter().export_proposal(Record, Path);
    QFile Pdf(Path);
    if (!Pdf.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no PDF written";
        return 0;
    }
    // Latin-1 maps each byte to one character, so the binary parts of the file pass through
    // without decoding errors.
    const QString Bytes = QString::fromLatin1(Pdf.readAll());
    // Each page is an object of type /Page, while the tree that holds them has type /Pages. The
    // lookahead keeps the tree's nodes out of the count.
    return static_cast<int>(Bytes.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)"))));
}

std::unique_ptr<PreviewDialog> shown_preview(const Proposal& Record, const QTextDocument& Source,
                                             QWidget* Parent = nullptr) {
    auto Dialog = std::make_unique<PreviewDialog>(Record, Source, Parent);
    Dialog->show();
    // Showing the dialog leaves resize and layout events behind. They are handled here, so that a
    // test reads the final sizes.
    QApplication::processEvents();
    return Dialog;
}

TEST(PreviewDialog, ShowsTheFixtureAsTheEditorPaginatesItAndLeavesTheWritersDocumentAlone) {
    Proposal Record = proposal_fixture::five_page_proposal(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
    Record.ThemeName = QStringLiteral("Modern Blue");
    ProposalEditor Writer;
    proposal_fixture::open_in_editor(Writer, Record);
    QTextCursor Typing(Writer.document());
    Typing.movePosition(QTextCursor::End);
    // An edit made after loading. The text comparison below holds only if the preview is built
    // from the document as it now stands in the editor.
    Typing.insertText(QStringLiteral(" and more"));
    const WriterState Before(*Writer.document());

    auto Dialog = shown_preview(Record, *Writer.document());
    EditorView& View = Dialog->viewer();
    QTextEdit* Viewer = &View.text_view();
    EXPECT_EQ(Dialog->windowTitle(), QStringLiteral("\U0001F441 Preview \u00B7 Modern Blue"));
    EXPECT_EQ(Dialog->minimumSize(), QSize(PREVIEW_MIN_WIDTH_PX, PREVIEW_MIN_HEIGHT_PX));
    EXPECT_EQ(Dialog->height(), PREVIEW_DEFAULT_HEIGHT_PX);
    EXPECT_EQ(Viewer->viewport()->width(), SHEET);
    // The pane is exactly one sheet wide, so there is nothing to scroll to sideways.
    EXPECT_EQ(Viewer->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(Viewer->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(Viewer->isReadOnly());
    EXPECT_FALSE(View.is_ghost_text_enabled());

    // A copy owned by the dialog, in the theme's body font at the printed size, paginated as
    // the writer's page view paginates the original.
    QTextDocument* Copy = Viewer->document();
    EXPECT_NE(Copy, Writer.document());
    EXPECT_EQ(Copy->parent(), Dialog.get());
    EXPECT_EQ(Copy->toPlainText(), Writer.document()->toPlainText());
    EXPECT_EQ(Copy->defaultFont().family(), QStringLiteral("Arial"));
    EXPECT_EQ(Copy->defaultFont().pointSizeF(), BODY_POINT_SIZE);
    // The editor's count is brought to its end before it is read, so that two finished counts are
    // compared.
    Writer.finish_page_count();
    EXPECT_EQ(Dialog->page_count(), Writer.page_count());
    EXPECT_EQ(View.cover_page_count(), 1);
    ASSERT_NE(View.editor().header_footer_proposal(), nullptr);
    // The page view holds the address of the caller's record, not of a copy.
    EXPECT_EQ(View.editor().header_footer_proposal(), &Record);

    // Painting is forced while the dialog is alive, so the comparison at the end covers drawing
    // the pages as well as building them.
    Viewer->viewport()->repaint();
    // The dialog and its copy are destroyed before the comparison, so closing the preview is
    // covered too.
    Dialog.reset();
    EXPECT_TRUE(WriterState(*Writer.document()) == Before);
}

TEST(PreviewDialog, ContentsNumbersAreCountedOnTheCopyAfterTheCoverAndNeverReachTheWriter) {
    QTextDocument Writer;
    write(Writer, contents_proposal_html());
    const WriterState Before(Writer);
    // The writer's rows must start without numbers, or numbers found in the copy could have been
    // copied with the text.
    ASSERT_EQ(contents_numbers(Writer), QStringList({"", "", ""}));

    Proposal Record = plain_proposal();
    // The PDF export reads the record, so it gets the same HTML as the writer's document, without
    // the words typed at the end.
    Record.ContentHtml = contents_proposal_html();
    auto Dialog = shown_preview(Record, Writer);
    QTextDocument& Copy = *Dialog->viewer().text_view().document();
    // As printed, the Contents has a page of its own, Alpha starts the next and Beta the one
    // after; the deleted section's row is left empty.
    EXPECT_EQ(contents_numbers(Copy), QStringList({"2", "3", ""}));
    // The page count does include the cover, so it is 4 where the last section's number is 3.
    EXPECT_EQ(Dialog->page_count(), 4);
    EXPECT_EQ(Dialog->page_count(), pdf_page_count(Record));
    EXPECT_TRUE(WriterState(Writer) == Before);
    EXPECT_EQ(contents_numbers(Writer), QStringList({"", "", ""}));

    // A hand resize only centres the sheet again (or lets a narrow pane scroll sideways):
    // the lines, and so the numbers, stay.
    const int Chrome = Dialog->viewer().text_view().verticalScrollBar()->sizeHint().width() +
                       2 * Dialog->viewer().text_view().frameWidth();
    // One width with room to spare and one too narrow for a sheet: at 1000 the pane stays at 794,
    // at 600 it shrinks to 600 less the chrome.
    for (const int Width : {1000, 600}) {
        Dialog->resize(Width, Dialog->height());
        QApplication::processEvents();
        EXPECT_EQ(Dialog->viewer().text_view().viewport()->width(), std::min(SHEET, Width - Chrome)) << Width;
        EXPECT_EQ(contents_numbers(Copy), QStringList({"2", "3", ""})) << Width;
    }
    Dialog.reset();
    EXPECT_TRUE(WriterState(Writer) == Before);
}

TEST(PreviewDialog, ShowFitsAnOverEstimatedWidthToOneSheet) {
    QTextDocument Writer;
    Writer.setHtml(QStringLiteral("<p>Body</p>"));
    const Proposal Record = plain_proposal();
    PreviewDialog Dialog(Record, Writer);
    // A style whose scroll bar turns out narrower than the first size allowed for.
    QTextEdit* Viewer = &Dialog.viewer().text_view();
    // The style is changed between construction and showing, so the width chosen first is out of
    // date when the dialog appears. It is appended, which keeps the viewer's own style in force.
    Viewer->setStyleSheet(Viewer->styleSheet() + QStringLiteral("QScrollBar:vertical{width:4px;}"));
    // The first width must be too large here, or the narrowing would not be tested.
    ASSERT_GT(Dialog.width(), SHEET + 4);
    Dialog.show();
    QApplication::processEvents();
    // 794 + 4 leaves nothing for a frame: the sheet and the scroll bar take the whole width.
    EXPECT_EQ(Dialog.width(), SHEET + 4);
    EXPECT_EQ(Viewer->viewport()->width(), SHEET);
}

TEST(PreviewDialog, PageCountIncludesTheCover) {
    // In the second row the paragraph before the first break fills the cover's sheet, and three
    // headings with a break each open three more: 1 + 3 = 4.
    struct Case {
        const char* Name;
        QString Html;
        int Pages;
    };
    const Case Cases[] = {
        {"one page", QStringLiteral("<p>") + words(50) + QStringLiteral("</p>"), 1},
        {"a cover and three body pages",
         QStringLiteral("<p>Cover</p>") + page_break_heading(QStringLiteral("One")) +
             page_break_heading(QStringLiteral("Two")) + page_break_heading(QStringLiteral("Three")),
         4},
    };
    const Proposal Record = plain_proposal();
    for (const Case& Row : Cases) {
        QTextDocument Writer;
        Writer.setHtml(Row.Html);
        PreviewDialog Dialog(Record, Writer);
        // The dialog is not shown here, so the count has to be complete once the constructor
        // returns.
        EXPECT_EQ(Dialog.page_count(), Row.Pages) << Row.Name;
    }
}

TEST(PreviewDialog, MarginsStripsAndAnUnknownThemeComeFromTheRecord) {
    QTextDocument Writer;
    Writer.setHtml(QStringLiteral("<p>Body</p>"));
    Proposal Record = plain_proposal();
    // No theme has this name. The checks below expect the title to keep it and the font to fall
    // back to that of Classic.
    Record.ThemeName = QStringLiteral("Neon");
    Record.MarginTopCm = 3.0;
    Record.MarginBottomCm = 2.0;
    Record.MarginLeftCm = 2.5;
    Record.MarginRightCm = 1.5;
    // The strips' heights are in points, 72 to the inch, and the page is laid out at 96 pixels to
    // the inch. A strip of 36 pt would take 48 px.
    const double PtToPx = 96.0 / 72.0;
    // Each row pairs the strip settings with the margins they lead to. A footer text of blanks
    // alone counts as no footer, while page numbers bring a footer strip even without a text.
    struct Case {
        const char* Name;
        QString HeaderText;
        QString FooterText;
        bool ShowPageNumbers;
        double TopPx;
        double BottomPx;
    };
    // The bottom margin of the page view's frame also holds the gutter between sheets.
    const Case Cases[] = {
        {"no strips: the full page less the margins", QString(), QStringLiteral("  "), false, 3.0 * DOCUMENT_PX_PER_CM,
         2.0 * DOCUMENT_PX_PER_CM + PAGE_GAP_PX},
        {"header and page numbers", QStringLiteral("{title}"), QString(), true,
         3.0 * DOCUMENT_PX_PER_CM + HEADER_HEIGHT_PT * PtToPx,
         2.0 * DOCUMENT_PX_PER_CM + FOOTER_HEIGHT_PT * PtToPx + PAGE_GAP_PX},
    };
    for (const Case& Row : Cases) {
        Record.HeaderText = Row.HeaderText;
        Record.FooterText = Row.FooterText;
        Record.ShowPageNumbers = Row.ShowPageNumbers;
        // The record is changed before the dialog is built, so each row gets a new dialog and a
        // new layout.
        PreviewDialog Dialog(Record, Writer);
        const QTextFrameFormat Frame = Dialog.viewer().text_view().document()->rootFrame()->frameFormat();
        // A strip's height is added to the margin and not taken out of it, so the text moves down
        // when a header appears.
        EXPECT_NEAR(Frame.topMargin(), Row.TopPx, 0.01) << Row.Name;
        EXPECT_NEAR(Frame.bottomMargin(), Row.BottomPx, 0.01) << Row.Name;
        // The left margin is rounded to a whole pixel while the text width is rounded down. For
        // the text that is 21 - 2.5 - 1.5 = 17 cm in pixels, less the fraction.
        EXPECT_NEAR(Frame.leftMargin(), std::round(2.5 * DOCUMENT_PX_PER_CM), 0.01) << Row.Name;
        // The text is as wide as on paper, a whole pixel; the right margin takes the rest.
        EXPECT_NEAR(Dialog.viewer().text_view().document()->textWidth() - Frame.leftMargin() - Frame.rightMargin(),
                    std::floor((21.0 - 2.5 - 1.5) * DOCUMENT_PX_PER_CM), 0.01)
            << Row.Name;
        // The title keeps the stored name; the type is the default theme's.
        EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("\U0001F441 Preview \u00B7 Neon")) << Row.Name;
        EXPECT_EQ(Dialog.viewer().text_view().document()->defaultFont().family(),
                  theme_for(QStringLiteral("Classic")).BodyFontFamily)
            << Row.Name;
    }
}

TEST(PreviewDialog, SizeFollowsAVisibleParentWindow) {
    QWidget Window;
    // The height is chosen so that 80% is no whole number: 720.8, which is cut to 720. The
    // window's width plays no part in the checks; the dialog's width depends on the screen.
    Window.resize(700, 901);
    QTextDocument Writer;
    Writer.setHtml(QStringLiteral("<p>Body</p>"));
    const Proposal Record = plain_proposal();
    {
        // Not shown yet: the parent counts as none.
        PreviewDialog Dialog(Record, Writer, &Window);
        EXPECT_EQ(Dialog.height(), PREVIEW_DEFAULT_HEIGHT_PX);
    }
    // From here on the window counts as a parent to measure by, so the second dialog gets another
    // height than the first.
    Window.show();
    QApplication::processEvents();
    PreviewDialog Dialog(Record, Writer, &Window);
    EXPECT_EQ(Dialog.height(), 720);
    const int Chrome = Dialog.viewer().text_view().verticalScrollBar()->sizeHint().width() +
                       2 * Dialog.viewer().text_view().frameWidth();
    const int ScreenWidth = Window.screen()->availableGeometry().width();
    // The same rule as in the size tests, worked out from the screen the test happens to run on:
    // one sheet with its chrome, at most the screen less 32, at least the minimum.
    EXPECT_EQ(Dialog.width(), std::max(std::min(SHEET + Chrome, ScreenWidth - 32), PREVIEW_MIN_WIDTH_PX));
}

// ---- Nothing in the preview acts ------------------------------------------------------------

class PreviewInputTest : public TempHomeTest {};

TEST_F(PreviewInputTest, TypingPastingAndDoubleClicksChangeNothingAndRaiseNoRequests) {
    const VisualSpec Chart = visual_specs::typical(VISUAL_BAR);
    const auto [ChartId, ChartPath] = VisualStore().render(Chart, visual_specs::test_theme());
    QTextDocument Writer;
    write(Writer, QStringLiteral("<p>Opening paragraph</p>") + visual_image_html(ChartPath, Chart) +
                      QStringLiteral("<p>Closing paragraph</p>"));
    // A picture the document holds as a resource of its own, as pasted pictures are.
    QImage Pasted(40, 30, QImage::Format_RGB32);
    Pasted.fill(Qt::red);
    Writer.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("pasted-1")), Pasted);
    const WriterState Before(Writer);

    Proposal Record = plain_proposal();
    // A header text gives the sheets a header strip, which the double-click further down needs as
    // its target.
    Record.HeaderText = QStringLiteral("{title}");
    auto Dialog = shown_preview(Record, Writer);
    EditorView& View = Dialog->viewer();
    QTextEdit* Viewer = &View.text_view();
    QTextDocument& Copy = *Viewer->document();
    // Taken before the input, so that the copy is compared with itself and not with the writer's
    // text.
    const QString Text = Copy.toPlainText();
    // Whoever would connect to the viewer's requests hears none.
    int HeaderRequests = 0;
    int VisualRequests = 0;
    int ActionRequests = 0;
    QObject Listener;
    // The callbacks refer to the counters, which are declared before Listener and so outlive it.
    View.when_header_footer_edit_requested(&Listener, [&HeaderRequests] { ++HeaderRequests; });
    View.when_visual_edit_requested(&Listener, [&VisualRequests](int, const QString&) { ++VisualRequests; });
    View.when_selection_action_requested(&Listener, [&ActionRequests](const QString&) { ++ActionRequests; });

    // The charts and pictures show in the copy as in the writer's editor.
    const auto Pictures = image_positions(Copy);
    // The pasted picture is held as a resource but not placed in the text, so the chart is the one
    // image found. The assertion also guards the calls of first() below.
    ASSERT_EQ(Pictures.size(), 1);
    EXPECT_FALSE(Copy.resource(QTextDocument::ImageResource, QUrl(Pictures.first().second)).value<QPixmap>().isNull());
    EXPECT_FALSE(Copy.resource(QTextDocument::ImageResource, QUrl(QStringLiteral("pasted-1"))).isNull());

    Viewer->setFocus();
    QTest::keyClicks(Viewer, QStringLiteral("typed"));
    for (const Qt::Key Key : {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Return}) {
        QTest::keyClick(Viewer, Key);
    }
    // The clipboard is given a known text, so that the paste has something to insert if the viewer
    // accepted it.
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    QTest::keyClick(Viewer, Qt::Key_V, Qt::ControlModifier);
    // Everything is selected first, since cutting without a selection would change nothing even in
    // an editable view.
    QTest::keyClick(Viewer, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(Viewer, Qt::Key_X, Qt::ControlModifier);

    // A double-click on the header strip of the first sheet, then on the chart.
    const QRectF Sheet = View.editor().sheet_rect(0);
    // Half a centimetre below the top edge, in the middle of the sheet, is within the header
    // strip.
    const QPoint OnHeader(static_cast<int>(Sheet.center().x()),
                          static_cast<int>(Sheet.top() + 0.5 * DOCUMENT_PX_PER_CM));
    QTest::mouseDClick(Viewer->viewport(), Qt::LeftButton, Qt::NoModifier, OnHeader);
    QTextCursor OnChart(&Copy);
    // The caret stands at the left edge of the chart, so a point 10 px to its right lies on the
    // picture.
    OnChart.setPosition(Pictures.first().first);
    QTest::mouseDClick(Viewer->viewport(), Qt::LeftButton, Qt::NoModifier,
                       View.caret_rect(OnChart).center() + QPoint(10, 0));
    // Events still waiting are handled before the counters are read, so a request raised late
    // would be counted as well.
    QApplication::processEvents();

    EXPECT_EQ(Copy.toPlainText(), Text);
    EXPECT_EQ(HeaderRequests, 0);
    EXPECT_EQ(VisualRequests, 0);
    EXPECT_EQ(ActionRequests, 0);
    Dialog.reset();
    EXPECT_TRUE(WriterState(Writer) == Before);
}

// ---- The ribbon's Preview ----------------------------------------------------------------

class PreviewCommandTest : public ProposalMakerScreenTest {
protected:
    // Clicks "Preview"; every dialog it runs is kept in _shown (its class name, and for a
    // preview what its viewer showed and its parent) and closed at once.
    void click_preview() {
        // While the handler is in place, a dialog that the screen runs goes to this function and
        // does not wait for a person. The click therefore returns at once.
        DialogHandlers Handlers;
        Handlers.Exec = [this](QDialog& Dialog) {
            // The class name comes from the object itself, so a preview and a message box can be
            // told apart in the list. A message box adds a second entry with its title and text.
            _shown.append(QString::fromLatin1(Dialog.metaObject()->className()));
            if (auto* Box = qobject_cast<QMessageBox*>(&Dialog)) {
                _shown.append(Box->windowTitle() + QStringLiteral(": ") + Box->text());
            }
            if (auto* Preview = qobject_cast<PreviewDialog*>(&Dialog)) {
                // The handler stands in for running the dialog, which would have shown it. It is
                // shown here, so that text and pages are read as the reader would see them.
                Preview->show();
                QApplication::processEvents();
                // Read while the dialog is still there, since the caller may destroy it once this
                // function returns.
                _preview_text = Preview->viewer().text_view().document()->toPlainText();
                _preview_parent = Preview->parentWidget();
                _preview_pages = Preview->page_count();
            }
            return static_cast<int>(QDialog::Rejected);
        };
        // The handlers apply as long as Scope lives, which has to include the click below.
        const ScopedDialogHandlers Scope(Handlers);
        QPushButton* Button = maker_widget(_screen.get(), "RibbonPreview");
        // The button is enabled with or without a proposal, so having nothing open is met with a
        // message and not with a dead button.
        ASSERT_TRUE(Button->isEnabled());
        EXPECT_EQ(Button->toolTip(), QStringLiteral("Read the proposal as printed pages"));
        Button->click();
    }

    QStringList _shown;
    QString _preview_text;
    // Stays null until a preview has run. It is compared as an address and not used to reach the
    // widget.
    QWidget* _preview_parent = nullptr;
    int _preview_pages = 0;
};

TEST_F(PreviewCommandTest, WithNothingOpenTheWriterIsToldAndNoPreviewOpens) {
    make_screen();
    click_preview();
    // The whole list is compared, so a preview opened after the message would fail the test as an
    // extra entry.
    EXPECT_EQ(_shown, QStringList({"QMessageBox", "No Proposal Open: Open or start a proposal first."}));
}

TEST_F(PreviewCommandTest, OpensOverTheScreenOnACopyAndLeavesTheEditorsHistory) {
    Proposal Record = proposal_fixture::five_page_proposal(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
    // Saved first, because the screen opens the proposal by the id that saving returns.
    const qint64 Id = ProposalRepository().save(Record);
    make_screen();
    ASSERT_TRUE(_screen->open_saved_proposal(static_cast<int>(Id)));
    ProposalEditor* Editor = maker_editor(_screen.get());
    Editor->finish_page_count();
    QTextCursor Typing(Editor->document());
    Typing.movePosition(QTextCursor::End);
    Typing.insertText(QStringLiteral(" and more"));
    // Taken after the typing, so the state to keep includes the undo step that the insertion made.
    const WriterState Before(*Editor->document());

    click_preview();
    // A single entry means that no message box came before or after the preview.
    EXPECT_EQ(_shown, QStringList({"PreviewDialog"}));
    EXPECT_EQ(_preview_parent, _screen.get());
    EXPECT_EQ(_preview_text, Editor->document()->toPlainText());
    // The dialog's own count, read by the handler while it was shown, has to agree with the
    // editor's.
    EXPECT_EQ(_preview_pages, Editor->page_count());
    EXPECT_TRUE(WriterState(*Editor->document()) == Before);
}

}  // namespace

// The reader pages through the preview with the keyboard: Page Down and Space move the view
// down, Page Up and Home back.
TEST_F(PreviewInputTest, PageDownAndSpaceMoveThroughTheSheets) {
    QTextDocument Writer;
    // Three breaks make four sheets, more than the pane can show at once, so there is something to
    // scroll.
    Writer.setHtml(QStringLiteral("<p>Cover</p>") + page_break_heading(QStringLiteral("One")) +
                   page_break_heading(QStringLiteral("Two")) + page_break_heading(QStringLiteral("Three")));
    auto Dialog = shown_preview(plain_proposal(), Writer);
    QTextEdit* Viewer = &Dialog->viewer().text_view();
    QScrollBar* Bar = Viewer->verticalScrollBar();
    // With nothing to scroll the keys could not move the view, and the checks below would fail for
    // another reason.
    ASSERT_GT(Bar->maximum(), 0);
    EXPECT_EQ(Bar->value(), 0);
    QTest::keyClick(Viewer, Qt::Key_PageDown);
    const int AfterPageDown = Bar->value();
    EXPECT_GT(AfterPageDown, 0);
    // Space scrolls by a page because the viewer is read-only; in an editable view it would type a
    // blank.
    QTest::keyClick(Viewer, Qt::Key_Space);
    EXPECT_GT(Bar->value(), AfterPageDown);
    QTest::keyClick(Viewer, Qt::Key_PageUp);
    // The exact positions depend on the pane's height, so the check sets a bound: after Page Up
    // the view is less than one page step below where Page Down had left it.
    EXPECT_LT(Bar->value(), AfterPageDown + Bar->pageStep());
}

// The preview is the print: a template's guide lines are not on it, and it has the pages the
// PDF export prints.
TEST(PreviewDialog, ShowsThePagesThePdfPrints) {
    // Two paragraphs before the first break make the cover.
    QString Html = QStringLiteral("<p align=\"center\">Clean Water for Twelve Villages</p><p>Asha Foundation</p>");
    // Each section starts on a new sheet and holds a guide line and 9 paragraphs of 120 words,
    // 1080 words in all, so that its length also counts and not just the breaks.
    for (int Section = 1; Section <= 4; ++Section) {
        Html += QStringLiteral("<h1 style=\"page-break-before:always;\">Section %1</h1>").arg(Section) +
                QStringLiteral("<p>") + TEMPLATE_GUIDE_PREFIX +
                QStringLiteral(" \u2014 Say who benefits, how many, and where they live.</p>");
        for (int Paragraph = 0; Paragraph < 9; ++Paragraph) {
            Html += QStringLiteral("<p>") + words(120) + QStringLiteral("</p>");
        }
    }
    Proposal Record = plain_proposal();
    // The preview is built from the writer's document and the PDF from the record, so both get the
    // same HTML.
    Record.ContentHtml = Html;
    QTextDocument Writer;
    Writer.setHtml(Html);

    auto Dialog = shown_preview(Record, Writer);
    // The guide lines are gone from the copy but still in the writer's document, so they are taken
    // out after copying or on the way.
    EXPECT_FALSE(Dialog->viewer().text_view().document()->toPlainText().contains(TEMPLATE_GUIDE_PREFIX));
    EXPECT_TRUE(Writer.toPlainText().contains(TEMPLATE_GUIDE_PREFIX));

    const int PdfPages = pdf_page_count(Record);
    // A cover and four sections need 5 pages by their breaks alone. More than 5 means that a
    // section runs onto a further page, so the equal counts also depend on where the lines fall.
    ASSERT_GT(PdfPages, 5);
    EXPECT_EQ(Dialog->page_count(), PdfPages);
}
