#pragma once

// Records the proposal maker's tests store before they build the screen, and a log of the
// message boxes a screen shows (each answered OK at once).

#include <QDialog>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <memory>

#include "models/grant_call.h"
#include "models/ngo_profile.h"
#include "models/proposal.h"
#include "platform/config.h"
#include "storage/repositories/grant_call_repository.h"
#include "storage/repositories/ngo_profile_repository.h"
#include "storage/repositories/proposal_repository.h"
#include "utils/sqlite_db.h"
#include "widgets/dialogs.h"

inline QString maker_db_path() {
    return AppConfig::load().db_path.value();
}

// A proposal with a title, a one-paragraph body ("<Title> body") and its organisation.
inline Proposal proposal_titled(const QString& Title, const QString& OrganizationId = DEFAULT_ORGANIZATION_ID) {
    Proposal Record;
    Record.Title = Title;
    Record.OrganizationId = OrganizationId;
    Record.ContentHtml = QStringLiteral("<p>") + Title + QStringLiteral(" body</p>");
    return Record;
}

// Stores Record with the update time Stamp, so the order of the lists is certain.
inline qint64 store_proposal(const Proposal& Record, const QString& Stamp = QStringLiteral("2026-12-01T09:00:00")) {
    const qint64 Id = ProposalRepository().save(Record);
    SqliteConnection(maker_db_path())
        .execute(QStringLiteral("UPDATE proposals SET UpdatedAt=? WHERE Id=?"), {Stamp, Id});
    return Id;
}

inline qint64 store_grant_call(const QString& Title, const QString& DonorName = QString(),
                               const QString& Stamp = QStringLiteral("2026-12-01T09:00:00"),
                               const QString& OrganizationId = DEFAULT_ORGANIZATION_ID) {
    GrantCall Call;
    Call.Title = Title;
    Call.DonorName = DonorName;
    Call.OrganizationId = OrganizationId;
    const qint64 Id = GrantCallRepository().save(Call);
    SqliteConnection(maker_db_path())
        .execute(QStringLiteral("UPDATE grant_calls SET UpdatedAt=? WHERE Id=?"), {Stamp, Id});
    return Id;
}

inline void store_profile(const QString& OrganizationId, const QString& Name) {
    NGOProfile Profile;
    Profile.OrganizationId = OrganizationId;
    Profile.NGOName = Name;
    NGOProfileRepository().save(Profile);
}

// While it lives, every message box is answered OK and written down as "Title: text".
class MessageBoxLog {
public:
    MessageBoxLog()
        : _handlers(std::make_unique<ScopedDialogHandlers>(DialogHandlers{.Exec = [this](QDialog& Dialog) {
              if (auto* Box = qobject_cast<QMessageBox*>(&Dialog)) {
                  Boxes.append(Box->windowTitle() + QStringLiteral(": ") + Box->text());
              }
              return int(QMessageBox::Ok);
          }})) {}

    QStringList Boxes;

private:
    std::unique_ptr<ScopedDialogHandlers> _handlers;
};
