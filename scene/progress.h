#pragma once

// The one progress report of long loops (loading, rendering, fragmenting, importing): the loop
// reports how far it got, the watcher of the operation under way is told, and the loop stops once
// the abort flag is raised. Main thread only; the watcher runs inside reportProgress.

// Told how far a loop got; it may stop the loop by raising the abort flag with
// setProgressAbort(true, 0) (as the program's Escape key does).
class ProgressWatcher {
  public:
    virtual ~ProgressWatcher() = default;
    virtual void progressed(int done, int total) = 0;

  protected:
    ProgressWatcher() = default;
    ProgressWatcher(const ProgressWatcher&) = default;
    ProgressWatcher& operator=(const ProgressWatcher&) = default;
};

// The program's watcher, registered at start-up: the one an operation that lets the user stop it
// watches with.
ProgressWatcher* progressWatcher();
void setProgressWatcher(ProgressWatcher* watcher);

// An operation under watch: while the scope lives, reports go to its watcher (the program's by
// default; a tool or a test brings its own); the one watching before comes back after. Without an
// open watch reports only answer the abort flag.
class ProgressWatch {
  public:
    explicit ProgressWatch(ProgressWatcher* watcher = progressWatcher());
    ~ProgressWatch();
    ProgressWatch(const ProgressWatch&) = delete;
    ProgressWatch& operator=(const ProgressWatch&) = delete;

  private:
    ProgressWatcher* previous_;
};

// Whether an operation's watch is open now.
bool progressWatched();

// Stores the abort flag and the status word. Callers reset both with (false, 0) before and after
// a long operation; a watcher raises abort with (true, 0).
void setProgressAbort(bool abort, int status);
// Tells the watching watcher (when a watch is open) of (done, total), then answers the abort flag,
// so that a watcher can stop the loop that reported.
bool reportProgress(int done, int total);
// The stored status word.
int progressState();
