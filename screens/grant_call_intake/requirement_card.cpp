/*
 * Draws one checklist point as a framed card and keeps its look in step with its tick. The
 * constructor builds the fixed parts, adds a box only when the status is unknown, and leaves the
 * look of the verdict to one styling method. Toggling the box runs that same method and then emits
 * the signal. The stored status never changes: the look is worked out from the status and the tick
 * together.
 */
#include "screens/grant_call_intake/requirement_card.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

#include "desktop/look/font_manager.h"
#include "desktop/look/theme.h"
#include "services/eligibility/eligibility_check.h"
#include "services/profile/sdg_mapping.h"
#include "widgets/accessibility.h"
#include "widgets/wrap_flow_layout.h"

const QString CONFIRMED_STATUS_WORD = QStringLiteral("\u2714 Confirmed");
const QString CONFIRMED_REASON = QStringLiteral("Confirmed by you.");
const QString CONFIRM_CHECKBOX_TEXT = QStringLiteral("We meet this");

namespace {

constexpr int CARD_BORDER_PX = 1;
constexpr int CARD_RADIUS_PX = 10;

}  // namespace

// Both reds must stand above CARD_STATES: constants of one file are initialised from top to
// bottom, and the map copies their values.
const QString BRICK_RED = COLORS["status_not_met"];
const QString BRICK_RED_SOFT = COLORS["status_not_met_soft"];
const QMap<QString, RequirementCardState> CARD_STATES = {
    {STATUS_MET, {COLORS["success"], COLORS["success_soft"], QStringLiteral("\u2714 Meets")}},
    {STATUS_NOT_MET, {BRICK_RED, BRICK_RED_SOFT, QStringLiteral("\u2716 Not met")}},
    {STATUS_UNKNOWN, {COLORS["border_strong"], COLORS["surface_sunken"], QStringLiteral("? Check")}},
};

// Only an unknown status takes notice of the tick. Unknown with true gives the met colours and the
// confirmed word, while not met with true stays not met.
RequirementCardState card_state(const QString& Status, bool IsConfirmed) {
    if (Status == STATUS_UNKNOWN && IsConfirmed) {
        RequirementCardState State = CARD_STATES.value(STATUS_MET);
        State.StatusWord = CONFIRMED_STATUS_WORD;
        return State;
    }
    // Without the second argument a missing status would give a default-built state, whose empty
    // colours would leave gaps in the style sheets.
    return CARD_STATES.value(Status, CARD_STATES.value(STATUS_UNKNOWN));
}

RequirementCard::RequirementCard(const QString& Key, const QString& Text, const QString& Category,
                                 const QString& CategoryColor, const QString& CategoryBullet, const QString& Status,
                                 const QString& Reason, bool IsConfirmed, const QStringList& SdgLabels, QWidget* Parent)
    : QFrame(Parent),
      _key(Key),
      _status(Status),
      _reason(Reason),
      _text(Text),
      _content{Key, Text, Category, CategoryColor, CategoryBullet, Status, Reason, IsConfirmed, SdgLabels} {
    // The "#requirementCard" selector in _apply_state matches this name, which keeps the frame's
    // border and background off the labels inside it.
    setObjectName(QStringLiteral("requirementCard"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(16, 14, 16, 14);
    Layout->setSpacing(8);

    // The category, the goal tags and the status chip wrap onto more lines in a narrow card
    // instead of being cut.
    auto* Top = new WrapFlowLayout(nullptr, 0, 6);
    // The bullet gives each category its own mark beside the shared muted colour.
    _category_label = new QLabel(CategoryBullet.isEmpty() ? Category : CategoryBullet + u' ' + Category);
    _category_label->setObjectName(QStringLiteral("RequirementCategory"));
    // Plain text stops the label from reading markup into a category: angle brackets show as
    // typed.
    _category_label->setTextFormat(Qt::PlainText);
    _category_label->setFont(FontManager::create_font(QStringLiteral("small"), true));
    _category_label->setStyleSheet(QStringLiteral("color:") + CategoryColor +
                                   QStringLiteral("; border:none; background:transparent;"));
    Top->addWidget(_category_label);
    const QString TagStyle = QStringLiteral("color:") + COLORS["info"] + QStringLiteral("; background-color:") +
                             COLORS["info_soft"] + QStringLiteral("; border:none; border-radius:9px; padding:1px 7px;");
    for (const QString& Label : SdgLabels) {
        const QString TagText = short_sdg_label(Label);
        // A goal with an empty short label gets no tag, yet it stays in _content and still counts
        // when two cards are compared.
        if (TagText.isEmpty()) {
            continue;
        }
        auto* Tag = new QLabel(TagText);
        Tag->setObjectName(QStringLiteral("RequirementSdgTag"));
        Tag->setTextFormat(Qt::PlainText);
        Tag->setToolTip(Label);
        Tag->setAccessibleName(QStringLiteral("SDG ") + Label);
        Tag->setFont(FontManager::create_font(QStringLiteral("small")));
        Tag->setStyleSheet(TagStyle);
        Top->addWidget(Tag);
    }
    _status_label = new QLabel();
    _status_label->setObjectName(QStringLiteral("RequirementStatus"));
    _status_label->setFont(FontManager::create_font(QStringLiteral("small"), true));
    Top->addWidget(_status_label);
    Layout->addLayout(Top);

    _text_label = new QLabel(Text);
    _text_label->setObjectName(QStringLiteral("RequirementText"));
    _text_label->setWordWrap(true);
    _text_label->setTextFormat(Qt::PlainText);
    _text_label->setStyleSheet(QStringLiteral("color:") + COLORS["text"] +
                               QStringLiteral("; border:none; background:transparent; font-weight:600;"));
    Layout->addWidget(_text_label);

    _reason_label = new QLabel();
    _reason_label->setObjectName(QStringLiteral("RequirementReason"));
    _reason_label->setWordWrap(true);
    _reason_label->setTextFormat(Qt::PlainText);
    _reason_label->setFont(FontManager::create_font(QStringLiteral("small")));
    Layout->addWidget(_reason_label);

    // A null _confirm_checkbox is how the other methods know that this verdict cannot be confirmed
    // by hand.
    if (Status == STATUS_UNKNOWN) {
        _confirm_checkbox = new QCheckBox(CONFIRM_CHECKBOX_TEXT);
        _confirm_checkbox->setObjectName(QStringLiteral("RequirementConfirm"));
        // Said with the requirement it confirms: a checklist holds one per unknown point.
        name_control(_confirm_checkbox, CONFIRM_CHECKBOX_TEXT + QStringLiteral(": ") + _text);
        _confirm_checkbox->setCursor(Qt::PointingHandCursor);
        _confirm_checkbox->setChecked(IsConfirmed);
        // Connected after the initial tick, so building the card emits nothing.
        connect(_confirm_checkbox, &QCheckBox::toggled, this, &RequirementCard::_on_confirm_toggled);
        Layout->addWidget(_confirm_checkbox);
    }
    Layout->addStretch(1);
    // Comes last because it writes to the status and reason labels, which must exist by then.
    _apply_state(IsConfirmed);
}

bool RequirementCard::is_confirmed() const {
    return _confirm_checkbox != nullptr && _confirm_checkbox->isChecked();
}

// _content holds the tick the card was built with, so the copy takes the live one from the box.
// Without a box the value passed to the constructor comes back unchanged.
RequirementCardContent RequirementCard::content() const {
    RequirementCardContent Content = _content;
    if (_confirm_checkbox != nullptr) {
        Content.IsConfirmed = _confirm_checkbox->isChecked();
    }
    return Content;
}

QString RequirementCard::border_color() const {
    return card_state(_status, is_confirmed()).BorderColor;
}

// The box already holds the new state here, so a listener that calls content() or border_color()
// gets the new values.
void RequirementCard::_on_confirm_toggled(bool IsChecked) {
    _apply_state(IsChecked);
    emit ConfirmationToggled(_key, IsChecked);
}

// Can run any number of times: each text and style sheet is written whole, so nothing of the
// earlier look stays behind.
void RequirementCard::_apply_state(bool IsConfirmed) {
    const RequirementCardState State = card_state(_status, IsConfirmed);
    setStyleSheet(QStringLiteral("#requirementCard{background-color:") + COLORS["surface"] +
                  QStringLiteral("; border:") + QString::number(CARD_BORDER_PX) + QStringLiteral("px solid ") +
                  State.BorderColor + QStringLiteral("; border-radius:") + QString::number(CARD_RADIUS_PX) +
                  QStringLiteral("px;}"));
    // The unknown look is recognised by its border colour. A met chip is written in its border
    // colour, an unknown one in the muted text colour.
    const QString ChipText = State.BorderColor == COLORS["border_strong"] ? COLORS["text_muted"] : State.BorderColor;
    _status_label->setText(State.StatusWord);
    _status_label->setStyleSheet(QStringLiteral("color:") + ChipText + QStringLiteral("; background-color:") +
                                 State.ChipBackground +
                                 QStringLiteral("; border:none; border-radius:9px; padding:1px 8px;"));
    // _reason itself is left alone, so unticking the box brings the first reason back.
    const QString ReasonLine = _status == STATUS_UNKNOWN && IsConfirmed ? CONFIRMED_REASON : _reason;
    _reason_label->setText(ReasonLine);
    _reason_label->setStyleSheet(QStringLiteral("color:") + COLORS["text_muted"] +
                                 QStringLiteral("; border:none; background:transparent;"));
    // Start skips the leading mark and space so that the accessible name begins with a word. In "✔
    // Meets" the mark is at 0 and the space at 1, so Start ends at 2 and "Meets" is left. The size
    // test stops the loop if a status word holds nothing but marks.
    qsizetype Start = 0;
    const QString Marks = QStringLiteral("\u2714\u2716? ");
    while (Start < State.StatusWord.size() && Marks.contains(State.StatusWord.at(Start))) {
        ++Start;
    }
    setAccessibleName(State.StatusWord.mid(Start) + QStringLiteral(": ") + _text + QStringLiteral(". ") + ReasonLine);
}
