#pragma once

class QThread;

// The process-wide keeper of worker threads whose owner no longer waits for them. A
// running QThread must never be destroyed; handed to the keeper, it is deleted (through
// deleteLater on the thread that owns the object) once it has finished, or at once when
// it already has. Safe on any thread; a thread handed over twice is kept once.
void keep_thread_until_finished(QThread* Thread);

// Threads handed over that have not finished yet.
int kept_thread_count();

// Waits up to TimeoutMs for the kept threads to finish, for the end of the program: a thread
// still running while the process ends may use what is already being torn down. Whether all
// of them finished. Call it on the GUI thread once its event loop has ended.
bool wait_for_kept_threads(int TimeoutMs);
