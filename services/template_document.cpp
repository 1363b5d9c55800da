#include "services/template_document.h"

#include <QTextDocument>

#include "utils/text_utils.h"

namespace {

bool has_contents_anchor(const QTextBlock& Block) {
    for (auto It = Block.begin(); !It.atEnd(); ++It) {
        const QTextFragment Fragment = It.fragment();
        if (!Fragment.isValid()) {
            continue;
        }
        const QStringList Names = Fragment.charFormat().anchorNames();
        if (std::any_of(Names.cbegin(), Names.cend(),
                        [](const QString& Name) { return Name.startsWith(CONTENTS_ANCHOR_PREFIX); })) {
            return true;
        }
    }
    return false;
}

}  // namespace

QList<std::pair<QTextBlock, QString>> _contents_rows(const QTextDocument& Document) {
    QList<std::pair<QTextBlock, QString>> Rows;
    for (QTextBlock Block = Document.firstBlock(); Block.isValid(); Block = Block.next()) {
        if (has_contents_anchor(Block)) {
            Rows.append({Block, trim_unicode(without_zero_width(Block.text()))});
        }
    }
    return Rows;
}
