/*
 * Matches the headings of a proposal against section names and works from the result: it places
 * new sections, measures and orders existing ones, names the writer's own sections and judges
 * checklist points. Names meet through sets of keys, so a section can be found under more than one
 * wording. detect_sections reads the headings and builds a tree of status rows, two levels deep,
 * and most later functions take those rows together with the document. The rows hold character
 * positions, so they must come from the document as it stands now; an edit above a heading makes
 * its row stale. The checklist is judged in two steps: a snapshot that reads the document, then a
 * verdict that needs the snapshot alone.
 */
#include "services/document/proposal_sections.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <algorithm>
#include <climits>
#include <limits>

#include "models/proposal.h"
#include "services/document/body_typography.h"
#include "services/document/contents_page.h"
#include "services/document/proposal_text_format.h"
#include "services/document/question_boxes.h"
#include "utils/code_points.h"
#include "utils/heading_key.h"
#include "utils/length_units.h"
#include "utils/text_patterns.h"
#include "utils/text_utils.h"

namespace {

// Sets HasBodyContent on every row of flatten_sections(Sections).
void _apply_body_flags(const QTextDocument& Document, const QList<DocumentBlock>& Headings,
                       QList<SectionStatus>& Sections);

}  // namespace

// Two names are one section when they share at least one key. A name that yields no key matches
// nothing, not even itself, so callers that need such names compare the text as well. Sharing does
// not carry over: A may meet B and B meet C through different keys without A meeting C.
bool is_same_section(const QString& NameA, const QString& NameB) {
    const QSet<QString> KeysA = section_keys(NameA);
    const QSet<QString> KeysB = section_keys(NameB);
    return !KeysA.isEmpty() && !KeysB.isEmpty() && KeysA.intersects(KeysB);
}

namespace proposal_sections {

// The heading contributes a single normalised key and the section its whole set, so this test is
// narrower than is_same_section, which expands both sides.
bool _matches(const QString& HeadingText, const QString& SectionName) {
    const QString Key = normalize_heading_text(HeadingText);
    return !Key.isEmpty() && section_keys(SectionName).contains(Key);
}

// The result keeps the order of Headings, which _find_heading_block relies on when it takes the
// first one. A section name without keys finds nothing.
QList<DocumentBlock> _find_heading_blocks(const QList<DocumentBlock>& Headings, const QString& SectionName) {
    const QSet<QString> Keys = section_keys(SectionName);
    QList<DocumentBlock> Found;
    if (Keys.isEmpty()) {
        return Found;
    }
    for (const DocumentBlock& Heading : Headings) {
        // Same test as _matches, with the section's keys computed once.
        const QString Key = normalize_heading_text(Heading.Text);
        if (!Key.isEmpty() && Keys.contains(Key)) {
            Found.append(Heading);
        }
    }
    return Found;
}

std::optional<DocumentBlock> _find_heading_block(const QList<DocumentBlock>& Headings, const QString& SectionName) {
    const QList<DocumentBlock> Found = proposal_sections::_find_heading_blocks(Headings, SectionName);
    if (Found.isEmpty()) {
        return std::nullopt;
    }
    return Found.first();
}

}  // namespace proposal_sections

// ---------------------------------------------------------------------------------------

namespace {

// characterCount includes the separator that ends the last block, so one less is the last place a
// cursor can stand. An empty document counts 1 character and gives 0.
int last_position(const QTextDocument& Document) {
    return std::max(Document.characterCount() - 1, 0);
}

}  // namespace

namespace {

// The headings a section row can stand for: all but those the body numbers as a part of a
// section ("2.2 Approach"), which belong to the section above them, so that "2.2 Approach"
// and "3.2 Approach" are no Methodology section, and never two of them. A cover's lines
// are never such parts.
QList<DocumentBlock> section_headings(const QTextDocument& Document, const QList<DocumentBlock>& Headings) {
    // At least one dotted group is needed: "2.2 Approach", "2.2. Approach" and "1.2.3 Risks"
    // match, while "2 Approach" and "2. Approach" do not and stay candidates for a section. A year
    // such as "2024.1 Plan" fails too, because the first number may have two digits at most. The
    // Unicode option lets \d take the digits of other scripts.
    static const QRegularExpression PART_NUMBER(QStringLiteral("^\\s*\\d{1,2}(?:\\.\\d{1,2})+\\.?\\s+\\S"),
                                                QRegularExpression::UseUnicodePropertiesOption);
    const int Start = body_start_position(Document);
    QList<DocumentBlock> Kept;
    for (const DocumentBlock& Heading : Headings) {
        // Position is tested first, so a heading on the cover is kept whatever number it begins
        // with.
        if (Heading.StartPosition < Start || !PART_NUMBER.match(Heading.Text).hasMatch()) {
            Kept.append(Heading);
        }
    }
    return Kept;
}

}  // namespace

namespace {

// The headings by their normalised text, each heading normalised once: a section's headings
// are then looked up by its keys, not found by normalising every heading again.
class HeadingIndex {
public:
    // The index keeps a reference to Headings, so the list must outlive it and stay unchanged;
    // passing a temporary would leave the reference dangling. Positions in the list are filed in
    // rising order under each key, and headings that normalise to nothing are left out.
    explicit HeadingIndex(const QList<DocumentBlock>& Headings) : _headings(Headings) {
        for (qsizetype Index = 0; Index < Headings.size(); ++Index) {
            const QString Key = normalize_heading_text(Headings.at(Index).Text);
            if (!Key.isEmpty()) {
                _by_key[Key].append(Index);
            }
        }
    }

    // The headings whose text is one of the section's keys, in document order.
    QList<DocumentBlock> find(const QString& SectionName) const {
        QList<qsizetype> Indexes;
        for (const QString& Key : section_keys(SectionName)) {
            Indexes.append(_by_key.value(Key));
        }
        // The keys come from a hash set, in no fixed order, so the collected indexes are sorted
        // back into document order. A heading is filed under one key, so none can turn up twice.
        std::sort(Indexes.begin(), Indexes.end());
        QList<DocumentBlock> Found;
        Found.reserve(Indexes.size());
        for (const qsizetype Index : Indexes) {
            Found.append(_headings.at(Index));
        }
        return Found;
    }

private:
    const QList<DocumentBlock>& _headings;
    QHash<QString, QList<qsizetype>> _by_key;
};

// The keys of every standard section and sub-section, their other names included.
const QSet<QString>& standard_section_keys() {
    // Built on the first call and shared after that, since the definitions do not change while the
    // heading walk asks for this set again and again.
    static const QSet<QString> Keys = [] {
        QSet<QString> Found;
        for (const SectionDefinition& Definition : STANDARD_SECTIONS) {
            Found.unite(section_keys(Definition.Name));
            for (const QString& SubName : Definition.SubSections) {
                Found.unite(section_keys(SubName));
            }
        }
        return Found;
    }();
    return Keys;
}

// For each heading of the body (by its position), the key of the section heading it stands
// under: the nearest heading before it of a higher rank, when that heading names a standard
// section. A cover's lines stand under nothing.
using ParentKeys = QHash<int, QString>;

// Keeps a stack of open headings whose levels rise from bottom to top. Take "Budget" (level 1),
// "Approach" (2) and "Team" (1), with Budget a standard section: Approach finds Budget on top and
// records its key, then Team closes both and has no parent.
ParentKeys parent_section_keys(const QTextDocument& Document, const QList<DocumentBlock>& Headings) {
    const int Start = body_start_position(Document);
    ParentKeys Parents;
    QList<std::pair<int, QString>> Open;  // level, key: the headings the next one may stand under
    for (const DocumentBlock& Heading : Headings) {
        if (Heading.StartPosition < Start) {
            continue;
        }
        // A heading of the same level closes the one before it, so siblings do not become each
        // other's parent.
        while (!Open.isEmpty() && Open.last().first >= Heading.HeadingLevel) {
            Open.removeLast();
        }
        // The nearest open heading alone is asked. Below "Budget" (1) and a non-standard "Notes"
        // (2), a level 3 "Approach" gets no parent, although a standard section stands further up.
        if (!Open.isEmpty() && standard_section_keys().contains(Open.last().second)) {
            Parents.insert(Heading.StartPosition, Open.last().second);
        }
        Open.append({Heading.HeadingLevel, normalize_heading_text(Heading.Text)});
    }
    return Parents;
}

// A section's headings: those that stand under another section's heading ("Approach"
// under "Budget") are that section's parts, and count for this one only when it has no
// heading of its own elsewhere. A sub-section's own place is under its section.
QList<DocumentBlock> own_matches(const QList<DocumentBlock>& Matches, const QString& Name, const QString& Owner,
                                 const ParentKeys& Parents) {
    // The parents that do not disqualify a heading: the section's own names and, for a
    // sub-section, those of the section it belongs to.
    QSet<QString> Keys = section_keys(Name);
    if (!Owner.isEmpty()) {
        Keys.unite(section_keys(Owner));
    }
    QList<DocumentBlock> Own;
    for (const DocumentBlock& Heading : Matches) {
        const auto Parent = Parents.constFind(Heading.StartPosition);
        if (Parent == Parents.constEnd() || Keys.contains(*Parent)) {
            Own.append(Heading);
        }
    }
    // Falling back to all the matches means a section whose one heading stands under another
    // section still counts as present. The result is empty just when Matches is.
    return Own.isEmpty() ? Matches : Own;
}

SectionStatus _status_of(const HeadingIndex& Index, const QString& Name, const OriginHintMap& OriginHints,
                         const ParentKeys& Parents, const QString& Owner = QString(), bool IsCustom = false) {
    // Everything in the row follows from this filtered list: its first heading becomes the
    // section's heading, and its size becomes DuplicateCount. That count includes the first
    // heading, so 0 means absent, 1 a single heading and 2 or more a real duplicate.
    const QList<DocumentBlock> Matches = own_matches(Index.find(Name), Name, Owner, Parents);
    SectionStatus Row;
    Row.Name = Name;
    Row.IsPresent = !Matches.isEmpty();
    if (Row.IsPresent) {
        Row.HeadingBlock = Matches.first();
        // Hints are looked up by the exact name, not by keys. Origin is set for present rows
        // alone; an absent row keeps the default of its type.
        Row.Origin = OriginHints.value(Name, ORIGIN_AUTO);
    }
    Row.IsCustom = IsCustom;
    Row.DuplicateCount = static_cast<int>(Matches.size());
    return Row;
}

}  // namespace

QList<SectionStatus> detect_sections(const QTextDocument& Document, const QStringList& CustomSectionNames,
                                     const OriginHintMap& OriginHints) {
    // Both lists must stay named locals, because the two indexes below refer to them instead of
    // copying.
    const QList<DocumentBlock> Headings = extract_headings(Document);
    const QList<DocumentBlock> Sectional = section_headings(Document, Headings);
    const HeadingIndex EveryHeading(Headings);
    const HeadingIndex SectionalHeadings(Sectional);
    const ParentKeys Parents = parent_section_keys(Document, Headings);
    QList<SectionStatus> Sections;
    for (const SectionDefinition& Definition : STANDARD_SECTIONS) {
        // Section rows search the headings without part numbers, whereas sub-section rows search
        // all of them, as a numbered part like "2.2 Approach" is just what a sub-section's heading
        // may look like.
        SectionStatus Row = _status_of(SectionalHeadings, Definition.Name, OriginHints, Parents);
        for (const QString& SubName : Definition.SubSections) {
            // The section's name goes along as owner, so a heading standing under that section
            // counts as this sub-section's own.
            Row.SubSections.append(_status_of(EveryHeading, SubName, OriginHints, Parents, Definition.Name));
        }
        Sections.append(Row);
    }
    for (const QString& Name : CustomSectionNames) {
        // Custom rows follow the standard ones in the order given. They have no owner and no
        // sub-sections.
        Sections.append(_status_of(SectionalHeadings, Name, OriginHints, Parents, QString(), true));
    }
    // Comes last because the flags are worked out from the HeadingBlock that the rows above have
    // just received.
    _apply_body_flags(Document, Headings, Sections);
    return Sections;
}

namespace {

void _apply_body_flags(const QTextDocument& Document, const QList<DocumentBlock>& Headings,
                       QList<SectionStatus>& Sections) {
    // Every heading's start and level, in document order.
    QList<std::pair<int, int>> HeadingStarts;
    // The document's whole heading list is used, not just the matched ones, so a heading that no
    // row stands for still ends the body above it.
    for (const DocumentBlock& Heading : Headings) {
        HeadingStarts.append({Heading.StartPosition, Heading.HeadingLevel});
    }
    // The binary search further down needs this order.
    std::sort(HeadingStarts.begin(), HeadingStarts.end());
    const int DocumentEnd = Document.characterCount() - 1;
    // Whether the body under the heading that starts at Start (down to the next heading) holds
    // written text.
    const auto BodyHasText = [&](int Start, QList<std::pair<int, int>>::const_iterator Next) {
        const QTextBlock Block = Document.findBlock(Start);
        if (!Block.isValid()) {
            return false;
        }
        // A form's question answered by ticking its own box holds its answer in the heading.
        if (shows_ticked_box(Block.text())) {
            // Returned before the body is looked at, so such a heading counts as having content
            // even with nothing below it.
            return true;
        }
        // A block's length includes its closing separator: a heading at 10 with 7 characters has
        // length 8, and its body starts at 18. When the next heading also starts at 18 the range
        // is empty and holds no text.
        const int BodyStart = Block.position() + Block.length();
        const int NextHeadingStart = Next != HeadingStarts.cend() ? Next->first : DocumentEnd;
        return proposal_sections::_has_written_text(Document, BodyStart, NextHeadingStart);
    };

    const auto Flag = [&](SectionStatus& Row) {
        // A row without a heading, or whose position no longer falls in a block, keeps both flags
        // as they were.
        if (!Row.HeadingBlock || !Document.findBlock(Row.HeadingBlock->StartPosition).isValid()) {
            return;
        }
        const int Start = Row.HeadingBlock->StartPosition;
        // Pairing Start with INT_MAX places the search key after the heading's own entry whatever
        // its level, so Next is the first heading that begins further down.
        auto Next = std::upper_bound(HeadingStarts.cbegin(), HeadingStarts.cend(), std::pair{Start, INT_MAX});
        Row.HasBodyContent = BodyHasText(Start, Next);
        // The section runs on over its sub-headings, to the next heading of its level or above,
        // and holds text when its own body or a sub-heading's does.
        const int Level = std::max(Row.HeadingBlock->HeadingLevel, 1);
        // HasBodyContent speaks for the text directly below the heading, HasWrittenText for the
        // whole section. The second therefore starts from the first and can only be raised by the
        // sub-headings.
        Row.HasWrittenText = Row.HasBodyContent;
        // An example: a level 1 section with no text of its own, then an empty level 2 heading,
        // then a level 2 heading with text. The loop passes the first sub-heading and stops at the
        // second with true. A following level 1 heading would end it with false.
        for (; !Row.HasWrittenText && Next != HeadingStarts.cend() && Next->second > Level; ++Next) {
            Row.HasWrittenText = BodyHasText(Next->first, std::next(Next));
        }
    };
    for (SectionStatus& Row : Sections) {
        Flag(Row);
        // Sub-section rows are flagged on their own headings, whether or not the section's heading
        // was found.
        for (SectionStatus& Sub : Row.SubSections) {
            Flag(Sub);
        }
    }
}

}  // namespace

// Puts each section directly before its own sub-sections. The section's copy still carries its
// SubSections list, so walking both the flat list and that list would meet the sub-sections twice.
QList<SectionStatus> flatten_sections(const QList<SectionStatus>& Sections) {
    QList<SectionStatus> Flat;
    for (const SectionStatus& Row : Sections) {
        Flat.append(Row);
        Flat.append(Row.SubSections);
    }
    return Flat;
}

// Needs the exact name, including case; find_status_by_key below accepts any name that shares a
// key. Both return a copy of the first fitting row in flattened order.
std::optional<SectionStatus> find_status(const QList<SectionStatus>& Sections, const QString& SectionName) {
    for (const SectionStatus& Row : flatten_sections(Sections)) {
        if (Row.Name == SectionName) {
            return Row;
        }
    }
    return std::nullopt;
}

std::optional<SectionStatus> find_status_by_key(const QList<SectionStatus>& Sections, const QString& SectionName) {
    for (const SectionStatus& Row : flatten_sections(Sections)) {
        if (is_same_section(Row.Name, SectionName)) {
            return Row;
        }
    }
    return std::nullopt;
}

namespace proposal_sections {

namespace {

// The document's own characters in [Start, End) (already moved into the document), piece by
// piece: each block's part of the range, then the separator that ends it (a paragraph
// separator, or a table's frame mark), as a cursor's selection reads them but without a
// cursor, whose every move lays its block out. Visit returns false to stop. False, with
// nothing visited, where a selection would take in a whole table instead: the range starts
// or ends inside one.
template <typename Visit>
bool for_each_text_piece(const QTextDocument& Document, int Start, int End, const Visit& Each) {
    const QTextFrame* Root = Document.rootFrame();
    // The test looks at the two ends of the range alone. A table lying wholly between them does
    // not stop the walk, which then goes through the blocks of its cells too.
    if (Document.frameAt(Start) != Root || Document.frameAt(End) != Root) {
        return false;
    }
    for (QTextBlock Block = Document.findBlock(Start); Block.isValid() && Block.position() < End;
         Block = Block.next()) {
        const int BlockStart = Block.position();
        // Length counts the separator, so this is where it sits. Take a block at 10 holding
        // "Budget": its length is 7 and its separator is at 16. For a range from 12 to 40, From is
        // 2 and To is 6, so the visitor gets "dget" and then the separator.
        const int SeparatorAt = BlockStart + Block.length() - 1;
        // Kept in a local because the views handed to the visitor point into it.
        const QString Own = Block.text();
        const int From = std::max(Start - BlockStart, 0);
        const int To = std::min(End, SeparatorAt) - BlockStart;
        // An empty block passes no text, but its separator is still visited below, so blank lines
        // are not lost. A visitor that stops the walk still makes the function return true: the
        // range was readable.
        if (To > From && !Each(QStringView(Own).mid(From, To - From))) {
            return true;
        }
        if (SeparatorAt < End && SeparatorAt >= Start) {
            const QChar Separator = Document.characterAt(SeparatorAt);
            if (!Each(QStringView(&Separator, 1))) {
                return true;
            }
        }
    }
    return true;
}

// The range moved into the document; false for one that is empty there.
bool clamp_range(const QTextDocument& Document, int& Start, int& End) {
    // A reversed or empty range is turned down before clamping. A range lying wholly past the end
    // is caught by the last test, since both ends then become Last. Start and End may already be
    // changed when false is returned.
    if (End <= Start) {
        return false;
    }
    const int Last = last_position(Document);
    Start = std::clamp(Start, 0, Last);
    End = std::min(End, Last);
    return End > Start;
}

// The fallback for ranges that begin or end in a table. The positions must already be clamped to
// the document. Paragraph breaks come back as paragraph separators, not as newlines.
QString selected_text(const QTextDocument& Document, int Start, int End) {
    QTextCursor Cursor(Document.firstBlock());
    Cursor.setPosition(Start);
    Cursor.setPosition(End, QTextCursor::KeepAnchor);
    return Cursor.selectedText();
}

// Whether a line of the text between two headings counts as written (see _written_text):
// pictures, zero-width spaces (an empty answer slot holds one) and guide lines do not.
bool is_written_line(QString Line) {
    // Line is taken by value because the removals change it in place.
    Line.remove(QChar::ObjectReplacementCharacter);
    Line.remove(QChar(0x200B));
    const QString Trimmed = trim_unicode(Line);
    return !Trimmed.isEmpty() && !Trimmed.startsWith(TEMPLATE_GUIDE_PREFIX);
}

}  // namespace

// Trims the two ends and nothing else: guide lines, picture placeholders and inner paragraph
// separators remain. Pass the result through _written_text when just the writer's own text should
// count.
QString _text_between(const QTextDocument& Document, int StartPosition, int EndPosition) {
    int Start = StartPosition;
    int End = EndPosition;
    if (!clamp_range(Document, Start, End)) {
        return {};
    }
    QString Text;
    const bool IsWalked = for_each_text_piece(Document, Start, End, [&Text](QStringView Piece) {
        Text += Piece;
        return true;
    });
    return trim_unicode(IsWalked ? Text : selected_text(Document, Start, End));
}

// Answers whether any written line exists without collecting the section's text, so a long section
// is settled at its first written line.
bool _has_written_text(const QTextDocument& Document, int StartPosition, int EndPosition) {
    int Start = StartPosition;
    int End = EndPosition;
    if (!clamp_range(Document, Start, End)) {
        return false;
    }
    // Line by line, up to the first written one.
    bool IsWritten = false;
    // Carries the unfinished line from one piece to the next, since a block's text and the
    // separator that ends it arrive separately.
    QString Line;
    const auto Take = [&](QStringView Piece) {
        for (const QChar Character : Piece) {
            if (Character == QChar::ParagraphSeparator || Character == u'\n') {
                IsWritten = is_written_line(Line);
                Line.clear();
                if (IsWritten) {
                    // Stops the walk. IsWritten stays true and gives the result after it.
                    return false;
                }
            } else {
                Line += Character;
            }
        }
        return true;
    };
    if (!for_each_text_piece(Document, Start, End, Take)) {
        return !_written_text(trim_unicode(selected_text(Document, Start, End))).isEmpty();
    }
    // The last line may end with the range and not with a separator, in which case it is still
    // waiting in Line and has to be tested here.
    return IsWritten || is_written_line(Line);
}

QString _written_text(const QString& Text) {
    QString Plain = Text;
    Plain.remove(QChar::ObjectReplacementCharacter);
    // Document text separates paragraphs with its own character, so both kinds of break are
    // brought to a newline before splitting.
    Plain.replace(QChar::ParagraphSeparator, u'\n');
    QStringList Kept;
    for (const QString& Line : Plain.split(u'\n')) {
        // Rejected lines vanish with their line breaks: a guide line, an empty answer slot and
        // "Our team" come out as "Our team" alone.
        if (is_written_line(Line)) {
            Kept.append(Line);
        }
    }
    return trim_unicode(Kept.join(u'\n'));
}

}  // namespace proposal_sections

// ---------------------------------------------------------------------------------------

namespace {

// Standard section and sub-section names in canonical order; custom rows have no place.
QStringList flat_order(const QList<SectionStatus>& Sections) {
    QStringList Order;
    for (const SectionStatus& Row : Sections) {
        if (Row.IsCustom) {
            continue;
        }
        Order.append(Row.Name);
        for (const SectionStatus& Sub : Row.SubSections) {
            Order.append(Sub.Name);
        }
    }
    return Order;
}

}  // namespace

namespace proposal_sections {

int _position_before_block(const QTextDocument& Document, int BlockStartPosition) {
    // Gives the end of the preceding paragraph, just before its separator. With that paragraph at
    // 20 and length 6 the result is 25, while the heading itself starts at 26. Text inserted there
    // follows the paragraph and does not become part of the heading. The first block, or a
    // position outside the document, gives 0.
    const QTextBlock Block = Document.findBlock(BlockStartPosition);
    if (!Block.isValid() || !Block.previous().isValid()) {
        return 0;
    }
    const QTextBlock Previous = Block.previous();
    return Previous.position() + std::max(Previous.length() - 1, 0);
}

}  // namespace proposal_sections

int find_insertion_position(const QTextDocument& Document, const QString& SectionName,
                            const QList<SectionStatus>& Sections) {
    const QStringList Order = flat_order(Sections);
    const qsizetype Index = Order.indexOf(SectionName);
    // Custom names and unknown names have no place in the canonical order, so they go to the end
    // of the document.
    if (Index < 0) {
        return last_position(Document);
    }
    QHash<QString, SectionStatus> ByName;
    for (const SectionStatus& Row : flatten_sections(Sections)) {
        ByName.insert(Row.Name, Row);  // a later record of the same name wins
    }
    // Looks for the nearest later section that exists and stops in front of it. With A, B, C and D
    // in order and just A and D in the document, C goes before D's heading. Earlier sections are
    // not consulted, and with no later one present the new section goes to the end.
    for (qsizetype Candidate = Index + 1; Candidate < Order.size(); ++Candidate) {
        const auto Found = ByName.constFind(Order.at(Candidate));
        if (Found != ByName.cend() && Found->IsPresent && Found->HeadingBlock) {
            return proposal_sections::_position_before_block(Document, Found->HeadingBlock->StartPosition);
        }
    }
    return last_position(Document);
}

// Finds a place near the cursor that does not split what is there. The order of the tests matters:
// the cover comes first, then table and list, because a heading or blank paragraph inside one of
// those must not be treated as standing alone.
int insertion_position_at_cursor(const QTextDocument& Document, int CursorPosition, const QString& SectionName,
                                 const QList<SectionStatus>& Sections) {
    const int LastPosition = last_position(Document);
    const int Position = std::clamp(CursorPosition, 0, LastPosition);
    const int BodyStart = body_start_position(Document);
    if (Position < BodyStart) {
        // A cursor on the cover says nothing about where in the body the section belongs, so the
        // canonical order decides.
        return find_insertion_position(Document, SectionName, Sections);
    }
    const QTextBlock Block = Document.findBlock(Position);
    if (!Block.isValid()) {
        return LastPosition;
    }
    if (const QTextTable* Table = QTextCursor(Block).currentTable()) {
        // Moves out of the table to the position after it, limited to the end of the document.
        return std::min(Table->lastPosition() + 1, LastPosition);
    }
    if (const QTextList* List = Block.textList(); List != nullptr && List->count() > 0) {
        const QTextBlock LastItem = List->item(List->count() - 1);
        // The end of the last item, so that the new section does not cut the list in two.
        return std::min(LastItem.position() + std::max(LastItem.length() - 1, 0), LastPosition);
    }
    if (Block.blockFormat().headingLevel() != 0) {
        // A heading that opens the document (its title, say) has nothing above it that a
        // new section could follow: the section order decides, as on a cover.
        const int Before = proposal_sections::_position_before_block(Document, Block.position());
        // The comparison with BodyStart catches the first heading of the body: the paragraph
        // before it belongs to the cover, and a section inserted there would land on the cover.
        return Block.previous().isValid() && Before >= BodyStart
                   ? Before
                   : find_insertion_position(Document, SectionName, Sections);
    }
    // The start of a blank paragraph is returned, where text can be put into the empty line
    // itself. Any other paragraph gives its end, so its text stays in one piece.
    if (is_blank_text(Block.text())) {
        return Block.position();
    }
    return Block.position() + std::max(Block.length() - 1, 0);
}

// The section runs from its heading up to the next heading that a row stands for, sub-section rows
// included. A heading that no row matches stays inside the range. With the target at 100 and other
// rows at 40, 180 and 300 the result is 100 to 180; with no row after it, the end of the document.
std::optional<std::pair<int, int>> section_range(const QTextDocument& Document, const SectionStatus& Target,
                                                 const QList<SectionStatus>& AllSections) {
    if (!Target.IsPresent || !Target.HeadingBlock) {
        return std::nullopt;
    }
    const int Start = Target.HeadingBlock->StartPosition;
    std::optional<int> End;
    for (const SectionStatus& Row : flatten_sections(AllSections)) {
        // Strictly greater, so the target's own row, which is normally in the list as well, cannot
        // end its own range.
        if (Row.IsPresent && Row.HeadingBlock && Row.HeadingBlock->StartPosition > Start &&
            (!End || Row.HeadingBlock->StartPosition < *End)) {
            End = Row.HeadingBlock->StartPosition;
        }
    }
    return std::make_pair(Start, End.value_or(last_position(Document)));
}

// Looser than the HasWrittenText flag: it asks for any text that survives trimming, so a guide
// line counts as content here. The range also ends at the first sub-section row.
bool section_has_body_content(const QTextDocument& Document, const SectionStatus& Target,
                              const QList<SectionStatus>& AllSections) {
    const auto Range = section_range(Document, Target, AllSections);
    if (!Range) {
        return false;
    }
    const QTextBlock Heading = Document.findBlock(Range->first);
    const int BodyStart = Heading.position() + Heading.length();
    return !proposal_sections::_text_between(Document, BodyStart, Range->second).isEmpty();
}

// ---------------------------------------------------------------------------------------

namespace proposal_sections {

// A section is placed by the earliest heading among itself and its sub-sections. One whose own
// heading is missing still gets a place from a sub-section that is present, and nullopt means that
// none of them is.
std::optional<int> _panel_position(const SectionStatus& Section) {
    std::optional<int> Position;
    const auto Consider = [&Position](const SectionStatus& Row) {
        if (Row.IsPresent && Row.HeadingBlock && (!Position || Row.HeadingBlock->StartPosition < *Position)) {
            Position = Row.HeadingBlock->StartPosition;
        }
    };
    Consider(Section);
    for (const SectionStatus& Sub : Section.SubSections) {
        Consider(Sub);
    }
    return Position;
}

}  // namespace proposal_sections

QList<SectionStatus> order_for_panel(const QList<SectionStatus>& Sections) {
    // Indexes are sorted instead of the rows themselves. With positions 300, none and 50 the panel
    // shows the third section, then the first, then the second.
    QList<std::pair<int, qsizetype>> Placed;
    QList<SectionStatus> Absent;
    for (qsizetype Index = 0; Index < Sections.size(); ++Index) {
        if (const auto Position = proposal_sections::_panel_position(Sections.at(Index))) {
            Placed.append({*Position, Index});
        } else {
            Absent.append(Sections.at(Index));
        }
    }
    // Stable, because two rows can have the same heading, for instance when a custom name matches
    // a standard section; they then keep the order they came in.
    std::stable_sort(Placed.begin(), Placed.end(),
                     [](const auto& Left, const auto& Right) { return Left.first < Right.first; });
    QList<SectionStatus> Ordered;
    for (const auto& [Position, Index] : Placed) {
        Ordered.append(Sections.at(Index));
    }
    Ordered.append(Absent);
    return Ordered;
}

// Collects the writer's own sections: headings of the body's highest rank that match no known
// name. SkippedHeading is the position of a title heading to leave out, and -1 leaves out none,
// since no block starts there.
QStringList document_custom_names(const QTextDocument& Document, const QStringList& Existing, int SkippedHeading) {
    const int Start = body_start_position(Document);
    QList<DocumentBlock> Body;
    for (const DocumentBlock& Heading : extract_headings(Document)) {
        if (Heading.StartPosition >= Start && Heading.StartPosition != SkippedHeading && !is_blank_text(Heading.Text) &&
            !is_contents_heading_text(Heading.Text)) {
            Body.append(Heading);
        }
    }
    // Without this the search for the smallest level would dereference the end of an empty list.
    if (Body.isEmpty()) {
        return {};
    }
    // The rank is taken from what the filter left. With a level 1 title skipped and headings of
    // levels 2, 2 and 3 remaining, level 2 is the top, so sections below a title are still found.
    const int TopLevel = std::min_element(Body.cbegin(), Body.cend(), [](const auto& Left, const auto& Right) {
                             return Left.HeadingLevel < Right.HeadingLevel;
                         })->HeadingLevel;
    QStringList Known;
    for (const SectionDefinition& Definition : STANDARD_SECTIONS) {
        Known.append(Definition.Name);
    }
    for (const SectionDefinition& Definition : STANDARD_SECTIONS) {
        Known.append(Definition.SubSections);
    }
    Known.append(Existing);

    // Two names are the same section when their keys meet: a name is checked against the
    // keys of every name before it at once.
    QSet<QString> KnownKeys;
    for (const QString& Name : Known) {
        KnownKeys.unite(section_keys(Name));
    }
    QStringList Taken;
    for (const DocumentBlock& Heading : Body) {
        if (Heading.HeadingLevel != TopLevel) {
            continue;
        }
        // A copy, because the replacement edits the string in place.
        QString Text = Heading.Text;
        const QString Name = collapse_whitespace(Text.replace(ZERO_WIDTH, u' '));
        const QSet<QString> Keys = section_keys(Name);
        // Unlike merge_custom_names, this drops a heading without keys: there would be no way to
        // find it again by name.
        if (Keys.isEmpty() || Keys.intersects(KnownKeys)) {
            continue;
        }
        // Adding the keys at once means that a second heading for the same section is not taken
        // again.
        KnownKeys.unite(Keys);
        Taken.append(Name);
    }
    return Taken;
}

namespace {

// Heading text compared the way a reader would: spacing collapsed, case ignored.
QString comparable(const QString& Text) {
    return Text.simplified().toCaseFolded();
}

}  // namespace

// Returns the position of the heading that repeats the proposal's title at the head of the body,
// or -1. The search ends at the first block with text, so a section further down that happens to
// carry the title's words is not mistaken for it.
int title_heading_position(const QTextDocument& Document, const QString& Title, int BodyStart) {
    const QString Wanted = comparable(Title);
    if (Wanted.isEmpty()) {
        return -1;
    }
    for (QTextBlock Block = Document.findBlock(BodyStart); Block.isValid(); Block = Block.next()) {
        if (Block.text().trimmed().isEmpty()) {
            continue;
        }
        // Only the first written block of the body can be the title, and only a heading.
        const bool IsTitle = Block.blockFormat().headingLevel() > 0 && comparable(Block.text()) == Wanted;
        return IsTitle ? Block.position() : -1;
    }
    return -1;
}

// Compares the text itself, not the section keys, so a custom section that merely shares a key
// with the title is kept. An empty title text removes nothing.
QStringList custom_names_without_title(const QStringList& CustomNames, const QString& TitleHeadingText) {
    const QString Title = comparable(TitleHeadingText);
    if (Title.isEmpty()) {
        return CustomNames;
    }
    QStringList Names;
    for (const QString& Name : CustomNames) {
        if (comparable(Name) != Title) {
            Names.append(Name);
        }
    }
    return Names;
}

// The steps build on each other: the body start locates the title heading, that heading is skipped
// while custom names are collected, and the names without the title go into detection.
OpenedSections find_opened_sections(const QTextDocument& Document, const QString& Title,
                                    const QStringList& CustomNames) {
    OpenedSections Found;
    Found.Title = Title;
    Found.StartNames = CustomNames;
    // Revision and character count record the state of the document that the result describes, as
    // the positions in Sections hold for that state.
    Found.Revision = Document.revision();
    Found.CharacterCount = Document.characterCount();
    Found.BodyStart = body_start_position(Document);
    const int TitleHeading = title_heading_position(Document, Title, Found.BodyStart);
    const QStringList Added = document_custom_names(Document, CustomNames, TitleHeading);
    Found.CustomNames = Added.isEmpty() ? CustomNames : merge_custom_names(CustomNames, Added);
    // CustomNames keeps the full list, while DetectedNames is what the rows were built from. They
    // differ when the list holds a name equal to the title heading. Without a title heading the
    // empty text leaves the names unchanged.
    Found.DetectedNames = custom_names_without_title(
        Found.CustomNames, TitleHeading < 0 ? QString() : Document.findBlock(TitleHeading).text().simplified());
    Found.Sections = detect_sections(Document, Found.DetectedNames);
    return Found;
}

// Returns the present and the total number of standard sections, in that order. Sub-sections and
// custom sections do not count, so a section found just through a sub-section is still missing
// here.
std::pair<int, int> completion_stats(const QList<SectionStatus>& Sections) {
    int Present = 0;
    int Standard = 0;
    for (const SectionStatus& Row : Sections) {
        if (Row.IsCustom) {
            continue;
        }
        ++Standard;
        Present += Row.IsPresent ? 1 : 0;
    }
    return {Present, Standard};
}

// ---------------------------------------------------------------------------------------

namespace {

// Looked up with lower-cased words, so entries must be in lower case.
const QSet<QString> STOPWORDS = {"a",      "an",   "and", "are",  "as",  "at",   "be",  "by",
                                 "for",    "in",   "is",  "must", "not", "of",   "on",  "or",
                                 "should", "that", "the", "this", "to",  "will", "with"};

}  // namespace

// Repeated words stay in the list, so a word that a point uses twice weighs twice when
// is_met_by_words counts.
QStringList significant_words(const QString& Text) {
    // A word is a run of letters of any script with their marks ("पंजीकरण", "التسجيل").
    static const QRegularExpression Letters = text_pattern(u"\\p{L}[\\p{L}\\p{M}]*");
    QStringList Words;
    auto Matches = Letters.globalMatch(Text.toLower());
    while (Matches.hasNext()) {
        const QString Word = Matches.next().captured(0);
        // Combining marks belong to the word but are not counted as letters. More than two letters
        // are needed: "EU" is dropped and "team" kept. A letter stored as a surrogate pair counts
        // as two.
        const auto LetterCount = std::count_if(Word.cbegin(), Word.cend(), [](QChar Character) {
            return Character.isLetter() || Character.isSurrogate();
        });
        if (LetterCount > 2 && !STOPWORDS.contains(Word)) {
            Words.append(Word);
        }
    }
    return Words;
}

namespace {

// The units a call states a length in, in every language the regions write.
const QString LENGTH_UNITS = QStringLiteral("(") + length_unit_alternatives() + QStringLiteral(")\\b");
// The parentheses here and in the units are capture groups that section_limit_of reads by number;
// another group in these parts would shift its numbers. This string must also stay above
// UNIT_FIRST, which is built from it during start-up.
const QString LENGTH_FIGURE = QStringLiteral("(") + QString::fromUtf16(LENGTH_FIGURE_PATTERN) + u')';
// Swahili names the unit before its figure: "kurasa 2", "maneno 500".
const QString UNIT_FIRST = QStringLiteral("(?:(ukurasa|kurasa|maneno|herufi)\\s+") + LENGTH_FIGURE + u')';

// Finds a length anywhere in the text. In the form with the unit first, the closing lookahead
// keeps the figure from being cut short, so "kurasa 20" cannot pass as 2.
const QRegularExpression& length_pattern() {
    static const QRegularExpression Pattern =
        text_pattern(QStringLiteral("\\b(?:") + LENGTH_FIGURE + QStringLiteral("\\s*") + LENGTH_UNITS + u'|' +
                         UNIT_FIRST + QStringLiteral("(?!\\d))"),
                     QRegularExpression::CaseInsensitiveOption);
    return Pattern;
}

// The value of a figure in the digits of any script, its group separators left out.
std::optional<int> figure_of(QStringView Figure) {
    // Builds the number digit by digit: "4,000" goes through 4, 40, 400 and 4000, with the comma
    // skipped. The limit is tested after each digit, which stops the 64-bit value long before it
    // could overflow. Text without digits, or a figure too large for int, gives nullopt.
    qint64 Value = 0;
    bool HasDigit = false;
    for (const QChar Character : Figure) {
        if (Character.isDigit()) {
            Value = Value * 10 + Character.digitValue();
            HasDigit = true;
            if (Value > std::numeric_limits<int>::max()) {
                return std::nullopt;
            }
        }
    }
    return HasDigit ? std::optional<int>(int(Value)) : std::nullopt;
}

// The measure a unit of the call names.
SectionLimit::Unit measure_of(const QString& Unit) {
    // Both patterns are anchored, so the whole unit must match. Any unit that is neither words nor
    // characters is taken as pages.
    static const QRegularExpression WORDS =
        text_pattern(QStringLiteral("^(?:%1)$").arg(QString::fromUtf16(LENGTH_WORD_UNITS)),
                     QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression CHARACTERS =
        text_pattern(QStringLiteral("^(?:%1)$").arg(QString::fromUtf16(LENGTH_CHARACTER_UNITS)),
                     QRegularExpression::CaseInsensitiveOption);
    return WORDS.match(Unit).hasMatch()        ? SectionLimit::Words
           : CHARACTERS.match(Unit).hasMatch() ? SectionLimit::Characters
                                               : SectionLimit::Pages;
}

// Works on a copy and replaces these three keys; whatever else the entry holds is passed on
// unchanged.
QVariantMap judged(const QVariantMap& Entry, bool IsMet, const QString& Note, bool IsToCheck = false) {
    QVariantMap Result = Entry;
    Result.insert(QStringLiteral("IsMet"), IsMet);
    Result.insert(QStringLiteral("IsToCheck"), IsToCheck);
    Result.insert(QStringLiteral("Note"), Note);
    return Result;
}

// A point left to the writer is stored as not met as well, so a reader of IsMet must look at
// IsToCheck to tell it from a failed one.
QVariantMap to_check(const QVariantMap& Entry, const QString& Why) {
    return judged(Entry, false, QStringLiteral("To check: ") + Why, true);
}

const QString NO_SECTION_NAMED = QStringLiteral("no section is named, so count this yourself.");

// A figure as the checklist writes it: "4,000".
QString grouped(int Number) {
    // The locale is fixed, so the notes look the same whatever the system's settings are.
    return QLocale(QLocale::English).toString(Number);
}

QString unit_word(SectionLimit::Unit Measure, int Count) {
    const QString Word = Measure == SectionLimit::Words        ? QStringLiteral("word")
                         : Measure == SectionLimit::Characters ? QStringLiteral("character")
                                                               : QStringLiteral("page");
    return Count == 1 ? Word : Word + u's';
}

// The "met/not met" of a counted section: within the limit or over it.
QVariantMap judged_count(const QVariantMap& Entry, const SectionLimit& Limit, int Count, bool IsAtLeast = false) {
    // Reaching the limit exactly is within it. With a limit of 500 words, 480 gives "480 of 500
    // words." and 1200 gives a note that starts with "1,200 words" and says the call allows 500.
    // IsAtLeast affects the second note alone, for page counts known just as a lower bound.
    if (Count <= Limit.Limit) {
        return judged(Entry, true,
                      QStringLiteral("%1 of %2 %3.")
                          .arg(grouped(Count), grouped(Limit.Limit), unit_word(Limit.Measure, Limit.Limit)));
    }
    return judged(Entry, false,
                  QStringLiteral("%1%2 %3 \u2014 the call allows %4.")
                      .arg(IsAtLeast ? QStringLiteral("At least ") : QString(), grouped(Count),
                           unit_word(Limit.Measure, Count), grouped(Limit.Limit)));
}

// The heading of the section a point names, and the position where its section ends (the
// next heading of its level or above, or the document's end).
struct FoundSection {
    DocumentBlock Heading;
    int End = 0;
    // Tells judged_section that no heading follows, so the last page has to come from the page
    // count.
    bool EndsAtDocumentEnd = false;
};

// Takes the first heading that fits; later ones of the same name are not looked at. Unlike
// section_range, the end depends on heading levels and not on status rows, so sub-headings stay
// inside the section and their text counts towards its limit.
std::optional<FoundSection> find_named_section(const QTextDocument& Document, const QList<DocumentBlock>& Headings,
                                               const QString& Name) {
    // The plain text comparison lets a name that yields no keys still find its heading.
    const QString Wanted = collapse_whitespace(Name).toCaseFolded();
    for (qsizetype Index = 0; Index < Headings.size(); ++Index) {
        const DocumentBlock& Heading = Headings.at(Index);
        if (!is_same_section(Heading.Text, Name) && !is_same_section(Name, Heading.Text) &&
            collapse_whitespace(Heading.Text).toCaseFolded() != Wanted) {
            continue;
        }
        // Begins as a section that runs to the end of the document and is shortened when a heading
        // of its level or above follows.
        FoundSection Found{Heading, Document.characterCount() - 1, true};
        for (qsizetype Next = Index + 1; Next < Headings.size(); ++Next) {
            if (Headings.at(Next).HeadingLevel <= Heading.HeadingLevel) {
                Found.End = Headings.at(Next).StartPosition;
                Found.EndsAtDocumentEnd = false;
                break;
            }
        }
        return Found;
    }
    return std::nullopt;
}

QVariantMap judged_section(const QTextDocument& Document, const QList<DocumentBlock>& Headings,
                           const QVariantMap& Entry, const SectionLimit& Limit, const PageCounts& Pages) {
    const std::optional<FoundSection> Found = find_named_section(Document, Headings, Limit.SectionName);
    if (!Found) {
        return judged(Entry, false,
                      QStringLiteral("No \u201c%1\u201d heading in the proposal yet.").arg(Limit.SectionName));
    }
    const QTextBlock HeadingBlock = Document.findBlock(Found->Heading.StartPosition);
    const int BodyStart = HeadingBlock.position() + HeadingBlock.length();
    // Guide lines and pictures are filtered out before counting, and the section's own heading
    // lies before BodyStart, so none of them uses up the limit. The max keeps the range from being
    // reversed.
    const QString Written = proposal_sections::_written_text(
        proposal_sections::_text_between(Document, BodyStart, std::max(BodyStart, Found->End)));
    if (Written.isEmpty()) {
        return judged(Entry, false, QStringLiteral("The section has nothing written yet."));
    }
    if (Limit.Measure == SectionLimit::Words) {
        return judged_count(Entry, Limit, static_cast<int>(split_whitespace(Written).size()));
    }
    if (Limit.Measure == SectionLimit::Characters) {
        // Line breaks are not counted. Code points are used so that a character stored as a
        // surrogate pair counts once.
        return judged_count(Entry, Limit, static_cast<int>(code_point_count(QString(Written).remove(u'\n'))));
    }
    // PageOf is a callable that may be unset; without it there is no page to ask for.
    if (!Pages.PageOf) {
        return to_check(Entry, QStringLiteral("the pages are counted once the page view has laid them out."));
    }
    // The sheet a block starts on is known, not the one it ends on: the section ends on
    // the sheet its next heading starts on, or on the one before.
    const int First = Pages.PageOf(HeadingBlock);
    // One position before the next heading is the separator that ends the section's last block.
    const QTextBlock LastBlock = Document.findBlock(std::max(BodyStart, Found->End - 1));
    const int LastStart = Pages.PageOf(LastBlock);
    const int NextStart = Found->EndsAtDocumentEnd ? Pages.PageCount : Pages.PageOf(Document.findBlock(Found->End));
    // A page number of 0 or less is treated as not known yet.
    if (First <= 0 || LastStart <= 0 || NextStart <= 0) {
        return to_check(Entry, QStringLiteral("the pages are counted once the page view has laid them out."));
    }
    // An example: the heading is on page 3, the last block starts on 4 and the next heading on 5.
    // Least is max(4, 4) - 3 + 1 = 2 and Most is 5 - 3 + 1 = 3. A limit of 3 is met, a limit of 1
    // is exceeded by at least 2 pages, and a limit of 2 is left to the writer because the section
    // may or may not reach page 5.
    const int Least = std::max(LastStart, Found->EndsAtDocumentEnd ? NextStart : NextStart - 1) - First + 1;
    const int Most = NextStart - First + 1;
    if (Most <= Limit.Limit) {
        return judged_count(Entry, Limit, Least == Most ? Most : Least);
    }
    if (Least > Limit.Limit) {
        return judged_count(Entry, Limit, Least, Least != Most);
    }
    return to_check(Entry, QStringLiteral("the section ends where a page begins; count its pages in the page view."));
}

// Whether most of the point's significant words occur in the lower-cased text.
bool is_met_by_words(const QString& Lower, const QStringList& Words) {
    // Words are looked for as parts of the text, so "plan" is also found inside "planning". Of
    // five words three suffice (15 >= 15); of four, two do not (10 < 12). An empty list is not
    // met.
    const auto Found =
        std::count_if(Words.cbegin(), Words.cend(), [&Lower](const QString& Word) { return Lower.contains(Word); });
    // Found / total >= 0.6, in whole numbers so that 3 of 5 is exactly the threshold.
    return !Words.isEmpty() && Found * 5 >= Words.size() * 3;
}

// A point with words to look for is judged by them; one with none (a figure, a mark) is
// the writer's to check, never met.
QVariantMap judged_by_words(const QString& Lower, const QVariantMap& Entry) {
    const QString Text = Entry.value(QStringLiteral("Text")).toString();
    const QStringList Words = significant_words(Text);
    if (Words.isEmpty() && !trim_unicode(Text).isEmpty()) {
        return to_check(Entry, QStringLiteral("this point has no words to look for in the proposal."));
    }
    QVariantMap Result = Entry;
    // Sets IsMet alone, so a Note or IsToCheck already in the entry stays. A point with blank text
    // also ends here, as not met.
    Result.insert(QStringLiteral("IsMet"), is_met_by_words(Lower, Words));
    return Result;
}

}  // namespace

std::optional<SectionLimit> section_limit_of(const QString& PointText) {
    // Reads a name of 2 to 60 characters, a separator, an optional "at most" phrase and a length:
    // "Methodology: max 500 words" gives Methodology, 500 and words. A hyphen separates just with
    // spaces around it, so "Work-plan: 2 pages" keeps its full name. The pattern is tied to the
    // start of the text but not to its end, so more may follow the length.
    static const QRegularExpression Pattern = text_pattern(
        QStringLiteral(
            "^\\s*([^\\n:()|\u2013\u2014]{2,60}?)\\s*(?::|\\||\\(|\\s[-\u2013\u2014]\\s)\\s*(?:(?:max(?:imum)?|"
            "up\\s+to|no\\s+more\\s+than|not\\s+(?:to\\s+)?exceed(?:ing)?|at\\s+most|limit(?:ed)?\\s+(?:of|to)|"
            "(?:no\\s+)?m\u00e1x(?:imo)?|hasta|at\u00e9|massimo|non\\s+pi\u00f9\\s+di|fino\\s+a|h\u00f6chstens|"
            "maximal|nicht\\s+mehr\\s+als|maximaal|ten\\s+hoogste|niet\\s+meer\\s+dan|maksimal|maksimum|"
            "paling\\s+banyak|tidak\\s+lebih\\s+dari|upeo\\s+wa|isizidi|\u0905\u0927\u093f\u0915\u0924\u092e|"
            "(?:\u0628)?\u062d\u062f\\s+\u0623\u0642\u0635\u0649|\u0644\u0627\\s+\u062a\u062a\u062c\u0627"
            "\u0648\u0632)\\.?:?\\s*(?:of\\s+|de\\s+|di\\s+)?)?(?:") +
            LENGTH_FIGURE + QStringLiteral("\\s*") + LENGTH_UNITS + u'|' + UNIT_FIRST + u')',
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch Match = Pattern.match(PointText);
    if (!Match.hasMatch()) {
        return std::nullopt;
    }
    const QString Name = trim_unicode(Match.captured(1));
    // Group 2 takes no part when the unit stands before its figure. The unit is then in group 4
    // and the figure in group 5, instead of 3 and 2.
    const bool IsUnitFirst = Match.capturedStart(2) < 0;
    const std::optional<int> Limit = figure_of(Match.capturedView(IsUnitFirst ? 5 : 2));
    // More than six words in front of the separator read as a sentence, not as a section's name. A
    // limit of zero, or one that does not fit an int, is refused as well.
    if (Name.isEmpty() || split_whitespace(Name).size() > 6 || !Limit || *Limit <= 0) {
        return std::nullopt;
    }
    return SectionLimit{Name, *Limit, measure_of(Match.captured(IsUnitFirst ? 4 : 3))};
}

// Accepts a length without a section, such as "The proposal has at most 10 pages", which
// section_limit_of turns down.
bool states_a_length(const QString& PointText) {
    return length_pattern().match(PointText).hasMatch();
}

// Has plain text and no headings, so it cannot measure a section: points that state a length are
// left to check, and the rest are judged by their words. Results keep the order and number of the
// checklist.
QList<QVariantMap> compute_requirement_compliance(const QString& DocumentPlainText,
                                                  const QList<QVariantMap>& Checklist) {
    const QString Lower = DocumentPlainText.toLower();
    QList<QVariantMap> Results;
    Results.reserve(Checklist.size());
    for (const QVariantMap& Entry : Checklist) {
        const QString Text = Entry.value(QStringLiteral("Text")).toString();
        if (states_a_length(Text)) {
            Results.append(to_check(Entry, section_limit_of(Text)
                                               ? QStringLiteral("the section's length is counted in the open proposal.")
                                               : NO_SECTION_NAMED));
            continue;
        }
        Results.append(judged_by_words(Lower, Entry));
    }
    return Results;
}

QList<QVariantMap> compute_requirement_compliance(const QTextDocument& Document, const QList<QVariantMap>& Checklist,
                                                  const PageCounts& Pages) {
    // Takes both steps at once, for callers that can wait for the verdict.
    return judge_requirements(take_requirement_snapshot(Document, Checklist, Pages));
}

namespace {

// The headings among the root frame's blocks (the ones extract_headings finds), with their
// text, level and position only: no runs, no tables read.
QList<DocumentBlock> root_headings(const QTextDocument& Document) {
    // A lighter reading for find_named_section, which needs no more than these fields. Headings
    // inside tables or other frames are skipped, as in the full walk.
    QList<DocumentBlock> Headings;
    for (auto It = Document.rootFrame()->begin(); !It.atEnd(); ++It) {
        if (It.currentFrame() != nullptr) {
            continue;
        }
        const QTextBlock Block = It.currentBlock();
        const int Level = Block.isValid() ? Block.blockFormat().headingLevel() : 0;
        if (Level == 0 || is_blank_text(Block.text())) {
            continue;
        }
        DocumentBlock Heading;
        Heading.Kind = QStringLiteral("heading");
        Heading.HeadingLevel = Level;
        Heading.Text = Block.text();
        Heading.StartPosition = Block.position();
        Headings.append(Heading);
    }
    return Headings;
}

}  // namespace

// Everything that needs the document happens here: its plain text is copied and the points that
// limit a named section are judged. What is left for judge_requirements works on copies, so the
// document may change in between.
RequirementSnapshot take_requirement_snapshot(const QTextDocument& Document, const QList<QVariantMap>& Checklist,
                                              const PageCounts& Pages) {
    RequirementSnapshot Snapshot{Document.toPlainText(), Checklist, {}};
    std::optional<QList<DocumentBlock>> Headings;
    for (qsizetype Index = 0; Index < Checklist.size(); ++Index) {
        const QVariantMap& Entry = Checklist.at(Index);
        if (const std::optional<SectionLimit> Limit =
                section_limit_of(Entry.value(QStringLiteral("Text")).toString())) {
            // The headings are read when the first such point turns up and then reused; a
            // checklist without one costs no walk.
            if (!Headings) {
                Headings = root_headings(Document);
            }
            // Keyed by the point's place in the checklist, so the snapshot's checklist must keep
            // its order until it is judged.
            Snapshot.JudgedBySection.insert(Index, judged_section(Document, *Headings, Entry, *Limit, Pages));
        }
    }
    return Snapshot;
}

QList<QVariantMap> judge_requirements(const RequirementSnapshot& Snapshot) {
    const QString Lower = Snapshot.PlainText.toLower();
    QList<QVariantMap> Results;
    Results.reserve(Snapshot.Checklist.size());
    for (qsizetype Index = 0; Index < Snapshot.Checklist.size(); ++Index) {
        const QVariantMap& Entry = Snapshot.Checklist.at(Index);
        // The section's verdict has to be looked up first. Such a point normally states a length
        // too, and the next branch would wrongly report that no section is named.
        if (const auto Judged = Snapshot.JudgedBySection.constFind(Index); Judged != Snapshot.JudgedBySection.cend()) {
            Results.append(*Judged);
        } else if (states_a_length(Entry.value(QStringLiteral("Text")).toString())) {
            Results.append(to_check(Entry, NO_SECTION_NAMED));
        } else {
            Results.append(judged_by_words(Lower, Entry));
        }
    }
    return Results;
}

QString build_toc_html(const QTextDocument& Document) {
    const QList<DocumentBlock> Headings = extract_headings(Document);
    if (Headings.isEmpty()) {
        return QStringLiteral("<p><i>No headings yet.</i></p>");
    }
    QStringList Lines{QStringLiteral("<h2>Table of Contents</h2>")};
    for (const DocumentBlock& Heading : Headings) {
        if (is_contents_heading_text(Heading.Text)) {
            continue;
        }
        // Each level below the first adds 20 pixels: level 1 has 0, level 2 has 20 and level 3 has
        // 40.
        const int Indent = std::max(Heading.HeadingLevel - 1, 0) * 20;
        // Escaped because a heading may contain characters such as "<" or "&" that would otherwise
        // be read as markup.
        Lines.append(QStringLiteral("<p style=\"margin-left:%1px;\">%2</p>")
                         .arg(QString::number(Indent), Heading.Text.toHtmlEscaped()));
    }
    return Lines.join(u'\n');
}

// Existing is taken over as it is, even if two of its own names share a key. Added names are held
// against all the names before them.
QStringList merge_custom_names(const QStringList& Existing, const QStringList& Added) {
    QStringList Merged = Existing;
    QSet<QString> ListedKeys;
    for (const QString& Name : Existing) {
        ListedKeys.unite(section_keys(Name));
    }
    for (const QString& Name : Added) {
        const QSet<QString> Keys = section_keys(Name);
        // A name without keys is the same section as no other, so it is always added.
        if (Keys.isEmpty() || !Keys.intersects(ListedKeys)) {
            Merged.append(Name);
            // Done inside the loop so that two added names for the same section yield one entry,
            // the first.
            ListedKeys.unite(Keys);
        }
    }
    return Merged;
}
