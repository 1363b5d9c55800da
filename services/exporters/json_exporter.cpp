#include "services/exporters/json_exporter.h"

#include <QTextDocument>

#include "models/proposal.h"
#include "services/document/proposal_document.h"
#include "services/exporters/export_file.h"
#include "utils/json_text.h"

namespace {

bool is_json_word_space(char32_t C) {
    return (C >= 0x09 && C <= 0x0D) || (C >= 0x1C && C <= 0x20) || C == 0x85 || C == 0xA0 || C == 0x1680 ||
           (C >= 0x2000 && C <= 0x200A) || C == 0x2028 || C == 0x2029 || C == 0x202F || C == 0x205F || C == 0x3000;
}

// The record's texts are never absent (empty by default), so each is written as a text,
// a null QString as the empty text.
JsonValue text_of(const QString& Text) {
    return JsonValue(Text.isNull() ? QStringLiteral("") : Text);
}

}  // namespace

int json_word_count(const QString& Text) {
    int Count = 0;
    bool InWord = false;
    for (const char32_t C : Text.toUcs4()) {
        if (is_json_word_space(C)) {
            InWord = false;
        } else if (!InWord) {
            InWord = true;
            ++Count;
        }
    }
    return Count;
}

JsonExporter::JsonExporter()
    : BaseExporter({QStringLiteral("json"), QStringLiteral("JSON"), QStringLiteral(".json"),
                    QStringLiteral("JSON Files (*.json)"), QStringLiteral("API integration")}) {}

void JsonExporter::export_proposal(const Proposal& Record, const QString& FilePath) {
    const std::unique_ptr<QTextDocument> Document = build_document(Record);
    JsonValue Content = JsonValue::array();
    for (const DocumentBlock& Block : walk_document_blocks(*Document)) {
        JsonValue Item = JsonValue::object();
        if (Block.Kind == QLatin1String("table")) {
            Item.insert(QStringLiteral("type"), QStringLiteral("table"));
            JsonValue Rows = JsonValue::array();
            for (const QStringList& Row : Block.TableRows) {
                JsonValue Cells = JsonValue::array();
                for (const QString& Cell : Row) Cells.append(Cell);
                Rows.append(Cells);
            }
            Item.insert(QStringLiteral("rows"), Rows);
        } else {
            Item.insert(QStringLiteral("type"), Block.Kind);
            Item.insert(QStringLiteral("heading_level"), Block.HeadingLevel);
            Item.insert(QStringLiteral("text"), Block.Text);
        }
        Content.append(Item);
    }
    JsonValue Root = JsonValue::object();
    Root.insert(QStringLiteral("title"), text_of(Record.Title));
    Root.insert(QStringLiteral("donor_name"), text_of(Record.DonorName));
    Root.insert(QStringLiteral("status"), text_of(Record.Status));
    Root.insert(QStringLiteral("theme"), text_of(Record.ThemeName));
    Root.insert(QStringLiteral("word_count"), json_word_count(Document->toPlainText()));
    Root.insert(QStringLiteral("content"), Content);
    write_export_file(FilePath, write_json(Root, JsonStyle::Cache).toUtf8());
}
