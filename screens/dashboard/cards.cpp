/*
 * Builds the dashboard's visual pieces: a hero card with pressable rows, titled cards for profile
 * completeness, compliance and recent proposals, and a tile for an organisation. The widgets hold
 * no data model: a caller passes in finished summaries or row lists, the card empties its row
 * layout and fills it again, and presses travel back out as signals carrying an id. Text goes
 * through a few shared label helpers that fix the font tier, the colour and plain-text display.
 * Colours are read from COLORS while a widget is being built and written into its style sheet,
 * whereas the completeness ring reads them at each paint.
 */
#include "screens/dashboard/cards.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "desktop/look/font_manager.h"
#include "desktop/look/stylesheet.h"
#include "desktop/look/theme.h"
#include "utils/counted_noun.h"
#include "widgets/elided_label.h"
#include "widgets/kit/widgets_common.h"
#include "widgets/motion.h"

namespace {

// The transparent background lets the card, row or hover colour behind a label show through.
QString text_colour_rule(const QString& Colour) {
    return QStringLiteral("color:") + Colour + QStringLiteral(";background:transparent;");
}

// A plain-text label in a tier's font and a colour, without wrapping.
QLabel* styled_plain_label(QLabel* Label, const QString& Tier, bool IsBold, const QString& Colour) {
    // Names and titles are stored text, so markup characters in them must appear as typed; left to
    // itself, QLabel would guess rich text from the content.
    Label->setTextFormat(Qt::PlainText);
    Label->setFont(FontManager::create_font(Tier, IsBold));
    Label->setStyleSheet(text_colour_rule(Colour));
    Label->setWordWrap(false);
    return Label;
}

// Takes a finished colour value, unlike make_label, which takes the name of a colour token and
// looks it up. With no Parent, the label is adopted by the widget whose layout it is added to.
QLabel* plain_label(const QString& Text, const QString& Tier, bool IsBold, const QString& Colour,
                    QWidget* Parent = nullptr) {
    return styled_plain_label(new QLabel(Text, Parent), Tier, IsBold, Colour);
}

// A one-line label cut with "…" when its column is narrow, so a long call or proposal
// title never makes the screen wider than the window.
QLabel* elided_plain_label(const QString& Text, const QString& Tier, bool IsBold, const QString& Colour,
                           QWidget* Parent = nullptr) {
    return styled_plain_label(new ElidedLabel(Text, Parent), Tier, IsBold, Colour);
}

// A tooltip showing stored text as typed: tooltips guess rich text from the text itself.
QString plain_tooltip(const QString& Text) {
    // The <qt> wrapper forces rich text and the escaping neutralises markup inside it, so the
    // outcome no longer depends on a guess: "A <b> C" becomes "A &lt;b&gt; C" and is displayed as
    // "A <b> C".
    return QStringLiteral("<qt>") + Text.toHtmlEscaped() + QStringLiteral("</qt>");
}

// "3 days left, closes 03/07/2026"; a text that already says it closes ("Closes today",
// "Closed 3 days ago") takes the date in brackets instead of saying "closes" twice.
QString deadline_with_date(const QString& DeadlineText, const QString& DateText) {
    if (DateText.isEmpty()) {
        return DeadlineText;
    }
    // Case is ignored because show_deadlines passes the text in lower case: "closes today" with
    // "03/07/2026" still matches and gives "closes today (03/07/2026)".
    if (DeadlineText.startsWith(QStringLiteral("Close"), Qt::CaseInsensitive)) {
        return DeadlineText + QStringLiteral(" (") + DateText + QStringLiteral(")");
    }
    return DeadlineText + QStringLiteral(", closes ") + DateText;
}

// Empties Rows for a refill; when none are to come, shows the muted EmptyText instead.
// True when the rows are to be added.
bool cleared_for_rows(QVBoxLayout* Rows, bool HasRows, const QString& EmptyText) {
    // Clearing comes first on both paths. The muted text goes into the same layout as the rows, so
    // the next refill removes it like any row.
    clear_layout(Rows);
    if (!HasRows) {
        Rows->addWidget(make_label(EmptyText, QStringLiteral("small"), false, QStringLiteral("text_muted")));
    }
    return HasRows;
}

// The text column of a row: a bold medium line over a small one.
QVBoxLayout* two_line_column(QLabel* First, QLabel* Second) {
    // The column has no parent yet; the addLayout call in the row builders hands it to the row's
    // layout.
    auto* Column = new QVBoxLayout();
    Column->setSpacing(1);
    Column->addWidget(First);
    Column->addWidget(Second);
    return Column;
}

}  // namespace

// A kind missing from KIND_TOKENS gets the neutral colours, so callers may pass a kind without
// checking it first.
KindColors kind_colors(const QString& Kind) {
    const std::pair<QString, QString> Tokens = KIND_TOKENS.value(Kind, KIND_TOKENS.value(KIND_NEUTRAL));
    return {COLORS[Tokens.first], COLORS[Tokens.second]};
}

// plain_label switches wrapping off, so Wraps has to be applied after it. ColorToken is a key of
// COLORS, not a colour value.
QLabel* make_label(const QString& Text, const QString& Tier, bool IsBold, const QString& ColorToken, bool Wraps) {
    QLabel* Label = plain_label(Text, Tier, IsBold, COLORS[ColorToken]);
    Label->setWordWrap(Wraps);
    return Label;
}

// Colours fall back to neutral for an unknown kind but the glyph does not: its lookup gives an
// empty string, and trimmed() then drops the leading space, so " Draft" becomes "Draft". The
// accessible name leaves the glyph out and reads "Status: Draft".
QLabel* make_pill(const QString& Text, const QString& Kind) {
    const KindColors Colours = kind_colors(Kind);
    auto* Pill = new QLabel((KIND_GLYPHS.value(Kind) + QLatin1Char(' ') + Text).trimmed());
    Pill->setTextFormat(Qt::PlainText);
    Pill->setFont(FontManager::create_font(QStringLiteral("small"), true));
    Pill->setStyleSheet(QStringLiteral("color:") + Colours.Foreground + QStringLiteral(";background:") +
                        Colours.Background + QStringLiteral(";border-radius:9px;padding:2px 9px;"));
    Pill->setAccessibleName(QStringLiteral("Status: ") + Text);
    return Pill;
}

// Reacts to the press itself, whichever mouse button it is, without waiting for a release.
// Accepting the event stops it from travelling on to the card around the row.
void PressableFrame::mousePressEvent(QMouseEvent* Event) {
    Event->accept();
    emit Pressed();
}

// Two nested layouts: Root has no margins so the title band can reach the card's edges, and
// _layout holds the padded body that subclasses fill. The band and its action button exist only
// when there is a title, so ActionText without a Title creates no button; subclasses test
// action_button() before connecting to it.
Card::Card(const QString& Title, const QString& ActionText, QWidget* Parent) : QFrame(Parent) {
    setObjectName(QStringLiteral("DashboardCard"));
    // The rule is tied to the object name so that the border and background apply to the card and
    // not to the widgets inside it. Renaming the object without changing the selector would lose
    // the card's look.
    setStyleSheet(QStringLiteral("#DashboardCard{background:") + COLORS["surface"] +
                  QStringLiteral(";border:1px solid ") + COLORS["border"] + QStringLiteral(";border-radius:") +
                  QString::number(CARD_RADIUS) + QStringLiteral("px;}"));
    auto* Root = new QVBoxLayout(this);
    Root->setContentsMargins(0, 0, 0, 0);
    Root->setSpacing(0);
    _layout = new QVBoxLayout();
    _layout->setContentsMargins(CARD_PADDING, CARD_PADDING, CARD_PADDING, CARD_PADDING);
    _layout->setSpacing(8);
    if (!Title.isEmpty()) {
        auto* Band = new QFrame();
        Band->setObjectName(QStringLiteral("DashboardCardHeader"));
        Band->setAttribute(Qt::WA_StyledBackground, true);
        // The band lies inside the card's 1 px border, so its corner radius is one less than the
        // card's to follow the same curve.
        Band->setStyleSheet(accent_band_stylesheet(QStringLiteral("DashboardCardHeader"), CARD_RADIUS - 1));
        auto* Header = new QHBoxLayout(Band);
        Header->setContentsMargins(CARD_PADDING, 10, CARD_PADDING, 10);
        Header->setSpacing(8);
        // A title longer than a narrow card's line wraps under itself, never cut.
        QLabel* TitleLabel = make_label(Title, QStringLiteral("medium"), true);
        TitleLabel->setWordWrap(true);
        Header->addWidget(TitleLabel, 1);
        if (!ActionText.isEmpty()) {
            _action_button = make_button(ActionText, QStringLiteral("link"));
            _action_button->setCursor(Qt::PointingHandCursor);
            _action_button->setFont(FontManager::create_font(QStringLiteral("small"), true));
            Header->addWidget(_action_button);
        }
        Root->addWidget(Band);
    }
    Root->addLayout(_layout);
}

// Gives a card a layout of its own for its rows, inside the body. Refills clear only this layout
// and leave the rest of the card in place.
QVBoxLayout* Card::add_row_layout(int Spacing) {
    auto* Rows = new QVBoxLayout();
    Rows->setSpacing(Spacing);
    _layout->addLayout(Rows);
    return Rows;
}

// ---------------------------------------------------------------------------------------
// Hero

HeroCard::HeroCard(QWidget* Parent) : QFrame(Parent) {
    setObjectName(QStringLiteral("DashboardHero"));
    setStyleSheet(QStringLiteral("#DashboardHero{background:") + COLORS["surface"] +
                  QStringLiteral(";border:1px solid ") + COLORS["border"] + QStringLiteral(";border-left:4px solid ") +
                  COLORS["accent"] + QStringLiteral(";border-radius:") + QString::number(CARD_RADIUS) +
                  QStringLiteral("px;}"));
    setMinimumHeight(HERO_MIN_HEIGHT);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(CARD_PADDING + 2, CARD_PADDING, CARD_PADDING + 2, CARD_PADDING);
    _layout->setSpacing(6);
    _eyebrow = plain_label(QString(), QStringLiteral("small"), true, COLORS["accent"]);
    _title = plain_label(QString(), QStringLiteral("large"), true, COLORS["text"]);
    _title->setWordWrap(true);
    _rows_host = new QVBoxLayout();
    _rows_host->setSpacing(0);
    _layout->addWidget(_eyebrow);
    _layout->addWidget(_title);
    _layout->addLayout(_rows_host);
    // Takes up the spare height, so few rows stay at the top when the card is taller than its
    // content, as HERO_MIN_HEIGHT can make it.
    _layout->addStretch(1);
}

// Rows appear in the order given and the title is taken from the first one. Nothing is sorted
// here, so the caller has to put the deadline that should be the headline first.
void HeroCard::show_deadlines(const QList<DeadlineRow>& Rows) {
    _reset(QStringLiteral("Closing soon"));
    if (Rows.isEmpty()) {
        _title->setText(QStringLiteral("No open calls"));
        _rows_host->addWidget(_hint(QStringLiteral("Import a call in Call Intake and it will appear here.")));
        return;
    }
    const DeadlineRow& First = Rows.first();
    // The deadline text is lowered because it continues a sentence after the dash: a donor "Fund
    // A" with "3 Days left" and "03/07/2026" reads "Fund A — 3 days left, closes 03/07/2026".
    _title->setText(First.DonorName + QStringLiteral(" \u2014 ") +
                    deadline_with_date(First.DeadlineText.toLower(), First.DeadlineDateText));
    QList<QWidget*> Frames;
    Frames.reserve(Rows.size());
    for (const DeadlineRow& Row : Rows) {
        Frames.append(_deadline_row(Row));
    }
    _show_rows(Frames);
}

// Works like show_deadlines: the first proposal supplies the title and also appears as the first
// row, so the caller's order decides what is offered to continue.
void HeroCard::show_proposals(const QList<ProposalRow>& Rows) {
    _reset(QStringLiteral("Continue where you left off"));
    if (Rows.isEmpty()) {
        _title->setText(QStringLiteral("Nothing in progress"));
        _rows_host->addWidget(_hint(QStringLiteral("Start a proposal and it will wait for you here.")));
        return;
    }
    _title->setText(Rows.first().Title);
    QList<QWidget*> Frames;
    Frames.reserve(Rows.size());
    for (const ProposalRow& Row : Rows) {
        Frames.append(_proposal_row(Row));
    }
    _show_rows(Frames);
}

// Expects frames that are already children of the card, as _row_frame makes them. They arrive as
// one list so that the layout is held once for the whole batch and the entrance animation gets
// them together.
void HeroCard::_show_rows(const QList<QWidget*>& Frames) {
    // On screen, each row is shown here, while the card's layout is held: a row that its
    // layout shows later lays out the whole card again, every row of it, once for each row.
    // The card is laid out once, when the events come round. A card not on screen shows its
    // rows with itself.
    const bool IsOnScreen = isVisible();
    _layout->setEnabled(false);
    for (QWidget* Frame : Frames) {
        _rows_host->addWidget(Frame);
        if (IsOnScreen) {
            Frame->show();
        }
    }
    _layout->setEnabled(true);
    MotionFactory::stagger_in(Frames);
}

// Leaves the title as it was; show_deadlines and show_proposals both set it right afterwards, on
// the empty path as well as the filled one.
void HeroCard::_reset(const QString& Eyebrow) {
    _eyebrow->setText(Eyebrow);
    clear_layout(_rows_host);
}

QLabel* HeroCard::_hint(const QString& Text) {
    QLabel* Hint = plain_label(Text, QStringLiteral("small"), false, COLORS["text_muted"]);
    Hint->setWordWrap(true);
    return Hint;
}

// Made inside the card: a parentless frame would be restyled once more, with all its
// labels, when the row layout adopts it, and the hero may hold hundreds of rows.
PressableFrame* HeroCard::_row_frame(QWidget* Parent) {
    auto* Frame = new PressableFrame(Parent);
    // The style rule selects by this name, so the row's top line and hover fill do not spread to
    // the labels and the progress bar inside it.
    Frame->setObjectName(QStringLiteral("HeroRow"));
    Frame->setCursor(Qt::PointingHandCursor);
    Frame->setStyleSheet(QStringLiteral("#HeroRow{background:transparent;border:none;border-top:1px solid ") +
                         COLORS["border"] + QStringLiteral(";}#HeroRow:hover{background:") + COLORS["accent_soft"] +
                         QStringLiteral(";border-radius:6px;}"));
    // The row builders cast Frame->layout() to QHBoxLayout without a check, so this type must
    // change together with those casts.
    auto* Layout = new QHBoxLayout(Frame);
    Layout->setContentsMargins(2, 7, 2, 7);
    Layout->setSpacing(10);
    return Frame;
}

// Elides is for titles and donor names, whose length is open; amounts and dates are passed without
// it and keep their full text. The label is created as a child of Row, which spares it a later
// change of parent.
QLabel* HeroCard::_hero_label(const QString& Text, const QString& Tier, bool IsBold, bool Elides, QWidget* Row) {
    return Elides ? elided_plain_label(Text, Tier, IsBold, COLORS["text"], Row)
                  : plain_label(Text, Tier, IsBold, COLORS["text"], Row);
}

QLabel* HeroCard::_accent_chip(const QString& Text, QWidget* Row) {
    auto* Chip = new QLabel(Text, Row);
    Chip->setTextFormat(Qt::PlainText);
    Chip->setFont(FontManager::create_font(QStringLiteral("small"), true));
    Chip->setStyleSheet(QStringLiteral("color:") + COLORS["on_accent"] + QStringLiteral(";background:") +
                        COLORS["accent"] + QStringLiteral(";border-radius:8px;padding:2px 8px;"));
    return Chip;
}

PressableFrame* HeroCard::_deadline_row(const DeadlineRow& Row) {
    PressableFrame* Frame = _row_frame(this);
    auto* Layout = static_cast<QHBoxLayout*>(Frame->layout());
    // One after the other: the row's children keep the order they are drawn in.
    QLabel* Donor = _hero_label(Row.DonorName, QStringLiteral("medium"), true, true, Frame);
    QLabel* Readiness = _hero_label(Row.Title + QStringLiteral(" \u00B7 ") + Row.ReadinessText, QStringLiteral("small"),
                                    false, true, Frame);
    // Stretch 1 gives the text column all spare width, while the amount, bar, date and chip keep
    // their own size. In a narrow card the elided text gives way first.
    Layout->addLayout(two_line_column(Donor, Readiness), 1);
    if (!Row.AmountText.isEmpty()) {
        QLabel* Amount = _hero_label(Row.AmountText, QStringLiteral("small"), true, false, Frame);
        Amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Layout->addWidget(Amount);
    }
    // The bar is too thin for text, so the readiness wording goes into its tooltip and accessible
    // name.
    auto* Bar = new QProgressBar(Frame);
    Bar->setRange(0, 100);
    // QProgressBar ignores a value outside its range, so the percentage must already lie within 0
    // to 100; it is not clamped here.
    Bar->setValue(Row.ReadinessPercent);
    Bar->setTextVisible(false);
    Bar->setFixedSize(70, 6);
    Bar->setToolTip(plain_tooltip(Row.ReadinessText));
    Bar->setAccessibleName(QStringLiteral("Checklist readiness: ") + Row.ReadinessText);
    Bar->setStyleSheet(QStringLiteral("QProgressBar{background:") + COLORS["accent_soft"] +
                       QStringLiteral(";border:none;border-radius:3px;}QProgressBar::chunk{background:") +
                       COLORS["accent"] + QStringLiteral(";border-radius:3px;}"));
    Layout->addWidget(Bar);
    if (!Row.DeadlineDateText.isEmpty()) {
        QLabel* Closing = _hero_label(Row.DeadlineDateText, QStringLiteral("small"), true, false, Frame);
        Closing->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Layout->addWidget(Closing);
    }
    Layout->addWidget(_accent_chip(Row.DeadlineText, Frame));
    // Without an id the row is still drawn, but a press activates nothing. The id is copied into
    // the lambda because Row refers to the caller's list, which may be gone by the time of a
    // press.
    if (Row.CallId) {
        const int Id = static_cast<int>(*Row.CallId);
        connect(Frame, &PressableFrame::Pressed, this, [this, Id] { emit RowActivated(QStringLiteral("call"), Id); });
    }
    Frame->setAccessibleName(Row.DonorName + QStringLiteral(", ") + Row.Title + QStringLiteral(", ") +
                             deadline_with_date(Row.DeadlineText, Row.DeadlineDateText));
    return Frame;
}

// The counterpart of _deadline_row for proposals: the same frame and two-line column, then a
// single status chip. It reports through the same RowActivated signal, with "proposal" instead of
// "call" telling the receiver which sort of id it carries.
PressableFrame* HeroCard::_proposal_row(const ProposalRow& Row) {
    PressableFrame* Frame = _row_frame(this);
    auto* Layout = static_cast<QHBoxLayout*>(Frame->layout());
    QLabel* Title = _hero_label(Row.Title, QStringLiteral("medium"), true, true, Frame);
    QLabel* Updated = _hero_label(Row.DonorName + QStringLiteral(" \u00B7 ") + Row.UpdatedText, QStringLiteral("small"),
                                  false, true, Frame);
    Layout->addLayout(two_line_column(Title, Updated), 1);
    // The glyph repeats the status without relying on colour, since the chip has the accent colour
    // whatever the status; trimmed() removes the space left by a kind that has no glyph.
    Layout->addWidget(
        _accent_chip((KIND_GLYPHS.value(Row.StatusKind) + QLatin1Char(' ') + Row.StatusLabel).trimmed(), Frame));
    if (Row.ProposalId) {
        const int Id = static_cast<int>(*Row.ProposalId);
        connect(Frame, &PressableFrame::Pressed, this,
                [this, Id] { emit RowActivated(QStringLiteral("proposal"), Id); });
    }
    Frame->setAccessibleName(Row.Title + QStringLiteral(", ") + Row.DonorName + QStringLiteral(", ") + Row.StatusLabel);
    return Frame;
}

// ---------------------------------------------------------------------------------------
// Completeness and compliance

CompletenessRing::CompletenessRing(QWidget* Parent) : QWidget(Parent) {
    setFixedSize(RING_DIAMETER, RING_DIAMETER);
}

// Cuts the fraction off instead of rounding, so 99.9 shows as 99 and only a full 100 reads as
// complete. The limits are applied while the value is still a double, so a very large number never
// reaches the int conversion: 250.0 becomes 100 and -3.0 becomes 0.
void CompletenessRing::set_percent(double Percent) {
    const double Whole = std::trunc(Percent);
    _percent = Whole <= 0.0 ? 0 : (Whole >= 100.0 ? 100 : static_cast<int>(Whole));
    setAccessibleName(QStringLiteral("Profile ") + QString::number(_percent) + QStringLiteral(" percent complete"));
    setToolTip(QString::number(_percent) + QStringLiteral("% complete"));
    update();
}

// A pen paints half its width on either side of the line it follows, so the arc is moved inwards
// by half the thickness to keep the stroke within the widget. A thickness of 9, for instance,
// would move the near edges by 4 and the far edges by 5.
QRect CompletenessRing::arc_rect(const QRect& WidgetRect) {
    // Floor division on both sides, so the far edges move in by one pixel more.
    const int Near = RING_THICKNESS / 2;
    const int Far = -((RING_THICKNESS + 1) / 2);
    return WidgetRect.adjusted(Near, Near, Far, Far);
}

// Qt measures arcs in sixteenths of a degree, so a full circle is 360 × 16 = 5760, and a negative
// span runs clockwise. 25 percent gives -1440, a quarter turn clockwise.
int CompletenessRing::progress_span(int Percent) {
    return -static_cast<int>(5760.0 * Percent / 100.0);
}

void CompletenessRing::paintEvent(QPaintEvent*) {
    QPainter Painter(this);
    Painter.setRenderHint(QPainter::Antialiasing, true);
    const QRect Arc = arc_rect(rect());
    QPen Track{QColor(COLORS["surface_sunken"]), RING_THICKNESS};
    Track.setCapStyle(Qt::FlatCap);
    Painter.setPen(Track);
    // The full track is drawn first, so the progress arc covers it and the remainder stays
    // visible.
    Painter.drawArc(Arc, 0, 5760);
    QPen Progress{QColor(COLORS["success"]), RING_THICKNESS};
    Progress.setCapStyle(Qt::RoundCap);
    Painter.setPen(Progress);
    // 1440 is 90 × 16, the twelve o'clock position, since Qt counts angles from three o'clock.
    Painter.drawArc(Arc, 1440, progress_span(_percent));
    Painter.setPen(QColor(COLORS["text"]));
    Painter.setFont(FontManager::create_font(QStringLiteral("medium"), true));
    Painter.drawText(rect(), Qt::AlignCenter, QString::number(_percent) + QStringLiteral("%"));
    Painter.end();
}

CompletenessCard::CompletenessCard(QWidget* Parent)
    : Card(QStringLiteral("Organisation profile"), QStringLiteral("Finish"), Parent) {
    if (action_button() != nullptr) {
        connect(action_button(), &QPushButton::clicked, this, &CompletenessCard::OpenProfileRequested);
    }
    auto* Row = new QHBoxLayout();
    Row->setSpacing(12);
    _ring = new CompletenessRing();
    _missing = make_label(QString(), QStringLiteral("small"), false, QStringLiteral("text_muted"), true);
    Row->addWidget(_ring, 0, Qt::AlignTop);
    Row->addWidget(_missing, 1);
    body()->addLayout(Row);
}

// A complete profile hides the card, and show() brings it back if a later summary is incomplete
// again. An incomplete summary with nothing listed as missing reads "Almost there"; with "Logo"
// and "Address" listed it reads "Next: Logo · Address".
void CompletenessCard::set_completeness(const CompletenessSummary& Summary) {
    if (Summary.is_complete()) {
        hide();
        return;
    }
    show();
    _ring->set_percent(Summary.Percent);
    _missing->setText(Summary.TopMissing.isEmpty()
                          ? QStringLiteral("Almost there")
                          : QStringLiteral("Next: ") + Summary.TopMissing.join(QStringLiteral(" \u00B7 ")));
}

ComplianceCard::ComplianceCard(QWidget* Parent)
    : Card(QStringLiteral("Documents & compliance"), QStringLiteral("Open"), Parent) {
    if (action_button() != nullptr) {
        connect(action_button(), &QPushButton::clicked, this, &ComplianceCard::OpenDocumentsRequested);
    }
    _rows = add_row_layout(4);
}

// Replaces the whole list on each call. An empty list leaves the muted "Nothing to chase" line in
// place of rows.
void ComplianceCard::set_rows(const QList<ComplianceRow>& Rows) {
    if (!cleared_for_rows(_rows, !Rows.isEmpty(), QStringLiteral("Nothing to chase"))) {
        return;
    }
    for (const ComplianceRow& Row : Rows) {
        _rows->addWidget(_compliance_row(Row));
    }
}

// The glyph and its colour come from the row's kind, and the accessible name repeats the label and
// detail in words, so the state does not rest on the symbol alone.
QWidget* ComplianceCard::_compliance_row(const ComplianceRow& Row) {
    auto* Host = new QWidget();
    auto* Layout = new QHBoxLayout(Host);
    Layout->setContentsMargins(0, 2, 0, 2);
    Layout->setSpacing(8);
    Layout->addWidget(
        plain_label(KIND_GLYPHS.value(Row.Kind), QStringLiteral("small"), true, kind_colors(Row.Kind).Foreground));
    QLabel* Label = make_label(Row.Label, QStringLiteral("small"), true);
    Label->setWordWrap(true);
    Layout->addWidget(Label, 1);
    QLabel* Detail = make_label(Row.DetailText, QStringLiteral("small"), false, QStringLiteral("text_muted"));
    Detail->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A long detail wraps under itself rather than running into the label in the narrow
    // side column.
    Detail->setWordWrap(true);
    Layout->addWidget(Detail);
    Host->setAccessibleName(Row.Label + QStringLiteral(": ") + Row.DetailText);
    return Host;
}

// ---------------------------------------------------------------------------------------
// Recent proposals and organisation tiles

namespace {

// The columns of the recent proposals table: header text, alignment, stretch.
struct ProposalColumn {
    // Read with fromLatin1, so a header may contain only Latin-1 characters.
    const char* Header;
    Qt::Alignment Alignment;
    int Stretch;
};
// _header_row walks this table, while _proposal_row uses its stretches by index from 0 to 4;
// adding or moving a column means changing both. Alignment is applied to the headers only, and
// _proposal_row sets the right alignment of the amount itself.
constexpr ProposalColumn PROPOSAL_COLUMNS[] = {
    {"Proposal", Qt::AlignLeft, 3}, {"Donor", Qt::AlignLeft, 2},  {"Updated", Qt::AlignLeft, 2},
    {"Amount", Qt::AlignRight, 2},  {"Status", Qt::AlignLeft, 2},
};

}  // namespace

RecentProposalsCard::RecentProposalsCard(QWidget* Parent)
    : Card(QStringLiteral("Recent proposals"), QStringLiteral("Open Proposal Maker"), Parent) {
    if (action_button() != nullptr) {
        connect(action_button(), &QPushButton::clicked, this, &RecentProposalsCard::OpenLibraryRequested);
    }
    _rows = add_row_layout(0);
}

// The header line shares the row layout, so it is cleared with the rows and added again in front
// of them; an empty list shows neither header nor rows.
void RecentProposalsCard::set_rows(const QList<ProposalRow>& Rows) {
    if (!cleared_for_rows(_rows, !Rows.isEmpty(),
                          QStringLiteral("Nothing yet \u2014 your first proposal will appear here."))) {
        return;
    }
    _rows->addWidget(_header_row());
    for (const ProposalRow& Row : Rows) {
        _rows->addWidget(_proposal_row(Row));
    }
}

QWidget* RecentProposalsCard::_header_row() {
    auto* Host = new QWidget();
    auto* Layout = new QHBoxLayout(Host);
    Layout->setContentsMargins(0, 0, 0, 4);
    Layout->setSpacing(10);
    for (const ProposalColumn& Column : PROPOSAL_COLUMNS) {
        QLabel* Header = make_label(QString::fromLatin1(Column.Header), QStringLiteral("small"), false,
                                    QStringLiteral("text_muted"));
        Header->setAlignment(Column.Alignment | Qt::AlignVCenter);
        // Header and rows are separate layouts, not one grid. The shared stretches and the equal
        // spacing of 10 are what bring the columns into line.
        Layout->addWidget(Header, Column.Stretch);
    }
    return Host;
}

QWidget* RecentProposalsCard::_proposal_row(const ProposalRow& Row) {
    auto* Host = new PressableFrame();
    Host->setCursor(Qt::PointingHandCursor);
    Host->setStyleSheet(QStringLiteral("QWidget:hover{background:") + COLORS["surface_alt"] +
                        QStringLiteral(";border-radius:6px;}"));
    auto* Layout = new QHBoxLayout(Host);
    Layout->setContentsMargins(2, 6, 2, 6);
    Layout->setSpacing(10);
    const QString Small = QStringLiteral("small");
    const QString Muted = QStringLiteral("text_muted");
    // A long title or donor wraps within its column, so the row fits a narrow window.
    for (QLabel* Wrapping : {make_label(Row.Title, Small, true), make_label(Row.DonorName, Small, false, Muted)}) {
        Wrapping->setWordWrap(true);
        // count() is read before the label is added, so it is the index of the label's own column:
        // 0 for the title, then 1 for the donor. Adding anything to the layout before this loop
        // would shift the stretches.
        Layout->addWidget(Wrapping, PROPOSAL_COLUMNS[Layout->count()].Stretch);
    }
    Layout->addWidget(make_label(Row.UpdatedText, Small, false, Muted), PROPOSAL_COLUMNS[2].Stretch);
    // A dash stands in for a missing amount, so the column is never blank.
    QLabel* Amount = make_label(Row.AmountText.isEmpty() ? QStringLiteral("\u2014") : Row.AmountText, Small, true);
    Amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Layout->addWidget(Amount, PROPOSAL_COLUMNS[3].Stretch);
    // The pill sits in a host widget with a stretch after it, so it keeps its natural width at the
    // left instead of filling the whole column.
    auto* Status = new QWidget();
    auto* StatusLayout = new QHBoxLayout(Status);
    StatusLayout->setContentsMargins(0, 0, 0, 0);
    StatusLayout->addWidget(make_pill(Row.StatusLabel, Row.StatusKind));
    StatusLayout->addStretch(1);
    Layout->addWidget(Status, PROPOSAL_COLUMNS[4].Stretch);
    if (Row.ProposalId) {
        const int Id = static_cast<int>(*Row.ProposalId);
        connect(Host, &PressableFrame::Pressed, this, [this, Id] { emit ProposalActivated(Id); });
    }
    Host->setAccessibleName(Row.Title + QStringLiteral(", ") + Row.DonorName + QStringLiteral(", updated ") +
                            Row.UpdatedText + QStringLiteral(", ") + Row.StatusLabel);
    return Host;
}

// The selected look is settled here once: colours, marker and room for the name all follow
// IsSelected. _is_selected has to be set before the body runs, because name_room() reads it while
// the name is being cut.
OrganizationTile::OrganizationTile(const OrganizationSummary& Summary, bool IsSelected, QWidget* Parent)
    : QFrame(Parent), _organization_id(Summary.OrganizationId), _is_selected(IsSelected) {
    setObjectName(QStringLiteral("OrganizationTile"));
    setCursor(Qt::PointingHandCursor);
    setFixedWidth(TILE_WIDTH);
    const QString Border = IsSelected ? COLORS["accent"] : COLORS["border"];
    const QString Background = IsSelected ? COLORS["accent_soft"] : COLORS["surface"];
    setStyleSheet(QStringLiteral("#OrganizationTile{background:") + Background + QStringLiteral(";border:1px solid ") +
                  Border + QStringLiteral(";border-radius:") + QString::number(CARD_RADIUS) +
                  QStringLiteral("px;}#OrganizationTile:hover{border-color:") + COLORS["accent"] +
                  QStringLiteral(";}"));
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(12, 10, 12, 10);
    Layout->setSpacing(2);

    auto* TitleLine = new QHBoxLayout();
    TitleLine->setSpacing(6);
    _name_label = make_label(Summary.Name, QStringLiteral("medium"), true);
    // The name is cut once, which is enough because the tile's width is fixed. The metrics come
    // from the label's own font, so this has to follow make_label, which sets that font; the
    // tooltip keeps the full name.
    _name_label->setText(QFontMetrics(_name_label->font()).elidedText(Summary.Name, Qt::ElideRight, name_room()));
    _name_label->setToolTip(plain_tooltip(Summary.Name));
    TitleLine->addWidget(_name_label, 1);
    if (IsSelected) {
        QLabel* Marker =
            make_label(KIND_GLYPHS.value(KIND_OK), QStringLiteral("small"), true, QStringLiteral("accent"));
        Marker->setToolTip(QStringLiteral("Currently showing"));
        Marker->setAccessibleName(QStringLiteral("Currently showing"));
        TitleLine->addWidget(Marker);
    }
    Layout->addLayout(TitleLine);

    auto* DeadlineLine = new QHBoxLayout();
    DeadlineLine->setSpacing(6);
    DeadlineLine->addWidget(plain_label(KIND_GLYPHS.value(Summary.Kind), QStringLiteral("small"), true,
                                        kind_colors(Summary.Kind).Foreground));
    // With a date the line reads "Next: 03/07/2026 · 3 days left"; without one, only the deadline
    // text follows "Next: ".
    const QString NextText = Summary.NextDeadlineDateText.isEmpty()
                                 ? QStringLiteral("Next: ") + Summary.NextDeadlineText
                                 : QStringLiteral("Next: ") + Summary.NextDeadlineDateText +
                                       QStringLiteral(" \u00B7 ") + Summary.NextDeadlineText;
    // Cut with "…" at the tile's edge, the whole line in its tooltip.
    DeadlineLine->addWidget(elided_plain_label(NextText, QStringLiteral("small"), false, COLORS["text_muted"]), 1);
    Layout->addLayout(DeadlineLine);

    // Kept in a variable because the tile's accessible name uses the same wording further down.
    const QString OpenCalls =
        counted_noun(Summary.OpenCallCount, QStringLiteral("open call"), QStringLiteral("open calls"));
    Layout->addWidget(
        make_label(OpenCalls + QStringLiteral(" \u00B7 ") +
                       counted_noun(Summary.ProposalCount, QStringLiteral("proposal"), QStringLiteral("proposals")),
                   QStringLiteral("small"), false, QStringLiteral("text_muted")));
    setAccessibleName(Summary.Name + QStringLiteral(", ") + OpenCalls +
                      (IsSelected ? QStringLiteral(", selected") : QString()));
}

// Width in pixels left for the name. A selected tile also gives up TILE_PILL_WIDTH for its marker,
// so the same name may be cut earlier when selected.
int OrganizationTile::name_room() const {
    return TILE_WIDTH - (_is_selected ? TILE_PILL_WIDTH : 0) - TILE_NAME_PADDING;
}

// Only reports which organisation was pressed; the tile does not change its own look, which was
// fixed when it was built.
void OrganizationTile::mousePressEvent(QMouseEvent* Event) {
    Event->accept();
    emit Clicked(_organization_id);
}
