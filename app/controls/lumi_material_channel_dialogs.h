#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/vl_rect.h"

class NodeTransform;
class vlWindow;

// The transform dialog while a shader block has it open: loaded before its modal run, read by
// the block at every live update and once more after it closes.
class LumiTransformEditor {
  public:
    virtual ~LumiTransformEditor() = default;
    // Loads every field (translation, rotation and scale) from the transform.
    virtual void setup(const NodeTransform& transform) = 0;
    // The edited translation, rotation and scale into the transform.
    virtual void applyTo(NodeTransform& transform) const = 0;
    virtual bool autoApply() const = 0;
    virtual void setAutoApply(bool on) = 0;
    // Runs the modal loop; true when the dialog was closed with OK.
    virtual bool run() = 0;
    // Where the dialog was when it closed.
    virtual void position(int* x, int* y) const = 0;

  protected:
    LumiTransformEditor() = default;
    LumiTransformEditor(const LumiTransformEditor&) = default;
    LumiTransformEditor& operator=(const LumiTransformEditor&) = default;
};

// A one-value dialog (the shader blur) while it is open.
class LumiValueEditor {
  public:
    virtual ~LumiValueEditor() = default;
    virtual void setValue(double value) = 0;
    // Its slider's value, or its numeric field's when it has one.
    virtual double value() const = 0;
    // Runs the modal loop; true when the dialog was closed with OK.
    virtual bool run() = 0;
    virtual void position(int* x, int* y) const = 0;

  protected:
    LumiValueEditor() = default;
    LumiValueEditor(const LumiValueEditor&) = default;
    LumiValueEditor& operator=(const LumiValueEditor&) = default;
};

// What the material channel rows and their shader block controls ask of the dialog windows and
// of the scene manager. The dialog windows fill it in at start-up (optional); the answers
// written here are those of a program without them: no dialog opens, which counts as Cancel,
// and no layer maps are offered.
class LumiMaterialChannelDialogs {
  public:
    virtual ~LumiMaterialChannelDialogs() = default;
    // A transform dialog that sends `target` the command id at every live change; none when the
    // program has no dialog windows.
    virtual std::unique_ptr<LumiTransformEditor> makeTransformDialog(const vlRect& bounds,
                                                                     const char* title,
                                                                     vlWindow* target,
                                                                     int32_t commandId);
    // A one-value dialog of the range that sends `target` the command id at every live change.
    virtual std::unique_ptr<LumiValueEditor> makeValueDialog(const vlRect& bounds, vlWindow* owner,
                                                             const char* title, const char* label,
                                                             double minimum, double maximum,
                                                             vlWindow* target, int32_t commandId);
    // The number prompt, opened with the default printed "%g". True with the answer read as a
    // number (text that is no number reads as 0); false on Cancel or an empty answer, with the
    // default in *answer.
    virtual bool askNumber(vlWindow* owner, const char* prompt, double defaultValue,
                           double* answer);
    // The layer-map ids offered at the end of the shader type menus: below 1000 host layers,
    // 1000 the flag image, above 1000 other layer maps.
    virtual std::vector<int> layerMapIds() const;

  protected:
    LumiMaterialChannelDialogs() = default;
    LumiMaterialChannelDialogs(const LumiMaterialChannelDialogs&) = default;
    LumiMaterialChannelDialogs& operator=(const LumiMaterialChannelDialogs&) = default;
};

// The registered dialogs, or none (main thread). materialChannelDialogs() answers with the
// registered object or with one that gives the default answers.
LumiMaterialChannelDialogs* registeredMaterialChannelDialogs();
LumiMaterialChannelDialogs& materialChannelDialogs();
void setMaterialChannelDialogs(LumiMaterialChannelDialogs* dialogs);
