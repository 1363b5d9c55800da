/*
 * Writes an import request and the result of reading it as JSON, and rebuilds both from that JSON.
 * Small helpers carry lists, maps, bytes and optional values; the struct writers and readers are
 * built from them, and the four functions after the anonymous namespace join these into whole
 * documents. A writer and its reader are tied together by nothing but their key texts, so a field
 * added or renamed on one side has to change on the other too. Optional values travel as null and
 * are recognized again by the JSON type. No state is kept between calls.
 */
#include "screens/proposal_maker/import/import_read_transfer.h"

#include <QDate>
#include <QDateTime>

#include "services/import/intake/import_pipeline.h"
#include "services/import/intake/reading_process.h"
#include "services/import/plan/import_matcher.h"
#include "utils/dataclass_json.h"

const QString IMPORT_READING = QStringLiteral("import");

namespace {

// ---- Small values ------------------------------------------------------------------------

JsonValue text_list(const QStringList& Texts) {
    // Starts as an explicit array, so an empty list is written as [] and stays distinct from the
    // null that stands for an absent list, as with the paragraphs in import_text_to_json.
    JsonValue Items = JsonValue::array();
    for (const QString& Text : Texts) {
        Items.append(Text);
    }
    return Items;
}

// The counterpart of text_list. Each entry goes through to_string and is appended, so order,
// repeated texts and empty texts are kept and the list has as many entries as the array.
QStringList texts_of(const JsonValue& Data) {
    QStringList Texts;
    for (const JsonValue& Item : Data.items()) {
        Texts.append(Item.to_string());
    }
    return Texts;
}

// Null stands for "not set", which leaves the empty text free to be a real value: a set but empty
// key is written as a text, an unset one as null, and optional_text_of tells them apart.
JsonValue optional_text(const std::optional<QString>& Text) {
    return Text ? JsonValue(*Text) : JsonValue();
}

std::optional<QString> optional_text_of(const JsonValue& Data) {
    return Data.is_null() ? std::nullopt : std::optional<QString>(Data.to_string());
}

JsonValue optional_real(const std::optional<double>& Value) {
    return Value ? JsonValue(*Value) : JsonValue();
}

// Tests for a number rather than for null, so a text in this place also gives "not set" instead of
// an amount. A stored 0 is a number and comes back as a set 0.0, not as a missing value.
std::optional<double> optional_real_of(const JsonValue& Data) {
    return Data.is_number() ? std::optional<double>(Data.to_double()) : std::nullopt;
}

// Kept apart from optional_real so that this code does not pass an id through a double. A double
// has 53 bits of precision and could not hold an id such as 9007199254740993 exactly.
JsonValue optional_id(const std::optional<qint64>& Value) {
    return Value ? JsonValue(*Value) : JsonValue();
}

std::optional<qint64> optional_id_of(const JsonValue& Data) {
    return Data.is_number() ? std::optional<qint64>(Data.to_int()) : std::nullopt;
}

// The map's keys become the member names of one object. QMap iterates in key order, so equal maps
// are written in the same sequence.
JsonValue text_map(const QMap<QString, QString>& Map) {
    JsonValue Object = JsonValue::object();
    for (auto It = Map.cbegin(); It != Map.cend(); ++It) {
        Object.insert(It.key(), It.value());
    }
    return Object;
}

// QMap::insert replaces the value of a key that is already there, so if a name came twice among
// the members, the later text would stay.
QMap<QString, QString> text_map_of(const JsonValue& Data) {
    QMap<QString, QString> Map;
    for (const JsonValue::Member& Member : Data.members()) {
        Map.insert(Member.first, Member.second.to_string());
    }
    return Map;
}

// JSON text cannot hold raw bytes, so they travel as Base64, which turns each started group of
// three bytes into four characters: 10 bytes become 16 characters. The output is plain ASCII,
// which is why the Latin-1 conversions here and in bytes_of lose nothing.
JsonValue bytes_value(const QByteArray& Bytes) {
    return QString::fromLatin1(Bytes.toBase64());
}

// Gives no sign of a failed decode. fromBase64 skips characters outside its alphabet by default,
// so a damaged text yields other bytes, and an empty text yields an empty array. A caller that
// needs to know has to check the bytes itself.
QByteArray bytes_of(const JsonValue& Data) {
    return QByteArray::fromBase64(Data.to_string().toLatin1());
}

// ---- The grant call --------------------------------------------------------------------

JsonValue call_to_json(const GrantCall& Call) {
    JsonValue Data = JsonValue::object();
    Data.insert(QStringLiteral("Title"), Call.Title);
    Data.insert(QStringLiteral("DonorName"), Call.DonorName);
    Data.insert(QStringLiteral("FocusAreas"), text_list(Call.FocusAreas));
    Data.insert(QStringLiteral("MaxFunding"), Call.MaxFunding);
    Data.insert(QStringLiteral("MaxFundingAmount"), optional_real(Call.MaxFundingAmount));
    Data.insert(QStringLiteral("MaxFundingCurrency"), Call.MaxFundingCurrency);
    Data.insert(QStringLiteral("MinFundingAmount"), optional_real(Call.MinFundingAmount));
    // The date is written as ISO text, year first, so reading it back does not depend on the
    // language or region settings. Without a deadline the member is still written, as null.
    Data.insert(QStringLiteral("Deadline"),
                Call.Deadline ? JsonValue(Call.Deadline->toString(Qt::ISODate)) : JsonValue());
    Data.insert(QStringLiteral("DeadlineTime"), Call.DeadlineTime);
    Data.insert(QStringLiteral("RequiredDocuments"), text_list(Call.RequiredDocuments));
    Data.insert(QStringLiteral("Description"), Call.Description);
    Data.insert(QStringLiteral("KeyPoints"), Call.KeyPoints);
    // The items are appended as they are, and call_from_json appends the JSON values straight
    // back. Checklist entries therefore need no field list here, unlike the form fields further
    // down.
    JsonValue Checklist = JsonValue::array();
    for (const GrantChecklistItem& Item : Call.Checklist) {
        Checklist.append(Item);
    }
    Data.insert(QStringLiteral("Checklist"), Checklist);
    Data.insert(QStringLiteral("Sdgs"), text_list(Call.Sdgs));
    Data.insert(QStringLiteral("IsSdgSelectionManual"), Call.IsSdgSelectionManual);
    Data.insert(QStringLiteral("Status"), Call.Status);
    Data.insert(QStringLiteral("OrganizationId"), Call.OrganizationId);
    Data.insert(QStringLiteral("Id"), optional_id(Call.Id));
    // Qt::ISODate writes whole seconds: 10:15:30.250 is stored as 10:15:30 and comes back that
    // way. Do not expect the restored time to equal the original to the millisecond.
    Data.insert(QStringLiteral("UpdatedAt"),
                Call.UpdatedAt ? JsonValue(Call.UpdatedAt->toString(Qt::ISODate)) : JsonValue());
    return Data;
}

// Reads the members by name, so their order in the JSON does not matter. It starts from a default
// GrantCall, and the optional fields are set just when a value of the right type is there.
GrantCall call_from_json(const JsonValue& Data) {
    GrantCall Call;
    Call.Title = Data.value(QStringLiteral("Title")).to_string();
    Call.DonorName = Data.value(QStringLiteral("DonorName")).to_string();
    Call.FocusAreas = texts_of(Data.value(QStringLiteral("FocusAreas")));
    Call.MaxFunding = Data.value(QStringLiteral("MaxFunding")).to_string();
    Call.MaxFundingAmount = optional_real_of(Data.value(QStringLiteral("MaxFundingAmount")));
    Call.MaxFundingCurrency = Data.value(QStringLiteral("MaxFundingCurrency")).to_string();
    Call.MinFundingAmount = optional_real_of(Data.value(QStringLiteral("MinFundingAmount")));
    // The type is checked before parsing because the writer stores null for "no deadline". Parsing
    // without the check would leave a set optional holding an invalid date, and code that asks
    // whether there is a deadline would get a yes.
    if (const JsonValue Deadline = Data.value(QStringLiteral("Deadline")); Deadline.is_string()) {
        Call.Deadline = QDate::fromString(Deadline.to_string(), Qt::ISODate);
    }
    Call.DeadlineTime = Data.value(QStringLiteral("DeadlineTime")).to_string();
    Call.RequiredDocuments = texts_of(Data.value(QStringLiteral("RequiredDocuments")));
    Call.Description = Data.value(QStringLiteral("Description")).to_string();
    Call.KeyPoints = Data.value(QStringLiteral("KeyPoints")).to_string();
    for (const JsonValue& Item : Data.value(QStringLiteral("Checklist")).items()) {
        Call.Checklist.append(Item);
    }
    Call.Sdgs = texts_of(Data.value(QStringLiteral("Sdgs")));
    Call.IsSdgSelectionManual = Data.value(QStringLiteral("IsSdgSelectionManual")).to_bool();
    // Status and organization are read with a named fallback, so a call that comes without them
    // counts as a draft of the default organization rather than having blank values in two fields
    // that other code may compare against.
    Call.Status = Data.value(QStringLiteral("Status")).to_string(GRANT_CALL_STATUS_DRAFT);
    Call.OrganizationId = Data.value(QStringLiteral("OrganizationId")).to_string(DEFAULT_ORGANIZATION_ID);
    Call.Id = optional_id_of(Data.value(QStringLiteral("Id")));
    // The same guard as for the deadline: a null leaves the time unset instead of setting it to an
    // invalid one.
    if (const JsonValue Updated = Data.value(QStringLiteral("UpdatedAt")); Updated.is_string()) {
        Call.UpdatedAt = QDateTime::fromString(Updated.to_string(), Qt::ISODate);
    }
    return Call;
}

// ---- The imported file -----------------------------------------------------------------

JsonValue form_field_to_json(const FormField& Field) {
    JsonValue Data = JsonValue::object();
    Data.insert(QStringLiteral("Name"), Field.Name);
    Data.insert(QStringLiteral("Label"), Field.Label);
    Data.insert(QStringLiteral("Value"), Field.Value);
    Data.insert(QStringLiteral("Placeholder"), Field.Placeholder);
    Data.insert(QStringLiteral("MaxLength"), Field.MaxLength);
    Data.insert(QStringLiteral("Kind"), Field.Kind);
    Data.insert(QStringLiteral("Source"), Field.Source);
    return Data;
}

// Mirrors form_field_to_json member by member. A new field has to be added to both, since nothing
// checks that the two lists of keys agree.
FormField form_field_from_json(const JsonValue& Data) {
    FormField Field;
    Field.Name = Data.value(QStringLiteral("Name")).to_string();
    Field.Label = Data.value(QStringLiteral("Label")).to_string();
    Field.Value = Data.value(QStringLiteral("Value")).to_string();
    Field.Placeholder = Data.value(QStringLiteral("Placeholder")).to_string();
    // to_int gives a wider integer than the field holds. The writer took the number from an int,
    // so the cast back loses nothing; the same goes for the counts in imported_from_json.
    Field.MaxLength = static_cast<int>(Data.value(QStringLiteral("MaxLength")).to_int());
    Field.Kind = Data.value(QStringLiteral("Kind")).to_string();
    Field.Source = Data.value(QStringLiteral("Source")).to_string();
    return Field;
}

// Everything but the blocks, which the reading lets go of before it hands the import on.
JsonValue imported_to_json(const ImportedProposal& Imported) {
    JsonValue Data = JsonValue::object();
    Data.insert(QStringLiteral("Title"), Imported.Title);
    Data.insert(QStringLiteral("ContentHtml"), Imported.ContentHtml);
    Data.insert(QStringLiteral("SourceFileName"), Imported.SourceFileName);
    Data.insert(QStringLiteral("HeadingTexts"), text_list(Imported.HeadingTexts));
    Data.insert(QStringLiteral("RecognizedSectionNames"), text_list(Imported.RecognizedSectionNames));
    Data.insert(QStringLiteral("ParagraphCount"), Imported.ParagraphCount);
    Data.insert(QStringLiteral("TableCount"), Imported.TableCount);
    Data.insert(QStringLiteral("ImageCount"), Imported.ImageCount);
    Data.insert(QStringLiteral("WordCount"), Imported.WordCount);
    Data.insert(QStringLiteral("Warnings"), text_list(Imported.Warnings));
    Data.insert(QStringLiteral("HeaderText"), Imported.HeaderText);
    Data.insert(QStringLiteral("Author"), Imported.Author);
    Data.insert(QStringLiteral("FooterText"), Imported.FooterText);
    Data.insert(QStringLiteral("HeaderLines"), text_list(Imported.HeaderLines));
    Data.insert(QStringLiteral("FooterLines"), text_list(Imported.FooterLines));
    Data.insert(QStringLiteral("RepeatedLines"), text_list(Imported.RepeatedLines));
    // Three states have to survive here: page numbers shown, not shown, and unknown. They become
    // true, false and null, so a plain flag would not do.
    Data.insert(QStringLiteral("ShowPageNumbers"),
                Imported.ShowPageNumbers ? JsonValue(*Imported.ShowPageNumbers) : JsonValue());
    Data.insert(QStringLiteral("MarginTopCm"), optional_real(Imported.MarginTopCm));
    Data.insert(QStringLiteral("MarginBottomCm"), optional_real(Imported.MarginBottomCm));
    Data.insert(QStringLiteral("MarginLeftCm"), optional_real(Imported.MarginLeftCm));
    Data.insert(QStringLiteral("MarginRightCm"), optional_real(Imported.MarginRightCm));
    Data.insert(QStringLiteral("PreserveSourceFormatting"), Imported.PreserveSourceFormatting);
    Data.insert(QStringLiteral("EmbeddedFontFamilies"), text_map(Imported.EmbeddedFontFamilies));
    Data.insert(QStringLiteral("EmbeddedFontSamples"), text_map(Imported.EmbeddedFontSamples));
    Data.insert(QStringLiteral("SourcePageCount"), Imported.SourcePageCount);
    Data.insert(QStringLiteral("FileKind"), Imported.FileKind);
    Data.insert(QStringLiteral("ConverterName"), Imported.ConverterName);
    // An array of objects, one per form field in the order of the list, which imported_from_json
    // appends again in the same order.
    JsonValue Fields = JsonValue::array();
    for (const FormField& Field : Imported.FormFields) {
        Fields.append(form_field_to_json(Field));
    }
    Data.insert(QStringLiteral("FormFields"), Fields);
    Data.insert(QStringLiteral("IsXfaForm"), Imported.IsXfaForm);
    // The path alone is written, not the content of the file it names, so whoever uses it after
    // the transfer depends on that file still being there.
    Data.insert(QStringLiteral("ReadablePath"), Imported.ReadablePath);
    return Data;
}

// Starts from a default ImportedProposal, so whatever the writer leaves out, such as the blocks,
// keeps the struct's own defaults. Code that works on the restored import must not count on them.
ImportedProposal imported_from_json(const JsonValue& Data) {
    ImportedProposal Imported;
    Imported.Title = Data.value(QStringLiteral("Title")).to_string();
    Imported.ContentHtml = Data.value(QStringLiteral("ContentHtml")).to_string();
    Imported.SourceFileName = Data.value(QStringLiteral("SourceFileName")).to_string();
    Imported.HeadingTexts = texts_of(Data.value(QStringLiteral("HeadingTexts")));
    Imported.RecognizedSectionNames = texts_of(Data.value(QStringLiteral("RecognizedSectionNames")));
    Imported.ParagraphCount = static_cast<int>(Data.value(QStringLiteral("ParagraphCount")).to_int());
    Imported.TableCount = static_cast<int>(Data.value(QStringLiteral("TableCount")).to_int());
    Imported.ImageCount = static_cast<int>(Data.value(QStringLiteral("ImageCount")).to_int());
    Imported.WordCount = static_cast<int>(Data.value(QStringLiteral("WordCount")).to_int());
    Imported.Warnings = texts_of(Data.value(QStringLiteral("Warnings")));
    Imported.HeaderText = Data.value(QStringLiteral("HeaderText")).to_string();
    Imported.Author = Data.value(QStringLiteral("Author")).to_string();
    Imported.FooterText = Data.value(QStringLiteral("FooterText")).to_string();
    Imported.HeaderLines = texts_of(Data.value(QStringLiteral("HeaderLines")));
    Imported.FooterLines = texts_of(Data.value(QStringLiteral("FooterLines")));
    Imported.RepeatedLines = texts_of(Data.value(QStringLiteral("RepeatedLines")));
    // is_bool separates a stored false from null. With false the optional is set and holds false;
    // with null it stays unset, so the two answers do not run together.
    if (const JsonValue Shown = Data.value(QStringLiteral("ShowPageNumbers")); Shown.is_bool()) {
        Imported.ShowPageNumbers = Shown.to_bool();
    }
    Imported.MarginTopCm = optional_real_of(Data.value(QStringLiteral("MarginTopCm")));
    Imported.MarginBottomCm = optional_real_of(Data.value(QStringLiteral("MarginBottomCm")));
    Imported.MarginLeftCm = optional_real_of(Data.value(QStringLiteral("MarginLeftCm")));
    Imported.MarginRightCm = optional_real_of(Data.value(QStringLiteral("MarginRightCm")));
    // This flag has an explicit fallback of true: an import that comes without the member is
    // treated as one that preserves the source formatting. Changing it to a plain to_bool would
    // drop that rule for such data.
    Imported.PreserveSourceFormatting = Data.value(QStringLiteral("PreserveSourceFormatting")).to_bool(true);
    Imported.EmbeddedFontFamilies = text_map_of(Data.value(QStringLiteral("EmbeddedFontFamilies")));
    Imported.EmbeddedFontSamples = text_map_of(Data.value(QStringLiteral("EmbeddedFontSamples")));
    Imported.SourcePageCount = static_cast<int>(Data.value(QStringLiteral("SourcePageCount")).to_int());
    Imported.FileKind = Data.value(QStringLiteral("FileKind")).to_string();
    Imported.ConverterName = Data.value(QStringLiteral("ConverterName")).to_string();
    for (const JsonValue& Field : Data.value(QStringLiteral("FormFields")).items()) {
        Imported.FormFields.append(form_field_from_json(Field));
    }
    Imported.IsXfaForm = Data.value(QStringLiteral("IsXfaForm")).to_bool();
    Imported.ReadablePath = Data.value(QStringLiteral("ReadablePath")).to_string();
    return Imported;
}

// What is left of the outline once its text is packed: the names and topics it found, its
// page and the hashes of its prose.
JsonValue outline_rest_to_json(const SourceOutline& Outline) {
    JsonValue Data = JsonValue::object();
    Data.insert(QStringLiteral("File"), Outline.File);
    Data.insert(QStringLiteral("FileKind"), Outline.FileKind);
    // The page values sit in an object of their own, as they do in the struct, and
    // outline_rest_from_json opens that object first and reads them from there.
    JsonValue Page = JsonValue::object();
    Page.insert(QStringLiteral("Count"), Outline.Page.Count);
    // The margins are told apart by position alone, so an unset one is written as null and not
    // left out. With 2.5, unset, 2.0 and 3.0 the array is [2.5, null, 2.0, 3.0]; without the null,
    // 2.0 would slip into the second place.
    JsonValue Margins = JsonValue::array();
    for (const std::optional<double>& Margin : Outline.Page.MarginsCm) {
        Margins.append(optional_real(Margin));
    }
    Page.insert(QStringLiteral("MarginsCm"), Margins);
    Page.insert(QStringLiteral("IsMarginsExact"), Outline.Page.IsMarginsExact);
    Page.insert(QStringLiteral("Header"), Outline.Page.Header);
    Page.insert(QStringLiteral("Footer"), Outline.Page.Footer);
    Data.insert(QStringLiteral("Page"), Page);
    Data.insert(QStringLiteral("ForeignNames"), text_list(Outline.ForeignNames));
    Data.insert(QStringLiteral("ForeignTopics"), text_list(Outline.ForeignTopics));
    Data.insert(QStringLiteral("SourceOrgName"), Outline.SourceOrgName);
    Data.insert(QStringLiteral("IsTextDropped"), Outline.IsTextDropped);
    JsonValue Hashes = JsonValue::array();
    for (const quint64 Hash : Outline.SourceShingleHashes) {
        // Every bit kept: the hash as a signed number of the same 64 bits.
        Hashes.append(static_cast<qint64>(Hash));
    }
    Data.insert(QStringLiteral("SourceShingleHashes"), Hashes);
    Data.insert(QStringLiteral("IsListOnly"), Outline.IsListOnly);
    return Data;
}

// Fills an outline the caller owns and leaves its other fields alone. The hashes are inserted
// without clearing the set first, so it expects a fresh outline, as import_text_from_json passes.
void outline_rest_from_json(const JsonValue& Data, SourceOutline& Outline) {
    Outline.File = Data.value(QStringLiteral("File")).to_string();
    Outline.FileKind = Data.value(QStringLiteral("FileKind")).to_string();
    const JsonValue Page = Data.value(QStringLiteral("Page"));
    // Without a stored count the document is taken to have one page, not zero.
    Outline.Page.Count = static_cast<int>(Page.value(QStringLiteral("Count")).to_int(1));
    const JsonValue::Array Margins = Page.value(QStringLiteral("MarginsCm")).items();
    // Stops at the shorter of the two lists. If two margins arrive, indexes 0 and 1 are set and
    // the rest keep what they had; surplus entries are ignored, so the write never goes past the
    // end of MarginsCm. The casts bring the unsigned index to the signed type that the Qt sizes
    // use.
    for (size_t Index = 0; Index < Outline.Page.MarginsCm.size() && qsizetype(Index) < Margins.size(); ++Index) {
        Outline.Page.MarginsCm[Index] = optional_real_of(Margins[qsizetype(Index)]);
    }
    Outline.Page.IsMarginsExact = Page.value(QStringLiteral("IsMarginsExact")).to_bool();
    Outline.Page.Header = Page.value(QStringLiteral("Header")).to_string();
    Outline.Page.Footer = Page.value(QStringLiteral("Footer")).to_string();
    Outline.ForeignNames = texts_of(Data.value(QStringLiteral("ForeignNames")));
    Outline.ForeignTopics = texts_of(Data.value(QStringLiteral("ForeignTopics")));
    Outline.SourceOrgName = Data.value(QStringLiteral("SourceOrgName")).to_string();
    Outline.IsTextDropped = Data.value(QStringLiteral("IsTextDropped")).to_bool();
    for (const JsonValue& Hash : Data.value(QStringLiteral("SourceShingleHashes")).items()) {
        // Undoes the writer's signed cast. Going back to unsigned works modulo 2^64, so a hash
        // with all 64 bits set travels as -1 and returns as 18446744073709551615, bit for bit the
        // same. Reading through a double instead would round large hashes and they would no longer
        // match.
        Outline.SourceShingleHashes.insert(static_cast<quint64>(Hash.to_int()));
    }
    Outline.IsListOnly = Data.value(QStringLiteral("IsListOnly")).to_bool();
}

JsonValue classification_to_json(const Classification& Found) {
    JsonValue Data = JsonValue::object();
    Data.insert(QStringLiteral("Kind"), Found.Kind);
    Data.insert(QStringLiteral("Confidence"), Found.Confidence);
    JsonValue Counts = JsonValue::array();
    // Each signal becomes an array of two, name first and count second, such as ["x", 3]. A list
    // of pairs keeps the order of the signals and would keep a repeated name too, which an object
    // keyed by name does not promise.
    for (const auto& [Name, Count] : Found.Signals) {
        JsonValue Pair = JsonValue::array();
        Pair.append(Name);
        Pair.append(Count);
        Counts.append(Pair);
    }
    Data.insert(QStringLiteral("Signals"), Counts);
    Data.insert(QStringLiteral("Description"), Found.Description);
    return Data;
}

Classification classification_from_json(const JsonValue& Data) {
    Classification Found;
    Found.Kind = Data.value(QStringLiteral("Kind")).to_string();
    Found.Confidence = Data.value(QStringLiteral("Confidence")).to_double();
    for (const JsonValue& Pair : Data.value(QStringLiteral("Signals")).items()) {
        // The two parts are found by position: 0 is the name, 1 the count. Changing the order in
        // classification_to_json means changing it here as well.
        Found.Signals.append({Pair.items().value(0).to_string(), static_cast<int>(Pair.items().value(1).to_int())});
    }
    Found.Description = Data.value(QStringLiteral("Description")).to_string();
    return Found;
}

// ---- The prepared import ---------------------------------------------------------------

JsonValue item_to_json(const PlanItem& Item) {
    JsonValue Data = JsonValue::object();
    Data.insert(QStringLiteral("SourceId"), Item.SourceId);
    Data.insert(QStringLiteral("Heading"), Item.Heading);
    Data.insert(QStringLiteral("Level"), Item.Level);
    // The match gets an object of its own, so its members stay grouped as in Item.Match and the
    // reader has to go through "Match" to reach them. Key and Suggestion may be unset, and then
    // travel as null.
    JsonValue Found = JsonValue::object();
    Found.insert(QStringLiteral("Status"), Item.Match.Status);
    Found.insert(QStringLiteral("Key"), optional_text(Item.Match.Key));
    Found.insert(QStringLiteral("Confidence"), Item.Match.Confidence);
    Found.insert(QStringLiteral("Rule"), Item.Match.Rule);
    Found.insert(QStringLiteral("Suggestion"), optional_text(Item.Match.Suggestion));
    Data.insert(QStringLiteral("Match"), Found);
    Data.insert(QStringLiteral("OrgKey"), optional_text(Item.OrgKey));
    Data.insert(QStringLiteral("Action"), Item.Action);
    Data.insert(QStringLiteral("Marker"), Item.Marker);
    Data.insert(QStringLiteral("Trust"), Item.Trust);
    // Name and text as pairs, in the same form as the signals of the classification, so the order
    // in which the facts were listed is kept.
    JsonValue Facts = JsonValue::array();
    for (const auto& [Name, Text] : Item.FactsUsed) {
        JsonValue Pair = JsonValue::array();
        Pair.append(Name);
        Pair.append(Text);
        Facts.append(Pair);
    }
    Data.insert(QStringLiteral("FactsUsed"), Facts);
    Data.insert(QStringLiteral("Missing"), text_list(Item.Missing));
    Data.insert(QStringLiteral("Reason"), Item.Reason);
    // The flags are stored as they stand. item_from_json takes them over and works none of them
    // out again, so the plan arrives with the same items checked, marked as duplicates or added.
    Data.insert(QStringLiteral("IsChecked"), Item.IsChecked);
    Data.insert(QStringLiteral("IsDuplicate"), Item.IsDuplicate);
    Data.insert(QStringLiteral("IsAdded"), Item.IsAdded);
    Data.insert(QStringLiteral("HasTableShell"), Item.HasTableShell);
    Data.insert(QStringLiteral("Notes"), text_list(Item.Notes));
    return Data;
}

PlanItem item_from_json(const JsonValue& Data) {
    PlanItem Item;
    Item.SourceId = Data.value(QStringLiteral("SourceId")).to_string();
    Item.Heading = Data.value(QStringLiteral("Heading")).to_string();
    // An item without a level is read as level 1, so it does not end up with a level of 0.
    Item.Level = static_cast<int>(Data.value(QStringLiteral("Level")).to_int(1));
    const JsonValue Found = Data.value(QStringLiteral("Match"));
    Item.Match.Status = Found.value(QStringLiteral("Status")).to_string();
    // optional_text_of returns "not set" for null, so an item without a matching key does not come
    // back with an empty key. The same holds for the suggestion and for OrgKey below.
    Item.Match.Key = optional_text_of(Found.value(QStringLiteral("Key")));
    Item.Match.Confidence = Found.value(QStringLiteral("Confidence")).to_double();
    Item.Match.Rule = Found.value(QStringLiteral("Rule")).to_string();
    Item.Match.Suggestion = optional_text_of(Found.value(QStringLiteral("Suggestion")));
    Item.OrgKey = optional_text_of(Data.value(QStringLiteral("OrgKey")));
    Item.Action = Data.value(QStringLiteral("Action")).to_string();
    Item.Marker = Data.value(QStringLiteral("Marker")).to_string();
    Item.Trust = Data.value(QStringLiteral("Trust")).to_string();
    for (const JsonValue& Pair : Data.value(QStringLiteral("FactsUsed")).items()) {
        Item.FactsUsed.append({Pair.items().value(0).to_string(), Pair.items().value(1).to_string()});
    }
    Item.Missing = texts_of(Data.value(QStringLiteral("Missing")));
    Item.Reason = Data.value(QStringLiteral("Reason")).to_string();
    Item.IsChecked = Data.value(QStringLiteral("IsChecked")).to_bool();
    Item.IsDuplicate = Data.value(QStringLiteral("IsDuplicate")).to_bool();
    Item.IsAdded = Data.value(QStringLiteral("IsAdded")).to_bool();
    Item.HasTableShell = Data.value(QStringLiteral("HasTableShell")).to_bool();
    Item.Notes = texts_of(Data.value(QStringLiteral("Notes")));
    return Item;
}

// The items are appended in plan order here and again in plan_from_json, so the sequence of the
// plan survives without an index being stored.
JsonValue plan_to_json(const ImportPlan& Plan) {
    JsonValue Data = JsonValue::object();
    Data.insert(QStringLiteral("File"), Plan.File);
    Data.insert(QStringLiteral("Kind"), Plan.Kind);
    JsonValue Items = JsonValue::array();
    for (const PlanItem& Item : Plan.Items) {
        Items.append(item_to_json(Item));
    }
    Data.insert(QStringLiteral("Items"), Items);
    Data.insert(QStringLiteral("Notes"), text_list(Plan.Notes));
    // Extra goes in whole, wrapped as one JSON value, and plan_from_json gets it back with
    // members(). Its entries are therefore not listed here, and a new one travels without a change
    // to this code.
    Data.insert(QStringLiteral("Extra"), JsonValue(Plan.Extra));
    // The plan has a packed outline of its own, written apart from the PackedOutline of the whole
    // result in import_text_to_json. Each is restored from its own member, so leaving one out is
    // not made up for by the other.
    Data.insert(QStringLiteral("PackedOutline"), bytes_value(Plan.PackedOutline));
    return Data;
}

ImportPlan plan_from_json(const JsonValue& Data) {
    ImportPlan Plan;
    Plan.File = Data.value(QStringLiteral("File")).to_string();
    Plan.Kind = Data.value(QStringLiteral("Kind")).to_string();
    for (const JsonValue& Item : Data.value(QStringLiteral("Items")).items()) {
        Plan.Items.append(item_from_json(Item));
    }
    Plan.Notes = texts_of(Data.value(QStringLiteral("Notes")));
    Plan.Extra = Data.value(QStringLiteral("Extra")).members();
    Plan.PackedOutline = bytes_of(Data.value(QStringLiteral("PackedOutline")));
    return Plan;
}

JsonValue build_to_json(const BuildResult& Build) {
    JsonValue Data = JsonValue::object();
    Data.insert(QStringLiteral("Html"), Build.Html);
    JsonValue Slots = JsonValue::array();
    // Each entry becomes a pair of its key and the array of its slots: a key "a" with two slots
    // gives ["a", [{...}, {...}]]. The pairs follow the iteration order of Build.Slots, and a key
    // whose list is empty still gets its pair, so it is not lost.
    for (auto It = Build.Slots.cbegin(); It != Build.Slots.cend(); ++It) {
        JsonValue Section = JsonValue::array();
        for (const SlotInfo& Slot : It.value()) {
            JsonValue One = JsonValue::object();
            One.insert(QStringLiteral("Anchor"), Slot.Anchor);
            One.insert(QStringLiteral("SourceId"), Slot.SourceId);
            One.insert(QStringLiteral("SlotIndex"), Slot.SlotIndex);
            One.insert(QStringLiteral("Kind"), Slot.Kind);
            Section.append(One);
        }
        JsonValue Pair = JsonValue::array();
        Pair.append(It.key());
        Pair.append(Section);
        Slots.append(Pair);
    }
    Data.insert(QStringLiteral("Slots"), Slots);
    Data.insert(QStringLiteral("TemplateFilled"), text_map(Build.TemplateFilled));
    Data.insert(QStringLiteral("FrameIds"), text_list(Build.FrameIds));
    Data.insert(QStringLiteral("Notes"), text_list(Build.Notes));
    // The labels are lists under a key, so this is an object whose members are arrays: a key with
    // two labels gives {"a": ["x", "y"]}. TakenOut below has a single number per key instead.
    JsonValue Unresolved = JsonValue::object();
    for (auto It = Build.UnresolvedLabels.cbegin(); It != Build.UnresolvedLabels.cend(); ++It) {
        Unresolved.insert(It.key(), text_list(It.value()));
    }
    Data.insert(QStringLiteral("UnresolvedLabels"), Unresolved);
    JsonValue TakenOut = JsonValue::object();
    for (auto It = Build.TakenOut.cbegin(); It != Build.TakenOut.cend(); ++It) {
        TakenOut.insert(It.key(), It.value());
    }
    Data.insert(QStringLiteral("TakenOut"), TakenOut);
    return Data;
}

BuildResult build_from_json(const JsonValue& Data) {
    BuildResult Build;
    Build.Html = Data.value(QStringLiteral("Html")).to_string();
    for (const JsonValue& Pair : Data.value(QStringLiteral("Slots")).items()) {
        // Declared inside the loop so that each section begins empty; declared outside, it would
        // carry the slots of the earlier sections into the later ones. The finished list is
        // inserted once, under the name at position 0 of the pair.
        QList<SlotInfo> Section;
        for (const JsonValue& One : Pair.items().value(1).items()) {
            SlotInfo Slot;
            Slot.Anchor = One.value(QStringLiteral("Anchor")).to_string();
            Slot.SourceId = One.value(QStringLiteral("SourceId")).to_string();
            Slot.SlotIndex = static_cast<int>(One.value(QStringLiteral("SlotIndex")).to_int());
            Slot.Kind = One.value(QStringLiteral("Kind")).to_string();
            Section.append(Slot);
        }
        Build.Slots.insert(Pair.items().value(0).to_string(), Section);
    }
    Build.TemplateFilled = text_map_of(Data.value(QStringLiteral("TemplateFilled")));
    Build.FrameIds = texts_of(Data.value(QStringLiteral("FrameIds")));
    Build.Notes = texts_of(Data.value(QStringLiteral("Notes")));
    for (const JsonValue::Member& Member : Data.value(QStringLiteral("UnresolvedLabels")).members()) {
        Build.UnresolvedLabels.insert(Member.first, texts_of(Member.second));
    }
    for (const JsonValue::Member& Member : Data.value(QStringLiteral("TakenOut")).members()) {
        // The numbers were written from whole counts and are narrowed back to int, as with the
        // counts of the imported file.
        Build.TakenOut.insert(Member.first, static_cast<int>(Member.second.to_int()));
    }
    return Build;
}

// Finds the reading by comparing the text with what applicant_reading_text gives for each listed
// value, the same function the writer uses, so the texts are not repeated here. A text that
// matches none gives "not set". A value added to ApplicantReading must join this list too, or it
// would be lost on the way back.
std::optional<ApplicantReading> reading_of(const JsonValue& Data) {
    for (const ApplicantReading Reading : {ApplicantReading::Own, ApplicantReading::Other, ApplicantReading::Unsure}) {
        if (Data.to_string() == applicant_reading_text(Reading)) {
            return Reading;
        }
    }
    return std::nullopt;
}

}  // namespace

// Reads through Request.Context without a check, so the request must have its context set before
// it is written. The call inside the context and the ids may be missing and then become null.
JsonValue import_request_to_json(const ImportReadRequest& Request) {
    JsonValue Data = JsonValue::object();
    Data.insert(QStringLiteral("FilePath"), Request.FilePath);
    // The profile is written by its JsonCodec and not by a field list in this code, so changes to
    // its fields are not made here, unlike those to the grant call.
    Data.insert(QStringLiteral("Profile"), JsonCodec<NGOProfile>::write(Request.Context->Profile));
    Data.insert(QStringLiteral("Call"), Request.Context->Call ? call_to_json(*Request.Context->Call) : JsonValue());
    Data.insert(QStringLiteral("GrantCallId"), optional_id(Request.Context->GrantCallId));
    // Today is a plain date and not an optional, so an invalid date plays the part of "not set"
    // and is written as null.
    Data.insert(QStringLiteral("Today"),
                Request.Today.isValid() ? JsonValue(Request.Today.toString(Qt::ISODate)) : JsonValue());
    Data.insert(QStringLiteral("IsDayFirst"), Request.IsDayFirst);
    Data.insert(QStringLiteral("LogoUri"), Request.LogoUri);
    Data.insert(QStringLiteral("ForcedKind"), Request.ForcedKind);
    Data.insert(QStringLiteral("RereadProposalId"), optional_id(Request.RereadProposalId));
    Data.insert(QStringLiteral("RereadTitle"), Request.RereadTitle);
    return Data;
}

ImportReadRequest import_request_from_json(const JsonValue& Data) {
    ImportReadRequest Request;
    Request.FilePath = Data.value(QStringLiteral("FilePath")).to_string();
    // A profile that cannot be read does not stop the request: an empty NGOProfile takes its place
    // and the reading goes on with that. This function reports no error to its caller.
    const NGOProfile Profile =
        JsonCodec<NGOProfile>::read(Data.value(QStringLiteral("Profile"))).value_or(NGOProfile{});
    const JsonValue Call = Data.value(QStringLiteral("Call"));
    // The context is built anew by make_import_context from the profile, the call and the call's
    // id, since these three are all that the request carries of it. is_object keeps a null call
    // unset; sent through call_from_json, it would turn into a blank draft call that looks like a
    // real one.
    Request.Context =
        make_import_context(Profile, Call.is_object() ? std::optional(call_from_json(Call)) : std::nullopt,
                            optional_id_of(Data.value(QStringLiteral("GrantCallId"))));
    // Without a stored date, Today keeps what a default request holds.
    if (const JsonValue Today = Data.value(QStringLiteral("Today")); Today.is_string()) {
        Request.Today = QDate::fromString(Today.to_string(), Qt::ISODate);
    }
    // Day first is the explicit fallback when the member is missing, so the writer has to store
    // the flag even when it is false.
    Request.IsDayFirst = Data.value(QStringLiteral("IsDayFirst")).to_bool(true);
    Request.LogoUri = Data.value(QStringLiteral("LogoUri")).to_string();
    Request.ForcedKind = Data.value(QStringLiteral("ForcedKind")).to_string();
    Request.RereadProposalId = optional_id_of(Data.value(QStringLiteral("RereadProposalId")));
    Request.RereadTitle = Data.value(QStringLiteral("RereadTitle")).to_string();
    return Request;
}

// Result must hold both an analysis and a prepared import: the two are dereferenced at once,
// before anything is written. A result that lacks either must not be passed in.
JsonValue import_text_to_json(const ImportReadResult& Result, const std::optional<QStringList>& Paragraphs) {
    const ImportAnalysis& Analysis = *Result.Analysis;
    const PreparedImport& Prepared = *Result.Prepared;
    JsonValue Data = JsonValue::object();
    Data.insert(QStringLiteral("Kind"), Result.Kind);
    Data.insert(QStringLiteral("Title"), Result.Title);
    Data.insert(QStringLiteral("PackedOutline"), bytes_value(Result.PackedOutline));
    // No list and an empty list are different answers: null for the first, [] for the second.
    // import_text_from_json restores the difference by testing for an array.
    Data.insert(QStringLiteral("Paragraphs"), Paragraphs ? text_list(*Paragraphs) : JsonValue());
    JsonValue Read = JsonValue::object();
    Read.insert(QStringLiteral("Imported"), imported_to_json(Analysis.Imported));
    // Just the outline's remaining details go here; its text travels packed, in the PackedOutline
    // member above.
    Read.insert(QStringLiteral("Outline"), outline_rest_to_json(Analysis.Outline));
    Read.insert(QStringLiteral("Classification"), classification_to_json(Analysis.Classification));
    Read.insert(QStringLiteral("Warnings"), text_list(Analysis.Warnings));
    Read.insert(QStringLiteral("IsRewriteAsked"), Analysis.IsRewriteAsked);
    Read.insert(QStringLiteral("IsKeepAsked"), Analysis.IsKeepAsked);
    Data.insert(QStringLiteral("Analysis"), Read);
    JsonValue Made = JsonValue::object();
    Made.insert(QStringLiteral("Kind"), Prepared.Kind);
    Made.insert(QStringLiteral("Plan"), plan_to_json(Prepared.Plan));
    Made.insert(QStringLiteral("Build"), build_to_json(Prepared.Build));
    JsonValue Requirements = JsonValue::array();
    // The entries stay a list of pairs, source id first, so their order is kept. The value writes
    // itself with to_json, and Requirement::from_json has to understand the same shape on the
    // other side.
    for (const auto& [SourceId, Value] : Prepared.Requirements.Entries) {
        JsonValue Pair = JsonValue::array();
        Pair.append(SourceId);
        Pair.append(Value.to_json());
        Requirements.append(Pair);
    }
    Made.insert(QStringLiteral("Requirements"), Requirements);
    // The reading is written as its text and not as the number of the enum value, so reordering
    // the enum does not change the meaning of the JSON. Unset becomes null, which reading_of
    // matches with none of its values.
    Made.insert(QStringLiteral("Reading"),
                Prepared.Reading ? JsonValue(applicant_reading_text(*Prepared.Reading)) : JsonValue());
    Data.insert(QStringLiteral("Prepared"), Made);
    return Data;
}

// Fills the caller's Result and touches just the fields named here; others keep what they held.
// Paragraphs is assigned in both cases, so an earlier list does not linger when the JSON has none.
void import_text_from_json(const JsonValue& Data, ImportReadResult& Result, std::optional<QStringList>& Paragraphs) {
    Result.Kind = Data.value(QStringLiteral("Kind")).to_string();
    Result.Title = Data.value(QStringLiteral("Title")).to_string();
    Result.PackedOutline = bytes_of(Data.value(QStringLiteral("PackedOutline")));
    const JsonValue Plain = Data.value(QStringLiteral("Paragraphs"));
    Paragraphs = Plain.is_array() ? std::optional<QStringList>(texts_of(Plain)) : std::nullopt;
    const JsonValue Read = Data.value(QStringLiteral("Analysis"));
    // A fresh object, filled completely before it is moved into Result, so Result does not point
    // to a half-read analysis. Being new, its outline also has no hashes yet, which
    // outline_rest_from_json relies on.
    auto Analysis = std::make_shared<ImportAnalysis>();
    Analysis->Imported = imported_from_json(Read.value(QStringLiteral("Imported")));
    // This restores the outline's details without its text; code that needs the text has to get it
    // from the packed bytes.
    outline_rest_from_json(Read.value(QStringLiteral("Outline")), Analysis->Outline);
    Analysis->Classification = classification_from_json(Read.value(QStringLiteral("Classification")));
    Analysis->Warnings = texts_of(Read.value(QStringLiteral("Warnings")));
    Analysis->IsRewriteAsked = Read.value(QStringLiteral("IsRewriteAsked")).to_bool();
    Analysis->IsKeepAsked = Read.value(QStringLiteral("IsKeepAsked")).to_bool();
    Result.Analysis = std::move(Analysis);
    const JsonValue Made = Data.value(QStringLiteral("Prepared"));
    // Built in the same way as the analysis: filled through a local pointer and handed to Result
    // as the last step.
    auto Prepared = std::make_shared<PreparedImport>();
    Prepared->Kind = Made.value(QStringLiteral("Kind")).to_string();
    Prepared->Plan = plan_from_json(Made.value(QStringLiteral("Plan")));
    Prepared->Build = build_from_json(Made.value(QStringLiteral("Build")));
    // Entries are appended in the order they were written, with position 0 as the source id and
    // position 1 as the requirement.
    for (const JsonValue& Pair : Made.value(QStringLiteral("Requirements")).items()) {
        Prepared->Requirements.Entries.append(
            {Pair.items().value(0).to_string(), Requirement::from_json(Pair.items().value(1))});
    }
    Prepared->Reading = reading_of(Made.value(QStringLiteral("Reading")));
    Result.Prepared = std::move(Prepared);
}
