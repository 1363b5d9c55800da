#include "services/donor_export/donor_read_back.h"

#include <libxml/tree.h>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <optional>

#include "models/proposal.h"
#include "services/donor_export/donor_pdf_fill.h"
#include "services/donor_export/donor_template_exporter.h"
#include "services/import/docx/docx_proposal_importer.h"
#include "services/import/docx/docx_reader.h"
#include "services/import/outline/import_outline.h"
#include "services/import/pdf/pdf_form_fields.h"
#include "services/import/pdf_layout/pdf_layout_reader.h"
#include "services/import/plan/import_matcher.h"
#include "services/import/plan/import_template.h"
#include "services/package/docx_package.h"
#include "utils/text_utils.h"

namespace {

// ---- The Word file as a simple reader sees it ---------------------------------------------

// One paragraph of the file, in reading order: the headers' first, then the body's (table
// cells row by row, content controls' insides), then the footers'.
struct ReadLine {
    QString Text{};
    int Table = -1;            // the table's number in its part, -1 outside tables
    int Cell = -1;             // the cell's number in its part, -1 outside tables
    int OuterCell = -1;        // the number of the body's cell it stands in, a nested table's too
    bool InControl = false;    // inside a content control, or holding one
    bool ShowsPrompt = false;  // such a control still says it shows its prompt
    QString Glyphs{};          // the line's boxes as drawn, "1" ticked and "0" clear each
    QString Checked{};         // the states of Word's check-box controls in it, the same way
    QString Part{};            // "header" or "footer" for a line of the pages' margins
    bool InTextBox = false;    // a text box's paragraph: the fill meets no question there
    bool IsDropCap = false;    // a drop cap, one line on the page with the paragraph after it
    bool InContents = false;   // a line of a table of contents, copying a heading
};

bool is_w(const xmlNode* Node, const char* Name) {
    return Node != nullptr && Node->type == XML_ELEMENT_NODE && Node->ns != nullptr &&
           xmlStrcmp(Node->ns->href, BAD_CAST W_NS) == 0 && xmlStrcmp(Node->name, BAD_CAST Name) == 0;
}

bool is_named(const xmlNode* Node, const char* Name) {
    return Node != nullptr && Node->type == XML_ELEMENT_NODE && xmlStrcmp(Node->name, BAD_CAST Name) == 0;
}

QString attribute_of(xmlNode* Node, const char* Name) {
    for (xmlAttr* Attribute = Node->properties; Attribute != nullptr; Attribute = Attribute->next) {
        if (xmlStrcmp(Attribute->name, BAD_CAST Name) == 0) {
            xmlChar* Value = xmlNodeGetContent(reinterpret_cast<xmlNode*>(Attribute));
            const QString Text = QString::fromUtf8(reinterpret_cast<const char*>(Value));
            xmlFree(Value);
            return Text;
        }
    }
    return QString();
}

bool control_shows_prompt(xmlNode* Control) {
    for (xmlNode* Child = Control->children; Child != nullptr; Child = Child->next) {
        if (is_w(Child, "sdtPr")) {
            for (xmlNode* Property = Child->children; Property != nullptr; Property = Property->next) {
                if (is_w(Property, "showingPlcHdr") && attribute_of(Property, "val") != QLatin1String("0") &&
                    attribute_of(Property, "val") != QLatin1String("false")) {
                    return true;
                }
            }
        }
    }
    return false;
}

// The text of a paragraph's runs wherever they stand in it (hyperlinks, inline controls,
// fields' results), with what its controls say about themselves.
void paragraph_parts(xmlNode* Node, ReadLine& Line) {
    for (xmlNode* Child = Node->children; Child != nullptr; Child = Child->next) {
        if (Child->type != XML_ELEMENT_NODE || is_w(Child, "pPr") || is_w(Child, "rPr")) {
            continue;
        }
        if (docx_reader::is_text_element(Child)) {
            // As the page reads them: a symbol font's codes as the characters it draws.
            Line.Text += docx_reader::run_child_text(Child);
        } else if (is_w(Child, "tab") || is_w(Child, "ptab")) {
            Line.Text += QLatin1Char('\t');
        } else if (is_w(Child, "br") || is_w(Child, "cr")) {
            Line.Text += QLatin1Char('\n');
        } else if (is_w(Child, "sdtPr")) {
            // A check box's state, whatever vocabulary draws it.
            for (xmlNode* Property = Child->children; Property != nullptr; Property = Property->next) {
                if (is_named(Property, "checkbox")) {
                    for (xmlNode* State = Property->children; State != nullptr; State = State->next) {
                        if (is_named(State, "checked")) {
                            const QString Value = attribute_of(State, "val");
                            Line.Checked += Value == QLatin1String("1") || Value == QLatin1String("true")
                                                ? QLatin1Char('1')
                                                : QLatin1Char('0');
                        }
                    }
                }
            }
        } else if (is_w(Child, "sdt")) {
            Line.InControl = true;
            Line.ShowsPrompt = Line.ShowsPrompt || control_shows_prompt(Child);
            paragraph_parts(Child, Line);
        } else if (!is_w(Child, "delText") && !is_w(Child, "instrText") && !is_w(Child, "txbxContent") &&
                   !is_named(Child, "Fallback")) {
            // A text box's paragraphs are lines of their own; the older drawing Word keeps
            // beside a shape holds its words a second time.
            paragraph_parts(Child, Line);
        }
    }
}

void read_part_lines(xmlNode* Parent, QList<ReadLine>& Lines, int& Tables, int Table, bool InControl, bool ShowsPrompt,
                     int& Cells, docx_reader::OpenFields& Fields, int Cell = -1, int Outer = -1) {
    for (xmlNode* Child = Parent->children; Child != nullptr; Child = Child->next) {
        if (is_w(Child, "p")) {
            ReadLine Line{.Table = Table, .Cell = Cell, .InControl = InControl, .ShowsPrompt = ShowsPrompt};
            Line.OuterCell = Outer;
            Line.IsDropCap = docx_reader::is_drop_cap(Child);
            Line.InContents = Fields.walk(Child);
            paragraph_parts(Child, Line);
            for (const QChar Character : Line.Text) {
                if (Character == u'\u2610') {
                    Line.Glyphs += QLatin1Char('0');
                } else if (Character == u'\u2612' || Character == u'\u2611') {
                    Line.Glyphs += QLatin1Char('1');
                }
            }
            Line.Text = Line.Text.simplified();
            Lines.append(Line);
            for (xmlNode* Box : docx_reader::text_boxes(Child)) {
                const qsizetype From = Lines.size();
                read_part_lines(Box, Lines, Tables, Table, InControl, ShowsPrompt, Cells, Fields, Cell, Outer);
                for (qsizetype Index = From; Index < Lines.size(); ++Index) {
                    Lines[Index].InTextBox = true;
                }
            }
        } else if (is_w(Child, "tbl")) {
            const int Number = Tables++;
            read_part_lines(Child, Lines, Tables, Number, InControl, ShowsPrompt, Cells, Fields, -1, Outer);
        } else if (is_w(Child, "tc")) {
            const int Number = Cells++;
            read_part_lines(Child, Lines, Tables, Table, InControl, ShowsPrompt, Cells, Fields, Number,
                            Outer < 0 ? Number : Outer);
        } else if (is_w(Child, "sdt")) {
            read_part_lines(Child, Lines, Tables, Table, true, ShowsPrompt || control_shows_prompt(Child), Cells,
                            Fields, Cell, Outer);
        } else if (Child->type == XML_ELEMENT_NODE && !is_w(Child, "sdtPr") && !is_w(Child, "tblPr") &&
                   !is_w(Child, "tcPr") && !is_w(Child, "trPr") && !is_w(Child, "sectPr")) {
            read_part_lines(Child, Lines, Tables, Table, InControl, ShowsPrompt, Cells, Fields, Cell, Outer);
        }
    }
}

// The content controls (w:sdt) of the file's body, headers and footers.
int control_count(const QString& Path) {
    const DocxPackage Package = DocxPackage::open(Path);
    static const QRegularExpression Part(QStringLiteral("^word/(?:document|header\\d*|footer\\d*)\\.xml$"));
    static const QRegularExpression Control(QStringLiteral("<w:sdt[\\s>]"));
    int Count = 0;
    for (const QString& Name : Package.part_names()) {
        if (Part.match(Name).hasMatch()) {
            Count += static_cast<int>(QString::fromUtf8(Package.read_part(Name)).count(Control));
        }
    }
    return Count;
}

QList<ReadLine> word_lines(const DocxPackage& Package) {
    QStringList Headers;
    QStringList Footers;
    for (const QString& Name : Package.part_names()) {
        static const QRegularExpression Header(QStringLiteral("^word/header\\d*\\.xml$"));
        static const QRegularExpression Footer(QStringLiteral("^word/footer\\d*\\.xml$"));
        if (Header.match(Name).hasMatch()) {
            Headers.append(Name);
        } else if (Footer.match(Name).hasMatch()) {
            Footers.append(Name);
        }
    }
    Headers.sort();
    Footers.sort();
    const QStringList Parts = Headers + QStringList{Package.main_part()} + Footers;
    QList<ReadLine> Lines;
    for (const QString& Part : Parts) {
        if (!Package.has_part(Part)) {
            continue;
        }
        const XmlDocument Document = parse_package_xml(Package.read_part(Part), Part);
        docx_reader::read_strict_as_transitional(Document.get());
        int Tables = 0;
        int Cells = 0;
        if (xmlNode* Root = xmlDocGetRootElement(Document.get())) {
            const qsizetype From = Lines.size();
            docx_reader::OpenFields Fields;
            read_part_lines(Root, Lines, Tables, -1, false, false, Cells, Fields);
            const QString Margin = Part.startsWith(QLatin1String("word/header"))   ? QStringLiteral("header")
                                   : Part.startsWith(QLatin1String("word/footer")) ? QStringLiteral("footer")
                                                                                   : QString();
            for (qsizetype Index = From; Index < Lines.size(); ++Index) {
                Lines[Index].Part = Margin;
            }
        }
    }
    return Lines;
}

QList<ReadLine> word_lines(const QString& Path) {
    return word_lines(DocxPackage::open(Path));
}

// ---- Comparing ------------------------------------------------------------------------------

QString question_key(const QString& Text) {
    return donor_template_exporter::_question_key(Text);
}

QString unticked(QString Text) {
    Text.replace(u'\u2612', u'\u2610').replace(u'\u2611', u'\u2610');
    return Text.simplified();
}

// The label before a line's colon ("Date" of "Date: [Date]"); empty for a line without one.
QString label_before_colon(const QString& Text) {
    static const QRegularExpression Colon(QStringLiteral("[:\uFF1A]"));
    const qsizetype At = Text.indexOf(Colon);
    return At > 0 ? Text.left(At) : QString();
}

// A donor's line without what is typed into it: its placeholders and blanks, its boxes' states,
// and the space before a label's colon, which the page's label lines do without ("Ratio :").
QString skeleton(const QString& Text) {
    static const QRegularExpression BeforeColon(QStringLiteral("\\s+(?=[:\uFF1A])"));
    return unticked(QString(Text).remove(import_template::PLACEHOLDER_PATTERN()).remove(BeforeColon));
}

// The written line reads as the donor's line with something or nothing in each blank; a
// label's line ("Legal status:") takes its value after the colon.
bool reads_as(const QString& Written, const QString& Donor) {
    static const QRegularExpression EndsInColon(QStringLiteral("[:\uFF1A]\\s*$"));
    const bool IsLabel = is_label_field(Donor) && EndsInColon.match(Donor).hasMatch();
    if (!Donor.contains(import_template::PLACEHOLDER_PATTERN()) && !IsLabel) {
        return skeleton(Written) == skeleton(Donor);
    }
    QStringList Pieces;
    for (const QString& Piece : unticked(Donor).split(import_template::PLACEHOLDER_PATTERN()) +
                                    (IsLabel ? QStringList{QString()} : QStringList{})) {
        QStringList Words = Piece.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (QString& Word : Words) {
            Word = QRegularExpression::escape(Word);
        }
        Pieces.append(Words.join(QStringLiteral("\\s*")));
    }
    const QRegularExpression Form(
        QStringLiteral("^\\s*") + Pieces.join(QStringLiteral(".*?")) + QStringLiteral("\\s*$"),
        QRegularExpression::UseUnicodePropertiesOption);
    return Form.match(unticked(Written)).hasMatch();
}

QString start_of(const QString& Text) {
    const QList<uint> Characters = Text.toUcs4();
    QString Start = QString::fromUcs4(reinterpret_cast<const char32_t*>(Characters.constData()),
                                      std::min<qsizetype>(40, Characters.size()));
    if (Characters.size() > 40) {
        Start = Start.trimmed() + QStringLiteral("\u2026");
    }
    return QStringLiteral("\u201C") + Start + QStringLiteral("\u201D");
}

QString question_named(const QString& Question) {
    return QLatin1Char('\'') + Question.simplified() + QLatin1Char('\'');
}

}  // namespace

QStringList read_back_docx(const QString& BlankPath, const QString& WrittenPath, const QStringList& Questions,
                           const QList<ReadBackAnswer>& Answers, const PageLines& Shown) {
    QList<ReadLine> Blank;
    QList<ReadLine> Written;
    int Lost = 0;
    try {
        Blank = word_lines(BlankPath);
        Written = word_lines(WrittenPath);
        Lost = control_count(BlankPath) - control_count(WrittenPath);
    } catch (const AppError& Error) {
        return {QStringLiteral("The written file could not be read back (") + Error.message() + QLatin1Char(')')};
    }
    QStringList Differences;
    // The labels of the blank form's lines ("Date" of "Date: [Date]"), normalised.
    QSet<QString> BlankLabels;
    for (const ReadLine& Line : Blank) {
        if (const QString Label = label_before_colon(Line.Text); !Label.isEmpty()) {
            BlankLabels.insert(donor_template_exporter::_norm(Label));
        }
    }

    // Where each question stands in the written file, met in the plan's order; a question the
    // form asks more than once is each of its askings (its words and which asking it is).
    using Asking = std::pair<QString, int>;
    QHash<Asking, qsizetype> QuestionAt;
    QList<std::pair<qsizetype, Asking>> Starts;  // line, question
    {
        QStringList Keys;
        QList<Asking> Askings;
        QHash<QString, int> Asked;
        for (const QString& Question : Questions) {
            Keys.append(question_key(Question));
            Askings.append({Question, Asked[Question]++});
        }
        qsizetype Next = 0;
        // The lines of the question met last, as the page shows them: one that repeats a later
        // question's words is its own, as the fill reads it.
        donor_template_exporter::_PartLines Part;
        Part.begin(Shown.Preamble);
        // The numbers Word draws before the body's paragraphs ("2 Approach"), read once a
        // line may be a question so numbered, and how far they have been matched.
        std::optional<QList<std::pair<QString, QString>>> Drawn;
        qsizetype DrawnAt = 0;
        const auto drawn_number = [&](const QString& Text) {
            if (!Drawn) {
                Drawn = proposal_import::_docx_drawn_numbers(WrittenPath);
            }
            for (qsizetype At = DrawnAt; At < Drawn->size(); ++At) {
                if ((*Drawn)[At].first.simplified() == Text) {
                    DrawnAt = At + 1;
                    return (*Drawn)[At].second;
                }
            }
            return QString();
        };
        // A contents entry copies a heading: the question is met where it is asked, unless the
        // form asks it nowhere else (as the fill meets it).
        QSet<QString> OutsideKeys;
        for (const ReadLine& Line : Written) {
            if (!Line.InContents && Line.Table < 0 && !Line.InTextBox) {
                OutsideKeys.insert(question_key(Line.Text));
            }
        }
        for (qsizetype Index = 0; Index < Written.size() && Next < Keys.size(); ++Index) {
            QString Key = question_key(Written[Index].Text);
            if (Key.isEmpty() || Written[Index].InTextBox || Written[Index].Table >= 0 ||
                (Written[Index].InContents && donor_template_exporter::_is_asked_among(OutsideKeys, Key))) {
                continue;
            }
            const auto look_from = [&Keys](qsizetype From, const QString& Wanted) {
                while (From < Keys.size() && Keys[From] != Wanted) {
                    ++From;
                }
                return From;
            };
            qsizetype Look = look_from(Next, Key);
            if (Look == Keys.size() && Written[Index].Part.isEmpty() &&
                std::any_of(Keys.cbegin() + Next, Keys.cend(),
                            [&Key](const QString& Ahead) { return Ahead.endsWith(u' ' + Key); })) {
                if (const QString Number = drawn_number(Written[Index].Text); !Number.isEmpty()) {
                    Key = question_key(Number + u' ' + Written[Index].Text);
                    Look = look_from(Next, Key);
                }
            }
            if (Look == Keys.size() || Part.holds_unwalked(Written[Index].Text)) {
                Part.walk(Written[Index].Text);
                continue;
            }
            QuestionAt.insert(Askings[Look], Index);
            Starts.append({Index, Askings[Look]});
            Part.begin(Shown.Questions.value(Look));
            Next = Look + 1;
        }
    }
    const auto owner_of = [&Starts](qsizetype Line) {
        Asking Owner;
        for (const auto& [At, Question] : Starts) {
            if (At <= Line) {
                Owner = Question;
            }
        }
        return Owner;
    };

    for (const ReadBackAnswer& Answer : Answers) {
        const Asking Asked{Answer.Question, Answer.Occurrence};
        if (!QuestionAt.contains(Asked)) {
            continue;  // the fill names what has no question to go under
        }
        const qsizetype Own = QuestionAt.value(Asked);
        const QString Named = question_named(Answer.Question);
        const QString Text = Answer.Text.simplified();
        if (Text.isEmpty()) {
            continue;
        }
        QList<qsizetype> Found;
        if (Answer.What == ReadBackAnswer::Kind::Tick) {
            qsizetype Box = -1;
            for (qsizetype Index = Own; Index < Written.size() && Box < 0; ++Index) {
                if (unticked(Written[Index].Text) == unticked(Text)) {
                    Box = Index;
                }
            }
            QString Wanted;
            for (const QChar Character : Text) {
                if (Character == u'\u2610') {
                    Wanted += QLatin1Char('0');
                } else if (Character == u'\u2612' || Character == u'\u2611') {
                    Wanted += QLatin1Char('1');
                }
            }
            if (Box >= 0 && (Written[Box].Glyphs != Wanted ||
                             (!Written[Box].Checked.isEmpty() && Written[Box].Checked != Wanted))) {
                Differences.append(QStringLiteral("The tick in ") + start_of(Text) + QStringLiteral(" under ") + Named +
                                   QStringLiteral(" is not set in the file"));
            }
            continue;
        }
        for (qsizetype Index = 0; Index < Written.size(); ++Index) {
            const ReadLine& Line = Written[Index];
            bool IsIt = false;
            switch (Answer.What) {
                case ReadBackAnswer::Kind::Paragraph:
                    IsIt = Line.Text == Text;
                    break;
                case ReadBackAnswer::Kind::Cell:
                    IsIt = Line.Table >= 0 && Line.Text == Text;
                    break;
                case ReadBackAnswer::Kind::Field:
                    IsIt = donor_template_exporter::_norm(
                               QString(Line.Text).remove(import_template::PLACEHOLDER_PATTERN())) ==
                           donor_template_exporter::_norm(QString(Text).remove(import_template::PLACEHOLDER_PATTERN()));
                    break;
                case ReadBackAnswer::Kind::Tick:
                    break;
            }
            if (IsIt) {
                Found.append(Index);
            }
        }
        // An answer run into a line of the donor's (beside a control's prompt) is still found.
        if (Found.isEmpty() && Answer.What == ReadBackAnswer::Kind::Paragraph) {
            for (qsizetype Index = 0; Index < Written.size(); ++Index) {
                if (Written[Index].Text.contains(Text)) {
                    Found.append(Index);
                }
            }
        }
        const QString Missing =
            (Answer.What == ReadBackAnswer::Kind::Field
                 ? QStringLiteral("What was typed in ")
                 : QStringLiteral("The answer to ") + Named + QStringLiteral(" ")) +
            start_of(Text) +
            (Answer.What == ReadBackAnswer::Kind::Field ? QStringLiteral(" under ") + Named : QString()) +
            QStringLiteral(" is not in the file");
        if (Found.isEmpty()) {
            Differences.append(Missing);
            continue;
        }
        if (Found.size() > 1 && Answer.What == ReadBackAnswer::Kind::Paragraph) {
            // The same words twice are the writer's own only when typed twice.
            const auto Typed = std::count_if(Answers.cbegin(), Answers.cend(), [&](const ReadBackAnswer& Other) {
                return Other.What == Answer.What && Other.Text.simplified() == Text;
            });
            if (Found.size() > Typed) {
                Differences.append(QStringLiteral("The answer to ") + Named + QLatin1Char(' ') + start_of(Text) +
                                   QStringLiteral(" is in the file ") +
                                   (Found.size() == 2 ? QStringLiteral("twice")
                                                      : QString::number(Found.size()) + QStringLiteral(" times")));
                continue;
            }
        }
        // Words typed alike under several questions (a paragraph, a cell's value, a field's
        // line): as many places under another of them as it was typed there are that
        // question's answer, never this one's.
        {
            QHash<Asking, qsizetype> Theirs;  // another question's copies of the words, not yet met
            for (const ReadBackAnswer& Other : Answers) {
                const Asking OtherAsked{Other.Question, Other.Occurrence};
                if (OtherAsked != Asked && Other.What == Answer.What && Other.Text.simplified() == Text) {
                    ++Theirs[OtherAsked];
                }
            }
            Found.removeIf([&](qsizetype Index) {
                qsizetype& Left = Theirs[owner_of(Index)];
                if (Left == 0) {
                    return false;
                }
                --Left;
                return true;
            });
            if (Found.isEmpty()) {
                Differences.append(Missing);
                continue;
            }
        }
        // The place nearest after its question.
        qsizetype At = Found.first();
        for (const qsizetype Index : Found) {
            if (Index >= Own) {
                At = Index;
                break;
            }
        }
        const ReadLine& Line = Written[At];
        if (At < Own) {
            Differences.append(QStringLiteral("The answer to ") + Named + QStringLiteral(" was written above it"));
            continue;
        }
        if (const Asking Owner = owner_of(At); Answer.What != ReadBackAnswer::Kind::Cell && Owner != Asked) {
            Differences.append(QStringLiteral("The answer to ") + Named +
                               (Owner.first == Answer.Question
                                    ? QStringLiteral(" was written where the form asks it again")
                                    : QStringLiteral(" was written under ") + question_named(Owner.first)));
            continue;
        }
        // A field's value stands in the donor's own line, wherever the donor put it, and so
        // does a line typed beside one of the donor's labels ("Date: …" below the signature).
        const QString TypedLabel = label_before_colon(Text);
        const bool IsDonorsLabel =
            !TypedLabel.isEmpty() && BlankLabels.contains(donor_template_exporter::_norm(TypedLabel));
        bool AfterSignature = false;
        for (qsizetype Index = Own + 1; Index < At && Answer.What != ReadBackAnswer::Kind::Field && !IsDonorsLabel;
             ++Index) {
            AfterSignature = AfterSignature || donor_template_exporter::_is_signature_line(Written[Index].Text);
        }
        if (AfterSignature) {
            Differences.append(QStringLiteral("The answer to ") + Named +
                               QStringLiteral(" was written after the signature line"));
            continue;
        }
        const QString Rest = QString(Line.Text).remove(Text).simplified();
        if (Line.InControl &&
            (Line.ShowsPrompt || (!Rest.isEmpty() && Rest.contains(import_template::PLACEHOLDER_PATTERN())))) {
            Differences.append(QStringLiteral("The answer to ") + Named +
                               QStringLiteral(" stands in a box that still shows its prompt"));
        }
    }

    // Every line of the blank form that is the donor's own is there, in its order; a figure of
    // the donor's in a table may have given its place to one the writer typed in a cell.
    QSet<QString> TypedCells;
    for (const ReadBackAnswer& Answer : Answers) {
        if (Answer.What == ReadBackAnswer::Kind::Cell) {
            TypedCells.insert(skeleton(Answer.Text));
        }
    }
    const bool HasTypedCell = std::any_of(Written.cbegin(), Written.cend(), [&TypedCells](const ReadLine& Each) {
        return Each.Table >= 0 && TypedCells.contains(skeleton(Each.Text));
    });
    qsizetype Next = 0;
    for (const ReadLine& Line : Blank) {
        if (skeleton(Line.Text).isEmpty() || Line.ShowsPrompt || is_placeholder_text(Line.Text) ||
            is_discarded_guidance(Line.Text)) {
            continue;
        }
        qsizetype Match = Next;
        while (Match < Written.size() && !reads_as(Written[Match].Text, Line.Text)) {
            ++Match;
        }
        if (Match < Written.size()) {
            Next = Match + 1;
            continue;
        }
        // The donor's figures the page left out of a cell, for the writer to type their own,
        // give their place to what was typed.
        if (HasTypedCell && Line.Table >= 0 && cell_without_figures(Line.Text) != Line.Text) {
            continue;
        }
        const bool Elsewhere = std::any_of(Written.cbegin(), Written.cend(),
                                           [&Line](const ReadLine& Each) { return reads_as(Each.Text, Line.Text); });
        Differences.append(QStringLiteral("The donor's line ") + start_of(Line.Text) +
                           (Elsewhere ? QStringLiteral(" was moved") : QStringLiteral(" is no longer in the file")));
    }
    // A field in the pages' header or footer is the donor's to have answered too (the page
    // shows it under its own heading): one left blank is named.
    for (const ReadLine& Line : Written) {
        if (Line.Part.isEmpty() || !Line.Text.contains(import_template::PLACEHOLDER_PATTERN())) {
            continue;
        }
        const QString Label = label_before_colon(Line.Text).simplified();
        if (!Label.isEmpty() && !donor_template_exporter::_is_signature_line(Line.Text)) {
            Differences.append(QStringLiteral("Nothing was written into ") + question_named(Label) +
                               QStringLiteral(" in the page ") + Line.Part);
        }
    }
    // Word's controls of the form (its boxes to tick, its answer boxes) are the donor's too.
    if (Lost > 0) {
        Differences.append(Lost == 1 ? QStringLiteral("1 of Word's controls of the form is no longer in the file")
                                     : QString::number(Lost) +
                                           QStringLiteral(" of Word's controls of the form are no longer in the file"));
    }
    Differences.removeDuplicates();
    return Differences;
}

QStringList read_back_questions(const Proposal& Item) {
    QStringList Questions;
    if (const std::optional<ImportPlan> Plan = donor_template_exporter::_plan(Item)) {
        for (const PlanItem& Entry : Plan->Items) {
            if (!Entry.Heading.isEmpty()) {
                Questions.append(Entry.Heading);
            }
        }
    }
    return Questions;
}

QList<ReadBackAnswer> read_back_answers(const Proposal& Item, const QString& BlankPath, PageLines* Shown) {
    const std::optional<ImportPlan> Plan = donor_template_exporter::_plan(Item);
    if (!Plan) {
        return {};
    }
    QHash<QString, QString> Headings;
    QHash<QString, int> Askings;  // which asking of its words each question is, as read_back_questions lists them
    {
        QHash<QString, int> Asked;
        for (const PlanItem& Entry : Plan->Items) {
            if (!Entry.Heading.isEmpty()) {
                Headings.insert(Entry.SourceId, Entry.Heading);
                Askings.insert(Entry.SourceId, Asked[Entry.Heading]++);
            }
        }
    }
    std::optional<DocxPackage> BlankForm;
    QList<ReadLine> Blank;
    try {
        BlankForm = DocxPackage::open(BlankPath);
        Blank = word_lines(*BlankForm);
    } catch (const AppError&) {
        return {};
    }
    // The form's notes the page shows among a part's lines are the donor's.
    QSet<QString> NoteWords;
    try {
        NoteWords = donor_template_exporter::_note_words(*BlankForm);
    } catch (const AppError&) {
    }
    QSet<QString> DonorLines;  // skeletons of the blank's lines
    QSet<QString> DonorWords;  // the blank's lines, _norm'ed
    QSet<QString> DonorCells;
    QList<QString> WithBlanks;  // the blank's lines that hold a blank or a placeholder
    QSet<QString> Boxes;        // the blank's lines of boxes, unticked
    QString WholeCell;          // the lines of the blank's cell met last, as the page holds them on one line
    QString WholeOuter;         // the same of the body's cell, a nested table's lines in it too
    for (qsizetype Index = 0; Index < Blank.size(); ++Index) {
        const ReadLine& Line = Blank[Index];
        (Line.Table >= 0 ? DonorCells : DonorLines).insert(skeleton(Line.Text));
        DonorWords.insert(donor_template_exporter::_norm(Line.Text));
        // A bullet typed before the words ("•The value…") lands as a list item's mark.
        static const QRegularExpression TypedBullet(
            QStringLiteral("^\\s*[\\x{2022}\\x{2013}\\x{25CF}\\x{25AA}"
                           "\\x{25E6}\\x{F0B7}\\x{F0A7}\\x{F076}\\x{F0D8}]\\s*"));
        if (const QRegularExpressionMatch Bullet = TypedBullet.match(Line.Text); Bullet.hasMatch()) {
            (Line.Table >= 0 ? DonorCells : DonorLines).insert(skeleton(Line.Text.mid(Bullet.capturedEnd())));
        }
        if (Index > 0 && Blank[Index - 1].IsDropCap) {
            (Line.Table >= 0 ? DonorCells : DonorLines).insert(skeleton(Blank[Index - 1].Text + Line.Text));
        }
        if (Line.Cell >= 0) {
            const ReadLine* Before = Index > 0 && Blank[Index - 1].Part == Line.Part ? &Blank[Index - 1] : nullptr;
            // The page lands a cell of another organisation's figures without them.
            const auto join_into = [&](QString& Whole, bool IsSame) {
                Whole = IsSame ? (Whole + QLatin1Char(' ') + Line.Text).simplified() : Line.Text;
                DonorCells.insert(skeleton(Whole));
                if (std::any_of(Whole.cbegin(), Whole.cend(), [](QChar Each) { return Each.isDigit(); })) {
                    DonorCells.insert(skeleton(cell_without_figures(Whole)));
                }
            };
            join_into(WholeCell, Before != nullptr && Before->Cell == Line.Cell);
            join_into(WholeOuter, Before != nullptr && Before->OuterCell == Line.OuterCell);
        }
        if (Line.Table < 0 && Line.Text.contains(import_template::PLACEHOLDER_PATTERN())) {
            WithBlanks.append(Line.Text);
        }
        if (!Line.Glyphs.isEmpty()) {
            Boxes.insert(unticked(Line.Text));
        }
    }
    QStringList Preamble;
    const QList<std::pair<QString, SectionAnswers>> Sections = editor_answers(Item, nullptr, &Preamble);
    if (Shown != nullptr) {
        Shown->Preamble = Preamble;
        for (const PlanItem& Entry : Plan->Items) {
            if (!Entry.Heading.isEmpty()) {
                const auto Section = std::find_if(Sections.cbegin(), Sections.cend(),
                                                  [&Entry](const auto& Each) { return Each.first == Entry.SourceId; });
                Shown->Questions.append(Section != Sections.cend() ? Section->second.Lines : QStringList());
            }
        }
    }
    QList<ReadBackAnswer> Answers;
    for (const auto& [SourceId, Section] : Sections) {
        const QString Question = Headings.value(SourceId);
        if (Question.isEmpty()) {
            continue;
        }
        const int Occurrence = Askings.value(SourceId);
        for (const QString& Typed : Section.Lines) {
            const QString Line = Typed.simplified();
            if (donor_template_exporter::_is_note_line(Line, NoteWords)) {
                continue;
            }
            if (Line.contains(u'\u2612') || Line.contains(u'\u2611')) {
                if (Boxes.contains(unticked(Line))) {
                    Answers.append({Question, Line, ReadBackAnswer::Kind::Tick, {}, Occurrence});
                    continue;
                }
            }
            // The donor's own line, as the form has it, is no answer, nor is one citing a note
            // as the page marks the citation (" [1]").
            if (skeleton(Line).isEmpty() || DonorLines.contains(skeleton(Line)) ||
                (Line != donor_template_exporter::_without_note_marks(Line) &&
                 DonorWords.contains(
                     donor_template_exporter::_norm(donor_template_exporter::_without_note_marks(Line))))) {
                continue;
            }
            const auto Form = std::find_if(WithBlanks.cbegin(), WithBlanks.cend(),
                                           [&Line](const QString& Donor) { return reads_as(Line, Donor); });
            if (Form != WithBlanks.cend()) {
                if (skeleton(Line) != skeleton(*Form)) {
                    Answers.append({Question, Line, ReadBackAnswer::Kind::Field, {}, Occurrence});
                }
                continue;
            }
            Answers.append({Question, Line, ReadBackAnswer::Kind::Paragraph, {}, Occurrence});
        }
        for (const QString& Paragraph : Section.Paragraphs) {
            if (!donor_template_exporter::_is_note_line(Paragraph, NoteWords)) {
                Answers.append({Question, Paragraph.simplified(), ReadBackAnswer::Kind::Paragraph, {}, Occurrence});
            }
        }
        for (const QList<QStringList>& Table : Section.Tables) {
            for (const QStringList& Row : Table) {
                for (const QString& Cell : Row) {
                    const QString Text = Cell.simplified();
                    // A box ticked in a cell is the fill's to check: every box cell reads alike.
                    if (Text.isEmpty() || DonorCells.contains(skeleton(Text)) || Text.contains(u'\u2612') ||
                        Text.contains(u'\u2611')) {
                        continue;
                    }
                    Answers.append({Question, Text, ReadBackAnswer::Kind::Cell, {}, Occurrence});
                }
            }
        }
    }
    return Answers;
}

QString read_back_message(const QStringList& Differences) {
    QStringList Sentences;
    for (const QString& Difference : Differences) {
        Sentences.append(Difference + QLatin1Char('.'));
    }
    return Sentences.join(QLatin1Char(' '));
}

namespace {

// ---- The PDF form as a simple reader sees it -------------------------------------------

// The words printed at a widget: those on its row between the widget before it on that row
// (or the page's edge) and it, else the line just above it.
QString printed_label(const PdfFormWidget& Widget, const QList<PdfFormWidget>& Widgets, const PdfLayoutResult& Layout) {
    const PdfPageLayout* Page = nullptr;
    for (const PdfPageLayout& Each : Layout.Pages) {
        if (Each.Index == Widget.PageIndex) {
            Page = &Each;
        }
    }
    if (Page == nullptr) {
        return QString();
    }
    const auto on_row = [&Widget](double Y) {
        return Y >= Widget.Y0 - EDGE_TOLERANCE && Y <= Widget.Y1 + EDGE_TOLERANCE;
    };
    double From = -1.0;
    for (const PdfFormWidget& Other : Widgets) {
        if (Other.PageIndex == Widget.PageIndex && Other.X1 <= Widget.X0 + EDGE_TOLERANCE && Other.Y1 >= Widget.Y0 &&
            Other.Y0 <= Widget.Y1 && !(Other.Name == Widget.Name && Other.X0 == Widget.X0)) {
            From = std::max(From, Other.X1);
        }
    }
    QList<PdfRunPtr> Row;
    for (const PdfLinePtr& Line : Page->Lines) {
        for (const PdfRunPtr& Run : Line->Runs) {
            if (on_row(Run->Y) && Run->X >= From - EDGE_TOLERANCE && Run->drawn_right() <= Widget.X0 + 4.0 &&
                !trim_unicode(Run->Text).isEmpty()) {
                Row.append(Run);
            }
        }
    }
    std::sort(Row.begin(), Row.end(), [](const PdfRunPtr& A, const PdfRunPtr& B) { return A->X < B->X; });
    QString Label;
    for (const PdfRunPtr& Run : Row) {
        Label += Run->Text;
    }
    static const QRegularExpression Colon(QStringLiteral("\\s*[:\uFF1A]\\s*$"));
    if (!trim_unicode(Label).isEmpty()) {
        return Label.simplified().remove(Colon);
    }
    const PdfLine* Above = nullptr;
    for (const PdfLinePtr& Line : Page->Lines) {
        if (Line->Y > Widget.Y1 - EDGE_TOLERANCE && Line->Y - Widget.Y1 < 30.0 && Line->X() < Widget.X1 &&
            Line->drawn_right() > Widget.X0 - 20.0 && !trim_unicode(Line->Text()).isEmpty() &&
            (Above == nullptr || Line->Y < Above->Y)) {
            Above = Line.get();
        }
    }
    return Above != nullptr ? Above->Text().simplified().remove(Colon) : QString();
}

// Letters and digits only, case and accents folded: a value written to fit its field (its
// digit grouping gone) still reads as what was typed.
QString compact(const QString& Text) {
    return donor_template_exporter::_norm(Text).remove(QLatin1Char(' '));
}

bool labels_agree(const QString& Printed, const QString& Question) {
    const QString A = question_key(Printed);
    const QString B = question_key(Question);
    return A.isEmpty() || B.isEmpty() || A == B || A.contains(B) || B.contains(A);
}

bool is_empty_value(const QString& Value) {
    const QString Text = trim_unicode(Value);
    return Text.isEmpty() || Text == QLatin1String("/Off") || Text == QLatin1String("Off");
}

}  // namespace

QStringList read_back_pdf_form(const QString& BlankPath, const QString& WrittenPath, const Proposal& Item) {
    const PdfFormListing Blank = list_pdf_form_fields(BlankPath);
    const PdfFormListing Written = list_pdf_form_fields(WrittenPath);
    if (Written.Fields.isEmpty() && !Blank.Fields.isEmpty()) {
        return {QStringLiteral("The written form could not be read back")};
    }
    PdfLayoutResult Layout;
    try {
        Layout = read_pdf_layout(BlankPath);
    } catch (const AppError&) {
        // Without the printed words, the fields are known by their own labels.
    }
    // What the writer typed under each question, and what the import recorded for fields.
    struct TypedAnswer {
        QString Question;  // empty for a value recorded at import
        QString Text;
    };
    QList<TypedAnswer> Typed;
    QSet<QString> Answered;  // the sections the writer typed an answer under
    if (const std::optional<ImportPlan> Plan = donor_template_exporter::_plan(Item)) {
        QHash<QString, QString> Headings;
        for (const PlanItem& Entry : Plan->Items) {
            Headings.insert(Entry.SourceId, Entry.Heading);
        }
        for (const auto& [SourceId, Section] : editor_answers(Item)) {
            QString Text = (Section.Lines + Section.Paragraphs).join(QLatin1Char('\n'));
            for (const QList<QStringList>& Table : Section.Tables) {
                for (const QStringList& Row : Table) {
                    Text += QLatin1Char('\n') + Row.join(QLatin1Char('\n'));
                }
            }
            if (!trim_unicode(Text).isEmpty()) {
                Typed.append({Headings.value(SourceId), Text});
                Answered.insert(SourceId);
            }
        }
        for (const auto& [Key, Value] : Plan->Extra) {
            if (Key != QLatin1String("form_fields")) {
                continue;
            }
            for (const JsonValue& Record : Value.items()) {
                const QString Fill = Record.value(QStringLiteral("Fill")).to_string();
                if (!Fill.isEmpty()) {
                    Typed.append({QString(), Fill});
                }
            }
        }
    }
    QHash<QString, QString> BlankValues;
    for (const FormField& Field : Blank.Fields) {
        BlankValues.insert(Field.Name, Field.Value);
    }
    // The question each field was filled for, as the fill paired them: the words printed at
    // the field, the tooltip where the page prints none.
    QHash<QString, PdfFieldPairing> Pairings;
    for (const PdfFieldPairing& Pairing : pdf_field_pairings(Item)) {
        Pairings.insert(Pairing.Name, Pairing);
    }
    const auto label_of = [&](const FormField& Field) {
        if (const auto Paired = Pairings.constFind(Field.Name); Paired != Pairings.cend()) {
            const QString& Question = Paired->PrintedLabel.isEmpty() ? Paired->Label : Paired->PrintedLabel;
            if (!Question.isEmpty()) {
                return Question;
            }
        }
        for (const PdfFormWidget& Widget : Blank.Widgets) {
            if (Widget.Name == Field.Name) {
                const QString Printed = printed_label(Widget, Blank.Widgets, Layout);
                if (!Printed.isEmpty()) {
                    return Printed;
                }
            }
        }
        return Field.Label.isEmpty() ? Field.Name : Field.Label;
    };

    // Whether the field is the place of the question the answer was typed under, by the
    // question printed at it.
    const auto belongs = [&](const FormField& Field, const TypedAnswer& Answer) {
        return labels_agree(label_of(Field), Answer.Question);
    };

    // The form's own printed lines (its headings, a page's footer) are never an answer.
    QSet<QString> Printed;
    for (const PdfPageLayout& Page : Layout.Pages) {
        for (const PdfLinePtr& Line : Page.Lines) {
            if (const QString Key = compact(Line->Text()); Key.size() >= 8) {
                Printed.insert(Key);
            }
        }
    }

    QStringList Differences;
    for (const FormField& Field : Written.Fields) {
        const QString Label = question_named(label_of(Field));
        if (Field.Kind == QLatin1String("text") && Field.Value != BlankValues.value(Field.Name)) {
            const QStringList Lines =
                Field.Value.split(QRegularExpression(QStringLiteral("[\\r\\n]+")), Qt::SkipEmptyParts);
            const auto Donors = std::find_if(Lines.cbegin(), Lines.cend(), [&Printed](const QString& Line) {
                return Printed.contains(compact(Line));
            });
            if (Donors != Lines.cend()) {
                Differences.append(QStringLiteral("The field ") + Label +
                                   QStringLiteral(" holds the form's own line ") + start_of(Donors->simplified()));
                continue;
            }
        }
        if (Field.Kind == QLatin1String("choice")) {
            // A choice the writer left unanswered is named by the fill as a field left empty;
            // one answered that the file does not hold is named here.
            const auto Paired = Pairings.constFind(Field.Name);
            const bool IsAnswered =
                Paired == Pairings.cend() || (Paired->SourceId && Answered.contains(*Paired->SourceId));
            if (IsAnswered && is_empty_value(Field.Value)) {
                Differences.append(QStringLiteral("Nothing was written into ") + Label +
                                   QStringLiteral(" (a list of choices)"));
            }
            continue;
        }
        if (Field.Kind != QLatin1String("text") || is_empty_value(Field.Value) ||
            Field.Value == BlankValues.value(Field.Name)) {
            continue;
        }
        const QString Value = compact(Field.Value);
        QList<const TypedAnswer*> Sources;  // every answer the field's words are
        for (const TypedAnswer& Entry : Typed) {
            if (!Value.isEmpty() && compact(Entry.Text).contains(Value)) {
                Sources.append(&Entry);
            }
        }
        if (Sources.isEmpty()) {
            Differences.append(QStringLiteral("The field ") + Label + QStringLiteral(" holds ") +
                               start_of(Field.Value.simplified()) + QStringLiteral(", which was never typed"));
            continue;
        }
        // The field's own question among them (answers may be alike): the answer is in its place.
        if (std::any_of(Sources.cbegin(), Sources.cend(), [&](const TypedAnswer* Entry) {
                return Entry->Question.isEmpty() || belongs(Field, *Entry);
            })) {
            continue;
        }
        // Of other questions answered alike, one whose own field holds the words kept its
        // answer there: the words came from a question whose answer has no other place.
        QList<const TypedAnswer*> Misplaced;
        for (const TypedAnswer* Entry : Sources) {
            if (std::none_of(Written.Fields.cbegin(), Written.Fields.cend(), [&](const FormField& Other) {
                    return Other.Name != Field.Name && compact(Other.Value) == Value && belongs(Other, *Entry);
                })) {
                Misplaced.append(Entry);
            }
        }
        const QList<const TypedAnswer*>& Candidates = Misplaced.isEmpty() ? Sources : Misplaced;
        if (Candidates.size() == 1) {
            Differences.append(QStringLiteral("The answer to ") + question_named(Candidates.first()->Question) +
                               QStringLiteral(" was written into ") + Label);
            continue;
        }
        // Several questions answered alike: which one went in cannot be told, so none is named
        // as the one.
        QStringList Alike;
        for (const TypedAnswer* Entry : Candidates) {
            Alike.append(question_named(Entry->Question));
        }
        Differences.append(QStringLiteral("The field ") + Label +
                           QStringLiteral(" holds an answer typed under another question, not its own (") +
                           Alike.join(QStringLiteral(" and ")) + QStringLiteral(" were answered alike)"));
    }
    return Differences;
}
