// KQRegisteredResource: the reference count and memory block every listed render resource
// (geometry, material, physics chunk) carries. The count starts at 0; the last Release
// takes the resource out of its registry (while a renderer exists) and deletes it.
#pragma once

#include <cstdint>

#include "core/debug/KQAssert.h"
#include "frame/manager/KQServiceSlot.h"

class KQRenderer;

template <typename T>
class KQListRegistry;

template <typename T>
class KQRegisteredResource {
public:
    explicit KQRegisteredResource(std::uint32_t memoryBlock) : mMemoryBlock(memoryBlock) {}
    virtual ~KQRegisteredResource() = default;
    KQRegisteredResource(const KQRegisteredResource&) = delete;
    KQRegisteredResource& operator=(const KQRegisteredResource&) = delete;

    void AddRef() { ++mRefCount; }
    // Answers the count after the release (0 once the resource is gone). A release of a
    // resource whose count is already 0 is reported and changes nothing.
    std::int32_t Release() {
        if (mRefCount <= 0) {
            ReportZeroRelease();
            return 0;
        }
        if (--mRefCount > 0) return mRefCount;
        // The renderer's slot, read without its header (the renderer holds the registries).
        if (KQServiceSlot<KQRenderer>::Get() && mRegistry) mRegistry->Remove(static_cast<T*>(this));
        delete this;
        return 0;
    }
    std::int32_t GetRefCount() const { return mRefCount; }
    std::uint32_t GetMemoryBlock() const { return mMemoryBlock; }
    // Bytes the resource holds (the registries' memory and map-memory reports).
    virtual std::uint32_t GetMemorySize() const = 0;

    // Set by the registry when it lists the resource, cleared when the registry goes.
    void SetRegistry(KQListRegistry<T>* registry) { mRegistry = registry; }

protected:
    virtual void ReportZeroRelease() const { KQASSERT(!"Release() was called when the refcount is already zero"); }

private:
    std::int32_t mRefCount = 0;
    std::uint32_t mMemoryBlock;
    KQListRegistry<T>* mRegistry = nullptr;
};
