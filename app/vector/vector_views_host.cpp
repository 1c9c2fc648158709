/*
 * Owns a drawing view and the profile view nested in it, and passes panel steps and size changes
 * on to them. The constructor only stores the shelf; createViews makes the window, then the views,
 * then lays them out. Until that has succeeded both view pointers are null, and layout and run do
 * nothing.
 */
#include "app/vector/vector_views_host.h"

#include "toolkit/vl_event.h"

VectorViewsHost::VectorViewsHost(const vlRect& bounds, VectorToolShelf* shelf)
    : vlWindow(bounds, nullptr, "Vector Views", true, false, false, false, false, false, true),
      shelf_(shelf) {}

VectorViewsHost::~VectorViewsHost() {
    // Only a registration made by this window is withdrawn, so another panel in that slot stays.
    if (registered_) registerProjectPanel(kObjectDrawingPanel, nullptr);
    // The inset is a child of the drawing view: it goes first.
    if (profile_ != nullptr) profile_->dropCopies();
    // The drawing view must let go of its inset pointer before the reset below frees the inset.
    if (drawing_ != nullptr) drawing_->setInsetView(nullptr);
    profile_.reset();
    drawing_.reset();
}

int VectorViewsHost::createViews() {
    const int made = create();
    if (made != 0) return made;
    vlRect client;
    clientRect(&client);
    drawing_ = std::make_unique<LumiSceneViewVector>(client, this, 2, kDrawingCamera);
    drawing_->setToolShelf(shelf_);
    // The 1 by 1 rectangle is a placeholder; layout() below gives the inset its place, which
    // depends on the drawing view's bounds.
    profile_ = std::make_unique<LumiSceneViewProfile>(vlRect(0, 0, 1, 1), drawing_.get());
    profile_->setToolShelf(shelf_);
    if (shelf_ != nullptr) {
        drawing_->setVectorTool(shelf_->tool(), shelf_->subTool());
        profile_->setVectorTool(shelf_->tool(), shelf_->subTool());
    }
    // A panel already registered keeps the slot, and registered_ then stays false for the
    // destructor.
    if (projectPanel(kObjectDrawingPanel) == nullptr) {
        registerProjectPanel(kObjectDrawingPanel, this);
        registered_ = true;
    }
    layout();
    profile_->setViewMembers(DynArray<NameHandle>());
    return 0;
}

void VectorViewsHost::layout() {
    if (drawing_ == nullptr) return;
    vlRect client;
    clientRect(&client);
    // Only the client area's size is used, as the child starts at (0, 0).
    drawing_->setBounds(vlRect(0, 0, client.width(), client.height()));
    if (profile_ != nullptr) profile_->layoutInParent();
}

bool VectorViewsHost::onSize(vlEvent&) {
    layout();
    return true;
}

void VectorViewsHost::run(PanelStep step, int) {
    if (profile_ == nullptr) return;
    switch (step) {
        case PanelStep::setStyle:
            profile_->setViewMembers(DynArray<NameHandle>());
            break;
        case PanelStep::update:
        case PanelStep::refresh:
            profile_->drawEditing(false);
            if (drawing_ != nullptr) drawing_->invalidate();
            break;
        case PanelStep::clearContents:
            // The scene is about to go: neither view may keep pointers into it.
            profile_->dropCopies();
            if (drawing_ != nullptr) drawing_->clearSelection(true);
            break;
        default:
            break;
    }
}
