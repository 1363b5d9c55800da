#include "services/budget/budget_document.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QTextTable>
#include <cmath>
#include <functional>

#include "platform/locale/locale_service.h"
#include "utils/html_escape.h"
#include "utils/numeric.h"
#include "utils/text_utils.h"

const QString BUDGET_TOTAL_LABEL = QStringLiteral("Total");
const QStringList BUDGET_TABLE_HEADERS = {QStringLiteral("Category"), QStringLiteral("Amount"), QStringLiteral("%")};
const QString BUDGET_CHART_CAPTION_PREFIX = QStringLiteral("Grey slice: ");

namespace {

// Transparent room between each edge of the chart image and the square around the pie.
constexpr int CHART_MARGIN_PX = 10;
// A full turn and twelve o'clock in Qt's sixteenths of a degree.
constexpr double FULL_TURN = 5760.0;
constexpr int TWELVE_O_CLOCK = 1440;

struct Slice {
    double Amount = 0.0;
    QString Color;
};

QString cell_text(const QTextTableCell& Cell) {
    QTextCursor Text = Cell.firstCursorPosition();
    Text.setPosition(Cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return trim_unicode(Text.selectedText());
}

// With the region's decimal mark, as every percentage the screens show.
QString percent_text(double Percent) {
    return format_number(Percent, LocaleService::instance().number_format_key(), 1);
}

QList<ProposalBudgetLine> copies(const ConstBudgetLineRefs& Lines) {
    QList<ProposalBudgetLine> Rows;
    Rows.reserve(Lines.size());
    for (const ProposalBudgetLine* Line : Lines) {
        Rows.append(*Line);
    }
    return Rows;
}

QString row_html(const QString& Indent, const ProposalBudgetLine& Line,
                 const std::function<QString(double)>& FormatCurrency) {
    return QStringLiteral("<tr><td align=\"left\">") + Indent + budget_document::_escape(Line.Name) +
           QStringLiteral("</td><td align=\"right\">") + budget_document::_escape(FormatCurrency(Line.Amount)) +
           QStringLiteral("</td><td align=\"right\">") + percent_text(Line.Percent) + QStringLiteral("%</td></tr>");
}

}  // namespace

bool is_budget_table_shape(const QTextTable& Table) {
    const QTextTableFormat Format = Table.format();
    const QTextLength Width = Format.width();
    if (Format.cellSpacing() != BUDGET_TABLE_CELL_SPACING || Format.cellPadding() != BUDGET_TABLE_CELL_PADDING ||
        Width.type() != QTextLength::PercentageLength || Width.rawValue() != BUDGET_TABLE_WIDTH_PERCENT ||
        Table.rows() < 1 || Table.columns() != BUDGET_TABLE_HEADERS.size()) {
        return false;
    }
    for (int Column = 0; Column < Table.columns(); ++Column) {
        if (cell_text(Table.cellAt(0, Column)) != BUDGET_TABLE_HEADERS.at(Column)) {
            return false;
        }
    }
    const QTextTableCell LastRowFirstCell = Table.cellAt(Table.rows() - 1, 0);
    return LastRowFirstCell.isValid() && cell_text(LastRowFirstCell) == BUDGET_TOTAL_LABEL;
}

namespace budget_document {

double _unallocated_remainder(const QList<ProposalBudgetLine>& Lines, double TotalAmount) {
    if (TotalAmount <= 0.0) {
        return 0.0;
    }
    NeumaierAccumulator Charted;
    for (const ProposalBudgetLine& Line : Lines) {
        if (Line.Amount > 0.0) {
            Charted.add(Line.Amount);
        }
    }
    const double Remainder = TotalAmount - Charted.total();
    return Remainder > AMOUNT_EPSILON ? Remainder : 0.0;
}

QString _escape(const QString& Text) {
    return html_escape_content(Text);
}

}  // namespace budget_document

std::optional<QByteArray> render_pie_chart_png(const QList<ProposalBudgetLine>& Lines, int SizePx, double TotalAmount) {
    QList<Slice> Slices;
    for (const ProposalBudgetLine& Line : Lines) {
        if (Line.Amount > 0.0) {
            Slices.append({Line.Amount, slice_color_for(static_cast<int>(Slices.size()))});
        }
    }
    const double Remainder = budget_document::_unallocated_remainder(Lines, TotalAmount);
    if (Remainder > 0.0) {
        Slices.append({Remainder, UNALLOCATED_SLICE_COLOR});
    }
    if (Slices.isEmpty()) {
        return std::nullopt;
    }
    NeumaierAccumulator Sum;
    for (const Slice& Each : Slices) {
        Sum.add(Each.Amount);
    }
    const double Total = Sum.total();
    if (Total <= 0.0) {
        return std::nullopt;
    }

    QImage Image(SizePx, SizePx, QImage::Format_ARGB32);
    Image.fill(Qt::transparent);
    {
        // The painter ends when this scope is left, also by an exception.
        QPainter Painter(&Image);
        Painter.setRenderHint(QPainter::Antialiasing, true);
        const QRect Pie(CHART_MARGIN_PX, CHART_MARGIN_PX, SizePx - 2 * CHART_MARGIN_PX, SizePx - 2 * CHART_MARGIN_PX);
        int StartAngle = TWELVE_O_CLOCK;
        for (const Slice& Each : Slices) {
            // Each span rounded on its own (halves to even); the last one is not corrected.
            const int SpanAngle = static_cast<int>(std::nearbyint(-FULL_TURN * Each.Amount / Total));
            Painter.setBrush(QColor(Each.Color));
            Painter.setPen(QColor(QStringLiteral("#ffffff")));
            Painter.drawPie(Pie, StartAngle, SpanAngle);
            StartAngle += SpanAngle;
        }
    }
    QByteArray Bytes;
    QBuffer Buffer(&Bytes);
    if (Buffer.open(QIODevice::WriteOnly)) {
        Image.save(&Buffer, "PNG");
    }
    return Bytes;
}

QString chart_data_uri(const QList<ProposalBudgetLine>& Lines, int SizePx, double TotalAmount) {
    const std::optional<QByteArray> Png = render_pie_chart_png(Lines, SizePx, TotalAmount);
    if (!Png || Png->isEmpty()) {
        return QString();
    }
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(Png->toBase64());
}

QString build_budget_table_html(const ProposalBudget& Budget, const std::function<QString(double)>& FormatCurrency,
                                const std::optional<QString>& SectionTab, bool IsChartIncluded) {
    using budget_document::_escape;
    const QStringList Tabs = SectionTab && !SectionTab->isEmpty() ? QStringList{*SectionTab} : Budget.section_tabs();
    const bool IsTitled = Tabs.size() > 1;
    QStringList Parts;
    for (const QString& Tab : Tabs) {
        const ConstBudgetLineRefs TopLevel = Budget.top_level_lines(Tab);
        if (TopLevel.isEmpty() && IsTitled) {
            continue;
        }
        if (IsTitled) {
            Parts << QStringLiteral("<p><b>") + _escape(Tab) + QStringLiteral("</b></p>");
        }
        Parts << QStringLiteral(
            "<table border=\"1\" cellspacing=\"0\" cellpadding=\"6\" width=\"100%\"><tr><th "
            "align=\"left\">Category</th><th align=\"right\">Amount</th><th align=\"right\">%</th></tr>");
        for (const ProposalBudgetLine* Line : TopLevel) {
            Parts << row_html(QString(), *Line, FormatCurrency);
            for (const ProposalBudgetLine* Child : Budget.children_of(*Line)) {
                Parts << row_html(QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;"), *Child, FormatCurrency);
            }
        }
        Parts << QStringLiteral("<tr><td align=\"left\"><b>") + BUDGET_TOTAL_LABEL +
                     QStringLiteral("</b></td><td align=\"right\"><b>") +
                     _escape(FormatCurrency(Budget.allocated_amount(Tab))) +
                     QStringLiteral("</b></td><td align=\"right\"><b>") + percent_text(Budget.allocated_percent(Tab)) +
                     QStringLiteral("%</b></td></tr></table>");
    }
    if (IsChartIncluded) {
        const QString ChartTab = Tabs.first();
        const QList<ProposalBudgetLine> ChartLines = copies(Budget.top_level_lines(ChartTab));
        const QString DataUri = chart_data_uri(ChartLines, CHART_SIZE_PX, Budget.TotalAmount);
        if (!DataUri.isEmpty()) {
            Parts << QStringLiteral("<p align=\"center\"><img src=\"") + DataUri + QStringLiteral("\" width=\"") +
                         QString::number(CHART_SIZE_PX) + QStringLiteral("\"></p>");
            const double Remainder = budget_document::_unallocated_remainder(ChartLines, Budget.TotalAmount);
            if (Remainder > 0.0) {
                Parts << QStringLiteral("<p align=\"center\"><i>") + BUDGET_CHART_CAPTION_PREFIX +
                             UNALLOCATED_SLICE_NAME + QLatin1Char(' ') +
                             percent_text(Budget.unallocated_percent(ChartTab)) + QStringLiteral("% of total grant (") +
                             _escape(FormatCurrency(Remainder)) + QStringLiteral(")</i></p>");
            }
        }
    }
    return Parts.join(QString());
}
