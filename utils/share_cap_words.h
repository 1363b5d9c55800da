#pragma once

#include <QString>

// The words with which a call caps a share of its budget in the languages calls come in
// besides English, one row per language, as alternatives of a regular expression read
// without regard to case: the words written before the share ("non potrà superare il 70%",
// "tidak boleh melebihi 15%"), those written after it ("darf 80 % … nicht übersteigen",
// "10% से अधिक नहीं") and those that make the share a floor instead ("mindestens 10 %").
// The call reader finds a call's budget points with them and the budget check judges those
// points against the budget with the same words.
struct ShareCapWords {
    const char16_t* Language;
    const char16_t* BeforeTheShare;
    const char16_t* AfterTheShare;
    const char16_t* Floor;
};

inline constexpr ShareCapWords SHARE_CAP_WORDS[] = {
    {u"French", u"ne (?:peut|peuvent|doit|doivent) pas d\u00e9passer|plafonn\\w*", u"", u"au moins|au minimum"},
    {u"Spanish", u"no (?:podr\\w+|deber\\w+) superar", u"", u"al menos|como m\u00ednimo|m\u00ednimo"},
    {u"Portuguese", u"n\u00e3o (?:poder\\w*|dever\\w*) (?:ultrapassar|exceder)", u"",
     u"pelo menos|no m\u00ednimo|m\u00ednimo"},
    {u"Italian", u"superare|massimo", u"", u"almeno|minimo|non inferiore"},
    {u"Dutch", u"(?:nooit|niet) meer dan|maximaal|ten hoogste|hooguit", u"", u"minstens|ten minste|minimaal"},
    {u"German", u"h\u00f6chstens|maximal|nicht mehr als", u"nicht (?:\u00fcbersteigen|\u00fcberschreiten)",
     u"mindestens|wenigstens"},
    {u"Indonesian", u"tidak boleh melebihi|melebihi|maksimal|maksimum|paling banyak", u"",
     u"minimal(?=\\s*\\d)|paling sedikit|sekurang-kurangnya"},
    {u"Swahili", u"isizidi|zisizidi|kisichozidi|usizidi", u"", u"angalau|isipungue|zisipungue|kisichopungua"},
    // "से अधिक नहीं", "से ज़्यादा नहीं" (with the nukta as one letter or two).
    {u"Hindi", u"",
     u"\u0938\u0947 (?:\u0905\u0927\u093f\u0915|\u091c\u093c\u094d\u092f\u093e\u0926\u093e|\u091c\u094d\u092f\u093e"
     u"\u0926\u093e) \u0928\u0939\u0940\u0902",
     u"\u0915\u092e \u0938\u0947 \u0915\u092e|\u0928\u094d\u092f\u0942\u0928\u0924\u092e"},
    // "تتجاوز", "يتجاوز", "حد أقصى"; floors "على الأقل", "حد أدنى", "لا يقل".
    {u"Arabic",
     u"\u062a\u062a\u062c\u0627\u0648\u0632|\u064a\u062a\u062c\u0627\u0648\u0632|\u062d\u062f \u0623\u0642\u0635\u0649",
     u"",
     u"\u0639\u0644\u0649 \u0627\u0644\u0623\u0642\u0644|\u062d\u062f \u0623\u062f\u0646\u0649|\u0644\u0627 "
     u"\u064a\u0642\u0644|\u0644\u0627 \u062a\u0642\u0644"},
};

// One column of the table, every language's words as one alternation.
inline QString share_cap_alternatives(const char16_t* ShareCapWords::*Column) {
    QString Alternatives;
    for (const ShareCapWords& Row : SHARE_CAP_WORDS) {
        const QString Words = QString::fromUtf16(Row.*Column);
        if (!Words.isEmpty()) {
            Alternatives += (Alternatives.isEmpty() ? QString() : QStringLiteral("|")) + Words;
        }
    }
    return Alternatives;
}
