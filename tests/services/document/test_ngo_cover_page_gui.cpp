// The organisation's cover page as HTML: its pictures, the pieces the profile's cover settings
// show, and what it prints once in a document.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>
#include <functional>

#include "services/document/ngo_cover_page.h"
#include "tests/support/pinned_clock.h"
#include "tests/support/placeholder_pictures.h"
#include "utils/file_uri.h"

namespace {

// The expected markup is spelled out here rather than taken from the builder, so a change of style
// or spacing in the cover fails the comparisons below.
const QString CENTRE_OPEN = QStringLiteral("<div style=\"text-align:center;\">");
const QString NAME_OPEN =
    QStringLiteral("<p style=\"margin-top:12px;\"><span style=\"font-size:24pt; font-weight:700;\">");
const QString TITLE_OPEN =
    QStringLiteral("<p style=\"margin-top:10px;\"><span style=\"font-size:16pt; font-weight:700;\">");
const QString SPAN_CLOSE = QStringLiteral("</span></p>");
const QString MARKUP_NAME = QStringLiteral("R&D <Trust>");
const QString MARKUP_NAME_HTML = QStringLiteral("R&amp;D &lt;Trust&gt;");

// The page breaks and the centred block are expected even when nothing is inside, so a cover with
// every piece hidden is still a page of its own.
QString cover(const QString& Inside) {
    return PAGE_BREAK_HTML + CENTRE_OPEN + Inside + QStringLiteral("</div>") + PAGE_BREAK_HTML;
}

// ShowDate and ShowRegistrationNumber are not touched and keep their defaults. A case that needs
// them sets them itself.
CoverPageConfig all_flags_off() {
    CoverPageConfig Cover;
    Cover.ShowLogo = Cover.ShowNgoName = Cover.ShowTagline = Cover.ShowCoverPhoto = false;
    Cover.ShowProposalTitle = Cover.ShowDonorName = false;
    return Cover;
}

class NgoCoverPage : public PlaceholderPictures {};

}  // namespace

// ---- Image tag ---------------------------------------------------------------------------

TEST_F(NgoCoverPage, ImageTagNamesAnExistingFileByItsUri) {
    // The name holds an ampersand, a space and double quotes, which would break the src attribute
    // if the path were written into it raw.
    const QString Path = picture(QStringLiteral("R&D \"wells\".png"));
    // Without a second argument the width is 480.
    EXPECT_EQ(ngo_cover_page::_image_tag(Path),
              QStringLiteral("<img src=\"") + file_uri(Path) + QStringLiteral("\" width=\"480\">"));
    // No quote or ampersand of the name reaches the attribute.
    EXPECT_FALSE(file_uri(Path).contains(u'"'));
    EXPECT_FALSE(file_uri(Path).contains(u'&'));
    EXPECT_EQ(ngo_cover_page::_image_tag(Path, 200),
              QStringLiteral("<img src=\"") + file_uri(Path) + QStringLiteral("\" width=\"200\">"));
    // A folder exists too; an empty or vanished path gives nothing.
    EXPECT_FALSE(ngo_cover_page::_image_tag(_folder.path()).isEmpty());
    // Existence is the only condition shown here: the folder above gets a tag, while an empty path
    // and a missing file both give an empty string.
    EXPECT_EQ(ngo_cover_page::_image_tag(QString()), QString());
    EXPECT_EQ(ngo_cover_page::_image_tag(missing(QStringLiteral("gone.png"))), QString());
}

// ---- Cover -------------------------------------------------------------------------------

TEST_F(NgoCoverPage, CoverPiecesFollowTheProfilesSettings) {
    // Both files have to exist on disk, since a path that leads nowhere produces no tag.
    const QString Photo = picture(QStringLiteral("wells.jpg"));
    const QString Logo = picture(QStringLiteral("logo.png"));
    // The photo uses the default width of 480 and the logo is drawn at 100.
    const QString PhotoTag = QStringLiteral("<img src=\"") + file_uri(Photo) + QStringLiteral("\" width=\"480\">");
    const QString LogoTag = QStringLiteral("<img src=\"") + file_uri(Logo) + QStringLiteral("\" width=\"100\">");
    // Each row changes a default profile through Setup and names the complete HTML expected.
    // Comparing the whole string also checks the order of the pieces and that nothing extra is
    // printed.
    const struct {
        const char* Name;
        std::function<void(NGOProfile&)> Setup;
        QString Title;
        QString Donor;
        QString Expected;
    } Cases[] = {
        {"every flag off", [](NGOProfile& P) { P.CoverPage = all_flags_off(); }, QStringLiteral("Clean Water"),
         QStringLiteral("Rural Fund"), cover(QString())},
        {"defaults, a name alone", [](NGOProfile& P) { P.NGOName = QStringLiteral("Asha Foundation"); },
         QStringLiteral("Clean Water"), QStringLiteral("Rural Fund"),
         cover(NAME_OPEN + QStringLiteral("Asha Foundation") + SPAN_CLOSE + TITLE_OPEN + QStringLiteral("Clean Water") +
               SPAN_CLOSE + QStringLiteral("<p>submitted to Rural Fund</p>"))},
        {"no name, no title, no donor", [](NGOProfile&) {}, QString(), QString(),
         cover(NAME_OPEN + QStringLiteral("Organization Name") + SPAN_CLOSE)},
        {"photo and logo, photo first",
         [&](NGOProfile& P) {
             // The logo and photo flags are left at their defaults, which show both. The name has
             // to be switched off, because an empty one would print "Organization Name"; the empty
             // title and donor drop out by themselves.
             P.CoverPage.CoverPhotoPath = Photo;
             P.LogoPath = Logo;
             P.CoverPage.ShowNgoName = false;
         },
         QString(), QString(), cover(PhotoTag + LogoTag)},
        {"photo and logo switched off",
         [&](NGOProfile& P) {
             // The paths lead to existing files, so only the flags can keep the pictures out.
             P.CoverPage = all_flags_off();
             P.CoverPage.CoverPhotoPath = Photo;
             P.LogoPath = Logo;
         },
         QString(), QString(), cover(QString())},
        {"a deleted logo and photo are left out",
         [&](NGOProfile& P) {
             // The flags still allow both pictures here, so it is the missing files that remove
             // the tags, and the name is printed without a broken image above it.
             P.CoverPage.CoverPhotoPath = missing(QStringLiteral("old.jpg"));
             P.LogoPath = missing(QStringLiteral("old.png"));
             P.NGOName = QStringLiteral("Asha");
         },
         QString(), QString(), cover(NAME_OPEN + QStringLiteral("Asha") + SPAN_CLOSE)},
        {"tagline, date and registration",
         [](NGOProfile& P) {
             // This assignment replaces the whole CoverPage, so it has to come before the flags
             // set on the next line, or they would be lost.
             P.CoverPage = all_flags_off();
             P.CoverPage.ShowTagline = P.CoverPage.ShowDate = P.CoverPage.ShowRegistrationNumber = true;
             P.Tagline = QStringLiteral("Water for all");
             P.RegistrationNumber = QStringLiteral("MH/123/2004");
         },
         QString(), QString(),
         cover(QStringLiteral("<p><i>Water for all</i></p><p>05 March 2026</p><p>Reg. No. MH/123/2004</p>"))},
        {"empty tagline and registration number",
         [](NGOProfile& P) {
             // The flags are on but the texts are empty, and the result has no empty paragraph and
             // no bare "Reg. No." label.
             P.CoverPage = all_flags_off();
             P.CoverPage.ShowTagline = P.CoverPage.ShowRegistrationNumber = true;
         },
         QString(), QString(), cover(QString())},
        {"markup characters are escaped",
         [](NGOProfile& P) {
             // The name, tagline, title, donor and registration number all carry markup
             // characters, so each has to be escaped on its own. Double quotes turn into &quot; as
             // well. The tagline appears without its flag being set, so it is shown by default.
             P.NGOName = MARKUP_NAME;
             P.Tagline = QStringLiteral("<b>bold</b> & true");
             P.CoverPage.ShowRegistrationNumber = true;
             P.RegistrationNumber = QStringLiteral("A<1>");
         },
         QStringLiteral("Water & <Sanitation>"), QStringLiteral("\"Fund\" & Co"),
         cover(NAME_OPEN + MARKUP_NAME_HTML + SPAN_CLOSE +
               QStringLiteral("<p><i>&lt;b&gt;bold&lt;/b&gt; &amp; true</i></p>") + TITLE_OPEN +
               QStringLiteral("Water &amp; &lt;Sanitation&gt;") + SPAN_CLOSE +
               QStringLiteral("<p>submitted to &quot;Fund&quot; &amp; Co</p><p>Reg. No. A&lt;1&gt;</p>"))},
    };
    // The date is the local day of the call, day first with two digits, the month in English.
    const PinnedClock Clock(QDateTime(QDate(2026, 3, 5), QTime(23, 30)));
    // The pinned time is 23:30 local on 5 March. In a zone well behind UTC that is already 6 March
    // in UTC, so a date taken from UTC would print the wrong day there.
    for (const auto& Case : Cases) {
        // A fresh profile for each row keeps the settings of one case from leaking into the next.
        NGOProfile Profile;
        Case.Setup(Profile);
        EXPECT_EQ(build_ngo_cover_page_html(Profile, Case.Title, Case.Donor), Case.Expected) << Case.Name;
    }
}

TEST_F(NgoCoverPage, ProfileTextsPrintAsTyped) {
    NGOProfile Profile;
    Profile.NGOName = MARKUP_NAME;
    QTextDocument Document;
    // Going through the HTML parser and back to plain text shows what a reader sees. An unescaped
    // <Rural> would be taken as a tag and vanish, and text escaped twice would show &amp; on the
    // page.
    Document.setHtml(
        build_ngo_cover_page_html(Profile, QStringLiteral("Water & <Sanitation>"), QStringLiteral("<Rural> Fund")));
    const QString Cover = Document.toPlainText();
    // Only containment is checked, because the plain text also holds the other pieces of the
    // cover.
    EXPECT_TRUE(Cover.contains(MARKUP_NAME)) << Cover.toStdString();
    EXPECT_TRUE(Cover.contains(QStringLiteral("Water & <Sanitation>"))) << Cover.toStdString();
    EXPECT_TRUE(Cover.contains(QStringLiteral("submitted to <Rural> Fund"))) << Cover.toStdString();
}
