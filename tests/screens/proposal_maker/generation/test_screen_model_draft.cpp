// What the writer sees of a model's draft: its words while it streams in, under its heading
// and counted on the status line, and its figures to confirm, marked and counted.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLocale>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include "platform/config.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/editor/editor_view.h"
#include "screens/proposal_maker/generation/streaming_draft_preview.h"
#include "screens/proposal_maker/panel/panel_pages.h"
#include "services/document/proposal_text_format.h"
#include "tests/support/maker_model_screen_test.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/proposal_maker_probe.h"
#include "tests/support/sections_panel_probe.h"

namespace {

using MakerDraftOnThePageTest = MakerModelScreenTest;

}  // namespace

TEST_F(MakerDraftOnThePageTest, WhileADraftStreamsInItTakesRoomUnderItsHeadingAndTheStatusLineCountsItsWords) {
    QStringList Pieces{QStringLiteral("Sure! Here is the Executive Summary:\n\n")};
    for (int Index = 0; Index < 40; ++Index) {
        Pieces.append(QStringLiteral("Girls in **Pune** finish school. "));
    }
    // The stream stops half-way until the test lets it go on: everything below is seen
    // while the draft is still coming in.
    ModelServerStub::Reply Streamed = ModelServerStub::streamed_chat(Pieces, "stop", 5);
    Streamed.IsHeld = true;
    Streamed.HeldBeforeLine = 21;
    // The first chat is the model's warm-up.
    Server.queue_replies("POST", "/api/chat", {ModelServerStub::chat(QStringLiteral("Hi.")), Streamed});
    const qint64 Id = store_proposal(
        QStringLiteral("<h1>Executive Summary</h1><p></p>"
                       "<h1>Problem Statement</h1>"
                       "<p>In the Mulshi block of Pune district, 38 of 112 girls who finished class 8 in 2023 did not "
                       "enrol in class 9.</p>"
                       "<p>Most of them live more than 6 km from the nearest secondary school.</p>"));
    checked_screen();
    SectionsPanel* Panel = generate_executive_summary(Id);
    QTextEdit* Editor = maker_text_view(_screen.get());
    EditorView& View = ProposalMakerProbe::view(*_screen);
    const QString PageBefore = Editor->document()->toPlainText();
    auto* Preview = Editor->viewport()->findChild<StreamingDraftPreview*>();
    ASSERT_TRUE(wait_until(
        [&] {
            Preview = Editor->viewport()->findChild<StreamingDraftPreview*>();
            return Preview != nullptr && Preview->shown_text().count(QStringLiteral("finish school")) == 20;
        },
        30000))
        << (Preview == nullptr ? std::string("no card") : Preview->shown_text().toStdString());
    ASSERT_TRUE(wait_until(
        [Panel] { return Panel->generation_status_label()->text().contains(QStringLiteral(" words so far")); }, 30000))
        << Panel->generation_status_label()->text().toStdString();
    EXPECT_TRUE(Panel->generation_status_label()->text().startsWith(
        QStringLiteral("Generating 1 of 1 \u00B7 \"Executive Summary\" \u00B7 ")));
    EXPECT_TRUE(SectionsPanelProbe::is_generating(*Panel)) << "the stream is still open";
    EXPECT_TRUE(Preview->isVisible());
    EXPECT_EQ(Preview->section_name(), QStringLiteral("Executive Summary"));
    EXPECT_TRUE(Preview->shown_text().startsWith(QStringLiteral("Girls in Pune finish school.")))
        << Preview->shown_text().toStdString();
    EXPECT_EQ(Editor->document()->toPlainText(), PageBefore) << "nothing unchecked reaches the page";
    QTextDocument* Document = Editor->document();
    EXPECT_GE(Preview->geometry().top(), View.caret_rect(QTextCursor(Document->firstBlock())).bottom());
    // The card takes room in the page: every line below the heading is pushed below it,
    // none lies under it.
    const QRect Card = Preview->geometry();
    for (QTextBlock Block = Document->firstBlock().next(); Block.isValid(); Block = Block.next()) {
        QTextCursor Start(Block);
        const QRect Line = View.caret_rect(Start);
        EXPECT_GE(Line.top(), Card.bottom()) << Block.blockNumber() << ": " << Block.text().toStdString();
    }
    // Wherever the writer clicks, on the card, beside it or under it, the caret lands on a
    // line they can see; a click on the card puts it in the page where the card stands: on
    // the heading above it or the line below it.
    QWidget* Viewport = Editor->viewport();
    const QPoint Points[] = {Card.center(), Card.topLeft() + QPoint(2, 2), QPoint(Card.center().x(), Card.bottom() - 1),
                             QPoint(std::max(Card.left() - 3, 0), Card.center().y()),
                             QPoint(Card.center().x(), Card.bottom() + 4)};
    for (const QPoint& Point : Points) {
        Editor->setTextCursor(QTextCursor(Document));
        QWidget* Target = Viewport->childAt(Point);
        Target = Target == nullptr ? Viewport : Target;
        QTest::mouseClick(Target, Qt::LeftButton, {}, Target->mapFrom(Viewport, Point));
        const QRect Caret = View.caret_rect(Editor->textCursor());
        EXPECT_FALSE(Preview->geometry().intersects(Caret))
            << Point.x() << "," << Point.y() << " caret at " << Editor->textCursor().position();
        if (Card.contains(Point)) {
            const QTextBlock Clicked = Editor->textCursor().block();
            EXPECT_TRUE(Clicked == Document->firstBlock() || Clicked == Document->firstBlock().next())
                << Point.x() << "," << Point.y() << " caret at " << Editor->textCursor().position();
        }
    }
    // The writer's caret on any line: the card never covers it.
    for (QTextBlock Block = Document->firstBlock(); Block.isValid(); Block = Block.next()) {
        Editor->setTextCursor(QTextCursor(Block));
        EXPECT_FALSE(Preview->geometry().intersects(View.caret_rect(Editor->textCursor()))) << Block.blockNumber();
    }

    Server.release_held();
    EXPECT_TRUE(wait_until([Panel] { return !SectionsPanelProbe::is_generating(*Panel); }, 30000));
    EXPECT_FALSE(Preview->isVisible());
    const QString Page = Editor->document()->toPlainText();
    EXPECT_TRUE(Page.contains(QStringLiteral("finish school"))) << Page.toStdString();
    EXPECT_FALSE(Page.contains(QStringLiteral("Sure!"))) << Page.toStdString();
    EXPECT_TRUE(Page.contains(QStringLiteral("did not enrol in class 9"))) << Page.toStdString();
    // With the card gone, its room closes: the heading's next line follows it again.
    const QTextBlock Heading = Document->firstBlock();
    EXPECT_LT(View.caret_rect(QTextCursor(Heading.next())).top() - View.caret_rect(QTextCursor(Heading)).bottom(),
              Card.height());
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

// AI drafting switched off in Settings while the model drafts: the draft stops at once, its
// late reply never lands, the writer is told and the chip says the AI is off; switched on
// again, the chip follows the model once more.
TEST_F(MakerDraftOnThePageTest, SwitchingAiDraftingOffInSettingsStopsADraftAtOnce) {
    ModelServerStub::Reply Held = ModelServerStub::chat(QStringLiteral("Girls in Pune finish school every year."));
    Held.IsHeld = true;
    Server.queue_replies("POST", "/api/chat", {ModelServerStub::chat(QStringLiteral("Hi.")), Held});
    const qint64 Id = store_proposal();
    checked_screen();
    SectionsPanel* Panel = generate_executive_summary(Id);
    ASSERT_TRUE(wait_until([this] { return Server.count("POST", "/api/chat") == 2; }, 30000));
    ASSERT_TRUE(SectionsPanelProbe::is_generating(*Panel));
    const int RequestsBefore = Server.count("POST", "/api/chat");

    AppConfig Config = AppConfig::load();
    Config.use_slm = false;
    Config.save();
    EXPECT_FALSE(SectionsPanelProbe::is_generating(*Panel));
    EXPECT_EQ(chip()->accessibleName(), AI_OFF_STATUS_TEXT);
    EXPECT_TRUE(toasts().contains(QStringLiteral("AI drafting was switched off"))) << toasts().toStdString();
    // The request in flight is given up.
    EXPECT_TRUE(wait_until([this] { return Server.hang_ups() == 1; }, 30000));
    Server.release_held();
    QTextEdit* Editor = maker_text_view(_screen.get());
    QCoreApplication::processEvents();
    EXPECT_FALSE(Editor->document()->toPlainText().contains(QStringLiteral("finish school")));
    EXPECT_EQ(Server.count("POST", "/api/chat"), RequestsBefore);

    Config.use_slm = true;
    Config.save();
    EXPECT_TRUE(wait_until([this] { return chip()->accessibleName() != AI_OFF_STATUS_TEXT; }, 30000));
}
