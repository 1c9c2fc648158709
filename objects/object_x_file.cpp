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
    static NameTable table(kCommandTableBuckets);
    return table;
}

void ObjectX::registerCommands() {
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
    if (io->readToken(name, sizeof name) != 0) return -1;
    if (std::string(name) != "ObjectX") return -1;
    io->popObject();
    static_cast<ObjectX*>(self)->pushPortSettings();
    return 0;
}

int ObjectX::readHardShadingAngle(CommandIO* io, CommandEnabler* self) {
    double angle = 0.0;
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
    io->readToken(name, sizeof name);
    return static_cast<ObjectX*>(self)->setStyle(name);
}

int ObjectX::readFlatPreview(CommandIO* io, CommandEnabler* self) {
    double value = 0.0;
    if (io->readDouble(&value) != 0) return 0;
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
    static_cast<ObjectX*>(self)->setSmoothnessPreview(value);
    return 0;
}

int ObjectX::readSmoothnessRender(CommandIO* io, CommandEnabler* self) {
    double value = 0.0;
    if (io->readDouble(&value) != 0) return 0;
    static_cast<ObjectX*>(self)->setSmoothnessRender(value);
    return 0;
}

int ObjectX::readSelected(CommandIO* io, CommandEnabler* self) {
    auto* object = static_cast<ObjectX*>(self);
    int value = 0;
    if (io->readOnOff(&value) != 0) return 0;
    if (value != 0 && object->scene() != nullptr)
        object->scene()->addToSelection(object, true, true, true);
    return 0;
}

int ObjectX::readMeshingOn(CommandIO* io, CommandEnabler* self) {
    int value = 0;
    io->readOnOff(&value);
    static_cast<ObjectX*>(self)->setMeshingOn(value != 0);
    return 0;
}

int ObjectX::readDraftTileResolution(CommandIO* io, CommandEnabler* self) {
    double x = 0.0;
    double y = 0.0;
    io->readDouble(&x);
    io->readDouble(&y);
    static_cast<ObjectX*>(self)->setDraftTileResolution(x, y);
    return 0;
}

int ObjectX::readBestTileResolution(CommandIO* io, CommandEnabler* self) {
    double x = 0.0;
    double y = 0.0;
    io->readDouble(&x);
    io->readDouble(&y);
    static_cast<ObjectX*>(self)->setBestTileResolution(x, y);
    return 0;
}

int ObjectX::readDraftEdgeMeshing(CommandIO* io, CommandEnabler* self) {
    double value = 10.0;
    io->readDouble(&value);
    static_cast<ObjectX*>(self)->setDraftEdgeMeshing(value);
    return 0;
}

int ObjectX::readBestEdgeMeshing(CommandIO* io, CommandEnabler* self) {
    double value = 5.0;
    io->readDouble(&value);
    static_cast<ObjectX*>(self)->setBestEdgeMeshing(value);
    return 0;
}
