// The landing screen's cards as a person meets them: the card surface and its header, the
// status chips, the hero's two lists and their empty states, the completeness ring, the
// documents card, the recent proposals table and the organisation tiles, and the rows'
// answers to a press of any mouse button. Stored text is always drawn as typed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocumentFragment>
#include <QVBoxLayout>
#include <memory>

#include "desktop/look/font_manager.h"
#include "desktop/look/theme.h"
#include "screens/dashboard/cards.h"
#include "tests/support/dashboard_cards_probe.h"
#include "widgets/motion.h"

namespace {

// The widgets a layout holds, in order.
QList<QWidget*> widgets_in(QLayout* Layout) {
    // A layout item that is a spacer or a nested layout has a null widget() and is skipped, so the
    // returned size counts only widgets placed directly in this layout. The tests rely on that
    // when they count rows.
    QList<QWidget*> Widgets;
    for (int Index = 0; Index < Layout->count(); ++Index) {
        if (QWidget* Widget = Layout->itemAt(Index)->widget()) {
            Widgets.append(Widget);
        }
    }
    return Widgets;
}

// The texts of a widget's labels, in creation order.
QStringList label_texts(const QWidget* Widget) {
    // The search is recursive, so labels nested deep inside a row or header are included. Callers
    // pick texts by position and drop leading card labels with mid(), so a label added to a card
    // shifts what they compare.
    QStringList Texts;
    for (const QLabel* Label : Widget->findChildren<QLabel*>()) {
        Texts.append(Label->text());
    }
    return Texts;
}

// What a person reads in a tooltip, rich or plain.
QString tooltip_as_read(const QWidget* Widget) {
    // Reading the HTML back to plain text undoes escaping: a tooltip holding "&lt;b&gt;" reads as
    // "<b>". The result can then be compared with the stored text whichever form the tooltip uses.
    return Qt::mightBeRichText(Widget->toolTip()) ? QTextDocumentFragment::fromHtml(Widget->toolTip()).toPlainText()
                                                  : Widget->toolTip();
}

// Builds a fully filled, dated row whose fixed texts are repeated word for word in the
// expectations below, so a change here must be made there too. Passing std::nullopt gives a row
// without an id, which must not report a press.
DeadlineRow deadline_row(std::optional<qint64> CallId, const QString& Title = QStringLiteral("Water for villages")) {
    DeadlineRow Row;
    Row.CallId = CallId;
    Row.DonorName = QStringLiteral("Tata Trusts");
    Row.Title = Title;
    Row.DeadlineText = QStringLiteral("3 days left");
    Row.DeadlineDateText = QStringLiteral("03/07/2026");
    Row.ReadinessPercent = 50;
    Row.ReadinessText = QStringLiteral("2 of 4 points");
    Row.AmountText = QStringLiteral("USD 60,000");
    return Row;
}

// AmountText is left unset, which the recent proposals table shows as a dash. KIND_WARNING is what
// puts the half-filled circle in front of "Draft" in the expected texts.
ProposalRow proposal_row(std::optional<qint64> ProposalId, const QString& Title = QStringLiteral("Clean water")) {
    ProposalRow Row;
    Row.ProposalId = ProposalId;
    Row.Title = Title;
    Row.DonorName = QStringLiteral("Tata Trusts");
    Row.UpdatedText = QStringLiteral("2 hours ago");
    Row.StatusLabel = QStringLiteral("Draft");
    Row.StatusKind = KIND_WARNING;
    return Row;
}

// The reduced motion setting is static and outlives a test. SetUp forces it on and TearDown clears
// the override with std::nullopt, which also undoes the value a test sets for itself.
class DashboardCardsTest : public ::testing::Test {
protected:
    void SetUp() override { MotionFactory::set_reduced_motion(true); }
    void TearDown() override { MotionFactory::set_reduced_motion(std::nullopt); }
};

}  // namespace

TEST_F(DashboardCardsTest, CardHasAHeaderOnlyWithATitleAndALinkOnlyWithBoth) {
    // The second case is the telling one: an action without a title gives neither header nor
    // button, because the button lives in the header.
    const struct {
        const char* Title;
        const char* Action;
        bool HasHeader;
        bool HasButton;
    } Cases[] = {
        {"", "", false, false},
        {"", "Open", false, false},
        {"Recent proposals", "", true, false},
        {"Recent proposals", "Open Proposal Maker", true, true},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(std::string(Case.Title) + " / " + Case.Action);
        Card Surface(QString::fromUtf8(Case.Title), QString::fromUtf8(Case.Action));
        Surface.body()->addWidget(new QLabel(QStringLiteral("Body")));
        Surface.resize(400, 200);
        Surface.show();
        // Geometry is only meaningful once the pending show and layout events have run; without
        // this the positions checked below could still be the initial ones.
        QApplication::processEvents();
        EXPECT_EQ(Surface.objectName(), QStringLiteral("DashboardCard"));
        auto* Header = Surface.findChild<QFrame*>(QStringLiteral("DashboardCardHeader"));
        EXPECT_EQ(Header != nullptr, Case.HasHeader);
        EXPECT_EQ(DashboardCardsProbe::action_button(Surface) != nullptr, Case.HasButton);
        // The body label was added after the card had built its own parts, so it is the last label
        // found, with or without a header.
        auto* Body = Surface.findChildren<QLabel*>().last();
        if (Header == nullptr) {
            EXPECT_EQ(Body->y(), Surface.contentsRect().top() + CARD_PADDING)
                << "the body starts at the top, inset by the padding";
            continue;
        }
        EXPECT_EQ(label_texts(Header).first(), QString::fromUtf8(Case.Title));
        // The height is taken from the header itself, so this pins down only its position and
        // width.
        EXPECT_EQ(Header->geometry(),
                  QRect(Surface.contentsRect().topLeft(), QSize(Surface.contentsRect().width(), Header->height())))
            << "the band runs edge to edge inside the border";
        // QRect::bottom() is top + height - 1, the last row of pixels inside the rectangle. A
        // header at y 1 with height 40 has bottom 40, so the first free row is 41 and the body
        // starts CARD_PADDING below that.
        EXPECT_EQ(Body->y(), Header->geometry().bottom() + 1 + CARD_PADDING);
        if (DashboardCardsProbe::action_button(Surface) != nullptr) {
            EXPECT_EQ(DashboardCardsProbe::action_button(Surface)->text(), QString::fromUtf8(Case.Action));
            // right() likewise names the last column inside the button, and width() - 1 is the
            // last column of the header, so the gap between them is exactly CARD_PADDING.
            EXPECT_EQ(DashboardCardsProbe::action_button(Surface)->geometry().right(),
                      Header->width() - 1 - CARD_PADDING)
                << "the link sits at the right end of the band";
        }
    }
}

TEST_F(DashboardCardsTest, PillsCarryGlyphWordAndColours) {
    // The glyph, a space and the text are joined first and trimmed as a whole. "  Due  " therefore
    // keeps its two leading spaces after the glyph's own space, three in all, and loses the
    // trailing ones; an empty text leaves just the glyph. An unknown kind has no glyph, so "  Odd
    // " is trimmed on both sides, and it takes the neutral colours.
    const struct {
        const char* Text;
        QString Kind;
        const char* Shown;
        const char* Foreground;
        const char* Background;
    } Cases[] = {
        {"Draft", KIND_DANGER, "\u2715 Draft", "danger", "danger_soft"},
        {"Submitted", KIND_OK, "\u2713 Submitted", "success", "success_soft"},
        {"  Odd  ", QStringLiteral("unknown"), "Odd", "text_muted", "surface_alt"},
        {"  Due  ", KIND_WARNING, "\u25D0   Due", "warning", "warning_soft"},
        {"", KIND_NEUTRAL, "\u25CB", "text_muted", "surface_alt"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Shown);
        // The pill is made without a parent, so the test has to own and delete it.
        std::unique_ptr<QLabel> Pill(make_pill(QString::fromUtf8(Case.Text), Case.Kind));
        EXPECT_EQ(Pill->text(), QString::fromUtf8(Case.Shown));
        // The accessible name takes the text untrimmed and without the glyph, so the odd case
        // expects its surrounding spaces here although they are not shown.
        EXPECT_EQ(Pill->accessibleName(), QStringLiteral("Status: ") + QString::fromUtf8(Case.Text));
        // The whole string is compared, so the order of the properties and the missing spaces
        // count as well as the colours.
        EXPECT_EQ(Pill->styleSheet(), QStringLiteral("color:") + COLORS[Case.Foreground] +
                                          QStringLiteral(";background:") + COLORS[Case.Background] +
                                          QStringLiteral(";border-radius:9px;padding:2px 9px;"));
        EXPECT_EQ(Pill->font().pixelSize(), FontManager::create_font(QStringLiteral("small"), true).pixelSize());
        EXPECT_TRUE(Pill->font().bold());
    }
}

TEST_F(DashboardCardsTest, LabelsShowStoredTextAsTyped) {
    // Under QLabel's default automatic format this string would be taken for rich text and its
    // tags would vanish from view, so it tells plain labels from the rest.
    const QString Markup = QStringLiteral("Budget <b>draft</b> & <i>notes</i>");
    std::unique_ptr<QLabel> Label(make_label(Markup));
    EXPECT_EQ(Label->textFormat(), Qt::PlainText);
    EXPECT_FALSE(Label->wordWrap());
    EXPECT_EQ(Label->styleSheet(),
              QStringLiteral("color:") + COLORS["text"] + QStringLiteral(";background:transparent;"));
    std::unique_ptr<QLabel> Pill(make_pill(Markup, KIND_OK));
    EXPECT_EQ(Pill->textFormat(), Qt::PlainText);

    // Every label of every card that shows a stored text.
    HeroCard Hero;
    // The markup goes into the title here, and below into both the label and the detail of a
    // compliance row and into a tile's name, so different label-building paths are covered by one
    // loop.
    Hero.show_deadlines({deadline_row(1, Markup)});
    RecentProposalsCard Recent;
    Recent.set_rows({proposal_row(1, Markup)});
    ComplianceCard Compliance;
    Compliance.set_rows({{Markup, Markup, KIND_DANGER}});
    OrganizationSummary Summary;
    Summary.Name = Markup;
    OrganizationTile Tile(Summary, false);
    for (const QWidget* Card : std::initializer_list<const QWidget*>{&Hero, &Recent, &Compliance, &Tile}) {
        for (const QLabel* Each : Card->findChildren<QLabel*>()) {
            EXPECT_EQ(Each->textFormat(), Qt::PlainText) << Each->text().toStdString();
        }
    }
    // The tooltip may be escaped HTML, so it is compared as read. Raw markup in it would be
    // rendered and come back without its tags.
    EXPECT_EQ(tooltip_as_read(DashboardCardsProbe::name_label(Tile)), Markup)
        << "the tooltip shows the name, not its markup";
}

TEST_F(DashboardCardsTest, HeroShowsEitherListOrItsEmptyState) {
    HeroCard Hero;
    Hero.show_deadlines({});
    EXPECT_EQ(DashboardCardsProbe::eyebrow(Hero)->text(), QStringLiteral("Closing soon"));
    EXPECT_EQ(DashboardCardsProbe::title(Hero)->text(), QStringLiteral("No open calls"));
    // The parent widget of the rows layout also holds the eyebrow and the title. mid(2) drops
    // those two and leaves the hint as the only other label.
    EXPECT_EQ(label_texts(DashboardCardsProbe::rows_host(Hero)->parentWidget()).mid(2),
              QStringList{QStringLiteral("Import a call in Call Intake and it will appear here.")});

    // Clearing the date and the amount checks that empty fields produce no label at all, rather
    // than an empty one that would shift the positions in the list.
    DeadlineRow Undated = deadline_row(4);
    Undated.DeadlineText = QStringLiteral("No deadline set");
    Undated.DeadlineDateText.clear();
    Undated.AmountText.clear();
    Hero.show_deadlines({Undated, deadline_row(5)});
    // The title is built from the first row only, and the deadline text goes on in lower case
    // after the dash. With no date there is no "closes" part; the single dated row further down
    // shows the form that has one.
    EXPECT_EQ(DashboardCardsProbe::title(Hero)->text(), QStringLiteral("Tata Trusts \u2014 no deadline set"));
    QList<QWidget*> Rows = widgets_in(DashboardCardsProbe::rows_host(Hero));
    // Stops the test here if the count is wrong, since the rows are indexed below.
    ASSERT_EQ(Rows.size(), 2) << "the hint went with the empty state";
    EXPECT_EQ(label_texts(Rows[0]),
              (QStringList{"Tata Trusts", "Water for villages \u00B7 2 of 4 points", "No deadline set"}))
        << "no amount and no date on an undated call without a ceiling";
    EXPECT_EQ(label_texts(Rows[1]), (QStringList{"Tata Trusts", "Water for villages \u00B7 2 of 4 points", "USD 60,000",
                                                 "03/07/2026", "3 days left"}));
    // Readiness and amount are not part of the row's accessible name; the progress bar carries the
    // readiness in a name of its own.
    EXPECT_EQ(Rows[1]->accessibleName(),
              QStringLiteral("Tata Trusts, Water for villages, 3 days left, closes 03/07/2026"));
    auto* Bar = Rows[1]->findChild<QProgressBar*>();
    ASSERT_NE(Bar, nullptr);
    EXPECT_EQ(Bar->value(), 50);
    EXPECT_FALSE(Bar->isTextVisible());
    EXPECT_EQ(tooltip_as_read(Bar), QStringLiteral("2 of 4 points"));
    EXPECT_EQ(Bar->accessibleName(), QStringLiteral("Checklist readiness: 2 of 4 points"));

    Hero.show_deadlines({deadline_row(5)});
    EXPECT_EQ(DashboardCardsProbe::title(Hero)->text(),
              QStringLiteral("Tata Trusts \u2014 3 days left, closes 03/07/2026"));

    Hero.show_proposals({});
    EXPECT_EQ(DashboardCardsProbe::eyebrow(Hero)->text(), QStringLiteral("Continue where you left off"));
    EXPECT_EQ(DashboardCardsProbe::title(Hero)->text(), QStringLiteral("Nothing in progress"));
    // The empty state puts its hint into the same layout as the rows, so an empty list gives one
    // widget, not zero.
    ASSERT_EQ(widgets_in(DashboardCardsProbe::rows_host(Hero)).size(), 1) << "no deadline row is left behind";
    EXPECT_EQ(qobject_cast<QLabel*>(widgets_in(DashboardCardsProbe::rows_host(Hero)).first())->text(),
              QStringLiteral("Start a proposal and it will wait for you here."));

    // A kind that is not known must still show its label, only without a glyph.
    ProposalRow Unknown = proposal_row(7);
    Unknown.StatusKind = QStringLiteral("other");
    Hero.show_proposals({proposal_row(6), Unknown});
    EXPECT_EQ(DashboardCardsProbe::title(Hero)->text(), QStringLiteral("Clean water"));
    Rows = widgets_in(DashboardCardsProbe::rows_host(Hero));
    ASSERT_EQ(Rows.size(), 2);
    EXPECT_EQ(label_texts(Rows[0]), (QStringList{"Clean water", "Tata Trusts \u00B7 2 hours ago", "\u25D0 Draft"}));
    EXPECT_EQ(label_texts(Rows[1]).last(), QStringLiteral("Draft")) << "no glyph, no leading space";
    EXPECT_EQ(Rows[0]->accessibleName(), QStringLiteral("Clean water, Tata Trusts, Draft"));
}

TEST_F(DashboardCardsTest, HeroDrawsEveryRowAndFadesInTheFirstTen) {
    // The fixture turned reduced motion on; the fade is checked with it off. TearDown clears this
    // value as well.
    MotionFactory::set_reduced_motion(false);
    QList<DeadlineRow> Twelve;
    for (int Id = 1; Id <= 12; ++Id) {
        Twelve.append(deadline_row(Id, QStringLiteral("Call %1").arg(Id)));
    }
    HeroCard Hero;
    Hero.show_deadlines(Twelve);
    Hero.show_deadlines(Twelve);
    const QList<QWidget*> Rows = widgets_in(DashboardCardsProbe::rows_host(Hero));
    ASSERT_EQ(Rows.size(), 12) << "a second call replaces the rows";
    for (int Index = 0; Index < Rows.size(); ++Index) {
        // Label 0 is the donor and label 1 the title with readiness. Ids start at 1 and rows at 0,
        // so row 0 must read "Call 1", which also proves that the given order is kept.
        EXPECT_EQ(label_texts(Rows[Index])[1], QStringLiteral("Call %1 \u00B7 2 of 4 points").arg(Index + 1));
        // The effect is looked for before the event loop has run, so no fade has had time to
        // finish. With a limit of ten, rows 0 to 9 carry an effect while rows 10 and 11 are drawn
        // without one.
        EXPECT_EQ(Rows[Index]->graphicsEffect() != nullptr, Index < ROW_STAGGER_LIMIT) << Index;
    }
}

TEST_F(DashboardCardsTest, ShownHeroLaysOutEachRefillBelowItsTitleRowUnderRow) {
    HeroCard Hero;
    Hero.resize(700, 300);
    Hero.show();
    QList<DeadlineRow> Three;
    for (int Id = 1; Id <= 3; ++Id) {
        Three.append(deadline_row(Id, QStringLiteral("Call %1").arg(Id)));
    }
    // Refilled while on screen, from rows to the empty state and back.
    for (const QList<DeadlineRow>& Rows : {Three, QList<DeadlineRow>{}, Three.mid(0, 2)}) {
        Hero.show_deadlines(Rows);
        // Layout changes on a visible widget are carried out through posted events, so the new
        // rows have no settled geometry until these are processed.
        QApplication::processEvents();
        const QList<QWidget*> Shown = widgets_in(DashboardCardsProbe::rows_host(Hero));
        ASSERT_EQ(Shown.size(), Rows.isEmpty() ? 1 : Rows.size());
        // Top holds the lowest pixel row used so far. It starts at the title's bottom and moves to
        // the bottom of the row just checked, so overlapping rows, or rows still stacked at the
        // origin, fail the strict comparison.
        int Top = DashboardCardsProbe::title(Hero)->geometry().bottom();
        for (const QWidget* Row : Shown) {
            EXPECT_TRUE(Row->isVisible());
            EXPECT_GT(Row->geometry().top(), Top) << "each row sits below the one above";
            EXPECT_GT(Row->width(), Hero.width() / 2) << "a row spans the card";
            Top = Row->geometry().bottom();
        }
    }
}

TEST_F(DashboardCardsTest, AnyButtonOnARowReportsItsOwnIdAndRowsWithoutOneStayQuiet) {
    HeroCard Hero;
    QSignalSpy HeroSpy(&Hero, &HeroCard::RowActivated);
    // The row without an id sits between two that have one, so a slip in pairing rows with ids
    // would show up in the reported values.
    Hero.show_deadlines({deadline_row(11), deadline_row(std::nullopt), deadline_row(12)});
    QList<QWidget*> Rows = widgets_in(DashboardCardsProbe::rows_host(Hero));
    // Only a press is sent, with no release: rows answer to the press itself.
    QTest::mousePress(Rows[0], Qt::RightButton);
    QTest::mousePress(Rows[1], Qt::LeftButton);
    // A press on a label inside the row counts for the row.
    QTest::mousePress(Rows[2]->findChildren<QLabel*>().first(), Qt::MiddleButton);
    Hero.show_proposals({proposal_row(5)});
    QTest::mousePress(widgets_in(DashboardCardsProbe::rows_host(Hero)).first(), Qt::LeftButton);
    // Four presses have been made and the one on the row without an id must add nothing, hence
    // three signals. The list name in the first argument tells the receiver which kind of id
    // follows.
    ASSERT_EQ(HeroSpy.size(), 3);
    EXPECT_EQ(HeroSpy[0], (QVariantList{QStringLiteral("call"), 11}));
    EXPECT_EQ(HeroSpy[1], (QVariantList{QStringLiteral("call"), 12}));
    EXPECT_EQ(HeroSpy[2], (QVariantList{QStringLiteral("proposal"), 5}));
    // Only the size of the list is read. The refill with proposals replaced the widgets it points
    // to, so they must not be used after that call.
    EXPECT_EQ(Rows.size(), 3);

    RecentProposalsCard Recent;
    QSignalSpy RecentSpy(&Recent, &RecentProposalsCard::ProposalActivated);
    Recent.set_rows({proposal_row(21), proposal_row(std::nullopt), proposal_row(23)});
    Rows = widgets_in(DashboardCardsProbe::rows(Recent));
    ASSERT_EQ(Rows.size(), 4) << "a header and three rows";
    // mid(1) leaves out the header row. The row without an id shows the pointing hand too, yet
    // emits nothing, so three presses give two signals.
    for (QWidget* Row : Rows.mid(1)) {
        EXPECT_EQ(Row->cursor().shape(), Qt::PointingHandCursor);
        QTest::mousePress(Row, Qt::RightButton);
    }
    ASSERT_EQ(RecentSpy.size(), 2);
    EXPECT_EQ(RecentSpy[0].first().toInt(), 21);
    EXPECT_EQ(RecentSpy[1].first().toInt(), 23) << "each row its own id, never the last one built";
}

TEST_F(DashboardCardsTest, RingClampsDropsFractionsAndDrawsClockwiseFromTwelve) {
    // Spans are in sixteenths of a degree, Qt's unit for arcs, so a full circle is 360 * 16 =
    // 5760, and a negative span runs clockwise. For 33 percent, 33 * 5760 / 100 = 1900.8, cut to
    // 1900. 50.9 is first stored as 50 and gives half a circle, 2880; 150 is clamped to 100.
    const struct {
        double Given;
        int Stored;
        int Span;
    } Cases[] = {{-5, 0, 0}, {33, 33, -1900}, {50.9, 50, -2880}, {150, 100, -5760}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Given);
        CompletenessRing Ring;
        Ring.set_percent(Case.Given);
        EXPECT_EQ(Ring.percent(), Case.Stored);
        EXPECT_EQ(Ring.accessibleName(), QStringLiteral("Profile %1 percent complete").arg(Case.Stored));
        EXPECT_EQ(Ring.toolTip(), QStringLiteral("%1% complete").arg(Case.Stored));
        EXPECT_EQ(CompletenessRing::progress_span(Ring.percent()), Case.Span);
    }
    EXPECT_EQ(CompletenessRing::arc_rect(QRect(0, 0, RING_DIAMETER, RING_DIAMETER)), QRect(4, 4, 65, 65));

    // A third of the way round: the right side is green, the left still the grey track.
    CompletenessRing Ring;
    // 33 percent is about 119 degrees. Clockwise from the top that passes three o'clock at 90
    // degrees but not nine o'clock at 270, and those are the two points sampled at mid height. A
    // ring drawn the other way round would swap the colours.
    Ring.set_percent(33);
    const QImage Image = Ring.grab().toImage();
    const int Middle = RING_DIAMETER / 2;
    // The 4 is the offset of the arc's rectangle checked above. A quarter of the thickness further
    // in lands within the stroke, away from its blended edges, where the colour is pure.
    const int Inset = 4 + RING_THICKNESS / 4;
    EXPECT_EQ(QColor(Image.pixel(RING_DIAMETER - 1 - Inset, Middle)).name(), COLORS["success"]);
    EXPECT_EQ(QColor(Image.pixel(Inset, Middle)).name(), COLORS["surface_sunken"]);
}

TEST_F(DashboardCardsTest, CompletenessCardNamesWhatComesNextAndHidesWhenComplete) {
    // isVisible() is true only while the ancestors are shown as well, so the card is put in a
    // shown host. That lets the test see the card hide and show itself. The host owns the card
    // through its layout.
    QWidget Host;
    auto* Layout = new QVBoxLayout(&Host);
    auto* Profile = new CompletenessCard();
    Layout->addWidget(Profile);
    Host.show();
    QSignalSpy Opened(Profile, &CompletenessCard::OpenProfileRequested);

    Profile->set_completeness({40, {QStringLiteral("a"), QStringLiteral("b")}});
    EXPECT_EQ(DashboardCardsProbe::missing(*Profile)->text(), QStringLiteral("Next: a \u00B7 b"));
    EXPECT_TRUE(DashboardCardsProbe::missing(*Profile)->wordWrap());
    EXPECT_EQ(DashboardCardsProbe::ring(*Profile)->percent(), 40);
    // Completion hides the card without passing the new value on, so the ring still says 40. A
    // later value below 100 has to bring the card back and refresh both the ring and the text.
    Profile->set_completeness({100, {}});
    EXPECT_FALSE(Profile->isVisible());
    EXPECT_EQ(DashboardCardsProbe::ring(*Profile)->percent(), 40) << "a complete profile leaves the ring as it was";
    Profile->set_completeness({95, {}});
    EXPECT_TRUE(Profile->isVisible());
    EXPECT_EQ(DashboardCardsProbe::ring(*Profile)->percent(), 95);
    // With less than 100 percent but nothing listed as missing, there is no next step to name, so
    // a fixed text stands in for the list.
    EXPECT_EQ(DashboardCardsProbe::missing(*Profile)->text(), QStringLiteral("Almost there"));
    // A push button emits clicked on release, so a full click is needed here, unlike the press
    // that is enough for a row.
    QTest::mouseClick(DashboardCardsProbe::action_button(*Profile), Qt::LeftButton);
    EXPECT_EQ(Opened.size(), 1);
}

TEST_F(DashboardCardsTest, ComplianceRowsCarryGlyphLabelAndDetail) {
    ComplianceCard Compliance;
    QSignalSpy Opened(&Compliance, &ComplianceCard::OpenDocumentsRequested);
    Compliance.set_rows({});
    // mid(1) drops the card's own title and leaves the labels of the body.
    EXPECT_EQ(label_texts(&Compliance).mid(1), QStringList{QStringLiteral("Nothing to chase")});

    const QList<ComplianceRow> Three{{QStringLiteral("12A"), QStringLiteral("Expires in 5 days"), KIND_DANGER},
                                     {QStringLiteral("Audit"), QString(), KIND_OK},
                                     {QStringLiteral("Odd"), QStringLiteral("?"), QStringLiteral("other")}};
    // Filled twice on purpose: three rows afterwards, not six, show that a refill replaces the old
    // ones.
    Compliance.set_rows(Three);
    Compliance.set_rows(Three);
    const QList<QWidget*> Rows = widgets_in(DashboardCardsProbe::rows(Compliance));
    ASSERT_EQ(Rows.size(), 3);
    EXPECT_EQ(label_texts(Rows[0]), (QStringList{"\u2715", "12A", "Expires in 5 days"}));
    EXPECT_EQ(Rows[0]->findChildren<QLabel*>().first()->styleSheet(),
              QStringLiteral("color:") + COLORS["danger"] + QStringLiteral(";background:transparent;"));
    // An empty detail leaves the separator in place, so the name ends in a colon and a space.
    EXPECT_EQ(Rows[1]->accessibleName(), QStringLiteral("Audit: "));
    // The glyph label is still created, only with an empty text, so the label and detail keep
    // their positions in the row.
    EXPECT_EQ(label_texts(Rows[2]).first(), QString()) << "an unknown kind has no glyph";
    EXPECT_EQ(Rows[2]->findChildren<QLabel*>().first()->styleSheet(),
              QStringLiteral("color:") + COLORS["text_muted"] + QStringLiteral(";background:transparent;"));
    QTest::mouseClick(DashboardCardsProbe::action_button(Compliance), Qt::LeftButton);
    EXPECT_EQ(Opened.size(), 1);
}

TEST_F(DashboardCardsTest, LongTextsNeverWidenTheirCards) {
    const QString Long = QStringLiteral(
        "Clean Water for Rural Districts 2026 with sanitation, hygiene and "
        "livelihood support across forty villages of the district");
    HeroCard Calls;
    DeadlineRow Row = deadline_row(1, Long);
    Row.DonorName = Long;
    Calls.show_deadlines({Row});
    HeroCard Proposals;
    ProposalRow Continued = proposal_row(2, Long);
    Continued.DonorName = Long;
    Proposals.show_proposals({Continued});
    ComplianceCard Compliance;
    Compliance.set_rows({{QStringLiteral("No organisation profile yet"), Long, KIND_WARNING}});
    for (QWidget* Card : std::initializer_list<QWidget*>{&Calls, &Proposals, &Compliance}) {
        // A parent layout will not shrink a widget below its minimum size hint. If a label asked
        // for the full width of its text, the hint would grow with the text and push the card, and
        // the window around it, wider.
        EXPECT_LT(Card->minimumSizeHint().width(), 600);
    }
    // A cut name still reads whole in its tooltip.
    Calls.resize(500, 300);
    Calls.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Calls));
    const QLabel* Donor = widgets_in(DashboardCardsProbe::rows_host(Calls)).first()->findChild<QLabel*>();
    ASSERT_NE(Donor, nullptr);
    // Renders the card at once, so anything the label works out while painting is in place before
    // the tooltip is read.
    Calls.grab();
    EXPECT_EQ(Donor->toolTip(), Long);
}

TEST_F(DashboardCardsTest, RecentProposalsTableAndItsEmptyState) {
    RecentProposalsCard Recent;
    QSignalSpy Library(&Recent, &RecentProposalsCard::OpenLibraryRequested);
    // Rows are set first so that the empty state has something to clear away, the header row
    // included.
    Recent.set_rows({proposal_row(1)});
    Recent.set_rows({});
    EXPECT_EQ(label_texts(&Recent).mid(1),
              QStringList{QStringLiteral("Nothing yet \u2014 your first proposal will appear here.")})
        << "no header row and nothing of the earlier rows";

    ProposalRow Priced = proposal_row(2);
    Priced.AmountText = QStringLiteral("USD 60,000");
    Recent.set_rows({proposal_row(1), Priced});
    const QList<QWidget*> Rows = widgets_in(DashboardCardsProbe::rows(Recent));
    ASSERT_EQ(Rows.size(), 3);
    // The column titles form the first row of the same layout, which makes three widgets for two
    // proposals. The cells below follow the same order, so index 3 is the amount.
    EXPECT_EQ(label_texts(Rows[0]), (QStringList{"Proposal", "Donor", "Updated", "Amount", "Status"}));
    EXPECT_EQ(label_texts(Rows[1]),
              (QStringList{"Clean water", "Tata Trusts", "2 hours ago", "\u2014", "\u25D0 Draft"}));
    EXPECT_EQ(label_texts(Rows[2])[3], QStringLiteral("USD 60,000"));
    // The alignment may carry a vertical flag as well, so only the right-hand bit is tested.
    EXPECT_TRUE(Rows[1]->findChildren<QLabel*>()[3]->alignment() & Qt::AlignRight);
    EXPECT_EQ(Rows[1]->accessibleName(), QStringLiteral("Clean water, Tata Trusts, updated 2 hours ago, Draft"));
    QTest::mouseClick(DashboardCardsProbe::action_button(Recent), Qt::LeftButton);
    EXPECT_EQ(Library.size(), 1);
}

TEST_F(DashboardCardsTest, TilesShowNameRoomMarkerAndCounts) {
    OrganizationSummary Summary;
    Summary.OrganizationId = QStringLiteral("north");
    Summary.Name = QStringLiteral("The North Eastern Rural Development and Livelihoods Trust");
    Summary.OpenCallCount = 1;
    Summary.ProposalCount = 1;
    Summary.NextDeadlineText = QStringLiteral("3 days left");
    Summary.NextDeadlineDateText = QStringLiteral("03/07/2026");
    Summary.Kind = KIND_DANGER;
    // The selected tile's mark takes room from its name; both rooms lie inside the tile.
    const int SelectedRoom = OrganizationTile(Summary, true).name_room();
    const int PlainRoom = OrganizationTile(Summary, false).name_room();
    EXPECT_LT(SelectedRoom, PlainRoom);
    EXPECT_GT(SelectedRoom, TILE_WIDTH / 2);
    EXPECT_LT(PlainRoom, TILE_WIDTH);
    for (const bool IsSelected : {true, false}) {
        SCOPED_TRACE(IsSelected);
        OrganizationTile Tile(Summary, IsSelected);
        const int Room = IsSelected ? SelectedRoom : PlainRoom;
        // The expected text is computed with the label's own font, so the check does not depend on
        // which font is installed.
        EXPECT_EQ(
            DashboardCardsProbe::name_label(Tile)->text(),
            QFontMetrics(DashboardCardsProbe::name_label(Tile)->font()).elidedText(Summary.Name, Qt::ElideRight, Room));
        // Makes sure the name is really too long for both rooms. If it fitted, elidedText would
        // return it unchanged and the comparison above would prove nothing about cutting.
        EXPECT_TRUE(DashboardCardsProbe::name_label(Tile)->text().endsWith(QChar(0x2026)));
        EXPECT_EQ(tooltip_as_read(DashboardCardsProbe::name_label(Tile)), Summary.Name);
        EXPECT_EQ(Tile.width(), TILE_WIDTH);
        QStringList Texts = label_texts(&Tile);
        // The name comes first and has been checked on its own; what remains is the same for both
        // tiles apart from the selection mark.
        Texts.removeFirst();
        // A count of 1 takes the singular for both calls and proposals.
        const QStringList Rest{"\u2715", "Next: 03/07/2026 \u00B7 3 days left", "1 open call \u00B7 1 proposal"};
        EXPECT_EQ(Texts, IsSelected ? QStringList{"\u2713"} + Rest : Rest);
        // The accessible name uses the full name, not the cut one, and leaves out the number of
        // proposals.
        EXPECT_EQ(Tile.accessibleName(), Summary.Name + (IsSelected ? QStringLiteral(", 1 open call, selected")
                                                                    : QStringLiteral(", 1 open call")));
        // Only the start of the style sheet is fixed, up to the border colour; whatever follows is
        // free to change.
        EXPECT_TRUE(Tile.styleSheet().startsWith(
            QStringLiteral("#OrganizationTile{background:") + COLORS[IsSelected ? "accent_soft" : "surface"] +
            QStringLiteral(";border:1px solid ") + COLORS[IsSelected ? "accent" : "border"]));
        QSignalSpy Clicked(&Tile, &OrganizationTile::Clicked);
        QTest::mousePress(&Tile, Qt::RightButton);
        ASSERT_EQ(Clicked.size(), 1);
        EXPECT_EQ(Clicked[0].first().toString(), QStringLiteral("north"));
    }
    // Without a date the separator goes too, so the line reads "Next: " followed directly by the
    // deadline text.
    Summary.NextDeadlineDateText.clear();
    Summary.NextDeadlineText = QStringLiteral("No open calls");
    OrganizationTile Undated(Summary, false);
    EXPECT_TRUE(label_texts(&Undated).contains(QStringLiteral("Next: No open calls")));
}

// A "Next:" line longer than the tile is cut with "…" inside the tile and reads whole as
// its tooltip; one that fits has no tooltip of its own.
TEST_F(DashboardCardsTest, ATilesNextLineIsCutWithAnEllipsisAndReadsWholeAsItsTooltip) {
    OrganizationSummary Summary;
    Summary.OrganizationId = QStringLiteral("north");
    Summary.Name = QStringLiteral("North");
    Summary.Kind = KIND_WARNING;
    const struct {
        QString Deadline;
        bool IsCut;
    } Rows[] = {{QStringLiteral("Ministry of Health Primary Care Strengthening Call, 12 days left"), true},
                {QStringLiteral("3 days left"), false}};
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Deadline.toStdString());
        Summary.NextDeadlineText = Row.Deadline;
        Summary.NextDeadlineDateText = QStringLiteral("03/07/2026");
        const QString Next = QStringLiteral("Next: 03/07/2026 \u00B7 ") + Row.Deadline;
        OrganizationTile Tile(Summary, false);
        Tile.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Tile));
        // As with the donor label above, the tile is painted before its tooltip is read.
        Tile.grab();
        QLabel* Line = nullptr;
        for (QLabel* Each : Tile.findChildren<QLabel*>()) {
            // The search is for the whole text even in the case that is cut. This line keeps its
            // full string in text() and is shortened only on display, whereas the name label
            // stores the shortened string itself.
            if (Each->text() == Next) {
                Line = Each;
            }
        }
        ASSERT_NE(Line, nullptr);
        // Without the cut, the long line would reach past the right edge of the tile's contents.
        EXPECT_LE(Line->geometry().right(), Tile.contentsRect().right());
        EXPECT_EQ(tooltip_as_read(Line), Row.IsCut ? Next : QString());
        EXPECT_EQ(Tile.width(), TILE_WIDTH);
    }
}
