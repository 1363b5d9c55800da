/*
 * Reads a JSON catalogue of proposal templates and turns its entries into typed records, checking
 * shape and types on the way. Every public read goes through raw(), which parses a file on first
 * use and afterwards hands out the same immutable document from a cache shared by the whole
 * process. The records themselves are not cached, so each call builds them anew from that
 * document. A file that cannot be read or parsed raises TemplateCatalogueError with the cause
 * nested inside, while well-formed JSON of the wrong shape raises TemplateFormatError.
 */
#include "storage/repositories/proposal_template_repository.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <mutex>

#include "platform/app_paths.h"
#include "utils/text_utils.h"

namespace {

// Path as given -> parsed document; entries are added once and never replaced.
struct CatalogueCache {
    // Guards Documents for lookups as well as inserts, since an insert may rehash the table under
    // a reader.
    std::mutex Lock;
    // The values are shared and const, so a caller can go on reading a document after the lock is
    // released.
    QHash<QString, std::shared_ptr<const JsonValue>> Documents;
};

CatalogueCache& cache() {
    static CatalogueCache Cache;
    return Cache;
}

// std::throw_with_nested attaches the exception being handled at that moment, so Cause is first
// thrown and caught here. The throw copies Cause by its declared type: the nested exception is an
// AppError even when a JsonParseError was passed in.
[[noreturn]] void fail_to_read(const QString& Path, const AppError& Cause) {
    try {
        throw Cause;
    } catch (...) {
        std::throw_with_nested(
            TemplateCatalogueError(QStringLiteral("Could not read the template catalogue at %1").arg(Path)));
    }
}

std::shared_ptr<const JsonValue> read_catalogue(const QString& Path) {
    if (QFileInfo(Path).isDir()) {
        fail_to_read(Path, AppError(QStringLiteral("%1 is a folder.").arg(Path)));
    }
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly)) {
        fail_to_read(Path, AppError(File.errorString()));
    }
    const QByteArray Bytes = File.readAll();
    // readAll returns whatever it got before an error, so without this check a partly read file
    // would go to the parser as if it were complete.
    if (File.error() != QFileDevice::NoError) {
        fail_to_read(Path, AppError(File.errorString()));
    }
    if (Bytes.startsWith("\xEF\xBB\xBF")) {
        fail_to_read(Path, AppError(QStringLiteral("The file begins with a byte-order mark.")));
    }
    try {
        return std::make_shared<const JsonValue>(parse_json_utf8(Bytes));
    } catch (const JsonParseError& Error) {
        fail_to_read(Path, Error);
    }
}

// Callers use this mainly as a check and ignore the result: it must pass before they look up keys
// in the document.
const JsonValue::Object& top_level(const JsonValue& Document) {
    if (!Document.is_object()) {
        throw TemplateFormatError(QStringLiteral("The template catalogue is not a JSON object."));
    }
    return Document.members();
}

// The array under Key, or an empty one when the key is absent.
const JsonValue::Array& array_member(const JsonValue& Object, const QString& Key, const QString& Where) {
    // Static because the function returns a reference, which must stay valid after the call.
    static const JsonValue::Array None;
    const JsonValue* Value = Object.find(Key);
    if (Value == nullptr) {
        return None;
    }
    // A key that is present with a null value ends here as an error; only an absent key counts as
    // an empty list.
    if (!Value->is_array()) {
        throw TemplateFormatError(QStringLiteral("%1: \"%2\" is not a list.").arg(Where, Key));
    }
    return Value->items();
}

void require_object(const JsonValue& Entry, const QString& Where) {
    if (!Entry.is_object()) {
        throw TemplateFormatError(QStringLiteral("%1 is not a JSON object.").arg(Where));
    }
}

// Tests presence only. A null value passes here and is turned down by the type check that follows,
// as_text or template_number.
const JsonValue& required(const JsonValue& Entry, const QString& Key, const QString& Where) {
    const JsonValue* Value = Entry.find(Key);
    if (Value == nullptr) {
        throw TemplateFormatError(QStringLiteral("%1 lacks the key \"%2\".").arg(Where, Key));
    }
    return *Value;
}

QString as_text(const JsonValue& Value, const QString& Key, const QString& Where) {
    if (!Value.is_string()) {
        throw TemplateFormatError(QStringLiteral("%1: \"%2\" is not text.").arg(Where, Key));
    }
    return Value.to_string();
}

QString required_text(const JsonValue& Entry, const QString& Key, const QString& Where) {
    return as_text(required(Entry, Key, Where), Key, Where);
}

// An absent key gives a null QString, but a present value must still be text: a number or null
// throws.
QString optional_text(const JsonValue& Entry, const QString& Key, const QString& Where) {
    const JsonValue* Value = Entry.find(Key);
    return Value == nullptr ? QString() : as_text(*Value, Key, Where);
}

// An integer as it is, a real cut toward zero, a text of a whole decimal number.
int template_number(const JsonValue& Value, const QString& Where) {
    bool Ok = false;
    qint64 Number = 0;
    if (Value.is_int()) {
        Number = Value.to_int();
        Ok = true;
    } else if (Value.is_double() && std::isfinite(Value.to_double())) {
        // Cut toward zero, not rounded: 3.9 becomes 3 and -3.9 becomes -3.
        Number = static_cast<qint64>(std::trunc(Value.to_double()));
        Ok = true;
    } else if (Value.is_string()) {
        // Surrounding white space is allowed, so " 12 " gives 12, while "12.5", "12a" and an empty
        // text leave Ok false and throw below.
        Number = trim_unicode(Value.to_string()).toLongLong(&Ok, 10);
    }
    if (!Ok || Number < INT_MIN || Number > INT_MAX) {
        throw TemplateFormatError(QStringLiteral("%1: \"Number\" is not a whole number.").arg(Where));
    }
    return static_cast<int>(Number);
}

}  // namespace

// Worked out on the first call and kept for the life of the process. canonicalFilePath is empty
// for a folder that does not exist; the absolute path then stands in, so that the later read error
// still names a full path.
const QString& catalogue_path() {
    static const QString Path = [] {
        const QFileInfo Resources(resources_dir());
        const QString Root =
            Resources.canonicalFilePath().isEmpty() ? Resources.absoluteFilePath() : Resources.canonicalFilePath();
        return QDir(Root).filePath(QStringLiteral("templates/proposal_templates.json"));
    }();
    return Path;
}

// Does not open the file, so a wrong path shows up only at the first read.
ProposalTemplateRepository::ProposalTemplateRepository(const QString& CataloguePath)
    : _path(CataloguePath.isEmpty() ? catalogue_path() : CataloguePath) {}

std::shared_ptr<const JsonValue> ProposalTemplateRepository::raw() const {
    CatalogueCache& Cache = cache();
    {
        // Held for the lookup only. The file is read and parsed without the lock, so a slow read
        // does not hold up threads that want a document already cached.
        const std::lock_guard<std::mutex> Guard(Cache.Lock);
        if (const auto Found = Cache.Documents.constFind(_path); Found != Cache.Documents.cend()) {
            return Found.value();
        }
    }
    // When this throws, nothing has been stored, so the next call tries the file again.
    std::shared_ptr<const JsonValue> Document = read_catalogue(_path);
    const std::lock_guard<std::mutex> Guard(Cache.Lock);
    // Another thread may have read the same file meanwhile: keep the first document.
    auto Entry = Cache.Documents.find(_path);
    if (Entry == Cache.Documents.end()) {
        Entry = Cache.Documents.insert(_path, std::move(Document));
    }
    return Entry.value();
}

ProposalTemplate ProposalTemplateRepository::to_template(const JsonValue& Entry) {
    const QString Where = QStringLiteral("A template of the catalogue");
    require_object(Entry, Where);
    // Id is read before the other fields so that their errors can name the template it belongs to.
    const QString Id = required_text(Entry, QStringLiteral("Id"), Where);
    const QString Named = QStringLiteral("Template \"%1\"").arg(Id);
    const int Number = template_number(required(Entry, QStringLiteral("Number"), Named), Named);
    ProposalTemplate Template(Id, Number, required_text(Entry, QStringLiteral("Name"), Named),
                              required_text(Entry, QStringLiteral("Category"), Named),
                              required_text(Entry, QStringLiteral("Kind"), Named));
    Template.Funder = optional_text(Entry, QStringLiteral("Funder"), Named);
    Template.Length = optional_text(Entry, QStringLiteral("Length"), Named);
    Template.Tip = optional_text(Entry, QStringLiteral("Tip"), Named);
    Template.SourceUrl = optional_text(Entry, QStringLiteral("SourceUrl"), Named);
    Template.Theme = optional_text(Entry, QStringLiteral("Theme"), Named);
    Template.Kicker = optional_text(Entry, QStringLiteral("Kicker"), Named);
    for (const JsonValue& Section : array_member(Entry, QStringLiteral("Sections"), Named)) {
        const QString SectionWhere = QStringLiteral("A section of template \"%1\"").arg(Id);
        require_object(Section, SectionWhere);
        QStringList Visuals;
        for (const JsonValue& Visual : array_member(Section, QStringLiteral("Visuals"), SectionWhere)) {
            Visuals << as_text(Visual, QStringLiteral("Visuals"), SectionWhere);
        }
        Template.Sections.append(TemplateSection(required_text(Section, QStringLiteral("Heading"), SectionWhere),
                                                 optional_text(Section, QStringLiteral("Number"), SectionWhere),
                                                 optional_text(Section, QStringLiteral("Guidance"), SectionWhere),
                                                 Visuals));
    }
    return Template;
}

QString ProposalTemplateRepository::checked_on() const {
    const std::shared_ptr<const JsonValue> Document = raw();
    top_level(*Document);
    const JsonValue* Value = Document->find(QStringLiteral("CheckedOn"));
    if (Value == nullptr || Value->is_null()) {
        return QString();
    }
    // A value that is not text is given as its compact JSON, so a number 2024 comes back as "2024"
    // instead of raising an error.
    return Value->is_string() ? Value->to_string() : write_json(*Value, JsonStyle::Compact);
}

QList<TemplateCategory> ProposalTemplateRepository::list_categories() const {
    const std::shared_ptr<const JsonValue> Document = raw();
    top_level(*Document);
    const QString Where = QStringLiteral("A category of the template catalogue");
    QList<TemplateCategory> Categories;
    for (const JsonValue& Entry :
         array_member(*Document, QStringLiteral("Categories"), QStringLiteral("The catalogue"))) {
        require_object(Entry, Where);
        Categories.append(TemplateCategory(required_text(Entry, QStringLiteral("Key"), Where),
                                           required_text(Entry, QStringLiteral("Label"), Where),
                                           optional_text(Entry, QStringLiteral("Description"), Where)));
    }
    return Categories;
}

QList<ProposalTemplate> ProposalTemplateRepository::list_templates() const {
    const std::shared_ptr<const JsonValue> Document = raw();
    top_level(*Document);
    QList<ProposalTemplate> Templates;
    for (const JsonValue& Entry :
         array_member(*Document, QStringLiteral("Templates"), QStringLiteral("The catalogue"))) {
        // One malformed template makes the whole call throw; no partial list is returned.
        Templates.append(to_template(Entry));
    }
    return Templates;
}

std::optional<ProposalTemplate> ProposalTemplateRepository::get_by_id(const QString& TemplateId) const {
    // Answered before the catalogue is touched, so an empty id gives no template even when the
    // file is unreadable.
    if (TemplateId.isEmpty()) {
        return std::nullopt;
    }
    const std::shared_ptr<const JsonValue> Document = raw();
    top_level(*Document);
    const QString Where = QStringLiteral("A template of the catalogue");
    for (const JsonValue& Entry :
         array_member(*Document, QStringLiteral("Templates"), QStringLiteral("The catalogue"))) {
        require_object(Entry, Where);
        // Only the matching entry is converted in full. Entries before it need just a valid Id,
        // and those after it are not looked at, so the first of two equal ids wins.
        if (required_text(Entry, QStringLiteral("Id"), Where) == TemplateId) {
            return to_template(Entry);
        }
    }
    return std::nullopt;
}

QList<ProposalTemplate> ProposalTemplateRepository::search(const QString& Text, const QString& CategoryKey,
                                                           bool IsFunderFormatOnly) const {
    // A text that is empty or all white space gives no words, and then only the category and
    // funder filters apply.
    const QStringList Words = split_whitespace(Text.toLower());
    QList<ProposalTemplate> Found;
    for (const ProposalTemplate& Template : list_templates()) {
        if (!CategoryKey.isEmpty() && Template.Category != CategoryKey) {
            continue;
        }
        if (IsFunderFormatOnly && !Template.IsFunderFormat()) {
            continue;
        }
        if (!Words.isEmpty()) {
            const QString Haystack = Template.search_text();
            // Every word must occur, in any order and also inside longer words: "art plan" matches
            // a text holding "planning" and "part". Only the query is lowered here, so the match
            // depends on the letter case search_text returns.
            const bool HasEvery =
                std::all_of(Words.cbegin(), Words.cend(), [&](const QString& Word) { return Haystack.contains(Word); });
            if (!HasEvery) {
                continue;
            }
        }
        Found.append(Template);
    }
    return Found;
}
