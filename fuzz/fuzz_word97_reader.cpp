// Bytes as an old Word file read from memory: its text, fields stripped, split into items
// with guessed headings. Every refusal is an error of its own; nothing may crash or hang.

#include <glib.h>

#include "services/import/base/import_file_kind.h"
#include "services/import/base/ole_file.h"
#include "services/import/doc/word97_reader.h"
#include "services/import/outline/heading_guess.h"

// libgsf warns on every damaged compound file; the warnings would only slow the run.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_log_set_default_handler([](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const QByteArray Bytes(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));
    try {
        guess_headings(word97_reader::_scan_text(word97_reader::_text_of_bytes(Bytes)));
    } catch (const AppError&) {
        // Not a compound file, no text stream, encrypted or damaged tables.
    }
    // The text as its paragraph and character properties mark it (styles, lists, tables,
    // faces, pictures and boxes), then scanned.
    try {
        const word97_reader::Word97Reading Reading = word97_reader::_reading_of_bytes(Bytes);
        word97_reader::_scan_text(Reading.Text, Reading.Rows);
    } catch (const AppError&) {
    }
    // The piece table and the scanner on the raw bytes as well, past any file structure.
    try {
        word97_reader::_parse_clx(Bytes);
    } catch (const Word97FormatError&) {
    }
    guess_headings(word97_reader::_scan_text(QString::fromLatin1(Bytes)));
    return 0;
}
