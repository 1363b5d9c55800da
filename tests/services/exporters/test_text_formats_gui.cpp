/*
 * Checks the text that the HTML, Markdown and TXT exporters write, by comparing strings and by
 * having pandoc parse the files. Sample content first goes through as_stored, so the exporters get
 * HTML as QTextDocument writes it, not the short markup typed in the tests. exported then writes a
 * proposal to a temporary folder and returns the file's text. For the pandoc test, outline, items
 * and words call one another to reduce pandoc's JSON tree to one line, which HTML and Markdown
 * must both match.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextFrame>

#include "models/proposal.h"
#include "services/document/template_document.h"
#include "services/exporters/html_exporter.h"
#include "services/exporters/markdown_exporter.h"
#include "services/exporters/txt_exporter.h"
#include "tests/support/external_tool.h"

namespace {

// Takes an rvalue so that a test can pass HtmlExporter() directly. The text is read before the
// return because Folder deletes the file on leaving; a file that cannot be opened gives an empty
// string.
QString exported(BaseExporter&& Exporter, const Proposal& Record) {
    QTemporaryDir Folder;
    const QString Path = Folder.filePath(QStringLiteral("proposal") + Exporter.texts().FileExtension);
    Exporter.export_proposal(Record, Path);
    QFile File(Path);
    return File.open(QIODevice::ReadOnly) ? QString::fromUtf8(File.readAll()) : QString();
}

Proposal proposal_of(const QString& Html) {
    Proposal Record;
    Record.ContentHtml = Html;
    return Record;
}

// The HTML as the editor stores it: the page margins on the root frame.
QString as_stored(const QString& Html) {
    QTextDocument Editor;
    Editor.setHtml(Html);
    // frameFormat returns a copy, so the margins count only once setFrameFormat hands it back.
    // With them toHtml wraps the body in a table marked "-qt-table-type: root", which the HTML
    // export has to take off again.
    QTextFrameFormat Root = Editor.rootFrame()->frameFormat();
    Root.setTopMargin(131.8);
    Root.setBottomMargin(155.2);
    Root.setLeftMargin(94.5);
    Root.setRightMargin(94.5);
    Editor.rootFrame()->setFrameFormat(Root);
    return Editor.toHtml();
}

// Three heading levels, a numbered list with a bulleted one inside, and a budget table.
Proposal structured_proposal() {
    // Only the item "Drill wells" has a font of its own, which has to end up in one style
    // attribute together with Qt's margins. A changed heading or list item here also changes the
    // outline that the pandoc test expects.
    Proposal Record = proposal_of(
        as_stored(QStringLiteral("<h1>1. Summary</h1><p>We bring water.</p><h2>1.1 Plan</h2>"
                                 "<ol><li style=\"font-family:'DejaVu Sans'; font-size:11pt;\">Drill "
                                 "wells</li><li>Train caretakers<ul><li>repairs</li><li>spare parts</li></ul></li>"
                                 "<li>Test the water</li></ol><h3>Schools</h3><ul><li>hygiene sessions</li></ul>"
                                 "<h1>2. Budget</h1><table border=\"1\"><tr><th>Item</th><th>Cost</th></tr>"
                                 "<tr><td>Hand pumps</td><td>4,800</td></tr></table><p>Thank you.</p>")));
    Record.Title = QStringLiteral("Fish & <Chips>");
    return Record;
}

// Headings, lists and tables of a pandoc JSON tree, in reading order: "h2:Plan",
// "ol(...)", "ul(...)" with the items' words inside, "table".
QString outline(const QJsonArray& Blocks);

QString words(const QJsonArray& Inlines) {
    QString Text;
    for (const QJsonValue& Inline : Inlines) {
        if (Inline.isArray()) {  // a span's attributes and words
            Text += words(Inline.toArray());
            continue;
        }
        // Bare strings, such as an id or a class name among a span's attributes, have no "t" and
        // give an empty kind, so they add nothing.
        const QString Kind = Inline[QStringLiteral("t")].toString();
        if (Kind == u"Str") {
            Text += Inline[QStringLiteral("c")].toString();
        } else if (Kind == u"Space") {
            Text += u' ';
        } else if (Inline[QStringLiteral("c")].isArray()) {
            Text += words(Inline[QStringLiteral("c")].toArray());
        }
    }
    return Text;
}

// An item is a list of blocks, so it goes back through outline: a Plain followed by a BulletList
// becomes "Train caretakers ul(repairs, spare parts)". This mutual call is why outline is declared
// ahead of its definition.
QString items(const QJsonArray& Items) {
    QStringList Parts;
    for (const QJsonValue& Item : Items) {
        Parts.append(outline(Item.toArray()));
    }
    return Parts.join(QStringLiteral(", "));
}

// Block kinds not named here leave no trace. A Para is skipped, so "We bring water." is absent
// from the outline, and a list whose items pandoc reads as Para instead of Plain would lose its
// words and fail the comparison. Nothing inside a Div is visited, so a heading wrapped in one
// would be missing as well.
QString outline(const QJsonArray& Blocks) {
    QStringList Parts;
    for (const QJsonValue& Block : Blocks) {
        const QString Kind = Block[QStringLiteral("t")].toString();
        const QJsonValue Content = Block[QStringLiteral("c")];
        if (Kind == u"Header") {
            Parts.append(QStringLiteral("h%1:%2").arg(Content[0].toInt()).arg(words(Content[2].toArray())));
        } else if (Kind == u"BulletList") {
            Parts.append(QStringLiteral("ul(") + items(Content.toArray()) + u')');
        } else if (Kind == u"OrderedList") {
            // An ordered list puts its numbering attributes first and the items at index 1, while
            // a bulleted list's content is the items themselves.
            Parts.append(QStringLiteral("ol(") + items(Content[1].toArray()) + u')');
        } else if (Kind == u"Plain") {
            Parts.append(words(Content.toArray()));
        } else if (Kind == u"Table") {
            Parts.append(QStringLiteral("table"));
        }
    }
    return Parts.join(u' ');
}

}  // namespace

TEST(HtmlExport, APlainPageWithItsTitleAndOnlyTheDataTable) {
    const QString Html = exported(HtmlExporter(), structured_proposal());
    EXPECT_TRUE(Html.contains(QStringLiteral("<title>Fish &amp; &lt;Chips&gt;</title>"))) << Html.toStdString();
    EXPECT_FALSE(Html.contains(QStringLiteral("-qt-table-type: root")));
    // The one table is the budget; the wrapper from the root frame would make it two.
    EXPECT_EQ(Html.count(QStringLiteral("<table")), 1) << Html.toStdString();
    EXPECT_TRUE(Html.contains(QRegularExpression(QStringLiteral("<body[^>]*>\\s*<h1"))));
    for (const char* Tag : {"<h1", "<h2", "<h3", "<ol", "<ul", "<li"}) {
        EXPECT_TRUE(Html.contains(QLatin1String(Tag))) << Tag;
    }
    // Every start tag names each attribute once (Qt wrote two style attributes on list items).
    static const QRegularExpression Tag(QStringLiteral("<[A-Za-z][^>]*>"));
    static const QRegularExpression Name(QStringLiteral("\\s([A-Za-z-]+)=\""));
    for (auto Tags = Tag.globalMatch(Html); Tags.hasNext();) {
        const QString Text = Tags.next().captured();
        QStringList Names;
        for (auto It = Name.globalMatch(Text); It.hasNext();) {
            Names.append(It.next().captured(1));
        }
        // A repeated name shrinks the set but not the list: two style attributes give 2 against 1.
        // HTML parsers keep the first of two equal attributes, so the second style would be lost.
        EXPECT_EQ(Names.size(), QSet<QString>(Names.cbegin(), Names.cend()).size()) << Text.toStdString();
    }
    // The list items keep both styles, joined.
    EXPECT_TRUE(Html.contains(QRegularExpression(QStringLiteral("<li style=\"[^\"]*font-size:[^\"]*margin-top:"))))
        << Html.toStdString();
    // An untitled proposal is still a titled page.
    EXPECT_TRUE(exported(HtmlExporter(), proposal_of(QString())).contains(QStringLiteral("<title>Proposal</title>")));
}

TEST(TextExports, PandocReadsEveryHeadingListAndTable) {
    if (QStandardPaths::findExecutable(QStringLiteral("pandoc")).isEmpty()) GTEST_SKIP() << "pandoc is not installed";
    // One text serves both formats, so HTML and Markdown have to give pandoc the same structure.
    // The nested list stands inside its item, and the table shows as a bare word, whatever its
    // cells hold.
    const QString Expected = QStringLiteral(
        "h1:1. Summary h2:1.1 Plan ol(Drill wells, Train caretakers ul(repairs, spare parts), Test the water) "
        "h3:Schools ul(hygiene sessions) h1:2. Budget table");
    QTemporaryDir Folder;
    const auto Save = [&Folder](BaseExporter&& Exporter) {
        const QString Path = Folder.filePath(QStringLiteral("proposal") + Exporter.texts().FileExtension);
        Exporter.export_proposal(structured_proposal(), Path);
        return Path;
    };
    const std::pair<const char*, QString> Files[] = {{"html", Save(HtmlExporter())}, {"gfm", Save(MarkdownExporter())}};
    for (const auto& [From, Path] : Files) {
        QString Error;
        const QString Json =
            run_tool(QStringLiteral("pandoc"), {"-f", QLatin1String(From), "-t", "json", Path}, 60000, &Error);
        ASSERT_TRUE(Error.isEmpty()) << Error.toStdString();
        const QJsonArray Blocks = QJsonDocument::fromJson(Json.toUtf8())[QStringLiteral("blocks")].toArray();
        EXPECT_EQ(outline(Blocks).toStdString(), Expected.toStdString()) << From;
    }
}

TEST(TextExports, ParagraphsListsContentsAndInvisibleCharacters) {
    QString Contents = contents_table_html({QStringLiteral("1. Summary"), QStringLiteral("2. Budget")});
    // The first U+200B sits where the first row's page number goes. Replacing it with 3 gives one
    // row with a number, while the second keeps its zero-width space and has to come out as "2.
    // Budget" with nothing behind it.
    Contents.replace(Contents.indexOf(QChar(0x200B)), 1, QStringLiteral("3"));
    struct Case {
        const char* Name;
        QString Html;
        QString Text;
        QString Markdown;
    };
    // Each row gives the complete file, final line end included. A nested list is indented to the
    // width of its parent's marker: three spaces under "2. ", two under "- ". The paragraph
    // holding only blanks and U+200B counts as empty and is dropped. In the syntax row &amp;amp;
    // is HTML for the literal text &amp;, which Markdown would read as a plain & without the
    // backslash.
    const QList<Case> Cases = {
        {"paragraphs apart by a blank line, empty ones dropped",
         QStringLiteral("<p>One.</p><p></p><p> \u200B </p><p>Two.</p>"), QStringLiteral("One.\n\nTwo.\n"),
         QStringLiteral("One.\n\nTwo.\n")},
        {"headings", QStringLiteral("<h1>Plan</h1><p>Text</p><h3>Step</h3>"), QStringLiteral("Plan\n\nText\n\nStep\n"),
         QStringLiteral("# Plan\n\nText\n\n### Step\n")},
        {"numbered list with a nested bulleted one",
         QStringLiteral("<p>Before</p><ol><li>one</li><li>two<ul><li>a</li><li>b</li></ul></li><li>three</li></ol>"
                        "<p>After</p>"),
         QStringLiteral("Before\n\n1. one\n2. two\n   - a\n   - b\n3. three\n\nAfter\n"),
         QStringLiteral("Before\n\n1. one\n2. two\n   - a\n   - b\n3. three\n\nAfter\n")},
        {"bulleted list with a nested numbered one, then a new list",
         QStringLiteral("<ul><li>x<ol><li>y</li><li>z</li></ol></li></ul><ol><li>again</li></ol>"),
         QStringLiteral("- x\n  1. y\n  2. z\n\n1. again\n"), QStringLiteral("- x\n  1. y\n  2. z\n\n1. again\n")},
        {"lettered list", QStringLiteral("<ol type=\"a\"><li>first</li><li>second</li></ol>"),
         QStringLiteral("a. first\nb. second\n"), QStringLiteral("1. first\n2. second\n")},
        {"contents rows as a list, a row without its number",
         QStringLiteral("<h1>Contents</h1>") + Contents + QStringLiteral("<h1>1. Summary</h1>"),
         QStringLiteral("Contents\n\n- 1. Summary .... 3\n- 2. Budget\n\n1. Summary\n"),
         QStringLiteral("# Contents\n\n- 1\\. Summary \u2014 3\n- 2\\. Budget\n\n# 1. Summary\n")},
        {"zero-width characters gone, joiners of a script kept",
         QStringLiteral("<p>End\u200Bword\u2060s\uFEFF</p><p>\u0915\u094D\u200D\u0937 \u0930\u094D\u200C\u092F</p>"),
         QStringLiteral("Endwords\n\n\u0915\u094D\u200D\u0937 \u0930\u094D\u200C\u092F\n"),
         QStringLiteral("Endwords\n\n\u0915\u094D\u200D\u0937 \u0930\u094D\u200C\u092F\n")},
        {"data table",
         QStringLiteral("<table><tr><th>Item</th><th>Cost</th></tr><tr><td>Pumps</td><td>4,800</td></tr>"
                        "<tr><td>A | B</td><td></td></tr></table>"),
         QStringLiteral("Item\tCost\nPumps\t4,800\nA | B\n"),
         QStringLiteral("| **Item** | **Cost** |\n| --- | --- |\n| Pumps | 4,800 |\n| A \\| B |  |\n")},
        {"line break inside a paragraph", QStringLiteral("<p>line one<br/>2. line two</p>"),
         QStringLiteral("line one\n2. line two\n"), QStringLiteral("line one\\\n2\\. line two\n")},
        {"text that Markdown would read as syntax",
         QStringLiteral("<p>1. not a list</p><p># not a heading</p><p>- not a bullet</p>"
                        "<p>*stars* _under_ [link] &lt;tag&gt; &amp;amp; AT&amp;T</p>"),
         QStringLiteral(
             "1. not a list\n\n# not a heading\n\n- not a bullet\n\n*stars* _under_ [link] <tag> &amp; AT&T\n"),
         QStringLiteral("1\\. not a list\n\n\\# not a heading\n\n\\- not a bullet\n\n"
                        "\\*stars\\* \\_under\\_ \\[link\\] \\<tag\\> \\&amp; AT&T\n")},
        {"emphasis closes in the order it opened, spaces outside the marks",
         QStringLiteral("<p>A <b>bold </b>word, <i>an <b>italic bold</b> one</i> and "
                        "<a href=\"https://example.org/a b\">a link</a>.</p>"),
         QStringLiteral("A bold word, an italic bold one and a link.\n"),
         QStringLiteral("A **bold** word, *an **italic bold** one* and [a link](<https://example.org/a b>).\n")},
    };
    for (const Case& C : Cases) {
        // Plain text needs no escapes: "a." stays the marker of a lettered list, cells are parted
        // by tabs, and a Contents row sets its number behind " .... ".
        EXPECT_EQ(exported(TxtExporter(), proposal_of(as_stored(C.Html))), C.Text) << C.Name;
        // Markdown escapes by position: "1." or "2." gets a backslash at the start of a paragraph,
        // after a line break or after "- ", where it could be read as a list marker, but not in "#
        // 1. Summary". A lettered list becomes 1. and 2., as Markdown has no lettered ones, and an
        // address with a space goes into angle brackets.
        EXPECT_EQ(exported(MarkdownExporter(), proposal_of(as_stored(C.Html))), C.Markdown) << C.Name;
    }
}
