#pragma once

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "screens/proposal_maker/maker_constants.h"
#include "screens/proposal_maker/panel/panel_pages.h"
#include "screens/proposal_maker/screen.h"
#include "storage/repositories/ngo_profile_repository.h"
#include "storage/repositories/proposal_repository.h"
#include "tests/support/ai_provider_fixture.h"
#include "tests/support/maker_screen.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/sections_panel_probe.h"

// The proposal maker against the stand-in model server: a screen shown until its AI check
// has ended, a stored proposal with an empty "Executive Summary", and Generate clicked for it
// as the writer does.
class MakerModelScreenTest : public AiProviderTest {
protected:
    void TearDown() override {
        close_maker_screen(_screen);
        AiProviderTest::TearDown();
    }

    ProposalMakerScreen* checked_screen() {
        _screen = std::make_unique<ProposalMakerScreen>();
        EXPECT_EQ(chip()->accessibleName(), QStringLiteral("Checking AI\u2026"));
        // At its default size the checklist's buttons can be squeezed to nothing.
        _screen->resize(1280, 800);
        _screen->show();  // the check starts on the first show
        EXPECT_TRUE(
            wait_until([this] { return chip()->accessibleName() != QStringLiteral("Checking AI\u2026"); }, 30000));
        return _screen.get();
    }

    const QLabel* chip() const { return maker_widget<QLabel>(_screen.get(), "RibbonAiStatus"); }

    // Stores a profile and a proposal (by default only an empty "Executive Summary") before
    // the screen is made, which reads the profiles; returns the proposal's id.
    static qint64 store_proposal(const QString& ContentHtml = QStringLiteral("<h1>Executive Summary</h1><p></p>")) {
        NGOProfile Profile = sample_ngo_profile();
        Profile.OrganizationId = DEFAULT_ORGANIZATION_ID;
        NGOProfileRepository().save(Profile);
        Proposal Record;
        Record.Title = QStringLiteral("Water");
        Record.ContentHtml = ContentHtml;
        return ProposalRepository().save(Record);
    }

    // Opens the proposal on the shown screen and clicks Generate for its section, as the
    // writer does.
    SectionsPanel* generate_executive_summary(qint64 Id) {
        EXPECT_TRUE(_screen->open_saved_proposal(static_cast<int>(Id)));
        SectionsPanel* Panel = maker_sections_panel(_screen.get());
        for (int Row = 0; Row < SectionsPanelProbe::list_widget(*Panel)->count(); ++Row) {
            QListWidgetItem* Item = SectionsPanelProbe::list_widget(*Panel)->item(Row);
            Item->setSelected(Item->data(SECTION_NAME_ROLE).toString() == QLatin1String("Executive Summary"));
        }
        EXPECT_GT(SectionsPanelProbe::generate_button(*Panel)->height(), 0) << "a button with no room takes no click";
        QTest::mouseClick(SectionsPanelProbe::generate_button(*Panel), Qt::LeftButton);
        return Panel;
    }

    // The texts of the toasts over the screen, one per line.
    QString toasts() const { return maker_toast_texts(_screen.get()).join(QLatin1Char('\n')); }

    std::unique_ptr<ProposalMakerScreen> _screen;
};
