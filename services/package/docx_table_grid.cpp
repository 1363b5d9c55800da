#include "services/package/docx_table_grid.h"

#include <libxml/tree.h>
#include <QLocale>
#include <algorithm>
#include <array>
#include <limits>

#include "services/package/docx_package.h"

namespace {

bool is_w(const xmlNode* Node, const char* Name) {
    return Node != nullptr && Node->type == XML_ELEMENT_NODE && Node->ns != nullptr &&
           xmlStrcmp(Node->ns->href, BAD_CAST W_NS) == 0 && xmlStrcmp(Node->name, BAD_CAST Name) == 0;
}

xmlNode* w_child(xmlNode* Parent, const char* Name) {
    for (xmlNode* Child = Parent ? Parent->children : nullptr; Child != nullptr; Child = Child->next) {
        if (is_w(Child, Name)) {
            return Child;
        }
    }
    return nullptr;
}

// The w:val of Properties' child Name; Fallback when it has no such child or value.
QByteArray w_value(xmlNode* Properties, const char* Name, const QByteArray& Fallback) {
    xmlNode* Element = w_child(Properties, Name);
    xmlChar* Value = Element ? xmlGetNsProp(Element, BAD_CAST "val", BAD_CAST W_NS) : nullptr;
    if (Value == nullptr) {
        return Element ? QByteArray() : Fallback;
    }
    const QByteArray Text(reinterpret_cast<const char*>(Value));
    xmlFree(Value);
    return Text;
}

// The grid columns a property claims: 0 for none and for a value that is no whole number or
// below 0; a number too large for an int (or for any count at all) is held at INT_MAX, so
// what is added to it later is bounded by the grid, never wrapped.
int grid_value(xmlNode* Properties, const char* Name) {
    const QByteArray Text = w_value(Properties, Name, "0").trimmed();
    bool IsNumber = false;
    const qlonglong Value = Text.toLongLong(&IsNumber);
    if (IsNumber) {
        return static_cast<int>(std::clamp<qlonglong>(Value, 0, std::numeric_limits<int>::max()));
    }
    const qsizetype Sign = Text.startsWith('+') ? 1 : 0;
    const bool IsDigits = Text.size() > Sign && std::all_of(Text.begin() + Sign, Text.end(), [](char Character) {
                              return Character >= '0' && Character <= '9';
                          });
    return IsDigits ? std::numeric_limits<int>::max() : 0;
}

[[noreturn]] void refuse_width() {
    throw DocxTableTooWideError(
        QStringLiteral("A table in this document is wider than the %1 columns a Word table can have.")
            .arg(MAX_TABLE_GRID_COLUMNS));
}

// The w:gridCol columns of the table's w:tblGrid; 0 when it lists none.
int listed_columns(xmlNode* Table) {
    int Count = 0;
    xmlNode* Grid = w_child(Table, "tblGrid");
    for (xmlNode* Column = Grid ? Grid->children : nullptr; Column != nullptr; Column = Column->next) {
        if (is_w(Column, "gridCol") && ++Count > MAX_TABLE_GRID_COLUMNS) {
            refuse_width();
        }
    }
    return Count;
}

// The w:Name children of Parent in document order, with those inside content controls
// (w:sdt, its w:sdtContent) and custom XML wrapped around them at any depth.
void wrapped_children(xmlNode* Parent, const char* Name, QList<xmlNode*>& Found) {
    for (xmlNode* Child = Parent ? Parent->children : nullptr; Child != nullptr; Child = Child->next) {
        if (is_w(Child, Name)) {
            Found.append(Child);
        } else if (is_w(Child, "sdt")) {
            wrapped_children(w_child(Child, "sdtContent"), Name, Found);
        } else if (is_w(Child, "customXml")) {
            wrapped_children(Child, Name, Found);
        }
    }
}

QList<xmlNode*> wrapped_children(xmlNode* Parent, const char* Name) {
    QList<xmlNode*> Found;
    wrapped_children(Parent, Name, Found);
    return Found;
}

}  // namespace

QList<QList<_xmlNode*>> docx_table_grid(_xmlNode* Table, qsizetype MaxPlaces) {
    QList<QList<xmlNode*>> Rows;
    qsizetype Places = 0;
    const int Listed = listed_columns(Table);
    const int Width = Listed > 0 ? Listed : MAX_TABLE_GRID_COLUMNS;
    // The cell each grid column showed in the row above, for merges that continue.
    std::array<xmlNode*, MAX_TABLE_GRID_COLUMNS> Above{};
    for (xmlNode* Row : wrapped_children(Table, "tr")) {
        QList<xmlNode*> Cells;
        // A row may start late, but its first cell still stands on the grid.
        int Column = std::min(grid_value(w_child(Row, "trPr"), "gridBefore"), Width - 1);
        for (xmlNode* Cell : wrapped_children(Row, "tc")) {
            xmlNode* Properties = w_child(Cell, "tcPr");
            // A span ends at the grid's last column; a cell past it takes one column.
            const int Span = std::clamp(grid_value(Properties, "gridSpan"), 1, std::max(1, Width - Column));
            if (Column + Span > MAX_TABLE_GRID_COLUMNS) {
                refuse_width();
            }
            Places += Span;
            if (Places > MaxPlaces) {
                throw DocxTableTooLongError(
                    QStringLiteral("A table in this document has more than %1 cells, far more than a document holds.")
                        .arg(QLocale(QLocale::English).toString(MaxPlaces)));
            }
            xmlNode* Shown = Cell;
            if (w_child(Properties, "vMerge") != nullptr && w_value(Properties, "vMerge", "") != "restart") {
                Shown = Above[static_cast<size_t>(Column)] != nullptr ? Above[static_cast<size_t>(Column)] : Cell;
            }
            for (int Index = 0; Index < Span; ++Index) {
                Above[static_cast<size_t>(Column + Index)] = Shown;
                Cells.append(Shown);
            }
            Column += Span;
        }
        Rows.append(Cells);
    }
    return Rows;
}
