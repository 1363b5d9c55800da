#pragma once

class AppContext;

// Registers the seven content screens by key, in the order the window's module loads
// them: "Dashboard", "GrantCallIntake", "NGOProfile", "ProposalMaker", "BudgetTemplates",
// "FunderFinder", "Settings".
// A screen that works with stores or services is built with a copy of Context kept in its
// builder. Start-up calls it once, with the program's context, before the main window is
// registered.
void register_content_screens(const AppContext& Context);
