/*
 * Passes string look-ups on to the catalogue's free function and keeps nothing itself.
 */
#include "app/shell/catalogue_string_source.h"

#include "app/shell/ui_strings.h"

const char* CatalogueStringSource::uiString(int32_t index) const {
    // Without the leading :: the method would call itself endlessly.
    return ::uiString(index);
}
