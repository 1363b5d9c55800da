// The settings screen's frame and its font, region and currency, and about cards: what
// they show, what each change saves, and that one shared record loses nothing that other
// copies of the settings saved.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QUrl>
#include <algorithm>

#include "desktop/look/font_manager.h"
#include "platform/app_paths.h"
#include "platform/config.h"
#include "platform/locale/currency_data.h"
#include "platform/thread_keeper.h"
#include "tests/screens/settings/settings_fixture.h"
#include "tests/support/url_catcher.h"
#include "utils/constants.h"
#include "widgets/choice_field.h"
#include "widgets/searchable_combo_box.h"
#include "widgets/wrap_flow_layout.h"

namespace {

// Builds the value the currency picker holds for a row: a string list of the territory code and
// then the currency code. A comparison with current_value() needs both entries in this order, so
// pair("IN", "INR") never equals a bare "INR".
QVariant pair(const char* Territory, const char* Currency) {
    return QStringList{QString::fromLatin1(Territory), QString::fromLatin1(Currency)};
}

// Changes the stored settings as another part of the program would, before the screen exists.
void store(const std::function<void(AppConfig&)>& Change) {
    // A fresh copy is loaded for each change, so the save writes back every field Change leaves
    // alone as it was last stored.
    AppConfig Config = AppConfig::load();
    Change(Config);
    Config.save();
}

// Returns the raw bytes of the settings file, so that comparing two reads shows whether its
// content changed anywhere, not just in the fields a test thinks of. A file that can't be opened
// reads as empty.
QByteArray config_bytes() {
    QFile File(AppConfig::config_file_path());
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

class SettingsCards : public SettingsScreenTest {};

}  // namespace

// ---- Frame ---------------------------------------------------------------------------------

TEST_F(SettingsCards, OnlyShowingStartsACheckAndARuntimeFoundReadyIsNotCheckedAgain) {
    // Built directly, because make_screen() also shows the screen, and showing is what starts a
    // check. The manager belongs to the fixture and outlives this screen, so the second screen
    // below starts with the same one, still unchecked.
    auto Built = std::make_unique<SettingsScreen>(*Locale, manager());
    // Runs what the constructor may have queued, so a check started late would be seen too.
    QCoreApplication::processEvents();
    EXPECT_EQ(SettingsScreenProbe::readiness_thread(*Built), nullptr);
    EXPECT_TRUE(Server.requests().isEmpty());
    EXPECT_EQ(ai_status_label(*Built)->text(), AI_STATE_MESSAGES().value(AiModelState::NOT_CHECKED));
    Built.reset();

    SettingsScreen* Screen = make_screen();
    QThread* Check = SettingsScreenProbe::readiness_thread(*Screen);
    ASSERT_NE(Check, nullptr);
    // make_screen() has waited for the check to end, so this count is final and serves as the
    // baseline. The assertion that it is above zero keeps the last comparison from holding merely
    // because nothing was ever asked.
    const int TagRequests = Server.count("GET", "/api/tags");
    ASSERT_GT(TagRequests, 0);
    for (int Show = 0; Show < 3; ++Show) {
        Screen->hide();
        Screen->show();
        QCoreApplication::processEvents();
    }
    // The finished thread object stays with the screen, so the same pointer means no new check
    // took its place. The request count below confirms it from the server's side.
    EXPECT_EQ(SettingsScreenProbe::readiness_thread(*Screen), Check);
    EXPECT_FALSE(Check->isRunning());
    EXPECT_EQ(Server.count("GET", "/api/tags"), TagRequests);
}

TEST_F(SettingsCards, WithAiDraftingOffNothingReachesTheModelServerUntilItIsSwitchedOn) {
    store([](AppConfig& Config) { Config.use_slm = false; });
    // Waiting for a check would fail here: with AI off the manager stays at NOT_CHECKED, and
    // wait_for_check() would run into its 30 second limit.
    SettingsScreen* Screen = make_screen(false);
    Screen->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(SettingsScreenProbe::readiness_thread(*Screen), nullptr);
    EXPECT_TRUE(Server.requests().isEmpty());
    EXPECT_EQ(serve_count(), 0);
    // The card says AI is off, never that it is checking, and offers nothing that would check.
    EXPECT_EQ(status_text(), AI_OFF_STATUS);
    EXPECT_TRUE(ai_buttons().isEmpty());

    ai_enable_checkbox(*Screen)->click();
    // No events are processed after the click, so the worker must exist by the time the click
    // returns. Only its result is waited for.
    ASSERT_NE(SettingsScreenProbe::readiness_thread(*Screen), nullptr);
    ASSERT_TRUE(wait_for_check());
    EXPECT_GT(Server.count("GET", "/api/tags"), 0);
    EXPECT_EQ(manager().state(), AiModelState::READY);
    EXPECT_NE(status_text(), AI_OFF_STATUS);

    // Off again: said at once; the model on disk can still be removed, nothing else is offered.
    ai_enable_checkbox(*Screen)->setFocus();
    ai_enable_checkbox(*Screen)->click();
    ASSERT_TRUE(wait_until([this] { return status_text() == AI_OFF_STATUS; }, 10000));
    EXPECT_EQ(ai_buttons(), QStringList{QStringLiteral("Remove AI Model")});
    EXPECT_FALSE(ai_enable_checkbox(*Screen)->isChecked());
}

TEST_F(SettingsCards, AScreenClosedDuringItsCheckLeavesTheWorkerToTheKeeper) {
    // The reply is held back for a second so that the worker is still busy when the screen is
    // destroyed a few lines further on.
    ModelServerStub::Reply SlowTags = ModelServerStub::json(200, R"({"models": []})");
    SlowTags.DelayMs = 1000;
    Server.set_reply("GET", "/api/tags", SlowTags);
    const int KeptBefore = kept_thread_count();
    // The QPointer turns null when the thread object is deleted, which lets the test tell
    // "deleted" from "still there" without touching a dangling pointer.
    QPointer<QThread> Check = SettingsScreenProbe::readiness_thread(*make_screen(false));
    ASSERT_TRUE(Check && Check->isRunning());
    // close_screen() would wait for the worker first; destroy_screen() takes the screen away in
    // the middle of the check.
    destroy_screen();
    ASSERT_FALSE(Check.isNull());
    // A child thread would be deleted together with the screen, and Qt aborts the program when a
    // QThread is destroyed while it runs. Having no parent is what lets it outlive the screen.
    EXPECT_EQ(Check->parent(), nullptr);
    EXPECT_EQ(kept_thread_count(), KeptBefore + 1);
    // The keeper deletes it once it has ended; nothing reaches the screen that is gone.
    EXPECT_TRUE(wait_until([&Check] { return Check.isNull(); }, 30000));
    EXPECT_EQ(kept_thread_count(), KeptBefore);
}

TEST_F(SettingsCards, ShowingRebuildsEveryCardBody) {
    SettingsScreen* Screen = make_screen();
    // The pointers are kept only to compare addresses with those of the next build. The old
    // widgets are not used again after the rebuild, as they may be gone by then.
    const QList<QObject*> Before{
        ai_enable_checkbox(*Screen), font_size_combo(*Screen), currency_combo(*Screen),
        SettingsScreenTest::card_button(about_card(*Screen), QStringLiteral("Open Data Folder"))};
    Screen->hide();
    Screen->show();
    const QList<QObject*> After{
        ai_enable_checkbox(*Screen), font_size_combo(*Screen), currency_combo(*Screen),
        SettingsScreenTest::card_button(about_card(*Screen), QStringLiteral("Open Data Folder"))};
    for (int Index = 0; Index < Before.size(); ++Index) {
        EXPECT_NE(Before.at(Index), After.at(Index)) << Index;
    }
    // Never a second button of a kind.
    EXPECT_EQ(about_card(*Screen)->findChildren<QPushButton*>().size(), 1);
}

TEST_F(SettingsCards, FiveCardsInOrderNoneUnder360PxAtAnyWidth) {
    SettingsScreen* Screen = make_screen();
    const QStringList Titles{QStringLiteral("AI writing assistant"), QStringLiteral("Font"),
                             QStringLiteral("Region and currency"), QStringLiteral("About and data"),
                             QStringLiteral("About us")};
    // An assertion rather than an expectation, since itemAt() returns null past the end and the
    // loops below use its result directly.
    ASSERT_EQ(cards_flow_layout(*Screen)->count(), 5);
    for (int Index = 0; Index < 5; ++Index) {
        auto* Card = qobject_cast<ProfileCard*>(cards_flow_layout(*Screen)->itemAt(Index)->widget());
        ASSERT_NE(Card, nullptr);
        EXPECT_EQ(Card->key(), Titles.at(Index));
    }
    // Leaving margins and gaps aside, 1280 px has room for three cards of 360 px, 900 px for two
    // and 400 px for one, so the cards have to wrap differently at each width.
    for (const int Width : {1280, 900, 400}) {
        Screen->resize(Width, 800);
        Screen->show();
        // A resize only posts the layout work; the widths are right once these events have run.
        QCoreApplication::processEvents();
        for (int Index = 0; Index < 5; ++Index) {
            QWidget* Card = cards_flow_layout(*Screen)->itemAt(Index)->widget();
            EXPECT_GE(Card->width(), SETTINGS_CARD_MIN_WIDTH) << Width << " " << Index;
        }
    }
}

// ---- Font ----------------------------------------------------------------------------------

TEST_F(SettingsCards, BuildingTheFontCardWritesNothing) {
    make_screen();
    // The baseline is taken after the first build and its check, so the comparison covers the two
    // refreshes. Filling the combo boxes again must not pass for a choice and be saved.
    const QByteArray Stored = config_bytes();
    screen()->refresh();
    screen()->refresh();
    EXPECT_EQ(config_bytes(), Stored);
    EXPECT_EQ(font_size_combo(*screen())->currentData(), QStringLiteral("medium"));
    EXPECT_EQ(font_size_combo(*screen())->itemText(2), QStringLiteral("Large (18px)"));
    EXPECT_EQ(font_style_combo(*screen())->currentIndex(), 0);
}

TEST_F(SettingsCards, SizeAndStyleAreSavedAtOnce) {
    SettingsScreen* Screen = make_screen();
    // A real click on the third button, Large. The record is loaded again straight afterwards
    // without processing events, so the save has to happen within the click itself.
    QTest::mouseClick(font_size_combo(*Screen)->buttons().at(2), Qt::LeftButton);
    EXPECT_EQ(AppConfig::load().base_font_tier.value(), QStringLiteral("large"));

    // findText() gives -1 for a missing entry, which would clear the selection and fail the next
    // expectation instead of passing unnoticed.
    font_style_combo(*Screen)->setCurrentIndex(font_style_combo(*Screen)->findText(QStringLiteral("Courier New")));
    EXPECT_EQ(AppConfig::load().font_family.value(), QStringLiteral("Courier New"));
    EXPECT_EQ(FontManager::family(), QStringLiteral("Courier New"));

    // The first entry is stored as an empty family name, not as the text it shows.
    font_style_combo(*Screen)->setCurrentIndex(0);
    EXPECT_EQ(AppConfig::load().font_family.value(), QString());
    // A rebuilt card shows the choices already made.
    Screen->refresh();
    EXPECT_EQ(font_size_combo(*Screen)->currentData(), QStringLiteral("large"));
    // The font manager's state is static and outlives the screen, so it is set here from the
    // record now stored, whose family is empty again.
    FontManager::reload(AppConfig::load());
}

TEST_F(SettingsCards, AnUnknownFamilyLeavesNoStyleSelected) {
    store([](AppConfig& Config) { Config.font_family = QStringLiteral("Comic Sans MS"); });
    SettingsScreen* Screen = make_screen();
    EXPECT_EQ(font_style_combo(*Screen)->currentIndex(), -1);
    // Showing no selection must not count as a choice: the stored name stays, rather than being
    // replaced by the first entry or by an empty one.
    EXPECT_EQ(AppConfig::load().font_family.value(), QStringLiteral("Comic Sans MS"));
}

// ---- Region and currency ---------------------------------------------------------------------

TEST_F(SettingsCards, DefaultTexts) {
    SettingsScreen* Screen = make_screen();
    EXPECT_EQ(symbol_position_combo(*Screen)->itemText(0), QStringLiteral("Before amount ($100,000.00)"));
    EXPECT_EQ(symbol_position_combo(*Screen)->itemText(1), QStringLiteral("After amount (100,000.00 $)"));
    EXPECT_EQ(show_code_checkbox(*Screen)->text(),
              QStringLiteral("Show currency code alongside symbol (e.g. $100,000.00 USD)"));
    EXPECT_EQ(region_preview_label(*Screen)->text(), QStringLiteral("$1,234,567.89 \u00b7 03/04/2026"));
    EXPECT_EQ(region_source_label(*Screen)->text(),
              QStringLiteral("Not detected yet \u2014 pick your country so amounts, dates and the registrations your "
                             "Profile asks for all match it."));
    EXPECT_EQ(currency_combo(*Screen)->current_value(), pair("US", "USD"));
    // Every territory's currency of the table is offered once and can be chosen.
    EXPECT_EQ(currency_combo(*Screen)->count(), static_cast<int>(CURRENCY_ROWS.size()));
    {
        // Without the blocker each selection would reach the screen as a change of currency, ask
        // its question, get the fixture's Yes and be saved, once for every row of the table.
        const QSignalBlocker Quiet(currency_combo(*Screen));
        for (const CurrencyRow& Row : CURRENCY_ROWS) {
            // Territory and currency together identify a row, since several territories can share
            // one currency. The read-back below therefore also catches a selection that lands on
            // another territory's row.
            const QVariant Value = QStringList{Row.TerritoryCode.toString(), Row.CurrencyCode.toString()};
            EXPECT_TRUE(currency_combo(*Screen)->set_current_value(Value))
                << Row.TerritoryName.toString().toStdString();
            EXPECT_EQ(currency_combo(*Screen)->current_value(), Value);
        }
    }
    EXPECT_EQ(fiscal_year_combo(*Screen)->currentText(), QStringLiteral("January"));
}

TEST_F(SettingsCards, TheCurrencyQuestionShowsTheNewCurrencyInItsOwnDecimals) {
    const struct {
        const char* Territory;
        const char* Currency;
        // NumberFormat and Position are what is stored before the choice. They show that the
        // question ignores the old settings: for Germany those would give the euro sign in front
        // of 100,000.00, while the expected text is 100.000,00 with the sign after it.
        QString NumberFormat;
        QString Position;
        QString Shown;
        // The number of decimals the new currency brings. The same 100000 reads 100,000 in yen
        // with 0 decimals and 100,000.000 in dinars with 3.
        int Decimals;
        QString NewPosition;  // the side on which the new country writes its symbol
    } Cases[] = {
        // In the new country's own grouping and symbol position, which the choice brings.
        {"IN", "INR", QStringLiteral("US"), QStringLiteral("before"), QStringLiteral("\u20b91,00,000.00"), 2,
         QStringLiteral("before")},
        {"IN", "INR", QStringLiteral("INDIAN"), QStringLiteral("after"), QStringLiteral("\u20b91,00,000.00"), 2,
         QStringLiteral("before")},
        {"JP", "JPY", QStringLiteral("US"), QStringLiteral("before"), QStringLiteral("\u00a5100,000"), 0,
         QStringLiteral("before")},
        {"KW", "KWD", QStringLiteral("US"), QStringLiteral("after"), QStringLiteral("100,000.000 KWD"), 3,
         QStringLiteral("after")},
        {"DE", "EUR", QStringLiteral("US"), QStringLiteral("before"), QStringLiteral("100.000,00 \u20ac"), 2,
         QStringLiteral("after")},
    };
    for (const auto& Case : Cases) {
        // India appears twice, so the number format is added to the trace to tell the two cases
        // apart.
        SCOPED_TRACE(Case.Territory + Case.NumberFormat.toStdString());
        // Each case starts again from US dollars, because the one before has stored its own
        // currency. Without this the second rupee case would pick the row already stored and no
        // question would come.
        store([&Case](AppConfig& Config) {
            Config.currency_territory = QStringLiteral("US");
            Config.currency_code = QStringLiteral("USD");
            Config.currency_decimals = 2;
            Config.number_format = Case.NumberFormat;
            Config.currency_symbol_position = Case.Position;
        });
        Asked.clear();
        SettingsScreen* Screen = make_screen();
        // Both spies are set up once the screen is built, so they count only what the choice below
        // causes.
        QSignalSpy DecimalsEdits(decimals_spin(*Screen), &QSpinBox::valueChanged);
        QSignalSpy Changes(Locale.get(), &LocaleService::CurrencyChanged);

        // The handler asks its question through the fixture's dialog handler, which answers Yes at
        // once, so everything has been saved and shown when this call returns.
        currency_combo(*Screen)->set_current_value(pair(Case.Territory, Case.Currency));
        ASSERT_EQ(Asked.size(), 1);
        EXPECT_EQ(Asked.at(0).Title, QStringLiteral("Change Currency"));
        EXPECT_EQ(Asked.at(0).Text, QStringLiteral("Amounts are not converted \u2014 100000 will display as ") +
                                        Case.Shown + QStringLiteral(". Continue?"));
        const AppConfig Stored = AppConfig::load();
        EXPECT_EQ(Stored.currency_territory.value(), QString::fromLatin1(Case.Territory));
        EXPECT_EQ(Stored.currency_code.value(), QString::fromLatin1(Case.Currency));
        EXPECT_EQ(Stored.currency_decimals.value(), Case.Decimals);
        EXPECT_EQ(Stored.currency_symbol_position.value(), Case.NewPosition);
        EXPECT_EQ(symbol_position_combo(*Screen)->currentData(), Case.NewPosition);
        EXPECT_EQ(Stored.region_source.value(), QStringLiteral("user"));
        EXPECT_EQ(decimals_spin(*Screen)->value(), Case.Decimals);
        // The box must show the new decimals without reporting an edit. For the yen it goes from 2
        // to 0, and a valueChanged signal would look as if the person had typed the 0.
        EXPECT_EQ(DecimalsEdits.count(), 0);
        // Other screens learn of it and format with it at once.
        EXPECT_EQ(Changes.count(), 1);
        // Asks the service the screen was given rather than the stored record, so a currency that
        // was saved but not applied in the running program fails here.
        EXPECT_EQ(Locale->currency_code(), QString::fromLatin1(Case.Currency));
        close_screen();
    }
}

TEST_F(SettingsCards, NoPutsThePickerBackWithoutAskingTwice) {
    SettingsScreen* Screen = make_screen();
    const QByteArray Stored = config_bytes();
    // The fixture returns this as the result of every dialog; until now it was Yes.
    Answer = QMessageBox::No;
    currency_combo(*Screen)->set_current_value(pair("IN", "INR"));
    // Putting the picker back is itself a change of its value. Were it treated as a new choice, a
    // second question would be recorded here.
    EXPECT_EQ(Asked.size(), 1);
    EXPECT_EQ(currency_combo(*Screen)->current_value(), pair("US", "USD"));
    EXPECT_EQ(config_bytes(), Stored);

    // The row already stored asks nothing.
    SettingsScreenProbe::on_currency_changed(*Screen, pair("US", "USD"));
    // An empty value means that no row is chosen. It is passed straight to the handler, which must
    // neither ask nor save.
    SettingsScreenProbe::on_currency_changed(*Screen, QVariant());
    EXPECT_EQ(Asked.size(), 1);
    EXPECT_EQ(config_bytes(), Stored);
}

TEST_F(SettingsCards, TheSourceNoteNamesWhereTheRegionCameFrom) {
    const struct {
        // The source decides the wording, not the territory: the same KE gets the long note naming
        // it when detected, and only the short one when the user chose it. India is named in full
        // while KE appears as its code.
        QString Source;
        QString Territory;
        QString Currency;
        QString Note;
    } Cases[] = {
        {QStringLiteral("detected"), QStringLiteral("IN"), QStringLiteral("INR"),
         QStringLiteral("Set to India from your connection when you first opened Tallowmere. Change it here if that "
                        "is wrong \u2014 it also decides which registrations your Profile asks for.")},
        {QStringLiteral("detected"), QStringLiteral("KE"), QStringLiteral("KES"),
         QStringLiteral("Set to KE from your connection when you first opened Tallowmere. Change it here if that is "
                        "wrong \u2014 it also decides which registrations your Profile asks for.")},
        {QStringLiteral("user"), QStringLiteral("KE"), QStringLiteral("KES"),
         QStringLiteral("This also decides which registrations your Profile asks for.")},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Source.toStdString() + Case.Territory.toStdString());
        store([&Case](AppConfig& Config) {
            Config.region_source = Case.Source;
            Config.currency_territory = Case.Territory;
            Config.currency_code = Case.Currency;
        });
        EXPECT_EQ(region_source_label(*make_screen())->text(), Case.Note);
        close_screen();
    }
}

TEST_F(SettingsCards, ChoosingACountrySetsItsFormatsAndTheNoteAtOnceAndEachCanStillBeChanged) {
    SettingsScreen* Screen = make_screen();
    ASSERT_TRUE(region_source_label(*Screen)->text().startsWith(QStringLiteral("Not detected yet")));
    // One choice brings the grouping, date order and fiscal year along with the currency, and the
    // expectations below read all of them from the screen before looking at the stored record.
    currency_combo(*Screen)->set_current_value(pair("IN", "INR"));
    EXPECT_EQ(region_source_label(*Screen)->text(),
              QStringLiteral("This also decides which registrations your Profile asks for."));
    EXPECT_EQ(number_format_combo(*Screen)->currentData(), QStringLiteral("INDIAN"));
    EXPECT_EQ(date_format_combo(*Screen)->currentData(), QStringLiteral("DMY"));
    EXPECT_EQ(fiscal_year_combo(*Screen)->currentText(), QStringLiteral("April"));
    // Indian grouping takes the last three digits and then pairs, so 1234567.89 becomes
    // 12,34,567.89. The sample date is 4 March 2026, which turns from 03/04/2026 into 04/03/2026
    // with the day first.
    EXPECT_EQ(region_preview_label(*Screen)->text(), QStringLiteral("\u20b912,34,567.89 \u00b7 04/03/2026"));
    EXPECT_EQ(symbol_position_combo(*Screen)->itemText(0), QStringLiteral("Before amount (\u20b91,00,000.00)"));
    AppConfig Stored = AppConfig::load();
    EXPECT_EQ(Stored.number_format.value(), QStringLiteral("INDIAN"));
    EXPECT_EQ(Stored.date_format.value(), QStringLiteral("DMY"));
    EXPECT_EQ(Stored.fiscal_year_start_month.value(), 4);
    EXPECT_EQ(Stored.region_source.value(), QStringLiteral("user"));

    // Each format is still the person's to change.
    number_format_combo(*Screen)->setCurrentData(QStringLiteral("US"));
    date_format_combo(*Screen)->setCurrentData(QStringLiteral("ISO"));
    // The data of an entry is its month number, while its index counts from zero. findData(1)
    // therefore finds January, where index 1 would be February.
    fiscal_year_combo(*Screen)->setCurrentIndex(fiscal_year_combo(*Screen)->findData(1));
    // Stored is a copy taken at the time of loading, so it has to be loaded again to see the later
    // changes.
    Stored = AppConfig::load();
    EXPECT_EQ(Stored.number_format.value(), QStringLiteral("US"));
    EXPECT_EQ(Stored.date_format.value(), QStringLiteral("ISO"));
    EXPECT_EQ(Stored.fiscal_year_start_month.value(), 1);
    // Changing the formats afterwards must leave the chosen country's currency as it is.
    EXPECT_EQ(Stored.currency_code.value(), QStringLiteral("INR"));
    Screen->show();
    EXPECT_EQ(number_format_combo(*Screen)->currentData(), QStringLiteral("US"));
}

TEST_F(SettingsCards, ThePreviewFollowsFormatsButNotPaperUnitOrFiscalYear) {
    // December is the last month, the upper end of the range, and must still find its entry.
    store([](AppConfig& Config) { Config.fiscal_year_start_month = 12; });
    SettingsScreen* Screen = make_screen();
    EXPECT_EQ(fiscal_year_combo(*Screen)->currentText(), QStringLiteral("December"));
    const QString Preview = region_preview_label(*Screen)->text();
    const QString Example = show_code_checkbox(*Screen)->text();

    // Index 3 is the fourth entry, April, and is stored as month 4.
    fiscal_year_combo(*Screen)->setCurrentIndex(3);
    AppConfig Stored = AppConfig::load();
    EXPECT_EQ(Stored.fiscal_year_start_month.value(), 4);
    EXPECT_EQ(region_preview_label(*Screen)->text(), Preview);
    EXPECT_EQ(show_code_checkbox(*Screen)->text(), Example);

    // The third button is ISO, year first. The check box's example holds an amount but no date, so
    // only the preview changes.
    QTest::mouseClick(date_format_combo(*Screen)->buttons().at(2), Qt::LeftButton);
    EXPECT_EQ(region_preview_label(*Screen)->text(), QStringLiteral("$1,234,567.89 \u00b7 2026-03-04"));
    EXPECT_EQ(show_code_checkbox(*Screen)->text(), Example);

    // The second button is EU, with dots between groups and a comma before the decimals. Both
    // texts hold an amount, so both change.
    QTest::mouseClick(number_format_combo(*Screen)->buttons().at(1), Qt::LeftButton);
    EXPECT_EQ(region_preview_label(*Screen)->text(), QStringLiteral("$1.234.567,89 \u00b7 2026-03-04"));
    EXPECT_EQ(show_code_checkbox(*Screen)->text(),
              QStringLiteral("Show currency code alongside symbol (e.g. $100.000,00 USD)"));

    QTest::mouseClick(symbol_position_combo(*Screen)->buttons().at(1), Qt::LeftButton);
    decimals_spin(*Screen)->setValue(0);
    show_code_checkbox(*Screen)->setChecked(true);
    // With no decimals the amount is rounded, not cut off: 1,234,567.89 becomes 1.234.568. The
    // symbol and then the code follow it.
    EXPECT_EQ(region_preview_label(*Screen)->text(), QStringLiteral("1.234.568 $ USD \u00b7 2026-03-04"));
    Stored = AppConfig::load();
    EXPECT_EQ(Stored.currency_symbol_position.value(), QStringLiteral("after"));
    EXPECT_EQ(Stored.currency_decimals.value(), 0);
    EXPECT_TRUE(Stored.currency_show_code.value());
    // This record was loaded after the last of the changes, so it also shows that each save kept
    // what the earlier ones had stored.
    EXPECT_EQ(Stored.number_format.value(), QStringLiteral("EU"));
    EXPECT_EQ(Stored.date_format.value(), QStringLiteral("ISO"));
}

TEST_F(SettingsCards, OtherCopiesSettingsSurviveChangesMadeHere) {
    SettingsScreen* Screen = make_screen();
    // The permission set-up and the proposal maker save their own copies meanwhile.
    store([](AppConfig& Config) { Config.has_completed_permission_setup = true; });
    // The screen read its settings before these two saves. If it wrote that older copy back whole,
    // both flags would be lost with its next change.
    store([](AppConfig& Config) { Config.proposal_regenerate_warning_dismissed = true; });

    currency_combo(*Screen)->set_current_value(pair("IN", "INR"));
    QTest::mouseClick(date_format_combo(*Screen)->buttons().at(0), Qt::LeftButton);
    ai_enable_checkbox(*Screen)->setChecked(false);

    const AppConfig Stored = AppConfig::load();
    EXPECT_TRUE(Stored.has_completed_permission_setup.value());
    EXPECT_TRUE(Stored.proposal_regenerate_warning_dismissed.value());
    EXPECT_EQ(Stored.currency_code.value(), QStringLiteral("INR"));
    EXPECT_EQ(Stored.date_format.value(), QStringLiteral("DMY"));
    EXPECT_FALSE(Stored.use_slm.value());
    // The screen's own record must have taken in the flag as well, not just the file; otherwise a
    // later save from it could still undo the other copy's change.
    EXPECT_TRUE(SettingsScreenProbe::config(*Screen).has_completed_permission_setup.value());
}

// ---- About -----------------------------------------------------------------------------------

TEST_F(SettingsCards, ContactRowsAreLinksWithTheirAddressesAndNames) {
    SettingsScreen* Screen = make_screen();
    const QList<QLabel*> Rows = about_us_card(*Screen)->findChildren<QLabel*>();
    // Finds a row by the bold name its text starts with, and returns null if there is none, which
    // the loop below asserts against before using the label.
    const auto Row = [&Rows](const QString& Name) -> QLabel* {
        for (QLabel* Label : Rows) {
            if (Label->text().startsWith(QStringLiteral("<b>") + Name + QStringLiteral(":</b>"))) {
                return Label;
            }
        }
        return nullptr;
    };
    const struct {
        QString Name;
        QString Href;
        QString Accessible;
    } Cases[] = {
        {QStringLiteral("Website"), QString::fromUtf8(CONTACT_PAGE_URL),
         QStringLiteral("Open the contact page: tallowmere.org/contact")},
        {QStringLiteral("Email"), QStringLiteral("mailto:") + QString::fromUtf8(SUPPORT_EMAIL),
         QStringLiteral("Write an email: ") + QString::fromUtf8(SUPPORT_EMAIL)},
        {QStringLiteral("Phone"), QStringLiteral("tel:+442079460321"),
         QStringLiteral("Call: ") + QString::fromUtf8(SUPPORT_PHONE)},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name.toStdString());
        QLabel* Label = Row(Case.Name);
        ASSERT_NE(Label, nullptr);
        // The closing quote is part of the search, so a longer address that merely begins with the
        // expected one does not pass.
        EXPECT_TRUE(Label->text().contains(QStringLiteral("href=\"") + Case.Href + QStringLiteral("\"")));
        EXPECT_EQ(Label->toolTip(), Case.Href);
        EXPECT_EQ(Label->accessibleName(), Case.Accessible);
        // With this set the label opens the link itself when clicked, and no slot has to be
        // connected for it.
        EXPECT_TRUE(Label->openExternalLinks());
        EXPECT_EQ(Label->textFormat(), Qt::RichText);
    }
    const QString Intro = QString::fromUtf8(APP_NAME) + QStringLiteral(" is made by ") +
                          QString::fromUtf8(VENDOR_NAME) + QStringLiteral(".");
    EXPECT_TRUE(
        std::any_of(Rows.begin(), Rows.end(), [&Intro](const QLabel* Label) { return Label->text() == Intro; }));
}

TEST_F(SettingsCards, InformationRowsEscapeTheirValues) {
    // The label comes back as a bare pointer without a parent, so the test takes ownership of it
    // here.
    std::unique_ptr<QLabel> Row(
        SettingsScreenProbe::info_label(QStringLiteral("Data folder"), QStringLiteral("/a&b/<c>")));
    // The label's text is markup, in which an unescaped <c> would be read as a tag and disappear
    // from the path shown.
    EXPECT_EQ(Row->text(), QStringLiteral("<b>Data folder:</b> /a&amp;b/&lt;c&gt;"));
    EXPECT_EQ(Row->textInteractionFlags(), Qt::TextSelectableByMouse);
}

TEST_F(SettingsCards, OpenDataFolderMakesADeletedFolderAgainPrivatelyAndOpensIt) {
    SettingsScreen* Screen = make_screen();
    const QStringList Buttons = [Screen] {
        QStringList Texts;
        for (const QPushButton* Button : about_card(*Screen)->findChildren<QPushButton*>()) {
            Texts.append(Button->text());
        }
        return Texts;
    }();
    // No permission set-up to run again on this system.
    EXPECT_EQ(Buttons, QStringList{QStringLiteral("Open Data Folder")});

    // The folder goes only after the screen has been built, so it is the click that has to make it
    // again.
    ASSERT_TRUE(QDir(data_dir_path()).removeRecursively());
    UrlCatcher Files(QStringLiteral("file"));
    QTest::mouseClick(card_button(about_card(*Screen), QStringLiteral("Open Data Folder")), Qt::LeftButton);
    ASSERT_EQ(Files.Urls.size(), 1);
    EXPECT_EQ(Files.Urls.at(0), QUrl::fromLocalFile(data_dir_path()));
    // Created after the click, so that it describes the new folder and not the deleted one.
    const QFileInfo Folder(data_dir_path());
    EXPECT_TRUE(Folder.isDir());
    // Keeps only the read and enter bits of group and others, and expects none to be left. A
    // folder with mode 0755 would fail, one with 0700 passes.
    EXPECT_EQ(Folder.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeGroup | QFile::ExeOther),
              QFile::Permissions());
}

// Every page prints on A4 and every length is in centimetres: the paper and unit choices say
// so and take no click, whatever an older version stored.
TEST_F(SettingsCards, ThePaperSizeAndUnitShowWhatThePagesUse) {
    // Both stored values differ from what the pages use, so a card that simply showed the record
    // would fail below.
    store([](AppConfig& Config) {
        Config.paper_size = QStringLiteral("Letter");
        Config.measurement_unit = QStringLiteral("inch");
    });
    SettingsScreen* Screen = make_screen();
    struct Case {
        const char* Field;
        const char* NoteName;
        QString Shown;
        QString Note;
    };
    const Case Cases[] = {
        {"PaperSizeCombo", "PaperSizeNote", QStringLiteral("A4"), QStringLiteral("Not used for printing")},
        {"MeasurementUnitCombo", "MeasurementUnitNote", QStringLiteral("cm"), QStringLiteral("centimeters")},
    };
    for (const Case& Each : Cases) {
        SCOPED_TRACE(Each.Field);
        // The fields and their notes are found by object name, so these names must stay the same
        // as the ones the screen sets.
        auto* Field = Screen->findChild<ChoiceField*>(QString::fromLatin1(Each.Field));
        ASSERT_NE(Field, nullptr);
        EXPECT_FALSE(Field->isEnabled());
        EXPECT_EQ(Field->currentData(), Each.Shown);
        EXPECT_EQ(Field->toolTip(), QStringLiteral("Not available yet"));
        auto* Note = Screen->findChild<QLabel*>(QString::fromLatin1(Each.NoteName));
        ASSERT_NE(Note, nullptr);
        EXPECT_TRUE(Note->text().contains(Each.Note)) << Note->text().toStdString();
        QTest::mouseClick(Field->buttons().at(0), Qt::LeftButton);
        // Both buttons are clicked, since one of them is already the current choice and a click on
        // it alone would change nothing even if the field took clicks.
        QTest::mouseClick(Field->buttons().at(1), Qt::LeftButton);
        EXPECT_EQ(Field->currentData(), Each.Shown);
    }
}
