#pragma once

// Where a drag was pressed and where the pointer is now; `moved` once the pointer has left the
// place of the press, so that a press and release without moving is a click.
struct vlPointerDrag {
    int pressX = 0;
    int pressY = 0;
    int lastX = 0;
    int lastY = 0;
    bool moved = false;

    void press(int x, int y) {
        pressX = lastX = x;
        pressY = lastY = y;
        moved = false;
    }
    void follow(int x, int y) {
        moved = moved || x != pressX || y != pressY;
        lastX = x;
        lastY = y;
    }
};
