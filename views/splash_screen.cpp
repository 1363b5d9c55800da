#include "views/splash_screen.h"

#include <cxxabi.h>
#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QThread>
#include <cstdio>
#include <typeinfo>

#include "desktop/look/theme.h"
#include "models/ngo_profile.h"
#include "platform/app_paths.h"
#include "platform/config.h"
#include "platform/crash_logger.h"
#include "platform/db_backup.h"
#include "platform/locale/locale_service.h"
#include "services/local/imported_files.h"
#include "storage/migrations/db_migrations.h"
#include "storage/repositories/ngo_profile_repository.h"
#include "storage/repositories/proposal_repository.h"
#include "utils/constants.h"

namespace {

QString error_class_name(const std::exception& Error) {
    int Status = 0;
    char* Demangled = abi::__cxa_demangle(typeid(Error).name(), nullptr, nullptr, &Status);
    const QString Name = QString::fromUtf8(Status == 0 && Demangled ? Demangled : typeid(Error).name());
    std::free(Demangled);
    return Name;
}

}  // namespace

QString splash_logo_path() {
    return QDir(program_dir()).filePath(QStringLiteral("resources/qrc/images/logo.png"));
}

namespace splash_screen {

QPixmap _splash_pixmap(const QString& LogoPath) {
    if (QFileInfo(LogoPath).isFile()) {
        const QPixmap Logo(LogoPath);
        if (!Logo.isNull()) {
            return Logo.scaledToWidth(SPLASH_WIDTH, Qt::SmoothTransformation);
        }
    }
    QPixmap Fallback(SPLASH_WIDTH, SPLASH_MIN_HEIGHT);
    Fallback.fill(QColor(COLORS[QStringLiteral("hero")]));
    return Fallback;
}

}  // namespace splash_screen

StartupPipelineWorker::StartupPipelineWorker(TerritoryFetcher Fetcher) : _fetch(std::move(Fetcher)) {}

void StartupPipelineWorker::run() {
    try {
        emit StepStarted(QStringLiteral("Opening database…"));
        const AppConfig Config = AppConfig::load();
        const QString DbPath = Config.db_path.value();

        emit StepStarted(QStringLiteral("Applying migrations…"));
        backup_if_needed_today(DbPath);
        run_migrations(DbPath);

        emit StepStarted(QStringLiteral("Loading profiles…"));
        NGOProfileRepository(DbPath).get_or_create(DEFAULT_ORGANIZATION_ID);
        _remove_unused_imported_fonts(DbPath);

        _detect_region_on_first_run();
    } catch (const std::exception& Error) {
        const QString Message = error_class_name(Error) + QStringLiteral(": ") + QString::fromUtf8(Error.what());
        // The log first: whoever reads the console line (written when the failure is shown)
        // may look for the entry at once.
        try {
            log_exception(QStringLiteral("startup"), Error);
        } catch (...) {
        }
        emit Failed(Message);
        return;
    } catch (...) {
        log_exception(QStringLiteral("startup"), QStringLiteral("Unknown error"));
        emit Failed(QStringLiteral("Unknown error"));
        return;
    }
    emit StepStarted(QStringLiteral("Ready"));
    emit Finished();
}

void StartupPipelineWorker::_remove_unused_imported_fonts(const QString& DbPath) {
    // Faces saved from imported PDFs that no stored proposal is set in any more go, so the
    // next start hands the font engine only faces in use. A failure only keeps them.
    try {
        remove_unused_imported_fonts(ProposalRepository(DbPath));
    } catch (const std::exception& Error) {
        log_exception(QStringLiteral("Removing unused imported faces"), Error);
    }
}

void StartupPipelineWorker::_detect_region_on_first_run() {
    // Creating the shared instance and reading its source may fail the start; the guess
    // itself never does (guess_territory_at_startup keeps its own errors).
    LocaleService& Service = LocaleService::instance();
    if (!should_detect(Service.region_source())) {
        return;
    }
    try {
        guess_territory_at_startup(Service, _fetch);
    } catch (...) {
        // A failed guess only means the next start tries again.
    }
}

StartupSplashScreen::StartupSplashScreen(TerritoryFetcher Fetch, const QString& LogoPath)
    : QSplashScreen(splash_screen::_splash_pixmap(LogoPath)),
      _thread(new QThread),
      _worker(new StartupPipelineWorker(std::move(Fetch))) {
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    _worker->moveToThread(_thread);
    connect(_thread, &QThread::started, _worker, &StartupPipelineWorker::run);
    connect(_worker, &StartupPipelineWorker::StepStarted, this, &StartupSplashScreen::_show_step);
    connect(_worker, &StartupPipelineWorker::Finished, this, &StartupSplashScreen::_on_finished);
    connect(_worker, &StartupPipelineWorker::Failed, this, &StartupSplashScreen::_on_failed);
    _show_step(QStringLiteral("Starting…"));
}

StartupSplashScreen::~StartupSplashScreen() {
    // A splash destroyed while its pipeline still runs (the application quit early) waits
    // for the current step, so no thread outlives it.
    _thread->quit();
    _thread->wait();
    delete _worker;
    delete _thread;
}

void StartupSplashScreen::start() {
    _thread->start();
}

void StartupSplashScreen::_show_step(const QString& StepText) {
    const QString Header = QString::fromUtf8(APP_NAME) + QStringLiteral(" v") + QString::fromLatin1(APP_VERSION);
    showMessage(Header + QLatin1Char('\n') + StepText, Qt::AlignBottom | Qt::AlignHCenter,
                QColor(COLORS[QStringLiteral("on_accent")]));
    QApplication::processEvents();
}

void StartupSplashScreen::_on_finished() {
    _stop_thread();
    emit Finished();
}

void StartupSplashScreen::_on_failed(const QString& ErrorMessage) {
    _stop_thread();
    emit Failed(ErrorMessage);
}

void StartupSplashScreen::_stop_thread() {
    _thread->quit();
    _thread->wait();
}
