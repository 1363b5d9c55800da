// The proposal maker's visuals: a chart edited in place from its data (one undo step, saved
// at once), a lost record told, a chosen photo kept in the data folder, and the budget
// breakdown charts drawn again from the budget.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <functional>

#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/page_layout/visual_editor_dialog.h"
#include "screens/proposal_maker/screen.h"
#include "services/visuals/document_visuals.h"
#include "storage/repositories/proposal_repository.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/proposal_maker_probe.h"
#include "tests/support/proposal_maker_screen_test.h"
#include "tests/support/visual_specs.h"
#include "widgets/dialogs.h"
#include "widgets/feedback.h"

namespace {

// Matches the button's whole text, ampersands included, and clicks the first one found. A missing
// text is recorded as a failure but does not stop the test, so the dialog then ends with the
// result it already had.
void click(const QDialog& Dialog, const QString& Text) {
    for (QPushButton* Button : Dialog.findChildren<QPushButton*>()) {
        if (Button->text() == Text) {
            QTest::mouseClick(Button, Qt::LeftButton);
            return;
        }
    }
    ADD_FAILURE() << "no button " << Text.toStdString();
}

// Call order matters: drawn() has to put the picture in the store before open() loads HTML that
// refers to it, and the remaining helpers go through _screen, so they need open() first.
class MakerVisualsTest : public ProposalMakerScreenTest {
protected:
    // Draws Spec into the data folder's store: its id and the HTML that places it.
    static std::pair<QString, QString> drawn(const VisualSpec& Spec) {
        const auto [Id, Path] = VisualStore().render(Spec, visual_specs::test_theme());
        return {Id, visual_image_html(Path, Spec)};
    }

    // A screen with a stored proposal of Html open.
    void open(const QString& Html) {
        // The record is saved before the screen exists and is then opened by its id, the way a
        // stored proposal is. The same id lets stored_html() read the record back later.
        Proposal Record;
        Record.Title = QStringLiteral("Clean Water");
        Record.ContentHtml = Html;
        _proposal_id = ProposalRepository().save(Record);
        make_screen();
        // An ASSERT inside a helper leaves only the helper; the calling test carries on after it.
        ASSERT_TRUE(_screen->open_saved_proposal(static_cast<int>(_proposal_id)));
    }

    QTextDocument& document() const { return *maker_editor(_screen.get())->document(); }

    // (visual id, revision) of every store picture of the document, in order.
    QList<std::pair<QString, int>> pictures() const {
        QList<std::pair<QString, int>> Found;
        for (const auto& Image : image_positions(document())) {
            // Images whose name is not a visual source are skipped. One visual placed twice gives
            // two entries, so a test also sees how many pictures there are.
            if (const auto Visual = parse_visual_source(Image.second)) {
                Found.append(*Visual);
            }
        }
        return Found;
    }

    // Gives the first match. With no match it records a failure and answers -1, which is not a
    // valid document position.
    int position_of(const QString& VisualId) const {
        for (const auto& [Position, Name] : image_positions(document())) {
            const auto Visual = parse_visual_source(Name);
            if (Visual && Visual->first == VisualId) {
                return Position;
            }
        }
        ADD_FAILURE() << "no picture of " << VisualId.toStdString();
        return -1;
    }

    // The writer double-clicks the picture of VisualId; Answer plays the dialog.
    void edit(const QString& VisualId, std::function<void(VisualEditorDialog&)> Answer) {
        DialogHandlers Handlers;
        Handlers.Exec = [&](QDialog& Dialog) {
            // Counted before the cast, so a dialog of any type raises it. A count of 0 therefore
            // means that no dialog reached this handler.
            ++_dialogs_run;
            auto* Editor = qobject_cast<VisualEditorDialog*>(&Dialog);
            EXPECT_NE(Editor, nullptr);
            // EXPECT_NE does not stop the run, so the pointer is tested again before it is
            // dereferenced.
            if (Editor != nullptr) {
                Answer(*Editor);
            }
            // Nothing loops here: the buttons clicked by Answer have already set the result, and
            // that is handed back as if the user had closed the dialog.
            return Dialog.result();
        };
        // Reads _photo through this when the picker is asked, so a test sets the path before it
        // calls edit().
        Handlers.OpenFile = [this](QWidget*, const QString&, const QString&, const QString&) { return _photo; };
        const ScopedDialogHandlers Scope(Handlers);
        // The position is worked out before the dialog runs. If Answer changes the text, the
        // number the slot received is out of date by the time the dialog ends.
        emit maker_editor(_screen.get())->VisualEditRequested(position_of(VisualId), VisualId);
    }

    QStringList toast_texts() const { return maker_toast_texts(_screen.get()); }

    // Reads the repository afresh, so it shows what was saved and not what the editor holds. It
    // needs the record that open() stored.
    QString stored_html() const { return ProposalRepository().get_by_id(_proposal_id)->ContentHtml; }

    qint64 _proposal_id = 0;
    int _dialogs_run = 0;
    // What the photo picker answers.
    QString _photo;
};

ProposalBudgetLine line(const QString& Name, double Amount, const QString& Tab = DEFAULT_SECTION_TAB,
                        qint64 ParentLocalId = 0) {
    // The counter runs on for the whole test process, so ids are unique but not predictable. Tests
    // must take an id from the line itself. It starts at 1 because 0 means "no parent" in this
    // helper.
    static qint64 NextLocalId = 1;
    ProposalBudgetLine Line;
    Line.LocalId = NextLocalId++;
    Line.Name = Name;
    Line.Amount = Amount;
    Line.SectionTab = Tab;
    if (ParentLocalId != 0) {
        Line.ParentLocalId = ParentLocalId;
    }
    return Line;
}

}  // namespace

// ---- Editing a chart in place -----------------------------------------------------------

TEST_F(MakerVisualsTest, UpdateDrawsTheNextRevisionAsOneUndoStepAndSavesAtOnce) {
    const auto [Id, Html] = drawn(visual_specs::typical(VISUAL_DONUT));
    open(QStringLiteral("<h1>Budget</h1><p>Where the money goes.</p>") + Html + QStringLiteral("<p>After.</p>"));
    // An image takes up one object character in the plain text, so comparing this later also shows
    // that no picture was added or lost.
    const QString Text = document().toPlainText();

    edit(Id, [](VisualEditorDialog& Dialog) {
        Dialog.table()->item(0, 1)->setText(QStringLiteral("410000"));
        click(Dialog, QStringLiteral("Update chart"));
    });
    // The visual keeps its id and only the revision rises, from 1 to 2.
    EXPECT_EQ(pictures(), (QList<std::pair<QString, int>>{{Id, 2}}));
    const std::optional<VisualSpec> Record = VisualStore().load(Id);
    ASSERT_TRUE(Record);
    EXPECT_FALSE(Record->IsSample);
    EXPECT_EQ(Record->Rows.at(0), (QStringList{"Personnel", "410000"}));
    EXPECT_EQ(document().toPlainText(), Text);
    // The test never asks for a save, so finding revision 2 in the stored record shows that the
    // update wrote it.
    EXPECT_TRUE(stored_html().contains(QStringLiteral("tmv-") + Id + QStringLiteral("-2.png")));
    // Without the tag strip the picture is shorter.
    QTextCursor Picture(&document());
    // A cursor reports the format of the character before it, so it has to stand one past the
    // picture: for an image at 5 the cursor goes to 6.
    Picture.setPosition(position_of(Id) + 1);
    EXPECT_EQ(Picture.charFormat().toImageFormat().height(), visual_height(*Record));

    // Undo takes the document back to revision 1 but leaves the chart's record alone. That is why
    // the dialog opened next still shows 410000.
    maker_editor(_screen.get())->undo();
    EXPECT_EQ(pictures(), (QList<std::pair<QString, int>>{{Id, 1}}));

    // The record holds the data last drawn; a cancelled dialog changes nothing.
    QString Seen;
    edit(Id, [&Seen](VisualEditorDialog& Dialog) {
        Seen = Dialog.table()->item(0, 1)->text();
        click(Dialog, QStringLiteral("Cancel"));
    });
    EXPECT_EQ(Seen, QStringLiteral("410000"));
    EXPECT_EQ(pictures(), (QList<std::pair<QString, int>>{{Id, 1}}));
    // Revision 2 is already drawn, so 3 would be the next image; its absence shows that Cancel
    // drew nothing.
    EXPECT_FALSE(QFileInfo::exists(VisualStore().image_path(Id, 3)));
}

TEST_F(MakerVisualsTest, AChartWithoutItsRecordIsToldAndNotOpened) {
    const auto [Id, Html] = drawn(visual_specs::typical(VISUAL_BAR));
    open(Html);
    // Only the data file goes. The picture stays in the document and can still be double-clicked.
    ASSERT_TRUE(QFile::remove(VisualStore().sidecar_path(Id)));
    edit(Id, [](VisualEditorDialog&) {});
    EXPECT_EQ(_dialogs_run, 0);
    EXPECT_EQ(toast_texts(), QStringList{QStringLiteral(
                                 "This chart's data file is missing, so it can't be edited. Delete the picture and "
                                 "insert the section's chart again.")});
    EXPECT_EQ(pictures(), (QList<std::pair<QString, int>>{{Id, 1}}));
}

TEST_F(MakerVisualsTest, TheEditedPictureIsFoundWhenTextLandedWhileTheDialogWasOpen) {
    const auto [Id, Html] = drawn(visual_specs::typical(VISUAL_BAR));
    open(QStringLiteral("<p>Intro.</p>") + Html);
    edit(Id, [this](VisualEditorDialog& Dialog) {
        // A new cursor stands at the start of the document, so these 21 characters push the
        // picture 21 positions past the one sent with the signal. The update has to find it by its
        // id.
        QTextCursor(&document()).insertText(QStringLiteral("A drafted paragraph. "));
        click(Dialog, QStringLiteral("Update chart"));
    });
    EXPECT_EQ(pictures(), (QList<std::pair<QString, int>>{{Id, 2}}));
    EXPECT_TRUE(document().toPlainText().startsWith(QStringLiteral("A drafted paragraph. Intro.")));
}

TEST_F(MakerVisualsTest, AChosenPhotoIsKeptInTheDataFolderOrTheChartStaysAsItWas) {
    const auto [Id, Html] = drawn(visual_specs::typical(VISUAL_COVER_ART));
    open(Html);
    _photo = home() + QStringLiteral("/Pictures/well.jpg");
    QDir().mkpath(QFileInfo(_photo).path());
    ASSERT_TRUE(visual_specs::write_test_photo(_photo, QSize(300, 200)));
    const auto choose_photo = [](VisualEditorDialog& Dialog) {
        // This click reaches the OpenFile handler, which answers with _photo. The cover picture's
        // confirm button reads "Update picture", not "Update chart".
        click(Dialog, QStringLiteral("Choose a photo\u2026"));
        click(Dialog, QStringLiteral("Update picture"));
    };
    const QString Pictures = home() + QStringLiteral("/Tallowmere_Data/imported_images");

    // A copy that cannot be written: a file stands where the folder belongs.
    write_test_file(Pictures, QByteArray("not a folder"));
    edit(Id, choose_photo);
    EXPECT_EQ(
        toast_texts(),
        QStringList{QStringLiteral("Couldn't redraw the chart. Check there is free disk space, then try again.")});
    EXPECT_EQ(pictures(), (QList<std::pair<QString, int>>{{Id, 1}}));
    // The record must stay as untouched as the document, or the next edit would open with a photo
    // that was never kept.
    EXPECT_EQ(VisualStore().load(Id)->PhotoPath, QString());

    ASSERT_TRUE(QFile::remove(Pictures));
    edit(Id, choose_photo);
    // The same steps now succeed and give revision 2, so the failed attempt did not move the
    // number on.
    EXPECT_EQ(pictures(), (QList<std::pair<QString, int>>{{Id, 2}}));
    const QString Kept = VisualStore().load(Id)->PhotoPath;
    EXPECT_EQ(QFileInfo(Kept).absolutePath(), QFileInfo(Pictures).absoluteFilePath());
    // With the original deleted, the kept path can only be a file if it is a copy of its own.
    ASSERT_TRUE(QFile::remove(_photo));
    EXPECT_TRUE(QFileInfo(Kept).isFile());
}

// ---- Budget charts drawn from the budget --------------------------------------------------

TEST_F(MakerVisualsTest, EveryBudgetChartIsDrawnFromTheBudgetInOneUndoStep) {
    const auto [Donut, DonutHtml] = drawn(visual_specs::typical(VISUAL_DONUT));
    const auto [InTable, InTableHtml] = drawn(visual_specs::typical(VISUAL_DONUT));
    const auto [Bar, BarHtml] = drawn(visual_specs::typical(VISUAL_BAR));
    const auto [Lost, LostHtml] = drawn(visual_specs::typical(VISUAL_DONUT));
    // This donut keeps its image but has no record to redraw from, so it should be passed over.
    ASSERT_TRUE(QFile::remove(VisualStore().sidecar_path(Lost)));
    open(QStringLiteral("<h1>Budget</h1>") + DonutHtml + BarHtml + QStringLiteral("<table><tr><td>") + InTableHtml +
         QStringLiteral("</td></tr></table>") + LostHtml);
    const QList<std::pair<QString, int>> Before = pictures();
    const int UndoSteps = document().availableUndoSteps();
    BudgetController& Budget = ProposalMakerProbe::budget(_screen);
    OpenProposal& Open = ProposalMakerProbe::open(_screen);

    // No row to draw: nothing changes and the samples stay samples.
    ProposalBudget Undrawn;
    // Two reasons for a line not to be drawn: an amount of zero, and an empty name even with 500
    // beside it.
    Undrawn.Lines = {line(QStringLiteral("Staff"), 0.0), line(QString(), 500.0)};
    Open.set_budget(Undrawn);
    EXPECT_EQ(ProposalMakerProbe::update_budget_visuals(Budget), 0);
    EXPECT_EQ(pictures(), Before);
    EXPECT_TRUE(VisualStore().load(Donut)->IsSample);
    EXPECT_EQ(document().availableUndoSteps(), UndoSteps);

    Open.edit_budget([](ProposalBudget& Drawn) {
        Drawn.Lines = {line(QStringLiteral("Staff"), 1234.5), line(QStringLiteral("Travel"), 0.0),
                       line(QStringLiteral("Kits"), 300.0, QStringLiteral("Year 2"))};
        // A child of Staff. Its 9000 must neither become a row nor be added to Staff's 1234.5. The
        // parent id is read from the list because the ids come from a running counter.
        Drawn.Lines.append(line(QStringLiteral("Drivers"), 9000.0, DEFAULT_SECTION_TAB, Drawn.Lines.first().LocalId));
    });
    // Counts the charts redrawn: the two donuts that still have records. The bar chart and the
    // lost donut are left out.
    EXPECT_EQ(ProposalMakerProbe::update_budget_visuals(Budget), 2);
    // In document order, so the third entry shows that a picture inside a table cell is reached
    // too.
    EXPECT_EQ(pictures(), (QList<std::pair<QString, int>>{{Donut, 2}, {Bar, 1}, {InTable, 2}, {Lost, 1}}));
    for (const QString& Id : {Donut, InTable}) {
        const std::optional<VisualSpec> Record = VisualStore().load(Id);
        ASSERT_TRUE(Record);
        EXPECT_FALSE(Record->IsSample);
        EXPECT_EQ(Record->Title, QStringLiteral("Budget breakdown"));
        // Travel is dropped for its zero amount, and Kits is included although it sits on the
        // "Year 2" tab. Amounts are written without spare zeros, so 300.0 becomes "300".
        EXPECT_EQ(Record->Rows, (QList<QStringList>{{"Staff", "1234.5"}, {"Kits", "300"}}));
    }
    EXPECT_TRUE(VisualStore().load(Bar)->IsSample);

    // Two charts changed, yet a single undo brings both back.
    maker_editor(_screen.get())->undo();
    EXPECT_EQ(pictures(), Before);
}
