#pragma once

#include <QDialog>
#include <QString>

#include "models/proposal.h"
#include "widgets/changes_dialog.h"

class QCheckBox;
class QLineEdit;

// Longest header or footer text, in characters; a longer stored text opens cut to it.
inline constexpr int MAX_HEADER_FOOTER_CHARS = 200;
extern const QString HEADER_PLACEHOLDER;
extern const QString FOOTER_PLACEHOLDER;

// The modal dialog in which the writer edits the open proposal's header text, footer text
// and page-number switch. It reads the proposal once, when built, and never writes to it:
// after exec() returns Accepted the caller copies the three read-backs into the proposal.
// Tokens such as {title} stay as typed; they are resolved where the strips are drawn. The
// boxes are named "HeaderTextInput" and "FooterTextInput", the switch "PageNumbersCheckbox".
class HeaderFooterDialog : public ChangesGuardedDialog {
    Q_OBJECT

public:
    explicit HeaderFooterDialog(const Proposal& proposal, QWidget* parent = nullptr);

    // The fields' texts without white space at either end; inner spaces stay.
    QString header_text() const;
    QString footer_text() const;
    bool show_page_numbers() const;

protected:
    bool has_unsaved_changes() const override;

private:
    QLineEdit* _header_input = nullptr;
    QLineEdit* _footer_input = nullptr;
    QCheckBox* _page_numbers_checkbox = nullptr;
    // What the three controls showed when the dialog was built.
    QString _shown_header;
    QString _shown_footer;
    bool _shown_page_numbers = false;
};
