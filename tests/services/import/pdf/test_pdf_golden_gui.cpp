// The PDF importer against its golden folders: each folder under tests/data/golden/pdf holds
// a small PDF and the blocks its import must give (tests/data/golden/README.md).

#include <gtest/gtest.h>

#include "services/import/pdf/proposal_import_pdf.h"
#include "tests/support/golden_blocks.h"
#include "tests/support/temp_home.h"

namespace {

const QString FOLDER = QStringLiteral(TALLOWMERE_TEST_DATA_DIR "/golden/pdf/");

// The importer keeps the faces a PDF embeds in the data folder: a fresh home per case.
class PdfGolden : public TempHomeTest, public ::testing::WithParamInterface<std::string> {};

}  // namespace

TEST_P(PdfGolden, ImportGivesTheExpectedBlocks) {
    const QString Case = FOLDER + QString::fromStdString(GetParam());
    expect_golden(Case, golden_text(PdfProposalImporter(Case + QStringLiteral("/source.pdf")).load()));
}

INSTANTIATE_TEST_SUITE_P(Golden, PdfGolden, ::testing::ValuesIn(golden_cases(FOLDER)),
                         [](const ::testing::TestParamInfo<std::string>& Info) { return Info.param; });
