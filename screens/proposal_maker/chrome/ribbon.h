#pragma once

#include <QFrame>
#include <QString>

class MakerContext;
class MakerImport;

class FormatCommands;
class QComboBox;
class QLabel;
class QPushButton;

// The ribbon under the header bar: tool groups that wrap whole onto a second row on a
// narrow window and on a narrower one hand the last groups to a "More" menu at the second
// row's end, with Export pinned at the top right, and the AI status chip. The
// formatting tools never take the keyboard focus, so after a command the caret is where
// it was and typing goes on; the labelled commands are reached with Tab. GUI thread only.
class Ribbon : public QFrame {
    Q_OBJECT

public:
    // Builds every tool around the font group's family and size boxes; its formatting tools
    // run Commands. The commands of the other parts (Insert page, Header & footer,
    // Theme, Preview, Save version, History, Export) are wired by the screen.
    Ribbon(MakerContext& Document, MakerImport& Import, FormatCommands& Commands, QComboBox* FontFamily,
           QComboBox* FontSize, QWidget* Parent = nullptr);

    QPushButton* bold_button() const { return _bold_button; }
    QPushButton* italic_button() const { return _italic_button; }
    QPushButton* underline_button() const { return _underline_button; }
    QPushButton* ai_polish_all_button() const { return _ai_polish_all_button; }
    QPushButton* clear_ai_labels_button() const { return _clear_ai_labels_button; }
    QPushButton* export_button() const { return _export_button; }
    QPushButton* insert_page_button() const { return _insert_page_button; }
    QPushButton* header_footer_button() const { return _header_footer_button; }
    QPushButton* theme_button() const { return _theme_button; }
    QPushButton* preview_button() const { return _preview_button; }
    QPushButton* save_version_button() const { return _save_version_button; }
    QPushButton* history_button() const { return _history_button; }
    // At the second row's end while some tools have no room in the rows: their menu.
    QPushButton* more_button() const { return _more_button; }

    // The chip's text behind a dot, green while the model is ready.
    void style_ai_status_chip(const QString& Text, bool IsReady);
    void refresh_ai_status_chip();
    // AI Polish All's tooltip and accessible name say what a click does for the open document;
    // they follow the open proposal.
    void refresh_polish_button_tooltip();
    // Bold, Italic and Underline show the caret's or the selection's character style.
    void show_character_style(bool IsBold, bool IsItalic, bool IsUnderline);

    // The ribbon's tools in the order they are seen: one Tab stop among them, walked with the
    // arrow keys.
    const QList<QPushButton*>& tools() const { return _tools; }

    // Tab goes through Before (the header bar), the ribbon's keyboard controls, then After
    // (the empty state's card or the page, and the right panel) in the order they are seen,
    // and passes through the page it only reaches.
    void set_chrome_tab_order(const QList<QWidget*>& Before, const QList<QWidget*>& After);

private:
    QString _ai_status_text() const;

    MakerContext& _document;
    MakerImport& _import;
    QComboBox* _font_family_combo = nullptr;
    QComboBox* _font_size_combo = nullptr;
    QWidget* _ribbon_tools_container = nullptr;
    QPushButton* _bold_button = nullptr;
    QPushButton* _italic_button = nullptr;
    QPushButton* _underline_button = nullptr;
    QPushButton* _insert_page_button = nullptr;
    QLabel* _ai_status_chip = nullptr;
    QPushButton* _ai_polish_all_button = nullptr;
    QPushButton* _clear_ai_labels_button = nullptr;
    QPushButton* _header_footer_button = nullptr;
    QPushButton* _theme_button = nullptr;
    QPushButton* _preview_button = nullptr;
    QPushButton* _save_version_button = nullptr;
    QPushButton* _history_button = nullptr;
    QPushButton* _export_button = nullptr;
    QPushButton* _more_button = nullptr;
    QList<QPushButton*> _tools;
};
