// The pages of the Insert page menu as rich-text HTML: cover, gallery, blank page, section
// break and annexures.
#include "screens/proposal_maker/page_layout/insert_page.h"

#include <QFileInfo>
#include <QLocale>

#include "utils/clock.h"
#include "utils/file_uri.h"

// resolve_insert_position tests for the end and before-section values only, so any other mode
// counts as the caret.
const QString INSERT_MODE_CURSOR = QStringLiteral("cursor");
const QString INSERT_MODE_BEFORE_SECTION = QStringLiteral("before_section");
const QString INSERT_MODE_END = QStringLiteral("end");
const QString PAGE_KEY_COVER = QStringLiteral("ngo_cover");
// PAGE_KEY_COVER has to stay defined above this list, which copies it while being built: the
// objects of one source file are initialised from top to bottom. A new entry also needs its key in
// POSITIONED_PAGE_KEYS and a branch in _page_html, else choosing it inserts nothing.
const QList<PageType> PAGE_TYPES = {
    {PAGE_KEY_COVER, QStringLiteral("\U0001F3E2 Cover page"),
     QStringLiteral("Pre-filled: organization name, logo & photo from Profile \u2014 always page 1")},
    {PAGE_KEY_GALLERY, QStringLiteral("\U0001F5BC Gallery page"),
     QStringLiteral("Pre-filled: past project photos from Success Stories")},
    {PAGE_KEY_BLANK, QStringLiteral("Blank page"), QString()},
    {PAGE_KEY_CONTENTS, QStringLiteral("Index / TOC page"), QStringLiteral("Auto-built from section headings")},
    {PAGE_KEY_SECTION_BREAK, QStringLiteral("Section break page"), QString()},
    {PAGE_KEY_ANNEXURE, QStringLiteral("Annexure page"), QStringLiteral("Auto-attaches certificates from Profile")},
};

QString build_gallery_page_html(const NGOProfile& Profile) {
    QList<GalleryPhoto> Photos;
    for (const GalleryPhoto& Photo : Profile.GalleryPhotos) {
        if (Photo.IsGalleryPageEligible) {
            Photos.append(Photo);
        }
    }
    // With 5 photos of which 2 are marked, the page shows 2; with none marked it shows all 5.
    if (Photos.isEmpty()) {
        Photos = Profile.GalleryPhotos;
    }
    QString Html = PAGE_BREAK_HTML + QStringLiteral("<h2>Gallery</h2>");
    // Still empty after the fallback means the profile holds no photos at all, marked or not.
    if (Photos.isEmpty()) {
        Html += QStringLiteral("<p><i>No gallery photos in Profile yet.</i></p>");
    }
    for (const GalleryPhoto& Photo : Photos) {
        Html += QStringLiteral("<div style=\"display:inline-block; margin:6px; text-align:center;\">") +
                ngo_cover_page::_image_tag(Photo.FilePath, 200);
        // The caption does not depend on what _image_tag gave back, so a photo whose picture is
        // left out still prints its caption.
        if (!Photo.Caption.isEmpty()) {
            Html += QStringLiteral("<br><small>") + Photo.Caption.toHtmlEscaped() + QStringLiteral("</small>");
        }
        Html += QStringLiteral("</div>");
    }
    // The closing break must be the very end of the string: _insert_page looks for it there and
    // moves it onto the block that follows.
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
        // Skipped entries add no line, so the note below also appears when certificates exist but
        // none has a file.
        if (Certificate.FilePath.isEmpty()) {
            continue;
        }
        // Only the last part of the path is printed: "papers/trust_deed.pdf" gives
        // "trust_deed.pdf".
        Lines += QStringLiteral("<p>\U0001F4CE ") + Certificate.CertType.toHtmlEscaped() + QStringLiteral(" \u2014 ") +
                 QFileInfo(Certificate.FilePath).fileName().toHtmlEscaped() + QStringLiteral("</p>");
    }
    if (Lines.isEmpty()) {
        Lines = QStringLiteral(
            "<p><i>No certificate files on record in Profile \u2192 Legal &amp; Compliance yet.</i></p>");
    }
    // With no closing break, _insert_page leaves the block after the page as it is.
    return PAGE_BREAK_HTML + QStringLiteral("<h2>Annexures</h2>") + Lines;
}
