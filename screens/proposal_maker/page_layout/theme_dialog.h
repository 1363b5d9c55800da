#pragma once

#include <QDialog>
#include <QString>
#include <optional>

class QCheckBox;
class QTextDocument;
class QWidget;
struct ThemeDefinition;

// The picker's names live in their own namespace: other dialogs of the maker have size
// constants of the same names.
namespace theme_picker {

extern const QString WINDOW_TITLE;
inline constexpr int MIN_DIALOG_WIDTH = 320;
extern const QString HINT_TEXT;
extern const QString FOOTER_NOTE;
inline const QString APPLY_LABEL = QStringLiteral("Apply");
extern const QString APPLIED_SUFFIX;
extern const QString KEEP_SOURCE_PREFIX;
extern const QString KEEP_SOURCE_TOOLTIP;
// The object name every card carries, and the property holding its theme's name.
extern const QString CARD_OBJECT_NAME;
inline constexpr const char* CARD_THEME_PROPERTY = "themeName";

}  // namespace theme_picker

// The theme's fonts on Document: headings in its heading family, all other text in its body
// family, body text after the cover and Contents at the printed body size. Bold, italic,
// colours and every word stay. One undo step.
void apply_theme_to_document(QTextDocument& Document, const ThemeDefinition& Theme);

// The modal picker over the document themes: one card per theme, the current one marked
// and without a button, and for an imported proposal whether its own fonts stay. A card's
// Apply button is the only way to accept it; any other close rejects it. It changes
// nothing: after an accepted run the caller reads selected_theme_name() and
// keep_source_formatting(). GUI thread only.
class ThemePickerDialog : public QDialog {
    Q_OBJECT

public:
    // ImportedFrom is the source file's name of an imported proposal, empty otherwise; only
    // then is the keep-source question asked, ticked when PreserveSourceFormatting is set.
    explicit ThemePickerDialog(const QString& CurrentThemeName, QWidget* Parent = nullptr,
                               bool PreserveSourceFormatting = false, const QString& ImportedFrom = QString());

    const QString& selected_theme_name() const { return _selected_theme_name; }
    // Whether the imported document keeps its own fonts; nothing when the question was not
    // asked, which leaves the proposal's flag as it is (never read it as "off").
    std::optional<bool> keep_source_formatting() const;

    // The keep-source check box, for tests and the gallery; null when it was not offered.
    QCheckBox* keep_source_checkbox() const { return _keep_source_checkbox; }

    void apply_theme(const QString& Name);

private:
    // One card: the theme's name in its heading family (marked on the current theme), the
    // Apply button on the others, and its header/footer and Contents designs.
    QWidget* _build_theme_card(const QString& Name, const ThemeDefinition& Theme, bool IsApplied);

    QString _selected_theme_name;
    QCheckBox* _keep_source_checkbox = nullptr;
};
