#pragma once

class AppConfig;
class QApplication;

// Dresses the application once at start-up, on the GUI thread, right after the
// application object exists: puts the program's own style beneath everything, takes the
// font settings from Config, sets the default font, registers the faces saved from
// imported PDFs, installs the one application stylesheet (whose arrow images need the
// application object) and gives every dialog a dialog's frame.
void apply_application_look(QApplication& App, const AppConfig& Config);
// The same with the stored settings; an error of AppConfig::load() reaches the caller.
void apply_application_look(QApplication& App);
