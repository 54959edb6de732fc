// PooledBehavior: what every pooled behaviour class shares: its name, type and stream class
// id, and the pool its objects come from (10 objects a block, its initial blocks, one more
// block whenever it runs dry). Allocate hands out an object and counts it in
// Behavior::mInUse; Release resets it and gives it back. The AI manager builds the pool
// (InitPool) and tears it down (FreePool); CreateForStream is its stream creator. Until a
// class's body overrides them, it runs for the AI kinds of its traits with nothing done and
// not completed, and answers the queries its traits name.
#pragma once

#include <cstdint>
#include <new>

#include "ai/BehaviorClasses.h"
#include "ai/KQScript.h"
#include "ai/VokAIMgr.h"
#include "behaviors/BehaviorTraits.h"
#include "core/containers/KQMemoryPool.h"
#include "core/debug/KQDebugger.h"
#include "core/debug/KQFatalError.h"

template <typename T, std::int32_t TypeNumber, std::uint16_t ClassID, std::uint32_t InitialBlocks>
class PooledBehavior : public Behavior {
public:
    static constexpr std::int32_t kType = TypeNumber;
    static constexpr std::uint16_t kClassID = ClassID;
    static constexpr std::uint32_t kInitialBlocks = InitialBlocks;
    static constexpr std::int32_t kObjectsPerBlock = 10;

    static constexpr BehaviorTraits kTraits = kBehaviorTraits[TypeNumber];

    const char* GetName() const override { return T::kName; }
    std::int32_t Type() const override { return TypeNumber; }
    std::uint16_t GetClassID() const override { return ClassID; }

    void ExecuteVehicle(AI* ai, bool& completed, Behavior*& addElement) override {
        if (!(kTraits.mRunsFor & kRunsForVehicle)) Behavior::ExecuteVehicle(ai, completed, addElement);
    }
    void ExecuteHuman(AI* ai, bool& completed, Behavior*& addElement) override {
        if (!(kTraits.mRunsFor & kRunsForHuman)) Behavior::ExecuteHuman(ai, completed, addElement);
    }
    void ExecuteFireTeam(AI* ai, bool& completed, Behavior*& addElement) override {
        if (!(kTraits.mRunsFor & kRunsForFireTeam)) Behavior::ExecuteFireTeam(ai, completed, addElement);
    }
    void ExecutePlatoon(PlatoonAI* platoon) override {
        if (!(kTraits.mRunsFor & kRunsForPlatoon)) Behavior::ExecutePlatoon(platoon);
    }
    void OnFireTeamRespawned(FireTeamAI* team) override {
        if (!(kTraits.mRunsFor & kRunsForPlatoon)) Behavior::OnFireTeamRespawned(team);
    }
    bool IsOrderCompleted() const override { return kTraits.mRunsFor & kRunsForPlatoon ? false : Behavior::IsOrderCompleted(); }

#define VOK_BEHAVIOR_QUERY(Query)                                                                              \
    bool Query() const override {                                                                              \
        return kTraits.mOwnQueries & kQuery##Query ? (kTraits.mTrueQueries & kQuery##Query) != 0 : Behavior::Query(); \
    }
    VOK_BEHAVIOR_QUERY(AllowsEngagement)
    VOK_BEHAVIOR_QUERY(AllowsHold)
    VOK_BEHAVIOR_QUERY(IsPatrolling)
    VOK_BEHAVIOR_QUERY(IsInterruptedByHold)
    VOK_BEHAVIOR_QUERY(IsOnRoute)
    VOK_BEHAVIOR_QUERY(CanCheckSix)
    VOK_BEHAVIOR_QUERY(AllowsStanceChange)
    VOK_BEHAVIOR_QUERY(IsStationary)
    VOK_BEHAVIOR_QUERY(CanShootWhileMoving)
    VOK_BEHAVIOR_QUERY(IsBusy)
    VOK_BEHAVIOR_QUERY(IsEnRoute)
    VOK_BEHAVIOR_QUERY(IsEscortedOrRiding)
    VOK_BEHAVIOR_QUERY(ChecksTeammatesInLine)
    VOK_BEHAVIOR_QUERY(ControlsFiring)
    VOK_BEHAVIOR_QUERY(ControlsStance)
    VOK_BEHAVIOR_QUERY(AllowsClamber)
    VOK_BEHAVIOR_QUERY(IsRunningForCover)
#undef VOK_BEHAVIOR_QUERY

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
            VokAIMgr::SetBehaviorName(probe->Type(), probe->GetName());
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
        return {T::kName, TypeNumber, ClassID, InitialBlocks, registrationOrder, &InitPool, &CreateForStream};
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
