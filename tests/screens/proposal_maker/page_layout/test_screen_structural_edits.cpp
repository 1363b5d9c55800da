// What follows every edit that moves the pages, whichever command made it: the Contents page
// lists the headings with the pages they print on, and the change reaches the store. Each
// command is run through the screen as a writer runs it, on a proposal with a cover, a
// Contents page and its sections.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <functional>

#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/editor/header_footer_dialog.h"
#include "screens/proposal_maker/lifecycle/autosave.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/page_layout/insert_page.h"
#include "screens/proposal_maker/page_layout/insert_position_dialog.h"
#include "screens/proposal_maker/page_layout/theme_dialog.h"
#include "screens/proposal_maker/screen.h"
#include "services/document/contents_page.h"
#include "services/document/template_document.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/proposal_maker_probe.h"
#include "tests/support/proposal_maker_records.h"
#include "tests/support/proposal_maker_screen_test.h"
#include "utils/text_utils.h"
#include "widgets/dialogs.h"

namespace {

// A summary that fills most of a sheet, so a page put before the next section moves every
// section after it.
const QString SUMMARY_PARAGRAPH = QStringLiteral(
    "<p>The twelve villages of the district share four boreholes, and half of them run dry each May, when the "
    "women of the district walk up to three hours a day for water. The project deepens the wells, trains a "
    "committee in each village to keep the pumps and sets up a fund for spare parts.</p>");
const QString COVER_HTML =
    QStringLiteral("<p align=\"center\">Clean Water for Twelve Villages</p><p align=\"center\">Rural Water Trust</p>");
const QStringList SECTION_NAMES = {QStringLiteral("Executive Summary"), QStringLiteral("Problem Statement"),
                                   QStringLiteral("Objectives"), QStringLiteral("Budget")};
const QString PROPOSAL_HTML = COVER_HTML + QStringLiteral("<h1 style=\"page-break-before:always;\">Contents</h1>") +
                              contents_table_html(SECTION_NAMES) +
                              QStringLiteral("<h1 style=\"page-break-before:always;\">Executive Summary</h1>") +
                              SUMMARY_PARAGRAPH.repeated(5) +
                              QStringLiteral(
                                  "<h1>Problem Statement</h1><p>Half of the wells run dry in May.</p>"
                                  "<h1>Objectives</h1><p>Water all year round in every village.</p>"
                                  "<h1>Budget</h1><p>Pumps, pipes and the committees' training.</p>");

// Choice: the object name of the position dialog's radio button to check.
std::function<int(QDialog&)> place_page(const QString& Choice, const QString& Section = QString()) {
    return [Choice, Section](QDialog& Dialog) {
        auto* Position = qobject_cast<InsertPositionDialog*>(&Dialog);
        if (Position == nullptr) {
            return int(QDialog::Rejected);
        }
        Position->findChild<QRadioButton*>(Choice)->setChecked(true);
        if (!Section.isEmpty()) {
            Position->findChild<QComboBox*>(QStringLiteral("InsertSectionCombo"))->setCurrentText(Section);
        }
        return int(QDialog::Accepted);
    };
}

class StructuralEditScreen : public ProposalMakerScreenTest {
public:
    void SetUp() override {
        ProposalMakerScreenTest::SetUp();
        NGOProfile Profile = NGOProfileRepository().get_or_create();
        Profile.NGOName = QStringLiteral("Rural Water Trust");
        NGOProfileRepository().save(Profile);
        Proposal Record;
        Record.Title = QStringLiteral("Clean Water for Twelve Villages");
        Record.DonorName = QStringLiteral("Rural Water Fund");
        Record.ContentHtml = PROPOSAL_HTML;
        _proposal_id = ProposalRepository().save(Record);
        make_screen();
        ProposalMakerProbe::skip_auto_open(_screen.get());
        ASSERT_TRUE(_screen->open_saved_proposal(static_cast<int>(_proposal_id)));
        _screen->resize(1280, 800);
        _screen->show();
        QApplication::setActiveWindow(_screen.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(_screen.get()));
    }

    ProposalEditor& editor() const { return *maker_editor(_screen.get()); }
    QTextDocument& document() const { return *editor().document(); }

    // The number beside each Contents row, as the page shows it.
    QStringList contents_numbers() const {
        QStringList Numbers;
        for (const auto& Row : template_document::_contents_rows(document())) {
            Numbers << without_zero_width(Row.first.next().text()).trimmed();
        }
        return Numbers;
    }
    // The page each section's heading prints on, counted from the first page after the cover.
    QStringList heading_pages() const {
        QStringList Pages;
        for (const QString& Name : SECTION_NAMES) {
            for (QTextBlock Block = document().begin(); Block.isValid(); Block = Block.next()) {
                if (Block.blockFormat().headingLevel() > 0 && Block.text() == Name) {
                    Pages << QString::number(editor().page_of_block(Block) - editor().cover_page_count());
                    break;
                }
            }
        }
        return Pages;
    }
    bool is_contents_current() const {
        return editor().is_page_count_settled() && !editor().is_page_recount_due() &&
               contents_numbers() == heading_pages();
    }
    bool is_stored() const {
        const std::optional<Proposal> Stored = ProposalRepository().get_by_id(_proposal_id);
        return !ProposalMakerProbe::open(*_screen).has_unsaved_changes() && Stored &&
               Stored->ContentHtml == editor().toHtml();
    }

    // Clicks the ribbon's button ObjectName; Exec answers the dialogs it opens, Entry picks
    // the menu entry of that key.
    void click(const char* ObjectName, std::function<int(QDialog&)> Exec, const QString& Entry = QString()) {
        DialogHandlers Handlers;
        Handlers.Exec = [Exec = std::move(Exec)](QDialog& Dialog) {
            if (qobject_cast<QMessageBox*>(&Dialog) != nullptr) {
                return int(QMessageBox::Ok);
            }
            return Exec(Dialog);
        };
        Handlers.Menu = [Entry](QMenu& Menu, const QPoint&) -> QAction* {
            for (QAction* Each : Menu.actions()) {
                if (Each->data().toString() == Entry) {
                    Each->trigger();
                    return Each;
                }
            }
            return nullptr;
        };
        const ScopedDialogHandlers Scope(Handlers);
        maker_widget(_screen.get(), ObjectName)->click();
    }

protected:
    qint64 _proposal_id = 0;
};

struct StructuralCommand {
    const char* Name;
    std::function<void(StructuralEditScreen&)> Run;
};

void run_insert(StructuralEditScreen& Screen, const QString& Key, std::function<int(QDialog&)> Exec) {
    Screen.click("RibbonInsertPage", std::move(Exec), Key);
}

const QList<StructuralCommand> COMMANDS = {
    {"a blank page before a section",
     [](StructuralEditScreen& Screen) {
         run_insert(Screen, PAGE_KEY_BLANK,
                    place_page(QStringLiteral("InsertBeforeSectionRadio"), QStringLiteral("Problem Statement")));
     }},
    {"a section break before a section",
     [](StructuralEditScreen& Screen) {
         run_insert(Screen, PAGE_KEY_SECTION_BREAK,
                    place_page(QStringLiteral("InsertBeforeSectionRadio"), QStringLiteral("Budget")));
     }},
    {"an annexure page before a section",
     [](StructuralEditScreen& Screen) {
         run_insert(Screen, PAGE_KEY_ANNEXURE,
                    place_page(QStringLiteral("InsertBeforeSectionRadio"), QStringLiteral("Objectives")));
     }},
    {"a photo gallery at the end",
     [](StructuralEditScreen& Screen) {
         run_insert(Screen, PAGE_KEY_GALLERY, place_page(QStringLiteral("InsertAtEndRadio")));
     }},
    {"another theme",
     [](StructuralEditScreen& Screen) {
         Screen.click("RibbonTheme", [](QDialog& Dialog) {
             for (QWidget* Card : Dialog.findChildren<QWidget*>(theme_picker::CARD_OBJECT_NAME)) {
                 const QList<QLabel*> Labels = Card->findChildren<QLabel*>();
                 const bool IsFormal = std::any_of(Labels.cbegin(), Labels.cend(), [](const QLabel* Label) {
                     return Label->text().startsWith(QStringLiteral("Formal Tender"));
                 });
                 for (QPushButton* Apply : Card->findChildren<QPushButton*>()) {
                     if (IsFormal && Apply->text() == theme_picker::APPLY_LABEL) {
                         Apply->click();
                         return Dialog.result();
                     }
                 }
             }
             return int(QDialog::Rejected);
         });
     }},
    {"a header and a footer",
     [](StructuralEditScreen& Screen) {
         Screen.click("RibbonHeaderFooter", [](QDialog& Dialog) {
             Dialog.findChild<QLineEdit*>(QStringLiteral("HeaderTextInput"))
                 ->setText(QStringLiteral("{title} \u00b7 Rural Water Fund"));
             Dialog.findChild<QLineEdit*>(QStringLiteral("FooterTextInput"))
                 ->setText(QStringLiteral("Rural Water Trust \u00b7 registered charity 1184"));
             return int(QDialog::Accepted);
         });
     }},
    {"a page of text typed into the summary",
     [](StructuralEditScreen& Screen) {
         ProposalEditor& Editor = Screen.editor();
         QTextCursor Caret(Editor.document()->find(QStringLiteral("Problem Statement")));
         Caret.movePosition(QTextCursor::StartOfBlock);
         Caret.movePosition(QTextCursor::PreviousBlock);
         Caret.movePosition(QTextCursor::EndOfBlock);
         Editor.setTextCursor(Caret);
         Editor.setFocus();
         for (int Paragraph = 0; Paragraph < 4; ++Paragraph) {
             QTest::keyClick(&Editor, Qt::Key_Return);
             Editor.textCursor().insertText(
                 QStringLiteral("Each committee meets once a month to check the pumps, record the repairs made and the "
                                "spare parts bought, and report to the village assembly on the fund's balance."));
         }
     }},
};

}  // namespace

TEST_F(StructuralEditScreen, AfterEveryCommandTheContentsShowsTheHeadingsPagesAndTheChangeIsStored) {
    ASSERT_TRUE(QTest::qWaitFor([this] { return is_contents_current(); }, 10000))
        << contents_numbers().join(u' ').toStdString() << " / " << heading_pages().join(u' ').toStdString();
    for (const StructuralCommand& Command : COMMANDS) {
        SCOPED_TRACE(Command.Name);
        const int Revision = document().revision();
        Command.Run(*this);
        ASSERT_NE(document().revision(), Revision);
        EXPECT_TRUE(QTest::qWaitFor([this] { return is_contents_current() && is_stored(); }, 10000))
            << "Contents " << contents_numbers().join(u' ').toStdString() << ", headings on "
            << heading_pages().join(u' ').toStdString() << (is_stored() ? "" : ", not stored");
    }
    // The commands moved the sections on: the numbers did follow a change.
    EXPECT_NE(heading_pages(),
              QStringList({QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("2")}));
}

// A command that changes the record alone and stores nothing itself: the change is stored
// after the pause typing gets, not left to the repeating save.
TEST_F(StructuralEditScreen, AChangeOfTheRecordAloneIsStoredAfterTheTypingPause) {
    ASSERT_TRUE(QTest::qWaitFor([this] { return is_stored(); }, 10000));
    OpenProposal& Open = ProposalMakerProbe::open(*_screen);
    QTimer* const Pause = ProposalMakerProbe::saving(_screen.get()).autosave_timer();
    const QString Footer = QStringLiteral("Rural Water Trust \u00b7 Kisumu \u00b7 registered charity 1184");
    Open.edit_record([&Footer](Proposal& Record) {
        Record.FooterText = Footer;
        Record.ShowPageNumbers = false;
    });
    EXPECT_TRUE(Pause->isActive());
    EXPECT_TRUE(QTest::qWaitFor(
        [this, &Footer] {
            const std::optional<Proposal> Stored = ProposalRepository().get_by_id(_proposal_id);
            return Stored && Stored->FooterText == Footer && !Stored->ShowPageNumbers;
        },
        10000));
    EXPECT_TRUE(QTest::qWaitFor([&Open] { return !Open.has_unsaved_changes(); }, 10000));

    // Setting what the store already holds changes nothing: no save is started.
    Pause->stop();
    Open.edit_record([&Footer](Proposal& Record) { Record.FooterText = Footer; });
    EXPECT_FALSE(Pause->isActive());
}
