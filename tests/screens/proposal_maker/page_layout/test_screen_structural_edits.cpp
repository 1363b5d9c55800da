// What follows every edit that moves the pages, whichever command made it (a page put in,
// another theme, the header and footer, a restored version, a template applied, a section
// Generate wrote, a section moved or added, typing): the Contents page lists the headings
// with the pages they print on, the first pages are settled, the change reaches the store,
// and one Ctrl+Z and one Ctrl+Y of a command's single step leave all of it so. Each
// command is run through the screen as a writer runs it, on a proposal with a cover, a
// Contents page and its sections: one made from a template's rows, and one imported from
// another organisation's Word proposal, whose Contents the import rebuilt.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <tuple>

#include "screens/proposal_maker/editor/editor_view.h"
#include "screens/proposal_maker/editor/header_footer_dialog.h"
#include "screens/proposal_maker/editor/page_setup.h"
#include "screens/proposal_maker/generation/generation_controller.h"
#include "screens/proposal_maker/generation/generation_queue.h"
#include "screens/proposal_maker/lifecycle/autosave.h"
#include "screens/proposal_maker/maker_constants.h"
#include "screens/proposal_maker/maker_services.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/page_layout/contents_follower.h"
#include "screens/proposal_maker/page_layout/insert_page.h"
#include "screens/proposal_maker/page_layout/insert_position_dialog.h"
#include "screens/proposal_maker/page_layout/theme_dialog.h"
#include "screens/proposal_maker/panel/panel_pages.h"
#include "screens/proposal_maker/screen.h"
#include "screens/proposal_maker/templates/templates_controller.h"
#include "screens/proposal_maker/versions/version_commands.h"
#include "services/ai/ai_text_provider.h"
#include "services/document/contents_fit.h"
#include "services/document/contents_page.h"
#include "services/document/document_anchors.h"
#include "services/document/template_document.h"
#include "services/import/build/import_document_builder.h"
#include "tests/screens/proposal_maker/import/import_screen_test.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/proposal_maker_probe.h"
#include "tests/support/proposal_maker_records.h"
#include "tests/support/proposal_maker_screen_test.h"
#include "tests/support/sections_panel_probe.h"
#include "utils/text_utils.h"
#include "widgets/dialogs.h"

namespace {

// A summary that fills most of a sheet, so a page put before the next section moves every
// section after it.
const QString SUMMARY_PARAGRAPH = QStringLiteral(
    "<p>The twelve villages of the district share four boreholes, and half of them run dry each May, when the "
    "women of the district walk up to three hours a day for water. The project deepens the wells, trains a "
    "committee in each village to keep the pumps and sets up a fund for spare parts.</p>");
const QString PROPOSAL_COVER_HTML =
    QStringLiteral("<p align=\"center\">Clean Water for Twelve Villages</p><p align=\"center\">Rural Water Trust</p>");
const QStringList PROPOSAL_SECTION_NAMES = {QStringLiteral("Executive Summary"), QStringLiteral("Problem Statement"),
                                            QStringLiteral("Objectives"), QStringLiteral("Budget")};
const QString PROPOSAL_HTML =
    PROPOSAL_COVER_HTML + QStringLiteral("<h1 style=\"page-break-before:always;\">Contents</h1>") +
    contents_table_html(PROPOSAL_SECTION_NAMES) +
    QStringLiteral("<h1 style=\"page-break-before:always;\">Executive Summary</h1>") + SUMMARY_PARAGRAPH.repeated(5) +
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
    // The headings a template's Contents lists: each row names its heading.
    QList<QTextBlock> headings_named_in_rows() const {
        QList<QTextBlock> Headings;
        for (const auto& Row : template_document::_contents_rows(document())) {
            const QString Name = without_zero_width(Row.first.text()).trimmed();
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
    // Settling the first pages once more would change nothing: the cover fills its page and
    // the Contents page stands alone on one.
    bool is_first_pages_settled() const {
        const std::unique_ptr<QTextDocument> Copy(document().clone());
        return !settle_first_pages(*Copy, ProposalMakerProbe::pages(maker()).page_content_size()).IsChanged();
    }
    // The rule after every command, and after its undo and redo, once nothing that follows a
    // change is still waiting for its pause.
    bool is_consistent() const {
        return !maker().findChild<ContentsFollower*>()->is_due() &&
               !ProposalMakerProbe::cover_edit_timer(maker())->isActive() && is_contents_current() &&
               is_first_pages_settled() && is_stored();
    }
    std::string told() const {
        const std::unique_ptr<QTextDocument> Copy(document().clone());
        const FirstPagesResult Settling =
            settle_first_pages(*Copy, ProposalMakerProbe::pages(maker()).page_content_size());
        return "Contents " + contents_numbers().join(u' ').toStdString() + ", headings on " +
               heading_pages().join(u' ').toStdString() + (Settling.IsCoverFitted ? ", cover unfitted" : "") +
               (Settling.IsContentsIsolated ? ", Contents not alone" : "") +
               (Settling.IsContentsFitted ? ", Contents unfitted" : "") + (is_stored() ? "" : ", not stored");
    }
    // The names of the headings the Contents lists, top to bottom.
    QStringList listed_names() const {
        QStringList Names;
        for (const QTextBlock& Heading : listed_headings()) {
            Names << Heading.text();
        }
        return Names;
    }

    // The name the Sections panel gives the section that Heading opens.
    QString section_name(const QTextBlock& Heading) const {
        for (const SectionStatus& Section : ProposalMakerProbe::open(maker()).sections()) {
            if (Section.HeadingBlock && Section.HeadingBlock->StartPosition == Heading.position()) {
                return Section.Name;
            }
        }
        return Heading.text();
    }

    // The version stored as the proposal was opened, which the restore brings back.
    std::optional<qint64> OpenedVersion;
    // The catalogue the template command reads.
    QTemporaryDir Catalogue;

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
    QList<QTextBlock> listed_headings() const override { return headings_named_in_rows(); }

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
        // A template applied writes a Contents of its own kind, whose rows name the headings.
        const bool IsImportsKind = std::all_of(Headings.cbegin(), Headings.cend(),
                                               [](const QTextBlock& Heading) { return Heading.isValid(); });
        return IsImportsKind ? Headings : headings_named_in_rows();
    }
};

struct StructuralCommand {
    const char* Name;
    std::function<void(StructuralEdits&)> Run;
    // A command that changes the structure saves it at once; typing waits for the pause.
    bool IsSavedAtOnce = true;
    // Typing and a theme are many undo steps (a theme's margins, fonts and pictures), and
    // what follows them joins the last: one Ctrl+Z of a command's single step takes the
    // numbers and the settled first pages back with it.
    bool IsOneUndoStep = true;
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
     },
     true, false},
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
    {"a restored version",
     [](StructuralEdits& Screen) {
         const qint64 Id = *ProposalMakerProbe::open(Screen.maker()).record()->Id;
         ProposalMakerProbe::versions(Screen.maker())
             .on_proposal_restored(ProposalRepository().restore_version(Id, *Screen.OpenedVersion, CREATED_BY));
     }},
    {"a template applied",
     [](StructuralEdits& Screen) {
         // A funder's template of the proposal's own sections, in another theme.
         QStringList Sections;
         for (const QString& Name : Screen.listed_names()) {
             Sections << QStringLiteral("{\"Heading\": \"%1\"}").arg(Name);
         }
         const QString Path = Screen.Catalogue.filePath(QStringLiteral("catalogue.json"));
         QFile File(Path);
         ASSERT_TRUE(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
         File.write(QStringLiteral(R"({"CheckedOn": "2026-12-07", "Categories": [{"Key": "A", "Label": "Funders"}],
             "Templates": [{"Id": "fund", "Number": 1, "Name": "Rural Water Fund", "Category": "A",
             "Kind": "best_practice", "Theme": "Modern Blue", "Sections": [%1]}]})")
                        .arg(Sections.join(QStringLiteral(", ")))
                        .toUtf8());
         File.close();
         ProposalMakerProbe::services(Screen.maker()).Templates = ProposalTemplateRepository(Path);
         ASSERT_TRUE(ProposalMakerProbe::apply_template_to_current(*Screen.maker().findChild<TemplatesController*>(),
                                                                   QStringLiteral("fund")));
     }},
    {"a section drafted by Generate",
     [](StructuralEdits& Screen) {
         ProposalMakerProbe::set_generation_provider(Screen.maker(),
                                                     [] { return std::make_unique<OfflineTextProvider>(); });
         ProposalMakerProbe::generation(Screen.maker())
             .start_generation({Screen.section_name(Screen.listed_headings().value(1))});
         SectionsPanel& Panel = *maker_sections_panel(&Screen.maker());
         ASSERT_TRUE(QTest::qWaitFor([&Panel] { return !SectionsPanelProbe::is_generating(Panel); }, 20000));
     }},
    {"the last section moved before the second",
     [](StructuralEdits& Screen) {
         const QList<QTextBlock> Headings = Screen.listed_headings();
         // The headings' numbers follow their places: the name after the number moves.
         const auto unnumbered = [](const QString& Heading) {
             return QString(Heading).remove(QRegularExpression(QStringLiteral("^\\d+\\.\\s*")));
         };
         const QString Moving = unnumbered(Headings.last().text());
         emit maker_sections_panel(&Screen.maker())
             ->SectionMoveRequested(Screen.section_name(Headings.last()), Screen.section_name(Headings.value(1)));
         ASSERT_EQ(unnumbered(Screen.listed_names().value(1)), Moving);
     }},
    {"a section added from the checklist",
     [](StructuralEdits& Screen) {
         // The caret in the summary: the new section follows it.
         Screen.editor().setTextCursor(QTextCursor(Screen.listed_headings().value(0).next()));
         emit maker_sections_panel(&Screen.maker())->SectionCheckboxClicked(QStringLiteral("Sustainability"));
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
     false, false},
};

}  // namespace

// Runs every command in turn on Screen; after each the Contents shows the listed headings'
// pages and the change is stored.
void run_every_command(StructuralEdits& Screen) {
    ASSERT_TRUE(QTest::qWaitFor([&Screen] { return Screen.is_contents_current(); }, 10000))
        << Screen.contents_numbers().join(u' ').toStdString() << " / "
        << Screen.heading_pages().join(u' ').toStdString();
    const QStringList FirstPages = Screen.heading_pages();
    const Proposal& Opened = *ProposalMakerProbe::open(Screen.maker()).record();
    Screen.OpenedVersion =
        ProposalRepository().create_version(Opened, QStringLiteral("As opened"), VERSION_TRIGGER_MANUAL, CREATED_BY).Id;
    QTextEdit& Editor = Screen.editor();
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
        EXPECT_TRUE(QTest::qWaitFor([&Screen] { return Screen.is_consistent(); }, 10000)) << Screen.told();
        if (!Command.IsOneUndoStep) {
            continue;
        }
        // One Ctrl+Z and one Ctrl+Y each leave the pages as consistent as the command did.
        for (const char* Key : {"Ctrl+Z", "Ctrl+Y"}) {
            SCOPED_TRACE(Key);
            Editor.setFocus();
            QTest::keySequence(&Editor, QKeySequence(QString::fromLatin1(Key)));
            EXPECT_TRUE(QTest::qWaitFor([&Screen] { return Screen.is_consistent(); }, 10000)) << Screen.told();
        }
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
    // The opening settled: its Contents numbered (shown, never stored by the opening).
    OpenProposal& Open = ProposalMakerProbe::open(*_screen);
    const ContentsFollower* Follower = _screen->findChild<ContentsFollower*>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Follower->is_due() && !Open.has_unsaved_changes(); }, 10000));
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
