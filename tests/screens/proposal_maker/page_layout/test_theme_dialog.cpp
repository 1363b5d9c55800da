// The theme picker on its own: its cards, the keep-source question, how it ends, and the
// theme's fonts on a document.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFont>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "desktop/look/theme.h"
#include "models/proposal.h"
#include "screens/proposal_maker/page_layout/theme_dialog.h"

using namespace theme_picker;

namespace {

// The tests use a card's place in this list as its index into THEMES, so the cards must be created
// in the order of THEMES.
QList<QWidget*> cards(const ThemePickerDialog& Dialog) {
    return Dialog.findChildren<QWidget*>(CARD_OBJECT_NAME);
}

// Null when the card has no button, as on the card of the current theme. Callers that dereference
// the result must pick another card.
QPushButton* apply_button(const QWidget& Card) {
    return Card.findChild<QPushButton*>();
}

QStringList label_texts(const QWidget& Parent) {
    QStringList Texts;
    for (const QLabel* Label : Parent.findChildren<QLabel*>()) {
        Texts.append(Label->text());
    }
    return Texts;
}

// Adds the families of each fragment without removing repeats. A block in one format gives one
// entry per family, while a block split by formatting repeats the name.
QStringList families_of(const QTextBlock& Block) {
    QStringList Families;
    for (auto It = Block.begin(); !It.atEnd(); ++It) {
        Families.append(It.fragment().charFormat().fontFamilies().toStringList());
    }
    return Families;
}

}  // namespace

TEST(ThemePickerDialog, ShowsEveryThemeAsACardAndMarksOnlyTheCurrentOne) {
    struct Case {
        QString Current;
        int AppliedCard;  // -1: none
    };
    // "Sunrise" matches no theme. Its -1 equals no index, so all three cards are expected plain
    // and with an Apply button.
    const QList<Case> Cases{{"Classic", 0}, {"Modern Blue", 1}, {"Formal Tender", 2}, {"Sunrise", -1}};
    const QStringList Descriptions{
        "Logo header, page-number footer \u00b7 Classic TOC",
        "Sans headers with accent bar, minimal footer \u00b7 Two-column TOC",
        "Times headers, bordered header/footer \u00b7 Numbered TOC",
    };
    // Arial is spelled out for Modern Blue, while the other two come from the themes themselves,
    // so changing those faces does not break this test.
    const QStringList Families{theme_for(QStringLiteral("Classic")).HeaderFontFamily, "Arial",
                               theme_for(QStringLiteral("Formal Tender")).HeaderFontFamily};
    for (const Case& Each : Cases) {
        const ThemePickerDialog Dialog(Each.Current);
        const QList<QWidget*> Cards = cards(Dialog);
        // Stops here on a wrong count, because the loop below uses the card's index in THEMES,
        // Families and Descriptions.
        ASSERT_EQ(Cards.size(), 3) << Each.Current.toStdString();
        for (int Index = 0; Index < Cards.size(); ++Index) {
            const QWidget& Card = *Cards.at(Index);
            const QString Name = THEMES.at(Index).first;
            const bool IsApplied = Index == Each.AppliedCard;
            SCOPED_TRACE(Each.Current.toStdString() + " / " + Name.toStdString());
            EXPECT_EQ(Card.property(CARD_THEME_PROPERTY).toString(), Name);
            const QString Look =
                QStringLiteral("{background:") + (IsApplied ? COLORS["accent_soft"] : COLORS["surface"]) +
                QStringLiteral("; border:1px solid ") + (IsApplied ? COLORS["accent"] : COLORS["border"]) +
                QStringLiteral("; border-radius:5px; padding:6px;}");
            // Only the end of the style sheet is compared, which leaves the selector in front of
            // the braces free to change.
            EXPECT_TRUE(Card.styleSheet().endsWith(Look)) << Card.styleSheet().toStdString();
            const QList<QLabel*> Labels = Card.findChildren<QLabel*>();
            ASSERT_EQ(Labels.size(), 2);
            EXPECT_EQ(Labels.at(0)->text(), IsApplied ? Name + QStringLiteral(" \u2714 applied") : Name);
            EXPECT_EQ(Labels.at(0)->styleSheet(),
                      QStringLiteral("font-family:'") + Families.at(Index) + QStringLiteral("'; font-weight:bold;"));
            EXPECT_EQ(Labels.at(1)->text(), Descriptions.at(Index));
            QPushButton* Apply = apply_button(Card);
            // The button is the exact opposite of the applied mark: the current theme's card has
            // none, every other card has one.
            EXPECT_EQ(Apply != nullptr, !IsApplied);
            if (Apply != nullptr) {
                EXPECT_EQ(Apply->text(), QStringLiteral("Apply"));
                // The visible text is the same on every card, so the accessible name carries the
                // theme to tell the buttons apart for a screen reader.
                EXPECT_EQ(Apply->accessibleName(), QStringLiteral("Apply ") + Name);
            }
        }
    }
}

// A theme card names the faces the pages print in, never a name the computer lacks (a
// Georgia drawn as DejaVu Serif, a Times New Roman drawn as Liberation Serif). Only Modern
// Blue's Arial may still draw as its metric twin, Liberation Sans.
TEST(ThemePickerDialog, EveryThemeNamesFacesThatDrawHere) {
    for (const auto& [Name, Theme] : THEMES) {
        for (const QString& Family : {Theme.HeaderFontFamily, Theme.BodyFontFamily}) {
            // QFont gives back the family that was asked for, whereas QFontInfo gives the one
            // really used. A missing face therefore shows up here as a different name.
            const QString Drawn = QFontInfo(QFont(Family)).family();
            // The exception needs both names to match. Any other family drawn as Liberation Sans
            // still fails.
            const bool IsTwin = Family == QStringLiteral("Arial") && Drawn == QStringLiteral("Liberation Sans");
            EXPECT_TRUE(Drawn.compare(Family, Qt::CaseInsensitive) == 0 || IsTwin)
                << Name.toStdString() << ": " << Family.toStdString() << " draws as " << Drawn.toStdString();
        }
    }
}

TEST(ThemePickerDialog, HasItsHintAndNoteAndNoButtonButApply) {
    const ThemePickerDialog Dialog(QStringLiteral("Classic"));
    EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("\U0001F3A8 Template Themes"));
    EXPECT_EQ(Dialog.minimumWidth(), 320);
    const QStringList Texts = label_texts(Dialog);
    // first() and last() need a list that is not empty, and two entries at least keep the hint and
    // the note from being the same label.
    ASSERT_GE(Texts.size(), 2);
    EXPECT_EQ(Texts.first(),
              QStringLiteral("Applies to whole document: header & description fonts \u00b7 header/footer "
                             "design \u00b7 index (TOC) page design"));
    EXPECT_EQ(Texts.last(), QStringLiteral("Applying a theme re-styles ALL pages \u2014 including inserted cover, "
                                           "gallery, TOC and annexure pages. Text content is never changed."));
    QStringList Buttons;
    for (const QPushButton* Button : Dialog.findChildren<QPushButton*>()) {
        Buttons.append(Button->text());
    }
    // Three cards less the current one, Classic, leaves two buttons. A Close or Cancel button
    // would show up as an extra entry.
    EXPECT_EQ(Buttons, (QStringList{"Apply", "Apply"}));
    EXPECT_EQ(Dialog.keep_source_checkbox(), nullptr);
    // No value means the question was not asked, which callers must keep apart from an answer of
    // false.
    EXPECT_EQ(Dialog.keep_source_formatting(), std::nullopt);
}

TEST(ThemePickerDialog, OnlyACardsApplyAcceptsAndPicksThatTheme) {
    // Index 0 is Classic, the current theme here, and its card has no button to click. Each pass
    // builds a new dialog so that a result cannot carry over.
    for (int Index : {1, 2}) {
        ThemePickerDialog Dialog(QStringLiteral("Classic"));
        apply_button(*cards(Dialog).at(Index))->click();
        EXPECT_EQ(Dialog.result(), QDialog::Accepted);
        EXPECT_EQ(Dialog.selected_theme_name(), THEMES.at(Index).first);
    }
    // Return on the focused card applies nothing.
    ThemePickerDialog Shown(QStringLiteral("Classic"));
    // The dialog has to be visible first, or the isVisible() check after the key press would prove
    // nothing.
    Shown.show();
    QPushButton* First = apply_button(*cards(Shown).at(1));
    First->setFocus();
    // Push buttons in a QDialog are auto-default unless told otherwise, and Return would then
    // press the focused one. This guards against a whole document being re-styled by a stray key.
    QTest::keyClick(First, Qt::Key_Return);
    EXPECT_TRUE(Shown.isVisible());
    EXPECT_EQ(Shown.selected_theme_name(), QStringLiteral("Classic"));

    ThemePickerDialog Closed(QStringLiteral("Modern Blue"));
    Closed.reject();
    EXPECT_EQ(Closed.result(), QDialog::Rejected);
    // After a rejection the name is still the one passed in, so a caller has to look at result()
    // to know whether a theme was chosen.
    EXPECT_EQ(Closed.selected_theme_name(), QStringLiteral("Modern Blue"));
}

TEST(ThemePickerDialog, AsksAboutTheSourceFormattingOfAnImportedProposalOnly) {
    struct Case {
        QString ImportedFrom;
        bool IsPreserved;
        QString BoxText;  // empty: no box
    };
    // Without a source name there is no box, whatever IsPreserved says. With one, a single
    // ampersand in button text would mark a shortcut key, so each is doubled: "R&D" becomes
    // "R&&D". The angle brackets stay as they are.
    const QList<Case> Cases{
        {"", true, ""},
        {"", false, ""},
        {"Annual plan.pdf", false, "Keep the fonts and colours from Annual plan.pdf"},
        {"R&D <Trust> & co.docx", true, "Keep the fonts and colours from R&&D <Trust> && co.docx"},
    };
    for (const Case& Each : Cases) {
        SCOPED_TRACE(Each.ImportedFrom.toStdString());
        const ThemePickerDialog Dialog(QStringLiteral("Classic"), nullptr, Each.IsPreserved, Each.ImportedFrom);
        QCheckBox* Box = Dialog.keep_source_checkbox();
        if (Each.BoxText.isEmpty()) {
            EXPECT_EQ(Box, nullptr);
            EXPECT_EQ(Dialog.findChild<QCheckBox*>(), nullptr);
            EXPECT_EQ(Dialog.keep_source_formatting(), std::nullopt);
            // The checks below dereference Box, which is null in these cases.
            continue;
        }
        ASSERT_NE(Box, nullptr);
        EXPECT_EQ(Box->text(), Each.BoxText);
        EXPECT_EQ(Box->toolTip(),
                  QStringLiteral("On: the imported document keeps its own fonts, sizes and colours, and the theme sets "
                                 "only margins, header/footer and TOC design.\nOff: the theme's fonts are used "
                                 "throughout, like a proposal written here."));
        // The box starts from the IsPreserved passed in, and after one toggle the dialog must
        // report the opposite. Running both starting values shows that the answer follows the box
        // and is not fixed.
        EXPECT_EQ(Dialog.keep_source_formatting(), std::optional<bool>(Each.IsPreserved));
        Box->toggle();
        EXPECT_EQ(Dialog.keep_source_formatting(), std::optional<bool>(!Each.IsPreserved));
    }
}

TEST(ApplyThemeToDocument, SetsFamiliesAndTheBodySizeAsOneUndoStepWithoutChangingAWord) {
    QTextDocument Document;
    // Every family here differs from the theme's Arial, and the paragraphs are 9pt and 14pt, so
    // one has to grow and the other shrink to reach 12. Text left alone by the theme would be
    // noticed.
    Document.setHtml(
        QStringLiteral("<h1 style=\"font-family:'DejaVu Serif'; font-size:20pt\">Needs &amp; aims</h1>"
                       "<p style=\"font-family:'DejaVu Sans Mono'; font-size:9pt\">Plain <b>bold</b> <i>italic</i> "
                       "<span style=\"color:#c00000\">red</span> text.</p>"
                       "<p style=\"font-size:14pt\">More.</p>"));
    const QString Text = Document.toPlainText();
    // Taken after loading and before the theme, this is the exact HTML that a single undo must
    // give back.
    const QString Before = Document.toHtml();

    apply_theme_to_document(Document, THEMES.at(1).second);

    EXPECT_EQ(Document.toPlainText(), Text);
    const QTextBlock Heading = Document.firstBlock();
    EXPECT_EQ(families_of(Heading), QStringList{"Arial"});
    for (QTextBlock Block = Heading.next(); Block.isValid(); Block = Block.next()) {
        // Bold, italic and coloured words each form their own fragment. Checking every fragment
        // catches a theme that reached only the plain text around them.
        for (auto It = Block.begin(); !It.atEnd(); ++It) {
            const QTextCharFormat Format = It.fragment().charFormat();
            EXPECT_EQ(Format.fontFamilies().toStringList(), QStringList{"Arial"}) << It.fragment().text().toStdString();
            EXPECT_DOUBLE_EQ(Format.fontPointSize(), 12.0) << It.fragment().text().toStdString();
        }
    }
    // The heading keeps its display size; emphasis and colour stay.
    EXPECT_DOUBLE_EQ(Heading.begin().fragment().charFormat().fontPointSize(), 20.0);
    const QString After = Document.toHtml();
    // The emphasis is looked for in the HTML because setting a whole new format, instead of
    // merging in family and size, would wipe out weight, slant and colour.
    EXPECT_TRUE(After.contains(QStringLiteral("font-weight:700")));
    EXPECT_TRUE(After.contains(QStringLiteral("font-style:italic")));
    EXPECT_TRUE(After.contains(QStringLiteral("color:#c00000")));

    Document.undo();
    EXPECT_EQ(Document.toHtml(), Before);
    // Loading with setHtml leaves no undo history, so if nothing remains after one undo, the theme
    // was exactly one step.
    EXPECT_FALSE(Document.isUndoAvailable());
}
