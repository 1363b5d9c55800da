// What the writer sees of a model's draft: its words while it streams in, under its heading
// and counted on the status line, and its figures to confirm, marked and counted.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLocale>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/generation/streaming_draft_preview.h"
#include "screens/proposal_maker/panel/panel_pages.h"
#include "services/document/proposal_text_format.h"
#include "tests/support/maker_model_screen_test.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/sections_panel_probe.h"

namespace {

using MakerDraftOnThePageTest = MakerModelScreenTest;

}  // namespace

TEST_F(MakerDraftOnThePageTest, WhileADraftStreamsInItShowsUnderItsHeadingAndTheStatusLineCountsItsWords) {
    QStringList Pieces{QStringLiteral("Sure! Here is the Executive Summary:\n\n")};
    for (int Index = 0; Index < 40; ++Index) {
        Pieces.append(QStringLiteral("Girls in **Pune** finish school. "));
    }
    Server.set_reply("POST", "/api/chat", ModelServerStub::streamed_chat(Pieces, "stop", 50));
    const qint64 Id = store_proposal();
    checked_screen();
    SectionsPanel* Panel = generate_executive_summary(Id);
    ProposalEditor* Editor = maker_editor(_screen.get());
    const QString PageBefore = Editor->document()->toPlainText();
    EXPECT_TRUE(wait_until(
        [Panel] { return Panel->generation_status_label()->text().contains(QStringLiteral(" words so far")); }, 30000))
        << Panel->generation_status_label()->text().toStdString();
    EXPECT_TRUE(Panel->generation_status_label()->text().startsWith(
        QStringLiteral("Generating 1 of 1 \u00B7 \"Executive Summary\" \u00B7 ")));

    auto* Preview = Editor->viewport()->findChild<StreamingDraftPreview*>();
    ASSERT_NE(Preview, nullptr);
    ASSERT_TRUE(
        wait_until([Preview] { return Preview->shown_text().contains(QStringLiteral("finish school")); }, 30000));
    EXPECT_TRUE(Preview->isVisible());
    EXPECT_EQ(Preview->section_name(), QStringLiteral("Executive Summary"));
    EXPECT_TRUE(Preview->shown_text().startsWith(QStringLiteral("Girls in Pune finish school.")))
        << Preview->shown_text().toStdString();
    const QTextCursor Heading(Editor->document()->findBlockByNumber(0));
    EXPECT_GE(Preview->geometry().top(), Editor->caret_rect(Heading).bottom());
    EXPECT_EQ(Editor->document()->toPlainText(), PageBefore) << "nothing unchecked reaches the page";
    // A click on the card stays on the card: the caret keeps its place in the text.
    QTextCursor Caret(Editor->document());
    Editor->setTextCursor(Caret);
    for (QWidget* Part : {static_cast<QWidget*>(Preview->findChild<QLabel*>()), static_cast<QWidget*>(Preview)}) {
        ASSERT_NE(Part, nullptr);
        QTest::mouseClick(Part, Qt::LeftButton, {}, QPoint(2, 2));
        EXPECT_EQ(Editor->textCursor().position(), 0) << Part->metaObject()->className();
    }
    // The writer's caret on a line under the card: the card steps off that line.
    for (const int Block : {1, 2}) {
        const QTextCursor Below(Editor->document()->findBlockByNumber(Block));
        Editor->setTextCursor(Below);
        const QRect Line = Editor->caret_rect(Below);
        EXPECT_FALSE(Preview->isVisible() &&
                     Preview->geometry().intersects(QRect(0, Line.top(), Editor->viewport()->width(), Line.height())))
            << Block;
    }

    EXPECT_TRUE(wait_until([Panel] { return !SectionsPanelProbe::is_generating(*Panel); }, 30000));
    EXPECT_FALSE(Preview->isVisible());
    const QString Page = Editor->document()->toPlainText();
    EXPECT_TRUE(Page.contains(QStringLiteral("finish school"))) << Page.toStdString();
    EXPECT_FALSE(Page.contains(QStringLiteral("Sure!"))) << Page.toStdString();
}

// A model's draft with a figure nobody gave is placed as the model's, the figure marked to
// confirm, and the writer is told how many figures the section has to check.
TEST_F(MakerDraftOnThePageTest, AModelDraftsFiguresToConfirmAreMarkedAndCounted) {
    Server.set_reply(
        "POST", "/api/chat",
        ModelServerStub::chat(QStringLiteral("Last year we reached 4,500 families across Pune and Nashik. "
                                             "This year 40% of them will run their own water committees.")));
    const qint64 Id = store_proposal();
    checked_screen();
    SectionsPanel* Panel = generate_executive_summary(Id);
    const QString Told = QStringLiteral(
        "\u201CExecutive Summary\u201D has 2 figures to confirm: they are marked [confirm: \u2026] in red.");
    ASSERT_TRUE(wait_until([&] { return toasts().contains(Told); }, 30000)) << toasts().toStdString();
    const QString Page = maker_editor(_screen.get())->document()->toPlainText();
    EXPECT_TRUE(Page.contains(AI_BANNER_PREFIX)) << Page.toStdString();
    EXPECT_TRUE(Page.contains(QStringLiteral("[confirm: 4,500] families"))) << Page.toStdString();
    EXPECT_TRUE(Page.contains(QStringLiteral("[confirm: 40%] of them"))) << Page.toStdString();
    EXPECT_TRUE(wait_until([Panel] { return !SectionsPanelProbe::is_generating(*Panel); }, 20000));
}

// A draft far longer than a section takes is cut to its whole sentences, and the writer is
// told how long it ran and what was kept.
TEST_F(MakerDraftOnThePageTest, AnOverlongDraftIsCutAtAWholeSentenceAndTold) {
    QStringList Paragraphs;
    for (int Village = 1; Paragraphs.join(QStringLiteral("\n\n")).size() < 28000; ++Village) {
        Paragraphs.append(QStringLiteral("The health volunteers of village %1 visit every home with a newborn in "
                                         "the first week. They weigh the baby, check the cord and talk with the "
                                         "mother about feeding")
                              .arg(Village));
    }
    const QString Reply = Paragraphs.join(QStringLiteral(".\n\n")) + QLatin1Char('.');
    Server.set_reply("POST", "/api/chat", ModelServerStub::chat(Reply));
    const qint64 Id = store_proposal();
    checked_screen();
    SectionsPanel* Panel = generate_executive_summary(Id);
    const QString Told = QStringLiteral(
                             "The AI model\u2019s draft for \u201CExecutive Summary\u201D ran to %1 "
                             "characters; the section kept its whole sentences within the first 6,000.")
                             .arg(QLocale(QLocale::English).toString(static_cast<qint64>(Reply.size())));
    ASSERT_TRUE(wait_until([&] { return toasts().contains(Told); }, 30000)) << toasts().toStdString();
    EXPECT_TRUE(wait_until([Panel] { return !SectionsPanelProbe::is_generating(*Panel); }, 20000));
    const QString Page = maker_editor(_screen.get())->document()->toPlainText();
    EXPECT_TRUE(Page.contains(QStringLiteral("about feeding."))) << Page.right(200).toStdString();
    EXPECT_LT(Page.size(), 7000);
}
