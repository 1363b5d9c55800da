/*
 * Ties the pictures in a rich-text document to their stored visuals. An image's source name
 * carries an id and a revision, so parse_visual_source is the shared step that tells a stored
 * visual from other images. A redraw collects the image positions, loads the specs, has the store
 * draw them and then swaps the image formats in place. A swap leaves the text length alone, so
 * positions gathered at the start stay valid throughout.
 */
#include "services/visuals/document_visuals.h"

#include "services/visuals/visual_drawing.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>
#include <algorithm>

#include "utils/file_uri.h"
#include "utils/numeric.h"

namespace {

QString _local_path(const QString& Source) {
    if (Source.isEmpty() || !Source.startsWith(QStringLiteral("file:"))) {
        return Source;
    }
    const QString Path = QUrl(Source).toLocalFile();
    return Path.isEmpty() ? Source : Path;
}

}  // namespace

// "/pictures/tmv-0123456789ab-7.png" gives the pair "0123456789ab" and 7.
std::optional<std::pair<QString, int>> parse_visual_source(const QString& Source) {
    const QRegularExpressionMatch Match = IMAGE_SOURCE_PATTERN.match(_local_path(Source));
    if (!Match.hasMatch()) {
        return std::nullopt;
    }
    bool IsNumber = false;
    const int Revision = Match.captured(2).toInt(&IsNumber);
    // The pattern sets no limit on the digits, so a revision too large for an int, such as
    // 99999999999, is rejected here.
    if (!IsNumber) {
        return std::nullopt;
    }
    return std::make_pair(Match.captured(1), Revision);
}

// A caret sits between two characters, so both neighbours are tried: for position 5 the character
// at 5, then the one at 4. The returned position is the picture's own and may be one less than
// Position.
std::optional<std::tuple<int, QString, int>> visual_at(const QTextDocument& Document, int Position) {
    // The count includes the closing paragraph separator: "ab" counts 3, which leaves 0 and 1 as
    // candidates.
    const int LastPosition = Document.characterCount() - 1;
    for (const int Candidate : {Position, Position - 1}) {
        if (Candidate < 0 || Candidate >= LastPosition) {
            continue;
        }
        // QTextCursor takes a non-const document; the cursor here only selects and reads.
        QTextCursor Cursor(const_cast<QTextDocument*>(&Document));
        // A picture is one character: selected by position, without laying the text out.
        Cursor.setPosition(Candidate);
        Cursor.setPosition(Candidate + 1, QTextCursor::KeepAnchor);
        // With a selection this is the format of the character before the cursor, which the second
        // move left at Candidate + 1.
        const QTextCharFormat Format = Cursor.charFormat();
        if (!Format.isImageFormat()) {
            continue;
        }
        if (const auto Visual = parse_visual_source(Format.toImageFormat().name())) {
            return std::make_tuple(Candidate, Visual->first, Visual->second);
        }
    }
    return std::nullopt;
}

// Donut rows of Staff 60 and Travel 20 total 80 and add "Staff 75% · Travel 25%" to the label.
// Shares are rounded one by one, so three equal ones read 33% each and sum to 99.
QString visual_description(const VisualSpec& Spec) {
    const QString* Label = KIND_LABELS.find(Spec.Kind);
    const QString Kind = Label == nullptr ? QStringLiteral("Visual") : *Label;
    if (Spec.Kind != VISUAL_DONUT) {
        return Kind;
    }
    // Each category with its share of the ring, as the chart's legend shows it.
    using namespace document_visuals;
    const QList<QStringList> Rows = _labelled_rows(Spec.Rows);
    QList<double> Values;
    for (const QStringList& Row : Rows) {
        // A missing or negative amount becomes 0 instead of being skipped, which keeps Values
        // aligned with Rows by index.
        Values.append(Row.size() > 1 ? std::max(_finite_or_zero(parse_number(Row[1])), 0.0) : 0.0);
    }
    const double Total = _finite_or_zero(neumaier_sum(Values));
    // Guards the division below; a sum that overflowed was turned into 0 and also ends here.
    if (Rows.isEmpty() || Total <= 0.0) {
        return Kind;
    }
    QStringList Pieces;
    for (qsizetype Index = 0; Index < Rows.size(); ++Index) {
        Pieces.append(Rows[Index].value(0).trimmed() + u' ' + format_fixed(Values[Index] / Total * 100, 0) + u'%');
    }
    return Kind + QStringLiteral(": ") + Pieces.join(QStringLiteral(" \u00B7 "));
}

QString visual_image_html(const QString& ImagePath, const VisualSpec& Spec) {
    const int Height = visual_height(Spec);
    return QStringLiteral("<p align=\"center\" style=\"margin-top:6px; margin-bottom:10px;\"><img src=\"") +
           file_uri(ImagePath) + QStringLiteral("\" width=\"") + QString::number(VISUAL_WIDTH_PX) +
           QStringLiteral("\" height=\"") + QString::number(Height) + QStringLiteral("\" alt=\"") +
           visual_description(Spec).toHtmlEscaped() + QStringLiteral("\"></p>");
}

QList<std::pair<int, QString>> image_positions(const QTextDocument& Document) {
    QList<std::pair<int, QString>> Images;
    for (QTextBlock Block = Document.firstBlock(); Block.isValid(); Block = Block.next()) {
        for (auto It = Block.begin(); !It.atEnd(); ++It) {
            const QTextFragment Fragment = It.fragment();
            if (Fragment.isValid() && Fragment.charFormat().isImageFormat()) {
                Images.append({Fragment.position(), Fragment.charFormat().toImageFormat().name()});
            }
        }
    }
    return Images;
}

// Position must be that of an image character, as image_positions reports it. With a Cursor given,
// that cursor is moved and keeps the picture selected afterwards.
void replace_visual_image(QTextDocument& Document, int Position, const QString& NewImagePath, const VisualSpec& Spec,
                          QTextCursor* Cursor) {
    const int Height = visual_height(Spec);
    QTextCursor Own(&Document);
    QTextCursor& Used = Cursor == nullptr ? Own : *Cursor;
    // A picture is one character: selected by position, without laying the text out.
    Used.setPosition(Position);
    Used.setPosition(Position + 1, QTextCursor::KeepAnchor);
    // Starting from the current format carries over the properties that are not set below.
    QTextImageFormat Format = Used.charFormat().toImageFormat();
    Format.setName(file_uri(NewImagePath));
    Format.setWidth(VISUAL_WIDTH_PX);
    Format.setHeight(Height);
    // The description follows what the picture now shows (a budget's new shares).
    Format.setProperty(QTextFormat::ImageAltText, visual_description(Spec));
    Used.setCharFormat(Format);
}

int rerender_document_visuals(QTextDocument& Document, const ThemeDefinition& Theme, const VisualStore& Store) {
    // The pictures are drawn side by side; the files and the swaps follow in document order.
    QList<int> Positions;
    QList<VisualStore::RenderRequest> Requests;
    for (const auto& [Position, Name] : image_positions(Document)) {
        const auto Visual = parse_visual_source(Name);
        if (!Visual) {
            continue;
        }
        if (auto Spec = Store.load(Visual->first)) {
            Positions.append(Position);
            Requests.append({std::move(*Spec), Visual->first});
        }
    }
    const auto Drawn = Store.render_all(Requests, Theme);
    int Count = 0;
    QTextCursor Cursor(&Document);
    // One edit block makes all the swaps a single undo step.
    Cursor.beginEditBlock();
    try {
        for (qsizetype Index = 0; Index < Drawn.size(); ++Index) {
            // A record naming no known kind stops the redraw here; the earlier swaps stay.
            if (!Drawn.at(Index)) {
                throw UnknownVisualKindError(Requests.at(Index).Spec.Kind);
            }
            replace_visual_image(Document, Positions.at(Index), Drawn.at(Index)->second, Requests.at(Index).Spec,
                                 &Cursor);
            ++Count;
        }
    } catch (...) {
        // The block has to be closed before the exception leaves, or the document would stay in an
        // open edit.
        Cursor.endEditBlock();
        throw;
    }
    Cursor.endEditBlock();
    return Count;
}

// Counts occurrences, not distinct visuals: one sample placed twice adds 2, and a record that does
// not load adds 0.
int count_sample_visuals(const QTextDocument& Document, const VisualStore& Store) {
    int Count = 0;
    for (const auto& Image : image_positions(Document)) {
        if (const auto Visual = parse_visual_source(Image.second)) {
            const auto Spec = Store.load(Visual->first);
            Count += Spec && Spec->IsSample ? 1 : 0;
        }
    }
    return Count;
}
