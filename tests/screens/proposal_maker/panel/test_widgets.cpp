/*
 * Exercises the sections checklist and the donor requirements list through real widgets, reading
 * and driving their inner parts through SectionsPanelProbe. Plain builders make section states.
 * render_sections turns these into list rows, and the tests read back names, faces, geometry,
 * selection and signals. A row's look comes from section_row_face and section_row_geometry, so
 * those are tested alone first and then serve as the measure for what the list lays out.
 * Activations, moves and drops reach the panel's listeners one event loop turn late, so those
 * tests run processEvents before they count signals.
 */
#include "screens/proposal_maker/panel/panel_pages.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QImage>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "desktop/look/font_manager.h"
#include "desktop/look/theme.h"
#include "tests/support/sections_panel_probe.h"
#include "widgets/dialogs.h"
#include "widgets/kit/widgets_common.h"

namespace {

// Absence wins over the other arguments: with IsPresent false the body flags are false, the origin
// is null and the duplicate count is 0, even if HasBodyContent is passed as true. A present
// section counts as one heading, so a test that wants the duplicate warning sets DuplicateCount to
// 2 itself. Sub-sections are taken as given, so an absent section can hold a present one.
SectionStatus section(const QString& Name, bool IsPresent, bool HasBodyContent = true,
                      QList<SectionStatus> SubSections = {}) {
    SectionStatus Status;
    Status.Name = Name;
    Status.IsPresent = IsPresent;
    Status.Origin = IsPresent ? ORIGIN_AUTO : QString();
    Status.HasBodyContent = IsPresent && HasBodyContent;
    Status.HasWrittenText = Status.HasBodyContent;
    Status.DuplicateCount = IsPresent ? 1 : 0;
    Status.SubSections = std::move(SubSections);
    return Status;
}

// Present, with text and origin ORIGIN_AUTO, just as section(Name, true) gives it. The IsCustom
// flag is the sole difference, and it moves the section out of the "x of y" count into "of your
// own".
SectionStatus custom(const QString& Name) {
    SectionStatus Status = section(Name, true);
    Status.IsCustom = true;
    return Status;
}

// Reads the name role, not the item's text, since the role is what the tests treat as the row's
// identity. Sub-sections appear as rows of their own, right after their section.
QStringList row_names(const SectionsPanel& Panel) {
    QStringList Names;
    for (int Row = 0; Row < SectionsPanelProbe::list_widget(Panel)->count(); ++Row) {
        Names.append(SectionsPanelProbe::list_widget(Panel)->item(Row)->data(SECTION_NAME_ROLE).toString());
    }
    return Names;
}

// Gives the face as it is at the time of the call. After another render_sections the tests ask
// again, because the same row number may then stand for another section.
SectionRowFace face(const SectionsPanel& Panel, int Row) {
    return SectionsPanelProbe::row_face(Panel, Row);
}

// A left click on Part of row Row, where the list shows it.
void click_part(const SectionsPanel& Panel, int Row, SectionRowPart Part,
                Qt::KeyboardModifiers Modifiers = Qt::NoModifier, bool IsPressOnly = false) {
    // An item view gets its mouse events on the viewport, not on the list widget itself, so the
    // event is sent there and the point is taken in the viewport's coordinates. The row has to be
    // scrolled into view for the click to land on it.
    QWidget* Viewport = SectionsPanelProbe::list_widget(Panel)->viewport();
    const QPoint At = SectionsPanelProbe::part_centre(Panel, Row, Part);
    // A press without its release does not complete a click, so the list does not emit itemClicked
    // by itself. A test can then emit the follow-up signals by hand and know exactly how many
    // activations it caused.
    if (IsPressOnly) {
        QTest::mousePress(Viewport, Qt::LeftButton, Modifiers, At);
    } else {
        QTest::mouseClick(Viewport, Qt::LeftButton, Modifiers, At);
    }
}

// Walks the rows from the top, so the names come in row order whatever order they were selected
// in. Comparisons against a fixed list rely on that.
QStringList selected_names(const SectionsPanel& Panel) {
    QStringList Names;
    for (int Row = 0; Row < SectionsPanelProbe::list_widget(Panel)->count(); ++Row) {
        if (SectionsPanelProbe::list_widget(Panel)->item(Row)->isSelected()) {
            Names.append(SectionsPanelProbe::list_widget(Panel)->item(Row)->data(SECTION_NAME_ROLE).toString());
        }
    }
    return Names;
}

// Problem Statement (present, with sub-section Root Causes), Objectives (present), then
// Budget and Annexes not yet added.
QList<SectionStatus> four_sections() {
    // Rendered in this order the rows are 0 Problem Statement, 1 Root Causes, 2 Objectives, 3
    // Budget and 4 Annexes. Tests below use these numbers directly, so a section added or moved
    // here shifts what they click and select. In the list itself the sub-section takes no index:
    // Objectives is element 1 but row 2.
    return {section(QStringLiteral("Problem Statement"), true, true, {section(QStringLiteral("Root Causes"), true)}),
            section(QStringLiteral("Objectives"), true), section(QStringLiteral("Budget"), false),
            section(QStringLiteral("Annexes"), false)};
}

// The centre of the whole row in viewport coordinates, meant for clicks on the row as such. To hit
// the box, the grip or the badge use click_part, which asks for that part's own centre.
QPoint row_centre(const SectionsPanel& Panel, int Row) {
    return SectionsPanelProbe::list_widget(Panel)
        ->visualItemRect(SectionsPanelProbe::list_widget(Panel)->item(Row))
        .center();
}

// ---- Texts ----------------------------------------------------------------------------

TEST(GenerateButtonText, LabelsAndTooltipsForAnyChoiceAndWidth) {
    // The label is measured in the bold face, so the widths compared below have to come from the
    // same font. Measuring with the plain application font would let a bold label overrun the
    // width without the test noticing.
    const QFont Font = SectionsPanelProbe::bold_font(QApplication::font());
    const QStringList Two{QStringLiteral("Problem Statement"), QStringLiteral("Budget")};
    const QString TwoLabel = QStringLiteral("\u26A1 Generate Problem Statement, Budget");
    struct Case {
        const char* What;
        QStringList Names;
        int Width;
        std::optional<QFont> Font;
        QString Label;
    };
    // A width of 0 or less, or no font to measure with, means the label is not cut: "no font"
    // passes width 10, far too narrow for the text, and still expects the whole label. With no
    // names the width and font do not matter and the fixed label is returned. Repeated names are
    // kept as they come, not merged.
    const Case Cases[] = {
        {"nothing chosen, with a width and a font", {}, 40, Font, GENERATE_LABEL_NONE},
        {"width 0", Two, 0, Font, TwoLabel},
        {"negative width", Two, -5, Font, TwoLabel},
        {"no font", Two, 10, std::nullopt, TwoLabel},
        {"room to spare", Two, 2000, Font, TwoLabel},
        {"a repeated name twice",
         {QStringLiteral("Budget"), QStringLiteral("Budget")},
         0,
         std::nullopt,
         QStringLiteral("\u26A1 Generate Budget, Budget")},
        // The button reads a single "&" as its shortcut's mark and would show "Generate ME".
        {"a name with an ampersand", {QStringLiteral("M&E")}, 0, std::nullopt, QStringLiteral("\u26A1 Generate M&&E")},
    };
    for (const Case& Each : Cases) {
        EXPECT_EQ(generate_button_text(Each.Names, Each.Width, Each.Font).first, Each.Label) << Each.What;
    }
    // The function returns a pair: the label first, the tooltip second. The tooltip for one name
    // is a sentence about that section, while for two it gives the count and the names joined by a
    // middle dot. "Problem Statement, Budget" in the label thus becomes "Problem Statement ·
    // Budget" in the tooltip.
    EXPECT_EQ(generate_button_text({}, 40, Font).second, GENERATE_TOOLTIP_NONE);
    EXPECT_EQ(generate_button_text({QStringLiteral("Problem Statement")}, 0, std::nullopt).second,
              QStringLiteral("Writes the Problem Statement section from your profile and grant call"));
    EXPECT_EQ(generate_button_text(Two, 0, std::nullopt).second,
              QStringLiteral("Writes 2 sections in document order: Problem Statement \u00B7 Budget"));

    // Too narrow: cut at the right, one "…" at the end, within the width in that face.
    const int Narrow = QFontMetrics(Font).horizontalAdvance(TwoLabel) / 2;
    // Narrow is half of what the full label needs, so something has to go, yet the opening "⚡
    // Generate" still fits and has to survive the cut.
    const QString Elided = generate_button_text(Two, Narrow, Font).first;
    EXPECT_TRUE(Elided.startsWith(QStringLiteral("\u26A1 Generate"))) << Elided.toStdString();
    EXPECT_TRUE(Elided.endsWith(QChar(0x2026)));
    // Where the cut falls right after a space, that space is dropped too, so the ellipsis follows
    // a word or part of one directly.
    EXPECT_FALSE(Elided.endsWith(QStringLiteral(" \u2026")));
    EXPECT_LE(QFontMetrics(Font).horizontalAdvance(Elided), Narrow);
    // Narrower than the ellipsis itself: only the ellipsis.
    EXPECT_EQ(generate_button_text(Two, 1, Font).first, QStringLiteral("\u2026"));
}

// ---- Row face -------------------------------------------------------------------------

SectionRow budget_row(bool IsPresent, const QString& Origin, const QString& Generation = QString(),
                      bool IsCurrent = false, bool IsDuplicate = false, bool HasBody = true) {
    // The fields are given by position: name, sub-section, draggable, present, origin, generation,
    // current, duplicate, has body. Many are plain bools, so a change in the order of SectionRow's
    // members would still compile and quietly test something else.
    return SectionRow{
        QStringLiteral("Budget"), false, false, IsPresent, Origin, Generation, IsCurrent, IsDuplicate, HasBody};
}

// Whether the row's name stands indented, as a sub-section's stands under its section: its
// name begins further right than a section's on a row of the same width.
bool is_indented(const SectionRowFace& Face) {
    // Both rows are laid out with the same name, rectangle and base font, so the sole thing that
    // can move the name's left edge is the face itself. The comparison is strict: a name starting
    // at the same place as a section's counts as not indented.
    const QFont Base = QApplication::font();
    const QRect Row(0, 0, 300, 30);
    const SectionRowFace Section = section_row_face(budget_row(true, ORIGIN_AUTO));
    return section_row_geometry(Face, QStringLiteral("Budget"), Row, Base).Name.left() >
           section_row_geometry(Section, QStringLiteral("Budget"), Row, Base).Name.left();
}

// A badge is chosen in a fixed order: the generation mark, then the duplicate warning, then the
// empty mark, then the origin. The first case sets three of them at once (a DONE mark, a
// duplicate, no body) and expects DONE in the "ok" colour. Once the mark is taken away, "duplicate
// over empty" shows the next step. A new kind of badge needs its place in this order and a case
// that sets it against its neighbours.
TEST(SectionRowFace, BadgePrecedenceAndColours) {
    struct Case {
        const char* What;
        bool IsPresent;
        QString Origin;
        QString Generation;
        bool IsDuplicate;
        bool HasBody;
        QString Badge;
        QString Colour;
        QString Tooltip;
    };
    const QString Muted = PALETTE["muted"];
    const Case Cases[] = {
        {"generation wins over duplicate and empty", true, ORIGIN_AUTO, GENERATION_BADGE_DONE, true, false,
         GENERATION_BADGE_DONE, PALETTE["ok"], QString()},
        {"generating", true, ORIGIN_AUTO, GENERATION_BADGE_GENERATING, false, true, GENERATION_BADGE_GENERATING,
         PALETTE["accent"], QString()},
        {"retry", false, QString(), GENERATION_BADGE_RETRY, false, false, GENERATION_BADGE_RETRY, PALETTE["warn"],
         QStringLiteral("Click to write this section again")},
        {"regenerated", true, ORIGIN_AUTO, GENERATION_BADGE_REGENERATED, false, true, GENERATION_BADGE_REGENERATED,
         PALETTE["accent"], QString()},
        {"queued is muted", false, QString(), GENERATION_BADGE_QUEUED, false, false, GENERATION_BADGE_QUEUED, Muted,
         QString()},
        {"an unknown badge is muted", true, ORIGIN_AUTO, QStringLiteral("odd"), false, true, QStringLiteral("odd"),
         Muted, QString()},
        {"duplicate over empty", true, ORIGIN_AUTO, QString(), true, false, DUPLICATE_BADGE_TEXT, PALETTE["warn"],
         DUPLICATE_BADGE_TOOLTIP},
        {"duplicate of an absent section", false, QString(), QString(), true, false, DUPLICATE_BADGE_TEXT,
         PALETTE["warn"], DUPLICATE_BADGE_TOOLTIP},
        {"present without text", true, ORIGIN_MANUAL, QString(), false, false, EMPTY_BADGE_TEXT, Muted,
         EMPTY_BADGE_TOOLTIP},
        {"a heading the writer typed has no badge", true, ORIGIN_AUTO, QString(), false, true, QString(), Muted,
         QString()},
        {"an offline draft", true, ORIGIN_OFFLINE, QString(), false, true, QStringLiteral("auto"), Muted, QString()},
        {"added by the writer", true, ORIGIN_MANUAL, QString(), false, true, QStringLiteral("\u270E added"), Muted,
         QString()},
        {"an unknown origin", true, QStringLiteral("pasted"), QString(), false, true, QString(), Muted, QString()},
        {"absent", false, QString(), QString(), false, false, QString(), QString(), QString()},
    };
    for (const Case& Each : Cases) {
        const SectionRowFace Face = section_row_face(
            budget_row(Each.IsPresent, Each.Origin, Each.Generation, false, Each.IsDuplicate, Each.HasBody));
        EXPECT_EQ(Face.BadgeText, Each.Badge) << Each.What;
        EXPECT_EQ(Face.BadgeTooltip, Each.Tooltip) << Each.What;
        // Only the retry badge takes a click (and shows the pointing hand).
        EXPECT_EQ(Face.IsBadgeClickable, Each.Generation == GENERATION_BADGE_RETRY) << Each.What;
        // An empty colour in the table stands for an invalid QColor, which is expected for the
        // absent row. Present rows without a badge text still carry the muted colour, so an empty
        // BadgeText does not mean an invalid colour.
        if (Each.Colour.isEmpty()) {
            EXPECT_FALSE(Face.BadgeColour.isValid()) << Each.What;
        } else {
            EXPECT_EQ(Face.BadgeColour, QColor(Each.Colour)) << Each.What;
        }
    }
}

TEST(SectionRowFace, CheckboxCurrentMarkAndSubSectionLayout) {
    struct Case {
        bool IsPresent;
        QString Origin;
        QString Text;
        QString Fill;
    };
    // The fill tells where the section came from: added or generated sections get the accent
    // colour, and other origins get the "ok" colour. The unknown origin "other" is there to pin
    // that fallback.
    const Case Cases[] = {
        {true, ORIGIN_MANUAL, QStringLiteral("\u2713"), PALETTE["accent"]},
        {true, ORIGIN_GENERATED, QStringLiteral("\u2713"), PALETTE["accent"]},
        {true, ORIGIN_AUTO, QStringLiteral("\u2713"), PALETTE["ok"]},
        {true, QStringLiteral("other"), QStringLiteral("\u2713"), PALETTE["ok"]},
    };
    for (const Case& Each : Cases) {
        const SectionRowFace Face = section_row_face(budget_row(Each.IsPresent, Each.Origin));
        EXPECT_EQ(Face.CheckboxText, Each.Text);
        EXPECT_EQ(Face.CheckboxFill, QColor(Each.Fill)) << Each.Origin.toStdString();
    }
    SectionRow Absent = budget_row(false, QString());
    // The face shows the grip because the row says it is draggable, without looking at whether the
    // section is present. Keeping absent rows from being dragged is the panel's part, tested in
    // DraggableFlagsFollowPresenceLevelAndTheScreensSet.
    Absent.IsDraggable = true;
    const SectionRowFace AbsentFace = section_row_face(Absent);
    EXPECT_EQ(AbsentFace.CheckboxText, QString());
    EXPECT_FALSE(AbsentFace.CheckboxFill.isValid());  // the empty outlined box
    EXPECT_EQ(AbsentFace.HandleText, DRAG_HANDLE_TEXT);
    EXPECT_EQ(AbsentFace.HandleTooltip, DRAG_HANDLE_TOOLTIP);
    EXPECT_FALSE(is_indented(AbsentFace));

    // By position: a sub-section, not draggable, present, no generation mark, and current. The
    // duplicate and body fields are left to their defaults.
    SectionRow Sub{QStringLiteral("Root Causes"), true, false, true, ORIGIN_AUTO, QString(), true};
    SectionRowFace SubFace = section_row_face(Sub);
    EXPECT_TRUE(is_indented(SubFace));
    EXPECT_EQ(SubFace.HandleText, QString());
    EXPECT_EQ(SubFace.HandleTooltip, QString());
    // A sub-section's name is set smaller than a section's.
    EXPECT_LT(QFontInfo(section_row_name_font(SubFace, QApplication::font())).pixelSize(),
              QFontInfo(section_row_name_font(AbsentFace, QApplication::font())).pixelSize());
    EXPECT_TRUE(SubFace.IsNameBold);
    EXPECT_EQ(SubFace.Background, QColor(PALETTE["accent_soft"]));
    // With nothing but the current flag changed, both the tinted background and the bold name have
    // to go. That shows they come from being current and not from being a sub-section.
    Sub.IsCurrent = false;
    SubFace = section_row_face(Sub);
    EXPECT_FALSE(SubFace.Background.isValid());
    EXPECT_FALSE(SubFace.IsNameBold);

    // The handle column is there on every row, so that the names line up.
    const QFont Base = QApplication::font();
    // Draggable has a grip and Plain has none, but both are measured with the same name in the
    // same 300 by 30 rectangle. Their names must start at the same x, so the grip's column is kept
    // free even where no grip is drawn. If it collapsed, names would jump sideways whenever a row
    // became draggable.
    const SectionRowGeometry Draggable = section_row_geometry(AbsentFace, Absent.Name, QRect(0, 0, 300, 30), Base);
    const SectionRowGeometry Plain =
        section_row_geometry(section_row_face(budget_row(true, ORIGIN_AUTO)), Absent.Name, QRect(0, 0, 300, 30), Base);
    EXPECT_FALSE(Draggable.Handle.isEmpty());
    EXPECT_LE(Draggable.Handle.right(), Draggable.Checkbox.left()) << "the grip stands left of the box";
    EXPECT_EQ(Draggable.Name.left(), Plain.Name.left());
}

// Row 0 is A, present and so draggable by default. Row 1 is B, absent and marked for retry.
// Between them they offer a grip, a box and a clickable badge, and also a row without a grip and a
// row whose badge takes no click.
TEST(SectionRowFace, OnlyALeftPressOnTheBoxOrBadgeClicksAndThePointerShowsWhatTakesAClick) {
    SectionsPanel Panel;
    Panel.resize(360, 300);
    Panel.show();
    Panel.render_sections({section("A", true), section("B", false)}, QString(),
                          {{QStringLiteral("B"), GENERATION_BADGE_RETRY}});
    SectionsListWidget* List = SectionsPanelProbe::list_widget(Panel);
    QSignalSpy Pressed(List, &SectionsListWidget::PartPressed);
    const QPoint Box = SectionsPanelProbe::part_centre(Panel, 1, SectionRowPart::CHECKBOX);
    QTest::mousePress(List->viewport(), Qt::RightButton, Qt::NoModifier, Box);
    QTest::mouseRelease(List->viewport(), Qt::RightButton, Qt::NoModifier, Box);
    QTest::mousePress(List->viewport(), Qt::MiddleButton, Qt::NoModifier, Box);
    QTest::mouseRelease(List->viewport(), Qt::MiddleButton, Qt::NoModifier, Box);
    EXPECT_EQ(Pressed.count(), 0);
    // Three left clicks, but two signals expected: the click on the name selects the row and does
    // not count as pressing a part. The part is the signal's second argument, hence at(1) on each
    // entry.
    click_part(Panel, 1, SectionRowPart::CHECKBOX);
    click_part(Panel, 0, SectionRowPart::NAME);
    click_part(Panel, 1, SectionRowPart::BADGE);
    ASSERT_EQ(Pressed.count(), 2);
    EXPECT_EQ(Pressed.at(0).at(1).value<SectionRowPart>(), SectionRowPart::CHECKBOX);
    EXPECT_EQ(Pressed.at(1).at(1).value<SectionRowPart>(), SectionRowPart::BADGE);

    struct Case {
        int Row;
        SectionRowPart Part;
        std::optional<Qt::CursorShape> Shape;  // none: the ordinary pointer
    };
    // The cases alternate between a part with its own pointer and one without. Each "none" case
    // therefore also checks that the pointer set by the case before it is taken away again.
    const Case Cases[] = {
        {0, SectionRowPart::HANDLE, Qt::OpenHandCursor},       {1, SectionRowPart::HANDLE, std::nullopt},
        {0, SectionRowPart::CHECKBOX, Qt::PointingHandCursor}, {0, SectionRowPart::NAME, std::nullopt},
        {1, SectionRowPart::BADGE, Qt::PointingHandCursor},    {0, SectionRowPart::BADGE, std::nullopt},
    };
    for (const Case& Each : Cases) {
        const QPoint At = SectionsPanelProbe::part_centre(Panel, Each.Row, Each.Part);
        // The move event is built and sent by hand, with no button down, so the result does not
        // hang on where the real pointer is. sendEvent handles it at once, and the cursor can be
        // read on the next line.
        QMouseEvent Move(QEvent::MouseMove, At, List->viewport()->mapToGlobal(At), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(List->viewport(), &Move);
        // WA_SetCursor tells whether the viewport has a cursor of its own. Asking cursor() alone
        // would not do, because a widget without one reports the cursor it inherits.
        EXPECT_EQ(List->viewport()->testAttribute(Qt::WA_SetCursor), Each.Shape.has_value())
            << Each.Row << " " << static_cast<int>(Each.Part);
        if (Each.Shape) {
            EXPECT_EQ(List->viewport()->cursor().shape(), *Each.Shape);
        }
    }
}

// ---- Rendering ------------------------------------------------------------------------

TEST(SectionsPanel, StartsEmptyWithGenerateDisabled) {
    // The panel is neither shown nor rendered here, so these are the states the constructor
    // leaves. isHidden is asked instead of isVisible because every child of an unshown window is
    // invisible, while isHidden is true just for those hidden on purpose.
    SectionsPanel Panel;
    EXPECT_EQ(SectionsPanelProbe::count_label(Panel)->text(), QStringLiteral("0 of 0 sections present"));
    EXPECT_EQ(SectionsPanelProbe::generate_button(Panel)->text(), GENERATE_LABEL_NONE);
    EXPECT_EQ(SectionsPanelProbe::generate_button(Panel)->toolTip(), GENERATE_TOOLTIP_NONE);
    EXPECT_EQ(SectionsPanelProbe::generate_button(Panel)->accessibleName(), GENERATE_LABEL_NONE);
    EXPECT_FALSE(SectionsPanelProbe::generate_button(Panel)->isEnabled());
    EXPECT_TRUE(SectionsPanelProbe::pause_button(Panel)->isHidden());
    EXPECT_TRUE(SectionsPanelProbe::cancel_button(Panel)->isHidden());
    EXPECT_TRUE(SectionsPanelProbe::generation_progress_bar(Panel)->isHidden());
    EXPECT_EQ(SectionsPanelProbe::cancel_button(Panel)->toolTip(), CANCEL_TOOLTIP);
    EXPECT_EQ(SectionsPanelProbe::cancel_button(Panel)->accessibleName(), CANCEL_ACCESSIBLE_NAME);

    Panel.render_sections({});
    EXPECT_EQ(SectionsPanelProbe::list_widget(Panel)->count(), 0);
    // With no sections the maximum is kept at 1. A QProgressBar whose minimum and maximum are both
    // 0 shows a moving busy bar, which would look like work going on.
    EXPECT_EQ(SectionsPanelProbe::progress_bar(Panel)->maximum(), 1);
    EXPECT_EQ(SectionsPanelProbe::progress_bar(Panel)->value(), 0);
}

TEST(SectionsPanel, CountsStandardSectionsNamesTheOwnOnesAndListsEveryRowInOrder) {
    SectionsPanel Panel;
    // Five standard sections, three present; two present custom sections; an absent
    // section whose sub-section is present.
    QList<SectionStatus> Sections{
        section("A", true),  section("B", true), section("C", true), section("D", false, false, {section("D.1", true)}),
        section("E", false), custom("Own 1"),    custom("Own 2"),
    };
    // The count takes in top-level standard sections: A, B and C are present out of A to E, hence
    // 3 of 5. D.1 is present but adds nothing, being a sub-section, and it does not make its
    // absent parent D present either. The two custom sections are told apart as "2 of your own".
    Panel.render_sections(Sections);
    EXPECT_EQ(row_names(Panel), (QStringList{"A", "B", "C", "D", "D.1", "E", "Own 1", "Own 2"}));
    // The present custom sections are named beside the standard ones' count.
    EXPECT_EQ(SectionsPanelProbe::count_label(Panel)->text(),
              QStringLiteral("3 of 5 sections present \u00B7 2 of your own"));
    EXPECT_EQ(SectionsPanelProbe::progress_bar(Panel)->maximum(), 5);
    EXPECT_EQ(SectionsPanelProbe::progress_bar(Panel)->value(), 3);
    // Presence is kept per name, sub-sections included, so D and D.1 can differ. A name that was
    // not rendered answers false instead of failing.
    EXPECT_FALSE(SectionsPanelProbe::is_present(Panel, "D"));
    EXPECT_TRUE(SectionsPanelProbe::is_present(Panel, "D.1"));
    EXPECT_FALSE(SectionsPanelProbe::is_present(Panel, "never rendered"));
    EXPECT_TRUE(is_indented(face(Panel, 4))) << "D.1 stands under D";

    // With custom sections alone there is no standard section to count. The label reads 0 of 0,
    // and the bar's maximum again stays at 1.
    Panel.render_sections({custom("Own 1")});
    EXPECT_EQ(SectionsPanelProbe::list_widget(Panel)->count(), 1);
    EXPECT_EQ(SectionsPanelProbe::count_label(Panel)->text(),
              QStringLiteral("0 of 0 sections present \u00B7 1 of your own"));
    EXPECT_EQ(SectionsPanelProbe::progress_bar(Panel)->maximum(), 1);
}

namespace {

// The checklist's own delegate, counting the rows it is asked to measure.
class CountingRowDelegate : public SectionRowDelegate {
public:
    using SectionRowDelegate::SectionRowDelegate;
    // Counts calls, not distinct rows, so a row measured twice adds two. The size still comes from
    // the real delegate, which leaves the layout the same as without the counter.
    QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
        ++Asked;
        return SectionRowDelegate::sizeHint(Option, Index);
    }
    // sizeHint is const in Qt's interface, so the counter has to be mutable to be raised there.
    // Tests set it back to 0 before a rendering to count that rendering alone.
    mutable int Asked = 0;
};

// A long import's checklist: numbered sections as a funder's call names them, each with
// its sub-sections, Count rows in all.
QList<SectionStatus> numbered_sections(int Count) {
    // A full section takes five rows, itself and one for each part, so section 2 is row 5 and "2.1
    // Problem Statement" is row 6. For 1667 rows that gives 333 full sections and a last one with
    // a single sub-section (333 × 5 + 2). Both loops check Rows, so the list ends exactly at Count
    // even in the middle of a section.
    const QStringList Parts{QStringLiteral("Problem Statement"), QStringLiteral("Objectives"),
                            QStringLiteral("Activities"), QStringLiteral("Budget Justification")};
    QList<SectionStatus> Sections;
    int Rows = 0;
    for (int Number = 1; Rows < Count; ++Number) {
        // Every third section has no text of its own, and below it every second sub-section is
        // empty. Row 1 ("1.1") therefore has text and no badge, while row 2 ("1.2") shows the
        // empty mark. The tests on long lists use both.
        SectionStatus Top = section(QString::number(Number) + QStringLiteral(". Section ") + QString::number(Number),
                                    true, Number % 3 != 0);
        ++Rows;
        for (int Sub = 0; Sub < Parts.size() && Rows < Count; ++Sub, ++Rows) {
            Top.SubSections.append(
                section(QStringLiteral("%1.%2 %3").arg(Number).arg(Sub + 1).arg(Parts.at(Sub)), true, Sub % 2 == 0));
        }
        Sections.append(Top);
    }
    return Sections;
}

// The first Rows rows and the last stand where the list shows them, each as high as the
// checklist's delegate measures it on its own and right under the row before.
bool is_laid_out_as_measured(const QListWidget& List, int Rows) {
    // A second delegate does the measuring, so asking it for heights does not raise the count of
    // the one installed in the list.
    const SectionRowDelegate Fresh;
    QStyleOptionViewItem Option;
    Option.initFrom(&List);
    // initFrom fills in what any style option shares, such as rectangle, palette and direction,
    // but not the item view's widget and font. These are set by hand so that the measurement
    // starts from the same values as the list's own.
    Option.widget = &List;
    Option.font = List.font();
    // -1 means there is no row above yet. QRect::bottom() is top + height - 1, so a row at 0 that
    // is 30 high ends at 29 and the next has to start at 30, hence the + 1.
    int Bottom = -1;
    for (int Row = 0; Row < std::min(Rows, List.count()); ++Row) {
        const QRect Rect = List.visualItemRect(List.item(Row));
        if (Rect.height() != Fresh.sizeHint(Option, List.model()->index(Row, 0)).height() ||
            (Bottom >= 0 && Rect.top() != Bottom + 1)) {
            return false;
        }
        Bottom = Rect.bottom();
    }
    // An empty list counts as not laid out. Asking for the last row as well shows that the layout
    // has reached the end of the list and not just the rows compared above, since a row without a
    // place has an empty rectangle.
    return List.count() > 0 && !List.visualItemRect(List.item(List.count() - 1)).isEmpty();
}

// Each row where the list shows it: as high as the checklist's delegate measures that row on
// its own, right under the row before, with its name whole (on one line, or wrapped into
// the row's height) and its badge whole.
void expect_rows_as_measured(const SectionsPanel& Panel, int Rows) {
    // Rows must not exceed the number of rows in the list, because item() gives null past the end.
    // Unlike is_laid_out_as_measured, which gives a yes or no that can be waited on, this reports
    // what differs and in which row, so it is called once the layout has settled.
    QListWidget& List = *SectionsPanelProbe::list_widget(Panel);
    const SectionRowDelegate Fresh;
    QStyleOptionViewItem Option;
    Option.initFrom(&List);
    Option.widget = &List;
    Option.font = List.font();
    int Bottom = -1;
    // Rows whose names fit on one line share one height; a wrapped name's row is higher.
    QSet<int> OneLineHeights;
    QList<int> WrappedHeights;
    for (int Row = 0; Row < Rows; ++Row) {
        const QRect Rect = List.visualItemRect(List.item(Row));
        const QModelIndex Index = List.model()->index(Row, 0);
        // The ASSERT leaves this helper at the first row with a wrong height, since the rows after
        // it would be off as well and just repeat the failure. The calling test goes on.
        ASSERT_EQ(Rect.height(), Fresh.sizeHint(Option, Index).height()) << Row;
        if (Bottom >= 0) {
            EXPECT_EQ(Rect.top(), Bottom + 1) << Row;
        }
        Bottom = Rect.bottom();
        // The item carries its whole SectionRow in a role. The face and geometry are worked out
        // again from that, with the rectangle the list really gave the row, so the checks below
        // compare the text's needs with the space it got.
        const SectionRow Shown = List.item(Row)->data(SECTION_ROW_ROLE).value<SectionRow>();
        const SectionRowFace Face = section_row_face(Shown);
        const SectionRowGeometry Geometry = section_row_geometry(Face, Shown.Name, Rect, List.font());
        const QFontMetrics Name(section_row_name_font(Face, List.font()));
        // A name counts as wrapped when its unbroken width is more than the space left between the
        // box and the badge. The same name can thus be on one line in a wide panel and wrapped in
        // a narrow one, or wrapped just because a badge takes up room.
        if (Name.horizontalAdvance(Shown.Name) <= Geometry.Name.width()) {
            OneLineHeights.insert(Rect.height());
        } else {
            WrappedHeights.append(Rect.height());
        }
        // The name is wrapped into the width it got, in a rectangle 1 << 20 high so that height
        // sets no limit. What comes back is the height the text needs, and the row has to offer at
        // least that much or the last line would be cut off.
        EXPECT_GE(Geometry.Name.height(),
                  Name.boundingRect(QRect(0, 0, Geometry.Name.width(), 1 << 20), Qt::TextWordWrap, Shown.Name).height())
            << Shown.Name.toStdString();
        EXPECT_GE(Geometry.Badge.width(),
                  QFontMetrics(section_row_badge_font(List.font())).horizontalAdvance(Face.BadgeText))
            << Face.BadgeText.toStdString();
    }
    // At most one height, not exactly one: where every name wraps the set is empty. This shared
    // height is what allows a long list to be laid out from one measured row, so a one-line row of
    // its own height would put the rows below it out of place.
    EXPECT_LE(OneLineHeights.size(), 1);
    for (const int Height : std::as_const(WrappedHeights)) {
        for (const int OneLine : std::as_const(OneLineHeights)) {
            EXPECT_GT(Height, OneLine);
        }
    }
}

}  // namespace

// When no name wraps, the rows share one height, and the list must not pay for measuring 1667 of
// them. The test renders three times (fresh, with new marks, with one row more) and expects fewer
// than 40 measurements for each. It then compares the first 60 rows with a separate measurement to
// show that the shortcut gave the right heights.
TEST(SectionsPanel, ALongChecklistIsLaidOutFromOneRowWhileEveryRowFitsOnOneLine) {
    SectionsPanel Panel;
    Panel.resize(360, 700);
    Panel.show();
    QListWidget& List = *SectionsPanelProbe::list_widget(Panel);
    // An item view does not take ownership of its delegate, so the list is made its parent and
    // deletes it along with itself. It is installed before the first rendering so that no
    // measurement escapes the count.
    auto* Counting = new CountingRowDelegate(&List);
    List.setItemDelegate(Counting);
    const QList<SectionStatus> Long = numbered_sections(1667);

    Panel.render_sections(Long);
    QApplication::processEvents();
    ASSERT_EQ(List.count(), 1667);
    EXPECT_LT(Counting->Asked, 40) << "rows measured one by one";
    EXPECT_EQ(face(Panel, 1).BadgeText, QString()) << "a sub-section with text, typed by the writer";
    EXPECT_EQ(face(Panel, 2).BadgeText, EMPTY_BADGE_TEXT);
    EXPECT_EQ(SectionsPanelProbe::row(Panel, 6).Name, QStringLiteral("2.1 Problem Statement"));

    // The same rows again with the caret in another section and a batch's marks; then a
    // section more.
    Counting->Asked = 0;
    Panel.render_sections(Long, QStringLiteral("2.1 Problem Statement"),
                          {{QStringLiteral("1. Section 1"), GENERATION_BADGE_DONE},
                           {QStringLiteral("2. Section 2"), GENERATION_BADGE_GENERATING}});
    QApplication::processEvents();
    EXPECT_LT(Counting->Asked, 40);
    EXPECT_EQ(face(Panel, 0).BadgeText, GENERATION_BADGE_DONE);
    EXPECT_TRUE(face(Panel, 6).IsNameBold);
    QList<SectionStatus> Longer = Long;
    Longer.append(custom(QStringLiteral("Annexure B: Budget")));
    Counting->Asked = 0;
    Panel.render_sections(Longer);
    QApplication::processEvents();
    EXPECT_EQ(List.count(), 1668);
    EXPECT_LT(Counting->Asked, 40);
    expect_rows_as_measured(Panel, 60);
    // Where the list is scrolled to its end, the last rows stand where they are drawn.
    List.scrollToBottom();
    QApplication::processEvents();
    // Row 1667 is the custom section appended last, the 1668th row. If the assumed heights were
    // too small or too large, the scroll range would be wrong and the last row would lie outside
    // the window even when scrolled to the end.
    EXPECT_TRUE(List.viewport()->rect().intersects(List.visualItemRect(List.item(1667))));
}

// Once names wrap, one height no longer serves for the whole list, so rows have to be measured for
// themselves. That work is spread over several turns of the event loop to keep the window
// responsive. The test checks the limit for one turn, that the end result is right, and that a
// list scrolled halfway stays where it was while its rows are measured again.
TEST(SectionsPanel, ALongChecklistOfWrappedNamesIsLaidOutInBatchesAndKeepsItsPlace) {
    SectionsPanel Panel;
    Panel.resize(360, 700);
    Panel.show();
    QListWidget& List = *SectionsPanelProbe::list_widget(Panel);
    auto* Counting = new CountingRowDelegate(&List);
    List.setItemDelegate(Counting);
    // An import whose headings repeat: every top-level row warns of its duplicate, and the
    // names wrap beside the warning.
    QList<SectionStatus> Long = numbered_sections(1667);
    QMap<QString, QString> Queued;
    for (SectionStatus& Top : Long) {
        // The name is changed before it goes into Queued, because marks are matched to rows by
        // name and would find none under the shorter one. The top-level rows alone get the longer
        // name, the duplicate warning and later the mark. Sub-sections keep their short names.
        Top.Name += QStringLiteral(" of the Kestrel Valley Water Programme");
        Top.DuplicateCount = 2;
        Queued.insert(Top.Name, GENERATION_BADGE_QUEUED);
    }
    const auto IsLaidOut = [&List] { return is_laid_out_as_measured(List, 80); };

    Panel.render_sections(Long);
    // No events have run since the rendering, so this counts what render_sections measured on its
    // own. The rows beyond that are measured in later turns, which is why the next check waits
    // instead of looking at once.
    EXPECT_LE(Counting->Asked, 2 * ROWS_MEASURED_PER_TURN) << "rows measured in one turn";
    ASSERT_TRUE(QTest::qWaitFor(IsLaidOut, 10000));
    expect_rows_as_measured(Panel, 80);
    EXPECT_EQ(face(Panel, 0).BadgeText, DUPLICATE_BADGE_TEXT);

    // Scrolled halfway down, the batch's marks arrive: the rows are measured again in
    // batches, and the list stands where the writer left it.
    List.verticalScrollBar()->setValue(List.verticalScrollBar()->maximum() / 2);
    const int Place = List.verticalScrollBar()->value();
    // A list without a scroll range would stay at 0 and pass the check on its place without
    // proving anything, so the test stops here in that case.
    ASSERT_GT(Place, 0);
    Counting->Asked = 0;
    Panel.render_sections(Long, QString(), Queued);
    EXPECT_LE(Counting->Asked, 2 * ROWS_MEASURED_PER_TURN);
    // Both have to hold in the same moment. While batches are still coming in, the range of the
    // scroll bar changes with the heights, so a place read before the layout is done says nothing
    // about where the list ends up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return IsLaidOut() && List.verticalScrollBar()->value() == Place; }, 10000))
        << List.verticalScrollBar()->value() << " of " << Place;
    EXPECT_EQ(face(Panel, 0).BadgeText, GENERATION_BADGE_QUEUED);
    // Measured once, the rows are laid out again in one turn.
    Counting->Asked = 0;
    // No event loop turn lies between this rendering and the check, so the layout has to be
    // complete on return, unlike after the two before. What has changed since the last one is
    // which section is current.
    Panel.render_sections(Long, Long.first().Name, Queued);
    EXPECT_TRUE(IsLaidOut());
    EXPECT_EQ(List.verticalScrollBar()->value(), Place);
    expect_rows_as_measured(Panel, 80);
}

// Each of the two proposals is laid out at three widths, because a name that fits at 520 may wrap
// at 260. The first section is made current, which turns its name bold and wider, so that case is
// measured as well.
TEST(SectionsPanel, RowsKeepTheirHeightsForFundersHeadingsAndLongCustomNames) {
    const QList<QList<SectionStatus>> Proposals{
        // A funder's call with numbered headings and annexures.
        {section(QStringLiteral("1. Executive Summary"), true),
         section(QStringLiteral("2. Background"), true, true,
                 {section(QStringLiteral("2.1 Problem Statement"), true),
                  section(QStringLiteral("2.2 Target Beneficiaries"), true, false)}),
         section(QStringLiteral("3. Monitoring and Evaluation"), false),
         custom(QStringLiteral("Annexure A: Logical Framework")),
         custom(QStringLiteral("Annexure B: Budget Justification"))},
        // An NGO's own headings, one far longer than the panel is wide.
        {section(QStringLiteral("Executive Summary"), true),
         custom(QStringLiteral("Sustainability and Exit Strategy for the Community-Managed Water Points of the "
                               "Kestrel Valley Districts")),
         section(QStringLiteral("Budget"), false)},
    };
    for (const int Width : {260, 360, 520}) {
        for (const QList<SectionStatus>& Sections : Proposals) {
            // A new panel for each combination, so that no height measured for one width can be
            // carried over to the next.
            SectionsPanel Panel;
            Panel.resize(Width, 600);
            Panel.show();
            Panel.render_sections(Sections, Sections.first().Name);
            QApplication::processEvents();
            SCOPED_TRACE(Width);
            expect_rows_as_measured(Panel, SectionsPanelProbe::list_widget(Panel)->count());
        }
    }
}

// Both badges are clicked in the same way, and A's DONE mark must stay silent. A retry is asked
// for by name, so the listener needs no row number.
TEST(SectionsPanel, OnlyTheRetryBadgeAsksForItsSectionAgain) {
    SectionsPanel Panel;
    Panel.resize(360, 300);
    Panel.show();
    QStringList Asked;
    QObject::connect(&Panel, &SectionsPanel::RetryRequested, [&Asked](const QString& Name) { Asked << Name; });
    Panel.render_sections(
        {section("A", true), section("B", false)}, QString(),
        {{QStringLiteral("A"), GENERATION_BADGE_DONE}, {QStringLiteral("B"), GENERATION_BADGE_RETRY}});
    for (int Row = 0; Row < 2; ++Row) {
        click_part(Panel, Row, SectionRowPart::BADGE);
    }
    EXPECT_EQ(Asked, QStringList{"B"});
}

TEST(SectionsPanel, DraggableFlagsFollowPresenceLevelAndTheScreensSet) {
    const QList<SectionStatus> Sections = four_sections();
    struct Case {
        const char* What;
        // No value and an empty set mean different things. Without a value the panel decides
        // itself and makes present top-level rows draggable, whereas an empty set lets none be
        // dragged. A given set can narrow that choice but not widen it: "Budget" (absent) and
        // "Root Causes" (a sub-section) are named in the third case and still stay put.
        std::optional<QSet<QString>> Draggable;
        QList<bool> Expected;  // Problem Statement, Root Causes, Objectives, Budget, Annexes
    };
    const Case Cases[] = {
        {"no set: every present top-level row", std::nullopt, {true, false, true, false, false}},
        {"an empty set: none", QSet<QString>{}, {false, false, false, false, false}},
        {"absent and sub-section rows never",
         QSet<QString>{"Objectives", "Budget", "Root Causes"},
         {false, false, true, false, false}},
    };
    for (const Case& Each : Cases) {
        SectionsPanel Panel;
        Panel.render_sections(Sections, QString(), {}, Each.Draggable);
        for (int Row = 0; Row < SectionsPanelProbe::list_widget(Panel)->count(); ++Row) {
            const QListWidgetItem* Item = SectionsPanelProbe::list_widget(Panel)->item(Row);
            EXPECT_EQ(Item->data(SECTION_DRAGGABLE_ROLE).toBool(), Each.Expected[Row]) << Each.What << " " << Row;
            EXPECT_EQ(Item->flags().testFlag(Qt::ItemIsDragEnabled), Each.Expected[Row]) << Each.What;
            // Rows take no drops themselves, so a dragged section can land between rows or below
            // them but not on top of one. The three places that say a row is draggable (role, item
            // flag and grip) have to agree.
            EXPECT_FALSE(Item->flags().testFlag(Qt::ItemIsDropEnabled));
            EXPECT_EQ(face(Panel, Row).HandleText.isEmpty(), !Each.Expected[Row]);
        }
    }
}

// Selection is kept by name across renderings, not by row number. Swapping the first and last
// section moves Annexes from row 4 to row 0 and Objectives from row 2 to row 1, and both have to
// stay selected there. Were it kept by number, Budget and Root Causes would be selected instead.
TEST(SectionsPanel, SelectionSurvivesByNameAndCurrentAndBadgesLandOnTheirRows) {
    SectionsPanel Panel;
    QList<SectionStatus> Sections = four_sections();
    Panel.render_sections(Sections);
    SectionsPanelProbe::list_widget(Panel)->item(2)->setSelected(true);  // Objectives
    SectionsPanelProbe::list_widget(Panel)->item(4)->setSelected(true);  // Annexes

    // A new order: the selection follows the names.
    std::swap(Sections[0], Sections[3]);
    Panel.render_sections(Sections, QStringLiteral("Root Causes"),
                          {{QStringLiteral("Root Causes"), GENERATION_BADGE_QUEUED}});
    EXPECT_EQ(row_names(Panel), (QStringList{"Annexes", "Objectives", "Budget", "Problem Statement", "Root Causes"}));
    EXPECT_EQ(selected_names(Panel), (QStringList{"Annexes", "Objectives"}));
    // The sub-section holding the caret is marked, not its parent.
    EXPECT_TRUE(face(Panel, 4).Background.isValid());
    EXPECT_FALSE(face(Panel, 3).Background.isValid());
    EXPECT_EQ(face(Panel, 4).BadgeText, GENERATION_BADGE_QUEUED);

    // Annexes leaves; when it comes back it is not selected again.
    Panel.render_sections({Sections[1], Sections[2], Sections[3]});
    // The selection is carried from one rendering to the next and no further. Annexes was missing
    // from this one, so its selection is forgotten and does not come back with it below.
    EXPECT_EQ(selected_names(Panel), QStringList{"Objectives"});
    Panel.render_sections(Sections);
    EXPECT_EQ(selected_names(Panel), QStringList{"Objectives"});
    // The duplicate badge comes from DuplicateCount.
    Sections[1].DuplicateCount = 2;
    Panel.render_sections(Sections);
    EXPECT_EQ(face(Panel, 1).BadgeText, DUPLICATE_BADGE_TEXT);
}

// One rendering changes the place, presence, origin and marks of a section at the same time, and a
// row's widgets or data might still belong to the section it showed before. Budget moves from row
// 3 to row 2 and Objectives from row 2 to row 3, so anything left behind shows up as a wrong name,
// grip, mark or click.
TEST(SectionsPanel, ASectionAddedToTheDocumentTakesItsPlaceAndEveryRowAnswersForItsOwnName) {
    SectionsPanel Panel;
    // At 120 pixels high the five rows do not fit, which gives the list something to scroll. The
    // check on Scrolled below depends on it.
    Panel.resize(360, 120);
    Panel.show();
    QList<SectionStatus> Sections = four_sections();
    Panel.render_sections(Sections, QString(), {{QStringLiteral("Budget"), GENERATION_BADGE_RETRY}});
    SectionsPanelProbe::list_widget(Panel)->item(3)->setSelected(true);                       // Budget
    // NoUpdate moves the current row to Annexes and leaves Budget selected. With the two on
    // different rows the test can tell whether each follows its own section.
    SectionsPanelProbe::list_widget(Panel)->setCurrentRow(4, QItemSelectionModel::NoUpdate);  // Annexes
    SectionsPanelProbe::list_widget(Panel)->scrollToBottom();
    const int Scrolled = SectionsPanelProbe::list_widget(Panel)->verticalScrollBar()->value();
    ASSERT_GT(Scrolled, 0);

    // Budget is written in after Problem Statement: present, draggable and second in the
    // list, every other row where it stood.
    SectionStatus Budget = section(QStringLiteral("Budget"), true);
    Budget.Origin = ORIGIN_GENERATED;
    const QList<SectionStatus> After{Sections[0], Budget, Sections[1], Sections[3]};
    Panel.render_sections(After, QStringLiteral("Budget"), {{QStringLiteral("Annexes"), GENERATION_BADGE_RETRY}});
    const QStringList Names{"Problem Statement", "Root Causes", "Budget", "Objectives", "Annexes"};
    const QList<bool> Draggable{true, false, true, true, false};
    ASSERT_EQ(row_names(Panel), Names);
    for (int Row = 0; Row < Names.size(); ++Row) {
        const QListWidgetItem* Item = SectionsPanelProbe::list_widget(Panel)->item(Row);
        const SectionRowFace Face = face(Panel, Row);
        EXPECT_EQ(SectionsPanelProbe::row(Panel, Row).Name, Names[Row]);
        EXPECT_EQ(Item->text(), Names[Row]);
        EXPECT_EQ(is_indented(Face), Row == 1) << Row;
        EXPECT_EQ(Item->data(SECTION_DRAGGABLE_ROLE).toBool(), Draggable[Row]) << Row;
        EXPECT_EQ(Item->flags().testFlag(Qt::ItemIsDragEnabled), Draggable[Row]) << Row;
        EXPECT_EQ(Face.HandleText.isEmpty(), !Draggable[Row]) << Row;
        EXPECT_EQ(Face.HandleTooltip.isEmpty(), !Draggable[Row]) << Row;
        // The current section is marked on its own row only.
        EXPECT_EQ(!Face.Background.isValid(), Names[Row] != QStringLiteral("Budget")) << Row;
    }
    EXPECT_EQ(face(Panel, 2).CheckboxText, QStringLiteral("\u2713"));
    EXPECT_EQ(face(Panel, 2).BadgeText, ORIGIN_BADGE_TEXT.value(ORIGIN_GENERATED));
    EXPECT_EQ(face(Panel, 1).NameFontPx, FONTS["small"]);
    EXPECT_FALSE(face(Panel, 1).IsNameBold);
    EXPECT_EQ(face(Panel, 2).NameFontPx, FONTS["medium"]);
    EXPECT_TRUE(face(Panel, 2).IsNameBold);
    // The selection, the current row and the scroll position stay with what they were on.
    EXPECT_EQ(selected_names(Panel), QStringList{"Budget"});
    ASSERT_NE(SectionsPanelProbe::list_widget(Panel)->currentItem(), nullptr);
    EXPECT_EQ(SectionsPanelProbe::list_widget(Panel)->currentItem()->data(SECTION_NAME_ROLE).toString(),
              QStringLiteral("Annexes"));
    EXPECT_EQ(SectionsPanelProbe::list_widget(Panel)->verticalScrollBar()->value(), Scrolled);
    EXPECT_TRUE(SectionsPanelProbe::is_present(Panel, "Budget"));
    EXPECT_FALSE(SectionsPanelProbe::is_present(Panel, "Annexes"));
    EXPECT_EQ(SectionsPanelProbe::count_label(Panel)->text(), QStringLiteral("3 of 4 sections present"));

    // A click on a row asks for the section it shows now, not the one it showed before.
    QStringList Retried;
    QObject::connect(&Panel, &SectionsPanel::RetryRequested, [&Retried](const QString& Name) { Retried << Name; });
    QStringList Jumped;
    QStringList Inserted;
    QObject::connect(&Panel, &SectionsPanel::SectionJumpRequested, [&Jumped](const QString& Name) { Jumped << Name; });
    QObject::connect(&Panel, &SectionsPanel::SectionCheckboxClicked,
                     [&Inserted](const QString& Name) { Inserted << Name; });
    // (Some rows are scrolled out of sight: the labels' own clicks stand for the pointer's.)
    for (int Row = 0; Row < Names.size(); ++Row) {
        // Annexes is the one row marked for retry now. Budget had that mark in the rendering
        // before, at row 3 where Objectives stands now, so a badge that kept its old link would
        // add a second name here.
        SectionsPanelProbe::press_part(Panel, Row, SectionRowPart::BADGE);
    }
    EXPECT_EQ(Retried, QStringList{"Annexes"});
    SectionsPanelProbe::press_part(Panel, 2, SectionRowPart::CHECKBOX);
    SectionsPanelProbe::press_part(Panel, 4, SectionRowPart::CHECKBOX);
    // Presses on the box are passed on later, so the event loop has to run before the lists fill.
    // Waiting for the sum of both lets them arrive in either order. Budget is present now and
    // gives a jump, while the absent Annexes asks to be inserted.
    QTRY_COMPARE(Jumped.size() + Inserted.size(), 2);
    EXPECT_EQ(Jumped, QStringList{"Budget"});
    EXPECT_EQ(Inserted, QStringList{"Annexes"});
}

// Restoring a selection emits itemSelectionChanged in the middle of render_sections, and a
// listener may destroy the list right there. The panel must see that and stop, keeping what it had
// recorded up to then.
TEST(SectionsPanel, ARenderingThatTearsTheListDownKeepsTheEarlierRowsOnly) {
    SectionsPanel Panel;
    Panel.render_sections({section("A", true), section("B", true), section("C", true)});
    SectionsPanelProbe::list_widget(Panel)->item(1)->setSelected(true);  // B
    const QString CountBefore = SectionsPanelProbe::count_label(Panel)->text();
    // Restoring B's selection while its row is built destroys the list.
    QObject::connect(SectionsPanelProbe::list_widget(Panel), &QListWidget::itemSelectionChanged, &Panel, [&Panel] {
        // A count of 2 picks the moment when B has just been added and its selection is restored:
        // A is finished, while C and D are not there yet. The list is held by a pointer that
        // becomes null when it is deleted, which is how the panel and this check notice.
        if (SectionsPanelProbe::list_widget(Panel) && SectionsPanelProbe::list_widget(Panel)->count() == 2) {
            delete SectionsPanelProbe::list_widget(Panel).data();
        }
    });
    Panel.render_sections({section("A", true), section("B", true), section("C", false), section("D", false)});
    EXPECT_TRUE(SectionsPanelProbe::list_widget(Panel).isNull());
    EXPECT_TRUE(SectionsPanelProbe::is_present(Panel, "A"));
    EXPECT_FALSE(SectionsPanelProbe::row_state(Panel).contains("B"));
    // A had been recorded before the list went away. B's row was being built at that point, so it
    // is not recorded, and C and D were not reached. The count label is written after the rows, so
    // it keeps its earlier text.
    EXPECT_EQ(SectionsPanelProbe::row_state(Panel).size(), 1);
    EXPECT_EQ(SectionsPanelProbe::count_label(Panel)->text(), CountBefore);

    // Later renderings and controls find the list gone and do nothing.
    Panel.render_sections({section("A", true)});
    // After the loss these calls have to return quietly. The recorded state stays at the one entry
    // for A, and with no list to ask there are no selected names.
    Panel.set_reorder_enabled(false);
    EXPECT_EQ(SectionsPanelProbe::row_state(Panel).size(), 1);
    EXPECT_TRUE(SectionsPanelProbe::selected_generatable_names(Panel).isEmpty());
}

// ---- Activation and context menu ------------------------------------------------------

// A panel answered as the screen answers it: an insert renders the section present.
struct AnsweredPanel {
    SectionsPanel Panel;
    QList<SectionStatus> Sections = four_sections();
    int Inserts = 0;
    int Jumps = 0;
    QStringList Named;

    AnsweredPanel() {
        Panel.resize(360, 500);
        Panel.show();
        Panel.render_sections(Sections);
        // The answer changes the section and renders again while the signal is still being
        // handled, as a real listener would. A later activation of the same row then finds the
        // section present. Top-level sections alone are looked through, so inserting a sub-section
        // would count but change nothing.
        QObject::connect(&Panel, &SectionsPanel::SectionCheckboxClicked, &Panel, [this](const QString& Name) {
            ++Inserts;
            Named.append(Name);
            for (SectionStatus& Each : Sections) {
                if (Each.Name == Name) {
                    Each.IsPresent = true;
                }
            }
            Panel.render_sections(Sections);
        });
        QObject::connect(&Panel, &SectionsPanel::SectionJumpRequested, &Panel, [this](const QString& Name) {
            ++Jumps;
            Named.append(Name);
            Panel.render_sections(Sections);
        });
    }
};

// A click does not act at once but is queued, and whether it means insert or jump is decided when
// it is delivered. In the double-click case three activations are queued for Budget. The first
// inserts it, and the listener renders it present, so the other two become jumps: 1 insert and 2
// jumps. Deciding at the time of the click would insert the section three times.
TEST(SectionActivation, ClicksDeferAndInsertAnAbsentSectionOnce) {
    struct Case {
        const char* What;
        std::function<void(SectionsPanel&)> Act;
        int Inserts;
        int Jumps;
    };
    const Case Cases[] = {
        {"double-click on an absent row: the box press, the click and the double-click",
         [](SectionsPanel& Panel) {
             // The item pointer stays valid through the three steps because nothing is rendered
             // until the event loop runs. A listener called at once could rebuild the rows and
             // leave it dangling.
             QListWidgetItem* Item = SectionsPanelProbe::list_widget(Panel)->item(3);
             click_part(Panel, 3, SectionRowPart::CHECKBOX, Qt::NoModifier, true);
             emit SectionsPanelProbe::list_widget(Panel)->itemClicked(Item);
             emit SectionsPanelProbe::list_widget(Panel)->itemDoubleClicked(Item);
         },
         1, 2},
        {"click on an absent row's box",
         [](SectionsPanel& Panel) { click_part(Panel, 3, SectionRowPart::CHECKBOX, Qt::NoModifier, true); }, 1, 0},
        {"click on a present row's box jumps",
         [](SectionsPanel& Panel) { click_part(Panel, 2, SectionRowPart::CHECKBOX, Qt::NoModifier, true); }, 0, 1},
        {"Ctrl-click on the box still activates",
         [](SectionsPanel& Panel) { click_part(Panel, 3, SectionRowPart::CHECKBOX, Qt::ControlModifier, true); }, 1, 0},
        {"Ctrl-click on a row only selects",
         [](SectionsPanel& Panel) {
             QTest::mouseClick(SectionsPanelProbe::list_widget(Panel)->viewport(), Qt::LeftButton, Qt::ControlModifier,
                               row_centre(Panel, 3));
         },
         0, 0},
        {"Return on the current row",
         [](SectionsPanel& Panel) {
             SectionsPanelProbe::list_widget(Panel)->setCurrentRow(3);
             QTest::keyClick(SectionsPanelProbe::list_widget(Panel), Qt::Key_Return);
         },
         1, 0},
    };
    for (const Case& Each : Cases) {
        AnsweredPanel Answered;
        Each.Act(Answered.Panel);
        // Nothing reaches the screen while the row's own handling runs.
        EXPECT_EQ(Answered.Inserts + Answered.Jumps, 0) << Each.What;
        // Runs the queued activations. The check before it is the important half: a rendering
        // inside the row's own mouse or key handling could destroy the very row that is handling
        // the event.
        QApplication::processEvents();
        EXPECT_EQ(Answered.Inserts, Each.Inserts) << Each.What;
        EXPECT_EQ(Answered.Jumps, Each.Jumps) << Each.What;
    }
}

TEST(SectionActivation, KeysWithoutACurrentRowPassAndADestroyedPanelEmitsNothing) {
    auto Panel = std::make_unique<SectionsPanel>();
    Panel->render_sections(four_sections());
    QKeyEvent Return(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // The filter is called directly, so its answer can be read: false lets the key go on to the
    // list, true consumes it. Return without a current row is passed on, Space is passed on even
    // with one, and Return on a current row is taken.
    EXPECT_FALSE(Panel->eventFilter(SectionsPanelProbe::list_widget(*Panel), &Return));
    SectionsPanelProbe::list_widget(*Panel)->setCurrentRow(1);
    QKeyEvent Space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    EXPECT_FALSE(Panel->eventFilter(SectionsPanelProbe::list_widget(*Panel), &Space));
    EXPECT_TRUE(Panel->eventFilter(SectionsPanelProbe::list_widget(*Panel), &Return));

    int Emitted = 0;
    QObject::connect(Panel.get(), &SectionsPanel::SectionJumpRequested, [&Emitted] { ++Emitted; });
    // Queues an activation and destroys the panel before the event loop has run. The Return
    // accepted above is still waiting too. Neither may reach the listener, nor touch the panel
    // that is gone.
    SectionsPanelProbe::activate(*Panel, QStringLiteral("Objectives"));
    Panel.reset();
    QApplication::processEvents();
    EXPECT_EQ(Emitted, 0);
}

// The menu is built and handed over without being opened, so the test needs no popup and owns the
// result. Null means there is nothing to offer, as for the empty space below the rows and for a
// section that is not in the document. Sub-sections can be removed like sections, and the signal
// carries the sub-section's own name.
TEST(SectionActivation, TheContextMenuRemovesPresentSectionsOnly) {
    SectionsPanel Panel;
    Panel.resize(360, 500);
    Panel.show();
    Panel.render_sections(four_sections());
    EXPECT_EQ(SectionsPanelProbe::context_menu_at(Panel, QPoint(5, 480)), nullptr);        // empty space
    EXPECT_EQ(SectionsPanelProbe::context_menu_at(Panel, row_centre(Panel, 3)), nullptr);  // not yet added
    std::unique_ptr<QMenu> Menu =
        SectionsPanelProbe::context_menu_at(Panel, row_centre(Panel, 1));  // a present sub-section
    ASSERT_NE(Menu, nullptr);
    ASSERT_EQ(Menu->actions().size(), 1);
    EXPECT_EQ(Menu->actions().first()->text(), REMOVE_SECTION_ACTION_TEXT);
    QSignalSpy Removed(&Panel, &SectionsPanel::SectionRemoveRequested);
    Menu->actions().first()->trigger();
    ASSERT_EQ(Removed.count(), 1);
    EXPECT_EQ(Removed.first().first().toString(), QStringLiteral("Root Causes"));
}

// Spaces around the name are cut off, a name of nothing but spaces asks for no section even when
// the dialog is accepted, and a rejected dialog adds nothing whatever was typed. Characters inside
// the name, such as the colon, are kept.
TEST(SectionActivation, CustomSectionNamesArriveTrimmed) {
    struct Case {
        QString Typed;
        int Result;
        QStringList Emitted;
    };
    const Case Cases[] = {
        {QStringLiteral("  Annex: Maps  "), QDialog::Accepted, {QStringLiteral("Annex: Maps")}},
        {QStringLiteral("   "), QDialog::Accepted, {}},
        {QStringLiteral("Annex"), QDialog::Rejected, {}},
    };
    for (const Case& Each : Cases) {
        SectionsPanel Panel;
        QString Title;
        QString Prompt;
        // The handler takes the writer's place: it is given the dialog, reads its texts, types the
        // name and returns the result as if a button had been pressed. The mouse click below
        // therefore comes back without waiting for anyone, and the handler stays in force until
        // the end of this pass of the loop.
        ScopedDialogHandlers Handlers(DialogHandlers{[&](QDialog& Dialog) {
            // The cast is not checked at run time. It holds as long as the button opens a
            // QInputDialog, so changing that dialog's type means changing this handler too.
            auto& Input = static_cast<QInputDialog&>(Dialog);
            Title = Input.windowTitle();
            Prompt = Input.labelText();
            Input.setTextValue(Each.Typed);
            return Each.Result;
        }});
        QStringList Emitted;
        QObject::connect(&Panel, &SectionsPanel::CustomSectionAddRequested,
                         [&Emitted](const QString& Name) { Emitted.append(Name); });
        QTest::mouseClick(SectionsPanelProbe::add_custom_section_button(Panel), Qt::LeftButton);
        EXPECT_EQ(Title, QStringLiteral("Add Custom Section"));
        EXPECT_EQ(Prompt, QStringLiteral("Section name:"));
        EXPECT_EQ(Emitted, Each.Emitted) << Each.Typed.toStdString();
    }
}

// ---- Drag to reorder ------------------------------------------------------------------

// Replays drops without a platform drag: the source and the indicator are given.
class ReplayList : public SectionsListWidget {
public:
    using Position = DropIndicatorPosition;
    // The indicator's type and values are protected members of QAbstractItemView. Naming them here
    // makes them usable from the test's table.
    static constexpr Position Above = AboveItem;
    static constexpr Position Below = BelowItem;
    static constexpr Position Viewport = OnViewport;

    // By default the drop seems to come from this very list, as in a reorder. A test for drops
    // from elsewhere points it at another object.
    QObject* Source = this;
    Position Indicator = AboveItem;

    // dropEvent is protected, and a real drag would need the platform's drag loop. Calling it from
    // here runs the list's own drop code on an event the test has built.
    void drop(QDropEvent& Event) { dropEvent(&Event); }

protected:
    // An event built by hand has no drag behind it, and so no source, and the view has worked out
    // no indicator for it either. These two overrides supply what the drop code would otherwise
    // ask Qt for.
    QObject* drop_source(const QDropEvent*) const override { return Source; }
    DropIndicatorPosition drop_indicator_position() const override { return Indicator; }
};

TEST(SectionsDrag, DropsBecomeMoveRequestsBetweenTopLevelSections) {
    // Rows: A (draggable), A.1 (sub-section), B (draggable), C (not added), D (not added).
    const std::vector<std::pair<QString, bool>> Rows{
        {"A", true}, {"A.1", false}, {"B", true}, {"C", false}, {"D", false}};
    struct Case {
        const char* What;
        QString Dragged;
        int Row;  // -1: below the last row
        ReplayList::Position Indicator;
        std::optional<QString> Before;  // no value: nothing emitted
    };
    // A drop is turned into the name of the section to stand before, and an empty name means after
    // the last one. Below A.1 the next top-level row is B, so A is asked to go before B. Dropping
    // B below A lands at A.1, whose next section is B itself, so nothing is emitted. Above the
    // absent C there is no further present section, which gives the empty name.
    const Case Cases[] = {
        {"above A", "B", 0, ReplayList::Above, QStringLiteral("A")},
        {"above its own row", "B", 2, ReplayList::Above, std::nullopt},
        {"below a sub-section row lands before the next section", "A", 1, ReplayList::Below, QStringLiteral("B")},
        {"below A, before its sub-section: in front of itself", "B", 0, ReplayList::Below, std::nullopt},
        {"among absent rows means after the last", "A", 3, ReplayList::Above, QString()},
        {"below the last row", "A", -1, ReplayList::Viewport, QString()},
    };
    for (const Case& Each : Cases) {
        ReplayList List;
        List.resize(300, 400);
        List.show();
        for (const auto& [Name, IsDraggable] : Rows) {
            auto* Item = new QListWidgetItem(Name);
            Item->setData(SECTION_NAME_ROLE, Name);
            Item->setData(SECTION_DRAGGABLE_ROLE, IsDraggable);
            List.addItem(Item);
        }
        // Puts the list in the state of a drag under way. The drop code takes the section from
        // this name and not from the event's data, so the mime data can stay empty.
        SectionsPanelProbe::dragged_name(List) = Each.Dragged;
        List.Indicator = Each.Indicator;
        // The point decides which row the drop refers to, and the indicator decides which side of
        // it. With -1 the point lies near the bottom of a list 400 high, well below its five rows.
        const QPoint At = Each.Row < 0 ? QPoint(10, 390) : List.visualItemRect(List.item(Each.Row)).center();
        QMimeData Mime;
        QDropEvent Drop(At, Qt::MoveAction, &Mime, Qt::LeftButton, Qt::NoModifier);
        QSignalSpy Dropped(&List, &SectionsListWidget::SectionDropped);
        List.drop(Drop);
        EXPECT_EQ(List.count(), 5) << Each.What;  // the view never moves a row
        EXPECT_TRUE(Drop.isAccepted()) << Each.What;
        // After a drag that ends in a move, a Qt item view removes the dragged rows itself.
        // Reporting IgnoreAction while still accepting the event prevents that, so the order
        // changes through the next rendering alone and not behind the panel's back.
        EXPECT_EQ(Drop.dropAction(), Qt::IgnoreAction) << Each.What;
        if (Each.Before) {
            ASSERT_EQ(Dropped.count(), 1) << Each.What;
            EXPECT_EQ(Dropped.first().at(0).toString(), Each.Dragged) << Each.What;
            EXPECT_EQ(Dropped.first().at(1).toString(), *Each.Before) << Each.What;
        } else {
            EXPECT_EQ(Dropped.count(), 0) << Each.What;
        }
    }
}

// Two conditions guard a drop: it has to come from this list, and a drag of this list has to be
// under way. The first event breaks the first condition and the second event breaks the other, and
// the spy counts over both. The rest checks that turning reordering off closes each way in:
// dragging, accepting drops and the indicator.
TEST(SectionsDrag, ForeignDropsAreRefusedAndReorderingSwitches) {
    ReplayList List;
    auto* Item = new QListWidgetItem(QStringLiteral("A"));
    Item->setData(SECTION_NAME_ROLE, QStringLiteral("A"));
    Item->setData(SECTION_DRAGGABLE_ROLE, true);
    List.addItem(Item);
    QObject Elsewhere;
    List.Source = &Elsewhere;
    SectionsPanelProbe::dragged_name(List) = QStringLiteral("A");
    QSignalSpy Dropped(&List, &SectionsListWidget::SectionDropped);
    QMimeData Mime;
    QDropEvent Drop(QPointF(5, 300), Qt::MoveAction, &Mime, Qt::LeftButton, Qt::NoModifier);
    List.drop(Drop);
    EXPECT_FALSE(Drop.isAccepted());
    // Our own source, but no drag of ours under way.
    List.Source = &List;
    SectionsPanelProbe::dragged_name(List).clear();
    QDropEvent Second(QPointF(5, 300), Qt::MoveAction, &Mime, Qt::LeftButton, Qt::NoModifier);
    List.drop(Second);
    EXPECT_EQ(Dropped.count(), 0);

    EXPECT_EQ(List.dragDropMode(), QAbstractItemView::InternalMove);
    EXPECT_TRUE(List.dragEnabled());
    List.set_reorder_enabled(false);
    EXPECT_EQ(List.dragDropMode(), QAbstractItemView::NoDragDrop);
    EXPECT_FALSE(List.dragEnabled());
    EXPECT_FALSE(List.acceptDrops());
    EXPECT_FALSE(List.showDropIndicator());
    EXPECT_EQ(List.defaultDropAction(), Qt::MoveAction);
}

// The panel does not pass the drop on while the list is still handling it, because a listener will
// probably render and rebuild the rows. One turn later it is sent, with an empty second name for a
// move to the end. The second drop is queued when the panel is destroyed and must vanish with it,
// so the count stays at 1.
TEST(SectionsDrag, ThePanelPassesADropOnOneTurnLaterUnlessItIsGone) {
    auto Panel = std::make_unique<SectionsPanel>();
    QStringList Moves;
    QObject::connect(Panel.get(), &SectionsPanel::SectionMoveRequested,
                     [&Moves](const QString& Name, const QString& Before) { Moves.append(Name + "|" + Before); });
    emit SectionsPanelProbe::list_widget(*Panel)->SectionDropped(QStringLiteral("Budget"), QString());
    EXPECT_TRUE(Moves.isEmpty());
    QApplication::processEvents();
    EXPECT_EQ(Moves, QStringList{"Budget|"});

    emit SectionsPanelProbe::list_widget(*Panel)->SectionDropped(QStringLiteral("Budget"),
                                                                 QStringLiteral("Objectives"));
    Panel.reset();
    QApplication::processEvents();
    EXPECT_EQ(Moves.size(), 1);
}

// The keys ask for a move in the same form as a drop: the section's name and the one it should
// stand before. S0 moved down has to pass S1, so it goes before S2, not before S1. S1 moved down
// passes the last section and gets an empty name. At either end of the list there is nowhere to go
// and no request is made.
TEST(SectionsDrag, AltUpAndDownMoveTheChosenSectionAndTheListSaysHow) {
    SectionsPanel Panel;
    Panel.resize(600, 600);
    Panel.show();
    Panel.render_sections({section("S0", true), section("S1", true), section("S2", true)});
    QStringList Moves;
    QObject::connect(&Panel, &SectionsPanel::SectionMoveRequested,
                     [&Moves](const QString& Name, const QString& Before) { Moves.append(Name + "|" + Before); });
    SectionsListWidget* List = SectionsPanelProbe::list_widget(Panel);
    EXPECT_EQ(List->toolTip(), SECTION_MOVE_KEYS_TOOLTIP);
    const struct {
        int Row;
        Qt::Key Key;
        QString Move;  // "" for none
    } Cases[] = {
        {1, Qt::Key_Up, QStringLiteral("S1|S0")},
        {1, Qt::Key_Down, QStringLiteral("S1|")},
        {0, Qt::Key_Down, QStringLiteral("S0|S2")},
        {0, Qt::Key_Up, QString()},
        {2, Qt::Key_Down, QString()},
    };
    // Nobody answers the requests, so the rows stay S0, S1, S2 throughout and each case starts
    // from the same order. The list of moves is cleared to see one case at a time.
    for (const auto& Each : Cases) {
        Moves.clear();
        List->setCurrentRow(Each.Row);
        QTest::keyClick(List, Each.Key, Qt::AltModifier);
        QApplication::processEvents();
        EXPECT_EQ(Moves, Each.Move.isEmpty() ? QStringList{} : QStringList{Each.Move}) << Each.Row;
    }
    // With reordering off the keys move nothing.
    Panel.set_reorder_enabled(false);
    Moves.clear();
    List->setCurrentRow(1);
    QTest::keyClick(List, Qt::Key_Up, Qt::AltModifier);
    QApplication::processEvents();
    EXPECT_TRUE(Moves.isEmpty());
}

// The focus ring stands on the row the keyboard is on, not only on the chosen one.
TEST(SectionsDrag, TheFocusRingFollowsTheFocusRow) {
    SectionsPanel Panel;
    Panel.resize(600, 600);
    Panel.show();
    // Keyboard focus is given to widgets in the active window alone, so without this the hasFocus
    // check below would fail.
    QApplication::setActiveWindow(&Panel);
    Panel.render_sections({section("S0", true), section("S1", true), section("S2", true)});
    SectionsListWidget* List = SectionsPanelProbe::list_widget(Panel);
    List->setFocus(Qt::TabFocusReason);
    List->setCurrentRow(0);
    // Moves the current index to row 2 and leaves the selection on row 0. The two then lie on
    // different rows, which shows whether the ring follows the keyboard or the selection.
    List->selectionModel()->setCurrentIndex(List->model()->index(2, 0), QItemSelectionModel::NoUpdate);
    QApplication::processEvents();
    ASSERT_TRUE(List->hasFocus());
    const QImage Image = List->viewport()->grab().toImage();
    const QRect Row = List->visualItemRect(List->item(2));
    const QColor Ring(COLORS["focus_ring"]);
    bool HasRing = false;
    // Looks at four pixels from the row's left edge at half its height, where the ring's vertical
    // side passes. The search allows for a small inset, but the colour must match exactly, so a
    // blended edge pixel does not count.
    for (int X = Row.left(); X <= Row.left() + 3 && !HasRing; ++X) {
        HasRing = Image.pixelColor(X, Row.center().y()) == Ring;
    }
    EXPECT_TRUE(HasRing);
}

// ---- Generate, Pause, Cancel ----------------------------------------------------------

TEST(GenerateControls, SelectionInRowOrderNamesTheButton) {
    SectionsPanel Panel;
    // Wide enough that the names are not cut, so the label can be compared in full.
    Panel.resize(2000, 600);
    Panel.show();
    QList<SectionStatus> Sections;
    for (const char* Name : {"S0", "S1", "S2", "S3", "S4", "S5"}) {
        Sections.append(section(Name, false));
    }
    Sections[2] = section("S2", true, false);  // a heading without text
    Sections[3] = section("S3", true, true);   // already written
    Panel.render_sections(Sections);
    // Selected in the order 5, 2, 3 on purpose: the label, the tooltip and the emitted list all
    // have to come out as S2, S3, S5, because sections are written in document order. S3 already
    // has text and is still offered, so a section can be written again.
    for (int Row : {5, 2, 3}) {
        SectionsPanelProbe::list_widget(Panel)->item(Row)->setSelected(true);
    }
    EXPECT_EQ(SectionsPanelProbe::selected_generatable_names(Panel), (QStringList{"S2", "S3", "S5"}));
    EXPECT_EQ(SectionsPanelProbe::generate_button(Panel)->text(), QStringLiteral("\u26A1 Generate S2, S3, S5"));
    EXPECT_EQ(SectionsPanelProbe::generate_button(Panel)->toolTip(),
              QStringLiteral("Writes 3 sections in document order: S2 \u00B7 S3 \u00B7 S5"));
    EXPECT_TRUE(SectionsPanelProbe::generate_button(Panel)->isEnabled());

    QSignalSpy Requested(&Panel, &SectionsPanel::GenerateRequested);
    QTest::mouseClick(SectionsPanelProbe::generate_button(Panel), Qt::LeftButton);
    ASSERT_EQ(Requested.count(), 1);
    EXPECT_EQ(Requested.first().first().toStringList(), (QStringList{"S2", "S3", "S5"}));

    SectionsPanelProbe::list_widget(Panel)->clearSelection();
    EXPECT_EQ(SectionsPanelProbe::generate_button(Panel)->text(), GENERATE_LABEL_NONE);
    EXPECT_FALSE(SectionsPanelProbe::generate_button(Panel)->isEnabled());
}

// What does not fit is cut from the visible label alone. The accessible name keeps the full list,
// so a screen reader still tells which sections will be written.
TEST(GenerateControls, ANarrowPanelElidesTheLabelButNotItsName) {
    const QStringList Long{QStringLiteral("Problem Statement"), QStringLiteral("Monitoring and Evaluation"),
                           QStringLiteral("Sustainability Plan")};
    // Before any layout the label fits the panel's width less the padding.
    SectionsPanel Hidden;
    // This panel is not shown, so its button has no width from a layout yet. The label is then
    // fitted to the panel's own width less the padding, here 200 less GENERATE_LABEL_PADDING_PX.
    Hidden.resize(200, 400);
    Hidden.render_sections({section(Long[0], false), section(Long[1], false), section(Long[2], false)});
    SectionsPanelProbe::list_widget(Hidden)->selectAll();
    EXPECT_EQ(SectionsPanelProbe::generate_label_width(Hidden), 200 - GENERATE_LABEL_PADDING_PX);

    SectionsPanel Panel;
    Panel.resize(260, 500);
    Panel.show();
    QApplication::processEvents();
    Panel.render_sections({section(Long[0], false), section(Long[1], false), section(Long[2], false)});
    SectionsPanelProbe::list_widget(Panel)->selectAll();
    const QString FullLabel = QStringLiteral("\u26A1 Generate ") + Long.join(QStringLiteral(", "));
    EXPECT_TRUE(SectionsPanelProbe::generate_button(Panel)->text().endsWith(QChar(0x2026)));
    EXPECT_LE(QFontMetrics(SectionsPanelProbe::bold_font(SectionsPanelProbe::generate_button(Panel)->font()))
                  .horizontalAdvance(SectionsPanelProbe::generate_button(Panel)->text()),
              SectionsPanelProbe::generate_button(Panel)->width() - GENERATE_LABEL_PADDING_PX);
    EXPECT_EQ(SectionsPanelProbe::generate_button(Panel)->accessibleName(), FullLabel);

    Panel.resize(60, 500);
    QApplication::processEvents();
    // The width for the label does not go below 40, however small the panel. A button 60 wide
    // would leave 60 - 36 = 24, so 40 is used, which keeps the width from reaching 0, where the
    // label would no longer be cut at all.
    EXPECT_EQ(SectionsPanelProbe::generate_label_width(Panel),
              std::max(SectionsPanelProbe::generate_button(Panel)->width() - 36, 40));
}

// Follows one run from start to end on a single panel: loading, progress, pause and resume,
// cancel, idle again and a second start. The order matters, since each stage starts from what the
// one before left behind, such as the selection of A and the paused state.
TEST(GenerateControls, ARunShowsBusyThenProgressAndPauseTogglesItsFace) {
    SectionsPanel Panel;
    Panel.resize(400, 500);
    Panel.show();
    Panel.render_sections({section("A", false)});
    SectionsPanelProbe::list_widget(Panel)->item(0)->setSelected(true);
    const QString IdleLabel = SectionsPanelProbe::generate_button(Panel)->text();

    Panel.set_generating(true);
    Panel.set_warming_up();
    EXPECT_TRUE(SectionsPanelProbe::generate_button(Panel)->isHidden());
    EXPECT_TRUE(SectionsPanelProbe::pause_button(Panel)->isVisible());
    EXPECT_TRUE(SectionsPanelProbe::cancel_button(Panel)->isVisible());
    // A maximum of 0 is Qt's busy bar, right for a load whose length is unknown. Once the number
    // of sections is known the maximum becomes that number, 3 below.
    EXPECT_EQ(SectionsPanelProbe::generation_progress_bar(Panel)->maximum(), 0);
    EXPECT_EQ(Panel.generation_status_label()->text(), QStringLiteral("Loading AI model\u2026"));
    // A load that goes on is told as slow, with what the writer can do.
    SectionsPanelProbe::warming_up_timer(Panel)->setInterval(50);
    Panel.set_warming_up();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return Panel.generation_status_label()->text() == WARMING_UP_SLOW_TEXT; }, 10000));
    EXPECT_TRUE(WARMING_UP_SLOW_TEXT.contains(QStringLiteral("Closing other programs")));
    EXPECT_EQ(SectionsPanelProbe::list_widget(Panel)->dragDropMode(), QAbstractItemView::NoDragDrop);

    Panel.set_generation_progress(1, 3, QStringLiteral("Problem Statement"));
    EXPECT_EQ(SectionsPanelProbe::generation_progress_bar(Panel)->maximum(), 3);
    EXPECT_EQ(SectionsPanelProbe::generation_progress_bar(Panel)->value(), 1);
    EXPECT_EQ(
        Panel.generation_status_label()->text(),
        QStringLiteral("Generating 1 of 3 \u00B7 \"Problem Statement\" \u00B7 waiting for the model's first words"));
    // A total of 0 is raised to 1, otherwise the bar would fall back into the busy look that
    // stands for loading.
    Panel.set_generation_progress(0, 0, QStringLiteral("A"));
    EXPECT_EQ(SectionsPanelProbe::generation_progress_bar(Panel)->maximum(), 1);

    // Renderings during the run leave the hidden Generate button alone.
    Panel.render_sections({section("A", false), section("B", false)});
    // The list now has two rows, and A is still selected. The label is left as it was, since the
    // button cannot be seen during a run, and it is brought up to date when the run ends.
    EXPECT_EQ(SectionsPanelProbe::generate_button(Panel)->text(), IdleLabel);

    QStringList Requests;
    QObject::connect(&Panel, &SectionsPanel::PauseRequested, [&Requests] { Requests.append("pause"); });
    QObject::connect(&Panel, &SectionsPanel::ResumeRequested, [&Requests] { Requests.append("resume"); });
    QObject::connect(&Panel, &SectionsPanel::CancelRequested, [&Requests] { Requests.append("cancel"); });
    QTest::mouseClick(SectionsPanelProbe::pause_button(Panel), Qt::LeftButton);
    EXPECT_EQ(SectionsPanelProbe::pause_button(Panel)->text(), RESUME_LABEL);
    EXPECT_EQ(SectionsPanelProbe::pause_button(Panel)->toolTip(), RESUME_TOOLTIP);
    EXPECT_EQ(SectionsPanelProbe::pause_button(Panel)->accessibleName(), RESUME_ACCESSIBLE_NAME);
    QTest::mouseClick(SectionsPanelProbe::pause_button(Panel), Qt::LeftButton);
    EXPECT_EQ(SectionsPanelProbe::pause_button(Panel)->text(), PAUSE_LABEL);
    EXPECT_EQ(SectionsPanelProbe::pause_button(Panel)->accessibleName(), PAUSE_ACCESSIBLE_NAME);
    QTest::mouseClick(SectionsPanelProbe::pause_button(Panel), Qt::LeftButton);
    QTest::mouseClick(SectionsPanelProbe::cancel_button(Panel), Qt::LeftButton);
    // The button turns its own face on a click, without waiting for an answer from the listener,
    // so three clicks give pause, resume, pause. The run is therefore still paused when Cancel is
    // clicked, which sets up the next check.
    EXPECT_EQ(Requests, (QStringList{"pause", "resume", "pause", "cancel"}));

    // The run ends while paused: idle again, the label follows the selection, and the
    // next run starts with the Pause face.
    Panel.set_generating(false);
    EXPECT_TRUE(SectionsPanelProbe::generate_button(Panel)->isVisible());
    EXPECT_TRUE(SectionsPanelProbe::pause_button(Panel)->isHidden());
    EXPECT_TRUE(Panel.generation_status_label()->isHidden());
    // A stayed selected through the renderings of the run, so the button names it again without a
    // new click. Reordering, switched off while sections were being written, is allowed again as
    // well.
    EXPECT_EQ(SectionsPanelProbe::generate_button(Panel)->text(), QStringLiteral("\u26A1 Generate A"));
    EXPECT_EQ(SectionsPanelProbe::list_widget(Panel)->dragDropMode(), QAbstractItemView::InternalMove);
    Panel.set_generating(true);
    EXPECT_EQ(SectionsPanelProbe::pause_button(Panel)->text(), PAUSE_LABEL);
}

TEST(GenerateControls, QueueButtonsHoldTheirBoldLabelsAndLateCallsAreHarmless) {
    SectionsPanel Panel;
    // Measured in bold, like the labels themselves. The pause button has to hold both of its
    // texts, otherwise it would change its width or cut its label each time it is clicked.
    const QFontMetrics Bold(SectionsPanelProbe::bold_font(SectionsPanelProbe::pause_button(Panel)->font()));
    EXPECT_GE(SectionsPanelProbe::pause_button(Panel)->minimumWidth(),
              Bold.horizontalAdvance(PAUSE_LABEL) + GENERATE_LABEL_PADDING_PX);
    EXPECT_GE(SectionsPanelProbe::pause_button(Panel)->minimumWidth(),
              Bold.horizontalAdvance(RESUME_LABEL) + GENERATE_LABEL_PADDING_PX);
    EXPECT_GE(SectionsPanelProbe::cancel_button(Panel)->minimumWidth(),
              QFontMetrics(SectionsPanelProbe::bold_font(SectionsPanelProbe::cancel_button(Panel)->font()))
                      .horizontalAdvance(CANCEL_LABEL) +
                  GENERATE_LABEL_PADDING_PX);

    // Widgets can be gone before the last call of a run arrives. With the bar deleted neither call
    // may go on, which shows in the status text staying empty. With the Generate button deleted,
    // set_generating has to leave without even marking a run as started, or the panel would stay
    // in a run whose controls it cannot restore.
    delete SectionsPanelProbe::generation_progress_bar(Panel).data();
    Panel.set_warming_up();
    Panel.set_generation_progress(1, 2, QStringLiteral("A"));
    EXPECT_EQ(Panel.generation_status_label()->text(), QString());
    delete SectionsPanelProbe::generate_button(Panel).data();
    Panel.set_generating(true);
    EXPECT_FALSE(SectionsPanelProbe::is_generating(Panel));
}

// ---- Donor requirements ---------------------------------------------------------------

QVariantMap requirement(const QString& Category, const QString& Text, bool IsMet, const QString& Note = QString()) {
    QVariantMap Entry{{QStringLiteral("Text"), Text}, {QStringLiteral("IsMet"), IsMet}};
    // Null leaves the key out altogether, while an empty but non-null string is stored. This lets
    // a test tell a point with no note from a point whose note is empty: the default QString()
    // gives the first and QStringLiteral("") the second.
    if (!Category.isNull()) {
        Entry.insert(QStringLiteral("Category"), Category);
    }
    if (!Note.isNull()) {
        Entry.insert(QStringLiteral("Note"), Note);
    }
    return Entry;
}

// Points 0 to 4 are met and 5 and 6 are not, which gives the counts 5 and 7. Comparing both the
// strike-through and the grey with IsMet checks the two sides at once: met points have them and
// open points do not.
TEST(DonorReqsPanel, MetPointsAreStruckThroughAndCounted) {
    DonorReqsPanel Panel;
    QList<QVariantMap> Compliance;
    for (int Index = 0; Index < 7; ++Index) {
        Compliance.append(
            requirement(QStringLiteral("Eligibility"), QStringLiteral("Point ") + QString::number(Index), Index < 5));
    }
    Panel.set_requirements(Compliance);
    ASSERT_EQ(Panel.list_widget()->count(), 7);
    for (int Row = 0; Row < 7; ++Row) {
        const QListWidgetItem* Item = Panel.list_widget()->item(Row);
        const bool IsMet = Row < 5;
        EXPECT_EQ(Item->text(), (IsMet ? QStringLiteral("\u2714 ") : QStringLiteral("\u25FB ")) +
                                    QStringLiteral("Eligibility: Point ") + QString::number(Row));
        EXPECT_EQ(Item->font().strikeOut(), IsMet);
        EXPECT_EQ(Item->foreground().color() == QColor(Qt::gray), IsMet);
    }
    // The pair is met points first, then the total. It is worked out from the entries passed in
    // and needs no panel, and an empty list gives 0 of 0.
    EXPECT_EQ(DonorReqsPanel::compliance_counts(Compliance), std::make_pair(5, 7));
    EXPECT_EQ(DonorReqsPanel::compliance_counts({}), std::make_pair(0, 0));
    EXPECT_EQ(Panel.list_widget()->selectionMode(), QAbstractItemView::NoSelection);
}

// A point whose words already begin with its category's name says it once.
TEST(DonorReqsPanel, APointThatNamesItsCategorySaysItOnce) {
    DonorReqsPanel Panel;
    // The category is left out when the text starts with it as a whole word, whatever the case:
    // "budget: in EUR" is shown as it is. "Budgets over 2 years" begins with the same letters, but
    // the word goes on, so "Budget: " is still put in front.
    Panel.set_requirements({requirement(QStringLiteral("Deadline"), QStringLiteral("Deadline: 30 April 2027"), false),
                            requirement(QStringLiteral("Budget"), QStringLiteral("budget: in EUR"), false),
                            requirement(QStringLiteral("Budget"), QStringLiteral("Budgets over 2 years"), false)});
    ASSERT_EQ(Panel.list_widget()->count(), 3);
    EXPECT_EQ(Panel.list_widget()->item(0)->text(), QStringLiteral("\u25FB Deadline: 30 April 2027"));
    EXPECT_EQ(Panel.list_widget()->item(1)->text(), QStringLiteral("\u25FB budget: in EUR"));
    EXPECT_EQ(Panel.list_widget()->item(2)->text(), QStringLiteral("\u25FB Budget: Budgets over 2 years"));
}

TEST(DonorReqsPanel, NotesMissingKeysAndEmptyLists) {
    struct Case {
        QVariantMap Entry;
        QString Text;
        QString Tooltip;
    };
    // A missing category leaves its place empty, so the line starts with ": ". A note is added
    // after a dash and also becomes the tooltip, where it can be read in full if the line is cut.
    // An empty note adds neither the dash nor a tooltip. Whether the point is met changes the mark
    // in front and nothing about the note.
    const Case Cases[] = {
        {requirement(QString(), QStringLiteral("Audited accounts"), false), QStringLiteral("\u25FB : Audited accounts"),
         QString()},
        {requirement(QStringLiteral("Budget"), QStringLiteral("Overheads at most 10%"), true,
                     QStringLiteral("Overheads are 8%")),
         QStringLiteral("\u2714 Budget: Overheads at most 10%  \u2014 Overheads are 8%"),
         QStringLiteral("Overheads are 8%")},
        {requirement(QStringLiteral("Budget"), QStringLiteral("Overheads at most 10%"), false,
                     QStringLiteral("Overheads are 14%")),
         QStringLiteral("\u25FB Budget: Overheads at most 10%  \u2014 Overheads are 14%"),
         QStringLiteral("Overheads are 14%")},
        {requirement(QStringLiteral("Budget"), QStringLiteral("Co-funding"), false, QStringLiteral("")),
         QStringLiteral("\u25FB Budget: Co-funding"), QString()},
    };
    DonorReqsPanel Panel;
    for (const Case& Each : Cases) {
        // The same panel is used for all the cases, so the count of 1 also shows that setting the
        // points replaces the earlier ones and does not add to them. A tooltip left over from the
        // case before would show up too.
        Panel.set_requirements({Each.Entry});
        ASSERT_EQ(Panel.list_widget()->count(), 1);
        EXPECT_EQ(Panel.list_widget()->item(0)->text(), Each.Text);
        EXPECT_EQ(Panel.list_widget()->item(0)->toolTip(), Each.Tooltip);
    }
    // An empty list still gets one grey line that tells why there is nothing to see. The second
    // argument decides which: by default no grant call is linked, while true means one is linked
    // but names no requirements.
    Panel.set_requirements({});
    ASSERT_EQ(Panel.list_widget()->count(), 1);
    EXPECT_EQ(Panel.list_widget()->item(0)->text(),
              QStringLiteral("No Grant Call linked \u2014 link one to see donor requirements."));
    EXPECT_EQ(Panel.list_widget()->item(0)->foreground().color(), QColor(Qt::gray));
    Panel.set_requirements({}, true);
    EXPECT_EQ(Panel.list_widget()->item(0)->text(), QStringLiteral("The linked grant call lists no requirements."));

    delete Panel.list_widget();
    // The list has been deleted, so there is nothing to fill. The call has to return without
    // touching it, and getting past this line is the whole check.
    Panel.set_requirements({requirement("A", "B", true)});
}

}  // namespace
