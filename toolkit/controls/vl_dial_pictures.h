#pragma once

#include "toolkit/vl_picture.h"

// The faces of the direction knob (32 x 32: 28130 and 28131, or 20602 and 20603 on a darker
// ground), the rotation trackball (46 x 46: 28110 idle, 28111 free, 28112 X, 28113 Y, 28114 Z)
// and the scale cube (46 x 46: 28120 to 28124 in the same order), drawn by the program. An
// unknown id gives an empty picture.
vlPicture dialPicture(int id);
