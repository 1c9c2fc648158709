/*
 * Turns names, group lists and whole grouping states into small integer indices. A value is hashed
 * to one of 4096 buckets, compared with the stored values whose indices that bucket holds, and
 * appended to its array when none is equal. A cursor gathers names and a smoothing number, commit
 * turns them into one state index, and select goes the other way while keeping the state before
 * it, so that changes can be reported. Buckets hold indices only, so stored items must keep their
 * positions.
 */
#include "geometry/obj_state_table.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace obj_state_table {

// Every table draws its own noise, so one process-wide sequence is shared (splitmix64 steps).
std::atomic<uint64_t> noiseSeed{0x5EED0F0B15EEDULL};

uint64_t nextNoise(uint64_t& state) {
    state += 0x9E3779B97F4A7C15ULL;
    uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// Names compare by length and every byte, embedded zero bytes included.
bool sameName(const DynString& a, const DynString& b) {
    if (a.length() != b.length()) return false;
    return a.length() == 0 || std::memcmp(a.data(), b.data(), static_cast<size_t>(a.length())) == 0;
}

// A stored copy ends at a zero byte, so lookups use what will be stored; otherwise an item would
// sit in a bucket its stored form does not hash to.
DynString storedForm(const DynString& name) {
    // A 5-byte name whose third byte is zero is cut to its first 2 bytes, and so shares the index
    // of that 2-byte name.
    const char* zero = name.length() > 0 ? static_cast<const char*>(std::memchr(
                                               name.data(), 0, static_cast<size_t>(name.length())))
                                         : nullptr;
    return zero == nullptr ? name : DynString(name.data(), static_cast<int>(zero - name.data()));
}

// The counts are compared first because this form of std::equal reads as many items from b as a
// has.
bool sameList(const DynArray<int>& a, const DynArray<int>& b) {
    return a.count() == b.count() && std::equal(a.begin(), a.end(), b.begin());
}

// This works as a mask only while the bucket count is a power of two; hashName's 12-bit rotation
// also depends on 4096.
constexpr unsigned kBucketMask = OBJStateTable::kBucketCount - 1;

}  // namespace obj_state_table

OBJStateTable::OBJStateTable()
    : materialBuckets_(makeBuckets()),
      groupNameBuckets_(makeBuckets()),
      stateBuckets_(makeBuckets()),
      groupListBuckets_(makeBuckets()) {
    // The atomic add gives tables built at the same time different starting states. Bucket numbers
    // therefore differ between tables, but indices do not depend on them.
    uint64_t state = obj_state_table::noiseSeed.fetch_add(0x632BE59BD9B4E019ULL);
    for (int& noise : hashNoise_)
        noise = static_cast<int>(obj_state_table::nextNoise(state) & obj_state_table::kBucketMask);
}

OBJStateTable::Buckets OBJStateTable::makeBuckets() {
    Buckets buckets(kBucketCount, 10);
    const DynArray<int> empty(0, 128);
    for (int i = 0; i < kBucketCount; ++i)
        buckets.append(empty);
    return buckets;
}

// The rotation makes byte order count. Noise values and rotated values both stay within 12 bits,
// so the result can index a bucket directly; for example 5 rotates to 2 + 2048 = 2050.
int OBJStateTable::hashName(const DynString& name) const {
    unsigned h = 0;
    for (int i = 0; i < name.length(); ++i) {
        // Without the cast, bytes above 127 would give negative indices where char is signed.
        h ^= static_cast<unsigned>(hashNoise_[static_cast<unsigned char>(name[i])]);
        // Rotate right by one within 12 bits.
        h = (h >> 1) | ((h & 1u) << 11);
    }
    return static_cast<int>(h);
}

// The bucket must come from this table's hash of the same name, or an equal stored name is missed
// and added twice.
int OBJStateTable::internName(DynArray<DynString>& names, Buckets& buckets, int bucket,
                              const DynString& name) {
    DynArray<int>& slot = buckets[bucket];
    for (int index : slot) {
        if (obj_state_table::sameName(names[index], name)) return index;
    }
    const int index = names.append(name);
    slot.append(index);
    return index;
}

int OBJStateTable::internMaterialName(const DynString& name) {
    const DynString key = obj_state_table::storedForm(name);
    return internName(materialNames_, materialBuckets_, hashName(key), key);
}

int OBJStateTable::internGroupName(const DynString& name) {
    const DynString key = obj_state_table::storedForm(name);
    return internName(groupNames_, groupNameBuckets_, hashName(key), key);
}

// The list is taken by value, so sorting leaves the caller's order alone. {5, 2} and {2, 5} share
// an index, while repeats count: {2, 2} is not {2}.
int OBJStateTable::internGroupList(DynArray<int> list) {
    // A plain sort needs no shared state, so no lock is taken.
    std::sort(list.begin(), list.end());
    // Unsigned addition wraps without harm, and an empty list sums to bucket 0. Lists {1, 6} and
    // {3, 4} meet in bucket 7 and are told apart by sameList.
    unsigned sum = 0;
    for (int entry : list)
        sum += static_cast<unsigned>(entry);
    DynArray<int>& slot = groupListBuckets_[static_cast<int>(sum & obj_state_table::kBucketMask)];
    for (int index : slot) {
        if (obj_state_table::sameList(groupLists_[index], list)) return index;
    }
    const int index = groupLists_.append(list);
    slot.append(index);
    return index;
}

// The key only picks the bucket: (3, 4, 5) and (5, 4, 3) both give 12, and the full comparison
// separates them.
int OBJStateTable::internState(const OBJState& state) {
    const unsigned key = static_cast<unsigned>(state.groupList) +
                         static_cast<unsigned>(state.material) +
                         static_cast<unsigned>(state.smoothingGroup);
    DynArray<int>& slot = stateBuckets_[static_cast<int>(key & obj_state_table::kBucketMask)];
    for (int index : slot) {
        if (states_[index] == state) return index;
    }
    const int index = states_.append(state);
    slot.append(index);
    return index;
}

bool OBJStateTable::stateAt(int index, OBJState& state) const {
    if (index < 0 || index >= states_.count()) {
        state = OBJState{};
        return false;
    }
    state = states_[index];
    return true;
}

bool OBJStateTable::groupNameAt(int index, DynString& name) const {
    if (index < 0 || index >= groupNames_.count()) {
        name = DynString();
        return false;
    }
    name = groupNames_[index];
    return true;
}

bool OBJStateTable::materialNameAt(int index, DynString& name) const {
    if (index < 0 || index >= materialNames_.count()) {
        name = DynString();
        return false;
    }
    name = materialNames_[index];
    return true;
}

bool OBJStateTable::groupListAt(int index, DynArray<int>& list) const {
    if (index < 0 || index >= groupLists_.count()) {
        list.setCount(0);
        return false;
    }
    list = groupLists_[index];
    return true;
}

OBJStateCursor::OBJStateCursor(OBJStateTable& table) : table_(&table) {
    DynArray<int> list(1, 128);
    list.append(table.internGroupName(DynString()));
    current_.groupList = table.internGroupList(list);
    current_.material = table.internMaterialName(DynString());
    current_.smoothingGroup = 0;
    // Starting equal means that no change is reported until a setter or select alters something.
    previous_ = current_;
}

// An empty array gives the empty list, which is a different list from the one holding the empty
// name that the constructor sets.
void OBJStateCursor::setGroups(const DynArray<DynString>& names) {
    DynArray<int> list(0, 128);
    for (const DynString& name : names)
        list.append(table_->internGroupName(name));
    current_.groupList = table_->internGroupList(list);
}

int OBJStateCursor::setMaterial(const DynString& name) {
    current_.material = table_->internMaterialName(name);
    return current_.material;
}

int OBJStateCursor::commit() {
    return table_->internState(current_);
}

void OBJStateCursor::select(int stateIndex) {
    previous_ = current_;
    // A local is needed because stateAt zeroes its output on failure. After a failed select,
    // previous equals current and no change is reported.
    OBJState state;
    if (table_->stateAt(stateIndex, state)) current_ = state;
}

void OBJStateCursor::currentMaterialName(DynString& name) const {
    table_->materialNameAt(current_.material, name);
}

// List order is ascending index, so names come back in the order the table first met them, not the
// order given to setGroups.
void OBJStateCursor::currentGroupNames(DynArray<DynString>& names) const {
    names.setCount(0);
    DynArray<int> list;
    table_->groupListAt(current_.groupList, list);
    for (int index : list) {
        DynString name;
        table_->groupNameAt(index, name);
        names.append(name);
    }
}
