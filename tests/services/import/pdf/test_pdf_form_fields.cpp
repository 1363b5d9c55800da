/*
 * Checks what is read from a PDF's fillable form: the fields with their names, labels, values,
 * kinds and lengths, and the widgets that place them on the page. Each test writes a small PDF
 * into a temporary folder and compares what the reader lists with the fields expected. Ordinary
 * forms come from a fixture that takes field descriptions; forms with odd or broken trees are
 * spelled out object by object, so that inheritance, loops and wrong types can be set exactly. The
 * last tests cover files that can't be read and password protection.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "services/import/pdf/pdf_form_fields.h"
#include "tests/support/pdf_fixtures.h"
#include "tests/support/pdf_form_fixture.h"

namespace {

// Options and Asks aren't set here and keep their defaults; the tests about them look at those
// members directly.
FormField field(const char* Name, const char* Label, const char* Value, int MaxLength, const char* Kind) {
    return FormField{.Name = QString::fromUtf8(Name),
                     .Label = QString::fromUtf8(Label),
                     .Value = QString::fromUtf8(Value),
                     .Placeholder = QString(),
                     .MaxLength = MaxLength,
                     .Kind = QString::fromUtf8(Kind),
                     .Source = QStringLiteral("pdf")};
}

// The file closes when File goes out of scope on return, so the bytes are on disk before a caller
// hands the path to the reader.
QString written(const QTemporaryDir& Folder, const char* Name, const QByteArray& Bytes) {
    const QString Path = Folder.filePath(QString::fromUtf8(Name));
    QFile File(Path);
    EXPECT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(Bytes);
    return Path;
}

// A one-page PDF whose form lists FieldRefs under /AcroForm /Fields; Objects are numbered
// from 4.
QByteArray form_pdf(const QByteArray& FieldRefs, const QList<QByteArray>& Objects,
                    const QByteArray& PageEntries = "/MediaBox [0 0 595 842]") {
    // Catalog, page tree and page take numbers 1 to 3. A reference in FieldRefs must match its
    // place in Objects: the first is "4 0 R", the second "5 0 R".
    return hand_written_pdf(
        QList<QByteArray>{"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [" + FieldRefs + "] >> >>",
                          "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                          "<< /Type /Page /Parent 2 0 R " + PageEntries + " >>"} +
        Objects);
}

}  // namespace

// A field without a tooltip is labelled with its name, and one without a length reports 0. A check
// box's value keeps the slash of a PDF name, so "Off" comes back as "/Off" and is not an empty
// value.
TEST(PdfFormFields, ADesignersFormIsListedInTreeOrderByFullName) {
    QTemporaryDir Folder;
    const QString Path = Folder.filePath(QStringLiteral("form.pdf"));
    write_pdf_form(Path, {
                             {.Name = "OrgName", .Tooltip = "Organisation name", .MaxLength = 80},
                             {.Name = "Budget", .Value = "1200"},
                             {.Name = "section.summary", .Tooltip = "Summary of the project", .MaxLength = 500},
                             {.Name = "Agree", .IsCheckBox = true, .Value = "Yes"},
                             {.Name = "Decline", .IsCheckBox = true, .Value = "Off"},
                         });
    EXPECT_EQ(read_pdf_form_fields(Path), (QList<FormField>{
                                              field("OrgName", "Organisation name", "", 80, "text"),
                                              field("Budget", "Budget", "1200", 0, "text"),
                                              field("section.summary", "Summary of the project", "", 500, "text"),
                                              field("Agree", "Agree", "/Yes", 0, "checkbox"),
                                              field("Decline", "Decline", "/Off", 0, "checkbox"),
                                          }));
}

// Type, value and length pass down from parent to child, and a parent with named children isn't
// listed itself: Group appears only as Group.member, with the shared value and the length 30.
// Notes is listed because its one child, object 10, has no name and is merely its widget.
TEST(PdfFormFields, KindsValuesAndLengthsFollowTheFieldTree) {
    QTemporaryDir Folder;
    // Some objects are wrong on purpose: Limit has text for a length, Odd has an unknown type,
    // Loop is its own child and Circle its own parent. The last two check that a walk down or up
    // the tree comes to an end.
    const QString Path = written(Folder, "kinds.pdf",
                                 form_pdf("4 0 R 5 0 R 6 0 R 7 0 R 8 0 R 9 0 R 11 0 R 13 0 R 14 0 R 15 0 R 16 0 R",
                                          {
                                              "<< /T (Unset) /FT /Btn >>",
                                              "<< /T (Region) /FT /Ch /V (North) /TU () >>",
                                              "<< /T (Signed) /FT /Sig >>",
                                              "<< /T (Notes) /FT /Tx /MaxLen 120 /Kids [10 0 R] >>",
                                              "<< /T (Limit) /FT /Tx /MaxLen (abc) >>",
                                              "<< /T (Odd) /FT /Foo /V 42 >>",
                                              "<< /Type /Annot /Subtype /Widget /Parent 7 0 R /Rect [0 0 10 10] >>",
                                              "<< /T (Group) /FT /Tx /MaxLen 30 /V (shared) /Kids [12 0 R] >>",
                                              "<< /T (member) /Parent 11 0 R /TU (Member of the group) >>",
                                              "<< /T (Loop) /Kids [13 0 R] >>",
                                              "<< /T (Circle) /FT /Tx /Parent 14 0 R >>",
                                              // a group of radio buttons, and a push button
                                              "<< /T (Size) /FT /Btn /Ff 32768 /V /Small >>",
                                              "<< /T (Send) /FT /Btn /Ff 65536 >>",
                                          }));
    // Limit falls back to 0 and Odd to the kind text, with its number 42 as a string; Loop and
    // Circle aren't listed. The flags split the button type: 32768 marks a radio group, which is a
    // choice, 65536 a push button, and neither means a check box. Region's empty tooltip gives way
    // to its name.
    EXPECT_EQ(read_pdf_form_fields(Path), (QList<FormField>{
                                              field("Unset", "Unset", "", 0, "checkbox"),
                                              field("Region", "Region", "North", 0, "choice"),
                                              field("Signed", "Signed", "", 0, "signature"),
                                              field("Notes", "Notes", "", 120, "text"),
                                              field("Limit", "Limit", "", 0, "text"),
                                              field("Odd", "Odd", "42", 0, "text"),
                                              field("Group.member", "Member of the group", "shared", 30, "text"),
                                              field("Size", "Size", "/Small", 0, "choice"),
                                              field("Send", "Send", "", 0, "button"),
                                          }));
}

// A choice lists its options as the page offers them: a list's items by the words they show
// (an item may pair an export value with them), a radio group's buttons by their states in
// page order, whatever order its kids are written in.
TEST(PdfFormFields, AChoiceListsItsOptionsInThePagesOrder) {
    QTemporaryDir Folder;
    // The second item pairs the export value "s" with the shown word "South", and the shown word
    // must be the one listed.
    const QString Lists = written(
        Folder, "lists.pdf", form_pdf("4 0 R", {"<< /T (Region) /FT /Ch /Ff 131072 /Opt [(North) [(s) (South)]] >>"}));
    ASSERT_EQ(read_pdf_form_fields(Lists).size(), 1);
    EXPECT_EQ(read_pdf_form_fields(Lists).first().Options, (QStringList{"North", "South"}));

    const QString Radio = Folder.filePath(QStringLiteral("radio.pdf"));
    // The boxes are given in another order than the page shows: NGO and Company share the upper
    // line at 100, with NGO further left, and Government is below at 130. Read by line and then
    // from the left, that gives NGO, Company, Government.
    write_pdf_form(Radio,
                   {{.Name = "Type",
                     .Choice = "radio",
                     .Options = {"Government", "Company", "NGO"},
                     .OptionBoxes = {QRectF(72, 130, 12, 12), QRectF(300, 100, 12, 12), QRectF(72, 100, 12, 12)}}});
    const PdfFormListing Listing = list_pdf_form_fields(Radio);
    ASSERT_EQ(Listing.Fields.size(), 1);
    EXPECT_EQ(Listing.Fields.first().Kind, "choice");
    EXPECT_EQ(Listing.Fields.first().Options, (QStringList{"NGO", "Company", "Government"}));
    ASSERT_EQ(Listing.Widgets.size(), 3);
    // The widgets, unlike the options, keep the order in which the buttons were written, and each
    // carries the state of its own button.
    EXPECT_EQ(Listing.Widgets.first().State, "Government");
}

// A widget stands where the page's lines are read: on a page cut to its crop box, from the
// shown page's corner.
TEST(PdfFormFields, AWidgetIsPlacedOnThePageAsShown) {
    // The crop box starts at (108, 72), and that corner is taken off both ends of the rectangle:
    // 200 - 108 = 92 and 600 - 72 = 528. Y still grows upwards from the bottom of the shown page.
    // Without the shift, a widget would be matched with the wrong lines of text.
    QTemporaryDir Folder;
    const QString Path = written(
        Folder, "cropped.pdf",
        form_pdf("4 0 R", {"<< /T (Name) /FT /Tx /Type /Annot /Subtype /Widget /P 3 0 R /Rect [200 600 300 620] >>"},
                 "/MediaBox [0 0 612 792] /CropBox [108 72 504 720] /Annots [4 0 R]"));
    const PdfFormListing Listing = list_pdf_form_fields(Path);
    ASSERT_EQ(Listing.Widgets.size(), 1);
    const PdfFormWidget& Widget = Listing.Widgets.first();
    EXPECT_NEAR(Widget.X0, 92.0, 0.01);
    EXPECT_NEAR(Widget.Y0, 528.0, 0.01);
    EXPECT_NEAR(Widget.X1, 192.0, 0.01);
    EXPECT_NEAR(Widget.Y1, 548.0, 0.01);
}

// A text field takes a figure alone when its format says it holds a number, a percentage or
// a date, or when one line of it is too narrow for words; another script, a wide line or a
// box of many lines says nothing of the kind.
TEST(PdfFormFields, AFieldThatTakesAFigureAloneSaysSo) {
    QTemporaryDir Folder;
    const QString Path = Folder.filePath(QStringLiteral("form.pdf"));
    // Amount, Start and Share are 250 wide, so their scripts alone decide. Staff has no script and
    // counts because of its width of 50. Notes is just as narrow but takes several lines, and
    // Greeting's script only changes the case of letters, so neither asks for a figure.
    write_pdf_form(
        Path,
        {
            {.Name = "Amount",
             .Box = QRectF(200, 100, 250, 16),
             .FormatScript = "AFNumber_Format(2, 0, 0, 0, \"EUR \", true);"},
            {.Name = "Start", .Box = QRectF(200, 130, 250, 16), .FormatScript = "AFDate_FormatEx(\"dd/mm/yyyy\");"},
            {.Name = "Share", .Box = QRectF(200, 160, 250, 16), .FormatScript = "AFPercent_Format(1, 0);"},
            {.Name = "Staff", .Box = QRectF(200, 190, 50, 16)},
            {.Name = "Title", .Box = QRectF(200, 220, 250, 16)},
            {.Name = "Notes", .Box = QRectF(200, 250, 50, 60), .IsMultiline = true},
            {.Name = "Greeting",
             .Box = QRectF(200, 320, 250, 16),
             .FormatScript = "event.value = event.value.toUpperCase();"},
        });
    // Name and answer are joined into one string, so a failure shows which field went wrong;
    // nothing after the "=" means the field makes no such demand.
    QStringList Asks;
    for (const FormField& Field : read_pdf_form_fields(Path)) {
        Asks << Field.Name + QLatin1Char('=') + Field.Asks;
    }
    EXPECT_EQ(Asks, (QStringList{"Amount=figure", "Start=figure", "Share=figure", "Staff=figure",
                                 "Title=", "Notes=", "Greeting="}));
}

// A length of 0 counts as none given. Both entries are called Story, so the first takes the 250 of
// the second; each is still listed as a field of its own.
TEST(PdfFormFields, ALengthOnlyInTheFormsTopLevelEntryIsUsed) {
    QTemporaryDir Folder;
    // The widget's entry is the listed field; its /MaxLen 0 leaves the top-level length.
    const QString Path = written(Folder, "fallback.pdf",
                                 form_pdf("4 0 R 5 0 R", {
                                                             "<< /T (Story) /FT /Tx /MaxLen 0 >>",
                                                             "<< /T (Story) /FT /Tx /MaxLen 250 /Kids [] >>",
                                                         }));
    const QList<FormField> Fields = read_pdf_form_fields(Path);
    ASSERT_EQ(Fields.size(), 2);
    EXPECT_EQ(Fields[0].MaxLength, 250);
    EXPECT_EQ(Fields[1].MaxLength, 250);
}

// Four ways to have nothing to list: bytes that aren't a PDF, a PDF without a form, one that needs
// the password "user" to open, and a path with no file. The reader answers all of them with an
// empty list, so a caller can't tell from it which one happened.
TEST(PdfFormFields, FilesWithoutAReadableFormGiveNoFields) {
    QTemporaryDir Folder;
    const QStringList Paths = {
        written(Folder, "not.pdf", "This is no PDF at all."),
        written(Folder, "plain.pdf", one_page_pdf("<< >>", "")),
        written(Folder, "locked.pdf", encrypted_pdf(one_page_pdf("<< >>", ""), "user", "owner")),
        Folder.filePath(QStringLiteral("missing.pdf")),
    };
    for (const QString& Path : Paths) {
        EXPECT_TRUE(read_pdf_form_fields(Path).isEmpty()) << Path.toStdString();
    }
}

// The user password is empty and only the owner password is set, so the file opens without asking.
// Encryption alone must therefore not make the reader give up, as it does on the locked file
// above.
TEST(PdfFormFields, AFormOpenedWithTheEmptyPasswordIsListed) {
    QTemporaryDir Folder;
    const QString Form = Folder.filePath(QStringLiteral("form.pdf"));
    write_pdf_form(Form, {{.Name = "OrgName", .Tooltip = "Organisation name"}});
    QFile Source(Form);
    ASSERT_TRUE(Source.open(QIODevice::ReadOnly));
    // The finished form is read back and encrypted as a whole, so its field goes through the same
    // writer as in the unprotected tests and only the protection differs.
    const QString Path = written(Folder, "protected.pdf", encrypted_pdf(Source.readAll(), "", "owner"));
    EXPECT_EQ(read_pdf_form_fields(Path), QList<FormField>{field("OrgName", "Organisation name", "", 0, "text")});
}
