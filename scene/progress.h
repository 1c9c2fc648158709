#pragma once

// The one process-wide progress report of long loops (loading, rendering, fragmenting,
// importing): the loop reports how far it got, an installed callback shows it, and the loop
// stops once the abort flag is raised. Main thread only; the callback runs inside reportProgress.

// Called with the installer's context, the work done and the total.
using ProgressCallback = void (*)(void* context, int done, int total);

// Installs the callback and its context; (none, none) removes it.
void setProgressCallback(ProgressCallback function, void* context);
// Stores the abort flag and the status word. Callers reset both with (false, 0) before and after
// a long operation; a callback raises abort with (true, 0).
void setProgressAbort(bool abort, int status);
// Calls the callback (when installed) with (context, done, total), then answers the abort flag, so
// that a callback can stop the loop that reported.
bool reportProgress(int done, int total);
// The stored status word.
int progressState();
