#pragma once

#include <QList>
#include <QString>

// The processes this one started that still run (zombies left out), and those they started,
// as long as their parent runs: read from /proc. Empty off Linux.
QList<qint64> running_descendants();

// Writes Bin/soffice, a stand-in for LibreOffice that never finishes: it starts a helper of
// its own (a long sleep) and writes both process ids to PidsFile once they run.
void write_stalling_converter(const QString& Bin, const QString& PidsFile);
