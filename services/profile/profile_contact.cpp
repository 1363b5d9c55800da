#include "services/profile/profile_contact.h"

#include <QList>
#include <QRegularExpression>
#include <utility>

#include "utils/text_patterns.h"
#include "utils/text_utils.h"

const QString FIELD_BLOCK = QStringLiteral("@block");

namespace {

const QString ORG_NAME_KEY = QStringLiteral("NGOName");

// Read under their own names; OrgName is read under ORG_NAME_KEY.
const QStringList FIELDS = {QStringLiteral("Address"), QStringLiteral("Email"), QStringLiteral("Phone"),
                            QStringLiteral("Website"), QStringLiteral("RegistrationNumber")};

QRegularExpression keyword(const QString& Pattern) {
    return unicode_pattern(Pattern, QRegularExpression::CaseInsensitiveOption);
}

// What a placeholder asks for: the first row whose expression matches anywhere in its
// inner text wins, so "Email address" asks for the e-mail and "Web address" for the address.
const QList<std::pair<QRegularExpression, QString>> KEYWORDS = {
    {keyword(QStringLiteral("contact\\s*(?:info|information|details)|your\\s+contact|^contact$")), FIELD_BLOCK},
    {keyword(QStringLiteral("e-?mail")), QStringLiteral("Email")},
    {keyword(QStringLiteral("phone|telephone|mobile|contact\\s*(?:no|number)")), QStringLiteral("Phone")},
    {keyword(QStringLiteral("address")), QStringLiteral("Address")},
    {keyword(QStringLiteral("website|\\burl\\b|\\bweb\\b")), QStringLiteral("Website")},
    {keyword(QStringLiteral("organi[sz]ation(?:'s)?\\s*name|ngo\\s*name|your\\s+organi[sz]ation")),
     QStringLiteral("OrgName")},
    {keyword(QStringLiteral("registration")), QStringLiteral("RegistrationNumber")},
};

// A placeholder in square brackets (not a link label), angle brackets or curly braces.
const QRegularExpression TOKEN = unicode_pattern(
    QStringLiteral("\\[([^\\[\\]\\n]{2,40})\\](?!\\()|<([A-Za-z][^<>\\n]{1,40})>|\\{([^{}\\n]{2,40})\\}"));

// A run of two or more separators, with the white space around them.
const QRegularExpression SEPARATOR_RUN =
    unicode_pattern(QStringLiteral("\\s*([,|/\u00b7\u2022])\\s*(?:[,|/\u00b7\u2022]\\s*)+"));
const QRegularExpression BLANK_RUN = unicode_pattern(QStringLiteral("[ \\t]{2,}"));
const QRegularExpression BARE_LABEL = unicode_pattern(QStringLiteral("^[A-Za-z ]{1,20}$"));
const QString CORE_EDGE_CHARACTERS = QStringLiteral(" ,|/\u00b7\u2022-:");

// One contact line and the detail it carries (the part a text may already hold).
struct BlockEntry {
    QString Line;
    QString Detail;
};

QList<BlockEntry> block_entries(const ProfileContact& Contact) {
    QList<BlockEntry> Entries;
    if (!Contact.Address.isEmpty()) {
        Entries.append({Contact.Address, Contact.Address});
    }
    const std::pair<const char*, const QString*> Labelled[] = {
        {"Email: ", &Contact.Email}, {"Phone: ", &Contact.Phone}, {"Website: ", &Contact.Website}};
    for (const auto& [Label, Value] : Labelled) {
        if (!Value->isEmpty()) {
            Entries.append({QLatin1String(Label) + *Value, *Value});
        }
    }
    return Entries;
}

QString read_variant(const QVariant& Value) {
    if (!Value.isValid() || Value.isNull()) {
        return QString();
    }
    return trim_unicode(Value.toString());
}

QString strip_edge_characters(const QString& Text) {
    return trim_characters(Text, CORE_EDGE_CHARACTERS);
}

// Whether the separator run at Match is the "//" of a web address's scheme ("https://"),
// which must survive the tidy: the callers ask the model to copy details exactly.
bool is_scheme_slashes(const QString& Line, const QRegularExpressionMatch& Match) {
    const qsizetype Start = Match.capturedStart(0);
    if (!Match.captured(0).startsWith(QStringLiteral("//")) || Start < 2 || Line.at(Start - 1) != u':') {
        return false;
    }
    const QChar Before = Line.at(Start - 2);
    return Before.isLetterOrNumber() && Before.unicode() < 0x80;
}

QString collapse_separator_runs(const QString& Line) {
    return replace_each_match(Line, SEPARATOR_RUN, [&](const QRegularExpressionMatch& Match) {
        if (is_scheme_slashes(Line, Match)) {
            return Match.captured(0);
        }
        return u' ' + Match.captured(1) + u' ';
    });
}

// The tidied form of a line the filling changed, or none when the line is dropped: it
// was emptied, or it is left as a bare label such as "Email:".
std::optional<QString> tidy_filled_line(const QString& Line) {
    QString Tidied = collapse_separator_runs(Line);
    Tidied.replace(BLANK_RUN, QStringLiteral(" "));
    Tidied = trim_end_unicode(Tidied);
    const QString Core = strip_edge_characters(Tidied);
    if (Core.isEmpty()) {
        return std::nullopt;
    }
    if (BARE_LABEL.match(Core).hasMatch() && Tidied.endsWith(u':')) {
        return std::nullopt;
    }
    return Tidied;
}

QString replacement_for(const QRegularExpressionMatch& Match, const ProfileContact& Contact,
                        const QString& OriginalText) {
    QString Inner;
    for (int Group = 1; Group <= 3 && Inner.isNull(); ++Group) {
        Inner = Match.captured(Group);
    }
    const std::optional<QString> Field = profile_contact::_field_for(Inner);
    if (!Field) {
        return Match.captured(0);
    }
    if (*Field != FIELD_BLOCK) {
        return Contact.value_for(*Field);
    }
    // The block leaves out any detail the text already gives, so that it is not said twice.
    QStringList Lines;
    for (const BlockEntry& Entry : block_entries(Contact)) {
        if (!OriginalText.contains(Entry.Detail)) {
            Lines << Entry.Line;
        }
    }
    return Lines.join(u'\n');
}

template <typename Source>
ProfileContact contact_from(const Source& From) {
    ProfileContact Contact;
    Contact.OrgName = ProfileContactFactory::read_field(From, ORG_NAME_KEY);
    Contact.Address = ProfileContactFactory::read_field(From, FIELDS[0]);
    Contact.Email = ProfileContactFactory::read_field(From, FIELDS[1]);
    Contact.Phone = ProfileContactFactory::read_field(From, FIELDS[2]);
    Contact.Website = ProfileContactFactory::read_field(From, FIELDS[3]);
    Contact.RegistrationNumber = ProfileContactFactory::read_field(From, FIELDS[4]);
    return Contact;
}

}  // namespace

bool ProfileContact::HasAnyDetail() const {
    return !Address.isEmpty() || !Email.isEmpty() || !Phone.isEmpty() || !Website.isEmpty();
}

QStringList ProfileContact::block_lines() const {
    QStringList Lines;
    for (const BlockEntry& Entry : block_entries(*this)) {
        Lines << Entry.Line;
    }
    return Lines;
}

QString ProfileContact::value_for(const QString& Field) const {
    if (Field == FIELD_BLOCK) {
        return block_lines().join(u'\n');
    }
    const std::pair<QString, const QString*> Fields[] = {
        {QStringLiteral("OrgName"), &OrgName}, {QStringLiteral("Address"), &Address},
        {QStringLiteral("Email"), &Email},     {QStringLiteral("Phone"), &Phone},
        {QStringLiteral("Website"), &Website}, {QStringLiteral("RegistrationNumber"), &RegistrationNumber}};
    for (const auto& [Name, Value] : Fields) {
        if (Name == Field) {
            return *Value;
        }
    }
    return QString();
}

ProfileContact ProfileContactFactory::create() {
    return ProfileContact();
}

ProfileContact ProfileContactFactory::create(const NGOProfile* Source) {
    return Source ? create(*Source) : create();
}

ProfileContact ProfileContactFactory::create(const NGOProfile& Source) {
    return contact_from(Source);
}

ProfileContact ProfileContactFactory::create(const QVariantMap& Source) {
    return contact_from(Source);
}

QString ProfileContactFactory::read_field(const QVariantMap& Source, const QString& Key) {
    return read_variant(Source.value(Key));
}

QString ProfileContactFactory::read_field(const NGOProfile& Source, const QString& Key) {
    const std::pair<QString, const QString*> Fields[] = {
        {ORG_NAME_KEY, &Source.NGOName},
        {QStringLiteral("Address"), &Source.Address},
        {QStringLiteral("Email"), &Source.Email},
        {QStringLiteral("Phone"), &Source.Phone},
        {QStringLiteral("Website"), &Source.Website},
        {QStringLiteral("RegistrationNumber"), &Source.RegistrationNumber}};
    for (const auto& [Name, Value] : Fields) {
        if (Name == Key) {
            return trim_unicode(*Value);
        }
    }
    return QString();
}

namespace profile_contact {

std::optional<QString> _field_for(const QString& Inner) {
    const QString Stripped = trim_unicode(Inner);
    for (const auto& [Expression, Field] : KEYWORDS) {
        if (Expression.match(Stripped).hasMatch()) {
            return Field;
        }
    }
    return std::nullopt;
}

}  // namespace profile_contact

QString fill_contact_placeholders(const QString& Text, const std::optional<ProfileContact>& Contact) {
    if (Text.isEmpty() || !Contact) {
        return Text;
    }
    // No placeholder spans a line break, so the filling can go line by line and tidy only
    // the lines it changed.
    bool IsChanged = false;
    QStringList OutLines;
    for (const QString& Line : Text.split(u'\n')) {
        const QString Filled = replace_each_match(
            Line, TOKEN, [&](const QRegularExpressionMatch& Match) { return replacement_for(Match, *Contact, Text); });
        if (Filled == Line) {
            OutLines << Line;
            continue;
        }
        IsChanged = true;
        for (const QString& FilledLine : Filled.split(u'\n')) {
            if (const std::optional<QString> Tidied = tidy_filled_line(FilledLine)) {
                OutLines << *Tidied;
            }
        }
    }
    return IsChanged ? OutLines.join(u'\n') : Text;
}
