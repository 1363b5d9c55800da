#pragma once

// A Word table's cells laid on its layout grid.

#include <QList>

#include "services/package/docx_package.h"

struct _xmlNode;

// The most grid columns a Word table can have.
inline constexpr int MAX_TABLE_GRID_COLUMNS = 63;

// A table wider than MAX_TABLE_GRID_COLUMNS: its grid lists more columns, or one of its rows
// holds more cells, than Word lets a table have. The message is a sentence of its own.
class DocxTableTooWideError : public DocxPackageError {
public:
    using DocxPackageError::DocxPackageError;
};

// The most places a table's grid may hold by default: 63 columns of 32,767 rows, a table of
// some 16 MB of entries, longer than any document a person reads.
inline constexpr qsizetype MAX_TABLE_GRID_PLACES = qsizetype{MAX_TABLE_GRID_COLUMNS} * 32767;

// A table whose grid holds more places than its reader takes: its reading stops there, so a
// small file of long rows of wide spans never fills the memory. The message is a sentence.
class DocxTableTooLongError : public DocxPackageError {
public:
    using DocxPackageError::DocxPackageError;
};

// The w:tc cells of each w:tr row of a w:tbl, one entry per grid column the row covers: a
// cell spanning n columns (w:gridSpan) comes n times; a cell continuing a vertical merge
// (w:vMerge without the value "restart") comes as the cell above that starts the merge; the
// columns a row leaves out before its first cell or after its last (w:gridBefore,
// w:gridAfter) give no entry. Rows and cells wrapped in content controls (w:sdt) or custom
// XML, at any depth, stand where the wrapper stands.
//
// What a row claims is held to the table's grid: its w:tblGrid columns, or
// MAX_TABLE_GRID_COLUMNS when it lists none. A span or a w:gridBefore reaches no further
// than the grid's last column, and a cell that starts past it still comes once, so no word
// is lost and a row gives at most one entry per cell beyond the grid. A grid or a row wider
// than MAX_TABLE_GRID_COLUMNS is refused with DocxTableTooWideError, and a table of more than
// MaxPlaces entries in all with DocxTableTooLongError, once the entry past it is met.
QList<QList<_xmlNode*>> docx_table_grid(_xmlNode* Table, qsizetype MaxPlaces = MAX_TABLE_GRID_PLACES);
