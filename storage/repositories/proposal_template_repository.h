#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "models/proposal_template.h"
#include "utils/app_error.h"
#include "utils/json_text.h"

// The installed catalogue cannot be read: missing, unreadable, not UTF-8 (or with a
// byte-order mark) or not JSON. A fault of the installation, not of the user. The error
// that caused it is nested (std::rethrow_if_nested).
class TemplateCatalogueError : public AppError {
public:
    using AppError::AppError;
};

// The catalogue was read but an entry breaks its format: a missing required key, a value
// of the wrong kind, a template number that is no whole number. The message names the key.
class TemplateFormatError : public AppError {
public:
    using AppError::AppError;
};

// resources/templates/proposal_templates.json in the program's resources folder; fixed
// for the process.
const QString& catalogue_path();

// Read-only access to the proposal template catalogue. The file at a path is read and
// parsed at most once per process (the first successful read is kept for good; a failed
// read is tried again next time); records are built anew on every call, so callers may
// change what they get. Every operation but get_by_id of an empty id may throw
// TemplateCatalogueError, and TemplateFormatError for an entry it has to read that breaks
// the format.
class ProposalTemplateRepository {
public:
    // An empty CataloguePath means catalogue_path(). Touches no file.
    explicit ProposalTemplateRepository(const QString& CataloguePath = QString());

    const QString& path() const { return _path; }

    // The date the funder formats were last checked (ISO year-month-day), or "".
    QString checked_on() const;
    QList<TemplateCategory> list_categories() const;
    QList<ProposalTemplate> list_templates() const;
    // The first template whose Id equals TemplateId exactly; nothing for an empty id,
    // without reading the catalogue.
    std::optional<ProposalTemplate> get_by_id(const QString& TemplateId) const;
    // The templates, in catalogue order, of that category (when given), of a funder's
    // format (when asked) and whose name, funder, tip, headings and guidance contain every
    // white-space separated word of Text, case ignored.
    QList<ProposalTemplate> search(const QString& Text = QString(), const QString& CategoryKey = QString(),
                                   bool IsFunderFormatOnly = false) const;

    // One template object of the catalogue as a record.
    static ProposalTemplate to_template(const JsonValue& Entry);

private:
    std::shared_ptr<const JsonValue> raw() const;

    QString _path;
};
