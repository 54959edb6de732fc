// KQListRegistry: the shape every list registry of render resources shares (geometry,
// materials, physics chunks, models): plain pointers in creation order, never a reference
// of its own; a resource takes itself out on its last release. Listing and memory reports
// go to channel 0 with each registry's own texts; at destruction the "Shutdown" listing
// names every resource still registered, and none is deleted.
//
// T provides (KQRegisteredResource<T> gives all but the name): GetRefCount(),
// GetMemorySize(), GetMemoryBlock(), a listing name through KQListingName(const T&), and
// SetRegistry(KQListRegistry<T>*), which it calls Remove through on its last release.
// Create makes a T, or a type derived from it (a higher layer's fuller resource).
#pragma once

#include <algorithm>
#include <cstdint>
#include <list>
#include <new>
#include <string>
#include <utility>

#include "core/debug/KQDebugger.h"
#include "render/registry/KQMapMemoryStats.h"

struct KQListRegistryTexts {
    const char* listingHeader;
    const char* entryPrefix;
    const char* countPrefix;
    const char* memoryHeader;
    const char* totalLabel;
    const char* noun;
    const char* endLine;
};

template <typename T>
class KQListRegistry {
public:
    explicit KQListRegistry(const KQListRegistryTexts& texts) : mTexts(texts) {}
    virtual ~KQListRegistry() {
        if (mShutdownListing) Display("Shutdown");
        if constexpr (requires(T* entry) { entry->SetRegistry(nullptr); }) {
            for (T* entry : mEntries) {
                if (entry) entry->SetRegistry(nullptr);
            }
        }
        mEntries.clear();
    }
    KQListRegistry(const KQListRegistry&) = delete;
    KQListRegistry& operator=(const KQListRegistry&) = delete;

    // A new resource for the memory block, appended to the list; null when memory runs out.
    template <typename Made = T, typename... Args>
    Made* Create(std::uint32_t memoryBlock, Args&&... args) {
        Made* entry = new (std::nothrow) Made(memoryBlock, std::forward<Args>(args)...);
        if (!entry) return nullptr;
        entry->SetRegistry(this);
        mEntries.push_back(entry);
        return entry;
    }
    // Appends a resource made elsewhere (models come from their readers).
    void Add(T* entry) { mEntries.push_back(entry); }
    // Forgets the first node that holds the pointer; false (nothing changed) when absent.
    bool Remove(T* entry) {
        auto found = std::find(mEntries.begin(), mEntries.end(), entry);
        if (found == mEntries.end()) return false;
        mEntries.erase(found);
        return true;
    }
    // Unlinks and returns the first entry; null when the list is empty.
    T* TakeFirst() {
        if (mEntries.empty()) return nullptr;
        T* entry = mEntries.front();
        mEntries.pop_front();
        return entry;
    }

    void Display(const char* title) const {
        Line(std::string(mTexts.listingHeader) + title);
        for (const T* entry : mEntries) {
            if (!entry) continue;
            Line(std::string(mTexts.entryPrefix) + KQListingName(*entry) + " " + std::to_string(entry->GetRefCount()));
        }
        Line(std::string(mTexts.countPrefix) + std::to_string(mEntries.size()));
    }
    void DisplayMemoryStats() const {
        std::uint32_t bytes = 0;
        std::uint32_t count = 0;
        for (const T* entry : mEntries) {
            if (!entry) continue;
            bytes += entry->GetMemorySize();
            ++count;
        }
        KQWriteChannel0(" \n");
        KQWriteChannel0(mTexts.memoryHeader);
        KQWriteChannel0((std::string(mTexts.totalLabel) + std::to_string(count) + mTexts.noun + std::to_string(bytes) +
                         " bytes\n")
                            .c_str());
        KQWriteChannel0(mTexts.endLine);
    }
    void AddMapMemory(KQMapMemoryStats (&entries)[kMapMemoryEntries]) const {
        for (const T* entry : mEntries) {
            if (entry) entries[KQMapMemoryEntry(entry->GetMemoryBlock())].OtherSize += entry->GetMemorySize();
        }
    }

    std::size_t GetCount() const { return mEntries.size(); }
    // An owner that lists its entries itself before it empties the list turns this off.
    void SetShutdownListing(bool on) { mShutdownListing = on; }
    // The first entry, in list order, that match accepts; null when none does.
    template <typename Match>
    T* FindFirst(Match&& match) const {
        for (T* entry : mEntries) {
            if (entry && match(*entry)) return entry;
        }
        return nullptr;
    }
    template <typename Visit>
    void ForEach(Visit&& visit) const {
        for (T* entry : mEntries) visit(entry);
    }

private:
    static void Line(const std::string& text) { KQWriteChannel0((text + "\n").c_str()); }

    KQListRegistryTexts mTexts;
    std::list<T*> mEntries;
    bool mShutdownListing = true;
};
