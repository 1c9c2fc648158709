#include "core/name_table.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace name_table_detail {

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalNoCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        if (lowerAscii(*a) != lowerAscii(*b)) return false;
        if (*a == 0) return true;
    }
}

}  // namespace name_table_detail

NameTable::NameTable(int bucketCount) : buckets(0, 10) {
    // A table needs one bucket at least: the bucket rule divides by the count.
    buckets.setCount(bucketCount >= 1 ? bucketCount : 1);
    for (NameEntry*& head : buckets)
        head = nullptr;
}

NameTable::~NameTable() {
    for (NameEntry* head : buckets) {
        while (head != nullptr) {
            NameEntry* next = head->next;
            freeEntry(head);
            head = next;
        }
    }
}

int NameTable::cutName(const char* name, char (&out)[NameEntry::kMaxName + 1]) {
    const char* text = name != nullptr ? name : "";
    size_t n = strnlen(text, NameEntry::kMaxName + 1);
    if (n > NameEntry::kMaxName) {
        // Too long: keep 255 bytes, backing off over at most three UTF-8 continuation bytes so
        // that no character is cut in two.
        n = NameEntry::kMaxName;
        for (int back = 0;
             back < 3 && n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80; ++back) {
            --n;
        }
    }
    std::memcpy(out, text, n);
    out[n] = 0;
    return static_cast<int>(n);
}

int NameTable::bucketOf(const char* name, int bucketCount) {
    // Each character, sign-extended, is shifted left by its position mod 32 and XORed in; the
    // arithmetic is done unsigned so the shift of a negative character is well defined.
    uint32_t h = 0;
    for (uint32_t i = 0; name[i] != 0; ++i) {
        const auto c =
            static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(name[i])));
        h ^= c << (i % 32);
    }
    const auto signedHash = static_cast<int32_t>(h);
    return std::abs(signedHash % (bucketCount >= 1 ? bucketCount : 1));
}

NameEntry* NameTable::intern(const char* name, void* value) {
    NameEntry* entry = nullptr;
    bool outOfMemory = false;
    // An exception must not leave an OpenMP critical section, so it is carried past its end.
#pragma omp critical(ff_name_table_intern)
    {
        try {
            entry = internLocked(name, value);
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
        }
    }
    if (outOfMemory) throw std::bad_alloc();
    return entry;
}

NameEntry* NameTable::internLocked(const char* name, void* value) {
    char text[NameEntry::kMaxName + 1];
    const int length = cutName(name, text);
    NameEntry*& head = buckets[bucketOf(text, buckets.count())];
    for (NameEntry* e = head; e != nullptr; e = e->next) {
        if (std::strcmp(e->name, text) == 0) {
            if (value != nullptr) e->value = value;
            ++e->refCount;
            return e;
        }
    }
    auto* e = new NameEntry;
    std::memcpy(e->name, text, static_cast<size_t>(length) + 1);
    e->key = e->name;
    e->value = value;
    e->refCount = 1;
    e->next = head;
    e->forward = nullptr;
    head = e;
    return e;
}

bool NameTable::unlink(NameEntry* entry) {
    NameEntry** link = &buckets[bucketOf(entry->name, buckets.count())];
    for (; *link != nullptr; link = &(*link)->next) {
        if (*link == entry) {
            *link = entry->next;
            entry->next = nullptr;
            return true;
        }
    }
    return false;
}

void NameTable::freeEntry(NameEntry* entry) {
    entry->value = nullptr;
    entry->refCount = 0;
    entry->next = nullptr;
    entry->forward = nullptr;
    delete entry;
}

bool NameTable::release(NameEntry* entry) {
    if (entry == nullptr || entry->refCount < 1) return false;
    if (--entry->refCount > 0) return true;
    // A renamed-away entry is in no chain; it is freed all the same, together with the reference
    // its forward link holds on its successor, so that neither is leaked.
    NameEntry* successor = entry->forward;
    unlink(entry);
    freeEntry(entry);
    while (successor != nullptr && successor->refCount >= 1 && --successor->refCount == 0) {
        NameEntry* gone = successor;
        successor = gone->forward;
        unlink(gone);
        freeEntry(gone);
    }
    return false;
}

int NameTable::rename(NameEntry* entry, const char* newName) {
    if (entry == nullptr) return -1;
    // Only the newest entry of a name is in a chain and can be renamed.
    while (entry->forward != nullptr)
        entry = entry->forward;
    char text[NameEntry::kMaxName + 1];
    cutName(newName, text);
    // Renaming to the same name would forward the entry to itself, and handles would loop forever.
    if (std::strcmp(entry->name, text) == 0) return 0;
    NameEntry* successor = intern(text, entry->value);
    unlink(entry);
    entry->forward = successor;
    return 0;
}

bool NameTable::contains(const char* name, bool exactCase, bool requireValue) const {
    char text[NameEntry::kMaxName + 1];
    cutName(name, text);
    for (NameEntry* e = buckets[bucketOf(text, buckets.count())]; e != nullptr; e = e->next) {
        const bool match = exactCase ? std::strcmp(e->name, text) == 0
                                     : name_table_detail::equalNoCase(e->name, text);
        if (match && (!requireValue || e->value != nullptr)) return true;
    }
    return false;
}

NameEntry* NameTable::find(const char* name) const {
    char text[NameEntry::kMaxName + 1];
    cutName(name, text);
    for (NameEntry* e = buckets[bucketOf(text, buckets.count())]; e != nullptr; e = e->next) {
        if (std::strcmp(e->name, text) == 0) return e;
    }
    return nullptr;
}

int NameTable::count() const {
    int n = 0;
    for (NameEntry* head : buckets) {
        for (NameEntry* e = head; e != nullptr; e = e->next)
            ++n;
    }
    return n;
}

NameEntry* NameTable::first() {
    iterBucket = -1;
    iterPos = -1;
    for (int b = 0; b < buckets.count(); ++b) {
        if (buckets[b] != nullptr) {
            iterBucket = b;
            iterPos = 0;
            return buckets[b];
        }
    }
    return nullptr;
}

NameEntry* NameTable::next() {
    if (iterBucket < 0 || iterBucket >= buckets.count()) return nullptr;
    NameEntry* e = buckets[iterBucket];
    if (e == nullptr) return nullptr;
    for (int i = 0; i < iterPos; ++i) {
        e = e->next;
        if (e == nullptr) {
            iterBucket = -1;
            iterPos = -1;
            return nullptr;
        }
    }
    if (e->next != nullptr) {
        ++iterPos;
        return e->next;
    }
    for (int b = iterBucket + 1; b < buckets.count(); ++b) {
        if (buckets[b] != nullptr) {
            iterBucket = b;
            iterPos = 0;
            return buckets[b];
        }
    }
    iterBucket = -1;
    iterPos = -1;
    return nullptr;
}
