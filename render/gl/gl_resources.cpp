/*
 * Empties the caches shared by all views while the master context is current, then lets the scope
 * restore the caller's context.
 */
#include "render/gl/gl_resources.h"

#include "render/gl/background_plane.h"
#include "render/gl/gl_context_family.h"
#include "render/gl/gl_mesh_buffers.h"
#include "render/gl/material_textures.h"
#include "render/gl/offline_frame.h"
#include "render/gl/view_labels.h"

void releaseGLResources() {
    if (!glFamilyMade()) return;
    GLContextScope scope;
    if (makeSharedCurrent() != nullptr) {
        releaseCheckerTexture();
        releaseBannerTexture();
        releaseGlyphTexture();
        GLMeshBuffers::shared().release();
    }
    // Runs even when the master context could not be made current.
    releaseMaterialTextures();
}
