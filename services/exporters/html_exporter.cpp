#include "services/exporters/html_exporter.h"

#include <QFont>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <tuple>

#include "models/proposal.h"
#include "services/document/cover_fit.h"
#include "services/document/print_layout.h"
#include "services/document/slot_anchors.h"
#include "services/exporters/export_file.h"
#include "services/exporters/export_pictures.h"
#include "utils/html_escape.h"
#include "utils/text_utils.h"

namespace {

// The editor keeps the page margins on the root frame, and Qt writes a root frame with margins
// of its own as a layout table around the whole body, which hides every heading and list
// from the programs that read the page. The export gives the root frame the plain format.
void plain_root_frame(QTextDocument& Document) {
    QTextFrame* Root = Document.rootFrame();
    const QTextFrameFormat Old = Root->frameFormat();
    QTextFrameFormat Plain;
    Plain.setMargin(Document.documentMargin());
    if (Old.hasProperty(QTextFormat::BackgroundBrush)) {
        Plain.setBackground(Old.background());
    }
    Root->setFrameFormat(Plain);
}

// A picture of the writer's own cover carries the program's note that it keeps its drawn size;
// on the web page it would be the picture's tooltip, so the page leaves it out.
void drop_as_drawn_titles(QTextDocument& Document) {
    QList<std::tuple<int, int, QTextImageFormat>> Pictures;
    for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next()) {
        for (auto It = Block.begin(); !It.atEnd(); ++It) {
            const QTextFragment Fragment = It.fragment();
            const QTextCharFormat Format = Fragment.charFormat();
            if (Format.isImageFormat() && Format.stringProperty(QTextFormat::ImageTitle) == AS_DRAWN_PICTURE_TITLE) {
                QTextImageFormat Untitled = Format.toImageFormat();
                Untitled.clearProperty(QTextFormat::ImageTitle);
                Pictures.append({Fragment.position(), Fragment.length(), Untitled});
            }
        }
    }
    QTextCursor Cursor(&Document);
    for (const auto& [Position, Length, Format] : Pictures) {
        Cursor.setPosition(Position);
        Cursor.setPosition(Position + Length, QTextCursor::KeepAnchor);
        Cursor.setCharFormat(Format);
    }
}

// Qt writes a list item's character style and its block style as two style attributes of one
// tag; a reader keeps only one of them. Every start tag gets each attribute once, the styles
// joined into one.
QString without_duplicate_attributes(const QString& Html) {
    static const QRegularExpression Tag(
        QStringLiteral("<([A-Za-z][A-Za-z0-9]*)((?:\\s+[A-Za-z-]+=\"[^\"]*\")+)(\\s*/?)>"));
    static const QRegularExpression Attribute(QStringLiteral("\\s+([A-Za-z-]+)=\"([^\"]*)\""));
    QString Result;
    Result.reserve(Html.size());
    qsizetype Done = 0;
    for (auto Tags = Tag.globalMatch(Html); Tags.hasNext();) {
        const QRegularExpressionMatch Match = Tags.next();
        QStringList Names;
        QStringList Values;
        bool Repeated = false;
        for (auto Attributes = Attribute.globalMatch(Match.captured(2)); Attributes.hasNext();) {
            const QRegularExpressionMatch Pair = Attributes.next();
            const qsizetype At = Names.indexOf(Pair.captured(1).toLower());
            Repeated = Repeated || At >= 0;
            if (At < 0) {
                Names.append(Pair.captured(1).toLower());
                Values.append(Pair.captured(2));
            } else if (Names.at(At) == u"style") {
                QString& Style = Values[At];
                if (!trim_unicode(Style).endsWith(u';') && !trim_unicode(Style).isEmpty()) {
                    Style += u';';
                }
                Style += Pair.captured(2);
            }
        }
        if (!Repeated) {
            continue;  // the tag stays as Qt wrote it
        }
        Result += QStringView(Html).mid(Done, Match.capturedStart() - Done);
        Result += u'<' + Match.captured(1);
        for (qsizetype Index = 0; Index < Names.size(); ++Index) {
            Result += u' ' + Names.at(Index) + QStringLiteral("=\"") + Values.at(Index) + u'"';
        }
        Result += Match.captured(3) + u'>';
        Done = Match.capturedEnd();
    }
    Result += QStringView(Html).mid(Done);
    return Result;
}

// A rebuilt Contents names each entry with its section's Contents anchor: on the page each
// entry links to its section's heading.
void link_contents_entries(QTextDocument& Document) {
    QList<std::tuple<int, int, QTextCharFormat>> Links;
    for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next()) {
        for (auto Iterator = Block.begin(); !Iterator.atEnd(); ++Iterator) {
            const QTextFragment Fragment = Iterator.fragment();
            if (!Fragment.isValid()) {
                continue;
            }
            QTextCharFormat Format = Fragment.charFormat();
            for (const QString& Name : Format.anchorNames()) {
                if (Name.startsWith(TOC_ANCHOR_PREFIX) && Format.anchorHref().isEmpty()) {
                    Format.setAnchor(true);
                    Format.setAnchorHref(u'#' + SECTION_ANCHOR_PREFIX + Name.mid(TOC_ANCHOR_PREFIX.size()));
                    Links.append({Fragment.position(), Fragment.length(), Format});
                    break;
                }
            }
        }
    }
    QTextCursor Cursor(&Document);
    for (const auto& [Position, Length, Format] : Links) {
        Cursor.setPosition(Position);
        Cursor.setPosition(Position + Length, QTextCursor::KeepAnchor);
        Cursor.setCharFormat(Format);
    }
}

}  // namespace

HtmlExporter::HtmlExporter()
    : BaseExporter({QStringLiteral("html"), QStringLiteral("HTML"), QStringLiteral(".html"),
                    QStringLiteral("HTML Files (*.html)"), QStringLiteral("Website proposal")}) {}

void HtmlExporter::export_proposal(const Proposal& Record, const QString& FilePath) {
    const auto Document = build_document(Record);
    plain_root_frame(*Document);
    link_contents_entries(*Document);
    drop_as_drawn_titles(*Document);
    // The page carries its pictures, so it shows them wherever it is opened or sent.
    embed_local_pictures(*Document);
    // The page's own font is the one the PDF prints the body in: the theme's body family at
    // the body size (without it Qt names its own default font, a small sans at 9 points).
    QFont BodyFont(theme_for(Record).BodyFontFamily);
    BodyFont.setPointSizeF(BODY_POINT_SIZE);
    Document->setDefaultFont(BodyFont);
    // Qt writes the title as it is given.
    const QString Title = trim_unicode(Record.Title);
    Document->setMetaInformation(QTextDocument::DocumentTitle,
                                 html_escape(Title.isEmpty() ? QStringLiteral("Proposal") : Title));
    write_export_file(FilePath, without_duplicate_attributes(Document->toHtml()).toUtf8());
}
