// PDF bytes into the layout reader, then every page's tables. A file that cannot be read
// ends in PdfLayoutError; anything else escaping, a crash or a hang is a finding.
#include <QByteArray>
#include <cstddef>
#include <cstdint>

#include "services/import/pdf_layout/pdf_layout_reader.h"
#include "services/import/pdf_layout/table_detection.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const QByteArray Bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));
    try {
        const PdfLayoutResult Result = read_pdf_layout_from_bytes(Bytes);
        for (const PdfPageLayout& Page : Result.Pages) {
            detect_tables(Page);
        }
    } catch (const PdfLayoutError&) {
    }
    return 0;
}
