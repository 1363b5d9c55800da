// The fund list: cards, filter, order, count line and call page links.

#include <algorithm>

#include <QComboBox>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QUrl>
#include <QVBoxLayout>

#include "desktop/look/font_manager.h"
#include "desktop/look/theme.h"
#include "screens/funder_finder/screen.h"
#include "services/funders/fund_catalog.h"
#include "utils/text_utils.h"
#include "widgets/elided_label.h"
#include "widgets/focus_through_rebuild.h"
#include "widgets/kit/widgets_common.h"
#include "widgets/motion.h"

namespace {

constexpr qsizetype PREVIEW_LIMIT = 320;
constexpr qsizetype LINK_LABEL_LIMIT = 42;

// Text cut to Limit characters: its first Limit - 3, without trailing blanks, and "…".
QString shortened(const QString& Text, qsizetype Limit) {
    // With a Limit of 320, a text of 320 characters stays whole, while one of 321 keeps its first
    // 317 and gains the ellipsis, 318 in all, or fewer where blanks stood at the cut.
    if (Text.size() <= Limit) {
        return Text;
    }
    QString Head = Text.left(Limit - 3);
    while (!Head.isEmpty() && Head.back().isSpace()) {
        Head.chop(1);
    }
    return Head + QChar(0x2026);
}

// An address in its parts as written: no case changed, nothing decoded.
struct UrlParts {
    QString Scheme;
    QString Host;  // everything between "//" and the path
    QString Path;
};

// Takes the address apart from the left: scheme, then host, then path, each step cutting what it
// read off Rest. A part that is missing stays empty, and without "//" there is no host:
// "mailto:office" gives the scheme "mailto" and the path "office". The query and the fragment are
// dropped.
UrlParts split_url(const QString& Url) {
    static const QRegularExpression SCHEME(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
    UrlParts Parts;
    QString Rest = Url;
    const QRegularExpressionMatch Match = SCHEME.match(Url);
    if (Match.hasMatch()) {
        Parts.Scheme = Match.captured(1);
        Rest = Url.mid(Match.capturedLength(0));
    }
    // Index of the first character found in Stops, or the text's length when there is none, so
    // that left() then takes the whole text.
    const auto end_of = [](const QString& Text, const QString& Stops) {
        for (qsizetype At = 0; At < Text.size(); ++At) {
            if (Stops.contains(Text.at(At))) {
                return At;
            }
        }
        return Text.size();
    };
    if (Rest.startsWith(QStringLiteral("//"))) {
        Rest = Rest.mid(2);
        const qsizetype HostEnd = end_of(Rest, QStringLiteral("/?#"));
        Parts.Host = Rest.left(HostEnd);
        Rest = Rest.mid(HostEnd);
    }
    Parts.Path = Rest.left(end_of(Rest, QStringLiteral("?#")));
    return Parts;
}

QString record_text(const JsonValue& Record, const QString& Key) {
    return Record.value(Key).to_string();
}

}  // namespace

QString detail_label(const QString& Url) {
    const UrlParts Parts = split_url(Url);
    QString Path = Parts.Path;
    // Without this, a path that ends in a slash would have an empty last piece and lose its name
    // to the host.
    while (Path.endsWith(QLatin1Char('/'))) {
        Path.chop(1);
    }
    // lastIndexOf gives -1 when there is no slash, so the cut starts at 0 and keeps the whole
    // path.
    QString Label = Path.mid(Path.lastIndexOf(QLatin1Char('/')) + 1);
    Label.replace(QLatin1Char('-'), QLatin1Char(' ')).replace(QLatin1Char('_'), QLatin1Char(' '));
    Label = shortened(Label.trimmed(), LINK_LABEL_LIMIT);
    if (!Label.isEmpty()) {
        return Label;
    }
    QString Host = Parts.Host;
    if (Host.startsWith(QStringLiteral("www."), Qt::CaseInsensitive)) {
        Host = Host.mid(4);
    }
    return Host.isEmpty() ? Url : Host;
}

// split_url leaves the scheme as written, so it is lowered here and "HTTPS" passes too. An address
// without a scheme fails on the empty string. _make_row asks this to enable the button, and
// _on_website_clicked asks again before opening.
bool funder_finder::_is_http_url(const QString& Url) {
    // Addresses from listings open only over https; plain http is refused like ftp.
    return split_url(Url).Scheme.toLower() == QStringLiteral("https");
}

// Leaves the choice of program to the desktop and does not look at the scheme; _on_website_clicked
// does that before it calls _open_url.
void funder_finder::_default_open_url(const QString& Url) {
    QDesktopServices::openUrl(QUrl(Url));
}

void FunderFinderScreen::_on_sort_changed(int Index) {
    Q_UNUSED(Index);
    if (_sort->currentData().toString() == SORT_ALL && !_filter_input->text().isEmpty()) {
        // Clearing the field would otherwise send its change signals; with them blocked, the one
        // _render_rows below draws the list.
        const QSignalBlocker Blocker(_filter_input);
        _filter_input->clear();
    }
    _render_rows(false);
}

// Draws the cards from _rows again, filtered and ordered, and can be called at any time: with no
// rows it just leaves the list empty. IsArriving is for a list that has just come in and lets the
// cards enter one after the other; a change of order passes false.
void FunderFinderScreen::_render_rows(bool IsArriving) {
    // A focus on a row's button goes straight to that fund's new row, not from row to row as
    // the old ones go.
    const FocusKeptThroughRebuild Kept(_list_host);
    _clear_rows();
    if (_rows.isEmpty()) {
        return;
    }
    // Two forms of the filter: Typed goes back to the person in the "no match" message, Query is
    // folded so that case makes no difference when matching.
    const QString Typed = trim_unicode(_filter_input->text());
    const QString Query = fold_case(Typed);
    QList<const FundIntake*> Visible;
    // Visible holds pointers into this list, so it has to stay alive and unchanged until the cards
    // are made.
    const QList<FundIntake> Ordered = sort_funds(_rows, _sort->currentData().toString());
    for (const FundIntake& Row : Ordered) {
        const QStringList Searched{Row.Fund.FundName, record_text(Row.Record, QStringLiteral("description")),
                                   Row.Fund.FunderName, fund_catalog::kind_label(Row.Fund.Kind)};
        // One hit in the name, description, funder or kind is enough, and an empty filter lets
        // each row through.
        const bool IsMatch =
            Query.isEmpty() || std::any_of(Searched.cbegin(), Searched.cend(),
                                           [&](const QString& Text) { return fold_case(Text).contains(Query); });
        if (IsMatch) {
            Visible.append(&Row);
        }
    }
    const qsizetype Total = _rows.size();
    // With 12 funds of which 3 match, the line reads "3 of 12 funds"; with no filter it reads "12
    // funds". A filter of blanks alone counts as none, since Query comes from the trimmed text.
    if (!Query.isEmpty()) {
        _count_label->setText(tr("{shown} of {total} funds")
                                  .replace(QStringLiteral("{shown}"), QString::number(Visible.size()))
                                  .replace(QStringLiteral("{total}"), QString::number(Total)));
    } else if (Total == 1) {
        _count_label->setText(tr("1 fund"));
    } else {
        _count_label->setText(tr("{count} funds").replace(QStringLiteral("{count}"), QString::number(Total)));
    }
    if (Visible.isEmpty()) {
        auto* Message = new QLabel(tr("No funds match \"{text}\".").replace(QStringLiteral("{text}"), Typed));
        // The message repeats what was typed, so a filter such as "<b>" has to show as characters
        // and not act as markup.
        Message->setTextFormat(Qt::PlainText);
        Message->setWordWrap(true);
        Message->setFont(FontManager::create_font(QStringLiteral("medium")));
        Message->setStyleSheet(QStringLiteral("color:") + COLORS["text"] + QStringLiteral(";"));
        _list_layout->insertWidget(0, Message);
        return;
    }
    const int RowHeight = _row_height();
    QList<QWidget*> Cards;
    for (qsizetype Position = 0; Position < Visible.size(); ++Position) {
        QFrame* Card = _make_row(*Visible.at(Position), Position % 2 == 1);
        Card->setFixedHeight(RowHeight);
        // The layout's last item is the one _clear_rows leaves in place. Inserting just before it
        // keeps that item at the end and the cards in order: the first goes to index 0, the second
        // to 1.
        _list_layout->insertWidget(_list_layout->count() - 1, Card);
        Cards.append(Card);
    }
    if (IsArriving) {
        MotionFactory::stagger_in(Cards);
    }
}

// Empties the layout down to its last item, which stays below the cards.
void FunderFinderScreen::_clear_rows() {
    while (_list_layout->count() > 1) {
        QLayoutItem* Item = _list_layout->takeAt(0);
        if (QWidget* Widget = Item->widget()) {
            // Hidden and taken from its parent now, so that it is gone from the screen at once,
            // but deleted later: the rebuild may have been set off by a click on a button in this
            // very card, whose signal is still being handled.
            Widget->hide();
            Widget->setParent(nullptr);
            Widget->deleteLater();
        }
        // takeAt hands the item over to the caller. Deleting it does not delete the widget it
        // held.
        delete Item;
    }
}

// One height for all cards, from the fonts and a real button rather than fixed numbers. With a
// padding of 10, a title of 20, a gap of 4, a detail line of 16 and a button of 30, it gives 2 *
// 10 + 20 + 4 + 30 = 74.
int FunderFinderScreen::_row_height() const {
    const int TitleHeight = QFontMetrics(FontManager::create_font(QStringLiteral("medium"), true)).height();
    const int DetailHeight = QFontMetrics(FontManager::create_font(QStringLiteral("small"))).height();
    // Made only to be measured. It has no parent to delete it, so deleteLater does.
    QPushButton* Probe = make_button(tr("Add to Call Intake"), QStringLiteral("secondary"));
    const int ButtonHeight = Probe->sizeHint().height();
    Probe->deleteLater();
    return 2 * ROW_PADDING_V + TitleHeight + ROW_LINE_GAP + std::max(DetailHeight, ButtonHeight);
}

// The opening date comes first, the listing date stands in for it, and a dash shows when both are
// empty. A record with only a deadline therefore reads "Opened —" and then "Apply by" with the
// date.
QString FunderFinderScreen::_title_line(const FundIntake& Row) const {
    const QString Opened = format_call_date(record_text(Row.Record, QStringLiteral("opened_on")));
    const QString Listed = format_call_date(record_text(Row.Record, QStringLiteral("listed_on")));
    const QString Deadline = format_call_date(record_text(Row.Record, QStringLiteral("deadline")));
    QString OpenedPart;
    if (!Opened.isEmpty()) {
        OpenedPart = tr("Opened {date}").replace(QStringLiteral("{date}"), Opened);
    } else if (!Listed.isEmpty()) {
        OpenedPart = tr("Listed {date}").replace(QStringLiteral("{date}"), Listed);
    } else {
        OpenedPart = tr("Opened \u2014");
    }
    const QString DeadlinePart =
        Deadline.isEmpty() ? tr("Apply by \u2014") : tr("Apply by {date}").replace(QStringLiteral("{date}"), Deadline);
    return Row.Fund.FundName + QStringLiteral(" - ") + OpenedPart + QStringLiteral(" - ") + DeadlinePart;
}

QString FunderFinderScreen::_who_line(const FundIntake& Row) const {
    const QString Label = fund_catalog::kind_label(Row.Fund.Kind);
    // A kind for which the catalog gives a null label is shown by its raw value, so the line still
    // opens with a kind.
    QStringList Parts{Label.isNull() ? Row.Fund.Kind : Label};
    if (!Row.Fund.FunderName.isEmpty()) {
        Parts.append(Row.Fund.FunderName);
    }
    const QString Duration = trim_unicode(record_text(Row.Record, QStringLiteral("duration")));
    if (!Duration.isEmpty()) {
        Parts.append(Duration);
    }
    if (!Row.Fund.SourceName.isEmpty()) {
        Parts.append(tr("via {source}").replace(QStringLiteral("{source}"), Row.Fund.SourceName));
    }
    return Parts.join(QStringLiteral(" \u00B7 "));
}

// The description from the fund's record, or the fund's own summary when the record has none, cut
// to PREVIEW_LIMIT for the tooltip.
QString FunderFinderScreen::_preview(const FundIntake& Row) const {
    QString Text = record_text(Row.Record, QStringLiteral("description"));
    if (Text.isEmpty()) {
        Text = Row.Fund.Summary;
    }
    return shortened(trim_unicode(Text), PREVIEW_LIMIT);
}

QFrame* FunderFinderScreen::_make_row(const FundIntake& Row, bool IsAlternate) {
    auto* Card = new QFrame();
    // The style below selects by this name, so the border and the hover colour stay on the card
    // and do not spread to the labels and buttons inside it.
    Card->setObjectName(QStringLiteral("FundRow"));
    Card->setAttribute(Qt::WA_StyledBackground, true);
    const QString Fill = IsAlternate ? COLORS["accent_soft"] : COLORS["surface"];
    Card->setStyleSheet(QStringLiteral("#FundRow{background:") + Fill +
                        QStringLiteral("; border:none; border-bottom:1px solid ") + COLORS["border"] +
                        QStringLiteral(";}#FundRow:hover{background:") + COLORS["surface_alt"] + QStringLiteral(";}"));
    const QString Preview = _preview(Row);
    if (!Preview.isEmpty()) {
        Card->setToolTip(Preview);
    }
    auto* Layout = new QVBoxLayout(Card);
    Layout->setContentsMargins(ROW_PADDING_H, ROW_PADDING_V, ROW_PADDING_H, ROW_PADDING_V);
    Layout->setSpacing(ROW_LINE_GAP);

    auto* Title = new ElidedLabel(_title_line(Row));
    Title->setTextFormat(Qt::PlainText);
    Title->setFont(FontManager::create_font(QStringLiteral("medium"), true));
    Title->setStyleSheet(QStringLiteral("color:") + COLORS["text"] + QStringLiteral("; background:transparent;"));
    Title->setAccessibleName(Title->text());
    Layout->addWidget(Title);

    auto* Detail = new QHBoxLayout();
    Detail->setSpacing(12);
    auto* Who = new ElidedLabel(_who_line(Row));
    Who->setTextFormat(Qt::PlainText);
    Who->setFont(FontManager::create_font(QStringLiteral("small")));
    Who->setStyleSheet(QStringLiteral("color:") + COLORS["text_muted"] + QStringLiteral("; background:transparent;"));
    // The stretch of 1 gives this label the spare width, which keeps the two buttons at the right
    // edge.
    Detail->addWidget(Who, 1);

    const QString Url = Row.Fund.DetailUrl;
    QString LinkText = detail_label(Url) + QStringLiteral(" \u2197");
    // A button takes a single "&" as the mark of a shortcut key and hides it; doubled, it is drawn
    // as one, so "r&&d" shows as "r&d".
    LinkText.replace(QLatin1Char('&'), QStringLiteral("&&"));
    QPushButton* Website = make_button(LinkText, QStringLiteral("link"));
    // The fund's id and the action together tell this button from the others, and both stay the
    // same when the cards are rebuilt.
    Website->setProperty("FunderId", Row.Fund.Id);
    Website->setProperty("FunderAction", QStringLiteral("website"));
    Website->setAccessibleName(tr("Open {name} details").replace(QStringLiteral("{name}"), Row.Fund.FundName));
    Website->setToolTip(Url);
    Website->setEnabled(funder_finder::_is_http_url(Url));
    // The address is captured by value: Row belongs to a list that _render_rows drops on return,
    // long before a click.
    connect(Website, &QPushButton::clicked, this, [this, Url] { _on_website_clicked(Url); });
    Detail->addWidget(Website);

    QString IntakeText = tr("Add to Call Intake");
    QString IntakeTip = tr("Reads the call page, then adds it as a draft call");
    // The label's own words with the fund in them, so that each card's sounds unlike another's.
    QString IntakeName = tr("Add {name} to Call Intake");
    bool IsIntakeEnabled = true;
    // An existing call wins over a read in progress, so such a card still offers to open it. Only
    // a fund being read without a call has its button disabled.
    if (Row.GrantCallId) {
        IntakeText = tr("Open in Call Intake");
        IntakeTip = tr("Open this call");
        IntakeName = tr("Open {name} in Call Intake");
    } else if (Row.IsReading) {
        IntakeText = tr("Reading\u2026");
        IntakeTip = tr("Reading this call page\u2026");
        IntakeName = tr("Reading {name}\u2026");
        IsIntakeEnabled = false;
    }
    QPushButton* Intake = make_button(IntakeText, QStringLiteral("secondary"));
    Intake->setEnabled(IsIntakeEnabled);
    Intake->setToolTip(IntakeTip);
    Intake->setProperty("FunderId", Row.Fund.Id);
    Intake->setProperty("FunderAction", QStringLiteral("intake"));
    Intake->setAccessibleName(IntakeName.replace(QStringLiteral("{name}"), Row.Fund.FundName));
    const QString FundId = Row.Fund.Id;
    // The same method is called whether the label says add or open, with nothing but the id,
    // copied because Row will be gone by then.
    connect(Intake, &QPushButton::clicked, this, [this, FundId] { _add_to_call_intake(FundId); });
    Detail->addWidget(Intake);
    Layout->addLayout(Detail);
    return Card;
}

void FunderFinderScreen::_on_website_clicked(const QString& Url) {
    if (funder_finder::_is_http_url(Url)) {
        _open_url(Url);
    }
}
