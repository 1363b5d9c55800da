/*
 * Copies HTML or plain text while limiting two things that strain a layout: tables nested too deep
 * and long runs of characters with no place to wrap. The HTML is read once from start to end,
 * split into tags, entities and single characters; tags drive the table depth, and the text passes
 * through a run counter that writes it out and adds break points. Both limits count what they
 * change, and with nothing counted the input is returned as it was. The same counts become the
 * notes for the user.
 */
#include "services/import/build/import_layout_bounds.h"

#include <QStringList>

#include "utils/text_utils.h"

namespace {

constexpr QChar NO_BREAK_SPACE{0x00A0};

// The no-break, figure and narrow no-break spaces count as spaces in Qt but allow no line break,
// so a run goes on through them.
bool is_break(QChar Character) {
    return Character == ZERO_WIDTH || (Character.isSpace() && Character != NO_BREAK_SPACE &&
                                       Character.unicode() != 0x2007 && Character.unicode() != 0x202F);
}

// Tags after which a line begins anew.
bool ends_run(const QString& Name) {
    // Inline tags such as "b" or "span" are not listed: a word that changes style halfway is still
    // one run.
    static const QStringList NAMES = {"p",  "br", "div", "li", "td", "th", "tr", "table", "h1",  "h2",
                                      "h3", "h4", "h5",  "h6", "ul", "ol", "hr", "img",   "body"};
    return NAMES.contains(Name);
}

bool is_table_part(const QString& Name) {
    static const QStringList NAMES = {"table", "tr",    "td",  "th",       "tbody",
                                      "thead", "tfoot", "col", "colgroup", "caption"};
    return NAMES.contains(Name);
}

// Counts the characters since the last break point and writes the text with its breaks.
class RunBounder {
public:
    // Keeps a reference, so the output string must outlive the bounder.
    explicit RunBounder(QString& Out) : _out(Out) {}

    // Clears the split mark too, so the next overlong run is counted as a new one.
    void end_run() {
        _run = 0;
        _is_split = false;
    }

    // One character of text, as it stands in the source (an entity whole); Character is what
    // it reads as.
    void put(QStringView Written, QChar Character) {
        if (is_break(Character)) {
            _out += Written;
            end_run();
            return;
        }
        // With a limit of 3, "abcdefg" would become "abc", "def" and "g" with a break point
        // between them. A low surrogate or a combining mark is not parted from the character
        // before it; the split waits for the next character, so a piece can slightly exceed the
        // limit.
        if (_run >= MAX_UNBROKEN_RUN && !Character.isLowSurrogate() && !Character.isMark()) {
            // Counts a run once, however many break points it gets.
            if (!_is_split) {
                ++SplitRuns;
                _is_split = true;
            }
            _run = 0;
            // A no-break space at the limit is replaced by an ordinary space, which gives the
            // place to wrap without a further character.
            if (Character == NO_BREAK_SPACE) {
                _out += QLatin1Char(' ');
                return;
            }
            _out += ZERO_WIDTH;
        }
        _out += Written;
        ++_run;
    }

    // Goes up before any change to the text, so 0 at the end means that the output equals what was
    // put in.
    int SplitRuns = 0;

private:
    QString& _out;
    int _run = 0;
    bool _is_split = false;
};

// Recognises the two entities that matter to wrapping; any other counts as one ordinary character,
// so "&amp;" adds 1 to the run and not 5.
QChar entity_character(QStringView Entity) {
    if (Entity == u"&nbsp;" || Entity == u"&#160;" || Entity.compare(u"&#xa0;", Qt::CaseInsensitive) == 0) {
        return NO_BREAK_SPACE;
    }
    if (Entity == u"&#8203;" || Entity.compare(u"&#x200b;", Qt::CaseInsensitive) == 0) {
        return ZERO_WIDTH;
    }
    return QLatin1Char('x');
}

}  // namespace

// Depth is the number of tables open at the current place, kept or not; Flattened counts each
// table opened beyond the limit, including those inside a flattened one.
BoundedLayout bound_layout_html(const QString& Html) {
    BoundedLayout Result;
    QString Out;
    Out.reserve(Html.size());
    RunBounder Runs(Out);
    int Depth = 0;
    int Flattened = 0;
    const qsizetype Size = Html.size();
    qsizetype At = 0;
    while (At < Size) {
        const QChar Character = Html.at(At);
        if (Character == u'<') {
            qsizetype End = At + 1;
            QChar Quote;
            // A ">" inside a quoted attribute value, as in title="a>b", does not end the tag.
            while (End < Size && (Html.at(End) != u'>' || !Quote.isNull())) {
                const QChar Each = Html.at(End);
                if (Quote.isNull() && (Each == u'"' || Each == u'\'')) {
                    Quote = Each;
                } else if (Each == Quote) {
                    Quote = QChar();
                }
                ++End;
            }
            // Steps past the ">"; a tag that is not closed takes the rest of the text.
            End = std::min(End + 1, Size);
            const QStringView Tag = QStringView(Html).mid(At, End - At);
            const bool IsClosing = Tag.size() > 1 && Tag.at(1) == u'/';
            qsizetype NameEnd = IsClosing ? 2 : 1;
            // Digits belong to the name, so "h1" is read whole. Markup such as "<!" gives an empty
            // name, which matches no list, and is copied as it is.
            while (NameEnd < Tag.size() && Tag.at(NameEnd).isLetterOrNumber()) {
                ++NameEnd;
            }
            const qsizetype NameStart = IsClosing ? 2 : 1;
            const QString Name = Tag.mid(NameStart, NameEnd - NameStart).toString().toLower();
            if (ends_run(Name)) {
                Runs.end_run();
            }
            if (Name == u"style" && !IsClosing) {
                // A style sheet is no text: it goes as it is.
                const qsizetype Close = Html.indexOf(QStringLiteral("</style"), End, Qt::CaseInsensitive);
                // Stops before the closing tag, which the next round handles as a normal tag;
                // without one, the rest is copied. Read as text, the rules could get break points
                // inside them.
                End = Close < 0 ? Size : Close;
                Out += QStringView(Html).mid(At, End - At);
                At = End;
                continue;
            }
            bool IsKept = true;
            if (Name == u"table") {
                if (!IsClosing && ++Depth > MAX_TABLE_DEPTH) {
                    ++Flattened;
                }
                // Depth goes up before this test and down after it, so a table's opening and
                // closing tags are judged at the same depth and are kept or dropped together.
                IsKept = Depth <= MAX_TABLE_DEPTH;
                if (IsClosing) {
                    if (!IsKept) {
                        Out += QLatin1Char(' ');
                    }
                    // A stray closing tag must not bring the depth below 0, or later tables could
                    // nest deeper than the limit.
                    Depth = std::max(Depth - 1, 0);
                }
            } else if (Depth > MAX_TABLE_DEPTH && is_table_part(Name)) {
                // Only the table's own tags go; text and other markup in its cells stay in the
                // cell around it.
                IsKept = false;
                if (IsClosing && (Name == u"td" || Name == u"th" || Name == u"tr")) {
                    // Keeps neighbouring cells apart: "a" and "b" in two cells read "a b", not
                    // "ab".
                    Out += QLatin1Char(' ');
                }
            }
            if (IsKept) {
                Out += Tag;
            }
            At = End;
            continue;
        }
        if (Character == u'&') {
            qsizetype End = At + 1;
            // Looks a short way ahead for the ";". A bare "&", as in "R&D team", meets a space
            // first and is then put as an ordinary character.
            while (End < Size && End - At < 12 && Html.at(End) != u';' && Html.at(End) != u'<' &&
                   Html.at(End) != u'&' && !Html.at(End).isSpace()) {
                ++End;
            }
            if (End < Size && Html.at(End) == u';') {
                const QStringView Entity = QStringView(Html).mid(At, End + 1 - At);
                Runs.put(Entity, entity_character(Entity));
                At = End + 1;
                continue;
            }
        }
        Runs.put(QStringView(Html).mid(At, 1), Character);
        ++At;
    }
    Result.FlattenedTables = Flattened;
    Result.SplitRuns = Runs.SplitRuns;
    // Tags are dropped only inside a table counted in Flattened, so two zeros mean nothing was
    // changed.
    Result.Html = Flattened == 0 && Runs.SplitRuns == 0 ? Html : Out;
    return Result;
}

// For plain text: "<" and "&" are ordinary characters here. SplitRuns may be null; otherwise it is
// overwritten, not added to.
QString bound_layout_text(const QString& Text, int* SplitRuns) {
    QString Out;
    Out.reserve(Text.size());
    RunBounder Runs(Out);
    for (qsizetype At = 0; At < Text.size(); ++At) {
        Runs.put(QStringView(Text).mid(At, 1), Text.at(At));
    }
    if (SplitRuns != nullptr) {
        *SplitRuns = Runs.SplitRuns;
    }
    return Runs.SplitRuns == 0 ? Text : Out;
}

// At most two notes, tables before runs; an untouched layout gives an empty list.
QStringList bounded_layout_notes(const BoundedLayout& Bounded) {
    QStringList Notes;
    if (Bounded.FlattenedTables > 0) {
        Notes << (Bounded.FlattenedTables == 1
                      ? QStringLiteral("1 table nested more than %1 deep kept as text in the cell around it")
                            .arg(MAX_TABLE_DEPTH)
                      : QStringLiteral("%1 tables nested more than %2 deep kept as text in the cells around them")
                            .arg(Bounded.FlattenedTables)
                            .arg(MAX_TABLE_DEPTH));
    }
    if (Bounded.SplitRuns > 0) {
        Notes << (Bounded.SplitRuns == 1
                      ? QStringLiteral("1 run of more than %L1 characters without a space given places to wrap")
                            .arg(MAX_UNBROKEN_RUN)
                      : QStringLiteral("%1 runs of more than %L2 characters without a space given places to wrap")
                            .arg(Bounded.SplitRuns)
                            .arg(MAX_UNBROKEN_RUN));
    }
    return Notes;
}
