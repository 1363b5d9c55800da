/*
 * Turns styled text runs into inline HTML and finds the look that weighs most among them.
 * _dominant_appearance gives a block's heaviest look, and _runs_to_html compares each run with the
 * look it is handed, taking the CSS for a differing one from _css_for. Each kind of text has its
 * own treatment: run text goes through _escape, font names through safe_font_text, link targets
 * through toHtmlEscaped. No state is kept between calls.
 */
#include "services/import/base/run_html.h"

#include <QHash>
#include <cstdio>
#include <utility>

#include "utils/code_points.h"
#include "utils/text_utils.h"

namespace {

bool is_unsafe_in_style(QChar Character) {
    return Character == u'"' || Character == u'<' || Character == u'>' || Character == u'&' || Character == u'\\' ||
           Character.category() == QChar::Other_Control;
}

// One comma-separated entry of a font list: the quotes around a quoted name stay, every
// other single quote goes.
QString balanced_quotes(const QString& Entry) {
    qsizetype First = 0;
    while (First < Entry.size() && is_unicode_space(Entry.at(First))) {
        ++First;
    }
    qsizetype Last = Entry.size() - 1;
    // For an entry of white space alone First has run past Last, so this loop reads nothing and
    // the entry counts as unquoted.
    while (Last > First && is_unicode_space(Entry.at(Last))) {
        --Last;
    }
    // Last > First keeps a lone quote from passing as both ends of a pair. So 'A'B' becomes 'AB',
    // while A'B becomes AB.
    const bool IsQuoted = Last > First && Entry.at(First) == u'\'' && Entry.at(Last) == u'\'';
    QString Kept;
    Kept.reserve(Entry.size());
    for (qsizetype Index = 0; Index < Entry.size(); ++Index) {
        if (Entry.at(Index) != u'\'' || (IsQuoted && (Index == First || Index == Last))) {
            Kept += Entry.at(Index);
        }
    }
    return Kept;
}

// Font text fit for a double-quoted style attribute.
QString safe_font_text(const QString& Font) {
    QString Cleaned;
    Cleaned.reserve(Font.size());
    // Cleaning comes before the split: in <'Arial' the leading < would otherwise hide the opening
    // quote, and the name would lose both.
    for (const QChar Character : Font) {
        if (!is_unsafe_in_style(Character)) {
            Cleaned += Character;
        }
    }
    if (!Cleaned.contains(u'\'')) {
        return Cleaned;
    }
    QStringList Entries = Cleaned.split(u',');
    for (QString& Entry : Entries) {
        Entry = balanced_quotes(Entry);
    }
    return Entries.join(u',');
}

// At most six significant digits, no trailing zeros: 12 -> "12", 10.5 -> "10.5".
QString general_number(double Value) {
    char Buffer[64];
    std::snprintf(Buffer, sizeof Buffer, "%g", Value);
    return QString::fromLatin1(Buffer);
}

// Both the weighing and the span test ask this, so a run of spaces neither counts towards the
// dominant look nor gets a span.
bool has_visible_text(const QString& Text) {
    return !trim_unicode(Text).isEmpty();
}

}  // namespace

namespace proposal_import {

QString _escape(const QString& Text) {
    QString Escaped = Text;
    // Replaced last, this would turn the &lt; made from < into &amp;lt;.
    Escaped.replace(u'&', QStringLiteral("&amp;"));
    Escaped.replace(u'<', QStringLiteral("&lt;"));
    Escaped.replace(u'>', QStringLiteral("&gt;"));
    return Escaped;
}

QString _css_for(const Appearance& Look) {
    QString Css;
    if (!Look.Font.isEmpty()) {
        Css += QStringLiteral("font-family:") + safe_font_text(Look.Font) + u';';
    }
    if (Look.Size != 0.0) {
        Css += QStringLiteral("font-size:") + general_number(Look.Size) + QStringLiteral("pt;");
    }
    if (!Look.Color.isEmpty()) {
        Css += QStringLiteral("color:") + Look.Color + u';';
    }
    return Css;
}

Appearance _dominant_appearance(const QList<Run>& Runs) {
    QList<std::pair<Appearance, qsizetype>> Weights;  // in the order first met
    // Holds positions in Weights, which stay right as that list grows; a tie is settled by the
    // list because the hash has no fixed order.
    QHash<Appearance, qsizetype> IndexOf;
    for (const Run& Item : Runs) {
        if (!has_visible_text(Item.Text)) {
            continue;
        }
        const Appearance Look = Item.appearance();
        auto Found = IndexOf.constFind(Look);
        if (Found == IndexOf.constEnd()) {
            // The size is read before the append, so it is the new entry's index.
            Found = IndexOf.insert(Look, Weights.size());
            Weights.append({Look, 0});
        }
        // Runs of 3, 5 and 4 code points in looks A, B and A weigh 7 for A and 5 for B, so A wins.
        Weights[*Found].second += code_point_count(Item.Text);
    }
    const std::pair<Appearance, qsizetype>* Best = nullptr;
    // Best points into Weights, so Entry must be a reference; a copy would be gone after its turn.
    for (const auto& Entry : Weights) {
        if (Best == nullptr || Entry.second > Best->second) {
            Best = &Entry;
        }
    }
    return Best == nullptr ? Appearance{} : Best->first;
}

QString _runs_to_html(const QList<Run>& Runs, const Appearance& Dominant) {
    QString Html;
    for (const Run& Item : Runs) {
        if (Item.Text.isEmpty()) {
            continue;
        }
        QString Fragment = _escape(Item.Text);
        // A run set in a face embedded in the source keeps its weight and slant too: the
        // face is dropped when the machine has it installed or cannot draw with it, and the
        // text then stands in its fallback families.
        if (Item.IsBold) {
            Fragment = QStringLiteral("<b>") + Fragment + QStringLiteral("</b>");
        }
        if (Item.IsItalic) {
            Fragment = QStringLiteral("<i>") + Fragment + QStringLiteral("</i>");
        }
        if (Item.IsUnderline) {
            Fragment = QStringLiteral("<u>") + Fragment + QStringLiteral("</u>");
        }
        if (has_visible_text(Item.Text)) {
            const Appearance Look = Item.appearance();
            if (Look != Dominant) {
                const QString Css = _css_for(Look);
                // An empty look can differ from Dominant yet yield no CSS; the run then goes
                // without a span.
                if (!Css.isEmpty()) {
                    Fragment = QStringLiteral("<span style=\"") + Css + QStringLiteral("\">") + Fragment +
                               QStringLiteral("</span>");
                }
            }
        }
        if (!Item.Href.isEmpty()) {
            // Unlike _escape, toHtmlEscaped also turns double quotes into entities, which a value
            // inside href needs.
            Fragment = QStringLiteral("<a href=\"") + Item.Href.toHtmlEscaped() + QStringLiteral("\">") + Fragment +
                       QStringLiteral("</a>");
        }
        Html += Fragment;
    }
    // Only the two ends of the joined text are trimmed: a plain " a" and a bold "b " give a<b>b
    // </b>.
    return trim_unicode(Html);
}

}  // namespace proposal_import
