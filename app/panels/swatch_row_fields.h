#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/vl_rect.h"
#include "toolkit/controls/vl_edit_field.h"

class LumiStyle;
class LumiStyleManager;
class vlWindow;

// The name and description fields beside the rows of a swatch bin that lists its records as rows
// (lighting styles, object styles with names shown): made as rows appear, moved with their row,
// and what is typed taken into the record once an edit is finished. A row's cell, name field and
// description field take consecutive command ids.
class SwatchRowFields {
  public:
    vlEditField* name(int k) const { return at(names_, k); }
    vlEditField* description(int k) const { return at(descriptions_, k); }
    void clear();

    // Row k's fields made with the ids after its cell's (true), or moved (false); a rebuild
    // first makes room for the row. They show only while shown.
    bool place(int k, vlWindow* pane, int32_t cellId, const vlRect& nameRect,
               const vlRect& descriptionRect, bool rebuild, bool shown);

    // The row whose field sent the command, and whether it is the name; row -1 when the id is
    // no row's field.
    struct Hit {
        int row = -1;
        bool name = false;
    };
    Hit hit(int32_t id, int32_t firstRowId, int32_t idsPerRow) const;

    // The name typed into row k's field given to the record and its swatch file, after the
    // rename prompt (which checks swatch files of that kind) accepts it. The field then shows
    // the record's name, which is the old one when the file could not move. Whether the record
    // took a new name.
    bool rename(int k, LumiStyleManager& manager, LumiStyle& record, int kind);

    // The text typed into row k's description field given to the record (of a kind with a
    // description). Whether it changed.
    template <class Style>
    bool describe(int k, Style* record) const {
        vlEditField* field = description(k);
        if (record == nullptr || field == nullptr) return false;
        const std::string text = field->getText();
        return text != record->description() && record->setDescription(text);
    }

  private:
    using Fields = std::vector<std::unique_ptr<vlEditField>>;
    static vlEditField* at(const Fields& fields, int k) {
        return k >= 0 && k < static_cast<int>(fields.size()) ? fields[static_cast<size_t>(k)].get()
                                                             : nullptr;
    }

    Fields names_;
    Fields descriptions_;
};
