// The pages of the Insert page menu as HTML (gallery, blank, section break, annexures; the
// cover is the document's own), what they print once in a document, and the dialog that asks
// where a page goes.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <functional>

#include "screens/proposal_maker/page_layout/insert_page.h"
#include "screens/proposal_maker/page_layout/insert_position_dialog.h"
#include "tests/support/placeholder_pictures.h"
#include "utils/file_uri.h"

namespace {

// What the page prints: its HTML laid into a document, as plain text.
QString printed(const QString& Html) {
    // Parsing the HTML turns entities back into characters and consumes tags, so a text that was
    // not escaped comes out changed or missing. That makes the result a check of escaping and not
    // of markup.
    QTextDocument Document;
    Document.setHtml(Html);
    return Document.toPlainText();
}

// The mark defaults to false, so a case that does not name it describes a photo not picked for the
// gallery page.
GalleryPhoto photo(const QString& Path, const QString& Caption, bool IsMarked = false) {
    GalleryPhoto Photo;
    Photo.FilePath = Path;
    Photo.Caption = Caption;
    Photo.IsGalleryPageEligible = IsMarked;
    return Photo;
}

// An empty Path stands for a certificate on record without a file.
LegalCertificate certificate(const QString& Type, const QString& Path) {
    LegalCertificate Certificate(Type);
    Certificate.FilePath = Path;
    return Certificate;
}

// Clicks a choice of the position dialog on its circle, as a person does.
void choose(QRadioButton* Choice) {
    // A radio button reacts to clicks on its circle and label, not on the whole widget. In a
    // button stretched wider than its label the centre could miss both, so the point is 8 px from
    // the left edge at half height.
    QTest::mouseClick(Choice, Qt::LeftButton, {}, QPoint(8, Choice->height() / 2));
}

// TEST_F takes its suite name from this class. googletest refuses plain TEST and TEST_F in one
// suite, so the menu entries and the dialog are tested under other names.
class InsertPageHtml : public PlaceholderPictures {};

}  // namespace

// ---- Menu entries ------------------------------------------------------------------------

TEST(InsertPageTypes, TheMenuEntriesInOrder) {
    // Each entry becomes one string, so a single comparison covers key, label, hint and order. An
    // entry added, dropped or moved fails it.
    QStringList Rows;
    for (const PageType& Type : PAGE_TYPES) {
        // An entry without a hint still ends in the separator, as in "blank | Blank page | ".
        Rows << Type.Key + QStringLiteral(" | ") + Type.Label + QStringLiteral(" | ") + Type.Hint;
    }
    EXPECT_EQ(Rows, QStringList({
                        QStringLiteral("ngo_cover | \U0001F3E2 Cover page | Pre-filled: organization name, logo & "
                                       "photo from Profile \u2014 always page 1"),
                        QStringLiteral("gallery | \U0001F5BC Gallery page | Pre-filled: past project photos from "
                                       "Success Stories"),
                        QStringLiteral("blank | Blank page | "),
                        QStringLiteral("index_toc | Index / TOC page | Auto-built from section headings"),
                        QStringLiteral("section_break | Section break page | "),
                        QStringLiteral("annexure | Annexure page | Auto-attaches certificates from Profile"),
                    }));
    // The break is compared with its literal text here because the other tests build their
    // expected HTML from the constant and would follow a change to it.
    EXPECT_EQ(PAGE_BREAK_HTML, QStringLiteral("<div style=\"page-break-before:always;\"></div>"));
}

// The caption, certificate type and file name hold &, < and >. Put into the HTML unescaped,
// "<2024>" would be read as a tag and vanish from the printed text.
TEST_F(InsertPageHtml, ProfileTextsPrintAsTyped) {
    NGOProfile Profile;
    Profile.GalleryPhotos = {photo(missing(QStringLiteral("a.jpg")), QStringLiteral("Wells <2024> & pumps"))};
    // The name is cut at the last slash before it is printed: "/certs/R&D <1>.pdf" becomes "R&D
    // <1>.pdf".
    Profile.LegalCertificates = {certificate(QStringLiteral("80G & 12A <tax>"), QStringLiteral("/certs/R&D <1>.pdf"))};

    EXPECT_TRUE(printed(build_gallery_page_html(Profile)).contains(QStringLiteral("Wells <2024> & pumps")));
    EXPECT_TRUE(printed(build_annexure_page_html(Profile))
                    .contains(QStringLiteral("\U0001F4CE 80G & 12A <tax> \u2014 R&D <1>.pdf")));
}

// ---- Gallery -----------------------------------------------------------------------------

TEST_F(InsertPageHtml, GalleryShowsTheMarkedPhotosOrElseAll) {
    const QString Wells = picture(QStringLiteral("wells.jpg"));
    const QString School = picture(QStringLiteral("school.jpg"));
    const QString WellsTag = QStringLiteral("<img src=\"") + file_uri(Wells) + QStringLiteral("\" width=\"200\">");
    const QString SchoolTag = QStringLiteral("<img src=\"") + file_uri(School) + QStringLiteral("\" width=\"200\">");
    const QString Box = QStringLiteral("<div style=\"display:inline-block; margin:6px; text-align:center;\">");
    // The gallery opens with a break and a heading and closes with a second break, even when it
    // has no photos. The annexure page has the opening break alone.
    const QString Head = PAGE_BREAK_HTML + QStringLiteral("<h2>Gallery</h2>");
    // Each photo that is shown gets a box. The image tag is left out when the file is missing and
    // the caption part when the caption is empty, so a photo with neither still leaves an empty
    // box.
    const struct {
        const char* Name;
        QList<GalleryPhoto> Photos;
        QString Expected;
    } Cases[] = {
        {"none", {}, Head + QStringLiteral("<p><i>No gallery photos in Profile yet.</i></p>") + PAGE_BREAK_HTML},
        {"none marked: all, in order",
         {photo(Wells, QStringLiteral("Wells")), photo(School, QString())},
         Head + Box + WellsTag + QStringLiteral("<br><small>Wells</small></div>") + Box + SchoolTag +
             QStringLiteral("</div>") + PAGE_BREAK_HTML},
        {"one marked: that one alone",
         {photo(Wells, QStringLiteral("Wells")), photo(School, QStringLiteral("School"), true)},
         Head + Box + SchoolTag + QStringLiteral("<br><small>School</small></div>") + PAGE_BREAK_HTML},
        {"a missing file keeps its caption",
         {photo(missing(QStringLiteral("gone.jpg")), QStringLiteral("Gone")), photo(QString(), QString())},
         Head + Box + QStringLiteral("<br><small>Gone</small></div>") + Box + QStringLiteral("</div>") +
             PAGE_BREAK_HTML},
    };
    // The marks decide for the list as a whole: with School marked and Wells not, Wells is
    // dropped; with neither marked, both appear in list order.
    for (const auto& Case : Cases) {
        NGOProfile Profile;
        Profile.GalleryPhotos = Case.Photos;
        EXPECT_EQ(build_gallery_page_html(Profile), Case.Expected) << Case.Name;
    }
}

// ---- Blank, section break, annexures -------------------------------------------------------

TEST_F(InsertPageHtml, BlankPageSectionBreakAndAnnexures) {
    // A blank page is a break followed by an empty paragraph, while a section break is the break
    // alone. Neither ends with a second break.
    EXPECT_EQ(build_blank_page_html(), PAGE_BREAK_HTML + QStringLiteral("<p></p>"));
    EXPECT_EQ(build_section_break_html(), PAGE_BREAK_HTML);

    const QString Head = PAGE_BREAK_HTML + QStringLiteral("<h2>Annexures</h2>");
    NGOProfile Profile;
    // A new profile has no certificates, so the notice stands in for the list. The comparison is
    // on raw HTML, which is why the ampersand appears as an entity.
    EXPECT_EQ(build_annexure_page_html(Profile),
              Head + QStringLiteral("<p><i>No certificate files on record in Profile \u2192 Legal &amp; Compliance "
                                    "yet.</i></p>"));
    // Certificates without a file are left out; a file is named without its folder, whether
    // it still exists or not.
    Profile.LegalCertificates = {certificate(QStringLiteral("FCRA"), QString()),
                                 certificate(QStringLiteral("12A"), QStringLiteral("/home/asha/certs/12A 2024.pdf")),
                                 certificate(QStringLiteral("80G"), QStringLiteral("80G.jpeg"))};
    // Of the three, FCRA has no file and is skipped, and the other two keep their order.
    // "80G.jpeg" has no folder to cut off and is printed unchanged.
    EXPECT_EQ(build_annexure_page_html(Profile),
              Head + QStringLiteral("<p>\U0001F4CE 12A \u2014 12A 2024.pdf</p><p>\U0001F4CE 80G \u2014 80G.jpeg</p>"));
    // Certificates that all lack a file give the same notice as an empty list, so the choice
    // depends on the entries left after skipping and not on the length of the list.
    Profile.LegalCertificates = {certificate(QStringLiteral("FCRA"), QString())};
    EXPECT_TRUE(build_annexure_page_html(Profile).contains(QStringLiteral("No certificate files")));
}

// ---- Position dialog ---------------------------------------------------------------------

TEST(InsertPositionDialog, OpensAtTheCursorWithTheSectionsListed) {
    const QStringList Names = {QStringLiteral("Executive Summary"), QStringLiteral("Budget")};
    // The tests find the dialog's widgets by object name, so a name changed in the dialog has to
    // be changed in these lookups too.
    InsertPositionDialog Dialog(Names);
    Dialog.show();
    EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("Insert Position"));
    EXPECT_EQ(Dialog.findChild<QRadioButton*>(QStringLiteral("InsertAtCursorRadio"))->text(),
              QStringLiteral("At cursor"));
    EXPECT_EQ(Dialog.findChild<QRadioButton*>(QStringLiteral("InsertBeforeSectionRadio"))->text(),
              QStringLiteral("Before section:"));
    EXPECT_EQ(Dialog.findChild<QRadioButton*>(QStringLiteral("InsertAtEndRadio"))->text(),
              QStringLiteral("End of document"));
    EXPECT_TRUE(Dialog.findChild<QRadioButton*>(QStringLiteral("InsertAtCursorRadio"))->isChecked());
    EXPECT_TRUE(Dialog.findChild<QRadioButton*>(QStringLiteral("InsertBeforeSectionRadio"))->isEnabled());
    EXPECT_TRUE(Dialog.findChild<QComboBox*>(QStringLiteral("InsertSectionCombo"))->isEnabled());
    EXPECT_EQ(Dialog.findChild<QComboBox*>(QStringLiteral("InsertSectionCombo"))->count(), 2);
    EXPECT_EQ(Dialog.selected_mode(), INSERT_MODE_CURSOR);
    // A section is reported even while the mode is the cursor. A caller has to read the mode first
    // to know whether the section counts.
    EXPECT_EQ(Dialog.selected_section(), QStringLiteral("Executive Summary"));

    // Choosing a name does not choose "Before section:".
    Dialog.findChild<QComboBox*>(QStringLiteral("InsertSectionCombo"))->setCurrentIndex(1);
    EXPECT_EQ(Dialog.selected_mode(), INSERT_MODE_CURSOR);
    EXPECT_EQ(Dialog.selected_section(), QStringLiteral("Budget"));

    // One choice at a time, read from the buttons alone.
    choose(Dialog.findChild<QRadioButton*>(QStringLiteral("InsertBeforeSectionRadio")));
    EXPECT_EQ(Dialog.selected_mode(), INSERT_MODE_BEFORE_SECTION);
    choose(Dialog.findChild<QRadioButton*>(QStringLiteral("InsertAtEndRadio")));
    // Checking one button clears the one before, so the mode has a single answer.
    EXPECT_FALSE(Dialog.findChild<QRadioButton*>(QStringLiteral("InsertBeforeSectionRadio"))->isChecked());
    EXPECT_EQ(Dialog.selected_mode(), INSERT_MODE_END);
    choose(Dialog.findChild<QRadioButton*>(QStringLiteral("InsertAtCursorRadio")));
    EXPECT_EQ(Dialog.selected_mode(), INSERT_MODE_CURSOR);
    // The list of sections does not follow the chosen mode. It is still enabled back at the
    // cursor, and what disables it is having no sections, as the next test shows.
    EXPECT_TRUE(Dialog.findChild<QComboBox*>(QStringLiteral("InsertSectionCombo"))->isEnabled());
}

TEST(InsertPositionDialog, WithoutSectionsOnlyTheCursorAndTheEndRemain) {
    InsertPositionDialog Dialog({});
    Dialog.show();
    EXPECT_FALSE(Dialog.findChild<QRadioButton*>(QStringLiteral("InsertBeforeSectionRadio"))->isEnabled());
    EXPECT_FALSE(Dialog.findChild<QComboBox*>(QStringLiteral("InsertSectionCombo"))->isEnabled());
    EXPECT_EQ(Dialog.findChild<QComboBox*>(QStringLiteral("InsertSectionCombo"))->count(), 0);
    // With no entry in the list there is no current text, so the section comes back as an empty
    // string.
    EXPECT_EQ(Dialog.selected_section(), QString());
    // The button is disabled and ignores the click, so the mode stays at the cursor. "Before
    // section" therefore cannot be chosen with no section to name.
    choose(Dialog.findChild<QRadioButton*>(QStringLiteral("InsertBeforeSectionRadio")));
    EXPECT_EQ(Dialog.selected_mode(), INSERT_MODE_CURSOR);
    // This click does change the mode, which shows that the one before was refused by the disabled
    // button and not lost on the way.
    choose(Dialog.findChild<QRadioButton*>(QStringLiteral("InsertAtEndRadio")));
    EXPECT_EQ(Dialog.selected_mode(), INSERT_MODE_END);
}

TEST(InsertPositionDialog, OkAcceptsAndEveryWayOutRejects) {
    // Each row holds a way to leave the dialog as a function, so all of them go through the same
    // steps and checks.
    const struct {
        const char* Name;
        std::function<void(InsertPositionDialog&)> Leave;
        int Expected;
    } Cases[] = {
        {"OK",
         [](InsertPositionDialog& D) {
             // The button is found by its standard role and not by its text, so the wording may
             // change.
             QTest::mouseClick(D.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
         },
         QDialog::Accepted},
        {"Cancel",
         [](InsertPositionDialog& D) {
             QTest::mouseClick(D.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
         },
         QDialog::Rejected},
        {"Escape", [](InsertPositionDialog& D) { QTest::keyClick(&D, Qt::Key_Escape); }, QDialog::Rejected},
        {"closing the window", [](InsertPositionDialog& D) { D.close(); }, QDialog::Rejected},
    };
    for (const auto& Case : Cases) {
        // Leaving hides the dialog and sets its result, so each row starts with a dialog of its
        // own.
        InsertPositionDialog Dialog({QStringLiteral("Budget")});
        Dialog.show();
        // Clicks and keys need a window that is really up. If it never appears, the test stops
        // here, since the checks below would mean nothing.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Dialog)) << Case.Name;
        // A dialog's result starts at 0, the same value as Rejected. With -1 in its place, a way
        // out that sets no result fails instead of passing for a rejection.
        Dialog.setResult(-1);
        Case.Leave(Dialog);
        EXPECT_EQ(Dialog.result(), Case.Expected) << Case.Name;
        EXPECT_FALSE(Dialog.isVisible()) << Case.Name;
    }
}
