// Building the outline of an imported document: page setup, cover page and heading tree.

#include <algorithm>
#include <vector>

#include <QRegularExpression>
#include <QSet>

#include "models/section_keys.h"
#include "services/document/contents_headings.h"
#include "services/import/base/proposal_import_patterns.h"
#include "services/import/base/word_count.h"
#include "services/import/outline/import_outline_internal.h"
#include "services/import/outline/imported_heading_levels.h"
#include "utils/heading_key.h"
#include "utils/text_utils.h"

namespace {

using proposal_import::Block;

const QString KIND_HEADING = QStringLiteral("heading");

// Step 1: the outline record and its page setup.
SourceOutline outline_with_page_setup(const ImportedProposal& Imported) {
    SourceOutline Outline;
    Outline.File = Imported.SourceFileName;
    Outline.FileKind = Imported.FileKind;
    int Count = Imported.SourcePageCount;
    if (Count == 0) {
        Count = 1;
        for (const Block& Each : Imported.Blocks) {
            Count = std::max(Count, Each.SourcePage);
        }
    }
    Outline.Page.Count = Count;
    Outline.Page.MarginsCm = {Imported.MarginTopCm, Imported.MarginBottomCm, Imported.MarginLeftCm,
                              Imported.MarginRightCm};
    Outline.Page.IsMarginsExact =
        Imported.FileKind == QStringLiteral("docx") || Imported.FileKind == QStringLiteral("doc");
    Outline.Page.Header = Imported.HeaderText;
    Outline.Page.Footer = Imported.FooterText;
    return Outline;
}

// A heading that names a section of a proposal: numbered as sections are ("1.", "2.1",
// "IV.") or one of the standard section names or their other names. A cover's lines are
// neither: a title, the call, the organisation, a year ("2027 Water Appeal").
bool _names_a_section(const Block& Heading) {
    static const QRegularExpression NUMBERED(QStringLiteral(R"(^\s*(\d{1,2}(\.\d{1,2})*\.?|[IVX]{1,4}\.)\s+\p{L})"));
    static const QSet<QString> KEYS = [] {
        QSet<QString> Keys;
        for (const QString& Name :
             proposal_import::STANDARD_SECTION_NAMES + proposal_import::STANDARD_SUBSECTION_NAMES) {
            Keys.unite(section_keys(Name));
        }
        for (const auto& [Key, Aliases] : SECTION_ALIASES) {
            Keys.insert(Key);
            for (const QString& Alias : Aliases) {
                Keys.unite(section_keys(Alias));
            }
        }
        return Keys;
    }();
    return NUMBERED.match(Heading.PlainText).hasMatch() || section_keys(Heading.PlainText).intersects(KEYS);
}

// A heading of a form that asks: numbered or lettered as a form's questions are ("2.1",
// "A.", "Part 3", "Q4"), worded as a question, or a label waiting for its value. A form's
// own name ("Community Fund \u2014 Short Application") asks nothing.
bool _asks(const Block& Heading) {
    static const QRegularExpression ASKING(
        QStringLiteral(
            R"(^\s*(?:(?:part|section|question|q)\s*(?:\d{1,2}|[a-z])\b|(?:\d{1,2}(?:\.\d{1,2})*|[a-z]|[ivx]{1,4})[.):]\s)|)"
            R"([?:]\s*$|^\s*(?:what|how|why|who|where|when|which|describe|explain|provide|list)\b)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return ASKING.match(Heading.PlainText).hasMatch();
}

bool _ends_a_sentence(const Block& Item) {
    const QString Text = trim_unicode(Item.PlainText);
    return Item.Kind == QStringLiteral("paragraph") && !Text.isEmpty() && QStringView(u".!?").contains(Text.back());
}

qsizetype first_block_after_page_one(const QList<Block>& Blocks) {
    const auto Found =
        std::find_if(Blocks.cbegin(), Blocks.cend(), [](const Block& Each) { return Each.SourcePage > 1; });
    return Found - Blocks.cbegin();
}

// Step 2: the index of the first block after the cover; 0 when there is no cover.
//
// A first heading on page 1 leaves every block before it to the cover unless page 1 as a
// whole passes the cover test. Without a heading on page 1, taking every block before the
// first heading would make a document without headings one long cover with no sections,
// so there page 1 alone is tested, and the body blocks after a passing page 1 go to an
// untitled section.
//
// Either way the cover keeps no section: it ends at the first heading of page 1 with a
// paragraph of prose under it (a cover's lines are short and end no sentence), or with a
// sentence under it when the heading names a section ("1. Executive Summary"), and a title
// heading with nothing under it, which the first section's heading follows at its own rank,
// stays on the cover.
qsizetype cover_end(const QList<Block>& Blocks, bool IsForm) {
    if (IsForm) {
        // A form's first page is its first page of questions: what stands before the first
        // question or fields table (the title, the call, an instruction) is all its cover.
        auto Question = std::find_if(Blocks.cbegin(), Blocks.cend(), [](const Block& Each) {
            return Each.SourcePage <= 1 && (Each.Kind == KIND_HEADING || Each.Kind == QLatin1String("table"));
        });
        // The form's name set as its first line, as a heading above its questions, asks
        // nothing: it stays on the cover when the next heading of page 1 asks.
        const bool IsFirstLine = std::all_of(Blocks.cbegin(), Question, [](const Block& Each) {
            return trim_unicode(Each.PlainText).isEmpty() && Each.Kind != QLatin1String("image");
        });
        if (Question != Blocks.cend() && IsFirstLine && Question->Kind == KIND_HEADING && !_asks(*Question)) {
            const auto Next = std::find_if(Question + 1, Blocks.cend(), [](const Block& Each) {
                return Each.SourcePage <= 1 && (Each.Kind == QLatin1String("table") || Each.Kind == KIND_HEADING);
            });
            if (Next != Blocks.cend() && Next->Kind == KIND_HEADING && _asks(*Next)) {
                Question = Next;
            }
        }
        if (Question != Blocks.cend()) {
            return Question - Blocks.cbegin();
        }
    }
    const auto Heading =
        std::find_if(Blocks.cbegin(), Blocks.cend(), [](const Block& Each) { return Each.Kind == KIND_HEADING; });
    qsizetype FirstHeading = Heading - Blocks.cbegin();
    const bool HeadingOnPageOne = FirstHeading == 0 || (Heading != Blocks.cend() && Heading->SourcePage == 1);
    // A first page of three headings or more is a page of sections ("Section 1", its items
    // and "Conclusion"), not a cover: a cover holds its title and short lines.
    const qsizetype PageOneEnd = first_block_after_page_one(Blocks);
    const bool IsPageOfHeadings = std::count_if(Blocks.cbegin(), Blocks.cbegin() + PageOneEnd,
                                                [](const Block& Each) { return Each.Kind == KIND_HEADING; }) >= 3;
    if (!IsPageOfHeadings && import_outline_detail::_is_cover_page(Blocks)) {
        for (qsizetype Index = 0; Index + 1 < PageOneEnd; ++Index) {
            if (Blocks[Index].Kind != KIND_HEADING) {
                continue;
            }
            // The Contents on the cover's page is the first section: it is rebuilt, never cover text.
            if (CONTENTS_HEADINGS.contains(normalized_contents_heading(Blocks[Index].PlainText))) {
                return Index;
            }
            const bool IsSection = _names_a_section(Blocks[Index]);
            for (qsizetype Body = Index + 1; Body < PageOneEnd && Blocks[Body].Kind != KIND_HEADING; ++Body) {
                if (import_outline_detail::_is_prose(Blocks[Body]) || (IsSection && _ends_a_sentence(Blocks[Body]))) {
                    return Index;
                }
            }
        }
        return PageOneEnd;
    }
    if (!HeadingOnPageOne) {
        return 0;
    }
    if (FirstHeading + 1 < Blocks.size() && import_outline_detail::_is_title_heading(Blocks, FirstHeading)) {
        ++FirstHeading;
    }
    return FirstHeading;
}

// Step 3: the cover node of blocks [0, CoverEnd): its lists merged, its headings put back
// among them as "cover-heading" items.
OutlineNode cover_node(const QList<Block>& Blocks, qsizetype CoverEnd) {
    using namespace import_outline_detail;
    OutlineNode Cover;
    Cover.Id = QStringLiteral("s0");
    Cover.BlockEnd = static_cast<int>(CoverEnd);
    // A heading parts the lists around it: a list merged across it would stand for blocks
    // that are not its own.
    QList<BodyItem> Items;
    for (qsizetype Index = 0; Index < CoverEnd; ++Index) {
        BodyItem Item = _describe_block(Blocks[Index], static_cast<int>(Index));
        if (Blocks[Index].Kind == KIND_HEADING) {
            Cover.Body += _merge_list_items(std::move(Items));
            Items.clear();
            Item.Kind = QStringLiteral("cover-heading");
            Cover.Body << std::move(Item);
        } else {
            Items << std::move(Item);
        }
    }
    Cover.Body += _merge_list_items(std::move(Items));
    return Cover;
}

// The numbering schemes of an outline's headings, from the outermost: "I.", "A.", "1.".
// A heading numbered in a deeper scheme than the open heading above it stands under that
// heading, whatever level its source gave it ("1. Founding" under "A. History").
class OutlineNumbers {
public:
    int level_of(const QString& Text, int Level) {
        const Scheme Kind = scheme_of(Text);
        if (Kind != Scheme::None) {
            for (auto Open = _open.crbegin(); Open != _open.crend(); ++Open) {
                if (Open->first != Scheme::None && Open->first < Kind) {
                    Level = std::max(Level, std::min(Open->second + 1, 6));
                    break;
                }
            }
        }
        while (!_open.empty() && _open.back().second >= Level) {
            _open.pop_back();
        }
        _open.emplace_back(Kind, Level);
        return Level;
    }

private:
    enum class Scheme { Roman, Letter, Number, None };

    Scheme scheme_of(const QString& Text) {
        static const QRegularExpression ROMAN(QStringLiteral(R"(^\s*([IVXLC]{1,6})[.)]\s+\S)"));
        static const QRegularExpression LETTER(QStringLiteral(R"(^\s*([A-Z])[.)]\s+\S)"));
        const QRegularExpressionMatch Letter = LETTER.match(Text);
        // "I." after "H." is the next letter, and "C." after "B." too, never a Roman hundred.
        if (Letter.hasMatch()) {
            const QChar Mark = Letter.captured(1).front();
            const bool Follows = _last_letter.unicode() != 0 && Mark.unicode() == _last_letter.unicode() + 1;
            if (Follows || !QStringView(u"IVX").contains(Mark)) {
                _last_letter = Mark;
                return Scheme::Letter;
            }
        }
        if (ROMAN.match(Text).hasMatch()) {
            return Scheme::Roman;
        }
        if (proposal_import::_numbering_depth(Text) == 1) {
            return Scheme::Number;
        }
        return Scheme::None;
    }

    std::vector<std::pair<Scheme, int>> _open;
    QChar _last_letter;
};

// Step 4: the heading tree of blocks [CoverEnd, end).
class TreeBuilder {
public:
    TreeBuilder(const QList<Block>& Blocks, const ImportedProposal& Imported) : _blocks(Blocks), _imported(Imported) {
        _root.Id = QStringLiteral("root");
        _stack.push_back(&_root);
    }

    QList<OutlineNode> build(qsizetype From) {
        for (qsizetype Index = From; Index < _blocks.size(); ++Index) {
            if (_blocks[Index].Kind == KIND_HEADING) {
                add_heading(Index);
            } else {
                add_body_block(Index);
            }
        }
        flush();
        return std::move(_root.Children);
    }

private:
    void flush() {
        if (_current != nullptr) {
            _current->Body += import_outline_detail::_merge_list_items(std::move(_pending));
        }
        _pending.clear();
    }

    // Appends under the innermost open node and opens the new node. Only nodes that were
    // closed can sit in the list that grows, so the open nodes' addresses stay valid.
    void open(OutlineNode Node) {
        QList<OutlineNode>& Siblings = _stack.back()->Children;
        Siblings.append(std::move(Node));
        _current = &Siblings.last();
        _stack.push_back(_current);
    }

    OutlineNode numbered_node() { return OutlineNode{.Id = QStringLiteral("s%1").arg(++_counter)}; }

    void add_heading(qsizetype Index) {
        flush();
        const Block& Heading = _blocks[Index];
        const int Level =
            _numbers.level_of(Heading.PlainText, std::clamp(Heading.Level == 0 ? 1 : Heading.Level, 1, 6));
        while (_stack.size() > 1 && _stack.back()->Level >= Level) {
            _stack.pop_back();
        }
        OutlineNode Node = numbered_node();
        Node.Heading = Heading.PlainText;
        Node.Normalized = normalize_heading_text(Heading.PlainText);
        Node.Level = Level;
        Node.HeadingStyle = Heading.Style;
        Node.HeadingAlign = Heading.Align;
        Node.HeadingHtml = Heading.Html;
        Node.StartPage = Heading.SourcePage;
        Node.BlockStart = static_cast<int>(Index);
        Node.StartedNewPage =
            Heading.PageBreakBefore || import_outline_detail::_opens_word_page(_blocks, Index, _imported);
        open(std::move(Node));
    }

    void add_body_block(qsizetype Index) {
        if (_current == nullptr) {
            OutlineNode Untitled = numbered_node();
            Untitled.Level = 1;
            Untitled.StartPage = _blocks[Index].SourcePage;
            Untitled.BlockStart = static_cast<int>(Index);
            open(std::move(Untitled));
        }
        _pending << import_outline_detail::_describe_block(_blocks[Index], static_cast<int>(Index));
    }

    const QList<Block>& _blocks;
    const ImportedProposal& _imported;
    OutlineNumbers _numbers;
    OutlineNode _root;
    std::vector<OutlineNode*> _stack;
    OutlineNode* _current = nullptr;
    QList<BodyItem> _pending;
    int _counter = 0;
};

// Step 5: block ranges, last pages and word counts of every section.
void set_ranges(QList<OutlineNode>& Sections, qsizetype BlockCount) {
    std::vector<OutlineNode*> Nodes;
    for (OutlineNode& Node : walk(Sections)) {
        Nodes.push_back(&Node);
    }
    for (size_t Position = 0; Position < Nodes.size(); ++Position) {
        OutlineNode& Node = *Nodes[Position];
        Node.BlockEnd = Position + 1 < Nodes.size() ? Nodes[Position + 1]->BlockStart : static_cast<int>(BlockCount);
        Node.EndPage = Node.StartPage;
        Node.WordCount = 0;
        for (const BodyItem& Item : Node.Body) {
            Node.EndPage = std::max(Node.EndPage, Item.Page);
            Node.WordCount += Item.Words;
        }
    }
}

}  // namespace

namespace import_outline_detail {

bool _is_cover_page(const QList<Block>& Blocks) {
    const qsizetype PageOneCount =
        std::count_if(Blocks.cbegin(), Blocks.cend(), [](const Block& Each) { return Each.SourcePage == 1; });
    if (PageOneCount == 0 || PageOneCount == Blocks.size()) {
        return false;
    }
    qsizetype Words = 0;
    for (const Block& Each : Blocks) {
        if (Each.SourcePage != 1) {
            continue;
        }
        if (Each.Kind == QStringLiteral("image")) {
            return true;
        }
        if (Each.Kind == QStringLiteral("paragraph")) {
            Words += whitespace_word_count(Each.PlainText);
        }
    }
    return Words <= 60;
}

bool _is_prose(const Block& Item) {
    static constexpr qsizetype PROSE_WORDS = 12;
    const QString Text = trim_unicode(Item.PlainText);
    return Item.Kind == QStringLiteral("paragraph") && whitespace_word_count(Text) >= PROSE_WORDS && !Text.isEmpty() &&
           QStringView(u".!?").contains(Text.back());
}

bool _is_title_heading(const QList<Block>& Blocks, qsizetype Index) {
    const Block& Title = Blocks[Index];
    const Block& Next = Blocks[Index + 1];
    if (Title.Kind != KIND_HEADING || Next.Kind != KIND_HEADING || Next.Level > Title.Level ||
        CONTENTS_HEADINGS.contains(normalize_heading_text(Title.PlainText))) {
        return false;
    }
    // The section the title stands above has a body of its own.
    return Index + 2 < Blocks.size() && Blocks[Index + 2].Kind != KIND_HEADING;
}

bool _opens_word_page(const QList<Block>& Blocks, qsizetype Index, const ImportedProposal& Imported) {
    if (Imported.FileKind != QStringLiteral("docx") && Imported.FileKind != QStringLiteral("doc")) {
        return false;
    }
    if (Index <= 0) {
        return false;
    }
    return Blocks[Index].SourcePage > Blocks[Index - 1].SourcePage;
}

}  // namespace import_outline_detail

SourceOutline build_source_outline(const ImportedProposal& Imported, bool IsForm) {
    const QList<Block>& Blocks = Imported.Blocks;
    SourceOutline Outline = outline_with_page_setup(Imported);
    const qsizetype CoverEnd = cover_end(Blocks, IsForm);
    if (CoverEnd > 0) {
        Outline.Cover = cover_node(Blocks, CoverEnd);
    }
    Outline.Sections = TreeBuilder(Blocks, Imported).build(CoverEnd);
    set_ranges(Outline.Sections, Blocks.size());
    // A file of list items alone (a plan jotted down as a list) is read as its outline.
    const auto is_list_heading = [](const Block& Each) { return Each.Kind == KIND_HEADING && Each.ListLevel > 0; };
    Outline.IsListOnly = std::count_if(Blocks.cbegin(), Blocks.cend(), is_list_heading) >= 2 &&
                         std::all_of(Blocks.cbegin(), Blocks.cend(), [&is_list_heading](const Block& Each) {
                             return is_list_heading(Each) || trim_unicode(Each.PlainText).isEmpty();
                         });
    Outline.SourceOrgName = import_outline_detail::_guess_source_org(Blocks);
    import_outline_detail::_build_patterns_and_terms(Outline);
    return Outline;
}
