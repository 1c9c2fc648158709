/*
 * Stores the text batch applier for renderQueueItem, which checks for null; the pointer is not
 * owned, and the latest registration wins.
 */
#include "project/text_batch_applier.h"

namespace text_batch_applier_detail {

TextBatchApplier*& registered() {
    static TextBatchApplier* applier = nullptr;
    return applier;
}

}  // namespace text_batch_applier_detail

TextBatchApplier* textBatchApplier() {
    return text_batch_applier_detail::registered();
}

void setTextBatchApplier(TextBatchApplier* applier) {
    text_batch_applier_detail::registered() = applier;
}
