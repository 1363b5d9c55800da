/*
 * Builds small fillable PDF forms with MuPDF, damages or extends them on request, and reads their
 * fields back for a test to compare. A form is written in one pass: texts are first turned into
 * UTF-8, then pages, the form dictionary and finally the fields are made, because each field looks
 * up the page it stands on. The functions that change a form work on a saved file: they open it,
 * edit its objects, save under a second name and move that over the first. MuPDF reports errors by
 * jumping to fz_catch, so each public function turns the caught message into a test failure or an
 * error text once its cleanup has run.
 */
#include "tests/support/pdf_form_fixture.h"

#include <gtest/gtest.h>
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <vector>

namespace {

// The UTF-8 texts of one field, made before MuPDF's try blocks (which jump over C++
// destructors).
struct FieldBytes {
    // Parent is the part of the name before the last dot and stays empty for a name without one;
    // Own is the part after it.
    QByteArray Parent, Own, Tooltip, Value;
    // Points into the caller's field list, so that list must stay alive and unchanged while the
    // form is written.
    const PdfFormFieldSpec* Spec;
    std::vector<QByteArray> Options{};
    QByteArray FormatScript{};
};

// A box measured from the page's top-left corner as a PDF rectangle.
fz_rect pdf_rect(const QRectF& Box) {
    // PDF counts y upwards from the bottom edge, so both y values are taken from the page height
    // 842 and bottom and top change places. A box at x 60, y 62, 340 wide and 20 high becomes (60,
    // 760) to (400, 780). The 842 must match the page height used in write_pdf_form.
    return fz_make_rect(static_cast<float>(Box.left()), static_cast<float>(842 - Box.bottom()),
                        static_cast<float>(Box.right()), static_cast<float>(842 - Box.top()));
}

// Returns a reference the caller owns; it has to be dropped or handed over with a call such as
// pdf_dict_put_drop.
pdf_obj* type1_font(fz_context* Ctx, pdf_document* Doc, const char* Name) {
    pdf_obj* Font = pdf_add_new_dict(Ctx, Doc, 4);
    pdf_dict_put(Ctx, Font, PDF_NAME(Type), PDF_NAME(Font));
    pdf_dict_put(Ctx, Font, PDF_NAME(Subtype), PDF_NAME(Type1));
    pdf_dict_put_name(Ctx, Font, PDF_NAME(BaseFont), Name);
    pdf_dict_put(Ctx, Font, PDF_NAME(Encoding), PDF_NAME(WinAnsiEncoding));
    return Font;
}

// Makes a form XObject from drawing operators and returns a reference the caller owns. Content is
// read up to its terminating zero and copied.
pdf_obj* appearance(fz_context* Ctx, pdf_document* Doc, const char* Content) {
    fz_buffer* Buffer =
        fz_new_buffer_from_copied_data(Ctx, reinterpret_cast<const unsigned char*>(Content), std::strlen(Content));
    pdf_obj* Stream = nullptr;
    fz_try(Ctx) {
        pdf_obj* Dict = pdf_new_dict(Ctx, Doc, 4);
        pdf_dict_put(Ctx, Dict, PDF_NAME(Type), PDF_NAME(XObject));
        pdf_dict_put(Ctx, Dict, PDF_NAME(Subtype), PDF_NAME(Form));
        // The drawings passed in are laid out for this 14 by 14 point box; a viewer fits the box
        // to the widget's rectangle.
        pdf_dict_put_rect(Ctx, Dict, PDF_NAME(BBox), fz_make_rect(0, 0, 14, 14));
        Stream = pdf_add_stream(Ctx, Doc, Buffer, Dict, 0);
        pdf_drop_obj(Ctx, Dict);
    }
    fz_always(Ctx) {
        // The added stream keeps its own reference to the buffer, so this one is released on
        // success and on failure alike.
        fz_drop_buffer(Ctx, Buffer);
    }
    fz_catch(Ctx) {
        // Passes the error on to the fz_try of write_pdf_form, which reports it after dropping the
        // document.
        fz_rethrow(Ctx);
    }
    return Stream;
}

// Adds one text field or check box whose field and widget are the same object. It is linked twice:
// from the page's /Annots, by which it is shown, and from the form's field tree, by which
// read_pdf_form finds it. Parents is shared by the calls for one form, so that siblings end up
// under one parent.
void add_field(fz_context* Ctx, pdf_document* Doc, pdf_obj* Fields, QMap<QByteArray, pdf_obj*>& Parents,
               const FieldBytes& Field, int Index) {
    pdf_obj* Page = pdf_lookup_page_obj(Ctx, Doc, Field.Spec->Page);
    pdf_obj* Annots = pdf_dict_get(Ctx, Page, PDF_NAME(Annots));
    // The first widget on a page creates the array; later ones add to it.
    if (!pdf_is_array(Ctx, Annots)) {
        Annots = pdf_dict_put_array(Ctx, Page, PDF_NAME(Annots), 4);
    }
    pdf_obj* Widget = pdf_add_new_dict(Ctx, Doc, 12);
    pdf_dict_put(Ctx, Widget, PDF_NAME(Type), PDF_NAME(Annot));
    pdf_dict_put(Ctx, Widget, PDF_NAME(Subtype), PDF_NAME(Widget));
    pdf_dict_put_int(Ctx, Widget, PDF_NAME(F), 4);
    pdf_dict_put(Ctx, Widget, PDF_NAME(P), Page);
    // Fields without a box get rows 40 points apart, 18 to a page: index 0 has its top at 780,
    // index 17 at 100, and index 18 starts again at 780. The index counts all fields of the form,
    // whatever page they are on.
    const float Top = 780.0f - 40.0f * static_cast<float>(Index % 18);
    const QRectF& Box = Field.Spec->Box;
    pdf_dict_put_rect(
        Ctx, Widget, PDF_NAME(Rect),
        Box.isEmpty() ? fz_make_rect(60, Top - 20, Field.Spec->IsCheckBox ? 74.0f : 400.0f, Top) : pdf_rect(Box));
    // Holds just the last part of the name; the full name comes from joining the /T entries down
    // the tree.
    pdf_dict_put_text_string(Ctx, Widget, PDF_NAME(T), Field.Own.constData());
    if (!Field.Tooltip.isEmpty()) {
        pdf_dict_put_text_string(Ctx, Widget, PDF_NAME(TU), Field.Tooltip.constData());
    }
    if (Field.Spec->IsCheckBox) {
        // The comparison is exact, so an empty value, "yes" or "On" all give Off.
        const char* State = Field.Value == "Yes" ? "Yes" : "Off";
        pdf_dict_put(Ctx, Widget, PDF_NAME(FT), PDF_NAME(Btn));
        pdf_dict_put_name(Ctx, Widget, PDF_NAME(V), State);
        // /V is the field's value and /AS picks the drawing to show, so both get the same name to
        // keep value and look in step.
        pdf_dict_put_name(Ctx, Widget, PDF_NAME(AS), State);
        pdf_obj* Normal = pdf_dict_put_dict(Ctx, pdf_dict_put_dict(Ctx, Widget, PDF_NAME(AP), 1), PDF_NAME(N), 2);
        // The keys under /N have to be the very names that /AS can take, here Yes and Off, or the
        // viewer finds no drawing for the state.
        pdf_dict_put_drop(Ctx, Normal, PDF_NAME(Yes), appearance(Ctx, Doc, "0 g 2 2 10 10 re f"));
        pdf_dict_put_drop(Ctx, Normal, PDF_NAME(Off), appearance(Ctx, Doc, "0 G 0.5 0.5 13 13 re S"));
    } else {
        pdf_dict_put(Ctx, Widget, PDF_NAME(FT), PDF_NAME(Tx));
        // Names the font by the key that write_pdf_form puts in the form's /DR resources.
        pdf_dict_put_text_string(Ctx, Widget, PDF_NAME(DA), "/Helv 10 Tf 0 g");
        if (Field.Spec->MaxLength > 0) {
            pdf_dict_put_int(Ctx, Widget, PDF_NAME(MaxLen), Field.Spec->MaxLength);
        }
        if (Field.Spec->IsMultiline) {
            pdf_dict_put_int(Ctx, Widget, PDF_NAME(Ff), 4096);
        }
        // An empty value leaves /V out altogether instead of writing an empty string.
        if (!Field.Value.isEmpty()) {
            pdf_dict_put_text_string(Ctx, Widget, PDF_NAME(V), Field.Value.constData());
        }
        if (!Field.FormatScript.isEmpty()) {
            // The outer dictionary lists the field's actions by trigger, and its /F entry is the
            // one run to format the value.
            pdf_obj* Format = pdf_dict_put_dict(Ctx, pdf_dict_put_dict(Ctx, Widget, PDF_NAME(AA), 1), PDF_NAME(F), 2);
            pdf_dict_put(Ctx, Format, PDF_NAME(S), PDF_NAME(JavaScript));
            pdf_dict_put_text_string(Ctx, Format, PDF_NAME(JS), Field.FormatScript.constData());
        }
    }
    pdf_array_push(Ctx, Annots, Widget);
    if (Field.Parent.isEmpty()) {
        pdf_array_push(Ctx, Fields, Widget);
    } else {
        // Looked up by the text before the last dot: for "person.name" and "person.city" the first
        // call creates "person" and the second finds it here.
        pdf_obj* Parent = Parents.value(Field.Parent, nullptr);
        if (Parent == nullptr) {
            Parent = pdf_add_new_dict(Ctx, Doc, 2);
            pdf_dict_put_text_string(Ctx, Parent, PDF_NAME(T), Field.Parent.constData());
            pdf_dict_put_array(Ctx, Parent, PDF_NAME(Kids), 2);
            // The parent joins the field tree once, on creation; it is no widget and so never goes
            // into /Annots.
            pdf_array_push(Ctx, Fields, Parent);
            // The map keeps the reference that pdf_add_new_dict returned; write_pdf_form drops it
            // after the last field.
            Parents.insert(Field.Parent, Parent);
        }
        pdf_array_push(Ctx, pdf_dict_get(Ctx, Parent, PDF_NAME(Kids)), Widget);
        // Links upwards as well as down, since inherited entries and full names are looked up
        // along /Parent.
        pdf_dict_put(Ctx, Widget, PDF_NAME(Parent), Parent);
    }
    // The arrays hold their own references by now, so the object lives on in the document.
    pdf_drop_obj(Ctx, Widget);
}

// A choice field: a radio group (a parent holding the field, one widget kid an option) or a
// drop-down or list box (one widget listing its items in /Opt), nothing chosen.
void add_choice(fz_context* Ctx, pdf_document* Doc, pdf_obj* Fields, const FieldBytes& Field) {
    pdf_obj* Page = pdf_lookup_page_obj(Ctx, Doc, Field.Spec->Page);
    pdf_obj* Annots = pdf_dict_get(Ctx, Page, PDF_NAME(Annots));
    if (!pdf_is_array(Ctx, Annots)) {
        Annots = pdf_dict_put_array(Ctx, Page, PDF_NAME(Annots), 4);
    }
    // What is neither "radio" nor "combo" takes the branch below without the drop-down flag and
    // becomes a list box.
    const bool IsRadio = Field.Spec->Choice == QLatin1String("radio");
    pdf_obj* Parent = pdf_add_new_dict(Ctx, Doc, 8);
    pdf_dict_put_text_string(Ctx, Parent, PDF_NAME(T), Field.Own.constData());
    if (!Field.Tooltip.isEmpty()) {
        pdf_dict_put_text_string(Ctx, Parent, PDF_NAME(TU), Field.Tooltip.constData());
    }
    pdf_array_push(Ctx, Fields, Parent);
    // Makes one radio button's widget and puts it on the page. The caller owns the returned
    // reference and still has to link it into the group.
    const auto Widget = [&](const QRectF& Box) {
        pdf_obj* Kid = pdf_add_new_dict(Ctx, Doc, 8);
        pdf_dict_put(Ctx, Kid, PDF_NAME(Type), PDF_NAME(Annot));
        pdf_dict_put(Ctx, Kid, PDF_NAME(Subtype), PDF_NAME(Widget));
        pdf_dict_put_int(Ctx, Kid, PDF_NAME(F), 4);
        pdf_dict_put(Ctx, Kid, PDF_NAME(P), Page);
        pdf_dict_put_rect(Ctx, Kid, PDF_NAME(Rect), pdf_rect(Box));
        pdf_array_push(Ctx, Annots, Kid);
        return Kid;
    };
    if (IsRadio) {
        pdf_dict_put(Ctx, Parent, PDF_NAME(FT), PDF_NAME(Btn));
        // Type and flags stand on the parent because they belong to the group; the buttons take
        // them over through /Parent.
        pdf_dict_put_int(Ctx, Parent, PDF_NAME(Ff), (1 << 15) | (1 << 14));
        pdf_obj* Kids = pdf_dict_put_array(Ctx, Parent, PDF_NAME(Kids), 4);
        for (size_t Index = 0; Index < Field.Options.size(); ++Index) {
            // An option without a box of its own gets an empty one from value(), which pdf_rect
            // turns into a rectangle of no size at (0, 842).
            pdf_obj* Kid = Widget(Field.Spec->OptionBoxes.value(static_cast<qsizetype>(Index)));
            pdf_dict_put(Ctx, Kid, PDF_NAME(Parent), Parent);
            // Every button starts switched off, and the group gets no /V, so nothing is chosen.
            pdf_dict_put_name(Ctx, Kid, PDF_NAME(AS), "Off");
            pdf_obj* Normal = pdf_dict_put_dict(Ctx, pdf_dict_put_dict(Ctx, Kid, PDF_NAME(AP), 1), PDF_NAME(N), 2);
            // The option's text is itself the name of the button's "on" state, so choosing the
            // option means setting that name in /AS.
            pdf_dict_put_drop(Ctx, Normal, pdf_new_name(Ctx, Field.Options[Index].constData()),
                              appearance(Ctx, Doc, "0 g 3 3 8 8 re f"));
            pdf_dict_put_drop(Ctx, Normal, PDF_NAME(Off), appearance(Ctx, Doc, "0 G 0.5 0.5 13 13 re S"));
            pdf_array_push(Ctx, Kids, Kid);
            pdf_drop_obj(Ctx, Kid);
        }
    } else {
        pdf_dict_put(Ctx, Parent, PDF_NAME(FT), PDF_NAME(Ch));
        pdf_dict_put_int(Ctx, Parent, PDF_NAME(Ff), Field.Spec->Choice == QLatin1String("combo") ? (1 << 17) : 0);
        pdf_dict_put_text_string(Ctx, Parent, PDF_NAME(DA), "/Helv 10 Tf 0 g");
        pdf_obj* Items = pdf_dict_put_array(Ctx, Parent, PDF_NAME(Opt), 4);
        // The order of the options is kept, as /Opt is an array; each item serves as both shown
        // text and value.
        for (const QByteArray& Item : Field.Options) {
            pdf_array_push_text_string(Ctx, Items, Item.constData());
        }
        // The field and its one widget are one object, as form designers write them.
        pdf_dict_put(Ctx, Parent, PDF_NAME(Type), PDF_NAME(Annot));
        pdf_dict_put(Ctx, Parent, PDF_NAME(Subtype), PDF_NAME(Widget));
        pdf_dict_put_int(Ctx, Parent, PDF_NAME(F), 4);
        pdf_dict_put(Ctx, Parent, PDF_NAME(P), Page);
        pdf_dict_put_rect(Ctx, Parent, PDF_NAME(Rect), pdf_rect(Field.Spec->Box));
        // Its look, drawn empty: one drawing, as a designer's tool writes it.
        pdf_dict_put_drop(Ctx, pdf_dict_put_dict(Ctx, Parent, PDF_NAME(AP), 1), PDF_NAME(N),
                          appearance(Ctx, Doc, "0 G 0.5 0.5 13 13 re S"));
        pdf_array_push(Ctx, Annots, Parent);
    }
    pdf_drop_obj(Ctx, Parent);
}

// Walks down the field tree and enters each end node in Reading under its full name. Prefix is the
// name gathered so far, and Visited is shared by the whole walk, so an object reached by two paths
// is read once.
void read_field(fz_context* Ctx, pdf_obj* Field, const QString& Prefix, PdfFormReading& Reading, QList<int>& Visited) {
    // A form whose field tree loops back on itself is read as far as the loop.
    if (pdf_is_indirect(Ctx, Field)) {
        // Objects are told apart by number, which only indirect ones have; a direct object cannot
        // be met again except through an indirect one.
        if (Visited.contains(pdf_to_num(Ctx, Field))) {
            return;
        }
        Visited.append(pdf_to_num(Ctx, Field));
    }
    const QString Own = QString::fromUtf8(pdf_to_text_string(Ctx, pdf_dict_get(Ctx, Field, PDF_NAME(T))));
    // "person" and "name" give "person.name". A node without /T, such as a radio button under its
    // group, keeps the name of its parent.
    const QString Name = Prefix.isEmpty() ? Own : Own.isEmpty() ? Prefix : Prefix + QLatin1Char('.') + Own;
    pdf_obj* Kids = pdf_dict_get(Ctx, Field, PDF_NAME(Kids));
    // A node with kids gets no entry itself; what it holds reaches the result through its kids.
    if (pdf_array_len(Ctx, Kids) > 0) {
        for (int Index = 0; Index < pdf_array_len(Ctx, Kids); ++Index) {
            read_field(Ctx, pdf_array_get(Ctx, Kids, Index), Name, Reading, Visited);
        }
        return;
    }
    PdfFormFieldReading Entry;
    // Looks up the /Parent chain too, because a radio group keeps its value on the parent and not
    // on the buttons.
    pdf_obj* Value = pdf_dict_get_inheritable(Ctx, Field, PDF_NAME(V));
    // Check boxes and radio groups store a name, text fields a string, and each needs its own call
    // to be read.
    Entry.Value = QString::fromUtf8(pdf_is_name(Ctx, Value) ? pdf_to_name(Ctx, Value) : pdf_to_text_string(Ctx, Value));
    Entry.State = QString::fromUtf8(pdf_to_name(Ctx, pdf_dict_get(Ctx, Field, PDF_NAME(AS))));
    Entry.MaxLength = pdf_to_int(Ctx, pdf_dict_get_inheritable(Ctx, Field, PDF_NAME(MaxLen)));
    // The buttons of a radio group read as one field: the one that shows itself chosen.
    if (!Reading.Fields.contains(Name) || (!Entry.State.isEmpty() && Entry.State != QLatin1String("Off"))) {
        Reading.Fields.insert(Name, Entry);
    }
}

}  // namespace

// Must return void, as the ASSERT macros leave the function with a plain return.
void write_pdf_form(const QString& Path, const QList<PdfFormFieldSpec>& Fields, int PageCount,
                    const PdfFormPrint& Print) {
    QDir().mkpath(QFileInfo(Path).absolutePath());
    std::vector<FieldBytes> Bytes;
    for (const PdfFormFieldSpec& Field : Fields) {
        // For "person.name" the dot is at 6, giving "person" and "name". Without a dot the result
        // is -1, and mid(0) takes the whole name.
        const qsizetype Dot = Field.Name.lastIndexOf(QLatin1Char('.'));
        Bytes.push_back({Dot < 0 ? QByteArray() : Field.Name.left(Dot).toUtf8(), Field.Name.mid(Dot + 1).toUtf8(),
                         Field.Tooltip.toUtf8(), Field.Value.toUtf8(), &Field});
        for (const QString& Option : Field.Options) {
            Bytes.back().Options.push_back(Option.toUtf8());
        }
        Bytes.back().FormatScript = Field.FormatScript.toUtf8();
    }
    const QByteArray Output = QFile::encodeName(Path);
    const QByteArray& PageContents = Print.Contents;
    const QByteArray Title = Print.MetadataTitle.toUtf8();
    QMap<QByteArray, pdf_obj*> Parents;
    fz_context* Ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    ASSERT_NE(Ctx, nullptr);
    pdf_document* Doc = nullptr;
    const char* Failure = nullptr;
    // Marks locals that change inside fz_try, so that their values still hold after an error jumps
    // to the blocks below.
    fz_var(Doc);
    fz_var(Failure);
    fz_try(Ctx) {
        Doc = pdf_create_document(Ctx);
        for (int Number = 0; Number < PageCount; ++Number) {
            pdf_obj* Resources = pdf_new_dict(Ctx, Doc, 1);
            fz_buffer* Contents = fz_new_buffer(Ctx, 1);
            // Fonts and drawing go to the first page alone; the others get empty contents and
            // resources.
            if (Number == 0 && !PageContents.isEmpty()) {
                pdf_obj* Fonts = pdf_dict_put_dict(Ctx, Resources, PDF_NAME(Font), 2);
                pdf_dict_put_drop(Ctx, Fonts, pdf_new_name(Ctx, "F1"), type1_font(Ctx, Doc, "Helvetica"));
                pdf_dict_put_drop(Ctx, Fonts, pdf_new_name(Ctx, "F2"), type1_font(Ctx, Doc, "Helvetica-Bold"));
                fz_append_data(Ctx, Contents, PageContents.constData(), static_cast<size_t>(PageContents.size()));
            }
            // The size in points matches the 842 that pdf_rect subtracts from and the rows that
            // add_field lays out.
            pdf_obj* Page = pdf_add_page(Ctx, Doc, fz_make_rect(0, 0, 595, 842), 0, Resources, Contents);
            // -1 appends, so pages keep the order of Number.
            pdf_insert_page(Ctx, Doc, -1, Page);
            pdf_drop_obj(Ctx, Page);
            pdf_drop_obj(Ctx, Resources);
            fz_drop_buffer(Ctx, Contents);
        }
        if (!Title.isEmpty()) {
            pdf_obj* Info = pdf_add_new_dict(Ctx, Doc, 1);
            pdf_dict_put_text_string(Ctx, Info, PDF_NAME(Title), Title.constData());
            pdf_dict_put_drop(Ctx, pdf_trailer(Ctx, Doc), PDF_NAME(Info), Info);
        }
        pdf_obj* Form =
            pdf_dict_put_dict(Ctx, pdf_dict_get(Ctx, pdf_trailer(Ctx, Doc), PDF_NAME(Root)), PDF_NAME(AcroForm), 3);
        // Each helper below pushes its top-level field here, and read_pdf_form starts from the
        // same array.
        pdf_obj* FieldArray = pdf_dict_put_array(Ctx, Form, PDF_NAME(Fields), 8);
        pdf_obj* Font = type1_font(Ctx, Doc, "Helvetica");
        // Fields name this font as /Helv in their /DA, so the key here and those strings have to
        // change together.
        pdf_dict_put(Ctx, pdf_dict_put_dict(Ctx, pdf_dict_put_dict(Ctx, Form, PDF_NAME(DR), 1), PDF_NAME(Font), 1),
                     PDF_NAME(Helv), Font);
        pdf_drop_obj(Ctx, Font);
        pdf_dict_put_text_string(Ctx, Form, PDF_NAME(DA), "/Helv 0 Tf 0 g");
        for (size_t Index = 0; Index < Bytes.size(); ++Index) {
            if (Bytes[Index].Spec->Choice.isEmpty()) {
                add_field(Ctx, Doc, FieldArray, Parents, Bytes[Index], static_cast<int>(Index));
            } else {
                // Choices use up an index too: in the order text, combo, text the last field gets
                // index 2 and its default row starts at 700.
                add_choice(Ctx, Doc, FieldArray, Bytes[Index]);
            }
        }
        pdf_write_options Options = pdf_default_write_options;
        pdf_save_document(Ctx, Doc, Output.constData(), &Options);
    }
    fz_always(Ctx) {
        // Runs after success and failure alike, and before the document goes, since the parents
        // belong to it.
        for (pdf_obj* Parent : Parents) {
            pdf_drop_obj(Ctx, Parent);
        }
        pdf_drop_document(Ctx, Doc);
    }
    fz_catch(Ctx) {
        Failure = fz_caught_message(Ctx);
    }
    // The message lies in the context's own memory, so it is copied before the context is dropped.
    const QString Message = Failure ? QString::fromUtf8(Failure) : QString();
    fz_drop_context(Ctx);
    ASSERT_TRUE(Message.isEmpty()) << "cannot write the PDF form: " << Message.toStdString();
}

// Searches the first page's widgets and compares FieldName with a widget's own /T, so a field
// written as "person.name" is looked for as "name".
void loop_pdf_field_parents(const QString& Path, const QString& FieldName, int Length, bool KeepName) {
    const QByteArray File = QFile::encodeName(Path);
    // Written beside the source and moved over it: the document reads its source lazily.
    const QByteArray Rewritten = QFile::encodeName(Path + QStringLiteral(".loop"));
    const QByteArray Name = FieldName.toUtf8();
    fz_context* Ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    ASSERT_NE(Ctx, nullptr);
    pdf_document* Doc = nullptr;
    const char* Failure = nullptr;
    bool Found = false;
    fz_var(Doc);
    fz_var(Failure);
    fz_var(Found);
    fz_try(Ctx) {
        Doc = pdf_open_document(Ctx, File.constData());
        pdf_obj* Annots = pdf_dict_get(Ctx, pdf_lookup_page_obj(Ctx, Doc, 0), PDF_NAME(Annots));
        for (int Index = 0; Index < pdf_array_len(Ctx, Annots) && !Found; ++Index) {
            pdf_obj* Widget = pdf_array_get(Ctx, Annots, Index);
            if (strcmp(pdf_to_text_string(Ctx, pdf_dict_get(Ctx, Widget, PDF_NAME(T))), Name.constData()) != 0) {
                continue;
            }
            Found = true;
            // The first object of the circle: the widget itself, or a new parent above it.
            pdf_obj* Start = Widget;
            // The new parent takes the place of the one the widget had. It has no /T, so a climb
            // from the widget meets the name once and then goes round among nameless objects.
            if (KeepName) {
                Start = pdf_add_new_dict(Ctx, Doc, 2);
                pdf_dict_put(Ctx, Widget, PDF_NAME(Parent), Start);
                // The widget's /Parent entry now keeps the object alive, so Start can still be
                // used.
                pdf_drop_obj(Ctx, Start);
            } else {
                pdf_dict_del(Ctx, Widget, PDF_NAME(T));
            }
            pdf_obj* Last = Start;
            // Adds Length - 1 objects above Start. For 1 nothing is added and Start becomes its
            // own parent; for 3 two are added and the second points back to Start.
            for (int Step = 1; Step < Length; ++Step) {
                pdf_obj* Next = pdf_add_new_dict(Ctx, Doc, 2);
                pdf_dict_put(Ctx, Last, PDF_NAME(Parent), Next);
                pdf_drop_obj(Ctx, Next);
                Last = pdf_dict_get(Ctx, Last, PDF_NAME(Parent));
            }
            pdf_dict_put(Ctx, Last, PDF_NAME(Parent), Start);
        }
        pdf_write_options Options = pdf_default_write_options;
        pdf_save_document(Ctx, Doc, Rewritten.constData(), &Options);
    }
    fz_always(Ctx) {
        pdf_drop_document(Ctx, Doc);
    }
    fz_catch(Ctx) {
        Failure = fz_caught_message(Ctx);
    }
    const QString Message = Failure ? QString::fromUtf8(Failure) : QString();
    fz_drop_context(Ctx);
    ASSERT_TRUE(Message.isEmpty()) << "cannot rewrite the PDF form: " << Message.toStdString();
    ASSERT_TRUE(Found) << "no widget named " << Name.toStdString();
    // The old file is removed first because QFile::rename does not overwrite. The document was
    // dropped above, so the source is no longer open.
    ASSERT_TRUE(QFile::remove(Path) && QFile::rename(QFile::decodeName(Rewritten), Path));
}

namespace {

// Rewrites the PDF at Path with Edit(Ctx, Document, Value) applied, written beside it and moved
// over it (the document reads its source lazily). Fails the test on error.
void rewrite_pdf(const QString& Path, void (*Edit)(fz_context*, pdf_document*, int), int Value) {
    const QByteArray File = QFile::encodeName(Path);
    const QByteArray Rewritten = QFile::encodeName(Path + QStringLiteral(".rewritten"));
    fz_context* Ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    ASSERT_NE(Ctx, nullptr);
    pdf_document* Doc = nullptr;
    const char* Failure = nullptr;
    fz_var(Doc);
    fz_var(Failure);
    fz_try(Ctx) {
        Doc = pdf_open_document(Ctx, File.constData());
        // Runs inside fz_try, so an error MuPDF raises in the edit ends up in the catch below and
        // the source file stays as it was. Edit is a plain function pointer, so a lambda given for
        // it cannot capture; Value carries its one argument.
        Edit(Ctx, Doc, Value);
        pdf_write_options Options = pdf_default_write_options;
        pdf_save_document(Ctx, Doc, Rewritten.constData(), &Options);
    }
    fz_always(Ctx) {
        pdf_drop_document(Ctx, Doc);
    }
    fz_catch(Ctx) {
        Failure = fz_caught_message(Ctx);
    }
    const QString Message = Failure ? QString::fromUtf8(Failure) : QString();
    fz_drop_context(Ctx);
    ASSERT_TRUE(Message.isEmpty()) << "cannot rewrite the PDF form: " << Message.toStdString();
    ASSERT_TRUE(QFile::remove(Path) && QFile::rename(QFile::decodeName(Rewritten), Path));
}

}  // namespace

void claim_pdf_page_count(const QString& Path, int Count) {
    rewrite_pdf(
        Path,
        [](fz_context* Ctx, pdf_document* Doc, int Value) {
            // Changes the number in the root of the page tree and nothing else; the pages
            // themselves stay.
            pdf_dict_put_int(Ctx, pdf_dict_getp(Ctx, pdf_trailer(Ctx, Doc), "Root/Pages"), PDF_NAME(Count), Value);
        },
        Count);
}

void give_pdf_form_xfa(const QString& Path) {
    rewrite_pdf(
        Path,
        [](fz_context* Ctx, pdf_document* Doc, int) {
            static const char XDP[] =
                "<xdp:xdp xmlns:xdp=\"http://ns.adobe.com/xdp/\"><template "
                "xmlns=\"http://www.xfa.org/schema/xfa-template/2.8/\"><subform name=\"form1\"/></template>"
                "<xfa:datasets xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\"><xfa:data/></xfa:datasets>"
                "</xdp:xdp>";
            // The size leaves out the string's terminating zero, which is not part of the XML.
            fz_buffer* Data =
                fz_new_buffer_from_copied_data(Ctx, reinterpret_cast<const unsigned char*>(XDP), sizeof XDP - 1);
            pdf_obj* Stream = pdf_add_stream(Ctx, Doc, Data, nullptr, 0);
            fz_drop_buffer(Ctx, Data);
            // Needs a file that already has a form dictionary, as write_pdf_form makes even for an
            // empty field list.
            pdf_dict_put_drop(Ctx, pdf_dict_getp(Ctx, pdf_trailer(Ctx, Doc), "Root/AcroForm"), PDF_NAME(XFA), Stream);
        },
        0);
}

// Reports trouble in Reading.Error instead of failing the test. Fields read before an error stay
// in the result, so check Error first.
PdfFormReading read_pdf_form(const QString& Path) {
    PdfFormReading Reading;
    const QByteArray Input = QFile::encodeName(Path);
    fz_context* Ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    pdf_document* Doc = nullptr;
    fz_var(Doc);
    fz_try(Ctx) {
        Doc = pdf_open_document(Ctx, Input.constData());
        pdf_obj* Form = pdf_dict_getp(Ctx, pdf_trailer(Ctx, Doc), "Root/AcroForm");
        // MuPDF reads a missing object as null, so a PDF without a form gives false, no XFA and no
        // fields, not an error.
        Reading.NeedAppearances = pdf_to_bool(Ctx, pdf_dict_gets(Ctx, Form, "NeedAppearances"));
        Reading.HasXfa = pdf_dict_get(Ctx, Form, PDF_NAME(XFA)) != nullptr;
        pdf_obj* Fields = pdf_dict_get(Ctx, Form, PDF_NAME(Fields));
        // One list for all top-level fields, so a loop that leads from one into another is stopped
        // as well.
        QList<int> Visited;
        for (int Index = 0; Index < pdf_array_len(Ctx, Fields); ++Index) {
            read_field(Ctx, pdf_array_get(Ctx, Fields, Index), QString(), Reading, Visited);
        }
    }
    fz_always(Ctx) {
        pdf_drop_document(Ctx, Doc);
    }
    fz_catch(Ctx) {
        Reading.Error = QString::fromUtf8(fz_caught_message(Ctx));
    }
    fz_drop_context(Ctx);
    return Reading;
}
