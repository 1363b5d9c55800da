// Gallery sheets: the Insert page menu and where an inserted page goes.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <algorithm>

#include "screens/proposal_maker/page_layout/insert_position_dialog.h"
#include "screens/proposal_maker/screen.h"
#include "storage/repositories/ngo_profile_repository.h"
#include "storage/repositories/proposal_repository.h"
#include "tests/gallery/gallery_sheet.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/proposal_maker_probe.h"
#include "tests/support/proposal_text.h"
#include "widgets/dialogs.h"

namespace {

// Where a page goes, offered the sections of a proposal that is half written.
std::unique_ptr<QWidget> build_insert_position_dialog_sheet() {
    return opened(std::make_unique<InsertPositionDialog>(
        QStringList{QStringLiteral("Executive Summary"), QStringLiteral("Problem Statement"),
                    QStringLiteral("Objectives"), QStringLiteral("Methodology"), QStringLiteral("Budget")}));
}

// The maker on the five-page proposal with the Insert page menu dropped from its button: a
// menu is a window of its own, so its picture is laid over the screen where it opens.
std::unique_ptr<QWidget> build_insert_menu_sheet() {
    NGOProfile Profile = NGOProfileRepository().get_or_create();
    Profile.NGOName = QStringLiteral("Asha Foundation");
    NGOProfileRepository().save(Profile);
    Proposal Record = proposal_fixture::five_page_proposal(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
    Record.Title = QStringLiteral("Clean Water for Twelve Villages");
    ProposalRepository().save(Record);
    auto Maker = std::make_unique<ProposalMakerScreen>();
    ProposalMakerProbe::start_ai_status_check(Maker.get());
    ProposalMakerProbe::wait_for_ai_status_check(Maker.get());
    Maker->resize(1280, 800);
    Maker->show();
    for (int Pass = 0; Pass < 3; ++Pass) {
        QApplication::processEvents();
    }
    QPushButton* Insert = maker_widget(Maker.get(), "RibbonInsertPage");
    QPixmap MenuPicture;
    {
        DialogHandlers Handlers;
        Handlers.Menu = [&MenuPicture](QMenu& Menu, const QPoint&) -> QAction* {
            Menu.ensurePolished();
            Menu.resize(Menu.sizeHint());
            // The entry under the pointer, as when the writer moves down the menu.
            Menu.setActiveAction(Menu.actions().value(3));
            MenuPicture = Menu.grab();
            return nullptr;
        };
        const ScopedDialogHandlers Scope(Handlers);
        Insert->click();
    }
    auto* Picture = new QLabel(Maker.get());
    Picture->setPixmap(MenuPicture);
    Picture->resize(MenuPicture.size());
    const QPoint Corner = Insert->mapTo(Maker.get(), QPoint(0, Insert->height()));
    Picture->move(std::min(Corner.x(), Maker->width() - Picture->width() - 8), Corner.y() + 2);
    Picture->show();
    Picture->raise();
    return Maker;
}

}  // namespace

void gallery::add_insert_page_sheets(std::vector<GallerySheet>& Sheets) {
    Sheets.insert(Sheets.end(), {
                                    {"insert_position_dialog", &build_insert_position_dialog_sheet, QSize()},
                                    {"proposal_maker_insert_menu", &build_insert_menu_sheet, QSize(1280, 800)},
                                });
}
