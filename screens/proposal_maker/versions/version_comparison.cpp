/*
 * Reads stored versions into plain text and section maps, and turns two of them into a list of
 * changed sections and a pair of highlighted HTML texts. read_version loads the HTML once and
 * takes the text, the section bodies and the heading lines from that one document, so the three
 * agree with each other. compute_section_changes then compares the two maps, while _word_diff_html
 * compares the two plain texts word by word. Heading lines are counted over lines that hold words,
 * the same lines the diff keeps, so start_of_word_line can find a heading again in a compared
 * text.
 */
#include "screens/proposal_maker/versions/version_comparison.h"

#include <QTextDocument>

#include "desktop/look/theme.h"
#include "services/document/document_anchors.h"
#include "services/document/proposal_document.h"
#include "utils/html_escape.h"
#include "utils/text_utils.h"
#include "utils/word_matcher.h"

// The test must come before the body is stored, since the hash itself tells whether the heading is
// new. Storing "Scope" twice leaves one entry in the order list and the second body in the hash.
void SectionBodyMap::insert(const QString& Heading, const QString& Body) {
    if (!_bodies.contains(Heading)) {
        _headings.append(Heading);
    }
    _bodies.insert(Heading, Body);
}

QList<SectionChange> compute_section_changes(const QString& ContentHtmlA, const QString& ContentHtmlB) {
    return compute_section_changes(version_dialogs::_section_body_map(ContentHtmlA),
                                   version_dialogs::_section_body_map(ContentHtmlB));
}

// Two passes, one over each map. With A holding Intro, Scope and Budget, and B holding Scope
// (edited), Team and Intro, the result is Scope changed, Team added, Budget removed. Intro only
// moved, so it is not reported.
QList<SectionChange> compute_section_changes(const SectionBodyMap& MapA, const SectionBodyMap& MapB) {
    QList<SectionChange> Changes;
    for (const QString& Name : MapB.headings()) {
        if (!MapA.contains(Name)) {
            Changes.append({Name, QStringLiteral("added")});
        } else if (MapA.body(Name) != MapB.body(Name)) {
            Changes.append({Name, QStringLiteral("changed")});
        }
    }
    for (const QString& Name : MapA.headings()) {
        if (!MapB.contains(Name)) {
            Changes.append({Name, QStringLiteral("removed")});
        }
    }
    return Changes;
}

namespace {

bool is_line_break(QChar Character) {
    return Character == u'\n' || Character == QChar::LineSeparator || Character == QChar::ParagraphSeparator;
}

// The lines of Text that hold words, each as (start, end) in Text's characters.
QList<std::pair<qsizetype, qsizetype>> word_lines(const QString& Text) {
    QList<std::pair<qsizetype, qsizetype>> Lines;
    qsizetype Start = 0;
    // The loop runs one step past the last character so that a last line without a break after it
    // is closed too. "ab\n\ncd" gives (0, 2) and (4, 6); the blank line between them is dropped.
    for (qsizetype At = 0; At <= Text.size(); ++At) {
        if (At < Text.size() && !is_line_break(Text.at(At))) {
            continue;
        }
        if (!split_whitespace(Text.mid(Start, At - Start)).isEmpty()) {
            Lines.append({Start, At});
        }
        Start = At + 1;
    }
    return Lines;
}

}  // namespace

qsizetype start_of_word_line(const QString& Text, int Line) {
    const auto Lines = word_lines(Text);
    return Line >= 0 && Line < Lines.size() ? Lines.at(Line).first : -1;
}

VersionReading read_version(const QString& ContentHtml) {
    const std::unique_ptr<QTextDocument> Document = version_dialogs::_build_document(ContentHtml);
    VersionReading Reading{Document->toPlainText(), version_dialogs::_section_body_map(*Document), {}};
    // A document position is the index of its character in the plain text.
    const auto Lines = word_lines(Reading.PlainText);
    // Carried on from heading to heading, not reset: the blocks are taken in document order, so
    // one pass over the lines serves them all.
    qsizetype Line = 0;
    for (const DocumentBlock& Block : walk_document_blocks(*Document)) {
        if (Block.Kind != QStringLiteral("heading") || Reading.HeadingLines.contains(Block.Text)) {
            continue;
        }
        // Passes the lines that end at or before the heading's start and stops at the heading's
        // own, so the index equals the number of lines before it. In "ab\n\ncd" with the heading
        // "cd" at 4, the line (0, 2) is passed and the result is 1.
        while (Line < Lines.size() && Lines.at(Line).second <= Block.StartPosition) {
            ++Line;
        }
        Reading.HeadingLines.insert(Block.Text, static_cast<int>(Line));
    }
    return Reading;
}

namespace version_dialogs {

std::unique_ptr<QTextDocument> _build_document(const QString& ContentHtml) {
    auto Document = std::make_unique<QTextDocument>();
    load_html_with_quick_anchors(*Document, ContentHtml);
    return Document;
}

SectionBodyMap _section_body_map(const QString& ContentHtml) {
    // The temporary document lives until the whole expression is done, and the map returned holds
    // its own strings.
    return _section_body_map(*_build_document(ContentHtml));
}

SectionBodyMap _section_body_map(const QTextDocument& Document) {
    SectionBodyMap Result;
    // Empty until the first heading, which tells text before any heading apart from a section
    // whose heading text is empty.
    std::optional<QString> CurrentHeading;
    QStringList Buffer;
    const auto store = [&Result, &CurrentHeading, &Buffer] {
        if (CurrentHeading) {
            Result.insert(*CurrentHeading, trim_unicode(Buffer.join(u' ')));
        }
    };
    for (const DocumentBlock& Block : walk_document_blocks(Document)) {
        if (Block.Kind == QStringLiteral("heading")) {
            store();
            CurrentHeading = Block.Text;
            Buffer.clear();
        } else if (Block.Kind == QStringLiteral("table")) {
            QStringList Rows;
            for (const QStringList& Cells : Block.TableRows) {
                Rows.append(Cells.join(u' '));
            }
            // A table of two rows, a b and c d, becomes "a b | c d", so an edit in a cell changes
            // the section's body.
            Buffer.append(Rows.join(QStringLiteral(" | ")));
        } else {
            Buffer.append(Block.Text);
        }
    }
    // No heading follows the last section to close it, so it is stored here.
    store();
    return Result;
}

std::pair<QString, QString> _word_diff_html(const QString& TextA, const QString& TextB) {
    return _word_diff_html(TextA, TextB, COLORS["danger_soft"], COLORS["success_soft"]);
}

namespace {

// Stands between two paragraphs among the words, so that a paragraph break is compared like
// a word and shown as a line break.
const QString PARAGRAPH_BREAK = QStringLiteral("\u2029");

// "a b\n\nc" becomes a, b, the break mark, c. A break is added only between two lines with words,
// so a different number of blank lines never shows as a change.
QStringList words_and_breaks(const QString& Text) {
    QStringList Words;
    for (const QString& Line : Text.split(u'\n')) {
        const QStringList LineWords = split_whitespace(Line);
        if (LineWords.isEmpty()) {
            continue;
        }
        if (!Words.isEmpty()) {
            Words.append(PARAGRAPH_BREAK);
        }
        Words.append(LineWords);
    }
    return Words;
}

}  // namespace

std::pair<QString, QString> _word_diff_html(const QString& TextA, const QString& TextB, const QString& RemovedColour,
                                            const QString& AddedColour) {
    const QStringList WordsA = words_and_breaks(TextA);
    const QStringList WordsB = words_and_breaks(TextB);
    const WordMatcher Matcher(WordsA, WordsB);
    const QString Removed = QStringLiteral("<span style=\"background:") + RemovedColour +
                            QStringLiteral("; text-decoration:line-through;\">");
    const QString Added =
        QStringLiteral("<span style=\"background:") + AddedColour + QStringLiteral("; text-decoration:underline;\">");
    const QString Close = QStringLiteral("</span>");
    const auto chunk = [](const QStringList& Words, qsizetype Start, qsizetype End) {
        // Escaping comes before the line breaks are put in; the other way round it would escape
        // their tags as well.
        QString Html = html_escape(QStringList(Words.begin() + Start, Words.begin() + End).join(u' '));
        // The forms with spaces go first. Replacing the bare mark first would leave the spaces
        // that the join put around it.
        for (const QString& Spaced :
             {u' ' + PARAGRAPH_BREAK + u' ', u' ' + PARAGRAPH_BREAK, PARAGRAPH_BREAK + u' ', PARAGRAPH_BREAK}) {
            Html.replace(Spaced, QStringLiteral("<br>"));
        }
        return Html;
    };
    QStringList LeftParts;
    QStringList RightParts;
    for (const WordOpcode& Step : Matcher.opcodes()) {
        const QString ChunkA = chunk(WordsA, Step.StartA, Step.EndA);
        const QString ChunkB = chunk(WordsB, Step.StartB, Step.EndB);
        if (Step.Tag == QStringLiteral("equal")) {
            LeftParts.append(ChunkA);
            RightParts.append(ChunkB);
            continue;
        }
        // An insert has no words in A and a delete none in B; writing that side would add an empty
        // highlight. A replacement passes both tests and is written on both sides.
        if (Step.Tag != QStringLiteral("insert")) {
            LeftParts.append(Removed + ChunkA + Close);
        }
        if (Step.Tag != QStringLiteral("delete")) {
            RightParts.append(Added + ChunkB + Close);
        }
    }
    // Runs are joined by a space, but no space stands at either side of a line break.
    const QString Break = QStringLiteral("<br>");
    // The words are escaped, so a part that opens with an angle bracket is a break or a highlight.
    // For a highlight the look starts after its opening tag.
    const auto starts_with_break = [&Break](const QString& Part) {
        const qsizetype Open = Part.startsWith(u'<') && !Part.startsWith(Break) ? Part.indexOf(u'>') + 1 : 0;
        return QStringView(Part).mid(Open).startsWith(Break);
    };
    const auto ends_with_break = [&Break, &Close](const QString& Part) {
        return Part.endsWith(Break) || Part.endsWith(Break + Close);
    };
    const auto joined = [&](const QStringList& Parts) {
        QString Html;
        for (qsizetype Index = 0; Index < Parts.size(); ++Index) {
            // The parts "red" and "cat" become "red cat", while a part that ends in a break is
            // followed directly by the next one.
            if (Index > 0 && !ends_with_break(Parts[Index - 1]) && !starts_with_break(Parts[Index])) {
                Html += u' ';
            }
            Html += Parts[Index];
        }
        return Html;
    };
    return {joined(LeftParts), joined(RightParts)};
}

}  // namespace version_dialogs
