#include "services/import/build/import_profile_sections.h"
#include "utils/text_patterns.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

#include "services/import/plan/import_matcher.h"
#include "utils/text_utils.h"

using namespace import_document_builder;

namespace {

const QString CELL_SEPARATOR = QStringLiteral(" | ");
const QString ENTRY_TRIM_CHARACTERS = QStringLiteral(" |.\u00B7\u2026_-");

const QRegularExpression PAGE_NUMBER_TAIL = unicode_pattern(QStringLiteral("(?:[\\s|.\u00B7\u2026_-])+\\d{1,4}\\s*$"));
const QRegularExpression DIGITS_ONLY = unicode_pattern(QStringLiteral("^\\d+$"));
// A front matter page's number, in small roman figures ("Preface ........ ii").
const QRegularExpression ROMAN_PAGE_NUMBER_TAIL =
    unicode_pattern(QStringLiteral("(?:^|[\\s|.\u00B7\u2026_-]+)(?=[ivx])x{0,3}(?:ix|iv|v?i{0,3})\\s*$"));
const QRegularExpression NOT_KEY_CHARACTER = unicode_pattern(QStringLiteral("[^a-z0-9]"));
// Case-sensitive on purpose: only the lower-case property names the importers write.
const QRegularExpression SPACING_DECLARATION = unicode_pattern(QStringLiteral("(?:margin|padding)[\\w-]*\\s*:[^;]*;?"));

QSet<QString> contents_ids(const ImportPlan& Plan) {
    QSet<QString> Ids;
    for (const PlanItem& Item : Plan.Items) {
        if (Item.OrgKey == CONTENTS_KEY) {
            Ids.insert(Item.SourceId);
        }
    }
    return Ids;
}

// The contents sections of the outline in document order.
QList<const OutlineNode*> contents_nodes(const SourceOutline& Outline, const ImportPlan& Plan) {
    const QSet<QString> Ids = contents_ids(Plan);
    QList<const OutlineNode*> Nodes;
    if (Ids.isEmpty()) {
        return Nodes;
    }
    for (const OutlineNode& Node : walk(Outline.Sections)) {
        if (Ids.contains(Node.Id)) {
            Nodes.append(&Node);
        }
    }
    return Nodes;
}

// The lines of a contents item's text.
QStringList item_lines(const BodyItem& Item) {
    return split_lines(Item.Text.value_or(QString()));
}

// A contents line as its entry: its first table cell, its page number and leaders removed.
QString entry_text(QString Line) {
    const qsizetype Cell = Line.indexOf(CELL_SEPARATOR);
    if (Cell >= 0) {
        Line.truncate(Cell);
    }
    Line.remove(PAGE_NUMBER_TAIL);
    return trim_characters(Line, ENTRY_TRIM_CHARACTERS);
}

// The entries of a contents item; lines of a number alone are none.
QStringList item_entries(const BodyItem& Item) {
    QStringList Entries;
    for (const QString& Line : item_lines(Item)) {
        const QString Entry = entry_text(Line);
        if (!Entry.isEmpty() && !DIGITS_ONLY.match(Entry).hasMatch()) {
            Entries.append(Entry);
        }
    }
    return Entries;
}

// The compare keys of the headings a Contents lists.
QSet<QString> listed_keys(const QList<ContentsHeading>& Rows) {
    QSet<QString> Keys;
    for (const ContentsHeading& Row : Rows) {
        Keys.insert(_squash(std::get<1>(Row)));
    }
    return Keys;
}

// The first block of the writer's own after a contents section's entries, Listed the compare
// keys of the headings its Contents lists; -1 when nothing follows the entries.
int writers_blocks_after(const OutlineNode& Node, const QSet<QString>& Listed) {
    // An item is one of the Contents' entries when a line of it names a listed heading, or,
    // outside a table, ends in a page number; a table that names no heading is the writer's.
    const auto names_listed = [&Listed](const BodyItem& Item) {
        const QStringList Lines = item_lines(Item);
        return std::any_of(Lines.cbegin(), Lines.cend(),
                           [&](const QString& Line) { return Listed.contains(_squash(entry_text(Line))); });
    };
    const auto ends_in_page_number = [](const BodyItem& Item) {
        if (Item.Kind == QLatin1String("table")) {
            return false;
        }
        const QStringList Lines = item_lines(Item);
        return std::any_of(Lines.cbegin(), Lines.cend(),
                           [](const QString& Line) { return PAGE_NUMBER_TAIL.match(Line).hasMatch(); });
    };
    // Lines with page numbers after a line of the writer's (a List of Figures under its title,
    // "Figure 1", a tab, its caption, a tab, "3") are the writer's list, not the Contents'
    // entries: only an entry that names a listed heading goes back to the Contents, and only
    // while the writer's lines since the entries are a label or two. Once the writer's text
    // has begun (a table, a sentence, a third line), all of it is the writer's, whatever
    // heading a line of it names: a section that runs on under the Contents (the file's own
    // sections in a style the reading does not know as headings) is never taken for entries.
    constexpr int MOST_LABEL_LINES = 2;
    constexpr int MOST_LABEL_WORDS = 8;
    int From = -1;
    int WritersLines = 0;
    bool IsWritersTextBegun = false;
    for (const BodyItem& Item : Node.Body) {
        if (names_listed(Item) && !IsWritersTextBegun) {
            From = -1;
            WritersLines = 0;
        } else if (From >= 0) {
            IsWritersTextBegun = IsWritersTextBegun || Item.Kind == QLatin1String("table") ||
                                 ++WritersLines > MOST_LABEL_LINES ||
                                 whitespace_word_count(Item.Text.value_or(QString())) > MOST_LABEL_WORDS;
        } else if (ends_in_page_number(Item)) {
            continue;
        } else if (Item.BlockIndex >= 0 && !trim_unicode(Item.Text.value_or(QString())).isEmpty()) {
            From = Item.BlockIndex;
            WritersLines = 1;
            IsWritersTextBegun = whitespace_word_count(Item.Text.value_or(QString())) > MOST_LABEL_WORDS;
        }
    }
    return From;
}

}  // namespace

QList<ContentsHeading> contents_headings(const SourceOutline& Outline, const ImportPlan& Plan) {
    QList<ContentsHeading> Candidates;
    for (const PlanItem& Item : Plan.Items) {
        if (!Item.Heading.isEmpty() && Item.OrgKey != CONTENTS_KEY) {
            Candidates.append({Item.Level, Item.Heading, Item.SourceId});
        }
    }
    QSet<QString> Wanted;
    for (const QString& Entry : _source_contents_entries(Outline, Plan)) {
        Wanted.insert(_squash(Entry));
    }
    Wanted.remove(QString());
    QList<ContentsHeading> Listed;
    for (const ContentsHeading& Row : Candidates) {
        if (Wanted.contains(_squash(std::get<1>(Row)))) {
            Listed.append(Row);
        }
    }
    if (!Listed.isEmpty() || Candidates.isEmpty()) {
        return Listed;
    }
    const int TopLevel = std::get<0>(*std::min_element(Candidates.cbegin(), Candidates.cend(),
                                                       [](const ContentsHeading& Left, const ContentsHeading& Right) {
                                                           return std::get<0>(Left) < std::get<0>(Right);
                                                       }));
    for (const ContentsHeading& Row : Candidates) {
        if (std::get<0>(Row) == TopLevel) {
            Listed.append(Row);
        }
    }
    return Listed;
}

namespace import_document_builder {

QString _squash(const QString& Text) {
    QString Key = Text;
    Key.replace(QChar(0xFB01), QStringLiteral("fi"));
    Key.replace(QChar(0xFB02), QStringLiteral("fl"));
    Key.replace(QChar(0xFB00), QStringLiteral("ff"));
    return lower_case(Key).remove(NOT_KEY_CHARACTER);
}

QStringList _source_contents_entries(const SourceOutline& Outline, const ImportPlan& Plan) {
    QStringList Entries;
    for (const OutlineNode* Node : contents_nodes(Outline, Plan)) {
        for (const BodyItem& Item : Node->Body) {
            Entries += item_entries(Item);
        }
    }
    return Entries;
}

int _writers_blocks_after_contents(const OutlineNode& Node, const BuildContext& Context) {
    return writers_blocks_after(Node, listed_keys(Context.Headings));
}

int _unlisted_contents_entries(const SourceOutline& Outline, const ImportPlan& Plan) {
    const QSet<QString> Listed = listed_keys(contents_headings(Outline, Plan));
    int Unlisted = 0;
    for (const OutlineNode* Node : contents_nodes(Outline, Plan)) {
        // The entries end where the writer's own blocks begin, which land as written.
        const int WritersFrom = writers_blocks_after(*Node, Listed);
        for (const BodyItem& Item : Node->Body) {
            if (WritersFrom >= 0 && Item.BlockIndex >= WritersFrom) {
                break;
            }
            if (Item.Kind == QLatin1String("table")) {
                continue;
            }
            // An entry ends in its page number, on its last line or on a line of its own: an
            // entry too long for one line goes on over the next.
            QString Entry;
            for (const QString& Line : item_lines(Item)) {
                Entry = Entry.isEmpty() ? Line : Entry + u' ' + Line;
                if (!PAGE_NUMBER_TAIL.match(Entry).hasMatch() && !ROMAN_PAGE_NUMBER_TAIL.match(Entry).hasMatch()) {
                    continue;
                }
                const QString Key = _squash(entry_text(QString(Entry).remove(ROMAN_PAGE_NUMBER_TAIL)));
                if (!Key.isEmpty() && !DIGITS_ONLY.match(Key).hasMatch() && !Listed.contains(Key)) {
                    ++Unlisted;
                }
                Entry.clear();
            }
        }
    }
    return Unlisted;
}

double _contents_gap(const SourceOutline& Outline, const ImportPlan& Plan) {
    for (const OutlineNode* Node : contents_nodes(Outline, Plan)) {
        if (!Node->Body.isEmpty()) {
            return Node->Body.first().SpaceBeforePt;
        }
    }
    return 0.0;
}

QString _contents_entry_style(const SourceOutline& Outline, const ImportPlan& Plan) {
    for (const OutlineNode* Node : contents_nodes(Outline, Plan)) {
        for (const BodyItem& Item : Node->Body) {
            if (!Item.Style.isEmpty()) {
                return QString(Item.Style).remove(SPACING_DECLARATION);
            }
        }
    }
    return {};
}

}  // namespace import_document_builder
