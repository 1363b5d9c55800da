// Bytes as a donor's Word template, filled as an export fills it: the questions the plan
// names answered after their headings, label fields and empty cells filled, guidance taken
// out, the result written and read back. A template that cannot be filled gives the fill's
// own error or its problems; nothing may crash, hang or leak.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "services/donor_export/donor_template_exporter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    static QTemporaryDir Folder;
    const QString Source = QDir(Folder.path()).filePath(QStringLiteral("template.docx"));
    const QString Output = QDir(Folder.path()).filePath(QStringLiteral("filled.docx"));
    {
        QFile File(Source);
        if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            return 0;
        }
        File.write(reinterpret_cast<const char*>(Data), static_cast<qint64>(Size));
    }
    Proposal Item;
    Item.ImportPlanJson = QStringLiteral(
        R"({"kind": "template", "form_fields": [], "items": [)"
        R"({"source_id": "s1", "heading": "Summary of the project"}, {"source_id": "s2", "heading": "Budget"}]})");
    try {
        fill_docx_template(Source, Output, Item);
    } catch (const AppError&) {
        // A template the fill refuses, in its own or its reader's words.
    }
    QFile::remove(Output);
    return 0;
}
