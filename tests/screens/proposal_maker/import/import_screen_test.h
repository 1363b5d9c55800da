#pragma once

#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <optional>

#include "models/ngo_profile.h"
#include "platform/thread_keeper.h"
#include "screens/proposal_maker/chrome/header_bar.h"
#include "screens/proposal_maker/import/import_controller.h"
#include "services/document/document_anchors.h"
#include "services/import/build/import_document_builder.h"
#include "storage/repositories/ngo_profile_repository.h"
#include "tests/support/ai_runtime_fixture.h"
#include "tests/support/import_fixtures.h"
#include "tests/support/import_probe.h"
#include "tests/support/proposal_maker_screen_test.h"
#include "utils/text_utils.h"
#include "widgets/dialogs.h"

// A maker screen whose organisation has a name, with its file picker answering _chosen (the file a case picks) and
// its message boxes recorded (title, text, and whether Import could be pressed again when
// the box came up) and closed at once. Reads still running when a case ends are waited for.
class ImportScreenTest : public ProposalMakerScreenTest {
protected:
    struct Box {
        QString Title;
        QString Text;
        bool IsImportEnabled = false;
    };

    void SetUp() override {
        ProposalMakerScreenTest::SetUp();
        NGOProfile Profile;
        Profile.OrganizationId = DEFAULT_ORGANIZATION_ID;
        Profile.NGOName = QStringLiteral("Asha Foundation");
        NGOProfileRepository().save(Profile);
        DialogHandlers Handlers;
        Handlers.OpenFile = [this](QWidget*, const QString&, const QString&, const QString&) {
            ++_files_asked;
            return _chosen;
        };
        Handlers.Exec = [this](QDialog& Dialog) {
            if (auto* Message = qobject_cast<QMessageBox*>(&Dialog)) {
                const QPushButton* Import = _screen ? ProposalMakerProbe::header(*_screen).import_button() : nullptr;
                _boxes.append({Message->windowTitle(), Message->text(), Import && Import->isEnabled()});
            }
            return int(QMessageBox::Ok);
        };
        _handlers.emplace(Handlers);
    }

    void TearDown() override {
        // A read left running (the screen gone first) ends before the home folder goes.
        wait_until([] { return kept_thread_count() == 0; }, 120000);
        if (_screen) {
            if (auto* Import = dynamic_cast<ImportController*>(&ProposalMakerProbe::import_feature(*_screen))) {
                if (ImportProbe::worker(*Import)) {
                    ImportProbe::worker(*Import)->wait();
                }
            }
        }
        ProposalMakerScreenTest::TearDown();
        _handlers.reset();
    }

    ImportController& import_part() { return ImportProbe::controller(*_screen); }

    // Writes the short source proposal as a Word file (or a PDF) and returns its path.
    QString source_file(const QString& Name) {
        const QString Path = _files.filePath(Name);
        const Proposal Source = import_fixtures::other_organisation_proposal();
        return Name.endsWith(QStringLiteral(".pdf")) ? import_fixtures::write_pdf(Source, Path)
                                                     : import_fixtures::write_docx(Source, Path);
    }

    // Waits until the running read has been handled by the landing or the failure.
    bool wait_for_read() {
        return wait_until(
            [this] { return !ImportProbe::is_reading(import_part()) && !ImportProbe::worker(import_part()); }, 120000);
    }

    // The Contents table: the document's first table.
    static QTextTable* contents_table(const QTextDocument& Document) {
        for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next()) {
            if (QTextTable* Table = QTextCursor(Block).currentTable()) {
                return Table;
            }
        }
        return nullptr;
    }

    // The texts of the Contents table's number cells, top to bottom, zero-width marks
    // left out.
    static QStringList contents_numbers(const QTextDocument& Document) {
        QStringList Numbers;
        if (QTextTable* Table = contents_table(Document)) {
            for (int Row = 0; Row < Table->rows(); ++Row) {
                const QTextTableCell Cell = Table->cellAt(Row, Table->columns() - 1);
                QTextCursor Text = Cell.firstCursorPosition();
                Text.setPosition(Cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
                Numbers.append(Text.selectedText().remove(ZERO_WIDTH).trimmed());
            }
        }
        return Numbers;
    }

    // The source ids the Contents table's rows point to, top to bottom; empty for a row
    // without a Contents anchor.
    static QStringList contents_row_ids(const QTextDocument& Document) {
        QStringList Ids;
        if (QTextTable* Table = contents_table(Document)) {
            for (int Row = 0; Row < Table->rows(); ++Row) {
                QString Id;
                const QTextTableCell Cell = Table->cellAt(Row, 0);
                for (QTextBlock In = Document.findBlock(Cell.firstPosition());
                     In.isValid() && In.position() <= Cell.lastPosition(); In = In.next()) {
                    for (const QString& Name : block_anchor_names(In)) {
                        if (Id.isEmpty() && Name.startsWith(TOC_ANCHOR_PREFIX)) {
                            Id = Name.mid(TOC_ANCHOR_PREFIX.size());
                        }
                    }
                }
                Ids.append(Id);
            }
        }
        return Ids;
    }

    QString _chosen;
    int _files_asked = 0;
    QList<Box> _boxes;
    QTemporaryDir _files;

private:
    std::optional<ScopedDialogHandlers> _handlers;
};
