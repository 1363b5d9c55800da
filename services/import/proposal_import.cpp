/*
 * Lists a body's child elements, opening content controls on the way. The list borrows libxml2's
 * node pointers, so the tree must outlive it.
 */
#include "services/import/proposal_import.h"

#include <libxml/tree.h>

namespace {

// libxml2 keeps the prefix out of Node->name, so "sdt" matches w:sdt; the namespace itself is not
// compared.
bool has_local_name(const xmlNode* Node, const char* Name) {
    return Node->type == XML_ELEMENT_NODE && xmlStrcmp(Node->name, BAD_CAST Name) == 0;
}

}  // namespace

namespace proposal_import {

QList<std::pair<_xmlNode*, bool>> _docx_body_children(_xmlNode* Body) {
    QList<std::pair<_xmlNode*, bool>> Children;
    if (Body == nullptr) {
        return Children;
    }
    for (xmlNode* Child = Body->children; Child != nullptr; Child = Child->next) {
        if (Child->type != XML_ELEMENT_NODE) {
            continue;
        }
        if (!has_local_name(Child, "sdt")) {
            Children.append({Child, false});
            continue;
        }
        for (xmlNode* Part = Child->children; Part != nullptr; Part = Part->next) {
            if (has_local_name(Part, "sdtContent")) {
                // A control nested in here is listed as an element itself, flagged true, and not
                // opened.
                for (xmlNode* Inner = Part->children; Inner != nullptr; Inner = Inner->next) {
                    if (Inner->type == XML_ELEMENT_NODE) {
                        Children.append({Inner, true});
                    }
                }
                break;
            }
        }
    }
    return Children;
}

}  // namespace proposal_import
