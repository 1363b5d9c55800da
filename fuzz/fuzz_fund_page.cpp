// Bytes as a fetched web page: its text and links, then the call fields of that text and of
// the bytes read as text themselves. Nothing may crash, leak past the sanitizers or hang.

#include <cstddef>
#include <cstdint>

#include "services/funders/fund_call_text.h"
#include "services/funders/fund_page_error.h"
#include "services/funders/fund_page_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const QByteArray Body(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));
    QString Text;
    try {
        Text = fund_scrape::_html_text(Body);
    } catch (const FundPageError&) {
        // A page the tokenizer gives up on is a reported failure, not a fault.
    }
    for (const auto& [Href, LinkText] : fund_scrape::_links(Body)) {
        parse_call_text(LinkText + u'\n' + Href);
    }
    parse_call_text(Text);
    parse_call_text(QString::fromUtf8(Body));
    return 0;
}
