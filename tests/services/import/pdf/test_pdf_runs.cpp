/*
 * Checks how text runs read from a PDF become the importer's own run records, and which characters
 * are gathered for each font. The tests build runs, lines and pages by hand and pass them through
 * _pdf_run or _pdf_runs, in one case on to _text_block, or through _font_character_samples. A
 * SavedFaces map decides whether a run's font stack may name a placeholder for its embedded face.
 * The tests share only one constant font key, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "pdf_page_records.h"
#include "platform/imported_fonts.h"
#include "services/import/base/imported_text.h"
#include "services/import/pdf/pdf_runs.h"
#include "services/import/pdf_layout/font_names.h"

using namespace proposal_import;

// Inside a test body, plain "Run" names the fixture's own Run().
using RunRecord = proposal_import::Run;

namespace {

// Saved decides whether the face goes into the map before the call; Stack and IsEmbeddedFace are
// the expected results.
struct StackCase {
    QString FontKey;
    QString Family;
    bool Saved;
    QString Stack;
    bool IsEmbeddedFace;
};

// A subset font's key: a slash, six letters and a plus sign stand before the face name. The
// placeholder carries only the part after the plus.
const QString TIMES_KEY = QStringLiteral("/AAAAAI+TimesNewRomanPS-BoldMT");

}  // namespace

TEST(PdfRuns, StackNamesASavedFaceFirstAndOtherwiseOnlyTheFallback) {
    const QString Placeholder = QStringLiteral("'~pdffont~TimesNewRomanPS-BoldMT'");
    const StackCase Cases[] = {
        {TIMES_KEY, QStringLiteral("Times New Roman"), true, Placeholder + QStringLiteral(", ") + SERIF_FALLBACK, true},
        // A face that was not saved cannot be resolved later: no placeholder is written.
        {TIMES_KEY, QStringLiteral("Times New Roman"), false, SERIF_FALLBACK, false},
        {TIMES_KEY, QString(), true, Placeholder, true},
        {QString(), QStringLiteral("Arial"), false, SANS_FALLBACK, false},
        {QString(), QStringLiteral("Garamond Premier"), false, QStringLiteral("'Garamond Premier', ") + SERIF_FALLBACK,
         false},
        {QString(), QString(), false, QString(), false},
    };
    for (const StackCase& Case : Cases) {
        SavedFaces Faces;
        if (Case.Saved) {
            // The map holds normalised keys while the run carries the raw one, so the key must be
            // normalised here for the lookup to match. The family stored here is the same in every
            // case: the row with an empty Family still gets no fallback, so the fallback follows
            // the run's own family.
            Faces.insert(normalize_font_key(Case.FontKey), QStringLiteral("Times New Roman"));
        }
        RunLook Look;
        Look.FontKey = Case.FontKey;
        Look.Family = Case.Family;
        const RunRecord Made = _pdf_run(*make_pdf_run(QStringLiteral("Word"), 72.0, 11.0, Look), Faces);
        EXPECT_EQ(Made.FontStack, Case.Stack) << Case.FontKey.toStdString() << " " << Case.Saved;
        EXPECT_EQ(Made.IsEmbeddedFace, Case.IsEmbeddedFace) << Case.FontKey.toStdString() << " " << Case.Saved;
    }
}

TEST(PdfRuns, RunKeepsLookRoundsSizeAndCleansText) {
    RunLook Look{.IsBold = true, .IsItalic = true, .FontKey = {}, .Family = QStringLiteral("Lato"), .Color = "#ff0000"};
    // U+FB01 is one character that draws "fi", so four characters come out as the six of "Office".
    // The size 10.96 becomes 11.0.
    const RunRecord Made = _pdf_run(*make_pdf_run(QString::fromUtf16(u"Of\ufb01ce"), 72.0, 10.96, Look), {});
    EXPECT_EQ(Made.Text, QStringLiteral("Office"));
    EXPECT_EQ(Made.PointSize, 11.0);
    EXPECT_EQ(Made.FontFamily, QStringLiteral("Lato"));
    EXPECT_EQ(Made.Color, QStringLiteral("#ff0000"));
    EXPECT_TRUE(Made.IsBold);
    EXPECT_TRUE(Made.IsItalic);
    EXPECT_FALSE(Made.IsUnderline);
    EXPECT_EQ(_pdf_run(*make_pdf_run(QStringLiteral("x"), 0.0, 9.0), {}).PointSize, 9.0);
}

// The tag stays with a saved face too: the face is dropped where the machine has it
// installed or cannot draw with it, and the text then keeps its weight in the fallback.
TEST(PdfRuns, BoldIsWrittenAsATagWhetherItsFaceWasSavedOrNot) {
    RunLook Look{.IsBold = true, .IsItalic = false, .FontKey = TIMES_KEY, .Family = "Times New Roman", .Color = {}};
    // Both halves use this one line, so the placeholder in Style can only come from the map of
    // saved faces.
    const PdfLinePtr Line = make_pdf_line({make_pdf_run(QStringLiteral("Strong"), 72.0, 11.0, Look)}, 700.0);
    const Block Unsaved = _text_block(QStringLiteral("paragraph"), _pdf_runs(*Line, {}));
    EXPECT_EQ(Unsaved.Html, QStringLiteral("<b>Strong</b>"));
    EXPECT_FALSE(Unsaved.Style.contains(QStringLiteral("~pdffont~")));
    const SavedFaces Faces{{normalize_font_key(TIMES_KEY), QStringLiteral("Times New Roman")}};
    const Block Saved = _text_block(QStringLiteral("paragraph"), _pdf_runs(*Line, Faces));
    EXPECT_EQ(Saved.Html, QStringLiteral("<b>Strong</b>"));
    EXPECT_TRUE(Saved.Style.contains(QStringLiteral("~pdffont~TimesNewRomanPS-BoldMT")));
}

TEST(PdfRuns, LineRunsLeaveOutEmptyTextsAndKeepBlanks) {
    const PdfLinePtr Line = make_pdf_line(
        {make_pdf_run(QString(), 72.0), make_pdf_run(QStringLiteral(" "), 80.0), make_pdf_run("word", 90.0)}, 700.0);
    // The empty run gives no record, so the blank moves up to index 0. It has to stay, since a
    // blank run can be the only gap between two words.
    const QList<RunRecord> Runs = _pdf_runs(*Line, {});
    ASSERT_EQ(Runs.size(), 2);
    EXPECT_EQ(Runs.at(0).Text, QStringLiteral(" "));
    EXPECT_EQ(Runs.at(1).Text, QStringLiteral("word"));
}

TEST(PdfRuns, SamplesGatherDistinctCharactersPerFaceKey) {
    auto Look = [](const char* Key) {
        RunLook Made;
        Made.FontKey = QString::fromLatin1(Key);
        return Made;
    };
    const PdfPageLayout First = make_page({
        make_text_line(QString::fromUtf16(u"Of\ufb01ce"), 72, 700, 11, Look("/ABCDEF+Lato-Bold")),
        make_text_line(QStringLiteral("B a\tb"), 72, 680, 11, Look("/ABCDEF+Serif")),
        make_text_line(QStringLiteral("no key"), 72, 660, 11, Look("")),
    });
    const PdfPageLayout Second = make_page({
        make_text_line(QStringLiteral("zz"), 72, 700, 11, Look("/GHIJKL+Lato-Bold")),
        make_text_line(QString::fromUtf16(u" \u00a0 "), 72, 680, 11, Look("/ABCDEF+Blank")),
    });
    // The two Lato-Bold keys differ only in their subset tag, so "zz" on the second page adds one
    // z to the first page's sample. Characters come out once each in code order, without blanks or
    // tabs. A run without a key adds no entry, but a run of blanks adds an empty one.
    const QMap<QString, QString> Samples = _font_character_samples({First, Second});
    const QMap<QString, QString> Expected{
        // The ligature is sampled as drawn, not as the letters it stands for.
        {QStringLiteral("Lato-Bold"), QString::fromUtf16(u"Ocefz\ufb01")},
        {QStringLiteral("Serif"), QStringLiteral("Bab")},
        {QStringLiteral("Blank"), QString()},
    };
    EXPECT_EQ(Samples, Expected);
}

TEST(PdfRuns, SampleCapIsTestedBeforeEachRun) {
    RunLook Look;
    Look.FontKey = QStringLiteral("Face");
    QString Many;
    for (char16_t Code = 0x4E00; Code < 0x4E00 + 199; ++Code) {
        Many += QChar(Code);
    }
    QString Fifteen;
    // This range starts above the end of the first, so no character repeats and the counts add up:
    // 199 + 15 = 214.
    for (char16_t Code = 0x5000; Code < 0x5000 + 15; ++Code) {
        Fifteen += QChar(Code);
    }
    const PdfPageLayout Page = make_page({
        make_text_line(Many, 72, 700, 11, Look),
        make_text_line(Fifteen, 72, 680, 11, Look),
        make_text_line(QStringLiteral("abc"), 72, 660, 11, Look),
    });
    // At 199 characters the cap is not yet reached, so the second run goes in whole instead of
    // being cut. At 214 it is, and "abc" is left out.
    const QString Sample = _font_character_samples({Page}).value(QStringLiteral("Face"));
    EXPECT_EQ(Sample.size(), 214);
    EXPECT_FALSE(Sample.contains(u'a'));
}
