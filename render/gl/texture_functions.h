#pragma once

#include <cstdint>
#include <vector>

// Pictures become OpenGL textures here for the libraries above this one, which do not see GL
// themselves. Names are made in the context family's master context and counted like every
// other GL object.

// A new texture name in the current context, or 0 without one.
uint32_t genImageTexture();
// Uploads a picture of float (floats) or 8-bit RGBA pixels to the name with every mipmap level,
// row 0 as the texture's first row. -1 without pixels or with a size below 1; GL errors are read
// and dropped.
int uploadMipmappedTexture(uint32_t name, int width, int height, bool floats, const void* pixels);
// Uploads 8-bit RGBA pixels (rows packed, row 0 first) as every mipmap level of the 2D texture
// bound in the current context, in the internal format given. Pictures up to 256 x 256 whose
// sides are powers of two get their smaller levels from halveRgba8, the same bytes the driver
// makes: the driver would otherwise compile a drawing program for each new texture size, which
// costs far more than the halving; other sizes are left to the driver.
void uploadRgba8WithMipmaps(uint32_t internalFormat, int width, int height,
                            const unsigned char* pixels);
// The next mipmap level of an 8-bit RGBA picture with even sides (or a side of 1, kept): each
// byte the mean of its 2 x 2 block, rounded up at halves, taken across and then down, as the
// driver's linear filtering of 8-bit textures gives it.
void halveRgba8(int width, int height, const unsigned char* in, std::vector<unsigned char>& out);

// Deletes a texture made in the family of that generation (a texture of an earlier family died
// with it and is only forgotten), making the master context current for it; sets the name to 0.
void deleteImageTexture(uint32_t& name, int generation);
// Switches the one-, two-dimensional and rectangle texture targets off.
void disableTexturing();
// Switches exactly one target on: 0 rectangle, 1 one-dimensional, 2 two-dimensional; any other
// mode changes nothing.
void enableTextureTarget(int mode);
