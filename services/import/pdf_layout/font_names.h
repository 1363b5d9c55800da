#pragma once

// What a PDF says about the look of its text, turned into what the editor can use: font
// families with bold and italic flags, CSS fallback stacks and colour texts. Pure functions;
// safe on any thread.

#include <QString>
#include <QVariant>
#include <tuple>

extern const QString SERIF_FALLBACK;
extern const QString SANS_FALLBACK;

struct FontFamilyAndStyle {
    QString Family;
    bool IsBold = false;
    bool IsItalic = false;
    bool operator==(const FontFamilyAndStyle&) const = default;
};

// "/AAAAAI+TimesNewRomanPS-BoldMT" -> ("Times New Roman", bold, not italic). Empty for an
// empty name.
FontFamilyAndStyle font_family_and_style(const QString& BaseFont);

// What a font's descriptor says of its look: its Flags, ItalicAngle and FontWeight (0 when
// it gives none).
struct FontDescriptorStyle {
    int Flags = 0;
    double ItalicAngle = 0.0;
    double FontWeight = 0.0;
};

// Face with the descriptor's word added: italic when the descriptor flags it italic or
// slants it, bold when it forces bold or weighs 600 or more. A subset name or a writer's
// placeholder name ("F1", "T3_0") says nothing of the face's look; the descriptor does.
FontFamilyAndStyle with_descriptor_style(FontFamilyAndStyle Face, const FontDescriptorStyle& Descriptor);

// The family in single quotes followed by a serif or sans-serif fallback list; the fallback
// alone when it already names the family; empty for an empty family.
QString font_stack(const QString& Family);

namespace pdf_layout_reader {

// The colour of one colour operator's operands, read by their count alone: one grey, three
// RGB, four CMYK. Empty for black and for anything unreadable (an operand that is not a
// number, another count).
QString _color_from_operands(const QVariantList& Operands);

}  // namespace pdf_layout_reader
