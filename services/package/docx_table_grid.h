#pragma once

// A Word table's cells laid on its layout grid.

#include <QList>

struct _xmlNode;

// The w:tc cells of each w:tr row of a w:tbl, one entry per grid column the row covers: a
// cell spanning n columns (w:gridSpan) comes n times; a cell continuing a vertical merge
// (w:vMerge without the value "restart") comes as the cell above that starts the merge; the
// columns a row leaves out before its first cell or after its last (w:gridBefore,
// w:gridAfter) give no entry. Rows and cells wrapped in content controls are not read.
QList<QList<_xmlNode*>> docx_table_grid(_xmlNode* Table);
