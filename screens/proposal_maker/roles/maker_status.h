#pragma once

#include <QString>

#include "screens/proposal_maker/maker_constants.h"

// The status band's short messages about an action (its counts follow the open proposal).
class MakerStatus {
public:
    virtual ~MakerStatus() = default;
    // The band's tooltip holds ToolTip, or the message itself when none is given, so a
    // message cut by a narrow window is still read whole.
    virtual void show_message(const QString& Message, int HoldMs = AI_ACTION_MESSAGE_MS,
                              const QString& ToolTip = QString()) = 0;
    virtual void clear_message() = 0;
};
