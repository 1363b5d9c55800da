// The budget templates screen as a person uses it: the library and its rows, the total of
// the default shares, New, Duplicate, Rename, Delete and Save with their prompts and
// toasts, the edits kept whenever the table is left, and the category columns' widths.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <memory>

#include "platform/config.h"
#include "platform/locale/locale_service.h"
#include "screens/budget_templates/screen.h"
#include "storage/repositories/budget_repository.h"
#include "tests/support/budget_records.h"
#include "tests/support/budget_templates_screen_probe.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/temp_home.h"
#include "utils/sqlite_db.h"
#include "widgets/dialogs.h"
#include "widgets/field_wheel_guard.h"

namespace {

// Fixture that owns one screen at a time and looks into it through the probe. Templates stored
// before make_screen() are in the library it shows; one stored later appears only after refresh().
class BudgetTemplatesScreenTest : public TempHomeTest {
protected:
    // The screen is destroyed before the base fixture tears down, so its destructor still runs in
    // the surroundings that the base set up.
    void TearDown() override {
        _screen.reset();
        TempHomeTest::TearDown();
    }

    // The fixture keeps ownership, and the returned pointer is valid until the next call or
    // TearDown. A second call builds the new screen first and then destroys the old one.
    BudgetTemplatesScreen* make_screen() {
        _screen = std::make_unique<BudgetTemplatesScreen>();
        _screen->resize(1280, 800);
        _screen->show();
        QApplication::processEvents();
        return _screen.get();
    }

    static BudgetTemplate stored(const QString& Name, const QList<CategoryShare>& Shares = {}) {
        return stored_budget_template(Name, Shares);
    }

    // Reads the database afresh and not the screen's copy, so a test can tell a stored edit from
    // one that is only in the table. The id must exist, since value() throws on an empty result.
    static BudgetTemplate read(qint64 Id) { return BudgetRepository().get_template(Id).value(); }

    QStringList list_names() const {
        QStringList Names;
        for (int Row = 0; Row < BudgetTemplatesScreenProbe::template_list(*_screen)->count(); ++Row) {
            // A row's text is the name, a line break and the details, so the first section of
            // "Core\n2 categories" is "Core".
            Names << BudgetTemplatesScreenProbe::template_list(*_screen)->item(Row)->text().section(QLatin1Char('\n'),
                                                                                                    0, 0);
        }
        return Names;
    }

    QDoubleSpinBox* percent_box(int Row) const {
        // Shares are edited in a spin box set into the cell, not in the item's text. A row outside
        // the table gives nullptr, so callers must pass an existing one.
        return qobject_cast<QDoubleSpinBox*>(
            BudgetTemplatesScreenProbe::category_table(*_screen)->cellWidget(Row, COLUMN_PERCENT));
    }

    QStringList toasts() const { return maker_toast_texts(_screen.get()); }

    // Widens or narrows the table so that its viewport is Width pixels wide.
    void set_viewport_width(int Width) {
        QTableWidget* Table = BudgetTemplatesScreenProbe::category_table(*_screen);
        // The table's width less its viewport's is what frame and scroll bar take. With a table of
        // 1000 and a viewport of 998, asking for 600 sets 602.
        Table->setFixedWidth(Width + Table->width() - Table->viewport()->width());
        QApplication::processEvents();
        // A failing ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(Table->viewport()->width(), Width);
    }

    std::unique_ptr<BudgetTemplatesScreen> _screen;
};

// Answers every text prompt with Text (none: cancels) and every question with Answer,
// noting the prompts' titles and presets.
struct Answers {
    explicit Answers(std::optional<QString> Reply, QMessageBox::StandardButton Button = QMessageBox::Yes)
        : Text(std::move(Reply)), Answer(Button) {}

    std::optional<QString> Text;
    QMessageBox::StandardButton Answer;
    QStringList Asked;

    // The handler holds this object by pointer, so an Answers must outlive the handlers made from
    // it; the tests declare it before their ScopedDialogHandlers for that reason. Text and Answer
    // are read anew at each dialog, so a test can change them between two actions.
    DialogHandlers handlers() {
        return {.Exec = [this](QDialog& Dialog) -> int {
            // The dialog's type decides the kind of result: a text prompt ends with Accepted or
            // Rejected, any other dialog with the value of a message box button.
            if (auto* Prompt = qobject_cast<QInputDialog*>(&Dialog)) {
                // Noted before the reply overwrites the text, so the entry shows the preset, as in
                // "Duplicate template | New name: | Core (copy)".
                Asked << Prompt->windowTitle() + QStringLiteral(" | ") + Prompt->labelText() + QStringLiteral(" | ") +
                             Prompt->textValue();
                if (!Text) {
                    return QDialog::Rejected;
                }
                // The handler can return only a code, so the reply has to be left in the prompt
                // itself.
                Prompt->setTextValue(*Text);
                return QDialog::Accepted;
            }
            Asked << Dialog.windowTitle();
            return Answer;
        }};
    }
};

}  // namespace

TEST_F(BudgetTemplatesScreenTest, AnEmptyLibraryShowsTheEmptyStateWithOnlyNewEnabled) {
    BudgetTemplatesScreen* Screen = make_screen();
    EXPECT_EQ(BudgetTemplatesScreenProbe::template_list(*Screen)->count(), 0);
    EXPECT_FALSE(BudgetTemplatesScreenProbe::open_template(*Screen));
    EXPECT_TRUE(BudgetTemplatesScreenProbe::empty_label(*Screen)->isVisible());
    EXPECT_EQ(BudgetTemplatesScreenProbe::empty_label(*Screen)->text(),
              QStringLiteral("\U0001F4CA\nNo template selected.\nPick one on the left, or create a new one."));
    // The casts give the three pointers one common type, without which the braced list could not
    // be deduced.
    for (QWidget* Hidden : {static_cast<QWidget*>(BudgetTemplatesScreenProbe::category_table(*Screen)),
                            static_cast<QWidget*>(BudgetTemplatesScreenProbe::total_label(*Screen)),
                            static_cast<QWidget*>(BudgetTemplatesScreenProbe::save_button(*Screen))}) {
        EXPECT_FALSE(Hidden->isVisible());
    }
    EXPECT_TRUE(BudgetTemplatesScreenProbe::new_button(*Screen)->isEnabled());
    // Duplicate, Rename and Delete act on the template open: with none, they take no click.
    const QList<QPushButton*> OnTemplate = {BudgetTemplatesScreenProbe::duplicate_button(*Screen),
                                            BudgetTemplatesScreenProbe::rename_button(*Screen),
                                            BudgetTemplatesScreenProbe::delete_button(*Screen)};
    for (QPushButton* Button : OnTemplate) {
        EXPECT_FALSE(Button->isEnabled()) << Button->text().toStdString();
    }
    // The result names what could not be stored. With nothing open there is nothing to store, so
    // the list is empty.
    EXPECT_EQ(Screen->save_pending_changes(), QStringList());
    // Duplicate, Rename and Delete with nothing open ask nothing.
    Answers Reply{QStringLiteral("X")};
    const ScopedDialogHandlers Handlers(Reply.handlers());
    // Called directly, because a click on a disabled button would not get this far; each action
    // has to check for an open template by itself.
    BudgetTemplatesScreenProbe::on_duplicate_template(*Screen);
    BudgetTemplatesScreenProbe::on_rename_template(*Screen);
    BudgetTemplatesScreenProbe::on_delete_template(*Screen);
    EXPECT_TRUE(Reply.Asked.isEmpty());

    // A template made and open: they take it.
    stored(QStringLiteral("School WASH"), {{QStringLiteral("Hardware"), 60.0}});
    // The template was stored without the screen's knowledge, so it takes a reload to list it. The
    // reload also opens it, which is what enables the buttons.
    Screen->refresh();
    ASSERT_TRUE(BudgetTemplatesScreenProbe::open_template(*Screen));
    for (QPushButton* Button : OnTemplate) {
        EXPECT_TRUE(Button->isEnabled()) << Button->text().toStdString();
    }
}

TEST_F(BudgetTemplatesScreenTest, TheLibraryListsUsedTemplatesFirstWithTheirCountsAndLastUse) {
    // By name Zeta would come last; its use puts it ahead of Alpha and beta, which follow in name
    // order.
    stored(QStringLiteral("beta"), {{QStringLiteral("Staff"), 100.0}});
    stored(QStringLiteral("Alpha"));
    const BudgetTemplate Used = stored(QStringLiteral("Zeta"), {{QStringLiteral("A"), 50}, {QStringLiteral("B"), 50}});
    BudgetRepository().mark_template_used(*Used.Id);
    BudgetTemplatesScreen* Screen = make_screen();
    ASSERT_EQ(BudgetTemplatesScreenProbe::template_list(*Screen)->count(), 3);
    // Used was returned before the template was marked, so the time of use has to be read again.
    // The row shows only its first ten characters.
    const QString LastUsed = read(*Used.Id).LastUsedAt.left(10);
    EXPECT_EQ(BudgetTemplatesScreenProbe::template_list(*Screen)->item(0)->text(),
              QStringLiteral("Zeta\n2 categories \u00B7 ") + LastUsed);
    EXPECT_EQ(BudgetTemplatesScreenProbe::template_list(*Screen)->item(1)->text(),
              QStringLiteral("Alpha\n0 categories \u00B7 never used"));
    // The wording follows the number: one category is singular, while none and two are plural.
    EXPECT_EQ(BudgetTemplatesScreenProbe::template_list(*Screen)->item(2)->text(),
              QStringLiteral("beta\n1 category \u00B7 never used"));
    // The first one is open.
    EXPECT_EQ(BudgetTemplatesScreenProbe::open_template(*Screen)->Name, QStringLiteral("Zeta"));
    EXPECT_EQ(BudgetTemplatesScreenProbe::editor_title_label(*Screen)->text(), QStringLiteral("Zeta"));
    EXPECT_EQ(BudgetTemplatesScreenProbe::category_table(*Screen)->rowCount(), 2);
    EXPECT_FALSE(BudgetTemplatesScreenProbe::empty_label(*Screen)->isVisible());
}

TEST_F(BudgetTemplatesScreenTest, TheTotalLineFollowsEveryShareAndGatesAddCategory) {
    stored(QStringLiteral("Core"),
           {{QStringLiteral("A"), 33.3}, {QStringLiteral("B"), 33.3}, {QStringLiteral("C"), 33.3}});
    BudgetTemplatesScreen* Screen = make_screen();
    const QString Disabled =
        QStringLiteral("The defaults already add up to 100% or more \u2014 lower a row to make room.");
    // Rows A and B stay at 33.3, so each total is 66.6 plus Last: 33.4 gives 100.0 and 33.5 gives
    // 100.1. The closing 0.0 checks that a table once over the limit opens up again and loses its
    // tooltip.
    const struct {
        double Last;
        QString Text;
        bool IsAddEnabled;
    } Cases[] = {
        {33.3, QStringLiteral("Defaults total 99.9%"), true},
        {33.4, QStringLiteral("Defaults total 100.0% \u2014 fully allocated."), false},
        {33.5, QStringLiteral("Defaults total 100.1% \u2014 over 100%. Lower a row before adding another category."),
         false},
        {0.0, QStringLiteral("Defaults total 66.6%"), true},
    };
    for (const auto& Case : Cases) {
        // Setting the value emits the box's change signal, so the total line and the button must
        // follow with no save or reload in between.
        percent_box(2)->setValue(Case.Last);
        EXPECT_EQ(BudgetTemplatesScreenProbe::total_label(*Screen)->text(), Case.Text);
        EXPECT_EQ(BudgetTemplatesScreenProbe::add_category_button(*Screen)->isEnabled(), Case.IsAddEnabled)
            << Case.Last;
        EXPECT_EQ(BudgetTemplatesScreenProbe::add_category_button(*Screen)->toolTip(),
                  Case.IsAddEnabled ? QString() : Disabled);
    }
    // Full is a band and not a single point: 99.95 and 100.05 both count as full, 99.94 leaves
    // room and 100.06 is over. The tiny errors of adding shares such as 33.3 + 33.3 + 33.4
    // therefore cannot tip the state.
    EXPECT_EQ(total_percent_state(99.94), TOTAL_ROOM);
    EXPECT_EQ(total_percent_state(99.95), TOTAL_FULL);
    EXPECT_EQ(total_percent_state(100.05), TOTAL_FULL);
    EXPECT_EQ(total_percent_state(100.06), TOTAL_OVER);
    // An activation that still arrives while full adds nothing.
    percent_box(2)->setValue(33.4);
    // The loop ended at 66.6, which is why the last share was first put back to 33.4; with room
    // left, this call would add a row.
    BudgetTemplatesScreenProbe::on_add_category(*Screen);
    EXPECT_EQ(BudgetTemplatesScreenProbe::category_table(*Screen)->rowCount(), 3);
}

TEST_F(BudgetTemplatesScreenTest, ANewTemplateIsBuiltRowByRowAndSaved) {
    BudgetTemplatesScreen* Screen = make_screen();
    // The blanks around the name check that it is trimmed before it is used.
    Answers Reply{QStringLiteral("  Core  ")};
    const ScopedDialogHandlers Handlers(Reply.handlers());
    QTest::mouseClick(BudgetTemplatesScreenProbe::new_button(*Screen), Qt::LeftButton);
    // The third part is empty because a new template's prompt has no preset.
    EXPECT_EQ(Reply.Asked, QStringList({QStringLiteral("New budget template | Template name: | ")}));
    ASSERT_TRUE(BudgetTemplatesScreenProbe::open_template(*Screen));
    EXPECT_EQ(BudgetTemplatesScreenProbe::open_template(*Screen)->Name, QStringLiteral("Core"));
    EXPECT_EQ(BudgetTemplatesScreenProbe::total_label(*Screen)->text(), QStringLiteral("Defaults total 0.0%"));
    // Creating a template stays silent, so the toast of the later Save can be compared as the
    // whole list.
    EXPECT_TRUE(toasts().isEmpty());

    // 60 must leave Add category enabled for the second pass, and the 40 that follows must close
    // it.
    for (const auto& [Name, Percent] : {std::pair{"Personnel", 60.0}, std::pair{"Admin", 40.0}}) {
        QTest::mouseClick(BudgetTemplatesScreenProbe::add_category_button(*Screen), Qt::LeftButton);
        // A category is added at the end, so the new row is the last one.
        const int Row = BudgetTemplatesScreenProbe::category_table(*Screen)->rowCount() - 1;
        // The new row's name is open for typing.
        QLineEdit* Editor = nullptr;
        // The editor of a cell is a direct child of the viewport. The line edits inside the spin
        // boxes lie one level deeper and must not be picked up.
        for (QLineEdit* Open :
             BudgetTemplatesScreenProbe::category_table(*Screen)->viewport()->findChildren<QLineEdit*>(
                 QString(), Qt::FindDirectChildrenOnly)) {
            Editor = Open->isVisible() ? Open : Editor;  // a closed editor waits for its deletion
        }
        ASSERT_NE(Editor, nullptr);
        EXPECT_EQ(Editor->text(), QStringLiteral("New category"));
        Editor->setText(QString::fromLatin1(Name));
        QTest::keyClick(Editor, Qt::Key_Return);
        // The delegate commits and closes its editor on the next turn of the event loop.
        QApplication::processEvents();
        EXPECT_EQ(BudgetTemplatesScreenProbe::category_table(*Screen)->item(Row, COLUMN_CATEGORY)->text(),
                  QString::fromLatin1(Name));
        percent_box(Row)->setValue(Percent);
    }
    EXPECT_EQ(BudgetTemplatesScreenProbe::total_label(*Screen)->text(),
              QStringLiteral("Defaults total 100.0% \u2014 fully allocated."));
    EXPECT_FALSE(BudgetTemplatesScreenProbe::add_category_button(*Screen)->isEnabled());
    // A blank row is not stored.
    BudgetTemplatesScreenProbe::category_table(*Screen)->insertRow(2);
    // Put into the table directly, since Add category is disabled at 100 %. The row has a name of
    // blanks and no spin box, and saving has to cope with both.
    BudgetTemplatesScreenProbe::category_table(*Screen)->setItem(2, COLUMN_CATEGORY,
                                                                 new QTableWidgetItem(QStringLiteral("   ")));

    QTest::mouseClick(BudgetTemplatesScreenProbe::save_button(*Screen), Qt::LeftButton);
    EXPECT_EQ(toasts(), QStringList({QStringLiteral("Saved \"Core\".")}));
    // Read by the open template's id, which the test has no other way to know because the screen
    // created the template.
    const BudgetTemplate Saved = read(*BudgetTemplatesScreenProbe::open_template(*Screen)->Id);
    ASSERT_EQ(Saved.Categories.size(), 2);
    EXPECT_EQ(Saved.Categories[0].Name, QStringLiteral("Personnel"));
    EXPECT_DOUBLE_EQ(Saved.Categories[1].DefaultPercent, 40.0);
    // The blank row has gone from the table as well as from the store.
    EXPECT_EQ(BudgetTemplatesScreenProbe::category_table(*Screen)->rowCount(), 2);
    EXPECT_EQ(BudgetTemplatesScreenProbe::template_list(*Screen)->currentItem()->text(),
              QStringLiteral("Core\n2 categories \u00B7 never used"));
}

TEST_F(BudgetTemplatesScreenTest, NamesThatClashOnlyInLetterCaseAreRefused) {
    stored(QStringLiteral("Core"));
    BudgetTemplatesScreen* Screen = make_screen();
    Answers Reply{QStringLiteral("core")};
    const ScopedDialogHandlers Handlers(Reply.handlers());
    BudgetTemplatesScreenProbe::on_new_template(*Screen);
    EXPECT_EQ(toasts(), QStringList({QStringLiteral("A template named \"core\" already exists.")}));
    EXPECT_EQ(list_names(), QStringList({QStringLiteral("Core")}));
    // Cancelled and blank names do nothing at all.
    for (const std::optional<QString>& Text : {std::optional<QString>(), std::optional<QString>(QStringLiteral(" "))}) {
        Reply.Text = Text;
        BudgetTemplatesScreenProbe::on_new_template(*Screen);
        EXPECT_EQ(list_names(), QStringList({QStringLiteral("Core")}));
    }
    // The one toast is the refusal of "core"; neither the cancelled prompt nor the blank name
    // added another.
    EXPECT_EQ(toasts().size(), 1);
}

TEST_F(BudgetTemplatesScreenTest, DuplicateCopiesWhatTheWriterSeesAndRefusesTheSameCopyTwice) {
    const BudgetTemplate Source = stored(QStringLiteral("Core"), {{QStringLiteral("Staff"), 60.0}});
    BudgetTemplatesScreen* Screen = make_screen();
    // This edit is not saved by the test. Duplicating has to store it in the source and carry it
    // into the copy, so both must read 70 and not 60 afterwards.
    percent_box(0)->setValue(70.0);
    Answers Reply{QStringLiteral("Core (copy)")};
    const ScopedDialogHandlers Handlers(Reply.handlers());
    BudgetTemplatesScreenProbe::on_duplicate_template(*Screen);
    EXPECT_EQ(Reply.Asked, QStringList({QStringLiteral("Duplicate template | New name: | Core (copy)")}));
    EXPECT_EQ(BudgetTemplatesScreenProbe::open_template(*Screen)->Name, QStringLiteral("Core (copy)"));
    EXPECT_DOUBLE_EQ(BudgetTemplatesScreenProbe::open_template(*Screen)->Categories.at(0).DefaultPercent, 70.0);
    EXPECT_DOUBLE_EQ(read(*Source.Id).Categories.at(0).DefaultPercent, 70.0);

    // Back on the source, the same preset name a second time.
    BudgetTemplatesScreenProbe::template_list(*Screen)->setCurrentRow(
        static_cast<int>(list_names().indexOf(QStringLiteral("Core"))));
    BudgetTemplatesScreenProbe::on_duplicate_template(*Screen);
    EXPECT_EQ(toasts(), QStringList({QStringLiteral("A template named \"Core (copy)\" already exists.")}));
    // The source and the first copy; the refused second attempt adds nothing and leaves the source
    // open.
    EXPECT_EQ(list_names().size(), 2);
    EXPECT_EQ(BudgetTemplatesScreenProbe::open_template(*Screen)->Name, QStringLiteral("Core"));
}

TEST_F(BudgetTemplatesScreenTest, RenameStoresTheTableUnderTheNewNameButNotUnderTheSameName) {
    const BudgetTemplate Template = stored(QStringLiteral("Core"), {{QStringLiteral("Staff"), 60.0}});
    stored(QStringLiteral("Field"));
    BudgetTemplatesScreen* Screen = make_screen();
    // Rows are looked up by name, so the test does not depend on the order of the list.
    BudgetTemplatesScreenProbe::template_list(*Screen)->setCurrentRow(
        static_cast<int>(list_names().indexOf(QStringLiteral("Core"))));
    // The id serves as a marker for writes: a store gives the categories new ids, so an unchanged
    // one means that nothing was stored.
    const qint64 CategoryId = *read(*Template.Id).Categories.at(0).Id;
    percent_box(0)->setValue(65.0);
    Answers Reply{QStringLiteral("Core")};
    const ScopedDialogHandlers Handlers(Reply.handlers());

    // The same name: nothing stored, nothing reloaded, the edit still in the table.
    BudgetTemplatesScreenProbe::on_rename_template(*Screen);
    EXPECT_EQ(*read(*Template.Id).Categories.at(0).Id, CategoryId);
    EXPECT_DOUBLE_EQ(percent_box(0)->value(), 65.0);

    // Another template's name in other letters: refused, the table kept.
    Reply.Text = QStringLiteral("FIELD");
    BudgetTemplatesScreenProbe::on_rename_template(*Screen);
    EXPECT_EQ(toasts(), QStringList({QStringLiteral("A template named \"FIELD\" already exists.")}));
    EXPECT_EQ(BudgetTemplatesScreenProbe::open_template(*Screen)->Name, QStringLiteral("Core"));
    EXPECT_DOUBLE_EQ(percent_box(0)->value(), 65.0);

    // Its own name in other letters is a rename, stored with the table.
    Reply.Text = QStringLiteral("CORE");
    // The comparison of names ignores letter case but has to leave out the template being renamed,
    // or "CORE" would clash with its own "Core".
    BudgetTemplatesScreenProbe::on_rename_template(*Screen);
    EXPECT_EQ(read(*Template.Id).Name, QStringLiteral("CORE"));
    // The 65.0 was typed before the first attempt, outlived two renames that stored nothing, and
    // is written together with the new name.
    EXPECT_DOUBLE_EQ(read(*Template.Id).Categories.at(0).DefaultPercent, 65.0);
    EXPECT_EQ(BudgetTemplatesScreenProbe::open_template(*Screen)->Name, QStringLiteral("CORE"));
    EXPECT_EQ(BudgetTemplatesScreenProbe::editor_title_label(*Screen)->text(), QStringLiteral("CORE"));
}

TEST_F(BudgetTemplatesScreenTest, DeleteAsksFirstAndDropsOnlyTheDeletedTemplatesEdits) {
    const BudgetTemplate Core = stored(QStringLiteral("Core"), {{QStringLiteral("Staff"), 60.0}});
    stored(QStringLiteral("Field"));
    BudgetTemplatesScreen* Screen = make_screen();
    BudgetTemplatesScreenProbe::template_list(*Screen)->setCurrentRow(
        static_cast<int>(list_names().indexOf(QStringLiteral("Core"))));
    // An edit still pending when the template is deleted. It has to go with the template, because
    // the move to the next one would otherwise try to store it under an id that is gone.
    percent_box(0)->setValue(10.0);
    // The confirmation is first cancelled and later accepted. No text prompt belongs to this
    // action, so there is no reply to give.
    Answers Reply{std::nullopt, QMessageBox::Cancel};
    const ScopedDialogHandlers Handlers(Reply.handlers());
    BudgetTemplatesScreenProbe::on_delete_template(*Screen);
    EXPECT_EQ(Reply.Asked, QStringList({QStringLiteral("Delete template?")}));
    EXPECT_TRUE(BudgetRepository().get_template(*Core.Id));

    Reply.Answer = QMessageBox::Yes;
    BudgetTemplatesScreenProbe::on_delete_template(*Screen);
    EXPECT_FALSE(BudgetRepository().get_template(*Core.Id));
    EXPECT_EQ(list_names(), QStringList({QStringLiteral("Field")}));
    EXPECT_EQ(BudgetTemplatesScreenProbe::open_template(*Screen)->Name, QStringLiteral("Field"));

    // Field was opened by the screen after the first deletion and not by the test, so this call
    // removes the last template and the empty state returns.
    BudgetTemplatesScreenProbe::on_delete_template(*Screen);
    EXPECT_EQ(BudgetTemplatesScreenProbe::template_list(*Screen)->count(), 0);
    EXPECT_TRUE(BudgetTemplatesScreenProbe::empty_label(*Screen)->isVisible());
}

TEST_F(BudgetTemplatesScreenTest, PendingChangesAreWrittenOnceAndOnlyWhenTheTableDiffers) {
    const BudgetTemplate Template = stored(QStringLiteral("Core"), {{QStringLiteral("Staff"), 60.0}});
    BudgetTemplatesScreen* Screen = make_screen();
    // Goes to the database at each call, so the ids before and after a save can be compared.
    const auto category_id = [&] { return *read(*Template.Id).Categories.at(0).Id; };
    const qint64 Before = category_id();
    EXPECT_EQ(Screen->save_pending_changes(), QStringList());
    EXPECT_EQ(category_id(), Before);  // categories are rewritten by every store

    // A tick in Lock changes neither name nor share, which shows that the check state is part of
    // the comparison with the stored template.
    BudgetTemplatesScreenProbe::category_table(*Screen)->item(0, COLUMN_LOCK)->setCheckState(Qt::Checked);
    // An empty list says only that nothing failed, not whether anything was written; the category
    // id tells the two apart.
    EXPECT_EQ(Screen->save_pending_changes(), QStringList());
    const qint64 Stored = category_id();
    EXPECT_NE(Stored, Before);
    EXPECT_TRUE(read(*Template.Id).Categories.at(0).IsLocked);
    // The table now equals what the previous call stored, so a second write would show as yet
    // another id.
    EXPECT_EQ(Screen->save_pending_changes(), QStringList());
    EXPECT_EQ(category_id(), Stored);
}

TEST_F(BudgetTemplatesScreenTest, LeavingOrReloadingATemplateStoresItsEditsFirst) {
    const BudgetTemplate Core = stored(QStringLiteral("Core"), {{QStringLiteral("Staff"), 60.0}});
    const BudgetTemplate Field = stored(QStringLiteral("Field"), {{QStringLiteral("Kits"), 20.0}});
    BudgetTemplatesScreen* Screen = make_screen();
    // Neither template has been used, so they stand in name order: Core in row 0 and Field in row
    // 1. The row number used below relies on that.
    ASSERT_EQ(BudgetTemplatesScreenProbe::open_template(*Screen)->Name, QStringLiteral("Core"));

    // Another row.
    percent_box(0)->setValue(55.0);
    // The old table has to be stored before the new one is loaded over it. From here on
    // percent_box(0) belongs to Field.
    BudgetTemplatesScreenProbe::template_list(*Screen)->setCurrentRow(1);
    EXPECT_EQ(BudgetTemplatesScreenProbe::open_template(*Screen)->Name, QStringLiteral("Field"));
    EXPECT_DOUBLE_EQ(read(*Core.Id).Categories.at(0).DefaultPercent, 55.0);

    // A reload (leaving Settings) and a New.
    percent_box(0)->setValue(25.0);
    // The reload opens the first row again, so Core replaces Field, whose 25.0 must have been
    // stored by then.
    Screen->refresh();
    EXPECT_EQ(BudgetTemplatesScreenProbe::open_template(*Screen)->Name, QStringLiteral("Core"));
    EXPECT_DOUBLE_EQ(read(*Field.Id).Categories.at(0).DefaultPercent, 25.0);
    // This time the name is edited and not the share, and it is New that has to store it before
    // opening its own template.
    BudgetTemplatesScreenProbe::category_table(*Screen)->item(0, COLUMN_CATEGORY)->setText(QStringLiteral("Salaries"));
    Answers Reply{QStringLiteral("Lean")};
    const ScopedDialogHandlers Handlers(Reply.handlers());
    BudgetTemplatesScreenProbe::on_new_template(*Screen);
    EXPECT_EQ(BudgetTemplatesScreenProbe::open_template(*Screen)->Name, QStringLiteral("Lean"));
    EXPECT_EQ(read(*Core.Id).Categories.at(0).Name, QStringLiteral("Salaries"));

    // A store that refuses the name (two templates came to share it outside this screen):
    // the template stays open with its edits, and closing reports it.
    BudgetTemplatesScreenProbe::template_list(*Screen)->setCurrentRow(
        static_cast<int>(list_names().indexOf(QStringLiteral("Core"))));
    {
        // Written straight to the table, past the screen's own check of names, so that the next
        // store of Core meets a clash. The block ends the connection's life before the screen
        // writes again.
        SqliteConnection Connection(BudgetRepository().db_path());
        Connection.execute(QStringLiteral("UPDATE budget_templates SET Name = 'core' WHERE Id = ?"), {*Field.Id});
    }
    percent_box(0)->setValue(5.0);
    BudgetTemplatesScreenProbe::template_list(*Screen)->setCurrentRow(
        static_cast<int>(list_names().indexOf(QStringLiteral("Lean"))));
    EXPECT_EQ(toasts().last(), QStringLiteral("A template named \"Core\" already exists."));
    EXPECT_EQ(BudgetTemplatesScreenProbe::open_template(*Screen)->Name, QStringLiteral("Core"));
    // The selection has to return to Core along with the editor; otherwise the marked row and the
    // open table would belong to different templates.
    EXPECT_EQ(
        BudgetTemplatesScreenProbe::template_list(*Screen)->currentItem()->text().section(QLatin1Char('\n'), 0, 0),
        QStringLiteral("Core"));
    EXPECT_DOUBLE_EQ(percent_box(0)->value(), 5.0);
    // Earlier a reload went on to the first row. Here the edits cannot be stored, so loading
    // anything over the table would lose the 5.0.
    Screen->refresh();
    EXPECT_DOUBLE_EQ(percent_box(0)->value(), 5.0);
    EXPECT_EQ(Screen->save_pending_changes(), QStringList({QStringLiteral("budget template \u201CCore\u201D")}));
    // The store still holds the share written at the first change of row; the 5.0 exists only in
    // the table.
    EXPECT_DOUBLE_EQ(read(*Core.Id).Categories.at(0).DefaultPercent, 55.0);
}

TEST_F(BudgetTemplatesScreenTest, RemoveCategoryNeedsASelectedRow) {
    stored(QStringLiteral("Core"), {{QStringLiteral("Staff"), 60.0}, {QStringLiteral("Kits"), 10.0}});
    BudgetTemplatesScreen* Screen = make_screen();
    // Takes away the current cell, whatever loading the table may have made current.
    BudgetTemplatesScreenProbe::category_table(*Screen)->setCurrentCell(-1, -1);
    BudgetTemplatesScreenProbe::on_remove_category(*Screen);
    EXPECT_EQ(toasts(), QStringList({QStringLiteral("Select a category to remove.")}));
    EXPECT_EQ(BudgetTemplatesScreenProbe::category_table(*Screen)->rowCount(), 2);
    BudgetTemplatesScreenProbe::category_table(*Screen)->setCurrentCell(0, COLUMN_CATEGORY);
    BudgetTemplatesScreenProbe::on_remove_category(*Screen);
    EXPECT_EQ(BudgetTemplatesScreenProbe::category_table(*Screen)->rowCount(), 1);
    // The total follows the removal at once: without the 60 only the 10 of Kits is left.
    EXPECT_EQ(BudgetTemplatesScreenProbe::total_label(*Screen)->text(), QStringLiteral("Defaults total 10.0%"));
}

TEST_F(BudgetTemplatesScreenTest, ColumnsFitTheWidthAndKeepTheUsersShares) {
    stored(QStringLiteral("Core"), {{QStringLiteral("Staff"), 60.0}});
    BudgetTemplatesScreen* Screen = make_screen();
    // Without remembered shares the two widths and 64 for Lock fill the space: 386 + 150 + 64 =
    // 600, 158 + 78 + 64 = 300 and 48 + 48 + 64 = 160. At 100 both columns stay at 48, so together
    // they are wider than the space there is.
    const struct {
        int Available;
        std::pair<int, int> Widths;
    } Defaults[] = {{600, {386, 150}}, {300, {158, 78}}, {160, {48, 48}}, {100, {48, 48}}};
    for (const auto& Case : Defaults) {
        EXPECT_EQ(BudgetTemplatesScreenProbe::column_widths_for(*Screen, Case.Available), Case.Widths)
            << Case.Available;
    }

    // The same case through the real header: resizing the viewport has to apply the computed
    // widths.
    set_viewport_width(600);
    QHeaderView* Header = BudgetTemplatesScreenProbe::category_table(*Screen)->horizontalHeader();
    EXPECT_EQ(Header->sectionSize(COLUMN_CATEGORY), 386);
    EXPECT_EQ(Header->sectionSize(COLUMN_PERCENT), 150);
    EXPECT_EQ(Header->sectionSize(COLUMN_LOCK), 64);

    // A drag past the room left for Lock is capped; the shares are remembered.
    Header->resizeSection(COLUMN_CATEGORY, 450);
    // 450 + 150 would leave nothing for Lock, so Category is held at 600 - 150 - 64 = 386.
    EXPECT_EQ(Header->sectionSize(COLUMN_CATEGORY), 386);
    ASSERT_TRUE(BudgetTemplatesScreenProbe::column_fractions(*Screen));
    // The share comes from the capped width and not from the 450 asked for, measured against the
    // viewport's 600 pixels.
    EXPECT_DOUBLE_EQ(BudgetTemplatesScreenProbe::column_fractions(*Screen)->first, 386.0 / 600.0);
    // Each width is its share of the space, rounded: at 800 Category gets 800 * 386 / 600 = 514.7,
    // so 515, and Default % gets 800 * 150 / 600 = 200.
    const struct {
        int Available;
        std::pair<int, int> Widths;
    } Remembered[] = {
        {900, {579, 225}},
        {800, {515, 200}},
        // 257 and 100 overflow the room of 336 by 21, taken from Category.
        {400, {236, 100}},
    };
    for (const auto& Case : Remembered) {
        EXPECT_EQ(BudgetTemplatesScreenProbe::column_widths_for(*Screen, Case.Available), Case.Widths)
            << Case.Available;
    }
    set_viewport_width(800);
    EXPECT_EQ(Header->sectionSize(COLUMN_CATEGORY), 515);
    // Lock takes what the other two leave, 800 - 515 - 200 = 85, so its 64 is a lower limit and
    // not a fixed width.
    EXPECT_EQ(Header->sectionSize(COLUMN_LOCK), 85);

    // Shares of one half and one quarter, dragged at 800.
    Header->resizeSection(COLUMN_CATEGORY, 400);
    Header->resizeSection(COLUMN_PERCENT, 200);
    EXPECT_EQ(BudgetTemplatesScreenProbe::column_widths_for(*Screen, 800), std::make_pair(400, 200));
    // 200 + 100 + 64 is 364 and fits into 400, so nothing is taken from Category this time.
    EXPECT_EQ(BudgetTemplatesScreenProbe::column_widths_for(*Screen, 400), std::make_pair(200, 100));

    // The column menu's one action goes back to the default layout.
    const ScopedDialogHandlers Handlers({.Menu = [](QMenu& Menu, const QPoint&) -> QAction* {
        QAction* Reset = Menu.actions().value(0);
        EXPECT_EQ(Reset->text(), QStringLiteral("Reset column widths"));
        // The handler takes the place of the shown menu, so it has to trigger the action itself,
        // as a click would.
        Reset->trigger();
        return Reset;
    }});
    // Emitted by hand in place of a right click on the header; the handler above ignores the
    // point.
    emit Header->customContextMenuRequested(QPoint(10, 5));
    EXPECT_FALSE(BudgetTemplatesScreenProbe::column_fractions(*Screen));
    // The default layout at the present viewport of 800: 800 - 150 - 64 = 586.
    EXPECT_EQ(Header->sectionSize(COLUMN_CATEGORY), 586);
}

// Defaults short of 100 % are saved as typed, with a word about the share left unallocated;
// a full template is saved without one.
TEST_F(BudgetTemplatesScreenTest, SavingDefaultsBelowAHundredPercentSaysWhatStaysUnallocated) {
    stored(QStringLiteral("School WASH"), {{QStringLiteral("Hardware"), 60.0}, {QStringLiteral("Training"), 35.0}});
    BudgetTemplatesScreen* Screen = make_screen();
    ASSERT_EQ(BudgetTemplatesScreenProbe::open_template(*Screen)->Name, QStringLiteral("School WASH"));
    // Nothing was edited since loading, yet an explicit Save still answers with a toast. The
    // shares are 60 + 35 = 95, which leaves 5.
    QTest::mouseClick(BudgetTemplatesScreenProbe::save_button(*Screen), Qt::LeftButton);
    EXPECT_EQ(toasts(), QStringList({QStringLiteral("Saved \"School WASH\". Its defaults add up to 95.0%, so 5.0% "
                                                    "of a budget drawn from it stays unallocated.")}));

    percent_box(1)->setValue(40.0);
    QTest::mouseClick(BudgetTemplatesScreenProbe::save_button(*Screen), Qt::LeftButton);
    EXPECT_EQ(toasts().last(), QStringLiteral("Saved \"School WASH\"."));

    // Over a whole budget is refused, and the stored shares stay as they were.
    percent_box(1)->setValue(85.0);
    // 60 + 85 = 145, so this save must be turned down.
    QTest::mouseClick(BudgetTemplatesScreenProbe::save_button(*Screen), Qt::LeftButton);
    EXPECT_EQ(toasts().last(), QStringLiteral("Not saved: the defaults add up to 145.0%, more than a whole budget. "
                                              "Lower the shares to 100% or less, then save."));
    // Read from the store, where the 40.0 of the save before must still stand.
    const BudgetTemplate Kept = read(BudgetTemplatesScreenProbe::open_template(*Screen)->Id.value());
    ASSERT_EQ(Kept.Categories.size(), 2);
    EXPECT_EQ(Kept.Categories.at(1).DefaultPercent, 40.0);
}

// A share reached with Tab is typed over, not typed into.
TEST_F(BudgetTemplatesScreenTest, ADefaultShareReachedByTabIsTypedOver) {
    install_field_wheel_guard(qApp);  // as the program does at start
    stored(QStringLiteral("School WASH"), {{QStringLiteral("Hardware"), 0.0}});
    BudgetTemplatesScreen* Screen = make_screen();
    Screen->activateWindow();
    // Keyboard focus needs an active window; without one focusWidget() may be null and the keys
    // below would have no target.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Screen));
    QTableWidget* Table = BudgetTemplatesScreenProbe::category_table(*Screen);
    Table->setFocus(Qt::MouseFocusReason);
    // Tab has to start in the category cell, so that the share beside it is the next stop.
    Table->setCurrentCell(0, COLUMN_CATEGORY);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // Focus may rest on the spin box or on a child such as its line edit, and either will do.
    ASSERT_TRUE(percent_box(0)->hasFocus() || percent_box(0)->isAncestorOf(QApplication::focusWidget()));
    // The old text must be selected on arrival; digits added to what stands for 0.0 would make a
    // number other than 35.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("35"));
    EXPECT_EQ(percent_box(0)->value(), 35.0);
}

// In a region that writes a decimal comma, the shares' total says so ("60,7%").
TEST_F(BudgetTemplatesScreenTest, TheTotalIsWrittenWithTheRegionsDecimalMark) {
    // The format is changed on a copy in memory that this test does not save, so loading the
    // settings again at the end brings the former format back.
    auto Config = std::make_shared<AppConfig>(AppConfig::load());
    Config->number_format = QStringLiteral("EU");
    // Has to come before make_screen(), because the total is checked as first written, with no
    // refresh in between.
    LocaleService::instance().reload(Config);
    stored(QStringLiteral("Core"), {{QStringLiteral("Wells"), 40.5}, {QStringLiteral("Training"), 20.2}});
    BudgetTemplatesScreen* Screen = make_screen();
    EXPECT_EQ(BudgetTemplatesScreenProbe::total_label(*Screen)->text(), QStringLiteral("Defaults total 60,7%"));
    // The service is one instance for the whole process, so the former format is restored for the
    // tests that follow. The check above is an EXPECT, which lets this line run even when it
    // fails.
    LocaleService::instance().reload(std::make_shared<AppConfig>(AppConfig::load()));
}

// At 150 % or 200 % the screen beside the rail is 450-720 px wide: the library stands above
// the open template when two columns do not fit, and every button and the empty state's
// words show whole, nothing past the screen's right edge.
TEST_F(BudgetTemplatesScreenTest, ANarrowWindowShowsEveryButtonWholeAndStacksTheColumns) {
    // The empty library has to come first, because the template stored in the second pass stays
    // for the rest of the test.
    for (const bool HasTemplate : {false, true}) {
        if (HasTemplate) {
            stored(QStringLiteral("Standard split"), {{QStringLiteral("Personnel"), 60.0}});
        }
        make_screen();
        for (const int Width : {1280, 660, 460}) {
            // Adds the width and the pass to each failure message, as the same checks run six
            // times.
            SCOPED_TRACE(std::to_string(Width) + (HasTemplate ? " with a template" : " empty"));
            _screen->resize(Width, 800);
            QApplication::processEvents();
            // The second turn delivers layout events that were posted during the first, such as
            // those of a change between one and two columns.
            QApplication::processEvents();
            // A larger minimum would mean that the screen cannot be made this narrow at all.
            EXPECT_LE(_screen->minimumSizeHint().width(), Width);
            for (QWidget* Shown : _screen->findChildren<QWidget*>()) {
                // Only labels and buttons that the current state shows are measured; a hidden one
                // may still have an outdated geometry.
                if (!Shown->isVisibleTo(_screen.get()) ||
                    (qobject_cast<QPushButton*>(Shown) == nullptr && qobject_cast<QLabel*>(Shown) == nullptr)) {
                    continue;
                }
                // A widget's own position is relative to its parent, so it is mapped to the
                // screen, however deeply the widget is nested.
                const QRect Place(Shown->mapTo(_screen.get(), QPoint(0, 0)), Shown->size());
                EXPECT_LE(Place.right(), Width) << Shown->objectName().toStdString();
                if (auto* Button = qobject_cast<QPushButton*>(Shown)) {
                    // A button narrower than its minimum hint would have its text cut off.
                    EXPECT_GE(Button->width(), Button->minimumSizeHint().width()) << Button->text().toStdString();
                }
            }
            // The panels around the list and the table are compared, since the table itself is
            // hidden while no template is open.
            QWidget* Library = BudgetTemplatesScreenProbe::template_list(*_screen)->parentWidget();
            QWidget* Editor = BudgetTemplatesScreenProbe::category_table(*_screen)->parentWidget();
            // Stacked means that the library's lower edge is not below the editor's upper edge;
            // side by side, the two overlap in height.
            const bool IsStacked = Library->mapTo(_screen.get(), QPoint(0, Library->height())).y() <=
                                   Editor->mapTo(_screen.get(), QPoint(0, 0)).y();
            EXPECT_EQ(IsStacked, Width < ONE_COLUMN_BELOW_PX);
        }
    }
}
