/*
 * Drives the money field with real focus changes and key presses in a shown window. The field
 * keeps a committed value, a number or words, apart from the text on view: idle it shows the
 * amount with its currency sign, focused it shows the digits alone, and typed text becomes the
 * value on Return or on leaving. The currency comes from the shared LocaleService unless the field
 * is given a code of its own. The tests compare the value, both faces and the number of
 * AmountChanged signals.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QVBoxLayout>
#include <memory>

#include "platform/config.h"
#include "platform/locale/locale_service.h"
#include "tests/support/temp_home.h"
#include "widgets/currency_input.h"

namespace {

// A shown window holding the input and a second field that takes the focus away.
class CurrencyInputTest : public TempHomeTest {
protected:
    // The order matters: the base class sets up the temporary home, the service then reloads from
    // it, and the currency is set before the input is built, so the input starts out in dollars.
    void SetUp() override {
        TempHomeTest::SetUp();
        // The shared service reads this test's own settings file.
        LocaleService::instance().reload();
        LocaleService::instance().set_currency(QStringLiteral("US"), QStringLiteral("USD"));
        // The layout makes both fields children of _window, which deletes them; the raw pointers
        // below do not own them.
        auto* Layout = new QVBoxLayout(&_window);
        _input = new CurrencyInput;
        _other = new QLineEdit;
        Layout->addWidget(_input);
        Layout->addWidget(_other);
        _window.show();
        QApplication::setActiveWindow(&_window);
        // Widgets get the keyboard focus only in an active window, so without this wait the focus
        // checks in the helpers could fail.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&_window));
        // Each test starts with the input idle.
        _other->setFocus(Qt::TabFocusReason);
    }

    void focus_input() {
        _input->setFocus(Qt::TabFocusReason);
        // A failed ASSERT leaves just this helper; the test that called it carries on.
        ASSERT_TRUE(_input->hasFocus());
    }
    void leave_input() {
        _other->setFocus(Qt::TabFocusReason);
        ASSERT_FALSE(_input->hasFocus());
    }
    // Types Text over whatever the field shows and tabs away: one commit.
    void type_and_leave(const QString& Text) {
        focus_input();
        // The old text is deleted first, so that a Text made of blanks is also typed into an empty
        // field.
        _input->selectAll();
        QTest::keyClick(_input, Qt::Key_Delete);
        QTest::keyClicks(_input, Text);
        leave_input();
    }

    QWidget _window;
    CurrencyInput* _input = nullptr;
    QLineEdit* _other = nullptr;
};

}  // namespace

TEST_F(CurrencyInputTest, DisplayFaceWhileIdleEditingFaceWhileFocused) {
    EXPECT_EQ(_input->placeholderText(), QStringLiteral("e.g. $50,000.00"));
    EXPECT_TRUE(_input->text().isEmpty());
    EXPECT_TRUE(_input->isClearButtonEnabled());

    _input->set_amount(1234.5);
    EXPECT_EQ(_input->text(), QStringLiteral("$1,234.50"));
    focus_input();
    EXPECT_EQ(_input->text(), QStringLiteral("1,234.50"));
    // Taking the focus selects the whole text, so that typing replaces it.
    EXPECT_EQ(_input->selectedText(), _input->text());
    // display_text gives the idle face even while the field is being edited.
    EXPECT_EQ(_input->display_text(), QStringLiteral("$1,234.50"));
    leave_input();
    EXPECT_EQ(_input->text(), QStringLiteral("$1,234.50"));

    // Words are kept trimmed and look the same in both faces.
    _input->set_text_value(QStringLiteral("  Up to five lakh rupees per year "));
    EXPECT_FALSE(_input->amount());
    EXPECT_EQ(_input->display_text(), QStringLiteral("Up to five lakh rupees per year"));
    focus_input();
    EXPECT_EQ(_input->text(), QStringLiteral("Up to five lakh rupees per year"));
    leave_input();
    EXPECT_EQ(_input->text(), QStringLiteral("Up to five lakh rupees per year"));

    // Seeding while focused shows the editing face; text that parses shows formatted.
    focus_input();
    // The text is parsed into the number 2500, so the code typed in front of it shows up in
    // neither face.
    _input->set_text_value(QStringLiteral("USD 2500"));
    EXPECT_EQ(_input->text(), QStringLiteral("2,500.00"));
    EXPECT_EQ(_input->display_text(), QStringLiteral("$2,500.00"));
}

TEST_F(CurrencyInputTest, AnAmountInACurrencyOfItsOwnShowsThatCurrencyAndFollowsTheSettingsWhenItMatches) {
    QSignalSpy Changes(_input, &CurrencyInput::AmountChanged);
    _input->set_amount(2500000.0);
    _input->set_currency_code(QStringLiteral("inr"));
    EXPECT_EQ(_input->currency_code(), QStringLiteral("INR"));
    // A currency of the field's own is shown without zero decimals, 2,500,000 here, while the
    // settings' currency shows 2,500,000.00.
    EXPECT_EQ(_input->text(), QStringLiteral("\u20b92,500,000"));
    EXPECT_EQ(_input->display_text(), QStringLiteral("\u20b92,500,000"));
    EXPECT_EQ(_input->placeholderText(), QStringLiteral("e.g. \u20b950,000")) << "the example in the field's currency";
    focus_input();
    EXPECT_EQ(_input->text(), QStringLiteral("2,500,000.00")) << "the digits alone while editing";
    leave_input();
    EXPECT_EQ(_input->amount(), 2500000.0) << "leaving the face untouched keeps the amount";
    EXPECT_EQ(Changes.count(), 0);

    // The program set to the same currency: its own face again, nothing converted.
    LocaleService::instance().set_currency(QStringLiteral("IN"), QStringLiteral("INR"));
    EXPECT_EQ(_input->text(), QStringLiteral("\u20b92,500,000.00"));
    // The field's own code outlives the time when both matched: with dollars back in the settings
    // the rupee sign stays.
    LocaleService::instance().set_currency(QStringLiteral("US"), QStringLiteral("USD"));
    EXPECT_EQ(_input->text(), QStringLiteral("\u20b92,500,000"));
    // A null code hands the field back to the settings' currency. The number stays 2,500,000 and
    // just the sign and the format change.
    _input->set_currency_code(QString());
    EXPECT_EQ(_input->currency_code(), QStringLiteral("USD"));
    EXPECT_EQ(_input->text(), QStringLiteral("$2,500,000.00"));
    EXPECT_EQ(_input->placeholderText(), QStringLiteral("e.g. $50,000.00"));
}

TEST_F(CurrencyInputTest, ReturnCommitsAndKeepsEditing) {
    QSignalSpy Spy(_input, &CurrencyInput::AmountChanged);
    focus_input();
    QTest::keyClicks(_input, QStringLiteral("5 lakh"));
    // Until a commit the typed text is not the value.
    EXPECT_FALSE(_input->amount());
    QTest::keyClick(_input, Qt::Key_Return);
    ASSERT_TRUE(_input->amount());
    // One lakh is 100,000, so 5 lakh is 500,000.
    EXPECT_EQ(*_input->amount(), 500000.0);
    EXPECT_EQ(Spy.count(), 1);
    EXPECT_TRUE(_input->hasFocus());
    EXPECT_EQ(_input->text(), QStringLiteral("500,000.00"));
    leave_input();
    EXPECT_EQ(_input->text(), QStringLiteral("$500,000.00"));
    // Leaving commits again, but the number is the same as after Return, so no second signal
    // comes.
    EXPECT_EQ(Spy.count(), 1);
}

TEST_F(CurrencyInputTest, AmountChangedOnlyWhenTheNumberChanges) {
    // Emissions counts changes of the number, not of the text. Words and blanks both mean no
    // amount, so going from "tbc" to "on request" gives 0 although the display changes, while
    // going from 1200 to words gives 1.
    const struct {
        const char* Name;
        std::optional<QString> Seed;
        QString Typed;
        std::optional<double> Amount;
        QString Display;
        int Emissions;
    } Cases[] = {
        {"empty to number", std::nullopt, QStringLiteral("1200"), 1200.0, QStringLiteral("$1,200.00"), 1},
        {"same number again", QStringLiteral("1200"), QStringLiteral("$1,200"), 1200.0, QStringLiteral("$1,200.00"), 0},
        {"number to other number", QStringLiteral("1200"), QStringLiteral("1300"), 1300.0, QStringLiteral("$1,300.00"),
         1},
        {"number to words", QStringLiteral("1200"), QStringLiteral("to be confirmed"), std::nullopt,
         QStringLiteral("to be confirmed"), 1},
        {"words to other words", QStringLiteral("tbc"), QStringLiteral("on request"), std::nullopt,
         QStringLiteral("on request"), 0},
        {"words to blanks", QStringLiteral("tbc"), QStringLiteral("   "), std::nullopt, QString(), 0},
        {"number to blanks", QStringLiteral("1200"), QStringLiteral("   "), std::nullopt, QString(), 1},
        {"words to number", QStringLiteral("tbc"), QStringLiteral("7k"), 7000.0, QStringLiteral("$7,000.00"), 1},
    };
    for (const auto& Case : Cases) {
        _input->set_text_value(Case.Seed);
        // The spy is made after the seeding, so it counts the typed edit alone and starts from 0
        // for each case.
        QSignalSpy Spy(_input, &CurrencyInput::AmountChanged);
        type_and_leave(Case.Typed);
        EXPECT_EQ(_input->amount(), Case.Amount) << Case.Name;
        EXPECT_EQ(_input->display_text(), Case.Display) << Case.Name;
        EXPECT_EQ(Spy.count(), Case.Emissions) << Case.Name;
    }

    // Seeding never emits, whatever it changes; an absent text clears like clear_value.
    QSignalSpy Spy(_input, &CurrencyInput::AmountChanged);
    _input->set_amount(10.0);
    _input->set_text_value(QStringLiteral("20"));
    _input->set_text_value(std::nullopt);
    EXPECT_FALSE(_input->amount());
    EXPECT_TRUE(_input->text().isEmpty());
    // Puts a number back, so that clear_value has something to clear.
    _input->set_amount(30.0);
    _input->clear_value();
    EXPECT_TRUE(_input->display_text().isEmpty());
    EXPECT_EQ(Spy.count(), 0);
}

// Leaving the field commits once; the line edit's own editingFinished that follows must
// not read back the rounded display face.
TEST_F(CurrencyInputTest, FocusOutCommitsOnceAndKeepsTheTypedValue) {
    QSignalSpy Spy(_input, &CurrencyInput::AmountChanged);
    type_and_leave(QStringLiteral("1234.567"));
    ASSERT_TRUE(_input->amount());
    // Exact equality holds only if the typed number is kept in full; the face below rounds it to
    // 1,234.57.
    EXPECT_EQ(*_input->amount(), 1234.567);
    EXPECT_EQ(Spy.count(), 1);
    EXPECT_EQ(_input->text(), QStringLiteral("$1,234.57"));

    // In and out again without typing: the amount is not replaced by its rounded face.
    focus_input();
    leave_input();
    EXPECT_EQ(*_input->amount(), 1234.567);
    EXPECT_EQ(Spy.count(), 1);
}

TEST_F(CurrencyInputTest, CurrencyChangeRendersWithoutSignal) {
    QSignalSpy Spy(_input, &CurrencyInput::AmountChanged);
    _input->set_amount(1234.5);
    LocaleService::instance().set_currency(QStringLiteral("IN"), QStringLiteral("INR"));
    EXPECT_EQ(_input->text(), QStringLiteral("\u20b91,234.50"));
    EXPECT_EQ(_input->placeholderText(), QStringLiteral("e.g. \u20b950,000.00"));
    EXPECT_EQ(_input->currency_code(), QStringLiteral("INR"));
    // The amount is not converted: 1234.5 dollars become 1234.5 rupees.
    EXPECT_EQ(*_input->amount(), 1234.5);

    // While focused: the editing face of the committed amount replaces what was typed.
    focus_input();
    // The focus has selected the text, so 99 replaces it on screen. It is not committed and is
    // lost when the currency changes.
    QTest::keyClicks(_input, QStringLiteral("99"));
    LocaleService::instance().set_currency(QStringLiteral("JP"), QStringLiteral("JPY"));
    // Yen are shown without decimals, and 1234.5 comes out as 1,234, not 1,235.
    EXPECT_EQ(_input->text(), QStringLiteral("1,234"));
    EXPECT_EQ(Spy.count(), 0);
}

TEST_F(CurrencyInputTest, QueuedCurrencyChangeReachesOnlyLivingInputs) {
    _input->set_amount(1000.0);
    // This input has no parent, so the test deletes it itself further down.
    QPointer<CurrencyInput> Doomed = new CurrencyInput;
    Doomed->set_amount(5.0);
    // The settings change without a signal; the signal then comes from another thread.
    auto Config = std::make_shared<AppConfig>(AppConfig::load());
    Config->currency_territory = QStringLiteral("GB");
    Config->currency_code = QStringLiteral("GBP");
    LocaleService::instance().reload(Config);
    // The signal is emitted in the worker thread while the inputs live in the main thread, so Qt
    // queues the calls to them instead of running them at once.
    QThread* Worker = QThread::create([] { emit LocaleService::instance().CurrencyChanged(); });
    Worker->start();
    // Waiting for the thread makes sure that the calls are queued, and it runs no events here,
    // which is why the field still shows dollars below.
    ASSERT_TRUE(Worker->wait(5000));
    delete Worker;
    EXPECT_EQ(_input->text(), QStringLiteral("$1,000.00"));

    // Deleting an object also drops the calls queued for it, so processEvents reaches just the
    // input that is left.
    delete Doomed.data();
    QCoreApplication::processEvents();
    EXPECT_EQ(_input->text(), QStringLiteral("\u00a31,000.00"));
}
