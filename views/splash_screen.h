#pragma once

#include <QObject>
#include <QPixmap>
#include <QSplashScreen>
#include <QString>

#include "platform/locale/region_detect.h"

class QThread;

// Width of the splash picture, logo or fallback, and the fallback's height.
inline constexpr int SPLASH_WIDTH = 480;
inline constexpr int SPLASH_MIN_HEIGHT = 260;

// resources/qrc/images/logo.png beside the program, read from disk (the compiled images
// are not registered yet while the splash is up).
QString splash_logo_path();

namespace splash_screen {

// The logo at LogoPath scaled to SPLASH_WIDTH wide, or a SPLASH_WIDTH x SPLASH_MIN_HEIGHT
// picture in the "hero" colour when there is no usable image there.
QPixmap _splash_pixmap(const QString& LogoPath = splash_logo_path());

}  // namespace splash_screen

// The start-up pipeline, run on the splash's worker thread: settings, daily backup and
// schema upgrade, the default profile, then the first-run territory guess.
class StartupPipelineWorker : public QObject {
    Q_OBJECT
public:
    explicit StartupPipelineWorker(TerritoryFetcher Fetcher);

public slots:
    void run();

signals:
    void StepStarted(const QString& StepText);
    void Finished();
    void Failed(const QString& ErrorMessage);

private:
    void _detect_region_on_first_run();
    void _remove_unused_imported_fonts(const QString& DbPath);

    TerritoryFetcher _fetch;
};

// The first window: the program's name and version over the text of each start-up step.
// Emits exactly one of Finished or Failed per start, on the GUI thread, after its worker
// thread has ended. It never closes itself: the caller does.
class StartupSplashScreen : public QSplashScreen {
    Q_OBJECT
public:
    // Fetch answers the territory guess; the program's HTTPS opener by default.
    explicit StartupSplashScreen(TerritoryFetcher Fetch = default_territory_fetcher(),
                                 const QString& LogoPath = splash_logo_path());
    ~StartupSplashScreen() override;

    // Starts the pipeline's thread and returns at once. Called once, after Finished and
    // Failed are connected.
    void start();

signals:
    void Finished();
    void Failed(const QString& ErrorMessage);

private slots:
    void _show_step(const QString& StepText);
    void _on_finished();
    void _on_failed(const QString& ErrorMessage);

private:
    void _stop_thread();

    QThread* _thread;
    StartupPipelineWorker* _worker;
};
