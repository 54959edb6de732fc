// SimDestructible: a map object that shots and blasts break apart (a wall, a fence, a shed).
// Each model-node child of its node is a section: one fixed body while intact; broken, its
// model draws its part group 0 and each part (piece) is a body of its own, tied to the others
// by springs that may snap, pushed away from the impact. The master decides a break; every
// system breaks its copy from the one destroy message (454).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/math/KQTransform.h"
#include "core/math/KQVector.h"
#include "objects/mapobjects/SimDestructibleState.h"
#include "simulation/controller/VokSimController.h"

class IKQDestructNode;
class IKQModel;
class IKQNode;
class DynamicObjectShape;
class KQGameMessage;
struct DestructibleObject;
struct DestructibleSection;
struct SimPhysicsData;
namespace plat::phys {
class BreakableConstraint;
class Constraint;
class RigidBody;
class World;
}  // namespace plat::phys

inline constexpr std::uint16_t kClassID_SimDestructible = 195;

class SimDestructible : public VokSimController {
public:
    static constexpr float kBroadcastInterval = 100000.0f;
    static constexpr float kDefaultImpulse = 1000.0f;
    static constexpr float kDefaultBigShotImpulse = 1500.0f;
    static constexpr float kImpulseRadius = 3.0f;
    static constexpr float kDefaultStabilizeTime = 10.0f;
    static constexpr std::uint16_t kNoPiece = 0xFFFF;
    // Construction values of the bodies.
    static constexpr float kSectionMass = 100.0f;
    static constexpr float kFriction = 0.8f;
    static constexpr std::uint32_t kFilterWord = 0x100;
    static constexpr float kDefaultDamping = 0.2f;
    static constexpr float kDefaultRestitution = 0.05f;
    static constexpr float kLeastMass = 0.1f;
    static constexpr float kPieceMeshRadius = 0.02f;
    static constexpr std::uint32_t kAxisColour = 0xFF00FF00;
    static constexpr float kAxisLength = 2.0f;

    // One part of part group 0 of a section's model: its node, its body (none when its
    // model has no physics mesh), its shape and where it rests as built, in world space.
    struct Piece {
        IKQDestructNode* mNode = nullptr;
        plat::phys::RigidBody* mBody = nullptr;
        DynamicObjectShape* mShape = nullptr;
        KQTransform mRestFrame;
    };
    struct Section {
        IKQNode* mNode = nullptr;
        DynamicObjectShape* mShape = nullptr;
        plat::phys::RigidBody* mBody = nullptr;
        std::vector<Piece> mPieces;
        // One slot per constraint entry of the object's file entry (empty when not made).
        std::vector<plat::phys::Constraint*> mSprings;
        std::vector<plat::phys::BreakableConstraint*> mBreakables;
    };

    SimDestructible();
    ~SimDestructible() override;
    SimDestructible(const SimDestructible&) = delete;
    SimDestructible& operator=(const SimDestructible&) = delete;

    // --- KQGameObject
    std::uint16_t GetClassID() const override { return kClassID_SimDestructible; }
    // Nothing of the object is streamed.
    void Read(std::istream& in) override { (void)in; }
    void Write(std::ostream& out) const override { (void)out; }
    // kMsgID_InitSimMapObject (435), made on this console: payload 0 the map actor, 1 its
    // node, 2 an optional parent controller, 3 whether the object belongs to the map.
    void Initialize(KQObject* initData) override;
    KQGameObjectState* GetGameObjectState() override { return mState; }
    // 453 from the owner or the master (the object manager checks); 454, 456 and 457 from
    // the master only.
    void HandleMessage(KQGameMessage* msg) override;
    void RegisterMessageHandlers() override;
    void UnregisterMessageHandlers() override;
    void Update() override;

    // --- VokSimController
    bool IsSimDestructible() const override { return true; }
    bool IsDead() const override { return IsDestroyed(); }
    bool IsDestroyed() const override { return mState && mState->mDestroyed; }
    bool CanBeDamaged() const override { return mAllowExplosion || mAllowGunshot; }
    KQVector3 GetTargetPoint() const override { return GetWorldPosition(); }
    void PackPropIndex(std::uint32_t propIndex, std::uint32_t& location) const override {
        PackPropBits(propIndex, location);
    }
    std::uint32_t UnpackPropIndex(std::uint32_t location) const override { return PropBits(location); }
    // The blasts of the simulation reach the object at its node's centre.
    std::uint32_t GetNumberOfExplosionDamageLocations() const override { return 1; }
    KQVector3 GetExplosionDamageLocation(std::uint32_t index) const override;
    // The master's breaking decisions: 454 to every system, or a bullet mark.
    void ApplyGunshot(const GunshotHit& hit, float& energy) override;
    void ApplyExplosion(VokSimController* source, const ExplosionData* explosion, std::uint32_t location, bool forced,
                        bool shaped, bool inFront, bool inCone, const KQPlane* conePlanes, float distance,
                        const KQVector3& centre, const KQVector3& direction, bool first) override;
    void ApplyNearbyExplosion(const KQVector3& position, bool reaches);
    // Destructible objects take no generic damage (asserts).
    void ApplyDamage(VokSimController* source, std::uint32_t location, float damage, std::int32_t kind,
                     const KQVector3& point) override;
    // Into the outdoor room, enabled.
    void Enable() override;
    void ApplyImpact(float energy, const KQVector3& point, const KQVector3& normal) {
        (void)energy, (void)point, (void)normal;
    }
    SimDestructibleState* CreateGameObjectState() const { return new SimDestructibleState(); }

    // --- Construction (once per map load) and the mission's reset
    void BuildDestructibleData(const DestructibleObject& entry) override;
    void RestoreDestructible(const DestructibleObject& entry) override;
    void ActivatePieces() override;
    // The springs of the section from the entry's constraints (not put in the world).
    void BuildHavokConstraints(const DestructibleObject& entry, std::uint32_t section);
    // The piece of the section whose model is named so (exactly), kNoPiece for none.
    std::uint16_t FindPieceIndex(const KQString& name, std::uint32_t section) const;

    // --- Breaking, on every system
    void HandleDestroy(const KQVector3& point, float impulse);
    // Pushes each own piece within the query sphere at the point away from it.
    void ApplyDestructionImpulse(const KQVector3& point, float magnitude);

    // The console command "BigShot": every gunshot breaks any destructible object.
    static void SetBigShot(bool on, float impulse);
    static bool IsBigShot();
    static float GetBigShotImpulse();

    std::uint32_t GetNumSections() const { return static_cast<std::uint32_t>(mSections.size()); }
    const Section& GetSection(std::uint32_t i) const { return mSections[i]; }
    bool IsExplosionAllowed() const { return mAllowExplosion; }
    bool IsGunshotAllowed() const { return mAllowGunshot; }
    float GetExplosionImpulse() const { return mExplosionImpulse; }
    float GetGunshotImpulse() const { return mGunshotImpulse; }
    float GetStabilizeTime() const { return mStabilizeTime; }
    float GetDestroyTime() const { return mDestroyTime; }
    float GetImpulseTime() const { return mImpulseTime; }
    SimDestructibleState* GetDestructibleState() const { return mState; }

    // The motion type of the layer for a file's motion type number (the stabilised kinds as
    // their plain ones); the file's name of each number is DestructibleObjectFile's.
    static std::int32_t LayerMotionType(std::int32_t fileMotionType);

private:
    bool SetupSections();
    // Sends 454 with the point and impulse to every system (master only).
    void SendDestroy(const KQVector3& point, float impulse) const;
    plat::phys::RigidBody* CreateBody(float mass, DynamicObjectShape* shape, std::int32_t motionType,
                                      float linearDamping, float angularDamping, float restitution,
                                      const KQTransform& place);
    DynamicObjectShape* BuildPieceShape(const IKQDestructNode& piece);
    // The body record of a piece: its entry's values or the defaults (with the artists'
    // lines about entries that are missing or hold values out of range).
    struct PieceSettings {
        float mMass = 1.0f;
        std::int32_t mMotionType = 4;
        float mLinearDamping = kDefaultDamping;
        float mAngularDamping = kDefaultDamping;
        float mRestitution = kDefaultRestitution;
    };
    PieceSettings SettingsFor(const DestructibleObject& entry, const Piece& piece, bool report) const;
    void DropConstraints(Section& section);
    void ReleaseNodeEffects() const;
    plat::phys::World* GetWorld() const;
    // The physics data the shapes of a model read in place (kept while the shapes live).
    const SimPhysicsData* PhysicsDataOf(const IKQModel* model);

    SimDestructibleState* mState = nullptr;
    SimDestructibleState* mLastState = nullptr;
    KQNode* mObjectNode = nullptr;
    KQSimRoom* mInitialRoom = nullptr;
    bool mBelongsToMap = true;
    std::vector<Section> mSections;
    std::vector<std::unique_ptr<SimPhysicsData>> mPhysicsData;
    bool mFirstUpdate = true;
    float mStabilizeTime = kDefaultStabilizeTime;
    float mDestroyTime = -1.0f;
    float mImpulseTime = -1.0f;
    KQVector3 mImpactPoint{0.0f, 0.0f, 0.0f};
    float mImpulseMagnitude = 0.0f;
    bool mAllowExplosion = false;
    bool mAllowGunshot = false;
    float mExplosionImpulse = kDefaultImpulse;
    float mGunshotImpulse = kDefaultImpulse;
    // The world the bodies went into (the scene's when they were built).
    plat::phys::World* mWorld = nullptr;
};
