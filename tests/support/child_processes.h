#pragma once

#include <QList>

// The processes this one started that still run (zombies left out), and those they started,
// as long as their parent runs: read from /proc. Empty off Linux.
QList<qint64> running_descendants();
