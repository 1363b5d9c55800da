/*
 * Cuts generated text down to a donor's limit, words the notes about soft problems, and sums up
 * validation and section results. trim_to_limit measures with text_size and never changes a text
 * that fits. The entry functions fix the exact wording of the notes, which matters because
 * _has_unusable_output finds its problems by comparing whole strings.
 */
#include "services/import/import_generation.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

#include "services/import/import_outline.h"
#include "services/import/import_output_check.h"

namespace {

const QRegularExpression& WHITE_SPACE() {
    static const QRegularExpression Pattern(QStringLiteral("\\s+"));
    return Pattern;
}

qsizetype text_size(const QString& Value, const QString& Unit) {
    if (Unit == QLatin1String("characters")) {
        // Counts code points, so an emoji that takes two QChars counts as one character.
        return Value.toUcs4().size();
    }
    if (Unit == QLatin1String("sentences")) {
        return import_outline::split_sentences(Value).size();
    }
    return Value.split(WHITE_SPACE(), Qt::SkipEmptyParts).size();
}

}  // namespace

std::pair<QString, bool> trim_to_limit(const QString& Text, const QString& Unit, int Maximum) {
    if (Maximum <= 0 || Unit.isEmpty()) {
        return {Text, false};
    }
    // Pages and lines can't be measured from plain text, and text_size would count words for them,
    // so they are returned unchanged whatever their length.
    if (text_size(Text, Unit) <= Maximum || Unit == QLatin1String("pages") || Unit == QLatin1String("lines")) {
        return {Text, false};
    }
    static const QRegularExpression ParagraphBreak(QStringLiteral("\\n\\s*\\n"));
    QStringList Kept;
    for (const QString& Paragraph : Text.split(ParagraphBreak)) {
        if (Paragraph.trimmed().isEmpty()) {
            continue;
        }
        const QStringList Sentences = import_outline::split_sentences(Paragraph);
        QStringList Taken;
        for (const QString& Sentence : Sentences) {
            // The whole result so far is measured with the new sentence added, so the joining
            // spaces and blank lines count too. With a limit of 10 characters, "Abc. Def. Ghi."
            // keeps "Abc. Def." at 9, since the third sentence would make 14.
            QStringList Candidate = Kept;
            Candidate.append((QStringList(Taken) << Sentence).join(QLatin1Char(' ')));
            if (text_size(Candidate.join(QStringLiteral("\n\n")), Unit) > Maximum) {
                break;
            }
            Taken.append(Sentence);
        }
        if (!Taken.isEmpty()) {
            Kept.append(Taken.join(QLatin1Char(' ')));
        }
        // Once a sentence is left out, nothing after it is taken, even if a later paragraph were
        // short enough. This keeps the result an unbroken beginning of the text.
        if (Taken.size() < Sentences.size()) {
            break;
        }
    }
    QString Result = Kept.join(QStringLiteral("\n\n"));
    if (Result.isEmpty()) {
        if (Unit == QLatin1String("characters")) {
            // The cut is made on code points so that it can't split a surrogate pair.
            const QList<uint> Characters = Text.toUcs4();
            Result = QString::fromUcs4(reinterpret_cast<const char32_t*>(Characters.constData()),
                                       std::min<qsizetype>(Maximum, Characters.size()));
            // Drops the word the cut may have gone through: "Community health" held to 12
            // characters is first "Community he", then "Community", and ends as "Community.".
            const qsizetype LastSpace = Result.lastIndexOf(QLatin1Char(' '));
            if (LastSpace >= 0) {
                Result = Result.left(LastSpace);
            }
        } else {
            Result = Text.split(WHITE_SPACE(), Qt::SkipEmptyParts).mid(0, Maximum).join(QLatin1Char(' '));
        }
        // Without this a cut after "plans," would end in ",." once the full stop is added.
        while (!Result.isEmpty() && QStringLiteral(",;:").contains(Result.back())) {
            Result.chop(1);
        }
        Result.append(QLatin1Char('.'));
    }
    return {Result, true};
}

QString count_entry(int Items) {
    return SOFT_FORMAT + QStringLiteral(": ") + QString::number(Items) + QStringLiteral(" items");
}

// Notes meant for _has_unusable_output must be made here, since it looks for exactly this text.
QString output_entry(const QString& Problem) {
    return SOFT_OUTPUT + QStringLiteral(": ") + Problem;
}

QString words_entry(int Words) {
    return SOFT_LENGTH + QStringLiteral(": about ") + QString::number(Words) + QStringLiteral(" words");
}

QString sentences_entry(int Sentences) {
    return SOFT_LENGTH + QStringLiteral(": ") + QString::number(Sentences) + QStringLiteral(" sentences");
}

QString voice_entry(const QString& Voice) {
    return SOFT_VOICE + QStringLiteral(": ") + Voice;
}

QString must_cover_entry(const QString& Point) {
    return SOFT_MUST_COVER + QStringLiteral(" \u2014 missing: ") + Point;
}

// Tuples compare from the left, so being discarded outweighs any number of problems, and one hard
// problem outweighs any number of soft ones: (0, 0, 5) sorts before (0, 1, 0).
std::tuple<int, int, int> Validation::score() const {
    return {IsDiscarded ? 1 : 0, int(Hard.size()), int(Soft.size())};
}

QString SectionResult::text() const {
    QStringList Texts;
    for (const GeneratedBlock& Block : Blocks) {
        // Blocks without text are skipped so that they leave no extra blank lines between the
        // others.
        if (!Block.Text.isEmpty()) {
            Texts.append(Block.Text);
        }
    }
    return Texts.join(QStringLiteral("\n\n"));
}

namespace import_generation {

bool _has_unusable_output(const Validation& Result) {
    return std::any_of(UNUSABLE_PROBLEMS.cbegin(), UNUSABLE_PROBLEMS.cend(),
                       [&](const QString& Problem) { return Result.Soft.contains(output_entry(Problem)); });
}

}  // namespace import_generation
