// The simulation manager's awareness over soldiers of the tests' own: each looks along its
// look direction from an eye 1.6 m above its feet, behind the scene's one wall at x = 10.
#pragma once

#include <gtest/gtest.h>

#include "frame/classes/IKQClassUtils.h"
#include "simulation/SimulationFixture.h"
#include "simulation/SimulationMgrFixture.h"
#include "simulation/VokSimulationMgr.h"
#include "world/awareness/AwarenessMgr.h"
#include "world/scene/SimScene.h"

namespace simulation_test {

// A soldier that takes part in the awareness: it looks along its look direction from an eye
// 1.6 m above its feet, every bone at the eye, and its gait set by the test.
class AwareSoldier : public TestController {
public:
    AwareSoldier() : mGait(*this) {
        mHuman = true;
        mClassID = kClass_Soldier;
    }
    bool IsAware() const override { return !IsDisabled(); }
    KQVector3 GetLookDirection() const override { return mLook; }
    KQVector3 GetViewPosition() const override { return GetWorldPosition() + KQVector3(0.0f, 0.0f, 1.6f); }
    KQVector3 GetBonePosition(std::uint32_t) const override { return GetViewPosition(); }
    const ISimHuman* GetSimHumanInterfaceConst() const override { return &mGait; }

    class Gait : public HumanPart {
    public:
        explicit Gait(AwareSoldier& owner) : HumanPart(owner), mSoldier(owner) {}
        bool IsMovingForward() const override { return mSoldier.mRunning; }
        bool IsMovingFast() const override { return mSoldier.mRunning; }

    private:
        AwareSoldier& mSoldier;
    };

    KQVector3 mLook{1.0f, 0.0f, 0.0f};
    bool mRunning = false;
    Gait mGait;
};

inline KQStreamable* MakeAwareSoldier() { return new AwareSoldier(); }

class AwarenessWorldTest : public SimulationMgrTest {
protected:
    void SetUp() override {
        SimulationMgrTest::SetUp();
        IKQClassUtils::Get()->RegisterClass(kClass_Soldier, &MakeAwareSoldier);
        previousScene_ = SimScene::Set(&scene_);
        awareness_ = sim_->GetAwarenessMgr();
        ASSERT_NE(awareness_, nullptr);
    }
    void TearDown() override {
        SimScene::Set(previousScene_);
        SimulationMgrTest::TearDown();
    }
    AwareSoldier* Soldier(std::uint32_t id, const KQVector3& at, std::int32_t team, const KQVector3& look) {
        auto* soldier = dynamic_cast<AwareSoldier*>(Make(id, kClass_Soldier));
        if (!soldier) return nullptr;
        soldier->SetPosition(at);
        soldier->SetTeam(team);
        soldier->mLook = look;
        return soldier;
    }
    // Frames of 50 ms for that many seconds.
    void Run(float seconds) {
        for (float t = 0.0f; t < seconds; t += 0.05f) Frame(50);
    }
    const AwarenessEntry* Entry(const AwareSoldier* observer, const AwareSoldier* target) const {
        return awareness_->IsInitialized() ? awareness_->FindEntry(observer, static_cast<std::int32_t>(target->GetGameObjectID()))
                                           : nullptr;
    }

    WalledScene scene_;
    SimScene* previousScene_ = nullptr;
    AwarenessMgr* awareness_ = nullptr;
};


}  // namespace simulation_test
