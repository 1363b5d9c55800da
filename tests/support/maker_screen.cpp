/*
 * Drives a ProposalMakerScreen from a test without its dialogs and reads back what its widgets
 * show. The helpers that set state write through the repositories first and then tell the screen,
 * by a reread or a handler call, so screen and store agree. The closing helpers build on each
 * other: the import wait runs first, then the AI status check is waited for, then the screen is
 * destroyed. The checklist readers go through SectionsPanelProbe and change nothing.
 */
#include "tests/support/maker_screen.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>

#include "screens/proposal_maker/maker_context.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/panel/panel_pages.h"
#include "screens/proposal_maker/screen.h"
#include "screens/proposal_maker/versions/version_commands.h"
#include "storage/repositories/proposal_repository.h"
#include "tests/support/ai_runtime_fixture.h"
#include "tests/support/import_probe.h"
#include "tests/support/proposal_maker_probe.h"
#include "tests/support/sections_panel_probe.h"

void open_blank_for_named_profile(ProposalMakerScreen& Screen, const QString& NGOName) {
    MakerServices& Services = ProposalMakerProbe::services(Screen);
    NGOProfile Profile = Services.Profiles.get_or_create(ProposalMakerProbe::open(Screen).organization_id());
    Profile.NGOName = NGOName;
    Services.Profiles.save(Profile);
    // The profile was saved past the screen, so its checks have to reread before the blank
    // proposal opens.
    ProposalMakerProbe::document(Screen).Checks.reread_ai_context();
    Screen.open_blank_proposal();
}

void restore_a_stored_version(ProposalMakerScreen& Screen, qint64 Id, const QString& Label) {
    ProposalRepository Store;
    // Id must be a stored proposal, since the lookup is dereferenced unchecked. The version holds
    // the stored record, so edits still only in the screen are not in it.
    const qint64 VersionId =
        *Store.create_version(*Store.get_by_id(Id), Label, VERSION_TRIGGER_MANUAL, QStringLiteral("You"), true).Id;
    ProposalMakerProbe::versions(Screen).on_proposal_restored(
        Store.restore_version(Id, VersionId, QStringLiteral("You")));
}

void close_maker_screen(std::unique_ptr<ProposalMakerScreen>& Screen) {
    if (Screen) {
        ProposalMakerProbe::wait_for_ai_status_check(Screen.get());
    }
    // Leaves the caller's pointer null, so closing again does nothing.
    Screen.reset();
}

void close_importing_maker_screen(std::unique_ptr<ProposalMakerScreen>& Screen, int WaitMs) {
    // A screen given a stand-in import has no run to wait for.
    if (const auto* Import =
            Screen ? dynamic_cast<const ImportController*>(&ProposalMakerProbe::import_feature(*Screen)) : nullptr) {
        // The result is not looked at: when WaitMs runs out the screen is closed all the same.
        wait_until(
            [Import] {
                // All four must hold in one look; a retired run still listed keeps the wait going
                // even when nothing is read or written.
                return !ImportProbe::is_importing(*Import) && !ImportProbe::is_import_writing(*Import) &&
                       ImportProbe::retired_import_generations(*Import).isEmpty() &&
                       ProposalMakerProbe::import_check_thread(*Import).isNull();
            },
            WaitMs);
    }
    close_maker_screen(Screen);
}

QStringList checklist_row_names(const SectionsPanel& Panel) {
    QStringList Names;
    // A panel without a list widget gives an empty result.
    for (int Row = 0; SectionsPanelProbe::list_widget(Panel) && Row < SectionsPanelProbe::list_widget(Panel)->count();
         ++Row) {
        Names.append(SectionsPanelProbe::list_widget(Panel)->item(Row)->data(SECTION_NAME_ROLE).toString());
    }
    return Names;
}

QString checklist_badge(const SectionsPanel& Panel, const QString& Name) {
    for (int Row = 0; SectionsPanelProbe::list_widget(Panel) && Row < SectionsPanelProbe::list_widget(Panel)->count();
         ++Row) {
        // The first row of that name decides.
        if (SectionsPanelProbe::row(Panel, Row).Name == Name) {
            return SectionsPanelProbe::row_face(Panel, Row).BadgeText;
        }
    }
    return {};
}

QSet<QString> checklist_draggable_names(const SectionsPanel& Panel) {
    QSet<QString> Names;
    for (int Row = 0; SectionsPanelProbe::list_widget(Panel) && Row < SectionsPanelProbe::list_widget(Panel)->count();
         ++Row) {
        const QListWidgetItem* Item = SectionsPanelProbe::list_widget(Panel)->item(Row);
        if (Item->data(SECTION_DRAGGABLE_ROLE).toBool()) {
            Names.insert(Item->data(SECTION_NAME_ROLE).toString());
        }
    }
    return Names;
}

QPushButton* button_labelled(const QWidget* Screen, const QString& Text) {
    for (QPushButton* Button : Screen->findChildren<QPushButton*>()) {
        // The match is exact, so a mnemonic "&" or the arrow in "Export ▾" must be in Text too.
        if (Button->text() == Text) {
            return Button;
        }
    }
    return nullptr;
}

QAction* trigger_export_row(QMenu& Menu, const QString& FormatKey) {
    // Looks at the menu's own rows only, not inside submenus.
    for (QAction* Row : Menu.actions()) {
        if (Row->data().toString() == FormatKey) {
            Row->trigger();
            return Row;
        }
    }
    return nullptr;
}
