#pragma once

#include <QDialog>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "models/ngo_profile.h"
#include "models/ngo_profile_values.h"
#include "services/profile/certificate_rule.h"
#include "widgets/changes_dialog.h"

class ChoiceField;
class QPushButton;
class QScrollArea;
class QShowEvent;
class QVBoxLayout;
class QWidget;

// The frame and save flow of the organisation profile's edit dialogs. A dialog is built
// from a profile, never writes to it and, once accepted, hands back the new values of the
// fields it edits; the profile screen applies them and saves the profile once. Boxes and
// pickers open through the injectable functions of widgets/dialogs. GUI thread only.

// A modal profile editor: Save first adds the text left typed in its chip fields, then asks
// validate() and either shows its message in a warning box titled "Check your entries" (the
// dialog stays open as the user left it) or accepts. Enter in a line field presses Save
// (the default button), except in a field that adds an item; Escape, Cancel and closing the
// window close the dialog, after asking when the entries differ from those it was shown with.
class ProfileEditDialog : public ChangesGuardedDialog {
    Q_OBJECT

public:
    explicit ProfileEditDialog(QWidget* Parent = nullptr);

    // None or an empty text: the entries may be saved. The default accepts anything.
    virtual QString validate() const { return QString(); }
    // The new values, asked for only after the dialog was accepted.
    virtual ProfileValues get_values() const = 0;

protected:
    void on_save_clicked();
    // Makes Button the one that Enter presses.
    static void make_default(QPushButton* Button);
    void showEvent(QShowEvent* Event) override;
    // Whether something was typed since the dialog was first shown.
    bool has_unsaved_changes() const override;

private:
    std::optional<ProfileValues> _shown_values;
};

// Builds a dialog for a profile, owned by the caller: how the profile screen opens a card's
// dialog.
using ProfileDialogFactory = std::function<std::unique_ptr<ProfileEditDialog>(const NGOProfile&, QWidget*)>;

template <class Dialog>
ProfileDialogFactory profile_dialog_factory() {
    return [](const NGOProfile& Profile, QWidget* Parent) -> std::unique_ptr<ProfileEditDialog> {
        return std::make_unique<Dialog>(Profile, Parent);
    };
}

// The card dialogs' frame, top to bottom: the title as a bold header line, a frameless
// scrolling form (form_layout(), object name "CardForm"), the "✨ used in: …" line when
// UsedInText is not empty, and Cancel ("CardCancelButton") and Save ("CardSaveButton") at the
// right. 520 px wide at least, opening at 560 × 640.
class BaseCardDialog : public ProfileEditDialog {
    Q_OBJECT

public:
    BaseCardDialog(const QString& Title, const QString& UsedInText, QWidget* Parent = nullptr);

protected:
    // The layout the concrete dialog adds its rows to.
    QVBoxLayout* form_layout() const { return _form_layout; }

    // The form never scrolls sideways: the dialog opens at least as wide as its widest row.
    void showEvent(QShowEvent* Event) override;

private:
    QScrollArea* _scroll_area = nullptr;
    QWidget* _form_host = nullptr;
    QVBoxLayout* _form_layout = nullptr;
    QPushButton* _cancel_button = nullptr;
    QPushButton* _save_button = nullptr;
    bool _has_form_end = false;
};

namespace dialog_base {

// Days ahead within which a certificate's expiry counts as close: the certificate rule's.
inline constexpr int EXPIRY_WARNING_DAYS = EXPIRING_SOON_DAYS;
inline const QString IMAGE_FILE_FILTER = QStringLiteral("Images (*.png *.jpg *.jpeg)");
inline const QString DOCUMENT_FILE_FILTER = QStringLiteral("Documents (*.pdf *.docx *.doc *.jpg *.png)");
// Title of the box that shows a dialog's complaint.
extern const QString CHECK_ENTRIES_TITLE;
// The question Escape asks when something was typed.
inline const QString DISCARD_TITLE = DISCARD_CHANGES_TITLE;
inline const QString DISCARD_TEXT = DISCARD_CHANGES_TEXT;

// Display texts of option values: the list markers read as their names.
const QMap<QString, QString>& OPTION_LABELS();

// Whether Profile's organisation works in India: its stated country, else the region's. The
// fields of India's own registries and banks (IFSC, the FCRA account, the Darpan ID) are
// offered and asked for only then.
bool is_indian_organisation(const NGOProfile& Profile);

// The English plural of a noun as the profile names its things: "village" "villages",
// "Locality" "Localities", "success story" "success stories"; "staff" stays.
QString plural_of(const QString& Noun);
// "1 village", "3 villages": Count and the noun, plural unless Count is one.
QString count_of(qsizetype Count, const QString& Noun);
// "a formal reader", "an institutional donor": the phrase after its indefinite article.
QString with_indefinite_article(const QString& Phrase);

// A new parentless container with the caption (small, muted) above Widget.
QWidget* _labeled(const QString& LabelText, QWidget* Widget);
// A one-of-N field over Options with Current selected (the first option when Current is
// none of them), labelled through OPTION_LABELS.
ChoiceField* _choice(const QStringList& Options, const QString& Current);

}  // namespace dialog_base
