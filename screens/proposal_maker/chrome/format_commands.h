#pragma once

#include <QObject>
#include <QString>
#include <QTextListFormat>
#include <Qt>
#include <memory>

#include "screens/proposal_maker/maker_constants.h"
#include "screens/proposal_maker/maker_parts.h"

// The ribbon's document commands: character formats, headings, alignment, lists, pictures,
// tables and named versions. They change the document only (autosave follows its change
// signal) and never take the keyboard focus from the page. Bold, Italic and Underline also
// answer the platform's standard keys in the page. GUI thread only.
class FormatCommands : public QObject {
    Q_OBJECT

public:
    FormatCommands(MakerParts& Parts, QObject* Parent);

    // The standard keys of Bold, Italic and Underline in the page; once the editor exists.
    void _bind_shortcuts();

    void _toggle_char_format(const QString& Kind);
    // Copies a picture into the data folder's PICTURES_DIR_NAME and returns the copy's path;
    // empty when Path is not a file. Every picture the writer chooses for the document
    // (inserted, or a visual's photo) is kept this way. Throws when it cannot be copied.
    QString _keep_picture_copy(const QString& Path) const;
    void _apply_heading(int Level);
    void _set_alignment(Qt::Alignment Alignment);
    void _apply_list(QTextListFormat::Style Style);
    void _on_insert_image_clicked();
    void _on_insert_table_clicked();

private:
    MakerParts& _parts;
};

// The number question of "Insert Table": Label ("Rows:" or "Columns:"), 1 to Maximum,
// starting at 3.
class QInputDialog;
std::unique_ptr<QInputDialog> make_table_size_dialog(QWidget* Parent, const QString& Label, int Maximum);
