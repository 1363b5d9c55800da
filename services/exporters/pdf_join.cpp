/*
 * Joins PDFs by editing their bytes, and adds an outline to a finished one. Both jobs start from
 * _read_part, which turns a file into numbered object texts, and end in _written, which computes
 * new offsets and a new table. In between, joining shifts the object numbers of later parts, hangs
 * their pages under the first part's page tree and gives font subsets distinct tags. The reader
 * accepts one narrow file shape; whatever else it meets goes to _refuse, which throws ExportError,
 * so callers get a complete result or an exception.
 */
#include "services/exporters/pdf_join.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "services/exporters/export_factory.h"

namespace {

// Declared noreturn, so functions that return a value may end in this call and code after a failed
// check can rely on the condition.
[[noreturn]] void _refuse(const char* Why) {
    throw ExportError(QStringLiteral("The PDF parts could not be joined: ") + QString::fromLatin1(Why));
}

bool _is_white(char Character) {
    return Character == ' ' || Character == '\n' || Character == '\r' || Character == '\t' || Character == '\f' ||
           Character == '\0';
}

// White space counts as a delimiter too, so one test answers whether a number, name or keyword
// ends here.
bool _is_delimiter(char Character) {
    switch (Character) {
        case '(':
        case ')':
        case '<':
        case '>':
        case '[':
        case ']':
        case '{':
        case '}':
        case '/':
        case '%':
            return true;
        default:
            return _is_white(Character);
    }
}

bool _is_digit(char Character) {
    return Character >= '0' && Character <= '9';
}

// Returns Text.size() when nothing but white space is left, so a caller must check the result
// before it reads a character there.
qsizetype _skip_white(const QByteArray& Text, qsizetype At) {
    while (At < Text.size() && _is_white(Text.at(At))) {
        ++At;
    }
    return At;
}

qsizetype _skip_digits(const QByteArray& Text, qsizetype At) {
    while (At < Text.size() && _is_digit(Text.at(At))) {
        ++At;
    }
    return At;
}

// Where the literal string opening at At ends (just after its closing parenthesis).
qsizetype _string_end(const QByteArray& Text, qsizetype At) {
    // Parentheses nest inside a PDF string, so only the one that brings the depth back to 0 ends
    // it. In "(a(b)c)" the depth runs 1, 2, 1, 0.
    int Depth = 0;
    for (; At < Text.size(); ++At) {
        const char Character = Text.at(At);
        if (Character == '\\') {
            // Skips the escaped character, so "\)" neither closes the string nor changes the
            // depth.
            ++At;
        } else if (Character == '(') {
            ++Depth;
        } else if (Character == ')' && --Depth == 0) {
            return At + 1;
        }
    }
    _refuse("an unclosed string");
}

// The indirect reference "N G R" starting at At: its object number and where it ends, or
// a number of 0 when none starts there.
std::pair<int, qsizetype> _reference_at(const QByteArray& Text, qsizetype At) {
    // For "12 0 R" this stops after "12", the generation is "0", and the result is 12 with the
    // position just after R. Each failed check hands back At unmoved with number 0, so the caller
    // decides how far to advance.
    const qsizetype NumberEnd = _skip_digits(Text, At);
    if (NumberEnd == At || NumberEnd >= Text.size() || !_is_white(Text.at(NumberEnd))) {
        return {0, At};
    }
    const qsizetype GenerationStart = _skip_white(Text, NumberEnd);
    const qsizetype GenerationEnd = _skip_digits(Text, GenerationStart);
    if (GenerationEnd == GenerationStart || GenerationEnd >= Text.size() || !_is_white(Text.at(GenerationEnd))) {
        return {0, At};
    }
    const qsizetype Keyword = _skip_white(Text, GenerationEnd);
    // R has to stand alone: at the end of the text or before a delimiter. A longer word that
    // merely begins with R does not make a reference.
    if (Keyword >= Text.size() || Text.at(Keyword) != 'R' ||
        (Keyword + 1 < Text.size() && !_is_delimiter(Text.at(Keyword + 1)))) {
        return {0, At};
    }
    return {Text.mid(At, NumberEnd - At).toInt(), Keyword + 1};
}

// The object Text refers to right after Key ("/Pages 3 0 R"), or 0.
int _reference_after(const QByteArray& Text, const QByteArray& Key) {
    // Only the first occurrence of Key is tried. If something other than a reference follows it,
    // the result is 0, the same as for a missing key.
    const qsizetype At = Text.indexOf(Key);
    return At < 0 ? 0 : _reference_at(Text, _skip_white(Text, At + Key.size())).first;
}

// Body (an object's text after "N 0 obj") with every reference outside strings and stream
// data renumbered by Renumber.
QByteArray _renumbered(const QByteArray& Body, const std::function<int(int)>& Renumber) {
    // A single pass that copies bytes and replaces only object numbers. Strings are copied whole,
    // because text such as "(see 5 0 R)" looks like a reference but is content.
    QByteArray Out;
    Out.reserve(Body.size() + 16);
    qsizetype At = 0;
    while (At < Body.size()) {
        const char Character = Body.at(At);
        // A digit inside a name, such as the 1 in "/F1", must not start a number, so digits count
        // only at the beginning or after a delimiter.
        const bool IsTokenStart = At == 0 || _is_delimiter(Body.at(At - 1));
        if (Character == '(') {
            const qsizetype End = _string_end(Body, At);
            Out += Body.mid(At, End - At);
            // The "stream" keyword must start a token and be followed by a line end, which keeps
            // "endstream" and longer words from matching. Binary data after it could contain bytes
            // that look like references, and changing them would corrupt it and its stated length.
            At = End;
        } else if (IsTokenStart && Character == 's' && Body.mid(At, 6) == "stream" && At + 6 < Body.size() &&
                   (Body.at(At + 6) == '\n' || Body.at(At + 6) == '\r')) {
            // The stream's data and what follows it go as they are.
            Out += Body.mid(At);
            return Out;
        } else if (IsTokenStart && _is_digit(Character)) {
            const auto [Number, End] = _reference_at(Body, At);
            if (Number > 0) {
                const qsizetype NumberEnd = _skip_digits(Body, At);
                Out += QByteArray::number(Renumber(Number));
                // Copies the original " 0 R" after the new number, so spacing and generation stay
                // as they were.
                Out += Body.mid(NumberEnd, End - NumberEnd);
                At = End;
            } else {
                // Advances past one number only, since the next may open a reference. In "[0 12 0
                // R]" the 0 is copied alone and "12 0 R" is then found and renumbered.
                const qsizetype DigitsEnd = _skip_digits(Body, At);
                Out += Body.mid(At, DigitsEnd - At);
                At = DigitsEnd;
            }
        } else {
            Out += Character;
            ++At;
        }
    }
    return Out;
}

// One parsed PDF. IndexOf holds positions in Objects, so objects may be appended later, but
// removing or reordering them would make it wrong.
struct PdfPart {
    QByteArray Header;                                // the bytes before the first object
    // Each text runs up to the next object's offset, so it includes "endobj" and whatever stands
    // before the next object.
    std::vector<std::pair<int, QByteArray>> Objects;  // number and text after "N 0 obj", in file order
    QHash<int, qsizetype> IndexOf;                    // object number to its place in Objects
    // Root, Info and Pages are object numbers. Info stays 0 when the trailer names none; a part
    // without the other two is refused.
    int Root = 0;
    int Info = 0;
    int Pages = 0;
    // The page objects in page order: index 0 is the first page.
    QList<int> Kids;
};

QList<int> _kids_of(const QByteArray& PagesBody) {
    const qsizetype Key = PagesBody.indexOf("/Kids");
    const qsizetype Open = Key < 0 ? -1 : PagesBody.indexOf('[', Key);
    const qsizetype Close = Open < 0 ? -1 : PagesBody.indexOf(']', Open);
    if (Close < 0) {
        _refuse("a page tree without pages");
    }
    QList<int> Kids;
    // After each reference the white space is skipped, so behind the last one At lands on the
    // closing bracket and the loop ends. An empty array gives an empty list.
    qsizetype At = _skip_white(PagesBody, Open + 1);
    while (At < Close) {
        const auto [Number, End] = _reference_at(PagesBody, At);
        if (Number == 0) {
            _refuse("a page tree entry that is no reference");
        }
        Kids.append(Number);
        At = _skip_white(PagesBody, End);
    }
    return Kids;
}

PdfPart _read_part(const QByteArray& Pdf) {
    PdfPart Part;
    // The last "startxref" is the one that counts, as a PDF is read from its end.
    const qsizetype StartKey = Pdf.lastIndexOf("startxref");
    if (StartKey < 0) {
        _refuse("no cross reference");
    }
    // Takes the first line after the 9 characters of "startxref". Text that is no number converts
    // to 0 and is refused by the next check.
    const qsizetype XrefAt = Pdf.mid(StartKey + 9, 32).trimmed().split('\n').value(0).trimmed().toLongLong();
    // The offset must lead to the word "xref", so a file that keeps its cross reference in a
    // stream is refused here.
    if (XrefAt <= 0 || XrefAt >= Pdf.size() || !Pdf.mid(XrefAt).startsWith("xref")) {
        _refuse("no cross reference table");
    }
    const qsizetype TrailerAt = Pdf.indexOf("trailer", XrefAt);
    if (TrailerAt < 0) {
        _refuse("no trailer");
    }
    // The table: subsections of "first count" and then count lines of "offset generation n|f".
    std::vector<std::pair<qsizetype, int>> Placed;  // offset and object number
    const QList<QByteArray> Lines = Pdf.mid(XrefAt + 4, TrailerAt - XrefAt - 4).split('\n');
    int Next = -1;
    int Left = 0;
    for (const QByteArray& Raw : Lines) {
        const QList<QByteArray> Fields = Raw.simplified().split(' ');
        if (Raw.simplified().isEmpty()) {
            continue;
        }
        // With Left at 0 the next line must open a subsection. "0 3" sets Next to 0 and Left to 3,
        // so the three lines after it describe objects 0, 1 and 2.
        if (Left == 0) {
            if (Fields.size() != 2) {
                _refuse("a cross reference subsection without its range");
            }
            Next = Fields[0].toInt();
            Left = Fields[1].toInt();
            continue;
        }
        if (Fields.size() != 3) {
            _refuse("a cross reference entry of another shape");
        }
        // Free entries are not kept, but they still use up a number: Next and Left move on below
        // either way.
        if (Fields[2] == "n") {
            Placed.emplace_back(Fields[0].toLongLong(), Next);
        }
        ++Next;
        --Left;
    }
    // The table is ordered by object number, while an object's end is known only from the one that
    // follows it in the file. Sorting by offset makes neighbours in Placed neighbours in the file.
    std::sort(Placed.begin(), Placed.end());
    if (Placed.empty()) {
        _refuse("no objects");
    }
    Part.Header = Pdf.left(Placed.front().first);
    for (std::size_t Index = 0; Index < Placed.size(); ++Index) {
        const auto [Offset, Number] = Placed[Index];
        // The last object ends where the cross reference table begins.
        const qsizetype End = Index + 1 < Placed.size() ? Placed[Index + 1].first : XrefAt;
        const QByteArray Span = Pdf.mid(Offset, End - Offset);
        const QByteArray Start = QByteArray::number(Number) + " 0 obj";
        // Checks both the offset and the number, and that the generation is 0, which the
        // renumbering and _written take for granted.
        if (!Span.startsWith(Start) || Span.size() == Start.size() || !_is_white(Span.at(Start.size()))) {
            _refuse("an object that is not where the table puts it");
        }
        Part.IndexOf.insert(Number, static_cast<qsizetype>(Part.Objects.size()));
        Part.Objects.emplace_back(Number, Span.mid(Start.size()));
    }
    const QByteArray Trailer = Pdf.mid(TrailerAt, StartKey - TrailerAt);
    Part.Root = _reference_after(Trailer, "/Root");
    Part.Info = _reference_after(Trailer, "/Info");
    if (!Part.IndexOf.contains(Part.Root)) {
        _refuse("no catalog");
    }
    Part.Pages = _reference_after(Part.Objects[Part.IndexOf.value(Part.Root)].second, "/Pages");
    if (!Part.IndexOf.contains(Part.Pages)) {
        _refuse("no page tree");
    }
    Part.Kids = _kids_of(Part.Objects[Part.IndexOf.value(Part.Pages)].second);
    for (const int Kid : std::as_const(Part.Kids)) {
        const auto Found = Part.IndexOf.constFind(Kid);
        // A flat tree of pages, as Qt writes it.
        if (Found == Part.IndexOf.cend() || !Part.Objects[*Found].second.contains("/Type /Page\n")) {
            _refuse("a page tree of more than one level");
        }
    }
    return Part;
}

constexpr qsizetype TAG_LENGTH = 6;

// The subset tag of the font descriptor Body ("/FontName /ABCDEF+Name"): where it starts, or -1.
qsizetype _subset_tag_at(const QByteArray& Body) {
    if (!Body.contains("/FontDescriptor")) {
        return -1;
    }
    // The search text is 11 characters long, so Key + 11 is the first character of the name. The
    // tag is accepted only as six capitals followed by a plus sign.
    const qsizetype Key = Body.indexOf("/FontName /");
    if (Key < 0) {
        return -1;
    }
    const qsizetype At = Key + 11;
    if (At + TAG_LENGTH >= Body.size() || Body.at(At + TAG_LENGTH) != '+') {
        return -1;
    }
    for (qsizetype Index = At; Index < At + TAG_LENGTH; ++Index) {
        if (Body.at(Index) < 'A' || Body.at(Index) > 'Z') {
            return -1;
        }
    }
    return At;
}

QByteArray _tag_of(int Serial) {
    // Writes Serial in base 26 with A as zero, last letter first: 1 gives AAAAAB, 26 gives AAAABA
    // and 27 gives AAAABB.
    QByteArray Tag(TAG_LENGTH, 'A');
    for (qsizetype Index = TAG_LENGTH - 1; Index >= 0 && Serial > 0; --Index) {
        Tag[Index] = static_cast<char>('A' + Serial % 26);
        Serial /= 26;
    }
    return Tag;
}

QByteArray _with_kids(const QByteArray& PagesBody, const QList<int>& Kids) {
    // The positions are used unchecked because _kids_of has already found the same key and
    // brackets in this body when the part was read.
    const qsizetype Key = PagesBody.indexOf("/Kids");
    const qsizetype Open = PagesBody.indexOf('[', Key);
    const qsizetype Close = PagesBody.indexOf(']', Open);
    QByteArray List = " ";
    for (const int Kid : Kids) {
        List += QByteArray::number(Kid) + " 0 R ";
    }
    QByteArray Body = PagesBody.left(Open + 1) + List + PagesBody.mid(Close);
    // Looked up in the rebuilt Body, as the new list has shifted what follows it. The count must
    // match the list: two pages joined with three give 5.
    const qsizetype CountKey = Body.indexOf("/Count");
    if (CountKey < 0) {
        _refuse("a page tree without its count");
    }
    const qsizetype CountStart = _skip_white(Body, CountKey + 6);
    const qsizetype CountEnd = _skip_digits(Body, CountStart);
    return Body.left(CountStart) + QByteArray::number(Kids.size()) + Body.mid(CountEnd);
}

// The dictionary part of an object's Body: what stands before its stream, if it has one.
QByteArray _dictionary_of(const QByteArray& Body) {
    const qsizetype Stream = Body.indexOf("stream");
    return Stream < 0 ? Body : Body.left(Stream);
}

// The name after Key ("/FontName /ABCDEF+Name") in Body: where it starts (after its slash)
// and ends, or (-1, -1).
std::pair<qsizetype, qsizetype> _name_after(const QByteArray& Body, const QByteArray& Key) {
    const qsizetype At = Body.indexOf(Key);
    if (At < 0) {
        return {-1, -1};
    }
    const qsizetype Slash = _skip_white(Body, At + Key.size());
    if (Slash >= Body.size() || Body.at(Slash) != '/') {
        return {-1, -1};
    }
    // The name runs to the next delimiter. The plus sign is not one, so a tag and the name after
    // it come back together.
    qsizetype End = Slash + 1;
    while (End < Body.size() && !_is_delimiter(Body.at(End))) {
        ++End;
    }
    return {Slash + 1, End};
}

// Qt names a font's subset only in its descriptor ("/FontName /QABCDE+Name"); a reader tells
// a subset by the name of the font itself. Every CID font and the composite font over it
// take the tagged name of their descriptor as their own (their /BaseFont), as the PDF
// reference asks of an embedded subset.
void _name_fonts_by_their_subsets(std::vector<std::pair<int, QByteArray>>& Objects) {
    // Object numbers are not positions in the vector, so references are resolved through this map.
    // The pass edits texts in place and adds no objects, which keeps the map and the pointers from
    // Body valid.
    QHash<int, qsizetype> IndexOf;
    for (qsizetype Index = 0; Index < static_cast<qsizetype>(Objects.size()); ++Index) {
        IndexOf.insert(Objects[static_cast<std::size_t>(Index)].first, Index);
    }
    const auto Body = [&](int Number) -> QByteArray* {
        const auto Found = IndexOf.constFind(Number);
        return Found == IndexOf.cend() ? nullptr : &Objects[static_cast<std::size_t>(*Found)].second;
    };
    // The subset's tagged name of a CID font, by its descriptor; empty when it has none.
    const auto SubsetName = [&](const QByteArray& Font) {
        const QByteArray* Descriptor = Body(_reference_after(Font, "/FontDescriptor"));
        if (Descriptor == nullptr || _subset_tag_at(*Descriptor) < 0) {
            return QByteArray();
        }
        const auto [Start, End] = _name_after(*Descriptor, "/FontName");
        return Start < 0 ? QByteArray() : Descriptor->mid(Start, End - Start);
    };
    const auto Rename = [](QByteArray& Font, const QByteArray& Name) {
        // The dictionary is a prefix of the object's text, so positions found in it hold in Font
        // as well. Leaving the stream out keeps a match in its data from being replaced.
        const auto [Start, End] = _name_after(_dictionary_of(Font), "/BaseFont");
        if (Start >= 0 && !Name.isEmpty()) {
            Font.replace(Start, End - Start, Name);
        }
    };
    for (auto& [Number, Text] : Objects) {
        const QByteArray Dictionary = _dictionary_of(Text);
        // This also matches font descriptors, but they have neither of the subtypes tested below
        // and pass through unchanged.
        if (!Dictionary.contains("/Type /Font")) {
            continue;
        }
        if (Dictionary.contains("/Subtype /CIDFontType2") || Dictionary.contains("/Subtype /CIDFontType0")) {
            Rename(Text, SubsetName(Dictionary));
        } else if (Dictionary.contains("/Subtype /Type0")) {
            const qsizetype Key = Dictionary.indexOf("/DescendantFonts");
            const qsizetype Open = Key < 0 ? -1 : Dictionary.indexOf('[', Key);
            if (Open < 0) {
                continue;
            }
            const QByteArray* Descendant = Body(_reference_at(Dictionary, _skip_white(Dictionary, Open + 1)).first);
            if (Descendant != nullptr) {
                // The name comes from the descendant's descriptor and not from its /BaseFont, so
                // it does not matter which of the two fonts the loop reaches first.
                Rename(Text, SubsetName(_dictionary_of(*Descendant)));
            }
        }
    }
}

// The file of Objects (numbered below NextNumber) after Header, with its cross reference
// table and trailer.
QByteArray _written(const QByteArray& Header, const std::vector<std::pair<int, QByteArray>>& Objects, int NextNumber,
                    int Info, int Root) {
    QByteArray Out = Header;
    // Indexed by object number, so each number in Objects must be below NextNumber. A value of -1
    // marks a number no object uses, which the table lists as free.
    std::vector<qsizetype> Offsets(static_cast<std::size_t>(NextNumber), -1);
    for (const auto& [Number, Body] : Objects) {
        // Taken before the object's first byte is added, and counted from the start of Header,
        // because offsets in a PDF count from the start of the file.
        Offsets[static_cast<std::size_t>(Number)] = Out.size();
        Out += QByteArray::number(Number);
        Out += " 0 obj";
        Out += Body;
    }
    const qsizetype XrefAt = Out.size();
    // Entry 0 is the head of the free list. Table entries are exactly 20 bytes long, including the
    // space before the newline, since readers may jump to an entry by its number.
    Out += "xref\n0 " + QByteArray::number(NextNumber) + "\n0000000000 65535 f \n";
    for (int Number = 1; Number < NextNumber; ++Number) {
        const qsizetype Offset = Offsets[static_cast<std::size_t>(Number)];
        Out += Offset < 0 ? QByteArray("0000000000 65535 f \n")
                          : QByteArray::number(Offset).rightJustified(10, '0') + " 00000 n \n";
    }
    Out += "trailer\n<<\n/Size " + QByteArray::number(NextNumber) + "\n";
    if (Info != 0) {
        Out += "/Info " + QByteArray::number(Info) + " 0 R\n";
    }
    Out += "/Root " + QByteArray::number(Root) + " 0 R\n>>\nstartxref\n" + QByteArray::number(XrefAt) + "\n%%EOF\n";
    return Out;
}

// A text string of the PDF: UTF-16 with its byte order mark, in hexadecimal.
QByteArray _text_string(const QString& Text) {
    // The length is given explicitly and the units go high byte first, as the mark announces: "A"
    // becomes <FEFF0041>. A character outside the basic plane is written as its two surrogates.
    QByteArray Units("\xFE\xFF", 2);
    for (const QChar Unit : Text) {
        Units += static_cast<char>(Unit.unicode() >> 8);
        Units += static_cast<char>(Unit.unicode() & 0xFF);
    }
    return '<' + Units.toHex().toUpper() + '>';
}

}  // namespace

int pdf_part_page_count(const QByteArray& Pdf) {
    // Reads the whole part, so a file that could not be joined throws here as well.
    return static_cast<int>(_read_part(Pdf).Kids.size());
}

// Page order follows the order of Parts. The first part supplies the header, catalog, information
// and page tree and keeps its object numbers and subset tags. A single part goes the same way,
// with just its fonts renamed and its table rewritten.
QByteArray join_pdf_parts(const QList<QByteArray>& Parts) {
    if (Parts.isEmpty()) {
        _refuse("no parts");
    }
    std::vector<PdfPart> Read;
    Read.reserve(Parts.size());
    // Collected from all parts before any new tag is chosen, so a new tag cannot equal one already
    // in use in the first part.
    QSet<QByteArray> Tags;
    for (const QByteArray& Pdf : Parts) {
        Read.push_back(_read_part(Pdf));
        for (const auto& [Number, Body] : Read.back().Objects) {
            if (const qsizetype At = _subset_tag_at(Body); At >= 0) {
                Tags.insert(Body.mid(At, TAG_LENGTH));
            }
        }
    }
    const PdfPart& First = Read.front();
    int NextNumber = 1;
    for (const auto& [Number, Body] : First.Objects) {
        NextNumber = std::max(NextNumber, Number + 1);
    }
    // Every later part numbered on after the ones before, without its own catalog,
    // information and page tree: its pages join the first part's tree.
    std::vector<std::vector<std::pair<int, QByteArray>>> Renumbered(Read.size());
    QList<int> Kids = First.Kids;
    int Serial = 0;
    for (std::size_t Index = 1; Index < Read.size(); ++Index) {
        const PdfPart& Part = Read[Index];
        QHash<int, int> NumberOf;
        for (const auto& [Number, Body] : Part.Objects) {
            // If the first part ends at object 40, the second part's kept objects start at 41. The
            // map must be complete before any text is rewritten, because an object may refer to
            // one that comes later in the file.
            if (Number != Part.Root && Number != Part.Info && Number != Part.Pages) {
                NumberOf.insert(Number, NextNumber++);
            }
        }
        const auto Renumber = [&](int Number) {
            // Pages name their tree as parent. Sending that number to the first part's tree
            // attaches them there, matching the entries added to its list of kids.
            if (Number == Part.Pages) {
                return First.Pages;
            }
            const auto Found = NumberOf.constFind(Number);
            // The dropped catalog and information objects are not in the map either, so a
            // reference to one of them stops the join instead of pointing at a wrong object.
            if (Found == NumberOf.cend()) {
                _refuse("a reference to an object the part does not hold");
            }
            return *Found;
        };
        for (const auto& [Number, Body] : Part.Objects) {
            if (!NumberOf.contains(Number)) {
                continue;
            }
            QByteArray Text = _renumbered(Body, Renumber);
            if (const qsizetype At = _subset_tag_at(Text); At >= 0) {
                QByteArray Tag;
                // Two parts can carry different glyphs of one face under the same tag. Serial runs
                // on across parts and taken tags are skipped, so each later subset gets its own.
                do {
                    Tag = _tag_of(++Serial);
                } while (Tags.contains(Tag));
                Tags.insert(Tag);
                Text.replace(At, TAG_LENGTH, Tag);
            }
            Renumbered[Index].emplace_back(NumberOf.value(Number), std::move(Text));
        }
        for (const int Kid : Part.Kids) {
            Kids.append(NumberOf.value(Kid));
        }
    }

    std::vector<std::pair<int, QByteArray>> Objects;
    for (const auto& [Number, Body] : First.Objects) {
        // The page tree is the one object of the first part that changes here, now that the kids
        // of all parts are known.
        Objects.emplace_back(Number, Number == First.Pages ? _with_kids(Body, Kids) : Body);
    }
    for (std::size_t Index = 1; Index < Renumbered.size(); ++Index) {
        for (auto& Object : Renumbered[Index]) {
            Objects.push_back(std::move(Object));
        }
    }
    // Has to come after the new tags are in the descriptors, as the fonts copy their names from
    // there.
    _name_fonts_by_their_subsets(Objects);

    return _written(First.Header, Objects, NextNumber, First.Info, First.Root);
}

QByteArray with_pdf_outline(const QByteArray& Pdf, const QList<PdfBookmark>& Marks) {
    PdfPart Part = _read_part(Pdf);
    QList<PdfBookmark> Kept;
    for (const PdfBookmark& Mark : Marks) {
        // Page is an index into Kids, counted from 0. Marks outside the document or with a blank
        // title are dropped before the parents are worked out, so no item hangs under a dropped
        // one.
        if (Mark.Page >= 0 && Mark.Page < Part.Kids.size() && !Mark.Title.trimmed().isEmpty()) {
            Kept.append(Mark);
        }
    }
    if (Kept.isEmpty()) {
        // With no mark left the input comes back byte for byte, though it has been read and may
        // have been refused.
        return Pdf;
    }
    int NextNumber = 1;
    for (const auto& [Number, Body] : Part.Objects) {
        NextNumber = std::max(NextNumber, Number + 1);
    }
    // Each mark's parent: the nearest mark before it of a lower level, else the outline.
    const int Root = NextNumber++;
    QList<int> NumberOf;
    QList<qsizetype> ParentOf;  // -1 for the outline itself
    QList<qsizetype> Above;     // the marks the next one may stand under, outermost first
    for (qsizetype Index = 0; Index < Kept.size(); ++Index) {
        NumberOf.append(NextNumber++);
        // Levels 1, 2, 3, 2, 1 give the parents -1, 0, 1, 0, -1. At the fourth mark, the marks of
        // level 3 and 2 leave the list and the first remains. A skipped level is fine: a 3 right
        // after a 1 stands directly under it.
        while (!Above.isEmpty() && Kept.at(Above.last()).Level >= Kept.at(Index).Level) {
            Above.removeLast();
        }
        ParentOf.append(Above.isEmpty() ? -1 : Above.last());
        Above.append(Index);
    }
    const auto children_of = [&](qsizetype Parent) {
        QList<qsizetype> Children;
        for (qsizetype Index = 0; Index < Kept.size(); ++Index) {
            if (ParentOf.at(Index) == Parent) {
                Children.append(Index);
            }
        }
        return Children;
    };
    // Every item open: a count of all the items under it.
    const auto descendants = [&](qsizetype Parent) {
        qsizetype Count = 0;
        // A parent always precedes its items, so the search starts after Parent, and climbing
        // lowers the index until it meets Parent or passes it. With levels 1, 2, 3, 2, 1 the first
        // mark counts 3.
        for (qsizetype Index = Parent + 1; Index < Kept.size(); ++Index) {
            qsizetype Up = ParentOf.at(Index);
            while (Up > Parent) {
                Up = ParentOf.at(Up);
            }
            Count += Up == Parent ? 1 : 0;
        }
        return Count;
    };
    const auto ref = [](int Number) { return QByteArray::number(Number) + " 0 R"; };
    const auto family = [&](qsizetype Parent) {
        const QList<qsizetype> Children = children_of(Parent);
        // An item without children gets none of the three keys. The outline itself has at least
        // one child, because the first kept mark has no parent.
        if (Children.isEmpty()) {
            return QByteArray();
        }
        return "/First " + ref(NumberOf.at(Children.first())) + "\n/Last " + ref(NumberOf.at(Children.last())) +
               "\n/Count " + QByteArray::number(Parent < 0 ? Kept.size() : descendants(Parent)) + "\n";
    };
    Part.Objects.emplace_back(Root, "\n<<\n/Type /Outlines\n" + family(-1) + ">>\nendobj\n");
    for (qsizetype Index = 0; Index < Kept.size(); ++Index) {
        const PdfBookmark& Mark = Kept.at(Index);
        const qsizetype Parent = ParentOf.at(Index);
        const QList<qsizetype> Siblings = children_of(Parent);
        // The position among marks of the same parent decides the links: the first has no /Prev
        // and the last no /Next.
        const qsizetype At = Siblings.indexOf(Index);
        QByteArray Body = "\n<<\n/Title " + _text_string(Mark.Title.trimmed()) + "\n/Parent " +
                          ref(Parent < 0 ? Root : NumberOf.at(Parent)) + "\n";
        if (At > 0) {
            Body += "/Prev " + ref(NumberOf.at(Siblings.at(At - 1))) + "\n";
        }
        if (At + 1 < Siblings.size()) {
            Body += "/Next " + ref(NumberOf.at(Siblings.at(At + 1))) + "\n";
        }
        Body += family(Index);
        // The nulls leave the reader's horizontal position and zoom as they are. TopPt is written
        // unconverted, so it must already be a height in the page's own PDF coordinates; 712
        // becomes "/XYZ null 712.0 null".
        Body += "/Dest [" + ref(Part.Kids.at(Mark.Page)) + " /XYZ null " + QByteArray::number(Mark.TopPt, 'f', 1) +
                " null]\n>>\nendobj\n";
        Part.Objects.emplace_back(NumberOf.at(Index), Body);
    }
    // The catalog names the outline and opens the reader's panel of bookmarks.
    QByteArray& Catalog = Part.Objects[Part.IndexOf.value(Part.Root)].second;
    // The catalog is fetched only after the last append, since a growing vector may move its
    // elements and leave an earlier reference dangling.
    const qsizetype Dictionary = Catalog.indexOf("<<");
    // A catalog that already has an outline is refused, as inserting a second /Outlines would
    // repeat the key in one dictionary.
    if (Dictionary < 0 || Catalog.contains("/Outlines")) {
        _refuse("a catalog of another shape");
    }
    Catalog.insert(Dictionary + 2, "\n/Outlines " + ref(Root) + "\n/PageMode /UseOutlines");
    return _written(Part.Header, Part.Objects, NextNumber, Part.Info, Part.Root);
}
