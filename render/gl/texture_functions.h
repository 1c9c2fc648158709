#pragma once

#include <cstdint>

// Pictures become OpenGL textures here for the libraries above this one, which do not see GL
// themselves. Names are made in the context family's master context and counted like every
// other GL object.

// A new texture name in the current context, or 0 without one.
uint32_t genImageTexture();
// Uploads a picture of float (floats) or 8-bit RGBA pixels to the name with every mipmap level,
// row 0 as the texture's first row. -1 without pixels or with a size below 1; GL errors are read
// and dropped.
int uploadMipmappedTexture(uint32_t name, int width, int height, bool floats, const void* pixels);
// Deletes a texture made in the family of that generation (a texture of an earlier family died
// with it and is only forgotten), making the master context current for it; sets the name to 0.
void deleteImageTexture(uint32_t& name, int generation);
// Switches the one-, two-dimensional and rectangle texture targets off.
void disableTexturing();
// Switches exactly one target on: 0 rectangle, 1 one-dimensional, 2 two-dimensional; any other
// mode changes nothing.
void enableTextureTarget(int mode);
