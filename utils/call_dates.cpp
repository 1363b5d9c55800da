#include "utils/call_dates.h"

#include <QByteArray>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QTimeZone>
#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "utils/text_patterns.h"
#include "utils/text_utils.h"

namespace {

constexpr int CUE_WINDOW_CHARACTERS = 80;

// A word where a month name may stand, in any script: letters and marks, and a full stop
// after an abbreviation ("Jan.", "mrt."). Whether it names a month is for _month_number.
const QString MONTH = QStringLiteral("(?<![\\p{L}\\p{M}])\\p{L}[\\p{L}\\p{M}]*+\\.?");
// The English month names, full or abbreviated (a full stop may close the abbreviation:
// "Jan. 12, 2027"): the only ones calls write before the day. A date that starts with a
// word is sought at every word of the call, so this list stays short.
const QString MONTH_BEFORE_DAY = QStringLiteral(
    "(?<!\\p{L})(?:Jan(?:uary)?|Feb(?:ruary)?|Mar(?:ch)?|Apr(?:il)?|May|Jun(?:e)?|Jul(?:y)?|Aug(?:ust)?|"
    "Sep(?:t(?:ember)?)?|Oct(?:ober)?|Nov(?:ember)?|Dec(?:ember)?)(?!\\p{L})\\.?");
const QString ORDINAL = QStringLiteral("(?:st|nd|rd|th|er)?");
// An all-numeric date: day, month and year joined by "/", "." or "-" (the ISO form aside).
const QString NUMERIC = QStringLiteral("(?<![\\d./-])\\d{1,2}[/.]\\d{1,2}[/.]\\d{4}(?![\\d])");

// A month name as it is looked up: in lower case, without the full stop of an abbreviation.
QString month_key(const QString& Token) {
    return Token.toLower().remove(u'.');
}

// The month names a call is read with: English, French, Spanish and Portuguese as calls
// write them (abbreviations and the forms typed without accents among them), then the long
// and short names, standalone and in a date (the genitive "marca", "березня"), of every
// locale the platform knows. A name that two locales give to different months names none,
// unless the first list has it. Names with a digit ("1月") and one- or two-letter
// abbreviations are left out: the year-first shapes read the former, and the latter are
// words more often than months.
const QHash<QString, int>& month_names() {
    static const QHash<QString, int> NAMES = [] {
        QHash<QString, int> Names = {{"jan", 1},        {"january", 1},
                                     {"feb", 2},        {"february", 2},
                                     {"mar", 3},        {"march", 3},
                                     {"apr", 4},        {"april", 4},
                                     {"may", 5},        {"jun", 6},
                                     {"june", 6},       {"jul", 7},
                                     {"july", 7},       {"aug", 8},
                                     {"august", 8},     {"sep", 9},
                                     {"sept", 9},       {"september", 9},
                                     {"oct", 10},       {"october", 10},
                                     {"nov", 11},       {"november", 11},
                                     {"dec", 12},       {"december", 12},
                                     {"janvier", 1},    {"f\u00e9vrier", 2},
                                     {"fevrier", 2},    {"mars", 3},
                                     {"avril", 4},      {"mai", 5},
                                     {"juin", 6},       {"juillet", 7},
                                     {"ao\u00fbt", 8},  {"aout", 8},
                                     {"septembre", 9},  {"octobre", 10},
                                     {"novembre", 11},  {"d\u00e9cembre", 12},
                                     {"decembre", 12},  {"enero", 1},
                                     {"febrero", 2},    {"marzo", 3},
                                     {"abril", 4},      {"mayo", 5},
                                     {"junio", 6},      {"julio", 7},
                                     {"agosto", 8},     {"septiembre", 9},
                                     {"setiembre", 9},  {"octubre", 10},
                                     {"noviembre", 11}, {"diciembre", 12},
                                     {"janeiro", 1},    {"fevereiro", 2},
                                     {"mar\u00e7o", 3}, {"marco", 3},
                                     {"maio", 5},       {"junho", 6},
                                     {"julho", 7},      {"setembro", 9},
                                     {"outubro", 10},   {"out", 10},
                                     {"novembro", 11},  {"dezembro", 12}};
        QHash<QString, int> FromLocales;
        QSet<QString> Ambiguous;
        const QList<QLocale> Locales =
            QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
        for (const QLocale& Locale : Locales) {
            for (int Month = 1; Month <= 12; ++Month) {
                for (const QLocale::FormatType Format : {QLocale::LongFormat, QLocale::ShortFormat}) {
                    for (const QString& Name :
                         {Locale.monthName(Month, Format), Locale.standaloneMonthName(Month, Format)}) {
                        const QString Key = month_key(Name);
                        if (Key.size() < 3 ||
                            std::any_of(Key.cbegin(), Key.cend(), [](QChar C) { return C.isDigit(); })) {
                            continue;
                        }
                        const auto Known = FromLocales.constFind(Key);
                        if (Known == FromLocales.cend()) {
                            FromLocales.insert(Key, Month);
                        } else if (*Known != Month) {
                            Ambiguous.insert(Key);
                        }
                    }
                }
            }
        }
        for (auto Entry = FromLocales.cbegin(); Entry != FromLocales.cend(); ++Entry) {
            if (!Ambiguous.contains(Entry.key()) && !Names.contains(Entry.key())) {
                Names.insert(Entry.key(), Entry.value());
            }
        }
        return Names;
    }();
    return NAMES;
}

QRegularExpression caseless(const QString& Pattern) {
    return text_pattern(Pattern, QRegularExpression::CaseInsensitiveOption);
}

// A date written year first, as Korean, Japanese and Chinese calls write it: "2027. 4. 16.",
// "2027.04.16", "2027年4月16日", "2027년 4월 16일".
const QString YEAR_FIRST = QStringLiteral(
    "(?<![\\d.])\\d{4}(?:\\.[ \\t]?\\d{1,2}\\.[ \\t]?\\d{1,2}(?![\\d])\\.?|[ \\t]?[\u5e74\ub144][ \\t]?\\d{1,2}[ \\t]?"
    "[\u6708\uc6d4][ \\t]?\\d{1,2}[ \\t]?[\u65e5\uc77c])");

QString spelled_dates() {
    return MONTH_BEFORE_DAY + QStringLiteral("\\s+\\d{1,2}") + ORDINAL + QStringLiteral(",?\\s+\\d{4}|\\d{1,2}") +
           ORDINAL + QStringLiteral("\\.?\\s+(?:of\\s+|de\\s+)?") + MONTH +
           QStringLiteral(",?\\s+(?:de\\s+|del\\s+)?\\d{4}|\\d{1,2}[-/ ]") + MONTH +
           QStringLiteral("[-/ ]\\d{4}|\\d{4}-\\d{2}-\\d{2}|") + YEAR_FIRST;
}

const QRegularExpression& date_pattern(NumericDateOrder Order) {
    static const QRegularExpression Spelled = caseless(QStringLiteral("(?:") + spelled_dates() + u')');
    static const QRegularExpression WithNumeric =
        caseless(QStringLiteral("(?:") + spelled_dates() + u'|' + NUMERIC + u')');
    return Order == NumericDateOrder::Unread ? Spelled : WithNumeric;
}

const QRegularExpression& range_pattern() {
    static const QRegularExpression Pattern = caseless(QStringLiteral("(\\d{1,2})\\s+(") + MONTH +
                                                       QStringLiteral(")(?:\\s+(\\d{4}))?\\s+to\\s+(\\d{1,2})\\s+(") +
                                                       MONTH + QStringLiteral(")(?:,?\\s+(\\d{4}))"));
    return Pattern;
}

QList<call_dates::DateCue> compile_all(std::initializer_list<std::pair<const char*, const char*>> Cues) {
    QList<call_dates::DateCue> Compiled;
    for (const auto& [Pattern, Needed] : Cues) {
        Compiled.append({caseless(QString::fromUtf8(Pattern)), QString::fromLatin1(Needed)});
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

struct Reading {
    NumericDateOrder Order = NumericDateOrder::Unread;
    ParsedDates Parsed;

    std::optional<QDate> parsed_date(const QString& Fragment) {
        const auto Known = Parsed.constFind(Fragment);
        if (Known != Parsed.cend()) {
            return *Known;
        }
        return *Parsed.insert(Fragment, call_dates::_parse_date(Fragment, Order));
    }
};

// A date found in a text and where its text starts.
struct FoundDate {
    QDate Date;
    qsizetype Start = 0;
};

// The first date of a cue's window.
std::optional<FoundDate> first_date_in(QStringView Fragment, Reading& Read) {
    QRegularExpressionMatchIterator Matches = call_dates::_matches_in(date_pattern(Read.Order), Fragment);
    while (Matches.hasNext()) {
        const QRegularExpressionMatch Match = Matches.next();
        if (const std::optional<QDate> Found = Read.parsed_date(Match.captured())) {
            return FoundDate{*Found, Match.capturedStart()};
        }
    }
    return std::nullopt;
}

// The text that a cue's plain part is looked for in: Text with A to Z in lower case, one
// byte a character (a character outside Latin-1 as "?", which only the cues written in
// other scripts need). Null where every cue is to be tried (see ascii_lowered).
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
    bool may_match(const call_dates::DateCue& Cue) const {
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

// Whether Text names another event of the call (its publication, a webinar) or its
// opening: a date after such a phrase belongs to that event, not to a cue before it.
bool names_other_event(QStringView Text) {
    const QString Owned = Text.toString();
    const auto Holds = [&](const QList<call_dates::DateCue>& Cues) {
        return std::any_of(Cues.cbegin(), Cues.cend(),
                           [&](const call_dates::DateCue& Cue) { return Cue.Pattern.match(Owned).hasMatch(); });
    };
    return Holds(call_dates::_event_cues()) || Holds(call_dates::_open_cues());
}

// The words of the sentence before a phrase at CueStart, up to 80 characters back.
QString sentence_before(const QString& Text, qsizetype CueStart) {
    const qsizetype From = std::max<qsizetype>(0, CueStart - CUE_WINDOW_CHARACTERS);
    const QString Before = Text.mid(From, CueStart - From);
    const qsizetype SentenceEnd =
        std::max({Before.lastIndexOf(QStringLiteral(". ")), Before.lastIndexOf(u'\n'), Before.lastIndexOf(u';')});
    return SentenceEnd >= 0 ? Before.mid(SentenceEnd + 1) : Before;
}

// Whether the sentence before a deadline phrase at CueStart speaks of the work rather than
// of applying: "Projects must be completed no later than 31 December 2029".
bool concerns_the_work(const QString& Text, qsizetype CueStart) {
    static const QRegularExpression WORK = caseless(QStringLiteral(
        "\\b(?:complet\\w*|implement\\w*|end|ends|ended|finish\\w*|reports?|reporting|spent|start\\w*|begin\\w*|"
        "duration|activities|runs?|running|period|lasts?|loopt|looptijd|uitvoering|uitgevoerd|afgerond|laufzeit|"
        "l\u00e4uft|endet|durchf\u00fchr\\w*|abgeschlossen|durata|realizzat\\w*|conclus\\w*|pelaksanaan|dilaksanakan|"
        "selesai|utekelezaji|kutekelezwa|kukamilika)\\b"));
    return WORK.match(sentence_before(Text, CueStart)).hasMatch();
}

// Whether the line of a deadline cue at CueStart, up to its date at DateStart, speaks of a
// stage open only to those invited: "Deadline for full proposals (invited applicants
// only)", "Shortlisted applicants submit full proposals by …".
bool is_invited_stage(const QString& Text, qsizetype CueStart, qsizetype DateStart) {
    static const QRegularExpression INVITED = caseless(QStringLiteral(
        "\\b(?:invited|shortlisted|short-listed|pre-?selected|selected|successful)\\s+(?:applicants?|"
        "organi[sz]ations?|candidates?|partners?|only)\\b|\\b(?:by|upon|on)\\s+invitation\\b|\\binvitation\\s+only\\b|"
        "\\bif\\s+invited\\b|\\bonly\\s+(?:if|when)\\s+invited\\b|\\bthose\\s+invited\\b"));
    return INVITED.match(sentence_before(Text, CueStart) + Text.mid(CueStart, DateStart - CueStart)).hasMatch();
}

// Whether the words just before a cue at CueStart deny it: "There is no deadline".
bool is_denied(const QString& Text, qsizetype CueStart) {
    static const QRegularExpression NO = caseless(QStringLiteral("\\bno\\s+(?:fixed\\s+|set\\s+)?$"));
    const qsizetype From = std::max<qsizetype>(0, CueStart - 16);
    return NO.match(Text.mid(From, CueStart - From)).hasMatch();
}

// Whether the sentence before a phrase at CueStart tells when the applicant hears back:
// "U hoort uiterlijk 15 mei", "Applicants will be notified no later than 30 June".
bool announces_a_decision(const QString& Text, qsizetype CueStart) {
    static const QRegularExpression DECISION = caseless(QStringLiteral(
        "\\b(?:decisions?|decided|notif(?:y|ied|ication)|informed|hear|results?|outcomes?|u\\s+hoort|besluit\\w*|"
        "uitslag|entscheid\\w*|benachrichtig\\w*|esito|comunicat\\w*|pengumuman|diumumkan|matokeo|ontvangt|"
        "ontvangen|erhalten|erfahren|h\u00f6ren|ricever\\w*|diberitahu|watajulishwa|mtajulishwa)\\b"));
    return DECISION.match(sentence_before(Text, CueStart)).hasMatch();
}

// Where Fragment (the first line of it) holds something written as a date that this reader
// cannot read ("15 Brumaire 2027", "15.03.27", "03/15/2027" read day first), or -1.
qsizetype first_unread_date(QStringView Fragment, Reading& Read) {
    static const QRegularExpression DATE_LIKE = text_pattern(
        u"(?<![\\d.,/-])(?:\\d{1,2}[./-]\\d{1,2}[./-]\\d{2,4}|\\d{1,2}\\.?\\s+\\p{L}[\\p{L}\\p{M}]*+\\.?,?\\s+\\d{4}|"
        u"(?<![\\p{L}\\p{M}])\\p{L}[\\p{L}\\p{M}]*+\\.?\\s+\\d{1,2},?\\s+\\d{4})(?![\\d.,/-]?\\d)");
    const qsizetype LineEnd = Fragment.indexOf(u'\n');
    const QStringView Line = LineEnd < 0 ? Fragment : Fragment.left(LineEnd);
    QRegularExpressionMatchIterator Matches = call_dates::_matches_in(DATE_LIKE, Line);
    while (Matches.hasNext()) {
        const QRegularExpressionMatch Match = Matches.next();
        if (!Read.parsed_date(Match.captured())) {
            return Match.capturedStart();
        }
    }
    return -1;
}

// The dates after every match of each cue, in the order of Cues; with Claimed, where each
// of those dates starts in Text. With Unread, whether a cue that is not passed over stands
// before a date this reader cannot read (that cue then gives no date).
QList<QDate> dates_after_cues(const QString& Text, const CueSearch& Search, const QList<call_dates::DateCue>& Cues,
                              Reading& Read, bool SkipsOtherEvents, QSet<qsizetype>* Claimed = nullptr,
                              bool* Unread = nullptr) {
    QList<QDate> Found;
    for (const call_dates::DateCue& Cue : Cues) {
        if (!Search.may_match(Cue)) {
            continue;
        }
        QRegularExpressionMatchIterator Matches = call_dates::_matches_in(Cue.Pattern, Text);
        while (Matches.hasNext()) {
            const QRegularExpressionMatch Match = Matches.next();
            // Only the first date after a cue is its date: a later one in the same window
            // belongs to another sentence ("Apply by 1 May. Results 30 June.").
            const QStringView Window = window_after(Text, Match.capturedEnd());
            const std::optional<FoundDate> Date = first_date_in(Window, Read);
            const qsizetype UnreadStart =
                Unread == nullptr ? -1 : first_unread_date(Window.left(Date ? Date->Start : Window.size()), Read);
            if (!Date && UnreadStart < 0) {
                continue;
            }
            const qsizetype DateStart = UnreadStart >= 0 ? UnreadStart : Date->Start;
            if (Claimed != nullptr && UnreadStart < 0) {
                Claimed->insert(Match.capturedEnd() + Date->Start);
            }
            // "Deadline: see below. Call published: 10 January 2027": the date is the
            // publication's.
            if (SkipsOtherEvents &&
                (names_other_event(Window.left(DateStart)) || concerns_the_work(Text, Match.capturedStart()) ||
                 announces_a_decision(Text, Match.capturedStart()) || is_denied(Text, Match.capturedStart()) ||
                 is_invited_stage(Text, Match.capturedStart(), Match.capturedEnd() + DateStart))) {
                continue;
            }
            if (UnreadStart >= 0) {
                *Unread = true;
                continue;
            }
            Found.append(Date->Date);
        }
    }
    return Found;
}

}  // namespace

NumericDateOrder numeric_date_order(QStringView DateFormatKey) {
    return DateFormatKey == u"MDY" ? NumericDateOrder::MonthFirst : NumericDateOrder::DayFirst;
}

QList<QDate> bare_dates(const QString& Text, NumericDateOrder Order) {
    return call_dates::_dates_in(Text, Order);
}

std::optional<QDate> call_deadline(const QString& Subject, NumericDateOrder Order, bool* IsUnread) {
    bool Unread = false;
    const std::optional<QDate> Cued = call_dates::_dates(Subject, Order, &Unread).second;
    if (IsUnread != nullptr) {
        *IsUnread = Unread;
    }
    if (Cued || Unread) {
        return Cued;
    }
    // No phrase names the last day: a careful reader takes the call's one date, when every
    // other date it holds is named as something else.
    const QString Text = call_dates::_well_formed(Subject);
    const CueSearch Search(Text);
    Reading Read{Order, {}};
    QSet<qsizetype> Claimed;
    dates_after_cues(Text, Search, call_dates::_event_cues(), Read, false, &Claimed);
    dates_after_cues(Text, Search, call_dates::_open_cues(), Read, false, &Claimed);
    if (names_no_deadline(Text)) {
        return std::nullopt;
    }
    QSet<QDate> Unnamed;
    QRegularExpressionMatchIterator Matches = call_dates::_matches_in(date_pattern(Order), Text);
    while (Matches.hasNext()) {
        const QRegularExpressionMatch Match = Matches.next();
        if (Claimed.contains(Match.capturedStart())) {
            continue;
        }
        if (const std::optional<QDate> Date = Read.parsed_date(Match.captured())) {
            Unnamed.insert(*Date);
        }
    }
    return Unnamed.size() == 1 ? std::optional<QDate>(*Unnamed.cbegin()) : std::nullopt;
}

bool names_no_deadline(const QString& Text) {
    static const QRegularExpression NO_DEADLINE = caseless(QStringLiteral(
        "\\b(?:(?:there\\s+is|has|with|without)\\s+no\\s+(?:fixed\\s+|set\\s+)?(?:deadlines?|closing\\s+date)|"
        "no\\s+(?:fixed\\s+|set\\s+)?deadlines?\\b|no\\s+closing\\s+date|(?:on\\s+a\\s+)?rolling\\s+(?:basis|"
        "deadlines?|call|programme|program|applications?)|(?:apply|applications?\\s+(?:are\\s+)?(?:accepted|"
        "welcome|open))\\s+(?:at\\s+any\\s+time|all\\s+year(?:\\s+round)?|year[-\\s]round)|open\\s+all\\s+year)"));
    return NO_DEADLINE.match(Text).hasMatch();
}

bool names_a_deadline(const QString& Text) {
    const QString WellFormed = call_dates::_well_formed(Text);
    const QList<call_dates::DateCue>& Cues = call_dates::_deadline_cues();
    return std::any_of(Cues.cbegin(), Cues.cend(), [&](const call_dates::DateCue& Cue) {
        return call_dates::_matches_in(Cue.Pattern, WellFormed).hasNext();
    });
}

namespace call_dates {

QString _well_formed(const QString& Text) {
    // Digits of another script ("١٥", "१५") are read as the ASCII ones, and the Arabic comma
    // as the comma; each is one UTF-16 unit, so every place in the text stays where it was.
    const auto IsOtherDigit = [](QChar Character) {
        return Character.unicode() > 0x7F && (Character.isDigit() || Character.unicode() == 0x060C);
    };
    if (Text.isValidUtf16() && std::none_of(Text.cbegin(), Text.cend(), IsOtherDigit)) {
        return Text;
    }
    QString Fixed = Text;
    for (qsizetype Index = 0; Index < Fixed.size(); ++Index) {
        const QChar Character = Fixed.at(Index);
        if (Character.isHighSurrogate() && Index + 1 < Fixed.size() && Fixed.at(Index + 1).isLowSurrogate()) {
            ++Index;
        } else if (Character.isSurrogate()) {
            Fixed[Index] = QChar::ReplacementCharacter;
        } else if (Character.unicode() == 0x060C) {
            Fixed[Index] = u',';
        } else if (IsOtherDigit(Character)) {
            Fixed[Index] = QChar(u'0' + Character.digitValue());
        }
    }
    return Fixed;
}

QRegularExpressionMatchIterator _matches_in(const QRegularExpression& Pattern, QStringView Text) {
    return Pattern.globalMatch(Text, 0, QRegularExpression::NormalMatch,
                               QRegularExpression::DontCheckSubjectStringMatchOption);
}

int _month_number(const QString& Token) {
    const QHash<QString, int>& Names = month_names();
    return Names.value(month_key(Token), 0);
}

std::optional<QDate> _make_date(int Day, int Month, int Year) {
    if (Year < 1 || Year > 9999) {
        return std::nullopt;
    }
    const QDate Made(Year, Month, Day);
    return Made.isValid() ? std::optional(Made) : std::nullopt;
}

std::optional<QDate> _parse_date(const QString& Fragment, NumericDateOrder Order) {
    static const QRegularExpression ISO_SHAPE =
        text_pattern(u"^(\\d{4})-(\\d{2})-(\\d{2})$", {}, DollarAnchor::EndOfText);
    static const QRegularExpression NUMERIC_SHAPE =
        text_pattern(u"^(\\d{1,2})([/.])(\\d{1,2})[/.](\\d{4})$", {}, DollarAnchor::EndOfText);
    static const QRegularExpression SUFFIX = caseless(QStringLiteral("(?<=\\d)(?:st|nd|rd|th|er)\\b"));
    static const QRegularExpression OF = caseless(QStringLiteral("\\b(?:of|de|del)\\s+"));
    static const QRegularExpression MONTH_FIRST =
        text_pattern(QStringLiteral("^(") + MONTH + QStringLiteral(")\\s*(\\d{1,2})\\s+(\\d{4})$"),
                     QRegularExpression::CaseInsensitiveOption, DollarAnchor::EndOfText);
    static const QRegularExpression DAY_FIRST =
        text_pattern(QStringLiteral("^(\\d{1,2})\\.?\\s+(") + MONTH + QStringLiteral(")\\s+(\\d{4})$"),
                     QRegularExpression::CaseInsensitiveOption, DollarAnchor::EndOfText);

    static const QRegularExpression YEAR_FIRST_SHAPE =
        text_pattern(u"^(\\d{4}) ?[.\u5e74\ub144] ?(\\d{1,2}) ?[.\u6708\uc6d4] ?(\\d{1,2}) ?[.\u65e5\uc77c]?$", {},
                     DollarAnchor::EndOfText);

    QString Text = split_whitespace(_well_formed(Fragment).replace(u',', u' ')).join(u' ');
    if (const QRegularExpressionMatch Iso = ISO_SHAPE.match(Text); Iso.hasMatch()) {
        return _make_date(Iso.captured(3).toInt(), Iso.captured(2).toInt(), Iso.captured(1).toInt());
    }
    // Year, month, day: no other order is written with the year first.
    if (const QRegularExpressionMatch YearFirst = YEAR_FIRST_SHAPE.match(Text); YearFirst.hasMatch()) {
        return _make_date(YearFirst.captured(3).toInt(), YearFirst.captured(2).toInt(), YearFirst.captured(1).toInt());
    }
    if (const QRegularExpressionMatch Numeric = NUMERIC_SHAPE.match(Text); Numeric.hasMatch()) {
        // Dotted dates are written day first wherever they are used.
        if (Order == NumericDateOrder::Unread) {
            return std::nullopt;
        }
        const bool IsMonthFirst = Order == NumericDateOrder::MonthFirst && Numeric.captured(2) == u"/";
        const int First = Numeric.captured(1).toInt();
        const int Second = Numeric.captured(3).toInt();
        return IsMonthFirst ? _make_date(Second, First, Numeric.captured(4).toInt())
                            : _make_date(First, Second, Numeric.captured(4).toInt());
    }
    Text.remove(SUFFIX);
    Text.remove(OF);
    Text = split_whitespace(Text.replace(u'-', u' ').replace(u'/', u' ')).join(u' ');
    if (const QRegularExpressionMatch MonthFirst = MONTH_FIRST.match(Text); MonthFirst.hasMatch()) {
        return _make_date(MonthFirst.captured(2).toInt(), _month_number(MonthFirst.captured(1)),
                          MonthFirst.captured(3).toInt());
    }
    if (const QRegularExpressionMatch DayFirst = DAY_FIRST.match(Text); DayFirst.hasMatch()) {
        int Year = DayFirst.captured(3).toInt();
        // A Thai month name with a year of the Buddhist era: "15 มีนาคม 2570" is in 2027.
        const QChar MonthStart = DayFirst.captured(2).front();
        if (MonthStart.unicode() >= 0x0E00 && MonthStart.unicode() <= 0x0E7F && Year >= 2400) {
            Year -= 543;
        }
        return _make_date(DayFirst.captured(1).toInt(), _month_number(DayFirst.captured(2)), Year);
    }
    return std::nullopt;
}

QList<QDate> _dates_in(const QString& Fragment, NumericDateOrder Order) {
    QList<QDate> Found;
    const QString Text = _well_formed(Fragment);
    QRegularExpressionMatchIterator Matches = _matches_in(date_pattern(Order), Text);
    while (Matches.hasNext()) {
        if (const std::optional<QDate> Date = _parse_date(Matches.next().captured(), Order)) {
            Found.append(*Date);
        }
    }
    return Found;
}

QList<QDate> _dates_after(const QString& Subject, const QList<DateCue>& Cues, NumericDateOrder Order) {
    const QString Text = _well_formed(Subject);
    Reading Read{Order, {}};
    return dates_after_cues(Text, CueSearch(Text), Cues, Read, false);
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
        {"\\bouverture\\b", "ouverture"},
        {"\\b(?:ge)?\u00f6ffnet\\b", "ffnet"},
        {"\\bapertura\\b", "apertura"},
        {"\\babertura\\b", "abertura"},
        {"\\bopenstelling\\b", "openstelling"},
        {"\\bpembukaan\\b", "pembukaan"},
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
        {"\\bdue (?:by|on|date)\\b", "due "},
        {"\\b(?:applications?|proposals?|submissions?|concept notes?|letters? of (?:intent|inquiry)|expressions? of "
         "interest|entries)\\s+(?:\\w+\\s+){0,3}?due\\b",
         "due"},
        {"\\bcloses? on\\b", "close"},
        {"\\bno later than\\b", "no later than"},
        {"\\bsubmit(?:ted)?\\b(?:\\s+[\\w,]+){0,4}?\\s+by\\b", "submit"},
        {"\\b(?:open|accepted|received|submitted|accepting applications)\\s+(?:\\w+\\s+){0,2}?until\\b", "until"},
        {"\\bdate limite\\b", "date limite"},
        {"\\bau plus tard\\b", "au plus tard"},
        {"\\bcloses?\\s+at\\b", "close"},
        {"\\b(?:received|reach(?:es)?\\s+us|arrive|be\\s+with\\s+us)\\s+(?:\\w+\\s+){0,2}?by\\b", " by"},
        {"\\bfecha\\s+l\u00edmite\\b", "fecha"},
        {"\\bfecha\\s+limite\\b", "fecha"},
        {"\\bfecha\\s+de\\s+cierre\\b", "fecha"},
        {"\\bcierre\\s+de\\s+(?:la\\s+)?convocatoria\\b", "cierre"},
        {"\\bdata\\s+limite\\b", "data limite"},
        {"\\bprazo\\b", "prazo"},
        {"\\bplazo\\b", "plazo"},
        {"\\b(?:recib\\w*|present\\w*|envi\\w*|postul\\w*|inscri\\w*|abiert[ao]s?|aceptan?)\\b[^.\\n]{0,40}?"
         "\\bhasta\\s+el\\b",
         "hasta"},
        // German, Dutch, Italian, Indonesian, Swahili, Hindi and Arabic. A cue in a script
        // without Latin letters needs a character outside Latin-1 (a "?" in the search text).
        {"\\b(?:einsende|bewerbungs|abgabe|antrags)schluss\\b", "schluss"},
        {"\\b(?:antrags|bewerbungs|einreichungs|abgabe|einsende)?frist\\b", "frist"},
        {"\\bbis\\s+(?:zum|sp\u00e4testens)\\b", "bis"},
        {"\\bsp\u00e4testens\\b", "testens"},
        {"\\bsluitingsdatum\\b", "sluitingsdatum"},
        {"\\btot\\s+en\\s+met\\b", "tot"},
        {"\\buiterlijk\\b", "uiterlijk"},
        {"\\bscadenza\\b", "scadenza"},
        {"\\bentro\\s+(?:e\\s+non\\s+oltre\\s+)?(?:il|le\\s+ore)\\b", "entro"},
        {"\\btermine\\s+(?:ultimo|di\\s+presentazione)\\b", "termine"},
        {"\\bbatas\\s+(?:akhir|waktu)\\b", "batas"},
        {"\\btenggat\\b", "tenggat"},
        {"\\bditutup\\b", "ditutup"},
        {"\\bpaling\\s+lambat\\b", "paling lambat"},
        {"\\bmwisho\\s+wa\\b", "mwisho"},
        {"\\btarehe\\s+ya\\s+mwisho\\b", "mwisho"},
        {"(?:\u0905(?:\u0902|\u0928\u094d)\u0924\u093f\u092e|\u0906(?:\u0916\u093c?|\u0959)\u093f\u0930\u0940)\\s+"
         "(?:\u0924\u093f\u0925\u093f|\u0924\u093e\u0930\u0940\u0916)",
         "?"},
        {"\u0622\u062e\u0631\\s+(?:\u0645\u0648\u0639\u062f|\u0623\u062c\u0644)|"
         "\u0627\u0644\u0645\u0648\u0639\u062f\\s+"
         "\u0627\u0644\u0646\u0647\u0627\u0626\u064a",
         "?"},
    });
    return CUES;
}

const QList<DateCue>& _event_cues() {
    static const QList<DateCue> CUES = compile_all({
        {"\\bpublished\\b", "published"},
        {"\\bpublication date\\b", "publication date"},
        {"\\bdate of (?:issue|publication)\\b", "date of"},
        {"\\bissued\\b", "issued"},
        {"\\bissue date\\b", "issue date"},
        {"\\b(?:call|applications?|portal|submissions?)\\s+(?:\\w+\\s+){0,2}?opens?\\b", "open"},
        {"\\bopening\\b", "opening"},
        {"\\binfo(?:rmation)? (?:session|day|event|webinar)s?\\b", "info"},
        {"\\bwebinars?\\b", "webinar"},
        {"\\bbriefing\\b", "briefing"},
        {"\\bpubli\u00e9", "publi"},
        {"\\bupdated\\b", "updated"},
        {"\\brevised\\b", "revised"},
        {"\\b(?:last\\s+)?modified\\b", "modified"},
        {"\\bactualizad", "actualizad"},
        {"\\bmis \u00e0 jour\\b", "mis "},
        // Decisions and results: the day the applicant hears, never the day to apply by.
        {"\\bdecisions?\\b", "decision"},
        {"\\bnotif(?:y|ied|ication)", "notif"},
        {"\\b(?:results?|outcomes?)\\s+(?:\\w+\\s+){0,3}?(?:announced|communicated|published|known)\\b", "announ"},
        {"\\bannounced\\b", "announced"},
        {"\\bcommunicated\\b", "communicated"},
        {"\\bu\\s+hoort\\b", "hoort"},
        {"\\bbesluit", "besluit"},
        {"\\buitslag", "uitslag"},
        {"\\bbekendmaking", "bekendmaking"},
        {"\\bentscheid", "entscheid"},
        {"\\bbenachrichtig", "benachrichtig"},
        {"\\binformationsveranstaltung", "informationsveranstaltung"},
        {"\\bver\u00f6ffentlich", "ver"},
        {"\\besito\\b", "esito"},
        {"\\bcomunicat", "comunicat"},
        {"\\bpubblica", "pubblica"},
        {"\\bpengumuman\\b|\\bdiumumkan\\b", "umum"},
        {"\\bmatokeo\\b", "matokeo"},
        {"\u0935\u0947\u092c\u093f\u0928\u093e\u0930", "?"},
    });
    return CUES;
}

QPair<std::optional<QDate>, std::optional<QDate>> _dates(const QString& Subject, NumericDateOrder Order,
                                                         bool* IsUnread) {
    QList<QDate> Opened;
    QList<QDate> Deadlines;
    const QString Text = _well_formed(Subject);
    QRegularExpressionMatchIterator Ranges = _matches_in(range_pattern(), Text);
    while (Ranges.hasNext()) {
        const QRegularExpressionMatch Range = Ranges.next();
        // "The project runs from 1 June 2027 to 31 May 2028" dates the work.
        if (concerns_the_work(Text, Range.capturedStart())) {
            continue;
        }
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
    Reading Read{Order, {}};
    Opened += dates_after_cues(Text, Search, _open_cues(), Read, false);
    bool Unread = false;
    Deadlines += dates_after_cues(Text, Search, _deadline_cues(), Read, true, nullptr, &Unread);
    if (IsUnread != nullptr) {
        *IsUnread = Unread;
    }

    // A deadline the reader cannot read may be the latest: no other date stands in for it.
    std::optional<QDate> Deadline;
    if (!Deadlines.isEmpty() && !Unread) {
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

}  // namespace call_dates

namespace {

// A time of day as calls write it: "17:00", "5 pm", "5.30 p.m.", "17h00", "17.00".
const QRegularExpression& time_pattern() {
    static const QRegularExpression Pattern = caseless(
        QStringLiteral("(?<![\\d.,:])(?:(1[0-2]|0?[1-9])(?:[:.]([0-5]\\d))?\\s*(a\\.m\\.|p\\.m\\.|am|pm)(?![\\p{L}])|"
                       "([01]?\\d|2[0-3])([:.h])([0-5]\\d)(?![\\d.,:]\\d))"));
    return Pattern;
}

// A time zone as calls name it after a time or a date: an offset ("UTC+3", "GMT-5"), an
// abbreviation ("CEST", "EAT") or a place's time ("Dhaka time", "Manila time (GMT+8)"), after
// the "hours" some calls write after the time ("17:00 hours CET").
const QRegularExpression& zone_pattern() {
    static const QRegularExpression Pattern = text_pattern(
        u"\\s*((?:(?i:hours|hrs|uhr|uur)\\.?\\s+)?)\\(?\\s*((?:(?:UTC|GMT)\\s*[+\\-\u2212]\\s*\\d{1,2}(?::?[0-5]\\d)?|"
        u"UTC|GMT|"
        u"CEST|CET|MESZ|MEZ|WIB|WITA|WIT|"
        u"BST|EAT|WAT|CAT|SAST|IST|EST|EDT|CST|CDT|PST|PDT|ET|PT)\\b|(?:\\p{Lu}\\p{L}+\\s+){1,3}[Tt]ime\\b"
        u"(?:\\s*\\((?:UTC|GMT)\\s*[+\\-\u2212]\\s*\\d{1,2}(?::?[0-5]\\d)?\\))?)\\)?");
    return Pattern;
}

struct KnownZone {
    QStringView Name;   // as calls write it, in lower case
    QByteArrayView Id;  // an IANA zone, or empty for a fixed offset
    int OffsetMinutes;
};

// The zones calls name, each by its place's zone (which knows summer time) or its offset.
constexpr KnownZone KNOWN_ZONES[] = {
    {u"utc", "", 0},
    {u"gmt", "", 0},
    {u"cet", "", 60},
    {u"cest", "", 120},
    {u"mez", "", 60},
    {u"mesz", "", 120},
    {u"wib", "", 420},
    {u"wita", "", 480},
    {u"wit", "", 540},
    {u"bst", "", 60},
    {u"eat", "", 180},
    {u"wat", "", 60},
    {u"cat", "", 120},
    {u"sast", "", 120},
    {u"ist", "", 330},
    {u"est", "", -300},
    {u"edt", "", -240},
    {u"cst", "", -360},
    {u"cdt", "", -300},
    {u"pst", "", -480},
    {u"pdt", "", -420},
    {u"et", "America/New_York", 0},
    {u"pt", "America/Los_Angeles", 0},
    {u"eastern time", "America/New_York", 0},
    {u"pacific time", "America/Los_Angeles", 0},
    {u"central european time", "Europe/Brussels", 0},
    {u"east africa time", "Africa/Nairobi", 0},
    {u"uk time", "Europe/London", 0},
    {u"london time", "Europe/London", 0},
    {u"brussels time", "Europe/Brussels", 0},
    {u"paris time", "Europe/Paris", 0},
    {u"geneva time", "Europe/Zurich", 0},
    {u"berlin time", "Europe/Berlin", 0},
    {u"nairobi time", "Africa/Nairobi", 0},
    {u"kampala time", "Africa/Kampala", 0},
    {u"lagos time", "Africa/Lagos", 0},
    {u"johannesburg time", "Africa/Johannesburg", 0},
    {u"dhaka time", "Asia/Dhaka", 0},
    {u"manila time", "Asia/Manila", 0},
    {u"jakarta time", "Asia/Jakarta", 0},
    {u"bangladesh time", "Asia/Dhaka", 0},
    {u"india time", "Asia/Kolkata", 0},
    {u"delhi time", "Asia/Kolkata", 0},
    {u"new york time", "America/New_York", 0},
    {u"washington time", "America/New_York", 0},
    {u"bogot\u00e1 time", "America/Bogota", 0},
};

// The zone a call names, or nothing when this reader does not know it.
std::optional<QTimeZone> known_zone(const QString& Name) {
    static const QRegularExpression OFFSET = text_pattern(
        u"^(?:UTC|GMT)\\s*([+\\-\u2212])\\s*(\\d{1,2})(?::?([0-5]\\d))?$", QRegularExpression::CaseInsensitiveOption);
    const QString Zone = collapse_whitespace(Name).toLower();
    if (const QRegularExpressionMatch Offset = OFFSET.match(Zone); Offset.hasMatch()) {
        const int Minutes = Offset.captured(2).toInt() * 60 + Offset.captured(3).toInt();
        if (Minutes > 14 * 60) {
            return std::nullopt;
        }
        return QTimeZone((Offset.captured(1) == u"+" ? 1 : -1) * Minutes * 60);
    }
    for (const KnownZone& Known : KNOWN_ZONES) {
        if (Zone == Known.Name) {
            if (Known.Id.isEmpty()) {
                return QTimeZone(Known.OffsetMinutes * 60);
            }
            const QTimeZone Place(QByteArray(Known.Id.data(), Known.Id.size()));
            return Place.isValid() ? std::optional<QTimeZone>(Place) : std::nullopt;
        }
    }
    return std::nullopt;
}

// The time of day a time_pattern() match names.
QTime matched_time(const QRegularExpressionMatch& Match) {
    if (!Match.captured(1).isEmpty()) {
        const int Hour = Match.captured(1).toInt() % 12;
        const bool IsAfternoon = Match.captured(3).startsWith(u'p', Qt::CaseInsensitive);
        return QTime(Hour + (IsAfternoon ? 12 : 0), Match.captured(2).toInt());
    }
    return QTime(Match.captured(4).toInt(), Match.captured(6).toInt());
}

// The zone named at Position of Text (after spaces and an opening bracket), or an empty text.
QString zone_at(const QString& Text, qsizetype Position) {
    const QRegularExpressionMatch Zone = zone_pattern().match(Text, Position, QRegularExpression::NormalMatch,
                                                              QRegularExpression::AnchorAtOffsetMatchOption);
    return Zone.hasMatch() ? Zone.captured(1) + trim_unicode(Zone.captured(2)) : QString();
}

}  // namespace

QString deadline_time(const QString& Subject, const QDate& Deadline, NumericDateOrder Order) {
    const QString Text = call_dates::_well_formed(Subject);
    static const QRegularExpression PARAGRAPH_BREAK = text_pattern(u"\\n\\s*\\n");
    static const QRegularExpression SENTENCE_END = text_pattern(u"[.!?]\\s+\\p{Lu}");
    struct DatePlace {
        qsizetype Start;
        qsizetype End;
        bool IsDeadline;
    };
    for (const QString& Block : Text.split(PARAGRAPH_BREAK)) {
        const QString Paragraph = collapse_whitespace(Block);
        QList<DatePlace> Places;
        QRegularExpressionMatchIterator Dates = call_dates::_matches_in(date_pattern(Order), Paragraph);
        while (Dates.hasNext()) {
            const QRegularExpressionMatch Date = Dates.next();
            Places.append({Date.capturedStart(), Date.capturedEnd(),
                           call_dates::_parse_date(Date.captured(), Order) == Deadline});
        }
        // A time belongs to the date nearest to it in its sentence: the one of the deadline's
        // day is the deadline's.
        QRegularExpressionMatchIterator Times = call_dates::_matches_in(time_pattern(), Paragraph);
        while (Times.hasNext()) {
            const QRegularExpressionMatch Time = Times.next();
            // "17.00" without a zone may be a figure: only with its zone.
            if (Time.captured(5) == u"." && zone_at(Paragraph, Time.capturedEnd()).isEmpty()) {
                continue;
            }
            const DatePlace* Nearest = nullptr;
            qsizetype NearestGap = 0;
            for (const DatePlace& Place : Places) {
                const qsizetype From = std::min(Place.End, Time.capturedEnd());
                const qsizetype To = std::max(Place.Start, Time.capturedStart());
                const qsizetype Gap = std::max<qsizetype>(0, To - From);
                if (Gap <= 60 &&
                    !SENTENCE_END.match(Paragraph.mid(From, std::max<qsizetype>(0, To - From))).hasMatch() &&
                    (Nearest == nullptr || Gap < NearestGap)) {
                    Nearest = &Place;
                    NearestGap = Gap;
                }
            }
            if (Nearest == nullptr || !Nearest->IsDeadline) {
                continue;
            }
            QString Zone = zone_at(Paragraph, Time.capturedEnd());
            if (Zone.isEmpty() && Nearest->Start >= Time.capturedEnd()) {
                // "by 5 pm on Friday 12 March 2027 (UK time)": the zone after the date.
                Zone = zone_at(Paragraph, Nearest->End);
            }
            return Zone.isEmpty() ? Time.captured() : Time.captured() + u' ' + Zone;
        }
    }
    return {};
}

std::optional<QDateTime> deadline_moment(const QDate& Deadline, const QString& DeadlineTime) {
    const QString Text = trim_unicode(DeadlineTime);
    const QRegularExpressionMatch Time =
        time_pattern().match(Text, 0, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
    if (!Deadline.isValid() || !Time.hasMatch()) {
        return std::nullopt;
    }
    static const QRegularExpression HOURS =
        text_pattern(u"^(?:hours|hrs|uhr|uur)\\.?\\s*", QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression OFFSET_IN_BRACKETS = text_pattern(u"\\(((?:UTC|GMT)[^)]*)\\)");
    QString Zone = trim_unicode(Text.mid(Time.capturedEnd()));
    Zone.remove(HOURS);
    // "Manila time (GMT+8)": the offset tells the moment wherever the place is not known.
    if (const QRegularExpressionMatch Offset = OFFSET_IN_BRACKETS.match(Zone); Offset.hasMatch()) {
        Zone = Offset.captured(1);
    }
    Zone.remove(u'(').remove(u')');
    if (Zone.isEmpty()) {
        return QDateTime(Deadline, matched_time(Time));
    }
    const std::optional<QTimeZone> Known = known_zone(Zone);
    if (!Known) {
        return std::nullopt;
    }
    return QDateTime(Deadline, matched_time(Time), *Known);
}
