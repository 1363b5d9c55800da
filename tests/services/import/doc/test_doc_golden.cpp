// The old Word reader against its golden folders: each folder under tests/data/golden/doc
// holds a small .doc and the blocks it must give when the program's own reader converts it,
// as an import does on a computer without another converter, and the Word importer reads the
// result (tests/data/golden/README.md).

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "services/import/doc/import_file_types.h"
#include "services/import/docx/docx_proposal_importer.h"
#include "tests/support/golden_blocks.h"

namespace {

const QString FOLDER = QStringLiteral(TALLOWMERE_TEST_DATA_DIR "/golden/doc/");

class DocGolden : public ::testing::TestWithParam<std::string> {};

}  // namespace

TEST_P(DocGolden, BuiltInReaderGivesTheExpectedBlocks) {
    const QString Case = FOLDER + QString::fromStdString(GetParam());
    QTemporaryDir Work;
    ASSERT_TRUE(Work.isValid());
    const DocConverterChain BuiltInOnly{std::make_shared<BuiltInDocReader>()};
    const ConversionResult Conversion =
        convert_doc_to_docx(Case + QStringLiteral("/source.doc"), &BuiltInOnly, Work.path());
    EXPECT_EQ(Conversion.ConverterName, QStringLiteral("built-in reader"));
    ImportedProposal Result = DocxProposalImporter(Conversion.DocxPath).load();
    Result.Warnings = Conversion.Notes + Result.Warnings;
    expect_golden(Case, golden_text(Result));
}

INSTANTIATE_TEST_SUITE_P(Golden, DocGolden, ::testing::ValuesIn(golden_cases(FOLDER)),
                         [](const ::testing::TestParamInfo<std::string>& Info) { return Info.param; });
