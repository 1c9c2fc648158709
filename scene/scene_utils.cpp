/*
 * Gives the rest of the program its small scene operations: finding and prompting for free names,
 * relinking images, placing nodes, opening and writing scenes, copying library objects and
 * computing sample offsets. Names pass through fixed buffers of Scene::kNameBufferSize bytes, are
 * cut to fit, and are then numbered by the scene's unique-name rule. The rename prompt and the
 * image refresh work on the program's current scene, which need not be a scene the caller holds.
 * The state kept between calls is the pair of image flags, read from the scene manager when it
 * supplies them and from local fallbacks otherwise.
 */
#include "scene/scene_utils.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/a_file_io.h"
#include "core/alert_message.h"
#include "core/command_io.h"
#include "core/name_table.h"
#include "core/path_utils.h"
#include "scene/current_scene_source.h"
#include "scene/dag_node.h"
#include "scene/default_scene_services.h"
#include "scene/extruded_object_interface.h"
#include "scene/material_interface.h"
#include "scene/member_class_registry.h"
#include "scene/object.h"
#include "scene/scene_loader.h"
#include "scene/scene_member.h"
#include "scene/scene_x.h"

namespace scene_utils_detail {

constexpr int kBufferSize = Scene::kNameBufferSize;
constexpr int kMaxPromptText = kBufferSize - 1;

// Stand-ins for the scene manager's flags while no scene manager is there.
uint8_t ownImagesDeclined = 0;
uint8_t ownSuppressImageResolving = 0;

// Answers a reference, so that a write by relinkSceneImages lands in whichever flag is in force
// and is seen by the next call.
uint8_t& imagesDeclined() {
    uint8_t* flag = defaultSceneServices().imagesDeclinedFlag();
    return flag != nullptr ? *flag : ownImagesDeclined;
}

bool imageResolvingSuppressed() {
    const uint8_t* flag = defaultSceneServices().suppressImageResolvingFlag();
    return (flag != nullptr ? *flag : ownSuppressImageResolving) != 0;
}

SceneX* currentScene() {
    return currentProgramScene();
}

// Goes through a local array because text may be the buffer itself, as when promptRenameMember
// cuts a name in place. The buffer must hold kBufferSize bytes; null text becomes the empty name.
void copyName(char* buffer, const char* text) {
    char cut[kBufferSize];
    NameTable::cutName(text != nullptr ? text : "", cut);
    std::memcpy(buffer, cut, std::strlen(cut) + 1);
}

// Kinds outside 1 to 4 have no swatches to clash with, so the library is not asked and such names
// are tested against the scene alone.
bool swatchTaken(int kind, const char* name) {
    return kind >= 1 && kind <= 4 && defaultSceneServices().swatchExists(kind, name);
}

bool takenInCurrentScene(const char* name) {
    SceneX* scene = currentScene();
    return scene != nullptr && scene->nameTable()->contains(name, true, true);
}

// The suggestion for a taken name: the scene's unique variant of it, numbered further while a
// swatch of the library bears it, so that cancelling the prompt always ends on a free name.
void suggestFreeName(const char* safe, int kind, char* out) {
    copyName(out, safe);
    if (SceneX* scene = currentScene()) scene->makeUniqueName(nullptr, out);
    if (!swatchTaken(kind, out)) return;
    // The number stands after the last point that the unique-name rule wrote, or is appended.
    std::string base = out;
    // Finds where the number starts: "Gold.2" keeps "Gold." and tries "Gold.1", "Gold.2" and so
    // on. "Steel7" has no point before its digits, so the 7 counts as part of the name and the
    // base becomes "Steel7.".
    size_t digits = base.size();
    while (digits > 0 && base[digits - 1] >= '0' && base[digits - 1] <= '9')
        --digits;
    if (digits == 0 || base[digits - 1] != '.') {
        base += '.';
        digits = base.size();
    }
    base.resize(digits);
    for (long n = 1; n < 1000000; ++n) {
        std::string number = std::to_string(n);
        std::string prefix = base;
        // Shorten before the point so that the number always fits the 255 characters.
        if (prefix.size() + number.size() > static_cast<size_t>(kMaxPromptText)) {
            // One more character is given up for the point put back below: with a three-digit
            // number 251 characters are kept, and 251 + 1 + 3 makes 255.
            const size_t keep = static_cast<size_t>(kMaxPromptText) - number.size() - 1;
            prefix = prefix.substr(0, keep) + '.';
        }
        const std::string candidate = prefix + number;
        // Both places are asked again, since a number free in the library may be borne by a member
        // of the scene and the other way round.
        if (!swatchTaken(kind, candidate.c_str()) && !takenInCurrentScene(candidate.c_str())) {
            copyName(out, candidate.c_str());
            return;
        }
    }
}

// The level 2-5 patterns: x then y of each sample.
constexpr double kLevel2[2][5] = {{0.0, 0.6, 0.2, 0.77, 0.4}, {0.0, 0.2, 0.4, 0.63, 0.8}};
constexpr double kLevel3[2][8] = {{0.0, 0.63, 0.27, 0.88, 0.5, 0.12, 0.77, 0.37},
                                  {0.0, 0.12, 0.27, 0.37, 0.5, 0.63, 0.77, 0.88}};
constexpr double kLevel4[2][11] = {
    {0.0, 0.73, 0.45, 0.18, 0.89, 0.64, 0.33, 0.12, 0.5, 0.78, 0.3},
    {0.0, 0.16, 0.23, 0.26, 0.44, 0.49, 0.53, 0.68, 0.77, 0.78, 0.97}};
constexpr double kLevel5[2][16] = {
    {0.0, 0.46, 0.21, 0.69, 0.94, 0.39, 0.15, 0.62, 0.87, 0.41, 0.69, 0.19, 0.93, 0.48, 0.25, 0.74},
    {0.0, 0.1, 0.17, 0.2, 0.26, 0.33, 0.42, 0.44, 0.51, 0.6, 0.66, 0.66, 0.75, 0.83, 0.91, 0.94}};

// N is taken from the table passed, so the bound follows each pattern's length. An index outside
// it answers the zero offset instead of reading past the row.
template <int N>
Vector2 patternSample(const double (&table)[2][N], int i) {
    if (i < 0 || i >= N) return {0.0, 0.0};
    return {table[0][i], table[1][i]};
}

}  // namespace scene_utils_detail

// The buffer serves as the suggestion and the answer, and must hold kBufferSize bytes. It is
// written only on success: a cancelled dialog or an empty answer returns false and leaves the
// suggestion standing, which promptRenameMember relies on when it ignores the result.
bool promptForText(const char* prompt, char* buffer) {
    using namespace scene_utils_detail;
    if (buffer == nullptr) return false;
    char text[kBufferSize];
    copyName(text, buffer);
    if (defaultSceneServices().runInputDialog(prompt != nullptr ? prompt : "", text,
                                              kMaxPromptText) != 0)
        return false;
    // The dialog is trusted no further than its buffer: the text is cut to 255 characters.
    text[kMaxPromptText] = 0;
    if (text[0] == 0) return false;
    std::memcpy(buffer, text, std::strlen(text) + 1);
    return true;
}

// Repeats two checks until a name passes both: legal characters first, then not taken. Cancelling
// a prompt accepts its suggestion, because promptForText leaves that text in place. False means
// that a prompt ended on the starting name, which name then holds; true means that name holds the
// accepted one, even if no prompt was needed. The name buffer must hold kBufferSize bytes.
bool promptRenameMember(char* name, int kind) {
    using namespace scene_utils_detail;
    if (name == nullptr) return false;
    copyName(name, name);
    const std::string start = name;
    char safe[kBufferSize];
    bool passedTakenCheck = false;
    for (;;) {
        // Characters a file name may not hold, and the reserved names.
        copyName(safe, name);
        makeSafeMaterialName(safe, kBufferSize);
        // Applies the member-name rules after the file-name rules, so the accepted name is also
        // one that gets saved: "__x" becomes "_-x" here and is then reported as a name to change.
        keepMemberNameSaved(safe);
        if (std::strcmp(name, safe) != 0) {
            const std::string alert = std::string("\r'") + name +
                                      "' contains illegal characters.\r(\\ / : * ? \" < > "
                                      "|)\r\rPlease type a new name.\r\rSuggestion: " +
                                      safe;
            alertMessage(alert.c_str());
            promptForText("New Name:", safe);
            copyName(name, safe);
            if (start == name) return false;
            // A new name must pass the taken-check again, or a taken name could slip through.
            passedTakenCheck = false;
            continue;
        }
        // Reached with the flag set when a name typed into the taken prompt has just passed the
        // character check. It was found free before that check and has not changed since, so the
        // search is over.
        if (passedTakenCheck) break;
        bool firstPass = true;
        bool recheck = false;
        for (;;) {
            // The first pass tests the name the caller or the first prompt gave, later passes the
            // answer to the prompt below. The loop therefore ends on a free name or on the
            // starting one.
            const bool taken = swatchTaken(kind, name) || takenInCurrentScene(name);
            if (!taken) {
                // A name typed into the "already exists" prompt is checked for illegal characters
                // again.
                recheck = !firstPass;
                break;
            }
            char suggestion[kBufferSize];
            suggestFreeName(safe, kind, suggestion);
            const std::string alert = std::string("\r'") + name +
                                      "' already exists.\r\rPlease type a new name.\r\r"
                                      "Suggestion: " +
                                      suggestion;
            alertMessage(alert.c_str());
            promptForText("New Name:", suggestion);
            copyName(name, suggestion);
            if (start == name) return false;
            firstPass = false;
        }
        if (!recheck) break;
        passedTakenCheck = true;
    }
    copyName(name, safe);
    return true;
}

// Asks for a variant whether or not base is in use, and hands otherScene on to the unique-name
// rule. Without a scene the buffer just receives the cut copy of base.
void makeUniqueNameFrom(Scene* scene, const char* base, char* buffer, Scene* otherScene) {
    if (buffer == nullptr) return;
    scene_utils_detail::copyName(buffer, base);
    if (scene != nullptr) scene->makeUniqueName(otherScene, buffer);
}

// Unlike makeUniqueNameFrom, keeps base as it is unless a live member bears it. A name that is
// interned but has no member behind it counts as free.
void takeFreeName(Scene* scene, const char* base, char* buffer) {
    if (buffer == nullptr) return;
    scene_utils_detail::copyName(buffer, base);
    if (scene == nullptr) return;
    NameTable* table = scene->nameTable();
    const NameEntry* entry = table != nullptr ? table->find(buffer) : nullptr;
    if (entry != nullptr && entry->value != nullptr) scene->makeUniqueName(nullptr, buffer);
}

bool isNameInScene(Scene* scene, const char* name, bool exactCase) {
    if (scene == nullptr || name == nullptr) return false;
    NameTable* table = scene->nameTable();
    return table != nullptr && table->contains(name, exactCase, true);
}

// The size of the prefix array includes its terminating zero, which must not take part in the
// comparison.
bool isGroupName(const char* name) {
    const size_t prefix = sizeof kGroupNamePrefix - 1;
    return name != nullptr && std::strncmp(name, kGroupNamePrefix, prefix) == 0;
}

// Returns 0 for a name without the prefix and also when no digits follow it, so 0 alone does not
// tell the two apart. Text after the digits is ignored: the prefix followed by "12abc" gives 12.
int groupNumberFromName(const char* name) {
    if (!isGroupName(name)) return 0;
    const char* digits = name + sizeof kGroupNamePrefix - 1;
    // The C library's reading, held to the int range.
    const long value = std::strtol(digits, nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

// Resolves the images of scene, asking the user only while no earlier call has switched asking
// off. A refresh lifts that and first drops the image links held by the current scene's materials
// and object styles. Returns the scene's result, or 0 when resolving is suppressed or scene is
// null.
int relinkSceneImages(SceneX* scene, ImageCache* first, bool* second, bool ask, bool /*ignored*/,
                      bool refresh) {
    using namespace scene_utils_detail;
    uint8_t& declined = imagesDeclined();
    if (refresh) {
        declined = 0;
        DefaultSceneServices& services = defaultSceneServices();
        if (SceneX* current = currentScene()) {
            // Materials that do not offer MaterialInterface are passed over.
            for (int i = 0; i < current->materialCount(); ++i) {
                if (auto* m = dynamic_cast<MaterialInterface*>(current->material(i)))
                    m->forgetImageLinks();
            }
            for (int i = 0; i < current->objectStyleCount(); ++i)
                services.resetShaderImages(current->objectStyle(i), 1);
        }
    }
    if (declined != 0) ask = false;
    int result = 0;
    if (!imageResolvingSuppressed() && scene != nullptr)
        result = scene->resolveSceneImages(first, second, ask, refresh);
    // Once set, the flag keeps itself set: it turns ask off in the next call, and ask being off
    // sets it again here, until a call with refresh clears it.
    declined = !ask || result < 0 ? 1 : 0;
    return result;
}

// Carries the transform's own origin point through the node's world matrix; a null node gives the
// zero vector.
Vector3 worldOrigin(DAGNode* node) {
    if (node == nullptr) return {};
    return Matrix4::transformPoint(node->worldMatrix(), node->localTransform().origin());
}

// Shifts the translation by the distance still missing on each axis: with a translation of 5, a
// world origin at 7 and a wanted 10, the new translation is 5 + 10 - 7 = 8. Answers 0 for a null
// node too.
int moveNodeOriginTo(DAGNode* node, double x, double y, double z) {
    if (node == nullptr) return 0;
    const Vector3 origin = worldOrigin(node);
    NodeTransform& transform = node->localTransform();
    const Vector3 t = transform.translate();
    transform.setTranslate(t.x + x - origin.x, t.y + y - origin.y, t.z + z - origin.z);
    return 0;
}

void markDefaultsAlwaysWritten(SceneX* scene) {
    if (scene == nullptr) return;
    if (SceneMember* material = scene->findMaterial("defaultMtl")) material->setAlwaysMark(1);
    if (SceneMember* style = scene->findObjectStyle("defaultObjXStyle")) style->setAlwaysMark(1);
}

// The caller owns the returned scene and can release it with deleteScene. A null path is treated
// like a file that cannot be opened.
SceneX* openSceneFile(const char* path) {
    auto* scene = new SceneX();
    // The scene file reader: no scene file, input cut short and failing commands all fail.
    const int result = path != nullptr ? loadSceneFile(path, scene, false) : -1;
    // -3 means that the stream's end marker ended the read, which counts as success here.
    if (result != 0 && result != -3) {
        delete scene;
        return nullptr;
    }
    markDefaultsAlwaysWritten(scene);
    return scene;
}

// The result is the first failure met, in the order open, write, close, or 0 when all three
// succeed.
int writeObjectToFile(const char* path, CommandEnabler* object) {
    if (object == nullptr || path == nullptr) return -1;
    AFileIO io(object, false);
    const int opened = io.openWrite(path);
    if (opened != 0) return opened;
    const int written = object->writeCommands(&io);
    // A write that failed on the way must not replace the old file and is no success.
    const int closed = io.closeWrite();
    return written != 0 ? written : closed;
}

int writeObjectToStream(CommandIO* stream, CommandEnabler* object) {
    if (stream == nullptr || object == nullptr) return -1;
    return object->writeCommands(stream);
}

void deleteScene(SceneX* scene) {
    delete scene;
}

bool memberIsObject(const SceneMember* member) {
    return member != nullptr && member->typeId() == kMemberObject;
}

// "ObjectT" members accept a style whatever their settings. "ObjectX" members do so unless they
// are a lathe or a noodle, and one that does not offer the extrusion interface is accepted. Every
// other class is refused.
bool acceptsObjectStyle(SceneMember* member) {
    if (!memberIsObject(member)) return false;
    const char* token = member->className();
    if (std::strcmp(token, "ObjectT") == 0) return true;
    if (std::strcmp(token, "ObjectX") != 0) return false;
    const auto* object = dynamic_cast<const ExtrudedObjectInterface*>(member);
    return object == nullptr || (!object->isLathe() && !object->isNoodle());
}

// Has the signature of MergeClashCallback. It looks at neither argument, so the call with two
// nulls that copyMembersInto makes before each text block is harmless.
MergeDecision renameNewPolicy(SceneMember* /*existing*/, SceneMember* /*incoming*/) {
    return kMergeRenameNew;
}

// Returns the same centre that it writes to centreOut. Without a scene that is the zero vector,
// and boxOut is left untouched.
Vector3 sceneBoundsOf(SceneX* scene, Vector3& centreOut, const DynArray<SceneMember*>& members,
                      Box3* boxOut) {
    if (scene == nullptr) {
        centreOut = {};
        return centreOut;
    }
    scene->boundsOfMembers(centreOut, members, boxOut);
    return centreOut;
}

// The free name is settled before cloning, so the copy does not ask for a name that a live member
// of the target scene bears. The library object itself stays where it is.
Object* addLibraryObjectCopy(Scene* scene, const char* name) {
    Object* source = findLibraryObject(name);
    if (scene == nullptr || source == nullptr) return nullptr;
    char free[Scene::kNameBufferSize];
    takeFreeName(scene, name, free);
    SceneMember* copy =
        MemberClassRegistry::instance().cloneNamed(source->className(), scene, free, source);
    return asObject(copy);
}

int logSkippingMissingMap(const char* mapName) {
    std::printf("\rLUMENBRIGHT: Skipping Missing Map '%s'\n", mapName != nullptr ? mapName : "");
    return 0;
}

void sceneDocumentShutdown() {}

// Levels 2 to 5 read fixed patterns of 5, 8, 11 and 16 samples. Other levels from 1 up spread the
// samples over a regular grid of level columns, filled row by row.
Vector2 subpixelSampleOffset(int level, int i) {
    using namespace scene_utils_detail;
    switch (level) {
        case 2:
            return patternSample(kLevel2, i);
        case 3:
            return patternSample(kLevel3, i);
        case 4:
            return patternSample(kLevel4, i);
        case 5:
            return patternSample(kLevel5, i);
        default:
            break;
    }
    // Level 0 would divide by zero; no level is negative.
    if (level < 1 || i < 0) return {0.0, 0.0};
    // Level 6 with i = 8 gives row 1 and column 2; the step is 1 / 5, so the offset is (0.4, 0.2).
    // Offsets stay within 0 to 1 as long as i is below level * level.
    const int q = i / level;
    const int r = i % level;
    // A single column has no step, as level - 1 would be zero. The remainder is 0 here, so sample
    // 0 gives (0, 0) and later ones (0, 1).
    if (level == 1) return {r != 0 ? 1.0 : 0.0, q != 0 ? 1.0 : 0.0};
    const double step = 1.0 / (level - 1);
    return {r * step, q * step};
}

// Scales all four components, the last included, and does not clamp: 0.8 times 2 gives 1.6. out
// may be the same array as colour, since each value is read before its place is written.
void scaleColor(const float colour[4], float out[4], double factor) {
    for (int k = 0; k < 4; ++k)
        out[k] = static_cast<float>(static_cast<double>(colour[k]) * factor);
}

// A null name equals an empty one. The measures are compared exactly, without a tolerance, so the
// smallest difference makes two formats distinct.
bool sameTextFormat(const TextFormat& a, const TextFormat& b) {
    const char* nameA = a.name != nullptr ? a.name : "";
    const char* nameB = b.name != nullptr ? b.name : "";
    return std::strcmp(nameA, nameB) == 0 && a.alignment == b.alignment && a.size == b.size &&
           a.leading == b.leading && a.spacing == b.spacing && a.widthScale == b.widthScale &&
           a.heightScale == b.heightScale && a.baseShift == b.baseShift && a.kerning == b.kerning;
}
