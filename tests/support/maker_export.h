#pragma once

#include <QString>
#include <QStringList>

class ProposalMakerScreen;

// What one export through the maker's Export button showed: every box in order as
// "title: text", and whether the file was written.
struct MakerExport {
    QStringList Boxes;
    bool IsWritten = false;
};

// Exports the proposal open in Screen as FormatKey ("pdf", "docx" …) into Path as a writer
// does: "Export ▾", the format's row, the save dialog answered with Path, and every warning
// before the file answered with the way on ("Export anyway", "Yes"). Waits until the file is
// written or the export has reported.
MakerExport export_from_maker(ProposalMakerScreen& Screen, const QString& FormatKey, const QString& Path);
