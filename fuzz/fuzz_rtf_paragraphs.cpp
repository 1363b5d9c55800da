// Bytes as an RTF file saved as .doc: its paragraph texts. It never fails.

#include "services/import/doc/import_text_readers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    import_text_readers::_rtf_paragraphs(QByteArray(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size)));
    return 0;
}
