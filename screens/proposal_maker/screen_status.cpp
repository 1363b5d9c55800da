// The status band along the bottom edge: save age, words and page, tone, the ghost-text
// switch, the last AI message, the donor warning and the zoom control; and the two text
// helpers that word the save age and split a side-panel tab label.
#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>

#include "core/look/font_manager.h"
#include "core/look/theme.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/panel/sections_controller.h"
#include "screens/proposal_maker/screen.h"
#include "services/ai/proposal_ai.h"
#include "widgets/kit/widgets_common.h"
#include "widgets/stable_width.h"

// ---- Text helpers ---------------------------------------------------------------------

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

TabStateLabel split_tab_state_label(const QString& Label) {
    const QString Text = Label.trimmed();
    if (Text.endsWith(QChar(0x26A0))) {
        return {Text.chopped(1).trimmed(), true, QStringLiteral("does not add up")};
    }
    if (Text.endsWith(QLatin1Char(')')) && Text.contains(QLatin1Char('('))) {
        const qsizetype Open = Text.lastIndexOf(QLatin1Char('('));
        const QString Name = Text.left(Open).trimmed();
        const QString State = Text.mid(Open + 1).chopped(1).trimmed();
        const qsizetype Slash = State.indexOf(QLatin1Char('/'));
        if (Slash < 0) {
            return {Name, false, State};
        }
        const QString Met = State.left(Slash);
        const QString Total = State.mid(Slash + 1);
        bool IsMetNumber = false;
        bool IsTotalNumber = false;
        const long long MetCount = Met.trimmed().toLongLong(&IsMetNumber);
        const long long TotalCount = Total.trimmed().toLongLong(&IsTotalNumber);
        const bool NeedsAttention = IsMetNumber && IsTotalNumber && MetCount < TotalCount;
        return {Name, NeedsAttention, Met + QStringLiteral(" of ") + Total + QStringLiteral(" met")};
    }
    return {Text, false, QString()};
}

// ---- The band -------------------------------------------------------------------------

namespace {

QStringList sample_list(const auto& Samples) {
    return QStringList(Samples.begin(), Samples.end());
}

QString status_style(const QString& ColorToken) {
    return QStringLiteral("color:") + COLORS[ColorToken] + QStringLiteral("; font-size:") +
           QString::number(FONTS["small"]) + QStringLiteral("px; background:transparent;");
}

}  // namespace

QFrame* ProposalMakerScreen::_build_status_bar() {
    auto* Band = new QFrame;
    Band->setObjectName(QStringLiteral("ProposalStatusBar"));
    Band->setStyleSheet(
        screen_style::_command_strip_stylesheet(QStringLiteral("ProposalStatusBar"), COLORS["surface"], true));
    // The band never holds the screen wider than its other rows allow; on the narrowest
    // window its right-hand items give up room first.
    Band->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto* Row = new QHBoxLayout(Band);
    Row->setContentsMargins(12, 4, 12, 4);
    Row->setSpacing(16);
    const QString StatusStyle = status_style(QStringLiteral("text_muted"));

    autosave_label = new QLabel;
    autosave_label->setStyleSheet(StatusStyle);
    make_stable_number_widget(autosave_label, sample_list(AUTOSAVE_LABEL_SAMPLES));
    Row->addWidget(autosave_label);

    word_count_label = new QLabel(QStringLiteral("0 words"));
    word_count_label->setStyleSheet(StatusStyle);
    make_stable_number_widget(word_count_label, sample_list(WORD_COUNT_LABEL_SAMPLES));
    Row->addWidget(word_count_label);

    tone_label = new QLabel(QStringLiteral("Tone \u2014"));
    tone_label->setStyleSheet(StatusStyle);
    Row->addWidget(tone_label);

    ghost_toggle_button = new QPushButton(QStringLiteral("Ghost text on"));
    ghost_toggle_button->setCheckable(true);
    ghost_toggle_button->setChecked(true);
    ghost_toggle_button->setCursor(Qt::PointingHandCursor);
    const QString Radius = QString::number(CHIP_RADIUS_PX);
    const QString Small = QString::number(FONTS["small"]);
    ghost_toggle_button->setStyleSheet(
        QStringLiteral("QPushButton{border:1px solid ") + COLORS["border"] + QStringLiteral("; border-radius:") +
        Radius + QStringLiteral("px; padding:1px 8px; color:") + COLORS["text"] + QStringLiteral("; font-size:") +
        Small + QStringLiteral("px; font-weight:") + QString::number(LABEL_WEIGHT) + QStringLiteral("; background:") +
        COLORS["surface"] + QStringLiteral(";}QPushButton:checked{background:") + COLORS["accent_soft"] +
        QStringLiteral("; border-color:") + COLORS["accent_soft"] + QStringLiteral(";}QPushButton:hover{background:") +
        COLORS["surface_alt"] + QStringLiteral("; border-color:") + COLORS["border_strong"] +
        QStringLiteral(";}QPushButton:focus{border:2px solid ") + COLORS["focus_ring"] + QStringLiteral(";}"));
    ghost_toggle_button->setToolTip(QStringLiteral("Inline AI suggestions as you type. Tab accepts, Esc dismisses."));
    ghost_toggle_button->setAccessibleName(QStringLiteral("Ghost text suggestions, currently on"));
    connect(ghost_toggle_button, &QPushButton::clicked, this, &ProposalMakerScreen::_on_ghost_toggle_clicked);
    Row->addWidget(ghost_toggle_button);

    Row->addStretch(1);

    ai_action_label = new QLabel;
    ai_action_label->setStyleSheet(status_style(QStringLiteral("text")));
    Row->addWidget(ai_action_label);

    _ai_action_label_timer = new QTimer(this);
    _ai_action_label_timer->setSingleShot(true);
    connect(_ai_action_label_timer, &QTimer::timeout, this, &ProposalMakerScreen::_clear_ai_action_label);

    donor_reqs_warning_label = new QLabel;
    donor_reqs_warning_label->setStyleSheet(QStringLiteral("color:") + PALETTE["warn"] +
                                            QStringLiteral("; font-size:") + Small +
                                            QStringLiteral("px; font-weight:600;"));
    Row->addWidget(donor_reqs_warning_label);

    Row->addLayout(_build_zoom_control());

    _autosave_label_timer = new QTimer(this);
    connect(_autosave_label_timer, &QTimer::timeout, this, &ProposalMakerScreen::_refresh_autosave_label);
    _autosave_label_timer->start(AUTOSAVE_LABEL_REFRESH_MS);
    return Band;
}

void ProposalMakerScreen::_on_ghost_toggle_clicked() {
    const bool IsOn = !editor->is_ghost_text_enabled();
    editor->set_ghost_text_enabled(IsOn);
    ghost_toggle_button->setChecked(IsOn);
    const QString State = IsOn ? QStringLiteral("on") : QStringLiteral("off");
    ghost_toggle_button->setText(QStringLiteral("Ghost text ") + State);
    ghost_toggle_button->setToolTip(QStringLiteral("Inline AI suggestions as you type. Tab accepts, Esc dismisses."));
    ghost_toggle_button->setAccessibleName(QStringLiteral("Ghost text suggestions, currently ") + State);
}

void ProposalMakerScreen::_show_ai_action_message(const QString& Message, int HoldMs) {
    if (!_is_alive() || !ai_action_label) {
        return;
    }
    ai_action_label->setText(Message);
    _ai_action_label_timer->stop();
    if (HoldMs > 0) {
        _ai_action_label_timer->start(HoldMs);
    }
}

void ProposalMakerScreen::_clear_ai_action_label() {
    if (ai_action_label) {
        ai_action_label->clear();
    }
}

void ProposalMakerScreen::_refresh_status_bar() {
    if (!_is_alive() || !word_count_label || !editor) {
        return;
    }
    const auto [Page, Pages] = editor->page_position();
    // The grouping comma is the band's own, whatever the region settings say.
    word_count_label->setText(QLocale(QLocale::English).toString(editor->word_count()) +
                              QStringLiteral(" words \u00B7 Page ") + QString::number(Page) + QStringLiteral(" of ") +
                              QString::number(Pages));
    _tone_timer->start(TONE_DEBOUNCE_MS);
}

void ProposalMakerScreen::_refresh_tone_label() {
    if (!_is_alive() || !tone_label) {
        return;
    }
    const QString SectionName = _current_section_name(_current_sections());
    const QString Text = SectionName.isEmpty() ? editor->toPlainText() : _section_body_text(SectionName);
    tone_label->setText(QStringLiteral("Tone ") + detect_tone(Text));
}

QList<SectionStatus> ProposalMakerScreen::_current_sections() const {
    return _parts.Sections->_current_sections();
}

namespace {

// (heading start, name) of every section and sub-section standing in the document, in
// document order.
QList<std::pair<int, QString>> present_headings(const QList<SectionStatus>& Sections) {
    QList<std::pair<int, QString>> Headings;
    for (const SectionStatus& Each : flatten_sections(Sections)) {
        if (Each.IsPresent && Each.HeadingBlock) {
            Headings.append({Each.HeadingBlock->StartPosition, Each.Name});
        }
    }
    std::stable_sort(Headings.begin(), Headings.end(),
                     [](const auto& Left, const auto& Right) { return Left.first < Right.first; });
    return Headings;
}

}  // namespace

QString ProposalMakerScreen::_current_section_name(const QList<SectionStatus>& Sections) const {
    return _parts.Sections->_current_section_name(Sections);
}

QString ProposalMakerScreen::_section_body_text(const QString& SectionName) const {
    const QList<std::pair<int, QString>> Headings = present_headings(_current_sections());
    const QString PlainText = editor->toPlainText();
    const auto Found =
        std::find_if(Headings.begin(), Headings.end(), [&](const auto& Each) { return Each.second == SectionName; });
    if (Found == Headings.end()) {
        return PlainText;
    }
    const int Start = Found->first;
    int End = static_cast<int>(PlainText.size());
    // The text stops at the next heading of any level, a sub-section's included.
    for (const auto& Each : Headings) {
        if (Each.first > Start) {
            End = std::min(End, Each.first);
            break;
        }
    }
    return PlainText.mid(Start, std::max(End - Start, 0));
}

void ProposalMakerScreen::_schedule_panel_refresh() {
    _parts.Sections->_schedule_panel_refresh();
}
void ProposalMakerScreen::_perform_panel_refresh() {
    _parts.Sections->_perform_panel_refresh();
}
void ProposalMakerScreen::_on_cursor_moved() {
    _parts.Sections->_on_cursor_moved();
}

// ---- Zoom -----------------------------------------------------------------------------

QHBoxLayout* ProposalMakerScreen::_build_zoom_control() {
    auto* Row = new QHBoxLayout;
    Row->setSpacing(6);

    zoom_slider = new QSlider(Qt::Horizontal);
    zoom_slider->setRange(ZOOM_MIN_PERCENT, ZOOM_MAX_PERCENT);
    zoom_slider->setSingleStep(ZOOM_STEP_PERCENT);
    zoom_slider->setPageStep(ZOOM_STEP_PERCENT);
    zoom_slider->setTickInterval(ZOOM_STEP_PERCENT);
    zoom_slider->setValue(ZOOM_DEFAULT_PERCENT);
    zoom_slider->setFixedWidth(ZOOM_SLIDER_WIDTH_PX);
    zoom_slider->setAccessibleName(QStringLiteral("Zoom"));
    zoom_slider->setToolTip(QStringLiteral("Zoom the page, ") + QString::number(ZOOM_MIN_PERCENT) +
                            QStringLiteral("\u2013") + QString::number(ZOOM_MAX_PERCENT) +
                            QStringLiteral("% (Ctrl/Cmd + scroll)"));
    zoom_slider->setStyleSheet(
        QStringLiteral("QSlider::groove:horizontal{height:4px; background:") + COLORS["surface_sunken"] +
        QStringLiteral("; border-radius:2px;}QSlider::sub-page:horizontal{background:") + COLORS["accent"] +
        QStringLiteral("; border-radius:2px;}QSlider::handle:horizontal{width:12px; height:12px; margin:-5px 0; "
                       "border-radius:6px; background:") +
        COLORS["surface"] + QStringLiteral("; border:1px solid ") + COLORS["accent"] +
        QStringLiteral(";}QSlider::handle:horizontal:hover{background:") + COLORS["accent_soft"] +
        QStringLiteral(";}"));
    connect(zoom_slider, &QSlider::valueChanged, this, &ProposalMakerScreen::_on_zoom_slider_changed);

    zoom_reset_button = new QPushButton(QString::number(ZOOM_DEFAULT_PERCENT) + QStringLiteral("%"));
    zoom_reset_button->setCursor(Qt::PointingHandCursor);
    zoom_reset_button->setToolTip(QStringLiteral("Reset zoom to 100%"));
    zoom_reset_button->setAccessibleName(QStringLiteral("Reset zoom to 100%"));
    zoom_reset_button->setMinimumWidth(ZOOM_LABEL_MIN_WIDTH_PX);
    zoom_reset_button->setStyleSheet(
        QStringLiteral("QPushButton{border:1px solid transparent; border-radius:") + QString::number(CHIP_RADIUS_PX) +
        QStringLiteral("px; padding:1px 6px; color:") + COLORS["text"] + QStringLiteral("; font-size:") +
        QString::number(FONTS["small"]) + QStringLiteral("px; font-weight:") + QString::number(LABEL_WEIGHT) +
        QStringLiteral("; background:transparent;}QPushButton:hover{background:") + COLORS["surface_alt"] +
        QStringLiteral("; border-color:") + COLORS["border"] + QStringLiteral(";}QPushButton:focus{border:2px solid ") +
        COLORS["focus_ring"] + QStringLiteral(";}"));
    make_stable_number_widget(zoom_reset_button, QStringList{QString::number(ZOOM_MIN_PERCENT) + QStringLiteral("%"),
                                                             QString::number(ZOOM_MAX_PERCENT) + QStringLiteral("%"),
                                                             QStringLiteral("888%")});
    zoom_reset_button->setMinimumWidth(std::max(zoom_reset_button->minimumWidth(), ZOOM_LABEL_MIN_WIDTH_PX));
    connect(zoom_reset_button, &QPushButton::clicked, this, &ProposalMakerScreen::reset_zoom);

    Row->addWidget(zoom_slider);
    Row->addWidget(zoom_reset_button);

    if (editor) {
        connect(editor, &ProposalEditor::ZoomChanged, this, &ProposalMakerScreen::_on_editor_zoom_changed);
    }

    const auto add_shortcut = [this](const QKeySequence& Keys, void (ProposalMakerScreen::*Handler)()) {
        auto* Shortcut = new QShortcut(Keys, this);
        Shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(Shortcut, &QShortcut::activated, this, Handler);
    };
    add_shortcut(QKeySequence(QKeySequence::ZoomIn), &ProposalMakerScreen::zoom_in);
    add_shortcut(QKeySequence(QStringLiteral("Ctrl+=")), &ProposalMakerScreen::zoom_in);
    add_shortcut(QKeySequence(QKeySequence::ZoomOut), &ProposalMakerScreen::zoom_out);
    add_shortcut(QKeySequence(QStringLiteral("Ctrl+0")), &ProposalMakerScreen::reset_zoom);
    return Row;
}

void ProposalMakerScreen::_on_zoom_slider_changed(int Percent) {
    if (editor) {
        editor->set_zoom_percent(Percent);
    }
}

void ProposalMakerScreen::_on_editor_zoom_changed(int Percent) {
    if (zoom_slider->value() != Percent) {
        const QSignalBlocker Blocker(zoom_slider);
        zoom_slider->setValue(Percent);
    }
    zoom_reset_button->setText(QString::number(Percent) + QStringLiteral("%"));
}

void ProposalMakerScreen::_step_zoom(int Delta) {
    editor->set_zoom_percent(editor->zoom_percent() + Delta);
}

void ProposalMakerScreen::zoom_in() {
    _step_zoom(ZOOM_STEP_PERCENT);
}

void ProposalMakerScreen::zoom_out() {
    _step_zoom(-ZOOM_STEP_PERCENT);
}

void ProposalMakerScreen::reset_zoom() {
    editor->set_zoom_percent(ZOOM_DEFAULT_PERCENT);
}
