#pragma once

#include <QString>
#include <QStringView>
#include <functional>

// How many characters of a long document's body are read at a time.
inline constexpr qsizetype HTML_BODY_SLICE_CHARACTERS = 64 * 1024;

// A run of whole top-level blocks of an HTML body: the head and the body's own opening
// (Head), the blocks, and the closings (empty after the last run). A text not cut is one
// run whose Blocks are the whole text.
struct HtmlBodySlice {
    QStringView Head;
    QStringView Blocks;
    QStringView Closing;
    // The first run (the head's own text comes first in the whole text only here).
    bool IsFirst = true;
};

// The body of Html cut into runs of whole top-level blocks of about SliceCharacters each,
// in order. Cuts fall only where a top-level block element that holds text, a picture or a
// break closes, so no word and no list or table is cut in two, and no run ends with an empty
// paragraph (which Qt's reader folds into the block after it); a page written as one root
// table (a page with margins of its own) is cut inside its one cell. HTML whose top level
// never closes (no body, or end tags left out), or no longer than SliceCharacters, is one run.
void for_each_html_body_slice(const QString& Html, qsizetype SliceCharacters,
                              const std::function<void(const HtmlBodySlice&)>& Take);

// Slice as a document of its own: its head, Opening, its blocks and its closings.
QString html_slice_document(const HtmlBodySlice& Slice, QStringView Opening = {});
