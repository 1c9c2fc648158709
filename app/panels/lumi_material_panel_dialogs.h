#pragma once

class MaterialX;

// The two windows the Material Editor's small buttons open, each running modally on the
// material: the style's options (Wireframe, Hidden Line, Fresnel) and the preview-texture size.
// The library that builds the windows registers them at start-up; until then the buttons only
// beep and change nothing.
class LumiMaterialPanelDialogs {
  public:
    virtual ~LumiMaterialPanelDialogs() = default;
    // The options window with its title and size, at 0, 0; returns when it is closed.
    virtual void openStyleOptions(MaterialX& material, const char* title, int width,
                                  int height) = 0;
    // The "Preview Texture" window (195 x 115): whether it was confirmed.
    virtual bool openPreviewTexture(MaterialX& material) = 0;

  protected:
    LumiMaterialPanelDialogs() = default;
    LumiMaterialPanelDialogs(const LumiMaterialPanelDialogs&) = default;
    LumiMaterialPanelDialogs& operator=(const LumiMaterialPanelDialogs&) = default;
};

// The registered windows, or none. Main thread.
LumiMaterialPanelDialogs* materialPanelDialogs();
void setMaterialPanelDialogs(LumiMaterialPanelDialogs* dialogs);
