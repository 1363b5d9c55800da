// The answer library on a store in a temporary home: how it opens, its filters and count
// line, the list's items, the modes and their commands, and what reaches the store.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <array>
#include <functional>

#include "screens/proposal_maker/answers/answer_library_dialog.h"
#include "storage/repositories/answer_repository.h"
#include "tests/support/answer_library_dialog_probe.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/pinned_clock.h"
#include "tests/support/proposal_maker_records.h"
#include "tests/support/tab_walk.h"
#include "tests/support/temp_home.h"
#include "utils/sqlite_db.h"
#include "widgets/dialogs.h"

namespace {

using namespace answer_library;

const QString EXECUTIVE_SUMMARY = QStringLiteral("Executive Summary");

// Gives each test its own store in a temporary home, filled through store and shown through open.
// gtest builds a new fixture per test, so answers and their ids start afresh, and the first stored
// answer has Id 1. Widgets are reached through AnswerLibraryDialogProbe; the store is read back
// through _store, or changed by SQL where a test acts behind the dialog's back.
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
        // An answer given no text gets one from its label, so Mission reads "Mission text." and an
        // empty label leaves " text.", with its leading space. No stored answer is thus without a
        // body.
        Snippet.BodyHtml =
            QStringLiteral("<p>") + (Text.isEmpty() ? Label + QStringLiteral(" text.") : Text) + QStringLiteral("</p>");
        // save fills in Snippet.Id, which the update and the return value below need.
        _store->save(Snippet);
        // The count decides the order of the list, most used first, so tests set it to place an
        // answer at a known row.
        SqliteConnection(maker_db_path())
            .execute(QStringLiteral("UPDATE answer_snippets SET UsedCount=? WHERE Id=?"), {UsedCount, *Snippet.Id});
        return *Snippet.Id;
    }

    // Twelve answers: three about water (one for any section), sections "2nd phase" and
    // "m&e", tags "water" and "health".
    void store_twelve() {
        // The counts 9, 8 and 7 put these three at rows 0 to 2, ahead of the nine unused ones.
        // Mission has water in its body but not in its label or tags, so it shows whether a search
        // reads the text.
        store(QStringLiteral("Water points"), QStringLiteral("2nd phase"), {QStringLiteral("water")},
              QStringLiteral("Forty water points."), 9);
        store(QStringLiteral("Water quality"), QStringLiteral("m&e"),
              {QStringLiteral("water"), QStringLiteral("health")}, QString(), 8);
        store(QStringLiteral("Mission"), QString(), {}, QStringLiteral("Clean water for every village."), 7);
        // With these, the section m&e covers ten answers while the tag water covers two; both
        // together leave just Water quality.
        for (int Number = 1; Number <= 9; ++Number) {
            store(QStringLiteral("Answer ") + QString::number(Number), QStringLiteral("m&e"),
                  {QStringLiteral("health")}, QString(), 0);
        }
    }

    // The dialog works on the fixture's own repository, so what it saves can be checked through
    // _store. CanInsert tells whether the caller has a proposal to insert into. HTML in
    // CreateWithHtml asks for a new answer, and an id in SelectSnippetId for that answer in edit
    // mode.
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
            // An item's text has several lines with the label first, so cutting at the first line
            // break gives the label alone.
            Lines.append(List->item(Row)->text().section(QLatin1Char('\n'), 0, 0));
        }
        return Lines;
    }
    // isVisibleTo tells whether the widget would be visible if the dialog were shown. Many tests
    // do not show the dialog, and isVisible would then be false for everything in it.
    static bool shows(const AnswerLibraryDialog& Dialog, const QWidget* Widget) { return Widget->isVisibleTo(&Dialog); }
    // "browse", "edit" or "create", as the widgets tell it.
    static QString mode(const AnswerLibraryDialog& Dialog) {
        // Save is hidden while browsing. The stamp line with its dates then parts the other two
        // modes: a new answer has not been stored and has none.
        if (!shows(Dialog, AnswerLibraryDialogProbe::save_button(Dialog))) {
            return QStringLiteral("browse");
        }
        return AnswerLibraryDialogProbe::stamp_label(Dialog)->text().isEmpty() ? QStringLiteral("create")
                                                                               : QStringLiteral("edit");
    }
    static void choose(QComboBox* Combo, const QString& Text) {
        // findText gives -1 for a text the box does not hold. The ASSERT then marks the test as
        // failed but leaves just this helper, so the caller runs on with the old choice.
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

    // Optional because the fixture's constructor runs before SetUp, when there is no temporary
    // home yet to open a store in.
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
    // The id of a deleted answer, here 999, falls back to what opening with nothing asked gives:
    // Mission, first by its five uses. In the last case both HTML and an id are passed, and the
    // HTML decides.
    const Case Cases[] = {
        {"nothing asked: the first answer", {}, std::nullopt, "browse", "Mission", "Mission text."},
        {"an answer to edit", {}, Team, "edit", "Team", "Team text."},
        {"an answer deleted meanwhile", {}, 999, "browse", "Mission", "Mission text."},
        {"a new answer wins over one to edit", QStringLiteral("<p>Our <b>nurses</b> visit.</p>"), Mission, "create",
         NEW_ANSWER_TITLE, "Our nurses visit."},
    };
    for (const Case& Each : Cases) {
        SCOPED_TRACE(Each.Name);
        // The section is passed in each case, although Mission belongs to none: were it used as a
        // filter, the count of 2 below would drop.
        const auto Dialog = open(true, EXECUTIVE_SUMMARY, Each.CreateWithHtml, Each.SelectId);
        EXPECT_EQ(mode(*Dialog), Each.Mode);
        EXPECT_EQ(AnswerLibraryDialogProbe::title_label(*Dialog)->text(), Each.Title);
        EXPECT_EQ(AnswerLibraryDialogProbe::body_edit(*Dialog)->toPlainText(), Each.Body);
        // The caller's section never filters the list.
        EXPECT_EQ(AnswerLibraryDialogProbe::snippet_list(*Dialog)->count(), 2);
        EXPECT_EQ(AnswerLibraryDialogProbe::section_filter(*Dialog)->currentText(), ALL_FILTER_LABEL);
    }
    // For a new answer the caller's section does matter: it is preselected in the section field,
    // while the label is left for the user.
    const auto Created = open(true, EXECUTIVE_SUMMARY, QStringLiteral("<p>x</p>"));
    EXPECT_EQ(AnswerLibraryDialogProbe::section_field(*Created)->currentText(), EXECUTIVE_SUMMARY);
    EXPECT_EQ(AnswerLibraryDialogProbe::label_field(*Created)->text(), QString());
    EXPECT_EQ(Created->windowTitle(), QStringLiteral("Answer Library"));
    // Its least size, as far as the screen holds it.
    EXPECT_EQ(Created->minimumSize(), QSize(900, 560).boundedTo(Created->screen()->availableGeometry().size()));

    // An empty library: only "All" in the filters, the empty detail, "0 ANSWERS".
    SqliteConnection(maker_db_path()).execute(QStringLiteral("DELETE FROM answer_snippets"), {});
    // The caller's section is offered in the field, where an answer can be given it, but not in
    // the filter, which lists the sections of stored answers.
    const auto Empty = open(true, QStringLiteral("Budget"));
    EXPECT_EQ(items(AnswerLibraryDialogProbe::section_filter(*Empty)), QStringList{ALL_FILTER_LABEL});
    EXPECT_EQ(items(AnswerLibraryDialogProbe::tag_filter(*Empty)), QStringList{ALL_FILTER_LABEL});
    EXPECT_EQ(items(AnswerLibraryDialogProbe::section_field(*Empty)),
              (QStringList{ANY_SECTION_LABEL, QStringLiteral("Budget")}));
    EXPECT_EQ(AnswerLibraryDialogProbe::count_label(*Empty)->text(), QStringLiteral("0 ANSWERS"));
    EXPECT_EQ(AnswerLibraryDialogProbe::title_label(*Empty)->text(), EMPTY_DETAIL_TEXT);
}

// ---- List, filters and detail ---------------------------------------------------------------

TEST_F(AnswerLibraryTest, FiltersAndSearchNarrowTheListAndTheCountLineSaysHowMuch) {
    store_twelve();
    const auto Dialog = open();
    EXPECT_EQ(AnswerLibraryDialogProbe::count_label(*Dialog)->text(), QStringLiteral("12 ANSWERS"));
    // The stored keys are shown title-cased, with the letter after a digit raised too, so 2nd
    // becomes 2Nd. The cases below must use these texts, since choose looks entries up by what
    // they show.
    EXPECT_EQ(items(AnswerLibraryDialogProbe::section_filter(*Dialog)),
              (QStringList{ALL_FILTER_LABEL, QStringLiteral("2Nd Phase"), QStringLiteral("M&E")}));
    EXPECT_EQ(items(AnswerLibraryDialogProbe::tag_filter(*Dialog)),
              (QStringList{ALL_FILTER_LABEL, QStringLiteral("health"), QStringLiteral("water")}));
    struct Case {
        const char* Name;
        QString Search;
        QString Section;
        QString Tag;
        QString Count;
        QStringList FirstLabels;
    };
    // One dialog runs through all cases, so each names all three controls and overrides what the
    // case before left. A full list reads 12 ANSWERS, a narrowed one 3 OF 12 ANSWERS.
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
        // The filters must go on offering the whole library's entries while the list is narrowed:
        // the section and tag case chooses M&E while 2Nd Phase still leaves one answer listed.
        choose(AnswerLibraryDialogProbe::section_filter(*Dialog), Each.Section);
        choose(AnswerLibraryDialogProbe::tag_filter(*Dialog), Each.Tag);
        // The search takes effect with setText, without Enter. WATER finds three answers
        // regardless of case, Mission among them through its body; answer 9 finds one of the nine
        // numbered answers, so the digit has to match too.
        AnswerLibraryDialogProbe::search_field(*Dialog)->setText(Each.Search);
        EXPECT_EQ(AnswerLibraryDialogProbe::count_label(*Dialog)->text(), Each.Count);
        EXPECT_EQ(first_lines(AnswerLibraryDialogProbe::snippet_list(*Dialog)).mid(0, Each.FirstLabels.size()),
                  Each.FirstLabels);
        // A refill keeps the chosen filter.
        EXPECT_EQ(AnswerLibraryDialogProbe::section_filter(*Dialog)->currentText(), Each.Section);
    }

    SqliteConnection(maker_db_path()).execute(QStringLiteral("DELETE FROM answer_snippets WHERE Id>1"), {});
    // One answer is left, and the count line keeps its plural. The dialog made by open lives until
    // the end of this statement, so its label is still there to read.
    EXPECT_EQ(AnswerLibraryDialogProbe::count_label(*open())->text(), QStringLiteral("1 ANSWERS"));
}

TEST_F(AnswerLibraryTest, ItemsAndTheDetailShowEachAnswerAsStored) {
    // 108 letters, a space and bcd make 112 characters. The item keeps the first 110, which end in
    // b, and adds an ellipsis, so the cut may fall inside a word.
    const QString Long = QString(108, QLatin1Char('a')) + QStringLiteral(" bcd");
    store(QStringLiteral("Long"), QString(), {}, Long, 1);
    // The repository takes an answer with an empty label, which the dialog's own Save refuses. It
    // is stored here to see how such a record is shown.
    store(QString(), section_key_for(EXECUTIVE_SUMMARY), {QStringLiteral("org"), QStringLiteral("water")}, QString());
    const auto Dialog = open(true, QStringLiteral("Executive summary"));
    EXPECT_EQ(AnswerLibraryDialogProbe::snippet_list(*Dialog)->item(0)->text(),
              QStringLiteral("Long\n") + QString(108, QLatin1Char('a')) +
                  QStringLiteral(" b\u2026\nAny section \u00B7 used 1 times"));
    // The missing label leaves an empty first line, and the body's leading space is gone from the
    // excerpt. With no uses this answer comes second.
    EXPECT_EQ(AnswerLibraryDialogProbe::snippet_list(*Dialog)->item(1)->text(),
              QStringLiteral("\ntext.\nExecutive Summary \u00B7 used 0 times"));
    EXPECT_EQ(AnswerLibraryDialogProbe::stamp_label(*Dialog)->text(),
              QStringLiteral("Created 2024-03-01 \u00B7 Updated 2024-03-01 \u00B7 used 1 times"));

    // The caller's section sits beside the stored key's entry (the texts differ in case);
    // an answer of that key selects the first of them.
    EXPECT_EQ(items(AnswerLibraryDialogProbe::section_field(*Dialog)),
              (QStringList{ANY_SECTION_LABEL, EXECUTIVE_SUMMARY, QStringLiteral("Executive summary")}));
    AnswerLibraryDialogProbe::snippet_list(*Dialog)->setCurrentRow(1);
    // While browsing, an answer without a label is titled like a new one. The title alone
    // therefore does not tell the modes apart, and mode goes by other widgets.
    EXPECT_EQ(AnswerLibraryDialogProbe::title_label(*Dialog)->text(), NEW_ANSWER_TITLE);
    EXPECT_EQ(AnswerLibraryDialogProbe::section_field(*Dialog)->currentIndex(), 1);
    EXPECT_EQ(AnswerLibraryDialogProbe::tags_field(*Dialog)->text(), QStringLiteral("org, water"));

    // A key without an entry of its own shows title-cased; section_display covers the rest.
    SqliteConnection(maker_db_path())
        .execute(QStringLiteral("UPDATE answer_snippets SET SectionKey='top 10 risks'"), {});
    const auto Again = open();
    AnswerLibraryDialogProbe::search_field(*Again)->setText(QStringLiteral("Long"));
    EXPECT_EQ(AnswerLibraryDialogProbe::section_field(*Again)->currentText(), QStringLiteral("Top 10 Risks"));
    EXPECT_EQ(_section_display(QStringLiteral("2nd phase")), QStringLiteral("2Nd Phase"));
    EXPECT_EQ(_section_display(QStringLiteral("m&e")), QStringLiteral("M&E"));
    EXPECT_EQ(_section_display(QString()), ANY_SECTION_LABEL);
}

TEST_F(AnswerLibraryTest, TheShownAnswerStaysCurrentAcrossReloadsWhileItIsListed) {
    store_twelve();
    const auto Dialog = open();
    // Row 2 is Mission, third by use count and not the row the dialog opens on. It matches water
    // by its body and stays listed, so a reload that fell back to row 0 would show up as Water
    // points.
    AnswerLibraryDialogProbe::snippet_list(*Dialog)->setCurrentRow(2);
    ASSERT_EQ(AnswerLibraryDialogProbe::title_label(*Dialog)->text(), QStringLiteral("Mission"));
    AnswerLibraryDialogProbe::search_field(*Dialog)->setText(QStringLiteral("water"));
    EXPECT_EQ(AnswerLibraryDialogProbe::snippet_list(*Dialog)->currentItem()->text().section(QLatin1Char('\n'), 0, 0),
              QStringLiteral("Mission"));
    EXPECT_EQ(AnswerLibraryDialogProbe::title_label(*Dialog)->text(), QStringLiteral("Mission"));
    // Not listed any more: the first row; nothing listed: the empty detail.
    AnswerLibraryDialogProbe::search_field(*Dialog)->setText(QStringLiteral("quality"));
    EXPECT_EQ(AnswerLibraryDialogProbe::title_label(*Dialog)->text(), QStringLiteral("Water quality"));
    AnswerLibraryDialogProbe::search_field(*Dialog)->setText(QStringLiteral("no such words"));
    EXPECT_EQ(AnswerLibraryDialogProbe::title_label(*Dialog)->text(), EMPTY_DETAIL_TEXT);
    EXPECT_FALSE(shows(*Dialog, AnswerLibraryDialogProbe::edit_button(*Dialog)));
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
    // Takes the probe's accessor and not a button, since the table of cases is built before any
    // dialog exists; the button is looked up when Go runs.
    const auto Click = [](QPushButton* (*Button)(const AnswerLibraryDialog&)) {
        return [Button](AnswerLibraryDialog& Dialog) { QTest::mouseClick(Button(Dialog), Qt::LeftButton); };
    };
    // With nothing listed, New and the list stay usable while the commands that need an answer go.
    // Without a proposal, Insert is missing from browse mode and the other commands stay as they
    // were.
    const Case Cases[] = {
        {"browse", true, [](AnswerLibraryDialog&) {}, {false, false, true, true, true, true}},
        {"edit", true, Click(&AnswerLibraryDialogProbe::edit_button), {true, true, false, false, false, false}},
        {"create", true, Click(&AnswerLibraryDialogProbe::new_button), {true, true, false, false, false, false}},
        {"browse, nothing shown",
         true,
         [](AnswerLibraryDialog& Dialog) {
             AnswerLibraryDialogProbe::search_field(Dialog)->setText(QStringLiteral("zzz"));
         },
         {false, false, false, false, false, true}},
        {"browse without a proposal", false, [](AnswerLibraryDialog&) {}, {false, false, true, true, false, true}},
        {"edit without a proposal",
         false,
         Click(&AnswerLibraryDialogProbe::edit_button),
         {true, true, false, false, false, false}},
    };
    for (const Case& Each : Cases) {
        SCOPED_TRACE(Each.Name);
        const auto Dialog = open(Each.CanInsert);
        // Go comes before the restyling, so the buttons a mode has hidden must stay hidden when
        // the button box shows its own again.
        Each.Go(*Dialog);
        // A change of font or style makes the button box lay out and show its buttons again.
        Dialog->setFont(QFont(QStringLiteral("DejaVu Sans"), 11));
        Dialog->setStyleSheet(QStringLiteral("QLabel{}"));
        const AnswerLibraryDialog& D = *Dialog;
        const std::array<bool, 6> Seen = {AnswerLibraryDialogProbe::label_field(D)->isEnabled() &&
                                              !AnswerLibraryDialogProbe::label_field(D)->isReadOnly() &&
                                              AnswerLibraryDialogProbe::body_edit(D)->isEnabled() &&
                                              !AnswerLibraryDialogProbe::body_edit(D)->isReadOnly() &&
                                              AnswerLibraryDialogProbe::section_field(D)->isEnabled() &&
                                              AnswerLibraryDialogProbe::tags_field(D)->isEnabled(),
                                          shows(D, AnswerLibraryDialogProbe::save_button(D)) &&
                                              shows(D, AnswerLibraryDialogProbe::cancel_edit_button(D)),
                                          shows(D, AnswerLibraryDialogProbe::edit_button(D)) &&
                                              shows(D, AnswerLibraryDialogProbe::duplicate_button(D)),
                                          shows(D, AnswerLibraryDialogProbe::delete_button(D)),
                                          shows(D, AnswerLibraryDialogProbe::insert_button(D)),
                                          AnswerLibraryDialogProbe::new_button(D)->isEnabled() &&
                                              AnswerLibraryDialogProbe::snippet_list(D)->isEnabled()};
        EXPECT_EQ(Seen, Each.Expected);
        // Searching and filtering stay open in every mode.
        EXPECT_TRUE(AnswerLibraryDialogProbe::search_field(D)->isEnabled());
        EXPECT_TRUE(AnswerLibraryDialogProbe::section_filter(D)->isEnabled());
    }
}

TEST_F(AnswerLibraryTest, SaveRefusesAnswersWithoutLabelOrTextAndStoresTheRest) {
    const auto Dialog = open(true, EXECUTIVE_SUMMARY);
    QSignalSpy Changed(Dialog.get(), &AnswerLibraryDialog::SnippetsChanged);
    QTest::mouseClick(AnswerLibraryDialogProbe::new_button(*Dialog), Qt::LeftButton);
    struct Case {
        QString Label;
        QString Text;
        QString Warning;
    };
    // The first case lacks both label and text and gets the label's warning, so the label is
    // checked first. Spaces and a line break count as no text.
    for (const Case& Each :
         {Case{QStringLiteral("   "), QString(), QStringLiteral("Give the answer a label so you can find it again.")},
          Case{QStringLiteral("Mission"), QStringLiteral(" \n "), QStringLiteral("An answer needs some text.")}}) {
        AnswerLibraryDialogProbe::label_field(*Dialog)->setText(Each.Label);
        AnswerLibraryDialogProbe::body_edit(*Dialog)->setPlainText(Each.Text);
        QTest::mouseClick(AnswerLibraryDialogProbe::save_button(*Dialog), Qt::LeftButton);
        EXPECT_EQ(maker_toast_texts(Dialog.get()).last(), Each.Warning);
        EXPECT_EQ(mode(*Dialog), QStringLiteral("create"));
    }
    EXPECT_EQ(maker_toast_texts(Dialog.get()).size(), 2);
    EXPECT_EQ(_store->count(DEFAULT_ORGANIZATION_ID), 0);
    EXPECT_EQ(Changed.count(), 0);

    AnswerLibraryDialogProbe::label_field(*Dialog)->setText(QStringLiteral("  Mission  "));
    AnswerLibraryDialogProbe::body_edit(*Dialog)->setHtml(QStringLiteral("<p>We serve <b>twelve</b> villages.</p>"));
    // The tags are split at commas, trimmed, put in lower case and freed of repeats: Org and org
    // become one, and two tags are stored.
    AnswerLibraryDialogProbe::tags_field(*Dialog)->setText(QStringLiteral("Org,  water , org"));
    QTest::mouseClick(AnswerLibraryDialogProbe::save_button(*Dialog), Qt::LeftButton);
    EXPECT_EQ(Changed.count(), 1);
    EXPECT_EQ(maker_toast_texts(Dialog.get()).last(), QStringLiteral("Saved \u201CMission\u201D"));
    const QList<AnswerSnippet> Stored = _store->list_snippets(DEFAULT_ORGANIZATION_ID);
    ASSERT_EQ(Stored.size(), 1);
    EXPECT_EQ(Stored[0].Label, QStringLiteral("Mission"));
    EXPECT_EQ(Stored[0].SectionKey, section_key_for(EXECUTIVE_SUMMARY));
    EXPECT_EQ(Stored[0].Tags, (QStringList{QStringLiteral("org"), QStringLiteral("water")}));
    // The bold goes in as an HTML element and is stored as an inline font weight, so the check
    // looks for the style and not for the element.
    EXPECT_TRUE(Stored[0].BodyHtml.contains(QStringLiteral("font-weight:700")));
    EXPECT_EQ(mode(*Dialog), QStringLiteral("browse"));
    EXPECT_EQ(AnswerLibraryDialogProbe::title_label(*Dialog)->text(), QStringLiteral("Mission"));

    // Edit, then Cancel: the stored label comes back and the store is not touched.
    QTest::mouseClick(AnswerLibraryDialogProbe::edit_button(*Dialog), Qt::LeftButton);
    AnswerLibraryDialogProbe::label_field(*Dialog)->setText(QStringLiteral("Changed"));
    QTest::mouseClick(AnswerLibraryDialogProbe::cancel_edit_button(*Dialog), Qt::LeftButton);
    EXPECT_EQ(AnswerLibraryDialogProbe::label_field(*Dialog)->text(), QStringLiteral("Mission"));
    EXPECT_EQ(_store->list_snippets(DEFAULT_ORGANIZATION_ID)[0].Label, QStringLiteral("Mission"));
    EXPECT_EQ(Changed.count(), 1);
}

TEST_F(AnswerLibraryTest, TheSectionOfAnAnswerBeingWrittenIsTheOneItsFieldShows) {
    // Audit puts M&E among the section field's entries, without which the first case could not
    // choose it, and gives that case's search a row to show.
    store(QStringLiteral("Audit"), QStringLiteral("m&e"));
    struct Case {
        const char* Name;
        std::function<void(AnswerLibraryDialog&)> Pick;
        QString ExpectedKey;
    };
    const Case Cases[] = {
        {"picked, then a search",
         [](AnswerLibraryDialog& Dialog) {
             choose(AnswerLibraryDialogProbe::section_field(Dialog), QStringLiteral("M&E"));
             // Two searches reload the list after the choice: first Audit alone, then everything
             // again. Neither reload may put the section field back to the caller's Executive
             // Summary.
             AnswerLibraryDialogProbe::search_field(Dialog)->setText(QStringLiteral("audit"));
             AnswerLibraryDialogProbe::search_field(Dialog)->setText(QString());
         },
         QStringLiteral("m&e")},
        {"typed without Enter",
         [](AnswerLibraryDialog& Dialog) {
             // clear drops the caller's section that New filled in, or the typed text would be
             // added to it. No Enter follows, so Save has to go by the field's text and not by its
             // last chosen entry.
             AnswerLibraryDialogProbe::section_field(Dialog)->lineEdit()->clear();
             QTest::keyClicks(AnswerLibraryDialogProbe::section_field(Dialog)->lineEdit(),
                              QStringLiteral("Risk Analysis"));
         },
         section_key_for(QStringLiteral("Risk Analysis"))},
        {"typed with Enter",
         [](AnswerLibraryDialog& Dialog) {
             AnswerLibraryDialogProbe::section_field(Dialog)->lineEdit()->clear();
             QTest::keyClicks(AnswerLibraryDialogProbe::section_field(Dialog)->lineEdit(),
                              QStringLiteral("Our Partners"));
             // Return takes the typed section in without ending the writing, as Save is still to
             // be pressed. The search then reloads the list, which must leave the new section in
             // the field.
             QTest::keyClick(AnswerLibraryDialogProbe::section_field(Dialog)->lineEdit(), Qt::Key_Return);
             AnswerLibraryDialogProbe::search_field(Dialog)->setText(QStringLiteral("a"));
         },
         section_key_for(QStringLiteral("Our Partners"))},
        {"the caller's, untouched", [](AnswerLibraryDialog&) {}, section_key_for(EXECUTIVE_SUMMARY)},
    };
    for (const Case& Each : Cases) {
        SCOPED_TRACE(Each.Name);
        const auto Dialog = open(true, EXECUTIVE_SUMMARY);
        QTest::mouseClick(AnswerLibraryDialogProbe::new_button(*Dialog), Qt::LeftButton);
        // Each answer is labelled with its case's name, so it can be found again below while the
        // answers of earlier cases stay in the store.
        AnswerLibraryDialogProbe::label_field(*Dialog)->setText(QString::fromLatin1(Each.Name));
        AnswerLibraryDialogProbe::body_edit(*Dialog)->setPlainText(QStringLiteral("Text."));
        Each.Pick(*Dialog);
        QTest::mouseClick(AnswerLibraryDialogProbe::save_button(*Dialog), Qt::LeftButton);
        const QList<AnswerSnippet> Found =
            _store->list_snippets(DEFAULT_ORGANIZATION_ID, QString::fromLatin1(Each.Name));
        // One hit is due even for "typed with Enter", although "typed without Enter" was stored
        // one case earlier and contains each of its words.
        ASSERT_EQ(Found.size(), 1);
        EXPECT_EQ(Found[0].SectionKey, Each.ExpectedKey);
    }
}

TEST_F(AnswerLibraryTest, DuplicateStartsAnUnstoredCopyInTheCallersSection) {
    const qint64 Source = store(QStringLiteral("Mission"), QStringLiteral("m&e"),
                                {QStringLiteral("water"), QStringLiteral("org")}, QStringLiteral("Clean water."), 4);
    const auto Dialog = open(true, QStringLiteral("Budget"));
    QSignalSpy Changed(Dialog.get(), &AnswerLibraryDialog::SnippetsChanged);
    // Nothing is selected first: the dialog opens on its one answer, and Duplicate takes that. The
    // copy keeps text and tags but swaps the section m&e for the caller's Budget.
    QTest::mouseClick(AnswerLibraryDialogProbe::duplicate_button(*Dialog), Qt::LeftButton);
    EXPECT_EQ(mode(*Dialog), QStringLiteral("create"));
    EXPECT_EQ(AnswerLibraryDialogProbe::title_label(*Dialog)->text(), NEW_ANSWER_TITLE);
    EXPECT_EQ(AnswerLibraryDialogProbe::label_field(*Dialog)->text(), QStringLiteral("Mission (copy)"));
    EXPECT_EQ(AnswerLibraryDialogProbe::tags_field(*Dialog)->text(), QStringLiteral("water, org"));
    EXPECT_EQ(AnswerLibraryDialogProbe::body_edit(*Dialog)->toPlainText(), QStringLiteral("Clean water."));
    EXPECT_EQ(AnswerLibraryDialogProbe::section_field(*Dialog)->currentText(), QStringLiteral("Budget"));
    EXPECT_EQ(Changed.count(), 0);
    QTest::mouseClick(AnswerLibraryDialogProbe::save_button(*Dialog), Qt::LeftButton);
    EXPECT_EQ(Changed.count(), 1);
    // The word copy stands in the new label alone, so the source is not among the results. The
    // copy starts at 0 uses although its source has 4.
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
    // Cancel has to come first: the answer survives it and is there to be asked about again. Yes
    // then removes the one answer in the store.
    for (const QMessageBox::StandardButton Answer : {QMessageBox::Cancel, QMessageBox::Yes}) {
        // The handler takes the place of running the message box: it gets the box, checks it and
        // returns the button as if pressed, so no modal loop waits for a user. It lasts for one
        // round of the loop.
        ScopedDialogHandlers Handlers({.Exec = [&](QDialog& Box) {
            auto* Message = qobject_cast<QMessageBox*>(&Box);
            Questions.append(Message->windowTitle() + QStringLiteral("|") + Message->text());
            EXPECT_EQ(Message->defaultButton(), Message->button(QMessageBox::Cancel));
            return static_cast<int>(Answer);
        }});
        QTest::mouseClick(AnswerLibraryDialogProbe::delete_button(*Dialog), Qt::LeftButton);
    }
    ASSERT_EQ(Questions.size(), 2);
    EXPECT_EQ(Questions[0], QStringLiteral("Delete this answer?|\u201CMission\u201D will be removed from the Answer "
                                           "Library.\n\nProposals that already used it are not affected \u2014 "
                                           "inserting copies the text, so their wording stays exactly as it is."));
    // Two questions but one signal, and one toast below: the cancelled round leaves no trace.
    EXPECT_EQ(Changed.count(), 1);
    EXPECT_EQ(_store->count(DEFAULT_ORGANIZATION_ID), 0);
    EXPECT_EQ(maker_toast_texts(Dialog.get()), QStringList{QStringLiteral("Deleted \u201CMission\u201D")});
    EXPECT_EQ(AnswerLibraryDialogProbe::title_label(*Dialog)->text(), EMPTY_DETAIL_TEXT);
}

TEST_F(AnswerLibraryTest, InsertHandsBackTheShownAnswerAndCloseHandsBackNothing) {
    store(QStringLiteral("Mission"));
    store(QStringLiteral("Team"));
    const auto Dialog = open();
    // Neither answer has been used, and Team, stored second, is listed first. Row 1 is therefore
    // Mission and not the answer the dialog opened on, so Insert must go by the current selection.
    AnswerLibraryDialogProbe::snippet_list(*Dialog)->setCurrentRow(1);
    QTest::mouseClick(AnswerLibraryDialogProbe::insert_button(*Dialog), Qt::LeftButton);
    EXPECT_EQ(Dialog->result(), QDialog::Accepted);
    ASSERT_TRUE(Dialog->inserted_snippet().has_value());
    EXPECT_EQ(Dialog->inserted_snippet()->Label, QStringLiteral("Mission"));
    EXPECT_EQ(
        AnswerLibraryDialogProbe::button_box(*Dialog)->buttonRole(AnswerLibraryDialogProbe::insert_button(*Dialog)),
        QDialogButtonBox::AcceptRole);

    const auto Closed = open();
    // An answer is on show here as well, yet closing must not hand it over: the caller can tell by
    // the empty optional.
    QTest::mouseClick(AnswerLibraryDialogProbe::button_box(*Closed)->button(QDialogButtonBox::Close), Qt::LeftButton);
    EXPECT_EQ(Closed->result(), QDialog::Rejected);
    EXPECT_FALSE(Closed->inserted_snippet().has_value());
}

// ---- The keyboard ---------------------------------------------------------------------------

// Tab and Shift+Tab walk the dialog in every mode without staying put or landing on a command
// the mode hides (Save answer and Cancel while browsing, Insert while editing or without a
// proposal), also after a style change shows the footer's buttons again and after the focus
// was on a command that its own press hid.
TEST_F(AnswerLibraryTest, TabAndShiftTabWalkOnlyTheCommandsShown) {
    store(QStringLiteral("Mission"));
    store(QStringLiteral("Team"));
    struct Case {
        const char* Name;
        bool CanInsert;
        std::function<void(AnswerLibraryDialog&)> Go;
    };
    const auto Press = [](QPushButton* (*Button)(const AnswerLibraryDialog&)) {
        return [Button](AnswerLibraryDialog& Dialog) {
            // The button gets the focus before Space presses it, so the focus sits on the very
            // command that the mode change then hides or disables.
            Button(Dialog)->setFocus(Qt::TabFocusReason);
            QTest::keyClick(Button(Dialog), Qt::Key_Space);
        };
    };
    const auto Restyle = [](AnswerLibraryDialog& Dialog) {
        Dialog.setFont(QFont(QStringLiteral("DejaVu Sans"), 11));
        Dialog.setStyleSheet(QStringLiteral("QLabel{}"));
    };
    const Case Cases[] = {
        {"browse", true, [](AnswerLibraryDialog&) {}},
        {"browse without a proposal", false, [](AnswerLibraryDialog&) {}},
        {"browse after a style change", true, Restyle},
        {"browse without a proposal after a style change", false, Restyle},
        {"edit", true, Press(&AnswerLibraryDialogProbe::edit_button)},
        {"edit after a style change", true,
         [&](AnswerLibraryDialog& Dialog) {
             Press (&AnswerLibraryDialogProbe::edit_button)(Dialog);
             Restyle(Dialog);
         }},
        {"create", true, Press(&AnswerLibraryDialogProbe::new_button)},
        {"edit cancelled by its own key", true,
         [&](AnswerLibraryDialog& Dialog) {
             // Edit and Cancel each hold the focus when their own press hides them, so the focus
             // has to find a new place twice before the walk begins.
             Press (&AnswerLibraryDialogProbe::edit_button)(Dialog);
             Press (&AnswerLibraryDialogProbe::cancel_edit_button)(Dialog);
         }},
        {"nothing shown", true,
         [](AnswerLibraryDialog& Dialog) {
             AnswerLibraryDialogProbe::search_field(Dialog)->setText(QStringLiteral("zzz"));
         }},
    };
    for (const Case& Each : Cases) {
        SCOPED_TRACE(Each.Name);
        const auto Dialog = open(Each.CanInsert);
        Dialog->show();
        QApplication::setActiveWindow(Dialog.get());
        // Keyboard focus needs an active window; without one, a failed walk would say nothing
        // about the tab order.
        ASSERT_TRUE(QTest::qWaitForWindowActive(Dialog.get()));
        Each.Go(*Dialog);
        // Lets queued events run, such as those a restyle or a mode change posts, so the walk
        // meets the dialog in its settled state.
        QApplication::processEvents();
        AnswerLibraryDialogProbe::search_field(*Dialog)->setFocus(Qt::TabFocusReason);
        for (const bool IsForward : {true, false}) {
            const TabWalk Walk = walk_tab(30, IsForward);
            EXPECT_EQ(Walk.Faults, QStringList())
                << (IsForward ? "forward: " : "backward: ") << Walk.stop_names().join(u' ').toStdString();
        }
        // Takes this window away before the next case's dialog asks to be the active one.
        Dialog->hide();
    }
}

// Enter in the label or tags box does what Save does: a whole answer is stored and shown,
// one without text is refused as Save refuses it; the dialog stays open either way.
TEST_F(AnswerLibraryTest, EnterInTheLabelOrTagsBoxSavesTheAnswer) {
    const auto Dialog = open(true, EXECUTIVE_SUMMARY);
    Dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Dialog.get()));
    QTest::mouseClick(AnswerLibraryDialogProbe::new_button(*Dialog), Qt::LeftButton);
    AnswerLibraryDialogProbe::label_field(*Dialog)->setText(QStringLiteral("Mission"));
    QTest::keyClick(AnswerLibraryDialogProbe::label_field(*Dialog), Qt::Key_Return);
    // value(0) gives an empty string for an empty list, so a missing toast fails the comparison
    // instead of reading past the end.
    EXPECT_EQ(maker_toast_texts(Dialog.get()).value(0), QStringLiteral("An answer needs some text."));
    EXPECT_EQ(_store->count(DEFAULT_ORGANIZATION_ID), 0);

    struct Case {
        QLineEdit* Box;
        int Key;
    };
    int Stored = 0;
    for (const Case& Each : {Case{AnswerLibraryDialogProbe::label_field(*Dialog), Qt::Key_Return},
                             Case{AnswerLibraryDialogProbe::tags_field(*Dialog), Qt::Key_Enter}}) {
        // The first round goes on with the refused answer, still in create mode with its label
        // Mission. The second starts from browse mode after a save, so it needs New and a label of
        // its own.
        if (Stored > 0) {
            QTest::mouseClick(AnswerLibraryDialogProbe::new_button(*Dialog), Qt::LeftButton);
            AnswerLibraryDialogProbe::label_field(*Dialog)->setText(QStringLiteral("Vision"));
        }
        AnswerLibraryDialogProbe::body_edit(*Dialog)->setPlainText(QStringLiteral("Clean water for every village."));
        // Qt reports Return on the main keys and Enter on the keypad as different keys, so one
        // round uses the first and the other the second.
        QTest::keyClick(Each.Box, static_cast<Qt::Key>(Each.Key));
        ++Stored;
        EXPECT_EQ(_store->count(DEFAULT_ORGANIZATION_ID), Stored);
        EXPECT_EQ(mode(*Dialog), QStringLiteral("browse"));
        EXPECT_TRUE(Dialog->isVisible());
        // 0 is also the value of QDialog::Rejected, so isVisible above is what tells an open
        // dialog from one that was dismissed.
        EXPECT_EQ(Dialog->result(), 0);
    }
}
