#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "project/panel_registry.h"
#include "toolkit/vl_panel.h"

class Object;
class ObjectP;
class ObjectX;
class ObjectXStyle;
class SceneMember;
class vlButton;
class vlCaption;
class vlEditField;
class vlFill;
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

    // How the routing treats the ids of one range: the undo level it takes before applying a
    // value, the one it takes on a begin-edit notification, and the kind of object it hands over.
    enum class Checkpoint : uint8_t { none, objects, styles };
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
    void convertToOutlines(Object* primary);
    bool handlePanelCommand(vlEvent& event, Object* primary, bool& refreshPanels,
                            bool& selectionDirty);
    void refreshOtherPanels();
    void placeAtPose(Object* object);

    bool bevelRebuildPending_ = false;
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
