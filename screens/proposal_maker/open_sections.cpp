// The open proposal's sections, found once per change of its text and kept between changes.
#include "screens/proposal_maker/open_sections.h"

#include <QSet>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <algorithm>
#include <exception>
#include <functional>

#include "platform/crash_logger.h"
#include "services/document/body_typography.h"
#include "services/document/document_anchors.h"
#include "services/document/proposal_document.h"
#include "services/document/question_boxes.h"
#include "services/document/section_move.h"
#include "utils/text_utils.h"

QList<std::pair<int, QString>> present_headings(const QList<SectionStatus>& Sections) {
    QList<std::pair<int, QString>> Headings;
    for (const SectionStatus& Each : flatten_sections(Sections)) {
        if (Each.IsPresent && Each.HeadingBlock) {
            Headings.append({Each.HeadingBlock->StartPosition, Each.Name});
        }
    }
    std::stable_sort(Headings.begin(), Headings.end(),
                     [](const auto& Left, const auto& Right) { return Left.first < Right.first; });
    return Headings;
}

namespace {

// Every row and sub-row, for changing them in place.
template <typename Visit>
void for_each_row(QList<SectionStatus>& Sections, const Visit& Each) {
    for (SectionStatus& Row : Sections) {
        Each(Row);
        for (SectionStatus& Sub : Row.SubSections) {
            Each(Sub);
        }
    }
}

// A block whose change can change the section list: one with a heading level (a heading,
// or an empty heading that typing makes one), or one that breaks the page.
bool shapes_sections(const QTextBlock& Block) {
    const QTextBlockFormat Format = Block.blockFormat();
    return Format.headingLevel() != 0 || Format.pageBreakPolicy() != QTextFormat::PageBreak_Auto;
}

// A heading as the section detection counts it: written, with a level, in the body's own
// flow (not in a table).
bool is_detected_heading(const QTextDocument& Document, const QTextBlock& Block) {
    return Block.blockFormat().headingLevel() != 0 && !is_blank_text(Block.text()) &&
           Document.frameAt(Block.position()) == Document.rootFrame();
}

}  // namespace

int OpenSections::_title_heading_position() const {
    const std::optional<Proposal>& Record = _source.Record();
    return Record ? title_heading_position(_source.Text(), Record->Title, body_start()) : -1;
}

int OpenSections::body_start() const {
    // The cover and Contents are walked for the body start once, not by each reader of the
    // list, and not again after a change that cannot move it.
    if (!_kept_body_start) {
        _keep_body_start(body_start_position(_source.Text()));
    }
    return *_kept_body_start;
}

void OpenSections::_keep_body_start(int Start) const {
    const QTextDocument& Document = _source.Text();
    _kept_body_start = Start;
    QTextBlock Written = Document.findBlock(Start);
    while (Written.isValid() && is_blank_text(Written.text()) &&
           Document.frameAt(Written.position()) == Document.rootFrame()) {
        Written = Written.next();
    }
    _kept_body_lookahead = Written.isValid() ? Written.position() + Written.length() : Document.characterCount();
    _kept_body_blocks = Document.blockCount();
    _kept_front.clear();
    for (QTextBlock Block = Document.firstBlock(); Block.isValid() && Block.position() < _kept_body_lookahead;
         Block = Block.next()) {
        _kept_front.append(_front_block(Document, Block));
    }
}

OpenSections::FrontBlock OpenSections::_front_block(const QTextDocument& Document, const QTextBlock& Block) {
    const QTextBlockFormat Format = Block.blockFormat();
    const QTextFrame* Frame = Document.frameAt(Block.position());
    FrontBlock Front{Block.text(),
                     Format.headingLevel(),
                     static_cast<int>(Format.pageBreakPolicy()),
                     Frame,
                     Frame != nullptr ? static_cast<int>(Frame->frameFormat().pageBreakPolicy()) : 0,
                     {}};
    for (auto It = Block.begin(); !It.atEnd(); ++It) {
        const QTextCharFormat Chars = It.fragment().charFormat();
        if (Chars.isAnchor() || !Chars.anchorNames().isEmpty()) {
            Front.Links << Chars.anchorHref() << Chars.anchorNames();
        }
    }
    return Front;
}

bool OpenSections::_is_front_restyle(int Position, int Removed, int Added) const {
    const QTextDocument& Document = _source.Text();
    if (Removed != Added || !_kept_body_start || Document.blockCount() != _kept_body_blocks ||
        Position + Added > _kept_body_lookahead) {
        return false;
    }
    const QTextBlock Last = Document.findBlock(Position + std::max(Added - 1, 0));
    for (QTextBlock Block = Document.findBlock(Position); Block.isValid(); Block = Block.next()) {
        if (Block.blockNumber() >= _kept_front.size() ||
            _front_block(Document, Block) != _kept_front[Block.blockNumber()]) {
            return false;
        }
        if (Block == Last) {
            return true;
        }
    }
    return false;
}

void OpenSections::_follow_front_restyle(int Position, int Added) {
    const QTextDocument& Document = _source.Text();
    if (_kept_sections) {
        const int Start = Document.findBlock(Position).position();
        const int End = Document.findBlock(Position + std::max(Added - 1, 0)).position();
        for_each_row(*_kept_sections, [&](SectionStatus& Row) {
            if (Row.HeadingBlock && Row.HeadingBlock->StartPosition >= Start &&
                Row.HeadingBlock->StartPosition <= End) {
                const QTextBlock Heading = Document.findBlock(Row.HeadingBlock->StartPosition);
                Row.HeadingBlock->Runs = proposal_document::_extract_runs(Heading);
            }
        });
    }
    keep_body_start_position(Document, *_kept_body_start);
}

QString OpenSections::_title_heading_text() const {
    const int Position = _title_heading_position();
    return Position < 0 ? QString() : _source.Text().findBlock(Position).text().simplified();
}

QStringList OpenSections::_custom_section_names() const {
    const std::optional<Proposal>& Record = _source.Record();
    return Record ? custom_names_without_title(Record->CustomSectionNames, _title_heading_text()) : QStringList();
}

QList<SectionStatus> OpenSections::sections() const {
    const std::optional<Proposal>& Record = _source.Record();
    if (!Record) {
        return {};
    }
    if (is_kept()) {
        return *_kept_sections;
    }
    const QStringList CustomNames = _custom_section_names();
    const OriginHintMap& Hints = _source.OriginHints();
    if (!_kept_sections || CustomNames != _kept_custom_names || Hints != _kept_origin_hints) {
        _kept_sections = detect_sections(_source.Text(), CustomNames, Hints);
        _kept_draggable.reset();
        _kept_length = _source.Text().characterCount();
        _kept_custom_names = CustomNames;
        _kept_origin_hints = Hints;
    }
    _kept_record_names = Record->CustomSectionNames;
    _kept_title = Record->Title;
    _kept_names_body_start = _kept_body_start;
    return *_kept_sections;
}

void OpenSections::_forget_kept_sections() const {
    _kept_sections.reset();
    _kept_draggable.reset();
}

bool OpenSections::is_kept() const {
    // The names the list was found for are the record's without the title block, which stands
    // where it stood while the body start holds.
    const std::optional<Proposal>& Record = _source.Record();
    return Record && _kept_sections && _kept_body_start && _kept_names_body_start == _kept_body_start &&
           Record->CustomSectionNames == _kept_record_names && Record->Title == _kept_title &&
           _source.OriginHints() == _kept_origin_hints;
}

void OpenSections::forget() {
    _forget_kept_sections();
    _kept_body_start.reset();
}

void OpenSections::_follow_body_start(int Position, int Added) {
    if (!_kept_body_start) {
        return;
    }
    const QTextDocument& Document = _source.Text();
    const QTextBlock Block = Document.findBlock(Position);
    // A Contents row is a block holding a Contents link: a block with any link may be one.
    const auto has_link = [](const QTextBlock& Each) {
        for (auto It = Each.begin(); !It.atEnd(); ++It) {
            const QTextCharFormat Format = It.fragment().charFormat();
            if (Format.isAnchor() || !Format.anchorNames().isEmpty()) {
                return true;
            }
        }
        return false;
    };
    const bool IsKept = Block.isValid() && Block.position() >= _kept_body_lookahead &&
                        Document.blockCount() == _kept_body_blocks && Document.findBlock(Position + Added) == Block &&
                        Document.frameAt(Position) == Document.rootFrame() && !shapes_sections(Block) &&
                        !is_blank_text(Block.text()) && !has_link(Block);
    if (!IsKept) {
        _kept_body_start.reset();
    }
}

void OpenSections::follow_change(int Position, int Removed, int Added) {
    if (_is_front_restyle(Position, Removed, Added)) {
        _follow_front_restyle(Position, Added);
        return;
    }
    _follow_body_start(Position, Added);
    if (!_kept_sections) {
        return;
    }
    const QTextDocument& Document = _source.Text();
    // A document cleared or loaded anew (its whole old text removed) is detected afresh;
    // Qt reports the load's text apart from the clearing, or not at all.
    if (Position == 0 && Removed > 0 && Removed >= _kept_length) {
        _forget_kept_sections();
        return;
    }
    // The kept headings stand where they stood before the change.
    bool IsHeadingTouched = false;
    for_each_row(*_kept_sections, [&](const SectionStatus& Row) {
        if (Row.HeadingBlock) {
            const int Start = Row.HeadingBlock->StartPosition;
            const int End = Start + static_cast<int>(Row.HeadingBlock->Text.size());
            IsHeadingTouched = IsHeadingTouched || (Position <= End && Position + Removed >= Start);
        }
    });
    // The blocks as the change left them.
    const QTextBlock Last = Document.findBlock(Position + Added);
    for (QTextBlock Block = Document.findBlock(Position); Block.isValid() && !IsHeadingTouched; Block = Block.next()) {
        IsHeadingTouched = shapes_sections(Block);
        if (Block == Last || !Last.isValid()) {
            break;
        }
    }
    if (IsHeadingTouched) {
        _forget_kept_sections();
        return;
    }
    const int Shift = Added - Removed;
    _kept_length += Shift;
    for_each_row(*_kept_sections, [&](SectionStatus& Row) {
        if (Row.HeadingBlock && Row.HeadingBlock->StartPosition > Position) {
            Row.HeadingBlock->StartPosition += Shift;
        }
    });
    // Whether the body the change fell in still holds something written: from the heading
    // before the change to the next heading.
    const QTextBlock Changed = Document.findBlock(Position);
    QTextBlock Heading = Changed;
    while (Heading.isValid() && !is_detected_heading(Document, Heading)) {
        Heading = Heading.previous();
    }
    if (!Heading.isValid()) {
        return;  // before the first heading: in no row's body
    }
    QTextBlock Next = Changed.next();
    while (Next.isValid() && !is_detected_heading(Document, Next)) {
        Next = Next.next();
    }
    const int BodyStart = Heading.position() + Heading.length();
    const int BodyEnd = Next.isValid() ? Next.position() : Document.characterCount() - 1;
    std::optional<bool> HasBody;
    const auto BodyHasText = [&] {
        if (!HasBody) {
            HasBody =
                shows_ticked_box(Heading.text()) || proposal_sections::_has_written_text(Document, BodyStart, BodyEnd);
        }
        return *HasBody;
    };
    for_each_row(*_kept_sections, [&](SectionStatus& Row) {
        // Text added to a body that holds something written leaves it written.
        if (Row.HeadingBlock && Row.HeadingBlock->StartPosition == Heading.position() &&
            (!Row.HasBodyContent || Removed > 0)) {
            Row.HasBodyContent = BodyHasText();
        }
    });
    _follow_written_text(Heading, Removed, Added, BodyHasText);
}

void OpenSections::_follow_written_text(const QTextBlock& Heading, int Removed, int Added,
                                        const std::function<bool()>& BodyHasText) {
    // The rows that may change: after an addition a row holding the body under Heading with no
    // text yet, after a removal one with text (which may now be gone).
    const int Level = Heading.blockFormat().headingLevel();
    int FirstLevel = Level + 1;
    for_each_row(*_kept_sections, [&](const SectionStatus& Row) {
        if (Row.HeadingBlock && Row.HeadingBlock->StartPosition <= Heading.position() &&
            ((Added > 0 && !Row.HasWrittenText) || (Removed > 0 && Row.HasWrittenText) ||
             Row.HeadingBlock->StartPosition == Heading.position())) {
            FirstLevel = std::min(FirstLevel, std::max(Row.HeadingBlock->HeadingLevel, 1));
        }
    });
    if (FirstLevel > Level) {
        return;
    }
    if (!BodyHasText()) {
        // A body emptied: whether the sections around it still hold text is read afresh.
        if (Removed > 0) {
            _forget_kept_sections();
        }
        return;
    }
    // The body's own heading and the headings above it of a higher level hold it, up to one
    // of the highest level a changing row has.
    QSet<int> Holding{Heading.position()};
    int MinLevel = Level;
    for (QTextBlock Block = Heading.previous(); Block.isValid() && MinLevel > FirstLevel; Block = Block.previous()) {
        if (is_detected_heading(_source.Text(), Block) && Block.blockFormat().headingLevel() < MinLevel) {
            MinLevel = Block.blockFormat().headingLevel();
            Holding.insert(Block.position());
        }
    }
    for_each_row(*_kept_sections, [&](SectionStatus& Row) {
        if (Row.HeadingBlock && Holding.contains(Row.HeadingBlock->StartPosition)) {
            Row.HasWrittenText = true;
        }
    });
}

QSet<QString> OpenSections::draggable_names(const QList<SectionStatus>& Sections) const {
    // Walking the body's headings grows with the document: done once per kept list (the
    // panel's rows are always the kept list).
    if (_kept_sections && _kept_draggable) {
        return *_kept_draggable;
    }
    QSet<int> TopLevelStarts;
    for (const QTextBlock& Block : top_level_section_blocks(_source.Text(), body_start())) {
        TopLevelStarts.insert(Block.position());
    }
    QSet<QString> Names;
    for (const SectionStatus& Each : Sections) {
        if (Each.IsPresent && Each.HeadingBlock && TopLevelStarts.contains(Each.HeadingBlock->StartPosition)) {
            Names.insert(Each.Name);
        }
    }
    if (_kept_sections) {
        _kept_draggable = Names;
    }
    return Names;
}

bool OpenSections::adopt_found_sections(const OpenedSections& Found) {
    const std::optional<Proposal>& Record = _source.Record();
    const QTextDocument& Document = _source.Text();
    // Found for this very text, from the names the proposal holds, with no hints yet.
    if (!Record || Record->Title != Found.Title || Record->CustomSectionNames != Found.StartNames ||
        Document.revision() != Found.Revision || Document.characterCount() != Found.CharacterCount ||
        !_source.OriginHints().isEmpty()) {
        return false;
    }
    _source.SetCustomNames(Found.CustomNames);
    return keep_found_sections(Found);
}

bool OpenSections::keep_found_sections(const OpenedSections& Found) {
    const std::optional<Proposal>& Record = _source.Record();
    if (!Record || Record->Title != Found.Title || Record->CustomSectionNames != Found.CustomNames ||
        _source.Text().characterCount() != Found.CharacterCount || !_source.OriginHints().isEmpty()) {
        return false;
    }
    _kept_sections = Found.Sections;
    _kept_length = Found.CharacterCount;
    _kept_custom_names = Found.DetectedNames;
    _kept_origin_hints = {};
    _kept_record_names = Found.CustomNames;
    _kept_title = Found.Title;
    // The body start the sections were found from holds for the same text too: the list
    // asked for next, and every other reader until the next change, read none of the long
    // document's cover and Contents again.
    if (Found.BodyStart >= 0) {
        keep_body_start_position(_source.Text(), Found.BodyStart);
        _keep_body_start(Found.BodyStart);
    }
    _kept_names_body_start = _kept_body_start;
    return true;
}

bool OpenSections::adopt_document_sections() {
    if (!_source.Record()) {
        return false;
    }
    QStringList Added;
    try {
        // The title block reads as a heading of the body but is no section, nor does it set
        // the body's top heading level: the headings are read without it.
        Added = document_custom_names(_source.Text(), _source.Record()->CustomSectionNames, _title_heading_position());
    } catch (const std::exception& Error) {
        log_exception(QStringLiteral("adopt document sections"), Error);
        return false;
    }
    if (Added.isEmpty()) {
        return false;
    }
    _source.SetCustomNames(merge_custom_names(_source.Record()->CustomSectionNames, Added));
    return true;
}
