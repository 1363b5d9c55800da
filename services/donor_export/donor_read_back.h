#pragma once

// The export into the donor's file checks its own work: once the file is written, it is
// read back as a second, simple reader sees it (the Word file's paragraphs and cells of its
// body, headers and footers in reading order; the PDF form's fields as MuPDF lists them and
// the words printed at each) and held against what the writer typed. Every difference is
// told in the program's words, so the export never says "Exported" with an answer lost,
// misplaced or still behind a prompt.

#include <QList>
#include <QString>
#include <QStringList>

struct Proposal;

// One thing the writer typed or the program filled in, as the read-back looks for it.
struct ReadBackAnswer {
    enum class Kind {
        Paragraph,  // a line of the answer, written as a paragraph of its own
        Field,      // a value typed into a labelled blank ("Name: ____"); Label is the label
        Cell,       // a value typed into an empty cell of the donor's table
        Tick,       // a line of boxes as the writer ticked them ("☒ Yes ☐ No")
    };
    QString Question;  // the heading of the question it answers, as the plan has it
    QString Text;      // the paragraph, the value, the cell's text or the ticked line
    Kind What = Kind::Paragraph;
    QString Label{};  // a field's label, for Kind::Field
    // Which of the plan's questions worded as Question it answers, 0 for the first: a form may
    // ask "Comments" under each part.
    int Occurrence = 0;

    bool operator==(const ReadBackAnswer&) const = default;
};

// The lines the page shows, as read_back_answers gives them: above its first question, and
// under each question in read_back_questions' order.
struct PageLines {
    QStringList Preamble;
    QList<QStringList> Questions;
};

// Reads back the Word file at WrittenPath against the blank form at BlankPath. Questions
// are the plan's headings in order; Answers what was typed under them. Each answer must
// stand in the file once, after its own question and before the next one, never after a
// signature line below its question; the donor's lines of the blank form (its
// placeholders, blanks, ticks and removable guidance aside) must all be there in their
// order; a content control holding an answer must no longer show its prompt; every tick
// set must be set. Returns each difference as a sentence, none when the file agrees.
// A question the written file does not hold is passed over: the fill names what it could
// not place. Shown are the lines the page shows: a line of the file that repeats a later
// question's words while the page shows it under the question met last (or above the first)
// is that question's line. A file that does not open is one difference.
QStringList read_back_docx(const QString& BlankPath, const QString& WrittenPath, const QStringList& Questions,
                           const QList<ReadBackAnswer>& Answers, const PageLines& Shown = {});

// What the proposal's page holds for the donor's Word form at BlankPath, as read_back_docx
// looks for it: the plan's questions and, under each, the answer's paragraphs, the values
// typed into the form's blanks and cells and the lines of ticked boxes. Lines of the page
// that are the blank form's own count for nothing.
QStringList read_back_questions(const Proposal& Item);
// Shown, when given, takes the lines the page shows, for read_back_docx.
QList<ReadBackAnswer> read_back_answers(const Proposal& Item, const QString& BlankPath, PageLines* Shown = nullptr);

// Reads back the filled PDF form at WrittenPath against the blank at BlankPath and the
// answers typed on the proposal's page: every field holding text holds what was typed or
// recorded for it (a page's footer, a heading, are never an answer), each typed answer
// stands in the field whose printed label is its question, each tick and choice is set, and
// a list of choices nothing was chosen in is named. Returns each difference as a sentence.
QStringList read_back_pdf_form(const QString& BlankPath, const QString& WrittenPath, const Proposal& Item);

// The sentence that opens the read-back's findings in the export's warning, then each one.
QString read_back_message(const QStringList& Differences);
