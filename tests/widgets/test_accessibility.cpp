/*
 * Checks the accessibility helpers at three levels: text cleaning and label lookup as plain
 * functions, the event filter fed with hand-made Polish and Show events, and the filter installed
 * on the application. The filter tests follow one path: build widgets, deliver both events, then
 * read back the accessible name, the description and the derived-name property that the widget
 * carries between shows. That property lets a later show tell a widget already dealt with from one
 * that still needs a name. The last test covers the audit, which reports controls without a name
 * and leaves them as they are. Widgets are created throughout, so a QApplication has to exist
 * before the tests run.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <memory>

#include "widgets/accessibility.h"

namespace {

// Delivers the two events the filter acts on, as Qt would on a first show.
void polish_and_show(AccessibilityFilter& Filter, QWidget* Widget) {
    // Both events live on the stack and go straight to the filter, so the widget itself never
    // receives them and stays hidden. The filter has to answer false each time: true would tell Qt
    // to stop the event, and a real widget would miss its own polish or show.
    QEvent Polish(QEvent::Polish);
    QEvent Show(QEvent::Show);
    EXPECT_FALSE(Filter.eventFilter(Widget, &Polish));
    EXPECT_FALSE(Filter.eventFilter(Widget, &Show));
}

// Reads the mark as one of three states. An invalid QVariant means nothing has been recorded,
// false means the name came through name_control, and true means the filter derived something.
// Comparing with QVariant(false) therefore also tells "false" from "not set".
QVariant derived_mark(const QWidget* Widget) {
    return Widget->property(DERIVED_NAME_PROPERTY);
}

// One input with the results of two functions. The flag is kept apart from the cleaned text
// because text can survive cleaning and still be no use as a name: "(?)" stays "(?)" but is not
// meaningful.
struct TextCase {
    QString Input;
    QString Cleaned;
    bool IsMeaningful;
};

}  // namespace

TEST(AccessibleText, CleansVisibleLabels) {
    // Symbols are dropped from the front, but an opening bracket, a quote or "½" stops the
    // stripping. At the end just colons and then asterisks go, so "Theme ▾" and "Upload logo…"
    // keep their tails. "Title*:" loses its colon first and then the asterisk now at the end,
    // giving "Title"; "Title: *" ends in an asterisk, so its colon is no longer last when colons
    // are trimmed and stays. "Save & close" keeps the spaces from both sides of the removed
    // marker.
    const std::vector<TextCase> Cases{
        {QStringLiteral("&Help"), QStringLiteral("Help"), true},
        {QStringLiteral("✏️ Rewrite"), QStringLiteral("Rewrite"), true},
        {QStringLiteral("＋ Upload logo…"), QStringLiteral("Upload logo…"), true},
        {QStringLiteral("&Export…"), QStringLiteral("Export…"), true},
        {QStringLiteral("✖ Not met"), QStringLiteral("Not met"), true},
        {QStringLiteral("? Check"), QStringLiteral("Check"), true},
        {QStringLiteral("— None —"), QStringLiteral("None —"), true},
        {QStringLiteral("Theme ▾"), QStringLiteral("Theme ▾"), true},
        {QStringLiteral("🎯  Objectives"), QStringLiteral("Objectives"), true},  // outside the BMP
        {QStringLiteral("Organization name *"), QStringLiteral("Organization name"), true},
        {QStringLiteral("Budget::**"), QStringLiteral("Budget::"), true},  // colons go before asterisks
        {QStringLiteral("Title: *"), QStringLiteral("Title:"), true},
        {QStringLiteral("Title*:"), QStringLiteral("Title"), true},
        // "&&" is a literal ampersand; a single one is a mnemonic marker.
        {QStringLiteral("3 Good Health && Well-being"), QStringLiteral("3 Good Health & Well-being"), true},
        {QStringLiteral("Save & close"), QStringLiteral("Save  close"), true},
        {QStringLiteral("$ Amount"), QStringLiteral("Amount"), true},
        {QStringLiteral("(optional) notes"), QStringLiteral("(optional) notes"), true},
        {QStringLiteral("\"Quoted\""), QStringLiteral("\"Quoted\""), true},
        {QStringLiteral("½ share"), QStringLiteral("½ share"), true},
        {QStringLiteral("(?)"), QStringLiteral("(?)"), false},
        {QStringLiteral("✕"), QString(), false},
        {QStringLiteral("…"), QString(), false},
        {QStringLiteral("+"), QString(), false},
        {QStringLiteral(" ▸ · "), QString(), false},
        {QStringLiteral("   "), QString(), false},
        {QString(), QString(), false},
    };
    for (const TextCase& Case : Cases) {
        // QString equality treats null and empty as the same, so the rows expecting QString()
        // accept either. The input is streamed so that a failure names its row.
        EXPECT_EQ(strip_decoration(Case.Input), Case.Cleaned) << Case.Input.toStdString();
        // The check receives the raw input, not the cleaned text, so it has to do its own
        // cleaning.
        EXPECT_EQ(accessibility::_is_meaningful_text(Case.Input), Case.IsMeaningful) << Case.Input.toStdString();
    }
}

TEST(AccessibleText, RequiredMarkersAndPlaceholderHints) {
    // The asterisk counts when nothing but white space follows it. "Title*:" is therefore not
    // required, although strip_decoration removes the asterisk from that same text.
    EXPECT_TRUE(accessibility::_is_required_label(QStringLiteral("Organization name *")));
    EXPECT_TRUE(accessibility::_is_required_label(QStringLiteral("Title*  \t")));
    EXPECT_FALSE(accessibility::_is_required_label(QStringLiteral("Title*:")));
    EXPECT_FALSE(accessibility::_is_required_label(QStringLiteral("Title")));

    // A placeholder that does not already read as an example gets "Example: " in front; its own
    // ellipsis is kept.
    EXPECT_EQ(accessibility::_placeholder_description(QStringLiteral("Search answers…")),
              QStringLiteral("Example: Search answers…"));
    // These openings already announce an example, in any mix of case shown here, so the text comes
    // back with just its outer spaces trimmed. A second "Example:" would be spoken twice.
    for (const QString& AsExample :
         {QStringLiteral("e.g. 2026-03-31"), QStringLiteral("E.G. Pune"), QStringLiteral("eg. 12"),
          QStringLiteral("Examples: wells"), QStringLiteral("For example schools")}) {
        EXPECT_EQ(accessibility::_placeholder_description(QStringLiteral("  ") + AsExample + QStringLiteral(" ")),
                  AsExample);
    }
    // "eg" needs its full stop to count as an opening. Matching the bare letters would also take
    // "egg" for an example.
    EXPECT_EQ(accessibility::_placeholder_description(QStringLiteral("eg 12")), QStringLiteral("Example: eg 12"));
    EXPECT_EQ(accessibility::_placeholder_description(QStringLiteral("egg")), QStringLiteral("Example: egg"));
}

TEST(AccessibleText, NameControlAndFormLabels) {
    QPushButton Button(QStringLiteral("✕"));
    Button.setAccessibleDescription(QStringLiteral("Closes the panel"));
    // The control is handed back, so a call can wrap the expression that creates it. With no
    // description argument, the one set beforehand must survive.
    EXPECT_EQ(name_control(&Button, QStringLiteral("Close panel")), &Button);
    EXPECT_EQ(Button.accessibleName(), QStringLiteral("Close panel"));
    EXPECT_EQ(Button.accessibleDescription(), QStringLiteral("Closes the panel"));
    // False records a name chosen by the calling code, which the filter has to respect.
    EXPECT_EQ(derived_mark(&Button), QVariant(false));

    QWidget Form;
    auto* Layout = new QFormLayout(&Form);
    auto* Title = new QLineEdit;
    // Adding a row with a text makes QFormLayout create the QLabel itself, and this is the label
    // the lookup should return.
    Layout->addRow(QStringLiteral("Title"), Title);
    auto* Nested = new QLineEdit;
    auto* Row = new QHBoxLayout;
    Row->addWidget(Nested);
    // Here the row's field is a layout rather than a widget, so Nested is not the field of the row
    // and gets no label.
    Layout->addRow(QStringLiteral("Nested"), Row);
    auto* Spanning = new QLineEdit;
    Layout->addRow(Spanning);
    auto* NotALabel = new QLineEdit;
    // The label side of this row holds a button. The lookup returns a QLabel, so it has to check
    // the type and give null.
    Layout->addRow(new QPushButton(QStringLiteral("Pick")), NotALabel);
    ASSERT_NE(accessibility::_form_label_for(Title), nullptr);
    EXPECT_EQ(accessibility::_form_label_for(Title)->text(), QStringLiteral("Title"));
    EXPECT_EQ(accessibility::_form_label_for(Nested), nullptr);
    EXPECT_EQ(accessibility::_form_label_for(Spanning), nullptr);
    EXPECT_EQ(accessibility::_form_label_for(NotALabel), nullptr);
    QLineEdit Orphan;
    EXPECT_EQ(accessibility::_form_label_for(&Orphan), nullptr);

    // A form layout inside the parent's main layout pairs its rows as well, and a row's
    // field may be a wrapper around the one control it holds (a choice field's box, a field
    // with its error line), but not around two.
    QWidget Outer;
    // The parent's own layout is the box layout, so looking at that one alone would miss the form;
    // the search has to go down into nested layouts.
    auto* Main = new QVBoxLayout(&Outer);
    auto* Inner = new QFormLayout;
    Main->addLayout(Inner);
    auto* Deep = new QLineEdit;
    Inner->addRow(QStringLiteral("Deep"), Deep);
    auto* Wrapped = new QComboBox;
    Wrapped->addItems({QStringLiteral("(default)"), QStringLiteral("Formal")});
    // The form knows Wrapper as its field, not the combo box inside it. The lookup has to step
    // from the control to its wrapper to reach the "Tone" label.
    auto* Wrapper = new QWidget;
    (new QVBoxLayout(Wrapper))->addWidget(Wrapped);
    Inner->addRow(QStringLiteral("Tone"), Wrapper);
    auto* Paired = new QLineEdit;
    auto* Pair = new QWidget;
    // With two line edits in one field the label could belong to either, so neither is given it.
    auto* PairLayout = new QHBoxLayout(Pair);
    PairLayout->addWidget(Paired);
    PairLayout->addWidget(new QLineEdit);
    Inner->addRow(QStringLiteral("Two"), Pair);
    ASSERT_NE(accessibility::_form_label_for(Deep), nullptr);
    EXPECT_EQ(accessibility::_form_label_for(Deep)->text(), QStringLiteral("Deep"));
    // Opening the popup makes the combo box build its drop-down view as a descendant. If that list
    // counted as a control of its own, the wrapper would seem to hold two and the "Tone" label
    // would be lost.
    Wrapped->showPopup();
    Wrapped->hidePopup();
    ASSERT_NE(accessibility::_form_label_for(Wrapped), nullptr) << "its list is a part of the box";
    EXPECT_EQ(accessibility::_form_label_for(Wrapped)->text(), QStringLiteral("Tone"));
    EXPECT_EQ(accessibility::_form_label_for(Paired), nullptr);
}

TEST(AccessibilityPolicies, NameButtonsFromTextElseTooltip) {
    AccessibilityFilter Filter;
    // The four buttons cover the order of sources: meaningful text, then the tool tip, then
    // nothing, with a name given beforehand left alone.
    QPushButton Upload(QStringLiteral("＋ Upload logo…"));
    QPushButton Glyph(QStringLiteral("✕"));
    QPushButton Tipped(QStringLiteral("✕"));
    Tipped.setToolTip(QStringLiteral("Remove row"));
    QPushButton Named(QStringLiteral("⋯"));
    name_control(&Named, QStringLiteral("More actions"));
    // The casts give the braced list one element type, which the range loop needs to deduce it.
    for (QWidget* Widget : {static_cast<QWidget*>(&Upload), static_cast<QWidget*>(&Glyph),
                            static_cast<QWidget*>(&Tipped), static_cast<QWidget*>(&Named)}) {
        polish_and_show(Filter, Widget);
    }
    EXPECT_EQ(Upload.accessibleName(), QStringLiteral("Upload logo…"));
    EXPECT_EQ(derived_mark(&Upload), QVariant(true));
    EXPECT_TRUE(Glyph.accessibleName().isEmpty());
    // No mark is left when no source was found. That is what lets a later show try this button
    // again.
    EXPECT_FALSE(derived_mark(&Glyph).isValid());
    EXPECT_EQ(Tipped.accessibleName(), QStringLiteral("Remove row"));
    EXPECT_EQ(Named.accessibleName(), QStringLiteral("More actions"));
    EXPECT_EQ(derived_mark(&Named), QVariant(false));

    // Names are not refreshed; a button without a source is tried again at its next show.
    Upload.setText(QStringLiteral("Replace logo"));
    Glyph.setText(QStringLiteral("Delete"));
    polish_and_show(Filter, &Upload);
    polish_and_show(Filter, &Glyph);
    EXPECT_EQ(Upload.accessibleName(), QStringLiteral("Upload logo…"));
    EXPECT_EQ(Glyph.accessibleName(), QStringLiteral("Delete"));
}

TEST(AccessibilityPolicies, NameFieldsFromFormLabelAndPlaceholder) {
    AccessibilityFilter Filter;
    QWidget Form;
    auto* Layout = new QFormLayout(&Form);
    auto* Title = new QLineEdit;
    // The spaces around the placeholder are deliberate input: they must be gone from the
    // description.
    Title->setPlaceholderText(QStringLiteral(" e.g. Clean water for Pune "));
    Layout->addRow(QStringLiteral("Grant call &title *"), Title);
    auto* Other = new QLineEdit;
    Layout->addRow(QStringLiteral("Funder"), Other);
    auto* KeepsBuddy = qobject_cast<QLabel*>(Layout->itemAt(1, QFormLayout::LabelRole)->widget());
    // Adding the row made Other the buddy of this label. Pointing it at Title sets up a label that
    // already serves another field, and naming Other must not take it back.
    KeepsBuddy->setBuddy(Title);
    auto* Described = new QLineEdit;
    Described->setAccessibleDescription(QStringLiteral("Own words"));
    Layout->addRow(QStringLiteral("Amount *"), Described);
    QLineEdit Search;
    Search.setPlaceholderText(QStringLiteral("Search answers…"));
    QLineEdit Glyphs;
    Glyphs.setPlaceholderText(QStringLiteral("…"));
    QLineEdit ScreenNamed;
    ScreenNamed.setAccessibleName(QStringLiteral("Find"));
    ScreenNamed.setPlaceholderText(QStringLiteral("Search answers…"));
    QPlainTextEdit Notes;
    Notes.setPlaceholderText(QStringLiteral("Notes"));

    for (QWidget* Widget :
         {static_cast<QWidget*>(Title), static_cast<QWidget*>(Other), static_cast<QWidget*>(Described),
          static_cast<QWidget*>(&Search), static_cast<QWidget*>(&Glyphs), static_cast<QWidget*>(&ScreenNamed),
          static_cast<QWidget*>(&Notes)}) {
        polish_and_show(Filter, Widget);
    }
    const auto* TitleLabel = qobject_cast<QLabel*>(Layout->itemAt(0, QFormLayout::LabelRole)->widget());
    EXPECT_EQ(Title->accessibleName(), QStringLiteral("Grant call title"));
    // The trailing asterisk of the label yields "Required", and the trimmed placeholder follows.
    // It opens with "e.g.", so no "Example:" is added.
    EXPECT_EQ(Title->accessibleDescription(), QStringLiteral("Required. e.g. Clean water for Pune"));
    EXPECT_EQ(TitleLabel->buddy(), Title);
    EXPECT_EQ(Other->accessibleName(), QStringLiteral("Funder"));
    EXPECT_EQ(KeepsBuddy->buddy(), Title);
    EXPECT_EQ(Described->accessibleName(), QStringLiteral("Amount"));
    // A line edit that already has a description keeps it whole; even the "Required" from "Amount
    // *" is not added.
    EXPECT_EQ(Described->accessibleDescription(), QStringLiteral("Own words"));
    EXPECT_EQ(Search.accessibleName(), QStringLiteral("Search answers…"));
    EXPECT_EQ(Search.accessibleDescription(), QStringLiteral("Example: Search answers…"));
    EXPECT_TRUE(Glyphs.accessibleName().isEmpty());
    // The mark is true although the name is empty, because a description was derived from the
    // placeholder. A true mark is thus no proof that the widget has a name.
    EXPECT_EQ(derived_mark(&Glyphs), QVariant(true));
    EXPECT_EQ(Glyphs.accessibleDescription(), QStringLiteral("Example: …"));
    EXPECT_EQ(ScreenNamed.accessibleName(), QStringLiteral("Find"));
    EXPECT_EQ(ScreenNamed.accessibleDescription(), QStringLiteral("Example: Search answers…"));
    // Unlike a line edit, this text edit gets no name from its placeholder.
    EXPECT_TRUE(Notes.accessibleName().isEmpty());
}

TEST(AccessibilityPolicies, NameCombosAndItemViews) {
    AccessibilityFilter Filter;
    QWidget Form;
    auto* Layout = new QFormLayout(&Form);
    auto* Country = new QComboBox;
    Country->addItems({QStringLiteral("India"), QStringLiteral("Kenya")});
    Layout->addRow(QStringLiteral("Country *"), Country);
    auto* GlyphLabelled = new QComboBox;
    GlyphLabelled->addItem(QStringLiteral("Monthly"));
    // A label that is only a glyph gives no usable name, so the box falls back to its current
    // text, "Monthly".
    Layout->addRow(QStringLiteral("▾"), GlyphLabelled);
    QComboBox Empty;
    QListView Named;
    Named.setObjectName(QStringLiteral("AnswerList"));
    QTableWidget Plain;
    for (QWidget* Widget :
         {static_cast<QWidget*>(Country), static_cast<QWidget*>(GlyphLabelled), static_cast<QWidget*>(&Empty),
          static_cast<QWidget*>(&Named), static_cast<QWidget*>(&Plain)}) {
        polish_and_show(Filter, Widget);
    }
    EXPECT_EQ(Country->accessibleName(), QStringLiteral("Country"));
#ifdef Q_OS_UNIX
    // On Unix the description of a box starts with its name, so "Country *" gives "Country" and
    // then "Required". Elsewhere the name is left out of it.
    EXPECT_EQ(Country->accessibleDescription(), QStringLiteral("Country. Required"));
#else
    EXPECT_EQ(Country->accessibleDescription(), QStringLiteral("Required"));
#endif
    EXPECT_EQ(GlyphLabelled->accessibleName(), QStringLiteral("Monthly"));
    EXPECT_TRUE(Empty.accessibleName().isEmpty());
    EXPECT_FALSE(derived_mark(&Empty).isValid());
    // An item view is named by its object name, or by its class name if it has none, so it does
    // not end up unnamed.
    EXPECT_EQ(Named.accessibleName(), QStringLiteral("AnswerList"));
    EXPECT_EQ(Plain.accessibleName(), QStringLiteral("QTableWidget"));

    // The empty combo is named once a later show finds a current text; selections after
    // that do not rename it.
    Empty.addItem(QStringLiteral("Quarterly"));
    // The first item added to an empty box becomes the current one, so this show finds "Quarterly"
    // and names the box by it.
    polish_and_show(Filter, &Empty);
    Empty.addItem(QStringLiteral("Yearly"));
    Empty.setCurrentIndex(1);
    polish_and_show(Filter, &Empty);
    EXPECT_EQ(Empty.accessibleName(), QStringLiteral("Quarterly"));
}

// A box beside a label that names it as its buddy, or one with a tool tip, is named by what
// it chooses, never by the choice it holds; its drop-down list is spoken as the box's list.
TEST(AccessibilityPolicies, NameBoxesByWhatTheyChoose) {
    AccessibilityFilter Filter;
    QWidget Row;
    auto* Layout = new QVBoxLayout(&Row);
    auto* Caption = new QLabel(QStringLiteral("Font Style"));
    auto* Styled = new QComboBox;
    // "Modern" becomes the current text as soon as the items are added. It would serve as the name
    // if the buddy label were not looked at first.
    Styled->addItems({QStringLiteral("Modern"), QStringLiteral("Classic")});
    Caption->setBuddy(Styled);
    auto* Tipped = new QComboBox;
    Tipped->addItem(QStringLiteral("Rural Water Fund"));
    Tipped->setToolTip(QStringLiteral("Link this proposal to a saved grant call"));
    Layout->addWidget(Caption);
    Layout->addWidget(Styled);
    Layout->addWidget(Tipped);
    for (QWidget* Widget : {static_cast<QWidget*>(Styled), static_cast<QWidget*>(Tipped)}) {
        polish_and_show(Filter, Widget);
    }
    EXPECT_EQ(Styled->accessibleName(), QStringLiteral("Font Style"));
    EXPECT_EQ(Tipped->accessibleName(), QStringLiteral("Link this proposal to a saved grant call"));
    // The list follows its box, so the box already has its name. The list is expected to share it
    // instead of taking a class name as other item views do.
    polish_and_show(Filter, Styled->view());
    EXPECT_EQ(Styled->view()->accessibleName(), QStringLiteral("Font Style"));
}

#ifdef Q_OS_UNIX
// Qt says a box by its value here: two boxes both on "(default)" sound apart only by their
// descriptions, which lead with each box's name, however often the box is shown, and keep
// what else the box was described by. A box named by its value is described by nothing.
TEST(AccessibilityPolicies, BoxesSaidByTheirValueAreDescribedByTheirName) {
    AccessibilityFilter Filter;
    QWidget Form;
    auto* Layout = new QFormLayout(&Form);
    auto* Tone = new QComboBox;
    Tone->addItems({QStringLiteral("(default)"), QStringLiteral("Warm")});
    name_control(Tone, QStringLiteral("Tone for Executive Summary"));
    auto* Length = new QComboBox;
    Length->addItems({QStringLiteral("(default)"), QStringLiteral("Short")});
    // The third argument is the description, which has to stay behind the name that the filter
    // puts in front.
    name_control(Length, QStringLiteral("Length for Executive Summary"), QStringLiteral("Words at most"));
    auto* Labelled = new QComboBox;
    Labelled->addItem(QStringLiteral("(default)"));
    Layout->addRow(QStringLiteral("Voice"), Labelled);
    QComboBox ByValue;
    ByValue.addItem(QStringLiteral("Monthly"));
    // The second round shows that the name is not put in front again. Without a check for it,
    // Length would grow to its name twice, followed by "Words at most".
    for (int Round = 0; Round < 2; ++Round) {
        for (QWidget* Widget : {static_cast<QWidget*>(Tone), static_cast<QWidget*>(Length),
                                static_cast<QWidget*>(Labelled), static_cast<QWidget*>(&ByValue)}) {
            polish_and_show(Filter, Widget);
        }
    }
    EXPECT_EQ(Tone->accessibleDescription(), QStringLiteral("Tone for Executive Summary"));
    EXPECT_EQ(Length->accessibleDescription(), QStringLiteral("Length for Executive Summary. Words at most"));
    EXPECT_EQ(Labelled->accessibleDescription(), QStringLiteral("Voice"));
    EXPECT_EQ(ByValue.accessibleName(), QStringLiteral("Monthly"));
    // The name is already the value that is spoken, so a description made from it would only
    // repeat "Monthly".
    EXPECT_TRUE(ByValue.accessibleDescription().isEmpty());

    // A new name takes the old one's place; a description set since is kept after it.
    Tone->setAccessibleName(QStringLiteral("Tone for Budget"));
    // The description still holds the old name from the earlier rounds. The filter has to
    // recognise that part as its own and replace it, or the result would carry both names.
    polish_and_show(Filter, Tone);
    EXPECT_EQ(Tone->accessibleDescription(), QStringLiteral("Tone for Budget"));
    Length->setAccessibleDescription(QStringLiteral("Pages at most"));
    // Setting the description wiped out the leading name along with "Words at most". This show
    // puts the name back before the new words.
    polish_and_show(Filter, Length);
    EXPECT_EQ(Length->accessibleDescription(), QStringLiteral("Length for Executive Summary. Pages at most"));
}
#endif

TEST(AccessibilityPolicies, FilterIgnoresOtherEventsAndObjects) {
    AccessibilityFilter Filter;
    QPushButton Button(QStringLiteral("Save"));
    QEvent Resize(QEvent::Resize);
    EXPECT_FALSE(Filter.eventFilter(&Button, &Resize));
    EXPECT_TRUE(Button.accessibleName().isEmpty());
    // An application-wide filter also receives events of objects that are not widgets, so the type
    // has to be checked before anything is treated as one.
    QObject Plain;
    QEvent Show(QEvent::Show);
    EXPECT_FALSE(Filter.eventFilter(&Plain, &Show));

    // A factory whose policies match nothing leaves every widget alone.
    struct MatchesNothing : AccessibilityPolicy {
        bool matches(QWidget*) const override { return false; }
        void apply(QWidget*) const override {}
    };
    std::vector<std::unique_ptr<AccessibilityPolicy>> Policies;
    // Policies are held by unique_ptr, which cannot be copied out of a braced list, so the vector
    // is filled by push_back and then moved into the factory.
    Policies.push_back(std::make_unique<MatchesNothing>());
    AccessibilityFilter Idle(nullptr, std::make_unique<AccessibilityPolicyFactory>(std::move(Policies)));
    // The default policies would name this button "Save". The name staying empty shows that the
    // given list replaces them rather than adding to them.
    polish_and_show(Idle, &Button);
    EXPECT_TRUE(Button.accessibleName().isEmpty());
    // An empty list is the default list.
    EXPECT_NE(AccessibilityPolicyFactory(std::vector<std::unique_ptr<AccessibilityPolicy>>()).policy_for(&Button),
              nullptr);
}

TEST(AccessibilityPolicies, InstalledOnceAndNamesShownWidgets) {
    AccessibilityFilter* First = install_accessibility(qApp);
    // A second call has to return the existing filter, as two filters would handle each event
    // twice. Its parent is the application, which deletes it on exit, so the caller must not. It
    // stays installed after this test.
    EXPECT_EQ(install_accessibility(qApp), First);
    EXPECT_EQ(First->parent(), qApp);

    QWidget Window;
    auto* Layout = new QVBoxLayout(&Window);
    auto* Save = new QPushButton(QStringLiteral("&Save draft"));
    Layout->addWidget(Save);
    // Showing the window sends the polish and show events to its children before the call returns,
    // so the name can be read without running an event loop.
    Window.show();
    EXPECT_EQ(Save->accessibleName(), QStringLiteral("Save draft"));
}

TEST(AccessibilityAudit, ListsUnnamedInteractiveDescendants) {
    // Root is not shown, so an installed filter gets no show event to name the controls by, and
    // they are still unnamed when the audit runs.
    QWidget Root;
    Root.setAccessibleName(QStringLiteral("not listed"));
    auto* Layout = new QVBoxLayout(&Root);
    auto* Close = new QPushButton(QStringLiteral("✕"));
    auto* Remove = new QPushButton(QStringLiteral("✕"));
    // The object name is reported in preference to the text. It tells this button from Close,
    // which has the same "✕".
    Remove->setObjectName(QStringLiteral("RemoveRow"));
    auto* Named = new QPushButton(QStringLiteral("…"));
    name_control(Named, QStringLiteral("More"));
    auto* Search = new QLineEdit;
    Search->setPlaceholderText(QStringLiteral("Search…"));
    auto* Notes = new QPlainTextEdit;
    auto* Box = new QWidget;
    auto* Inner = new QVBoxLayout(Box);
    // The combo box sits one level further down, so the audit has to search below direct children.
    // The plain widget around it is not interactive and is not listed.
    auto* Combo = new QComboBox;
    Inner->addWidget(Combo);
    for (QWidget* Widget : {static_cast<QWidget*>(Close), static_cast<QWidget*>(Remove), static_cast<QWidget*>(Named),
                            static_cast<QWidget*>(new QLabel(QStringLiteral("Static"))), static_cast<QWidget*>(Search),
                            static_cast<QWidget*>(Notes), Box}) {
        Layout->addWidget(Widget);
    }
    // The order matters, as list equality compares position by position; it follows the order in
    // which the widgets are added below. The texts are the raw ones, so "✕" appears uncleaned, and
    // a control with nothing to show gets "<no text>".
    const QList<QPair<QString, QString>> Expected{
        {QStringLiteral("QPushButton"), QStringLiteral("✕")},
        {QStringLiteral("QPushButton"), QStringLiteral("RemoveRow")},
        {QStringLiteral("QLineEdit"), QStringLiteral("Search…")},
        {QStringLiteral("QPlainTextEdit"), QStringLiteral("<no text>")},
        {QStringLiteral("QComboBox"), QStringLiteral("<no text>")},
    };
    // Equality also fixes the length, so the label, the named button and the inner parts of the
    // text edit must not appear.
    EXPECT_EQ(audit_unnamed_controls(&Root), Expected);
    EXPECT_TRUE(Close->accessibleName().isEmpty());  // the audit names nothing

    QWidget Bare;
    // The label is owned by Bare through its parent argument. Static text is not interactive, so a
    // window with nothing else yields an empty list.
    new QLabel(QStringLiteral("Only text"), &Bare);
    EXPECT_TRUE(audit_unnamed_controls(&Bare).isEmpty());
}
