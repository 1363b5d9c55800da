// Bytes as a grant call document chosen with Import Grant Call Document: read as a Word
// file and as a PDF (a few pages), the way the call form's reader takes them. Every
// refusal is an error of its own; nothing may crash or hang.

#include <QByteArray>
#include <exception>

#include "services/import/doc/document_text_extractor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const QByteArray Bytes(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));
    try {
        document_text_extractor::docx_text_of_bytes(Bytes);
    } catch (const std::exception&) {
        // Not a package, a part past the caps, or XML that does not parse.
    }
    try {
        document_text_extractor::pdf_text_of_bytes(Bytes, 4);
    } catch (const std::exception&) {
        // Damaged, locked or no PDF at all.
    }
    return 0;
}
