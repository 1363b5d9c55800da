#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QThread>
#include <atomic>
#include <functional>
#include <new>

#include "platform/crash_logger.h"
#include "platform/locale/locale_service.h"
#include "screens/grant_call_intake/call_file_text.h"
#include "screens/grant_call_intake/grant_call_intake.h"
#include "screens/grant_call_intake/requirement_card.h"
#include "services/eligibility/eligibility_check.h"
#include "services/exporters/docx_exporter.h"
#include "services/package/docx_package.h"
#include "tests/screens/grant_call_intake/grant_call_form_fixture.h"
#include "tests/support/destroy_while_typing.h"
#include "tests/support/grant_call_form_probe.h"
#include "tests/support/large_text.h"
#include "tests/support/pdf_fixtures.h"
#include "tests/support/sample_call_texts.h"
#include "tests/support/tab_walk.h"
#include "tests/support/temp_home.h"
#include "utils/text_utils.h"
#include "widgets/chip_field.h"
#include "widgets/currency_input.h"
#include "widgets/dialogs.h"
#include "widgets/feedback.h"
#include "widgets/field_pair_row.h"
#include "widgets/optional_date_edit.h"

namespace {

// The amount's label as it names the currency, without the mark of a filled field.
QString currency_label_text(const QWidget& Form) {
    QString Text = max_funding_label(Form)->text();
    if (Text.endsWith(AUTOFILL_LABEL_MARK)) {
        Text.chop(AUTOFILL_LABEL_MARK.size());
    }
    return Text;
}

const QString CALL_TEXT = QStringLiteral(
    "Grant Call Title: Clean Water 2026\nDonor: Example Water Trust\nDeadline: 15 March 2026\n"
    "Maximum grant: USD 50,000.\n\nThe programme supports community-led water projects in rural districts.\n\n"
    "- Applicants must be registered under 12A\n");

// A message box or dialog the form opened, as the person saw it.
struct ShownBox {
    QString Title;
    QString Text;
    QString Details;
};

// Answers every dialog through Answer (the dialog itself, or the box) and records the boxes.
class DialogScript {
public:
    explicit DialogScript(std::function<int(QDialog&)> Answer = {}, std::function<QString()> OpenFile = {})
        : _scope({.Exec =
                      [this, Answer](QDialog& Dialog) {
                          if (auto* Box = qobject_cast<QMessageBox*>(&Dialog)) {
                              Boxes.append({Box->windowTitle(), Box->text(), Box->detailedText()});
                          }
                          return Answer ? Answer(Dialog) : static_cast<int>(QMessageBox::Ok);
                      },
                  .OpenFile = [OpenFile](QWidget*, const QString&, const QString&,
                                         const QString&) { return OpenFile ? OpenFile() : QString(); }}) {}
    QList<ShownBox> Boxes;

private:
    ScopedDialogHandlers _scope;
};

// Accepts the paste dialog with Text in it.
std::function<int(QDialog&)> paste(const QString& Text) {
    return [Text](QDialog& Dialog) {
        if (auto* Editor = Dialog.findChild<QTextEdit*>()) {
            Editor->setPlainText(Text);
            return static_cast<int>(QDialog::Accepted);
        }
        return static_cast<int>(QMessageBox::Ok);
    };
}

QStringList toast_texts(QWidget* Target) {
    QStringList Texts;
    for (Toast* Shown : Target->window()->findChildren<Toast*>()) {
        for (QLabel* Label : Shown->findChildren<QLabel*>()) {
            if (!Label->text().isEmpty()) {
                Texts.append(Label->text());
            }
        }
    }
    return Texts;
}

// A Word document at Path whose body is Body; returns Path.
QString write_docx_body(const QString& Path, const QByteArray& Body) {
    DocxPackage Package = DocxPackage::from_folder(blank_docx_folder());
    Package.write_part("word/document.xml",
                       "<?xml version=\"1.0\"?><w:document xmlns:w=\"http://schemas.openxmlformats.org/"
                       "wordprocessingml/2006/main\"><w:body>" +
                           Body + "</w:body></w:document>");
    Package.save(Path);
    return Path;
}

// A Word document at Path with one paragraph per line of Text; returns Path.
QString write_docx(const QString& Path, const QString& Text) {
    QByteArray Body;
    for (const QString& Line : Text.split(u'\n')) {
        Body += "<w:p><w:r><w:t xml:space=\"preserve\">" + Line.toHtmlEscaped().toUtf8() + "</w:t></w:r></w:p>";
    }
    return write_docx_body(Path, Body);
}

// Marked by its outline, and in words beside it and for a screen reader, never by colour alone.
bool is_marked(QWidget* Input) {
    bool IsSaidBeside = false;
    for (const QLabel* Label : Input->window()->findChildren<QLabel*>()) {
        IsSaidBeside = IsSaidBeside || (Label->buddy() == Input && Label->text().endsWith(AUTOFILL_LABEL_MARK));
    }
    return Input->toolTip() == AUTOFILL_TOOLTIP && !Input->styleSheet().isEmpty() &&
           Input->accessibleDescription() == AUTOFILL_TOOLTIP && IsSaidBeside;
}

class GrantCallFormTest : public GrantCallFormFixture<TempHomeTest> {
protected:
    void SetUp() override {
        GrantCallFormFixture::SetUp();
        make_form(false);
    }
    void type_title(const QString& Text) { QTest::keyClicks(title_input(*_form), Text); }
    // Clicks Import and waits until the chosen file has been read on its worker and handled.
    bool import_chosen_file() {
        import_file_button(*_form)->click();
        return QTest::qWaitFor([this] { return !_form || !GrantCallFormProbe::is_reading_file(*_form); }, 60000);
    }
    // Clicks Button (Paste or Re-extract) and waits until the text's extraction has been handled.
    bool click_and_wait(QPushButton* Button) {
        Button->click();
        return QTest::qWaitFor([this] { return !_form || !GrantCallFormProbe::is_reading_file(*_form); }, 60000);
    }
    QList<GrantCall> stored() const { return _repository->list_by_organization(); }
};

}  // namespace

TEST_F(GrantCallFormTest, ANewFormIsBlankAndLaidOutForTheKeyboard) {
    EXPECT_EQ(_form->grant_call_id(), std::nullopt);
    EXPECT_EQ(_form->tab_title(), UNTITLED_CALL_LABEL);
    EXPECT_TRUE(GrantCallFormProbe::is_empty(*_form));
    EXPECT_FALSE(_form->is_dirty());
    EXPECT_EQ(_form->stored_status(), GRANT_CALL_STATUS_DRAFT);
    EXPECT_EQ(deadline_date_edit(*_form)->date(), std::nullopt);
    EXPECT_EQ(deadline_date_edit(*_form)->text(), OptionalDateEdit::NOT_SET_TEXT);
    EXPECT_EQ(import_status_label(*_form)->text(), "No file imported yet \u2014 fully offline extraction.");
    EXPECT_EQ(import_status_label(*_form)->textFormat(), Qt::PlainText);
    EXPECT_EQ(currency_label_text(*_form), "Max funding (USD)");
    EXPECT_TRUE(GrantCallFormProbe::filter_buttons(*_form).value("All")->isChecked());
    EXPECT_TRUE(sdg_resuggest_button(*_form)->isHidden());
    const GrantCallFormProbe::Section Bare = GrantCallFormProbe::make_section("bareSection", "Bare");
    EXPECT_EQ(Bare.Subtitle, nullptr);
    delete Bare.Frame;

    // Tab goes from each field of a pair to its partner.
    _form->show();
    QApplication::setActiveWindow(_form.get());
    for (const auto& [From, To] : {std::pair<QWidget*, QWidget*>{title_input(*_form), donor_combo(*_form)},
                                   {max_funding_input(*_form), deadline_date_edit(*_form)}}) {
        From->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* Focus = QApplication::focusWidget();
        EXPECT_TRUE(Focus == To || To->isAncestorOf(Focus)) << From->metaObject()->className();
    }
    // The unset Deadline passes Tab on at once, and walking on from it reaches both saves;
    // Shift+Tab leaves it backward as readily.
    for (const bool IsForward : {true, false}) {
        deadline_date_edit(*_form)->setFocus(Qt::MouseFocusReason);
        const TabWalk Walk = walk_tab(IsForward ? 40 : 1, IsForward);
        EXPECT_EQ(Walk.Faults, QStringList()) << Walk.stop_names().join(u' ').toStdString();
        if (IsForward) {
            EXPECT_TRUE(Walk.Stops.contains(save_draft_button(*_form))) << Walk.stop_names().join(u' ').toStdString();
            EXPECT_TRUE(Walk.Stops.contains(save_and_use_button(*_form)));
        }
    }
    EXPECT_EQ(deadline_date_edit(*_form)->text(), OptionalDateEdit::NOT_SET_TEXT);
    // The doubled ampersand shows as one and makes no mnemonic.
    EXPECT_EQ(save_and_use_button(*_form)->text(), "Save && use in proposal \u2192");
    EXPECT_TRUE(QKeySequence::mnemonic(save_and_use_button(*_form)->text()).isEmpty());

    // Below 460 px the pairs stack, each error and hint still under its own field.
    for (FieldPairRow* Row : {title_donor_row(*_form), funding_deadline_row(*_form)}) {
        Row->resize(459, Row->height());
        EXPECT_TRUE(Row->is_stacked());
        Row->resize(600, Row->height());
        EXPECT_FALSE(Row->is_stacked());
    }
    EXPECT_EQ(title_error(*_form)->parentWidget(), title_input(*_form)->parentWidget());
    EXPECT_EQ(donor_error(*_form)->parentWidget(), donor_combo(*_form)->parentWidget());
}

TEST_F(GrantCallFormTest, TabLeavesTheProseFieldsAndThePastedTextWithoutATabInThem) {
    _form->show();
    QApplication::setActiveWindow(_form.get());
    QTextEdit* Description = description_text_edit(*_form);
    QTextEdit* Requirements = key_points_text_edit(*_form);
    for (QTextEdit* Field : {Description, Requirements}) {
        Field->setFocus();
        QTest::keyClicks(Field, QStringLiteral("Lake Basin"));
        QTest::keyClick(Field, Qt::Key_Tab);
        EXPECT_EQ(Field->toPlainText(), QStringLiteral("Lake Basin")) << Field->objectName().toStdString();
        EXPECT_NE(QApplication::focusWidget(), Field) << Field->objectName().toStdString();
    }
    // Forward from Description is Requirements; Shift+Tab from there comes back.
    Description->setFocus();
    QTest::keyClick(Description, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Requirements);
    QTest::keyClick(Requirements, Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), Description);

    // The paste dialog's field passes Tab on to its buttons.
    QString Pasted;
    bool HasLeft = false;
    const DialogScript Script([&](QDialog& Dialog) {
        auto* Editor = Dialog.findChild<QTextEdit*>();
        if (Editor == nullptr) {
            return static_cast<int>(QMessageBox::Ok);
        }
        Dialog.show();
        QApplication::setActiveWindow(&Dialog);
        Editor->setFocus();
        QTest::keyClicks(Editor, QStringLiteral("Water"));
        QTest::keyClick(Editor, Qt::Key_Tab);
        Pasted = Editor->toPlainText();
        HasLeft = QApplication::focusWidget() != Editor;
        EXPECT_FALSE(Editor->accessibleName().isEmpty());
        return static_cast<int>(QDialog::Rejected);
    });
    GrantCallFormProbe::on_paste_clicked(*_form);
    EXPECT_EQ(Pasted, QStringLiteral("Water"));
    EXPECT_TRUE(HasLeft);
}

// Escape in the paste dialog asks before it drops a pasted call, and keeps it on Cancel;
// with nothing pasted it closes without a word.
TEST_F(GrantCallFormTest, EscapeAsksBeforeDroppingAPastedCall) {
    _form->show();
    for (const bool IsTyped : {true, false}) {
        QStringList Asked;
        bool IsStillOpen = false;
        const DialogScript Script([&](QDialog& Dialog) {
            if (auto* Box = qobject_cast<QMessageBox*>(&Dialog)) {
                Asked.append(Box->text());
                return static_cast<int>(QMessageBox::Cancel);
            }
            auto* Editor = Dialog.findChild<QTextEdit*>();
            if (Editor == nullptr) {
                return static_cast<int>(QMessageBox::Ok);
            }
            Dialog.show();
            QApplication::setActiveWindow(&Dialog);
            Editor->setFocus();
            if (IsTyped) {
                Editor->setPlainText(CALL_TEXT);
            }
            QTest::keyClick(Editor, Qt::Key_Escape);
            IsStillOpen = Dialog.isVisible();
            return static_cast<int>(QDialog::Rejected);
        });
        GrantCallFormProbe::on_paste_clicked(*_form);
        EXPECT_EQ(Asked.size(), IsTyped ? 1 : 0) << Asked.join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(IsStillOpen, IsTyped);
    }
}

TEST_F(GrantCallFormTest, TheListInputsAreNamedByTheirLabelsNotTheirPlaceholders) {
    for (const auto& [Name, Label] :
         {std::pair<const char*, QString>{"focusAreasChipField", QStringLiteral("Focus areas")},
          {"requiredDocumentsChipField", QStringLiteral("Required documents")}}) {
        auto* Field = _form->findChild<ChipField*>(QString::fromLatin1(Name));
        ASSERT_NE(Field, nullptr) << Name;
        auto* Input = Field->findChild<QLineEdit*>();
        ASSERT_NE(Input, nullptr) << Name;
        EXPECT_EQ(Input->accessibleName(), Label) << Name;
        bool HasBuddy = false;
        for (const QLabel* Each : _form->findChildren<QLabel*>()) {
            HasBuddy = HasBuddy || (Each->buddy() == Field && Each->text() == Label);
        }
        EXPECT_TRUE(HasBuddy) << Name;
    }
}

TEST_F(GrantCallFormTest, SavingValidatesByStatusStoresAndSignals) {
    _form->show();
    const struct {
        const char* Name;
        QString Title;
        QString Donor;
        bool IsReady;  // "Save && use in proposal" rather than "Save draft"
        bool IsTitleMissing;
        bool IsDonorMissing;
    } Cases[] = {
        {"a draft needs no donor", "Water", "", false, false, false},
        {"a ready call needs a donor", "Water", "", true, false, true},
        {"neither", "", "", true, true, true},
        {"a title of blanks", "   ", "Trust", false, true, false},
        {"a ready call", "  Water  ", " Trust ", true, false, false},
    };
    QStringList Signals;  // outlives the forms connected to it
    for (const auto& Case : Cases) {
        _form = std::make_unique<GrantCallForm>(*_repository);
        _form->show();
        title_input(*_form)->setText(Case.Title);
        donor_combo(*_form)->setCurrentText(Case.Donor);
        Signals.clear();
        QObject::connect(_form.get(), &GrantCallForm::Saved, [&](qint64) { Signals << "Saved"; });
        QObject::connect(_form.get(), &GrantCallForm::UseInProposalRequested, [&](qint64) { Signals << "Use"; });
        const qsizetype Before = stored().size();
        (Case.IsReady ? save_and_use_button(*_form) : save_draft_button(*_form))->click();

        const bool IsStopped = Case.IsTitleMissing || Case.IsDonorMissing;
        EXPECT_EQ(title_error(*_form)->isVisibleTo(_form.get()), Case.IsTitleMissing) << Case.Name;
        EXPECT_EQ(donor_error(*_form)->isVisibleTo(_form.get()), Case.IsDonorMissing) << Case.Name;
        if (IsStopped) {
            QWidget* Expected = Case.IsTitleMissing ? static_cast<QWidget*>(title_input(*_form)) : donor_combo(*_form);
            QWidget* Focus = _form->focusWidget();
            EXPECT_TRUE(Focus == Expected || Expected->isAncestorOf(Focus)) << Case.Name;
            EXPECT_EQ(stored().size(), Before) << Case.Name;
            EXPECT_TRUE(Signals.isEmpty()) << Case.Name;
            EXPECT_TRUE(toast_texts(_form.get()).isEmpty()) << Case.Name;
            continue;
        }
        ASSERT_EQ(stored().size(), Before + 1) << Case.Name;
        const GrantCall Saved = stored().last();
        EXPECT_EQ(Saved.Title, "Water") << Case.Name;
        EXPECT_EQ(Saved.DonorName, trim_unicode(Case.Donor)) << Case.Name;
        EXPECT_EQ(Saved.Status, Case.IsReady ? "saved" : "draft") << Case.Name;
        EXPECT_EQ(_form->stored_status(), Saved.Status) << Case.Name;
        EXPECT_EQ(_form->grant_call_id(), Saved.Id) << Case.Name;
        EXPECT_EQ(Signals, (Case.IsReady ? QStringList{"Saved", "Use"} : QStringList{"Saved"})) << Case.Name;
        EXPECT_EQ(toast_texts(_form.get()).contains("Saved as draft."), !Case.IsReady) << Case.Name;
        EXPECT_EQ(toast_texts(_form.get()).isEmpty(), Case.IsReady) << Case.Name;
    }

    // A second save updates the same row and names the same id.
    QSignalSpy SavedSpy(_form.get(), &GrantCallForm::Saved);
    const std::optional<qint64> Id = _form->grant_call_id();
    title_input(*_form)->setText("Water 2");
    ASSERT_TRUE(_form->save(GRANT_CALL_STATUS_DRAFT, false));
    EXPECT_EQ(SavedSpy.takeFirst().at(0).toLongLong(), *Id);
    EXPECT_EQ(_repository->get_by_id(*Id)->Title, "Water 2");
}

TEST_F(GrantCallFormTest, AFailingStoreKeepsTheFormAsItWas) {
    GrantCall Missing;
    Missing.Title = QStringLiteral("Gone");
    Missing.Id = 4242;  // no such row
    _form->load(Missing);
    type_title(QStringLiteral(" now"));
    ASSERT_TRUE(_form->is_dirty());
    QSignalSpy SavedSpy(_form.get(), &GrantCallForm::Saved);
    EXPECT_THROW(_form->save(), GrantCallStoreError);
    EXPECT_TRUE(SavedSpy.isEmpty());
    EXPECT_EQ(_form->grant_call_id(), 4242);
    EXPECT_TRUE(_form->is_dirty());
    EXPECT_TRUE(toast_texts(_form.get()).isEmpty());
}

TEST_F(GrantCallFormTest, LoadingShowsTheStoredCallAndEndsClean) {
    GrantCall Call;
    Call.Title = QStringLiteral("Stored call");
    Call.DonorName = QStringLiteral("Trust");
    Call.MaxFunding = QStringLiteral("nothing");
    Call.MaxFundingAmount = 0;
    Call.MaxFundingCurrency = QStringLiteral("EUR");
    Call.KeyPoints = QStringLiteral("Registered under 12A\nAudited accounts");
    Call.Checklist = {make_checklist_item("  Registered  under 12A", "Eligibility", "unknown", "", true),
                      make_checklist_item("Audited accounts", "Documents", "unknown", "", false),
                      JsonValue(QStringLiteral("not a map"))};
    Call.Status = GRANT_CALL_STATUS_SAVED;
    Call.Id = _repository->save(Call);

    // The form held a date before: an undated call shows none.
    deadline_date_edit(*_form)->set_date(QDate(2030, 1, 1));
    QSignalSpy Dirty(_form.get(), &GrantCallForm::DirtyChanged);
    QSignalSpy Titles(_form.get(), &GrantCallForm::TitleChanged);
    _form->load(*_repository->get_by_id(*Call.Id));
    EXPECT_EQ(Dirty.count(), 1);  // back to clean from the date set above
    EXPECT_FALSE(_form->is_dirty());
    EXPECT_FALSE(_form->has_unsaved_changes());
    EXPECT_EQ(Titles.last().at(0).toString(), "Stored call");
    EXPECT_EQ(_form->stored_status(), GRANT_CALL_STATUS_SAVED);
    EXPECT_EQ(deadline_date_edit(*_form)->date(), std::nullopt);
    EXPECT_EQ(max_funding_input(*_form)->amount(), 0.0);
    EXPECT_EQ(GrantCallFormProbe::snapshot(*_form).Confirmations, QStringList{checklist_key("Registered under 12A")});
    EXPECT_EQ(import_status_label(*_form)->text(),
              "Saved call \u2014 import or paste a document to re-extract its fields.");

    // Saved again: still undated, the amount's own currency kept.
    ASSERT_TRUE(_form->save(GRANT_CALL_STATUS_DRAFT, false));
    const GrantCall Again = *_repository->get_by_id(*Call.Id);
    EXPECT_EQ(Again.Deadline, std::nullopt);
    EXPECT_EQ(Again.MaxFundingAmount, 0.0);
    EXPECT_EQ(Again.MaxFundingCurrency, "EUR");
}

TEST_F(GrantCallFormTest, ACeilingInTheCallsOwnCurrencyIsShownStoredAndReopenedInIt) {
    // The program in US dollars; an older row wrote the rupee ceiling as a dollar text.
    GrantCall Call;
    Call.Title = QStringLiteral("Rural schools");
    Call.MaxFunding = QStringLiteral("$2,500,000.00");
    Call.MaxFundingAmount = 2500000.0;
    Call.MaxFundingCurrency = QStringLiteral("INR");
    Call.Status = GRANT_CALL_STATUS_SAVED;
    Call.Id = _repository->save(Call);
    _form->load(*_repository->get_by_id(*Call.Id));
    EXPECT_EQ(currency_label_text(*_form), QStringLiteral("Max funding (INR)"));
    EXPECT_EQ(max_funding_input(*_form)->text(), QStringLiteral("\u20b92,500,000"));
    EXPECT_FALSE(_form->is_dirty()) << "reading an older row is no edit";

    ASSERT_TRUE(_form->save(GRANT_CALL_STATUS_DRAFT, false));
    GrantCall Stored = *_repository->get_by_id(*Call.Id);
    EXPECT_EQ(Stored.MaxFunding, QStringLiteral("\u20b92,500,000"));
    EXPECT_EQ(Stored.MaxFundingAmount, 2500000.0);
    EXPECT_EQ(Stored.MaxFundingCurrency, QStringLiteral("INR"));

    // A new ceiling typed into the call is in the call's currency too.
    _form->show();
    max_funding_input(*_form)->setFocus();
    max_funding_input(*_form)->selectAll();
    QTest::keyClicks(max_funding_input(*_form), QStringLiteral("3000000"));
    QTest::keyClick(max_funding_input(*_form), Qt::Key_Return);
    EXPECT_EQ(max_funding_input(*_form)->amount(), 3000000.0);
    ASSERT_TRUE(_form->save(GRANT_CALL_STATUS_DRAFT, false));
    Stored = *_repository->get_by_id(*Call.Id);
    EXPECT_EQ(Stored.MaxFunding, QStringLiteral("\u20b93,000,000"));
    EXPECT_EQ(Stored.MaxFundingCurrency, QStringLiteral("INR"));

    // A blank form is in the program's currency again.
    GrantCallFormProbe::reset_form(*_form);
    EXPECT_EQ(currency_label_text(*_form), QStringLiteral("Max funding (USD)"));
    max_funding_input(*_form)->set_amount(50000.0);
    EXPECT_EQ(max_funding_input(*_form)->text(), QStringLiteral("$50,000.00"));
}

// The call's text is saved with it, and a loaded call is saved again with its text.
TEST_F(GrantCallFormTest, ASavedCallKeepsTheTextItWasReadFrom) {
    // As pasted, without the blank lines around it.
    const QString Text = pasted_text(UK_FOUNDATION_CALL).trimmed();
    {
        DialogScript Script(paste(pasted_text(UK_FOUNDATION_CALL)));
        ASSERT_TRUE(click_and_wait(paste_button(*_form)));
    }
    ASSERT_TRUE(_form->save(GRANT_CALL_STATUS_DRAFT, false));
    const std::optional<qint64> Id = _repository->list_all().constFirst().Id;
    ASSERT_TRUE(Id.has_value());
    EXPECT_EQ(_repository->get_by_id(*Id)->SourceText, Text);

    GrantCallFormProbe::reset_form(*_form);
    _form->load(*_repository->get_by_id(*Id));
    title_input(*_form)->setText(QStringLiteral("Renamed"));
    ASSERT_TRUE(_form->save(GRANT_CALL_STATUS_DRAFT, false));
    EXPECT_EQ(_repository->get_by_id(*Id)->SourceText, Text);

    // Re-extract reads the saved text again, and the status line says so once.
    for (int Round = 0; Round < 2; ++Round) {
        DialogScript Script;
        ASSERT_TRUE(click_and_wait(reextract_button(*_form)));
        EXPECT_TRUE(Script.Boxes.isEmpty());
        EXPECT_EQ(import_status_label(*_form)->text(),
                  "Read the saved call's text again \u2014 requirements extracted offline.");
    }
    EXPECT_NE(title_input(*_form)->text(), "Renamed");
}

// The program is set to US dollars in the United States; the calls pasted are not.
TEST_F(GrantCallFormTest, APastedCallKeepsItsOwnCurrencyAndSaysWhatItCannotTell) {
    _form->show();
    EXPECT_FALSE(key_points_text_edit(*_form)->placeholderText().contains(u"80G"))
        << "Indian registrations are examples only for an Indian organisation";
    {
        DialogScript Script(paste(pasted_text(UK_FOUNDATION_CALL)));
        ASSERT_TRUE(click_and_wait(paste_button(*_form)));
    }
    EXPECT_EQ(currency_label_text(*_form), QStringLiteral("Max funding (GBP)"));
    EXPECT_EQ(max_funding_input(*_form)->amount(), 20000.0);
    EXPECT_TRUE(GrantCallFormProbe::currency_banner(*_form)->isVisible());
    EXPECT_EQ(deadline_date_edit(*_form)->date(), QDate(2027, 5, 14));
    auto* Note = _form->findChild<QLabel*>(QStringLiteral("maxFundingNote"));
    ASSERT_NE(Note, nullptr);
    EXPECT_FALSE(Note->isVisible());

    // Sections with their limits are the writer's to write: never judged, filed as documents.
    GrantCallFormProbe::reset_form(*_form);
    {
        DialogScript Script(paste(pasted_text(SECTIONS_TABLE_CALL)));
        ASSERT_TRUE(click_and_wait(paste_button(*_form)));
    }
    GrantCallFormProbe::refresh_checklist(*_form);
    int Sections = 0;
    for (const RequirementCard* Card : _form->findChildren<RequirementCard*>()) {
        if (Card->content().Text.contains(u"words") || Card->content().Text.contains(u"pages")) {
            ++Sections;
            EXPECT_EQ(Card->content().Category, QStringLiteral("Documents")) << Card->content().Text.toStdString();
            EXPECT_EQ(Card->content().Status, STATUS_UNKNOWN) << Card->content().Text.toStdString();
        }
    }
    EXPECT_EQ(Sections, 5);

    // Several amounts and none named the ceiling: the field stays empty and the form says so.
    GrantCallFormProbe::reset_form(*_form);
    {
        DialogScript Script(
            paste(QStringLiteral("Request for Proposals: Drought Recovery Grants\n\nIn 2026 we "
                                 "distributed $180,000 to 14 groups; the average grant was $12,000.\n")));
        ASSERT_TRUE(click_and_wait(paste_button(*_form)));
    }
    EXPECT_EQ(max_funding_input(*_form)->amount(), std::nullopt);
    EXPECT_TRUE(Note->isVisible());

    // A deadline the reader cannot read: the date stays empty, never another date of the
    // call, and the form says so.
    auto* DeadlineNote = _form->findChild<QLabel*>(QStringLiteral("deadlineNote"));
    ASSERT_NE(DeadlineNote, nullptr);
    EXPECT_FALSE(DeadlineNote->isVisible());
    GrantCallFormProbe::reset_form(*_form);
    {
        DialogScript Script(paste(QStringLiteral(
            "Aufruf 2027: Saatgutbanken\n\nEinsendeschluss: 15.03.27\nVer\u00f6ffentlicht am 2. Februar 2027\n")));
        ASSERT_TRUE(click_and_wait(paste_button(*_form)));
    }
    EXPECT_EQ(deadline_date_edit(*_form)->date(), std::nullopt);
    EXPECT_TRUE(DeadlineNote->isVisible());

    // An amount with a word of scale the reader does not know: no bare figure, and a note.
    auto* UnreadNote = _form->findChild<QLabel*>(QStringLiteral("maxFundingUnreadNote"));
    ASSERT_NE(UnreadNote, nullptr);
    EXPECT_FALSE(UnreadNote->isVisible());
    GrantCallFormProbe::reset_form(*_form);
    {
        DialogScript Script(
            paste(QStringLiteral("Aufruf 2027: Saatgutbanken\n\nH\u00f6chstbetrag: EUR 5 Billiarden\n")));
        ASSERT_TRUE(click_and_wait(paste_button(*_form)));
    }
    EXPECT_EQ(max_funding_input(*_form)->amount(), std::nullopt);
    EXPECT_TRUE(UnreadNote->isVisible());
}

// A second call pasted over the first leaves nothing of the first where it tells nothing:
// a field the first paste filled and the writer left alone is cleared; a field the writer
// typed stays.
TEST_F(GrantCallFormTest, ASecondPasteClearsWhatTheFirstFilledAndItDoesNot) {
    _form->show();
    {
        DialogScript Script(paste(pasted_text(UK_FOUNDATION_CALL)));
        ASSERT_TRUE(click_and_wait(paste_button(*_form)));
    }
    ASSERT_EQ(deadline_date_edit(*_form)->date(), QDate(2027, 5, 14));
    max_funding_input(*_form)->set_amount(25000.0);  // the writer's own figure
    {
        DialogScript Script(
            paste(QStringLiteral("Open Call for Proposals: Coastal Schools\n\n"
                                 "Applicants must be registered charities.\n")));
        ASSERT_TRUE(click_and_wait(paste_button(*_form)));
    }
    EXPECT_EQ(deadline_date_edit(*_form)->date(), std::nullopt);
    EXPECT_TRUE(deadline_date_edit(*_form)->toolTip().isEmpty());
    EXPECT_EQ(max_funding_input(*_form)->amount(), 25000.0);
    EXPECT_EQ(donor_combo(*_form)->currentText(), QString());
    // The writer's figure keeps the currency it was typed in.
    EXPECT_EQ(currency_label_text(*_form), QStringLiteral("Max funding (GBP)"));
    GrantCallFormProbe::refresh_checklist(*_form);
    for (const RequirementCard* Card : _form->findChildren<RequirementCard*>()) {
        EXPECT_FALSE(Card->content().Text.contains(u"14 May")) << Card->content().Text.toStdString();
    }
}

// The same form in five regions: each call keeps its own currency and its own dates, the
// banner shows only where the call's currency is not the region's.
TEST_F(GrantCallFormTest, CallsPastedInFiveRegionsAreReadInTheirOwnCurrencyAndDates) {
    const struct {
        const char* Territory;
        const char* Currency;
        QString Text;
        const char* Label;
        double Amount;
        QDate Deadline;
        bool HasBanner;
        const char* Shown = nullptr;  // the ceiling as the field shows it, where the row says
    } Cases[] = {
        {"IN", "INR", pasted_text(EU_CHAPTERS_CALL), "Max funding (EUR)", 750000, QDate(2027, 4, 15), true},
        // A German call in Germany: its range, its date and the euro sign after the figure.
        {"DE", "EUR",
         QStringLiteral("F\u00f6rderaufruf 2027: Digitale Bildung\n\nF\u00f6rdergeber: Stiftung Zukunft Lernen\n"
                        "Gef\u00f6rdert werden Projekte von 10.000 \u20ac bis 80.000 \u20ac.\n"
                        "Einsendeschluss: 15. M\u00e4rz 2027\n"),
         "Max funding (EUR)", 80000, QDate(2027, 3, 15), false, "80.000,00 \u20ac"},
        {"IN", "INR",
         QStringLiteral("CSR Grant Call 2027: Skilling Rural Youth\n\nTotal CSR outlay for this call: \u20b95 "
                        "crore\nGrant size: \u20b925 lakh to \u20b91 crore per project\nLast date: 31/03/2027\n"),
         "Max funding (INR)", 10000000, QDate(2027, 3, 31), false},
        {"US", "USD",
         QStringLiteral("Notice of Funding Opportunity: Labor Rights\n\nApplication Deadline: 01/12/2027\nAward "
                        "Ceiling: $1,500,000\nAward Floor: $500,000\n"),
         "Max funding (USD)", 1500000, QDate(2027, 1, 12), false},
        {"FR", "EUR",
         QStringLiteral("Appel \u00e0 projets 2027 : Agriculture familiale\n\nMontant maximum : 150 000 \u20ac par "
                        "projet.\nDate limite : 30/04/2027.\n"),
         "Max funding (EUR)", 150000, QDate(2027, 4, 30), false},
        {"FR", "EUR", pasted_text(UK_FOUNDATION_CALL), "Max funding (GBP)", 20000, QDate(2027, 5, 14), true},
        // A "$" that names no currency is US dollars, also in a call for work in Liberia.
        {"LR", "LRD",
         QStringLiteral("Community Health Grants 2027\n\nGrants to community groups in Liberia range from $10,000 to "
                        "$40,000.\nClosing date: 30 April 2027\n"),
         "Max funding (USD)", 40000, QDate(2027, 4, 30), true},
        {"LR", "LRD",
         QStringLiteral("Community Health Grants 2027\n\nGrants range from $10,000 to $40,000 (Liberian dollars).\n"
                        "Closing date: 30 April 2027\n"),
         "Max funding (LRD)", 40000, QDate(2027, 4, 30), false},
    };
    _form->show();
    for (const auto& Case : Cases) {
        SCOPED_TRACE(std::string(Case.Territory) + " " + Case.Label);
        LocaleService::instance().choose_region(QString::fromLatin1(Case.Territory), QString::fromLatin1(Case.Currency),
                                                QStringLiteral("user"));
        GrantCallFormProbe::reset_form(*_form);
        {
            DialogScript Script(paste(Case.Text));
            ASSERT_TRUE(click_and_wait(paste_button(*_form)));
        }
        EXPECT_EQ(currency_label_text(*_form), QString::fromLatin1(Case.Label));
        EXPECT_EQ(max_funding_input(*_form)->amount(), Case.Amount);
        EXPECT_EQ(deadline_date_edit(*_form)->date(), Case.Deadline);
        EXPECT_EQ(GrantCallFormProbe::currency_banner(*_form)->isVisible(), Case.HasBanner);
        if (Case.Shown != nullptr) {
            EXPECT_EQ(max_funding_input(*_form)->display_text().toStdString(), Case.Shown);
        }
        EXPECT_EQ(key_points_text_edit(*_form)->placeholderText().contains(u"80G"),
                  QStringView(u"IN") == QString::fromLatin1(Case.Territory));
    }
    LocaleService::instance().choose_region(QStringLiteral("US"), QStringLiteral("USD"), QStringLiteral("user"));
}

TEST_F(GrantCallFormTest, CancelAsksOnlyWhenTitleKeyPointsOrDescriptionHoldText) {
    const struct {
        const char* Name;
        std::function<void(GrantCallForm&)> Fill;
        bool Asks;
    } Cases[] = {
        {"donor and focus areas only",
         [](GrantCallForm& Target) {
             donor_combo(Target)->setCurrentText("Trust");
             focus_areas_chip_field(Target)->set_values({"WASH"});
         },
         false},
        {"a title", [](GrantCallForm& Target) { title_input(Target)->setText("Water"); }, true},
        {"key points", [](GrantCallForm& Target) { key_points_text_edit(Target)->setPlainText("Be 5 years old"); },
         true},
        {"a description of blanks", [](GrantCallForm& Target) { description_text_edit(Target)->setPlainText("  \n "); },
         false},
    };
    for (const auto& Case : Cases) {
        for (const QMessageBox::StandardButton Answer : {QMessageBox::No, QMessageBox::Yes}) {
            _form = std::make_unique<GrantCallForm>(*_repository);
            // A donor alone never asks; it shows whether the form was reset.
            donor_combo(*_form)->setCurrentText("Trust");
            Case.Fill(*_form);
            DialogScript Script([Answer](QDialog&) { return static_cast<int>(Answer); });
            cancel_button(*_form)->click();
            EXPECT_EQ(Script.Boxes.size(), Case.Asks ? 1 : 0) << Case.Name;
            if (Case.Asks) {
                EXPECT_EQ(Script.Boxes.first().Title, "Discard Changes?");
            }
            const bool IsReset = !Case.Asks || Answer == QMessageBox::Yes;
            EXPECT_EQ(donor_combo(*_form)->currentText().isEmpty(), IsReset) << Case.Name << Answer;
            EXPECT_FALSE(_form->has_unsaved_changes() && IsReset) << Case.Name;
        }
    }

    // A loaded call answered Yes: detached, the stored call kept, the next save a new row.
    GrantCall Call;
    Call.Title = QStringLiteral("Kept");
    Call.Id = _repository->save(Call);
    _form->load(Call);
    {
        DialogScript Script([](QDialog&) { return static_cast<int>(QMessageBox::Yes); });
        cancel_button(*_form)->click();
    }
    EXPECT_EQ(_form->grant_call_id(), std::nullopt);
    EXPECT_EQ(_form->tab_title(), UNTITLED_CALL_LABEL);
    title_input(*_form)->setText("New");
    ASSERT_TRUE(_form->save(GRANT_CALL_STATUS_DRAFT, false));
    EXPECT_NE(_form->grant_call_id(), Call.Id);
    EXPECT_EQ(_repository->get_by_id(*Call.Id)->Title, "Kept");
}

TEST_F(GrantCallFormTest, ChangeTrackingComparesWithTheBaseline) {
    QSignalSpy Dirty(_form.get(), &GrantCallForm::DirtyChanged);
    QSignalSpy Titles(_form.get(), &GrantCallForm::TitleChanged);
    type_title("Wa");
    EXPECT_EQ(Titles.last().at(0).toString(), "Wa");
    EXPECT_TRUE(_form->is_dirty());
    title_input(*_form)->clear();
    EXPECT_EQ(Titles.last().at(0).toString(), UNTITLED_CALL_LABEL);
    EXPECT_FALSE(_form->is_dirty());
    EXPECT_EQ(Dirty.count(), 2);

    // Blanks around the title and donor count for nothing.
    title_input(*_form)->setText("   ");
    donor_combo(*_form)->setCurrentText("  ");
    EXPECT_FALSE(_form->is_dirty());

    // A deadline changed and set back.
    deadline_date_edit(*_form)->set_date(QDate(2026, 5, 1));
    EXPECT_TRUE(_form->is_dirty());
    deadline_date_edit(*_form)->clear_date();
    EXPECT_FALSE(_form->is_dirty());

    // An amount typed but not committed counts for neither.
    _form->show();
    QApplication::setActiveWindow(_form.get());
    max_funding_input(*_form)->setFocus();
    QTest::keyClicks(max_funding_input(*_form), "500");
    EXPECT_FALSE(_form->is_dirty());
    EXPECT_FALSE(_form->has_unsaved_changes());
    QTest::keyClick(max_funding_input(*_form), Qt::Key_Return);
    EXPECT_TRUE(_form->is_dirty());
    max_funding_input(*_form)->clear_value();
    EXPECT_FALSE(_form->has_unsaved_changes());

    // The description trails by the debounce, while has_unsaved_changes answers at once.
    QTest::keyClicks(description_text_edit(*_form), " ");
    EXPECT_FALSE(_form->is_dirty());
    QTRY_VERIFY(_form->is_dirty());
    description_text_edit(*_form)->clear();
    QTRY_VERIFY(!_form->is_dirty());
    QTest::keyClicks(key_points_text_edit(*_form), "x");
    Dirty.clear();
    EXPECT_TRUE(_form->has_unsaved_changes());
    ASSERT_EQ(Dirty.count(), 1);
    EXPECT_TRUE(Dirty.first().at(0).toBool());
}

TEST_F(GrantCallFormTest, ImportRefusesWhatItCannotReadAndChangesNothing) {
    QTemporaryDir Folder;
    const QString Doc = Folder.filePath("call.doc");
    const QString Broken = Folder.filePath("locked.pdf");
    QFile File(Broken);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write("%PDF-1.7 damaged");
    File.close();
    title_input(*_form)->setText("Typed");
    for (const QString& Path : {Doc, Broken}) {
        DialogScript Script({}, [Path] { return Path; });
        ASSERT_TRUE(import_chosen_file());
        ASSERT_EQ(Script.Boxes.size(), 1);
        if (Path == Doc) {
            EXPECT_EQ(Script.Boxes[0].Title, "Unsupported File");
            EXPECT_EQ(Script.Boxes[0].Text,
                      "Legacy .doc files are not supported. Please save the file as .docx or .pdf, or use Paste & "
                      "Auto-fill instead.");
        } else {
            EXPECT_EQ(Script.Boxes[0].Title, "Import");
            EXPECT_EQ(Script.Boxes[0].Text,
                      QStringLiteral("Couldn't read \u201Clocked.pdf\u201D.") +
                          "\n\nThe file may be password-protected, or saved in a format this reader can't "
                          "open.\n\nTry exporting it as a PDF or Word file and importing that, or paste the call "
                          "text in directly.");
            EXPECT_FALSE(Script.Boxes[0].Details.isEmpty());
        }
        EXPECT_EQ(title_input(*_form)->text(), "Typed");
        EXPECT_EQ(import_status_label(*_form)->text(), "No file imported yet \u2014 fully offline extraction.");
    }
    // Nothing was remembered, so there is nothing to read again.
    DialogScript Script;
    reextract_button(*_form)->click();
    ASSERT_EQ(Script.Boxes.size(), 1);
    EXPECT_EQ(Script.Boxes[0].Title, "Nothing to Re-extract");
}

// A file the readers refuse in words of their own (a table wider than Word allows, parts
// nested deeper than any document, a PDF whose list of pages is damaged) is told in those
// words as the box's own text, with advice that fits; the form keeps what was typed.
TEST_F(GrantCallFormTest, AFileTheReadersRefuseIsToldInTheirOwnWords) {
    QTemporaryDir Folder;
    const QByteArray Cell = "<w:tc><w:p><w:r><w:t>x</w:t></w:r></w:p></w:tc>";
    const QByteArray Page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] >>";
    QFile Pdf(Folder.filePath("pages.pdf"));
    ASSERT_TRUE(Pdf.open(QIODevice::WriteOnly));
    Pdf.write(hand_written_pdf(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 3 0 R] /Count 2 >>", Page}));
    Pdf.close();
    const struct {
        QString Path;
        QString Refusal;
    } Cases[] = {
        {write_docx_body(Folder.filePath("wide.docx"), "<w:tbl><w:tr>" + Cell.repeated(64) + "</w:tr></w:tbl>"),
         "A table in this document is wider than the 63 columns a Word table can have."},
        {write_docx_body(Folder.filePath("deep.docx"), QByteArray("<w:tbl><w:tr><w:tc>").repeated(90) + "<w:p/>" +
                                                           QByteArray("</w:tc></w:tr></w:tbl>").repeated(90)),
         "The document part word/document.xml nests its elements more than 256 levels deep, far deeper than a real "
         "document does."},
        {Pdf.fileName(), "Its list of pages is damaged: it names a page, or a run of pages, more than once."},
    };
    title_input(*_form)->setText("Typed");
    for (const auto& Each : Cases) {
        DialogScript Script({}, [&Each] { return Each.Path; });
        ASSERT_TRUE(import_chosen_file());
        ASSERT_EQ(Script.Boxes.size(), 1) << Each.Path.toStdString();
        EXPECT_EQ(Script.Boxes[0].Title, "Import");
        EXPECT_EQ(Script.Boxes[0].Text, QStringLiteral("Couldn't read \u201C") + QFileInfo(Each.Path).fileName() +
                                            QStringLiteral("\u201D.\n\n") + Each.Refusal +
                                            QStringLiteral("\n\nPaste the part that describes the call instead."));
        EXPECT_TRUE(Script.Boxes[0].Details.isEmpty());
        EXPECT_EQ(title_input(*_form)->text(), "Typed");
    }
}

// The chosen file is read on a worker: meanwhile the form answers, Import waits for the
// read, and the status line says what is read. A file larger than any call is refused
// before it is opened.
TEST_F(GrantCallFormTest, ACallFileIsReadOffTheWindowAndAHugeOneIsRefused) {
    QTemporaryDir Folder;
    const QString Docx = write_docx(Folder.filePath("call.docx"), CALL_TEXT);
    {
        DialogScript Script({}, [Docx] { return Docx; });
        import_file_button(*_form)->click();
        EXPECT_TRUE(GrantCallFormProbe::is_reading_file(*_form));
        EXPECT_FALSE(import_file_button(*_form)->isEnabled());
        EXPECT_EQ(import_status_label(*_form)->text(), "Reading call.docx\u2026");
        type_title("Typed meanwhile");
        EXPECT_EQ(title_input(*_form)->text(), "Typed meanwhile");
        ASSERT_TRUE(QTest::qWaitFor([this] { return !GrantCallFormProbe::is_reading_file(*_form); }, 60000));
        EXPECT_TRUE(import_file_button(*_form)->isEnabled());
        EXPECT_EQ(title_input(*_form)->text(), "Clean Water 2026");
        EXPECT_TRUE(Script.Boxes.isEmpty());
    }
    const QString Huge = Folder.filePath("huge.pdf");
    QFile File(Huge);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    ASSERT_TRUE(File.resize(64LL * 1024 * 1024 + 1));
    File.close();
    DialogScript Script({}, [Huge] { return Huge; });
    import_file_button(*_form)->click();
    EXPECT_FALSE(GrantCallFormProbe::is_reading_file(*_form));
    ASSERT_EQ(Script.Boxes.size(), 1);
    EXPECT_EQ(Script.Boxes[0].Text,
              "\u201Chuge.pdf\u201D is larger than 64 MB, more than a grant call document can "
              "be. Paste the call text in directly instead.");
}

// The fields are extracted on the worker that read the text, for an imported file, a paste
// and a re-extraction alike, so a long call never holds the window; a text longer than a
// call can be is refused in words that name the limit, and nothing is extracted from it.
TEST_F(GrantCallFormTest, FieldsAreExtractedOffTheWindowAndAnOverlongTextIsRefused) {
    std::atomic<int> Calls = 0;
    std::atomic<int> OnWindow = 0;
    QThread* const Window = QThread::currentThread();
    GrantCallFormProbe::set_field_extractor(*_form, [&](const QString& Text, const CallReadingRegion& Region) {
        ++Calls;
        OnWindow += QThread::currentThread() == Window ? 1 : 0;
        return extract_grant_call_fields(Text, Region);
    });
    QTemporaryDir Folder;
    const QString Docx = write_docx(Folder.filePath("call.docx"), CALL_TEXT);
    {
        DialogScript Script(paste(CALL_TEXT), [Docx] { return Docx; });
        ASSERT_TRUE(import_chosen_file());
        ASSERT_TRUE(click_and_wait(reextract_button(*_form)));
        ASSERT_TRUE(click_and_wait(paste_button(*_form)));
        EXPECT_TRUE(Script.Boxes.isEmpty());
    }
    EXPECT_EQ(Calls, 3);
    EXPECT_EQ(OnWindow, 0);
    EXPECT_EQ(title_input(*_form)->text(), "Clean Water 2026");

    // A call padded past the limit, as a file and as a paste: 5,001 lines of 100 characters.
    QString Long = CALL_TEXT;
    const QString Line = QStringLiteral(
                             "Applicants must show audited accounts for the last three years and a "
                             "board resolution. ")
                             .leftJustified(99, u'.');
    while (Long.size() <= MAX_CALL_TEXT_CHARS) {
        Long += Line + u'\n';
    }
    title_input(*_form)->setText("Kept");
    const QString LongDocx = write_docx(Folder.filePath("long call.docx"), Long);
    for (const bool IsFile : {true, false}) {
        DialogScript Script(paste(Long), [LongDocx] { return LongDocx; });
        ASSERT_TRUE(IsFile ? import_chosen_file() : click_and_wait(paste_button(*_form)));
        ASSERT_EQ(Script.Boxes.size(), 1);
        EXPECT_EQ(Script.Boxes[0].Text,
                  (IsFile ? QStringLiteral("\u201Clong call.docx\u201D holds") : QStringLiteral("The text holds")) +
                      " more than 500,000 characters, more than a grant call document can be. Paste the part "
                      "that describes the call instead.");
        EXPECT_EQ(title_input(*_form)->text(), "Kept");
        EXPECT_TRUE(import_status_label(*_form)->text().startsWith("Pasted text"));
    }
    EXPECT_EQ(Calls, 3);
}

// A reading that runs out of memory ends on its worker with a message and a record in the
// crash log, for a file and a paste alike; the form keeps what was typed and the program
// goes on. A small Word file whose cells claim spans of billions of columns is read at once.
TEST_F(GrantCallFormTest, AReadingThatRunsOutOfMemoryEndsInAMessage) {
    GrantCallFormProbe::set_field_extractor(
        *_form, [](const QString&, const CallReadingRegion&) -> GrantCallFields { throw std::bad_alloc(); });
    QTemporaryDir Folder;
    const QString Docx = write_docx(Folder.filePath("call.docx"), CALL_TEXT);
    title_input(*_form)->setText("Kept");
    for (const bool IsFile : {true, false}) {
        DialogScript Script(paste(CALL_TEXT), [Docx] { return Docx; });
        ASSERT_TRUE(IsFile ? import_chosen_file() : click_and_wait(paste_button(*_form)));
        ASSERT_EQ(Script.Boxes.size(), 1);
        EXPECT_EQ(Script.Boxes[0].Text,
                  (IsFile ? QStringLiteral("\u201Ccall.docx\u201D needs") : QStringLiteral("The text needs")) +
                      " more memory than reading a grant call may take, so nothing was filled in. Paste the part "
                      "that describes the call instead.");
        EXPECT_EQ(title_input(*_form)->text(), "Kept");
        EXPECT_TRUE(import_file_button(*_form)->isEnabled());
    }
    EXPECT_TRUE(QString::fromUtf8(read_test_file(crash_log_file()))
                    .contains(QStringLiteral("Reading a grant call ran out of memory")));

    GrantCallFormProbe::set_field_extractor(
        *_form, static_cast<GrantCallFields (*)(const QString&, const CallReadingRegion&)>(&extract_grant_call_fields));
    const QString Spans = Folder.filePath("spans.docx");
    DocxPackage Package = DocxPackage::open(write_docx(Spans, CALL_TEXT));
    QByteArray Main = Package.read_part("word/document.xml");
    Main.replace("</w:body>",
                 "<w:tbl><w:tblGrid><w:gridCol/><w:gridCol/></w:tblGrid><w:tr><w:tc><w:tcPr><w:gridSpan "
                 "w:val=\"2147483647\"/></w:tcPr><w:p><w:r><w:t>Item</w:t></w:r></w:p></w:tc><w:tc><w:tcPr>"
                 "<w:gridSpan w:val=\"999999999\"/></w:tcPr><w:p><w:r><w:t>Cost</w:t></w:r></w:p></w:tc></w:tr>"
                 "</w:tbl></w:body>");
    Package.write_part("word/document.xml", Main);
    Package.save(Spans);
    DialogScript Script({}, [Spans] { return Spans; });
    ASSERT_TRUE(import_chosen_file());
    EXPECT_TRUE(Script.Boxes.isEmpty());
    EXPECT_EQ(title_input(*_form)->text(), "Clean Water 2026");
}

TEST_F(GrantCallFormTest, ImportAndPasteFillMarkAndReportTheirSource) {
    QTemporaryDir Folder;
    // A Word call built here, and a PDF one.
    const QString Docx = write_docx(Folder.filePath("Water & Co.docx"), CALL_TEXT);
    {
        DialogScript Script({}, [Docx] { return Docx; });
        ASSERT_TRUE(import_chosen_file());
        EXPECT_TRUE(Script.Boxes.isEmpty());
    }
    EXPECT_EQ(title_input(*_form)->text(), "Clean Water 2026");
    EXPECT_EQ(donor_combo(*_form)->currentText(), "Example Water Trust");
    EXPECT_EQ(deadline_date_edit(*_form)->date(), QDate(2026, 3, 15));
    EXPECT_EQ(max_funding_input(*_form)->amount(), 50000.0);
    for (QWidget* Input : std::initializer_list<QWidget*>{
             title_input(*_form), donor_combo(*_form), max_funding_input(*_form), deadline_date_edit(*_form),
             key_points_text_edit(*_form), description_text_edit(*_form)}) {
        EXPECT_TRUE(is_marked(Input)) << Input->metaObject()->className();
    }
    EXPECT_EQ(autofill_indicator_style(max_funding_input(*_form)).left(19), "QLineEdit{border:1p");
    EXPECT_EQ(import_status_label(*_form)->text(), "Imported Water & Co.docx \u2014 requirements extracted offline.");
    QTRY_VERIFY(_form->is_dirty());

    // Each re-extraction says what it read; an edited title is overwritten again.
    title_input(*_form)->setText("Edited");
    {
        DialogScript Script;
        ASSERT_TRUE(click_and_wait(reextract_button(*_form)));
        ASSERT_TRUE(click_and_wait(reextract_button(*_form)));
        EXPECT_TRUE(Script.Boxes.isEmpty());
    }
    EXPECT_EQ(title_input(*_form)->text(), "Clean Water 2026");
    EXPECT_EQ(import_status_label(*_form)->text(), "Read Water & Co.docx again \u2014 requirements extracted offline.");

    // A blank paste does nothing; a paste overwrites what it finds.
    {
        DialogScript Script(paste("   \n  "));
        ASSERT_TRUE(click_and_wait(paste_button(*_form)));
    }
    EXPECT_EQ(import_status_label(*_form)->text(), "Read Water & Co.docx again \u2014 requirements extracted offline.");
    {
        DialogScript Script(paste("Donor: Other Trust\nSome words"));
        ASSERT_TRUE(click_and_wait(paste_button(*_form)));
    }
    EXPECT_EQ(import_status_label(*_form)->text(), "Pasted text \u2014 requirements extracted offline.");
    EXPECT_EQ(donor_combo(*_form)->currentText(), "Other Trust");

    // Marks stay through saving and loading; only a reset removes them.
    ASSERT_TRUE(_form->save(GRANT_CALL_STATUS_DRAFT, false));
    _form->load(*_repository->get_by_id(*_form->grant_call_id()));
    EXPECT_TRUE(is_marked(donor_combo(*_form)));
    GrantCallFormProbe::reset_form(*_form);
    EXPECT_FALSE(is_marked(donor_combo(*_form)));
    EXPECT_TRUE(donor_combo(*_form)->styleSheet().isEmpty());
    EXPECT_EQ(deadline_date_edit(*_form)->date(), std::nullopt);

    // A PDF call reads the same way.
    const QString Pdf = Folder.filePath("call.pdf");
    {
        QPdfWriter Writer(Pdf);
        Writer.setPageSize(QPageSize(QPageSize::A4));
        QPainter Painter(&Writer);
        Painter.drawText(QPointF(500, 800), "Grant Call Title: Rural Schools");
    }
    DialogScript Script({}, [Pdf] { return Pdf; });
    ASSERT_TRUE(import_chosen_file());
    EXPECT_EQ(title_input(*_form)->text(), "Rural Schools");
}

TEST_F(GrantCallFormTest, AFailedExtractionIsLoggedShownAndNamedOnTheStatusLine) {
    GrantCallFormProbe::set_field_extractor(*_form,
                                            [](const QString& Text, const CallReadingRegion&) -> GrantCallFields {
                                                if (Text.contains("fail")) {
                                                    throw AppError(QStringLiteral("the reader broke"));
                                                }
                                                GrantCallFields Fields;
                                                Fields.Title = QStringLiteral("Fine");
                                                return Fields;
                                            });
    // What the extraction does not find keeps the writer's own text, unmarked.
    donor_combo(*_form)->setCurrentText("Mine");
    {
        DialogScript Script(paste("fine"));
        ASSERT_TRUE(click_and_wait(paste_button(*_form)));
    }
    EXPECT_EQ(title_input(*_form)->text(), "Fine");
    EXPECT_EQ(donor_combo(*_form)->currentText(), "Mine");
    EXPECT_FALSE(is_marked(donor_combo(*_form)));
    {
        DialogScript Script(paste("this will fail"));
        ASSERT_TRUE(click_and_wait(paste_button(*_form)));
        ASSERT_EQ(Script.Boxes.size(), 1);
        EXPECT_EQ(Script.Boxes[0].Title, "Extraction Failed");
        EXPECT_EQ(Script.Boxes[0].Text,
                  "Could not extract fields from this document:\nthe reader broke\n\nYou "
                  "can still fill in the form manually.");
    }
    EXPECT_EQ(import_status_label(*_form)->text(),
              "Couldn't extract fields from the pasted text \u2014 fill in the form by hand.");
    QFile Log(crash_log_file());
    ASSERT_TRUE(Log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(Log.readAll().contains("Grant call extraction failed"));

    // Re-extract of the same text fails again and says so.
    {
        DialogScript Script;
        ASSERT_TRUE(click_and_wait(reextract_button(*_form)));
    }
    EXPECT_EQ(import_status_label(*_form)->text(),
              "Couldn't extract fields from the pasted text \u2014 fill in the form by hand.");

    QTemporaryDir Folder;
    const QString Docx = write_docx(Folder.filePath("fail.docx"), "fail");
    DialogScript Script({}, [Docx] { return Docx; });
    ASSERT_TRUE(import_chosen_file());
    EXPECT_EQ(import_status_label(*_form)->text(),
              "Couldn't extract fields from fail.docx \u2014 fill in the form by hand.");
}

// A call sent as a dynamic XFA form holds, in its pages, only what Adobe Reader replaces: the
// status says so, whether the pages hold a notice or nothing.
TEST_F(GrantCallFormTest, ADynamicXfaCallSaysWhatItsPagesHold) {
    QTemporaryDir Folder;
    for (const QByteArray& Content :
         {QByteArray("BT /F1 12 Tf 72 700 Td (Please wait... If this message is not eventually replaced) Tj ET"),
          QByteArray()}) {
        const QString Pdf = Folder.filePath("form.pdf");
        write_test_file(Pdf, dynamic_xfa_pdf(Content));
        DialogScript Script({}, [Pdf] { return Pdf; });
        ASSERT_TRUE(import_chosen_file());
        EXPECT_TRUE(import_status_label(*_form)->text().endsWith(u' ' + CALL_DYNAMIC_FORM_WARNING))
            << import_status_label(*_form)->text().toStdString();
    }
}

TEST_F(GrantCallFormTest, AFormClosedWhileItsDialogIsOpenStopsQuietly) {
    QTemporaryDir Folder;
    const QString Doc = Folder.filePath("call.doc");
    {
        DialogScript Script({}, [this, Doc] {
            _form.reset();
            return Doc;
        });
        GrantCallForm* Open = _form.get();
        QMetaObject::invokeMethod(Open, [Open] { GrantCallFormProbe::on_import_clicked(*Open); });
        EXPECT_TRUE(Script.Boxes.isEmpty());
    }
    _form = std::make_unique<GrantCallForm>(*_repository);
    DialogScript Script([this](QDialog& Dialog) {
        Dialog.findChild<QTextEdit*>()->setPlainText(CALL_TEXT);
        _form.reset();
        return static_cast<int>(QDialog::Accepted);
    });
    GrantCallForm* Pasting = _form.get();
    QMetaObject::invokeMethod(Pasting, [Pasting] { GrantCallFormProbe::on_paste_clicked(*Pasting); });
    EXPECT_EQ(_form, nullptr);
    EXPECT_TRUE(Script.Boxes.isEmpty());
}

TEST_F(GrantCallFormTest, GoesDownWholeWithACeilingHalfTyped) {
    QLineEdit* Ceiling = max_funding_input(*_form);
    destroy_while_typing(std::move(_form), Ceiling, QStringLiteral("25"));
}

// In a window at 150 % on a 1366x768 screen, beside the folded rail, the form is some 850 px
// wide, with the Large text setting too: it shows every section whole without a sideways
// scroll, and rows that wrap get the height of their rows.
TEST_F(GrantCallFormTest, ANarrowWindowShowsTheFormWithoutASidewaysScroll) {
    // The application's sheet goes after the look is put back, as the form's other cases have
    // none.
    const auto NoSheet = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    const ScopedLargeText Large;
    // Built for the narrow window, as the gallery shows it, then made narrower and wider.
    _form = std::make_unique<GrantCallForm>(*_repository);
    _form->resize(911, 512);
    _form->show();
    for (const int Width : {911, 850, 1280}) {
        SCOPED_TRACE(Width);
        _form->resize(Width, 512);
        QApplication::processEvents();
        EXPECT_LE(_form->minimumSizeHint().width(), Width);
        // Rows that wrap get the height of their rows: no chip is cut below its field.
        for (const QWidget* Each : _form->findChildren<QWidget*>()) {
            const QLayout* Layout = Each->layout();
            if (Each->isVisible() && Layout != nullptr && Layout->hasHeightForWidth()) {
                EXPECT_GE(Each->height(), Layout->totalHeightForWidth(Each->width()))
                    << Each->metaObject()->className() << " " << Each->objectName().toStdString();
            }
        }
        for (const char* Name : {"importSection", "detailsSection", "checklistSection", "formSplitter"}) {
            const QWidget* Part = _form->findChild<QWidget*>(QString::fromLatin1(Name));
            ASSERT_NE(Part, nullptr) << Name;
            EXPECT_LE(Part->minimumSizeHint().width(), Width - 40) << Name;
        }
    }
}
