#include "services/import/pdf/pdf_outline_levels.h"

#include <algorithm>

#include "services/import/base/proposal_import_patterns.h"
#include "services/import/base/word_count.h"
#include "utils/text_utils.h"

namespace {

// A bookmark may be missing from the text (a heading drawn as a picture): the next one is
// looked for this far ahead.
constexpr qsizetype OUTLINE_LOOKAHEAD = 3;

// Text compared the way a reader shows a bookmark: white space closed up, case folded,
// zero-width spaces gone.
QString comparable(const QString& Text) {
    return fold_case(QString(Text).remove(QChar(0x200B)).simplified());
}

}  // namespace

namespace proposal_import {

bool _levels_from_outline(QList<Block>& Blocks, const QList<PdfOutlineEntry>& Outline) {
    QList<QString> Titles;
    for (const PdfOutlineEntry& Entry : Outline) {
        Titles.append(comparable(Entry.Title));
    }
    // (block, bookmark) for each heading met in the bookmarks' order.
    QList<std::pair<qsizetype, qsizetype>> Met;
    qsizetype Next = 0;
    for (qsizetype Index = 0; Index < Blocks.size() && Next < Titles.size(); ++Index) {
        const Block& Item = Blocks.at(Index);
        const bool MayHead = Item.Kind == u"heading" ||
                             (Item.Kind == u"paragraph" && whitespace_word_count(Item.PlainText) <= HEADING_MAX_WORDS);
        if (!MayHead) {
            continue;
        }
        const QString Text = comparable(Item.PlainText);
        for (qsizetype Ahead = Next; Ahead < std::min(Titles.size(), Next + OUTLINE_LOOKAHEAD + 1); ++Ahead) {
            // A Contents entry names the heading too, on a page of its own.
            const int Page = Outline.at(Ahead).PageIndex;
            if (!Text.isEmpty() && Titles.at(Ahead) == Text && (Page < 0 || Item.SourcePage == Page + 1)) {
                Met.append({Index, Ahead});
                Next = Ahead + 1;
                break;
            }
        }
    }
    if (Met.isEmpty() || 2 * Met.size() < Titles.size()) {
        return false;
    }
    for (const auto& [Index, Entry] : Met) {
        Block& Item = Blocks[Index];
        Item.Kind = QStringLiteral("heading");
        Item.Level = std::clamp(Outline.at(Entry).Level, 1, 6);
    }
    return true;
}

}  // namespace proposal_import
