#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QUuid>
#include <algorithm>
#include <exception>
#include <future>
#include <vector>

#include "models/proposal.h"
#include "platform/app_paths.h"
#include "services/visuals/png_writer.h"
#include "services/visuals/visual_drawing.h"
#include "utils/json_text.h"
#include "utils/save_file.h"

VisualWriteError::VisualWriteError(const QString& Path) : VisualError(QStringLiteral("Could not write ") + Path) {}

namespace {

QString _fresh_id() {
    return QUuid::createUuid().toString(QUuid::Id128).left(12);
}

// The sidecar's JSON, or nothing when it is missing, unreadable or not JSON.
std::optional<JsonValue> _read_sidecar(const QString& Path) {
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    try {
        return parse_json_utf8(File.readAll());
    } catch (const JsonParseError&) {
        return std::nullopt;
    }
}

void _save(const QString& Path, const QByteArray& Bytes) {
    QSaveFile File(Path);
    if (Bytes.isEmpty() || !File.open(QIODevice::WriteOnly) || !write_and_commit(File, Bytes)) {
        throw VisualWriteError(Path);
    }
}

}  // namespace

VisualStore::VisualStore(QString Directory) : _directory(std::move(Directory)) {}

QString VisualStore::_default_directory() {
    return data_subdir(VISUALS_SUBDIR);
}

QString VisualStore::directory() const {
    if (_directory.isEmpty()) {
        _directory = _default_directory();
    }
    if (!QDir().mkpath(_directory)) {
        throw VisualWriteError(_directory);
    }
    return _directory;
}

QString VisualStore::image_path(const QString& VisualId, int Revision) const {
    return QDir(directory()).filePath(QStringLiteral("tmv-%1-%2.png").arg(VisualId).arg(Revision));
}

QString VisualStore::sidecar_path(const QString& VisualId) const {
    return QDir(directory()).filePath(QStringLiteral("tmv-%1.json").arg(VisualId));
}

int VisualStore::_next_revision(const QString& VisualId) const {
    int Next = 1;
    try {
        if (const auto Sidecar = _read_sidecar(sidecar_path(VisualId))) {
            const JsonValue Revision = Sidecar->value(QStringLiteral("Revision"));
            if (Revision.is_number()) {
                Next = static_cast<int>(Revision.to_int()) + 1;
            } else if (Revision.is_string()) {
                bool IsNumber = false;
                const int Stored = Revision.to_string().trimmed().toInt(&IsNumber);
                Next = IsNumber ? Stored + 1 : 1;
            }
        }
        // A picture already on disk is never written over, even when its record was lost.
        Next = std::max(Next, 1);
        while (QFileInfo::exists(image_path(VisualId, Next))) {
            ++Next;
        }
    } catch (const VisualWriteError&) {
        return 1;
    }
    return Next;
}

std::optional<VisualSpec> VisualStore::load(const QString& VisualId) const {
    try {
        const auto Sidecar = _read_sidecar(sidecar_path(VisualId));
        if (!Sidecar || !Sidecar->is_object()) {
            return std::nullopt;
        }
        const JsonValue* Spec = Sidecar->find(QStringLiteral("Spec"));
        return VisualSpec::from_dict(Spec == nullptr ? JsonValue::object() : *Spec);
    } catch (const VisualError&) {
        // No folder, or a record of another shape: the visual has no readable data.
        return std::nullopt;
    }
}

void VisualStore::_write(const QString& VisualId, int Revision, const QByteArray& Png, const VisualSpec& Spec,
                         const ThemeDefinition& Theme) const {
    _save(image_path(VisualId, Revision), Png);
    JsonValue Sidecar = JsonValue::object();
    Sidecar.insert(QStringLiteral("VisualId"), VisualId);
    Sidecar.insert(QStringLiteral("Revision"), Revision);
    Sidecar.insert(QStringLiteral("Theme"), Theme.Name);
    Sidecar.insert(QStringLiteral("Spec"), Spec.to_dict());
    _save(sidecar_path(VisualId), write_json(Sidecar, JsonStyle::Sidecar).toUtf8());
}

std::pair<QString, QString> VisualStore::render(const VisualSpec& Spec, const ThemeDefinition& Theme,
                                                const QString& VisualId) const {
    const QString Id = VisualId.isEmpty() ? _fresh_id() : VisualId;
    const int Revision = _next_revision(Id);
    const QString Path = image_path(Id, Revision);
    _write(Id, Revision, encode_png(render_image(Spec, Theme)), Spec, Theme);
    return {Id, Path};
}

QList<std::optional<std::pair<QString, QString>>> VisualStore::render_all(const QList<RenderRequest>& Requests,
                                                                          const ThemeDefinition& Theme) const {
    // Ids and revisions are handed out here, in request order, as render() one after the
    // other would give them (a visual placed twice takes two revisions); drawing, encoding
    // and writing then run side by side, since each request has files of its own. A
    // visual's record is written by its last request alone, naming the last revision.
    QList<QString> Ids;
    QList<int> Revisions;
    QHash<QString, qsizetype> LastRequestOf;
    for (qsizetype Index = 0; Index < Requests.size(); ++Index) {
        const QString Id = Requests[Index].VisualId.isEmpty() ? _fresh_id() : Requests[Index].VisualId;
        int Revision = _next_revision(Id);
        if (const auto Earlier = LastRequestOf.constFind(Id); Earlier != LastRequestOf.cend()) {
            Revision = std::max(Revision, Revisions[*Earlier] + 1);
        }
        Ids.append(Id);
        Revisions.append(Revision);
        LastRequestOf.insert(Id, Index);
    }
    // The folder is made before the tasks share it.
    directory();
    std::vector<std::future<bool>> Tasks;
    for (qsizetype Index = 0; Index < Requests.size(); ++Index) {
        const bool WritesRecord = LastRequestOf.value(Ids[Index]) == Index;
        Tasks.push_back(
            std::async(std::launch::async, [this, &Requests, &Ids, &Revisions, &Theme, Index, WritesRecord] {
                QImage Picture;
                try {
                    Picture = render_image(Requests[Index].Spec, Theme);
                } catch (const VisualError&) {
                    return false;
                }
                const QByteArray Png = encode_png(Picture);
                if (WritesRecord) {
                    _write(Ids[Index], Revisions[Index], Png, Requests[Index].Spec, Theme);
                } else {
                    _save(image_path(Ids[Index], Revisions[Index]), Png);
                }
                return true;
            }));
    }
    QList<std::optional<std::pair<QString, QString>>> Written;
    std::exception_ptr Failure;
    for (qsizetype Index = 0; Index < Requests.size(); ++Index) {
        try {
            Written.append(
                Tasks[static_cast<std::size_t>(Index)].get()
                    ? std::make_optional(std::make_pair(Ids[Index], image_path(Ids[Index], Revisions[Index])))
                    : std::nullopt);
        } catch (...) {
            // Every task ends before the failure is passed on: none outlives the requests.
            Written.append(std::nullopt);
            if (!Failure) {
                Failure = std::current_exception();
            }
        }
    }
    if (Failure) {
        std::rethrow_exception(Failure);
    }
    return Written;
}
