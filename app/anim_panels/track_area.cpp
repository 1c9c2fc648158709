#include "app/anim_panels/track_area.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

#include "anim/anim_track.h"
#include "anim/sim_records.h"
#include "anim/track_segment.h"
#include "app/anim_panels/segment_bar_painter.h"
#include "app/anim_panels/timeline_rate.h"
#include "app/anim_panels/transport_button.h"
#include "core/dyn_array.h"
#include "exchange/lumi_object_manager.h"
#include "objects/object_p.h"
#include "platform/clock.h"
#include "platform/window/native_window.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "timeline/timeline_services.h"
#include "timeline/track_manager.h"
#include "toolkit/controls/vl_edit_field.h"
#include "toolkit/controls/vl_picture_button.h"
#include "toolkit/controls/vl_scrollbar.h"
#include "toolkit/controls/vl_timeline.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_loop.h"

namespace track_area {

constexpr plat::Rgb kBackground{0x7E, 0x7E, 0x7E};
constexpr plat::Rgb kBand{0x8C, 0x8C, 0x8C};
constexpr plat::Rgb kLine{0, 0, 0};
constexpr plat::Rgb kDisabledBack{180, 180, 180};
constexpr plat::Rgb kDisabledHatch{255, 200, 200};
constexpr const char* kDisabledText =
    "The camera track is disabled because the 'Use Comp Camera' feature is turned on.";

// The column pictures over the layer column, naming the columns of the layers' icons below them:
// visibility (an eye), solo (a sphere) and lock (a padlock), 20 x 20 at y 3.
struct ColumnPicture {
    int x;
    int id;
};
constexpr ColumnPicture kColumnPictures[] = {{5, 1195}, {25, 1196}, {45, 1197}};
constexpr int kColumnPictureTop = 3;
constexpr int kColumnPictureSize = 20;
// Picture buttons that send no command: no handler acts on it.
constexpr int32_t kColumnPictureId = -1;
constexpr int32_t kColumnPictureKind = 5;

double warpTargetOf(const AnimTrack& track) {
    const WarpInstance* warp = track.warpInstance();
    return warp != nullptr && warp->hasTarget ? warp->targetFrame : -1.0;
}

}  // namespace track_area

using namespace track_area;

LumiTrackArea::LumiTrackArea(const vlRect& bounds, vlWindow* parent, LumiTrackManager* manager)
    : vlWindow(bounds, parent, "Tracks", true, false, false, false, false, false, false),
      manager_(manager) {
    create();
    ruler_ = std::make_unique<vlTimeline>("Time", vlRect(196, 0, 196 + 100, kHeaderHeight), this,
                                          kRulerId, 0, 0, 300, 0, 300, 0, 300, true, 30.0, true);
    renameField_ =
        std::make_unique<vlEditField>(vlRect(0, 0, 100, 18), this, kRenameId, false, false, false,
                                      false, false, false, false, true, false);
    renameField_->hide();
    frameField_ =
        std::make_unique<vlEditField>(vlRect(85, 2, 85 + 90, 2 + 22), this, kFrameFieldId, false,
                                      false, false, false, false, false, false, false, true);
    for (size_t i = 0; i < columnIcons_.size(); ++i) {
        const ColumnPicture& c = kColumnPictures[i];
        auto icon = std::make_unique<vlPictureButton>(
            vlRect(c.x, kColumnPictureTop, c.x + kColumnPictureSize,
                   kColumnPictureTop + kColumnPictureSize),
            this, kColumnPictureId, 0, 0, 0, 0, 0);
        icon->setPicture1(c.id);
        icon->setKind(kColumnPictureKind);
        columnIcons_[i] = std::move(icon);
    }
    layerList_ = std::make_unique<LumiLayerList>(vlRect(0, 0, 200, 100), this, kLayerListId,
                                                 LumiLayerList::TrackLayers, manager);
    // Zoom out, zoom in and zoom to fit, 25 x 16 each; layout places them along the bottom.
    auto zoomKey = [this](int32_t id, int32_t normal, int32_t pressed) {
        auto key = std::make_unique<TransportButton>(vlRect(0, 0, 25, 16), this, id);
        key->setPicture1(normal);
        key->setPicture4(normal);
        key->setPicture2(pressed);
        key->setPicture3(pressed);
        key->setPicture5(pressed);
        return key;
    };
    zoomOut_ = zoomKey(kZoomOutId, 1070, 1072);
    zoomIn_ = zoomKey(kZoomInId, 1071, 1069);
    zoomToFit_ = zoomKey(kZoomToFitId, 1505, 1506);
    timeScroll_ = std::make_unique<vlScrollbar>(vlRect(275, 0, 375, 16), this, kTimeScrollId, false,
                                                0, 10, 0);
    rowScroll_ = std::make_unique<vlScrollbar>(vlRect(0, kRowsTop, 16, 100), this, kRowScrollId,
                                               true, 0, 0, 0);
    layout();
}

LumiTrackArea::~LumiTrackArea() {
    if (manager_ != nullptr && manager_->timelineControl() == &rows_)
        manager_->setTimelineControl(nullptr);
}

int LumiTrackArea::rowWidth() const {
    vlRect r;
    clientRect(&r);
    return std::max(0, r.width() - kLayerColumnWidth - kScrollBarSize);
}

int LumiTrackArea::visibleRowCount(int h) const {
    if (h < 1) {
        vlRect r;
        clientRect(&r);
        h = r.height();
    }
    return std::max(0, (h - 27) / kRowHeight);
}

void LumiTrackArea::scrollToRow(int first) {
    const int count = rows_.rowCount();
    first = std::min(first, count - visibleRowCount());
    firstRow_ = std::max(0, first);
    if (rowScroll_ != nullptr)
        rowScroll_->set(0, std::max(0, count - visibleRowCount()), firstRow_);
    if (layerList_ != nullptr) {
        // The column reaches below the rows' band so that its rows end where theirs do; it
        // scrolls with the rows, a layer for each.
        vlRect r;
        clientRect(&r);
        layerList_->setBounds(
            vlRect(5, kRowsTop, kLayerColumnWidth, kRowsTop + std::max(1, r.height() - 17)));
        layerList_->setScrollOffset(firstRow_);
        layerList_->markForRedraw();
    }
    requestRedraw();
}

int LumiTrackArea::scrollRange() const {
    return rowScroll_ != nullptr ? rowScroll_->maximum() - rowScroll_->minimum() : 0;
}

vlPictureButton* LumiTrackArea::zoomButton(int32_t id) const {
    switch (id) {
        case kZoomInId:
            return zoomIn_.get();
        case kZoomOutId:
            return zoomOut_.get();
        case kZoomToFitId:
            return zoomToFit_.get();
        default:
            return nullptr;
    }
}

void LumiTrackArea::updateScrollBars() {
    if (rowScroll_ != nullptr) {
        const int most = std::max(0, rows_.rowCount() - visibleRowCount());
        rowScroll_->set(0, most, std::min(rowScroll_->position(), most));
        rowScroll_->refresh();
    }
    if (manager_ != nullptr && timeScroll_ != nullptr) {
        // The time scrolls up to two seconds past the last used frame.
        const int64_t used = manager_->lastUsedFrame();
        if (ruler_ != nullptr) ruler_->setScrollLimitFrame(static_cast<int32_t>(used));
        const int64_t vs = manager_->sceneVisibleFrameStart();
        const int64_t ve = manager_->sceneVisibleFrameEnd();
        const int64_t limit = used + twoSecondsOfFrames(manager_->sceneFramesPerSecond());
        const int64_t end = std::max(limit, ve);
        const auto clamp32 = [](int64_t v) {
            return static_cast<int32_t>(std::clamp<int64_t>(v, 0, 2'000'000'000));
        };
        timeScroll_->set(0, clamp32(end - std::max<int64_t>(1, ve - vs)), clamp32(vs));
        timeScroll_->refresh();
    }
    requestRedraw();
}

int LumiTrackArea::rowTop(int i) const {
    return kRowsTop + kRowHeight * (i - firstRow_);
}

vlRect LumiTrackArea::barRect(int row, int bar) const {
    const LumiTrackControl* r = rows_.row(row);
    const LumiTrackSegmentControl* b = r != nullptr ? r->segmentControl(bar) : nullptr;
    if (b == nullptr || b->segment() == nullptr || manager_ == nullptr) return vlRect();
    const AnimTrackSegment& s = *b->segment();
    const BarRect br =
        segmentBarRect(rowWidth(), kRowHeight, s.startFrame(), s.endFrame(),
                       manager_->sceneVisibleFrameStart(), manager_->sceneVisibleFrameEnd());
    const int x = kLayerColumnWidth + br.x;
    const int y = rowTop(row) + br.y;
    return vlRect(x, y, x + br.width, y + br.height);
}

void LumiTrackArea::hitTest(int x, int y, int* rowOut, int* barOut) const {
    *rowOut = -1;
    *barOut = -1;
    if (x < kLayerColumnWidth || x >= kLayerColumnWidth + rowWidth() || y < kRowsTop) return;
    const int i = firstRow_ + (y - kRowsTop) / kRowHeight;
    if (i >= rows_.rowCount() || i >= firstRow_ + visibleRowCount()) return;
    *rowOut = i;
    const LumiTrackControl* row = rows_.row(i);
    // The last bar drawn lies on top.
    for (int b = row->barCount() - 1; b >= 0; --b) {
        const vlRect r = barRect(i, b);
        if (x >= r.left() && x < r.right() && y >= r.top() && y < r.bottom()) {
            *barOut = b;
            return;
        }
    }
}

void LumiTrackArea::layout() {
    vlRect r;
    clientRect(&r);
    const int w = r.width();
    const int h = r.height();
    if (ruler_ != nullptr)
        ruler_->setBounds(vlRect(196, 0, 196 + std::max(1, w - 207), kHeaderHeight));
    const int bottom = h - kScrollBarSize;
    int x = kLayerColumnWidth;
    for (vlPictureButton* key : {zoomOut_.get(), zoomIn_.get(), zoomToFit_.get()}) {
        if (key != nullptr) key->setBounds(vlRect(x, bottom, x + 25, bottom + kScrollBarSize));
        x += 25;
    }
    if (timeScroll_ != nullptr)
        timeScroll_->setBounds(
            vlRect(x, h - 15, x + std::max(1, w - 291), h - 15 + kScrollBarSize));
    if (rowScroll_ != nullptr)
        rowScroll_->setBounds(
            vlRect(w - kScrollBarSize, kRowsTop, w, kRowsTop + std::max(1, h - 45)));
    scrollToRow(firstRow_);
    if (manager_ != nullptr) {
        const int vs = manager_->sceneVisibleFrameStart();
        const double span = std::max(1, manager_->sceneVisibleFrameEnd() - vs);
        // The drags measure pixels from the rows' left edge plus one.
        rows_.setGeometry(vs, std::max(1, rowWidth() - 2) / span);
    }
    if (!layersMatchRows()) syncLayers();
    requestRedraw();
}

void LumiTrackArea::syncRuler() {
    if (manager_ == nullptr || ruler_ == nullptr) return;
    ruler_->setStartFrame(manager_->sceneFrameStart());
    ruler_->setEndFrame(manager_->sceneFrameEnd());
    ruler_->setInFrame(manager_->sceneWorkFrameStart());
    ruler_->setOutFrame(manager_->sceneWorkAreaEnd());
    ruler_->setFramesPerSecond(manager_->sceneFramesPerSecond());
    ruler_->setShowFrameNumbers(manager_->sceneDisplayAsFrames());
    // The frame first: the ruler scrolls to a frame it is given, and the scene's visible range,
    // which the rows show, is what it must show.
    ruler_->setCurrentFrame(static_cast<int>(std::trunc(manager_->sceneCurrentFrame())));
    ruler_->setView(manager_->sceneVisibleFrameStart(), manager_->sceneVisibleFrameEnd());
    ruler_->requestRedraw();
    showFrameInField(ruler_->currentFrame());
    layout();
}

void LumiTrackArea::rebuild() {
    if (manager_ == nullptr) return;
    commitRename();
    if (manager_->timelineControl() != &rows_) manager_->setTimelineControl(&rows_);
    if (!press_.active) {
        manager_->rebuildTimeline();
        rebuildLayers();
    }
    syncRuler();
}

void LumiTrackArea::rebuildLayers() {
    if (layerList_ == nullptr) return;
    dropDanglingRows();
    layerList_->deleteRows();
    // Noted whatever is built, so that rows without a scene are not rebuilt at every look.
    layerTracks_.clear();
    for (int i = 0; i < rows_.rowCount(); ++i)
        layerTracks_.push_back(rows_.row(i)->track());
    SceneX* scene = manager_ != nullptr ? manager_->mainScene() : nullptr;
    for (int i = 0; scene != nullptr && i < rows_.rowCount(); ++i) {
        const LumiTrackControl* row = rows_.row(i);
        AnimTrack* track = row->track();
        if (track == nullptr) continue;
        // The track is named after its node plus the suffix, the node without it.
        std::string base = track->name() != nullptr ? track->name() : "";
        base = base.substr(0, 255);
        const std::string suffix = AnimTrack::kTrackNameSuffix;
        if (base.size() > suffix.size() && base.ends_with(suffix))
            base.erase(base.size() - suffix.size());
        const std::string trackName = base + suffix;
        if (trackName != track->name()) track->setName(trackName.c_str());
        std::vector<Object*> members;
        manager_->trackMembersAtFrame(row, members, manager_->sceneCurrentFrame());
        auto* node = static_cast<SceneMember*>(track->trackNode().target());
        const int type = track->trackType();
        if (node != nullptr) {
            if (base != node->name()) node->setName(base.c_str());
        } else if (type == AnimTrack::kObjectTrack) {
            ObjectP* null = ObjectP::createNullObject(scene, base.c_str(), 0);
            null->setOpenHierarchy(true);
            track->setTrackNode(null->nameHandle());
            node = null;
        } else {
            // A camera, light or warp track without a node has no layer.
            continue;
        }
        LumiLayer* head = layerList_->addTrackRows(
            node, members, true, type == AnimTrack::kWarpTrack,
            type == AnimTrack::kObjectTrack || type == AnimTrack::kWarpTrack,
            type == AnimTrack::kObjectTrack, LumiLayer::TrackLayers);
        if (type == AnimTrack::kCameraTrack && head != nullptr) {
            // The camera's layer takes no drops and has nothing to show or solo.
            head->dropEnabled = false;
            head->removeIcon(LumiLayer::kVisibilitySub);
            head->removeIcon(LumiLayer::kTrackSoloSub);
        }
    }
    layerList_->refreshRows();
    layerList_->layoutRows();
    layerList_->markForRedraw();
}

void LumiTrackArea::forgetScene() {
    // The scene is about to go: renames still open are dropped, not written into it, and the
    // rows and the layers let go of its tracks and members while they are there.
    renaming_ = nullptr;
    if (renameField_ != nullptr) renameField_->hide();
    press_ = Press();
    rows_.clearRows();
    layerTracks_.clear();
    layersPending_ = false;
    if (layerList_ != nullptr) {
        std::vector<LumiLayer*> all;
        layerList_->forEachRow(all);
        for (LumiLayer* row : all)
            row->cancelNameEdit();
        layerList_->deleteRows();
        layerList_->markForRedraw();
    }
    scrollToRow(0);
}

bool LumiTrackArea::rowsDangle() const {
    // The usual case first: row i shows track i and bar k its segment k (read from the tracks).
    if (manager_ != nullptr && manager_->timelineControl() == &rows_ && manager_->rowsMatchTracks())
        return false;
    // Only pointers are compared until a track is known to live: a row's track may be gone.
    std::vector<AnimTrack*> live;
    if (manager_ != nullptr && manager_->mainScene() != nullptr) live = manager_->sceneTracks();
    const std::unordered_set<const AnimTrack*> tracks(live.begin(), live.end());
    for (int i = 0; i < rows_.rowCount(); ++i) {
        const LumiTrackControl* row = rows_.row(i);
        const AnimTrack* track = row->track();
        if (track == nullptr) continue;
        if (!tracks.contains(track)) return true;
        const std::unordered_set<const AnimTrackSegment*> segments(track->segments().begin(),
                                                                   track->segments().end());
        for (int k = 0; k < row->barCount(); ++k) {
            const AnimTrackSegment* s = row->segmentControl(k)->segment();
            if (s != nullptr && !segments.contains(s)) return true;
        }
    }
    return false;
}

void LumiTrackArea::dropDanglingRows() {
    // A drag holds its rows and bars by index; nothing it calls deletes a track.
    if (press_.active || !rowsDangle()) return;
    // An open rename stays: it finds its segment among the new bars, or nothing, by address.
    if (manager_ != nullptr && manager_->timelineControl() == &rows_)
        manager_->refreshTimelineRows();
    else
        rows_.clearRows();
    scrollToRow(firstRow_);
    syncLayers();
    requestRedraw();
}

void LumiTrackArea::syncLayers() {
    if (layerList_ == nullptr) return;
    if (holdLayers_) {
        // The column is in the middle of its own report: it follows once that is done.
        layersPending_ = true;
        return;
    }
    layersPending_ = false;
    if (!layersMatchRows()) {
        rebuildLayers();
        return;
    }
    layerList_->refreshRows();
    layerList_->markForRedraw();
}

bool LumiTrackArea::layersMatchRows() const {
    if (static_cast<int>(layerTracks_.size()) != rows_.rowCount()) return false;
    for (int i = 0; i < rows_.rowCount(); ++i)
        if (layerTracks_[static_cast<size_t>(i)] != rows_.row(i)->track()) return false;
    return true;
}

void LumiTrackArea::orderObjectsByRows() {
    SceneX* scene = manager_ != nullptr ? manager_->mainScene() : nullptr;
    if (scene == nullptr || layerList_ == nullptr) return;
    std::vector<LumiLayer*> all;
    layerList_->forEachRow(all);
    // The column's order leads the list.
    std::vector<Object*> objects;
    objects.reserve(all.size());
    for (LumiLayer* row : all) {
        SceneMember* member = row->item();
        if (member == nullptr || member->name() == nullptr) continue;
        if (Object* object = scene->findObject(member->name())) objects.push_back(object);
    }
    scene->bringObjectsToFront(objects);
}

void LumiTrackArea::layerListReport(int value) {
    holdLayers_ = true;
    if (value == 1) {
        // Track layers dragged into a new order: the objects and the tracks follow, then the
        // rows; the column already shows that order.
        orderObjectsByRows();
        layerList_->applyRowOrder();
        if (manager_ != nullptr) manager_->rebuildTimeline();
        layerTracks_.clear();
        for (int i = 0; i < rows_.rowCount(); ++i)
            layerTracks_.push_back(rows_.row(i)->track());
    } else {
        if (LumiObjectManager* objects = objectManager()) objects->selectionChanged(true);
        if (manager_ != nullptr)
            manager_->updateAnimation(manager_->sceneCurrentFrame(), true, 0, true);
    }
    holdLayers_ = false;
    requestRedraw();
}

void LumiTrackArea::showFrameInField(int frame) {
    if (manager_ == nullptr || frameField_ == nullptr) return;
    if (manager_->sceneDisplayAsFrames()) {
        frameField_->setText(std::to_string(frame).c_str());
        return;
    }
    char text[64] = {};
    manager_->formatSceneTimecode(frame, text, sizeof text, true);
    frameField_->setText(text);
}

std::optional<int> LumiTrackArea::frameOfFieldText(const std::string& text) const {
    if (manager_ == nullptr || text.empty() || text.size() > 32) return std::nullopt;
    const bool frames = manager_->sceneDisplayAsFrames();
    bool digit = false;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            digit = true;
            continue;
        }
        if (frames || c != ':') return std::nullopt;
    }
    if (!digit) return std::nullopt;
    if (frames) {
        // Digits beyond any frame number are refused, not overflowed.
        int64_t value = 0;
        for (const char c : text) {
            value = value * 10 + (c - '0');
            if (value > 100000000) return std::nullopt;
        }
        return static_cast<int>(value);
    }
    return manager_->parseSceneTimecode(text.c_str());
}

bool LumiTrackArea::rowEditable(int row) const {
    const LumiTrackControl* r = rows_.row(row);
    return r != nullptr && r->track() != nullptr && r->track()->lockState() == 1;
}

// --- drawing ---

void LumiTrackArea::drawRow(plat::Canvas& canvas, int i) {
    const LumiTrackControl* row = rows_.row(i);
    const int top = rowTop(i);
    const AnimTrack* track = row->track();
    const bool disabled = track != nullptr && track->lockState() == 2;
    const bool selectedLook = !disabled && row->hasSelectedSegment();
    drawTrackRow(canvas, kLayerColumnWidth, top, rowWidth(), kRowHeight, selectedLook);
    if (track == nullptr) return;
    if (disabled) {
        drawDisabledRow(canvas, top);
        return;
    }
    // Bars clip to the row's interior.
    const auto clip = canvas.saveClip();
    canvas.clipTo(canvas.originX() + kLayerColumnWidth + 1, canvas.originY() + top + 1,
                  canvas.originX() + kLayerColumnWidth + rowWidth() - 1,
                  canvas.originY() + top + kRowHeight - 1);
    const int phase = selectionPattern().phase();
    // Only the bars in view are laid out and drawn. A row's segments follow one another without
    // overlapping, so the first one that can reach the view is the one before the first that
    // starts in it, found by halving; drawing ends at the first bar that starts after the view.
    // While a drag moves bars out of order every bar is looked at.
    const int vs = manager_->sceneVisibleFrameStart();
    const int ve = manager_->sceneVisibleFrameEnd();
    const bool ordered = !press_.active;
    int lo = 0;
    if (ordered) {
        int hi = row->barCount();
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            const AnimTrackSegment* s = row->segmentControl(mid)->segment();
            if (s != nullptr && s->startFrame() < vs)
                lo = mid + 1;
            else
                hi = mid;
        }
        lo = std::max(0, lo - 1);
    }
    for (int b = lo; b < row->barCount(); ++b) {
        const LumiTrackSegmentControl* bar = row->segmentControl(b);
        const AnimTrackSegment* s = bar->segment();
        if (s == nullptr) continue;
        if (ordered && s->startFrame() > ve) break;
        if (s->endFrame() < vs) continue;
        const vlRect r = barRect(i, b);
        SegmentBarLook look;
        look.trackType = track->trackType();
        look.pose = bar->isPose();
        look.selected = bar->isSelected();
        look.current = bar->isCurrent();
        look.blocked = bar->drag.freeMove && bar->drag.blocked;
        const char* label = s->description();
        look.label = label != nullptr ? label : "";
        look.patternPhase = phase;
        look.warpTarget = warpTargetOf(*track);
        look.firstFrame = s->startFrame();
        look.length = s->length();
        drawSegmentBar(canvas, r.left(), r.top(), r.right(), r.bottom(), look);
    }
    canvas.restoreClip(clip);
}

void LumiTrackArea::drawDisabledRow(plat::Canvas& canvas, int top) {
    // A disabled camera track shows why instead of its bars: a diagonal hatch under the notice.
    const int left = kLayerColumnWidth + 1;
    const int right = kLayerColumnWidth + rowWidth() - 1;
    const int bottom = top + kRowHeight - 1;
    if (right <= left) return;
    canvas.fillRect(left, top + 1, right, bottom, kDisabledBack);
    const auto clip = canvas.saveClip();
    canvas.clipTo(canvas.originX() + left, canvas.originY() + top + 1, canvas.originX() + right,
                  canvas.originY() + bottom);
    canvas.setPen(kDisabledHatch, 1);
    const int h = bottom - top - 1;
    for (int x = left - h - ((left - h) % 8 + 8) % 8; x < right; x += 8) {
        canvas.moveTo(x, top + 1);
        canvas.lineTo(x + h, top + 1 + h);
    }
    canvas.drawText(kDisabledText, segmentLabelFont(), plat::Rgb{0, 0, 0}, left, top + 3, right,
                    bottom, plat::kTextCenter | plat::kTextVCenter | plat::kTextWrap);
    canvas.restoreClip(clip);
}

void LumiTrackArea::paint(plat::Canvas& canvas) {
    dropDanglingRows();
    vlRect client;
    clientRect(&client);
    const int w = client.width();
    const int h = client.height();
    canvas.fillRect(0, 0, w, h, kBackground);
    canvas.fillRect(0, 0, w, kRowsTop, kBand);
    canvas.fillRect(76, kRowsTop - 1, w, kRowsTop, kLine);
    const int last = std::min(rows_.rowCount(), firstRow_ + visibleRowCount());
    for (int i = firstRow_; i < last; ++i)
        drawRow(canvas, i);
}

bool LumiTrackArea::draw(vlEvent&) {
    vlPaintDevice device(this);
    vlOffscreenDevice off(this);
    if (off.dc() != nullptr) {
        paint(*off.dc());
        off.copyTo(&device);
    }
    return false;
}

// --- the mouse ---

void LumiTrackArea::takeDragUndoLevel() {
    std::vector<SceneMember*> tracks;
    manager_->collectTracksAndNodes(tracks, false);
    DynArray<SceneMember*> list(static_cast<int>(tracks.size()) + 1, 10);
    for (SceneMember* t : tracks)
        list.append(t);
    if (!tracks.empty()) checkpointMemberList(list, false);
}

bool LumiTrackArea::onMouseDown(vlEvent& event) {
    press_ = Press();
    dropDanglingRows();
    // The timeline's keys follow a press in its area.
    takeFocus(this);
    if (manager_ == nullptr) return true;
    int row = -1;
    int bar = -1;
    hitTest(event.point.x(), event.point.y(), &row, &bar);
    if (row < 0) {
        // The area's own background, between and below the rows: the release deselects.
        press_.background = true;
        return true;
    }
    if (!rowEditable(row)) {
        plat::ringBell();
        return true;
    }
    LumiTrackControl* r = rows_.row(row);
    commitRename();
    manager_->commitSegmentLabels();
    if (bar < 0) {
        // A press on the row outside its bars selects the row.
        const bool alone = r->track()->isActive() && manager_->firstSelectedRowIndex(false) ==
                                                         manager_->lastSelectedRowIndex(false);
        if (!event.shift && !alone) manager_->selectTrackRows(nullptr, 0, false, true);
        manager_->selectTrackRows(r, 0, event.shift, false);
        manager_->selectRowSegments(-1, false);
        if (event.alt) manager_->selectObjectsOfSelectedRows(nullptr);
        manager_->refreshTimeline(nullptr);
        requestRedraw();
        return true;
    }
    LumiTrackSegmentControl* b = r->segmentControl(bar);
    press_.row = row;
    press_.bar = bar;
    press_.x = event.point.x();
    press_.shift = event.shift;
    press_.alt = event.alt;
    press_.control = event.control;
    if (event.control) {
        // Control selects the row and its objects; nothing is dragged.
        manager_->selectTrackRows(r, 0, event.shift, true);
        manager_->selectObjectsOfSelectedRows(nullptr);
        manager_->refreshTimeline(nullptr);
        requestRedraw();
        return true;
    }
    if (!b->isSelected()) {
        const bool alone = r->track()->isActive() && manager_->firstSelectedRowIndex(false) ==
                                                         manager_->lastSelectedRowIndex(false);
        if (!alone && !event.shift) {
            manager_->selectTrackRows(nullptr, 0, false, true);
            manager_->clearTimelineSelection(nullptr);
        }
    }
    const vlRect rect = barRect(row, bar);
    const int w = rect.width();
    const int e = edgeZoneWidth(w);
    const int x = event.point.x() - rect.left();
    int mode = 3;
    if (!event.alt) {
        mode = x < e ? 1 : x < w - e ? 3 : 2;
    } else if (x < e || x >= w - e) {
        // With Alt an end zone drags the near end of the whole selection.
        int groupStart = 100000;
        int groupEnd = -1;
        for (int i = 0; i < rows_.rowCount(); ++i) {
            const LumiTrackControl* other = rows_.row(i);
            if (i != row && other->firstSelectedSegment() < 0) continue;
            const LumiTrackSegmentControl* f = other->segmentControl(other->firstSelectedSegment());
            const LumiTrackSegmentControl* l = other->segmentControl(other->lastSelectedSegment());
            if (f == nullptr || l == nullptr) continue;
            groupStart = std::min(groupStart, f->segment()->startFrame());
            groupEnd = std::max(groupEnd, l->segment()->endFrame());
        }
        if (groupEnd < 0) {
            // No selection to stretch: nothing is dragged.
            mode = 0;
        } else {
            const int mid =
                static_cast<int>(std::trunc(groupStart + (groupEnd - groupStart) * 0.5));
            const AnimTrackSegment* s = b->segment();
            mode = (x < e ? s->startFrame() : s->endFrame()) < mid ? 1 : 2;
        }
    }
    press_.mode = mode;
    press_.copy = event.alt && mode == 3;
    press_.active = true;
    if (mode != 0) {
        manager_->beginSegmentDrag(event.point.x(), b, mode, event.shift || event.alt, press_.copy);
        if (event.alt && mode != 3) {
            for (int i = 0; i < rows_.rowCount(); ++i)
                for (int k = 0; k < rows_.row(i)->barCount(); ++k)
                    rows_.row(i)->segmentControl(k)->drag.scale = true;
        }
    }
    captureMouse();
    requestRedraw();
    return true;
}

bool LumiTrackArea::onMouseMove(vlEvent& event) {
    if (!press_.active || press_.mode == 0 || press_.control || manager_ == nullptr) return true;
    if (!rowEditable(press_.row)) return true;
    LumiTrackSegmentControl* b = rows_.row(press_.row)->segmentControl(press_.bar);
    if (b == nullptr) return true;
    const int travel = event.point.x() - press_.x;
    if (travel != 0 && !press_.moved) {
        // One undo level for the whole drag, before its first change.
        takeDragUndoLevel();
        press_.moved = true;
    }
    manager_->dragSegments(event.point.x(), b, press_.shift || press_.alt);
    followDraggedBar(*b);
    requestRedraw();
    return true;
}

void LumiTrackArea::followDraggedBar(const LumiTrackSegmentControl& bar) {
    const AnimTrackSegment* s = bar.segment();
    if (s == nullptr) return;
    // A bar dragged past the view's end scrolls the view so that its end shows (when it is
    // shorter than the view); past the view's start it always scrolls.
    const int vs = manager_->sceneVisibleFrameStart();
    const int ve = manager_->sceneVisibleFrameEnd();
    int d = 0;
    if (s->endFrame() > ve && s->length() - 1 < ve - vs) d = s->endFrame() - ve;
    if (s->startFrame() < vs) d = s->startFrame() - vs;
    if (d == 0) return;
    manager_->setSceneVisibleFrameStart(vs + d);
    manager_->setSceneVisibleFrameEnd(ve + d);
    syncRuler();
}

void LumiTrackArea::finishCopies() {
    // A copy drag leaves the dragged segments where they were and, unless blocked, puts copies
    // where they were dropped.
    bool blocked = false;
    for (int i = 0; i < rows_.rowCount(); ++i)
        for (int k = 0; k < rows_.row(i)->barCount(); ++k) {
            const LumiTrackSegmentControl* b = rows_.row(i)->segmentControl(k);
            blocked = blocked || (b->drag.freeMove && b->drag.blocked);
        }
    for (int i = 0; i < rows_.rowCount(); ++i) {
        LumiTrackControl* row = rows_.row(i);
        // Inserting a copy rebuilds the row's bars: the moving segments and where they started
        // are noted first, and each bar is looked up again by its segment.
        struct Moving {
            AnimTrackSegment* segment;
            int start;
            int end;
        };
        std::vector<Moving> moving;
        for (int k = 0; k < row->barCount(); ++k) {
            LumiTrackSegmentControl* b = row->segmentControl(k);
            if (b->drag.freeMove && b->segment() != nullptr)
                moving.push_back({b->segment(), b->drag.start, b->drag.end});
        }
        for (const Moving& m : moving) {
            LumiTrackSegmentControl* b = nullptr;
            for (int k = 0; k < row->barCount() && b == nullptr; ++k)
                if (row->segmentControl(k)->segment() == m.segment) b = row->segmentControl(k);
            if (b == nullptr) continue;
            b->drag.start = m.start;
            b->drag.end = m.end;
            b->drag.freeMove = false;
            b->drag.blocked = false;
            AnimTrackSegment* s = m.segment;
            if (!blocked && press_.moved &&
                (s->startFrame() != m.start || s->endFrame() != m.end)) {
                manager_->copySegmentToSpan(row, b, true);
            } else {
                s->setStartFrame(m.start);
                s->setLength(m.end - m.start + 1);
            }
        }
    }
}

void LumiTrackArea::altClick(const Press& done, int x) {
    LumiTrackControl* row = rows_.row(done.row);
    LumiTrackSegmentControl* b = row != nullptr ? row->segmentControl(done.bar) : nullptr;
    if (b == nullptr || b->segment() == nullptr) return;
    const AnimTrackSegment& s = *b->segment();
    // The frame under the click, or the current frame when that lies within ten pixels of it.
    const int vs = manager_->sceneVisibleFrameStart();
    const int ve = manager_->sceneVisibleFrameEnd();
    const int rowX = x - kLayerColumnWidth;
    const int f = frameAtRowX(rowX, rowWidth(), vs, ve);
    const int f0 = frameAtRowX(rowX - 10, rowWidth(), vs, ve);
    const int f1 = frameAtRowX(rowX + 10, rowWidth(), vs, ve);
    const double current = manager_->sceneCurrentFrame();
    const int target = current >= f0 && current <= f1 ? static_cast<int>(std::trunc(current)) : f;
    timelineUserInterface().showFrame(target, false);
    if (s.isTransition() == 0 || s.length() < 3) {
        plat::ringBell();
        return;
    }
    manager_->selectTrackRows(row, 0, false, false);
    // The pose takes its undo level after its checks, like a double click's.
    timelineUserInterface().timelineCommand(
        TimelineCommands::addPose, TimelineCommands::addPoseWithUndo, TimelineCommands::kind);
}

void LumiTrackArea::selectClickedBar() {
    LumiTrackControl* row = rows_.row(press_.row);
    LumiTrackSegmentControl* b = row != nullptr ? row->segmentControl(press_.bar) : nullptr;
    if (b == nullptr) return;
    manager_->selectSegment(b, !(b->isSelected() && press_.shift), press_.shift, true);
}

void LumiTrackArea::deselectEverything() {
    commitRename();
    if (LumiObjectManager* objects = objectManager()) {
        objects->deselectAll();
        objects->selectionChanged(false);
    }
    manager_->selectTrackRows(nullptr, 0, false, true);
    timelineUserInterface().refreshPanel(TimelinePanel::timeline);
    timelineUserInterface().refreshPanel(TimelinePanel::animationControls);
    requestRedraw();
}

bool LumiTrackArea::onMouseUp(vlEvent& event) {
    releaseMouse();
    if (press_.background && manager_ != nullptr) {
        int row = -1;
        int bar = -1;
        hitTest(event.point.x(), event.point.y(), &row, &bar);
        press_ = Press();
        if (row < 0) deselectEverything();
        return true;
    }
    if (!press_.active || manager_ == nullptr) {
        press_ = Press();
        return true;
    }
    const Press done = press_;
    press_.active = false;
    if (done.control || !rowEditable(done.row)) {
        manager_->refreshTimeline(nullptr);
        press_ = Press();
        requestRedraw();
        return true;
    }
    LumiTrackSegmentControl* b = rows_.row(done.row)->segmentControl(done.bar);
    if (b != nullptr && done.mode != 0) {
        if (done.copy) finishCopies();
        manager_->endSegmentDrag(b, done.shift || done.alt);
        // A click in the middle selects the bar (Shift adds or removes it); an end zone does not.
        // An Alt-click on a transition puts a pose there instead.
        if (!done.moved && done.alt) {
            altClick(done, event.point.x());
        } else if (!done.moved && done.mode == 3) {
            selectClickedBar();
        }
        if (done.moved) manager_->repairSegmentSequence();
        for (int i = 0; i < rows_.rowCount(); ++i)
            for (int k = 0; k < rows_.row(i)->barCount(); ++k) {
                LumiTrackSegmentControl::DragStart& d = rows_.row(i)->segmentControl(k)->drag;
                d.freeMove = false;
                d.blocked = false;
                d.scale = false;
            }
    }
    press_ = Press();
    manager_->refreshTimeline(nullptr);
    requestRedraw();
    return true;
}

bool LumiTrackArea::onDoubleClick(vlEvent& event) {
    if (manager_ == nullptr) return true;
    dropDanglingRows();
    int row = -1;
    int bar = -1;
    hitTest(event.point.x(), event.point.y(), &row, &bar);
    if (row < 0) return true;
    if (!rowEditable(row)) {
        plat::ringBell();
        return true;
    }
    if (bar >= 0) {
        // Every selection goes, then the bar's description opens for editing.
        manager_->clearTimelineSelection(nullptr);
        beginRename(row, bar);
        requestRedraw();
        return true;
    }
    // A pose at the frame under the pointer; within ten pixels of the current frame it stays.
    const int vs = manager_->sceneVisibleFrameStart();
    const int ve = manager_->sceneVisibleFrameEnd();
    const int x = event.point.x() - kLayerColumnWidth;
    const int f = frameAtRowX(x, rowWidth(), vs, ve);
    const int f0 = frameAtRowX(x - 10, rowWidth(), vs, ve);
    const int f1 = frameAtRowX(x + 10, rowWidth(), vs, ve);
    const double current = manager_->sceneCurrentFrame();
    if (current < f0 || current > f1) timelineUserInterface().showFrame(f, true);
    manager_->selectTrackRows(rows_.row(row), 0, false, false);
    timelineUserInterface().timelineCommand(
        TimelineCommands::addPose, TimelineCommands::addPoseWithUndo, TimelineCommands::kind);
    requestRedraw();
    return true;
}

bool LumiTrackArea::onMouseWheel(double dx, float dy) {
    // A sideways wheel reports to the panel as the time scroll bar does; the rows scroll here.
    const int across = static_cast<int>(std::trunc(dx));
    if (across != 0 && timeScroll_ != nullptr) {
        timeScroll_->moveBy(across);
        sendCommand(kTimeScrollId, timeScroll_->position(), kEventScrollTo);
    }
    scrollToRow(firstRow_ + static_cast<int>(dy));
    return true;
}

bool LumiTrackArea::onKeyDown(vlEvent& event) {
    if (handleKey(event)) return true;
    return parent() != nullptr && parent()->onKeyDown(event);
}

bool LumiTrackArea::handleKey(const vlEvent& event) {
    if (manager_ == nullptr) return false;
    dropDanglingRows();
    if (event.key == kKeyLeft || event.key == kKeyRight) {
        // The selection steps to the neighbouring segment of its row (Shift extends it).
        LumiTrackControl* row = manager_->firstRowWithSelectedSegment(nullptr);
        if (row == nullptr || row->firstSelectedSegment() < 0) return false;
        if (event.key == kKeyLeft)
            manager_->selectPreviousSegment(row, event.shift);
        else
            manager_->selectNextSegment(row, event.shift);
        requestRedraw();
        return true;
    }
    if (event.key == kKeyDelete || event.key == 1000 + plat::key::kBackspace ||
        event.key == plat::key::kBackspace) {
        LumiTrackSegmentControl* any = manager_->selectedSegmentBar(nullptr, nullptr);
        if (any == nullptr) return false;
        // One undo level before the segments go.
        manager_->deleteSelectedSegments(true);
        rebuild();
        requestRedraw();
        return true;
    }
    return false;
}

bool LumiTrackArea::onCommand(vlEvent& event) {
    if (event.id == kRenameId) {
        if (event.value != vlControl::kChangeBegins) commitRename();
        return false;
    }
    if (event.id == kCommitRenamesId) {
        commitRename();
        if (layerList_ != nullptr) layerList_->commitRenames();
    }
    if (event.id == kLayerListId && event.value != vlControl::kChangeBegins)
        layerListReport(event.value);
    if (parent() != nullptr) return parent()->onCommand(event);
    return true;
}

void LumiTrackArea::beginRename(int row, int bar) {
    commitRename();
    LumiTrackControl* r = rows_.row(row);
    LumiTrackSegmentControl* b = r != nullptr ? r->segmentControl(bar) : nullptr;
    if (b == nullptr || b->segment() == nullptr) return;
    const vlRect rect = barRect(row, bar);
    renaming_ = b->segment();
    const char* text = renaming_->description();
    renameStart_ = text != nullptr ? text : "";
    renameField_->setText(renameStart_.c_str());
    renameField_->setBounds(vlRect(rect.left() + 5, rect.top() + 1,
                                   std::max(rect.left() + 6, rect.right() - 5), rect.top() + 17));
    renameField_->show();
    renameField_->focus();
    renameField_->requestRedraw();
}

void LumiTrackArea::commitRename() {
    if (renaming_ == nullptr) return;
    AnimTrackSegment* segment = renaming_;
    renaming_ = nullptr;
    renameField_->hide();
    const std::string text = renameField_->getText();
    if (text == renameStart_) return;
    // The segment is looked up again: the rows may have been rebuilt meanwhile.
    for (int i = 0; i < rows_.rowCount(); ++i)
        for (int k = 0; k < rows_.row(i)->barCount(); ++k) {
            LumiTrackSegmentControl* b = rows_.row(i)->segmentControl(k);
            if (b->segment() != segment) continue;
            b->editLabel(text);
            b->commitLabel();
            requestRedraw();
            return;
        }
}

bool LumiTrackArea::onSize(vlEvent&) {
    layout();
    return true;
}

void LumiTrackArea::onIdle() {
    dropDanglingRows();
    // Tracks made or deleted since the last rebuild show in the column at the latest now.
    if (layersPending_ || !layersMatchRows()) syncLayers();
    if (manager_ == nullptr || manager_->selectedSegmentBar(nullptr, nullptr) == nullptr) return;
    if (selectionPattern().advance(plat::monotonicMillis())) requestRedraw();
    // The selected bars' hatch crawls while the loop would otherwise sleep.
    wakeIdleWithin(51);
}

bool LumiTrackArea::copy() {
    dropDanglingRows();
    return manager_ != nullptr && segmentScrap_.copySelected(*manager_);
}

bool LumiTrackArea::paste(int32_t, int32_t) {
    dropDanglingRows();
    if (manager_ == nullptr || !segmentScrap_.pasteOntoSelected(*manager_)) return false;
    requestRedraw();
    return true;
}
