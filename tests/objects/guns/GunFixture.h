// The world of the mounted gun's tests: the simulation's test world (this console system
// 0, master of the simulation; a wall at x = 10), an object manager that finds the test's
// soldiers, a data manager with an ordinary gun (index 0) and an anti-aircraft gun (1),
// and guns whose model is built in memory: a root with the helper points the test gives
// and a "<gun>" node 0.5 m up.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "data/character/ActorData.h"
#include "data/equipment/GunFile.h"
#include "objects/guns/SimGun.h"
#include "render/model/FakeModelOf.h"
#include "scene/node/KQNode.h"
#include "simulation/CombatFixture.h"
#include "state/IVokDataMgr.h"
#include "state/datamgr/FakeDataTable.h"
#include "world/physics/SimScenePhysics.h"

namespace objects_test {

// A model node over a model of the test's own, with the file text the gun reads its
// properties from.
class GunModelNode : public KQNode {
public:
    GunModelNode(tavrin::test::FakeRenderModel* model, const char* fileText) : mModel(model) {
        SetType(kObjectType_ModelNode);
        mFileName = fileText;
    }
    ~GunModelNode() override { delete mModel; }
    IKQModel* GetModel() const override { return mModel; }
    IKQModel* GetModelInterface() const override { return mModel; }

private:
    tavrin::test::FakeRenderModel* mModel;
};

class TestGun : public SimGun {
public:
    // The helper points the model carries; a missing name leaves that point out.
    bool mMuzzle = true, mCamera = true, mSeat = true, mGunNode = true;
    const char* mFileText = "gun.pob\ncollision2d=box\n";
    int mLoads = 0;

protected:
    KQNode* LoadModel(const KQString&) override {
        ++mLoads;
        auto* model = new tavrin::test::FakeRenderModel("gun");
        model->box = KQBoundbox(KQVector3(-0.5f, -0.25f, 0.0f), KQVector3(0.5f, 0.25f, 1.0f));
        if (mMuzzle) model->AddPoint("MuzzleFlashPoint", KQVector3(1.0f, 0.0f, 0.0f));
        if (mCamera) model->AddPoint("CameraPoint", KQVector3(-0.5f, 0.0f, 0.5f));
        if (mSeat) model->AddPoint("seat", KQVector3(-1.2f, 0.0f, 0.3f));
        auto* root = new GunModelNode(model, mFileText);
        if (mGunNode) {
            auto* gun = new KQNode();
            gun->SetName(KQString("<gun>"));
            gun->GetLocalTransform().SetTranslation(KQVector3(0.0f, 0.0f, 0.5f));
            root->AddChild(gun);
        }
        return root;
    }
};

// Objects by id for the gun's look-ups, on the handler table of the game-object tests.
class FindingObjects : public sim_test::HandlerTable {
public:
    KQGameObject* GetGameObject(std::uint32_t id) const override {
        const auto it = mObjects.find(id);
        return it == mObjects.end() ? nullptr : it->second;
    }
    std::map<std::uint32_t, KQGameObject*> mObjects;
};

class GunData : public IVokDataMgr {
public:
    GunData() : mPrevious(IVokDataMgr::Set(this)) {
        Load(mOrdinary, "FALSE");
        Load(mAA, "TRUE");
        mGuns.Add(&mOrdinary, "mg.gun");
        mGuns.Add(&mAA, "aa.gun");
        mOrdinary.SetFileName(KQString("mg.gun"));
        mAA.SetFileName(KQString("aa.gun"));
    }
    ~GunData() override { IVokDataMgr::Set(mPrevious); }
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    const IVokDataTable* GetTable(VokTable table) const override {
        return table == VokTable::Guns ? &mGuns : nullptr;
    }
    // Actor records made and given back as the data manager does (a soldier's own).
    ActorData* CreateActorData() override { return new ActorData(); }
    void DestroyActorData(ActorData* actor) override { delete actor; }

    GunFile mOrdinary, mAA;
    tavrin::test::FakeDataTable<GunFile> mGuns;

private:
    static void Load(GunFile& gun, const char* aa) {
        std::ostringstream xml;
        xml << "<GunFile><MagazineCapacity>50</MagazineCapacity><ModelFileName>gun.pob</ModelFileName>"
            << "<Recoil>4</Recoil><StationaryStandAccuracy>30</StationaryStandAccuracy><IsAAGun>" << aa
            << "</IsAAGun><Selective><SelectiveOption RateOfFire=\"600\"/></Selective></GunFile>";
        std::istringstream in(xml.str());
        EXPECT_TRUE(gun.LoadFromStream(in));
    }
    IVokDataMgr* mPrevious;
};

class GunTest : public simulation_test::SimulationTest {
protected:
    static constexpr std::uint32_t kGunID = 70;
    static constexpr std::uint32_t kSoldierID = 80;

    void SetUp() override {
        SimulationTest::SetUp();
        previousObjects_ = IVokObjectMgr::Set(&objects_);
        scene_.GetPhysics()->InitializeHavokWorld(nullptr, 0, KQBoundbox(KQVector3(-50, -50, -10), KQVector3(50, 50, 10)),
                                                  nullptr);
        BeSystem(0);
        soldier_.mHuman = true;
        soldier_.SetGameObjectID(kSoldierID);
        soldier_.SetOwner(0);
        objects_.mObjects[kSoldierID] = &soldier_;
    }
    void TearDown() override {
        sent_.Stop();
        IVokObjectMgr::Set(previousObjects_);
        SimulationTest::TearDown();
    }

    // The gun of that data index at the location, pointing along direction, owned here.
    void Place(TestGun& gun, std::uint16_t index, const KQVector3& at, const KQVector3& direction) {
        gun.SetGameObjectID(kGunID);
        gun.SetOwner(0);
        bus_test::MessageRef init(kMsgID_InitSimGun);
        init->AddPayload("Gun 1");
        init->AddPayload(static_cast<unsigned short>(index));
        init->AddPayload(at);
        init->AddPayload(direction);
        gun.Initialize(init.get());
        gun.RegisterMessageHandlers();
        objects_.mObjects[kGunID] = &gun;
    }

    // One frame of that many milliseconds.
    void Frame(std::uint32_t ms) {
        bus_test::FakeNow() += ms;
        clock_->Update();
    }

    float Now() const { return clock_->GetCurrentTime(); }

    // Hands the recorded operating-state changes to the gun, as the bus would, and forgets them.
    void DeliverStateChanges(SimGun& gun) {
        while (const KQGameMessage* msg = sent_.Last(kMsgID_ChangeGunOperatingState)) {
            gun.HandleMessage(const_cast<KQGameMessage*>(msg));
            sent_.Clear();
        }
    }

    GunData data_;
    FindingObjects objects_;
    simulation_test::TestController soldier_{"Soldier"};
    simulation_test::MessageRecorder sent_;

private:
    IVokObjectMgr* previousObjects_ = nullptr;
};

}  // namespace objects_test
