/*
 * Reads a Word body through the libxml2 tree without changing it. One function flattens the body
 * into its elements, one tells how a paragraph starts a new page, one lists content controls as
 * form fields, and one fills in a block's spacing. They share the recursive searches at the top
 * but no state, so they can be called in any order. The node pointers handed back point into the
 * caller's tree and are good only while that tree lives.
 */
#include "services/import/docx/proposal_import.h"

#include <libxml/tree.h>
#include <QSet>
#include <optional>

#include "services/import/base/proposal_import_patterns.h"
#include "services/import/docx/docx_reader.h"
#include "utils/numeric.h"
#include "utils/text_utils.h"

namespace {

// Compares the name without looking at the namespace, unlike is_w. The type test is needed because
// text and comment nodes carry a name in libxml2 too. Node must not be null.
bool has_local_name(const xmlNode* Node, const char* Name) {
    return Node->type == XML_ELEMENT_NODE && xmlStrcmp(Node->name, BAD_CAST Name) == 0;
}

using docx_reader::is_w;
using docx_reader::w_attribute;
using docx_reader::w_child;

// Every w: element named Name below Root, in document order (Root itself not included).
void collect_w(xmlNode* Root, const char* Name, QList<xmlNode*>& Found) {
    for (xmlNode* Child = Root->children; Child != nullptr; Child = Child->next) {
        if (Child->type != XML_ELEMENT_NODE) {
            continue;
        }
        if (is_w(Child, Name)) {
            Found.append(Child);
        }
        collect_w(Child, Name, Found);
    }
}

// Depth-first search that stops at the first hit. Without Type any element of that name counts;
// with it the w:type value has to be equal, so a plain w:br, which has no type, is not taken for a
// page break.
bool has_w_descendant(xmlNode* Root, const char* Name, const std::optional<QString>& Type = std::nullopt) {
    for (xmlNode* Child = Root->children; Child != nullptr; Child = Child->next) {
        if (Child->type != XML_ELEMENT_NODE) {
            continue;
        }
        if (is_w(Child, Name) && (!Type || w_attribute(Child, "type") == Type)) {
            return true;
        }
        if (has_w_descendant(Child, Name, Type)) {
            return true;
        }
    }
    return false;
}

// A spacing value that is not a number stops the spacing reader.
struct UnreadableSpacing {};

// Surrounding blanks are allowed, but an empty text is not a number and throws like any other
// unreadable one.
double spacing_number(const QString& Text) {
    bool IsNumber = false;
    const double Value = Text.trimmed().toDouble(&IsNumber);
    if (!IsNumber) {
        throw UnreadableSpacing{};
    }
    return Value;
}

}  // namespace

namespace proposal_import {

QList<std::pair<_xmlNode*, bool>> _docx_body_children(_xmlNode* Body) {
    QList<std::pair<_xmlNode*, bool>> Children;
    // The elements of a container, a content control's content entered at any depth (a
    // control inside a control holds the writer's words as much as the outer one).
    const auto add = [&Children](auto& Self, xmlNode* Parent, bool IsInControl) -> void {
        // The null test lets a missing body give an empty list instead of a crash.
        for (xmlNode* Child = Parent != nullptr ? Parent->children : nullptr; Child != nullptr; Child = Child->next) {
            if (Child->type != XML_ELEMENT_NODE) {
                continue;
            }
            if (!has_local_name(Child, "sdt")) {
                Children.append({Child, IsInControl});
                continue;
            }
            for (xmlNode* Part = Child->children; Part != nullptr; Part = Part->next) {
                if (has_local_name(Part, "sdtContent")) {
                    // The flag travels by value, so elements after the control keep the flag of
                    // their own level, while everything deeper inside it stays true.
                    Self(Self, Part, true);
                    break;
                }
            }
        }
    };
    add(add, Body, false);
    return Children;
}

std::pair<bool, bool> _docx_page_break_flags(_xmlNode* ParagraphElement) {
    bool IsExplicit = false;
    if (xmlNode* Before = w_child(w_child(ParagraphElement, "pPr"), "pageBreakBefore")) {
        // An on/off property: "0", "false" and "off" switch it off.
        IsExplicit = docx_reader::on_off(Before).value_or(true);
    }
    IsExplicit = IsExplicit || has_w_descendant(ParagraphElement, "br", QStringLiteral("page"));
    // The rendered mark is only Word's note of where a page ended in its last layout, so an
    // explicit break outranks it and the two flags are never both true.
    const bool IsRendered = !IsExplicit && has_w_descendant(ParagraphElement, "lastRenderedPageBreak");
    return {IsExplicit, IsRendered};
}

QList<FormField> _docx_content_controls(_xmlNode* Body) {
    QList<FormField> Fields;
    if (Body == nullptr) {
        return Fields;
    }
    QList<xmlNode*> Controls;
    // The search goes into controls as well, so an inner control gets its own field and its text
    // also appears in the outer one's: an outer "A" around an inner "B" gives "AB" and "B".
    collect_w(Body, "sdt", Controls);
    for (xmlNode* Control : Controls) {
        QString Tag;
        QString Alias;
        bool IsPlaceholder = false;
        if (xmlNode* Properties = w_child(Control, "sdtPr")) {
            Tag = docx_reader::w_child_value(Properties, "tag").value_or(QString());
            Alias = docx_reader::w_child_value(Properties, "alias").value_or(QString());
            // An on/off property: w:val "0" says the control holds the writer's words.
            IsPlaceholder = docx_reader::on_off(w_child(Properties, "showingPlcHdr")).value_or(false);
        }
        QString Text;
        if (xmlNode* Content = w_child(Control, "sdtContent")) {
            QList<xmlNode*> Texts;
            collect_w(Content, "t", Texts);
            for (xmlNode* Piece : Texts) {
                // Pieces are joined with nothing between them, because Word often splits one word
                // over several runs. Paragraph ends leave no trace either.
                Text += docx_reader::element_text(Piece);
            }
        }
        Text = trim_unicode(Text);
        FormField Field;
        // Name prefers the tag and Label the alias, each falling back on the other, so a control
        // with only the alias "Budget" gets "Budget" for both.
        Field.Name = Tag.isEmpty() ? Alias : Tag;
        Field.Label = Alias.isEmpty() ? Tag : Alias;
        Field.Value = IsPlaceholder ? QString() : Text;
        Field.Placeholder = IsPlaceholder ? Text : QString();
        Field.Source = QStringLiteral("docx");
        Fields.append(Field);
    }
    return Fields;
}

double _pt_from_style(const QString& Style) {
    const QRegularExpressionMatch Match = FONT_SIZE_PATTERN->match(Style);
    return Match.hasMatch() ? Match.captured(1).toDouble() : 0.0;
}

void _apply_docx_spacing(Block& Target, _xmlNode* Paragraph, const DocxDocument& Document) {
    // The w:spacing of the paragraph's own properties, then of each style of its chain.
    QList<xmlNode*> Sources = {w_child(w_child(Paragraph, "pPr"), "spacing")};
    for (xmlNode* Style : Document.style_chain(Document.paragraph_style(Paragraph))) {
        Sources.append(w_child(w_child(Style, "pPr"), "spacing"));
    }
    // Looks for each attribute separately, nearest source first. The paragraph may give "before"
    // while "after" still comes from a style further along the chain.
    const auto first = [&Sources](const char* Attribute) -> std::pair<xmlNode*, std::optional<QString>> {
        for (xmlNode* Spacing : Sources) {
            if (std::optional<QString> Value = w_attribute(Spacing, Attribute)) {
                return {Spacing, Value};
            }
        }
        return {nullptr, std::nullopt};
    };
    try {
        const auto [LineSource, Line] = first("line");
        if (Line) {
            const double Value = spacing_number(*Line);
            // The rule is read from the same element that gave the line value; a rule from another
            // level of the chain would put that number in the wrong unit.
            const QString Rule = w_attribute(LineSource, "lineRule").value_or(QStringLiteral("auto"));
            if (Rule != u"auto" && Rule != u"exact" && Rule != u"atLeast") {
                // Thrown before anything is written, so an unknown rule leaves the space before
                // and after untouched as well.
                throw UnreadableSpacing{};
            }
            if (Rule != u"auto") {
                // Exact and atLeast lines are in twentieths of a point and become a multiple of
                // the font size: 240 is 12 pt, which at 10 pt type gives 1.2. Target.Style must
                // therefore be filled in before this call; without a size in it LineHeight stays
                // as it was.
                const double Size = _pt_from_style(Target.Style);
                if (Value != 0.0 && Size != 0.0) {
                    Target.LineHeight = round_to_places(Value / 20.0 / Size, 2);
                }
            } else {
                // An auto line is in 240ths of a single line, so 360 gives 1.5.
                Target.LineHeight = round_to_places(Value / 240.0, 2);
            }
        }
        const std::optional<QString> Before = first("before").second;
        // Twentieths of a point again: 120 gives 6.0. An attribute found nowhere sets 0.0 rather
        // than keeping the old value.
        Target.SpaceBeforePt = Before ? round_to_places(spacing_number(*Before) / 20.0, 1) : 0.0;
        const std::optional<QString> After = first("after").second;
        Target.SpaceAfterPt = After ? round_to_places(spacing_number(*After) / 20.0, 1) : 0.0;
    } catch (const UnreadableSpacing&) {
        // What was written stays; the rest keeps its defaults.
    }
}

}  // namespace proposal_import
