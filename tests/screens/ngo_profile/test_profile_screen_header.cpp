// The profile screen's frame and identity header: what a first start stores, what is
// saved before the window closes, the completeness ring, chip rows and the header lines.
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <functional>

#include "services/profile/ngo_profile_completeness.h"
#include "tests/screens/ngo_profile/profile_screen_test.h"
#include "tests/support/ngo_profile_screen_probe.h"
#include "tests/support/profile_fixture.h"

namespace {

// Checks the profile screen from two sides, the widgets it shows and the profile held by the
// repository. The header tests fill an NGOProfile, pass it to open_screen and then find labels by
// object name, so the tests depend on those names. The ring and chip tests need no screen and call
// the widget and its helpers directly. Where a table test uses the screen, it opens it anew for
// each row, and an edit has to follow open_screen because it works on the cards then on show.
class ProfileFrame : public ProfileScreenTest {};

TEST_F(ProfileFrame, AFirstStartStoresAnEmptyProfileAndShowsIt) {
    // The repository has to start empty, or the constructor would find a profile and the checks
    // below would say nothing about a first start.
    ASSERT_FALSE(NGOProfileRepository().get_by_organization().has_value());
    _screen = std::make_unique<NGOProfileScreen>();
    // Read through a fresh repository object, so the value comes from storage and not from the
    // screen's own copy; the two are then compared whole.
    const std::optional<NGOProfile> Stored = NGOProfileRepository().get_by_organization();
    ASSERT_TRUE(Stored.has_value());
    EXPECT_EQ(*Stored, NGOProfileScreenProbe::profile(*_screen));
    EXPECT_EQ(Stored->NGOName, QString());
    EXPECT_EQ(NGOProfileScreenProbe::profile_cards(*_screen).size(), 14);
}

// Runs each edit on a newly opened screen, saves the pending changes and compares the stored
// texts, the card list and the text left in the editor. What is stored is trimmed: " New mission.
// " becomes "New mission.", and "  Stored mission.\n" ends up as the text that was there already.
TEST_F(ProfileFrame, PendingChangesStoreOnlyChangedOpenEditorsAndLeaveThemOpen) {
    struct Case {
        const char* Name;
        // A function, because the edit can run only once open_screen has made the cards, while the
        // table is built before that.
        std::function<void()> Edit;
        QString Mission;
        QString Vision;
    };
    const QList<Case> Cases = {
        {"no editor open", [] {}, QStringLiteral("Stored mission."), QStringLiteral("Stored vision.")},
        {"an unchanged editor",
         [this] {
             click(MISSION, EDIT);
             type_into(MISSION, QStringLiteral("  Stored mission.\n"));
         },
         QStringLiteral("Stored mission."), QStringLiteral("Stored vision.")},
        {"both editors changed",
         [this] {
             click(MISSION, EDIT);
             type_into(MISSION, QStringLiteral(" New mission. "));
             click(VISION, EDIT);
             type_into(VISION, QStringLiteral("\nNew vision.\n"));
         },
         QStringLiteral("New mission."), QStringLiteral("New vision.")},
        {"an editor destroyed while its card still edits",
         [this] {
             click(MISSION, EDIT);
             // Deletes the editor directly while its card is still in the editing state, so saving
             // has to cope with a card that has no editor and leave the stored mission alone.
             delete editor(MISSION);
         },
         QStringLiteral("Stored mission."), QStringLiteral("Stored vision.")},
    };
    for (const Case& Each : Cases) {
        SCOPED_TRACE(Each.Name);
        NGOProfile Profile;
        Profile.Mission = QStringLiteral("Stored mission.");
        Profile.VisionValues = QStringLiteral("Stored vision.");
        open_screen(Profile);
        Each.Edit();
        // These are pointers, so an equal list after the save means the same card objects in the
        // same order, not just cards with the same titles.
        const QList<ProfileCard*> CardsEditing = NGOProfileScreenProbe::profile_cards(*_screen);

        EXPECT_EQ(_screen->save_pending_changes(), QStringList());
        EXPECT_EQ(stored().Mission, Each.Mission);
        EXPECT_EQ(stored().VisionValues, Each.Vision);
        // Nothing is rebuilt: the open editors keep what was typed.
        EXPECT_EQ(NGOProfileScreenProbe::profile_cards(*_screen), CardsEditing);
        // Only the row that edits both cards has a Vision editor here. Its text keeps both line
        // breaks although the stored vision is trimmed, so saving must not write back into the
        // editor.
        if (editor(VISION) != nullptr) {
            EXPECT_EQ(editor(VISION)->toPlainText(), QStringLiteral("\nNew vision.\n"));
        }
    }
}

// The span is the percent's share of a full circle in Qt's sixteenths of a degree, 360 * 16 =
// 5760, with the fraction dropped: 59 gives 3398.4 and so 3398, 33 gives 1900.8 and so 1900. The
// band turns from warn to ok at 60.
TEST(CompletenessRing, ClampsAndPicksSpanAndBandFromThePercent) {
    struct Case {
        int Given;
        int Stored;
        int Span;
        const char* Band;
    };
    const Case Cases[] = {
        {-5, 0, 0, "warn"}, {150, 100, 5760, "ok"}, {59, 59, 3398, "warn"}, {60, 60, 3456, "ok"},
        {1, 1, 57, "warn"}, {50, 50, 2880, "warn"}, {33, 33, 1900, "warn"}, {100, 100, 5760, "ok"},
    };
    for (const Case& Each : Cases) {
        SCOPED_TRACE(Each.Given);
        CompletenessRingWidget Ring;
        Ring.set_percent(Each.Given);
        EXPECT_EQ(Ring.percent(), Each.Stored);
        EXPECT_EQ(Ring.size(), QSize(60, 60));
        // Gets the raw value and not Ring.percent(), so the helper has to clamp by itself: 150
        // must give 5760, not 8640.
        const profile_screen::RingArc Arc = profile_screen::ring_arc_for(Each.Given);
        EXPECT_EQ(Arc.SpanSixteenths, Each.Span);
        EXPECT_EQ(Arc.Colour, PALETTE[QString::fromLatin1(Each.Band)]);
    }
}

TEST(CompletenessRing, PaintsTheHalfArcOnTheRightAndNothingOnTheLeft) {
    CompletenessRingWidget Ring;
    Ring.set_percent(50);
    QImage Image(Ring.size(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it is filled before the widget paints on it.
    Image.fill(Qt::transparent);
    Ring.render(&Image);
    // The ring runs through (55, 30) on the right and (5, 30) on the left; the arc covers
    // the right half only, the track shows on the left.
    EXPECT_EQ(QColor(Image.pixel(54, 30)).name(), QColor(PALETTE["warn"]).name());
    // QColor::name() gives #rrggbb without alpha, so both samples are compared by colour alone. At
    // 50 percent the arc is still in the warn band, which sets it apart from the border colour of
    // the track.
    EXPECT_EQ(QColor(Image.pixel(5, 30)).name(), QColor(PALETTE["border"]).name());
}

TEST(ChipsRow, HoldsOneChipPerValueInOrderWithoutMargins) {
    // An empty list must give a row with an empty layout, not a null widget or one without a
    // layout. The row has no parent, so the unique_ptr is its sole owner.
    const std::unique_ptr<QWidget> Empty(profile_screen::_chips_row({}));
    ASSERT_NE(Empty->layout(), nullptr);
    EXPECT_EQ(Empty->layout()->count(), 0);
    EXPECT_EQ(Empty->layout()->contentsMargins(), QMargins());
    EXPECT_EQ(Empty->parent(), nullptr);

    const std::unique_ptr<QWidget> Row(
        profile_screen::_chips_row({QStringLiteral("<b>Water</b>"), QStringLiteral("Health")}));
    ASSERT_EQ(Row->layout()->count(), 2);
    const auto* First = qobject_cast<QLabel*>(Row->layout()->itemAt(0)->widget());
    const auto* Second = qobject_cast<QLabel*>(Row->layout()->itemAt(1)->widget());
    ASSERT_NE(First, nullptr);
    EXPECT_EQ(First->text(), QStringLiteral("<b>Water</b>"));
    // Plain text keeps markup in a value visible as characters; under Qt's automatic format this
    // chip would show a bold Water.
    EXPECT_EQ(First->textFormat(), Qt::PlainText);
    EXPECT_EQ(Second->text(), QStringLiteral("Health"));
    EXPECT_EQ(Row->layout()->spacing(), 4);
    // One kind for the whole row.
    const std::unique_ptr<QWidget> Gold(
        profile_screen::_chips_row({QStringLiteral("A"), QStringLiteral("B")}, QStringLiteral("gold")));
    // A chip made on its own serves as the measure, so the test follows the gold style without
    // spelling it out.
    const std::unique_ptr<QLabel> Reference(make_chip_label(QStringLiteral("A"), QStringLiteral("gold")));
    for (int Index = 0; Index < 2; ++Index) {
        EXPECT_EQ(Gold->layout()->itemAt(Index)->widget()->styleSheet(), Reference->styleSheet());
    }
}

class ProfileHeader : public ProfileScreenTest {
protected:
    // Looks the label up on each call, because a rebuilt header has new labels and a kept pointer
    // would dangle.
    QLabel* header_label(const char* Name) const { return _screen->findChild<QLabel*>(QString::fromLatin1(Name)); }
    QString header_text(const char* Name) const {
        const QLabel* Label = header_label(Name);
        return Label == nullptr ? QStringLiteral("<none>") : Label->text();
    }
};

TEST_F(ProfileHeader, AnEmptyProfileShowsTheSeedlingTheHintAndWhatIsMissing) {
    open_screen();
    EXPECT_EQ(
        header_text("profileNameLabel"),
        QStringLiteral("Unnamed Organization \u2014 click \u270F\uFE0F Edit on Contact & Identity (the last card)"));
    EXPECT_EQ(header_text("profileRegistrationChip"), QStringLiteral("Trust"));
    EXPECT_EQ(header_text("profileFactsLabel"), QStringLiteral("0 proposals generated from this profile"));
    EXPECT_EQ(header_text("profileLogo"), QStringLiteral("\U0001F331"));
    const CompletenessResult Completeness = compute_completeness(NGOProfile());
    // The expected text below counts the rest as the size minus 3, so it holds only when more than
    // three items are missing.
    ASSERT_GT(Completeness.MissingItems.size(), 3);
    EXPECT_EQ(header_text("profileMissingLabel"),
              QStringLiteral("Missing: ") + Completeness.MissingItems.mid(0, 3).join(QStringLiteral(", ")) +
                  QStringLiteral(" +") + QString::number(Completeness.MissingItems.size() - 3) +
                  QStringLiteral(" more"));
    EXPECT_EQ(header_label("profileExpiryLabel"), nullptr);
    EXPECT_EQ(_screen->findChild<CompletenessRingWidget*>()->percent(), Completeness.Percent);
}

TEST_F(ProfileHeader, TheFactsLineJoinsWhatIsFilledIn) {
    struct Case {
        QString Tagline;
        QString Year;
        QStringList Districts;
        QString State;
        int Count;
        QString Facts;
    };
    const QString Tail = QStringLiteral(" proposals generated from this profile");
    // Empty parts drop out together with their separator, while the count stays even at 0.
    // Districts win over the state: the second row has both and shows only "Pune, Nashik", the
    // third has no district and falls back to "Maharashtra".
    const QList<Case> Cases = {
        {{}, {}, {}, {}, 1, QStringLiteral("1") + Tail},
        {QStringLiteral("Every girl in school"),
         QStringLiteral("2009"),
         {QStringLiteral("Pune"), QStringLiteral("Nashik")},
         QStringLiteral("Maharashtra"),
         7,
         QStringLiteral("\"Every girl in school\" \u00B7 Est. 2009 \u00B7 Pune, Nashik \u00B7 7") + Tail},
        {{}, {}, {}, QStringLiteral("Maharashtra"), 0, QStringLiteral("Maharashtra \u00B7 0") + Tail},
    };
    for (const Case& Each : Cases) {
        SCOPED_TRACE(Each.Facts.toStdString());
        NGOProfile Profile;
        Profile.Tagline = Each.Tagline;
        Profile.EstablishedYear = Each.Year;
        Profile.Districts = Each.Districts;
        Profile.State = Each.State;
        Profile.ProposalsGeneratedCount = Each.Count;
        open_screen(Profile);
        EXPECT_EQ(header_text("profileFactsLabel"), Each.Facts);
    }
}

TEST_F(ProfileHeader, NamesThreeMissingItemsAndCountsTheRest) {
    struct Case {
        bool IsEmailBlank;
        QString Missing;
    };
    // Three missing items fit without a suffix. The blank email makes a fourth, and 4 - 3 gives
    // "+1 more"; it is counted and not named because it comes after the first three.
    const QList<Case> Cases = {
        {false, QStringLiteral("Missing: Tagline, Mission, Vision & Values")},
        {true, QStringLiteral("Missing: Tagline, Mission, Vision & Values +1 more")},
    };
    for (const Case& Each : Cases) {
        SCOPED_TRACE(Each.Missing.toStdString());
        NGOProfile Profile = complete_ngo_profile();
        Profile.Tagline.clear();
        Profile.Mission.clear();
        Profile.VisionValues.clear();
        if (Each.IsEmailBlank) {
            Profile.Email.clear();
        }
        open_screen(Profile);
        EXPECT_EQ(header_text("profileMissingLabel"), Each.Missing);
    }
    open_screen(complete_ngo_profile());
    // With nothing missing the label does not exist at all, rather than standing there empty.
    EXPECT_EQ(header_label("profileMissingLabel"), nullptr);
}

TEST_F(ProfileHeader, WarnsOfCertificatesExpiringWithinSixtyDays) {
    NGOProfile Profile;
    Profile.NGOName = QStringLiteral("Asha");
    // Both ends of the range count: today and day 60 are named, day 61 and yesterday are not. PAN
    // has no date, and the true flag keeps Trust Deed out although it has only 10 days left. The
    // names follow the stored order, not the dates (0, 60, 30 days), and a repeated 12A is named
    // twice.
    Profile.LegalCertificates = {
        legal_certificate(QStringLiteral("12A"), QStringLiteral("A1"), TODAY),
        legal_certificate(QStringLiteral("80G"), QStringLiteral("B2"), TODAY.addDays(60)),
        legal_certificate(QStringLiteral("FCRA"), QStringLiteral("C3"), TODAY.addDays(61)),
        legal_certificate(QStringLiteral("CSR-1"), QStringLiteral("D4"), TODAY.addDays(-1)),
        legal_certificate(QStringLiteral("PAN"), QStringLiteral("E5")),
        legal_certificate(QStringLiteral("Trust Deed"), QStringLiteral("F6"), TODAY.addDays(10), true),
        legal_certificate(QStringLiteral("12A"), QStringLiteral("G7"), TODAY.addDays(30)),
    };
    open_screen(Profile);
    EXPECT_EQ(header_text("profileExpiryLabel"),
              QStringLiteral("\u26A0 Expiring soon: 12A, 80G, 12A \u2014 see Legal & Compliance"));
}

TEST_F(ProfileHeader, ShowsTheLogoAtItsSizeOrTheSeedlingWhenItDoesNotLoad) {
    const QString Logo = QDir(home()).filePath(QStringLiteral("logo.png"));
    // Twice as wide as high, to tell a scale by the shorter side from one by the longer: 54 / 200
    // = 0.27 gives 108x54, while fitting the width would give 54x27.
    QImage Wide(400, 200, QImage::Format_RGB32);
    Wide.fill(Qt::red);
    ASSERT_TRUE(Wide.save(Logo));
    const QString NotAnImage = QDir(home()).filePath(QStringLiteral("logo.txt"));
    write_test_file(NotAnImage, QByteArray("not an image"));

    NGOProfile Profile;
    Profile.LogoPath = Logo;
    open_screen(Profile);
    const QLabel* Shown = header_label("profileLogo");
    ASSERT_NE(Shown, nullptr);
    // The shorter side fills the square; the label shows the middle of the longer one.
    EXPECT_EQ(Shown->pixmap().size(), QSize(108, 54));
    EXPECT_EQ(Shown->size(), QSize(54, 54));
    EXPECT_EQ(Shown->text(), QString());

    // Loading can fail in two ways, on a path without a file and on a file that holds no image,
    // and both must end at the seedling.
    for (const QString& Path : {QDir(home()).filePath(QStringLiteral("missing.png")), NotAnImage}) {
        SCOPED_TRACE(Path.toStdString());
        Profile.LogoPath = Path;
        open_screen(Profile);
        EXPECT_EQ(header_text("profileLogo"), QStringLiteral("\U0001F331"));
    }
}

TEST_F(ProfileHeader, ARebuildLeavesNothingOfTheOldHeader) {
    NGOProfile Profile;
    Profile.NGOName = QStringLiteral("Asha");
    // The certificate expires today, so the header has an expiry label before the rebuild and
    // after it.
    Profile.LegalCertificates = {legal_certificate(QStringLiteral("12A"), QStringLiteral("A1"), TODAY)};
    open_screen(Profile);
    // A QPointer turns null when its object is destroyed, so the loop can ask about a widget
    // without touching freed memory.
    const QList<QPointer<QWidget>> Old = {header_label("profileNameLabel"), header_label("profileExpiryLabel"),
                                          header_label("profileLogo"), _screen->findChild<CompletenessRingWidget*>()};

    NGOProfileScreenProbe::persist_and_refresh(*_screen);
    // A widget handed to deleteLater lives until its deferred-delete event is handled. Sending
    // those events here settles the matter before the pointers are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const QPointer<QWidget>& Widget : Old) {
        EXPECT_TRUE(Widget.isNull());
    }
    // Exactly one of each: none would mean the new header lacks the part, two that the old one is
    // still in the widget tree.
    EXPECT_EQ(_screen->findChildren<QLabel*>(QStringLiteral("profileNameLabel")).size(), 1);
    EXPECT_EQ(_screen->findChildren<QLabel*>(QStringLiteral("profileExpiryLabel")).size(), 1);
    EXPECT_EQ(_screen->findChildren<CompletenessRingWidget*>().size(), 1);
}

}  // namespace
