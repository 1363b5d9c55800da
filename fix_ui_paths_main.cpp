// The developer's command "fix_ui_paths": repairs the image and resource paths of the
// designer files under --root/--ui-dir after the project's folders moved.
#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>
#include <cstdio>

#include "utils/fix_ui_paths.h"

int main(int Argc, char** Argv) {
    QCoreApplication App(Argc, Argv);
    QTextStream Out(stdout);
    QTextStream Err(stderr);
    return run_fix_ui_paths(QCoreApplication::arguments().mid(1), Out, Err);
}
