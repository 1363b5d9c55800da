#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

// The e-mail rule of every account form; the pages and the account dialogs take
// is_valid_email and EMAIL_PATTERN from here, unchanged.
#include "auth/auth_service.h"

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

// The page kit of the sign-in window and the account dialogs: one set of sizes, a short
// palette, the label and field factories and the scrolling page frame; beside it the
// password score. GUI thread only, except where said.
// Every widget and layout a factory returns has no parent; the caller's layout adopts it.

extern const QString PASSWORD_HINT;
// The one example address of every placeholder and message of the account forms.
inline const QString EXAMPLE_EMAIL = QStringLiteral("name@example.org");

inline constexpr int FIELD_MIN_HEIGHT_PX = 32;
inline constexpr int PRIMARY_BUTTON_HEIGHT_PX = 40;
inline constexpr int PAGE_MARGIN_PX = 32;
inline constexpr int GROUP_SPACING_PX = 16;
inline constexpr int RELATED_SPACING_PX = 8;
inline constexpr int NARROW_FORM_MAX_WIDTH_PX = 400;
inline constexpr int WIDE_FORM_MAX_WIDTH_PX = 560;

// The sign-in window's own palette, kept apart from the button kit's PALETTE of the same
// name: auth_kit::PALETTE["danger"]. Filled from COLORS on first use and then fixed; the
// keys are bg, panel, border, text, muted, danger, ok and warn. An unknown key throws
// std::out_of_range, like COLORS.
namespace auth_kit {

struct AuthPaletteView {
    QString operator[](const QString& Key) const;
    bool contains(const QString& Key) const;
    // Key to colour text ("#rrggbb").
    const QMap<QString, QString>& table() const;
    // The keys in their fixed order.
    const QStringList& keys() const;
};
inline constexpr AuthPaletteView PALETTE{};

}  // namespace auth_kit

// Builds the page frame inside Owner (a widget without a layout): a frameless scroll area
// over a canvas painted in the surface colour, and on it a content column at most MaxWidth
// wide, centred by two stretches and kept PAGE_MARGIN_PX from the canvas edges. Returns the
// column's layout (spacing GROUP_SPACING_PX), which the caller fills top to bottom.
QVBoxLayout* build_auth_page(QWidget* Owner, const QString& ObjectName, int MaxWidth);

// Large bold heading, word-wrapped.
QLabel* make_heading(const QString& Text);
// Regular text in the muted colour at Tier ("small", "medium", "large"); throws
// FontTierError for any other tier.
QLabel* make_muted_label(const QString& Text, const QString& Tier = QStringLiteral("small"), bool IsWrapped = true);
// Small bold label above a field; word wrap untouched.
QLabel* make_field_label(const QString& Text);
// A single-line field at least FIELD_MIN_HEIGHT_PX high; the placeholder is set only when
// not empty.
QLineEdit* make_line_edit(const QString& AccessibleName, const QString& Placeholder = QString(),
                          bool IsPassword = false);
// The label (buddy of Field, with LabelTrailing at the right end of its row when given),
// the field, then every non-null widget of BelowWidgets in order, 4 px apart.
QWidget* labelled_field(const QString& LabelText, QWidget* Field, const QList<QWidget*>& BelowWidgets = {},
                        QWidget* LabelTrailing = nullptr);
// Field (stretching) and Trailing on one row, RELATED_SPACING_PX apart.
QWidget* field_with_trailing(QWidget* Field, QWidget* Trailing);
// A centred row: the muted LeadText (left out when empty), then Link.
QHBoxLayout* make_link_row(const QString& LeadText, QPushButton* Link);
// Keeps Window (a dialog with a layout) tall enough for everything it shows at its width,
// wrapped text included: whenever its contents change or its width does, its minimum
// height becomes the height its layout needs there, and it grows when it is shorter. A
// window's layout alone sizes it by the minimum sizes of its items, which for wrapped text
// is too little, so without this a line that appears later squeezes the rows above it.
// Never past the free height of Window's screen: what does not fit there scrolls in a
// scroll area of wrap_to_scroll.
void grow_with_contents(QWidget* Window);
// A frameless scroll area around Content that asks for all the room Content asks for (its
// height at a width included) and gives way, scrolling, only when its window has no more:
// on a screen that holds the whole content nothing differs from Content alone.
QScrollArea* wrap_to_scroll(QWidget* Content);
// The application draws a button's label bold under the mouse and its focus ring a pixel
// wider than the border at rest; the button's size hint counts neither, so a button laid
// out at its size hint cuts its own label then. Raises Button's minimum width to the
// widest of its size hints with each of Samples (its own text when none) set in bold, plus
// the ring, and never lowers it. The text shown before is set back.
void reserve_bold_width(QPushButton* Button, const QStringList& Samples = {});
// "color:<danger>;"
QString error_label_stylesheet();
QString field_error_text(const QString& Message);

// ---------------------------------------------------------------------------------------
// Password score

// 0 (too weak to submit: under 8 code points, or no ASCII letter, or no decimal digit of
// any script), else 1, plus 1 from 12 code points on, plus 1 for a symbol (anything but
// ASCII letters and digits) or, failing that, mixed ASCII case. Pure; any thread.
int password_strength(const QString& Password);
