/*
 * Holds what all shader kinds share: the transform with its derived texture matrix, the
 * "transform" and "end" commands, the modal row editor and the table of shader classes. A
 * transform, whether read from a file or set by code, goes through setTransform, which rebuilds
 * the matrix and the flag together; transformFootprint and writeCommands then rely on that flag.
 * Copying and assigning carry all of these along unchanged. The class table maps a name to a
 * factory, so a file reader can create a shader it knows only by name.
 */
#include "materials/shaders/shader.h"

#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "core/command_io.h"
#include "materials/shaders/shader_color.h"
#include "materials/shaders/shader_gradient.h"
#include "materials/shaders/shader_grid.h"
#include "materials/shaders/shader_image.h"
#include "materials/shaders/shader_layer_map.h"

namespace shader_detail {

// The four vectors come in the order writeCommands prints them: origin, translate, rotate, scale.
// The shader is touched only after all twelve numbers have been read, so a short or broken command
// leaves its transform as it was.
int readTransform(CommandIO* io, CommandEnabler* object) {
    double v[4][3];
    for (auto& vector : v) {
        if (io->readVector3(vector) != 0) return -1;
    }
    NodeTransform t("trs", "xyz");
    t.setOrigin(v[0][0], v[0][1], v[0][2]);
    t.setTranslate(v[1][0], v[1][1], v[1][2]);
    t.setRotate(v[2][0], v[2][1], v[2][2]);
    t.setScale(v[3][0], v[3][1], v[3][2]);
    static_cast<Shader*>(object)->setTransform(t);
    return 0;
}

// The name after "end" must match the class of the object being read, which catches wrongly nested
// blocks. On a mismatch nothing is popped.
int readEnd(CommandIO* io, CommandEnabler* object) {
    char name[64];
    if (io->readToken(name, static_cast<int>(sizeof name)) != 0) return -1;
    if (std::strcmp(name, object->className()) != 0) return -1;
    io->popObject();
    return 0;
}

// The table is built on first use, so a registration that runs during static initialisation
// already finds the built-in kinds in it.
std::map<std::string, ShaderFactory>& factories() {
    static std::map<std::string, ShaderFactory> table = {
        {"ShaderColor", []() -> Shader* { return new ShaderColor(); }},
        {"ShaderGradient", []() -> Shader* { return new ShaderGradient(); }},
        {"ShaderGrid", []() -> Shader* { return new ShaderGrid(); }},
        {"ShaderImage", []() -> Shader* { return new ShaderImage(); }},
        {"ShaderLayerMap", []() -> Shader* { return new ShaderLayerMap(); }},
    };
    return table;
}

}  // namespace shader_detail

ShaderEditorHooks& shaderEditorHooks() {
    static ShaderEditorHooks hooks;
    return hooks;
}

Shader::Shader() = default;

Shader::Shader(const Shader& other)
    : CommandEnabler(other),
      kind_(other.kind_),
      transformed_(other.transformed_),
      transform_(other.transform_),
      textureMatrix_(other.textureMatrix_) {}

void Shader::registerShaderCommands() {
    registerCommand("transform", shader_detail::readTransform);
    registerCommand("end", shader_detail::readEnd);
}

int Shader::writeCommands(CommandIO* io) {
    if (!transformed_) return 0;
    const Vector3 o = transform_.origin();
    const Vector3 t = transform_.translate();
    const Vector3 r = transform_.rotate();
    const Vector3 s = transform_.scale();
    // %g keeps six significant digits, so a transform read back may differ slightly from the one
    // in memory.
    return io->printLine("transform\n\t%g %g %g\n\t%g %g %g\n\t%g %g %g\n\t%g %g %g\n", o.x, o.y,
                         o.z, t.x, t.y, t.z, r.x, r.y, r.z, s.x, s.y, s.z);
}

void Shader::assign(const Shader& other) {
    if (this == &other) return;
    kind_ = other.kind_;
    transformed_ = other.transformed_;
    transform_ = other.transform_;
    textureMatrix_ = other.textureMatrix_;
}

// The matrix is left out because setTransform derives it from the transform.
bool Shader::sameTransform(const Shader& other) const {
    return kind_ == other.kind_ && transformed_ == other.transformed_ &&
           transform_ == other.transform_;
}

void Shader::copyIntoScene(Scene*, Scene*, int) {}

bool Shader::equals(const Shader& other) const {
    return sameTransform(other);
}

bool Shader::edit(vlWindow*, int, bool, bool) {
    return false;
}

// ShaderBlock::textureSize takes the larger value per axis, so a kind that keeps this default
// outweighs a smaller size from the other shader.
void Shader::textureSize(int& width, int& height) const {
    width = 100000;
    height = 100000;
}

void Shader::setTransform(const NodeTransform& t) {
    transform_ = t;
    const Vector3 tr = transform_.translate();
    const Vector3 r = transform_.rotate();
    const Vector3 s = transform_.scale();
    // Move the tile centre to the origin, transform, and move it back, so that rotation and
    // scale act about (0.5, 0.5).
    Matrix4 m = Matrix4::translationMatrix(-0.5, -0.5, 0.0);
    // The shift comes before the scale and is therefore scaled too. With translate x 0.25, scale 2
    // and no rotation, x = 0.5 becomes 0, 0.25, 0.5 and finally 1.0.
    m = Matrix4::multiply(m, Matrix4::translationMatrix(tr.x, tr.y, tr.z));
    m = Matrix4::multiply(m, Matrix4::fromEuler(-r.x, -r.y, -r.z, "xyz"));
    m = Matrix4::multiply(m, Matrix4::scaling(s.x, s.y, s.z));
    m = Matrix4::multiply(m, Matrix4::translationMatrix(0.5, 0.5, 0.0));
    textureMatrix_ = m;
    // The flag follows the matrix and not the record, so a transform that sets nothing but an
    // origin counts as untransformed.
    transformed_ = !textureMatrix_.isIdentity();
}

// A half turn or a negative scale swaps the corners, hence the sorting per axis. A half turn sends
// (0.2, 0.3)-(0.4, 0.5) to (0.8, 0.7) and (0.6, 0.5), returned as (0.6, 0.5)-(0.8, 0.7).
void Shader::transformFootprint(double& x0, double& y0, double& x1, double& y1) const {
    if (!transformed_) return;
    const Vector3 a = Matrix4::transformPoint(textureMatrix_, Vector3{x0, y0, 0.0});
    const Vector3 b = Matrix4::transformPoint(textureMatrix_, Vector3{x1, y1, 0.0});
    x0 = a.x < b.x ? a.x : b.x;
    x1 = a.x < b.x ? b.x : a.x;
    y0 = a.y < b.y ? a.y : b.y;
    y1 = a.y < b.y ? b.y : a.y;
}

bool Shader::runRowEditor(const char* title, ShaderParamRows& rows, vlWindow* owner, int commandId,
                          int& x, int& y) {
    // The clone has to be taken before the dialog opens, since the dialog edits this shader
    // directly.
    const std::unique_ptr<Shader> kept(clone());
    EditorResult result = EditorResult::unavailable;
    ShaderEditorHooks& hooks = shaderEditorHooks();
    if (hooks.shaderDialog) {
        ShaderDialogRequest request;
        request.title = title;
        request.shader = this;
        request.rows = &rows;
        request.owner = owner;
        request.commandId = commandId;
        request.x = x;
        request.y = y;
        result = hooks.shaderDialog(request);
        // The position is kept on a cancel as well.
        x = request.x;
        y = request.y;
    }
    if (result != EditorResult::accepted) {
        // The dialog applied every change as it was made: put the settings back.
        assign(*kept);
        return false;
    }
    applyParams(rows);
    return true;
}

Shader* createShaderByClassName(const char* name) {
    // The lookup builds a std::string from the name, which must not be null.
    if (name == nullptr) return nullptr;
    auto& table = shader_detail::factories();
    const auto it = table.find(name);
    return it == table.end() ? nullptr : it->second();
}

void registerShaderClass(const char* name, ShaderFactory factory) {
    // Refusing a null factory lets createShaderByClassName call whatever it finds without a check.
    if (name == nullptr || factory == nullptr) return;
    shader_detail::factories()[name] = factory;
}
