#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QStringList>
#include <ostream>

#include "services/import/outline/import_outline_internal.h"
#include "utils/text_patterns.h"

inline void PrintTo(const QString& Value, std::ostream* Out) {
    *Out << '"' << Value.toStdString() << '"';
}

namespace {

QString text(const char* Utf8) {
    return QString::fromUtf8(Utf8);
}

TEST(OutlineMasking, StripNumbersTakesFiguresOutOfCells) {
    const struct {
        const char* Cell;
        const char* Stripped;
    } Cases[] = {
        {"12 villages", "villages"},
        {"Q1 2025 baseline", "Q1 baseline"},
        {"Rs 5,00,000", ""},
        {"12%", ""},
        {"-12", ""},
        {"₹ 2.5 crore", ""},
        {"March 2024", ""},
        {"FY 2023-24", ""},
        {"05/06/2023", ""},
        {"(12) beneficiaries [3]", "beneficiaries"},
        {"1,200 households, 30 villages", "households, villages"},
        {"Total: 1,250", "Total"},
        {"from 12 to 15", "from to"},
        {"$5 million raised", "raised"},
        {"5 lakhs people", "people"},
        {"SDG 3 and SDG3", "SDG and SDG3"},
        {"12th month", "12th month"},
        {"100th village", "100th village"},
        {"12km road", "12km road"},
        {"3rd phase, 12 villages", "3rd phase, villages"},
        // A numbered item's mark goes with its number; a sentence's own full stop stays.
        {"1. Every child in grades 3 to 5 reads a short story", "Every child in grades to reads a short story"},
        {"2) Teachers trained", "Teachers trained"},
        {"Trained in 2 days.", "Trained in days."},
        {"   ", ""},
        {"", ""},
        // "$" also ends the text before a final line break.
        {"1,250\n", ""},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(strip_numbers(text(Case.Cell)), text(Case.Stripped)) << Case.Cell;
    }
}

TEST(OutlineMasking, MaskReplacesFiguresNamesAndCuedPlacesInOrder) {
    const struct {
        const char* Source;
        const char* Masked;
        QStringList Names;
        QStringList Places;
    } Cases[] = {
        {"In 2023 the Sunrise Water Trust reached families in Nashik district.",
         "In [DATE] the [NAME] reached families in [PLACE] district.",
         {"Sunrise Water Trust"},
         {"Nashik"}},
        {"Mr Dario Venk said the Indian Ocean rose. Then Sela Marn joined.",
         "Mr [NAME] said the Indian Ocean rose. Then [NAME] joined.",
         {"Dario Venk", "Sela Marn"},
         {}},
        {"Our NGO trains women. Trust matters. The Rural Health Trust runs clinics in Kota Bundi districts.",
         "[NAME] trains women. Trust matters. [NAME] runs clinics in [PLACE] district.",
         {"Our NGO", "The Rural Health Trust"},
         {"Kota Bundi"}},
        {"Support from Lotus Trusts and the Delta Bank reached Pune.",
         "Support from [NAME] and the [NAME] reached [NAME].",
         {"Delta Bank", "Lotus Trusts", "Pune"},
         {}},
        {"We spent Rs 5,00,000 on 12 March 2024.", "We spent [NUMBER] on [DATE].", {}, {}},
        {"the Government Health Department and the State Rural Livelihood Mission",
         "the [NAME] and the [NAME]",
         {"Government Health Department", "State Rural Livelihood Mission"},
         {}},
        {"Water.", "Water.", {}, {}},
        {"", "", {}, {}},
        // A digit inside a word is masked too, with one white-space character after it;
        // other white space comes back as single blanks.
        {"Goal  SDG3\nis   near.", "Goal SDG[NUMBER]is near.", {}, {}},
        // After a sentence's end no run opens, but the sentence's second word may.
        {"Visit Kamla Devi now. Osk met Lina Varo.",
         "Visit [NAME] now. Osk met [NAME].",
         {"Kamla Devi", "Lina Varo"},
         {}},
        // A name's possessive is inside the name.
        {"Members of the Sahel Women's Cooperative and Hawa's Kitchen met.",
         "Members of the [NAME] and [NAME] met.",
         {"Sahel Women's Cooperative", "Hawa's Kitchen"},
         {}},
    };
    for (const auto& Case : Cases) {
        const MaskResult Result = mask_source_text(text(Case.Source));
        EXPECT_EQ(Result.Masked, text(Case.Masked)) << Case.Source;
        EXPECT_EQ(Result.Names, Case.Names) << Case.Source;
        EXPECT_EQ(Result.Places, Case.Places) << Case.Source;
    }
}

TEST(OutlineMasking, TheNumberPatternsFollowTheirUnitLists) {
    const struct {
        const char* Text;
        const char* Token;
    } Cases[] = {
        {"costs INR 12 lakh now", "INR 12 lakh"},
        {"costs Rs.12k", "Rs.12k"},
        {"12 345 people", "12 345 "},
        {"grew 40 percent", "40 percent"},
        {"rose 5% fast", "5%"},
        // A currency's letters are a word of their own: "Partners 5" holds no rupees.
        {"III. Our Partners\t5", "5"},
        {"costs USD 40", "USD 40"},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(NUMBER_TOKEN_PATTERN().match(text(Case.Text)).captured(0), text(Case.Token)) << Case.Text;
    }
    EXPECT_EQ(ORG_SUFFIXES().size(), 29);
}

QList<std::pair<qsizetype, qsizetype>> spans(const QRegularExpression& Pattern, const QString& Text) {
    QList<std::pair<qsizetype, qsizetype>> Found;
    QRegularExpressionMatchIterator Matches = Pattern.globalMatch(Text);
    while (Matches.hasNext()) {
        const QRegularExpressionMatch Match = Matches.next();
        Found.append(
            {Match.capturedStart(1) >= 0 ? Match.capturedStart(1) : Match.capturedStart(0), Match.capturedEnd(0)});
    }
    return Found;
}

// The number and name patterns take their repeats possessively so that long runs do not
// overflow the regex engine's stack; on ordinary text they match exactly where the
// patterns as first written match.
TEST(OutlineMasking, PossessiveRepeatsMatchWhereTheWrittenPatternsMatch) {
    const QString Core = QStringLiteral("\\d{1,3}(?:[,\\s]\\d{2,3})+(?:\\.\\d+)?|\\d+(?:\\.\\d+)?");
    const QRegularExpression WrittenNumber =
        text_pattern(QStringLiteral("(?:\u20B9|\\$|\u20AC|\u00A3|Rs\\.?|INR|USD|EUR|GBP)\\s?(?:") + Core +
                         QStringLiteral(")(?:\\s?(?:lakh|lakhs|crore|crores|k|m|mn|million|billion))?|(?:") + Core +
                         QStringLiteral(")\\s?(?:%|percent|lakh|lakhs|crore|crores|million|billion)?"),
                     QRegularExpression::CaseInsensitiveOption);
    const QRegularExpression WrittenName =
        text_pattern(u"(?<![.!?]\\s)(?<!^)\\b([A-Z][a-z]{2,}(?:\\s+[A-Z][a-z]{2,})*)\\b");
    const char* const Texts[] = {
        "12,345,6789 and 1,00,000.50 lakhs, 12 345 678x, 1 2 34 and 5.6.7",
        "Rs 12,34, USD 5m, \u20B9 1 00 000 crore and 40 percent of 7 k",
        "12,3456 1,23 4 12, 34 99.",
        "Then Asha Devi met Rao Kumar_x and Lena Dorr9 near Old Town. Visit Mira.",
        "so Kamla Devi Rao, Tara Vell\u00E9 and Osk Lind's Farm Works",
        "a Mira  Osk\tLinde\nVarn Bo Tess",
    };
    for (const char* Text : Texts) {
        const QString Subject = QString::fromUtf8(Text);
        EXPECT_EQ(spans(NUMBER_TOKEN_PATTERN(), Subject), spans(WrittenNumber, Subject)) << Text;
        EXPECT_EQ(spans(import_outline_detail::PROPER_NOUN_PATTERN(), Subject), spans(WrittenName, Subject)) << Text;
    }
}

// Text from another organisation may be anything: a megabyte of one word, or of digits
// and commas, is masked whole and measured. (Each takes well under a second on an idle
// machine; the bound here only catches a runaway, so that a loaded machine passes too.)
TEST(OutlineMasking, HostileTextIsMaskedWholeAndMeasured) {
    const QString OneWord = QStringLiteral("Water ").repeated(1000000 / 6);
    const QString Digits = QStringLiteral("123,").repeated(1000000 / 4);
    QElapsedTimer Timer;
    Timer.start();
    const MaskResult Words = mask_source_text(OneWord);
    const MaskResult Figures = mask_source_text(Digits);
    const ParagraphPattern WordsPattern = build_paragraph_pattern(OneWord);
    const ParagraphPattern FiguresPattern = build_paragraph_pattern(Digits);
    EXPECT_LT(Timer.elapsed(), 20000);
    EXPECT_EQ(Words.Masked, QStringLiteral("Water [NAME]"));
    EXPECT_EQ(Figures.Masked, QStringLiteral("[NUMBER],"));
    EXPECT_EQ(WordsPattern.Words, 1000000 / 6);
    EXPECT_EQ(FiguresPattern.SentencePlan, QStringList{"evidence"});
}

}  // namespace
