#include "project/libraries/lumi_style.h"

#include "scene/scene_member.h"

const char* LumiStyle::name() const {
    const char* text = name_.name();
    return text != nullptr ? text : "";
}

void LumiStyle::setNameHandle(const NameHandle& handle, Scene* owner) {
    name_ = handle;
    if (owner != nullptr) owner_ = owner;
}

SceneMember* LumiStyle::member() const {
    return static_cast<SceneMember*>(name_.target());
}

void LumiStyle::setBinPosition(int row, int column) {
    row_ = static_cast<int16_t>(row);
    column_ = static_cast<int16_t>(column);
    if (SceneMember* shown = member()) shown->setAlwaysMark(inBin() ? 1 : 0);
}

int LumiStyle::writeCommands(CommandIO* /*io*/) {
    return 0;
}
