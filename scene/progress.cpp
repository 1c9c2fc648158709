/*
 * Keeps the registered watcher, the one watching now, the abort flag and the status word as plain
 * globals. Registering a watcher does not open a watch.
 */
#include "scene/progress.h"

namespace progress_detail {

ProgressWatcher* registered = nullptr;
ProgressWatcher* watching = nullptr;
bool abortFlag = false;
int status = 0;

}  // namespace progress_detail

ProgressWatcher* progressWatcher() {
    return progress_detail::registered;
}

void setProgressWatcher(ProgressWatcher* watcher) {
    progress_detail::registered = watcher;
}

// Scopes nest: opening B inside A keeps A in previous_, and closing B puts A back. A null watcher
// silences reports until its scope ends.
ProgressWatch::ProgressWatch(ProgressWatcher* watcher) : previous_(progress_detail::watching) {
    progress_detail::watching = watcher;
}

ProgressWatch::~ProgressWatch() {
    progress_detail::watching = previous_;
}

bool progressWatched() {
    return progress_detail::watching != nullptr;
}

void setProgressAbort(bool abort, int status) {
    progress_detail::abortFlag = abort;
    progress_detail::status = status;
}

bool reportProgress(int done, int total) {
    if (progress_detail::watching != nullptr) progress_detail::watching->progressed(done, total);
    return progress_detail::abortFlag;
}

int progressState() {
    return progress_detail::status;
}
