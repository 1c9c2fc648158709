#pragma once

#include <vector>

class ImageFile;
class SceneMember;
struct ShadingNeeds;

// What a material stack asks of the material an item names. Kept apart so that the stack and its
// file format do not depend on the material's own header.

// The material's style number (0 Standard ... 7 Fresnel), or -1 for no material.
int stackMaterialStyle(const SceneMember* material);
// The material's see-through query (flag and out passed through).
bool stackMaterialSeeThrough(const SceneMember* material, int flag, void* out);
// The size of the image the material uses in a channel (0 to 9); false when it uses none.
bool stackMaterialImageSize(const SceneMember* material, int channel, int& widthOut,
                            int& heightOut);
// Adds what the material needs to the needs record.
void stackMaterialNeeds(const SceneMember* material, ShadingNeeds& needs);
// Whether one of the material's image shaders uses an image file that cannot be loaded; the
// collecting form appends those files.
bool stackMaterialUsesMissingImage(const SceneMember* material);
void stackMaterialMissingImages(const SceneMember* material, std::vector<ImageFile*>& list);
