#pragma once

class QThread;

// The process-wide keeper of worker threads whose owner no longer waits for them. A
// running QThread must never be destroyed; handed to the keeper, it is deleted (through
// deleteLater on the thread that owns the object) once it has finished, or at once when
// it already has. Safe on any thread; a thread handed over twice is kept once.
void keep_thread_until_finished(QThread* Thread);

// Threads handed over that have not finished yet.
int kept_thread_count();
