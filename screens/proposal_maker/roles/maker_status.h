#pragma once

#include <QString>

#include "screens/proposal_maker/maker_constants.h"

// The status band: short messages about an action, and the save and section counts.
class MakerStatus {
public:
    virtual ~MakerStatus() = default;
    virtual void show_message(const QString& Message, int HoldMs = AI_ACTION_MESSAGE_MS) = 0;
    virtual void clear_message() = 0;
    virtual void refresh_status() = 0;
};
