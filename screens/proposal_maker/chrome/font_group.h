#pragma once

#include <QObject>
#include <optional>

class MakerContext;
class QComboBox;
class QTextCharFormat;
class QTimer;

// The ribbon's font group: the family and size boxes, and the debounced refresh that keeps
// them and the Bold, Italic and Underline buttons in step with the caret or selection, the
// way a word processor's do. A chosen family or typed size becomes a character format
// merged into the selection, or into the word under the caret and the text typed next;
// then the keyboard focus goes back to the page. GUI thread only.
class FontGroup : public QObject {
    Q_OBJECT

public:
    // Builds both boxes; the ribbon places them.
    FontGroup(MakerContext& Document, QObject* Parent);

    QComboBox* family_combo() const { return _font_family_combo; }
    QComboBox* size_combo() const { return _font_size_combo; }
    // Runs the refresh 60 ms after the last request.
    QTimer* format_state_timer() const { return _format_state_timer; }

    // Follows the editor's caret and the open proposal's text.
    void connect_font_controls();
    void schedule_format_controls_refresh();
    // Shows the caret's or the selection's family and size in the boxes, and its bold,
    // italic and underline in CharacterStyleShown.
    void refresh_format_controls();

signals:
    // Whether the caret's or the selection's text is bold, italic and underlined, for the
    // ribbon's buttons to show.
    void CharacterStyleShown(bool IsBold, bool IsItalic, bool IsUnderline);

protected:
    // The family box's list closing, chosen from or not, gives the keyboard back to the page.
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void _build_font_controls();
    void _merge_char_format_into_selection(const QTextCharFormat& Format);
    void _apply_point_size_to_selection(double Size);
    void _on_font_family_chosen(int Index);
    // Gives the keyboard back to the page after an entry in a box, unless the focus is
    // already moving elsewhere.
    // Gives the keyboard back to the page unless Box, which reported its entry, was left.
    void _focus_page_unless_leaving(const QWidget* Box);
    void _on_font_size_entered();

    MakerContext& _document;
    QComboBox* _font_family_combo = nullptr;
    QComboBox* _font_size_combo = nullptr;
    // The point size the size box last showed from the caret; none while mixed.
    std::optional<double> _shown_point_size;
    QTimer* _format_state_timer = nullptr;
};
