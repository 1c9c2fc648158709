#pragma once

#include <cstdint>
#include <vector>

struct RenderView;

// The offline banner: 128 x 16 pixels, rows from the top, RGBA bytes; "<<OFFLINE>>" in white on
// black, drawn with the label font.
inline constexpr int kOfflineBannerWidth = 128;
inline constexpr int kOfflineBannerHeight = 16;
std::vector<uint8_t> offlineBannerPixels();

// A rectangle in window pixels of the current viewport, from the bottom left.
struct WindowRect {
    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
};
// The four 27-pixel bars of the offline frame (bottom, top, left, right) and the two banner
// quads centred in the bottom and top bars, for a viewport of that size.
struct OfflineFrame {
    WindowRect bars[4];
    WindowRect banners[2];
};
OfflineFrame offlineFrame(const RenderView& view, int width, int height);

// Shown while the program renders a frame to a file or applies an animation preset (`offline`):
// red translucent bars round the view with the banner in the top and bottom ones.
void drawOfflineFrame(const RenderView& view, bool offline);
// Deletes the banner texture; the master context must be current.
void releaseBannerTexture();
// The sketch of the freehand tool: a square at its first point and a line through its points.
void drawSketchLine(const RenderView& view);
