#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QTemporaryDir>

#include "models/proposal.h"
#include "services/donor_export/donor_template_exporter.h"
#include "services/donor_export/exporters.h"
#include "services/exporters/base.h"
#include "services/exporters/export_factory.h"

namespace {

// Sets the process's umask for one scope.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t Mask) : _previous(::umask(Mask)) {}
    ~ScopedUmask() { ::umask(_previous); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t _previous;
};

// The file's permission bits in octal, as ls would show them ("644").
QString file_mode(const QString& Path) {
    struct stat Info {};
    if (::stat(QFile::encodeName(Path).constData(), &Info) != 0) {
        return QStringLiteral("(missing)");
    }
    return QString::number(Info.st_mode & 07777, 8);
}

}  // namespace

// An export is shared like any file the user saves: 0666 less the umask, whether the file
// is new or replaces an earlier one, in every format (the page formats are written under a
// temporary name first, which is owner-only).
TEST(ExportPermissions, EveryFormatFollowsTheUmask) {
    register_exporters();
    Proposal Record;
    Record.Title = QStringLiteral("Clean Water");
    Record.ContentHtml = QStringLiteral("<html><body><h1>Summary</h1><p>We bring water.</p></body></html>");
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    ASSERT_TRUE(ExportFactory::available_formats().contains(QStringLiteral("pdf")));

    const struct {
        mode_t Umask;
        QString Expected;
    } Masks[] = {{022, QStringLiteral("644")}, {027, QStringLiteral("640")}};
    for (const auto& Mask : Masks) {
        const ScopedUmask Scope(Mask.Umask);
        for (const QString& Key : ExportFactory::available_formats()) {
            if (DONOR_TEMPLATE_FORMATS.contains(Key)) {
                continue;  // they need a donor's file; their page formats share the writers below
            }
            const std::unique_ptr<BaseExporter> Exporter = ExportFactory::create(Key);
            const QString Fresh = Folder.filePath(QStringLiteral("fresh_%1_%2").arg(Mask.Umask).arg(Key));
            Exporter->export_proposal(Record, Fresh);
            EXPECT_EQ(file_mode(Fresh), Mask.Expected) << Key.toStdString() << " umask " << std::oct << Mask.Umask;

            // Over an earlier owner-only file of that name.
            const QString Earlier = Folder.filePath(QStringLiteral("earlier_%1_%2").arg(Mask.Umask).arg(Key));
            QFile Old(Earlier);
            ASSERT_TRUE(Old.open(QIODevice::WriteOnly));
            Old.close();
            ASSERT_TRUE(QFile::setPermissions(Earlier, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
            Exporter->export_proposal(Record, Earlier);
            EXPECT_EQ(file_mode(Earlier), Mask.Expected)
                << Key.toStdString() << " over an earlier file, umask " << std::oct << Mask.Umask;
        }
    }
}
