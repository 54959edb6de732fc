// The world of the ground vehicle's tests: the simulation's test world on a scene whose
// ground lies at a height the test sets (with a flat physics ground box 0.5 m thick under
// it), vehicle files by path, and ground vehicles whose model is built in memory: a "<body>"
// box, wheels of radius 0.4 with their anchor helpers, gas tanks, a rear dismount helper, and
// for tracked vehicles a tread animator whose bones the test places.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/equipment/VehicleFile.h"
#include "human/motion/RecordingMotionManager.h"
#include "objects/guns/GunFixture.h"
#include "objects/vehicles/SimGroundVehicle.h"
#include "platform/physics/PhysBody.h"
#include "platform/physics/PhysShapes.h"
#include "platform/physics/PhysWorld.h"
#include "world/physics/SimScenePhysics.h"

namespace objects_test {

// The scene's ground: FindHeight answers the test's height everywhere.
class GroundScene : public SimScene {
public:
    bool FindHeight(const KQVector3&, float* height, bool) const override {
        if (height) *height = mGroundHeight;
        return true;
    }
    float mGroundHeight = 0.0f;
};

// A tread animator that loads whatever it is given, answers the bones the test placed and
// is deleted by its release.
class TreadsMotion final : public RecordingMotionManager {
public:
    bool Load(const KQString&, const IBoneList*) override { return true; }
    void Release() override { delete this; }
};

class GroundVehicleData : public IVokDataMgr {
public:
    GroundVehicleData() : mPrevious(IVokDataMgr::Set(this)) {
        for (int type = 0; type <= 10; ++type) {
            auto file = std::make_unique<VehicleFile>();
            file->SetType(type);
            file->SetModelName("ground.pob");
            file->SetTreadsFile("treads.chr");
            file->SetBodyMass(3000.0f);
            mVehicles.Add(file.get(), ("type" + std::to_string(type) + ".vcl").c_str());
            mFiles.push_back(std::move(file));
        }
    }
    ~GroundVehicleData() override { IVokDataMgr::Set(mPrevious); }
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    const IVokDataTable* GetTable(VokTable table) const override {
        return table == VokTable::Vehicles ? &mVehicles : nullptr;
    }

    std::vector<std::unique_ptr<VehicleFile>> mFiles;
    tavrin::test::FakeDataTable<VehicleFile> mVehicles;

private:
    IVokDataMgr* mPrevious;
};

class TestGroundVehicle : public SimGroundVehicle {
public:
    struct Part {
        std::string name;
        KQVector3 at;
        KQBoundbox box;
    };
    // The model: wheels (nodes and anchor helpers), gas tanks and engines under the body,
    // helpers on the root; tread bones (index, position) for the animator.
    std::vector<Part> mWheels;
    std::vector<Part> mBodyParts;
    std::vector<std::pair<std::string, KQVector3>> mHelpers;
    std::vector<std::pair<std::uint16_t, KQVector3>> mTreadBones;
    bool mBodyNode = true;

    // Four wheels of radius 0.4 at x ±1.5, y ±1 (left +y), centres 0.4 up, anchors 0.9 up.
    void FourWheels() {
        const float xs[2] = {1.5f, -1.5f};
        for (int pair = 0; pair < 2; ++pair) {
            for (int side = 0; side < 2; ++side) {
                const char* kind = side == 0 ? "left" : "right";
                const float y = side == 0 ? 1.0f : -1.0f;
                const std::string n = std::to_string(pair + 1);
                mWheels.push_back({"<" + std::string(kind) + "wheel" + n + ">", KQVector3(xs[pair], y, 0.4f), Wheel()});
                mHelpers.push_back({std::string(kind) + "wheel" + n + "anchor", KQVector3(xs[pair], y, 0.9f)});
            }
        }
    }
    static KQBoundbox Wheel() { return KQBoundbox(KQVector3(-0.4f, -0.15f, -0.4f), KQVector3(0.4f, 0.15f, 0.4f)); }
    static KQBoundbox Small() { return KQBoundbox(KQVector3(-0.2f, -0.2f, -0.2f), KQVector3(0.2f, 0.2f, 0.2f)); }
    void Kill() { GetCurrentState().mTimeOfDeath = 1.0f; }

protected:
    KQNode* LoadModel(const KQString&) override {
        auto* model = new tavrin::test::FakeRenderModel("vehicle");
        for (const auto& helper : mHelpers) model->AddPoint(helper.first.c_str(), helper.second);
        auto* root = new GunModelNode(model, "ground.pob");
        if (mBodyNode) {
            auto* bodyModel = new tavrin::test::FakeRenderModel("body");
            bodyModel->box = KQBoundbox(KQVector3(-2.0f, -1.0f, 0.5f), KQVector3(2.0f, 1.0f, 1.8f));
            auto* body = new GunModelNode(bodyModel, "body");
            body->SetName(KQString("<body>"));
            for (const Part& part : mBodyParts) body->AddChild(Node(part));
            root->AddChild(body);
        }
        for (const Part& wheel : mWheels) root->AddChild(Node(wheel));
        for (const std::string& name : mNodes) {
            auto* node = new KQNode();
            node->SetName(KQString(name.c_str()));
            root->AddChild(node);
        }
        return root;
    }
    IMotionManager* CreateTreadsMotionManager() override {
        auto* treads = new TreadsMotion();
        for (const auto& bone : mTreadBones) treads->bones[bone.first].position = bone.second;
        return treads;
    }
    MotionBank* GetTreadsMotionBank() const override { return nullptr; }

public:
    std::vector<std::string> mNodes;

private:
    static KQNode* Node(const Part& part) {
        auto* model = new tavrin::test::FakeRenderModel(part.name);
        model->box = part.box;
        auto* node = new GunModelNode(model, part.name.c_str());
        node->SetName(KQString(part.name.c_str()));
        node->GetLocalTransform().SetTranslation(part.at);
        return node;
    }
};

class GroundVehicleTest : public sim_test::GameObjectTest {
protected:
    static constexpr std::uint32_t kVehicleID = 90;

    void SetUp() override {
        GameObjectTest::SetUp();
        previousScene_ = SimScene::Install(&scene_);
        scene_.AddRoom(new KQSimRoom(0, KQString("outdoors"), nullptr));
        scene_.GetPhysics()->InitializeHavokWorld(
            nullptr, 0, KQBoundbox(KQVector3(-500, -500, -50), KQVector3(500, 500, 50)), nullptr);
        auto* groundShape = new plat::phys::BoxShape(400.0f, 400.0f, 0.5f);
        plat::phys::BodyDesc desc;
        desc.shape = groundShape;
        desc.position[2] = -0.5f;
        desc.friction = 1.0f;
        ground_ = std::make_unique<plat::phys::RigidBody>(desc);
        groundShape->RemoveReference();
        scene_.GetPhysics()->AddRigidBody(ground_.get());
    }
    void TearDown() override {
        scene_.GetPhysics()->RemoveRigidBody(ground_.get());
        SimScene::Install(previousScene_);
        GameObjectTest::TearDown();
    }
    // The vehicle of that type at the place, facing along x, owned here.
    void Place(TestGroundVehicle& vehicle, int type, const KQVector3& at = KQVector3(0.0f, 0.0f, 0.0f)) {
        Place(vehicle, ("type" + std::to_string(type) + ".vcl").c_str(), at);
    }
    // The same by the file name the init message gives.
    void Place(TestGroundVehicle& vehicle, const char* file, const KQVector3& at = KQVector3(0.0f, 0.0f, 0.0f)) {
        vehicle.SetGameObjectID(kVehicleID);
        vehicle.SetOwner(0);
        bus_test::MessageRef init(kMsgID_InitSimVehicle);
        init->AddPayload("Ground 1");
        init->AddPayload(file);
        init->AddPayload(at);
        init->AddPayload(0u);
        init->AddPayload(1u);
        init->AddPayload(1u);
        init->AddPayload(0.0f);
        vehicle.Initialize(init.get());
    }
    // Physics steps of 16 ms, the vehicle's frame after each.
    void Run(TestGroundVehicle& vehicle, int steps) {
        for (int i = 0; i < steps; ++i) {
            scene_.GetHavokWorld()->Step(0.016f);
            vehicle.UpdateTurrets();
        }
    }

    GroundVehicleData data_;
    GroundScene scene_;
    std::unique_ptr<plat::phys::RigidBody> ground_;

private:
    SimScene* previousScene_ = nullptr;
};

}  // namespace objects_test
