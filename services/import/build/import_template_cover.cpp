// A donor template's own cover page, with the organisation's facts in its blanks.

#include <QRegularExpression>

#include "services/import/base/proposal_import_patterns.h"
#include "services/import/build/import_document_builder.h"
#include "services/import/build/import_profile_sections.h"
#include "services/import/outline/import_cover.h"
#include "services/import/outline/import_outline_records.h"
#include "services/import/plan/import_template.h"
#include "utils/text_patterns.h"
#include "utils/text_utils.h"

namespace {

// A donor's label line: up to sixty characters before a colon of either kind.
const QRegularExpression& LABEL_LINE() {
    static const QRegularExpression Pattern = text_pattern(u"^\\s*[^:\uFF1A]{1,60}[:\uFF1A]");
    return Pattern;
}

}  // namespace

namespace import_document_builder {

namespace {

// One line of the donor's cover: a label or a blank takes the organisation's fact; the donor's
// own line stays as written.
QString _template_cover_line(const BodyItem& Item, const QString& Text, int BlockIndex, bool IsOwnKind,
                             const BuildContext& Context, BuildResult& Result) {
    QString Html;
    const bool HasPlaceholder = import_template::PLACEHOLDER_PATTERN().match(Text).hasMatch();
    // The label line's match ends at the first colon of either kind.
    const QRegularExpressionMatch LabelMatch = LABEL_LINE().match(Text);
    if (LabelMatch.hasMatch() && (trim_end_unicode(Text).endsWith(QLatin1Char(':')) || HasPlaceholder)) {
        const QString Label = trim_unicode(LabelMatch.captured(0).chopped(1));
        const std::optional<QString> Value = label_value(Label, Context);
        if (Value) {
            Html += _p(Label + QStringLiteral(": ") + *Value, Item.Style, Item.Align);
        } else {
            Html += _p(Text, Item.Style, Item.Align);
            Result.UnresolvedLabels[QStringLiteral("cover")].append(Label);
        }
        return Html;
    }
    if (HasPlaceholder) {
        const std::optional<QString> Value = label_value(Text, Context);
        const QString Filled = Value ? replace_each_match(
                                           Text, import_template::PLACEHOLDER_PATTERN(),
                                           [&Value](const QRegularExpressionMatch&) { return *Value; }, 1)
                                     : Text;
        Html += _p(Filled, Item.Style, Item.Align);
        return Html;
    }
    // The donor's own lines (the title, the call and its year, the deadline) are the
    // donor's words: they stay as written, in the donor's bold and italics too.
    const bool IsOwnLine = Item.Kind == QLatin1String("cover-heading") ||
                           (IsOwnKind && BlockIndex >= 0 && BlockIndex < Context.Blocks.size() &&
                            !Context.Blocks.at(BlockIndex).Html.isEmpty());
    return IsOwnLine ? _original_block_html(Context, BlockIndex) : _p(Text, Item.Style, Item.Align);
}

}  // namespace

QString _template_cover_html(const SourceOutline& Outline, const BuildContext& Context,
                             const QList<proposal_import::Block>& /*Blocks*/, BuildResult& Result) {
    if (!Outline.Cover) {
        return {};
    }
    QString Html;
    for (const BodyItem& Item : Outline.Cover->Body) {
        const QString Text = Item.Text.value_or(QString());
        if (Item.Kind == QLatin1String("image") || Item.Kind == QLatin1String("rule") ||
            (Item.Kind == QLatin1String("table") && Item.Shell)) {
            Html += _original_block_html(Context, Item.BlockIndex);
            continue;
        }
        // A list is one item of the cover, its entries the blocks that follow its first: each
        // entry is a line of the donor's own, with its label.
        const qsizetype Entries = Item.ListItems ? Item.ListItems->size() : 0;
        if (Entries > 1 && Item.BlockIndex >= 0 && Item.BlockIndex + Entries <= Context.Blocks.size()) {
            for (qsizetype Entry = 0; Entry < Entries; ++Entry) {
                Html += _template_cover_line(Item, Item.ListItems->at(Entry), static_cast<int>(Item.BlockIndex + Entry),
                                             true, Context, Result);
            }
            continue;
        }
        const bool IsOwnKind = Item.Kind == QLatin1String("cover-heading") || Item.Kind == QLatin1String("paragraph");
        Html += _template_cover_line(Item, Text, Item.BlockIndex, IsOwnKind, Context, Result);
    }
    // A cover that shares its page with the form's first questions (a title and an
    // instruction above them) ends without a page break: the form's page 1 stays one page.
    const qsizetype End = Outline.Cover->BlockEnd;
    const QList<proposal_import::Block>& Source = Context.Blocks;
    const bool SharesItsPage = End > 0 && End < Source.size() && Source.at(End).SourcePage > 0 &&
                               Source.at(End).SourcePage == Source.at(End - 1).SourcePage;
    return SharesItsPage ? Html : Html + proposal_import::PAGE_BREAK_DIV;
}

}  // namespace import_document_builder
