#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "project/panel_registry.h"
#include "toolkit/vl_panel.h"

class Object;
class ObjectC;
class ObjectP;
class ObjectX;
class ObjectXStyle;
class Scene;
class SceneMember;
class vlButton;
class vlCaption;
class vlEditField;
class vlFill;
class vlMenu;
class vlPictureButton;
class vlTwirlyPane;

// Panel 4, "Object Controls": a fixed header (type title, name, object commands, source file) over
// one of eight lists of collapsible panes chosen by the kind of the primary selection. A change
// made in a pane is applied to every selected object; the panel is also the receiver of the Object
// and Edit menu commands.
class LumiObjectPanel : public vlPanelChild, public ProjectPanel {
  public:
    using PaneList = std::vector<std::unique_ptr<vlTwirlyPane>>;

    // Header command ids.
    enum HeaderId : int32_t {
        kPaneId = 1,
        kSelectId = 2,
        kCreateId = 3,
        kClearObjectsId = 6,
        kClearSceneId = 7,
        kResetTransformId = 8,
        kDeleteId = 10,
        kMoveToCentreId = 11,
        kNameId = 13,
        kSelectChildrenId = 14,
        kReloadId = 15,
        kReplaceId = 16,
        kEditTextId = 17,
        kConvertOutlinesId = 18,
    };
    // The Info pane's "Stats": the "Object Stats" window over the selection, which takes its own
    // undo levels.
    static constexpr int32_t kStatsId = 11150;

    // How the routing treats the ids of one range: the undo level it takes before applying a
    // value, the one it takes on a begin-edit notification, and the kind of object it hands over.
    // bevelStyles: the styles with the members they refer to, since the chosen bevel comes into
    // the scene with the edit.
    enum class Checkpoint : uint8_t { none, objects, styles, bevelStyles };
    enum class Receiver : uint8_t { panel, anyObject, transform, extruded, primitive, flag };
    struct Route {
        int32_t first;
        int32_t last;
        Checkpoint before;
        Checkpoint onBeginEdit;
        Receiver receiver;
    };
    // Every setting id the panes carry, each in exactly one row.
    static std::span<const Route> routes();
    // The row of the id, or none.
    static const Route* routeOf(int32_t id);

    LumiObjectPanel(const vlRect& bounds, vlWindow* parent);
    ~LumiObjectPanel() override;
    LumiObjectPanel(const LumiObjectPanel&) = delete;
    LumiObjectPanel& operator=(const LumiObjectPanel&) = delete;

    std::string className() const override { return "LumiObjectPanel"; }
    bool onCommand(vlEvent& event) override;
    bool onSize(vlEvent& event) override;
    void reload(int32_t) override { refresh(0); }
    void onTabActivated(int32_t) override {}

    // ProjectPanel: the managers and undo reach the panel by its number.
    void run(PanelStep step, int argument) override {
        if (step == PanelStep::refresh || step == PanelStep::update) refresh(argument);
        if (step == PanelStep::showFrame) onAnimationChanged();
    }
    bool isHidden() const override { return vlPanelChild::isHidden(); }

    // Panel hooks.
    void resetForProject(int32_t) { refresh(0); }
    using vlPanelChild::refresh;
    void refresh(int32_t mode);
    void showSelection();
    void onAnimationChanged();
    void objectCreated() {}

    // Pane lists.
    void showPaneList(PaneList& list);
    void hidePaneList(PaneList& list);
    void deletePaneList(PaneList& list);
    vlWindow* findControl(int32_t id) const;
    void relayoutPanes();
    void showObjectHeader(SceneMember* member, const char* caption);

    // Info and smoothness panes.
    void buildInfoPanes(PaneList& list, bool withMeshing, bool withSmoothness, bool withHardShading,
                        bool infoOpen, const char* smoothnessTitle);
    void loadTransformFields(Object* object);
    void loadInfoPanes(Object* object);
    // The Meshing box and counts (ids 37 to 43) from an extruded object.
    void loadMeshingControls(ObjectX* object);
    void refreshTransformFields(Object* object, PaneList& list);
    // The effect of ids 19 to 45 on one object handed over by the routing.
    void applyInfoEdit(int32_t id, int32_t value, Object* object);

    // Extrude and bevel panes.
    void buildExtrudePanes(PaneList& list);
    void loadExtrudePanes(ObjectX* object);
    // The effect of ids 47 to 49 and 51 to 59 on one object's style.
    void applyExtrudeEdit(int32_t id, ObjectX* object);

    // Primitive Settings pane.
    void buildPrimitivePanes(PaneList& list);
    void loadPrimitivePane(ObjectP* object);
    // The effect of ids 301 to 310 on one primitive.
    void applyPrimitiveEdit(int32_t id, ObjectP* object);
    // The sizes (primVal1 to primVal3) a primitive keeps when its type changes.
    static void convertPrimitiveSizes(int newType, int oldType, double sizes[3]);

    // Bevel menus 46 and 50 and the user's edge styles.
    // The current name of a bevel known by an older name; any other name as it is.
    static std::string mapLegacyBevelName(const std::string& name);
    // The position of the name in the built-in profile library, or -1.
    static int bevelLibraryIndex(const std::string& name);
    void fillBevelMenu(vlMenu& menu);
    void rebuildBevelMenus(bool force, bool allStyles);
    void reloadEdgeStyles(bool rescan, bool allStyles);
    // Asks, and on "Yes" deletes the drawn bevel: whether it did.
    bool deleteUserBevel(int index);
    // A value of menu 46 or 50 that acts once for the whole command (reload, delete): true.
    bool handleBevelMenuCommand(int32_t id, int32_t value);
    // A bevel chosen in menu 46 or 50 for one object's style.
    void applyBevelChoice(int32_t id, int32_t value, ObjectX* object);
    // The profile names of the style in the two menus.
    void showBevelNames(const ObjectXStyle& style);

    // Lathe Settings pane.
    void buildLathePanes(PaneList& list);
    void loadLathePanes(ObjectX* object);
    // The effect of ids 701 to 706 on one object's style.
    void applyLatheEdit(int32_t id, int32_t value, ObjectX* object);

    // Layer Cycling Settings pane.
    void buildLayerCyclingPanes(PaneList& list);
    void showLayerCyclingSection(ObjectX* object);
    // The effect of ids 201 to 206 on one layer cycling object.
    void applyLayerCyclingEdit(int32_t id, int32_t value, ObjectX* object);

    // Flag panes.
    void buildFlagPanes(PaneList& list);
    void showFlagSection(ObjectC* flag);
    // The effect of ids 601 to 640 on one flag; value is the control's notification.
    void applyFlagEdit(int32_t id, int32_t value, ObjectC* flag);
    // The cap objects of one end of the flag deleted: 0, or -1 for none.
    int resetFlagCaps(ObjectC* flag, bool top);
    // The flag rebuilt from its change bits, its track's members and the timeline and Object
    // List rows brought up to date.
    void finishFlagEdit(ObjectC* flag);
    // Whether a flag's cloth waits for the idle pass.
    bool hasDeferredCloth() const { return !deferredCloth_.empty(); }
    // The waiting flags rebuilt now (the idle pass, once no slider is held and nothing waits).
    void runDeferredCloth();
    void onIdle() override;

    // The file's own name (after the last "/"), at most 259 characters.
    static std::string fileNamePart(const char* path);

    // The shared scale lock of every Info pane (on at start, not saved).
    static bool scaleLocked();
    static void setScaleLocked(bool on);

    // Read access for the windows that show and test the panel.
    vlCaption* typeCaption() const { return typeCaption_.get(); }
    vlEditField* nameField() const { return nameField_.get(); }
    vlPictureButton* selectChildrenButton() const { return selectChildrenButton_.get(); }
    vlButton* reloadButton() const { return reloadButton_.get(); }
    vlButton* replaceButton() const { return replaceButton_.get(); }
    vlButton* editTextButton() const { return editTextButton_.get(); }
    vlButton* convertOutlinesButton() const { return convertOutlinesButton_.get(); }
    vlCaption* fileLabel() const { return fileLabel_.get(); }
    vlCaption* fileNameCaption() const { return fileNameCaption_.get(); }
    const vlRect& sectionArea() const { return sectionArea_; }
    const PaneList* currentPanes() const { return currentPanes_; }
    // The eight lists in their order: primitive, null, imported, text, vector, lathe, layer
    // cycling, flag.
    static constexpr int kListCount = 8;
    PaneList& paneList(int i) { return *lists_[static_cast<size_t>(i)]; }
    const std::vector<std::string>& flagpoleTopCaps() const { return flagpoleTopCaps_; }
    const std::vector<std::string>& flagpoleBottomCaps() const { return flagpoleBottomCaps_; }

  private:
    void showSection(PaneList& list, Object* object, const char* caption);
    void renamePrimary(Object* primary);
    void createObject(int32_t code);
    // The messages of Reload and Replace when they changed nothing: by the kind of the cached
    // primary object, and by the replace command's result.
    void reportReloadRefused(Object* cached);
    void reportReplaceRefused(int result);
    void convertToOutlines(Object* primary);
    bool handlePanelCommand(vlEvent& event, Object* primary, bool& refreshPanels,
                            bool& selectionDirty);
    void refreshOtherPanels();
    void placeAtPose(Object* object);
    // A flag waiting for its cloth, known by scene and name so that a deleted flag or a closed
    // project leaves nothing dangling; bits are the change bits its edits gathered.
    struct DeferredCloth {
        const Scene* scene;
        std::string name;
        uint32_t bits;
    };
    void deferClothRebuild(ObjectC* flag, uint32_t bits);
    // The bits waiting for the flag, which then waits no more.
    uint32_t takeDeferredBits(ObjectC* flag);
    bool flagSliderHeld() const;

    bool bevelRebuildPending_ = false;
    std::vector<DeferredCloth> deferredCloth_;
    // The control whose begin-edit took the level its values would each take before they are
    // applied, until another control reports; 0 for none.
    int32_t editBegun_ = 0;
    double scaleAtDragStart_[3] = {1, 1, 1};
    std::vector<std::string> flagpoleTopCaps_;
    std::vector<std::string> flagpoleBottomCaps_;
    std::unique_ptr<vlFill> titleTopRule_;
    std::unique_ptr<vlCaption> typeCaption_;
    std::unique_ptr<vlFill> titleBottomRule_;
    std::unique_ptr<vlEditField> nameField_;
    std::unique_ptr<vlPictureButton> selectChildrenButton_;
    std::unique_ptr<vlButton> reloadButton_;
    std::unique_ptr<vlButton> replaceButton_;
    std::unique_ptr<vlButton> editTextButton_;
    std::unique_ptr<vlButton> convertOutlinesButton_;
    std::unique_ptr<vlCaption> fileLabel_;
    std::unique_ptr<vlCaption> fileNameCaption_;
    std::unique_ptr<vlFill> headerBottomRule_;
    vlRect sectionArea_;
    PaneList primitivePanes_;
    PaneList nullPanes_;
    PaneList importedPanes_;
    PaneList textPanes_;
    PaneList vectorPanes_;
    PaneList lathePanes_;
    PaneList layerCyclePanes_;
    PaneList flagPolePanes_;
    PaneList* lists_[kListCount] = {&primitivePanes_,  &nullPanes_,    &importedPanes_,
                                    &textPanes_,       &vectorPanes_,  &lathePanes_,
                                    &layerCyclePanes_, &flagPolePanes_};
    PaneList* currentPanes_ = nullptr;
};
