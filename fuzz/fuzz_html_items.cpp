// Bytes as a web page saved as .doc: its headings, paragraphs and tables. A page without
// content or with text repeated past the limit is refused; nothing may crash or hang.

#include "services/import/doc/import_text_readers.h"
#include "utils/app_error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    try {
        import_text_readers::_html_items(QByteArray(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size)));
    } catch (const AppError&) {
    }
    return 0;
}
