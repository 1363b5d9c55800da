// "+ Add …" over every screen and dialog: each button that adds a row to a table or list
// leaves the caret in the new row's first field, so the next keys type there and a space
// never adds a second empty row.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QSet>
#include <QTest>
#include <cctype>
#include <ostream>

#include "tests/gallery/sheet_walk.h"
#include "widgets/dialogs.h"
#include "widgets/kit/widgets_common.h"

namespace gallery {
void PrintTo(const GallerySheet& Sheet, std::ostream* Out);
}  // namespace gallery

namespace {

// A button that appends a row: "+ Add member", "+ Add category", "+ registration"; not the
// ones that open a picker or a prompt first.
bool is_add_row_button(const QAbstractButton* Button) {
    const QString Text = Button->text();
    return (Text.startsWith(QStringLiteral("\uFF0B Add ")) && !Text.contains(u'\u2026') &&
            !Text.contains(QStringLiteral("section tab"))) ||
           Text == QStringLiteral("\uFF0B registration");
}

class AddRowFocus : public ::testing::TestWithParam<GallerySheet> {};

}  // namespace

TEST_P(AddRowFocus, TheCaretGoesToTheNewRow) {
    // A picker or prompt a button might open is answered with nothing.
    DialogHandlers Handlers;
    Handlers.Exec = [](QDialog&) { return 0; };
    const ScopedDialogHandlers Quiet(Handlers);
    std::unique_ptr<QWidget> Widget = gallery::shown_sheet(GetParam());
    QList<QPointer<QAbstractButton>> Pressed;
    gallery::for_each_page(Widget.get(), [&] {
        for (const QPointer<QAbstractButton>& Held : gallery::held_children<QAbstractButton>(Widget.get())) {
            QAbstractButton* Button = Held.data();
            if (Button == nullptr || !is_add_row_button(Button) || !Button->isVisible() || !Button->isEnabled() ||
                Pressed.contains(Button)) {
                continue;
            }
            Pressed.append(Button);
            const QList<QWidget*> Before = Widget->findChildren<QWidget*>();
            const QSet<QWidget*> Existing(Before.begin(), Before.end());
            Button->setFocus(Qt::TabFocusReason);
            QTest::mouseClick(Button, Qt::LeftButton);
            QApplication::processEvents();
            QWidget* Caret = QApplication::focusWidget();
            const std::string Name = Button->text().toStdString();
            ASSERT_NE(Caret, nullptr) << Name;
            EXPECT_NE(Caret, Button) << Name << ": the keys stay on the button";
            EXPECT_TRUE(is_text_entry(Caret)) << Name << ": the caret is in " << Caret->metaObject()->className();
            // In the row just made: a field of a new row, or the editor a table opened on its
            // new row.
            EXPECT_FALSE(Existing.contains(Caret)) << Name << ": the caret is in a field that was there before";
            // What is typed next lands there.
            if (auto* Line = qobject_cast<QLineEdit*>(Caret)) {
                QTest::keyClicks(Line, QStringLiteral("Zq"));
                EXPECT_TRUE(Line->text().contains(QStringLiteral("Zq"))) << Name;
            }
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Sheets, AddRowFocus, ::testing::ValuesIn(gallery::gallery_sheets()),
                         [](const ::testing::TestParamInfo<GallerySheet>& Info) {
                             return gallery::sheet_test_name(Info.param);
                         });
