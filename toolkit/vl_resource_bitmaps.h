#pragma once

class vlPicture;

// The program's bitmap resources: its own PNGs first (vl_toolkit_pictures.h), then those drawn
// by the program itself at their fixed sizes: the frames' tab and scroller pieces (22000 to
// 22010), the frame window's bar tiles (22020, 22022) and a labelled two-tab strip with its first
// (22030) or second (22031) tab selected.
// Fills the picture and returns true for a known id; false leaves it alone.
bool drawResourceBitmap(int id, vlPicture& out);
// The controls' bitmaps: dropper 323, 324, 1507; twirl arrows 1073, 1075, 20636, 20637;
// picture placeholders 28100, 28103; the internal marble image 358, 360; the pencil tool 1612,
// 1613.
bool drawControlBitmap(int id, vlPicture& out);
// The tool shelf's buttons, 24 x 22, normal, down and disabled: modes 103-110, 312, 356; view
// tools 115-128, 170, 171, 189, 190, 207, 316; shading 208, 1021; the profile toolbar's splits
// 168, 174, 178, 179; drawing tools and their sub-tools 1600-1637, 20598-20634, 28318, 28319.
bool drawToolShelfBitmap(int id, vlPicture& out);

// The shared picture of a bitmap resource, made on first use and kept until freePictureCache;
// an unknown id gives an empty picture, cached too.
vlPicture* pictureForResource(int id);
void freePictureCache();
// How many pictures the cache holds: made, not merely named.
int cachedResourcePictureCount();
