#include "tests/support/maker_export.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "screens/proposal_maker/screen.h"
#include "services/donor_export/exporters.h"
#include "services/exporters/export_worker.h"
#include "tests/support/maker_screen.h"
#include "widgets/dialogs.h"

MakerExport export_from_maker(ProposalMakerScreen& Screen, const QString& FormatKey, const QString& Path) {
    // The program registers its formats at start-up.
    register_exporters();
    MakerExport Result;
    DialogHandlers Handlers;
    Handlers.Exec = [&Result](QDialog& Dialog) {
        auto* Box = qobject_cast<QMessageBox*>(&Dialog);
        if (Box == nullptr) {
            return int(QDialog::Rejected);
        }
        Result.Boxes.append(Box->windowTitle() + QStringLiteral(": ") + Box->text());
        QAbstractButton* Chosen = Box->buttons().value(0);
        for (QAbstractButton* Button : Box->buttons()) {
            const QString Text = Button->text().remove(u'&');
            if (Text == QStringLiteral("Export anyway") || Text == QStringLiteral("Yes")) {
                Chosen = Button;
            }
        }
        if (Chosen != nullptr) {
            Chosen->click();
        }
        return Box->result();
    };
    Handlers.SaveFile = [&Path](QWidget*, const QString&, const QString&, const QString&) { return Path; };
    Handlers.Menu = [&FormatKey](QMenu& Menu, const QPoint&) { return trigger_export_row(Menu, FormatKey); };
    const ScopedDialogHandlers Installed(Handlers);
    QPushButton* Export = button_labelled(&Screen, QStringLiteral("Export \u25BE"));
    if (Export == nullptr) {
        return Result;
    }
    // The status band says "Checking" while a linked call's requirements are judged on a
    // worker, then "Exporting" from the moment the export's text is being taken (a long
    // proposal's is taken in slices before its file is started) until it ended.
    const auto* Line = Screen.findChild<QLabel*>(QStringLiteral("ProposalAiActionLabel"));
    const auto IsExporting = [Line] {
        return running_export_count() != 0 ||
               (Line != nullptr && (Line->text().startsWith(QStringLiteral("Exporting")) ||
                                    Line->text().startsWith(QStringLiteral("Checking"))));
    };
    QTest::mouseClick(Export, Qt::LeftButton);
    // A check that stops the export before the file was told in a box already.
    if (!IsExporting() && !QFileInfo::exists(Path)) {
        return Result;
    }
    // The file is written on a worker and moved into place whole; a failure is told in a box.
    const qsizetype BoxesBefore = Result.Boxes.size();
    const bool IsDone = QTest::qWaitFor(
        [&] {
            const bool IsTold =
                Result.Boxes.size() > BoxesBefore && Result.Boxes.constLast().startsWith(QStringLiteral("Export"));
            return !IsExporting() && (QFileInfo::exists(Path) || IsTold);
        },
        300000);
    Result.IsWritten = IsDone && QFileInfo::exists(Path);
    return Result;
}
