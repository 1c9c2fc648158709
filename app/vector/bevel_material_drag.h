#pragma once

#include <string>

// A material dragged over the bevel editor onto an edge split. The material rides in one of the
// six docks of the Material Docks panel: a swatch's material is looked for there and, when no
// dock holds it, put into the first empty one for the length of the drag. The profile curve
// editor follows the pointer in its material mode and assigns the dock where it is dropped.
class BevelMaterialDrag {
  public:
    static constexpr int kDockCount = 6;
    // Docks are commands kFirstDockCommand to kFirstDockCommand + 5.
    static constexpr int kFirstDockCommand = 10807;

    // The docks of the Material Docks panel.
    class Docks {
      public:
        virtual ~Docks() = default;
        // The material name in the dock, "" when empty.
        virtual std::string dockMaterial(int dock) const = 0;
        // The dock shows the material; "" empties it again. The panel redraws.
        virtual void showDockMaterial(int dock, const std::string& material) = 0;
    };
    // The profile curve editor of the view's manipulator and what follows a drop.
    class SplitEditor {
      public:
        virtual ~SplitEditor() = default;
        // Material mode with the dock's material index, then a press at the point.
        virtual void beginMaterialDrag(int dock, int x, int y) = 0;
        virtual void dragTo(int x, int y) = 0;
        // Assigns the dock to the interval or face under the point, then back to mode 1; the
        // object's profile parts and the 3D preview follow.
        virtual void dropAt(int x, int y) = 0;
        virtual void redraw() = 0;
    };

    BevelMaterialDrag(Docks& docks, SplitEditor& editor) : docks_(docks), editor_(editor) {}

    // A swatch carrying the material (kind 1), or a dock of the panel by its command id (kind
    // 2). editableObject: the scene's first selected member is an extruded object with a style.
    // True when handled.
    bool enterSwatch(bool editableObject, const std::string& material, int x, int y);
    bool enterDock(bool editableObject, int commandId, int x, int y);
    bool over(int x, int y);
    bool leave();
    bool drop(int x, int y);

    bool active() const { return active_; }
    int dragDock() const { return dragDock_; }
    int usedDock() const { return usedDock_; }

  private:
    bool begin(int x, int y);
    bool validDock() const { return dragDock_ >= 0 && dragDock_ < kDockCount; }

    Docks& docks_;
    SplitEditor& editor_;
    bool active_ = false;
    int dragDock_ = -1;
    int usedDock_ = -1;
};
