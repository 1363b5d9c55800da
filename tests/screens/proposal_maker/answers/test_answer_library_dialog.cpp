// The answer library on a store in a temporary home: how it opens, its filters and count
// line, the list's items, the modes and their commands, and what reaches the store.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <array>
#include <functional>

#include "screens/proposal_maker/answers/answer_library_dialog.h"
#include "storage/repositories/answer_repository.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/pinned_clock.h"
#include "tests/support/proposal_maker_records.h"
#include "tests/support/temp_home.h"
#include "utils/sqlite_db.h"
#include "widgets/dialogs.h"

namespace {

using namespace answer_library;

const QString EXECUTIVE_SUMMARY = QStringLiteral("Executive Summary");

class AnswerLibraryTest : public TempHomeTest {
protected:
    // Stores an answer of the default organisation; UsedCount is written afterwards, as
    // uses are counted.
    qint64 store(const QString& Label, const QString& SectionKey = QString(), const QStringList& Tags = {},
                 const QString& Text = QString(), int UsedCount = 0) {
        AnswerSnippet Snippet;
        Snippet.Label = Label;
        Snippet.SectionKey = SectionKey;
        Snippet.Tags = Tags;
        Snippet.BodyHtml =
            QStringLiteral("<p>") + (Text.isEmpty() ? Label + QStringLiteral(" text.") : Text) + QStringLiteral("</p>");
        _store->save(Snippet);
        SqliteConnection(maker_db_path())
            .execute(QStringLiteral("UPDATE answer_snippets SET UsedCount=? WHERE Id=?"), {UsedCount, *Snippet.Id});
        return *Snippet.Id;
    }

    // Twelve answers: three about water (one for any section), sections "2nd phase" and
    // "m&e", tags "water" and "health".
    void store_twelve() {
        store(QStringLiteral("Water points"), QStringLiteral("2nd phase"), {QStringLiteral("water")},
              QStringLiteral("Forty water points."), 9);
        store(QStringLiteral("Water quality"), QStringLiteral("m&e"),
              {QStringLiteral("water"), QStringLiteral("health")}, QString(), 8);
        store(QStringLiteral("Mission"), QString(), {}, QStringLiteral("Clean water for every village."), 7);
        for (int Number = 1; Number <= 9; ++Number) {
            store(QStringLiteral("Answer ") + QString::number(Number), QStringLiteral("m&e"),
                  {QStringLiteral("health")}, QString(), 0);
        }
    }

    std::unique_ptr<AnswerLibraryDialog> open(bool CanInsert = true, const QString& SectionName = QString(),
                                              const QString& CreateWithHtml = QString(),
                                              std::optional<qint64> SelectSnippetId = std::nullopt) {
        return std::make_unique<AnswerLibraryDialog>(*_store, DEFAULT_ORGANIZATION_ID, nullptr, CanInsert, SectionName,
                                                     CreateWithHtml, SelectSnippetId);
    }

    static QStringList items(const QComboBox* Combo) {
        QStringList Texts;
        for (int Index = 0; Index < Combo->count(); ++Index) {
            Texts.append(Combo->itemText(Index));
        }
        return Texts;
    }
    static QStringList first_lines(const QListWidget* List) {
        QStringList Lines;
        for (int Row = 0; Row < List->count(); ++Row) {
            Lines.append(List->item(Row)->text().section(QLatin1Char('\n'), 0, 0));
        }
        return Lines;
    }
    static bool shows(const AnswerLibraryDialog& Dialog, const QWidget* Widget) { return Widget->isVisibleTo(&Dialog); }
    // "browse", "edit" or "create", as the widgets tell it.
    static QString mode(const AnswerLibraryDialog& Dialog) {
        if (!shows(Dialog, Dialog.save_button)) {
            return QStringLiteral("browse");
        }
        return Dialog.stamp_label->text().isEmpty() ? QStringLiteral("create") : QStringLiteral("edit");
    }
    static void choose(QComboBox* Combo, const QString& Text) {
        const int Index = Combo->findText(Text);
        ASSERT_GE(Index, 0) << Text.toStdString();
        Combo->setCurrentIndex(Index);
    }

    PinnedClock _clock{QDateTime(QDate(2024, 3, 1), QTime(9, 30))};
    // Made once the temporary home is in place.
    void SetUp() override {
        TempHomeTest::SetUp();
        _store.emplace();
    }

    std::optional<AnswerRepository> _store;
};

}  // namespace

// ---- Opening ------------------------------------------------------------------------------

TEST_F(AnswerLibraryTest, OpensInTheModeItsCallerAsks) {
    const qint64 Mission = store(QStringLiteral("Mission"), QString(), {}, QString(), 5);
    const qint64 Team = store(QStringLiteral("Team"), section_key_for(EXECUTIVE_SUMMARY));
    struct Case {
        const char* Name;
        QString CreateWithHtml;
        std::optional<qint64> SelectId;
        QString Mode;
        QString Title;
        QString Body;
    };
    const Case Cases[] = {
        {"nothing asked: the first answer", {}, std::nullopt, "browse", "Mission", "Mission text."},
        {"an answer to edit", {}, Team, "edit", "Team", "Team text."},
        {"an answer deleted meanwhile", {}, 999, "browse", "Mission", "Mission text."},
        {"a new answer wins over one to edit", QStringLiteral("<p>Our <b>nurses</b> visit.</p>"), Mission, "create",
         NEW_ANSWER_TITLE, "Our nurses visit."},
    };
    for (const Case& Each : Cases) {
        SCOPED_TRACE(Each.Name);
        const auto Dialog = open(true, EXECUTIVE_SUMMARY, Each.CreateWithHtml, Each.SelectId);
        EXPECT_EQ(mode(*Dialog), Each.Mode);
        EXPECT_EQ(Dialog->title_label->text(), Each.Title);
        EXPECT_EQ(Dialog->body_edit->toPlainText(), Each.Body);
        // The caller's section never filters the list.
        EXPECT_EQ(Dialog->snippet_list->count(), 2);
        EXPECT_EQ(Dialog->section_filter->currentText(), ALL_FILTER_LABEL);
    }
    const auto Created = open(true, EXECUTIVE_SUMMARY, QStringLiteral("<p>x</p>"));
    EXPECT_EQ(Created->section_field->currentText(), EXECUTIVE_SUMMARY);
    EXPECT_EQ(Created->label_field->text(), QString());
    EXPECT_EQ(Created->windowTitle(), QStringLiteral("Answer Library"));
    EXPECT_EQ(Created->minimumSize(), QSize(900, 560));

    // An empty library: only "All" in the filters, the empty detail, "0 ANSWERS".
    SqliteConnection(maker_db_path()).execute(QStringLiteral("DELETE FROM answer_snippets"), {});
    const auto Empty = open(true, QStringLiteral("Budget"));
    EXPECT_EQ(items(Empty->section_filter), QStringList{ALL_FILTER_LABEL});
    EXPECT_EQ(items(Empty->tag_filter), QStringList{ALL_FILTER_LABEL});
    EXPECT_EQ(items(Empty->section_field), (QStringList{ANY_SECTION_LABEL, QStringLiteral("Budget")}));
    EXPECT_EQ(Empty->count_label->text(), QStringLiteral("0 ANSWERS"));
    EXPECT_EQ(Empty->title_label->text(), EMPTY_DETAIL_TEXT);
}

// ---- List, filters and detail ---------------------------------------------------------------

TEST_F(AnswerLibraryTest, FiltersAndSearchNarrowTheListAndTheCountLineSaysHowMuch) {
    store_twelve();
    const auto Dialog = open();
    EXPECT_EQ(Dialog->count_label->text(), QStringLiteral("12 ANSWERS"));
    EXPECT_EQ(items(Dialog->section_filter),
              (QStringList{ALL_FILTER_LABEL, QStringLiteral("2Nd Phase"), QStringLiteral("M&E")}));
    EXPECT_EQ(items(Dialog->tag_filter),
              (QStringList{ALL_FILTER_LABEL, QStringLiteral("health"), QStringLiteral("water")}));
    struct Case {
        const char* Name;
        QString Search;
        QString Section;
        QString Tag;
        QString Count;
        QStringList FirstLabels;
    };
    const Case Cases[] = {
        {"search",
         QStringLiteral("WATER"),
         ALL_FILTER_LABEL,
         ALL_FILTER_LABEL,
         QStringLiteral("3 OF 12 ANSWERS"),
         {QStringLiteral("Water points"), QStringLiteral("Water quality"), QStringLiteral("Mission")}},
        {"spaces only search nothing",
         QStringLiteral("   "),
         ALL_FILTER_LABEL,
         ALL_FILTER_LABEL,
         QStringLiteral("12 ANSWERS"),
         {QStringLiteral("Water points")}},
        {"section",
         QString(),
         QStringLiteral("2Nd Phase"),
         ALL_FILTER_LABEL,
         QStringLiteral("1 OF 12 ANSWERS"),
         {QStringLiteral("Water points")}},
        {"section and tag",
         QString(),
         QStringLiteral("M&E"),
         QStringLiteral("water"),
         QStringLiteral("1 OF 12 ANSWERS"),
         {QStringLiteral("Water quality")}},
        {"search and tag",
         QStringLiteral("answer 9"),
         ALL_FILTER_LABEL,
         QStringLiteral("health"),
         QStringLiteral("1 OF 12 ANSWERS"),
         {QStringLiteral("Answer 9")}},
    };
    for (const Case& Each : Cases) {
        SCOPED_TRACE(Each.Name);
        choose(Dialog->section_filter, Each.Section);
        choose(Dialog->tag_filter, Each.Tag);
        Dialog->search_field->setText(Each.Search);
        EXPECT_EQ(Dialog->count_label->text(), Each.Count);
        EXPECT_EQ(first_lines(Dialog->snippet_list).mid(0, Each.FirstLabels.size()), Each.FirstLabels);
        // A refill keeps the chosen filter.
        EXPECT_EQ(Dialog->section_filter->currentText(), Each.Section);
    }

    SqliteConnection(maker_db_path()).execute(QStringLiteral("DELETE FROM answer_snippets WHERE Id>1"), {});
    EXPECT_EQ(open()->count_label->text(), QStringLiteral("1 ANSWERS"));
}

TEST_F(AnswerLibraryTest, ItemsAndTheDetailShowEachAnswerAsStored) {
    const QString Long = QString(108, QLatin1Char('a')) + QStringLiteral(" bcd");
    store(QStringLiteral("Long"), QString(), {}, Long, 1);
    store(QString(), section_key_for(EXECUTIVE_SUMMARY), {QStringLiteral("org"), QStringLiteral("water")}, QString());
    const auto Dialog = open(true, QStringLiteral("Executive summary"));
    EXPECT_EQ(Dialog->snippet_list->item(0)->text(), QStringLiteral("Long\n") + QString(108, QLatin1Char('a')) +
                                                         QStringLiteral(" b\u2026\nAny section \u00B7 used 1 times"));
    EXPECT_EQ(Dialog->snippet_list->item(1)->text(), QStringLiteral("\ntext.\nExecutive Summary \u00B7 used 0 times"));
    EXPECT_EQ(Dialog->stamp_label->text(),
              QStringLiteral("Created 2024-03-01 \u00B7 Updated 2024-03-01 \u00B7 used 1 times"));

    // The caller's section sits beside the stored key's entry (the texts differ in case);
    // an answer of that key selects the first of them.
    EXPECT_EQ(items(Dialog->section_field),
              (QStringList{ANY_SECTION_LABEL, EXECUTIVE_SUMMARY, QStringLiteral("Executive summary")}));
    Dialog->snippet_list->setCurrentRow(1);
    EXPECT_EQ(Dialog->title_label->text(), NEW_ANSWER_TITLE);
    EXPECT_EQ(Dialog->section_field->currentIndex(), 1);
    EXPECT_EQ(Dialog->tags_field->text(), QStringLiteral("org, water"));

    // A key without an entry of its own shows title-cased; section_display covers the rest.
    SqliteConnection(maker_db_path())
        .execute(QStringLiteral("UPDATE answer_snippets SET SectionKey='top 10 risks'"), {});
    const auto Again = open();
    Again->search_field->setText(QStringLiteral("Long"));
    EXPECT_EQ(Again->section_field->currentText(), QStringLiteral("Top 10 Risks"));
    EXPECT_EQ(_section_display(QStringLiteral("2nd phase")), QStringLiteral("2Nd Phase"));
    EXPECT_EQ(_section_display(QStringLiteral("m&e")), QStringLiteral("M&E"));
    EXPECT_EQ(_section_display(QString()), ANY_SECTION_LABEL);
}

TEST_F(AnswerLibraryTest, TheShownAnswerStaysCurrentAcrossReloadsWhileItIsListed) {
    store_twelve();
    const auto Dialog = open();
    Dialog->snippet_list->setCurrentRow(2);
    ASSERT_EQ(Dialog->title_label->text(), QStringLiteral("Mission"));
    Dialog->search_field->setText(QStringLiteral("water"));
    EXPECT_EQ(Dialog->snippet_list->currentItem()->text().section(QLatin1Char('\n'), 0, 0), QStringLiteral("Mission"));
    EXPECT_EQ(Dialog->title_label->text(), QStringLiteral("Mission"));
    // Not listed any more: the first row; nothing listed: the empty detail.
    Dialog->search_field->setText(QStringLiteral("quality"));
    EXPECT_EQ(Dialog->title_label->text(), QStringLiteral("Water quality"));
    Dialog->search_field->setText(QStringLiteral("no such words"));
    EXPECT_EQ(Dialog->title_label->text(), EMPTY_DETAIL_TEXT);
    EXPECT_FALSE(shows(*Dialog, Dialog->edit_button));
}

// ---- Modes and actions --------------------------------------------------------------------

TEST_F(AnswerLibraryTest, EachModeShowsAndEnablesItsOwnCommands) {
    store(QStringLiteral("Mission"));
    struct Case {
        const char* Name;
        bool CanInsert;
        std::function<void(AnswerLibraryDialog&)> Go;
        // label/body editable, save+cancel, edit+duplicate, delete, insert, new+list
        std::array<bool, 6> Expected;
    };
    const auto Click = [](QPushButton* AnswerLibraryDialog::*Button) {
        return [Button](AnswerLibraryDialog& Dialog) { QTest::mouseClick(Dialog.*Button, Qt::LeftButton); };
    };
    const Case Cases[] = {
        {"browse", true, [](AnswerLibraryDialog&) {}, {false, false, true, true, true, true}},
        {"edit", true, Click(&AnswerLibraryDialog::edit_button), {true, true, false, false, false, false}},
        {"create", true, Click(&AnswerLibraryDialog::new_button), {true, true, false, false, false, false}},
        {"browse, nothing shown",
         true,
         [](AnswerLibraryDialog& Dialog) { Dialog.search_field->setText(QStringLiteral("zzz")); },
         {false, false, false, false, false, true}},
        {"browse without a proposal", false, [](AnswerLibraryDialog&) {}, {false, false, true, true, false, true}},
        {"edit without a proposal",
         false,
         Click(&AnswerLibraryDialog::edit_button),
         {true, true, false, false, false, false}},
    };
    for (const Case& Each : Cases) {
        SCOPED_TRACE(Each.Name);
        const auto Dialog = open(Each.CanInsert);
        Each.Go(*Dialog);
        // A change of font or style makes the button box lay out and show its buttons again.
        Dialog->setFont(QFont(QStringLiteral("DejaVu Sans"), 11));
        Dialog->setStyleSheet(QStringLiteral("QLabel{}"));
        const AnswerLibraryDialog& D = *Dialog;
        const std::array<bool, 6> Seen = {D.label_field->isEnabled() && !D.label_field->isReadOnly() &&
                                              D.body_edit->isEnabled() && !D.body_edit->isReadOnly() &&
                                              D.section_field->isEnabled() && D.tags_field->isEnabled(),
                                          shows(D, D.save_button) && shows(D, D.cancel_edit_button),
                                          shows(D, D.edit_button) && shows(D, D.duplicate_button),
                                          shows(D, D.delete_button),
                                          shows(D, D.insert_button),
                                          D.new_button->isEnabled() && D.snippet_list->isEnabled()};
        EXPECT_EQ(Seen, Each.Expected);
        // Searching and filtering stay open in every mode.
        EXPECT_TRUE(D.search_field->isEnabled());
        EXPECT_TRUE(D.section_filter->isEnabled());
    }
}

TEST_F(AnswerLibraryTest, SaveRefusesAnswersWithoutLabelOrTextAndStoresTheRest) {
    const auto Dialog = open(true, EXECUTIVE_SUMMARY);
    QSignalSpy Changed(Dialog.get(), &AnswerLibraryDialog::SnippetsChanged);
    QTest::mouseClick(Dialog->new_button, Qt::LeftButton);
    struct Case {
        QString Label;
        QString Text;
        QString Warning;
    };
    for (const Case& Each :
         {Case{QStringLiteral("   "), QString(), QStringLiteral("Give the answer a label so you can find it again.")},
          Case{QStringLiteral("Mission"), QStringLiteral(" \n "), QStringLiteral("An answer needs some text.")}}) {
        Dialog->label_field->setText(Each.Label);
        Dialog->body_edit->setPlainText(Each.Text);
        QTest::mouseClick(Dialog->save_button, Qt::LeftButton);
        EXPECT_EQ(maker_toast_texts(Dialog.get()).last(), Each.Warning);
        EXPECT_EQ(mode(*Dialog), QStringLiteral("create"));
    }
    EXPECT_EQ(maker_toast_texts(Dialog.get()).size(), 2);
    EXPECT_EQ(_store->count(DEFAULT_ORGANIZATION_ID), 0);
    EXPECT_EQ(Changed.count(), 0);

    Dialog->label_field->setText(QStringLiteral("  Mission  "));
    Dialog->body_edit->setHtml(QStringLiteral("<p>We serve <b>twelve</b> villages.</p>"));
    Dialog->tags_field->setText(QStringLiteral("Org,  water , org"));
    QTest::mouseClick(Dialog->save_button, Qt::LeftButton);
    EXPECT_EQ(Changed.count(), 1);
    EXPECT_EQ(maker_toast_texts(Dialog.get()).last(), QStringLiteral("Saved \u201CMission\u201D"));
    const QList<AnswerSnippet> Stored = _store->list_snippets(DEFAULT_ORGANIZATION_ID);
    ASSERT_EQ(Stored.size(), 1);
    EXPECT_EQ(Stored[0].Label, QStringLiteral("Mission"));
    EXPECT_EQ(Stored[0].SectionKey, section_key_for(EXECUTIVE_SUMMARY));
    EXPECT_EQ(Stored[0].Tags, (QStringList{QStringLiteral("org"), QStringLiteral("water")}));
    EXPECT_TRUE(Stored[0].BodyHtml.contains(QStringLiteral("font-weight:700")));
    EXPECT_EQ(mode(*Dialog), QStringLiteral("browse"));
    EXPECT_EQ(Dialog->title_label->text(), QStringLiteral("Mission"));

    // Edit, then Cancel: the stored label comes back and the store is not touched.
    QTest::mouseClick(Dialog->edit_button, Qt::LeftButton);
    Dialog->label_field->setText(QStringLiteral("Changed"));
    QTest::mouseClick(Dialog->cancel_edit_button, Qt::LeftButton);
    EXPECT_EQ(Dialog->label_field->text(), QStringLiteral("Mission"));
    EXPECT_EQ(_store->list_snippets(DEFAULT_ORGANIZATION_ID)[0].Label, QStringLiteral("Mission"));
    EXPECT_EQ(Changed.count(), 1);
}

TEST_F(AnswerLibraryTest, TheSectionOfAnAnswerBeingWrittenIsTheOneItsFieldShows) {
    store(QStringLiteral("Audit"), QStringLiteral("m&e"));
    struct Case {
        const char* Name;
        std::function<void(AnswerLibraryDialog&)> Pick;
        QString ExpectedKey;
    };
    const Case Cases[] = {
        {"picked, then a search",
         [](AnswerLibraryDialog& Dialog) {
             choose(Dialog.section_field, QStringLiteral("M&E"));
             Dialog.search_field->setText(QStringLiteral("audit"));
             Dialog.search_field->setText(QString());
         },
         QStringLiteral("m&e")},
        {"typed without Enter",
         [](AnswerLibraryDialog& Dialog) {
             Dialog.section_field->lineEdit()->clear();
             QTest::keyClicks(Dialog.section_field->lineEdit(), QStringLiteral("Risk Analysis"));
         },
         section_key_for(QStringLiteral("Risk Analysis"))},
        {"typed with Enter",
         [](AnswerLibraryDialog& Dialog) {
             Dialog.section_field->lineEdit()->clear();
             QTest::keyClicks(Dialog.section_field->lineEdit(), QStringLiteral("Our Partners"));
             QTest::keyClick(Dialog.section_field->lineEdit(), Qt::Key_Return);
             Dialog.search_field->setText(QStringLiteral("a"));
         },
         section_key_for(QStringLiteral("Our Partners"))},
        {"the caller's, untouched", [](AnswerLibraryDialog&) {}, section_key_for(EXECUTIVE_SUMMARY)},
    };
    for (const Case& Each : Cases) {
        SCOPED_TRACE(Each.Name);
        const auto Dialog = open(true, EXECUTIVE_SUMMARY);
        QTest::mouseClick(Dialog->new_button, Qt::LeftButton);
        Dialog->label_field->setText(QString::fromLatin1(Each.Name));
        Dialog->body_edit->setPlainText(QStringLiteral("Text."));
        Each.Pick(*Dialog);
        QTest::mouseClick(Dialog->save_button, Qt::LeftButton);
        const QList<AnswerSnippet> Found =
            _store->list_snippets(DEFAULT_ORGANIZATION_ID, QString::fromLatin1(Each.Name));
        ASSERT_EQ(Found.size(), 1);
        EXPECT_EQ(Found[0].SectionKey, Each.ExpectedKey);
    }
}

TEST_F(AnswerLibraryTest, DuplicateStartsAnUnstoredCopyInTheCallersSection) {
    const qint64 Source = store(QStringLiteral("Mission"), QStringLiteral("m&e"),
                                {QStringLiteral("water"), QStringLiteral("org")}, QStringLiteral("Clean water."), 4);
    const auto Dialog = open(true, QStringLiteral("Budget"));
    QSignalSpy Changed(Dialog.get(), &AnswerLibraryDialog::SnippetsChanged);
    QTest::mouseClick(Dialog->duplicate_button, Qt::LeftButton);
    EXPECT_EQ(mode(*Dialog), QStringLiteral("create"));
    EXPECT_EQ(Dialog->title_label->text(), NEW_ANSWER_TITLE);
    EXPECT_EQ(Dialog->label_field->text(), QStringLiteral("Mission (copy)"));
    EXPECT_EQ(Dialog->tags_field->text(), QStringLiteral("water, org"));
    EXPECT_EQ(Dialog->body_edit->toPlainText(), QStringLiteral("Clean water."));
    EXPECT_EQ(Dialog->section_field->currentText(), QStringLiteral("Budget"));
    EXPECT_EQ(Changed.count(), 0);
    QTest::mouseClick(Dialog->save_button, Qt::LeftButton);
    EXPECT_EQ(Changed.count(), 1);
    const QList<AnswerSnippet> Stored = _store->list_snippets(DEFAULT_ORGANIZATION_ID, QStringLiteral("copy"));
    ASSERT_EQ(Stored.size(), 1);
    EXPECT_NE(Stored[0].Id, Source);
    EXPECT_EQ(Stored[0].UsedCount, 0);
    EXPECT_EQ(_store->get(Source)->Label, QStringLiteral("Mission"));
}

TEST_F(AnswerLibraryTest, DeleteAsksFirstAndOnlyYesDeletes) {
    store(QStringLiteral("Mission"));
    const auto Dialog = open();
    QSignalSpy Changed(Dialog.get(), &AnswerLibraryDialog::SnippetsChanged);
    QStringList Questions;
    for (const QMessageBox::StandardButton Answer : {QMessageBox::Cancel, QMessageBox::Yes}) {
        ScopedDialogHandlers Handlers({.Exec = [&](QDialog& Box) {
            auto* Message = qobject_cast<QMessageBox*>(&Box);
            Questions.append(Message->windowTitle() + QStringLiteral("|") + Message->text());
            EXPECT_EQ(Message->defaultButton(), Message->button(QMessageBox::Cancel));
            return static_cast<int>(Answer);
        }});
        QTest::mouseClick(Dialog->delete_button, Qt::LeftButton);
    }
    ASSERT_EQ(Questions.size(), 2);
    EXPECT_EQ(Questions[0], QStringLiteral("Delete this answer?|\u201CMission\u201D will be removed from the Answer "
                                           "Library.\n\nProposals that already used it are not affected \u2014 "
                                           "inserting copies the text, so their wording stays exactly as it is."));
    EXPECT_EQ(Changed.count(), 1);
    EXPECT_EQ(_store->count(DEFAULT_ORGANIZATION_ID), 0);
    EXPECT_EQ(maker_toast_texts(Dialog.get()), QStringList{QStringLiteral("Deleted \u201CMission\u201D")});
    EXPECT_EQ(Dialog->title_label->text(), EMPTY_DETAIL_TEXT);
}

TEST_F(AnswerLibraryTest, InsertHandsBackTheShownAnswerAndCloseHandsBackNothing) {
    store(QStringLiteral("Mission"));
    store(QStringLiteral("Team"));
    const auto Dialog = open();
    Dialog->snippet_list->setCurrentRow(1);
    QTest::mouseClick(Dialog->insert_button, Qt::LeftButton);
    EXPECT_EQ(Dialog->result(), QDialog::Accepted);
    ASSERT_TRUE(Dialog->inserted_snippet.has_value());
    EXPECT_EQ(Dialog->inserted_snippet->Label, QStringLiteral("Mission"));
    EXPECT_EQ(Dialog->button_box->buttonRole(Dialog->insert_button), QDialogButtonBox::AcceptRole);

    const auto Closed = open();
    QTest::mouseClick(Closed->button_box->button(QDialogButtonBox::Close), Qt::LeftButton);
    EXPECT_EQ(Closed->result(), QDialog::Rejected);
    EXPECT_FALSE(Closed->inserted_snippet.has_value());
}
