#include "services/exporters/text_formats.h"

#include <QRegularExpression>
#include <QSet>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <algorithm>

#include "services/document/template_document.h"
#include "utils/text_utils.h"

namespace {

enum class Flavour { Plain, Markdown };

// Characters that show nothing and carry no meaning in a text file: the zero-width space, the
// word joiner, the byte-order mark, and the stand-in character of a picture or other object.
bool is_invisible(QChar Character) {
    switch (Character.unicode()) {
        case 0x200B:
        case 0x2060:
        case 0xFEFF:
        case 0xFFFC:
            return true;
        default:
            return false;
    }
}

// A fragment's text as a text file holds it: invisible characters gone, no-break spaces as
// spaces, a line break inside the paragraph as "\n".
QString readable_text(const QString& Text) {
    QString Result;
    Result.reserve(Text.size());
    for (const QChar Character : Text) {
        if (is_invisible(Character)) {
            continue;
        }
        if (Character == QChar::Nbsp) {
            Result += u' ';
        } else if (Character == QChar::LineSeparator || Character == QChar::ParagraphSeparator) {
            Result += u'\n';
        } else {
            Result += Character;
        }
    }
    return Result;
}

// Inline Markdown syntax escaped with a backslash; "&" only where it would start an entity.
QString escape_markdown(const QString& Text) {
    static const QRegularExpression Entity(QStringLiteral("&(#[0-9]+|#[xX][0-9a-fA-F]+|[A-Za-z][A-Za-z0-9]*);"));
    static const QString Special = QStringLiteral("\\`*_[]<>|~");
    QString Result;
    Result.reserve(Text.size() + 8);
    for (qsizetype Index = 0; Index < Text.size(); ++Index) {
        const QChar Character = Text.at(Index);
        if (Special.contains(Character) ||
            (Character == u'&' &&
             Entity.match(Text, Index, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption)
                 .hasMatch())) {
            Result += u'\\';
        }
        Result += Character;
    }
    return Result;
}

// A line that Markdown would read as a list item, heading, quote or rule when it starts a
// line: its leading mark escaped.
QString escape_line_start(QString Line) {
    static const QRegularExpression Ordered(QStringLiteral("^[0-9]{1,9}(?=[.)](\\s|$))"));
    const QRegularExpressionMatch Match = Ordered.match(Line);
    if (Match.hasMatch()) {
        Line.insert(Match.capturedLength(), u'\\');
    } else if (!Line.isEmpty() && QStringLiteral("#+-=>").contains(Line.front())) {
        Line.prepend(u'\\');
    }
    return Line;
}

// The emphasis of a run of Markdown text; a link is part of the run's identity.
struct RunStyle {
    bool Bold = false;
    bool Italic = false;
    bool Strike = false;
    QString Href;

    bool operator==(const RunStyle&) const = default;

    bool wants(const QString& Marker) const {
        return (Marker == u"**" && Bold) || (Marker == u"*" && Italic) || (Marker == u"~~" && Strike);
    }
};

RunStyle style_of(const QTextCharFormat& Format) {
    return {Format.fontWeight() >= QFont::DemiBold, Format.fontItalic(), Format.fontStrikeOut(),
            Format.isAnchor() ? Format.anchorHref() : QString()};
}

struct Run {
    RunStyle Style;
    QString Text;  // escaped Markdown; "\n" for a line break
    bool IsPicture = false;
};

// Writes runs with emphasis markers closed in the reverse order of their opening, and white
// space kept outside the markers (Markdown does not read "** bold**").
class InlineMarkdown {
public:
    QString write(const QList<Run>& Runs) {
        for (const Run& Piece : Runs) {
            const qsizetype Start = Piece.IsPicture ? 0 : leading_space(Piece.Text);
            if (Start == Piece.Text.size()) {
                _pending += Piece.Text;
                continue;
            }
            const qsizetype End = Piece.IsPicture ? Piece.Text.size() : trailing_space_start(Piece.Text);
            close_unwanted(Piece.Style);
            _out += _pending + Piece.Text.left(Start);
            _pending.clear();
            for (const QString& Marker : {QStringLiteral("**"), QStringLiteral("*"), QStringLiteral("~~")}) {
                if (Piece.Style.wants(Marker) && !_open.contains(Marker)) {
                    _out += Marker;
                    _open.append(Marker);
                }
            }
            const QString Core = Piece.Text.mid(Start, End - Start);
            _out += Piece.Style.Href.isEmpty() || Piece.IsPicture
                        ? Core
                        : QStringLiteral("[") + Core + QStringLiteral("](") + link_target(Piece.Style.Href) + u')';
            _pending = Piece.Text.mid(End);
        }
        close_unwanted(RunStyle());
        return _out + _pending;
    }

    static QString link_target(const QString& Target) {
        if (Target.contains(u' ') || Target.contains(u'(') || Target.contains(u')') || Target.contains(u'<') ||
            Target.contains(u'>')) {
            QString Escaped = Target;
            Escaped.replace(u'<', QStringLiteral("%3C")).replace(u'>', QStringLiteral("%3E"));
            return u'<' + Escaped + u'>';
        }
        return Target;
    }

private:
    static qsizetype leading_space(const QString& Text) {
        qsizetype Index = 0;
        while (Index < Text.size() && Text.at(Index).isSpace()) {
            ++Index;
        }
        return Index;
    }

    static qsizetype trailing_space_start(const QString& Text) {
        qsizetype Index = Text.size();
        while (Index > 0 && Text.at(Index - 1).isSpace()) {
            --Index;
        }
        return Index;
    }

    void close_unwanted(const RunStyle& Style) {
        const auto First = std::find_if(_open.cbegin(), _open.cend(),
                                        [&Style](const QString& Marker) { return !Style.wants(Marker); });
        const qsizetype From = First - _open.cbegin();
        while (_open.size() > From) {
            _out += _open.takeLast();
        }
    }

    QString _out;
    QString _pending;
    QStringList _open;
};

// A heading's text is bold by its level, so its own bold is not written again.
QString markdown_inline(const QTextBlock& Block) {
    const bool IsHeading = Block.blockFormat().headingLevel() > 0;
    QList<Run> Runs;
    for (auto It = Block.begin(); !It.atEnd(); ++It) {
        const QTextFragment Fragment = It.fragment();
        if (!Fragment.isValid()) {
            continue;
        }
        const QTextCharFormat Format = Fragment.charFormat();
        RunStyle Style = style_of(Format);
        Style.Bold = Style.Bold && !IsHeading;
        if (Format.isImageFormat()) {
            const QString Picture =
                QStringLiteral("![](") + InlineMarkdown::link_target(Format.toImageFormat().name()) + u')';
            for (qsizetype Count = Fragment.text().count(QChar::ObjectReplacementCharacter); Count > 0; --Count) {
                Runs.append({Style, Picture, true});
            }
            continue;
        }
        const QString Text = escape_markdown(readable_text(Fragment.text()));
        if (!Runs.isEmpty() && !Runs.last().IsPicture && Runs.last().Style == Style) {
            Runs.last().Text += Text;
        } else {
            Runs.append({Style, Text, false});
        }
    }
    return InlineMarkdown().write(Runs);
}

// Lines of a paragraph without white space at either end; blank lines dropped.
QStringList trimmed_lines(const QString& Text) {
    QStringList Lines;
    for (const QString& Line : Text.split(u'\n')) {
        const QString Trimmed = trim_unicode(Line);
        if (!Trimmed.isEmpty()) {
            Lines.append(Trimmed);
        }
    }
    return Lines;
}

bool is_bullet(QTextListFormat::Style Style) {
    return Style == QTextListFormat::ListDisc || Style == QTextListFormat::ListCircle ||
           Style == QTextListFormat::ListSquare || Style == QTextListFormat::ListStyleUndefined;
}

// Walks a document in reading order and collects its parts: each paragraph, heading, table or
// list is one part, and parts are set apart by a blank line; a list's items go one a line.
class TextWriter {
public:
    TextWriter(const QTextDocument& Document, Flavour Kind) : _document(Document), _kind(Kind) {
        for (const auto& [Block, Text] : template_document::_contents_rows(Document)) {
            _contents_blocks.insert(Block.blockNumber());
        }
    }

    QString write() {
        frame(_document.rootFrame());
        end_list();
        return _parts.isEmpty() ? QString() : _parts.join(QStringLiteral("\n\n")) + u'\n';
    }

private:
    bool markdown() const { return _kind == Flavour::Markdown; }

    QString inline_text(const QTextBlock& Block) const {
        return markdown() ? markdown_inline(Block) : readable_text(Block.text());
    }

    void frame(QTextFrame* Frame) {
        for (auto It = Frame->begin(); !It.atEnd(); ++It) {
            if (QTextFrame* Child = It.currentFrame()) {
                if (auto* Table = qobject_cast<QTextTable*>(Child)) {
                    table(Table);
                } else {
                    frame(Child);
                }
            } else {
                block(It.currentBlock());
            }
        }
    }

    void block(const QTextBlock& Block) {
        const QTextBlockFormat Format = Block.blockFormat();
        const QStringList Lines = trimmed_lines(inline_text(Block));
        QTextList* List = Block.textList();
        if (List != nullptr) {
            if (!Lines.isEmpty()) {
                list_item(List, Block, Lines);
            }
            return;
        }
        end_list();
        if (Lines.isEmpty()) {
            if (markdown() && Format.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)) {
                _parts.append(QStringLiteral("---"));
            }
            return;
        }
        const int Level = Format.headingLevel();
        if (markdown() && Level > 0) {
            QString Heading = Lines.join(u' ');
            if (Heading.endsWith(u'#')) {
                Heading.insert(Heading.size() - 1, u'\\');
            }
            _parts.append(QString(std::min(Level, 6), u'#') + u' ' + Heading);
        } else {
            _parts.append(paragraph_lines(Lines, 0).join(u'\n'));
        }
    }

    // Markdown escapes each line start and ends every line but the last with a hard break;
    // plain text keeps the lines as they are. Lines after the first are indented by Indent.
    QStringList paragraph_lines(const QStringList& Lines, qsizetype Indent) const {
        QStringList Result;
        for (qsizetype Index = 0; Index < Lines.size(); ++Index) {
            QString Line = markdown() ? escape_line_start(Lines.at(Index)) : Lines.at(Index);
            if (markdown() && Index + 1 < Lines.size()) {
                Line += u'\\';
            }
            Result.append(Index == 0 ? Line : QString(Indent, u' ') + Line);
        }
        return Result;
    }

    // One list item at its nesting level: never deeper than one below the item before it, and
    // indented to the text of its parent item so that Markdown nests it there.
    void add_item(int Level, const QString& Marker, const QStringList& Lines) {
        Level = std::clamp(Level, 0, static_cast<int>(_item_columns.size()));
        const qsizetype Indent = Level == 0 ? 0 : _item_columns.at(Level - 1);
        const qsizetype Column = Indent + Marker.size() + 1;
        _item_columns.resize(Level);
        _item_columns.append(Column);
        if (!_list.isEmpty()) {
            _list += u'\n';
        }
        _list += QString(Indent, u' ') + Marker + u' ' + paragraph_lines(Lines, Column).join(u'\n');
    }

    void list_item(QTextList* List, const QTextBlock& Block, const QStringList& Lines) {
        const QTextListFormat Format = List->format();
        QString Marker;
        if (is_bullet(Format.style())) {
            Marker = QStringLiteral("-");
        } else if (!markdown()) {
            Marker = List->itemText(Block);
        }
        if (Marker.isEmpty()) {
            Marker = QString::number(List->itemNumber(Block) + 1) + u'.';
        }
        switch (Block.blockFormat().marker()) {
            case QTextBlockFormat::MarkerType::Checked:
                Marker += QStringLiteral(" [x]");
                break;
            case QTextBlockFormat::MarkerType::Unchecked:
                Marker += QStringLiteral(" [ ]");
                break;
            case QTextBlockFormat::MarkerType::NoMarker:
                break;
        }
        // A new list right after another one starts a part of its own, so that its numbers
        // do not run on from the list before.
        const int Level = std::clamp(Format.indent() - 1, 0, static_cast<int>(_item_columns.size()));
        if (Level == 0 && List != _top_list) {
            end_list();
            _top_list = List;
        }
        add_item(Level, Marker, Lines);
    }

    void end_list() {
        if (!_list.isEmpty()) {
            _parts.append(_list);
            _list.clear();
        }
        _item_columns.clear();
        _top_list = nullptr;
    }

    // The text of a table cell (its paragraphs, and those of a table inside it) on one line.
    QString cell_text(const QTextTableCell& Cell) const {
        QStringList Pieces;
        for (QTextBlock Block = _document.findBlock(Cell.firstPosition());
             Block.isValid() && Block.position() <= Cell.lastPosition(); Block = Block.next()) {
            const QStringList Lines = trimmed_lines(inline_text(Block));
            if (!Lines.isEmpty()) {
                Pieces.append(Lines.join(u' '));
            }
        }
        return Pieces.join(u' ');
    }

    bool is_contents_table(const QTextTable* Table) const {
        for (QTextBlock Block = _document.findBlock(Table->firstPosition());
             Block.isValid() && Block.position() <= Table->lastPosition(); Block = Block.next()) {
            if (_contents_blocks.contains(Block.blockNumber())) {
                return true;
            }
        }
        return false;
    }

    // A row's cells in column order; a cell that spans several columns or rows gives its text
    // once, where it starts.
    QStringList row_cells(const QTextTable* Table, int Row) const {
        QStringList Cells;
        for (int Column = 0; Column < Table->columns(); ++Column) {
            const QTextTableCell Cell = Table->cellAt(Row, Column);
            Cells.append(Cell.row() == Row && Cell.column() == Column ? cell_text(Cell) : QString());
        }
        return Cells;
    }

    void table(const QTextTable* Table) {
        end_list();
        if (is_contents_table(Table)) {
            contents(Table);
        } else if (markdown()) {
            pipe_table(Table);
        } else {
            tab_table(Table);
        }
    }

    // Each Contents row as a list item: the heading, then its page number when it has one.
    void contents(const QTextTable* Table) {
        for (int Row = 0; Row < Table->rows(); ++Row) {
            QStringList Cells = row_cells(Table, Row);
            const QString Number = Table->columns() > 1 ? Cells.takeLast() : QString();
            Cells.removeAll(QString());
            const QString Name = Cells.join(u' ');
            if (Name.isEmpty()) {
                continue;
            }
            const QString Separator = markdown() ? QStringLiteral(" \u2014 ") : QStringLiteral(" .... ");
            add_item(0, QStringLiteral("-"), {Number.isEmpty() ? Name : Name + Separator + Number});
        }
        end_list();
    }

    void tab_table(const QTextTable* Table) {
        QStringList Rows;
        for (int Row = 0; Row < Table->rows(); ++Row) {
            const QString Line = trim_end_unicode(row_cells(Table, Row).join(u'\t'));
            if (!Line.isEmpty()) {
                Rows.append(Line);
            }
        }
        if (!Rows.isEmpty()) {
            _parts.append(Rows.join(u'\n'));
        }
    }

    void pipe_table(const QTextTable* Table) {
        if (Table->rows() == 0 || Table->columns() == 0) {
            return;
        }
        QStringList Rows;
        for (int Row = 0; Row < Table->rows(); ++Row) {
            Rows.append(QStringLiteral("| ") + row_cells(Table, Row).join(QStringLiteral(" | ")) +
                        QStringLiteral(" |"));
            if (Row == 0) {
                Rows.append(QStringLiteral("|") + QStringLiteral(" --- |").repeated(Table->columns()));
            }
        }
        _parts.append(Rows.join(u'\n'));
    }

    const QTextDocument& _document;
    Flavour _kind;
    QSet<int> _contents_blocks;
    QStringList _parts;
    QString _list;                   // the list being written, one item a line
    QList<qsizetype> _item_columns;  // where the text of the last item at each level starts
    const QTextList* _top_list = nullptr;
};

}  // namespace

QString plain_text_of(const QTextDocument& Document) {
    return TextWriter(Document, Flavour::Plain).write();
}

QString markdown_of(const QTextDocument& Document) {
    return TextWriter(Document, Flavour::Markdown).write();
}
