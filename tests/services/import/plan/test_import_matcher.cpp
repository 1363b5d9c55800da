#include <gtest/gtest.h>

#include <QByteArray>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QStringList>
#include <QTemporaryDir>

#include "services/import/intake/import_pipeline.h"
#include "services/import/outline/import_outline_records.h"
#include "services/import/plan/import_matcher.h"
#include "tests/support/word_fixture.h"
#include "utils/heading_key.h"
#include "utils/json_text.h"

TEST(ImportMatcher, Similarity) {
    const struct {
        QString A, B;
        double Expected;
    } Cases[] = {
        {"budget plan", "budget", 12.0 / 17.0},
        {"the budget", "budget", 1.0},
        {"of the", "budget", 0.0},
        {"plan budget", "budget plan", 1.0},  // Jaccard ignores the order
        {"tide", "diet", 0.25},
        {"diet", "tide", 0.5},
        // A word spelt one letter from another is another word: only shared words count.
        {"founding", "funding", 0.0},
        {"history founding", "funding history", 1.0 / 3.0},
        // The same word with another ending is still that word.
        {"monitoring evaluations", "monitoring evaluation", 42.0 / 43.0},
    };
    for (const auto& Case : Cases) {
        EXPECT_NEAR(similarity(Case.A, Case.B), Case.Expected, 1e-9) << Case.A.toStdString();
    }
}

TEST(ImportMatcher, PlanFromJson) {
    const auto Plan = ImportPlan::from_json(QStringLiteral(
        R"({"source_copy": "abc.docx", "schema": "other", "kind": "template", "items": [)"
        R"({"source_id": "s1", "heading": "Budget", "level": "2", "match": {"status": "MATCHED", "key": "budget",)"
        R"( "confidence": 0.9}, "org_key": null, "action": "FILL_AI", "facts_used": ["B", "A", "B"],)"
        R"( "is_checked": 1, "has_table_shell": [], "notes": ["n"]}, {"source_id": "s2", "match": {}}], "notes": ["p"]})"));
    ASSERT_TRUE(Plan.has_value());
    EXPECT_EQ(Plan->Kind, "template");
    EXPECT_EQ(Plan->File, "");
    ASSERT_EQ(Plan->Extra.size(), 1);
    EXPECT_EQ(Plan->Extra[0].first, "source_copy");
    EXPECT_EQ(Plan->Notes, QStringList{"p"});
    ASSERT_EQ(Plan->Items.size(), 2);
    const PlanItem& First = Plan->Items[0];
    EXPECT_EQ(First.Level, 2);
    EXPECT_EQ(First.Match.Status, MATCHED);
    EXPECT_EQ(First.Match.Key, "budget");
    EXPECT_DOUBLE_EQ(First.Match.Confidence, 0.9);
    EXPECT_FALSE(First.OrgKey.has_value());
    EXPECT_EQ(First.Action, ACTION_FILL_AI);
    EXPECT_EQ(First.Marker, MARKER_EMPTY);
    EXPECT_EQ(First.FactsUsed.size(), 2);
    EXPECT_TRUE(First.IsChecked);
    EXPECT_FALSE(First.HasTableShell);
    EXPECT_EQ(Plan->Items[1].Match, Match{});
    EXPECT_EQ(Plan->Items[1].Level, 1);

    for (const QString Text : {"", "not json", "[1]", R"({"kind": "template"})"}) {
        EXPECT_FALSE(ImportPlan::from_json(Text).has_value()) << Text.toStdString();
    }
    EXPECT_THROW(ImportPlan::from_json(R"({"items": [{"heading": "x"}]})"), ImportPlanError);
    EXPECT_THROW(ImportPlan::from_json(R"({"items": [{"source_id": "a", "level": "two"}]})"), ImportPlanError);
    // A list member that is there but null fails the read; an absent one reads as empty.
    for (const QString Text :
         {R"({"items": null})", R"({"items": [], "notes": null})",
          R"({"items": [{"source_id": "a", "facts_used": null}]})",
          R"({"items": [{"source_id": "a", "missing": null}]})", R"({"items": [{"source_id": "a", "notes": null}]})"}) {
        EXPECT_THROW(ImportPlan::from_json(Text), ImportPlanError) << Text.toStdString();
    }
    EXPECT_TRUE(ImportPlan::from_json(R"({"items": [{"source_id": "a"}]})")->Items[0].Missing.isEmpty());
}

TEST(ImportMatcher, HeadingReadings) {
    // Confidence < 0: not compared (a similarity the case does not turn on).
    const struct {
        QString Heading, Status;
        std::optional<QString> Key;
        double Confidence;
        QString Rule;
        std::optional<QString> Suggestion;
    } Cases[] = {
        {"", UNMATCHED, std::nullopt, 0.0, "", std::nullopt},
        {"table of contents", UNMATCHED, std::nullopt, 1.0, "contents", std::nullopt},
        {"index", UNMATCHED, std::nullopt, 1.0, "contents", std::nullopt},
        {"content", UNMATCHED, std::nullopt, 1.0, "contents", std::nullopt},
        {"contents:", UNMATCHED, std::nullopt, 1.0, "contents", std::nullopt},
        {"contents page", UNCLEAR, "cover page", 16.0 / 23.0, "similar", "cover page"},
        {"budget", MATCHED, "budget", 1.0, "exact", std::nullopt},
        {"m&e", MATCHED, "m&e", 1.0, "exact", std::nullopt},
        {"any unmatched heading", UNMATCHED, std::nullopt, -1.0, "", std::nullopt},
        {"m & e", MATCHED, "m&e", 1.0, "alias", std::nullopt},
        {"project summary", MATCHED, "executive summary", 1.0, "alias", std::nullopt},
        // A tie at 1.0 leaves no margin; the keyword decides.
        {"the summary", UNCLEAR, "executive summary", 1.0, "keyword", "executive summary"},
        {"monitoring and evaluations", MATCHED, "m&e", 42.0 / 43.0, "similar", std::nullopt},
        {"activities plan", UNCLEAR, "methodology", 0.7, "keyword", "methodology"},
        {"risk & mitigation plan", UNCLEAR, "risk analysis", 30.0 / 37.0, "keyword", "risk analysis"},
        // "staff" starts before "costs", although the budget rule stands first.
        {"staff costs", UNCLEAR, "team", 0.7, "keyword", "team"},
        {"organisation", UNCLEAR, "about the organisation", 0.8, "similar", "about the organisation"},
        {"our organisation", UNCLEAR, "about the organisation", 0.8, "keyword", "about the organisation"},
        {"the project", UNMATCHED, std::nullopt, 0.0, "", std::nullopt},
        {"our footprint", UNMATCHED, std::nullopt, 10.0 / 19.0, "", std::nullopt},
        // A founding story is no funding section, however alike the two words are spelt.
        {"founding", UNMATCHED, std::nullopt, -1.0, "", std::nullopt},
        // Upper case misses every table: the caller passes the normalised form.
        {"BUDGET", UNMATCHED, std::nullopt, 0.0, "", std::nullopt},
    };
    for (const auto& Case : Cases) {
        const Match Got = match_heading(Case.Heading);
        const std::string Label = Case.Heading.toStdString();
        EXPECT_EQ(Got.Status, Case.Status) << Label;
        EXPECT_EQ(Got.Key, Case.Key) << Label;
        if (Case.Confidence >= 0.0) {
            EXPECT_EQ(Got.Confidence, Case.Confidence) << Label;
        }
        EXPECT_EQ(Got.Rule, Case.Rule) << Label;
        EXPECT_EQ(Got.Suggestion, Case.Suggestion) << Label;
    }
}

// A heading is compared in full only with the names that could still be among its two best
// keys; the reading is the one a comparison with every name gives, for headings of every kind
// (exact and near names, keywords, ties, long proposal parts that match nothing).
TEST(ImportMatcher, AHeadingIsComparedInFullOnlyWithNamesThatCouldLeadIt) {
    const QStringList Headings = {
        "part 17 of the work in the villages",
        "monitoring and evaluations",
        "monitoring evaluation and learning framework",
        "contents page",
        "the summary",
        "activities plan",
        "risk & mitigation plan",
        "staff costs",
        "our organisation",
        "organisational capacity of the applicant",
        "annex 3 letters of support from district health offices",
        "background and rationale for the intervention",
        "sustainability and exit strategy",
        "theory of change",
        "our footprint",
        "year two work plan and milestones",
    };
    const qsizetype Names = import_matcher::_pairs().size();
    qsizetype Compared = 0;
    qsizetype EveryName = 0;
    for (const QString& Heading : Headings) {
        const qsizetype Before = import_matcher::_full_comparisons_for_tests();
        const Match Got = match_heading(Heading);
        Compared += import_matcher::_full_comparisons_for_tests() - Before;
        const qsizetype BeforeEvery = import_matcher::_full_comparisons_for_tests();
        const Match Every = import_matcher::_match_heading(Heading, true);
        EveryName += import_matcher::_full_comparisons_for_tests() - BeforeEvery;
        EXPECT_EQ(Got, Every) << Heading.toStdString();
    }
    EXPECT_GT(EveryName, Names);
    EXPECT_LT(Compared * 2, EveryName) << Compared << " of " << EveryName;
}

// A form's sign-off block (the applicant's declaration, the signatory's name, signature and
// stamp) holds fields for the applicant: it is no section of the profile, however much its
// heading looks like one ("signature" is close to "location", "declaration" to "duration").
TEST(ImportMatcher, ASignOffBlockIsNoSectionOfTheProfile) {
    for (const char* Heading : {"3. Signature", "Part 5. Declaration", "Section D. Declaration", "DECLARATION",
                                "Declaration by the Applicant", "Applicant's Declaration and Signature",
                                "Authorised Signatory", "Signature and Stamp", "Name, Date and Signature",
                                "Part E - Applicant Declaration", "Section 7: Declaration and Sign-off", "Undertaking",
                                "Signatures", "VIII. Declaration", "Signature of the Chief Executive / Director",
                                "Name, designation and signature of the authorised signatory with seal"}) {
        const Match Got = match_heading(normalize_heading_text(QString::fromUtf8(Heading)));
        EXPECT_EQ(Got.Status, UNMATCHED) << Heading;
        EXPECT_EQ(Got.Key, std::nullopt) << Heading;
        EXPECT_EQ(Got.Rule, QStringLiteral("sign-off")) << Heading;
    }
    // Headings that only share a word with a sign-off block keep their reading.
    const struct {
        QString Heading;
        std::optional<QString> Key;
    } Kept[] = {{"Project location", "geographic coverage"},
                {"Our signature programmes", std::nullopt},
                {"Timeline", "timeline"},
                {"Signature of the project director", std::nullopt},
                {"Certifications and accreditations", std::nullopt}};
    for (const auto& Case : Kept) {
        const Match Got = match_heading(normalize_heading_text(Case.Heading));
        EXPECT_NE(Got.Rule, QStringLiteral("sign-off")) << Case.Heading.toStdString();
        EXPECT_EQ(Got.Key, Case.Key) << Case.Heading.toStdString();
    }
}

TEST(ImportMatcher, KeywordEarliestStartWins) {
    EXPECT_EQ(match_keyword("staff costs"), "team");
    EXPECT_EQ(match_keyword("costs of staff"), "budget");
    // Equal start: the rule earlier in the table.
    EXPECT_EQ(match_keyword("monitoring"), "m&e");
    EXPECT_EQ(match_keyword("financial sustainability"), "budget");
    EXPECT_EQ(match_keyword("Budget"), std::nullopt);  // case-sensitive
    EXPECT_EQ(match_keyword("our organization"), "about the organisation");
    EXPECT_EQ(match_keyword("nothing here"), std::nullopt);
}

TEST(ImportMatcher, LongHeadingIsReadQuickly) {
    QStringList Words;
    while (Words.join(' ').size() < 5000) {
        Words << "community"
              << "water"
              << "access"
              << "programme"
              << "phase";
    }
    const QString Heading = Words.join(' ').left(5000);
    QElapsedTimer Timer;
    Timer.start();
    const Match Got = match_heading(Heading);
    // Generous: a reader that compares every character with every other takes seconds.
    EXPECT_LT(Timer.elapsed(), 1000);
    EXPECT_EQ(Got.Status, UNMATCHED);
}

TEST(ImportMatcher, MatchJson) {
    const QString Read = write_json(match_heading("monitoring and evaluations").to_json(), JsonStyle::Plan);
    EXPECT_EQ(Read,
              R"({"status": "MATCHED", "key": "m&e", "confidence": 0.977, "rule": "similar", "suggestion": null})");
    EXPECT_EQ(write_json(Match{}.to_json(), JsonStyle::Plan),
              R"({"status": "UNMATCHED", "key": null, "confidence": 0.0, "rule": "", "suggestion": null})");
}

namespace {

PlanItem marked(const QString& Id, const QString& Marker, const QString& Action = ACTION_FILL_AI) {
    PlanItem Row;
    Row.SourceId = Id;
    Row.Heading = Id;
    Row.Marker = Marker;
    Row.Action = Action;
    return Row;
}

}  // namespace

TEST(ImportMatcher, ItemLookupGivesThePlansOwnRows) {
    ImportPlan Plan;
    Plan.Items = {marked("a", MARKER_FILLED), marked("b", MARKER_FILLED, ACTION_KEEP), marked("a", MARKER_REVIEW)};
    EXPECT_EQ(Plan.item("z"), nullptr);
    ASSERT_NE(Plan.item("a"), nullptr);
    EXPECT_EQ(Plan.item("a")->Marker, MARKER_FILLED);  // the first of two
    Plan.item("a")->IsChecked = true;
    EXPECT_TRUE(ImportPlan::from_json(Plan.to_json())->Items[0].IsChecked);

    QList<PlanItem*> All = Plan.items();
    ASSERT_EQ(All.size(), 3);
    EXPECT_EQ(All[2], &Plan.Items[2]);
    All.removeFirst();
    EXPECT_EQ(Plan.Items.size(), 3);
    EXPECT_EQ(Plan.items(ACTION_KEEP), QList<PlanItem*>{&Plan.Items[1]});
    EXPECT_TRUE(Plan.items(ACTION_EMPTY).isEmpty());
}

TEST(ImportMatcher, PlanTextByteForByte) {
    ImportPlan Plan;
    Plan.File = QStringLiteral("Pr\u00e9sentation.docx");
    JsonValue Slots = JsonValue::array();
    Slots.append(QStringLiteral("s1"));
    Plan.Extra = {{"slots", Slots}, {"file", JsonValue("stale")}};
    PlanItem Row = marked("s1", MARKER_FILLED, ACTION_FILL_TEMPLATE);
    Row.Heading = QStringLiteral("Budget \u2014 Caf\u00e9\x1f");
    Row.Match = match_heading("budget");
    Row.OrgKey = "budget";
    Row.Trust = "direct";
    Row.FactsUsed = {{"Budget.TotalAmount", "12,000"}, {"Budget.Lines", "Staff: 5,000"}};
    Row.Notes = {QStringLiteral("\u26A0 check \"figures\"")};
    Plan.Items = {Row};

    const QString Text = Plan.to_json();
    EXPECT_EQ(Text, QStringLiteral(
                        "{\"slots\": [\"s1\"], \"file\": \"Pr\u00e9sentation.docx\", "
                        "\"schema\": \"tallowmere.import.plan/1\", \"kind\": \"proposal\", \"items\": [{"
                        "\"source_id\": \"s1\", \"heading\": \"Budget \u2014 Caf\u00e9\\u001f\", \"level\": 1, "
                        "\"match\": {\"status\": \"MATCHED\", \"key\": \"budget\", \"confidence\": 1.0, "
                        "\"rule\": \"exact\", \"suggestion\": null}, \"org_key\": \"budget\", "
                        "\"action\": \"FILL_TEMPLATE\", \"marker\": \"FILLED\", \"trust\": \"direct\", "
                        "\"facts_used\": [\"Budget.Lines\", \"Budget.TotalAmount\"], \"missing\": [], "
                        "\"reason\": \"\", \"is_checked\": false, \"is_duplicate\": false, \"is_added\": false, "
                        "\"has_table_shell\": false, \"notes\": [\"\u26A0 check \\\"figures\\\"\"]}], \"notes\": []}"));
    EXPECT_EQ(Plan.Extra.size(), 2);  // writing leaves the plan's own Extra alone

    // Read back: fact texts are gone and the names sorted; everything else is equal.
    const std::optional<ImportPlan> Read = ImportPlan::from_json(Text);
    ASSERT_TRUE(Read.has_value());
    EXPECT_EQ(Read->Extra, (JsonValue::Object{{"slots", Slots}}));
    EXPECT_EQ(Read->File, Plan.File);
    PlanItem Expected = Row;
    Expected.FactsUsed = {{"Budget.Lines", ""}, {"Budget.TotalAmount", ""}};
    EXPECT_EQ(Read->Items, QList<PlanItem>{Expected});
    EXPECT_TRUE(Read->to_json().startsWith(
        QStringLiteral(R"({"slots": ["s1"], "schema": "tallowmere.import.plan/1", "file": "Présentation.docx", )")));
}

TEST(ImportMatcher, CountsAndSummary) {
    ImportPlan Plan;
    EXPECT_EQ(Plan.summary_text(),
              QString::fromUtf8("0 sections \u00b7 0 \u2705 \u00b7 0 \u25d0 \u00b7 0 \u26a0 \u00b7 0 \u26aa"));
    for (const QString& Marker : {MARKER_REVIEW, QStringLiteral("ODD"), MARKER_FILLED, MARKER_REVIEW, QString()}) {
        PlanItem Item;
        Item.Marker = Marker;
        Plan.Items.append(Item);
    }
    const QList<std::pair<QString, int>> Expected = {{MARKER_FILLED, 1}, {MARKER_PARTIAL, 0}, {MARKER_REVIEW, 2},
                                                     {MARKER_EMPTY, 0},  {"ODD", 1},          {"", 1}};
    EXPECT_EQ(Plan.counts(), Expected);
    // Items with another marker add to the total only.
    EXPECT_EQ(Plan.summary_text(),
              QString::fromUtf8("5 sections \u00b7 1 \u2705 \u00b7 0 \u25d0 \u00b7 2 \u26a0 \u00b7 0 \u26aa"));
    EXPECT_EQ(Plan.Items[0].icon(), QString::fromUtf8("\u26a0"));
    EXPECT_EQ(Plan.Items[1].icon(), QString());
}

namespace {

// A source outline's map as the import stores it: a section whose body items carry their
// paragraph patterns, with text outside ASCII.
JsonValue stored_outline() {
    JsonValue Pattern = parse_json(
        QStringLiteral(R"({"role": "context", "sentence_plan": ["claim", "evidence"], "sentences": 2, "words": 31, )"
                       R"("avg_sentence_words": 15, "stance": "neutral", "voice": "we", "register": "formal", )"
                       R"("connectives": ["however"]})"));
    JsonValue Body = JsonValue::array();
    for (int Index = 0; Index < 40; ++Index) {
        Body.append(JsonValue(JsonValue::Object{{"kind", "paragraph"},
                                                {"style", QStringLiteral("Corps de texte — %1").arg(Index)},
                                                {"line_height", 1.15},
                                                {"pattern", Pattern}}));
    }
    JsonValue Section(JsonValue::Object{{"id", "s1"},
                                        {"heading", QStringLiteral("Contexte et justification 💧")},
                                        {"level", 1},
                                        {"body", Body},
                                        {"children", JsonValue::array()}});
    return JsonValue(JsonValue::Object{{"schema", "tallowmere.import.source_outline/2"},
                                       {"file", QStringLiteral("Rapport annuel.docx")},
                                       {"sections", JsonValue(JsonValue::Array{Section})}});
}

}  // namespace

TEST(ImportMatcher, APlanKeepsItsOutlinePackedAndWritesItAsStoredPlansHoldIt) {
    const JsonValue Outline = stored_outline();
    // The form every stored plan has: the outline a tree among the extras.
    ImportPlan AsTree;
    AsTree.Items = {marked("s1", MARKER_EMPTY)};
    AsTree.Extra = {{"source_copy", "kept/Rapport annuel.docx"}, {"outline", Outline}, {"slots", JsonValue::object()}};
    const QString Stored = AsTree.to_json();

    ImportPlan Packed = AsTree;
    Packed.set_outline(Outline);
    EXPECT_TRUE(JsonValue(Packed.Extra).value("outline").is_null());
    EXPECT_FALSE(Packed.PackedOutline.isEmpty());
    EXPECT_LT(Packed.PackedOutline.size(), Stored.toUtf8().size() / 4);
    EXPECT_EQ(Packed.outline(), Outline);
    EXPECT_TRUE(Packed.has_outline());
    EXPECT_EQ(Packed.to_json(), Stored);
    // Its UTF-8, made without the text, is the text's byte for byte, the outline's non-ASCII too.
    EXPECT_EQ(Packed.to_json_utf8(), Stored.toUtf8());
    EXPECT_EQ(AsTree.to_json_utf8(), Stored.toUtf8());

    // A packed outline whose bytes are no UTF-8 is written as the text form reads it.
    ImportPlan Damaged = AsTree;
    Damaged.set_packed_outline(qCompress(QByteArray("{\"sections\": \"caf\xC3\"}")));
    EXPECT_EQ(Damaged.to_json_utf8(), Damaged.to_json().toUtf8());
    EXPECT_TRUE(Damaged.to_json_utf8().isValidUtf8());

    // A plan stored in the old form reads with its outline packed and writes back unchanged.
    const std::optional<ImportPlan> Read = ImportPlan::from_json(Stored);
    ASSERT_TRUE(Read.has_value());
    EXPECT_FALSE(Read->PackedOutline.isEmpty());
    EXPECT_EQ(Read->outline(), Outline);
    EXPECT_EQ(Read->to_json(), Stored);
    EXPECT_EQ(Read->Items, AsTree.Items);

    // An outline added to a plan without one goes last among its extras.
    ImportPlan Added;
    Added.Extra = {{"slots", JsonValue::object()}};
    Added.set_packed_outline(pack_json(Outline));
    EXPECT_EQ(Added.Extra.last().first, QStringLiteral("outline"));
    EXPECT_EQ(parse_json(Added.to_json()).value("outline"), Outline);
}

// The reading thread packs the outline as it writes it and the run reads its nodes from the
// packed text in place: both give what the tree would, byte for byte and node for node, over
// the outlines of the golden Word files and a long report of several chunks' text.
TEST(ImportMatcher, AnOutlinePackedAsItIsWrittenAndReadInPlaceIsTheTreesOwn) {
    QStringList Paths;
    QDirIterator Files(QStringLiteral(TALLOWMERE_TEST_DATA_DIR "/golden"), {QStringLiteral("*.docx")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (Files.hasNext()) {
        Paths.append(Files.next());
    }
    ASSERT_GE(Paths.size(), 10);
    QTemporaryDir Folder;
    WordFixture Report;
    Report.Styles =
        "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/></w:style>"
        "<w:style w:type=\"paragraph\" w:styleId=\"Heading2\"><w:name w:val=\"heading 2\"/></w:style>";
    for (int Index = 0; Index < 3000; ++Index) {
        if (Index % 60 == 0) {
            Report.Body += word_paragraph("Objectif " + QByteArray::number(Index / 60 + 1) +
                                              " \xF0\x9F\x92\xA7 l\xE2\x80\x99"
                                              "eau",
                                          "<w:pStyle w:val=\"Heading1\"/>");
        } else if (Index % 20 == 0) {
            Report.Body +=
                word_paragraph("Activit\xC3\xA9 " + QByteArray::number(Index), "<w:pStyle w:val=\"Heading2\"/>");
        }
        Report.Body += word_paragraph("Les animatrices ont r\xC3\xA9uni " + QByteArray::number(Index) +
                                      " familles du village pour parler de l\xE2\x80\x99hygi\xC3\xA8ne.");
    }
    Paths.append(write_word_fixture(Report, Folder.filePath(QStringLiteral("rapport.docx"))));
    for (const QString& Path : std::as_const(Paths)) {
        SCOPED_TRACE(Path.toStdString());
        const SourceOutline Outline = analyse_import(Path).Outline;
        const JsonValue Tree = Outline.to_json();
        const QByteArray Packed = pack_outline(Outline);
        EXPECT_EQ(Packed, pack_json(Tree));
        EXPECT_EQ(nodes_by_id_in_text(unpack_json_text(Packed)), nodes_by_id(Tree));
    }
}

// Text the outline's writer never makes reads as the tree's reading reads it, or fails as it does.
TEST(ImportMatcher, AnOutlineReadInPlaceFailsAsTheTreeDoes) {
    const QList<QByteArray> Texts = {
        "",
        "{}",
        R"({"schema": "tallowmere.import.source_outline/2"})",
        R"({"sections": [{"id": "a", "body": [], "children": [{"id": "b"}]}, {"id": "a", "level": 2}]})",
        R"({"sections": [{"id": "a", "body": {"kind": "paragraph"}}]})",
        R"({"sections": [{"id": "a", "body": [{"kind": "paragraph", "words": "many"}]}]})",
        R"({"sections": [{"id": "a", "level": "one"}]})",
        R"({"sections": {"id": "a"}})",
        R"({"sections": [5]})",
    };
    for (const QByteArray& Text : Texts) {
        SCOPED_TRACE(Text.toStdString());
        std::optional<QHash<QString, OutlineNode>> FromTree;
        QString TreeError;
        try {
            FromTree = nodes_by_id(Text.isEmpty() ? JsonValue() : parse_json_utf8(Text));
        } catch (const SourceOutlineError& Error) {
            TreeError = Error.message();
        }
        if (FromTree) {
            EXPECT_EQ(nodes_by_id_in_text(Text), *FromTree);
            continue;
        }
        try {
            nodes_by_id_in_text(Text);
            ADD_FAILURE() << "read";
        } catch (const SourceOutlineError& Error) {
            EXPECT_EQ(Error.message(), TreeError);
        }
    }
    EXPECT_THROW(nodes_by_id_in_text(R"({"sections": [{"id": "a")"), JsonParseError);
}

TEST(ImportMatcher, AnEmptyOutlineStaysAsItIsAndCountsAsNone) {
    for (const QString& Text :
         {QStringLiteral(R"({"outline": {}, "items": []})"), QStringLiteral(R"({"outline": null, "items": []})"),
          QStringLiteral(R"({"items": []})")}) {
        const std::optional<ImportPlan> Read = ImportPlan::from_json(Text);
        ASSERT_TRUE(Read.has_value()) << Text.toStdString();
        EXPECT_TRUE(Read->PackedOutline.isEmpty()) << Text.toStdString();
        EXPECT_FALSE(Read->has_outline()) << Text.toStdString();
        EXPECT_EQ(parse_json(Read->to_json()).value("outline"), parse_json(Text).value("outline"));
    }
    ImportPlan Plan;
    Plan.set_outline(stored_outline());
    Plan.set_outline(JsonValue::object());
    EXPECT_FALSE(Plan.has_outline());
    EXPECT_EQ(parse_json(Plan.to_json()).value("outline"), JsonValue::object());
}

// A stored plan's outline is packed from its text as it stands, without its tree: the plan
// read is the one the tree gives (its outline, its other members, its text written back),
// and an outline that is no JSON fails the read as the tree's reading does.
TEST(ImportMatcher, AStoredOutlineIsReadFromItsTextAsTheTreeReadsIt) {
    const QString Outline = write_json(stored_outline(), JsonStyle::Plan);
    const QStringList Texts = {
        // As the program stores it, and spaced as an older writer or a person might.
        R"({"source_copy": "a.docx", "outline": )" + Outline + R"(, "items": [{"source_id": "s1"}], "notes": ["n"]})",
        "{\n  \"outline\" :\t" + Outline + " ,\n  \"items\": []\n}",
        R"({"items": [], "outline": {"sections": [{"id": "a\"b\\c\u00e9", "level": 1, "n": -1.5e3, "t": true}]}})",
        // Two outlines: the last one counts, in the first one's place.
        R"({"outline": {"sections": []}, "items": [], "outline": {"sections": [{"id": "b"}]}})",
        R"({"outline": {"sections": [{"id": "a"}]}, "items": [], "outline": {}})",
        // Text that is no JSON inside or after the outline.
        R"({"outline": {"sections": [{"id": "a", "level": tru}]}, "items": []})",
        R"({"outline": {"sections": [{"id": "a\q"}]}, "items": []})",
        R"({"outline": {"sections": [{"id": "a"}], "items": []})",
        R"({"outline": {"sections": [1.]}, "items": []})",
        R"({"outline": {"sections": [1]}, "items": [] x})",
    };
    for (const QString& Text : Texts) {
        SCOPED_TRACE(Text.left(120).toStdString());
        std::optional<JsonValue> Tree;
        try {
            Tree = parse_json(Text);
        } catch (const JsonParseError&) {
        }
        const std::optional<ImportPlan> Read = ImportPlan::from_json(Text);
        if (!Tree) {
            EXPECT_FALSE(Read.has_value());
            continue;
        }
        ASSERT_TRUE(Read.has_value());
        EXPECT_EQ(Read->outline(), Tree->value("outline"));
        EXPECT_EQ(parse_json(Read->to_json()).value("outline"), Tree->value("outline"));
        QList<PlanItem> TreeItems;
        for (const JsonValue& Item : Tree->value("items").items()) {
            TreeItems << plan_item_from_json(Item);
        }
        EXPECT_EQ(Read->Items, TreeItems);
        QStringList Keys;
        for (const JsonValue::Member& Member : Read->Extra) {
            Keys << Member.first;
        }
        QStringList TreeKeys;
        for (const JsonValue::Member& Member : Tree->members()) {
            if (!QStringList{"schema", "file", "kind", "items", "notes"}.contains(Member.first)) {
                TreeKeys << Member.first;
            }
        }
        EXPECT_EQ(Keys, TreeKeys);
    }
    // What the program stores comes back byte for byte.
    const std::optional<ImportPlan> Stored = ImportPlan::from_json(Texts[0]);
    ASSERT_TRUE(Stored.has_value());
    EXPECT_EQ(ImportPlan::from_json(Stored->to_json())->to_json(), Stored->to_json());
}
