/*
 * Draws a direction control as a small arrow rendered from a preview scene and laid over a shaded
 * grey dish. Painting goes through renderPreview, which compares size, angles, axis mode and scene
 * with those of the kept picture and renders again only on a difference or when forced. The
 * controls share the scene that directionPreviewScene returns, so each writes its own angles into
 * the "parent" node before it renders. The mouse handlers run the base control first and then mark
 * the start or end of an edit for the timeline controls.
 */
#include "app/controls/lumi_direction_control.h"

#include <algorithm>
#include <cmath>

#include "app/controls/lumi_timeline_controls.h"
#include "core/matrix4.h"
#include "project/libraries/swatch_thumbnails.h"
#include "render/images/raster_image.h"
#include "scene/node_transform.h"
#include "scene/object.h"
#include "scene/preview_scenes.h"
#include "scene/scene.h"
#include "scene/scene_x.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_picture.h"

namespace lumi_direction_control_detail {

Scene* gRegisteredScene = nullptr;
int64_t gRenderCount = 0;

// Built on first use when the preferences registered none; kept for the process.
Scene* ownPreviewScene() {
    static Scene* scene = buildDirectionIconScene("|DirectionPreview", nullptr);
    return scene;
}

}  // namespace lumi_direction_control_detail

// Truncated toward zero, as the renderer's pictures are everywhere else; kept within a byte.
uint8_t LumiDirectionControl::previewByte(float value) {
    const double scaled = static_cast<double>(value) * 255.0;
    // The negated test catches NaN as well as zero and negatives, because NaN > 0 is false. With
    // the upper limit it keeps the cast in range, which C++ leaves undefined otherwise. 0.5 gives
    // 127.5 and so 127.
    if (!(scaled > 0.0)) return 0;
    return scaled >= 255.0 ? 255 : static_cast<uint8_t>(scaled);
}

void setDirectionPreviewScene(Scene* scene) {
    // Null brings back the built-in scene. The pointer is part of the preview key, so a control
    // renders again at its next paint after a change of scene.
    lumi_direction_control_detail::gRegisteredScene = scene;
}

Scene* directionPreviewScene() {
    return lumi_direction_control_detail::gRegisteredScene != nullptr
               ? lumi_direction_control_detail::gRegisteredScene
               : lumi_direction_control_detail::ownPreviewScene();
}

LumiDirectionControl::LumiDirectionControl(const char* name, const vlRect& bounds, vlWindow* parent,
                                           int32_t commandId, double elevation, double azimuth,
                                           bool twoAxis)
    : vlDirection(name, bounds, parent, commandId, elevation, azimuth, twoAxis) {
    vlRect client;
    clientRect(&client);
    // Made once, for the client size at construction; renderPreview uses it only while the preview
    // has exactly this size.
    background_ = backgroundPicture(client.width(), client.height());
}

LumiDirectionControl::~LumiDirectionControl() = default;

int64_t LumiDirectionControl::renderCount() {
    return lumi_direction_control_detail::gRenderCount;
}

std::unique_ptr<vlPicture> LumiDirectionControl::backgroundPicture(int width, int height) {
    auto picture = std::make_unique<vlPicture>(width, height);
    if (!picture->hasPixels()) return picture;
    // A grey dish lit from the upper left, darker towards its rim, on the window grey.
    const double cx = width / 2.0, cy = height / 2.0;
    // At least 1, since a picture one or two pixels across would otherwise give a negative or zero
    // radius to divide by.
    const double radius = std::max(1.0, std::min(width, height) / 2.0 - 1.0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double dx = (x + 0.5 - cx) / radius, dy = (y + 0.5 - cy) / radius;
            const double d2 = dx * dx + dy * dy;
            float grey = 0.55f;
            if (d2 <= 1.0) {
                // The centre of the dish gets light 0.5 and so grey 0.65; on the rim the upper
                // left comes to about 0.64 and the lower right to about 0.42.
                const double light = 0.5 - 0.25 * (dx + dy) * 0.5 - 0.2 * d2;
                grey = static_cast<float>(std::clamp(0.35 + light * 0.6, 0.0, 1.0));
            }
            picture->setPixel(x, y, vlFloatColor{grey, grey, grey * 1.05f, 1.0f});
        }
    }
    return picture;
}

void LumiDirectionControl::renderPreview(bool force) {
    vlRect client;
    clientRect(&client);
    PreviewKey key;
    key.width = client.width();
    key.height = client.height();
    angles(&key.first, &key.second);
    key.twoAxis = isTwoAxis();
    key.scene = directionPreviewScene();
    if (!force && preview_ != nullptr && key == shown_) return;

    auto picture = std::make_unique<vlPicture>(key.width, key.height);
    Scene* scene = directionPreviewScene();
    // Without a node of that name the scene is rendered as it stands. The turn is written before
    // each rendering because another control may have left its own angles in the shared scene.
    if (Object* parentNode = scene != nullptr ? scene->findObject("parent") : nullptr) {
        const Matrix4 turn = key.twoAxis ? Matrix4::fromEuler(-key.first, -key.second, 0, "zyx")
                                         : Matrix4::fromEuler(-90, key.first, 0, "zyx");
        parentNode->localTransform().setMatrix(turn);
    }
    std::unique_ptr<RasterImage> image;
    if (scene != nullptr && picture->hasPixels())
        image = renderSwatchScene(*scene, key.width, key.height, nullptr);
    ++lumi_direction_control_detail::gRenderCount;
    // Both pictures are indexed with the same offset, so a background of another size would be
    // read at the wrong pixels or past its end.
    const bool withBackground = background_ != nullptr && background_->width() == key.width &&
                                background_->height() == key.height;
    if (image != nullptr && image->hasStore() && picture->hasPixels()) {
        const int w = std::min(key.width, image->width());
        const int h = std::min(key.height, image->height());
        uint8_t* out = picture->pixels();
        const uint8_t* back = withBackground ? background_->pixels() : nullptr;
        for (int y = 0; y < h; ++y) {
            const int row = image->rowOfLine(y);
            for (int x = 0; x < w; ++x) {
                float rgba[4] = {0, 0, 0, 1};
                image->getPixel(x, row, rgba);
                const size_t at = (static_cast<size_t>(y) * key.width + x) * 4;
                for (int c = 0; c < 3; ++c) {
                    // Colour 1.0 at alpha 0.25 over a background byte of 101 gives 0.25 + 0.297 =
                    // 0.547, stored as 139. Without a background the colour is stored as rendered
                    // and its alpha is ignored.
                    float v = rgba[c];
                    // Straight alpha over the background: fg x a + bg x (1 - a).
                    if (back != nullptr) v = v * rgba[3] + (back[at + c] / 255.0f) * (1 - rgba[3]);
                    out[at + static_cast<size_t>(c)] = previewByte(v);
                }
                out[at + 3] = 255;
            }
        }
    }
    preview_ = std::move(picture);
    // The key is kept even when no image came back, so a failed rendering is not tried again until
    // the key changes or force is set.
    shown_ = key;
}

bool LumiDirectionControl::draw(vlEvent&) {
    renderPreview();
    vlPaintDevice paint(this);
    vlOffscreenDevice off(this);
    if (preview_ != nullptr) off.drawPicture(*preview_, 0, 0);
    off.copyTo(&paint);
    return true;
}

bool LumiDirectionControl::onCommand(vlEvent& event) {
    renderPreview();
    draw(event);
    return true;
}

bool LumiDirectionControl::onMouseDown(vlEvent& event) {
    vlDirection::onMouseDown(event);
    lumi_timeline_controls::editBegins();
    return true;
}

bool LumiDirectionControl::onMouseUp(vlEvent& event) {
    vlDirection::onMouseUp(event);
    lumi_timeline_controls::editEnds();
    return true;
}

bool LumiDirectionControl::onMouseMove(vlEvent& event) {
    vlDirection::onMouseMove(event);
    // Every drag step shows the arrow at its new angles.
    if (isPressed()) refresh();
    return true;
}
