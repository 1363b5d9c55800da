/*
 * Checks how headings are reduced to keys, how keys are matched to sections, and how a checklist
 * of requirements is judged against a proposal. The order of the tests follows that path:
 * normalised keys, the alias table, the heading search, then compliance. A point that names a
 * section and a length is judged by that section's words, characters or pages; a point without a
 * length is judged by the share of its significant words found in the text. Results are changed
 * copies of the checklist entries, in the same order. Most tests loop over a local table of inputs
 * and expected values, so a new case is usually a new row.
 */
#include <gtest/gtest.h>

#include "services/document/proposal_sections.h"
#include "utils/heading_key.h"

#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

TEST(ProposalSections, NormalizeHeadingText) {
    const struct {
        const char* Heading;
        // An empty key is a valid result: "1.2.3" is nothing but numbering, and "CV." reads as a
        // roman numeral with its dot. "C." is dropped the same way, but "B." stays because it is
        // no roman numeral.
        const char* Key;
    } Cases[] = {
        {"3.1 Specific Objectives:", "specific objectives"},
        {"3.1 Monitoring & Evaluation:", "monitoring & evaluation"},
        {"  2. Budget  ", "budget"},
        {"1.2.3 Work-Plan (Draft)", "work plan draft"},
        {"12 Annexures", "annexures"},
        {"iv. Risk Analysis", "risk analysis"},
        {"IV. Risk Analysis", "risk analysis"},
        {"iv Risk Analysis", "iv risk analysis"},  // a roman numeral needs its dot
        {"1. 2. Timeline", "2 timeline"},          // only one numbering run goes
        {"M&E", "m&e"},
        {"M and E", "m and e"},
        {"Who\u00a0we\u2003serve", "who we serve"},
        {"Caf\u00e9 Programme", "caf programme"},
        {"  7.  Risk  Analysis ", "risk analysis"},
        {"III.Methodology", "methodology"},
        {"C. Methodology", "methodology"},
        {"B. Methodology", "b methodology"},
        {"2024 Budget", "budget"},
        {"1) Introduction", "introduction"},
        {"3 - Budget", "budget"},
        {"3.1a Budget", "a budget"},
        {"\u2022 3. Budget", "3 budget"},
        {"Section 3: Budget", "section 3 budget"},
        {"Timeline 2024-2026", "timeline 2024 2026"},
        {"M & E", "m & e"},
        {"M/E", "m e"},
        {"Budget\u2014Narrative", "budget narrative"},
        {"R\u00e9sum\u00e9", "r sum"},
        {"Executive Summary\u200b", "executive summary"},
        {"\u00a03.\u00a0Budget", "budget"},
        {"1.2.3", ""},
        {"CV.", ""},
        {"3.1", ""},
        {"   ", ""},
        {"--- ::", ""},
        {"", ""},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(normalize_heading_text(QString::fromUtf8(Case.Heading)), QString::fromUtf8(Case.Key)) << Case.Heading;
    }
}

TEST(ProposalSections, AliasTableIsNormalisedAndUnambiguous) {
    // Asserted because front() and back() need a non-empty table. Adding or removing a section
    // means changing this count.
    ASSERT_EQ(SECTION_ALIASES.size(), 15);
    EXPECT_EQ(SECTION_ALIASES.front().first, "cover letter");
    EXPECT_EQ(SECTION_ALIASES.back().first, "annexures");
    QSet<QString> Seen;
    for (const auto& [Primary, Alternatives] : SECTION_ALIASES) {
        // An entry must be its own key. One written "Cover Letter" would differ from the key of
        // that very text, "cover letter".
        EXPECT_EQ(normalize_heading_text(Primary), Primary);
        for (const QString& Alternative : Alternatives) {
            EXPECT_EQ(normalize_heading_text(Alternative), Alternative);
            EXPECT_FALSE(Seen.contains(Alternative)) << Alternative.toStdString();
            Seen.insert(Alternative);
        }
    }
}

TEST(ProposalSections, SectionKeys) {
    // The name is normalised, then its alternatives join it if it is a primary key: "5.
    // Sustainability:" becomes "sustainability" and brings three more. A name that normalises to
    // nothing, such as "4.2", gives an empty set, not a set holding an empty string.
    const struct {
        const char* Name;
        QSet<QString> Keys;
    } Cases[] = {
        {"Specific Objectives", {"specific objectives", "specific objective", "immediate objectives"}},
        {"5. Sustainability:",
         {"sustainability", "sustainability plan", "exit strategy", "sustainability and exit strategy"}},
        {"Work Plan", {"work plan"}},  // an alternative is not a primary key
        {"Our Story", {"our story"}},
        {"4.2", {}},
        {"", {}},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(section_keys(Case.Name), Case.Keys) << Case.Name;
    }
    EXPECT_EQ(section_keys("M&E").size(), 15);
}

TEST(ProposalSections, SameSectionAndHeadingMatchAreOneWay) {
    // The relation is not transitive: "M&E" is the same section as "Monitoring and Evaluation",
    // yet that name and "Monitoring & Evaluation" are not the same as each other. Two empty names
    // do not match either.
    const struct {
        const char* A;
        const char* B;
        bool IsSame;
    } Pairs[] = {
        {"objectives", "3. Objectives", true},
        {"Executive Summary", "Abstract", true},
        {"Summary", "Abstract", false},
        {"M&E", "Monitoring and Evaluation", true},
        {"M/E", "M&E", true},
        {"Monitoring and Evaluation", "Monitoring & Evaluation", false},
        {"Timeline", "Work Plan", true},
        {"Work Plan", "Workplan", false},
        {"Objectives", "Specific Objectives", false},
        {"Goal", "General Objective", true},
        {"", "", false},
        {"2024", "2025", false},
    };
    for (const auto& Pair : Pairs) {
        EXPECT_EQ(is_same_section(Pair.A, Pair.B), Pair.IsSame) << Pair.A << " / " << Pair.B;
        EXPECT_EQ(is_same_section(Pair.B, Pair.A), Pair.IsSame) << Pair.B << " / " << Pair.A;
    }

    // Here direction counts, as the heading's key is looked up among the section's keys.
    // "Timeline" has "work plan" among its keys, so a "Work Plan" heading serves it; "Work Plan"
    // has itself alone, so a "Timeline" heading does not. An empty key matches nothing, which is
    // why "3." fails against itself.
    const struct {
        const char* Heading;
        const char* Section;
        bool Matches;
    } Headings[] = {
        {"3.1 Specific Objectives:", "Specific Objectives", true},
        {"Work Plan", "Timeline", true},
        {"Timeline", "Work Plan", false},
        {"Goal", "General Objective", true},
        {"General Objective", "Goal", false},
        {"Specific Objectives", "Objectives", false},
        {"", "Budget", false},
        {"3.", "3.", false},
    };
    for (const auto& Case : Headings) {
        EXPECT_EQ(proposal_sections::_matches(Case.Heading, Case.Section), Case.Matches)
            << Case.Heading << " / " << Case.Section;
    }
}

TEST(ProposalSections, FindHeadingBlocksKeepsEveryMatchInOrder) {
    const auto heading = [](const char* Text, int Level, int Start) {
        DocumentBlock Block;
        Block.Kind = QStringLiteral("heading");
        Block.Text = QString::fromUtf8(Text);
        Block.HeadingLevel = Level;
        Block.StartPosition = Start;
        return Block;
    };
    const QList<DocumentBlock> Headings{heading("1. Budget", 1, 0), heading("Specific Objectives", 1, 10),
                                        heading("Budget Narrative", 2, 20), heading("Budget", 3, 30)};
    // One match comes through stripped numbering ("1. Budget"), one through an alias ("Budget
    // Narrative") and one directly, whatever the heading level. Positions 0, 20 and 30 show that
    // order is kept and that a second "budget" is not dropped as a duplicate.
    const QList<DocumentBlock> Found = proposal_sections::_find_heading_blocks(Headings, QStringLiteral("Budget"));
    ASSERT_EQ(Found.size(), 3);
    EXPECT_EQ(Found[0].StartPosition, 0);
    EXPECT_EQ(Found[1].StartPosition, 20);
    EXPECT_EQ(Found[2].StartPosition, 30);
    // The single form returns the first match as an optional. Dereferencing it here relies on the
    // matches asserted above.
    EXPECT_EQ(proposal_sections::_find_heading_block(Headings, QStringLiteral("Budget"))->StartPosition, 0);
    EXPECT_TRUE(proposal_sections::_find_heading_blocks(Headings, QStringLiteral("Objectives")).isEmpty());
    EXPECT_FALSE(proposal_sections::_find_heading_block(Headings, QStringLiteral("Conclusion")).has_value());
}

TEST(ProposalSections, SignificantWordsAreLettersOfEveryScriptWithoutStopWords) {
    // Words are runs of letters and their marks, lower-cased, without stop words or words under
    // three letters. "NGO's" leaves "ngo" as the s is too short, "COVID-19" leaves "covid", and
    // "10%" leaves nothing. Order and repeats stay.
    const struct {
        const char* Text;
        QStringList Words;
    } Cases[] = {
        {"The budget must not exceed 10% of total costs", {"budget", "exceed", "total", "costs"}},
        {"report report summary", {"report", "report", "summary"}},
        {"\u00c9valuation of NGO's COVID-19 plan", {"\u00e9valuation", "ngo", "covid", "plan"}},
        {"it is to be as it should", {}},
        // Letters of every script count, a letter's marks with it; a word of two letters or
        // fewer is none ("\u0915\u0940", "\u0645\u0646").
        {"\u092a\u0902\u091c\u0940\u0915\u0930\u0923 \u0915\u0940 \u092a\u094d\u0930\u0924\u093f",
         {"\u092a\u0902\u091c\u0940\u0915\u0930\u0923", "\u092a\u094d\u0930\u0924\u093f"}},
        {"\u0634\u0647\u0627\u062f\u0629 \u0645\u0646 \u0627\u0644\u062a\u0633\u062c\u064a\u0644",
         {"\u0634\u0647\u0627\u062f\u0629", "\u0627\u0644\u062a\u0633\u062c\u064a\u0644"}},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(significant_words(QString::fromUtf8(Case.Text)), Case.Words) << Case.Text;
    }
}

TEST(ProposalSections, RequirementIsMetAtThreeFifthsOfItsWords) {
    // Four significant words remain: budget, exceed, total and costs. At a limit of 0.6 three are
    // needed, as 2/4 is 0.5 and 3/4 is 0.75.
    const QString Requirement = QStringLiteral("The budget must not exceed 10% of total costs");
    const struct {
        const char* Document;
        bool IsMet;
    } Cases[] = {
        {"Our budget will never exceed the total.", true},  // 3 of 4
        {"Our BUDGET is small; costs are low.", false},     // 2 of 4 is not enough
        {"", false},
    };
    for (const auto& Case : Cases) {
        const QList<QVariantMap> Result =
            compute_requirement_compliance(QString::fromUtf8(Case.Document), {{{"Text", Requirement}}});
        ASSERT_EQ(Result.size(), 1);
        EXPECT_EQ(Result.first().value("IsMet").toBool(), Case.IsMet) << Case.Document;
    }

    // Three of five words; a word inside a longer one counts; repeats weigh.
    const QList<QVariantMap> Checklist{
        {{"Text", "alpha bravo charlie delta echo"}, {"Id", 7}},
        {{"Text", "art"}, {"IsMet", true}},
        {{"Text", "report report summary"}},
        {{"Text", "to be or not"}},
        {{"Other", "no text at all"}},
    };
    // In turn: alpha, bravo and charlie make 3/5, exactly at the limit and so met. "art" is found
    // inside "start". "report" counts twice for 2/3, where distinct words would give 1/2 and fail.
    // The last two have no significant words, one through stop words and one for lack of a Text
    // field, and stay unmet.
    const QList<QVariantMap> Results =
        compute_requirement_compliance(QStringLiteral("Alpha, Bravo and Charlie start the report."), Checklist);
    ASSERT_EQ(Results.size(), 5);
    EXPECT_TRUE(Results[0].value("IsMet").toBool());
    EXPECT_EQ(Results[0].value("Id").toInt(), 7);
    EXPECT_TRUE(Results[1].value("IsMet").toBool());
    EXPECT_TRUE(Results[2].value("IsMet").toBool());
    EXPECT_FALSE(Results[3].value("IsMet").toBool());
    EXPECT_FALSE(Results[4].value("IsMet").toBool());
    EXPECT_FALSE(Checklist[0].contains("IsMet"));  // the checklist itself is not changed

    const QList<QVariantMap> Unmet = compute_requirement_compliance(QStringLiteral("nothing here"), {Checklist[1]});
    EXPECT_FALSE(Unmet.first().value("IsMet").toBool());  // an old IsMet is replaced
    EXPECT_TRUE(compute_requirement_compliance(QStringLiteral("text"), {}).isEmpty());
}

namespace {

// Gives Count four-letter words joined by single spaces, hence 5 * Count - 1 characters: 1,499 for
// 300 words and 1,249 for 250. The character totals expected below depend on this.
QString words(int Count) {
    QStringList Out;
    for (int Index = 0; Index < Count; ++Index) {
        Out << QStringLiteral("word");
    }
    return Out.join(u' ');
}

}  // namespace

// A point that names a part of the proposal with its length is judged by that part: found
// by its heading, its words or characters counted, its pages as the page layout counts
// them. What cannot be judged is to check, never met by its words.
TEST(ProposalSections, ASectionsLimitIsJudgedByTheSection) {
    QTextDocument Document;
    // A section runs past a lower heading and ends at the next one of its own level, so "Root
    // causes" and its text belong to the problem statement. The last paragraph names the cover
    // page and the work plan in running text, where a word search would find them although neither
    // has a heading.
    Document.setHtml(
        QStringLiteral("<h1>Executive Summary</h1><p>%1</p>"
                       "<h1>Problem Statement</h1><p>%2</p><h2>Root causes</h2><p>%3</p>"
                       "<h1>Budget Narrative</h1><p>Costs.</p>"
                       "<p>We write of the cover page, the executive summary, the problem statement, the "
                       "work plan and the budget narrative in one sentence of twenty-seven words or so.</p>")
            .arg(words(4000), words(300), words(250)));
    const QList<QVariantMap> Checklist{
        {{"Text", "Executive summary (maximum 1 page)"}, {"Category", "Documents"}},
        {{"Text", "Executive summary: 300 words"}, {"Category", "Documents"}},
        {{"Text", "Problem statement: 600 words"}, {"Category", "Documents"}},
        {{"Text", "Problem statement: max. 2,000 characters"}, {"Category", "Documents"}},
        {{"Text", "Cover page (1 page)"}, {"Category", "Documents"}},
        {{"Text", "Work plan: 2 pages"}, {"Category", "Documents"}},
        {{"Text", "Budget narrative: 2 pages"}, {"Category", "Documents"}},
        {{"Text", "Proposals must not exceed 10 pages"}, {"Category", "Documents"}},
    };
    const auto Judged = [&](const PageCounts& Pages) {
        // One line per point holds verdict and note, so a single comparison covers the points and
        // their order. An entry with neither IsMet nor IsToCheck set reads "not met".
        QStringList Out;
        for (const QVariantMap& Entry : compute_requirement_compliance(Document, Checklist, Pages)) {
            Out << (Entry.value("IsMet").toBool()       ? QStringLiteral("met")
                    : Entry.value("IsToCheck").toBool() ? QStringLiteral("to check")
                                                        : QStringLiteral("not met")) +
                       QStringLiteral(" | ") + Entry.value("Note").toString();
        }
        return Out.join(u'\n').toStdString();
    };
    // The summary runs from the first sheet to the fourth, where the problem statement
    // starts; the budget narrative stands on the fifth and last.
    const int Problem = Document.find(QStringLiteral("Problem Statement")).block().position();
    // The callback gives the sheet a block stands on, and the second member is the total. "Root
    // causes" also reports 5, which changes nothing as no page limit names the problem statement.
    const PageCounts Pages{[&](const QTextBlock& Block) {
                               return Block.position() < Problem ? 1 : Block.position() == Problem ? 4 : 5;
                           },
                           5};
    // The summary starts on sheet 1 and the next section on 4, so 4 - 1 = 3 pages are certain,
    // hence "At least". The problem statement has 300 + 2 + 250 = 552 words and 1,499 + 11 + 1,249
    // = 2,759 characters: its subheading counts, its own heading and the breaks between blocks do
    // not. The budget narrative starts on the last sheet, which makes 1 page.
    EXPECT_EQ(Judged(Pages),
              "not met | At least 3 pages \u2014 the call allows 1.\n"
              "not met | 4,000 words \u2014 the call allows 300.\n"
              "met | 552 of 600 words.\n"
              "not met | 2,759 characters \u2014 the call allows 2,000.\n"
              "not met | No \u201cCover page\u201d heading in the proposal yet.\n"
              "not met | No \u201cWork plan\u201d heading in the proposal yet.\n"
              "met | 1 of 2 pages.\n"
              "to check | To check: no section is named, so count this yourself.");
    // Without the page layout's count a page limit is to check.
    EXPECT_EQ(Judged({}),
              "to check | To check: the pages are counted once the page view has laid them out.\n"
              "not met | 4,000 words \u2014 the call allows 300.\n"
              "met | 552 of 600 words.\n"
              "not met | 2,759 characters \u2014 the call allows 2,000.\n"
              "not met | No \u201cCover page\u201d heading in the proposal yet.\n"
              "not met | No \u201cWork plan\u201d heading in the proposal yet.\n"
              "to check | To check: the pages are counted once the page view has laid them out.\n"
              "to check | To check: no section is named, so count this yourself.");
    // Plain text alone holds no sections: such a point is to check there, never met.
    for (const QVariantMap& Entry : compute_requirement_compliance(Document.toPlainText(), Checklist)) {
        // The eight points all carry a length, so shared words must not make one met, even though
        // this text contains "Executive Summary" and "Budget Narrative".
        EXPECT_FALSE(Entry.value("IsMet").toBool()) << Entry.value("Text").toString().toStdString();
        EXPECT_TRUE(Entry.value("IsToCheck").toBool()) << Entry.value("Text").toString().toStdString();
    }
    // The name comes back without the brackets or the wording of the limit, with figure and unit
    // apart from it.
    EXPECT_EQ(section_limit_of(QStringLiteral("Cover page (1 page)")),
              (SectionLimit{QStringLiteral("Cover page"), 1, SectionLimit::Pages}));
    // A number alone is not enough: years are no unit of length, so there is no limit to return.
    EXPECT_EQ(section_limit_of(QStringLiteral("Applicants must be registered for 3 years")), std::nullopt);
    EXPECT_EQ(section_limit_of(QString::fromUtf8("Propuesta t\u00e9cnica: m\u00e1ximo 10 p\u00e1ginas")),
              (SectionLimit{QString::fromUtf8("Propuesta t\u00e9cnica"), 10, SectionLimit::Pages}));
    // The space French sets before a colon must not stay in the name, or the comparison fails.
    EXPECT_EQ(section_limit_of(QString::fromUtf8("R\u00e9sum\u00e9 : 500 mots")),
              (SectionLimit{QString::fromUtf8("R\u00e9sum\u00e9"), 500, SectionLimit::Words}));
    EXPECT_EQ(section_limit_of(QString::fromUtf8("Resumen ejecutivo (m\u00e1ximo 1 p\u00e1gina)")),
              (SectionLimit{QString::fromUtf8("Resumen ejecutivo"), 1, SectionLimit::Pages}));
    EXPECT_EQ(section_limit_of(QString::fromUtf8("Justificaci\u00f3n: hasta 1 palabra")),
              (SectionLimit{QString::fromUtf8("Justificaci\u00f3n"), 1, SectionLimit::Words}));
}

// Limits and points in every language the regions write: the units of each ("Seiten",
// "caratteri", "halaman", "kurasa", "\u092a\u0943\u0937\u094d\u0920", "\u0635\u0641\u062d\u0627\u062a"),
// figures grouped any way ("6.000"); a point that cannot be judged is to check, never met.
TEST(ProposalSections, LimitsAndPointsAreJudgedInEveryLanguage) {
    QTextDocument Document;
    // 8,000 letters without a space are one word but 8,000 characters, so the first section is
    // over its limit in characters alone. The Hindi sentence stands in the body of the Swahili
    // section and serves the Hindi point about a certificate.
    Document.setHtml(QStringLiteral("<h1>Descrizione del progetto</h1><p>%1</p><h1>Samenvatting</h1><p>%2</p>"
                                    "<h1>Muhtasari wa mradi</h1><p>Mradi huu unasaidia jamii.</p>"
                                    "<p>\u0938\u0902\u0938\u094d\u0925\u093e \u0915\u093e \u092a\u0902\u091c"
                                    "\u0940\u0915\u0930\u0923 \u092a\u094d\u0930\u092e\u093e\u0923\u092a\u0924"
                                    "\u094d\u0930 \u0938\u0902\u0932\u0917\u094d\u0928 \u0939\u0948\u0964</p>")
                         .arg(QString(8000, u'a'), words(400)));
    // Pairs of a point and its expected "verdict | note" line. The Swahili points put the unit
    // before the figure ("kurasa 2"). The Hindi certificate point shares three words with the
    // document and is met with an empty note; the Arabic point without a limit is not met. A point
    // with no words at all is to check, since there is nothing to search for.
    const QList<std::pair<const char*, const char*>> Rows = {
        {"Descrizione del progetto: massimo 6.000 caratteri",
         "not met | 8,000 characters \u2014 the call allows 6,000."},
        {"Samenvatting: maximaal 500 woorden", "met | 400 of 500 words."},
        {"Muhtasari wa mradi: kurasa 2",
         "to check | To check: the pages are counted once the page view has laid them out."},
        {"Projektbeschreibung: h\u00f6chstens 3 Seiten",
         "not met | No \u201cProjektbeschreibung\u201d heading in the proposal yet."},
        {"Ringkasan proyek: maksimal 2 halaman",
         "not met | No \u201cRingkasan proyek\u201d heading in the proposal yet."},
        {"\u092a\u0930\u093f\u092f\u094b\u091c\u0928\u093e \u0938\u093e\u0930\u093e\u0902\u0936: \u0905"
         "\u0927\u093f\u0915\u0924\u092e 2 \u092a\u0943\u0937\u094d\u0920",
         "not met | No \u201c\u092a\u0930\u093f\u092f\u094b\u091c\u0928\u093e \u0938\u093e\u0930\u093e\u0902"
         "\u0936\u201d heading in the proposal yet."},
        {"\u0645\u0644\u062e\u0635 \u0627\u0644\u0645\u0634\u0631\u0648\u0639: 3 \u0635\u0641\u062d\u0627"
         "\u062a \u0643\u062d\u062f \u0623\u0642\u0635\u0649",
         "not met | No \u201c\u0645\u0644\u062e\u0635 \u0627\u0644\u0645\u0634\u0631\u0648\u0639\u201d heading "
         "in the proposal yet."},
        {"Pendekezo lisizidi kurasa 10.", "to check | To check: no section is named, so count this yourself."},
        {"Der Antrag darf 6.000 Zeichen nicht \u00fcberschreiten.",
         "to check | To check: no section is named, so count this yourself."},
        {"\u092a\u0902\u091c\u0940\u0915\u0930\u0923 \u092a\u094d\u0930\u092e\u093e\u0923\u092a\u0924"
         "\u094d\u0930 \u0938\u0902\u0932\u0917\u094d\u0928 \u0915\u0930\u0947\u0902",
         "met | "},
        {"\u0625\u0631\u0641\u0627\u0642 \u0634\u0647\u0627\u062f\u0629 \u0627\u0644\u062a\u0633\u062c\u064a"
         "\u0644",
         "not met | "},
        {"1. \u2014 2.", "to check | To check: this point has no words to look for in the proposal."},
    };
    QList<QVariantMap> Checklist;
    for (const auto& [Text, Verdict] : Rows) {
        Checklist.append({{"Text", QString::fromUtf8(Text)}});
    }
    // No page counts are passed, so a page limit on a section that exists is to check. A missing
    // heading is decided without them, which is why the "3 Seiten" point is "not met".
    const QList<QVariantMap> Results = compute_requirement_compliance(Document, Checklist);
    // The loop pairs results and rows by index, so the counts must agree before at() is called.
    ASSERT_EQ(Results.size(), Rows.size());
    for (qsizetype Index = 0; Index < Rows.size(); ++Index) {
        const QVariantMap& Entry = Results.at(Index);
        // Names the point in a failure message, as the expectation in the loop shows just the
        // verdict and note.
        SCOPED_TRACE(Rows.at(Index).first);
        const QString Seen = (Entry.value("IsMet").toBool()       ? QStringLiteral("met")
                              : Entry.value("IsToCheck").toBool() ? QStringLiteral("to check")
                                                                  : QStringLiteral("not met")) +
                             QStringLiteral(" | ") + Entry.value("Note").toString();
        EXPECT_EQ(Seen.toStdString(), Rows.at(Index).second);
    }
}
