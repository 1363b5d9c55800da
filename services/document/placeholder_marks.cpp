// The page view's placeholder marks: found block by block, set as one change of formats.
#include "services/document/placeholder_marks.h"

#include <QColor>
#include <QRegularExpression>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QVariant>
#include <algorithm>
#include <vector>

#include "services/document/proposal_text_format.h"

namespace {

// The document's revision its marks were set at, ahead of the page view.
constexpr const char* MARKED_AT_REVISION = "placeholdersMarkedAtRevision";

// The placeholder highlight: the placeholder red and the mark.
QTextCharFormat placeholder_format() {
    // Only these two properties are set, so merging this format over a run leaves its font, size
    // and weight as they were.
    QTextCharFormat Format;
    Format.setForeground(QColor(PLACEHOLDER_COLOR));
    Format.setProperty(PLACEHOLDER_MARK_PROPERTY, true);
    return Format;
}

// A copy of SourceFormat without the highlight's colour and mark.
QTextCharFormat without_placeholder_mark(const QTextCharFormat& SourceFormat) {
    QTextCharFormat Format = SourceFormat;
    Format.clearProperty(PLACEHOLDER_MARK_PROPERTY);
    // Marking overwrites a run's own foreground, so no earlier colour is left to put back: the
    // cleared text falls to the default text colour.
    Format.clearForeground();
    return Format;
}

// Whether each character format (by its index in the document) carries the mark: a long
// text has far fewer formats than fragments, so each format is read once per pass.
class MarkedFormats {
public:
    bool is_marked(const QTextFragment& Fragment) {
        const int Index = Fragment.charFormatIndex();
        // A negative index would become a huge one when cast to size_t, so such a fragment is read
        // directly and not cached.
        if (Index < 0) {
            return Fragment.charFormat().hasProperty(PLACEHOLDER_MARK_PROPERTY);
        }
        if (static_cast<size_t>(Index) >= _known.size()) {
            // Grows on demand, with the gap left UNKNOWN: index 7 on an empty cache gives 8
            // entries, and only the last is filled in below. The reference is taken after this,
            // since a resize can move the entries.
            _known.resize(static_cast<size_t>(Index) + 1, UNKNOWN);
        }
        signed char& Known = _known[static_cast<size_t>(Index)];
        if (Known == UNKNOWN) {
            Known = Fragment.charFormat().hasProperty(PLACEHOLDER_MARK_PROPERTY) ? 1 : 0;
        }
        return Known == 1;
    }

private:
    static constexpr signed char UNKNOWN = -1;
    // Indexes belong to one document's formats, so one instance must not serve two documents.
    std::vector<signed char> _known;
};

// Start and End are document positions, End excluded. For the span 10 to 20, fragments 5 to 10 and
// 20 to 25 only touch it and are skipped. One unmarked overlapping fragment gives false; a span
// that no fragment overlaps gives true.
bool is_span_marked(const QTextBlock& Block, int Start, int End, MarkedFormats& Formats) {
    for (auto It = Block.begin(); !It.atEnd(); ++It) {
        const QTextFragment Fragment = It.fragment();
        if (!Fragment.isValid() || Fragment.position() >= End || Fragment.position() + Fragment.length() <= Start) {
            continue;
        }
        if (!Formats.is_marked(Fragment)) {
            return false;
        }
    }
    return true;
}

}  // namespace

PlaceholderMarkChanges find_placeholder_mark_changes(const QTextBlock& First, const QTextBlock& End) {
    PlaceholderMarkChanges Changes;
    MarkedFormats Formats;
    const QRegularExpression& Pattern = PLACEHOLDER_PATTERN;
    QList<std::pair<int, int>> Wanted;
    for (QTextBlock Block = First; Block.isValid() && Block != End; Block = Block.next()) {
        const int BlockStart = Block.position();
        // Emptied before the bracket test, so a block without a bracket has no wanted spans and
        // each marked fragment in it is listed for clearing.
        Wanted.clear();
        const QString Text = Block.text();
        // Every placeholder opens with a bracket: a block without one holds none.
        if (Text.contains(u'[')) {
            auto Matches = Pattern.globalMatch(Text);
            while (Matches.hasNext()) {
                const QRegularExpressionMatch Match = Matches.next();
                // Match offsets count from the block's start: in a block at position 100, a match
                // from 4 to 12 becomes 104 to 112.
                Wanted.append({BlockStart + static_cast<int>(Match.capturedStart()),
                               BlockStart + static_cast<int>(Match.capturedEnd())});
            }
        }
        for (const auto& Span : Wanted) {
            // A partly marked span is listed whole; marking its marked part again does no harm.
            if (!is_span_marked(Block, Span.first, Span.second, Formats)) {
                Changes.ToMark.append(Span);
            }
        }
        for (auto It = Block.begin(); !It.atEnd(); ++It) {
            const QTextFragment Fragment = It.fragment();
            if (!Fragment.isValid() || !Formats.is_marked(Fragment)) {
                continue;
            }
            const int Start = Fragment.position();
            const int FragmentEnd = Start + Fragment.length();
            const bool IsInside = std::any_of(Wanted.begin(), Wanted.end(), [Start, FragmentEnd](const auto& Span) {
                return Span.first <= Start && FragmentEnd <= Span.second;
            });
            if (!IsInside) {
                Changes.ToClear.append({Start, FragmentEnd});
            }
        }
    }
    return Changes;
}

void apply_placeholder_mark_changes(QTextDocument& Document, const PlaceholderMarkChanges& Changes) {
    if (Changes.is_empty()) {
        return;
    }
    QTextCursor Cursor(&Document);
    // Joining the previous edit block lets one undo take back both the last edit and the marks
    // that followed from it.
    Cursor.joinPreviousEditBlock();
    const auto finish = [&Cursor] { Cursor.endEditBlock(); };
    try {
        // Format changes move no characters, so the positions found earlier hold throughout.
        // Clearing comes first because the lists can overlap: with 100 to 108 to clear and 104 to
        // 112 to mark, the reverse order would strip 104 to 108 again.
        for (const auto& [Start, End] : Changes.ToClear) {
            Cursor.setPosition(Start);
            Cursor.setPosition(End, QTextCursor::KeepAnchor);
            // Each span to clear was one fragment with one format, so the format read at the
            // cursor holds for the whole selection. It is set, not merged, because a merge cannot
            // remove properties.
            Cursor.setCharFormat(without_placeholder_mark(Cursor.charFormat()));
        }
        const QTextCharFormat Mark = placeholder_format();
        for (const auto& [Start, End] : Changes.ToMark) {
            Cursor.setPosition(Start);
            Cursor.setPosition(End, QTextCursor::KeepAnchor);
            // A placeholder may run across several formats, bold in part for example; merging
            // keeps those differences.
            Cursor.mergeCharFormat(Mark);
        }
    } catch (...) {
        // An edit block left open would hold back the document's change handling, so it is closed
        // before the exception goes on.
        finish();
        throw;
    }
    finish();
}

bool mark_placeholders(QTextDocument& Document) {
    const PlaceholderMarkChanges Changes = find_placeholder_mark_changes(Document.begin());
    apply_placeholder_mark_changes(Document, Changes);
    return !Changes.is_empty();
}

bool is_placeholder_marked(const QTextDocument& Document, int Start, int End) {
    MarkedFormats Formats;
    // Only the block that holds Start is read, so a range must not reach into the next one.
    return is_span_marked(Document.findBlock(Start), Start, End, Formats);
}

void mark_placeholders_ahead(QTextDocument& Document) {
    mark_placeholders(Document);
    // The revision is read after marking, since setting the marks raises it; a number taken before
    // would no longer match.
    Document.setProperty(MARKED_AT_REVISION, Document.revision());
}

bool placeholders_marked_ahead(const QTextDocument& Document) {
    const QVariant Revision = Document.property(MARKED_AT_REVISION);
    // Without the validity test, a document that was never noted would read as revision 0 and
    // could match a new document's revision.
    return Revision.isValid() && Revision.toInt() == Document.revision();
}
