/*
 * Checks how a donor's form is kept at import and read back for export. The copy tests write small
 * files under the test home, store them with save_source_copy, and then look the returned name up
 * through a plan, so storing must come before each lookup that should succeed. The editor test
 * needs no files: it feeds HTML with named anchors to editor_answers and compares the labels,
 * paragraphs and tables found per section. The remaining tests cover label normalisation and the
 * note about the form's original format.
 */
#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include "services/donor_export/donor_template_exporter.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_home.h"

namespace {

class DonorTemplateExport : public TempHomeTest {};

// Builds the plan JSON by plain substitution, without escaping, so a quote or backslash in either
// argument would break it. Both values go to one arg() call, so a "%2" inside SourceCopy would not
// be replaced.
QString template_plan(const QString& SourceCopy, const QString& Kind = QStringLiteral("template")) {
    return QStringLiteral(R"({"source_copy": "%1", "kind": "%2", "items": []})").arg(SourceCopy, Kind);
}

}  // namespace

TEST_F(DonorTemplateExport, CopyNamesDependOnBytesAndSuffix) {
    // All four inputs hold the same bytes, so only the suffix can separate their copies. ".DOCX"
    // and ".docx" share one, which leaves three stored files: .docx, .doc and one without a
    // suffix.
    write_test_file(home() + "/in/Call Form.DOCX", "same bytes");
    write_test_file(home() + "/in/form.docx", "same bytes");
    write_test_file(home() + "/in/form.doc", "same bytes");
    write_test_file(home() + "/in/noext", "same bytes");
    const QString First = save_source_copy(home() + "/in/Call Form.DOCX");
    // The name is the first 16 hex digits of the content's SHA-1 plus the lower-cased suffix;
    // nothing of "Call Form" survives in it.
    EXPECT_EQ(First,
              QString::fromLatin1(QCryptographicHash::hash("same bytes", QCryptographicHash::Sha1).toHex().left(16)) +
                  ".docx");
    EXPECT_FALSE(First.contains('/'));
    EXPECT_EQ(save_source_copy(home() + "/in/form.docx"), First);
    EXPECT_EQ(save_source_copy(home() + "/in/form.doc"), First.left(16) + ".doc");
    EXPECT_EQ(save_source_copy(home() + "/in/noext"), First.left(16));
    EXPECT_EQ(read_test_file(QDir(sources_dir()).filePath(First)), "same bytes");
    // A missing source gives an empty name, while a write that fails partway throws, as the next
    // test expects.
    EXPECT_EQ(save_source_copy(home() + "/in/missing.docx"), "");
    EXPECT_EQ(QDir(sources_dir()).entryList(QDir::Files).size(), 3);  // no temporary file left
    EXPECT_EQ(sources_dir(), QDir(temp_home().data_dir()).filePath("imported_sources"));
}

TEST_F(DonorTemplateExport, CopyCutShortNeverTakesTheFinalName) {
    // 64 KiB is sixteen times the 4096-byte limit below, so the copy has to fail after it has
    // begun. The source itself is written before the limit applies.
    const QByteArray Bytes(64 * 1024, 'd');
    write_test_file(home() + "/in/big.docx", Bytes);
    {
        const FileSizeLimit Full(4096);
        // Without a working limit the copy would succeed and the expected throw would say nothing
        // about a short write.
        ASSERT_TRUE(Full.applied());
        EXPECT_ANY_THROW(save_source_copy(home() + "/in/big.docx"));
    }
    // nothing under any name: no partial copy that a later import would take as whole
    EXPECT_EQ(QDir(sources_dir()).entryList(QDir::Files), QStringList());
    // The same copy is tried again once the limit's scope has ended: the failed attempt must not
    // stand in the way of a complete one.
    const QString Name = save_source_copy(home() + "/in/big.docx");
    EXPECT_EQ(read_test_file(QDir(sources_dir()).filePath(Name)), Bytes);
}

TEST_F(DonorTemplateExport, SourceCopyNeedsTemplatePlanAndBareName) {
    write_test_file(home() + "/in/a.docx", "donor");
    const QString Name = save_source_copy(home() + "/in/a.docx");
    // This file really exists one level above the copies folder, so "../secret.docx" is refused
    // for its form and not because nothing is there.
    write_test_file(temp_home().data_dir() + "/secret.docx", "not a copy");
    // The first three cases use the same stored name and differ only in kind, so the kind alone
    // decides them. The last two are no JSON object at all and must give no path instead of an
    // error.
    const struct {
        QString PlanJson;
        bool Found;
    } Cases[] = {
        {template_plan(Name), true},
        {template_plan(Name, "proposal"), false},
        {template_plan(Name, "outline"), false},
        {template_plan("gone.docx"), false},
        {template_plan(""), false},
        {template_plan("../secret.docx"), false},
        {template_plan(".."), false},
        {"", false},
        {"not json", false},
    };
    for (const auto& Case : Cases) {
        Proposal Item;
        Item.ImportPlanJson = Case.PlanJson;
        const auto Path = donor_template_exporter::_source_copy(Item);
        EXPECT_EQ(Path.has_value(), Case.Found) << Case.PlanJson.toStdString();
        if (Path) {
            EXPECT_EQ(*Path, QDir(sources_dir()).filePath(Name));
        }
    }
}

TEST_F(DonorTemplateExport, EditorAnswersBySection) {
    Proposal Item;
    // A tm-sec- anchor opens a section and a tm-slot- anchor marks where its answer starts. Text
    // before the first section belongs to none. In s1, "Name: value" lines above the slot become
    // labels, and lines below it become paragraphs even when they contain a colon.
    Item.ContentHtml =
        QStringLiteral(
            "<p>Cover: ignored</p>"
            "<h1><a name=\"tm-sec-s1\">Organisation</a></h1>"
            "<p>Name of the Organisation: Asha Trust</p><p>Time: 10:30</p><p>Budget:</p>"
            "<p>%1: too long</p><p>no colon here</p><p>Time: 11:00</p>"
            "<table><tr><td>A</td><td>B</td></tr><tr><td>1</td><td><p>2</p><p>second</p></td></tr>"
            "<tr><td>x</td><td>y</td></tr></table>"
            "<p><a name=\"tm-slot-s1--1\">\u200B</a></p><p>First answer.</p><p> </p><p><img "
            "src=\"map.png\"></p><p>Label: after slot</p>"
            "<h1><a name=\"tm-sec-s2\">Plan</a></h1><p><a name=\"tm-slot-s2--1\">\u200BTyped after.</a></p>"
            "<table><tr><td>only</td></tr></table>"
            "<h1><a name=\"tm-sec-s3\">Empty</a></h1><table><tr><td><a name=\"tm-toc-s1\">Organisation</a></td>"
            "<td>\u200B</td></tr></table>")
            .arg(QString(61, 'x'));
    const auto Answers = editor_answers(Item);
    // An assertion, since the indexing below would run past the end of a shorter list.
    ASSERT_EQ(Answers.size(), 3);
    EXPECT_EQ(Answers[0].first, "s1");
    const SectionAnswers& First = Answers[0].second;
    // A picture is no line of words: the donor's own stays in the file, and the read-back
    // looks for no text of it.
    EXPECT_EQ(First.Paragraphs, QStringList({"First answer.", "Label: after slot"}));
    // Keys are normalised, and the split is at the first colon, so "Time: 11:00" keeps its whole
    // value. The second Time replaces 10:30 but stays in the first one's place. Budget is kept
    // with an empty value, while the 61-character label is dropped.
    const QList<std::pair<QString, QString>> Labels = {
        {"name of the organisation", "Asha Trust"}, {"time", "11:00"}, {"budget", ""}};
    EXPECT_EQ(First.Labels, Labels);
    ASSERT_EQ(First.Tables.size(), 1);
    // A cell's every paragraph is read, a line each; a table above the answer stands before it.
    EXPECT_EQ(First.Tables[0], (QList<QStringList>{{"A", "B"}, {"1", "2\nsecond"}, {"x", "y"}}));
    // -1 marks a table that stands above the slot.
    EXPECT_EQ(First.TablesAt, QList<qsizetype>({-1}));
    EXPECT_EQ(Answers[1].second.Paragraphs, QStringList({"Typed after."}));
    EXPECT_EQ(Answers[1].second.Tables, (QList<QList<QStringList>>{{{"only"}}}));
    // Here the table follows one answer paragraph, hence 1. That paragraph sits inside the slot
    // anchor itself, and its zero-width space is not part of the answer.
    EXPECT_EQ(Answers[1].second.TablesAt, QList<qsizetype>({1}));
    // The Contents the program built holds no answer.
    EXPECT_EQ(Answers[2].second, SectionAnswers{});
    EXPECT_TRUE(editor_answers(Proposal{}).isEmpty());
}

TEST(DonorTemplateNorm, Norm) {
    EXPECT_EQ(donor_template_exporter::_norm("Name of the Organisation:"), "name of the organisation");
    // Accents and case fold away in every script, so a label matches its own heading.
    EXPECT_EQ(donor_template_exporter::_norm("T\u00E9l\u00E9phone"), "telephone");
    // A hyphen turns into a space, whereas the trailing colon above leaves none behind.
    EXPECT_EQ(donor_template_exporter::_norm("E-mail"), "e mail");
    EXPECT_EQ(donor_template_exporter::_norm("STRASSE \u00C9T\u00C9"), donor_template_exporter::_norm("strasse été"));
    // The nonspacing marks U+0902 and U+094D are dropped like accents, but the vowel sign U+093E
    // is a spacing mark and stays.
    EXPECT_EQ(donor_template_exporter::_norm("\u0938\u0902\u0938\u094D\u0925\u093E \u0915\u093E \u0928\u093E\u092E:"),
              "\u0938\u0938\u0925\u093E \u0915\u093E \u0928\u093E\u092E");
    // If such a script were reduced to nothing, all its labels would compare equal.
    EXPECT_NE(donor_template_exporter::_norm("\u0938\u0902\u0938\u094D\u0925\u093E"), "");
    EXPECT_EQ(donor_template_exporter::_norm(""), "");
}

// Any kind of import finds its kept copy by a bare name; a name that reaches out of the
// copies folder counts as no copy.
TEST_F(DonorTemplateExport, KeptCopyOfAnyKindNeedsBareName) {
    write_test_file(home() + "/in/a.pdf", "source");
    const QString Name = save_source_copy(home() + "/in/a.pdf");
    // Both the "../" case and the absolute path point at this existing file, so only the check on
    // the name can turn them down.
    write_test_file(temp_home().data_dir() + "/outside.pdf", "not a copy");
    const struct {
        QString Stored;
        bool IsFound;
    } Cases[] = {
        {Name, true},
        {"", false},
        {"gone.pdf", false},
        {"../outside.pdf", false},
        {temp_home().data_dir() + "/outside.pdf", false},
        {"..\\\\outside.pdf", false},
        {".", false},
    };
    for (const auto& Case : Cases) {
        ImportPlan Plan;
        // _source_copy refuses this kind; kept_source_copy must find the copy all the same.
        Plan.Kind = QStringLiteral("proposal");
        // For the empty case the key is left out altogether, which covers a plan that never
        // recorded a copy.
        if (!Case.Stored.isEmpty()) {
            Plan.Extra.append({QStringLiteral("source_copy"), JsonValue(Case.Stored)});
        }
        const std::optional<QString> Path = kept_source_copy(Plan);
        EXPECT_EQ(Path.has_value(), Case.IsFound) << Case.Stored.toStdString();
        if (Path) {
            EXPECT_EQ(*Path, QDir(sources_dir()).filePath(Name));
        }
    }
}

// A donor's form sent in another format is filled as the Word document the import read it
// as: the export says so, and says nothing for a form that was a Word document already.
TEST(DonorFormFormatNote, NamesTheFormatTheDonorSent) {
    // The suffix is quoted in lower case, so "form.RTF" is reported as .rtf. A PDF gets no note,
    // and neither does a plan with an empty file name.
    const std::vector<std::pair<QString, QString>> Cases = {
        {QStringLiteral("Formulaire.doc"),
         QStringLiteral("The donor's form came as a .doc file; it is written as a Word document (.docx).")},
        {QStringLiteral("form.RTF"),
         QStringLiteral("The donor's form came as a .rtf file; it is written as a Word document (.docx).")},
        {QStringLiteral("Call form.dotx"),
         QStringLiteral("The donor's form came as a .dotx file; it is written as a Word document (.docx).")},
        {QStringLiteral("form.docm"),
         QStringLiteral("The donor's form came as a .docm file; it is written as a Word document (.docx).")},
        {QStringLiteral("form.docx"), QString()},
        {QStringLiteral("form.pdf"), QString()},
        {QString(), QString()},
    };
    for (const auto& [File, Note] : Cases) {
        Proposal Item;
        // The note depends on the plan's "file" entry alone; no such file exists on disk, so this
        // test needs no temporary home.
        Item.ImportPlanJson = QStringLiteral(R"({"file": "%1", "kind": "template", "items": []})").arg(File);
        EXPECT_EQ(donor_form_format_note(Item).toStdString(), Note.toStdString()) << File.toStdString();
    }
    // A proposal without any plan JSON must also give an empty note.
    Proposal Unplanned;
    EXPECT_TRUE(donor_form_format_note(Unplanned).isEmpty());
}
