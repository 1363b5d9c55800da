/*
 * Checks how raw page bytes become readable text and a list of links. Tables of small HTML bodies
 * go through _html_text, which leaves out page chrome, prefers the main content when there is
 * enough of it and tidies the lines. Links are gathered separately by _links and keep what the
 * text leaves out. The last tests call clean_text and _drop_repeated_lines on plain strings.
 */
#include <gtest/gtest.h>

#include "services/funders/fund_scrape.h"

namespace {

QString page_text(const QByteArray& Html) {
    return fund_scrape::_html_text(Html);
}

struct PageCase {
    const char* Name;
    QByteArray Html;
    QString Text;
};

TEST(FundPageReader, VisibleTextWithoutChrome) {
    // Some results are easy to misjudge: hidden='false' still hides, because the presence of the
    // attribute is enough, while aria-hidden needs the value true in any case. Of a repeated short
    // line not even the first copy is kept.
    const QList<PageCase> Cases = {
        {"paragraphs are separated by one blank line", "<p>A</p><p>B</p>", "A\n\nB"},
        {"a br and a self-closing br each break a line", "x<br>y<br/>z", "x\ny\nz"},
        {"chrome elements are left out with all they hold",
         "<nav>N<a href='/x'>L</a></nav><header>H</header><footer>F</footer><aside>A</aside><form>Fo</form>"
         "<button>B</button><select><option>S</select><dialog>D</dialog><script>var s=1;</script>"
         "<style>p{}</style><svg><text>V</text></svg><iframe>I</iframe><noscript>Q</noscript>"
         "<template>T</template><p>kept</p>",
         "kept"},
        {"hidden, aria-hidden and chrome roles are chrome",
         "<div hidden='false'>h</div><div aria-hidden='TRUE'>a</div><div role='navigation'>r</div><p>kept</p>", "kept"},
        {"two roles, a padded role or aria-hidden false are not chrome",
         "<div role='navigation search'>one</div><div role=' menu'>two</div><div aria-hidden='false'>three</div>",
         "one\n\ntwo\n\nthree"},
        {"an inner end tag does not end the skipping", "<div hidden><div>x</div>y</div>z", "z"},
        {"a header inside an article is chrome", "<article><header>Site</header><p>Body</p></article>", "Body"},
        {"named references of the whole HTML list are read", "<p>a&nbsp;b &hellip; &apos;c&apos; &NotEqual;</p>",
         "a b \u2026 'c' \u2260"},
        {"references without a semicolon stay as written", "<p>?a=1&lang=en</p>", "?a=1&lang=en"},
        {"a body without tags is its text", "plain   text\n\n\n\nnext", "plain text\n\nnext"},
        {"a repeated short line is dropped every time", "<p>Menu</p><p>Call text</p><p>Menu</p><p>Menu</p>",
         "Call text"},
        {"a template placeholder line is dropped, two placeholders stay", "<p>{{ title }}</p><p>{{a}} and {{b}}</p>",
         "{{a}} and {{b}}"},
        {"invalid bytes become replacement characters", "<p>caf\xe9</p>", "caf\uFFFD"},
    };
    for (const PageCase& Case : Cases) {
        EXPECT_EQ(page_text(Case.Html), Case.Text) << Case.Name;
    }
}

TEST(FundPageReader, MainContentWinsFromTwoHundredCharacters) {
    const QByteArray Short(199, 'c');
    const QByteArray Long(200, 'c');
    const QByteArray Page =
        "<!DOCTYPE html><html lang='en'><head><title>Site title</title></head>"
        "<body><p>Intro</p><main>%1</main></body></html>";
    // With 199 characters the whole visible page is returned, title first; one character more and
    // main stands alone. Page is copied each time because replace changes the array it is called
    // on.
    EXPECT_EQ(page_text(QByteArray(Page).replace("%1", Short)), "Site title\nIntro\n" + QString::fromLatin1(Short));
    EXPECT_EQ(page_text(QByteArray(Page).replace("%1", Long)), QString::fromLatin1(Long));
    // A main element that starts inside chrome is not content; main and article both are.
    const QByteArray Split = "<header><main>" + Long + "</main></header><main>" + QByteArray(100, 'm') +
                             "</main><p>out</p><article>" + QByteArray(100, 'a') + "</article>";
    // Neither part reaches 200 alone, but 100 + 100 does, so the threshold applies to the sum. The
    // parts are joined without a separator.
    EXPECT_EQ(page_text(Split), QString(100, u'm') + QString(100, u'a'));
}

TEST(FundPageReader, LinksKeepTheirTextAsDeliveredAlsoInsideChrome) {
    const QByteArray Page =
        "<nav><a href='/apply'>Apply <b>now</b> </a></nav>"
        "<a>no href</a><a href=''>empty</a>"
        "<p><a href='/second'>two</a></p>"
        "<a href='https://x.org/open'>never closed";
    // The trailing space of the first link stays, and its text runs on through the inner tag.
    // Anchors without an address, with an empty one or without an end tag give no entry.
    const QList<QPair<QString, QString>> Expected = {
        {"/apply", "Apply now "},
        {"/second", "two"},
    };
    EXPECT_EQ(fund_scrape::_links(Page), Expected);
    EXPECT_EQ(page_text(Page).contains(u"Apply"), false);
}

TEST(FundPageReader, CleanText) {
    // Carriage returns, the vertical tab and U+2028 all count as line breaks, and a non-breaking
    // space collapses like a blank. Zero-width characters are no spaces and stay.
    const QList<QPair<QString, QString>> Cases = {
        {QString(), ""},
        {"\n\n  a\t\u00a0 b  \n\n\n\nc\n\n", "a b\n\nc"},
        {"one\r\ntwo\rthree\u2028four\u000bfive", "one\ntwo\nthree\nfour\nfive"},
        {"zero\u200bwidth \ufeffkept", "zero\u200bwidth \ufeffkept"},
    };
    for (const auto& [Text, Cleaned] : Cases) {
        EXPECT_EQ(clean_text(Text), Cleaned) << Text.toStdString();
    }
}

TEST(FundPageReader, LongLinesMayRepeat) {
    // At 61 characters both copies stay, unlike the short "Menu" lines above.
    const QString Line61(61, u'x');
    EXPECT_EQ(fund_scrape::_drop_repeated_lines(Line61 + "\n" + Line61), Line61 + "\n" + Line61);
}

}  // namespace
