// The ribbon's document commands: character formats, headings, alignment, lists, pictures,
// tables and named versions.
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QImage>
#include <QInputDialog>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QUrl>
#include <exception>

#include "screens/proposal_maker/editor.h"
#include "screens/proposal_maker/screen.h"
#include "widgets/dialogs.h"

namespace {

// Point sizes of the three heading levels the ribbon offers.
double heading_point_size(int Level) {
    // Level 3 and any level outside 1 and 2 share the last size, so every value gets a usable
    // result.
    switch (Level) {
        case 1:
            return 20.0;
        case 2:
            return 16.0;
        default:
            return 14.0;
    }
}

}  // namespace

// Builds a format that holds just the one flipped property and merges it, so bolding italic text
// keeps the italics. An unknown Kind returns before anything is touched.
void ProposalMakerScreen::_toggle_char_format(const QString& Kind) {
    // Flipped against the caret's format, not the button's checked state.
    const QTextCharFormat Current = editor->currentCharFormat();
    QTextCharFormat Format;
    if (Kind == QStringLiteral("bold")) {
        // Any weight from Bold upwards counts as bold: black text turns normal, while demi-bold
        // text first turns bold. _sync_character_buttons uses the same limit, so the button and
        // the toggle agree.
        Format.setFontWeight(Current.fontWeight() >= QFont::Bold ? QFont::Normal : QFont::Bold);
    } else if (Kind == QStringLiteral("italic")) {
        Format.setFontItalic(!Current.fontItalic());
    } else if (Kind == QStringLiteral("underline")) {
        Format.setFontUnderline(!Current.fontUnderline());
    } else {
        return;
    }
    _merge_char_format_into_selection(Format);
    _sync_character_buttons();
}

// Sets the three buttons from the caret's format, whatever state a click left them in. A button
// that does not exist yet is skipped.
void ProposalMakerScreen::_sync_character_buttons() {
    const QTextCharFormat Current = editor->currentCharFormat();
    const std::pair<QPushButton*, bool> States[] = {
        {bold_button, Current.fontWeight() >= QFont::Bold},
        {italic_button, Current.fontItalic()},
        {underline_button, Current.fontUnderline()},
    };
    for (const auto& [Button, IsOn] : States) {
        if (Button) {
            // Without the blocker, setChecked would emit toggled and could start a format change
            // from a mere refresh.
            const QSignalBlocker Blocker(Button);
            Button->setChecked(IsOn);
        }
    }
}

void ProposalMakerScreen::_apply_heading(int Level) {
    // Read-only mode stops the user's typing but not edits made through a cursor, so each editing
    // command here has to check it itself.
    if (editor->isReadOnly()) {
        return;
    }
    QTextCursor Cursor = editor->textCursor();
    // The cursor edits up to endEditBlock become a single undo step. Whole works on the same
    // document and so falls inside it; do not return between the two calls.
    Cursor.beginEditBlock();
    QTextBlockFormat Block;
    // The level only marks the paragraph as a heading. Its look comes from the character format
    // below.
    Block.setHeadingLevel(Level);
    Cursor.mergeBlockFormat(Block);
    QTextCharFormat Characters;
    Characters.setFontWeight(QFont::Bold);
    Characters.setFontPointSize(heading_point_size(Level));
    QTextCursor Whole = Cursor;
    // Start and End are in document order whichever way the text was selected. In a paragraph from
    // 10 to 30 with 15 to 20 selected, Whole grows to cover 10 to 30; with no selection both equal
    // the caret and the whole paragraph is still covered.
    const int Start = Cursor.selectionStart();
    const int End = Cursor.selectionEnd();
    Whole.setPosition(Start);
    Whole.movePosition(QTextCursor::StartOfBlock);
    Whole.setPosition(End, QTextCursor::KeepAnchor);
    Whole.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    Whole.mergeCharFormat(Characters);
    // mergeCharFormat reaches existing text only. The block's own character format is what an
    // empty paragraph uses, so a heading can be chosen before its words are typed.
    Cursor.mergeBlockCharFormat(Characters);
    Cursor.endEditBlock();
    // Makes the next typed text follow the heading, and gives the button refresh below the new
    // format to read.
    editor->mergeCurrentCharFormat(Characters);
    _sync_character_buttons();
}

void ProposalMakerScreen::_set_alignment(Qt::Alignment Alignment) {
    if (!editor->isReadOnly()) {
        editor->setAlignment(Alignment);
    }
}

void ProposalMakerScreen::_apply_list(QTextListFormat::Style Style) {
    if (editor->isReadOnly()) {
        return;
    }
    QTextListFormat Format;
    Format.setStyle(Style);
    // This is no toggle: a new list is made on each call, and a paragraph already in a list moves
    // to the new one.
    editor->textCursor().createList(Format);
}

void ProposalMakerScreen::_on_insert_image_clicked() {
    if (editor->isReadOnly()) {
        return;
    }
    const QString Path = get_open_file_name(this, QStringLiteral("Insert image"), QString(),
                                            QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.bmp)"));
    if (Path.isEmpty()) {
        return;
    }
    const QImage Picture(Path);
    // The dialog filters by file extension only, so loading is the real test: a text file renamed
    // to .png ends here.
    if (Picture.isNull()) {
        show_warning(this, QStringLiteral("Insert image"), QStringLiteral("This file could not be read as a picture."));
        return;
    }
    const QUrl Name = QUrl::fromLocalFile(QFileInfo(Path).absoluteFilePath());
    // The image format refers to the picture by name alone, so the resource has to be registered
    // under the same URL before the image is inserted.
    editor->document()->addResource(QTextDocument::ImageResource, Name, Picture);
    QTextImageFormat Format;
    Format.setName(Name.toString());
    // Only the width is set, and Qt derives the height from the picture's proportions: 1200 by 800
    // is shown as 600 by 400, while a picture 300 wide keeps its size.
    Format.setWidth(std::min(Picture.width(), 600));
    editor->textCursor().insertImage(Format);
}

void ProposalMakerScreen::_on_insert_table_clicked() {
    if (editor->isReadOnly()) {
        return;
    }
    QDialog Dialog(this);
    Dialog.setWindowTitle(QStringLiteral("Insert table"));
    auto* Form = new QFormLayout(&Dialog);
    auto* Rows = new QSpinBox;
    Rows->setObjectName(QStringLiteral("TableRows"));
    // The lower limits rule out a table without cells, and the upper ones cap it at 50 times 12,
    // or 600 cells.
    Rows->setRange(1, 50);
    Rows->setValue(3);
    auto* Columns = new QSpinBox;
    Columns->setObjectName(QStringLiteral("TableColumns"));
    Columns->setRange(1, 12);
    Columns->setValue(3);
    Form->addRow(QStringLiteral("Rows"), Rows);
    Form->addRow(QStringLiteral("Columns"), Columns);
    auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(Buttons, &QDialogButtonBox::accepted, &Dialog, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, &Dialog, &QDialog::reject);
    Form->addRow(Buttons);
    if (exec_dialog(Dialog) != QDialog::Accepted) {
        return;
    }
    QTextTableFormat Format;
    Format.setCellPadding(4);
    Format.setCellSpacing(0);
    Format.setBorder(1);
    // A percentage width lets the table follow the width of the text area.
    Format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    editor->textCursor().insertTable(Rows->value(), Columns->value(), Format);
}

void ProposalMakerScreen::_on_save_version_clicked() {
    // This check has to come first, because _proposal is dereferenced below.
    if (!_require_open_proposal()) {
        return;
    }
    QInputDialog Dialog(this);
    Dialog.setWindowTitle(QStringLiteral("Save version"));
    Dialog.setLabelText(QStringLiteral("Name this version:"));
    Dialog.setTextValue(QStringLiteral("Manual save"));
    if (exec_dialog(Dialog) != QDialog::Accepted) {
        return;
    }
    // Spaces around the name are dropped, so "  Draft 2 " becomes "Draft 2", and a blank name
    // falls back to the default.
    const QString Label =
        Dialog.textValue().trimmed().isEmpty() ? QStringLiteral("Manual save") : Dialog.textValue().trimmed();
    try {
        // Storing comes before the version is created. If it throws, no version is made and the
        // same warning covers both steps.
        _store_open_proposal();
        _proposal_repository.create_version(*_proposal, Label, VERSION_TRIGGER_MANUAL, CREATED_BY, true, true);
    } catch (const std::exception& Error) {
        show_warning(this, QStringLiteral("Save version"), QStringLiteral("The version could not be saved."),
                     QString::fromUtf8(Error.what()));
        return;
    }
    _show_ai_action_message(QStringLiteral("Version saved: ") + Label);
}
