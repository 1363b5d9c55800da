// The donor export's read-back: a blank form and the file written from it, held against what
// was typed. Each row is one way a written file can differ; the rows that agree show the
// read-back is quiet on a file in good order.

#include <gtest/gtest.h>

#include "models/proposal.h"
#include "services/donor_export/donor_read_back.h"
#include "tests/support/pdf_form_fixture.h"
#include "tests/support/temp_home.h"
#include "tests/support/word_fixture.h"

namespace {

QByteArray xml(const QString& Text) {
    return Text.toHtmlEscaped().toUtf8();
}

QByteArray para(const QString& Text) {
    return "<w:p><w:r><w:t xml:space=\"preserve\">" + xml(Text) + "</w:t></w:r></w:p>";
}

QByteArray heading(const QString& Text) {
    return "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:r><w:t>" + xml(Text) + "</w:t></w:r></w:p>";
}

// A paragraph numbered by Word: its "1." is drawn, not typed.
QByteArray numbered(const QString& Text) {
    return "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr><w:r><w:t>" + xml(Text) +
           "</w:t></w:r></w:p>";
}

// A block content control around Inner; Prompting keeps its showingPlcHdr.
QByteArray control(const QByteArray& Inner, bool Prompting) {
    return QByteArray("<w:sdt><w:sdtPr>") + (Prompting ? "<w:showingPlcHdr/>" : "") + "</w:sdtPr><w:sdtContent>" +
           Inner + "</w:sdtContent></w:sdt>";
}

// A line with an inline control holding Inside, then After typed beside it.
QByteArray line_with_control(const QString& Label, const QString& Inside, const QString& After, bool Prompting) {
    return "<w:p><w:r><w:t xml:space=\"preserve\">" + xml(Label) + "</w:t></w:r><w:sdt><w:sdtPr>" +
           (Prompting ? QByteArray("<w:showingPlcHdr/>") : QByteArray()) + "</w:sdtPr><w:sdtContent><w:r><w:t>" +
           xml(Inside) + "</w:t></w:r></w:sdtContent></w:sdt>" +
           (After.isEmpty() ? QByteArray() : "<w:r><w:t>" + xml(After) + "</w:t></w:r>") + "</w:p>";
}

// Word's check boxes, "1" ticked and "0" clear each, the glyph as Glyphs draws it.
QByteArray boxes(const QString& Glyphs, const QString& States, const QStringList& Labels) {
    QByteArray Xml = "<w:p>";
    for (qsizetype Index = 0; Index < Labels.size(); ++Index) {
        Xml +=
            "<w:sdt xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\"><w:sdtPr><w14:checkbox>"
            "<w14:checked w14:val=\"" +
            xml(States.mid(Index, 1)) + "\"/></w14:checkbox></w:sdtPr><w:sdtContent><w:r><w:t>" +
            xml(Glyphs.mid(Index, 1)) + "</w:t></w:r></w:sdtContent></w:sdt><w:r><w:t xml:space=\"preserve\"> " +
            xml(Labels[Index]) + " </w:t></w:r>";
    }
    return Xml + "</w:p>";
}

// A donor's table of one row: its label, then the cell to fill, holding Value.
QByteArray one_row_table(const QString& Label, const QString& Value) {
    const auto cell = [](const QString& Text) {
        return "<w:tc><w:p>" + (Text.isEmpty() ? QByteArray() : "<w:r><w:t>" + xml(Text) + "</w:t></w:r>") +
               "</w:p></w:tc>";
    };
    return "<w:tbl><w:tr>" + cell(Label) + cell(Value) + "</w:tr></w:tbl>";
}

const QString Q1 = QStringLiteral("1. What problem does the project address?");
const QString Q2 = QStringLiteral("2. Who will benefit?");
const QString A1 = QStringLiteral("Farmers lose a third of their seed each year.");
const QString A2 = QStringLiteral("Four hundred families of Mulshi block.");
const QString RULE = QStringLiteral("The Foundation will not fund more than 50 % of the total cost.");
const QString PLACEHOLDER = QStringLiteral("[Insert your answer]");
const QString PROMPT = QStringLiteral("Click or tap here to enter text.");

using Kind = ReadBackAnswer::Kind;

struct ReadBackCase {
    std::string Name;
    QByteArray Blank;
    QByteArray Written;
    QList<ReadBackAnswer> Answers;
    QStringList Expected;  // each difference, in order; none when the file agrees
    QByteArray BlankHeader{};
    QByteArray WrittenHeader{};
    QStringList Questions{Q1, Q2};
    QByteArray Numbering{};
};

const QByteArray TWO_QUESTIONS = heading(Q1) + para(RULE) + para(PLACEHOLDER) + heading(Q2) + para(PLACEHOLDER);
const QList<ReadBackAnswer> TWO_ANSWERS = {{Q1, A1, Kind::Paragraph}, {Q2, A2, Kind::Paragraph}};

std::vector<ReadBackCase> read_back_cases() {
    const QString Signed = QStringLiteral("Signature: ____________");
    return {
        {"EveryAnswerInItsPlace",
         TWO_QUESTIONS,
         heading(Q1) + para(RULE) + para(A1) + heading(Q2) + para(A2),
         TWO_ANSWERS,
         {}},
        {"AnswerMissing",
         TWO_QUESTIONS,
         heading(Q1) + para(RULE) + heading(Q2) + para(A2),
         TWO_ANSWERS,
         {QStringLiteral("The answer to '1. What problem does the project address?' \u201CFarmers lose a third of "
                         "their seed each\u2026\u201D is not in the file")}},
        {"AnswerUnderTheNextQuestion",
         TWO_QUESTIONS,
         heading(Q1) + para(RULE) + heading(Q2) + para(A1) + para(A2),
         TWO_ANSWERS,
         {QStringLiteral("The answer to '1. What problem does the project address?' was written under '2. Who will "
                         "benefit?'")}},
        // Both questions answered alike, the words once in the file: they are the first
        // question's answer, and the second's is missing, not written above it.
        {"AlikeAnswerOnlyUnderTheFirstQuestion",
         TWO_QUESTIONS,
         heading(Q1) + para(RULE) + para(A1) + heading(Q2),
         {{Q1, A1, Kind::Paragraph}, {Q2, A1, Kind::Paragraph}},
         {QStringLiteral(
             "The answer to '2. Who will benefit?' \u201CFarmers lose a third of their seed each\u2026\u201D "
             "is not in the file")}},
        // The same in a cell and in a field: a place under another question answered alike
        // is that question's, and this one's answer is told as missing.
        {"AlikeCellOnlyInTheFirstQuestionsTable",
         heading(Q1) + one_row_table(QStringLiteral("Amount (EUR)"), {}) + heading(Q2) +
             one_row_table(QStringLiteral("Amount (EUR)"), {}),
         heading(Q1) + one_row_table(QStringLiteral("Amount (EUR)"), QStringLiteral("5,000")) + heading(Q2) +
             one_row_table(QStringLiteral("Amount (EUR)"), {}),
         {{Q1, QStringLiteral("5,000"), Kind::Cell}, {Q2, QStringLiteral("5,000"), Kind::Cell}},
         {QStringLiteral("The answer to '2. Who will benefit?' \u201C5,000\u201D is not in the file")}},
        // A figure of the donor's in a table gives its place to one the writer typed there
        // (the page left the donor's out); gone with nothing typed, it is named.
        {"DonorsFigureReplacedByATypedOne",
         heading(Q1) + one_row_table(QStringLiteral("Wells"), QStringLiteral("12")) + heading(Q2) + para(PLACEHOLDER),
         heading(Q1) + one_row_table(QStringLiteral("Wells"), QStringLiteral("14")) + heading(Q2) + para(A2),
         {{Q1, QStringLiteral("14"), Kind::Cell}, {Q2, A2, Kind::Paragraph}},
         {}},
        {"DonorsFigureGoneWithNothingTyped",
         heading(Q1) + one_row_table(QStringLiteral("Wells"), QStringLiteral("12")) + heading(Q2) + para(PLACEHOLDER),
         heading(Q1) + one_row_table(QStringLiteral("Wells"), {}) + heading(Q2) + para(A2),
         {{Q2, A2, Kind::Paragraph}},
         {QStringLiteral("The donor's line \u201C12\u201D is no longer in the file")}},
        {"AlikeFieldOnlyUnderTheFirstQuestion",
         heading(Q1) + para(QStringLiteral("Date: ____________")) + heading(Q2) +
             para(QStringLiteral("Date: ____________")),
         heading(Q1) + para(QStringLiteral("Date: 15/03/2027")) + heading(Q2) +
             para(QStringLiteral("Date: ____________")),
         {{Q1, QStringLiteral("Date: 15/03/2027"), Kind::Field}, {Q2, QStringLiteral("Date: 15/03/2027"), Kind::Field}},
         {QStringLiteral("What was typed in \u201CDate: 15/03/2027\u201D under '2. Who will benefit?' is not in the "
                         "file")}},
        // Alike in each place: nothing to tell.
        {"AlikeCellsEachInItsOwnTable",
         heading(Q1) + one_row_table(QStringLiteral("Amount (EUR)"), {}) + heading(Q2) +
             one_row_table(QStringLiteral("Amount (EUR)"), {}),
         heading(Q1) + one_row_table(QStringLiteral("Amount (EUR)"), QStringLiteral("5,000")) + heading(Q2) +
             one_row_table(QStringLiteral("Amount (EUR)"), QStringLiteral("5,000")),
         {{Q1, QStringLiteral("5,000"), Kind::Cell}, {Q2, QStringLiteral("5,000"), Kind::Cell}},
         {}},
        {"AnswerTwice",
         TWO_QUESTIONS,
         heading(Q1) + para(RULE) + para(A1) + para(A1) + heading(Q2) + para(A2),
         TWO_ANSWERS,
         {QStringLiteral("The answer to '1. What problem does the project address?' \u201CFarmers lose a third of "
                         "their seed each\u2026\u201D is in the file twice")}},
        {"AnswerAfterTheSignatureLine",
         heading(Q1) + para(PLACEHOLDER) + heading(Q2) + para(PLACEHOLDER) +
             para(QStringLiteral("Name and title of the authorised person: ____________")) + para(Signed),
         heading(Q1) + para(A1) + heading(Q2) +
             para(QStringLiteral("Name and title of the authorised person: ____________")) + para(Signed) + para(A2),
         TWO_ANSWERS,
         {QStringLiteral("The answer to '2. Who will benefit?' was written after the signature line")}},
        // A dated line of the donor's below the signature takes what was typed beside its
        // label there: it stands in the donor's own place.
        {"ADonorsDateLineBelowTheSignature",
         heading(Q1) + para(PLACEHOLDER) + heading(Q2) + para(PLACEHOLDER) + para(Signed) +
             para(QStringLiteral("Date: [Date]")),
         heading(Q1) + para(A1) + heading(Q2) + para(A2) + para(Signed) + para(QStringLiteral("Date: 29/12/2026")),
         {{Q1, A1, Kind::Paragraph},
          {Q2, A2, Kind::Paragraph},
          {Q2, QStringLiteral("Date: 29/12/2026"), Kind::Paragraph}},
         {}},
        {"DonorsLineLost",
         TWO_QUESTIONS,
         heading(Q1) + para(A1) + heading(Q2) + para(A2),
         TWO_ANSWERS,
         {QStringLiteral("The donor's line \u201CThe Foundation will not fund more than 5\u2026\u201D is no longer "
                         "in the file")}},
        // Word draws the questions' numbers: the file's text has none.
        {"WordNumberedQuestions",
         numbered(QStringLiteral("What problem does the project address?")) + para(PLACEHOLDER) +
             numbered(QStringLiteral("Who will benefit?")) + para(PLACEHOLDER),
         numbered(QStringLiteral("What problem does the project address?")) + para(A1) +
             numbered(QStringLiteral("Who will benefit?")) + para(A2),
         TWO_ANSWERS,
         {}},
        // Word draws the numbers without a stop ("1 What problem …"): each question is still
        // met, and an answer under the other one is named.
        {"WordNumbersWithoutAStop",
         numbered(QStringLiteral("What problem does the project address?")) + para(PLACEHOLDER) +
             numbered(QStringLiteral("Who will benefit?")) + para(PLACEHOLDER),
         numbered(QStringLiteral("What problem does the project address?")) +
             numbered(QStringLiteral("Who will benefit?")) + para(A2) + para(A1),
         {{QStringLiteral("1 What problem does the project address?"), A1, Kind::Paragraph},
          {QStringLiteral("2 Who will benefit?"), A2, Kind::Paragraph}},
         {QStringLiteral("The answer to '1 What problem does the project address?' was written under '2 Who will "
                         "benefit?'")},
         {},
         {},
         {QStringLiteral("1 What problem does the project address?"), QStringLiteral("2 Who will benefit?")},
         "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/>"
         "<w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"%1\"/></w:lvl></w:abstractNum>"
         "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>"},
        // The form's table of contents copies its questions: an answer among its entries
        // stands above its question.
        {"AnswerAmongTheContentsEntries",
         "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> TOC \\o </w:instrText></w:r>"
         "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>" +
             xml(Q1) + "</w:t></w:r></w:p>" + para(Q2) + "<w:p><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>" +
             TWO_QUESTIONS,
         "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> TOC \\o </w:instrText></w:r>"
         "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>" +
             xml(Q1) + "</w:t></w:r></w:p>" + para(A1) + para(Q2) +
             "<w:p><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>" + heading(Q1) + para(RULE) + heading(Q2) +
             para(A2),
         TWO_ANSWERS,
         {QStringLiteral("The answer to '1. What problem does the project address?' was written above it")}},
        {"AnswerInAControlStillPrompting",
         heading(Q1) + control(para(PROMPT), true) + heading(Q2),
         heading(Q1) + control(para(A1), true) + heading(Q2),
         {{Q1, A1, Kind::Paragraph}},
         {QStringLiteral("The answer to '1. What problem does the project address?' stands in a box that still shows "
                         "its prompt")}},
        {"AControlWrittenOver",
         heading(Q1) + control(para(PROMPT), true) + heading(Q2),
         heading(Q1) + para(A1) + heading(Q2),
         {{Q1, A1, Kind::Paragraph}},
         {QStringLiteral("1 of Word's controls of the form is no longer in the file")}},
        {"AnswerInAControlDone",
         heading(Q1) + control(para(PROMPT), true) + heading(Q2),
         heading(Q1) + control(para(A1), false) + heading(Q2),
         {{Q1, A1, Kind::Paragraph}},
         {}},
        {"ValueBesideAPromptingControl",
         heading(Q1) + line_with_control(QStringLiteral("Start date: "), PROMPT, QString(), true) + heading(Q2),
         heading(Q1) + line_with_control(QStringLiteral("Start date: "), PROMPT, QStringLiteral("15/03/2027"), true) +
             heading(Q2),
         {{Q1, QStringLiteral("15/03/2027"), Kind::Paragraph}},
         {QStringLiteral("The answer to '1. What problem does the project address?' stands in a box that still shows "
                         "its prompt")}},
        {"FieldFilled",
         heading(Q1) + para(QStringLiteral("Name of the organisation: ____________")) + heading(Q2),
         heading(Q1) + para(QStringLiteral("Name of the organisation: Asha Rural Trust")) + heading(Q2),
         {{Q1, QStringLiteral("Name of the organisation: Asha Rural Trust"), Kind::Field}},
         {}},
        {"FieldLeftBlank",
         heading(Q1) + para(QStringLiteral("Name of the organisation: ____________")) + heading(Q2),
         heading(Q1) + para(QStringLiteral("Name of the organisation: ____________")) + heading(Q2),
         {{Q1, QStringLiteral("Name of the organisation: Asha Rural Trust"), Kind::Field}},
         {QStringLiteral("What was typed in \u201CName of the organisation: Asha Rural Tru\u2026\u201D under '1. What "
                         "problem does the project address?' is not in the file")}},
        {"TickSet",
         heading(Q1) + boxes(QStringLiteral("\u2610\u2610"), "00", {QStringLiteral("Yes"), QStringLiteral("No")}) +
             heading(Q2),
         heading(Q1) + boxes(QStringLiteral("\u2612\u2610"), "10", {QStringLiteral("Yes"), QStringLiteral("No")}) +
             heading(Q2),
         {{Q1, QStringLiteral("\u2612 Yes \u2610 No"), Kind::Tick}},
         {}},
        {"TickDrawnButTheControlClear",
         heading(Q1) + boxes(QStringLiteral("\u2610\u2610"), "00", {QStringLiteral("Yes"), QStringLiteral("No")}) +
             heading(Q2),
         heading(Q1) + boxes(QStringLiteral("\u2612\u2610"), "00", {QStringLiteral("Yes"), QStringLiteral("No")}) +
             heading(Q2),
         {{Q1, QStringLiteral("\u2612 Yes \u2610 No"), Kind::Tick}},
         {QStringLiteral("The tick in \u201C\u2612 Yes \u2610 No\u201D under '1. What problem does the project "
                         "address?' is not set in the file")}},
        {"HeaderLineLost",
         TWO_QUESTIONS,
         heading(Q1) + para(RULE) + para(A1) + heading(Q2) + para(A2),
         TWO_ANSWERS,
         {QStringLiteral("The donor's line \u201CKestrel Foundation \u00B7 Small grants 2027\u201D is no longer in "
                         "the file")},
         para(QStringLiteral("Kestrel Foundation \u00B7 Small grants 2027")),
         para(QStringLiteral("Kestrel"))},
        {"HeaderFieldLeftBlank",
         TWO_QUESTIONS,
         heading(Q1) + para(RULE) + para(A1) + heading(Q2) + para(A2),
         TWO_ANSWERS,
         {QStringLiteral("Nothing was written into 'Applicant organisation' in the page header")},
         para(QStringLiteral("Applicant organisation: ____________")),
         para(QStringLiteral("Applicant organisation: ____________"))},
        // A question the written file does not ask is the fill's to name.
        // A form that asks alike under two parts: each answer under its own asking.
        {"QuestionsAskedTwiceEachAnswered",
         heading(Q1) + para(PLACEHOLDER) + heading(Q2) + para(PLACEHOLDER) + heading(Q1) + para(PLACEHOLDER),
         heading(Q1) + para(A1) + heading(Q2) + para(A2) + heading(Q1) + para(RULE),
         {{Q1, A1, Kind::Paragraph}, {Q2, A2, Kind::Paragraph}, {Q1, RULE, Kind::Paragraph, {}, 1}},
         {},
         {},
         {},
         {Q1, Q2, Q1}},
        {"QuestionsAskedTwiceAnsweredOnlyUnderTheSecond",
         heading(Q1) + para(PLACEHOLDER) + heading(Q1) + para(PLACEHOLDER),
         heading(Q1) + heading(Q1) + para(A1) + para(RULE),
         {{Q1, A1, Kind::Paragraph}, {Q1, RULE, Kind::Paragraph, {}, 1}},
         {QStringLiteral("The answer to '1. What problem does the project address?' was written where the form "
                         "asks it again")},
         {},
         {},
         {Q1, Q1}},
        // Cells ahead of the questions hold their words (a paper's table of its parts,
        // "Introduction … References"): the fill meets no question in a cell, nor does the
        // read-back, and every answer stands under its own.
        {"QuestionsWordsInCellsBefore",
         one_row_table(Q1.mid(3), {}) + one_row_table(Q2.mid(3), {}) + TWO_QUESTIONS,
         one_row_table(Q1.mid(3), {}) + one_row_table(Q2.mid(3), {}) + heading(Q1) + para(RULE) + para(A1) +
             heading(Q2) + para(A2),
         TWO_ANSWERS,
         {}},
        {"QuestionTheFileLacks",
         TWO_QUESTIONS,
         heading(Q1) + para(RULE) + para(A1) + heading(Q2) + para(A2),
         TWO_ANSWERS + QList<ReadBackAnswer>{{QStringLiteral("3. Budget"), QStringLiteral("Seed"), Kind::Paragraph}},
         {},
         {},
         {},
         {Q1, Q2, QStringLiteral("3. Budget")}},
    };
}

void PrintTo(const ReadBackCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

class DonorReadBack : public TempHomeTest, public ::testing::WithParamInterface<ReadBackCase> {};

}  // namespace

TEST_P(DonorReadBack, NamesEveryDifferenceAndNothingElse) {
    const ReadBackCase& Case = GetParam();
    const QString Blank = write_word_fixture(
        {.Body = Case.Blank, .Numbering = Case.Numbering, .Header = Case.BlankHeader}, home() + "/blank.docx");
    const QString Written = write_word_fixture(
        {.Body = Case.Written, .Numbering = Case.Numbering, .Header = Case.WrittenHeader}, home() + "/written.docx");
    EXPECT_EQ(read_back_docx(Blank, Written, Case.Questions, Case.Answers).join(QLatin1Char('\n')).toStdString(),
              Case.Expected.join(QLatin1Char('\n')).toStdString());
}

INSTANTIATE_TEST_SUITE_P(Cases, DonorReadBack, ::testing::ValuesIn(read_back_cases()),
                         [](const ::testing::TestParamInfo<ReadBackCase>& Info) { return Info.param.Name; });

TEST(DonorReadBackMessage, EachDifferenceIsASentence) {
    EXPECT_EQ(read_back_message({}).toStdString(), "");
    EXPECT_EQ(read_back_message({QStringLiteral("One"), QStringLiteral("Two")}).toStdString(), "One. Two.");
}

class DonorReadBackFile : public TempHomeTest {
protected:
    // A proposal of the one question Q1, its page below the question's heading as PageHtml.
    static Proposal answered_first_question(const QString& PageHtml) {
        Proposal Item;
        Item.ImportPlanJson =
            QStringLiteral(R"({"kind": "template", "items": [{"source_id": "s1", "heading": "%1"}]})").arg(Q1);
        Item.ContentHtml = QStringLiteral("<h1><a name=\"tm-sec-s1\">%1</a></h1>").arg(Q1) + PageHtml;
        return Item;
    }

    // The texts the read-back looks for in the written file.
    static QStringList looked_for(const QList<ReadBackAnswer>& Answers) {
        QStringList Looked;
        for (const ReadBackAnswer& Answer : Answers) {
            Looked.append(Answer.Text);
        }
        return Looked;
    }
};

TEST_F(DonorReadBackFile, AWrittenFileThatDoesNotOpenIsOneDifference) {
    const QString Blank = write_word_fixture({.Body = TWO_QUESTIONS}, home() + "/blank.docx");
    const QStringList Found = read_back_docx(Blank, home() + "/nothing.docx", {Q1, Q2}, TWO_ANSWERS);
    ASSERT_EQ(Found.size(), 1);
    EXPECT_TRUE(Found.first().startsWith(QStringLiteral("The written file could not be read back")));
}

namespace {

// A one-page form: two labelled text fields on their rows, a footer at the page's foot.
const QByteArray FORM_PRINT =
    "BT /F1 10 Tf 50 776 Td (b. Applicant:) Tj ET "
    "BT /F1 10 Tf 50 736 Td (Date of application:) Tj ET "
    "BT /F1 8 Tf 50 30 Td (Kestrel Foundation - Page 1 of 1) Tj ET";

const QString APPLICANT = QStringLiteral("b. Applicant");
const QString DATE = QStringLiteral("Date of application");
const QString PARTNER = QStringLiteral("c. Lead partner");
const QString HOLDER = QStringLiteral("d. Holder of the bank account");

struct PdfReadBackCase {
    std::string Name;
    QString Applicant;  // what the written form's fields hold
    QString Date;
    QStringList Expected;
    // Each question and what was typed under it; the last two have no field of the form.
    QList<std::pair<QString, QString>> Typed{{APPLICANT, QStringLiteral("Asha Rural Trust")},
                                             {DATE, QStringLiteral("1 March 2027")}};
};

std::vector<PdfReadBackCase> pdf_read_back_cases() {
    return {
        {"EveryAnswerInItsField", QStringLiteral("Asha Rural Trust"), QStringLiteral("1 March 2027"), {}},
        {"AnswersInEachOthersFields",
         QStringLiteral("1 March 2027"),
         QStringLiteral("Asha Rural Trust"),
         {QStringLiteral("The answer to 'Date of application' was written into 'b. Applicant'"),
          QStringLiteral("The answer to 'b. Applicant' was written into 'Date of application'")}},
        {"TheFootersLineInAField",
         QStringLiteral("Asha Rural Trust"),
         QStringLiteral("1 March 2027\nKestrel Foundation - Page 1 of 1"),
         {QStringLiteral("The field 'Date of application' holds the form's own line \u201CKestrel Foundation - Page 1 "
                         "of 1\u201D")}},
        {"TextNeverTyped",
         QStringLiteral("Pune district seed bank"),
         QStringLiteral("1 March 2027"),
         {QStringLiteral("The field 'b. Applicant' holds \u201CPune district seed bank\u201D, which was never "
                         "typed")}},
        // Answers alike are each in their own place: a field holding its own question's
        // words is never told as holding another's.
        {"AlikeAnswersEachInItsOwnField",
         QStringLiteral("Asha Rural Trust"),
         QStringLiteral("Asha Rural Trust"),
         {},
         {{APPLICANT, QStringLiteral("Asha Rural Trust")}, {DATE, QStringLiteral("Asha Rural Trust")}}},
        // The words two questions were answered with, and the first of them in its own field
        // too: the other question's answer is the one written into the wrong field.
        {"TheAlikeAnswerWithoutAPlaceIsNamed",
         QStringLiteral("Kestrel Trust"),
         QStringLiteral("Kestrel Trust"),
         {QStringLiteral("The answer to 'c. Lead partner' was written into 'Date of application'")},
         {{APPLICANT, QStringLiteral("Kestrel Trust")},
          {DATE, QStringLiteral("1 March 2027")},
          {PARTNER, QStringLiteral("Kestrel Trust")}}},
        // Two questions answered alike, neither with a place of its own: which one went in
        // cannot be told, and neither is named as the one.
        {"AlikeAnswersOfTwoOtherQuestionsAreToldAsSuch",
         QStringLiteral("Asha Rural Trust"),
         QStringLiteral("Kestrel Trust"),
         {QStringLiteral("The field 'Date of application' holds an answer typed under another question, not its own "
                         "('c. Lead partner' and 'd. Holder of the bank account' were answered alike)")},
         {{APPLICANT, QStringLiteral("Asha Rural Trust")},
          {DATE, QStringLiteral("1 March 2027")},
          {PARTNER, QStringLiteral("Kestrel Trust")},
          {HOLDER, QStringLiteral("Kestrel Trust")}}},
    };
}

void PrintTo(const PdfReadBackCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

class DonorPdfReadBack : public TempHomeTest, public ::testing::WithParamInterface<PdfReadBackCase> {};

}  // namespace

TEST_P(DonorPdfReadBack, EachFieldHoldsItsOwnQuestionsAnswer) {
    const PdfReadBackCase& Case = GetParam();
    const auto fields = [](const QString& Applicant, const QString& Date) {
        return QList<PdfFormFieldSpec>{
            {.Name = QStringLiteral("applicant"), .Value = Applicant, .Box = QRectF(200, 52, 250, 20)},
            {.Name = QStringLiteral("date"), .Value = Date, .Box = QRectF(200, 92, 250, 20), .IsMultiline = true}};
    };
    const QString Blank = home() + "/blank.pdf";
    const QString Written = home() + "/written.pdf";
    write_pdf_form(Blank, fields(QString(), QString()), 1, {.Contents = FORM_PRINT});
    write_pdf_form(Written, fields(Case.Applicant, Case.Date), 1, {.Contents = FORM_PRINT});
    Proposal Item;
    QStringList Items;
    for (qsizetype Index = 0; Index < Case.Typed.size(); ++Index) {
        const QString Id = QStringLiteral("s") + QString::number(Index + 1);
        const auto& [Question, Answer] = Case.Typed.at(Index);
        Items.append(QStringLiteral(R"({"source_id": "%1", "heading": "%2"})").arg(Id, Question));
        Item.ContentHtml += QStringLiteral(
                                "<h1><a name=\"tm-sec-%1\">%2</a></h1><p><a name=\"tm-slot-%1--1\">"
                                "\u200B</a></p><p>%3</p>")
                                .arg(Id, Question, Answer);
    }
    Item.ImportPlanJson =
        QStringLiteral(R"({"kind": "template", "items": [)") + Items.join(QStringLiteral(", ")) + QStringLiteral("]}");
    EXPECT_EQ(read_back_pdf_form(Blank, Written, Item).join(QLatin1Char('\n')).toStdString(),
              Case.Expected.join(QLatin1Char('\n')).toStdString());
}

INSTANTIATE_TEST_SUITE_P(Cases, DonorPdfReadBack, ::testing::ValuesIn(pdf_read_back_cases()),
                         [](const ::testing::TestParamInfo<PdfReadBackCase>& Info) { return Info.param.Name; });

// The donor's cell of several lines lands on the page as one line of them all, a table nested
// in it too: it is still the donor's, no answer to look for. A cell the writer filled is one.
TEST_F(DonorReadBackFile, ADonorsCellOfSeveralLinesIsNoAnswer) {
    const QString Blank =
        write_word_fixture({.Body = heading(Q1) + "<w:tbl><w:tr><w:tc>" + para("Since the degree") + para("CSc./PhD.") +
                                    "<w:p/>" + para("was awarded") + "</w:tc><w:tc><w:p/></w:tc></w:tr></w:tbl>"},
                           home() + "/blank.docx");
    const QList<ReadBackAnswer> Answers = read_back_answers(
        answered_first_question(QStringLiteral("<table><tr><td>Since the degree CSc./PhD. was awarded</td>"
                                               "<td>4 papers</td></tr></table>"
                                               "<p><a name=\"tm-slot-s1--1\">\u200B</a></p>")),
        Blank);
    for (const ReadBackAnswer& Answer : Answers) {
        EXPECT_EQ(Answer.What, ReadBackAnswer::Kind::Cell);
    }
    EXPECT_EQ(looked_for(Answers), QStringList{QStringLiteral("4 papers")});

    // A table nested in the donor's cell lands in that cell, its lines on one line too.
    write_word_fixture({.Body = heading(Q1) + "<w:tbl><w:tr><w:tc>" + one_row_table("Nested table", "More of it") +
                                "<w:p/></w:tc><w:tc><w:p/></w:tc></w:tr></w:tbl>"},
                       Blank);
    EXPECT_EQ(looked_for(read_back_answers(
                  answered_first_question(QStringLiteral("<table><tr><td>Nested table More of it</td>"
                                                         "<td>4 papers</td></tr></table>"
                                                         "<p><a name=\"tm-slot-s1--1\">\u200B</a></p>")),
                  Blank)),
              QStringList{QStringLiteral("4 papers")});
}

// A text box's lines, the form's footnotes and its labels stand on the page among a question's
// lines: they are the donor's, no answers to look for, and the text box Word keeps twice (its shape and
// the older drawing beside it) is read once, each of its paragraphs a line of its own.
TEST_F(DonorReadBackFile, TheFormsTextBoxesNotesAndDropCapsAreNoAnswers) {
    const QByteArray Box =
        "<w:p><w:r><mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
        "<mc:Choice Requires=\"wps\"><w:drawing><wps:wsp xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/"
        "wordprocessingShape\"><wps:txbx><w:txbxContent>" +
        para("Short") + para("Stout") +
        "</w:txbxContent></wps:txbx></wps:wsp></w:drawing></mc:Choice><mc:Fallback><w:pict><v:shape "
        "xmlns:v=\"urn:schemas-microsoft-com:vml\"><v:textbox><w:txbxContent>" +
        para("Short") + para("Stout") +
        "</w:txbxContent></v:textbox></v:shape></w:pict></mc:Fallback></mc:AlternateContent></w:r></w:p>";
    const QByteArray Question = "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:r><w:t>" + xml(Q1) +
                                "</w:t></w:r><w:r><w:footnoteReference w:id=\"1\"/></w:r></w:p>";
    const QByteArray Notes = "<w:footnote w:id=\"1\">" + para("Figures from the 2021 census.") + "</w:footnote>";
    // A label the page writes without the space before its colon is the donor's too, and so
    // are a line citing a note and a drop cap, which the page shows as "Sources [1] below,
    // by [1]district." and "Drop caps open it.".
    const QByteArray Label = para("Figures by district : ") +
                             "<w:p><w:r><w:t>Sources</w:t></w:r><w:r><w:footnoteReference w:id=\"1\"/></w:r>"
                             "<w:r><w:t xml:space=\"preserve\"> below, by </w:t></w:r><w:r><w:footnoteReference "
                             "w:id=\"1\"/></w:r><w:r><w:t>district.</w:t></w:r></w:p>"
                             "<w:p><w:pPr><w:framePr w:dropCap=\"drop\"/></w:pPr><w:r><w:t>D</w:t></w:r></w:p>" +
                             para("rop caps open it.");
    const QString Blank = write_word_fixture({.Body = Question + Box + Label + para(PLACEHOLDER), .Footnotes = Notes},
                                             home() + "/blank.docx");
    const QString Written =
        write_word_fixture({.Body = Question + Box + Label + para(A1), .Footnotes = Notes}, home() + "/written.docx");
    const QList<ReadBackAnswer> Answers = read_back_answers(
        answered_first_question(QStringLiteral("<p>Short</p><p>Stout</p><p>Figures by district:</p>"
                                               "<p>Sources [1] below, by [1]district.</p><p>Drop caps open it.</p>"
                                               "<p><a name=\"tm-slot-s1--1\">\u200B</a></p><p>%1</p>"
                                               "<p>Note 1: Figures from the 2021 census.</p>")
                                    .arg(A1)),
        Blank);
    EXPECT_EQ(looked_for(Answers), QStringList{A1});
    EXPECT_EQ(read_back_docx(Blank, Written, {Q1}, Answers), QStringList());
}

// A donor's line with a bullet typed before its words lands as a list item without it: it is
// the donor's line still, no answer to look for.
TEST_F(DonorReadBackFile, ADonorsLineWithATypedBulletIsNoAnswer) {
    const QString Blank = write_word_fixture(
        {.Body = heading(Q1) + para(QString::fromUtf16(u"\u2022The value of top margin")) + para(PLACEHOLDER)},
        home() + "/blank.docx");
    const QList<ReadBackAnswer> Answers =
        read_back_answers(answered_first_question(QStringLiteral("<ul><li>The value of top margin</li></ul>"
                                                                 "<p><a name=\"tm-slot-s1--1\">\u200B</a></p><p>%1</p>")
                                                      .arg(A1)),
                          Blank);
    EXPECT_EQ(looked_for(Answers), QStringList{A1});
}
