// The gallery: every registered sheet is built in the application's own dress, rendered
// offscreen and written to gallery/<name>.png in the build folder, for a person to look
// at. A sheet fails when its image is empty or Qt complains while building or drawing it
// (a stylesheet Qt cannot parse, a layout conflict, a bad property).
//
// Add a sheet: write one function that builds it and list it in gallery_sheets().
#include <gtest/gtest.h>
#include <QAction>
#include <QMenu>
#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QInputDialog>
#include <QResizeEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QListWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QTabBar>
#include <QTest>
#include <QMainWindow>
#include <QUrl>
#include <QHash>
#include <QInputDialog>
#include <QIcon>
#include <QTextCursor>
#include <cctype>
#include <functional>
#include <memory>
#include <ostream>

#include "config.h"
#include "services/exporters/pdf_exporter.h"
#include "tests/support/export_sample.h"
#include "tests/support/pdf_reader.h"
#include "core/app_launch.h"
#include "core/application.h"
#include "core/application_look.h"
#include "core/currency_data.h"
#include "core/font_manager.h"
#include "core/locale_service.h"
#include "core/registry.h"
#include "core/theme.h"
#include "resources/resources_rc.h"
#include "screens/ngo_profile/widgets_common.h"
#include "screens/proposal_maker/editor.h"
#include "screens/proposal_maker/screen.h"
#include "screens/proposal_maker/header_footer_dialog.h"
#include "screens/proposal_maker/widgets.h"
#include "services/proposal_sections.h"
#include "services/exporters/exporters.h"
#include "services/proposal_text_format.h"
#include "widgets/dialogs.h"
#include "tests/data/proposals/proposal_fixture.h"
#include "screens/auth/auth_window.h"
#include "views/permission_wizard.h"
#include "views/splash_screen.h"
#include "screens/auth/forgot_password_dialog.h"
#include "screens/auth/login_screen.h"
#include "screens/auth/recovery_code_dialog.h"
#include "screens/auth/signup_screen.h"
#include "screens/ngo_profile/widgets_common.h"
#include "widgets/feedback.h"
#include "tests/support/qt_message_capture.h"
#include "widgets/card_grid.h"
#include "widgets/elided_label.h"
#include "widgets/field_pair_row.h"
#include "widgets/flow_layout.h"
#include "widgets/hairline_splitter.h"
#include "widgets/stable_width.h"
#include "widgets/chip_field.h"
#include "widgets/choice_field.h"
#include "widgets/currency_input.h"
#include "widgets/searchable_combo_box.h"
#include "widgets/spinbox_arrows.h"
#include "widgets/accessibility.h"
#include "widgets/feedback.h"
#include "widgets/interaction_polish.h"
#include "widgets/motion.h"
#include "widgets/reveal.h"
#include "resources/resources_rc.h"
#include "widgets/close_tab_button.h"
#include "widgets/connectivity_indicator.h"
#include "widgets/help_menu.h"
#include "widgets/nav_icons.h"
#include "widgets/panel_toggle_icons.h"
#include "widgets/ribbon_icons.h"
#include "viewmodels/main_viewmodel.h"
#include "views/main_window.h"
#include "widgets/motion.h"

namespace {

// One row of gallery_sheets(). Name gives the PNG its file name and, with characters other than
// letters and digits turned into underscores, the test its name, so two names must still differ
// after that change: "a-b" and "a_b" would clash.
struct GallerySheet {
    std::string Name;
    // Called inside the test, once the fixture has dressed the application. It hands over a widget
    // without a parent, which the test shows, photographs and destroys.
    std::function<std::unique_ptr<QWidget>()> Build;
    // Screens render at 1280 × 800, dialogs and kits at their own size (an empty size).
    QSize Size;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// GallerySheet. Without it a failing test would print the parameter as raw bytes.
void PrintTo(const GallerySheet& Sheet, std::ostream* Out) {
    *Out << Sheet.Name;
}

// ---------------------------------------------------------------------------------------
// Sheet: widget-kit

QLabel* heading(const QString& Text) {
    auto* Label = new QLabel(Text);
    Label->setStyleSheet(QStringLiteral("color:") + COLORS["text"] + QStringLiteral("; font-weight:600;"));
    return Label;
}

// Lays the widgets side by side at the left. The layout makes them children of Row, so the caller
// passes fresh widgets and keeps no ownership; an empty list gives an empty row.
QWidget* row_of(const QList<QWidget*>& Widgets) {
    auto* Row = new QWidget;
    auto* Layout = new QHBoxLayout(Row);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(8);
    for (QWidget* Widget : Widgets) {
        Layout->addWidget(Widget);
    }
    // Takes the spare width, so the widgets keep their own sizes instead of spreading over the
    // row.
    Layout->addStretch(1);
    return Row;
}

QLabel* body_text(const QString& Text) {
    auto* Label = new QLabel(Text);
    // A wrapping label has a height that depends on its width; this is what makes a sheet answer
    // hasHeightForWidth() and lets the test give it more height than its size hint.
    Label->setWordWrap(true);
    return Label;
}

ProfileCard* sample_card(const QString& Title, const QString& Body) {
    auto* Card = new ProfileCard(Title);
    Card->set_body({body_text(Body)});
    Card->set_header_actions({make_button(QStringLiteral("Edit"), QStringLiteral("ghost"))});
    return Card;
}

std::unique_ptr<QWidget> build_widget_kit_sheet() {
    auto Sheet = std::make_unique<QWidget>();
    Sheet->setObjectName(QStringLiteral("WidgetKitSheet"));
    // The window canvas the screens stand on.
    Sheet->setAttribute(Qt::WA_StyledBackground, true);
    // The rule names the sheet by its object name. A bare background-color would apply to the
    // buttons, chips and cards on it as well and could hide their own looks.
    Sheet->setStyleSheet(QStringLiteral("#WidgetKitSheet{background-color:") + COLORS["window"] + QStringLiteral(";}"));
    auto* Layout = new QVBoxLayout(Sheet.get());
    Layout->setContentsMargins(20, 20, 20, 20);
    Layout->setSpacing(10);

    Layout->addWidget(heading(QStringLiteral("Buttons")));
    QPushButton* Focused = make_button(QStringLiteral("Import document…"), QStringLiteral("secondary"));
    // The name is a signal to RendersWithoutWarnings, which looks for a child called FocusedButton
    // after showing the sheet and gives it the focus, so that this button shows its focus ring.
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
    // Index 0 to 2 fill the first row and 3 to 5 the second: Highlight, at index 4, lands in row
    // 1, column 1. The collapsed card is held to the top of its cell, or the grid would stretch it
    // to the height of its neighbours.
    for (int Index = 0; Index < CardStates.size(); ++Index) {
        Cards->addWidget(CardStates.at(Index), Index / 3, Index % 3,
                         CardStates.at(Index)->is_collapsed() ? Qt::AlignTop : Qt::Alignment());
    }
    Layout->addLayout(Cards);

    Layout->addWidget(heading(QStringLiteral("Card grid at 1000 px")));
    auto* Grid = new ResponsiveCardGrid;
    Grid->setFixedWidth(1000);
    QList<QWidget*> GridCards;
    for (const QString& Title : {QStringLiteral("Geography"), QStringLiteral("Financials"), QStringLiteral("Impact"),
                                 QStringLiteral("Gallery")}) {
        GridCards.append(sample_card(Title, QStringLiteral("Details of ") + Title.toLower()));
    }
    Grid->set_cards(GridCards);
    // The second card, Financials, is collapsed after the grid has taken it, so the picture also
    // shows how the grid places a short card beside full ones. The cast holds because this list
    // was filled from sample_card alone.
    static_cast<ProfileCard*>(GridCards.at(1))->set_collapsed(true);
    Layout->addWidget(Grid);

    Layout->addWidget(heading(QStringLiteral("SDG picker")));
    auto* Picker = new SdgPickerWidget;
    Picker->setFixedWidth(1000);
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
        Rows->add_row(new QLineEdit(Name));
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
    // The popup has to be open before the search below, which tells it from the box's other frames
    // by its window type and its visibility.
    Box->showPopup();
    QWidget* Popup = nullptr;
    // Goes through the box's descendants at any depth. If several frames match, the last one is
    // kept.
    for (QFrame* Frame : Box->findChildren<QFrame*>()) {
        if (Frame->windowType() == Qt::Popup && Frame->isVisible()) {
            Popup = Frame;
        }
    }
    auto* Picture = new QLabel;
    // With no popup found the label stays empty and nothing fails here; the sheet is then drawn
    // without the picture.
    if (Popup != nullptr) {
        // The popup must hold a line edit; the first one found is taken as the search field. The
        // events are run before the grab so that whatever the new text sets off has settled.
        Popup->findChild<QLineEdit*>()->setText(Typed);
        QApplication::processEvents();
        Picture->setPixmap(Popup->grab());
        Box->hidePopup();
    }
    return Picture;
}

std::unique_ptr<QWidget> build_form_inputs_sheet() {
    // Amounts in Indian rupees with Indian grouping, held in memory only; the saved
    // settings come back when the sheet goes.
    auto Rupees = std::make_shared<AppConfig>(AppConfig::load());
    Rupees->currency_territory = QStringLiteral("IN");
    Rupees->currency_code = QStringLiteral("INR");
    Rupees->number_format = QStringLiteral("INDIAN");
    // Comes before the amount fields are built, so that they start out under the Indian settings.
    LocaleService::instance().reload(Rupees);

    auto Sheet = std::make_unique<QWidget>();
    // The lambda captures nothing, so it needs no context object. It runs when the test resets the
    // widget, so the sheets built afterwards start from the saved settings again; without the
    // connection the Indian format would carry over into them.
    QObject::connect(Sheet.get(), &QObject::destroyed, [] { LocaleService::instance().reload(); });
    Sheet->setObjectName(QStringLiteral("FormInputsSheet"));
    Sheet->setAttribute(Qt::WA_StyledBackground, true);
    Sheet->setStyleSheet(QStringLiteral("#FormInputsSheet{background-color:") + COLORS["window"] + QStringLiteral(";}"));
    Sheet->setFixedWidth(760);
    auto* Layout = new QVBoxLayout(Sheet.get());
    Layout->setContentsMargins(20, 20, 20, 20);
    Layout->setSpacing(10);

    Layout->addWidget(heading(QStringLiteral("Chip field")));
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
    Choices->addRow(QStringLiteral("Font size"),
                    make_choice_field({QStringLiteral("small"), QStringLiteral("medium"), QStringLiteral("large")},
                                      QStringLiteral("medium"),
                                      {{QStringLiteral("small"), QStringLiteral("Small")},
                                       {QStringLiteral("medium"), QStringLiteral("Medium")},
                                       {QStringLiteral("large"), QStringLiteral("Large")}}));
    Choices->addRow(QStringLiteral("Number format"),
                    make_choice_field({QStringLiteral("US"), QStringLiteral("EU"), QStringLiteral("SPACE"),
                                       QStringLiteral("INDIAN")},
                                      QStringLiteral("INDIAN"),
                                      {{QStringLiteral("US"), QStringLiteral("1,000,000.00 (US)")},
                                       {QStringLiteral("EU"), QStringLiteral("1.000.000,00 (Europe)")},
                                       {QStringLiteral("SPACE"), QStringLiteral("1 000 000,00 (spaces)")},
                                       {QStringLiteral("INDIAN"), QStringLiteral("1,00,000.00 (Indian lakh)")}}));
    // Letter alone has a wording in the pairs; A4 has none, so the sample also covers a value
    // without one. The field is kept in a variable to be disabled before it joins the form.
    ChoiceField* Locked =
        make_choice_field({QStringLiteral("A4"), QStringLiteral("Letter")}, QStringLiteral("A4"),
                          {{QStringLiteral("Letter"), QStringLiteral("US Letter")}});
    Locked->setEnabled(false);
    Choices->addRow(QStringLiteral("Paper size (locked)"), Locked);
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
    // Three states of the same input: a number, free words, and untouched. In the Indian grouping
    // set above, 2500000.0 is written 25,00,000: the last three digits, then pairs.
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
    // Range and decimals come before the value, since a spin box clamps and rounds what it is
    // given to the limits in force: 12.5 passes 0 to 100 with one decimal unchanged.
    Share->setRange(0.0, 100.0);
    Share->setDecimals(1);
    Share->setSuffix(QStringLiteral(" %"));
    Share->setValue(12.5);
    Share->setFixedWidth(120);
    Amounts->addRow(QStringLiteral("Staff costs share"), Share);
    Layout->addLayout(Amounts);

    Layout->addWidget(heading(QStringLiteral("Searchable combo box, typing \u201ccote\u201d")));
    auto* Currency = new SearchableComboBox(QStringLiteral("No currency matches '{}'"));
    // A row's value is the pair of territory and currency code, in that order. set_current_value
    // below has to give the same two strings in the same order to name its row; the territory is
    // part of it because several territories can share a currency.
    for (const CurrencyRow& Row : CURRENCY_ROWS) {
        Currency->add_item(dropdown_label(Row),
                           QStringList{Row.TerritoryCode.toString(), Row.CurrencyCode.toString()},
                           Row.Symbol.toString() + QStringLiteral(" \u00b7 ") + Row.CurrencyName.toString(),
                           Row.CurrencyName.toString());
    }
    Currency->set_current_value(QStringList{QStringLiteral("IN"), QStringLiteral("INR")});
    Currency->setFixedWidth(360);
    // A column without spacing, so the popup's picture sits directly under the box, where the
    // popup itself would open.
    auto* PickerColumn = new QVBoxLayout;
    PickerColumn->setSpacing(0);
    PickerColumn->addWidget(Currency, 0, Qt::AlignLeft);
    Layout->addLayout(PickerColumn);
    // By now the column is part of the sheet's layout, so the box is a child of the sheet when its
    // popup is opened, not a window of its own.
    PickerColumn->addWidget(open_popup_picture(Currency, QStringLiteral("cote")), 0, Qt::AlignLeft);
    Layout->addStretch(1);
    return Sheet;
}

// ---------------------------------------------------------------------------------------
// Sheet: layout-blocks

// Fixes the width and lets the widget react to it at once, before the gallery measures
// the sheet (a hidden widget receives its resize event only when shown).
void fix_width_now(QWidget* Widget, int Width) {
    // Read before the change, because the event carries the size the widget had as well as the new
    // one.
    const QSize Old = Widget->size();
    Widget->setFixedWidth(Width);
    QResizeEvent Event(Widget->size(), Old);
    // sendEvent delivers at once, while a posted event would wait for the event loop. The widget
    // receives a further resize event when it is shown, so its handler must bear being called
    // twice for one width.
    QApplication::sendEvent(Widget, &Event);
}

QLabel* caption(const QString& Text) {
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

// Builds the same five groups for each width, so the bars differ in nothing but where they wrap. A
// Width of 0 leaves the bar free, which the caller needs in order to ask for its minimum before
// fixing it.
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
        // A group is one widget to the flow layout, so a line can break between groups but not
        // inside one.
        Layout->addWidget(build_toolbar_group(Buttons));
    }
    Layout->addWidget(build_toolbar_group({make_button(QStringLiteral("Export…"))}));
    if (Width > 0) {
        Bar->setFixedWidth(Width);
    }
    return Bar;
}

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
    // One pixel is left free on each side, or the splitter would cover the box's hairline border.
    BoxLayout->setContentsMargins(1, 1, 1, 1);
    QSplitter* Splitter = make_splitter();
    Splitter->addWidget(pane(QStringLiteral("Sections")));
    Splitter->addWidget(pane(QStringLiteral("Editor")));
    Splitter->setFixedSize(300, 120);
    if (IsActive) {
        // The pointer over the handle.
        QEnterEvent Event(QPointF(4, 60), QPointF(4, 60), QPointF(4, 60));
        // A splitter keeps a hidden handle 0 before its first pane, so handle 1 is the one between
        // Sections and Editor. The event is sent by hand because nothing moves a real pointer
        // there; the position lies halfway down the 120 px height.
        QApplication::sendEvent(Splitter->handle(1), &Event);
    }
    BoxLayout->addWidget(Splitter);
    return Box;
}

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
    Narrowest->setFixedWidth(Narrowest->minimumSizeHint().width());
    Layout->addWidget(row_of({toolbar_bar(760)}));
    Layout->addWidget(row_of({toolbar_bar(520)}));
    Layout->addWidget(row_of({Narrowest}));

    Layout->addWidget(heading(QStringLiteral("Seven cards at 900 px")));
    auto* Grid = new CardGrid;
    QList<QWidget*> Cards;
    for (const QString& Title :
         {QStringLiteral("Budget narrative"), QStringLiteral("Logical framework"), QStringLiteral("Audited accounts"),
          QStringLiteral("Registration"), QStringLiteral("Board resolution"), QStringLiteral("Theory of change"),
          QStringLiteral("Letters of support")}) {
        Cards.append(sample_card(Title, QStringLiteral("Required with the proposal.")));
    }
    // The grid learns its 900 px before the cards go in, so set_cards can already arrange them for
    // that width.
    fix_width_now(Grid, 900);
    Grid->set_cards(Cards);
    Layout->addWidget(Grid);

    Layout->addWidget(heading(QStringLiteral("Field pair rows at 600 and 380 px")));
    // Beside and Stacked are the same widget at two widths. The narrow one, at 380 px, also
    // carries an error line for its left field, so the picture shows where that line goes once the
    // two fields no longer share a row.
    auto* Beside = new FieldPairRow({QStringLiteral("Grant title"), new QLineEdit(QStringLiteral("Girls' libraries"))},
                                    {QStringLiteral("Donor"), new QLineEdit(QStringLiteral("Tata Trusts"))});
    fix_width_now(Beside, 600);
    Layout->addWidget(Beside);
    // The caret in a form field, not a focus ring on the first toolbar button.
    Beside->left_column->findChild<QLineEdit*>()->setFocus();
    auto* Stacked =
        new FieldPairRow({QStringLiteral("Amount"),
                          new QLineEdit(QStringLiteral("2,50,000 lakh")),
                          {field_error(QStringLiteral("Enter the amount as a number, for example 250000."))}},
                         {QStringLiteral("Deadline"), new QLineEdit(QStringLiteral("31 March 2027"))});
    fix_width_now(Stacked, 380);
    Layout->addWidget(Stacked);

    Layout->addWidget(heading(QStringLiteral("Splitter handles: idle, and under the pointer")));
    Layout->addWidget(row_of({splitter_sample(false), splitter_sample(true)}));

    Layout->addWidget(heading(QStringLiteral("Elided label with room and without")));
    const QString CallTitle =
        QStringLiteral("Ministry of Rural Development — National Rural Livelihoods Mission, call for proposals 2027");
    // At 900 px the title has room; at 260 px it has not, and the label has to shorten it.
    for (int Width : {900, 260}) {
        auto* Label = new ElidedLabel(CallTitle);
        Label->setFixedWidth(Width);
        Layout->addWidget(Label);
    }
    Layout->addWidget(caption(QStringLiteral("The cut title carries the whole title as its tooltip.")));

    Layout->addWidget(heading(QStringLiteral("Stable zoom button at 100% and 75%")));
    const QStringList Zooms{QStringLiteral("50%"), QStringLiteral("75%"), QStringLiteral("100%"),
                            QStringLiteral("150%"), QStringLiteral("200%")};
    QList<QWidget*> ZoomControls;
    for (const QString& Zoom : {QStringLiteral("100%"), QStringLiteral("75%")}) {
        ZoomControls.append(make_button(QStringLiteral("−"), QStringLiteral("secondary")));
        // Both buttons are given the full list of zoom texts, not just the one they show. "100%"
        // has a character more than "75%", so two equal widths in the picture show that the text
        // in view does not decide the width.
        ZoomControls.append(make_stable_number_widget(make_button(Zoom, QStringLiteral("secondary")), Zooms));
        ZoomControls.append(make_button(QStringLiteral("+"), QStringLiteral("secondary")));
    }
    Layout->addWidget(row_of(ZoomControls));
    Layout->addStretch(1);
    return Sheet;
}

// The reset dialog on its first tab, a code sent and a wrong code typed.
std::unique_ptr<QWidget> build_forgot_password_email_sheet() {
    // The tab's widgets are set directly instead of pressing Send, so no code is requested and the
    // picture does not depend on a reply.
    auto Dialog = std::make_unique<ForgotPasswordDialog>(QStringLiteral("amina@example.org"));
    OnlineResetTab* Tab = Dialog->_online_tab;
    Tab->_send_button->setText(QStringLiteral("Send new code"));
    Tab->_set_status(forgot_password::code_sent_message(QStringLiteral("amina@example.org")));
    Tab->_code_input->setText(QStringLiteral("482913"));
    Tab->_code_error->show_for(forgot_password::wrong_code_message(2), false);
    return Dialog;
}

// The reset dialog on its recovery-code tab, the code refused.
std::unique_ptr<QWidget> build_forgot_password_recovery_sheet() {
    auto Dialog = std::make_unique<ForgotPasswordDialog>(QStringLiteral("amina@example.org"));
    RecoveryCodeResetTab* Tab = Dialog->_recovery_tab;
    // Without this the picture would show whichever tab the dialog opens on.
    Dialog->_tabs->setCurrentWidget(Tab);
    Tab->_recovery_code_input->setText(QStringLiteral("ABCD-EFGH-JKLM-NPQR-STUV-WXY2"));
    Tab->_recovery_code_error->show_for(forgot_password::MESSAGE_RECOVERY_MISMATCH, false);
    return Dialog;
}

// A new account's recovery code, just copied.
std::unique_ptr<QWidget> build_recovery_code_sheet() {
    auto Dialog = std::make_unique<RecoveryCodeDialog>(QStringLiteral("K7QW3MZP9TXB4HNC8RVD2JFY"));
    // The button is found by its wording and merely relabelled, so the clipboard is not touched.
    // If no button carried COPY_LABEL, the sheet would show the code as not yet copied.
    for (QPushButton* Button : Dialog->findChildren<QPushButton*>()) {
        if (Button->text() == COPY_LABEL) {
            Button->setText(COPIED_LABEL);
        }
    }
    return Dialog;
}

// A dialog opened as the program opens it (at its own size) and then used: what it shows
// afterwards is what a person sees, not what a fresh layout would give.
template <class Dialog>
std::unique_ptr<Dialog> opened(std::unique_ptr<Dialog> Window) {
    // Showing comes first, as it gives the dialog its size; activating it lets its fields take the
    // focus; the events then run, so the caller works on a settled window. The concrete type is
    // returned so that callers can reach the dialog's own members.
    Window->show();
    QApplication::setActiveWindow(Window.get());
    QApplication::processEvents();
    return Window;
}

// The recovery code saved as a file: the status line names the path under both rows.
std::unique_ptr<RecoveryCodeDialog> recovery_code_saved() {
    // Shared by two sheets: one shows the saved state as it is, the other goes on to copy.
    auto Dialog = opened(std::make_unique<RecoveryCodeDialog>(QStringLiteral("K7QW3MZP9TXB4HNC8RVD2JFY")));
    const QString Folder = QDir::home().filePath(QStringLiteral("Documents"));
    // The folder may not exist in the home the tests run with, and the path handed out below lies
    // in it.
    QDir().mkpath(Folder);
    DialogHandlers Handlers;
    // Answers in place of the file dialog, which would wait for a person. Folder is captured by
    // reference; it is declared before Scope and so outlives the handlers' use.
    Handlers.SaveFile = [&Folder](QWidget*, const QString&, const QString&, const QString&) {
        return Folder + QStringLiteral("/Tallowmere-recovery-code.txt");
    };
    // The handlers hold for the rest of this function, so they cover the click below and are gone
    // when the caller goes on with the dialog.
    const ScopedDialogHandlers Scope(Handlers);
    for (QPushButton* Button : Dialog->findChildren<QPushButton*>()) {
        if (Button->text() == QStringLiteral("Save as .txt")) {
            // A real click runs the dialog's own save step, status line included, unlike the
            // relabelling in build_recovery_code_sheet.
            QTest::mouseClick(Button, Qt::LeftButton);
        }
    }
    QApplication::processEvents();
    return Dialog;
}

std::unique_ptr<QWidget> build_recovery_code_saved_sheet() {
    return recovery_code_saved();
}

// Saved, then copied, the pointer still on "Copied ✓" (its label bold).
std::unique_ptr<QWidget> build_recovery_code_copied_sheet() {
    std::unique_ptr<RecoveryCodeDialog> Dialog = recovery_code_saved();
    for (QPushButton* Button : Dialog->findChildren<QPushButton*>()) {
        if (Button->text() == COPY_LABEL) {
            // The click runs the dialog's own copy step, which changes the label; the move after
            // it gives the button its hover look.
            QTest::mouseClick(Button, Qt::LeftButton);
            QTest::mouseMove(Button);
        }
    }
    QApplication::processEvents();
    return Dialog;
}

// The recovery-code tab after Reset with no code: the error between the code field and
// the new password, whose hint stays clear of the field.
std::unique_ptr<QWidget> build_forgot_password_hint_sheet() {
    auto Dialog = opened(std::make_unique<ForgotPasswordDialog>(QStringLiteral("amina@example.org")));
    RecoveryCodeResetTab* Tab = Dialog->_recovery_tab;
    Dialog->_tabs->setCurrentWidget(Tab);
    // The recovery code stays empty while the new password is filled, so Reset is refused for the
    // code and not for the password.
    Tab->_new_password_input->setText(QStringLiteral("river-bend-42"));
    QTest::mouseClick(Tab->_reset_button, Qt::LeftButton);
    QApplication::processEvents();
    return Dialog;
}

// The e-mailed-code tab with its longest texts at once: the code-sent line for a long
// address, the not-found and failed-check errors, and the offline form error.
std::unique_ptr<QWidget> build_forgot_password_longest_error_sheet() {
    auto Dialog = opened(std::make_unique<ForgotPasswordDialog>(QStringLiteral("amina@example.org")));
    OnlineResetTab* Tab = Dialog->_online_tab;
    // The texts go in after the dialog has been opened, at the size it then has, so the picture
    // shows whether the longest messages still fit there.
    Tab->_send_button->setText(QStringLiteral("Send new code"));
    Tab->_set_status(forgot_password::code_sent_message(QStringLiteral("amina.okafor@lakebasintrust.example.org")));
    Tab->_email_error->show_for(forgot_password::MESSAGE_NOT_FOUND, false);
    Tab->_code_input->setText(QStringLiteral("482913"));
    Tab->_code_error->show_for(forgot_password::MESSAGE_RESET_FAILED, false);
    Tab->_form_error->show_for(forgot_password::MESSAGE_RESET_OFFLINE, false);
    QApplication::processEvents();
    return Dialog;
}

// Every button kind, enabled and disabled: a disabled button never looks clickable.
std::unique_ptr<QWidget> build_button_states_sheet() {
    auto Sheet = std::make_unique<QWidget>();
    // The sheet keeps the focus, so no button shows its ring.
    Sheet->setFocusPolicy(Qt::StrongFocus);
    // Set before the sheet is shown: the focus is remembered and takes effect when its window
    // becomes active.
    Sheet->setFocus();
    Sheet->setObjectName(QStringLiteral("ButtonStatesSheet"));
    Sheet->setAttribute(Qt::WA_StyledBackground, true);
    Sheet->setStyleSheet(QStringLiteral("#ButtonStatesSheet{background-color:") + COLORS["window"] +
                         QStringLiteral(";}"));
    auto* Grid = new QGridLayout(Sheet.get());
    Grid->setContentsMargins(20, 20, 20, 20);
    Grid->setHorizontalSpacing(12);
    Grid->setVerticalSpacing(10);
    const QStringList Kinds{QStringLiteral("primary"), QStringLiteral("secondary"), QStringLiteral("ghost"),
                            QStringLiteral("disabled"), QStringLiteral("danger"),   QStringLiteral("link")};
    Grid->addWidget(heading(QStringLiteral("Enabled")), 0, 1);
    Grid->addWidget(heading(QStringLiteral("Disabled")), 0, 2);
    // Grid row 0 holds the two headings, so kind number Row goes to grid row Row + 1: "ghost",
    // index 2, stands in row 3. Column 0 carries the kind's name.
    for (int Row = 0; Row < Kinds.size(); ++Row) {
        Grid->addWidget(caption(Kinds[Row]), Row + 1, 0);
        for (const bool IsEnabled : {true, false}) {
            QPushButton* Button = make_button(QStringLiteral("Save draft"), Kinds[Row]);
            // Applied to the kind "disabled" as well, so that row shows the disabled dress on a
            // button that is in fact enabled, next to one that is not.
            Button->setEnabled(IsEnabled);
            Grid->addWidget(Button, Row + 1, IsEnabled ? 1 : 2);
        }
    }
    Grid->setColumnStretch(3, 1);
    return Sheet;
}

// How to… with no browser on the computer: the message with the address to copy. A
// message box is a window of its own; its picture stands in for it.
std::unique_ptr<QWidget> build_no_browser_message_sheet() {
    // Both the window and its help menu live just for this function; what leaves it is the pixmap,
    // which is a copy.
    QMainWindow Window;
    QMenu* Menu = install_help_menu(&Window);
    QPixmap Picture;
    DialogHandlers Handlers;
    // Runs in place of the box's exec(), which would block until a person answered. Picture is
    // captured by reference and is filled while the menu action below runs.
    Handlers.Exec = [&Picture](QDialog& Dialog) {
        // Shown, so the box sizes and wraps its text as it does on screen.
        Dialog.show();
        QApplication::processEvents();
        Picture = Dialog.grab();
        Dialog.hide();
        return static_cast<int>(QMessageBox::Ok);
    };
    const ScopedDialogHandlers Scope(Handlers);
    // An opener that returns false tells the help menu that the address could not be opened, which
    // leads to the message.
    const ScopedUrlOpener NoBrowser([](const QUrl&) { return false; });
    // The first action has to stay the one that opens the how-to page. trigger() runs its handler
    // before returning, so Picture is set by the time it is put on the label.
    Menu->actions().first()->trigger();
    auto Label = std::make_unique<QLabel>();
    Label->setPixmap(Picture);
    return Label;
}

// The sign-up page as the sign-in window first shows it.
std::unique_ptr<QWidget> build_signup_empty_sheet() {
    return std::make_unique<SignUpScreen>();
}

// The sign-up page after a refused Create account: field errors, a medium password.
std::unique_ptr<QWidget> build_signup_errors_sheet() {
    auto Page = std::make_unique<SignUpScreen>();
    Page->_full_name_input->setText(QStringLiteral("A"));
    Page->_email_input->setText(QStringLiteral("amina@example"));
    Page->_organization_input->setText(QStringLiteral("Lake Basin Trust"));
    Page->_country_combo->set_current_value(QStringLiteral("Kenya"));
    Page->_phone_number_input->setText(QStringLiteral("0700 123 456"));
    Page->_password_input->setText(QStringLiteral("riverBend42"));
    Page->_confirm_password_input->setText(QStringLiteral("riverBend4"));
    // Calls the checks directly instead of pressing Create account, so the sheet does not go
    // through the sign-up itself.
    Page->_validate_all();
    return Page;
}

// The sign-in window on one of its pages, whatever the accounts of the gallery's home.
std::unique_ptr<AuthWindow> auth_window_on(bool IsLogin) {
    auto Window = std::make_unique<AuthWindow>();
    if (IsLogin) {
        Window->_login_screen->_email_input->setText(QStringLiteral("amina@example.org"));
        Window->_show_login();
    } else {
        Window->_show_signup();
    }
    return Window;
}

std::unique_ptr<QWidget> build_auth_window_signup_sheet() {
    return auth_window_on(false);
}

std::unique_ptr<QWidget> build_auth_window_login_sheet() {
    return auth_window_on(true);
}

// The sign-in page after five wrong passwords: the lockout counting down.
std::unique_ptr<QWidget> build_auth_window_lockout_sheet() {
    std::unique_ptr<AuthWindow> Window = auth_window_on(true);
    Window->_login_screen->_password_input->setText(QStringLiteral("wrong-pass-5"));
    Window->_login_screen->_begin_lockout(57);
    return Window;
}

// ---------------------------------------------------------------------------------------
// Sheets: editor_pages and editor_zoom150, the five-page proposal in the page-view editor

// The editor showing the fixture proposal at Percent, scrolled once shown so that the
// top of sheet PageIndex sits a third of the way down the pane: the foot of the sheet
// before it, the gap with its label and the head of the next sheet are all in view.
std::unique_ptr<QWidget> build_editor_sheet(int Percent, int PageIndex) {
    // One proposal for the whole run. It has to be static: the editor keeps the callback below and
    // asks for its address after this function has returned, and a static needs no capture.
    static const Proposal Record = proposal_fixture::five_page_proposal(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
    auto Editor = std::make_unique<ProposalEditor>();
    Editor->header_footer_source = [] { return &Record; };
    Editor->resize(1280, 800);
    proposal_fixture::open_in_editor(*Editor, Record);
    Editor->set_zoom_percent(Percent);
    ProposalEditor* Shown = Editor.get();
    // Queued for the first pass of the event loop, which the test runs after show(), when the
    // sheets and the scroll range have been laid out for the visible pane. Shown is the timer's
    // context too, so the call is dropped if the editor dies first.
    QTimer::singleShot(0, Shown, [Shown, PageIndex] {
        // Pitch is the distance from one sheet's top to the next, gap included, at the zoom in
        // force; it needs a document of at least two sheets. With a pitch of 1000 and a viewport
        // 780 px high, PageIndex 3 scrolls to 3000 - 260 = 2740, which leaves the top of that
        // sheet about 260 px down the pane.
        const double Pitch = Shown->_sheet_rect(1).top() - Shown->_sheet_rect(0).top();
        Shown->verticalScrollBar()->setValue(static_cast<int>(PageIndex * Pitch - Shown->viewport()->height() / 3));
    });
    return Editor;
}

std::unique_ptr<QWidget> build_editor_pages_sheet() {
    // PageIndex counts from 0, so 3 is the fourth of the five sheets.
    return build_editor_sheet(100, 3);
}

std::unique_ptr<QWidget> build_editor_zoom150_sheet() {
    return build_editor_sheet(150, 3);
}

// ---------------------------------------------------------------------------------------
// Sheet: feedback-polish

// A panel of the window canvas with one toast laid over its bottom-right corner.
QWidget* toast_host(const QString& Message, const QString& Kind, const QString& ActionText = QString()) {
    // Each toast gets a host of its own, so that several can be shown side by side without
    // covering one another.
    auto* Host = new QFrame;
    Host->setObjectName(QStringLiteral("ToastHost"));
    Host->setStyleSheet(QStringLiteral("#ToastHost{background-color:") + COLORS["surface"] +
                        QStringLiteral("; border:1px solid ") + COLORS["border"] + QStringLiteral(";}"));
    Host->setFixedSize(464, 76);
    // Stays empty without an action. With one, a function that does nothing is enough, as the
    // button is shown and not pressed.
    std::function<void()> OnAction;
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
    // Two toast hosts of 464 px with 12 px between them make 940 px; the 20 px margins at both
    // sides bring the sheet to 980.
    Sheet->setFixedWidth(980);
    auto* Layout = new QVBoxLayout(Sheet.get());
    Layout->setContentsMargins(20, 20, 20, 20);
    Layout->setSpacing(10);

    Layout->addWidget(heading(QStringLiteral("Toasts")));
    auto* Toasts = new QGridLayout;
    Toasts->setSpacing(12);
    QWidget* Exported = toast_host(QStringLiteral("Proposal exported to Asha_WASH_2026.docx."),
                                   QStringLiteral("success"), REVEAL_ACTION_LABEL);
    // Overrides the 464 px that toast_host fixed, so the host fills both columns it spans: 464 +
    // 12 + 464 = 940.
    Exported->setFixedWidth(940);
    Toasts->addWidget(Exported, 0, 0, 1, 2);
    Toasts->addWidget(toast_host(QStringLiteral("Grant call saved."), QStringLiteral("success")), 1, 0);
    Toasts->addWidget(toast_host(QStringLiteral("The answer library could not be saved."), QStringLiteral("error")),
                      1, 1);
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
    // The error line is tied to Title, the field it speaks about, and stacked under it in
    // TitleCell, so the form treats field and error as one row.
    auto* TitleError = new FieldError(Title);
    auto* TitleCell = new QWidget;
    auto* TitleCellLayout = new QVBoxLayout(TitleCell);
    TitleCellLayout->setContentsMargins(0, 0, 0, 0);
    TitleCellLayout->setSpacing(4);
    TitleCellLayout->addWidget(Title);
    TitleCellLayout->addWidget(TitleError);
    Form->addRow(QStringLiteral("Grant call title *"), TitleCell);
    Form->addRow(QStringLiteral("Funder"), new QLineEdit(QStringLiteral("Tata Trusts")));
    FormBox->setFixedWidth(520);
    TitleError->show_for(QStringLiteral("Enter a title for the grant call."), false);
    Layout->addWidget(FormBox);

    Layout->addWidget(heading(QStringLiteral("Banners")));
    // Built without a parent; the layout makes the banner a child of the sheet. The three banners
    // show one kind each, and an action text is given to the second alone.
    Layout->addWidget(new Banner(nullptr, QStringLiteral("You are offline. Suggestions return when the connection does."),
                                 QStringLiteral("warning")));
    Layout->addWidget(new Banner(nullptr, QStringLiteral("This call closes in 3 days."), QStringLiteral("info"),
                                 QStringLiteral("Open call")));
    Layout->addWidget(new Banner(nullptr,
                                 QStringLiteral("The template has no Budget section, so the budget cannot be inserted."),
                                 QStringLiteral("error"), QString(), false));

    Layout->addWidget(heading(QStringLiteral("Tabs and rows")));
    auto* Tabs = new HoverBoldTabWidget;
    for (const QString& Name : {QStringLiteral("Overview"), QStringLiteral("Eligibility"), QStringLiteral("Budget"),
                                QStringLiteral("Attachments")}) {
        auto* Page = new QLabel(QStringLiteral("Details of ") + Name.toLower());
        Page->setContentsMargins(12, 12, 12, 12);
        Tabs->addTab(Page, Name);
    }
    Tabs->setCurrentIndex(1);
    // A tab widget with scroll buttons asks for at most 200 px; this one shows every tab.
    Tabs->setFixedSize(Tabs->tabBar()->sizeHint().width() + 8, 110);
    auto* Rows = new QListWidget;
    Rows->addItems({QStringLiteral("Clean water for 12 schools"), QStringLiteral("Girls' science clubs"),
                    QStringLiteral("Mobile health camps"), QStringLiteral("Solar lights for hostels")});
    Rows->setCurrentRow(1);
    Rows->setFixedSize(320, 110);
    Layout->addWidget(row_of({Tabs, Rows}));
    Layout->addStretch(1);
    return Sheet;
}

// ---------------------------------------------------------------------------------------
// Sheets: about-dialog, contact-dialog, chrome-icons, images

std::unique_ptr<QWidget> build_about_dialog_sheet() {
    return std::make_unique<AboutDialog>();
}

std::unique_ptr<QWidget> build_contact_dialog_sheet() {
    return std::make_unique<ContactDialog>();
}

// The ratio 1.0 is passed so that the pixmap is measured in plain pixels whatever the screen's
// scale. The cell is a little larger than the icon: for Side 22 at least 34 by 30.
QLabel* icon_cell(const QIcon& Icon, int Side, QIcon::Mode Mode, QIcon::State State) {
    auto* Cell = new QLabel;
    Cell->setPixmap(Icon.pixmap(QSize(Side, Side), 1.0, Mode, State));
    Cell->setAlignment(Qt::AlignCenter);
    Cell->setMinimumSize(Side + 12, Side + 8);
    return Cell;
}

// One row per glyph: its name, then one cell per (mode, state) column.
struct IconColumn {
    QString Title;
    QIcon::Mode Mode;
    QIcon::State State;
    // Picks between the two icons made for a name. Emphasis is another drawing, not one of the
    // modes or states QIcon knows, so it needs a field of its own.
    bool IsEmphasized;
};

// Draws a name per row and a mode and state per column. Captions runs parallel to Names and has to
// be at least as long, since both are read by the same index. MakeIcon is called while the table
// is built and is not kept, so a lambda may capture locals by reference.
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
        const QIcon Normal = MakeIcon(Names.at(Row), false);
        const QIcon Emphasized = MakeIcon(Names.at(Row), true);
        for (int Column = 0; Column < Columns.size(); ++Column) {
            const IconColumn& Each = Columns.at(Column);
            Grid->addWidget(icon_cell(Each.IsEmphasized ? Emphasized : Normal, Side, Each.Mode, Each.State), Row + 1,
                            Column + 1);
        }
    }
    // The column after the last takes the spare width. With nine icon columns, 1 to 9 beside the
    // names in column 0, that is column 10.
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

    // The four modes come as pairs, Off and then On, so a column titled "checked" belongs to the
    // mode at its left. The last column is the emphasised drawing in the plain mode and state.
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
    // One line per row of the rail: the name the icon is asked for by, the words under which it is
    // listed here, and the colour token it is drawn in. Name also keys RailTokens, so it must not
    // occur twice.
    const struct {
        const char* Name;
        const char* Row;
        const char* Token;
    } Rows[] = {
        {"toolButton", "Dashboard", "nav_dashboard"},
        {"toolButton_5", "Profile", "nav_profile"},
        {"toolButtonFunders", "Funders", "nav_funders"},
        {"toolButton_4", "Call Intake", "nav_call_intake"},
        {"toolButton_3", "Proposal Maker", "nav_proposal"},
        {"toolButton_2", "Budget", "nav_budget"},
        {"toolButton_6", "Settings", "nav_settings"},
        {"toolButton_7", "Sign Out", "nav_sign_out"},
    };
    QStringList RailNames, RailRows;
    QHash<QString, QString> RailTokens;
    // RailNames and RailRows are filled in step, which icon_table relies on to caption each icon
    // rightly.
    for (const auto& Row : Rows) {
        RailNames.append(QString::fromLatin1(Row.Name));
        RailRows.append(QString::fromLatin1(Row.Row));
        RailTokens.insert(QString::fromLatin1(Row.Name), QString::fromLatin1(Row.Token));
    }
    Left->addWidget(icon_table(
        RailNames, RailRows, AllModes,
        [&](const QString& Name, bool IsEmphasized) {
            // The token is looked up by name because icon_table passes nothing but the name and
            // the emphasis. The capture by reference holds, as the calls are over when icon_table
            // returns.
            return NavIconFactory::outline_icon(Name, 22, RailTokens.value(Name), IsEmphasized);
        },
        22));

    Left->addWidget(heading(QStringLiteral("Panel toggles, 26 px")));
    // One icon carries both pictures here, chosen by the Off and On states, as a checkable button
    // uses it. state_icon() gives a separate icon for each of its two cases instead.
    const QIcon Dock = PanelToggleIconFactory::dock_toggle_icon();
    Left->addWidget(row_of({caption(QStringLiteral("dock toggle, open")),
                            icon_cell(Dock, 26, QIcon::Normal, QIcon::Off),
                            caption(QStringLiteral("collapsed")), icon_cell(Dock, 26, QIcon::Normal, QIcon::On),
                            caption(QStringLiteral("collapse button")),
                            icon_cell(PanelToggleIconFactory::state_icon(26, false), 26, QIcon::Normal, QIcon::Off),
                            caption(QStringLiteral("reopen button")),
                            icon_cell(PanelToggleIconFactory::state_icon(26, true), 26, QIcon::Normal, QIcon::Off)}));

    Left->addWidget(heading(QStringLiteral("Connectivity, 16 px")));
    QList<QWidget*> Globes;
    for (const auto& [State, Word] : QList<QPair<ConnectivityState, QString>>{
             {ConnectivityState::CONNECTED, QStringLiteral("connected")},
             {ConnectivityState::DISCONNECTED, QStringLiteral("offline")},
             {ConnectivityState::TRYING, QStringLiteral("trying")}}) {
        auto* Globe = new QLabel;
        Globe->setPixmap(ConnectivityIconFactory::pixmap(State));
        Globe->setToolTip(TOOLTIPS().value(State));
        Globes.append(Globe);
        Globes.append(caption(Word));
    }
    Left->addWidget(row_of(Globes));

    Left->addWidget(heading(QStringLiteral("Tab close cross")));
    auto* Tabs = new QTabBar;
    Tabs->setDrawBase(false);
    for (const QString& Label : {QStringLiteral("Clean Water for Schools"), QStringLiteral("Girls' Education 2027")}) {
        install_close_button(Tabs, Tabs->addTab(Label), Label);
    }
    Tabs->setCurrentIndex(0);
    Left->addWidget(row_of({Tabs}));
    Left->addStretch(1);
    Layout->addLayout(Left);

    // Right column: the ribbon.
    auto* Right = new QVBoxLayout;
    Right->setSpacing(8);
    Right->addWidget(heading(QStringLiteral("Ribbon, 16 px in “text”")));
    // The names double as captions, and the list comes from the factory, so an icon added there
    // turns up on this sheet by itself.
    Right->addWidget(icon_table(
        RibbonIconFactory::names(), RibbonIconFactory::names(), AllModes,
        [](const QString& Name, bool IsEmphasized) {
            return RibbonIconFactory::icon(Name, 16, QStringLiteral("text"), IsEmphasized);
        },
        16));
    Right->addWidget(heading(QStringLiteral("On the AI tool (“accent”) and on a filled button (“on_accent”)")));
    auto* Filled = new QLabel;
    // The on_accent colour belongs on a filled button, so the icon is put on a label with the
    // accent background instead of straight on the sheet.
    Filled->setPixmap(RibbonIconFactory::icon(QStringLiteral("plus"), 16, QStringLiteral("on_accent")).pixmap(16));
    Filled->setAlignment(Qt::AlignCenter);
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
    // Has to come before the listing below: until the resources are registered, ":/images" lists
    // nothing and the sheet would have no pictures.
    register_image_resources();
    auto Sheet = std::make_unique<QWidget>();
    Sheet->setObjectName(QStringLiteral("ImagesSheet"));
    Sheet->setAttribute(Qt::WA_StyledBackground, true);
    Sheet->setStyleSheet(QStringLiteral("#ImagesSheet{background-color:") + COLORS["window"] + QStringLiteral(";}"));
    auto* Grid = new QGridLayout(Sheet.get());
    Grid->setContentsMargins(20, 20, 20, 20);
    Grid->setHorizontalSpacing(16);
    Grid->setVerticalSpacing(12);
    // Sorted by name, so the pictures keep their places from run to run, and a picture added to
    // the resources appears without a change here.
    const QStringList Names = QDir(QStringLiteral(":/images")).entryList(QDir::Files, QDir::Name);
    constexpr int COLUMNS = 6;
    // The largest size a picture is shown at. Keeping its proportions, an image of 800 by 200 is
    // reduced to 160 by 40; one of 100 by 60 fits and keeps its size.
    const QSize Box(160, 80);
    for (int Index = 0; Index < Names.size(); ++Index) {
        // An image Qt cannot read is null here: it is passed on unscaled, its cell stays empty and
        // its caption says 0 × 0.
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
        Picture->setPixmap(QPixmap::fromImage(Shown));
        Picture->setFixedSize(Box);
        Picture->setAlignment(Qt::AlignCenter);
        Picture->setStyleSheet(QStringLiteral("background-color:") + COLORS["surface_alt"] +
                               QStringLiteral("; border-radius:6px;"));
        CellLayout->addWidget(Picture);
        CellLayout->addWidget(
            caption(QStringLiteral("%1  %2 × %3").arg(Names.at(Index)).arg(Image.width()).arg(Image.height())));
        Grid->addWidget(Cell, Index / COLUMNS, Index % COLUMNS);
    }
    return Sheet;
}

// ---------------------------------------------------------------------------------------
// Sheets: the main window, expanded, collapsed and with the update banner; the "Close?" box

std::unique_ptr<MainWindow> build_main_window() {
    // The window's connectivity probe and update check go to a closed loopback port, never
    // out to the network.
    qputenv("TALLOWMERE_SERVICE_BASE_URL", "http://127.0.0.1:9");
    // No animation in the window, so that a panel toggled by a sheet is in its end state when the
    // picture is taken.
    MotionFactory::set_reduced_motion(true);
    register_image_resources();
    // A static runs its initialiser once, so the view and its view model are registered for the
    // first main-window sheet and not again for the later ones.
    static const bool Registered = [] {
        register_main_viewmodel();
        register_main_window();
        return true;
    }();
    (void)Registered;
    // The window is made through the registry, under the name that the registration above
    // provides. release() takes it out of Pair, so that it outlives this function; the cast relies
    // on that name standing for a MainWindow.
    ViewWithViewModel Pair = create_view_with_viewmodel(QStringLiteral("MainWindow"));
    return std::unique_ptr<MainWindow>(static_cast<MainWindow*>(Pair.View.release()));
}

std::unique_ptr<QWidget> build_main_window_sheet() {
    return build_main_window();
}

std::unique_ptr<QWidget> build_main_window_collapsed_sheet() {
    std::unique_ptr<MainWindow> Window = build_main_window();
    // setChecked() emits toggled just as a click does, so what hangs on that signal runs without a
    // mouse event.
    Window->toolButtonMenuBread->setChecked(true);
    return Window;
}

std::unique_ptr<QWidget> build_main_window_update_sheet() {
    std::unique_ptr<MainWindow> Window = build_main_window();
    // A reply put together here and handed to the handler directly. The window's own check goes to
    // the closed port, so the update banner would not appear by itself.
    JsonValue Reply = JsonValue::object();
    Reply.insert(QStringLiteral("update_available"), true);
    Reply.insert(QStringLiteral("latest_version"), QStringLiteral("1.1.0"));
    Reply.insert(QStringLiteral("download_url"), QStringLiteral("https://tallowmere.org/download"));
    Window->_on_update_check_result(Reply);
    return Window;
}

std::unique_ptr<QWidget> build_close_question_sheet() {
    ExitQuestion Question = make_exit_question(
        nullptr, QStringLiteral("Close"),
        {QStringLiteral("grant call \u201cClean Water for Schools\u201d"), QStringLiteral("changes in ProposalMaker")});
    // std::move is needed because Box is a member of a local, which a return statement does not
    // move by itself. The box is made without a parent, so the returned pointer is its sole owner.
    return std::move(Question.Box);
}

// ---------------------------------------------------------------------------------------
// Sheet: main-window-funders

// The styled rail with the Funders row open, the labels showing.
std::unique_ptr<QWidget> build_main_window_funders_sheet() {
    std::unique_ptr<MainWindow> Window = build_main_window();
    Window->pushButtonFunderFinder->setChecked(true);
    return Window;
}

// ---------------------------------------------------------------------------------------
// Sheet: main-window-rail-collapsed

// The open row clicked a second time: the labels fold away and the icon column remains.
std::unique_ptr<QWidget> build_main_window_rail_collapsed_sheet() {
    std::unique_ptr<MainWindow> Window = build_main_window();
    Window->pushButtonFunderFinder->setChecked(true);
    // Comes first and while the row is still checked, since _on_nav_row_clicked() is given no
    // argument that would tell it which row was clicked or that it was open already.
    Window->_remember_nav_row_state(Window->pushButtonFunderFinder);
    Window->_on_nav_row_clicked();
    return Window;
}

// ---------------------------------------------------------------------------------------
// Sheet: header_footer_dialog, filled in as for the five-page proposal

std::unique_ptr<QWidget> build_header_footer_dialog_sheet() {
    Proposal Record = proposal_fixture::five_page_proposal(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
    // The header is given as a template with placeholders in braces, not with title and donor
    // filled in, and the footer is emptied, so the dialog shows one field with text and one
    // without.
    Record.HeaderText = QStringLiteral("{title} \u2014 {donor}");
    Record.FooterText = QString();
    return std::make_unique<HeaderFooterDialog>(Record);
}

// ---------------------------------------------------------------------------------------
// Sheet: export_pdf

// A page of the sample proposal's PDF export as MuPDF renders it, at screen size.
std::unique_ptr<QWidget> build_export_pdf_page(int PageIndex) {
    // Both statics last until the program ends. Folder comes first because File's initialiser
    // writes into it, and the folder is removed at exit together with the PDF.
    static QTemporaryDir Folder;
    // The export runs for the first page asked for; further pages reuse the same PDF.
    static const QString File = [] {
        const QString Path = Folder.filePath(QStringLiteral("proposal.pdf"));
        PdfExporter().export_proposal(export_sample_proposal(), Path);
        return Path;
    }();
    auto Page = std::make_unique<QLabel>();
    Page->setPixmap(QPixmap::fromImage(render_pdf_page(File, PageIndex, 96.0)));
    return Page;
}

std::unique_ptr<QWidget> build_export_pdf_page1_sheet() { return build_export_pdf_page(0); }
std::unique_ptr<QWidget> build_export_pdf_page2_sheet() { return build_export_pdf_page(1); }
std::unique_ptr<QWidget> build_export_pdf_page3_sheet() { return build_export_pdf_page(2); }

// ---------------------------------------------------------------------------------------
// Sheet: proposal_maker_empty

// The proposal maker with nothing stored: the "No proposal open" card under the header.
std::unique_ptr<QWidget> build_proposal_maker_empty_sheet() {
    auto Screen = std::make_unique<ProposalMakerScreen>();
    // Tells the screen that its opening at first show has been done, so it stays on the empty card
    // whatever proposals the repositories hold.
    Screen->_has_auto_opened = true;
    return Screen;
}

// ---------------------------------------------------------------------------------------
// Sheet: proposal_maker_open

// The five-page proposal, stored with a grant call, opened by the screen's first show.
std::unique_ptr<QWidget> build_proposal_maker_open_sheet() {
    GrantCall Call;
    Call.Title = QStringLiteral("Rural Water Fund 2027");
    Call.DonorName = QStringLiteral("Rural Water Fund");
    Proposal Record = proposal_fixture::five_page_proposal(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
    // Stored first, because the proposal refers to the call by the id that save() returns.
    Record.GrantCallId = GrantCallRepository().save(Call);
    NGOProfile Profile;
    Profile.NGOName = QStringLiteral("Asha Foundation");
    NGOProfileRepository().save(Profile);
    ProposalRepository().save(Record);
    // _has_auto_opened is left as it is, so the screen opens a stored proposal when it is first
    // shown. The records have to be saved before that.
    return std::make_unique<ProposalMakerScreen>();
}

// ---------------------------------------------------------------------------------------
// Sheets: proposal_maker_ai_ready, proposal_maker_ai_offline

// The open proposal with the AI chip in one state, shown once the screen's own check has
// ended (so its result cannot replace the state shown).
std::unique_ptr<QWidget> build_proposal_maker_ai_sheet(AiModelState State) {
    std::unique_ptr<QWidget> Widget = build_proposal_maker_open_sheet();
    // The builder above returns a QWidget, but what it makes is a ProposalMakerScreen, so the cast
    // holds.
    auto* Screen = static_cast<ProposalMakerScreen*>(Widget.get());
    if (Screen->_ai_check_worker) {
        // wait() sees the thread to its end, but its result may still lie in the event queue;
        // running the events below uses it up before the chip is set.
        Screen->_ai_check_worker->wait();
    }
    QApplication::processEvents();
    // AI_STATUS_TEXT is searched pair by pair; a state without an entry leaves the chip as it was.
    // Text is constant, so the placeholder is filled in a copy.
    for (const auto& [Each, Text] : AI_STATUS_TEXT) {
        if (Each == State) {
            QString Shown = Text;
            Shown.replace(QStringLiteral("{model}"), public_model_name(QString::fromLatin1(MODEL_TAG_SMALL)));
            Screen->_style_ai_status_chip(Shown, State == AiModelState::READY);
        }
    }
    return Widget;
}

std::unique_ptr<QWidget> build_proposal_maker_ai_ready_sheet() {
    return build_proposal_maker_ai_sheet(AiModelState::READY);
}

std::unique_ptr<QWidget> build_proposal_maker_ai_offline_sheet() {
    return build_proposal_maker_ai_sheet(AiModelState::OLLAMA_NOT_INSTALLED);
}

// ---------------------------------------------------------------------------------------
// Sheet: proposal_maker_generating

// A batch of three sections half way: the first drafted, the second being drafted, the
// third waiting, as the queue's signals leave the checklist.
std::unique_ptr<QWidget> build_proposal_maker_generating_sheet() {
    std::unique_ptr<QWidget> Widget = build_proposal_maker_open_sheet();
    auto* Screen = static_cast<ProposalMakerScreen*>(Widget.get());
    Widget->resize(1280, 800);
    // Shown here already, because the first show is what opens the stored proposal and gives the
    // screen its sections. The size is set ahead of it to match the sheet's entry in the list, so
    // the test's own resize changes nothing.
    Widget->show();
    QApplication::processEvents();
    const QList<SectionStatus> Sections = Screen->_current_sections();
    QStringList Names;
    for (const SectionStatus& Each : Sections) {
        if (Each.IsPresent && Names.size() < 3) {
            Names.append(Each.Name);
        }
    }
    // value() gives an empty name where fewer than three sections were found, where operator[]
    // would read past the end.
    Screen->_generation_badges = {{Names.value(0), GENERATION_BADGE_DONE},
                                  {Names.value(1), GENERATION_BADGE_GENERATING},
                                  {Names.value(2), GENERATION_BADGE_QUEUED}};
    Screen->sections_panel->set_generating(true);
    // Reports the second of three as under way, in line with the badges set above; called as the
    // queue's signal would call it.
    Screen->_on_queue_progress_changed(2, 3, Names.value(1));
    return Widget;
}

// ---------------------------------------------------------------------------------------
// Sheet: startup-splash

std::unique_ptr<QWidget> build_startup_splash_sheet() {
    auto Splash = std::make_unique<StartupSplashScreen>();
    Splash->showMessage(QStringLiteral("Tallowmere - Viduv Uzedorid Areva v1.0.0\nApplying migrations…"),
                        Qt::AlignBottom | Qt::AlignHCenter, QColor(COLORS[QStringLiteral("on_accent")]));
    return Splash;
}

// ---------------------------------------------------------------------------------------
// Sheet: startup-failure

std::unique_ptr<QWidget> build_startup_failure_sheet() {
    StartupFailureBox Failure = make_startup_failure_box(
        QStringLiteral("MigrationBackupFailedError: Could not create/verify a safety backup of "
                       "/home/ama/Tallowmere_Data/proposals.db -- migration aborted."));
    return std::move(Failure.Box);
}

// ---------------------------------------------------------------------------------------
// Sheet: already-open

std::unique_ptr<QWidget> build_already_open_sheet() {
    return make_already_open_box();
}

// ---------------------------------------------------------------------------------------
// Sheet: unexpected-error

std::unique_ptr<QWidget> build_unexpected_error_sheet() {
    return make_unexpected_error_box(QStringLiteral("The budget template “Field staff 2026” could not be read."));
}

// ---------------------------------------------------------------------------------------
// Sheet: permission-wizard-files

std::unique_ptr<QWidget> build_permission_wizard_files_sheet() {
    // The system's name is passed in, so the macOS pages can be shown on whatever computer the
    // tests run on.
    auto Dialog = std::make_unique<PermissionWizardDialog>(nullptr, QStringLiteral("Darwin"), NetworkProbes{});
    auto* Page = dynamic_cast<PermissionPage*>(Dialog->_stack->widget(0));
    Page->_request_button->click();
    // The answer may come later, through the event loop, so the sheet waits up to ten seconds for
    // the result line. EXPECT lets the sheet be drawn even when the wait runs out.
    EXPECT_TRUE(QTest::qWaitFor([Page] { return !Page->_result_label->text().isEmpty(); }, 10000));
    return Dialog;
}

// ---------------------------------------------------------------------------------------
// Sheet: permission-wizard-network

std::unique_ptr<QWidget> build_permission_wizard_network_sheet() {
    // Both probes are fixed, one to false and one to true, so the result line does not depend on
    // the computer's network.
    auto Dialog = std::make_unique<PermissionWizardDialog>(
        nullptr, QStringLiteral("Darwin"), NetworkProbes{[] { return false; }, [] { return true; }});
    // Two steps forward from page 0 lead to page 2, the one taken from the stack below.
    Dialog->_next_button->click();
    Dialog->_next_button->click();
    auto* Page = dynamic_cast<PermissionPage*>(Dialog->_stack->widget(2));
    Page->_request_button->click();
    EXPECT_TRUE(QTest::qWaitFor([Page] { return !Page->_result_label->text().isEmpty(); }, 10000));
    return Dialog;
}

// ---------------------------------------------------------------------------------------
// Sheet: permission-wizard-windows

std::unique_ptr<QWidget> build_permission_wizard_windows_sheet() {
    return std::make_unique<PermissionWizardDialog>(nullptr, QStringLiteral("Windows"), NetworkProbes{});
}

// ---------------------------------------------------------------------------------------
// Sheets: the proposal maker's right panel (maker_*)

// The five-page proposal, open in the maker, with its checklist rendered from the editor's
// document and the Donor Reqs tab filled: five requirements of seven met, one with a note.
std::unique_ptr<ProposalMakerScreen> build_maker_with_panel() {
    GrantCall Call;
    Call.Title = QStringLiteral("Rural Water Fund 2027");
    Call.DonorName = QStringLiteral("Rural Water Fund");
    // The id is put back into Call, and below into Record, because both are passed to the screen
    // directly and not read from the repositories again.
    Call.Id = GrantCallRepository().save(Call);
    NGOProfile Profile;
    Profile.NGOName = QStringLiteral("Asha Foundation");
    NGOProfileRepository().save(Profile);
    Proposal Record = proposal_fixture::five_page_proposal(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
    Record.GrantCallId = Call.Id;
    Record.Id = ProposalRepository().save(Record);

    auto Screen = std::make_unique<ProposalMakerScreen>();
    // Keeps the first show from opening a stored proposal by itself, which would replace the one
    // opened here along with the panel contents set below.
    Screen->_has_auto_opened = true;
    Screen->_open_proposal(Record, Call, false);
    // Budget counts as added by the writer; Objectives as a heading added without text
    // yet; a custom annex not yet in the document closes the list.
    QList<SectionStatus> Sections =
        order_for_panel(detect_sections(*Screen->editor->document(), {QStringLiteral("Annex: Village Maps")},
                                        {{QStringLiteral("Budget"), ORIGIN_MANUAL}}));
    for (SectionStatus& Section : Sections) {
        if (Section.Name == QStringLiteral("Objectives")) {
            Section.IsPresent = true;
            Section.Origin = ORIGIN_MANUAL;
            Section.DuplicateCount = 1;
            Section.HasBodyContent = false;
        }
    }
    // The first section present in panel order is passed as the current one; with none present the
    // name stays empty.
    QString Current;
    for (const SectionStatus& Section : Sections) {
        if (Section.IsPresent) {
            Current = Section.Name;
            break;
        }
    }
    SectionsPanel* Panel = Screen->sections_panel;
    Panel->render_sections(Sections, Current);
    // Two rows chosen for Generate: the first present one and the first not yet added.
    for (int Row = 0, Chosen = 0; Row < Panel->list_widget->count() && Chosen < 2; ++Row) {
        const QString Name = Panel->list_widget->item(Row)->data(SECTION_NAME_ROLE).toString();
        // Chosen works as the step: at 0 a present row is looked for, at 1 an absent one. Absent
        // rows above the first present one are therefore passed over.
        if ((Chosen == 0 && Panel->_is_present(Name)) || (Chosen == 1 && !Panel->_is_present(Name))) {
            Panel->list_widget->item(Row)->setSelected(true);
            ++Chosen;
        }
    }

    // Builds one requirement as the map the Donor Reqs panel takes. The Note key is left out when
    // there is no note, so an entry without one differs from an entry with an empty note.
    auto Point = [](const QString& Category, const QString& Text, bool IsMet, const QString& Note = QString()) {
        QVariantMap Entry{{QStringLiteral("Category"), Category}, {QStringLiteral("Text"), Text},
                          {QStringLiteral("IsMet"), IsMet}};
        if (!Note.isEmpty()) {
            Entry.insert(QStringLiteral("Note"), Note);
        }
        return Entry;
    };
    const QList<QVariantMap> Compliance{
        Point(QStringLiteral("Eligibility"), QStringLiteral("Registered non-profit for at least three years"), true),
        Point(QStringLiteral("Narrative"), QStringLiteral("Problem statement with baseline data"), true),
        Point(QStringLiteral("Narrative"), QStringLiteral("Measurable objectives"), true),
        Point(QStringLiteral("Monitoring"), QStringLiteral("Monitoring and evaluation framework"), false),
        Point(QStringLiteral("Budget"), QStringLiteral("Administrative costs at most 10% of the total"), true,
              QStringLiteral("Administration is 8.5% of the budget")),
        Point(QStringLiteral("Budget"), QStringLiteral("Co-funding of at least 20%"), false,
              QStringLiteral("No co-funding line found")),
        Point(QStringLiteral("Attachments"), QStringLiteral("Audited accounts of the last two years"), true),
    };
    Screen->donor_reqs_panel->set_requirements(Compliance, true);
    // Counted from the same list the panel was given, so the tab label agrees with it: five of the
    // seven entries are met, which makes "Donor Reqs (5/7)".
    const auto [Met, Total] = DonorReqsPanel::compliance_counts(Compliance);
    Screen->_set_tab_label(Screen->donor_reqs_tab_index, QStringLiteral("Donor Reqs (") + QString::number(Met) +
                                                             QStringLiteral("/") + QString::number(Total) +
                                                             QStringLiteral(")"));
    Screen->_set_tab_label(Screen->budget_tab_index, QStringLiteral("Budget \u26A0"));
    return Screen;
}

std::unique_ptr<QWidget> build_maker_sections_sheet() {
    return build_maker_with_panel();
}

std::unique_ptr<QWidget> build_maker_warming_up_sheet() {
    std::unique_ptr<ProposalMakerScreen> Screen = build_maker_with_panel();
    Screen->sections_panel->set_generating(true);
    Screen->sections_panel->set_warming_up();
    return Screen;
}

std::unique_ptr<QWidget> build_maker_paused_sheet() {
    std::unique_ptr<ProposalMakerScreen> Screen = build_maker_with_panel();
    SectionsPanel* Panel = Screen->sections_panel;
    // Read before generation is switched on, while the rows chosen in build_maker_with_panel are
    // still what the panel offers for drafting.
    const QStringList Names = Panel->selected_generatable_names();
    Panel->set_generating(true);
    Panel->set_warming_up();
    Panel->set_generation_progress(1, static_cast<int>(Names.size()), Names.value(0));
    // Pressed last, so the panel is paused from a run that has reached its first section.
    Panel->pause_button->click();
    return Screen;
}

std::unique_ptr<QWidget> build_maker_donor_reqs_sheet() {
    std::unique_ptr<ProposalMakerScreen> Screen = build_maker_with_panel();
    Screen->right_tabs->setCurrentIndex(Screen->donor_reqs_tab_index);
    return Screen;
}

std::unique_ptr<QWidget> build_maker_rail_sheet() {
    std::unique_ptr<ProposalMakerScreen> Screen = build_maker_with_panel();
    Screen->right_tabs->setCurrentIndex(Screen->donor_reqs_tab_index);
    Screen->collapse_right_panel(false);
    return Screen;
}

// The panel dragged a little narrower than its tab strip: the labels elide at the right,
// the attention dot stays where it fits. Set one turn after the opening split.
std::unique_ptr<QWidget> build_maker_narrow_panel_sheet() {
    std::unique_ptr<ProposalMakerScreen> Screen = build_maker_with_panel();
    ProposalMakerScreen* Maker = Screen.get();
    // Two nested turns: the outer call runs in the first pass after the show, among the screen's
    // own queued work, and the inner one in a later turn, after the opening split has been set.
    // The test's three passes leave room for both.
    QTimer::singleShot(0, Maker, [Maker] {
        QTimer::singleShot(0, Maker, [Maker] {
            const int Width = Maker->_right_panel_strip_width - 30;
            // What the two panes share, without the handle. The sizes add up to it, so the
            // splitter has nothing to rescale: 1200 px less a handle of 5 and a panel of 300 leave
            // 895 for the editor.
            const int Total = Maker->editor_splitter->width() - Maker->editor_splitter->handleWidth();
            Maker->editor_splitter->setSizes({Total - Width, Width});
            // setSizes() does not emit splitterMoved, so the handler that follows a drag is called
            // by hand.
            Maker->_on_splitter_moved();
        });
    });
    return Screen;
}

std::unique_ptr<QWidget> build_maker_custom_section_prompt_sheet() {
    SectionsPanel Panel;
    std::unique_ptr<QInputDialog> Dialog = Panel._custom_section_dialog();
    // Panel is local and goes at the closing brace, and its children with it. Detaching the dialog
    // leaves the unique_ptr as its sole owner; a dialog that was still a child would be destroyed
    // along with the panel.
    Dialog->setParent(nullptr);
    return Dialog;
}

// ---------------------------------------------------------------------------------------
// Sheets: proposal_maker_chrome and proposal_maker_narrow, the chrome around the open
// five-page proposal: header, ribbon with the font group following the caret, status band

// The proposal_maker_open sheet's proposal, open with the caret in the first section's
// body text and the font group refreshed for it.
std::unique_ptr<QWidget> build_proposal_maker_with_caret() {
    std::unique_ptr<QWidget> Widget = build_proposal_maker_open_sheet();
    auto* Screen = static_cast<ProposalMakerScreen*>(Widget.get());
    // The proposal is opened explicitly on the next line, so the opening at first show is switched
    // off; it could move the caret away from the text found below.
    Screen->_has_auto_opened = true;
    // Relies on the proposal the builder above has just stored: with an empty repository first()
    // would have nothing to return.
    Screen->open_saved_proposal(static_cast<int>(*ProposalRepository().list_all().first().Id));
    // The search starts at position 0 and returns a cursor with the match selected.
    // clearSelection() leaves the caret at the end of the match, so the picture shows the text
    // unselected.
    QTextCursor Caret =
        Screen->editor->document()->find(QStringLiteral("Twelve villages"), 0, QTextDocument::FindCaseSensitively);
    Caret.clearSelection();
    Screen->editor->setTextCursor(Caret);
    Screen->_refresh_format_controls();
    return Widget;
}

// ---------------------------------------------------------------------------------------
// Sheets: proposal_maker_working, insert_table_dialog

// A proposal of the second organisation, linked to a call, after some typing and a save:
// the header's pickers name the link and the organisation, the status band the save age,
// words, page and tone.
std::unique_ptr<QWidget> build_proposal_maker_working_sheet() {
    // Two organisations, so the picker has a choice to offer; the proposal below belongs to the
    // second one, not to the default.
    for (const auto& [Id, Name] : {std::pair{DEFAULT_ORGANIZATION_ID, QStringLiteral("Asha Foundation")},
                                   std::pair{QStringLiteral("org-river"), QStringLiteral("River Trust Kenya")}}) {
        NGOProfile Profile;
        Profile.OrganizationId = Id;
        Profile.NGOName = Name;
        NGOProfileRepository().save(Profile);
    }
    // A call that the proposal is not linked to, so that the picker has to name the right one out
    // of several.
    GrantCall Other;
    Other.Title = QStringLiteral("Girls in Science 2027");
    GrantCallRepository().save(Other);
    GrantCall Call;
    Call.Title = QStringLiteral("Rural Water Fund 2027");
    Call.DonorName = QStringLiteral("Rural Water Fund");
    Proposal Record = proposal_fixture::five_page_proposal(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
    Record.OrganizationId = QStringLiteral("org-river");
    Record.GrantCallId = GrantCallRepository().save(Call);
    const qint64 Id = ProposalRepository().save(Record);

    auto Screen = std::make_unique<ProposalMakerScreen>();
    Screen->_has_auto_opened = true;
    Screen->open_saved_proposal(static_cast<int>(Id));
    // textCursor() returns a copy, but inserting through it changes the document itself, so the
    // save below has something new to store.
    QTextCursor Cursor = Screen->editor->textCursor();
    Cursor.movePosition(QTextCursor::End);
    Cursor.insertText(QStringLiteral(" The wells are maintained by village water committees."));
    // Saves at once instead of waiting for the autosave to come round. The two refreshes come
    // after it, so that the status band describes the saved state with the added words.
    Screen->_perform_autosave();
    Screen->_refresh_status_bar();
    Screen->_refresh_tone_label();
    return Screen;
}

// The first of the two questions of "Insert Table".
std::unique_ptr<QWidget> build_insert_table_dialog_sheet() {
    return make_table_size_dialog(nullptr, QStringLiteral("Rows:"), 20);
}

// ---------------------------------------------------------------------------------------
// Sheets: export_menu, ai_labels_toast

// The proposal maker at screen size with a saved proposal open and its layout settled.
std::unique_ptr<ProposalMakerScreen> open_writing_aids_maker() {
    Proposal Record = proposal_fixture::five_page_proposal(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
    Record.Title = QStringLiteral("Clean Water for Twelve Schools");
    // Takes the stored profile if there is one and changes its name alone, where the other
    // builders save a new profile object.
    NGOProfile Profile = NGOProfileRepository().get_or_create();
    Profile.NGOName = QStringLiteral("Asha Foundation");
    NGOProfileRepository().save(Profile);
    ProposalRepository().save(Record);
    auto Maker = std::make_unique<ProposalMakerScreen>();
    // Sized, shown and settled here, because its callers measure the screen or act on the open
    // document before the test shows it.
    Maker->resize(1280, 800);
    Maker->show();
    for (int Pass = 0; Pass < 3; ++Pass) {
        QApplication::processEvents();
    }
    return Maker;
}

// The export menu as it drops from "Export ▾": a menu is a window of its own, so its
// picture is laid over the screen where it opens.
std::unique_ptr<QWidget> build_export_menu_sheet() {
    // The export menu offers the registered exporters, so they have to be there before it opens.
    register_exporters();
    std::unique_ptr<ProposalMakerScreen> Maker = open_writing_aids_maker();
    QPixmap MenuPicture;
    {
        DialogHandlers Handlers;
        // Takes the place of opening the menu, which would wait for a choice. A menu that was not
        // shown may have neither its style nor its size yet, so both are set before the grab. The
        // null return means that nothing was chosen, so no export starts.
        Handlers.Menu = [&MenuPicture](QMenu& Menu, const QPoint&) -> QAction* {
            Menu.ensurePolished();
            Menu.resize(Menu.sizeHint());
            MenuPicture = Menu.grab();
            return nullptr;
        };
        const ScopedDialogHandlers Scope(Handlers);
        Maker->_on_export_menu();
    }
    // A child of the screen outside its layout, so it can lie over the other widgets. A child
    // added to a visible parent stays hidden until show() is called, and raise() puts it on top.
    auto* Picture = new QLabel(Maker.get());
    Picture->setPixmap(MenuPicture);
    Picture->resize(MenuPicture.size());
    // The button's lower left corner in the screen's coordinates. If it lies at x = 1100 and the
    // menu is 220 px wide, the right edge wins: min(1100, 1280 - 220 - 8) = 1052.
    const QPoint Corner = Maker->export_button->mapTo(Maker.get(), QPoint(0, Maker->export_button->height()));
    // Like the real menu, it stays inside the window's right edge.
    Picture->move(std::min(Corner.x(), Maker->width() - Picture->width() - 8), Corner.y() + 2);
    Picture->show();
    Picture->raise();
    return Maker;
}

// Clear AI Labels has just removed three banners: the toast with its Undo.
std::unique_ptr<QWidget> build_ai_labels_toast_sheet() {
    std::unique_ptr<ProposalMakerScreen> Maker = open_writing_aids_maker();
    // A cursor made from the document starts at its beginning, so the three labels stand above the
    // proposal's text, each in a paragraph of its own.
    QTextCursor Cursor(Maker->editor->document());
    for (int Label = 0; Label < 3; ++Label) {
        // Starts with AI_BANNER_PREFIX, the program's own constant for such lines, so the clearing
        // step below can recognise them.
        Cursor.insertText(AI_BANNER_PREFIX + QStringLiteral(" \u2014 edit freely, it's normal text now"));
        Cursor.insertBlock();
    }
    Maker->_on_clear_ai_labels_clicked();
    return Maker;
}

// ---------------------------------------------------------------------------------------
// The list of sheets: one line per sheet.

const std::vector<GallerySheet>& gallery_sheets() {
    // Holds pointers to the builders, not widgets: the list is read when the tests are registered,
    // before SetUpTestSuite has run. QSize() lets a sheet choose its own size. One builder may
    // stand under several names, as build_proposal_maker_with_caret does for 1280 and 900 px.
    static const std::vector<GallerySheet> Sheets{
        {"widget-kit", &build_widget_kit_sheet, QSize()},
        {"form-inputs", &build_form_inputs_sheet, QSize()},
        {"layout-blocks", &build_layout_blocks_sheet, QSize()},
        {"editor_pages", &build_editor_pages_sheet, QSize(1280, 800)},
        {"editor_zoom150", &build_editor_zoom150_sheet, QSize(1280, 800)},
        {"feedback-polish", &build_feedback_polish_sheet, QSize()},
        {"about-dialog", &build_about_dialog_sheet, QSize()},
        {"contact-dialog", &build_contact_dialog_sheet, QSize()},
        {"chrome-icons", &build_chrome_icons_sheet, QSize()},
        {"images", &build_images_sheet, QSize()},
        {"proposal_maker_empty", &build_proposal_maker_empty_sheet, QSize(1280, 800)},
        {"proposal_maker_open", &build_proposal_maker_open_sheet, QSize(1280, 800)},
        {"proposal_maker_ai_ready", &build_proposal_maker_ai_ready_sheet, QSize(1280, 800)},
        {"proposal_maker_ai_offline", &build_proposal_maker_ai_offline_sheet, QSize(1280, 800)},
        {"proposal_maker_generating", &build_proposal_maker_generating_sheet, QSize(1280, 800)},
        {"forgot-password-email-code", &build_forgot_password_email_sheet, QSize()},
        {"forgot-password-recovery-code", &build_forgot_password_recovery_sheet, QSize()},
        {"recovery-code-dialog", &build_recovery_code_sheet, QSize()},
        {"recovery-code-saved", &build_recovery_code_saved_sheet, QSize()},
        {"recovery-code-copied", &build_recovery_code_copied_sheet, QSize()},
        {"forgot-password-hint", &build_forgot_password_hint_sheet, QSize()},
        {"forgot-password-longest-error", &build_forgot_password_longest_error_sheet, QSize()},
        {"button-states", &build_button_states_sheet, QSize()},
        {"no-browser-message", &build_no_browser_message_sheet, QSize()},
        {"signup-page-empty", &build_signup_empty_sheet, QSize(576, 700)},
        {"signup-page-errors", &build_signup_errors_sheet, QSize(576, 700)},
        {"auth-window-signup", &build_auth_window_signup_sheet, QSize(960, 700)},
        {"auth-window-login", &build_auth_window_login_sheet, QSize(960, 700)},
        {"auth-window-lockout", &build_auth_window_lockout_sheet, QSize(960, 700)},
        {"main-window", &build_main_window_sheet, QSize(1280, 800)},
        {"main-window-collapsed", &build_main_window_collapsed_sheet, QSize(1280, 800)},
        {"main-window-update", &build_main_window_update_sheet, QSize(1280, 800)},
        {"main-window-funders", &build_main_window_funders_sheet, QSize(1280, 800)},
        {"main-window-rail-collapsed", &build_main_window_rail_collapsed_sheet, QSize(1280, 800)},
        {"close-question", &build_close_question_sheet, QSize()},
        {"header_footer_dialog", &build_header_footer_dialog_sheet, QSize()},
        {"export_pdf_page1", &build_export_pdf_page1_sheet, QSize()},
        {"export_pdf_page2", &build_export_pdf_page2_sheet, QSize()},
        {"export_pdf_page3", &build_export_pdf_page3_sheet, QSize()},
        {"startup-splash", &build_startup_splash_sheet, QSize(480, 486)},
        {"startup-failure", &build_startup_failure_sheet, QSize()},
        {"already-open", &build_already_open_sheet, QSize()},
        {"unexpected-error", &build_unexpected_error_sheet, QSize()},
        {"permission-wizard-files", &build_permission_wizard_files_sheet, QSize()},
        {"permission-wizard-network", &build_permission_wizard_network_sheet, QSize()},
        {"permission-wizard-windows", &build_permission_wizard_windows_sheet, QSize()},
        {"maker_sections", &build_maker_sections_sheet, QSize(1280, 800)},
        {"maker_warming_up", &build_maker_warming_up_sheet, QSize(1280, 800)},
        {"maker_paused", &build_maker_paused_sheet, QSize(1280, 800)},
        {"maker_donor_reqs", &build_maker_donor_reqs_sheet, QSize(1280, 800)},
        {"maker_rail", &build_maker_rail_sheet, QSize(1280, 800)},
        {"maker_narrow_panel", &build_maker_narrow_panel_sheet, QSize(1280, 800)},
        {"maker_custom_section_prompt", &build_maker_custom_section_prompt_sheet, QSize()},
        {"proposal_maker_chrome", &build_proposal_maker_with_caret, QSize(1280, 800)},
        {"proposal_maker_narrow", &build_proposal_maker_with_caret, QSize(900, 800)},
        {"proposal_maker_working", &build_proposal_maker_working_sheet, QSize(1280, 800)},
        {"insert_table_dialog", &build_insert_table_dialog_sheet, QSize()},
        {"export_menu", &build_export_menu_sheet, QSize(1280, 800)},
        {"ai_labels_toast", &build_ai_labels_toast_sheet, QSize(1280, 800)},
    };
    return Sheets;
}

// ---------------------------------------------------------------------------------------

QString gallery_dir() {
    // The macro and the literal are joined by the compiler, so TALLOWMERE_BUILD_DIR has to expand
    // to a string literal.
    return QStringLiteral(TALLOWMERE_BUILD_DIR "/gallery");
}

bool is_uniform(const QImage& Image) {
    const QRgb First = Image.pixel(0, 0);
    for (int Y = 0; Y < Image.height(); ++Y) {
        for (int X = 0; X < Image.width(); ++X) {
            // One differing pixel settles it, so a sheet with content is usually done early, and a
            // blank one is read to the end.
            if (Image.pixel(X, Y) != First) {
                return false;
            }
        }
    }
    return true;
}

// The dress is put on once for the whole suite, not for each sheet, since it applies to the
// application object. The parameter is one row of gallery_sheets(), so each sheet is a test of its
// own and one that fails an assertion does not stop the others.
class GalleryTest : public ::testing::TestWithParam<GallerySheet> {
protected:
    // Dressed as the program dresses itself at start-up: fonts, the stylesheet, then both
    // application-wide filters. No motion, so every sheet shows end states.
    static void SetUpTestSuite() {
        apply_application_look(*qApp, AppConfig::load());
        install_interaction_polish(qApp);
        install_accessibility(qApp);
        MotionFactory::set_reduced_motion(true);
    }
    // Takes the stylesheet off again, so tests that follow in the same process do not inherit it.
    static void TearDownTestSuite() { qApp->setStyleSheet(QString()); }
};

}  // namespace

TEST_P(GalleryTest, RendersWithoutWarnings) {
    const GallerySheet& Sheet = GetParam();
    // Made before the sheet is built, so that complaints from construction count as well as those
    // from showing and drawing.
    QtMessageCapture Capture;
    std::unique_ptr<QWidget> Widget = Sheet.Build();
    // A default QSize() is invalid, since its sides are -1, and leads to the second branch.
    if (Sheet.Size.isValid()) {
        Widget->resize(Sheet.Size);
    } else {
        // Its own size hint, taller where wrapped text asks for it (adjustSize would cap
        // a window at two thirds of the small offscreen screen).
        QSize Size = Widget->sizeHint();
        if (Widget->hasHeightForWidth()) {
            Size.setHeight(qMax(Size.height(), Widget->heightForWidth(Size.width())));
        }
        Widget->resize(Size);
    }
    Widget->show();
    QApplication::setActiveWindow(Widget.get());
    // The reason given is that of the Tab key, as if a person had arrived by keyboard. A sheet
    // without a child of that name keeps the focus it has.
    if (auto* Focused = Widget->findChild<QWidget*>(QStringLiteral("FocusedButton"))) {
        Focused->setFocus(Qt::TabFocusReason);
    }
    // Layouts settle and queued shows run over a few passes.
    for (int Pass = 0; Pass < 3; ++Pass) {
        QApplication::processEvents();
    }
    const QImage Image = Widget->grab().toImage();
    // These three stop the test at once: is_uniform reads the pixel at 0, 0, which an empty image
    // does not have.
    ASSERT_FALSE(Image.isNull());
    ASSERT_GT(Image.width(), 0);
    ASSERT_GT(Image.height(), 0);
    // Does not stop the test, so the blank picture is still written and can be looked at.
    EXPECT_FALSE(is_uniform(Image)) << "the sheet rendered nothing";
    ASSERT_TRUE(QDir().mkpath(gallery_dir()));
    const QString Path =
        gallery_dir() + QStringLiteral("/") + QString::fromStdString(Sheet.Name) + QStringLiteral(".png");
    EXPECT_TRUE(Image.save(Path)) << Path.toStdString();
    // The sheet is destroyed before the messages are checked, so that complaints from its
    // destructor and from events still queued are counted too. It also lets a sheet's clean-up run
    // inside its own test, such as the form inputs giving the locale settings back.
    Widget.reset();
    QApplication::processEvents();
    EXPECT_TRUE(Capture.messages().isEmpty()) << Capture.text().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Sheets, GalleryTest, ::testing::ValuesIn(gallery_sheets()),
                         [](const ::testing::TestParamInfo<GallerySheet>& Info) {
                             // Works on a copy, so the PNG keeps the name from the list. Test
                             // names may hold letters, digits and underscores alone: "widget-kit"
                             // becomes "widget_kit" for the test and stays "widget-kit.png" on
                             // disk.
                             std::string Name = Info.param.Name;
                             for (char& Char : Name) {
                                 // The cast matters: isalnum is undefined for negative values
                                 // other than EOF, which a plain char can hold.
                                 if (!std::isalnum(static_cast<unsigned char>(Char))) {
                                     Char = '_';
                                 }
                             }
                             return Name;
                         });
