// The ribbon under the header bar: tool groups that wrap whole onto a second row on a
// narrow window and on a narrower one hand the last groups to a "More" menu, with Export
// pinned at the top right; the AI status chip in it; and the keyboard's way through the
// maker's chrome.
#include "screens/proposal_maker/chrome/ribbon.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextEdit>
#include <QTextListFormat>
#include <algorithm>
#include <functional>
#include <limits>

#include "desktop/look/theme.h"
#include "screens/proposal_maker/chrome/chrome_style.h"
#include "screens/proposal_maker/chrome/format_commands.h"
#include "screens/proposal_maker/maker_constants.h"
#include "screens/proposal_maker/maker_context.h"
#include "screens/proposal_maker/maker_services.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/roles/maker_import.h"
#include "screens/proposal_maker/roles/maker_view.h"
#include "utils/text_utils.h"
#include "widgets/accessibility.h"
#include "widgets/dialogs.h"
#include "widgets/flow_layout.h"
#include "widgets/kit/widgets_common.h"
#include "widgets/menu_anchor.h"
#include "widgets/ribbon_icons.h"

namespace {

constexpr int ICON_TOOL_WIDTH_PX = 30;
const QString PAGE_KEYS_DESCRIPTION = QStringLiteral(
    "Tab passes through the page until you type in it, then writes a tab; Ctrl+Tab always moves on to the panel and "
    "Ctrl+Shift+Tab back to the ribbon");
constexpr int ICON_SIZE_PX = 16;
// Wide enough for the longest state with a model name of ordinary length; the ribbon wraps
// its groups, so the chip never has to give way to its neighbours.
constexpr int AI_STATUS_CHIP_TEXT_MAX_PX = 440;

// A square tool showing a glyph, or the short text when no glyph is given. A click acts on
// the page and leaves the caret there; the keyboard reaches it as one of the ribbon's tools.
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

// A labelled tool 26 px high; "secondary" gives the accent (AI) styling. Tab reaches it; a
// click leaves the keyboard focus where it was.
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

// The tool groups wrap onto at most two rows. On a window too narrow for that, the last
// groups, in order, leave the rows for the "More" menu at the second row's end, so no tool
// is cut or scrolled out of sight; only a window too narrow for the first group and "More"
// on two rows scrolls them sideways, and a tool reached with the keyboard is then scrolled
// into view, the first tools coming back once the keyboard leaves.
class RibbonToolsScroll : public QScrollArea {
public:
    explicit RibbonToolsScroll(QWidget* Tools) {
        setObjectName(QStringLiteral("RibbonToolsScroll"));
        setFrameShape(QFrame::NoFrame);
        setFocusPolicy(Qt::NoFocus);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWidgetResizable(true);
        setWidget(Tools);
        // The ribbon's own surface shows through.
        viewport()->setAutoFillBackground(false);
        Tools->setAutoFillBackground(false);
        apply_flow_size_policy(this);
        // A tool whose size changes (the AI chip's next state) asks for the groups' rows again
        // at the same width.
        Tools->installEventFilter(this);
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget* Before, QWidget* Now) {
            if (Now != nullptr && widget()->isAncestorOf(Now)) {
                ensureWidgetVisible(Now, ICON_TOOL_WIDTH_PX, 0);
            } else if (Before != nullptr && widget()->isAncestorOf(Before)) {
                // The keyboard has left the tools: the ribbon shows its first ones again.
                horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
            }
        });
    }

    // Groups, in the order they flow, that may leave the rows for More (the first stays),
    // and More's own group, the flow's last.
    void set_overflow(const QList<ToolbarGroup*>& Groups, ToolbarGroup* More) {
        _groups = Groups;
        _more = More;
        fit_tools();
    }

    // The groups that do not fit the rows, in order.
    QList<ToolbarGroup*> overflowing_groups() const {
        QList<ToolbarGroup*> Left;
        for (ToolbarGroup* Group : _groups) {
            if (Group->isHidden()) {
                Left.append(Group);
            }
        }
        return Left;
    }

    bool hasHeightForWidth() const override { return true; }

    int heightForWidth(int Width) const override {
        const int Inner = tools_width(Width);
        return widget()->heightForWidth(Inner) + (Inner > Width ? horizontalScrollBar()->sizeHint().height() : 0);
    }

    QSize sizeHint() const override {
        const int Width = widget()->sizeHint().width();
        return QSize(Width, heightForWidth(Width));
    }

    QSize minimumSizeHint() const override {
        const int Width = widget()->minimumSizeHint().width();
        return QSize(Width, heightForWidth(Width));
    }

protected:
    void resizeEvent(QResizeEvent* Event) override {
        fit_tools();
        QScrollArea::resizeEvent(Event);
    }

    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Watched == widget() && Event->type() == QEvent::LayoutRequest) {
            fit_tools();
        }
        return QScrollArea::eventFilter(Watched, Event);
    }

private:
    // The groups' height at Width were the first Kept groups shown, and More with them.
    int height_showing(int Width, qsizetype Kept, bool IsMoreShown) const {
        const auto* Flow = static_cast<const FlowLayout*>(widget()->layout());
        return Flow->height_for_width_showing(Width, [this, Kept, IsMoreShown](const QWidget* Each) {
            if (Each == _more) {
                return IsMoreShown;
            }
            const auto Found =
                std::find_if(_groups.cbegin(), _groups.cend(), [Each](const QWidget* Group) { return Group == Each; });
            return Found == _groups.cend() || Found - _groups.cbegin() < Kept;
        });
    }

    // As many groups in the rows as two rows hold at the area's width, the rest in More.
    void fit_overflow() {
        if (_more == nullptr || _groups.isEmpty()) {
            return;
        }
        const int Width = width();
        const qsizetype Count = _groups.size();
        // Two rows of the tallest group, as every group shares the rows' height.
        const int OneRow = height_showing(std::numeric_limits<int>::max() / 2, Count, false);
        const int TwoRows = 2 * OneRow + DEFAULT_ROW_SPACING;
        qsizetype Kept = Count;
        bool IsMoreShown = false;
        if (height_showing(Width, Count, false) > TwoRows) {
            IsMoreShown = true;
            Kept = Count - 1;
            while (Kept > 1 && height_showing(Width, Kept, true) > TwoRows) {
                --Kept;
            }
        }
        for (qsizetype Index = 0; Index < Count; ++Index) {
            if (_groups.at(Index)->isHidden() != (Index >= Kept)) {
                _groups.at(Index)->setHidden(Index >= Kept);
            }
        }
        if (_more->isHidden() == IsMoreShown) {
            _more->setHidden(!IsMoreShown);
        }
    }

    // The groups get the width on which they take two rows at most; on a width they fill in
    // fewer, the area's own.
    void fit_tools() {
        fit_overflow();
        const int Inner = tools_width(width());
        if (Inner != widget()->minimumWidth()) {
            widget()->setMinimumWidth(Inner);
            // Whether the scroll bar shows changes the height the ribbon needs.
            updateGeometry();
        }
    }

    // The narrowest width from Low up to High on which the groups are no taller than
    // Height; heights only grow as the width shrinks.
    int narrowest_width(int Low, int High, int Height) const {
        while (Low < High) {
            const int Middle = Low + (High - Low) / 2;
            if (widget()->heightForWidth(Middle) <= Height) {
                High = Middle;
            } else {
                Low = Middle + 1;
            }
        }
        return High;
    }

    // The groups' height on two rows: what they take just narrower than the narrowest width
    // that holds them on one row.
    int two_rows_height() const {
        const int Wide = 2 * widget()->sizeHint().width() + 1;
        const int OneRow = narrowest_width(1, Wide, widget()->heightForWidth(Wide));
        return widget()->heightForWidth(std::max(1, OneRow - 1));
    }

    // The narrowest width of at least Viewport on which the groups take no more than two rows.
    int tools_width(int Viewport) const {
        return narrowest_width(Viewport, std::max(Viewport, 2 * widget()->sizeHint().width()), two_rows_height());
    }

    QList<ToolbarGroup*> _groups;
    ToolbarGroup* _more = nullptr;
};

// What an entry of the "More" menu is called: the tool's label without its menu mark, or
// the name of a tool that shows a glyph.
QString overflow_entry_text(const QPushButton* Tool) {
    QString Text = Tool->text();
    Text.remove(QStringLiteral(" \u25BE"));
    return Text.isEmpty() ? Tool->accessibleName() : Text;
}

// The "More" menu: the tools of the groups that left the rows, in order, a line between
// groups; each entry does what its tool does and is enabled and checked as it is.
void fill_overflow_menu(QMenu& Menu, const QList<ToolbarGroup*>& Groups) {
    for (ToolbarGroup* Group : Groups) {
        if (!Menu.isEmpty()) {
            Menu.addSeparator();
        }
        for (int Index = 0; Index < Group->layout()->count(); ++Index) {
            QWidget* Member = Group->layout()->itemAt(Index)->widget();
            if (auto* Tool = qobject_cast<QPushButton*>(Member)) {
                QAction* Entry = Menu.addAction(Tool->icon(), overflow_entry_text(Tool));
                Entry->setToolTip(Tool->toolTip());
                Entry->setEnabled(Tool->isEnabled());
                Entry->setCheckable(Tool->isCheckable());
                Entry->setChecked(Tool->isChecked());
                QObject::connect(Entry, &QAction::triggered, Tool, [Tool] { Tool->click(); });
            } else if (auto* Chip = qobject_cast<QLabel*>(Member)) {
                // The AI chip tells a state: shown, not chosen.
                Menu.addAction(Chip->accessibleName())->setEnabled(false);
            }
        }
    }
    Menu.setToolTipsVisible(true);
}

template <class WidgetType>
WidgetType* named(WidgetType* Widget, const char* ObjectName) {
    Widget->setObjectName(QString::fromLatin1(ObjectName));
    return Widget;
}

// The ribbon's tools as one Tab stop: only one tool at a time takes Tab (the one last
// walked to, or the first that is enabled), Left and Right (Home and End) walk among the
// enabled ones, Space, Enter and Return press the tool, and Escape gives the keys back to
// the page. None takes the focus on a
// click, so a click leaves the caret in the page.
class RibbonToolWalk : public QObject {
public:
    RibbonToolWalk(const QList<QPushButton*>& Tools, QWidget* Page, QObject* Parent)
        : QObject(Parent), _tools(Tools), _page(Page) {
        for (QPushButton* Tool : _tools) {
            Tool->setFocusPolicy(Qt::NoFocus);
            Tool->installEventFilter(this);
            // A group that leaves the rows for More takes its tools out of the walk.
            if (auto* Group = qobject_cast<ToolbarGroup*>(Tool->parentWidget())) {
                Group->installEventFilter(this);
            }
        }
        _settle();
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Event->type() == QEvent::EnabledChange || Event->type() == QEvent::ShowToParent ||
            Event->type() == QEvent::HideToParent) {
            _settle();
            return QObject::eventFilter(Watched, Event);
        }
        if (Event->type() != QEvent::KeyPress || !_tools.contains(qobject_cast<QPushButton*>(Watched))) {
            return QObject::eventFilter(Watched, Event);
        }
        const auto* Key = static_cast<QKeyEvent*>(Event);
        if ((Key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0) {
            return QObject::eventFilter(Watched, Event);
        }
        const int Index = static_cast<int>(_tools.indexOf(static_cast<QPushButton*>(Watched)));
        switch (Key->key()) {
            case Qt::Key_Right:
                return _walk(Index, 1);
            case Qt::Key_Left:
                return _walk(Index, -1);
            case Qt::Key_Home:
                return _walk(-1, 1);
            case Qt::Key_End:
                return _walk(static_cast<int>(_tools.size()), -1);
            // Enter and Return press the tool as Space does, once: a held key repeats nothing, so
            // one press opens one dialog.
            case Qt::Key_Return:
            case Qt::Key_Enter:
                if (!Key->isAutoRepeat() && Index >= 0) {
                    _tools[Index]->click();
                }
                return true;
            case Qt::Key_Escape:
                if (_page && _page->isEnabled() && _page->isVisible()) {
                    _page->setFocus(Qt::ShortcutFocusReason);
                    return true;
                }
                return false;
            default:
                return QObject::eventFilter(Watched, Event);
        }
    }

private:
    static bool is_usable(const QPushButton* Tool) {
        const auto* Group = qobject_cast<const ToolbarGroup*>(Tool->parentWidget());
        return Tool->isEnabled() && !Tool->isHidden() && (Group == nullptr || !Group->isHidden());
    }

    // From the tool at Index on in Step's direction to the next usable one, which takes the
    // Tab stop and the focus; at either end the focus stays.
    bool _walk(int Index, int Step) {
        for (int Next = Index + Step; Next >= 0 && Next < _tools.size(); Next += Step) {
            if (is_usable(_tools[Next])) {
                _make_current(_tools[Next]);
                _tools[Next]->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
        return true;
    }

    void _make_current(QPushButton* Tool) {
        if (_current && _current != Tool) {
            _current->setFocusPolicy(Qt::NoFocus);
        }
        _current = Tool;
        Tool->setFocusPolicy(Qt::TabFocus);
    }

    // The stop stays on a usable tool: a tool disabled or hidden hands it to the first usable.
    void _settle() {
        if (_current && is_usable(_current)) {
            return;
        }
        for (QPushButton* Tool : _tools) {
            if (is_usable(Tool)) {
                _make_current(Tool);
                return;
            }
        }
    }

    QList<QPushButton*> _tools;
    QPointer<QPushButton> _current;
    QPointer<QWidget> _page;
};

// Tab that reaches the page passes on through it: the page takes Tab as its own key (a tab
// character, or a suggestion) only once the writer has typed or clicked there.
class PagePassThrough : public QObject {
public:
    explicit PagePassThrough(QTextEdit* Page) : QObject(Page), _page(Page) {
        Page->installEventFilter(this);
        Page->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        switch (Event->type()) {
            case QEvent::FocusIn: {
                const Qt::FocusReason Reason = static_cast<QFocusEvent*>(Event)->reason();
                // The window coming back to the front, or a popup closing, returns the focus
                // to the page as it was: Tab keeps doing what it did before.
                if (Reason != Qt::ActiveWindowFocusReason && Reason != Qt::PopupFocusReason) {
                    _page->setTabChangesFocus(Reason == Qt::TabFocusReason || Reason == Qt::BacktabFocusReason);
                }
                break;
            }
            case QEvent::KeyPress: {
                const auto* Pressed = static_cast<QKeyEvent*>(Event);
                const int Key = Pressed->key();
                // Ctrl+Tab always leaves the page, forward; Ctrl+Shift+Tab backward.
                if ((Key == Qt::Key_Tab || Key == Qt::Key_Backtab) && (Pressed->modifiers() & Qt::ControlModifier)) {
                    leave_page(Key == Qt::Key_Backtab || (Pressed->modifiers() & Qt::ShiftModifier));
                    return true;
                }
                const bool IsPassing = Key == Qt::Key_Tab || Key == Qt::Key_Backtab || Key == Qt::Key_Shift ||
                                       Key == Qt::Key_Control || Key == Qt::Key_Alt || Key == Qt::Key_Meta;
                if (!IsPassing) {
                    _page->setTabChangesFocus(false);
                }
                break;
            }
            case QEvent::MouseButtonPress:
                _page->setTabChangesFocus(false);
                break;
            default:
                break;
        }
        return QObject::eventFilter(Watched, Event);
    }

private:
    // The focus goes to the next (or previous) control that Tab would reach from the page.
    void leave_page(bool IsBackward) {
        QWidget* Next = IsBackward ? _page->previousInFocusChain() : _page->nextInFocusChain();
        while (Next != nullptr && Next != _page) {
            const bool IsStop = (Next->focusPolicy() & Qt::TabFocus) != 0 && Next->isEnabled() && Next->isVisible() &&
                                !_page->isAncestorOf(Next) && Next->window() == _page->window();
            if (IsStop) {
                Next->setFocus(IsBackward ? Qt::BacktabFocusReason : Qt::TabFocusReason);
                return;
            }
            Next = IsBackward ? Next->previousInFocusChain() : Next->nextInFocusChain();
        }
    }

    QTextEdit* _page;
};

}  // namespace

Ribbon::Ribbon(MakerContext& Document, MakerImport& Import, FormatCommands& Commands, QComboBox* FontFamily,
               QComboBox* FontSize, QWidget* Parent)
    : QFrame(Parent), _document(Document), _import(Import), _font_family_combo(FontFamily), _font_size_combo(FontSize) {
    setObjectName(QStringLiteral("ProposalRibbon"));
    setStyleSheet(screen_style::_command_strip_stylesheet(QStringLiteral("ProposalRibbon"), COLORS["surface"]));
    apply_flow_size_policy(this);
    auto* Outer = new QHBoxLayout(this);
    Outer->setContentsMargins(0, CHROME_BAR_VERTICAL_MARGIN_PX, 8, CHROME_BAR_VERTICAL_MARGIN_PX);
    Outer->setSpacing(4);

    _ribbon_tools_container = named(new QWidget, "RibbonTools");
    apply_flow_size_policy(_ribbon_tools_container);
    auto* Flow = new FlowLayout(_ribbon_tools_container, QMargins(8, 0, 8, 0));
    auto* ToolsScroll = new RibbonToolsScroll(_ribbon_tools_container);
    Outer->addWidget(ToolsScroll, 1);

    Flow->addWidget(build_toolbar_group({_font_family_combo, _font_size_combo}, DEFAULT_ITEM_SPACING, false));

    FormatCommands* Format = &Commands;
    _bold_button = named(IconButton(
                             QStringLiteral("B"), QStringLiteral("Bold"),
                             [Format] { Format->toggle_char_format(QStringLiteral("bold")); }, true),
                         "RibbonBold");
    _italic_button = named(IconButton(
                               QStringLiteral("I"), QStringLiteral("Italic"),
                               [Format] { Format->toggle_char_format(QStringLiteral("italic")); }, true),
                           "RibbonItalic");
    _underline_button = named(IconButton(
                                  QStringLiteral("U"), QStringLiteral("Underline"),
                                  [Format] { Format->toggle_char_format(QStringLiteral("underline")); }, true),
                              "RibbonUnderline");
    QFont ItalicFont = _italic_button->font();
    ItalicFont.setItalic(true);
    _italic_button->setFont(ItalicFont);
    QFont UnderlineFont = _underline_button->font();
    UnderlineFont.setUnderline(true);
    _underline_button->setFont(UnderlineFont);
    QList<QWidget*> CharacterGroup{_bold_button, _italic_button, _underline_button};
    for (const int Level : {1, 2, 3}) {
        const QString Number = QString::number(Level);
        QPushButton* Heading = IconButton(
            QStringLiteral("H") + Number, QStringLiteral("Heading ") + Number,
            [Format, Level] { Format->apply_heading(Level); }, false, QStringLiteral("heading-") + Number);
        Heading->setObjectName(QStringLiteral("RibbonHeading") + Number);
        CharacterGroup.append(Heading);
    }
    Flow->addWidget(build_toolbar_group(CharacterGroup));

    Flow->addWidget(build_toolbar_group({
        named(IconButton(
                  QString(), QStringLiteral("Align left"), [Format] { Format->set_alignment(Qt::AlignLeft); }, false,
                  QStringLiteral("align-left")),
              "RibbonAlignLeft"),
        named(IconButton(
                  QString(), QStringLiteral("Align center"), [Format] { Format->set_alignment(Qt::AlignCenter); },
                  false, QStringLiteral("align-center")),
              "RibbonAlignCenter"),
        named(IconButton(
                  QString(), QStringLiteral("Align right"), [Format] { Format->set_alignment(Qt::AlignRight); }, false,
                  QStringLiteral("align-right")),
              "RibbonAlignRight"),
    }));
    Flow->addWidget(build_toolbar_group({
        named(IconButton(
                  QStringLiteral("\u2022"), QStringLiteral("Bullet list"),
                  [Format] { Format->apply_list(QTextListFormat::ListDisc); }, false, QStringLiteral("list")),
              "RibbonBulletList"),
        named(
            IconButton(
                QStringLiteral("1."), QStringLiteral("Numbered list"),
                [Format] { Format->apply_list(QTextListFormat::ListDecimal); }, false, QStringLiteral("list-ordered")),
            "RibbonNumberedList"),
    }));
    Flow->addWidget(build_toolbar_group({
        named(IconButton(
                  QString(), QStringLiteral("Undo"), [this] { _document.View.undo_edit(); }, false,
                  QStringLiteral("undo")),
              "RibbonUndo"),
        named(IconButton(
                  QString(), QStringLiteral("Redo"), [this] { _document.View.redo_edit(); }, false,
                  QStringLiteral("redo")),
              "RibbonRedo"),
    }));

    // AI Polish All, Clear AI Labels and Export are wired and enabled by the writing aids;
    // the page commands by the screen.
    const auto not_yet = [] {};
    _insert_page_button = named(GhostButton(QStringLiteral("Insert page \u25BE"), QStringLiteral("ghost"),
                                            QStringLiteral("Insert a cover, contents, section or annexure page"),
                                            not_yet, QStringLiteral("file-plus")),
                                "RibbonInsertPage");
    Flow->addWidget(build_toolbar_group({
        named(IconButton(
                  QString(), QStringLiteral("Insert image"), [Format] { Format->insert_image(); }, false,
                  QStringLiteral("image")),
              "RibbonInsertImage"),
        named(IconButton(
                  QString(), QStringLiteral("Insert table"), [Format] { Format->insert_table(); }, false,
                  QStringLiteral("table")),
              "RibbonInsertTable"),
        _insert_page_button,
    }));

    _ai_status_chip = named(new QLabel, "RibbonAiStatus");
    style_ai_status_chip(AI_STATUS_TEXT[0].second, false);
    _ai_polish_all_button = named(GhostButton(QStringLiteral("AI Polish All"), QStringLiteral("secondary"), QString(),
                                              not_yet, QStringLiteral("sparkles")),
                                  "RibbonAiPolishAll");
    _ai_polish_all_button->setEnabled(false);
    _clear_ai_labels_button =
        named(GhostButton(CLEAR_AI_LABELS_LABEL, QStringLiteral("ghost"), CLEAR_AI_LABELS_TOOLTIP, not_yet),
              "RibbonClearAiLabels");
    _clear_ai_labels_button->setEnabled(false);
    // The chip wraps on its own, so its whole state never makes a narrow window wider.
    Flow->addWidget(build_toolbar_group({_ai_status_chip}));
    Flow->addWidget(build_toolbar_group({_ai_polish_all_button, _clear_ai_labels_button}));

    _header_footer_button =
        named(GhostButton(QStringLiteral("Header && footer"), QStringLiteral("ghost"),
                          QStringLiteral("Text printed at the top and bottom of every exported page"), not_yet),
              "RibbonHeaderFooter");
    _theme_button = named(GhostButton(QStringLiteral("Theme \u25BE"), QStringLiteral("ghost"),
                                      QStringLiteral("Colours and type for this proposal"), not_yet),
                          "RibbonTheme");
    _preview_button =
        named(GhostButton(QStringLiteral("Preview"), QStringLiteral("ghost"),
                          QStringLiteral("Read the proposal as printed pages"), not_yet, QStringLiteral("eye")),
              "RibbonPreview");
    Flow->addWidget(build_toolbar_group({_header_footer_button, _theme_button, _preview_button}));

    _save_version_button = named(
        GhostButton(QStringLiteral("Save version"), QStringLiteral("ghost"),
                    QStringLiteral("Save a labelled snapshot of this proposal"), not_yet, QStringLiteral("bookmark")),
        "RibbonSaveVersion");
    _history_button = named(
        GhostButton(QStringLiteral("History"), QStringLiteral("ghost"),
                    QStringLiteral("Saved versions, and compare two of them"), not_yet, QStringLiteral("history")),
        "RibbonHistory");
    Flow->addWidget(build_toolbar_group({_save_version_button, _history_button}));

    _more_button = named(GhostButton(QStringLiteral("More \u25BE"), QStringLiteral("ghost"),
                                     QStringLiteral("The tools this window has no room for"), not_yet),
                         "RibbonMore");
    name_control(_more_button, QStringLiteral("More"), QStringLiteral("The tools this window has no room for"));
    ToolbarGroup* MoreGroup = build_toolbar_group({_more_button});
    MoreGroup->hide();
    Flow->addWidget(MoreGroup);

    _export_button = named(make_button(QStringLiteral("Export \u25BE"), QStringLiteral("primary")), "RibbonExport");
    _export_button->setStyleSheet(
        // No vertical padding: at the ribbon's 26 px the kit's padding would cut the
        // descenders of the label.
        _export_button->styleSheet() + QStringLiteral("QPushButton{padding:0px 12px; font-weight:") +
        QString::number(STRONG_WEIGHT) + QStringLiteral("; border-radius:") + QString::number(BUTTON_RADIUS_PX) +
        QStringLiteral("px;}QPushButton:focus{border:2px solid ") + COLORS["focus_ring"] + QStringLiteral(";}"));
    screen_style::_add_leading_icon(_export_button, QStringLiteral("download"), QStringLiteral("on_accent"));
    screen_style::_compact(_export_button, RIBBON_BUTTON_HEIGHT_PX);
    _export_button->setEnabled(false);
    Outer->addWidget(_export_button, 0, Qt::AlignTop | Qt::AlignRight);

    QList<ToolbarGroup*> Groups = _ribbon_tools_container->findChildren<ToolbarGroup*>(Qt::FindDirectChildrenOnly);
    Groups.removeOne(MoreGroup);
    // The font boxes always stay in the rows.
    Groups.removeFirst();
    ToolsScroll->set_overflow(Groups, MoreGroup);
    // A tool chosen from More drops its own menu at More.
    for (ToolbarGroup* Group : Groups) {
        for (QPushButton* Tool : Group->findChildren<QPushButton*>()) {
            set_menu_stand_in(Tool, _more_button);
        }
    }
    connect(_more_button, &QPushButton::clicked, this, [this, ToolsScroll] {
        QMenu Menu(_more_button);
        Menu.setObjectName(QStringLiteral("RibbonMoreMenu"));
        fill_overflow_menu(Menu, ToolsScroll->overflowing_groups());
        exec_menu(Menu, _more_button->mapToGlobal(QPoint(0, _more_button->height())));
    });

    // Every tool in the order seen: the tool groups as they flow, then Export.
    for (QPushButton* Tool : _ribbon_tools_container->findChildren<QPushButton*>()) {
        _tools.append(Tool);
    }
    _tools.append(_export_button);

    // Whether the open document is an import decides what AI Polish All does.
    OpenProposal* Open = &_document.Open;
    for (const auto Change : {&OpenProposal::Opened, &OpenProposal::Closed}) {
        connect(Open, Change, this, &Ribbon::refresh_polish_button_tooltip);
    }
    connect(Open, &OpenProposal::RecordChanged, this, [this](ProposalFields Fields) {
        if (Fields & ProposalField::ImportSource) {
            refresh_polish_button_tooltip();
        }
    });
}

// ---- AI status chip and AI Polish All -------------------------------------------------

void Ribbon::style_ai_status_chip(const QString& Text, bool IsReady) {
    const QString Dot = IsReady ? COLORS["success"] : COLORS["text_disabled"];
    _ai_status_chip->setTextFormat(Qt::RichText);
    _ai_status_chip->setText(
        QStringLiteral("<span style=\"color:") + Dot + QStringLiteral("\">\u25CF</span> ") +
        _ai_status_chip->fontMetrics().elidedText(Text, Qt::ElideRight, AI_STATUS_CHIP_TEXT_MAX_PX).toHtmlEscaped());
    // Only a text longer than any state (an unusually long model name) is shortened; the
    // whole text stays in the tooltip and the accessible name.
    _ai_status_chip->setToolTip(Text);
    _ai_status_chip->setAccessibleName(Text);
    _ai_status_chip->setStyleSheet(
        IsReady
            ? screen_style::_status_chip_stylesheet(COLORS["success_soft"], COLORS["success_soft"], COLORS["success"])
            : screen_style::_status_chip_stylesheet(COLORS["surface_alt"], COLORS["border"], COLORS["text_muted"]));
    screen_style::_compact(_ai_status_chip, RIBBON_BUTTON_HEIGHT_PX);
}

QString Ribbon::_ai_status_text() const {
    if (!_document.Services.is_ai_on()) {
        return AI_OFF_STATUS_TEXT;
    }
    const AiModelManager* Runtime = _document.Services.AiRuntime;
    const AiModelState State = Runtime->state();
    for (const auto& [Each, Text] : AI_STATUS_TEXT) {
        if (Each == State) {
            QString Shown = Text;
            return Shown.replace(QStringLiteral("{model}"), public_model_name(Runtime->model_tag()));
        }
    }
    return state_text(State);
}

void Ribbon::refresh_ai_status_chip() {
    style_ai_status_chip(_ai_status_text(),
                         _document.Services.is_ai_on() && _document.Services.AiRuntime->state() == AiModelState::READY);
}

void Ribbon::refresh_polish_button_tooltip() {
    if (!_document.is_alive()) {
        return;
    }
    const bool IsImported = _import.is_imported_proposal();
    const QString Tooltip = IsImported ? POLISH_TOOLTIP_REGENERATE : POLISH_TOOLTIP_WORDING;
    _ai_polish_all_button->setToolTip(_document.Services.is_ai_on() ? Tooltip
                                      : IsImported                  ? Tooltip + POLISH_AI_OFF_NOTE_REGENERATE
                                                                    : Tooltip + POLISH_AI_OFF_NOTE_WORDING);
    name_control(_ai_polish_all_button, IsImported ? POLISH_NAME_REGENERATE : POLISH_NAME_WORDING);
}

// ---- Bold, Italic and Underline --------------------------------------------------------

void Ribbon::show_character_style(bool IsBold, bool IsItalic, bool IsUnderline) {
    // Nothing here may look like the user's choice to the buttons' handlers.
    const std::pair<QPushButton*, bool> States[] = {
        {_bold_button, IsBold},
        {_italic_button, IsItalic},
        {_underline_button, IsUnderline},
    };
    for (const auto& [Button, IsOn] : States) {
        const QSignalBlocker Blocker(Button);
        Button->setChecked(IsOn);
    }
}

// ---- The keyboard's way through the chrome --------------------------------------------

void Ribbon::set_chrome_tab_order(const QList<QWidget*>& Before, const QList<QWidget*>& After) {
    QList<QWidget*> Chain = Before;
    Chain += {_font_family_combo, _font_size_combo};
    for (QPushButton* Tool : _tools) {
        Chain.append(Tool);
    }
    Chain += After;
    QWidget* Previous = nullptr;
    for (QWidget* Each : Chain) {
        if (Each == nullptr) {
            continue;
        }
        if (Previous != nullptr) {
            QWidget::setTabOrder(Previous, Each);
        }
        Previous = Each;
    }
    new RibbonToolWalk(_tools, &_document.View.text_view(), this);
    new PagePassThrough(&_document.View.text_view());
    // The page is named by the proposal it shows, and says how the keyboard leaves it.
    QTextEdit* Page = &_document.View.text_view();
    Page->setAccessibleDescription(PAGE_KEYS_DESCRIPTION);
    const auto NamePage = [this, Page] {
        const std::optional<Proposal>& Record = _document.Open.record();
        const QString Title = Record ? trim_unicode(Record->Title) : QString();
        Page->setAccessibleName(Title.isEmpty() ? QStringLiteral("Proposal page")
                                                : QStringLiteral("Proposal page: ") + Title);
    };
    OpenProposal* Open = &_document.Open;
    for (const auto Change : {&OpenProposal::Opened, &OpenProposal::Closed}) {
        connect(Open, Change, Page, NamePage);
    }
    connect(Open, &OpenProposal::RecordChanged, Page, [NamePage](ProposalFields Fields) {
        if (Fields & ProposalField::Title) {
            NamePage();
        }
    });
    NamePage();
}
