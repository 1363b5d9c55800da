// The profile screen's preview as a proposal section, and deleting the profile.
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "screens/ngo_profile/screen.h"
#include "services/profile/ngo_profile_ai.h"
#include "utils/text_utils.h"
#include "widgets/dialogs.h"
#include "widgets/kit/widgets_common.h"

namespace {

constexpr int PREVIEW_WIDTH_PX = 760;
constexpr int PREVIEW_HEIGHT_PX = 640;
constexpr int PREVIEW_MARGIN_PX = 16;
constexpr int PREVIEW_BOTTOM_MARGIN_PX = 12;
constexpr int PREVIEW_DOCUMENT_MARGIN = 28;

}  // namespace

void NGOProfileScreen::_on_preview_clicked() {
    const QString SectionHtml = compose_about_the_organization_html(_profile);

    QDialog Dialog(this);
    Dialog.setObjectName(QStringLiteral("profilePreviewDialog"));
    Dialog.setWindowTitle(QStringLiteral("Preview: About the Organization"));
    Dialog.setModal(true);
    Dialog.resize(PREVIEW_WIDTH_PX, PREVIEW_HEIGHT_PX);
    auto* Layout = new QVBoxLayout(&Dialog);
    Layout->setContentsMargins(PREVIEW_MARGIN_PX, PREVIEW_MARGIN_PX, PREVIEW_MARGIN_PX, PREVIEW_BOTTOM_MARGIN_PX);

    auto* Browser = new QTextBrowser;
    Browser->setAccessibleName(QStringLiteral("Profile preview"));
    Browser->setReadOnly(true);
    Browser->setOpenLinks(false);
    Browser->setOpenExternalLinks(false);
    Browser->document()->setDocumentMargin(PREVIEW_DOCUMENT_MARGIN);
    Browser->setStyleSheet(QStringLiteral("QTextBrowser{background:white; border:1px solid ") + PALETTE["border"] +
                           QStringLiteral("; border-radius:6px;}"));
    Browser->setHtml(SectionHtml);
    Layout->addWidget(Browser);

    auto* ButtonRow = new QHBoxLayout;
    QPushButton* CopyButton = make_button(QStringLiteral("\U0001F4CB Copy formatted"), QStringLiteral("secondary"));
    CopyButton->setToolTip(
        QStringLiteral("Copies with formatting \u2014 paste into Word, Google Docs or the Proposal Maker"));
    QPushButton* CloseButton = make_button(QStringLiteral("Close"), QStringLiteral("primary"));
    ButtonRow->addWidget(CopyButton);
    ButtonRow->addStretch(1);
    ButtonRow->addWidget(CloseButton);
    Layout->addLayout(ButtonRow);

    const auto on_copy = [this, SectionHtml, CopyButton] {
        auto* Mime = new QMimeData;
        Mime->setHtml(SectionHtml);
        Mime->setText(compose_about_the_organization(_profile));
        QApplication::clipboard()->setMimeData(Mime);
        CopyButton->setText(QStringLiteral("\u2714 Copied"));
    };
    connect(CopyButton, &QPushButton::clicked, &Dialog, on_copy);
    connect(CloseButton, &QPushButton::clicked, &Dialog, &QDialog::accept);
    exec_dialog(Dialog);
}

void NGOProfileScreen::_on_delete_profile_clicked() {
    if (trim_unicode(_profile.NGOName).isEmpty()) {
        show_information(this, QStringLiteral("Nothing to Delete"), QStringLiteral("This profile is still empty."));
        return;
    }

    QDialog Dialog(this);
    Dialog.setObjectName(QStringLiteral("profileDeleteDialog"));
    Dialog.setWindowTitle(QStringLiteral("Delete Profile"));
    Dialog.setModal(true);
    auto* Layout = new QVBoxLayout(&Dialog);
    auto* WarningLabel = new QLabel(QStringLiteral("This permanently deletes ALL data for \"") + _profile.NGOName +
                                    QStringLiteral("\" (certificates, team, financials, gallery, everything).\n\n"
                                                   "Type the organization name to confirm: ") +
                                    _profile.NGOName);
    WarningLabel->setTextFormat(Qt::PlainText);
    WarningLabel->setWordWrap(true);
    Layout->addWidget(WarningLabel);
    auto* ConfirmationInput = new QLineEdit;
    ConfirmationInput->setObjectName(QStringLiteral("profileDeleteConfirmation"));
    Layout->addWidget(ConfirmationInput);
    auto* ButtonRow = new QHBoxLayout;
    ButtonRow->addStretch(1);
    QPushButton* CancelButton = make_button(QStringLiteral("\u2716 Cancel"), QStringLiteral("ghost"));
    QPushButton* DeleteButton = make_button(QStringLiteral("\U0001F5D1 Delete Permanently"), QStringLiteral("danger"));
    ButtonRow->addWidget(CancelButton);
    ButtonRow->addWidget(DeleteButton);
    Layout->addLayout(ButtonRow);
    connect(CancelButton, &QPushButton::clicked, &Dialog, &QDialog::reject);
    connect(DeleteButton, &QPushButton::clicked, &Dialog, &QDialog::accept);
    if (exec_dialog(Dialog) != QDialog::Accepted) {
        return;
    }

    bool WasDeleted = false;
    try {
        WasDeleted = _repository.delete_profile(_organization_id, ConfirmationInput->text());
    } catch (const OrganizationNameMismatchError& Error) {
        show_warning(this, QStringLiteral("Name Doesn't Match"), QString::fromUtf8(Error.what()));
        return;
    }
    if (!WasDeleted) {
        return;
    }
    // Text held for the in-place editors belonged to the profile that is gone.
    _drop_held_texts();
    _profile = _repository.get_or_create(_organization_id);
    _refresh();
    show_information(this, QStringLiteral("Deleted"),
                     QStringLiteral("Profile deleted. A fresh empty profile has been created."));
}
