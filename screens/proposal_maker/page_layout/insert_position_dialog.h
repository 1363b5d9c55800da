#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QRadioButton;

// Asks where an inserted page goes: at the caret, before one of the proposal's sections, or
// at the end of the document. It only reports the choice; the caller turns it into a
// position, and inserts nothing when the dialog is rejected (Cancel, Escape, closing it).
// The choices are named "InsertAtCursorRadio", "InsertBeforeSectionRadio" and
// "InsertAtEndRadio", the section list "InsertSectionCombo".
class InsertPositionDialog : public QDialog {
    Q_OBJECT

public:
    // SectionNames are the sections the page may go before, in the order offered; without
    // any, "Before section:" cannot be chosen.
    explicit InsertPositionDialog(const QStringList& SectionNames, QWidget* parent = nullptr);

    // INSERT_MODE_BEFORE_SECTION, INSERT_MODE_END or INSERT_MODE_CURSOR, from the radio
    // buttons alone.
    QString selected_mode() const;
    // The name the section list shows; empty when it holds none.
    QString selected_section() const;

private:
    QRadioButton* _at_cursor_radio = nullptr;
    QRadioButton* _before_section_radio = nullptr;
    QRadioButton* _end_of_document_radio = nullptr;
    QComboBox* _section_combo = nullptr;
};
