/*
 * Reads texture-mapping lines whose values are parsed and then dropped, and converts a flatness
 * value to a smoothness. Each reader returns 0, or -1 when its value cannot be read, so the shape
 * of a line is still checked although nothing is stored.
 */
#include "objects/object_file_keywords.h"

#include "core/command_enabler.h"
#include "core/command_io.h"

namespace object_file_keywords_detail {

int readIgnoredInteger(CommandIO* io, CommandEnabler*) {
    int value = 0;
    return io->readOnOff(&value) != 0 ? -1 : 0;
}

int readIgnoredTriple(CommandIO* io, CommandEnabler*) {
    double values[3] = {};
    return io->readVector3(values) != 0 ? -1 : 0;
}

}  // namespace object_file_keywords_detail

int readIgnoredToken(CommandIO* io, CommandEnabler*) {
    char token[256];
    return io->readToken(token, sizeof token) != 0 ? -1 : 0;
}

void registerIgnoredMapKeywords(CommandEnabler& object) {
    namespace d = object_file_keywords_detail;
    object.registerCommand("mapAutoFit", d::readIgnoredInteger);
    object.registerCommand("mapType", readIgnoredToken);
    object.registerCommand("mapScale", d::readIgnoredTriple);
    object.registerCommand("mapPosition", d::readIgnoredTriple);
    object.registerCommand("mapRotation", d::readIgnoredTriple);
    object.registerCommand("mapRepeatX", d::readIgnoredInteger);
    object.registerCommand("mapRepeatY", d::readIgnoredInteger);
    object.registerCommand("mapMirrorX", d::readIgnoredInteger);
    object.registerCommand("mapMirrorY", d::readIgnoredInteger);
    object.registerCommand("mapProportional", d::readIgnoredInteger);
}

// A flatness of 0.5 gives (2 - 1) * 2.222222 + 15, about 17.22. From 1 up to 5 the result is a
// flat 10, and from 5 on it falls in a line, so 7 gives about 3.33.
double smoothnessFromFlatness(double flatness, bool render) {
    double s = 0.0;
    if (flatness < 1.0) {
        s = (1.0 / double{static_cast<float>(flatness)} - 1.0) * 2.222222 + 15.0;
    } else if (flatness < 5.0) {
        return 10.0;
    } else {
        s = (10.0 - flatness) * 1.1111111;
    }
    // A flatness above 10 ends up here: 12 gives about -2.22, which becomes 50 for render or 20
    // for preview.
    if (s < 0.0) s = render ? 50.0 : 20.0;
    return s;
}
