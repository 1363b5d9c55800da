// The number editors of the budget table: decimals, bounds, what they open at, and what
// Enter and Escape write.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include "screens/proposal_maker/budget_dialog/budget_cell_editors.h"
#include "tests/support/temp_home.h"

using namespace budget_dialog;

namespace {

// Records every value written to it.
class RecordingModel : public QStandardItemModel {
public:
    using QStandardItemModel::QStandardItemModel;
    // Edit-role writes are noted before the base class stores them, so check states, colours and
    // other roles don't count. The override declares no default for Role, so a call through this
    // type has to name the role, as open_editor does.
    bool setData(const QModelIndex& Index, const QVariant& Value, int Role) override {
        if (Role == Qt::EditRole) {
            Written.append(Value);
        }
        return QStandardItemModel::setData(Index, Value, Role);
    }
    // In the order written. open_editor empties it once its own starting value is stored.
    QVariantList Written;
};

// One row under a real table view: column 1 edits amounts with 2 decimals, column 2 edits
// percentages, and column 0 keeps the view's standard delegate.
class BudgetCellEditorsTest : public TempHomeTest {
protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        _model = std::make_unique<RecordingModel>(1, 3);
        _view = std::make_unique<QTableView>();
        _view->setModel(_model.get());
        // The view doesn't take ownership of a column delegate, so each gets the view as parent
        // and is deleted with it.
        _view->setItemDelegateForColumn(1, new AmountDelegate(2, _view.get()));
        _view->setItemDelegateForColumn(2, new PercentDelegate(_view.get()));
        _view->resize(500, 200);
        // The view has to be on screen, with its events handled, before an editor inside it can
        // take the focus and the keys.
        _view->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        // The view goes first because it still points at the model, which it does not own.
        _view.reset();
        _model.reset();
        TempHomeTest::TearDown();
    }

    // Opens the editor of Column over a stored Value (none: nothing stored).
    QDoubleSpinBox* open_editor(int Column, const QVariant& Value) {
        // Storing the starting value is itself an edit-role write, so the record is emptied right
        // after; what remains in Written then comes from the editor.
        _model->setData(_model->index(0, Column), Value, Qt::EditRole);
        _model->Written.clear();
        _view->setCurrentIndex(_model->index(0, Column));
        _view->edit(_model->index(0, Column));
        // A view parents its cell editors to its viewport. The result is null when no editor
        // opened, which the caller has to check.
        QDoubleSpinBox* Editor = _view->viewport()->findChild<QDoubleSpinBox*>();
        if (Editor) {
            Editor->setFocus();
        }
        return Editor;
    }

    // Declared before the view, so the view is destroyed first even without TearDown.
    std::unique_ptr<RecordingModel> _model;
    std::unique_ptr<QTableView> _view;
};

}  // namespace

TEST_F(BudgetCellEditorsTest, TheAmountEditorFollowsTheCurrencysDecimalsWithinItsBounds) {
    struct Case {
        int Decimals;
        QVariant Stored;
        QString Shown;
    };
    // Nothing stored opens at 0, a stored -5 is raised to the lower bound and also shows 0.00, and
    // 12 with no decimals shows no decimal point.
    for (const Case& Each : {Case{2, QVariant(), QStringLiteral("0.00")}, Case{2, 1e6, QStringLiteral("1,000,000.00")},
                             Case{0, 12.0, QStringLiteral("12")}, Case{3, 1.5, QStringLiteral("1.500")},
                             Case{2, -5.0, QStringLiteral("0.00")}}) {
        SCOPED_TRACE(Each.Decimals);
        AmountDelegate Delegate(Each.Decimals);
        QWidget Parent;
        // Declared after Parent, so the editor is deleted first and takes itself off Parent's list
        // of children; the other way round it would be deleted twice.
        std::unique_ptr<QWidget> Editor(Delegate.createEditor(&Parent, {}, {}));
        auto* SpinBox = qobject_cast<QDoubleSpinBox*>(Editor.get());
        ASSERT_TRUE(SpinBox);
        EXPECT_EQ(SpinBox->accessibleName(), QStringLiteral("Amount"));
        EXPECT_TRUE(SpinBox->prefix().isEmpty());
        EXPECT_TRUE(SpinBox->suffix().isEmpty());
        QStandardItemModel Model(1, 1);
        Model.setData(Model.index(0, 0), Each.Stored, Qt::EditRole);
        Delegate.setEditorData(SpinBox, Model.index(0, 0));
        EXPECT_TRUE(SpinBox->isGroupSeparatorShown());
        EXPECT_EQ(SpinBox->decimals(), Each.Decimals);
        // Group separators are removed from both sides, because the box writes them in its own
        // locale: "1,000,000.00" is compared as "1000000.00".
        EXPECT_EQ(SpinBox->cleanText().remove(SpinBox->locale().groupSeparator()), QString(Each.Shown).remove(u','));
    }
    AmountDelegate Delegate(2);
    QWidget Parent;
    std::unique_ptr<QWidget> Editor(Delegate.createEditor(&Parent, {}, {}));
    auto* SpinBox = qobject_cast<QDoubleSpinBox*>(Editor.get());
    // 2e15 lies above the upper bound and is cut to 1e15; a step down from 0 stays at 0.
    SpinBox->setValue(2e15);
    EXPECT_DOUBLE_EQ(SpinBox->value(), 1e15);
    SpinBox->setValue(0.0);
    SpinBox->stepDown();
    EXPECT_DOUBLE_EQ(SpinBox->value(), 0.0);
}

TEST_F(BudgetCellEditorsTest, ThePercentEditorKeepsOneDecimalBetweenNoneAndAll) {
    PercentDelegate Delegate;
    QWidget Parent;
    std::unique_ptr<QWidget> Editor(Delegate.createEditor(&Parent, {}, {}));
    auto* SpinBox = qobject_cast<QDoubleSpinBox*>(Editor.get());
    ASSERT_TRUE(SpinBox);
    EXPECT_EQ(SpinBox->accessibleName(), QStringLiteral("Percentage"));
    EXPECT_EQ(SpinBox->suffix(), QStringLiteral(" %"));
    QStandardItemModel Model(1, 1);
    // 33.333 is rounded to the one decimal kept, 150 is cut to 100, and 12.5 passes unchanged.
    for (const auto& [Stored, Opened] : {std::pair{33.333, 33.3}, std::pair{150.0, 100.0}, std::pair{12.5, 12.5}}) {
        Model.setData(Model.index(0, 0), Stored, Qt::EditRole);
        Delegate.setEditorData(SpinBox, Model.index(0, 0));
        EXPECT_DOUBLE_EQ(SpinBox->value(), Opened);
    }
}

TEST_F(BudgetCellEditorsTest, EnterWritesWhatWasTypedAndEscapeWritesNothing) {
    struct Case {
        const char* Name;
        int Column;
        QString Typed;
        int Key;
        QVariantList Written;
    };
    // Each case opens over a stored 40. With nothing typed, Return still writes that 40 once;
    // after Escape the typed 99 must leave no write at all.
    for (const Case& Each : {Case{"amount typed", 1, QStringLiteral("250.5"), Qt::Key_Return, {250.5}},
                             Case{"percentage typed", 2, QStringLiteral("12.5"), Qt::Key_Enter, {12.5}},
                             Case{"unchanged still writes once", 1, QString(), Qt::Key_Return, {40.0}},
                             Case{"escape", 1, QStringLiteral("99"), Qt::Key_Escape, {}}}) {
        SCOPED_TRACE(Each.Name);
        QDoubleSpinBox* Editor = open_editor(Each.Column, 40.0);
        ASSERT_TRUE(Editor);
        if (!Each.Typed.isEmpty()) {
            // The stored 40 is selected so that the typed number replaces it instead of being
            // added to its digits.
            Editor->selectAll();
            QTest::keyClicks(Editor, Each.Typed);
        }
        QTest::keyClick(Editor, static_cast<Qt::Key>(Each.Key));
        // A closed editor is hidden first and deleted later from the event loop, so either state
        // counts as closed.
        QTRY_VERIFY_WITH_TIMEOUT(!_view->viewport()->findChild<QDoubleSpinBox*>() ||
                                     !_view->viewport()->findChild<QDoubleSpinBox*>()->isVisible(),
                                 5000);
        // The count is compared before the values: a second write of the same number would fail
        // here, and the loop below can't run past the end.
        ASSERT_EQ(_model->Written.size(), Each.Written.size());
        for (qsizetype Position = 0; Position < Each.Written.size(); ++Position) {
            EXPECT_DOUBLE_EQ(_model->Written[Position].toDouble(), Each.Written[Position].toDouble());
        }
    }
}
