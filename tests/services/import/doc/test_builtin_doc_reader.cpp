/*
 * Checks that old Word, RTF and HTML files are read into the right items by the built-in readers,
 * and that the converter chain picks, rejects and reports its converters as it should. The
 * SofficeInputs tests share inputs that soffice makes once from source_items(), so what a reader
 * gives can be compared with what went in. The word-count tests put a stub converter in the chain
 * instead, and the time-out test runs a shell and looks its child up in /proc, which ties it to
 * Linux. The heading tests at the end write small DOCX files, have soffice save them in the old
 * format and compare the reading line by line.
 */
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include "services/import/doc/import_file_types.h"
#include "services/import/doc/import_text_readers.h"
#include "services/import/doc/plain_docx_writer.h"
#include "services/import/doc/word97_reader.h"
#include "tests/support/external_tool.h"
#include "tests/support/picture_bytes.h"
#include "tests/support/temp_home.h"
#include "tests/support/word_fixture.h"

namespace {

using Rows = QList<QStringList>;

// The accented letter and the long dashes lie outside ASCII, so a reader that takes the wrong
// encoding fails the comparison of texts.
const QString SUMMARY = QString::fromUtf16(
    u"Our caf\u00E9 project \u2014 run by volunteers \u2014 gives warm meals to sixty families every week.");
const QString CLOSING = QStringLiteral("We will report to the funder every quarter with receipts and photos.");

// The source document every converted input comes from.
ImportItems source_items() {
    // The items cover both heading levels, a table whose last cell is empty, and a page break
    // between the table and the next heading. The expected word counts are taken from this list
    // too, so a change here moves them along with the inputs.
    return {ImportItem::heading(1, "Project summary"),
            ImportItem::paragraph(SUMMARY),
            ImportItem::table(Rows{{"Item", "Cost"}, {"Tents", ""}}),
            ImportItem::page_break(),
            ImportItem::heading(2, "2.1 Budget notes"),
            ImportItem::paragraph(CLOSING)};
}

// A converter that writes a DOCX of Words words, or nothing, or runs into its time-out.
class CountingConverter : public DocConverter {
public:
    // Words chooses the behaviour: above 0 a copy with that many words, 0 no file at all, below 0
    // a run that goes past its time limit.
    explicit CountingConverter(qsizetype Words, QString Name = "Counting") : _words(Words), _name(std::move(Name)) {}
    QString name() const override { return _name; }
    bool is_high_fidelity() const override { return true; }
    bool is_available() const override { return true; }
    // Returns the output path even when nothing was written there, so it is left to the chain to
    // notice that the file is missing.
    QString convert(const QString& SourcePath, const QString& OutputDir) const override {
        const QString Output = QDir(OutputDir).filePath(QFileInfo(SourcePath).completeBaseName() + ".docx");
        if (_words < 0) {
            // The sleep far outlasts the limit of 1, so _run throws ConverterTimeout and convert()
            // ends here without writing anything.
            import_file_types::_run({"sleep", "30"}, 1);
        }
        if (_words > 0) {
            // Each repeat is one word: for 3 the text is "w w w" once the last space is trimmed.
            write_items_as_docx({ImportItem::paragraph(QStringLiteral("w ").repeated(_words).trimmed())}, Output);
        }
        return Output;
    }

private:
    qsizetype _words;
    QString _name;
};

// Gives its tests one set of soffice-made files. They are shared, so a test that needs a changed
// file works on a copy.
class SofficeInputs : public ::testing::Test {
protected:
    // Runs once for the whole suite, because starting soffice for every test would be slow.
    static void SetUpTestSuite() {
        _folder = new QTemporaryDir;
        const QString Docx = _folder->filePath("proposal.docx");
        write_items_as_docx(source_items(), Docx);
        for (const char* Format : {"doc", "rtf", "html"}) {
            QString Error;
            // A failed conversion is only recorded here. soffice_input() reports it in the tests
            // that ask for that format, so a missing RTF does not fail the tests that read the
            // .doc.
            const QString Made =
                soffice_convert(Docx, QString::fromUtf8(Format), _folder->filePath(Format), _folder->path(), &Error);
            _inputs[Format] = Made;
            _errors[Format] = Error;
        }
    }
    // Deleting the QTemporaryDir removes the folder with its files, so the paths in _inputs are
    // good only while the suite runs.
    static void TearDownTestSuite() { delete _folder; }

    // ADD_FAILURE does not stop the test and the path returned is then empty, so callers assert
    // that it is not empty before they read the file.
    QString soffice_input(const char* Format) {
        if (_inputs.value(Format).isEmpty()) {
            ADD_FAILURE() << "soffice gave no " << Format << ": " << _errors.value(Format).toStdString();
        }
        return _inputs.value(Format);
    }

    // A pointer, so that the folder is made in SetUpTestSuite and removed in TearDownTestSuite and
    // not at program start and exit.
    static QTemporaryDir* _folder;
    static inline QMap<QByteArray, QString> _inputs;
    static inline QMap<QByteArray, QString> _errors;
};
QTemporaryDir* SofficeInputs::_folder = nullptr;

// Item kinds and texts in order; the Word 97 reader has no page breaks from paragraph
// properties, so breaks are compared apart.
TEST_F(SofficeInputs, OldWordFilesAreReadIntoTheirItems) {
    const QString Doc = soffice_input("doc");
    ASSERT_FALSE(Doc.isEmpty());
    EXPECT_EQ(detect_file_kind(Doc), KIND_DOC);
    const ImportItems Items = read_word97_items(Doc);
    ImportItems Expected = source_items();
    // Page breaks are taken out of both lists, so the comparison holds whether or not the reader
    // gives one.
    Expected.removeAll(ImportItem::page_break());
    // Word's heading styles set their words in bold.
    for (ImportItem& Item : Expected) {
        // Sets the flag on every item: true for headings and false for the rest, so a paragraph
        // wrongly read as bold fails too.
        Item.IsBold = Item.Kind == ITEM_HEADING;
    }
    ImportItems Got = Items;
    Got.removeAll(ImportItem::page_break());
    EXPECT_EQ(Got, Expected);
    // The raw count of the .doc has to agree with the count of the source items, since the chain
    // measures a converter's copy against the raw count.
    EXPECT_EQ(raw_word_count(Doc), item_word_count(source_items()));
}

TEST_F(SofficeInputs, RtfAndHtmlSavedAsDocAreReadByKind) {
    for (const char* Format : {"rtf", "html"}) {
        const QString Made = soffice_input(Format);
        ASSERT_FALSE(Made.isEmpty());
        // Disguised as an old Word file, as donor portals hand them out.
        const QString Disguised = QFileInfo(Made).dir().filePath(QStringLiteral("disguised.doc"));
        // QFile::copy does not overwrite, so a copy left from an earlier run of this test would
        // make the next line fail.
        QFile::remove(Disguised);
        ASSERT_TRUE(QFile::copy(Made, Disguised));
        // The name ends in .doc for both formats, so the right kind can only come from the
        // content.
        EXPECT_EQ(detect_file_kind(Disguised), QString::fromUtf8(Format));
        EXPECT_EQ(raw_word_count(Disguised), item_word_count(source_items())) << Format;
        // A chain with the built-in reader alone keeps LibreOffice out, so the word count below is
        // that of the built-in reading.
        const DocConverterChain BuiltIn = {std::make_shared<BuiltInDocReader>()};
        const ConversionResult Result =
            convert_doc_to_docx(Disguised, &BuiltIn, QFileInfo(Made).dir().filePath(QStringLiteral("work")));
        // Counts the words in the DOCX that was written, which also covers the step from items to
        // file and not only the reading.
        EXPECT_EQ(docx_word_count(Result.DocxPath), item_word_count(source_items())) << Format;
    }
    QFile File(soffice_input("rtf"));
    ASSERT_TRUE(File.open(QIODevice::ReadOnly));
    const QByteArray Rtf = File.readAll();
    // LibreOffice follows each Unicode escape with a one-byte stand-in, which is left out; the
    // table is read as a table.
    EXPECT_EQ(import_text_readers::_rtf_paragraphs(Rtf),
              QStringList({"Project summary", SUMMARY, "2.1 Budget notes", CLOSING}));
    // The paragraph list above has no table cells in it, so the table is checked apart, with
    // everything else filtered out. Its empty last cell must still be there.
    ImportItems Tables = import_text_readers::_rtf_items(Rtf);
    Tables.removeIf([](const ImportItem& Item) { return Item.Kind != ITEM_TABLE; });
    EXPECT_EQ(Tables, ImportItems({ImportItem::table(Rows{{"Item", "Cost"}, {"Tents", ""}})}));
}

TEST_F(SofficeInputs, TheBuiltInReaderEndsTheChainWithItsNote) {
    TemporaryHome Home;
    QTemporaryDir Empty;
    // With PATH pointing to an empty folder no outside converter can be found, which leaves the
    // built-in reader.
    Home.set_env("PATH", Empty.path().toUtf8());
    // This still works without soffice on the PATH, because the inputs were made before the first
    // test of the suite.
    const QString Doc = soffice_input("doc");
    ASSERT_FALSE(Doc.isEmpty());
    // Passing nullptr for the chain lets convert_doc_to_docx use its own default one.
    const ConversionResult Result = convert_doc_to_docx(Doc, nullptr, Empty.filePath("work"));
    EXPECT_EQ(Result.ConverterName, "built-in reader");
    EXPECT_FALSE(Result.IsHighFidelity);
    EXPECT_EQ(Result.Notes, QStringList({"Converted from .doc with the built-in reader \u2014 check the layout."}));
    // The copy goes into a subfolder of the work folder named for the reader, and keeps the base
    // name of the source.
    EXPECT_EQ(Result.DocxPath, Empty.filePath("work/built-in/proposal.docx"));
}

// An RTF file read by the built-in reader is told as RTF, whatever its name.
TEST_F(SofficeInputs, TheBuiltInReadersNoteNamesRtf) {
    const QString Rtf = soffice_input("rtf");
    ASSERT_FALSE(Rtf.isEmpty());
    QTemporaryDir Work;
    const DocConverterChain BuiltIn = {std::make_shared<BuiltInDocReader>()};
    const ConversionResult Result = convert_doc_to_docx(Rtf, &BuiltIn, Work.path());
    EXPECT_EQ(Result.Notes, QStringList({"Converted from RTF with the built-in reader \u2014 check the layout."}));
}

TEST_F(SofficeInputs, LibreOfficeConvertsWithoutANote) {
    const QString Doc = soffice_input("doc");
    ASSERT_FALSE(Doc.isEmpty());
    QTemporaryDir Work;
    // This is the same default chain as in the built-in reader's test, but with soffice within
    // reach, so LibreOffice comes before the built-in reader.
    const ConversionResult Result = convert_doc_to_docx(Doc, nullptr, Work.path());
    EXPECT_EQ(Result.ConverterName, "LibreOffice");
    EXPECT_TRUE(Result.Notes.isEmpty());
}

// An outside converter's reading stands however many more words it reads than the built-in
// reading (which is the one to misread a file an outside converter reads whole), unless it is
// plainly broken: it lost more than a tenth of the built-in reading's words (or wrote none) or
// ran out of time.
TEST(WordCountGate, AConvertersReadingStandsUnlessPlainlyBroken) {
    QTemporaryDir Folder;
    const QString Source = Folder.filePath("thousand.doc");
    {
        QFile File(Source);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        // The space after \rtf1 only ends the control word. The text is "word " a thousand times,
        // so the limits below are round numbers.
        File.write("{\\rtf1 " + QByteArray("word ").repeated(1000) + "}");
    }
    // Every case below is measured against this count, so the test stops if it is off.
    ASSERT_EQ(raw_word_count(Source), 1000);
    struct Case {
        qsizetype Words;
        QString Failure;  // empty when accepted
    };
    // A tenth of 1000 is 100, so 900 words still pass and 899 do not. Above 1000 there is no
    // limit, hence 1101 and 3000 pass. The case with 1 word also checks the singular in the
    // message.
    for (const Case& Item : {Case{900, ""}, Case{1100, ""}, Case{1101, ""}, Case{3000, ""},
                             Case{899, "Counting: its copy holds 899 words where the built-in reader reads 1000"},
                             Case{1, "Counting: its copy holds 1 word where the built-in reader reads 1000"},
                             Case{0, "Counting: no output written"},
                             Case{-1, "Counting: the file is too slow for it (it took more than 60 seconds)"}}) {
        const DocConverterChain Chain = {std::make_shared<CountingConverter>(Item.Words)};
        // Each case gets its own work folder, as otherwise the case that writes nothing could find
        // the DOCX of an earlier case in its place.
        const QString Work = Folder.filePath(QStringLiteral("work%1").arg(Item.Words));
        if (Item.Failure.isEmpty()) {
            EXPECT_NO_THROW(convert_doc_to_docx(Source, &Chain, Work)) << Item.Words;
            continue;
        }
        try {
            convert_doc_to_docx(Source, &Chain, Work);
            // Reached only when no exception came, which means the chain accepted a broken copy.
            ADD_FAILURE() << Item.Words << " words were accepted";
        } catch (const ImportFileError& Error) {
            // The message gives each converter's failure in brackets, so the brackets are matched
            // too and the reason has to be complete.
            EXPECT_TRUE(Error.message().contains("(" + Item.Failure + ")")) << Error.message().toStdString();
        }
    }
    // After the failing converters the built-in reader still converts the source.
    const DocConverterChain Chain = {std::make_shared<CountingConverter>(899), std::make_shared<BuiltInDocReader>()};
    // The stub's 899 words fall below the limit of 900, so the chain moves on to the next
    // converter and the result carries that one's name.
    EXPECT_EQ(convert_doc_to_docx(Source, &Chain, Folder.filePath("last")).ConverterName, "built-in reader");
}

// Whether the process is gone (or only waits to be collected).
bool has_ended(qint64 Pid) {
    QFile Stat(QStringLiteral("/proc/%1/stat").arg(Pid));
    // The kernel removes the entry once the process has been collected, so a file that cannot be
    // opened counts as ended.
    if (!Stat.open(QIODevice::ReadOnly)) {
        return true;
    }
    const QByteArray Line = Stat.readAll();
    // The state letter follows the command name, which stands in brackets and may itself hold
    // spaces or brackets, so the search is for the last one. In "123 (sleep) Z 1" it is at 10, and
    // two further on, at 12, is the Z of a process that has ended but is not yet collected.
    return Line.mid(Line.lastIndexOf(')') + 2, 1) == "Z";
}

TEST(ConverterRun, ATimeOutEndsEveryProcessTheConverterStarted) {
    QTemporaryDir Folder;
    // Handed to the shell after its script, so the script sees it as $0. The script writes the id
    // of its background sleep there and then waits, which keeps the shell itself running until the
    // time-out.
    const QString PidFile = Folder.filePath("pid");
    // The shell starts a process of its own, as LibreOffice's launcher does.
    EXPECT_THROW(import_file_types::_run({"sh", "-c", "sleep 60 & echo $! > \"$0\"; wait", PidFile}, 1),
                 ConverterTimeout);
    QFile File(PidFile);
    ASSERT_TRUE(File.open(QIODevice::ReadOnly));
    const qint64 Pid = File.readAll().trimmed().toLongLong();
    // toLongLong gives 0 for an empty or unreadable number, so this stops the test before it looks
    // up a process that was never started.
    ASSERT_GT(Pid, 0);
    // A killed process may take a moment to disappear, so its state is polled for up to 10
    // seconds. That is well short of the 60 seconds the sleep would take, so it cannot pass by
    // ending on its own.
    QDeadlineTimer Deadline(10000);
    while (!has_ended(Pid) && !Deadline.hasExpired()) {
        QThread::msleep(20);
    }
    EXPECT_TRUE(has_ended(Pid));
}

}  // namespace

namespace {

// The headings and paragraphs the built-in reader gives for a Word file that LibreOffice
// saves as .doc, as "h2:Text" and "p:Text" lines.
QStringList built_in_reading(const QByteArray& Body, const QString& Format = QStringLiteral("doc")) {
    QTemporaryDir Folder;
    // MySection and MySubsection set no outline level of their own. They get it through basedOn
    // from Heading1 and Heading2, which is what the test of custom styles relies on.
    const QByteArray Styles =
        "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"
        "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/>"
        "<w:basedOn w:val=\"Normal\"/><w:pPr><w:outlineLvl w:val=\"0\"/></w:pPr><w:rPr><w:b/><w:sz w:val=\"32\"/>"
        "</w:rPr></w:style>"
        "<w:style w:type=\"paragraph\" w:styleId=\"Heading2\"><w:name w:val=\"heading 2\"/>"
        "<w:basedOn w:val=\"Normal\"/><w:pPr><w:outlineLvl w:val=\"1\"/></w:pPr><w:rPr><w:b/></w:rPr></w:style>"
        "<w:style w:type=\"paragraph\" w:customStyle=\"1\" w:styleId=\"MySection\"><w:name w:val=\"My Section\"/>"
        "<w:basedOn w:val=\"Heading1\"/><w:rPr><w:color w:val=\"1F4E79\"/></w:rPr></w:style>"
        "<w:style w:type=\"paragraph\" w:customStyle=\"1\" w:styleId=\"MySubsection\">"
        "<w:name w:val=\"My Subsection\"/><w:basedOn w:val=\"Heading2\"/></w:style>";
    const QString Docx = write_word_fixture({.Body = Body, .Styles = Styles}, Folder.filePath("source.docx"));
    QString Error;
    const QString Made = soffice_convert(Docx, Format, Folder.filePath("out"), Folder.path(), &Error);
    if (Made.isEmpty()) {
        // ASSERT macros need a function that returns void, so failures here are recorded with
        // ADD_FAILURE and an empty list is returned, which then fails the caller's comparison as
        // well.
        ADD_FAILURE() << "soffice gave no " << Format.toStdString() << ": " << Error.toStdString();
        return {};
    }
    QFile File(Made);
    if (!File.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << Made.toStdString();
        return {};
    }
    // The Word 97 reader takes a path and the RTF reader takes bytes. Any Format other than "doc"
    // is read as RTF.
    const ImportItems Items =
        Format == u"doc" ? read_word97_items(Made) : import_text_readers::_rtf_items(File.readAll());
    QStringList Lines;
    for (const ImportItem& Item : Items) {
        // Items of other kinds, such as tables and page breaks, give no line, so the expected
        // lists hold headings and paragraphs only.
        if (Item.Kind == ITEM_HEADING) {
            Lines << QStringLiteral("h%1:%2").arg(Item.Level).arg(Item.Text);
        } else if (Item.Kind == ITEM_PARAGRAPH) {
            Lines << QStringLiteral("p:") + Item.Text;
        }
    }
    return Lines;
}

// Heading1 has outline level 0, which built_in_reading() shows as "h1:".
QByteArray heading_one(const QByteArray& Text) {
    return word_paragraph(Text, "<w:pStyle w:val=\"Heading1\"/>");
}

}  // namespace

// A column break in the text leaves each heading mark on its own paragraph.
TEST(BuiltInDocHeadings, AColumnBreakLeavesEachHeadingOnItsParagraph) {
    // The first column break opens its paragraph and the second one closes its own, so a reader
    // that miscounts characters at either place would shift the heading marks after it. The
    // expected texts show no trace of the breaks.
    const QByteArray Body = heading_one("Background") + word_paragraph("Rains failed in two of the last three years.") +
                            "<w:p><w:r><w:br w:type=\"column\"/></w:r><w:r><w:t>The wells ran dry by March.</w:t>"
                            "</w:r></w:p>" +
                            heading_one("Approach") + word_paragraph("We will dig four new wells with the villages.") +
                            "<w:p><w:r><w:t>Each well serves forty homes.</w:t></w:r><w:r><w:br w:type=\"column\"/>"
                            "</w:r></w:p>" +
                            heading_one("Budget") + word_paragraph("The wells cost EUR 12,000 in all.");
    EXPECT_EQ(
        built_in_reading(Body),
        QStringList({"h1:Background", "p:Rains failed in two of the last three years.", "p:The wells ran dry by March.",
                     "h1:Approach", "p:We will dig four new wells with the villages.",
                     "p:Each well serves forty homes.", "h1:Budget", "p:The wells cost EUR 12,000 in all."}));
}

// A file without heading styles has its numbered lines guessed as headings; the lines of a
// typed Contents before them ("1. Background 2") stay the Contents' lines.
TEST(BuiltInDocHeadings, ATypedContentsGivesNoHeadings) {
    // Bold is set on the run and no style is named, so the reader has only the number and the look
    // of the line to go by.
    const auto bold = [](const QByteArray& Text) {
        return "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>" + Text + "</w:t></w:r></w:p>";
    };
    // The Contents lines carry the same numbers and titles as the real headings, but end in a page
    // number and are not bold.
    const QByteArray Body = word_paragraph("Contents") + word_paragraph("1. Background 2") +
                            word_paragraph("1.1 Context 2") + word_paragraph("2. Approach 3") + bold("1. Background") +
                            word_paragraph("Rains failed in two of the last three years and the wells ran dry.") +
                            bold("1.1 Context") +
                            word_paragraph("Forty villages share four wells that dry out before the rains.") +
                            bold("2. Approach") + word_paragraph("We will dig new wells with the village committees.");
    QStringList Headings = built_in_reading(Body);
    // Only the headings matter here, so the paragraph lines are dropped. A Contents line taken for
    // a heading would stay and show up as an extra entry.
    Headings.removeIf([](const QString& Line) { return !Line.startsWith(u'h'); });
    // The level follows the depth of the number: "1." gives h1 and "1.1" gives h2.
    EXPECT_EQ(Headings, QStringList({"h1:1. Background", "h2:1.1 Context", "h1:2. Approach"}));
}

// An organisation's own heading styles, based on Word's, are headings at their base's level
// in an old Word file too.
TEST(BuiltInDocHeadings, CustomStylesBasedOnHeadingsAreHeadings) {
    const QByteArray Body = word_paragraph("Background", "<w:pStyle w:val=\"MySection\"/>") +
                            word_paragraph("Rains failed in two of the last three years.") +
                            word_paragraph("Wells", "<w:pStyle w:val=\"MySubsection\"/>") +
                            word_paragraph("The wells ran dry by March.");
    EXPECT_EQ(built_in_reading(Body), QStringList({"h1:Background", "p:Rains failed in two of the last three years.",
                                                   "h2:Wells", "p:The wells ran dry by March."}));
}

// A section break (two columns from here) ends its paragraph: the heading after it keeps
// its mark, and the paragraph before it stays a paragraph.
TEST(BuiltInDocHeadings, ASectionBreakLeavesEachHeadingOnItsParagraph) {
    // In a Word file the properties of a section sit in its last paragraph, so the break falls
    // right after "The wells ran dry by March." and before the next heading.
    const QByteArray Body =
        heading_one("Background") + word_paragraph("Rains failed in two of the last three years.") +
        "<w:p><w:pPr><w:sectPr><w:type w:val=\"continuous\"/><w:cols w:num=\"2\" w:space=\"708\"/></w:sectPr></w:pPr>"
        "<w:r><w:t>The wells ran dry by March.</w:t></w:r></w:p>" +
        heading_one("Approach") + word_paragraph("We will dig four new wells with the villages.");
    EXPECT_EQ(built_in_reading(Body), QStringList({"h1:Background", "p:Rains failed in two of the last three years.",
                                                   "p:The wells ran dry by March.", "h1:Approach",
                                                   "p:We will dig four new wells with the villages."}));
}

// The built-in reading of an old Word file brings its PNG pictures and its text boxes' words,
// and names the drawn shapes it leaves out.
TEST(BuiltInDocHeadings, TheBuiltInReadingBringsPicturesAndTextBoxesAndNamesTheShapesItLeavesOut) {
    QTemporaryDir Folder;
    // A text box whose words lie inside a drawn shape and not in the body text, so the reader has
    // to fetch them from there.
    const QByteArray Box = "<w:r><w:pict><v:shape style=\"width:144pt;height:36pt\"><v:textbox><w:txbxContent>" +
                           word_paragraph("Key figure: 2100 people reached.") +
                           "</w:txbxContent></v:textbox></v:shape></w:pict></w:r>";
    // A filled rectangle without any text, the one object in the file that the built-in reader
    // cannot bring over.
    const QByteArray Line =
        "<w:r><w:pict><v:rect style=\"width:144pt;height:20pt\" fillcolor=\"#3366cc\"/></w:pict></w:r>";
    const QString Docx = write_word_fixture(
        {.Body = word_paragraph("Our wells reach forty villages.") + "<w:p>" + word_picture_run("rIdImg1", "914400") +
                 "</w:p><w:p>" + Box + "</w:p><w:p>" + Line + "</w:p>" + word_paragraph("The end."),
         .Media = {{"image1.png", png_bytes(40, 20)}}},
        Folder.filePath("wells.docx"));
    QString Error;
    const QString Doc = soffice_convert(Docx, "doc", Folder.filePath("out"), Folder.path(), &Error);
    ASSERT_FALSE(Doc.isEmpty()) << Error.toStdString();
    QStringList Kinds;
    for (const ImportItem& Item : read_word97_items(Doc)) {
        // A picture has no text to compare, so it is shown by its kind and extension, while every
        // other item is shown by its text.
        Kinds << (Item.Kind == ITEM_PICTURE ? Item.Kind + u':' + Item.Extension : Item.Text);
    }
    // The picture and the text box come at their places among the paragraphs, and the rectangle
    // leaves no item behind, not even an empty one.
    EXPECT_EQ(Kinds, QStringList({"Our wells reach forty villages.", "picture:png", "Key figure: 2100 people reached.",
                                  "The end."}));
    const DocConverterChain BuiltIn = {std::make_shared<BuiltInDocReader>()};
    const ConversionResult Result = convert_doc_to_docx(Doc, &BuiltIn, Folder.filePath("work"));
    // One shape is left out, so the note speaks of a single drawn object. It comes with the
    // conversion result, as read_word97_items gives only the items.
    EXPECT_TRUE(Result.Notes.contains(
        QStringLiteral("The built-in reader leaves out this .doc file's drawn object (it reads the text, the text "
                       "boxes and the PNG and JPEG pictures only, not other pictures or drawn shapes). Save the file "
                       "as .docx in Word or LibreOffice and import that copy to keep them.")))
        << Result.Notes.join(u'\n').toStdString();
}
