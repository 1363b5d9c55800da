#pragma once

#include <QComboBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

class MakerContext;
class MakerSaving;

// The header's grant call and organisation choosers: filled from the stores with their
// signals blocked (so filling never runs a handler), the writer's choice in each, and both
// following the open proposal's grant call and profile, whoever changes them (an opening,
// the fresh read before an AI request or an import, the stores reset). The budget follows a
// choice through the open proposal. GUI thread only.
class Pickers : public QObject {
    Q_OBJECT

public:
    // GrantCallCombo and ProfileCombo are the header's; their signals are connected here.
    Pickers(MakerContext& Document, MakerSaving& Saving, QComboBox* GrantCallCombo, QComboBox* ProfileCombo,
            QObject* Parent);

    void refresh_grant_call_combo(std::optional<qint64> SelectId = std::nullopt, bool DefaultToFirst = false);
    void refresh_ngo_profile_combo(const QString& SelectOrganizationId = QString());

    // The grant call the chooser shows; none on "No grant call linked".
    std::optional<qint64> chosen_grant_call_id() const;

private:
    void _on_grant_call_selected(int Index);
    void _on_ngo_profile_selected(int Index);
    // The open proposal's grant call (none once it is closed) and its profile, shown again
    // with the stores' names; not while the writer's own choice is handled (the chooser
    // shows it), nor once the screen is going away.
    void _show_grant_call();
    void _show_profile();

    MakerContext& _document;
    MakerSaving& _saving;
    // Guarded: while the screen is taken down the choosers may go first.
    QPointer<QComboBox> _grant_call_combo;
    QPointer<QComboBox> _ngo_profile_combo;
    bool _is_choosing = false;
};

// Shared by the header's choosers, whose row 0 is a placeholder without an id.
// The id row Index holds; none on the placeholder.
std::optional<qint64> chooser_row_id(const QComboBox* Combo, int Index);
// A stored item's title, or "Untitled (#<Id>)" when it has none.
QString chooser_item_title(const QString& Title, qint64 Id);
// Selects SelectId's row (the placeholder when it is not listed); without SelectId and with
// DefaultToFirst, the first row after the placeholder when there is one.
void select_chooser_row(QComboBox* Combo, std::optional<qint64> SelectId, bool DefaultToFirst);
