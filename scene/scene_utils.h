#pragma once

#include "core/box3.h"
#include "core/dyn_array.h"
#include "core/vector2.h"
#include "core/vector3.h"
#include "scene/merge_mode.h"

class CommandEnabler;
class CommandIO;
class DAGNode;
class ImageCache;
class Object;
class Scene;
class SceneMember;
class SceneX;

// Small operations beside the scene classes: member names and the rename prompt, scene files,
// image relinking, node origins, the renderer's sub-pixel pattern and the text format test.

// --- names ---

// The prefix of the names of groups made by the grouping command.
inline constexpr char kGroupNamePrefix[] = "|LUMI_GROUP";

// Asks until the name in the buffer (Scene::kNameBufferSize bytes) is acceptable: free of the
// characters a file name may not hold, not a reserved default name, not taken in the current
// scene nor, for kind 1-4, by a swatch of the material, object-style, light or lighting-style
// library. True when a name was accepted (the buffer holds it); false when the user ended with
// the text the prompt started from.
bool promptRenameMember(char* name, int kind);
// The modal one-line prompt preloaded with the buffer (at least 256 bytes); at most 255
// characters are taken. True, with the text in the buffer, when OK was pressed with a non-empty
// text; otherwise the buffer is unchanged.
bool promptForText(const char* prompt, char* buffer);
// Copies base into the buffer (Scene::kNameBufferSize bytes) and lets the scene number it into a
// free name (free in otherScene too, when given).
void makeUniqueNameFrom(Scene* scene, const char* base, char* buffer, Scene* otherScene);
// Copies base into the buffer (Scene::kNameBufferSize bytes) and numbers it only when a live
// member of the scene already bears it: new members must not take over a name entry.
void takeFreeName(Scene* scene, const char* base, char* buffer);
// Whether the scene's name table holds the name with a live member.
bool isNameInScene(Scene* scene, const char* name, bool exactCase);
// Whether the name begins with "|LUMI_GROUP"; and the decimal number that follows it (0 when the
// name is shorter than the prefix or no number follows).
bool isGroupName(const char* name);
int groupNumberFromName(const char* name);

// --- scenes and nodes ---

// Resolves the scene's images again; with refresh the current scene's materials and extrusion
// styles first forget their image links and the user is asked again. Once the user declined to
// locate missing images (or ask is false), later relinks do not ask until a refresh. The result
// of the resolving (0, or negative when an image is missing); 0 while resolving is suppressed.
int relinkSceneImages(SceneX* scene, ImageCache* first, bool* second, bool ask, bool ignored,
                      bool refresh);
// The node's pivot in world space.
Vector3 worldOrigin(DAGNode* node);
// Moves the node so that its world pivot lands on the point (when the parent neither rotates nor
// scales); 0.
int moveNodeOriginTo(DAGNode* node, double x, double y, double z);
// The always-mark flag on "defaultMtl" and "defaultObjXStyle" when the scene holds them.
void markDefaultsAlwaysWritten(SceneX* scene);
// A new scene read from the file: the scene's lines, up to the end of the input or the line that
// closes the scene's block. None (and nothing kept) when the file cannot be opened or a command
// fails; the stream's error text says why.
SceneX* openSceneFile(const char* path);
// Writes the object's lines (for a scene: the lines openSceneFile reads) to the file as a safe
// save: the old file is replaced only when every write succeeded. 0, or the failing result.
int writeObjectToFile(const char* path, CommandEnabler* object);
int writeObjectToStream(CommandIO* stream, CommandEnabler* object);
void deleteScene(SceneX* scene);
// A member of type 1 (Object).
bool memberIsObject(const SceneMember* member);
// Whether an extrusion style may be applied: an "ObjectX" that is neither a lathe nor a noodle,
// or an "ObjectT".
bool acceptsObjectStyle(SceneMember* member);
// The clash callback that renames every incoming member.
MergeDecision renameNewPolicy(SceneMember* existing, SceneMember* incoming);
// SceneX::boundsOfMembers of the scene: the centre (also in centreOut) and the box when asked; the
// origin without a scene.
Vector3 sceneBoundsOf(SceneX* scene, Vector3& centreOut, const DynArray<SceneMember*>& members,
                      Box3* boxOut);
// A copy of the library object of that name in the scene, under that name (made free when a
// member already bears it); none without such an object or a registered class for it.
Object* addLibraryObjectCopy(Scene* scene, const char* name);
// Tells standard output that a missing map is skipped; 0.
int logSkippingMissingMap(const char* mapName);
// The scene document's part of the program's teardown (nothing to do).
void sceneDocumentShutdown();

// --- rendering ---

// The offset of sample i inside the unit pixel for a supersampling level: levels 2-5 read fixed
// patterns of 5, 8, 11 and 16 samples, level 1 and levels from 6 on a grid of level columns with
// the step 1 / (level - 1). Level 0, a negative level and a sample the pattern does not hold give
// (0, 0).
Vector2 subpixelSampleOffset(int level, int i);
// out = colour x factor for the four components (the product in double precision).
void scaleColor(const float colour[4], float out[4], double factor);

// --- text ---

// The fields by which two text attribute runs set text: the font name ("Name"), the alignment
// and the seven metrics.
struct TextFormat {
    const char* name = nullptr;  // none compares as ""
    int alignment = 0;
    double size = 72.0;
    double leading = -1000.0;
    double spacing = 0.0;
    double widthScale = 100.0;
    double heightScale = 100.0;
    double baseShift = 0.0;
    double kerning = 0.0;
};
// TextAttr::sameFormat: equal names (byte for byte), alignments and metrics (exactly).
bool sameTextFormat(const TextFormat& a, const TextFormat& b);
