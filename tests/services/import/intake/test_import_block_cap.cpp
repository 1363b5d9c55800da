#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "services/import/base/proposal_import_records.h"
#include "services/import/intake/import_pipeline.h"
#include "tests/support/picture_bytes.h"
#include "tests/support/word_fixture.h"

namespace {

// A donor's form of one long table: a title, then Rows rows of a numbered question and an
// empty cell for its answer. With a photograph above the table when IsPictured (the body's
// text is then not counted before its tree is built: the walk counts it).
WordFixture question_form(int Rows, bool IsPictured) {
    WordFixture Form;
    Form.Body = word_paragraph("Application form");
    if (IsPictured) {
        Form.Body += "<w:p>" + word_picture_run("rIdImg1", "914400") + "</w:p>";
        Form.Media = {{QStringLiteral("logo.png"), png_bytes(40, 20)}};
    }
    Form.Body += "<w:tbl>";
    for (int Row = 1; Row <= Rows; ++Row) {
        Form.Body += "<w:tr><w:tc>" + word_paragraph(QByteArray::number(Row) + ". How does the project reach them?") +
                     "</w:tc><w:tc><w:p/></w:tc></w:tr>";
    }
    Form.Body += "</w:tbl>";
    return Form;
}

}  // namespace

// Every cell of a table counts against the block limit, as the editor makes a paragraph of
// each: a form of one table with more cells than the limit is refused in words that name the
// limit, whether its text is counted before it is read or the reading stops at the table;
// one within it lands whole.
TEST(ImportBlockCap, ATablesCellsCountAgainstTheBlockLimit) {
    const int Rows = static_cast<int>(MAX_IMPORT_BLOCKS / 2);  // two cells a row
    struct Case {
        const char* Name;
        int Rows;
        bool IsPictured;
        QString Refusal;  // empty when the form lands
    };
    const QList<Case> Cases = {
        {"counted from its text", Rows, false,
         QStringLiteral("This document has 22,001 paragraphs, table cells and pictures; at most 22,000 can be "
                        "imported at a time. Split it into smaller files and import each one.")},
        {"stopped at the table", Rows, true,
         QStringLiteral("This document has more than 22,000 paragraphs, table cells and pictures; at most 22,000 "
                        "can be imported at a time. Split it into smaller files and import each one.")},
        {"within the limit", Rows - 1, false, QString()},
    };
    QTemporaryDir Folder;
    for (const Case& Item : Cases) {
        SCOPED_TRACE(Item.Name);
        const QString Path = write_word_fixture(question_form(Item.Rows, Item.IsPictured),
                                                Folder.filePath(QStringLiteral("%1.docx").arg(Item.Name)));
        if (Item.Refusal.isEmpty()) {
            const ImportAnalysis Analysis = analyse_import(Path);
            ASSERT_EQ(Analysis.Imported.Blocks.size(), 2);
            EXPECT_EQ(Analysis.Imported.Blocks.last().Rows.size(), Item.Rows);
            continue;
        }
        try {
            analyse_import(Path);
            ADD_FAILURE() << "the form was not refused";
        } catch (const ProposalImportError& Error) {
            EXPECT_EQ(Error.message(), Item.Refusal);
        }
    }
}

// The pipeline counts what any reader hands it the same way: a result whose one table holds
// more cells than the limit is refused, one at the limit is not.
TEST(ImportBlockCap, TheTallyCountsEachCellOfATable) {
    proposal_import::Block Table{.Kind = QStringLiteral("table")};
    Table.Rows = QList<QStringList>(static_cast<qsizetype>(MAX_IMPORT_BLOCKS / 2), {QString(), QString()});
    EXPECT_EQ(import_block_weight(Table), MAX_IMPORT_BLOCKS);
    EXPECT_EQ(import_block_weight(proposal_import::Block{.Kind = QStringLiteral("table")}), 1);
    EXPECT_EQ(import_block_weight(proposal_import::Block{.Kind = QStringLiteral("paragraph")}), 1);
    ImportBlockTally Tally;
    Tally.add(Table);
    EXPECT_EQ(Tally.count(), MAX_IMPORT_BLOCKS);
    try {
        Tally.add(proposal_import::Block{.Kind = QStringLiteral("paragraph")});
        ADD_FAILURE() << "the block past the limit was taken";
    } catch (const ProposalImportError& Error) {
        EXPECT_EQ(Error.message(), too_many_blocks_message());
    }
}
