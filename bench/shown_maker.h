#pragma once

// The proposal maker as the benchmarks drive it: in the program's look, shown at a laptop's
// size, with nothing opened on its own, and with a stored proposal open (its opening ended)
// when one is named.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <memory>
#include <optional>

#include "desktop/look/application_look.h"
#include "platform/config.h"
#include "screens/proposal_maker/screen.h"
#include "tests/support/proposal_maker_probe.h"

inline std::unique_ptr<ProposalMakerScreen> shown_maker(std::optional<qint64> StoredId = std::nullopt) {
    // In the program's own look (its style, palette, fonts and style sheet), as the writer
    // sees it: Qt's plain style paints other widgets at other costs.
    static const bool IS_DRESSED = [] {
        apply_application_look(*qApp, AppConfig::load());
        return true;
    }();
    Q_UNUSED(IS_DRESSED);
    auto Screen = std::make_unique<ProposalMakerScreen>();
    ProposalMakerProbe::skip_auto_open(Screen.get());
    Screen->resize(1280, 800);
    Screen->show();
    QApplication::processEvents();
    if (StoredId) {
        Screen->open_saved_proposal(static_cast<int>(*StoredId));
        // A long proposal is read on a reading thread and opened step by step.
        ProposalMakerProbe::wait_until_opened(Screen.get());
        QApplication::processEvents();
    }
    return Screen;
}

// Answers a question box as a writer going on would: clicks its first Yes or accepting
// button. Rejected when the box has none.
inline int accept_message_box(QMessageBox& Box) {
    for (QAbstractButton* Button : Box.buttons()) {
        const QMessageBox::ButtonRole Role = Box.buttonRole(Button);
        if (Role == QMessageBox::YesRole || Role == QMessageBox::AcceptRole) {
            Button->click();
            return int(QDialog::Accepted);
        }
    }
    return int(QDialog::Rejected);
}
