/*
 * Turns a reset plan into one sentence and shows it in a modal dialog that asks for a typed
 * confirm word. Each edit of the input runs _is_confirmed, which decides whether the delete button
 * is enabled, and the click handler runs the same check again before it accepts. The dialog
 * deletes nothing itself: its caller gets only the accepted or rejected result.
 */
#include "screens/funder_finder/reset_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "desktop/look/font_manager.h"
#include "desktop/look/theme.h"
#include "utils/text_utils.h"
#include "widgets/kit/widgets_common.h"

// Only the input is case-folded before the comparison, so this value has to be lower case: with a
// capital in it, no input could match.
const QString CONFIRM_WORD = QStringLiteral("reset");

namespace reset_dialog {

// The chosen form is copied before the replacement, so the caller's strings stay as they were.
// Zero takes the plural form: a count of 0 gives "0 saved fund pages", a count of 1 gives "1 saved
// fund page".
QString _plural(int Count, const QString& One, const QString& Many) {
    QString Phrase = Count == 1 ? One : Many;
    return Phrase.replace(QStringLiteral("{count}"), QString::number(Count));
}

}  // namespace reset_dialog

// Counts of zero are written out too. With 1 proposal, no drafts and 3 pages it reads: "This
// deletes 1 proposal, with its versions and budget, 0 draft calls the Funders screen added and 3
// saved fund pages."
QString describe_plan(const ResetPlan& Plan) {
    const QString Proposals = reset_dialog::_plural(
        Plan.ProposalCount, StartFreshDialog::tr("{count} proposal, with its versions and budget"),
        StartFreshDialog::tr("{count} proposals, with their versions and budgets"));
    const QString Drafts = reset_dialog::_plural(static_cast<int>(Plan.DraftCallIds.size()),
                                                 StartFreshDialog::tr("{count} draft call the Funders screen added"),
                                                 StartFreshDialog::tr("{count} draft calls the Funders screen added"));
    const QString Pages = reset_dialog::_plural(Plan.SavedFileCount, StartFreshDialog::tr("{count} saved fund page"),
                                                StartFreshDialog::tr("{count} saved fund pages"));
    return QStringLiteral("This deletes ") + Proposals + QStringLiteral(", ") + Drafts + QStringLiteral(" and ") +
           Pages + QStringLiteral(".");
}

namespace {

QLabel* plain_label(const QString& Text, const QString& ColorToken, QWidget* Parent) {
    auto* Label = new QLabel(Text, Parent);
    // Typed and stored names reach these texts: never read as markup.
    Label->setTextFormat(Qt::PlainText);
    // The colour is looked up once, when the label is made, so a later change in COLORS does not
    // reach an existing label.
    Label->setStyleSheet(QStringLiteral("color:") + COLORS[ColorToken] + QStringLiteral(";"));
    return Label;
}

}  // namespace

StartFreshDialog::StartFreshDialog(const ResetPlan& Plan, QWidget* Parent) : QDialog(Parent) {
    setWindowTitle(tr("Start fresh"));
    setModal(true);
    setMinimumWidth(440);
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(20, 20, 20, 16);
    Layout->setSpacing(12);

    QLabel* Heading = plain_label(tr("Delete proposals and Funders data?"), QStringLiteral("text"), this);
    Heading->setFont(FontManager::create_font(QStringLiteral("medium"), true));
    Heading->setWordWrap(true);
    Layout->addWidget(Heading);

    QLabel* What = plain_label(describe_plan(Plan), QStringLiteral("text"), this);
    What->setObjectName(QStringLiteral("StartFreshWhat"));
    What->setWordWrap(true);
    Layout->addWidget(What);

    QLabel* Kept = plain_label(tr("Calls you typed or saved, your organisation profile and Settings are kept. A backup "
                                  "of the database is saved first."),
                               QStringLiteral("text_muted"), this);
    Kept->setWordWrap(true);
    Layout->addWidget(Kept);

    // The word is filled in after translation, so a translated prompt must keep the {word}
    // placeholder. The word itself is not translated and stays equal to what _is_confirmed
    // compares with.
    QLabel* Prompt = plain_label(tr("Type \"{word}\" to confirm.").replace(QStringLiteral("{word}"), CONFIRM_WORD),
                                 QStringLiteral("text"), this);
    Layout->addWidget(Prompt);

    _confirm_input = new QLineEdit(this);
    _confirm_input->setObjectName(QStringLiteral("StartFreshConfirm"));
    _confirm_input->setAccessibleName(QStringLiteral("Type reset to confirm"));
    _confirm_input->setPlaceholderText(CONFIRM_WORD);
    Prompt->setBuddy(_confirm_input);
    Layout->addWidget(_confirm_input);

    auto* Buttons = new QHBoxLayout();
    Buttons->setSpacing(8);
    Buttons->addStretch(1);
    _cancel_button = make_button(tr("Cancel"), QStringLiteral("ghost"));
    _cancel_button->setParent(this);
    _cancel_button->setObjectName(QStringLiteral("StartFreshCancel"));
    // Return in the input presses the dialog's default button, so making Cancel the default turns
    // a hasty Return into a rejection.
    _cancel_button->setDefault(true);
    _cancel_button->setAutoDefault(true);
    connect(_cancel_button, &QPushButton::clicked, this, &QDialog::reject);
    _delete_button = make_button(tr("Delete and start fresh"), QStringLiteral("danger"));
    _delete_button->setParent(this);
    _delete_button->setObjectName(QStringLiteral("StartFreshDelete"));
    _delete_button->setDefault(false);
    // Push buttons in a QDialog are auto-default unless told otherwise, and would become the
    // default on gaining focus. With this off, Return still goes to Cancel while Delete has the
    // focus.
    _delete_button->setAutoDefault(false);
    _delete_button->setEnabled(false);
    connect(_delete_button, &QPushButton::clicked, this, &StartFreshDialog::_on_delete_clicked);
    Buttons->addWidget(_cancel_button);
    Buttons->addWidget(_delete_button);
    Layout->addLayout(Buttons);

    // Connected once _delete_button exists, because the slot uses that pointer without a null
    // check.
    connect(_confirm_input, &QLineEdit::textChanged, this, &StartFreshDialog::_on_text_changed);
    _confirm_input->setFocus(Qt::OtherFocusReason);
}

// Surrounding space and letter case do not matter, so " RESET " confirms, while "resets" or an
// empty input does not.
bool StartFreshDialog::_is_confirmed() const {
    return fold_case(trim_unicode(_confirm_input->text())) == CONFIRM_WORD;
}

void StartFreshDialog::_on_text_changed(const QString& Text) {
    Q_UNUSED(Text);
    _delete_button->setEnabled(_is_confirmed());
}

void StartFreshDialog::_on_delete_clicked() {
    if (_is_confirmed()) {
        accept();
    }
}
