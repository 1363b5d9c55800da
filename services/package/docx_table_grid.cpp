#include "services/package/docx_table_grid.h"

#include <libxml/tree.h>
#include <QHash>
#include <algorithm>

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

int grid_value(xmlNode* Properties, const char* Name) {
    return std::max(0, w_value(Properties, Name, "0").toInt());
}

}  // namespace

QList<QList<_xmlNode*>> docx_table_grid(_xmlNode* Table) {
    QList<QList<xmlNode*>> Rows;
    // The cell each grid column showed in the row above, for merges that continue.
    QHash<int, xmlNode*> Above;
    for (xmlNode* Row = Table ? Table->children : nullptr; Row != nullptr; Row = Row->next) {
        if (!is_w(Row, "tr")) {
            continue;
        }
        QList<xmlNode*> Cells;
        int Column = grid_value(w_child(Row, "trPr"), "gridBefore");
        for (xmlNode* Cell = Row->children; Cell != nullptr; Cell = Cell->next) {
            if (!is_w(Cell, "tc")) {
                continue;
            }
            xmlNode* Properties = w_child(Cell, "tcPr");
            const int Span = std::max(1, grid_value(Properties, "gridSpan"));
            xmlNode* Shown = Cell;
            if (w_child(Properties, "vMerge") != nullptr && w_value(Properties, "vMerge", "") != "restart") {
                Shown = Above.value(Column, Cell);
            }
            for (int Index = 0; Index < Span; ++Index) {
                Above[Column + Index] = Shown;
                Cells.append(Shown);
            }
            Column += Span;
        }
        Rows.append(Cells);
    }
    return Rows;
}
