// Gallery sheets: the answer library, as the Answers tab of the maker and as its dialog.
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "screens/proposal_maker/answers/answer_library_dialog.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/panel/right_panel.h"
#include "screens/proposal_maker/panel/sections_controller.h"
#include "screens/proposal_maker/screen.h"
#include "storage/repositories/answer_repository.h"
#include "storage/repositories/ngo_profile_repository.h"
#include "storage/repositories/proposal_repository.h"
#include "tests/gallery/gallery_sheet.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/proposal_maker_probe.h"
#include "utils/sqlite_db.h"

namespace {

// One row of sample data as plain UTF-8 text. An empty Section means the answer suits any section,
// and Tags is a comma-separated list that is split when the row is stored.
struct SheetAnswer {
    const char* Label;
    const char* Section;
    const char* Tags;
    const char* Text;
    int UsedCount;
};

// An organisation's library: answers for two sections, two for any section, and uses.
void store_library() {
    const SheetAnswer Answers[] = {
        {"About Asha Foundation (short)", "", "org, profile",
         "Asha Foundation has worked with farming families in Tumakuru district since 2009, bringing safe water, "
         "school sanitation and women's savings groups to 48 villages.",
         3},
        {"Why water first", "Problem Statement", "water",
         "Two in five households walk more than a kilometre for drinking water; in the dry months girls miss school "
         "to fetch it.",
         3},
        {"Village water committees", "Sustainability", "water, governance",
         "Each village elects a water committee of seven, at least four of them women, which collects a monthly user "
         "fee and keeps the pumps running after the project ends.",
         1},
        {"Our audited finances", "", "finance",
         "Our accounts are audited every year by an independent chartered accountant; the last three reports are "
         "annexed.",
         0},
        {"Monitoring in brief", "M&E", "m&e, water",
         "Field staff record water quality and pump uptime monthly; a quarterly review with the committees decides "
         "what to change.",
         2},
        {"Summary of the 2026 project", "Executive Summary", "summary",
         "Clean water for twelve villages of Koratagere block within two years, run by the villages themselves.", 0},
    };
    const AnswerRepository Store;
    for (const SheetAnswer& Each : Answers) {
        AnswerSnippet Snippet;
        Snippet.Label = QString::fromUtf8(Each.Label);
        // Rows name sections by their title, as a reader sees it; the stored answer carries the
        // key derived from it.
        Snippet.SectionKey = section_key_for(QString::fromUtf8(Each.Section));
        Snippet.Tags = tags_from_text(QString::fromUtf8(Each.Tags));
        // The sample text is plain, so it is escaped before being wrapped in a paragraph: a
        // character such as & or < would otherwise be read as markup.
        Snippet.BodyHtml =
            QStringLiteral("<p>") + QString::fromUtf8(Each.Text).toHtmlEscaped() + QStringLiteral("</p>");
        // Has to come before the update below, which dereferences Snippet.Id; nothing else in this
        // loop gives the snippet an id.
        Store.save(Snippet);
        // The use count is written straight into the row, through a connection to the same
        // database file, because the snippet is saved without one. This gives the library answers
        // with 0 to 3 uses.
        SqliteConnection(Store.db_path())
            .execute(QStringLiteral("UPDATE answer_snippets SET UsedCount=? WHERE Id=?"),
                     {Each.UsedCount, *Snippet.Id});
    }
}

// The maker with a short proposal open, the caret in its Problem Statement and the Answers
// tab in front: that section's answers and the any-section ones, the rest folded.
std::unique_ptr<QWidget> maker_answers_tab_sheet() {
    // Library, profile and proposal are all stored before the screen is created, so whatever it
    // reads while starting up already finds them.
    store_library();
    NGOProfile Profile;
    Profile.NGOName = QStringLiteral("Asha Foundation");
    NGOProfileRepository().save(Profile);
    Proposal Record;
    Record.Title = QStringLiteral("Clean Water for Koratagere");
    // Two numbered headings give the proposal two sections. The words "Most households" occur only
    // in the second, and the caret is placed by searching for them, so the two texts must be
    // changed together.
    Record.ContentHtml = QStringLiteral(
        "<h1>1. Executive Summary</h1><p>Twelve villages will run their own water supply.</p>"
        "<h1>2. Problem Statement</h1><p>Most households walk far for water in the dry months.</p>");
    const qint64 Id = ProposalRepository().save(Record);
    auto Screen = std::make_unique<ProposalMakerScreen>();
    ProposalMakerProbe::skip_auto_open(Screen.get());
    // The check is started and then waited for, so its outcome is settled before the proposal
    // opens and the picture does not depend on timing.
    ProposalMakerProbe::start_ai_status_check(Screen.get());
    ProposalMakerProbe::wait_for_ai_status_check(Screen.get());
    Screen->open_saved_proposal(static_cast<int>(Id));
    QTextCursor Caret = maker_editor(Screen.get())->document()->find(QStringLiteral("Most households"));
    // find returns a cursor with the match selected. Dropping the selection leaves a bare caret
    // just after the words, still inside the Problem Statement, so no highlight appears in the
    // sheet.
    Caret.clearSelection();
    maker_editor(Screen.get())->setTextCursor(Caret);
    // Runs after the caret has moved, since the answers offered depend on the section the caret is
    // in.
    ProposalMakerProbe::sections(*Screen).refresh_sections();
    // The index is asked of the panel, not written as a number, so the right tab is chosen even if
    // the tabs are reordered.
    maker_right_tabs(Screen.get())->setCurrentIndex(ProposalMakerProbe::panel(*Screen).answers_tab_index());
    return Screen;
}

// The library as Manage opens it: the whole list, the most used answer shown.
std::unique_ptr<QWidget> answer_library_sheet() {
    store_library();
    // Static because the dialog is returned and goes on being used after this function ends; a
    // local repository would be gone by then.
    static const AnswerRepository Store;
    return opened(std::make_unique<AnswerLibraryDialog>(Store, DEFAULT_ORGANIZATION_ID, nullptr, true,
                                                        QStringLiteral("Problem Statement")));
}

// A selection saved from the editor: a new answer with its bold word, filed under the
// caret's section, waiting for its label.
std::unique_ptr<QWidget> answer_library_edit_sheet() {
    store_library();
    static const AnswerRepository Store;
    // Unlike the sheet above, this one passes a piece of HTML as the last argument, which opens
    // the dialog on a new answer instead of a stored one. The bold tag is there to show that
    // formatting survives the trip from the editor.
    return opened(std::make_unique<AnswerLibraryDialog>(
        Store, DEFAULT_ORGANIZATION_ID, nullptr, true, QStringLiteral("Sustainability"),
        QStringLiteral("<p>After the project ends, the <b>village water committees</b> keep the pumps running from "
                       "a monthly user fee they collect themselves.</p>")));
}

}  // namespace

void gallery::add_answers_sheets(std::vector<GallerySheet>& Sheets) {
    // Only function addresses are listed, so nothing is stored or opened until a sheet is built.
    // The maker needs a fixed screen size; the dialogs pass QSize(), which is not valid, and a
    // sheet without a valid size is shown at its widget's size hint.
    Sheets.insert(Sheets.end(), {
                                    {"maker_answers_tab", &maker_answers_tab_sheet, QSize(1280, 800)},
                                    {"answer_library", &answer_library_sheet, QSize()},
                                    {"answer_library_edit", &answer_library_edit_sheet, QSize()},
                                });
}
