#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

// One-page PDF forms for tests as a donor's office makes them: labels and rules drawn in the
// page's contents in Helvetica, and, for a fillable form, widgets of text fields and check
// boxes placed beside or under the labels. Every measure is in points from the page's
// top-left corner (A4).

struct DrawnText {
    double X = 72.0;
    double Baseline = 0.0;
    QString Text{};  // Latin-1 only
    double Size = 11.0;
    bool IsBold = false;
};

// A line from (X1, Y) to (X2, Y), or, with a height, the box of that width and height whose
// top edge that line is.
struct DrawnRule {
    double X1 = 0.0;
    double X2 = 0.0;
    double Y = 0.0;
    double Height = 0.0;
};

struct DrawnField {
    QString Name{};
    QRectF Box{};
    bool IsCheckBox = false;
    QString Tooltip{};  // /TU; none when empty
    int MaxLength = 0;  // /MaxLen; none when 0
    bool IsMultiline = false;
    QString Choice{};  // "radio", "combo" or "list" (as PdfFormFieldSpec has it); none when empty
    QStringList Options{};
    QList<QRectF> OptionBoxes{};  // a radio group's buttons, one an option
    QString FormatScript{};       // a text field's format script; none when empty
};

struct DrawnForm {
    QList<DrawnText> Texts{};
    QList<DrawnRule> Rules{};
    QList<DrawnField> Fields{};
    QString MetadataTitle{};  // the document information's /Title; none when empty
};

// Writes the form as a one-page PDF at Path (with an empty interactive form when it has no
// fields); fails the test on error.
void write_drawn_form(const QString& Path, const DrawnForm& Form);
