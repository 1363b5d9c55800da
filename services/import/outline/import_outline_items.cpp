// Body items of the outline: one slot per block, with tables reduced to shells and runs
// of list items folded into one list slot.

#include <QRegularExpression>
#include <algorithm>

#include "services/document/slot_anchors.h"
#include "services/import/base/word_count.h"
#include "services/import/outline/import_outline_internal.h"
#include "utils/html_entities.h"
#include "utils/numeric.h"
#include "utils/text_patterns.h"
#include "utils/text_utils.h"

namespace {

const QString KIND_TABLE = QStringLiteral("table");
const QString KIND_IMAGE = QStringLiteral("image");

const QRegularExpression& TAG() {
    static const QRegularExpression Pattern = text_pattern(u"<[^>]+>");
    return Pattern;
}

bool is_list_kind(const QString& Kind) {
    return Kind == QStringLiteral("bullet") || Kind == QStringLiteral("number");
}

// Each character of a script written without spaces is a word, as Word counts a Chinese or
// Japanese text: such a proposal has its prose, not the few "words" its spaces part.
int word_count(const QString& Text) {
    return static_cast<int>(script_word_count(Text));
}

// An empty grid: a first row with some text and only empty cells below it.
bool is_empty_grid(const QList<QStringList>& Grid) {
    if (Grid.size() < 2) {
        return false;
    }
    const auto has_text = [](const QString& Cell) { return !Cell.isEmpty(); };
    if (std::none_of(Grid.first().cbegin(), Grid.first().cend(), has_text)) {
        return false;
    }
    return std::all_of(Grid.cbegin() + 1, Grid.cend(), [&has_text](const QStringList& Row) {
        return std::none_of(Row.cbegin(), Row.cend(), has_text);
    });
}

// The mark the reader gave a chart's table in its first words; empty for a table.
QString chart_anchor(const proposal_import::Block& Block) {
    static const QRegularExpression MARK(QStringLiteral("<a name=\"(") +
                                         QRegularExpression::escape(CHART_ANCHOR_PREFIX) +
                                         QStringLiteral("\\d+)\"></a>"));
    for (const QStringList& Row : Block.Rows) {
        for (const QString& Cell : Row) {
            if (const QRegularExpressionMatch Found = MARK.match(Cell); Found.hasMatch()) {
                return Found.captured(1);
            }
        }
    }
    return QString();
}

void describe_table(const proposal_import::Block& Block, BodyItem& Item) {
    QList<QStringList> Grid;
    for (const QStringList& Row : Block.Rows) {
        QStringList Cells;
        for (const QString& Cell : Row) {
            Cells << import_outline_detail::_cell_text(Cell);
        }
        Grid << Cells;
    }
    const bool IsEmptyGrid = is_empty_grid(Grid);
    TableShell Shell;
    // The looks and shadings only when a cell has one, as the stored outline keeps them.
    bool HasLook = false;
    for (const QStringList& Row : Block.Rows) {
        QStringList Styles;
        for (const QString& Cell : Row) {
            Styles << import_outline_detail::_cell_style(Cell);
            HasLook = HasLook || !Styles.last().isEmpty();
        }
        Shell.CellStyles << Styles;
    }
    if (!HasLook) {
        Shell.CellStyles.clear();
    }
    if (std::any_of(Block.CellFills.cbegin(), Block.CellFills.cend(), [](const QStringList& Row) {
            return std::any_of(Row.cbegin(), Row.cend(), [](const QString& Fill) { return !Fill.isEmpty(); });
        })) {
        Shell.CellFills = Block.CellFills;
    }
    Shell.CellSpans = Block.CellSpans;
    Shell.CellFormulas = Block.CellFormulas;
    Shell.ChartAnchor = chart_anchor(Block);
    // The labels keep their figures: the header row, the first column and every cell of text
    // ("Year 1", "1. Savings groups formed", "after 12 months", "150 words"), and so does a
    // total the donor's formula works out. Only the other organisation's amounts go, for the
    // writer's own.
    QStringList Lines;
    for (qsizetype RowIndex = 0; RowIndex < Grid.size(); ++RowIndex) {
        const QStringList& Row = Grid[RowIndex];
        QStringList Stripped;
        for (qsizetype Column = 0; Column < Row.size(); ++Column) {
            const QString& Cell = Row[Column];
            const bool IsLabel = RowIndex == 0 || Column == 0 || !import_outline_detail::_holds_amount(Cell) ||
                                 !Block.CellFormulas.value(RowIndex).value(Column).isEmpty();
            int Cleared = 0;
            Stripped << (IsLabel ? Cell : import_outline_detail::_answer_text(Block.Rows[RowIndex][Column], Cleared));
            Item.Words += word_count(Cell);
        }
        Shell.Rows << Stripped;
        Lines << Row.join(QStringLiteral(" | "));
    }
    Shell.HasHeaderRow = Block.HasHeaderRow || IsEmptyGrid;
    Shell.ColumnWidths = Block.ColumnWidths;
    Shell.ColumnAligns = Block.ColumnAligns;
    Shell.IsEmptyGrid = IsEmptyGrid;
    Item.Shell = Shell;
    Item.Text = Lines.join(u'\n');
}

void describe_picture(const proposal_import::Block& Block, BodyItem& Item) {
    Item.ImageBox = {Block.ImageWidthPx, Block.ImageHeightPx};
    for (const proposal_import::ImageSize& Size : Block.ImageSizes) {
        Item.ImageBoxes << QList<int>{std::get<0>(Size), std::get<1>(Size), std::get<2>(Size)};
    }
    // A row of pictures without measured sizes still tells how many there are and how wide.
    if (Item.ImageBoxes.isEmpty() && Block.Images.size() > 1) {
        for (const proposal_import::ImageEntry& Picture : Block.Images) {
            Item.ImageBoxes << QList<int>{Picture.second, 0};
        }
    }
}

}  // namespace

namespace import_outline_detail {

QString _cell_text(const QString& Html) {
    // A run's look (a span, bold, a link) parts no words: a word Word keeps in several runs
    // is one; a break, a paragraph or any other tag stands between words.
    static const QRegularExpression INLINE(
        QStringLiteral("^</?(?:span|b|i|u|s|strike|em|strong|a|sub|sup|font|small|big|mark|code|del|ins)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    const QString WithoutTags = replace_each_match(Html, TAG(), [](const QRegularExpressionMatch& Tag) {
        return INLINE.match(Tag.captured()).hasMatch() ? QString() : QStringLiteral(" ");
    });
    return collapse_whitespace(decode_html_entities(WithoutTags));
}

QString _answer_text(const QString& Html, int& Cleared) {
    static const QRegularExpression BREAK(QStringLiteral("</?(?:td|th|tr|table|p|div|li|br)\\b[^>]*>"),
                                          QRegularExpression::CaseInsensitiveOption);
    QStringList Kept;
    for (const QString& Piece : Html.split(BREAK)) {
        const QString Text = _cell_text(Piece);
        if (trim_unicode(Text).isEmpty()) {
            continue;
        }
        if (!_holds_amount(Text)) {
            Kept << Text;
            continue;
        }
        ++Cleared;
        if (const QString Left = strip_numbers(Text); !Left.isEmpty()) {
            Kept << Left;
        }
    }
    return Kept.join(QLatin1Char(' '));
}

}  // namespace import_outline_detail

QString cell_without_figures(const QString& Text) {
    int Cleared = 0;
    QStringList Lines;
    for (const QString& Line : Text.split(QLatin1Char('\n'))) {
        Lines.append(QStringLiteral("<p>") + Line.toHtmlEscaped() + QStringLiteral("</p>"));
    }
    const QString Shown = import_outline_detail::_answer_text(Lines.join(QString()), Cleared);
    return Cleared > 0 ? Shown : Text;
}

namespace import_outline_detail {

QString _cell_style(const QString& Html) {
    static const QRegularExpression WRAPPED(QStringLiteral(R"re(^<span style="([^"]*)">(.*)</span>$)re"),
                                            QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch Match = WRAPPED.match(Html);
    if (!Match.hasMatch()) {
        return {};
    }
    // The first span must close at the very end: "<span>a</span><span>b</span>" is two looks.
    static const QRegularExpression SPAN_TAG(QStringLiteral("<(/?)span\\b"));
    int Depth = 0;
    for (QRegularExpressionMatchIterator It = SPAN_TAG.globalMatch(Match.captured(2)); It.hasNext();) {
        Depth += It.next().captured(1).isEmpty() ? 1 : -1;
        if (Depth < 0) {
            return {};
        }
    }
    if (Depth != 0) {
        return {};
    }
    return Match.captured(1);
}

BodyItem _describe_block(const proposal_import::Block& Block, int Index) {
    BodyItem Item;
    Item.Kind = Block.Kind;
    Item.BlockIndex = Index;
    Item.Style = Block.Style;
    Item.Align = Block.Align;
    Item.LineHeight = Block.LineHeight;
    Item.SpaceBeforePt = Block.SpaceBeforePt;
    Item.SpaceAfterPt = Block.SpaceAfterPt;
    Item.Page = Block.SourcePage;
    Item.IsItalic = Block.IsItalic;
    Item.IsFormField = Block.IsFormField;
    Item.ListLevel = Block.ListLevel;
    Item.Text = Block.PlainText;
    Item.Html = Block.Html;
    if (Block.Kind == KIND_TABLE) {
        describe_table(Block, Item);
    } else if (Block.Kind == KIND_IMAGE) {
        describe_picture(Block, Item);
    } else {
        Item.Words = word_count(Block.PlainText);
        Item.Sentences = static_cast<int>(import_outline::split_sentences(Block.PlainText).size());
    }
    return Item;
}

QList<BodyItem> _merge_list_items(QList<BodyItem> Items) {
    QList<BodyItem> Result;
    for (BodyItem& Item : Items) {
        if (!is_list_kind(Item.Kind)) {
            Result << std::move(Item);
            continue;
        }
        const QString Text = Item.Text.value_or(QString());
        if (!Result.isEmpty() && Result.last().Kind == Item.Kind && Result.last().ListLevel == Item.ListLevel &&
            Result.last().ListItems) {
            *Result.last().ListItems << Text;
            ++Result.last().Items;
            continue;
        }
        Item.ListItems = QStringList{Text};
        Item.Items = 1;
        Result << std::move(Item);
    }
    for (BodyItem& Item : Result) {
        if (!Item.ListItems) {
            continue;
        }
        int Words = 0;
        for (const QString& Entry : *Item.ListItems) {
            Words += word_count(Entry);
        }
        const double Entries = static_cast<double>(std::max<qsizetype>(Item.ListItems->size(), 1));
        Item.WordsPerItem = static_cast<int>(round_to_places(Words / Entries, 0));
        Item.Words = Words;
    }
    return Result;
}

}  // namespace import_outline_detail
