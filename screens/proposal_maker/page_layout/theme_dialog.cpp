// The theme picker: one card per document theme, the keep-source question of an imported
// proposal, and the theme's fonts applied to a document.
#include "screens/proposal_maker/page_layout/theme_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

#include "desktop/look/font_manager.h"
#include "desktop/look/theme.h"
#include "models/proposal.h"
#include "services/document/body_typography.h"
#include "services/document/print_layout.h"
#include "widgets/accessibility.h"
#include "widgets/kit/widgets_common.h"

namespace theme_picker {

const QString WINDOW_TITLE = QStringLiteral("\U0001F3A8 Template Themes");
const QString HINT_TEXT = QStringLiteral(
    "Applies to whole document: header & description fonts \u00b7 header/footer design \u00b7 index (TOC) page design");
const QString FOOTER_NOTE = QStringLiteral(
    "Applying a theme re-styles ALL pages \u2014 including inserted cover, gallery, TOC and annexure pages. Text "
    "content is never changed.");
const QString APPLIED_SUFFIX = QStringLiteral(" \u2714 applied");
const QString KEEP_SOURCE_PREFIX = QStringLiteral("Keep the fonts and colours from ");
const QString KEEP_SOURCE_TOOLTIP = QStringLiteral(
    "On: the imported document keeps its own fonts, sizes and colours, and the theme sets only margins, "
    "header/footer and TOC design.\nOff: the theme's fonts are used throughout, like a proposal written here.");
// This name is also the id in the style sheet selector that _build_theme_card writes, so a new
// value must remain a valid style sheet id.
const QString CARD_OBJECT_NAME = QStringLiteral("ThemeCard");

}  // namespace theme_picker

using namespace theme_picker;

namespace {

// Closing follows straight after the font size number, so it has to start with the unit. With a
// size of 11, the default gives "font-size:11px;" and the footer's value gives "font-size:11px;
// margin-top:6px;".
QString hint_style(const QString& Closing = QStringLiteral("px;")) {
    return QStringLiteral("color:") + PALETTE[QStringLiteral("muted")] + QStringLiteral("; font-size:") +
           QString::number(FONTS[QStringLiteral("small")]) + Closing;
}

// Texts of the theme table and file names are shown as written, never read as markup.
QLabel* plain_label(const QString& Text, const QString& StyleSheet, bool IsWrapped) {
    // The label is created without a parent; it gets one, and with it an owner, once the layout it
    // is added to belongs to a widget.
    auto* Label = new QLabel(Text);
    Label->setTextFormat(Qt::PlainText);
    Label->setWordWrap(IsWrapped);
    Label->setStyleSheet(StyleSheet);
    return Label;
}

}  // namespace

void apply_theme_to_document(QTextDocument& Document, const ThemeDefinition& Theme) {
    // The call's return value is dropped on purpose; the cast states that to the compiler.
    static_cast<void>(apply_theme_typography(Document, Theme, BODY_POINT_SIZE));
}

// The selection starts as the current theme, so selected_theme_name() still reads that name after
// a cancel. Only the dialog's result tells a choice from a close.
ThemePickerDialog::ThemePickerDialog(const QString& CurrentThemeName, QWidget* Parent, bool PreserveSourceFormatting,
                                     const QString& ImportedFrom)
    : QDialog(Parent), _selected_theme_name(CurrentThemeName) {
    setWindowTitle(WINDOW_TITLE);
    setMinimumWidth(MIN_DIALOG_WIDTH);
    auto* Layout = new QVBoxLayout(this);

    Layout->addWidget(plain_label(HINT_TEXT, hint_style(), true));
    for (const auto& [Name, Theme] : THEMES) {
        // The current theme is found by exact name. If CurrentThemeName matches no entry of
        // THEMES, no card is marked and every card gets an Apply button.
        Layout->addWidget(_build_theme_card(Name, Theme, Name == CurrentThemeName));
    }
    // Without a source file name the pointer stays null, and keep_source_formatting() relies on
    // that to report that nothing was asked.
    if (!ImportedFrom.isEmpty()) {
        // A check box reads "&" as its mnemonic marker: the file name's own are doubled.
        QString FileName = ImportedFrom;
        // replace() changes the string in place, hence the copy of the const argument. A file
        // "Water & Soil.docx" goes in as "Water && Soil.docx" and is shown with its single "&".
        _keep_source_checkbox =
            new QCheckBox(KEEP_SOURCE_PREFIX + FileName.replace(QLatin1Char('&'), QStringLiteral("&&")));
        _keep_source_checkbox->setChecked(PreserveSourceFormatting);
        _keep_source_checkbox->setToolTip(KEEP_SOURCE_TOOLTIP);
        Layout->addWidget(_keep_source_checkbox);
    }
    Layout->addWidget(plain_label(FOOTER_NOTE, hint_style(QStringLiteral("px; margin-top:6px;")), true));
}

// Three answers are possible: nothing when there is no check box, otherwise true or false from its
// present tick. The tick is read live, so the dialog must still exist when the caller asks.
std::optional<bool> ThemePickerDialog::keep_source_formatting() const {
    if (_keep_source_checkbox == nullptr) {
        return std::nullopt;
    }
    return _keep_source_checkbox->isChecked();
}

QWidget* ThemePickerDialog::_build_theme_card(const QString& Name, const ThemeDefinition& Theme, bool IsApplied) {
    auto* Card = new QWidget;
    Card->setObjectName(CARD_OBJECT_NAME);
    // The theme's name is kept on the card itself because all cards share one object name and
    // could not be told apart by it.
    Card->setProperty(CARD_THEME_PROPERTY, Name);
    // The card paints its own background; scoped to the card so its labels and button keep
    // their own borders.
    Card->setAttribute(Qt::WA_StyledBackground, true);
    const QString Background = IsApplied ? COLORS["accent_soft"] : COLORS["surface"];
    const QString Border = IsApplied ? COLORS["accent"] : COLORS["border"];
    // The "#" selector limits the rule to the widget with this object name. A bare declaration
    // would be inherited by the labels and the button inside, giving each its own border and
    // padding.
    Card->setStyleSheet(QStringLiteral("QWidget#") + CARD_OBJECT_NAME + QStringLiteral("{background:") + Background +
                        QStringLiteral("; border:1px solid ") + Border +
                        QStringLiteral("; border-radius:5px; padding:6px;}"));
    auto* CardLayout = new QVBoxLayout(Card);

    auto* Row = new QHBoxLayout;
    // The family name is quoted because it may contain spaces. Only the title uses the theme's
    // font, as a small preview; the description below keeps the hint style.
    QLabel* Title = plain_label(
        IsApplied ? Name + APPLIED_SUFFIX : Name,
        QStringLiteral("font-family:'") + Theme.HeaderFontFamily + QStringLiteral("'; font-weight:bold;"), false);
    Row->addWidget(Title);
    Row->addStretch(1);
    if (!IsApplied) {
        QPushButton* Apply = make_button(APPLY_LABEL, QStringLiteral("secondary"));
        // Every button shows the same word, so its control name adds the theme to tell the buttons
        // apart.
        name_control(Apply, APPLY_LABEL + QLatin1Char(' ') + Name);
        // Return never applies whichever card holds the focus: a theme is chosen by a click
        // (or Space on the button).
        Apply->setAutoDefault(false);
        // Name is captured by value because the click comes long after this call has returned and
        // its reference parameter is gone.
        connect(Apply, &QPushButton::clicked, this, [this, Name] { apply_theme(Name); });
        Row->addWidget(Apply);
    }
    CardLayout->addLayout(Row);
    CardLayout->addWidget(plain_label(Theme.HeaderFooterDescription + QStringLiteral(" \u00b7 ") + Theme.TocDescription,
                                      hint_style(), true));
    return Card;
}

// The name is stored before accept(), so whatever reacts to the dialog closing already reads the
// new choice. Name is not checked against THEMES here.
void ThemePickerDialog::apply_theme(const QString& Name) {
    _selected_theme_name = Name;
    accept();
}
