#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

// The visible call text and the links of one web page. The reader is fed the page through
// an HTML tokenizer (libxml2's HTML parser in SAX mode, without network access or entity
// expansion) and collects text outside scripts, styles and the site's chrome (navigation,
// header, footer, side bars, forms, buttons, dialogs, hidden elements). When the page marks
// its content with main or article elements holding enough text, only that content is the
// page's text.
//
// A reader serves one body: feed() it once, close() it, then ask text(); or feed() and read
// Links. Derived readers override the three event handlers and call the base ones from
// theirs. Not shared between threads; each page gets its own reader.
class PageReader {
public:
    // An element whose start pushed an entry: its name and depth (how many elements of
    // that name were open once it started).
    using OpenElement = QPair<QString, int>;

    PageReader();
    virtual ~PageReader();
    PageReader(const PageReader&) = delete;
    PageReader& operator=(const PageReader&) = delete;

    // Feeds the whole page, decoded text. False when the tokenizer failed.
    bool feed(const QString& Page);
    // Ends the input: text still pending in the tokenizer arrives now. False when the
    // tokenizer failed.
    bool close();

    // The tokenizer's events. Tag names come as written; attribute values are absent when
    // an attribute has no value.
    virtual void handle_starttag(const QString& Tag, const QList<QPair<QString, std::optional<QString>>>& Attrs);
    virtual void handle_endtag(const QString& Tag);
    virtual void handle_data(const QString& Data);

    // The page's call text, cleaned, with repeated short lines and template placeholders
    // dropped. Call once, after close().
    QString text() const;

    // Every link read, as (href as written, link text as delivered), in the order their a
    // elements close; links inside skipped chrome are listed too.
    QList<QPair<QString, QString>> Links;

    static const QStringList ALWAYS_SKIPPED;
    static const QStringList CHROME;
    static const QStringList CHROME_ROLES;
    static const QStringList CONTENT;
    static const QStringList VOID_ELEMENTS;
    static const QStringList BREAKS;

    // The tokenizer's state, opaque outside the reader's own source.
    struct Tokenizer;

protected:
    QHash<QString, int> _open_counts;
    QList<OpenElement> _skip_stack;     // text is taken only while this is empty
    QList<OpenElement> _content_stack;  // open main or article elements outside chrome
    QString _parts;                     // every text piece and line break, in order
    QString _content_parts;             // the pieces added while inside content
    QString _href;                      // target of the link being read
    QStringList _link_text;             // text pieces of the link being read

private:
    void _append(const QString& Text);

    Tokenizer* _tokenizer;
};

// Cleaned page main content wins over the whole page from this many characters.
inline constexpr int MIN_CONTENT_CHARACTERS = 200;
// The longest line that counts as a repeatable short line (a menu item, "Read more").
inline constexpr int REPEATED_LINE_CHARACTERS = 60;

// Text with every line's white space collapsed to single blanks and trimmed, at most one
// blank line between paragraphs, and none at either end. Lines break at LF, CR, CR LF, VT,
// FF, U+001C to U+001E, U+0085, U+2028 and U+2029.
QString clean_text(const QString& Text);

namespace fund_scrape {

// Sets libxml2 up for this process, once, whichever thread comes first. Every reader that
// parses with libxml2 calls it before its first parse.
void _start_libxml();

// A web page's call text, decoded as UTF-8 whatever the page declares (invalid bytes become
// U+FFFD; a byte-order mark stays). Throws FundPageError("unreadable") when the tokenizer
// fails.
QString _html_text(const QByteArray& Body);
// A web page's links (href as written, link text), in the order their elements close;
// empty when the page cannot be tokenized.
QList<QPair<QString, QString>> _links(const QByteArray& Body);

// Text without its short lines that occur more than once and without lines that are only
// a template placeholder ("{{...}}"), cleaned again.
QString _drop_repeated_lines(const QString& Text);

}  // namespace fund_scrape
