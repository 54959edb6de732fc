// The moving emitter and its pool: launched behind the pass point, it moves while it plays and
// stands still while paused; the pool grows by whole blocks, hands out the newest block's last
// item first and gives back the same object in its last state.
#include <gtest/gtest.h>

#include <cstddef>
#include <set>
#include <vector>

#include "sound/SoundWorld.h"
#include "sound/emitters/MovingEmitter.h"
#include "support/AssertRecorder.h"

namespace {

class Moving : public sound_test::SoundWorld {};

TEST_F(Moving, ALaunchStartsBehindAndThePlayMovesItUnlessPaused) {
    MovingEmitter* emitter = mSound->GetMovingEmitter();
    ASSERT_NE(emitter, nullptr);
    emitter->Setup(EmitterParams(kTone, false));
    emitter->LaunchAtSpeed(KQVector3(0.0f, 0.0f, 0.0f), KQVector3(1.0f, 0.0f, 0.0f), 200.0f);
    EXPECT_FLOAT_EQ(emitter->GetPosition().x, -60.0f);
    emitter->Play(false, 0.0f);
    emitter->Update(0.1f);
    EXPECT_NEAR(emitter->GetPosition().x, -40.0f, 1e-3f);
    emitter->SetPaused(true);
    emitter->Update(0.1f);
    EXPECT_NEAR(emitter->GetPosition().x, -40.0f, 1e-3f) << "paused: it stands still";
    emitter->SetPaused(false);
    emitter->Update(0.1f);
    EXPECT_NEAR(emitter->GetPosition().x, -20.0f, 1e-3f);
    // A drawn speed lies in 175-225; a direction that is no unit vector is kept, asserted.
    emitter->Launch(KQVector3(), KQVector3(0.0f, 1.0f, 0.0f), mSound->GetRandom());
    EXPECT_GE(emitter->GetSpeed(), 175.0f);
    EXPECT_LE(emitter->GetSpeed(), 225.0f);
    tavrin::test::AssertRecorder asserts;
    emitter->LaunchAtSpeed(KQVector3(), KQVector3(2.0f, 0.0f, 0.0f), 100.0f);
    EXPECT_EQ(asserts.Count(), 1u);
    EXPECT_FLOAT_EQ(emitter->GetPosition().x, -60.0f);
    emitter->Reset();
    EXPECT_FLOAT_EQ(emitter->GetSpeed(), 0.0f);
    EXPECT_FLOAT_EQ(emitter->GetDirection().x, 2.0f) << "the direction keeps its last value";
}

TEST_F(Moving, ThePoolGrowsByFourBlocksAndHandsOutTheNewestLastItemFirst) {
    KQMemoryPool<MovingEmitter>& pool = mSound->GetMovingPool();
    ASSERT_EQ(pool.GetNumberAllocatedBlocks(), 4u);
    std::vector<MovingEmitter*> taken;
    for (int i = 0; i < 96; ++i) taken.push_back(pool.Allocate());
    EXPECT_EQ(pool.GetNumberAllocatedBlocks(), 4u);
    MovingEmitter* next = pool.Allocate();
    EXPECT_EQ(pool.GetNumberAllocatedBlocks(), 8u) << "192 items in all";
    MovingEmitter* after = pool.Allocate();
    EXPECT_EQ(reinterpret_cast<char*>(next) - reinterpret_cast<char*>(after),
              static_cast<std::ptrdiff_t>(sizeof(KQMemoryPool<MovingEmitter>::Item)))
        << "from the end of the newest block";
    std::set<MovingEmitter*> distinct(taken.begin(), taken.end());
    EXPECT_EQ(distinct.size(), 96u);
    // A returned emitter comes back as the same object, in its last state.
    after->LaunchAtSpeed(KQVector3(), KQVector3(0.0f, 0.0f, 1.0f), 180.0f);
    pool.Free(after);
    MovingEmitter* again = pool.Allocate();
    EXPECT_EQ(again, after);
    EXPECT_FLOAT_EQ(again->GetSpeed(), 180.0f);
    for (MovingEmitter* e : taken) pool.Free(e);
    pool.Free(next);
    pool.Free(again);
}

}  // namespace
