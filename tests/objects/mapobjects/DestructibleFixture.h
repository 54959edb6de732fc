// The world of the destructible objects' tests: the map objects' world (a game of three
// systems, system 0 the master, a physics world, counting effects and scripts) and a
// destructible object built from a small node tree: sections over box models and their
// pieces, each model a box with or without collision boxes and a collision mesh.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/map/DestructibleObjectFile.h"
#include "frame/system/IKQSystemDirectory.h"
#include "objects/mapobjects/MapObjectFixture.h"
#include "objects/mapobjects/SimDestructible.h"
#include "render/resources/KQPhysicsChunk.h"
#include "scene/model/FakeModel.h"
#include "scene/node/KQDestructNode.h"
#include "scene/node/KQModelNode.h"

namespace objects_test {

// A box model about its origin with the half extents; with boxes its physics data has the
// box as a collision box, with a mesh the box's twelve triangles (surface 7).
class BoxModel : public tavrin::test::FakeModel {
public:
    static constexpr std::int32_t kSurface = 7;

    BoxModel(const char* name, const KQVector3& half, bool boxes, bool mesh)
        : FakeModel(name, KQBoundingSphere(KQVector3(0.0f, 0.0f, 0.0f), half.Length())), mChunk(0) {
        box = KQBoundbox(half * -1.0f, half);
        if (boxes) {
            mChunk.SetNumBoxes(1);
            mChunk.SetBox(0, box);
        }
        if (!mesh) return;
        KQCollisionChunk& chunk = mChunk.GetCollisionChunk();
        for (int i = 0; i < 8; ++i)
            chunk.GetVertexArray().push_back(KQVector3((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y,
                                                       (i & 4) ? half.z : -half.z));
        static constexpr std::uint16_t kFaces[36] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                                     2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
        KQCollisionGroup group;
        group.surfacePropertyId = kSurface;
        group.SetIndexCount(36, true);
        for (std::uint32_t i = 0; i < 36; ++i) group.SetIndex(i, kFaces[i]);
        chunk.GetGroupArray().push_back(group);
    }
    KQPhysicsChunk* GetPhysicsChunk() const override { return &mChunk; }
    void Draw(KQCamera*, KQCamera*, const KQTransform&, const KQMatrix&, std::uint32_t, const KQMatrix*) override {}
    void DrawWithCamera(KQCamera*, const KQTransform&, const KQMatrix&, std::uint32_t, const KQMatrix*) override {}

private:
    mutable KQPhysicsChunk mChunk;
};

// What a test object is made of: per section its model and its pieces (model, offset).
struct PieceLayout {
    std::string name;
    KQVector3 half{0.5f, 0.5f, 0.5f};
    KQVector3 at{0.0f, 0.0f, 0.0f};
    bool mesh = true;
};
struct SectionLayout {
    std::string name = "wall";
    bool boxes = true;
    bool mesh = true;
    std::vector<PieceLayout> pieces;
};

// The entry of the object: its sections' settings and constraints.
inline DestructibleObject Entry(float stabilize = 10.0f) {
    DestructibleObject entry;
    entry.mName = KQString("shed");
    entry.mStabilizeTime = stabilize;
    return entry;
}
inline void AddSection(DestructibleObject& entry, const char* name, float mass, std::int32_t motion) {
    DestructibleSection section;
    section.mName = KQString(name);
    section.mMass = mass;
    section.mMotionType = motion;
    section.mLinearDamping = 0.1f;
    section.mAngularDamping = 0.3f;
    section.mRestitution = 0.25f;
    entry.mSections.Add(section);
}
inline void AddConstraint(DestructibleObject& entry, const char* a, const char* b, float threshold) {
    DestructibleConstraint constraint;
    constraint.mBody1 = KQString(a);
    constraint.mBody2 = KQString(b);
    constraint.mThreshold = threshold;
    entry.mConstraints.Add(constraint);
}

class DestructibleTest : public GunTest {
protected:
    static constexpr std::uint32_t kObjectID = 95;

    void SetUp() override {
        GunTest::SetUp();
        sceneRoom_.SetName(KQString("3rd floor"));
        scene_.EnterRoomName(KQString("3rd floor"), room_);
        previousEffects_ = IVokEffectsMgr::Set(&effects_);
        previousScripts_ = IVokScriptMgr::Set(&scripts_);
        sent_.Listen({kMsgID_DestroySimDestructible});
        SimDestructible::SetBigShot(false, SimDestructible::kDefaultBigShotImpulse);
    }
    void TearDown() override {
        SimDestructible::SetBigShot(false, SimDestructible::kDefaultBigShotImpulse);
        object_.reset();
        actor_.reset();
        models_.clear();
        IVokScriptMgr::Set(previousScripts_);
        IVokEffectsMgr::Set(previousEffects_);
        GunTest::TearDown();
    }

    // The object of the sections at the position, initialised from the map's init message
    // (but not built).
    SimDestructible& Make(const std::vector<SectionLayout>& sections, const KQVector3& at = KQVector3(0, 0, 1)) {
        // One object at a time: the one before goes first, then its actor and nodes.
        object_.reset();
        actor_.reset();
        auto* root = new KQNode();
        root->SetName(KQString("shed"));
        for (const SectionLayout& layout : sections) {
            BoxModel* model = Model(layout.name, KQVector3(2.0f, 0.2f, 1.0f), layout.boxes, layout.mesh);
            KQArray<KQInstanceObject*> children;
            KQModelNode::PartGroups groups;
            auto* section = new KQModelNode(KQString(layout.name.c_str()), KQString(""), KQTransform(), children,
                                            model, groups);
            for (const PieceLayout& piece : layout.pieces) {
                KQTransform place;
                place.SetTranslation(piece.at);
                section->AddDestructPart(0, new KQDestructNode(Model(piece.name, piece.half, false, piece.mesh), place));
            }
            root->AddChild(section);
        }
        root->GetLocalTransform().SetTranslation(at);
        root->Update();
        actor_ = std::make_unique<Actor>(2);
        actor_->SetName(KQString("shed"));
        actor_->SetNode(root);
        actor_->SetRoom(&sceneRoom_);
        object_ = std::make_unique<SimDestructible>();
        object_->SetGameObjectID(kObjectID);
        object_->SetOwner(0);
        bus_test::MessageRef init(kMsgID_InitSimMapObject);
        init->AddPayload(static_cast<void*>(static_cast<IActor*>(actor_.get())));
        init->AddPayload(static_cast<void*>(root));
        init->AddPayload(static_cast<void*>(nullptr));
        init->AddPayload(true);
        object_->Initialize(init.get());
        object_->RegisterMessageHandlers();
        objects_.mObjects[kObjectID] = object_.get();
        return *object_;
    }

    // A message from the master as every system receives it.
    void Deliver(std::uint16_t id, const KQVector3& point, float impulse, KQSystemIDValue sender = 0) {
        bus_test::MessageRef msg(id);
        msg->AddPayload(static_cast<unsigned int>(kObjectID));
        if (id == kMsgID_DestroySimDestructible) msg->AddPayload(point);
        msg->AddPayload(impulse);
        msg->SetSender(sender);
        // The master's own copy reaches it locally.
        if (sender != IKQSystemDirectory::Get()->GetLocalSystemID()) msg->SetIncoming();
        object_->HandleMessage(msg.get());
    }
    void DeliverLastDestroy() {
        const KQGameMessage* msg = sent_.Last(kMsgID_DestroySimDestructible);
        ASSERT_NE(msg, nullptr);
        Deliver(kMsgID_DestroySimDestructible, msg->GetPayloadFloat3(1), msg->GetPayloadFloat(2));
    }

    // A frame of the game: the physics steps, then the object's update.
    void Run(std::uint32_t ms) {
        for (std::uint32_t t = 0; t < ms; t += 16) scene_.GetPhysics()->Step(0.016f);
        Frame(ms);
        object_->Update();
    }

    plat::phys::RigidBody* PieceBody(std::uint32_t section, std::uint32_t piece) const {
        return object_->GetSection(section).mPieces[piece].mBody;
    }
    static KQVector3 Velocity(const plat::phys::RigidBody* body) {
        float v[3];
        body->GetLinearVelocity(v);
        return KQVector3(v[0], v[1], v[2]);
    }

    CountingEffects effects_;
    CountingScripts scripts_;
    std::unique_ptr<SimDestructible> object_;

private:
    BoxModel* Model(const std::string& name, const KQVector3& half, bool boxes, bool mesh) {
        models_.push_back(std::make_unique<BoxModel>(name.c_str(), half, boxes, mesh));
        return models_.back().get();
    }

    std::unique_ptr<Actor> actor_;
    std::vector<std::unique_ptr<BoxModel>> models_;
    IVokEffectsMgr* previousEffects_ = nullptr;
    IVokScriptMgr* previousScripts_ = nullptr;
};

}  // namespace objects_test
