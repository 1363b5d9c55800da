#include <gtest/gtest.h>

#include <QSet>

#include "models/answer_snippet.h"
#include "utils/html_entities.h"

TEST(AnswerSnippet, HtmlToPlainText) {
    const struct {
        const char* Name;
        QString Html;
        QString Text;
    } Cases[] = {
        {"empty", "", ""},
        {"tags only", "<p><br/></p><div></div>", ""},
        {"two paragraphs", "<p>First one.</p><p>Second.</p>", "First one.\nSecond."},
        {"empty blocks leave no empty line", "<p>A</p><p></p></div><p>B</p>", "A\nB"},
        {"line break joins words", "<p>one<br>two</p>", "onetwo"},
        {"block ends in any case", "<P>a</P ><LI>b</li\t><h3>c</H3>d", "a\nb\nc\nd"},
        {"pre, cells and lists end no line",
         "<pre>x</pre><table><tr><td>a</td><td>b</td></tr>"
         "<tr><td>c</td></tr></table><ul><li>i</li></ul>",
         "xab\nc\ni"},
        {"style element goes whole",
         "<html><head><title>T</title><STYLE type=\"text/css\">p { margin: 0 }</style></head>"
         "<body><p>Body</p></body></html>",
         "TBody"},
        {"no-break spaces and runs", "<p>a&nbsp;\u00a0b \t\r\v\f c</p>", "a b c"},
        {"line feeds inside text stay", "<p>a\nb</p>", "a\nb"},
        {"markup written as references stays text", "<p>&lt;b&gt;bold&lt;/b&gt; &amp; more</p>", "<b>bold</b> & more"},
        {"numeric and legacy references", "&#8377;5 &#x20B9;6 &copy 2024 &notit; &ampx",
         QStringLiteral("\u20b95 \u20b96 \u00a9 2024 \u00acit; &x")},
        {"malformed numeric references", "&#128;&#0;&#xD800;&#1114112;&#x1F331;",
         QStringLiteral("\u20ac\ufffd\ufffd\ufffd\U0001F331")},
        {"unknown names stay", "&unknown; & &#; &#xZ;", "&unknown; & &#; &#xZ;"},
        {"two-character names", "&fjlig; &NotEqualTilde;", QStringLiteral("fj \u2242\u0338")},
        {"trimmed with Unicode spaces", "<p>\u2003 Title \u3000</p>", "Title"},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(html_to_plain_text(Case.Html), Case.Text) << Case.Name;
    }
}

TEST(AnswerSnippet, EveryHtml5NameIsKnown) {
    // Spot checks across the list: legacy names without semicolon, two-code-point
    // names, the first and last names, and names that must not exist.
    const struct {
        const char* Name;
        QString Text;
    } Cases[] = {
        {"AElig", QStringLiteral("\u00c6")},
        {"AElig;", QStringLiteral("\u00c6")},
        {"zwnj;", QStringLiteral("\u200c")},
        {"nbsp", QStringLiteral("\u00a0")},
        {"yuml", QStringLiteral("\u00ff")},
        {"acE;", QStringLiteral("\u223e\u0333")},
        {"Afr;", QStringLiteral("\U0001d504")},
        {"hellip;", QStringLiteral("\u2026")},
        {"hellip", QString()},
        {"nosuch;", QString()},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(html_entity_text(Case.Name), Case.Text) << Case.Name;
    }
}

TEST(AnswerSnippet, SectionKeyFor) {
    const struct {
        const char* Name;
        const char* Key;
    } Cases[] = {
        {"3.1 Monitoring & Evaluation:", "m&e"},
        {"m&e", "m&e"},
        {"M & E", "m&e"},
        {"Work Plan", "timeline"},
        {"2. Executive Summary", "executive summary"},
        {"Goal", "general objective"},
        {"Our Partners", "our partners"},
        {"", ""},
        {"   ", ""},
        {"4.2.", ""},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(section_key_for(Case.Name), Case.Key) << Case.Name;
    }

    const QHash<QString, QString>& Map = canonical_section_key_map();
    EXPECT_EQ(Map.size(), 109);
    QSet<QString> Canonical;
    for (const QString& Value : Map) {
        Canonical.insert(Value);
    }
    EXPECT_EQ(Canonical,
              (QSet<QString>{"cover letter", "executive summary", "project overview", "problem statement", "objectives",
                             "general objective", "specific objectives", "beneficiaries", "methodology", "timeline",
                             "budget", "risk analysis", "m&e", "sustainability", "annexures"}));
}

TEST(AnswerSnippet, MatchingAndEmptiness) {
    AnswerSnippet AnySection;
    EXPECT_EQ(AnySection.OrganizationId, "default");
    EXPECT_TRUE(AnySection.is_any_section());
    for (const char* Key : {"", "m&e", "budget"}) {
        EXPECT_TRUE(AnySection.matches_section(Key)) << Key;
    }
    AnswerSnippet Filed;
    Filed.SectionKey = section_key_for("Monitoring and Evaluation");
    EXPECT_TRUE(Filed.matches_section("m&e"));
    EXPECT_FALSE(Filed.matches_section("monitoring & evaluation"));
    EXPECT_FALSE(Filed.matches_section(""));

    const struct {
        const char* Label;
        const char* Body;
        bool IsEmpty;
    } Cases[] = {
        {"About us", "<p>We teach.</p>", false},
        {"   ", "<p>We teach, and a great deal more besides.</p>", true},
        {"About us", "<p> </p><br>", true},
        {"About us", "", true},
    };
    for (const auto& Case : Cases) {
        AnswerSnippet Snippet;
        Snippet.Label = Case.Label;
        Snippet.BodyHtml = Case.Body;
        EXPECT_EQ(Snippet.is_empty(), Case.IsEmpty) << Case.Label << Case.Body;
    }
}

TEST(AnswerSnippet, Tags) {
    const struct {
        QString Text;
        QStringList Tags;
    } Cases[] = {
        {"Health, health ,, Rural  Women,WASH, rural\twomen", {"health", "rural women", "wash"}},
        {"", {}},
        {" , ,", {}},
        {QStringLiteral("\u00c9ducation"), {QStringLiteral("\u00e9ducation")}},
    };
    for (const auto& Case : Cases) {
        const QStringList Tags = tags_from_text(Case.Text);
        EXPECT_EQ(Tags, Case.Tags) << Case.Text.toStdString();
        EXPECT_EQ(tags_from_text(tags_to_text(Tags)), Tags);
    }
    EXPECT_EQ(tags_to_text({"health"}), "health");
    EXPECT_EQ(tags_to_text({"health", "rural women"}), "health, rural women");
    EXPECT_EQ(tags_to_text({}), "");
}

TEST(AnswerSnippet, PreviewText) {
    const QString Ten = "abcdefghij";
    const struct {
        const char* Name;
        QString Body;
        int Limit;
        QString Preview;
    } Cases[] = {
        {"exactly at the limit", "<p>" + Ten + "</p>", 10, Ten},
        {"one over is cut", "<p>" + Ten + "k</p>", 10, Ten + QStringLiteral("\u2026")},
        {"trailing space dropped at the cut", "<p>abcd efgh ijkl</p>", 10, QStringLiteral("abcd efgh\u2026")},
        {"lines become spaces", "<p>one</p><p>two</p>", 150, "one two"},
        {"cut counts code points", QStringLiteral("<p>\U0001F331\U0001F331\U0001F331</p>"), 2,
         QStringLiteral("\U0001F331\U0001F331\u2026")},
    };
    for (const auto& Case : Cases) {
        AnswerSnippet Snippet;
        Snippet.BodyHtml = Case.Body;
        EXPECT_EQ(Snippet.preview_text(Case.Limit), Case.Preview) << Case.Name;
    }
    AnswerSnippet Long;
    Long.BodyHtml = QString(200, u'x');
    EXPECT_EQ(Long.preview_text(), QString(150, u'x') + QStringLiteral("\u2026"));
}
