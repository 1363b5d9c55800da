#pragma once

#include <QObject>
#include <QString>

#include "screens/proposal_maker/maker_parts.h"

class QWidget;

// The "Export ▾" menu and the fixed sequence behind each of its rows: fresh contents page
// numbers, the minimum length, the file, the warnings about unfinished work (each can be
// heeded or overridden, in a fixed order), a version as exported, the file itself and a
// toast that shows where it went. Boxes and toasts belong to Window. GUI thread only.
class ExportCommand : public QObject {
    Q_OBJECT

public:
    ExportCommand(MakerParts& Parts, QWidget* Window, QObject* Parent = nullptr);

    // Opens the menu of formats under the Export button; each row carries its format key
    // as its data.
    void _on_export_menu();
    void _on_export_format_selected(const QString& FormatKey);

private:
    MakerParts& _parts;
    QWidget* _window = nullptr;
};
