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
    void clear();

  private:
    std::vector<std::unique_ptr<TextAttr>> records_;
};

// The user preferences that project and "Prefs" files carry besides the render settings, with
// the process-wide switches they set. The preferences dialog of the interface edits this record.
struct ProjectPrefs {
    static constexpr int kMaxRecentProjects = 10;  // read from a "Prefs" file
    static constexpr int kKeptRecentProjects = 9;  // after a save moves a project to the front

    // Fresh preferences turn the realtime-sliders switch back on, as the field below starts.
    ProjectPrefs();

    int numberUndos = 50;
    Vector3 duplicationOffset{50.0, -50.0, 0.0};
    int groundPlane = 1;
    int groundPlaneValue = 0;
    int shadowQuality = 512;  // shadow map size, pixels a side
    int shaderTextureWidth = 256;
    int shaderTextureHeight = 256;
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
    std::vector<std::string> recentProjects;
    FavouriteFontList favouriteFonts;

    // Appends while fewer than kMaxRecentProjects are listed (reading a "Prefs" file).
    void appendRecentScene(const std::string& path);
    // Moves or puts the path at the front and keeps at most kKeptRecentProjects.
    void addRecentScene(const std::string& path);

    // The preferences dialog's setters (lumi_scene_manager.cpp): each also updates the running
    // scene manager, when there is one, so the change shows without a reload.
    // The size, held to the renderer's bounds, also becomes the renderer's shadow map size.
    void setShadowQuality(int pixels);
    // The renderer's ground plane takes the switch and the offset.
    void setGroundPlane(bool shown, int offset);
    // The current scene keeps that many undo levels from now on.
    void setNumberUndos(int levels);
};

// The application's preferences; main thread only.
ProjectPrefs& projectPrefs();
