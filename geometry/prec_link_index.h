#pragma once

#include "core/dyn_array.h"

struct PrecEntry;

// Reverse links of a precedence list: for each entry the entries whose next it is, and for each
// vertex the entries that name it, each ascending by entry index. Answers "lowest live entry
// leading to e" and "entries of vertex v" without a scan of the whole list, as long as every change
// of a next field and every appended entry goes through it; entries may be deleted (vertexID -1)
// behind its back, since deleted entries are dropped from its lists as they are met. Entries from
// a given one on (the late ones) are also kept per vertex apart, so that the first late entry of a
// vertex is found without walking the vertex's earlier entries.
class PrecLinkIndex {
  public:
    // Forgets everything; the next sync indexes the whole list.
    void reset();
    // Indexes the entries appended since the last sync (all of them after a reset, or when the list
    // has become shorter than what was indexed, or lateFrom has changed). Vertex IDs from
    // vertexCount on are not indexed. Entries from lateFrom on are late.
    void sync(const DynArray<PrecEntry>& prec, int vertexCount, int lateFrom);

    // The lowest entry with a vertex (vertexID not negative) whose next is entry, or -1.
    int lowestPredecessor(const DynArray<PrecEntry>& prec, int entry);
    // Sets the next field of entry and keeps the index.
    void setNext(DynArray<PrecEntry>& prec, int entry, int next);
    // Appends an entry and indexes it (the list must be synced); its index.
    int append(DynArray<PrecEntry>& prec, const PrecEntry& e, int vertexCount);
    // Clears out, then appends the entries that name vertex, ascending.
    void entriesOf(const DynArray<PrecEntry>& prec, int vertex, DynArray<int>& out);
    // The lowest late entry that names vertex and has a next, or -1.
    int firstLateEntryOf(const DynArray<PrecEntry>& prec, int vertex);

  private:
    void add(const DynArray<PrecEntry>& prec, int entry, int vertexCount);
    void addPredecessor(const DynArray<PrecEntry>& prec, int entry, int next);
    void removePredecessor(const DynArray<PrecEntry>& prec, int entry, int next);

    int indexed_ = 0;                  // entries indexed so far
    int lateFrom_ = 0;                 // the first late entry
    DynArray<int> predHead_{0, 64};    // per entry: first entry leading to it, -1 for none
    DynArray<int> predLink_{0, 64};    // per entry: the next one leading to the same entry
    DynArray<int> vertexHead_{0, 64};  // per vertex: first entry naming it
    DynArray<int> vertexTail_{0, 64};  // per vertex: last entry naming it
    DynArray<int> vertexLink_{0, 64};  // per entry: next entry naming the same vertex
    DynArray<int> lateHead_{0, 64};    // per vertex: first late entry naming it
    DynArray<int> lateTail_{0, 64};    // per vertex: last late entry naming it
    DynArray<int> lateLink_{0, 64};    // per late entry: next late entry naming the same vertex
};
