#include "services/document/document_anchors.h"

#include <QTextBlock>
#include <QTextDocument>

#include "services/import/import_document_builder.h"

QStringList block_anchor_names(const QTextBlock& Block) {
    QStringList Names;
    for (auto Iterator = Block.begin(); !Iterator.atEnd(); ++Iterator) {
        const QTextFragment Fragment = Iterator.fragment();
        if (Fragment.isValid()) {
            Names.append(Fragment.charFormat().anchorNames());
        }
    }
    return Names;
}

QList<std::pair<QString, std::pair<int, int>>> section_ranges(const QTextDocument& Document) {
    QList<std::pair<int, QString>> Starts;
    for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next()) {
        for (const QString& Name : block_anchor_names(Block)) {
            if (Name.startsWith(SECTION_ANCHOR_PREFIX)) {
                Starts.append({Block.blockNumber(), Name.mid(SECTION_ANCHOR_PREFIX.size())});
                break;
            }
        }
    }
    const int Last = Document.blockCount() - 1;
    QList<std::pair<QString, std::pair<int, int>>> Ranges;
    for (qsizetype Index = 0; Index < Starts.size(); ++Index) {
        const int Start = Starts[Index].first;
        const int End = Index + 1 < Starts.size() ? Starts[Index + 1].first - 1 : Last;
        const std::pair<int, int> Range{Start, std::max(Start, End)};
        auto Existing = std::find_if(Ranges.begin(), Ranges.end(),
                                     [&](const auto& Entry) { return Entry.first == Starts[Index].second; });
        if (Existing != Ranges.end()) {
            Existing->second = Range;
        } else {
            Ranges.append({Starts[Index].second, Range});
        }
    }
    return Ranges;
}
