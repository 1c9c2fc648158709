#pragma once

#include "app/vector/lumi_scene_view_vector.h"

class LumiToolShelf;

// The panel's tool shelf as the vector views ask for it: their tool and sub-tool, the tools their
// keys choose, the cursor and the pencil's tightness slider are all the shelf's.
class ToolShelfVectorTools : public VectorToolShelf {
  public:
    explicit ToolShelfVectorTools(LumiToolShelf& shelf) : shelf_(shelf) {}

    int tool() const override;
    int subTool() const override;
    bool selectTool(int tool, int subTool, bool notify) override;
    void setCursor(int tool, int subTool) override;
    // The shelf's slider (sub-tool 50), 0 to 100; 50 while the shelf has none.
    int pencilTightness() const override;

  private:
    LumiToolShelf& shelf_;
};
