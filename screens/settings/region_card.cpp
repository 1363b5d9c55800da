// The settings screen's region and currency card: the country and currency pair, how
// amounts, numbers and dates are written, paper, unit and fiscal year, with a preview.
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/config.h"
#include "platform/locale/locale_service.h"
#include "screens/settings/card_body.h"
#include "screens/settings/screen.h"
#include "widgets/accessibility.h"
#include "widgets/choice_field.h"
#include "widgets/dialogs.h"
#include "widgets/kit/widgets_common.h"
#include "widgets/searchable_combo_box.h"

namespace {

// The list is indexed from zero while the record counts months from 1, so readers subtract one:
// month 4 is read at index 3, "April".
const QStringList MONTH_NAMES{QStringLiteral("January"), QStringLiteral("February"), QStringLiteral("March"),
                              QStringLiteral("April"),   QStringLiteral("May"),      QStringLiteral("June"),
                              QStringLiteral("July"),    QStringLiteral("August"),   QStringLiteral("September"),
                              QStringLiteral("October"), QStringLiteral("November"), QStringLiteral("December")};

// A picker row's value: the territory code and the currency code.
QVariant currency_pair(QStringView TerritoryCode, QStringView CurrencyCode) {
    // The order is a contract: _on_currency_changed reads the territory at index 0 and the code at
    // index 1. Holding both keeps two territories that share a currency apart, since {"DE", "EUR"}
    // and {"FR", "EUR"} compare as different values.
    return QStringList{TerritoryCode.toString(), CurrencyCode.toString()};
}

// Splits a table of (key, sample) pairs into the two arguments make_choice_field takes. The key
// list is needed beside the map because QMap sorts by key, so only the list still holds the
// table's own order.
template <std::size_t Count>
QPair<QStringList, QMap<QString, QString>> sample_options(
    const std::array<std::pair<QStringView, QStringView>, Count>& Samples) {
    QStringList Keys;
    QMap<QString, QString> Labels;
    for (const auto& [Key, Sample] : Samples) {
        Keys.append(Key.toString());
        Labels.insert(Key.toString(), Sample.toString());
    }
    return {Keys, Labels};
}

// A row of the card: the label at its natural width, then the control taking the rest.
void add_row(QVBoxLayout* Layout, const QString& Label, QWidget* Control) {
    // Nothing here has a parent yet. The row becomes a child of Layout in addLayout, and the
    // widgets are adopted by the widget that Layout is installed on, so Layout must already belong
    // to a body.
    auto* Row = new QHBoxLayout;
    auto* Caption = new QLabel(Label);
    Row->addWidget(Caption);
    // The stretch of 1 against the caption's 0 is what gives the control the spare width.
    Row->addWidget(label_field(Caption, Control), 1);
    Layout->addLayout(Row);
}

// The label comes back without a parent, so the caller has to add it to a layout for it to be
// owned. The style is taken at creation, and a rebuild of the card is what picks up a changed
// palette or font size.
QLabel* muted_label(bool IsWrapped) {
    auto* Label = new QLabel;
    Label->setWordWrap(IsWrapped);
    Label->setStyleSheet(muted_text_style());
    return Label;
}

}  // namespace

// Builds a whole new body and hands it over at the end. Each control is filled and set to its
// stored value before its signal is connected, so that building the card does not save anything or
// raise the currency question. New controls should keep that order.
void SettingsScreen::_refresh_region_card() {
    QVBoxLayout* Layout = nullptr;
    QWidget* Body = new_card_body(&Layout);
    // Puts this screen's record into the service before anything below asks it for the current
    // currency, the region or the preview. Otherwise those texts could describe a record that
    // another screen handed over.
    _locale_service->reload(_config);
    const AppConfig& Config = *_config;

    _currency_combo = new SearchableComboBox(QStringLiteral("No currency matches '{}'"));
    _currency_combo->setObjectName(QStringLiteral("CurrencyCombo"));
    for (const CurrencyRow& Row : CURRENCY_ROWS) {
        // The row's value is the pair, not the label, so the texts can be reworded without
        // touching what is compared or stored.
        _currency_combo->add_item(dropdown_label(Row), currency_pair(Row.TerritoryCode, Row.CurrencyCode),
                                  Row.Symbol.toString() + QStringLiteral(" \u00b7 ") + Row.CurrencyName.toString(),
                                  Row.CurrencyName.toString());
    }
    // Runs after the loop, so the stored pair has a row to match, and before the connect, so that
    // showing it does not reach _on_currency_changed.
    _currency_combo->set_current_value(currency_pair(Config.currency_territory.value(), Config.currency_code.value()));
    connect(_currency_combo, &SearchableComboBox::CurrentValueChanged, this, &SettingsScreen::_on_currency_changed);
    add_row(Layout, QStringLiteral("Currency"), _currency_combo);

    _region_source_label = muted_label(true);
    _region_source_label->setObjectName(QStringLiteral("RegionSourceLabel"));
    // Writes into _region_source_label, so the label must have been created by this point.
    _refresh_region_source_note();
    Layout->addWidget(_region_source_label);

    // The keys "before" and "after" are what the record stores. Their order matters too:
    // _refresh_currency_examples rewrites the texts by index, 0 for before and 1 for after. The
    // labels given here last only until that call.
    _symbol_position_combo =
        make_choice_field({QStringLiteral("before"), QStringLiteral("after")}, Config.currency_symbol_position,
                          {{QStringLiteral("before"), QStringLiteral("Before amount")},
                           {QStringLiteral("after"), QStringLiteral("After amount")}});
    _symbol_position_combo->setObjectName(QStringLiteral("SymbolPositionCombo"));
    connect(_symbol_position_combo, &ChoiceField::Changed, this, &SettingsScreen::_on_currency_format_field_changed);
    add_row(Layout, QStringLiteral("Symbol Position"), _symbol_position_combo);

    _decimals_spin = new QSpinBox;
    _decimals_spin->setObjectName(QStringLiteral("DecimalsSpin"));
    // The range comes before the value because a spin box clamps to its current range. A stored 5
    // would be shown as 3, and as the signal is not connected yet, the record would keep its 5.
    _decimals_spin->setRange(0, 3);
    _decimals_spin->setValue(Config.currency_decimals);
    connect(_decimals_spin, &QSpinBox::valueChanged, this, &SettingsScreen::_on_currency_format_field_changed);
    add_row(Layout, QStringLiteral("Decimal Places"), _decimals_spin);

    _show_code_checkbox = new QCheckBox;
    _show_code_checkbox->setObjectName(QStringLiteral("ShowCodeCheckbox"));
    _show_code_checkbox->setChecked(Config.currency_show_code);
    connect(_show_code_checkbox, &QCheckBox::toggled, this, &SettingsScreen::_on_currency_format_field_changed);
    Layout->addWidget(_show_code_checkbox);
    // Can run only once the symbol position field and the checkbox both exist, as it writes to
    // both. It also gives the checkbox its text, which is not set anywhere above.
    _refresh_currency_examples();

    const auto [NumberKeys, NumberLabels] = sample_options(NUMBER_FORMAT_SAMPLES);
    // The stored format is a key from the samples table, and the user sees the sample text that
    // belongs to it.
    _number_format_combo = make_choice_field(NumberKeys, Config.number_format, NumberLabels);
    _number_format_combo->setObjectName(QStringLiteral("NumberFormatCombo"));
    connect(_number_format_combo, &ChoiceField::Changed, this, &SettingsScreen::_on_number_format_changed);
    add_row(Layout, QStringLiteral("Number Format"), _number_format_combo);

    const auto [DateKeys, DateLabels] = sample_options(DATE_FORMAT_SAMPLES);
    _date_format_combo = make_choice_field(DateKeys, Config.date_format, DateLabels);
    _date_format_combo->setObjectName(QStringLiteral("DateFormatCombo"));
    connect(_date_format_combo, &ChoiceField::Changed, this, &SettingsScreen::_on_date_format_changed);
    add_row(Layout, QStringLiteral("Date Format"), _date_format_combo);

    // A fixed, disabled field with a single entry. It is held in a local and has no handler,
    // because no setting stands behind it.
    ChoiceField* Language = make_choice_field({QStringLiteral("English")}, QStringLiteral("English"));
    Language->setEnabled(false);
    add_row(Layout, QStringLiteral("Language"), Language);

    // The pages are laid out and printed on A4 whatever is stored: the choice shows the paper
    // that prints and takes no click until other sizes print.
    _paper_size_combo = make_choice_field(
        {QStringLiteral("A4"), QStringLiteral("Letter")}, QStringLiteral("A4"),
        {{QStringLiteral("A4"), QStringLiteral("A4")}, {QStringLiteral("Letter"), QStringLiteral("US Letter")}});
    _paper_size_combo->setObjectName(QStringLiteral("PaperSizeCombo"));
    _paper_size_combo->setEnabled(false);
    _paper_size_combo->setToolTip(PAPER_SIZE_UNAVAILABLE_TOOLTIP);
    connect(_paper_size_combo, &ChoiceField::Changed, this, &SettingsScreen::_on_paper_size_changed);
    add_row(Layout, QStringLiteral("Paper Size"), _paper_size_combo);
    QLabel* PaperNote = muted_label(true);
    PaperNote->setObjectName(QStringLiteral("PaperSizeNote"));
    PaperNote->setText(PAPER_SIZE_NOTE);
    Layout->addWidget(PaperNote);

    // The page margins are set and shown in centimetres whatever is stored: the choice shows
    // the unit the pages use and takes no click until lengths follow it.
    _measurement_unit_combo = make_choice_field(
        {QStringLiteral("cm"), QStringLiteral("inch")}, QStringLiteral("cm"),
        {{QStringLiteral("cm"), QStringLiteral("Centimeters")}, {QStringLiteral("inch"), QStringLiteral("Inches")}});
    _measurement_unit_combo->setObjectName(QStringLiteral("MeasurementUnitCombo"));
    _measurement_unit_combo->setEnabled(false);
    _measurement_unit_combo->setToolTip(PAPER_SIZE_UNAVAILABLE_TOOLTIP);
    connect(_measurement_unit_combo, &ChoiceField::Changed, this, &SettingsScreen::_on_measurement_unit_changed);
    add_row(Layout, QStringLiteral("Measurement Unit"), _measurement_unit_combo);
    QLabel* UnitNote = muted_label(true);
    UnitNote->setObjectName(QStringLiteral("MeasurementUnitNote"));
    UnitNote->setText(MEASUREMENT_UNIT_NOTE);
    Layout->addWidget(UnitNote);

    _fiscal_year_combo = new QComboBox;
    _fiscal_year_combo->setObjectName(QStringLiteral("FiscalYearCombo"));
    for (int Month = 1; Month <= 12; ++Month) {
        // The month number travels as item data, so March sits at index 2 and carries 3. The
        // handler and the lookup below use the data and never the index.
        _fiscal_year_combo->addItem(MONTH_NAMES.at(Month - 1), Month);
    }
    // findData gives -1 for a month outside 1 to 12, and the box then shows no selection.
    _fiscal_year_combo->setCurrentIndex(_fiscal_year_combo->findData(Config.fiscal_year_start_month.value()));
    // Connected last for a concrete reason: adding the first item to an empty combo box makes it
    // current and emits currentIndexChanged. Connected before the loop, the handler would save
    // January over the stored month on every rebuild.
    connect(_fiscal_year_combo, &QComboBox::currentIndexChanged, this, &SettingsScreen::_on_fiscal_year_changed);
    add_row(Layout, QStringLiteral("Fiscal Year Starts"), _fiscal_year_combo);

    // Created without word wrap, unlike the card's notes, and filled by the next call, which needs
    // the label to exist.
    _region_preview_label = muted_label(false);
    _region_preview_label->setObjectName(QStringLiteral("RegionPreviewLabel"));
    _update_region_preview();
    Layout->addWidget(_region_preview_label);

    QLabel* Hint = muted_label(true);
    Hint->setText(
        QStringLiteral("Changing currency re-formats amounts only \u2014 nothing is converted (this is an offline app; "
                       "there are no exchange rates)."));
    Layout->addWidget(Hint);
    // The body goes in only when it is complete. From here the member pointers refer to the new
    // controls, so a pointer taken before a refresh must not be used after it.
    _region_card->set_body({Body});
}

// Rewrites the texts that show a sample amount, using the current symbol, number format and
// decimals. If the sample comes out as "100,000.00" and the symbol is "$", the entries read
// "Before amount ($100,000.00)" and "After amount (100,000.00 $)". Call it after a change to any
// of those inputs.
void SettingsScreen::_refresh_currency_examples() {
    const CurrencyRow Row = _locale_service->current_currency_row();
    const QString Symbol = Row.Symbol.toString();
    const QString Sample = format_number(100000, _config->number_format.value(), _config->currency_decimals);
    // Only the visible text changes. The key behind each entry stays, so currentData still gives
    // "before" or "after".
    _symbol_position_combo->setItemText(0, QStringLiteral("Before amount (") + Symbol + Sample + QStringLiteral(")"));
    _symbol_position_combo->setItemText(
        1, QStringLiteral("After amount (") + Sample + QLatin1Char(' ') + Symbol + QStringLiteral(")"));
    _show_code_checkbox->setText(QStringLiteral("Show currency code alongside symbol (e.g. ") + Symbol + Sample +
                                 QLatin1Char(' ') + Row.CurrencyCode.toString() + QStringLiteral(")"));
}

// Shares the record again before asking for the sample, so the preview reflects this screen's
// settings even if the service was given another record in between.
void SettingsScreen::_update_region_preview() {
    _locale_service->reload(_config);
    _region_preview_label->setText(_locale_service->preview_sample());
}

void SettingsScreen::_refresh_region_source_note() {
    const QString Source = _locale_service->region_source();
    const QString Country = _locale_service->region().Country;
    // The region's country wins, and the currency's territory stands in while the country is
    // empty. Only the "detected" wording uses the result.
    const QString Where = Country.isEmpty() ? _config->currency_territory.value() : Country;
    QString Note;
    if (Source == QLatin1String("detected")) {
        Note = QStringLiteral("Set to ") + Where +
               QStringLiteral(
                   " from your connection when you first opened Tallowmere. Change it here if that is "
                   "wrong \u2014 it also decides which registrations your Profile asks for.");
    } else if (Source == QLatin1String("user")) {
        Note = QStringLiteral("This also decides which registrations your Profile asks for.");
    } else {
        // Any source other than "detected" and "user" lands here, an empty one included.
        Note = QStringLiteral(
            "Not detected yet \u2014 pick your country so amounts, dates and the registrations your Profile asks for "
            "all match it.");
    }
    _region_source_label->setText(Note);
}

// Asks before it changes anything. The record stays untouched until the user confirms, then
// choose_region updates it and the controls are brought into line with it. Values that are
// invalid, unchanged or unknown end the handler without a question.
void SettingsScreen::_on_currency_changed(const QVariant& NewValue) {
    if (!NewValue.isValid()) {
        return;
    }
    // The old pair is read from the record because the picker already shows the new one. It also
    // serves as the value to go back to.
    const QVariant OldValue = currency_pair(_config->currency_territory.value(), _config->currency_code.value());
    if (NewValue == OldValue) {
        return;
    }
    const QStringList Codes = NewValue.toStringList();
    // The size is tested first because at(1) on a shorter list is out of bounds. A pair that
    // matches no row gives a null pointer and is dropped below.
    const CurrencyRow* NewRow = Codes.size() == 2 ? find_row(Codes.at(0), Codes.at(1)) : nullptr;
    if (NewRow == nullptr) {
        return;
    }
    // Choosing a country brings its number format and symbol position with it: the question
    // shows that.
    const QString Number =
        format_number(100000, territory_formats(NewRow->TerritoryCode).NumberFormat, NewRow->DecimalPlaces);
    const QString Symbol = NewRow->Symbol.toString();
    // Anything but "after" counts as before. With "kr" and a number written as "100 000,00",
    // "after" gives "100 000,00 kr", with a space, and otherwise the symbol is joined directly to
    // the number.
    const QString NewSample = territory_symbol_position(NewRow->TerritoryCode) != QLatin1String("after")
                                  ? Symbol + Number
                                  : Number + QLatin1Char(' ') + Symbol;
    const bool Confirmed =
        ask_question(this, QStringLiteral("Change Currency"),
                     QStringLiteral("Amounts are not converted \u2014 100000 will display as ") + NewSample +
                         QStringLiteral(". Continue?"),
                     QString(), QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton) == QMessageBox::Yes;
    // Any answer other than Yes is a refusal. Nothing has been written by then, so only the picker
    // has to be put back.
    if (!Confirmed) {
        // Going back emits the old pair, which the check above lets pass silently.
        _currency_combo->set_current_value(OldValue);
        return;
    }
    // The service must hold this screen's record before choose_region runs, since the lines below
    // read the outcome from _config.
    _locale_service->reload(_config);
    _locale_service->choose_region(Codes.at(0), Codes.at(1), QStringLiteral("user"));
    // The controls show what the choice set, without their handlers saving it again.
    {
        // Without the blockers the first setValue would undo part of the choice. Going from
        // "before" with 2 decimals to "after" with 0, the spin box would fire its handler while
        // the position field still shows "before", and that handler would save "before" over the
        // new "after". The blockers release at the end of this scope.
        const QSignalBlocker Decimals(_decimals_spin);
        const QSignalBlocker NumberFormat(_number_format_combo);
        const QSignalBlocker DateFormat(_date_format_combo);
        const QSignalBlocker FiscalYear(_fiscal_year_combo);
        const QSignalBlocker SymbolPosition(_symbol_position_combo);
        _decimals_spin->setValue(_config->currency_decimals);
        _symbol_position_combo->setCurrentData(_config->currency_symbol_position.value());
        _number_format_combo->setCurrentData(_config->number_format.value());
        _date_format_combo->setCurrentData(_config->date_format.value());
        _fiscal_year_combo->setCurrentIndex(_fiscal_year_combo->findData(_config->fiscal_year_start_month.value()));
    }
    // The three texts are derived from the record and have no handlers of their own, so they are
    // redrawn by hand once the controls agree with it.
    _refresh_region_source_note();
    _update_region_preview();
    _refresh_currency_examples();
}

// Serves the position, decimals and code controls alike and saves all three together, whichever
// one changed. All three must therefore show the record's values whenever this runs, or a stale
// one is written back.
void SettingsScreen::_on_currency_format_field_changed() {
    const QString Position = _symbol_position_combo->currentData();
    const int Decimals = _decimals_spin->value();
    const bool ShowCode = _show_code_checkbox->isChecked();
    _change_config([&](AppConfig& Config) {
        Config.currency_symbol_position = Position;
        Config.currency_decimals = Decimals;
        Config.currency_show_code = ShowCode;
    });
    _update_region_preview();
    _refresh_currency_examples();
}

void SettingsScreen::_on_number_format_changed() {
    const QString Format = _number_format_combo->currentData();
    _change_config([&Format](AppConfig& Config) { Config.number_format = Format; });
    _update_region_preview();
    // The sample amounts are written in the chosen number format, so the position entries and the
    // checkbox text change with it.
    _refresh_currency_examples();
}

// Redraws the preview alone, because the currency examples contain no date.
void SettingsScreen::_on_date_format_changed() {
    const QString Format = _date_format_combo->currentData();
    _change_config([&Format](AppConfig& Config) { Config.date_format = Format; });
    _update_region_preview();
}

// Stores the key, "A4" or "Letter", and redraws nothing. The field is built disabled, so a user's
// click does not get here.
void SettingsScreen::_on_paper_size_changed() {
    const QString Size = _paper_size_combo->currentData();
    _change_config([&Size](AppConfig& Config) { Config.paper_size = Size; });
}

// Works as the paper size handler does, with the keys "cm" and "inch". The long names are labels
// only and are not stored.
void SettingsScreen::_on_measurement_unit_changed() {
    const QString Unit = _measurement_unit_combo->currentData();
    _change_config([&Unit](AppConfig& Config) { Config.measurement_unit = Unit; });
}

// The index is ignored in favour of the item's data, which is already the month number from 1 to
// 12 that the record keeps.
void SettingsScreen::_on_fiscal_year_changed(int /*Index*/) {
    const int Month = _fiscal_year_combo->currentData().toInt();
    _change_config([Month](AppConfig& Config) { Config.fiscal_year_start_month = Month; });
}
