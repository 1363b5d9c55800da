#include "tests/support/golden_blocks.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>

namespace {

// One decimal place, without a sign on zero: 12 -> "12.0".
QString number(double Value) {
    const QString Text = QString::number(Value, 'f', 1);
    return Text == QStringLiteral("-0.0") ? QStringLiteral("0.0") : Text;
}

// Inline HTML as the text it shows: tags dropped, the escapes of html_escape undone.
QString shown_text(const QString& Html) {
    static const QRegularExpression BREAK(QStringLiteral("<br\\s*/?>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression TAG(QStringLiteral("<[^>]*>"));
    QString Text = Html;
    Text.replace(BREAK, QStringLiteral("\\n")).remove(TAG);
    Text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&#39;"), QStringLiteral("'"))
        .replace(QStringLiteral("&nbsp;"), QStringLiteral(" "))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return Text;
}

// A picture's data URI by its type alone ("image/png"): its bytes are the encoder's business.
QString picture(const QString& Uri) {
    const qsizetype Semicolon = Uri.indexOf(u';');
    return Uri.startsWith(QStringLiteral("data:")) && Semicolon > 5 ? Uri.mid(5, Semicolon - 5)
                                                                    : QStringLiteral("not a data URI");
}

QString optional_switch(const std::optional<bool>& Value) {
    return !Value.has_value() ? QStringLiteral("unset") : *Value ? QStringLiteral("on") : QStringLiteral("off");
}

QString optional_cm(const std::optional<double>& Value) {
    return Value.has_value() ? number(*Value) : QStringLiteral("unset");
}

// The first line of the block: kind and the facts that place it.
QString block_head(int Index, const proposal_import::Block& Each) {
    QStringList Facts{Each.Kind};
    if (Each.Kind == QStringLiteral("heading")) {
        Facts.append(QStringLiteral("level %1").arg(Each.Level));
    }
    if ((Each.Kind == QStringLiteral("bullet") || Each.Kind == QStringLiteral("number")) && Each.ListLevel > 1) {
        Facts.append(QStringLiteral("depth %1").arg(Each.ListLevel));
    }
    if (!Each.Align.isEmpty()) {
        Facts.append(QStringLiteral("align %1").arg(Each.Align));
    }
    if (Each.SourcePage != 1) {
        Facts.append(QStringLiteral("page %1").arg(Each.SourcePage));
    }
    if (Each.PageBreakBefore) {
        Facts.append(QStringLiteral("page break before"));
    }
    if (Each.IsItalic) {
        Facts.append(QStringLiteral("italic"));
    }
    if (Each.IsFormField) {
        Facts.append(QStringLiteral("form field"));
    }
    if (Each.SpaceBeforePt != 0.0 || Each.SpaceAfterPt != 0.0) {
        Facts.append(QStringLiteral("space %1/%2 pt").arg(number(Each.SpaceBeforePt), number(Each.SpaceAfterPt)));
    }
    if (Each.LineHeight != 0.0) {
        Facts.append(QStringLiteral("line %1").arg(number(Each.LineHeight)));
    }
    return QStringLiteral("[%1] %2").arg(Index).arg(Facts.join(QStringLiteral(", ")));
}

void append_block(QStringList& Lines, int Index, const proposal_import::Block& Each) {
    Lines.append(block_head(Index, Each));
    if (!Each.Style.isEmpty()) {
        Lines.append(QStringLiteral("  style: ") + Each.Style);
    }
    if (!Each.PlainText.isEmpty()) {
        Lines.append(QStringLiteral("  text: ") + Each.PlainText);
    }
    const QString Shown = shown_text(Each.Html).trimmed();
    if (!Each.Html.isEmpty() && Each.Html != Each.PlainText.toHtmlEscaped()) {
        Lines.append(QStringLiteral("  html: ") + Each.Html);
    } else if (Shown != Each.PlainText && !Shown.isEmpty()) {
        Lines.append(QStringLiteral("  shows: ") + Shown);
    }
    if (Each.Kind == QStringLiteral("table")) {
        qsizetype Columns = 0;
        for (const QStringList& Row : Each.Rows) {
            Columns = std::max(Columns, Row.size());
        }
        QStringList Facts{QStringLiteral("%1 rows x %2 columns").arg(Each.Rows.size()).arg(Columns)};
        if (Each.HasHeaderRow) {
            Facts.append(QStringLiteral("header row"));
        }
        if (!Each.TableStyle.isEmpty()) {
            Facts.append(QStringLiteral("style %1").arg(Each.TableStyle));
        }
        if (!Each.ColumnKey.isEmpty()) {
            Facts.append(QStringLiteral("column key %1").arg(Each.ColumnKey));
        }
        Lines.append(QStringLiteral("  table: ") + Facts.join(QStringLiteral(", ")));
        if (!Each.ColumnWidths.isEmpty()) {
            QStringList Widths;
            for (const double Width : Each.ColumnWidths) {
                Widths.append(number(Width));
            }
            Lines.append(QStringLiteral("  widths %: ") + Widths.join(u' '));
        }
        if (std::any_of(Each.ColumnAligns.cbegin(), Each.ColumnAligns.cend(),
                        [](const QString& Align) { return !Align.isEmpty(); })) {
            Lines.append(QStringLiteral("  aligns: ") + Each.ColumnAligns.join(QStringLiteral(" | ")));
        }
        for (const QStringList& Row : Each.Rows) {
            QStringList Cells;
            for (const QString& Cell : Row) {
                Cells.append(shown_text(Cell).trimmed());
            }
            Lines.append(QStringLiteral("  | ") + Cells.join(QStringLiteral(" | ")) + QStringLiteral(" |"));
        }
    }
    if (!Each.ImageUri.isEmpty()) {
        Lines.append(QStringLiteral("  picture: %1, %2 x %3 px")
                         .arg(picture(Each.ImageUri))
                         .arg(Each.ImageWidthPx)
                         .arg(Each.ImageHeightPx));
    }
    for (qsizetype Place = 0; Place < Each.Images.size(); ++Place) {
        QString Line = QStringLiteral("  picture in row: %1, width %2 px")
                           .arg(picture(Each.Images[Place].first))
                           .arg(Each.Images[Place].second);
        if (Place < Each.ImageSizes.size()) {
            const auto& [Width, Height, Drop] = Each.ImageSizes[Place];
            Line += QStringLiteral(", shown %1 x %2 px, %3 px down").arg(Width).arg(Height).arg(Drop);
        }
        Lines.append(Line);
    }
    if (Each.Kind == QStringLiteral("rule")) {
        Lines.append(QStringLiteral("  rule: %1 px, %2 %, colour %3")
                         .arg(Each.RuleThicknessPx)
                         .arg(number(Each.RuleWidthPercent))
                         .arg(Each.RuleColor.isEmpty() ? QStringLiteral("black") : Each.RuleColor));
    }
}

}  // namespace

QString golden_text(const ImportedProposal& Result) {
    QStringList Lines{
        QStringLiteral("title: ") + Result.Title,
        QStringLiteral("header: ") + Result.HeaderText,
        QStringLiteral("footer: ") + Result.FooterText,
        QStringLiteral("page numbers: ") + optional_switch(Result.ShowPageNumbers),
        QStringLiteral("margins cm (top bottom left right): %1 %2 %3 %4")
            .arg(optional_cm(Result.MarginTopCm), optional_cm(Result.MarginBottomCm), optional_cm(Result.MarginLeftCm),
                 optional_cm(Result.MarginRightCm)),
        QStringLiteral("source pages: %1").arg(Result.SourcePageCount),
        QStringLiteral("counts: %1 paragraphs, %2 tables, %3 pictures, %4 words")
            .arg(Result.ParagraphCount)
            .arg(Result.TableCount)
            .arg(Result.ImageCount)
            .arg(Result.WordCount),
    };
    for (const QString& Warning : Result.Warnings) {
        Lines.append(QStringLiteral("warning: ") + Warning);
    }
    for (const FormField& Field : Result.FormFields) {
        Lines.append(QStringLiteral("form field: name \"%1\", label \"%2\", value \"%3\", placeholder \"%4\", %5")
                         .arg(Field.Name, Field.Label, Field.Value, Field.Placeholder, Field.Kind));
    }
    for (auto Font = Result.EmbeddedFontFamilies.cbegin(); Font != Result.EmbeddedFontFamilies.cend(); ++Font) {
        Lines.append(QStringLiteral("embedded face: ") + Font.value());
    }
    for (qsizetype Index = 0; Index < Result.Blocks.size(); ++Index) {
        Lines.append(QString());
        append_block(Lines, int(Index + 1), Result.Blocks[Index]);
    }
    return Lines.join(u'\n') + u'\n';
}

std::vector<std::string> golden_cases(const QString& ReaderFolder) {
    std::vector<std::string> Cases;
    for (const QString& Name : QDir(ReaderFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        Cases.push_back(Name.toStdString());
    }
    return Cases;
}

void expect_golden(const QString& CaseFolder, const QString& Actual, const QString& FileName) {
    const QString Path = QDir(CaseFolder).filePath(FileName);
    QFile File(Path);
    if (qEnvironmentVariableIntValue(WRITE_GOLDEN_VARIABLE) == 1) {
        ASSERT_TRUE(File.open(QIODevice::WriteOnly | QIODevice::Truncate)) << Path.toStdString();
        File.write(Actual.toUtf8());
        return;
    }
    ASSERT_TRUE(File.open(QIODevice::ReadOnly))
        << Path.toStdString() << " is missing: run the case with " << WRITE_GOLDEN_VARIABLE << "=1 to write it";
    const QString Expected = QString::fromUtf8(File.readAll());
    if (Expected == Actual) {
        return;
    }
    const QStringList Want = Expected.split(u'\n');
    const QStringList Got = Actual.split(u'\n');
    qsizetype Line = 0;
    while (Line < Want.size() && Line < Got.size() && Want[Line] == Got[Line]) {
        ++Line;
    }
    ADD_FAILURE() << Path.toStdString() << " differs first at line " << Line + 1
                  << "\n  expected: " << (Line < Want.size() ? Want[Line] : QStringLiteral("(end)")).toStdString()
                  << "\n  read:     " << (Line < Got.size() ? Got[Line] : QStringLiteral("(end)")).toStdString()
                  << "\nThe whole text read:\n"
                  << Actual.toStdString() << "\nAfter a deliberate change, " << WRITE_GOLDEN_VARIABLE
                  << "=1 rewrites the expected files; review their diff.";
}
