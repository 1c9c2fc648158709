#pragma once

// The element-list operations of a segment are members of the segment base; their definitions
// live in segment_element_lists.cpp.
#include "anim/track_segment.h"
