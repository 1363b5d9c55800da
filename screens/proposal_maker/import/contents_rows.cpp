/*
 * Names the anchor prefix of Contents rows and reads a document's formats for it in advance.
 */
#include "screens/proposal_maker/import/contents_rows.h"

#include "services/document/document_anchors.h"
#include "services/document/slot_anchors.h"

const QStringList& contents_row_prefixes() {
    static const QStringList PREFIXES{TOC_ANCHOR_PREFIX};
    return PREFIXES;
}

void read_contents_formats_ahead(const QTextDocument& Document) {
    // Built only for its constructor's reads.
    const AnchorPrefixFormats Ahead(Document, contents_row_prefixes());
}
