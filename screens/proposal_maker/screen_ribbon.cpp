// The ribbon under the header bar: tool groups that wrap whole onto further rows on a
// narrow window, with Export pinned at the top right; and the AI status chip in it.
#include <QComboBox>
#include <QFont>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextListFormat>
#include <functional>

#include "core/look/font_manager.h"
#include "core/look/theme.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/screen.h"
#include "widgets/accessibility.h"
#include "widgets/flow_layout.h"
#include "widgets/kit/widgets_common.h"
#include "widgets/ribbon_icons.h"

namespace {

constexpr int ICON_TOOL_WIDTH_PX = 30;
constexpr int ICON_SIZE_PX = 16;
constexpr int AI_STATUS_CHIP_TEXT_MAX_PX = 200;

// A square tool showing a glyph, or the short text when no glyph is given.
QPushButton* IconButton(const QString& Text, const QString& ToolTip, const std::function<void()>& Handler,
                        bool IsCheckable = false, const QString& Glyph = QString()) {
    auto* Button = new QPushButton(Glyph.isEmpty() ? Text : QString());
    Button->setToolTip(ToolTip);
    Button->setFixedWidth(ICON_TOOL_WIDTH_PX);
    screen_style::_compact(Button, RIBBON_ICON_BUTTON_HEIGHT_PX);
    Button->setCursor(Qt::PointingHandCursor);
    Button->setCheckable(IsCheckable);
    Button->setStyleSheet(screen_style::_ribbon_icon_stylesheet());
    if (!Glyph.isEmpty()) {
        Button->setIcon(RibbonIconFactory::icon(Glyph, ICON_SIZE_PX));
        Button->setIconSize(QSize(ICON_SIZE_PX, ICON_SIZE_PX));
    }
    name_control(Button, ToolTip);
    QObject::connect(Button, &QPushButton::clicked, Button, [Handler] { Handler(); });
    return Button;
}

// A labelled tool 26 px high; "secondary" gives the accent (AI) styling.
QPushButton* GhostButton(const QString& Text, const QString& Kind, const QString& ToolTip,
                         const std::function<void()>& Handler, const QString& Glyph = QString()) {
    QPushButton* Button = make_button(Text, Kind);
    const bool IsAccent = Kind == QStringLiteral("secondary");
    Button->setStyleSheet(screen_style::_ribbon_text_stylesheet(IsAccent));
    if (!Glyph.isEmpty()) {
        screen_style::_add_leading_icon(Button, Glyph, IsAccent ? QStringLiteral("accent") : QStringLiteral("text"));
    }
    if (!ToolTip.isEmpty()) {
        Button->setToolTip(ToolTip);
    }
    screen_style::_compact(Button, RIBBON_BUTTON_HEIGHT_PX);
    QObject::connect(Button, &QPushButton::clicked, Button, [Handler] { Handler(); });
    return Button;
}

}  // namespace

QFrame* ProposalMakerScreen::_build_ribbon() {
    auto* Ribbon = new QFrame;
    Ribbon->setObjectName(QStringLiteral("ProposalRibbon"));
    Ribbon->setStyleSheet(screen_style::_command_strip_stylesheet(QStringLiteral("ProposalRibbon"), COLORS["surface"]));
    apply_flow_size_policy(Ribbon);
    auto* Outer = new QHBoxLayout(Ribbon);
    Outer->setContentsMargins(0, CHROME_BAR_VERTICAL_MARGIN_PX, 8, CHROME_BAR_VERTICAL_MARGIN_PX);
    Outer->setSpacing(4);

    _ribbon_tools_container = new QWidget;
    apply_flow_size_policy(_ribbon_tools_container);
    auto* Flow = new FlowLayout(_ribbon_tools_container, QMargins(8, 0, 8, 0));
    Outer->addWidget(_ribbon_tools_container, 1);

    const auto [FamilyCombo, SizeCombo] = _build_font_controls();
    Flow->addWidget(build_toolbar_group({FamilyCombo, SizeCombo}, DEFAULT_ITEM_SPACING, false));

    bold_button = IconButton(
        QStringLiteral("B"), QStringLiteral("Bold"), [this] { _toggle_char_format(QStringLiteral("bold")); }, true);
    italic_button = IconButton(
        QStringLiteral("I"), QStringLiteral("Italic"), [this] { _toggle_char_format(QStringLiteral("italic")); }, true);
    underline_button = IconButton(
        QStringLiteral("U"), QStringLiteral("Underline"), [this] { _toggle_char_format(QStringLiteral("underline")); },
        true);
    QFont ItalicFont = italic_button->font();
    ItalicFont.setItalic(true);
    italic_button->setFont(ItalicFont);
    QFont UnderlineFont = underline_button->font();
    UnderlineFont.setUnderline(true);
    underline_button->setFont(UnderlineFont);
    QList<QWidget*> CharacterGroup{bold_button, italic_button, underline_button};
    for (const int Level : {1, 2, 3}) {
        const QString Number = QString::number(Level);
        CharacterGroup.append(IconButton(
            QStringLiteral("H") + Number, QStringLiteral("Heading ") + Number, [this, Level] { _apply_heading(Level); },
            false, QStringLiteral("heading-") + Number));
    }
    Flow->addWidget(build_toolbar_group(CharacterGroup));

    Flow->addWidget(build_toolbar_group({
        IconButton(
            QString(), QStringLiteral("Align left"), [this] { _set_alignment(Qt::AlignLeft); }, false,
            QStringLiteral("align-left")),
        IconButton(
            QString(), QStringLiteral("Align center"), [this] { _set_alignment(Qt::AlignCenter); }, false,
            QStringLiteral("align-center")),
        IconButton(
            QString(), QStringLiteral("Align right"), [this] { _set_alignment(Qt::AlignRight); }, false,
            QStringLiteral("align-right")),
    }));
    Flow->addWidget(build_toolbar_group({
        IconButton(
            QStringLiteral("\u2022"), QStringLiteral("Bullet list"), [this] { _apply_list(QTextListFormat::ListDisc); },
            false, QStringLiteral("list")),
        IconButton(
            QStringLiteral("1."), QStringLiteral("Numbered list"),
            [this] { _apply_list(QTextListFormat::ListDecimal); }, false, QStringLiteral("list-ordered")),
    }));
    Flow->addWidget(build_toolbar_group({
        IconButton(
            QString(), QStringLiteral("Undo"), [this] { editor->undo(); }, false, QStringLiteral("undo")),
        IconButton(
            QString(), QStringLiteral("Redo"), [this] { editor->redo(); }, false, QStringLiteral("redo")),
    }));

    // Not connected yet: the page kinds, themes, preview and history arrive with their own
    // features and stay disabled until then. AI Polish All, Clear AI Labels and Export are
    // wired and enabled by the writing aids (screen_selection_actions.cpp).
    const auto not_yet = [] {};
    insert_page_button = GhostButton(QStringLiteral("Insert page \u25BE"), QStringLiteral("ghost"),
                                     QStringLiteral("Insert a cover, contents, section or annexure page"), not_yet,
                                     QStringLiteral("file-plus"));
    insert_page_button->setEnabled(false);
    Flow->addWidget(build_toolbar_group({
        IconButton(
            QString(), QStringLiteral("Insert image"), [this] { _on_insert_image_clicked(); }, false,
            QStringLiteral("image")),
        IconButton(
            QString(), QStringLiteral("Insert table"), [this] { _on_insert_table_clicked(); }, false,
            QStringLiteral("table")),
        insert_page_button,
    }));

    ai_status_chip = new QLabel;
    _style_ai_status_chip(AI_STATUS_TEXT[0].second, false);
    ai_polish_all_button = GhostButton(QStringLiteral("AI Polish All"), QStringLiteral("secondary"), QString(), not_yet,
                                       QStringLiteral("sparkles"));
    ai_polish_all_button->setEnabled(false);
    clear_ai_labels_button =
        GhostButton(CLEAR_AI_LABELS_LABEL, QStringLiteral("ghost"), CLEAR_AI_LABELS_TOOLTIP, not_yet);
    clear_ai_labels_button->setEnabled(false);
    Flow->addWidget(build_toolbar_group({ai_status_chip, ai_polish_all_button, clear_ai_labels_button}));

    header_footer_button = GhostButton(QStringLiteral("Header && footer"), QStringLiteral("ghost"),
                                       QStringLiteral("Text printed at the top and bottom of every exported page"),
                                       [this] { _on_header_footer_clicked(); });
    theme_button = GhostButton(QStringLiteral("Theme \u25BE"), QStringLiteral("ghost"),
                               QStringLiteral("Colours and type for this proposal"), not_yet);
    theme_button->setEnabled(false);
    preview_button = GhostButton(QStringLiteral("Preview"), QStringLiteral("ghost"),
                                 QStringLiteral("Read the proposal as printed pages"), not_yet, QStringLiteral("eye"));
    preview_button->setEnabled(false);
    Flow->addWidget(build_toolbar_group({header_footer_button, theme_button, preview_button}));

    save_version_button = GhostButton(
        QStringLiteral("Save version"), QStringLiteral("ghost"),
        QStringLiteral("Save a labelled snapshot of this proposal"), [this] { _on_save_version_clicked(); },
        QStringLiteral("bookmark"));
    history_button =
        GhostButton(QStringLiteral("History"), QStringLiteral("ghost"),
                    QStringLiteral("Saved versions, and compare two of them"), not_yet, QStringLiteral("history"));
    history_button->setEnabled(false);
    Flow->addWidget(build_toolbar_group({save_version_button, history_button}));

    export_button = make_button(QStringLiteral("Export \u25BE"), QStringLiteral("primary"));
    export_button->setStyleSheet(
        // No vertical padding: at the ribbon's 26 px the kit's padding would cut the
        // descenders of the label.
        export_button->styleSheet() + QStringLiteral("QPushButton{padding:0px 12px; font-weight:") +
        QString::number(STRONG_WEIGHT) + QStringLiteral("; border-radius:") + QString::number(BUTTON_RADIUS_PX) +
        QStringLiteral("px;}QPushButton:focus{border:2px solid ") + COLORS["focus_ring"] + QStringLiteral(";}"));
    screen_style::_add_leading_icon(export_button, QStringLiteral("download"), QStringLiteral("on_accent"));
    screen_style::_compact(export_button, RIBBON_BUTTON_HEIGHT_PX);
    export_button->setEnabled(false);
    Outer->addWidget(export_button, 0, Qt::AlignTop | Qt::AlignRight);
    return Ribbon;
}

// ---- AI status chip -------------------------------------------------------------------

void ProposalMakerScreen::_style_ai_status_chip(const QString& Text, bool IsReady) {
    if (!ai_status_chip) {
        return;
    }
    const QString Dot = IsReady ? COLORS["success"] : COLORS["text_disabled"];
    ai_status_chip->setTextFormat(Qt::RichText);
    ai_status_chip->setText(
        QStringLiteral("<span style=\"color:") + Dot + QStringLiteral("\">\u25CF</span> ") +
        ai_status_chip->fontMetrics().elidedText(Text, Qt::ElideRight, AI_STATUS_CHIP_TEXT_MAX_PX).toHtmlEscaped());
    // The long states are shortened on the chip so its group still fits a narrow window;
    // the whole text stays in the tooltip and the accessible name.
    ai_status_chip->setToolTip(Text);
    ai_status_chip->setAccessibleName(Text);
    ai_status_chip->setStyleSheet(
        IsReady
            ? screen_style::_status_chip_stylesheet(COLORS["success_soft"], COLORS["success_soft"], COLORS["success"])
            : screen_style::_status_chip_stylesheet(COLORS["surface_alt"], COLORS["border"], COLORS["text_muted"]));
    screen_style::_compact(ai_status_chip, RIBBON_BUTTON_HEIGHT_PX);
}

QString ProposalMakerScreen::_ai_status_text() const {
    const AiModelState State = _services.AiRuntime->state();
    for (const auto& [Each, Text] : AI_STATUS_TEXT) {
        if (Each == State) {
            QString Shown = Text;
            return Shown.replace(QStringLiteral("{model}"), public_model_name(_services.AiRuntime->model_tag()));
        }
    }
    return state_text(State);
}

void ProposalMakerScreen::_refresh_ai_status_chip() {
    _style_ai_status_chip(_ai_status_text(), _services.AiRuntime->state() == AiModelState::READY);
}
