#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <stdexcept>
#include <vector>

#include "desktop/look/theme.h"
#include "tests/support/tab_walk.h"
#include "widgets/choice_field.h"

namespace {

QStringList options(int Count) {
    QStringList Values;
    for (int Index = 0; Index < Count; ++Index) {
        Values.append(QStringLiteral("v%1").arg(Index));
    }
    return Values;
}

QStringList positions(const ChoiceField& Field) {
    QStringList Words;
    for (QRadioButton* Segment : Field.buttons()) {
        Words.append(Segment->property("segment").toString());
    }
    return Words;
}

// A shown window with the field in it, so clicks and keys reach the segments.
struct ShownField {
    explicit ShownField(const QStringList& Values, const QString& Current = QString()) {
        Field = new ChoiceField(Values, Current, &Window);
        Window.resize(600, 80);
        Window.show();
        QApplication::setActiveWindow(&Window);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Window));
    }
    QWidget Window;
    ChoiceField* Field = nullptr;
};

}  // namespace

TEST(ChoiceField, ShapeFollowsOptionCount) {
    const struct {
        const char* Name;
        int Options;
        QString InheritLabel;
        bool ForceDropdown;
        bool IsCapsule;
        int Count;
    } Cases[] = {
        {"five options", 5, QString(), false, true, 5},
        {"six options", 6, QString(), false, false, 6},
        {"four plus inherit", 4, QStringLiteral("(default)"), false, true, 5},
        {"five plus inherit", 5, QStringLiteral("(default)"), false, false, 6},
        {"forced dropdown", 2, QString(), true, false, 2},
        {"no options", 0, QString(), false, false, 0},
        {"only the inherit option", 0, QStringLiteral("Inherit"), false, true, 1},
    };
    for (const auto& Case : Cases) {
        std::unique_ptr<ChoiceField> Field(
            make_choice_field(options(Case.Options), QString(), {}, Case.InheritLabel, Case.ForceDropdown));
        EXPECT_EQ(Field->parent(), nullptr) << Case.Name;
        EXPECT_EQ(Field->is_capsule(), Case.IsCapsule) << Case.Name;
        EXPECT_EQ(Field->count(), Case.Count) << Case.Name;
        EXPECT_EQ(Field->buttons().size(), Case.IsCapsule ? Case.Count : 0) << Case.Name;
        EXPECT_EQ(Field->combo_box() != nullptr, !Case.IsCapsule) << Case.Name;
        if (!Case.IsCapsule) {
            EXPECT_FALSE(Field->is_vertical()) << Case.Name;
            EXPECT_EQ(Field->combo_box()->count(), Case.Count) << Case.Name;
        }
    }

    ChoiceField Empty({});
    EXPECT_EQ(Empty.currentText(), QString());
    EXPECT_EQ(Empty.currentIndex(), -1);

    ChoiceField InheritOnly({}, QString(), nullptr, {}, QStringLiteral("Inherit"));
    EXPECT_EQ(positions(InheritOnly), QStringList{QStringLiteral("only")});
    EXPECT_EQ(InheritOnly.currentText(), QString());
    EXPECT_EQ(InheritOnly.itemText(0), QStringLiteral("Inherit"));
}

// 52 code points stay in one row, 53 stack. The last label holds a character outside the
// basic plane: 53 UTF-16 units but 52 code points, so it must stay horizontal.
TEST(ChoiceField, OrientationByCodePointBudget) {
    const QString Wide = QString(20, QLatin1Char('a'));
    const QString Astral = QString(11, QLatin1Char('c')) + QString::fromUcs4(U"\U0001F30D");
    const struct {
        const char* Name;
        QStringList Labels;
        bool IsVertical;
    } Cases[] = {
        {"52 characters", {Wide, Wide, QString(12, QLatin1Char('c'))}, false},
        {"53 characters", {Wide, Wide, QString(13, QLatin1Char('c'))}, true},
        {"52 code points in 53 units", {Wide, Wide, Astral}, false},
    };
    for (const auto& Case : Cases) {
        const QMap<QString, QString> Labels{{QStringLiteral("a"), Case.Labels.at(0)},
                                            {QStringLiteral("b"), Case.Labels.at(1)},
                                            {QStringLiteral("c"), Case.Labels.at(2)}};
        ChoiceField Field({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, QString(), nullptr, Labels);
        EXPECT_EQ(Field.is_vertical(), Case.IsVertical) << Case.Name;
        EXPECT_EQ(positions(Field),
                  Case.IsVertical ? (QStringList{"top", "middle", "bottom"}) : (QStringList{"first", "middle", "last"}))
            << Case.Name;
    }

    // Relabelling never re-runs the rule.
    ChoiceField Field({QStringLiteral("a"), QStringLiteral("b")});
    Field.setItemText(1, QString(80, QLatin1Char('x')));
    EXPECT_FALSE(Field.is_vertical());
}

TEST(ChoiceField, ValuesLabelsAndSelectionWithoutSignals) {
    const QMap<QString, QString> Labels{{QStringLiteral("before"), QStringLiteral("Before ($1)")},
                                        {QStringLiteral("after"), QStringLiteral("After (1 $)")}};
    for (const bool ForceDropdown : {false, true}) {
        ChoiceField Field({QStringLiteral("before"), QStringLiteral("after")}, QStringLiteral("missing"), nullptr,
                          Labels, QStringLiteral("(default)"), ForceDropdown);
        QSignalSpy Spy(&Field, &ChoiceField::Changed);
        // An unknown Current selects the first option, which here is the inherit option.
        EXPECT_EQ(Field.currentText(), QString());
        EXPECT_EQ(Field.currentIndex(), 0);
        EXPECT_EQ(Field.itemText(1), QStringLiteral("Before ($1)"));
        EXPECT_EQ(Field.itemData(1), QStringLiteral("before"));
        EXPECT_THROW(Field.itemText(3), std::out_of_range);

        // Labels are never searched; bad indexes change nothing.
        Field.setCurrentText(QStringLiteral("Before ($1)"));
        Field.setCurrentIndex(Field.count());
        Field.setCurrentIndex(-1);
        Field.setItemText(7, QStringLiteral("x"));
        EXPECT_EQ(Field.currentIndex(), 0);

        Field.setCurrentData(QStringLiteral("after"));
        EXPECT_EQ(Field.currentData(), QStringLiteral("after"));
        Field.setCurrentText(QStringLiteral("after"));
        Field.setItemText(2, QStringLiteral("After (1 \u20ac)"));
        EXPECT_EQ(Field.itemText(2), QStringLiteral("After (1 \u20ac)"));
        if (ForceDropdown) {
            EXPECT_EQ(Field.combo_box()->itemText(2), QStringLiteral("After (1 \u20ac)"));
        } else {
            EXPECT_EQ(Field.buttons().at(2)->text(), QStringLiteral("After (1 \u20ac)"));
        }
        EXPECT_EQ(Field.currentText(), QStringLiteral("after"));
        EXPECT_EQ(Spy.count(), 1) << "dropdown: " << ForceDropdown;
        Field.setCurrentIndex(1);
        EXPECT_EQ(Field.currentText(), QStringLiteral("before"));
        EXPECT_EQ(Spy.count(), 2) << "dropdown: " << ForceDropdown;
    }
}

TEST(ChoiceField, OneChangedPerClickArrowAndSetter) {
    ShownField Shown({QStringLiteral("low"), QStringLiteral("mid"), QStringLiteral("high")}, QStringLiteral("mid"));
    ChoiceField& Field = *Shown.Field;
    QSignalSpy Spy(&Field, &ChoiceField::Changed);
    const QList<QRadioButton*> Segments = Field.buttons();

    QTest::mouseClick(Segments.at(2), Qt::LeftButton);
    EXPECT_EQ(Field.currentText(), QStringLiteral("high"));
    EXPECT_EQ(Spy.count(), 1);
    // The selected segment cannot be cleared: clicking it again changes nothing.
    QTest::mouseClick(Segments.at(2), Qt::LeftButton);
    EXPECT_TRUE(Segments.at(2)->isChecked());
    EXPECT_EQ(Spy.count(), 1);

    Segments.at(2)->setFocus();
    QTest::keyClick(Segments.at(2), Qt::Key_Left);
    EXPECT_EQ(Field.currentText(), QStringLiteral("mid"));
    EXPECT_EQ(Spy.count(), 2);

    Field.setCurrentText(QStringLiteral("low"));
    EXPECT_EQ(Spy.count(), 3);
    Field.setCurrentText(QStringLiteral("low"));
    EXPECT_EQ(Spy.count(), 3);
}

TEST(ChoiceField, DisabledCapsuleStaysSilent) {
    ShownField Shown({QStringLiteral("low"), QStringLiteral("mid"), QStringLiteral("high")});
    ChoiceField& Field = *Shown.Field;
    QSignalSpy Spy(&Field, &ChoiceField::Changed);
    Field.setEnabled(false);
    const QList<QRadioButton*> Segments = Field.buttons();
    for (QRadioButton* Segment : Segments) {
        EXPECT_FALSE(Segment->isEnabled());
        EXPECT_TRUE(Segment->isVisible());
    }
    QTest::mouseClick(Segments.at(1), Qt::LeftButton);
    QTest::keyClick(Segments.at(0), Qt::Key_Right);
    EXPECT_EQ(Field.currentText(), QStringLiteral("low"));
    EXPECT_EQ(Spy.count(), 0);
}

TEST(ChoiceField, CapsulesInOneContainerStayIndependent) {
    QWidget Window;
    auto* Layout = new QHBoxLayout(&Window);
    auto* First = make_choice_field({QStringLiteral("a"), QStringLiteral("b")});
    auto* Second = make_choice_field({QStringLiteral("x"), QStringLiteral("y")}, QStringLiteral("y"));
    Layout->addWidget(First);
    Layout->addWidget(Second);
    Window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
    QSignalSpy SecondSpy(Second, &ChoiceField::Changed);

    QTest::mouseClick(First->buttons().at(1), Qt::LeftButton);
    EXPECT_EQ(First->currentText(), QStringLiteral("b"));
    EXPECT_EQ(Second->currentText(), QStringLiteral("y"));
    EXPECT_TRUE(Second->buttons().at(1)->isChecked());
    EXPECT_EQ(SecondSpy.count(), 0);
}

// The chosen segment shows the focus ring when it has the keys: its edge stands out from its
// fill by 3:1 at least, where without the focus the edge is the fill's own shade.
TEST(ChoiceField, TheChosenSegmentShowsTheFocusRing) {
    ShownField Shown({QStringLiteral("Small"), QStringLiteral("Medium"), QStringLiteral("Large")},
                     QStringLiteral("Medium"));
    QRadioButton* Chosen = Shown.Field->buttons().at(1);
    const auto edge_against_fill = [Chosen] {
        QApplication::processEvents();
        const QImage Image = Chosen->grab().toImage();
        const int Middle = Image.width() / 2;
        return contrast_ratio(QColor(Image.pixel(Middle, 0)).name(), QColor(Image.pixel(Middle, 3)).name());
    };
    // The window gives its first Tab stop, the chosen segment, the focus as it shows.
    Chosen->clearFocus();
    ASSERT_FALSE(Chosen->hasFocus());
    const double Unfocused = edge_against_fill();
    Chosen->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(Chosen->hasFocus());
    EXPECT_GE(edge_against_fill(), 3.0);
    EXPECT_LT(Unfocused, 3.0);
}

// Tab into a capsule, from either side, lands on the chosen segment, as it does in a set of
// radio buttons, whichever segment was chosen and however; the next Tab leaves the capsule.
TEST(ChoiceField, TabIntoTheCapsuleLandsOnTheChosenSegment) {
    struct Case {
        const char* Name;
        QString Chosen;
        bool IsChosenLater;
    };
    const std::vector<Case> Cases{
        {"the first, chosen when made", QStringLiteral("Small"), false},
        {"the last, chosen when made", QStringLiteral("Large"), false},
        {"the middle, chosen afterwards", QStringLiteral("Medium"), true},
    };
    for (const Case& Each : Cases) {
        SCOPED_TRACE(Each.Name);
        QWidget Window;
        auto* Layout = new QHBoxLayout(&Window);
        auto* Before = new QLineEdit;
        Before->setObjectName(QStringLiteral("Before"));
        const QStringList Values{QStringLiteral("Small"), QStringLiteral("Medium"), QStringLiteral("Large")};
        auto* Field = make_choice_field(Values, Each.IsChosenLater ? QStringLiteral("Small") : Each.Chosen);
        auto* After = new QLineEdit;
        After->setObjectName(QStringLiteral("After"));
        Layout->addWidget(Before);
        Layout->addWidget(Field);
        Layout->addWidget(After);
        Window.show();
        QApplication::setActiveWindow(&Window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
        if (Each.IsChosenLater) {
            Field->setCurrentText(Each.Chosen);
        }
        QRadioButton* Chosen = Field->buttons().at(Values.indexOf(Each.Chosen));
        for (QRadioButton* Segment : Field->buttons()) {
            Segment->setObjectName(Segment->text());
        }
        Before->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([Before] { return Before->hasFocus(); }));
        const TabWalk Forward = walk_tab(2, true);
        EXPECT_EQ(Forward.Stops, (QList<QWidget*>{Chosen, After})) << Forward.stop_names().join(u' ').toStdString();
        const TabWalk Backward = walk_tab(2, false);
        EXPECT_EQ(Backward.Stops, (QList<QWidget*>{Chosen, Before})) << Backward.stop_names().join(u' ').toStdString();
        EXPECT_EQ(Field->currentText(), Each.Chosen) << "Tab chooses nothing";
    }
}
