#pragma once

#include <cstdint>

// One node of a bucket chain: an int32 key and value on a singly linked list.
struct ChainNode {
    int32_t key = 0;
    int32_t value = 0;
    ChainNode* next = nullptr;
};

// Key test, called as (context, node's key, key sought).
using ChainKeyTest = bool (*)(const void* context, int32_t nodeKey, int32_t key);
// Called with a key or value of a node that is about to be freed.
using ChainRelease = void (*)(int32_t item);

// Operations on an array of bucket heads (each the first node of its chain, or null). Callers
// pass a bucket index inside their array.

// 0 when a new node (key, value) became the head of the bucket; -1 when no node could be
// allocated, nothing changed then.
int chainInsert(ChainNode** buckets, int32_t key, int32_t value, int bucket);
// The key test used where none is given.
bool chainKeysEqual(const void* context, int32_t a, int32_t b);
// 1 with the value of the first node from the head for which the test holds; 0 when none does.
int chainFind(ChainNode* const* buckets, int32_t key, int32_t& value, int bucket, ChainKeyTest test,
              const void* context);
// 1 when the first matching node from the head was released and freed; 0 when none matches.
int chainRemove(ChainNode** buckets, int32_t key, int bucket, ChainKeyTest test,
                ChainRelease releaseKey, ChainRelease releaseValue, const void* context);
// Frees every node of every bucket (key release, then value release, each when given) and
// returns how many were freed; every head becomes null.
int chainClearAll(ChainNode** buckets, int bucketCount, ChainRelease releaseKey,
                  ChainRelease releaseValue);
