// The pages of the Insert page menu as rich-text HTML: cover, gallery, blank page, section
// break and annexures.
#include "screens/proposal_maker/page_layout/insert_page.h"

#include <QFileInfo>
#include <QLocale>

#include "utils/clock.h"
#include "utils/file_uri.h"

QString build_gallery_page_html(const NGOProfile& Profile) {
    QList<GalleryPhoto> Photos;
    for (const GalleryPhoto& Photo : Profile.GalleryPhotos) {
        if (Photo.IsGalleryPageEligible) {
            Photos.append(Photo);
        }
    }
    if (Photos.isEmpty()) {
        Photos = Profile.GalleryPhotos;
    }
    QString Html = PAGE_BREAK_HTML + QStringLiteral("<h2>Gallery</h2>");
    if (Photos.isEmpty()) {
        Html += QStringLiteral("<p><i>No gallery photos in Profile yet.</i></p>");
    }
    for (const GalleryPhoto& Photo : Photos) {
        Html += QStringLiteral("<div style=\"display:inline-block; margin:6px; text-align:center;\">") +
                ngo_cover_page::_image_tag(Photo.FilePath, 200);
        if (!Photo.Caption.isEmpty()) {
            Html += QStringLiteral("<br><small>") + Photo.Caption.toHtmlEscaped() + QStringLiteral("</small>");
        }
        Html += QStringLiteral("</div>");
    }
    return Html + PAGE_BREAK_HTML;
}

QString build_blank_page_html() {
    return PAGE_BREAK_HTML + QStringLiteral("<p></p>");
}

QString build_section_break_html() {
    return PAGE_BREAK_HTML;
}

QString build_annexure_page_html(const NGOProfile& Profile) {
    QString Lines;
    for (const LegalCertificate& Certificate : Profile.LegalCertificates) {
        if (Certificate.FilePath.isEmpty()) {
            continue;
        }
        Lines += QStringLiteral("<p>\U0001F4CE ") + Certificate.CertType.toHtmlEscaped() + QStringLiteral(" \u2014 ") +
                 QFileInfo(Certificate.FilePath).fileName().toHtmlEscaped() + QStringLiteral("</p>");
    }
    if (Lines.isEmpty()) {
        Lines = QStringLiteral(
            "<p><i>No certificate files on record in Profile \u2192 Legal &amp; Compliance yet.</i></p>");
    }
    return PAGE_BREAK_HTML + QStringLiteral("<h2>Annexures</h2>") + Lines;
}
