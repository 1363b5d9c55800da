#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSemaphore>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <atomic>
#include <functional>
#include <memory>

#include "models/proposal.h"
#include "platform/thread_keeper.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/generation/kept_draft_notice.h"
#include "screens/proposal_maker/generation/selection_actions.h"
#include "screens/proposal_maker/generation/selection_rewrite_worker.h"
#include "screens/proposal_maker/lifecycle/pickers.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/screen.h"
#include "services/ai/ai_text_provider.h"
#include "services/ai/selection_expand.h"
#include "tests/support/ai_provider_fixture.h"
#include "tests/support/maker_screen.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/proposal_maker_probe.h"
#include "tests/support/temp_home.h"
#include "widgets/dialogs.h"
#include "widgets/feedback.h"

namespace {

// The tail of the message for an action that changed the text. The table of actions below also
// uses it as a test: an expected outcome ending in it means the text was replaced and can be
// undone, any other outcome means the text stood still.
const QString UNDO_TEXT = QStringLiteral(" \u2014 Ctrl+Z to undo.");

// A text source the test scripts: rewrite gives Reply (or waits for Release first), complete
// gives the scripted model replies in turn.
class FakeProvider : public AiTextProvider {
public:
    // Kept apart from the provider because the screen gets its provider from a factory that makes
    // a new one per call. The script outlives those objects, so a test can set replies beforehand
    // and read back afterwards what was sent.
    struct Script {
        QString Reply;
        // Null lets a rewrite answer at once. Otherwise the rewrite blocks on it until the test
        // releases it, which leaves time to edit, cancel or close while the request is under way.
        // The script only borrows the semaphore, so it has to live until the worker has passed it.
        QSemaphore* Release = nullptr;
        // Told each time a rewrite has begun and taken the Release it waits for.
        QSemaphore* Entered = nullptr;
        // When set, the reply to each text in place of Reply.
        std::function<QString(const QString&)> ReplyFor;
        // Used in order, one for each call of complete. An entry may itself be nullopt, and calls
        // past the end of the list also get nullopt, as if the model had given no reply.
        QList<std::optional<QString>> Completions;
        // Both the count of calls and the index of the next completion. Setting it back to 0
        // starts the list from its first entry again, which a test needs when it changes the list
        // between two clicks.
        std::atomic<int> CompleteCalls{0};
        QString LastRewriteText;
    };
    explicit FakeProvider(Script& Target) : _shared(Target) {}
    QString generate_section(const QString&, const NGOProfile&, const std::optional<GrantCall>&, bool,
                             const QString&) override {
        return QString();
    }
    QString polish(const QString& Text, const std::optional<AIWritingPreferences>&) override { return Text; }
    // The text is recorded before any waiting, so LastRewriteText holds what was sent even while
    // the reply is still held back. Read it after finish_worker, because it is written on the
    // worker's thread.
    QString rewrite(const QString& Text, const QString&, const std::optional<AIWritingPreferences>&) override {
        _shared.LastRewriteText = Text;
        // The gate is copied before Entered is released. Once a test hears that this rewrite has
        // begun it may point Release at another semaphore for the next request; reading the field
        // later could make this call wait for the wrong one.
        QSemaphore* const Gate = _shared.Release;
        if (_shared.Entered != nullptr) {
            _shared.Entered->release();
        }
        if (Gate != nullptr) {
            Gate->acquire();
        }
        // ReplyFor wins over Reply when both are set, and it is looked up only after the gate
        // opens, so a test may still change the reply while the rewrite waits.
        return _shared.ReplyFor ? _shared.ReplyFor(Text) : _shared.Reply;
    }
    std::optional<QString> complete(const QString&, const QString&, int, double) override {
        // The post-increment hands out the old count as the index. With one scripted completion
        // the first call gets index 0 and its text, and the second gets index 1, which is past the
        // end, and so nullopt.
        const int Index = _shared.CompleteCalls++;
        return Index < _shared.Completions.size() ? _shared.Completions.at(Index) : std::nullopt;
    }

private:
    // A reference, not a copy: changes a test makes to the script reach a provider that already
    // exists. The script must therefore outlive each provider made on it.
    Script& _shared;
};

// An import that can be told to be writing.
class FakeImport : public NullImport {
public:
    using NullImport::NullImport;
    bool IsImporting = false;
    // Takes the base class's state and overrides just the writing flag, so a test can make
    // sections look as if they are being written without starting a real import.
    ImportState state() const override {
        ImportState State = NullImport::state();
        State.IsWriting = IsImporting;
        return State;
    }
};

template <typename Base>
class WritingAidsFixture : public Base {
protected:
    // The order matters. The status check and the selection worker are waited for while the screen
    // still exists, then the screen goes, then pending events run, and only then does the base
    // take down its surroundings. A worker left running could still reach _shared, which dies with
    // the fixture. A test that has already reset _screen skips the waits.
    void TearDown() override {
        if (_screen) {
            ProposalMakerProbe::wait_for_ai_status_check(_screen.get());
            if (const QPointer<QThread> Worker = ProposalMakerProbe::selection_worker(*_screen)) {
                Worker->wait();
            }
        }
        _screen.reset();
        QApplication::processEvents();
        Base::TearDown();
    }

    // A screen whose profile has a name, with a blank proposal open and the scripted text
    // source; IsModel says whether the local model counts as in use.
    ProposalMakerScreen* make_screen(bool IsModel = false) {
        _screen = std::make_unique<ProposalMakerScreen>();
        // The import is built on the screen's open proposal and put in place before the blank
        // proposal is opened. The raw pointer is taken before the move, because the unique_ptr is
        // empty afterwards; it is valid only as long as the screen keeps this import.
        auto Import = std::make_unique<FakeImport>(ProposalMakerProbe::open(_screen));
        _import = Import.get();
        ProposalMakerProbe::set_import(*_screen, std::move(Import));
        open_blank_for_named_profile(*_screen, QStringLiteral("Green Fields Trust"));
        // A factory rather than one provider. What it makes refers to the fixture's script, so
        // successive requests share the same replies, gate and call count.
        ProposalMakerProbe::set_selection_provider(*_screen,
                                                   [this] { return std::make_unique<FakeProvider>(_shared); });
        ProposalMakerProbe::set_model_in_use(*_screen, IsModel);
        return _screen.get();
    }

    // Selects From..To of the document in the editor.
    void select(int From, int To) {
        // The anchor goes to From and the caret to To. Positions count characters, with one for
        // each paragraph break, so they match offsets in toPlainText here. Equal values select
        // nothing and just place the caret.
        QTextCursor Cursor(maker_editor(_screen.get())->document());
        Cursor.setPosition(From);
        Cursor.setPosition(To, QTextCursor::KeepAnchor);
        maker_editor(_screen.get())->setTextCursor(Cursor);
    }

    // Waiting blocks the test's own thread, so what the worker sends to the screen is still queued
    // when wait returns; processEvents is what delivers it. It needs a live worker and fails if
    // there is none. The assertion ends this helper only, not the test that called it.
    void finish_worker() {
        const QPointer<QThread> Worker = ProposalMakerProbe::selection_worker(*_screen);
        ASSERT_TRUE(Worker);
        Worker->wait();
        QApplication::processEvents();
    }

    QString message() const { return maker_widget<QLabel>(_screen.get(), "ProposalAiActionLabel")->text(); }

    // The texts of the toasts on the screen, oldest first.
    QStringList toast_texts() const { return maker_toast_texts(_screen.get()); }

    // Declared before _screen and so destroyed after it: members go in reverse order, and the
    // screen's provider factory points at this script.
    FakeProvider::Script _shared;
    std::unique_ptr<ProposalMakerScreen> _screen;
    // The screen's import, owned by the screen.
    FakeImport* _import = nullptr;
};

using WritingAidsTest = WritingAidsFixture<TempHomeTest>;

}  // namespace

// ---- Labels and Shorten ---------------------------------------------------------------------

TEST(SelectionActionTexts, LabelsAndShortening) {
    // A tone key with nothing after the colon falls back to Formal, and spaces around a given tone
    // are trimmed. An unknown key still gets a label: each part between underscores is
    // capitalised, the rest lowered and the underscores kept, so make_it_POP reads Make_It_Pop.
    const std::pair<QString, QString> Labels[] = {
        {"rewrite", "Rewrite"},
        {"paraphrase", "Paraphrase"},
        {"expand", "Expand"},
        {"shorten", "Shorten"},
        {"tone:", "Tone \u2192 Formal"},
        {"tone: Persuasive ", "Tone \u2192 Persuasive"},
        {"make_it_POP", "Make_It_Pop"},
    };
    for (const auto& [Key, Label] : Labels) {
        EXPECT_EQ(SelectionActions::action_label(Key), Label) << Key.toStdString();
    }
    // Builds "w1 w2 ..." up to Count words and puts Mark right after the fifth, so words(20, ".")
    // has a sentence end after w5.
    const auto words = [](int Count, const QString& Mark = QString()) {
        QStringList Words;
        for (int Index = 1; Index <= Count; ++Index) {
            Words.append(QStringLiteral("w%1").arg(Index) + (Index == 5 ? Mark : QString()));
        }
        return Words.join(QLatin1Char(' '));
    };
    // Twelve words are left alone and thirteen are cut. The expected lengths fit seven tenths
    // rounded down: 13 words give 9, and the last case has 20 pieces, a lone full stop and 19
    // words, which give 14, the stop and 13 words. A sentence end inside the text is preferred to
    // a cut with an ellipsis, as the case ending at w5 shows, but a stop at the very start does
    // not count as one.
    const struct {
        QString Text;
        QString Shortened;
    } Cases[] = {
        {words(12), words(12)},
        {words(13), words(9) + QStringLiteral("\u2026")},
        {words(20, "."), QStringLiteral("w1 w2 w3 w4 w5.")},
        {QStringLiteral(". ") + words(19), QStringLiteral(". ") + words(13) + QStringLiteral("\u2026")},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(SelectionActions::shorten_text(Case.Text), Case.Shortened) << Case.Text.toStdString();
    }
}

// A rewrite of part of a sentence goes back into that sentence: no full stop or capital
// mid-sentence, the passage's own spaces at its ends; whole sentences, names and acronyms
// keep theirs.
TEST(SelectionActionTexts, ARewriteFitsWhereThePassageStood) {
    // Before decides whether the passage opens a sentence. It does when Before is empty or ends a
    // sentence, so "What makes the wells fail?" keeps its capital although the passage began in
    // lower case. Mid-sentence the capital is lowered, but not for "NGO", for "Khunti's" or after
    // the colon of "Our aim: ". A closing mark the passage lacked is dropped, while the stop
    // inside the quotation stays because the passage had it too. Outer spaces come from the
    // passage, not from the reply.
    const struct {
        QString Before;  // the paragraph's text before the passage
        QString Passage;
        QString Rewritten;
        QString Placed;
    } Cases[] = {
        {"Terraces are built on the slopes ", "so that upper fields ", "So that the upper fields.",
         "so that the upper fields "},
        {"The rain runs off the hills and ", "the water stays in the valley, so",
         "The water remains in the valley, so.", "the water remains in the valley, so"},
        {"Stone bunds and", " terraces hold the soil", "Terraces keep the soil in place!",
         " terraces keep the soil in place"},
        {"", "Our nurses visit mothers every week.", "Every week, our nurses visit mothers.",
         "Every week, our nurses visit mothers."},
        {"The rains failed. ", "why do the wells fail?", "What makes the wells fail?", "What makes the wells fail?"},
        {"In 2023 ", "as the elders called it \u201Ca lifeline.\u201D",
         "As the elders described it, \u201Ca lifeline.\u201D", "as the elders described it, \u201Ca lifeline.\u201D"},
        {"Since 2019 the ", "farmers of Khunti plant millet", "Khunti's farmers plant millet.",
         "Khunti's farmers plant millet"},
        {"Every year ", "the trust trains women", "NGO staff train women.", "NGO staff train women"},
        {"Our aim: ", "clean water for every school", "Clean water in every school.", "Clean water in every school"},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(fit_rewrite_to_passage(Case.Passage, Case.Rewritten, Case.Before), Case.Placed)
            << Case.Passage.toStdString();
    }
}

// The text is read straight after the signal, with no finish_worker between, so Shorten has to
// work within the signal itself. Thirteen words become nine with an ellipsis, and a single undo
// must bring back the whole original. Two words are below the limit, which leads to a message and
// no change.
TEST_F(WritingAidsTest, ShortenAppliesAtOnceAsOneUndoStep) {
    ProposalMakerScreen* Maker = make_screen();
    const QString Long = QStringLiteral("one two three four five six seven eight nine ten eleven twelve thirteen");
    maker_editor(Maker)->setPlainText(Long);
    select(0, static_cast<int>(Long.size()));
    emit maker_editor(Maker)->SelectionActionRequested(QStringLiteral("shorten"));
    EXPECT_EQ(maker_editor(Maker)->toPlainText(), QStringLiteral("one two three four five six seven eight nine\u2026"));
    EXPECT_FALSE(maker_editor(Maker)->isReadOnly());
    maker_editor(Maker)->undo();
    EXPECT_EQ(maker_editor(Maker)->toPlainText(), Long);

    maker_editor(Maker)->setPlainText(QStringLiteral("short enough"));
    select(0, 12);
    emit maker_editor(Maker)->SelectionActionRequested(QStringLiteral("shorten"));
    EXPECT_EQ(message(), QStringLiteral("Already short enough \u2014 nothing to trim."));
}

// A section's last paragraph chosen whole (a triple click takes its separator) is shortened in
// its place: it stays a paragraph of its own, before the next heading, in its own format.
TEST_F(WritingAidsTest, AParagraphChosenWholeIsShortenedInItsPlace) {
    ProposalMakerScreen* Maker = make_screen();
    ProposalEditor* Editor = maker_editor(Maker);
    Editor->setHtml(
        QStringLiteral("<h1>Summary</h1><p>one two three four five six seven eight nine ten eleven twelve "
                       "thirteen people.</p><h1>Conclusion</h1>"));
    // Moving to the next block with the anchor kept puts the caret at the start of "Conclusion",
    // so the selection holds the paragraph and the break after it. Replacing all of that would
    // join the shortened text to the heading; the count of three blocks and the heading levels 0
    // and 1 show that the break survived.
    QTextCursor Whole(Editor->document()->findBlockByNumber(1));
    Whole.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
    Editor->setTextCursor(Whole);
    emit Editor->SelectionActionRequested(QStringLiteral("shorten"));
    ASSERT_EQ(Editor->document()->blockCount(), 3);
    const QTextBlock Shortened = Editor->document()->findBlockByNumber(1);
    EXPECT_EQ(Shortened.text(), QStringLiteral("one two three four five six seven eight nine\u2026"));
    EXPECT_EQ(Shortened.blockFormat().headingLevel(), 0);
    EXPECT_EQ(Editor->document()->findBlockByNumber(2).text(), QStringLiteral("Conclusion"));
    EXPECT_EQ(Editor->document()->findBlockByNumber(2).blockFormat().headingLevel(), 1);
    // A selection inside one block, or none, is as it was.
    QTextCursor Inside(Editor->document()->findBlockByNumber(1));
    Inside.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    EXPECT_EQ(without_closing_separator(Inside).selectionEnd(), Inside.selectionEnd());
}

// ---- Model-backed actions ---------------------------------------------------------------------

TEST_F(WritingAidsTest, EachActionsMessagesAndOneStepUndo) {
    // IsModel changes what the writer is told, not where the reply comes from, since the scripted
    // source answers in each case. The last two rows leave the text alone: an empty reply, and one
    // that differs from the passage only by spaces at its ends and so counts as the same wording.
    const struct {
        QString Key;
        bool IsModel;
        QString Reply;
        QString Working;
        QString Outcome;
    } Cases[] = {
        {"rewrite", false, "A new first line.\nA new second line.",
         "Rewrite (offline rules \u2014 AI model not in use)\u2026",
         "Rewrite applied with the offline rules (AI model not in use)" + UNDO_TEXT},
        {"paraphrase", true, "Said another way.", "Paraphrase\u2026", "Paraphrase applied" + UNDO_TEXT},
        {"tone:Formal", true, "In formal words.", "Tone \u2192 Formal\u2026", "Tone \u2192 Formal applied" + UNDO_TEXT},
        {"rewrite", true, QString(), "Rewrite\u2026", "Rewrite didn't return anything."},
        {"rewrite", true, "  First paragraph.\nSecond paragraph. ", "Rewrite\u2026",
         "Rewrite came back with the same wording."},
    };
    for (const auto& Case : Cases) {
        ProposalMakerScreen* Maker = make_screen(Case.IsModel);
        const QString Original = QStringLiteral("Intro.\nFirst paragraph.\nSecond paragraph.\nOutro.");
        maker_editor(Maker)->setPlainText(Original);
        // "Intro." and its break take positions 0 to 6, so the passage starts at 7. The first
        // paragraph has 16 characters, the break 1 and the second paragraph 17, which ends the
        // selection at 41.
        select(7, 41);  // across two paragraphs
        _shared.Reply = Case.Reply;
        emit maker_editor(Maker)->SelectionActionRequested(Case.Key);
        EXPECT_EQ(message(), Case.Working) << Case.Key.toStdString();
        EXPECT_FALSE(maker_editor(Maker)->isReadOnly());
        finish_worker();
        EXPECT_EQ(_shared.LastRewriteText, QStringLiteral("First paragraph.\nSecond paragraph."));
        EXPECT_FALSE(maker_editor(Maker)->isReadOnly());
        EXPECT_EQ(message(), Case.Outcome) << Case.Key.toStdString();
        if (Case.Outcome.endsWith(UNDO_TEXT)) {
            EXPECT_EQ(maker_editor(Maker)->toPlainText(),
                      QStringLiteral("Intro.\n") + Case.Reply + QStringLiteral("\nOutro."));
            // The result stays selected, and a newline in it became a paragraph.
            QString Selected = maker_editor(Maker)->textCursor().selectedText();
            // QTextCursor gives paragraph breaks in selected text as U+2029, not as newlines, so
            // they are turned back before the comparison with the reply.
            Selected.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
            EXPECT_EQ(Selected, Case.Reply);
            // Intro and Outro are two blocks, and the reply adds one more than it has newlines.
            // The two-line rewrite therefore gives 2 + 1 + 1 = 4 blocks.
            EXPECT_EQ(maker_editor(Maker)->document()->blockCount(), 2 + Case.Reply.count(QLatin1Char('\n')) + 1);
            maker_editor(Maker)->undo();
        }
        EXPECT_EQ(maker_editor(Maker)->toPlainText(), Original) << Case.Key.toStdString();
        // The screen goes before the next round makes its own; otherwise make_screen would build
        // the new one while the old one still stood.
        _screen.reset();
    }
}

// The second request is turned away with a message and not queued: the worker stays the same
// object, and the final text is the first reply alone. The selection has shrunk to four characters
// by then, yet all 26 are replaced, so the result goes to the range that was chosen when the
// request was made.
TEST_F(WritingAidsTest, ASecondRequestWaitsAndTheFirstStillApplies) {
    QSemaphore Release;
    _shared.Release = &Release;
    _shared.Reply = QStringLiteral("Completely different words here.");
    ProposalMakerScreen* Maker = make_screen();
    maker_editor(Maker)->setPlainText(QStringLiteral("Some words to rewrite now."));
    select(0, 26);
    emit maker_editor(Maker)->SelectionActionRequested(QStringLiteral("rewrite"));
    QPointer<QThread> First = ProposalMakerProbe::selection_worker(*Maker);
    select(0, 4);
    emit maker_editor(Maker)->SelectionActionRequested(QStringLiteral("paraphrase"));
    EXPECT_EQ(message(), QStringLiteral("Still working on the last one\u2026"));
    EXPECT_EQ(ProposalMakerProbe::selection_worker(*Maker), First);
    Release.release();
    finish_worker();
    EXPECT_EQ(maker_editor(Maker)->toPlainText(), _shared.Reply);
}

// Both rewrites overlap, each waiting on its own semaphore. ReplyFor repeats the text it was
// given, so the final text shows which request produced a reply and whether it landed on its own
// passage.
TEST_F(WritingAidsTest, AReplyArrivingAfterCancelLeavesTheNextRequestAlone) {
    QSemaphore First;
    QSemaphore Second;
    QSemaphore Entered;
    _shared.Release = &First;
    _shared.Entered = &Entered;
    _shared.ReplyFor = [](const QString& Text) { return QStringLiteral("Rewritten ") + Text; };
    ProposalMakerScreen* Maker = make_screen();
    maker_editor(Maker)->setPlainText(QStringLiteral("alpha words.\nbeta words."));
    select(0, 12);
    emit maker_editor(Maker)->SelectionActionRequested(QStringLiteral("rewrite"));
    // The test may repoint Release only after the first rewrite has taken its gate. Waiting for
    // Entered guarantees that; without it the first worker might pick up Second and both would
    // wait for the same release.
    ASSERT_TRUE(Entered.tryAcquire(1, 60000));
    const QPointer<QThread> Late = ProposalMakerProbe::selection_worker(*Maker);
    QPushButton* Cancel = nullptr;
    for (Toast* Each : Maker->findChildren<Toast*>()) {
        for (QPushButton* Button : Each->findChildren<QPushButton*>()) {
            if (Button->text() == QStringLiteral("Cancel")) {
                Cancel = Button;
            }
        }
    }
    ASSERT_NE(Cancel, nullptr);
    Cancel->click();

    // A second request runs while the cancelled one's reply is still to come.
    _shared.Release = &Second;
    select(13, 24);
    emit maker_editor(Maker)->SelectionActionRequested(QStringLiteral("rewrite"));
    ASSERT_TRUE(Entered.tryAcquire(1, 60000));
    const QString Working = message();
    First.release();
    // The wait keeps the event loop running, and the pointer may become null if the thread object
    // is deleted meanwhile, so either state counts as done. Only then can the unchanged text and
    // the unchanged message prove that the late reply was dropped.
    ASSERT_TRUE(QTest::qWaitFor([&Late] { return Late.isNull() || Late->isFinished(); }, 60000));
    QApplication::processEvents();
    EXPECT_EQ(maker_editor(Maker)->toPlainText(), QStringLiteral("alpha words.\nbeta words."));
    EXPECT_EQ(message(), Working);

    Second.release();
    finish_worker();
    EXPECT_EQ(maker_editor(Maker)->toPlainText(), QStringLiteral("alpha words.\nRewritten beta words."));
}

// The request covers positions 8 to 22, "Old text here.". Eight characters inserted in front shift
// it to 16 to 30, where the same words still stand, so the reply lands there. An X at position 10
// falls inside the range, a one-character document no longer reaches it, and another proposal is
// not the one the request came from: in those cases nothing may be replaced.
TEST_F(WritingAidsTest, MovedTextIsReplacedOnlyWhereTheSentTextStillStands) {
    const struct {
        const char* Name;
        std::function<void(ProposalMakerScreen*)> Meanwhile;
        QString Expected;  // empty: nothing replaced
    } Cases[] = {
        {"text inserted before the range",
         [](ProposalMakerScreen* Maker) {
             QTextCursor(maker_editor(Maker)->document()).insertText(QStringLiteral("Queued. "));
         },
         QStringLiteral("Queued. Before. New words here. After.")},
        {"the range edited",
         [](ProposalMakerScreen* Maker) {
             QTextCursor Cursor(maker_editor(Maker)->document());
             Cursor.setPosition(10);
             Cursor.insertText(QStringLiteral("X"));
         },
         QString()},
        {"the document shortened",
         [](ProposalMakerScreen* Maker) { maker_editor(Maker)->setPlainText(QStringLiteral("B")); }, QString()},
        {"another proposal opened", [](ProposalMakerScreen* Maker) { Maker->open_blank_proposal(); }, QString()},
    };
    for (const auto& Case : Cases) {
        QSemaphore Release;
        _shared.Release = &Release;
        _shared.Reply = QStringLiteral("New words here.");
        ProposalMakerScreen* Maker = make_screen();
        maker_editor(Maker)->setPlainText(QStringLiteral("Before. Old text here. After."));
        select(8, 22);
        emit maker_editor(Maker)->SelectionActionRequested(QStringLiteral("rewrite"));
        Case.Meanwhile(Maker);
        // Taken after the change made meanwhile, because that is the text a dropped reply must
        // leave as it is, not the text the request began with.
        const QString Untouched = maker_editor(Maker)->toPlainText();
        Release.release();
        finish_worker();
        if (Case.Expected.isEmpty()) {
            EXPECT_TRUE(message().contains(QStringLiteral("nothing replaced")) ||
                        message().contains(QStringLiteral("your text was kept")))
                << Case.Name << message().toStdString();
            EXPECT_EQ(maker_editor(Maker)->toPlainText(), Untouched) << Case.Name;
        } else {
            EXPECT_EQ(maker_editor(Maker)->toPlainText(), Case.Expected) << Case.Name;
        }
        _screen.reset();
    }
}

TEST_F(WritingAidsTest, AResultAfterClosingIsDroppedAndTheThreadKept) {
    QSemaphore Release;
    _shared.Release = &Release;
    _shared.Reply = QStringLiteral("Too late to land.");
    ProposalMakerScreen* Maker = make_screen();
    maker_editor(Maker)->setPlainText(QStringLiteral("Some words to rewrite now."));
    select(0, 26);
    emit maker_editor(Maker)->SelectionActionRequested(QStringLiteral("rewrite"));
    QPointer<QThread> Worker = ProposalMakerProbe::selection_worker(*Maker);
    // The status check is let finish first, so its thread is out of the way when the screen
    // closes. The rewrite is still blocked on Release at that point, so closing cannot end its
    // thread, and the thread has to be kept until it finishes by itself.
    ProposalMakerProbe::wait_for_ai_status_check(Maker);
    _screen.reset();
    EXPECT_GE(kept_thread_count(), 1);
    Release.release();
    // At most 100 passes of 10 ms, about a second. qWait runs the event loop, which a thread
    // object deleted through a queued event needs; the QPointer turns null once that has happened.
    for (int Pass = 0; Pass < 100 && Worker; ++Pass) {
        QTest::qWait(10);
    }
    EXPECT_TRUE(Worker.isNull());
}

// ---- Expand ------------------------------------------------------------------------------------

TEST_F(WritingAidsTest, ExpandGrowsTheSelectionAndReportsTheWordsOfEachClick) {
    // The reply opens with a remark to the reader and ends with a figure the passage never had.
    // The remark is stripped and the 9,999 sentence dropped, while 340 may stay because the
    // passage has it. One completion is scripted, so any later call gets nullopt, and the added
    // words must still reach EXPAND_MIN_NEW_WORDS.
    ProposalMakerScreen* Maker = make_screen(true);
    const QString Passage = QStringLiteral("In 2024 we trained 340 farmers in Khunti.");
    maker_editor(Maker)->setPlainText(Passage);
    select(0, static_cast<int>(Passage.size()));
    // The model's reply keeps the passage's own figure and invents one; only the first
    // sentence stays, and the top-up brings the rest.
    _shared.Completions = {
        QStringLiteral("Sure, here is more: Each of the 340 farmers now keeps simple records "
                       "of the season. They harvested 9,999 tonnes more.")};
    emit maker_editor(Maker)->SelectionActionRequested(QStringLiteral("expand"));
    EXPECT_EQ(message(), QStringLiteral("Expand\u2026"));
    finish_worker();
    const QString Grown = maker_editor(Maker)->toPlainText();
    EXPECT_TRUE(Grown.startsWith(Passage + QStringLiteral(" Each of the 340 farmers now keeps simple records")));
    EXPECT_FALSE(Grown.contains(QStringLiteral("9,999")));
    const int Added = selection_expand::word_count(Grown) - selection_expand::word_count(Passage);
    EXPECT_GE(Added, EXPAND_MIN_NEW_WORDS);
    EXPECT_EQ(message(),
              QStringLiteral("Expand added %1 words \u2014 click Expand again for more, Ctrl+Z to undo.").arg(Added));
    // The grown text has to stay selected because the second click below makes no selection of its
    // own: this is the passage it works on.
    EXPECT_EQ(maker_editor(Maker)->textCursor().selectedText(), Grown);

    // The second click acts on the grown passage and counts only its own words.
    _shared.Completions.clear();
    // With the list empty and the count back at 0, each further call gives nullopt, so the second
    // click has to grow the passage without any words from the model. Its message counts from
    // Grown and not from the first passage, and one undo returns to Grown.
    _shared.CompleteCalls = 0;
    emit maker_editor(Maker)->SelectionActionRequested(QStringLiteral("expand"));
    finish_worker();
    const QString Again = maker_editor(Maker)->toPlainText();
    EXPECT_TRUE(Again.startsWith(Grown + QLatin1Char(' ')));
    EXPECT_EQ(message(), QStringLiteral("Expand added %1 words \u2014 click Expand again for more, Ctrl+Z to undo.")
                             .arg(selection_expand::word_count(Again) - selection_expand::word_count(Grown)));
    maker_editor(Maker)->undo();
    EXPECT_EQ(maker_editor(Maker)->toPlainText(), Grown);
}

namespace {
using ExpandModelServerTest = WritingAidsFixture<AiProviderTest>;
}

TEST_F(ExpandModelServerTest, ExpandAsksTheStandInModelServer) {
    ProposalMakerScreen* Maker = make_screen(true);
    const QString Tag = manager().model_tag();
    ProposalMakerProbe::set_selection_provider(*Maker, [Tag] { return std::make_unique<QwenTextProvider>(Tag); });
    Server.set_chat_text(QStringLiteral("The field schools meet every week during the sowing months."));
    const QString Passage = QStringLiteral("We run field schools for women farmers.");
    maker_editor(Maker)->setPlainText(Passage);
    select(0, static_cast<int>(Passage.size()));
    emit maker_editor(Maker)->SelectionActionRequested(QStringLiteral("expand"));
    finish_worker();
    EXPECT_FALSE(chat_bodies().isEmpty());
    EXPECT_TRUE(maker_editor(Maker)->toPlainText().startsWith(
        Passage + QStringLiteral(" The field schools meet every week during the sowing months.")));
    EXPECT_TRUE(message().startsWith(QStringLiteral("Expand added ")));
}

// A rewrite through the stand-in model server, whose reply the test holds back while the
// writer goes on typing.
namespace {

// Both are whole sentences with a capital, a full stop and no figures, so a rewrite that is
// accepted appears in the text exactly as REWRITTEN, and the tests can look for it word for word.
const QString SOURCE = QStringLiteral("Our nurses visit mothers in the hill villages every week.");
const QString REWRITTEN = QStringLiteral("Every week our nurses visit the mothers of the hill villages.");

class RewriteModelServerTest : public ExpandModelServerTest {
protected:
    // A summary holding SOURCE and a second paragraph, SOURCE selected, a rewrite asked for
    // and its reply held.
    ProposalMakerScreen* start_held_rewrite(const ModelServerStub::Reply& Answer) {
        ProposalMakerScreen* Maker = make_screen(true);
        const QString Tag = manager().model_tag();
        ProposalMakerProbe::set_selection_provider(*Maker, [Tag] { return std::make_unique<QwenTextProvider>(Tag); });
        // The answer is kept unheld for release to use, while the copy given to the server is
        // marked as held.
        _answer = Answer;
        ModelServerStub::Reply Held = Answer;
        Held.IsHeld = true;
        Server.set_reply("POST", "/api/chat", Held);
        // Counted before the request, since a test may start several held rewrites against one
        // server and the total then does not begin at zero. Returning only after the count has
        // risen means that whatever the test does next happens while the request is in flight.
        const int Before = Server.count("POST", "/api/chat");
        maker_editor(Maker)->setHtml(
            QStringLiteral("<h1>Executive Summary</h1><p>%1</p><p>Second paragraph.</p>").arg(SOURCE));
        const int Start = static_cast<int>(maker_editor(Maker)->toPlainText().indexOf(SOURCE));
        select(Start, Start + static_cast<int>(SOURCE.size()));
        emit maker_editor(Maker)->SelectionActionRequested(QStringLiteral("rewrite"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return Server.count("POST", "/api/chat") > Before; }, 60000));
        return Maker;
    }
    // Lets the held reply go; later requests get the same answer at once.
    void release() {
        // The unheld answer is set before the held one is let go, because a follow-up request can
        // arrive at once. If that one were held as well, finish_worker would block the test's
        // thread and nothing would ever release it.
        Server.set_reply("POST", "/api/chat", _answer);
        Server.release_held();
    }
    ModelServerStub::Reply _answer;
    // Types Text at the end of the document, as a person would.
    void type_at_end(const QString& Text) {
        // Moving the caret to the end also drops the selection, so the rewrite has to find its
        // passage without help from the editor's current selection. The keys go through the
        // editor's own key handling, not through a cursor edit.
        QTextCursor Caret(maker_editor(_screen.get())->document());
        Caret.movePosition(QTextCursor::End);
        maker_editor(_screen.get())->setTextCursor(Caret);
        QTest::keyClicks(maker_editor(_screen.get()), Text);
    }
};

}  // namespace

TEST_F(RewriteModelServerTest, TheEditorStaysWritableAndTheResultLandsOnlyOnAnUnchangedSelection) {
    ProposalMakerScreen* Maker = start_held_rewrite(ModelServerStub::chat(REWRITTEN));
    EXPECT_FALSE(maker_editor(Maker)->isReadOnly());
    type_at_end(QStringLiteral(" Typed meanwhile."));
    release();
    finish_worker();
    const QString Text = maker_editor(Maker)->toPlainText();
    EXPECT_TRUE(Text.contains(REWRITTEN)) << Text.toStdString();
    EXPECT_FALSE(Text.contains(SOURCE));
    EXPECT_TRUE(Text.contains(QStringLiteral("Second paragraph. Typed meanwhile.")));
    _screen.reset();

    // The writer edits the selected words meanwhile: they stay, and the result waits aside.
    Maker = start_held_rewrite(ModelServerStub::chat(REWRITTEN));
    // The caret goes before "nurses", inside the selected sentence, so the typed word changes the
    // very text that was sent. The reply then no longer fits the passage and must be offered in
    // the notice, under the heading the passage stands below.
    QTextCursor Caret(maker_editor(Maker)->document());
    Caret.setPosition(static_cast<int>(maker_editor(Maker)->toPlainText().indexOf(QStringLiteral("nurses"))));
    maker_editor(Maker)->setTextCursor(Caret);
    QTest::keyClicks(maker_editor(Maker), QStringLiteral("trained "));
    release();
    finish_worker();
    EXPECT_TRUE(maker_editor(Maker)->toPlainText().contains(QStringLiteral("Our trained nurses visit mothers")));
    EXPECT_FALSE(maker_editor(Maker)->toPlainText().contains(REWRITTEN));
    auto* Notice = Maker->findChild<KeptDraftNotice*>();
    ASSERT_NE(Notice, nullptr);
    ASSERT_EQ(Notice->drafts().size(), 1);
    EXPECT_EQ(Notice->drafts().first().SectionName, QStringLiteral("Executive Summary"));
    EXPECT_EQ(Notice->drafts().first().DraftText, REWRITTEN);
    EXPECT_TRUE(message().contains(QStringLiteral("your text was kept"))) << message().toStdString();
    // It is announced as the rewrite it is, not as a section's draft.
    QStringList Said;
    for (const QLabel* Label : Notice->findChildren<QLabel*>()) {
        Said.append(Label->text());
    }
    EXPECT_TRUE(Said.contains(kept_draft_message(QStringLiteral("Executive Summary"), 0, true)))
        << Said.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(Said.join(QLatin1Char('|')).contains(QStringLiteral("A draft for")));
    EXPECT_EQ(Notice->action_button()->text(), KEPT_REWRITE_ACTION);
}

// A rewrite that lands while the writer works elsewhere leaves their caret and selection
// where they are, so their next keys go where they were typing; the new text is selected
// only when the caret is still in the passage it replaced.
TEST_F(RewriteModelServerTest, ARewriteLandingLeavesTheCaretWhereTheWriterIs) {
    // The flag follows the caret, not the selection: a bare caret inside the passage is enough for
    // the new text to be selected, while a caret or a selection elsewhere has to be left as it
    // was.
    const struct {
        const char* Name;
        std::function<void()> Meanwhile;
        bool IsNewTextSelected;
    } Cases[] = {
        {"typing at the end", [this] { type_at_end(QStringLiteral(" Typed meanwhile.")); }, false},
        {"a word selected in the next paragraph",
         [this] {
             const int At = static_cast<int>(maker_editor(_screen.get())->toPlainText().indexOf("Second"));
             select(At, At + 6);
         },
         false},
        {"the caret put inside the passage",
         [this] {
             const int At = static_cast<int>(maker_editor(_screen.get())->toPlainText().indexOf("mothers"));
             select(At, At);
         },
         true},
        {"the passage still selected", [] {}, true},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        ProposalMakerScreen* Maker = start_held_rewrite(ModelServerStub::chat(REWRITTEN));
        Case.Meanwhile();
        const QTextCursor Before = maker_editor(Maker)->textCursor();
        const QString Selected = Before.selectedText();
        // Measured from the end because the rewrite changes the length of the text in front of the
        // caret. SOURCE has 57 characters and REWRITTEN 61, so a caret further down moves by 4
        // from the start, while its distance from the end stays the same.
        const int FromEnd = maker_editor(Maker)->document()->characterCount() - Before.position();
        release();
        finish_worker();
        ASSERT_TRUE(maker_editor(Maker)->toPlainText().contains(REWRITTEN));
        const QTextCursor After = maker_editor(Maker)->textCursor();
        if (Case.IsNewTextSelected) {
            EXPECT_EQ(After.selectedText(), REWRITTEN);
        } else {
            EXPECT_EQ(After.selectedText(), Selected);
            EXPECT_EQ(maker_editor(Maker)->document()->characterCount() - After.position(), FromEnd);
            // The next key goes where the writer was, and the rewritten passage stays.
            QTest::keyClicks(maker_editor(Maker), QStringLiteral("Next"));
            EXPECT_TRUE(maker_editor(Maker)->toPlainText().contains(REWRITTEN));
            EXPECT_TRUE(maker_editor(Maker)->toPlainText().contains(QStringLiteral("Next")));
        }
        EXPECT_TRUE(message().startsWith(QStringLiteral("Rewrite applied"))) << message().toStdString();
        _screen.reset();
    }
}

// A reply the program refuses is told as refused, with the reason, and the passage stays.
TEST_F(RewriteModelServerTest, ARefusedReplyIsToldAsRefused) {
    // The model turned "every week" into a figure the passage never had.
    ProposalMakerScreen* Maker = start_held_rewrite(
        ModelServerStub::chat(QStringLiteral("Our nurses visit mothers in 12 hill villages weekly.")));
    release();
    finish_worker();
    // A refused reply leaves the passage as it was, just as an identical one does, so the
    // unchanged text alone cannot tell the two apart. The message has to, by naming the numbers as
    // the reason.
    EXPECT_FALSE(message().contains(QStringLiteral("same wording"))) << message().toStdString();
    EXPECT_TRUE(message().contains(QStringLiteral("numbers"))) << message().toStdString();
    EXPECT_FALSE(maker_editor(Maker)->toPlainText().contains(QStringLiteral("12 hill villages")));
}

TEST_F(RewriteModelServerTest, CancelEndsTheRewriteAndAFailureIsToldInTheServersWords) {
    ProposalMakerScreen* Maker = start_held_rewrite(ModelServerStub::chat(REWRITTEN));
    const QString Before = maker_editor(Maker)->toPlainText();
    QPushButton* Cancel = nullptr;
    for (Toast* Each : Maker->findChildren<Toast*>()) {
        for (QPushButton* Button : Each->findChildren<QPushButton*>()) {
            if (Button->text() == QStringLiteral("Cancel")) {
                Cancel = Button;
            }
        }
    }
    ASSERT_NE(Cancel, nullptr);
    Cancel->click();
    EXPECT_EQ(message(), QStringLiteral("Cancelled \u2014 your text is unchanged."));
    // The reply is still held here, so the hang-up can only come from the screen's side: Cancel
    // has to end the call itself and not merely ignore what comes back.
    ASSERT_TRUE(QTest::qWaitFor([this] { return Server.hang_ups() > 0; }, 60000)) << "the call was not cut short";
    // After a cancel there may be no selection worker left, so finish_worker, which insists on
    // one, does not fit. A null pointer and a finished thread are both accepted, and the events
    // are run before the text is compared.
    const QPointer<QThread> Worker = ProposalMakerProbe::selection_worker(*Maker);
    ASSERT_TRUE(QTest::qWaitFor([&Worker] { return Worker.isNull() || Worker->isFinished(); }, 60000));
    QApplication::processEvents();
    EXPECT_EQ(maker_editor(Maker)->toPlainText(), Before);
    _screen.reset();

    // The text the server sends with its error 500 must reach the writer word for word within the
    // message, and the editor must remain writable after the failure.
    const QString MEMORY = QStringLiteral("model requires more system memory (5.6 GiB) than is available (2.1 GiB)");
    Maker = start_held_rewrite(ModelServerStub::error(500, MEMORY));
    release();
    finish_worker();
    EXPECT_TRUE(message().contains(MEMORY)) << message().toStdString();
    EXPECT_FALSE(maker_editor(Maker)->isReadOnly());
}

// ---- AI labels, AI Polish All --------------------------------------------------------

TEST_F(WritingAidsTest, ClearAiLabelsCountsRemovesAndUndoesInOneStep) {
    const QString Banner = QStringLiteral("\u26A1 AI-generated \u2014 edit freely, it's normal text now");
    // A label counts when it begins its paragraph, with leading spaces allowed, and the paragraph
    // goes together with its break. In the second case that makes three: the first line, the
    // indented one and the last. "B says" followed by the same words stays because the label does
    // not open that line, and the guide line stays because it is no label.
    const struct {
        QString Text;
        QString Toast;
        QString Left;
    } Cases[] = {
        {"Intro\n" + Banner + "\nBody", "Removed 1 AI label", "Intro\nBody"},
        {Banner + "\nA\n  " + Banner + "\nB says " + Banner + "\n\U0001F4CB Guide: fill\n" + Banner,
         // The last paragraph goes up to the document's end; the break before it stays.
         "Removed 3 AI labels", "A\nB says " + Banner + "\n\U0001F4CB Guide: fill\n"},
        {"No labels here", "No AI labels in this proposal", "No labels here"},
    };
    for (const auto& Case : Cases) {
        ProposalMakerScreen* Maker = make_screen();
        maker_editor(Maker)->setPlainText(Case.Text);
        maker_widget(Maker, "RibbonClearAiLabels")->click();
        EXPECT_EQ(maker_editor(Maker)->toPlainText(), Case.Left);
        ASSERT_EQ(toast_texts().size(), 1);
        EXPECT_TRUE(toast_texts().first().contains(Case.Toast)) << toast_texts().first().toStdString();
        QPushButton* Undo = nullptr;
        for (QPushButton* Button : Maker->findChildren<Toast*>().first()->findChildren<QPushButton*>()) {
            if (Button->text() == QStringLiteral("Undo")) {
                Undo = Button;
            }
        }
        // The toast offers Undo exactly when the text has changed, so the proposal without labels
        // must show none. Where there is one, a single click brings back all the removed labels
        // together.
        EXPECT_EQ(Undo != nullptr, Case.Text != Case.Left);
        if (Undo) {
            Undo->click();
            EXPECT_EQ(maker_editor(Maker)->toPlainText(), Case.Text);
        }
        _screen.reset();
    }
}

TEST_F(WritingAidsTest, LabelsAndPolishWaitWhileSectionsAreWritten) {
    ProposalMakerScreen* Maker = make_screen();
    const QString Text = QStringLiteral("\u26A1 AI-generated \u2014 edit freely\nlower case start");
    maker_editor(Maker)->setPlainText(Text);
    // Stands in for a running generation. Both buttons must then leave the text alone and say what
    // to wait for, each in a toast of its own.
    _import->IsImporting = true;
    maker_widget(Maker, "RibbonClearAiLabels")->click();
    maker_widget(Maker, "RibbonAiPolishAll")->click();
    EXPECT_EQ(maker_editor(Maker)->toPlainText(), Text);
    EXPECT_EQ(toast_texts().size(), 2);
    EXPECT_TRUE(toast_texts().join('|').contains(
        QStringLiteral("Wait for \u26A1 Generate to finish, then clear the AI labels.")));
    EXPECT_TRUE(toast_texts().join('|').contains(
        QStringLiteral("Wait for \u26A1 Generate to finish, then run AI Polish All.")));
    // AI Polish All saves a version before it changes anything, so an empty list shows that the
    // refusal came before that step and not after it.
    EXPECT_TRUE(ProposalMakerProbe::written_versions(Maker, *ProposalMakerProbe::open(Maker).record()->Id).isEmpty());
}

TEST_F(WritingAidsTest, PolishAllKeepsFormattingLinksAnchorsAndPictures) {
    ProposalMakerScreen* Maker = make_screen();
    maker_editor(Maker)->setHtml(
        QStringLiteral("<h2>plan heading</h2>"
                       "<p>we  <b>grow</b> food with <a href=\"https://example.org\">partners</a>. "
                       "<a name=\"tm-sec-1\">it</a> works <img src=\"data:image/png;base64,\"> well</p>"
                       "<p>Already fine.</p>"
                       "<p>\u26A1 AI-generated \u2014 edit freely, it's normal text now</p>"));
    // Taken from the editor after it has loaded the HTML, because toHtml writes its own form of
    // the markup. Comparing against the source string would fail even if undo restored everything.
    const QString Before = maker_editor(Maker)->toHtml();
    maker_widget(Maker, "RibbonAiPolishAll")->click();
    // A draft's label line is the program's, not prose: no full stop is added to it.
    EXPECT_EQ(maker_editor(Maker)->document()->lastBlock().text(),
              QStringLiteral("\u26A1 AI-generated \u2014 edit freely, it's normal text now"));

    QTextDocument* Document = maker_editor(Maker)->document();
    EXPECT_EQ(Document->begin().text(), QStringLiteral("plan heading"));  // headings stay
    const QTextBlock Body = Document->begin().next();
    // U+FFFC is the character Qt puts in the text for an embedded picture. Its presence shows that
    // the polish kept the picture in place while it changed capitals and added the full stop
    // around it.
    EXPECT_EQ(Body.text(), QStringLiteral("We grow food with partners. It works \uFFFC well."));
    bool HasBold = false, HasLink = false, HasAnchor = false, HasImage = false;
    // A fragment is a run of text in one format, so each check ties a piece of text to its own
    // format. The anchor is looked for on "It", the polished form of "it": the replaced letter
    // must take over the format of the one it replaces. The flags gather over the whole paragraph,
    // since each run can satisfy only some of them.
    for (auto Fragment = Body.begin(); !Fragment.atEnd(); ++Fragment) {
        const QTextFragment Piece = Fragment.fragment();
        const QTextCharFormat Format = Piece.charFormat();
        HasBold |= Piece.text() == QStringLiteral("grow") && Format.fontWeight() >= QFont::Bold;
        HasLink |= Piece.text() == QStringLiteral("partners") && Format.anchorHref() == "https://example.org";
        HasAnchor |= Piece.text() == QStringLiteral("It") && Format.anchorNames().contains(QStringLiteral("tm-sec-1"));
        HasImage |= Format.isImageFormat();
    }
    EXPECT_TRUE(HasBold);
    EXPECT_TRUE(HasLink);
    EXPECT_TRUE(HasAnchor);
    EXPECT_TRUE(HasImage);
    EXPECT_EQ(Document->begin().next().next().text(), QStringLiteral("Already fine."));

    const QList<ProposalVersion> Versions =
        ProposalMakerProbe::written_versions(Maker, *ProposalMakerProbe::open(Maker).record()->Id);
    // The assertion stops the test before the first entry is read if no version was written.
    // Exactly one is expected, labelled as the state before the polish.
    ASSERT_EQ(Versions.size(), 1);
    EXPECT_EQ(Versions[0].Label, QStringLiteral("Before AI Polish All"));
    EXPECT_EQ(Versions[0].Trigger, VERSION_TRIGGER_AUTO_POLISH);
    // One undo has to take back the changes to the text across the document. The HTML is compared
    // as well as the words, so a lost link, anchor or bold run would show even where the text
    // reads the same.
    maker_editor(Maker)->undo();
    EXPECT_EQ(Document->begin().next().text(), QStringLiteral("we grow food with partners. it works \uFFFC well"));
    EXPECT_EQ(maker_editor(Maker)->toHtml(), Before);
}
