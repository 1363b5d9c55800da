#include "services/document/ngo_cover_page.h"

#include <QFileInfo>
#include <QLocale>

#include "utils/clock.h"
#include "utils/file_uri.h"

const QString PAGE_BREAK_HTML = QStringLiteral("<div style=\"page-break-before:always;\"></div>");

namespace ngo_cover_page {

QString _image_tag(const QString& FilePath, int MaxWidthPx) {
    if (FilePath.isEmpty() || !QFileInfo::exists(FilePath)) {
        return {};
    }
    return QStringLiteral("<img src=\"") + file_uri(FilePath) + QStringLiteral("\" width=\"") +
           QString::number(MaxWidthPx) + QStringLiteral("\">");
}

}  // namespace ngo_cover_page

QString build_ngo_cover_page_html(const NGOProfile& Profile, const QString& ProposalTitle, const QString& DonorName) {
    const CoverPageConfig& Cover = Profile.CoverPage;
    QString Html = PAGE_BREAK_HTML + QStringLiteral("<div style=\"text-align:center;\">");
    if (Cover.ShowCoverPhoto && !Cover.CoverPhotoPath.isEmpty()) {
        Html += ngo_cover_page::_image_tag(Cover.CoverPhotoPath, 480);
    }
    if (Cover.ShowLogo && !Profile.LogoPath.isEmpty()) {
        Html += ngo_cover_page::_image_tag(Profile.LogoPath, 100);
    }
    if (Cover.ShowNgoName) {
        const QString Name = Profile.NGOName.isEmpty() ? QStringLiteral("Organization Name") : Profile.NGOName;
        Html += QStringLiteral("<p style=\"margin-top:12px;\"><span style=\"font-size:24pt; font-weight:700;\">") +
                Name.toHtmlEscaped() + QStringLiteral("</span></p>");
    }
    if (Cover.ShowTagline && !Profile.Tagline.isEmpty()) {
        Html += QStringLiteral("<p><i>") + Profile.Tagline.toHtmlEscaped() + QStringLiteral("</i></p>");
    }
    if (Cover.ShowProposalTitle && !ProposalTitle.isEmpty()) {
        Html += QStringLiteral("<p style=\"margin-top:10px;\"><span style=\"font-size:16pt; font-weight:700;\">") +
                ProposalTitle.toHtmlEscaped() + QStringLiteral("</span></p>");
    }
    if (Cover.ShowDonorName && !DonorName.isEmpty()) {
        Html += QStringLiteral("<p>submitted to ") + DonorName.toHtmlEscaped() + QStringLiteral("</p>");
    }
    if (Cover.ShowDate) {
        // English month names whatever the writer's region: the cover reads like the rest of
        // the proposal.
        Html += QStringLiteral("<p>") + QLocale::c().toString(local_today(), QStringLiteral("dd MMMM yyyy")) +
                QStringLiteral("</p>");
    }
    if (Cover.ShowRegistrationNumber && !Profile.RegistrationNumber.isEmpty()) {
        Html += QStringLiteral("<p>Reg. No. ") + Profile.RegistrationNumber.toHtmlEscaped() + QStringLiteral("</p>");
    }
    return Html + QStringLiteral("</div>") + PAGE_BREAK_HTML;
}
