/*
 * Keeps a copy of the donor's form, finds it again from the import plan, and reads out of the
 * proposal's page what the writer typed for each question. The plan is parsed from the proposal's
 * JSON each time it is needed, and the copy's name in it leads back to one folder under the data
 * directory. The page is loaded into a text document and split by section into lines, labelled
 * values, answer paragraphs and tables. Text is compared through folded keys, so numbering,
 * accents, case and punctuation do not keep equal wording apart. The remaining functions word what
 * could not be placed, was left empty or was changed, for the messages shown to the user.
 */
#include "services/donor_export/donor_template_exporter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include "platform/app_paths.h"
#include "services/document/document_anchors.h"
#include "services/document/import_frames.h"
#include "services/document/slot_anchors.h"
#include "services/import/build/import_document_builder.h"
#include "services/import/plan/import_template.h"
#include "utils/private_copy.h"
#include "utils/text_utils.h"

const QString SOURCES_DIR_NAME = QStringLiteral("imported_sources");
const QStringList DONOR_TEMPLATE_FORMATS = {QStringLiteral("donor_docx"), QStringLiteral("donor_pdf_form")};

QString sources_dir() {
    return QDir(data_dir_path()).filePath(SOURCES_DIR_NAME);
}

QString save_source_copy(const QString& ReadablePath) {
    return keep_private_copy(ReadablePath, sources_dir());
}

// Looks the copy up by the name stored under "source_copy" in the plan's Extra, in the same folder
// save_source_copy writes to. A missing or empty name, one with a path in it, or one that no
// longer names a regular file gives nullopt, so callers must be ready to go on without the form.
std::optional<QString> kept_source_copy(const ImportPlan& Plan) {
    const QString Name = JsonValue(Plan.Extra).value(QStringLiteral("source_copy")).to_string();
    // The name comes from stored text: only a bare name inside the copies folder counts.
    if (Name.isEmpty() || Name == QLatin1String(".") || Name == QLatin1String("..") ||
        Name.contains(QLatin1Char('/')) || Name.contains(QLatin1Char('\\'))) {
        return std::nullopt;
    }
    const QString Path = QDir(sources_dir()).filePath(Name);
    if (!QFileInfo(Path).isFile()) {
        return std::nullopt;
    }
    return Path;
}

// Gives the sentence to show when the form's own format cannot be kept, or an empty string when
// there is nothing to tell. The suffix is lowercased first, so "Form.DOC" is reported as a ".doc"
// file. A PDF gets a note only when the plan marks it as XFA; a .docx falls through to the empty
// result.
QString donor_form_format_note(const Proposal& Item) {
    static const QStringList CONVERTED = {QStringLiteral("doc"), QStringLiteral("dot"),  QStringLiteral("rtf"),
                                          QStringLiteral("odt"), QStringLiteral("dotx"), QStringLiteral("docm"),
                                          QStringLiteral("dotm")};
    const std::optional<ImportPlan> Plan = donor_template_exporter::_plan(Item);
    if (!Plan || Plan->Kind != KIND_TEMPLATE) {
        return {};
    }
    const QString Suffix = QFileInfo(Plan->File).suffix().toLower();
    if (Suffix == u"pdf" && JsonValue(Plan->Extra).value(FORM_XFA_KEY).to_bool()) {
        return DONOR_FORM_XFA_NOTE;
    }
    if (!CONVERTED.contains(Suffix)) {
        return {};
    }
    return QStringLiteral("The donor's form came as a .") + Suffix +
           QStringLiteral(" file; it is written as a Word document (.docx).");
}

namespace donor_template_exporter {

// A plan that cannot be read counts as no plan: ImportPlanError becomes nullopt here, so callers
// test one optional instead of catching. Other exceptions pass through.
std::optional<ImportPlan> _plan(const Proposal& Item) {
    try {
        return ImportPlan::from_json(Item.ImportPlanJson);
    } catch (const ImportPlanError&) {
        return std::nullopt;
    }
}

std::optional<QString> _source_copy(const Proposal& Item) {
    const std::optional<ImportPlan> Plan = donor_template_exporter::_plan(Item);
    if (!Plan || Plan->Kind != KIND_TEMPLATE) {
        return std::nullopt;
    }
    return kept_source_copy(*Plan);
}

// Makes the key by which labels and wording are compared. "Café – Budget:" becomes "cafe budget".
// Text with no letter or digit gives an empty key.
QString _norm(const QString& Text) {
    // Case and accents are folded in every script: the marks that only sit on a letter
    // (an accent, a nukta, a virama) go, while those that are a vowel of their own
    // (Devanagari's spacing vowel signs) stay part of the word.
    static const QRegularExpression Marks(QStringLiteral("\\p{Mn}+"), QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression Other(QStringLiteral("[^\\p{L}\\p{N}\\p{Mc}]+"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    // Decomposition has to come first: it parts "é" into "e" and a combining accent, and only then
    // can Marks remove the accent alone. Left composed, the letter would keep its accent and miss
    // its plain spelling.
    QString Result = Text.normalized(QString::NormalizationForm_KD);
    Result.remove(Marks);
    Result = Result.toCaseFolded();
    Result.replace(Other, QStringLiteral(" "));
    return Result.trimmed();
}

// Reduces a question to its words, so that "2.1 Budget [3]" and "Budget" share the key "budget".
// The note marks must go before _norm, which would strip only the brackets and leave the 3 as a
// word.
QString _question_key(const QString& Text) {
    // A lone number, letter or roman numeral is a label only with a dot or bracket after it and
    // then a blank: "(a) Goals" loses its label, "3 partners" keeps its 3. A dotted number such as
    // "2.1" needs no closing mark.
    static const QRegularExpression Label(QStringLiteral(
        "^\\s*(?:\\(?(?:\\d{1,3}(?:\\.\\d{1,3})*|[A-Za-z]|[ivxlcIVXLC]{1,6})[.)]|\\d{1,3}(?:\\.\\d{1,3})+)"
        "\\s+"));
    return _norm(_without_note_marks(QString(Text).remove(Label)));
}

QString _without_note_marks(const QString& Text) {
    // The mark stands where the reference does, a blank before it ("census [1]", "a [2]word"):
    // the words on either side stay apart.
    static const QRegularExpression NoteMark(QStringLiteral("\\s*\\[\\d{1,4}\\]\\s*"));
    return QString(Text).replace(NoteMark, QStringLiteral(" ")).trimmed();
}

// Tells a short signature label from prose that mentions signing: what remains after the
// placeholders are taken out may have at most 12 words. The signature word must stand between
// non-letters, so "designed" does not count as "signed".
bool _is_signature_line(const QString& Text) {
    static const QRegularExpression Words(
        QStringLiteral("(?:^|[^\\p{L}])(?:signature|signatures|signed|signatory|sign here|firma|signataire|assinatura|"
                       "\u0939\u0938\u094D\u0924\u093E\u0915\u094D\u0937\u0930|\u062A\u0648\u0642\u064A\u0639|"
                       "\u0627\u0644\u062A\u0648\u0642\u064A\u0639)(?:$|[^\\p{L}])"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    const QString Labels = QString(Text).remove(import_template::PLACEHOLDER_PATTERN()).simplified();
    return Labels.split(QLatin1Char(' '), Qt::SkipEmptyParts).size() <= 12 && Words.match(Labels).hasMatch();
}

QString _unplaced_entry(const QString& Heading, const QString& Text) {
    // Counted in code points, not UTF-16 units, so the cut at 40 never splits a surrogate pair. A
    // text of exactly 40 is quoted whole; one of 41 is cut and gets the ellipsis.
    const QList<uint> Characters = Text.toUcs4();
    QString Start = QString::fromUcs4(reinterpret_cast<const char32_t*>(Characters.constData()),
                                      std::min<qsizetype>(40, Characters.size()));
    if (Characters.size() > 40) {
        Start = Start.trimmed() + QStringLiteral("\u2026");
    }
    const QString Quoted = QStringLiteral("\u201C") + Start + QStringLiteral("\u201D");
    return Heading.isEmpty() ? Quoted : Quoted + QStringLiteral(" under ") + Heading;
}

QString _figure_left_empty(const QString& Label, const QString& Value) {
    return QStringLiteral("\u201C") + Label +
           QStringLiteral("\u201D was left empty: it asks for a figure, and its answer ") +
           _unplaced_entry(QString(), Value) + QStringLiteral(" is words");
}

}  // namespace donor_template_exporter

// Expects at least one entry, each already worded as by _unplaced_entry; an empty list would still
// give a sentence, beginning with "0 answers".
QString unplaced_message(const QStringList& Unplaced) {
    return (Unplaced.size() == 1
                ? QStringLiteral("1 answer could not be placed: ")
                : QString::number(Unplaced.size()) + QStringLiteral(" answers could not be placed: ")) +
           Unplaced.join(QStringLiteral("; "));
}

QString empty_fields_message(const QStringList& Labels) {
    QStringList Quoted;
    for (const QString& Label : Labels) {
        Quoted.append(QStringLiteral("\u201C") + Label + QStringLiteral("\u201D"));
    }
    return (Labels.size() == 1
                ? QStringLiteral("1 field of the form was left empty: ")
                : QString::number(Labels.size()) + QStringLiteral(" fields of the form were left empty: ")) +
           Quoted.join(QStringLiteral(", "));
}

// Joins only the parts that have something to tell, so a form without gaps gives an empty string.
// One empty field "Name" and two unticked boxes read: 1 field of the form was left empty: “Name”.
// 2 boxes of the form were left unticked. The entries of Altered are put in as they come.
QString pdf_form_gaps_message(const QStringList& Empty, const QStringList& Altered, int Unticked) {
    QStringList Parts;
    if (!Empty.isEmpty()) {
        Parts.append(empty_fields_message(Empty));
    }
    if (Unticked > 0) {
        Parts.append(Unticked == 1
                         ? QStringLiteral("1 box of the form was left unticked")
                         : QString::number(Unticked) + QStringLiteral(" boxes of the form were left unticked"));
    }
    if (!Altered.isEmpty()) {
        Parts.append((Altered.size() == 1 ? QStringLiteral("1 answer is not in the form as typed: ")
                                          : QString::number(Altered.size()) +
                                                QStringLiteral(" answers are not in the form as typed: ")) +
                     Altered.join(QStringLiteral("; ")));
    }
    return Parts.join(QStringLiteral(". "));
}

namespace {

// Whether Table is one the program made, no table of the form's: the Contents it builds (its
// rows lead to their sections) or the table a chart of the donor's landed as.
bool is_programs_table(const QTextTable& Table) {
    for (int Row = 0; Row < Table.rows(); ++Row) {
        for (int Column = 0; Column < Table.columns(); ++Column) {
            // Only the first block of each cell is looked at, and one matching anchor in any cell
            // is enough to claim the whole table.
            for (const QString& Name : block_anchor_names(Table.cellAt(Row, Column).firstCursorPosition().block())) {
                if (Name.startsWith(TOC_ANCHOR_PREFIX) || Name.startsWith(CHART_ANCHOR_PREFIX)) {
                    return true;
                }
            }
        }
    }
    return false;
}

}  // namespace

// Walks each section's blocks in order and returns one entry per section, even when nothing was
// typed in it. Blocks before the answer's anchor give Lines and Labels; from the anchor on, they
// give Paragraphs. Tables are gathered in both stretches. Headings and Preamble are filled only
// when the caller passes them.
QList<std::pair<QString, SectionAnswers>> editor_answers(const Proposal& Item, QHash<QString, QString>* Headings,
                                                         QStringList* Preamble) {
    QTextDocument Document;
    load_html_with_quick_anchors(Document, strip_editor_only_html(Item.ContentHtml));
    // The label cannot hold a colon, so the first one splits the line: "Time: 10:30" gives the
    // label "Time" and the value "10:30". The full-width colon counts too, and the value may be
    // empty.
    static const QRegularExpression LabelLine(QStringLiteral("^\\s*([^:\uFF1A]{1,60}?)\\s*[:\uFF1A]\\s*(.*)$"),
                                              QRegularExpression::UseUnicodePropertiesOption);
    QList<std::pair<QString, SectionAnswers>> Answers;
    const auto Ranges = section_ranges(Document);
    if (Preamble != nullptr) {
        // Without any section the whole page is preamble.
        const int First = Ranges.isEmpty() ? Document.blockCount() : Ranges.first().second.first;
        for (QTextBlock Block = Document.begin(); Block.isValid() && Block.blockNumber() < First;
             Block = Block.next()) {
            if (const QString Line = QString(Block.text()).remove(ZERO_WIDTH).trimmed();
                !Line.isEmpty() && QTextCursor(Block).currentTable() == nullptr) {
                Preamble->append(Line);
            }
        }
    }
    for (const auto& [SourceId, Range] : Ranges) {
        if (Headings != nullptr) {
            Headings->insert(SourceId, Document.findBlockByNumber(Range.first).text().remove(ZERO_WIDTH).trimmed());
        }
        SectionAnswers Section;
        QSet<int> SeenTables;
        bool IsInAnswer = false;
        // Starts one past the heading, which is no answer, and includes the range's last block.
        for (int Number = Range.first + 1; Number <= Range.second; ++Number) {
            const QTextBlock Block = Document.findBlockByNumber(Number);
            if (!Block.isValid()) {
                continue;
            }
            QString Text = Block.text();
            // A picture stands in the text as one character: it is no word of a line.
            Text.remove(ZERO_WIDTH).remove(QChar::ObjectReplacementCharacter);
            Text = Text.trimmed();
            // Every block inside a table leads back to that table. Its first position is
            // remembered so it is read once, at the first block met, and not again for each
            // further cell.
            if (QTextTable* Table = QTextCursor(Block).currentTable()) {
                if (SeenTables.contains(Table->firstPosition())) {
                    continue;
                }
                SeenTables.insert(Table->firstPosition());
                // The Contents the program builds and a chart's figures are no answer of the
                // writer's, and no table of the form's to fill.
                if (is_programs_table(*Table)) {
                    continue;
                }
                // A negative value means no table of the form has been met yet, so only the first
                // one records how many lines stand above it.
                if (Section.LinesAboveTable < 0) {
                    Section.LinesAboveTable = Section.Lines.size();
                }
                QList<QStringList> Rows;
                for (int Row = 0; Row < Table->rows(); ++Row) {
                    QStringList Cells;
                    for (int Column = 0; Column < Table->columns(); ++Column) {
                        // Every paragraph typed in the cell, a line each.
                        const QTextTableCell Cell = Table->cellAt(Row, Column);
                        QStringList Paragraphs;
                        for (QTextBlock In = Document.findBlock(Cell.firstPosition());
                             In.isValid() && In.position() <= Cell.lastPosition(); In = In.next()) {
                            if (const QString Line = In.text().trimmed(); !Line.isEmpty()) {
                                Paragraphs.append(Line);
                            }
                        }
                        // Empty cells are added as empty strings, which keeps each value at its
                        // own column index. Two paragraphs "Rent" and "Fuel" become one string
                        // with a line break between them.
                        Cells.append(Paragraphs.join(QLatin1Char('\n')));
                    }
                    Rows.append(Cells);
                }
                Section.Tables.append(Rows);
                // Runs parallel to Tables: -1 for a table before the answer begins, otherwise the
                // number of answer paragraphs above it. A table after two paragraphs gets 2.
                Section.TablesAt.append(IsInAnswer ? Section.Paragraphs.size() : -1);
                continue;
            }
            // Checked before the text is stored, so the block carrying the anchor is itself the
            // answer's first paragraph. Once set, the flag holds to the end of the section.
            for (const QString& Name : block_anchor_names(Block)) {
                if (Name.startsWith(SLOT_ANCHOR_PREFIX) && Name.endsWith(QLatin1String("--1"))) {
                    IsInAnswer = true;
                }
            }
            // Answer text leaves the loop here, so a sentence such as "Note: we begin in May" is
            // never taken for a labelled blank.
            if (IsInAnswer) {
                if (!Text.isEmpty()) {
                    Section.Paragraphs.append(Text);
                }
                continue;
            }
            if (!Text.isEmpty()) {
                Section.Lines.append(Text);
            }
            const QRegularExpressionMatch Match = LabelLine.match(Text);
            if (Match.hasMatch()) {
                const QString Label = donor_template_exporter::_norm(Match.captured(1));
                const QString Value = Match.captured(2).trimmed();
                // Labels are matched by their folded key and keep the order in which they first
                // appear. "Name: Ana" followed by "NAME: Bo" leaves one entry, "name", with the
                // later value "Bo".
                auto Existing = std::find_if(Section.Labels.begin(), Section.Labels.end(),
                                             [&](const auto& Entry) { return Entry.first == Label; });
                if (Existing != Section.Labels.end()) {
                    Existing->second = Value;
                } else {
                    Section.Labels.append({Label, Value});
                }
            }
        }
        Answers.append({SourceId, Section});
    }
    return Answers;
}
