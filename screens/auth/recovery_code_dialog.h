#pragma once

#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QStringList>

class QLabel;
class QTimer;

// The dialog that shows a new account's recovery code, the one time it is ever shown,
// and the two pure layouts of a code: one line (what is copied and saved) and rows of
// three groups (what is on screen).

inline constexpr int RECOVERY_CODE_GROUP_SIZE = 4;
inline constexpr int RECOVERY_CODE_GROUPS_PER_ROW = 3;
inline constexpr int RECOVERY_CODE_LETTER_SPACING_PERCENT = 112;
extern const QString COPY_LABEL;
extern const QString COPIED_LABEL;
inline constexpr int COPIED_FEEDBACK_MS = 2000;
extern const QString RECOVERY_CODE_FILE_NAME;

// The groups joined by "-": a 24-character code gives 29 characters.
QString group_recovery_code(const QString& Code);
// Three groups a row, rows joined by a line feed.
QString recovery_code_rows(const QString& Code);

class RecoveryCodeDialog : public QDialog {
    Q_OBJECT

public:
    explicit RecoveryCodeDialog(const QString& RecoveryCode, QWidget* Parent = nullptr);

    // Every way out stops the copy-feedback timer first.
    void done(int Result) override;
    // Escape and the close button: asks first while the code was neither copied nor saved.
    void reject() override;

    bool is_code_kept() const { return _is_code_kept; }

private:
    bool _is_leaving_without_saving_confirmed();
    void _show_result(const QString& Message);
    void _on_copy_clicked();
    void _on_save_clicked();
    void _restore_copy_label();

    bool _is_code_kept = false;
    QString _display_code;
    // Watched, so the timer never writes into a button that is gone.
    QPointer<QPushButton> _copy_button;
    QPushButton* _save_button = nullptr;
    QLabel* _result_label = nullptr;
    QTimer* _copy_reset_timer = nullptr;
    QPushButton* _continue_button = nullptr;
};
