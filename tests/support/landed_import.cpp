#include "tests/support/landed_import.h"

#include <QApplication>
#include <QByteArrayList>
#include <QDialog>
#include <QMessageBox>
#include <iterator>
#include <memory>

#include "screens/proposal_maker/import/import_controller.h"
#include "screens/proposal_maker/import/import_landing.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/screen.h"
#include "storage/repositories/ngo_profile_repository.h"
#include "storage/repositories/proposal_repository.h"
#include "tests/support/ai_runtime_fixture.h"
#include "tests/support/import_probe.h"
#include "tests/support/maker_screen.h"
#include "tests/support/proposal_maker_probe.h"
#include "widgets/dialogs.h"

namespace {

// Long enough for 20,000 paragraphs on a loaded machine; the wait ends as soon as it lands.
constexpr int LANDING_WAIT_MS = 600000;

}  // namespace

WordFixture long_word_fixture(int Paragraphs, bool IsHeaded) {
    WordFixture Fixture;
    if (IsHeaded) {
        Fixture.Styles =
            "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/>"
            "<w:rPr><w:b/><w:sz w:val=\"32\"/></w:rPr></w:style>";
    }
    for (int Index = 0; Index < Paragraphs; ++Index) {
        if (IsHeaded && Index % 12 == 0) {
            Fixture.Body +=
                word_paragraph(QStringLiteral("Part %1 of the work in the villages").arg(Index / 12 + 1).toUtf8(),
                               "<w:pStyle w:val=\"Heading1\"/>");
        }
        Fixture.Body += word_paragraph(
            QStringLiteral("Sentence %1 tells what the mentors did in the villages this year.").arg(Index).toUtf8());
    }
    return Fixture;
}

WordFixture peers_report_fixture(int Paragraphs) {
    static const QByteArray SENTENCES[] = {
        "The mentors met the village committees every second week of the dry season, and the minutes of each "
        "meeting were read aloud before the next one began.",
        "Forty-two households in the ward now draw water from the repaired wells, which saves the girls of those "
        "families about three hours a day.",
        "Our field officers kept a record of every visit, so that the district office could see which villages "
        "still waited for their pumps.",
        "The budget for the second year keeps the same share for training as the first, while the cost of spare "
        "parts falls as the committees learn to mend the pumps themselves.",
        "Where a committee asked for help with its accounts, a volunteer from the cooperative sat with its "
        "treasurer until the books balanced.",
    };
    WordFixture Fixture = long_word_fixture(0, true);
    Fixture.Body = word_paragraph("Programme report", "<w:pStyle w:val=\"Heading1\"/>") +
                   word_paragraph("Written by the Kestrel Valley Water Trust.");
    for (int Index = 0; Index < Paragraphs; ++Index) {
        if (Index % 12 == 0) {
            Fixture.Body += word_paragraph(
                QByteArray("Part ") + QByteArray::number(Index / 12 + 1) + " of the work in the villages",
                "<w:pStyle w:val=\"Heading1\"/>");
        }
        QByteArrayList Sentences;
        for (int Sentence = 0; Sentence < 2 + Index % 3; ++Sentence) {
            Sentences << SENTENCES[(Index + Sentence) % std::size(SENTENCES)];
        }
        Fixture.Body += word_paragraph(Sentences.join(' '));
    }
    return Fixture;
}

GrantCall twelve_point_call() {
    GrantCall Call;
    Call.Title = QStringLiteral("Mentors in Every Village");
    Call.DonorName = QStringLiteral("Lakeside Education Trust");
    for (const char* Point :
         {"Describe the mentors' visits to the families", "Name the villages served and their schools",
          "A monitoring and evaluation plan with yearly targets", "Safeguarding policy for children",
          "Letters of support from the district education office", "Sustainability after the grant ends",
          "Gender balance among the mentors", "Audited financial statements for the last two years",
          "Risk register with mitigation measures", "Part 1 of the work in the villages: 500 words",
          "Part 7 of the work in the villages: 2,000 characters",
          "Part 1600 of the work in the villages (maximum 1 page)"}) {
        Call.Checklist.append(make_checklist_item(QString::fromUtf8(Point), QStringLiteral("Narrative"),
                                                  QStringLiteral("required"), QString(), false));
    }
    return Call;
}

QString landed_import_html(const QString& Path) {
    const std::optional<Proposal> Landed = landed_import(Path);
    return Landed ? Landed->ContentHtml : QString();
}

QString landed_import_html(ProposalMakerScreen& Screen, const QString& Path) {
    const std::optional<Proposal> Landed = landed_import(Screen, Path);
    return Landed ? Landed->ContentHtml : QString();
}

std::optional<Proposal> landed_import(const QString& Path) {
    auto Screen = std::make_unique<ProposalMakerScreen>();
    ProposalMakerProbe::skip_auto_open(Screen.get());
    Screen->resize(1280, 800);
    Screen->show();
    QApplication::processEvents();
    std::optional<Proposal> Landed = landed_import(*Screen, Path);
    close_maker_screen(Screen);
    return Landed;
}

std::optional<Proposal> landed_import(ProposalMakerScreen& Screen, const QString& Path) {
    NGOProfile Profile = NGOProfileRepository().get_or_create();
    if (Profile.NGOName.isEmpty()) {
        Profile.NGOName = QStringLiteral("Asha Trust");
        NGOProfileRepository().save(Profile);
    }
    DialogHandlers Handlers;
    Handlers.OpenFile = [Path](QWidget*, const QString&, const QString&, const QString&) { return Path; };
    Handlers.Exec = [](QDialog&) { return int(QMessageBox::Ok); };
    const ScopedDialogHandlers Answered(Handlers);

    ImportController& Import = ImportProbe::controller(Screen);
    const ImportLanding& Landing = ImportProbe::landing(Import);
    OpenProposal& Open = ProposalMakerProbe::open(&Screen);
    // The landing's own save is the first to end after its last turn.
    bool IsStored = false;
    const QMetaObject::Connection Counted = QObject::connect(
        &Open, &OpenProposal::Saved, [&] { IsStored = IsStored || (!Landing.is_unfinished() && Open.import_plan()); });
    std::optional<Proposal> Landed;
    if (Import.import_existing_proposal() &&
        wait_until([&] { return IsStored && !ImportProbe::is_reading(Import); }, LANDING_WAIT_MS) && Open.record() &&
        Open.record()->Id) {
        Landed = ProposalRepository().get_by_id(*Open.record()->Id);
    }
    QObject::disconnect(Counted);
    ImportProbe::retire_import_generation(Import);
    wait_until([&] { return ImportProbe::retired_import_generations(Import).isEmpty(); }, LANDING_WAIT_MS);
    return Landed;
}
