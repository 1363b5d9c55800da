// The AI runtime: the model tiers and their choice by memory.
#include "platform/ai/ai_model_manager.h"

#include <QRegularExpression>

#include "platform/config.h"

// The order matters: model_profile() falls back to the first entry, so the small model has to stay
// in front.
const QList<ModelProfile>& MODEL_PROFILES() {
    static const QList<ModelProfile> Profiles{
        {QString::fromLatin1(MODEL_TAG_SMALL), QStringLiteral("Faster / lighter (0.5B)"), 400, 700, 1.0, 2200,
         QStringLiteral("Quillet Lite")},
        {QString::fromLatin1(MODEL_TAG_LARGE), QStringLiteral("Better quality (1.5B)"), 1000, 1500, 3.0, 3200,
         QStringLiteral("Quillet Plus")},
    };
    return Profiles;
}

bool is_known_model_tag(const QString& Tag) {
    for (const ModelProfile& Profile : MODEL_PROFILES()) {
        if (Profile.Tag == Tag) {
            return true;
        }
    }
    return false;
}

const QStringList& MODEL_CHOICES() {
    static const QStringList Choices{QString::fromLatin1(MODEL_CHOICE_AUTO), QString::fromLatin1(MODEL_CHOICE_LARGE),
                                     QString::fromLatin1(MODEL_CHOICE_SMALL)};
    return Choices;
}

// Resolved on the first call and kept until the program ends, so a changed setting or memory
// reading has no effect on the tag before a restart. MODEL_PUBLIC_NAME() is fixed in the same way.
QString MODEL_TAG() {
    static const QString Tag = resolve_model_tag(configured_model_choice(), total_ram_mb());
    return Tag;
}

QString MODEL_PUBLIC_NAME() {
    static const QString Name = public_model_name(MODEL_TAG());
    return Name;
}

// Must stay sorted from the highest floor down, since parallel_slots() takes the first floor the
// memory reaches.
const QList<QPair<qint64, int>>& PARALLEL_SLOTS_BY_TOTAL_RAM_MB() {
    static const QList<QPair<qint64, int>> Slots{{12288, 3}, {8192, 2}};
    return Slots;
}

bool can_run_large_model(std::optional<qint64> TotalRamMb) {
    return TotalRamMb.has_value() && *TotalRamMb >= LARGE_MODEL_MIN_TOTAL_RAM_MB;
}

// Only the small choice is taken as it stands. Automatic and large both pass the memory test, so
// asking for the large model on a computer with too little or unknown memory gives the small one.
QString resolve_model_tag(const QString& Choice, std::optional<qint64> TotalRamMb) {
    if (Choice == QLatin1String(MODEL_CHOICE_SMALL)) {
        return QString::fromLatin1(MODEL_TAG_SMALL);
    }
    return QString::fromLatin1(can_run_large_model(TotalRamMb) ? MODEL_TAG_LARGE : MODEL_TAG_SMALL);
}

QString configured_model_choice() {
    try {
        const QString Choice = AppConfig::load().ai_model_choice;
        // A value that is not in the list counts as automatic, as does a configuration that cannot
        // be loaded.
        return MODEL_CHOICES().contains(Choice) ? Choice : QString::fromLatin1(MODEL_CHOICE_AUTO);
    } catch (...) {
        return QString::fromLatin1(MODEL_CHOICE_AUTO);
    }
}

ModelProfile model_profile(const QString& Tag) {
    for (const ModelProfile& Profile : MODEL_PROFILES()) {
        if (Profile.Tag == Tag) {
            return Profile;
        }
    }
    return MODEL_PROFILES().first();
}

QString public_model_name(const QString& Tag) {
    for (const ModelProfile& Profile : MODEL_PROFILES()) {
        if (Profile.Tag == Tag && !Profile.PublicName.isEmpty()) {
            return Profile.PublicName;
        }
    }
    return QString::fromLatin1(AI_ASSISTANT_PUBLIC_NAME);
}

QString hide_vendor_names(const QString& Text) {
    if (Text.isEmpty()) {
        return Text;
    }
    // Takes the name with whatever is attached to it, then any version or size numbers set apart
    // by spaces: "qwen2.5:1.5b" and "Qwen 2.5 1.5B" are both matched whole.
    static const QRegularExpression VENDOR_NAME_PATTERN(
        QStringLiteral("qwen[\\w.:\\-]*(?:\\s+\\d+(?:\\.\\d+)*b?\\b)*"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    QString Result = Text;
    // Exact tags go first so that each becomes its own tier's name; the general pattern would
    // otherwise swallow a tag it matches and leave only the assistant's name.
    for (const ModelProfile& Profile : MODEL_PROFILES()) {
        const QString Name =
            Profile.PublicName.isEmpty() ? QString::fromLatin1(AI_ASSISTANT_PUBLIC_NAME) : Profile.PublicName;
        Result.replace(Profile.Tag, Name, Qt::CaseInsensitive);
    }
    // QString::replace with a pattern would read "\1" in the replacement; the brand has none.
    Result.replace(VENDOR_NAME_PATTERN, QString::fromLatin1(AI_ASSISTANT_PUBLIC_NAME));
    return Result;
}

// Unknown memory gets the reduced profile, as does a value exactly at the ceiling.
RamProfile ram_profile_for(std::optional<qint64> AvailableMb) {
    if (AvailableMb.has_value() && *AvailableMb > REDUCED_CTX_CEILING_MB) {
        return {2048, false};
    }
    return {1024, true};
}

int parallel_slots(std::optional<qint64> TotalRamMb, std::optional<qint64> AvailableMb) {
    if (!TotalRamMb.has_value()) {
        return 1;
    }
    // Unlike in ram_profile_for(), unknown available memory does not reduce anything here; the
    // total then decides. A total of 16384 MB gives 3 slots, 10000 gives 2 and 4096 gives 1.
    if (AvailableMb.has_value() && *AvailableMb <= REDUCED_CTX_CEILING_MB) {
        return 1;
    }
    for (const auto& [Floor, Slots] : PARALLEL_SLOTS_BY_TOTAL_RAM_MB()) {
        if (*TotalRamMb >= Floor) {
            return Slots;
        }
    }
    return 1;
}
