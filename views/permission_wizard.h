#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <utility>

class QLabel;
class QPushButton;
class QStackedWidget;

extern const QString PROBE_FILE_NAME;
inline constexpr int NOTIFICATION_REQUEST_TIMEOUT_MS = 5000;

// (WasGranted, Message): a permission request's outcome and its sentence for the user.
using PermissionResult = std::pair<bool, QString>;
using PermissionRequestFn = std::function<PermissionResult()>;

// The two connection checks of the network page; each blocks its thread for a while.
struct NetworkProbes {
    std::function<bool()> InternetReachable;
    std::function<bool()> ServerResponding;
};
// The AI runtime's own checks.
NetworkProbes default_network_probes();

// The running system's name as the wizard tells systems apart: "Darwin", "Windows", or
// the kernel's own name elsewhere.
QString operating_system_name();
// True on "Darwin" and "Windows", the systems that ask the person for permissions.
bool is_wizard_applicable(const QString& OsName = operating_system_name());
// At start-up: on a system that asks for permissions and while the setup was neither
// finished nor skipped, shows the wizard modally. Elsewhere it reads nothing.
void maybe_run_permission_wizard(QWidget* Parent = nullptr, const QString& OsName = operating_system_name(),
                                 const NetworkProbes& Probes = default_network_probes());

// Touches the Documents folder with a probe file, written and deleted at once.
PermissionResult request_files_and_folders_access();
// Asks the system's notification center; this build has none and says so.
PermissionResult request_notification_authorization();
// Reports what the two checks find; always a success. Blocks while the checks take their
// time: the wizard calls it off the GUI thread.
PermissionResult check_network_reachability(const NetworkProbes& Probes = default_network_probes());

// One permission step: title, explanation, a button that runs the request once, and its
// outcome as a tick or a cross with the sentence.
class PermissionPage : public QWidget {
    Q_OBJECT
public:
    PermissionPage(const QString& Title, const QString& Explanation, PermissionRequestFn RequestFn,
                   const QString& ButtonText, QWidget* Parent = nullptr);

    // Whether the request has been run (its button then stays off).
    bool was_attempted() const { return _was_attempted; }

private:
    // Runs the request off the GUI thread; the outcome shows when it returns.
    void _on_request_clicked();
    void _show_outcome(const PermissionResult& Outcome);

    PermissionRequestFn _request_fn;
    bool _was_attempted = false;
    QPushButton* _request_button = nullptr;
    QLabel* _result_label = nullptr;
};

// An acknowledgement page: a title and bullet lines.
class RecapPage : public QWidget {
    Q_OBJECT
public:
    RecapPage(const QString& Title, const QStringList& BulletPoints, QWidget* Parent = nullptr);
};

// "Tallowmere Setup": the permission pages of the system, "Skip Setup" and "Next" /
// "Finish". Skipping or finishing records in config.json that the setup is done.
class PermissionWizardDialog : public QDialog {
    Q_OBJECT
public:
    explicit PermissionWizardDialog(QWidget* Parent = nullptr, const QString& OsName = operating_system_name(),
                                    NetworkProbes Probes = default_network_probes());

private:
    QList<QWidget*> _build_pages();
    void _on_next_clicked();
    void _finish();
    void _update_next_button_text();

    QStackedWidget* _stack = nullptr;
    QPushButton* _skip_button = nullptr;
    QPushButton* _next_button = nullptr;
    QString _os_name;
    NetworkProbes _probes;
};
