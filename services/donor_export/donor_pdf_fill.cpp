// Filling a donor's PDF form with MuPDF. Values are written straight into each field's
// /V, so none of the form's actions or scripts run (MuPDF's JavaScript stays off).

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QSet>
#include <QThread>
#include <atomic>

#include "services/donor_export/donor_template_exporter.h"
#include "services/import/base/mu_context.h"
#include "services/import/pdf/pdf_form_fields.h"
#include "services/import/pdf_layout/pdf_layout_reader.h"
#include "services/import/pdf_layout/pdf_page_tree.h"
#include "services/import/writer/import_generation.h"
#include "utils/interruption.h"

namespace {

using namespace pdf_field_tree;

struct FieldReading {
    QString Value;
    int MaxLength = 0;
};

// How a walk over the form's pages ended.
enum class PageWalk { Done, FieldLoops, TreeDamaged, TooManyPages, TooLong, Stopped };

std::atomic<qint64> FILL_TIME_LIMIT_MS{DONOR_PDF_FILL_TIME_LIMIT_MS};

// Calls Visit(field object, name) for every widget of every page, page by page, over the
// pages the page tree really holds (its /Count is only the file's claim); a page that fails
// is passed over. The walk ends early, with what stopped it, when a widget's field chain
// does not end (no field of such a form is touched), when the tree is no tree or holds more
// pages than an import reads, when Started is older than the fill's time limit, and when
// the thread is asked to stop. Raises no error of its own; MuPDF's pass to the caller.
// Visit must let no MuPDF error out of it: the walk's copy of the name is alive while it
// runs, and MuPDF's errors jump over whatever C++ objects stand between throw and try.
template <typename Visitor>
PageWalk for_each_page_field(fz_context* Ctx, pdf_document* Document, const QElapsedTimer& Started, Visitor Visit) {
    const PdfPageLeaves Leaves = pdf_page_leaves(Ctx, Document);
    if (Leaves.IsRepeated || Leaves.IsParentLooping) {
        return PageWalk::TreeDamaged;
    }
    if (Leaves.Count > MAX_PDF_PAGES) {
        return PageWalk::TooManyPages;
    }
    PageWalk Outcome = PageWalk::Done;
    fz_var(Outcome);
    for (int Number = 0; Number < Leaves.Count && Outcome == PageWalk::Done; ++Number) {
        // A budget spent is spent at its last millisecond (hasExpired waits one more): a
        // limit of 0 stops the walk at once, however fast the form reads.
        if (Started.elapsed() >= FILL_TIME_LIMIT_MS.load()) {
            return PageWalk::TooLong;
        }
        if (QThread::currentThread()->isInterruptionRequested()) {
            return PageWalk::Stopped;
        }
        pdf_page* Page = nullptr;
        fz_var(Page);
        fz_try(Ctx) {
            Page = pdf_load_page(Ctx, Document, Number);
            for (pdf_annot* Widget = pdf_first_widget(Ctx, Page); Widget && Outcome == PageWalk::Done;
                 Widget = pdf_next_widget(Ctx, Widget)) {
                pdf_obj* Object = pdf_annot_obj(Ctx, Widget);
                if (!parent_chain_ends(Ctx, Object)) {
                    Outcome = PageWalk::FieldLoops;
                    break;
                }
                pdf_obj* Field = field_of(Ctx, Object);
                Visit(Field, field_name(Ctx, Field));
            }
        }
        fz_always(Ctx) {
            fz_drop_page(Ctx, reinterpret_cast<fz_page*>(Page));
        }
        fz_catch(Ctx) {}
    }
    return Outcome;
}

// The error for the writer of a walk that ended early; nothing was written then.
void refuse_walk(PageWalk Outcome) {
    const QString Instead = QStringLiteral(" Nothing was written. Export as DOCX or PDF instead.");
    switch (Outcome) {
        case PageWalk::Done:
            return;
        case PageWalk::FieldLoops:
            throw AppError(QStringLiteral("The donor's PDF form cannot be filled: its fields are damaged (the field "
                                          "tree loops back on itself or is nested deeper than any real form).") +
                           Instead);
        case PageWalk::TreeDamaged:
            throw AppError(QStringLiteral("The donor's PDF form cannot be filled: its list of pages is damaged (a "
                                          "page is named more than once, or its parent entries loop).") +
                           Instead);
        case PageWalk::TooManyPages:
            throw AppError(QStringLiteral("The donor's PDF form cannot be filled: it has more than ") +
                           QLocale(QLocale::English).toString(MAX_PDF_PAGES) +
                           QStringLiteral(" pages, more than any donor's form.") + Instead);
        case PageWalk::TooLong:
            throw AppError(QStringLiteral("The donor's PDF form took too long to fill (more than ") +
                           QString::number(FILL_TIME_LIMIT_MS.load() / 1000) +
                           QStringLiteral(" seconds), so it was stopped.") + Instead);
        case PageWalk::Stopped:
            throw ReadInterrupted(QStringLiteral("The export was stopped."));
    }
}

QString take_characters(const QString& Text, int Count) {
    const QList<uint> Characters = Text.toUcs4();
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(Characters.constData()),
                             std::min<qsizetype>(Count, Characters.size()));
}

QString json_text(const JsonValue& Record, const QString& Key) {
    const JsonValue Value = Record.value(Key);
    if (Value.is_null()) {
        return QString();
    }
    if (Value.is_int()) {
        return QString::number(Value.to_int());
    }
    return Value.to_string();
}

}  // namespace

void set_donor_pdf_fill_time_limit_for_tests(std::optional<qint64> LimitMs) {
    FILL_TIME_LIMIT_MS = LimitMs.value_or(DONOR_PDF_FILL_TIME_LIMIT_MS);
}

QStringList fill_pdf_form(const QString& SourcePath, const QString& OutputPath, const Proposal& Item,
                          QStringList* Unplaced) {
    const std::optional<ImportPlan> Plan = donor_template_exporter::_plan(Item);
    const QList<std::pair<QString, SectionAnswers>> Answers = editor_answers(Item);
    JsonValue::Array Fields;
    QList<std::pair<QString, QString>> Headings;
    if (Plan) {
        for (const auto& [Key, Value] : Plan->Extra) {
            if (Key == QLatin1String("form_fields")) {
                Fields = Value.items();
            }
        }
        for (const PlanItem& Entry : Plan->Items) {
            if (!Entry.Heading.isEmpty()) {
                Headings.append({donor_template_exporter::_norm(Entry.Heading), Entry.SourceId});
            }
        }
    }

    QList<std::pair<QString, QString>> Values;
    QList<std::pair<QString, QString>> TextFields;  // name, label
    QSet<QString> Used;                             // the sections a field took
    for (const JsonValue& Record : Fields) {
        const QString Kind = json_text(Record, QStringLiteral("Kind"));
        if (!Kind.isEmpty() && Kind != QLatin1String("text")) {
            continue;
        }
        const QString Name = json_text(Record, QStringLiteral("Name"));
        QString Value = json_text(Record, QStringLiteral("Fill"));
        if (Value.isEmpty()) {
            const QString Tooltip = json_text(Record, QStringLiteral("Label"));
            const QString Label = donor_template_exporter::_norm(Tooltip.isEmpty() ? Name : Tooltip);
            double BestScore = 0.0;
            std::optional<QString> BestId;
            for (const auto& [Heading, SourceId] : Headings) {
                const double Score = similarity(Label, Heading);
                if (!BestId || Score > BestScore || (Score == BestScore && SourceId > *BestId)) {
                    BestScore = Score;
                    BestId = SourceId;
                }
            }
            // A field named by a word or two of its label ("budget" for "4. Total Budget
            // Requested"), or by short forms of them ("org_name" for "A. Name of organisation"),
            // takes the first unused section whose heading holds those words.
            if (!BestId || BestScore < 0.6) {
                const QStringList Words = Label.split(QLatin1Char(' '), Qt::SkipEmptyParts);
                const auto Holds = [](const QStringList& HeadingWords, const QString& Word) {
                    return std::any_of(HeadingWords.cbegin(), HeadingWords.cend(), [&](const QString& Each) {
                        return Each == Word || (Word.size() >= 3 && Word.size() <= 5 && Each.startsWith(Word));
                    });
                };
                for (const auto& [Heading, SourceId] : Headings) {
                    const QStringList HeadingWords = Heading.split(QLatin1Char(' '), Qt::SkipEmptyParts);
                    if (!Words.isEmpty() && !Used.contains(SourceId) &&
                        std::all_of(Words.cbegin(), Words.cend(),
                                    [&](const QString& Word) { return Holds(HeadingWords, Word); })) {
                        BestId = SourceId;
                        BestScore = 1.0;
                        break;
                    }
                }
            }
            if (BestId && BestScore >= 0.6) {
                Used.insert(*BestId);
                // The section's whole written text: what was typed among its lines and its answer.
                for (const auto& [Id, Answer] : Answers) {
                    if (Id == *BestId) {
                        Value = (Answer.Lines + Answer.Paragraphs).join(QStringLiteral("\n\n"));
                    }
                }
            }
        }
        const int MaxLength = static_cast<int>(Record.value(QStringLiteral("MaxLength")).to_int(0));
        if (!Value.isEmpty() && MaxLength > 0) {
            Value = take_characters(trim_to_limit(Value, QStringLiteral("characters"), MaxLength).first, MaxLength);
        }
        const QString Label = json_text(Record, QStringLiteral("Label"));
        TextFields.append({Name, Label.isEmpty() ? Name : Label});
        if (!Value.isEmpty()) {
            auto Existing =
                std::find_if(Values.begin(), Values.end(), [&](const auto& Entry) { return Entry.first == Name; });
            if (Existing != Values.end()) {
                Existing->second = Value;
            } else {
                Values.append({Name, Value});
            }
        }
    }

    // The values' bytes are made before MuPDF runs, so none is made where its errors jump.
    QList<std::pair<QString, QByteArray>> ValueBytes;
    for (const auto& [Name, Value] : Values) {
        ValueBytes.append({Name, Value.toUtf8()});
    }

    MuContext Mu;
    fz_context* Ctx = Mu.Ctx;
    const QByteArray Source = QFile::encodeName(SourcePath);
    const QByteArray Output = QFile::encodeName(OutputPath);
    pdf_document* Document = nullptr;
    QString Failure;
    PageWalk Walk = PageWalk::Done;
    bool IsWriting = false;
    QElapsedTimer Started;
    Started.start();
    fz_var(Document);
    fz_var(Walk);
    fz_var(IsWriting);
    fz_try(Ctx) {
        Document = pdf_open_document(Ctx, Source.constData());
        Walk = for_each_page_field(Ctx, Document, Started, [&](pdf_obj* Field, const QString& Name) {
            for (const auto& [Key, Value] : ValueBytes) {
                if (Key != Name) {
                    continue;
                }
                // A field that cannot take its value is passed over; the reading back names it.
                const char* Bytes = Value.constData();
                fz_try(Ctx) {
                    pdf_dict_put_text_string(Ctx, Field, PDF_NAME(V), Bytes);
                }
                fz_catch(Ctx) {}
            }
        });
        if (Walk != PageWalk::Done) {
            fz_throw(Ctx, FZ_ERROR_GENERIC, "the form's pages were not walked to the end");
        }
        pdf_obj* Form = pdf_dict_getp(Ctx, pdf_trailer(Ctx, Document), "Root/AcroForm");
        if (pdf_is_dict(Ctx, Form)) {
            pdf_dict_puts_drop(Ctx, Form, "NeedAppearances", PDF_TRUE);
        }
        pdf_write_options Options = pdf_default_write_options;
        IsWriting = true;
        pdf_save_document(Ctx, Document, Output.constData(), &Options);
    }
    fz_always(Ctx) {
        pdf_drop_document(Ctx, Document);
    }
    fz_catch(Ctx) {
        Failure = QString::fromUtf8(fz_caught_message(Ctx));
    }
    refuse_walk(Walk);
    // The PDF library's own words name its parser's steps, not what is wrong with the file.
    if (!Failure.isEmpty() && !IsWriting) {
        throw AppError(
            QStringLiteral("The donor's PDF form cannot be filled: the copy saved at import is damaged or "
                           "is not a PDF. Nothing was written. Export as DOCX or PDF instead."));
    }
    if (!Failure.isEmpty()) {
        throw AppError(QStringLiteral("The donor's PDF form could not be written: ") + Failure);
    }

    QStringList Problems;
    QList<std::pair<QString, FieldReading>> Readings;
    Document = nullptr;
    fz_try(Ctx) {
        Document = pdf_open_document(Ctx, Output.constData());
        Walk = for_each_page_field(Ctx, Document, Started, [&](pdf_obj* Field, const QString& Name) {
            const char* Text = "";
            int MaxLength = 0;
            fz_var(Text);
            fz_var(MaxLength);
            fz_try(Ctx) {
                Text = pdf_to_text_string(Ctx, pdf_dict_get_inheritable(Ctx, Field, PDF_NAME(V)));
                MaxLength = pdf_to_int(Ctx, pdf_dict_get_inheritable(Ctx, Field, PDF_NAME(MaxLen)));
            }
            fz_catch(Ctx) {
                Text = "";
            }
            Readings.append({Name, FieldReading{QString::fromUtf8(Text), MaxLength}});
        });
        if (Walk == PageWalk::FieldLoops) {
            fz_throw(Ctx, FZ_ERROR_GENERIC, "its field tree loops back on itself");
        }
    }
    fz_always(Ctx) {
        pdf_drop_document(Ctx, Document);
    }
    fz_catch(Ctx) {
        Failure = QString::fromUtf8(fz_caught_message(Ctx));
    }
    if (Walk == PageWalk::TooLong || Walk == PageWalk::Stopped) {
        QFile::remove(OutputPath);
        refuse_walk(Walk);
    }
    if (!Failure.isEmpty()) {
        return {QStringLiteral("the written file does not open (it is damaged or is not a PDF)")};
    }
    // A text field that holds nothing after the fill is named, so the writer knows the form
    // is not complete.
    for (const auto& Field : TextFields) {
        const QString& FieldName = Field.first;
        const bool IsEmpty = std::none_of(Readings.cbegin(), Readings.cend(), [&FieldName](const auto& Entry) {
            return Entry.first == FieldName && !Entry.second.Value.trimmed().isEmpty();
        });
        if (IsEmpty && Unplaced != nullptr && !Unplaced->contains(Field.second)) {
            Unplaced->append(Field.second);
        }
    }
    for (const auto& [Name, Value] : Values) {
        FieldReading Got;
        for (const auto& [Key, Reading] : Readings) {
            if (Key == Name) {
                Got = Reading;
            }
        }
        if (Got.Value.isEmpty()) {
            Problems.append(QStringLiteral("field not filled: ") + Name);
        }
        if (Got.MaxLength > 0 && Got.Value.toUcs4().size() > Got.MaxLength) {
            Problems.append(QStringLiteral("field over its limit: ") + Name);
        }
    }
    return Problems;
}
