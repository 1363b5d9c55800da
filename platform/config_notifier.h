#pragma once

#include <QObject>

// Says that a copy of the settings was saved somewhere in the program: AppConfig::save()
// signals it after every write, from the thread that saved.
class ConfigNotifier : public QObject {
    Q_OBJECT

signals:
    void Changed();
};

// The process's one notifier.
ConfigNotifier& config_notifier();
