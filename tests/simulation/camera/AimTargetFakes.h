// Stand-ins of a player's view for the aim target's tests: a leader looking along x from
// his eye, one enemy soldier (id 2) his awareness has seen, and a world whose rays to the
// enemy's head or chest the test blocks.
#pragma once

#include <gtest/gtest.h>

#include "simulation/camera/CameraLeaderFake.h"
#include "simulation/camera/ISimCameraLeader.h"
#include "simulation/camera/SimCamera.h"
#include "world/awareness/AwarenessFakes.h"
#include "world/awareness/AwarenessMgr.h"

namespace simulation_test {

// The camera leader of the camera's tests, with an awareness and a firearm that assistance
// helps.
struct AimLeader final : public camera_test::CameraLeaderFake {
    AimLeader() { id = 1; }
    std::int32_t awarenessIndex = 0;
    bool assistedFirearm = true;
    std::int32_t GetAwarenessIndex() const override { return awarenessIndex; }
    bool HoldsAssistedFirearm() const override { return assistedFirearm; }
};

struct AimTarget final : public ISimAimCandidate {
    KQVector3 eye;
    bool dead = false;
    float death = 0.0f;
    std::uint32_t GetAimCandidateID() const override { return 2; }
    bool IsSimHuman() const override { return true; }
    bool IsOutOfAction() const override { return dead; }
    float GetTimeOfDeath() const override { return death; }
    std::int32_t GetCompanyID() const override { return 2; }
    bool IsNeutral() const override { return false; }
    bool IsInvalidTarget() const override { return false; }
    KQVector3 GetAimEyePosition() const override { return eye; }
    KQVector3 GetAimHeadPosition() const override { return eye + KQVector3(0.0f, 0.0f, 0.2f); }
};

struct AimWorld final : public ISimCameraAimWorld {
    const AimTarget* target = nullptr;
    float now = 0.0f;
    bool assist = true;
    bool headBlocked = false, chestBlocked = false;
    const ISimAimCandidate* FindAimCandidate(std::int32_t id) const override { return id == 2 ? target : nullptr; }
    float GetAimTime() const override { return now; }
    bool IsAimAssistEnabled(std::uint32_t) const override { return assist; }
    bool CastAimRay(const KQVector3&, const KQVector3& to, std::int32_t& hitID) const override {
        const bool head = to.z > target->eye.z + 0.1f;
        hitID = -1;
        return head ? headBlocked : chestBlocked;
    }
};

// The leader's awareness (index 0) has seen the enemy at that distance straight ahead.
inline void SeeEnemyAt(AwarenessMgr& awareness, AimTarget& target, float distance) {
    tavrin::test::FakeAwarenessWorld world;
    world.spotting = 200.0f;
    world.Add(1, KQVector3(0.0f, 0.0f, 0.0f), 1);
    world.Add(2, KQVector3(distance, 0.0f, 0.0f), 2).look = KQVector3(-1.0f, 0.0f, 0.0f);
    awareness.SetWorld(&world);
    awareness.Update();
    awareness.SetWorld(nullptr);
    ASSERT_NE(awareness.GetImage(0)->Find(kALTSeen, 2), nullptr);
    target.eye = KQVector3(distance, 0.0f, 1.6f);
}

}  // namespace simulation_test
