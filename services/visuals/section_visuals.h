#pragma once

// What stands under the prose of a drafted section: an icon banner with the section's name
// and tagline, the section's data tables and its charts, as HTML for the proposal document.
// Which of these a section gets is its plan, chosen by its heading; a heading without a
// plan gets nothing and its prose stays prose.
//
// Banner and tables are HTML tables in the document theme's colours (the rich-text
// document drops a div's background, the exporters keep a table's). A cell the program
// cannot fill shows a bracketed placeholder, which the editor marks for the writer. The
// charts are drawn into the visual store; a chart drawn from sample rows carries its tag.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>

#include "models/budget.h"
#include "models/grant_call.h"
#include "models/ngo_profile.h"
#include "services/visuals/document_visuals.h"

struct ThemeDefinition;

// ---- Plans -----------------------------------------------------------------------------------

// What one section gets. Plans are shared constants: read them, never change them.
struct SectionVisualPlan {
    QString Icon;         // one emoji, exact code points (variation selectors and joiners kept)
    QString Tagline;      // one line saying what the section shows
    QStringList Tables;   // table keys, in placing order
    QStringList Visuals;  // visual kinds, in placing order

    bool operator==(const SectionVisualPlan&) const = default;
};

namespace section_visuals {

// The keys of the section tables.
inline const QString TABLE_AT_A_GLANCE = QStringLiteral("at_a_glance");
inline const QString TABLE_BENEFICIARIES = QStringLiteral("beneficiaries");
inline const QString TABLE_INDICATORS = QStringLiteral("indicators");
inline const QString TABLE_TEAM = QStringLiteral("team");
inline const QString TABLE_ACTIVITIES = QStringLiteral("activities");

}  // namespace section_visuals

// The plans of thirteen standard sections, under their section keys ("executive summary" to
// "sustainability"); Cover Letter, Conclusion and Annexures have none.
extern const KindTable<SectionVisualPlan> SECTION_VISUAL_PLANS;

class SectionVisualPlanFactory {
public:
    SectionVisualPlanFactory() = delete;

    // The plan of a section heading, or null. A heading whose section key is one of the
    // standard plans gets that plan; any other heading the plan of the first keyword entry
    // with a phrase inside its key ("Budget Summary" contains "summary"). Never fails.
    static const SectionVisualPlan* create(const QString& SectionName);
};

// ---- Banners and tables ------------------------------------------------------------------------

// The banner: the plan's icon in white on the theme's accent, beside the section name in
// bold in the deep colour and the tagline, on a light tint of the accent. One table row.
QString icon_banner_html(const QString& SectionName, const SectionVisualPlan& Plan, const ThemeDefinition& Theme);

// A titled table: a header row in white on the deep colour, body rows striped with a tint of
// the accent (the second, fourth, ...). Every row keeps its own number of cells. Empty text
// when there are no rows.
QString data_table_html(const QString& Title, const QStringList& Header, const QList<QStringList>& Rows,
                        const ThemeDefinition& Theme);

// Builds one section table from the profile and the grant call (none: an empty call).
// Empty text for a table without rows.
using TableBuilder = QString (*)(const NGOProfile& Profile, const std::optional<GrantCall>& Call,
                                 const ThemeDefinition& Theme);

class SectionTableFactory {
public:
    SectionTableFactory() = delete;

    // The builder of a table key; null for any other text.
    static TableBuilder create(const QString& Kind);
};

namespace section_visuals {

// HexColor ("#rrggbb"; leading "#" optional, digits after the sixth ignored, empty:
// "#2f6fed") moved towards white by Amount, each channel rounded half to even; "#eef2f8"
// when it cannot be read.
inline constexpr double SOFT_MIX = 0.88;
QString _mix_with_white(const QString& HexColor, double Amount = SOFT_MIX);

}  // namespace section_visuals

// ---- The whole piece under a section ----------------------------------------------------------

struct SectionVisualsResult {
    QString Html;               // banner, tables and pictures, one line feed between them
    int VisualCount = 0;        // pictures placed (not the banner or tables)
    int SampleVisualCount = 0;  // of these, drawn from sample rows

    bool operator==(const SectionVisualsResult&) const = default;
};

// The banner, tables and pictures of a drafted section, from the profile (none: an empty
// one), the grant call and the budget. The pictures are drawn side by side into Store (none:
// the data folder's store), each a new visual with a fresh id. A picture that cannot be
// built, drawn or written is left out silently; the rest still arrive. A heading without a
// plan gives an empty result and touches no file. GUI thread.
SectionVisualsResult build_section_visuals_html(const QString& SectionName, const std::optional<NGOProfile>& Profile,
                                                const std::optional<GrantCall>& GrantCall_,
                                                const ThemeDefinition& Theme, const VisualStore* Store = nullptr,
                                                const std::optional<ProposalBudget>& Budget = std::nullopt);

namespace section_visuals {

// Per request its (id, picture path), or nothing for a picture not drawn or not written.
using DrawnPictures = QList<std::optional<std::pair<QString, QString>>>;
using PictureDrawer = std::function<DrawnPictures(const QList<VisualStore::RenderRequest>& Requests)>;

// The pictures drawn side by side into Store; when the batch stops at a file it cannot
// write, drawn again one at a time so that only the pictures that fail are left out.
DrawnPictures _draw_pictures(const VisualStore& Store, const QList<VisualStore::RenderRequest>& Requests,
                             const ThemeDefinition& Theme);

// build_section_visuals_html with the drawing of the pictures handed to Draw, called once
// when the plan yields at least one picture to draw.
SectionVisualsResult _assemble(const QString& SectionName, const std::optional<NGOProfile>& Profile,
                               const std::optional<GrantCall>& GrantCall_, const ThemeDefinition& Theme,
                               const std::optional<ProposalBudget>& Budget, const PictureDrawer& Draw);

}  // namespace section_visuals
