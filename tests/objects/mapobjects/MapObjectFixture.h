// The world of the map objects' tests: the simulation's test world (a game of three systems,
// system 0 the master), a data manager with one gun (index 0, kill energy 1500 at every
// range), an effects slot and a script manager that count what they are asked, and map
// objects made from a placed actor whose model node carries the test's property text, and
// soldiers of the game known to the object manager.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <vector>

#include "human/soldier/SimHuman.h"
#include "objects/mapobjects/SimDynamic.h"
#include "render/model/FakeModelOf.h"
#include "scene/node/KQNode.h"
#include "scene/portal/Actor.h"
#include "sim/IVokScriptMgr.h"
#include "sim/effects/IVokEffectsMgr.h"
#include "sim/payloads/SimHumanInitData.h"
#include "simulation/CombatFixture.h"
#include "objects/guns/GunFixture.h"

namespace objects_test {

// A model node over a fake model of the test's box, with the property text given.
class PropertyNode : public KQNode {
public:
    PropertyNode(const char* text, const KQBoundbox& box) : mModel(new tavrin::test::FakeRenderModel("prop")) {
        SetType(kObjectType_ModelNode);
        SetName(KQString("prop_root"));
        mFileName = text;
        mModel->box = box;
    }
    ~PropertyNode() override { delete mModel; }
    IKQModel* GetModel() const override { return mModel; }
    IKQModel* GetModelInterface() const override { return mModel; }
    tavrin::test::FakeRenderModel& Model() { return *mModel; }

private:
    tavrin::test::FakeRenderModel* mModel;
};

class CountingEffects : public IVokEffectsMgr {
public:
    void AssignEffectNodeIds(KQNode*) override { ++registered; }
    void TagEffectNodes(KQNode*) override { ++activated; }
    void UntagEffectNodes(KQNode*) override { ++deactivated; }
    void ReleaseNodeEffects(KQNode*) override { ++cleared; }
    void AddBullethole(KQVector3 point, KQVector3, std::uint16_t, KQNode*, std::uint8_t) override {
        holes.push_back(point);
    }
    int registered = 0, activated = 0, deactivated = 0, cleared = 0;
    std::vector<KQVector3> holes;
};

class CountingScripts : public IVokScriptMgr {
public:
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    void FireMapObjectDestroyed(std::uint32_t id) override { destroyed.push_back(id); }
    std::vector<std::uint32_t> destroyed;
};

class MapObjectTest : public GunTest {
protected:
    static constexpr std::uint32_t kObjectID = 90;

    void SetUp() override {
        GunTest::SetUp();
        sceneRoom_.SetName(KQString("3rd floor"));
        scene_.EnterRoomName(KQString("3rd floor"), room_);
        previousEffects_ = IVokEffectsMgr::Set(&effects_);
        previousScripts_ = IVokScriptMgr::Set(&scripts_);
        sent_.Listen({kMsgID_ControllerDamaged, kMsgID_SpawnDebrisProjectile, kMsgID_GameObjectRemoveFromScene,
                      kMsgID_DeleteGameObject, kMsgID_TriggerLightning});
    }
    void TearDown() override {
        for (const auto& soldier : soldiers_) objects_.mObjects.erase(soldier->GetGameObjectID());
        objects_made_.clear();
        soldiers_.clear();
        actors_.clear();
        IVokScriptMgr::Set(previousScripts_);
        IVokEffectsMgr::Set(previousEffects_);
        GunTest::TearDown();
    }

    // A map object of class T over a 1 m box standing at the position, initialised from
    // the map's init message, owned by system 0; the fixture keeps it.
    template <typename T = SimDynamic>
    T& Make(const char* text, const KQVector3& at = KQVector3(2.0f, 0.0f, 0.0f), bool belongsToMap = true,
            std::uint32_t id = kObjectID) {
        return MakeOn<T>(new PropertyNode(text, KQBoundbox(KQVector3(-0.5f, -0.5f, 0.0f), KQVector3(0.5f, 0.5f, 1.0f))),
                         at, belongsToMap, id);
    }
    // The same over a node tree of the test's own (the actor takes it over).
    template <typename T = SimDynamic>
    T& MakeOn(KQNode* node, const KQVector3& at = KQVector3(2.0f, 0.0f, 0.0f), bool belongsToMap = true,
              std::uint32_t id = kObjectID) {
        node->GetLocalTransform().SetTranslation(at);
        node->Update();
        auto actor = std::make_unique<Actor>(1);
        actor->SetName(KQString("prop"));
        actor->SetNode(node);
        actor->SetRoom(&sceneRoom_);
        auto object = std::make_unique<T>();
        object->SetGameObjectID(id);
        object->SetOwner(0);
        bus_test::MessageRef init(kMsgID_InitSimMapObject);
        init->AddPayload(static_cast<void*>(static_cast<IActor*>(actor.get())));
        init->AddPayload(static_cast<void*>(node));
        init->AddPayload(static_cast<void*>(nullptr));
        init->AddPayload(belongsToMap);
        object->Initialize(init.get());
        object->RegisterMessageHandlers();
        objects_.mObjects[id] = object.get();
        T& made = *object;
        objects_made_.push_back(std::move(object));
        actors_.push_back(std::move(actor));
        return made;
    }

    // A soldier of the game standing at the point, known to the object manager.
    SimHuman& Soldier(std::uint32_t id, const KQVector3& at) {
        auto* soldier = new SimHuman();
        soldier->SetGameObjectID(id);
        soldier->SetOwner(0);
        SimHumanInitData init;
        init.SetStartPosition(at);
        soldier->Initialize(&init);
        soldiers_.emplace_back(soldier, [](SimHuman* s) { s->Release(); });
        objects_.mObjects[id] = soldier;
        Walk(*soldier, at);
        return *soldier;
    }
    static void Walk(SimHuman& soldier, const KQVector3& to) {
        soldier.SetCurrentLocation(to);
        soldier.SetPosition(to);
    }

    // A shot of the fixture's gun at the object from range 5.
    static GunshotHit Shot(const KQVector3& point = KQVector3(1.5f, 0.0f, 0.5f)) {
        GunshotHit hit;
        hit.mItemDataID = 0;
        hit.mRange = 5.0f;
        hit.mPoint = point;
        hit.mNormal = KQVector3(-1.0f, 0.0f, 0.0f);
        hit.mDirection = KQVector3(1.0f, 0.0f, 0.0f);
        return hit;
    }

    // The last 844's flags byte.
    std::uint8_t LastFlags() const {
        const KQGameMessage* msg = sent_.Last(kMsgID_ControllerDamaged);
        return msg ? msg->GetPayloadUChar(2) : 0xFF;
    }

    // Hands the last 844 to the object as every system's simulation does.
    void Deliver(SimDynamic& object) const {
        const KQGameMessage* msg = sent_.Last(kMsgID_ControllerDamaged);
        ASSERT_NE(msg, nullptr);
        object.ApplyControllerDamage(msg->GetPayloadUInt(1), msg->GetPayloadUChar(2), msg->GetPayloadFloat3(3),
                                     msg->GetPayloadFloat3(4), msg->GetPayloadFloat3(5));
    }

    CountingEffects effects_;
    CountingScripts scripts_;
    std::vector<std::unique_ptr<SimDynamic>> objects_made_;
    std::vector<std::unique_ptr<Actor>> actors_;
    std::vector<std::unique_ptr<SimHuman, void (*)(SimHuman*)>> soldiers_;

private:
    IVokEffectsMgr* previousEffects_ = nullptr;
    IVokScriptMgr* previousScripts_ = nullptr;
};

}  // namespace objects_test
