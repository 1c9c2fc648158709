#pragma once

#include <cstdint>

#include "toolkit/ui_string_source.h"

// The lower libraries' way to the catalogue: answers with uiString, so it follows the table the
// application holds (none before start-up, none after shut-down).
class CatalogueStringSource : public UiStringSource {
  public:
    const char* uiString(int32_t index) const override;
};
