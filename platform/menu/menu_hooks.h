#pragma once

#include "platform/menu/menu.h"

namespace plat::menu_detail {

// Called before a drop-down opens, so that a document list it shows names the windows as they
// are titled now.
void beforePopupOpens(Menu menu);

}  // namespace plat::menu_detail
