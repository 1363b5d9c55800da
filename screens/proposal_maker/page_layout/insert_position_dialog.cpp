/*
 * Asks where a new page should go and keeps the answer in its own widgets. The constructor builds
 * the choices, and the caller reads them through the two getters once the dialog was accepted. The
 * answer is a mode and a section name, never a text position: resolve_insert_position works that
 * out afterwards, against the document as it then stands.
 */
#include "screens/proposal_maker/page_layout/insert_position_dialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include "screens/proposal_maker/page_layout/insert_page.h"

InsertPositionDialog::InsertPositionDialog(const QStringList& SectionNames, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Insert Position"));
    auto* Layout = new QVBoxLayout(this);

    _at_cursor_radio = new QRadioButton(QStringLiteral("At cursor"));
    _at_cursor_radio->setObjectName(QStringLiteral("InsertAtCursorRadio"));
    _at_cursor_radio->setChecked(true);
    _before_section_radio = new QRadioButton(QStringLiteral("Before section:"));
    _before_section_radio->setObjectName(QStringLiteral("InsertBeforeSectionRadio"));
    _end_of_document_radio = new QRadioButton(QStringLiteral("End of document"));
    _end_of_document_radio->setObjectName(QStringLiteral("InsertAtEndRadio"));
    // The group is exclusive: checking one button clears the others, so at most one test in
    // selected_mode can hold.
    auto* Choices = new QButtonGroup(this);
    for (QRadioButton* Choice : {_at_cursor_radio, _before_section_radio, _end_of_document_radio}) {
        Choices->addButton(Choice);
        Layout->addWidget(Choice);
    }

    // The list is read on its own: choosing a name does not check "Before section:".
    _section_combo = new QComboBox;
    _section_combo->setObjectName(QStringLiteral("InsertSectionCombo"));
    _section_combo->setAccessibleName(QStringLiteral("Section to insert before"));
    _section_combo->addItems(SectionNames);
    // With no section to name, the list and its radio button are both disabled, which leaves the
    // cursor and the end to choose from.
    _section_combo->setEnabled(!SectionNames.isEmpty());
    _before_section_radio->setEnabled(!SectionNames.isEmpty());
    Layout->addWidget(_section_combo);

    auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    Layout->addWidget(Buttons);
}

QString InsertPositionDialog::selected_mode() const {
    if (_before_section_radio->isChecked()) {
        return INSERT_MODE_BEFORE_SECTION;
    }
    if (_end_of_document_radio->isChecked()) {
        return INSERT_MODE_END;
    }
    return INSERT_MODE_CURSOR;
}

// The name is returned whichever mode is checked, and is empty when the list is. It counts only
// with INSERT_MODE_BEFORE_SECTION.
QString InsertPositionDialog::selected_section() const {
    return _section_combo->currentText();
}
