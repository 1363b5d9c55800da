#pragma once

// The last steps of reading a document into blocks: typed list markers come off list
// items, words are counted, and the finished blocks become the import result with its
// headings, recognised standard sections and counts. Pure functions.

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

#include "services/import/base/proposal_import_records.h"

namespace proposal_import {

// What a reader found around the body: running header and footer, the page-number switch,
// page margins and (PDF) the embedded faces. A field left unset keeps the result's default.
struct ResultFurniture {
    std::optional<QString> HeaderText{};
    std::optional<QString> FooterText{};
    std::optional<bool> ShowPageNumbers{};
    std::optional<double> MarginTopCm{};
    std::optional<double> MarginBottomCm{};
    std::optional<double> MarginLeftCm{};
    std::optional<double> MarginRightCm{};
    std::optional<QMap<QString, QString>> EmbeddedFontFamilies{};
    std::optional<QMap<QString, QString>> EmbeddedFontSamples{};
};

// Copies of the runs of one list item without the bullet or number the writer typed
// before its words; copies left empty are dropped. Without a typed marker the copies come
// back as they are (empty runs included). The runs given are not changed.
QList<Run> _strip_list_marker(const QList<Run>& Runs);

// Stretches between white space: the cells of a table (each tag read as a space), the
// plain text of every other block.
int _count_words(const QList<Block>& Blocks);

// The import result of the final blocks: their HTML, heading texts, recognised standard
// section names (sections first, then sub-sections, each once), paragraph, table (contents
// lists not counted), picture, word and source-page counts, the warnings and the
// furniture. FilePath gives SourceFileName. The blocks are kept unchanged.
ImportedProposal _build_result(const QList<Block>& Blocks, const QString& Title, const QString& FilePath,
                               const QStringList& Warnings, const ResultFurniture& Furniture = {});

}  // namespace proposal_import
