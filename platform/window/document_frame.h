#pragma once

#include <string_view>

namespace plat {

class Canvas;

// The frame the program draws itself around a document window that sits inside the main window,
// where no window manager decorates it: a border and a title bar that carries the title and, at
// its right end, a close box. Everything in pixels of the window's own coordinates; the content
// lies inside the frame.
class DocumentFrame {
  public:
    static constexpr int kBorder = 3;
    static constexpr int kTitleHeight = 18;
    static constexpr int kCloseSize = 12;

    enum class Part { outside, content, titleBar, closeBox, border };

    struct Box {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
        bool contains(int x, int y) const {
            return x >= left && x < right && y >= top && y < bottom;
        }
    };

    // The content of a window of that size (empty, never inverted, for a window too small).
    static Box content(int width, int height);
    static Box closeBox(int width);
    // The part of the frame under a point.
    static Part partAt(int width, int height, int x, int y);
    // The window size that holds content of that size.
    static int outerWidth(int contentWidth) { return contentWidth + 2 * kBorder; }
    static int outerHeight(int contentHeight) { return contentHeight + kTitleHeight + 2 * kBorder; }
    // Border, title bar, title (cut with "..." where it does not fit) and close box; a pressed
    // close box shows sunken.
    static void draw(Canvas& canvas, int width, int height, std::string_view title, bool active,
                     bool closePressed);
};

}  // namespace plat
