#pragma once

// The look an empty table cell gives what is typed into it. A stored document keeps no
// format for an empty paragraph (Qt's HTML writer drops it), so an empty cell of a reopened
// proposal would give typed text the document's default type beside labels in the form's
// own; the cell takes the look of the text in its row instead, else of its column, else of
// the table.

#include <QTextDocument>

// Gives each empty cell of every table in Document the font family, size and colour of the
// first text of its row, else its column, else its table, as the format of its paragraph
// mark (what a caret in the cell types with). Cells already in that look, and tables
// without text, are left alone. The number of cells changed.
int give_empty_cells_their_rows_look(QTextDocument& Document);
