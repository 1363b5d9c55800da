/*
 * Gives the profile's edit dialogs their shared life cycle: opening with the caret in a text
 * field, saving through a check, and telling whether anything was changed. On first show a
 * snapshot of the concrete dialog's values is taken, and later comparisons run against it. Saving
 * first turns half-entered input into real entries, then validates, and accepts only when no
 * message comes back. The card variant puts a scrolling form between a header and a fixed footer,
 * and finishes its layout on show, once the concrete dialog has added its rows.
 */
#include "screens/ngo_profile/dialog_base.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QVBoxLayout>

#include "desktop/look/font_manager.h"
#include "desktop/look/theme.h"
#include "platform/crash_logger.h"
#include "widgets/accessibility.h"
#include "widgets/chip_field.h"
#include "widgets/choice_field.h"
#include "widgets/dialogs.h"
#include "widgets/kit/widgets_common.h"

namespace dialog_base {

const QString CHECK_ENTRIES_TITLE = QStringLiteral("Check your entries");

}  // namespace dialog_base

namespace {

constexpr int MINIMUM_WIDTH = 520;
constexpr int OPENING_WIDTH = 560;
constexpr int OPENING_HEIGHT = 640;
constexpr int FORM_SPACING = 10;

}  // namespace

ProfileEditDialog::ProfileEditDialog(QWidget* Parent) : ChangesGuardedDialog(Parent) {}

// Entries still being typed are committed before validate() runs, so the check and a later
// get_values() see them. A non-empty message keeps the dialog open, and the entries just committed
// stay in their fields.
void ProfileEditDialog::on_save_clicked() {
    for (ChipField* Field : findChildren<ChipField*>()) {
        Field->add_typed_text();
    }
    add_pending_items(this);
    const QString Message = validate();
    if (!Message.isEmpty()) {
        show_warning(this, dialog_base::CHECK_ENTRIES_TITLE, Message);
        return;
    }
    accept();
}

void ProfileEditDialog::make_default(QPushButton* Button) {
    Button->setDefault(true);
}

void ProfileEditDialog::showEvent(QShowEvent* Event) {
    QDialog::showEvent(Event);
    // Only the first show places the caret and takes the snapshot; hiding and showing again keeps
    // the original baseline, so earlier edits still count as changes.
    if (!_shown_values) {
        // The caret starts in the first field, so what is typed at once goes there and not to
        // a button, and Enter does not close a dialog nothing was typed into.
        if (!is_text_entry(focusWidget())) {
            // The focus chain is a ring, so coming back to the dialog itself ends the search.
            // Fields that are hidden, disabled or not reachable by Tab are passed over.
            for (QWidget* Next = nextInFocusChain(); Next != nullptr && Next != this; Next = Next->nextInFocusChain()) {
                if (is_text_entry(Next) && Next->isVisibleTo(this) && Next->isEnabled() &&
                    (Next->focusPolicy() & Qt::TabFocus) != 0) {
                    Next->setFocus(Qt::TabFocusReason);
                    break;
                }
            }
        }
        try {
            _shown_values = get_values();
        } catch (const std::exception& Error) {
            log_exception(QStringLiteral("profile dialog entries"), Error);
            // An empty record still marks the snapshot as taken, so a failed read is not retried
            // on the next show and later values are compared with no pairs at all.
            _shown_values = ProfileValues();
        }
    }
}

// Half-entered input is looked for first, because it counts as a change even where the collected
// values still equal the snapshot.
bool ProfileEditDialog::has_unsaved_changes() const {
    for (const ChipField* Field : findChildren<ChipField*>()) {
        if (!Field->typed_text().isEmpty()) {
            return true;
        }
    }
    if (has_pending_items(this)) {
        return true;
    }
    if (!_shown_values) {
        return false;
    }
    try {
        // Values are compared, not edits: changing "A" to "B" and back to "A" leaves nothing
        // unsaved.
        return get_values().pairs() != _shown_values->pairs();
    } catch (const std::exception& Error) {
        log_exception(QStringLiteral("profile dialog entries"), Error);
        // Values that can't be read count as changed, so possible edits are not passed off as
        // nothing to lose.
        return true;
    }
}

BaseCardDialog::BaseCardDialog(const QString& Title, const QString& UsedInText, QWidget* Parent)
    : ProfileEditDialog(Parent) {
    setWindowTitle(Title);
    setMinimumWidth(MINIMUM_WIDTH);
    resize(OPENING_WIDTH, OPENING_HEIGHT);
    auto* RootLayout = new QVBoxLayout(this);

    auto* Header = new QLabel(Title);
    Header->setObjectName(QStringLiteral("DialogHeader"));
    Header->setStyleSheet(QStringLiteral("font-size:%1px; font-weight:600;").arg(FONTS["medium"]));
    RootLayout->addWidget(Header);

    _scroll_area = new QScrollArea;
    _scroll_area->setWidgetResizable(true);
    _scroll_area->setFrameShape(QFrame::NoFrame);
    _scroll_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _form_host = new QWidget;
    _form_host->setObjectName(QStringLiteral("CardForm"));
    _form_layout = new QVBoxLayout(_form_host);
    _form_layout->setSpacing(FORM_SPACING);
    _scroll_area->setWidget(_form_host);
    // The stretch factor gives spare height to the form, so the footer keeps its place while long
    // forms scroll.
    RootLayout->addWidget(_scroll_area, 1);

    if (!UsedInText.isEmpty()) {
        auto* UsedIn = new QLabel(QStringLiteral("\u2728 used in: ") + UsedInText);
        UsedIn->setObjectName(QStringLiteral("UsedInLabel"));
        UsedIn->setWordWrap(true);
        UsedIn->setStyleSheet(
            QStringLiteral("color:%1; font-size:%2px; margin-top:6px;").arg(COLORS["accent_alt"]).arg(FONTS["small"]));
        RootLayout->addWidget(UsedIn);
    }

    auto* Footer = new QHBoxLayout;
    Footer->addStretch(1);
    _cancel_button = make_button(QStringLiteral("\u2716 Cancel"), QStringLiteral("ghost"));
    _cancel_button->setObjectName(QStringLiteral("CardCancelButton"));
    _save_button = make_button(QStringLiteral("\U0001F4BE Save"), QStringLiteral("primary"));
    _save_button->setObjectName(QStringLiteral("CardSaveButton"));
    Footer->addWidget(_cancel_button);
    Footer->addWidget(_save_button);
    make_default(_save_button);
    connect(_cancel_button, &QPushButton::clicked, this, &QDialog::reject);
    connect(_save_button, &QPushButton::clicked, this, &BaseCardDialog::on_save_clicked);
    RootLayout->addLayout(Footer);
}

void BaseCardDialog::showEvent(QShowEvent* Event) {
    // Spare height stays below the rows, which the concrete dialog has added by now.
    if (!_has_form_end) {
        _form_layout->addStretch(1);
        _has_form_end = true;
        // The rows joined the focus chain after the footer built before them: Tab reads the
        // form first, then Cancel and Save.
        keep_last_in_tab_order(this, {_cancel_button, _save_button});
    }
    // With the horizontal scroll bar off, a form wider than its viewport would be cut off. A form
    // needing 600 px beside a 16 px bar makes this minimum 616, to which the window's layout adds
    // its margins.
    _scroll_area->setMinimumWidth(_form_host->minimumSizeHint().width() +
                                  _scroll_area->verticalScrollBar()->sizeHint().width());
    // The explicit minimum width keeps the layout from widening the window by itself.
    setMinimumWidth(qMax(minimumWidth(), layout()->minimumSize().width()));
    if (width() < minimumWidth()) {
        resize(minimumWidth(), height());
    }
    // Runs last because the base class walks the tab order settled above to find the first field.
    ProfileEditDialog::showEvent(Event);
}

const QMap<QString, QString>& dialog_base::OPTION_LABELS() {
    static const QMap<QString, QString> Labels = {
        {QStringLiteral("- "), QStringLiteral("-  dash")},
        {QStringLiteral("\u2022 "), QStringLiteral("\u2022  bullet")},
        {QStringLiteral("1. "), QStringLiteral("1.  numbered")},
    };
    return Labels;
}

// The container takes ownership of the widget through its layout; a caller keeps its own pointer
// to the widget to read the value later.
QWidget* dialog_base::_labeled(const QString& LabelText, QWidget* Widget) {
    auto* Container = new QWidget;
    auto* Layout = new QVBoxLayout(Container);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(2);
    auto* Caption = new QLabel(LabelText);
    Caption->setStyleSheet(QStringLiteral("color:%1; font-size:%2px;").arg(PALETTE["muted"]).arg(FONTS["small"]));
    Layout->addWidget(Caption);
    Layout->addWidget(Widget);
    label_field(Caption, Widget);
    return Container;
}

ChoiceField* dialog_base::_choice(const QStringList& Options, const QString& Current) {
    return make_choice_field(Options, Current, OPTION_LABELS());
}
