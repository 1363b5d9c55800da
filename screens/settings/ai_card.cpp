// The settings screen's writing assistant card: readiness, download, model choice and
// removal, all decided by the shared AI runtime and shown here.
#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>

#include "desktop/look/font_manager.h"
#include "platform/config.h"
#include "platform/crash_logger.h"
#include "screens/settings/card_body.h"
#include "screens/settings/screen.h"
#include "utils/numeric.h"
#include "widgets/choice_field.h"
#include "widgets/dialogs.h"
#include "widgets/kit/widgets_common.h"

namespace {

// Also works as a flag: _refresh_ai_card takes a non-empty _ai_busy_text to mean that a check is
// running, so this text must not become empty.
const QString BUSY_TEXT = QStringLiteral("Checking Ollama, memory, connection and disk space\u2026");
const QString RETRY_TOOLTIP = QStringLiteral("Check again and, if everything is in order, download the model.");

QString whole_mb(double Mb) {
    return format_fixed(Mb, 0);
}

// Starts a new worker in Slot, the finished one before it going; its end calls OnFinished
// while the screen still exists.
template <class Worker>
void start_worker(QPointer<Worker>& Slot, AiModelManager* Manager, SettingsScreen* Screen,
                  void (SettingsScreen::*OnFinished)()) {
    // Both callers return early while the old worker is running. That has to stay so, because Qt
    // aborts the program when a running QThread is destroyed.
    if (Slot) {
        Slot->deleteLater();
    }
    Slot = new Worker(Manager, Screen);
    QPointer<SettingsScreen> Receiver(Screen);
    // Finished is emitted on the worker's own thread. With Screen as the context object the
    // connection is queued to the thread Screen lives in, so OnFinished may rebuild widgets.
    QObject::connect(Slot, &Worker::Finished, Screen, [Receiver, OnFinished] {
        if (Receiver) {
            (Receiver.data()->*OnFinished)();
        }
    });
    Slot->start();
}

}  // namespace

// ---- Workers ----------------------------------------------------------------------------

AiManagerCallThread::AiManagerCallThread(AiModelManager* Manager, std::function<void(AiModelManager&)> Call,
                                         QString What, QObject* Parent)
    : QThread(Parent), _manager(Manager), _call(std::move(Call)), _what(std::move(What)) {
    // The direct connection passes the signal on at once, on the thread that is ending. It also
    // comes after a call that threw, since run() catches the exception, so a waiting card is
    // released in that case too.
    connect(this, &QThread::finished, this, &AiManagerCallThread::Finished, Qt::DirectConnection);
}

// An exception that left run() would end the program, so it is logged and dropped here. The screen
// gets no error from the worker: it reads the outcome from the manager's state afterwards.
void AiManagerCallThread::run() {
    try {
        _call(*_manager);
    } catch (const std::exception& Error) {
        log_exception(_what, Error);
    } catch (...) {
        log_exception(_what, QStringLiteral("unknown error"));
    }
}

// Whatever the check finds stays in the manager; _on_ai_readiness_finished reads it from there and
// decides whether a download follows.
AiReadinessCheckThread::AiReadinessCheckThread(AiModelManager* Manager, QObject* Parent)
    : AiManagerCallThread(
          Manager, [](AiModelManager& Runtime) { Runtime.ensure_ready(); }, QStringLiteral("AI readiness check"),
          Parent) {}

AiRemoveModelThread::AiRemoveModelThread(AiModelManager* Manager, QObject* Parent)
    : AiManagerCallThread(
          Manager, [](AiModelManager& Runtime) { Runtime.remove_model(); }, QStringLiteral("AI model removal"),
          Parent) {}

// ---- Texts ------------------------------------------------------------------------------

const QString AI_OFF_STATUS = QStringLiteral(
    "AI-assisted writing is off: sections are drafted offline and the AI model is not started. Tick the box "
    "above to turn it on.");

// {size} and {model} are placeholders that _refresh_ai_card fills in; a caller that shows these
// texts directly has to do the same. A state without an entry would give an empty status line.
const QMap<AiModelState, QString>& AI_STATE_MESSAGES() {
    static const QMap<AiModelState, QString> Messages{
        {AiModelState::NOT_CHECKED, QStringLiteral("Checking AI availability\u2026")},
        {AiModelState::OLLAMA_NOT_INSTALLED,
         QStringLiteral("Ollama is not installed. Install it to enable AI-assisted writing.")},
        {AiModelState::UNAVAILABLE,
         QStringLiteral("The local AI service didn't respond \u2014 offline drafting is used instead.")},
        {AiModelState::LOW_MEMORY,
         QStringLiteral("AI paused \u2014 not enough free memory right now. Offline drafting is used instead.")},
        {AiModelState::NEEDS_INTERNET_FOR_FIRST_DOWNLOAD,
         QStringLiteral("Connect to the internet once to download the AI model (~{size} MB).")},
        {AiModelState::INSUFFICIENT_DISK,
         QStringLiteral("Not enough free disk space to download the AI model (~1.5 GB needed).")},
        {AiModelState::DOWNLOAD_AVAILABLE, QStringLiteral("AI model not downloaded yet.")},
        {AiModelState::DOWNLOADING, QStringLiteral("Downloading AI model\u2026")},
        {AiModelState::READY, QStringLiteral("AI model ready ({model}).")},
    };
    return Messages;
}

QString ram_amount_text(std::optional<qint64> TotalRamMb) {
    // The result completes the tooltip sentence "this computer has ...", so an unknown amount
    // needs words that fit there.
    if (!TotalRamMb) {
        return QStringLiteral("less than 6 GB");
    }
    // Rounded down, so 6143 MB reads 5.9 GB and never the 6 GB that would be enough.
    const qint64 Tenths = std::max<qint64>(0, *TotalRamMb) * 10 / 1024;
    QString Amount = QString::number(Tenths / 10);
    // A whole amount drops its decimal: 4096 MB gives 40 tenths and reads "4 GB", while 5632 MB
    // gives 55 and reads "5.5 GB".
    if (Tenths % 10 != 0) {
        Amount += QLatin1Char('.') + QString::number(Tenths % 10);
    }
    return Amount + QStringLiteral(" GB");
}

QString download_progress_label(int Percent, double MbDone, double MbTotal, const QString& Phase) {
    // A total of zero or less means the size is not known yet, so no figures are shown, only the
    // phase or a starting text.
    if (MbTotal <= 0) {
        return Phase.isEmpty() ? QStringLiteral("Starting\u2026") : Phase;
    }
    QString Label = whole_mb(MbDone) + QStringLiteral(" / ") + whole_mb(MbTotal) + QStringLiteral(" MB (") +
                    QString::number(Percent) + QStringLiteral("%)");
    if (!Phase.isEmpty()) {
        Label += QStringLiteral(" \u2014 ") + Phase;
    }
    return Label;
}

// ---- The card ---------------------------------------------------------------------------

void SettingsScreen::_refresh_ai_card() {
    // Builds a complete new body from the manager, the configuration and the _ai_ members, then
    // gives it to the card. The widget members point into the latest body, so a handler must not
    // keep one of these pointers across a rebuild. What has to survive a rebuild, such as the busy
    // text or the last progress report, is kept outside the widgets.
    QVBoxLayout* Layout = nullptr;
    QWidget* Body = new_card_body(&Layout);
    const QString ModelTag = _ai_manager->model_tag();
    const ModelProfile Profile = _ai_manager->profile();
    const QString ModelName = public_model_name(ModelTag);

    _ai_enable_checkbox = new QCheckBox(QStringLiteral("Enable AI-assisted writing (") + ModelName +
                                        QStringLiteral(", runs on this computer)"));
    _ai_enable_checkbox->setObjectName(QStringLiteral("AiEnableCheckbox"));
    // Set before the connection is made. Otherwise a box that starts ticked would call
    // _on_enable_ai_toggled, which queues another rebuild, and that one the next, without end.
    _ai_enable_checkbox->setChecked(_config->use_slm);
    connect(_ai_enable_checkbox, &QCheckBox::toggled, this, &SettingsScreen::_on_enable_ai_toggled);
    Layout->addWidget(_ai_enable_checkbox);
    Layout->addWidget(_build_model_choice_row());

    // State is read once per rebuild, so the status text, the bar and the buttons below agree with
    // each other even if a worker changes the manager meanwhile.
    const AiModelState State = _ai_manager->state();
    const AiDiagnosis Diagnosis = _ai_manager->diagnosis();
    const bool IsBusy = !_ai_busy_text.isEmpty();
    const bool IsDownloading = State == AiModelState::DOWNLOADING;
    // Switched off, the card says so and offers nothing that would check or start the model
    // (a model on disk can still be removed); a download under way is still shown.
    const bool IsOff = !_config->use_slm && !IsBusy && !IsDownloading;

    QString Status = AI_STATE_MESSAGES().value(State);
    Status.replace(QStringLiteral("{size}"), QString::number(Profile.DownloadMb));
    Status.replace(QStringLiteral("{model}"), ModelName);
    // The first match wins: a running check, then the switched-off text, then the headline of the
    // diagnosis. The general message for the state remains only when none of these applies.
    if (IsBusy) {
        Status = _ai_busy_text;
    } else if (IsOff) {
        Status = AI_OFF_STATUS;
    } else if (!Diagnosis.Headline.isEmpty()) {
        Status = Diagnosis.Headline;
    }
    _ai_status_label = new QLabel(Status);
    _ai_status_label->setObjectName(QStringLiteral("AiStatusLabel"));
    // Plain text keeps a "<" or "&" in a headline from being read as markup.
    _ai_status_label->setTextFormat(Qt::PlainText);
    _ai_status_label->setWordWrap(true);
    _ai_status_label->setStyleSheet(muted_text_style());
    Layout->addWidget(_ai_status_label);

    _ai_progress_bar = new QProgressBar;
    _ai_progress_bar->setObjectName(QStringLiteral("AiProgressBar"));
    FontManager::apply_tabular_figures(_ai_progress_bar);
    _ai_progress_bar->setVisible(IsBusy || IsDownloading);
    // A range of 0 to 0 makes Qt show a moving bar without a value, which suits a check of unknown
    // length. A download has a percentage and takes the other branch.
    if (IsBusy && !IsDownloading) {
        _ai_progress_bar->setRange(0, 0);
        _ai_progress_bar->setFormat(QString());
    } else {
        _ai_progress_bar->setRange(0, 100);
        _ai_progress_bar->setFormat(QStringLiteral("Starting\u2026"));
    }
    Layout->addWidget(_ai_progress_bar);
    // The new bar starts empty, so a rebuild in the middle of a download puts the last report
    // back. Before the first report it keeps the starting text.
    if (IsDownloading && _ai_progress) {
        _apply_ai_progress(_ai_progress->Percent, _ai_progress->MbDone, _ai_progress->MbTotal, _ai_progress->Phase);
    }

    const bool ShowsDiagnosis =
        !IsOff && !IsBusy && !IsDownloading && State != AiModelState::READY && Diagnosis.IsProblem();
    // Cleared because the label of the earlier body goes away with that body, and this rebuild may
    // not create a new one.
    _ai_detail_block = nullptr;
    if (ShowsDiagnosis) {
        _ai_detail_block = _ai_detail_label(Diagnosis);
        _ai_detail_block->setObjectName(QStringLiteral("AiDetailBlock"));
        Layout->addWidget(_ai_detail_block);
    }

    // Cleared for the same reason; _on_remove_model_clicked tests it for null before using it.
    _remove_model_button = nullptr;
    auto* ButtonRow = new QHBoxLayout;
    const auto AddButton = [ButtonRow](const QString& Text, const QString& Kind) {
        QPushButton* Button = make_button(Text, Kind);
        ButtonRow->addWidget(Button);
        return Button;
    };
    const auto AddRetry = [this, &AddButton](const QString& Tooltip) {
        QPushButton* Retry = AddButton(QStringLiteral("Retry"), QStringLiteral("ghost"));
        Retry->setToolTip(Tooltip);
        connect(Retry, &QPushButton::clicked, this, &SettingsScreen::_on_ai_retry_clicked);
    };
    // Switched off, the row holds at most the removal button, and only when the model is ready.
    // During a check neither branch runs, so there is no button to press until the result is in.
    if (IsOff && State == AiModelState::READY) {
        _add_remove_model_button(AddButton);
    } else if (!IsBusy && !IsOff) {
        switch (State) {
            case AiModelState::OLLAMA_NOT_INSTALLED: {
                QPushButton* Install = AddButton(QStringLiteral("Install Ollama\u2026"), QStringLiteral("secondary"));
                connect(Install, &QPushButton::clicked, this,
                        [] { QDesktopServices::openUrl(QUrl(QString::fromLatin1(OLLAMA_INSTALL_URL))); });
                // Lets the user check again once Ollama is installed. If that check ends in
                // DOWNLOAD_AVAILABLE, the download starts without another click.
                AddRetry(QString());
                break;
            }
            case AiModelState::UNAVAILABLE:
            case AiModelState::LOW_MEMORY:
            case AiModelState::NEEDS_INTERNET_FOR_FIRST_DOWNLOAD:
            case AiModelState::INSUFFICIENT_DISK:
                AddRetry(RETRY_TOOLTIP);
                break;
            case AiModelState::DOWNLOAD_AVAILABLE: {
                QPushButton* Download = AddButton(QStringLiteral("Download AI Model (~") +
                                                      QString::number(Profile.DownloadMb) + QStringLiteral(" MB)"),
                                                  QStringLiteral("primary"));
                connect(Download, &QPushButton::clicked, this, &SettingsScreen::_on_download_model_clicked);
                break;
            }
            case AiModelState::DOWNLOADING: {
                QPushButton* Cancel = AddButton(QStringLiteral("Cancel Download"), QStringLiteral("ghost"));
                // Goes straight to the manager, so nothing is redrawn by the click itself; the
                // card follows when the manager reports its new state.
                connect(Cancel, &QPushButton::clicked, _ai_manager, &AiModelManager::cancel_download);
                break;
            }
            case AiModelState::READY:
                _add_remove_model_button(AddButton);
                break;
            // Nothing is known yet, so there is nothing to offer; the status line alone says that
            // the check is pending.
            case AiModelState::NOT_CHECKED:
                break;
        }
        if (ShowsDiagnosis) {
            QPushButton* Copy = AddButton(QStringLiteral("Copy details"), QStringLiteral("ghost"));
            Copy->setToolTip(QStringLiteral("Copy what was checked, so you can send it to support."));
            connect(Copy, &QPushButton::clicked, this, &SettingsScreen::_on_copy_ai_details_clicked);
        }
    }
    ButtonRow->addStretch(1);
    Layout->addLayout(ButtonRow);
    _ai_card->set_body({Body});
}

// Add is the caller's button factory, which puts the new button into the row being built. Both the
// switched-off and the ready card use this method.
void SettingsScreen::_add_remove_model_button(const std::function<QPushButton*(const QString&, const QString&)>& Add) {
    _remove_model_button = Add(QStringLiteral("Remove AI Model"), QStringLiteral("danger"));
    _remove_model_button->setObjectName(QStringLiteral("RemoveModelButton"));
    // A rebuild can happen while a removal is running. Asking the thread, not a remembered flag,
    // keeps the new button disabled until the removal has ended.
    _remove_model_button->setEnabled(!_ai_remove_model_thread || !_ai_remove_model_thread->isRunning());
    connect(_remove_model_button, &QPushButton::clicked, this, &SettingsScreen::_on_remove_model_clicked);
}

// Serves both a fresh report and a rebuild that restores the last one, so it sets the bar up
// completely and does not rely on what was there.
void SettingsScreen::_apply_ai_progress(int Percent, double MbDone, double MbTotal, const QString& Phase) {
    if (_ai_progress_bar == nullptr) {
        return;
    }
    _ai_progress_bar->setVisible(true);
    // Ends the moving display that a check may have left. QProgressBar ignores values outside this
    // range, so the bar would then keep its old position while the text still showed the reported
    // percentage.
    _ai_progress_bar->setRange(0, 100);
    _ai_progress_bar->setValue(Percent);
    _ai_progress_bar->setFormat(download_progress_label(Percent, MbDone, MbTotal, Phase));
}

// The text is assembled as HTML for its line breaks and indents, so each part taken from the
// diagnosis is escaped: a cause with "<" in it would otherwise be read as a tag. Empty parts are
// left out and leave no blank line.
QLabel* SettingsScreen::_ai_detail_label(const AiDiagnosis& Diagnosis) const {
    QStringList Lines;
    if (!Diagnosis.Detail.isEmpty()) {
        Lines.append(Diagnosis.Detail.toHtmlEscaped());
    }
    if (!Diagnosis.Causes.isEmpty()) {
        Lines.append(QStringLiteral("Likely causes:"));
        for (const QString& Cause : Diagnosis.Causes) {
            Lines.append(QStringLiteral("&nbsp;&nbsp;\u2022 ") + Cause.toHtmlEscaped());
        }
    }
    if (!Diagnosis.NextStep.isEmpty()) {
        Lines.append(Diagnosis.NextStep.toHtmlEscaped());
    }
    auto* Label = new QLabel(Lines.join(QStringLiteral("<br>")));
    Label->setTextFormat(Qt::RichText);
    Label->setWordWrap(true);
    Label->setStyleSheet(muted_text_style());
    // Its words can be selected and copied; it holds no link, so Tab passes it by.
    Label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return Label;
}

// An empty setting means that nothing was chosen and counts as the automatic choice, so callers
// need no case for an empty string.
QString SettingsScreen::_configured_model_choice() const {
    const QString Choice = _config->ai_model_choice;
    return Choice.isEmpty() ? QString::fromLatin1(MODEL_CHOICE_AUTO) : Choice;
}

QWidget* SettingsScreen::_build_model_choice_row() {
    auto* Row = new QWidget;
    auto* RowLayout = new QVBoxLayout(Row);
    RowLayout->setContentsMargins(0, 4, 0, 4);
    RowLayout->setSpacing(4);
    RowLayout->addWidget(new QLabel(QStringLiteral("Writing model")));

    const std::optional<qint64> TotalRam = total_ram_mb();
    // The field offers two models and no automatic entry. An automatic choice is therefore shown
    // as the model it resolves to with this computer's memory, and the stored setting stays
    // automatic until the user picks one.
    const bool IsLarge = resolve_model_tag(_configured_model_choice(), TotalRam) == QLatin1String(MODEL_TAG_LARGE);
    const QString Large = QString::fromLatin1(MODEL_CHOICE_LARGE);
    const QString Small = QString::fromLatin1(MODEL_CHOICE_SMALL);
    _model_choice_field = make_choice_field({Large, Small}, IsLarge ? Large : Small,
                                            {{Large, model_profile(QString::fromLatin1(MODEL_TAG_LARGE)).Label},
                                             {Small, model_profile(QString::fromLatin1(MODEL_TAG_SMALL)).Label}});
    _model_choice_field->setObjectName(QStringLiteral("ModelChoiceField"));
    // The field stays visible but locked, and the tooltip gives the reason with the measured
    // amount, for example "this computer has 5.9 GB."
    if (!can_run_large_model(TotalRam)) {
        _model_choice_field->setEnabled(false);
        _model_choice_field->setToolTip(QStringLiteral("Better quality needs 6 GB of RAM \u2014 this computer has ") +
                                        ram_amount_text(TotalRam) + QStringLiteral("."));
    }
    connect(_model_choice_field, &ChoiceField::Changed, this, &SettingsScreen::_on_model_choice_changed);
    RowLayout->addWidget(_model_choice_field);

    auto* Hint = new QLabel(QStringLiteral(
        "Better quality writes noticeably better proposals and is about 3\u00d7 slower; the lighter model suits "
        "computers with little memory. Both stay on this computer."));
    Hint->setWordWrap(true);
    Hint->setStyleSheet(muted_text_style());
    RowLayout->addWidget(Hint);
    return Row;
}

// ---- Handlers ---------------------------------------------------------------------------

void SettingsScreen::_start_ai_readiness_check() {
    // One check at a time: a request during a running check is dropped, and the end of the running
    // one updates the card.
    if (_ai_readiness_thread && _ai_readiness_thread->isRunning()) {
        return;
    }
    start_worker(_ai_readiness_thread, _ai_manager, this, &SettingsScreen::_on_ai_readiness_finished);
}

// The reported value is not used, because the rebuild asks the manager itself; after several quick
// changes the card shows the current state and not an older one.
void SettingsScreen::_on_ai_state_changed(const QString& /*StateValue*/) {
    _refresh_ai_card();
}

void SettingsScreen::_on_ai_download_progress(int Percent, double MbDone, double MbTotal, const QString& Phase) {
    // Stored as well as shown, so that a rebuild during the download can fill its new bar with the
    // same figures.
    _ai_progress = AiProgressReport{Percent, MbDone, MbTotal, Phase};
    _apply_ai_progress(Percent, MbDone, MbTotal, Phase);
}

void SettingsScreen::_on_enable_ai_toggled(bool IsChecked) {
    // Saved first, because the queued rebuild below reads use_slm to decide what the card offers.
    // Switching off does not cancel a download that is under way.
    _change_config([IsChecked](AppConfig& Config) { Config.use_slm = IsChecked; });
    if (IsChecked && _ai_manager->state() == AiModelState::NOT_CHECKED) {
        // Switched on for the first time since the start: the card learns what is there.
        _start_ai_readiness_check();
    }
    // The card says what the switch now means, after the box's own signal has ended (the
    // rebuild replaces the box), and the keyboard stays on the new box.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Read before the rebuild, which replaces the box. Focus is given back only if the box
            // had it, so a user who has moved on is not pulled back.
            const bool HadFocus = _ai_enable_checkbox != nullptr && _ai_enable_checkbox->hasFocus();
            _refresh_ai_card();
            if (HadFocus) {
                _ai_enable_checkbox->setFocus(Qt::OtherFocusReason);
            }
        },
        Qt::QueuedConnection);
}

void SettingsScreen::_on_ai_retry_clicked() {
    if (_ai_readiness_thread && _ai_readiness_thread->isRunning()) {
        return;
    }
    // The flag and the text are set before the check starts, because _on_ai_readiness_finished
    // uses up both. The rebuild in between shows the moving bar and takes the buttons away while
    // the check runs.
    _ai_download_after_check = true;
    _ai_busy_text = BUSY_TEXT;
    _refresh_ai_card();
    _start_ai_readiness_check();
}

void SettingsScreen::_on_ai_readiness_finished() {
    // Cleared before either path below, or the next rebuild would still show a running check and
    // no buttons.
    _ai_busy_text.clear();
    // Reads and lowers the flag in one step. It counts for one check only, so a later check
    // started by the enable box does not begin a download.
    const bool ShouldDownload = std::exchange(_ai_download_after_check, false);
    if (ShouldDownload && _ai_manager->state() == AiModelState::DOWNLOAD_AVAILABLE) {
        // The switch to DOWNLOADING arrives through StateChanged and rebuilds the card.
        _ai_progress.reset();
        _ai_manager->start_download();
        return;
    }
    // Needed even when the state did not change: the busy text was on the card and has to be
    // replaced by the result.
    _refresh_ai_card();
}

void SettingsScreen::_on_download_model_clicked() {
    // Forgets the figures of an earlier download, so that the new bar begins with its starting
    // text and not with an old percentage.
    _ai_progress.reset();
    _ai_manager->start_download();
    _refresh_ai_card();
}

void SettingsScreen::_on_copy_ai_details_clicked() {
    QClipboard* Clipboard = QGuiApplication::clipboard();
    if (Clipboard == nullptr) {
        return;
    }
    // The diagnosis is read at the moment of the click, so it can be newer than the text on the
    // card. The log file is named on a last line of its own.
    Clipboard->setText(_ai_manager->diagnosis().as_text() + QLatin1Char('\n') + QStringLiteral("Log: ") +
                       ai_log_file());
}

void SettingsScreen::_on_model_choice_changed() {
    const QString Value = _model_choice_field->currentData();
    if (Value.isEmpty() || Value == _configured_model_choice()) {
        return;
    }
    const QString NewTag = resolve_model_tag(Value, total_ram_mb());
    // Another choice can lead to the model already in use, for example when the automatic choice
    // had resolved to the one now picked. Then only the setting is saved, with no question and no
    // new check.
    if (NewTag == _ai_manager->model_tag()) {
        _change_config([&Value](AppConfig& Config) { Config.ai_model_choice = Value; });
        return;
    }
    const ModelProfile NewProfile = model_profile(NewTag);
    const QMessageBox::StandardButton Answer = ask_question(
        this, QStringLiteral("Change writing model"),
        QStringLiteral("Switch to ") + NewProfile.Label + QStringLiteral("? It is a one-time download of about ") +
            QString::number(NewProfile.DownloadMb) +
            QStringLiteral(" MB if it is not on this computer yet. The model you use now stays installed until you "
                           "remove it."),
        QString(), QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
    // Nothing has been saved yet, so the rebuild sets the field back to the model of the stored
    // choice.
    if (Answer != QMessageBox::Yes) {
        _refresh_ai_card();
        return;
    }
    _change_config([&Value](AppConfig& Config) { Config.ai_model_choice = Value; });
    // The tag has to be set before the check, which works on the manager's current model. Going
    // through the retry handler also downloads the new model if the check finds it missing.
    _ai_manager->set_model_tag(NewTag);
    _on_ai_retry_clicked();
}

void SettingsScreen::_on_remove_model_clicked() {
    if (_ai_remove_model_thread && _ai_remove_model_thread->isRunning()) {
        return;
    }
    const QMessageBox::StandardButton Answer =
        ask_question(this, QStringLiteral("Remove AI Model"),
                     QStringLiteral("This deletes the downloaded ") + public_model_name(_ai_manager->model_tag()) +
                         QStringLiteral(" model (~") + QString::number(_ai_manager->profile().DownloadMb) +
                         QStringLiteral(" MB) from disk. You can download it again later. Continue?"),
                     QString(), QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
    if (Answer != QMessageBox::Yes) {
        return;
    }
    // The card may have been rebuilt while the question was open, so the button is taken from the
    // member again and may be gone.
    if (_remove_model_button != nullptr) {
        _remove_model_button->setEnabled(false);
    }
    // The rebuild runs at the end of the worker whether or not the removal succeeded, and shows
    // the state the manager then has.
    start_worker(_ai_remove_model_thread, _ai_manager, this, &SettingsScreen::_refresh_ai_card);
}
