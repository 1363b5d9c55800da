/*
 * Shows a recovery code in a modal dialog and tries to make sure that it is kept before the dialog
 * closes. The code is cut into groups once for the screen, in rows, and once as a single line in
 * _display_code, which both Copy and Save hand out. Either of them, when it succeeds, sets
 * _is_code_kept, and reject() reads that flag to decide whether to ask before leaving. Continue
 * accepts without a question, and both exits pass through done(), which stops the timer that
 * restores the Copy label.
 */
#include "screens/auth/recovery_code_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QTimer>
#include <QVBoxLayout>

#include "desktop/look/font_manager.h"
#include "screens/auth/widgets_common.h"
#include "utils/save_file.h"
#include "utils/text_utils.h"
#include "widgets/dialogs.h"
#include "widgets/stable_width.h"

// The two labels are used for the button's text and for reserving its width, so a changed wording
// is measured along with it.
const QString COPY_LABEL = QStringLiteral("Copy");
const QString COPIED_LABEL = QStringLiteral("Copied ✓");
const QString RECOVERY_CODE_FILE_NAME = QStringLiteral("Tallowmere-recovery-code.txt");

namespace {

// The trimmed code cut into pieces of four characters (the last may be shorter).
QStringList _groups(const QString& Code) {
    const QString Trimmed = trim_unicode(Code);
    QStringList Groups;
    // A code of ten characters is cut at 0, 4 and 8 into pieces of 4, 4 and 2, as mid() stops at
    // the end of the text. An empty code gives no groups, and both layouts are then empty strings.
    // Only the ends are trimmed: a separator inside the code would be counted as a character.
    for (int Start = 0; Start < Trimmed.size(); Start += RECOVERY_CODE_GROUP_SIZE) {
        Groups.append(Trimmed.mid(Start, RECOVERY_CODE_GROUP_SIZE));
    }
    return Groups;
}

}  // namespace

QString group_recovery_code(const QString& Code) {
    return _groups(Code).join(QLatin1Char('-'));
}

QString recovery_code_rows(const QString& Code) {
    const QStringList Groups = _groups(Code);
    QStringList Rows;
    // Twenty-four characters make six groups, so rows start at groups 0 and 3. The line feed takes
    // the place of the dash between rows, which is why this text is for display and not for the
    // clipboard or the file.
    for (int Start = 0; Start < Groups.size(); Start += RECOVERY_CODE_GROUPS_PER_ROW) {
        Rows.append(Groups.mid(Start, RECOVERY_CODE_GROUPS_PER_ROW).join(QLatin1Char('-')));
    }
    return Rows.join(QLatin1Char('\n'));
}

namespace {

// Every character as given, one blank apart, so a screen reader spells the code out.
QString spoken_form(const QString& Code) {
    // "AB12" becomes "A B 1 2".
    QStringList Characters;
    for (const QChar Character : Code) {
        Characters.append(QString(Character));
    }
    return Characters.join(QLatin1Char(' '));
}

QString color_sheet(const QString& Key) {
    return QStringLiteral("color:") + auth_kit::PALETTE[Key] + QStringLiteral(";");
}

}  // namespace

RecoveryCodeDialog::RecoveryCodeDialog(const QString& RecoveryCode, QWidget* Parent) : QDialog(Parent) {
    setWindowTitle(QStringLiteral("Save your recovery code"));
    setMinimumWidth(420);
    setModal(true);
    auto* Layout = new QVBoxLayout(this);

    auto* Warning =
        new QLabel(QStringLiteral("Save this — it is the only way back into your data if you forget your password and "
                                  "have no internet."),
                   this);
    Warning->setWordWrap(true);
    Warning->setFont(FontManager::create_font(QStringLiteral("medium"), true));
    Warning->setStyleSheet(color_sheet(QStringLiteral("danger")));
    Layout->addWidget(Warning);

    // Kept as a member so that the clipboard and the saved file hold exactly the same line.
    _display_code = group_recovery_code(RecoveryCode);

    auto* CodeBox = new QLabel(recovery_code_rows(RecoveryCode), this);
    QFont CodeFont = FontManager::create_font(QStringLiteral("large"), true);
    CodeFont.setLetterSpacing(QFont::PercentageSpacing, RECOVERY_CODE_LETTER_SPACING_PERCENT);
    CodeBox->setFont(CodeFont);
    FontManager::apply_tabular_figures(CodeBox);
    CodeBox->setStyleSheet(QStringLiteral("background:") + auth_kit::PALETTE[QStringLiteral("panel")] +
                           QStringLiteral("; border:1px solid ") + auth_kit::PALETTE[QStringLiteral("border")] +
                           QStringLiteral("; border-radius:6px; padding:14px;"));
    CodeBox->setAlignment(Qt::AlignCenter);
    // Text selected here by hand does not set _is_code_kept. Only the two buttons do, so closing
    // afterwards still asks.
    CodeBox->setTextInteractionFlags(Qt::TextSelectableByMouse);
    CodeBox->setAccessibleName(QStringLiteral("Recovery code"));
    // Built from the code as it was passed in, so the dashes added for display are not read out.
    CodeBox->setAccessibleDescription(spoken_form(RecoveryCode));
    Layout->addWidget(CodeBox);

    auto* ButtonRow = new QHBoxLayout();
    _copy_button = new QPushButton(COPY_LABEL, this);
    _copy_button->setAccessibleName(QStringLiteral("Copy the recovery code"));
    connect(_copy_button, &QPushButton::clicked, this, &RecoveryCodeDialog::_on_copy_clicked);
    // Wide enough for either label, bold under the mouse too, so it neither cuts
    // "Copied ✓" nor changes width when its text changes.
    reserve_width_for(_copy_button.data(), {COPY_LABEL, COPIED_LABEL});
    reserve_bold_width(_copy_button.data(), {COPY_LABEL, COPIED_LABEL});
    _save_button = new QPushButton(QStringLiteral("Save as .txt"), this);
    _save_button->setAccessibleName(QStringLiteral("Save the recovery code as a text file"));
    connect(_save_button, &QPushButton::clicked, this, &RecoveryCodeDialog::_on_save_clicked);
    ButtonRow->addWidget(_copy_button);
    ButtonRow->addWidget(_save_button);
    ButtonRow->addStretch(1);
    Layout->addLayout(ButtonRow);

    _result_label = new QLabel(this);
    _result_label->setWordWrap(true);
    _result_label->setFont(FontManager::create_font(QStringLiteral("small")));
    _result_label->setStyleSheet(color_sheet(QStringLiteral("muted")));
    // Its two lines are held from the start, so what Copy or Save says never moves
    // Continue from under the pointer.
    _result_label->setMinimumHeight(2 * QFontMetrics(_result_label->font()).lineSpacing());
    QSizePolicy Held = _result_label->sizePolicy();
    // A hidden widget normally gives up its place in the layout. This keeps the reserved height
    // while the label is still hidden.
    Held.setRetainSizeWhenHidden(true);
    _result_label->setSizePolicy(Held);
    _result_label->hide();
    Layout->addWidget(_result_label);

    _copy_reset_timer = new QTimer(this);
    _copy_reset_timer->setSingleShot(true);
    _copy_reset_timer->setInterval(COPIED_FEEDBACK_MS);
    connect(_copy_reset_timer, &QTimer::timeout, this, &RecoveryCodeDialog::_restore_copy_label);

    _continue_button = new QPushButton(QStringLiteral("I've saved it — Continue"), this);
    // Connected straight to accept(), so the question in reject() is not asked: the button's own
    // words already state that the code was saved.
    connect(_continue_button, &QPushButton::clicked, this, &QDialog::accept);
    auto* ContinueRow = new QHBoxLayout();
    ContinueRow->addStretch(1);
    ContinueRow->addWidget(_continue_button);
    Layout->addLayout(ContinueRow);

    reserve_bold_width(_save_button);
    reserve_bold_width(_continue_button);
    setTabOrder(_copy_button, _save_button);
    setTabOrder(_save_button, _continue_button);
    // The status line comes later: the code box keeps both its rows.
    grow_with_contents(this);
}

void RecoveryCodeDialog::done(int Result) {
    // accept() and reject() of QDialog both end in done(), so stopping the timer here covers both
    // ways out.
    _copy_reset_timer->stop();
    QDialog::done(Result);
}

void RecoveryCodeDialog::reject() {
    // The question comes only while the code has not been kept. If the person goes back, the base
    // class is not called and the dialog stays open with the code still on it.
    if (_is_code_kept || _is_leaving_without_saving_confirmed()) {
        QDialog::reject();
    }
}

bool RecoveryCodeDialog::_is_leaving_without_saving_confirmed() {
    QMessageBox Box(this);
    Box.setIcon(QMessageBox::Warning);
    Box.setWindowTitle(QStringLiteral("Continue without saving?"));
    Box.setText(QStringLiteral("Continue without saving your recovery code?"));
    QPushButton* GoBack = Box.addButton(QStringLiteral("Go back"), QMessageBox::RejectRole);
    QPushButton* Leave = Box.addButton(QStringLiteral("Continue without saving"), QMessageBox::DestructiveRole);
    // Go back is both the default and the Escape button, so neither a hasty Return nor Escape can
    // drop the code.
    Box.setDefaultButton(GoBack);
    Box.setEscapeButton(GoBack);
    exec_dialog(Box);
    // The buttons are custom ones, so the clicked pointer is compared and not a standard result
    // code. Anything but Leave counts as staying.
    return Box.clickedButton() == Leave;
}

void RecoveryCodeDialog::_show_result(const QString& Message) {
    _result_label->setText(Message);
    _result_label->setAccessibleName(Message);
    _result_label->show();
}

void RecoveryCodeDialog::_on_copy_clicked() {
    QApplication::clipboard()->setText(_display_code);
    // Set as soon as the text is handed to the clipboard. From here on Escape closes the dialog
    // without a question.
    _is_code_kept = true;
    _copy_button->setText(COPIED_LABEL);
    _copy_button->setAccessibleName(QStringLiteral("Copied the recovery code"));
    // Starting a running timer begins its interval anew. After clicks at 0 and 1.5 seconds the
    // label returns at 3.5 seconds, two seconds after the last click.
    _copy_reset_timer->start();
    _show_result(QStringLiteral("Copied. Paste it somewhere safe, like a password manager."));
}

void RecoveryCodeDialog::_restore_copy_label() {
    if (_copy_button) {
        _copy_button->setText(COPY_LABEL);
        _copy_button->setAccessibleName(QStringLiteral("Copy the recovery code"));
    }
}

void RecoveryCodeDialog::_on_save_clicked() {
    const QString Path = get_save_file_name(this, QStringLiteral("Save recovery code"), FileKind::Export,
                                            RECOVERY_CODE_FILE_NAME, QStringLiteral("Text files (*.txt)"));
    // No path means nothing is written, and _is_code_kept keeps its value, so an earlier
    // successful Copy still counts.
    if (Path.isEmpty()) {
        return;
    }
    const QString Text = QStringLiteral(
                             "Tallowmere recovery code\n"
                             "Keep this somewhere safe — it is the only way back into your data if you forget your "
                             "password and have no internet.\n"
                             "\n") +
                         _display_code + QStringLiteral("\n");
    // Written beside the target and moved over it only when complete, so an earlier copy
    // of the code survives a failed write.
    // The code is a secret: the file is the owner's alone, also when it replaces one that
    // others could read.
    QSaveFile File(Path);
    // The chain stops at the first step that fails. The permissions are narrowed before any text
    // is written, so the code is not put into a file with wider rights even for a moment.
    const bool IsSaved = File.open(QIODevice::WriteOnly | QIODevice::Text) &&
                         File.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
                         write_and_commit(File, Text.toUtf8());
    if (!IsSaved) {
        QMessageBox Box(this);
        Box.setIcon(QMessageBox::Warning);
        Box.setWindowTitle(QStringLiteral("Couldn't save the file"));
        Box.setText(QStringLiteral("Couldn't save the recovery code there."));
        Box.setInformativeText(QStringLiteral("Choose another folder, or use Copy and paste the code somewhere safe."));
        // File has to be alive here still, as it holds the reason for the failure.
        Box.setDetailedText(File.errorString() + QStringLiteral("\n") + QDir::toNativeSeparators(Path));
        Box.setStandardButtons(QMessageBox::Ok);
        exec_dialog(Box);
        // Leaves before the flag is set, so a failed save does not count as keeping the code.
        return;
    }
    _is_code_kept = true;
    _show_result(QStringLiteral("Saved to ") + Path);
}
