#pragma once

// The reading of a file to import as it crosses from the reading process to the program:
// the request (the file, the profile and call, the choices of the read) one way, and the
// analysed and prepared import, before any document is built from it, the other way. Both
// as JSON, every field as the records hold it in memory.

#include <QStringList>
#include <optional>

#include "screens/proposal_maker/import/import_read_types.h"
#include "utils/json_text.h"

// The kind of the maker's import reading in the reading process.
extern const QString IMPORT_READING;

// What the reading process needs of Request (not its document font or type, which only
// the program's half uses).
JsonValue import_request_to_json(const ImportReadRequest& Request);
ImportReadRequest import_request_from_json(const JsonValue& Data);

// The reading half of a read (read_import_text) as JSON, with the plain reading's
// paragraphs; and back into Result, whose Request is kept as it is.
JsonValue import_text_to_json(const ImportReadResult& Result, const std::optional<QStringList>& Paragraphs);
void import_text_from_json(const JsonValue& Data, ImportReadResult& Result, std::optional<QStringList>& Paragraphs);
