// VehicleDestructionPieces: the breakable parts of a vehicle's model as rigid bodies: made when
// the vehicle is placed, thrown apart when it blows up, carried with their bodies, and taken
// away once the local player has looked away from them long enough. One record holds all of
// a piece, so that taking one away takes all of its data with it.
#pragma once

#include <cstdint>
#include <vector>

#include "core/math/KQBoundbox.h"
#include "core/math/KQTransform.h"
#include "core/math/KQVector.h"

class DestructionPieceSanityAction;
class IKQDestructNode;
class IKQNode;
class KQRandom;
class ISimBodyOwner;
class ProjectileCollisionListener;
class SimScenePhysics;

namespace plat::phys {
class RigidBody;
}

class VehicleDestructionPieces {
public:
    // A piece's box shape is this share of its part's box.
    static constexpr float kShapeShare = 0.9f;
    static constexpr float kLinearDamping = 0.7f;
    static constexpr float kAngularDamping = 0.8f;
    static constexpr float kFriction = 0.5f;
    static constexpr float kRestitution = 0.05f;
    // The first piece above this along every axis carries the collision listener and a
    // heavier damping.
    static constexpr float kLargestPieceExtent = 1.0f;
    static constexpr float kLargestPieceDamping = 0.9f;
    // The push away from the explosion, by the kind of vehicle.
    static constexpr float kHelicopterPush = 2.0f;
    static constexpr float kVehiclePush = 30.0f;
    // Pieces narrower than this along x may fly at the attacker; wider than kLargeExtent they
    // go sideways and up.
    static constexpr float kSmallExtent = 0.5f;
    static constexpr float kLargeExtent = 1.0f;
    static constexpr std::int32_t kThrowAtAttackerDraw = 2;  // of a draw from 1 to 6
    static constexpr float kAttackerFacingShare = 0.2f;
    static constexpr float kThrowAtAttackerPush = 50.0f;
    static constexpr float kSidewaysSpeed = 3.0f;
    static constexpr float kUpSpeed = 3.0f;
    static constexpr float kRotorSpin = 30.0f;
    static constexpr float kSanityValue = 0.1f;
    // Removal: every piece goes 45 s after the break; before that a piece goes once it has
    // been looked away from for over 5 s, a small one (narrower than 2 m along x) after 10 s,
    // the others after 20 s.
    static constexpr float kRemoveAllAfter = 45.0f;
    static constexpr float kLookAwayTime = 5.0f;
    static constexpr float kSmallRemovalExtent = 2.0f;
    static constexpr float kSmallRemoveAfter = 10.0f;
    static constexpr float kOtherRemoveAfter = 20.0f;

    struct Piece {
        IKQDestructNode* mPart = nullptr;  // owned by its model node
        KQBoundbox mBox;                   // the part's model box
        plat::phys::RigidBody* mBody = nullptr;
        DestructionPieceSanityAction* mSanityAction = nullptr;  // large launched pieces only
        float mLookingAwayTime = 0.0f;
        bool mRotor = false;  // its node's name holds "blade_top"
    };

    // What the launch takes from the vehicle. The attacker is given only when a local player
    // controls him.
    struct Launch {
        KQVector3 mExplosionCenter{-1.0f, 0.0f, 0.0f};
        bool mHelicopter = false;
        KQVector3 mVelocity{0.0f, 0.0f, 0.0f};
        KQVector3 mFacing{1.0f, 0.0f, 0.0f};
        bool mHasAttacker = false;
        KQVector3 mAttackerPosition{0.0f, 0.0f, 0.0f};
        KQVector3 mAttackerFacing{1.0f, 0.0f, 0.0f};
        // The vehicle's debris stream; the shared one when none is given.
        KQRandom* mRandom = nullptr;
    };

    // The local player's soldier, who looks at the pieces.
    struct Viewer {
        KQVector3 mPosition{0.0f, 0.0f, 0.0f};
        KQVector3 mLookDirection{1.0f, 0.0f, 0.0f};
    };

    VehicleDestructionPieces() = default;
    ~VehicleDestructionPieces();
    VehicleDestructionPieces(const VehicleDestructionPieces&) = delete;
    VehicleDestructionPieces& operator=(const VehicleDestructionPieces&) = delete;

    // The local transforms of the parts of part group 0 of every model node under root, as
    // loaded; recorded once (a second time asserts and changes nothing).
    void RecordInitialTransforms(IKQNode& root);
    bool HasInitialTransforms() const { return !mInitialTransforms.empty(); }
    // A body for every part of part group 0, out of the world, the part placed where the
    // model puts it and shown. Pieces made before are released first.
    void Build(IKQNode& root, ISimBodyOwner* owner, SimScenePhysics* physics);
    // The first frame of the destruction: each breakable node shows its part group 1 with its
    // parts of group 0 put back in place; every other model node is hidden.
    void BreakModel(IKQNode& root);
    // Every piece into the world, pushed as the launch says.
    void LaunchPieces(const Launch& launch, SimScenePhysics* physics);
    // A frame of the flying pieces: each part follows its body; the looking-away times grow
    // while the viewer looks away (without a viewer they stay as they are); pieces are taken
    // away as the removal rule says. sinceBreak: seconds since the model broke.
    void Update(const Viewer* viewer, float sinceBreak, float frameTime, SimScenePhysics* physics);
    // Every body and sanity action out of the world; the bodies stay with their pieces.
    void RemoveFromWorld(SimScenePhysics* physics);
    // Out of the world and freed: no pieces remain.
    void Release(SimScenePhysics* physics);
    // The intact look: breakable nodes show part group 0, the other model nodes are shown.
    static void RestoreIntactLook(IKQNode& root);

    std::uint32_t GetNumPieces() const { return static_cast<std::uint32_t>(mPieces.size()); }
    const Piece& GetPiece(std::uint32_t index) const { return mPieces[index]; }
    plat::phys::RigidBody* GetLargestPiece() const { return mLargestPiece; }
    bool HasCollisionListener() const { return mCollisionListener != nullptr; }

private:
    void RemovePiece(std::uint32_t index, SimScenePhysics* physics);
    void TakeOutOfWorld(Piece& piece, SimScenePhysics* physics);

    std::vector<KQTransform> mInitialTransforms;
    std::vector<Piece> mPieces;
    ProjectileCollisionListener* mCollisionListener = nullptr;
    plat::phys::RigidBody* mLargestPiece = nullptr;
};
