// The proposal's side of a donor-template fill, fixed for the fuzz targets: its plan read
// from the record, its answers without the editor document behind them. Only the donor's
// file comes from outside.

#include "services/donor_export/donor_template_exporter.h"
#include "services/grant_call/grant_call_funding.h"
#include "services/import/outline/import_outline.h"
#include "services/import/writer/import_generation.h"

std::optional<ImportPlan> donor_template_exporter::_plan(const Proposal& Item) {
    return ImportPlan::from_json(Item.ImportPlanJson);
}

QString donor_template_exporter::_norm(const QString& Text) {
    QString Normal;
    bool IsGap = false;
    for (const QChar Character : Text.toLower()) {
        const bool IsKept = (Character >= u'a' && Character <= u'z') || (Character >= u'0' && Character <= u'9');
        if (!IsKept) {
            IsGap = !Normal.isEmpty();
            continue;
        }
        if (IsGap) {
            Normal += u' ';
            IsGap = false;
        }
        Normal += Character;
    }
    return Normal;
}

QList<std::pair<QString, SectionAnswers>> editor_answers(const Proposal&, QHash<QString, QString>* Headings,
                                                         QStringList*) {
    if (Headings) {
        Headings->insert(QStringLiteral("s1"), QStringLiteral("\u2612 Our work in the villages"));
    }
    SectionAnswers Answer;
    Answer.Paragraphs = {QStringLiteral("We train teachers in twelve villages."),
                         QStringLiteral("Each school gets a well and a trained caretaker.")};
    // A table of the page under the question: the donor's own, filled, or one the writer made
    // between the two paragraphs.
    Answer.Tables = {{{QStringLiteral("Activity"), QStringLiteral("Months")},
                      {QStringLiteral("Wells dug\nand kept"), QStringLiteral("March")}}};
    Answer.TablesAt = {1};
    return {{QStringLiteral("s1"), Answer}};
}

std::pair<QString, bool> trim_to_limit(const QString& Text, const QString&, int Maximum) {
    return {Text.left(Maximum), Text.size() > Maximum};
}

// The plan's fact lookup beside the reader writes an amount; the fills never reach it, so
// the money formatting (and the settings it reads) stays out.
QString funding_text(const GrantCall&) {
    return {};
}

// How an answer without a place is named; the fills only collect these.
QString donor_template_exporter::_unplaced_entry(const QString& Heading, const QString& Text) {
    return Heading + QLatin1Char(':') + Text.left(40);
}

QString donor_template_exporter::_figure_left_empty(const QString& Label, const QString& Value) {
    return Label + QStringLiteral(" was left empty: ") + _unplaced_entry(QString(), Value);
}

// Questions and signature lines read as the fills compare them, without the list labels the
// plan's headings may carry.
QString donor_template_exporter::_question_key(const QString& Text) {
    return _norm(Text);
}

bool donor_template_exporter::_is_signature_line(const QString& Text) {
    return Text.contains(QStringLiteral("Signature"), Qt::CaseInsensitive);
}

// The page shows each of the donor's cells as the donor wrote it.
QString cell_without_figures(const QString& Text) {
    return Text;
}

// The page's lines carry no marks of a note's citation here.
QString donor_template_exporter::_without_note_marks(const QString& Text) {
    return Text;
}
