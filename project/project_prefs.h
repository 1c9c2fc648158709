#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/vector3.h"

class TextAttr;

// The favourite fonts of the preferences: saved text attribute records, each a copy of its own.
class FavouriteFontList {
  public:
    FavouriteFontList();
    ~FavouriteFontList();
    FavouriteFontList(const FavouriteFontList& other);
    FavouriteFontList& operator=(const FavouriteFontList& other);
    FavouriteFontList(FavouriteFontList&& other) noexcept;
    FavouriteFontList& operator=(FavouriteFontList&& other) noexcept;

    int count() const { return static_cast<int>(records_.size()); }
    TextAttr& at(int i) const { return *records_[static_cast<size_t>(i)]; }
    // A default record appended at the end (a block of a "Prefs" file is read into it).
    TextAttr& append();
    // A copy of the record appended at the end.
    void add(const TextAttr& record);
    // Removes record i when 0 <= i < count.
    void remove(int i);
    void clear();

  private:
    std::vector<std::unique_ptr<TextAttr>> records_;
};

// The user preferences that project and "Prefs" files carry besides the render settings, with
// the process-wide switches they set, the recent scenes and the favourite fonts. The preferences
// dialog of the interface edits this record.
struct ProjectPrefs {
    // Listed recent scenes, both when a "Prefs" file is read and when a project moves to the front.
    static constexpr int kMaxRecentProjects = 10;

    // Fresh preferences turn the realtime-sliders switch back on, as the field below starts, and
    // take the values of the settings that keep a program-wide copy from those copies.
    ProjectPrefs();

    int numberUndos = 50;
    Vector3 duplicationOffset{50.0, -50.0, 0.0};
    int groundPlane = 1;
    int groundPlaneValue = 0;
    int shadowQuality = 512;  // shadow map size, pixels a side
    int shaderTextureWidth = 256;
    int shaderTextureHeight = 256;
    int maxBounces = 2;
    int maxShadowBounces = 2;
    int advancedGLLighting = 0;
    int showTexturesSetup = 0;
    int saveMode = 0;  // 1 ASCII, 0 binary thumbnails
    int realtimeSliders = 1;
    int alertUsersOfOffscreenWindows = 1;
    int doIAlertAboutTweaks = 1;
    int timelineSync = 1;
    int showToolTips = 1;
    int showNativeFonts = 1;
    double hardShadingAngle = 40.0;
    int defaultGroup = 1;
    int gradientEditorPos = 0;
    int showTexturesECW = 0;
    int showTexturesComp = 0;
    int highQualityGLTextures = 1;
    int hideGLRenderWindows = 1;
    int retainTexturesBetweenRenders = 1;
    int saveRenderLogs = 0;
    std::vector<std::string> recentProjects;  // newest first
    FavouriteFontList favouriteFonts;

    // Recent scenes: the projects last opened or saved, newest first.
    int recentSceneCount() const { return static_cast<int>(recentProjects.size()); }
    // The caller keeps i below the count.
    const std::string& recentScene(int i) const { return recentProjects[static_cast<size_t>(i)]; }
    // Appends while fewer than kMaxRecentProjects are listed (reading a "Prefs" file).
    void appendRecentScene(const std::string& path);
    // Moves or puts the path at the front (an equal text is the same entry) and keeps at most
    // kMaxRecentProjects.
    void addRecentScene(const std::string& path);
    // Removes entry i when 0 <= i < count (a recent scene that failed to open).
    void removeRecentScene(int i);
    void clearRecentScenes() { recentProjects.clear(); }

    // Favourite fonts: attribute records named by their display names.
    int favoriteFontCount() const { return favouriteFonts.count(); }
    // Record i, or null when i is outside 0 .. count - 1.
    TextAttr* favoriteFont(int i) const;
    bool hasFavoriteFont(const std::string& name) const;
    // The first record whose attributes equal these (display name and index not compared), or -1.
    int indexOfFavoriteFont(const TextAttr& attributes) const;
    // A copy of the attributes appended, its installed-font index -1.
    void appendFavoriteFont(const TextAttr& attributes);
    // The record named name takes the attributes and keeps its name; without one a new record
    // (the attributes, that display name, index -1) is appended. The record's index.
    int setFavoriteFont(const std::string& name, const TextAttr& attributes);
    void removeFavoriteFont(int i) { favouriteFonts.remove(i); }
    void clearFavoriteFonts() { favouriteFonts.clear(); }

    // The preview texture sides OpenGL drawing samples materials at.
    static constexpr int kMinShaderTexture = 8;
    static constexpr int kMaxShaderTexture = 2048;

    // The settings the renderers and shaders read from a program-wide copy: each setter sets the
    // field and the copy. The texture sides are held to kMinShaderTexture .. kMaxShaderTexture,
    // whatever a file or a field asks for.
    void setShaderTextureWidth(int pixels);
    void setShaderTextureHeight(int pixels);
    void setMaxBounces(int count);
    void setMaxShadowBounces(int count);
    void setAdvancedGLLighting(bool on) { advancedGLLighting = on ? 1 : 0; }

    // The file of the animation preset name of a category, in the user library's "Animator
    // Presets" folder; empty, with why, for an unknown category or a name that is no plain file
    // name (empty, ".", "..", a '/' or '\\', a control character, over 255 bytes).
    static std::string animationPresetPath(const std::string& category, const std::string& name,
                                           std::string* why);

    // The preferences dialog's setters (lumi_scene_manager.cpp): each also updates the running
    // scene manager, when there is one, so the change shows without a reload.
    // The size, held to the renderer's bounds, also becomes the renderer's shadow map size.
    void setShadowQuality(int pixels);
    // The renderer's ground plane takes the switch and the offset.
    void setGroundPlane(bool shown, int offset);
    // The undo levels a scene may keep, whatever a file or a field asks for.
    static constexpr int kMinUndos = 0;
    static constexpr int kMaxUndos = 100;
    // The current scene keeps that many undo levels from now on, held to kMinUndos ..
    // kMaxUndos.
    void setNumberUndos(int levels);
};

// The application's preferences; main thread only.
ProjectPrefs& projectPrefs();
