// PooledBehavior: the pool every behaviour class of that kind is taken from: Allocate hands
// out a fresh one and counts it in Behavior::mInUse, Release gives it back.
#pragma once

#include <new>

#include "ai/KQScript.h"
#include "core/containers/KQMemoryPool.h"

template <typename T>
class PooledBehavior : public Behavior {
public:
    // A behaviour as newly built; null when the pool cannot grow.
    static T* Allocate() {
        T* behavior = Pool().Allocate();
        if (!behavior) return nullptr;
        behavior->~T();
        ::new (behavior) T();
        ++mInUse;
        return behavior;
    }
    void Release() override {
        Clear();
        --mInUse;
        Pool().Free(static_cast<T*>(this));
    }

private:
    static KQMemoryPool<T>& Pool() {
        static KQMemoryPool<T> sPool(8, 1, 1, T::kPoolName);
        return sPool;
    }
};
