#include <gtest/gtest.h>
#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <memory>
#include <utility>

#include "widgets/interaction_polish.h"
#include "widgets/searchable_combo_box.h"

namespace {

struct PopupParts {
    QFrame* Popup = nullptr;
    QLineEdit* Search = nullptr;
    QListView* List = nullptr;
};

PopupParts popup_of(SearchableComboBox& Box) {
    PopupParts Parts;
    for (QFrame* Frame : Box.findChildren<QFrame*>()) {
        if (Frame->windowType() == Qt::Popup && Frame->findChild<QLineEdit*>() != nullptr) {
            Parts.Popup = Frame;
            Parts.Search = Frame->findChild<QLineEdit*>();
            Parts.List = Frame->findChild<QListView*>();
        }
    }
    return Parts;
}

QStringList shown_labels(const PopupParts& Parts) {
    QStringList Labels;
    const QAbstractItemModel* Model = Parts.List->model();
    for (int Row = 0; Row < Model->rowCount(); ++Row) {
        Labels.append(Model->index(Row, 0).data().toString());
    }
    return Labels;
}

QString highlighted_label(const PopupParts& Parts) {
    return Parts.List->currentIndex().data().toString();
}

// A box in a shown window, filled with a few rows of the currency kind.
class SearchableComboBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        _box = new SearchableComboBox(QStringLiteral("No matches for '{}'"), &_window);
        _box->setFixedWidth(200);
        _box->add_item(QStringLiteral("C\u00f4te d\u2019Ivoire [XOF]"), QStringLiteral("CI"),
                       QStringLiteral("F CFA \u00b7 West African CFA Franc"));
        _box->add_item(QStringLiteral("India [INR]"), QStringLiteral("IN"),
                       QStringLiteral("\u20b9 \u00b7 Indian Rupee"), QStringLiteral("Indian Rupee"));
        _box->add_item(QStringLiteral("Norway [NOK]"), QStringLiteral("NO"), QStringLiteral("kr"));
        _box->add_item(QStringLiteral("\u00d8stfold"), QStringLiteral("OF"));
        _box->add_item(QStringLiteral("Denmark"), QStringLiteral("DK"));
        _window.resize(300, 60);
        _window.show();
        QApplication::setActiveWindow(&_window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&_window));
    }

    PopupParts open() {
        _box->showPopup();
        PopupParts Parts = popup_of(*_box);
        EXPECT_NE(Parts.Popup, nullptr);
        return Parts;
    }

    QWidget _window;
    SearchableComboBox* _box = nullptr;
};

const QString COTE = QStringLiteral("C\u00f4te d\u2019Ivoire [XOF]");
const QString INDIA = QStringLiteral("India [INR]");
const QString NORWAY = QStringLiteral("Norway [NOK]");
const QString OSTFOLD = QStringLiteral("\u00d8stfold");
const QString DENMARK = QStringLiteral("Denmark");

}  // namespace

TEST(NormalizeForSearch, FoldsCaseAndMarksButNoLetters) {
    const std::pair<QString, QString> Cases[] = {
        {QStringLiteral("C\u00f4te d\u2019Ivoire"), QStringLiteral("cote d\u2019ivoire")},
        {QStringLiteral("CO\u0302TE"), QStringLiteral("cote")},
        {QStringLiteral("\u00d8resund"), QStringLiteral("\u00f8resund")},
        {QStringLiteral("\u0141\u00f3d\u017a"), QStringLiteral("\u0142odz")},
        {QStringLiteral("Stra\u00dfe"), QStringLiteral("stra\u00dfe")},
        {QStringLiteral("\uff29\uff2e\uff32"), QStringLiteral("inr")},
        {QStringLiteral("\ufb01nance"), QStringLiteral("finance")},
        {QStringLiteral("d'Ivoire \u2019"), QStringLiteral("d'ivoire \u2019")},
        {QStringLiteral("\u0301\u0308"), QString()},
        {QStringLiteral("  Two  Words "), QStringLiteral("  two  words ")},
        // Final sigma at a word's end only; a lone capital sigma is no word end.
        {QStringLiteral("\u039f\u0394\u039f\u03a3 \u039a\u0391\u0399"),
         QStringLiteral("\u03bf\u03b4\u03bf\u03c2 \u03ba\u03b1\u03b9")},
        {QStringLiteral("\u039f\u0394\u038c\u03a3."), QStringLiteral("\u03bf\u03b4\u03bf\u03c2.")},
        {QStringLiteral("\u03a3\u0391"), QStringLiteral("\u03c3\u03b1")},
        {QStringLiteral("\u03a3"), QStringLiteral("\u03c3")},
        {QStringLiteral("\U0001D400"), QStringLiteral("a")},
    };
    for (const auto& [Text, Key] : Cases) {
        EXPECT_EQ(normalize_for_search(Text), Key) << Text.toStdString();
    }
}

// The bold run is cut from the label as shown, at the characters the match came from.
TEST(NormalizeForSearch, BoldRunFollowsTheLabelAsShown) {
    const struct {
        QString Label;
        QString Typed;
        QString Before;
        QString Matched;
        QString After;
    } Cases[] = {
        {QStringLiteral("C\u00f4te d\u2019Ivoire"), QStringLiteral("cote"), QString(), QStringLiteral("C\u00f4te"),
         QStringLiteral(" d\u2019Ivoire")},
        {QStringLiteral("C\u00f4te d\u2019Ivoire"), QStringLiteral("C\u00d4TE D"), QString(),
         QStringLiteral("C\u00f4te d"), QStringLiteral("\u2019Ivoire")},
        // A label with its own combining mark: the mark stays with its letter.
        {QStringLiteral("Co\u0302te"), QStringLiteral("co"), QString(), QStringLiteral("Co\u0302"),
         QStringLiteral("te")},
        // Half of a ligature matched: the whole ligature is bold, nothing after shifts.
        {QStringLiteral("Pro\ufb01t share"), QStringLiteral("it"), QStringLiteral("Pro"), QStringLiteral("\ufb01t"),
         QStringLiteral(" share")},
        {QStringLiteral("\uff29\uff2e\uff32 rate"), QStringLiteral("nr"), QStringLiteral("\uff29"),
         QStringLiteral("\uff2e\uff32"), QStringLiteral(" rate")},
        {QStringLiteral("Ivory Ivory"), QStringLiteral("ivo"), QString(), QStringLiteral("Ivo"),
         QStringLiteral("ry Ivory")},
        {QStringLiteral("Norway"), QStringLiteral("xyz"), QStringLiteral("Norway"), QString(), QString()},
        {QStringLiteral("Norway"), QString(), QStringLiteral("Norway"), QString(), QString()},
        {QStringLiteral("Norway"), QStringLiteral("\u0301"), QStringLiteral("Norway"), QString(), QString()},
    };
    for (const auto& Case : Cases) {
        const LabelMatchSplit Split = split_label_at_match(Case.Label, Case.Typed);
        EXPECT_EQ(Split.Before, Case.Before) << Case.Label.toStdString() << " / " << Case.Typed.toStdString();
        EXPECT_EQ(Split.Matched, Case.Matched) << Case.Label.toStdString() << " / " << Case.Typed.toStdString();
        EXPECT_EQ(Split.After, Case.After) << Case.Label.toStdString() << " / " << Case.Typed.toStdString();
    }
}

// Content 300 px wide, 12 px between label and secondary text.
TEST(NormalizeForSearch, SecondaryTextYieldsRoomToTheLabel) {
    const struct {
        const char* Name;
        int Label;
        int Secondary;
        int Room;
    } Cases[] = {
        {"both fit: full width", 100, 150, 150},
        {"exactly fit", 100, 188, 188},
        {"too long: the rest after the label", 100, 250, 188},
        {"long label: a third at least", 280, 250, 100},
        {"short secondary beside a long label keeps its width", 290, 60, 60},
        {"no secondary", 100, 0, 0},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(secondary_text_room(300, Case.Label, Case.Secondary), Case.Room) << Case.Name;
    }
}

TEST(SearchableComboBox, RowsValuesAndEmissions) {
    SearchableComboBox Box;
    EXPECT_FALSE(Box.isEditable());
    EXPECT_TRUE(Box.property(CUSTOM_DROPDOWN_POPUP_PROPERTY).toBool());
    EXPECT_FALSE(Box.current_value().isValid());
    Box.showPopup();
    EXPECT_EQ(popup_of(Box).Popup, nullptr) << "an empty box opens no popup";

    QSignalSpy Spy(&Box, &SearchableComboBox::CurrentValueChanged);
    using Pair = std::pair<QString, QString>;
    Box.add_item(QStringLiteral("India [INR]"), QVariant::fromValue(Pair{"IN", "INR"}),
                 QStringLiteral("\u20b9 \u00b7 Indian Rupee"), QStringLiteral("Indian Rupee"));
    ASSERT_EQ(Spy.count(), 1);
    EXPECT_EQ(Spy.at(0).at(0).value<Pair>(), (Pair{"IN", "INR"}));
    Box.add_item(QStringLiteral("Bhutan [INR]"), QVariant::fromValue(Pair{"BT", "INR"}));
    Box.add_item(QStringLiteral("Bhutan again"), QVariant::fromValue(Pair{"BT", "INR"}));
    EXPECT_EQ(Spy.count(), 1);
    EXPECT_EQ(Box.model()->index(0, 0).data(ROLE_SEARCH_TEXT).toString(),
              QStringLiteral("india [inr] \u20b9 \u00b7 indian rupee indian rupee"));
    EXPECT_EQ(Box.model()->index(1, 0).data(ROLE_SEARCH_TEXT).toString(), QStringLiteral("bhutan [inr]"));
    EXPECT_FALSE(Box.model()->index(0, 0).flags() & Qt::ItemIsEditable);

    const struct {
        const char* Name;
        QVariant Value;
        bool Found;
        int Current;
        int Emissions;
    } Cases[] = {
        {"the current row's value", QVariant::fromValue(Pair{"IN", "INR"}), true, 0, 0},
        {"an equal value, first row wins", QVariant::fromValue(Pair{"BT", "INR"}), true, 1, 1},
        {"no row holds it", QVariant::fromValue(Pair{"XX", "INR"}), false, 1, 0},
        {"no value", QVariant(), false, 1, 0},
    };
    for (const auto& Case : Cases) {
        Spy.clear();
        EXPECT_EQ(Box.set_current_value(Case.Value), Case.Found) << Case.Name;
        EXPECT_EQ(Box.currentIndex(), Case.Current) << Case.Name;
        EXPECT_EQ(Spy.count(), Case.Emissions) << Case.Name;
    }
    // Moving between rows of equal value still announces the move.
    Spy.clear();
    Box.setCurrentIndex(2);
    ASSERT_EQ(Spy.count(), 1);
    EXPECT_EQ(Spy.at(0).at(0).value<Pair>(), (Pair{"BT", "INR"}));
}

TEST_F(SearchableComboBoxTest, PopupSizeAndPlace) {
    const struct {
        int BoxWidth;
        int RowHeight;  // 0: the delegate's own minimum
        QSize Size;
    } Cases[] = {
        {200, 0, {320, 268}},
        {400, 0, {400, 268}},
        {200, 40, {320, 360}},
        {400, 40, {400, 360}},
    };
    for (const auto& Case : Cases) {
        _box->setFixedWidth(Case.BoxWidth);
        for (int Row = 0; Row < _box->count(); ++Row) {
            _box->model()->setData(_box->model()->index(Row, 0),
                                   Case.RowHeight > 0 ? QVariant(QSize(50, Case.RowHeight)) : QVariant(),
                                   Qt::SizeHintRole);
        }
        const PopupParts Parts = open();
        EXPECT_TRUE(Parts.Popup->isVisible());
        EXPECT_EQ(Parts.Popup->size(), Case.Size) << Case.BoxWidth << " / " << Case.RowHeight;
        // Below the box, left-aligned with it (the offscreen platform may shift a new
        // window by its pretend frame of 2 px).
        const QPoint Offset = Parts.Popup->pos() - _box->mapToGlobal(QPoint(0, _box->height()));
        EXPECT_LE(Offset.manhattanLength(), 4) << Offset.x() << ", " << Offset.y();
        QTest::keyClick(Parts.Search, Qt::Key_Escape);
        EXPECT_FALSE(Parts.Popup->isVisible());
    }
}

TEST_F(SearchableComboBoxTest, FilterIgnoresCaseAndMarksAndCountsBlanks) {
    const PopupParts Parts = open();
    EXPECT_EQ(Parts.Search->placeholderText(), QStringLiteral("Type to search\u2026"));
    EXPECT_TRUE(Parts.Search->hasFocus());
    const struct {
        QString Typed;
        QStringList Shown;
    } Cases[] = {
        {QStringLiteral("cote"), {COTE}},
        {QStringLiteral("C\u00d4TE"), {COTE}},
        {QStringLiteral("d\u2019"), {COTE}},
        {QStringLiteral("rupee"), {INDIA}},
        {QStringLiteral("[inr] \u20b9"), {INDIA}},
        {QStringLiteral("\uff29\uff2e\uff32"), {INDIA}},
        {QStringLiteral("\u0301"), {COTE, INDIA, NORWAY, OSTFOLD, DENMARK}},
        {QStringLiteral(" "), {COTE, INDIA, NORWAY}},
        {QStringLiteral("india "), {INDIA}},
        {QStringLiteral("ostfold"), {QStringLiteral("No matches for 'ostfold'")}},
        {QStringLiteral("d'"), {QStringLiteral("No matches for 'd''")}},
        {QStringLiteral("\u00f8st"), {OSTFOLD}},
    };
    for (const auto& Case : Cases) {
        Parts.Search->setText(Case.Typed);
        EXPECT_EQ(shown_labels(Parts), Case.Shown) << Case.Typed.toStdString();
        EXPECT_EQ(highlighted_label(Parts), Case.Shown.first()) << Case.Typed.toStdString();
    }
}

TEST_F(SearchableComboBoxTest, NoMatchRowIsOneInertRow) {
    QSignalSpy Spy(_box, &SearchableComboBox::CurrentValueChanged);
    const PopupParts Parts = open();
    auto* Model = qobject_cast<QStandardItemModel*>(_box->model());
    ASSERT_NE(Model, nullptr);
    for (int Round = 0; Round < 2; ++Round) {
        QTest::keyClicks(Parts.Search, QStringLiteral("xy"));
        EXPECT_EQ(shown_labels(Parts), QStringList{QStringLiteral("No matches for 'xy'")});
        QTest::keyClick(Parts.Search, Qt::Key_Z);
        EXPECT_EQ(shown_labels(Parts), QStringList{QStringLiteral("No matches for 'xyz'")});
        EXPECT_EQ(_box->model()->rowCount(), 6);
        // One item for the box's life, taken out of the model and put back, never remade:
        // a mark left on it in the first round is still there in the second.
        constexpr int MARK_ROLE = Qt::UserRole + 50;
        if (Round == 0) {
            Model->item(5)->setData(true, MARK_ROLE);
        }
        EXPECT_TRUE(Model->item(5)->data(MARK_ROLE).toBool());
        const QModelIndex NoMatch = Parts.List->model()->index(0, 0);
        EXPECT_FALSE(NoMatch.flags() & Qt::ItemIsEnabled);
        EXPECT_EQ(Parts.List->currentIndex(), NoMatch);

        // Enter, a click and the arrows pick nothing and leave it current.
        QTest::keyClick(Parts.Search, Qt::Key_Down);
        QTest::keyClick(Parts.Search, Qt::Key_Up);
        EXPECT_EQ(Parts.List->currentIndex(), NoMatch);
        QTest::keyClick(Parts.Search, Qt::Key_Return);
        QTest::mouseClick(Parts.List->viewport(), Qt::LeftButton, {}, Parts.List->visualRect(NoMatch).center());
        EXPECT_TRUE(Parts.Popup->isVisible());

        // Back to a text that matches: the row leaves the model, the matches return.
        QTest::keyClick(Parts.Search, Qt::Key_Backspace);
        QTest::keyClick(Parts.Search, Qt::Key_Backspace);
        QTest::keyClick(Parts.Search, Qt::Key_Backspace);
        EXPECT_EQ(_box->model()->rowCount(), 5);
        EXPECT_EQ(shown_labels(Parts).size(), 5);
        EXPECT_EQ(highlighted_label(Parts), COTE);
    }
    EXPECT_EQ(Spy.count(), 0);
    EXPECT_EQ(_box->currentText(), COTE);

    SearchableComboBox Other(QStringLiteral("No currency matches '{}'"));
    Other.add_item(QStringLiteral("India [INR]"), QStringLiteral("IN"));
    Other.showPopup();
    popup_of(Other).Search->setText(QStringLiteral("qq"));
    EXPECT_EQ(shown_labels(popup_of(Other)), QStringList{QStringLiteral("No currency matches 'qq'")});
}

TEST_F(SearchableComboBoxTest, KeysMoveCommitAndClose) {
    QSignalSpy Spy(_box, &SearchableComboBox::CurrentValueChanged);
    PopupParts Parts = open();
    EXPECT_EQ(highlighted_label(Parts), COTE);
    QTest::keyClick(Parts.Search, Qt::Key_Up);
    EXPECT_EQ(highlighted_label(Parts), COTE);
    for (int Press = 0; Press < 7; ++Press) {
        QTest::keyClick(Parts.Search, Qt::Key_Down);
    }
    EXPECT_EQ(highlighted_label(Parts), DENMARK);
    QTest::keyClick(Parts.Search, Qt::Key_Up);
    EXPECT_EQ(highlighted_label(Parts), OSTFOLD);
    EXPECT_TRUE(Parts.Search->hasFocus());

    // Escape closes without a pick.
    QTest::keyClick(Parts.Search, Qt::Key_Escape);
    EXPECT_FALSE(Parts.Popup->isVisible());
    EXPECT_EQ(_box->currentText(), COTE);
    EXPECT_EQ(Spy.count(), 0);

    // Filter, move down, Enter: one pick of the highlighted row, then closed.
    Parts = open();
    QTest::keyClicks(Parts.Search, QStringLiteral("a"));
    EXPECT_EQ(shown_labels(Parts), (QStringList{COTE, INDIA, NORWAY, DENMARK}));
    QTest::keyClick(Parts.Search, Qt::Key_Down);
    QTest::keyClick(Parts.Search, Qt::Key_Enter, Qt::ShiftModifier);
    EXPECT_FALSE(Parts.Popup->isVisible());
    EXPECT_EQ(_box->current_value().toString(), QStringLiteral("IN"));
    ASSERT_EQ(Spy.count(), 1);
    EXPECT_EQ(Spy.at(0).at(0).toString(), QStringLiteral("IN"));

    // Picking the current row again closes without a signal.
    Parts = open();
    EXPECT_EQ(highlighted_label(Parts), INDIA);
    QTest::keyClick(Parts.Search, Qt::Key_Return);
    EXPECT_FALSE(Parts.Popup->isVisible());
    EXPECT_EQ(Spy.count(), 1);

    // One click picks.
    Parts = open();
    const QModelIndex NorwayRow = Parts.List->model()->index(2, 0);
    QTest::mouseClick(Parts.List->viewport(), Qt::LeftButton, {}, Parts.List->visualRect(NorwayRow).center());
    EXPECT_FALSE(Parts.Popup->isVisible());
    EXPECT_EQ(_box->current_value().toString(), QStringLiteral("NO"));
    EXPECT_EQ(Spy.count(), 2);
}

TEST_F(SearchableComboBoxTest, ReopenedPopupStartsFresh) {
    _box->set_current_value(QStringLiteral("NO"));
    PopupParts Parts = open();
    QTest::keyClicks(Parts.Search, QStringLiteral("zz"));
    QTest::keyClick(Parts.Search, Qt::Key_Escape);
    EXPECT_EQ(_box->currentText(), NORWAY);

    const PopupParts Again = open();
    EXPECT_EQ(Again.Popup, Parts.Popup) << "built once";
    EXPECT_TRUE(Again.Search->text().isEmpty());
    EXPECT_EQ(shown_labels(Again).size(), 5);
    EXPECT_EQ(_box->model()->rowCount(), 5);
    EXPECT_EQ(highlighted_label(Again), NORWAY);
    EXPECT_TRUE(Again.Search->hasFocus());
}

TEST_F(SearchableComboBoxTest, KeyTypedInTheListStaysThere) {
    const PopupParts Parts = open();
    Parts.List->setFocus();
    QTest::keyClick(Parts.List, Qt::Key_D);
    QTest::keyClick(Parts.List, Qt::Key_Down);
    EXPECT_TRUE(Parts.Search->text().isEmpty());
    EXPECT_EQ(shown_labels(Parts).size(), 5);
    EXPECT_TRUE(Parts.Popup->isVisible());
}

TEST_F(SearchableComboBoxTest, AnExactNameRanksFirstThenNamesThatBeginWithTheText) {
    // Rows in the currency table's order: by name, so Bhutan comes before India.
    SearchableComboBox Box(QStringLiteral("No matches for '{}'"), &_window);
    const QString BHUTAN = QStringLiteral("Bhutan [INR]");
    const QString OCEAN = QStringLiteral("British Indian Ocean Territory [USD]");
    const QString INDONESIA = QStringLiteral("Indonesia [IDR]");
    Box.add_item(QStringLiteral("Austria [EUR]"), QStringLiteral("AT"), QStringLiteral("\u20ac \u00b7 Euro"));
    Box.add_item(BHUTAN, QStringLiteral("BT"), QStringLiteral("\u20b9 \u00b7 Indian Rupee"),
                 QStringLiteral("Indian Rupee"));
    Box.add_item(OCEAN, QStringLiteral("IO"), QStringLiteral("$ \u00b7 US Dollar"));
    Box.add_item(INDIA, QStringLiteral("IN"), QStringLiteral("\u20b9 \u00b7 Indian Rupee"),
                 QStringLiteral("Indian Rupee"));
    Box.add_item(INDONESIA, QStringLiteral("ID"), QStringLiteral("Rp"));
    Box.show();
    const struct {
        QString Typed;
        QStringList Shown;
    } Cases[] = {
        {QStringLiteral("India"), {INDIA, OCEAN, BHUTAN}},
        {QStringLiteral("ind"), {INDIA, INDONESIA, OCEAN, BHUTAN}},
        // Found in the currency names only: the order of the list.
        {QStringLiteral("rupee"), {BHUTAN, INDIA}},
    };
    for (const auto& Case : Cases) {
        Box.showPopup();
        PopupParts Parts = popup_of(Box);
        QTest::keyClicks(Parts.Search, Case.Typed);
        EXPECT_EQ(shown_labels(Parts), Case.Shown) << Case.Typed.toStdString();
        QTest::keyClick(Parts.Search, Qt::Key_Escape);
    }

    // Typed and Enter: the country of that name, not a row that only mentions it.
    Box.showPopup();
    PopupParts Parts = popup_of(Box);
    QTest::keyClicks(Parts.Search, QStringLiteral("India"));
    QTest::keyClick(Parts.Search, Qt::Key_Return);
    EXPECT_EQ(Box.current_value().toString(), QStringLiteral("IN"));

    // Cleared, the list is in its own order again.
    Box.showPopup();
    Parts = popup_of(Box);
    QTest::keyClicks(Parts.Search, QStringLiteral("ind"));
    Parts.Search->clear();
    EXPECT_EQ(shown_labels(Parts), (QStringList{QStringLiteral("Austria [EUR]"), BHUTAN, OCEAN, INDIA, INDONESIA}));
}
