#pragma once

#include "screens/proposal_maker/maker_services.h"

class AiModelManager;
class AppContext;
class LocaleService;
class OpenProposal;
class ProposalEditor;
class QWidget;

// chrome/
class HeaderBar;
class Ribbon;
class FontGroup;
class FormatCommands;
class StatusBand;
class EmptyState;
// editor/
class PageSetup;
// panel/
class RightPanel;
class SectionsController;
class DonorReqsController;
// generation/
class GenerationController;
class SelectionActions;
class AiLabels;
// lifecycle/
class Autosave;
class Pickers;
class ProposalLifecycle;
class ExportCommand;
// page_layout/
class VisualEditing;
class InsertPageCommand;
class PreviewCommand;
class ThemeCommand;
// versions/
class VersionCommands;
// Features that arrive later, each a small interface with a null object until then.
class BudgetFeature;
class AnswersFeature;
class TemplatesFeature;
class ImportFeature;
class PageLayoutFeature;

// The parts of the proposal maker, as the screen made them: each part reaches the others
// through this. A pointer is null until the screen has made that part.
struct MakerParts {
    MakerServices* Services = nullptr;
    OpenProposal* Open = nullptr;
    ProposalEditor* Editor = nullptr;

    HeaderBar* Header = nullptr;
    Ribbon* RibbonBar = nullptr;
    FontGroup* Fonts = nullptr;
    FormatCommands* Format = nullptr;
    StatusBand* Status = nullptr;
    EmptyState* Empty = nullptr;

    PageSetup* Pages = nullptr;

    RightPanel* Panel = nullptr;
    SectionsController* Sections = nullptr;
    DonorReqsController* DonorReqs = nullptr;

    GenerationController* Generation = nullptr;
    SelectionActions* Selection = nullptr;
    AiLabels* Labels = nullptr;

    Autosave* Saving = nullptr;
    Pickers* Choosers = nullptr;
    ProposalLifecycle* Lifecycle = nullptr;
    ExportCommand* Export = nullptr;

    VisualEditing* Visuals = nullptr;
    InsertPageCommand* InsertPage = nullptr;
    PreviewCommand* Preview = nullptr;
    ThemeCommand* Theme = nullptr;

    VersionCommands* Versions = nullptr;

    BudgetFeature* Budget = nullptr;
    AnswersFeature* Answers = nullptr;
    TemplatesFeature* Templates = nullptr;
    ImportFeature* Import = nullptr;
    PageLayoutFeature* Layout = nullptr;

    // The screen the parts make up: the parent of their dialogs and message boxes.
    QWidget* Screen = nullptr;

    // False once the screen is going away or the program quits: late work then does nothing.
    bool is_alive() const { return !IsClosing; }
    bool IsClosing = false;
};
