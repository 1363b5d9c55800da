#pragma once

// Reading a Word document's body in its own order.

#include <QList>
#include <utility>

struct _xmlNode;

namespace proposal_import {

// The child elements of a w:body in document order, each with whether it stood inside a
// block-level content control: a w:sdt child is replaced by the elements of its
// w:sdtContent (one level only; a control without content gives nothing).
QList<std::pair<_xmlNode*, bool>> _docx_body_children(_xmlNode* Body);

}  // namespace proposal_import
