// The world of the soldier's frame tests: the collision tests' ground, whose ray casts down
// meet the same height function (or, when set, a controller), a single-player game on the
// server with its game settings, and a recorder of the messages the frame sends.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "frame/messages/KQMessageIDs.h"
#include "human/collision/CollisionFixture.h"
#include "simulation/CombatFixture.h"
#include "state/IVokStateMgr.h"
#include "state/records/VokGameInfo.h"

namespace human_test {

// Rays straight down meet the ground function; a set controller is what they hit.
class RayGround : public GroundScene {
public:
    bool CastRay(const KQLine3& line, SimCastRayResult& out, float length, const ISimBodyOwner*, std::uint32_t,
                 bool) const override {
        const KQVector3& from = line.GetOrigin();
        if (line.GetVector().z > -0.99f) return false;
        const float h = mGround(from.x, from.y);
        if (h != h || h > from.z || from.z - h > length) return false;
        out.mDistance = from.z - h;
        out.mPoint = KQVector3(from.x, from.y, h);
        out.mController = mHitController;
        return true;
    }
    VokSimController* mHitController = nullptr;
};

class FrameTest : public CollisionTest {
protected:
    void SetUp() override {
        CollisionTest::SetUp();
        BeSystem(0);
        rays_.AddRoom(new KQSimRoom(0, KQString("outdoors"), nullptr));
        previousScene_ = SimScene::Install(&rays_);
        previousState_ = IVokStateMgr::Set(&state_);
        state_.SetGameState(kGameStatePhase_Action, kGameStateMode_SinglePlayer);
        state_.mGameDescription = &game_;
        recorder_.Listen({kMsgID_InvulnerabilityImpotencyTimerUpdate, kMsgID_RespawnRequest,
                          kMsgID_RespawnTimersUpdate, kMsgID_AddInventoryItem, kMsgID_DropWeaponCache,
                          kMsgID_ReplenishInventory, kMsgID_SupplyPointUsed, kMsgID_DeleteGameObject});
    }
    void TearDown() override {
        recorder_.Stop();
        IVokStateMgr::Set(previousState_);
        soldiers_.clear();
        SimScene::Install(previousScene_);
        CollisionTest::TearDown();
    }
    void Flush() { mgr_->Update(); }

    RayGround rays_;
    VokStateStandIn state_;
    VokGameInfo game_;
    simulation_test::MessageRecorder recorder_;

private:
    SimScene* previousScene_ = nullptr;
    IVokStateMgr* previousState_ = nullptr;
};

}  // namespace human_test
