#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>

#include "models/proposal.h"
#include "services/document/proposal_sections.h"

class QTextBlock;
class QTextDocument;

// What the sections are found in and written back to: the open proposal's text, record and
// origin hints, through its own accessors (it owns the finder and outlives it).
struct SectionsSource {
    std::function<const QTextDocument&()> Text;
    std::function<const std::optional<Proposal>&()> Record;
    std::function<const OriginHintMap&()> OriginHints;
    // Changes the record's custom section names (one change of the record).
    std::function<void(const QStringList&)> SetCustomNames;
};

// (heading start, name) of every section and sub-section of Sections standing in the text,
// in the text's order.
QList<std::pair<int, QString>> present_headings(const QList<SectionStatus>& Sections);

// Finds the open proposal's sections and keeps the list between changes of its text: a
// change that touches no heading block moves the kept headings and looks again only at the
// body it fell in; any other change, or other custom names or origin hints, finds them
// afresh at the next query. Owned by the open proposal, which passes it every change of
// its text. GUI thread only.
class OpenSections {
public:
    explicit OpenSections(SectionsSource Source) : _source(std::move(Source)) {}

    // Every known section of the open document, found at most once per change; empty with
    // none open.
    QList<SectionStatus> sections() const;
    // Whether the list is known to be kept for the text as it stands: a query then reads no
    // text. False may still find it kept, after a look at the title block.
    bool is_kept() const;

    // The text changed (QTextDocument::contentsChange).
    void follow_change(int Position, int Removed, int Added);
    // Another document holds the text: nothing kept of the old one holds.
    void forget();

    // Adds the body's own top-level headings that have no row yet to the proposal's custom
    // sections; true when it added any. Nothing is saved here.
    bool adopt_document_sections();
    // What adopt_document_sections and the finding would give, when Found was found for the
    // text as it stands (the one built for the opening, unchanged since): the proposal takes
    // Found's custom names and Found's rows are kept, so no pass over the text is made.
    // False, with nothing changed, otherwise.
    bool adopt_found_sections(const OpenedSections& Found);
    // Keeps Found's rows again, for a text that is still the one Found was found in
    // (restyled since, say): the caller vouches for the text.
    bool keep_found_sections(const OpenedSections& Found);

    // The names of Sections' top-level sections in the body, which can be dragged; found once
    // per kept list.
    QSet<QString> draggable_names(const QList<SectionStatus>& Sections) const;
    // body_start_position of the text, read once and kept until a change that can move it.
    int body_start() const;

private:
    void _forget_kept_sections() const;
    // After a change in the body under Heading (BodyHasText tells whether that body holds text
    // now): the rows whose sections hold it follow whether they hold written text.
    void _follow_written_text(const QTextBlock& Heading, int Removed, int Added,
                              const std::function<bool()>& BodyHasText);
    // Keeps the body start past a change that cannot move it.
    void _follow_body_start(int Position, int Added);
    // Keeps Start as the body start until a change that can move it.
    void _keep_body_start(int Start) const;
    // Whether a change of Added characters at Position restyled the blocks before the body
    // lookahead and nothing else: the type, pictures or spacing of the cover or the Contents
    // changed (as fitting them to their pages does), not a text, a heading level, a break, a
    // frame or a link the sections and the body start are found from.
    bool _is_front_restyle(int Position, int Removed, int Added) const;
    // After such a change: the rows whose headings it restyled read their new runs, and the
    // body start stays known to the document's other readers.
    void _follow_front_restyle(int Position, int Added);
    // The proposal's custom section names as the checklist lists them: the title block's
    // text is never one of them.
    QStringList _custom_section_names() const;
    // The title block: a heading that opens the body and reads as the proposal's title.
    // Its start position (-1 when the document has none) and its text ("" then).
    int _title_heading_position() const;
    QString _title_heading_text() const;

    SectionsSource _source;
    mutable std::optional<QList<SectionStatus>> _kept_sections;
    mutable QStringList _kept_custom_names;
    mutable OriginHintMap _kept_origin_hints;
    mutable int _kept_length = 0;  // the document's character count the kept list is for
    // The record's custom names and title, and the body start, the kept list's names were
    // last checked against.
    mutable QStringList _kept_record_names;
    mutable QString _kept_title;
    mutable std::optional<int> _kept_names_body_start;
    // The names of the kept list's sections that can be dragged, found once per list: an edit
    // that keeps the list keeps them.
    mutable std::optional<QSet<QString>> _kept_draggable;
    // The body start last found, while no change could have moved it: it is read from the
    // cover, the Contents and the first written block after them, a walk of the whole
    // document. Changes from _kept_body_lookahead on, inside one paragraph of the body's
    // flow, keep it.
    mutable std::optional<int> _kept_body_start;
    mutable int _kept_body_lookahead = 0;
    mutable int _kept_body_blocks = 0;
    // What the sections and the body start read of each block up to the lookahead, by block
    // number, as they stood when the body start was kept.
    struct FrontBlock {
        QString Text;
        int HeadingLevel = 0;
        int Breaks = 0;
        const void* Frame = nullptr;
        int FrameBreaks = 0;
        QStringList Links;
        bool operator==(const FrontBlock&) const = default;
    };
    static FrontBlock _front_block(const QTextDocument& Document, const QTextBlock& Block);
    mutable QList<FrontBlock> _kept_front;
};
