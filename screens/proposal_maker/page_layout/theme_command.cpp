// The theme command: the picker, then the theme's fonts, pictures and margins on the open
// proposal, saved at once.
#include "screens/proposal_maker/page_layout/theme_command.h"

#include <QTextDocument>
#include <optional>

#include "models/proposal.h"
#include "screens/proposal_maker/maker_context.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/page_layout/theme_dialog.h"
#include "screens/proposal_maker/roles/maker_pages.h"
#include "screens/proposal_maker/roles/maker_view_loading.h"
#include "services/visuals/document_visuals.h"
#include "widgets/dialogs.h"

namespace {

const ThemeDefinition* find_theme(const QString& Name) {
    for (const auto& [Key, Theme] : THEMES) {
        if (Key == Name) {
            return &Theme;
        }
    }
    return nullptr;
}

}  // namespace

ThemeCommand::ThemeCommand(MakerContext& Document, MakerViewLoading& Loading, MakerPages& Pages, QObject* Parent)
    : QObject(Parent), _document(Document), _loading(Loading), _pages(Pages) {}

void ThemeCommand::on_theme_clicked() {
    if (!_document.Checks.require_open_proposal()) {
        return;
    }
    {
        const Proposal& Record = *_document.Open.record();
        ThemePickerDialog Picker(Record.ThemeName, _document.Screen, Record.PreserveSourceFormatting,
                                 Record.ImportedFrom);
        if (exec_dialog(Picker) != QDialog::Accepted || !_document.Open.record()) {
            return;
        }
        const ThemeDefinition* Theme = find_theme(Picker.selected_theme_name());
        if (Theme == nullptr) {
            return;
        }
        const Proposal& Open = *_document.Open.record();
        _document.Open.edit_record([&Picker, Theme](Proposal& Themed) {
            // No answer means the question was not asked: the stored flag stays as it is.
            if (const std::optional<bool> KeepSource = Picker.keep_source_formatting()) {
                Themed.PreserveSourceFormatting = *KeepSource;
            }
            Themed.ThemeName = Picker.selected_theme_name();
            Themed.MarginTopCm = Theme->MarginTopCm;
            Themed.MarginBottomCm = Theme->MarginBottomCm;
            Themed.MarginLeftCm = Theme->MarginLeftCm;
            Themed.MarginRightCm = Theme->MarginRightCm;
        });
        // The sheets take the new margins first: the editor keeps a change of its sheet
        // margins as an undo step of its own, and below the fonts and the pictures it is not
        // what the writer's two undos take back (the proposal keeps the theme's margins).
        // Margins, fonts and pictures each change the whole text: it is laid out once, after.
        const auto Restyle = _loading.hold_restyle();
        _document.Open.tell_page_setup_changed();
        QTextDocument& Document = _document.Open.text();
        if (!Open.PreserveSourceFormatting) {
            apply_theme_to_document(Document, *Theme);
        }
        rerender_document_visuals(Document, *Theme, _pages.visual_store());
    }
    // New fonts and margins change what fits on the cover and the Contents page.
    _document.Open.tell_structure_changed();
}
