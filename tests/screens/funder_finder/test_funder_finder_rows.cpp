// The Funders list as a person reads it: cards, filter, order, count line, links, the
// Call Intake button's states and the status line's sentences.
#include <QComboBox>
#include <QLineEdit>

#include "desktop/look/theme.h"
#include "tests/screens/funder_finder/funder_finder_test.h"
#include "widgets/elided_label.h"

namespace {

using FunderFinderRows = FunderFinderTest;

// Takes the catalogue record of a fund and overwrites the named members. A key the record does not
// have is skipped without notice and not added, so a misspelt key leaves the row unchanged. If
// Values holds a key twice, the later value wins.
FundIntake intake(const FundCall& Fund, const QList<std::pair<QString, JsonValue>>& Values = {}) {
    JsonValue Record = catalog_record(Fund);
    // Works on a copy of the members, from which a new record is built at the end, so the fund
    // passed in stays as it was.
    JsonValue::Object Members = Record.members();
    for (const auto& [Key, Value] : Values) {
        for (auto& Member : Members) {
            if (Member.first == Key) {
                Member.second = Value;
            }
        }
    }
    return FundIntake(Fund, JsonValue(Members), std::nullopt, false);
}

TEST(DetailLabel, WordsOfTheLastSegmentElseTheHostElseTheAddress) {
    // 1 + 41 + 1 = 43 characters, one more than a label may have. It is cut to 39 characters and
    // an ellipsis, 40 in all, while the 42 characters of Long42 stay whole.
    const QString Long43 = QStringLiteral("a") + QString(41, QLatin1Char('b')) + QStringLiteral("c");
    const QString Long42 = QString(42, QLatin1Char('x'));
    // The segment of 38 x and "-y-zzzz" has 45 characters, so it is cut. The first 39 are the 38 x
    // and the blank made from the dash; that blank is trimmed before the ellipsis is added, which
    // leaves no gap in front of it.
    const struct {
        QString Url;
        QString Label;
    } Cases[] = {
        {"https://funds.example.org/calls/open-call_2026", "open call 2026"},
        {"https://funds.example.org/calls/open-call_2026/", "open call 2026"},
        {"https://funds.example.org/calls/open-call?page=2#apply", "open call"},
        {"https://funds.example.org/arts-&-culture", "arts & culture"},
        {"https://funds.example.org/" + Long42, Long42},
        {"https://funds.example.org/" + Long43, Long43.left(39) + QChar(0x2026)},
        {"https://funds.example.org/" + QString(38, 'x') + "-y-zzzz", QString(38, 'x') + QChar(0x2026)},
        {"https://WWW.Example.ORG/", "Example.ORG"},
        {"https://www.example.org", "example.org"},
        {"https://funds.example.org/a%20b", "a%20b"},
        {"", ""},
        {"mailto:", "mailto:"},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(detail_label(Case.Url), Case.Label) << Case.Url.toStdString();
    }
}

// Accepts https in any letter case and nothing else: plain http, other schemes, an address without
// a scheme and an empty one are all refused.
TEST(CallLinks, OnlyHttpsOpens) {
    const QList<std::pair<QString, bool>> Cases = {
        {"https://funds.example.org/call", true}, {"HTTPS://funds.example.org/call", true},
        {"http://funds.example.org/call", false}, {"ftp://funds.example.org/call", false},
        {"funds.example.org/call", false},        {"", false},
        {"javascript:alert(1)", false},
    };
    for (const auto& [Url, IsOpened] : Cases) {
        EXPECT_EQ(funder_finder::_is_http_url(Url), IsOpened) << Url.toStdString();
    }
}

// Builds the three text lines of a card directly from rows, without showing the screen, so every
// date and length is under the test's control.
TEST_F(FunderFinderRows, TitleWhoAndPreviewLines) {
    FunderFinderScreen& Made = make_screen();
    const FundCall Fund = fund_row(QStringLiteral("f"), QStringLiteral("Water Fund"), {QStringLiteral("IN")});
    const JsonValue None{QString()};
    // The opening date comes first in the title. Without one the listing date takes its place, and
    // the word changes from Opened to Listed. A value that is not a date, such as "soon" or
    // "rolling", is shown as a dash, like a missing one.
    const struct {
        FundIntake Row;
        QString Title;
    } Titles[] = {
        {intake(Fund, {{"opened_on", None}, {"deadline", None}}), "Water Fund - Opened \u2014 - Apply by \u2014"},
        {intake(Fund, {{"opened_on", None}, {"listed_on", JsonValue("2026-03-04")}, {"deadline", None}}),
         "Water Fund - Listed 4 Mar 2026 - Apply by \u2014"},
        {intake(Fund, {{"opened_on", JsonValue("2026-03-01")},
                       {"listed_on", JsonValue("2026-03-04")},
                       {"deadline", JsonValue("2026-12-14")}}),
         "Water Fund - Opened 1 Mar 2026 - Apply by 14 Dec 2026"},
        {intake(Fund, {{"opened_on", JsonValue("soon")}, {"deadline", JsonValue("rolling")}}),
         "Water Fund - Opened \u2014 - Apply by \u2014"},
    };
    for (const auto& Case : Titles) {
        EXPECT_EQ(FunderFinderProbe::title_line(Made, Case.Row), Case.Title);
    }

    // A kind without a label of its own is shown as it stands, so "prize" stays in lower case
    // where "grant" becomes "Grant". An empty funder name drops out together with its separator.
    FundCall Unknown = Fund;
    Unknown.Kind = QStringLiteral("prize");
    Unknown.FunderName.clear();
    FundCall Listed = Fund;
    Listed.SourceName = QStringLiteral("Open Calls Weekly");
    // The parts are joined by middle dots. The duration is trimmed first, so "  2 years " ends the
    // line as "2 years".
    EXPECT_EQ(FunderFinderProbe::who_line(Made, intake(Fund, {{"duration", JsonValue("  2 years ")}})),
              "Grant \u00B7 Asha Trust \u00B7 2 years");
    EXPECT_EQ(FunderFinderProbe::who_line(Made, intake(Unknown)), "prize");
    EXPECT_EQ(FunderFinderProbe::who_line(Made, intake(Listed)),
              "Grant \u00B7 Asha Trust \u00B7 via Open Calls Weekly");

    // A preview may have 320 characters. Exact has just that many and stays whole.
    const QString Exact(320, QLatin1Char('d'));
    // 316 + 3 + 2 = 321 characters, one too many. The cut falls among the three blanks, which are
    // then trimmed, so 316 letters and the ellipsis remain.
    const QString Over = QString(316, QLatin1Char('d')) + QStringLiteral("   ee");
    EXPECT_EQ(FunderFinderProbe::preview(Made, intake(Fund, {{"description", JsonValue(Exact)}})), Exact);
    EXPECT_EQ(FunderFinderProbe::preview(Made, intake(Fund, {{"description", JsonValue(Over)}})),
              QString(316, QLatin1Char('d')) + QChar(0x2026));
    // With an empty description in the record, the fund's own summary is shown instead.
    EXPECT_EQ(FunderFinderProbe::preview(Made, intake(Fund, {{"description", JsonValue(QString())}})), Fund.Summary);
}

TEST_F(FunderFinderRows, CardButtonsFollowTheRowAndTheAddress) {
    FunderFinderScreen& Made = make_screen();
    FundCall Fund = fund_row(QStringLiteral("f"), QStringLiteral("Water Fund"), {QStringLiteral("IN")},
                             QStringLiteral("grant"), QStringLiteral("https://funds.example.org/arts-&-culture"));
    FundIntake Row = intake(Fund);
    // Builds a new card for the given row and returns its website button and its intake button, in
    // that order.
    const auto buttons = [&](const FundIntake& Given) {
        QFrame* Card = FunderFinderProbe::make_row(Made, Given);
        // Made becomes the owner of the card, so the returned buttons stay valid after the lambda
        // ends and are deleted along with the screen.
        Card->setParent(&Made);
        QPushButton* Link = nullptr;
        QPushButton* Intake = nullptr;
        // Buttons are told apart by their FunderAction property: "website" is the link, and any
        // other value is taken as the intake button.
        for (QPushButton* Button : Card->findChildren<QPushButton*>()) {
            (Button->property("FunderAction") == QStringLiteral("website") ? Link : Intake) = Button;
        }
        return std::pair(Link, Intake);
    };

    auto [Link, Intake] = buttons(Row);
    // The ampersand is doubled because Qt reads a single one in button text as the mark of a
    // shortcut key. On screen it appears as one.
    EXPECT_EQ(Link->text(), "arts && culture \u2197");
    EXPECT_EQ(Link->accessibleName(), "Open Water Fund details");
    EXPECT_EQ(Link->toolTip(), Fund.DetailUrl);
    ASSERT_TRUE(Link->isEnabled());
    Link->click();
    EXPECT_EQ(*Opened, QStringList{Fund.DetailUrl});

    // A call id outranks reading: with id 7 the button opens that call whether or not a read is
    // running. The button is disabled in just one state, a row being read that has no call yet.
    const struct {
        std::optional<qint64> CallId;
        bool IsReading;
        QString Text;
        bool IsEnabled;
        QString Name;
    } States[] = {
        {std::nullopt, false, "Add to Call Intake", true, "Add Water Fund to Call Intake"},
        {std::nullopt, true, "Reading\u2026", false, "Reading Water Fund\u2026"},
        {7, true, "Open in Call Intake", true, "Open Water Fund in Call Intake"},
        {7, false, "Open in Call Intake", true, "Open Water Fund in Call Intake"},
    };
    for (const auto& State : States) {
        Row.GrantCallId = State.CallId;
        Row.IsReading = State.IsReading;
        QPushButton* Button = buttons(Row).second;
        EXPECT_EQ(Button->text(), State.Text);
        EXPECT_EQ(Button->isEnabled(), State.IsEnabled);
        EXPECT_EQ(Button->accessibleName(), State.Name);
    }

    // A plain-http or schemeless address from a listing never opens.
    for (const QString& Url : {QStringLiteral("http://funds.example.org/call"), QString()}) {
        Fund.DetailUrl = Url;
        QPushButton* Plain = buttons(intake(Fund)).first;
        EXPECT_FALSE(Plain->isEnabled());
        // Calls the click handler directly, past the disabled button. The handler has to check the
        // address for itself and not rely on the button's state.
        FunderFinderProbe::on_website_clicked(Made, Url);
    }
    // The one entry is from the click further up, so neither of the two refused addresses was
    // opened.
    EXPECT_EQ(Opened->size(), 1);
}

// The filter is trimmed and compared without regard to case, and it looks beyond the title: "asha
// trust" is the funder's name. A filter of blanks counts as none, which is why its count reads "4
// funds" while a real filter that matches everything reads "4 of 4 funds".
TEST_F(FunderFinderRows, FilterFoldsCaseAndCountsWhatItShows) {
    show_screen();
    ASSERT_EQ(card_ids(), (QStringList{"in-water", "in-street", "in-labs", "world-arts"}));
    EXPECT_EQ(count_label(*Screen)->text(), "4 funds");
    const struct {
        QString Filter;
        QStringList Ids;
        QString Count;
    } Cases[] = {
        {"STRASSE", {"in-street"}, "1 of 4 funds"},
        {"  GRANT  ", {"in-water"}, "1 of 4 funds"},
        {"asha trust", {"in-water", "in-street", "in-labs", "world-arts"}, "4 of 4 funds"},
        {"   ", {"in-water", "in-street", "in-labs", "world-arts"}, "4 funds"},
        {"Nothing Like It", {}, "0 of 4 funds"},
    };
    for (const auto& Case : Cases) {
        filter_input(*Screen)->setText(Case.Filter);
        EXPECT_EQ(card_ids(), Case.Ids) << Case.Filter.toStdString();
        EXPECT_EQ(count_label(*Screen)->text(), Case.Count) << Case.Filter.toStdString();
    }
    // When nothing matches, a message label takes the place of the cards, quoting the filter with
    // its capitals as typed.
    auto* Message = qobject_cast<QLabel*>(list_layout(*Screen)->itemAt(0)->widget());
    ASSERT_NE(Message, nullptr);
    EXPECT_EQ(Message->text(), "No funds match \"Nothing Like It\".");
    EXPECT_EQ(Message->textFormat(), Qt::PlainText);
    // The message and the stretch that closes the list.
    EXPECT_EQ(list_layout(*Screen)->count(), 2);

    FunderFinderProbe::clear_rows(*Screen);
    // Clearing removes cards and messages but must leave the closing stretch in place, as it keeps
    // the rows at the top.
    EXPECT_EQ(list_layout(*Screen)->count(), 1);
    EXPECT_NE(list_layout(*Screen)->itemAt(0)->spacerItem(), nullptr);
}

// Choosing All empties the filter as well as changing the order, while choosing the deadline order
// leaves the filter as it was.
TEST_F(FunderFinderRows, AllShowsEveryFundAToZAndOtherOrdersKeepTheFilter) {
    show_screen();
    filter_input(*Screen)->setText(QStringLiteral("fund"));
    // Looked up by the stored sort key and not by position, so entries can be moved or reworded
    // without breaking the test.
    sort_combo(*Screen)->setCurrentIndex(sort_combo(*Screen)->findData(SORT_DEADLINE));
    EXPECT_EQ(filter_input(*Screen)->text(), "fund");
    EXPECT_EQ(card_ids(), (QStringList{"in-street", "in-water"}));

    sort_combo(*Screen)->setCurrentIndex(sort_combo(*Screen)->findData(SORT_ALL));
    EXPECT_TRUE(filter_input(*Screen)->text().isEmpty());
    EXPECT_EQ(card_ids(), (QStringList{"world-arts", "in-labs", "in-street", "in-water"}));
    EXPECT_EQ(count_label(*Screen)->text(), "4 funds");

    // Every second card takes the soft accent fill, counted over what is shown.
    QList<bool> IsSoft;
    // The last item of the layout is the stretch, which has no widget to ask for a style sheet.
    // With 4 cards the count is 5, so Index runs from 0 to 3.
    for (int Index = 0; Index + 1 < list_layout(*Screen)->count(); ++Index) {
        IsSoft.append(list_layout(*Screen)->itemAt(Index)->widget()->styleSheet().startsWith(
            QStringLiteral("#FundRow{background:") + COLORS["accent_soft"]));
    }
    // The first card is plain and the second is soft. Counting over the shown cards keeps the
    // pattern even after a filter or another order.
    EXPECT_EQ(IsSoft, (QList<bool>{false, true, false, true}));
}

// Sets the screen's fields directly and checks the sentences built from them, first with funds in
// the list and then without.
TEST_F(FunderFinderRows, StatusSentenceNamesCountCountrySourceAndNotes) {
    FunderFinderScreen& Made = make_screen();
    const FundCall Fund = fund_row(QStringLiteral("f"), QStringLiteral("Water Fund"), {QStringLiteral("KE")});
    const ResolvedCountry Kenya{QStringLiteral("Kenya"), QStringLiteral("KE"), SOURCE_PROFILE, false};
    const ResolvedCountry India{QStringLiteral("India"), QStringLiteral("IN"), SOURCE_NETWORK, false};
    // The last member marks a country taken from Settings because the location could not be read;
    // it adds the sentence that explains this.
    const ResolvedCountry Fallback{QStringLiteral("Kenya"), QStringLiteral("KE"), SOURCE_SETTINGS, true};

    FunderFinderProbe::rows(Made) = {intake(Fund)};
    EXPECT_EQ(FunderFinderProbe::status_sentence(Made, Kenya),
              "1 open fund for Kenya, from your organisation profile.");
    FunderFinderProbe::rows(Made) = QList<FundIntake>(12, intake(Fund));
    EXPECT_EQ(FunderFinderProbe::status_sentence(Made, India),
              "12 open funds for India, from this computer's location.");

    // The parts follow a fixed order: the count, the fallback, the listings, the new tabs and the
    // read note. While a read runs, "Looking for more open funds" takes the place of the feed
    // note, so the note set here is absent from the first sentence and appears in the second, once
    // loading is false.
    FunderFinderProbe::rows(Made) = {intake(Fund), intake(Fund)};
    FunderFinderProbe::feed_note(Made) = QStringLiteral("Some fund listings could not be read this time.");
    FunderFinderProbe::is_loading_feed(Made) = true;
    FunderFinderProbe::created_ids(Made) = {3, 4};
    FunderFinderProbe::read_note(Made) = QStringLiteral(
        "The call page for Water Fund could not be read, so the draft uses the listing "
        "text.");
    EXPECT_EQ(FunderFinderProbe::status_sentence(Made, Fallback),
              "2 open funds for Kenya, from Settings. This computer's location could not be read, so the region in "
              "Settings was used. Looking for more open funds online\u2026 2 new Call Intake tabs were added. The "
              "call page for Water Fund could not be read, so the draft uses the listing text.");
    FunderFinderProbe::is_loading_feed(Made) = false;
    // One id checks the singular, "1 new Call Intake tab was added", against the two ids above.
    FunderFinderProbe::created_ids(Made) = {3};
    FunderFinderProbe::read_note(Made).clear();
    EXPECT_EQ(FunderFinderProbe::status_sentence(Made, Kenya),
              "2 open funds for Kenya, from your organisation profile. Some fund listings could not be read this "
              "time. 1 new Call Intake tab was added.");

    // Three reasons for an empty list: no country at all, a name without a country code, and a
    // known country without funds. In the first two the user can do something about it, so the
    // Profile and Settings buttons are offered.
    const struct {
        ResolvedCountry Resolved;
        QString Text;
        bool IsProfileAction;
    } Empty[] = {
        {ResolvedCountry(),
         "Add a country to see open funds. Tallowmere uses the country on your Profile, then the region in Settings, "
         "then this computer's location.",
         true},
        {ResolvedCountry{QStringLiteral("Atlantis <b>"), QString(), SOURCE_PROFILE, false},
         "No funds are listed for Atlantis <b>. Use a country name Tallowmere recognises, such as India or Kenya, on "
         "the Profile screen.",
         true},
        {Kenya, "No open funds are listed for Kenya right now.", false},
    };
    for (const auto& Case : Empty) {
        FunderFinderProbe::resolved(Made) = Case.Resolved;
        // Draws one row and shows the header first, so that the render with no rows has something
        // to remove. Without this the checks below could pass on a list that had never been
        // filled.
        FunderFinderProbe::rows(Made) = {intake(Fund)};
        list_header(Made)->show();
        FunderFinderProbe::render_rows(Made);
        FunderFinderProbe::rows(Made).clear();
        FunderFinderProbe::render(Made);
        EXPECT_EQ(status_text(Made), Case.Text);
        // Made has not been shown, so isVisible() would be false for each of its children.
        // isVisibleTo() tells whether the button would appear if the screen did.
        EXPECT_EQ(open_profile_button(Made)->isVisibleTo(&Made), Case.IsProfileAction);
        EXPECT_EQ(open_settings_button(Made)->isVisibleTo(&Made), Case.IsProfileAction);
        EXPECT_TRUE(find_again_button(Made)->isEnabled());
        EXPECT_FALSE(list_header(Made)->isVisibleTo(&Made));
        EXPECT_TRUE(count_label(Made)->text().isEmpty());
        EXPECT_EQ(list_layout(Made)->count(), 1);
    }
    // Typed names never turn into markup.
    EXPECT_EQ(status_label(Made)->textFormat(), Qt::PlainText);
    EXPECT_EQ(count_label(Made)->textFormat(), Qt::PlainText);
}

// Goes through the full path of show_screen() and checks the title labels it made. Their text is
// set as plain text, since titles come from listings and must not be read as markup.
TEST_F(FunderFinderRows, ListedRowsCarryTheirTitleAsAccessibleName) {
    show_screen();
    const QList<ElidedLabel*> Titles = list_host(*Screen)->findChildren<ElidedLabel*>();
    ASSERT_FALSE(Titles.isEmpty());
    for (const ElidedLabel* Title : Titles) {
        EXPECT_EQ(Title->textFormat(), Qt::PlainText);
    }
    // text() keeps the full title even when the label draws it shortened, and the accessible name
    // must be that same full text.
    EXPECT_EQ(Titles.first()->accessibleName(), Titles.first()->text());
    // Compares the start alone, because the date that follows depends on the fixture's rows.
    EXPECT_TRUE(Titles.first()->text().startsWith(QStringLiteral("Water Fund - Opened ")));
    EXPECT_FALSE(open_profile_button(*Screen)->isVisibleTo(Screen.get()));
    EXPECT_TRUE(list_header(*Screen)->isVisibleTo(Screen.get()));
    EXPECT_EQ(status_text(*Screen), "4 open funds for India, from Settings.");
}

}  // namespace
