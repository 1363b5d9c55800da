/*
 * Turns the laid-out runs of a PDF into the import's own runs and handles the fonts they name. The
 * faces kept by save_embedded_faces are the map that _pdf_runs hands to _pdf_run, which puts an
 * embedded face ahead of the fallback fonts. Font keys pass through normalize_font_key wherever
 * they are stored or looked up here, so differently written names of one font meet in one entry.
 */
#include "services/import/pdf/pdf_runs.h"

#include <QHash>
#include <QStringView>
#include <set>

#include "platform/crash_logger.h"
#include "platform/imported_fonts.h"
#include "services/import/base/imported_text.h"
#include "services/import/pdf_layout/font_names.h"
#include "utils/numeric.h"

namespace proposal_import {

Run _pdf_run(const PdfRun& Source, const SavedFaces& Faces) {
    const QString Fallback = font_stack(Source.FontFamily);
    const bool Embedded = !Source.FontKey.isEmpty() && Faces.contains(normalize_font_key(Source.FontKey));
    const QString Placeholder = Embedded ? font_placeholder(Source.FontKey) : QString();
    // With both parts present the embedded face comes first and the fallback follows after a
    // comma; if either is empty the other stands alone, so no stray comma enters the stack.
    QString Stack = Placeholder.isEmpty() ? Fallback : Placeholder;
    if (!Placeholder.isEmpty() && !Fallback.isEmpty()) {
        Stack = Placeholder + QStringLiteral(", ") + Fallback;
    }
    return Run{
        .Text = _clean_text(Source.Text),
        .FontFamily = Source.FontFamily,
        .FontStack = Stack,
        .PointSize = round_to_places(Source.PointSize, 1),
        .Color = Source.Color,
        .IsBold = Source.IsBold,
        .IsItalic = Source.IsItalic,
        .IsUnderline = false,
        .IsEmbeddedFace = Embedded,
    };
}

QList<Run> _pdf_runs(const PdfLine& Line, const SavedFaces& Faces) {
    QList<Run> Runs;
    for (const PdfRunPtr& Source : Line.Runs) {
        // The test is on the raw text, so a run of spaces alone passes and the gap between its
        // neighbours is not lost here.
        if (!Source->Text.isEmpty()) {
            Runs.append(_pdf_run(*Source, Faces));
        }
    }
    return Runs;
}

SavedFaces save_embedded_faces(const QMap<QString, PdfFontProgram>& Programs) {
    const QString Context = QStringLiteral("Keeping the faces of an imported PDF");
    // A failure is logged and ends in an empty map, not a partial one: the import goes on and
    // every run takes its fallback stack.
    try {
        FontPrograms ToSave;
        for (auto Entry = Programs.cbegin(); Entry != Programs.cend(); ++Entry) {
            ToSave.append(FontProgram{Entry.key(), Entry.value().first, Entry.value().second});
        }
        SavedFaces Faces;
        for (const auto& Saved : save_font_programs(ToSave)) {
            // A later name with the same key wins.
            Faces.insert(normalize_font_key(Saved.first), font_family_and_style(Saved.first).Family);
        }
        return Faces;
    } catch (const std::exception& Error) {
        log_exception(Context, Error);
    } catch (...) {
        log_exception(Context, std::current_exception());
    }
    return {};
}

QMap<QString, QString> _font_character_samples(const QList<PdfPageLayout>& Pages) {
    QHash<QString, std::set<char32_t>> Buckets;
    for (const PdfPageLayout& Page : Pages) {
        for (const PdfLinePtr& Line : Page.Lines) {
            for (const PdfRunPtr& Source : Line->Runs) {
                if (Source->FontKey.isEmpty()) {
                    continue;
                }
                // The bucket is created before any character is seen, so a font that sets only
                // white space still gets an entry, with an empty sample.
                std::set<char32_t>& Bucket = Buckets[normalize_font_key(Source->FontKey)];
                // The cap is tested before the run, so the run that crosses it comes in whole.
                if (Bucket.size() >= static_cast<size_t>(FONT_SAMPLE_CAP)) {
                    continue;
                }
                // Whole code points are taken, so a character stored as a surrogate pair counts
                // once and is not split.
                for (const char32_t Code : QStringView(Source->Text).toUcs4()) {
                    if (!QChar::isSpace(Code)) {
                        Bucket.insert(Code);
                    }
                }
            }
        }
    }
    QMap<QString, QString> Samples;
    for (auto Entry = Buckets.cbegin(); Entry != Buckets.cend(); ++Entry) {
        QString Sample;
        // The set yields each character once in code point order: "banana" gives "abn".
        for (const char32_t Code : Entry.value()) {
            Sample += QString::fromUcs4(&Code, 1);
        }
        Samples.insert(Entry.key(), Sample);
    }
    return Samples;
}

}  // namespace proposal_import
