// The empty value cells of a donor's form, as the import builds them: what the writer types
// into one, where the caret stands in it, takes the look of the text in its row and no space
// comes with it, on the day of the import and after the proposal was stored and opened
// again (the opening gives empty cells their rows' look, as the maker's does).

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include "models/proposal.h"
#include "services/document/slot_anchors.h"
#include "services/document/table_cell_looks.h"
#include "services/exporters/docx_exporter.h"
#include "services/exporters/html_exporter.h"
#include "services/exporters/pdf_exporter.h"
#include "services/exporters/txt_exporter.h"
#include "services/import/base/block_renderer.h"
#include "services/import/intake/import_pipeline.h"
#include "services/import/intake/proposal_importer_factory.h"
#include "services/import/outline/import_outline_internal.h"
#include "services/package/docx_package.h"
#include "tests/support/golden_blocks.h"
#include "tests/support/profile_fixture.h"
#include "tests/support/temp_home.h"

namespace {

const QString FOLDER = QStringLiteral(TALLOWMERE_TEST_DATA_DIR "/golden/donor_forms/");

// The editor's own type, which a cell without a look of its own shows.
const QFont EDITOR_FONT(QStringLiteral("Georgia"), 12);

QString built_as_template(const QString& Path) {
    ImportAnalysis Analysis = analyse_import(Path);
    NGOProfile Profile;
    Profile.NGOName = QStringLiteral("Asha Rural Trust");
    const OrgOutline Org = build_org_outline(OrgContext{&Profile, nullptr});
    return prepare_import(Analysis, KIND_TEMPLATE, Org, Profile, std::nullopt, std::nullopt,
                          QStringLiteral("Seed banks for twelve villages"), QDate(2026, 12, 29))
        .Build.Html;
}

// A fields table as a form sets it, its labels in the form's face: the look the PDF and
// Word readers give a cell's text when they read it.
QString fields_table_in_the_forms_face() {
    proposal_import::Block Table;
    Table.Kind = QStringLiteral("table");
    const QString Label = QStringLiteral(R"(<span style="font-family:'Liberation Serif'; font-size:11pt;">%1</span>)");
    Table.Rows = {{Label.arg(QStringLiteral("Organisation name")), QString()},
                  {Label.arg(QStringLiteral("Registration number")), QString()},
                  {Label.arg(QStringLiteral("Amount requested (EUR)")), QString()}};
    return blocks_to_html({Table});
}

QList<QTextTable*> tables_of(QTextDocument& Document) {
    QList<QTextTable*> Tables;
    for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next()) {
        QTextTable* Table = QTextCursor(Block).currentTable();
        if (Table != nullptr && !Tables.contains(Table)) {
            Tables.append(Table);
        }
    }
    return Tables;
}

QString cell_text(const QTextTableCell& Cell) {
    QTextCursor Cursor = Cell.firstCursorPosition();
    Cursor.setPosition(Cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return Cursor.selectedText();
}

// The face and size the first text of a cell shows.
QString shown_look(const QTextDocument& Document, const QTextTableCell& Cell) {
    const QTextBlock Block = Cell.firstCursorPosition().block();
    for (auto Fragment = Block.begin(); !Fragment.atEnd(); ++Fragment) {
        if (!Fragment.fragment().text().trimmed().isEmpty()) {
            const QFont Font = Fragment.fragment().charFormat().font().resolve(Document.defaultFont());
            return Font.family() + QStringLiteral(" ") + QString::number(Font.pointSizeF());
        }
    }
    return QStringLiteral("(no text)");
}

void open_html(QTextDocument& Document, const QString& Html) {
    Document.setDefaultFont(EDITOR_FONT);
    Document.setHtml(Html);
    give_empty_cells_their_rows_look(Document);
}

// Types into every empty cell of the document at its first position, as the writer's caret
// would, stores and reads the document back and checks each typed cell; the number typed.
int type_into_every_empty_cell(const QString& Case, QTextDocument& Document) {
    QStringList Typed;
    for (QTextTable* Table : tables_of(Document)) {
        for (int Row = 0; Row < Table->rows(); ++Row) {
            for (int Column = 1; Column < Table->columns(); ++Column) {
                if (cell_text(Table->cellAt(Row, Column)).trimmed().isEmpty()) {
                    const QString Text = QStringLiteral("typed %1.%2").arg(Row).arg(Column);
                    Table->cellAt(Row, Column).firstCursorPosition().insertText(Text);
                    Typed.append(Text);
                }
            }
        }
    }
    QTextDocument Stored;
    open_html(Stored, Document.toHtml());
    int Checked = 0;
    for (QTextTable* Table : tables_of(Stored)) {
        for (int Row = 0; Row < Table->rows(); ++Row) {
            for (int Column = 1; Column < Table->columns(); ++Column) {
                const QTextTableCell Cell = Table->cellAt(Row, Column);
                const QString Text = cell_text(Cell);
                if (!Typed.contains(Text.trimmed())) {
                    continue;
                }
                ++Checked;
                EXPECT_EQ(Text.toStdString(), Text.trimmed().toStdString())
                    << Case.toStdString() << ": a space came along";
                EXPECT_EQ(shown_look(Stored, Cell).toStdString(),
                          shown_look(Stored, Table->cellAt(Row, 0)).toStdString())
                    << Case.toStdString() << ": \"" << Text.toStdString() << "\" beside its row's label";
            }
        }
    }
    EXPECT_EQ(Checked, Typed.size()) << Case.toStdString() << ": typed cells read back";
    return Checked;
}

// The face and size of the first visible text of Block.
QString block_look(const QTextDocument& Document, const QTextBlock& Block) {
    for (auto Fragment = Block.begin(); !Fragment.atEnd(); ++Fragment) {
        if (!Fragment.fragment().text().remove(QChar(0x200B)).trimmed().isEmpty()) {
            const QFont Font = Fragment.fragment().charFormat().font().resolve(Document.defaultFont());
            return Font.family() + QStringLiteral(" ") + QString::number(Font.pointSizeF());
        }
    }
    return QStringLiteral("(no text)");
}

// The look of the form's running text: its first plain paragraph (not bold, not italic) of
// eight words or more in the page's own flow.
QString running_text_look(const QTextDocument& Document) {
    for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next()) {
        if (Block.blockFormat().headingLevel() == 0 && Document.frameAt(Block.position()) == Document.rootFrame() &&
            Block.text().split(u' ', Qt::SkipEmptyParts).size() >= 8 && !Block.begin().atEnd() &&
            !Block.begin().fragment().charFormat().fontItalic() &&
            Block.begin().fragment().charFormat().fontWeight() <= QFont::Normal) {
            return block_look(Document, Block);
        }
    }
    return QStringLiteral("(no running text)");
}

// The answer slots of the document: blocks whose text begins with a slot's anchor.
QList<QTextBlock> slot_blocks(const QTextDocument& Document) {
    QList<QTextBlock> Slots;
    for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next()) {
        const auto First = Block.begin();
        if (!First.atEnd() && First.fragment().charFormat().anchorNames().join(u' ').contains(SLOT_ANCHOR_PREFIX)) {
            Slots.append(Block);
        }
    }
    return Slots;
}

}  // namespace

// What the writer types into an answer slot under a question looks like the form's own
// running text, not the editor's default type, on the day of the import and after reopening.
TEST(EmptyCellLook, AnswersTypedUnderTheQuestionsTakeTheFormsRunningFace) {
    TemporaryHome Home;
    for (const std::string& Case : golden_cases(FOLDER)) {
        for (const char* Kind : {"docx", "pdf"}) {
            const QString Name = QString::fromStdString(Case) + QStringLiteral(".") + QString::fromLatin1(Kind);
            const QString Html =
                built_as_template(FOLDER + QString::fromStdString(Case) + QStringLiteral("/form.") + Kind);
            QTextDocument Stored;
            open_html(Stored, Html);
            QTextDocument Opened;
            open_html(Opened, Stored.toHtml());
            for (QTextDocument* Document : {&Stored, &Opened}) {
                const QString Running = running_text_look(*Document);
                const QList<QTextBlock> Slots = slot_blocks(*Document);
                EXPECT_FALSE(Slots.isEmpty()) << Name.toStdString();
                for (const QTextBlock& Slot : Slots) {
                    QTextCursor Caret(Slot);
                    Caret.movePosition(QTextCursor::EndOfBlock);
                    Caret.insertText(QStringLiteral("Typed answer"));
                }
                for (const QTextBlock& Slot : slot_blocks(*Document)) {
                    EXPECT_EQ(block_look(*Document, Slot).toStdString(), Running.toStdString())
                        << Name.toStdString() << ": " << Slot.text().toStdString();
                }
            }
        }
    }
}

TEST(EmptyCellLook, TypedTextTakesItsRowsLookWithNoSpaceOnTheDayAndAfterReopening) {
    TemporaryHome Home;
    QList<QPair<QString, QString>> Forms;
    for (const std::string& Case : golden_cases(FOLDER)) {
        for (const char* Kind : {"docx", "pdf"}) {
            const QString Name = QString::fromStdString(Case) + QStringLiteral(".") + QString::fromLatin1(Kind);
            Forms.append({Name, built_as_template(FOLDER + QString::fromStdString(Case) + QStringLiteral("/form.") +
                                                  QString::fromLatin1(Kind))});
        }
    }
    Forms.append({QStringLiteral("fields table in the form's face"), fields_table_in_the_forms_face()});
    for (const auto& [Case, Html] : Forms) {
        QTextDocument Landed;
        open_html(Landed, Html);
        EXPECT_GT(type_into_every_empty_cell(Case + QStringLiteral(" as landed"), Landed), 0) << Case.toStdString();
        // Stored before anything was typed, and opened again.
        QTextDocument Opened;
        QTextDocument Stored;
        open_html(Stored, Html);
        open_html(Opened, Stored.toHtml());
        EXPECT_GT(type_into_every_empty_cell(Case + QStringLiteral(" reopened"), Opened), 0) << Case.toStdString();
    }
}

// Every export reads an empty cell as empty: no character stands in it.
TEST(EmptyCellLook, AnEmptyCellHoldsNoCharacter) {
    QTextDocument Document;
    open_html(Document, fields_table_in_the_forms_face());
    for (QTextTable* Table : tables_of(Document)) {
        for (int Row = 0; Row < Table->rows(); ++Row) {
            EXPECT_EQ(cell_text(Table->cellAt(Row, 1)).toStdString(), "");
        }
    }
    EXPECT_FALSE(Document.toPlainText().contains(QChar(0x00A0)));
}

// The exports of a form stored with its value cells still empty write nothing into them: no
// no-break space in the HTML, plain text and Word files, and the PDF's table reads back with
// the cells empty.
TEST(EmptyCellLook, TheExportsWriteNothingIntoAnEmptyCell) {
    TemporaryHome Home;
    QTemporaryDir Folder;
    QTextDocument Stored;
    open_html(Stored, built_as_template(FOLDER + QStringLiteral("applicant_table_two_pages/form.docx")));
    Proposal Record;
    Record.Title = QStringLiteral("Seed banks for twelve villages");
    Record.ContentHtml = Stored.toHtml();
    const QString Html = Folder.filePath(QStringLiteral("form.html"));
    HtmlExporter().export_proposal(Record, Html);
    const QString Text = Folder.filePath(QStringLiteral("form.txt"));
    TxtExporter().export_proposal(Record, Text);
    const QString Docx = Folder.filePath(QStringLiteral("form.docx"));
    DocxExporter().export_proposal(Record, Docx);
    const QString Pdf = Folder.filePath(QStringLiteral("form.pdf"));
    PdfExporter().export_proposal(Record, Pdf);
    const auto read = [](const QString& Path) {
        QFile File(Path);
        return File.open(QIODevice::ReadOnly) ? QString::fromUtf8(File.readAll()) : QString();
    };
    const QString Written[] = {
        read(Html), read(Text),
        QString::fromUtf8(DocxPackage::open(Docx).read_part(QStringLiteral("word/document.xml")))};
    for (const QString& Each : Written) {
        ASSERT_TRUE(Each.contains(QStringLiteral("Registration number")));
        EXPECT_FALSE(Each.contains(QChar(0x00A0)));
        EXPECT_FALSE(Each.contains(QStringLiteral("&nbsp;")));
        EXPECT_FALSE(Each.contains(QStringLiteral("&#160;")));
    }
    QStringList Rows;
    for (const proposal_import::Block& Block : import_proposal_document(Pdf).Blocks) {
        for (const QStringList& Row : Block.Rows) {
            QStringList Cells;
            for (const QString& Cell : Row) {
                Cells << import_outline_detail::_cell_text(Cell);
            }
            Rows << Cells.join(QStringLiteral(" | "));
        }
    }
    EXPECT_TRUE(Rows.contains(QStringLiteral("Registration number | "))) << Rows.join(u'\n').toStdString();
}
