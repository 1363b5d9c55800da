#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QWheelEvent>
#include <memory>

#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/screen.h"
#include "tests/support/proposal_maker_screen_test.h"

namespace {

class ProposalStatusBandTest : public ProposalMakerScreenTest {};

}  // namespace

// ---- Text helpers ---------------------------------------------------------------------

TEST(AutosaveLabelText, WordsEachAgeWithAtMostTwoDigitsPerUnit) {
    const struct {
        double SecondsAgo;
        const char* Phrase;
    } Cases[] = {
        {0, "just now"},
        {4, "just now"},
        {5, "5 s ago"},
        {59, "59 s ago"},
        {59.9, "59 s ago"},
        {60, "1 min ago"},
        {3599, "59 min ago"},
        {3600, "1 h ago"},
        {86399, "23 h ago"},
        {86400, "over a day ago"},
        {900000, "over a day ago"},
        {-30, "just now"},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(autosave_label_text(Case.SecondsAgo),
                  QStringLiteral("Saved \u00B7 ") + QString::fromUtf8(Case.Phrase) + QStringLiteral(" \u00B7 offline"))
            << Case.SecondsAgo;
    }
}

TEST(AutosaveLabelText, SamplesAreTheWidestTextsTheLabelCanShow) {
    const std::array<QString, 5> Expected{QStringLiteral("Not saved yet"), autosave_label_text(59),
                                          autosave_label_text(3540), autosave_label_text(82800),
                                          autosave_label_text(86400)};
    EXPECT_EQ(AUTOSAVE_LABEL_SAMPLES, Expected);
}

TEST(SplitTabStateLabel, SeparatesNameAttentionAndState) {
    const struct {
        QString Label;
        TabStateLabel Expected;
    } Cases[] = {
        {QStringLiteral("Donor Reqs (5/7)"), {QStringLiteral("Donor Reqs"), true, QStringLiteral("5 of 7 met")}},
        {QStringLiteral("Donor Reqs (7/7)"), {QStringLiteral("Donor Reqs"), false, QStringLiteral("7 of 7 met")}},
        {QStringLiteral("Donor Reqs (0/0)"), {QStringLiteral("Donor Reqs"), false, QStringLiteral("0 of 0 met")}},
        {QStringLiteral("Donor Reqs (a/b)"), {QStringLiteral("Donor Reqs"), false, QStringLiteral("a of b met")}},
        {QStringLiteral("Budget (100%)"), {QStringLiteral("Budget"), false, QStringLiteral("100%")}},
        {QStringLiteral("Budget \u26A0"), {QStringLiteral("Budget"), true, QStringLiteral("does not add up")}},
        {QStringLiteral("  Budget \u26A0  "), {QStringLiteral("Budget"), true, QStringLiteral("does not add up")}},
        {QStringLiteral("Budget (100%) \u26A0"),
         {QStringLiteral("Budget (100%)"), true, QStringLiteral("does not add up")}},
        {QStringLiteral("Sections)"), {QStringLiteral("Sections)"), false, QString()}},
        {QStringLiteral("A (B) (3/4)"), {QStringLiteral("A (B)"), true, QStringLiteral("3 of 4 met")}},
        {QStringLiteral("Budget"), {QStringLiteral("Budget"), false, QString()}},
        {QString(), {QString(), false, QString()}},
    };
    for (const auto& Case : Cases) {
        const TabStateLabel Got = split_tab_state_label(Case.Label);
        EXPECT_EQ(Got.Name, Case.Expected.Name) << Case.Label.toStdString();
        EXPECT_EQ(Got.NeedsAttention, Case.Expected.NeedsAttention) << Case.Label.toStdString();
        EXPECT_EQ(Got.State, Case.Expected.State) << Case.Label.toStdString();
    }
}

// ---- The band -------------------------------------------------------------------------

TEST_F(ProposalStatusBandTest, FreshBandShowsItsStartingTextsInOrder) {
    ProposalMakerScreen* Maker = make_screen();
    EXPECT_TRUE(Maker->autosave_label->text().isEmpty());
    EXPECT_EQ(Maker->word_count_label->text(), QStringLiteral("0 words"));
    EXPECT_EQ(Maker->tone_label->text(), QStringLiteral("Tone \u2014"));
    EXPECT_TRUE(Maker->ghost_toggle_button->isChecked());
    EXPECT_EQ(Maker->ghost_toggle_button->text(), QStringLiteral("Ghost text on"));
    EXPECT_TRUE(Maker->ai_action_label->text().isEmpty());
    EXPECT_TRUE(Maker->donor_reqs_warning_label->text().isEmpty());
    EXPECT_EQ(Maker->zoom_slider->value(), 100);
    EXPECT_EQ(Maker->zoom_reset_button->text(), QStringLiteral("100%"));
    EXPECT_EQ(Maker->zoom_slider->toolTip(), QStringLiteral("Zoom the page, 50\u2013150% (Ctrl/Cmd + scroll)"));

    // Left group, stretch, then the right group ending with the zoom row.
    Maker->resize(1280, 800);
    Maker->show();
    QApplication::processEvents();
    const auto x_of = [](QWidget* Widget) { return Widget->mapTo(Widget->window(), QPoint(0, 0)).x(); };
    EXPECT_LT(x_of(Maker->autosave_label), x_of(Maker->word_count_label));
    EXPECT_LT(x_of(Maker->word_count_label), x_of(Maker->tone_label));
    EXPECT_LT(x_of(Maker->tone_label), x_of(Maker->ghost_toggle_button));
    EXPECT_LT(x_of(Maker->ghost_toggle_button), x_of(Maker->zoom_slider));
    EXPECT_LT(x_of(Maker->zoom_slider), x_of(Maker->zoom_reset_button));
    EXPECT_GT(x_of(Maker->zoom_reset_button), 1280 - 120);
}

TEST_F(ProposalStatusBandTest, GhostToggleFlipsTheEditorAndTheButtonTogether) {
    ProposalMakerScreen* Maker = make_screen();
    Maker->ghost_toggle_button->click();
    EXPECT_FALSE(Maker->editor->is_ghost_text_enabled());
    EXPECT_FALSE(Maker->ghost_toggle_button->isChecked());
    EXPECT_EQ(Maker->ghost_toggle_button->text(), QStringLiteral("Ghost text off"));
    EXPECT_EQ(Maker->ghost_toggle_button->accessibleName(), QStringLiteral("Ghost text suggestions, currently off"));
    Maker->ghost_toggle_button->click();
    EXPECT_TRUE(Maker->editor->is_ghost_text_enabled());
    EXPECT_TRUE(Maker->ghost_toggle_button->isChecked());
    EXPECT_EQ(Maker->ghost_toggle_button->text(), QStringLiteral("Ghost text on"));
    EXPECT_EQ(Maker->ghost_toggle_button->accessibleName(), QStringLiteral("Ghost text suggestions, currently on"));
    EXPECT_EQ(Maker->ghost_toggle_button->toolTip(),
              QStringLiteral("Inline AI suggestions as you type. Tab accepts, Esc dismisses."));
}

TEST_F(ProposalStatusBandTest, AiMessageHoldsForItsTimeAndAZeroHoldStays) {
    ProposalMakerScreen* Maker = make_screen();
    Maker->_show_ai_action_message(QStringLiteral("Polished"), 20);
    EXPECT_EQ(Maker->ai_action_label->text(), QStringLiteral("Polished"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Maker->ai_action_label->text().isEmpty(); }, 2000));

    Maker->_show_ai_action_message(QStringLiteral("Stays"), 0);
    QTest::qWait(50);
    EXPECT_EQ(Maker->ai_action_label->text(), QStringLiteral("Stays"));
}

TEST_F(ProposalStatusBandTest, SavingAndOpeningWriteTheSaveAgeWordsAndPage) {
    ProposalMakerScreen* Maker = make_screen();
    Maker->_refresh_autosave_label();
    EXPECT_EQ(Maker->autosave_label->text(), QStringLiteral("Not saved yet"));

    Maker->open_blank_proposal();
    Maker->editor->setPlainText(QStringLiteral("one two three"));
    Maker->_perform_autosave();
    EXPECT_EQ(Maker->autosave_label->text(), autosave_label_text(0));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return Maker->word_count_label->text() == QStringLiteral("3 words \u00B7 Page 1 of 1"); }, 2000))
        << Maker->word_count_label->text().toStdString();
}

TEST_F(ProposalStatusBandTest, ABurstOfEditsGivesOnePanelRefreshAndThenOneTone) {
    ProposalMakerScreen* Maker = make_screen();
    Maker->open_blank_proposal();
    EXPECT_EQ(Maker->word_count_label->text(), QStringLiteral("0 words \u00B7 Page 1 of 1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Maker->tone_label->text() == QStringLiteral("Tone Unknown"); }, 3000));

    QSignalSpy Panels(Maker->_panel_refresh_timer, &QTimer::timeout);
    QSignalSpy Tones(Maker->_tone_timer, &QTimer::timeout);
    Maker->editor->setFocus();
    for (const QChar Letter : QStringLiteral("Good water")) {
        QTest::keyClick(Maker->editor, Letter.toLatin1());
        QTest::qWait(30);
    }
    QTest::qWait(400);
    EXPECT_EQ(Panels.count(), 1);
    EXPECT_EQ(Tones.count(), 0);
    EXPECT_EQ(Maker->word_count_label->text(), QStringLiteral("2 words \u00B7 Page 1 of 1"));
    EXPECT_EQ(Maker->tone_label->text(), QStringLiteral("Tone Unknown"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Tones.count() == 1; }, 3000));
    EXPECT_EQ(Maker->tone_label->text(), QStringLiteral("Tone Simple"));

    // Caret moves alone also refresh, once.
    Panels.clear();
    for (int Step = 0; Step < 4; ++Step) {
        QTest::keyClick(Maker->editor, Qt::Key_Left);
    }
    QTest::qWait(300);
    EXPECT_EQ(Panels.count(), 1);
}

TEST_F(ProposalStatusBandTest, WordCountsKeepTheirCommaWhateverTheRegion) {
    ProposalMakerScreen* Maker = make_screen();
    Maker->open_blank_proposal();
    const QLocale Before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Maker->editor->setPlainText(QStringLiteral("word ").repeated(12345));
    Maker->_refresh_status_bar();
    QLocale::setDefault(Before);
    EXPECT_TRUE(Maker->word_count_label->text().startsWith(QStringLiteral("12,345 words \u00B7 Page ")))
        << Maker->word_count_label->text().toStdString();
}

TEST_F(ProposalStatusBandTest, ToneIsJudgedOnTheCaretsSectionUpToItsFirstSubSection) {
    ProposalMakerScreen* Maker = make_screen();
    Maker->open_blank_proposal();
    Maker->editor->setHtml(
        QStringLiteral("<p>Asha Foundation cover</p><h1>Objectives</h1><p>Our aims.</p><h2>General Objective</h2>"
                       "<p>Clean water.</p><h1>Budget</h1><p>Total cost.</p>"));
    const QString Whole = Maker->editor->toPlainText();
    struct Case {
        QString Name;
        QString Expected;
    };
    const Case Cases[] = {
        {QStringLiteral("Objectives"), QStringLiteral("Objectives\nOur aims.\n")},
        {QStringLiteral("General Objective"), QStringLiteral("General Objective\nClean water.\n")},
        {QStringLiteral("Budget"), QStringLiteral("Budget\nTotal cost.")},
        {QStringLiteral("Not here"), Whole},
    };
    for (const Case& Each : Cases) {
        EXPECT_EQ(Maker->_section_body_text(Each.Name), Each.Expected) << Each.Name.toStdString();
    }
    const auto section_at = [&](int Position) {
        QTextCursor Cursor(Maker->editor->document());
        Cursor.setPosition(Position);
        Maker->editor->setTextCursor(Cursor);
        return Maker->_current_section_name(Maker->_current_sections());
    };
    EXPECT_EQ(section_at(3), QString());  // on the cover: the whole document is judged
    EXPECT_EQ(section_at(static_cast<int>(Whole.indexOf(QStringLiteral("aims")))), QStringLiteral("Objectives"));
    EXPECT_EQ(section_at(static_cast<int>(Whole.indexOf(QStringLiteral("Clean")))),
              QStringLiteral("General Objective"));
    EXPECT_EQ(section_at(static_cast<int>(Whole.size())), QStringLiteral("Budget"));
}

// ---- Zoom -----------------------------------------------------------------------------

TEST_F(ProposalStatusBandTest, EveryZoomRouteGoesThroughTheEditorAndTheControlsFollow) {
    ProposalMakerScreen* Maker = make_screen();
    QSignalSpy Zoomed(Maker->editor, &ProposalEditor::ZoomChanged);
    const auto expect_zoom = [&](int Percent, const char* Step) {
        EXPECT_EQ(Maker->editor->zoom_percent(), Percent) << Step;
        EXPECT_EQ(Maker->zoom_slider->value(), Percent) << Step;
        EXPECT_EQ(Maker->zoom_reset_button->text(), QString::number(Percent) + QStringLiteral("%")) << Step;
    };

    Maker->zoom_slider->setValue(73);
    expect_zoom(73, "drag to 73");
    Maker->zoom_in();
    expect_zoom(83, "a step is not snapped");
    Maker->editor->set_zoom_percent(145);
    Maker->zoom_in();
    expect_zoom(150, "clamped at the top");
    Zoomed.clear();
    Maker->zoom_in();
    EXPECT_EQ(Zoomed.count(), 0);
    Maker->editor->set_zoom_percent(55);
    Maker->zoom_out();
    expect_zoom(50, "clamped at the bottom");
    Maker->editor->set_zoom_percent(130);
    Maker->zoom_reset_button->click();
    expect_zoom(100, "reset");
    Zoomed.clear();
    Maker->reset_zoom();
    EXPECT_EQ(Zoomed.count(), 0);
}

TEST_F(ProposalStatusBandTest, CtrlWheelMovesTheSliderWithoutCallingBackIntoTheEditor) {
    ProposalMakerScreen* Maker = make_screen();
    QSignalSpy Zoomed(Maker->editor, &ProposalEditor::ZoomChanged);
    QSignalSpy SliderMoved(Maker->zoom_slider, &QSlider::valueChanged);
    for (int Step = 0; Step < 2; ++Step) {
        QWheelEvent Event(QPointF(100, 100), QPointF(100, 100), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(Maker->editor->viewport(), &Event);
    }
    EXPECT_EQ(Maker->editor->zoom_percent(), 120);
    EXPECT_EQ(Zoomed.count(), 2);
    EXPECT_EQ(SliderMoved.count(), 0);
    EXPECT_EQ(Maker->zoom_slider->value(), 120);
    EXPECT_EQ(Maker->zoom_reset_button->text(), QStringLiteral("120%"));
}

TEST_F(ProposalStatusBandTest, ShortcutsStepAndResetWhileFocusIsInsideTheScreen) {
    ProposalMakerScreen* Maker = make_screen();
    Maker->resize(1280, 800);
    Maker->show();
    Maker->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Maker));
    Maker->zoom_reset_button->setFocus();

    QTest::keyClick(Maker->zoom_reset_button, Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(Maker->editor->zoom_percent(), 110);
    QTest::keyClick(Maker->zoom_reset_button, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(Maker->editor->zoom_percent(), 120);
    QTest::keyClick(Maker->zoom_reset_button, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(Maker->editor->zoom_percent(), 110);
    QTest::keyClick(Maker->zoom_reset_button, Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(Maker->editor->zoom_percent(), 100);
    EXPECT_EQ(Maker->zoom_slider->value(), 100);

    // Focus in another window leaves the zoom alone.
    QWidget Other;
    Other.show();
    Other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Other));
    QTest::keyClick(&Other, Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(Maker->editor->zoom_percent(), 100);
}

TEST_F(ProposalStatusBandTest, ResetButtonKeepsOneWidthForEveryZoom) {
    ProposalMakerScreen* Maker = make_screen();
    Maker->resize(1280, 800);
    Maker->show();
    QApplication::processEvents();
    const int Width = Maker->zoom_reset_button->width();
    EXPECT_GE(Width, ZOOM_LABEL_MIN_WIDTH_PX);
    for (const int Percent : {50, 150, 100}) {
        Maker->editor->set_zoom_percent(Percent);
        QApplication::processEvents();
        EXPECT_EQ(Maker->zoom_reset_button->width(), Width) << Percent;
    }
}
