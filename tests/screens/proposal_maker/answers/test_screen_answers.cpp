// The maker's saved answers: the Answers tab following the caret and its search, an answer
// inserted at the caret in the proposal's own type and counted, and the library opened to
// manage answers, to file a selection and to hand one back.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>
#include <functional>

#include "screens/proposal_maker/answers/answer_library_dialog.h"
#include "screens/proposal_maker/answers/answer_panel.h"
#include "screens/proposal_maker/chrome/status_band.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/maker_context.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/panel/right_panel.h"
#include "screens/proposal_maker/panel/sections_controller.h"
#include "storage/repositories/answer_repository.h"
#include "tests/support/answer_library_dialog_probe.h"
#include "tests/support/maker_screen.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/proposal_maker_probe.h"
#include "tests/support/proposal_maker_screen_test.h"
#include "widgets/dialogs.h"

namespace {

// Drives the proposal maker's saved answers from end to end: the store, the Answers tab, the
// proposal's text and the library dialog. The fixture files answers through its own repository,
// mostly before a screen opens a proposal; a test then places the caret, which refreshes the tab,
// and clicks a row or the manage button. The outcome is read back from the tab's widgets, the
// document's paragraphs, the status line and the store. Library dialogs run inside the click or
// signal that opens them, through handlers that must be installed beforehand.
const QString SECTIONS = QStringLiteral(
    "<p>Intro line</p>"
    "<h1>1. Executive Summary</h1><p>Summary text.</p>"
    "<h1>2. Problem Statement</h1><p>Problem text.</p>");

// The HTML the library's editor stores: its default family and size written on the body.
QString stored_in_interface_font(const QString& Html) {
    // The default font has to be set before toHtml(), which writes it into the body's style; that
    // is how a foreign family and 9.5pt come to travel with an answer that sets neither itself.
    QTextDocument Document;
    QFont Interface(QStringLiteral("DejaVu Sans"));
    Interface.setPointSizeF(9.5);
    Document.setDefaultFont(Interface);
    Document.setHtml(Html);
    return Document.toHtml();
}

class MakerAnswersTest : public ProposalMakerScreenTest {
protected:
    // Without a section name the answer is stored for any section, and without a body it gets one
    // made from its label: "Mission" is stored as "Mission answer.", a text later checks look for
    // in the document.
    qint64 store(const QString& Label, const QString& SectionName = QString(), const QString& BodyHtml = QString()) {
        AnswerSnippet Snippet;
        Snippet.Label = Label;
        Snippet.SectionKey = section_key_for(SectionName);
        Snippet.BodyHtml =
            BodyHtml.isEmpty() ? QStringLiteral("<p>") + Label + QStringLiteral(" answer.</p>") : BodyHtml;
        _store->save(Snippet);
        // Relies on save() writing the new row's id back into Snippet, which is why a named object
        // is passed and not a temporary.
        return *Snippet.Id;
    }

    // Looked up from the screen at each call, so _screen must exist first: a test calls
    // open_stored_proposal() or make_screen() before it uses this or the helpers built on it.
    ProposalEditor* editor() const { return maker_editor(_screen.get()); }
    QTextDocument* document() const { return editor()->document(); }
    AnswerPanel* panel() const { return qobject_cast<AnswerPanel*>(ProposalMakerProbe::panel(*_screen).answer_page()); }
    // Compares the whole paragraph, so after an insertion the expected text must include what was
    // joined to it. The first match wins, and no match gives an invalid block, which tests check
    // with isValid().
    QTextBlock block(const QString& Text) const {
        for (QTextBlock Each = document()->begin(); Each.isValid(); Each = Each.next()) {
            if (Each.text() == Text) {
                return Each;
            }
        }
        return {};
    }
    QStringList block_texts() const {
        QStringList Texts;
        for (QTextBlock Each = document()->begin(); Each.isValid(); Each = Each.next()) {
            Texts.append(Each.text());
        }
        return Texts;
    }
    // The caret at Offset in the block reading Text, then the tab refreshed as after a move.
    void put_caret(const QString& Text, int Offset = 0, int SelectLength = 0) {
        // The first setPosition() moves caret and anchor together; the second keeps the anchor, so
        // SelectLength characters end up selected. Offset 3 and length 12 in "We serve twelve
        // villages." select "serve twelve". Text must name a paragraph that exists, since an
        // invalid block reports position 0.
        QTextCursor Cursor(document());
        Cursor.setPosition(block(Text).position() + Offset);
        Cursor.setPosition(Cursor.position() + SelectLength, QTextCursor::KeepAnchor);
        editor()->setTextCursor(Cursor);
        ProposalMakerProbe::sections(*_screen).refresh_sections();
    }
    // The tab's list: headings, rows (by label) and the toggle, top to bottom.
    QStringList tab_lines() const {
        // The casts go from the special types to the plain QLabel, so a heading is marked "H:"
        // even where it is a label too. Layout items without a widget give null, fail the casts
        // and add no line.
        QStringList Lines;
        for (int Index = 0; Index < panel()->list_layout()->count(); ++Index) {
            QWidget* Widget = panel()->list_layout()->itemAt(Index)->widget();
            if (auto* Row = qobject_cast<SnippetRow*>(Widget)) {
                Lines.append(QStringLiteral("R:") + Row->label_label()->text());
            } else if (auto* Heading = qobject_cast<GroupHeading*>(Widget)) {
                Lines.append(QStringLiteral("H:") + Heading->text());
            } else if (auto* Button = qobject_cast<QPushButton*>(Widget)) {
                Lines.append(QStringLiteral("T:") + Button->text());
            } else if (auto* Message = qobject_cast<QLabel*>(Widget)) {
                Lines.append(QStringLiteral("M:") + Message->text());
            }
        }
        return Lines;
    }
    // Gives null when no row has the label. Tests ask again at each use and hold no row across a
    // refresh, since the tab's rows may change under them, for instance when an answer is renamed.
    SnippetRow* row(const QString& Label) const {
        for (SnippetRow* Each : panel()->list_container()->findChildren<SnippetRow*>()) {
            if (Each->label_label()->text() == Label && Each->parent() != nullptr) {
                return Each;
            }
        }
        return nullptr;
    }
    QString status_message() const { return ProposalMakerProbe::status(*_screen).ai_action_label()->text(); }

    // Made once the temporary home is in place.
    void SetUp() override {
        ProposalMakerScreenTest::SetUp();
        _store.emplace();
    }

    // Optional because the fixture object is constructed before SetUp() runs; a plain member would
    // open the repository before the base class has prepared the home directory.
    std::optional<AnswerRepository> _store;
};

// Runs every library the screen opens through Use, then closes it as Close would.
DialogHandlers library_handler(std::function<void(AnswerLibraryDialog&)> Use, int* Runs = nullptr) {
    // The handler stands in for the dialog's own loop: Use clicks the buttons, and the result
    // those clicks left is handed back. A dialog nobody accepted reports Rejected. Runs is written
    // through a pointer, so the counter must outlive the installed handlers.
    return DialogHandlers{.Exec = [Use = std::move(Use), Runs](QDialog& Dialog) {
        auto* Library = qobject_cast<AnswerLibraryDialog*>(&Dialog);
        // An EXPECT and not an ASSERT, because ASSERT macros return without a value and this
        // lambda must return an int. The null check further down keeps Use from running on another
        // kind of dialog.
        EXPECT_NE(Library, nullptr);
        if (Runs != nullptr) {
            ++*Runs;
        }
        if (Library != nullptr) {
            Use(*Library);
        }
        return Dialog.result() == QDialog::Accepted ? int(QDialog::Accepted) : int(QDialog::Rejected);
    }};
}

}  // namespace

// ---- The tab --------------------------------------------------------------------------

TEST_F(MakerAnswersTest, TheTabFollowsTheCaretAndItsSearch) {
    // One answer per section and one for any section, so the split can be counted: in a section
    // two rows show and one answer is left among the others; before the first heading no section
    // matches and the three are counted together.
    store(QStringLiteral("Summary answer"), QStringLiteral("Executive Summary"));
    store(QStringLiteral("Anywhere answer"));
    store(QStringLiteral("Problem answer"), QStringLiteral("Problem Statement"));
    open_stored_proposal(SECTIONS);
    ASSERT_NE(panel(), nullptr);

    struct Case {
        const char* Name;
        QString CaretBlock;
        QString Search;
        QStringList Expected;
    };
    // The last case has the caret in Problem Statement and searches "summary": neither that
    // section's answer nor the any-section one matches, so the message stands in their place,
    // while "Summary answer" remains among the others. The lower-case search also shows that
    // letter case is ignored.
    const Case Cases[] = {
        {"in a section: its own and the any-section answers",
         QStringLiteral("Summary text."),
         QString(),
         {QStringLiteral("H:Matching this section \u2014 Executive Summary"), QStringLiteral("R:Summary answer"),
          QStringLiteral("R:Anywhere answer"), QStringLiteral("T:\u25B8 Other answers (1)")}},
        {"before the first section: every answer among the others",
         QStringLiteral("Intro line"),
         QString(),
         {QStringLiteral("H:All answers"), QStringLiteral("T:\u25B8 Other answers (3)")}},
        {"a search of spaces filters nothing",
         QStringLiteral("Problem text."),
         QStringLiteral("   "),
         {QStringLiteral("H:Matching this section \u2014 Problem Statement"), QStringLiteral("R:Problem answer"),
          QStringLiteral("R:Anywhere answer"), QStringLiteral("T:\u25B8 Other answers (1)")}},
        {"a search narrows both groups",
         QStringLiteral("Problem text."),
         QStringLiteral("summary"),
         {QStringLiteral("H:Matching this section \u2014 Problem Statement"),
          QStringLiteral("M:Nothing saved for this section yet."), QStringLiteral("T:\u25B8 Other answers (1)")}},
    };
    for (const Case& Each : Cases) {
        SCOPED_TRACE(Each.Name);
        // Needed in its own right: setText() signals a change only when the text differs, so in
        // the first two cases, where the search stays blank, this call is what refreshes the tab.
        put_caret(Each.CaretBlock);
        // Typing in the search refreshes the tab for the caret's section.
        panel()->search_field()->setText(Each.Search);
        EXPECT_EQ(tab_lines(), Each.Expected) << tab_lines().join(QLatin1Char('|')).toStdString();
    }
}

TEST_F(MakerAnswersTest, ARefreshAfterTheTabWentAwayDoesNothing) {
    store(QStringLiteral("Mission"));
    open_stored_proposal(SECTIONS);
    QPointer<AnswerPanel> Panel = panel();
    delete Panel.data();
    // put_caret() refreshes the sections with the panel gone. The test holds if that call returns;
    // helpers that go through panel(), such as row() and tab_lines(), can't be used from here on.
    put_caret(QStringLiteral("Summary text."));
    EXPECT_TRUE(Panel.isNull());
}

// ---- Inserting ------------------------------------------------------------------------

TEST_F(MakerAnswersTest, AnAnswerGoesInAtTheCaretAsTheirUndoStepsSay) {
    // Filed for any section, so its row is listed in whichever section the caret stands. One
    // document serves the three cases, and each case must undo its insertion completely before the
    // next begins.
    const qint64 Id = store(QStringLiteral("Mission"), QString(), QStringLiteral("<p>We serve twelve villages.</p>"));
    open_stored_proposal(SECTIONS);
    struct Case {
        const char* Name;
        QString CaretBlock;
        int Offset;
        int SelectLength;
        QStringList Expected;
        int UndoSteps;
    };
    // Offset 3 lies inside the heading, which must not be split; offset 13 is the length of
    // "Problem text.", so the caret is at its end; 0 with length 7 selects "Problem", leaving "
    // text." behind the answer.
    const Case Cases[] = {
        {"on a heading: a new paragraph after it",
         QStringLiteral("2. Problem Statement"),
         3,
         0,
         {QStringLiteral("2. Problem Statement"), QStringLiteral("We serve twelve villages."),
          QStringLiteral("Problem text.")},
         2},
        {"at the end of a paragraph: a paragraph of its own after it",
         QStringLiteral("Problem text."),
         13,
         0,
         {QStringLiteral("2. Problem Statement"), QStringLiteral("Problem text."),
          QStringLiteral("We serve twelve villages.")},
         2},
        {"over a selection: replaced",
         QStringLiteral("Problem text."),
         0,
         7,
         {QStringLiteral("2. Problem Statement"), QStringLiteral("We serve twelve villages. text.")},
         1},
    };
    for (const Case& Each : Cases) {
        SCOPED_TRACE(Each.Name);
        const QStringList Before = block_texts();
        put_caret(Each.CaretBlock, Each.Offset, Each.SelectLength);
        QTest::mouseClick(row(QStringLiteral("Mission"))->insert_button(), Qt::LeftButton);
        // The heading's index is taken from the text before the insertion. It still holds
        // afterwards because the insertions happen at the heading or below it.
        EXPECT_EQ(block_texts().mid(Before.indexOf(QStringLiteral("2. Problem Statement")), Each.Expected.size()),
                  Each.Expected);
        EXPECT_EQ(block(QStringLiteral("2. Problem Statement")).blockFormat().headingLevel(), 1);
        EXPECT_EQ(status_message(), QStringLiteral("Inserted \"Mission\""));
        // Each step undoes one part: the answer, then (on a heading) its new paragraph.
        for (int Step = 1; Step < Each.UndoSteps; ++Step) {
            document()->undo();
            // After the first of two undos the answer's words are gone but its paragraph is still
            // there, hence one block more than before. The selection case has one step and skips
            // this loop.
            EXPECT_EQ(block_texts().size(), Before.size() + 1);
            EXPECT_FALSE(document()->toPlainText().contains(QStringLiteral("twelve")));
        }
        document()->undo();
        EXPECT_EQ(block_texts(), Before);
    }
    // Each insertion counted once; the row shows the new count.
    EXPECT_EQ(_store->get(Id)->UsedCount, 3);
    // Undo takes back the text but not the count, so three undone insertions still read as 3. The
    // row's label texts are gathered together so that the check doesn't depend on which label
    // holds the count.
    QStringList RowTexts;
    for (const QLabel* Label : row(QStringLiteral("Mission"))->findChildren<QLabel*>()) {
        RowTexts.append(Label->text());
    }
    EXPECT_TRUE(RowTexts.contains(QStringLiteral("used 3\u00D7"))) << RowTexts.join(QLatin1Char('|')).toStdString();
}

TEST_F(MakerAnswersTest, AnInsertedAnswerTakesTheProposalsTypeAndKeepsItsEmphasis) {
    const QString Stored = stored_in_interface_font(
        QStringLiteral("<p>We serve <b>twelve</b> villages with <a href=\"https://example.org\">partners</a>.</p>"));
    // Guards the premise: if the stored HTML didn't carry its own size, the checks for 12 points
    // below would prove nothing about replacing it.
    ASSERT_TRUE(Stored.contains(QStringLiteral("font-size:9.5pt")));
    store(QStringLiteral("Mission"), QString(), Stored);
    open_stored_proposal(SECTIONS);
    // Position 8 is just after "Summary ", in the middle of the paragraph, so the answer must join
    // it inline and "text." must follow directly after "partners.".
    put_caret(QStringLiteral("Summary text."), 8);
    QTest::mouseClick(row(QStringLiteral("Mission"))->insert_button(), Qt::LeftButton);

    const QTextBlock Block = block(QStringLiteral("Summary We serve twelve villages with partners.text."));
    ASSERT_TRUE(Block.isValid()) << block_texts().join(QLatin1Char('|')).toStdString();
    int Bold = 0;
    // A fragment is a stretch of equal formatting, so "twelve" and "partners" come as runs of
    // their own. The proposal's words on both sides are checked with the same loop, as they must
    // match the answer's type.
    for (auto Run = Block.begin(); !Run.atEnd(); ++Run) {
        const QTextCharFormat Format = Run.fragment().charFormat();
        SCOPED_TRACE(Run.fragment().text().toStdString());
        EXPECT_EQ(Format.fontFamilies().toStringList().value(0), theme_for(QStringLiteral("Classic")).BodyFontFamily);
        EXPECT_DOUBLE_EQ(Format.fontPointSize(), 12.0);
        // A relative size left in the format would scale the text even where the family and point
        // size look right.
        EXPECT_FALSE(Format.hasProperty(QTextFormat::FontSizeAdjustment));
        if (Run.fragment().text() == QStringLiteral("twelve")) {
            EXPECT_EQ(Format.fontWeight(), QFont::Bold);
            ++Bold;
        }
        if (Run.fragment().text() == QStringLiteral("partners")) {
            EXPECT_EQ(Format.anchorHref(), QStringLiteral("https://example.org"));
        }
    }
    // Makes sure the bold check ran: had the emphasis been lost, "twelve" would have merged with
    // its neighbours and the condition in the loop would never have matched.
    EXPECT_EQ(Bold, 1);
    // The stored answer is as it was.
    EXPECT_EQ(_store->list_snippets(DEFAULT_ORGANIZATION_ID)[0].BodyHtml, Stored);
}

TEST_F(MakerAnswersTest, AnAnswerDeletedMeanwhileInsertsNothing) {
    const qint64 Id = store(QStringLiteral("Mission"));
    open_stored_proposal(SECTIONS);
    put_caret(QStringLiteral("Summary text."));
    const QStringList Before = block_texts();
    // The row is in the tab when the answer goes from the store.
    ASSERT_NE(row(QStringLiteral("Mission")), nullptr);
    // Deleted through the repository with no refresh of the tab, so the row outlives its answer.
    // The click must then find nothing in the store and leave both the text and the status line
    // alone.
    _store->delete_snippet(Id);
    QTest::mouseClick(row(QStringLiteral("Mission"))->insert_button(), Qt::LeftButton);
    EXPECT_EQ(block_texts(), Before);
    EXPECT_EQ(status_message(), QString());
}

// ---- The library ----------------------------------------------------------------------

TEST_F(MakerAnswersTest, TheLibraryOpensOnTheRowsAnswerAndItsInsertCountsAsTheTabsDoes) {
    // The id stays the same through the renaming below, so both insertions, one from the library
    // and one from the tab, add to the same count.
    const qint64 Id = store(QStringLiteral("Mission"));
    open_stored_proposal(SECTIONS);
    put_caret(QStringLiteral("Summary text."), 8);
    int Runs = 0;
    {
        // Edit on a row: the library opens that answer for editing; a save shows in the tab
        // while the library is still open.
        ScopedDialogHandlers Handlers(library_handler(
            [this](AnswerLibraryDialog& Library) {
                // The dialog isn't shown on screen, so isVisible() would be false for its buttons;
                // isVisibleTo() tells whether they would show with it. A visible Save marks the
                // editing view.
                EXPECT_TRUE(AnswerLibraryDialogProbe::save_button(Library)->isVisibleTo(&Library));
                EXPECT_EQ(AnswerLibraryDialogProbe::label_field(Library)->text(), QStringLiteral("Mission"));
                AnswerLibraryDialogProbe::label_field(Library)->setText(QStringLiteral("Our mission"));
                QTest::mouseClick(AnswerLibraryDialogProbe::save_button(Library), Qt::LeftButton);
                // Runs while the library's exec handler is still active, which proves the tab
                // follows the save itself and not the closing of the dialog.
                EXPECT_NE(row(QStringLiteral("Our mission")), nullptr);
            },
            &Runs));
        QTest::mouseClick(row(QStringLiteral("Mission"))->edit_button(), Qt::LeftButton);
    }
    {
        // Manage, then Insert: the library closes and the answer goes in, counted.
        ScopedDialogHandlers Handlers(library_handler(
            [](AnswerLibraryDialog& Library) {
                EXPECT_FALSE(AnswerLibraryDialogProbe::save_button(Library)->isVisibleTo(&Library));
                // No answer is picked first: with a single one stored, the library must open with
                // it selected. The accepted state this click leaves is what library_handler()
                // returns.
                QTest::mouseClick(AnswerLibraryDialogProbe::insert_button(Library), Qt::LeftButton);
            },
            &Runs));
        QTest::mouseClick(panel()->manage_button(), Qt::LeftButton);
    }
    EXPECT_EQ(Runs, 2);
    // Only the label was edited, so the inserted body is still "Mission answer.", placed at
    // position 8, while the status line names the new label.
    EXPECT_TRUE(block(QStringLiteral("Summary Mission answer.text.")).isValid())
        << block_texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(status_message(), QStringLiteral("Inserted \"Our mission\""));
    QTest::mouseClick(row(QStringLiteral("Our mission"))->insert_button(), Qt::LeftButton);
    EXPECT_EQ(_store->get(Id)->UsedCount, 2);
}

TEST_F(MakerAnswersTest, SavingASelectionFilesItUnderTheCaretsSectionWithItsBoldWord) {
    open_stored_proposal(QStringLiteral("<h1>1. Executive Summary</h1><p>We serve <b>twelve</b> villages.</p>"));
    // The 12 characters from position 3 read "serve twelve", a selection that runs from regular
    // into bold type.
    put_caret(QStringLiteral("We serve twelve villages."), 3, 12);
    int Runs = 0;
    ScopedDialogHandlers Handlers(library_handler(
        [](AnswerLibraryDialog& Library) {
            EXPECT_EQ(AnswerLibraryDialogProbe::title_label(Library)->text(), answer_library::NEW_ANSWER_TITLE);
            EXPECT_EQ(AnswerLibraryDialogProbe::section_field(Library)->currentText(),
                      QStringLiteral("Executive Summary"));
            AnswerLibraryDialogProbe::label_field(Library)->setText(QStringLiteral("Reach"));
            QTest::mouseClick(AnswerLibraryDialogProbe::save_button(Library), Qt::LeftButton);
        },
        &Runs));
    // Emitted directly in place of a click on the selection's own action; the library opens and
    // closes within this statement, so Runs is already counted when it returns.
    emit editor()->SelectionActionRequested(SAVE_SNIPPET_ACTION_KEY);
    // A selection of one blank opens nothing.
    put_caret(QStringLiteral("We serve twelve villages."), 2, 1);
    // The selection is now the space between "We" and "serve". It has a length but no words, and
    // Runs staying at 1 shows that no library was opened for it.
    emit editor()->SelectionActionRequested(SAVE_SNIPPET_ACTION_KEY);
    EXPECT_EQ(Runs, 1);
    const QList<AnswerSnippet> Saved = _store->list_snippets(DEFAULT_ORGANIZATION_ID);
    ASSERT_EQ(Saved.size(), 1);
    EXPECT_EQ(Saved[0].body_text(), QStringLiteral("serve twelve"));
    EXPECT_EQ(Saved[0].SectionKey, section_key_for(QStringLiteral("Executive Summary")));
    // Bold is looked for in the HTML because body_text() holds plain words and would read the same
    // with the emphasis lost.
    EXPECT_TRUE(Saved[0].BodyHtml.contains(QStringLiteral("font-weight:700")));
    EXPECT_EQ(tab_lines().mid(0, 2), (QStringList{QStringLiteral("H:Matching this section \u2014 Executive Summary"),
                                                  QStringLiteral("R:Reach")}));
}

TEST_F(MakerAnswersTest, WithoutAProposalTheLibraryManagesAnswersButNeverOffersInsert) {
    make_screen();
    // Keeps the screen from opening a proposal by itself, so that the state without one can be
    // tested.
    ProposalMakerProbe::skip_auto_open(_screen.get());
    ASSERT_FALSE(ProposalMakerProbe::open(_screen).is_open());
    EXPECT_EQ(tab_lines(), (QStringList{QStringLiteral("M:") + answer_panel::EMPTY_TITLE,
                                        QStringLiteral("M:") + answer_panel::EMPTY_BODY}));
    // The checks follow the save, when there is an answer that could be inserted: Insert must stay
    // hidden because no proposal is open. For the same reason there is no caret's section to
    // suggest, and the field stays on the any-section label.
    ScopedDialogHandlers Handlers(library_handler([](AnswerLibraryDialog& Library) {
        QTest::mouseClick(AnswerLibraryDialogProbe::new_button(Library), Qt::LeftButton);
        AnswerLibraryDialogProbe::label_field(Library)->setText(QStringLiteral("Mission"));
        AnswerLibraryDialogProbe::body_edit(Library)->setPlainText(QStringLiteral("Clean water."));
        QTest::mouseClick(AnswerLibraryDialogProbe::save_button(Library), Qt::LeftButton);
        EXPECT_FALSE(AnswerLibraryDialogProbe::insert_button(Library)->isVisibleTo(&Library));
        EXPECT_EQ(AnswerLibraryDialogProbe::section_field(Library)->currentText(), ANY_SECTION_LABEL);
    }));
    panel()->manage_button()->click();
    EXPECT_EQ(_store->count(DEFAULT_ORGANIZATION_ID), 1);
    EXPECT_EQ(tab_lines().size(), 2);
}
