#pragma once

#include <cstdint>

#include "text/fonts/font.h"

// What the CFF (Type 2) and Type 1 charstring interpreters keep while one glyph is drawn.
//
// Both readers lay out a contour the same way: its start point, then three points (control,
// control, on) per segment; a line is a segment whose control points lie on its ends.
struct CharstringState {
    // Kinds of path step, kept in lastKind.
    enum Kind : int32_t { kNone = 0, kMove = 1, kLine = 2, kCurve = 3 };

    // Type 2 allows 48 operands and Type 1 24; a deeper stack only comes from a damaged font.
    static constexpr int32_t kMaxStack = 48;

    GlyphRecord* record = nullptr;  // the record being filled
    int32_t x = 0;                  // current point, font units
    int32_t y = 0;
    // CFF: the current point in 1/65536 font units, as fractional operands leave it; x and y
    // are it in whole units as stored.
    int64_t fixedX = 0;
    int64_t fixedY = 0;
    int32_t pointType = 1;
    int64_t startX = 0;  // first point of the open contour (CFF closes back to it; 16.16)
    int64_t startY = 0;
    bool startSet = false;
    bool contourOpen = false;
    int32_t lastKind = kNone;

    // Operand stack, bottom first.
    int32_t stack[kMaxStack] = {};
    int32_t stackCount = 0;
    // Type 1: the values callothersubr hands to pop, top last.
    int32_t psStack[kMaxStack] = {};
    int32_t psCount = 0;

    // False (and nothing pushed) when the stack is full.
    bool push(int32_t value) {
        if (stackCount >= kMaxStack) return false;
        stack[stackCount++] = value;
        return true;
    }
    int32_t pop() { return stackCount > 0 ? stack[--stackCount] : 0; }
    void clear() { stackCount = 0; }
    // Operand i counted from the bottom.
    int32_t at(int32_t i) const { return i >= 0 && i < stackCount ? stack[i] : 0; }
    // Drops the bottom operand (a glyph width in front of the first stem or move).
    void dropBottom() {
        if (stackCount <= 0) return;
        for (int32_t i = 1; i < stackCount; ++i)
            stack[i - 1] = stack[i];
        --stackCount;
    }

    // --- path building, shared by both readers ---
    // Appends an empty contour to the record and opens it.
    void openContour();
    // The open contour: the record's last.
    GlyphContourSpan<GlyphPoint> contour() {
        return record->contours[record->contours.count() - 1];
    }
    // Lays out one path step in the open contour, the current point having just moved from
    // (fromX, fromY) to (x, y): a move puts the new point on the outline (replacing the point of
    // a move just before it); a line or a curve's first point starts an empty contour with the
    // point it leaves; a line adds control, control, on (its control points on its ends), a curve
    // point adds the new point with onCurve. Then lastKind is the step's kind and the font's box
    // takes in the current point.
    void layOutStep(int32_t kind, int32_t fromX, int32_t fromY, bool onCurve, velloran::Font& font);
};
