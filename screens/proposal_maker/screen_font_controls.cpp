// The ribbon's font group: the family and size boxes, and the debounced refresh that keeps
// them and the Bold, Italic and Underline buttons in step with the caret or selection,
// the way a word processor's do. A chosen family or typed size becomes a character format
// merged into the selection, or into the word under the caret and the text typed next.
#include <QComboBox>
#include <QDoubleValidator>
#include <QFontDatabase>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <cmath>

#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/screen.h"
#include "services/document/char_format_state.h"
#include "widgets/accessibility.h"
#include "widgets/elided_combo_box.h"

namespace {

constexpr int FONT_FAMILY_VISIBLE_ROWS = 20;
constexpr int POINT_SIZE_DECIMALS = 1;
// A typed size within this many points of the one shown is no change.
constexpr double POINT_SIZE_TOLERANCE = 0.05;

}  // namespace

std::pair<QComboBox*, QComboBox*> ProposalMakerScreen::_build_font_controls() {
    // Long family names end in "…" rather than under the arrow.
    font_family_combo = new ElidedComboBox;
    font_family_combo->setToolTip(QStringLiteral("Font"));
    name_control(font_family_combo, QStringLiteral("Font family"));
    font_family_combo->setFixedWidth(RIBBON_FONT_FAMILY_WIDTH_PX);
    font_family_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    font_family_combo->setMaxVisibleItems(FONT_FAMILY_VISIBLE_ROWS);
    // Names starting with "." are the system's private faces.
    for (const QString& Family : QFontDatabase::families()) {
        if (!Family.isEmpty() && !Family.startsWith(QLatin1Char('.'))) {
            font_family_combo->addItem(Family);
        }
    }
    font_family_combo->setCurrentIndex(-1);
    connect(font_family_combo, &QComboBox::activated, this, &ProposalMakerScreen::_on_font_family_chosen);
    screen_style::_compact(font_family_combo, RIBBON_ICON_BUTTON_HEIGHT_PX);

    font_size_combo = new QComboBox;
    font_size_combo->setEditable(true);
    font_size_combo->setInsertPolicy(QComboBox::NoInsert);
    font_size_combo->setToolTip(QStringLiteral("Font size"));
    name_control(font_size_combo, QStringLiteral("Font size"));
    font_size_combo->setFixedWidth(RIBBON_FONT_SIZE_WIDTH_PX);
    for (const double Size : STANDARD_POINT_SIZES) {
        font_size_combo->addItem(format_point_size(Size));
    }
    auto* Validator = new QDoubleValidator(MIN_POINT_SIZE, MAX_POINT_SIZE, POINT_SIZE_DECIMALS, font_size_combo);
    Validator->setNotation(QDoubleValidator::StandardNotation);
    // "." as in the list, whatever the user's region.
    Validator->setLocale(QLocale::c());
    font_size_combo->setValidator(Validator);
    font_size_combo->setEditText(QString());
    connect(font_size_combo, &QComboBox::activated, this, [this](int) { _on_font_size_entered(); });
    connect(font_size_combo->lineEdit(), &QLineEdit::returnPressed, this, &ProposalMakerScreen::_on_font_size_entered);
    screen_style::_compact(font_size_combo, RIBBON_ICON_BUTTON_HEIGHT_PX);

    _shown_point_size.reset();
    return {font_family_combo, font_size_combo};
}

void ProposalMakerScreen::_connect_font_controls() {
    // The timer is made once, after the editor exists; until then refreshes do nothing.
    if (_format_state_timer == nullptr) {
        _format_state_timer = new QTimer(this);
        _format_state_timer->setSingleShot(true);
        connect(_format_state_timer, &QTimer::timeout, this, &ProposalMakerScreen::_refresh_format_controls);
    }
    connect(editor, &QTextEdit::cursorPositionChanged, this, [this] {
        if (_is_alive()) {
            _schedule_format_controls_refresh();
        }
    });
}

void ProposalMakerScreen::_schedule_format_controls_refresh() {
    if (_format_state_timer != nullptr) {
        _format_state_timer->start(FORMAT_STATE_DEBOUNCE_MS);
    }
}

void ProposalMakerScreen::_refresh_format_controls() {
    if (!_is_alive() || font_family_combo == nullptr || font_size_combo == nullptr) {
        return;
    }
    if (editor == nullptr || editor->document() == nullptr) {
        return;
    }
    const QTextCursor Cursor = editor->textCursor();
    const CharFormatSummary Summary =
        summarize_char_format(*editor->document(), Cursor.charFormat(), Cursor.selectionStart(), Cursor.selectionEnd());

    // Nothing below may look like the user's choice to the controls' handlers.
    const QSignalBlocker FamilyBlocker(font_family_combo);
    const QSignalBlocker SizeBlocker(font_size_combo);
    const QSignalBlocker BoldBlocker(bold_button);
    const QSignalBlocker ItalicBlocker(italic_button);
    const QSignalBlocker UnderlineBlocker(underline_button);

    if (!Summary.FontFamily) {
        font_family_combo->setCurrentIndex(-1);
    } else {
        int Row = font_family_combo->findText(*Summary.FontFamily, Qt::MatchFixedString);
        if (Row < 0) {
            // A family that is not installed still shows by its name.
            font_family_combo->insertItem(0, *Summary.FontFamily);
            Row = 0;
        }
        font_family_combo->setCurrentIndex(Row);
    }

    _shown_point_size = Summary.PointSize;
    font_size_combo->setEditText(Summary.PointSize ? format_point_size(*Summary.PointSize) : QString());

    const std::pair<QPushButton*, bool> States[] = {
        {bold_button, Summary.IsBold},
        {italic_button, Summary.IsItalic},
        {underline_button, Summary.IsUnderline},
    };
    for (const auto& [Button, IsOn] : States) {
        if (Button != nullptr) {
            Button->setChecked(IsOn);
        }
    }
}

void ProposalMakerScreen::_merge_char_format_into_selection(const QTextCharFormat& Format) {
    if (editor == nullptr || editor->isReadOnly()) {
        return;
    }
    const QTextCursor Cursor = editor->textCursor();
    if (!Cursor.hasSelection()) {
        QTextCursor Word = Cursor;
        Word.select(QTextCursor::WordUnderCursor);
        if (Word.hasSelection()) {
            Word.mergeCharFormat(Format);
        }
    }
    editor->mergeCurrentCharFormat(Format);
    editor->setFocus();
    _schedule_format_controls_refresh();
}

void ProposalMakerScreen::_apply_point_size_to_selection(double Size) {
    if (editor == nullptr || editor->isReadOnly()) {
        return;
    }
    // A relative size step (headings carry one) is drawn instead of any point size, and a
    // pixel size would win over it too; both go, so the text is then exactly Size. A merge
    // can only add properties, so each fragment's own format is set anew.
    QTextCharFormat Format;
    Format.setFontPointSize(Size);
    const QList<int> Cleared{QTextFormat::FontSizeAdjustment, QTextFormat::FontPixelSize};
    const QTextCursor Cursor = editor->textCursor();
    QTextCursor Range = Cursor;
    if (!Range.hasSelection()) {
        Range.select(QTextCursor::WordUnderCursor);
    }
    if (Range.hasSelection()) {
        rewrite_char_format(*editor->document(), Range.selectionStart(), Range.selectionEnd(), Format, Cleared);
    }
    if (!Cursor.hasSelection()) {
        QTextCharFormat Next = editor->currentCharFormat();
        Next.merge(Format);
        for (const int Property : Cleared) {
            Next.clearProperty(Property);
        }
        editor->setCurrentCharFormat(Next);
    }
    // A typed size that matches a list entry arrives twice (the box activates the entry on
    // Return, then Return itself); the second time it is already the size shown.
    _shown_point_size = Size;
    editor->setFocus();
    _schedule_format_controls_refresh();
}

void ProposalMakerScreen::_on_font_family_chosen(int Index) {
    const QString Family = font_family_combo->itemText(Index);
    if (Family.isEmpty()) {
        return;
    }
    QTextCharFormat Format;
    Format.setFontFamilies(QStringList{Family});
    _merge_char_format_into_selection(Format);
}

void ProposalMakerScreen::_on_font_size_entered() {
    const std::optional<double> Size = parse_point_size(font_size_combo->currentText());
    if (!Size) {
        _schedule_format_controls_refresh();
        return;
    }
    if (_shown_point_size && std::abs(*Size - *_shown_point_size) < POINT_SIZE_TOLERANCE) {
        editor->setFocus();
        return;
    }
    _apply_point_size_to_selection(*Size);
}
