// The header and footer dialog, driven as a writer would: what it opens with, what it
// reads back, its token line, and Save and Cancel.
#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "screens/proposal_maker/editor/header_footer_dialog.h"
#include "widgets/changes_dialog.h"
#include "widgets/dialogs.h"

namespace {

// Matches the whole label exactly and searches nested children too, since findChildren is
// recursive. The first match wins, and a label that nobody carries gives nullptr, so a caller has
// to check the result before clicking it.
QPushButton* button(const HeaderFooterDialog& Dialog, const QString& Text) {
    for (QPushButton* Button : Dialog.findChildren<QPushButton*>()) {
        if (Button->text() == Text) {
            return Button;
        }
    }
    return nullptr;
}

// Sets just the three fields these tests pass in. Everything else in the Proposal keeps its
// default value.
Proposal record(const QString& Header, const QString& Footer, bool ShowPageNumbers) {
    Proposal Record;
    Record.HeaderText = Header;
    Record.FooterText = Footer;
    Record.ShowPageNumbers = ShowPageNumbers;
    return Record;
}

}  // namespace

TEST(HeaderFooterDialog, OpensWithTheProposalsSettingsAndItsLabels) {
    HeaderFooterDialog Dialog(record(QString(), QString(), true));
    EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("\U0001F4D1 Header & Footer"));
    EXPECT_EQ(Dialog.minimumWidth(), 460);
    // The object names tie the tests to the dialog's widgets: findChild returns null for a name
    // that no child has, so renaming a widget means renaming it here as well. An empty text() goes
    // together with a visible placeholder, because QLineEdit does not count placeholder text as
    // content.
    EXPECT_TRUE(Dialog.findChild<QLineEdit*>(QStringLiteral("HeaderTextInput"))->text().isEmpty());
    EXPECT_TRUE(Dialog.findChild<QLineEdit*>(QStringLiteral("FooterTextInput"))->text().isEmpty());
    EXPECT_EQ(Dialog.findChild<QLineEdit*>(QStringLiteral("HeaderTextInput"))->placeholderText(),
              QStringLiteral("e.g. {title} \u2014 {donor}"));
    EXPECT_EQ(Dialog.findChild<QLineEdit*>(QStringLiteral("FooterTextInput"))->placeholderText(),
              QStringLiteral("e.g. Velmora Foundation \u00B7 Confidential"));
    EXPECT_TRUE(Dialog.findChild<QCheckBox*>(QStringLiteral("PageNumbersCheckbox"))->isChecked());
    EXPECT_EQ(Dialog.findChild<QCheckBox*>(QStringLiteral("PageNumbersCheckbox"))->text(),
              QStringLiteral("Show page numbers (\"Page 2 of 9\") in the footer"));

    // Collects every label in the order findChildren returns them. The comparison is between whole
    // lists, so an extra, missing or reordered label fails it just as a changed wording does.
    QStringList Labels;
    for (const QLabel* Label : Dialog.findChildren<QLabel*>()) {
        Labels << Label->text();
    }
    EXPECT_EQ(Labels, QStringList({QStringLiteral("Printed on every page of the exported proposal. Leave a field "
                                                  "empty to print nothing there."),
                                   QStringLiteral("Header text"), QStringLiteral("Footer text"),
                                   QStringLiteral("Tokens: {title} = Proposal title \u00B7 {donor} = Donor name \u00B7 "
                                                  "{date} = Today's date \u00B7 {page} = Current page number \u00B7 "
                                                  "{pages} = Total page count")}));
}

TEST(HeaderFooterDialog, ReadsBackTrimmedTexts) {
    // Each text goes into both fields, so header and footer must follow the same trimming rule.
    // Only the ends are stripped: the three spaces before the dash in the second case survive,
    // while the leading spaces and the closing tab go. The last case needs Unicode-aware trimming,
    // as U+2003 and U+00A0 are not ASCII spaces.
    const struct {
        const char* Name;
        QString Typed;
        QString ReadBack;
    } Cases[] = {
        {"spaces only", "    ", ""},
        {"ends trimmed, inner spaces kept", "  {title}   \u2014  {donor}\t", "{title}   \u2014  {donor}"},
        {"unknown tokens as typed", "{Title} {nope}", "{Title} {nope}"},
        {"wide and no-break spaces at the ends", "\u2003Annual plan\u00A0", "Annual plan"},
    };
    for (const auto& Case : Cases) {
        HeaderFooterDialog Dialog(record(QString(), QString(), true));
        Dialog.findChild<QLineEdit*>(QStringLiteral("HeaderTextInput"))->setText(Case.Typed);
        Dialog.findChild<QLineEdit*>(QStringLiteral("FooterTextInput"))->setText(Case.Typed);
        EXPECT_EQ(Dialog.header_text(), Case.ReadBack) << Case.Name;
        EXPECT_EQ(Dialog.footer_text(), Case.ReadBack) << Case.Name;
    }
}

TEST(HeaderFooterDialog, SaveAndCancel) {
    // 250 characters, with the letter change at 150, so the result shows which end was cut.
    // Keeping the first 200 leaves 150 A and 50 B; keeping the last 200 would leave 100 of each.
    const QString Long = QStringLiteral("A").repeated(150) + QStringLiteral("B").repeated(100);
    // Header, Footer and IsNumbered are what the getters must return once the dialog has closed,
    // whichever button closed it. Button is the exact label that button() looks up.
    const struct {
        const char* Name;
        Proposal Record;
        std::function<void(HeaderFooterDialog&)> Edit;
        const char* Button;
        QDialog::DialogCode Result;
        QString Header, Footer;
        bool IsNumbered;
    } Cases[] = {
        {"empty fields saved", record(QString(), QString(), true), [](HeaderFooterDialog&) {}, "Save",
         QDialog::Accepted, "", "", true},
        {"numbers switched off", record(QString(), QString(), true),
         [](HeaderFooterDialog& D) {
             QTest::mouseClick(D.findChild<QCheckBox*>(QStringLiteral("PageNumbersCheckbox")), Qt::LeftButton);
         },
         "Save", QDialog::Accepted, "", "", false},
        {"a long stored header opens cut to 200", record(Long, QStringLiteral("Footer"), false),
         [](HeaderFooterDialog&) {}, "Save", QDialog::Accepted,
         QStringLiteral("A").repeated(150) + QStringLiteral("B").repeated(50), "Footer", false},
        {"typed text", record(QStringLiteral("Old"), QString(), true),
         [](HeaderFooterDialog& D) {
             // The field opens holding "Old", so it is selected first to let the typing replace
             // it. Otherwise the new keys would join the old text. The spaces typed at both ends
             // are gone from the expected value.
             D.findChild<QLineEdit*>(QStringLiteral("HeaderTextInput"))->selectAll();
             QTest::keyClicks(D.findChild<QLineEdit*>(QStringLiteral("HeaderTextInput")),
                              QStringLiteral(" {title} for {donor} "));
         },
         "Save", QDialog::Accepted, "{title} for {donor}", "", true},
        {"cancelled", record(Long, QString(), true),
         [](HeaderFooterDialog& D) {
             // Cancelling does not reset the fields: the getters still return "typed" and the cut
             // header. It is result() that tells a caller whether to use them.
             QTest::keyClicks(D.findChild<QLineEdit*>(QStringLiteral("FooterTextInput")), QStringLiteral("typed"));
         },
         "Cancel", QDialog::Rejected, QStringLiteral("A").repeated(150) + QStringLiteral("B").repeated(50), "typed",
         true},
    };
    // Cancel after typing asks first; the answer here is to drop what was typed.
    QStringList Asked;
    // Answers any dialog routed through the handler without showing it, and records its title.
    // Asked is captured by reference and declared first, so it outlives the handler.
    const ScopedDialogHandlers Answers({.Exec = [&Asked](QDialog& Box) {
        Asked.append(Box.windowTitle());
        return static_cast<int>(QMessageBox::Discard);
    }});
    for (const auto& Case : Cases) {
        // The handler is shared by all cases, so titles left from an earlier one would spoil the
        // comparison below.
        Asked.clear();
        HeaderFooterDialog Dialog(Case.Record);
        // Without this the later isVisible() check would pass even if the click had closed
        // nothing.
        Dialog.show();
        Case.Edit(Dialog);
        QPushButton* Button = button(Dialog, QString::fromLatin1(Case.Button));
        // ASSERT rather than EXPECT, because the next step clicks this pointer. A failure here
        // ends the whole test, including the cases still to come.
        ASSERT_NE(Button, nullptr) << Case.Name;
        QTest::mouseClick(Button, Qt::LeftButton);
        // The lists must be equal, so cancelling asks exactly once and saving asks nothing, even
        // after edits.
        EXPECT_EQ(Asked, Case.Result == QDialog::Rejected ? QStringList{DISCARD_CHANGES_TITLE} : QStringList())
            << Case.Name;
        // QDialog::Rejected is 0, which is also what result() holds before anything is clicked.
        // For the cancelled case, the recorded question and the closed window are therefore the
        // real evidence.
        EXPECT_EQ(Dialog.result(), Case.Result) << Case.Name;
        EXPECT_FALSE(Dialog.isVisible()) << Case.Name;
        EXPECT_EQ(Dialog.header_text(), Case.Header) << Case.Name;
        EXPECT_EQ(Dialog.footer_text(), Case.Footer) << Case.Name;
        EXPECT_EQ(Dialog.show_page_numbers(), Case.IsNumbered) << Case.Name;
    }
}

TEST(HeaderFooterDialog, TypingStopsAtTheLimit) {
    HeaderFooterDialog Dialog(record(QString(), QString(), true));
    Dialog.show();
    // Goes 15 keys past the limit through real key events, since the limit has to hold while
    // typing. The count comes from the constant but the expected size is a literal 200, so
    // changing the constant also means changing this test.
    QTest::keyClicks(Dialog.findChild<QLineEdit*>(QStringLiteral("FooterTextInput")),
                     QStringLiteral("x").repeated(MAX_HEADER_FOOTER_CHARS + 15));
    EXPECT_EQ(Dialog.footer_text().size(), 200);
}

TEST(HeaderFooterDialog, ReturnInAFieldSaves) {
    HeaderFooterDialog Dialog(record(QString(), QString(), true));
    Dialog.show();
    // A widget receives keyboard focus only while its window is active, so this comes before
    // setFocus().
    QApplication::setActiveWindow(&Dialog);
    Dialog.findChild<QLineEdit*>(QStringLiteral("HeaderTextInput"))->setFocus();
    QTest::keyClicks(Dialog.findChild<QLineEdit*>(QStringLiteral("HeaderTextInput")), QStringLiteral("{title}"));
    QTest::keyClick(Dialog.findChild<QLineEdit*>(QStringLiteral("HeaderTextInput")), Qt::Key_Return);
    // No button is clicked here and result() starts at Rejected, so Accepted can only come from
    // the Return key.
    EXPECT_EQ(Dialog.result(), QDialog::Accepted);
}
