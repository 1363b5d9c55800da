// Filling a donor's PDF form with MuPDF. Values are written straight into each field's
// /V, so none of the form's actions or scripts run (MuPDF's JavaScript stays off), and each
// filled widget's appearance is drawn anew from its value.

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <atomic>

#include "services/document/question_boxes.h"
#include "services/donor_export/donor_pdf_fill.h"
#include "services/donor_export/donor_template_exporter.h"
#include "services/import/base/mu_context.h"
#include "services/import/pdf/pdf_form_fields.h"
#include "services/import/pdf_layout/pdf_layout_reader.h"
#include "services/import/pdf_layout/pdf_page_tree.h"
#include "services/import/plan/import_template.h"
#include "services/import/writer/import_generation.h"
#include "utils/interruption.h"
#include "utils/text_patterns.h"
#include "utils/text_utils.h"

namespace {

using namespace pdf_field_tree;

struct FieldReading {
    QString Value;
    int MaxLength = 0;
};

// How a walk over the form's pages ended.
enum class PageWalk { Done, FieldLoops, TreeDamaged, TooManyPages, TooLong, Stopped };

std::atomic<qint64> FILL_TIME_LIMIT_MS{DONOR_PDF_FILL_TIME_LIMIT_MS};

// Calls Visit(widget, widget object, field object, name) for every widget of every page, page by page, over the
// pages the page tree really holds (its /Count is only the file's claim); a page that fails
// is passed over. The walk ends early, with what stopped it, when a widget's field chain
// does not end (no field of such a form is touched), when the tree is no tree or holds more
// pages than an import reads, when Started is older than the fill's time limit, and when
// the thread is asked to stop. Raises no error of its own; MuPDF's pass to the caller.
// Visit must let no MuPDF error out of it: the walk's copy of the name is alive while it
// runs, and MuPDF's errors jump over whatever C++ objects stand between throw and try.
template <typename Visitor>
PageWalk for_each_page_field(fz_context* Ctx, pdf_document* Document, const QElapsedTimer& Started, Visitor Visit) {
    const PdfPageLeaves Leaves = pdf_page_leaves(Ctx, Document);
    if (Leaves.IsRepeated || Leaves.IsParentLooping) {
        return PageWalk::TreeDamaged;
    }
    if (Leaves.Count > MAX_PDF_PAGES) {
        return PageWalk::TooManyPages;
    }
    PageWalk Outcome = PageWalk::Done;
    fz_var(Outcome);
    for (int Number = 0; Number < Leaves.Count && Outcome == PageWalk::Done; ++Number) {
        // A budget spent is spent at its last millisecond (hasExpired waits one more): a
        // limit of 0 stops the walk at once, however fast the form reads.
        if (Started.elapsed() >= FILL_TIME_LIMIT_MS.load()) {
            return PageWalk::TooLong;
        }
        if (QThread::currentThread()->isInterruptionRequested()) {
            return PageWalk::Stopped;
        }
        pdf_page* Page = nullptr;
        fz_var(Page);
        fz_try(Ctx) {
            Page = pdf_load_page(Ctx, Document, Number);
            for (pdf_annot* Widget = pdf_first_widget(Ctx, Page); Widget && Outcome == PageWalk::Done;
                 Widget = pdf_next_widget(Ctx, Widget)) {
                pdf_obj* Object = pdf_annot_obj(Ctx, Widget);
                if (!parent_chain_ends(Ctx, Object)) {
                    Outcome = PageWalk::FieldLoops;
                    break;
                }
                pdf_obj* Field = field_of(Ctx, Object);
                Visit(Widget, Object, Field, field_name(Ctx, Field));
            }
        }
        fz_always(Ctx) {
            fz_drop_page(Ctx, reinterpret_cast<fz_page*>(Page));
        }
        fz_catch(Ctx) {}
    }
    return Outcome;
}

// The error for the writer of a walk that ended early; nothing was written then.
void refuse_walk(PageWalk Outcome) {
    const QString Instead = QStringLiteral(" Nothing was written. Export as DOCX or PDF instead.");
    switch (Outcome) {
        case PageWalk::Done:
            return;
        case PageWalk::FieldLoops:
            throw AppError(QStringLiteral("The donor's PDF form cannot be filled: its fields are damaged (the field "
                                          "tree loops back on itself or is nested deeper than any real form).") +
                           Instead);
        case PageWalk::TreeDamaged:
            throw AppError(QStringLiteral("The donor's PDF form cannot be filled: its list of pages is damaged (a "
                                          "page is named more than once, or its parent entries loop).") +
                           Instead);
        case PageWalk::TooManyPages:
            throw AppError(QStringLiteral("The donor's PDF form cannot be filled: it has more than ") +
                           QLocale(QLocale::English).toString(MAX_PDF_PAGES) +
                           QStringLiteral(" pages, more than any donor's form.") + Instead);
        case PageWalk::TooLong:
            throw AppError(QStringLiteral("The donor's PDF form took too long to fill (more than ") +
                           QString::number(FILL_TIME_LIMIT_MS.load() / 1000) +
                           QStringLiteral(" seconds), so it was stopped.") + Instead);
        case PageWalk::Stopped:
            throw ReadInterrupted(QStringLiteral("The export was stopped."));
    }
}

QString take_characters(const QString& Text, int Count) {
    const QList<uint> Characters = Text.toUcs4();
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(Characters.constData()),
                             std::min<qsizetype>(Count, Characters.size()));
}

QString json_text(const JsonValue& Record, const QString& Key) {
    const JsonValue Value = Record.value(Key);
    if (Value.is_null()) {
        return QString();
    }
    if (Value.is_int()) {
        return QString::number(Value.to_int());
    }
    return Value.to_string();
}

// Ticks a check box's widget or clears it: the field's value and the widget's shown state
// become the box's own "on" state (the name of its appearance other than /Off), or /Off.
// Raises MuPDF's errors.
void set_box(fz_context* Ctx, pdf_obj* Widget, pdf_obj* Field, bool IsTicked) {
    pdf_obj* State = PDF_NAME(Off);
    pdf_obj* Normal = pdf_dict_getp(Ctx, Widget, "AP/N");
    const int Count = pdf_dict_len(Ctx, Normal);
    for (int Index = 0; IsTicked && Index < Count; ++Index) {
        pdf_obj* Key = pdf_dict_get_key(Ctx, Normal, Index);
        if (pdf_is_name(Ctx, Key) && !pdf_name_eq(Ctx, Key, PDF_NAME(Off))) {
            State = Key;
        }
    }
    if (IsTicked && State == PDF_NAME(Off)) {
        State = PDF_NAME(Yes);
    }
    pdf_dict_put(Ctx, Field, PDF_NAME(V), State);
    pdf_dict_put(Ctx, Widget, PDF_NAME(AS), State);
}

// The field's value set to Text, or left as it was when the field cannot take it.
void put_value(fz_context* Ctx, pdf_obj* Field, const char* Text) {
    fz_try(Ctx) {
        pdf_dict_put_text_string(Ctx, Field, PDF_NAME(V), Text);
    }
    fz_catch(Ctx) {}
}

// The box ticked or cleared, or left as it was when it cannot be.
void put_box(fz_context* Ctx, pdf_obj* Widget, pdf_obj* Field, bool IsTicked) {
    fz_try(Ctx) {
        set_box(Ctx, Widget, Field, IsTicked);
    }
    fz_catch(Ctx) {}
}

// The widget's look drawn anew from its field's value, so every reader shows the answer,
// those that do not draw fields themselves too; left as it was when it cannot be.
void redraw_widget(fz_context* Ctx, pdf_annot* Widget) {
    fz_try(Ctx) {
        pdf_dirty_annot(Ctx, Widget);
        pdf_update_annot(Ctx, Widget);
    }
    fz_catch(Ctx) {}
}

qsizetype character_count(const QString& Text) {
    return Text.toUcs4().size();
}

QString quoted(const QString& Text) {
    return QStringLiteral("\u201C") + Text + QStringLiteral("\u201D");
}

// One text field, check box or choice of the form as the import recorded it, and the
// section whose answer it takes.
struct FormFieldToFill {
    QString Name;
    QString Label;  // what the writer knows the field by: its tooltip or the words printed at it
    QString NormalLabel;
    QString PrintedLabel;  // the words the page prints at the field; empty when none
    QString NormalPrinted;
    QString Fill;  // the organisation's value recorded at import
    int MaxLength = 0;
    bool IsCheckBox = false;
    bool IsChoice = false;
    bool IsFigure = false;  // takes a figure alone: as its format or width says, or its question
    QStringList Options;    // a choice's: a list's items, a radio group's states, in page order
    std::optional<QString> SourceId;
};

// The text fields, check boxes and choices among the records, in order; a later record of a
// name takes the place of an earlier one.
QList<FormFieldToFill> fields_to_fill(const JsonValue::Array& Records) {
    QList<FormFieldToFill> Fields;
    for (const JsonValue& Record : Records) {
        const QString Kind = json_text(Record, QStringLiteral("Kind"));
        const bool IsCheckBox = Kind == QLatin1String("checkbox");
        const bool IsChoice = Kind == QLatin1String("choice");
        if (!Kind.isEmpty() && Kind != QLatin1String("text") && !IsCheckBox && !IsChoice) {
            continue;
        }
        FormFieldToFill Field;
        Field.Name = json_text(Record, QStringLiteral("Name"));
        const QString Label = json_text(Record, QStringLiteral("Label"));
        Field.Label = Label.isEmpty() ? Field.Name : Label;
        Field.NormalLabel = donor_template_exporter::_norm(Field.Label);
        Field.PrintedLabel = json_text(Record, QStringLiteral("PrintedLabel"));
        Field.NormalPrinted = donor_template_exporter::_norm(Field.PrintedLabel);
        Field.Fill = IsCheckBox || IsChoice ? QString() : json_text(Record, QStringLiteral("Fill"));
        Field.MaxLength = static_cast<int>(Record.value(QStringLiteral("MaxLength")).to_int(0));
        Field.IsCheckBox = IsCheckBox;
        Field.IsChoice = IsChoice;
        Field.IsFigure = !IsCheckBox && !IsChoice &&
                         (json_text(Record, QStringLiteral("Asks")) == QLatin1String("figure") ||
                          asks_for_figure(Field.PrintedLabel.isEmpty() ? Field.Label : Field.PrintedLabel));
        for (const JsonValue& Option : Record.value(QStringLiteral("Options")).items()) {
            Field.Options.append(Option.to_string());
        }
        Fields.removeIf([&Field](const FormFieldToFill& Each) { return Each.Name == Field.Name; });
        Fields.append(Field);
    }
    return Fields;
}

// Gives each field the section whose question is the label printed at it: the heading that
// reads as that label, else one that opens with it (a check box's or a choice's question
// carries its boxes and options after it), one section to one field, in the fields' order.
// Only a field that the page prints no label at, or whose label heads no section, is paired
// by its name or tooltip: the closest pairs first (a greater source id first between equal
// scores, then the field met first), so "budget" and "budget total" never take one answer;
// one left without a section is then given the first free section whose heading holds
// every word of its label, or short forms of them ("org_name" for "A. Name of
// organisation").
void assign_sections(QList<FormFieldToFill>& Fields, const QList<std::pair<QString, QString>>& Headings) {
    QSet<QString> Used;
    for (const bool IsWhole : {true, false}) {
        for (FormFieldToFill& Field : Fields) {
            const QString& Printed = Field.NormalPrinted;
            for (const auto& [Heading, SourceId] : Headings) {
                if (Field.SourceId || Printed.isEmpty() || Used.contains(SourceId)) {
                    continue;
                }
                if (IsWhole ? Heading == Printed : Heading.startsWith(Printed + QLatin1Char(' '))) {
                    Field.SourceId = SourceId;
                    Used.insert(SourceId);
                }
            }
        }
    }
    struct Candidate {
        double Score;
        qsizetype Field;
        QString SourceId;
    };
    QList<Candidate> Candidates;
    for (qsizetype Index = 0; Index < Fields.size(); ++Index) {
        if (Fields.at(Index).SourceId) {
            continue;
        }
        for (const auto& [Heading, SourceId] : Headings) {
            if (Used.contains(SourceId)) {
                continue;
            }
            const double Score = similarity(Fields.at(Index).NormalLabel, Heading);
            if (Score >= 0.6) {
                Candidates.append({Score, Index, SourceId});
            }
        }
    }
    std::stable_sort(Candidates.begin(), Candidates.end(), [](const Candidate& A, const Candidate& B) {
        if (A.Score != B.Score) {
            return A.Score > B.Score;
        }
        if (A.SourceId != B.SourceId) {
            return A.SourceId > B.SourceId;
        }
        return A.Field < B.Field;
    });
    for (const Candidate& Each : Candidates) {
        if (!Fields[Each.Field].SourceId && !Used.contains(Each.SourceId)) {
            Fields[Each.Field].SourceId = Each.SourceId;
            Used.insert(Each.SourceId);
        }
    }
    const auto Holds = [](const QStringList& HeadingWords, const QString& Word) {
        return std::any_of(HeadingWords.cbegin(), HeadingWords.cend(), [&](const QString& Each) {
            return Each == Word || (Word.size() >= 3 && Word.size() <= 5 && Each.startsWith(Word));
        });
    };
    for (FormFieldToFill& Field : Fields) {
        const QStringList Words = Field.NormalLabel.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const auto& [Heading, SourceId] : Headings) {
            if (Field.SourceId || Words.isEmpty() || Used.contains(SourceId)) {
                continue;
            }
            const QStringList HeadingWords = Heading.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (std::all_of(Words.cbegin(), Words.cend(),
                            [&](const QString& Word) { return Holds(HeadingWords, Word); })) {
                Field.SourceId = SourceId;
                Used.insert(SourceId);
            }
        }
    }
}

// The form's fields as the plan of Item records them, each given its section, and, in
// Questions, each section's heading as the plan has it, by source id.
QList<FormFieldToFill> paired_fields(const Proposal& Item, QList<std::pair<QString, QString>>* Questions) {
    const std::optional<ImportPlan> Plan = donor_template_exporter::_plan(Item);
    JsonValue::Array Records;
    QList<std::pair<QString, QString>> Headings;
    if (Plan) {
        for (const auto& [Key, Value] : Plan->Extra) {
            if (Key == QLatin1String("form_fields")) {
                Records = Value.items();
            }
        }
        for (const PlanItem& Entry : Plan->Items) {
            if (!Entry.Heading.isEmpty()) {
                Headings.append({donor_template_exporter::_norm(Entry.Heading), Entry.SourceId});
                Questions->append({Entry.SourceId, Entry.Heading});
            }
        }
    }
    QList<FormFieldToFill> Fields = fields_to_fill(Records);
    assign_sections(Fields, Headings);
    return Fields;
}

// What a check box's answer says: ticked, not ticked, or none when nothing was written
// or the words are no answer to a box.
std::optional<bool> tick_of(const QString& Answer) {
    static const QStringList TICKED = {QStringLiteral("\u2612"), QStringLiteral("\u2611"), QStringLiteral("\u2713"),
                                       QStringLiteral("\u2714"), QStringLiteral("\u2717"), QStringLiteral("\u2718"),
                                       QStringLiteral("x"),      QStringLiteral("[x]"),    QStringLiteral("(x)"),
                                       QStringLiteral("yes"),    QStringLiteral("y"),      QStringLiteral("ticked")};
    static const QStringList CLEAR = {QStringLiteral("\u2610"), QStringLiteral("[ ]"), QStringLiteral("( )"),
                                      QStringLiteral("no"), QStringLiteral("n")};
    const QString Text = fold_case(trim_unicode(Answer));
    if (TICKED.contains(Text)) {
        return true;
    }
    if (CLEAR.contains(Text)) {
        return false;
    }
    return std::nullopt;
}

// What a section that shows its answer as a table (the organisation's registrations under
// "Registration number") holds for a field: its first table's last column below the
// header, the cells that say something, one a line.
QString table_answer(const QList<QList<QStringList>>& Tables) {
    QStringList Cells;
    const QList<QStringList> Rows = Tables.value(0);
    for (qsizetype Row = 1; Row < Rows.size(); ++Row) {
        if (const QString Cell = trim_unicode(Rows[Row].value(Rows[Row].size() - 1)); !Cell.isEmpty()) {
            Cells.append(Cell);
        }
    }
    return Cells.join(QLatin1Char('\n'));
}

struct FittedValue {
    QString Text;  // empty when nothing of the answer could be written
    QString Note;  // what the writer is told, after the field's label
};

// An answer held to a field's limit of Limit characters. A figure (an amount, a telephone
// number) is written whole or not at all: its digit grouping may go ("KES 1500000" for
// "KES 1,500,000"), but it is never cut to another figure. Other text loses whole sentences
// from its end, then, when still too long, whole words; a number is never cut through.
FittedValue fitted_value(const QString& Value, int Limit) {
    static const QRegularExpression Grouping =
        text_pattern(u"(?<=\\d)[\\s,'\u00A0\u202F](?=\\d{3}(?!\\d)|\\d{2}[\\s,'\u00A0\u202F]\\d)");
    static const QRegularExpression SpaceAtNumber = text_pattern(u"\\s+(?=\\d)|(?<=\\d)\\s+");
    const QString Limits =
        QString::number(Limit) + (Limit == 1 ? QStringLiteral(" character") : QStringLiteral(" characters"));
    // A figure: an amount, a number or a code of digits, with at most a currency's letters.
    const qsizetype Letters = std::count_if(Value.cbegin(), Value.cend(), [](QChar Each) { return Each.isLetter(); });
    const bool IsFigure =
        Letters <= 4 && std::any_of(Value.cbegin(), Value.cend(), [](QChar Each) { return Each.isDigit(); });
    if (IsFigure) {
        QString Compact = trim_unicode(Value);
        Compact.remove(Grouping);
        if (character_count(Compact) > Limit) {
            Compact.remove(SpaceAtNumber);
        }
        if (character_count(Compact) <= Limit) {
            return {Compact,
                    QStringLiteral(" was written as ") + quoted(Compact) + QStringLiteral(" to fit its ") + Limits};
        }
        return {QString(), QStringLiteral(" was left empty: ") + quoted(trim_unicode(Value)) +
                               QStringLiteral(" is longer than its ") + Limits};
    }
    QString Text = take_characters(trim_to_limit(Value, QStringLiteral("characters"), Limit).first, Limit);
    const QList<uint> Whole = Value.toUcs4();
    const qsizetype Kept = character_count(Text);
    // Cut inside a word: the word's piece goes, and with it any figure it began.
    if (Kept < Whole.size() && Kept > 0 && !QChar::isSpace(static_cast<char32_t>(Whole.at(Kept))) &&
        !Text.back().isSpace() && Value.startsWith(Text)) {
        const qsizetype Space = std::max(Text.lastIndexOf(QLatin1Char(' ')), Text.lastIndexOf(QLatin1Char('\n')));
        Text = Space > 0 ? Text.left(Space) : QString();
    }
    Text = trim_unicode(Text);
    if (Text.isEmpty()) {
        return {QString(), QStringLiteral(" was left empty: its answer is longer than its ") + Limits};
    }
    return {Text, QStringLiteral(" was cut to its ") + Limits};
}

// The most lines of the donor's page joined into one of the paragraphs an import makes of
// them (a wrapped instruction, a footer over two lines).
constexpr int MAX_JOINED_DONOR_LINES = 6;

// The words the donor's form prints, normalised: each line of its pages, and each run of
// up to MAX_JOINED_DONOR_LINES lines read one after another, as an import may join them into
// one paragraph. Empty when the form's text cannot be read.
QSet<QString> printed_lines(const QString& SourcePath) {
    QSet<QString> Printed;
    QFile File(SourcePath);
    if (!File.open(QIODevice::ReadOnly)) {
        return Printed;
    }
    QStringList Pages;
    try {
        Pages = read_pdf_page_texts(File.readAll());
    } catch (const AppError&) {
        return Printed;
    }
    for (const QString& Page : std::as_const(Pages)) {
        QStringList Lines;
        for (const QString& Line : Page.split(QLatin1Char('\n'))) {
            if (const QString Normal = donor_template_exporter::_norm(Line); !Normal.isEmpty()) {
                Lines.append(Normal);
            }
        }
        for (qsizetype First = 0; First < Lines.size(); ++First) {
            QString Joined;
            for (qsizetype Last = First; Last < Lines.size() && Last < First + MAX_JOINED_DONOR_LINES; ++Last) {
                Joined += (Joined.isEmpty() ? QString() : QStringLiteral(" ")) + Lines.at(Last);
                Printed.insert(Joined);
            }
        }
    }
    return Printed;
}

// The lines of Texts the writer typed: those the donor's page prints (its footer, the
// instruction under a question, a heading) are the donor's, never an answer. A line of fewer
// than MinWords words the page prints too ("Yes", "India") may be either: it is the
// writer's.
QStringList writer_lines(const QStringList& Texts, const QSet<QString>& Printed, qsizetype MinWords = 1) {
    QStringList Typed;
    for (const QString& Text : Texts) {
        const QString Normal = donor_template_exporter::_norm(Text);
        if (!Printed.contains(Normal) || Normal.count(QLatin1Char(' ')) + 1 < MinWords) {
            Typed.append(Text);
        }
    }
    return Typed;
}

// The fewest words of a printed line that an answer of the same words is taken for.
constexpr qsizetype MIN_DONOR_LINE_WORDS = 3;

bool is_box(QChar Character) {
    return Character == QChar(0x2610) || Character == QChar(0x2611) || Character == QChar(0x2612);
}

// The options a choice's question offers with their boxes ("Type of applicant ☐ NGO
// ☒ Company"), in order: the words after each box, and whether it is ticked.
QList<std::pair<QString, bool>> offered_options(const QString& Text) {
    QList<std::pair<QString, bool>> Options;
    for (qsizetype Index = 0; Index < Text.size(); ++Index) {
        if (!is_box(Text.at(Index))) {
            continue;
        }
        qsizetype End = Index + 1;
        while (End < Text.size() && !is_box(Text.at(End))) {
            ++End;
        }
        Options.append({trim_unicode(Text.mid(Index + 1, End - Index - 1)), Text.at(Index) != QChar(0x2610)});
        Index = End - 1;
    }
    return Options;
}

// The option of a choice the writer chose, by its place among the field's options: the one
// a line under its question names (its words as offered, or the option itself), else the
// one box ticked among those the question offers. None when no option or more than one is
// chosen.
std::optional<qsizetype> chosen_option(const FormFieldToFill& Field, const QStringList& Typed, const QString& Offered) {
    const QList<std::pair<QString, bool>> Boxes = offered_options(Offered);
    for (const QString& Line : Typed) {
        const QString Answer = fold_case(trim_unicode(Line));
        for (qsizetype Index = 0; Index < Field.Options.size() && !Answer.isEmpty(); ++Index) {
            if (fold_case(Field.Options.at(Index)) == Answer ||
                (Boxes.size() == Field.Options.size() && fold_case(Boxes.at(Index).first) == Answer)) {
                return Index;
            }
        }
    }
    std::optional<qsizetype> Ticked;
    if (Boxes.size() != Field.Options.size()) {
        return std::nullopt;
    }
    for (qsizetype Index = 0; Index < Boxes.size(); ++Index) {
        if (Boxes.at(Index).second) {
            if (Ticked) {
                return std::nullopt;
            }
            Ticked = Index;
        }
    }
    return Ticked;
}

// The value a list field's item at Index takes in the file: the item's export value when it
// pairs one with its words, else its words. Raises MuPDF's errors.
const char* item_value(fz_context* Ctx, pdf_obj* Field, int Index) {
    pdf_obj* Item = pdf_array_get(Ctx, pdf_dict_get_inheritable(Ctx, Field, PDF_NAME(Opt)), Index);
    return pdf_to_text_string(Ctx, pdf_is_array(Ctx, Item) ? pdf_array_get(Ctx, Item, 0) : Item);
}

// Sets a choice: a radio button takes the chosen state as its shown state, or /Off when it
// stands for another option, and the group takes it as its value; a drop-down or list takes
// the chosen item's value, a list its place too. Left as it was when it cannot be set.
void put_choice(fz_context* Ctx, pdf_obj* Widget, pdf_obj* Field, const QByteArray& State, int Index) {
    fz_try(Ctx) {
        if (pdf_name_eq(Ctx, pdf_dict_get_inheritable(Ctx, Field, PDF_NAME(FT)), PDF_NAME(Btn))) {
            pdf_obj* Chosen = pdf_new_name(Ctx, State.constData());
            const bool IsThis = pdf_dict_get(Ctx, pdf_dict_getp(Ctx, Widget, "AP/N"), Chosen) != nullptr;
            pdf_dict_put(Ctx, Widget, PDF_NAME(AS), IsThis ? Chosen : PDF_NAME(Off));
            pdf_dict_put_drop(Ctx, Field, PDF_NAME(V), Chosen);
        } else {
            pdf_dict_put_text_string(Ctx, Field, PDF_NAME(V), item_value(Ctx, Field, Index));
            // A list box marks its chosen item and scrolls to it, so its look shows it.
            constexpr int COMBO_FLAG = 1 << 17;
            if ((pdf_to_int(Ctx, pdf_dict_get_inheritable(Ctx, Field, PDF_NAME(Ff))) & COMBO_FLAG) == 0) {
                pdf_array_push_int(Ctx, pdf_dict_put_array(Ctx, Field, PDF_NAME(I), 1), Index);
                pdf_dict_put_int(Ctx, Field, PDF_NAME(TI), Index);
            }
        }
    }
    fz_catch(Ctx) {}
}

// What the fill works from: the writer's answers by section (and each section's question
// as the page shows it), each section's heading as the plan has it, the form's fields
// paired with their sections, and the lines the donor's form prints.
struct FillSource {
    QHash<QString, QString> Shown;
    QList<std::pair<QString, SectionAnswers>> Answers;
    QList<std::pair<QString, QString>> Questions;  // each section's heading as the plan has it, by source id
    QList<FormFieldToFill> Fields;
    QSet<QString> Printed;
};

// One choice made in a list or a radio group.
struct Choice {
    QString Name;
    QByteArray State;  // a radio group's state; a list's item is set by its place
    int Index = 0;
};

// What the fill writes into the form, worked out before the file is opened, with what the
// checks after the writing need to know.
struct FillPlan {
    QList<std::pair<QString, QString>> Values;
    QList<std::pair<QString, bool>> Ticks;  // a check box's name, and whether it is ticked
    QList<Choice> Choices;
    QSet<QString> Answered;  // the check boxes the writer answered
    QSet<QString> LeftOut;   // the fields whose answer could not be written
    QSet<QString> Taken;     // the sections a field takes
};

// What the page shows under a field's question.
struct FieldAnswer {
    QString Value;    // the writer's lines, the donor's own left out
    QString Offered;  // the question and its lines, with the boxes a choice offers
};

using FieldReadings = QList<std::pair<QString, FieldReading>>;

// Gathers what the fill works from, in the order the proposal and the form are read.
FillSource read_fill_source(const Proposal& Item, const QString& SourcePath) {
    FillSource Source;
    Source.Answers = editor_answers(Item, &Source.Shown);
    Source.Fields = paired_fields(Item, &Source.Questions);
    Source.Printed = printed_lines(SourcePath);
    return Source;
}

// What the page shows under the field's question, the donor's own lines left out: the
// writer's own edit of an answer filled in at import wins over the value recorded then.
FieldAnswer answer_of(const FormFieldToFill& Field, const FillSource& Source) {
    FieldAnswer Found;
    for (const auto& [Id, Answer] : Source.Answers) {
        if (Field.SourceId && Id == *Field.SourceId) {
            Found.Value = writer_lines(Answer.Lines + Answer.Paragraphs, Source.Printed, MIN_DONOR_LINE_WORDS)
                              .join(QStringLiteral("\n\n"));
            if (trim_unicode(Found.Value).isEmpty()) {
                Found.Value = table_answer(Answer.Tables);
            }
            Found.Offered =
                (QStringList{Source.Shown.value(Id)} + Answer.Lines + Answer.Paragraphs).join(QLatin1Char(' '));
        }
    }
    return Found;
}

// Plans a list's or a radio group's choice. Typed words are written only as one of the
// field's options (a list's items may be printed on the page too); the boxes the question
// offers are its lines. Typed words that are none of them are told, and the field left.
void plan_choice(const FormFieldToFill& Field, const FillSource& Source, const QString& Offered, FillPlan& Plan,
                 QStringList* Altered) {
    QStringList Lines;
    for (const auto& [Id, Answer] : Source.Answers) {
        if (Field.SourceId && Id == *Field.SourceId) {
            Lines = Answer.Paragraphs;
        }
    }
    QString Typed = trim_unicode(writer_lines(Lines, Source.Printed).join(QLatin1Char(' ')));
    if (std::any_of(Typed.cbegin(), Typed.cend(), is_box)) {
        Typed.clear();
    }
    if (const std::optional<qsizetype> Index = chosen_option(Field, Lines, Offered)) {
        Plan.Choices.append({Field.Name, Field.Options.at(*Index).toUtf8(), static_cast<int>(*Index)});
        Plan.Answered.insert(Field.Name);
    } else if (!Typed.isEmpty() && Altered != nullptr) {
        Altered->append(quoted(Field.Label) + QStringLiteral(" was left as it was: ") + quoted(Typed) +
                        QStringLiteral(" is none of its choices (") + Field.Options.join(QStringLiteral(", ")) +
                        QLatin1Char(')'));
        Plan.LeftOut.insert(Field.Name);
    }
}

// Plans a check box. A box is ticked in its question's own box ("☒ We are registered"), or
// by a word typed under it, which wins. The question's box left clear is written clear, and
// answers nothing: the page badges it empty too.
void plan_box(const FormFieldToFill& Field, const FillSource& Source, const QString& Value, FillPlan& Plan,
              QStringList* Altered) {
    std::optional<bool> Ticked = tick_of(Value);
    const bool IsTyped = Ticked.has_value();
    if (!Ticked && trim_unicode(Value).isEmpty() && Field.SourceId) {
        Ticked = question_box_state(Source.Shown.value(*Field.SourceId));
    }
    if (Ticked) {
        Plan.Ticks.append({Field.Name, *Ticked});
        if (IsTyped || *Ticked) {
            Plan.Answered.insert(Field.Name);
        }
    } else if (!trim_unicode(Value).isEmpty() && Altered != nullptr) {
        Altered->append(quoted(Field.Label) + QStringLiteral(" was left as it was: a box takes \u2612, Yes or No"));
    }
}

// Plans a text field: the answer, else the value recorded at import, cut to the field's
// limit (and told) when it is longer. A field that takes a figure alone takes no sentence:
// it is left empty, and told. A later field of the same name wins.
void plan_text(const FormFieldToFill& Field, QString Value, FillPlan& Plan, QStringList* Altered) {
    if (Field.IsFigure && is_prose_answer(Value)) {
        Plan.LeftOut.insert(Field.Name);
        if (Altered != nullptr) {
            Altered->append(donor_template_exporter::_figure_left_empty(Field.Label, Value));
        }
        return;
    }
    if (Value.isEmpty()) {
        Value = Field.Fill;
    }
    if (!Value.isEmpty() && Field.MaxLength > 0 && character_count(Value) > Field.MaxLength) {
        const FittedValue Fitted = fitted_value(Value, Field.MaxLength);
        Value = Fitted.Text;
        if (Value.isEmpty()) {
            Plan.LeftOut.insert(Field.Name);
        }
        if (Altered != nullptr) {
            Altered->append(quoted(Field.Label) + Fitted.Note);
        }
    }
    if (!Value.isEmpty()) {
        auto Existing = std::find_if(Plan.Values.begin(), Plan.Values.end(),
                                     [&](const auto& Entry) { return Entry.first == Field.Name; });
        if (Existing != Plan.Values.end()) {
            Existing->second = Value;
        } else {
            Plan.Values.append({Field.Name, Value});
        }
    }
}

// Works out, field by field, what is written where.
FillPlan plan_fill(const FillSource& Source, QStringList* Altered) {
    FillPlan Plan;
    for (const FormFieldToFill& Field : Source.Fields) {
        if (Field.SourceId) {
            Plan.Taken.insert(*Field.SourceId);
        }
        const FieldAnswer Answer = answer_of(Field, Source);
        if (Field.IsChoice) {
            plan_choice(Field, Source, Answer.Offered, Plan, Altered);
        } else if (Field.IsCheckBox) {
            plan_box(Field, Source, Answer.Value, Plan, Altered);
        } else {
            plan_text(Field, Answer.Value, Plan, Altered);
        }
    }
    return Plan;
}

// Writes the planned values into a copy of the form at OutputPath, each changed widget
// drawn anew. Throws what the writer is told when the form's pages cannot be walked, the
// form does not open, or the copy cannot be written.
void write_filled_copy(fz_context* Ctx, const QString& SourcePath, const QString& OutputPath, const FillPlan& Plan,
                       const QElapsedTimer& Started) {
    // The values' bytes are made before MuPDF runs, so none is made where its errors jump.
    QList<std::pair<QString, QByteArray>> ValueBytes;
    for (const auto& [Name, Value] : Plan.Values) {
        ValueBytes.append({Name, Value.toUtf8()});
    }

    const QByteArray Source = QFile::encodeName(SourcePath);
    const QByteArray Output = QFile::encodeName(OutputPath);
    pdf_document* Document = nullptr;
    QString Failure;
    PageWalk Walk = PageWalk::Done;
    bool IsWriting = false;
    fz_var(Document);
    fz_var(Walk);
    fz_var(IsWriting);
    fz_try(Ctx) {
        Document = pdf_open_document(Ctx, Source.constData());
        Walk = for_each_page_field(Ctx, Document, Started,
                                   [&](pdf_annot* Annot, pdf_obj* Widget, pdf_obj* Field, const QString& Name) {
                                       // A field that cannot take its value is passed over; the reading back names it.
                                       bool IsChanged = false;
                                       for (const auto& [Key, Value] : ValueBytes) {
                                           if (Key == Name) {
                                               put_value(Ctx, Field, Value.constData());
                                               IsChanged = true;
                                           }
                                       }
                                       for (const auto& [Key, Ticked] : Plan.Ticks) {
                                           if (Key == Name) {
                                               put_box(Ctx, Widget, Field, Ticked);
                                               IsChanged = true;
                                           }
                                       }
                                       for (const Choice& Each : Plan.Choices) {
                                           if (Each.Name == Name) {
                                               put_choice(Ctx, Widget, Field, Each.State, Each.Index);
                                               IsChanged = true;
                                           }
                                       }
                                       if (IsChanged) {
                                           redraw_widget(Ctx, Annot);
                                       }
                                   });
        if (Walk != PageWalk::Done) {
            fz_throw(Ctx, FZ_ERROR_GENERIC, "the form's pages were not walked to the end");
        }
        pdf_obj* Form = pdf_dict_getp(Ctx, pdf_trailer(Ctx, Document), "Root/AcroForm");
        if (pdf_is_dict(Ctx, Form)) {
            pdf_dict_puts_drop(Ctx, Form, "NeedAppearances", PDF_TRUE);
            // A form that also describes itself in Adobe's XFA is shown by Adobe Reader from that
            // description and the answers it keeps there, not from the fields filled here: the
            // donor would see the form empty. The copy keeps the fields alone, as every other
            // viewer shows them.
            if (pdf_dict_get(Ctx, Form, PDF_NAME(XFA)) != nullptr) {
                pdf_dict_del(Ctx, Form, PDF_NAME(XFA));
                pdf_dict_dels(Ctx, pdf_dict_get(Ctx, pdf_trailer(Ctx, Document), PDF_NAME(Root)), "NeedsRendering");
            }
        }
        pdf_write_options Options = pdf_default_write_options;
        IsWriting = true;
        pdf_save_document(Ctx, Document, Output.constData(), &Options);
    }
    fz_always(Ctx) {
        pdf_drop_document(Ctx, Document);
    }
    fz_catch(Ctx) {
        Failure = QString::fromUtf8(fz_caught_message(Ctx));
    }
    refuse_walk(Walk);
    // The PDF library's own words name its parser's steps, not what is wrong with the file.
    if (!Failure.isEmpty() && !IsWriting) {
        throw AppError(
            QStringLiteral("The donor's PDF form cannot be filled: the copy saved at import is damaged or "
                           "is not a PDF. Nothing was written. Export as DOCX or PDF instead."));
    }
    if (!Failure.isEmpty()) {
        throw AppError(QStringLiteral("The donor's PDF form could not be written: ") + Failure);
    }
}

// Reads every field of the written copy back, by name, with its limit. None when the copy
// does not open or its field tree loops; a walk cut short by the time limit or a stop
// removes the copy and throws.
std::optional<FieldReadings> read_back(fz_context* Ctx, const QString& OutputPath, const QElapsedTimer& Started) {
    const QByteArray Output = QFile::encodeName(OutputPath);
    FieldReadings Readings;
    pdf_document* Document = nullptr;
    QString Failure;
    PageWalk Walk = PageWalk::Done;
    fz_var(Document);
    fz_var(Walk);
    fz_try(Ctx) {
        Document = pdf_open_document(Ctx, Output.constData());
        Walk =
            for_each_page_field(Ctx, Document, Started, [&](pdf_annot*, pdf_obj*, pdf_obj* Field, const QString& Name) {
                const char* Text = "";
                int MaxLength = 0;
                fz_var(Text);
                fz_var(MaxLength);
                fz_try(Ctx) {
                    pdf_obj* Value = pdf_dict_get_inheritable(Ctx, Field, PDF_NAME(V));
                    Text = pdf_is_name(Ctx, Value) ? pdf_to_name(Ctx, Value) : pdf_to_text_string(Ctx, Value);
                    MaxLength = pdf_to_int(Ctx, pdf_dict_get_inheritable(Ctx, Field, PDF_NAME(MaxLen)));
                }
                fz_catch(Ctx) {
                    Text = "";
                }
                Readings.append({Name, FieldReading{QString::fromUtf8(Text), MaxLength}});
            });
        if (Walk == PageWalk::FieldLoops) {
            fz_throw(Ctx, FZ_ERROR_GENERIC, "its field tree loops back on itself");
        }
    }
    fz_always(Ctx) {
        pdf_drop_document(Ctx, Document);
    }
    fz_catch(Ctx) {
        Failure = QString::fromUtf8(fz_caught_message(Ctx));
    }
    if (Walk == PageWalk::TooLong || Walk == PageWalk::Stopped) {
        QFile::remove(OutputPath);
        refuse_walk(Walk);
    }
    if (!Failure.isEmpty()) {
        return std::nullopt;
    }
    return Readings;
}

// What the written copy holds in the field of that name; the last reading of it wins.
FieldReading reading_of(const FieldReadings& Readings, const QString& Name) {
    FieldReading Got;
    for (const auto& [Key, Reading] : Readings) {
        if (Key == Name) {
            Got = Reading;
        }
    }
    return Got;
}

// A field that holds nothing after the fill (a box left unticked that no answer reached)
// is named, so the writer knows the form is not complete; one whose answer could not be
// written is named once, with why. On a form of many boxes the boxes left clear are told as
// their count: a list of every statement not ticked hides the rest.
void name_unfilled_fields(const QList<FormFieldToFill>& Fields, const FillPlan& Plan, const FieldReadings& Readings,
                          QStringList* Unplaced, int* Unticked) {
    QStringList ClearBoxes;
    for (const FormFieldToFill& Field : Fields) {
        const QString Got = trim_unicode(reading_of(Readings, Field.Name).Value);
        const bool IsEmpty = Got.isEmpty() || ((Field.IsCheckBox || Field.IsChoice) && Got == QLatin1String("Off"));
        const bool IsAnswered = Plan.Answered.contains(Field.Name);
        if (IsEmpty && !IsAnswered && !Plan.LeftOut.contains(Field.Name) && Unplaced != nullptr &&
            !Unplaced->contains(Field.Label)) {
            if (Field.IsCheckBox) {
                ClearBoxes.append(Field.Label);
            }
            Unplaced->append(Field.Label);
        }
    }
    if (Unticked != nullptr && ClearBoxes.size() > MANY_UNTICKED_BOXES) {
        Unplaced->removeIf([&ClearBoxes](const QString& Label) { return ClearBoxes.contains(Label); });
        *Unticked = static_cast<int>(ClearBoxes.size());
    }
}

// The problems of a planned value, tick or choice the written copy does not hold, each
// naming its field as the writer knows it: by its label.
QStringList readback_problems(const QList<FormFieldToFill>& Fields, const FillPlan& Plan,
                              const FieldReadings& Readings) {
    QStringList Problems;
    const auto Label = [&Fields](const QString& Name) {
        for (const FormFieldToFill& Field : Fields) {
            if (Field.Name == Name) {
                return Field.Label;
            }
        }
        return Name;
    };
    for (const auto& [Name, Value] : Plan.Values) {
        const FieldReading Got = reading_of(Readings, Name);
        if (Got.Value.isEmpty()) {
            Problems.append(QStringLiteral("field not filled: ") + Label(Name));
        }
        if (Got.MaxLength > 0 && Got.Value.toUcs4().size() > Got.MaxLength) {
            Problems.append(QStringLiteral("field over its limit: ") + Label(Name));
        }
    }
    for (const auto& [Name, Ticked] : Plan.Ticks) {
        const QString Got = reading_of(Readings, Name).Value;
        if (Ticked == (Got.isEmpty() || Got == QLatin1String("Off"))) {
            Problems.append(QStringLiteral("field not filled: ") + Label(Name));
        }
    }
    for (const Choice& Each : Plan.Choices) {
        const QString Got = reading_of(Readings, Each.Name).Value;
        if (Got.isEmpty() || Got == QLatin1String("Off")) {
            Problems.append(QStringLiteral("field not filled: ") + Label(Each.Name));
        }
    }
    return Problems;
}

// A question no field of the form took: what the writer typed under it is not in the
// file, and the writer is told so.
void tell_questions_without_field(const FillSource& Source, const FillPlan& Plan, QStringList* Altered) {
    for (const auto& [Id, Answer] : Source.Answers) {
        const QString Typed =
            trim_unicode(writer_lines(Answer.Lines + Answer.Paragraphs, Source.Printed).join(QLatin1Char(' ')));
        if (Plan.Taken.contains(Id) || Typed.isEmpty() || Altered == nullptr) {
            continue;
        }
        QString Question;
        for (const auto& [SourceId, Heading] : Source.Questions) {
            if (SourceId == Id) {
                Question = Heading;
            }
        }
        if (Question.isEmpty()) {
            continue;
        }
        Altered->append(quoted(Question) + QStringLiteral(" has no field in the form, so its answer ") +
                        donor_template_exporter::_unplaced_entry(QString(), Typed) +
                        QStringLiteral(" was not written"));
    }
}

}  // namespace

QList<PdfFieldPairing> pdf_field_pairings(const Proposal& Item) {
    QList<std::pair<QString, QString>> Questions;
    QList<PdfFieldPairing> Pairings;
    for (const FormFieldToFill& Field : paired_fields(Item, &Questions)) {
        const QString Kind = Field.IsCheckBox ? QStringLiteral("checkbox")
                             : Field.IsChoice ? QStringLiteral("choice")
                                              : QStringLiteral("text");
        Pairings.append({Field.Name, Field.Label, Field.PrintedLabel, Kind, Field.Options, Field.SourceId});
    }
    return Pairings;
}

void set_donor_pdf_fill_time_limit_for_tests(std::optional<qint64> LimitMs) {
    FILL_TIME_LIMIT_MS = LimitMs.value_or(DONOR_PDF_FILL_TIME_LIMIT_MS);
}

QStringList fill_pdf_form(const QString& SourcePath, const QString& OutputPath, const Proposal& Item,
                          QStringList* Unplaced, QStringList* Altered, int* Unticked) {
    const FillSource Source = read_fill_source(Item, SourcePath);
    const FillPlan Plan = plan_fill(Source, Altered);

    MuContext Mu;
    QElapsedTimer Started;
    Started.start();
    write_filled_copy(Mu.Ctx, SourcePath, OutputPath, Plan, Started);
    const std::optional<FieldReadings> Readings = read_back(Mu.Ctx, OutputPath, Started);
    if (!Readings) {
        return {QStringLiteral("the written file does not open (it is damaged or is not a PDF)")};
    }

    name_unfilled_fields(Source.Fields, Plan, *Readings, Unplaced, Unticked);
    QStringList Problems = readback_problems(Source.Fields, Plan, *Readings);
    tell_questions_without_field(Source, Plan, Altered);
    return Problems;
}
