// What follows every edit that moves the pages, whichever command made it: the Contents page
// lists the headings with the pages they print on, and the change reaches the store. Each
// command is run through the screen as a writer runs it, on a proposal with a cover, a
// Contents page and its sections: one made from a template's rows, and one imported from
// another organisation's Word proposal, whose Contents the import rebuilt.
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
#include <QTextEdit>
#include <QTimer>
#include <functional>
#include <tuple>

#include "screens/proposal_maker/editor/editor_view.h"
#include "screens/proposal_maker/editor/header_footer_dialog.h"
#include "screens/proposal_maker/lifecycle/autosave.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/page_layout/insert_page.h"
#include "screens/proposal_maker/page_layout/insert_position_dialog.h"
#include "screens/proposal_maker/page_layout/theme_dialog.h"
#include "screens/proposal_maker/screen.h"
#include "services/document/contents_page.h"
#include "services/document/document_anchors.h"
#include "services/document/template_document.h"
#include "services/import/build/import_document_builder.h"
#include "tests/screens/proposal_maker/import/import_screen_test.h"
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

// Choice: the object name of the position dialog's radio button to check; Section, the place
// of the section to insert before among those the dialog offers.
std::function<int(QDialog&)> place_page(const QString& Choice, int Section = -1) {
    return [Choice, Section](QDialog& Dialog) {
        auto* Position = qobject_cast<InsertPositionDialog*>(&Dialog);
        if (Position == nullptr) {
            return int(QDialog::Rejected);
        }
        Position->findChild<QRadioButton*>(Choice)->setChecked(true);
        if (Section >= 0) {
            auto* Sections = Position->findChild<QComboBox*>(QStringLiteral("InsertSectionCombo"));
            // A section the dialog does not offer inserts nothing: the case then fails on it.
            if (Section >= Sections->count()) {
                ADD_FAILURE() << "the dialog offers " << Sections->count() << " sections";
                return int(QDialog::Rejected);
            }
            Sections->setCurrentIndex(Section);
        }
        return int(QDialog::Accepted);
    };
}

// The commands and checks over a shown maker with a proposal that has a cover, a Contents
// page and its sections, whichever kind of Contents it holds.
class StructuralEdits {
public:
    virtual ~StructuralEdits() = default;

    virtual ProposalMakerScreen& maker() const = 0;
    // The number beside each Contents row, as the page shows it.
    virtual QStringList contents_numbers() const = 0;
    // The headings the Contents rows list, top to bottom (an invalid block for a row whose
    // heading is gone).
    virtual QList<QTextBlock> listed_headings() const = 0;

    QTextEdit& editor() const { return *maker_text_view(&maker()); }
    EditorView& view() const { return ProposalMakerProbe::view(maker()); }
    QTextDocument& document() const { return *editor().document(); }

    // The page each listed heading prints on, counted from the first page after the cover.
    QStringList heading_pages() const {
        QStringList Pages;
        for (const QTextBlock& Heading : listed_headings()) {
            Pages << (Heading.isValid() ? QString::number(view().page_of_block(Heading) - view().cover_page_count())
                                        : QString());
        }
        return Pages;
    }
    bool is_contents_current() const {
        return view().is_page_count_settled() && !view().is_page_recount_due() && contents_numbers() == heading_pages();
    }
    bool is_stored() const {
        const OpenProposal& Open = ProposalMakerProbe::open(maker());
        const std::optional<Proposal> Stored =
            Open.record() && Open.record()->Id ? ProposalRepository().get_by_id(*Open.record()->Id) : std::nullopt;
        return !Open.has_unsaved_changes() && Stored && Stored->ContentHtml == editor().toHtml();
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
        maker_widget(&maker(), ObjectName)->click();
    }
};

class StructuralEditScreen : public ProposalMakerScreenTest, public StructuralEdits {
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

    ProposalMakerScreen& maker() const override { return *_screen; }
    QStringList contents_numbers() const override {
        QStringList Numbers;
        for (const auto& Row : template_document::_contents_rows(document())) {
            Numbers << without_zero_width(Row.first.next().text()).trimmed();
        }
        return Numbers;
    }
    QList<QTextBlock> listed_headings() const override {
        QList<QTextBlock> Headings;
        for (const QString& Name : SECTION_NAMES) {
            QTextBlock Found;
            for (QTextBlock Block = document().begin(); Block.isValid() && !Found.isValid(); Block = Block.next()) {
                if (Block.blockFormat().headingLevel() > 0 && Block.text() == Name) {
                    Found = Block;
                }
            }
            Headings << Found;
        }
        return Headings;
    }

protected:
    qint64 _proposal_id = 0;
};

// Another organisation's proposal (a cover, a Contents page and six sections), imported from
// its Word file through the screen; no model runs, so its sections wait to be written.
class ImportedStructuralEditScreen : public ImportScreenTest, public StructuralEdits {
public:
    void SetUp() override {
        ImportScreenTest::SetUp();
        make_screen();
        ProposalMakerProbe::skip_auto_open(_screen.get());
        _screen->resize(1280, 800);
        _screen->show();
        QApplication::setActiveWindow(_screen.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(_screen.get()));
        _chosen = source_file(QStringLiteral("Kestrel valley water proposal.docx"));
        ASSERT_TRUE(import_part().import_existing_proposal());
        ASSERT_TRUE(wait_for_read());
        ASSERT_TRUE(_boxes.isEmpty()) << _boxes.first().Text.toStdString();
        ASSERT_TRUE(wait_until([this] { return !_screen->is_importing(); }, 60000));
        ASSERT_GE(contents_row_ids(document()).size(), 4);
    }

    ProposalMakerScreen& maker() const override { return *_screen; }
    QStringList contents_numbers() const override { return ImportScreenTest::contents_numbers(document()); }
    QList<QTextBlock> listed_headings() const override {
        const QHash<QString, QTextBlock> Anchors = anchor_map(document());
        QList<QTextBlock> Headings;
        for (const QString& Row : contents_row_ids(document())) {
            Headings << Anchors.value(section_anchor(Row));
        }
        return Headings;
    }
};

struct StructuralCommand {
    const char* Name;
    std::function<void(StructuralEdits&)> Run;
    // A command that changes the structure saves it at once; typing waits for the pause.
    bool IsSavedAtOnce = true;
};

void run_insert(StructuralEdits& Screen, const QString& Key, std::function<int(QDialog&)> Exec) {
    Screen.click("RibbonInsertPage", std::move(Exec), Key);
}

const QList<StructuralCommand> COMMANDS = {
    {"a blank page before a section",
     [](StructuralEdits& Screen) {
         run_insert(Screen, PAGE_KEY_BLANK, place_page(QStringLiteral("InsertBeforeSectionRadio"), 1));
     }},
    {"a section break inside a section's text",
     [](StructuralEdits& Screen) {
         // The caret at the start of the third section's first paragraph, below its heading.
         Screen.editor().setTextCursor(QTextCursor(Screen.listed_headings().value(2).next()));
         run_insert(Screen, PAGE_KEY_SECTION_BREAK, place_page(QStringLiteral("InsertAtCursorRadio")));
     }},
    {"an annexure page before a section",
     [](StructuralEdits& Screen) {
         run_insert(Screen, PAGE_KEY_ANNEXURE, place_page(QStringLiteral("InsertBeforeSectionRadio"), 2));
     }},
    {"a photo gallery at the end",
     [](StructuralEdits& Screen) {
         run_insert(Screen, PAGE_KEY_GALLERY, place_page(QStringLiteral("InsertAtEndRadio")));
     }},
    {"another theme",
     [](StructuralEdits& Screen) {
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
     [](StructuralEdits& Screen) {
         Screen.click("RibbonHeaderFooter", [](QDialog& Dialog) {
             Dialog.findChild<QLineEdit*>(QStringLiteral("HeaderTextInput"))
                 ->setText(QStringLiteral("{title} \u00b7 Rural Water Fund"));
             Dialog.findChild<QLineEdit*>(QStringLiteral("FooterTextInput"))
                 ->setText(QStringLiteral("Rural Water Trust \u00b7 registered charity 1184"));
             return int(QDialog::Accepted);
         });
     }},
    {"a page of text typed into the summary",
     [](StructuralEdits& Screen) {
         QTextEdit& Editor = Screen.editor();
         // The end of the summary's last paragraph, above the second section's heading.
         QTextCursor Caret(Screen.listed_headings().value(1).previous());
         Caret.movePosition(QTextCursor::EndOfBlock);
         Editor.setTextCursor(Caret);
         Editor.setFocus();
         for (int Paragraph = 0; Paragraph < 4; ++Paragraph) {
             QTest::keyClick(&Editor, Qt::Key_Return);
             Editor.textCursor().insertText(
                 QStringLiteral("Each committee meets once a month to check the pumps, record the repairs made and the "
                                "spare parts bought, and report to the village assembly on the fund's balance."));
         }
     },
     false},
};

}  // namespace

// Runs every command in turn on Screen; after each the Contents shows the listed headings'
// pages and the change is stored.
void run_every_command(StructuralEdits& Screen) {
    ASSERT_TRUE(QTest::qWaitFor([&Screen] { return Screen.is_contents_current(); }, 10000))
        << Screen.contents_numbers().join(u' ').toStdString() << " / "
        << Screen.heading_pages().join(u' ').toStdString();
    const QStringList FirstPages = Screen.heading_pages();
    for (const StructuralCommand& Command : COMMANDS) {
        SCOPED_TRACE(Command.Name);
        // A command changes the text, or the page set-up alone (the header and footer).
        const auto Made = [&Screen] {
            const Proposal& Record = *ProposalMakerProbe::open(Screen.maker()).record();
            return std::make_tuple(Screen.document().revision(), Record.ThemeName, Record.HeaderText,
                                   Record.FooterText);
        };
        const auto Before = Made();
        Command.Run(Screen);
        ASSERT_NE(Made(), Before);
        if (Command.IsSavedAtOnce) {
            EXPECT_FALSE(ProposalMakerProbe::open(Screen.maker()).has_unsaved_changes());
            EXPECT_TRUE(ProposalMakerProbe::open(Screen.maker()).last_saved_at());
        }
        EXPECT_TRUE(QTest::qWaitFor([&Screen] { return Screen.is_contents_current() && Screen.is_stored(); }, 10000))
            << "Contents " << Screen.contents_numbers().join(u' ').toStdString() << ", headings on "
            << Screen.heading_pages().join(u' ').toStdString() << (Screen.is_stored() ? "" : ", not stored");
    }
    // The commands moved the sections on: the numbers did follow a change.
    EXPECT_NE(Screen.heading_pages(), FirstPages);
}

// A page inserted and taken back with one Ctrl+Z: the numbers that followed it go with it.
void undo_takes_the_numbers_back(StructuralEdits& Screen) {
    ASSERT_TRUE(QTest::qWaitFor([&Screen] { return Screen.is_contents_current(); }, 10000));
    const QStringList Numbers = Screen.contents_numbers();
    run_insert(Screen, PAGE_KEY_BLANK, place_page(QStringLiteral("InsertBeforeSectionRadio"), 1));
    ASSERT_TRUE(QTest::qWaitFor([&Screen] { return Screen.is_contents_current() && Screen.is_stored(); }, 10000));
    ASSERT_NE(Screen.contents_numbers(), Numbers);

    QTextEdit& Editor = Screen.editor();
    Editor.setFocus();
    QTest::keyClick(&Editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Screen.contents_numbers(), Numbers);
    EXPECT_TRUE(QTest::qWaitFor([&Screen] { return Screen.is_contents_current() && Screen.is_stored(); }, 10000))
        << "Contents " << Screen.contents_numbers().join(u' ').toStdString() << ", headings on "
        << Screen.heading_pages().join(u' ').toStdString();
}

TEST_F(StructuralEditScreen, AfterEveryCommandTheContentsShowsTheHeadingsPagesAndTheChangeIsStored) {
    run_every_command(*this);
}

TEST_F(StructuralEditScreen, OneUndoTakesAnInsertedPageAndItsNumbersBack) {
    undo_takes_the_numbers_back(*this);
}

TEST_F(ImportedStructuralEditScreen, OneUndoTakesAnInsertedPageAndItsNumbersBack) {
    undo_takes_the_numbers_back(*this);
}

TEST_F(ImportedStructuralEditScreen, AfterEveryCommandTheContentsShowsTheHeadingsPagesAndTheChangeIsStored) {
    run_every_command(*this);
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
