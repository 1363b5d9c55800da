#include <gtest/gtest.h>
#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QVBoxLayout>
#include <cstdlib>

#include "desktop/look/theme.h"
#include "tests/support/widget_kit_probe.h"
#include "widgets/accessibility.h"
#include "widgets/feedback.h"
#include "widgets/motion.h"

namespace {

// Feedback widgets without fades, so every end state is there at once.
class FeedbackTest : public ::testing::Test {
protected:
    void SetUp() override { MotionFactory::set_reduced_motion(true); }
    void TearDown() override { MotionFactory::set_reduced_motion(std::nullopt); }

    static void flush_deletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

int distance(QRgb Pixel, const QString& Hex) {
    const QColor Want(Hex);
    return std::abs(qRed(Pixel) - Want.red()) + std::abs(qGreen(Pixel) - Want.green()) +
           std::abs(qBlue(Pixel) - Want.blue());
}

// The pixel of Area closest to Hex.
int closest(const QImage& Image, const QRect& Area, const QString& Hex) {
    int Best = 3 * 255;
    for (int Y = Area.top(); Y <= Area.bottom(); ++Y) {
        for (int X = Area.left(); X <= Area.right(); ++X) {
            Best = std::min(Best, distance(Image.pixel(X, Y), Hex));
        }
    }
    return Best;
}

QList<QPushButton*> buttons_of(const QWidget& Widget) {
    return Widget.findChildren<QPushButton*>();
}

}  // namespace

TEST_F(FeedbackTest, ToastDrawsItsKindColours) {
    struct KindCase {
        QString Kind;
        QString Glyph;
        QString Accent;
        QString Soft;
    };
    const std::vector<KindCase> Cases{
        {QStringLiteral("success"), QStringLiteral("✓"), COLORS["success"], COLORS["success_soft"]},
        {QStringLiteral("error"), QStringLiteral("✕"), COLORS["danger"], COLORS["danger_soft"]},
        {QStringLiteral("warning"), QStringLiteral("!"), COLORS["warning"], COLORS["warning_soft"]},
        {QStringLiteral("info"), QStringLiteral("i"), COLORS["info"], COLORS["info_soft"]},
        // A colour token that is not a kind reads as "info".
        {QStringLiteral("danger"), QStringLiteral("i"), COLORS["info"], COLORS["info_soft"]},
    };
    QWidget Parent;
    Parent.resize(900, 600);
    Parent.show();
    for (const KindCase& Case : Cases) {
        SCOPED_TRACE(Case.Kind.toStdString());
        Toast* Shown = show_toast(&Parent, QStringLiteral("Grant call saved"), Case.Kind);
        const QList<QLabel*> Labels = Shown->findChildren<QLabel*>();
        ASSERT_EQ(Labels.size(), 2);
        EXPECT_EQ(Labels.at(0)->text(), Case.Glyph);
        EXPECT_EQ(Labels.at(0)->accessibleName(), Case.Kind + QStringLiteral(" notification"));
        EXPECT_EQ(Labels.at(1)->accessibleName(), QStringLiteral("Grant call saved"));
        EXPECT_TRUE(buttons_of(*Shown).isEmpty());
        EXPECT_EQ(Shown->focusPolicy(), Qt::NoFocus);

        const QImage Image = Shown->grab().toImage();
        const int Middle = Image.height() / 2;
        EXPECT_LE(distance(Image.pixel(0, Middle), Case.Accent), 6) << "border";
        EXPECT_LE(distance(Image.pixel(Image.width() - 4, Middle), Case.Soft), 6) << "background";
        EXPECT_LE(closest(Image, Labels.at(0)->geometry(), Case.Accent), 60) << "glyph";
        EXPECT_LE(closest(Image, Labels.at(1)->geometry(), COLORS["text"]), 90) << "message";
        Shown->dismiss();
    }
    flush_deletes();
    EXPECT_TRUE(Parent.findChildren<Toast*>().isEmpty());
}

TEST_F(FeedbackTest, ToastSitsBottomRightAndFollowsItsParent) {
    QWidget Parent;
    Parent.resize(900, 600);
    Parent.show();
    Toast* First = show_toast(&Parent, QStringLiteral("Exported"), QStringLiteral("success"));
    First->setFixedSize(300, 40);
    WidgetKitProbe::reposition(*First);
    EXPECT_EQ(First->pos(), QPoint(584, 544));
    Parent.resize(1000, 700);
    EXPECT_EQ(First->pos(), QPoint(684, 644));
    // Too narrow a parent: the toast keeps the margin from the left edge instead.
    Parent.resize(200, 700);
    EXPECT_EQ(First->x(), TOAST_MARGIN_PX);

    // Toasts shown together stack upwards in the order they came, so none hides another;
    // when one goes, those above it move down into its place.
    Parent.resize(900, 600);
    Toast* Second = show_toast(&Parent, QStringLiteral("Saved"));
    EXPECT_EQ(Second->geometry().bottom() + 1, First->y() - TOAST_GAP_PX);
    // A long message wraps inside the maximum width.
    Toast* Long =
        show_toast(&Parent, QString(400, QLatin1Char('w')).replace(QStringLiteral("wwwww"), QStringLiteral("word ")));
    EXPECT_LE(Long->width(), TOAST_MAX_WIDTH_PX);
    EXPECT_GT(Long->height(), 40);
    EXPECT_EQ(Long->geometry().bottom() + 1, Second->y() - TOAST_GAP_PX);
    First->dismiss();
    EXPECT_EQ(Second->geometry().bottom() + 1, 600 - TOAST_MARGIN_PX);
    EXPECT_EQ(Long->geometry().bottom() + 1, Second->y() - TOAST_GAP_PX);
}

// A toast rises above the controls it would cover (a total box, the zoom figure), and goes
// with what it spoke of.
TEST_F(FeedbackTest, ToastNeverCoversAControlAndGoesWhenAskedTo) {
    QWidget Parent;
    Parent.resize(900, 600);
    auto* Total = new QLineEdit(&Parent);
    Total->setGeometry(650, 540, 200, 40);
    auto* Zoom = new QPushButton(QStringLiteral("120%"), &Parent);
    Zoom->setGeometry(820, 490, 60, 30);
    Parent.show();
    Toast* Shown = show_toast(&Parent, QStringLiteral("Imported with a layout warning"), QStringLiteral("warning"));
    Shown->setFixedSize(300, 40);
    WidgetKitProbe::reposition(*Shown);
    EXPECT_FALSE(Shown->geometry().intersects(Total->geometry()));
    EXPECT_FALSE(Shown->geometry().intersects(Zoom->geometry()));
    EXPECT_EQ(Shown->x(), 584);
    EXPECT_EQ(Shown->geometry().bottom() + 1, Zoom->y() - TOAST_GAP_PX);
    // A control higher up, above the bottom band, is not chased up the window: the toast
    // steps aside to its left.
    auto* Higher = new QPushButton(QStringLiteral("Export"), &Parent);
    Higher->setGeometry(600, 440, 200, 30);
    Higher->show();
    WidgetKitProbe::reposition(*Shown);
    EXPECT_EQ(Shown->geometry().bottom() + 1, Zoom->y() - TOAST_GAP_PX);
    EXPECT_EQ(Shown->geometry().right() + 1, Higher->x() - TOAST_GAP_PX);
    // A toast that comes next stacks above the raised one, not above where it would have sat.
    Toast* Next = show_toast(&Parent, QStringLiteral("Imported as a donor's template"), QStringLiteral("success"));
    EXPECT_FALSE(Next->geometry().intersects(Shown->geometry()));
    EXPECT_EQ(Next->geometry().bottom() + 1, Shown->y() - TOAST_GAP_PX);
    Parent.resize(900, 610);
    EXPECT_FALSE(Next->geometry().intersects(Shown->geometry()));
    Next->dismiss();

    auto* Inner = new QWidget(&Parent);
    Toast* Nested = show_toast(Inner, QStringLiteral("Saved"));
    QSignalSpy Gone(Shown, &Toast::Dismissed);
    QSignalSpy NestedGone(Nested, &Toast::Dismissed);
    dismiss_toasts(&Parent);
    EXPECT_EQ(Gone.count(), 1);
    EXPECT_EQ(NestedGone.count(), 1);
}

// A toast the pointer rests on stays past its time: its button, pressed and released at its
// centre as a user clicks it, still runs the action. Once the pointer leaves, it goes.
TEST_F(FeedbackTest, AToastUnderThePointerStaysUntilItsButtonIsClicked) {
    QWidget Parent;
    Parent.resize(900, 600);
    Parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Parent));
    int Runs = 0;
    QPointer<Toast> Shown = show_toast(
        &Parent, QStringLiteral("Imported"), QStringLiteral("success"), QStringLiteral("View report"), [&] { ++Runs; },
        50);
    auto* View = Shown->findChild<QPushButton*>();
    ASSERT_NE(View, nullptr);
    QTest::mouseMove(View, View->rect().center());
    QElapsedTimer Resting;
    Resting.start();
    // Well past its time and its fade-out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Shown.isNull() || Resting.elapsed() > 50 + TOAST_FADE_MS + 400; }, 10000));
    ASSERT_FALSE(Shown.isNull());
    ASSERT_TRUE(View->isVisible());
    QTest::mouseClick(View, Qt::LeftButton, {}, View->rect().center());
    EXPECT_EQ(Runs, 1);

    // Left by the pointer, a toast goes a moment later.
    QPointer<Toast> Next = show_toast(
        &Parent, QStringLiteral("Imported"), QStringLiteral("success"), QStringLiteral("View report"), [] {}, 50);
    QTest::mouseMove(Next, Next->rect().center());
    QTest::mouseMove(&Parent, QPoint(5, 5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Next.isNull(); }, 15000));
}

// A toast that goes from under the pointer (its time, another proposal opened, its own
// button) leaves nothing to click through: the click meant for it, a moment late, reaches no
// control under where it stood; a click elsewhere, or after that moment, does.
TEST_F(FeedbackTest, AClickJustAfterAToastLeftFromUnderThePointerReachesNothing) {
    QWidget Parent;
    Parent.resize(900, 600);
    auto* Row = new QPushButton(QStringLiteral("Sustainability"), &Parent);
    Row->setGeometry(0, 0, 900, 600);
    Parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Parent));
    QSignalSpy Clicked(Row, &QPushButton::clicked);
    QPointer<Toast> Shown = show_toast(
        &Parent, QStringLiteral("Imported"), QStringLiteral("info"), QStringLiteral("View report"), [] {}, 0);
    const QPoint Middle = Shown->geometry().center();
    QTest::mouseMove(Shown, Shown->rect().center());
    dismiss_toasts(&Parent);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Shown.isNull() || !Shown->isVisible(); }, 10000));
    flush_deletes();
    QTest::mouseClick(Row, Qt::LeftButton, {}, Middle);
    EXPECT_EQ(Clicked.count(), 0);
    // Elsewhere, and where it stood once the moment is over, clicks reach the row again.
    QTest::mouseClick(Row, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(Clicked.count(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !is_click_guarded_after_toast(Row->mapToGlobal(Middle)); }, 10000));
    QTest::mouseClick(Row, Qt::LeftButton, {}, Middle);
    EXPECT_EQ(Clicked.count(), 2);

    // A quick second click on the toast's own button lands on nothing beneath either.
    QPointer<Toast> Again = show_toast(
        &Parent, QStringLiteral("Imported"), QStringLiteral("info"), QStringLiteral("View report"), [] {}, 0);
    auto* View = Again->findChild<QPushButton*>();
    const QPoint OnView = View->mapTo(&Parent, View->rect().center());
    QTest::mouseMove(View, View->rect().center());
    QTest::mouseClick(View, Qt::LeftButton, {}, View->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Again.isNull(); }, 10000));
    QTest::mouseClick(Row, Qt::LeftButton, {}, OnView);
    EXPECT_EQ(Clicked.count(), 2);
}

TEST_F(FeedbackTest, ToastActionRunsThenDismissesOnce) {
    QWidget Parent;
    Parent.resize(900, 600);
    Parent.show();
    int Runs = 0;
    bool WasDismissingWhenRun = true;
    QPointer<Toast> Shown = show_toast(
        &Parent, QStringLiteral("Proposal exported"), QStringLiteral("success"), QStringLiteral("Show in Folder"),
        [&] { ++Runs; }, 0);
    QSignalSpy Dismissed(Shown.data(), &Toast::Dismissed);
    QObject::connect(Shown.data(), &Toast::Dismissed, [&] { WasDismissingWhenRun = Runs == 0; });
    ASSERT_EQ(buttons_of(*Shown).size(), 1);
    QPushButton* Action = buttons_of(*Shown).first();
    EXPECT_EQ(Action->accessibleName(), QStringLiteral("Show in Folder"));
    EXPECT_EQ(Action->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(Action, Qt::LeftButton);
    EXPECT_EQ(Runs, 1);
    EXPECT_FALSE(WasDismissingWhenRun) << "the action runs before the toast is dismissed";
    Shown->dismiss();
    EXPECT_EQ(Dismissed.count(), 1);
    flush_deletes();
    EXPECT_TRUE(Shown.isNull());

    // Text without a callback, or a callback without text, gives no button.
    Toast* NoCallback = show_toast(&Parent, QStringLiteral("a"), QStringLiteral("info"), QStringLiteral("Undo"), {}, 0);
    Toast* NoText = show_toast(
        &Parent, QStringLiteral("b"), QStringLiteral("info"), QString(), [] {}, 0);
    EXPECT_TRUE(buttons_of(*NoCallback).isEmpty());
    EXPECT_TRUE(buttons_of(*NoText).isEmpty());
}

TEST_F(FeedbackTest, ToastTimesOutEvenWithItsParentHidden) {
    QWidget Parent;
    Parent.resize(400, 300);
    Parent.show();
    QPointer<Toast> Lasting = show_toast(&Parent, QStringLiteral("stays"), QStringLiteral("info"), QString(), {}, 0);
    QPointer<Toast> Short = show_toast(&Parent, QStringLiteral("goes"), QStringLiteral("info"), QString(), {}, 20);
    QSignalSpy Dismissed(Short.data(), &Toast::Dismissed);
    Parent.hide();
    EXPECT_FALSE(Short->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return Short.isNull(); }, 2000));
    EXPECT_EQ(Dismissed.count(), 1);
    EXPECT_FALSE(Lasting.isNull());
}

TEST_F(FeedbackTest, ToastFadesInWithMotionOn) {
    MotionFactory::set_reduced_motion(false);
    QWidget Parent;
    Parent.resize(400, 300);
    Parent.show();
    Toast* Shown = show_toast(&Parent, QStringLiteral("Saved"));
    EXPECT_NE(Shown->graphicsEffect(), nullptr);
    // Without motion it is there at full opacity, with no effect at all.
    MotionFactory::set_reduced_motion(true);
    EXPECT_EQ(show_toast(&Parent, QStringLiteral("Saved"))->graphicsEffect(), nullptr);
}

// A toast or a field's error never takes the focus, so a screen reader hears it as an alert:
// its accessible object is an alert message whose name is what it says.
TEST_F(FeedbackTest, ToastsAndFieldErrorsAreSpokenAsAlerts) {
    QWidget Window;
    auto* Layout = new QVBoxLayout(&Window);
    auto* Field = new QLineEdit;
    auto* Error = new FieldError(Field);
    Layout->addWidget(Field);
    Layout->addWidget(Error);
    Window.resize(400, 300);
    Window.show();
    Toast* Shown = show_toast(&Window, QStringLiteral("Saved"), QStringLiteral("success"));
    Error->show_for(QStringLiteral("Enter the grant call's title"));
    const struct {
        QWidget* Said;
        QString Name;
    } Cases[] = {{Shown, QStringLiteral("Saved")}, {Error, QStringLiteral("Enter the grant call's title")}};
    for (const auto& Case : Cases) {
        QAccessibleInterface* Spoken = QAccessible::queryAccessibleInterface(Case.Said);
        ASSERT_NE(Spoken, nullptr);
        EXPECT_EQ(Spoken->role(), QAccessible::AlertMessage) << Case.Name.toStdString();
        EXPECT_EQ(Spoken->text(QAccessible::Name), Case.Name);
        EXPECT_FALSE(Spoken->state().focusable) << Case.Name.toStdString();
    }
    // A status line announced once is named by what it shows later, never by a stale message.
    auto* Status = new QLabel(QStringLiteral("Stopped reading call.docx"));
    Layout->addWidget(Status);
    Status->show();
    announce_as_alert(Status, Status->text());
    Status->setText(QStringLiteral("Imported call.docx \u2014 requirements extracted offline."));
    QAccessibleInterface* Spoken = QAccessible::queryAccessibleInterface(Status);
    ASSERT_NE(Spoken, nullptr);
    EXPECT_EQ(Spoken->role(), QAccessible::AlertMessage);
    EXPECT_EQ(Spoken->text(QAccessible::Name), Status->text());
}

TEST_F(FeedbackTest, FieldErrorMarksFocusesAndRestoresTheField) {
    QWidget Window;
    auto* Layout = new QVBoxLayout(&Window);
    auto* Other = new QLineEdit;
    auto* Field = new QLineEdit;
    const QString OwnSheet = QStringLiteral("QLineEdit{border-radius:2px;}");
    Field->setStyleSheet(OwnSheet);
    auto* Error = new FieldError(Field);
    Layout->addWidget(Other);
    Layout->addWidget(Field);
    Layout->addWidget(Error);
    Window.show();
    QApplication::setActiveWindow(&Window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
    Other->setFocus();
    EXPECT_FALSE(Error->isVisible());
    EXPECT_EQ(Error->accessibleName(), QStringLiteral("Validation message"));

    Error->show_for(QStringLiteral("Enter a title"), false);
    EXPECT_EQ(Error->text(), QStringLiteral("✕ Enter a title"));
    EXPECT_EQ(Error->accessibleName(), QStringLiteral("Enter a title"));
    EXPECT_TRUE(Error->isVisible());
    EXPECT_EQ(Field->property("IsInvalid"), QVariant(true));
    EXPECT_EQ(Field->accessibleDescription(), QStringLiteral("Enter a title"));
    EXPECT_TRUE(Field->styleSheet().startsWith(QStringLiteral("QLineEdit{border:1px solid ")));
    EXPECT_TRUE(Other->hasFocus());

    Error->show_for(QStringLiteral("Titles are at most 200 characters"));
    EXPECT_TRUE(Field->hasFocus());
    EXPECT_EQ(Field->property("IsInvalid"), QVariant(true));

    Error->clear_error();
    EXPECT_TRUE(Error->text().isEmpty());
    EXPECT_FALSE(Error->isVisible());
    EXPECT_EQ(Error->accessibleName(), QStringLiteral("Titles are at most 200 characters"));
    EXPECT_EQ(Field->property("IsInvalid"), QVariant(false));
    EXPECT_TRUE(Field->accessibleDescription().isEmpty());
    EXPECT_EQ(Field->styleSheet(), OwnSheet) << "the field's own sheet comes back";
    EXPECT_TRUE(Field->hasFocus());
}

TEST_F(FeedbackTest, FieldErrorWithoutFieldOrNeverShown) {
    FieldError Alone;
    Alone.show_for(QStringLiteral("Check the form"));
    EXPECT_EQ(Alone.text(), QStringLiteral("✕ Check the form"));
    Alone.clear_error();
    EXPECT_TRUE(Alone.text().isEmpty());

    QLineEdit Field;
    FieldError Unused(&Field);
    Unused.clear_error();
    EXPECT_EQ(Field.property("IsInvalid"), QVariant(false));
    EXPECT_TRUE(Field.styleSheet().isEmpty());
}

TEST_F(FeedbackTest, BannersWithAndWithoutButtons) {
    Banner Plain(nullptr, QStringLiteral("Offline: suggestions are paused"), QStringLiteral("warning"), QString(),
                 false);
    EXPECT_TRUE(buttons_of(Plain).isEmpty());
    EXPECT_EQ(Plain.action_button(), nullptr);

    Banner Full(nullptr, QStringLiteral("The call closes in 3 days"), QStringLiteral("info"),
                QStringLiteral("Open call"));
    QSignalSpy Triggered(&Full, &Banner::ActionTriggered);
    QSignalSpy Dismissed(&Full, &Banner::Dismissed);
    bool WasHiddenWhenDismissed = false;
    QObject::connect(&Full, &Banner::Dismissed, [&] { WasHiddenWhenDismissed = Full.isHidden(); });
    Full.show();
    ASSERT_NE(Full.action_button(), nullptr);
    EXPECT_EQ(Full.action_button()->accessibleName(), QStringLiteral("Open call"));
    QTest::mouseClick(Full.action_button(), Qt::LeftButton);
    EXPECT_EQ(Triggered.count(), 1);
    EXPECT_TRUE(Full.isVisible());

    QPushButton* Dismiss = nullptr;
    for (QPushButton* Button : buttons_of(Full)) {
        if (Button->accessibleName() == QStringLiteral("Dismiss this message")) {
            Dismiss = Button;
        }
    }
    ASSERT_NE(Dismiss, nullptr);
    EXPECT_EQ(Dismiss->toolTip(), QStringLiteral("Dismiss"));
    QTest::mouseClick(Dismiss, Qt::LeftButton);
    EXPECT_EQ(Dismissed.count(), 1);
    EXPECT_TRUE(WasHiddenWhenDismissed);
    // Shown again by its owner, it can be dismissed again.
    Full.show();
    QTest::mouseClick(Dismiss, Qt::LeftButton);
    EXPECT_EQ(Dismissed.count(), 2);

    Full.set_message(QStringLiteral("The call closes tomorrow"));
    QLabel* Message = nullptr;
    for (QLabel* Label : Full.findChildren<QLabel*>()) {
        if (Label->text() == QStringLiteral("The call closes tomorrow")) {
            Message = Label;
        }
    }
    ASSERT_NE(Message, nullptr);
    EXPECT_EQ(Message->accessibleName(), QStringLiteral("The call closes tomorrow"));
}

TEST(ErrorDetails, JoinsTheTrimmedPartsWithBlankLines) {
    struct DetailCase {
        QString Summary;
        QString Cause;
        QString NextStep;
        QString Expected;
    };
    const std::vector<DetailCase> Cases{
        {QStringLiteral(" Export failed "), QStringLiteral("The disk is full."), QStringLiteral(" Free space. "),
         QStringLiteral("Export failed\n\nThe disk is full.\n\nFree space.")},
        {QStringLiteral("Export failed"), QStringLiteral("  "), QStringLiteral("Try again."),
         QStringLiteral("Export failed\n\nTry again.")},
        {QStringLiteral(" Export failed\n"), QString(), QStringLiteral("\t"), QStringLiteral("Export failed")},
        {QStringLiteral("  "), QStringLiteral("No network."), QString(), QStringLiteral("\n\nNo network.")},
    };
    for (const DetailCase& Case : Cases) {
        EXPECT_EQ(build_error_details(Case.Summary, Case.Cause, Case.NextStep), Case.Expected);
    }
}
