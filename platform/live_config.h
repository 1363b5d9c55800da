#pragma once

#include <QObject>

#include "platform/config.h"
#include "platform/config_notifier.h"

// The settings as they stand, for a screen that acts on them: loaded when made and loaded
// again each time a copy is saved, then Changed is signalled. Lives on the thread that made
// it (the GUI thread for a screen).
class LiveConfig : public QObject {
    Q_OBJECT

public:
    explicit LiveConfig(QObject* Parent = nullptr);

    const AppConfig& current() const { return _config; }

signals:
    void Changed();

private:
    void _reload();

    AppConfig _config;
};
