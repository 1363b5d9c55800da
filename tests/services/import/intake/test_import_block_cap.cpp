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

// A procurement schedule laid on Word's widest grid, as such tables are: a title, then a
// table of 63 grid columns whose every cell spans 21 of them. Groups of four rows share one
// lot number, merged down the first column (one cell landed, four w:tc written); TailRows
// rows of three plain cells close it. Each group lands 9 cells on 252 grid places. With the
// buyer's logo above the title and more empty paragraphs below the table than the limit when
// IsPictured (the body is then counted on its tree, not its text).
WordFixture procurement_schedule(int Groups, int TailRows, bool IsPictured, int Notes = 0) {
    const auto cell = [](const QByteArray& Text, const QByteArray& Merge = QByteArray()) {
        return "<w:tc><w:tcPr><w:gridSpan w:val=\"21\"/>" + Merge + "</w:tcPr>" + word_paragraph(Text) + "</w:tc>";
    };
    WordFixture Schedule;
    Schedule.Body = word_paragraph("Schedule of requirements");
    for (int Note = 1; Note <= Notes; ++Note) {
        Schedule.Body += word_paragraph("Note " + QByteArray::number(Note));
    }
    Schedule.Body += "<w:tbl><w:tblGrid>" + QByteArray("<w:gridCol w:w=\"150\"/>").repeated(63) + "</w:tblGrid>";
    for (int Group = 1; Group <= Groups; ++Group) {
        const QByteArray Lot = "Lot " + QByteArray::number(Group);
        for (int Row = 0; Row < 4; ++Row) {
            const QByteArray Item = Lot + " item " + QByteArray::number(Row + 1);
            Schedule.Body += "<w:tr>" +
                             (Row == 0 ? cell(Lot, "<w:vMerge w:val=\"restart\"/>") : cell("", "<w:vMerge/>")) +
                             cell(Item + " pump") + cell(Item + " delivered to the district") + "</w:tr>";
        }
    }
    for (int Row = 1; Row <= TailRows; ++Row) {
        Schedule.Body += "<w:tr>" + cell("Spare " + QByteArray::number(Row)) + cell("part") + cell("kept") + "</w:tr>";
    }
    Schedule.Body += "</w:tbl>";
    if (IsPictured) {
        Schedule.Body = "<w:p>" + word_picture_run("rIdImg1", "914400") + "</w:p>" + Schedule.Body +
                        QByteArray("<w:p/>").repeated(MAX_IMPORT_BLOCKS);
        Schedule.Media = {{QStringLiteral("logo.png"), png_bytes(40, 20)}};
    }
    return Schedule;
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
         QStringLiteral("This document has 60,001 paragraphs, table cells and pictures; at most 60,000 can be "
                        "imported at a time. Split it into smaller files and import each one.")},
        {"stopped at the table", Rows, true,
         QStringLiteral("This document has more than 60,000 paragraphs, table cells and pictures; at most 60,000 "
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

// A table counts what its landing makes, each merged cell once, however many grid places
// it covers and however many rows it is merged down over: a long schedule of wide merged
// cells whose grid places, and whose written cells, are far more than the limit lands when
// its cells are within it, and one past it is refused with the count of what it lands.
TEST(ImportBlockCap, AMergedCellCountsOnceAgainstTheBlockLimit) {
    struct Case {
        const char* Name;
        int Groups;
        int TailRows;
        bool IsPictured;
        int Notes;
        qsizetype Landed;  // the title, the notes, the logo and the table's landed cells
    };
    // A group of four rows writes 12 cells on 252 grid places and lands 9; a tail row lands 3.
    const int Groups = static_cast<int>((MAX_IMPORT_BLOCKS - 4) / 9);
    const int Notes = static_cast<int>(MAX_IMPORT_BLOCKS - 4 - 9 * qsizetype(Groups));
    const QList<Case> Cases = {
        {"a short schedule on a wide grid", 100, 0, false, 0, 901},
        {"at the limit", Groups, 1, false, Notes, MAX_IMPORT_BLOCKS},
        {"past the limit", Groups, 2, false, Notes, MAX_IMPORT_BLOCKS + 3},
        {"with a logo, within the limit", Groups, 0, true, Notes, MAX_IMPORT_BLOCKS - 2},
    };
    QTemporaryDir Folder;
    for (const Case& Item : Cases) {
        SCOPED_TRACE(Item.Name);
        const QString Path =
            write_word_fixture(procurement_schedule(Item.Groups, Item.TailRows, Item.IsPictured, Item.Notes),
                               Folder.filePath(QStringLiteral("%1.docx").arg(Item.Name)));
        if (Item.Landed > MAX_IMPORT_BLOCKS) {
            try {
                analyse_import(Path);
                ADD_FAILURE() << "the schedule was not refused";
            } catch (const ProposalImportError& Error) {
                EXPECT_EQ(Error.message(), too_many_blocks_message(Item.Landed));
            }
            continue;
        }
        const ImportAnalysis Analysis = analyse_import(Path);
        ASSERT_EQ(Analysis.Imported.Blocks.size(), (Item.IsPictured ? 3 : 2) + Item.Notes);
        const proposal_import::Block& Table = Analysis.Imported.Blocks.last();
        EXPECT_EQ(import_block_weight(Table), Item.Landed - (Item.IsPictured ? 2 : 1) - Item.Notes);
        ASSERT_EQ(Table.Rows.size(), Item.Groups * 4 + Item.TailRows);
        EXPECT_EQ(Table.Rows.first().size(), 63);
        const QString LastLot = QStringLiteral("Lot %1 item 4 delivered to the district").arg(Item.Groups);
        EXPECT_TRUE(Analysis.Imported.ContentHtml.contains(LastLot));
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
    // A merged cell counts once; a row whose places the cell above covers still counts one.
    const auto merged = [](const QList<QStringList>& Spans) {
        proposal_import::Block Merged{.Kind = QStringLiteral("table")};
        for (const QStringList& Row : Spans) {
            Merged.Rows.append(QStringList(Row.size(), QString()));
        }
        Merged.CellSpans = Spans;
        return import_block_weight(Merged);
    };
    EXPECT_EQ(merged({{"2x2", "-", "", ""}, {"-", "-", "", ""}}), 5);
    EXPECT_EQ(merged({{"2x2", "-"}, {"-", "-"}}), 2);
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
