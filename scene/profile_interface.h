#pragma once

class SceneMember;

// What the scene asks of a profile, which the extruded-object library builds (the Profile
// kinds): copying a library profile into a scene and refreshing automatic handles.
class ProfileInterface {
  public:
    virtual ~ProfileInterface() = default;

    // Recomputes the outline's automatic handles; true when the outline changed.
    virtual bool updateAutoHandles() = 0;
    // The outline becomes a copy of the source profile's (nothing when the source is no
    // profile or has no outline).
    virtual void copyOutlineFrom(SceneMember& source) = 0;
    // A library profile records its index in the built-in library and is stamped as changed;
    // other kinds keep no index.
    virtual void setLibraryIndex(int /*index*/) {}

  protected:
    ProfileInterface() = default;
    ProfileInterface(const ProfileInterface&) = default;
    ProfileInterface& operator=(const ProfileInterface&) = default;
};
