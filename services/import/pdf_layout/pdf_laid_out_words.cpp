#include "services/import/pdf_layout/pdf_laid_out_words.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <algorithm>
#include <optional>

#include "services/import/pdf_layout/pdf_layout_records.h"

namespace {

// The most pieces of one word torn apart that are joined again.
constexpr qsizetype MAX_TORN_PIECES = 16;
// The most places of one word looked at for the words that follow it there: a word as common
// as "the" stands in hundreds, and a run is found at the first that fits.
constexpr qsizetype MAX_PLACES_LOOKED_AT = 256;

// The words of Text, parted by white space of any kind.
QStringList words_of(QStringView Text) {
    QStringList Words;
    qsizetype Start = -1;
    for (qsizetype At = 0; At <= Text.size(); ++At) {
        const bool IsSpace = At == Text.size() || Text.at(At).isSpace();
        if (IsSpace && Start >= 0) {
            Words << Text.mid(Start, At - Start).toString();
            Start = -1;
        } else if (!IsSpace && Start < 0) {
            Start = At;
        }
    }
    return Words;
}

// The marks that close the word before them.
const QString CLOSING_MARKS = QStringLiteral(".,:;!?)");
// A run of the plain text this long is words run together wherever the layout reading holds
// them apart: few words of any language are as long.
constexpr qsizetype LONGEST_WORD = 20;

bool is_letter(QChar Unit) {
    return Unit.isLetter() || Unit.isMark();
}

// Whether a word ending in Before's last character and one opening with After's first meet
// as two words do: a small letter and a capital ("CleanWater"), a letter and a figure
// ("KES500"), or a closing mark and a word ("law.The", "Internet,and").
bool meet_as_words(QChar Before, QChar After) {
    return (Before.isLower() && After.isUpper()) || (is_letter(Before) && After.isDigit()) ||
           (Before.isDigit() && is_letter(After)) || (CLOSING_MARKS.contains(Before) && After.isLetterOrNumber());
}

// Whether the words Pieces, which Run of the plain text holds run together, read as words
// parted: a run as long as LONGEST_WORD or more, or one whose words meet as words do
// (meet_as_words); each holds a letter, or is a number of two figures or more (an amount: "KES",
// "500,000", "for"), no two figures are parted ("13" is never "1 3"), and a lone letter stands
// only between two longer words ("is a matter"), never beside another lone letter or at an
// end, as the letters of a formula or of a name set letter by letter do ("L M M").
bool reads_as_words(const QString& Run, const QStringList& Pieces) {
    for (qsizetype Index = 0; Index < Pieces.size(); ++Index) {
        const QString& Piece = Pieces.at(Index);
        const bool HasLetter = std::any_of(Piece.cbegin(), Piece.cend(), is_letter);
        const qsizetype Figures =
            std::count_if(Piece.cbegin(), Piece.cend(), [](QChar Unit) { return Unit.isDigit(); });
        if (!HasLetter && Figures < 2) {
            return false;
        }
        if (Index > 0 && Pieces.at(Index - 1).back().isDigit() && Piece.front().isDigit()) {
            return false;
        }
        // Short runs are parted only where the words show where they meet: the layout reading
        // may tear a word ("ret urn") as the plain reading does.
        if (Index > 0 && Run.size() < LONGEST_WORD && !meet_as_words(Pieces.at(Index - 1).back(), Piece.front())) {
            return false;
        }
        const bool IsLoneLetter = Piece.size() == 1;
        if (IsLoneLetter && (Index == 0 || Index + 1 == Pieces.size() || Pieces.at(Index - 1).size() < 2 ||
                             Pieces.at(Index + 1).size() < 2)) {
            return false;
        }
    }
    return true;
}

// The layout reading's words of a page in its reading order, each with its line.
class LaidOutWords {
public:
    explicit LaidOutWords(const PdfPageLayout& Page) {
        for (qsizetype Line = 0; Line < Page.Lines.size(); ++Line) {
            for (const QString& Word : words_of(Page.Lines.at(Line)->Text())) {
                _places[Word].append(_words.size());
                _words << Word;
                _lines << Line;
            }
        }
    }

    bool holds(const QString& Word) const { return _places.contains(Word); }

    // The words, two or more one after another on the page, that Run holds without a space.
    std::optional<QStringList> run_together_in(const QString& Run) const {
        for (qsizetype Length = Run.size() - 1; Length > 0; --Length) {
            const auto Places = _places.constFind(Run.left(Length));
            if (Places == _places.cend()) {
                continue;
            }
            for (qsizetype Look = 0; Look < std::min(Places->size(), MAX_PLACES_LOOKED_AT); ++Look) {
                QStringList Words{Run.left(Length)};
                qsizetype Covered = Length;
                for (qsizetype Next = Places->at(Look) + 1; Covered < Run.size() && Next < _words.size() &&
                                                            QStringView(Run).mid(Covered).startsWith(_words.at(Next));
                     ++Next) {
                    Words << _words.at(Next);
                    Covered += _words.at(Next).size();
                }
                if (Covered == Run.size() && reads_as_words(Run, Words)) {
                    return Words;
                }
            }
        }
        return std::nullopt;
    }

    // Whether Second follows First somewhere on the page, on the same line.
    bool are_neighbours(const QString& First, const QString& Second) const {
        const QList<qsizetype> Places = _places.value(First);
        for (qsizetype Look = 0; Look < std::min(Places.size(), MAX_PLACES_LOOKED_AT); ++Look) {
            const qsizetype At = Places.at(Look);
            if (At + 1 < _words.size() && _lines.at(At + 1) == _lines.at(At) && _words.at(At + 1) == Second) {
                return true;
            }
        }
        return false;
    }

private:
    QStringList _words;
    QList<qsizetype> _lines;
    QHash<QString, QList<qsizetype>> _places;
};

// A word of the plain text, with the white space before it, and whether it was mended.
struct PlainWord {
    QString Before;
    QString Word;
    bool IsMended = false;
};

// Text's words, each with the white space before it; the white space after the last in
// Trailing.
QList<PlainWord> plain_words(const QString& Text, QString* Trailing) {
    QList<PlainWord> Words;
    qsizetype At = 0;
    while (At < Text.size()) {
        const qsizetype SpaceStart = At;
        while (At < Text.size() && Text.at(At).isSpace()) {
            ++At;
        }
        const qsizetype WordStart = At;
        while (At < Text.size() && !Text.at(At).isSpace()) {
            ++At;
        }
        if (WordStart == At) {
            *Trailing = Text.mid(SpaceStart);
            break;
        }
        Words.append({Text.mid(SpaceStart, WordStart - SpaceStart), Text.mid(WordStart, At - WordStart)});
    }
    return Words;
}

// Whether Before and After, two words of the plain text, meet as the pieces of one torn word
// do: letter to letter (but a small letter to a capital, where two words meet), or a word to
// the mark that closes it. The plain reading's "to 8:30", "scalar (3)", "Completion
// Knowledge" or a page's "143 143" are words apart that the layout reading may run together.
bool meet_as_torn(const QString& Before, const QString& After) {
    const QChar Last = Before.back();
    const QChar First = After.front();
    return (is_letter(Last) && is_letter(First) && !(Last.isLower() && First.isUpper())) ||
           (Last.isLetterOrNumber() && CLOSING_MARKS.contains(First));
}

// Whether Word of the plain text is a whole word of the layout reading's too, longer than a
// torn word's piece may be that happens to be a word ("P", "e", "of" of "P ro p e rty of").
bool is_whole_word(const QString& Word, const LaidOutWords& LaidOut) {
    return Word.size() >= 3 && LaidOut.holds(Word);
}

// The words the plain text tears apart, each joined again where the pieces after it (up to
// MAX_TORN_PIECES), meeting as a torn word's do, make a word the layout reading holds whole,
// one of the pieces after the first is no word of its, and none is a whole word of its own:
// "P ro p e rty" is "Property", "a cross" stays two words when the layout holds both, and so
// do "number of cases" and "the re-" where the layout reading runs them together.
QList<PlainWord> joined_where_torn(const QList<PlainWord>& Words, const LaidOutWords& LaidOut) {
    QList<PlainWord> Joined;
    for (qsizetype First = 0; First < Words.size();) {
        const qsizetype End = std::min(Words.size(), First + MAX_TORN_PIECES);
        // A torn word's later pieces are no words (the "orm" of "Platf orm"); a word the layout
        // reading runs into the next ("Institute for") is a word of the plain text's own.
        qsizetype Unheld = First + 1;
        while (Unheld < End && LaidOut.holds(Words.at(Unheld).Word)) {
            ++Unheld;
        }
        qsizetype Meeting = First;
        while (Unheld < End && !is_whole_word(Words.at(First).Word, LaidOut) && Meeting + 1 < End &&
               meet_as_torn(Words.at(Meeting).Word, Words.at(Meeting + 1).Word) &&
               !is_whole_word(Words.at(Meeting + 1).Word, LaidOut)) {
            ++Meeting;
        }
        // The longest run of the pieces that the layout reading holds as a word.
        QStringList Runs{Words.at(First).Word};
        for (qsizetype Piece = First + 1; Piece <= Meeting; ++Piece) {
            Runs << Runs.constLast() + Words.at(Piece).Word;
        }
        qsizetype Last = Meeting;
        while (Last > First && (Last < Unheld || !LaidOut.holds(Runs.at(Last - First)))) {
            --Last;
        }
        PlainWord Word = Words.at(First);
        if (Last > First) {
            Word.Word = Runs.at(Last - First);
            Word.IsMended = true;
        }
        Joined << Word;
        First = Last + 1;
    }
    return Joined;
}

}  // namespace

QString with_laid_out_words(const QString& PlainPage, const PdfPageLayout& Page) {
    const LaidOutWords LaidOut(Page);
    QString Trailing;
    QList<PlainWord> Words = joined_where_torn(plain_words(PlainPage, &Trailing), LaidOut);
    for (PlainWord& Word : Words) {
        if (Word.IsMended || LaidOut.holds(Word.Word)) {
            continue;
        }
        if (const std::optional<QStringList> Apart = LaidOut.run_together_in(Word.Word)) {
            Word.Word = Apart->join(u' ');
            Word.IsMended = true;
        }
    }
    QString Text;
    for (qsizetype Index = 0; Index < Words.size(); ++Index) {
        const PlainWord& Word = Words.at(Index);
        // The plain reading sets a word of a letter-spaced line on a line of its own where the
        // gap before it is wide for its type.
        const bool IsBrokenLine =
            Index > 0 && (Word.IsMended || Words.at(Index - 1).IsMended) && Word.Before.contains(u'\n') &&
            LaidOut.are_neighbours(words_of(Words.at(Index - 1).Word).constLast(), words_of(Word.Word).constFirst());
        // Between a word's spaced-out letters and the next the plain reading keeps the gap of a
        // letter and a word's space as two spaces: the words take one.
        const bool IsSpacedApart =
            Index > 0 && (Word.IsMended || Words.at(Index - 1).IsMended) &&
            std::all_of(Word.Before.cbegin(), Word.Before.cend(), [](QChar Unit) { return Unit == u' '; });
        Text += IsBrokenLine || IsSpacedApart ? QStringLiteral(" ") : Word.Before;
        Text += Word.Word;
    }
    return Text + Trailing;
}
