// The status band along the bottom edge: save age, words and page, tone, the ghost-text
// switch, the last AI message, the donor warning and the zoom control.
#include "screens/proposal_maker/chrome/status_band.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSlider>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "desktop/look/theme.h"
#include "platform/background.h"
#include "screens/proposal_maker/chrome/chrome_style.h"
#include "screens/proposal_maker/editor/zoom_range.h"
#include "screens/proposal_maker/maker_constants.h"
#include "screens/proposal_maker/maker_context.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/roles/maker_view.h"
#include "services/ai/proposal_ai.h"
#include "services/document/proposal_sections.h"
#include "utils/clock.h"
#include "widgets/accessibility.h"
#include "widgets/elided_label.h"
#include "widgets/kit/widgets_common.h"
#include "widgets/stable_width.h"
#include "widgets/turn_sharing.h"

QString autosave_label_text(double SecondsAgo) {
    const qint64 Age = std::max<qint64>(0, static_cast<qint64>(SecondsAgo));
    QString Phrase;
    if (Age < 5) {
        Phrase = QStringLiteral("just now");
    } else if (Age < 60) {
        Phrase = QString::number(Age) + QStringLiteral(" s ago");
    } else if (Age < 3600) {
        Phrase = QString::number(Age / 60) + QStringLiteral(" min ago");
    } else if (Age < 86400) {
        Phrase = QString::number(Age / 3600) + QStringLiteral(" h ago");
    } else {
        Phrase = QStringLiteral("over a day ago");
    }
    return QStringLiteral("Saved \u00B7 ") + Phrase + QStringLiteral(" \u00B7 offline");
}

namespace {

// However narrow the band, the message keeps this share of it (a quarter) or its whole
// width, whichever is less: on a laptop at 200 % a message is cut, never hidden.
constexpr int MESSAGE_SHARE_DIVISOR = 4;
const QString GHOST_TOGGLE_TOOLTIP = QStringLiteral("Inline AI suggestions as you type. Tab accepts, Esc dismisses.");

QStringList sample_list(const auto& Samples) {
    return QStringList(Samples.begin(), Samples.end());
}

QString status_style(const QString& ColorToken) {
    return QStringLiteral("color:") + COLORS[ColorToken] + QStringLiteral("; font-size:") +
           QString::number(FONTS["small"]) + QStringLiteral("px; background:transparent;");
}

QLabel* make_label(const QString& ObjectName, const QString& Text, const QString& Style) {
    auto* Label = new QLabel(Text);
    Label->setObjectName(ObjectName);
    Label->setStyleSheet(Style);
    return Label;
}

// A changing status text that keeps the width of its widest sample while the band has room,
// so its neighbours never move, and gives that width up, ending in an ellipsis with the whole
// text in its tooltip, when the window is narrow (a laptop at 200 %).
class SteadyStatusLabel : public ElidedLabel {
public:
    using ElidedLabel::ElidedLabel;

    QSize sizeHint() const override {
        QSize Hint = ElidedLabel::sizeHint();
        Hint.setWidth(std::max(Hint.width(), _steady_width));
        return Hint;
    }

    void keep_width_of(const QStringList& Samples) {
        ensurePolished();
        FontManager::apply_tabular_figures(this);
        _steady_width = reserve_width_for(this, Samples);
        setMinimumWidth(0);
        updateGeometry();
    }

private:
    int _steady_width = 0;
};

QLabel* make_steady_label(const QString& ObjectName, const QString& Text, const QString& Style,
                          const QStringList& Samples) {
    auto* Label = new SteadyStatusLabel(Text);
    Label->setObjectName(ObjectName);
    Label->setStyleSheet(Style);
    Label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    Label->keep_width_of(Samples);
    return Label;
}

QString ghost_toggle_stylesheet() {
    return QStringLiteral("QPushButton{border:1px solid ") + COLORS["border"] + QStringLiteral("; border-radius:") +
           QString::number(CHIP_RADIUS_PX) + QStringLiteral("px; padding:1px 8px; color:") + COLORS["text"] +
           QStringLiteral("; font-size:") + QString::number(FONTS["small"]) + QStringLiteral("px; font-weight:") +
           QString::number(LABEL_WEIGHT) + QStringLiteral("; background:") + COLORS["surface"] +
           QStringLiteral(";}QPushButton:checked{background:") + COLORS["accent_soft"] +
           QStringLiteral("; border-color:") + COLORS["accent_soft"] +
           QStringLiteral(";}QPushButton:hover{background:") + COLORS["surface_alt"] +
           QStringLiteral("; border-color:") + COLORS["border_strong"] +
           QStringLiteral(";}QPushButton:focus{border:2px solid ") + COLORS["focus_ring"] + QStringLiteral(";}");
}

}  // namespace

StatusBand::StatusBand(MakerContext& Document, QWidget* ShortcutScope, QWidget* Parent)
    : QFrame(Parent), _document(Document), _view(&Document.View) {
    setObjectName(QStringLiteral("ProposalStatusBar"));
    setStyleSheet(
        screen_style::_command_strip_stylesheet(QStringLiteral("ProposalStatusBar"), COLORS["surface"], true));
    // The band never holds the screen wider than its other rows allow; on the narrowest
    // window its right-hand items give up room first.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto* Row = new QHBoxLayout(this);
    Row->setContentsMargins(12, 4, 12, 4);
    Row->setSpacing(16);
    const QString StatusStyle = status_style(QStringLiteral("text_muted"));

    _autosave_label = make_steady_label(QStringLiteral("ProposalAutosaveLabel"), QString(), StatusStyle,
                                        sample_list(AUTOSAVE_LABEL_SAMPLES));
    Row->addWidget(_autosave_label);

    _word_count_label = make_steady_label(QStringLiteral("ProposalWordCountLabel"), QStringLiteral("0 words"),
                                          StatusStyle, sample_list(WORD_COUNT_LABEL_SAMPLES));
    Row->addWidget(_word_count_label);

    _tone_label = make_label(QStringLiteral("ProposalToneLabel"), QStringLiteral("Tone \u2014"), StatusStyle);
    Row->addWidget(_tone_label);

    _ghost_toggle_button = new QPushButton(QStringLiteral("Ghost text on"));
    _ghost_toggle_button->setObjectName(QStringLiteral("ProposalGhostToggle"));
    _ghost_toggle_button->setCheckable(true);
    _ghost_toggle_button->setChecked(true);
    _ghost_toggle_button->setCursor(Qt::PointingHandCursor);
    _ghost_toggle_button->setStyleSheet(ghost_toggle_stylesheet());
    _ghost_toggle_button->setToolTip(GHOST_TOGGLE_TOOLTIP);
    _ghost_toggle_button->setAccessibleName(QStringLiteral("Ghost text suggestions, currently on"));
    connect(_ghost_toggle_button, &QPushButton::clicked, this, &StatusBand::_on_ghost_toggle_clicked);
    Row->addWidget(_ghost_toggle_button);

    Row->addStretch(1);

    // The message takes the room the band has left: a long one ends in "…", the whole of it
    // in its tooltip, and never widens the window.
    _ai_action_label = new ElidedLabel;
    _ai_action_label->setObjectName(QStringLiteral("ProposalAiActionLabel"));
    _ai_action_label->setStyleSheet(status_style(QStringLiteral("text")));
    _ai_action_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Row->addWidget(_ai_action_label, 100);

    _ai_action_label_timer = new QTimer(this);
    _ai_action_label_timer->setSingleShot(true);
    connect(_ai_action_label_timer, &QTimer::timeout, this, &StatusBand::clear_message);

    _donor_reqs_warning_label =
        make_label(QStringLiteral("ProposalDonorReqsWarning"), QString(),
                   QStringLiteral("color:") + PALETTE["warn"] + QStringLiteral("; font-size:") +
                       QString::number(FONTS["small"]) + QStringLiteral("px; font-weight:600;"));
    Row->addWidget(_donor_reqs_warning_label);

    Row->addLayout(_build_zoom_control(ShortcutScope));

    _tone_timer = new QTimer(this);
    _tone_timer->setSingleShot(true);
    connect(_tone_timer, &QTimer::timeout, this, &StatusBand::refresh_tone_label);
    _tone_turns = new TurnSharing(this);

    _autosave_label_timer = new QTimer(this);
    connect(_autosave_label_timer, &QTimer::timeout, this, &StatusBand::refresh_autosave_label);
    _autosave_label_timer->start(AUTOSAVE_LABEL_REFRESH_MS);

    // The footer's "Page n of m" changes when the pages are counted again, which comes a
    // moment after the edit; the band's count follows it then, not at the next caret move.
    _view->when_pages_changed(this, [this](int) { refresh_status(); });
    // The words and the caret's page follow the text and the caret a moment after the last
    // change; a load is shown once it ends (the repagination, Opened).
    _status_timer = new QTimer(this);
    _status_timer->setSingleShot(true);
    _status_timer->setInterval(PANEL_REFRESH_DEBOUNCE_MS);
    connect(_status_timer, &QTimer::timeout, this, &StatusBand::refresh_status);
    const auto Follow = [this] {
        const OpenProposal& Open = _document.Open;
        if (!Open.is_open() || (Open.is_opened() && !Open.is_loading())) {
            _status_timer->start();
        }
    };
    connect(&_document.Open, &OpenProposal::TextChanged, _status_timer, Follow);
    connect(&_view->text_view(), &QTextEdit::cursorPositionChanged, _status_timer, Follow);
    connect(&_document.Open, &OpenProposal::Opened, this, &StatusBand::_on_proposal_opened);
    connect(&_document.Open, &OpenProposal::Saved, this, &StatusBand::refresh_autosave_label);
}

// ---- Labels ---------------------------------------------------------------------------

void StatusBand::_on_ghost_toggle_clicked() {
    const bool IsOn = !_view->is_ghost_text_enabled();
    _view->set_ghost_text_enabled(IsOn);
    _ghost_toggle_button->setChecked(IsOn);
    const QString State = IsOn ? QStringLiteral("on") : QStringLiteral("off");
    _ghost_toggle_button->setText(QStringLiteral("Ghost text ") + State);
    _ghost_toggle_button->setToolTip(GHOST_TOGGLE_TOOLTIP);
    _ghost_toggle_button->setAccessibleName(QStringLiteral("Ghost text suggestions, currently ") + State);
}

void StatusBand::show_message(const QString& Message, int HoldMs, const QString& ToolTip) {
    if (!_document.is_alive()) {
        return;
    }
    _ai_action_label->setText(Message);
    _ai_action_label->setToolTip(ToolTip.isEmpty() ? Message : ToolTip);
    _keep_message_room();
    // What a command has just done is said as it appears, as a toast is.
    announce_as_alert(_ai_action_label, Message);
    _ai_action_label_timer->stop();
    if (HoldMs > 0) {
        _ai_action_label_timer->start(HoldMs);
    }
}

void StatusBand::clear_message() {
    _ai_action_label->clear();
    _ai_action_label->setToolTip(QString());
    _keep_message_room();
}

void StatusBand::resizeEvent(QResizeEvent* Event) {
    QFrame::resizeEvent(Event);
    _keep_message_room();
}

void StatusBand::_keep_message_room() {
    const int Least = _ai_action_label->text().isEmpty()
                          ? 0
                          : std::min(_ai_action_label->sizeHint().width(), width() / MESSAGE_SHARE_DIVISOR);
    if (_ai_action_label->minimumWidth() != Least) {
        _ai_action_label->setMinimumWidth(Least);
    }
}

void StatusBand::refresh_status() {
    if (!_document.is_alive()) {
        return;
    }
    const auto [Page, Pages] = _view->page_position();
    // The grouping comma is the band's own, whatever the region settings say.
    _word_count_label->setText(QLocale(QLocale::English).toString(_view->word_count()) +
                               QStringLiteral(" words \u00B7 Page ") + QString::number(Page) + QStringLiteral(" of ") +
                               QString::number(Pages));
    _tone_timer->start(TONE_DEBOUNCE_MS);
}

void StatusBand::refresh_tone_label() {
    if (!_document.is_alive()) {
        return;
    }
    // One judgement at a time: each reads a copy of its text (on the cover, a long document's
    // whole text), and a second beside it would hold a second copy.
    if (_tone_runs_pending > 0) {
        _tone_timer->start(TONE_DEBOUNCE_MS);
        return;
    }
    const QString SectionName = _document.Open.section_at_caret();
    const QPointer<QTextDocument> Document = &_document.Open.text();
    const int Revision = Document->revision();
    if (_toned_document == Document && _toned_revision == Revision && _toned_section == SectionName) {
        return;
    }
    // The tone is no hurry: a busy turn has it look again a pause later.
    if (_tone_turns->should_wait(Document)) {
        _tone_timer->start(TONE_DEBOUNCE_MS);
        return;
    }
    QString Text = SectionName.isEmpty() ? _document.Open.text().toPlainText() : section_body_text(SectionName);
    ++_tone_runs_pending;
    // The pending count goes down whether or not the judgement lands: the call runs to its
    // end and its handler runs unless this band has gone.
    const auto IsSameText = [this, Document, Revision] {
        --_tone_runs_pending;
        return Document && Document->revision() == Revision && _document.is_alive();
    };
    run_in_background(
        this, BackgroundOptions{IsSameText, {}},
        // The copy goes as soon as it is judged, not when the run's thread is put away.
        [Text = std::move(Text)]() mutable {
            const QString Judged = std::exchange(Text, QString());
            return detect_tone(Judged);
        },
        [this, Document, Revision, SectionName](const std::optional<QString>& Tone) {
            if (Tone) {
                _tone_label->setText(QStringLiteral("Tone ") + *Tone);
                _toned_document = Document;
                _toned_revision = Revision;
                _toned_section = SectionName;
            }
        });
}

QString StatusBand::section_body_text(const QString& SectionName) const {
    QTextDocument& Document = _document.Open.text();
    QList<int> Starts;
    std::optional<int> Start;
    for (const SectionStatus& Each : flatten_sections(_document.Open.sections())) {
        if (!Each.IsPresent || !Each.HeadingBlock) {
            continue;
        }
        const int HeadingStart = Each.HeadingBlock->StartPosition;
        Starts.append(HeadingStart);
        // A name that stands twice is read at its first place in the document.
        if (Each.Name == SectionName && (!Start || HeadingStart < *Start)) {
            Start = HeadingStart;
        }
    }
    if (!Start) {
        return Document.toPlainText();
    }
    // The text stops at the next heading of any level, a sub-section's included. Only the
    // section's own stretch is copied, not the whole of a long text, as the document's plain
    // text would show it.
    const int Last = Document.characterCount() - 1;
    int End = Last;
    for (const int Each : Starts) {
        if (Each > *Start) {
            End = std::min(End, Each);
        }
    }
    if (*Start >= End) {
        return {};
    }
    QTextCursor Stretch(&Document);
    Stretch.setPosition(std::clamp(*Start, 0, Last));
    Stretch.setPosition(End, QTextCursor::KeepAnchor);
    QString Text = Stretch.selectedText();
    for (QChar& Each : Text) {
        switch (Each.unicode()) {
            case QChar::ParagraphSeparator:
            case QChar::LineSeparator:
            case 0xFDD0:  // a table's or frame's start
            case 0xFDD1:  // and end
                Each = u'\n';
                break;
            case QChar::Nbsp:
                Each = u' ';
                break;
            default:
                break;
        }
    }
    return Text;
}

// ---- Save age -------------------------------------------------------------------------

void StatusBand::_on_proposal_opened() {
    _saved_at_when_opened = _document.Open.last_saved_at();
    refresh_autosave_label();
    refresh_status();
}

std::optional<QDateTime> StatusBand::_last_saved_time() const {
    const OpenProposal& Open = _document.Open;
    if (Open.last_saved_at() && Open.last_saved_at() != _saved_at_when_opened) {
        return Open.last_saved_at();
    }
    if (!Open.record()) {
        return std::nullopt;
    }
    // The store writes its stamps in local time without a zone.
    const QDateTime Stored = QDateTime::fromString(Open.record()->UpdatedAt, Qt::ISODate);
    return Stored.isValid() ? std::optional<QDateTime>(Stored) : std::nullopt;
}

void StatusBand::refresh_autosave_label() {
    if (!_document.is_alive()) {
        return;
    }
    const std::optional<QDateTime> SavedAt = _last_saved_time();
    _autosave_label->setText(SavedAt ? autosave_label_text(static_cast<double>(SavedAt->secsTo(local_now())))
                                     : AUTOSAVE_LABEL_SAMPLES[0]);
}

// ---- Zoom -----------------------------------------------------------------------------

QHBoxLayout* StatusBand::_build_zoom_control(QWidget* ShortcutScope) {
    auto* Row = new QHBoxLayout;
    Row->setSpacing(6);

    _zoom_slider = new QSlider(Qt::Horizontal);
    _zoom_slider->setObjectName(QStringLiteral("ProposalZoomSlider"));
    _zoom_slider->setRange(ZOOM_MIN_PERCENT, ZOOM_MAX_PERCENT);
    _zoom_slider->setSingleStep(ZOOM_STEP_PERCENT);
    _zoom_slider->setPageStep(ZOOM_STEP_PERCENT);
    _zoom_slider->setTickInterval(ZOOM_STEP_PERCENT);
    _zoom_slider->setValue(ZOOM_DEFAULT_PERCENT);
    _zoom_slider->setFixedWidth(ZOOM_SLIDER_WIDTH_PX);
    _zoom_slider->setAccessibleName(QStringLiteral("Zoom"));
    _zoom_slider->setToolTip(QStringLiteral("Zoom the page, ") + QString::number(ZOOM_MIN_PERCENT) +
                             QStringLiteral("\u2013") + QString::number(ZOOM_MAX_PERCENT) +
                             QStringLiteral("% (Ctrl/Cmd + scroll)"));
    _zoom_slider->setStyleSheet(
        ring_in_border_sheet(QStringLiteral("QSlider")) +
        QStringLiteral("QSlider::groove:horizontal{height:4px; background:") + COLORS["surface_sunken"] +
        QStringLiteral("; border-radius:2px;}QSlider::sub-page:horizontal{background:") + COLORS["accent"] +
        QStringLiteral("; border-radius:2px;}QSlider::handle:horizontal{width:12px; height:12px; margin:-5px 0; "
                       "border-radius:6px; background:") +
        COLORS["surface"] + QStringLiteral("; border:1px solid ") + COLORS["accent"] +
        QStringLiteral(";}QSlider::handle:horizontal:hover{background:") + COLORS["accent_soft"] +
        QStringLiteral(";}"));
    connect(_zoom_slider, &QSlider::valueChanged, this, &StatusBand::_on_zoom_slider_changed);
    // The slider's own steps (arrows, Page Up and Down, a click beside the handle) land on
    // the round zooms as the other steps do; a drag goes anywhere.
    connect(_zoom_slider, &QAbstractSlider::actionTriggered, this, [this](int Action) {
        const bool IsUp =
            Action == QAbstractSlider::SliderSingleStepAdd || Action == QAbstractSlider::SliderPageStepAdd;
        const bool IsDown =
            Action == QAbstractSlider::SliderSingleStepSub || Action == QAbstractSlider::SliderPageStepSub;
        if (IsUp || IsDown) {
            _zoom_slider->setSliderPosition(std::clamp(stepped_zoom_percent(_zoom_slider->value(), IsUp ? 1 : -1),
                                                       ZOOM_MIN_PERCENT, ZOOM_MAX_PERCENT));
        }
    });

    _zoom_reset_button = new QPushButton(QString::number(ZOOM_DEFAULT_PERCENT) + QStringLiteral("%"));
    _zoom_reset_button->setObjectName(QStringLiteral("ProposalZoomReset"));
    _zoom_reset_button->setCursor(Qt::PointingHandCursor);
    _zoom_reset_button->setToolTip(QStringLiteral("Reset zoom to 100%"));
    _zoom_reset_button->setAccessibleName(QStringLiteral("Reset zoom to 100%"));
    _zoom_reset_button->setMinimumWidth(ZOOM_LABEL_MIN_WIDTH_PX);
    _zoom_reset_button->setStyleSheet(
        QStringLiteral("QPushButton{border:1px solid transparent; border-radius:") + QString::number(CHIP_RADIUS_PX) +
        QStringLiteral("px; padding:1px 6px; color:") + COLORS["text"] + QStringLiteral("; font-size:") +
        QString::number(FONTS["small"]) + QStringLiteral("px; font-weight:") + QString::number(LABEL_WEIGHT) +
        QStringLiteral("; background:transparent;}QPushButton:hover{background:") + COLORS["surface_alt"] +
        QStringLiteral("; border-color:") + COLORS["border"] + QStringLiteral(";}QPushButton:focus{border:2px solid ") +
        COLORS["focus_ring"] + QStringLiteral(";}"));
    make_stable_number_widget(_zoom_reset_button, QStringList{QString::number(ZOOM_MIN_PERCENT) + QStringLiteral("%"),
                                                              QString::number(ZOOM_MAX_PERCENT) + QStringLiteral("%"),
                                                              QStringLiteral("888%")});
    _zoom_reset_button->setMinimumWidth(std::max(_zoom_reset_button->minimumWidth(), ZOOM_LABEL_MIN_WIDTH_PX));
    connect(_zoom_reset_button, &QPushButton::clicked, this, &StatusBand::reset_zoom);

    Row->addWidget(_zoom_slider);
    Row->addWidget(_zoom_reset_button);

    _view->when_zoomed(this, [this](int Percent) { _on_editor_zoom_changed(Percent); });

    const auto add_shortcut = [this, ShortcutScope](const QKeySequence& Keys, void (StatusBand::*Handler)()) {
        auto* Shortcut = new QShortcut(Keys, ShortcutScope);
        Shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(Shortcut, &QShortcut::activated, this, Handler);
        return Shortcut;
    };
    add_shortcut(QKeySequence(QKeySequence::ZoomIn), &StatusBand::zoom_in);
    add_shortcut(QKeySequence(QStringLiteral("Ctrl+=")), &StatusBand::zoom_in);
    add_shortcut(QKeySequence(QKeySequence::ZoomOut), &StatusBand::zoom_out);
    // In the page Ctrl+0 makes body text, as in the word processors; everywhere else on
    // the screen it resets the zoom.
    QShortcut* ResetZoom = add_shortcut(QKeySequence(QStringLiteral("Ctrl+0")), &StatusBand::reset_zoom);
    const QPointer<QTextEdit> Page = &_view->text_view();
    connect(qApp, &QApplication::focusChanged, ResetZoom, [ResetZoom, Page](QWidget*, QWidget* Now) {
        ResetZoom->setEnabled(!Page || Now == nullptr || (Now != Page && !Page->isAncestorOf(Now)));
    });
    return Row;
}

void StatusBand::_on_zoom_slider_changed(int Percent) {
    _view->set_zoom_percent(Percent);
}

void StatusBand::_on_editor_zoom_changed(int Percent) {
    if (_zoom_slider->value() != Percent) {
        const QSignalBlocker Blocker(_zoom_slider);
        _zoom_slider->setValue(Percent);
    }
    _zoom_reset_button->setText(QString::number(Percent) + QStringLiteral("%"));
    // Said as shown, then what a press does.
    _zoom_reset_button->setAccessibleName(QStringLiteral("Zoom ") + _zoom_reset_button->text() +
                                          QStringLiteral(", reset to 100%"));
}

void StatusBand::_step_zoom(int Delta) {
    _view->set_zoom_percent(stepped_zoom_percent(_view->zoom_percent(), Delta));
}

void StatusBand::zoom_in() {
    _step_zoom(ZOOM_STEP_PERCENT);
}

void StatusBand::zoom_out() {
    _step_zoom(-ZOOM_STEP_PERCENT);
}

void StatusBand::reset_zoom() {
    _view->set_zoom_percent(ZOOM_DEFAULT_PERCENT);
}
