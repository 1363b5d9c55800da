/*
 * Returns one set of writing preferences with its lists filled by hand and its style sample grown
 * to length by repeating a paragraph. The values are constants, so two calls give equal
 * preferences and tests can compare against them.
 */
#include "tests/support/writing_preferences_fixture.h"

AIWritingPreferences filled_writing_preferences() {
    AIWritingPreferences Preferences;
    Preferences.Tone = QStringLiteral("Persuasive");
    Preferences.Reader = QStringLiteral("CSR committee");
    Preferences.PreferredTerms = {"participants", "learning outcomes", "community ownership"};
    Preferences.BannedTerms = {{"beneficiaries", "participants"}, {"slum", "informal settlement"}};
    Preferences.Glossary = {{"FLN", "Foundational Literacy and Numeracy"}, {"SMC", "School Management Committee"}};
    Preferences.ExtraFacts = QStringLiteral(
        "We run 42 evening centres in Velhe and Mulshi blocks.\n"
        "Every centre is led by a trained woman volunteer from the village.");
    Preferences.Programmes = {{"Remedial Learning Centres", "evening classes for grades 3 to 5, Velhe block"},
                              {"Mothers' Reading Circles", "weekly reading sessions run by mothers, Mulshi"}};
    Preferences.ProofPoints = {{"children enrolled since 2016", "12,400"}, {"reading level gain in one year", "38%"}};
    Preferences.ApprovedFigures = {"42 centres", "1,900 children"};
    Preferences.NameablePartners = {"Zilla Parishad Pune", "Pratham"};
    Preferences.DoNotMention = {"Sunita K."};
    const QString Paragraph = QStringLiteral(
        "In Velhe, the school day ends at two, and for many children that is where learning stops. Our evening "
        "centres open an hour later in a borrowed room, with a mat, a box of books and a volunteer who grew up "
        "in the same lane. ");
    // Whole paragraphs are added until the length reaches 2,000 characters, then the surplus is
    // cut. The paragraph ends in a blank that parts the repeats; trimmed() drops a blank left at
    // the cut, so the result can be a little shorter than 2,000.
    while (Preferences.StyleExemplar.size() < 2000) {
        Preferences.StyleExemplar += Paragraph;
    }
    Preferences.StyleExemplar = Preferences.StyleExemplar.left(2000).trimmed();
    Preferences.TokenBudget = 50;
    Preferences.LockSeed = true;
    Preferences.Seed = 7;
    Preferences.SectionRules = {{"Budget", "List", 0, "", ""}, {"Conclusion", "", 300, "Simple", "High"}};
    return Preferences;
}
