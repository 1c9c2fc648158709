#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/command_enabler.h"
#include "core/matrix4.h"
#include "scene/light_services.h"
#include "scene/node_transform.h"

class CommandIO;
class GradientUnit;
class ImageFile;
class ImageMap;
class Scene;
class Shader;
class vlWindow;

// --- shader luminance ---

// The grey value of a colour wherever shaders, shader blocks and material channels need one (the
// single-precision constants sum to 1). The image samplers use 0.299/0.587/0.114 of their own.
inline constexpr float kShaderLumR = 0.3733333349227905f;
inline constexpr float kShaderLumG = 0.3199999928474426f;
inline constexpr float kShaderLumB = 0.30666667222976685f;

inline float shaderLuminance(float r, float g, float b) {
    return kShaderLumR * r + kShaderLumG * g + kShaderLumB * b;
}
inline float shaderLuminance(const float* rgba) {
    return shaderLuminance(rgba[0], rgba[1], rgba[2]);
}

// colorsNearlyEqual (every one of the four components within 0.001) comes with the scene's
// light services.

// --- parameter rows of the shader dialog ---

// One row of the shader parameter dialog. The shader fills the rows before the dialog opens and
// reads their values back in applyParams; the dialog builds one control per row.
class LumiShaderParam {
  public:
    enum class Kind { divider, checkbox, color, slider, doubleSlider, menu };

    explicit LumiShaderParam(Kind kind) : kind_(kind) {}
    virtual ~LumiShaderParam() = default;
    LumiShaderParam(const LumiShaderParam&) = delete;
    LumiShaderParam& operator=(const LumiShaderParam&) = delete;

    Kind kind() const { return kind_; }

    bool enabled = true;
    int height = 25;  // pixels
    std::string label;
    std::string hint;
    std::string help;  // the second, longer text
    // Set when the shader changed the value itself (a preset was loaded): the dialog then
    // refreshes the row's control from the value.
    bool needsRefresh = false;

  private:
    Kind kind_;
};

class LumiShaderParamDivider : public LumiShaderParam {
  public:
    LumiShaderParamDivider() : LumiShaderParam(Kind::divider) {}
};

class LumiShaderParamCheckbox : public LumiShaderParam {
  public:
    LumiShaderParamCheckbox() : LumiShaderParam(Kind::checkbox) {}
    bool checked = false;
};

class LumiShaderParamColor : public LumiShaderParam {
  public:
    LumiShaderParamColor() : LumiShaderParam(Kind::color) {}
    int swatchWidth = 70;  // pixels
    float color[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};

class LumiShaderParamSlider : public LumiShaderParam {
  public:
    LumiShaderParamSlider() : LumiShaderParam(Kind::slider) { height = 28; }
    double minimum = 0.0;
    double maximum = 1.0;
    int decimals = 2;
    // The slider's track is non-linear around the knee value when the knee is on.
    bool kneeOn = false;
    double knee = 0.0;
    double value = 0.0;
};

class LumiShaderParamDoubleSlider : public LumiShaderParam {
  public:
    LumiShaderParamDoubleSlider() : LumiShaderParam(Kind::doubleSlider) { height = 28; }
    double minimum = 0.0;
    double maximum = 1.0;
    int decimals = 2;
    bool kneeOn = false;
    double knee = 0.0;
    double low = 0.0;
    double high = 1.0;
};

class LumiShaderParamMenu : public LumiShaderParam {
  public:
    struct Item {
        std::string name;
        int id = 0;
    };
    LumiShaderParamMenu() : LumiShaderParam(Kind::menu) {}
    std::vector<Item> items;
    // Draw the label as a caption beside the menu (without it the menu takes the whole row).
    bool showCaption = true;
    int selected = -1;  // item id, -1 for none
    // Set only on the preset menus.
    bool presetMenu = false;
};

using ShaderParamRows = std::vector<std::unique_ptr<LumiShaderParam>>;

// --- editors: the hooks through which the window toolkit shows the modal dialogs ---

// How a modal editor ended. Without a toolkit (tests, command-line tools) every hook reports
// unavailable, which the shaders treat exactly as a cancel: nothing changes.
enum class EditorResult { accepted, cancelled, unavailable };

// What the row-based shader dialog is given.
struct ShaderDialogRequest {
    const char* title = "";
    Shader* shader = nullptr;
    ShaderParamRows* rows = nullptr;
    // With an owner the dialog offers "Apply", which applies the rows and sends commandId to it.
    vlWindow* owner = nullptr;
    int commandId = 0;
    // In: where the dialog was last closed (-10000, -10000 before the first time); out: where it
    // was closed now.
    int x = -10000;
    int y = -10000;
};

class ShaderGradient;

// What an editor keeps with the shader it edits from one opening to the next (the gradient
// editor's undo history). The shader owns it and never copies or saves it.
class ShaderEditorState {
  public:
    virtual ~ShaderEditorState() = default;

  protected:
    ShaderEditorState() = default;
    ShaderEditorState(const ShaderEditorState&) = default;
    ShaderEditorState& operator=(const ShaderEditorState&) = default;
};

struct ShaderEditorHooks {
    // The modal parameter dialog. While it runs it calls shader->applyParams(*rows) after every
    // change of a row; before answering accepted it lets every row take its control's value.
    std::function<EditorResult(ShaderDialogRequest& request)> shaderDialog;
    // The system colour dialog, on 8-bit channels (in: initial colour; out: the chosen one).
    // customColors are the 16 custom colours kept while the program runs (in and out).
    std::function<EditorResult(uint8_t rgb[3], uint8_t customColors[16][3])> pickColor;
    // The file chooser: prompt and start path; chosen receives the path.
    std::function<EditorResult(const char* prompt, const std::string& start, std::string& chosen)>
        chooseOpenFile;
    // The gradient editor window on the shader's unit: only accepted changes the unit. The editor
    // keeps its undo history with the shader (its editor state).
    std::function<EditorResult(ShaderGradient& shader, bool selectFirstPreset)> gradientEditor;
    // The movie timing dialog ("Movie Options") for an image map.
    std::function<EditorResult(ImageMap& map, double framesPerSecond)> movieOptions;
};

// The process-wide hooks; the toolkit fills them in at start-up. Main thread only.
ShaderEditorHooks& shaderEditorHooks();

// --- the shader ---

// A procedural or image layer of a material channel: which straight RGBA colour, or which grey
// value, covers a footprint of texture space (the unit square is one tile) at a time.
//
// Threads: evaluate is const and is called from many render threads at once; it takes no lock and
// writes nothing. Whatever a kind derives from its parameters (tables, curves, media links) is
// built on the main thread: by its setters, keyword handlers, assign and relinkMedia.
class Shader : public CommandEnabler {
  public:
    // Kind codes.
    static constexpr int32_t kBase = 1;
    static constexpr int32_t kColor = 2;
    static constexpr int32_t kImage = 3;
    static constexpr int32_t kGradient = 4;
    static constexpr int32_t kNoisePerlin = 5;
    static constexpr int32_t kNoiseWorley = 6;
    static constexpr int32_t kGrid = 7;
    static constexpr int32_t kLayerMap = 8;  // plus the layer index

    ~Shader() override = default;

    // --- persistence ---

    // The "transform" command when the transform is not the identity; kinds write it first.
    int writeCommands(CommandIO* io) override;
    const char* className() const override { return "Shader"; }

    // --- copies and comparison ---

    // Copies kind, transform and matrix; kinds copy their own fields after calling it.
    virtual void assign(const Shader& other);
    // Kind, transformed flag and transform equal (exact components).
    bool sameTransform(const Shader& other) const;
    // Called when a material is copied between scenes with a member copy mode.
    virtual void copyIntoScene(Scene* target, Scene* source, int mode);
    // sameTransform; kinds add their parameters.
    virtual bool equals(const Shader& other) const;
    // A deep copy of the same kind.
    virtual Shader* clone() const = 0;

    // --- naming ---

    virtual const char* typeName() const = 0;
    virtual const char* displayName() const = 0;
    // The tooltip of the shader's thumbnail.
    virtual std::string hint() const = 0;

    // --- editing ---

    // The kind's parameters back to their defaults; owned data dropped.
    virtual void setDefaults() {}
    // Reads the rows of the open editor back into the shader.
    virtual void applyParams(ShaderParamRows& rows) { (void)rows; }
    virtual bool hasEditor() const = 0;
    // Runs the kind's modal editor: true when the user accepted a change.
    virtual bool edit(vlWindow* owner, int commandId, bool flagA, bool flagB);

    // --- sampling ---

    // Media width / height (image shader).
    virtual double aspect() const { return 1.0; }
    // Samples per texture unit for the block's blur kernels.
    virtual double sampleDensity() const { return 200.0; }
    // Whether the output alpha can be below 1.
    virtual bool hasAlpha() const = 0;
    // The sample: straight RGBA in out (returned). grey asks for one grey value in R, G and B.
    // The footprint runs from corner (x0, y0) to (x1, y1); time goes to media lookups;
    // pointSample samples at (x0, y0) only; ctxA and ctxB come from the channel unchanged.
    virtual float* evaluate(float* out, bool grey, double x0, double y0, double x1, double y1,
                            double time, bool pointSample, int32_t ctxA, int32_t ctxB) const = 0;
    // The texel size at which the shader is worth baking; 100000 means as large as allowed.
    virtual void textureSize(int& width, int& height) const;

    // --- media ---

    virtual double mediaDuration() const { return 0.0; }
    virtual bool isLayerMap() const { return false; }
    virtual bool usesLayer(int index) const {
        (void)index;
        return false;
    }
    virtual bool isMovie() const { return false; }
    virtual void collectMovies(std::vector<ImageFile*>& list) const { (void)list; }
    // Re-attaches to an image map of the scene. Renderers call it on the main thread for the
    // scene they render before sampling starts.
    virtual void relinkMedia(Scene* scene) { (void)scene; }
    // Marks the members the shader uses for a partial write.
    virtual void markReferences() {}

    // --- transform ---

    int32_t kind() const { return kind_; }
    bool transformed() const { return transformed_; }
    const NodeTransform& transform() const { return transform_; }
    const Matrix4& textureMatrix() const { return textureMatrix_; }
    // Copies the transform and rebuilds the texture matrix, which turns the tile about its
    // centre (0.5, 0.5); the origin is kept but takes no part.
    void setTransform(const NodeTransform& t);
    // The footprint through the texture matrix, re-ordered so that (x0, y0) is the smaller
    // corner; unchanged when the shader is not transformed.
    void transformFootprint(double& x0, double& y0, double& x1, double& y1) const;

  protected:
    Shader();
    Shader(const Shader& other);
    Shader& operator=(const Shader& other) = delete;

    // "transform" and "end"; each concrete constructor calls it before its own keywords.
    void registerShaderCommands();
    // The row-based editing protocol of the grid and noise editors: keeps a clone, opens the
    // shader dialog on the rows, restores the clone on cancel and applies the rows once more on
    // OK. x and y keep where the dialog was last closed.
    bool runRowEditor(const char* title, ShaderParamRows& rows, vlWindow* owner, int commandId,
                      int& x, int& y);

    int32_t kind_ = kBase;
    bool transformed_ = false;
    NodeTransform transform_{"trs", "xyz"};
    Matrix4 textureMatrix_ = Matrix4::identity();
};

// --- creating shaders by class name ---

using ShaderFactory = Shader* (*)();

// Creates a shader by its class name (exact, case-sensitive): "ShaderColor", "ShaderImage",
// "ShaderLayerMap", "ShaderGradient", "ShaderGrid" and whatever registerShaderClass added
// ("ShaderNoise", "ShaderNoisePerlin", "ShaderNoiseWorley" by the noise library); null for any
// other name. The caller owns the result.
Shader* createShaderByClassName(const char* name);
// Adds or replaces a class name; main thread, at start-up.
void registerShaderClass(const char* name, ShaderFactory factory);
