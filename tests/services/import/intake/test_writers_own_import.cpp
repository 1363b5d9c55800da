// A proposal whose applicant is the writer's organisation, or that names no other body, is the
// writer's own: imported while another call is linked, its cover, its sections and its
// sub-sections land as written. Only a file with another organisation in its applicant's
// place, or one the writer asks to have rewritten, is rewritten for this organisation; a file
// that leaves it unsure is kept as written.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <algorithm>

#include "services/import/intake/import_pipeline.h"
#include "services/import/intake/import_word_check.h"
#include "services/import/plan/import_matcher.h"
#include "tests/support/picture_bytes.h"
#include "tests/support/profile_fixture.h"
#include "tests/support/word_fixture.h"

namespace {

const QByteArray STYLES =
    "<w:style w:type=\"paragraph\" w:styleId=\"Title\"><w:name w:val=\"Title\"/>"
    "<w:pPr><w:jc w:val=\"center\"/></w:pPr><w:rPr><w:b/><w:sz w:val=\"52\"/></w:rPr></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Subtitle\"><w:name w:val=\"Subtitle\"/>"
    "<w:pPr><w:jc w:val=\"center\"/></w:pPr><w:rPr><w:sz w:val=\"32\"/></w:rPr></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/>"
    "<w:rPr><w:b/><w:sz w:val=\"32\"/></w:rPr></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Heading2\"><w:name w:val=\"heading 2\"/>"
    "<w:rPr><w:b/><w:sz w:val=\"26\"/></w:rPr></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Heading3\"><w:name w:val=\"heading 3\"/>"
    "<w:rPr><w:b/><w:i/><w:sz w:val=\"24\"/></w:rPr></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Contents1\"><w:name w:val=\"toc 1\"/></w:style>";

const QByteArray PROSE =
    "The committees of the delta agreed this part of the work at their spring meeting, and wrote it down with us in "
    "the words they chose, so that every village can read what was promised.";

const QList<std::pair<int, QByteArray>> OUTLINE = {
    {1, "I. Organisational Background"}, {2, "A. History"}, {3, "1. Founding"}, {3, "2. Growth"}, {2, "B. Governance"},
    {1, "II. Background and Rationale"}, {1, "IV. Budget"},
};

QByteArray styled(const QByteArray& Style, const QByteArray& Text) {
    return word_paragraph(Text, "<w:pStyle w:val=\"" + Style + "\"/>");
}

// The styles of a title and of a first-level heading, as Word names them.
const QByteArray TITLE_AND_HEADING_STYLES =
    "<w:style w:type=\"paragraph\" w:styleId=\"Title\"><w:name w:val=\"Title\"/></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/>"
    "<w:pPr><w:outlineLvl w:val=\"0\"/></w:pPr></w:style>";

// A typed Contents' entry: its name, a tab and its page number.
QByteArray contents_entry(const QByteArray& Name, const QByteArray& Page) {
    return "<w:p><w:r><w:t>" + Name + "</w:t></w:r><w:r><w:tab/></w:r><w:r><w:t>" + Page + "</w:t></w:r></w:p>";
}

// The coastal proposal: a title, a subtitle naming the funder it goes to, a Contents of
// tab-led entries, and an I. / A. / 1. outline with a paragraph under each heading; Extra
// stands after the first paragraph, Cover after the subtitle.
QByteArray coastal_body(const QByteArray& Extra = {}, const QByteArray& Cover = {}) {
    QByteArray Body = styled("Title", "Coastal Resilience Proposal") +
                      styled("Subtitle", "Full proposal to the Blue Coast Fund, 2027") + Cover +
                      styled("Heading1", "Contents");
    for (const auto& [Level, Text] : OUTLINE) {
        Body += "<w:p><w:pPr><w:pStyle w:val=\"Contents1\"/></w:pPr><w:r><w:t>" + Text +
                "</w:t><w:tab/><w:t>2</w:t></w:r></w:p>";
    }
    bool IsFirst = true;
    for (const auto& [Level, Text] : OUTLINE) {
        Body += styled("Heading" + QByteArray::number(Level), Text) + word_paragraph(PROSE);
        if (IsFirst) {
            Body += Extra;
            IsFirst = false;
        }
    }
    return Body;
}

NGOProfile agua_viva() {
    NGOProfile Profile;
    Profile.NGOName = QStringLiteral("Agua Viva Colombia");
    Profile.Mission = QStringLiteral("Clean water for every village of the Andes.");
    Profile.TeamMembers = {team_member(QStringLiteral("Lucia Paredes"), QStringLiteral("Director"))};
    return Profile;
}

// The call linked to the proposal that was open when the file was imported.
GrantCall andina_call() {
    GrantCall Call;
    Call.Title = QStringLiteral("Water for the Andes");
    Call.DonorName = QStringLiteral("Fundaci\u00f3n Andina para el Desarrollo");
    Call.MaxFunding = QStringLiteral("50000");
    Call.Deadline = QDate(2026, 3, 1);
    return Call;
}

QStringList page_lines(const QString& Html) {
    QTextDocument Document;
    Document.setHtml(Html);
    QStringList Lines;
    for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next()) {
        const QString Text = Block.text().remove(QChar(0x200B)).trimmed();
        if (!Text.isEmpty()) {
            Lines << Text;
        }
    }
    return Lines;
}

struct Landed {
    PreparedImport Prepared;
    QStringList Lines;
};

Landed land(const QString& Path, bool IsRewriteAsked = false, bool IsCallLinked = true, bool IsKeepAsked = false) {
    ImportAnalysis Analysis = analyse_import(Path);
    Analysis.IsRewriteAsked = IsRewriteAsked;
    Analysis.IsKeepAsked = IsKeepAsked;
    const NGOProfile Profile = agua_viva();
    const std::optional<GrantCall> Call = IsCallLinked ? std::optional(andina_call()) : std::nullopt;
    const OrgOutline Org = build_org_outline(OrgContext{&Profile, Call ? &*Call : nullptr});
    Landed Result{prepare_import(Analysis, Analysis.Classification.Kind, Org, Profile, Call, std::nullopt,
                                 QStringLiteral("Coastal Resilience Proposal"), QDate(2026, 12, 31)),
                  {}};
    Result.Lines = page_lines(Result.Prepared.Build.Html);
    return Result;
}

// The sections the model is to write again; each holds the source's paragraph until then.
qsizetype rewritten_sections(const Landed& Read) {
    return std::count_if(Read.Prepared.Plan.Items.cbegin(), Read.Prepared.Plan.Items.cend(),
                         [](const PlanItem& Item) { return Item.Action == ACTION_FILL_AI; });
}

}  // namespace

TEST(WritersOwnImport, LandsAsWrittenWhileAnotherCallIsLinked) {
    QTemporaryDir Folder;
    const Landed Own =
        land(write_word_fixture({.Body = coastal_body(), .Styles = STYLES}, Folder.filePath("coastal.docx")));
    EXPECT_EQ(Own.Prepared.Kind, KIND_PROPOSAL);
    // The cover, every paragraph and every heading stand as the writer wrote them.
    EXPECT_TRUE(Own.Lines.contains(QStringLiteral("Full proposal to the Blue Coast Fund, 2027")))
        << Own.Lines.join(u'\n').toStdString();
    EXPECT_EQ(Own.Lines.count(QString::fromUtf8(PROSE)), OUTLINE.size()) << Own.Lines.join(u'\n').toStdString();
    EXPECT_FALSE(Own.Prepared.Build.Html.contains(QStringLiteral("Andina"))) << Own.Lines.join(u'\n').toStdString();
    for (const PlanItem& Item : Own.Prepared.Plan.Items) {
        if (Item.Match.Rule != QLatin1String("contents")) {
            EXPECT_EQ(Item.Action, ACTION_KEEP) << Item.Heading.toStdString();
        }
    }
    EXPECT_TRUE(std::any_of(Own.Prepared.Plan.Notes.cbegin(), Own.Prepared.Plan.Notes.cend(), [](const QString& Note) {
        return Note.startsWith(u"It names no other organisation as the one applying");
    })) << Own.Prepared.Plan.Notes.join(u'\n').toStdString();

    // A partner named as a partner leaves the proposal the writer's own.
    const auto table = [](const QList<QByteArrayList>& Rows) {
        QByteArray Table = "<w:tbl>";
        for (const QByteArrayList& Row : Rows) {
            Table += "<w:tr>";
            for (const QByteArray& Cell : Row) {
                Table += "<w:tc><w:p><w:r><w:t>" + Cell + "</w:t></w:r></w:p></w:tc>";
            }
            Table += "</w:tr>";
        }
        return Table + "</w:tbl>";
    };
    const struct {
        const char* Name;
        QByteArray Extra;
        QByteArray Cover;
        ApplicantReading Reading;
    } Cases[] = {
        {"partnership on the cover",
         {},
         word_paragraph("In partnership with the Lango Reading Trust"),
         ApplicantReading::Own},
        {"an implementing partner",
         word_paragraph("Our implementing partner, the Lango Reading Trust, runs the reading clubs of the delta."),
         {},
         ApplicantReading::Own},
        {"a partner in apposition",
         word_paragraph("Lango Reading Trust (implementing partner) runs the reading clubs of the delta."),
         {},
         ApplicantReading::Own},
        {"worked with",
         word_paragraph("We run the clubs together with Lango Reading Trust and the parents."),
         {},
         ApplicantReading::Own},
        {"a co-applicant line", {}, word_paragraph("Co-applicant: Lango Reading Trust"), ApplicantReading::Own},
        {"a consortium",
         word_paragraph("The consortium: Lango Reading Trust and Sahel Women's Cooperative Society."),
         {},
         ApplicantReading::Own},
        {"a table of partners",
         table({{"Partner", "Role"}, {"Lango Reading Trust", "Reading clubs"}}),
         {},
         ApplicantReading::Own},
        {"a partner's row", table({{"Implementing partner", "Lango Reading Trust"}}), {}, ApplicantReading::Own},
        // Another organisation on the applicant's line makes it another's; one named
        // elsewhere, or applying beside the writer, leaves the reading unsure: kept as written.
        {"another organisation in the text",
         word_paragraph("The Kestrel Valley Water Trust has run the delta's pumps since 2009."),
         {},
         ApplicantReading::Unsure},
        {"another organisation applying with a partner",
         {},
         word_paragraph("Submitted by the Kestrel Valley Water Trust in partnership with Lango Reading Trust"),
         ApplicantReading::Other},
        {"a proposal from another organisation",
         {},
         word_paragraph("A proposal from the Kestrel Valley Water Trust"),
         ApplicantReading::Other},
        {"sent to the funder from another organisation",
         {},
         word_paragraph("Application to the Blue Coast Fund from the Kestrel Valley Water Trust"),
         ApplicantReading::Other},
        {"a grant from a funder",
         word_paragraph("The clubs were started with a grant from the Harlow Foundation."),
         {},
         ApplicantReading::Own},
        // The writer's own name after the applicant's cue: the funder after it is the addressee.
        {"a proposal by the writer to a funder",
         {},
         word_paragraph("A proposal by Agua Viva Colombia to the Regional Development Bank"),
         ApplicantReading::Own},
        {"the total asked of a funder",
         word_paragraph("The total asked of the Regional Development Bank is EUR 98,500."),
         {},
         ApplicantReading::Own},
        {"a proposal by another organisation to a funder",
         {},
         word_paragraph("A proposal by the Kestrel Valley Water Trust to the Regional Development Bank"),
         ApplicantReading::Other},
        {"the writer and another organisation applying",
         {},
         word_paragraph("A proposal by Agua Viva Colombia and the Kestrel Valley Water Trust"),
         ApplicantReading::Unsure},
        {"an applicant's row", table({{"Applicant", "Kestrel Valley Water Trust"}}), {}, ApplicantReading::Other},
        {"a table naming another organisation",
         table({{"Pumps"}, {"Kestrel Valley Water Trust"}}),
         {},
         ApplicantReading::Unsure},
    };
    for (const auto& Each : Cases) {
        const Landed Read =
            land(write_word_fixture({.Body = coastal_body(Each.Extra, Each.Cover), .Styles = STYLES},
                                    Folder.filePath(QString::fromUtf8(Each.Name) + QStringLiteral(".docx"))));
        const bool IsKept = Each.Reading != ApplicantReading::Other;
        EXPECT_EQ(Read.Prepared.Reading, Each.Reading) << Each.Name;
        // Another organisation's words wait on the page in every section to be rewritten.
        EXPECT_EQ(Read.Lines.count(QString::fromUtf8(PROSE)), IsKept ? OUTLINE.size() : rewritten_sections(Read))
            << Each.Name;
        EXPECT_EQ(std::any_of(Read.Prepared.Plan.Items.cbegin(), Read.Prepared.Plan.Items.cend(),
                              [](const PlanItem& Item) { return Item.Action == ACTION_KEEP; }),
                  IsKept)
            << Each.Name;
    }

    // The file's author speaks where the text names no one applying: the writer's
    // organisation as author makes a file naming another body the writer's own; another
    // organisation as author makes it another's.
    const struct {
        const char* Name;
        QByteArray Creator;
        ApplicantReading Reading;
    } Authors[] = {
        {"written by the writer's organisation", "Agua Viva Colombia", ApplicantReading::Own},
        {"written by another organisation", "Kestrel Valley Water Trust", ApplicantReading::Other},
        {"written by a person", "Lucia Paredes", ApplicantReading::Unsure},
    };
    for (const auto& Each : Authors) {
        const Landed Read = land(
            write_word_fixture({.Body = coastal_body(word_paragraph("The district's Water Council helped us map the "
                                                                    "springs.")),
                                .Styles = STYLES,
                                .CoreCreator = Each.Creator},
                               Folder.filePath(QString::fromUtf8(Each.Name) + ".docx")));
        EXPECT_EQ(Read.Prepared.Reading, Each.Reading) << Each.Name;
    }

    // A running line naming another organisation makes the file another's, unless the file
    // names the writer as the one applying (a header left from another proposal).
    const QByteArray Section = "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdHeader\"/></w:sectPr>";
    const QByteArray Header = "<w:p><w:r><w:t>Rio Claro Youth Network - Grant proposal</w:t></w:r></w:p>";
    const struct {
        const char* Name;
        QByteArray Cover;
        ApplicantReading Reading;
    } Running[] = {
        {"another organisation in the header", {}, ApplicantReading::Other},
        {"the writer applying under another's header",
         word_paragraph("A proposal by Agua Viva Colombia to the Regional Development Bank"), ApplicantReading::Own},
    };
    for (const auto& Each : Running) {
        const Landed Read = land(
            write_word_fixture({.Body = coastal_body({}, Each.Cover) + Section, .Styles = STYLES, .Header = Header},
                               Folder.filePath(QString::fromUtf8(Each.Name) + ".docx")));
        EXPECT_EQ(Read.Prepared.Reading, Each.Reading) << Each.Name;
        EXPECT_EQ(Read.Lines.count(QString::fromUtf8(PROSE)),
                  Each.Reading == ApplicantReading::Own ? OUTLINE.size() : rewritten_sections(Read))
            << Each.Name;
    }

    // The writer keeping another organisation's file as written: every section as written.
    const Landed Kept = land(
        write_word_fixture(
            {.Body = coastal_body({}, word_paragraph("Submitted by the Kestrel Valley Water Trust")), .Styles = STYLES},
            Folder.filePath("kept.docx")),
        false, true, true);
    EXPECT_EQ(Kept.Prepared.Reading, ApplicantReading::Own);
    EXPECT_EQ(Kept.Lines.count(QString::fromUtf8(PROSE)), OUTLINE.size());
    EXPECT_TRUE(plan_keeps_as_written(Kept.Prepared.Plan));

    // The writer asking for it: the own proposal is rewritten.
    const Landed Asked = land(Folder.filePath("coastal.docx"), true);
    EXPECT_EQ(Asked.Lines.count(QString::fromUtf8(PROSE)), rewritten_sections(Asked));
    EXPECT_TRUE(std::none_of(Asked.Prepared.Plan.Items.cbegin(), Asked.Prepared.Plan.Items.cend(),
                             [](const PlanItem& Item) { return Item.Action == ACTION_KEEP; }));
}

// The writer's field table standing before the first heading, after the cover line and the
// Contents (its values in content controls, as a form the writer filled): it lands where it
// stood, every cell kept.
// With no call linked, a file kept as the writer wrote it has no donor blanks to fill, and
// the import says none; another organisation's file rewritten for the writer still has them.
TEST(WritersOwnImport, WithNoCallLinkedOnlyARewriteSpeaksOfDonorBlanks) {
    QTemporaryDir Folder;
    const QString Path =
        write_word_fixture({.Body = coastal_body(), .Styles = STYLES}, Folder.filePath("coastal.docx"));
    const Landed Own = land(Path, false, false);
    EXPECT_FALSE(plan_leaves_call_blanks(Own.Prepared.Plan)) << Own.Prepared.Plan.Notes.join(u'\n').toStdString();
    const Landed Rewritten = land(Path, true, false);
    EXPECT_TRUE(plan_leaves_call_blanks(Rewritten.Prepared.Plan))
        << Rewritten.Prepared.Plan.Notes.join(u'\n').toStdString();
}

TEST(WritersOwnImport, KeepsTheFieldTableBeforeTheFirstHeading) {
    const auto cell = [](const QByteArray& Text) {
        return "<w:tc><w:p><w:r><w:t>" + Text + "</w:t></w:r></w:p></w:tc>";
    };
    const auto control = [](const QByteArray& Text) {
        return "<w:tc><w:p><w:sdt><w:sdtPr><w:tag w:val=\"field\"/></w:sdtPr><w:sdtContent><w:r><w:t>" + Text +
               "</w:t></w:r></w:sdtContent></w:sdt></w:p></w:tc>";
    };
    QByteArray Table = "<w:tbl>";
    for (const auto& [Label, Value] :
         QList<std::pair<QByteArray, QByteArray>>{{"Name of organisation", "Agua Viva Colombia"},
                                                  {"Contact person", "Meera Rao"},
                                                  {"Year founded", "1999"}}) {
        Table += "<w:tr>" + cell(Label) + control(Value) + "</w:tr>";
    }
    Table += "</w:tbl>";
    const QByteArray Cover = word_paragraph("A proposal by Agua Viva Colombia to the Regional Development Bank");
    QTemporaryDir Folder;
    const struct {
        const char* Name;
        QByteArray Body;
    } Cases[] = {
        {"after the Contents",
         coastal_body({}, Cover).replace(styled("Heading1", "I. Organisational Background"),
                                         Table + styled("Heading1", "I. Organisational Background"))},
        {"on the cover", coastal_body({}, Cover + Table)},
    };
    for (const auto& Each : Cases) {
        const Landed Read = land(write_word_fixture({.Body = Each.Body, .Styles = STYLES},
                                                    Folder.filePath(QString::fromUtf8(Each.Name) + ".docx")));
        const QString Page = Read.Lines.join(u'\n');
        for (const char* Text :
             {"Name of organisation", "Agua Viva Colombia", "Contact person", "Meera Rao", "Year founded", "1999"}) {
            EXPECT_TRUE(Read.Lines.contains(QString::fromUtf8(Text))) << Each.Name << ": " << Text << "\n"
                                                                      << Page.toStdString();
        }
        // Where it stood: before the first heading, after the cover line.
        EXPECT_LT(
            Read.Lines.indexOf(QStringLiteral("A proposal by Agua Viva Colombia to the Regional Development Bank")),
            Read.Lines.indexOf(QStringLiteral("Contact person")))
            << Each.Name << "\n"
            << Page.toStdString();
        EXPECT_LT(Read.Lines.indexOf(QStringLiteral("Contact person")),
                  Read.Lines.lastIndexOf(QStringLiteral("I. Organisational Background")))
            << Each.Name << "\n"
            << Page.toStdString();
        EXPECT_EQ(Read.Lines.count(QString::fromUtf8(PROSE)), OUTLINE.size()) << Each.Name;
    }
}

// A list between the title and the first heading keeps every item, where it stood: the cover
// reads a list as one line of it, and the page held only its first item.
TEST(WritersOwnImport, KeepsEveryItemOfAListBeforeTheFirstHeading) {
    const QByteArray Numbering =
        "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"bullet\"/>"
        "<w:lvlText w:val=\"-\"/></w:lvl></w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>";
    const QStringList Items = {QStringLiteral("Fourteen hand pumps repaired in the delta"),
                               QStringLiteral("Two mechanics trained for every committee"),
                               QStringLiteral("Two boreholes drilled near the school"),
                               QStringLiteral("A tariff agreed with the district council")};
    QByteArray List;
    for (const QString& Item : Items) {
        List += word_paragraph(Item.toUtf8(), "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr>");
    }
    QTemporaryDir Folder;
    const QString Path = write_word_fixture({.Body = coastal_body({}, List), .Styles = STYLES, .Numbering = Numbering},
                                            Folder.filePath("listed.docx"));
    const struct {
        const char* Name;
        bool IsRewriteAsked;
        bool IsKeepAsked;
    } Cases[] = {{"the writer's own", false, false}, {"kept as written", false, true}, {"rewritten", true, false}};
    for (const auto& Each : Cases) {
        const Landed Read = land(Path, Each.IsRewriteAsked, true, Each.IsKeepAsked);
        const QString Page = Read.Lines.join(u'\n');
        qsizetype Before = Read.Lines.indexOf(QStringLiteral("Full proposal to the Blue Coast Fund, 2027"));
        for (const QString& Item : Items) {
            const qsizetype At = Read.Lines.indexOf(Item);
            EXPECT_GT(At, Before) << Each.Name << ": " << Item.toStdString() << "\n" << Page.toStdString();
            Before = std::max(Before, At);
        }
        EXPECT_LT(Before, Read.Lines.lastIndexOf(QStringLiteral("I. Organisational Background"))) << Each.Name << "\n"
                                                                                                  << Page.toStdString();
    }
}

// A proposal whose only heading is its Contents (its sections in plain paragraphs, or styles
// the file does not hold): there is no Contents to rebuild, and every word after the
// Contents' heading lands as written, its entries too.
TEST(WritersOwnImport, AContentsWithNothingToRebuildKeepsWhatFollowsIt) {
    const QByteArray Body = styled("Title", "Safe Water for Hill Villages") + styled("Heading1", "Contents") +
                            contents_entry("Introduction", "2") + contents_entry("Our Work", "3") +
                            word_paragraph("Introduction") +
                            word_paragraph("The project brings safe water to twelve villages.") +
                            word_paragraph("Our Work") + word_paragraph("Committees were trained in every village.");
    QTemporaryDir Folder;
    const Landed Read = land(write_word_fixture({.Body = Body}, Folder.filePath("contents only.docx")));
    const QString Page = Read.Lines.join(u'\n');
    for (const char* Text :
         {"The project brings safe water to twelve villages.", "Committees were trained in every village."}) {
        EXPECT_TRUE(Read.Lines.contains(QString::fromUtf8(Text))) << Text << "\n" << Page.toStdString();
    }
    // The entry and the section's own line.
    EXPECT_EQ(std::count_if(Read.Lines.cbegin(), Read.Lines.cend(),
                            [](const QString& Line) { return Line.startsWith(QStringLiteral("Our Work")); }),
              2)
        << Page.toStdString();
}

// A table's columns keep the widths of the file's grid. Word writes no cell widths into
// many tables; a cell spanning the whole first row (a title over a bill of quantities)
// spread the grid evenly and the figures stood in columns as wide as the description.
TEST(WritersOwnImport, ATablesColumnsKeepTheProportionsOfItsGrid) {
    const auto cell = [](const QByteArray& Text, const QByteArray& Properties = {}) {
        return "<w:tc>" + (Properties.isEmpty() ? QByteArray() : "<w:tcPr>" + Properties + "</w:tcPr>") +
               "<w:p><w:r><w:t>" + Text + "</w:t></w:r></w:p></w:tc>";
    };
    const auto span = [](int Columns) { return "<w:gridSpan w:val=\"" + QByteArray::number(Columns) + "\"/>"; };
    const auto width = [](int Twips) { return "<w:tcW w:w=\"" + QByteArray::number(Twips) + "\" w:type=\"dxa\"/>"; };
    const auto table = [](const QList<int>& Grid, const QByteArray& Rows) {
        QByteArray Table = "<w:tbl><w:tblGrid>";
        for (const int Twips : Grid) {
            Table += "<w:gridCol w:w=\"" + QByteArray::number(Twips) + "\"/>";
        }
        return Table + "</w:tblGrid>" + Rows + "</w:tbl>";
    };
    const struct {
        const char* Name;
        QByteArray Table;
        QString First;  // the text of its first cell
        QList<double> Shares;
    } Cases[] = {
        {"a title over the whole grid",
         table({4200, 1200, 1200, 1200, 1200},
               "<w:tr>" + cell("Bill of quantities", span(5)) + "</w:tr><w:tr>" + cell("Description") + cell("Unit") +
                   cell("Quantity") + cell("Rate") + cell("Amount") + "</w:tr><w:tr>" + cell("Hand pumps") +
                   cell("each") + cell("14") + cell("480") + cell("6,720") + "</w:tr><w:tr>" + cell("Total", span(4)) +
                   cell("6,720") + "</w:tr>"),
         "Bill of quantities",
         {47, 13, 13, 13, 13}},
        {"figures grouped under one heading",
         table({1000, 1500, 2000, 4500}, "<w:tr>" + cell("Year one to three", span(3)) + cell("Activity") +
                                             "</w:tr><w:tr>" + cell("2027") + cell("2028") + cell("2029") +
                                             cell("Wells repaired") + "</w:tr>"),
         "Year one to three",
         {11, 17, 22, 50}},
        {"columns that are always merged",
         table({1000, 1000, 2000}, "<w:tr>" + cell("Item", span(2)) + cell("Cost") + "</w:tr><w:tr>" +
                                       cell("Boreholes", span(2)) + cell("9,600") + "</w:tr>"),
         "Item",
         {25, 25, 50}},
        {"cells with their own widths",
         table({3000, 6000}, "<w:tr>" + cell("Partner", width(3000)) + cell("Role", width(6000)) + "</w:tr><w:tr>" +
                                 cell("Lango Reading Trust", width(3000)) + cell("Reading clubs", width(6000)) +
                                 "</w:tr>"),
         "Partner",
         {33, 67}},
    };
    QTemporaryDir Folder;
    for (const auto& Each : Cases) {
        const QByteArray Body = coastal_body().replace(styled("Heading1", "II. Background and Rationale"),
                                                       Each.Table + styled("Heading1", "II. Background and Rationale"));
        const QString Path = write_word_fixture({.Body = Body, .Styles = STYLES},
                                                Folder.filePath(QString::fromUtf8(Each.Name) + ".docx"));
        // Kept as written, and rebuilt around the sections a rewrite writes again.
        for (const bool IsRewriteAsked : {false, true}) {
            const Landed Read = land(Path, IsRewriteAsked);
            QTextDocument Page;
            Page.setHtml(Read.Prepared.Build.Html);
            QList<double> Shares;
            for (QTextBlock Block = Page.begin(); Block.isValid() && Shares.isEmpty(); Block = Block.next()) {
                if (const QTextTable* Table = QTextCursor(Block).currentTable(); Table && Block.text() == Each.First) {
                    for (const QTextLength& Width : Table->format().columnWidthConstraints()) {
                        Shares.append(Width.type() == QTextLength::PercentageLength ? Width.rawValue() : -1.0);
                    }
                }
            }
            ASSERT_EQ(Shares.size(), Each.Shares.size()) << Each.Name << (IsRewriteAsked ? ", rewritten" : "");
            for (qsizetype Column = 0; Column < Shares.size(); ++Column) {
                EXPECT_NEAR(Shares.at(Column), Each.Shares.at(Column), 1.0)
                    << Each.Name << (IsRewriteAsked ? ", rewritten" : "") << ", column " << Column;
            }
        }
    }
}

// The writer's organisation in the forms files write it in is the writer's, never another's.
TEST(WritersOwnImport, KnowsTheWritersNameInItsForms) {
    const QString Text = QStringLiteral("Arewa Community Health Initiative (ACHI) requests USD 148,500.");
    const QStringList Forms = writers_name_forms(QStringLiteral("Arewa Community Health Initiative"), Text);
    EXPECT_TRUE(Forms.contains(QStringLiteral("ACHI"))) << Forms.join(u'|').toStdString();
    const QStringList Verein = writers_name_forms(QStringLiteral("Kinderhilfe Tallowmere e. V."));
    const struct {
        const char* Found;
        const QStringList& Forms;
        bool IsWriters;
    } Cases[] = {
        {"Arewa Community Health Initiative", Forms, true},
        {"The AREWA COMMUNITY HEALTH INITIATIVE", Forms, true},
        {"ACHI Foundation", Forms, true},
        {"Achi Valley Trust", Forms, false},
        {"Kano State Ministry", Forms, false},
        {"Community Health Initiative", Forms, true},
        {"Kinderhilfe Tallowmere", Verein, true},
        {"Kinderhilfe Tallowmere e.V.", Verein, true},
        {"Tallowmere Society", Verein, false},
    };
    for (const auto& Each : Cases) {
        EXPECT_EQ(is_writers_name(QString::fromUtf8(Each.Found), Each.Forms), Each.IsWriters) << Each.Found;
    }
}

// A typed List of Figures (each entry a figure's number, its caption and its page, set apart
// by tabs) is the writer's, not entries of the Contents: it lands as written, with or without
// a typed Contents before it and whether or not the file holds its heading styles, and the
// word count finds every word of it on the page. A typed Contents is still rebuilt.
TEST(WritersOwnImport, ATypedListOfFiguresLandsAsWritten) {
    const auto line = [](const QString& Text) {
        QByteArray Runs;
        for (const QString& Piece : Text.split(u'\t')) {
            Runs += (Runs.isEmpty() ? QByteArray() : QByteArray("<w:r><w:tab/></w:r>")) + "<w:r><w:t>" +
                    Piece.toUtf8() + "</w:t></w:r>";
        }
        return "<w:p>" + Runs + "</w:p>";
    };
    const struct {
        const char* Name;
        bool HasContents;
        bool HasStyles;
        const char* Title;
        const char* Label;
        bool IsTitleHeading = true;
    } Cases[] = {
        {"after a typed Contents, in heading styles", true, true, "List of Figures", "Figure"},
        {"after a typed Contents, no styles", true, false, "List of Figures", "Figure"},
        {"alone, in heading styles", false, true, "List of Figures", "Figure"},
        {"alone, no styles", false, false, "List of Figures", "Figure"},
        {"a List of Tables after a typed Contents", true, true, "List of Tables", "Table"},
        {"titled in a plain line after a typed Contents", true, true, "List of Figures", "Figure", false},
        {"titled in a plain line, alone", false, true, "List of Figures", "Figure", false},
        {"titled in another language", true, true, "Liste des figures", "Figure", false},
    };
    for (const auto& Each : Cases) {
        SCOPED_TRACE(Each.Name);
        const QString Label = QString::fromUtf8(Each.Label);
        const QStringList Entries = {Label + QStringLiteral(" 1\tWells dug by district\t3"),
                                     Label + QStringLiteral(" 2\tHouseholds served\t3"),
                                     Label + QStringLiteral(" 3\tCost per household\t4")};
        QByteArray Body = styled("Title", "Safe Water for Hill Villages");
        if (Each.HasContents) {
            Body += styled("Heading1", "Contents") + line(QStringLiteral("Introduction\t2")) +
                    line(QStringLiteral("Our Work\t3")) + line(QStringLiteral("Budget\t4"));
        }
        Body += Each.IsTitleHeading ? styled("Heading1", Each.Title) : word_paragraph(Each.Title);
        for (const QString& Entry : Entries) {
            Body += line(Entry);
        }
        Body += styled("Heading1", "Introduction") +
                word_paragraph("The project brings safe water to twelve villages.") + styled("Heading1", "Our Work") +
                word_paragraph("Committees were trained in every village.") + styled("Heading1", "Budget") +
                word_paragraph("The budget is modest and clear.");
        QTemporaryDir Folder;
        const QString Path =
            write_word_fixture({.Body = Body, .Styles = Each.HasStyles ? TITLE_AND_HEADING_STYLES : QByteArray()},
                               Folder.filePath("figures.docx"));
        // As the import reads it, and as "Read as my own proposal" lands it with no call linked.
        for (const bool IsKeepAsked : {false, true}) {
            SCOPED_TRACE(IsKeepAsked ? "kept as written" : "the writer's own");
            const Landed Read = land(Path, false, !IsKeepAsked, IsKeepAsked);
            const QString Page = Read.Lines.join(u'\n');
            qsizetype Before = Read.Lines.indexOf(QString::fromUtf8(Each.Title));
            ASSERT_GE(Before, 0) << Page.toStdString();
            for (const QString& Entry : Entries) {
                const auto At =
                    std::find_if(Read.Lines.cbegin() + Before, Read.Lines.cend(),
                                 [&Entry](const QString& Line) { return Line.simplified() == Entry.simplified(); });
                ASSERT_NE(At, Read.Lines.cend()) << Entry.toStdString() << "\n" << Page.toStdString();
                Before = At - Read.Lines.cbegin();
            }
            EXPECT_LT(Before, Read.Lines.indexOf(QStringLiteral("The project brings safe water to twelve villages.")))
                << Page.toStdString();
            // The typed Contents is rebuilt from the headings it names, when the file sets them as such.
            if (Each.HasContents && Each.HasStyles) {
                EXPECT_FALSE(Read.Lines.contains(QStringLiteral("Our Work\t3"))) << Page.toStdString();
                EXPECT_TRUE(std::any_of(Read.Prepared.Plan.Items.cbegin(), Read.Prepared.Plan.Items.cend(),
                                        [](const PlanItem& Item) { return Item.OrgKey == CONTENTS_KEY; }));
            }
            QTextDocument Landing;
            Landing.setHtml(Read.Prepared.Build.Html);
            ImportPlan Checked = Read.Prepared.Plan;
            note_import_word_shortfall(Checked, *plain_file_paragraphs(Path), Landing.toPlainText());
            EXPECT_EQ(Checked.Notes, Read.Prepared.Plan.Notes) << Checked.Notes.join(u'\n').toStdString();
        }
    }
}

// A line break the writer typed inside a paragraph or a table cell (an address, a signature),
// on the cover too, stays a line break on the page, where the lines ran together into one.
TEST(WritersOwnImport, TheWritersLineBreaksStayOnThePage) {
    const QByteArray Break = "<w:r><w:br/></w:r>";
    const QByteArray Address = "<w:p><w:r><w:t>12 Hill Road</w:t></w:r>" + Break +
                               "<w:r><w:t>Dala village</w:t></w:r>" + Break + "<w:r><w:t>Kano State</w:t></w:r></w:p>";
    const QByteArray Sender =
        "<w:p><w:r><w:t>Riverside Trust</w:t></w:r>" + Break + "<w:r><w:t>Kano State</w:t></w:r></w:p>";
    const QByteArray Cell =
        "<w:tc><w:p><w:r><w:t>Amina Bello</w:t></w:r>" + Break + "<w:r><w:t>Director</w:t></w:r></w:p></w:tc>";
    const QByteArray Body =
        styled("Title", "Safe Water for Hill Villages") + Sender + styled("Heading1", "Introduction") +
        word_paragraph("The project brings safe water to twelve villages.") + Address +
        "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>Signed</w:t></w:r></w:p></w:tc>" + Cell + "</w:tr></w:tbl>" +
        styled("Heading1", "Results") + word_paragraph("Forty-eight wells were dug.");
    QTemporaryDir Folder;
    const QString Path = write_word_fixture({.Body = Body, .Styles = TITLE_AND_HEADING_STYLES},
                                            Folder.filePath(QStringLiteral("address.docx")));
    const Landed Read = land(Path, false, false, true);
    const QString Page = Read.Lines.join(u'\n');
    EXPECT_TRUE(Read.Lines.contains(QStringLiteral("12 Hill Road\u2028Dala village\u2028Kano State")))
        << Page.toStdString();
    EXPECT_TRUE(Read.Lines.contains(QStringLiteral("Amina Bello\u2028Director"))) << Page.toStdString();
    // On the cover too.
    EXPECT_TRUE(Read.Lines.contains(QStringLiteral("Riverside Trust\u2028Kano State"))) << Page.toStdString();
    QTextDocument Landing;
    Landing.setHtml(Read.Prepared.Build.Html);
    EXPECT_EQ(word_shortfall(*plain_file_paragraphs(Path), Landing.toPlainText()).Missing, 0);
}

// A typed Contents that lists a heading the reading does not find as one (set in a body
// style) is the writer's own list: it lands as written, every entry and its page number,
// where a Contents rebuilt from the headings found would leave that entry out.
TEST(WritersOwnImport, ATypedContentsNamingAHeadingNotFoundLandsAsWritten) {
    // The entry that names no heading: on one line, wrapped with its page number on a line of
    // its own (as a PDF's Contents reads), and with a front matter page's number.
    const struct {
        const char* Name;
        QByteArray Entry;
    } Shapes[] = {
        {"one line", contents_entry("How the committees keep their records", "3")},
        {"wrapped",
         "<w:p><w:r><w:t>How the committees keep</w:t><w:br/><w:t>their records ........</w:t><w:br/>"
         "<w:t>3</w:t></w:r></w:p>"},
        {"a roman page number", contents_entry("How the committees keep their records", "iv")},
    };
    for (const auto& Shape : Shapes) {
        const QByteArray Body = styled("Title", "Safe Water for Hill Villages") + styled("Heading1", "Contents") +
                                contents_entry("Introduction", "2") + Shape.Entry + contents_entry("Results", "4") +
                                styled("Heading1", "Introduction") +
                                word_paragraph("The project brings safe water to twelve villages.") +
                                word_paragraph("How the committees keep their records") +
                                word_paragraph("Every village keeps a record of its wells, read together each month.") +
                                styled("Heading1", "Results") + word_paragraph("Forty-eight wells were dug.");
        QTemporaryDir Folder;
        const QString Path = write_word_fixture({.Body = Body, .Styles = TITLE_AND_HEADING_STYLES},
                                                Folder.filePath(QStringLiteral("contents.docx")));
        for (const bool IsKeepAsked : {false, true}) {
            SCOPED_TRACE(std::string(Shape.Name) + (IsKeepAsked ? ", kept as written" : ", the writer's own"));
            const Landed Read = land(Path, false, false, IsKeepAsked);
            const QString Page = Read.Lines.join(u'\n');
            for (const char* Line : {"Introduction 2", "Results 4"}) {
                EXPECT_TRUE(
                    std::any_of(Read.Lines.cbegin(), Read.Lines.cend(),
                                [Line](const QString& Each) { return Each.simplified() == QLatin1String(Line); }))
                    << Line << "\n"
                    << Page.toStdString();
            }
            const auto Contents = std::find_if(Read.Prepared.Plan.Items.cbegin(), Read.Prepared.Plan.Items.cend(),
                                               [](const PlanItem& Item) { return Item.OrgKey == CONTENTS_KEY; });
            ASSERT_NE(Contents, Read.Prepared.Plan.Items.cend());
            EXPECT_EQ(Contents->Action, ACTION_KEEP);
            EXPECT_EQ(Contents->Reason,
                      "Contents kept as written: 1 of its entries names no heading found in this document");
            QTextDocument Landing;
            Landing.setHtml(Read.Prepared.Build.Html);
            const WordShortfall Shortfall = word_shortfall(*plain_file_paragraphs(Path), Landing.toPlainText());
            EXPECT_EQ(Shortfall.Missing, 0) << Shortfall.Examples.join(u" | ").toStdString();
        }
    }
}

// A typed Contents whose section runs on over the writer's text (the file's own sections set
// in no heading style the reading knows): the Contents is rebuilt, and every word the writer
// wrote after its entries lands, also where a table cell further on names a listed heading.
TEST(WritersOwnImport, TheWritersTextAfterATypedContentsLandsWhole) {
    const auto cell = [](const char* Text) {
        return QByteArray("<w:tc><w:p><w:r><w:t>") + Text + "</w:t></w:r></w:p></w:tc>";
    };
    const QStringList Written = {
        QStringLiteral("The trust has worked with the hill villages since 2009 and knows each of their water "
                       "committees by name."),
        QStringLiteral("Every village keeps a record of its wells, and the committees meet each month to read the "
                       "records together."),
        QStringLiteral("The figures below are those the committees counted in the last dry season.")};
    QByteArray Body = styled("Title", "Safe Water for Hill Villages") + styled("Heading1", "Contents") +
                      contents_entry("Introduction", "2") + contents_entry("Results", "3");
    for (const QString& Paragraph : Written) {
        Body += word_paragraph(Paragraph.toUtf8().constData());
    }
    Body += "<w:p>" + word_picture_run("rIdImg1", "914400") + "</w:p>";
    Body += "<w:tbl><w:tr>" + cell("Results") + cell("Wells") + "</w:tr><w:tr>" + cell("2023") + cell("48") +
            "</w:tr></w:tbl>" + word_paragraph("Each well serves about forty households.") +
            styled("Heading1", "Introduction") + word_paragraph("The project brings safe water to twelve villages.") +
            styled("Heading1", "Results") + word_paragraph("Forty-eight wells were dug.");
    QTemporaryDir Folder;
    const QString Path = write_word_fixture(
        {.Body = Body, .Styles = TITLE_AND_HEADING_STYLES, .Media = {{"image1.png", png_bytes(40, 20)}}},
        Folder.filePath(QStringLiteral("contents.docx")));
    for (const bool IsKeepAsked : {false, true}) {
        SCOPED_TRACE(IsKeepAsked ? "kept as written" : "the writer's own");
        const Landed Read = land(Path, false, false, IsKeepAsked);
        const QString Page = Read.Lines.join(u'\n');
        for (const QString& Paragraph :
             Written + QStringList{QStringLiteral("Each well serves about forty households.")}) {
            EXPECT_TRUE(Read.Lines.contains(Paragraph)) << Paragraph.toStdString() << "\n" << Page.toStdString();
        }
        // The writer's picture lands once, with the writer's text.
        EXPECT_EQ(Read.Prepared.Build.Html.count(QStringLiteral("<img")), 1) << Read.Prepared.Build.Html.toStdString();
        // Its entries name the headings found: it is rebuilt.
        const auto Contents = std::find_if(Read.Prepared.Plan.Items.cbegin(), Read.Prepared.Plan.Items.cend(),
                                           [](const PlanItem& Item) { return Item.OrgKey == CONTENTS_KEY; });
        ASSERT_NE(Contents, Read.Prepared.Plan.Items.cend());
        EXPECT_EQ(Contents->Action, ACTION_FILL_TEMPLATE);
        QTextDocument Landing;
        Landing.setHtml(Read.Prepared.Build.Html);
        const WordShortfall Shortfall = word_shortfall(*plain_file_paragraphs(Path), Landing.toPlainText());
        EXPECT_EQ(Shortfall.Missing, 0) << Shortfall.Examples.join(u" | ").toStdString();
    }
}
