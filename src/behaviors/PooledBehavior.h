// PooledBehavior: what every pooled behaviour class shares: its name, type and stream class
// id, and the pool its objects come from (10 objects a block, its initial blocks, one more
// block whenever it runs dry). Allocate hands out an object and counts it in
// Behavior::mInUse; Release resets it and gives it back. The AI manager builds the pool
// (InitPool) and tears it down (FreePool); CreateForStream is its stream creator.
#pragma once

#include <cstdint>
#include <new>

#include "ai/BehaviorClasses.h"
#include "ai/KQScript.h"
#include "ai/VokAIMgr.h"
#include "core/containers/KQMemoryPool.h"
#include "core/debug/KQDebugger.h"
#include "core/debug/KQFatalError.h"

template <typename T, std::int32_t Type, std::uint16_t ClassID, std::uint32_t InitialBlocks>
class PooledBehavior : public Behavior {
public:
    static constexpr std::int32_t kType = Type;
    static constexpr std::uint16_t kClassID = ClassID;
    static constexpr std::uint32_t kInitialBlocks = InitialBlocks;
    static constexpr std::int32_t kObjectsPerBlock = 10;

    const char* GetName() const override { return T::kName; }
    std::int32_t GetType() const override { return Type; }
    std::uint16_t GetClassID() const override { return ClassID; }

    // An object of the pool, counted in Behavior::mInUse; null while the AI manager has not
    // built the pools. A pool that cannot grow is out of memory.
    static T* Allocate() {
        if (!sPool) return nullptr;
        T* object = sPool->Allocate();
        if (!object) {
            KQFatalError(kFatalError_OutOfMemory);
            return nullptr;
        }
        ++mInUse;
        return object;
    }
    static KQStreamable* CreateForStream() { return Allocate(); }

    void Release() override {
        Reset();
        if (!sPool) return;
        sPool->Free(static_cast<T*>(this));
        --mInUse;
    }

    // Builds the pool (once), records the class's name under its type, answers FreePool.
    static BehaviorPoolTearDown InitPool() {
        if (!sPool) {
            sPool = new (std::nothrow)
                KQMemoryPool<T>(kObjectsPerBlock, static_cast<std::int32_t>(InitialBlocks), 1, T::kName);
            if (!sPool) {
                KQFatalError(kFatalError_OutOfMemory);
                return &FreePool;
            }
        }
        if (T* probe = Allocate()) {
            VokAIMgr::SetBehaviorName(probe->GetType(), probe->GetName());
            probe->Release();
        }
        return &FreePool;
    }
    // "<Class> grew from <initial> to <n> blocks" on channel 0 for a pool that grew; then the
    // pool and every object in it go.
    static void FreePool() {
        if (!sPool) return;
        const std::uint32_t blocks = sPool->GetNumberAllocatedBlocks();
        if (blocks > InitialBlocks) KQChannelLine(0, T::kName, " grew from ", InitialBlocks, " to ", blocks, " blocks");
        delete sPool;
        sPool = nullptr;
    }
    // The pool, or null outside the AI manager's life.
    static KQMemoryPool<T>* GetPool() { return sPool; }

    // The row of the class in the table the AI manager walks.
    static constexpr BehaviorClass Row(std::uint32_t registrationOrder) {
        return {T::kName, Type, ClassID, InitialBlocks, registrationOrder, &InitPool, &CreateForStream};
    }

private:
    static inline KQMemoryPool<T>* sPool = nullptr;
};

// A behaviour class whose body comes later: its name, type, stream class id and pool.
#define VOK_PLAIN_BEHAVIOR(Class, Type, ClassID, Blocks)                        \
    class Class final : public PooledBehavior<Class, Type, ClassID, Blocks> {   \
    public:                                                                     \
        static constexpr const char* kName = #Class;                            \
    }
