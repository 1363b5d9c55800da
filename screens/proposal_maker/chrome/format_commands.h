#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QTextCursor>
#include <QTextListFormat>
#include <Qt>
#include <functional>
#include <memory>

class MakerContext;
class MakerPageOverlay;

// The longest side, in pixels, of a picture the document keeps: a larger photo (phones and
// drones take 12000 x 9000) is kept scaled to it, far more than a printed page shows.
inline constexpr int MAX_PICTURE_SIDE_PX = 4000;

// A file chosen to insert, as the page takes it: Refusal says in words why it is not taken (no
// picture, or one that cannot be read); Image is its copy scaled to MAX_PICTURE_SIDE_PX when it
// is larger, else null (the file is kept as it is). Stored is its own size.
struct PagePicture {
    QString Refusal{};
    QImage Image{};
    QSize Stored{};
    bool IsJpeg = false;
};
PagePicture read_page_picture(const QString& Path);

// Called on the thread that makes an inserted picture's copy (a large photo decoded and
// scaled), just before it is made, so tests can see where it runs and hold it; none for none.
void set_picture_copy_hook_for_tests(std::function<void()> Hook);

// The title of the box that offers a newly inserted picture's description for editing.
extern const QString PICTURE_DESCRIPTION_TITLE;

// The ribbon's document commands: character formats, headings, alignment, lists, pictures,
// tables and named versions. They change the document only (autosave follows its change
// signal) and never take the keyboard focus from the page. Bold, Italic and Underline also
// answer the platform's standard keys in the page. GUI thread only.
class FormatCommands : public QObject {
    Q_OBJECT

public:
    // The font group follows the format changes itself.
    FormatCommands(MakerContext& Document, MakerPageOverlay& Page, QObject* Parent);

    // The keys of the page: the standard keys of Bold, Italic and Underline; Ctrl+1 to
    // Ctrl+3 for the headings and Ctrl+0 for body text; Ctrl+Shift+L, E, R and J for the
    // alignments; Ctrl+Shift+8 and Ctrl+Shift+7 for bullet and numbered lists. The paragraph
    // commands are actions of the page marked with PAGE_FORMAT_ACTION_PROPERTY, which its
    // context menu offers with their keys.
    void bind_shortcuts();

    void toggle_char_format(const QString& Kind);
    // Copies a picture into the data folder's PICTURES_DIR_NAME and returns the copy's path;
    // empty when Path is not a file. Every picture the writer chooses for the document
    // (inserted, or a visual's photo) is kept this way. Throws when it cannot be copied.
    QString keep_picture_copy(const QString& Path) const;
    // Level 1 to 3 a heading; 0 body text.
    void apply_heading(int Level);
    void set_alignment(Qt::Alignment Alignment);
    void apply_list(QTextListFormat::Style Style);
    // Inserts a chosen picture, then offers its description (the file's name to start with)
    // for editing; a cancelled offer keeps the file's name. The document's copy is made off
    // the GUI thread, and the picture lands where the caret was when the file was chosen (after
    // what was typed there meanwhile) once it is ready; not when the page has meanwhile shown
    // another document or become read-only.
    void insert_image();
    void insert_table();

private:
    struct PictureCopy;
    void _land_picture(const QString& Path, const PictureCopy& Made, QTextCursor Place);

    MakerContext& _document;
    MakerPageOverlay& _page;
};

// The number question of "Insert Table": Label ("Rows:" or "Columns:"), 1 to Maximum,
// starting at 3.
class QInputDialog;
std::unique_ptr<QInputDialog> make_table_size_dialog(QWidget* Parent, const QString& Label, int Maximum);
