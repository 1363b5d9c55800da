#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "screens/proposal_maker/chrome/status_band.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/screen.h"
#include "services/donor_export/donor_export_worker.h"
#include "services/donor_export/donor_template_exporter.h"
#include "services/donor_export/exporters.h"
#include "services/import/plan/import_matcher.h"
#include "services/package/docx_package.h"
#include "tests/support/maker_screen.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/pdf_form_fixture.h"
#include "tests/support/proposal_maker_probe.h"
#include "tests/support/proposal_maker_screen_test.h"
#include "tests/support/word_fixture.h"
#include "widgets/dialogs.h"
#include "widgets/feedback.h"

namespace {

const QList<PdfFormFieldSpec> FORM = {{"org", false, "Name of organisation", 0, 0, ""}};

class DonorExportScreenTest : public ProposalMakerScreenTest {
protected:
    void SetUp() override {
        ProposalMakerScreenTest::SetUp();
        register_exporters();
        _handlers.Exec = [this](QDialog& Dialog) {
            if (auto* Box = qobject_cast<QMessageBox*>(&Dialog)) {
                _boxes.append(Box->windowTitle() + QStringLiteral(": ") + Box->detailedText());
            }
            return int(QDialog::Rejected);
        };
        _handlers.SaveFile = [this](QWidget*, const QString&, const QString&, const QString&) { return _target; };
        _handlers.Menu = [this](QMenu& Menu, const QPoint&) { return trigger_export_row(Menu, _format); };
        QDir().mkpath(home() + QStringLiteral("/out"));
    }

    void TearDown() override {
        // Every export of a case has reported before the screen goes.
        QTRY_COMPARE_WITH_TIMEOUT(running_donor_export_count(), 0, 60000);
        ProposalMakerScreenTest::TearDown();
    }

    // The import plan of a proposal imported from the donor's fillable form at FormPath,
    // whose recorded value for the field "org" is the organisation's name.
    static QString donor_plan(const QString& FormPath) {
        return QStringLiteral(R"({"source_copy": "%1", "kind": "template", "items": [],)"
                              R"( "form_fields": [{"Kind": "text", "Name": "org", "Fill": "Green Fields Trust"}]})")
            .arg(save_source_copy(FormPath));
    }

    // The open proposal given the import plan Json, as an import leaves it: in its record and
    // read on the page.
    static void give_plan(ProposalMakerScreen* Maker, const QString& Json) {
        OpenProposal& Open = ProposalMakerProbe::open(Maker);
        Open.edit_record([&Json](Proposal& Record) { Record.ImportPlanJson = Json; });
        Open.set_import_plan(ImportPlan::from_json(Json));
    }

    // A screen showing a proposal imported from that form, long enough to export, for an
    // organisation with a name.
    ProposalMakerScreen* screen_with_donor_form(const QString& FormPath) {
        ProposalMakerScreen* Maker = make_screen();
        Maker->open_blank_proposal();
        ProposalMakerProbe::open(Maker).edit_profile(
            [&](NGOProfile& Profile) { Profile.NGOName = QStringLiteral("Green Fields Trust"); });
        give_plan(Maker, donor_plan(FormPath));
        maker_editor(Maker)->setPlainText(QStringLiteral("word ").repeated(1000).trimmed());
        return Maker;
    }

    // "Export ▾", then the donor form's row (FormatKey's).
    void export_donor_form(ProposalMakerScreen* Maker, const QString& FormatKey = QStringLiteral("donor_pdf_form")) {
        _format = FormatKey;
        QPushButton* Export = button_labelled(Maker, QStringLiteral("Export \u25BE"));
        ASSERT_NE(Export, nullptr);
        QTest::mouseClick(Export, Qt::LeftButton);
    }

    // The toasts shown whose text begins with Start.
    QStringList toast_texts(const QString& Start = QStringLiteral("Exported")) const {
        QStringList Texts;
        for (Toast* Item : _screen->findChildren<Toast*>()) {
            for (QLabel* Label : Item->findChildren<QLabel*>()) {
                if (Label->text().startsWith(Start)) Texts.append(Label->text());
            }
        }
        return Texts;
    }

    DialogHandlers _handlers;
    QStringList _boxes;
    QString _target;
    QString _format;
};

}  // namespace

// The donor's file is filled on a worker: the screen returns at once, and the result comes
// back through the event loop, as a toast or as the error box with the reader's own words.
TEST_F(DonorExportScreenTest, DonorFormIsFilledOffTheWindowsThread) {
    const ScopedDialogHandlers Scope(_handlers);
    const QString Form = home() + QStringLiteral("/in/form.pdf");
    write_pdf_form(Form, FORM);
    ProposalMakerScreen* Maker = screen_with_donor_form(Form);
    _target = home() + QStringLiteral("/out/Form.pdf");

    export_donor_form(Maker);
    // Nothing is reported before the event loop runs: the fill did not hold the window.
    EXPECT_TRUE(toast_texts().isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(toast_texts(), QStringList{"Exported \"Form.pdf\""}, 60000);
    EXPECT_TRUE(_boxes.isEmpty()) << _boxes.join('\n').toStdString();
    EXPECT_EQ(read_pdf_form(_target).Fields.value("org").Value, "Green Fields Trust");

    // A damaged form (a field that is its own parent) ends in the error box, not a freeze.
    const QString Loop = home() + QStringLiteral("/in/loop.pdf");
    write_pdf_form(Loop, FORM);
    loop_pdf_field_parents(Loop, QStringLiteral("org"), 1);
    give_plan(Maker, donor_plan(Loop));
    _target = home() + QStringLiteral("/out/Loop.pdf");
    export_donor_form(Maker);
    QTRY_COMPARE_WITH_TIMEOUT(_boxes.size(), 1, 60000);
    EXPECT_TRUE(_boxes.first().startsWith("Export: The donor's PDF form cannot be filled: its fields are damaged"))
        << _boxes.first().toStdString();
    EXPECT_FALSE(QFileInfo::exists(_target));
}

// Exporting again while the donor's form is still being filled offers to stop that export;
// stopping it writes nothing at the chosen path, reports nothing, and the next export may
// start once it has stopped.
TEST_F(DonorExportScreenTest, ARunningDonorExportCanBeStopped) {
    QStringList Asked;
    _handlers.Exec = [&](QDialog& Dialog) {
        auto* Box = qobject_cast<QMessageBox*>(&Dialog);
        if (Box != nullptr && Box->windowTitle() == QStringLiteral("Export")) {
            Asked.append(Box->text());
            return int(QMessageBox::Yes);
        }
        if (Box != nullptr) {
            _boxes.append(Box->windowTitle() + QStringLiteral(": ") + Box->detailedText());
        }
        return int(QDialog::Rejected);
    };
    const ScopedDialogHandlers Scope(_handlers);
    const QString Form = home() + QStringLiteral("/in/long form.pdf");
    write_pdf_form(Form, FORM, 2000);  // the most pages a form may have: a fill that takes a while
    ProposalMakerScreen* Maker = screen_with_donor_form(Form);
    _target = home() + QStringLiteral("/out/Form.pdf");

    export_donor_form(Maker);
    ASSERT_EQ(running_donor_export_count(), 1);
    export_donor_form(Maker);
    EXPECT_EQ(Asked, QStringList{"The donor's file is still being exported. Stop that export? Nothing of it is "
                                 "written then."});
    QTRY_COMPARE_WITH_TIMEOUT(running_donor_export_count(), 0, 60000);
    QApplication::processEvents();
    EXPECT_TRUE(toast_texts().isEmpty());
    EXPECT_TRUE(_boxes.isEmpty()) << _boxes.join('\n').toStdString();
    EXPECT_TRUE(QDir(home() + QStringLiteral("/out")).isEmpty());
}

// A result that comes back after another proposal was opened is not shown on it; the
// file is written all the same.
TEST_F(DonorExportScreenTest, ResultForAProposalNoLongerShownIsDropped) {
    const ScopedDialogHandlers Scope(_handlers);
    const QString Form = home() + QStringLiteral("/in/form.pdf");
    write_pdf_form(Form, FORM);
    ProposalMakerScreen* Maker = screen_with_donor_form(Form);
    _target = home() + QStringLiteral("/out/Form.pdf");
    export_donor_form(Maker);
    Maker->open_blank_proposal();
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(_target), 60000);
    QTRY_COMPARE_WITH_TIMEOUT(running_donor_export_count(), 0, 60000);
    QApplication::processEvents();
    EXPECT_TRUE(toast_texts().isEmpty());
    EXPECT_TRUE(_boxes.isEmpty()) << _boxes.join('\n').toStdString();
}

// The status band says an export is being written from the click until the export ends,
// written, failed or reported after another proposal was opened: it never goes on saying so
// once the file is done.
TEST_F(DonorExportScreenTest, TheBandSaysAnExportRunsUntilItEnds) {
    const ScopedDialogHandlers Scope(_handlers);
    const QString Form = home() + QStringLiteral("/in/form.pdf");
    write_pdf_form(Form, FORM, 200);
    const QString Damaged = home() + QStringLiteral("/in/damaged.pdf");
    write_pdf_form(Damaged, FORM);
    loop_pdf_field_parents(Damaged, QStringLiteral("org"), 1);
    enum After { NOTHING, ANOTHER_OPENED };
    struct Case {
        const char* Name;
        QString FormPath;
        After Then;
    };
    const Case Cases[] = {{"written", Form, NOTHING},
                          {"failed on a damaged form", Damaged, NOTHING},
                          {"written after another proposal was opened", Form, ANOTHER_OPENED}};
    ProposalMakerScreen* Maker = screen_with_donor_form(Form);
    const QLabel* Message = ProposalMakerProbe::status(*Maker).ai_action_label();
    int Row = 0;
    for (const auto& [Name, FormPath, Then] : Cases) {
        SCOPED_TRACE(Name);
        give_plan(Maker, donor_plan(FormPath));
        _target = home() + QStringLiteral("/out/Form %1.pdf").arg(++Row);

        export_donor_form(Maker);
        EXPECT_EQ(Message->text(), QStringLiteral("Exporting as Donor's PDF form\u2026"));
        if (Then == ANOTHER_OPENED) {
            Maker->open_blank_proposal();
        }
        // The export's end reaches the window through the event loop.
        QTRY_COMPARE_WITH_TIMEOUT(Message->text(), QString(), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(running_donor_export_count(), 0, 60000);
    }
    EXPECT_TRUE(QFileInfo::exists(home() + QStringLiteral("/out/Form 3.pdf")));
}

// A donor's file that would lack some of the writer's answers is not written before the
// writer is told which (by their question and first words) and chooses: going back leaves
// nothing at the chosen path, writing anyway writes it and says what it lacks, never
// "Exported". The donor's own form is as long as the donor asks: a short one is exported.
TEST_F(DonorExportScreenTest, AnAnswerWithoutAPlaceIsNamedBeforeTheFileIsWritten) {
    const QString Pdf = home() + QStringLiteral("/in/short.pdf");
    write_pdf_form(
        Pdf, {{"org", false, "Name of organisation", 0, 0, ""}, {"budget", false, "Total Budget Requested", 0, 0, ""}});
    const QString PdfPlan =
        QStringLiteral(R"({"source_copy": "%1", "kind": "template", "items": [],)"
                       R"( "form_fields": [{"Kind": "text", "Name": "org", "Fill": "Green Fields Trust"},)"
                       R"( {"Kind": "text", "Name": "budget", "Label": "Total Budget Requested"}]})")
            .arg(save_source_copy(Pdf));
    // The donor's Word form asks one question; the proposal answers a second one it lacks.
    const QString Docx = write_word_fixture({.Body = word_paragraph("1. Summary", "<w:pStyle w:val=\"Heading1\"/>") +
                                                     word_paragraph("[Insert your answer]")},
                                            home() + QStringLiteral("/in/form.docx"));
    const QString DocxPlan = QStringLiteral(R"({"source_copy": "%1", "kind": "template", "items": [)"
                                            R"({"source_id": "s1", "heading": "1. Summary"},)"
                                            R"( {"source_id": "s2", "heading": "2. Budget notes"}]})")
                                 .arg(save_source_copy(Docx));
    const QString DocxHtml = QStringLiteral(
        "<h1><a name=\"tm-sec-s1\"></a>1. Summary</h1><p><a name=\"tm-slot-s1--1\">&#8203;</a>We keep seed.</p>"
        "<h1><a name=\"tm-sec-s2\"></a>2. Budget notes</h1><p><a name=\"tm-slot-s2--1\">&#8203;</a>Staff and "
        "travel for the twelve villages of the project.</p>");
    const struct {
        const char* Name;
        QString FormatKey;
        QString PlanJson;
        QString Html;  // the editor's text; plain words when empty
        QString File;
        QString Told;
        QString Kept;  // what the written file holds of the answers that have a place
    } Cases[] = {
        {"pdf", QStringLiteral("donor_pdf_form"), PdfPlan, QString(), QStringLiteral("Short.pdf"),
         QStringLiteral("1 field of the form was left empty: \u201CTotal Budget Requested\u201D"),
         QStringLiteral("Green Fields Trust")},
        {"docx", QStringLiteral("donor_docx"), DocxPlan, DocxHtml, QStringLiteral("Form.docx"),
         QStringLiteral("1 answer could not be placed: \u201CStaff and travel for the twelve villages\u2026\u201D "
                        "under 2. Budget notes"),
         QStringLiteral("We keep seed.")},
    };
    ProposalMakerScreen* Maker = make_screen();
    Maker->open_blank_proposal();
    ProposalMakerProbe::open(Maker).edit_profile(
        [&](NGOProfile& Profile) { Profile.NGOName = QStringLiteral("Green Fields Trust"); });
    for (const auto& Case : Cases) {
        for (const bool IsWritten : {false, true}) {
            SCOPED_TRACE(std::string(Case.Name) + (IsWritten ? ", written anyway" : ", gone back"));
            QStringList Texts;
            _handlers.Exec = [this, &Texts, IsWritten](QDialog& Dialog) {
                auto* Box = qobject_cast<QMessageBox*>(&Dialog);
                if (Box == nullptr) {
                    return int(QDialog::Rejected);
                }
                Texts.append(Box->windowTitle() + QStringLiteral(": ") + Box->text() + QStringLiteral(" | ") +
                             Box->informativeText());
                // Nothing is at the chosen path while the writer is asked.
                EXPECT_FALSE(QFileInfo::exists(_target));
                for (QAbstractButton* Button : Box->buttons()) {
                    if (Button->text() == (IsWritten ? QStringLiteral("Write anyway") : QStringLiteral("Go back"))) {
                        Button->click();
                    }
                }
                return Box->result();
            };
            const ScopedDialogHandlers Scope(_handlers);
            const QString Out = home() + QStringLiteral("/out/") + Case.Name + (IsWritten ? "-written" : "-back");
            QDir().mkpath(Out);
            _target = Out + QLatin1Char('/') + Case.File;
            give_plan(Maker, Case.PlanJson);
            if (Case.Html.isEmpty()) {
                maker_editor(Maker)->setPlainText(QStringLiteral("A title, an amount and a paragraph."));
            } else {
                maker_editor(Maker)->setHtml(Case.Html);
            }

            export_donor_form(Maker, Case.FormatKey);
            QTRY_COMPARE_WITH_TIMEOUT(Texts.size(), 1, 60000);
            QTRY_COMPARE_WITH_TIMEOUT(running_donor_export_count(), 0, 60000);
            EXPECT_EQ(Texts.first().toStdString(),
                      ("Export: The donor's file \u201C" + Case.File +
                       "\u201D is not written yet: it would not be complete. | " + Case.Told +
                       "\n\nWrite the file as it is, or go back to the proposal?")
                          .toStdString());
            QApplication::processEvents();
            EXPECT_TRUE(toast_texts().isEmpty()) << toast_texts().join('\n').toStdString();
            const QStringList Left = QDir(Out).entryList(QDir::Files);
            if (!IsWritten) {
                EXPECT_TRUE(Left.isEmpty()) << Left.join(' ').toStdString();
                continue;
            }
            EXPECT_EQ(Left, QStringList{Case.File});
            EXPECT_TRUE(toast_texts(QStringLiteral("Written"))
                            .contains("Written \"" + Case.File + "\" without the answers it had no place for"));
            const QString Held = Case.FormatKey == QLatin1String("donor_pdf_form")
                                     ? read_pdf_form(_target).Fields.value("org").Value
                                     : QString::fromUtf8(DocxPackage::open(_target).read_part("word/document.xml"));
            EXPECT_TRUE(Held.contains(Case.Kept)) << Held.toStdString();
        }
    }
}
