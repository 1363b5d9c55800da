// Where a jump to a section leaves the view: its heading at the top of the window, whether
// the section lies below or above what shows.
#include <gtest/gtest.h>
#include <QApplication>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include "screens/proposal_maker/editor/editor_view.h"
#include "screens/proposal_maker/panel/panel_pages.h"
#include "screens/proposal_maker/screen.h"
#include "tests/support/maker_screen.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/proposal_maker_probe.h"
#include "tests/support/proposal_maker_screen_test.h"

namespace {

class SectionJumpView : public ProposalMakerScreenTest {};

}  // namespace

TEST_F(SectionJumpView, AJumpPutsTheSectionsHeadingAtTheTopOfTheView) {
    QString Html = QStringLiteral("<h1>1. Executive Summary</h1>");
    const QString Paragraph = QStringLiteral(
        "<p>The water committees of the twelve villages met each month to plan the repairs of the "
        "handpumps, to agree the caretakers' duties and to read out the quarterly water tests.</p>");
    for (int Each = 0; Each < 40; ++Each) {
        Html += Paragraph;
    }
    Html += QStringLiteral("<h1>2. Objectives</h1><p>Goals text.</p>");
    for (int Each = 0; Each < 40; ++Each) {
        Html += Paragraph;
    }
    Html += QStringLiteral("<h1>3. Sustainability</h1><p>Kept going.</p>");
    for (int Each = 0; Each < 40; ++Each) {
        Html += Paragraph;
    }
    open_stored_proposal(Html);
    _screen->resize(1280, 800);
    _screen->show();
    QApplication::setActiveWindow(_screen.get());
    EditorView& View = ProposalMakerProbe::view(*_screen);
    ASSERT_TRUE(QTest::qWaitFor([&] { return View.is_page_count_settled(); }, 10000));
    QTextEdit* Editor = maker_text_view(_screen.get());
    SectionsPanel* Panel = maker_sections_panel(_screen.get());
    const auto heading_top = [&](const QString& Text) {
        for (QTextBlock Each = Editor->document()->begin(); Each.isValid(); Each = Each.next()) {
            if (Each.text() == Text) {
                return View.caret_rect(QTextCursor(Each)).top();
            }
        }
        return -1;
    };
    // Down to a later section, then back up to an earlier one.
    for (const auto& [Name, Heading] :
         {std::pair{QStringLiteral("Sustainability"), QStringLiteral("3. Sustainability")},
          std::pair{QStringLiteral("Objectives"), QStringLiteral("2. Objectives")}}) {
        emit Panel->SectionCheckboxClicked(Name);
        QApplication::processEvents();
        const int Top = heading_top(Heading);
        EXPECT_GE(Top, 0) << Name.toStdString();
        EXPECT_LT(Top, Editor->viewport()->height() / 4) << Name.toStdString() << " heading at " << Top;
    }
}

// A section with nothing under its heading yet: the jump leaves the caret at the end of that
// heading, never in the next section's heading, so what is typed goes to the section chosen.
TEST_F(SectionJumpView, AJumpToAnEmptySectionLeavesTheCaretOnItsOwnHeading) {
    open_stored_proposal(
        QStringLiteral("<h1>1. Executive Summary</h1><p>Summary text.</p>"
                       "<h1>2. Objectives</h1><h1>3. Sustainability</h1><p>Kept going.</p>"));
    _screen->show();
    QTextEdit* Editor = maker_text_view(_screen.get());
    emit maker_sections_panel(_screen.get())->SectionCheckboxClicked(QStringLiteral("Objectives"));
    QApplication::processEvents();
    EXPECT_EQ(Editor->textCursor().block().text(), QStringLiteral("2. Objectives"));
    EXPECT_TRUE(Editor->textCursor().atBlockEnd());
}
