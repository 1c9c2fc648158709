#include "scene/progress.h"

namespace progress_detail {

ProgressCallback callback = nullptr;
void* context = nullptr;
bool abortFlag = false;
int status = 0;

}  // namespace progress_detail

void setProgressCallback(ProgressCallback function, void* context) {
    progress_detail::callback = function;
    progress_detail::context = context;
}

void setProgressAbort(bool abort, int status) {
    progress_detail::abortFlag = abort;
    progress_detail::status = status;
}

bool reportProgress(int done, int total) {
    if (progress_detail::callback != nullptr)
        progress_detail::callback(progress_detail::context, done, total);
    return progress_detail::abortFlag;
}

int progressState() {
    return progress_detail::status;
}
