// The object manager's per-frame state broadcast over 1,000 objects with one in ten changed
// each frame (compare with the last-sent snapshot, copy, build and send the update of the
// changed ones), beside the same compare-and-copy over a std::unordered_map of states,
// which builds and sends nothing (the floor).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "frame/classes/KQClassUtils.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQGameMessageMgr.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/system/IKQSystemDirectory.h"
#include "sim/VokObjectMgr.h"
#include "sim/objects/KQGameObject.h"
#include "sim/objects/KQGameObjectState.h"

namespace {

// Drives an object manager through frames in which a rotating tenth of its objects change, and
// runs the same comparison over a plain map. BenchCrate holds the live state and BenchState serves
// both as that state and as the snapshot compared with it. World installs the global managers in
// dependency order, creates the crates and sends the first frame, so the timed loop sees only
// later frames. Both benchmarks count all objects as processed, not just the changed ones.
constexpr std::uint32_t kObjects = 1000;
constexpr std::uint32_t kChangedEvery = 10;
constexpr std::uint16_t kClassID_BenchCrate = 240;
constexpr std::uint16_t kClassID_BenchState = 242;

class BenchState : public KQGameObjectState {
public:
    std::uint16_t GetClassID() const override { return kClassID_BenchState; }
    // Called on the snapshot, with the live state as argument. With the only-if-changed flag at 0
    // it copies and returns true even for equal values; with the flag set, equal values return
    // false and nothing is copied. The cast is unchecked, so the argument must be a BenchState.
    bool CopyIfChanged(const KQGameObjectState* current) override {
        const auto* live = static_cast<const BenchState*>(current);
        if (GetOnlyIfChanged() != 0 && live->mValue == mValue) return false;
        mValue = live->mValue;
        return true;
    }
    void WriteToMessage(KQGameMessage* msg) const override {
        // The flag goes in before the value, so a reader has to take them in that order.
        msg->SetMessageID(kMsgID_UpdateSimDynamic);
        msg->AddPayload(GetOnlyIfChanged() != 0);
        msg->AddPayload(mValue);
    }
    int mValue = 0;
};

class BenchCrate : public KQGameObject {
public:
    std::uint16_t GetClassID() const override { return kClassID_BenchCrate; }
    void Initialize(KQObject*) override {}
    void Update() override {}
    // The state is a member of the crate: the pointer is valid only while the crate lives, and
    // callers must not delete it.
    KQGameObjectState* GetGameObjectState() override { return &mState; }
    // A long interval: every frame after the first is change-driven.
    BenchCrate() { SetBroadcastInterval(1.0e6f); }
    BenchState mState;
};

// The master of a three-system game with kObjects objects of its own, broadcasting.
class World {
public:
    World() {
        KQClassUtils* classes = KQClassUtils::Create();
        classes->Initialize();
        // Both classes are registered before the first CreateGameObject call, which asks for a
        // crate by its class ID.
        classes->RegisterClass(kClassID_BenchCrate, []() -> KQStreamable* { return new BenchCrate; });
        classes->RegisterClass(kClassID_BenchState, []() -> KQStreamable* { return new BenchState; });
        mClock = KQClockMgr::Create();
        KQPlayerIDSet all;
        for (KQSystemIDValue s = 0; s < 3; ++s) all.SetSystemPlayers(s, 0x1);
        mRules.SetAllPlayerIDSets(all);
        mPrevious = IKQSystemDirectory::Set(&mRules);
        mMgr = KQGameMessageMgr::Create();
        mMgr->Initialize();
        mObjects = VokObjectMgr::Create();
        mObjects->Initialize();
        KQGameMessage* state = KQGameMessage::Create(kMsgID_GameStateChanged);
        state->AddPayloadULong(6u << 24);
        state->AddPayloadULong(5u << 24);
        IKQGameMessageMgr::SendLocal(state);
        // Drops the creator's own reference once the message has been sent.
        state->Release();
        // IDs run from 0 without gaps, so a crate's index in mCrates equals its ID; the benchmark
        // relies on this to pick the crates it changes.
        for (std::uint32_t id = 0; id < kObjects; ++id)
            mCrates.push_back(static_cast<BenchCrate*>(mObjects->CreateGameObject(kClassID_BenchCrate, id, 0)));
        mObjects->ActivateUpdates(true);
        mObjects->Update();  // the first frame sends every object (all due at once)
    }
    // Undoes the set-up in reverse. The previous directory is put back while mRules still exists,
    // since members are destroyed only after this body. The crates are not deleted here, as
    // mCrates only points at them.
    ~World() {
        delete mObjects;
        delete mMgr;
        IKQSystemDirectory::Set(mPrevious);
        delete mClock;
    }
    VokObjectMgr* Objects() const { return mObjects; }
    std::vector<BenchCrate*>& Crates() { return mCrates; }

private:
    KQSystemDirectoryStandIn mRules;
    IKQSystemDirectory* mPrevious = nullptr;
    KQClockMgr* mClock = nullptr;
    KQGameMessageMgr* mMgr = nullptr;
    VokObjectMgr* mObjects = nullptr;
    std::vector<BenchCrate*> mCrates;
};

void BM_ObjectBroadcast_VokObjectMgr(benchmark::State& state) {
    World world;
    std::uint32_t frame = 0;
    for (auto _ : state) {
        // Frame 3 changes crates 3, 13 and so on up to 993: 100 crates a frame, and each crate
        // once in ten frames.
        for (std::uint32_t id = frame % kChangedEvery; id < kObjects; id += kChangedEvery)
            ++world.Crates()[id]->mState.mValue;
        world.Objects()->Update();
        ++frame;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kObjects);
}
BENCHMARK(BM_ObjectBroadcast_VokObjectMgr);

void BM_ObjectBroadcast_unordered_map(benchmark::State& state) {
    struct Entry {
        BenchState mSnapshot;
        BenchState mLive;
    };
    std::unordered_map<std::uint32_t, Entry> states;
    // Without the flag CopyIfChanged would report every entry as changed. Live value and snapshot
    // both start at 0, so each frame finds exactly the 100 entries raised just before.
    for (std::uint32_t id = 0; id < kObjects; ++id) states[id].mSnapshot.SetOnlyIfChanged(1);
    std::uint32_t frame = 0;
    for (auto _ : state) {
        for (std::uint32_t id = frame % kChangedEvery; id < kObjects; id += kChangedEvery) ++states[id].mLive.mValue;
        std::uint32_t changed = 0;
        for (auto& [id, entry] : states) changed += entry.mSnapshot.CopyIfChanged(&entry.mLive) ? 1 : 0;
        benchmark::DoNotOptimize(changed);
        ++frame;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kObjects);
}
BENCHMARK(BM_ObjectBroadcast_unordered_map);

}  // namespace
