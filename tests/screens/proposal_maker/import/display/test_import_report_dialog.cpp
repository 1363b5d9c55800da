/*
 * Checks the dialog that reports on an import plan, by building small plans and reading the
 * widgets back. ReportFixture keeps a plan beside a dialog whose four callbacks each append a line
 * to Calls, so a test works a button, the combo or a table row and then compares that log. The
 * mark callback also changes the plan, which lets a test see that the table was rebuilt from it.
 * Where only the display matters, the dialog is built directly with empty callbacks.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <memory>

#include "screens/proposal_maker/import/display/import_report_dialog.h"
#include "services/profile/import_section_map.h"

namespace {

// Sets only these three fields. Check flag, reason, notes, key and match keep their defaults, so a
// case adds just those it is about.
PlanItem item(const QString& SourceId, const QString& Heading, const QString& Marker) {
    PlanItem Item;
    Item.SourceId = SourceId;
    Item.Heading = Heading;
    Item.Marker = Marker;
    return Item;
}

// Members are destroyed in reverse order, so Dialog goes before the Plan and Calls its callbacks
// use. Those callbacks capture this, so a fixture must stay where it was built.
struct ReportFixture {
    ImportPlan Plan;
    QStringList Calls;
    std::unique_ptr<ImportReportDialog> Dialog;

    explicit ReportFixture(const QString& ScoreLine = QString()) {
        // The blank second note must give no label: SummaryNotesAndControls expects a single
        // bullet for these two notes.
        Plan.Notes = {QStringLiteral("Two tables were kept as empty shells."), QString()};
        Plan.Items = {item("a", "Executive Summary", MARKER_FILLED), item("b", "Problem Statement", MARKER_REVIEW),
                      item("c", "Budget", MARKER_EMPTY)};
        Dialog = std::make_unique<ImportReportDialog>(
            Plan, ScoreLine,
            [this](const QString& Id) {
                Calls.append("mark " + Id);
                for (PlanItem& Each : Plan.Items) {
                    // The or keeps a check set earlier, so marking one row never unchecks another.
                    Each.IsChecked = Each.IsChecked || Each.SourceId == Id;
                }
            },
            [this](const QString& Id, const QString& Key) { Calls.append("change " + Id + " " + Key); },
            [this](const QString& Id) { Calls.append("regenerate " + Id); },
            [this](const QString& Id) { Calls.append("jump " + Id); });
        // Show and layout events are handled here, before a test asks for visibility, cell
        // rectangles or clicks.
        Dialog->show();
        QApplication::processEvents();
    }

    // Rows follow the order of Plan.Items: 0 is "a", 1 is "b" and 2 is "c".
    void select(int Row) { Dialog->table()->selectRow(Row); }
    QString cell(int Row, int Column) const { return Dialog->table()->item(Row, Column)->text(); }
    bool has_selection() const { return Dialog->table()->selectionModel()->hasSelection(); }
    // Setting the index from code does not emit activated, which Qt keeps for a choice by the
    // user, so the signal is emitted by hand. Label must be an entry of the combo, as findText
    // gives -1 for anything else.
    void choose(const QString& Label) {
        const int Index = Dialog->change_combo()->findText(Label);
        Dialog->change_combo()->setCurrentIndex(Index);
        emit Dialog->change_combo()->activated(Index);
    }
};

}  // namespace

TEST(ImportReportDialog, OneRowPerItemWithWhatToDo) {
    struct Case {
        PlanItem Item;
        QString Section, ReadAs, Status, WhatToDo;
    };
    // The check flag wins over the marker: this item still carries MARKER_REVIEW, yet its status
    // reads "Checked" and not "Cross-check".
    PlanItem Checked = item("e", "Team", MARKER_REVIEW);
    Checked.IsChecked = true;
    Checked.OrgKey = QStringLiteral("team");
    PlanItem Reasoned = item("f", "", "ODD");
    Reasoned.Reason = QStringLiteral("Check the figures");
    // The blank note is skipped when the texts are joined, so the reason and two notes make three
    // parts with two dots between them.
    Reasoned.Notes = {QString(), QStringLiteral("Add the 2025 audit"), QStringLiteral("Name the donor")};
    Reasoned.OrgKey = UNMATCHED_KEY;
    Reasoned.Match.Status = UNMATCHED;
    // Without a reason, the last column starts directly with the note.
    PlanItem NotesOnly = item("g", "Annex", MARKER_PARTIAL);
    NotesOnly.Notes = {QStringLiteral("Add the map")};
    NotesOnly.OrgKey = QStringLiteral("no such key");
    NotesOnly.Match.Status = UNCLEAR;
    const Case Cases[] = {
        {item("a", "Summary", MARKER_FILLED), QStringLiteral("\u2705 Summary"), QStringLiteral("\u2014 not matched"),
         "Filled", ""},
        {item("b", "Risks", MARKER_REVIEW), QStringLiteral("\u26a0 Risks"), QStringLiteral("\u2014 not matched"),
         "Cross-check", ""},
        {item("c", "Aims", MARKER_PARTIAL), QStringLiteral("\u25d0 Aims"), QStringLiteral("\u2014 not matched"),
         "Partial", ""},
        {item("d", "Budget", MARKER_EMPTY), QStringLiteral("\u26aa Budget"), QStringLiteral("\u2014 not matched"),
         "Empty", ""},
        {Checked, QStringLiteral("\u2713 Team"), "Team", "Checked", ""},
        {Reasoned, " (untitled)", QStringLiteral("\u2014 not matched"), "ODD",
         QStringLiteral("Check the figures \u00b7 Add the 2025 audit \u00b7 Name the donor")},
        {NotesOnly, QStringLiteral("\u25d0 Annex"), "", "Partial", "Add the map"},
    };
    ImportPlan Plan;
    for (const Case& Each : Cases) {
        Plan.Items.append(Each.Item);
    }
    const ImportReportDialog Dialog(Plan, QString(), {}, {}, {}, {});
    // Stops the test on a wrong count, because the loop below uses the row number as an index into
    // Cases.
    ASSERT_EQ(Dialog.table()->rowCount(), static_cast<int>(std::size(Cases)));
    for (int Row = 0; Row < Dialog.table()->rowCount(); ++Row) {
        const Case& Each = Cases[Row];
        SCOPED_TRACE(Each.Item.SourceId.toStdString());
        const QStringList Expected = {Each.Section, Each.ReadAs, Each.Status, Each.WhatToDo};
        for (int Column = 0; Column < 4; ++Column) {
            const QTableWidgetItem* Cell = Dialog.table()->item(Row, Column);
            EXPECT_EQ(Cell->text(), Expected[Column]) << Column;
            EXPECT_EQ(Cell->toolTip(), Expected[Column]);
            // All four cells of a row carry the source id, so whichever cell is at hand leads back
            // to the plan item.
            EXPECT_EQ(Cell->data(Qt::UserRole).toString(), Each.Item.SourceId);
        }
    }
}

TEST(ImportReportDialog, SummaryNotesAndControls) {
    ReportFixture Fixture(QStringLiteral("Proposal strength: 72 / 100"));
    ImportReportDialog& Dialog = *Fixture.Dialog;
    EXPECT_EQ(Dialog.windowTitle(), "Import report");
    EXPECT_FALSE(Dialog.isModal());
    // It opens within a laptop's screen, with its table and controls inside it.
    Dialog.show();
    // The frame is measured only once the window system shows the window, since its size includes
    // the title bar and borders.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Dialog));
    EXPECT_LE(Dialog.frameGeometry().width(), 1366);
    EXPECT_LE(Dialog.frameGeometry().height(), 728);
    for (const QWidget* Shown :
         {static_cast<const QWidget*>(Dialog.table()), static_cast<const QWidget*>(Dialog.mark_button()),
          static_cast<const QWidget*>(Dialog.change_combo()),
          static_cast<const QWidget*>(Dialog.regenerate_button())}) {
        // mapTo turns the widget's corner into dialog coordinates, so the check holds however
        // deeply the widget is nested in layouts.
        EXPECT_TRUE(Dialog.rect().contains(QRect(Shown->mapTo(&Dialog, QPoint(0, 0)), Shown->size())))
            << Shown->metaObject()->className();
    }
    QStringList Labels;
    for (const QLabel* Label : Dialog.findChildren<QLabel*>()) {
        Labels.append(Label->text());
    }
    // The whole list is compared, so a surplus label fails as well. The fixture's filled,
    // cross-check and empty items give the counts 1, 0, 1 and 1.
    EXPECT_EQ(Labels,
              QStringList({QStringLiteral("<b>3 sections \u00b7 1 \u2705 \u00b7 0 \u25d0 \u00b7 1 \u26a0 \u00b7 1 "
                                          "\u26aa</b><br>Proposal strength: 72 / 100"),
                           QStringLiteral("\u2022 Two tables were kept as empty shells.")}));
    // The prompt, then each section a heading can be read as, once; never the catch-all.
    const QComboBox& Change = *Dialog.change_combo();
    // The prompt sits at index 0 with an empty key, which is why the loop below starts at 1.
    EXPECT_EQ(Change.itemText(0), QStringLiteral("Read this heading as\u2026"));
    EXPECT_EQ(Change.itemData(0).toString(), QString());
    QStringList Choices;
    for (int Index = 1; Index < Change.count(); ++Index) {
        Choices << Change.itemText(Index);
        EXPECT_NE(Change.itemData(Index).toString(), UNMATCHED_KEY);
    }
    // removeDuplicates returns how many entries it dropped, so 0 means that no section is offered
    // twice.
    EXPECT_EQ(Choices.removeDuplicates(), 0);
    for (const char* Section : {"Cover Page", "Executive Summary", "Problem Statement", "Budget",
                                "Monitoring & Evaluation", "Sustainability"}) {
        EXPECT_TRUE(Choices.contains(QLatin1String(Section))) << Section;
    }
    // The entry shows a name but stores a key, and the two can differ by more than case.
    EXPECT_EQ(Change.itemData(Change.findText(QStringLiteral("Monitoring & Evaluation"))).toString(), "m&e");
    EXPECT_EQ(Dialog.mark_button()->text(), QStringLiteral("\u2713 Mark as checked"));
    EXPECT_EQ(Dialog.regenerate_button()->text(), QStringLiteral("\u21bb Write this section again"));

    const ImportPlan Empty;
    // Empty is declared first, so it outlives the dialog. With no score line the summary has no
    // second line, and a plan without items still lists its counts as zeros.
    const ImportReportDialog Bare(Empty, QString(), {}, {}, {}, {});
    EXPECT_EQ(Bare.findChildren<QLabel*>().first()->text(),
              QStringLiteral("<b>0 sections \u00b7 0 \u2705 \u00b7 0 \u25d0 \u00b7 0 \u26a0 \u00b7 0 \u26aa</b>"));
    EXPECT_EQ(Bare.table()->rowCount(), 0);
}

TEST(ImportReportDialog, ActionsCallTheirOpenerAndRefreshAsNeeded) {
    ReportFixture Fixture;
    ImportReportDialog& Dialog = *Fixture.Dialog;

    // Without a selected row nothing is called; a combo choice only resets the combo.
    QTest::mouseClick(Dialog.mark_button(), Qt::LeftButton);
    QTest::mouseClick(Dialog.regenerate_button(), Qt::LeftButton);
    Fixture.choose("Budget");
    EXPECT_EQ(Dialog.change_combo()->currentIndex(), 0);
    EXPECT_TRUE(Fixture.Calls.isEmpty());

    Fixture.select(1);
    QTest::mouseClick(Dialog.mark_button(), Qt::LeftButton);
    EXPECT_EQ(Fixture.Calls, QStringList({"mark b"}));
    EXPECT_EQ(Fixture.cell(1, 2), "Checked");  // rebuilt from the changed plan
    // The rebuild drops the selection, so the next action has to select its row again.
    EXPECT_FALSE(Fixture.has_selection());

    Fixture.select(2);
    // Choosing the prompt calls nothing even with a row selected, so the log still holds one
    // entry.
    Fixture.choose(QStringLiteral("Read this heading as\u2026"));
    EXPECT_EQ(Fixture.Calls.size(), 1);
    Fixture.choose("Budget");
    // The callback gets the stored key "budget", not the label "Budget".
    EXPECT_EQ(Fixture.Calls.last(), "change c budget");
    EXPECT_EQ(Dialog.change_combo()->currentIndex(), 0);
    EXPECT_FALSE(Fixture.has_selection());

    Fixture.select(0);
    QTest::mouseClick(Dialog.regenerate_button(), Qt::LeftButton);
    EXPECT_EQ(Fixture.Calls.last(), "regenerate a");
    EXPECT_TRUE(Fixture.has_selection());  // no refresh: the row stays selected

    const QRect Cell = Dialog.table()->visualItemRect(Dialog.table()->item(2, 3));
    // visualItemRect is in viewport coordinates, so the events go to the viewport. An item view
    // takes a double click only on the cell pressed before it, hence the plain click first.
    QTest::mouseClick(Dialog.table()->viewport(), Qt::LeftButton, {}, Cell.center());
    QTest::mouseDClick(Dialog.table()->viewport(), Qt::LeftButton, {}, Cell.center());
    EXPECT_EQ(Fixture.Calls.last(), "jump c");
    EXPECT_TRUE(Dialog.isVisible());
    // Four entries for mark, change, regenerate and jump: neither the prompt nor the plain click
    // on the cell added one.
    EXPECT_EQ(Fixture.Calls.size(), 4);
}

TEST(ImportReportDialog, ReadingAsAFilledProposalIsOfferedOnlyWhenAsked) {
    ReportFixture Fixture;
    ImportReportDialog& Dialog = *Fixture.Dialog;
    // The fixture has already shown the dialog, so false means that the button itself is hidden.
    EXPECT_FALSE(Dialog.read_as_proposal_button()->isVisible());

    Dialog.offer_reading_as_proposal([&Fixture] { Fixture.Calls.append("read as proposal"); });
    ASSERT_TRUE(Dialog.read_as_proposal_button()->isVisible());
    EXPECT_EQ(Dialog.read_as_proposal_button()->text(), "Read as a filled proposal");
    QTest::mouseClick(Dialog.read_as_proposal_button(), Qt::LeftButton);
    EXPECT_EQ(Fixture.Calls, QStringList({"read as proposal"}));
    // Unlike a jump, which leaves the report open, this choice closes it after the callback.
    EXPECT_FALSE(Dialog.isVisible());
}
