#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QTest>

#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/open_proposal.h"
#include "tests/screens/proposal_maker/import/import_screen_test.h"
#include "tests/support/external_tool.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/sections_panel_probe.h"

// Files from other programs imported through the Import command as a writer would: what
// lands in the editor and in the Sections panel, and what a file that cannot be read
// leaves behind (nothing).

namespace {

class ImportOutlineLandingTest : public ImportScreenTest {
protected:
    // The Markdown text converted by pandoc to OutName beside the case's files.
    QString pandoc_file(const QByteArray& Markdown, const QString& OutName) {
        const QString Source = _files.filePath(QStringLiteral("source.md"));
        write_test_file(Source, Markdown);
        const QString Out = _files.filePath(OutName);
        QString Error;
        run_tool(QStringLiteral("pandoc"), {Source, QStringLiteral("-o"), Out}, 60000, &Error);
        EXPECT_TRUE(Error.isEmpty()) << Error.toStdString();
        return Out;
    }

    // Imports Path into the screen (made when there is none) and waits for the landing.
    void import_file(const QString& Path) {
        if (!_screen) {
            make_screen();
        }
        _chosen = Path;
        ASSERT_TRUE(import_part().import_existing_proposal());
        ASSERT_TRUE(wait_for_read());
    }

    QString landed_text() const { return maker_editor(_screen.get())->document()->toPlainText(); }

    // "Name" or "Name · badge" for every row of the Sections panel, top to bottom; with
    // IsPresentOnly, the names of the rows whose box is ticked (the sections the panel finds
    // in the document).
    QStringList panel_rows(bool IsPresentOnly = false) const {
        QStringList Rows;
        const SectionsPanel* Panel = maker_sections_panel(_screen.get());
        for (int Row = 0; Panel && Row < SectionsPanelProbe::list_widget(*Panel)->count(); ++Row) {
            const SectionRowFace Face = SectionsPanelProbe::row_face(*Panel, Row);
            const QString Name = SectionsPanelProbe::row(*Panel, Row).Name;
            if (IsPresentOnly && Face.CheckboxText.isEmpty()) {
                continue;
            }
            const QString Badge = IsPresentOnly ? QString() : Face.BadgeText;
            Rows << (Badge.isEmpty() ? Name : Name + QStringLiteral(" \u00B7 ") + Badge);
        }
        return Rows;
    }
    QStringList present_rows() const { return panel_rows(true); }
};

}  // namespace

// An RTF file saved by LibreOffice from a Word file with bulleted and numbered lists, a
// table and a picture, and the same file with a byte-order mark before it, land with their
// headings and words and without a single control word.
TEST_F(ImportOutlineLandingTest, AnRtfWithListsLandsAsItsTextAndHeadings) {
    QImage Picture(40, 30, QImage::Format_RGB32);
    Picture.fill(Qt::darkCyan);
    ASSERT_TRUE(Picture.save(_files.filePath(QStringLiteral("well.png"))));
    const QString Docx = pandoc_file(
        "# Executive Summary\n\nThe trust keeps the wells of the valley working all year.\n\n"
        "- Open wells dry up by April\n- Girls miss school\n\n1. Drill two wells\n2. Train the committees\n\n"
        "![A well](" +
            _files.filePath(QStringLiteral("well.png")).toUtf8() +
            ")\n\n# Methodology\n\nEach committee meets twice a month.\n\n"
            "| Item | Cost |\n|------|------|\n| Pump | 400 |\n| Well | 9000 |\n\n"
            "* Test the water\n* Repair the pumps\n\n3. Report to the council\n4. Share the ledgers\n",
        QStringLiteral("lists.docx"));
    QString Error;
    const QString Rtf =
        soffice_convert(Docx, QStringLiteral("rtf"), _files.filePath(QStringLiteral("rtf")), _files.path(), &Error);
    ASSERT_FALSE(Rtf.isEmpty()) << Error.toStdString();
    const QString Marked = _files.filePath(QStringLiteral("marked.rtf"));
    write_test_file(Marked, QByteArrayLiteral("\xEF\xBB\xBF") + read_test_file(Rtf));
    for (const QString& Path : {Rtf, Marked}) {
        SCOPED_TRACE(Path.toStdString());
        close_maker_screen(_screen);
        import_file(Path);
        ASSERT_TRUE(_boxes.isEmpty()) << _boxes.first().Text.toStdString();
        const QString Text = landed_text();
        EXPECT_FALSE(Text.contains(u'\\')) << Text.left(600).toStdString();
        EXPECT_FALSE(Text.contains(QStringLiteral("listoverride"))) << Text.left(600).toStdString();
        EXPECT_FALSE(Text.contains(QStringLiteral("\u00EF\u00BB\u00BF"))) << Text.left(600).toStdString();
        const QStringList Present = present_rows();
        EXPECT_TRUE(Present.contains(QStringLiteral("Executive Summary")) &&
                    Present.contains(QStringLiteral("Methodology")))
            << panel_rows().join(u'|').toStdString();
    }
}

// A file with an .rtf name that cannot be read is refused with a message that names it;
// the proposal open in the editor and the store are as they were.
TEST_F(ImportOutlineLandingTest, AnRtfThatCannotBeReadIsRefusedByNameAndChangesNothing) {
    struct BadFile {
        const char* Name;
        QByteArray Bytes;
    };
    const QList<BadFile> Files = {
        {"notes.rtf", "Minutes of the committee meeting, typed as plain text.\n"},
        {"cut.rtf", "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times;}}{\\b Executive Summary\\par}The trust keeps the"},
        {"overclosed.rtf", "{\\rtf1\\ansi Executive Summary\\par The wells.}}}\\par More text.}"},
    };
    ProposalMakerScreen* Maker = open_stored_proposal(QStringLiteral("<h1>Budget</h1><p>Our own text</p>"));
    const Proposal Before = *ProposalMakerProbe::open(Maker).record();
    for (const BadFile& File : Files) {
        SCOPED_TRACE(File.Name);
        _boxes.clear();
        const QString Path = _files.filePath(QString::fromLatin1(File.Name));
        write_test_file(Path, File.Bytes);
        import_file(Path);
        ASSERT_EQ(_boxes.size(), 1);
        EXPECT_EQ(_boxes[0].Title, QStringLiteral("Import Proposal"));
        EXPECT_TRUE(_boxes[0].Text.startsWith(QStringLiteral("\u201C%1\u201D ").arg(File.Name)))
            << _boxes[0].Text.toStdString();
        EXPECT_TRUE(_boxes[0].IsImportEnabled);
        EXPECT_EQ(*ProposalMakerProbe::open(Maker).record(), Before);
        EXPECT_EQ(ProposalRepository().list_all().size(), 1);
        EXPECT_TRUE(ProposalRepository().list_versions(*Before.Id).isEmpty());
        EXPECT_TRUE(landed_text().contains(QStringLiteral("Our own text")));
    }
}

// A Word file's title, set in Word's Title style or as a bold first line above the first
// section, is the proposal's cover and never a row of the Sections panel.
TEST_F(ImportOutlineLandingTest, TheDocumentsTitleIsNoSectionOfThePanel) {
    const QByteArray Body =
        "# Executive Summary\n\nThe trust keeps the wells of the valley working all year, village by village.\n\n"
        "# Budget\n\nThe wells, the pumps and the training cost 54,600 pounds over two years.\n";
    const QList<std::pair<const char*, QByteArray>> Files = {
        {"styled.docx", "---\ntitle: Safe Water for the Kestrel Valley\n---\n\n" + Body},
        {"bold.docx", "**Safe Water for the Kestrel Valley**\n\n" + Body},
        {"full.docx",
         "---\ntitle: Safe Water for the Kestrel Valley\nsubtitle: A proposal to the Northern Springs "
         "Foundation\nauthor: Riverbend Water Trust\ndate: March 2026\n---\n\n" +
             Body},
        {"cover.docx", QByteArray()},
    };
    // A cover whose big bold title line comes before the sections, as this program saves it.
    Proposal Covered;
    Covered.Title = QStringLiteral("Safe Water for the Kestrel Valley");
    Covered.ContentHtml = QStringLiteral(
        "<p align=\"center\"><span style=\"font-size:30pt; font-weight:700;\">Safe Water for the Kestrel "
        "Valley</span></p><h1 style=\"page-break-before:always;\">Executive Summary</h1><p>The trust keeps the wells "
        "of the valley working all year, village by village.</p><h1>Budget</h1><p>The wells, the pumps and the "
        "training cost 54,600 pounds over two years.</p>");
    const QString CoverDocx = import_fixtures::write_docx(Covered, _files.filePath(QStringLiteral("cover.docx")));
    for (const auto& [Name, Markdown] : Files) {
        SCOPED_TRACE(Name);
        close_maker_screen(_screen);
        import_file(Markdown.isEmpty() ? CoverDocx : pandoc_file(Markdown, QString::fromLatin1(Name)));
        ASSERT_TRUE(_boxes.isEmpty()) << _boxes.first().Text.toStdString();
        const QStringList Rows = panel_rows();
        EXPECT_FALSE(Rows.join(u'|').contains(QStringLiteral("Kestrel"))) << Rows.join(u'|').toStdString();
        EXPECT_TRUE(present_rows().contains(QStringLiteral("Executive Summary"))) << Rows.join(u'|').toStdString();
        EXPECT_TRUE(present_rows().contains(QStringLiteral("Budget"))) << Rows.join(u'|').toStdString();
    }
}

// Sub-sections of the same names under different sections ("2.2 Approach", "3.2 Approach")
// are parts of their own sections: the panel never calls them a duplicate of a standard
// section.
TEST_F(ImportOutlineLandingTest, SubSectionsOfTheSameNameAreNoDuplicateSections) {
    QByteArray Markdown;
    const QList<std::pair<QByteArray, QByteArray>> Outline = {
        {"#", "1 Introduction"},   {"#", "2 Methodology"}, {"##", "2.1 Context"}, {"##", "2.2 Approach"},
        {"#", "3 Implementation"}, {"##", "3.1 Context"},  {"##", "3.2 Approach"}};
    int Number = 0;
    for (const auto& [Mark, Heading] : Outline) {
        Markdown += Mark + ' ' + Heading + "\n\nParagraph " + QByteArray::number(++Number) +
                    " tells how the trust repairs the wells of its villages and trains their committees.\n\n";
    }
    import_file(pandoc_file(Markdown, QStringLiteral("outline.docx")));
    ASSERT_TRUE(_boxes.isEmpty()) << _boxes.first().Text.toStdString();
    const QStringList Rows = panel_rows();
    EXPECT_FALSE(Rows.join(u'|').contains(DUPLICATE_BADGE_TEXT)) << Rows.join(u'|').toStdString();
    EXPECT_TRUE(present_rows().contains(QStringLiteral("Methodology"))) << Rows.join(u'|').toStdString();
}

// A refusal whose subject is the file names it; a message about something else, or one
// without a file, stays as written.
TEST(ImportFailureText, NamesTheFileWhereTheMessageSpeaksOfIt) {
    const QString Path = QStringLiteral("/tmp/in/notes.rtf");
    const QList<std::tuple<QString, QString, QString>> Cases = {
        {Path, QStringLiteral("That file is empty. Choose it again."),
         QStringLiteral("\u201Cnotes.rtf\u201D is empty. Choose it again.")},
        {Path, QStringLiteral("This file is damaged."), QStringLiteral("\u201Cnotes.rtf\u201D is damaged.")},
        {Path, QStringLiteral("That file could not be imported (x)."),
         QStringLiteral("\u201Cnotes.rtf\u201D could not be imported (x).")},
        {Path, QStringLiteral("That file type can't be imported."),
         QStringLiteral("That file type can't be imported.")},
        {Path, QStringLiteral("This PDF is password-protected."), QStringLiteral("This PDF is password-protected.")},
        {QString(), QStringLiteral("That file is empty."), QStringLiteral("That file is empty.")},
    };
    for (const auto& [FilePath, Message, Shown] : Cases) {
        EXPECT_EQ(import_failure_text(FilePath, Message), Shown) << Message.toStdString();
    }
}
