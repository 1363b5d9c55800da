/*
 * Shows a setup dialog on macOS or Windows until it has been finished or skipped, and stores that
 * fact in AppConfig. On macOS each page pairs an explanation with a request function; a click runs
 * it in the background and its PermissionResult is then written on the page. Windows gets a single
 * recap page with nothing to request. Outcomes are only displayed: moving on does not depend on
 * them, and both Skip and Finish end in _finish, which sets the flag that
 * maybe_run_permission_wizard checks.
 */
#include "views/permission_wizard.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QSysInfo>
#include <QVBoxLayout>
#include <optional>

#include "desktop/look/font_manager.h"
#include "desktop/look/theme.h"
#include "platform/ai/ai_model_manager.h"
#include "platform/background.h"
#include "platform/config.h"
#include "widgets/dialogs.h"

// The probe truncates and then removes whatever file bears this name in Documents, so it must stay
// a name that no user document would have.
const QString PROBE_FILE_NAME = QStringLiteral(".tallowmere_permission_probe");

namespace {

QString title_style() {
    return QStringLiteral("font-size:%1px; font-weight:700;").arg(FONTS[QStringLiteral("large")]);
}

// Parent owns the label through Qt's object tree, so callers add it to a layout and do not delete
// it.
QLabel* title_label(const QString& Title, QWidget* Parent) {
    auto* Label = new QLabel(Title, Parent);
    Label->setStyleSheet(title_style());
    Label->setWordWrap(true);
    return Label;
}

}  // namespace

// Filled by position, so the order must match the fields of NetworkProbes.
NetworkProbes default_network_probes() {
    return {&is_internet_reachable, &is_server_responding};
}

// The returned spelling matters: is_wizard_applicable and _build_pages compare it exactly,
// including case.
QString operating_system_name() {
#if defined(Q_OS_MACOS)
    return QStringLiteral("Darwin");
#elif defined(Q_OS_WIN)
    return QStringLiteral("Windows");
#else
    const QString Kernel = QSysInfo::kernelType();
    // Capitalises the first letter, so "linux" becomes "Linux"; an empty kernel name stays empty.
    return Kernel.isEmpty() ? Kernel : Kernel.left(1).toUpper() + Kernel.mid(1);
#endif
}

// An unlisted name, the empty one included, means no wizard. Keep this in step with _build_pages:
// a name accepted here without a branch there would open a dialog with no pages.
bool is_wizard_applicable(const QString& OsName) {
    return OsName == QLatin1String("Darwin") || OsName == QLatin1String("Windows");
}

// The system is checked first, so the configuration is not loaded where the wizard does not apply.
void maybe_run_permission_wizard(QWidget* Parent, const QString& OsName, const NetworkProbes& Probes) {
    if (!is_wizard_applicable(OsName)) {
        return;
    }
    if (AppConfig::load().has_completed_permission_setup.value()) {
        return;
    }
    PermissionWizardDialog Dialog(Parent, OsName, Probes);
    exec_dialog(Dialog);
}

// Finds out about access by using it: creates the folder if needed, writes a small file and
// deletes it. The first such access may make macOS ask the user, and the call can wait for that
// answer, so it belongs off the GUI thread.
PermissionResult request_files_and_folders_access() {
    const QString Documents = QDir(QDir::homePath()).filePath(QStringLiteral("Documents"));
    const QString ProbePath = QDir(Documents).filePath(PROBE_FILE_NAME);
    // mkpath also succeeds when the folder already exists.
    bool Ok = QDir().mkpath(Documents);
    if (Ok) {
        QFile Probe(ProbePath);
        // The write is tried only after a successful open; a result of 0 or -1 counts as denied.
        Ok = Probe.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
             Probe.write(QByteArrayLiteral("Tallowmere permission probe -- safe to delete.")) > 0;
        Probe.close();
        // A failed removal is forgiven if the file is gone anyway. A probe file left behind turns
        // the result into a denial, even though writing worked.
        Ok = Ok && (QFile::remove(ProbePath) || !QFile::exists(ProbePath));
    }
    if (!Ok) {
        return {false, QStringLiteral("Access denied. You can fix this later in System Settings > Privacy & "
                                      "Security > Files and Folders > Tallowmere — until then, attaching/exporting "
                                      "documents from your Documents folder may fail.")};
    }
    return {true, QStringLiteral("Access confirmed.")};
}

// The result is fixed, whatever the system's settings: the page shows the refusal mark with this
// text, and the user can still continue.
PermissionResult request_notification_authorization() {
    // No bridge to the macOS notification framework in this build.
    return {false, QStringLiteral("Couldn't reach macOS Notification Center — deadline reminders will use an "
                                  "in-app banner instead.")};
}

// The result is granted in every case, because a missing network is a status and not a refusal.
// With no internet but a running engine, the page shows the success mark, then "Internet: not
// reachable right now" and "Local AI engine: detected".
PermissionResult check_network_reachability(const NetworkProbes& Probes) {
    // An unset probe counts as not reachable and is not called. The probes run one after the
    // other, so their waiting times add up.
    const bool HasInternet = Probes.InternetReachable && Probes.InternetReachable();
    const bool HasOllama = Probes.ServerResponding && Probes.ServerResponding();
    const QString Internet =
        HasInternet ? QStringLiteral("Internet: reachable")
                    : QStringLiteral("Internet: not reachable right now (fine — the app works fully offline)");
    const QString Engine =
        HasOllama
            ? QStringLiteral("Local AI engine: detected")
            : QStringLiteral("Local AI engine: not running yet (fine — AI features fall back to offline drafting)");
    return {true, Internet + QStringLiteral(" · ") + Engine};
}

// The request function is only stored here; nothing is asked of the system until the button is
// clicked. The outcome label starts empty and is filled by _show_outcome.
PermissionPage::PermissionPage(const QString& Title, const QString& Explanation, PermissionRequestFn RequestFn,
                               const QString& ButtonText, QWidget* Parent)
    : QWidget(Parent), _request_fn(std::move(RequestFn)) {
    auto* Layout = new QVBoxLayout(this);
    Layout->setSpacing(10);
    Layout->addWidget(title_label(Title, this));
    auto* Text = new QLabel(Explanation, this);
    Text->setWordWrap(true);
    Layout->addWidget(Text);
    _request_button = new QPushButton(ButtonText, this);
    _request_button->setCursor(Qt::PointingHandCursor);
    connect(_request_button, &QPushButton::clicked, this, &PermissionPage::_on_request_clicked);
    Layout->addWidget(_request_button, 0, Qt::AlignLeft);
    _result_label = new QLabel(QString(), this);
    _result_label->setObjectName(QStringLiteral("permission_outcome"));
    _result_label->setWordWrap(true);
    Layout->addWidget(_result_label);
    Layout->addStretch(1);
}

void PermissionPage::_on_request_clicked() {
    // Disabled before the background call starts, so a second click cannot launch a parallel
    // request. _show_outcome leaves it disabled.
    _request_button->setEnabled(false);
    // Records the click, not success: it is already true while the request runs and stays true
    // after a denial.
    _was_attempted = true;
    // The request may wait on the disk or the network: it runs off the GUI thread, and its
    // outcome is shown once it comes back (never when the page has gone meanwhile).
    run_in_background(this, _request_fn, [this](const std::optional<PermissionResult>& Outcome) {
        // No outcome from the background run is treated as a refusal with an empty message, so the
        // page shows just the cross.
        _show_outcome(Outcome.value_or(PermissionResult{false, QString()}));
    });
}

// Changes widgets, so it must run on the GUI thread, unlike the request itself.
void PermissionPage::_show_outcome(const PermissionResult& Outcome) {
    const auto& [WasGranted, Message] = Outcome;
    const QString Mark = WasGranted ? QStringLiteral("✓") : QStringLiteral("✗");
    const QString Color = COLORS[WasGranted ? QStringLiteral("success") : QStringLiteral("danger")];
    _result_label->setText(Mark + QLatin1Char(' ') + Message);
    _result_label->setStyleSheet(QStringLiteral("color:") + Color + QLatin1Char(';'));
}

// Purely informative, with no button and no stored state. An empty list leaves just the title.
RecapPage::RecapPage(const QString& Title, const QStringList& BulletPoints, QWidget* Parent) : QWidget(Parent) {
    auto* Layout = new QVBoxLayout(this);
    Layout->setSpacing(10);
    Layout->addWidget(title_label(Title, this));
    for (const QString& Point : BulletPoints) {
        auto* Line = new QLabel(QStringLiteral("• ") + Point, this);
        Line->setWordWrap(true);
        Layout->addWidget(Line);
    }
    Layout->addStretch(1);
}

// The system name and probes are set in the initialiser list because _build_pages reads both. The
// button text comes last, since it needs the filled stack and the Next button.
PermissionWizardDialog::PermissionWizardDialog(QWidget* Parent, const QString& SystemName, NetworkProbes NetworkChecks)
    : QDialog(Parent), _os_name(SystemName), _probes(std::move(NetworkChecks)) {
    setWindowTitle(QStringLiteral("Tallowmere Setup"));
    setMinimumSize(480, 360);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* Layout = new QVBoxLayout(this);
    _stack = new QStackedWidget(this);
    Layout->addWidget(_stack, 1);
    // The pages are created without a parent; addWidget hands them to the stack, which then owns
    // them. The first one added becomes the current page.
    for (QWidget* Page : _build_pages()) {
        _stack->addWidget(Page);
    }
    auto* Buttons = new QHBoxLayout;
    _skip_button = new QPushButton(QStringLiteral("Skip Setup"), this);
    _next_button = new QPushButton(QStringLiteral("Next"), this);
    Buttons->addWidget(_skip_button);
    Buttons->addStretch(1);
    Buttons->addWidget(_next_button);
    connect(_skip_button, &QPushButton::clicked, this, &PermissionWizardDialog::_finish);
    connect(_next_button, &QPushButton::clicked, this, &PermissionWizardDialog::_on_next_clicked);
    Layout->addLayout(Buttons);
    // Needed before any click: with the single Windows page the button must read "Finish" from the
    // start.
    _update_next_button_text();
}

// List order is the order shown. A name matching neither branch gives an empty list.
QList<QWidget*> PermissionWizardDialog::_build_pages() {
    QList<QWidget*> Pages;
    if (_os_name == QLatin1String("Darwin")) {
        Pages << new PermissionPage(
            QStringLiteral("Files & Folders"),
            QStringLiteral("Tallowmere reads grant call documents you attach (PDFs, DOCX) and writes exported "
                           "proposals, quotations, and reports back to your files — most often in your Documents "
                           "folder. macOS will ask you to confirm this the first time."),
            &request_files_and_folders_access, QStringLiteral("Allow Files & Folders Access"));
        Pages << new PermissionPage(QStringLiteral("Notifications"),
                                    QStringLiteral("Tallowmere can remind you before a grant deadline passes. This "
                                                   "uses macOS's native Notification Center."),
                                    &request_notification_authorization,
                                    QStringLiteral("Enable Deadline Notifications"));
        // The request runs off the GUI thread, so the lambda captures its own copy of the probes
        // and does not reach through the dialog, which may be closed by then.
        const NetworkProbes PageProbes = _probes;
        Pages << new PermissionPage(
            QStringLiteral("Network"),
            QStringLiteral("Tallowmere works fully offline. Network access is used only for the one-time download "
                           "of the AI writing model (about 400 MB) and for the Grant Opportunity Tracker when you "
                           "choose to use it. It also talks to its local AI engine on this same computer at "
                           "127.0.0.1 — never to anyone else's network."),
            [PageProbes] { return check_network_reachability(PageProbes); }, QStringLiteral("Check Network"));
    } else if (_os_name == QLatin1String("Windows")) {
        Pages << new RecapPage(
            QStringLiteral("Permissions & Access"),
            {QStringLiteral("Read/write your Tallowmere_Data folder (your organization profiles, proposals, and "
                            "settings)."),
             QStringLiteral("Read documents you attach (grant calls, certificates, audit reports)."),
             QStringLiteral("Write exported DOCX/PDF files wherever you choose to save them."),
             QStringLiteral("Local network access to 127.0.0.1:11434 (the local AI service, Ollama) — if Windows "
                            "Firewall prompts the first time, click Allow."),
             QStringLiteral("Internet access for the optional AI model download and the Grant Opportunity "
                            "Tracker."),
             QStringLiteral("Local notifications for grant deadline reminders.")});
    }
    return Pages;
}

// Must be called after each change of page. With three pages, indexes 0 and 1 give "Next" and
// index 2 gives "Finish". An empty stack has index -1 and count 0, so -1 equals 0 - 1 and the text
// is "Finish" as well.
void PermissionWizardDialog::_update_next_button_text() {
    const bool IsLastPage = _stack->currentIndex() == _stack->count() - 1;
    _next_button->setText(IsLastPage ? QStringLiteral("Finish") : QStringLiteral("Next"));
}

// Uses the same last-page test as _update_next_button_text, so a button reading "Finish" does
// finish. Whether the page's request was attempted or granted is not consulted.
void PermissionWizardDialog::_on_next_clicked() {
    if (_stack->currentIndex() == _stack->count() - 1) {
        _finish();
        return;
    }
    _stack->setCurrentIndex(_stack->currentIndex() + 1);
    _update_next_button_text();
}

// Skipping counts as completed too, so the wizard is not offered again after either button.
// QDialog's own reject(), as on Escape, does not pass through here and leaves the flag as it was.
void PermissionWizardDialog::_finish() {
    // Afresh, so a setting saved elsewhere meanwhile is kept.
    AppConfig Config = AppConfig::load();
    Config.has_completed_permission_setup = true;
    Config.save();
    accept();
}
