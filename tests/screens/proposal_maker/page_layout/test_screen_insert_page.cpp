// "Insert page ▾" in the maker, driven as a writer drives it: the menu under the button, the
// cover on page 1 and never twice, a Contents page shown instead of a second one, the other
// pages where the position dialog says, Cancel, one undo step per page and the save at once.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <functional>
#include <memory>
#include <stdexcept>

#include "platform/crash_logger.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/editor/editor_view.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/page_layout/insert_page.h"
#include "screens/proposal_maker/page_layout/insert_page_command.h"
#include "screens/proposal_maker/page_layout/insert_position_dialog.h"
#include "screens/proposal_maker/page_layout/page_layout.h"
#include "screens/proposal_maker/panel/sections_controller.h"
#include "screens/proposal_maker/screen.h"
#include "services/document/contents_fit.h"
#include "services/document/contents_page.h"
#include "services/document/cover_page.h"
#include "services/document/proposal_sections.h"
#include "services/document/template_document.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/proposal_maker_probe.h"
#include "tests/support/proposal_maker_records.h"
#include "tests/support/proposal_maker_screen_test.h"
#include "tests/support/temp_home.h"
#include "utils/text_utils.h"
#include "widgets/dialogs.h"
#include "widgets/feedback.h"

namespace {

// The `&` and the angle brackets are there to test escaping: the cover has to show this name as
// typed, while the stored HTML has to hold it as `R&amp;D &lt;Trust&gt;`. A name without such
// characters would pass even if the escaping were lost.
const QString ORGANISATION = QStringLiteral("R&D <Trust>");
// More words than a cover holds, so the first page is never taken for one.
const QString SUMMARY = QStringLiteral("The villages keep the wells in repair. ").repeated(25);
// Specific Objectives is the one second-level heading. It can be found by heading() but is not
// among SECTION_NAMES. "Pumps and training" is the last text, so a page added at the end must come
// after it.
const QString SECTIONS_HTML = QStringLiteral("<h1>Executive Summary</h1><p>") + SUMMARY +
                              QStringLiteral(
                                  "</p><h1>Problem Statement</h1><p>Half of the wells run dry in May.</p>"
                                  "<h1>Objectives</h1><p>Water all year round.</p>"
                                  "<h2>Specific Objectives</h2><p>Twelve wells deepened.</p>"
                                  "<h1>Budget</h1><p>Pumps and training.</p>");
// The top-level headings of SECTIONS_HTML in document order. The section list of the position
// dialog is compared with this as a whole, so an added, missing or reordered heading there has to
// be changed here too.
const QStringList SECTION_NAMES = {QStringLiteral("Executive Summary"), QStringLiteral("Problem Statement"),
                                   QStringLiteral("Objectives"), QStringLiteral("Budget")};
// A cover, then the sections from the next page on.
const QString COVER_HTML =
    QStringLiteral("<p align=\"center\">Clean Water for Twelve Villages</p><p align=\"center\">R&amp;D Trust</p>");
// Only the first heading breaks the page, so the three short sections share one sheet. Behind
// COVER_HTML that gives two sheets, the number the tests on empty sheets start from.
const QString SECTIONS_AFTER_COVER_HTML = QStringLiteral(
    "<h1 style=\"page-break-before:always;\">Executive Summary</h1><p>The villages keep the wells in "
    "repair.</p><h1>Problem Statement</h1><p>Half of the wells run dry.</p><h1>Budget</h1><p>Pumps.</p>");
// A template's proposal: its cover, its Contents page and the sections.
const QString TEMPLATE_HTML = COVER_HTML + QStringLiteral("<h1 style=\"page-break-before:always;\">Contents</h1>") +
                              contents_table_html({QStringLiteral("Executive Summary"),
                                                   QStringLiteral("Problem Statement"), QStringLiteral("Budget")}) +
                              SECTIONS_AFTER_COVER_HTML;

// The toasts are compared as whole strings, so this wording must match the program's to the
// letter, dash included.
const QString COVER_EXISTS = QStringLiteral("This proposal already has a cover page \u2014 showing it.");
const QString CONTENTS_EXISTS = QStringLiteral("This proposal already has a Contents page \u2014 showing it.");

// How the position dialog is answered: the choice made in it, and the code it returns.
using PositionAnswer = std::function<int(InsertPositionDialog&)>;

// Choice: the object name of the radio button to check.
PositionAnswer accept_with(const QString& Choice, const QString& Section = QString()) {
    // Both strings are captured by value, because the answer is played later, when the dialog
    // opens, and the arguments may be gone by then. Choice must name a radio button the dialog
    // has: the result of findChild is used without a null check.
    return [Choice, Section](InsertPositionDialog& Dialog) {
        Dialog.findChild<QRadioButton*>(Choice)->setChecked(true);
        if (!Section.isEmpty()) {
            Dialog.findChild<QComboBox*>(QStringLiteral("InsertSectionCombo"))->setCurrentText(Section);
        }
        return int(QDialog::Accepted);
    };
}

// Each test opens one proposal with open() and then acts through choose(), which records what the
// menu and the dialogs showed. `_menu_rows` and `_offered` hold the latest showing, while `_boxes`
// and `_position_dialogs` add up over a whole test. The tests compare those with absolute numbers,
// so an extra choose() call shifts them.
class InsertPageScreen : public ProposalMakerScreenTest {
protected:
    // The maker, shown, with a stored proposal of Html open for the organisation ORGANISATION.
    void open(const QString& Html) {
        // The profile's name, the title and the donor are the three texts the cover test later
        // looks for on page 1. They are stored before the screen is made.
        NGOProfile Profile = NGOProfileRepository().get_or_create();
        Profile.NGOName = ORGANISATION;
        NGOProfileRepository().save(Profile);
        Proposal Record;
        Record.Title = QStringLiteral("Clean Water & <Sanitation>");
        Record.DonorName = QStringLiteral("Rural Water Fund");
        Record.ContentHtml = Html;
        // The id is kept so that stored_html() can read the same record back from the store.
        _proposal_id = ProposalRepository().save(Record);
        make_screen();
        ProposalMakerProbe::skip_auto_open(_screen.get());
        // A failed ASSERT returns only from the function it stands in and needs that function to
        // return void. That is why open() hands nothing back and leaves its results in the
        // members.
        ASSERT_TRUE(_screen->open_saved_proposal(static_cast<int>(_proposal_id)));
        _screen->resize(1280, 800);
        _screen->show();
        QApplication::setActiveWindow(_screen.get());
        // The window must be active for a widget in it to have the keyboard focus; the cover test
        // checks the editor's hasFocus().
        ASSERT_TRUE(QTest::qWaitForWindowActive(_screen.get()));
        // The spy is made last, so a Saved signal sent while the proposal was being opened is not
        // counted and every test starts from zero saves. Opening again replaces the spy along with
        // its count.
        _saves = std::make_unique<QSignalSpy>(&ProposalMakerProbe::open(*_screen), &OpenProposal::Saved);
    }

    // These accessors ask the screen anew at each call and keep no pointer. They stay right after
    // a test has closed the screen and opened another.
    QTextEdit& editor() const { return *maker_text_view(_screen.get()); }
    EditorView& view() const { return ProposalMakerProbe::view(*_screen); }
    QTextDocument& document() const { return *editor().document(); }
    InsertPageCommand& command() const { return ProposalMakerProbe::insert_page(*_screen); }
    void put_caret(int Position) const {
        // textCursor() returns a copy, so moving it changes nothing in the editor until it is set
        // back.
        QTextCursor Cursor = editor().textCursor();
        Cursor.setPosition(Position);
        editor().setTextCursor(Cursor);
    }
    // Finds the first match, ignoring case, and gives -1 when there is none, since a null cursor
    // has no position. A section's name may match its Contents row first; heading() is the one to
    // use for headings.
    int position_of(const QString& Text) const { return document().find(Text).selectionStart(); }
    // The heading block that reads Text (the Contents rows name the headings too).
    QTextBlock heading(const QString& Text) const {
        // Asking for a heading level is what skips a Contents row with the same text. When nothing
        // matches, the failure is recorded but the test goes on with an invalid block, whose
        // format carries no heading level and no page break.
        for (QTextBlock Block = document().begin(); Block.isValid(); Block = Block.next()) {
            if (Block.blockFormat().headingLevel() > 0 && Block.text() == Text) {
                return Block;
            }
        }
        ADD_FAILURE() << "no heading " << Text.toStdString();
        return {};
    }

    // Clicks "Insert page ▾" and chooses the entry Key; Answer plays the position dialog.
    void choose(const QString& Key, const PositionAnswer& Answer = accept_with(QStringLiteral("InsertAtCursorRadio"))) {
        // Everything runs inside the click at the end: the menu handler triggers the entry, and a
        // dialog opened by that comes to the Exec handler before click() returns. When choose() is
        // back, the records are complete and the document can be checked.
        DialogHandlers Handlers;
        Handlers.Menu = [this, Key](QMenu& Menu, const QPoint& At) -> QAction* {
            _menu_at = At;
            _menu_rows.clear();
            QAction* Chosen = nullptr;
            // The loop does not stop at the match, because each entry's row has to be recorded for
            // the test of the menu's contents.
            for (QAction* Entry : Menu.actions()) {
                _menu_rows << Entry->text() + QStringLiteral(" | ") + Entry->toolTip();
                if (Entry->data().toString() == Key) {
                    Chosen = Entry;
                }
            }
            // With no matching entry nothing is triggered and null goes back, which stands for a
            // menu closed without a choice.
            if (Chosen != nullptr) {
                Chosen->trigger();
            }
            return Chosen;
        };
        Handlers.Exec = [this, Answer](QDialog& Dialog) {
            // Message boxes come through the same handler as the position dialog and are sorted
            // out first. They are kept as "title: text", for instance "No Proposal Open: Open or
            // start a proposal first."
            if (auto* Box = qobject_cast<QMessageBox*>(&Dialog)) {
                _boxes << Box->windowTitle() + QStringLiteral(": ") + Box->text();
                return int(QMessageBox::Ok);
            }
            auto* Position = qobject_cast<InsertPositionDialog*>(&Dialog);
            // An ASSERT cannot stand here, as the lambda returns an int. The failure is recorded,
            // and the check below turns an unexpected dialog down instead of using a null pointer.
            EXPECT_NE(Position, nullptr);
            if (Position == nullptr) {
                return int(QDialog::Rejected);
            }
            EXPECT_EQ(Position->parentWidget(), _screen.get());
            // The list and the state of the radio button are read before Answer runs, so they show
            // the dialog as the writer first sees it and not as the answer left it.
            _offered.clear();
            for (int Index = 0; Index < Position->findChild<QComboBox*>(QStringLiteral("InsertSectionCombo"))->count();
                 ++Index) {
                _offered << Position->findChild<QComboBox*>(QStringLiteral("InsertSectionCombo"))->itemText(Index);
            }
            _is_before_section_offered =
                Position->findChild<QRadioButton*>(QStringLiteral("InsertBeforeSectionRadio"))->isEnabled();
            ++_position_dialogs;
            // The code returned here is what the program gets as the result of the dialog:
            // Accepted goes on with the insertion, Rejected is Cancel.
            return Answer(*Position);
        };
        // The handlers hold only while Scope lives, so they must be in place before the click and
        // are gone when choose() returns. A dialog opened later is not answered by them.
        const ScopedDialogHandlers Scope(Handlers);
        maker_widget(_screen.get(), "RibbonInsertPage")->click();
    }

    QStringList toast_texts() const { return maker_toast_texts(_screen.get()); }

    // The sheets the document prints on, laid out by Qt on a copy.
    int printed_pages() const {
        // Setting a page size and a margin on the editor's own document would change what the test
        // is looking at. The copy has no parent, so the unique_ptr owns it and deletes it.
        const std::unique_ptr<QTextDocument> Copy(document().clone());
        QTextFrameFormat Sheet = Copy->rootFrame()->frameFormat();
        // Without the root frame's margin the whole sheet is free for text, so short sections go
        // to a new sheet only where a page break asks for it.
        Sheet.setMargin(0);
        Copy->rootFrame()->setFrameFormat(Sheet);
        // Qt splits a document into pages only when it has a page height; without one pageCount()
        // would be 1 whatever the breaks say.
        Copy->setPageSize(QSizeF(600, 1100));
        return Copy->pageCount();
    }

    // Reads the record from the store at each call, so a test sees what was really saved and not
    // what the editor holds. The record must exist, as the result is used unchecked.
    QString stored_html() const { return ProposalRepository().get_by_id(_proposal_id)->ContentHtml; }
    // The heading texts of the rows of the document's Contents tables.
    QStringList contents_rows() const {
        QStringList Rows;
        for (const auto& Row : template_document::_contents_rows(document())) {
            Rows << Row.second;
        }
        return Rows;
    }
    // The number cell beside each Contents row, zero-width spaces removed.
    QStringList contents_numbers() const {
        QStringList Numbers;
        for (const auto& Row : template_document::_contents_rows(document())) {
            // The number's block is the one right after the block of the heading text in the row.
            // With zero-width characters and blanks gone, a cell that has no number yet compares
            // equal to an empty string.
            Numbers << without_zero_width(Row.first.next().text()).trimmed();
        }
        return Numbers;
    }

    qint64 _proposal_id = 0;
    // Stays null until open() has run, so a test that opens no proposal must not read it.
    std::unique_ptr<QSignalSpy> _saves;
    QPoint _menu_at;
    QStringList _menu_rows;
    QStringList _boxes;
    QStringList _offered;
    // Taken from the latest position dialog, and false as long as none has been shown.
    bool _is_before_section_offered = false;
    int _position_dialogs = 0;
};

}  // namespace

// ---- The menu ----------------------------------------------------------------------------

TEST_F(InsertPageScreen, TheMenuDropsUnderTheButtonWithEveryPageKind) {
    open(SECTIONS_HTML);
    QPushButton* Button = maker_widget(_screen.get(), "RibbonInsertPage");
    EXPECT_TRUE(Button->isEnabled());
    const QString Before = document().toHtml();
    choose(QString());  // closed without a choice
    // Under the button, moved left only as far as the screen's right edge asks.
    const QPoint Under = Button->mapToGlobal(QPoint(0, Button->height()));
    // The height must match exactly, while the x position may only be smaller, as the menu can be
    // moved left at the screen's edge but never right.
    EXPECT_EQ(_menu_at.y(), Under.y());
    EXPECT_LE(_menu_at.x(), Under.x());
    QStringList Expected;
    // The expected rows are built from PAGE_TYPES in its own order, so the comparison pins the
    // order and the number of the entries as well as their texts.
    for (const PageType& Type : PAGE_TYPES) {
        // An entry without a hint shows its own text as its tooltip.
        Expected << Type.Label + QStringLiteral(" | ") + (Type.Hint.isEmpty() ? Type.Label : Type.Hint);
    }
    EXPECT_EQ(_menu_rows, Expected);
    EXPECT_EQ(_position_dialogs, 0);
    EXPECT_EQ(document().toHtml(), Before);
    EXPECT_EQ(_saves->count(), 0);
}

TEST_F(InsertPageScreen, WithNothingOpenTheWriterIsToldAndNoMenuShows) {
    make_screen();
    ProposalMakerProbe::skip_auto_open(_screen.get());
    // click() does nothing on a disabled button, so the message box also shows that the button
    // stays enabled with no proposal open. The menu handler never runs, which leaves `_menu_rows`
    // empty.
    choose(PAGE_KEY_BLANK);
    EXPECT_EQ(_boxes, QStringList{QStringLiteral("No Proposal Open: Open or start a proposal first.")});
    EXPECT_TRUE(_menu_rows.isEmpty());
    EXPECT_EQ(_position_dialogs, 0);
}

// ---- Cover -------------------------------------------------------------------------------

TEST_F(InsertPageScreen, TheCoverGoesToPageOneOnceWhereverTheCaretIs) {
    open(SECTIONS_HTML);
    // The caret is put into the last section, as far from page 1 as the text allows, so a cover
    // placed at the caret would be noticed.
    put_caret(position_of(QStringLiteral("Pumps")));
    choose(PAGE_KEY_COVER);
    EXPECT_EQ(_position_dialogs, 0);
    // The profile's name, the proposal's title and its donor print as typed, on page 1.
    const QString Text = document().toPlainText();
    EXPECT_TRUE(Text.trimmed().startsWith(ORGANISATION)) << Text.left(120).toStdString();
    EXPECT_LT(Text.indexOf(QStringLiteral("Clean Water & <Sanitation>")), Text.indexOf(QStringLiteral("Executive")));
    EXPECT_LT(Text.indexOf(QStringLiteral("submitted to Rural Water Fund")), Text.indexOf(QStringLiteral("Executive")));
    // Every line of the cover is centred, the first one too.
    for (const QString& Line : {ORGANISATION, QStringLiteral("submitted to Rural Water Fund")}) {
        EXPECT_TRUE(document().findBlock(position_of(Line)).blockFormat().alignment() & Qt::AlignHCenter)
            << Line.toStdString();
    }
    EXPECT_EQ(cover_page_count(document()), 1);
    // A page break before the first block would push the cover off page 1 and leave an empty sheet
    // ahead of it.
    EXPECT_FALSE(document().firstBlock().blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
    EXPECT_EQ(_saves->count(), 1);
    EXPECT_TRUE(stored_html().contains(QStringLiteral("R&amp;D &lt;Trust&gt;")));

    // Again: the cover there is shown, nothing is inserted or saved.
    const QString WithCover = document().toHtml();
    // The caret, a selection and the focus are all put somewhere else first. Otherwise the checks
    // after the second choice, caret at 0, nothing selected and the editor focused, could hold
    // without the program having done anything.
    QTextCursor Selection = editor().textCursor();
    Selection.setPosition(position_of(QStringLiteral("Pumps")));
    Selection.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
    editor().setTextCursor(Selection);
    maker_title_field(_screen.get())->setFocus();
    choose(PAGE_KEY_COVER);
    EXPECT_EQ(document().toHtml(), WithCover);
    EXPECT_EQ(editor().textCursor().position(), 0);
    EXPECT_FALSE(editor().textCursor().hasSelection());
    EXPECT_TRUE(editor().hasFocus());
    EXPECT_TRUE(toast_texts().contains(COVER_EXISTS));
    EXPECT_EQ(_saves->count(), 1);
    EXPECT_EQ(_position_dialogs, 0);
}

// "Cover page added…" is said only when the settling sized the cover; a settling that fails
// is logged, and the cover stays and is saved.
TEST_F(InsertPageScreen, TheCoverIsConfirmedWhenTheSettlingSizedIt) {
    const QString Added = QStringLiteral("Cover page added and sized to fill page 1.");
    // A null Settle keeps the screen's own settling. The other two replace it: one returns a
    // default result, the other throws.
    const struct {
        const char* Name;
        std::function<FirstPagesResult(QTextDocument&, const std::optional<QSizeF>&)> Settle;
        bool IsConfirmed;
    } Cases[] = {
        {"the program's settling", nullptr, true},
        {"a cover already filling its page",
         [](QTextDocument&, const std::optional<QSizeF>&) { return FirstPagesResult{}; }, false},
        {"a settling that fails",
         [](QTextDocument&, const std::optional<QSizeF>&) -> FirstPagesResult {
             throw std::runtime_error("no layout for the cover");
         },
         false},
    };
    for (const auto& Case : Cases) {
        // Each case gets a new screen, a new proposal and a new spy, so toasts and save counts
        // start afresh, and a settler set for one case does not reach the next.
        close_maker_screen(_screen);
        open(SECTIONS_HTML);
        if (Case.Settle) {
            ProposalMakerProbe::set_first_pages_settler(*_screen, Case.Settle);
        }
        choose(PAGE_KEY_COVER);
        EXPECT_EQ(cover_page_count(document()), 1) << Case.Name;
        EXPECT_EQ(toast_texts().contains(Added), Case.IsConfirmed) << Case.Name;
        // One save is expected in all three cases, the failing one too: an error in sizing the
        // cover must not cost the writer the page.
        EXPECT_EQ(_saves->count(), 1) << Case.Name;
        EXPECT_TRUE(stored_html().contains(QStringLiteral("R&amp;D &lt;Trust&gt;"))) << Case.Name;
    }
    // The text thrown in the last case has to turn up in the crash log, which shows that the error
    // was caught and written down rather than dropped.
    EXPECT_TRUE(
        QString::fromUtf8(read_test_file(crash_log_file())).contains(QStringLiteral("no layout for the cover")));
}

// Only a new Contents page tells the writer that it cannot fit one page.
TEST_F(InsertPageScreen, OnlyANewContentsPageSaysItIsTooLong) {
    open(SECTIONS_HTML);
    // This settler reports a Contents page that is too long every time, even for the gallery. The
    // flag alone must therefore not bring up the message; the page just inserted has to be a
    // Contents page.
    ProposalMakerProbe::set_first_pages_settler(*_screen, [](QTextDocument&, const std::optional<QSizeF>&) {
        FirstPagesResult Result;
        Result.IsContentsTooLong = true;
        return Result;
    });
    choose(PAGE_KEY_GALLERY, accept_with(QStringLiteral("InsertAtEndRadio")));
    EXPECT_FALSE(toast_texts().contains(CONTENTS_TOO_LONG_MESSAGE));
    choose(PAGE_KEY_CONTENTS, accept_with(QStringLiteral("InsertBeforeSectionRadio"), QStringLiteral("Budget")));
    // Counted rather than just looked for, so a message shown twice fails as well.
    EXPECT_EQ(toast_texts().count(CONTENTS_TOO_LONG_MESSAGE), 1);
    EXPECT_EQ(_saves->count(), 2);
}

TEST_F(InsertPageScreen, AProposalJustStartedGetsOneCover) {
    open(QString());
    // The second choice has to recognise the cover that the first one made, although no section
    // follows it. One name in the text and one save show that nothing was added again.
    choose(PAGE_KEY_COVER);
    choose(PAGE_KEY_COVER);
    EXPECT_EQ(document().toPlainText().count(ORGANISATION), 1);
    EXPECT_TRUE(toast_texts().contains(COVER_EXISTS));
    EXPECT_EQ(_saves->count(), 1);
}

TEST_F(InsertPageScreen, AProposalWithItsOwnCoverGetsNoSecond) {
    // This cover comes with the proposal's own HTML and was not made by the command, so it has to
    // be recognised from the document itself.
    open(TEMPLATE_HTML);
    const QString Before = document().toHtml();
    choose(PAGE_KEY_COVER);
    EXPECT_EQ(document().toHtml(), Before);
    EXPECT_TRUE(toast_texts().contains(COVER_EXISTS));
    EXPECT_EQ(_saves->count(), 0);
}

// ---- Contents ----------------------------------------------------------------------------

TEST_F(InsertPageScreen, AnExistingContentsPageIsShownWithItsNumbersUpToDate) {
    open(TEMPLATE_HTML);
    // Cover, Contents and sections need three pages. The numbers are taken from the editor's
    // pages, so the count has to be settled before the test relies on them.
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return view().is_page_count_settled() && view().editor().page_count() >= 3; }, 10000));
    // Numbers gone out of date.
    for (const auto& Row : template_document::_contents_rows(document())) {
        QTextCursor Cell(Row.first.next());
        // BlockUnderCursor also takes in the separator before the block, which here would reach
        // out of the cell. The next move drops that selection, and the one after it selects just
        // the cell's own text, from the block's start to its end.
        Cell.select(QTextCursor::BlockUnderCursor);
        Cell.movePosition(QTextCursor::StartOfBlock);
        Cell.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        Cell.insertText(QStringLiteral("9"));
    }
    ASSERT_EQ(contents_numbers(), QStringList({QStringLiteral("9"), QStringLiteral("9"), QStringLiteral("9")}));
    const QString Text = document().toPlainText();
    // characterCount() includes the final block's separator, so one less is the last place a caret
    // can stand. From there the jump to the Contents heading can be seen.
    put_caret(document().characterCount() - 1);
    editor().setFocus();
    // Only the difference from here on matters: showing the page and refreshing its numbers must
    // not add a save.
    const int Saves = _saves->count();
    choose(PAGE_KEY_CONTENTS);
    EXPECT_EQ(_position_dialogs, 0);
    // The sections start on the page after the Contents page, page 2 after the cover.
    EXPECT_EQ(contents_numbers(), QStringList({QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("2")}));
    // The fixture's own text holds no 9, so swapping each 9 for a 2 gives the exact text expected
    // and proves that nothing but the numbers changed.
    EXPECT_EQ(document().toPlainText(), QString(Text).replace(u'9', u'2'));
    const QList<ContentsPage> Pages = find_contents_pages(document());
    ASSERT_EQ(Pages.size(), 1);
    EXPECT_EQ(editor().textCursor().position(), Pages.first().HeadingPosition);
    EXPECT_EQ(editor().textCursor().block().text(), CONTENTS_HEADING);
    EXPECT_TRUE(toast_texts().contains(CONTENTS_EXISTS));
    EXPECT_EQ(_saves->count(), Saves);
}

TEST_F(InsertPageScreen, AContentsPageListsTheTopLevelHeadingsAndItsNumbersFollow) {
    open(COVER_HTML + QStringLiteral("<h1 style=\"page-break-before:always;\">Executive Summary</h1><p>") + SUMMARY +
         QStringLiteral("</p><h1>Problem Statement</h1><p>Half of the wells run dry.</p><h2>Causes</h2><p>The water "
                        "table falls.</p><h1>Budget</h1><p>Pumps.</p>"));
    ASSERT_EQ(cover_page_count(document()), 1);
    // The page goes into the middle, with two sections above it and one below, so the rows and
    // numbers are tested on both sides of it.
    choose(PAGE_KEY_CONTENTS, accept_with(QStringLiteral("InsertBeforeSectionRadio"), QStringLiteral("Budget")));
    // Every top-level heading, those above the page too; sub-headings are left out.
    EXPECT_EQ(contents_rows(), QStringList({QStringLiteral("Executive Summary"), QStringLiteral("Problem Statement"),
                                            QStringLiteral("Budget")}));
    const QList<ContentsPage> Pages = find_contents_pages(document());
    ASSERT_EQ(Pages.size(), 1);
    ASSERT_GE(Pages.first().HeadingPosition, 0);
    const QTextBlock Heading = document().findBlock(Pages.first().HeadingPosition);
    EXPECT_EQ(Heading.text(), CONTENTS_HEADING);
    EXPECT_EQ(Heading.blockFormat().headingLevel(), 1);
    EXPECT_TRUE(starts_new_page(Heading));
    EXPECT_TRUE(starts_new_page(heading(QStringLiteral("Budget"))));
    EXPECT_EQ(_saves->count(), 1);
    // A moment later the numbers come from the editor's pages, for the sections above the
    // Contents page too: the summary's sheet after the cover, the Budget's on the third.
    EXPECT_EQ(contents_numbers(), QStringList({QString(), QString(), QString()}));
    // The last row is waited for, then all three are compared. The cover is not counted: the
    // summary and the problem share the sheet numbered 1, the Contents page is 2, and the Budget,
    // pushed onto a new sheet, is 3.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !contents_numbers().last().isEmpty(); }, 10000));
    EXPECT_EQ(contents_numbers(), QStringList({QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("3")}));

    // A second one is refused: the first is shown.
    choose(PAGE_KEY_CONTENTS, accept_with(QStringLiteral("InsertAtEndRadio")));
    EXPECT_EQ(find_contents_pages(document()).size(), 1);
    EXPECT_TRUE(toast_texts().contains(CONTENTS_EXISTS));
    // Still one dialog: the second choice finds the page before asking for a position, so its
    // InsertAtEndRadio answer is never played.
    EXPECT_EQ(_position_dialogs, 1);
}

// "Index / TOC at End": the Contents page closes the proposal and numbers every section above.
TEST_F(InsertPageScreen, AContentsPageAtTheEndNumbersTheSectionsAboveIt) {
    open(COVER_HTML + QStringLiteral("<h1 style=\"page-break-before:always;\">Executive Summary</h1><p>") + SUMMARY +
         QStringLiteral("</p><h1 style=\"page-break-before:always;\">Budget</h1><p>Pumps.</p>"));
    choose(PAGE_KEY_CONTENTS, accept_with(QStringLiteral("InsertAtEndRadio")));
    EXPECT_EQ(contents_rows(), QStringList({QStringLiteral("Executive Summary"), QStringLiteral("Budget")}));
    EXPECT_TRUE(QTest::qWaitFor([this] { return !contents_numbers().last().isEmpty(); }, 10000));
    // The Budget begins a sheet of its own here, so the two sections are numbered 1 and 2. The
    // Contents page comes after them and does not list itself.
    EXPECT_EQ(contents_numbers(), QStringList({QStringLiteral("1"), QStringLiteral("2")}));
}

TEST_F(InsertPageScreen, AContentsPageWithoutSectionHeadingsHasNoRows) {
    open(QStringLiteral("<h2>Notes</h2><p>Nothing yet.</p><h3>Ideas</h3><p>Later.</p>"));
    choose(PAGE_KEY_CONTENTS, accept_with(QStringLiteral("InsertAtEndRadio")));
    // The table is put in even when it has nothing to list, so the page keeps its form with no
    // rows. Headings of level 2 and 3 do not count as sections.
    EXPECT_TRUE(document().toHtml().contains(QStringLiteral("<table")));
    EXPECT_TRUE(contents_rows().isEmpty());
    EXPECT_TRUE(document().toPlainText().contains(QStringLiteral("\n") + CONTENTS_HEADING + QStringLiteral("\n")));
}

// ---- Where a page goes -------------------------------------------------------------------

TEST_F(InsertPageScreen, TheDialogsChoiceResolvesToAPosition) {
    open(SECTIONS_HTML);
    const QList<SectionStatus> Sections = ProposalMakerProbe::open(*_screen).sections();
    const int End = document().characterCount() - 1;
    // The caret goes to the same spot that the first case looks up as "wells run". The summary
    // says "wells in", so the first match lies in the Problem Statement.
    put_caret(position_of(QStringLiteral("wells run dry")));
    const struct {
        const char* Name;
        QString Choice;
        QString Section;
        int Expected;
    } Cases[] = {
        {"at the cursor", QStringLiteral("InsertAtCursorRadio"), QString(), position_of(QStringLiteral("wells run"))},
        {"at the end", QStringLiteral("InsertAtEndRadio"), QString(), End},
        {"before a section", QStringLiteral("InsertBeforeSectionRadio"), QStringLiteral("Budget"),
         heading(QStringLiteral("Budget")).position()},
        {"before a sub-section", QStringLiteral("InsertBeforeSectionRadio"), QStringLiteral("Specific Objectives"),
         heading(QStringLiteral("Specific Objectives")).position()},
        {"before a section not in the document", QStringLiteral("InsertBeforeSectionRadio"),
         QStringLiteral("Methodology"), End},
    };
    for (const auto& Case : Cases) {
        // The dialog is built directly, without the menu, and offers "Methodology", which the
        // document does not have. That choice has to fall back to the end of the document instead
        // of failing.
        InsertPositionDialog Dialog(
            {QStringLiteral("Budget"), QStringLiteral("Specific Objectives"), QStringLiteral("Methodology")});
        accept_with(Case.Choice, Case.Section)(Dialog);
        EXPECT_EQ(command().resolve_insert_position(Dialog, Sections), Case.Expected) << Case.Name;
    }
}

TEST_F(InsertPageScreen, EachPageGoesWhereChosenAsOneUndoStepAndIsSavedAtOnce) {
    open(SECTIONS_HTML);
    const struct {
        const char* Name;
        QString Key;
        PositionAnswer Answer;
        QString PageText;    // a text of the page ("" for a page without one)
        QString FollowedBy;  // the text that starts the page after it
    } Cases[] = {
        {"a section break before a section", PAGE_KEY_SECTION_BREAK,
         accept_with(QStringLiteral("InsertBeforeSectionRadio"), QStringLiteral("Budget")), QString(),
         QStringLiteral("Budget")},
        {"a blank page before a section", PAGE_KEY_BLANK,
         accept_with(QStringLiteral("InsertBeforeSectionRadio"), QStringLiteral("Problem Statement")), QString(),
         QStringLiteral("Problem Statement")},
        {"a gallery at the end", PAGE_KEY_GALLERY, accept_with(QStringLiteral("InsertAtEndRadio")),
         QStringLiteral("Gallery"), QString()},
        {"annexures at the end", PAGE_KEY_ANNEXURE, accept_with(QStringLiteral("InsertAtEndRadio")),
         QStringLiteral("Annexures"), QString()},
    };
    for (const auto& Case : Cases) {
        // Taken anew for each case. The undo at the end of a round brings the document back, so
        // each case starts from the same text although all share one screen.
        const QString Before = document().toHtml();
        const int Saves = _saves->count();
        choose(Case.Key, Case.Answer);
        EXPECT_EQ(_offered, SECTION_NAMES) << Case.Name;
        EXPECT_NE(document().toHtml(), Before) << Case.Name;
        if (!Case.PageText.isEmpty()) {
            const QTextBlock Heading = heading(Case.PageText);
            // Level 2 keeps these pages out of a Contents page, which lists top-level headings
            // only.
            EXPECT_EQ(Heading.blockFormat().headingLevel(), 2) << Case.Name;
            EXPECT_TRUE(starts_new_page(Heading)) << Case.Name;
            // At the end: nothing of the document follows the page.
            EXPECT_GT(Heading.position(), position_of(QStringLiteral("Pumps and training"))) << Case.Name;
        }
        if (!Case.FollowedBy.isEmpty()) {
            EXPECT_TRUE(starts_new_page(heading(Case.FollowedBy))) << Case.Name;
        }
        EXPECT_EQ(_saves->count(), Saves + 1) << Case.Name;
        // Has to be compared before the undo, which changes the editor's text while the record
        // still holds the saved page.
        EXPECT_EQ(stored_html(), editor().toHtml()) << Case.Name;
        // One undo takes the whole page back.
        document().undo();
        // The exact HTML is compared after a single undo, so a page put in as two steps, or one
        // that leaves a changed format behind, fails here.
        EXPECT_EQ(document().toHtml(), Before) << Case.Name;
    }
}

// A page put before a section that begins a sheet of its own adds its own sheets and no
// empty one between.
TEST_F(InsertPageScreen, BeforeASectionOnASheetOfItsOwnNoEmptySheetIsLeft) {
    open(COVER_HTML + SECTIONS_AFTER_COVER_HTML);
    ASSERT_EQ(printed_pages(), 2);
    const struct {
        const char* Name;
        QString Key;
        QString Section;
        // The sheets expected afterwards, starting from 2. A gallery before the Executive Summary
        // gives cover, gallery, sections: 3. A break left over on either side would make it 4.
        int Pages;
    } Cases[] = {
        {"Contents", PAGE_KEY_CONTENTS, QStringLiteral("Executive Summary"), 3},
        {"gallery", PAGE_KEY_GALLERY, QStringLiteral("Executive Summary"), 3},
        {"blank page", PAGE_KEY_BLANK, QStringLiteral("Executive Summary"), 3},
        {"annexures", PAGE_KEY_ANNEXURE, QStringLiteral("Executive Summary"), 3},
        {"section break before a section on the same sheet", PAGE_KEY_SECTION_BREAK,
         QStringLiteral("Problem Statement"), 3},
        {"section break where the sheet begins already", PAGE_KEY_SECTION_BREAK, QStringLiteral("Executive Summary"),
         2},
    };
    for (const auto& Case : Cases) {
        const QString Before = document().toHtml();
        const QString Text = document().toPlainText();
        // The undo below runs until this number is reached again. The case that changes nothing
        // has no step of its own, and the loop then undoes nothing; a plain undo() could take back
        // something older.
        const int Steps = document().availableUndoSteps();
        choose(Case.Key, accept_with(QStringLiteral("InsertBeforeSectionRadio"), Case.Section));
        EXPECT_EQ(printed_pages(), Case.Pages) << Case.Name;
        if (Case.Key == PAGE_KEY_SECTION_BREAK) {
            // The break goes onto the section: no empty line is left above it.
            EXPECT_EQ(document().toPlainText(), Text) << Case.Name;
        }
        EXPECT_TRUE(starts_new_page(heading(Case.Section))) << Case.Name;
        while (document().availableUndoSteps() > Steps) {
            document().undo();
        }
        EXPECT_EQ(document().toHtml(), Before) << Case.Name;
    }
    // The section break that had nothing to add changed nothing, so nothing was saved for it.
    EXPECT_EQ(_saves->count(), 5);
}

TEST_F(InsertPageScreen, AtTheCursorMeansWhereTheCaretIsWhenTheDialogCloses) {
    open(SECTIONS_HTML);
    // The caret starts at 0 and is moved by the answer while the dialog is still open. A position
    // taken before the dialog opened would miss the Problem Statement.
    put_caret(0);
    choose(PAGE_KEY_SECTION_BREAK, [this](InsertPositionDialog&) {
        // Work that lands while the dialog is open moves the caret.
        put_caret(heading(QStringLiteral("Problem Statement")).position());
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(starts_new_page(heading(QStringLiteral("Problem Statement"))));
    EXPECT_FALSE(starts_new_page(heading(QStringLiteral("Executive Summary")).next()));
}

TEST_F(InsertPageScreen, WithoutSectionsTheCursorAndTheEndStillWork) {
    open(QStringLiteral("<p>Notes for the proposal.</p><p>More notes.</p>"));
    choose(PAGE_KEY_ANNEXURE, accept_with(QStringLiteral("InsertAtEndRadio")));
    // With no headings there is nothing to insert before, so that choice is disabled and its list
    // is empty, while the other two still work.
    EXPECT_FALSE(_is_before_section_offered);
    EXPECT_TRUE(_offered.isEmpty());
    EXPECT_TRUE(
        document().toPlainText().endsWith(QStringLiteral("Annexures\nNo certificate files on record in "
                                                         "Profile \u2192 Legal & Compliance yet.")));
    EXPECT_EQ(_saves->count(), 1);
}

TEST_F(InsertPageScreen, CancelLeavesTheDocumentAndTheStoreAlone) {
    open(SECTIONS_HTML);
    const QString Before = document().toHtml();
    const QString Stored = stored_html();
    const int Steps = document().availableUndoSteps();
    // The cover is left out because it never asks for a position. The other five each open the
    // dialog once, hence the count of 5.
    for (const QString& Key :
         {PAGE_KEY_GALLERY, PAGE_KEY_BLANK, PAGE_KEY_CONTENTS, PAGE_KEY_SECTION_BREAK, PAGE_KEY_ANNEXURE}) {
        choose(Key, [](InsertPositionDialog&) { return int(QDialog::Rejected); });
    }
    EXPECT_EQ(_position_dialogs, 5);
    EXPECT_EQ(document().toHtml(), Before);
    // Equal HTML would also result from a change that was made and taken back; an unchanged number
    // of undo steps rules that out.
    EXPECT_EQ(document().availableUndoSteps(), Steps);
    EXPECT_EQ(stored_html(), Stored);
    EXPECT_EQ(_saves->count(), 0);

    // A key of no page kind does nothing at all.
    const ScopedDialogHandlers Refuse(DialogHandlers{.Exec = [this](QDialog&) {
        // Any dialog at all would be counted here, so the total staying at 5 shows that none was
        // opened for the unknown key.
        ++_position_dialogs;
        return int(QDialog::Rejected);
    }});
    // Called on the command itself, because choose() can only pick a key that an entry of the menu
    // carries.
    command().on_insert_page(QStringLiteral("poster"));
    EXPECT_EQ(_position_dialogs, 5);
    EXPECT_EQ(document().toHtml(), Before);
}
