#pragma once

// What the scene asks of its animation settings, which the animation library builds
// (AnimGlobals).
class AnimGlobalsInterface {
  public:
    virtual ~AnimGlobalsInterface() = default;

    // The settings were changed since they were created or copied; a scene writes and carries
    // only such settings.
    virtual bool isChanged() const = 0;

  protected:
    AnimGlobalsInterface() = default;
    AnimGlobalsInterface(const AnimGlobalsInterface&) = default;
    AnimGlobalsInterface& operator=(const AnimGlobalsInterface&) = default;
};
