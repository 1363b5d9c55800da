#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// PDFs for the tests of the PDF readers: drawn with Qt's own PDF writer, rewritten with
// MuPDF, or written by hand object by object.

// Places on the sample page, in points from the page's top-left corner (A4).
inline constexpr double SAMPLE_LEFT = 72.0;
inline constexpr double SAMPLE_HEADING_BASELINE = 100.0;
inline constexpr double SAMPLE_BODY_BASELINE = 140.0;
inline constexpr double SAMPLE_DIVIDER_Y = 260.0;

// Two A4 pages from QPdfWriter at its default resolution (so under its scaling matrix).
// Page 1: a bold 18 pt heading "Annual Report"; an 11 pt line "Plain text with a red word."
// whose "red" is red; a light grey filled cell 150 × 20 at (72, 200); a 0.5 pt divider from
// 72 to 523 at y 260; a photograph 200 × 150 at (72, 300) drawn over a plain grey shadow
// 210 × 160 at (67, 295). Page 2: the 11 pt line "Second page" at the body baseline.
QByteArray layout_sample_pdf();

// One A4 page from QPdfWriter with two 10 pt tables of three columns 100 pt wide from x 72:
// a boxed one, every cell filled, whose bold first row reads "Item", "Qty", "Cost"; and below
// it a striped one whose first and third body rows are filled, under a header row "Region",
// "Team", "Budget" set above the first stripe. Each table has three rows of figures.
QByteArray table_sample_pdf();

// Two A4 pages from QPdfWriter with one shaded table of three columns 100 pt wide from x 72
// split between them: on page 1 under the line "Costs by region", its bold header row
// "Region", "Team", "Budget" and three rows at the foot of the page; on page 2, at the top,
// three more rows ("West", "Coast", "Hills"), then the line "Closing words.".
QByteArray split_table_pdf();

// An A4 PDF written by Qt with one page per text, each drawn once near the top left; an
// empty text leaves its page blank.
QByteArray text_pages_pdf(const QStringList& PageTexts);

// Source saved again by MuPDF with AES-256 encryption and the given passwords.
QByteArray encrypted_pdf(const QByteArray& Source, const QByteArray& UserPassword, const QByteArray& OwnerPassword);

// A PDF of the given objects, numbered from 1 (object 1 the catalogue), with a correct
// cross-reference table.
QByteArray hand_written_pdf(const QList<QByteArray>& Objects);

// A dynamic form made in Adobe's designer (XFA, drawn by Adobe Reader in place of its pages):
// one A4 page whose content stream is Content, in Helvetica (/F1).
QByteArray dynamic_xfa_pdf(const QByteArray& Content);

// A4 pages, one a content stream of Contents in order, all with the /Resources Resources.
QByteArray pages_pdf(const QByteArray& Resources, const QList<QByteArray>& Contents);

// One A4 page (objects 1 to 3) whose /Resources are Resources and whose content stream is
// Content, followed by the Extra objects numbered from 5.
QByteArray one_page_pdf(const QByteArray& Resources, const QByteArray& Content, const QList<QByteArray>& Extra = {});

// A content stream's line of Text in font /F1 at Size points from (72, Baseline), one TJ
// array as a journal sets a justified line: each glyph drawn closer to the one before by Kern
// thousandths of the size (further when less than 0), and a "|" of Text a gap of Gap
// thousandths where no glyph, not even a space, is drawn.
QByteArray tightly_set_line(const char* Text, int Kern, int Gap, int Size = 10, int Baseline = 700);

// Two A4 pages from QPdfWriter in DejaVu Sans laid out as a short proposal, every size in
// points and every baseline given below from the page's top. Page 1: a centred two-line
// title group at 11 pt (baselines 90 and 104); 40 pt of white space; a 16 pt bold heading
// "Where we work" (160); an 11 pt paragraph of three lines whose second line ends in
// "commu-" (184, 198, 212); a 13 pt bold heading "How the work is organised" (240); an
// 11 pt paragraph of two lines (258, 272); a 16 pt bold heading wrapped over two lines,
// "Training teachers across the" and "valley and its villages" (306, 326); two items whose
// 8 pt bullets are drawn apart, 3 pt above their text's baseline (350, 364); the line
// "1. Train teachers." at 11 pt (388). Page 2: a 16 pt bold heading "Our partners in the
// region" (90) over two columns of three 11 pt lines (120, 134, 148) at x 72 and x 310,
// the left column drawn first.
QByteArray reconstruction_sample_pdf();

// One A4 page from QPdfWriter that holds only a picture, as a scanner writes it.
QByteArray picture_only_pdf();
