#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>

#include "desktop/look/application_look.h"
#include "platform/ai/ai_model_manager.h"
#include "platform/app_paths.h"
#include "platform/config.h"
#include "platform/crash_logger.h"
#include "platform/macos_app_name.h"
#include "platform/process_memory.h"
#include "platform/settings_migration.h"
#include "platform/thread_keeper.h"
#include "screens/grant_call_intake/call_file_text.h"
#include "screens/proposal_maker/import/import_worker.h"
#include "services/import/intake/reading_process.h"
#include "startup/app_launch.h"
#include "startup/application.h"
#include "utils/constants.h"
#include "views/splash_screen.h"
#include "widgets/accessibility.h"
#include "widgets/field_wheel_guard.h"
#include "widgets/interaction_polish.h"

namespace {

// How long the end of the program waits for work it let go of at the quit.
constexpr int KEPT_THREADS_EXIT_WAIT_MS = 3000;

}  // namespace

int main(int Argc, char** Argv) {
    return_large_blocks_to_the_system();
    // Started again by itself to read one file from outside: nothing of the program runs, no
    // data folder is touched; the reading ends the process.
    register_import_reading();
    register_call_text_reading();
    register_call_file_reading();
    if (const std::optional<int> Status = run_as_reading_process(Argc, Argv)) {
        return *Status;
    }
    try {
        // 1. Before anything touches the data folder: move a folder left under the former
        // product name, once (one rename; nothing inside is read).
        migrate_legacy_data_dir();

        // One program per data folder, decided before anything in it is read or written:
        // the folder is made (owner-only) when missing, so that the lock file has a place,
        // and the lock is held until the process ends, after the exit hooks below have
        // run. A second start says so and ends without touching the folder.
        create_private_data_dir();
        static const DataDirLock FolderLock(data_dir_path());
        if (FolderLock.state() == DataDirLock::State::HeldElsewhere) {
            TallowmereApplication App(Argc, Argv);
            install_termination_handler([] { QCoreApplication::exit(0); });
            return tell_already_open();
        }
        // The database the settings name may lie outside this folder (set by hand, or
        // named by a folder copied from elsewhere): its folder is held as well, so that
        // two programs never have one database open.
        if (FolderLock.state() == DataDirLock::State::Taken) {
            std::optional<QString> DbPath;
            try {
                DbPath = AppConfig::load().db_path.value();
            } catch (const std::exception&) {
                // Settings that cannot be read are reported by the start-up steps.
            }
            if (DbPath && lock_database_folder(*DbPath) == DataDirLock::State::HeldElsewhere) {
                TallowmereApplication App(Argc, Argv);
                install_termination_handler([] { QCoreApplication::exit(0); });
                return tell_already_open();
            }
        }
        if (FolderLock.state() == DataDirLock::State::Unavailable) {
            // A folder that cannot be used is reported by the steps that need it.
            std::fputs("Tallowmere could not lock its data folder; it starts without that guard.\n", stderr);
        }

        // Whatever folder there is stays private to its user.
        make_data_dir_private();

        // 2. From here a fatal fault leaves its stack in logs/segfault.log, and an error
        // nothing caught is logged and shown.
        install_segfault_handler();
        install_global_excepthook();

        // 3. Only takes effect before the application object exists.
        set_macos_menu_bar_name(QString::fromLatin1(APP_DISPLAY_NAME));

        // 4.
        TallowmereApplication App(Argc, Argv);
        // Files from outside are read by this program started again, under limits of its own;
        // what a killed run left of those readings goes now.
        set_reading_program(QCoreApplication::applicationFilePath());
        clean_stale_reading_folders();
        // A log-out, a shutdown or Ctrl+C quits as a close does: work saved, model server stopped.
        install_termination_handler(&quit_on_termination_signal);
        try {
            // 5. The AI runtime gives back what it took (a download, the model in memory, a
            // server this run started) once: from the quit, which holds the window at most a
            // second while the release goes on beside it, and at process exit, which waits for
            // that release to end (or runs it if the quit signal never came). The exit hook
            // touches no Qt object.
            QObject::connect(&App, &QCoreApplication::aboutToQuit, [] { AiModelManager::shutdown_shared_instance(); });
            std::atexit([] { AiModelManager::shutdown_shared_instance_at_exit(); });

            // 6. These two names also select the per-user settings store.
            QCoreApplication::setOrganizationName(QString::fromLatin1(ORGANIZATION_NAME));
            QCoreApplication::setApplicationName(QString::fromLatin1(APPLICATION_NAME));

            // 7. Before any screen reads or writes the settings store.
            migrate_qsettings(QString::fromLatin1(ORGANIZATION_NAME), QString::fromLatin1(APPLICATION_NAME));

            // 8 to 10. The default font (the run's first read of config.json), the faces saved
            // from imported documents (register_saved_fonts), then the stylesheet.
            apply_application_look(App);

            // 11. Hover bold and hand cursors, then accessible names; a field steps by the
            // wheel only while it holds the focus.
            install_interaction_polish(&App);
            install_accessibility(&App);
            install_field_wheel_guard(&App);

            // The sign-in window and the wizard may each be the only window for a while; only
            // the main window's closing ends the program (the launch turns this back on).
            QApplication::setQuitOnLastWindowClosed(false);

            // 12. Painted before anything heavy.
            StartupSplashScreen Splash;
            Splash.show();
            QApplication::processEvents();

            // 13.
            QObject::connect(&Splash, &StartupSplashScreen::Finished, &App,
                             [&App, &Splash] { app_launch::_launch_main_window(App, Splash); });
            QObject::connect(&Splash, &StartupSplashScreen::Failed, &App, [&App, &Splash](const QString& ErrorMessage) {
                app_launch::_on_startup_failed(App, Splash, ErrorMessage);
            });

            // 14. and 15.
            Splash.start();
            const int Status = QApplication::exec();
            // The main window goes while the application object still exists.
            release_launched_main_window();
            // Work let go of at the quit (a section being written, a check) ends before the
            // process does; a thread stuck past this is left to the exit.
            wait_for_kept_threads(KEPT_THREADS_EXIT_WAIT_MS);
            return Status;
        } catch (...) {
            // Said on the console too, for whoever started the program from one; with the
            // application object the hook then shows the "Unexpected Error" box.
            std::fputs("Tallowmere could not start; details are in the crash log.\n", stderr);
            std::fflush(stderr);
            handle_unhandled_exception(std::current_exception());
            return 1;
        }
    } catch (...) {
        // Before the event loop: logged, written to standard error (the box needs the
        // application object, which may not exist), and the start ends with status 1.
        handle_unhandled_exception(std::current_exception());
        return 1;
    }
}
