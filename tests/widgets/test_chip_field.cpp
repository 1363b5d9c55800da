#include <gtest/gtest.h>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "widgets/chip_field.h"

namespace {

QLineEdit* input_of(ChipField& Field) {
    return Field.findChild<QLineEdit*>();
}

QPushButton* chip_of(ChipField& Field, const QString& Entry) {
    for (QPushButton* Chip : Field.findChildren<QPushButton*>()) {
        if (Chip->property(CHIP_TEXT_PROPERTY).toString() == Entry && !Chip->isHidden()) {
            return Chip;
        }
    }
    return nullptr;
}

void press_enter_with(ChipField& Field, const QString& Text) {
    input_of(Field)->setText(Text);
    QTest::keyClick(input_of(Field), Qt::Key_Return);
}

// The input is always the layout's last item, after every chip.
void expect_input_last(ChipField& Field) {
    QLayout* Layout = Field.layout();
    ASSERT_GT(Layout->count(), 0);
    EXPECT_EQ(Layout->itemAt(Layout->count() - 1)->widget(), input_of(Field));
}

}  // namespace

TEST(ChipField, EnterTrimsAndDropsBlanksAndRepeats) {
    const struct {
        const char* Name;
        QStringList Before;
        QString Typed;
        QStringList After;
        int Emissions;
    } Cases[] = {
        {"trimmed new entry", {}, QStringLiteral("  Health  "), {QStringLiteral("Health")}, 1},
        {"empty", {QStringLiteral("Health")}, QString(), {QStringLiteral("Health")}, 0},
        {"blanks only", {}, QStringLiteral("   \t"), {}, 0},
        {"repeat after trimming",
         {QStringLiteral("Health")},
         QStringLiteral(" Health "),
         {QStringLiteral("Health")},
         0},
        {"case counts",
         {QStringLiteral("Health")},
         QStringLiteral("health"),
         {QStringLiteral("Health"), QStringLiteral("health")},
         1},
    };
    for (const auto& Case : Cases) {
        ChipField Field;
        Field.set_values(Case.Before);
        QSignalSpy Spy(&Field, &ChipField::ValuesChanged);
        press_enter_with(Field, Case.Typed);
        EXPECT_EQ(Field.values(), Case.After) << Case.Name;
        EXPECT_EQ(Spy.count(), Case.Emissions) << Case.Name;
        EXPECT_TRUE(input_of(Field)->text().isEmpty()) << Case.Name;
        expect_input_last(Field);
    }

    ChipField Field(QStringLiteral("Add focus area\u2026"));
    EXPECT_EQ(input_of(Field)->placeholderText(), QStringLiteral("Add focus area\u2026"));
    press_enter_with(Field, QStringLiteral("  Health  "));
    ASSERT_NE(chip_of(Field, QStringLiteral("Health")), nullptr);
    EXPECT_EQ(chip_of(Field, QStringLiteral("Health"))->text(), QStringLiteral("Health   \u00d7"));
}

TEST(ChipField, AddChipKeepsTextAsGiven) {
    ChipField Field;
    QSignalSpy Spy(&Field, &ChipField::ValuesChanged);
    Field.add_chip(QStringLiteral("Health"));
    Field.add_chip(QStringLiteral("  Health"));
    Field.add_chip(QString());
    Field.add_chip(QStringLiteral("Health"));
    EXPECT_EQ(Field.values(), (QStringList{QStringLiteral("Health"), QStringLiteral("  Health"), QString()}));
    EXPECT_EQ(Spy.count(), 3);
    expect_input_last(Field);
}

TEST(ChipField, SetValuesEmitsOnceAndDropsLaterRepeats) {
    ChipField Field;
    QSignalSpy Spy(&Field, &ChipField::ValuesChanged);
    Field.set_values({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a")});
    EXPECT_EQ(Field.values(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(Spy.count(), 1);

    // The same entries again, and then none: still exactly one signal each.
    QPointer<QPushButton> OldChip = chip_of(Field, QStringLiteral("a"));
    Field.set_values(Field.values());
    EXPECT_EQ(Field.values(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(Spy.count(), 2);
    EXPECT_NE(chip_of(Field, QStringLiteral("a")), OldChip.data());
    Field.set_values({});
    Field.set_values({});
    EXPECT_TRUE(Field.values().isEmpty());
    EXPECT_EQ(Spy.count(), 4);
    expect_input_last(Field);

    // The bulk flag is down again: single changes announce themselves once more.
    Field.add_chip(QStringLiteral("c"));
    EXPECT_EQ(Spy.count(), 5);
}

TEST(ChipField, ClickedChipLeavesAtOnce) {
    ChipField Field;
    Field.set_values({QStringLiteral("Health"), QStringLiteral("Water"), QStringLiteral("Schools")});
    QSignalSpy Spy(&Field, &ChipField::ValuesChanged);
    QPointer<QPushButton> Chip = chip_of(Field, QStringLiteral("Water"));
    ASSERT_FALSE(Chip.isNull());
    Chip->click();
    // Before the event loop has had a chance to destroy the button.
    ASSERT_FALSE(Chip.isNull());
    EXPECT_EQ(Field.values(), (QStringList{QStringLiteral("Health"), QStringLiteral("Schools")}));
    EXPECT_EQ(Spy.count(), 1);
    // A second click on the leaving button changes nothing and announces nothing.
    Chip->click();
    EXPECT_EQ(Spy.count(), 1);
    expect_input_last(Field);

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Chip.isNull());
    Field.add_chip(QStringLiteral("Water"));
    EXPECT_EQ(Field.values(),
              (QStringList{QStringLiteral("Health"), QStringLiteral("Schools"), QStringLiteral("Water")}));
}

TEST(ChipField, ALongValueIsShortenedOnItsChipAndKeptWhole) {
    ChipField Field;
    const QString Long = QStringLiteral(
        "Health. Eligibility: applicants must be registered under 12A and 80G, "
        "with audited accounts for the last three years");
    Field.add_chip(QStringLiteral("WASH"));
    Field.add_chip(Long);
    EXPECT_EQ(Field.values(), (QStringList{QStringLiteral("WASH"), Long}));
    EXPECT_TRUE(chip_of(Field, QStringLiteral("WASH"))->text().startsWith(QStringLiteral("WASH ")));
    EXPECT_TRUE(chip_of(Field, QStringLiteral("WASH"))->toolTip().isEmpty());
    QPushButton* LongChip = chip_of(Field, Long);
    ASSERT_NE(LongChip, nullptr);
    EXPECT_TRUE(LongChip->text().contains(QChar(0x2026)));
    EXPECT_EQ(LongChip->toolTip(), Long);
    // The shortened text, the remove mark and the padding.
    EXPECT_LE(LongChip->sizeHint().width(), CHIP_MAX_TEXT_WIDTH_PX + 80);
}
