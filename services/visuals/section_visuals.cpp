/*
 * Builds the HTML that goes under one drafted section. The heading selects a plan; its tables
 * become HTML at once, while its visuals are first turned into specs, then drawn as one batch,
 * then matched back to their specs by position. Drawing is passed in as a callable, so the
 * assembling step needs no store of its own. A visual that cannot be built or drawn is left out
 * and the rest keep their order.
 */
#include "services/visuals/section_visuals.h"

#include <exception>

#include "models/proposal.h"
#include "models/proposal_template.h"
#include "services/visuals/template_visual_data.h"

namespace {

// The seed of a section's pictures: the sum of the code points of the section name and the
// organisation name, so a character outside the Basic Multilingual Plane counts once.
qint64 section_seed(const QString& SectionName, const QString& OrganisationName) {
    // The names "AB" and "C" give 65 + 66 + 67 = 198, the same on each run.
    qint64 Seed = 0;
    for (const char32_t CodePoint : (SectionName + OrganisationName).toUcs4()) {
        Seed += CodePoint;
    }
    return Seed;
}

}  // namespace

namespace section_visuals {

DrawnPictures _draw_pictures(const VisualStore& Store, const QList<VisualStore::RenderRequest>& Requests,
                             const ThemeDefinition& Theme) {
    try {
        return Store.render_all(Requests, Theme);
    } catch (const std::exception&) {
        // The batch stopped at a file it could not write (or a drawing that failed in an
        // unforeseen way) and its results are lost: draw each picture on its own.
    }
    // Gets one entry per request, an empty one for a failure, because _assemble pairs pictures
    // with specs by index.
    DrawnPictures Drawn;
    for (const VisualStore::RenderRequest& Request : Requests) {
        try {
            Drawn.append(Store.render(Request.Spec, Theme, Request.VisualId));
        } catch (const std::exception&) {
            Drawn.append(std::nullopt);
        }
    }
    return Drawn;
}

SectionVisualsResult _assemble(const QString& SectionName, const std::optional<NGOProfile>& Profile,
                               const std::optional<GrantCall>& GrantCall_, const ThemeDefinition& Theme,
                               const std::optional<ProposalBudget>& Budget, const PictureDrawer& Draw) {
    const SectionVisualPlan* Plan = SectionVisualPlanFactory::create(SectionName);
    if (Plan == nullptr) {
        return {};
    }
    // Organisation may refer to this object until the function returns, so it cannot be a
    // shorter-lived temporary.
    const NGOProfile NoProfile;
    const NGOProfile& Organisation = Profile ? *Profile : NoProfile;
    SectionVisualsResult Result;
    QStringList Pieces = {icon_banner_html(SectionName, *Plan, Theme)};
    for (const QString& Key : Plan->Tables) {
        if (const TableBuilder Builder = SectionTableFactory::create(Key)) {
            Pieces.append(Builder(Organisation, GrantCall_, Theme));
        }
    }

    if (!Plan->Visuals.isEmpty()) {
        // build_visual_spec removes the photo it uses from this list, so two photo visuals in one
        // plan would get different pictures.
        QStringList Photos = template_document::_profile_photos(Organisation).mid(0, MAX_PHOTOS_PER_PROPOSAL);
        const qint64 Seed = section_seed(SectionName, Organisation.NGOName);
        QList<VisualStore::RenderRequest> Requests;
        // Offset is the place in the plan, not among the requests: with a seed of 1000 the third
        // visual gets 1002 even when the first two were skipped.
        for (qsizetype Offset = 0; Offset < Plan->Visuals.size(); ++Offset) {
            const QString& Kind = Plan->Visuals.at(Offset);
            std::optional<VisualSpec> Spec;
            try {
                Spec = build_visual_spec(Kind, Seed + Offset, Organisation, GrantCall_, Budget, &Photos);
            } catch (const std::exception&) {
                continue;
            }
            // A photo visual without a photo comes back as a spec with an empty path, not as
            // nothing, so it needs its own test.
            if (!Spec || (Kind == VISUAL_PHOTO && Spec->PhotoPath.isEmpty())) {
                continue;
            }
            Requests.append({*Spec, QString()});
        }
        // Drawn side by side, placed in plan order.
        const DrawnPictures Drawn = Requests.isEmpty() ? DrawnPictures() : Draw(Requests);
        // Draw is supplied by the caller and may return fewer entries than requests, hence both
        // bounds.
        for (qsizetype Index = 0; Index < Requests.size() && Index < Drawn.size(); ++Index) {
            if (!Drawn.at(Index)) {
                continue;
            }
            const VisualSpec& Spec = Requests.at(Index).Spec;
            Pieces.append(visual_image_html(Drawn.at(Index)->second, Spec));
            ++Result.VisualCount;
            Result.SampleVisualCount += Spec.IsSample ? 1 : 0;
        }
    }

    // A table without rows is an empty text; left in, it would add a blank line to the joined
    // HTML.
    Pieces.removeAll(QString());
    Result.Html = Pieces.join(QLatin1Char('\n'));
    return Result;
}

}  // namespace section_visuals

SectionVisualsResult build_section_visuals_html(const QString& SectionName, const std::optional<NGOProfile>& Profile,
                                                const std::optional<GrantCall>& GrantCall_,
                                                const ThemeDefinition& Theme, const VisualStore* Store,
                                                const std::optional<ProposalBudget>& Budget) {
    // Filled only when there are pictures to draw and no store was given. It stands outside the
    // lambda so that it outlives the drawing.
    std::optional<VisualStore> DefaultStore;
    return section_visuals::_assemble(SectionName, Profile, GrantCall_, Theme, Budget,
                                      [&](const QList<VisualStore::RenderRequest>& Requests) {
                                          const VisualStore& Used = Store != nullptr ? *Store : DefaultStore.emplace();
                                          return section_visuals::_draw_pictures(Used, Requests, Theme);
                                      });
}
