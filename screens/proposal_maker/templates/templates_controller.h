#pragma once

#include <QString>

#include "models/proposal.h"
#include "screens/proposal_maker/templates/templates_feature.h"

class MakerContext;
class MakerNavigation;
class MakerPages;
class MakerSaving;
class OpenProposal;
struct ThemeDefinition;

// The open proposal as it will be once a template in Theme is applied: the theme's margins,
// its own header and footer or the template's where they are empty, page numbers on. The
// open proposal is not changed.
Proposal proposal_as_templated(const OpenProposal& Open, const ThemeDefinition& Theme);

// The catalogue templates in the maker: the picker behind "Templates" and "Start from a
// template", a new proposal built from the chosen template, the template's guidance for
// ⚡ Generate and the page numbers of the template's Contents page. GUI thread only.
class TemplatesController : public TemplatesFeature {
    Q_OBJECT

public:
    TemplatesController(MakerContext& Document, MakerSaving& Saving, MakerPages& Pages, MakerNavigation& Navigation);

    // True while the catalogue file is there.
    bool is_available() const override;
    void open_template_picker() override;
    QString template_section_hint(const QString& SectionName) const override;
    int refresh_template_contents() override;

private:
    friend class ProposalMakerProbe;

    // Shows the picker (with a proposal open, also what applying each template would keep
    // and add) and starts a proposal from the chosen template or applies it to the open one;
    // false when the catalogue cannot be read, the picker is cancelled or nothing was done.
    bool _run_template_picker();
    // Applies the template to the open proposal as one undo step, after storing it and a
    // version of it, then gives it the template's style and reports in a toast. With no
    // proposal open, starts one from the template. False, the document as it was, for an
    // unknown template, while Generate or an import writes, or when the apply fails.
    bool _apply_template_to_current(const QString& TemplateId);
    // Builds, stores and opens a new proposal from the template (for the organisation the
    // maker works for); false, with the open proposal kept, when the template is unknown or
    // the build fails.
    bool _open_from_template(const QString& TemplateId);

    MakerContext& _document;
    MakerSaving& _saving;
    MakerPages& _pages;
    MakerNavigation& _navigation;
};
