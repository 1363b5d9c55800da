#include "services/funders/fund_dates.h"

#include <QHash>
#include <algorithm>
#include <string_view>

#include "utils/text_utils.h"

namespace {

constexpr int CUE_WINDOW_CHARACTERS = 80;

const QString MONTH = QStringLiteral(
    "(?:Jan(?:uary)?|Feb(?:ruary)?|Mar(?:ch)?|Apr(?:il)?|May|Jun(?:e)?|Jul(?:y)?|Aug(?:ust)?|Sep(?:t(?:ember)?)?|"
    "Oct(?:ober)?|Nov(?:ember)?|Dec(?:ember)?)");
const QString ORDINAL = QStringLiteral("(?:st|nd|rd|th)?");

QRegularExpression caseless(const QString& Pattern) {
    return text_pattern(Pattern, QRegularExpression::CaseInsensitiveOption);
}

const QRegularExpression& date_pattern() {
    static const QRegularExpression Pattern = caseless(
        QStringLiteral("(?:") + MONTH + QStringLiteral("\\s+\\d{1,2}") + ORDINAL +
        QStringLiteral(",?\\s+\\d{4}|\\d{1,2}") + ORDINAL + QStringLiteral("\\s+(?:of\\s+)?") + MONTH +
        QStringLiteral(",?\\s+\\d{4}|\\d{1,2}[-/ ]") + MONTH + QStringLiteral("[-/ ]\\d{4}|\\d{4}-\\d{2}-\\d{2})"));
    return Pattern;
}

const QRegularExpression& range_pattern() {
    static const QRegularExpression Pattern = caseless(QStringLiteral("(\\d{1,2})\\s+(") + MONTH +
                                                       QStringLiteral(")(?:\\s+(\\d{4}))?\\s+to\\s+(\\d{1,2})\\s+(") +
                                                       MONTH + QStringLiteral(")(?:,?\\s+(\\d{4}))"));
    return Pattern;
}

QList<fund_scrape::DateCue> compile_all(std::initializer_list<std::pair<const char*, const char*>> Cues) {
    QList<fund_scrape::DateCue> Compiled;
    for (const auto& [Pattern, Needed] : Cues) {
        Compiled.append({caseless(QString::fromLatin1(Pattern)), QString::fromLatin1(Needed)});
    }
    return Compiled;
}

// Text with A to Z in lower case and every other character as it is: the same length, so
// that a search in it finds the places to look at in Text. Text holding a character that a
// case-blind pattern takes for an ASCII letter (the long s, the Kelvin sign) gives a null
// string: then every cue is searched for.
QString ascii_lowered(const QString& Text) {
    QString Lowered = Text;
    for (QChar& Character : Lowered) {
        const char16_t Code = Character.unicode();
        if (Code >= u'A' && Code <= u'Z') {
            Character = QChar(Code + 32);
        } else if (Code == 0x017F || Code == 0x212A) {
            return QString();
        }
    }
    return Lowered;
}

// The window of a cue: up to 80 characters (code points) from where its match ends.
QStringView window_after(const QString& Text, qsizetype Start) {
    qsizetype End = Start;
    for (int Count = 0; Count < CUE_WINDOW_CHARACTERS && End < Text.size(); ++Count) {
        End += Text.at(End).isHighSurrogate() && End + 1 < Text.size() && Text.at(End + 1).isLowSurrogate() ? 2 : 1;
    }
    return QStringView(Text).mid(Start, End - Start);
}

// What each date text read so far gave: a long page repeats its few dates many times.
using ParsedDates = QHash<QString, std::optional<QDate>>;

std::optional<QDate> parsed_date(const QString& Fragment, ParsedDates& Parsed) {
    const auto Known = Parsed.constFind(Fragment);
    if (Known != Parsed.cend()) {
        return *Known;
    }
    return *Parsed.insert(Fragment, fund_scrape::_parse_date(Fragment));
}

// The first date of a cue's window.
std::optional<QDate> first_date_in(QStringView Fragment, ParsedDates& Parsed) {
    QRegularExpressionMatchIterator Matches = fund_scrape::_matches_in(date_pattern(), Fragment);
    while (Matches.hasNext()) {
        if (const std::optional<QDate> Found = parsed_date(Matches.next().captured(), Parsed)) {
            return Found;
        }
    }
    return std::nullopt;
}

// The text that a cue's plain part is looked for in: Text with A to Z in lower case, one
// byte a character (a character outside Latin-1 as "?", which no cue holds). Null where
// every cue is to be tried (see ascii_lowered).
class CueSearch {
public:
    explicit CueSearch(const QString& Text) {
        const QString Lowered = ascii_lowered(Text);
        if (!Lowered.isNull()) {
            _narrow = Lowered.toLatin1();
            _is_open = false;
        }
    }

    // Whether the text may hold a match of Cue: a pattern over a long page costs far more
    // than a plain search.
    bool may_match(const fund_scrape::DateCue& Cue) const {
        if (_is_open) {
            return true;
        }
        const QByteArray Needed = Cue.Needed.toLatin1();
        return std::string_view(_narrow.constData(), static_cast<size_t>(_narrow.size()))
                   .find(std::string_view(Needed.constData(), static_cast<size_t>(Needed.size()))) !=
               std::string_view::npos;
    }

private:
    QByteArray _narrow;
    bool _is_open = true;
};

// The dates after every match of each cue, in the order of Cues.
QList<QDate> dates_after_cues(const QString& Text, const CueSearch& Search, const QList<fund_scrape::DateCue>& Cues,
                              ParsedDates& Parsed) {
    QList<QDate> Found;
    for (const fund_scrape::DateCue& Cue : Cues) {
        if (!Search.may_match(Cue)) {
            continue;
        }
        QRegularExpressionMatchIterator Matches = fund_scrape::_matches_in(Cue.Pattern, Text);
        while (Matches.hasNext()) {
            const QRegularExpressionMatch Match = Matches.next();
            // Only the first date after a cue is its date: a later one in the same window
            // belongs to another sentence ("Apply by 1 May. Results 30 June.").
            if (const std::optional<QDate> Date = first_date_in(window_after(Text, Match.capturedEnd()), Parsed)) {
                Found.append(*Date);
            }
        }
    }
    return Found;
}

}  // namespace

QList<QDate> bare_dates(const QString& Text) {
    return fund_scrape::_dates_in(Text);
}

namespace fund_scrape {

QString _well_formed(const QString& Text) {
    if (Text.isValidUtf16()) {
        return Text;
    }
    QString Fixed = Text;
    for (qsizetype Index = 0; Index < Fixed.size(); ++Index) {
        const QChar Character = Fixed.at(Index);
        if (Character.isHighSurrogate() && Index + 1 < Fixed.size() && Fixed.at(Index + 1).isLowSurrogate()) {
            ++Index;
        } else if (Character.isSurrogate()) {
            Fixed[Index] = QChar::ReplacementCharacter;
        }
    }
    return Fixed;
}

QRegularExpressionMatchIterator _matches_in(const QRegularExpression& Pattern, QStringView Text) {
    return Pattern.globalMatch(Text, 0, QRegularExpression::NormalMatch,
                               QRegularExpression::DontCheckSubjectStringMatchOption);
}

int _month_number(const QString& Token) {
    static const QStringList MONTHS = {"jan", "feb", "mar", "apr", "may", "jun",
                                       "jul", "aug", "sep", "oct", "nov", "dec"};
    return static_cast<int>(MONTHS.indexOf(Token.left(3).toLower())) + 1;
}

std::optional<QDate> _make_date(int Day, int Month, int Year) {
    if (Year < 1 || Year > 9999) {
        return std::nullopt;
    }
    const QDate Made(Year, Month, Day);
    return Made.isValid() ? std::optional(Made) : std::nullopt;
}

std::optional<QDate> _parse_date(const QString& Fragment) {
    static const QRegularExpression ISO_SHAPE =
        text_pattern(u"^(\\d{4})-(\\d{2})-(\\d{2})$", {}, DollarAnchor::EndOfText);
    static const QRegularExpression SUFFIX = caseless(QStringLiteral("(?<=\\d)(?:st|nd|rd|th)\\b"));
    static const QRegularExpression OF = caseless(QStringLiteral("\\bof\\s+"));
    static const QRegularExpression MONTH_FIRST =
        text_pattern(QStringLiteral("^(") + MONTH + QStringLiteral(")\\s+(\\d{1,2})\\s+(\\d{4})$"),
                     QRegularExpression::CaseInsensitiveOption, DollarAnchor::EndOfText);
    static const QRegularExpression DAY_FIRST =
        text_pattern(QStringLiteral("^(\\d{1,2})\\s+(") + MONTH + QStringLiteral(")\\s+(\\d{4})$"),
                     QRegularExpression::CaseInsensitiveOption, DollarAnchor::EndOfText);

    QString Text = split_whitespace(QString(Fragment).replace(u',', u' ')).join(u' ');
    if (const QRegularExpressionMatch Iso = ISO_SHAPE.match(Text); Iso.hasMatch()) {
        return _make_date(Iso.captured(3).toInt(), Iso.captured(2).toInt(), Iso.captured(1).toInt());
    }
    Text.remove(SUFFIX);
    Text.remove(OF);
    Text = split_whitespace(Text.replace(u'-', u' ').replace(u'/', u' ')).join(u' ');
    if (const QRegularExpressionMatch MonthFirst = MONTH_FIRST.match(Text); MonthFirst.hasMatch()) {
        return _make_date(MonthFirst.captured(2).toInt(), _month_number(MonthFirst.captured(1)),
                          MonthFirst.captured(3).toInt());
    }
    if (const QRegularExpressionMatch DayFirst = DAY_FIRST.match(Text); DayFirst.hasMatch()) {
        return _make_date(DayFirst.captured(1).toInt(), _month_number(DayFirst.captured(2)),
                          DayFirst.captured(3).toInt());
    }
    return std::nullopt;
}

QList<QDate> _dates_in(const QString& Fragment) {
    QList<QDate> Found;
    const QString Text = _well_formed(Fragment);
    QRegularExpressionMatchIterator Matches = _matches_in(date_pattern(), Text);
    while (Matches.hasNext()) {
        if (const std::optional<QDate> Date = _parse_date(Matches.next().captured())) {
            Found.append(*Date);
        }
    }
    return Found;
}

QList<QDate> _dates_after(const QString& Subject, const QList<DateCue>& Cues) {
    const QString Text = _well_formed(Subject);
    ParsedDates Parsed;
    return dates_after_cues(Text, CueSearch(Text), Cues, Parsed);
}

const QList<DateCue>& _open_cues() {
    static const QList<DateCue> CUES = compile_all({
        {"applications are open", "applications are open"},
        {"applications open", "applications open"},
        {"application opens", "application opens"},
        {"\\bopens on\\b", "opens on"},
        {"call opens", "call opens"},
        {"opening date", "opening date"},
        {"opened on", "opened on"},
        {"open from", "open from"},
        {"launches on", "launches on"},
        {"launched on", "launched on"},
        {"launch date", "launch date"},
    });
    return CUES;
}

const QList<DateCue>& _deadline_cues() {
    static const QList<DateCue> CUES = compile_all({
        {"closing date", "closing date"},
        {"last date to apply", "last date to apply"},
        {"last date", "last date"},
        {"apply by", "apply by"},
        {"applications close", "applications close"},
        {"submission deadline", "submission deadline"},
        {"\\bdeadline\\b", "deadline"},
        {"\\bdue (?:by|on)\\b", "due "},
        {"\\bcloses? on\\b", "close"},
        {"\\bno later than\\b", "no later than"},
        {"\\b(?:open|accepted|received|submitted|accepting applications)\\s+(?:\\w+\\s+){0,2}?until\\b", "until"},
    });
    return CUES;
}

QPair<std::optional<QDate>, std::optional<QDate>> _dates(const QString& Subject) {
    QList<QDate> Opened;
    QList<QDate> Deadlines;
    const QString Text = _well_formed(Subject);
    QRegularExpressionMatchIterator Ranges = _matches_in(range_pattern(), Text);
    while (Ranges.hasNext()) {
        const QRegularExpressionMatch Range = Ranges.next();
        const int EndYear = Range.captured(6).toInt();
        const int StartYear = Range.hasCaptured(3) ? Range.captured(3).toInt() : EndYear;
        if (StartYear == 0 || EndYear == 0) {
            continue;
        }
        const std::optional<QDate> End =
            _make_date(Range.captured(4).toInt(), _month_number(Range.captured(5)), EndYear);
        std::optional<QDate> Start = _make_date(Range.captured(1).toInt(), _month_number(Range.captured(2)), StartYear);
        // "10 November to 23 March 2027" starts in the year before its end.
        if (!Range.hasCaptured(3) && End && Start && *Start > *End) {
            Start = _make_date(Range.captured(1).toInt(), _month_number(Range.captured(2)), StartYear - 1);
        }
        if (Start) {
            Opened.append(*Start);
        }
        if (End) {
            Deadlines.append(*End);
        }
    }
    // One search text and one set of parsed dates for both kinds of cue.
    const CueSearch Search(Text);
    ParsedDates Parsed;
    Opened += dates_after_cues(Text, Search, _open_cues(), Parsed);
    Deadlines += dates_after_cues(Text, Search, _deadline_cues(), Parsed);

    std::optional<QDate> Deadline;
    if (!Deadlines.isEmpty()) {
        Deadline = *std::max_element(Deadlines.cbegin(), Deadlines.cend());
    }
    std::optional<QDate> Opening;
    for (const QDate& Date : Opened) {
        // An opening date on or after the deadline is no opening date
        // ("Applications open until 30 June").
        if ((!Deadline || Date < *Deadline) && (!Opening || Date < *Opening)) {
            Opening = Date;
        }
    }
    return {Opening, Deadline};
}

}  // namespace fund_scrape
