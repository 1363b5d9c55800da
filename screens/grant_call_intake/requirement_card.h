#pragma once

#include <QFrame>
#include <QMap>
#include <QString>
#include <QStringList>

class QCheckBox;
class QLabel;

// The look of a card for one verdict: border colour, status chip background and status word.
struct RequirementCardState {
    QString BorderColor;
    QString ChipBackground;
    QString StatusWord;

    bool operator==(const RequirementCardState&) const = default;
};

extern const QString CONFIRMED_STATUS_WORD;
extern const QString CONFIRMED_REASON;
extern const QString CONFIRM_CHECKBOX_TEXT;

// The not-met colours, read from the colour tokens when the program loads.
extern const QString BRICK_RED;
extern const QString BRICK_RED_SOFT;
// Status value to its look: met, not met and unknown.
extern const QMap<QString, RequirementCardState> CARD_STATES;

// Everything a card is built from, with its tick as it stands: two cards of equal content
// look and behave alike.
struct RequirementCardContent {
    QString Key;
    QString Text;
    QString Category;
    QString CategoryColor;
    QString CategoryBullet;
    QString Status;
    QString Reason;
    bool IsConfirmed = false;
    QStringList SdgLabels;

    bool operator==(const RequirementCardContent&) const = default;
};

// The look of a card: a ticked unknown point looks met with the word "✔ Confirmed"; a status
// without an entry looks unknown.
RequirementCardState card_state(const QString& Status, bool IsConfirmed);

// One point of a grant call's requirements checklist with its verdict: category, goal tags
// and status chip on top, then the text and the reason. A point nothing stored answers
// carries "We meet this"; ticking it shows the point as met and tells the checklist. Its
// parts are named "RequirementCategory", "RequirementSdgTag" (each goal tag, in order),
// "RequirementStatus", "RequirementText", "RequirementReason" and "RequirementConfirm".
class RequirementCard : public QFrame {
    Q_OBJECT

public:
    RequirementCard(const QString& Key, const QString& Text, const QString& Category, const QString& CategoryColor,
                    const QString& CategoryBullet, const QString& Status, const QString& Reason,
                    bool IsConfirmed = false, const QStringList& SdgLabels = {}, QWidget* Parent = nullptr);

    QString key() const { return _key; }
    QString status() const { return _status; }
    // False without a box.
    bool is_confirmed() const;
    QString border_color() const;
    // What the card was built from; the tick is the box's, when it has one.
    RequirementCardContent content() const;

signals:
    // Only when the person ticks or unticks the box, after the card has redrawn.
    void ConfirmationToggled(const QString& Key, bool IsConfirmed);

private:
    void _on_confirm_toggled(bool IsChecked);
    void _apply_state(bool IsConfirmed);

    QString _key;
    QString _status;
    QString _reason;
    QString _text;
    RequirementCardContent _content;
    QLabel* _category_label = nullptr;
    QLabel* _status_label = nullptr;
    QLabel* _text_label = nullptr;
    QLabel* _reason_label = nullptr;
    QCheckBox* _confirm_checkbox = nullptr;
};
