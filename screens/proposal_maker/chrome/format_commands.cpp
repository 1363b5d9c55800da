// The ribbon's document commands on the page, and the standard keys of the character
// formats.
#include "screens/proposal_maker/chrome/format_commands.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QKeySequence>
#include <QShortcut>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QTextTable>
#include <algorithm>
#include <exception>

#include "platform/app_paths.h"
#include "screens/proposal_maker/maker_constants.h"
#include "screens/proposal_maker/maker_context.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/roles/maker_page_overlay.h"
#include "services/document/char_format_state.h"
#include "services/document/proposal_text_format.h"
#include "utils/file_uri.h"
#include "utils/private_copy.h"
#include "widgets/dialogs.h"

namespace {

// Point sizes of the three heading levels the ribbon offers; any other level gets 13.
double heading_point_size(int Level) {
    switch (Level) {
        case 1:
            return 20.0;
        case 2:
            return 16.0;
        default:
            return 13.0;
    }
}

inline constexpr int PICTURE_WIDTH_PX = 400;

}  // namespace

FormatCommands::FormatCommands(MakerContext& Document, MakerPageOverlay& Page, QObject* Parent)
    : QObject(Parent), _document(Document), _page(Page) {}

void FormatCommands::bind_shortcuts() {
    // In the page (and only there), as in every rich-text editor; each standard key takes
    // all the platform's bindings.
    const std::pair<QKeySequence::StandardKey, QString> Keys[] = {
        {QKeySequence::Bold, QStringLiteral("bold")},
        {QKeySequence::Italic, QStringLiteral("italic")},
        {QKeySequence::Underline, QStringLiteral("underline")},
    };
    for (const auto& [Key, Kind] : Keys) {
        auto* Shortcut = new QShortcut(Key, &_page.text_view());
        Shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        // Copied into a named local: a lambda may not capture a structured binding everywhere.
        const QString Format = Kind;
        connect(Shortcut, &QShortcut::activated, this, [this, Format] { toggle_char_format(Format); });
    }
}

void FormatCommands::toggle_char_format(const QString& Kind) {
    QTextEdit* Editor = &_page.text_view();
    if (Editor->isReadOnly()) {
        return;
    }
    // Decided by the one character at the caret (a selection's moving end), not by the
    // whole selection and not by the button's state.
    const QTextCharFormat AtCaret = Editor->textCursor().charFormat();
    QTextCharFormat Format;
    if (Kind == QStringLiteral("bold")) {
        Format.setFontWeight(AtCaret.fontWeight() >= QFont::Bold ? QFont::Normal : QFont::Bold);
    } else if (Kind == QStringLiteral("italic")) {
        Format.setFontItalic(!AtCaret.fontItalic());
    } else if (Kind == QStringLiteral("underline")) {
        Format.setFontUnderline(!AtCaret.fontUnderline());
    }
    Editor->mergeCurrentCharFormat(Format);
}

void FormatCommands::apply_heading(int Level) {
    QTextEdit* Editor = &_page.text_view();
    if (Editor->isReadOnly()) {
        return;
    }
    QTextCursor Cursor = Editor->textCursor();
    if (!Cursor.hasSelection()) {
        // The caret's own paragraph: Qt's block selection would also reach back into the
        // paragraph above through its separator and make that one a heading too.
        Cursor.movePosition(QTextCursor::StartOfBlock);
        Cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    }
    QTextBlockFormat Block;
    Block.setHeadingLevel(Level);
    Cursor.mergeBlockFormat(Block);

    QTextCharFormat Heading;
    Heading.setFontWeight(QFont::Bold);
    Heading.setFontPointSize(heading_point_size(Level));
    // A size adjustment left on a character would win over the point size on this Qt, so
    // each selected run takes the heading format without one.
    const int Start = Cursor.selectionStart();
    const int End = Cursor.selectionEnd();
    rewrite_char_format(_document.Open.text(), Start, End, Heading, {QTextFormat::FontSizeAdjustment});
    if (Start == End) {
        // An empty paragraph: the heading format is what the writer types next.
        QTextCharFormat Typing = Cursor.charFormat();
        Typing.merge(Heading);
        Typing.clearProperty(QTextFormat::FontSizeAdjustment);
        Editor->setCurrentCharFormat(Typing);
    }
}

void FormatCommands::set_alignment(Qt::Alignment Alignment) {
    QTextEdit* Editor = &_page.text_view();
    if (Editor->isReadOnly()) {
        return;
    }
    QTextCursor Cursor = Editor->textCursor();
    QTextBlockFormat Format = Cursor.blockFormat();
    Format.setAlignment(Alignment);
    Cursor.mergeBlockFormat(Format);
}

void FormatCommands::apply_list(QTextListFormat::Style Style) {
    QTextEdit* Editor = &_page.text_view();
    if (Editor->isReadOnly()) {
        return;
    }
    QTextListFormat Format;
    Format.setStyle(Style);
    QTextCursor Cursor = Editor->textCursor();
    Cursor.createList(Format);
}

QString FormatCommands::keep_picture_copy(const QString& Path) const {
    const QString Folder = data_subdir(PICTURES_DIR_NAME);
    const QString Name = keep_private_copy(QFileInfo(Path).canonicalFilePath(), Folder);
    return Name.isEmpty() ? QString() : QDir(Folder).filePath(Name);
}

void FormatCommands::insert_image() {
    QTextEdit* Editor = &_page.text_view();
    if (Editor->isReadOnly()) {
        return;
    }
    const QString Path = get_open_file_name(_document.Screen, QStringLiteral("Insert Image"), FileKind::Picture,
                                            QStringLiteral("Images (*.png *.jpg *.jpeg *.gif)"));
    if (Path.isEmpty()) {
        return;
    }
    // The document keeps its own copy, so the picture stays when the chosen file moves.
    QString Copy;
    try {
        Copy = keep_picture_copy(Path);
    } catch (const std::exception& Error) {
        show_warning(_document.Screen, QStringLiteral("Insert Image"),
                     QStringLiteral("The picture could not be copied."), QString::fromUtf8(Error.what()));
        return;
    }
    if (Copy.isEmpty()) {
        show_warning(_document.Screen, QStringLiteral("Insert Image"),
                     QStringLiteral("The picture could not be found."));
        return;
    }
    QTextCursor Cursor = Editor->textCursor();
    Cursor.insertHtml(QStringLiteral("<img src=\"") + file_uri(Copy) + QStringLiteral("\" width=\"") +
                      QString::number(PICTURE_WIDTH_PX) + QStringLiteral("\" />"));
}

std::unique_ptr<QInputDialog> make_table_size_dialog(QWidget* Parent, const QString& Label, int Maximum) {
    auto Dialog = std::make_unique<QInputDialog>(Parent);
    Dialog->setInputMode(QInputDialog::IntInput);
    Dialog->setWindowTitle(QStringLiteral("Insert Table"));
    Dialog->setLabelText(Label);
    Dialog->setIntRange(1, Maximum);
    Dialog->setIntStep(1);
    Dialog->setIntValue(3);
    return Dialog;
}

void FormatCommands::insert_table() {
    QTextEdit* Editor = &_page.text_view();
    if (Editor->isReadOnly()) {
        return;
    }
    const auto ask = [this](const QString& Label, int Maximum) -> std::optional<int> {
        const std::unique_ptr<QInputDialog> Dialog = make_table_size_dialog(_document.Screen, Label, Maximum);
        if (exec_dialog(*Dialog) != QDialog::Accepted) {
            return std::nullopt;
        }
        return std::clamp(Dialog->intValue(), 1, Maximum);
    };
    const std::optional<int> Rows = ask(QStringLiteral("Rows:"), 20);
    if (!Rows) {
        return;
    }
    const std::optional<int> Columns = ask(QStringLiteral("Columns:"), 10);
    if (!Columns) {
        return;
    }
    QTextCursor Cursor = Editor->textCursor();
    Cursor.insertTable(*Rows, *Columns, editor_table_format());
}
