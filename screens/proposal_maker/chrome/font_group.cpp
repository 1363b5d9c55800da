// The ribbon's font group: the family and size boxes and their refresh from the caret.
#include "screens/proposal_maker/chrome/font_group.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>

#include <QComboBox>
#include <QDoubleValidator>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLineEdit>
#include <QLocale>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "desktop/look/stylesheet.h"
#include "models/proposal.h"
#include "screens/proposal_maker/chrome/chrome_style.h"
#include "screens/proposal_maker/maker_constants.h"
#include "screens/proposal_maker/maker_context.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/roles/maker_view.h"
#include "services/document/char_format_state.h"
#include "widgets/accessibility.h"
#include "widgets/elided_combo_box.h"

namespace {

// Room beside a font list row's name: its padding and the list's scroll bar.
constexpr int FONT_LIST_ROW_SLACK_PX = 40;

constexpr int FONT_FAMILY_VISIBLE_ROWS = 20;
constexpr int POINT_SIZE_DECIMALS = 1;
// The size box's side padding, and what its frame, padding, focus ring, drop-down and the
// line edit's own margins take beside the text.
constexpr int SIZE_BOX_PADDING_LEFT_PX = 4;
constexpr int SIZE_BOX_PADDING_RIGHT_PX = 2;
constexpr int SIZE_BOX_DROP_DOWN_PX = 16;  // the look's drop-down corner
constexpr int SIZE_BOX_CHROME_PX =
    2 * FOCUS_RING_WIDTH + SIZE_BOX_PADDING_LEFT_PX + SIZE_BOX_PADDING_RIGHT_PX + SIZE_BOX_DROP_DOWN_PX + 4 + 2;
// What the family box's frame, focus ring, padding and drop-down take beside its text.
constexpr int FAMILY_BOX_CHROME_PX = 2 * FOCUS_RING_WIDTH + 2 * 8 + SIZE_BOX_DROP_DOWN_PX + 10;
// A typed size within this many points of the one shown is no change.
constexpr double POINT_SIZE_TOLERANCE = 0.05;

}  // namespace

FontGroup::FontGroup(MakerContext& Document, QObject* Parent) : QObject(Parent), _document(Document) {
    _build_font_controls();
    _format_state_timer = new QTimer(this);
    _format_state_timer->setSingleShot(true);
    connect(_format_state_timer, &QTimer::timeout, this, &FontGroup::refresh_format_controls);
}

void FontGroup::_build_font_controls() {
    // Long family names end in "…" rather than under the arrow.
    _font_family_combo = new ElidedComboBox;
    _font_family_combo->setObjectName(QStringLiteral("RibbonFontFamily"));
    _font_family_combo->setToolTip(QStringLiteral("Font"));
    name_control(_font_family_combo, QStringLiteral("Font family"));
    // Wide enough for the faces the themes print in, so the face of the page shows whole.
    int WidestFace = 0;
    for (const auto& Theme : THEMES) {
        for (const QString& Face : {Theme.second.HeaderFontFamily, Theme.second.BodyFontFamily}) {
            WidestFace = std::max(WidestFace, _font_family_combo->fontMetrics().horizontalAdvance(Face));
        }
    }
    _font_family_combo->setFixedWidth(std::max(RIBBON_FONT_FAMILY_WIDTH_PX, WidestFace + FAMILY_BOX_CHROME_PX));
    _font_family_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    _font_family_combo->setMaxVisibleItems(FONT_FAMILY_VISIBLE_ROWS);
    // Names starting with "." are the system's private faces.
    for (const QString& Family : QFontDatabase::families()) {
        if (!Family.isEmpty() && !Family.startsWith(QLatin1Char('.'))) {
            _font_family_combo->addItem(Family);
        }
    }
    _font_family_combo->setCurrentIndex(-1);
    connect(_font_family_combo, &QComboBox::activated, this, &FontGroup::_on_font_family_chosen);
    // The list is a window of its own: its hiding is the one sign that it closed. It opens as
    // wide as its longest name in bold (the face of the row under the pointer), so faces of
    // one family ("DejaVu Sans", "DejaVu Sans Mono") can be told apart; the box stays narrow.
    QFont BoldRow = _font_family_combo->font();
    BoldRow.setBold(true);
    const QFontMetrics RowMetrics(BoldRow);
    int Widest = 0;
    for (int Row = 0; Row < _font_family_combo->count(); ++Row) {
        Widest = std::max(Widest, RowMetrics.horizontalAdvance(_font_family_combo->itemText(Row)));
    }
    _font_family_combo->view()->window()->setMinimumWidth(
        std::max(RIBBON_FONT_FAMILY_WIDTH_PX, Widest + FONT_LIST_ROW_SLACK_PX));
    _font_family_combo->view()->window()->installEventFilter(this);
    screen_style::_compact(_font_family_combo, RIBBON_ICON_BUTTON_HEIGHT_PX);

    _font_size_combo = new QComboBox;
    _font_size_combo->setObjectName(QStringLiteral("RibbonFontSize"));
    _font_size_combo->setEditable(true);
    _font_size_combo->setInsertPolicy(QComboBox::NoInsert);
    _font_size_combo->setToolTip(QStringLiteral("Font size"));
    name_control(_font_size_combo, QStringLiteral("Font size"));
    _font_size_combo->lineEdit()->setAccessibleName(QStringLiteral("Font size"));
    // A size is shown whole ("10.3", never its tail): slim side padding, the same with the
    // focus ring, and room for the widest size beside the drop-down.
    _font_size_combo->setStyleSheet(
        QStringLiteral("QComboBox { padding: 3px %1px 3px %2px; } QComboBox:focus { padding: 2px %3px 2px %4px; }")
            .arg(SIZE_BOX_PADDING_RIGHT_PX)
            .arg(SIZE_BOX_PADDING_LEFT_PX)
            .arg(SIZE_BOX_PADDING_RIGHT_PX - 1)
            .arg(SIZE_BOX_PADDING_LEFT_PX - 1));
    const int WidestSize = _font_size_combo->fontMetrics().horizontalAdvance(QStringLiteral("88.8"));
    _font_size_combo->setFixedWidth(std::max(RIBBON_FONT_SIZE_WIDTH_PX, WidestSize + SIZE_BOX_CHROME_PX));
    for (const double Size : STANDARD_POINT_SIZES) {
        _font_size_combo->addItem(format_point_size(Size));
    }
    auto* Validator = new QDoubleValidator(MIN_POINT_SIZE, MAX_POINT_SIZE, POINT_SIZE_DECIMALS, _font_size_combo);
    Validator->setNotation(QDoubleValidator::StandardNotation);
    // "." as in the list, whatever the user's region.
    Validator->setLocale(QLocale::c());
    _font_size_combo->setValidator(Validator);
    _font_size_combo->setEditText(QString());
    connect(_font_size_combo, &QComboBox::activated, this, [this](int) { _on_font_size_entered(); });
    connect(_font_size_combo->lineEdit(), &QLineEdit::returnPressed, this, &FontGroup::_on_font_size_entered);
    screen_style::_compact(_font_size_combo, RIBBON_ICON_BUTTON_HEIGHT_PX);

    _shown_point_size.reset();
}

void FontGroup::connect_font_controls() {
    // The caret, a format given to what is typed next, and a format change of the text.
    const auto Follow = [this] {
        if (_document.is_alive()) {
            schedule_format_controls_refresh();
        }
    };
    connect(&_document.View.text_view(), &QTextEdit::cursorPositionChanged, this, Follow);
    connect(&_document.View.text_view(), &QTextEdit::currentCharFormatChanged, this, Follow);
    connect(&_document.Open, &OpenProposal::TextChanged, this, Follow);
}

void FontGroup::schedule_format_controls_refresh() {
    _format_state_timer->start(FORMAT_STATE_DEBOUNCE_MS);
}

void FontGroup::refresh_format_controls() {
    if (!_document.is_alive()) {
        return;
    }
    QTextEdit* Editor = &_document.View.text_view();
    const QTextCursor Cursor = Editor->textCursor();
    const CharFormatSummary Summary = summarize_char_format(_document.Open.text(), Cursor.charFormat(),
                                                            Cursor.selectionStart(), Cursor.selectionEnd());

    // Nothing below may look like the user's choice to the controls' handlers.
    const QSignalBlocker FamilyBlocker(_font_family_combo);
    const QSignalBlocker SizeBlocker(_font_size_combo);

    if (!Summary.FontFamily) {
        _font_family_combo->setCurrentIndex(-1);
    } else {
        int Row = _font_family_combo->findText(*Summary.FontFamily, Qt::MatchFixedString);
        if (Row < 0) {
            // A family that is not installed still shows by its name.
            _font_family_combo->insertItem(0, *Summary.FontFamily);
            Row = 0;
        }
        _font_family_combo->setCurrentIndex(Row);
    }

    _shown_point_size = Summary.PointSize;
    _font_size_combo->setEditText(Summary.PointSize ? format_point_size(*Summary.PointSize) : QString());

    emit CharacterStyleShown(Summary.IsBold, Summary.IsItalic, Summary.IsUnderline);
}

void FontGroup::_merge_char_format_into_selection(const QTextCharFormat& Format) {
    QTextEdit* Editor = &_document.View.text_view();
    if (Editor == nullptr || Editor->isReadOnly()) {
        return;
    }
    const QTextCursor Cursor = Editor->textCursor();
    if (!Cursor.hasSelection()) {
        QTextCursor Word = Cursor;
        Word.select(QTextCursor::WordUnderCursor);
        if (Word.hasSelection()) {
            Word.mergeCharFormat(Format);
        }
    }
    Editor->mergeCurrentCharFormat(Format);
    _focus_page_unless_leaving(_font_family_combo);
    schedule_format_controls_refresh();
}

void FontGroup::_apply_point_size_to_selection(double Size) {
    QTextEdit* Editor = &_document.View.text_view();
    if (Editor == nullptr || Editor->isReadOnly()) {
        return;
    }
    // A relative size step (headings carry one) is drawn instead of any point size, and a
    // pixel size would win over it too; both go, so the text is then exactly Size. A merge
    // can only add properties, so each fragment's own format is set anew.
    QTextCharFormat Format;
    Format.setFontPointSize(Size);
    const QList<int> Cleared{QTextFormat::FontSizeAdjustment, QTextFormat::FontPixelSize};
    const QTextCursor Cursor = Editor->textCursor();
    QTextCursor Range = Cursor;
    if (!Range.hasSelection()) {
        Range.select(QTextCursor::WordUnderCursor);
    }
    if (Range.hasSelection()) {
        rewrite_char_format(_document.Open.text(), Range.selectionStart(), Range.selectionEnd(), Format, Cleared);
    }
    if (!Cursor.hasSelection()) {
        QTextCharFormat Next = Editor->currentCharFormat();
        Next.merge(Format);
        for (const int Property : Cleared) {
            Next.clearProperty(Property);
        }
        Editor->setCurrentCharFormat(Next);
    }
    // A typed size that matches a list entry arrives twice (the box activates the entry on
    // Return, then Return itself); the second time it is already the size shown.
    _shown_point_size = Size;
    _focus_page_unless_leaving(_font_size_combo);
    schedule_format_controls_refresh();
}

void FontGroup::_focus_page_unless_leaving(const QWidget* Box) {
    // A box left by Tab or a click elsewhere in the window (the other box too) reports its
    // entry as the focus moves on (Qt activates an editable box's text on focus-out): the
    // focus stays where it went. A choice from a box's list, or Return in it, gives the
    // keyboard back to the page.
    const QWidget* Focus = QApplication::focusWidget();
    const bool IsLeaving =
        Focus != nullptr && Focus->window() == Box->window() && Focus != Box && !Box->isAncestorOf(Focus);
    if (!IsLeaving) {
        _document.View.focus_view();
    }
}

bool FontGroup::eventFilter(QObject* Watched, QEvent* Event) {
    if (Event->type() == QEvent::Hide && _font_family_combo != nullptr &&
        Watched == _font_family_combo->view()->window()) {
        // After the box has taken the focus back from its list.
        QTimer::singleShot(0, this, [this] {
            if (_document.is_alive() && _font_family_combo->hasFocus()) {
                _focus_page_unless_leaving(_font_family_combo);
            }
        });
    }
    return QObject::eventFilter(Watched, Event);
}

void FontGroup::_on_font_family_chosen(int Index) {
    const QString Family = _font_family_combo->itemText(Index);
    if (Family.isEmpty()) {
        return;
    }
    QTextCharFormat Format;
    Format.setFontFamilies(QStringList{Family});
    _merge_char_format_into_selection(Format);
}

void FontGroup::_on_font_size_entered() {
    const std::optional<double> Size = parse_point_size(_font_size_combo->currentText());
    if (!Size) {
        schedule_format_controls_refresh();
        return;
    }
    if (_shown_point_size && std::abs(*Size - *_shown_point_size) < POINT_SIZE_TOLERANCE) {
        _focus_page_unless_leaving(_font_size_combo);
        return;
    }
    _apply_point_size_to_selection(*Size);
}
