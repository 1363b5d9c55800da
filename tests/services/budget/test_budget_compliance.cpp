// Donor requirements that cap a budget line's share, decided from the budget: which texts
// are caps, which line a cap is about, the verdict with its note, and what stays untouched.
#include <gtest/gtest.h>

#include <memory>

#include "platform/config.h"
#include "platform/locale/locale_service.h"
#include "services/budget/budget_compliance.h"

namespace {

// The name goes in as given, so a test can hold two lines called "Admin" and tell by their
// percents which one was picked.
ProposalBudgetLine line(const QString& Name, double Percent) {
    ProposalBudgetLine Line;
    Line.Name = Name;
    Line.Percent = Percent;
    // Ties the amount to the percent under the default total of 1000 in budget_of: 12% gives 120.
    // With another total the two no longer agree, which only matters to a test that passes its
    // own.
    Line.Amount = Percent * 10.0;
    return Line;
}

// Total comes last with a default because most cases here care about a line's share alone; the
// cases that need a budget with nothing to measure against pass 0 or a negative total.
ProposalBudget budget_of(const QList<ProposalBudgetLine>& Lines, double Total = 1000.0) {
    ProposalBudget Budget;
    Budget.TotalAmount = Total;
    Budget.Lines = Lines;
    return Budget;
}

// A requirement is a map with string keys, so a key misspelt here would read back as an empty
// value instead of failing to compile. IsMet stands for the verdict held before the budget is
// consulted, and there is no Note yet, so a Note in the result was added by the evaluation.
QVariantMap entry(const QString& Text, bool IsMet = true) {
    return {{QStringLiteral("Text"), Text},
            {QStringLiteral("Category"), QStringLiteral("Budget")},
            {QStringLiteral("IsMet"), IsMet}};
}

// The note an entry comes back with, or "unchanged" when it comes back as it went in.
QString verdict(const QString& Text, const ProposalBudget& Budget, bool WasMet = true) {
    const QVariantMap In = entry(Text, WasMet);
    // value(0) yields an empty map if the list comes back empty. That differs from In, so a lost
    // entry shows up as "over: " with no note instead of reading outside the list.
    const QVariantMap Out = evaluate_budget_caps({In}, Budget).value(0);
    // Whole maps are compared, so a flipped IsMet, an added Note or a stray key each count as a
    // change. "unchanged" therefore means more than "same verdict".
    if (Out == In) {
        return QStringLiteral("unchanged");
    }
    return (Out.value(QStringLiteral("IsMet")).toBool() ? QStringLiteral("met: ") : QStringLiteral("over: ")) +
           Out.value(QStringLiteral("Note")).toString();
}

}  // namespace

TEST(BudgetCaps, RequirementsThatCapALineAreDecidedFromTheBudget) {
    // 10.04 sits just above the 10% cap yet counts as met and is written 10.0%, while 10.06 in a
    // case below is written 10.1% and is over. The pair pins the tolerance to what the note's one
    // decimal shows, so a note cannot say 10.0% and "over" for a cap of 10%.
    const ProposalBudget Admin = budget_of({line("Admin", 10.04), line("Travel", 30.0)});
    // Two lines share the name "Admin", at 12 and 20. With a cap of 15% the first is met and the
    // second would be over, so the verdict reveals which of the equals was taken.
    const ProposalBudget Staff = budget_of({line("Admin", 12.0), line("Admin Staff", 14.0), line("Admin", 20.0)});
    // Matching ignores word order: "Staff and personnel" finds "Personnel Staff". "Staff" alone,
    // one of that name's two words, does not. The IT line is at 90 so that choosing it for a 10%
    // cap would give "over"; "unchanged" shows it was not chosen.
    const ProposalBudget Personnel = budget_of({line("Personnel Staff", 38.0), line("IT", 90.0)});
    const struct {
        const char* Text;
        // Several cases bind this reference to a temporary from budget_of. Brace initialisation of
        // the array extends such a temporary's life to that of Cases, so it is still there in the
        // loop; building a case through a constructor or a helper function would leave the
        // reference dangling.
        const ProposalBudget& Budget;
        const char* Expected;
    } Cases[] = {
        {"Admin cost must not exceed 10%", Admin, "met: Admin 10.0% \u2014 met in Budget (cap 10%)"},
        {"Admin cost must not exceed 10%", budget_of({line("Admin", 10.06)}),
         "over: Admin 10.1% \u2014 over the cap in Budget (cap 10%)"},
        {"Admin cost must not exceed 10%", budget_of({line("Admin", 12.345)}),
         "over: Admin 12.3% \u2014 over the cap in Budget (cap 10%)"},
        // "min" inside "admin" is no floor.
        {"Admin costs capped at 10%", Admin, "met: Admin 10.0% \u2014 met in Budget (cap 10%)"},
        {"Minimum 5% and maximum 10% for monitoring", budget_of({line("Monitoring", 8.0)}), "unchanged"},
        {"No less than 5% for admin", Admin, "unchanged"},
        {"Indirect costs not to exceed 7%", budget_of({line("Indirect", 9.0)}), "unchanged"},
        {"Keep admin costs to a maximum", Admin, "unchanged"},
        {"Admin costs are 10% of the budget", Admin, "unchanged"},
        // Only the first percentage counts; space before the sign; a decimal cap.
        {"Admin max 10% of the 80% direct costs", Admin, "met: Admin 10.0% \u2014 met in Budget (cap 10%)"},
        {"Admin max 10 %", Admin, "met: Admin 10.0% \u2014 met in Budget (cap 10%)"},
        {"Admin max 7.5%", Admin, "over: Admin 10.0% \u2014 over the cap in Budget (cap 7.5%)"},
        {"Admin max 12.345678%", Admin, "met: Admin 10.0% \u2014 met in Budget (cap 12.3457%)"},
        {"Overheads max 10%", Admin, "unchanged"},
        // Two words matched beat one; of equal scores the earlier line.
        {"Admin staff costs max 15%", Staff, "met: Admin Staff 14.0% \u2014 met in Budget (cap 15%)"},
        {"Admin up to 15%", Staff, "met: Admin 12.0% \u2014 met in Budget (cap 15%)"},
        {"Administration up to 15%", Admin, "unchanged"},
        {"Staff and personnel costs max 40%", Personnel, "met: Personnel Staff 38.0% \u2014 met in Budget (cap 40%)"},
        {"Staff costs max 40%", Personnel, "unchanged"},
        {"IT costs max 10%", Personnel, "unchanged"},
        // Digits of another script, read by their value.
        {"Admin max \u0661\u0660%", Admin, "met: Admin 10.0% \u2014 met in Budget (cap 10%)"},
    };
    for (const auto& Case : Cases) {
        // Both texts are decoded as UTF-8 because the expected notes hold a long dash and one
        // requirement holds Arabic-Indic digits; fromLatin1 would turn each into several wrong
        // characters.
        EXPECT_EQ(verdict(QString::fromUtf8(Case.Text), Case.Budget), QString::fromUtf8(Case.Expected)) << Case.Text;
    }
}

// A cap in any language the call reader finds budget caps in is judged as an English one is,
// its decimal comma read; a floor in those languages, as in English, leaves the point alone.
TEST(BudgetCaps, CapsInTheCallsLanguageAreDecidedFromTheBudget) {
    const struct {
        const char* Language;
        // The sentences place the figure differently: after the limiting words in French, before
        // them in "German after" and Hindi. Reading only one side of the percentage would miss
        // some of these caps.
        const char* Text;
        const char* Line;
        // Chosen so that a wrong reading shows. The German floor has its line at 5%, which a
        // mistaken cap of 10% or 30% would report as "met"; the Italian sentence without a cap has
        // 12%, which a mistaken cap of 10% would report as "over".
        double Percent;
        // The cap in the note proves how the figure was read. For Italian "7,5%" a reader that
        // stopped at the comma might take 5%, and a line at 8.0% would be over either way; only
        // "(cap 7.5%)" tells them apart.
        const char* Expected;
    } Cases[] = {
        {"French", "Les frais administratifs ne peuvent pas d\u00e9passer 10 % du budget.", "Frais administratifs",
         12.0, "over: Frais administratifs 12.0% \u2014 over the cap in Budget (cap 10%)"},
        {"Spanish", "Los gastos administrativos no podr\u00e1n superar el 10% del presupuesto.",
         "Gastos administrativos", 8.0, "met: Gastos administrativos 8.0% \u2014 met in Budget (cap 10%)"},
        {"Portuguese", "As despesas administrativas n\u00e3o poder\u00e3o ultrapassar 10% do or\u00e7amento.",
         "Despesas administrativas", 12.0,
         "over: Despesas administrativas 12.0% \u2014 over the cap in Budget (cap 10%)"},
        {"Italian", "Le spese di gestione non potranno superare il 7,5% del costo totale.", "Spese di gestione", 8.0,
         "over: Spese di gestione 8.0% \u2014 over the cap in Budget (cap 7.5%)"},
        {"Dutch", "De overheadkosten bedragen nooit meer dan 15% van de totale kosten.", "Overheadkosten", 12.0,
         "met: Overheadkosten 12.0% \u2014 met in Budget (cap 15%)"},
        {"German before", "Verwaltungskosten h\u00f6chstens 10 % der Gesamtkosten.", "Verwaltungskosten", 12.0,
         "over: Verwaltungskosten 12.0% \u2014 over the cap in Budget (cap 10%)"},
        {"German after", "Die Verwaltungskosten d\u00fcrfen 10 % der Gesamtkosten nicht \u00fcbersteigen.",
         "Verwaltungskosten", 8.0, "met: Verwaltungskosten 8.0% \u2014 met in Budget (cap 10%)"},
        {"Indonesian", "Biaya operasional tidak boleh melebihi 15% dari total anggaran.", "Biaya operasional", 20.0,
         "over: Biaya operasional 20.0% \u2014 over the cap in Budget (cap 15%)"},
        {"Swahili", "Gharama za utawala zisizidi 10% ya bajeti yote ya mradi.", "Gharama za utawala", 9.0,
         "met: Gharama za utawala 9.0% \u2014 met in Budget (cap 10%)"},
        {"Hindi",
         "\u092a\u094d\u0930\u0936\u093e\u0938\u0928\u093f\u0915 \u0932\u093e\u0917\u0924 \u0915\u0941\u0932 "
         "\u092c\u091c\u091f \u0915\u0947 10% \u0938\u0947 \u0905\u0927\u093f\u0915 \u0928\u0939\u0940\u0902 "
         "\u0939\u094b\u0928\u0940 \u091a\u093e\u0939\u093f\u090f\u0964",
         "\u092a\u094d\u0930\u0936\u093e\u0938\u0928\u093f\u0915 \u0932\u093e\u0917\u0924", 12.0,
         "over: \u092a\u094d\u0930\u0936\u093e\u0938\u0928\u093f\u0915 \u0932\u093e\u0917\u0924 12.0% \u2014 "
         "over the cap in Budget (cap 10%)"},
        {"Arabic",
         "\u0644\u0627 \u062a\u062a\u062c\u0627\u0648\u0632 \u0627\u0644\u062a\u0643\u0627\u0644\u064a\u0641 "
         "\u0627\u0644\u0625\u062f\u0627\u0631\u064a\u0629 10% \u0645\u0646 \u0627\u0644\u0645\u064a\u0632\u0627"
         "\u0646\u064a\u0629.",
         "\u0627\u0644\u062a\u0643\u0627\u0644\u064a\u0641 \u0627\u0644\u0625\u062f\u0627\u0631\u064a\u0629", 12.0,
         "over: \u0627\u0644\u062a\u0643\u0627\u0644\u064a\u0641 \u0627\u0644\u0625\u062f\u0627\u0631\u064a"
         "\u0629 12.0% \u2014 over the cap in Budget (cap 10%)"},
        {"German floor", "Der Eigenanteil betr\u00e4gt mindestens 10 % und h\u00f6chstens 30 % der Kosten.",
         "Eigenanteil", 5.0, "unchanged"},
        {"Indonesian floor", "Kontribusi mitra minimal 10% dan maksimal 30% dari anggaran.", "Kontribusi mitra", 5.0,
         "unchanged"},
        {"Italian, no cap", "Le spese di gestione sono il 10% del costo totale.", "Spese di gestione", 12.0,
         "unchanged"},
        // An Indonesian floor's word is a floor only before its figure.
        {"English minimal", "Keep admin costs minimal: max 10%.", "Admin", 12.0,
         "over: Admin 12.0% \u2014 over the cap in Budget (cap 10%)"},
    };
    for (const auto& Case : Cases) {
        // Names the language in a failure message. It is not handed to the evaluation, which has
        // to recognise the cap from the sentence itself.
        SCOPED_TRACE(Case.Language);
        EXPECT_EQ(verdict(QString::fromUtf8(Case.Text), budget_of({line(QString::fromUtf8(Case.Line), Case.Percent)})),
                  QString::fromUtf8(Case.Expected));
    }
}

TEST(BudgetCaps, TheBudgetOverridesTheKeywordVerdictBothWays) {
    const ProposalBudget Budget = budget_of({line("Admin", 40.0)});
    // The entry arrives as met and leaves as over, since 40 is above 10. The second check goes the
    // other way, from not met to met, since 40 is below 50.
    EXPECT_EQ(verdict(QStringLiteral("Admin max 10%"), Budget, true),
              QStringLiteral("over: Admin 40.0% \u2014 over the cap in Budget (cap 10%)"));
    EXPECT_EQ(verdict(QStringLiteral("Admin max 50%"), Budget, false),
              QStringLiteral("met: Admin 40.0% \u2014 met in Budget (cap 50%)"));
}

// A Brazilian organisation reads the note with its decimal comma.
TEST(BudgetCaps, TheNoteWritesTheRegionsDecimalMark) {
    // Starts from the loaded settings and changes the number format alone, so the rest of the
    // configuration stays as it is for other tests.
    auto Config = std::make_shared<AppConfig>(AppConfig::load());
    Config->number_format = QStringLiteral("EU");
    LocaleService::instance().reload(Config);
    const QString Note = verdict(QStringLiteral("Admin max 7.5%"), budget_of({line("Admin", 10.04)}));
    // Reloaded before the check because LocaleService is shared by the whole test process; tests
    // that run later expect the decimal point. The note is already a finished string and keeps its
    // comma.
    LocaleService::instance().reload();
    EXPECT_EQ(Note, QStringLiteral("over: Admin 10,0% \u2014 over the cap in Budget (cap 7,5%)"));
}

TEST(BudgetCaps, WithoutABudgetToMeasureAgainstNothingChanges) {
    const ProposalBudget WithLines = budget_of({line("Admin", 40.0)});
    const struct {
        const char* Name;
        // Optional because having no budget at all is a case of its own, apart from a budget
        // without lines or without a positive total.
        std::optional<ProposalBudget> Budget;
    } Cases[] = {{"no budget", std::nullopt},
                 {"no lines", budget_of({})},
                 {"total 0", budget_of({line("Admin", 40.0)}, 0.0)},
                 {"negative total", budget_of({line("Admin", 40.0)}, -5.0)}};
    // The first entry is a recognisable cap that a line at 40% would break, so an evaluation that
    // went ahead in the last two cases would change it.
    const QList<QVariantMap> In = {entry(QStringLiteral("Admin max 10%")), entry(QStringLiteral("Audit report"))};
    for (const auto& Case : Cases) {
        EXPECT_EQ(evaluate_budget_caps(In, Case.Budget), In) << Case.Name;
    }
}

TEST(BudgetCaps, TheListPassedInIsLeftAsItWasAndTheResultKeepsItsOrder) {
    // This entry already has a note, so the test can see whether a new verdict replaces the old
    // note or is added to it.
    QVariantMap Decided = entry(QStringLiteral("Admin max 10%"));
    Decided.insert(QStringLiteral("Note"), QStringLiteral("earlier note"));
    // The entry to be decided stands between two that must stay as they are, so a shifted or
    // reordered result would be noticed.
    const QList<QVariantMap> In = {entry(QStringLiteral("Audit report")), Decided, QVariantMap()};
    const QList<QVariantMap> Copy = In;
    const QList<QVariantMap> Out = evaluate_budget_caps(In, budget_of({line("Admin", 40.0)}));
    EXPECT_EQ(In, Copy);
    // An assertion, not an expectation: the checks below index the list, and running on with fewer
    // than three entries would read past its end.
    ASSERT_EQ(Out.size(), 3);
    EXPECT_EQ(Out[0], In[0]);
    // The new note stands alone, without "earlier note" before or after it.
    EXPECT_EQ(Out[1].value(QStringLiteral("Note")).toString(),
              QStringLiteral("Admin 40.0% \u2014 over the cap in Budget (cap 10%)"));
    EXPECT_EQ(Out[1].value(QStringLiteral("Category")).toString(), QStringLiteral("Budget"));
    // An empty map stays empty: neither IsMet nor Note is added to an entry without text.
    EXPECT_EQ(Out[2], QVariantMap());
}

// Letters, digits and the underscore on either side of a phrase make it part of a longer word,
// accented letters and digits of other scripts included; a bracket or a space does not. The space
// inside a phrase matches literally, so two spaces in "up  to" do not match "up to".
TEST(BudgetCaps, PhrasesCountOnlyAsWholeWords) {
    using budget_compliance::_mentions;
    const struct {
        const char* Text;
        const char* Phrase;
        bool Expected;
    } Cases[] = {
        {"min 10%", "min", true},      {"admin 10%", "min", false},   {"capital costs", "cap", false},
        {"maximum 5%", "max", false},  {"max_rate 5%", "max", false}, {"5max", "max", false},
        {"up  to 5%", "up to", false}, {"(cap) 5%", "cap", true},     {"capé", "cap", false},
        {"cap\u0661", "cap", false},   {"\u00e9min", "min", false},   {"not exceed 5%", "not exceed", true},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(_mentions(QString::fromUtf8(Case.Text), {QString::fromUtf8(Case.Phrase)}), Case.Expected)
            << Case.Text;
    }
}
