/*
 * Saves an object's settings as keyword lines and reads such lines back through static reader
 * functions held in one keyword table. The writer puts the base class's lines first, then this
 * class's own. On loading, a reader is handed the stream and the object, parses its value and
 * passes it to the object's setter. In most readers a value that does not parse returns 0 and
 * leaves the field alone, while -1 reports failure. The end keyword closes the object and only
 * then pushes the collected settings to its ports.
 */
#include <cstring>
#include <string>

#include "core/command_io.h"
#include "core/name_table.h"
#include "objects/object_file_keywords.h"
#include "objects/object_x.h"
#include "scene/scene.h"

// --- writer ---

int ObjectX::writeCommands(CommandIO* io) {
    Object::writeCommands(io);
    std::string line = "face ";
    // The names are appended as quoted text instead of going through printLine's format, and an
    // empty handle still writes its line, so the keyword is present either way.
    CommandIO::appendQuoted(line, face_.isEmpty() ? "" : face_.name());
    line += '\n';
    io->writeText(line);
    line = "style ";
    CommandIO::appendQuoted(line, style_.isEmpty() ? "" : style_.name());
    line += '\n';
    io->writeText(line);
    io->printLine("smoothnessPreview %f\n", smoothnessPreview());
    io->printLine("smoothnessRender %f\n", smoothnessRender());
    io->printLine("selected %d\n", isSelected() ? 1 : 0);
    io->printLine("meshingOn %d\n", meshingOn_ ? 1 : 0);
    io->printLine("draftTileResolution %f %f\n", draftTile_.x, draftTile_.y);
    io->printLine("bestTileResolution %f %f\n", bestTile_.x, bestTile_.y);
    io->printLine("draftEdgeMeshing %f\n", draftEdge_);
    io->printLine("bestEdgeMeshing %f\n", bestEdge_);
    return 0;
}

// --- keywords ---

NameTable& ObjectX::commandTable() {
    // A function-local static is built on the first call, so the table exists before the first
    // keyword goes in, whatever the order of static initialisation elsewhere.
    static NameTable table(kCommandTableBuckets);
    return table;
}

void ObjectX::registerCommands() {
    // The keywords and their readers are the class's, in its one table: the first object made
    // registers them, where every object (one a letter of a text) hashed them all again.
    static const bool registered = (registerKeywords(), true);
    (void)registered;
}

void ObjectX::registerKeywords() {
    // The base class's keywords go in first, then this class's own. The readers are static and get
    // their object as an argument, so no entry is tied to the object that happened to register
    // them.
    Object::registerCommands();
    registerCommand("extrusionStyle", readIgnoredToken);
    registerCommand("hardShadingAngle", readHardShadingAngle);
    registerCommand("face", readFace);
    registerCommand("style", readStyle);
    registerCommand("flatPreview", readFlatPreview);
    registerCommand("flatRender", readFlatRender);
    registerCommand("smoothnessPreview", readSmoothnessPreview);
    registerCommand("smoothnessRender", readSmoothnessRender);
    registerCommand("selected", readSelected);
    registerCommand("meshingOn", readMeshingOn);
    registerCommand("draftTileResolution", readDraftTileResolution);
    registerCommand("bestTileResolution", readBestTileResolution);
    registerCommand("draftEdgeMeshing", readDraftEdgeMeshing);
    registerCommand("bestEdgeMeshing", readBestEdgeMeshing);
    registerIgnoredMapKeywords(*this);
    registerCommand("end", readEnd);
}

int ObjectX::readEnd(CommandIO* io, CommandEnabler* self) {
    char name[64];
    // The class name after the keyword must match before anything is popped: on -1 the stream's
    // object stack is still as it was.
    if (io->readToken(name, sizeof name) != 0) return -1;
    if (std::string(name) != "ObjectX") return -1;
    io->popObject();
    // Settings go to the ports once, here, when the keywords before the end have set their fields.
    static_cast<ObjectX*>(self)->pushPortSettings();
    return 0;
}

int ObjectX::readHardShadingAngle(CommandIO* io, CommandEnabler* self) {
    double angle = 0.0;
    // A value that does not read keeps the field; the dispatcher warns.
    if (io->readDouble(&angle) != 0) return 0;
    static_cast<ObjectX*>(self)->setHardShadingAngle(angle, false);
    return 0;
}

int ObjectX::readFace(CommandIO* io, CommandEnabler* self) {
    char name[256] = {};
    io->readToken(name, sizeof name);
    return static_cast<ObjectX*>(self)->setFace(name);
}

int ObjectX::readStyle(CommandIO* io, CommandEnabler* self) {
    char name[256] = {};
    if (io->readToken(name, sizeof name) != 0) return -1;
    auto* object = static_cast<ObjectX*>(self);
    // setStyle may settle on another style than the one asked for, so the name in use is compared
    // with the name read. The warning does not alter the result, which stays setStyle's own.
    const int r = object->setStyle(name);
    // A style that is not there is replaced by the default one: the object keeps its shape, and
    // the load says what it changed.
    const NameHandle& used = object->styleName();
    if (!used.isEmpty() && std::strcmp(used.name(), name) != 0)
        io->warnMissingMember(name, used.name());
    return r;
}

int ObjectX::readFlatPreview(CommandIO* io, CommandEnabler* self) {
    double value = 0.0;
    if (io->readDouble(&value) != 0) return 0;
    // Flatness is turned into smoothness before it is stored. The writer emits only the smoothness
    // keywords, so a file with flatness comes out with smoothness when saved again. The flag is
    // false for preview and true for render.
    static_cast<ObjectX*>(self)->setSmoothnessPreview(smoothnessFromFlatness(value, false));
    return 0;
}

int ObjectX::readFlatRender(CommandIO* io, CommandEnabler* self) {
    double value = 0.0;
    if (io->readDouble(&value) != 0) return 0;
    static_cast<ObjectX*>(self)->setSmoothnessRender(smoothnessFromFlatness(value, true));
    return 0;
}

int ObjectX::readSmoothnessPreview(CommandIO* io, CommandEnabler* self) {
    double value = 0.0;
    if (io->readDouble(&value) != 0) return 0;
    // The mended value serves only to decide on the warning; the setter receives the number as it
    // was read.
    if (mendSmoothness(value) != value) io->warnBroughtIntoRange(value);
    static_cast<ObjectX*>(self)->setSmoothnessPreview(value);
    return 0;
}

int ObjectX::readSmoothnessRender(CommandIO* io, CommandEnabler* self) {
    double value = 0.0;
    if (io->readDouble(&value) != 0) return 0;
    if (mendSmoothness(value) != value) io->warnBroughtIntoRange(value);
    static_cast<ObjectX*>(self)->setSmoothnessRender(value);
    return 0;
}

int ObjectX::readSelected(CommandIO* io, CommandEnabler* self) {
    auto* object = static_cast<ObjectX*>(self);
    int value = 0;
    if (io->readOnOff(&value) != 0) return 0;
    // Only a value that is on acts: off does not remove the object from the selection, and an
    // object without a scene ignores the keyword.
    if (value != 0 && object->scene() != nullptr)
        object->scene()->addToSelection(object, true, true, true);
    return 0;
}

int ObjectX::readMeshingOn(CommandIO* io, CommandEnabler* self) {
    int value = 0;
    if (io->readOnOff(&value) != 0) return 0;
    static_cast<ObjectX*>(self)->setMeshingOn(value != 0);
    return 0;
}

namespace object_x_file_detail {

// Reads n meshing sizes into values: false (the field kept) when one does not read; a size below
// the smallest the meshing takes is raised to it, with a warning.
bool readMeshingSizes(CommandIO* io, double* values, int n) {
    // All sizes are read before one is checked, so a line with one good number out of two gives no
    // range warning and the caller leaves both fields alone.
    for (int i = 0; i < n; ++i) {
        if (io->readDouble(values + i) != 0) return false;
    }
    for (int i = 0; i < n; ++i) {
        if (values[i] < ObjectX::kMinMeshingSize) io->warnBroughtIntoRange(values[i]);
    }
    return true;
}

}  // namespace object_x_file_detail

int ObjectX::readDraftTileResolution(CommandIO* io, CommandEnabler* self) {
    double v[2] = {};
    if (!object_x_file_detail::readMeshingSizes(io, v, 2)) return 0;
    // The order is x then y, as the writer prints it, and the pair is set together or not at all.
    static_cast<ObjectX*>(self)->setDraftTileResolution(v[0], v[1]);
    return 0;
}

int ObjectX::readBestTileResolution(CommandIO* io, CommandEnabler* self) {
    double v[2] = {};
    if (!object_x_file_detail::readMeshingSizes(io, v, 2)) return 0;
    static_cast<ObjectX*>(self)->setBestTileResolution(v[0], v[1]);
    return 0;
}

int ObjectX::readDraftEdgeMeshing(CommandIO* io, CommandEnabler* self) {
    double value = 0.0;
    if (!object_x_file_detail::readMeshingSizes(io, &value, 1)) return 0;
    static_cast<ObjectX*>(self)->setDraftEdgeMeshing(value);
    return 0;
}

int ObjectX::readBestEdgeMeshing(CommandIO* io, CommandEnabler* self) {
    double value = 0.0;
    if (!object_x_file_detail::readMeshingSizes(io, &value, 1)) return 0;
    static_cast<ObjectX*>(self)->setBestEdgeMeshing(value);
    return 0;
}
