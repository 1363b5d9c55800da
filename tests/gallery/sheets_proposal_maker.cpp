// Gallery sheets: The proposal maker: editor, right panel, chrome, dialogs and exports.
#include "services/ai/ai_text_provider.h"
#include "services/document/print_layout.h"
#include "services/visuals/document_visuals.h"
#include "services/visuals/section_visuals.h"
#include "tests/gallery/gallery_sheet.h"
#include "tests/support/ai_provider_fixture.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QEnterEvent>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <ostream>

#include "desktop/look/application_look.h"
#include "desktop/look/font_manager.h"
#include "desktop/look/theme.h"
#include "desktop/registry/registry.h"
#include "platform/config.h"
#include "screens/auth/auth_window.h"
#include "screens/auth/forgot_password_dialog.h"
#include "screens/auth/login_screen.h"
#include "screens/auth/recovery_code_dialog.h"
#include "screens/auth/signup_screen.h"
#include "screens/proposal_maker/chrome/font_group.h"
#include "screens/proposal_maker/chrome/format_commands.h"
#include "screens/proposal_maker/chrome/ribbon.h"
#include "screens/proposal_maker/chrome/status_band.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/editor/header_footer_dialog.h"
#include "screens/proposal_maker/generation/generation_controller.h"
#include "screens/proposal_maker/lifecycle/autosave.h"
#include "screens/proposal_maker/lifecycle/proposal_lifecycle.h"
#include "screens/proposal_maker/maker_context.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/panel/panel_pages.h"
#include "screens/proposal_maker/panel/right_panel.h"
#include "screens/proposal_maker/panel/sections_controller.h"
#include "screens/proposal_maker/screen.h"
#include "services/document/proposal_sections.h"
#include "services/document/proposal_text_format.h"
#include "services/donor_export/exporters.h"
#include "services/exporters/pdf_exporter.h"
#include "startup/app_launch.h"
#include "tests/support/export_sample.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/pdf_reader.h"
#include "tests/support/proposal_in_editor.h"
#include "tests/support/proposal_maker_probe.h"
#include "tests/support/qt_message_capture.h"
#include "tests/support/sections_panel_probe.h"
#include "views/main_window.h"
#include "views/permission_wizard.h"
#include "widgets/accessibility.h"
#include "widgets/choice_field.h"
#include "widgets/connectivity_indicator.h"
#include "widgets/dialogs.h"
#include "widgets/elided_label.h"
#include "widgets/feedback.h"
#include "widgets/field_pair_row.h"
#include "widgets/flow_layout.h"
#include "widgets/help_menu.h"
#include "widgets/interaction_polish.h"
#include "widgets/kit/widgets_common.h"
#include "widgets/motion.h"
#include "widgets/stable_width.h"

namespace {

// ---------------------------------------------------------------------------------------
// Sheets: editor_pages and editor_zoom150, the five-page proposal in the page-view editor

// The editor showing the fixture proposal at Percent, scrolled once shown so that the
// top of sheet PageIndex sits a third of the way down the pane: the foot of the sheet
// before it, the gap with its label and the head of the next sheet are all in view.
std::unique_ptr<QWidget> build_editor_sheet(int Percent, int PageIndex) {
    static const Proposal Record = proposal_fixture::five_page_proposal(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
    auto Editor = std::make_unique<ProposalEditor>();
    Editor->set_header_footer_source([] { return &Record; });
    Editor->resize(1280, 800);
    proposal_fixture::open_in_editor(*Editor, Record);
    Editor->set_zoom_percent(Percent);
    ProposalEditor* Shown = Editor.get();
    QTimer::singleShot(0, Shown, [Shown, PageIndex] {
        const double Pitch = Shown->sheet_rect(1).top() - Shown->sheet_rect(0).top();
        Shown->verticalScrollBar()->setValue(static_cast<int>(PageIndex * Pitch - Shown->viewport()->height() / 3));
    });
    return Editor;
}

std::unique_ptr<QWidget> build_editor_pages_sheet() {
    return build_editor_sheet(100, 3);
}

std::unique_ptr<QWidget> build_editor_zoom150_sheet() {
    return build_editor_sheet(150, 3);
}

// ---------------------------------------------------------------------------------------
// Sheet: header_footer_dialog, filled in as for the five-page proposal

std::unique_ptr<QWidget> build_header_footer_dialog_sheet() {
    Proposal Record = proposal_fixture::five_page_proposal(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
    Record.HeaderText = QStringLiteral("{title} \u2014 {donor}");
    Record.FooterText = QString();
    return std::make_unique<HeaderFooterDialog>(Record);
}

// ---------------------------------------------------------------------------------------
// Sheet: export_pdf

// A page of the sample proposal's PDF export as MuPDF renders it, at screen size.
std::unique_ptr<QWidget> build_export_pdf_page(int PageIndex) {
    static QTemporaryDir Folder;
    static const QString File = [] {
        const QString Path = Folder.filePath(QStringLiteral("proposal.pdf"));
        PdfExporter().export_proposal(export_sample_proposal(), Path);
        return Path;
    }();
    auto Page = std::make_unique<QLabel>();
    Page->setPixmap(QPixmap::fromImage(render_pdf_page(File, PageIndex, 96.0)));
    return Page;
}

std::unique_ptr<QWidget> build_export_pdf_page1_sheet() {
    return build_export_pdf_page(0);
}
std::unique_ptr<QWidget> build_export_pdf_page2_sheet() {
    return build_export_pdf_page(1);
}
std::unique_ptr<QWidget> build_export_pdf_page3_sheet() {
    return build_export_pdf_page(2);
}

// ---------------------------------------------------------------------------------------
// The proposal maker with its own readiness check run to its end, as the sheets picture it:
// left to the gallery's show, the check could restyle the chip, and with it the ribbon's
// rows, while the picture is taken. Its end is handled with the sheet's first events.
std::unique_ptr<ProposalMakerScreen> make_checked_maker() {
    auto Screen = std::make_unique<ProposalMakerScreen>();
    ProposalMakerProbe::start_ai_status_check(Screen.get());
    ProposalMakerProbe::wait_for_ai_status_check(Screen.get());
    return Screen;
}

// ---------------------------------------------------------------------------------------
// Sheet: proposal_maker_empty

// The proposal maker with nothing stored: the "No proposal open" card under the header.
std::unique_ptr<QWidget> build_proposal_maker_empty_sheet() {
    auto Screen = make_checked_maker();
    ProposalMakerProbe::skip_auto_open(Screen.get());
    return Screen;
}

// ---------------------------------------------------------------------------------------
// Sheet: proposal_maker_open

// The five-page proposal, stored with a grant call, opened by the screen's first show.
std::unique_ptr<QWidget> build_proposal_maker_open_sheet() {
    GrantCall Call;
    Call.Title = QStringLiteral("Rural Water Fund 2027");
    Call.DonorName = QStringLiteral("Rural Water Fund");
    Proposal Record = proposal_fixture::five_page_proposal(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
    Record.GrantCallId = GrantCallRepository().save(Call);
    NGOProfile Profile;
    Profile.NGOName = QStringLiteral("Asha Foundation");
    NGOProfileRepository().save(Profile);
    ProposalRepository().save(Record);
    return make_checked_maker();
}

// ---------------------------------------------------------------------------------------
// Sheet: proposal_maker_section_visuals

// Problem Statement, Budget and Monitoring & Evaluation drafted offline, each with the
// banner, tables and charts of its plan, and the page view on the Budget's charts.
std::unique_ptr<QWidget> build_proposal_maker_section_visuals_sheet() {
    NGOProfile Profile = sample_ngo_profile();
    Profile.OrganizationId = DEFAULT_ORGANIZATION_ID;
    NGOProfileRepository().save(Profile);
    Proposal Record;
    Record.Title = QStringLiteral("Clean Water for Twelve Villages");
    const VisualStore Store;
    OfflineTextProvider Offline;
    for (const QString& Name :
         {QStringLiteral("Problem Statement"), QStringLiteral("Budget"), QStringLiteral("Monitoring & Evaluation")}) {
        Record.ContentHtml += QStringLiteral("<h1>") + Name.toHtmlEscaped() + QStringLiteral("</h1>");
        for (const QString& Paragraph : Offline.generate_section(Name, Profile, std::nullopt).split(u'\n')) {
            if (!Paragraph.trimmed().isEmpty()) {
                Record.ContentHtml += QStringLiteral("<p>") + Paragraph.toHtmlEscaped() + QStringLiteral("</p>");
            }
        }
        Record.ContentHtml += build_section_visuals_html(Name, Profile, std::nullopt, theme_for(Record), &Store).Html;
    }
    ProposalRepository().save(Record);
    auto Screen = make_checked_maker();
    Screen->resize(1280, 800);
    Screen->show();
    QApplication::processEvents();
    ProposalEditor* Editor = Screen->findChild<ProposalEditor*>();
    // The pages are counted in idle steps after the load; the view moves once they are.
    static_cast<void>(QTest::qWaitFor([Editor] { return Editor->page_count() >= 4; }, 5000));
    QTest::qWait(200);
    const QTextCursor Heading =
        Editor->document()->find(QRegularExpression(QStringLiteral("^Budget$")), 0, QTextDocument::FindCaseSensitively);
    for (const auto& [Position, Name] : image_positions(*Editor->document())) {
        if (Position > Heading.position()) {
            QTextCursor AtChart(Editor->document());
            AtChart.setPosition(Position);
            Editor->setTextCursor(AtChart);
            break;
        }
    }
    Editor->ensure_caret_visible();
    QApplication::processEvents();
    return Screen;
}

// ---------------------------------------------------------------------------------------
// Sheets: proposal_maker_ai_ready, proposal_maker_ai_offline

// The open proposal with the AI chip in one state, shown once the screen's own check has
// ended (so its result cannot replace the state shown).
std::unique_ptr<QWidget> build_proposal_maker_ai_sheet(AiModelState State) {
    std::unique_ptr<QWidget> Widget = build_proposal_maker_open_sheet();
    auto* Screen = static_cast<ProposalMakerScreen*>(Widget.get());
    ProposalMakerProbe::wait_for_ai_status_check(Screen);
    QApplication::processEvents();
    for (const auto& [Each, Text] : AI_STATUS_TEXT) {
        if (Each == State) {
            QString Shown = Text;
            Shown.replace(QStringLiteral("{model}"), public_model_name(QString::fromLatin1(MODEL_TAG_SMALL)));
            ProposalMakerProbe::ribbon(*Screen).style_ai_status_chip(Shown, State == AiModelState::READY);
        }
    }
    return Widget;
}

std::unique_ptr<QWidget> build_proposal_maker_ai_ready_sheet() {
    return build_proposal_maker_ai_sheet(AiModelState::READY);
}

std::unique_ptr<QWidget> build_proposal_maker_ai_offline_sheet() {
    return build_proposal_maker_ai_sheet(AiModelState::OLLAMA_NOT_INSTALLED);
}

// ---------------------------------------------------------------------------------------
// Sheet: proposal_maker_generating

// A batch of three sections half way: the first drafted, the second being drafted, the
// third waiting, as the queue's signals leave the checklist.
std::unique_ptr<QWidget> build_proposal_maker_generating_sheet() {
    std::unique_ptr<QWidget> Widget = build_proposal_maker_open_sheet();
    auto* Screen = static_cast<ProposalMakerScreen*>(Widget.get());
    Widget->resize(1280, 800);
    Widget->show();
    QApplication::processEvents();
    const QList<SectionStatus> Sections = ProposalMakerProbe::open(*Screen).sections();
    QStringList Names;
    for (const SectionStatus& Each : Sections) {
        if (Each.IsPresent && Names.size() < 3) {
            Names.append(Each.Name);
        }
    }
    ProposalMakerProbe::set_generation_badges(*Screen, {{Names.value(0), GENERATION_BADGE_DONE},
                                                        {Names.value(1), GENERATION_BADGE_GENERATING},
                                                        {Names.value(2), GENERATION_BADGE_QUEUED}});
    maker_sections_panel(Screen)->set_generating(true);
    ProposalMakerProbe::generation(*Screen).on_queue_progress_changed(2, 3, Names.value(1));
    // The section in hand streams in under its heading, the page scrolled to it.
    ProposalEditor* Editor = Screen->findChild<ProposalEditor*>();
    for (const SectionStatus& Each : Sections) {
        if (Each.Name == Names.value(1) && Each.HeadingBlock.has_value()) {
            QTextCursor AtHeading(Editor->document());
            AtHeading.setPosition(Each.HeadingBlock->StartPosition);
            Editor->setTextCursor(AtHeading);
            Editor->ensure_caret_visible();
        }
    }
    ProposalMakerProbe::generation(*Screen).on_queue_draft_streaming(
        Names.value(1),
        QStringLiteral("Sure! Here is the section:\n\nThe twelve villages of the block draw their water "
                       "from open wells that run dry by April. Women and girls walk **two to three "
                       "hours** a day to fetch water from the river bed, and the water they carry "
                       "home is not safe to drink.\n\nThe project will restore the old check dams "
                       "with the village water committees and"));
    return Widget;
}

// ---------------------------------------------------------------------------------------
// Sheets: the proposal maker's right panel (maker_*)

// The five-page proposal, open in the maker, with its checklist rendered from the editor's
// document and the Donor Reqs tab filled: five requirements of seven met, one with a note.
std::unique_ptr<ProposalMakerScreen> build_maker_with_panel() {
    GrantCall Call;
    Call.Title = QStringLiteral("Rural Water Fund 2027");
    Call.DonorName = QStringLiteral("Rural Water Fund");
    Call.Id = GrantCallRepository().save(Call);
    NGOProfile Profile;
    Profile.NGOName = QStringLiteral("Asha Foundation");
    NGOProfileRepository().save(Profile);
    Proposal Record = proposal_fixture::five_page_proposal(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
    Record.GrantCallId = Call.Id;
    Record.Id = ProposalRepository().save(Record);

    auto Screen = make_checked_maker();
    ProposalMakerProbe::skip_auto_open(Screen.get());
    ProposalMakerProbe::lifecycle(Screen.get()).open_proposal(Record, Call, false);
    // Budget counts as added by the writer; Objectives as a heading added without text
    // yet; a custom annex not yet in the document closes the list.
    QList<SectionStatus> Sections = order_for_panel(detect_sections(*maker_editor(Screen.get())->document(),
                                                                    {QStringLiteral("Annex: Village Maps")},
                                                                    {{QStringLiteral("Budget"), ORIGIN_MANUAL}}));
    for (SectionStatus& Section : Sections) {
        if (Section.Name == QStringLiteral("Objectives")) {
            Section.IsPresent = true;
            Section.Origin = ORIGIN_MANUAL;
            Section.DuplicateCount = 1;
            Section.HasBodyContent = false;
            Section.HasWrittenText = false;
        }
    }
    QString Current;
    for (const SectionStatus& Section : Sections) {
        if (Section.IsPresent) {
            Current = Section.Name;
            break;
        }
    }
    SectionsPanel* Panel = maker_sections_panel(Screen.get());
    Panel->render_sections(Sections, Current);
    // Two rows chosen for Generate: the first present one and the first not yet added.
    for (int Row = 0, Chosen = 0; Row < SectionsPanelProbe::list_widget(*Panel)->count() && Chosen < 2; ++Row) {
        const QString Name = SectionsPanelProbe::list_widget(*Panel)->item(Row)->data(SECTION_NAME_ROLE).toString();
        if ((Chosen == 0 && SectionsPanelProbe::is_present(*Panel, Name)) ||
            (Chosen == 1 && !SectionsPanelProbe::is_present(*Panel, Name))) {
            SectionsPanelProbe::list_widget(*Panel)->item(Row)->setSelected(true);
            ++Chosen;
        }
    }

    auto Point = [](const QString& Category, const QString& Text, bool IsMet, const QString& Note = QString()) {
        QVariantMap Entry{
            {QStringLiteral("Category"), Category}, {QStringLiteral("Text"), Text}, {QStringLiteral("IsMet"), IsMet}};
        if (!Note.isEmpty()) {
            Entry.insert(QStringLiteral("Note"), Note);
        }
        return Entry;
    };
    const QList<QVariantMap> Compliance{
        Point(QStringLiteral("Eligibility"), QStringLiteral("Registered non-profit for at least three years"), true),
        Point(QStringLiteral("Narrative"), QStringLiteral("Problem statement with baseline data"), true),
        Point(QStringLiteral("Narrative"), QStringLiteral("Measurable objectives"), true),
        Point(QStringLiteral("Monitoring"), QStringLiteral("Monitoring and evaluation framework"), false),
        Point(QStringLiteral("Budget"), QStringLiteral("Administrative costs at most 10% of the total"), true,
              QStringLiteral("Administration is 8.5% of the budget")),
        Point(QStringLiteral("Budget"), QStringLiteral("Co-funding of at least 20%"), false,
              QStringLiteral("No co-funding line found")),
        Point(QStringLiteral("Attachments"), QStringLiteral("Audited accounts of the last two years"), true),
    };
    maker_donor_reqs_panel(Screen.get())->set_requirements(Compliance, true);
    const auto [Met, Total] = DonorReqsPanel::compliance_counts(Compliance);
    RightPanel& Side = ProposalMakerProbe::panel(*Screen);
    Side.set_tab_label(Side.donor_reqs_tab_index(), QStringLiteral("Donor Reqs (") + QString::number(Met) +
                                                        QStringLiteral("/") + QString::number(Total) +
                                                        QStringLiteral(")"));
    Side.set_tab_label(Side.budget_tab_index(), QStringLiteral("Budget \u26A0"));
    // The checklist and the Donor Reqs tab are drawn as set here: the panels' refresh that
    // opening the proposal left pending would draw them from the document again, on a
    // loaded machine before the sheet is grabbed.
    ProposalMakerProbe::panel_refresh_timer(*Screen)->stop();
    return Screen;
}

std::unique_ptr<QWidget> build_maker_sections_sheet() {
    return build_maker_with_panel();
}

std::unique_ptr<QWidget> build_maker_warming_up_sheet() {
    std::unique_ptr<ProposalMakerScreen> Screen = build_maker_with_panel();
    SectionsPanel* Panel = maker_sections_panel(Screen.get());
    Panel->set_generating(true);
    Panel->set_warming_up();
    return Screen;
}

std::unique_ptr<QWidget> build_maker_paused_sheet() {
    std::unique_ptr<ProposalMakerScreen> Screen = build_maker_with_panel();
    SectionsPanel* Panel = maker_sections_panel(Screen.get());
    const QStringList Names = SectionsPanelProbe::selected_generatable_names(*Panel);
    Panel->set_generating(true);
    Panel->set_warming_up();
    Panel->set_generation_progress(1, static_cast<int>(Names.size()), Names.value(0));
    SectionsPanelProbe::pause_button(*Panel)->click();
    return Screen;
}

std::unique_ptr<QWidget> build_maker_donor_reqs_sheet() {
    std::unique_ptr<ProposalMakerScreen> Screen = build_maker_with_panel();
    maker_right_tabs(Screen.get())->setCurrentIndex(ProposalMakerProbe::panel(*Screen).donor_reqs_tab_index());
    return Screen;
}

std::unique_ptr<QWidget> build_maker_rail_sheet() {
    std::unique_ptr<ProposalMakerScreen> Screen = build_maker_with_panel();
    maker_right_tabs(Screen.get())->setCurrentIndex(ProposalMakerProbe::panel(*Screen).donor_reqs_tab_index());
    Screen->collapse_right_panel(false);
    return Screen;
}

// The panel dragged a little narrower than its tab strip: the labels elide at the right,
// the attention dot stays where it fits. Set one turn after the opening split.
std::unique_ptr<QWidget> build_maker_narrow_panel_sheet() {
    std::unique_ptr<ProposalMakerScreen> Screen = build_maker_with_panel();
    ProposalMakerScreen* Maker = Screen.get();
    QTimer::singleShot(0, Maker, [Maker] {
        QTimer::singleShot(0, Maker, [Maker] {
            const int Width = ProposalMakerProbe::tab_strip_width(*Maker) - 30;
            QSplitter* Splitter = maker_splitter(Maker);
            const int Total = Splitter->width() - Splitter->handleWidth();
            Splitter->setSizes({Total - Width, Width});
            ProposalMakerProbe::panel(*Maker).on_splitter_moved();
        });
    });
    return Screen;
}

std::unique_ptr<QWidget> build_maker_custom_section_prompt_sheet() {
    SectionsPanel Panel;
    std::unique_ptr<QInputDialog> Dialog = SectionsPanelProbe::custom_section_dialog(Panel);
    Dialog->setParent(nullptr);
    return Dialog;
}

// ---------------------------------------------------------------------------------------
// Sheets: proposal_maker_chrome and proposal_maker_narrow, the chrome around the open
// five-page proposal: header, ribbon with the font group following the caret, status band

// The proposal_maker_open sheet's proposal, open with the caret in the first section's
// body text and the font group refreshed for it.
std::unique_ptr<QWidget> build_proposal_maker_with_caret() {
    std::unique_ptr<QWidget> Widget = build_proposal_maker_open_sheet();
    auto* Screen = static_cast<ProposalMakerScreen*>(Widget.get());
    ProposalMakerProbe::skip_auto_open(Screen);
    Screen->open_saved_proposal(static_cast<int>(*ProposalRepository().list_all().first().Id));
    QTextCursor Caret = maker_editor(Screen)->document()->find(QStringLiteral("Twelve villages"), 0,
                                                               QTextDocument::FindCaseSensitively);
    Caret.clearSelection();
    maker_editor(Screen)->setTextCursor(Caret);
    ProposalMakerProbe::fonts(*Screen).refresh_format_controls();
    return Widget;
}

// ---------------------------------------------------------------------------------------
// Sheets: proposal_maker_working, insert_table_dialog

// A proposal of the second organisation, linked to a call, after some typing and a save:
// the header's pickers name the link and the organisation, the status band the save age,
// words, page and tone.
std::unique_ptr<QWidget> build_proposal_maker_working_sheet() {
    for (const auto& [Id, Name] : {std::pair{DEFAULT_ORGANIZATION_ID, QStringLiteral("Asha Foundation")},
                                   std::pair{QStringLiteral("org-river"), QStringLiteral("River Trust Kenya")}}) {
        NGOProfile Profile;
        Profile.OrganizationId = Id;
        Profile.NGOName = Name;
        NGOProfileRepository().save(Profile);
    }
    GrantCall Other;
    Other.Title = QStringLiteral("Girls in Science 2027");
    GrantCallRepository().save(Other);
    GrantCall Call;
    Call.Title = QStringLiteral("Rural Water Fund 2027");
    Call.DonorName = QStringLiteral("Rural Water Fund");
    Proposal Record = proposal_fixture::five_page_proposal(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
    Record.OrganizationId = QStringLiteral("org-river");
    Record.GrantCallId = GrantCallRepository().save(Call);
    const qint64 Id = ProposalRepository().save(Record);

    auto Screen = make_checked_maker();
    ProposalMakerProbe::skip_auto_open(Screen.get());
    Screen->open_saved_proposal(static_cast<int>(Id));
    QTextCursor Cursor = maker_editor(Screen.get())->textCursor();
    Cursor.movePosition(QTextCursor::End);
    Cursor.insertText(QStringLiteral(" The wells are maintained by village water committees."));
    ProposalMakerProbe::saving(Screen.get()).save_now();
    ProposalMakerProbe::status(*Screen).refresh_status();
    ProposalMakerProbe::status(*Screen).refresh_tone_label();
    if (!QTest::qWaitFor([&Screen] { return !ProposalMakerProbe::status(*Screen).is_tone_pending(); }, 10000)) {
        qWarning("The tone of the working sheet was not judged in time");
    }
    return Screen;
}

// The first of the two questions of "Insert Table".
std::unique_ptr<QWidget> build_insert_table_dialog_sheet() {
    return make_table_size_dialog(nullptr, QStringLiteral("Rows:"), 20);
}

// ---------------------------------------------------------------------------------------
// Sheets: export_menu, ai_labels_toast

// The proposal maker at screen size with a saved proposal open and its layout settled.
std::unique_ptr<ProposalMakerScreen> open_writing_aids_maker() {
    Proposal Record = proposal_fixture::five_page_proposal(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
    Record.Title = QStringLiteral("Clean Water for Twelve Schools");
    NGOProfile Profile = NGOProfileRepository().get_or_create();
    Profile.NGOName = QStringLiteral("Asha Foundation");
    NGOProfileRepository().save(Profile);
    ProposalRepository().save(Record);
    auto Maker = make_checked_maker();
    Maker->resize(1280, 800);
    Maker->show();
    for (int Pass = 0; Pass < 3; ++Pass) {
        QApplication::processEvents();
    }
    return Maker;
}

// The export menu as it drops from "Export ▾": a menu is a window of its own, so its
// picture is laid over the screen where it opens.
std::unique_ptr<QWidget> build_export_menu_sheet() {
    register_exporters();
    std::unique_ptr<ProposalMakerScreen> Maker = open_writing_aids_maker();
    QPushButton* Export = maker_widget(Maker.get(), "RibbonExport");
    QPixmap MenuPicture;
    {
        DialogHandlers Handlers;
        Handlers.Menu = [&MenuPicture](QMenu& Menu, const QPoint&) -> QAction* {
            Menu.ensurePolished();
            Menu.resize(Menu.sizeHint());
            MenuPicture = Menu.grab();
            return nullptr;
        };
        const ScopedDialogHandlers Scope(Handlers);
        Export->click();
    }
    auto* Picture = new QLabel(Maker.get());
    Picture->setPixmap(MenuPicture);
    Picture->resize(MenuPicture.size());
    const QPoint Corner = Export->mapTo(Maker.get(), QPoint(0, Export->height()));
    // Like the real menu, it stays inside the window's right edge.
    Picture->move(std::min(Corner.x(), Maker->width() - Picture->width() - 8), Corner.y() + 2);
    Picture->show();
    Picture->raise();
    return Maker;
}

// Clear AI Labels has just removed three banners: the toast with its Undo.
std::unique_ptr<QWidget> build_ai_labels_toast_sheet() {
    std::unique_ptr<ProposalMakerScreen> Maker = open_writing_aids_maker();
    QTextCursor Cursor(maker_editor(Maker.get())->document());
    for (int Label = 0; Label < 3; ++Label) {
        Cursor.insertText(AI_BANNER_PREFIX + QStringLiteral(" \u2014 edit freely, it's normal text now"));
        Cursor.insertBlock();
    }
    maker_widget(Maker.get(), "RibbonClearAiLabels")->click();
    return Maker;
}

// ---------------------------------------------------------------------------------------
// Sheets: maker_chrome_1366, maker_chrome_1920, maker_open_list: the chrome and the panel
// tabs of a proposal whose title, grant call and profile are each forty characters long,
// at a laptop's and a desktop's width, and the "Open:" list dropped over the screen.

const QString LONG_PROPOSAL_TITLE = QStringLiteral("Clean Water and Sanitation for 12 Villages");

// The five-page proposal under the long title, linked to the long-named call, with the
// long-named profile, open in the maker at Size once its layout and the font group have
// settled (the font group follows the caret a moment after the opening).
std::unique_ptr<ProposalMakerScreen> build_maker_long_names(QSize Size) {
    GrantCall Call;
    Call.Title = QStringLiteral("Rural Water, Sanitation and Hygiene 2027");
    Call.DonorName = QStringLiteral("Rural Water Fund");
    NGOProfile Profile = NGOProfileRepository().get_or_create();
    Profile.NGOName = QStringLiteral("Asha Foundation for Rural Development");
    NGOProfileRepository().save(Profile);
    Proposal Record = proposal_fixture::five_page_proposal(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
    Record.Title = LONG_PROPOSAL_TITLE;
    Record.GrantCallId = GrantCallRepository().save(Call);
    const qint64 Id = ProposalRepository().save(Record);

    std::unique_ptr<ProposalMakerScreen> Maker = make_checked_maker();
    Maker->open_saved_proposal(static_cast<int>(Id));
    Maker->resize(Size);
    Maker->show();
    QTest::qWait(2 * FORMAT_STATE_DEBOUNCE_MS);
    return Maker;
}

std::unique_ptr<QWidget> build_maker_chrome_1366_sheet() {
    return build_maker_long_names(QSize(1366, 768));
}

std::unique_ptr<QWidget> build_maker_chrome_1920_sheet() {
    return build_maker_long_names(QSize(1920, 1080));
}

// Two more saved proposals, and the "Open:" list as it drops from its chooser: a list is a
// window of its own, so its picture is laid over the screen where it opens.
std::unique_ptr<QWidget> build_maker_open_list_sheet() {
    for (const QString& Title : {QStringLiteral("School Meals and Kitchen Gardens in Tonk"),
                                 QStringLiteral("Girls in Science Scholarships 2027-2029")}) {
        Proposal Record;
        Record.Title = Title;
        ProposalRepository().save(Record);
    }
    std::unique_ptr<ProposalMakerScreen> Maker = build_maker_long_names(QSize(1366, 768));
    QComboBox* Chooser = maker_open_chooser(Maker.get());
    Chooser->showPopup();
    QWidget* List = Chooser->view()->window();
    const QPixmap ListPicture = List->grab();
    const int Left = Maker->mapFromGlobal(List->geometry().topLeft()).x();
    Chooser->hidePopup();
    auto* Picture = new QLabel(Maker.get());
    Picture->setPixmap(ListPicture);
    Picture->resize(ListPicture.size());
    // Where it opened, under its chooser and inside the window, as the screen keeps it.
    const QPoint Below = Chooser->mapTo(Maker.get(), QPoint(0, Chooser->height()));
    Picture->move(std::clamp(Left, 0, Maker->width() - Picture->width()), Below.y());
    Picture->show();
    Picture->raise();
    return Maker;
}

}  // namespace

void gallery::add_proposal_maker_sheets(std::vector<GallerySheet>& Sheets) {
    Sheets.insert(Sheets.end(),
                  {
                      {"editor_pages", &build_editor_pages_sheet, QSize(1280, 800)},
                      {"editor_zoom150", &build_editor_zoom150_sheet, QSize(1280, 800)},
                      {"proposal_maker_empty", &build_proposal_maker_empty_sheet, QSize(1280, 800)},
                      {"proposal_maker_open", &build_proposal_maker_open_sheet, QSize(1280, 800)},
                      {"proposal_maker_open_1366x768", &build_proposal_maker_open_sheet, SMALL_SCREEN_SIZE},
                      {"proposal_maker_section_visuals", &build_proposal_maker_section_visuals_sheet, QSize(1280, 800)},
                      {"proposal_maker_ai_ready", &build_proposal_maker_ai_ready_sheet, QSize(1280, 800)},
                      {"proposal_maker_ai_offline", &build_proposal_maker_ai_offline_sheet, QSize(1280, 800)},
                      {"proposal_maker_generating", &build_proposal_maker_generating_sheet, QSize(1280, 800)},
                      {"header_footer_dialog", &build_header_footer_dialog_sheet, QSize()},
                      {"export_pdf_page1", &build_export_pdf_page1_sheet, QSize()},
                      {"export_pdf_page2", &build_export_pdf_page2_sheet, QSize()},
                      {"export_pdf_page3", &build_export_pdf_page3_sheet, QSize()},
                      {"maker_sections", &build_maker_sections_sheet, QSize(1280, 800)},
                      {"maker_warming_up", &build_maker_warming_up_sheet, QSize(1280, 800)},
                      {"maker_paused", &build_maker_paused_sheet, QSize(1280, 800)},
                      {"maker_donor_reqs", &build_maker_donor_reqs_sheet, QSize(1280, 800)},
                      {"maker_rail", &build_maker_rail_sheet, QSize(1280, 800)},
                      {"maker_narrow_panel", &build_maker_narrow_panel_sheet, QSize(1280, 800)},
                      {"maker_custom_section_prompt", &build_maker_custom_section_prompt_sheet, QSize()},
                      {"proposal_maker_chrome", &build_proposal_maker_with_caret, QSize(1280, 800)},
                      {"proposal_maker_narrow", &build_proposal_maker_with_caret, QSize(900, 800)},
                      {"proposal_maker_working", &build_proposal_maker_working_sheet, QSize(1280, 800)},
                      {"insert_table_dialog", &build_insert_table_dialog_sheet, QSize()},
                      {"export_menu", &build_export_menu_sheet, QSize(1280, 800)},
                      {"ai_labels_toast", &build_ai_labels_toast_sheet, QSize(1280, 800)},
                      {"maker_chrome_1366", &build_maker_chrome_1366_sheet, QSize(1366, 768)},
                      {"maker_chrome_1920", &build_maker_chrome_1920_sheet, QSize(1920, 1080)},
                      {"maker_open_list", &build_maker_open_list_sheet, QSize(1366, 768)},
                  });
}
