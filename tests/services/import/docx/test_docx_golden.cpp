// The Word reader against its golden folders: each folder under tests/data/golden/docx holds
// a small .docx and the blocks its import must give (tests/data/golden/README.md).

#include <gtest/gtest.h>

#include "services/import/docx/docx_proposal_importer.h"
#include "tests/support/golden_blocks.h"

namespace {

const QString FOLDER = QStringLiteral(TALLOWMERE_TEST_DATA_DIR "/golden/docx/");

class DocxGolden : public ::testing::TestWithParam<std::string> {};

}  // namespace

TEST_P(DocxGolden, ImportGivesTheExpectedBlocks) {
    const QString Case = FOLDER + QString::fromStdString(GetParam());
    expect_golden(Case, golden_text(DocxProposalImporter(Case + QStringLiteral("/source.docx")).load()));
}

INSTANTIATE_TEST_SUITE_P(Golden, DocxGolden, ::testing::ValuesIn(golden_cases(FOLDER)),
                         [](const ::testing::TestParamInfo<std::string>& Info) { return Info.param; });
