#pragma once

class Scene;
class SceneMember;
class SceneX;

// The scene every new project starts from, filled by code: three named cameras ("dflt_cam",
// "profile_cam", "lighting_cam"), eight internal cameras ("|CamAlt1" ... "|CamBottom"), the
// default material "defaultMtl" and extrusion style "defaultObjXStyle" (when their libraries
// registered the classes), and seven lights ("Ambient", "Light 1" ... "Light 6"). With withBevel
// the style's perimeter and hole profiles name the library profile "Bevel, Medium". The caller
// owns the scene.
SceneX* buildDefaultScene(const char* name, bool withBevel);

// The new project's main camera "dflt_cam", made in the scene (its last camera); the scene owns
// it.
SceneMember* addMainCamera(SceneX* scene);

// Creates "Ambient", "Light 1" and "Light 2", and unless mode is 1 also "Light 3" to "Light 6",
// then applies the default lighting (mode 1 for mode 1, else mode 0). A name the scene already
// holds is made unique.
void addDefaultLights(Scene* scene, int mode);
// Gives the lights at positions 0-2 of the scene's light list, and unless mode is 1 those at 3-6,
// their default type, falloff, colour, intensity, rotation and visibility. Positions the list
// does not hold are skipped.
void applyDefaultLighting(Scene* scene, int mode);

// The built-in profile library (the library scene's profiles): count, and the name at an index
// (none outside the list or without a library).
int libraryProfileCount();
const char* libraryProfileName(int i);
// The first library index of a profile of exactly that name; else the index of "Bevel, Medium";
// else -1.
int findLibraryProfileIndex(const char* name);
// The scene's profile of the library profile's name when it holds one; otherwise a new "ProfileL"
// of that name with the library index and a copy of the library outline. None for a null scene,
// an index the library lacks, or without a registered "ProfileL" class.
SceneMember* addLibraryProfile(Scene* scene, int index);
