#pragma once

class QApplication;

// Dresses the application once at start-up, on the GUI thread, right after the
// application object exists: loads the font settings, sets the default font and then
// installs the one application stylesheet (whose arrow images need the application).
// An error of the settings file reaches the caller.
void apply_application_look(QApplication& App);
