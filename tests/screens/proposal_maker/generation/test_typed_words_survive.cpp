// The writer's words are never taken by a reply of the model: on every road that writes with
// the model (Generate of one section, a batch of sections, a selection rewrite, AI Polish
// All), at every moment that road can be in (a section waiting its turn, its request out,
// its reply streaming in, the reply landed), words typed into the road's target and into
// another section are all in the editor and in the store once the road has finished, and
// the writer is told where the model's text went.
#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <functional>
#include <memory>

#include "platform/config.h"
#include "platform/thread_keeper.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/generation/generation_queue.h"
#include "screens/proposal_maker/generation/kept_draft_notice.h"
#include "screens/proposal_maker/generation/streaming_draft_preview.h"
#include "screens/proposal_maker/screen.h"
#include "services/ai/ai_text_provider.h"
#include "services/document/proposal_sections.h"
#include "storage/repositories/ngo_profile_repository.h"
#include "storage/repositories/proposal_repository.h"
#include "tests/support/ai_provider_fixture.h"
#include "tests/support/maker_screen.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/proposal_maker_probe.h"
#include "tests/support/sections_panel_probe.h"

namespace {

enum class Road { GENERATE, BATCH, SELECTION_REWRITE, POLISH_ALL };
enum class Moment { QUEUED, REQUEST_OUT, REPLY_STREAMING, LANDED };

const char* name_of(Road Each) {
    switch (Each) {
        case Road::GENERATE:
            return "Generate";
        case Road::BATCH:
            return "batch";
        case Road::SELECTION_REWRITE:
            return "selection rewrite";
        case Road::POLISH_ALL:
            return "AI Polish All";
    }
    return "";
}

const char* name_of(Moment Each) {
    switch (Each) {
        case Moment::QUEUED:
            return "queued";
        case Moment::REQUEST_OUT:
            return "request out";
        case Moment::REPLY_STREAMING:
            return "reply streaming";
        case Moment::LANDED:
            return "landed";
    }
    return "";
}

// A proposal as an NGO writes one: a summary and a problem statement still empty, and a
// methodology the writer already wrote.
const QString PASSAGE = QStringLiteral("Our nurses visit mothers in the hill villages every week.");
const QString PROPOSAL_HTML = QStringLiteral(
                                  "<h1>Executive Summary</h1><p></p><h1>Problem Statement</h1><p></p>"
                                  "<h1>Methodology</h1><p>%1 They weigh each newborn and talk with the mother about "
                                  "feeding.</p>")
                                  .arg(PASSAGE);

// A draft long enough that no request for more follows it, in whole sentences of the kind a
// model writes for a maternal health project.
QString model_draft(const QString& Topic) {
    const QStringList Sentences{
        "Mothers in the hill villages walk for hours to reach the nearest clinic.",
        "Many give birth at home without a trained attendant nearby.",
        "Our community health workers are chosen by the village assemblies themselves.",
        "Each worker keeps a register of every pregnancy in her hamlet.",
        "Visits begin in the third month and continue until the child is one year old.",
        "Workers check blood pressure, weight and the signs of danger that need a doctor.",
        "When a mother needs care, the worker arranges the transport and goes with her.",
        "The district hospital has agreed to receive referred mothers without delay.",
        "Monthly meetings bring the workers together to share what they have learned.",
        "A nurse supervisor visits each worker in the field at least once a month.",
        "Records are reviewed with the village health committee every quarter.",
        "Fathers and grandmothers are invited to sessions on nutrition and rest.",
        "Local songs and drawings carry the messages to families who cannot read.",
        "The project buys scales, thermometers and delivery kits for every worker.",
        "Workers receive a small stipend so that the visits do not cost their families.",
        "Clinic staff learn to welcome mothers who arrive late in labour.",
        "Every death or near miss is discussed openly so that the next can be prevented.",
        "Over time the committees will take on the supervision themselves.",
        "The local government has promised to absorb the stipends into its budget.",
        "In this way the care outlasts the grant and belongs to the villages.",
    };
    return Topic + QStringLiteral(": ") + Sentences.join(QLatin1Char(' '));
}

class TypedWordsTest : public AiProviderTest {
protected:
    void SetUp() override {
        AiProviderTest::SetUp();
        NGOProfile Profile = sample_ngo_profile();
        Profile.OrganizationId = DEFAULT_ORGANIZATION_ID;
        Profile.AIPreferences.MinWords = 60;
        NGOProfileRepository().save(Profile);
    }

    void TearDown() override {
        Server.release_held();
        close_maker_screen(_screen);
        EXPECT_TRUE(wait_until([] { return kept_thread_count() == 0; }, 30000));
        AiProviderTest::TearDown();
    }

    void open_proposal() {
        Proposal Record;
        Record.Title = QStringLiteral("Safe births in the hills");
        Record.ContentHtml = PROPOSAL_HTML;
        _id = ProposalRepository().save(Record);
        _screen = std::make_unique<ProposalMakerScreen>();
        const QString Tag = manager().model_tag();
        ProposalMakerProbe::set_generation_provider(*_screen,
                                                    [Tag] { return std::make_unique<QwenTextProvider>(Tag); });
        ProposalMakerProbe::set_selection_provider(*_screen, [Tag] { return std::make_unique<QwenTextProvider>(Tag); });
        ProposalMakerProbe::set_model_in_use(*_screen, true);
        _screen->resize(1280, 800);
        _screen->show();
        ASSERT_TRUE(_screen->open_saved_proposal(static_cast<int>(_id)));
    }

    ProposalEditor& editor() const { return *maker_editor(_screen.get()); }
    SectionsPanel& panel() const { return *maker_sections_panel(_screen.get()); }

    // Puts the caret at the end of the last paragraph of the section and types Words there,
    // a new paragraph when the section had text.
    void type_into(const QString& SectionName, const QString& Words) {
        const QList<SectionStatus> Sections = detect_sections(*editor().document());
        const std::optional<std::pair<int, int>> Range =
            section_range(*editor().document(), *find_status(Sections, SectionName), Sections);
        ASSERT_TRUE(Range.has_value()) << SectionName.toStdString();
        QTextCursor Caret(editor().document());
        Caret.setPosition(std::max(Range->first, Range->second - 1));
        Caret.movePosition(QTextCursor::EndOfBlock);
        editor().setTextCursor(Caret);
        if (!Caret.block().text().trimmed().isEmpty() && Caret.block().position() != Range->first) {
            QTest::keyClicks(&editor(), QStringLiteral(" "));
        }
        QTest::keyClicks(&editor(), Words);
    }

    void select_passage() {
        const int Start = static_cast<int>(editor().toPlainText().indexOf(PASSAGE));
        ASSERT_GE(Start, 0);
        QTextCursor Selection(editor().document());
        Selection.setPosition(Start);
        Selection.setPosition(Start + static_cast<int>(PASSAGE.size()), QTextCursor::KeepAnchor);
        editor().setTextCursor(Selection);
    }

    // Selects the checklist rows of Names, as the writer does, and clicks Generate.
    void generate(const QStringList& Names) {
        QListWidget* List = SectionsPanelProbe::list_widget(panel());
        List->clearSelection();
        for (int Row = 0; Row < List->count(); ++Row) {
            QListWidgetItem* Item = List->item(Row);
            Item->setSelected(Names.contains(Item->data(SECTION_NAME_ROLE).toString()));
        }
        ASSERT_EQ(SectionsPanelProbe::selected_generatable_names(panel()).size(), Names.size());
        QTest::mouseClick(SectionsPanelProbe::generate_button(panel()), Qt::LeftButton);
    }

    bool is_batch_running() const {
        const QPointer<GenerationQueueController>& Queue = ProposalMakerProbe::generation_queue(*_screen);
        return (Queue && Queue->is_running()) || SectionsPanelProbe::is_generating(panel());
    }

    // The chat requests that draft (not the model's load or unload), so far.
    int drafting_requests() const {
        int Count = 0;
        for (const JsonValue& Body : chat_bodies()) {
            Count += Body.value(QStringLiteral("messages")).size() > 0 ? 1 : 0;
        }
        return Count;
    }

    // The reply the held request gets at this moment: held before anything is sent, or
    // held after the first words have streamed in.
    static ModelServerStub::Reply held_reply(Moment When, const QString& Text) {
        const QStringList Words = Text.split(QLatin1Char(' '));
        QStringList Pieces;
        for (const QString& Word : Words) {
            Pieces.append(Word + QLatin1Char(' '));
        }
        ModelServerStub::Reply Reply = ModelServerStub::streamed_chat(Pieces);
        Reply.IsHeld = When == Moment::REQUEST_OUT || When == Moment::REPLY_STREAMING;
        Reply.HeldBeforeLine = When == Moment::REPLY_STREAMING ? 6 : 0;
        return Reply;
    }

    const KeptDraftNotice* notice() const { return _screen->findChild<KeptDraftNotice*>(); }
    bool is_kept_aside(const QString& SectionName) const {
        const KeptDraftNotice* Notice = notice();
        return Notice != nullptr && std::ranges::any_of(Notice->drafts(), [&SectionName](const KeptDraft& Draft) {
                   return Draft.SectionName == SectionName;
               });
    }
    QString message() const { return maker_widget<QLabel>(_screen.get(), "ProposalAiActionLabel")->text(); }
    QString stored_html() const { return ProposalRepository().get_by_id(_id)->ContentHtml; }

    std::unique_ptr<ProposalMakerScreen> _screen;
    qint64 _id = 0;
};

struct Row {
    Road Way;
    Moment When;
};

}  // namespace

TEST_F(TypedWordsTest, EveryTypedWordSurvivesEveryRoadAtEveryMoment) {
    // The moments each road has; the ones it cannot be in are left out. A single Generate
    // waits its turn behind the model's warm-up; a selection rewrite has nothing queued; AI Polish All
    // asks no model, so it can only meet a Generate whose request is out, or follow one.
    const Row Rows[] = {
        {Road::GENERATE, Moment::QUEUED},
        {Road::GENERATE, Moment::REQUEST_OUT},
        {Road::GENERATE, Moment::REPLY_STREAMING},
        {Road::GENERATE, Moment::LANDED},
        {Road::BATCH, Moment::QUEUED},
        {Road::BATCH, Moment::REQUEST_OUT},
        {Road::BATCH, Moment::REPLY_STREAMING},
        {Road::BATCH, Moment::LANDED},
        {Road::SELECTION_REWRITE, Moment::REQUEST_OUT},
        {Road::SELECTION_REWRITE, Moment::REPLY_STREAMING},
        {Road::SELECTION_REWRITE, Moment::LANDED},
        {Road::POLISH_ALL, Moment::REQUEST_OUT},
        {Road::POLISH_ALL, Moment::LANDED},
    };
    int Number = 0;
    for (const Row& Each : Rows) {
        ++Number;
        SCOPED_TRACE(std::string(name_of(Each.Way)) + ", " + name_of(Each.When));
        open_proposal();
        const QString Target = QStringLiteral("Typed into the target, row %1 of the table").arg(Number);
        const QString Other = QStringLiteral("Typed elsewhere, row %1 of the table").arg(Number);
        QString TargetSection;
        QString OtherSection;
        const QString Draft = model_draft(QStringLiteral("Draft %1").arg(Number));
        const int Before = drafting_requests();

        // Starts the road and brings it to the moment.
        switch (Each.Way) {
            case Road::GENERATE:
            case Road::POLISH_ALL: {
                TargetSection = QStringLiteral("Executive Summary");
                OtherSection = QStringLiteral("Methodology");
                if (Each.When == Moment::QUEUED) {
                    // The model's load is held: the section has not been asked for yet.
                    ModelServerStub::Reply Load = ModelServerStub::chat(QString());
                    Load.IsHeld = true;
                    const int Calls = Server.count("POST", "/api/chat");
                    Server.queue_replies("POST", "/api/chat", {Load, ModelServerStub::chat(Draft)});
                    generate({TargetSection});
                    ASSERT_TRUE(wait_until([&] { return Server.count("POST", "/api/chat") > Calls; }, 30000));
                    ASSERT_EQ(drafting_requests(), Before);
                    break;
                }
                Server.queue_replies("POST", "/api/chat",
                                     {ModelServerStub::chat(QString()), held_reply(Each.When, Draft)});
                generate({TargetSection});
                ASSERT_TRUE(wait_until([&] { return drafting_requests() > Before; }, 30000));
                if (Each.When == Moment::REPLY_STREAMING) {
                    ASSERT_TRUE(wait_until(
                        [&] {
                            auto* Preview = editor().viewport()->findChild<StreamingDraftPreview*>();
                            return Preview != nullptr && Preview->shown_text().contains(QStringLiteral("Mothers"));
                        },
                        30000));
                }
                if (Each.When == Moment::LANDED) {
                    ASSERT_TRUE(wait_until([&] { return !is_batch_running(); }, 30000));
                }
                break;
            }
            case Road::BATCH: {
                // The problem statement is written first (the summary comes after the sections
                // it sums up); the summary is the target.
                TargetSection = QStringLiteral("Executive Summary");
                OtherSection = QStringLiteral("Methodology");
                const ModelServerStub::Reply First = Each.When == Moment::QUEUED
                                                         ? held_reply(Moment::REQUEST_OUT, model_draft("Problem"))
                                                         : ModelServerStub::chat(model_draft("Problem"));
                QList<ModelServerStub::Reply> Replies{ModelServerStub::chat(QString()), First};
                if (Each.When != Moment::QUEUED) {
                    Replies.append(held_reply(Each.When, Draft));
                }
                Server.queue_replies("POST", "/api/chat", Replies);
                generate({QStringLiteral("Problem Statement"), TargetSection});
                const int Wanted = Before + (Each.When == Moment::QUEUED ? 1 : 2);
                ASSERT_TRUE(wait_until([&] { return drafting_requests() >= Wanted; }, 30000));
                // The target waits its turn, or is the one being written.
                const QString Status = panel().generation_status_label()->text();
                ASSERT_TRUE(Each.When == Moment::LANDED ||
                            Status.contains(Each.When == Moment::QUEUED ? QStringLiteral("\"Problem Statement\"")
                                                                        : QStringLiteral("\"Executive Summary\"")))
                    << Status.toStdString();
                if (Each.When == Moment::REPLY_STREAMING) {
                    ASSERT_TRUE(wait_until(
                        [&] {
                            auto* Preview = editor().viewport()->findChild<StreamingDraftPreview*>();
                            return Preview != nullptr && Preview->section_name() == TargetSection &&
                                   Preview->shown_text().contains(QStringLiteral("Mothers"));
                        },
                        30000));
                }
                if (Each.When == Moment::LANDED) {
                    ASSERT_TRUE(wait_until([&] { return !is_batch_running(); }, 30000));
                }
                break;
            }
            case Road::SELECTION_REWRITE: {
                TargetSection = QStringLiteral("Methodology");
                OtherSection = QStringLiteral("Executive Summary");
                const QString Rewritten =
                    QStringLiteral("Every week our nurses visit the mothers of the hill villages.");
                Server.queue_replies("POST", "/api/chat", {held_reply(Each.When, Rewritten)});
                select_passage();
                emit editor().SelectionActionRequested(QStringLiteral("rewrite"));
                ASSERT_TRUE(wait_until([&] { return drafting_requests() > Before; }, 30000));
                if (Each.When == Moment::LANDED) {
                    ASSERT_TRUE(wait_until([&] { return editor().toPlainText().contains(Rewritten); }, 30000));
                }
                break;
            }
        }

        // The writer types into the target and into another section.
        if (Each.Way == Road::SELECTION_REWRITE && Each.When != Moment::LANDED) {
            // Into the very passage that is being rewritten.
            const int At = static_cast<int>(editor().toPlainText().indexOf(QStringLiteral("nurses")));
            QTextCursor Caret(editor().document());
            Caret.setPosition(At);
            editor().setTextCursor(Caret);
            QTest::keyClicks(&editor(), Target + QLatin1Char(' '));
        } else {
            type_into(TargetSection, Target);
        }
        type_into(OtherSection, Other);
        if (Each.Way == Road::POLISH_ALL) {
            QTest::mouseClick(maker_widget(_screen.get(), "RibbonAiPolishAll"), Qt::LeftButton);
        }

        // The road finishes.
        Server.release_held();
        if (Each.Way == Road::SELECTION_REWRITE) {
            const QPointer<QThread> Worker = ProposalMakerProbe::selection_worker(*_screen);
            ASSERT_TRUE(wait_until([&Worker] { return Worker.isNull() || Worker->isFinished(); }, 30000));
            QCoreApplication::processEvents();
        }
        ASSERT_TRUE(wait_until([&] { return !is_batch_running(); }, 30000));
        if (Each.Way == Road::POLISH_ALL && Each.When == Moment::LANDED) {
            QTest::mouseClick(maker_widget(_screen.get(), "RibbonAiPolishAll"), Qt::LeftButton);
        }

        // Every typed word is in the editor and in the store.
        const QString Page = editor().toPlainText();
        EXPECT_TRUE(Page.contains(Target)) << Page.toStdString();
        EXPECT_TRUE(Page.contains(Other)) << Page.toStdString();
        EXPECT_TRUE(wait_until([&] { return stored_html().contains(Target) && stored_html().contains(Other); }, 15000))
            << stored_html().toStdString();

        // The writer was told where the model's text went.
        const QString Toasts = maker_toast_texts(_screen.get()).join(QLatin1Char('\n'));
        switch (Each.Way) {
            case Road::GENERATE:
            case Road::BATCH:
                if (Each.When == Moment::LANDED) {
                    EXPECT_TRUE(Page.contains(QStringLiteral("Mothers in the hill villages"))) << Page.toStdString();
                } else {
                    // Their words stay in the section; the draft waits above the page.
                    EXPECT_TRUE(is_kept_aside(TargetSection));
                    EXPECT_FALSE(Page.contains(Draft.left(40))) << Page.toStdString();
                }
                break;
            case Road::SELECTION_REWRITE:
                if (Each.When == Moment::LANDED) {
                    EXPECT_TRUE(message().startsWith(QStringLiteral("Rewrite applied"))) << message().toStdString();
                } else {
                    EXPECT_TRUE(message().contains(QStringLiteral("your text was kept"))) << message().toStdString();
                    EXPECT_TRUE(is_kept_aside(TargetSection));
                }
                break;
            case Road::POLISH_ALL:
                if (Each.When == Moment::REQUEST_OUT) {
                    EXPECT_TRUE(
                        Toasts.contains(QStringLiteral("Wait for \u26A1 Generate to finish, then run AI "
                                                       "Polish All.")))
                        << Toasts.toStdString();
                    EXPECT_TRUE(is_kept_aside(TargetSection));
                }
                break;
        }
        close_maker_screen(_screen);
        ASSERT_TRUE(wait_until([] { return kept_thread_count() == 0; }, 30000));
    }
}

// AI drafting switched off in Settings while a selection action waits for the model: its
// request is given up, the passage stays as the writer left it, the late reply never lands
// and the writer is told.
TEST_F(TypedWordsTest, SwitchingAiOffStopsASelectionActionInFlight) {
    for (const QString& Action : {QStringLiteral("rewrite"), QStringLiteral("expand")}) {
        AppConfig Config = AppConfig::load();
        Config.use_slm = true;
        Config.save();
        open_proposal();
        const int HangUpsBefore = Server.hang_ups();
        const int Before = drafting_requests();
        const QString Late = QStringLiteral("Every week our nurses visit the mothers of the hill villages.");
        Server.queue_replies("POST", "/api/chat", {held_reply(Moment::REQUEST_OUT, Late)});
        const QString PageBefore = editor().toPlainText();
        select_passage();
        emit editor().SelectionActionRequested(Action);
        ASSERT_TRUE(wait_until([&] { return drafting_requests() > Before; }, 30000)) << Action.toStdString();

        Config.use_slm = false;
        Config.save();
        EXPECT_TRUE(wait_until([&] { return Server.hang_ups() > HangUpsBefore; }, 30000)) << Action.toStdString();
        Server.release_held();
        const QPointer<QThread> Worker = ProposalMakerProbe::selection_worker(*_screen);
        ASSERT_TRUE(wait_until([&Worker] { return Worker.isNull() || Worker->isFinished(); }, 30000));
        QCoreApplication::processEvents();
        EXPECT_EQ(editor().toPlainText(), PageBefore) << Action.toStdString();
        EXPECT_TRUE(message().contains(QStringLiteral("switched off"))) << message().toStdString();
        EXPECT_FALSE(is_kept_aside(QStringLiteral("Methodology"))) << Action.toStdString();
        close_maker_screen(_screen);
        ASSERT_TRUE(wait_until([] { return kept_thread_count() == 0; }, 30000));
    }
}
