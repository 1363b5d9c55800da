// The ribbon's document commands on the page, and the standard keys of the character
// formats.
#include "screens/proposal_maker/chrome/format_commands.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QInputDialog>
#include <QKeySequence>
#include <QMutex>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QTextTable>
#include <algorithm>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

#include "platform/app_paths.h"
#include "platform/background.h"
#include "screens/proposal_maker/maker_constants.h"
#include "screens/proposal_maker/maker_context.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/roles/maker_page_overlay.h"
#include "services/document/char_format_state.h"
#include "services/document/print_layout.h"
#include "services/document/proposal_text_format.h"
#include "utils/app_error.h"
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
    QTextEdit* Page = &_page.text_view();
    // In the page (and only there), as in every rich-text editor; each standard key takes
    // all the platform's bindings.
    const std::pair<QKeySequence::StandardKey, QString> Keys[] = {
        {QKeySequence::Bold, QStringLiteral("bold")},
        {QKeySequence::Italic, QStringLiteral("italic")},
        {QKeySequence::Underline, QStringLiteral("underline")},
    };
    for (const auto& [Key, Kind] : Keys) {
        auto* Shortcut = new QShortcut(Key, Page);
        Shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        // Copied into a named local: a lambda may not capture a structured binding everywhere.
        const QString Format = Kind;
        connect(Shortcut, &QShortcut::activated, this, [this, Format] { toggle_char_format(Format); });
    }

    // The paragraph commands: keys of the word processors, and entries of the page's
    // context menu that show those keys.
    struct Command {
        QString Label;
        QKeySequence Keys;
        std::function<void()> Run;
    };
    const Command Commands[] = {
        {QStringLiteral("Heading 1"), QKeySequence(Qt::CTRL | Qt::Key_1), [this] { apply_heading(1); }},
        {QStringLiteral("Heading 2"), QKeySequence(Qt::CTRL | Qt::Key_2), [this] { apply_heading(2); }},
        {QStringLiteral("Heading 3"), QKeySequence(Qt::CTRL | Qt::Key_3), [this] { apply_heading(3); }},
        {QStringLiteral("Body text"), QKeySequence(Qt::CTRL | Qt::Key_0), [this] { apply_heading(0); }},
        {QStringLiteral("Align left"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L),
         [this] { set_alignment(Qt::AlignLeft); }},
        {QStringLiteral("Align center"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E),
         [this] { set_alignment(Qt::AlignCenter); }},
        {QStringLiteral("Align right"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R),
         [this] { set_alignment(Qt::AlignRight); }},
        {QStringLiteral("Justify"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_J),
         [this] { set_alignment(Qt::AlignJustify); }},
        {QStringLiteral("Bullet list"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_8),
         [this] { apply_list(QTextListFormat::ListDisc); }},
        {QStringLiteral("Numbered list"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_7),
         [this] { apply_list(QTextListFormat::ListDecimal); }},
        {QStringLiteral("Insert image\u2026"), QKeySequence(), [this] { insert_image(); }},
        {QStringLiteral("Insert table\u2026"), QKeySequence(), [this] { insert_table(); }},
    };
    for (const Command& Each : Commands) {
        auto* Action = new QAction(Each.Label, Page);
        Action->setShortcut(Each.Keys);
        Action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        Action->setProperty(PAGE_FORMAT_ACTION_PROPERTY, true);
        const std::function<void()> Run = Each.Run;
        connect(Action, &QAction::triggered, this, [Run] { Run(); });
        Page->addAction(Action);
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

    // Level 0 is body text.
    QTextCharFormat Heading;
    Heading.setFontWeight(Level == 0 ? QFont::Normal : QFont::Bold);
    Heading.setFontPointSize(Level == 0 ? BODY_POINT_SIZE : heading_point_size(Level));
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

// What the copy made off the GUI thread gives the insert: the file refused in words, a copy
// that could not be made (Error), or the document's copy (empty when the file is gone) and
// the sizes of a photo kept scaled.
struct FormatCommands::PictureCopy {
    QString Refusal{};
    QString Error{};
    QString Copy{};
    std::optional<std::pair<QSize, QSize>> Scaled{};
};

namespace {

QMutex PICTURE_HOOK_LOCK;
std::function<void()>& picture_copy_hook() {
    static std::function<void()> Hook;
    return Hook;
}

}  // namespace

void set_picture_copy_hook_for_tests(std::function<void()> Hook) {
    const QMutexLocker Locked(&PICTURE_HOOK_LOCK);
    picture_copy_hook() = std::move(Hook);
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
    // The writer goes on in the page while the picture is copied; it lands where the caret was.
    Editor->setFocus(Qt::OtherFocusReason);
    // The document keeps its own copy, so the picture stays when the chosen file moves. A
    // photo of a phone or a drone takes a while to decode and scale: the copy is made on a
    // worker while the window goes on, and the picture lands where the caret was (a cursor
    // follows the writer's edits meanwhile).
    const QString Folder = data_subdir(PICTURES_DIR_NAME);
    run_in_background(
        this,
        [](const QString& Chosen, const QString& Into) {
            {
                const QMutexLocker Locked(&PICTURE_HOOK_LOCK);
                if (picture_copy_hook()) {
                    picture_copy_hook()();
                }
            }
            PictureCopy Made;
            try {
                const PagePicture Picture = read_page_picture(Chosen);
                if (!Picture.Refusal.isEmpty()) {
                    Made.Refusal = Picture.Refusal;
                    return Made;
                }
                const auto keep = [&Into](const QString& File) {
                    const QString Name = keep_private_copy(QFileInfo(File).canonicalFilePath(), Into);
                    return Name.isEmpty() ? QString() : QDir(Into).filePath(Name);
                };
                if (Picture.Image.isNull()) {
                    Made.Copy = keep(Chosen);
                } else {
                    // A photo far larger than any page shows is kept at the size the page can
                    // show, as a visual's photo is decoded.
                    const QTemporaryDir Smaller;
                    const QString Scaled = Smaller.filePath(
                        QStringLiteral("picture.") + (Picture.IsJpeg ? QStringLiteral("jpg") : QStringLiteral("png")));
                    if (!Smaller.isValid() ||
                        !Picture.Image.save(Scaled, Picture.IsJpeg ? "JPG" : "PNG", Picture.IsJpeg ? 90 : -1)) {
                        throw AppError(QStringLiteral("The smaller copy could not be written."));
                    }
                    Made.Copy = keep(Scaled);
                    Made.Scaled.emplace(Picture.Stored, Picture.Image.size());
                }
            } catch (const std::exception& Error) {
                Made.Error = QString::fromUtf8(Error.what());
                Made.Copy.clear();
            }
            return Made;
        },
        [this, Path, Place = Editor->textCursor()](const std::optional<PictureCopy>& Made) {
            _land_picture(Path, Made.value_or(PictureCopy{.Error = QStringLiteral("unknown error")}), Place);
        },
        Path, Folder);
}

void FormatCommands::_land_picture(const QString& Path, const PictureCopy& Made, QTextCursor Place) {
    QTextEdit* Editor = &_page.text_view();
    // The page shows another document now, or no longer takes edits: the picture has no place.
    if (Place.isNull() || Place.document() != Editor->document() || Editor->isReadOnly()) {
        return;
    }
    if (!Made.Refusal.isEmpty()) {
        show_warning(_document.Screen, QStringLiteral("Insert Image"), Made.Refusal);
        return;
    }
    if (!Made.Error.isEmpty()) {
        show_warning(_document.Screen, QStringLiteral("Insert Image"),
                     QStringLiteral("The picture could not be copied."), Made.Error);
        return;
    }
    const QString& Copy = Made.Copy;
    const std::optional<std::pair<QSize, QSize>>& Scaled = Made.Scaled;
    if (Copy.isEmpty()) {
        show_warning(_document.Screen, QStringLiteral("Insert Image"),
                     QStringLiteral("The picture could not be found."));
        return;
    }
    // Readers who cannot see the picture are told what it is: its alt text (carried into the
    // exports' descriptions) starts as the name the writer gave the file.
    QString Alt = QFileInfo(Path).completeBaseName();
    Alt.replace(u'_', u' ').replace(u'-', u' ');
    Alt = Alt.simplified();
    QTextCursor Cursor = Place;
    Cursor.insertHtml(QStringLiteral("<img src=\"") + file_uri(Copy) + QStringLiteral("\" width=\"") +
                      QString::number(PICTURE_WIDTH_PX) + QStringLiteral("\" alt=\"") + Alt.toHtmlEscaped() +
                      QStringLiteral("\" />"));
    if (Scaled) {
        show_information(_document.Screen, QStringLiteral("Insert Image"),
                         QStringLiteral("The picture is %1 \u00D7 %2 pixels, far more than a page shows: the document "
                                        "keeps a copy of %3 \u00D7 %4 pixels. Your file is not changed.")
                             .arg(Scaled->first.width())
                             .arg(Scaled->first.height())
                             .arg(Scaled->second.width())
                             .arg(Scaled->second.height()));
    }
    // With the picture in place, the writer is offered its description to edit.
    QInputDialog Ask(_document.Screen);
    Ask.setInputMode(QInputDialog::TextInput);
    Ask.setWindowTitle(PICTURE_DESCRIPTION_TITLE);
    Ask.setLabelText(QStringLiteral("Describe the picture for readers who cannot see it:"));
    Ask.setTextValue(Alt);
    const QString Described = exec_dialog(Ask) == QDialog::Accepted ? Ask.textValue().simplified() : QString();
    if (Described.isEmpty() || Described == Alt || Cursor.position() == 0) {
        return;
    }
    QTextCursor Picture(Cursor);
    Picture.joinPreviousEditBlock();
    Picture.setPosition(Cursor.position() - 1, QTextCursor::KeepAnchor);
    if (Picture.selectedText() == QString(QChar::ObjectReplacementCharacter)) {
        QTextCharFormat Description;
        Description.setProperty(QTextFormat::ImageAltText, Described);
        Picture.mergeCharFormat(Description);
    }
    Picture.endEditBlock();
}

PagePicture read_page_picture(const QString& Path) {
    PagePicture Picture;
    QImageReader Reader(Path);
    Reader.setAutoTransform(true);
    Picture.Stored = Reader.size();
    if (!QFileInfo(Path).isFile()) {
        return Picture;
    }
    if (!Reader.canRead() || !Picture.Stored.isValid() || Picture.Stored.isEmpty()) {
        Picture.Refusal = QStringLiteral("\u201C%1\u201D is not a picture: choose a PNG, JPEG or GIF file.")
                              .arg(QFileInfo(Path).fileName());
        return Picture;
    }
    const int Longer = std::max(Picture.Stored.width(), Picture.Stored.height());
    if (Longer <= MAX_PICTURE_SIDE_PX) {
        return Picture;
    }
    const double Scale = double(MAX_PICTURE_SIDE_PX) / Longer;
    Reader.setScaledSize(QSize(std::max(1, int(std::lround(Picture.Stored.width() * Scale))),
                               std::max(1, int(std::lround(Picture.Stored.height() * Scale)))));
    Picture.IsJpeg = Reader.format() == "jpeg";
    Picture.Image = Reader.read();
    if (Picture.Image.isNull()) {
        Picture.Refusal = QStringLiteral("\u201C%1\u201D could not be read as a picture: %2")
                              .arg(QFileInfo(Path).fileName(), Reader.errorString());
    }
    return Picture;
}

const QString PICTURE_DESCRIPTION_TITLE = QStringLiteral("Picture description");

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
    // As in a word processor, the new table spans the text width in equal columns; the
    // exports read the same widths.
    QTextTableFormat Format = editor_table_format();
    Format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    Format.setColumnWidthConstraints(
        QList<QTextLength>(*Columns, QTextLength(QTextLength::PercentageLength, 100.0 / *Columns)));
    QTextCursor Cursor = Editor->textCursor();
    Cursor.insertTable(*Rows, *Columns, Format);
    // The writer goes on in the table's first cell, where the insert left the cursor, with the
    // keys back on the page from the ribbon and its questions.
    Editor->setTextCursor(Cursor);
    Editor->setFocus(Qt::OtherFocusReason);
}
