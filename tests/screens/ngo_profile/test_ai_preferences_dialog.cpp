/*
 * Drives the AI writing preferences dialog through its own widgets and checks what comes out: the
 * drafted record, the messages on Save, the rail texts and the prompt preview. Helpers in the
 * unnamed namespace click and type as a person does, and control_edits() pairs such actions with
 * the record change they must cause. Two tests replay that list on one dialog, one comparing the
 * final draft and the other watching the preview countdown. Message boxes are answered by the base
 * fixture, which records them in _messages. Preview changes that wait for the countdown are polled
 * for, while a refresh due at once is checked directly.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTimer>
#include <functional>

#include "desktop/look/theme.h"
#include "platform/ai/ai_model_manager.h"
#include "screens/ngo_profile/ai_preferences_dialog.h"
#include "screens/ngo_profile/preference_rows.h"
#include "tests/screens/ngo_profile/profile_dialog_test.h"
#include "tests/support/ai_preferences_dialog_probe.h"
#include "tests/support/writing_preferences_fixture.h"
#include "utils/json_text.h"
#include "widgets/choice_field.h"
#include "widgets/kit/widgets_common.h"

namespace {

// Chooses the option the user reads as Label: a click on its segment, or a pick in the
// dropdown.
void choose(ChoiceField* Field, const QString& Label) {
    // A capsule field offers radio buttons and the other kind a dropdown, so the label is looked
    // up in whichever one the field shows.
    if (Field->is_capsule()) {
        for (QRadioButton* Button : Field->buttons()) {
            if (Button->text() == Label) {
                // click() acts as a press by the user and emits the button's signals, which the
                // countdown test relies on.
                Button->click();
                return;
            }
        }
        // ADD_FAILURE marks the test failed but lets it run on, so a mistyped label also shows up
        // later as a wrong draft.
        ADD_FAILURE() << "no option " << Label.toStdString();
        return;
    }
    const int Index = Field->combo_box()->findText(Label);
    // findText gives -1 for a missing label, and setting that index would silently clear the
    // dropdown. The assertion leaves this helper only; the calling test carries on, already marked
    // failed.
    ASSERT_GE(Index, 0) << Label.toStdString();
    Field->combo_box()->setCurrentIndex(Index);
}

// Replaces the box's text by typing, as a person selects all and types.
void type_into(QLineEdit* Input, const QString& Text) {
    Input->selectAll();
    // The deletion is a step of its own because typing an empty Text presses no key. Without it,
    // type_into(Input, QString()) would leave the old text in place.
    QTest::keyClick(Input, Qt::Key_Delete);
    QTest::keyClicks(Input, Text);
}

// Types Text into the box, pressing Enter for each line break.
void type_lines(QPlainTextEdit* Box, const QString& Text) {
    // Split keeps empty parts, so blank lines survive. The facts text "\n  42 centres.\n\nSince
    // 2016.  \n" holds four breaks and gives five parts, typed with four presses of Enter.
    const QStringList Lines = Text.split(QLatin1Char('\n'));
    for (qsizetype Index = 0; Index < Lines.size(); ++Index) {
        if (Index > 0) {
            QTest::keyClick(Box, Qt::Key_Return);
        }
        QTest::keyClicks(Box, Lines[Index]);
    }
}

// Presses the table's add button and types into the new row's two boxes.
void add_row(QPushButton* AddButton, DynamicRowsTable* Table, const QString& First, const QString& Second,
             const QString& FirstBox, const QString& SecondBox) {
    // The click has to append the new row before it returns, since the next line takes the table's
    // last row as the new one.
    QTest::mouseClick(AddButton, Qt::LeftButton);
    QWidget* Row = Table->row_widgets().constLast();
    // The boxes are found by object name, which lets one helper serve the banned terms, glossary,
    // programmes and proof points tables. Renaming a box in a row widget breaks the lookup here.
    auto* FirstInput = Row->findChild<QLineEdit*>(FirstBox);
    auto* SecondInput = Row->findChild<QLineEdit*>(SecondBox);
    // A null box stops the helper before any key is sent, so a renamed box gives a readable
    // failure instead of a crash.
    ASSERT_NE(FirstInput, nullptr);
    ASSERT_NE(SecondInput, nullptr);
    QTest::keyClicks(FirstInput, First);
    QTest::keyClicks(SecondInput, Second);
}

// Builds the smallest profile these tests need. Passing {} gives preferences with default values,
// the starting point for most tests; a test that needs another country overwrites it afterwards.
NGOProfile profile_with(const AIWritingPreferences& Preferences) {
    NGOProfile Profile;
    Profile.NGOName = QStringLiteral("Asha Shiksha Trust");
    // The regional styles follow the organisation's country.
    Profile.Country = QStringLiteral("India");
    Profile.AIPreferences = Preferences;
    return Profile;
}

// The rail row's text for the pane Key.
QString rail_text(const AIPreferencesDialog& Dialog, const QString& Key) {
    for (int Row = 0; Row < AiPreferencesDialogProbe::rail(Dialog)->count(); ++Row) {
        // Rows are matched by the key kept in their user data, because the visible text changes
        // with the counts and when the rail collapses.
        if (AiPreferencesDialogProbe::rail(Dialog)->item(Row)->data(Qt::UserRole).toString() == Key) {
            return AiPreferencesDialogProbe::rail(Dialog)->item(Row)->text();
        }
    }
    ADD_FAILURE() << "no rail row " << Key.toStdString();
    // The empty string keeps the caller running after the recorded failure; its own comparison
    // then fails too.
    return QString();
}

// The heading of the page the stack shows.
QString current_pane_title(const AIPreferencesDialog& Dialog) {
    auto* Page = qobject_cast<QScrollArea*>(stack(Dialog)->currentWidget());
    // findChild prefers the most direct child and, among equals, the first one. The heading must
    // therefore stay the first label directly on the page, or another label's text would be
    // returned.
    return Page->widget()->findChild<QLabel*>()->text();
}

// One edit of each control, as a person makes it, with the field it must change and how.
struct ControlEdit {
    // Act works on the live dialog and Field makes the matching change on a plain record. Keeping
    // the two side by side means a new control needs one new entry to be covered by both tests
    // that replay the list.
    std::function<void(AIPreferencesDialog&)> Act;
    std::function<void(AIWritingPreferences&)> Field;
};

}  // namespace

// Inherits the pinned clock, the fresh home and the recorded message boxes. The list is a static
// member so that each TEST_F body, being a subclass, can call it.
class AIPreferencesDialogTest : public ProfileDialogTest {
protected:
    static QList<ControlEdit> control_edits();
};

// The entries are replayed in order on one dialog, so their effects add up. Each must really
// change its control from the state left by the ones before: picking the value already selected
// would emit no change, and the countdown test would fail on that entry.
QList<ControlEdit> AIPreferencesDialogTest::control_edits() {
    using D = AIPreferencesDialog;
    using P = AIWritingPreferences;
    // Some entries check how input is turned into a value. "  Marathi " is stored trimmed, the
    // bullet option is stored as its marker and not its label, and single steps show the step
    // size: the target goes to 360 and the token budget from 60 down to 50. A maximum of 1
    // paragraph under a minimum of 2 is drafted as it stands, because the bounds are compared on
    // Save and not while drafting.
    return {
        {[](D& Dl) { choose(tone_choice(Dl), "Academic"); }, [](P& E) { E.Tone = "Academic"; }},
        {[](D& Dl) { choose(reader_choice(Dl), "Government department"); },
         [](P& E) { E.Reader = "Government department"; }},
        {[](D& Dl) { choose(narrative_voice_choice(Dl), "Third person"); },
         [](P& E) { E.NarrativeVoice = "Third person"; }},
        {[](D& Dl) { choose(claim_strength_choice(Dl), "Confident"); }, [](P& E) { E.ClaimStrength = "Confident"; }},
        {[](D& Dl) { choose(sentence_length_choice(Dl), "Short"); }, [](P& E) { E.SentenceLength = "Short"; }},
        {[](D& Dl) { type_into(language_input(Dl), "  Marathi "); }, [](P& E) { E.Language = "Marathi"; }},
        {[](D& Dl) { choose(english_variant_choice(Dl), "American"); }, [](P& E) { E.EnglishVariant = "American"; }},
        {[](D& Dl) { choose(number_format_choice(Dl), "International millions"); },
         [](P& E) { E.NumberFormat = "International millions"; }},
        {[](D& Dl) { choose(date_format_choice(Dl), "Month DD, YYYY"); },
         [](P& E) { E.DateFormat = "Month DD, YYYY"; }},
        {[](D& Dl) { choose(currency_style_choice(Dl), "Code (INR 2,500,000)"); },
         [](P& E) { E.CurrencyStyle = "Code (INR 2,500,000)"; }},
        {[](D& Dl) { min_words_spin(Dl)->setValue(255); }, [](P& E) { E.MinWords = 255; }},
        {[](D& Dl) { target_words_spin(Dl)->stepUp(); }, [](P& E) { E.TargetWords = 360; }},
        {[](D& Dl) { min_paragraphs_spin(Dl)->setValue(2); }, [](P& E) { E.MinParagraphs = 2; }},
        {[](D& Dl) { max_paragraphs_spin(Dl)->setValue(1); }, [](P& E) { E.MaxParagraphs = 1; }},  // not checked here
        {[](D& Dl) { min_sentences_spin(Dl)->setValue(2); }, [](P& E) { E.MinSentencesPerParagraph = 2; }},
        {[](D& Dl) { max_sentences_spin(Dl)->setValue(8); }, [](P& E) { E.MaxSentencesPerParagraph = 8; }},
        {[](D& Dl) { choose(list_marker_choice(Dl), QStringLiteral("\u2022  bullet")); },
         [](P& E) { E.ListMarker = QStringLiteral("\u2022 "); }},
        {[](D& Dl) { heading_echo_checkbox(Dl)->click(); }, [](P& E) { E.AllowHeadingEcho = true; }},
        {[](D& Dl) { add_chip_by_typing(preferred_terms_chip_field(Dl), "participants"); },
         [](P& E) { E.PreferredTerms = {"participants"}; }},
        {[](D& Dl) {
             // Three rows cover the rules for banned terms. This one has spaces around its phrase,
             // which the draft must trim to "slum".
             add_row(add_banned_term_button(Dl), banned_terms_table(Dl), " slum ", "informal settlement",
                     QStringLiteral("PhraseInput"), QStringLiteral("ReplacementInput"));
             // A phrase of spaces counts as blank, and the row is left out of the draft even
             // though its replacement is filled.
             add_row(add_banned_term_button(Dl), banned_terms_table(Dl), "  ", "no phrase",
                     QStringLiteral("PhraseInput"), QStringLiteral("ReplacementInput"));
             // An empty replacement is allowed: the phrase alone is enough to keep the row.
             add_row(add_banned_term_button(Dl), banned_terms_table(Dl), "beneficiaries", "",
                     QStringLiteral("PhraseInput"), QStringLiteral("ReplacementInput"));
         },
         [](P& E) {
             // Of the three rows typed, two remain, in the order they were entered.
             E.BannedTerms = {{"slum", "informal settlement"}, {"beneficiaries", ""}};
         }},
        {[](D& Dl) {
             // A glossary entry needs both halves. The first row lacks its expansion and the
             // second its acronym, so neither reaches the draft; compare banned terms, where the
             // second box may stay empty.
             add_row(add_glossary_button(Dl), glossary_table(Dl), "SMC", "", QStringLiteral("AcronymInput"),
                     QStringLiteral("ExpansionInput"));
             add_row(add_glossary_button(Dl), glossary_table(Dl), "", "School Management Committee",
                     QStringLiteral("AcronymInput"), QStringLiteral("ExpansionInput"));
             add_row(add_glossary_button(Dl), glossary_table(Dl), "FLN", "Foundational Literacy and Numeracy",
                     QStringLiteral("AcronymInput"), QStringLiteral("ExpansionInput"));
         },
         [](P& E) {
             E.Glossary = {{"FLN", "Foundational Literacy and Numeracy"}};
         }},
        {[](D& Dl) { choose(jargon_choice(Dl), "Plain"); }, [](P& E) { E.JargonLevel = "Plain"; }},
        {[](D& Dl) { choose(spelling_choice(Dl), "-ize (American)"); }, [](P& E) { E.Spelling = "-ize (American)"; }},
        {[](D& Dl) { type_lines(extra_facts_edit(Dl), "\n  42 centres.\n\nSince 2016.  \n"); },
         [](P& E) { E.ExtraFacts = "42 centres.\n\nSince 2016."; }},
        {[](D& Dl) {
             // A programme is kept for its name, so a row with a description alone is dropped. The
             // row itself stays in the table, and the countdown test later types into it.
             add_row(add_programme_button(Dl), programmes_table(Dl), "", "only a description",
                     QStringLiteral("ProgrammeNameInput"), QStringLiteral("ProgrammeDescriptionInput"));
             add_row(add_programme_button(Dl), programmes_table(Dl), "Reading Circles", "weekly, Mulshi",
                     QStringLiteral("ProgrammeNameInput"), QStringLiteral("ProgrammeDescriptionInput"));
         },
         [](P& E) {
             E.Programmes = {{"Reading Circles", "weekly, Mulshi"}};
         }},
        {[](D& Dl) {
             add_row(add_proof_point_button(Dl), proof_points_table(Dl), "children enrolled", "12,400",
                     QStringLiteral("ClaimInput"), QStringLiteral("FigureInput"));
             // A figure without a claim is dropped, in the same way as a programme without a name.
             add_row(add_proof_point_button(Dl), proof_points_table(Dl), "", "99%", QStringLiteral("ClaimInput"),
                     QStringLiteral("FigureInput"));
         },
         [](P& E) {
             E.ProofPoints = {{"children enrolled", "12,400"}};
         }},
        {[](D& Dl) { add_chip_by_typing(approved_figures_chip_field(Dl), "42 centres"); },
         [](P& E) { E.ApprovedFigures = {"42 centres"}; }},  // the proof point's figure is not copied in
        {[](D& Dl) { add_chip_by_typing(nameable_partners_chip_field(Dl), "Pratham"); },
         [](P& E) { E.NameablePartners = {"Pratham"}; }},
        {[](D& Dl) { add_chip_by_typing(do_not_mention_chip_field(Dl), "Sunita K."); },
         [](P& E) { E.DoNotMention = {"Sunita K."}; }},
        {[](D& Dl) { QTest::keyClicks(style_exemplar_edit(Dl), "  In Velhe, the school day ends at two. "); },
         [](P& E) { E.StyleExemplar = "In Velhe, the school day ends at two."; }},
        {[](D& Dl) { dignity_checkbox(Dl)->click(); }, [](P& E) { E.UseDignityLanguage = false; }},
        {[](D& Dl) { choose(creativity_choice(Dl), "Medium"); }, [](P& E) { E.Creativity = "Medium"; }},
        {[](D& Dl) { token_budget_spin(Dl)->stepDown(); }, [](P& E) { E.TokenBudget = 50; }},
        {[](D& Dl) { lock_seed_checkbox(Dl)->click(); }, [](P& E) { E.LockSeed = true; }},
        {[](D& Dl) { seed_spin(Dl)->setValue(9); }, [](P& E) { E.Seed = 9; }},
        {[](D& Dl) { choose(on_failure_choice(Dl), "Leave the section empty"); },
         [](P& E) { E.OnFailure = "Leave the section empty"; }},
    };
}

// ---- Frame ------------------------------------------------------------------------------

TEST_F(AIPreferencesDialogTest, TheRailSwitchesPanesAndCollapsesBelowNineHundredPixels) {
    AIPreferencesDialog Dialog(profile_with({}));
    Dialog.show();
    // The count is asserted first because the clicks below go to rows 4 and 7, which must exist.
    ASSERT_EQ(AiPreferencesDialogProbe::rail(Dialog)->count(), 8);
    EXPECT_EQ(current_pane_title(Dialog), QStringLiteral("Voice & audience"));
    EXPECT_EQ(AiPreferencesDialogProbe::rail(Dialog)->width(), RAIL_EXPANDED_WIDTH);

    // The rail row, the stack page and the entry in panes() share one index. Jumping forward and
    // then back, and never to the opening row 0, shows that each click really switches the page.
    for (int Row : {4, 7, 1}) {
        QListWidgetItem* Item = AiPreferencesDialogProbe::rail(Dialog)->item(Row);
        // An item view receives its mouse events on the viewport, and visualItemRect is given in
        // the viewport's coordinates, so the click must be sent there and not to the list itself.
        QTest::mouseClick(AiPreferencesDialogProbe::rail(Dialog)->viewport(), Qt::LeftButton, {},
                          AiPreferencesDialogProbe::rail(Dialog)->visualItemRect(Item).center());
        EXPECT_EQ(stack(Dialog)->currentIndex(), Row);
        EXPECT_EQ(current_pane_title(Dialog), AiPreferencesDialogProbe::panes().at(Row).Title);
        EXPECT_EQ(Item->toolTip(), AiPreferencesDialogProbe::panes().at(Row).RailLabel);
    }

    // 899 and 900 are the two sides of the limit: the rail is narrow at 899 pixels and wide again
    // at 900. The width is checked straight after the resize, while the row texts are polled for
    // because they may follow later.
    Dialog.resize(899, 660);
    EXPECT_EQ(AiPreferencesDialogProbe::rail(Dialog)->width(), RAIL_COLLAPSED_WIDTH);
    QTRY_COMPARE_WITH_TIMEOUT(rail_text(Dialog, QStringLiteral("facts")), QStringLiteral("\U0001F4CC"), 5000);
    // Needs no polling of its own, as the wait above has already seen the collapsed text of
    // another row.
    EXPECT_EQ(rail_text(Dialog, QStringLiteral("guardrails")), QStringLiteral("\U0001F6E1"));

    Dialog.resize(900, 660);
    EXPECT_EQ(AiPreferencesDialogProbe::rail(Dialog)->width(), RAIL_EXPANDED_WIDTH);
    QTRY_COMPARE_WITH_TIMEOUT(rail_text(Dialog, QStringLiteral("facts")), QStringLiteral("\U0001F4CC  Facts   0/6"),
                              5000);
}

TEST_F(AIPreferencesDialogTest, RailNotesCountWhatIsFilled) {
    AIWritingPreferences Preferences;
    // Spaces, tabs and line breaks alone do not count as filled, so the facts row must stay at 0/6
    // with these two fields set.
    Preferences.ExtraFacts = QStringLiteral("  \n\t ");
    Preferences.StyleExemplar = QStringLiteral("\n ");
    // A filled do-not-mention list adds nothing to the facts count either; the guardrails row
    // shows a symbol in place of a number.
    Preferences.DoNotMention = {"Sunita K."};
    // One rule sets a format and the other a word count. Either is enough to make a rule count,
    // hence "2 set".
    Preferences.SectionRules = {{"Budget", "List", 0, "", ""}, {"Timeline", "", 300, "", ""}};
    AIPreferencesDialog Dialog(profile_with(Preferences));
    EXPECT_EQ(rail_text(Dialog, "vocabulary"), QStringLiteral("\U0001F524  Vocabulary   0/3"));
    EXPECT_EQ(rail_text(Dialog, "facts"), QStringLiteral("\U0001F4CC  Facts   0/6"));
    EXPECT_EQ(rail_text(Dialog, "structure"), QStringLiteral("\U0001F4D0  Structure   2 set"));
    EXPECT_EQ(rail_text(Dialog, "guardrails"), QStringLiteral("\U0001F6E1  Guardrails   \U0001F512"));
    for (const char* Plain : {"voice", "language", "model", "preview"}) {
        // Two spaces part the icon from the label and three part the label from its note. Since
        // count() includes overlapping matches, a row with a note would give 1 + 2 = 3, and
        // exactly 1 proves that there is none.
        EXPECT_EQ(rail_text(Dialog, Plain).count(QStringLiteral("  ")), 1) << Plain;
    }

    AIPreferencesDialog Filled(profile_with(filled_writing_preferences()));
    EXPECT_EQ(rail_text(Filled, "vocabulary"), QStringLiteral("\U0001F524  Vocabulary   3/3"));
    EXPECT_EQ(rail_text(Filled, "facts"), QStringLiteral("\U0001F4CC  Facts   6/6"));
}

TEST_F(AIPreferencesDialogTest, SaveRunsTheFourChecksInOrder) {
    struct Case {
        const char* Name;
        std::function<void(AIPreferencesDialog&)> Enter;
        QString Message;  // empty: the dialog saves
    };
    // The messages stand in the order in which Save makes its checks: words, paragraphs,
    // sentences, seed.
    const QString Words = QStringLiteral("Target words cannot be lower than the minimum words per section.");
    const QString Paragraphs = QStringLiteral("Maximum paragraphs cannot be lower than the minimum.");
    const QString Sentences = QStringLiteral("Maximum sentences per paragraph cannot be lower than the minimum.");
    const QString Seed = QStringLiteral("Reproducible drafts need a seed. Enter any number, or turn the setting off.");
    const QList<Case> Cases = {
        {"target below minimum", [](AIPreferencesDialog& D) { target_words_spin(D)->setValue(240); }, Words},
        {"paragraphs", [](AIPreferencesDialog& D) { max_paragraphs_spin(D)->setValue(2); }, Paragraphs},
        {"sentences", [](AIPreferencesDialog& D) { min_sentences_spin(D)->setValue(6); }, Sentences},
        {"seed", [](AIPreferencesDialog& D) { lock_seed_checkbox(D)->click(); }, Seed},
        {"all four: the first wins",
         [](AIPreferencesDialog& D) {
             // The faults are entered in the reverse of the order in which they are checked, so
             // the words message can win only through the order of the checks and not through the
             // order of the edits.
             lock_seed_checkbox(D)->click();
             min_sentences_spin(D)->setValue(6);
             max_paragraphs_spin(D)->setValue(2);
             target_words_spin(D)->setValue(240);
         },
         Words},
        {"the last two only",
         [](AIPreferencesDialog& D) {
             // With words and paragraphs in order, the sentences check comes before the seed
             // check. Together with the case above, this pins the middle of the sequence.
             lock_seed_checkbox(D)->click();
             min_sentences_spin(D)->setValue(6);
         },
         Sentences},
        {"equal bounds and an unlocked seed 0",
         [](AIPreferencesDialog& D) {
             // Each maximum or target is set equal to its minimum, which must pass: the checks
             // refuse lower, not equal. A seed of 0 is refused only while the lock is on.
             target_words_spin(D)->setValue(250);
             max_paragraphs_spin(D)->setValue(3);
             max_sentences_spin(D)->setValue(3);
             seed_spin(D)->setValue(0);
         },
         QString()},
    };
    for (const Case& Each : Cases) {
        // The fixture appends to one list for the whole test, so it is emptied each round. The
        // dialog is new each round as well, which keeps one case's edits and result out of the
        // next.
        _messages.clear();
        AIPreferencesDialog Dialog(profile_with({}));
        Each.Enter(Dialog);
        QTest::mouseClick(save_button(Dialog), Qt::LeftButton);
        if (Each.Message.isEmpty()) {
            EXPECT_TRUE(_messages.isEmpty()) << Each.Name;
            EXPECT_EQ(Dialog.result(), QDialog::Accepted) << Each.Name;
        } else {
            // Asserted and not just expected, because the next line reads the first message.
            // Exactly one also shows that Save stops at the first failed check.
            ASSERT_EQ(_messages.size(), 1) << Each.Name;
            EXPECT_EQ(_messages[0], std::make_pair(dialog_base::CHECK_ENTRIES_TITLE, Each.Message)) << Each.Name;
            EXPECT_NE(Dialog.result(), QDialog::Accepted) << Each.Name;
        }
    }
}

TEST_F(AIPreferencesDialogTest, ABurstOfChangesGivesOneRefreshAfterTheLast) {
    AIPreferencesDialog Dialog(profile_with({}));
    auto* Timer = Dialog.findChild<QTimer*>(QStringLiteral("PreviewTimer"));
    ASSERT_NE(Timer, nullptr);
    // The spy is attached after construction, so a refresh made while the dialog was being built
    // is not counted.
    QSignalSpy Refreshes(&Dialog, &AIPreferencesDialog::PreviewRefreshed);
    for (int Change = 0; Change < 10; ++Change) {
        // Every step must restart the countdown. Ten steps at least 100 ms apart span about a
        // second, so the loop passes only if the countdown is longer than 100 ms and begins anew
        // each time, or has not yet run out since the first step.
        min_words_spin(Dialog)->stepUp();
        EXPECT_TRUE(Timer->isActive());
        // A hundred milliseconds after the change, the countdown still runs.
        QElapsedTimer Since;
        Since.start();
        // Waits in slices of 1 ms, so that the event loop can fire the timer, and ends early if a
        // refresh arrives too soon.
        while (Since.elapsed() < 100 && Refreshes.isEmpty()) {
            QTest::qWait(1);
        }
        EXPECT_TRUE(Refreshes.isEmpty()) << Change;
    }
    QTRY_COMPARE_WITH_TIMEOUT(Refreshes.size(), 1, 5000);
    // Ten steps of 10 from the default 250 make 350, so none of the changes was lost.
    EXPECT_EQ(min_words_spin(Dialog)->value(), 350);
    // The countdown does not repeat: after its one refresh it stays stopped until the next edit.
    EXPECT_FALSE(Timer->isActive());
}

TEST_F(AIPreferencesDialogTest, CancelLeavesTheStoredRecordUntouched) {
    const NGOProfile Stored = profile_with(filled_writing_preferences());
    // A second copy is handed to the dialog and the first is kept for comparison, so a write
    // through to the profile would show.
    NGOProfile Profile = Stored;
    // Opened as the profile screen opens a card's dialog.
    std::unique_ptr<ProfileEditDialog> Opened = profile_dialog_factory<AIPreferencesDialog>()(Profile, nullptr);
    // The cast to a reference throws if the factory built another type of dialog, which fails the
    // test at this line.
    auto& Dialog = dynamic_cast<AIPreferencesDialog&>(*Opened);
    choose(tone_choice(Dialog), QStringLiteral("Simple"));
    QTest::mouseClick(add_banned_term_button(Dialog), Qt::LeftButton);
    // Refreshes directly instead of waiting for the countdown. Building the preview from a changed
    // tone and a blank new row must not write to the profile either.
    AiPreferencesDialogProbe::refresh_preview(Dialog);
    QTest::mouseClick(cancel_button(Dialog), Qt::LeftButton);
    EXPECT_EQ(Dialog.result(), QDialog::Rejected);
    EXPECT_EQ(Profile, Stored);
}

// ---- Drafting ---------------------------------------------------------------------------

TEST_F(AIPreferencesDialogTest, EveryControlDraftsItsField) {
    AIPreferencesDialog Dialog(profile_with({}));
    AIWritingPreferences Expected;
    Expected.TokenBudget = IDENTITY_TOKENS;  // an allowance never set shows the largest one
    // Both sides collect all the edits and are compared once at the end. An edit that disturbs a
    // second field, or is undone by a later one, therefore shows up as a difference.
    for (const ControlEdit& Edit : control_edits()) {
        Edit.Act(Dialog);
        Edit.Field(Expected);
    }
    EXPECT_EQ(AiPreferencesDialogProbe::draft_preferences(Dialog), Expected);
    // Takes the route of a saved dialog, get_values() and then apply_profile_values(), on a fresh
    // profile. The Save button is not pressed, since the edits leave the paragraph bounds crossed
    // and Save would refuse them.
    const NGOProfile Saved = applied(profile_with({}), Dialog);
    EXPECT_EQ(Saved.AIPreferences, Expected);
}

TEST_F(AIPreferencesDialogTest, EveryEditRestartsTheCountdownButTypingInARowWaitsForTheNext) {
    AIPreferencesDialog Dialog(profile_with({}));
    auto* Timer = Dialog.findChild<QTimer*>(QStringLiteral("PreviewTimer"));
    const QList<ControlEdit> Edits = control_edits();
    for (qsizetype Index = 0; Index < Edits.size(); ++Index) {
        // Stopping the timer before each edit makes sure that an active timer was started by that
        // edit. Edits that fill rows pass because pressing the add button starts it.
        Timer->stop();
        Edits[Index].Act(Dialog);
        EXPECT_TRUE(Timer->isActive()) << "edit " << Index;
    }

    // The edits have added rows to every table.
    Timer->stop();
    auto* Row = dynamic_cast<ProgrammeRowWidget*>(programmes_table(Dialog)->row_widgets().constFirst());
    QTest::keyClicks(Row->findChild<QLineEdit*>(QStringLiteral("ProgrammeNameInput")), QStringLiteral(" (Velhe)"));
    // The box is disabled, so click() does nothing. Neither this nor the typing into an existing
    // row may start the countdown.
    child_health_checkbox(Dialog)->click();
    EXPECT_FALSE(Timer->isActive());

    for (auto* Table :
         {banned_terms_table(Dialog), glossary_table(Dialog), programmes_table(Dialog), proof_points_table(Dialog)}) {
        Timer->stop();
        // Row 0 exists in each of the four tables because the edits above added at least one row
        // to each. Removing a row, unlike typing in one, restarts the countdown.
        remove_row(Table, 0);
        EXPECT_TRUE(Timer->isActive());
    }
    Timer->stop();
    // The spin box is reached by its place in the grid, row 15 and column 2. Adding, removing or
    // moving a section or a column changes which cell this is.
    auto* Grid = qobject_cast<QGridLayout*>(section_rule_matrix(Dialog)->layout());
    qobject_cast<QSpinBox*>(Grid->itemAtPosition(15, 2)->widget())->stepUp();  // Annexures, minimum words
    EXPECT_TRUE(Timer->isActive());
}

TEST_F(AIPreferencesDialogTest, DraftingFallsBackAndCarriesOver) {
    AIWritingPreferences Stored;
    // The priority order and the model id have to come back exactly as stored, whatever is typed
    // into the language box.
    Stored.FieldPriorityOrder = {"approach", "rest"};
    Stored.ModelProfileId = QStringLiteral("qwen2.5:0.5b");
    // Stored as off, yet the box must open ticked and locked and the draft must say on: this
    // protection cannot be turned off from the dialog or by an older value.
    Stored.ProtectChildAndHealthData = false;
    Stored.Seed = 42;
    Stored.Tone = QStringLiteral("Shouty");  // none of the options: the first is selected
    Stored.Language = QStringLiteral("Hindi");
    AIPreferencesDialog Dialog(profile_with(Stored));
    EXPECT_TRUE(child_health_checkbox(Dialog)->isChecked());
    EXPECT_FALSE(child_health_checkbox(Dialog)->isEnabled());

    // Nothing and spaces alone are both blank. The fallback is English and not the stored Hindi,
    // so clearing the box does not restore the old language.
    for (const QString& Typed : {QString(), QStringLiteral("   ")}) {
        type_into(language_input(Dialog), Typed);
        const AIWritingPreferences Draft = AiPreferencesDialogProbe::draft_preferences(Dialog);
        EXPECT_EQ(Draft.Language, QStringLiteral("English"));
        EXPECT_EQ(Draft.Tone, QStringLiteral("Formal"));
        EXPECT_EQ(Draft.FieldPriorityOrder, Stored.FieldPriorityOrder);
        EXPECT_EQ(Draft.ModelProfileId, Stored.ModelProfileId);
        EXPECT_TRUE(Draft.ProtectChildAndHealthData);
        EXPECT_FALSE(Draft.LockSeed);
        EXPECT_EQ(Draft.Seed, 42);  // kept while the lock is off
    }
}

TEST_F(AIPreferencesDialogTest, StoredValuesOpenWithinTheirRanges) {
    struct Case {
        int StoredBudget;
        int ShownBudget;
        qint64 StoredSeed;
        QString ShownSeed;
    };
    // Budgets are held between 30 and 60: 800 comes down to 60 and 20 goes up to 30, while 0 means
    // not set and shows 60, not the lower limit. Seeds of 0 or below show as "(auto)", and
    // 2000000000 is shown in full, without separators.
    const QList<Case> Cases = {
        {800, 60, 0, "(auto)"},
        {0, 60, -3, "(auto)"},
        {20, 30, 2000000000, "2000000000"},
        {45, 45, 7, "7"},
    };
    for (const Case& Each : Cases) {
        AIWritingPreferences Stored;
        Stored.TokenBudget = Each.StoredBudget;
        Stored.Seed = Each.StoredSeed;
        // These three lie outside their ranges, so opening the dialog moves them: 20 words up to
        // 50, 5000 down to 3000, and 11 sentences down to 10.
        Stored.MinWords = 20;
        Stored.TargetWords = 5000;
        Stored.MinSentencesPerParagraph = 11;
        AIPreferencesDialog Dialog(profile_with(Stored));
        EXPECT_EQ(token_budget_spin(Dialog)->value(), Each.ShownBudget) << Each.StoredBudget;
        EXPECT_EQ(seed_spin(Dialog)->text(), Each.ShownSeed) << Each.StoredSeed;
        const AIWritingPreferences Draft = AiPreferencesDialogProbe::draft_preferences(Dialog);
        EXPECT_EQ(Draft.TokenBudget, Each.ShownBudget);
        // The draft is read from the controls, so it carries the adjusted values and not the
        // stored ones, even though nothing was edited.
        EXPECT_EQ(std::make_tuple(Draft.MinWords, Draft.TargetWords, Draft.MinSentencesPerParagraph),
                  std::make_tuple(50, 3000, 10));
    }
    AIPreferencesDialog Dialog(profile_with({}));
    // A step adds 10 to the current value, 45 to 55, and does not snap to a multiple of ten.
    token_budget_spin(Dialog)->setValue(45);
    token_budget_spin(Dialog)->stepUp();
    EXPECT_EQ(token_budget_spin(Dialog)->value(), 55);
    seed_spin(Dialog)->setValue(2000000000);
    // At its upper limit the seed stays put; it does not wrap round to the lowest value.
    seed_spin(Dialog)->stepUp();
    EXPECT_EQ(seed_spin(Dialog)->value(), 2000000000);
}

TEST_F(AIPreferencesDialogTest, SavingKeepsTheRulesTheGridDoesNotShow) {
    const SectionRule Objectives{"Objectives", "List", 0, "", ""};
    const SectionRule Budget{"Budget", "Prose", 0, "", ""};
    AIWritingPreferences Stored;
    // Four rules are stored but two count: the second Budget rule repeats a section and the
    // Timeline rule sets nothing.
    Stored.SectionRules = {Objectives, Budget, {"Budget", "List", 400, "", ""}, {"Timeline", "", 0, "", ""}};
    AIPreferencesDialog Dialog(profile_with(Stored));
    EXPECT_EQ(rail_text(Dialog, "structure"), QStringLiteral("\U0001F4D0  Structure   2 set"));
    // The first Budget rule wins over its duplicate and the empty Timeline rule is dropped.
    // Objectives has no row in the grid, so it is carried over and placed after the grid's own
    // rules, which reverses the stored order.
    EXPECT_EQ(applied(profile_with(Stored), Dialog).AIPreferences.SectionRules,
              (QList<SectionRule>{Budget, Objectives}));

    // An untouched grid over no stored rules stores none.
    AIPreferencesDialog Untouched(profile_with({}));
    EXPECT_TRUE(AiPreferencesDialogProbe::draft_preferences(Untouched).SectionRules.isEmpty());
}

// ---- Preview ----------------------------------------------------------------------------

TEST(TokenMeter, AtTheAllowanceIsWithinAndOneMoreIsOver) {
    const PromptBudget Budget = default_budget(IDENTITY_TOKENS, false);
    const int Allowance = Budget.Organisation();
    // The ending is the same for both meters, so it is built once, with the grant call's share
    // read from the budget instead of written as a number.
    const QString Tail =
        QStringLiteral("  \u00B7  grant call gets %1  \u00B7  full prompt 900 tokens").arg(Budget.GrantCall);

    // Usage equal to the allowance is still within it; the limit is passed at Allowance + 1,
    // tested below.
    const TokenMeter AtAllowance = token_meter(Allowance, Budget, 900, {});
    EXPECT_TRUE(AtAllowance.IsWithinBudget);
    // Used and allowed are the same number here, so one argument fills both places marked %1.
    EXPECT_EQ(AtAllowance.Text, QStringLiteral("About you: %1 / %1 tokens \u2714").arg(Allowance) + Tail);

    const TokenMeter Over = token_meter(Allowance + 1, Budget, 900, {"mission", "rest"});
    EXPECT_FALSE(Over.IsWithinBudget);
    EXPECT_EQ(Over.Text,
              QStringLiteral("About you: %1 / %2 tokens \u26A0 over budget").arg(Allowance + 1).arg(Allowance) + Tail +
                  QStringLiteral("  \u00B7  left out: mission, rest"));

    EXPECT_EQ(trim_report({}), QStringLiteral("Everything in your profile fitted inside the budget."));
    EXPECT_EQ(trim_report({"mission", "rest"}),
              QStringLiteral("Left out to stay inside the budget: mission, rest. Shorten these fields so the ones that "
                             "matter most fit. Where you work is never left out."));
}

TEST_F(AIPreferencesDialogTest, ThePreviewFollowsTheControls) {
    AIPreferencesDialog Dialog(profile_with({}));
    EXPECT_EQ(voice_effect_label(Dialog)->text(),
              QStringLiteral(
                  "The model is told: \u201CTone: formal English. You are writing for: Institutional donor.\u201D"));
    EXPECT_TRUE(token_meter_label(Dialog)->text().startsWith(QStringLiteral("About you: ")));
    // The counts vary with the prompt text, so only the two ends are compared. Ending in " tokens"
    // also shows that no list of left-out fields was added.
    EXPECT_TRUE(token_meter_label(Dialog)->text().endsWith(QStringLiteral(" tokens")));
    EXPECT_TRUE(token_meter_label(Dialog)->styleSheet().contains(PALETTE["ok"]));
    EXPECT_EQ(trim_report_label(Dialog)->text(),
              QStringLiteral("Everything in your profile fitted inside the budget."));
    EXPECT_TRUE(
        system_prompt_preview(Dialog)->toPlainText().contains(QStringLiteral("the linked grant call goes here")));
    EXPECT_TRUE(user_prompt_preview(Dialog)->toPlainText().startsWith(
        QStringLiteral("Write the 'Cover Letter' section of a grant proposal.")));

    // Three edits and a single wait: they share one countdown, and the sentence must then show all
    // three at once.
    choose(tone_choice(Dialog), QStringLiteral("Persuasive"));
    choose(reader_choice(Dialog), QStringLiteral("CSR committee"));
    type_into(language_input(Dialog), QStringLiteral("Hindi"));
    QTRY_COMPARE_WITH_TIMEOUT(
        voice_effect_label(Dialog)->text(),
        QStringLiteral("The model is told: \u201CTone: persuasive Hindi. You are writing for: CSR committee.\u201D"),
        5000);

    // The section choice refreshes at once; no choice at all previews the problem statement.
    preview_section_combo(Dialog)->setCurrentText(QStringLiteral("Budget"));
    EXPECT_TRUE(user_prompt_preview(Dialog)->toPlainText().startsWith(QStringLiteral("Write the 'Budget' section")));
    EXPECT_TRUE(
        request_json_preview(Dialog)->toPlainText().contains(QStringLiteral("(User prompt tab \u2014 Budget)")));
    // Index -1 leaves the box with no current item, so the section name has to come from the
    // fallback.
    preview_section_combo(Dialog)->setCurrentIndex(-1);
    EXPECT_TRUE(
        user_prompt_preview(Dialog)->toPlainText().startsWith(QStringLiteral("Write the 'Problem Statement' section")));
    EXPECT_TRUE(request_json_preview(Dialog)->toPlainText().contains(
        QStringLiteral("(User prompt tab \u2014 Problem Statement)")));
}

TEST_F(AIPreferencesDialogTest, ALongProfileIsReportedAsLeftOut) {
    NGOProfile Profile = profile_with({});
    QString Long;
    // Sixty sentences of about 77 characters give some 4,600 characters, and the text goes into
    // two fields, so the profile cannot fit. The number in each sentence keeps them from being
    // repeats of one another.
    for (int Sentence = 0; Sentence < 60; ++Sentence) {
        Long += QStringLiteral("Sentence %1 tells how the evening centres of Velhe block grew from one room. ")
                    .arg(Sentence);
    }
    Profile.Mission = Long;
    Profile.ApproachDescription = Long;
    AIPreferencesDialog Dialog(Profile);
    const QString Report = trim_report_label(Dialog)->text();
    // Only the opening of the report is fixed, not which fields are named, since that depends on
    // the budget and on the priority order.
    ASSERT_TRUE(Report.startsWith(QStringLiteral("Left out to stay inside the budget: "))) << Report.toStdString();
    EXPECT_TRUE(Report.endsWith(QStringLiteral("Where you work is never left out.")));
    EXPECT_TRUE(token_meter_label(Dialog)->text().contains(QStringLiteral("  \u00B7  left out: ")));
}

TEST(PreviewRequestBody, MirrorsAFirstDraftRequest) {
    AIWritingPreferences Preferences;
    // The expected name is worked out from the configured model tag, so changing the model does
    // not break the comparison.
    const QString Model = public_model_name(MODEL_TAG());
    // The whole text is compared, so the order of the keys and the two-space indentation matter as
    // well as the values. The prompts appear as pointers to their tabs, not in full.
    EXPECT_EQ(AiPreferencesDialogProbe::request_json(Preferences, QStringLiteral("Budget")),
              QStringLiteral("{\n"
                             "  \"model\": \"%1\",\n"
                             "  \"stream\": false,\n"
                             "  \"messages\": [\n"
                             "    {\n"
                             "      \"role\": \"system\",\n"
                             "      \"content\": \"(System prompt tab)\"\n"
                             "    },\n"
                             "    {\n"
                             "      \"role\": \"user\",\n"
                             "      \"content\": \"(User prompt tab \u2014 Budget)\"\n"
                             "    }\n"
                             "  ],\n"
                             "  \"options\": {\n"
                             "    \"temperature\": 0.3,\n"
                             "    \"num_predict\": 900,\n"
                             "    \"num_ctx\": \"(from the machine's RAM profile)\"\n"
                             "  },\n"
                             "  \"keep_alive\": \"5m\"\n"
                             "}")
                  .arg(Model));

    struct Case {
        bool LockSeed;
        qint64 Seed;
        std::optional<qint64> Sent;
    };
    // An unlocked seed is not sent, even when it is 7. Locked, 7 goes out as 7 and 0 goes out as
    // 1. Save refuses a lock with seed 0, but the preview can be drawn before Save, so that state
    // needs an answer too.
    for (const Case& Each : QList<Case>{{false, 7, std::nullopt}, {true, 0, 1}, {true, 7, 7}}) {
        Preferences.LockSeed = Each.LockSeed;
        Preferences.Seed = Each.Seed;
        const JsonValue Options =
            parse_json(AiPreferencesDialogProbe::request_json(Preferences, QStringLiteral("Budget"))).value("options");
        // The key must be absent altogether when nothing is sent; a null or zero in its place
        // would fail.
        EXPECT_EQ(Options.contains(QStringLiteral("seed")), Each.Sent.has_value()) << Each.Seed;
        if (Each.Sent) {
            EXPECT_EQ(Options.value(QStringLiteral("seed")).to_int(), *Each.Sent);
        }
    }

    // A rule's creativity reaches only its own section; an unknown model id still gets a public name.
    Preferences.SectionRules = {{"Budget", "", 0, "", "High"}};
    Preferences.ModelProfileId = QStringLiteral("no-such-model");
    // Returns the whole parsed request, not just its options, and reads Preferences by reference,
    // so it sees the rule and model id set just above.
    const auto Options = [&](const QString& Section) {
        return parse_json(AiPreferencesDialogProbe::request_json(Preferences, Section));
    };
    // "High" gives 0.6 for Budget, which has the rule, while Timeline keeps the 0.3 of the general
    // setting.
    EXPECT_EQ(Options("Budget").value("options").value("temperature").to_double(), 0.6);
    EXPECT_EQ(Options("Timeline").value("options").value("temperature").to_double(), 0.3);
    EXPECT_EQ(Options("Budget").value("model").to_string(), QString::fromLatin1(AI_ASSISTANT_PUBLIC_NAME));
    // Looks at the text itself, because a number printed with a long tail of digits could still
    // parse to the same value and pass the comparison above.
    EXPECT_TRUE(AiPreferencesDialogProbe::request_json(Preferences, "Budget")
                    .contains(QStringLiteral("\"temperature\": 0.6,")));
}

// An organisation outside India opens its writing preferences in its own styles (English,
// numbers, money), not India's, and saves them so; India's stay India's.
TEST_F(AIPreferencesDialogTest, TheRegionalStylesFollowTheOrganisationsCountry) {
    // Kenya and Brazil share their English and number styles, so the currency sample tells them
    // apart: "KES 2,500,000" has a space after the code and "R$2,500,000" has none. India is
    // included to show that its own styles are kept.
    const struct {
        const char* Country;
        const char* English;
        const char* Numbers;
        const char* Currency;
    } Cases[] = {
        {"Kenya", "British", "International millions", "Symbol (KES 2,500,000)"},
        {"Brazil", "British", "International millions", "Symbol (R$2,500,000)"},
        {"India", "Indian", "Lakh / crore", "Symbol (\u20b925,00,000)"},
    };
    for (const auto& Case : Cases) {
        NGOProfile Profile = profile_with({});
        // Replaces the India that profile_with() sets; without it each round would test the same
        // country.
        Profile.Country = QString::fromUtf8(Case.Country);
        AIPreferencesDialog Dialog(Profile);
        // No control is touched, so these values come from the country alone and not from a
        // choice.
        const AIWritingPreferences Draft = AiPreferencesDialogProbe::draft_preferences(Dialog);
        EXPECT_EQ(Draft.EnglishVariant, QString::fromUtf8(Case.English)) << Case.Country;
        EXPECT_EQ(Draft.NumberFormat, QString::fromUtf8(Case.Numbers)) << Case.Country;
        EXPECT_EQ(Draft.CurrencyStyle, QString::fromUtf8(Case.Currency)) << Case.Country;
        // Checks the saved record as well as the draft, so that a plain open and save keeps the
        // country's own style.
        EXPECT_EQ(applied(Profile, Dialog).AIPreferences.CurrencyStyle, QString::fromUtf8(Case.Currency))
            << Case.Country;
    }
}
