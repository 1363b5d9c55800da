#pragma once

#include <QString>

#include "models/proposal.h"

// What a page set-up change (a theme, the header and footer) sets on the record.
struct PageSetupState {
    QString ThemeName;
    bool PreserveSourceFormatting = false;
    double MarginTopCm = 0.0;
    double MarginBottomCm = 0.0;
    double MarginLeftCm = 0.0;
    double MarginRightCm = 0.0;
    QString HeaderText;
    QString FooterText;
    bool ShowPageNumbers = true;
};
PageSetupState page_setup_of(const Proposal& Record);
