// Bytes as a donor's PDF form, filled as an export fills it: the fields the import lists
// from the file, each given an answer (some longer than the field allows), written into a
// full copy and read back. A form that cannot be filled gives the fill's own error or its
// problems; nothing may crash, hang or leak. The proposal's side (its plan, its answers)
// is fixed here: only the donor's file comes from outside.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "services/donor_export/donor_template_exporter.h"
#include "services/import/pdf/pdf_form_fields.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    static QTemporaryDir Folder;
    const QString Source = QDir(Folder.path()).filePath(QStringLiteral("form.pdf"));
    const QString Output = QDir(Folder.path()).filePath(QStringLiteral("filled.pdf"));
    {
        QFile File(Source);
        if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            return 0;
        }
        File.write(reinterpret_cast<const char*>(Data), static_cast<qint64>(Size));
    }
    // The fields as the import lists them, every other one with the organisation's value.
    QStringList Records;
    int Index = 0;
    for (const FormField& Field : read_pdf_form_fields(Source)) {
        JsonValue Record = JsonValue::object();
        Record.insert(QStringLiteral("Kind"), Field.Kind);
        Record.insert(QStringLiteral("Name"), Field.Name);
        Record.insert(QStringLiteral("Label"), Field.Label);
        Record.insert(QStringLiteral("MaxLength"), Field.MaxLength);
        if (Index++ % 2 == 0) {
            Record.insert(QStringLiteral("Fill"), QStringLiteral("Asha Rural Development Trust, India 2027"));
        }
        Records.append(write_json(Record, JsonStyle::Compact));
    }
    Proposal Item;
    Item.ImportPlanJson = QStringLiteral(R"({"kind": "template", "form_fields": [%1], "items": [)"
                                         R"({"source_id": "s1", "heading": "Summary of the project"}]})")
                              .arg(Records.join(u','));
    try {
        fill_pdf_form(Source, Output, Item);
    } catch (const AppError&) {
        // A form the fill refuses, in its own words.
    }
    QFile::remove(Output);
    return 0;
}
