/*
 * Renames the local pictures of a text document, either to data URIs or to copies in a folder
 * beside the export. Both public functions pass a naming function to rename_pictures, which
 * collects the picture runs, asks for one name per distinct path and writes it into the image
 * formats. The document itself is changed, so a caller that needs the old names must pass a copy.
 */
#include "services/exporters/export_pictures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>
#include <functional>

#include "services/exporters/export_factory.h"
#include "services/exporters/export_file.h"

namespace {

// Position counts from the start of the document. Length can exceed 1, as neighbouring pictures
// with the same format form one fragment.
struct PictureRun {
    int Position = 0;
    int Length = 0;
    QString Path;
};

// The runs of pictures that name a local file, in document order.
QList<PictureRun> local_picture_runs(const QTextDocument& Document) {
    QList<PictureRun> Runs;
    for (QTextBlock Block = Document.firstBlock(); Block.isValid(); Block = Block.next()) {
        for (auto It = Block.begin(); !It.atEnd(); ++It) {
            const QTextFragment Fragment = It.fragment();
            if (!Fragment.isValid() || !Fragment.charFormat().isImageFormat()) {
                continue;
            }
            const QString Path = local_picture_path(Fragment.charFormat().toImageFormat().name());
            if (!Path.isEmpty()) {
                Runs.append({Fragment.position(), Fragment.length(), Path});
            }
        }
    }
    return Runs;
}

// Gives every local picture the name NewName(Path) makes; an empty name keeps the old one.
void rename_pictures(QTextDocument& Document, const std::function<QString(const QString&)>& NewName) {
    // Collected before any edit, because changing formats would disturb the block and fragment
    // iterators.
    const QList<PictureRun> Runs = local_picture_runs(Document);
    if (Runs.isEmpty()) {
        return;
    }
    // Empty answers are remembered too, so an unreadable file is tried once however often it
    // appears.
    QHash<QString, QString> Names;
    QTextCursor Cursor(&Document);
    Cursor.beginEditBlock();
    for (const PictureRun& Run : Runs) {
        auto Found = Names.find(Run.Path);
        if (Found == Names.end()) {
            Found = Names.insert(Run.Path, NewName(Run.Path));
        }
        if (Found->isEmpty()) {
            continue;
        }
        Cursor.setPosition(Run.Position);
        Cursor.setPosition(Run.Position + Run.Length, QTextCursor::KeepAnchor);
        // Starts from the picture's present format, so its width, height and other properties
        // survive the new name.
        QTextImageFormat Format = Cursor.charFormat().toImageFormat();
        Format.setName(*Found);
        // Same length, same positions: the later runs stay where they were found.
        Cursor.setCharFormat(Format);
    }
    Cursor.endEditBlock();
}

}  // namespace

QString local_picture_path(const QString& Name) {
    const QString Path = Name.startsWith(QLatin1String("file:")) ? QUrl(Name).toLocalFile() : Name;
    if (Path.isEmpty() || Path.startsWith(u':') || Path.startsWith(QLatin1String("data:"))) {
        return {};
    }
    // A folder fails the isFile test and so counts as no picture.
    const QFileInfo Info(Path);
    return Info.exists() && Info.isFile() ? Path : QString();
}

void embed_local_pictures(QTextDocument& Document) {
    rename_pictures(Document, [](const QString& Path) {
        QFile File(Path);
        if (!File.open(QIODevice::ReadOnly)) {
            return QString();
        }
        const QByteArray Bytes = File.readAll();
        // The type is judged from file name and content together; a PNG gives
        // "data:image/png;base64," and its bytes.
        const QString Type = QMimeDatabase().mimeTypeForFileNameAndData(Path, Bytes).name();
        return QStringLiteral("data:") + Type + QStringLiteral(";base64,") + QString::fromLatin1(Bytes.toBase64());
    });
}

// Only the last extension goes: "report.v2.html" gives "report.v2_files".
QString picture_folder_name(const QString& FilePath) {
    return QFileInfo(FilePath).completeBaseName() + QStringLiteral("_files");
}

void copy_local_pictures_beside(QTextDocument& Document, const QString& FilePath) {
    const QString FolderName = picture_folder_name(FilePath);
    const QDir Folder(QFileInfo(FilePath).absoluteDir().filePath(FolderName));
    int Count = 0;
    rename_pictures(Document, [&](const QString& Path) {
        // Checked here rather than up front, so the folder is made only once there is a picture to
        // name.
        if (!Folder.exists() && !QDir().mkpath(Folder.path())) {
            throw ExportError(QStringLiteral("Could not create the folder %1").arg(Folder.path()));
        }
        QFile Source(Path);
        if (!Source.open(QIODevice::ReadOnly)) {
            return QString();
        }
        QString Suffix = QFileInfo(Path).suffix().toLower();
        // Leaves ASCII letters and digits, which need no escaping in a link.
        Suffix.removeIf([](QChar Character) { return !Character.isLetterOrNumber() || Character.unicode() > 127; });
        // Numbered names keep equally named files from different folders apart: a/Logo.PNG and
        // b/logo.png become picture-1.png and picture-2.png. A file that cannot be opened returns
        // earlier and uses up no number.
        const QString Name =
            QStringLiteral("picture-") + QString::number(++Count) + (Suffix.isEmpty() ? QString() : u'.' + Suffix);
        write_export_file(Folder.filePath(Name), Source.readAll());
        return FolderName + u'/' + Name;
    });
}
