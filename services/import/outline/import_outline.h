#pragma once

// Text tools of the import side: its sentence splitter, the date pattern and the
// capitalised words that are not names (services/quality/outline_text.h, shared with the
// checks of written text), and the masking of figures and names. Everything here is pure
// and built once; any thread may use it without a lock.
//
// The splitter lives in its own namespace because the house rules have a sentence
// splitter of the same name that cuts differently (it keeps white space and honours
// closing quotes); each caller names the one it means.

#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include "services/import/outline/import_outline_records.h"
#include "services/quality/outline_text.h"

// ---- Masking source text and stripping numbers ------------------------------------------

// One text with its figures and names masked, and what was replaced: organisation names
// first, then the other proper names, each in text order with repeats; cued places apart.
struct MaskResult {
    QString Masked{};
    QStringList Names{};
    QStringList Places{};

    bool operator==(const MaskResult& Other) const = default;
};

// One number token, matched case-insensitively: an amount after a currency mark (with a
// scale word only after one blank), or a number with an optional percent sign or scale.
const QRegularExpression& NUMBER_TOKEN_PATTERN();

// The suffix words of organisation names ("Trust", "Foundation", ... "Initiative").
const QStringList& ORG_SUFFIXES();

// The text of a table cell or short label without its figures: a cell that is only a
// number, amount or date becomes empty; otherwise dates and standalone numbers go, empty
// brackets and the separators left at the ends with them.
QString strip_numbers(const QString& Text);
// What the page shows of a donor's table cell of Text when the cell is one the writer
// answers in: the numbers of each of its lines holding an amount taken out (another
// organisation's figures, left for the writer to type their own), the other lines as they
// are. Text itself when it holds no amount.
QString cell_without_figures(const QString& Text);

// The shape of one source paragraph: dates to "[DATE]", numbers and amounts to "[NUMBER]",
// organisation names to "[NAME]", cued places to "[PLACE] district" and the like, and
// proper names inside a sentence to "[NAME]". The sentences come back joined by one blank.
MaskResult mask_source_text(const QString& Text);

// Whether Name is one common word, which is never an organisation's, a person's or a place's
// name however it is capitalised ("Water", "Summary", "Evaluation"): a word of the standard
// section names or their other names, a common word of proposals and their titles, or a
// word the source itself writes in lower case (SourceWords, lower-cased). A name of more
// than one word, or one word such as "WaterAid" or "Pune", is no common word.
bool is_common_lone_word(const QString& Name, const QSet<QString>& SourceWords = {});

// ---- Paragraph patterns -----------------------------------------------------------------

// The sentence labels, in this order: "context", "evidence", "cause", "effect", "contrast",
// "plan", "call to action", "claim".
const QStringList& SENTENCE_LABELS();

// The label of one sentence at place Index (from 0) of its paragraph: "evidence" for a
// figure or "[NUMBER]", else the first label with a cue phrase in it (cause, effect,
// contrast, call to action, plan, evidence), else "context" first and "claim" later.
QString label_sentence(const QString& Sentence, int Index = 0);
// "urgent", "tentative", "assertive" or "neutral", by the share of cue words.
QString classify_stance(const QString& Text);
// "we", "third-person" or "impersonal"; OrgNames are names the paragraph may use for its
// own organisation in the third person.
QString classify_voice(const QString& Text, const QStringList& OrgNames = {});
// "plain" with two contractions or more, else "formal".
QString classify_register(const QString& Text);
// The connectives of Text in order of appearance, a run of repeats kept once.
QStringList connectives_in_order(const QString& Text);
// The role of a paragraph with sentence labels Plan at Position (from 0) of Total prose
// paragraphs of its section.
QString infer_role(const QStringList& Plan, int Position, int Total);
// The measured shape of one paragraph; the texts it reads are not kept.
ParagraphPattern build_paragraph_pattern(const QString& Text, int Position = 0, int Total = 1,
                                         const QStringList& OrgNames = {});

// ---- The outline of an imported document ------------------------------------------------

struct ImportedProposal;

// The outline of an imported document: page setup, cover page, heading tree with one slot
// per body block, paragraph patterns and the other organisation's names and topics. The
// items still carry the source's text (Text, ListItems, Html, Masked) until
// drop_source_text. Imported is not changed. Pure; runs on the import worker thread.
// IsForm reads the document as a donor's form: a first page that holds a heading or a table
// is part of the form, so its cover ends at the first of them.
SourceOutline build_source_outline(const ImportedProposal& Imported, bool IsForm = false);

// Keeps the shingle hashes of every paragraph and list (cover included), then clears the
// source's texts from every body item and marks the outline. A second call changes nothing.
void drop_source_text(SourceOutline& Outline);
