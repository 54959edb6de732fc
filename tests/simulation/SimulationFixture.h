// The world of the simulation's tests: the game-object tests' message world (a clock on a
// fake tick, a handler table standing in for the registry), a collision scene whose only
// wall is the plane x = 10, and simulated objects of the tests' own with an actor and node.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/object/KQPrimitives.h"
#include "frame/messages/KQGameMessage.h"
#include "scene/node/KQNode.h"
#include "scene/portal/Actor.h"
#include "scene/portal/Room.h"
#include "sim/objects/GameObjectFixture.h"
#include "sim/objects/ISimHuman.h"
#include "sim/objects/SimHumanPart.h"
#include "simulation/controller/VokSimController.h"
#include "world/scene/KQSimRoom.h"
#include "world/scene/SimScene.h"

namespace simulation_test {

// A ray hits when it crosses the wall at x = 10.
class WalledScene : public SimScene {
public:
    bool CastRay(const KQLine3& line, SimCastRayResult& out, float length, const ISimBodyOwner*, std::uint32_t mask,
                 bool) const override {
        mMasks.push_back(mask);
        const KQVector3& start = line.GetOrigin();
        const KQVector3& direction = line.GetVector();
        if (mRoof && direction.z > 0.0f) return true;
        if (mGroundRoom && direction.z < 0.0f && start.z >= mGroundZ) {
            out.mPoint = KQVector3(start.x, start.y, mGroundZ);
            out.mRoom = mGroundRoom;
            out.mDistance = start.z - mGroundZ;
            return true;
        }
        const float endX = start.x + direction.x * length;
        const bool crosses = (start.x < kWallX) != (endX < kWallX);
        if (crosses) out.mDistance = 0.0f;
        return crosses;
    }
    static constexpr float kWallX = 10.0f;
    mutable std::vector<std::uint32_t> mMasks;
    // Every ray upwards meets a roof.
    bool mRoof = false;
    // With a room, every ray downwards meets the ground of that room at mGroundZ.
    KQSimRoom* mGroundRoom = nullptr;
    float mGroundZ = 0.0f;
};

// One blast at one location, as the object received it.
struct Blast {
    std::uint32_t mLocation;
    bool mForced;
    bool mFirst;
    float mDistance;
};

// A simulated object with an actor and a node, its explosion damage locations and its
// answers to the kind queries set by the test.
class TestController : public VokSimController {
public:
    static constexpr std::uint16_t kClassID = 246;

    explicit TestController(const char* name = "")
        : VokSimController(KQString(name)), mActorObject(0), mHumanPart(*this) {
        mActorObject.SetNode(new KQNode());
        SetActor(&mActorObject, nullptr);
    }
    ~TestController() override {
        SetRoom(nullptr);
        SetActor(nullptr, nullptr);
    }

    std::uint16_t GetClassID() const override { return mClassID; }
    // The init message's payload 0, when it is a text, names the actor; a byte payload 1
    // makes the object that player's.
    void Initialize(KQObject* init) override {
        const auto* msg = dynamic_cast<const KQGameMessage*>(init);
        if (msg && msg->GetPayloadChecked(0, kClassID_KQStr)) SetActorName(KQString(msg->GetPayloadString(0)));
        if (msg && msg->GetPayloadChecked(1, kClassID_KQUChar)) {
            mPlayer = msg->GetPayloadUChar(1);
            mAI = false;
        }
    }
    bool IsAIControlled() const override { return mAI; }
    void Update() override { ++mUpdates; }
    void ResetDamageState() override { ++mDamageResets; }
    bool IsSimHuman() const override { return mHuman; }
    bool IsSimTarget() const override { return mRangeTarget; }
    bool ReceivesShadows() const override { return mShadows; }
    bool CanUseWeapons() const override { return mShadows; }
    bool IsDead() const override { return mDead; }
    // Down: out of action but alive (an incapacitated soldier).
    bool IsOutOfAction() const override { return mDead || mDown; }
    // Marked as nobody's target (a hostage or a captive).
    bool IsStateFlagSet() const override { return mInvalidTarget; }
    ISimHuman* GetSimHumanInterface() override { return mHuman ? &mHumanPart : nullptr; }
    const ISimHuman* GetSimHumanInterfaceConst() const override { return mHuman ? &mHumanPart : nullptr; }

    std::uint32_t GetNumberOfExplosionDamageLocations() const override {
        return static_cast<std::uint32_t>(mLocations.size());
    }
    KQVector3 GetExplosionDamageLocation(std::uint32_t index) const override { return mLocations[index]; }
    void SetExplosionLocationBone(std::uint32_t index, std::uint32_t& location) const override {
        if (mHuman) location |= index + 1;
    }
    void ApplyExplosion(VokSimController*, const ExplosionData*, std::uint32_t location, bool forced, bool, bool, bool,
                        const KQPlane*, float distance, const KQVector3&, const KQVector3&, bool first) override {
        mBlasts.push_back({location, forced, first, distance});
    }
    void PackModelIndex(std::uint32_t index, std::uint32_t& location) const override { PackModelBits(index, location); }
    void PackPropIndex(std::uint32_t index, std::uint32_t& location) const override { PackPropBits(index, location); }
    std::uint32_t UnpackModelIndex(std::uint32_t location) const override { return ModelBits(location); }
    std::uint32_t UnpackPropIndex(std::uint32_t location) const override { return PropBits(location); }

    // The soldier's queries: its player and the object it handles.
    class HumanPart : public sim_test::SimHumanPart {
    public:
        explicit HumanPart(TestController& owner) : SimHumanPart(owner), mController(owner) {}
        std::uint8_t GetPlayerID() const override { return mController.mPlayer; }
        std::uint8_t GetPlayerNdx() const override { return mController.mPlayerNdx; }
        KQGameObject* GetManipulationTarget() const override { return mController.mTarget; }
        void ClearManipulationTarget() override { mController.mTarget = nullptr; }
        void AddReticuleInaccuracy(float amount) override { mController.mReticuleKick += amount; }
        bool IsFirstPersonView() const override { return mController.mFirstPerson; }
        ISimGun* GetMannedGun() const override { return mController.mMannedGun; }

    private:
        TestController& mController;
    };

    // A cylinder of that size at the point.
    TestController& Cylinder(float radius, float height, const KQVector3& at) {
        SetCollisionRadius(radius);
        SetCollisionHeight(height);
        SetPosition(at);
        return *this;
    }

    Actor mActorObject;
    std::uint16_t mClassID = kClassID;
    bool mHuman = false;
    bool mDead = false;
    bool mDown = false;
    bool mInvalidTarget = false;
    bool mAI = true;
    bool mShadows = false;
    std::uint8_t mPlayer = 255;
    std::uint8_t mPlayerNdx = 255;  // the local controller of the player
    KQGameObject* mTarget = nullptr;
    // The gun the soldier mans.
    ISimGun* mMannedGun = nullptr;
    // What reached the soldier's reticule.
    float mReticuleKick = 0.0f;
    // The soldier looks out of his own eyes.
    bool mFirstPerson = false;
    HumanPart mHumanPart;
    int mUpdates = 0;
    int mDamageResets = 0;
    bool mRangeTarget = false;
    std::vector<KQVector3> mLocations;
    std::vector<Blast> mBlasts;
};

class SimulationTest : public sim_test::GameObjectTest {
protected:
    void SetUp() override {
        GameObjectTest::SetUp();
        previousScene_ = SimScene::Install(&scene_);
        scene_.AddRoom(new KQSimRoom(0, KQString("outdoors"), nullptr));
        room_ = new KQSimRoom(3, KQString("3rd floor"), &sceneRoom_);
        scene_.AddRoom(room_);
    }
    void TearDown() override {
        SimScene::Install(previousScene_);
        GameObjectTest::TearDown();
    }

    WalledScene scene_;
    Room sceneRoom_;
    KQSimRoom* room_ = nullptr;

private:
    SimScene* previousScene_ = nullptr;
};

}  // namespace simulation_test
