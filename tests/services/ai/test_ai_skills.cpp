/*
 * Checks how skill texts are read from Markdown files, cleaned, cut to a budget, cached and chosen
 * for a proposal. The fixture points the loader at a folder in a temporary home, and the tests
 * write files there and then look at both the returned text and the log codes. Results are cached
 * by name, so a test that changes a file has to clear the cache before it sees the change. The
 * last test reads the shipped skill instead of a written one.
 */
#include <gtest/gtest.h>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include "models/proposal.h"
#include "platform/ai/ai_model_manager.h"
#include "services/ai/ai_skills.h"
#include "tests/support/temp_home.h"

namespace {

// Gives each test its own skills folder. The base class sets up the home first because the folder
// lies inside it, and the folder setting is reset before the home goes, so it does not outlast the
// folder it names.
class Skills : public TempHomeTest {
protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        _folder = QDir(home()).filePath(QStringLiteral("skills"));
        QDir().mkpath(_folder);
        set_skills_directory_for_tests(_folder);
    }
    void TearDown() override {
        set_skills_directory_for_tests(QString());
        TempHomeTest::TearDown();
    }
    // Takes bytes and not a QString, so that a test can write a file that is not valid UTF-8.
    void write_skill(const QString& Name, const QByteArray& Bytes) {
        write_test_file(QDir(_folder).filePath(Name + QStringLiteral(".md")), Bytes);
    }
    QStringList log_codes() const {
        QStringList Codes;
        const QString Text = QString::fromUtf8(read_test_file_if_any(ai_log_file()));
        for (const QString& Line : Text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            // Keeps what follows the first "] ", which drops the bracketed start of the log line
            // and leaves the code.
            Codes.append(Line.section(QStringLiteral("] "), 1));
        }
        return Codes;
    }
    static QByteArray read_test_file_if_any(const QString& Path) {
        QFile File(Path);
        // A log that was not written yet reads as empty, so log_codes gives an empty list and not
        // an error.
        return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
    }

    QString _folder;
};

Proposal imported(const QString& From, const QString& Kind) {
    Proposal Result;
    Result.ImportedFrom = From;
    Result.ImportKind = Kind;
    return Result;
}

}  // namespace

TEST_F(Skills, BodyIsStrippedCollapsedAndCachedWithItsMisses) {
    const struct {
        const char* Name;
        QByteArray File;
        // No value means that no skill is made, which is the result for an empty body as well as
        // for an unreadable file.
        std::optional<QString> Text;
    } Cases[] = {
        {"front matter after blank lines", "\n\n  ---\nnote: for editors\n---\n Line one\n\tindented  line\n",
         QStringLiteral("Line one indented line")},
        {"no closing fence", "--- Keep all of it\n", QStringLiteral("--- Keep all of it")},
        {"fence inside the body stays", "---\na\n---\nBefore --- after", QStringLiteral("Before --- after")},
        {"front matter only", "---\nnote\n---\n  \n", std::nullopt},
        {"white space only", " \n\t ", std::nullopt},
        {"not UTF-8", "Caf\xe9", std::nullopt},
    };
    int Index = 0;
    for (const auto& Row : Cases) {
        // Each row gets a name of its own because results are cached by name; the numbering also
        // makes the unreadable last row skill_5.
        const QString Name = QStringLiteral("skill_%1").arg(Index++);
        write_skill(Name, Row.File);
        const std::optional<AiSkill> Skill = AiSkillFactory::create(Name);
        ASSERT_EQ(Skill.has_value(), Row.Text.has_value()) << Row.Name;
        if (Skill.has_value()) {
            EXPECT_EQ(Skill->Text, *Row.Text) << Row.Name;
            EXPECT_EQ(Skill->Name, Name);
            EXPECT_FALSE(Skill->IsEmpty());
        }
    }
    // Only the file that could not be read is logged; empty bodies are not.
    EXPECT_EQ(log_codes(), QStringList{QStringLiteral("ai_skill_unreadable:skill_5")});

    // Results, misses included, are kept until the cache is cleared.
    write_skill(QStringLiteral("skill_3"), "Now it has text.");
    // The file has text by now, but the miss from the loop is still the cached answer.
    EXPECT_FALSE(AiSkillFactory::create(QStringLiteral("skill_3")).has_value());
    AiSkillFactory::clear_cache();
    EXPECT_EQ(AiSkillFactory::create(QStringLiteral("skill_3"))->Text, QStringLiteral("Now it has text."));
}

TEST_F(Skills, LongBodiesAreCutAtASentenceOrHard) {
    // The size is counted as characters divided by four, rounded down, against a budget of 90: 363
    // characters give 90 and pass untouched, while the 364 of the two texts below give 91 and are
    // cut.
    const QString Words363 = QString(362, QLatin1Char('w')) + QLatin1Char('.');
    EXPECT_EQ(ai_skills::_fit_to_budget(Words363, QStringLiteral("a")), Words363);
    EXPECT_TRUE(log_codes().isEmpty());

    // The last ". " at position 200: cut just after the stop.
    const QString StopAt200 = QString(200, QLatin1Char('x')) + QStringLiteral(". ") + QString(162, QLatin1Char('y'));
    EXPECT_EQ(ai_skills::_fit_to_budget(StopAt200, QStringLiteral("b")),
              QString(200, QLatin1Char('x')) + QLatin1Char('.'));
    // At position 180 it is too early: the hard cut at 360 stands, without a trailing blank.
    const QString StopAt180 = QString(180, QLatin1Char('x')) + QStringLiteral(". ") + QString(177, QLatin1Char('y')) +
                              QStringLiteral(" zzzz");
    EXPECT_EQ(ai_skills::_fit_to_budget(StopAt180, QStringLiteral("c")),
              QString(180, QLatin1Char('x')) + QStringLiteral(". ") + QString(177, QLatin1Char('y')));
    EXPECT_EQ(log_codes(), (QStringList{QStringLiteral("ai_skill_truncated:b:91>90"),
                                        QStringLiteral("ai_skill_truncated:c:91>90")}));
}

TEST_F(Skills, OnlyProposalsImportedFromAnotherProposalGetTheSkill) {
    write_skill(SKILL_IMPORTED_PROPOSAL, "---\nx\n---\nThe text came from another organisation.");
    const struct {
        const char* Name;
        // A skill needs a source file name and a kind that is either "proposal" or empty; the
        // other kinds get none even though they were imported.
        std::optional<Proposal> Source;
        bool HasSkill;
    } Cases[] = {
        {"no proposal", std::nullopt, false},
        {"written here", imported(QString(), QStringLiteral("proposal")), false},
        {"imported before kinds were kept", imported(QStringLiteral("old.docx"), QString()), true},
        {"imported proposal", imported(QStringLiteral("old.docx"), QStringLiteral("proposal")), true},
        {"donor template", imported(QStringLiteral("form.docx"), QStringLiteral("template")), false},
        {"outline", imported(QStringLiteral("outline.pdf"), QStringLiteral("outline")), false},
    };
    for (const auto& Row : Cases) {
        // Without a proposal a null pointer is passed, which must give an empty text.
        const QString Text = skill_text_for_proposal(Row.Source.has_value() ? &*Row.Source : nullptr);
        EXPECT_EQ(Text, Row.HasSkill ? QStringLiteral("The text came from another organisation.") : QString())
            << Row.Name;
    }
}

TEST_F(Skills, AMissingFileMeansNoSkillAndOneLogLine) {
    const Proposal Source = imported(QStringLiteral("old.docx"), QStringLiteral("proposal"));
    EXPECT_EQ(skill_text_for_proposal(Source), QString());
    EXPECT_EQ(skill_text_for_proposal(Source), QString());
    // Two calls leave one line because the second is answered from the cached miss and does not
    // try the file again.
    EXPECT_EQ(log_codes(), QStringList{QStringLiteral("ai_skill_unreadable:import_existing_proposal")});
}

TEST(ShippedSkills, ImportedProposalSkillFitsItsAllowanceAndSaysWhatToDrop) {
    set_skills_directory_for_tests(QString());
    const std::optional<AiSkill> Skill = AiSkillFactory::create(SKILL_IMPORTED_PROPOSAL);
    ASSERT_TRUE(Skill.has_value());
    // 363 is the longest text that still counts as 90, so a longer shipped skill would be cut when
    // loaded.
    EXPECT_LE(Skill->Text.size(), 363);
    // The phrases are matched literally and with their case, so rewording the shipped file has to
    // keep them.
    for (const char* Word : {"another organisation", "project name", "districts", "figures"}) {
        EXPECT_TRUE(Skill->Text.contains(QLatin1String(Word))) << Word;
    }
}
