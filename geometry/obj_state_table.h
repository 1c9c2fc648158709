#pragma once

#include <cstdint>

#include "core/dyn_array.h"
#include "core/dyn_string.h"

// The grouping state an OBJ element was read under; a new record is all zeros.
struct OBJState {
    int groupList = 0;       // index into the table's group lists
    int material = 0;        // index into the table's material names
    int smoothingGroup = 0;  // the number given by "s"; 0 is off

    bool operator==(const OBJState&) const = default;
};

// Interns material names, group names, group lists and states into dense indices, so that the
// single material index of a mesh element can carry an OBJ element's whole grouping state.
// Indices are handed out from 0 in order of first interning and never change.
class OBJStateTable {
  public:
    static constexpr int kBucketCount = 4096;

    OBJStateTable();

    int internMaterialName(const DynString& name);
    int internGroupName(const DynString& name);
    // The list is sorted ascending before it is looked up and stored.
    int internGroupList(DynArray<int> list);
    int internState(const OBJState& state);

    // Bucket number 0 to 4095 of a name; the empty name gives 0.
    int hashName(const DynString& name) const;

    // The copies fail, returning false with an empty or zero result, for an index that names
    // nothing.
    bool stateAt(int index, OBJState& state) const;
    int groupNameCount() const { return groupNames_.count(); }
    bool groupNameAt(int index, DynString& name) const;
    bool materialNameAt(int index, DynString& name) const;
    bool groupListAt(int index, DynArray<int>& list) const;

    int materialNameCount() const { return materialNames_.count(); }
    int groupListCount() const { return groupLists_.count(); }
    int stateCount() const { return states_.count(); }
    int hashNoise(int byte) const { return hashNoise_[byte & 0xFF]; }

  private:
    using Buckets = DynArray<DynArray<int>>;

    static Buckets makeBuckets();
    static int internName(DynArray<DynString>& names, Buckets& buckets, int bucket,
                          const DynString& name);

    DynArray<DynString> materialNames_;
    DynArray<DynString> groupNames_;
    DynArray<DynArray<int>> groupLists_;
    DynArray<OBJState> states_;
    Buckets materialBuckets_;
    Buckets groupNameBuckets_;
    Buckets stateBuckets_;
    Buckets groupListBuckets_;
    int hashNoise_[256] = {};  // each 0 to 4095
};

// The working position of one OBJ reader or writer on a table (not owned).
class OBJStateCursor {
  public:
    // Starts at (list of the empty group name, the empty material name, smoothing 0), interning
    // those names and that list.
    explicit OBJStateCursor(OBJStateTable& table);

    void setGroups(const DynArray<DynString>& names);
    int setMaterial(const DynString& name);
    void setSmoothingGroup(int group) { current_.smoothingGroup = group; }
    int smoothingGroup() const { return current_.smoothingGroup; }

    // The index an element carries as its material index.
    int commit();
    // previous becomes current, then current that state of the table; an index that names no
    // state leaves current as it was.
    void select(int stateIndex);

    bool groupListChanged() const { return current_.groupList != previous_.groupList; }
    bool materialChanged() const { return current_.material != previous_.material; }
    bool smoothingGroupChanged() const {
        return current_.smoothingGroup != previous_.smoothingGroup;
    }

    void currentMaterialName(DynString& name) const;
    // Emptied, then the names of the current group list in list order.
    void currentGroupNames(DynArray<DynString>& names) const;

    const OBJState& current() const { return current_; }
    const OBJState& previous() const { return previous_; }

  private:
    OBJStateTable* table_;
    OBJState current_;
    OBJState previous_;
};
