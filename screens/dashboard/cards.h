#pragma once

// The landing screen's drawing kit and its cards. Every card is a pure renderer: it is
// handed finished rows (texts, amounts, dates and status kinds already decided by the
// dashboard's display rules), never opens a store and never decides what is urgent.
// Colours come only from colour tokens and fonts only from the three text tiers. Every
// label shows its text as plain text, so a stored title or donor written with markup is
// drawn as typed. Blocks that show rows empty them with clear_layout and rebuild them on
// every feed. GUI thread only.

#include <QFrame>
#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>
#include <utility>

#include "services/dashboard/dashboard_metrics.h"

class QLabel;
class QMouseEvent;
class QPaintEvent;
class QPushButton;
class QRect;
class QVBoxLayout;

// Sizes in device-independent pixels.
inline constexpr int CARD_RADIUS = 10;
inline constexpr int CARD_PADDING = 14;
inline constexpr int HERO_MIN_HEIGHT = 210;
inline constexpr int STRIP_MIN_WIDTH = 260;
inline constexpr int STRIP_MAX_WIDTH = 360;
inline constexpr int RING_DIAMETER = 74;
inline constexpr int RING_THICKNESS = 9;
inline constexpr int TILE_WIDTH = 248;
// Room kept beside a selected tile's name for its marker.
inline constexpr int TILE_PILL_WIDTH = 22;
// The tile's side margins and the spacing of its title line.
inline constexpr int TILE_NAME_PADDING = 30;

// Status kind to its (foreground, background) colour tokens.
inline const QHash<QString, std::pair<QString, QString>> KIND_TOKENS{
    {KIND_OK, {QStringLiteral("success"), QStringLiteral("success_soft")}},
    {KIND_WARNING, {QStringLiteral("warning"), QStringLiteral("warning_soft")}},
    {KIND_DANGER, {QStringLiteral("danger"), QStringLiteral("danger_soft")}},
    {KIND_NEUTRAL, {QStringLiteral("text_muted"), QStringLiteral("surface_alt")}},
};
// Status kind to its glyph, so that a status never rides on colour alone.
inline const QHash<QString, QString> KIND_GLYPHS{
    {KIND_OK, QStringLiteral("\u2713")},
    {KIND_WARNING, QStringLiteral("\u25D0")},
    {KIND_DANGER, QStringLiteral("\u2715")},
    {KIND_NEUTRAL, QStringLiteral("\u25CB")},
};

struct KindColors {
    QString Foreground;
    QString Background;
};

// The colours of a kind's tokens; an unknown kind takes the neutral pair.
KindColors kind_colors(const QString& Kind);
// A plain-text label in a tier's font and a token's colour on a transparent ground; it
// wraps only when asked. The caller takes ownership.
QLabel* make_label(const QString& Text, const QString& Tier = QStringLiteral("medium"), bool IsBold = false,
                   const QString& ColorToken = QStringLiteral("text"), bool Wraps = false);
// A status chip: the kind's glyph and the word in the kind's colour pair; accessible name
// "Status: <Text>". An unknown kind shows the word alone. The caller takes ownership.
QLabel* make_pill(const QString& Text, const QString& Kind);

// A frame that reports a press of any mouse button and keeps the press to itself.
class PressableFrame : public QFrame {
    Q_OBJECT
public:
    using QFrame::QFrame;

signals:
    void Pressed();

protected:
    void mousePressEvent(QMouseEvent* Event) override;
};

// The one surface of the ordinary dashboard blocks: a bordered, rounded frame with an
// optional header band (title, and a link button when there is also an action text) and
// a padded body for the subclass to fill.
class Card : public QFrame {
    Q_OBJECT
public:
    explicit Card(const QString& Title = QString(), const QString& ActionText = QString(), QWidget* Parent = nullptr);

    QVBoxLayout* body() const { return _layout; }

protected:
    // The header's link button; null without a title or an action text.
    QPushButton* action_button() const { return _action_button; }
    // A new vertical layout with Spacing, added at the end of the body.
    QVBoxLayout* add_row_layout(int Spacing);

private:
    friend class DashboardCardsProbe;

    QVBoxLayout* _layout = nullptr;
    QPushButton* _action_button = nullptr;
};

// The filled, accent-edged block: the open calls closing soonest, or the proposals to
// continue, as rows in one shape. A press on a row with an id reports it.
class HeroCard : public QFrame {
    Q_OBJECT
public:
    explicit HeroCard(QWidget* Parent = nullptr);

    // Every row, in the order given, or the empty state; replaces what was shown.
    void show_deadlines(const QList<DeadlineRow>& Rows);
    void show_proposals(const QList<ProposalRow>& Rows);

signals:
    // Kind "call" with a grant call id, or "proposal" with a proposal id.
    void RowActivated(const QString& Kind, int Id);

private:
    friend class DashboardCardsProbe;

    QLabel* _eyebrow = nullptr;
    QLabel* _title = nullptr;
    // The row frames, or the one hint label of the empty state.
    QVBoxLayout* _rows_host = nullptr;

    void _reset(const QString& Eyebrow);
    static QLabel* _hint(const QString& Text);
    static PressableFrame* _row_frame(QWidget* Parent);
    // Row labels and chips are made inside their row frame: a parentless widget with a style
    // sheet is styled once more, with the rest of the row, when a layout adopts it.
    static QLabel* _hero_label(const QString& Text, const QString& Tier, bool IsBold = false, bool Elides = false,
                               QWidget* Row = nullptr);
    static QLabel* _accent_chip(const QString& Text, QWidget* Row = nullptr);
    PressableFrame* _deadline_row(const DeadlineRow& Row);
    PressableFrame* _proposal_row(const ProposalRow& Row);
    void _show_rows(const QList<QWidget*>& Frames);

    QVBoxLayout* _layout = nullptr;
};

// The completeness ring: a grey track, a clockwise green arc from 12 o'clock and the
// percent in its centre.
class CompletenessRing : public QWidget {
    Q_OBJECT
public:
    explicit CompletenessRing(QWidget* Parent = nullptr);

    // Drops any fraction toward zero and clamps to 0..100.
    void set_percent(double Percent);
    int percent() const { return _percent; }

    // The rectangle both arcs are drawn in, for a widget rectangle.
    static QRect arc_rect(const QRect& WidgetRect);
    // The progress arc's span in sixteenths of a degree (negative: clockwise).
    static int progress_span(int Percent);

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    int _percent = 0;
};

// "Organisation profile": the ring and what to fill in next; hidden once complete.
class CompletenessCard : public Card {
    Q_OBJECT
public:
    explicit CompletenessCard(QWidget* Parent = nullptr);

    void set_completeness(const CompletenessSummary& Summary);

signals:
    void OpenProfileRequested();

private:
    friend class DashboardCardsProbe;

    CompletenessRing* _ring = nullptr;
    QLabel* _missing = nullptr;
};

// "Documents & compliance": the certificate and audit rows that need attention.
class ComplianceCard : public Card {
    Q_OBJECT
public:
    explicit ComplianceCard(QWidget* Parent = nullptr);

    void set_rows(const QList<ComplianceRow>& Rows);

signals:
    void OpenDocumentsRequested();

private:
    friend class DashboardCardsProbe;

    static QWidget* _compliance_row(const ComplianceRow& Row);

    QVBoxLayout* _rows = nullptr;
};

// "Recent proposals": a small table of plain labels, a header row and one row per
// proposal; a press on a row with an id asks for that proposal.
class RecentProposalsCard : public Card {
    Q_OBJECT
public:
    explicit RecentProposalsCard(QWidget* Parent = nullptr);

    void set_rows(const QList<ProposalRow>& Rows);

signals:
    void ProposalActivated(int ProposalId);
    void OpenLibraryRequested();

private:
    friend class DashboardCardsProbe;

    static QWidget* _header_row();
    QWidget* _proposal_row(const ProposalRow& Row);

    QVBoxLayout* _rows = nullptr;
};

// One tile of the organisation strip. Never changed once built; a press of any button
// reports its organisation id, also when it is the selected one.
class OrganizationTile : public QFrame {
    Q_OBJECT
public:
    OrganizationTile(const OrganizationSummary& Summary, bool IsSelected, QWidget* Parent = nullptr);

    // The width the name is elided to.
    int name_room() const;

signals:
    void Clicked(const QString& OrganizationId);

protected:
    void mousePressEvent(QMouseEvent* Event) override;

private:
    friend class DashboardCardsProbe;

    QString _organization_id;
    bool _is_selected = false;
    QLabel* _name_label = nullptr;
};
