/*
 * Times the building of a gallery dialog over 30 large JPEG files in a temporary folder. One
 * picture is painted and encoded, then copied under the other names, all before the timed loop.
 * The dialog is made and destroyed in each pass, so both count towards the figure.
 */
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "bench/bench_main.h"
#include "screens/ngo_profile/record_dialogs.h"
#include "tests/support/record_dialogs_probe.h"

namespace {

// A gallery of PhotoCount camera-sized pictures (4000 × 3000 JPEG), written once.
NGOProfile camera_gallery(const QTemporaryDir& Folder, int PhotoCount) {
    QImage Picture(4000, 3000, QImage::Format_RGB32);
    QPainter Painter(&Picture);
    QLinearGradient Sky(0, 0, 0, 3000);
    Sky.setColorAt(0, QColor("#9fc5e8"));
    Sky.setColorAt(1, QColor("#38761d"));
    Painter.fillRect(Picture.rect(), Sky);
    Painter.setBrush(QColor("#f4d35e"));
    Painter.drawEllipse(QPoint(3000, 700), 400, 400);
    // The painter must let go of the image before it is saved.
    Painter.end();
    const QString First = QDir(Folder.path()).filePath(QStringLiteral("photo-00.jpg"));
    Picture.save(First, "JPG", 90);
    NGOProfile Profile;
    for (int Index = 0; Index < PhotoCount; ++Index) {
        const QString Path = QDir(Folder.path()).filePath(QStringLiteral("photo-%1.jpg").arg(Index, 2, 10, QChar('0')));
        // Index 0 formats to photo-00.jpg, the file already saved as First; the two name patterns
        // must stay in step.
        if (Index > 0) {
            QFile::copy(First, Path);
        }
        Profile.GalleryPhotos.append({Path, QStringLiteral("Photo %1").arg(Index), QStringLiteral("Schools"), true});
    }
    return Profile;
}

// Opening the gallery dialog on 30 camera photos: every thumbnail is decoded. Goal: under
// 600 ms, so the dialog opens without a felt wait.
void BM_OpenGalleryDialogOnThirtyCameraPhotos(benchmark::State& State) {
    // Deletes its files when it goes out of scope, so it has to outlive the profile's paths and
    // every dialog that reads them.
    const QTemporaryDir Folder;
    const NGOProfile Profile = camera_gallery(Folder, 30);
    for (auto _ : State) {
        GalleryDialog Dialog(Profile);
        benchmark::DoNotOptimize(RecordDialogsProbe::photos_table(Dialog));
    }
}
BENCHMARK(BM_OpenGalleryDialogOnThirtyCameraPhotos)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int Argc, char** Argv) {
    return run_benchmarks<QApplication>(Argc, Argv, BenchHome::Private);
}
