#pragma once

// A new proposal built from a catalogue template: its cover, its Contents page, one heading
// per template section with the writer's guide line and the section's visuals, and the
// default header and footer. The HTML written here is stored as the proposal's document.
// GUI thread (the visuals are drawn into the visual store).

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

#include "models/budget.h"
#include "models/grant_call.h"
#include "models/ngo_profile.h"
#include "models/proposal.h"
#include "models/proposal_template.h"
#include "services/document/proposal_text_format.h"
#include "services/visuals/document_visuals.h"

// Muted grey of the guide line under a template heading and of the cover's small labels.
extern const QString GUIDE_COLOR;
// The guide line's text; {Text} takes the section's guidance.
inline const QString GUIDE_TEMPLATE = TEMPLATE_GUIDE_PREFIX + QStringLiteral(" \u2014 {Text}");
// The inline style with which a heading opens a new page.
inline const QString PAGE_BREAK_STYLE = QStringLiteral("page-break-before:always;");

// What building a proposal from a template gives.
struct TemplateBuild {
    QString Html;
    QStringList CustomSectionNames;
    QString HeaderText;
    QString FooterText;
    QStringList SectionHeadings;
    int VisualCount = 0;
    int SampleVisualCount = 0;
};

// Draws the visuals of one proposal made from (or given) a template and counts them. Every
// visual's seed is the sum of the code points of the template's id and the organisation's
// name plus an offset the caller chooses, so the same template, organisation and offset
// always give the same picture. At most MAX_PHOTOS_PER_PROPOSAL photo visuals show the
// organisation's photos, in the order they are drawn.
class VisualBuilder {
public:
    // Without a store, the one at the default place.
    VisualBuilder(const ProposalTemplate& Template, NGOProfile Profile, std::optional<GrantCall> GrantCall_,
                  ThemeDefinition Theme, std::optional<ProposalBudget> Budget = std::nullopt,
                  std::optional<VisualStore> Store = std::nullopt);

    // The visual of Kind drawn with seed + Offset as its image paragraph; "" when the kind
    // has no data (or is unknown): nothing is then drawn, stored or counted. Throws
    // VisualWriteError when the store cannot write.
    QString html(const QString& Kind, int Offset);

    VisualStore Store;
    ThemeDefinition Theme;
    int VisualCount = 0;
    int SampleVisualCount = 0;

    qint64 _seed = 0;
    QStringList _photos;

private:
    NGOProfile _profile;
    std::optional<GrantCall> _grant_call;
    std::optional<ProposalBudget> _budget;
};

// What goes under the heading of the template section at Index (1-based): its guide line,
// then its visuals, joined with "\n".
QString section_body_html(const TemplateSection& Section, int Index, VisualBuilder& Visuals);

// The default (header, footer) of a proposal that takes a template: "<organisation>\t{title}"
// or "{title}", and "Prepared for {donor} · Confidential" or "Confidential". The tokens are
// filled when a page strip is drawn.
std::pair<QString, QString> default_header_footer(const NGOProfile& Profile,
                                                  const std::optional<GrantCall>& GrantCall_);

// The cover page of a template proposal: cover art, kicker, title and the table of who the
// proposal goes to, who sends it, what it asks and when. No page break of its own. Today
// defaults to the current local date.
QString cover_html(const ProposalTemplate& Template, const NGOProfile& Profile,
                   const std::optional<GrantCall>& GrantCall_, const ThemeDefinition& Theme, const QString& Title,
                   VisualBuilder& Visuals, const std::optional<QDate>& Today = std::nullopt);

// The whole document of a new proposal from Template, with the fields that go with it.
// Throws VisualWriteError when a visual cannot be stored (pictures written before stay).
TemplateBuild build_template_proposal(const ProposalTemplate& Template, const NGOProfile& Profile,
                                      const std::optional<GrantCall>& GrantCall_, const ThemeDefinition& Theme,
                                      const QString& Title, const std::optional<ProposalBudget>& Budget = std::nullopt,
                                      const std::optional<VisualStore>& Store = std::nullopt,
                                      const std::optional<QDate>& Today = std::nullopt);

namespace template_document {

// The second half of the cover's kicker: a funder format's funder up to its first "(" or ",",
// or for a general ("G") template its name without a trailing " Proposal"; else "".
QString _category_word(const ProposalTemplate& Template);

}  // namespace template_document
