#pragma once

#include "core/vl_rect.h"

// Where the text manager puts the font menu. The window toolkit's popup menu implements it; the
// text layer only says what goes in.
class FontMenuSink {
  public:
    virtual ~FontMenuSink() = default;

    // An item with its command id (ids start at 1).
    virtual void addItem(const char* text, int commandId) = 0;
    virtual void addSeparator() = 0;
    // A new submenu control at the given place, added under text; the caller then fills it.
    // The sink owns it.
    virtual FontMenuSink& addSubmenu(const char* text, const vlRect& placement) = 0;
};
