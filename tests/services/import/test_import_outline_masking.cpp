#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <ostream>

#include "services/import/import_outline.h"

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
        {"costs INR 12 lakh now", "INR 12 lakh"}, {"costs Rs.12k", "Rs.12k"}, {"12 345 people", "12 345 "},
        {"grew 40 percent", "40 percent"},        {"rose 5% fast", "5%"},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(NUMBER_TOKEN_PATTERN().match(text(Case.Text)).captured(0), text(Case.Token)) << Case.Text;
    }
    EXPECT_EQ(ORG_SUFFIXES().size(), 29);
}

// Text from another organisation may be anything: a megabyte of one word, or of digits
// and commas, must mask in well under a second on an idle machine (the bound
// is loose so that a loaded one passes too) and give the whole text its placeholders.
TEST(OutlineMasking, HostileTextMasksInBoundedTime) {
    const QString OneWord = QStringLiteral("Water ").repeated(1000000 / 6);
    const QString Digits = QStringLiteral("123,").repeated(1000000 / 4);
    QElapsedTimer Timer;
    Timer.start();
    const MaskResult Words = mask_source_text(OneWord);
    const MaskResult Figures = mask_source_text(Digits);
    EXPECT_LT(Timer.elapsed(), 10000);
    EXPECT_FALSE(Words.Masked.contains(QStringLiteral("Water Water")));
    EXPECT_FALSE(Figures.Masked.contains(QStringLiteral("123")));
}

}  // namespace
