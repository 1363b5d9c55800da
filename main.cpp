#include <QApplication>
#include <QTextStream>
#include <cstdlib>
#include <exception>

#include "config.h"
#include "constants.h"
#include "core/ai_model_manager.h"
#include "core/app_paths.h"
#include "core/application_look.h"
#include "core/crash_logger.h"
#include "core/db_backup.h"
#include "core/db_migrations.h"
#include "core/locale_service.h"
#include "core/region_detect.h"
#include "repositories/ngo_profile_repository.h"
#include "services/exporters/exporters.h"
#include "widgets/accessibility.h"
#include "widgets/interaction_polish.h"

int main(int Argc, char** Argv) {
    QTextStream Out(stdout);
    QTextStream Err(stderr);
    try {
        // Before anything else touches the data folder: move a folder left under the
        // former product name, once.
        migrate_legacy_data_dir();

        QApplication App(Argc, Argv);
        // The AI runtime gives back what it took (a download, the model in memory, a server
        // this run started) once: when the application quits, or at process exit if the
        // quit signal never came. The exit hook touches no Qt object.
        QObject::connect(&App, &QCoreApplication::aboutToQuit, [] { AiModelManager::shutdown_shared_instance(); });
        std::atexit([] { AiModelManager::shutdown_shared_instance_at_exit(); });
        QCoreApplication::setOrganizationName(QString::fromLatin1(ORGANIZATION_NAME));
        QCoreApplication::setApplicationName(QString::fromLatin1(APPLICATION_NAME));
        QCoreApplication::setApplicationVersion(QString::fromLatin1(APP_VERSION));

        const AppConfig Config = AppConfig::load();
        apply_application_look(App, Config);
        // Before any window exists: hover bold and hand cursors, then accessible names.
        install_interaction_polish(&App);
        install_accessibility(&App);
        // Every export format, in the export menu's order.
        register_exporters();
        // No copy today (no database yet, or a copy that failed verification) does not stop
        // the start; an error while copying does.
        backup_if_needed_today(Config.db_path);
        run_migrations(Config.db_path);
        NGOProfileRepository(Config.db_path).get_or_create(DEFAULT_ORGANIZATION_ID);
        // First run: guess the user's country from the maker's service; offline or an
        // unusable answer leaves the region as it is and the next start tries again.
        guess_territory_at_startup(LocaleService::instance(), default_territory_fetcher());

        Out << QString::fromUtf8(APP_NAME) << ' ' << APP_VERSION << '\n'
            << "Data folder: " << data_dir() << '\n'
            << "Database: " << Config.db_path.value() << '\n'
            << "Currency: " << LocaleService::instance().currency_code() << '\n'
            << "The main window is not available yet; the program stops after preparing its data folder.\n";
        return 0;
    } catch (const std::exception& Error) {
        log_exception(QStringLiteral("startup"), Error);
        Err << "Tallowmere could not start: " << QString::fromUtf8(Error.what()) << '\n'
            << "Details were written to " << crash_log_file() << '\n';
        return 1;
    }
}
