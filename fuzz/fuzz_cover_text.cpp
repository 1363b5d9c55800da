// Bytes as the text of an imported cover page: the first lines are the organisation's
// facts, the rest cover lines, rewritten with their dates. Nothing may crash or hang.

#include <QDate>
#include <QString>
#include <QStringList>

#include "services/import/outline/import_cover.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    if (Size == 0) {
        return 0;
    }
    const bool IsDayFirst = (Data[0] & 1) != 0;
    const QDate Today(2000 + Data[0] % 60, 1 + Data[0] % 12, 1 + Data[0] % 28);
    const QStringList Parts =
        QString::fromUtf8(reinterpret_cast<const char*>(Data + 1), static_cast<qsizetype>(Size - 1))
            .split(QLatin1Char('\n'));
    static const QStringList FACT_NAMES = {"NGOName", "GrantCall.DonorName", "Email", "Phone", "Website", "Address",
                                           "DarpanId"};
    CoverFacts Facts;
    QList<CoverTextLine> Lines;
    for (qsizetype Index = 0; Index < Parts.size(); ++Index) {
        if (Index < FACT_NAMES.size()) {
            Facts.append({FACT_NAMES.at(Index), Parts.at(Index)});
        } else {
            Lines.append({static_cast<int>(Index), Parts.at(Index), static_cast<double>(Parts.at(Index).size() % 7)});
        }
        replace_dates(Parts.at(Index), Today, IsDayFirst);
    }
    const QString SourceOrgName = Parts.value(FACT_NAMES.size()).left(12);
    rewrite_cover_lines(Lines, Facts, Parts.constFirst(), Today, IsDayFirst, SourceOrgName,
                        {Parts.constLast().left(8)});
    return 0;
}
