// Donor requirements that cap a budget line's share, decided from the budget: which texts
// are caps, which line a cap is about, the verdict with its note, and what stays untouched.
#include <gtest/gtest.h>

#include <memory>

#include "platform/config.h"
#include "platform/locale/locale_service.h"
#include "services/budget/budget_compliance.h"

namespace {

ProposalBudgetLine line(const QString& Name, double Percent) {
    ProposalBudgetLine Line;
    Line.Name = Name;
    Line.Percent = Percent;
    Line.Amount = Percent * 10.0;
    return Line;
}

ProposalBudget budget_of(const QList<ProposalBudgetLine>& Lines, double Total = 1000.0) {
    ProposalBudget Budget;
    Budget.TotalAmount = Total;
    Budget.Lines = Lines;
    return Budget;
}

QVariantMap entry(const QString& Text, bool IsMet = true) {
    return {{QStringLiteral("Text"), Text},
            {QStringLiteral("Category"), QStringLiteral("Budget")},
            {QStringLiteral("IsMet"), IsMet}};
}

// The note an entry comes back with, or "unchanged" when it comes back as it went in.
QString verdict(const QString& Text, const ProposalBudget& Budget, bool WasMet = true) {
    const QVariantMap In = entry(Text, WasMet);
    const QVariantMap Out = evaluate_budget_caps({In}, Budget).value(0);
    if (Out == In) {
        return QStringLiteral("unchanged");
    }
    return (Out.value(QStringLiteral("IsMet")).toBool() ? QStringLiteral("met: ") : QStringLiteral("over: ")) +
           Out.value(QStringLiteral("Note")).toString();
}

}  // namespace

TEST(BudgetCaps, RequirementsThatCapALineAreDecidedFromTheBudget) {
    const ProposalBudget Admin = budget_of({line("Admin", 10.04), line("Travel", 30.0)});
    const ProposalBudget Staff = budget_of({line("Admin", 12.0), line("Admin Staff", 14.0), line("Admin", 20.0)});
    const ProposalBudget Personnel = budget_of({line("Personnel Staff", 38.0), line("IT", 90.0)});
    const struct {
        const char* Text;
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
        EXPECT_EQ(verdict(QString::fromUtf8(Case.Text), Case.Budget), QString::fromUtf8(Case.Expected)) << Case.Text;
    }
}

TEST(BudgetCaps, TheBudgetOverridesTheKeywordVerdictBothWays) {
    const ProposalBudget Budget = budget_of({line("Admin", 40.0)});
    EXPECT_EQ(verdict(QStringLiteral("Admin max 10%"), Budget, true),
              QStringLiteral("over: Admin 40.0% \u2014 over the cap in Budget (cap 10%)"));
    EXPECT_EQ(verdict(QStringLiteral("Admin max 50%"), Budget, false),
              QStringLiteral("met: Admin 40.0% \u2014 met in Budget (cap 50%)"));
}

// A Brazilian organisation reads the note with its decimal comma.
TEST(BudgetCaps, TheNoteWritesTheRegionsDecimalMark) {
    auto Config = std::make_shared<AppConfig>(AppConfig::load());
    Config->number_format = QStringLiteral("EU");
    LocaleService::instance().reload(Config);
    const QString Note = verdict(QStringLiteral("Admin max 7.5%"), budget_of({line("Admin", 10.04)}));
    LocaleService::instance().reload();
    EXPECT_EQ(Note, QStringLiteral("over: Admin 10,0% \u2014 over the cap in Budget (cap 7,5%)"));
}

TEST(BudgetCaps, WithoutABudgetToMeasureAgainstNothingChanges) {
    const ProposalBudget WithLines = budget_of({line("Admin", 40.0)});
    const struct {
        const char* Name;
        std::optional<ProposalBudget> Budget;
    } Cases[] = {{"no budget", std::nullopt},
                 {"no lines", budget_of({})},
                 {"total 0", budget_of({line("Admin", 40.0)}, 0.0)},
                 {"negative total", budget_of({line("Admin", 40.0)}, -5.0)}};
    const QList<QVariantMap> In = {entry(QStringLiteral("Admin max 10%")), entry(QStringLiteral("Audit report"))};
    for (const auto& Case : Cases) {
        EXPECT_EQ(evaluate_budget_caps(In, Case.Budget), In) << Case.Name;
    }
}

TEST(BudgetCaps, TheListPassedInIsLeftAsItWasAndTheResultKeepsItsOrder) {
    QVariantMap Decided = entry(QStringLiteral("Admin max 10%"));
    Decided.insert(QStringLiteral("Note"), QStringLiteral("earlier note"));
    const QList<QVariantMap> In = {entry(QStringLiteral("Audit report")), Decided, QVariantMap()};
    const QList<QVariantMap> Copy = In;
    const QList<QVariantMap> Out = evaluate_budget_caps(In, budget_of({line("Admin", 40.0)}));
    EXPECT_EQ(In, Copy);
    ASSERT_EQ(Out.size(), 3);
    EXPECT_EQ(Out[0], In[0]);
    EXPECT_EQ(Out[1].value(QStringLiteral("Note")).toString(),
              QStringLiteral("Admin 40.0% \u2014 over the cap in Budget (cap 10%)"));
    EXPECT_EQ(Out[1].value(QStringLiteral("Category")).toString(), QStringLiteral("Budget"));
    EXPECT_EQ(Out[2], QVariantMap());
}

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
