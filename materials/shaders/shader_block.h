#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/command_enabler.h"
#include "materials/shaders/shader.h"

class CommandIO;
class ImageFile;
class Scene;

// One layer of a material channel: an RGB shader for the colour and an alpha shader for the
// coverage, each optionally blurred, inverted and limited to the unit tile.
class ShaderBlock : public CommandEnabler {
  public:
    // The blur editor's largest radius; radii from files are kept to 0..kMaxBlur.
    static constexpr double kMaxBlur = 10.0;

    // Blend styles, shared with the image effects: 1 "Normal" ... 9 "MagicGlue3"; "Normal" for a
    // code outside 1-9.
    static const char* blendStyleName(int code);
    // The nine names, and "Soft Light" for 5; 1 for any other text.
    static int blendStyleCode(const char* name);

    ShaderBlock();
    ShaderBlock(const ShaderBlock& other);
    ShaderBlock& operator=(const ShaderBlock& other) = delete;
    ~ShaderBlock() override;

    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    const char* className() const override { return "ShaderBlock"; }

    // Every field and both kernels; the shaders become clones of the other's.
    void assign(const ShaderBlock& other);
    // Active, style, amount, blurs and the four flags equal; shaders not compared.
    bool sameSettings(const ShaderBlock& other) const;
    void copyIntoScene(Scene* target, Scene* source, int mode);
    // With deleteShaders the shaders get setDefaults and are deleted, without it they are let go
    // (the caller has taken them); every field but useLumForAlpha back to its default.
    void reset(bool deleteShaders);
    void clear() { reset(true); }
    // Active, shader presence, blurs, the four flags and the shaders themselves equal.
    bool equals(const ShaderBlock& other) const;
    bool isEmpty() const { return !active || (!rgbShader_ && !alphaShader_); }
    // When active: raises width and height to each shader's texture size.
    void textureSize(int& width, int& height) const;
    double mediaDuration() const;
    bool isLayerMap() const;
    bool usesLayer(int index) const;
    bool isMovie() const;
    void collectMovies(std::vector<ImageFile*>& list) const;
    void relinkMedia(Scene* scene);
    void markReferences();

    Shader* rgbShader() const { return rgbShader_.get(); }
    Shader* alphaShader() const { return alphaShader_.get(); }
    // Take ownership; the previous shader is deleted.
    void setRgbShader(Shader* shader);
    void setAlphaShader(Shader* shader);
    // Store a clone.
    void setRgbShaderCopy(const Shader* shader);
    void setAlphaShaderCopy(const Shader* shader);
    // Let the shader go without deleting it.
    Shader* releaseRgbShader() { return rgbShader_.release(); }
    Shader* releaseAlphaShader() { return alphaShader_.release(); }

    double rgbBlur() const { return rgbBlur_; }
    double alphaBlur() const { return alphaBlur_; }
    // Store the radius (kept to 0..kMaxBlur) and rebuild the kernel.
    void setRgbBlur(double radius);
    void setAlphaBlur(double radius);
    int rgbKernelSize() const { return rgbKernelSize_; }
    int alphaKernelSize() const { return alphaKernelSize_; }
    const std::vector<float>& rgbKernel() const { return rgbKernel_; }

    // The layer's straight RGBA over the footprint (see the .cpp). Const: many render threads
    // sample one block at once.
    float* evaluate(float* out, bool grey, double x0, double y0, double x1, double y1, double time,
                    bool useLum, int32_t ctxA, int32_t ctxB, bool ignoreBounds,
                    bool pointSample) const;

    bool active = true;
    int32_t blendingStyle = 1;
    double blendingAmount = 1.0;
    bool rgbInverted = false;
    bool alphaInverted = false;
    bool rgbRepeat = true;
    bool alphaRepeat = true;
    bool useLumForAlpha = false;

  private:
    friend struct ShaderBlockReading;

    double rgbBlur_ = 0.0;
    std::vector<float> rgbKernel_;
    int rgbKernelSize_ = 0;
    double alphaBlur_ = 0.0;
    std::vector<float> alphaKernel_;
    int alphaKernelSize_ = 0;
    std::unique_ptr<Shader> rgbShader_;
    std::unique_ptr<Shader> alphaShader_;
    // A shader read from a "begin" with an index other than 0 or 1, dropped after reading.
    std::unique_ptr<Shader> discarded_;
};

// The Gaussian kernel of the blurs: n x n weights 2^(-2 (u^2 + v^2)), u and v evenly over
// -1..1, normalised to sum 1.
std::vector<float> gaussianKernel(int n);
