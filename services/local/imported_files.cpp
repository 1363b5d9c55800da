/*
 * Deletes import copies and saved font faces that no proposal refers to any more. The repository
 * overloads collect the proposals' texts through one shared reader; the overload that takes plain
 * lists then clears the faces and after them the copies in the sources folder.
 */
#include "services/local/imported_files.h"

#include <QDir>
#include <QFile>
#include <algorithm>

#include "platform/imported_fonts.h"
#include "services/donor_export/donor_template_exporter.h"

namespace {

// Either list may be null when the caller has no use for that text; the other is still filled.
void read_names(const ProposalRepository& Proposals, QStringList* Plans, QStringList* Contents) {
    for (const Proposal& Item : Proposals.list_all()) {
        if (Plans != nullptr) {
            Plans->append(Item.ImportPlanJson);
        }
        if (Contents != nullptr) {
            Contents->append(Item.ContentHtml);
        }
    }
}

}  // namespace

int remove_unused_imported_files(const QStringList& Plans, const QStringList& Contents) {
    int Removed = remove_unused_saved_fonts(Contents);
    const QDir Sources(sources_dir());
    if (!Sources.exists()) {
        return Removed;
    }
    for (const QString& Name : Sources.entryList(QDir::Files | QDir::Hidden)) {
        // A plan stores the copy's bare name as a JSON text.
        const QString Quoted = u'"' + Name + u'"';
        // The quotes make this a whole-name match: a plan holding "12-a.pdf" does not keep a file
        // called "a.pdf".
        const bool IsUsed =
            std::any_of(Plans.cbegin(), Plans.cend(), [&Quoted](const QString& Plan) { return Plan.contains(Quoted); });
        // A file that cannot be removed is left out of the count, and a later call tries it again.
        if (!IsUsed && QFile::remove(Sources.filePath(Name))) {
            ++Removed;
        }
    }
    return Removed;
}

int remove_unused_imported_files(const ProposalRepository& Proposals) {
    QStringList Plans;
    QStringList Contents;
    read_names(Proposals, &Plans, &Contents);
    return remove_unused_imported_files(Plans, Contents);
}

int remove_unused_imported_fonts(const ProposalRepository& Proposals) {
    if (QDir(fonts_dir()).isEmpty()) {
        return 0;
    }
    QStringList Contents;
    read_names(Proposals, nullptr, &Contents);
    return remove_unused_saved_fonts(Contents);
}
