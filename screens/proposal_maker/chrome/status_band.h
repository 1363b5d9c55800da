#pragma once

#include <QDateTime>
#include <QFrame>
#include <QPointer>
#include <QString>
#include <optional>

#include "screens/proposal_maker/maker_constants.h"

class MakerContext;
class MakerView;
class QLabel;
class QPushButton;
class QSlider;
class QTimer;
class TurnSharing;
class QHBoxLayout;
class QResizeEvent;

// "Saved · <age> · offline"; the age shows at most two digits per unit (59 s, 59 min, 23 h)
// and a negative age (a clock set back) reads "just now".
QString autosave_label_text(double SecondsAgo);

// The band along the maker's bottom edge: from the left the save age, the words and the
// caret's page, the tone of the caret's section and the ghost-text switch; at the right end
// the last AI message, the pending donor requirements and the zoom control.
// The word and page text follows the open proposal's text, the caret and the repagination; the
// tone follows 900 ms after the last of them. GUI thread only.
class StatusBand : public QFrame {
    Q_OBJECT

public:
    // The band reports on and zooms the document's editor; the zoom keys answer while the
    // focus is anywhere inside ShortcutScope.
    StatusBand(MakerContext& Document, QWidget* ShortcutScope, QWidget* Parent = nullptr);

    QLabel* autosave_label() const { return _autosave_label; }
    QLabel* ai_action_label() const { return _ai_action_label; }
    QLabel* donor_reqs_warning_label() const { return _donor_reqs_warning_label; }

    // The words and the caret's page now; the tone follows after a quiet spell.
    void refresh_status();
    // The tone is judged on a worker over the text as it stands now, and shown only if the
    // document is still that text when the judgement comes back.
    void refresh_tone_label();
    // Whether a tone judgement is still on its way.
    bool is_tone_pending() const { return _tone_runs_pending > 0; }
    // How long ago the open proposal was stored: by this session's last save, else by the
    // time the store gives for it; "Not saved yet" when neither says.
    void refresh_autosave_label();
    // Shows Message for HoldMs milliseconds, or until replaced when HoldMs is 0 or less.
    void show_message(const QString& Message, int HoldMs = AI_ACTION_MESSAGE_MS, const QString& ToolTip = QString());
    void clear_message();

    // The text of SectionName from its heading up to the next heading of any level; the whole
    // document's text when no such section stands in it.
    QString section_body_text(const QString& SectionName) const;

    void zoom_in();
    void zoom_out();
    void reset_zoom();

protected:
    void resizeEvent(QResizeEvent* Event) override;

private:
    friend class ProposalMakerProbe;

    // The message keeps the room it needs up to a share of the band, however narrow the
    // window: the labels beside it give theirs up first.
    void _keep_message_room();

    QHBoxLayout* _build_zoom_control(QWidget* ShortcutScope);
    void _on_zoom_slider_changed(int Percent);
    void _on_editor_zoom_changed(int Percent);
    void _step_zoom(int Delta);
    void _on_ghost_toggle_clicked();
    void _on_proposal_opened();
    std::optional<QDateTime> _last_saved_time() const;

    MakerContext& _document;
    MakerView* _view = nullptr;
    QLabel* _autosave_label = nullptr;
    QLabel* _word_count_label = nullptr;
    QLabel* _tone_label = nullptr;
    QPushButton* _ghost_toggle_button = nullptr;
    QLabel* _ai_action_label = nullptr;
    QLabel* _donor_reqs_warning_label = nullptr;
    QSlider* _zoom_slider = nullptr;
    QPushButton* _zoom_reset_button = nullptr;
    QTimer* _ai_action_label_timer = nullptr;
    QTimer* _autosave_label_timer = nullptr;
    QTimer* _tone_timer = nullptr;
    // The tone's turn copies the text it judges (on the cover, a long document's whole text):
    // a turn other work has kept busy is left to it.
    TurnSharing* _tone_turns = nullptr;
    QTimer* _status_timer = nullptr;
    int _tone_runs_pending = 0;
    // What the tone shown was judged on: a caret moved within it, the text unchanged, is not
    // judged again (on a long document's cover, a copy of its whole text each time).
    QPointer<QTextDocument> _toned_document;
    int _toned_revision = -1;
    QString _toned_section;
    // This session's save time as it stood when the proposal on the page was opened: a time
    // left from the proposal shown before is not this one's.
    std::optional<QDateTime> _saved_at_when_opened;
};
