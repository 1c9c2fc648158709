#pragma once

class vlPicture;

// The program's bitmap resources, drawn by the program itself at their fixed sizes: the frames'
// tab and scroller pieces (22000 to 22010) and the frame window's bar tiles (22020, 22022).
// Fills the picture and returns true for a known id; false leaves it alone.
bool drawResourceBitmap(int id, vlPicture& out);
// The controls' bitmaps: dropper 323, 324, 1507; twirl arrows 1073, 1075, 20636, 20637;
// picture placeholders 28100, 28103, 358, 360.
bool drawControlBitmap(int id, vlPicture& out);

// The shared picture of a bitmap resource, made on first use and kept until freePictureCache;
// an unknown id gives an empty picture, cached too.
vlPicture* pictureForResource(int id);
void freePictureCache();
