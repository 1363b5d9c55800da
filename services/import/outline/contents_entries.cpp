#include "services/import/outline/contents_entries.h"

#include "services/document/contents_headings.h"
#include "services/import/base/parallel_chunks.h"
#include "services/import/base/proposal_import_patterns.h"
#include "services/import/base/word_count.h"
#include "utils/heading_key.h"
#include "utils/text_patterns.h"
#include "utils/text_utils.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <optional>
#include <utility>

namespace {

const QString HEADING = QStringLiteral("heading");
// The longest Contents list looked for, in lines; it also bounds the work per block.
constexpr qsizetype MAX_CONTENTS_ENTRIES = 120;
const QString PARAGRAPH = QStringLiteral("paragraph");
// Blocks whose keys one thread reads before a document's blocks are shared out.
constexpr qsizetype KEYS_PER_CHUNK = 512;

// A line that may be a Contents entry: a heading, a list item or a short paragraph.
bool is_entry_candidate(const proposal_import::Block& Item) {
    const bool IsTextKind = Item.Kind == HEADING || Item.Kind == PARAGRAPH || Item.Kind == QStringLiteral("bullet") ||
                            Item.Kind == QStringLiteral("number");
    return IsTextKind && !Item.PlainText.contains(u'\n') &&
           whitespace_word_count(Item.PlainText) <= proposal_import::HEADING_MAX_WORDS;
}

bool is_contents_heading(const proposal_import::Block& Item, const QString& Key) {
    return Item.Kind == HEADING && CONTENTS_HEADINGS.contains(Key);
}

// The name of a Contents entry that ends in its page number after a tab or a leader
// ("Executive Summary\t2", "Phase One ........ 4", "Annexes\tiv"); none for another line.
std::optional<QString> leader_entry_name(const proposal_import::Block& Item) {
    static const QRegularExpression ENTRY =
        unicode_pattern(QStringLiteral("^\\s*(\\S.*?)[ "
                                       "\\x{00A0}]*(?:\\t|[.\\x{00B7}\\x{2026}_]{3,})[\\s.\\x{00B7}\\x{2026}_]*(?:\\d{"
                                       "1,4}|[ivxlc]{1,6}|[IVXLC]{1,6})\\s*$"));
    if (!is_entry_candidate(Item)) {
        return std::nullopt;
    }
    const QRegularExpressionMatch Match = ENTRY.match(Item.PlainText);
    return Match.hasMatch() ? std::optional<QString>(Match.captured(1)) : std::nullopt;
}

// The names of a Contents set without leaders, each entry's name and its page number far
// apart on one line: the PDF reader reads its lines as a leader table of two columns, a line
// a row. None for another block.
std::optional<QStringList> leader_table_names(const proposal_import::Block& Item) {
    static const QRegularExpression ENTRY = unicode_pattern(QStringLiteral("^\\s*(\\S.*?)\\s+\\d{1,4}\\s*$"));
    if (Item.Kind != QStringLiteral("table") || Item.TableStyle != QStringLiteral("leader") || Item.Rows.isEmpty()) {
        return std::nullopt;
    }
    const QStringList Lines = Item.PlainText.split(u'\n');
    if (Lines.size() != Item.Rows.size()) {
        return std::nullopt;
    }
    QStringList Names;
    for (const QString& Line : Lines) {
        const QRegularExpressionMatch Match = ENTRY.match(Line);
        if (!Match.hasMatch() || whitespace_word_count(Match.captured(1)) > proposal_import::HEADING_MAX_WORDS) {
            return std::nullopt;
        }
        Names << Match.captured(1);
    }
    return Names;
}

// The most words of a heading taken for a Contents' title by its place alone.
constexpr qsizetype MAX_TITLE_WORDS = 4;

// A run of two or more Contents entries with page numbers is the source's Contents: its
// entries become paragraphs under a Contents heading, the source's own title line when it
// has one ("Contents" set in its own style), else a heading made for it when every entry names
// a heading that follows. Nothing else changes.
QList<proposal_import::Block> with_contents_under_their_heading(QList<proposal_import::Block> Blocks) {
    QList<proposal_import::Block> Result;
    Result.reserve(Blocks.size() + 1);
    qsizetype Index = 0;
    while (Index < Blocks.size()) {
        qsizetype End = Index;
        QStringList Names;
        while (End < Blocks.size() && End - Index < MAX_CONTENTS_ENTRIES) {
            if (const std::optional<QStringList> Rows = leader_table_names(Blocks[End])) {
                for (const QString& Name : *Rows) {
                    Names << normalize_heading_text(Name);
                }
                ++End;
                continue;
            }
            const std::optional<QString> Name = leader_entry_name(Blocks[End]);
            if (!Name) {
                break;
            }
            Names << normalize_heading_text(*Name);
            ++End;
        }
        if (Names.size() < 2) {
            Result << std::move(Blocks[Index]);
            ++Index;
            continue;
        }
        // The title: a line of the Contents' own words, or a heading set right above the entries
        // in the source's own words and language ("Оглавление", "Índice"). Figures set apart
        // from their names under a heading are as often a list of amounts: such a table is a
        // Contents under the Contents' own words, or when its names are the later headings.
        const bool IsTable = std::any_of(Blocks.cbegin() + Index, Blocks.cbegin() + End,
                                         [](const proposal_import::Block& Each) { return Each.Kind == u"table"; });
        const bool HasTitle = !Result.isEmpty() && is_entry_candidate(Result.last()) &&
                              (CONTENTS_HEADINGS.contains(normalized_contents_heading(Result.last().PlainText)) ||
                               (!IsTable && Result.last().Kind == HEADING &&
                                whitespace_word_count(Result.last().PlainText) <= MAX_TITLE_WORDS));
        bool NamesHeadings = !HasTitle;
        if (NamesHeadings) {
            QSet<QString> Later;
            for (qsizetype After = End; After < Blocks.size(); ++After) {
                if (Blocks[After].Kind == HEADING) {
                    Later.insert(normalize_heading_text(Blocks[After].PlainText));
                }
            }
            NamesHeadings = std::all_of(Names.cbegin(), Names.cend(), [&Later](const QString& Name) {
                return !Name.isEmpty() && Later.contains(Name);
            });
        }
        if (HasTitle) {
            Result.last().Kind = HEADING;
            Result.last().Level = 1;
            Result.last().ListLevel = 0;
        } else if (NamesHeadings) {
            proposal_import::Block Title;
            Title.Kind = HEADING;
            Title.Level = 1;
            Title.PlainText = QStringLiteral("Contents");
            Title.Html = Title.PlainText;
            Title.SourcePage = Blocks[Index].SourcePage;
            Title.PageBreakBefore = std::exchange(Blocks[Index].PageBreakBefore, false);
            Result << Title;
        }
        for (; Index < End; ++Index) {
            proposal_import::Block& Entry = Blocks[Index];
            // A leader table stays the table it is: the Contents is rebuilt from its rows.
            if ((HasTitle || NamesHeadings) && Entry.Kind != QStringLiteral("table")) {
                Entry.Kind = PARAGRAPH;
                Entry.Level = 0;
                Entry.ListLevel = 0;
            }
            Result << std::move(Entry);
        }
    }
    return Result;
}

}  // namespace

namespace proposal_import {

void _demote_contents_entries(QList<Block>& Blocks) {
    Blocks = with_contents_under_their_heading(std::move(Blocks));
    // The comparable form of each block's text (no numbering, case or punctuation), and
    // whether it may be an entry: both read once per block, as every block is looked at again
    // from each of the starts before it.
    // Each block's are read on their own, a few chunks of a long document at a time.
    QStringList Keys(Blocks.size());
    QList<bool> IsCandidate(Blocks.size());
    const Block* Read = std::as_const(Blocks).data();
    QString* KeyAt = Keys.data();
    bool* CandidateAt = IsCandidate.data();
    for_each_chunk(Blocks.size(), KEYS_PER_CHUNK, [Read, KeyAt, CandidateAt](qsizetype Begin, qsizetype End) {
        for (qsizetype Index = Begin; Index < End; ++Index) {
            const Block& Item = Read[Index];
            CandidateAt[Index] = is_entry_candidate(Item);
            KeyAt[Index] =
                Item.Kind == HEADING || CandidateAt[Index] ? normalize_heading_text(Item.PlainText) : QString();
        }
    });
    qsizetype Start = 0;
    while (Start < Blocks.size()) {
        // The longest run from Start whose first line names the heading right after the run
        // and whose other lines name later headings, in order.
        qsizetype Entries = 0;
        if (!Keys[Start].isEmpty() && IsCandidate[Start]) {
            const qsizetype Last = std::min(Blocks.size(), Start + MAX_CONTENTS_ENTRIES + 1);
            for (qsizetype End = Start + 1; End < Last && IsCandidate[End - 1]; ++End) {
                if (Blocks[End].Kind != HEADING || Keys[End] != Keys[Start]) {
                    continue;
                }
                qsizetype Later = End + 1;
                bool IsRepeated = true;
                for (qsizetype Entry = Start + 1; Entry < End && IsRepeated; ++Entry) {
                    while (Later < Blocks.size() && (Blocks[Later].Kind != HEADING || Keys[Later] != Keys[Entry])) {
                        ++Later;
                    }
                    IsRepeated = !Keys[Entry].isEmpty() && Later < Blocks.size();
                    ++Later;
                }
                if (IsRepeated) {
                    Entries = End - Start;
                }
            }
        }
        const bool AfterContents = Start > 0 && is_contents_heading(Blocks[Start - 1], Keys[Start - 1]);
        if (Entries >= 3 || (Entries >= 2 && AfterContents)) {
            for (qsizetype Entry = Start; Entry < Start + Entries; ++Entry) {
                Block& Item = Blocks[Entry];
                Item.Kind = PARAGRAPH;
                Item.Level = 0;
            }
            Start += Entries;
            continue;
        }
        ++Start;
    }
}

}  // namespace proposal_import
