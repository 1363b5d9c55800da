#pragma once

#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextFormat>
#include <optional>
#include <utility>

#include "services/budget/budget_document.h"

class QTextBlock;
class QTextDocument;
class QTextTable;

// Marks the format of a budget table the edits inserted; lives only in the open document.
inline constexpr int BUDGET_TABLE_PROPERTY = QTextFormat::UserProperty + BUDGET_TABLE_FORMAT_PROPERTY_OFFSET;

// The edits the maker's parts make to the proposal's text, on the document itself (the open
// proposal's text, or any document of the same shape). Positions are document positions,
// clamped into the document, never rejected. Each insert or replace is one undo step and joins
// an edit block the caller holds open. Holds the document by reference: it outlives no call.
// GUI thread, as the document.
class ProposalTextEdits {
public:
    // With DraftsAreOffline the banner line above a draft placed with IsAiGenerated says that
    // the draft was written offline without the model, else "AI-generated".
    explicit ProposalTextEdits(QTextDocument& Text, bool DraftsAreOffline = false)
        : _text(Text), _drafts_are_offline(DraftsAreOffline) {}

    // Draft text to body HTML: the formatter's build_body_html, unchanged.
    static QString plain_text_to_html(const QString& Text);
    // A heading (level clamped to 1..6) and its body in a fresh block at Position; the
    // start position of the new heading block.
    int insert_heading_and_body(int Position, const QString& HeadingText, int HeadingLevel = 1,
                                const QString& BodyPlainText = QString(), bool IsAiGenerated = false,
                                const QString& ExtraHtml = QString(), bool IsPageBreakBefore = false);
    // The body directly under the heading at HeadingStartPosition; false when no block is there.
    bool insert_body_under_heading(int HeadingStartPosition, const QString& BodyPlainText, bool IsAiGenerated = false,
                                   const QString& ExtraHtml = QString());
    // A whole page (cover, contents, blank page …) in a fresh block at Position.
    void insert_page_html(int Position, const QString& Html);
    // Whether the section body (from the block after the heading up to EndPosition) holds
    // tables, images or links.
    bool section_has_pinned_content(int HeadingStartPosition, int EndPosition) const;
    // Replaces the section body with the new draft; its tables, images and links come back
    // behind it (then ExtraHtml is left out). The next heading's block is never touched.
    bool replace_section_body(int HeadingStartPosition, int EndPosition, const QString& NewBodyPlainText,
                              bool IsAiGenerated = false, const QString& ExtraHtml = QString());
    // Writes the budget HTML into the Budget section [StartPosition, EndPosition): the
    // earlier budget insertion there (its tables, titles, chart and caption) is replaced,
    // else the budget goes to the section's end. One undo step. Always true. AfterPosition,
    // when given, is told the position right after the budget written.
    bool insert_budget_table(int StartPosition, int EndPosition, const QString& TableHtml,
                             int* AfterPosition = nullptr);
    // Sets a page break before the block at Position; false on the first block.
    bool force_page_break_at(int Position);

private:
    QString _body_html(const QString& BodyPlainText, bool IsAiGenerated) const;
    static std::pair<QTextBlockFormat, QTextCharFormat> _heading_formats(int HeadingLevel);
    void _clear_page_break_on_first_block();
    QString _extract_pinned_fragments_html(int StartPosition, int EndPosition) const;
    std::pair<int, int> _section_body_range(const QTextBlock& HeadingBlock, int EndPosition) const;
    QTextTable* _find_budget_table(int StartPosition, int EndPosition) const;
    std::optional<std::pair<int, int>> _earlier_budget_insertion(int StartPosition, int EndPosition) const;
    int _end_of_trailing_chart_block(int Position) const;
    static bool _is_image_only_block(const QTextBlock& Block);
    void _tag_budget_tables(int StartPosition, int EndPosition);

    QTextDocument& _text;
    bool _drafts_are_offline = false;
};

// The text's whole HTML in one go, its stored form (the page view lays it out at 100 %, so
// it is the same at every zoom). Counted: a long text's HTML is written in slices between the
// writer's keys (SlicedHtmlWriter), and tests watch that no save writes it whole in one turn.
QString whole_text_html(const QTextDocument& Text);
// How many times whole_text_html has run on this program's GUI thread.
int whole_text_html_writes();
