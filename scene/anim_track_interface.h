#pragma once

class NameHandle;

// What the scene asks of an animation track, which the animation library builds (AnimTrack).
class AnimTrackInterface {
  public:
    virtual ~AnimTrackInterface() = default;

    // Renames the node the track animates to newName and the track after it; without a node,
    // the track alone takes newName.
    virtual void rename(const char* newName) = 0;
    // The handle of the member the track animates, or none.
    virtual const NameHandle* animatedNode() const = 0;

  protected:
    AnimTrackInterface() = default;
    AnimTrackInterface(const AnimTrackInterface&) = default;
    AnimTrackInterface& operator=(const AnimTrackInterface&) = default;
};
