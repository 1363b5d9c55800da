// Gallery sheets: the editor's right-click menu on an imported section.
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QTextBlock>
#include <QTextEdit>
#include <algorithm>

#include "platform/app_paths.h"
#include "screens/proposal_maker/screen.h"
#include "services/donor_export/donor_template_exporter.h"
#include "services/import/build/import_document_builder.h"
#include "services/import/plan/import_plan_extras.h"
#include "storage/repositories/ngo_profile_repository.h"
#include "storage/repositories/proposal_repository.h"
#include "tests/gallery/gallery_sheet.h"
#include "tests/support/import_fixture.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/proposal_maker_probe.h"
#include "tests/support/temp_home.h"
#include "widgets/dialogs.h"

namespace {

// An imported proposal whose kept copy is there, each section with one written slot.
Proposal imported_record() {
    // Plan and HTML are both made from this one list, so an anchor in the text and an entry in the
    // plan carry the same section id.
    const QList<import_fixture::ImportedSection> Sections = import_fixture::sample_sections();
    ImportPlan Plan = import_fixture::imported_plan(Sections);
    SlotsBySection Slots;
    QString Html;
    for (const import_fixture::ImportedSection& Section : Sections) {
        // The same -1 goes into the anchor and into the SlotInfo below; the two have to match for
        // the slot to be found in the text.
        const QString Slot = slot_anchor(Section.SourceId, -1);
        Slots.append({Section.SourceId, {SlotInfo{Slot, Section.SourceId, -1, QStringLiteral("paragraph")}}});
        // The zero-width space gives the heading's anchor a character to sit on without showing.
        // Heading and text are escaped, so an & or < is shown as typed, and arg() fills all four
        // places in one pass, so a "%1" inside a heading stays as it is.
        Html += QStringLiteral("<h1><a name=\"%1\">&#8203;</a>%2</h1><p><a name=\"%3\">%4</a></p>")
                    .arg(section_anchor(Section.SourceId), Section.Heading.toHtmlEscaped(), Slot,
                         Section.Paragraphs.join(QLatin1Char(' ')).toHtmlEscaped());
    }
    store_plan_extras(Plan, std::nullopt, std::nullopt, Slots);
    // The file is written first, because save_source_copy is given its path; what that returns
    // goes into the plan as source_copy.
    const QString Source = QDir(data_dir_path()).filePath(QStringLiteral("Water Project.docx"));
    write_test_file(Source, "the imported file");
    Plan.Extra.append({QStringLiteral("source_copy"), JsonValue(save_source_copy(Source))});
    Proposal Record;
    Record.Title = QStringLiteral("Clean Water for Twelve Villages");
    Record.ContentHtml = Html;
    Record.ImportedFrom = QStringLiteral("Water Project.docx");
    Record.ImportKind = KIND_PROPOSAL;
    // The plan becomes text last, once its slots and the copy's entry are in. Anything added to
    // Plan after this would not reach the record.
    Record.ImportPlanJson = Plan.to_json();
    return Record;
}

// The maker on an imported proposal, right-clicked in a section that needs a look, with
// "📄 Read as something else" open: menus are windows of their own, so their pictures are
// laid over the screen where they open.
std::unique_ptr<QWidget> build_import_menu_sheet() {
    // Only the name is changed; the rest of the stored profile is saved back as it was.
    NGOProfile Profile = NGOProfileRepository().get_or_create();
    Profile.NGOName = QStringLiteral("Asha Foundation");
    NGOProfileRepository().save(Profile);
    const qint64 Id = ProposalRepository().save(imported_record());
    auto Maker = std::make_unique<ProposalMakerScreen>();
    // The status check is started and waited for before the proposal opens, so the menu does not
    // depend on how fast it ends.
    ProposalMakerProbe::install_import_controller(*Maker);
    ProposalMakerProbe::start_ai_status_check(Maker.get());
    ProposalMakerProbe::wait_for_ai_status_check(Maker.get());
    Maker->resize(1280, 800);
    Maker->open_saved_proposal(static_cast<int>(Id));
    Maker->show();
    // Handling events can queue more of them, so one pass may not be enough for the page to be
    // laid out.
    for (int Pass = 0; Pass < 3; ++Pass) {
        QApplication::processEvents();
    }
    QTextEdit* Editor = maker_text_view(Maker.get());
    // The HTML gives each section two blocks, a heading and a paragraph. Counted from 0, block 3
    // is the second section's paragraph.
    const QTextBlock Block = Editor->document()->findBlockByNumber(3);
    const QPoint Click = Editor->cursorRect(QTextCursor(Block)).center();
    QPixmap MenuPicture;
    QPixmap SubMenuPicture;
    int SubMenuTop = 0;
    {
        DialogHandlers Handlers;
        // Takes the place of showing the menu: it draws menu and submenu into the pictures outside
        // and returns null, so no entry is chosen.
        Handlers.Menu = [&](QMenu& Menu, const QPoint&) -> QAction* {
            // The menu is never shown, so it has to be styled and sized by hand before it can be
            // grabbed.
            Menu.ensurePolished();
            Menu.resize(Menu.sizeHint());
            QAction* ReadAs = nullptr;
            for (QAction* Action : Menu.actions()) {
                if (Action->menu()) {
                    ReadAs = Action;
                }
            }
            if (ReadAs) {
                // The entry is made active before the menu is grabbed below, so that it is drawn
                // highlighted, as under an open submenu.
                Menu.setActiveAction(ReadAs);
                SubMenuTop = Menu.actionGeometry(ReadAs).top();
                QMenu* Sub = ReadAs->menu();
                Sub->ensurePolished();
                Sub->resize(Sub->sizeHint());
                SubMenuPicture = Sub->grab();
            }
            MenuPicture = Menu.grab();
            return nullptr;
        };
        const ScopedDialogHandlers Scope(Handlers);
        QContextMenuEvent Event(QContextMenuEvent::Mouse, Click, Editor->viewport()->mapToGlobal(Click));
        // sendEvent returns only after the event is handled, so both pictures are there before the
        // handlers go out of scope.
        QApplication::sendEvent(Editor->viewport(), &Event);
    }
    const QPoint Corner = Editor->viewport()->mapTo(Maker.get(), Click);
    auto* Picture = new QLabel(Maker.get());
    Picture->setPixmap(MenuPicture);
    Picture->resize(MenuPicture.size());
    // Keeps both pictures inside the right edge with 8 pixels to spare. In a maker 1280 wide, with
    // pictures of 300 and 250, the limit is 722: a click at 900 moves back to 722, one at 400
    // stays.
    const int Left = std::min(Corner.x(), Maker->width() - Picture->width() - SubMenuPicture.width() - 8);
    // The submenu starts at its entry and may reach below the menu: 350 + 200 = 550 counts, not a
    // menu height of 400. If the pair is taller than the maker, Top stays at 0 and the first
    // entries remain in view.
    const int Tallest = std::max(Picture->height(), SubMenuTop + SubMenuPicture.height());
    const int Top = std::max(0, std::min(Corner.y(), Maker->height() - Tallest - 8));
    Picture->move(Left, Top);
    Picture->show();
    Picture->raise();
    auto* SubPicture = new QLabel(Maker.get());
    SubPicture->setPixmap(SubMenuPicture);
    SubPicture->resize(SubMenuPicture.size());
    // Overlaps the menu by 2 pixels and starts level with its entry; it is raised last, so it lies
    // on top.
    SubPicture->move(Left + Picture->width() - 2, Top + SubMenuTop);
    SubPicture->show();
    SubPicture->raise();
    return Maker;
}

}  // namespace

void gallery::add_import_review_sheets(std::vector<GallerySheet>& Sheets) {
    Sheets.insert(Sheets.end(), {
                                    {"proposal_maker_import_menu", &build_import_menu_sheet, QSize(1280, 800)},
                                });
}
