/*
 * Walks one small Word body parsed in memory and checks which of its children come back, in what
 * order, and which are flagged as lying inside a block control.
 */
#include <gtest/gtest.h>
#include <libxml/tree.h>

#include "services/import/docx/proposal_import.h"
#include "services/package/docx_package.h"

// A control inside a control holds the writer's words as much as the outer one.
TEST(ProposalImport, BodyChildrenEnterBlockControlsAtAnyDepth) {
    const XmlDocument Doc = parse_package_xml(
        QByteArray("<w:body xmlns:w=\"") + W_NS +
            "\"><w:p/><w:sdt><w:sdtPr/><w:sdtContent><w:tbl/><w:sdt><w:sdtContent><w:p/></w:sdtContent></w:sdt>"
            "</w:sdtContent></w:sdt><w:sdt><w:sdtPr/></w:sdt><w:sectPr/></w:body>",
        QStringLiteral("body"), true);
    QStringList Seen;
    for (const auto& [Element, InControl] : proposal_import::_docx_body_children(xmlDocGetRootElement(Doc.get()))) {
        // A plus marks an element from a control. The second control has no content, so it must
        // add nothing to the list.
        Seen.append(QString::fromUtf8(reinterpret_cast<const char*>(Element->name)) + (InControl ? "+" : ""));
    }
    EXPECT_EQ(Seen, QStringList({"p", "tbl+", "p+", "sectPr"}));
}
