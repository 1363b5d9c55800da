#pragma once

class QTextDocument;

// Counts Document's words as the page view keeps them, block by block, and notes the total on
// it: what a reading thread does to a document it builds for the page view, which then takes
// it in with its words counted. Touches no editor; the thread that owns Document.
void count_words_ahead(QTextDocument& Document);
