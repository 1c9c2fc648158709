/*
 * Owns the frame window, the panels in it and the UI states, which outlive the panels. The
 * constructor makes the states and a default location; createPanels builds the window, then a
 * holder with its content for each panel, then shows the layout; showFrameWindow puts it on
 * screen. destroyPanels saves the states before it releases the panels, so panels made later can
 * take them up through applyUIStates. Panels are found by number, menu panels in holders_ and the
 * others in extraHolders_, and a number without a panel is skipped.
 */
#include "app/shell/lumi_frame_manager.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/shell/frame_panels.h"
#include "platform/window/native_window.h"
#include "project/lumi_scene_manager.h"
#include "project/panel_registry.h"
#include "project/project_files.h"
#include "project/scene_object_commands.h"
#include "render/images/image_cache.h"
#include "toolkit/controls/vl_workspace_frame_window.h"
#include "toolkit/vl_frame_window.h"
#include "toolkit/vl_panel.h"

namespace lumi_frame_manager_detail {

bool isMenuPanel(int number) {
    return LumiFrameManager::menuIndexOf(number) >= 0;
}

bool isExtraPanel(int number) {
    return std::find(std::begin(kExtraPanels), std::end(kExtraPanels), number) !=
           std::end(kExtraPanels);
}

bool inRange(int number) {
    return number >= 0 && number < LumiFrameManager::kPanelCount;
}

// A placement with any negative fraction goes back into the layout nowhere in particular.
void clearNegative(std::array<double, 4>& place) {
    // One negative value clears all four: {0.2, -0.1, 0.5, 0.5} becomes {0, 0, 0, 0}.
    if (std::any_of(place.begin(), place.end(), [](double v) { return v < 0; }))
        place = {0, 0, 0, 0};
}

std::unique_ptr<vlFrameWindow> plainFrameWindow(const vlRect& bounds, bool setUp, bool modal,
                                                LumiFrameManager& manager,
                                                vlFrameTree* initialLayout) {
    return std::make_unique<vlFrameWindow>(bounds, nullptr, "Untitled", setUp, modal, &manager,
                                           nullptr, initialLayout);
}

// Truncated toward zero, held inside what a rectangle can take.
int32_t scaled(int32_t v, double scale) {
    // With a scale of 0.5, 7 gives 3 and -7 gives -3. The clamp must come before the cast, as
    // converting a double that int32_t cannot hold is undefined. It also lets createPanels add a
    // left edge and a width: at most 2,000,000,000, which still fits.
    const double r = std::trunc(v * scale);
    return static_cast<int32_t>(std::clamp(r, -1.0e9, 1.0e9));
}

}  // namespace lumi_frame_manager_detail

using namespace lumi_frame_manager_detail;

LumiFrameManager::LumiFrameManager() : LumiFrameManager(panelMakers(), Environment{}) {}

LumiFrameManager::LumiFrameManager(const PanelMakers& makers, Environment env)
    : makers_(makers), env_(std::move(env)) {
    if (!env_.makeFrameWindow) {
        // The lambda copies the pointer now, so the prompts must live as long as frame windows can
        // be made or used, and a later change of env_.prompts has no effect on it.
        vlWorkspacePrompts* prompts = env_.prompts;
        env_.makeFrameWindow = [prompts](const vlRect& bounds, bool setUp, bool modal,
                                         LumiFrameManager& manager, vlFrameTree* initial) {
            if (prompts == nullptr) return plainFrameWindow(bounds, setUp, modal, manager, initial);
            return std::make_unique<vlFrameWindow>(bounds, nullptr, "Untitled", setUp, modal,
                                                   &manager, prompts, initial);
        };
    }
    // States are made here and not with the panels, so they exist before the first createPanels
    // and after destroyPanels.
    for (int n = 0; n < kPanelCount; ++n) {
        const PanelMaker* maker = makers_.maker(n);
        if (maker != nullptr && maker->makeUIState && !kFramePanels[n].reserved)
            uiStates_[static_cast<size_t>(n)] = maker->makeUIState();
    }
    // The default location belongs to the present screen; recording its size makes the scale in
    // createPanels 1 until another size is recorded.
    screenSize(origScreenWidth, origScreenHeight);
    setDefaultWindowLocation();
    for (auto& place : panelLocations)
        place = {0, 0, 1, 1};
    registerFrameManagerCommands();
}

LumiFrameManager::~LumiFrameManager() {
    // This is only the last step of destroyPanels: the beforeDestroy hooks, the saving of states
    // and the clearing of caches are not run here.
    releasePanels();
}

void LumiFrameManager::screenSize(int32_t& width, int32_t& height) const {
    if (env_.screenSize) {
        env_.screenSize(width, height);
    } else {
        width = plat::screenWidth();
        height = plat::screenHeight();
    }
}

// On a screen of 1920 x 1080 this gives a window of 1745 x 880 at 25, 25.
void LumiFrameManager::setDefaultWindowLocation() {
    int32_t w = 0, h = 0;
    screenSize(w, h);
    windowLeft = 25;
    windowTop = 25;
    windowWidth = w - 175;
    windowHeight = h - 200;
}

// Does nothing when the window exists. Otherwise it settles the location, makes the window there,
// fills the panel tables and shows the current layout last, when the panels can be found by
// number.
void LumiFrameManager::createPanels(bool setUp, bool modal) {
    if (frameWindow_) return;
    int32_t screenW = 0, screenH = 0;
    screenSize(screenW, screenH);
    // A size recorded as nothing counts as this screen's.
    const double sx = origScreenWidth > 0 ? double(screenW) / origScreenWidth : 1.0;
    // A location recorded on a screen 1080 high and used on one 2160 high is scaled by 2.
    const double sy = origScreenHeight > 0 ? double(screenH) / origScreenHeight : 1.0;
    // Nonsense values are caught before scaling: a window under 100 pixels either way, or one more
    // than 10000 from the origin, takes the default location.
    if (windowWidth < 100 || windowHeight < 100 || windowLeft > 10000 || windowTop > 10000 ||
        windowLeft < -10000 || windowTop < -10000) {
        setDefaultWindowLocation();
    }
    // The location scales with the screen; it is kept scaled, so that it stays right when the
    // panels are saved before the window moves.
    windowLeft = scaled(windowLeft, sx);
    windowTop = scaled(windowTop, sy);
    windowWidth = scaled(windowWidth, sx);
    windowHeight = scaled(windowHeight, sy);
    // A location recorded on a far larger screen can scale below what holds a panel.
    if (windowWidth < 100 || windowHeight < 100) setDefaultWindowLocation();
    const vlRect bounds(windowLeft, windowTop, windowLeft + windowWidth, windowTop + windowHeight);
    // The location is now in this screen's pixels. With the old size kept, the next createPanels
    // would scale it again: going from 1920 to 3840 wide, a left edge of 100 becomes 200 and would
    // then become 400.
    origScreenWidth = screenW;
    origScreenHeight = screenH;

    // The frame window starts from the recorded layout only when it keeps the rules; the
    // panels are checked once they exist (below).
    vlFrameTree* initial =
        currentLayout_ && currentLayout_->isValid() ? currentLayout_.get() : nullptr;
    frameWindow_ = env_.makeFrameWindow(bounds, setUp, modal, *this, initial);
    // A new top-level window may be placed by the window system; it goes where it was recorded.
    applyWindowLocation();
    fillButtonSlots();

    vlWindow* parent = frameWindow_->holder();
    holders_.clear();
    extraHolders_.clear();
    // The tables get their full size at once, so holder() can check a number against one of them
    // and index the others.
    holders_.resize(kPanelCount);
    extraHolders_.resize(kPanelCount);
    inUse_.assign(kPanelCount, false);
    for (int n = 0; n < kPanelCount; ++n) {
        const PanelMaker* maker = makers_.maker(n);
        const FramePanelInfo& info = kFramePanels[n];
        const bool listed = isMenuPanel(n);
        if (maker == nullptr || info.reserved || (!listed && !isExtraPanel(n))) continue;
        std::unique_ptr<vlPanelChild> child =
            maker->make(vlRect(0, 0, info.contentWidth, info.contentHeight), parent);
        // A maker may give no panel; its slots then stay null and the lookups treat the number as
        // missing.
        if (!child) continue;
        if (info.contentWidth > 0 || info.contentHeight > 0) {
            child->setContentWidth(info.contentWidth, false);
            child->setContentHeight(info.contentHeight, false);
        } else {
            // Panels that size themselves get their own size back.
            child->setContentWidth(child->contentWidth(), false);
            child->setContentHeight(child->contentHeight(), false);
        }
        auto holder = std::make_unique<vlPanel>(vlRect(0, 0, info.contentWidth, info.contentHeight),
                                                parent, info.title, n);
        // A reference, so that a cleared placement is also kept in panelLocations and not just
        // passed to the holder.
        auto& place = panelLocations[static_cast<size_t>(n)];
        clearNegative(place);
        holder->setLayoutValues(place[0], place[1], place[2], place[3]);
        child->hide();
        // The holder takes the panel over in setContent; the plain pointer is kept for the cast
        // below.
        vlPanelChild* raw = child.release();
        holder->setContent(raw);
        if (listed) holder->setScrollBars(info.horizontalBar, info.verticalBar);
        holder->hide();
        (listed ? holders_ : extraHolders_)[static_cast<size_t>(n)] = std::move(holder);
        inUse_[static_cast<size_t>(n)] = true;
        // Only panels that also implement ProjectPanel can be reached by the project commands;
        // releasePanels takes these registrations back.
        if (auto* projectSide = dynamic_cast<ProjectPanel*>(raw))
            registerProjectPanel(n, projectSide);
    }
    showLayout(currentLayout_.get());
}

// Empties the button slots whose workspace has no name or no layout tree, then rebuilds the menus
// so that they do not offer them.
void LumiFrameManager::fillButtonSlots() {
    for (auto& slot : buttonWorkspaces_) {
        if (slot && (slot->name.empty() || slot->root() == nullptr)) slot.reset();
    }
    rebuildWorkspaceMenus();
}

void LumiFrameManager::rebuildWorkspaceMenus() {
    // Without a frame window the cast gives null as well, and the test in the second branch then
    // ends the call quietly.
    if (auto* bar = dynamic_cast<vlWorkspaceFrameWindow*>(frameWindow_.get()))
        bar->buildWorkspaceMenu();
    else if (frameWindow_)
        frameWindow_->layout().buildWorkspaceMenu();
}

// Finds extra panels too, unlike showPanel and isPanelShown.
vlPanelChild* LumiFrameManager::panel(int number) const {
    vlPanel* h = holder(number, true);
    return h != nullptr ? h->content() : nullptr;
}

vlPanel* LumiFrameManager::holder(int number, bool includeExtra) const {
    // Before createPanels and after releasePanels the table is empty, so each number is turned
    // away here.
    if (number < 0 || number >= static_cast<int>(holders_.size())) return nullptr;
    const size_t n = static_cast<size_t>(number);
    // Extra panels are never stored in holders_, so this path gives null for them even though
    // inUse_ is set.
    if (!includeExtra) return inUse_[n] ? holders_[n].get() : nullptr;
    return holders_[n] ? holders_[n].get() : extraHolders_[n].get();
}

vlFramePanel* LumiFrameManager::panelWindow(int32_t number) {
    return holder(number, true);
}

// Works without panels, since the states do not depend on the tables of holders.
vlUIState* LumiFrameManager::uiState(int number) const {
    return inRange(number) ? uiStates_[static_cast<size_t>(number)].get() : nullptr;
}

bool LumiFrameManager::isPanelShown(int number) {
    vlPanel* h = holder(number, false);
    return h != nullptr && frameWindow_ && frameWindow_->holdsPanel(h, nullptr);
}

int LumiFrameManager::menuPanelAt(int position) {
    return position >= 0 && position < kMenuPanelCount ? kMenuPanels[position] : -1;
}

// Turns a panel number into its place in the menu, the reverse of menuPanelAt. Panel 4 is at
// position 3, hence command 4004; panel 2 is not in the menu and gives -1.
int LumiFrameManager::menuIndexOf(int number) {
    for (int i = 0; i < kMenuPanelCount; ++i) {
        if (kMenuPanels[i] == number) return i;
    }
    return -1;
}

// Acts as a toggle with three cases: a panel outside the layout is put in, one behind another tab
// is brought forward, and one already in front is taken out.
void LumiFrameManager::showPanel(int number) {
    vlPanel* h = holder(number, false);
    if (h == nullptr || !frameWindow_) return;
    bool selected = false;
    // A panel put in or taken out redraws the whole window (the layout changes); a tab brought
    // forward redraws its own frame only, as a click on the tab does, not every view.
    if (!frameWindow_->holdsPanel(h, &selected))
        frameWindow_->reinsertPanel(h);
    else if (selected)
        frameWindow_->removePanel(h);
    else
        frameWindow_->selectPanel(h);
}

// Like showPanel but never removes: a panel already in front stays as it is, so repeated calls are
// harmless.
void LumiFrameManager::bringPanelToFront(int number) {
    vlPanel* h = holder(number, false);
    if (h == nullptr || !frameWindow_) return;
    bool selected = false;
    if (!frameWindow_->holdsPanel(h, &selected))
        frameWindow_->reinsertPanel(h);
    else if (!selected)
        frameWindow_->selectPanel(h);
}

// Copies what the menu panels show into their states, through the makers that know how. Extra
// panels are left out, and with no panels made the states keep their last values.
void LumiFrameManager::saveUIStates() {
    for (int n = 0; n < static_cast<int>(holders_.size()); ++n) {
        vlPanel* h = holders_[static_cast<size_t>(n)].get();
        vlUIState* state = uiState(n);
        const PanelMaker* maker = makers_.maker(n);
        if (h != nullptr && h->content() != nullptr && state != nullptr && maker != nullptr &&
            maker->saveUIState) {
            maker->saveUIState(*h->content(), *state);
        }
    }
}

void LumiFrameManager::applyUIStates() {
    for (int n = 0; n < static_cast<int>(holders_.size()); ++n)
        applyUIState(n);
    // The selection is announced once, after all states are in, rather than per panel.
    if (SceneObjectCommands* objects = sceneObjectCommands()) objects->selectionChanged(false);
}

void LumiFrameManager::applyUIState(int number) {
    if (number < 0 || number >= static_cast<int>(holders_.size())) return;
    vlPanel* h = holders_[static_cast<size_t>(number)].get();
    vlUIState* state = uiState(number);
    const PanelMaker* maker = makers_.maker(number);
    if (h != nullptr && h->content() != nullptr && state != nullptr && maker != nullptr &&
        maker->applyUIState) {
        maker->applyUIState(*h->content(), *state);
    }
}

// Refreshes menu and extra panels alike. With resetStates, a menu panel's state is reset too,
// after its own refresh; extra panels keep theirs.
void LumiFrameManager::refreshPanels(bool resetStates) {
    for (auto* table : {&holders_, &extraHolders_}) {
        for (int n = 0; n < static_cast<int>(table->size()); ++n) {
            vlPanel* h = (*table)[static_cast<size_t>(n)].get();
            const PanelMaker* maker = makers_.maker(n);
            if (h == nullptr || h->content() == nullptr || maker == nullptr) continue;
            if (maker->refresh) maker->refresh(*h->content());
            vlUIState* state = uiState(n);
            if (resetStates && table == &holders_ && state != nullptr && maker->resetUIState)
                maker->resetUIState(*h->content(), *state);
        }
    }
}

void LumiFrameManager::releaseWindowCaches() {
    if (!frameWindow_) return;
    for (int n = 0; n < static_cast<int>(holders_.size()); ++n) {
        const PanelMaker* maker = makers_.maker(n);
        // panel() falls back to the extra table, so one loop over the numbers reaches both kinds.
        vlPanelChild* child = panel(n);
        if (child != nullptr && maker != nullptr && maker->releaseCaches)
            maker->releaseCaches(*child);
    }
}

void LumiFrameManager::destroyPanels() {
    // A second call finds neither window nor tables and returns, so no saved state is touched
    // again.
    if (!frameWindow_ && holders_.empty()) return;
    for (int n = 0; n < static_cast<int>(holders_.size()); ++n) {
        const PanelMaker* maker = makers_.maker(n);
        vlPanelChild* child = panel(n);
        if (child != nullptr && maker != nullptr && maker->beforeDestroy)
            maker->beforeDestroy(*child);
    }
    // The states are read from the live panels, so this must come before releasePanels.
    saveUIStates();
    releaseWindowCaches();
    // Cleared while the panels still exist but after they gave up their own caches. Without a
    // scene manager there is no image cache to clear.
    if (LumiSceneManager* scenes = sceneManager()) {
        if (ImageCache* cache = scenes->imageCache()) cache->clearAll();
    }
    releasePanels();
}

void LumiFrameManager::releasePanels() {
    // The project commands must not reach a panel that is going.
    for (int n = 0; n < static_cast<int>(holders_.size()); ++n) {
        // Only this manager's own registration is withdrawn; a panel that something else has
        // registered under the number since then stays.
        if (panel(n) != nullptr && dynamic_cast<ProjectPanel*>(panel(n)) == projectPanel(n))
            registerProjectPanel(n, nullptr);
    }
    // Each holder leaves its frame as it goes, taking its panel with it; the frame window and
    // its layout go last.
    holders_.clear();
    extraHolders_.clear();
    inUse_.clear();
    // The UI states, panel placements and window location are kept, ready for another
    // createPanels.
    frameWindow_.reset();
}

// Records the given place as it is, without checking it; createPanels does the checking. Given
// null, it asks the live window and calls itself with the answer, or changes nothing when there is
// no window.
void LumiFrameManager::captureWindowLocation(const FrameLocation* location) {
    if (location != nullptr) {
        windowLeft = location->left;
        windowTop = location->top;
        windowWidth = location->width;
        windowHeight = location->height;
        return;
    }
    FrameLocation place;
    if (frameWindowPlace(place)) captureWindowLocation(&place);
}

bool LumiFrameManager::frameWindowPlace(FrameLocation& out) const {
    if (!frameWindow_) return false;
    // The window's place as the window system has it: the user may have moved it. The place is
    // in the coordinates of the window that holds it, as moveTo takes it back: the program hosts
    // the frame in its main frame's client, and a screen place would move it down and right by
    // the client's offset every time it is taken and given back.
    if (plat::Window handle = frameWindow_->drawingHandle()) {
        // With a native handle the platform's answer is used, and the toolkit's rectangle below
        // serves only windows without one.
        int x = 0, y = 0, w = 0, h = 0;
        plat::windowBounds(handle, &x, &y, &w, &h);
        out = FrameLocation{x, y, w, h};
        return true;
    }
    vlRect r;
    frameWindow_->windowRect(&r);
    if (vlWindow* parent = frameWindow_->parent()) {
        vlRect area;
        parent->windowRect(&area);
        // Makes the place relative to the parent: a window at 110, 90 in a parent at 100, 60 gives
        // 10, 30.
        r.offset(-area.left(), -area.top());
    }
    out = FrameLocation{r.left(), r.top(), r.width(), r.height()};
    return true;
}

// Takes the recorded values unscaled, so they must already be in this screen's pixels, as
// createPanels leaves them.
void LumiFrameManager::applyWindowLocation() {
    if (!frameWindow_) return;
    frameWindow_->moveTo(windowLeft, windowTop);
    frameWindow_->setSize(windowWidth, windowHeight);
}

bool LumiFrameManager::showFrameWindow() {
    if (!frameWindow_) return false;
    // Done before the window is shown, so that it need not jump afterwards.
    if (LumiSceneManager* scenes = sceneManager()) checkOffscreenWindows(*scenes);
    rebuildWorkspaceMenus();
    frameWindow_->show();
    frameWindow_->markForRedraw();
    return true;
}

void LumiFrameManager::hideFrameWindow() {
    if (frameWindow_) frameWindow_->hide();
}
