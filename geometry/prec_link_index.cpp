#include "geometry/prec_link_index.h"

#include "geometry/poly_shape2.h"

namespace {

// Grows the list to n items, the new ones -1, in one step: a large shape's first sync grew four
// lists an item at a time.
void growUnset(DynArray<int>& list, int n) {
    const int from = list.count();
    if (from >= n) return;
    list.setCount(n);
    int* items = list.data();
    for (int k = from; k < n; ++k)
        items[k] = -1;
}

}  // namespace

void PrecLinkIndex::reset() {
    indexed_ = 0;
    predHead_.setCount(0);
    predLink_.setCount(0);
    vertexHead_.setCount(0);
    vertexTail_.setCount(0);
    vertexLink_.setCount(0);
    lateHead_.setCount(0);
    lateTail_.setCount(0);
    lateLink_.setCount(0);
}

void PrecLinkIndex::sync(const DynArray<PrecEntry>& prec, int vertexCount, int lateFrom) {
    if (indexed_ > prec.count() || lateFrom != lateFrom_) reset();
    lateFrom_ = lateFrom;
    // Every entry gets its list heads first, so that an entry can be filed under a later one.
    if (predHead_.count() < prec.count()) {
        growUnset(predHead_, prec.count());
        growUnset(predLink_, prec.count());
        growUnset(vertexLink_, prec.count());
        growUnset(lateLink_, prec.count());
    }
    // The vertex lists too, for every vertex that can be indexed: grown vertex by vertex, each
    // step filled its new items in a call of its own.
    if (vertexHead_.count() < vertexCount) {
        growUnset(vertexHead_, vertexCount);
        growUnset(vertexTail_, vertexCount);
        growUnset(lateHead_, vertexCount);
        growUnset(lateTail_, vertexCount);
    }
    while (indexed_ < prec.count())
        add(prec, indexed_++, vertexCount);
}

void PrecLinkIndex::add(const DynArray<PrecEntry>& prec, int entry, int vertexCount) {
    const int next = prec[entry].next;
    if (next >= 0 && next < predHead_.count()) addPredecessor(prec, entry, next);
    const int v = prec[entry].vertexID;
    if (v < 0 || v >= vertexCount) return;
    if (vertexHead_.count() <= v) {
        growUnset(vertexHead_, v + 1);
        growUnset(vertexTail_, v + 1);
        growUnset(lateHead_, v + 1);
        growUnset(lateTail_, v + 1);
    }
    // Entries come in index order, so appending keeps the vertex's lists ascending.
    if (vertexTail_[v] < 0)
        vertexHead_[v] = entry;
    else
        vertexLink_[vertexTail_[v]] = entry;
    vertexTail_[v] = entry;
    if (entry < lateFrom_) return;
    if (lateTail_[v] < 0)
        lateHead_[v] = entry;
    else
        lateLink_[lateTail_[v]] = entry;
    lateTail_[v] = entry;
}

void PrecLinkIndex::addPredecessor(const DynArray<PrecEntry>& prec, int entry, int next) {
    // Sorted in; deleted entries met on the way are dropped, they never lead anywhere again.
    int* link = &predHead_[next];
    while (*link >= 0 && *link < entry) {
        if (prec[*link].vertexID < 0)
            *link = predLink_[*link];
        else
            link = &predLink_[*link];
    }
    predLink_[entry] = *link;
    *link = entry;
}

void PrecLinkIndex::removePredecessor(const DynArray<PrecEntry>& prec, int entry, int next) {
    int* link = &predHead_[next];
    while (*link >= 0 && *link != entry) {
        if (prec[*link].vertexID < 0)
            *link = predLink_[*link];
        else
            link = &predLink_[*link];
    }
    if (*link == entry) *link = predLink_[entry];
    predLink_[entry] = -1;
}

int PrecLinkIndex::lowestPredecessor(const DynArray<PrecEntry>& prec, int entry) {
    if (entry < 0 || entry >= predHead_.count()) return -1;
    int* link = &predHead_[entry];
    while (*link >= 0) {
        const int p = *link;
        if (prec[p].vertexID >= 0 && prec[p].next == entry) return p;
        *link = predLink_[p];
    }
    return -1;
}

void PrecLinkIndex::setNext(DynArray<PrecEntry>& prec, int entry, int next) {
    const int old = prec[entry].next;
    if (old >= 0 && old < predHead_.count()) removePredecessor(prec, entry, old);
    prec[entry].next = next;
    if (next >= 0 && next < predHead_.count()) addPredecessor(prec, entry, next);
}

int PrecLinkIndex::append(DynArray<PrecEntry>& prec, const PrecEntry& e, int vertexCount) {
    const int entry = prec.append(e);
    sync(prec, vertexCount, lateFrom_);
    return entry;
}

void PrecLinkIndex::entriesOf(const DynArray<PrecEntry>& prec, int vertex, DynArray<int>& out) {
    out.setCount(0);
    if (vertex < 0 || vertex >= vertexHead_.count()) return;
    // Entries deleted since (their vertexID no longer names the vertex) are dropped on the way.
    int previous = -1;
    for (int e = vertexHead_[vertex]; e >= 0;) {
        const int following = vertexLink_[e];
        if (prec[e].vertexID == vertex) {
            out.append(e);
            previous = e;
        } else if (previous < 0) {
            vertexHead_[vertex] = following;
        } else {
            vertexLink_[previous] = following;
        }
        if (following < 0) vertexTail_[vertex] = previous;
        e = following;
    }
}

int PrecLinkIndex::firstLateEntryOf(const DynArray<PrecEntry>& prec, int vertex) {
    if (vertex < 0 || vertex >= lateHead_.count()) return -1;
    // Deleted entries at the front go for good; a later entry is found behind them next time too.
    int& head = lateHead_[vertex];
    while (head >= 0 && prec[head].vertexID != vertex)
        head = lateLink_[head];
    if (head < 0) {
        lateTail_[vertex] = -1;
        return -1;
    }
    for (int e = head; e >= 0; e = lateLink_[e])
        if (prec[e].vertexID == vertex && prec[e].next >= 0) return e;
    return -1;
}
