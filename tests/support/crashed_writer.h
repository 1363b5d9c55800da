#pragma once

#include <QString>

// Runs Sql Times over the database inside one transaction in a child process, with a
// tiny page cache so that changed pages reach the file, then kills the child with
// SIGKILL before it commits: what a crash or power loss in the middle of a write
// leaves behind (a hot rollback journal beside a half-written database). Fails the
// test when the child did not die that way or left no journal.
void kill_writer_inside_transaction(const QString& DbPath, const QString& Sql, int Times);
