#pragma once

class Scene;
class SceneX;

// The small scenes the style panels render into. Each builder returns a new scene owned by the
// caller. Members that come from later libraries (the library objects, primitives and materials)
// are left out while those libraries are absent.

// The light panel's direction icon: "dflt_cam" (orthographic, looking down -z from 100), the
// lights (the visible lights of lightSource, or the icon's own "Ambient" and "Light 1"), the null
// object "parent", the library's "directionIcon" copied as "arrow" under it, and "defaultMtl".
SceneX* buildDirectionIconScene(const char* name, Scene* lightSource);
// The material ball: "dflt_cam", the visible lights of lightSource or the three default preview
// lights, the library's "sphere" copied as "ball" wearing "ballMtl", the camera framed on it;
// withBackground adds the plane "bkgd" with "bkgdMtl" and the environment sphere "env" with
// "envMtl".
SceneX* buildMaterialPreviewScene(const char* name, Scene* lightSource, bool withBackground);
// The extruded sample object: "dflt_cam", the visible lights of lightSource or all seven default
// lights, the group "parent", the library's "defaultObjXStyleObject" copied as "oStyleObject"
// centred on its pivot, and "defaultMtl".
SceneX* buildObjectStylePreviewScene(const char* name, Scene* lightSource);
// The direction icon's own lights: "Ambient" (grey 0.25) and "Light 1" (white, 0.8, pointing
// down).
void addDirectionIconLights(Scene* scene);
