/*
 * Turns a wrecked vehicle's model into loose physics bodies, one for each usable part of its
 * breaking nodes, and moves the parts with them. The parts' loaded transforms must be recorded
 * first; bodies are then built and launched, and a frame update copies their poses to the parts
 * and drops pieces by age or when the viewer has looked away. Recording, building and breaking
 * pair parts with transforms by a running index, so all three must walk the model in the same
 * order. The bodies are owned here and leave the physics world before they are deleted.
 */
#include "objects/vehicles/VehicleDestructionPieces.h"

#include <algorithm>
#include <cmath>

#include "core/containers/KQArray.h"
#include "core/debug/KQAssert.h"
#include "core/math/KQMatrix33.h"
#include "core/math/KQQuat.h"
#include "core/math/KQRandom.h"
#include "objects/projectile/ProjectileCollisionListener.h"
#include "platform/physics/PhysBody.h"
#include "platform/physics/PhysShapes.h"
#include "render/IKQNode.h"
#include "world/physics/ISimBodyOwner.h"
#include "world/physics/RigidBodyCollisionFilter.h"
#include "world/physics/SimActions.h"
#include "world/physics/SimScenePhysics.h"
#include "world/scene/SimScene.h"

namespace {

// The direction of v, or zero for a vector too short to have one.
KQVector3 DirectionOf(const KQVector3& v) {
    const float squared = v.LengthSquared();
    return squared > 1e-12f ? v * (1.0f / std::sqrt(squared)) : KQVector3(0.0f, 0.0f, 0.0f);
}

void ToFloats(const KQVector3& v, float out[3]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

KQVector3 BodyPosition(const plat::phys::RigidBody& body) {
    float p[3];
    body.GetPosition(p);
    return KQVector3(p[0], p[1], p[2]);
}

// The model nodes under root that break (they have part groups) and those that do not.
void CollectModelNodes(IKQNode& root, KQArray<IKQNode*>& nodes) {
    KQArray<IKQModel*> models(4);
    root.CollectModelNodes(models, nodes);
}

bool Breaks(const IKQNode& node) { return node.GetNumberOfPartGroups() > 0; }

// The part's transform as loaded, carried by its node's place in the world.
KQTransform InWorld(const KQTransform& initial, const IKQNode& node) {
    KQTransform placed = initial;
    placed.Combine(node.GetWorldTransform());
    return placed;
}

}  // namespace

VehicleDestructionPieces::~VehicleDestructionPieces() {
    // The scene may already be gone; Release then gets null and skips the calls into the physics.
    const SimScene* scene = SimScene::Get();
    Release(scene ? scene->GetPhysics() : nullptr);
}

void VehicleDestructionPieces::RecordInitialTransforms(IKQNode& root) {
    KQASSERT(mInitialTransforms.empty() && "mDestructionNodeInitialTransforms.Size() == 0");
    // A second recording would append to the first and upset the pairing by index, so it is
    // refused.
    if (!mInitialTransforms.empty()) return;
    KQArray<IKQNode*> nodes(4);
    CollectModelNodes(root, nodes);
    for (IKQNode* node : nodes) {
        if (!Breaks(*node)) continue;
        const std::uint16_t parts = node->GetPartGroupSize(0);
        for (std::uint16_t i = 0; i < parts; ++i) {
            // A missing part leaves no entry. Build and BreakModel likewise skip it without
            // advancing k, so parts A, none, B use entries 0 and 1.
            if (IKQDestructNode* part = node->GetPart(0, i)) mInitialTransforms.push_back(part->GetLocalTransformConst());
        }
    }
}

void VehicleDestructionPieces::Build(IKQNode& root, ISimBodyOwner* owner, SimScenePhysics* physics) {
    Release(physics);
    KQArray<IKQNode*> nodes(4);
    CollectModelNodes(root, nodes);
    std::size_t k = 0;
    for (IKQNode* node : nodes) {
        if (!Breaks(*node)) continue;
        const bool rotor = node->GetName().Contains(KQString("blade_top"));
        const std::uint16_t parts = node->GetPartGroupSize(0);
        for (std::uint16_t i = 0; i < parts; ++i) {
            IKQDestructNode* part = node->GetPart(0, i);
            // A model whose parts changed since they were recorded has no place for the rest.
            if (!part || k >= mInitialTransforms.size()) continue;
            Piece piece;
            piece.mPart = part;
            piece.mRotor = rotor;
            if (const IKQModel* model = part->GetModelInterface()) model->GetBoundingBox(piece.mBox);
            const KQVector3 extent = piece.mBox.GetMax() - piece.mBox.GetMin();
            const float w = extent.x, d = extent.y, h = extent.z;

            // From here on the part's local transform holds a place in the world; Update writes
            // the body's pose into it in the same way.
            part->SetLocalTransform(InWorld(mInitialTransforms[k++], *node));
            part->SetStateFlag(false);
            part->UpdateAndPropagate();

            auto* shape = new plat::phys::BoxShape(w * 0.5f * kShapeShare, d * 0.5f * kShapeShare,
                                                   h * 0.5f * kShapeShare);
            const KQTransform& placed = part->GetWorldTransform();
            KQQuat rotation;
            rotation.FromMatrix(placed.GetRotation());
            plat::phys::BodyDesc desc;
            desc.shape = shape;
            desc.motion = plat::phys::kMotion_BoxInertia;
            // Mass is the sum of the extents, not the volume: a piece of 2 by 1 by 0.5 weighs 3.5.
            // The size of the impulse in LaunchPieces ignores the mass, so it speeds up a light
            // piece more than a heavy one.
            desc.mass = w + d + h;
            ToFloats(placed.GetPosition(), desc.position);
            desc.rotation[0] = rotation.x;
            desc.rotation[1] = rotation.y;
            desc.rotation[2] = rotation.z;
            desc.rotation[3] = rotation.w;
            // The first piece large along every axis carries the collision listener and is
            // damped harder.
            const bool largest = !mCollisionListener && w > kLargestPieceExtent && d > kLargestPieceExtent &&
                                 h > kLargestPieceExtent;
            desc.linearDamping = largest ? kLargestPieceDamping : kLinearDamping;
            desc.angularDamping = kAngularDamping;
            desc.friction = kFriction;
            desc.restitution = kRestitution;
            desc.filterWord = RigidBodyCollisionFilter::CalcFilterInfo(RigidBodyCollisionFilter::kFlag_RotorBlade, 0);
            // A thin piece thrown fast would pass through the ground between two steps: it is
            // swept with a sphere as thick as it is.
            desc.sweptRadius = std::min(w, std::min(d, h)) * 0.5f * kShapeShare;
            piece.mBody = new plat::phys::RigidBody(desc);
            KQASSERT(piece.mBody && "hkBody");
            // The body holds its own reference to the shape, so ours may go only once the body
            // exists.
            shape->RemoveReference();
            piece.mBody->SetOwner(owner);
            if (largest) {
                mLargestPiece = piece.mBody;
                // The listener is reached through mCollisionListener, whose address it is given
                // here. The test for largest reads that pointer, so that later pieces are not
                // given a listener as well.
                new ProjectileCollisionListener(piece.mBody, true, &mCollisionListener);
            }
            mPieces.push_back(piece);
        }
    }
}

void VehicleDestructionPieces::BreakModel(IKQNode& root) {
    KQArray<IKQNode*> nodes(4);
    CollectModelNodes(root, nodes);
    std::size_t k = 0;
    for (IKQNode* node : nodes) {
        if (!Breaks(*node)) {
            node->SetStateFlag(true);
            continue;
        }
        node->SetPartGroupState(1, 1);
        const std::uint16_t parts = node->GetPartGroupSize(0);
        for (std::uint16_t i = 0; i < parts; ++i) {
            IKQDestructNode* part = node->GetPart(0, i);
            if (!part || k >= mInitialTransforms.size()) continue;
            part->SetLocalTransform(InWorld(mInitialTransforms[k++], *node));
            part->UpdateAndPropagate();
        }
    }
}

void VehicleDestructionPieces::LaunchPieces(const Launch& launch, SimScenePhysics* physics) {
    const float push = launch.mHelicopter ? kHelicopterPush : kVehiclePush;
    KQRandom& random = launch.mRandom ? *launch.mRandom : gRandom;
    for (Piece& piece : mPieces) {
        if (!piece.mBody) continue;
        const KQVector3 position = piece.mPart->GetWorldTransform().GetPosition();
        // The push has the same size at any distance from the explosion; a piece right at its
        // centre has no direction and gets none.
        KQVector3 direction = DirectionOf(position - launch.mExplosionCenter) * push;
        const float xExtent = piece.mBox.GetMax().x - piece.mBox.GetMin().x;
        const bool small = xExtent < kSmallExtent;
        const bool large = xExtent > kLargeExtent;
        // The draw comes last in the condition, so a random number is used up here only for a
        // small piece when there is an attacker. One draw in six throws the piece at him.
        if (launch.mHasAttacker && small && random.IntRange(1, 6) == kThrowAtAttackerDraw) {
            // The attacker's facing turned so that x goes to -y: a little to his right.
            const KQVector3& f = launch.mAttackerFacing;
            const KQVector3 turned(f.y, -f.x, f.z);
            direction = DirectionOf(DirectionOf(launch.mAttackerPosition - position) + turned * kAttackerFacingShare) *
                        kThrowAtAttackerPush;
        }
        float v[3];
        ToFloats(launch.mVelocity, v);
        // The velocity has to be set before the impulse, which adds to it; the other way round it
        // would wipe the push out.
        piece.mBody->SetLinearVelocity(v);
        float p[3];
        ToFloats(position, p);
        piece.mBody->SetPosition(p);
        float impulse[3];
        ToFloats(direction, impulse);
        piece.mBody->ApplyLinearImpulse(impulse);
        if (large) {
            // Facing (1, 0, 0) gives (0, -1, 0), the vehicle's right, and the random draw may turn
            // it to the left. The velocity set below replaces what the impulse gave, so a large
            // piece leaves with the vehicle's velocity plus the sideways and upward speeds.
            KQVector3 sideways = launch.mFacing.Cross(KQVector3(0.0f, 0.0f, 1.0f)) * kSidewaysSpeed;
            if (random.Bool()) sideways = sideways * -1.0f;
            ToFloats(launch.mVelocity + sideways + KQVector3(0.0f, 0.0f, kUpSpeed), v);
            piece.mBody->SetLinearVelocity(v);
        }
        if (piece.mRotor) {
            const float spin[3] = {0.0f, 0.0f, kRotorSpin};
            piece.mBody->SetAngularVelocity(spin);
        }
        // The body is added after its speeds are set, so it enters the world already moving.
        if (physics) physics->AddRigidBody(piece.mBody);
        // The action is made once per piece from the velocity read back here, so it must stay
        // below the steps that change that velocity.
        if (large && !piece.mSanityAction) {
            float velocity[3];
            piece.mBody->GetLinearVelocity(velocity);
            const float point[4] = {velocity[0], velocity[1], velocity[2], 0.0f};
            piece.mSanityAction = new DestructionPieceSanityAction(piece.mBody, point, kSanityValue);
            if (physics) physics->AddAction(piece.mSanityAction);
        }
    }
}

void VehicleDestructionPieces::Update(const Viewer* viewer, float sinceBreak, float frameTime,
                                      SimScenePhysics* physics) {
    const bool longAgo = sinceBreak > kRemoveAllAfter;
    // The loop head takes no step: RemovePiece moves the next piece into place k, and stepping
    // then would skip it.
    for (std::uint32_t k = 0; k < mPieces.size();) {
        Piece& piece = mPieces[k];
        if (piece.mBody && piece.mPart) {
            float q[4];
            piece.mBody->GetRotation(q);
            // Starting from the part's present transform keeps whatever it holds besides place and
            // rotation.
            KQTransform placed = piece.mPart->GetLocalTransformConst();
            placed.SetTranslation(BodyPosition(*piece.mBody));
            placed.SetRotation(KQMatrix33(KQQuat(q[0], q[1], q[2], q[3])));
            piece.mPart->SetLocalTransform(placed);
            piece.mPart->UpdateAndPropagate();
        }
        if (viewer && piece.mPart) {
            const KQVector3 toPiece = piece.mPart->GetWorldTransform().GetPosition() - viewer->mPosition;
            // A negative dot product means the piece is behind the viewer: looking along (1, 0,
            // 0), a piece at offset (-3, 1, 0) gives -3. One frame in front sets the time back to
            // zero; without a viewer it stands still.
            if (toPiece.Dot(viewer->mLookDirection) < 0.0f) {
                piece.mLookingAwayTime += frameTime;
            } else {
                piece.mLookingAwayTime = 0.0f;
            }
        }
        const bool small = piece.mBox.GetMax().x - piece.mBox.GetMin().x < kSmallRemovalExtent;
        const bool lookedAway = piece.mLookingAwayTime > kLookAwayTime &&
                                sinceBreak > (small ? kSmallRemoveAfter : kOtherRemoveAfter);
        if (longAgo || lookedAway) {
            RemovePiece(k, physics);
        } else {
            ++k;
        }
    }
}

void VehicleDestructionPieces::TakeOutOfWorld(Piece& piece, SimScenePhysics* physics) {
    // The action goes first because it was made for the body. Clearing the pointer and asking
    // IsInWorld let this run twice on a piece, as when RemoveFromWorld is followed by Release.
    if (piece.mSanityAction) {
        if (physics) physics->RemoveAction(piece.mSanityAction);
        delete piece.mSanityAction;
        piece.mSanityAction = nullptr;
    }
    if (piece.mBody && piece.mBody->IsInWorld() && physics) physics->RemoveRigidBody(piece.mBody);
}

void VehicleDestructionPieces::RemovePiece(std::uint32_t index, SimScenePhysics* physics) {
    Piece& piece = mPieces[index];
    TakeOutOfWorld(piece, physics);
    // Its listener goes with the body.
    if (piece.mBody == mLargestPiece) mLargestPiece = nullptr;
    delete piece.mBody;
    if (piece.mPart) piece.mPart->SetStateFlag(true);
    // This shifts the later pieces down, so a reference into mPieces taken before the call must
    // not be used after it.
    mPieces.erase(mPieces.begin() + index);
}

void VehicleDestructionPieces::RemoveFromWorld(SimScenePhysics* physics) {
    // The pieces and their bodies are kept, so LaunchPieces can put them back into the world;
    // Release is what frees them.
    for (Piece& piece : mPieces) TakeOutOfWorld(piece, physics);
}

void VehicleDestructionPieces::Release(SimScenePhysics* physics) {
    RemoveFromWorld(physics);
    mLargestPiece = nullptr;
    for (Piece& piece : mPieces) delete piece.mBody;
    mPieces.clear();
}

void VehicleDestructionPieces::RestoreIntactLook(IKQNode& root) {
    KQArray<IKQNode*> nodes(4);
    CollectModelNodes(root, nodes);
    for (IKQNode* node : nodes) {
        if (Breaks(*node)) {
            // This undoes the states BreakModel set. Part transforms and pieces stay as they are.
            node->SetPartGroupState(0, 1);
        } else {
            node->SetStateFlag(false);
        }
    }
}
