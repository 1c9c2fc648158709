#pragma once

#include <vector>

class LumiTrackManager;
class Object;
class ObjectX;
class ObjectXStyle;
class Scene;
class TextBlock;

// The object commands of 3D text: a laid-out text block becomes one extruded object per
// character, each with its own style and a character profile holding the placed glyph outline.
// With a track manager the characters live in one object track: the build chooses or makes it,
// adds new characters and takes deleted ones out, and carries the first character's pose
// placements over to every character.

struct CharacterBuildOptions {
    // Reset every processed object's transform to identity about its own centre.
    bool resetPlacement = false;
    // Blank characters get objects too.
    bool createWhitespaces = false;
    // The track that receives new objects; -1 lets the build choose.
    int trackIndex = -1;
    // The object after whose subtree a first build is listed, and whose parent receives the
    // characters when the text has no group object.
    Object* anchorObject = nullptr;
    bool ignoreSelectedTrack = false;
    // Delete every previous character object and build all anew.
    bool rebuildAll = false;
    // Clear the selection, then select every processed object.
    bool selectObjects = false;
    // Create, reuse, move and delete objects; when false only the characters' placement fields
    // are computed.
    bool buildObjects = true;
    // An edit re-bases the letters' poses on the first letter's noted placement (each letter
    // about its own centre) instead of resetting them; a first build is left as made.
    bool carryPosePlacement = false;
    // The manager of the block's scene's tracks; none: the characters join no track.
    LumiTrackManager* tracks = nullptr;
};

// The message shown once per build when printable characters are missing in their font.
inline constexpr char kMissingGlyphsMessage[] =
    "\rOne or more objects cannot be created because their characters are missing in the font "
    "file.  Placeholder objects will be substituted.";

// A build that ran out of memory part way answers kCharacterBuildOutOfMemory, shows the message
// and leaves the scene as it was before it.
inline constexpr int kCharacterBuildOutOfMemory = -2;
inline constexpr char kTextOutOfMemoryMessage[] =
    "There was not enough memory to build the text; the scene was left as it was.";

// Places every glyph of the laid-out block, reuses the objects of characters that survived an
// edit (previousBlock is the block as it was before it: a snapshot copy, or the block itself),
// creates objects for new characters and deletes those of removed ones. The fonts of the block
// must be loaded. -1 when the block had no characters (the block is then deleted), else 0.
// The scene is copied first (so that running out of memory can undo the build).
int buildCharacterObjects(TextBlock& textBlock, TextBlock& previousBlock, ObjectXStyle* style,
                          const CharacterBuildOptions& options);

// For each character index of previousBlock, the first extruded object of the scene whose face
// is a character profile of textBlock with that index; indices without one add nothing.
void collectCharacterObjects(const TextBlock& textBlock, const TextBlock& previousBlock,
                             std::vector<ObjectX*>& out);

// Lays the block out again, corrects CreateWhitespaces, reloads its fonts and builds its
// character objects against a snapshot of itself. Throws a null pointer when the scene has no
// "defaultObjXStyle". The build's result.
int rebuildTextBlockObjects(TextBlock& textBlock, bool resetPlacement, bool buildObjects,
                            LumiTrackManager* tracks = nullptr);

// Told before each character of a build is made, with its index, so that running out of memory
// part way can be brought about on purpose (by throwing std::bad_alloc). The program registers
// none: the build goes on without asking.
class CharacterBuildSteps {
  public:
    virtual ~CharacterBuildSteps() = default;
    virtual void beforeCharacter(int index) = 0;

  protected:
    CharacterBuildSteps() = default;
    CharacterBuildSteps(const CharacterBuildSteps&) = default;
    CharacterBuildSteps& operator=(const CharacterBuildSteps&) = default;
};

void setCharacterBuildSteps(CharacterBuildSteps* steps);
CharacterBuildSteps* characterBuildSteps();

// Renumbers and rebuilds every text block of the scene that has an editor block and whose character
// objects do not stand for its characters one to one (after undo and redo); 0.
int rebuildTextObjects(Scene& scene, bool resetPlacement, LumiTrackManager* tracks = nullptr);
