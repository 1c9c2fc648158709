#pragma once

class AnimTrack;
class vlMenu;

// Who fills the Animation Controls' two Parenting menus: the Object List panel, which lists the
// objects of the other object tracks as its rows show them, then the external trackers. The
// program registers it at start-up; without one (or while it has no list to fill from) the
// Animation Controls list the tracks' objects themselves.
class ParentMenuSource {
  public:
    virtual ~ParentMenuSource() = default;
    // Fills the menu with the parent choices for the segments of the track (whose own objects
    // are left out): "No Parent" 1, "Camera" 2, the objects from 3, tracker n as 32000 + n.
    // False, the menu untouched, when there is nothing to fill from.
    virtual bool fillParentMenu(vlMenu& menu, const AnimTrack* excludedTrack) = 0;
};

// The registered source, or none. Main thread.
ParentMenuSource* parentMenuSource();
void setParentMenuSource(ParentMenuSource* source);
