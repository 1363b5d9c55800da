/*
 * Works VisualEditorDialog through its buttons, fields and table and checks the VisualSpec it
 * hands back. Chart edits mostly run through updated(), which builds a dialog, applies one change,
 * presses "Update chart" and returns the record. The tests on row limits, pictures and cancelling
 * hold the dialog themselves, because they look at it between clicks. An update press fills
 * result_spec(); after Cancel it is empty.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include "screens/proposal_maker/page_layout/visual_editor_dialog.h"
#include "tests/support/destroy_while_typing.h"
#include "widgets/dialogs.h"
#include "widgets/feedback.h"

namespace {

// Each row is a label followed by one figure per series, so two series make three table columns.
// The cases below lean on these positions: cell (0, 1) is "120", and the first added row has index
// 2.
VisualSpec sample_bar_chart() {
    VisualSpec Spec;
    Spec.Kind = VISUAL_BAR;
    Spec.Title = QStringLiteral("Households reached");
    Spec.Series = {QStringLiteral("Project area"), QStringLiteral("State average")};
    Spec.Rows = {{QStringLiteral("2023"), QStringLiteral("120"), QStringLiteral("90")},
                 {QStringLiteral("2024"), QStringLiteral("180"), QStringLiteral("95")}};
    Spec.IsSample = true;
    return Spec;
}

// The text must match exactly, the leading plus sign and the ellipsis included. A missing button
// records a failure and gives null, so the test runs on and click() does nothing.
QPushButton* button(const QDialog& Dialog, const QString& Text) {
    for (QPushButton* Button : Dialog.findChildren<QPushButton*>()) {
        if (Button->text() == Text) {
            return Button;
        }
    }
    ADD_FAILURE() << "no button " << Text.toStdString();
    return nullptr;
}

void click(const QDialog& Dialog, const QString& Text) {
    if (QPushButton* Button = button(Dialog, Text)) {
        QTest::mouseClick(Button, Qt::LeftButton);
    }
}

void type_cell(QTableWidget& Table, int Row, int Column, const QString& Text) {
    auto* Item = Table.item(Row, Column);
    // QTableWidget returns null for a cell that never got an item. setItem hands the new one to
    // the table, which then owns it.
    if (Item == nullptr) {
        Item = new QTableWidgetItem();
        Table.setItem(Row, Column, Item);
    }
    Item->setText(Text);
}

// The old text is selected and deleted first, so an empty Text leaves the field empty.
// editingFinished is raised by hand, so finishing the edit does not hinge on the focus really
// moving.
void type_into(QLineEdit& Field, const QString& Text) {
    Field.setFocus();
    Field.selectAll();
    QTest::keyClick(&Field, Qt::Key_Delete);
    QTest::keyClicks(&Field, Text);
    // Leaving the field finishes the edit.
    QMetaObject::invokeMethod(&Field, &QLineEdit::editingFinished);
}

// Runs Edit on a dialog for Spec, then "Update chart"; the record it hands back.
template <typename Edit>
VisualSpec updated(const VisualSpec& Spec, Edit&& Change) {
    VisualEditorDialog Dialog(Spec);
    Change(Dialog);
    click(Dialog, QStringLiteral("Update chart"));
    EXPECT_EQ(Dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(Dialog.result_spec().has_value());
    // The checks above do not stop the function, so a dialog without a result gives a default
    // record here instead of an empty optional being read.
    return Dialog.result_spec().value_or(VisualSpec());
}

}  // namespace

// IsSample falls when cells or series names change, not when the title does. Blank additions do
// not count: a third row of spaces keeps the flag, while "120" turned into "125" or a new row
// labelled "2025" clears it. Each case starts from the same Spec in a new dialog.
TEST(VisualEditorDialog, SampleStaysSampleUntilItsFiguresChange) {
    const VisualSpec Spec = sample_bar_chart();
    const struct {
        const char* Name;
        std::function<void(VisualEditorDialog&)> Change;
        bool StaysSample;
    } Cases[] = {
        {"nothing", [](VisualEditorDialog&) {}, true},
        {"spaces around the title", [](VisualEditorDialog& D) { type_into(*D.title_field(), "  Households reached "); },
         true},
        {"an empty row added", [&](VisualEditorDialog& D) { click(D, QStringLiteral("\uFF0B Add row")); }, true},
        {"a row of spaces added",
         [&](VisualEditorDialog& D) {
             click(D, QStringLiteral("\uFF0B Add row"));
             type_cell(*D.table(), 2, 0, QStringLiteral("   "));
         },
         true},
        // A new title on made-up figures leaves them made up.
        {"the title alone", [](VisualEditorDialog& D) { type_into(*D.title_field(), "Households reached, 2024"); },
         true},
        {"one cell", [](VisualEditorDialog& D) { type_cell(*D.table(), 0, 1, QStringLiteral("125")); }, false},
        {"a row with text",
         [&](VisualEditorDialog& D) {
             click(D, QStringLiteral("\uFF0B Add row"));
             type_cell(*D.table(), 2, 0, QStringLiteral("2025"));
         },
         false},
        {"a row removed", [&](VisualEditorDialog& D) { click(D, QStringLiteral("Remove row")); }, false},
        {"a series name", [](VisualEditorDialog& D) { type_into(*D.series_field(), "Project area, District"); }, false},
    };
    for (const auto& Case : Cases) {
        const VisualSpec Result = updated(Spec, Case.Change);
        EXPECT_EQ(Result.IsSample, Case.StaysSample) << Case.Name;
    }
}

// Cells stay with their column number when the series change. Going from three columns to two
// keeps the first figures, 120 and 180, and drops 90 and 95.
TEST(VisualEditorDialog, TableFollowsTheSeriesAndKeepsCellsByPosition) {
    VisualSpec Spec = sample_bar_chart();
    Spec.Rows.append({QStringLiteral("short")});  // fewer cells than columns
    const VisualSpec Result = updated(Spec, [](VisualEditorDialog& D) {
        EXPECT_EQ(D.windowTitle(), QStringLiteral("Edit bar chart"));
        EXPECT_EQ(D.table()->columnCount(), 3);
        // The one-cell row must be filled up with empty items on loading; without one at (2, 1)
        // this would call through a null pointer.
        EXPECT_EQ(D.table()->item(2, 1)->text(), QString());
        // Split at the commas, this is one name among blank pieces. The blanks are dropped, which
        // leaves the label column and one series.
        type_into(*D.series_field(), QStringLiteral(",Project area,, ,"));
        EXPECT_EQ(D.table()->columnCount(), 2);
        EXPECT_EQ(D.table()->horizontalHeaderItem(1)->text(), QStringLiteral("Project area"));
        EXPECT_EQ(D.table()->item(1, 1)->text(), QStringLiteral("180"));
    });
    EXPECT_EQ(Result.Series, QStringList{QStringLiteral("Project area")});
    EXPECT_EQ(Result.Rows, (QList<QStringList>{{"2023", "120"}, {"2024", "180"}, {"short", ""}}));

    // With no series only the label column is left, so each row comes back with a single cell.
    const VisualSpec LabelsOnly =
        updated(sample_bar_chart(), [](VisualEditorDialog& D) { type_into(*D.series_field(), QString()); });
    EXPECT_EQ(LabelsOnly.Rows, (QList<QStringList>{{"2023"}, {"2024"}}));
}

// Twelve limits adding, not loading: thirteen rows open uncut, and "Add row" leaves them at 13.
// Two removals bring the count to 11, so one more row fits and makes 12.
TEST(VisualEditorDialog, RowButtonsStopAtTwelveAndRemoveTheCurrentOrLast) {
    VisualSpec Spec;
    Spec.Kind = VISUAL_KPI;
    for (int Row = 0; Row < 13; ++Row) {
        Spec.Rows.append({QString::number(Row), QStringLiteral("label")});
    }
    VisualEditorDialog Dialog(Spec);
    EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("Edit key figures"));
    EXPECT_EQ(Dialog.series_field(), nullptr);
    EXPECT_EQ(Dialog.table()->rowCount(), 13);
    click(Dialog, QStringLiteral("\uFF0B Add row"));
    EXPECT_EQ(Dialog.table()->rowCount(), 13);
    // No cell has been made current yet, so the last row, "12", goes and "11" ends the table.
    click(Dialog, QStringLiteral("Remove row"));
    EXPECT_EQ(Dialog.table()->item(Dialog.table()->rowCount() - 1, 0)->text(), QStringLiteral("11"));
    // With a current cell, its row goes instead: "0" is removed and "1" moves to the top.
    Dialog.table()->setCurrentCell(0, 0);
    click(Dialog, QStringLiteral("Remove row"));
    EXPECT_EQ(Dialog.table()->item(0, 0)->text(), QStringLiteral("1"));
    EXPECT_EQ(Dialog.table()->rowCount(), 11);
    click(Dialog, QStringLiteral("\uFF0B Add row"));
    EXPECT_EQ(Dialog.table()->rowCount(), 12);
}

TEST(VisualEditorDialog, PictureFacePhotoAndNewPattern) {
    VisualSpec Spec;
    Spec.Kind = VISUAL_COVER_ART;
    Spec.IsSample = true;
    QString Caption;
    QString Filter;
    // The handler answers in place of a file chooser. It writes to Caption and Filter by
    // reference, so both are declared before it and outlive it.
    const ScopedDialogHandlers Handlers(
        DialogHandlers{.OpenFile = [&](QWidget*, const QString& Asked, const QString&, const QString& Names) {
            Caption = Asked;
            Filter = Names;
            return QStringLiteral("/home/a/Pictures/well.jpg");
        }});
    VisualEditorDialog Dialog(Spec);
    EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("Edit cover art"));
    EXPECT_EQ(Dialog.findChildren<Banner*>().size(), 1);
    EXPECT_EQ(Dialog.title_field(), nullptr);
    EXPECT_EQ(Dialog.picture_status()->text(), QStringLiteral("Pattern 0"));

    click(Dialog, QStringLiteral("Choose a photo\u2026"));
    EXPECT_EQ(Caption, QStringLiteral("Choose a photo"));
    EXPECT_EQ(Filter, IMAGE_FILE_FILTER);
    EXPECT_EQ(Dialog.picture_status()->text(), QStringLiteral("Photo: /home/a/Pictures/well.jpg"));
    // A new pattern takes the photo's place, which is why PhotoPath is empty in the result.
    click(Dialog, QStringLiteral("New pattern"));
    EXPECT_EQ(Dialog.picture_status()->text(), QStringLiteral("Pattern 7919"));
    // Each press adds 7919 to the seed: 0, 7919, then the 15838 checked below.
    click(Dialog, QStringLiteral("New pattern"));
    click(Dialog, QStringLiteral("Update picture"));
    ASSERT_TRUE(Dialog.result_spec().has_value());
    EXPECT_EQ(Dialog.result_spec()->Kind, VISUAL_COVER_ART);
    EXPECT_EQ(Dialog.result_spec()->Seed, 15838);
    EXPECT_EQ(Dialog.result_spec()->PhotoPath, QString());
    EXPECT_TRUE(Dialog.result_spec()->IsSample);
}

TEST(VisualEditorDialog, APhotoStaysAPhotoAndCancelKeepsTheCallersRecord) {
    VisualSpec Photo;
    Photo.Kind = VISUAL_PHOTO;
    Photo.PhotoPath = QStringLiteral("/gone.jpg");
    // An empty path stands for a chooser closed without a pick; the dialog must then keep the
    // photo it had.
    const ScopedDialogHandlers Handlers(
        DialogHandlers{.OpenFile = [](QWidget*, const QString&, const QString&, const QString&) { return QString(); }});
    VisualEditorDialog Dialog(Photo);
    click(Dialog, QStringLiteral("Choose a photo\u2026"));
    EXPECT_EQ(Dialog.picture_status()->text(), QStringLiteral("Photo: /gone.jpg")) << "a cancelled chooser";
    // The photo is dropped inside the dialog before Cancel, so the unchanged Photo below shows
    // that the edit never reached the caller's record.
    click(Dialog, QStringLiteral("New pattern"));
    click(Dialog, QStringLiteral("Cancel"));
    EXPECT_EQ(Dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(Dialog.result_spec().has_value());
    EXPECT_EQ(Photo.PhotoPath, QStringLiteral("/gone.jpg"));

    // The same press, now accepted: the path is cleared but the kind stays VISUAL_PHOTO and does
    // not turn into cover art.
    VisualEditorDialog Again(Photo);
    click(Again, QStringLiteral("New pattern"));
    click(Again, QStringLiteral("Update picture"));
    EXPECT_EQ(Again.result_spec()->Kind, VISUAL_PHOTO);
    EXPECT_EQ(Again.result_spec()->PhotoPath, QString());

    VisualSpec Unknown;
    // A kind without a title of its own falls back to the general one.
    Unknown.Kind = QStringLiteral("sketch");
    EXPECT_EQ(VisualEditorDialog(Unknown).windowTitle(), QStringLiteral("Edit visual"));
}

TEST(VisualEditorDialog, GoesDownWholeWithASeriesNameHalfTyped) {
    VisualSpec Spec;
    Spec.Kind = VISUAL_BAR;
    Spec.Title = QStringLiteral("Households reached");
    Spec.Series = {QStringLiteral("Project area")};
    Spec.Rows = {{QStringLiteral("2024"), QStringLiteral("180")}};
    auto Dialog = std::make_unique<VisualEditorDialog>(Spec);
    // Taken before the move, because Dialog is null afterwards and the order in which call
    // arguments are evaluated is not fixed.
    QLineEdit* Series = Dialog->series_field();
    destroy_while_typing(std::move(Dialog), Series, QStringLiteral("25"));
}
