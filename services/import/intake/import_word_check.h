#pragma once

// Every import checks its own reading: the file's words, read a second time by a plain
// reading that keeps every text run (and none of the structure the main readers work out),
// are looked for on the landed page, and the words the page lacks are named in the plan.
// Nothing here changes the page.

#include <QString>
#include <QStringList>
#include <optional>

struct ImportPlan;

// The file's text by the plain reading, one entry a paragraph (a table cell, a note, a
// running line, a text box's paragraph), in the order the file holds them; none for a kind
// of file without a plain reading here. For a DOCX: every text run of the main part, its
// notes, headers and footers, text boxes, content controls at any depth and diagram
// (SmartArt) data, leaving out deleted runs, field codes, mc:Fallback copies and the entries
// of a Contents (the import builds its own). For a PDF: each page's plain text by MuPDF, a
// line an entry. Throws what the package or
// PDF reading throws. Any thread.
// An equation of a DOCX (m:oMath) is an entry of its own, after its paragraph's: EQUATION_MARK,
// then the text of its runs, its parts (a fraction's top and bottom, a raised figure) set
// apart by spaces, and with it the word it is typed close to ("CO" before a lowered "2"),
// which the page holds as one word with it.
std::optional<QStringList> plain_file_paragraphs(const QString& FilePath);

// What opens an equation's entry of the plain reading: a code no text holds.
inline constexpr char16_t EQUATION_MARK = u'\uFDD0';

// Whether an import's reading came from an outside converter's copy (LibreOffice's, Word's):
// its plain reading is that copy's. Not for the built-in reader's, nor for a file read as it is.
bool is_outside_conversion(const QString& ConverterName);

// The file's words the page lacks.
struct WordShortfall {
    int FileWords = 0;  // all the file's words
    int Missing = 0;    // those not on the page
    // Those of the missing that are numbers (a Contents' page number, a list's label), in
    // figures or Roman numerals.
    int MissingNumbers = 0;
    // Up to two of the missing words, each with the words around it in the file.
    QStringList Examples{};
    int FileEquations = 0;     // the file's equations that hold a letter or a figure
    int MissingEquations = 0;  // those not on the page
    // Up to two of the missing equations, as the file's runs hold them.
    QStringList EquationExamples{};
};

// Compares the file's words (a multiset: case, Unicode form and the punctuation at a word's
// ends aside) with PageText's; NamedFigures of the missing bare numbers are the figures the
// plan already says were left out, and NamedParagraphs of the paragraphs missing whole the
// ones it says were left out: neither counts. An equation is on the page when its letters and
// figures stand there in their order, the page's other characters aside (Word's line for it
// holds its operators and its raised and lowered figures); one after a paragraph the plan
// names as left out is left out with it.
WordShortfall word_shortfall(const QStringList& FileParagraphs, const QString& PageText, int NamedFigures = 0,
                             int NamedParagraphs = 0);

// The plan's note of a shortfall above the noise: "37 words of the file are not on the page,
// among them “… CO2 emissions …” and “This is endnote text in a table”. Check them against
// the original (🕒 History)."; empty when there is none to tell. The noise is a number or
// two, or a thousandth of a long file, all of them numbers; on a page that holds only the
// lines picked by their look (an outline's headings, a form's lines: not IsEveryWordHeld),
// a word or two of any kind. A missing equation is told however few, after the words: "1
// equation of the file is not on the page: “a+b / c 2”. Check it against the original
// (🕒 History)."
QString word_shortfall_note(const WordShortfall& Shortfall, bool IsEveryWordHeld = true);

// FileParagraphs without those that stand in one of RunningLines (the page's header and
// footer, "{page}" standing for any number, white space of any kind between their words), and
// without the equations whose letters and figures stand in one.
QStringList without_running_lines(const QStringList& FileParagraphs, const QStringList& RunningLines);

struct ImportedProposal;
// The lines the page holds once for all the file's pages: its running header and footer, and
// the table header rows a PDF prints again on each page its table runs over.
QStringList running_lines_of(const ImportedProposal& Imported);

// The check of one landing: the file's paragraphs by the plain reading against the landed
// page's text; a paragraph that is one of the page's RunningLines (its header and footer,
// "{page}" standing for any number) in any page's figures is on the page. Appends the note to
// Plan when one is due. Each road is held to what its page keeps of the file: a proposal
// landed as written to every word; a donor's form to every line but its placeholders and
// what the plan names as left out; an outline and a rewrite, which build their pages anew,
// to every line that reads as a heading, a question or a label (and none of its equations).
// The file's other header and footer lines (FileHeaderLines, FileFooterLines: every section's,
// each once; a later section's, a first page's own), which the page's one header and footer
// do not hold, are told apart from the body's words when the page lacks them: "7 words of the
// file's other headers are not on the page, which has one header for all its pages: “Annex to
// the proposal”. Check them against the original (🕒 History)."; lines of figures only
// (a section's own page numbers) are not told.
void note_import_word_shortfall(ImportPlan& Plan, const QStringList& FileParagraphs, const QString& PageText,
                                const QStringList& RunningLines = {}, const QStringList& FileHeaderLines = {},
                                const QStringList& FileFooterLines = {});
