// The profile screen's save path on a full profile (20 team members, 30 photos, 10
// certificates and a 4000 x 3000 logo): the profile saved and read back, the header with
// its logo and all fourteen cards built again, laid out and painted at 1280 x 800.
// Goal: under 100 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include "bench/bench_main.h"
#include "screens/ngo_profile/screen.h"
#include "storage/repositories/ngo_profile_repository.h"
#include "tests/support/ngo_profile_screen_probe.h"
#include "tests/support/profile_fixture.h"
#include "utils/clock.h"

namespace {

NGOProfile full_profile(const QString& Folder) {
    NGOProfile Profile = complete_ngo_profile();
    const QString Logo = QDir(Folder).filePath(QStringLiteral("logo.jpg"));
    QImage Photo(4000, 3000, QImage::Format_RGB32);
    Photo.fill(QColor(0x2e, 0x7d, 0x32));
    Photo.save(Logo, "JPG", 90);
    Profile.LogoPath = Logo;
    while (Profile.TeamMembers.size() < 20) {
        TeamMember Member;
        Member.Name = QStringLiteral("Member ") + QString::number(Profile.TeamMembers.size() + 1);
        Member.Role = QStringLiteral("Field coordinator");
        Member.Bio = QStringLiteral("Ten years of work with village schools.");
        Profile.TeamMembers.append(Member);
    }
    while (Profile.GalleryPhotos.size() < 30) {
        const qsizetype Index = Profile.GalleryPhotos.size();
        GalleryPhoto Shot;
        Shot.FilePath = QDir(Folder).filePath(QStringLiteral("photo_%1.jpg").arg(Index));
        Shot.Caption = QStringLiteral("Evening class ") + QString::number(Index + 1);
        Profile.GalleryPhotos.append(Shot);
    }
    while (Profile.LegalCertificates.size() < 10) {
        Profile.LegalCertificates.append(legal_certificate(
            QStringLiteral("Licence ") + QString::number(Profile.LegalCertificates.size()),
            QStringLiteral("L-") + QString::number(Profile.LegalCertificates.size()), local_today().addDays(30)));
    }
    return Profile;
}

void BM_ProfileSaveAndRefresh(benchmark::State& State) {
    static QTemporaryDir Folder;
    NGOProfileRepository Store(QDir(Folder.path()).filePath(QStringLiteral("profiles.db")));
    Store.save(full_profile(Folder.path()));
    NGOProfileScreen Screen(Store);
    Screen.resize(1280, 800);
    Screen.show();
    QApplication::processEvents();
    for (auto _ : State) {
        NGOProfileScreenProbe::persist_and_refresh(Screen);
        QApplication::processEvents();
        Screen.repaint();
    }
    State.counters["team"] = static_cast<double>(NGOProfileScreenProbe::profile(Screen).TeamMembers.size());
    State.counters["photos"] = static_cast<double>(NGOProfileScreenProbe::profile(Screen).GalleryPhotos.size());
    State.counters["certificates"] =
        static_cast<double>(NGOProfileScreenProbe::profile(Screen).LegalCertificates.size());
}
BENCHMARK(BM_ProfileSaveAndRefresh)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int Argc, char** Argv) {
    return run_benchmarks<QApplication>(Argc, Argv, BenchHome::Private);
}
