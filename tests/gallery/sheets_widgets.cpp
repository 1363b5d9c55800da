// Gallery sheets: The widget kit, form inputs, layout blocks, button states, feedback, chrome icons and images.
#include "tests/gallery/gallery_sheet.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QEnterEvent>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <cctype>
#include <functional>
#include <memory>
#include <ostream>

#include "desktop/look/application_look.h"
#include "desktop/look/font_manager.h"
#include "desktop/look/theme.h"
#include "desktop/registry/registry.h"
#include "platform/config.h"
#include "platform/locale/currency_data.h"
#include "platform/locale/locale_service.h"
#include "resources/resources_rc.h"
#include "screens/auth/auth_window.h"
#include "screens/auth/forgot_password_dialog.h"
#include "screens/auth/login_screen.h"
#include "screens/auth/recovery_code_dialog.h"
#include "screens/auth/signup_screen.h"
#include "screens/proposal_maker/editor/header_footer_dialog.h"
#include "screens/proposal_maker/panel/panel_pages.h"
#include "services/document/proposal_text_format.h"
#include "startup/app_launch.h"
#include "tests/support/pdf_reader.h"
#include "tests/support/proposal_text.h"
#include "tests/support/qt_message_capture.h"
#include "views/main_window.h"
#include "views/permission_wizard.h"
#include "widgets/accessibility.h"
#include "widgets/card_grid.h"
#include "widgets/chip_field.h"
#include "widgets/choice_field.h"
#include "widgets/close_tab_button.h"
#include "widgets/connectivity_indicator.h"
#include "widgets/currency_input.h"
#include "widgets/dialogs.h"
#include "widgets/elided_label.h"
#include "widgets/feedback.h"
#include "widgets/field_pair_row.h"
#include "widgets/flow_layout.h"
#include "widgets/hairline_splitter.h"
#include "widgets/help_menu.h"
#include "widgets/interaction_polish.h"
#include "widgets/kit/widgets_common.h"
#include "widgets/motion.h"
#include "widgets/nav_icons.h"
#include "widgets/optional_date_edit.h"
#include "widgets/panel_toggle_icons.h"
#include "widgets/reveal.h"
#include "widgets/ribbon_icons.h"
#include "widgets/searchable_combo_box.h"
#include "widgets/spinbox_arrows.h"
#include "widgets/stable_width.h"

namespace {

// ---------------------------------------------------------------------------------------
// Sheet: widget-kit

QLabel* heading(const QString& Text) {
    // The colour is read from COLORS while the label is built and becomes part of its style text,
    // so a later change of COLORS does not reach a label that already exists.
    auto* Label = new QLabel(Text);
    Label->setStyleSheet(QStringLiteral("color:") + COLORS["text"] + QStringLiteral("; font-weight:600;"));
    return Label;
}

// Places the widgets side by side, in list order. Adding them to the layout makes Row their
// parent, so Row deletes them and callers can pass freshly created widgets without keeping a
// pointer.
QWidget* row_of(const QList<QWidget*>& Widgets) {
    auto* Row = new QWidget;
    auto* Layout = new QHBoxLayout(Row);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(8);
    for (QWidget* Widget : Widgets) {
        Layout->addWidget(Widget);
    }
    // The stretch takes the spare width on the right. Without it a row wider than its contents
    // would share that width out among the widgets, and the buttons would no longer be seen at
    // their natural size.
    Layout->addStretch(1);
    return Row;
}

// Wrapping lets a long text grow downwards, where a plain label would force its card to be as wide
// as the whole line.
QLabel* body_text(const QString& Text) {
    auto* Label = new QLabel(Text);
    Label->setWordWrap(true);
    return Label;
}

// Gives a card in its ordinary state, with one text and an Edit button. Callers change the
// returned card afterwards to reach the other states, so a change here shows in nearly every card
// of the widget kit and in the card grid of the layout sheet.
ProfileCard* sample_card(const QString& Title, const QString& Body) {
    auto* Card = new ProfileCard(Title);
    Card->set_body({body_text(Body)});
    Card->set_header_actions({make_button(QStringLiteral("Edit"), QStringLiteral("ghost"))});
    return Card;
}

std::unique_ptr<QWidget> build_widget_kit_sheet() {
    auto Sheet = std::make_unique<QWidget>();
    // This name must match the one in the style rule below. The rule names this widget alone
    // because a background set without a selector would pass down to the child widgets and paint
    // over their own look. The other sheets that set a window colour follow the same pattern, each
    // with its own name.
    Sheet->setObjectName(QStringLiteral("WidgetKitSheet"));
    // The window canvas the screens stand on.
    Sheet->setAttribute(Qt::WA_StyledBackground, true);
    Sheet->setStyleSheet(QStringLiteral("#WidgetKitSheet{background-color:") + COLORS["window"] + QStringLiteral(";}"));
    auto* Layout = new QVBoxLayout(Sheet.get());
    Layout->setContentsMargins(20, 20, 20, 20);
    Layout->setSpacing(10);

    Layout->addWidget(heading(QStringLiteral("Buttons")));
    QPushButton* Focused = make_button(QStringLiteral("Import document…"), QStringLiteral("secondary"));
    // The name gives no focus by itself; it is a handle by which the button can be looked up in
    // the finished sheet.
    Focused->setObjectName(QStringLiteral("FocusedButton"));
    Layout->addWidget(row_of({make_button(QStringLiteral("Save answer")),
                              make_button(QStringLiteral("Save draft"), QStringLiteral("secondary")), Focused,
                              make_button(QStringLiteral("Cancel"), QStringLiteral("ghost")),
                              make_button(QStringLiteral("Not available"), QStringLiteral("disabled")),
                              make_button(QStringLiteral("Delete"), QStringLiteral("danger")),
                              make_button(QStringLiteral("Forgot password?"), QStringLiteral("link")),
                              make_button(QStringLiteral("Default look"), QStringLiteral("other"))}));

    Layout->addWidget(heading(QStringLiteral("Chips")));
    Layout->addWidget(row_of({make_chip_label(QStringLiteral("Registered trust")),
                              make_chip_label(QStringLiteral("Education"), QStringLiteral("on")),
                              make_chip_label(QStringLiteral("Added"), QStringLiteral("sdg")),
                              make_chip_label(QStringLiteral("Removed"), QStringLiteral("danger"))}));

    Layout->addWidget(heading(QStringLiteral("Cards")));
    // Six cards follow, each in a different state: with a completeness gain and footer, being
    // edited, complete, with a warning footer, highlighted with a badge, and collapsed. They are
    // set up first and placed together afterwards.
    auto* Cards = new QGridLayout;
    Cards->setSpacing(10);
    ProfileCard* Plain = sample_card(QStringLiteral("Identity"), QStringLiteral("Asha Foundation, Pune"));
    Plain->set_completeness_gain(12, {QStringLiteral("Logo"), QStringLiteral("Email")});
    Plain->set_footer(QStringLiteral("Used in the cover page and every proposal header."));
    ProfileCard* Editing = new ProfileCard(QStringLiteral("Mission"));
    Editing->set_body({body_text(QStringLiteral("Every child in school, every school with a library."))});
    Editing->set_header_actions(
        {make_button(QStringLiteral("Save")), make_button(QStringLiteral("Cancel"), QStringLiteral("ghost"))});
    Editing->set_editing_style(true);
    ProfileCard* Complete =
        sample_card(QStringLiteral("Contact"), QStringLiteral("info@asha.example · +91 20 5550 0100"));
    Complete->set_complete(true);
    ProfileCard* Warning = sample_card(QStringLiteral("Legal & Compliance"), QStringLiteral("12A, 80G registered"));
    Warning->set_completeness_gain(8);
    Warning->set_footer(QStringLiteral("The FCRA certificate expires in 20 days."), true);
    ProfileCard* Highlight = sample_card(QStringLiteral("AI Writing Preferences"), QStringLiteral("Tone: warm, plain"));
    Highlight->set_highlight_border();
    Highlight->set_complete_badge(true);
    ProfileCard* Collapsed = sample_card(QStringLiteral("Team"), QStringLiteral("Hidden while collapsed"));
    Collapsed->set_collapsed(true);
    const QList<ProfileCard*> CardStates{Plain, Editing, Complete, Warning, Highlight, Collapsed};
    for (int Index = 0; Index < CardStates.size(); ++Index) {
        // Three cards to a row: index 4 gives row 1, column 1, and the collapsed card at index 5
        // gives row 1, column 2. A collapsed card is aligned to the top so that it keeps its own
        // small height; with the empty alignment it would be stretched to the height of its open
        // neighbours.
        Cards->addWidget(CardStates.at(Index), Index / 3, Index % 3,
                         CardStates.at(Index)->is_collapsed() ? Qt::AlignTop : Qt::Alignment());
    }
    Layout->addLayout(Cards);

    Layout->addWidget(heading(QStringLiteral("Card grid at 1000 px")));
    auto* Grid = new ResponsiveCardGrid;
    // The width is fixed so that the column arrangement does not depend on how wide the other
    // blocks make the sheet.
    Grid->setFixedWidth(1000);
    QList<QWidget*> GridCards;
    for (const QString& Title : {QStringLiteral("Geography"), QStringLiteral("Financials"), QStringLiteral("Impact"),
                                 QStringLiteral("Gallery")}) {
        GridCards.append(sample_card(Title, QStringLiteral("Details of ") + Title.toLower()));
    }
    Grid->set_cards(GridCards);
    // The cast holds because every entry in GridCards was made by sample_card, which returns a
    // ProfileCard. Index 1 is “Financials”; it is collapsed after joining the grid, so the grid is
    // shown with a closed card among open ones.
    static_cast<ProfileCard*>(GridCards.at(1))->set_collapsed(true);
    Layout->addWidget(Grid);

    Layout->addWidget(heading(QStringLiteral("SDG picker")));
    auto* Picker = new SdgPickerWidget;
    Picker->setFixedWidth(1000);
    // Three goals are chosen in advance, so the picker shows chosen and unchosen entries together.
    // Each value is the number and name in one text, the same form the reason chips below use.
    Picker->set_values({QStringLiteral("3 Good Health & Well-being"), QStringLiteral("4 Quality Education"),
                        QStringLiteral("6 Clean Water & Sanitation")});
    Layout->addWidget(Picker);

    Layout->addWidget(heading(QStringLiteral("Reason chips")));
    Layout->addWidget(
        row_of({new SdgReasonChip(
                    QStringLiteral("4 Quality Education"),
                    QStringLiteral("Suggested because your focus areas mention “Girls' education” (education).")),
                new SdgReasonChip(QStringLiteral("10 Reduced Inequalities"), QStringLiteral("You picked it yourself.")),
                new SdgReasonChip(QStringLiteral("Climate"), QStringLiteral("You picked Climate yourself."))}));

    Layout->addWidget(heading(QStringLiteral("Removable rows")));
    auto* Rows = new DynamicRowsTable;
    Rows->setFixedWidth(600);
    for (const QString& Name : {QStringLiteral("Meera Joshi, Director"), QStringLiteral("Ravi Kulkarni, Treasurer"),
                                QStringLiteral("Anita Desai, Programme lead")}) {
        auto* Row = new QLineEdit(Name);
        // The line edit has no label beside it, so the accessible name is what tells a screen
        // reader what the field holds.
        Row->setAccessibleName(QStringLiteral("Team member"));
        Rows->add_row(Row);
    }
    Layout->addWidget(Rows);
    Layout->addStretch(1);
    return Sheet;
}

// ---------------------------------------------------------------------------------------
// Sheet: form-inputs

// The currency picker's popup as it looks while the user types: opened on the box, given
// the search text, photographed and closed again. A popup is a window of its own, which
// the sheet's own picture would not hold.
QLabel* open_popup_picture(SearchableComboBox* Box, const QString& Typed) {
    // The popup has to be open before the search below, since only a visible frame counts as a
    // match.
    Box->showPopup();
    QWidget* Popup = nullptr;
    // The popup is found by its window type, not by a name: it is a frame among the box's
    // descendants that is a popup window and visible. Should several match, the last one is taken;
    // should none match, the function returns an empty label and the sheet is still built.
    for (QFrame* Frame : Box->findChildren<QFrame*>()) {
        if (Frame->windowType() == Qt::Popup && Frame->isVisible()) {
            Popup = Frame;
        }
    }
    auto* Picture = new QLabel;
    if (Popup != nullptr) {
        // Setting the text emits the line edit's textChanged signal, so whatever listens to that
        // signal reacts as it does to typing. textEdited is not emitted by setText, so a filter
        // tied to that signal would show nothing here.
        Popup->findChild<QLineEdit*>()->setText(Typed);
        // Lets queued events run before the picture is taken. Work that was posted for later, such
        // as a new layout, would otherwise be absent from the grabbed pixmap.
        QApplication::processEvents();
        Picture->setPixmap(Popup->grab());
        // The popup can be closed now because grab has already drawn it into a pixmap of its own.
        Box->hidePopup();
    }
    return Picture;
}

// The optional date field unset ("Not set", no clear action) and set (the date and its
// clear action), as the call form, the registration date and the certificate rows show it.
std::unique_ptr<QWidget> build_date_fields_sheet() {
    // Both states are built by the constructor argument alone: nullopt leaves the field unset, a
    // QDate sets it. The dates are fixed values and not counted from today, so the sheet shows the
    // same dates on any day.
    auto Sheet = std::make_unique<QWidget>();
    Sheet->setObjectName(QStringLiteral("DateFieldsSheet"));
    Sheet->setAttribute(Qt::WA_StyledBackground, true);
    Sheet->setStyleSheet(QStringLiteral("#DateFieldsSheet{background-color:") + COLORS["window"] +
                         QStringLiteral(";}"));
    Sheet->setFixedWidth(520);
    auto* Layout = new QVBoxLayout(Sheet.get());
    Layout->setContentsMargins(20, 20, 20, 20);
    Layout->setSpacing(10);
    Layout->addWidget(heading(QStringLiteral("Date fields")));
    auto* Dates = new QFormLayout;
    Dates->setHorizontalSpacing(16);
    Dates->setVerticalSpacing(10);
    // Fields keep their natural width instead of growing to the 520 px of the sheet, so a set and
    // an unset field can be compared at their real sizes.
    Dates->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    Dates->addRow(QStringLiteral("Deadline (not set)"), new OptionalDateEdit(std::nullopt));
    Dates->addRow(QStringLiteral("Deadline (set)"), new OptionalDateEdit(QDate(2027, 3, 15)));
    Dates->addRow(QStringLiteral("Certificate expiry (set)"), new OptionalDateEdit(QDate(2026, 12, 31)));
    Layout->addLayout(Dates);
    return Sheet;
}

std::unique_ptr<QWidget> build_form_inputs_sheet() {
    // Amounts in Indian rupees with Indian grouping, held in memory only; the saved
    // settings come back when the sheet goes.
    auto Rupees = std::make_shared<AppConfig>(AppConfig::load());
    Rupees->currency_territory = QStringLiteral("IN");
    Rupees->currency_code = QStringLiteral("INR");
    Rupees->number_format = QStringLiteral("INDIAN");
    // Must come before the CurrencyInput fields are created, so that they are built under the
    // rupee settings. The change is made on the shared LocaleService instance, so it also holds
    // for anything else that asks that instance while this sheet exists.
    LocaleService::instance().reload(Rupees);

    auto Sheet = std::make_unique<QWidget>();
    // Ties the rupee settings to the sheet's lifetime: reload without an argument runs when the
    // sheet is destroyed, whoever destroys it. The lambda captures nothing, so it does not touch
    // the widget that is going away. Keeping the sheet alive longer also keeps the rupee settings
    // longer.
    QObject::connect(Sheet.get(), &QObject::destroyed, [] { LocaleService::instance().reload(); });
    Sheet->setObjectName(QStringLiteral("FormInputsSheet"));
    Sheet->setAttribute(Qt::WA_StyledBackground, true);
    Sheet->setStyleSheet(QStringLiteral("#FormInputsSheet{background-color:") + COLORS["window"] +
                         QStringLiteral(";}"));
    Sheet->setFixedWidth(760);
    auto* Layout = new QVBoxLayout(Sheet.get());
    Layout->setContentsMargins(20, 20, 20, 20);
    Layout->setSpacing(10);

    Layout->addWidget(heading(QStringLiteral("Chip field")));
    // Six values of different lengths go in, so the field has more chips than a single short line
    // and its arrangement of several chips can be seen.
    auto* Chips = new ChipField(QStringLiteral("Add focus area\u2026"));
    Chips->set_values({QStringLiteral("Girls' education"), QStringLiteral("Clean water"),
                       QStringLiteral("Women's livelihoods"), QStringLiteral("Climate resilience"),
                       QStringLiteral("Child nutrition"), QStringLiteral("Digital literacy")});
    Layout->addWidget(Chips);

    Layout->addWidget(heading(QStringLiteral("Choice fields")));
    auto* Choices = new QFormLayout;
    Choices->setHorizontalSpacing(16);
    Choices->setVerticalSpacing(10);
    Choices->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Choices->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    // The arguments are the stored values, the value chosen at the start, and pairs that give a
    // stored value its shown text. The chosen value is therefore written in its stored form,
    // “medium” and not “Medium”.
    Choices->addRow(QStringLiteral("Font size"),
                    make_choice_field({QStringLiteral("small"), QStringLiteral("medium"), QStringLiteral("large")},
                                      QStringLiteral("medium"),
                                      {{QStringLiteral("small"), QStringLiteral("Small")},
                                       {QStringLiteral("medium"), QStringLiteral("Medium")},
                                       {QStringLiteral("large"), QStringLiteral("Large")}}));
    Choices->addRow(QStringLiteral("Number format"),
                    make_choice_field(
                        {QStringLiteral("US"), QStringLiteral("EU"), QStringLiteral("SPACE"), QStringLiteral("INDIAN")},
                        QStringLiteral("INDIAN"),
                        {{QStringLiteral("US"), QStringLiteral("1,000,000.00 (US)")},
                         {QStringLiteral("EU"), QStringLiteral("1.000.000,00 (Europe)")},
                         {QStringLiteral("SPACE"), QStringLiteral("1 000 000,00 (spaces)")},
                         {QStringLiteral("INDIAN"), QStringLiteral("1,00,000.00 (Indian lakh)")}}));
    // Only “Letter” is given a shown text here; “A4”, the chosen value, has no pair. The field is
    // disabled after it is built, which shows a locked field that still holds a value.
    ChoiceField* Locked = make_choice_field({QStringLiteral("A4"), QStringLiteral("Letter")}, QStringLiteral("A4"),
                                            {{QStringLiteral("Letter"), QStringLiteral("US Letter")}});
    Locked->setEnabled(false);
    Choices->addRow(QStringLiteral("Paper size (locked)"), Locked);
    // The one choice field here that passes the two further arguments, the text “(default)” and
    // true, so it covers the case where no particular tone has been picked.
    Choices->addRow(QStringLiteral("Tone for Budget"),
                    make_choice_field({QStringLiteral("formal"), QStringLiteral("warm")}, QString(),
                                      {{QStringLiteral("formal"), QStringLiteral("Formal")},
                                       {QStringLiteral("warm"), QStringLiteral("Warm")}},
                                      QStringLiteral("(default)"), true));
    Layout->addLayout(Choices);

    Layout->addWidget(heading(QStringLiteral("Amounts")));
    auto* Amounts = new QFormLayout;
    Amounts->setHorizontalSpacing(16);
    Amounts->setVerticalSpacing(10);
    // The three fields cover an amount set as a number, an amount kept as words, and a field left
    // as it was created. In Indian grouping the number 2500000 is written 25,00,000: the last
    // three digits together, then groups of two.
    auto* Funding = new CurrencyInput;
    Funding->set_amount(2500000.0);
    Funding->setFixedWidth(320);
    auto* Words = new CurrencyInput;
    Words->set_text_value(QStringLiteral("Up to five lakh rupees per project"));
    Words->setFixedWidth(320);
    auto* Empty = new CurrencyInput;
    Empty->setFixedWidth(320);
    Amounts->addRow(QStringLiteral("Max funding (INR)"), Funding);
    Amounts->addRow(QStringLiteral("As written in the call"), Words);
    Amounts->addRow(QStringLiteral("Co-funding (INR)"), Empty);
    auto* Share = new QDoubleSpinBox;
    Share->setStyleSheet(large_spinbox_stylesheet(QStringLiteral("QDoubleSpinBox")));
    // The range and decimals come before the value because setValue clamps to the range and rounds
    // to the decimals in force at that moment. 12.5 lies within 0 to 100 and needs one decimal, so
    // it is kept exactly.
    Share->setRange(0.0, 100.0);
    Share->setDecimals(1);
    Share->setSuffix(QStringLiteral(" %"));
    Share->setValue(12.5);
    Share->setFixedWidth(120);
    Amounts->addRow(QStringLiteral("Staff costs share"), Share);
    Layout->addLayout(Amounts);

    Layout->addWidget(heading(QStringLiteral("Searchable combo box, typing \u201ccote\u201d")));
    auto* Currency = new SearchableComboBox(QStringLiteral("No currency matches '{}'"));
    // Each entry's value is a list of two codes, territory and then currency. The currency code
    // alone would not be enough to tell entries apart, since several territories share one, as
    // those of the euro do.
    for (const CurrencyRow& Row : CURRENCY_ROWS) {
        Currency->add_item(dropdown_label(Row), QStringList{Row.TerritoryCode.toString(), Row.CurrencyCode.toString()},
                           Row.Symbol.toString() + QStringLiteral(" \u00b7 ") + Row.CurrencyName.toString(),
                           Row.CurrencyName.toString());
    }
    // Runs after the entries are added, and uses the same order of codes as they do: “IN” first,
    // then “INR”. With the two swapped it would equal no entry's value.
    Currency->set_current_value(QStringList{QStringLiteral("IN"), QStringLiteral("INR")});
    Currency->setFixedWidth(360);
    auto* PickerColumn = new QVBoxLayout;
    PickerColumn->setSpacing(0);
    // Labelled as the Settings screen labels it.
    auto* PickerLabel = new QLabel(QStringLiteral("Currency"));
    PickerColumn->addWidget(PickerLabel, 0, Qt::AlignLeft);
    PickerColumn->addWidget(label_field(PickerLabel, Currency), 0, Qt::AlignLeft);
    // Joining the column to the sheet's layout gives its widgets the sheet as parent. This is done
    // before the popup is opened on the next line, so the box already stands in its sheet by then
    // and is not a window of its own.
    Layout->addLayout(PickerColumn);
    // The picture is added to the column after the column has joined the sheet, which Qt allows;
    // it lands directly below the box because the column has no spacing.
    PickerColumn->addWidget(open_popup_picture(Currency, QStringLiteral("cote")), 0, Qt::AlignLeft);
    Layout->addStretch(1);
    return Sheet;
}

// ---------------------------------------------------------------------------------------
// Sheet: layout-blocks

// Fixes the width and lets the widget react to it at once, before the gallery measures
// the sheet (a hidden widget receives its resize event only when shown).
void fix_width_now(QWidget* Widget, int Width) {
    // The old size is kept first because setFixedWidth changes the widget's size at once, and the
    // resize event has to carry both sizes.
    const QSize Old = Widget->size();
    Widget->setFixedWidth(Width);
    QResizeEvent Event(Widget->size(), Old);
    // sendEvent delivers the event before it returns, so the widget has reacted when this function
    // ends. It also leaves ownership with the caller, which an event on the stack needs; postEvent
    // would take it over and delete it later.
    QApplication::sendEvent(Widget, &Event);
}

QLabel* caption(const QString& Text) {
    // Small explanatory text in the muted colour, used under samples and as row and column titles
    // in the icon tables, so it stays apart from the stronger headings.
    auto* Label = new QLabel(Text);
    Label->setStyleSheet(QStringLiteral("color:") + COLORS["text_muted"] + QStringLiteral(";"));
    return Label;
}

// A frame with a hairline border on the surface colour; the rule names the frame alone,
// so frames inside it keep their own look.
QFrame* bordered_box() {
    auto* Box = new QFrame;
    Box->setObjectName(QStringLiteral("GalleryBox"));
    Box->setStyleSheet(QStringLiteral("#GalleryBox{background:") + COLORS["surface"] +
                       QStringLiteral("; border:1px solid ") + COLORS["border"] + QStringLiteral(";}"));
    return Box;
}

// Width is in pixels, and 0 leaves the bar free, so that the caller can measure it first. The same
// groups are built whatever the width, so bars of different widths differ only in how the groups
// are arranged.
QWidget* toolbar_bar(int Width) {
    QFrame* Bar = bordered_box();
    auto* Layout = new FlowLayout(Bar);
    apply_flow_size_policy(Bar);
    const QList<QStringList> Groups{
        {QStringLiteral("Undo"), QStringLiteral("Redo")},
        {QStringLiteral("Bold"), QStringLiteral("Italic"), QStringLiteral("Underline")},
        {QStringLiteral("Heading 1"), QStringLiteral("Heading 2"), QStringLiteral("Body text")},
        {QStringLiteral("Insert table"), QStringLiteral("Insert image")},
    };
    for (const QStringList& Texts : Groups) {
        QList<QWidget*> Buttons;
        for (const QString& Text : Texts) {
            Buttons.append(make_button(Text, QStringLiteral("ghost")));
        }
        // A group enters the flow layout as one widget, so a line can break between two groups but
        // not inside one: “Bold”, “Italic” and “Underline” stay together.
        Layout->addWidget(build_toolbar_group(Buttons));
    }
    Layout->addWidget(build_toolbar_group({make_button(QStringLiteral("Export…"))}));
    if (Width > 0) {
        Bar->setFixedWidth(Width);
    }
    return Bar;
}

// A centred label that stands in for real content, filled with the surface colour so that the
// splitter handle between two panes is easy to see.
QWidget* pane(const QString& Text) {
    auto* Label = new QLabel(Text);
    Label->setAlignment(Qt::AlignCenter);
    Label->setAutoFillBackground(true);
    Label->setStyleSheet(QStringLiteral("background:") + COLORS["surface"] + QStringLiteral(";"));
    return Label;
}

QWidget* splitter_sample(bool IsActive) {
    QFrame* Box = bordered_box();
    auto* BoxLayout = new QVBoxLayout(Box);
    // One pixel of margin on each side leaves room for the one-pixel border that bordered_box
    // draws; with none, the splitter would cover it.
    BoxLayout->setContentsMargins(1, 1, 1, 1);
    QSplitter* Splitter = make_splitter();
    Splitter->addWidget(pane(QStringLiteral("Sections")));
    Splitter->addWidget(pane(QStringLiteral("Editor")));
    Splitter->setFixedSize(300, 120);
    if (IsActive) {
        // The pointer over the handle.
        QEnterEvent Event(QPointF(4, 60), QPointF(4, 60), QPointF(4, 60));
        // The event goes straight to the handle, so the hover look does not depend on where the
        // real pointer is. Handle 1 lies between the first and second pane; Qt keeps handle 0
        // hidden. The position (4, 60) is halfway down the 120 px height.
        QApplication::sendEvent(Splitter->handle(1), &Event);
    }
    BoxLayout->addWidget(Splitter);
    return Box;
}

// A plain label in the danger colour, handed to FieldPairRow as a ready widget. It wraps because
// its message is longer than a narrow field.
QLabel* field_error(const QString& Text) {
    auto* Label = new QLabel(Text);
    Label->setWordWrap(true);
    Label->setStyleSheet(QStringLiteral("color:") + COLORS["danger"] + QStringLiteral(";"));
    return Label;
}

std::unique_ptr<QWidget> build_layout_blocks_sheet() {
    auto Sheet = std::make_unique<QWidget>();
    Sheet->setObjectName(QStringLiteral("LayoutBlocksSheet"));
    Sheet->setAttribute(Qt::WA_StyledBackground, true);
    Sheet->setStyleSheet(QStringLiteral("#LayoutBlocksSheet{background-color:") + COLORS["window"] +
                         QStringLiteral(";}"));
    auto* Layout = new QVBoxLayout(Sheet.get());
    Layout->setContentsMargins(20, 20, 20, 20);
    Layout->setSpacing(10);

    Layout->addWidget(heading(QStringLiteral("Toolbar groups at 760 px, 520 px and at the narrowest")));
    // Each bar in a row of its own: a vertical box asks for height-for-width at its own
    // full width, whatever the item's fixed width. The narrowest is the bar's own minimum,
    // its widest group.
    QWidget* Narrowest = toolbar_bar(0);
    // The bar was made with width 0 and gets its width here, once all its groups are in the
    // layout, because the minimum size hint is worked out from them. A new, wider group therefore
    // changes this sample without a new number.
    Narrowest->setFixedWidth(Narrowest->minimumSizeHint().width());
    Layout->addWidget(row_of({toolbar_bar(760)}));
    Layout->addWidget(row_of({toolbar_bar(520)}));
    Layout->addWidget(row_of({Narrowest}));

    Layout->addWidget(heading(QStringLiteral("Seven cards at 900 px")));
    auto* Grid = new CardGrid;
    QList<QWidget*> Cards;
    // Seven is prime, so a grid of two to six columns always ends in a partly filled row: with
    // three columns the rows hold 3, 3 and 1 cards. That makes the treatment of leftover cards
    // visible.
    for (const QString& Title :
         {QStringLiteral("Budget narrative"), QStringLiteral("Logical framework"), QStringLiteral("Audited accounts"),
          QStringLiteral("Registration"), QStringLiteral("Board resolution"), QStringLiteral("Theory of change"),
          QStringLiteral("Letters of support")}) {
        Cards.append(sample_card(Title, QStringLiteral("Required with the proposal.")));
    }
    // The width is settled before the cards are handed over, so the grid can arrange them for 900
    // px and not for the default size of a widget that has not been shown.
    fix_width_now(Grid, 900);
    Grid->set_cards(Cards);
    Layout->addWidget(Grid);

    Layout->addWidget(heading(QStringLiteral("Field pair rows at 600 and 380 px")));
    auto* Beside = new FieldPairRow({QStringLiteral("Grant title"), new QLineEdit(QStringLiteral("Girls' libraries"))},
                                    {QStringLiteral("Donor"), new QLineEdit(QStringLiteral("Tata Trusts"))});
    fix_width_now(Beside, 600);
    Layout->addWidget(Beside);
    // The caret in a form field, not a focus ring on the first toolbar button.
    Beside->left_column->findChild<QLineEdit*>()->setFocus();
    // The left field has a third part, a list of widgets that belong to it, here the error text.
    // The right field has none, so the sample also shows how a pair looks when its sides differ in
    // height.
    auto* Stacked =
        new FieldPairRow({QStringLiteral("Amount"),
                          new QLineEdit(QStringLiteral("2,50,000 lakh")),
                          {field_error(QStringLiteral("Enter the amount as a number, for example 250000."))}},
                         {QStringLiteral("Deadline"), new QLineEdit(QStringLiteral("31 March 2027"))});
    // Applied after the row is complete, so the resize event reaches a row that already holds both
    // fields and the error text.
    fix_width_now(Stacked, 380);
    Layout->addWidget(Stacked);

    Layout->addWidget(heading(QStringLiteral("Splitter handles: idle, and under the pointer")));
    Layout->addWidget(row_of({splitter_sample(false), splitter_sample(true)}));

    Layout->addWidget(heading(QStringLiteral("Elided label with room and without")));
    const QString CallTitle =
        QStringLiteral("Ministry of Rural Development — National Rural Livelihoods Mission, call for proposals 2027");
    // The same title is used at both widths, so only the room differs. The narrow one has to be
    // much shorter than the text, or the label would have nothing to cut.
    for (int Width : {900, 260}) {
        auto* Label = new ElidedLabel(CallTitle);
        Label->setFixedWidth(Width);
        Layout->addWidget(Label);
    }
    Layout->addWidget(caption(QStringLiteral("The cut title carries the whole title as its tooltip.")));

    Layout->addWidget(heading(QStringLiteral("Stable zoom button at 100% and 75%")));
    // All the texts the button may have to show, not only the two used here. “75%” has three
    // characters and “100%” has four, so a button sized to its current text would change width
    // with each zoom step and push its neighbours about.
    const QStringList Zooms{QStringLiteral("50%"), QStringLiteral("75%"), QStringLiteral("100%"),
                            QStringLiteral("150%"), QStringLiteral("200%")};
    QList<QWidget*> ZoomControls;
    // Builds two complete controls of three widgets each. row_of then places all six in one row,
    // where the two middle buttons can be compared directly.
    for (const QString& Zoom : {QStringLiteral("100%"), QStringLiteral("75%")}) {
        // Named for what they do, as a screen reader says them.
        QPushButton* Out = make_button(QStringLiteral("−"), QStringLiteral("secondary"));
        Out->setAccessibleName(QStringLiteral("Zoom out"));
        ZoomControls.append(Out);
        ZoomControls.append(make_stable_number_widget(make_button(Zoom, QStringLiteral("secondary")), Zooms));
        QPushButton* In = make_button(QStringLiteral("+"), QStringLiteral("secondary"));
        In->setAccessibleName(QStringLiteral("Zoom in"));
        ZoomControls.append(In);
    }
    Layout->addWidget(row_of(ZoomControls));
    Layout->addStretch(1);
    return Sheet;
}

// Every button kind, enabled and disabled: a disabled button never looks clickable.
std::unique_ptr<QWidget> build_button_states_sheet() {
    auto Sheet = std::make_unique<QWidget>();
    // The sheet keeps the focus, so no button shows its ring.
    Sheet->setFocusPolicy(Qt::StrongFocus);
    Sheet->setFocus();
    Sheet->setObjectName(QStringLiteral("ButtonStatesSheet"));
    Sheet->setAttribute(Qt::WA_StyledBackground, true);
    Sheet->setStyleSheet(QStringLiteral("#ButtonStatesSheet{background-color:") + COLORS["window"] +
                         QStringLiteral(";}"));
    auto* Grid = new QGridLayout(Sheet.get());
    Grid->setContentsMargins(20, 20, 20, 20);
    Grid->setHorizontalSpacing(12);
    Grid->setVerticalSpacing(10);
    // These texts serve both as the kind passed to make_button and as the row's caption, so a kind
    // added here needs no other change.
    const QStringList Kinds{QStringLiteral("primary"),  QStringLiteral("secondary"), QStringLiteral("ghost"),
                            QStringLiteral("disabled"), QStringLiteral("danger"),    QStringLiteral("link")};
    Grid->addWidget(heading(QStringLiteral("Enabled")), 0, 1);
    Grid->addWidget(heading(QStringLiteral("Disabled")), 0, 2);
    for (int Row = 0; Row < Kinds.size(); ++Row) {
        Grid->addWidget(caption(Kinds[Row]), Row + 1, 0);
        for (const bool IsEnabled : {true, false}) {
            QPushButton* Button = make_button(QStringLiteral("Save draft"), Kinds[Row]);
            // Set in both cases, not only to disable. For the kind “disabled” in row 3, the first
            // column therefore shows that kind's style on a button that is enabled.
            Button->setEnabled(IsEnabled);
            // Row 0 holds the headings and column 0 the captions, so both positions are shifted by
            // one. The enabled “primary” button, the first kind, lands in row 1, column 1, and its
            // disabled twin in column 2.
            Grid->addWidget(Button, Row + 1, IsEnabled ? 1 : 2);
        }
    }
    // Column 3 holds nothing and takes the spare width, so the buttons do not spread across a wide
    // sheet.
    Grid->setColumnStretch(3, 1);
    return Sheet;
}

// ---------------------------------------------------------------------------------------
// Sheet: feedback-polish

// A panel of the window canvas with one toast laid over its bottom-right corner.
QWidget* toast_host(const QString& Message, const QString& Kind, const QString& ActionText = QString()) {
    auto* Host = new QFrame;
    Host->setObjectName(QStringLiteral("ToastHost"));
    Host->setStyleSheet(QStringLiteral("#ToastHost{background-color:") + COLORS["surface"] +
                        QStringLiteral("; border:1px solid ") + COLORS["border"] + QStringLiteral(";}"));
    // The size is fixed before the toast is shown, so the toast is placed against the final
    // corner. Two hosts with the 12 px gap between them fill the sheet: 464 + 12 + 464 = 940,
    // which is the 980 px width less two margins of 20.
    Host->setFixedSize(464, 76);
    std::function<void()> OnAction;
    // Without an action text, OnAction stays an empty std::function, which tests as false. With
    // one, it gets a function that does nothing, so the toast has something it can call although a
    // click has no effect here.
    if (!ActionText.isEmpty()) {
        OnAction = [] {};
    }
    // No timer: the picture is taken long after a real toast would have gone.
    show_toast(Host, Message, Kind, ActionText, OnAction, 0);
    return Host;
}

std::unique_ptr<QWidget> build_feedback_polish_sheet() {
    auto Sheet = std::make_unique<QWidget>();
    Sheet->setObjectName(QStringLiteral("FeedbackPolishSheet"));
    Sheet->setAttribute(Qt::WA_StyledBackground, true);
    Sheet->setStyleSheet(QStringLiteral("#FeedbackPolishSheet{background-color:") + COLORS["window"] +
                         QStringLiteral(";}"));
    Sheet->setFixedWidth(980);
    auto* Layout = new QVBoxLayout(Sheet.get());
    Layout->setContentsMargins(20, 20, 20, 20);
    Layout->setSpacing(10);

    Layout->addWidget(heading(QStringLiteral("Toasts")));
    auto* Toasts = new QGridLayout;
    Toasts->setSpacing(12);
    QWidget* Exported = toast_host(QStringLiteral("Proposal exported to Asha_WASH_2026.docx."),
                                   QStringLiteral("success"), REVEAL_ACTION_LABEL);
    // This toast has an action beside a long message, so its host is widened to span both columns,
    // the same 940 px that two hosts and their gap take up. The height stays as toast_host set it.
    Exported->setFixedWidth(940);
    Toasts->addWidget(Exported, 0, 0, 1, 2);
    Toasts->addWidget(toast_host(QStringLiteral("Grant call saved."), QStringLiteral("success")), 1, 0);
    Toasts->addWidget(toast_host(QStringLiteral("The answer library could not be saved."), QStringLiteral("error")), 1,
                      1);
    Toasts->addWidget(
        toast_host(QStringLiteral("The budget exceeds the call's ceiling by ₹1,20,000."), QStringLiteral("warning")), 2,
        0);
    Toasts->addWidget(toast_host(QStringLiteral("Three funders match your focus areas."), QStringLiteral("info")), 2,
                      1);
    Layout->addLayout(Toasts);

    Layout->addWidget(heading(QStringLiteral("Field error")));
    auto* FormBox = new QWidget;
    auto* Form = new QFormLayout(FormBox);
    Form->setContentsMargins(0, 0, 0, 0);
    auto* Title = new QLineEdit;
    Title->setPlaceholderText(QStringLiteral("e.g. Clean water for 12 schools in Pune"));
    // FieldError is given the line edit its message belongs to, but it is still a separate widget
    // that has to be placed in a layout below.
    auto* TitleError = new FieldError(Title);
    // A form row has room for one field widget, so the line edit and its error share a cell. The
    // error then stands directly under its own field and not beside the next label.
    auto* TitleCell = new QWidget;
    auto* TitleCellLayout = new QVBoxLayout(TitleCell);
    TitleCellLayout->setContentsMargins(0, 0, 0, 0);
    TitleCellLayout->setSpacing(4);
    TitleCellLayout->addWidget(Title);
    TitleCellLayout->addWidget(TitleError);
    Form->addRow(QStringLiteral("Grant call title *"), TitleCell);
    Form->addRow(QStringLiteral("Funder"), new QLineEdit(QStringLiteral("Tata Trusts")));
    FormBox->setFixedWidth(520);
    // The message is set last, when both the field and the error already have their place in the
    // form.
    TitleError->show_for(QStringLiteral("Enter a title for the grant call."), false);
    Layout->addWidget(FormBox);

    Layout->addWidget(heading(QStringLiteral("Banners")));
    // The banners are created without a parent; the sheet's layout gives them one. The three
    // samples cover a message alone, a message with an action text, and one that passes false as
    // its last argument.
    Layout->addWidget(new Banner(nullptr,
                                 QStringLiteral("You are offline. Suggestions return when the connection does."),
                                 QStringLiteral("warning")));
    Layout->addWidget(new Banner(nullptr, QStringLiteral("This call closes in 3 days."), QStringLiteral("info"),
                                 QStringLiteral("Open call")));
    Layout->addWidget(
        new Banner(nullptr, QStringLiteral("The template has no Budget section, so the budget cannot be inserted."),
                   QStringLiteral("error"), QString(), false));

    Layout->addWidget(heading(QStringLiteral("Tabs and rows")));
    auto* Tabs = new HoverBoldTabWidget;
    for (const QString& Name : {QStringLiteral("Overview"), QStringLiteral("Eligibility"), QStringLiteral("Budget"),
                                QStringLiteral("Attachments")}) {
        auto* Page = new QLabel(QStringLiteral("Details of ") + Name.toLower());
        Page->setContentsMargins(12, 12, 12, 12);
        Tabs->addTab(Page, Name);
    }
    // Choosing the second tab, not the first, puts an unselected tab on each side of the selected
    // one.
    Tabs->setCurrentIndex(1);
    // A tab widget with scroll buttons asks for at most 200 px; this one shows every tab.
    Tabs->setFixedSize(Tabs->tabBar()->sizeHint().width() + 8, 110);
    auto* Rows = new QListWidget;
    Rows->setAccessibleName(QStringLiteral("Projects"));
    Rows->addItems({QStringLiteral("Clean water for 12 schools"), QStringLiteral("Girls' science clubs"),
                    QStringLiteral("Mobile health camps"), QStringLiteral("Solar lights for hostels")});
    Rows->setCurrentRow(1);
    // The list has the same height of 110 px as the tab widget, so the two line up in their row.
    Rows->setFixedSize(320, 110);
    Layout->addWidget(row_of({Tabs, Rows}));
    Layout->addStretch(1);
    return Sheet;
}

QLabel* icon_cell(const QIcon& Icon, int Side, QIcon::Mode Mode, QIcon::State State) {
    auto* Cell = new QLabel;
    // The pixel ratio is fixed at 1.0, so the pixmap is Side pixels wide at most even on a scaled
    // screen. Mode and state are asked for directly, which shows looks that a live button would
    // have only under the pointer or while pressed.
    Cell->setPixmap(Icon.pixmap(QSize(Side, Side), 1.0, Mode, State));
    Cell->setAlignment(Qt::AlignCenter);
    // Leaves 6 px free at the left and right and 4 px above and below: an icon of 22 px gets a
    // cell of at least 34 by 30.
    Cell->setMinimumSize(Side + 12, Side + 8);
    return Cell;
}

// One row per glyph: its name, then one cell per (mode, state) column.
struct IconColumn {
    QString Title;
    QIcon::Mode Mode;
    QIcon::State State;
    // Not a mode of QIcon, which has no such look. It chooses between two separately made icons,
    // and Mode and State are then applied to the chosen one.
    bool IsEmphasized;
};

// Names and Captions run in parallel: Captions needs at least as many entries as Names, because
// both are read at the same index. MakeIcon is called only while the table is being built and is
// not kept, so a caller may capture its own local variables by reference.
QWidget* icon_table(const QStringList& Names, const QStringList& Captions, const QList<IconColumn>& Columns,
                    const std::function<QIcon(const QString&, bool)>& MakeIcon, int Side) {
    auto* Table = new QWidget;
    auto* Grid = new QGridLayout(Table);
    Grid->setContentsMargins(0, 0, 0, 0);
    Grid->setHorizontalSpacing(6);
    Grid->setVerticalSpacing(2);
    for (int Column = 0; Column < Columns.size(); ++Column) {
        Grid->addWidget(caption(Columns.at(Column).Title), 0, Column + 1, Qt::AlignCenter);
    }
    for (int Row = 0; Row < Names.size(); ++Row) {
        Grid->addWidget(caption(Captions.at(Row)), Row + 1, 0);
        // Both icons are made once per row and shared by its cells. Each column then picks one of
        // them and asks it for a mode and state.
        const QIcon Normal = MakeIcon(Names.at(Row), false);
        const QIcon Emphasized = MakeIcon(Names.at(Row), true);
        for (int Column = 0; Column < Columns.size(); ++Column) {
            const IconColumn& Each = Columns.at(Column);
            Grid->addWidget(icon_cell(Each.IsEmphasized ? Emphasized : Normal, Side, Each.Mode, Each.State), Row + 1,
                            Column + 1);
        }
    }
    // The column after the last cell takes the spare width. With nine columns the caption is in
    // column 0, the cells are in 1 to 9, and the stretch is on column 10.
    Grid->setColumnStretch(Columns.size() + 1, 1);
    return Table;
}

std::unique_ptr<QWidget> build_chrome_icons_sheet() {
    auto Sheet = std::make_unique<QWidget>();
    Sheet->setObjectName(QStringLiteral("ChromeIconsSheet"));
    Sheet->setAttribute(Qt::WA_StyledBackground, true);
    Sheet->setStyleSheet(QStringLiteral("#ChromeIconsSheet{background-color:") + COLORS["window"] +
                         QStringLiteral(";}"));
    auto* Layout = new QHBoxLayout(Sheet.get());
    Layout->setContentsMargins(20, 20, 20, 20);
    Layout->setSpacing(32);

    // Four modes, each with state Off and then On, make eight columns; the emphasised icon adds a
    // ninth. A title “checked” belongs to the mode named just before it, so the order of the
    // entries matters to the reader of the table.
    const QList<IconColumn> AllModes{
        {QStringLiteral("Normal"), QIcon::Normal, QIcon::Off, false},
        {QStringLiteral("checked"), QIcon::Normal, QIcon::On, false},
        {QStringLiteral("Active"), QIcon::Active, QIcon::Off, false},
        {QStringLiteral("checked"), QIcon::Active, QIcon::On, false},
        {QStringLiteral("Selected"), QIcon::Selected, QIcon::Off, false},
        {QStringLiteral("checked"), QIcon::Selected, QIcon::On, false},
        {QStringLiteral("Disabled"), QIcon::Disabled, QIcon::Off, false},
        {QStringLiteral("checked"), QIcon::Disabled, QIcon::On, false},
        {QStringLiteral("Emphasised"), QIcon::Normal, QIcon::Off, true},
    };

    // Left column: the rail, the panel toggles, the globes and the close cross.
    auto* Left = new QVBoxLayout;
    Left->setSpacing(8);
    Left->addWidget(heading(QStringLiteral("Navigation rail, 22 px in each row's colour")));
    // Name is the key handed to the icon factory, Row the caption shown beside the icon, and Token
    // the name of its colour. Some keys differ only by a number, which is why the caption is kept
    // separately.
    const struct {
        const char* Name;
        const char* Row;
        const char* Token;
    } Rows[] = {
        {"toolButton", "Dashboard", "nav_dashboard"},       {"toolButton_5", "Profile", "nav_profile"},
        {"toolButtonFunders", "Funders", "nav_funders"},    {"toolButton_4", "Call Intake", "nav_call_intake"},
        {"toolButton_3", "Proposal Maker", "nav_proposal"}, {"toolButton_2", "Budget", "nav_budget"},
        {"toolButton_6", "Settings", "nav_settings"},       {"toolButton_7", "Sign Out", "nav_sign_out"},
    };
    // The lists keep the order of the table above, which a QHash would not. The hash only answers
    // which colour token belongs to a name.
    QStringList RailNames, RailRows;
    QHash<QString, QString> RailTokens;
    for (const auto& Row : Rows) {
        RailNames.append(QString::fromLatin1(Row.Name));
        RailRows.append(QString::fromLatin1(Row.Row));
        RailTokens.insert(QString::fromLatin1(Row.Name), QString::fromLatin1(Row.Token));
    }
    Left->addWidget(icon_table(
        RailNames, RailRows, AllModes,
        [&](const QString& Name, bool IsEmphasized) {
            // Each name in RailNames was also put into RailTokens, so the lookup finds a token for
            // each row. The size of 22 is given again to icon_table, and the two must agree for
            // the cell to show the icon at the size it was made for.
            return NavIconFactory::outline_icon(Name, 22, RailTokens.value(Name), IsEmphasized);
        },
        22));

    Left->addWidget(heading(QStringLiteral("Panel toggles, 26 px")));
    // One icon holds both pictures of the dock toggle, and the state Off or On picks between them.
    // The collapse and reopen buttons have an icon each, chosen by the flag passed to state_icon,
    // so both of those are shown in state Off.
    const QIcon Dock = PanelToggleIconFactory::dock_toggle_icon();
    Left->addWidget(row_of({caption(QStringLiteral("dock toggle, open")),
                            icon_cell(Dock, 26, QIcon::Normal, QIcon::Off), caption(QStringLiteral("collapsed")),
                            icon_cell(Dock, 26, QIcon::Normal, QIcon::On), caption(QStringLiteral("collapse button")),
                            icon_cell(PanelToggleIconFactory::state_icon(26, false), 26, QIcon::Normal, QIcon::Off),
                            caption(QStringLiteral("reopen button")),
                            icon_cell(PanelToggleIconFactory::state_icon(26, true), 26, QIcon::Normal, QIcon::Off)}));

    Left->addWidget(heading(QStringLiteral("Connectivity, 16 px")));
    QList<QWidget*> Globes;
    for (const auto& [State, Word] :
         QList<QPair<ConnectivityState, QString>>{{ConnectivityState::CONNECTED, QStringLiteral("connected")},
                                                  {ConnectivityState::DISCONNECTED, QStringLiteral("offline")},
                                                  {ConnectivityState::TRYING, QStringLiteral("trying")}}) {
        auto* Globe = new QLabel;
        Globe->setPixmap(ConnectivityIconFactory::pixmap(State));
        // The state that picks the picture also looks up its tooltip, so the two cannot drift
        // apart in this sample.
        Globe->setToolTip(TOOLTIPS().value(State));
        Globes.append(Globe);
        Globes.append(caption(Word));
    }
    Left->addWidget(row_of(Globes));

    Left->addWidget(heading(QStringLiteral("Tab close cross")));
    auto* Tabs = new QTabBar;
    Tabs->setDrawBase(false);
    for (const QString& Label : {QStringLiteral("Clean Water for Schools"), QStringLiteral("Girls' Education 2027")}) {
        // addTab returns the index of the new tab, and that index tells install_close_button where
        // to put the cross. The label goes along as well, so the button can be tied to its own tab
        // by name.
        install_close_button(Tabs, Tabs->addTab(Label), Label);
    }
    Tabs->setCurrentIndex(0);
    // Put through row_of although it is a single widget, so that the stretch keeps the bar at its
    // natural width.
    Left->addWidget(row_of({Tabs}));
    Left->addStretch(1);
    Layout->addLayout(Left);

    // Right column: the ribbon.
    auto* Right = new QVBoxLayout;
    Right->setSpacing(8);
    Right->addWidget(heading(QStringLiteral("Ribbon, 16 px in “text”")));
    // The factory supplies the list of names, which also serve as captions, so a new ribbon icon
    // appears here without a change. The lambda captures nothing, since the colour is the same for
    // each row.
    Right->addWidget(icon_table(
        RibbonIconFactory::names(), RibbonIconFactory::names(), AllModes,
        [](const QString& Name, bool IsEmphasized) {
            return RibbonIconFactory::icon(Name, 16, QStringLiteral("text"), IsEmphasized);
        },
        16));
    Right->addWidget(heading(QStringLiteral("On the AI tool (“accent”) and on a filled button (“on_accent”)")));
    auto* Filled = new QLabel;
    Filled->setPixmap(RibbonIconFactory::icon(QStringLiteral("plus"), 16, QStringLiteral("on_accent")).pixmap(16));
    Filled->setAlignment(Qt::AlignCenter);
    // The same room that icon_cell gives a 16 px icon, 16 + 12 by 16 + 8. The label is built by
    // hand because it needs the accent colour behind it.
    Filled->setFixedSize(28, 24);
    Filled->setStyleSheet(QStringLiteral("background-color:") + COLORS["accent"] +
                          QStringLiteral("; border-radius:6px;"));
    Right->addWidget(
        row_of({icon_cell(RibbonIconFactory::icon(QStringLiteral("sparkles"), 16, QStringLiteral("accent")), 16,
                          QIcon::Normal, QIcon::Off),
                Filled}));
    Right->addStretch(1);
    Layout->addLayout(Right);
    Layout->addStretch(1);
    return Sheet;
}

std::unique_ptr<QWidget> build_images_sheet() {
    // Has to run before the folder “:/images” is listed below. A resource folder that is not
    // registered lists as empty, and the sheet would come out without pictures and without an
    // error.
    register_image_resources();
    auto Sheet = std::make_unique<QWidget>();
    Sheet->setObjectName(QStringLiteral("ImagesSheet"));
    Sheet->setAttribute(Qt::WA_StyledBackground, true);
    Sheet->setStyleSheet(QStringLiteral("#ImagesSheet{background-color:") + COLORS["window"] + QStringLiteral(";}"));
    auto* Grid = new QGridLayout(Sheet.get());
    Grid->setContentsMargins(20, 20, 20, 20);
    Grid->setHorizontalSpacing(16);
    Grid->setVerticalSpacing(12);
    // Only files are listed, sorted by name, so each picture keeps its place from run to run, and
    // a new image shifts only those that sort after it.
    const QStringList Names = QDir(QStringLiteral(":/images")).entryList(QDir::Files, QDir::Name);
    constexpr int COLUMNS = 6;
    const QSize Box(160, 80);
    for (int Index = 0; Index < Names.size(); ++Index) {
        // An image Qt cannot read comes back empty with size 0 × 0. It still gets its cell, with a
        // blank picture and a caption that says 0 × 0, which makes the failure visible on the
        // sheet.
        const QImage Image(QStringLiteral(":/images/") + Names.at(Index));
        auto* Cell = new QWidget;
        auto* CellLayout = new QVBoxLayout(Cell);
        CellLayout->setContentsMargins(0, 0, 0, 0);
        CellLayout->setSpacing(2);
        auto* Picture = new QLabel;
        // Large pictures are shown reduced; the caption gives their real size.
        const QImage Shown = Image.width() > Box.width() || Image.height() > Box.height()
                                 ? Image.scaled(Box, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                 : Image;
        // An image of 800 × 200 is reduced to 160 × 40, since the width reaches its limit first.
        // One of 100 × 60 fits the box and is shown unchanged, because enlarging would blur it.
        Picture->setPixmap(QPixmap::fromImage(Shown));
        // Each picture gets the full box even when it is smaller, so the cells are equally large
        // and the captions line up along a row.
        Picture->setFixedSize(Box);
        Picture->setAlignment(Qt::AlignCenter);
        Picture->setStyleSheet(QStringLiteral("background-color:") + COLORS["surface_alt"] +
                               QStringLiteral("; border-radius:6px;"));
        CellLayout->addWidget(Picture);
        // The size comes from Image and not from Shown, which may be reduced.
        CellLayout->addWidget(
            caption(QStringLiteral("%1  %2 × %3").arg(Names.at(Index)).arg(Image.width()).arg(Image.height())));
        // Fills the grid row by row: with six columns, index 7 goes to row 1, column 1.
        Grid->addWidget(Cell, Index / COLUMNS, Index % COLUMNS);
    }
    return Sheet;
}

}  // namespace

// Appends to the caller's list and leaves the entries already in it alone. Only function pointers
// are stored, so a sheet reads COLORS and the locale settings when it is built and not when it is
// listed here. A new sheet needs its builder above and an entry in this list.
void gallery::add_widgets_sheets(std::vector<GallerySheet>& Sheets) {
    Sheets.insert(Sheets.end(), {
                                    {"widget-kit", &build_widget_kit_sheet, QSize()},
                                    {"form-inputs", &build_form_inputs_sheet, QSize()},
                                    {"date-fields", &build_date_fields_sheet, QSize()},
                                    {"layout-blocks", &build_layout_blocks_sheet, QSize()},
                                    {"feedback-polish", &build_feedback_polish_sheet, QSize()},
                                    {"chrome-icons", &build_chrome_icons_sheet, QSize()},
                                    {"images", &build_images_sheet, QSize()},
                                    {"button-states", &build_button_states_sheet, QSize()},
                                });
}
