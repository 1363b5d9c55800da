#include "services/budget/budget_chart.h"

#include <array>

#include "utils/numeric.h"

const QString UNALLOCATED_SLICE_NAME = QStringLiteral("Unallocated");
const QString UNALLOCATED_SLICE_COLOR = QStringLiteral("#dcdcdc");
const QString UNALLOCATED_LABEL_COLOR = QStringLiteral("#555555");

namespace {

const std::array<const char*, 10> SLICE_COLORS = {"#2b67db", "#6a4fd8", "#197b49", "#8a5b12", "#0e6b7a",
                                                  "#c0392b", "#4f7fa8", "#7a6a2f", "#9a4f8a", "#3f7d7d"};

bool takes_slot(const ProposalBudgetLine& Line) {
    return Line.Amount > 0.0;
}

}  // namespace

QString slice_color_for(int Slot) {
    const int Count = static_cast<int>(SLICE_COLORS.size());
    return QString::fromLatin1(SLICE_COLORS.at(static_cast<size_t>(((Slot % Count) + Count) % Count)));
}

std::optional<int> budget_color_slot(const ProposalBudget& Budget, const ProposalBudgetLine& Line,
                                     const std::optional<QString>& SectionTab) {
    int Slot = 0;
    for (const ProposalBudgetLine* Row : Budget.top_level_lines(SectionTab)) {
        if (Row == &Line) {
            return takes_slot(*Row) ? std::optional<int>(Slot) : std::nullopt;
        }
        Slot += takes_slot(*Row) ? 1 : 0;
    }
    return std::nullopt;
}

QString budget_amount_text(double Amount) {
    QString Text = format_fixed(Amount, 2);
    if (Text.contains(QLatin1Char('.'))) {
        while (Text.endsWith(QLatin1Char('0'))) {
            Text.chop(1);
        }
        if (Text.endsWith(QLatin1Char('.'))) {
            Text.chop(1);
        }
    }
    return Text == QStringLiteral("-0") ? QStringLiteral("0") : Text;
}

QList<QStringList> budget_chart_rows(const ProposalBudget& Budget) {
    QList<QStringList> Rows;
    for (const ProposalBudgetLine* Row : Budget.top_level_lines()) {
        if (takes_slot(*Row) && !Row->Name.isEmpty()) {
            Rows.append({Row->Name, budget_amount_text(Row->Amount)});
        }
    }
    // Shares are of the grant, as the budget table's are: what no row takes is shown as such.
    const double Unallocated = Budget.unallocated_amount();
    if (!Rows.isEmpty() && Budget.TotalAmount > 0.0 && Unallocated > AMOUNT_EPSILON) {
        Rows.append({UNALLOCATED_SLICE_NAME, budget_amount_text(Unallocated)});
    }
    return Rows;
}
