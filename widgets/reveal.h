#pragma once

#include <QString>

// Shows a file the program has just written in the platform's file manager, so the user
// sees where it went. On macOS the Finder shows it selected; elsewhere its folder opens.

// The platform's own name for the action: "Reveal in Finder" on macOS, "Show in Folder"
// elsewhere. Always the same text.
QString reveal_action_label();
// The label of every control that reveals a file.
extern const QString REVEAL_ACTION_LABEL;

// True when the file manager was asked to show FilePath (a file or a folder); false when
// nothing could be shown, a missing path included. Never throws and never waits for the
// file manager.
bool reveal_in_file_manager(const QString& FilePath);
