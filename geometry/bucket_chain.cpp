/*
 * Keeps int32 key and value pairs in singly linked chains that hang off an array of bucket heads
 * owned by the caller. Inserting puts a node at the front without looking for an equal key, so
 * finding and removing meet the newest duplicate first. Nodes are allocated here and are freed by
 * chainRemove or chainClearAll, which call the release functions before the delete.
 */
#include "geometry/bucket_chain.h"

#include <new>

int chainInsert(ChainNode** buckets, int32_t key, int32_t value, int bucket) {
    auto* node = new (std::nothrow) ChainNode{key, value, buckets[bucket]};
    if (node == nullptr) return -1;
    buckets[bucket] = node;
    return 0;
}

bool chainKeysEqual(const void*, int32_t a, int32_t b) {
    return a == b;
}

int chainFind(ChainNode* const* buckets, int32_t key, int32_t& value, int bucket, ChainKeyTest test,
              const void* context) {
    if (test == nullptr) test = chainKeysEqual;
    for (const ChainNode* node = buckets[bucket]; node != nullptr; node = node->next) {
        if (test(context, node->key, key)) {
            value = node->value;
            return 1;
        }
    }
    return 0;
}

int chainRemove(ChainNode** buckets, int32_t key, int bucket, ChainKeyTest test,
                ChainRelease releaseKey, ChainRelease releaseValue, const void* context) {
    if (test == nullptr) test = chainKeysEqual;
    // link is the address of the pointer that leads to the node, so unlinking a head and unlinking
    // a later node are the same store.
    for (ChainNode** link = &buckets[bucket]; *link != nullptr; link = &(*link)->next) {
        ChainNode* node = *link;
        if (!test(context, node->key, key)) continue;
        if (releaseKey != nullptr) releaseKey(node->key);
        if (releaseValue != nullptr) releaseValue(node->value);
        *link = node->next;
        delete node;
        return 1;
    }
    return 0;
}

int chainClearAll(ChainNode** buckets, int bucketCount, ChainRelease releaseKey,
                  ChainRelease releaseValue) {
    int freed = 0;
    for (int b = 0; b < bucketCount; ++b) {
        ChainNode* node = buckets[b];
        buckets[b] = nullptr;
        while (node != nullptr) {
            // Read before the delete, since the node's own next is gone afterwards.
            ChainNode* next = node->next;
            if (releaseKey != nullptr) releaseKey(node->key);
            if (releaseValue != nullptr) releaseValue(node->value);
            delete node;
            ++freed;
            node = next;
        }
    }
    return freed;
}
