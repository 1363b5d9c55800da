// A donor's PDF form through the whole road, one row per shape a funder sends: the form is
// drawn here as its office makes it (labels and rules in the page, widgets of text fields
// and check boxes beside or under the labels), imported as the donor's template, answered by
// typing a mark of its own into every answer place, exported and read back with MuPDF. Every
// mark must be in its field (a fillable form) or on the page beside its label (a flat one),
// every line the donor printed must be there unchanged, and the export's message must name
// exactly what did not go in as typed.

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include "services/document/document_anchors.h"
#include "services/document/slot_anchors.h"
#include "services/donor_export/donor_exporters.h"
#include "services/donor_export/donor_pdf_fill.h"
#include "services/donor_export/donor_template_exporter.h"
#include "services/exporters/pdf_exporter.h"
#include "services/import/intake/import_pipeline.h"
#include "services/profile/import_section_map.h"
#include "tests/support/drawn_pdf_form.h"
#include "tests/support/external_tool.h"
#include "tests/support/pdf_form_fixture.h"
#include "tests/support/pdf_reader.h"
#include "tests/support/profile_fixture.h"
#include "tests/support/temp_home.h"
#include "utils/text_utils.h"

namespace {

// One place of a form to answer: the label the donor printed, the field's name in the PDF
// (none for a blank drawn on a flat form), and where the field stands.
struct Place {
    QString Label;
    QString Field{};
    enum Where {
        Beside,
        Below,
        BoxBefore,
        RuleBeside,
        RuleBelow,
        RectBelow,  // a flat form's answer box: a rectangle drawn under the label
        Unlabelled,
        Left,        // on the left half of a row whose right half is the next place's
        Right,       // on the right half of the row of the place before
        Radio,       // a group of radio buttons on the label's row, each with its option after it
        RadioBelow,  // a group of radio buttons under the label, one a row, each with its option after it
        DropDown,
        ListBox,
        BoxesInRow,          // check boxes side by side on one row, each labelled by its option after it
        LabelAndBoxesInRow,  // the label, then such boxes after it on its row
    } At = Beside;
    QString Tooltip{};
    int MaxLength = 0;
    QStringList Options{};  // a choice's options; a row of boxes' labels (its fields Field1, Field2, …)
    QString Note{};         // an instruction printed under the label, above its box
    QString Format{};       // a text field's format script, as form designers set one
};

// The form: its title and note, then each place a row down the page, 30 pt apart (a field
// or drawn blank under its label leaves room for a few lines), then the closing lines, and
// the footer at the foot of the page.
DrawnForm form_of(const QList<Place>& Places, const QStringList& Closing, const QString& Footer) {
    DrawnForm Form;
    Form.Texts.append({72, 80, QStringLiteral("Small Grants Programme 2027 - Application Form"), 15, true});
    Form.Texts.append({72, 104, QStringLiteral("Please complete every field of this form."), 10});
    double Baseline = 140;
    for (const Place& Each : Places) {
        DrawnField Field{Each.Field, {}, false, Each.Tooltip, Each.MaxLength};
        Field.Options = Each.Options;
        Field.FormatScript = Each.Format;
        switch (Each.At) {
            case Place::Beside:
                Form.Texts.append({72, Baseline, Each.Label});
                Form.Fields.append(Field);
                Form.Fields.last().Box = QRectF(250, Baseline - 12, 273, 16);
                break;
            case Place::Below:
            case Place::RectBelow:
                // A long question wraps over lines of its own above its box.
                for (const QString& Line : Each.Label.split(QLatin1Char('\n'))) {
                    Form.Texts.append({72, Baseline, Line});
                    Baseline += 14;
                }
                if (!Each.Note.isEmpty()) {
                    Form.Texts.append({72, Baseline, Each.Note, 9});
                    Baseline += 14;
                }
                Baseline -= 14;
                if (Each.At == Place::RectBelow) {
                    Form.Rules.append({72, 523, Baseline + 8, 60});
                } else {
                    Form.Fields.append(Field);
                    Form.Fields.last().Box = QRectF(72, Baseline + 8, 451, 60);
                    Form.Fields.last().IsMultiline = true;
                }
                Baseline += 70;
                break;
            case Place::BoxBefore:
                Form.Texts.append({90, Baseline, Each.Label});
                Form.Fields.append(Field);
                Form.Fields.last().Box = QRectF(72, Baseline - 10, 12, 12);
                Form.Fields.last().IsCheckBox = true;
                break;
            case Place::RuleBeside:
                Form.Texts.append({72, Baseline, Each.Label});
                Form.Rules.append({250, 523, Baseline + 2});
                break;
            case Place::RuleBelow:
                for (const QString& Line : Each.Label.split(QLatin1Char('\n'))) {
                    Form.Texts.append({72, Baseline, Line});
                    Baseline += 14;
                }
                Baseline -= 14;
                Form.Rules.append({72, 523, Baseline + 24});
                Baseline += 24;
                break;
            case Place::Unlabelled:
                Form.Fields.append(Field);
                Form.Fields.last().Box = QRectF(420, 800, 100, 16);
                continue;
            case Place::Left:
                // Each field of the row in a drawn frame, as form designers draw them.
                Form.Texts.append({72, Baseline, Each.Label});
                Form.Fields.append(Field);
                Form.Fields.last().Box = QRectF(150, Baseline - 12, 140, 16);
                Form.Rules.append({66, 148, Baseline - 20, 30});
                Form.Rules.append({148, 296, Baseline - 20, 30});
                continue;
            case Place::Right:
                Form.Texts.append({310, Baseline, Each.Label});
                Form.Fields.append(Field);
                Form.Fields.last().Box = QRectF(383, Baseline - 12, 140, 16);
                Form.Rules.append({296, 380, Baseline - 20, 30});
                Form.Rules.append({380, 529, Baseline - 20, 30});
                break;
            case Place::Radio: {
                Form.Texts.append({72, Baseline, Each.Label});
                Field.Choice = QStringLiteral("radio");
                double X = 250;
                for (const QString& Option : Each.Options) {
                    Field.OptionBoxes.append(QRectF(X, Baseline - 10, 12, 12));
                    Form.Texts.append({X + 16, Baseline, Option});
                    X += 90;
                }
                Form.Fields.append(Field);
                break;
            }
            case Place::RadioBelow:
                Form.Texts.append({72, Baseline, Each.Label});
                Field.Choice = QStringLiteral("radio");
                for (const QString& Option : Each.Options) {
                    Baseline += 20;
                    Field.OptionBoxes.append(QRectF(72, Baseline - 10, 12, 12));
                    Form.Texts.append({90, Baseline, Option});
                }
                Form.Fields.append(Field);
                break;
            case Place::BoxesInRow:
            case Place::LabelAndBoxesInRow: {
                double X = 72;
                if (Each.At == Place::LabelAndBoxesInRow) {
                    Form.Texts.append({72, Baseline, Each.Label});
                    X = 180;
                }
                for (qsizetype Index = 0; Index < Each.Options.size(); ++Index) {
                    DrawnField Box{Each.Field + QString::number(Index + 1), QRectF(X, Baseline - 10, 12, 12), true};
                    Form.Fields.append(Box);
                    Form.Texts.append({X + 16, Baseline, Each.Options.at(Index)});
                    // As many boxes as the row holds, at most 112 pt apart.
                    X += std::min(112.0, (523.0 - X) / static_cast<double>(Each.Options.size() - Index));
                }
                break;
            }
            case Place::DropDown:
            case Place::ListBox:
                Form.Texts.append({72, Baseline, Each.Label});
                Field.Choice = Each.At == Place::DropDown ? QStringLiteral("combo") : QStringLiteral("list");
                Field.Box = QRectF(250, Baseline - 12, 150, 16);
                Form.Fields.append(Field);
                break;
        }
        Baseline += 30;
    }
    // The closing part's heading in bold, its lines under it.
    for (const QString& Line : Closing) {
        Form.Texts.append({72, Baseline, Line, Line == Closing.first() ? 12.0 : 11.0, Line == Closing.first()});
        Baseline += 22;
    }
    if (!Footer.isEmpty()) {
        Form.Texts.append({72, 810, Footer, 8});
    }
    return Form;
}

NGOProfile applicant_profile() {
    NGOProfile Profile;
    Profile.NGOName = QStringLiteral("Asha Rural Trust");
    Profile.RegistrationNumber = QStringLiteral("MH/2009/0042117");
    Profile.Email = QStringLiteral("office@asharural.org");
    Profile.Country = QStringLiteral("India");
    Profile.TeamMembers = {team_member(QStringLiteral("Meera Rao"), QStringLiteral("Director"))};
    return Profile;
}

QString visible(QString Text) {
    return Text.remove(ZERO_WIDTH).trimmed();
}

// Types Text as the answer to the question Heading, as a writer does: over what its answer
// slot shows (a value the import filled in included), else over the answer cell of the
// table it shows (the last column of its first row under the header), else on a new line
// at the end of its section. False when the form has no such question.
bool type_answer(QTextDocument& Document, const ImportPlan& Plan, const QString& Heading, const QString& Text) {
    for (const PlanItem& Item : Plan.Items) {
        // A choice's question carries the options it offers after its words.
        if (Item.Heading != Heading && !Item.Heading.startsWith(Heading + QStringLiteral(" \u2610"))) {
            continue;
        }
        const auto Range = find_section_range(section_ranges(Document), Item.SourceId);
        if (!Range) {
            return false;
        }
        for (int Number = Range->first + 1; Number <= Range->second; ++Number) {
            const QTextBlock Block = Document.findBlockByNumber(Number);
            if (block_anchor_names(Block).contains(slot_anchor(Item.SourceId, -1))) {
                QTextCursor Cursor(Block);
                Cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
                Cursor.insertText(ZERO_WIDTH + Text);
                return true;
            }
        }
        for (int Number = Range->first + 1; Number <= Range->second; ++Number) {
            QTextTable* Table = QTextCursor(Document.findBlockByNumber(Number)).currentTable();
            if (Table == nullptr || Table->rows() < 2) {
                continue;
            }
            const QTextTableCell Cell = Table->cellAt(1, Table->columns() - 1);
            QTextCursor Cursor = Cell.firstCursorPosition();
            Cursor.setPosition(Cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
            Cursor.insertText(Text);
            return true;
        }
        QTextCursor Cursor(Document.findBlockByNumber(Range->second));
        Cursor.movePosition(QTextCursor::EndOfBlock);
        Cursor.insertBlock();
        Cursor.insertText(Text);
        return true;
    }
    return false;
}

// Types Text after the colon of the line that begins with Label, over the blank there.
bool type_after_label(QTextDocument& Document, const QString& Label, const QString& Text) {
    for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next()) {
        if (!visible(Block.text()).startsWith(Label + QLatin1Char(':'))) {
            continue;
        }
        QTextCursor Cursor(Block);
        Cursor.setPosition(Block.position() + static_cast<int>(Block.text().indexOf(QLatin1Char(':'))) + 1);
        Cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        Cursor.insertText(QLatin1Char(' ') + Text);
        return true;
    }
    return false;
}

// Ticks the box the question Label shows (☐ becomes ☒) or clears it, as a writer clicks
// into the line and types over the box. False when no question shows Label with a box.
bool tick_box(QTextDocument& Document, const QString& Label, bool IsTicked) {
    for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next()) {
        const QString Text = visible(Block.text());
        const qsizetype Box = std::max(Text.indexOf(u'\u2610'), Text.indexOf(u'\u2612'));
        if (Box < 0 || QString(Text).remove(Box, 1).trimmed() != Label) {
            continue;
        }
        QTextCursor Cursor(Block);
        Cursor.setPosition(Block.position() + static_cast<int>(Block.text().indexOf(Text.at(Box))));
        Cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        Cursor.insertText(QString(IsTicked ? u'\u2612' : u'\u2610'));
        return true;
    }
    return false;
}

// Ticks the box the question Label shows before Option ("☐ Company" becomes "☒ Company"),
// as a writer answers a choice the page offers. False when the question shows no such box.
bool tick_option(QTextDocument& Document, const QString& Label, const QString& Option) {
    for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next()) {
        const QString Text = Block.text();
        if (!visible(Text).startsWith(Label)) {
            continue;
        }
        const qsizetype At = Text.indexOf(QStringLiteral("\u2610 ") + Option);
        if (At < 0) {
            continue;
        }
        QTextCursor Cursor(Block);
        Cursor.setPosition(Block.position() + static_cast<int>(At));
        Cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        Cursor.insertText(QStringLiteral("\u2612"));
        return true;
    }
    return false;
}

struct Answer {
    // The question typed under, or a label line's label with its colon ("Position:"),
    // typed after.
    QString Label;
    // What the writer types there; ☒ or ☐ is the question's box, ticked or not, and
    // "☒ Option" the box the question offers before one of its options, ticked.
    QString Typed;
    QString Field{};    // the field it must land in; none on a flat form, or when no field takes it
    QString Written{};  // what the field must hold when not what was typed
};

struct FormRow {
    const char* Name;
    QList<Place> Places;
    QList<Answer> Answers;
    QString Message{};      // what the export must name; none for a form that goes in whole
    QStringList Closing{};  // the lines the form prints after its places, one under another
    QString Footer{};       // the line at the foot of the page
};

// A declaration's sign-off as a donor prints it, each line with its blank.
const QStringList SIGN_OFF = {
    QStringLiteral("Declaration"),
    QStringLiteral("We confirm that the information in this application is true."),
    QStringLiteral("Name of authorised signatory: ____________________"),
    QStringLiteral("Position: ____________________"),
    QStringLiteral("Signature: ____________________"),
    QStringLiteral("Date: ____________________"),
};

void PrintTo(const FormRow& Row, std::ostream* Out) {
    *Out << Row.Name;
}

class DrawnPdfFormRoad : public TempHomeTest, public ::testing::WithParamInterface<FormRow> {};

const QList<FormRow> ROWS = {
    // Acrobat names its fields Text1, Text2… and Check Box1 with no tooltip, in the order
    // they were drawn; only the labels say what each is for. The organisation's name, the
    // contact and the date are filled in at import and typed over by the writer.
    {"acrobat_names",
     {{"Name of organisation", "Text3"},
      {"Registration number", "Text1"},
      {"Contact person", "Text2"},
      {"Project title", "Text5"},
      {"Summary of the project", "Text4", Place::Below},
      {"Total budget requested", "Text7"},
      {"Date", "Text6"},
      {"We are registered under FCRA", "Check Box1", Place::BoxBefore}},
     {{"Name of organisation", "mark-org Asha Rural Trust (Pune)", "Text3"},
      {"Registration number", "mark-reg MH/2009/0042117", "Text1"},
      {"Contact person", "mark-contact Meera Rao", "Text2"},
      {"Project title", "mark-title Seed banks", "Text5"},
      {"Summary of the project", "mark-summary Women's groups keep seed.", "Text4"},
      {"Total budget requested", "mark-budget INR 4,80,000", "Text7"},
      {"Date", "mark-date 02/01/2027", "Text6"},
      {"We are registered under FCRA", "\u2612", "Check Box1", "Yes"}}},
    {"numbered_labels",
     {{"1. Name of organisation", "Text1"},
      {"2. Registration number", "Text2"},
      {"3. Project title", "Text3"},
      {"4. Describe the problem the project will solve and\nwho is affected by it (max. 200 words)", "Text4",
       Place::Below},
      {"5. Amount requested (INR)", "Text5"},
      {"6. Registered under FCRA", "Check Box1", Place::BoxBefore},
      {"7. Holds a 12A certificate", "Check Box2", Place::BoxBefore}},
     {{"1. Name of organisation", "mark-1 Asha Rural Trust", "Text1"},
      {"2. Registration number", "mark-2 MH/2009/0042117", "Text2"},
      {"3. Project title", "mark-3 Seed banks", "Text3"},
      {"4. Describe the problem the project will solve and who is affected by it (max. 200 words)",
       "mark-4 Floods wash the seed away.", "Text4"},
      {"5. Amount requested (INR)", "mark-5 4,80,000", "Text5"},
      {"6. Registered under FCRA", "\u2612", "Check Box1", "Yes"},
      {"7. Holds a 12A certificate", "\u2610", "Check Box2", "Off"}},
     // A box left as the form came is written clear and named, as its question is badged
     // empty on the page.
     "1 field of the form was left empty: \u201C7. Holds a 12A certificate\u201D"},
    // The name and the date carry the donor's own tooltips, so the import fills them in from
    // the profile and the day; what the writer changes them to is what the file holds.
    {"prefilled_then_edited",
     {{"Name of organisation", "org_name", Place::Beside, "Name of organisation"},
      {"Date", "date", Place::Beside, "Date"},
      {"Project title", "title", Place::Beside, "Project title"}},
     {{"Name of organisation", "Asha Rural Trust (Pune branch)", "org_name"},
      {"Date", "02/01/2027", "date"},
      {"Project title", "Seed banks for twelve villages", "title"}}},
    // Answers longer than their fields: the amount goes in whole, its grouping dropped; a
    // code that does not fit is left out rather than cut into another; a title loses its
    // last words. Each is named.
    {"answers_over_their_limits",
     {{"Amount requested", "Text1", Place::Beside, {}, 12},
      {"Registration number", "Text2", Place::Beside, {}, 10},
      {"Project title", "Text3", Place::Beside, {}, 30}},
     {{"Amount requested", "KES 1,500,000", "Text1", "KES 1500000"},
      {"Registration number", "MH/2009/0042117", "Text2", ""},
      {"Project title", "Seed banks for twelve villages of Pune district", "Text3", "Seed banks for twelve\u2026"}},
     "3 answers are not in the form as typed: \u201CAmount requested\u201D was written as \u201CKES 1500000\u201D to "
     "fit "
     "its 12 characters; \u201CRegistration number\u201D was left empty: \u201CMH/2009/0042117\u201D is longer than "
     "its 10 characters; "
     "\u201CProject title\u201D was cut to its 30 characters"},
    // A field without a label of its own whose name is a word of another field's question:
    // the question's answer goes into its own field only, and the other is named.
    {"one_section_one_field",
     {{"Project title", "Text1"}, {"Total budget requested", "Text2"}, {"", "budget", Place::Unlabelled}},
     {{"Project title", "mark-title Seed banks", "Text1"},
      {"Total budget requested", "mark-total EUR 48,000", "Text2"}},
     "1 field of the form was left empty: \u201Cbudget\u201D"},
    // A flat form whose blanks are rules drawn beside or under its labels: a form, each label
    // a question, each answer on the page under its label.
    {"drawn_blanks",
     {{"Name of organisation", {}, Place::RuleBeside},
      {"Registration number", {}, Place::RuleBeside},
      {"Address", {}, Place::RuleBeside},
      {"Describe the project in brief", {}, Place::RuleBelow}},
     {{"Name of organisation", "mark-org Asha Rural Trust (Pune)"},
      {"Registration number", "mark-reg MH/2009/0042117"},
      {"Address", "mark-address Baner Road, Pune"},
      {"Describe the project in brief", "mark-brief Seed banks run by women's groups."}}},
    // A declaration's sign-off lines, each with its blank, are fields of their own, never one
    // paragraph.
    {"sign_off_lines",
     {{"Project title", {}, Place::RuleBeside}, {"Amount requested", {}, Place::RuleBeside}},
     {{"Project title", "mark-title Seed banks"},
      {"Amount requested", "mark-amount INR 4,80,000"},
      {"Name of authorised signatory:", "mark-signatory Meera Rao"},
      {"Position:", "mark-position Director"},
      {"Date:", "mark-date 02/01/2027"}},
     {},
     SIGN_OFF},
    // Fields whose tooltips are not the words printed at them: each takes the question printed
    // at it, however alike another field's tooltip reads.
    {"printed_label_over_tooltip",
     {{"Date", "Text1", Place::Beside, "Date of application"},
      {"b. Applicant", "Text2", Place::Beside, "Name of the applicant organisation"}},
     {{"Date", "mark-date 02/01/2027", "Text1"}, {"b. Applicant", "mark-applicant Asha Rural Trust", "Text2"}}},
    // A one-page form's footer and the instruction printed under a question are the donor's
    // lines: neither is a question, neither goes into a field; a question's last line that
    // ends in a full stop stays its own.
    {"footer_and_instruction",
     {{"Project title", "Text1"},
      {"What will change for the families?",
       "Text2",
       Place::Below,
       {},
       0,
       {},
       "Give figures where you can, for example the number of families."},
      // A question wrapped over two lines, the second ending in a full stop.
      {"Describe the project in a few sentences, including\nwho benefits.", "Text3", Place::Below}},
     {{"Project title", "mark-title Seed banks", "Text1"},
      {"What will change for the families?", "mark-change Seed for every season.", "Text2"},
      {"Describe the project in a few sentences, including who benefits.", "mark-describe Women's groups.", "Text3"}},
     {},
     {},
     "Small Grants Programme 2027 - Page 1 of 1"},
    // A question that no field takes: its answer is named, never lost in silence.
    {"section_without_field",
     {{"Name of organisation", "Text1"},
      {"Project title", "Text2"},
      {"Amount requested", "Text3"},
      {"Summary of the project", "Text4", Place::Below}},
     {{"Name of organisation", "mark-org Asha Rural Trust", "Text1"},
      {"Project title", "mark-title Seed banks", "Text2"},
      {"Amount requested", "mark-amount INR 4,80,000", "Text3"},
      {"Summary of the project", "mark-summary Seed kept by women.", "Text4"},
      {"Declaration", "mark-declaration We agree."}},
     "1 answer is not in the form as typed: \u201CDeclaration\u201D has no field in the form, so its answer "
     "\u201Cmark-declaration We agree.\u201D was not written",
     {QStringLiteral("Declaration"), QStringLiteral("We confirm that the information in this application is true.")}},
    // Choices: a radio group, a drop-down and a list box offer their options on the page; the
    // option ticked, or typed, is chosen in the file, and a choice left unset is named.
    {"choice_fields",
     {{"Project title", "Text1"},
      {"Type of applicant", "applicant_type", Place::Radio, {}, 0, {"NGO", "Company", "Government"}},
      {"Region", "region", Place::DropDown, {}, 0, {"North", "South", "East"}},
      {"Focus area", "focus", Place::ListBox, {}, 0, {"Health", "Education", "Water"}},
      {"Language of reply", "language", Place::DropDown, {}, 0, {"English", "Hindi", "Marathi"}}},
     {{"Project title", "mark-title Seed banks", "Text1"},
      {"Type of applicant", "\u2612 Company", "applicant_type", "Company"},
      {"Region", "\u2612 South", "region", "South"},
      {"Focus area", "Water", "focus"}},
     "1 field of the form was left empty: \u201CLanguage of reply\u201D"},
    // A radio group whose options stand one under another below its question: the question
    // is the group's label and offers the options the page prints at its buttons.
    {"radio_options_below",
     {{"Project title", "Text1"},
      {"Type of applicant", "applicant_type", Place::RadioBelow, {}, 0, {"NGO", "Company", "Government"}},
      {"Amount requested", "Text2"}},
     {{"Project title", "mark-title Seed banks", "Text1"},
      {"Type of applicant", "\u2612 Government", "applicant_type", "Government"},
      {"Amount requested", "mark-amount INR 4,80,000", "Text2"}}},
    // Labels side by side, a field after each, in a grid of drawn boxes: no table of empty
    // cells is read from it, every label names its own field, and each field has its own
    // answer place.
    {"labels_side_by_side",
     {{"First name", "Text1", Place::Left},
      {"Last name", "Text2", Place::Right},
      {"Telephone", "Text3", Place::Left},
      {"Email", "Text4", Place::Right},
      {"City", "Text5", Place::Left},
      {"Country", "Text6", Place::Right}},
     {{"First name", "mark-first Meera", "Text1"},
      {"Last name", "mark-last Rao", "Text2"},
      {"Telephone", "mark-phone 020 2555 0142", "Text3"},
      {"Email", "mark-mail office@asharural.org", "Text4"},
      {"City", "mark-city Pune", "Text5"},
      {"Country", "mark-country India", "Text6"}}},
    // A form of many statements to tick, two of them ticked: the four left clear are told
    // once, as a count, not each as a field left empty.
    {"many_statements_to_tick",
     {{"Project title", "Text1"},
      {"We work with women's groups", "Check Box1", Place::BoxBefore},
      {"We work with farmers' cooperatives", "Check Box2", Place::BoxBefore},
      {"We run seed banks", "Check Box3", Place::BoxBefore},
      {"We train village health workers", "Check Box4", Place::BoxBefore},
      {"We run schools", "Check Box5", Place::BoxBefore},
      {"We keep minutes of every meeting", "Check Box6", Place::BoxBefore}},
     {{"Project title", "mark-title Seed banks", "Text1"},
      {"We work with women's groups", "\u2612", "Check Box1", "Yes"},
      {"We run seed banks", "\u2612", "Check Box3", "Yes"}},
     "4 boxes of the form were left unticked"},
    // Boxes side by side on one row, each labelled by the words after it: each box is a
    // statement of its own to tick, never one heading of the row's words.
    {"boxes_side_by_side",
     {{"Project title", "Text1"},
      {"", "Focus", Place::BoxesInRow, {}, 0, {"Health", "Schooling", "Water", "Livelihoods"}},
      {"Amount requested", "Text2"}},
     {{"Project title", "mark-title Seed banks", "Text1"},
      {"Health", "\u2612", "Focus1", "Yes"},
      {"Water", "\u2612", "Focus3", "Yes"},
      {"Schooling", "\u2610", "Focus2", "Off"},
      {"Livelihoods", "\u2610", "Focus4", "Off"},
      {"Amount requested", "mark-amount INR 4,80,000", "Text2"}},
     "2 fields of the form were left empty: \u201CSchooling\u201D, \u201CLivelihoods\u201D"},
    // Statements to tick whose words a profile section would answer ("district", "budget"):
    // a box is the writer's tick, never the place of the organisation's particulars.
    {"statements_in_profile_words",
     {{"Project title", "Text1"},
      {"We work in more than one district", "Check Box1", Place::BoxBefore},
      {"Our budget is audited every year", "Check Box2", Place::BoxBefore},
      {"Amount requested", "Text2"}},
     {{"Project title", "mark-title Seed banks", "Text1"},
      {"We work in more than one district", "\u2612", "Check Box1", "Yes"},
      {"Our budget is audited every year", "\u2610", "Check Box2", "Off"},
      {"Amount requested", "mark-amount INR 4,80,000", "Text2"}},
     "1 field of the form was left empty: \u201COur budget is audited every year\u201D"},
    // Many boxes on the row of the question printed before them: each is a statement of its
    // own, labelled by the word after it, and the four left clear are told as a count.
    {"many_boxes_after_the_question",
     {{"Project title", "Text1"},
      {"Focus areas:",
       "Area",
       Place::LabelAndBoxesInRow,
       {},
       0,
       {"Water", "Health", "Seeds", "Roads", "Fish", "Crafts"}},
      {"Amount requested", "Text2"}},
     {{"Project title", "mark-title Seed banks", "Text1"},
      {"Water", "\u2612", "Area1", "Yes"},
      {"Seeds", "\u2612", "Area3", "Yes"},
      {"Health", "\u2610", "Area2", "Off"},
      {"Roads", "\u2610", "Area4", "Off"},
      {"Fish", "\u2610", "Area5", "Off"},
      {"Crafts", "\u2610", "Area6", "Off"},
      {"Amount requested", "mark-amount INR 4,80,000", "Text2"}},
     "4 boxes of the form were left unticked"},
    // Fields that take a figure alone, by the question printed at them or by their number
    // format: words typed there stay out of the file and are named; a figure goes in.
    {"figure_fields_given_words",
     {{"Project title", "Text1"},
      {"D. Amount requested (EUR)", "Text2"},
      {"Grant sought", "Text3", Place::Beside, {}, 0, {}, {}, "AFNumber_Format(2, 0, 0, 0, \"EUR \", true);"},
      {"Co-funding", "Text4", Place::Beside, {}, 0, {}, {}, "AFNumber_Format(2, 0, 0, 0, \"EUR \", true);"}},
     {{"Project title", "mark-title Seed banks", "Text1"},
      {"D. Amount requested (EUR)", "Twelve villages keep their own seed again.", "Text2", ""},
      {"Grant sought", "Women's groups run the seed banks of the villages.", "Text3", ""},
      {"Co-funding", "EUR 12,000", "Text4"}},
     "2 answers are not in the form as typed: \u201CD. Amount requested (EUR)\u201D was left empty: it asks for a "
     "figure, and its answer \u201CTwelve villages keep their own seed agai\u2026\u201D is words; \u201CGrant "
     "sought\u201D was left empty: it asks for a figure, and its answer \u201CWomen's groups run the seed banks of "
     "the\u2026\u201D is words"},
    // A flat form whose answer boxes are drawn rectangles under questions, one of them
    // wrapped over two lines: each question is one, with its answer under it.
    {"drawn_answer_boxes",
     {{"Name of organisation", {}, Place::RuleBeside},
      {"Describe the problem and\nwho is affected by it", {}, Place::RectBelow},
      {"How will you know the project has worked?", {}, Place::RectBelow}},
     {{"Name of organisation", "mark-org Asha Rural Trust"},
      {"Describe the problem and who is affected by it", "mark-problem Floods."},
      {"How will you know the project has worked?", "mark-worked Seed is kept."}}},
};

QString field_value(const PdfFormReading& Reading, const QString& Name) {
    return Reading.Fields.value(Name).Value;
}

}  // namespace

TEST_P(DrawnPdfFormRoad, EveryMarkLandsInItsFieldAndTheFormStaysWhole) {
    const FormRow& Row = GetParam();
    const DrawnForm Drawn = form_of(Row.Places, Row.Closing, Row.Footer);
    const QString Form = home() + QStringLiteral("/form.pdf");
    write_drawn_form(Form, Drawn);

    const NGOProfile Profile = applicant_profile();
    ImportAnalysis Analysis = analyse_import(Form);
    ASSERT_EQ(Analysis.Classification.Kind, KIND_TEMPLATE) << Analysis.Classification.Description.toStdString();
    const OrgOutline Org = build_org_outline(OrgContext{&Profile, nullptr});
    const PreparedImport Prepared = prepare_import(Analysis, KIND_TEMPLATE, Org, Profile, std::nullopt, std::nullopt,
                                                   QStringLiteral("Seed banks"), QDate(2026, 12, 29));
    // A field with a number format asks the model for the figure alone, whatever its words.
    for (const Place& Each : Row.Places) {
        const auto Asked = std::find_if(Prepared.Requirements.Entries.cbegin(), Prepared.Requirements.Entries.cend(),
                                        [&Each](const auto& Entry) { return Entry.second.Question == Each.Label; });
        if (!Each.Format.isEmpty()) {
            ASSERT_NE(Asked, Prepared.Requirements.Entries.cend()) << Each.Label.toStdString();
            EXPECT_EQ(Asked->second.Format, QStringLiteral("figure")) << Each.Label.toStdString();
        }
    }

    QTextDocument Document;
    Document.setHtml(Prepared.Build.Html);
    for (const Answer& Each : Row.Answers) {
        const bool IsLabelLine = Each.Label.endsWith(QLatin1Char(':'));
        const bool IsBox = Each.Typed == u"\u2612" || Each.Typed == u"\u2610";
        const bool IsOption = Each.Typed.startsWith(QStringLiteral("\u2612 "));
        EXPECT_TRUE(IsOption      ? tick_option(Document, Each.Label, Each.Typed.mid(2))
                    : IsBox       ? tick_box(Document, Each.Label, Each.Typed == u"\u2612")
                    : IsLabelLine ? type_after_label(Document, Each.Label.chopped(1), Each.Typed)
                                  : type_answer(Document, Prepared.Plan, Each.Label, Each.Typed))
            << "no place to answer \u201C" << Each.Label.toStdString() << "\u201D";
    }
    ImportPlan Plan = Prepared.Plan;
    JsonValue Extra(Plan.Extra);
    Extra.insert(QStringLiteral("source_copy"), save_source_copy(Form));
    Plan.Extra = std::move(Extra).members();
    Proposal Item;
    Item.ImportPlanJson = Plan.to_json();
    Item.ContentHtml = Document.toHtml();

    const QString Filled = home() + QStringLiteral("/filled.pdf");
    const bool IsFlat =
        std::all_of(Row.Places.cbegin(), Row.Places.cend(), [](const Place& Each) { return Each.Field.isEmpty(); });
    // Each field is paired with the question printed at it.
    for (const Answer& Each : Row.Answers) {
        const QList<PdfFieldPairing> Pairings = pdf_field_pairings(Item);
        const auto Pairing = std::find_if(Pairings.cbegin(), Pairings.cend(),
                                          [&Each](const PdfFieldPairing& Field) { return Field.Name == Each.Field; });
        if (Each.Field.isEmpty() || Each.Label.endsWith(QLatin1Char(':'))) {
            continue;
        }
        ASSERT_NE(Pairing, Pairings.cend()) << Each.Field.toStdString();
        const auto Question = std::find_if(Plan.Items.cbegin(), Plan.Items.cend(), [&Each](const PlanItem& Entry) {
            return Entry.Heading == Each.Label || Entry.Heading.startsWith(Each.Label + QStringLiteral(" \u2610")) ||
                   Entry.Heading.endsWith(QLatin1Char(' ') + Each.Label);
        });
        ASSERT_NE(Question, Plan.Items.cend()) << Each.Label.toStdString();
        EXPECT_EQ(Pairing->SourceId, Question->SourceId) << Each.Field.toStdString();
    }
    if (IsFlat) {
        // A flat form has no fields to fill: the proposal is written as a PDF of its own.
        PdfExporter().export_proposal(Item, Filled);
    } else {
        QString Message;
        try {
            DonorPdfFormExporter().export_proposal(Item, Filled);
        } catch (const DonorExportGapsError& Error) {
            Message = Error.message();
        }
        EXPECT_EQ(Message, Row.Message);
        const PdfFormReading Fields = read_pdf_form(Filled);
        ASSERT_TRUE(Fields.Error.isEmpty()) << Fields.Error.toStdString();
        for (const Answer& Each : Row.Answers) {
            const QString Expected = Each.Written.isNull() ? Each.Typed : Each.Written;
            if (!Each.Field.isEmpty()) {
                EXPECT_EQ(field_value(Fields, Each.Field), Expected) << Each.Label.toStdString();
            }
        }
        // No field holds what the writer never typed there: the donor's printed lines stay
        // on the page only.
        for (auto Each = Fields.Fields.cbegin(); Each != Fields.Fields.cend(); ++Each) {
            const bool IsTyped = std::any_of(Row.Answers.cbegin(), Row.Answers.cend(),
                                             [&Each](const Answer& Typed) { return Typed.Field == Each.key(); });
            EXPECT_TRUE(IsTyped || Each->Value.isEmpty() || Each->Value == u"Off")
                << Each.key().toStdString() << " holds \u201C" << Each->Value.toStdString() << "\u201D";
        }
        // A radio group shows the chosen button.
        for (const Answer& Each : Row.Answers) {
            if (Each.Typed.startsWith(QStringLiteral("\u2612 ")) && Fields.Fields.value(Each.Field).State.size() > 0) {
                EXPECT_EQ(Fields.Fields.value(Each.Field).State, Each.Written) << Each.Label.toStdString();
            }
        }
    }

    // Every line the donor printed is on the page in its words (a blank may hold an answer
    // now; a flat form's question wrapped over lines is one line of the program's page), and
    // on a flat form each mark follows its own label, before the next one.
    const PdfDocumentText Read = read_pdf(Filled);
    ASSERT_TRUE(Read.Error.isEmpty()) << Read.Error.toStdString();
    QStringList Lines;
    for (const PdfPage& Page : Read.Pages) {
        Lines.append(Page.text().split(QLatin1Char('\n')));
    }
    const QString Text = Lines.join(QLatin1Char('\n'));
    for (const DrawnText& Line : Drawn.Texts) {
        const QString Words = QString(Line.Text).remove(QLatin1Char('_')).trimmed();
        EXPECT_TRUE(std::any_of(
            Lines.cbegin(), Lines.cend(),
            [&](const QString& Each) { return Each.trimmed().startsWith(Words) || (IsFlat && Each.contains(Words)); }))
            << "the page lost \u201C" << Words.toStdString() << "\u201D";
    }
    // A filled field shows its value on the page, as a reader that draws only the page's
    // own appearances shows it (MuPDF's text of the page).
    QString Error;
    const QString PageText =
        IsFlat ? QString() : run_tool(QStringLiteral("mutool"), {"draw", "-F", "txt", Filled}, 60000, &Error);
    for (const Answer& Each : Row.Answers) {
        const QString Shown = (Each.Written.isNull() ? Each.Typed : Each.Written).section(QLatin1Char('\n'), 0, 0);
        const bool IsBox = Each.Typed == u"\u2612" || Each.Typed == u"\u2610" || Each.Written == u"Yes" ||
                           Each.Written == u"Off" || Each.Field.isEmpty();
        EXPECT_TRUE(IsFlat || IsBox || Shown.isEmpty() || PageText.contains(Shown))
            << "the page does not show \u201C" << Shown.toStdString() << "\u201D in:\n"
            << PageText.toStdString() << Error.toStdString();
    }
    if (IsFlat) {
        for (qsizetype Index = 0; Index < Row.Answers.size(); ++Index) {
            const qsizetype Label = Text.indexOf(Row.Answers[Index].Label);
            const qsizetype Mark = Text.indexOf(Row.Answers[Index].Typed);
            const qsizetype Next =
                Index + 1 < Row.Answers.size() ? Text.indexOf(Row.Answers[Index + 1].Label) : Text.size();
            EXPECT_TRUE(Label >= 0 && Mark > Label && Mark < Next)
                << Row.Answers[Index].Typed.toStdString() << " is not under its label in:\n"
                << Text.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, DrawnPdfFormRoad, ::testing::ValuesIn(ROWS),
                         [](const ::testing::TestParamInfo<FormRow>& Info) { return std::string(Info.param.Name); });
