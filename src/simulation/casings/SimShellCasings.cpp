/*
 * Keeps two kinds of physics bodies: reusable spent casings drawn by actors, and undrawn test
 * spheres whose first contact gives a landing point. Create fills both casing arrays once, Next
 * cycles through them, and Update copies body poses to the actors. A fake projectile enters the
 * flying list in its own Create; its listener only raises a flag, which Update later turns into a
 * keyed result for TakeResult. Both classes own their bodies but borrow the physics scene passed
 * in, so Release and Clear need the scene the bodies were added to.
 */
#include "simulation/casings/SimShellCasings.h"

#include <cstdio>

#include "core/math/KQMatrix33.h"
#include "core/math/KQQuat.h"
#include "platform/physics/PhysShapes.h"
#include "scene/model/KQModel.h"
#include "scene/node/KQModelNode.h"
#include "scene/portal/Actor.h"
#include "scene/portal/IPortalRenderer.h"
#include "world/physics/SimScenePhysics.h"

namespace {

// The casing's body: a capsule 5 cm long and 1.5 cm wide, high above the map until used.
plat::phys::RigidBody* MakeCasingBody() {
    const float a[3] = {0.0f, -0.025f, 0.0f};
    const float b[3] = {0.0f, 0.025f, 0.0f};
    auto* capsule = new plat::phys::CapsuleShape(a, b, 0.015f);
    plat::phys::BodyDesc desc;
    desc.shape = capsule;
    desc.motion = plat::phys::kMotion_SphereInertia;
    desc.mass = 0.5f;
    desc.linearDamping = 0.05f;
    desc.angularDamping = 0.5f;
    desc.restitution = 0.7f;
    desc.filterWord = SimShellCasings::kCasingFilterWord;
    desc.position[2] = 50.0f;
    auto* body = new plat::phys::RigidBody(desc);
    // The creating reference is given back only after the body is built, since desc still points
    // at the shape until then.
    capsule->RemoveReference();
    return body;
}

IActor* MakeActor(IPortalRenderer* portal, Room* outdoors, const char* format, std::uint32_t i, float scale,
                  IKQModel* model) {
    // Without a portal renderer there is no actor, and the casing is a body that nothing draws.
    Actor* actor = portal ? portal->CreateActor() : nullptr;
    if (!actor) return nullptr;
    // The longer format needs 19 characters plus at most 10 digits and the terminator, 30 in all,
    // so 32 is enough.
    char name[32];
    std::snprintf(name, sizeof(name), format, i);
    actor->SetName(KQString(name));
    // The casing's place and scale live in its node, which draws the model; the actor owns it.
    auto* node = new KQModelNode();
    if (auto* casingModel = dynamic_cast<KQModel*>(model)) {
        // This reference is the node's: the caller gives its own back after Create, while the
        // nodes go on drawing the model.
        casingModel->IncRefCount();
        node->SetModel(casingModel);
    }
    actor->SetNode(node);
    if (scale != 1.0f) actor->GetTransform().SetScale(scale);
    if (outdoors) actor->SetRoom(outdoors);
    return actor;
}

}  // namespace

SimShellCasings::~SimShellCasings() { Release(nullptr, nullptr); }

void SimShellCasings::Create(SimScenePhysics* physics, IPortalRenderer* portal, Room* outdoors, IKQModel* rifleModel,
                             IKQModel* pistolModel) {
    if (IsCreated()) return;
    for (std::uint32_t i = 0; i < kRifleCasings + kPistolCasings; ++i) {
        // Indices 0 to 14 are rifle casings and 15 to 19 pistol ones, whose names count from 0
        // again. The scale of 0.5 reaches only the actor; both kinds get the same body.
        const bool rifle = i < kRifleCasings;
        Casing casing;
        casing.mBody = MakeCasingBody();
        casing.mActor = rifle ? MakeActor(portal, outdoors, "shell_casing%u", i, 1.0f, rifleModel)
                              : MakeActor(portal, outdoors, "pistol_shell_casing%u", i - kRifleCasings, 0.5f,
                                          pistolModel);
        if (physics) physics->AddRigidBody(casing.mBody);
        (rifle ? mRifle : mPistol).Add(casing);
    }
    mRifleIndex = 0;
    mPistolIndex = 0;
}

void SimShellCasings::Release(SimScenePhysics* physics, IPortalRenderer* portal) {
    for (KQArray<Casing>* casings : {&mRifle, &mPistol}) {
        for (Casing& casing : *casings) {
            // A body must leave the world before it is deleted, and one created without physics
            // was never in it.
            if (casing.mBody && casing.mBody->IsInWorld() && physics) physics->RemoveRigidBody(casing.mBody);
            delete casing.mBody;
            if (casing.mActor && portal) portal->DestroyActor(static_cast<Actor*>(casing.mActor));
        }
        // Emptying the arrays makes IsCreated false, so a later Create builds a new pool and
        // restarts the indices.
        casings->RemoveAll();
    }
}

void SimShellCasings::Update() {
    for (KQArray<Casing>* casings : {&mRifle, &mPistol}) {
        for (Casing& casing : *casings) {
            if (!casing.mActor || !casing.mBody) continue;
            float p[3];
            float q[4];
            casing.mBody->GetPosition(p);
            casing.mBody->GetRotation(q);
            KQTransform& transform = casing.mActor->GetTransform();
            transform.SetTranslation(KQVector3(p[0], p[1], p[2]));
            transform.SetRotation(KQMatrix33(KQQuat(q[0], q[1], q[2], q[3])));
        }
    }
}

SimShellCasings::Casing SimShellCasings::Next(const KQArray<Casing>& casings, std::uint32_t& index,
                                              std::uint32_t count) {
    // The index moves before it is used: five pistol casings come out as 1, 2, 3, 4, 0, then 1
    // again. A casing still lying about is simply reused.
    index = index + 1 >= count ? 0 : index + 1;
    return index < casings.Size() ? casings[index] : Casing();
}

// --- Fake projectiles

SimFakeProjectiles::~SimFakeProjectiles() { Clear(nullptr); }

void SimFakeProjectiles::Create(SimScenePhysics* physics, const KQVector3& start, const KQVector3& velocity,
                                std::uint32_t key) {
    auto* sphere = new plat::phys::SphereShape(kRadius);
    plat::phys::BodyDesc desc;
    desc.shape = sphere;
    desc.motion = plat::phys::kMotion_SphereInertia;
    desc.mass = 1.0f;
    desc.linearDamping = 0.5f;
    desc.angularDamping = 0.5f;
    desc.restitution = 0.1f;
    desc.filterWord = SimShellCasings::kCasingFilterWord;
    desc.position[0] = start.x;
    desc.position[1] = start.y;
    desc.position[2] = start.z;
    Flying flying;
    flying.mBody = new plat::phys::RigidBody(desc);
    sphere->RemoveReference();
    const float v[3] = {velocity.x, velocity.y, velocity.z};
    flying.mBody->SetLinearVelocity(v);
    flying.mListener = new Listener();
    // Velocity and listener are set before the body enters the world, so its first step already
    // moves it and no contact goes unnoticed.
    flying.mBody->AddContactListener(flying.mListener);
    flying.mKey = key;
    if (physics) physics->AddRigidBody(flying.mBody);
    mFlying.Add(flying);
}

void SimFakeProjectiles::Destroy(SimScenePhysics* physics, Flying& flying) {
    if (flying.mBody->IsInWorld() && physics) physics->RemoveRigidBody(flying.mBody);
    // The listener is detached and outlives the body, so the body never holds a pointer to a
    // deleted listener.
    flying.mBody->RemoveContactListener(flying.mListener);
    delete flying.mBody;
    delete flying.mListener;
}

void SimFakeProjectiles::Update(SimScenePhysics* physics) {
    for (std::uint32_t i = 0; i < mFlying.Size();) {
        Flying& flying = mFlying[i];
        if (!flying.mListener->mHit) {
            ++i;
            continue;
        }
        // With 49 results waiting, the first is dropped and the new one makes 49 again.
        if (mResults.Size() >= kMaxResults) mResults.RemoveAt(0);
        float p[3];
        // The landing point is where the body is now, not the contact point itself, and must be
        // read before Destroy deletes the body.
        flying.mBody->GetPosition(p);
        mResults.Add(Result{flying.mKey, KQVector3(p[0], p[1], p[2])});
        Destroy(physics, flying);
        mFlying.RemoveAt(i);
        // The entry that moved into this place is looked at in the next frame.
        ++i;
    }
}

bool SimFakeProjectiles::TakeResult(std::uint32_t key, KQVector3& position) {
    bool found = false;
    for (std::uint32_t i = 0; i < mResults.Size();) {
        if (mResults[i].mKey != key) {
            ++i;
            continue;
        }
        // For keys 7, 3, 7 a call with 7 returns the first position, removes both and leaves 3.
        // Without a match, position is left untouched.
        if (!found) position = mResults[i].mPosition;
        found = true;
        mResults.RemoveAt(i);
    }
    return found;
}

void SimFakeProjectiles::Clear(SimScenePhysics* physics) {
    for (Flying& flying : mFlying) Destroy(physics, flying);
    mFlying.RemoveAll();
    mResults.RemoveAll();
}

KQVector3 SimFakeProjectiles::GetFlyingPosition(std::uint32_t index) const {
    float p[3] = {0.0f, 0.0f, 0.0f};
    // An index out of range gives the origin.
    if (index < mFlying.Size() && mFlying[index].mBody) mFlying[index].mBody->GetPosition(p);
    return KQVector3(p[0], p[1], p[2]);
}
