#pragma once

#include <cstdint>
#include <memory>

#include "toolkit/controls/vl_direction.h"

class Scene;
class vlPicture;

// The scene the direction controls render their preview in: a camera and an arrow under an
// object named "parent". The preferences register the one they hold; without it the controls
// build their own on first use. Not owned. Main thread.
void setDirectionPreviewScene(Scene* scene);
Scene* directionPreviewScene();

// The direction control the timeline-aware panels place: its base's angles and reports, drawn as
// a small rendered arrow turned to the angles over a background picture. The rendering is kept
// and made again only when the size or the angles change, so repaints cost a copy.
class LumiDirectionControl : public vlDirection {
  public:
    // The background picture's bitmap id.
    static constexpr int32_t kBackgroundBitmap = 28102;

    LumiDirectionControl(const char* name, const vlRect& bounds, vlWindow* parent,
                         int32_t commandId, double elevation, double azimuth, bool twoAxis);
    ~LumiDirectionControl() override;

    bool onCommand(vlEvent& event) override;
    bool draw(vlEvent& event) override;
    bool onMouseDown(vlEvent& event) override;
    bool onMouseUp(vlEvent& event) override;
    bool onMouseMove(vlEvent& event) override;

    // Renders the preview when what it shows changed since the last rendering (force: always).
    void renderPreview(bool force = false);
    // The preview of the last rendering, or none before the first.
    const vlPicture* previewPicture() const { return preview_.get(); }
    // Renderings made so far by every direction control of the process.
    static int64_t renderCount();
    // The background picture of that size, drawn once per size: a shaded dish the arrow
    // stands over.
    static std::unique_ptr<vlPicture> backgroundPicture(int width, int height);
    // A rendered channel as the preview's byte: x 255 truncated, held within 0..255 (a bright
    // 1.2 stays white rather than wrapping to a dark byte; NaN is black).
    static uint8_t previewByte(float value);

  private:
    struct PreviewKey {
        int width = -1;
        int height = -1;
        double first = 0.0;
        double second = 0.0;
        bool twoAxis = false;
        const Scene* scene = nullptr;
        bool operator==(const PreviewKey&) const = default;
    };

    std::unique_ptr<vlPicture> background_;
    std::unique_ptr<vlPicture> preview_;
    PreviewKey shown_;
};
