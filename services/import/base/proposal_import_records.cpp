/*
 * Weighs imported blocks against MAX_IMPORT_BLOCKS and words what the user reads about an import.
 * ImportBlockTally adds up import_block_weight, which hands tables to table_block_weight, and
 * throws once the sum passes the limit. The refusal and the summary line both print figures
 * through with_comma_groups. The rest gives runs a comparable look and lists the form field's
 * members for the JSON exchange.
 */
#include "services/import/base/proposal_import_records.h"

#include <QDir>
#include <algorithm>

#include "utils/numeric.h"

QString with_comma_groups(qint64 Value) {
    const QString Digits = QString::number(Value < 0 ? -Value : Value);
    QString Grouped;
    for (qsizetype Index = 0; Index < Digits.size(); ++Index) {
        // The comma goes in where the digits still to come fill whole groups: 1234567 gets one
        // with 6 left and one with 3 left. Index 0 is skipped so that 123 does not become ",123".
        if (Index > 0 && (Digits.size() - Index) % 3 == 0) {
            Grouped += u',';
        }
        Grouped += Digits.at(Index);
    }
    return Value < 0 ? QStringLiteral("-") + Grouped : Grouped;
}

namespace {

// "3 tables", "1 table".
QString counted(int Count, const QString& Noun) {
    return QStringLiteral("%1 %2%3").arg(Count).arg(Noun, Count == 1 ? QString() : QStringLiteral("s"));
}

}  // namespace

namespace proposal_import {

// Mixes the same three fields that equality compares, so equal appearances hash alike.
size_t qHash(const Appearance& Key, size_t Seed) noexcept {
    return qHashMulti(Seed, Key.Font, Key.Size, Key.Color);
}

Appearance Run::appearance() const {
    // Rounding lets runs of 11.04 and 11.0 points share one appearance.
    return Appearance{FontStack.isEmpty() ? FontFamily : FontStack, round_to_places(PointSize, 1), Color};
}

}  // namespace proposal_import

const QList<FieldSpec<FormField>>& RecordFields<FormField>::fields() {
    static const QList<FieldSpec<FormField>> Fields = {
        RECORD_FIELD(FormField, Name),        RECORD_FIELD(FormField, Label),        RECORD_FIELD(FormField, Value),
        RECORD_FIELD(FormField, Placeholder), RECORD_FIELD(FormField, MaxLength),    RECORD_FIELD(FormField, Kind),
        RECORD_FIELD(FormField, Source),      RECORD_FIELD(FormField, PrintedLabel), RECORD_FIELD(FormField, Options),
        RECORD_FIELD(FormField, Asks),
    };
    return Fields;
}

QString too_many_blocks_message(std::optional<qsizetype> Count) {
    const QString Limit = with_comma_groups(MAX_IMPORT_BLOCKS);
    return QStringLiteral(
               "This document has %1 paragraphs, table cells and pictures; at most %2 can be imported at a "
               "time. Split it into smaller files and import each one.")
        .arg(Count ? with_comma_groups(*Count) : QStringLiteral("more than ") + Limit, Limit);
}

qsizetype table_block_weight(const QList<QStringList>& Rows, const QList<QStringList>& Spans) {
    qsizetype Cells = 0;
    for (qsizetype Index = 0; Index < Rows.size(); ++Index) {
        const QStringList& Row = Rows.at(Index);
        // A row without span entries yields an empty list, so its cells all count.
        const QStringList RowSpans = Spans.value(Index);
        const qsizetype Covered = std::count(
            RowSpans.cbegin(), RowSpans.cbegin() + std::min(RowSpans.size(), Row.size()), QLatin1String("-"));
        // A row of three cells with spans "2x1", "-" and "" weighs 2. A row covered entirely by
        // merges from above still weighs 1.
        Cells += std::max<qsizetype>(Row.size() - Covered, 1);
        // The cells of a table nested in a cell count as well: a cell's text is escaped, so
        // each cell element in its HTML is one of a nested table.
        for (const QString& Cell : Row) {
            Cells += Cell.count(QStringLiteral("<td")) + Cell.count(QStringLiteral("<th"));
        }
    }
    return std::max<qsizetype>(Cells, 1);
}

qsizetype import_block_weight(const proposal_import::Block& Item) {
    return Item.Kind == u"table" ? table_block_weight(Item.Rows, Item.CellSpans) : 1;
}

void ImportBlockTally::add(const proposal_import::Block& Item) {
    _count += import_block_weight(Item);
    // A count of exactly 60,000 passes. A table is added whole, so 59,990 plus a table of 20 cells
    // throws at 60,010.
    if (_count > MAX_IMPORT_BLOCKS) {
        throw ProposalImportError(too_many_blocks_message());
    }
}

void ImportBlockTally::add(const QList<proposal_import::Block>& Items) {
    for (const proposal_import::Block& Item : Items) {
        add(Item);
    }
}

QString ImportedProposal::summary_text() const {
    // The word and heading counts stay plural whatever their value ("1 headings").
    QStringList Parts = {with_comma_groups(WordCount) + QStringLiteral(" words"),
                         QStringLiteral("%1 headings").arg(HeadingTexts.size())};
    if (TableCount != 0) {
        Parts.append(counted(TableCount, QStringLiteral("table")));
    }
    if (ImageCount != 0) {
        Parts.append(counted(ImageCount, QStringLiteral("image")));
    }
    return Parts.join(QStringLiteral(" \u00b7 "));
}

// cleanPath only tidies the text of the path, so a missing file goes unnoticed here.
ProposalImporter::ProposalImporter(const QString& Path) : FilePath(QDir::cleanPath(Path)) {}
