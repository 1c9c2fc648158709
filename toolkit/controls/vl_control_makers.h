#pragma once

#include <cstdint>

#include "core/vl_color.h"

class vlButton;
class vlCapEd;
class vlCaption;
class vlCheckbox;
class vlDirectionKnob;
class vlDivider;
class vlEditField;
class vlFill;
class vlMenu;
class vlPictureButton;
class vlPictureFrame;
class vlSlider;
class vlWindow;

// The standard controls of panels at their fixed sizes, built at a point in any parent. Each
// returns the new control; the caller owns it.

// The grey of the dividers the makers build (16-bit channels 26214).
vlColor paneLineColor();

vlPictureFrame* makePictureFrame(vlWindow* parent, int x, int y, int width, int height,
                                 int32_t commandId);
vlPictureButton* makePictureButton(vlWindow* parent, int x, int y, int width, int height,
                                   int32_t commandId);
// Height 15, text left and centred vertically.
vlCaption* makeLabel(vlWindow* parent, int x, int y, int width, const char* text);
// Text placed 5 pixels right and down from the corner.
vlCaption* makeCaption(vlWindow* parent, int x, int y, int width, int height, const char* text);
// Height 16 when height is 0; the text is set when one is given.
vlEditField* makeEditField(vlWindow* parent, int x, int y, int width, int32_t commandId,
                           const char* text, bool numericOnly, int height);
// The field's corner at (x, y), the caption left of it; numbers only.
vlCapEd* makeCapEd(vlWindow* parent, int x, int y, int captionWidth, int fieldWidth,
                   int32_t commandId, const char* captionText, double value, double step,
                   double bigStep);
// Height 16, small font.
vlMenu* makeMenu(vlWindow* parent, int x, int y, int width, int32_t commandId);
// Height 28, with its field; decimals truncated toward zero.
vlSlider* makeSlider(vlWindow* parent, int x, int y, int width, int32_t commandId, const char* name,
                     double minimum, double maximum, double value, double decimals, bool wideField);
// Width textWidth + 20, height 16 (tall: 32).
vlCheckbox* makeCheckbox(vlWindow* parent, int x, int y, int textWidth, int32_t commandId,
                         const char* text, bool startChecked);
vlCheckbox* makeTallCheckbox(vlWindow* parent, int x, int y, int textWidth, int32_t commandId,
                             const char* text, bool startChecked);
// Height 16.
vlButton* makeButton(vlWindow* parent, int x, int y, int width, int32_t commandId,
                     const char* label);
// Two pixels thick, in the line grey and its darker shade.
vlDivider* makeVerticalDivider(vlWindow* parent, int x, int y, int height);
vlDivider* makeHorizontalDivider(vlWindow* parent, int x, int y, int width);
// 135 x 40, with its fields and the alternative pictures.
vlDirectionKnob* makeKnob(vlWindow* parent, int x, int y, int32_t commandId, const char* name,
                          double angle, double secondAngle, bool twoHandles);
// An outline in the line grey.
vlFill* makeFill(vlWindow* parent, int x, int y, int width, int height);
