/*
 * Builds requirement cards from fixed values and checks what a person sees, hears through a screen
 * reader or causes by ticking. make_card holds the key, category, icon and reason constant, so
 * each test varies only the status, the confirmation, the goal labels or the text.
 * RequirementCardProbe reaches the card's inner labels and checkbox, while border, status and
 * confirmation are read from the card itself. The cases run from the verdict table, through
 * ticking and goal tags, to the header's layout at narrow widths.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include "desktop/look/theme.h"
#include "screens/grant_call_intake/requirement_card.h"
#include "services/eligibility/eligibility_check.h"
#include "tests/support/requirement_card_probe.h"
#include "widgets/card_grid.h"

namespace {

// The card is created without a parent, so the caller owns it and each test wraps it in a
// unique_ptr. The literals here are repeated in the expectations below, so changing the key,
// reason, category or default text means changing those too.
RequirementCard* make_card(const QString& Status, bool IsConfirmed, const QStringList& SdgLabels = {},
                           const QString& Text = QStringLiteral("Registered on NGO Darpan")) {
    return new RequirementCard(QStringLiteral("key"), Text, QStringLiteral("Eligibility"), QStringLiteral("#123456"),
                               QStringLiteral("\U0001F7E2"), Status, QStringLiteral("The verdict's reason."),
                               IsConfirmed, SdgLabels);
}

}  // namespace

// In each row Status and IsConfirmed are the inputs and the remaining columns are expectations.
// Only STATUS_UNKNOWN gets a box; "pending" borrows its look but has none, so its confirmation is
// ignored.
TEST(RequirementCardTest, EachVerdictHasItsOwnLookWordReasonAndBox) {
    const struct {
        const char* Name;
        QString Status;
        bool IsConfirmed;
        QString Border;
        QString ChipText;
        QString Word;
        QString Reason;
        bool HasBox;
        QString AccessibleStart;
    } Cases[] = {
        {"met", STATUS_MET, false, COLORS["success"], COLORS["success"], "\u2714 Meets", "The verdict's reason.", false,
         "Meets: "},
        // A confirmation means nothing without a box to tick.
        {"met, confirmed", STATUS_MET, true, COLORS["success"], COLORS["success"], "\u2714 Meets",
         "The verdict's reason.", false, "Meets: "},
        {"not met", STATUS_NOT_MET, false, COLORS["status_not_met"], COLORS["status_not_met"], "\u2716 Not met",
         "The verdict's reason.", false, "Not met: "},
        {"to check", STATUS_UNKNOWN, false, COLORS["border_strong"], COLORS["text_muted"], "? Check",
         "The verdict's reason.", true, "Check: "},
        {"confirmed", STATUS_UNKNOWN, true, COLORS["success"], COLORS["success"], "\u2714 Confirmed",
         "Confirmed by you.", true, "Confirmed: "},
        {"other status", "pending", true, COLORS["border_strong"], COLORS["text_muted"], "? Check",
         "The verdict's reason.", false, "Check: "},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        std::unique_ptr<RequirementCard> Card(make_card(Case.Status, Case.IsConfirmed));
        EXPECT_EQ(Card->border_color(), Case.Border);
        EXPECT_TRUE(Card->styleSheet().startsWith("#requirementCard{"));
        // The closing semicolon makes the whole colour value match, not just a prefix of it.
        EXPECT_TRUE(Card->styleSheet().contains("border:1px solid " + Case.Border + ";"));
        EXPECT_EQ(RequirementCardProbe::status_label(*Card)->text(), Case.Word);
        EXPECT_TRUE(RequirementCardProbe::status_label(*Card)->styleSheet().startsWith("color:" + Case.ChipText + ";"));
        EXPECT_EQ(RequirementCardProbe::reason_label(*Card)->text(), Case.Reason);
        // A null checkbox pointer is how a card without a box shows itself.
        EXPECT_EQ(RequirementCardProbe::confirm_checkbox(*Card) != nullptr, Case.HasBox);
        // Confirmation counts only where there is a box: "met, confirmed" gives false && true, so
        // the card reports false although it was built with true.
        EXPECT_EQ(Card->is_confirmed(), Case.HasBox && Case.IsConfirmed);
        if (RequirementCardProbe::confirm_checkbox(*Card) != nullptr) {
            EXPECT_EQ(RequirementCardProbe::confirm_checkbox(*Card)->text(), CONFIRM_CHECKBOX_TEXT);
            EXPECT_EQ(RequirementCardProbe::confirm_checkbox(*Card)->isChecked(), Case.IsConfirmed);
        }
        // The accessible name joins verdict, text and reason; the confirmed row reads "Confirmed:
        // Registered on NGO Darpan. Confirmed by you."
        EXPECT_EQ(Card->accessibleName(), Case.AccessibleStart + "Registered on NGO Darpan. " + Case.Reason);
        EXPECT_EQ(RequirementCardProbe::category_label(*Card)->text(), "\U0001F7E2 Eligibility");
        EXPECT_EQ(Card->key(), "key");
        EXPECT_EQ(Card->status(), Case.Status);
    }
    // An unrecognised status falls back to the unconfirmed unknown state even when the confirmed
    // flag is true.
    EXPECT_EQ(card_state("pending", true), CARD_STATES.value(STATUS_UNKNOWN));
}

TEST(RequirementCardTest, OnlyThePersonsTicksAreSignalled) {
    // Built ticked: the box shows it and nothing is emitted while building.
    std::unique_ptr<RequirementCard> Card(make_card(STATUS_UNKNOWN, false));
    QSignalSpy Toggled(Card.get(), &RequirementCard::ConfirmationToggled);
    Card->show();

    QTest::mouseClick(RequirementCardProbe::confirm_checkbox(*Card), Qt::LeftButton, {},
                      RequirementCardProbe::confirm_checkbox(*Card)->rect().center());
    // Asserted, not just expected, because reading at(0) from an empty spy would be out of range.
    ASSERT_EQ(Toggled.count(), 1);
    // The signal carries the card's key first, then the new state of the box.
    EXPECT_EQ(Toggled.at(0), (QList<QVariant>{"key", true}));
    EXPECT_EQ(RequirementCardProbe::status_label(*Card)->text(), CONFIRMED_STATUS_WORD);
    EXPECT_EQ(RequirementCardProbe::reason_label(*Card)->text(), CONFIRMED_REASON);
    EXPECT_EQ(Card->border_color(), COLORS["success"]);
    EXPECT_TRUE(Card->accessibleName().startsWith("Confirmed: "));

    // Unticking must bring back the original verdict, so the card has to keep the reason it was
    // built with while "Confirmed by you." is displayed.
    QTest::mouseClick(RequirementCardProbe::confirm_checkbox(*Card), Qt::LeftButton, {},
                      RequirementCardProbe::confirm_checkbox(*Card)->rect().center());
    ASSERT_EQ(Toggled.count(), 2);
    EXPECT_EQ(Toggled.at(1), (QList<QVariant>{"key", false}));
    EXPECT_EQ(RequirementCardProbe::status_label(*Card)->text(), "? Check");
    EXPECT_EQ(RequirementCardProbe::reason_label(*Card)->text(), "The verdict's reason.");
    EXPECT_EQ(Card->border_color(), COLORS["border_strong"]);

    std::unique_ptr<RequirementCard> Ticked(make_card(STATUS_UNKNOWN, true));
    EXPECT_TRUE(Ticked->is_confirmed());
}

TEST(RequirementCardTest, GoalTagsFollowTheLabelsAndTextStaysLiteral) {
    const QString Markup = QStringLiteral("<b>Budget</b> & more");
    std::unique_ptr<RequirementCard> Bare(make_card(STATUS_MET, false, {}, Markup));
    EXPECT_TRUE(RequirementCardProbe::sdg_tags(*Bare).isEmpty());
    // The category and the chip.
    EXPECT_EQ(Bare->findChildren<QLabel*>().size(), 4);  // with the text and reason lines
    EXPECT_EQ(RequirementCardProbe::text_label(*Bare)->text(), Markup);
    // text() returns the raw string under any format, so the comparison above can't show that the
    // tags stay literal. Under Qt's default AutoText this string would be drawn as bold.
    EXPECT_EQ(RequirementCardProbe::text_label(*Bare)->textFormat(), Qt::PlainText);
    EXPECT_EQ(RequirementCardProbe::reason_label(*Bare)->textFormat(), Qt::PlainText);

    std::unique_ptr<RequirementCard> Tagged(
        make_card(STATUS_MET, false, {"7 Affordable & Clean Energy", "Unnumbered goal", "4 Quality Education"}));
    // Three labels give two tags: the one without a leading number is dropped, and the rest keep
    // the order given, 7 before 4, without sorting.
    EXPECT_EQ(RequirementCardProbe::sdg_tags(*Tagged), (QStringList{"SDG 7: Prosperity", "SDG 4: People"}));
    QStringList Tips;
    QStringList Names;
    for (QLabel* Label : Tagged->findChildren<QLabel*>()) {
        // Tags are told apart from the card's other labels by their text alone.
        if (RequirementCardProbe::sdg_tags(*Tagged).contains(Label->text())) {
            Tips << Label->toolTip();
            Names << Label->accessibleName();
        }
    }
    // The tag shows only the number and a theme word, so the goal's full name has to survive in
    // the tooltip and the accessible name.
    EXPECT_EQ(Tips, (QStringList{"7 Affordable & Clean Energy", "4 Quality Education"}));
    EXPECT_EQ(Names, (QStringList{"SDG 7 Affordable & Clean Energy", "SDG 4 Quality Education"}));
}

// The narrowest card the grid gives: the category, every goal tag and the status chip read
// whole, wrapping onto a second line, none past the card's edge and the text below them.
TEST(RequirementCardTest, TheHeaderWrapsAtTheNarrowestCardWidthInsteadOfCutting) {
    for (const int Width : {CARD_GRID_CARD_MIN_WIDTH_PX, CARD_GRID_COLUMN_TARGET_PX}) {
        SCOPED_TRACE(Width);
        std::unique_ptr<RequirementCard> Card(make_card(
            STATUS_UNKNOWN, false, {"5 Gender Equality", "6 Clean Water and Sanitation", "4 Quality Education"}));
        Card->setMinimumWidth(CARD_GRID_CARD_MIN_WIDTH_PX);
        // The height depends on the width because a wrapped header takes more lines.
        Card->resize(Width, Card->heightForWidth(Width));
        Card->show();
        // Pending layout events must run before any geometry is read.
        QApplication::processEvents();
        QList<QLabel*> Header{RequirementCardProbe::category_label(*Card), RequirementCardProbe::status_label(*Card)};
        for (QLabel* Label : Card->findChildren<QLabel*>()) {
            if (RequirementCardProbe::sdg_tags(*Card).contains(Label->text())) {
                Header.append(Label);
            }
        }
        // Category, status chip and three goal tags make five; a missing tag would otherwise
        // escape the checks below.
        ASSERT_EQ(Header.size(), 5);
        for (const QLabel* Label : Header) {
            // A label narrower than its size hint would have its text cut.
            EXPECT_GE(Label->width(), Label->sizeHint().width()) << Label->text().toStdString();
            // A widget's geometry is relative to its parent, so these comparisons rely on the
            // labels being direct children of the card.
            EXPECT_LE(Label->geometry().right(), Card->contentsRect().right()) << Label->text().toStdString();
            EXPECT_LE(Label->geometry().bottom(), RequirementCardProbe::text_label(*Card)->geometry().top())
                << Label->text().toStdString();
        }
    }
}
