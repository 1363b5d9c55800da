#pragma once

#include <QIcon>
#include <QString>
#include <QTabBar>
#include <QToolButton>

// The red ✕ that closes a grant call tab: a flat tool button with a painted cross, sized
// from the small text tier, put on the side of the tab where the style puts its own close
// button, which it replaces. GUI thread only.

// Floor of the cross's span, in logical pixels.
inline constexpr int CLOSE_CROSS_SPAN_PX = 12;
// Added to the span for the side of the square button: 4 px of room around the cross.
inline constexpr int CLOSE_BUTTON_PADDING_PX = 8;
// Width of each stroke of the cross.
inline constexpr int CLOSE_CROSS_STROKE_PX = 2;

// The larger of SmallFontPx and the floor; pure, so any tier can be tried without
// touching the live FONTS table.
int cross_span_for(int SmallFontPx);
// cross_span_for(FONTS["small"]), read at each call.
int close_cross_span();
int button_size_for(int SpanPx);
// The side of a button built now.
int close_button_size();

// A cross of exactly SpanPx, centred in a transparent BoxPx square, in ColorHex (#rrggbb),
// painted at the primary screen's device pixel ratio (1.0 without a screen).
QIcon paint_cross_icon(int SpanPx, const QString& ColorHex, int BoxPx);

// The side of a tab where the application's style puts close buttons (right without an
// application or a style).
QTabBar::ButtonPosition close_button_position();

class CloseTabButton : public QToolButton {
    Q_OBJECT

public:
    explicit CloseTabButton(const QString& TabLabel = QString(), QWidget* Parent = nullptr);

    int cross_span() const { return _span; }
    // Tooltip "Close “label”" and accessible name "Close this grant call “label”"; an
    // empty label leaves the quoted part out. Each call replaces both texts.
    void set_tab_label(const QString& TabLabel);

protected:
    void enterEvent(QEnterEvent* Event) override;
    void leaveEvent(QEvent* Event) override;

private:
    int _span;
    QIcon _idle_icon;
    QIcon _hover_icon;
};

// Puts a new CloseTabButton, owned by TabBar, on the close-button side of the tab at
// Index, hiding what stood there (a closable bar's own close button). Index is not checked.
CloseTabButton* install_close_button(QTabBar* TabBar, int Index, const QString& TabLabel = QString());

// The index where Button's tab sits now (tabs move when dragged), or -1 when no tab holds
// it any more. Look it up when the button is clicked; never keep the install index.
int index_of_close_button(const QTabBar* TabBar, const QToolButton* Button);
