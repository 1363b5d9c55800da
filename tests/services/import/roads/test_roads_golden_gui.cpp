// Proposals of ordinary shapes, each written once (source.fodt) and saved by LibreOffice as
// DOCX, DOC, RTF and PDF, read on every road an import can take: the Word reader, the old
// Word file through LibreOffice and through the program's own reader (converters off the
// PATH), RTF both ways, and the PDF reader. Every road must give the headings of
// expected.txt once each, in order and at their depth, in the outline and in the landed
// document, under the expected running header and footer (tests/data/golden/README.md).

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include "models/proposal.h"
#include "services/document/proposal_sections.h"
#include "services/document/slot_anchors.h"
#include "services/exporters/docx_exporter.h"
#include "services/exporters/pdf_exporter.h"
#include "services/import/base/imported_text.h"
#include "services/import/build/import_profile_sections.h"
#include "services/import/intake/import_pipeline.h"
#include "services/import/intake/import_word_check.h"
#include "services/import/intake/proposal_importer_factory.h"
#include "services/import/outline/import_outline.h"
#include "services/import/outline/import_outline_internal.h"
#include "tests/services/import/roads/road_sources.h"
#include "tests/support/external_tool.h"
#include "tests/support/golden_blocks.h"
#include "tests/support/profile_fixture.h"
#include "tests/support/temp_home.h"

namespace {

const QString FOLDER = QStringLiteral(TALLOWMERE_TEST_DATA_DIR "/golden/roads/");

struct RoadCase {
    std::string Case;
    Road Way;
};
void PrintTo(const RoadCase& Each, std::ostream* Out) {
    *Out << Each.Case << " by " << Each.Way.Name;
}

std::vector<RoadCase> road_cases() {
    std::vector<RoadCase> Cases;
    for (const std::string& Case : golden_cases(FOLDER)) {
        for (const Road& Way : ROADS) {
            Cases.push_back({Case, Way});
        }
        for (const Road& Way : MADE_PDF_ROADS) {
            Cases.push_back({Case, Way});
        }
    }
    return Cases;
}

OrgOutline our_org() {
    static const NGOProfile Profile = [] {
        NGOProfile Record;
        Record.NGOName = QStringLiteral("Asha Trust");
        Record.Mission = QStringLiteral("Clean water for every village.");
        Record.TeamMembers = {team_member(QStringLiteral("Meera Rao"), QStringLiteral("Director"))};
        return Record;
    }();
    return build_org_outline(OrgContext{&Profile});
}

// "Heading @level" for every outline node with a heading, in walk order.
QStringList outline_lines(const SourceOutline& Outline) {
    QStringList Lines;
    for (const OutlineNode& Node : walk(Outline.Sections)) {
        if (!Node.Heading.isEmpty()) {
            Lines << QStringLiteral("%1 @%2").arg(Node.Heading).arg(Node.Level);
        }
    }
    return Lines;
}

// "Heading @level" for every section heading of the landed document (a heading with its
// section anchor), and every empty heading or heading of no section: the cover's lines, a
// title among them, are no headings of the page's outline.
QStringList landed_lines(const QString& Html) {
    QTextDocument Document;
    Document.setHtml(Html);
    QStringList Lines;
    for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next()) {
        const int Level = Block.blockFormat().headingLevel();
        const QString Text = Block.text().remove(QChar(0x200B)).trimmed();
        bool IsSection = false;
        for (auto Fragment = Block.begin(); !Fragment.atEnd(); ++Fragment) {
            for (const QString& Name : Fragment.fragment().charFormat().anchorNames()) {
                IsSection = IsSection || Name.startsWith(SECTION_ANCHOR_PREFIX);
            }
        }
        if (Level > 0 && Text.isEmpty()) {
            Lines << QStringLiteral("(empty heading) @%1").arg(Level);
        } else if (Level > 0 && IsSection) {
            Lines << QStringLiteral("%1 @%2").arg(Text).arg(Level);
        } else if (Level > 0) {
            Lines << QStringLiteral("(heading of no section) %1 @%2").arg(Text).arg(Level);
        }
    }
    return Lines;
}

// "list: kind depth first words" for every list item, "table:" before each table and
// "row: cell | cell" for each of its rows, in the import's order.
QStringList list_and_table_lines(const QList<proposal_import::Block>& Blocks) {
    QStringList Lines;
    for (const proposal_import::Block& Item : Blocks) {
        if (Item.Kind == u"bullet" || Item.Kind == u"number") {
            Lines << QStringLiteral("list: %1 %2 %3")
                         .arg(Item.Kind)
                         .arg(std::max(Item.ListLevel, 1))
                         .arg(Item.PlainText.section(u' ', 0, 3));
        } else if (Item.Kind == u"table") {
            Lines << QStringLiteral("table:");
            for (const QStringList& Row : Item.Rows) {
                QStringList Cells;
                for (const QString& Cell : Row) {
                    Cells << import_outline_detail::_cell_text(Cell);
                }
                Lines << QStringLiteral("row: ") + Cells.join(QStringLiteral(" | "));
            }
        }
    }
    return Lines;
}

// "landed table:" before each table of the landed page and "landed row: cell | cell" for
// each of its rows: what the new proposal keeps of the source's tables.
QStringList landed_table_lines(const QString& Html) {
    QTextDocument Document;
    Document.setHtml(Html);
    QStringList Lines;
    QList<const QTextTable*> Seen;
    for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next()) {
        const QTextTable* Table = QTextCursor(Block).currentTable();
        if (Table == nullptr || Seen.contains(Table)) {
            continue;
        }
        Seen.append(Table);
        Lines << QStringLiteral("landed table:");
        for (int Row = 0; Row < Table->rows(); ++Row) {
            QStringList Cells;
            for (int Column = 0; Column < Table->columns(); ++Column) {
                const QTextTableCell Cell = Table->cellAt(Row, Column);
                const bool IsCovered = Cell.row() != Row || Cell.column() != Column;
                QString Text;
                for (QTextBlock Inside = Cell.firstCursorPosition().block();
                     !IsCovered && Inside.isValid() && Inside.position() <= Cell.lastCursorPosition().position();
                     Inside = Inside.next()) {
                    Text += (Text.isEmpty() ? QString() : QStringLiteral(" ")) + Inside.text();
                }
                Cells << Text.remove(QChar(0x200B)).simplified();
            }
            Lines << QStringLiteral("landed row: ") + Cells.join(QStringLiteral(" | "));
        }
    }
    return Lines;
}

class RoadsGolden : public ::testing::TestWithParam<RoadCase> {};

}  // namespace

TEST_P(RoadsGolden, LandsTheSourcesOutline) {
    // The roads with converters run LibreOffice's soffice from the PATH.
    const RoadCase& Param = GetParam();
    const QString Case = FOLDER + QString::fromStdString(Param.Case);
    QFile ExpectedFile(Case + QStringLiteral("/expected.txt"));
    ASSERT_TRUE(ExpectedFile.open(QIODevice::ReadOnly)) << ExpectedFile.fileName().toStdString();
    // expected.txt: "header: ...", "footer: ...", then one "Heading @level" a line, then the
    // list items and tables ("list: ...", "table:", "row: ..."), and optionally the tables of
    // the landed page ("landed table:", "landed row: ...") and paragraphs it must hold as
    // written ("landed text: ...").
    QStringList Expected = QString::fromUtf8(ExpectedFile.readAll()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GE(Expected.size(), 2);
    QStringList ExpectedLists;
    QStringList ExpectedLandedTables;
    for (qsizetype Index = Expected.size() - 1; Index >= 2; --Index) {
        if (Expected.at(Index).startsWith(u"list: ") || Expected.at(Index).startsWith(u"table:") ||
            Expected.at(Index).startsWith(u"row: ")) {
            ExpectedLists.prepend(Expected.takeAt(Index));
        } else if (Expected.at(Index).startsWith(u"landed ")) {
            ExpectedLandedTables.prepend(Expected.takeAt(Index));
        }
    }
    const QString Header = Expected.takeFirst();
    const QString Footer = Expected.takeFirst();
    // "numbers: automatic": the headings are numbered by the writer, which the PDF prints and
    // the Word files keep as numbering; they are compared without their numbers.
    const bool IsAutomaticallyNumbered = !Expected.isEmpty() && Expected.first() == u"numbers: automatic";
    if (IsAutomaticallyNumbered) {
        Expected.removeFirst();
    }
    // "kind: outline" or "kind: template": the file is landed as an outline or as a donor's
    // template, not as a proposal; "note: ..." lines stand among the import's notes or in a
    // section's row of the report.
    QString Kind = KIND_PROPOSAL;
    if (!Expected.isEmpty() && Expected.first().startsWith(u"kind: ")) {
        Kind = Expected.takeFirst().mid(6) == u"outline" ? KIND_OUTLINE : KIND_TEMPLATE;
    }
    QStringList ExpectedNotes;
    while (!Expected.isEmpty() && Expected.first().startsWith(u"note: ")) {
        ExpectedNotes << Expected.takeFirst().mid(6);
    }
    const auto compared = [IsAutomaticallyNumbered](QStringList Lines) {
        static const QRegularExpression NUMBER(QStringLiteral(R"(^\d+(?:\.\d+)*\.?\s*)"));
        if (IsAutomaticallyNumbered) {
            for (QString& Line : Lines) {
                Line.remove(NUMBER);
            }
        }
        return Lines.join(u'\n').toStdString();
    };

    TemporaryHome Home;
    QTemporaryDir NoTools;
    if (!Param.Way.HasConverters) {
        Home.set_env("PATH", NoTools.path().toUtf8());
    }
    QTemporaryDir Made;
    const QString Source = road_sources(FOLDER, {QString::fromStdString(Param.Case)}, Param.Way, Made.path()).first();
    ASSERT_TRUE(QFile::exists(Source)) << Source.toStdString();
    ImportAnalysis Analysis = analyse_import(Source);
    // With LibreOffice on the PATH its faithful reading is taken, never passed over for the
    // built-in one.
    EXPECT_EQ(Analysis.Imported.ConverterName == u"built-in reader", !Param.Way.HasConverters)
        << Analysis.Imported.ConverterName.toStdString();
    EXPECT_EQ((QStringLiteral("header: ") + Analysis.Imported.HeaderText).toStdString(), Header.toStdString());
    EXPECT_EQ((QStringLiteral("footer: ") + Analysis.Imported.FooterText).toStdString(), Footer.toStdString());
    EXPECT_EQ(compared(outline_lines(Analysis.Outline)), Expected.join(u'\n').toStdString()) << "outline";
    EXPECT_EQ(list_and_table_lines(Analysis.Imported.Blocks).join(u'\n').toStdString(),
              ExpectedLists.join(u'\n').toStdString())
        << "lists and tables";

    const PreparedImport Prepared = prepare_import(Analysis, Kind, our_org(), std::nullopt, std::nullopt, std::nullopt,
                                                   QStringLiteral("The Writer's Own Title"));
    // A note stands among the import's notes or in a section's row of the report.
    QStringList Notes = Prepared.Plan.Notes;
    for (const PlanItem& Item : Prepared.Plan.Items) {
        Notes << Item.Notes;
    }
    for (const QString& Note : std::as_const(ExpectedNotes)) {
        EXPECT_TRUE(Notes.contains(Note)) << Note.toStdString() << "\n" << Notes.join(u'\n').toStdString();
    }
    const QStringList Landed = landed_lines(Prepared.Build.Html);
    EXPECT_EQ(compared(Landed), Expected.join(u'\n').toStdString()) << "landed";
    // The import's own check of its words names no loss where the file has a plain reading,
    // on every kind's road: a loss coming back fails here, named or not.
    std::optional<QStringList> Plain = plain_file_paragraphs(Source);
    if (is_outside_conversion(Analysis.Imported.ConverterName)) {
        Plain = plain_file_paragraphs(Analysis.Imported.ReadablePath);
    }
    if (Plain) {
        QTextDocument Page;
        Page.setHtml(Prepared.Build.Html);
        ImportPlan Checked = Prepared.Plan;
        note_import_word_shortfall(Checked, *Plain, Page.toPlainText(),
                                   {Analysis.Imported.HeaderText, Analysis.Imported.FooterText});
        EXPECT_EQ(Checked.Notes.size(), Prepared.Plan.Notes.size()) << Checked.Notes.last().toStdString();
    }
    // "landed text: ..." lines stand on the landed page as they are, each a paragraph of its own.
    QStringList LandedTexts;
    {
        QTextDocument Document;
        Document.setHtml(Prepared.Build.Html);
        for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next()) {
            LandedTexts << Block.text().remove(QChar(0x200B)).trimmed();
        }
    }
    for (const QString& Line : std::as_const(ExpectedLandedTables)) {
        if (Line.startsWith(u"landed text: ")) {
            EXPECT_TRUE(LandedTexts.contains(Line.mid(13))) << Line.toStdString() << "\n"
                                                            << LandedTexts.join(u'\n').toStdString();
        }
    }
    ExpectedLandedTables.removeIf([](const QString& Line) { return Line.startsWith(u"landed text: "); });
    if (!ExpectedLandedTables.isEmpty()) {
        EXPECT_EQ(landed_table_lines(Prepared.Build.Html).join(u'\n').toStdString(),
                  ExpectedLandedTables.join(u'\n').toStdString())
            << "landed tables";
    }
    if (IsAutomaticallyNumbered) {
        // The writer's numbers are the headings' own: a sub-section lands as "2.2 Approach",
        // never as a bare "Approach" that the Sections panel would take for Methodology.
        static const QRegularExpression NUMBERED(QStringLiteral(R"(^\d+(?:\.\d+)*\.?\s*\S)"));
        for (const QString& Line : Landed) {
            EXPECT_TRUE(NUMBERED.match(Line).hasMatch()) << Line.toStdString();
        }
        QTextDocument Document;
        Document.setHtml(Prepared.Build.Html);
        for (const SectionStatus& Row : detect_sections(Document)) {
            EXPECT_LE(Row.DuplicateCount, 1) << Row.Name.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, RoadsGolden, ::testing::ValuesIn(road_cases()),
                         [](const ::testing::TestParamInfo<RoadCase>& Info) {
                             return Info.param.Case + "_" + Info.param.Way.Name;
                         });

// The program's own DOCX and PDF of a proposal with a cover, read back: the page total in
// the footer follows the pages, whether the writer kept it as a field to its last-page mark
// (the DOCX) or printed the figure (the PDF).
TEST(OwnExportsReadBack, ThePageTotalRunsOn) {
    QTemporaryDir Folder;
    Proposal Record;
    Record.Title = QStringLiteral("Safe Water for the Kestrel Valley");
    Record.FooterText = QStringLiteral("Asha Trust \u00b7 Page {page} of {pages}");
    QString Html = QStringLiteral("<html><body><p align=\"center\">Safe Water for the Kestrel Valley</p>");
    for (const QString& Name : {QStringLiteral("Executive Summary"), QStringLiteral("Problem Statement"),
                                QStringLiteral("Methodology"), QStringLiteral("Budget")}) {
        Html += QStringLiteral("<h1 style=\"page-break-before:always;\">%1</h1>").arg(Name);
        for (const QString& Village : {QStringLiteral("Harlow Cross"), QStringLiteral("Upper Fenwick"),
                                       QStringLiteral("Ashgrove"), QStringLiteral("Millbrook")}) {
            Html += QStringLiteral(
                        "<p>The trust wrote down, in the committee's own words, what the committee of "
                        "%1 agreed in March about the %2.</p>")
                        .arg(Village, Name.toLower());
        }
    }
    Record.ContentHtml = Html + QStringLiteral("</body></html>");
    const QString Docx = Folder.filePath(QStringLiteral("own.docx"));
    DocxExporter().export_proposal(Record, Docx);
    const QString Pdf = Folder.filePath(QStringLiteral("own.pdf"));
    PdfExporter().export_proposal(Record, Pdf);
    for (const QString& Path : {Docx, Pdf}) {
        SCOPED_TRACE(Path.toStdString());
        const ImportedProposal Imported = import_proposal_document(Path);
        EXPECT_TRUE(Imported.FooterText.endsWith(QStringLiteral("Page {page} of {pages}")))
            << Imported.FooterText.toStdString();
    }
}

// A proposal whose sentences cite their sources in footnotes, read on every road: each note
// lands as a note at the end of the section that cites it.
TEST(FootnotesReadBack, EachNoteEndsItsSection) {
    // The .doc and .rtf go through LibreOffice's soffice from the PATH, then through the
    // program's own readers with no converter on the PATH.
    const QString Case = FOLDER + QStringLiteral("footnotes/source.");
    for (const Road& Way : ROADS) {
        SCOPED_TRACE(Way.Name);
        TemporaryHome Home;
        QTemporaryDir NoTools;
        if (!Way.HasConverters) {
            Home.set_env("PATH", NoTools.path().toUtf8());
        }
        const ImportedProposal Imported = import_proposal_document(Case + QLatin1String(Way.Extension));
        QStringList Texts;
        for (const proposal_import::Block& Item : Imported.Blocks) {
            Texts << Item.PlainText;
        }
        const qsizetype Budget = Texts.indexOf(QStringLiteral("Budget"));
        ASSERT_GT(Budget, 0) << Texts.join(u'|').toStdString();
        EXPECT_EQ(Texts.at(Budget - 1), QStringLiteral("Note 1: District water survey, March 2025, table 4."))
            << Texts.join(u'|').toStdString();
        EXPECT_EQ(Texts.last(), QStringLiteral("Note 2: Quotes from two licensed contractors, February 2026."))
            << Texts.join(u'|').toStdString();
    }
}

// A proposal's objectives numbered with their activities bulleted under each (and steps
// lettered under an activity), then a bulleted list with numbered points under it, read
// from Word files: every item keeps its kind and depth, in the import and on the page.
TEST(NestedListsReadBack, EachItemKeepsItsKindAndDepth) {
    // The .doc and .rtf go through LibreOffice's soffice from the PATH, then through the
    // program's own readers with no converter on the PATH.
    const QStringList Expected = {
        QStringLiteral("number 1 Restore safe drinking water"), QStringLiteral("bullet 2 Repair the 14 broken"),
        QStringLiteral("bullet 2 Drill two new boreholes"),     QStringLiteral("number 1 Train a water committee"),
        QStringLiteral("bullet 2 Hold four training days"),     QStringLiteral("number 3 Greasing and changing the"),
        QStringLiteral("number 3 Keeping the spare parts"),     QStringLiteral("bullet 2 Open a repair fund"),
        QStringLiteral("number 1 Cut the time girls"),          QStringLiteral("bullet 1 Pumps working at the"),
        QStringLiteral("number 2 Counted by the committee."),   QStringLiteral("number 2 Checked by the district"),
        QStringLiteral("bullet 1 Minutes a day spent"),
    };
    const auto kind_of = [](const QTextList* List) {
        return List->format().style() == QTextListFormat::ListDisc ||
                       List->format().style() == QTextListFormat::ListCircle ||
                       List->format().style() == QTextListFormat::ListSquare
                   ? QStringLiteral("bullet")
                   : QStringLiteral("number");
    };
    // "kind depth first words" for every list item of a page, the depth being the list's indent.
    const auto page_items = [&kind_of](const QString& Html, bool WithText) {
        QTextDocument Document;
        Document.setHtml(Html);
        QStringList Lines;
        for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next()) {
            if (Block.textList() != nullptr) {
                const QString Words = Block.text().remove(QChar(0x200B)).section(u' ', 0, 3);
                Lines << QStringLiteral("%1 %2%3")
                             .arg(kind_of(Block.textList()))
                             .arg(Block.textList()->format().indent())
                             .arg(WithText ? u' ' + Words : QString());
            }
        }
        return Lines;
    };
    // On the landed page every item stays, at its kind and depth, until its draft replaces it.
    QStringList WithoutText;
    for (const QString& Line : Expected) {
        WithoutText << Line.section(u' ', 0, 1);
    }
    const QString Case = FOLDER + QStringLiteral("nested_lists/source.");
    for (const Road& Way : {ROADS[0], ROADS[1], ROADS[2], ROADS[3], ROADS[4]}) {
        SCOPED_TRACE(Way.Name);
        TemporaryHome Home;
        QTemporaryDir NoTools;
        if (!Way.HasConverters) {
            Home.set_env("PATH", NoTools.path().toUtf8());
        }
        ImportAnalysis Analysis = analyse_import(Case + QLatin1String(Way.Extension));
        QStringList Items;
        for (const proposal_import::Block& Item : Analysis.Imported.Blocks) {
            if (Item.Kind == u"bullet" || Item.Kind == u"number") {
                Items << QStringLiteral("%1 %2 %3")
                             .arg(Item.Kind)
                             .arg(Item.ListLevel)
                             .arg(Item.PlainText.section(u' ', 0, 3));
            }
        }
        EXPECT_EQ(Items.join(u'\n').toStdString(), Expected.join(u'\n').toStdString()) << "blocks";
        EXPECT_EQ(page_items(Analysis.Imported.ContentHtml, true).join(u'\n').toStdString(),
                  Expected.join(u'\n').toStdString())
            << "import's page";
        const PreparedImport Prepared = prepare_import(Analysis, KIND_PROPOSAL, our_org());
        EXPECT_EQ(page_items(Prepared.Build.Html, false).join(u'\n').toStdString(),
                  WithoutText.join(u'\n').toStdString())
            << "landed";
        // The three objectives count on past the activities between them.
        QTextDocument Landed;
        Landed.setHtml(Prepared.Build.Html);
        QStringList Objectives;
        for (QTextBlock Block = Landed.begin(); Block.isValid(); Block = Block.next()) {
            const QTextList* List = Block.textList();
            if (List != nullptr && List->format().indent() == 1 && kind_of(List) == u"number") {
                Objectives << List->itemText(Block);
            }
        }
        EXPECT_EQ(Objectives, (QStringList{"1.", "2.", "3."}));
    }
}

// Another organisation's proposal whose running lines carry its names: on every road each
// name leaves the header and the footer the new proposal is given whole or not at all,
// never in part, and the rest of them stays. The name without the article the body writes
// it with ("The Kestrel Valley Water Trust") goes; so does one whose possessive the body
// writes ("Sahel Women's Cooperative"); a word of a longer name ("Lango" of "Lango Reading
// Trust", "Health Outreach" of "Community Health Outreach") stays with its name.
struct RunningLinesCase {
    const char* Case;
    const char* Header;
    const char* Footer;
};

constexpr RunningLinesCase RUNNING_LINES_CASES[] = {
    {"header_org_name", "Page {page} of {pages}", "Registered charity 1187342"},
    {"running_line_names", "Registered NGO 04512 \u00b7 Round 4 application",
     "Lango Reading Trust \u00b7 Community Health Outreach - Proposal \u00b7 Page {page} of {pages}"},
};

class RunningLinesWithoutTheSourcesName : public ::testing::TestWithParam<Road> {};

TEST_P(RunningLinesWithoutTheSourcesName, OnEveryRoad) {
    // The roads with converters run LibreOffice's soffice from the PATH.
    const Road& Way = GetParam();
    TemporaryHome Home;
    QTemporaryDir NoTools;
    if (!Way.HasConverters) {
        Home.set_env("PATH", NoTools.path().toUtf8());
    }
    QTemporaryDir Made;
    QStringList Cases;
    for (const RunningLinesCase& Each : RUNNING_LINES_CASES) {
        Cases << QLatin1String(Each.Case);
    }
    const QStringList Sources = road_sources(FOLDER, Cases, Way, Made.path());
    for (qsizetype Index = 0; Index < Cases.size(); ++Index) {
        const RunningLinesCase& Each = RUNNING_LINES_CASES[Index];
        SCOPED_TRACE(Each.Case);
        ImportAnalysis Analysis = analyse_import(Sources.at(Index));
        prepare_import(Analysis, KIND_PROPOSAL, our_org());
        const QStringList& Names = Analysis.Outline.ForeignNames;
        EXPECT_EQ(proposal_import::_line_without_names(Analysis.Imported.HeaderText, Names).toStdString(), Each.Header)
            << Names.join(u'|').toStdString();
        EXPECT_EQ(proposal_import::_line_without_names(Analysis.Imported.FooterText, Names).toStdString(), Each.Footer)
            << Names.join(u'|').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, RunningLinesWithoutTheSourcesName, ::testing::ValuesIn(every_road()),
                         [](const ::testing::TestParamInfo<Road>& Info) { return std::string(Info.param.Name); });

namespace {

// The first face of a font's list, past the placeholder of a face the PDF embeds (which the
// editor draws with that face once it is imported, else with the next).
QString shown_family(const QFont& Font) {
    const QStringList Families = Font.families().isEmpty() ? QStringList{Font.family()} : Font.families();
    for (const QString& Family : Families) {
        if (!Family.startsWith(QStringLiteral("~pdffont~"))) {
            return Family;
        }
    }
    return {};
}

// "first words: face size bold italic shading" of every table cell with text in the HTML
// opened in the editor's own type, row by row (the face is the first of a list).
QStringList cell_faces(const QString& Html) {
    QTextDocument Document;
    Document.setDefaultFont(QFont(QStringLiteral("Georgia"), 12));
    Document.setHtml(Html);
    QStringList Faces;
    QList<const QTextTable*> Seen;
    for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next()) {
        QTextTable* Table = QTextCursor(Block).currentTable();
        if (Table == nullptr || Seen.contains(Table)) {
            continue;
        }
        Seen.append(Table);
        for (int Row = 0; Row < Table->rows(); ++Row) {
            for (int Column = 0; Column < Table->columns(); ++Column) {
                const QTextTableCell Cell = Table->cellAt(Row, Column);
                const QTextBlock First = Cell.firstCursorPosition().block();
                for (auto Fragment = First.begin(); !Fragment.atEnd(); ++Fragment) {
                    const QString Text = Fragment.fragment().text().trimmed();
                    if (Text.isEmpty()) {
                        continue;
                    }
                    const QFont Font = Fragment.fragment().charFormat().font().resolve(Document.defaultFont());
                    const QBrush Shading = Cell.format().background();
                    Faces << QStringLiteral("%1: %2 %3%4%5%6")
                                 .arg(First.text().trimmed().section(u' ', 0, 1), shown_family(Font))
                                 .arg(Font.pointSizeF())
                                 .arg(Font.bold() ? QStringLiteral(" bold") : QString(),
                                      Font.italic() ? QStringLiteral(" italic") : QString(),
                                      Shading.style() == Qt::NoBrush ? QString() : u' ' + Shading.color().name());
                    break;
                }
            }
        }
    }
    return Faces;
}

class TableCellFaces : public ::testing::TestWithParam<Road> {};

}  // namespace

// A donor's form whose table sets its labels in bold sans serif, a hint in italics and its
// header row shaded: on every road that reads faces the cells keep their runs' look and
// their shading in the import and on the landed page, a proposal's and a template's alike,
// as body paragraphs do, and never show in the editor's own type.
TEST_P(TableCellFaces, KeepTheirRunsLook) {
    // The roads with converters run LibreOffice's soffice from the PATH.
    const Road& Way = GetParam();
    TemporaryHome Home;
    QTemporaryDir NoTools;
    if (!Way.HasConverters) {
        Home.set_env("PATH", NoTools.path().toUtf8());
    }
    const QString Shaded = QStringLiteral(" #d9d9d9");
    const QStringList Expected = {
        QStringLiteral("Field: Liberation Serif 11 bold") + Shaded,
        QStringLiteral("Your answer: Liberation Serif 11 bold") + Shaded,
        QStringLiteral("Organisation name: Liberation Sans 10 bold"),
        QStringLiteral("Registration number: Liberation Sans 10 bold"),
        QStringLiteral("Amount requested: Liberation Sans 10 bold"),
        QStringLiteral("Duration: Liberation Sans 10 bold"),
        QStringLiteral("In whole: Liberation Sans 9 italic"),
    };
    // A template fills the organisation's name in beside its label, in the label's face and
    // size but not its weight.
    QStringList Filled = Expected;
    Filled.insert(3, QStringLiteral("Asha Trust: Liberation Sans 10"));
    QTemporaryDir Made;
    ImportAnalysis Analysis =
        analyse_import(road_sources(FOLDER, {QStringLiteral("form_table_faces")}, Way, Made.path()).first());
    EXPECT_EQ(cell_faces(Analysis.Imported.ContentHtml).join(u'\n').toStdString(), Expected.join(u'\n').toStdString())
        << "import";
    for (const QString& Kind : {KIND_PROPOSAL, KIND_TEMPLATE}) {
        const PreparedImport Prepared = prepare_import(Analysis, Kind, our_org());
        EXPECT_EQ(cell_faces(Prepared.Build.Html).join(u'\n').toStdString(),
                  (Kind == KIND_TEMPLATE ? Filled : Expected).join(u'\n').toStdString())
            << Kind.toStdString();
    }
}

// The roads whose readers see the faces of the runs: the program's own old Word and RTF
// readers hand over words only, in paragraphs as in cells.
constexpr Road ROADS_WITH_FACES[] = {ROADS[0], ROADS[1], ROADS[3], ROADS[5], MADE_PDF_ROADS[0], MADE_PDF_ROADS[1]};

INSTANTIATE_TEST_SUITE_P(Roads, TableCellFaces, ::testing::ValuesIn(ROADS_WITH_FACES),
                         [](const ::testing::TestParamInfo<Road>& Info) { return std::string(Info.param.Name); });

// A logframe and a budget laid out without borders, read from the PDF: each table stands
// between the paragraphs the source has around it, and none of their lines is a row.
TEST(TablesWithoutBorders, StandBetweenTheirParagraphs) {
    const ImportedProposal Imported = import_proposal_document(FOLDER + QStringLiteral("borderless_tables/source.pdf"));
    QStringList Kinds;
    for (const proposal_import::Block& Item : Imported.Blocks) {
        Kinds << Item.Kind + QStringLiteral(": ") + Item.PlainText.section(u' ', 0, 3);
    }
    EXPECT_EQ(Kinds.join(u'\n').toStdString(), QStringList({
                                                               "heading: Logical Framework",
                                                               "paragraph: Each objective of the",
                                                               "table: ",
                                                               "paragraph: The district water office",
                                                               "heading: Budget",
                                                               "paragraph: The two years cost",
                                                               "table: ",
                                                               "paragraph: The society reports its",
                                                           })
                                                   .join(u'\n')
                                                   .toStdString());
}
