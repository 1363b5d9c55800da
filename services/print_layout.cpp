#include "services/print_layout.h"

#include <QDate>
#include <QLocale>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <algorithm>

#include "models/proposal.h"
#include "utils/text_utils.h"

namespace {

bool _page_break_before(const QTextFormat& Format) {
    return Format.intProperty(QTextFormat::PageBreakPolicy) & QTextFormat::PageBreak_AlwaysBefore;
}

bool _page_break_after(const QTextFormat& Format) {
    return Format.intProperty(QTextFormat::PageBreakPolicy) & QTextFormat::PageBreak_AlwaysAfter;
}

// Zero-width spaces read as spaces; words are runs of anything else that is not white space.
int count_words(QString Text) {
    Text.replace(ZERO_WIDTH, u' ');
    return static_cast<int>(split_whitespace(Text).size());
}

int _frame_words(const QTextDocument& Document, const QTextFrame& Frame) {
    QTextCursor Cursor(Document.firstBlock());
    Cursor.setPosition(Frame.firstPosition());
    Cursor.setPosition(Frame.lastPosition(), QTextCursor::KeepAnchor);
    return count_words(Cursor.selectedText());
}

bool _has_text_from(QTextFrame::iterator It) {
    for (; !It.atEnd(); ++It) {
        if (It.currentFrame() != nullptr) {
            return true;
        }
        if (!is_blank_text(It.currentBlock().text())) {
            return true;
        }
    }
    return false;
}

}  // namespace

int cover_page_count(const QTextDocument& Document) {
    int Words = 0;
    bool IsFirst = true;
    for (auto It = Document.rootFrame()->begin(); !It.atEnd();) {
        const QTextFrame* Frame = It.currentFrame();
        const QTextFormat Format =
            Frame != nullptr ? QTextFormat(Frame->frameFormat()) : QTextFormat(It.currentBlock().blockFormat());
        const int ItemWords = Frame != nullptr ? _frame_words(Document, *Frame) : count_words(It.currentBlock().text());
        if (!IsFirst && _page_break_before(Format)) {
            return Words > 0 && Words <= COVER_MAX_WORDS && _has_text_from(It) ? 1 : 0;
        }
        Words += ItemWords;
        if (Words > COVER_MAX_WORDS) {
            return 0;
        }
        if (_page_break_after(Format)) {
            ++It;
            return Words > 0 && _has_text_from(It) ? 1 : 0;
        }
        IsFirst = IsFirst && ItemWords == 0 && Frame == nullptr;
        ++It;
    }
    return 0;
}

int cover_end_position(const QTextDocument& Document) {
    if (cover_page_count(Document) == 0) {
        return 0;
    }
    for (QTextBlock Block = Document.firstBlock().next(); Block.isValid(); Block = Block.next()) {
        if (_page_break_before(Block.blockFormat())) {
            return Block.position();
        }
        const QTextBlock Previous = Block.previous();
        if (Previous.isValid() && _page_break_after(Previous.blockFormat())) {
            return Block.position();
        }
    }
    for (auto It = Document.rootFrame()->begin(); !It.atEnd(); ++It) {
        if (const QTextFrame* Frame = It.currentFrame(); Frame != nullptr && _page_break_before(Frame->frameFormat())) {
            return Frame->firstPosition();
        }
    }
    return 0;
}

std::optional<std::pair<int, int>> page_number_label(int PageIndex, int PageCount, int CoverPages) {
    if (PageIndex < CoverPages) {
        return std::nullopt;
    }
    return std::make_pair(PageIndex + 1 - CoverPages, std::max(PageCount - CoverPages, 1));
}

QString resolve_header_footer_text(const QString& Template, const Proposal* Record, int PageNumber, int PageCount) {
    if (Template.isEmpty()) {
        return {};
    }
    QString Text = Template;
    Text.replace(QStringLiteral("{title}"), Record != nullptr ? Record->Title : QString());
    Text.replace(QStringLiteral("{donor}"), Record != nullptr ? Record->DonorName : QString());
    Text.replace(QStringLiteral("{date}"), QLocale::c().toString(QDate::currentDate(), QStringLiteral("dd MMMM yyyy")));
    Text.replace(QStringLiteral("{page}"), QString::number(PageNumber));
    Text.replace(QStringLiteral("{pages}"), QString::number(PageCount));
    return Text.trimmed();
}

std::pair<QString, QString> _split_strip_text(const QString& Text) {
    const qsizetype Tab = Text.indexOf(u'\t');
    if (Tab < 0) {
        return {Text, QString()};
    }
    QString Right = Text.mid(Tab + 1);
    Right.replace(u'\t', u' ');
    return {Text.left(Tab).trimmed(), Right.trimmed()};
}

std::pair<QString, QString> header_strip_text(const Proposal* Record, int PageNumber, int PageCount) {
    if (Record == nullptr) {
        return {};
    }
    return _split_strip_text(resolve_header_footer_text(Record->HeaderText, Record, PageNumber, PageCount));
}

std::tuple<QString, QString, QString> footer_strip_text(const Proposal* Record, int PageNumber, int PageCount) {
    const QString Footer =
        Record != nullptr ? resolve_header_footer_text(Record->FooterText, Record, PageNumber, PageCount) : QString();
    QString PageText;
    if (Record == nullptr || Record->ShowPageNumbers) {
        PageText = PAGE_NUMBER_TEMPLATE;
        PageText.replace(QStringLiteral("{page}"), QString::number(PageNumber));
        PageText.replace(QStringLiteral("{pages}"), QString::number(PageCount));
    }
    if (Footer.isEmpty()) {
        return {QString(), PageText, QString()};
    }
    const auto [Left, Right] = _split_strip_text(Footer);
    return {Left, QString(), PageText.isEmpty() ? Right : PageText};
}

std::pair<double, double> header_footer_heights_pt(const Proposal& Record) {
    const bool HasHeader = !trim_unicode(Record.HeaderText).isEmpty();
    const bool HasFooter = !trim_unicode(Record.FooterText).isEmpty() || Record.ShowPageNumbers;
    return {HasHeader ? HEADER_HEIGHT_PT : 0.0, HasFooter ? FOOTER_HEIGHT_PT : 0.0};
}

double header_footer_height_cm(const Proposal& Record) {
    const auto [Header, Footer] = header_footer_heights_pt(Record);
    return (Header + Footer) / POINTS_PER_INCH * CM_PER_INCH;
}

double header_height_cm(const Proposal& Record) {
    return header_footer_heights_pt(Record).first / POINTS_PER_INCH * CM_PER_INCH;
}
