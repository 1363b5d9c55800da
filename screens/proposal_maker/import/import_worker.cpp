#include "screens/proposal_maker/import/import_worker.h"

#include <exception>

#include "services/import/proposal_import_records.h"

OrgContext ImportContext::org_context() const {
    OrgContext Context;
    Context.NgoProfile = &Profile;
    Context.GrantCall = Call ? &*Call : nullptr;
    return Context;
}

std::shared_ptr<const ImportContext> make_import_context(const NGOProfile& Profile,
                                                         const std::optional<GrantCall>& Call,
                                                         std::optional<qint64> GrantCallId) {
    auto Made = std::make_shared<ImportContext>();
    Made->Profile = Profile;
    Made->Call = Call;
    Made->GrantCallId = GrantCallId;
    Made->Outline = build_org_outline(Made->org_context());
    return Made;
}

QString unexpected_import_error_text(const QString& ErrorText) {
    return QStringLiteral("That file could not be imported (") + ErrorText +
           QStringLiteral(").\n\nOpen it in Word and re-save it as .docx, or export it as a PDF, then try again.");
}

std::shared_ptr<ImportReadResult> read_and_prepare_import(const ImportReadRequest& /*Request*/) {
    throw ProposalImportError(QStringLiteral("Importing a proposal is not available yet."));
}

ProposalImportWorker::ProposalImportWorker(ImportReadRequest Request, QObject* parent)
    : QThread(parent), _request(std::move(Request)) {}

void ProposalImportWorker::run() {
    try {
        std::shared_ptr<ImportReadResult> Result = read_and_prepare_import(_request);
        emit Ready(std::move(Result));
    } catch (const ProposalImportError& Error) {
        emit Failed(Error.message());
    } catch (const std::exception& Error) {
        emit Failed(unexpected_import_error_text(QString::fromUtf8(Error.what())));
    } catch (...) {
        emit Failed(unexpected_import_error_text(QString()));
    }
}
