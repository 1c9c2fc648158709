/*
 * Collects edited records while a control is held and writes their swatch files when the press
 * ends. An edit outside a press goes through the same path at once. At the end of a press the
 * waiting list is emptied into a local one, extended by the object styles that use an edited
 * material, and saved entry by entry. The waiting list holds plain pointers, so a record that goes
 * away must be taken out with forget.
 */
#include "project/libraries/swatch_edit_saver.h"

#include <algorithm>

#include "materials/material_x.h"
#include "project/libraries/lumi_object_style.h"
#include "project/libraries/lumi_style.h"
#include "project/libraries/style_managers.h"

namespace swatch_edit_saver_detail {

// The object style records in the bin whose style wears the material.
std::vector<LumiStyle*> stylesWearing(const SceneMember* material) {
    std::vector<LumiStyle*> found;
    LumiObjectStyleManager* styles = styleManagers().objectStyles;
    if (styles == nullptr || material == nullptr) return found;
    StyleList& list = styles->list();
    for (int i = 0; i < list.count(); ++i) {
        auto* record = dynamic_cast<LumiObjectStyle*>(list.at(i));
        if (record != nullptr && record->inBin() && record->usesMaterial(material))
            found.push_back(record);
    }
    return found;
}

}  // namespace swatch_edit_saver_detail

using namespace swatch_edit_saver_detail;

void SwatchEditSaver::pressStarted() {
    // Writing the leftovers also clears held_, so the flag has to be set after this.
    if (!pending_.empty()) pressEnded();
    held_ = true;
}

void SwatchEditSaver::edited(LumiStyleManager& manager, LumiStyle& record) {
    record.setThumbnailStale(true);
    if (!record.inBin()) return;
    // A drag reports the same record many times, but it is queued once and so written once.
    const bool known = std::any_of(pending_.begin(), pending_.end(),
                                   [&record](const Pending& p) { return p.record == &record; });
    if (!known) pending_.push_back({&manager, &record});
    if (!held_) pressEnded();
}

int SwatchEditSaver::pressEnded() {
    held_ = false;
    std::vector<Pending> work;
    // The waiting list is emptied before any saving starts, so an edit reported meanwhile cannot
    // change the list being walked.
    work.swap(pending_);
    // A material's object styles are saved with it, each once.
    const size_t edited = work.size();
    for (size_t i = 0; i < edited; ++i) {
        if (dynamic_cast<MaterialX*>(work[i].record->member()) == nullptr) continue;
        for (LumiStyle* style : stylesWearing(work[i].record->member())) {
            style->setThumbnailStale(true);
            const bool known = std::any_of(work.begin(), work.end(),
                                           [style](const Pending& p) { return p.record == style; });
            if (!known) work.push_back({styleManagers().objectStyles, style});
        }
    }
    int result = 0;
    // A failed save does not stop the others. One failure is enough to make the result -1.
    for (const Pending& entry : work)
        if (save(entry) != 0) result = -1;
    return result;
}

int SwatchEditSaver::save(const Pending& entry) {
    LumiStyle& record = *entry.record;
    // A record may have left the bin or lost its member since it was queued. That counts as
    // success with nothing to write.
    if (!record.inBin() || !record.hasMember()) return 0;
    // The file carries the picture: it is drawn before the file is written.
    int width = 0;
    int height = 0;
    record.binThumbnailSize(width, height);
    record.thumbnail(width, height, nullptr);
    ++filesWritten_;
    return entry.manager->writeSwatchIndex(&record, false);
}

void SwatchEditSaver::forget(const LumiStyle* record) {
    pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                                  [record](const Pending& p) { return p.record == record; }),
                   pending_.end());
}

SwatchEditSaver& swatchEditSaver() {
    // Never destroyed: records held by other static objects tell it of their end at exit.
    static auto* saver = new SwatchEditSaver();
    return *saver;
}
