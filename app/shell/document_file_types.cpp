/*
 * Holds the constant table from which the desktop entry takes its MIME names and the MIME
 * description its names, comments and globs. The span points into static storage, so it stays
 * valid for the whole run.
 */
#include "app/shell/document_file_types.h"

#include <array>

namespace {

// The count is part of the type: a new row needs it raised.
constexpr std::array<DocumentFileType, 6> kTypes = {{
    {".vlp", "Velloran.Facetforge.Project", 2, "application/x-velloran-facetforge-project",
     "Facetforge project"},
    {".vli", "Velloran.LightingStyle.Swatch", 3, "application/x-velloran-lightingstyle-swatch",
     "Facetforge lighting style library"},
    {".vll", "Velloran.Lighting.Swatch", 4, "application/x-velloran-lighting-swatch",
     "Facetforge light library"},
    {".vlm", "Velloran.Material.Swatch", 5, "application/x-velloran-material-swatch",
     "Facetforge material library"},
    {".vls", "Velloran.ObjectStyle.Swatch", 6, "application/x-velloran-objectstyle-swatch",
     "Facetforge object style library"},
    {".vlo", "Velloran.Object.Icon", 7, "application/x-velloran-object-icon", "Facetforge object"},
}};

}  // namespace

std::span<const DocumentFileType> documentFileTypes() {
    return kTypes;
}
