#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QRectF>
#include <QString>
#include <QStringList>

// Fillable PDF forms for tests, written with MuPDF, and their fields read back.

struct PdfFormFieldSpec {
    // The field's name; "parent.child" puts the child field under a parent field that
    // holds only the name "parent" (a field hierarchy as form designers make them).
    QString Name{};
    bool IsCheckBox = false;  // a text field otherwise
    QString Tooltip{};        // /TU; none when empty
    int MaxLength = 0;        // /MaxLen of a text field; none when 0
    int Page = 0;             // 0-based page of the field's widget
    QString Value{};          // a text field's /V, or a check box's state ("Yes" or "Off")
    // Where the widget stands, in points from the page's top-left corner; when empty, on
    // a row of its own down the page.
    QRectF Box{};
    bool IsMultiline = false;
    // A choice: "radio" (a group of radio buttons, one widget an option, each at its box of
    // OptionBoxes), "combo" (a drop-down) or "list" (a list box); a text field or check box
    // when empty. Options are the choice's states or items in order.
    QString Choice{};
    QStringList Options{};
    QList<QRectF> OptionBoxes{};
    QString FormatScript{};  // a text field's format script (/AA /F /JS); none when empty
};

// What the first page prints besides its widgets: its content stream, which may draw text
// in Helvetica (/F1) and Helvetica-Bold (/F2), and the document information's /Title (none
// when empty).
struct PdfFormPrint {
    QByteArray Contents{};
    QString MetadataTitle{};
};

// Writes a form of PageCount A4 pages with the fields; fails the test on error.
void write_pdf_form(const QString& Path, const QList<PdfFormFieldSpec>& Fields, int PageCount = 1,
                    const PdfFormPrint& Print = {});

// Rewrites the form at Path so that the /Parent chain above the widget of FieldName runs
// in a circle of Length objects: 1 makes the widget its own parent, 2 gives it a parent
// whose parent is the widget again. With KeepName false the widget loses its /T, so a
// climb that looks for the field's name never meets one; otherwise the loop starts one
// step above the named widget. Fails the test on error.
void loop_pdf_field_parents(const QString& Path, const QString& FieldName, int Length, bool KeepName = false);

// Rewrites the form at Path so that its page tree claims Count pages (/Count) whatever it
// holds. Fails the test on error.
void claim_pdf_page_count(const QString& Path, int Count);

// Rewrites the form at Path so that it also describes itself in Adobe's XFA (a template and
// its empty data), as a form made in Adobe's designer and saved as a static form does.
// Fails the test on error.
void give_pdf_form_xfa(const QString& Path);

struct PdfFormFieldReading {
    QString Value;  // /V as text (a name's text for a check box); empty when absent
    QString State;  // the widget's /AS (a radio group's: its chosen button's); empty when absent
    int MaxLength = 0;
};

struct PdfFormReading {
    QString Error;  // empty when the file was read
    bool NeedAppearances = false;
    bool HasXfa = false;                        // the form's /XFA entry
    QMap<QString, PdfFormFieldReading> Fields;  // by full name, read from the form's field tree
};

PdfFormReading read_pdf_form(const QString& Path);
