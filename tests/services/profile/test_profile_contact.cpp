/*
 * Checks contact records made from a profile or a variant map, the field that a placeholder's
 * inner text asks for, and the text that results when placeholders are filled. The constants and
 * the small builders below supply the records, and the tests share them. The filling table writes
 * its inputs and expected outputs with short tokens, which expand() turns into the same constants
 * on both sides, so a changed constant moves both together. The last test covers calls that must
 * change nothing and what a second fill does to its own result.
 */
#include <gtest/gtest.h>

#include "services/profile/profile_contact.h"

namespace {

// A, E, P, W, N and R of the examples; none occurs in any text below by itself.
const QString ADDRESS = QStringLiteral("12 Lake Road, Pune");
const QString EMAIL = QStringLiteral("office@asha.example");
const QString PHONE = QStringLiteral("+91 20 5555 0101");
// Holds both a double and a single slash, so the filling cases also show that tidying a filled
// line leaves an inserted web address whole.
const QString WEBSITE = QStringLiteral("https://asha.example/about");
const QString NAME = QStringLiteral("Asha Trust");
const QString REGISTRATION = QStringLiteral("MH/2009/17");

// Goes through the factory with spaces and a line feed around the email. The rows that use this
// record expect the bare address, so they depend on the factory trimming it.
ProfileContact full_contact() {
    NGOProfile Profile;
    Profile.NGOName = NAME;
    Profile.Address = ADDRESS;
    Profile.Email = QStringLiteral("  ") + EMAIL + QStringLiteral("\n");
    Profile.Phone = PHONE;
    Profile.Website = WEBSITE;
    Profile.RegistrationNumber = REGISTRATION;
    return ProfileContactFactory::create(Profile);
}

// Set up directly, without the factory. The name does not count as a contact detail, so the block
// of this record is the single email line.
ProfileContact mail_only() {
    ProfileContact Contact;
    Contact.OrgName = NAME;
    Contact.Email = EMAIL;
    return Contact;
}

ProfileContact address_and_mail() {
    ProfileContact Contact = mail_only();
    Contact.Address = ADDRESS;
    return Contact;
}

// Writes A, E, P, W, N and R as the contact's values, so that expectations read like
// the examples.
QString expand(QString Text) {
    // The replacements run one after another over the whole text. Their order does not matter
    // because no constant contains a token, and the match is case-sensitive, so a placeholder such
    // as {email} in a table row passes through untouched.
    Text.replace(QStringLiteral("{A}"), ADDRESS);
    Text.replace(QStringLiteral("{E}"), EMAIL);
    Text.replace(QStringLiteral("{P}"), PHONE);
    Text.replace(QStringLiteral("{W}"), WEBSITE);
    Text.replace(QStringLiteral("{N}"), NAME);
    Text.replace(QStringLiteral("{R}"), REGISTRATION);
    return Text;
}

}  // namespace

TEST(ProfileContact, RecordAndLines) {
    const ProfileContact Full = full_contact();
    EXPECT_EQ(Full.Email, EMAIL);
    EXPECT_TRUE(Full.HasAnyDetail());
    // The order is fixed and the address is the one line without a label. The name and the
    // registration number stay out of the block.
    EXPECT_EQ(Full.block_lines(), QStringList({ADDRESS, "Email: " + EMAIL, "Phone: " + PHONE, "Website: " + WEBSITE}));
    EXPECT_EQ(Full.value_for(FIELD_BLOCK), Full.block_lines().join(u'\n'));
    EXPECT_EQ(Full.value_for(QStringLiteral("RegistrationNumber")), REGISTRATION);
    EXPECT_EQ(Full.value_for(QStringLiteral("OrgName")), NAME);
    // An unknown field name gives an empty string. QString equality treats null and empty alike,
    // so this does not tell the two apart.
    EXPECT_EQ(Full.value_for(QStringLiteral("Bank")), QString());

    // Nothing, an empty map and a map without any of the keys give an empty record.
    for (const ProfileContact& Empty :
         {ProfileContactFactory::create(), ProfileContactFactory::create(static_cast<const NGOProfile*>(nullptr)),
          ProfileContactFactory::create(QVariantMap()),
          ProfileContactFactory::create(QVariantMap{{"Budget", "5 lakh"}})}) {
        EXPECT_EQ(Empty, ProfileContact());
        EXPECT_FALSE(Empty.HasAnyDetail());
        EXPECT_TRUE(Empty.block_lines().isEmpty());
        EXPECT_EQ(Empty.value_for(FIELD_BLOCK), QString());
    }

    // A name and a registration number alone are no contact detail.
    const ProfileContact NameOnly = ProfileContactFactory::create(
        QVariantMap{{"NGOName", " Asha "}, {"RegistrationNumber", 1729}, {"Phone", QVariant()}});
    // Values from a map are trimmed as well, a number is turned into text (1729 gives "1729"), and
    // an invalid QVariant counts as no phone.
    EXPECT_EQ(NameOnly.OrgName, QStringLiteral("Asha"));
    EXPECT_EQ(NameOnly.RegistrationNumber, QStringLiteral("1729"));
    EXPECT_FALSE(NameOnly.HasAnyDetail());
    EXPECT_TRUE(NameOnly.block_lines().isEmpty());
}

// Case and outer spaces are ignored, and the more specific request wins over the block: "Contact"
// asks for the block but "Contact Number" for the phone. Rows with two keywords pin the
// precedence: "Email address" gives Email, so email comes before address, while "Web address"
// gives Address, so address comes before web. Near misses such as "Contacts" and "webpage" must
// give nothing.
TEST(ProfileContact, WhatAPlaceholderAsksFor) {
    const struct {
        const char* Inner;
        const char* Field;  // nullptr: nothing
    } Cases[] = {
        {"Your contact email", "@block"},
        {" Contact ", "@block"},
        {"CONTACT INFORMATION", "@block"},
        {"Email address", "Email"},
        {"e-mail", "Email"},
        {"Contact Number", "Phone"},
        {"Contact notes", "Phone"},
        {"Mobile", "Phone"},
        {"Web address", "Address"},
        {"URL", "Website"},
        {"Organisation's Name", "OrgName"},
        {"your organization", "OrgName"},
        {"Registration No.", "RegistrationNumber"},
        {"Name of Organisation", nullptr},
        {"Contact Person", nullptr},
        {"Contacts", nullptr},
        {"webpage", nullptr},
        {"Insert budget", nullptr},
    };
    for (const auto& Case : Cases) {
        const std::optional<QString> Field = profile_contact::_field_for(QString::fromUtf8(Case.Inner));
        // A row without a field needs an empty optional; an optional holding an empty string would
        // fail here.
        if (Case.Field == nullptr) {
            EXPECT_FALSE(Field.has_value()) << Case.Inner;
        } else {
            // The fallback text matches no field name, so a missing result shows up as an ordinary
            // mismatch.
            EXPECT_EQ(Field.value_or(QStringLiteral("<none>")), QString::fromUtf8(Case.Field)) << Case.Inner;
        }
    }
}

// The block skips a detail that the incoming text already spells out: in row 3 the email stands in
// the sentence, so address, phone and website remain. Row 4 passes only the placeholder [email],
// which is not the address itself, so the block keeps its email line and the address appears
// twice.
TEST(ProfileContact, FillingExamples) {
    const ProfileContact Full = full_contact();
    const ProfileContact Mail = mail_only();
    // With no details, a recognised placeholder is removed instead of being left in place, whereas
    // an unrecognised one such as [Insert budget] stays as written.
    const ProfileContact Empty;
    // A line left with just a bare label is dropped, so "Email: [email]" becomes an empty text,
    // but "Phone: | Email: | Web:" holds more than one label and stays. "Tel.:" and "E-mail:" are
    // kept too, although "- Phone No:" is dropped.
    const struct {
        const char* Name;
        const char* In;
        ProfileContact Contact;
        const char* Out;
    } Cases[] = {
        {"1 full", "Email: [email]", Full, "Email: {E}"},
        {"1 emptied label dropped", "Email: [email]", Empty, ""},
        {"2 full block", "Sincerely,\n{N}\n[Contact Information]", Full,
         "Sincerely,\n{N}\n{A}\nEmail: {E}\nPhone: {P}\nWebsite: {W}"},
        {"2 mail only", "Sincerely,\n{N}\n[Contact Information]", Mail, "Sincerely,\n{N}\nEmail: {E}"},
        {"2 empty record", "Sincerely,\n{N}\n[Contact Information]", Empty, "Sincerely,\n{N}"},
        {"3 block leaves out a detail the text gives", "Write to {E} today.\n[Contact details]", Full,
         "Write to {E} today.\n{A}\nPhone: {P}\nWebsite: {W}"},
        {"4 pruning looks at the text passed in", "[Contact details] and [email]", Full,
         "{A}\nEmail: {E}\nPhone: {P}\nWebsite: {W} and {E}"},
        {"5 labels with more than a bare label stay", "Phone: [Phone] | Email: [Email] | Web: [Website]", Mail,
         "Phone: | Email: {E} | Web:"},
        {"5 empty record", "Phone: [Phone] | Email: [Email] | Web: [Website]", Empty, "Phone: | Email: | Web:"},
        {"6 other placeholders stay", "Budget: [Insert budget]", Full, "Budget: [Insert budget]"},
        {"6 removed detail", "Call us on [phone].\nBudget: [Insert budget]", Empty,
         "Call us on .\nBudget: [Insert budget]"},
        {"7 keyword rows", "[Contact Number] [Web address] [Organisation's Name] / [Registration No.] [webpage]", Full,
         "{P} {A} {N} / {R} [webpage]"},
        {"7 whole block", "[ Contact ]", Full, "{A}\nEmail: {E}\nPhone: {P}\nWebsite: {W}"},
        {"8 link labels stay", "See [website](link) or [website]", Full, "See [website](link) or {W}"},
        {"9 three bracket kinds", "<br> <Email> {email} [x]", Mail, "<br> {E} {E} [x]"},
        {"10 only the filled line is tidied", "Objectives:\nText [email]\n\n  indented  line  ", Empty,
         "Objectives:\nText\n\n  indented  line  "},
        {"10 without a placeholder", "Objectives:\nText\n\n  indented  line  ", Empty,
         "Objectives:\nText\n\n  indented  line  "},
        {"11 separator runs collapse", "a , , b [email]", Empty, "a , b"},
        {"11 an untouched line keeps its text", "---\n[email]", Empty, "---"},
        {"12 bare label dropped", "[Contact details]\nPhone: [phone]", Mail, "Email: {E}"},
        {"12 emptied line after a block", "[Contact details]\n[website]", address_and_mail(), "{A}\nEmail: {E}"},
        {"13 labels", "Tel.: [phone]\n- Phone No: [phone]", Empty, "Tel.:"},
        {"13 hyphenated label stays", "E-mail: [email]", Empty, "E-mail:"},
        {"13 not ending in a colon", "Email: [email] -", Empty, "Email: -"},
        {"14 carriage return of a filled line", "Email: [email]\r\nThanks\r", Full, "Email: {E}\nThanks\r"},
        {"web addresses survive the tidy", "Visit [website] or https://old.example//x, ,y\nSee https://a.example", Full,
         "Visit {W} or https://old.example / x , y\nSee https://a.example"},
    };
    // Tidying touches only lines that held a recognised placeholder. There "a , , b [email]" with
    // an empty record becomes "a , b", and a trailing carriage return goes; on other lines double
    // spaces, indentation, "---" and "\r" survive unchanged.
    for (const auto& Case : Cases) {
        // Tokens are expanded before the fill, so the function sees real details in its input. The
        // comparison is exact, spaces and line ends included.
        EXPECT_EQ(fill_contact_placeholders(expand(QString::fromUtf8(Case.In)), Case.Contact),
                  expand(QString::fromUtf8(Case.Out)))
            << Case.Name;
    }
}

// No record and an empty record differ: std::nullopt leaves "Email: [email]" alone, while the
// empty record in the table above reduces the same text to nothing.
TEST(ProfileContact, SafeAndIdempotent) {
    // No record, or no text: nothing changes.
    EXPECT_EQ(fill_contact_placeholders(QStringLiteral("Email: [email]"), std::nullopt),
              QStringLiteral("Email: [email]"));
    EXPECT_EQ(fill_contact_placeholders(QString(), full_contact()), QString());
    // Without a placeholder the double slash and the trailing spaces stay, even though a filled
    // line would have them tidied.
    EXPECT_EQ(fill_contact_placeholders(QStringLiteral("Plain text, // and all  "), ProfileContact()),
              QStringLiteral("Plain text, // and all  "));

    const QString Letter = QStringLiteral(
        "Dear Sir,\n\nWe thank you.\n\nYours sincerely,\n[Organisation Name]\n[Contact details]\nWeb: [website]");
    // Each record leaves a different letter after the first pass, and the second pass must find
    // nothing more to fill, drop or tidy in any of them.
    for (const ProfileContact& Contact : {full_contact(), mail_only(), ProfileContact()}) {
        const QString Once = fill_contact_placeholders(Letter, Contact);
        EXPECT_EQ(fill_contact_placeholders(Once, Contact), Once);
    }
    // The website is expected twice, once from the block and once after "Web:", because the letter
    // passed in holds only its placeholder and so the block does not leave it out.
    EXPECT_EQ(fill_contact_placeholders(Letter, full_contact()),
              expand(QStringLiteral("Dear Sir,\n\nWe thank you.\n\nYours sincerely,\n{N}\n{A}\nEmail: {E}\nPhone: "
                                    "{P}\nWebsite: {W}\nWeb: {W}")));

    // A detail that is itself a placeholder is the one case that fills again.
    ProfileContact Odd;
    Odd.Email = QStringLiteral("[phone]");
    Odd.Phone = QStringLiteral("555 0101");
    const QString Once = fill_contact_placeholders(QStringLiteral("Mail [email]"), Odd);
    // Inserted text is not searched again within the same call, so [phone] stays after the first
    // fill and becomes 555 0101 only in the second.
    EXPECT_EQ(Once, QStringLiteral("Mail [phone]"));
    EXPECT_EQ(fill_contact_placeholders(Once, Odd), QStringLiteral("Mail 555 0101"));
}
