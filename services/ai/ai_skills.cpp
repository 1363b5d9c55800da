/*
 * Loads named instruction blocks from Markdown files and keeps them in memory by name. A file
 * passes through read_utf8, _strip_frontmatter, _collapse and _fit_to_budget, in that order,
 * before AiSkillFactory::create stores it. Failed loads are stored too, as an empty optional, so
 * the disk is not asked again until the cache is cleared. Callers that just need text use
 * skill_text_for_proposal, which turns "no skill" into an empty string.
 */
#include "services/ai/ai_skills.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringConverter>
#include <QStringDecoder>

#include "models/proposal.h"
#include "platform/ai/ai_model_manager.h"
#include "platform/app_paths.h"
#include "services/ai/ai_budgets.h"
#include "services/profile/ngo_profile_ai.h"
#include "utils/code_points.h"
#include "utils/text_utils.h"

const QString SKILL_IMPORTED_PROPOSAL = QStringLiteral("import_existing_proposal");

namespace {

// Turns a token allowance into a limit in characters when a text has to be cut.
constexpr int CHARS_PER_TOKEN = 4;
const QString FRONTMATTER_FENCE = QStringLiteral("---");

QHash<QString, std::optional<AiSkill>>& cache() {
    static QHash<QString, std::optional<AiSkill>> Cache;
    return Cache;
}

std::optional<QString> read_utf8(const QString& Path) {
    QFile File(Path);
    // A folder that happens to bear the skill file's name counts as unreadable.
    if (QFileInfo(Path).isDir() || !File.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray Bytes = File.readAll();
    if (File.error() != QFileDevice::NoError) {
        return std::nullopt;
    }
    // Stateless decoding reports a multi-byte character cut off at the end of the file as an
    // error, instead of holding it back for more input.
    QStringDecoder Decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString Text = Decoder.decode(Bytes);
    if (Decoder.hasError()) {
        return std::nullopt;
    }
    return Text;
}

QString& skills_directory_override() {
    static QString Override;
    return Override;
}

}  // namespace

QString skills_directory() {
    // The override is looked at on each call, before the static below, so a test can switch
    // folders even after the program's own folder has been resolved.
    if (!skills_directory_override().isEmpty()) {
        return skills_directory_override();
    }
    static const QString Directory = [] {
        const QString Folder = QDir(resources_dir()).filePath(QStringLiteral("ai_skills"));
        const QString Resolved = QFileInfo(Folder).canonicalFilePath();
        // canonicalFilePath is empty for a folder that does not exist; the absolute path then
        // still gives a usable name.
        return Resolved.isEmpty() ? QFileInfo(Folder).absoluteFilePath() : Resolved;
    }();
    return Directory;
}

namespace {

// The pieces of loading, in the order they run.
QString _strip_frontmatter(const QString& RawText) {
    qsizetype Lead = 0;
    while (Lead < RawText.size() && is_unicode_space(RawText[Lead])) {
        ++Lead;
    }
    const QString Rest = RawText.mid(Lead);
    if (!Rest.startsWith(FRONTMATTER_FENCE)) {
        return RawText;
    }
    // Searches behind the opening fence so that it does not find itself. From "---\nname:
    // x\n---\nBody" the text "\nBody" remains. Without a second fence the raw text is kept whole,
    // so no body is lost.
    const qsizetype Closing = Rest.indexOf(FRONTMATTER_FENCE, FRONTMATTER_FENCE.size());
    if (Closing < 0) {
        return RawText;
    }
    return Rest.mid(Closing + FRONTMATTER_FENCE.size());
}

}  // namespace

void set_skills_directory_for_tests(const QString& Folder) {
    skills_directory_override() = Folder;
    // Cache entries are keyed by skill name alone, so entries read from the previous folder would
    // otherwise be served for the new one.
    AiSkillFactory::clear_cache();
}

namespace {

QString _collapse(const QString& Text) {
    return collapse_whitespace(Text);
}

}  // namespace

namespace ai_skills {

QString _fit_to_budget(const QString& Text, const QString& Name, int BudgetTokens) {
    // A negative budget, the default, selects SKILL_TOKENS; 0 is a real budget and cuts
    // everything.
    const int Budget = BudgetTokens < 0 ? SKILL_TOKENS : BudgetTokens;
    const int Estimate = estimate_tokens(Text);
    if (Estimate <= Budget) {
        return Text;
    }
    const int MaxChars = std::max(0, Budget * CHARS_PER_TOKEN);
    QString Clipped = left_code_points(Text, MaxChars);
    const qsizetype LastStopUnits = Clipped.lastIndexOf(QStringLiteral(". "));
    // The position in code points, as the limit counts them.
    const qsizetype LastStop = LastStopUnits < 0 ? -1 : code_point_count(Clipped.left(LastStopUnits));
    // With a budget of 100 tokens the limit is 400 characters. A last stop at 350 is past the
    // middle, so the text ends there with its full stop; one at 150 would waste too much and the
    // hard cut stays. The comparison uses code points, the cut itself UTF-16 units.
    if (LastStop > MaxChars / 2) {
        Clipped = Clipped.left(LastStopUnits + 1);
    }
    log_ai_error(QStringLiteral("ai_skill_truncated:%1:%2>%3").arg(Name).arg(Estimate).arg(Budget));
    return trim_end_unicode(Clipped);
}

}  // namespace ai_skills

std::optional<AiSkill> AiSkillFactory::create(const QString& SkillName) {
    auto& Cache = cache();
    if (const auto Found = Cache.constFind(SkillName); Found != Cache.constEnd()) {
        return *Found;
    }
    std::optional<AiSkill> Result;
    const QString Path = QDir(skills_directory()).filePath(SkillName + QStringLiteral(".md"));
    if (const std::optional<QString> Raw = read_utf8(Path)) {
        // The front matter goes first, while the text is still as it was read. Collapsing comes
        // before the fitting, so the allowance is not spent on runs of white space.
        const QString Body = ai_skills::_fit_to_budget(_collapse(_strip_frontmatter(*Raw)), SkillName);
        if (!Body.isEmpty()) {
            Result = AiSkill{SkillName, Body};
        }
    } else {
        log_ai_error(QStringLiteral("ai_skill_unreadable:") + SkillName);
    }
    Cache.insert(SkillName, Result);
    return Result;
}

std::optional<AiSkill> AiSkillFactory::for_proposal(const Proposal* Source) {
    if (Source == nullptr || Source->ImportedFrom.isEmpty()) {
        return std::nullopt;
    }
    // An empty ImportKind is read as "proposal", so imports that carry no kind still get the
    // skill; a different kind gets none.
    const QString Kind = Source->ImportKind.isEmpty() ? QStringLiteral("proposal") : Source->ImportKind;
    if (Kind != QLatin1String("proposal")) {
        return std::nullopt;
    }
    return create(SKILL_IMPORTED_PROPOSAL);
}

void AiSkillFactory::clear_cache() {
    cache().clear();
}

QString skill_text_for_proposal(const Proposal* Source) {
    const std::optional<AiSkill> Skill = AiSkillFactory::for_proposal(Source);
    return Skill.has_value() ? Skill->Text : QString();
}

QString skill_text_for_proposal(const Proposal& Source) {
    return skill_text_for_proposal(&Source);
}
