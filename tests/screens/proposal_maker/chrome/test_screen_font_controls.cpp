#include <gtest/gtest.h>
#include <QAbstractItemView>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QComboBox>
#include <QDoubleValidator>
#include <QGlyphRun>
#include <QLineEdit>
#include <QPushButton>
#include <QRawFont>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTimer>
#include <memory>

#include "desktop/look/font_manager.h"
#include "desktop/look/stylesheet.h"
#include "models/proposal.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/screen.h"
#include "services/document/char_format_state.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/proposal_maker_probe.h"
#include "tests/support/proposal_maker_screen_test.h"
#include "widgets/elided_combo_box.h"

namespace {

class FontControlsTest : public ProposalMakerScreenTest {
protected:
    // The screen with its editor showing: a 12 pt default font and one paragraph of runs
    // "ghost" (a family nobody has), " ", "Case" (an installed family in other capitals,
    // bold, 11 pt), " ", "plain" (14 pt), then a second paragraph "second".
    ProposalMakerScreen* make_screen() {
        ProposalMakerScreenTest::make_screen();
        ProposalMakerProbe::show_editor(_screen.get());
        _screen->resize(1280, 800);
        _screen->show();
        QApplication::setActiveWindow(_screen.get());
        QApplication::processEvents();
        set_default_font();
        QTextCursor Cursor(document());
        QTextCharFormat Ghost;
        Ghost.setFontFamilies({QStringLiteral("Nowhere Sans")});
        Ghost.setFontPointSize(13);
        Cursor.insertText(QStringLiteral("ghost"), Ghost);
        Cursor.insertText(QStringLiteral(" "), QTextCharFormat());
        QTextCharFormat Case;
        Case.setFontFamilies({QStringLiteral("dejavu sans")});
        Case.setFontPointSize(11);
        Case.setFontWeight(QFont::Bold);
        Cursor.insertText(QStringLiteral("Case"), Case);
        Cursor.insertText(QStringLiteral(" "), QTextCharFormat());
        Cursor.insertText(QStringLiteral("plain"), sized(14));
        Cursor.insertBlock();
        Cursor.insertText(QStringLiteral("second"), sized(14));
        document()->clearUndoRedoStacks();
        return _screen.get();
    }

    QTextDocument* document() const { return maker_editor(_screen.get())->document(); }
    QComboBox* family_box() const { return maker_widget<QComboBox>(_screen.get(), "RibbonFontFamily"); }
    QComboBox* size_box() const { return maker_widget<QComboBox>(_screen.get(), "RibbonFontSize"); }
    QPushButton* bold_button() const { return maker_widget(_screen.get(), "RibbonBold"); }

    void set_default_font() const {
        QFont Default(QStringLiteral("DejaVu Sans"));
        Default.setPointSizeF(12);
        document()->setDefaultFont(Default);
    }

    // Picks Text from the size box's list, as a click on the item does.
    void choose_size(const QString& Text) {
        const int Row = size_box()->findText(Text);
        size_box()->setCurrentIndex(Row);
        emit size_box()->activated(Row);
    }

    // Puts the caret at Position, or selects [Position, End) when End is given.
    void place(int Position, int End = -1) {
        QTextCursor Cursor(document());
        Cursor.setPosition(Position);
        if (End >= 0) {
            Cursor.setPosition(End, QTextCursor::KeepAnchor);
        }
        maker_editor(_screen.get())->setTextCursor(Cursor);
    }

    // Lets the font group's refresh after a caret move or a format change run.
    void settle() const {
        const QTimer* Refresh = ProposalMakerProbe::format_state_timer(*_screen);
        ASSERT_TRUE(QTest::qWaitFor([Refresh] { return !Refresh->isActive(); }, 2000));
    }

    void refresh_at(int Position, int End = -1) {
        place(Position, End);
        settle();
    }

    // Types Text into the size box and presses Return there.
    void enter_size(const QString& Text) {
        size_box()->setFocus();
        size_box()->setEditText(Text);
        QTest::keyClick(size_box()->lineEdit(), Qt::Key_Return);
    }

    QTextCharFormat format_at(int Position) const {
        QTextCursor Cursor(document());
        Cursor.setPosition(Position + 1);
        return Cursor.charFormat();
    }

    static QTextCharFormat sized(double PointSize) {
        QTextCharFormat Format;
        Format.setFontPointSize(PointSize);
        return Format;
    }
};

// The program's own sheet and default font while a case runs; what was there before
// comes back when it ends.
class ProgramLook {
public:
    ProgramLook() : _sheet(qApp->styleSheet()), _font(QApplication::font()) {
        QApplication::setFont(FontManager::create_default_font());
        qApp->setStyleSheet(app_stylesheet());
    }
    ~ProgramLook() {
        qApp->setStyleSheet(_sheet);
        QApplication::setFont(_font);
    }
    ProgramLook(const ProgramLook&) = delete;
    ProgramLook& operator=(const ProgramLook&) = delete;

private:
    QString _sheet;
    QFont _font;
};

// The pixel size of the glyphs drawn for the character at Position.
double drawn_pixel_size(QTextDocument* Document, int Position) {
    Document->documentLayout()->documentSize();
    const QTextBlock Block = Document->findBlock(Position);
    const QList<QGlyphRun> Runs = Block.layout()->glyphRuns(Position - Block.position(), 1);
    return Runs.isEmpty() ? -1.0 : Runs.first().rawFont().pixelSize();
}

}  // namespace

TEST_F(FontControlsTest, BoxesStartBlankAndListTheStandardSizes) {
    make_screen();
    QComboBox* Family = family_box();
    QComboBox* Size = size_box();
    EXPECT_EQ(Family->currentIndex(), -1);
    EXPECT_FALSE(Family->isEditable());
    EXPECT_GT(Family->count(), 0);
    for (int Row = 0; Row < Family->count(); ++Row) {
        EXPECT_FALSE(Family->itemText(Row).startsWith(QLatin1Char('.')));
    }
    QStringList Sizes;
    for (int Row = 0; Row < Size->count(); ++Row) {
        Sizes.append(Size->itemText(Row));
    }
    EXPECT_EQ(Sizes.join(QLatin1Char(' ')), QStringLiteral("8 9 10 10.5 11 12 14 16 18 20 24 28 36 48 72"));
    EXPECT_TRUE(Size->currentText().isEmpty());
    // The decimal point is "." in every region.
    QString Text = QStringLiteral("10.5");
    int At = 0;
    EXPECT_EQ(Size->validator()->validate(Text, At), QValidator::Acceptable);
    EXPECT_GE(Family->maximumWidth(), 130);
    EXPECT_EQ(Family->maximumHeight(), 26);
    EXPECT_GE(Size->maximumWidth(), 56);
    EXPECT_EQ(Size->minimumWidth(), Size->maximumWidth());
    EXPECT_EQ(Size->maximumHeight(), 26);
}

TEST_F(FontControlsTest, RefreshShowsTheCaretOrTheWholeSelection) {
    make_screen();
    QComboBox* Family = family_box();
    QComboBox* Size = size_box();
    const int Installed = Family->count();

    refresh_at(2);  // in "ghost": its family is inserted at the top and shown
    EXPECT_EQ(Family->count(), Installed + 1);
    EXPECT_EQ(Family->currentIndex(), 0);
    EXPECT_EQ(Family->currentText(), QStringLiteral("Nowhere Sans"));
    EXPECT_EQ(Size->currentText(), QStringLiteral("13"));

    refresh_at(8);  // in "Case": the installed family in its own capitals, nothing inserted
    EXPECT_EQ(Family->count(), Installed + 1);
    EXPECT_EQ(Family->currentText(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(Family->itemText(0), QStringLiteral("Nowhere Sans"));
    EXPECT_EQ(Size->currentText(), QStringLiteral("11"));
    EXPECT_TRUE(bold_button()->isChecked());

    refresh_at(10, 16);  // " plain": one family, two sizes
    EXPECT_EQ(Family->currentText(), QStringLiteral("DejaVu Sans"));
    EXPECT_TRUE(Size->currentText().isEmpty());
    EXPECT_FALSE(bold_button()->isChecked());

    refresh_at(0, 10);  // two families
    EXPECT_EQ(Family->currentIndex(), -1);

    refresh_at(16, 17);  // only the paragraph break: the caret's own format
    EXPECT_EQ(Size->currentText(), QStringLiteral("14"));
    EXPECT_EQ(document()->availableUndoSteps(), 0);  // a refresh never applies anything
}

// A size with a fraction (a cover title refitted to 28.33 pt, a pasted 10.333 pt run) shows
// to one place, whole in the box: never its tail (".3") nor "10.3333".
TEST_F(FontControlsTest, ASizeWithAFractionShowsWholeInTheBox) {
    // Measured in the program's own look: its padding and drop-down take their room.
    const ProgramLook Look;
    make_screen();
    QTextCursor Cursor(document());
    Cursor.movePosition(QTextCursor::End);
    Cursor.insertText(QStringLiteral(" small"), sized(10.3333));
    Cursor.insertText(QStringLiteral(" big"), sized(88.85));
    const int End = Cursor.position();
    QLineEdit* Edit = size_box()->lineEdit();
    const struct {
        int Position;
        const char* Shown;
    } Cases[] = {{End - 6, "10.3"}, {End - 2, "88.8"}, {2, "13"}};
    for (const auto& Case : Cases) {
        refresh_at(Case.Position);
        EXPECT_EQ(size_box()->currentText(), QString::fromLatin1(Case.Shown));
        // QLineEdit keeps 2 px of its own on either side of the text.
        EXPECT_LE(Edit->fontMetrics().horizontalAdvance(Edit->text()),
                  Edit->contentsRect().width() - Edit->textMargins().left() - Edit->textMargins().right() - 4)
            << Case.Shown;
    }
}

// The faces the themes print in show whole in the family box, in the program's own look.
TEST_F(FontControlsTest, EveryThemesFaceShowsWholeInTheFamilyBox) {
    const ProgramLook Look;
    make_screen();
    auto* Family = qobject_cast<ElidedComboBox*>(family_box());
    ASSERT_NE(Family, nullptr);
    for (const auto& [Name, Theme] : THEMES) {
        for (const QString& Face : {Theme.HeaderFontFamily, Theme.BodyFontFamily}) {
            const int Row = Family->findText(Face, Qt::MatchFixedString);
            if (Row < 0) {
                continue;  // not installed here: shown by its name when met
            }
            Family->setCurrentIndex(Row);
            EXPECT_EQ(Family->shown_text(), Family->currentText()) << Name.toStdString();
        }
    }
}

TEST_F(FontControlsTest, ADozenCaretMovesGiveOneRefreshAfterTheLast) {
    make_screen();
    QApplication::processEvents();
    QSignalSpy Refreshes(ProposalMakerProbe::format_state_timer(*_screen), &QTimer::timeout);
    for (int Position = 0; Position < 12; ++Position) {
        place(Position);
        QApplication::processEvents();
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return Refreshes.count() > 0; }, 2000));
    QTest::qWait(150);
    EXPECT_EQ(Refreshes.count(), 1);
    EXPECT_EQ(family_box()->currentText(), QStringLiteral("DejaVu Sans"));  // caret after "Case "
}

TEST_F(FontControlsTest, TypedSizes) {
    ProposalMakerScreen* Maker = make_screen();
    QComboBox* Size = size_box();
    maker_editor(Maker)->setHtml(QStringLiteral("<h1>Aims</h1><p>body text</p>"));
    set_default_font();
    document()->clearUndoRedoStacks();
    const int Body = document()->findBlockByNumber(1).position();

    // A heading carries a relative size step; given 14 pt it is exactly 14 pt.
    refresh_at(0, 4);
    EXPECT_EQ(Size->currentText(), QStringLiteral("24"));
    enter_size(QStringLiteral("14"));
    EXPECT_FALSE(format_at(1).hasProperty(QTextFormat::FontSizeAdjustment));
    EXPECT_DOUBLE_EQ(format_at(1).fontPointSize(), 14.0);
    settle();
    EXPECT_EQ(Size->currentText(), QStringLiteral("14"));
    QTextCursor(document()).insertText(QStringLiteral("x"), sized(14));  // a plain 14 pt reference
    EXPECT_DOUBLE_EQ(drawn_pixel_size(document(), 2), drawn_pixel_size(document(), 0));
    document()->undo();
    EXPECT_EQ(document()->availableUndoSteps(), 1);  // the size, one step

    // The size already shown, written another way: nothing changes, focus goes back.
    refresh_at(Body + 2);
    ASSERT_EQ(Size->currentText(), QStringLiteral("12"));
    enter_size(QStringLiteral("12.0"));
    EXPECT_EQ(document()->availableUndoSteps(), 1);
    EXPECT_EQ(Maker->focusWidget(), maker_editor(Maker));

    // A size out of range changes nothing; the refresh puts the caret's size back. (The
    // box's validator holds back Return on such text; the box is made to report it as a
    // choice from the list would.)
    Size->setEditText(QStringLiteral("5"));
    emit Size->activated(Size->currentIndex());
    EXPECT_EQ(document()->availableUndoSteps(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Size->currentText() == QStringLiteral("12"); }, 2000));

    // No selection: the word under the caret and the text typed next; one undo restores.
    refresh_at(Body + 2);
    choose_size(QStringLiteral("18"));
    EXPECT_DOUBLE_EQ(format_at(Body).fontPointSize(), 18.0);
    EXPECT_DOUBLE_EQ(format_at(Body + 3).fontPointSize(), 18.0);
    EXPECT_NE(format_at(Body + 6).fontPointSize(), 18.0);  // "text" is another word
    maker_editor(Maker)->insertPlainText(QStringLiteral("Z"));
    EXPECT_DOUBLE_EQ(format_at(Body + 2).fontPointSize(), 18.0);
    document()->undo();
    document()->undo();
    EXPECT_NE(format_at(Body).fontPointSize(), 18.0);
    EXPECT_EQ(document()->findBlockByNumber(1).text(), QStringLiteral("body text"));
}

TEST_F(FontControlsTest, ChoicesApplyToTheSelectionUnlessReadOnly) {
    ProposalMakerScreen* Maker = make_screen();
    // Mixed sizes, "12" chosen from the list: the whole selection becomes 12 pt.
    place(0, 16);
    choose_size(QStringLiteral("12"));
    for (const int Position : {0, 6, 11}) {
        EXPECT_DOUBLE_EQ(format_at(Position).fontPointSize(), 12.0) << Position;
    }
    EXPECT_TRUE(format_at(6).fontWeight() >= QFont::Bold);  // the rest of each format stays
    EXPECT_DOUBLE_EQ(format_at(17).fontPointSize(), 14.0);

    // A family chosen for the selection, even the one already shown.
    QComboBox* Family = family_box();
    const int Serif = Family->findText(QStringLiteral("DejaVu Serif"));
    ASSERT_GE(Serif, 0);
    place(17, 23);
    Family->setFocus();  // a choice from its list leaves the focus on the box
    emit Family->activated(Serif);
    EXPECT_EQ(format_at(20).fontFamilies().toStringList(), QStringList{QStringLiteral("DejaVu Serif")});
    EXPECT_EQ(Maker->focusWidget(), maker_editor(Maker));

    // Read-only, as during a rewrite of the selection: nothing changes.
    const QString Before = document()->toHtml();
    const int Steps = document()->availableUndoSteps();
    maker_editor(Maker)->setReadOnly(true);
    place(0, 5);
    emit Family->activated(Serif);
    enter_size(QStringLiteral("30"));
    choose_size(QStringLiteral("8"));
    EXPECT_EQ(document()->toHtml(), Before);
    EXPECT_EQ(document()->availableUndoSteps(), Steps);
}

// The family list opened and closed without a choice: the keys go to the page again, so
// typing and Ctrl+Z act on the text.
TEST_F(FontControlsTest, ClosingTheFamilyListGivesTheKeysBackToThePage) {
    ProposalMakerScreen* Maker = make_screen();
    place(0);
    QComboBox* Family = family_box();
    Family->setFocus(Qt::MouseFocusReason);
    Family->showPopup();
    ASSERT_TRUE(QTest::qWaitFor([Family] { return Family->view()->window()->isVisible(); }));
    Family->hidePopup();
    EXPECT_TRUE(QTest::qWaitFor([Maker] { return Maker->focusWidget() == maker_editor(Maker); }));
}
