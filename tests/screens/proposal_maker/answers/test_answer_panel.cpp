// The Answers tab: its rows and headings, what a render shows for each kind of input, the
// fold of the other answers across renders, and renders that remove their own trigger.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "screens/proposal_maker/answers/answer_panel.h"

namespace {

using namespace answer_panel;

// Builds one answer with an Id that is set. A null BodyHtml, which is the default, is replaced by
// a paragraph made from the label: "Mission" gets "<p>Mission text.</p>". An empty but non-null
// body is kept as it is, so a test can ask for an answer without text.
AnswerSnippet answer(qint64 Id, const QString& Label, int UsedCount = 0, const QString& BodyHtml = QString()) {
    AnswerSnippet Snippet;
    Snippet.Id = Id;
    Snippet.Label = Label;
    Snippet.UsedCount = UsedCount;
    Snippet.BodyHtml = BodyHtml.isNull() ? QStringLiteral("<p>") + Label + QStringLiteral(" text.</p>") : BodyHtml;
    return Snippet;
}

// Ids count up from FirstId in label order, so three labels starting at 10 get 10, 11 and 12. Pass
// a different start when two lists go into the same render, or their ids overlap.
QList<AnswerSnippet> answers(const QStringList& Labels, qint64 FirstId = 1) {
    QList<AnswerSnippet> List;
    for (const QString& Label : Labels) {
        List.append(answer(FirstId++, Label));
    }
    return List;
}

// What the list shows, top to bottom: "H:" headings, "R:" answer rows, "T:" the toggle,
// "M:" messages.
QStringList shown(const AnswerPanel& Panel) {
    // Reads the layout rather than what is visible on screen, so the panel never has to be shown.
    // The result is a snapshot: call it again after each render or click.
    QStringList Lines;
    for (int Index = 0; Index < Panel.list_layout()->count(); ++Index) {
        // An item that holds no widget, such as a stretch, gives null here. Every cast below then
        // fails and the item adds no line.
        QWidget* Widget = Panel.list_layout()->itemAt(Index)->widget();
        if (auto* Row = qobject_cast<SnippetRow*>(Widget)) {
            Lines.append(QStringLiteral("R:") + Row->label_label()->text());
        } else if (auto* Heading = qobject_cast<GroupHeading*>(Widget)) {
            Lines.append(QStringLiteral("H:") + Heading->text());
        } else if (auto* Toggle = qobject_cast<QPushButton*>(Widget)) {
            Lines.append(QStringLiteral("T:") + Toggle->text());
        } else if (auto* Message = qobject_cast<QLabel*>(Widget)) {
            // The plain QLabel cast has to stay last. qobject_cast also accepts subclasses, so
            // tried earlier it would claim any label-derived widget that has a prefix of its own.
            Lines.append(QStringLiteral("M:") + Message->text());
        }
    }
    return Lines;
}

// Finds the toggle by its accessible name because its text changes with the arrow and the count.
// Returns null when the list has no toggle. Look it up afresh after each render or click, since a
// flip puts a new button in the list.
QPushButton* toggle(const AnswerPanel& Panel) {
    for (int Index = 0; Index < Panel.list_layout()->count(); ++Index) {
        auto* Button = qobject_cast<QPushButton*>(Panel.list_layout()->itemAt(Index)->widget());
        if (Button != nullptr && Button->accessibleName() == QStringLiteral("Other answers")) {
            return Button;
        }
    }
    return nullptr;
}

// The expected line for a closed toggle, with the "T:" prefix included so that it compares
// directly with an entry of shown(). folded(3) ends in "Other answers (3)".
QString folded(int Count) {
    return QStringLiteral("T:\u25B8 Other answers (") + QString::number(Count) + QStringLiteral(")");
}
// Same line as folded() except for the arrow, which points down instead of right.
QString unfolded(int Count) {
    return QStringLiteral("T:\u25BE Other answers (") + QString::number(Count) + QStringLiteral(")");
}

}  // namespace

// ---- Rows and headings ------------------------------------------------------------------

TEST(AnswerRows, ShowLabelPreviewAndUseCountAndAnnounceOnlyTheirId) {
    // Once the two spaces collapse into one, this is 149 + 1 + 3 = 153 characters. The expected
    // preview is the 149 letters plus an ellipsis, 150 in all, so the cut falls at the space and
    // no blank may be left before the ellipsis.
    const QString Long = QString(149, QLatin1Char('a')) + QStringLiteral("  bcd");
    struct Case {
        const char* Name;
        AnswerSnippet Snippet;
        qint64 ExpectedId;
        QString Used;
        QString Preview;
        QString InsertName;
    };
    AnswerSnippet NoId = answer(0, QStringLiteral("Draft"), 0, QStringLiteral("<p>One</p><p>Two</p>"));
    // The helper always sets an id, so it is cleared here to get an answer that has none. Such a
    // row still emits its signals, with 0 as the id.
    NoId.Id.reset();
    // The first body also checks that neighbouring paragraphs are joined with a space, "One Two"
    // and not "OneTwo". A count of zero is still displayed, and an empty label leaves the button
    // names ending in their trailing space.
    const Case Cases[] = {
        {"no id", NoId, 0, QStringLiteral("used 0\u00D7"), QStringLiteral("One Two"),
         QStringLiteral("Insert answer Draft")},
        {"used twelve times, cut preview",
         answer(7, QStringLiteral("Mission"), 12, QStringLiteral("<p>") + Long + QStringLiteral("</p>")), 7,
         QStringLiteral("used 12\u00D7"), QString(149, QLatin1Char('a')) + QStringLiteral("\u2026"),
         QStringLiteral("Insert answer Mission")},
        {"empty label and body", answer(3, QString(), 1, QStringLiteral("")), 3, QStringLiteral("used 1\u00D7"),
         QString(), QStringLiteral("Insert answer ")},
    };
    for (const Case& Each : Cases) {
        SCOPED_TRACE(Each.Name);
        SnippetRow Row(Each.Snippet);
        EXPECT_EQ(Row.label_label()->text(), Each.Snippet.Label);
        EXPECT_EQ(Row.preview_label()->text(), Each.Preview);
        QStringList Labels;
        // The use count is searched for among all labels of the row, so the check does not depend
        // on where the row places it. On failure the joined texts show what was there.
        for (const QLabel* Label : Row.findChildren<QLabel*>()) {
            Labels.append(Label->text());
        }
        EXPECT_TRUE(Labels.contains(Each.Used)) << Labels.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(Row.insert_button()->accessibleName(), Each.InsertName);
        EXPECT_EQ(Row.edit_button()->accessibleName(), QStringLiteral("Edit answer ") + Each.Snippet.Label);

        // Both spies are attached before the first click, so each click is checked for the signal
        // it must send and for the one it must not.
        QSignalSpy Inserts(&Row, &SnippetRow::InsertRequested);
        QSignalSpy Edits(&Row, &SnippetRow::EditRequested);
        QTest::mouseClick(Row.insert_button(), Qt::LeftButton);
        // This must be an ASSERT: first() on an empty spy is invalid, so the test has to stop here
        // if nothing was emitted.
        ASSERT_EQ(Inserts.count(), 1);
        EXPECT_EQ(Inserts.first().first().toLongLong(), Each.ExpectedId);
        EXPECT_EQ(Edits.count(), 0);
        QTest::mouseClick(Row.edit_button(), Qt::LeftButton);
        ASSERT_EQ(Edits.count(), 1);
        EXPECT_EQ(Edits.first().first().toLongLong(), Each.ExpectedId);
        EXPECT_EQ(Inserts.count(), 1);
    }
}

TEST(AnswerRows, TheHairlineRuleReachesTheRowAloneAndHeadingsKeepTheirCase) {
    // The list styles its rows; the rule's selector is the row's own class.
    const AnswerPanel Panel;
    // The selector keeps the border off the labels and buttons inside a row, which a rule without
    // a selector would also reach. Only the end of the selector is matched, so a namespace prefix
    // in front of the class name passes too.
    EXPECT_TRUE(Panel.list_container()->styleSheet().contains(QStringLiteral("SnippetRow{border-bottom:1px solid ")));
    const GroupHeading Heading(QStringLiteral("Matching this section"));
    EXPECT_EQ(Heading.text(), QStringLiteral("Matching this section"));
    // The capitals come from the font, so text() still returns the heading as it was written. Code
    // that compares or reads headings sees the original case.
    EXPECT_EQ(Heading.font().capitalization(), QFont::AllUppercase);
}

// ---- Renders ----------------------------------------------------------------------------

TEST(AnswerPanelRender, ShowsWhatEachInputCallsFor) {
    const QList<AnswerSnippet> Two = answers({QStringLiteral("Mission"), QStringLiteral("Team")});
    // Ids start at 10 to stay clear of the matching answers, which have 1 and 2.
    const QList<AnswerSnippet> Three =
        answers({QStringLiteral("Audit"), QStringLiteral("Risks"), QStringLiteral("Map")}, 10);
    struct Case {
        const char* Name;
        QList<AnswerSnippet> Matching;
        QList<AnswerSnippet> Others;
        QString SectionName;
        QStringList Expected;
    };
    const QString Heading = QStringLiteral("H:Matching this section \u2014 Executive Summary");
    // A fresh panel starts folded, so the other answers appear only as a count on the toggle. With
    // both lists empty the two empty-state messages replace heading and toggle, even though a
    // section is named. An empty section name with others present changes the heading and drops
    // the no-match message.
    const Case Cases[] = {
        {"nothing at all (no proposal, or a search that finds nothing)",
         {},
         {},
         QStringLiteral("Executive Summary"),
         {QStringLiteral("M:") + EMPTY_TITLE, QStringLiteral("M:") + EMPTY_BODY}},
        {"matching and others",
         Two,
         Three,
         QStringLiteral("Executive Summary"),
         {Heading, QStringLiteral("R:Mission"), QStringLiteral("R:Team"), folded(3)}},
        {"no match in a section",
         {},
         Three,
         QStringLiteral("Executive Summary"),
         {Heading, QStringLiteral("M:") + NO_MATCH_BODY, folded(3)}},
        {"before the first section", {}, Three, QString(), {QStringLiteral("H:All answers"), folded(3)}},
        {"no others: no toggle",
         Two,
         {},
         QStringLiteral("Executive Summary"),
         {Heading, QStringLiteral("R:Mission"), QStringLiteral("R:Team")}},
    };
    for (const Case& Each : Cases) {
        SCOPED_TRACE(Each.Name);
        // Each case needs its own panel, because a panel carries its fold from one render to the
        // next.
        AnswerPanel Panel;
        Panel.render_snippets(Each.Matching, Each.Others, Each.SectionName);
        EXPECT_EQ(shown(Panel), Each.Expected);
    }

    // The empty state's title and body differ in size and weight only.
    AnswerPanel Panel;
    // The empty state has no heading, so the title is item 0 and the body item 1.
    Panel.render_snippets({}, {});
    const auto* Title = qobject_cast<QLabel*>(Panel.list_layout()->itemAt(0)->widget());
    const auto* Body = qobject_cast<QLabel*>(Panel.list_layout()->itemAt(1)->widget());
    EXPECT_TRUE(Title->styleSheet().contains(QStringLiteral("font-weight:600")));
    EXPECT_TRUE(Body->styleSheet().contains(QStringLiteral("font-weight:400")));
}

TEST(AnswerPanelRender, TheFoldIsRememberedAcrossRendersAndFlipsWithoutTheHost) {
    AnswerPanel Panel;
    QSignalSpy Inserts(&Panel, &AnswerPanel::InsertRequested);
    QSignalSpy Edits(&Panel, &AnswerPanel::EditRequested);
    QSignalSpy Manage(&Panel, &AnswerPanel::ManageRequested);
    const QList<AnswerSnippet> Three =
        answers({QStringLiteral("Audit"), QStringLiteral("Risks"), QStringLiteral("Map")});
    Panel.render_snippets({}, Three, QStringLiteral("Budget"));

    // Unfold: the others' rows follow the toggle, in the order given.
    toggle(Panel)->click();
    // mid(2) skips the heading and the no-match message, leaving the toggle and what follows it.
    EXPECT_EQ(shown(Panel).mid(2), (QStringList{unfolded(3), QStringLiteral("R:Audit"), QStringLiteral("R:Risks"),
                                                QStringLiteral("R:Map")}));
    // Another section's lists stay unfolded; a render without others shows no toggle, and
    // the next render with others remembers the fold.
    Panel.render_snippets(answers({QStringLiteral("Mission")}), answers({QStringLiteral("Team")}, 5),
                          QStringLiteral("Objectives"));
    // Here the two skipped entries are the heading and the one matching row, "R:Mission".
    EXPECT_EQ(shown(Panel).mid(2), (QStringList{unfolded(1), QStringLiteral("R:Team")}));
    Panel.render_snippets(answers({QStringLiteral("Mission")}), {}, QStringLiteral("Objectives"));
    EXPECT_EQ(toggle(Panel), nullptr);
    Panel.render_snippets({}, Three, QStringLiteral("Budget"));
    // Index 2 is the toggle again: heading, no-match message, toggle.
    EXPECT_EQ(shown(Panel).at(2), unfolded(3));

    // Two clicks give the first state back; the host heard nothing.
    toggle(Panel)->click();
    // The toggle being last also proves that the rows of the other answers are gone, since they
    // come after it when unfolded.
    EXPECT_EQ(shown(Panel).last(), folded(3));
    toggle(Panel)->click();
    EXPECT_EQ(shown(Panel).at(2), unfolded(3));
    // The spies have been listening since before the first render, so this sum covers every render
    // and flip so far.
    EXPECT_EQ(Inserts.count() + Edits.count() + Manage.count(), 0);

    // A section label set since shows at the toggle's next render.
    Panel.set_section_label(QString());
    toggle(Panel)->click();
    // The flip rebuilds the list from the lists of the last render, none matching and three
    // others, with the new label. Clearing the label gives "Any section" and not the "All answers"
    // heading, which comes from an empty section name passed to render_snippets.
    EXPECT_EQ(shown(Panel), (QStringList{QStringLiteral("H:Matching this section \u2014 Any section"),
                                         QStringLiteral("M:") + NO_MATCH_BODY, folded(3)}));
}

TEST(AnswerPanelRender, ARenderFromTheTogglesOwnClickRemovesItSafely) {
    AnswerPanel Panel;
    Panel.render_snippets({}, answers({QStringLiteral("Audit")}), QStringLiteral("Budget"));
    // QPointer turns null when the button is destroyed, so the test can ask about it afterwards
    // without touching a dangling pointer.
    const QPointer<QPushButton> First = toggle(Panel);
    QTest::mouseClick(First, Qt::LeftButton);
    // Still there right after its own click handler, gone once the events have run.
    ASSERT_FALSE(First.isNull());
    // The click handler runs while the button is still processing its own mouse event, so deleting
    // it there would pull it from under the running code. It is detached from its parent instead
    // and left for a deferred delete.
    EXPECT_EQ(First->parent(), nullptr);
    EXPECT_NE(toggle(Panel), First.data());
    // Control does not return to an event loop inside the test, so the pending deletions are
    // delivered by hand. The null receiver means those of all objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(First.isNull());
    EXPECT_EQ(shown(Panel).last(), QStringLiteral("R:Audit"));
}

TEST(AnswerPanelRender, RowRequestsPassThroughAndTheSearchIsReadTrimmed) {
    AnswerPanel Panel;
    QSignalSpy Inserts(&Panel, &AnswerPanel::InsertRequested);
    QSignalSpy Edits(&Panel, &AnswerPanel::EditRequested);
    QSignalSpy Manage(&Panel, &AnswerPanel::ManageRequested);
    QSignalSpy Search(&Panel, &AnswerPanel::SearchChanged);
    Panel.render_snippets(answers({QStringLiteral("Mission")}, 42), {});
    // The render has a single answer, so the first row found is the one with id 42.
    auto* Row = Panel.list_container()->findChild<SnippetRow*>();
    QTest::mouseClick(Row->insert_button(), Qt::LeftButton);
    QTest::mouseClick(Row->edit_button(), Qt::LeftButton);
    QTest::mouseClick(Panel.manage_button(), Qt::LeftButton);
    ASSERT_EQ(Inserts.count(), 1);
    EXPECT_EQ(Inserts.first().first().toLongLong(), 42);
    ASSERT_EQ(Edits.count(), 1);
    EXPECT_EQ(Edits.first().first().toLongLong(), 42);
    EXPECT_EQ(Manage.count(), 1);
    EXPECT_EQ(Panel.manage_button()->text(), MANAGE_LINK_LABEL);

    QTest::keyClicks(Panel.search_field(), QStringLiteral("  "));
    // Each typed character sends its own signal, hence two for two spaces. The signal carries the
    // raw text, while search_text() trims it and so reads as empty.
    ASSERT_EQ(Search.count(), 2);
    EXPECT_EQ(Search.last().first().toString(), QStringLiteral("  "));
    EXPECT_EQ(Panel.search_text(), QString());
}

TEST(AnswerPanelRender, RowsBeyondTheFirstPassFollowInOrderUnlessANewRenderCameFirst) {
    QStringList Labels;
    // Two full passes and three rows more, so one further pass cannot finish the list. If
    // ROWS_PER_PASS were 10, this would give 23 rows, with 13 still to come after the first 10.
    for (int Number = 1; Number <= ROWS_PER_PASS * 2 + 3; ++Number) {
        Labels.append(QStringLiteral("Answer ") + QString::number(Number));
    }
    QStringList Rows;
    for (const QString& Label : Labels) {
        Rows.append(QStringLiteral("R:") + Label);
    }
    AnswerPanel Panel;
    Panel.render_snippets(answers(Labels), answers({QStringLiteral("Audit")}, 100), QStringLiteral("Budget"));
    // No events have run yet, so there is only the heading and the first pass. The toggle is
    // missing as well: it has to wait for the last matching row, or later rows would land below
    // it.
    EXPECT_EQ(shown(Panel).size(), 1 + ROWS_PER_PASS);
    // Keeps running events until the count fits or the wait times out. The sum is the heading, all
    // rows and the toggle.
    QTRY_COMPARE(shown(Panel).size(), 1 + Rows.size() + 1);
    EXPECT_EQ(shown(Panel).mid(1, Rows.size()), Rows);
    EXPECT_EQ(shown(Panel).last(), folded(1));

    // A render before the rest was built: nothing of the first one comes after it.
    Panel.render_snippets(answers(Labels), {}, QStringLiteral("Budget"));
    // No events run between the two renders, so the first one still has rows outstanding when this
    // one replaces it.
    Panel.render_snippets(answers({QStringLiteral("Mission")}), {}, QStringLiteral("Budget"));
    // Gives leftover work from the first render the chance to run, and a second turn in case it
    // posted more. Without this the comparison below would pass even if stale rows were still on
    // their way.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(shown(Panel),
              (QStringList{QStringLiteral("H:Matching this section \u2014 Budget"), QStringLiteral("R:Mission")}));
}
