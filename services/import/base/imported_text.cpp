#include "services/import/base/imported_text.h"

#include <QRegularExpressionMatchIterator>

#include "services/import/base/proposal_import_patterns.h"
#include "services/import/base/run_html.h"
#include "utils/code_points.h"
#include "utils/text_patterns.h"
#include "utils/text_utils.h"

namespace {

// One code point, as its UCS-4 value; -1 when Text is not exactly one code point.
char32_t single_code_point(const QString& Text) {
    if (Text.size() == 1 && !Text.at(0).isSurrogate()) {
        return Text.at(0).unicode();
    }
    if (Text.size() == 2 && Text.at(0).isHighSurrogate() && Text.at(1).isLowSurrogate()) {
        return QChar::surrogateToUcs4(Text.at(0), Text.at(1));
    }
    return static_cast<char32_t>(-1);
}

bool is_single_letter(const QString& Text) {
    const char32_t Code = single_code_point(Text);
    return Code != static_cast<char32_t>(-1) && QChar::isLetter(Code);
}

// A lone lowercase letter that is no word of a language written in Latin letters: not "a"
// or "i", nor French "à" and "y", Spanish "y", "o" and "e", Polish "w", "z" and "u", Czech
// "k", "s" and "v", nor any letter with a mark.
bool is_stray_letter(const QString& Text) {
    const char32_t Code = single_code_point(Text);
    return Code != static_cast<char32_t>(-1) && Code < 0x80 && QStringView(u"bcdfghjlmnpqrtx").contains(QChar(Code));
}

qsizetype visible_length(const QString& Text) {
    return code_point_count(trim_unicode(Text));
}

// Whether at least 60 % of the runs' visible characters (run ends trimmed) have Flag set.
bool is_mostly(const QList<proposal_import::Run>& Runs, bool proposal_import::Run::*Flag) {
    qsizetype TextChars = 0;
    qsizetype FlaggedChars = 0;
    for (const proposal_import::Run& Item : Runs) {
        const qsizetype Visible = visible_length(Item.Text);
        TextChars += Visible;
        if (Item.*Flag) {
            FlaggedChars += Visible;
        }
    }
    return TextChars > 0 && static_cast<double>(FlaggedChars) / static_cast<double>(TextChars) >= 0.6;
}

}  // namespace

namespace proposal_import {

QString _replace_ligatures(const QString& Text) {
    QString Cleaned = Text;
    for (const auto& [Ligature, Letters] : LIGATURES) {
        Cleaned.replace(Ligature, Letters);
    }
    return Cleaned;
}

QString _clean_text(const QString& Text) {
    QString Cleaned = _replace_ligatures(Text);
    // Only the spaces close up; a tab or no-break space inside the stretch stays.
    Cleaned = replace_each_match(Cleaned, SPACED_LETTERS_PATTERN,
                                 [](const QRegularExpressionMatch& Match) { return Match.captured(1).remove(u' '); });
    return _rejoin_split_words(Cleaned);
}

QString _rejoin_split_words(const QString& Text) {
    int StrayCount = 0;
    QRegularExpressionMatchIterator Matches = STRAY_LETTER_PATTERN->globalMatch(Text);
    while (Matches.hasNext() && StrayCount < 2) {
        Matches.next();
        ++StrayCount;
    }
    if (StrayCount < 2) {
        return Text;
    }
    // Only the space splits: consecutive spaces give empty parts, which keep their place.
    QStringList Parts = Text.split(u' ');
    QList<bool> IsStray;
    IsStray.reserve(Parts.size());
    for (const QString& Part : Parts) {
        IsStray.append(is_stray_letter(Part));
    }
    QStringList Joined;
    for (qsizetype Index = 0; Index < Parts.size(); ++Index) {
        if (!IsStray.at(Index)) {
            Joined.append(Parts.at(Index));
            continue;
        }
        const QString Next = Index + 1 < Parts.size() ? Parts.at(Index + 1) : QString();
        if (!Next.isEmpty() && !is_single_letter(Next)) {
            // The letter begins the word in front of it.
            Parts[Index + 1] = Parts.at(Index) + Next;
        } else if (!Joined.isEmpty()) {
            Joined.last() += Parts.at(Index);
        } else {
            Joined.append(Parts.at(Index));
        }
    }
    return Joined.join(u' ');
}

Block _text_block(const QString& Kind, const QList<Run>& Runs, int Level, const QString& Align) {
    QString Text;
    for (const Run& Item : Runs) {
        Text += Item.Text;
    }
    Block Made;
    Made.Kind = Kind;
    Made.Level = Level;
    Made.Align = Align;
    Made.Html = _runs_to_html(Runs, _dominant_appearance(Runs));
    // A line break the writer typed inside a paragraph or a cell (an address, a signature)
    // stays one on the page; HTML would run the lines together. A heading's lines stay one
    // line, as the section list shows it.
    if (Kind != QLatin1String("heading")) {
        Made.Html.replace(u'\n', QStringLiteral("<br>"));
    }
    Made.PlainText = trim_unicode(Text);
    Made.Style = _css_for(_dominant_appearance(Runs));
    Made.IsItalic = is_mostly(Runs, &Run::IsItalic);
    return Made;
}

QString _cell_html(const QList<Run>& Runs) {
    const Block Cell = _text_block(QStringLiteral("paragraph"), Runs);
    QString Style = Cell.Style;
    if (is_mostly(Runs, &Run::IsBold)) {
        Style += QStringLiteral("font-weight:bold;");
    }
    if (Cell.IsItalic) {
        Style += QStringLiteral("font-style:italic;");
    }
    if (Style.isEmpty() || Cell.Html.isEmpty()) {
        return Cell.Html;
    }
    return QStringLiteral("<span style=\"") + Style + QStringLiteral("\">") + Cell.Html + QStringLiteral("</span>");
}

QRegularExpression name_mention_pattern(const QString& Name) {
    static const QRegularExpression ARTICLE =
        unicode_pattern(QStringLiteral("^the\\s+"), QRegularExpression::CaseInsensitiveOption);
    const QString Trimmed = trim_unicode(Name).remove(ARTICLE);
    if (Trimmed.isEmpty()) {
        return QRegularExpression(QStringLiteral("("));
    }
    const auto words = [](const QString& Text) {
        QStringList Words;
        for (const QString& Word : split_whitespace(Text)) {
            Words << QRegularExpression::escape(Word);
        }
        return Words.join(QStringLiteral("\\s+"));
    };
    // A running line set in capitals writes the name in capitals.
    QString Forms = QStringLiteral("(?:[Tt]he\\s+)?") + words(Trimmed);
    if (const QString Capitals = Trimmed.toUpper(); Capitals != Trimmed) {
        Forms += QStringLiteral("|(?:THE\\s+)?") + words(Capitals);
    }
    return unicode_pattern(QStringLiteral("(?<![\\w])(?:") + Forms + QStringLiteral(")(?![\\w])"));
}

bool mentions_name(const QString& Text, const QString& Name) {
    const QRegularExpression Pattern = name_mention_pattern(Name);
    return Pattern.isValid() && Pattern.match(Text).hasMatch();
}

QString _line_without_names(const QString& Line, const QStringList& Names) {
    static const QString SEPARATORS = QStringLiteral("\u00B7\u2022|,:;\u2013\u2014-");
    static const QRegularExpression DANGLING_START =
        unicode_pattern(QStringLiteral("^[\\s%1]+").arg(QRegularExpression::escape(SEPARATORS)));
    static const QRegularExpression DANGLING_END =
        unicode_pattern(QStringLiteral("[\\s%1]+$").arg(QRegularExpression::escape(SEPARATORS)));
    // Two separators with only spaces between them, left where a name stood between them.
    static const QRegularExpression DOUBLED =
        unicode_pattern(QStringLiteral("\\s*([%1])(?:\\s*[%1])+\\s*").arg(QRegularExpression::escape(SEPARATORS)));
    // A name leaves the line whole or not at all: a mention inside a longer name ("Lango" of
    // "Lango Reading Trust", "Sahel Women" of "Sahel Women's Cooperative", "Health Outreach"
    // of "Community Health Outreach") is part of that name and stays.
    static const QRegularExpression NAME_GOES_ON =
        unicode_pattern(QStringLiteral("^(?:['\u2019]s\\b|[ \\t\\x{00A0}]+\\p{Lu})"));
    static const QRegularExpression NAME_WENT_BEFORE =
        unicode_pattern(QStringLiteral("\\p{Lu}[\\p{L}'\u2019]*[ \\t\\x{00A0}]+$"));
    QString Text = Line;
    bool IsChanged = false;
    for (const QString& Name : Names) {
        const QRegularExpression Pattern = name_mention_pattern(Name);
        if (!Pattern.isValid()) {
            continue;
        }
        const QString Before = Text;
        Text = replace_each_match(Before, Pattern, [&Before](const QRegularExpressionMatch& Match) {
            const bool IsPart = NAME_GOES_ON.match(QStringView(Before).mid(Match.capturedEnd())).hasMatch() ||
                                NAME_WENT_BEFORE.match(QStringView(Before).left(Match.capturedStart())).hasMatch();
            return IsPart ? Match.captured(0) : QString();
        });
        IsChanged = IsChanged || Text != Before;
    }
    if (!IsChanged) {
        return Line;
    }
    Text.replace(DOUBLED, QStringLiteral(" \\1 "));
    Text.remove(DANGLING_START).remove(DANGLING_END);
    return collapse_whitespace(Text);
}

}  // namespace proposal_import
