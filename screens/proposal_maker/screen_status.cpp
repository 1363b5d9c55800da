// What other files still call of the status band (now chrome/status_band.cpp), the split of
// a side-panel tab label, the caret's section and the debounced panel refresh.
#include <QTimer>
#include <algorithm>

#include "screens/proposal_maker/chrome/status_band.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/panel/sections_controller.h"
#include "screens/proposal_maker/screen.h"

// ---- Text helpers ---------------------------------------------------------------------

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

// ---- The band (chrome/status_band.cpp) -------------------------------------------------

void ProposalMakerScreen::_show_ai_action_message(const QString& Message, int HoldMs) {
    _parts.Status->_show_ai_action_message(Message, HoldMs);
}

void ProposalMakerScreen::_refresh_status_bar() {
    _parts.Status->_refresh_status_bar();
}

void ProposalMakerScreen::_refresh_tone_label() {
    _parts.Status->_refresh_tone_label();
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

void ProposalMakerScreen::_schedule_panel_refresh() {
    _parts.Sections->_schedule_panel_refresh();
}
void ProposalMakerScreen::_perform_panel_refresh() {
    _parts.Sections->_perform_panel_refresh();
}
void ProposalMakerScreen::_on_cursor_moved() {
    _parts.Sections->_on_cursor_moved();
}
