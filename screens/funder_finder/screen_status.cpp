// The status line and the controls that go with it.

#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "screens/funder_finder/screen.h"

// Puts either a message or the fund list on screen. _show_message takes the list down, while
// _render puts it up together with a status sentence, or falls back to _show_message when there
// are no rows. Both set the same buttons, so a control changed in one has to be set in the other
// as well, or it keeps the state of the previous view.
void FunderFinderScreen::_show_message(const QString& Text, bool IsProfileAction, bool IsBusyNow) {
    // Emptied together with the cards, so that a later change of order or filter finds nothing to
    // draw under the message.
    _rows = {};
    _status_label->setText(Text);
    _open_profile_button->setVisible(IsProfileAction);
    _open_settings_button->setVisible(IsProfileAction);
    _find_again_button->setEnabled(!IsBusyNow);
    _sync_start_fresh_button();
    _list_header->hide();
    _count_label->clear();
    _clear_rows();
}

void FunderFinderScreen::_render() {
    const ResolvedCountry Resolved = _resolved.value_or(ResolvedCountry());
    if (_rows.isEmpty()) {
        _show_message(_unknown_country_text(Resolved), Resolved.TerritoryCode.isEmpty(), false);
        return;
    }
    // Find again waits only for the listings here; a call page being read does not disable it.
    _find_again_button->setEnabled(!_is_loading_feed);
    _sync_start_fresh_button();
    _open_profile_button->hide();
    _open_settings_button->hide();
    _list_header->show();
    _status_label->setText(_status_sentence(Resolved));
    _render_rows(true);
}

// Picks the text by what is known: no country name asks for one, a name without a territory code
// asks for a name that is recognised, and with both the country simply has no funds open.
QString FunderFinderScreen::_unknown_country_text(const ResolvedCountry& Resolved) const {
    QString Text;
    if (Resolved.CountryName.isEmpty()) {
        return tr(
            "Add a country to see open funds. Tallowmere uses the country on your Profile, then the region in "
            "Settings, then this computer's location.");
    }
    if (Resolved.TerritoryCode.isEmpty()) {
        Text =
            tr("No funds are listed for {country}. Use a country name Tallowmere recognises, such as India or "
               "Kenya, on the Profile screen.");
    } else {
        Text = tr("No open funds are listed for {country} right now.");
    }
    return Text.replace(QStringLiteral("{country}"), Resolved.CountryName);
}

QString FunderFinderScreen::_status_sentence(const ResolvedCountry& Resolved) const {
    const qsizetype Count = _rows.size();
    QString Where;
    if (Resolved.Source == SOURCE_PROFILE) {
        Where = tr("from your organisation profile");
    } else if (Resolved.Source == SOURCE_NETWORK) {
        Where = tr("from this computer's location");
    } else {
        // Any source other than the profile or the network is worded as Settings.
        Where = tr("from Settings");
    }
    // One row gives "1 open fund for Kenya, from Settings." and three give "3 open funds for
    // Kenya, from Settings."
    QString Lead =
        Count == 1 ? tr("1 open fund for {country}, {where}.") : tr("{count} open funds for {country}, {where}.");
    Lead.replace(QStringLiteral("{count}"), QString::number(Count))
        .replace(QStringLiteral("{country}"), Resolved.CountryName)
        .replace(QStringLiteral("{where}"), Where);
    QStringList Parts{Lead};
    if (Resolved.IsNetworkUnavailable) {
        Parts.append(tr("This computer's location could not be read, so the region in Settings was used."));
    }
    // While a read is running its progress takes the place of _feed_note, which still tells of the
    // read before.
    if (_is_loading_feed) {
        Parts.append(tr("Looking for more open funds online\u2026"));
    } else if (!_feed_note.isEmpty()) {
        Parts.append(_feed_note);
    }
    if (_is_scraping()) {
        Parts.append(tr("Reading the call page\u2026"));
    }
    if (_created_ids.size() == 1) {
        Parts.append(tr("1 new Call Intake tab was added."));
    } else if (_created_ids.size() > 1) {
        Parts.append(tr("{count} new Call Intake tabs were added.")
                         .replace(QStringLiteral("{count}"), QString::number(_created_ids.size())));
    }
    if (!_read_note.isEmpty()) {
        Parts.append(_read_note);
    }
    return Parts.join(QLatin1Char(' '));
}
