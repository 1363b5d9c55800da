#include "services/import/pdf/pdf_form_fields.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "services/import/base/mu_context.h"
#include "services/import/pdf_layout/pdf_layout_reader.h"
#include "services/import/pdf_layout/pdf_page_tree.h"

namespace pdf_field_tree {

namespace {
// Real forms nest fields a few levels deep; a longer /Parent chain is treated as broken.
constexpr int MAX_FIELD_DEPTH = 64;
}  // namespace

bool parent_chain_ends(fz_context* Ctx, pdf_obj* Widget) {
    QList<int> Seen;
    pdf_obj* Node = Widget;
    for (int Depth = 0; Node != nullptr; ++Depth) {
        if (Depth > MAX_FIELD_DEPTH) {
            return false;
        }
        if (pdf_is_indirect(Ctx, Node)) {
            const int Number = pdf_to_num(Ctx, Node);
            if (Seen.contains(Number)) {
                return false;
            }
            Seen.append(Number);
        }
        Node = pdf_dict_get(Ctx, Node, PDF_NAME(Parent));
    }
    return true;
}

pdf_obj* field_of(fz_context* Ctx, pdf_obj* Widget) {
    pdf_obj* Field = Widget;
    while (!pdf_dict_get(Ctx, Field, PDF_NAME(T)) && pdf_dict_get(Ctx, Field, PDF_NAME(Parent))) {
        Field = pdf_dict_get(Ctx, Field, PDF_NAME(Parent));
    }
    return Field;
}

QString field_name(fz_context* Ctx, pdf_obj* Field) {
    char* Name = pdf_field_name(Ctx, Field);
    const QString Text = QString::fromUtf8(Name);
    fz_free(Ctx, Name);
    return Text;
}

}  // namespace pdf_field_tree

namespace {

using namespace pdf_field_tree;

// The listing stops this deep in the field tree and after this many fields.
constexpr int MAX_TREE_DEPTH = 32;
constexpr int MAX_LISTED_FIELDS = 10000;
// Climbing /Parent for an inherited attribute stops this high.
constexpr int MAX_INHERIT_STEPS = 32;

struct TreeNode {
    pdf_obj* Object;
    int Depth;
};

// What MuPDF gives for one field, gathered inside its try block; the texts belong to the
// document (or, for Name, to the caller, who frees it) and become QStrings afterwards.
struct RawField {
    char* Name = nullptr;
    const char* Type = "";
    int Flags = 0;  // /Ff
    pdf_obj* Value = nullptr;
    pdf_obj* MaxLength = nullptr;
    const char* Tooltip = "";
    pdf_obj* Options = nullptr;  // /Opt
};

// The attribute Key of Field or of its nearest ancestor that has it. The climb is bounded,
// so a looping chain cannot hold it.
pdf_obj* inherited(fz_context* Ctx, pdf_obj* Field, pdf_obj* Key) {
    pdf_obj* Node = Field;
    for (int Step = 0; Node != nullptr && Step <= MAX_INHERIT_STEPS; ++Step) {
        if (pdf_obj* Value = pdf_dict_get(Ctx, Node, Key)) {
            return Value;
        }
        Node = pdf_dict_get(Ctx, Node, PDF_NAME(Parent));
    }
    return nullptr;
}

bool has_field_kid(fz_context* Ctx, pdf_obj* Kids) {
    const int Count = pdf_array_len(Ctx, Kids);
    for (int Index = 0; Index < Count; ++Index) {
        if (pdf_dict_get(Ctx, pdf_array_get(Ctx, Kids, Index), PDF_NAME(T)) != nullptr) {
            return true;
        }
    }
    return false;
}

// The terminal fields under /AcroForm /Fields, in tree order: a field without kids, or
// whose kids are only its widgets (no /T of their own). An object met twice is skipped.
// Only trivially destructible locals: a MuPDF error jumps straight out of here.
void list_terminal_fields(fz_context* Ctx, pdf_obj* Fields, std::vector<pdf_obj*>* Terminal) {
    std::vector<TreeNode> Pending;
    std::unordered_set<int> Seen;
    for (int Index = pdf_array_len(Ctx, Fields) - 1; Index >= 0; --Index) {
        Pending.push_back({pdf_array_get(Ctx, Fields, Index), 1});
    }
    int Visited = 0;
    while (!Pending.empty() && Visited < MAX_LISTED_FIELDS) {
        const TreeNode Node = Pending.back();
        Pending.pop_back();
        if (!pdf_is_dict(Ctx, Node.Object)) {
            continue;
        }
        if (pdf_is_indirect(Ctx, Node.Object) && !Seen.insert(pdf_to_num(Ctx, Node.Object)).second) {
            continue;
        }
        ++Visited;
        pdf_obj* Kids = pdf_dict_get(Ctx, Node.Object, PDF_NAME(Kids));
        if (!pdf_is_array(Ctx, Kids) || !has_field_kid(Ctx, Kids)) {
            Terminal->push_back(Node.Object);
            continue;
        }
        if (Node.Depth >= MAX_TREE_DEPTH) {
            continue;
        }
        for (int Index = pdf_array_len(Ctx, Kids) - 1; Index >= 0; --Index) {
            pdf_obj* Kid = pdf_array_get(Ctx, Kids, Index);
            if (pdf_dict_get(Ctx, Kid, PDF_NAME(T)) != nullptr) {
                Pending.push_back({Kid, Node.Depth + 1});
            }
        }
    }
}

// The top-level fields' /MaxLen by partial name, for a field whose own entry has none. A
// length that is no number ends the walk; what was found stays.
void gather_max_lengths(fz_context* Ctx, pdf_obj* Fields, QHash<QString, int>* Lengths) {
    const int Count = std::min(pdf_array_len(Ctx, Fields), MAX_LISTED_FIELDS);
    for (int Index = 0; Index < Count; ++Index) {
        pdf_obj* Field = pdf_array_get(Ctx, Fields, Index);
        pdf_obj* Name = pdf_dict_get(Ctx, Field, PDF_NAME(T));
        pdf_obj* Length = pdf_dict_get(Ctx, Field, PDF_NAME(MaxLen));
        if (Name == nullptr || Length == nullptr) {
            continue;
        }
        if (!pdf_is_number(Ctx, Length)) {
            return;
        }
        Lengths->insert(QString::fromUtf8(pdf_to_text_string(Ctx, Name)), std::max(pdf_to_int(Ctx, Length), 0));
    }
}

// A button field's flags (/Ff) that make it a group of radio buttons, or a push button.
constexpr int RADIO_FLAG = 1 << 15;
constexpr int PUSH_BUTTON_FLAG = 1 << 16;

// The kind of a field of type Type. A group of radio buttons is a choice among them, and a
// push button holds no answer at all ("button"): neither is a box to tick.
QString kind_of(const QString& Type, int Flags) {
    if (Type == QLatin1String("Btn")) {
        if ((Flags & PUSH_BUTTON_FLAG) != 0) {
            return QStringLiteral("button");
        }
        return (Flags & RADIO_FLAG) != 0 ? QStringLiteral("choice") : QStringLiteral("checkbox");
    }
    if (Type == QLatin1String("Ch")) {
        return QStringLiteral("choice");
    }
    if (Type == QLatin1String("Sig")) {
        return QStringLiteral("signature");
    }
    return QStringLiteral("text");
}

// A field's value as text: a string as it reads, a name with its "/", a number in its
// shortest form, the items of an array (a choice of several) one after another.
QString value_text(fz_context* Ctx, pdf_obj* Value) {
    if (pdf_is_name(Ctx, Value)) {
        return QLatin1Char('/') + QString::fromUtf8(pdf_to_name(Ctx, Value));
    }
    if (pdf_is_string(Ctx, Value)) {
        return QString::fromUtf8(pdf_to_text_string(Ctx, Value));
    }
    if (pdf_is_int(Ctx, Value)) {
        return QString::number(pdf_to_int64(Ctx, Value));
    }
    if (pdf_is_real(Ctx, Value)) {
        return QString::number(pdf_to_real(Ctx, Value));
    }
    if (pdf_is_array(Ctx, Value)) {
        QStringList Items;
        const int Count = std::min(pdf_array_len(Ctx, Value), MAX_LISTED_FIELDS);
        for (int Index = 0; Index < Count; ++Index) {
            pdf_obj* Item = pdf_array_get(Ctx, Value, Index);
            if (!pdf_is_array(Ctx, Item)) {
                Items.append(value_text(Ctx, Item));
            }
        }
        return Items.join(QStringLiteral(", "));
    }
    return QString();
}

// One widget as MuPDF gives it; the name belongs to the caller, who frees it.
struct RawWidget {
    char* Name = nullptr;
    const char* Type = "";
    int Flags = 0;  // /Ff
    fz_rect Rect{};
    int PageIndex = 0;
    const char* State = "";      // the document's name of the button's "on" appearance
    pdf_obj* Actions = nullptr;  // /AA of the widget, else of its field
};

// A text field's flags (/Ff) for more than one line, and for one box per character.
constexpr int MULTILINE_FLAG = 1 << 12;
constexpr int COMB_FLAG = 1 << 24;
// A field of one line narrower than this holds a figure, never a sentence (about a dozen
// characters of the size forms print in).
constexpr double NARROW_FIELD_PT = 80.0;
// A form's format scripts are a line or two; a longer one is not read.
constexpr int MAX_SCRIPT_BYTES = 64 * 1024;

// The text of the script of the action Key ("F" the format, "K" the keystrokes) among a
// field's Actions: a string's bytes or a stream's; empty when there is none or it cannot
// be read.
QByteArray action_script(fz_context* Ctx, pdf_obj* Actions, const char* Key) {
    QByteArray Text;
    fz_buffer* Buffer = nullptr;
    fz_var(Buffer);
    fz_try(Ctx) {
        pdf_obj* Script = pdf_dict_get(Ctx, pdf_dict_gets(Ctx, Actions, Key), PDF_NAME(JS));
        if (pdf_is_string(Ctx, Script)) {
            const char* Bytes = pdf_to_str_buf(Ctx, Script);
            const size_t Length = pdf_to_str_len(Ctx, Script);
            Text = QByteArray(Bytes, static_cast<qsizetype>(std::min<size_t>(Length, MAX_SCRIPT_BYTES)));
        } else if (pdf_is_stream(Ctx, Script) && pdf_dict_get_int(Ctx, Script, PDF_NAME(Length)) <= MAX_SCRIPT_BYTES) {
            Buffer = pdf_load_stream(Ctx, Script);
            unsigned char* Data = nullptr;
            const size_t Length = fz_buffer_storage(Ctx, Buffer, &Data);
            Text = QByteArray(reinterpret_cast<const char*>(Data),
                              static_cast<qsizetype>(std::min<size_t>(Length, MAX_SCRIPT_BYTES)));
        }
    }
    fz_always(Ctx) {
        fz_drop_buffer(Ctx, Buffer);
    }
    fz_catch(Ctx) {
        Text.clear();
    }
    return Text;
}

// Whether a text widget takes a figure alone: its format or keystroke script is one of
// the form scripts for numbers, percentages, dates, times or the special digit formats
// (post codes, telephone numbers), it has one box per character, or it is one line too
// narrow for a sentence.
bool takes_figure(fz_context* Ctx, const RawWidget& Widget) {
    if (std::strcmp(Widget.Type, "Tx") != 0) {
        return false;
    }
    static const QRegularExpression FIGURE_SCRIPT(
        QStringLiteral("\\bAF(?:Number|Percent|Date|Time|Special)_(?:Format|Keystroke)"));
    for (const char* Key : {"F", "K"}) {
        if (QString::fromLatin1(action_script(Ctx, Widget.Actions, Key)).contains(FIGURE_SCRIPT)) {
            return true;
        }
    }
    const double Width = std::abs(Widget.Rect.x1 - Widget.Rect.x0);
    return (Widget.Flags & COMB_FLAG) != 0 ||
           ((Widget.Flags & MULTILINE_FLAG) == 0 && Width > 0.0 && Width < NARROW_FIELD_PT);
}

// The name of a button widget's appearance other than /Off: the state it takes when on;
// "" when it has none.
const char* on_state(fz_context* Ctx, pdf_obj* Widget) {
    pdf_obj* Normal = pdf_dict_getp(Ctx, Widget, "AP/N");
    // A text field's or a list's look is one drawing, no dictionary of states.
    if (pdf_is_stream(Ctx, Normal)) {
        return "";
    }
    const int Count = pdf_dict_len(Ctx, Normal);
    for (int Index = 0; Index < Count; ++Index) {
        pdf_obj* Key = pdf_dict_get_key(Ctx, Normal, Index);
        if (pdf_is_name(Ctx, Key) && !pdf_name_eq(Ctx, Key, PDF_NAME(Off))) {
            return pdf_to_name(Ctx, Key);
        }
    }
    return "";
}

// The matrix the layout reads page Number (the page object Page) through: a turned page is
// loaded to be looked at. May raise a MuPDF error.
fz_matrix page_reading(fz_context* Ctx, pdf_document* Document, int Number, pdf_obj* Page) {
    fz_matrix Turn = fz_identity;
    if (!fz_is_identity(pdf_page_upright(Ctx, Page))) {
        pdf_page* Loaded = pdf_load_page(Ctx, Document, Number);
        Turn = pdf_page_reading(Ctx, Loaded);
        fz_drop_page(Ctx, &Loaded->super);
    }
    return pdf_page_shown_space(Ctx, Page, Turn);
}

// The widgets of the pages the page tree really holds, page by page, in each page's
// /Annots order; a page that cannot be read is passed over, and a widget whose field
// chain does not end is left out. Only trivially destructible locals: a MuPDF error jumps
// straight out of here.
void list_widgets(fz_context* Ctx, pdf_document* Document, std::vector<RawWidget>* Widgets) {
    const PdfPageLeaves Leaves = pdf_page_leaves(Ctx, Document);
    if (Leaves.IsRepeated || Leaves.IsParentLooping) {
        return;
    }
    const int Count = std::min(Leaves.Count, MAX_PDF_PAGES);
    for (int Number = 0; Number < Count && Widgets->size() < static_cast<size_t>(MAX_LISTED_FIELDS); ++Number) {
        fz_try(Ctx) {
            pdf_obj* Page = pdf_lookup_page_obj(Ctx, Document, Number);
            pdf_obj* Annots = pdf_dict_get(Ctx, Page, PDF_NAME(Annots));
            // In the space the page's lines are read in (pdf_page_reading).
            const fz_matrix Turn = page_reading(Ctx, Document, Number, Page);
            const int Total = std::min(pdf_array_len(Ctx, Annots), MAX_LISTED_FIELDS);
            for (int Index = 0; Index < Total; ++Index) {
                pdf_obj* Widget = pdf_array_get(Ctx, Annots, Index);
                if (!pdf_name_eq(Ctx, pdf_dict_get(Ctx, Widget, PDF_NAME(Subtype)), PDF_NAME(Widget)) ||
                    !parent_chain_ends(Ctx, Widget)) {
                    continue;
                }
                RawWidget Raw;
                Raw.Rect = fz_transform_rect(pdf_dict_get_rect(Ctx, Widget, PDF_NAME(Rect)), Turn);
                Raw.Type = pdf_to_name(Ctx, inherited(Ctx, Widget, PDF_NAME(FT)));
                Raw.Flags = pdf_to_int(Ctx, inherited(Ctx, Widget, PDF_NAME(Ff)));
                Raw.PageIndex = Number;
                Raw.State = std::strcmp(Raw.Type, "Btn") == 0 ? on_state(Ctx, Widget) : "";
                Raw.Actions = pdf_dict_get(Ctx, Widget, PDF_NAME(AA));
                if (Raw.Actions == nullptr) {
                    Raw.Actions = pdf_dict_get(Ctx, field_of(Ctx, Widget), PDF_NAME(AA));
                }
                Raw.Name = pdf_field_name(Ctx, field_of(Ctx, Widget));
                Widgets->push_back(Raw);
            }
        }
        fz_catch(Ctx) {}
    }
}

struct FormDocument {
    fz_context* Ctx;
    pdf_document* Document = nullptr;
    ~FormDocument() { pdf_drop_document(Ctx, Document); }
};

void ignore_message(void*, const char*) {}

PdfFormListing read_fields(fz_context* Ctx, const QByteArray& Path) {
    // A damaged file is an ordinary case here: the library's complaints are not news.
    fz_set_warning_callback(Ctx, ignore_message, nullptr);
    fz_set_error_callback(Ctx, ignore_message, nullptr);
    FormDocument Form{Ctx};
    std::vector<pdf_obj*> Terminal;
    QHash<QString, int> MaxLengths;
    pdf_obj* Fields = nullptr;
    bool Opened = false;
    bool IsXfaForm = false;
    bool IsDynamicXfa = false;
    fz_var(Opened);
    fz_var(Fields);
    fz_var(IsXfaForm);
    fz_var(IsDynamicXfa);
    fz_try(Ctx) {
        Form.Document = pdf_open_document(Ctx, Path.constData());
        if (!pdf_needs_password(Ctx, Form.Document) || pdf_authenticate_password(Ctx, Form.Document, "")) {
            Fields = pdf_dict_getp(Ctx, pdf_trailer(Ctx, Form.Document), "Root/AcroForm/Fields");
            IsXfaForm = pdf_dict_getp(Ctx, pdf_trailer(Ctx, Form.Document), "Root/AcroForm/XFA") != nullptr;
            IsDynamicXfa = IsXfaForm &&
                           pdf_to_bool(Ctx, pdf_dict_getp(Ctx, pdf_trailer(Ctx, Form.Document), "Root/NeedsRendering"));
            list_terminal_fields(Ctx, Fields, &Terminal);
            Opened = true;
        }
    }
    fz_catch(Ctx) {
        Opened = false;
    }
    if (!Opened) {
        return {};
    }
    fz_try(Ctx) {
        gather_max_lengths(Ctx, Fields, &MaxLengths);
    }
    fz_catch(Ctx) {}
    std::vector<RawWidget> RawWidgets;
    if (!Terminal.empty()) {
        fz_try(Ctx) {
            list_widgets(Ctx, Form.Document, &RawWidgets);
        }
        fz_catch(Ctx) {}
    }

    PdfFormListing Listing;
    Listing.IsXfaForm = IsXfaForm;
    Listing.IsDynamicXfa = IsDynamicXfa;
    QList<FormField>& Listed = Listing.Fields;
    for (pdf_obj* Object : Terminal) {
        RawField Raw;
        bool Read = false;
        bool Loops = false;
        fz_var(Read);
        fz_var(Loops);
        fz_try(Ctx) {
            Loops = !parent_chain_ends(Ctx, Object);
            if (!Loops) {
                Raw.Type = pdf_to_name(Ctx, inherited(Ctx, Object, PDF_NAME(FT)));
                Raw.Flags = pdf_to_int(Ctx, inherited(Ctx, Object, PDF_NAME(Ff)));
                Raw.Value = inherited(Ctx, Object, PDF_NAME(V));
                Raw.MaxLength = inherited(Ctx, Object, PDF_NAME(MaxLen));
                Raw.Tooltip = pdf_to_text_string(Ctx, pdf_dict_get(Ctx, Object, PDF_NAME(TU)));
                Raw.Options = inherited(Ctx, Object, PDF_NAME(Opt));
                Raw.Name = pdf_field_name(Ctx, Object);
                Read = true;
            }
        }
        fz_catch(Ctx) {
            Read = false;
        }
        Listing.HasLoopingFields = Listing.HasLoopingFields || Loops;
        if (!Read) {
            continue;
        }
        FormField Field;
        Field.Name = QString::fromUtf8(Raw.Name);
        fz_free(Ctx, Raw.Name);
        const QString Tooltip = QString::fromUtf8(Raw.Tooltip);
        Field.Label = Tooltip.isEmpty() ? Field.Name : Tooltip;
        Field.Kind = kind_of(QString::fromUtf8(Raw.Type), Raw.Flags);
        Field.Source = QStringLiteral("pdf");
        // Type tests and reads of a loaded object raise no MuPDF error: a broken indirect
        // object reads as null.
        Field.Value = value_text(Ctx, Raw.Value);
        // A length of its own that is no number counts as no limit; one of 0 leaves the
        // top-level field's length in charge.
        if (Raw.MaxLength != nullptr && !(pdf_is_number(Ctx, Raw.MaxLength) && pdf_to_int(Ctx, Raw.MaxLength) == 0)) {
            Field.MaxLength = pdf_is_number(Ctx, Raw.MaxLength) ? std::max(pdf_to_int(Ctx, Raw.MaxLength), 0) : 0;
        } else {
            Field.MaxLength = MaxLengths.value(Field.Name, 0);
        }
        // A list's items, each its words as shown (an item may pair a value with them).
        if (QString::fromUtf8(Raw.Type) == QLatin1String("Ch")) {
            const int Count = std::min(pdf_array_len(Ctx, Raw.Options), MAX_LISTED_FIELDS);
            for (int Index = 0; Index < Count; ++Index) {
                pdf_obj* Item = pdf_array_get(Ctx, Raw.Options, Index);
                Field.Options.append(QString::fromUtf8(
                    pdf_to_text_string(Ctx, pdf_is_array(Ctx, Item) ? pdf_array_get(Ctx, Item, 1) : Item)));
            }
        }
        Listed.append(Field);
    }
    QSet<QString> Figures;  // the text fields a widget of which takes a figure alone
    for (const RawWidget& Raw : RawWidgets) {
        if (takes_figure(Ctx, Raw)) {
            Figures.insert(QString::fromUtf8(Raw.Name));
        }
        PdfFormWidget Widget;
        Widget.Name = QString::fromUtf8(Raw.Name);
        fz_free(Ctx, Raw.Name);
        Widget.Kind = kind_of(QString::fromUtf8(Raw.Type), Raw.Flags);
        Widget.State = QString::fromUtf8(Raw.State);
        Widget.PageIndex = Raw.PageIndex;
        Widget.X0 = std::min(Raw.Rect.x0, Raw.Rect.x1);
        Widget.Y0 = std::min(Raw.Rect.y0, Raw.Rect.y1);
        Widget.X1 = std::max(Raw.Rect.x0, Raw.Rect.x1);
        Widget.Y1 = std::max(Raw.Rect.y0, Raw.Rect.y1);
        Listing.Widgets.append(Widget);
    }
    for (FormField& Field : Listed) {
        if (Field.Kind == QLatin1String("text") && Figures.contains(Field.Name)) {
            Field.Asks = QStringLiteral("figure");
        }
    }
    // A radio group's options are its buttons' states, in the order the page shows them.
    QList<PdfFormWidget> Buttons;
    for (const PdfFormWidget& Widget : std::as_const(Listing.Widgets)) {
        if (Widget.Kind == QLatin1String("choice") && !Widget.State.isEmpty()) {
            Buttons.append(Widget);
        }
    }
    std::stable_sort(Buttons.begin(), Buttons.end(), [](const PdfFormWidget& A, const PdfFormWidget& B) {
        constexpr double ROW_SLACK_PT = 2.0;
        if (A.PageIndex != B.PageIndex) {
            return A.PageIndex < B.PageIndex;
        }
        if (std::abs(A.Y1 - B.Y1) > ROW_SLACK_PT) {
            return A.Y1 > B.Y1;
        }
        return A.X0 < B.X0;
    });
    for (FormField& Field : Listed) {
        for (const PdfFormWidget& Button : std::as_const(Buttons)) {
            if (Button.Name == Field.Name && !Field.Options.contains(Button.State)) {
                Field.Options.append(Button.State);
            }
        }
    }
    return Listing;
}

}  // namespace

QList<FormField> read_pdf_form_fields(const QString& FilePath) {
    return list_pdf_form_fields(FilePath).Fields;
}

PdfFormListing list_pdf_form_fields(const QString& FilePath) {
    try {
        MuContext Mu;
        return read_fields(Mu.Ctx, QFile::encodeName(FilePath));
    } catch (const AppError&) {
        return {};
    }
}
