#include <gtest/gtest.h>
#include <cmath>

#include <QApplication>
#include <QDialog>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <memory>
#include <utility>

#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/editor/page_setup.h"
#include "screens/proposal_maker/import/import_feature.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/screen.h"
#include "services/document/contents_fit.h"
#include "services/document/print_layout.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/proposal_maker_probe.h"
#include "tests/support/proposal_maker_records.h"
#include "tests/support/proposal_maker_screen_test.h"
#include "widgets/dialogs.h"

namespace {

// A cover and a Contents page that the section after it still runs on from: not settled.
const QString UNSETTLED_HTML = QStringLiteral(
    "<p>Clean Water for Twelve Villages</p><p>Asha Foundation</p>"
    "<h1 style=\"page-break-before:always;\">Contents</h1><p>1. Summary</p>"
    "<h1>1. Summary</h1><p>The villages keep the wells in repair.</p>");

class ScreenPageSetupTest : public ProposalMakerScreenTest {
protected:
    // A maker shown with Record stored and opened.
    ProposalMakerScreen* open_stored(Proposal Record) {
        Record.Title = QStringLiteral("Clean Water");
        _id = store_proposal(Record);
        ProposalMakerScreen* Maker = make_screen();
        ProposalMakerProbe::skip_auto_open(Maker);
        Maker->resize(1280, 800);
        Maker->show();
        QApplication::processEvents();
        EXPECT_TRUE(Maker->open_saved_proposal(static_cast<int>(_id)));
        return Maker;
    }

    // The editor's root frame carries the margins and the strips of its sheets.
    static QTextFrameFormat sheet_frame(const ProposalMakerScreen* Maker) {
        return maker_editor(Maker)->document()->rootFrame()->frameFormat();
    }

    // The (header, footer) strips in cm the editor was handed, read back from its sheet.
    static std::pair<double, double> strips_cm(const ProposalMakerScreen* Maker) {
        const Proposal& Record = *ProposalMakerProbe::open(Maker).record();
        const QTextFrameFormat Frame = sheet_frame(Maker);
        return {Frame.topMargin() / DOCUMENT_PX_PER_CM - Record.MarginTopCm,
                (Frame.bottomMargin() - PAGE_GAP_PX) / DOCUMENT_PX_PER_CM - Record.MarginBottomCm};
    }

    qint64 _id = 0;
};

}  // namespace

// ---- Page metrics ----------------------------------------------------------------------------

TEST_F(ScreenPageSetupTest, TheEditorGetsTheExportsStripsWithTheHeadersShareOnTop) {
    struct Case {
        const char* Name;
        QString Header, Footer;
        bool ShowPageNumbers;
        double HeaderCm, TotalCm;
    };
    const Case Cases[] = {
        {"none", QString(), QString(), false, 0.0, 0.0},
        {"spaces only", QStringLiteral("   "), QStringLiteral(" \t"), false, 0.0, 0.0},
        {"page numbers only", QString(), QString(), true, 0.0, 0.91722},
        {"header only", QStringLiteral("{title}"), QString(), false, 0.98778, 0.98778},
        {"both", QStringLiteral("{title}"), QStringLiteral("Confidential"), true, 0.98778, 1.905},
    };
    Proposal Record;
    Record.MarginTopCm = 3.0;
    Record.MarginBottomCm = 2.0;
    ProposalMakerScreen* Maker = open_stored(Record);
    OpenProposal& Open = ProposalMakerProbe::open(Maker);
    for (const Case& Each : Cases) {
        Open.edit_record([&Each](Proposal& Edited) {
            Edited.HeaderText = Each.Header;
            Edited.FooterText = Each.Footer;
            Edited.ShowPageNumbers = Each.ShowPageNumbers;
        });
        ProposalMakerProbe::pages(*Maker).apply_page_metrics();
        const auto [Header, Footer] = strips_cm(Maker);
        EXPECT_NEAR(Header, Each.HeaderCm, 1e-4) << Each.Name;
        EXPECT_NEAR(Header + Footer, Each.TotalCm, 1e-4) << Each.Name;
    }
    // The sheet's text area is the printed one: 29.7 cm less 5 cm of margins and both strips.
    const QTextFrameFormat Frame = sheet_frame(Maker);
    EXPECT_NEAR(PAGE_HEIGHT_CM - (Frame.topMargin() + Frame.bottomMargin() - PAGE_GAP_PX) / DOCUMENT_PX_PER_CM, 22.795,
                1e-4);
}

TEST_F(ScreenPageSetupTest, MarginsAndTheThemesBodyFontArePushedOntoTheEditor) {
    struct Case {
        QString ThemeName;
        QString Family;
    };
    const Case Cases[] = {
        {QStringLiteral("Modern Blue"), QStringLiteral("Arial")},
        {QStringLiteral("Formal Tender"), theme_for(QStringLiteral("Formal Tender")).BodyFontFamily},
        // A name the themes do not hold gets the default theme's font; the margins are used either way.
        {QStringLiteral("Sunset"), theme_for(QStringLiteral("Classic")).BodyFontFamily},
    };
    Proposal Record;
    Record.ShowPageNumbers = false;
    ProposalMakerScreen* Maker = open_stored(Record);
    OpenProposal& Open = ProposalMakerProbe::open(Maker);
    for (const Case& Each : Cases) {
        Open.edit_record([&Each](Proposal& Edited) {
            Edited.ThemeName = Each.ThemeName;
            Edited.MarginTopCm = 3.0;
            Edited.MarginBottomCm = 2.0;
            Edited.MarginLeftCm = 1.5;
            Edited.MarginRightCm = 2.5;
        });
        ProposalMakerProbe::pages(*Maker).apply_document_margins();
        const QTextFrameFormat Frame = sheet_frame(Maker);
        EXPECT_NEAR(Frame.leftMargin(), std::round(1.5 * DOCUMENT_PX_PER_CM), 1e-6) << Each.ThemeName.toStdString();
        // The text is the printed width, a whole pixel; the right margin takes the rest.
        EXPECT_NEAR(maker_editor(Maker)->document()->textWidth() - Frame.leftMargin() - Frame.rightMargin(),
                    std::floor((21.0 - 1.5 - 2.5) * DOCUMENT_PX_PER_CM), 1e-6)
            << Each.ThemeName.toStdString();
        EXPECT_NEAR(Frame.topMargin(), 3.0 * DOCUMENT_PX_PER_CM, 1e-6) << Each.ThemeName.toStdString();
        EXPECT_NEAR(Frame.bottomMargin(), 2.0 * DOCUMENT_PX_PER_CM + PAGE_GAP_PX, 1e-6) << Each.ThemeName.toStdString();
        const QFont Body = maker_editor(Maker)->document()->defaultFont();
        EXPECT_EQ(Body.family(), Each.Family);
        EXPECT_EQ(Body.pointSizeF(), BODY_POINT_SIZE);
    }
}

// ---- The header and footer command ----------------------------------------------------------

// Save, even with nothing changed in the dialog, lays the pages out again, settles the first
// pages and saves at once; Cancel does none of it. (The Contents numbers follow the change
// as they follow every change that moves the pages.)
TEST_F(ScreenPageSetupTest, SavingTheHeaderAndFooterRelaysSettlesAndSaves) {
    Proposal Record;
    Record.ContentHtml = UNSETTLED_HTML;
    Record.ShowPageNumbers = false;
    ProposalMakerScreen* Maker = open_stored(Record);
    ProposalEditor* Editor = maker_editor(Maker);
    QTextDocument* Document = Editor->document();
    // The load settled the first pages: the stored form is put back to be settled again.
    Editor->setHtml(UNSETTLED_HTML);
    ProposalMakerProbe::pages(*Maker).apply_page_metrics();
    Document->clearUndoRedoStacks();
    // A header the sheets do not show yet.
    ProposalMakerProbe::open(Maker).edit_record(
        [&](Proposal& Edited) { Edited.HeaderText = QStringLiteral("{title}"); });
    const auto summary_starts_page = [Document] {
        return starts_new_page(Document->findBlock(Document->toPlainText().lastIndexOf(QStringLiteral("1. Summary"))));
    };
    ASSERT_FALSE(summary_starts_page());

    bool IsAccepting = false;
    ScopedDialogHandlers Handlers(
        {.Exec = [&IsAccepting](QDialog&) { return int(IsAccepting ? QDialog::Accepted : QDialog::Rejected); }});
    const int Revision = Document->revision();
    ProposalMakerProbe::pages(*Maker).on_header_footer_clicked();
    EXPECT_EQ(Document->revision(), Revision);
    EXPECT_FALSE(ProposalMakerProbe::open(Maker).last_saved_at());
    EXPECT_NEAR(strips_cm(Maker).first, 0.0, 1e-6);

    IsAccepting = true;
    ProposalMakerProbe::pages(*Maker).on_header_footer_clicked();
    EXPECT_NEAR(strips_cm(Maker).first, 0.98778, 1e-4);
    EXPECT_TRUE(summary_starts_page());
    // The settling is the writer's undo step; the strips are not.
    EXPECT_TRUE(Document->isUndoAvailable());
    EXPECT_TRUE(ProposalMakerProbe::open(Maker).last_saved_at());
    const std::optional<Proposal> Stored = ProposalRepository().get_by_id(_id);
    EXPECT_EQ(Stored->HeaderText, QStringLiteral("{title}"));
    EXPECT_EQ(Stored->ContentHtml, Editor->toHtml());
}
