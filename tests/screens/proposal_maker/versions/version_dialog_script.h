#pragma once

// Answers the dialogs of the version commands as a writer would, and writes down what they
// showed: message boxes as "Title: text", other dialogs by their window title.

#include <QCheckBox>
#include <QDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "screens/proposal_maker/versions/version_history_dialog.h"
#include "widgets/dialogs.h"

class VersionDialogScript {
public:
    VersionDialogScript() : _handlers(DialogHandlers{.Exec = [this](QDialog& Dialog) { return _answer(Dialog); }}) {}

    // Every dialog and box shown, in order, and any note a test adds.
    QStringList Seen;
    // The answers to question boxes, first to last; Yes once they run out.
    QList<QMessageBox::StandardButton> Answers;
    // The text typed into the next input boxes, first to last; none cancels.
    QList<std::optional<QString>> Inputs;
    // Called with any other dialog while it runs (the history, a comparison, a version open).
    std::function<void(QDialog&)> OnDialog;

private:
    int _answer(QDialog& Dialog) {
        if (auto* Box = qobject_cast<QMessageBox*>(&Dialog)) {
            Seen.append(Box->windowTitle() + QStringLiteral(": ") + Box->text());
            if (Box->standardButtons().testFlag(QMessageBox::Yes)) {
                return Answers.isEmpty() ? int(QMessageBox::Yes) : int(Answers.takeFirst());
            }
            return int(QMessageBox::Ok);
        }
        if (auto* Input = qobject_cast<QInputDialog*>(&Dialog)) {
            Seen.append(Input->windowTitle() + QStringLiteral(": ") + Input->labelText() + QStringLiteral(" [") +
                        Input->textValue() + QStringLiteral("]"));
            const std::optional<QString> Text = Inputs.isEmpty() ? std::optional<QString>() : Inputs.takeFirst();
            if (!Text) {
                return int(QDialog::Rejected);
            }
            Input->setTextValue(*Text);
            return int(QDialog::Accepted);
        }
        Seen.append(Dialog.windowTitle());
        if (OnDialog) {
            OnDialog(Dialog);
        }
        return int(QDialog::Rejected);
    }

    ScopedDialogHandlers _handlers;
};

// The title lines of the history's rows, top to bottom.
inline QStringList history_titles(const VersionHistoryDialog& Dialog) {
    QStringList Titles;
    for (const ProposalVersion& Version : Dialog.versions()) {
        const QCheckBox* Box = Dialog.checkbox_of(*Version.Id);
        Titles.append(Box->parentWidget()->findChild<QLabel*>(QStringLiteral("VersionTitle"))->text());
    }
    return Titles;
}

// Ticks the rows of the versions with these numbers, in this order.
inline void tick_versions(const VersionHistoryDialog& Dialog, const QList<int>& Numbers) {
    for (const int Number : Numbers) {
        for (const ProposalVersion& Version : Dialog.versions()) {
            if (Version.VersionNumber == Number) {
                Dialog.checkbox_of(*Version.Id)->click();
            }
        }
    }
}

inline QList<bool> ticks(const VersionHistoryDialog& Dialog) {
    QList<bool> Result;
    for (const ProposalVersion& Version : Dialog.versions()) {
        Result.append(Dialog.checkbox_of(*Version.Id)->isChecked());
    }
    return Result;
}
