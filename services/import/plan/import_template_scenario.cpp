// Which of the three import scenarios a file is, and the short-lines rule that turns a
// file of plain short lines into headings before its outline is built.

#include <algorithm>

#include "services/document/contents_headings.h"
#include "services/import/base/proposal_import_records.h"
#include "services/import/base/word_count.h"
#include "services/import/outline/import_outline_internal.h"
#include "services/import/outline/import_outline_records.h"
#include "services/import/plan/import_template.h"
#include "utils/text_patterns.h"
#include "utils/text_utils.h"

using import_outline_detail::match_count;

namespace {

// A line's numbering ("3", "3.1", "1.2.3.4") followed by a space and text.
const QRegularExpression& NUMBERING() {
    static const QRegularExpression Pattern = text_pattern(u"^\\s*(\\d{1,2}(?:\\.\\d{1,2}){0,3})\\.?\\s+\\S");
    return Pattern;
}

// 1234567 as "1,234,567", whatever the locale.
QString grouped(qint64 Number) {
    QString Digits = QString::number(Number < 0 ? -Number : Number);
    for (qsizetype At = Digits.size() - 3; At > 0; At -= 3) {
        Digits.insert(At, QLatin1Char(','));
    }
    return Number < 0 ? QLatin1Char('-') + Digits : Digits;
}

double median(QList<int> Values) {
    if (Values.isEmpty()) {
        return 0.0;
    }
    std::sort(Values.begin(), Values.end());
    const qsizetype Middle = Values.size() / 2;
    return Values.size() % 2 == 1 ? Values[Middle] : (Values[Middle - 1] + Values[Middle]) / 2.0;
}

}  // namespace

int Classification::signal(const QString& Name) const {
    for (const auto& [Key, Count] : Signals) {
        if (Key == Name) {
            return Count;
        }
    }
    return 0;
}

const QRegularExpression& QUESTION_HEADING_PATTERN() {
    static const QRegularExpression Pattern = text_pattern(
        u"\\?\\s*$|^\\s*(?:\\d+(?:\\.\\d+)*\\.?\\s*)?(?:what|how|why|who|where|when|which|describe|explain|provide|"
        u"list)\\b",
        QRegularExpression::CaseInsensitiveOption);
    return Pattern;
}

Classification classify_import_document(const SourceOutline& Outline) {
    return classify_import_document(Outline, {});
}

Classification classify_import_document(const SourceOutline& Outline, const QList<FormField>& FormFields) {
    // A field is a blank to fill; a Word control the writer has filled (a budget's cells, an
    // applicant's name) is content, and signature fields count for nothing.
    int Fields = 0;
    for (const FormField& Field : FormFields) {
        const bool IsFilled = Field.Source == QLatin1String("docx") && !trim_unicode(Field.Value).isEmpty();
        Fields += Field.Kind != QLatin1String("signature") && !IsFilled ? 1 : 0;
    }
    int Placeholders = 0, LabelFields = 0, Instructions = 0, Limits = 0, GuidanceStyled = 0;
    int QuestionHeadings = 0, Headings = 0, EmptyTables = 0, Tables = 0;
    // What speaks for a filled proposal: prose, list items, figures and pictures; and the
    // blanks that are really blank (a label with nothing after it, not a filled one).
    int ProseWords = 0, ListItems = 0, Figures = 0, Pictures = 0, EmptyLabels = 0;
    // Prose under the headings: an outline leaves its sections all but empty.
    int HeadedProseWords = 0;
    static const QRegularExpression Figure = text_pattern(u"\\d");
    static const QRegularExpression BlankAfterColon = text_pattern(u"[:\uFF1A][\\s_.\u2026]*$");
    static const QRegularExpression RowNumber =
        text_pattern(u"^\\s*(\\d{1,3}|[ivxlc]{1,6}|[a-z])[.)]?\\s*$", QRegularExpression::CaseInsensitiveOption);
    qint64 TotalWords = 0;
    QList<int> BodyWords;
    for (const OutlineNode& Node : walk(Outline.Sections)) {
        const bool IsHeaded = !Node.Heading.isEmpty();
        if (IsHeaded) {
            ++Headings;
            QuestionHeadings += QUESTION_HEADING_PATTERN().match(Node.Heading).hasMatch() ? 1 : 0;
            Limits += LIMIT_PATTERN().match(Node.Heading).hasMatch() ? 1 : 0;
        }
        int NodeWords = 0;
        // A Contents lists the sections with their pages: its leaders ("History.......2")
        // are no blanks and its entries no labels to fill.
        const bool IsContents = IsHeaded && CONTENTS_HEADINGS.contains(normalized_contents_heading(Node.Heading));
        for (const BodyItem& Item : Node.Body) {
            NodeWords += Item.Words;
            if (IsContents && Item.Kind != QLatin1String("table")) {
                continue;
            }
            if (Item.Kind == QLatin1String("table")) {
                ++Tables;
                EmptyTables += Item.Shell.has_value() && Item.Shell->IsEmptyGrid ? 1 : 0;
                const QStringList Lines = Item.Text.value_or(QString()).split(QLatin1Char('\n'));
                for (qsizetype Row = 0; Row < Lines.size(); ++Row) {
                    const QStringList Cells = Lines[Row].split(QStringLiteral(" | "));
                    // A question asked in a table, the cells beside it left for the answer,
                    // asks as a question heading does; its numbers are no figures. A column
                    // of the questions' numbers before it ("1", "2.", "b)") is no answer.
                    const qsizetype Asked = Cells.size() >= 3 && RowNumber.match(Cells.first()).hasMatch() ? 1 : 0;
                    const bool IsQuestion = QUESTION_HEADING_PATTERN().match(Cells.at(Asked)).hasMatch();
                    const int RowLimits = match_count(LIMIT_PATTERN(), Cells.at(Asked));
                    if (Cells.size() >= 2 && (IsQuestion || RowLimits > 0) &&
                        std::all_of(Cells.cbegin() + Asked + 1, Cells.cend(), is_blank_text)) {
                        QuestionHeadings += IsQuestion ? 1 : 0;
                        Limits += RowLimits;
                        continue;
                    }
                    if (Row == 0) {
                        // The table's header.
                        continue;
                    }
                    for (const QString& Cell : Cells) {
                        Figures += Figure.match(Cell).hasMatch() ? 1 : 0;
                    }
                }
                continue;
            }
            if (Item.Kind == QLatin1String("image")) {
                ++Pictures;
                continue;
            }
            const QString Text = import_template::_text(Item);
            if (Item.Kind == QLatin1String("bullet") || Item.Kind == QLatin1String("number")) {
                ListItems += Item.ListItems ? std::max<int>(1, static_cast<int>(Item.ListItems->size())) : 1;
            } else if (Item.Words >= 15 && !Item.IsItalic && !INSTRUCTION_PATTERN().match(Text).hasMatch() &&
                       !LIMIT_PATTERN().match(Text).hasMatch()) {
                ProseWords += Item.Words;
                HeadedProseWords += IsHeaded ? Item.Words : 0;
            }
            EmptyLabels += is_label_field(Text) && BlankAfterColon.match(Text).hasMatch() ? 1 : 0;
            Placeholders += match_count(import_template::PLACEHOLDER_PATTERN(), import_template::_fillable_text(Item));
            LabelFields += is_label_field(Text) ? 1 : 0;
            Instructions += INSTRUCTION_PATTERN().match(Text).hasMatch() ? 1 : 0;
            Limits += match_count(LIMIT_PATTERN(), Text);
            GuidanceStyled += Item.IsItalic && !Text.isEmpty() ? 1 : 0;
        }
        TotalWords += NodeWords;
        if (IsHeaded) {
            BodyWords.append(NodeWords);
        }
    }
    const double MedianWords = median(BodyWords);

    Classification Result;
    Result.Signals = {
        {QStringLiteral("form_fields"), Fields},
        {QStringLiteral("placeholders"), Placeholders},
        {QStringLiteral("label_fields"), LabelFields},
        {QStringLiteral("instructions"), Instructions},
        {QStringLiteral("limits"), Limits},
        {QStringLiteral("guidance_styled"), GuidanceStyled},
        {QStringLiteral("question_headings"), QuestionHeadings},
        {QStringLiteral("headings"), Headings},
        {QStringLiteral("empty_tables"), EmptyTables},
        {QStringLiteral("tables"), Tables},
        {QStringLiteral("median_body_words"), static_cast<int>(MedianWords)},
    };
    const int Score = 3 * std::min(Fields, 3) + 2 * std::min(Placeholders, 4) + 2 * std::min(LabelFields, 4) +
                      2 * std::min(Instructions, 4) + 2 * std::min(Limits, 4) + std::min(GuidanceStyled, 3) +
                      std::min(QuestionHeadings, 3) + (MedianWords < 40 ? 1 : 0) + std::min(EmptyTables, 2);
    const int HardSignals = Fields + Placeholders + LabelFields + Instructions + Limits;
    // A donor's form leaves room to write and asks; a proposal fills it. Each real blank
    // weighs as much as 150 words of prose, each instruction to the applicant 100, each
    // question or limit 30 (a filled proposal keeps the donor's questions as its headings); a
    // document whose prose, lists, figures and pictures outweigh them is a proposal.
    const int RealBlanks = Fields + Placeholders + EmptyLabels + EmptyTables;
    const int Filled = ProseWords + 20 * ListItems + 10 * Figures + 40 * Pictures;
    const bool IsWritten =
        Filled >= 250 && Filled > 150 * RealBlanks + 100 * Instructions + 30 * (QuestionHeadings + Limits);

    // Bare headings above a proposal's prose are its title lines: an old Word file converted
    // by LibreOffice brings its title as bold lines and its section headings, a plain number
    // before bold words, as text. Such a file is a proposal, not an outline.
    if (Headings >= 3 && MedianWords < 5 && HardSignals == 0 && HeadedProseWords < 250) {
        Result.Kind = KIND_OUTLINE;
        Result.Confidence = TotalWords <= 20 ? 0.9 : 0.75;
        Result.Description = QStringLiteral("looks like an outline: %1 headings, almost no text").arg(Headings);
    } else if (Score >= 8 && IsWritten) {
        Result.Kind = KIND_PROPOSAL;
        Result.Confidence = 0.6;
        Result.Description = QStringLiteral(
                                 "looks like a completed proposal: %1 words of text, %2 list items, %3 figures and %4 "
                                 "blank fields")
                                 .arg(grouped(ProseWords))
                                 .arg(ListItems)
                                 .arg(Figures)
                                 .arg(RealBlanks);
    } else if (Score >= 8) {
        Result.Kind = KIND_TEMPLATE;
        Result.Confidence = std::min(0.95, 0.55 + Score / 40.0);
        QStringList Parts;
        if (Headings != 0) {
            Parts.append(QStringLiteral("%1 questions").arg(Headings));
        }
        if (Limits != 0) {
            Parts.append(QStringLiteral("%1 word limits").arg(Limits));
        }
        if (const int Blanks = Placeholders + LabelFields + Fields; Blanks != 0) {
            Parts.append(QStringLiteral("%1 blank fields").arg(Blanks));
        }
        Result.Description = QStringLiteral("looks like one: ") + Parts.join(QStringLiteral(", "));
    } else if (Score >= 4) {
        Result.Kind = Score >= 6 ? KIND_TEMPLATE : KIND_PROPOSAL;
        Result.Confidence = 0.45;
        Result.Description = QStringLiteral("closest match \u2014 few clear signals either way");
    } else {
        Result.Kind = KIND_PROPOSAL;
        Result.Confidence = TotalWords >= 300 ? 0.85 : 0.6;
        Result.Description =
            QStringLiteral("looks like a completed proposal: %1 words of text").arg(grouped(TotalWords));
    }
    return Result;
}

bool promote_short_lines_to_headings(QList<proposal_import::Block>& Blocks) {
    static const QStringList TEXT_KINDS = {QStringLiteral("paragraph"), QStringLiteral("bullet"),
                                           QStringLiteral("number"), QStringLiteral("heading")};
    QList<proposal_import::Block*> TextBlocks;
    for (proposal_import::Block& Block : Blocks) {
        if (TEXT_KINDS.contains(Block.Kind)) {
            TextBlocks.append(&Block);
        }
    }
    if (TextBlocks.isEmpty() || TextBlocks.size() > 40) {
        return false;
    }
    int Headings = 0;
    int Lines = 0;
    for (const proposal_import::Block* Block : TextBlocks) {
        Headings += Block->Kind == QLatin1String("heading") ? 1 : 0;
        const QString Line = trim_unicode(Block->PlainText);
        if (Line.isEmpty()) {
            continue;
        }
        // A line with a blank to fill ("Organisation: [Your answer]") is a form's, and a form
        // keeps its lines as the donor set them.
        if (whitespace_word_count(Line) > 10 || Line.endsWith(QLatin1Char('.')) || Line.endsWith(QLatin1Char('!')) ||
            Line.endsWith(QLatin1Char(';')) || import_template::PLACEHOLDER_PATTERN().match(Line).hasMatch()) {
            return false;
        }
        ++Lines;
    }
    if (Headings >= 3 || Lines < 3) {
        return false;
    }
    for (proposal_import::Block* Block : TextBlocks) {
        const QString Line = trim_unicode(Block->PlainText);
        if (Line.isEmpty()) {
            continue;
        }
        const bool IsListItem = Block->Kind == QLatin1String("bullet") || Block->Kind == QLatin1String("number");
        Block->Kind = QStringLiteral("heading");
        if (const QRegularExpressionMatch Numbering = NUMBERING().match(Line); Numbering.hasMatch()) {
            Block->Level = std::min(static_cast<int>(Numbering.captured(1).count(QLatin1Char('.'))) + 1, 6);
        } else if (IsListItem && Block->ListLevel > 1) {
            // A list's nested item is a section below the item it stands under.
            Block->Level = std::min(Block->ListLevel, 6);
        } else if (Block->Level < 1) {
            Block->Level = 1;
        }
    }
    return true;
}
