#pragma once

// Drafts the writer's own edits kept out of the document. A section changed while its draft
// was being written keeps the writer's text; the draft waits here, and a notice laid over
// the top edge of the page tells the writer so, with one button that places the draft
// below their text. The notice shows one section at a time, the earliest first.
// GUI thread only.

#include <QList>
#include <QString>
#include <functional>
#include <utility>

#include "widgets/feedback.h"

extern const QString KEPT_DRAFT_ACTION;
// The button of a selection action's result kept aside.
extern const QString KEPT_REWRITE_ACTION;

struct KeptDraft {
    QString SectionName;
    QString DraftText;
    // Written without the model: placed under the offline banner.
    bool IsOffline = false;
    // The result of a selection action on text the writer changed meanwhile, not a section's
    // draft; it is announced as such.
    bool IsRewrite = false;
};

class KeptDraftNotice : public Banner {
    Q_OBJECT

public:
    // Over is the widget whose top edge the notice covers; it is the notice's parent.
    explicit KeptDraftNotice(QWidget* Over);

    // Keeps the draft (a later one for the same section replaces the earlier) and shows it.
    void add(const KeptDraft& Draft);
    // Forgets every kept draft and hides.
    void clear();
    const QList<KeptDraft>& drafts() const { return _drafts; }

    // What places the draft the writer asked for; set by the owner.
    void set_place_draft(std::function<void(const KeptDraft&)> PlaceDraft) { _place_draft = std::move(PlaceDraft); }

    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void _on_action();
    void _on_dismissed();
    // Shows the first kept draft, or hides when none is left.
    void _show_first();
    void _reposition();

    QList<KeptDraft> _drafts;
    std::function<void(const KeptDraft&)> _place_draft;
};

// "A draft for “<name>” arrived after you edited that section. Your text was kept." (for a
// rewrite, "A rewrite of the text you selected in “<name>” arrived after you changed it. Your
// text was kept."), with the number of further kept drafts when there are some.
QString kept_draft_message(const QString& SectionName, int MoreCount, bool IsRewrite = false);
