/*
 * Turns the blocks a reader produced into the finished import result. One pass over the blocks
 * gathers headings, counts and the last page; the gathered headings are then matched against the
 * standard section names, so that step must follow the pass. Word counting and marker stripping
 * are separate helpers that work on the same blocks and runs without changing their input.
 */
#include "services/import/base/import_result.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "services/document/proposal_sections.h"
#include "services/import/base/block_renderer.h"
#include "services/import/base/proposal_import_patterns.h"
#include "services/import/base/word_count.h"
#include "utils/code_points.h"
#include "utils/text_utils.h"

namespace {

using proposal_import::Block;

// The standard names some heading names the same section as (is_same_section), in the
// table's order. Each heading's keys are made once, not once per standard name: a long
// document has thousands of headings.
QStringList recognized_section_names(const QStringList& Headings) {
    QSet<QString> HeadingKeys;
    for (const QString& Heading : Headings) {
        HeadingKeys.unite(section_keys(Heading));
    }
    QStringList Recognized;
    for (const QStringList* Names :
         {&proposal_import::STANDARD_SECTION_NAMES, &proposal_import::STANDARD_SUBSECTION_NAMES}) {
        for (const QString& Name : *Names) {
            // One shared key is enough for a match, and testing each standard name once keeps a
            // name from repeating when several headings match it.
            if (section_keys(Name).intersects(HeadingKeys)) {
                Recognized.append(Name);
            }
        }
    }
    return Recognized;
}

// A value that was given replaces the default even when it is an empty string; only an unset
// optional leaves Field alone.
template <typename T>
void set_if_given(T& Field, const std::optional<T>& Given) {
    if (Given) {
        Field = *Given;
    }
}

}  // namespace

namespace proposal_import {

// The patterns run on the joined text because a marker and the space after it may lie in different
// runs. The offset where the item's words begin is then taken off the front, run by run, so the
// remaining runs keep their formatting.
QList<Run> _strip_list_marker(const QList<Run>& Runs) {
    QList<Run> Copies = Runs;
    QString Joined;
    for (const Run& Item : Copies) {
        Joined += Item.Text;
    }
    qsizetype ItemStart = -1;
    // The bullet pattern is tried first. Its group 1 starts at the item's words, while in the
    // numbered pattern that is group 2.
    if (const QRegularExpressionMatch Bullet = BULLET_LINE_PATTERN->match(Joined); Bullet.hasMatch()) {
        ItemStart = Bullet.capturedStart(1);
    } else if (const QRegularExpressionMatch Number = NUMBERED_LINE_PATTERN->match(Joined); Number.hasMatch()) {
        ItemStart = Number.capturedStart(2);
    }
    if (ItemStart < 0) {
        return Copies;
    }
    // The marker may be spread over several runs; count in code points, as the text reads.
    qsizetype Remaining = code_point_count(Joined.left(ItemStart));
    for (Run& Item : Copies) {
        if (Remaining == 0) {
            break;
        }
        // With runs "1", ". " and "Aims" and words starting at 3, the first run gives up 1
        // character, the second 2, and "Aims" is untouched.
        const qsizetype Taken = std::min(Remaining, code_point_count(Item.Text));
        Item.Text.remove(0, left_code_points(Item.Text, Taken).size());
        Remaining -= Taken;
    }
    Copies.removeIf([](const Run& Item) { return Item.Text.isEmpty(); });
    return Copies;
}

int _count_words(const QList<Block>& Blocks) {
    qsizetype Total = 0;
    for (const Block& Item : Blocks) {
        if (Item.Kind != u"table") {
            Total += whitespace_word_count(Item.PlainText);
            continue;
        }
        for (const QStringList& Row : Item.Rows) {
            for (const QString& Cell : Row) {
                // The replacement below edits the string in place, so it works on a copy and
                // leaves the caller's cell as it was.
                QString Text = Cell;
                Total += whitespace_word_count(Text.replace(TAG_PATTERN, QStringLiteral(" ")));
            }
        }
    }
    return static_cast<int>(Total);
}

ImportedProposal _build_result(const QList<Block>& Blocks, const QString& Title, const QString& FilePath,
                               const QStringList& Warnings, const ResultFurniture& Furniture) {
    ImportedProposal Result;
    Result.Title = Title;
    Result.ContentHtml = blocks_to_html(Blocks);
    // Grown by doubling: the room it did not fill goes back before the result is kept.
    Result.ContentHtml.squeeze();
    // Cleaning the path first drops a trailing slash, which would otherwise make the file name
    // empty: "docs/plan.docx/" gives "plan.docx".
    Result.SourceFileName = QFileInfo(QDir::cleanPath(FilePath)).fileName();
    int LastPage = 0;
    for (const Block& Item : Blocks) {
        if (Item.Kind == u"heading") {
            Result.HeadingTexts.append(Item.PlainText);
        } else if (Item.Kind == u"paragraph") {
            ++Result.ParagraphCount;
        } else if (Item.Kind == u"table" && Item.TableStyle != u"leader") {
            ++Result.TableCount;
        } else if (Item.Kind == u"image") {
            // An image block that lists no pictures still counts as one; a block with three counts
            // as three.
            Result.ImageCount += std::max(1, static_cast<int>(Item.Images.size()));
        }
        LastPage = std::max(LastPage, Item.SourcePage);
    }
    // The count is the highest page number found on a block, so later pages that produced no block
    // are not included. A document without blocks counts as one page.
    Result.SourcePageCount = Blocks.isEmpty() ? 1 : LastPage;
    Result.RecognizedSectionNames = recognized_section_names(Result.HeadingTexts);
    Result.WordCount = _count_words(Blocks);
    Result.Warnings = Warnings;
    Result.Blocks = Blocks;
    // Fields the result keeps as optionals are none by default, so an unset one stays none.
    set_if_given(Result.HeaderText, Furniture.HeaderText);
    set_if_given(Result.FooterText, Furniture.FooterText);
    Result.ShowPageNumbers = Furniture.ShowPageNumbers;
    Result.MarginTopCm = Furniture.MarginTopCm;
    Result.MarginBottomCm = Furniture.MarginBottomCm;
    Result.MarginLeftCm = Furniture.MarginLeftCm;
    Result.MarginRightCm = Furniture.MarginRightCm;
    set_if_given(Result.EmbeddedFontFamilies, Furniture.EmbeddedFontFamilies);
    set_if_given(Result.EmbeddedFontSamples, Furniture.EmbeddedFontSamples);
    return Result;
}

}  // namespace proposal_import
