/*
 * Keeps two parallel vectors of edit fields, one name and one description per row, and turns
 * command ids back into rows. A rebuild pass calls place for the rows and makes their fields;
 * later calls only move, show or hide them.
 */
#include "app/panels/swatch_row_fields.h"

#include <algorithm>
#include <cstring>

#include "app/panels/swatch_panel_commands.h"
#include "project/libraries/lumi_style.h"
#include "scene/scene.h"
#include "scene/scene_utils.h"

void SwatchRowFields::clear() {
    names_.clear();
    descriptions_.clear();
}

bool SwatchRowFields::place(int k, vlWindow* pane, int32_t cellId, const vlRect& nameRect,
                            const vlRect& descriptionRect, bool rebuild, bool shown) {
    const size_t i = static_cast<size_t>(k);
    // The vectors only grow here. Without rebuild the row must already have its slot, since the
    // indexing below is unchecked.
    if (rebuild) {
        names_.resize(std::max(names_.size(), i + 1));
        descriptions_.resize(std::max(descriptions_.size(), i + 1));
    }
    auto& name = names_[i];
    auto& description = descriptions_[i];
    const bool made = name == nullptr;
    // Both fields of a row are made together, so a missing name stands for a missing pair.
    if (made) {
        // An emptied name falls back to the one before; a description may be left empty.
        name = std::make_unique<vlEditField>(nameRect, pane, cellId + 1, false, false, false, false,
                                             false, false, false, false, false);
        description = std::make_unique<vlEditField>(descriptionRect, pane, cellId + 2, false, true,
                                                    false, false, false, false, false, true, false);
    } else {
        name->setBounds(nameRect);
        description->setBounds(descriptionRect);
    }
    for (vlEditField* field : {name.get(), description.get()}) {
        if (shown && field->isHidden()) field->show();
        if (!shown && !field->isHidden()) field->hide();
    }
    return made;
}

SwatchRowFields::Hit SwatchRowFields::hit(int32_t id, int32_t firstRowId, int32_t idsPerRow) const {
    // With a first id of 100 and 3 ids per row, id 104 gives offset 4: row 1, remainder 1, its
    // name. 105 is its description, and 103, remainder 0, is the cell itself and no hit.
    const int64_t offset = int64_t{id} - firstRowId;
    if (offset < 0 || offset % idsPerRow == 0) return {};
    const int64_t k = offset / idsPerRow;
    if (k >= static_cast<int64_t>(names_.size())) return {};
    return {static_cast<int>(k), offset % idsPerRow == 1};
}

bool SwatchRowFields::rename(int k, LumiStyleManager& manager, LumiStyle& record, int kind) {
    vlEditField* field = name(k);
    if (field == nullptr) return false;
    const std::string typed = field->getText();
    if (typed.empty() || typed == record.name()) return false;
    // The prompt works on a fixed buffer. Copying one character less than its size into zeroed
    // memory keeps the terminator, and a longer name is cut.
    char text[Scene::kNameBufferSize] = {};
    std::strncpy(text, typed.c_str(), sizeof text - 1);
    if (!promptRenameMember(text, kind)) return false;
    const bool renamed = swatch_panel_commands::renameSwatch(manager, record, text);
    field->setText(record.name());
    return renamed;
}
