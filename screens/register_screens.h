#pragma once

// Registers the seven content screens by key, in the order the window's module loads
// them: "Dashboard", "GrantCallIntake", "NGOProfile", "ProposalMaker", "BudgetTemplates",
// "FunderFinder", "Settings". A screen that is built replaces its placeholder line here.
// Start-up calls it before the main window is registered.
void register_content_screens();
