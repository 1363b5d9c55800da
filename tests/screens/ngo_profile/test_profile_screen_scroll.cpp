// Mission and Vision & Values written on their cards on a small screen: the editor opens
// in view with the caret in it, and Save leaves the card where it was, the keyboard focus on
// its Edit action; so does the Save of a card's dialog.
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>

#include "tests/screens/ngo_profile/profile_screen_test.h"
#include "tests/support/profile_fixture.h"

namespace {

class InPlaceCardsInView : public ProfileScreenTest {
protected:
    QScrollArea* page() const { return _screen->findChild<QScrollArea*>(); }

    // Whether Widget shows whole inside the page's viewport.
    bool is_in_view(const QWidget* Widget) const {
        QWidget* Viewport = page()->viewport();
        const QRect Rect(Widget->mapTo(Viewport, QPoint(0, 0)), Widget->size());
        return Widget->isVisible() && Viewport->rect().contains(Rect);
    }

    // Scrolls the page so that the card's top edge sits at the top of the viewport, as a
    // person scrolls down to it.
    void scroll_to(const QString& Title) {
        ProfileCard* Card = card(Title);
        QScrollBar* Bar = page()->verticalScrollBar();
        const int Top = Card->mapTo(page()->widget(), QPoint(0, 0)).y();
        Bar->setValue(std::min(Top, Bar->maximum()));
        QApplication::processEvents();
    }
};

TEST_F(InPlaceCardsInView, EditOpensInViewAndSaveKeepsThePlace) {
    NGOProfile Profile = every_card_filled_profile();
    open_screen(Profile);
    _screen->resize(1366, 768);
    for (const QString& Title : {MISSION, VISION}) {
        SCOPED_TRACE(Title.toStdString());
        ASSERT_TRUE(QTest::qWaitFor([this] { return page()->verticalScrollBar()->maximum() > 200; }));
        scroll_to(Title);
        click(Title, EDIT);
        QTextEdit* Editor = editor(Title);
        ASSERT_NE(Editor, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return is_in_view(Editor) && is_in_view(button(card(Title), SAVE)); }));
        EXPECT_EQ(_screen->window()->focusWidget(), Editor);

        QTest::keyClicks(Editor, QStringLiteral(" More."));
        const int Before = page()->verticalScrollBar()->value();
        click(Title, SAVE);
        // Where it was, as far as the page lets it: the saved text is shorter than the
        // editor was tall, so the page may end sooner.
        EXPECT_EQ(page()->verticalScrollBar()->value(), std::min(Before, page()->verticalScrollBar()->maximum()));
        QPushButton* Edit = button(card(Title), EDIT);
        ASSERT_NE(Edit, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return is_in_view(Edit); }));
        EXPECT_EQ(_screen->window()->focusWidget(), Edit);
        EXPECT_TRUE(stored().Mission.endsWith(QStringLiteral(" More.")) ||
                    stored().VisionValues.endsWith(QStringLiteral(" More.")));
    }
}

TEST_F(InPlaceCardsInView, ADialogsSaveKeepsThePlaceAndTheFocusOnItsEdit) {
    NGOProfile Profile = every_card_filled_profile();
    open_screen(Profile);
    _screen->resize(1366, 768);
    _answer_dialog = [](QDialog& Dialog) {
        // A person changes a field, as a Save follows a change.
        if (auto* Input = Dialog.findChild<QLineEdit*>(); Input && Input->text().isEmpty()) {
            Input->setText(QStringLiteral("MH/2017/0123456"));
        }
        return int(QDialog::Accepted);
    };
    for (const QString& Title :
         {QStringLiteral("Legal & Compliance"), QStringLiteral("Financials"),
          QStringLiteral("\U0001F3C5 Recognition & Partnerships"), QStringLiteral("Contact & Identity")}) {
        SCOPED_TRACE(Title.toStdString());
        ASSERT_TRUE(QTest::qWaitFor([this] { return page()->verticalScrollBar()->maximum() > 200; }));
        scroll_to(Title);
        const int Before = page()->verticalScrollBar()->value();
        click(Title, EDIT);
        // Once the rebuilt cards have their height, the page is where it was.
        EXPECT_TRUE(QTest::qWaitFor([&] { return page()->verticalScrollBar()->value() == Before; }))
            << page()->verticalScrollBar()->value() << " after " << Before;
        QPushButton* Edit = button(card(Title), EDIT);
        ASSERT_NE(Edit, nullptr);
        EXPECT_EQ(_screen->window()->focusWidget(), Edit);
        EXPECT_TRUE(is_in_view(Edit));
    }
}

}  // namespace

// At 150 % on 1366x768 the screen beside the rail is some 660 px wide: the header and the
// card toolbar wrap, the cards stand in one column, and nothing needs a sideways scroll.
TEST_F(InPlaceCardsInView, ANarrowWindowReflowsTheHeaderToolbarAndCards) {
    NGOProfile Profile = every_card_filled_profile();
    open_screen(Profile);
    _screen->resize(660, 700);
    ASSERT_TRUE(QTest::qWaitFor([this] { return page()->verticalScrollBar()->maximum() > 200; }));
    QApplication::processEvents();
    EXPECT_EQ(page()->horizontalScrollBar()->maximum(), 0)
        << "the page asks " << page()->widget()->minimumSizeHint().width() << " px";
    QWidget* Viewport = page()->viewport();
    for (QPushButton* Button : page()->widget()->findChildren<QPushButton*>()) {
        if (!Button->isVisibleTo(page()->widget())) {
            continue;
        }
        const QRect Rect(Button->mapTo(Viewport, QPoint(0, 0)), Button->size());
        EXPECT_LE(Rect.right(), Viewport->width()) << Button->text().toStdString();
        EXPECT_GE(Button->width(), Button->minimumSizeHint().width()) << Button->text().toStdString();
    }
}
