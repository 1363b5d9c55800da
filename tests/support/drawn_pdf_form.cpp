#include "tests/support/drawn_pdf_form.h"

#include "tests/support/pdf_form_fixture.h"

namespace {

constexpr double PAGE_HEIGHT = 842.0;

// A text as a PDF string literal of Latin-1 bytes.
QByteArray literal(const QString& Text) {
    QByteArray Bytes = Text.toLatin1();
    Bytes.replace('\\', "\\\\").replace('(', "\\(").replace(')', "\\)");
    return '(' + Bytes + ')';
}

QByteArray number(double Value) {
    return QByteArray::number(Value, 'f', 2);
}

QByteArray page_contents(const DrawnForm& Form) {
    QByteArray Content;
    for (const DrawnText& Text : Form.Texts) {
        Content += "BT /" + QByteArray(Text.IsBold ? "F2 " : "F1 ") + number(Text.Size) + " Tf " + number(Text.X) +
                   ' ' + number(PAGE_HEIGHT - Text.Baseline) + " Td " + literal(Text.Text) + " Tj ET\n";
    }
    for (const DrawnRule& Rule : Form.Rules) {
        if (Rule.Height > 0.0) {
            Content += "0.6 w " + number(Rule.X1) + ' ' + number(PAGE_HEIGHT - Rule.Y - Rule.Height) + ' ' +
                       number(Rule.X2 - Rule.X1) + ' ' + number(Rule.Height) + " re S\n";
        } else {
            const QByteArray Y = number(PAGE_HEIGHT - Rule.Y);
            Content += "0.6 w " + number(Rule.X1) + ' ' + Y + " m " + number(Rule.X2) + ' ' + Y + " l S\n";
        }
    }
    return Content;
}

}  // namespace

void write_drawn_form(const QString& Path, const DrawnForm& Form) {
    QList<PdfFormFieldSpec> Fields;
    for (const DrawnField& Field : Form.Fields) {
        PdfFormFieldSpec Spec;
        Spec.Name = Field.Name;
        Spec.IsCheckBox = Field.IsCheckBox;
        Spec.Tooltip = Field.Tooltip;
        Spec.MaxLength = Field.MaxLength;
        Spec.Value = Field.IsCheckBox ? QStringLiteral("Off") : QString();
        Spec.Box = Field.Box;
        Spec.IsMultiline = Field.IsMultiline;
        Spec.Choice = Field.Choice;
        Spec.Options = Field.Options;
        Spec.OptionBoxes = Field.OptionBoxes;
        Spec.FormatScript = Field.FormatScript;
        Fields.append(Spec);
    }
    write_pdf_form(Path, Fields, 1, PdfFormPrint{page_contents(Form), Form.MetadataTitle});
}
