// SimDynamic: a map object the simulation can change during a mission (a prop that can be
// shot apart, hidden, disabled or animated), and the base of glass, targets and spotlights:
// the text properties of its model, its collision, its damage and destruction on every
// system, its one replicated flags byte and its saved-game stream form.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "core/containers/KQArray.h"
#include "core/math/KQVector.h"
#include "core/text/KQString.h"
#include "objects/mapobjects/SimDynamicState.h"
#include "simulation/controller/VokSimController.h"

class KQGameMessage;
class KQNode;
class KQSimRoom;
namespace plat::phys {
class RigidBody;
class World;
}  // namespace plat::phys

inline constexpr std::uint16_t kClassID_SimDynamic = 41;

class SimDynamic : public VokSimController {
public:
    // The damage flags of 844 and of ApplyDamage and Destroy.
    enum DamageFlags : std::uint8_t {
        kApplyDynamicDestroyedFlag = 1,
        kApplyDynamicGunshotDamageFlag = 2,
        kApplyDynamicExplosionDamageFlag = 4,
        kApplyDynamicImpactDamageFlag = 8,
        kApplyDynamicDirectFlag = 16,
        kApplyDynamicMediumExplosionFlag = 32,
        kApplyDynamicLargeExplosionFlag = 64,
    };
    enum DestroyCategory : std::int32_t {
        kCategory_Light = 0,
        kCategory_Medium = 1,
        kCategory_Heavy = 2,
        kCategory_ExtraHeavy = 3,
        kCategory_Indestructible = 4,
    };
    static constexpr float kBroadcastInterval = 100000.0f;
    static constexpr std::uint32_t kDebrisCount = 5;
    static constexpr float kGunshotDebrisSpeed = 4.0f;
    static constexpr float kOtherDebrisSpeed = 12.0f;
    // Stream reads: the longest animation file and room names taken.
    static constexpr std::uint32_t kMaxStreamName = 1024;

    SimDynamic();
    ~SimDynamic() override;

    // --- KQGameObject
    std::uint16_t GetClassID() const override { return kClassID_SimDynamic; }
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;
    // kMsgID_InitSimMapObject (435), made on this console: payload 0 the map actor, 1 its
    // node, 2 an optional parent controller, 3 whether the object belongs to the map.
    void Initialize(KQObject* initData) override;
    KQGameObjectState* GetGameObjectState() override { return mState; }
    // 436 (the owner's flags), 851 (play an animation) and 852 (destroy), each from the
    // master; the base's messages otherwise.
    void HandleMessage(KQGameMessage* msg) override;
    void RegisterMessageHandlers() override;
    void UnregisterMessageHandlers() override;
    void Update() override;

    // --- VokSimController
    bool IsDead() const override { return mDestroyed != 0; }
    bool IsSimDynamic() const override { return true; }
    bool CanBeDamaged() const override { return true; }
    void PackModelIndex(std::uint32_t modelIndex, std::uint32_t& location) const override {
        PackModelBits(modelIndex, location);
    }
    void PackPropIndex(std::uint32_t propIndex, std::uint32_t& location) const override {
        PackPropBits(propIndex, location);
    }
    std::uint32_t UnpackModelIndex(std::uint32_t location) const override { return ModelBits(location); }
    std::uint32_t UnpackPropIndex(std::uint32_t location) const override { return PropBits(location); }
    std::uint32_t GetNumberOfExplosionDamageLocations() const override { return 1; }
    KQVector3 GetExplosionDamageLocation(std::uint32_t index) const override;
    KQVector3 GetTargetPoint() const override { return GetEyePosition(); }
    KQVector3 GetEyePosition() const;
    // Gunshot, blast and impact damage, evaluated where the shot or blast is (the master);
    // the outcome goes to every system in one 844.
    void ApplyGunshot(const GunshotHit& hit, float& energy) override;
    void ApplyExplosion(VokSimController* source, const ExplosionData* explosion, std::uint32_t location, bool forced,
                        bool shaped, bool inFront, bool inCone, const KQPlane* conePlanes, float distance,
                        const KQVector3& centre, const KQVector3& direction, bool first) override;
    virtual void ApplyImpact(float energy, const KQVector3& point, const KQVector3& normal);
    // 844 on every system.
    void ApplyControllerDamage(std::uint32_t hitPart, std::uint8_t flags, const KQVector3& a, const KQVector3& b,
                               const KQVector3& c) override;
    // Back to the start condition for a mission reset (objects of the map only).
    void ResetDamageState() override;
    // Into the outdoor room, enabled; starts the animation when it starts animating.
    void Enable() override;

    // --- The family's own operations
    virtual SimDynamicState* CreateGameObjectState() const { return new SimDynamicState(); }
    virtual void UpdateAnimation(float time);
    virtual void ResetHitPoints();
    // The object's destruction (the game object's own Destroy, without arguments, stays).
    using VokSimController::Destroy;
    virtual void Destroy(std::uint8_t flags, const KQVector3& position, const KQVector3& b, const KQVector3& c);
    virtual CollisionType GetDefaultCollision3DType() const { return kInvalidCollisionType; }
    virtual void FirstUpdate();

    bool ParseProperties();
    void SetupCollision();
    void SwitchToDestroyedModel();
    // Loads no animation data: answers false.
    bool LoadAnimation(const KQString& name);
    // On the owner: sets or clears the animating bit and broadcasts it.
    void SetAnimating(bool on);
    bool IsAnimating() const { return mState && (mState->mFlags & SimDynamicState::kFlag_Animating) != 0; }
    bool SetPenetrationType(const KQString& name);
    void SpawnDebris(std::uint8_t flags, const KQVector3& origin);

    bool IsDestroyed() const override { return mDestroyed != 0; }
    void SetDestroyed(bool on) { mDestroyed = on ? 1 : 0; }
    float GetHitPoints() const { return mHitPoints; }
    void SetHitPoints(float points) { mHitPoints = points; }
    std::int32_t GetDestroyCategory() const { return mDestroyCategory; }
    void SetDestroyCategory(std::int32_t category) { mDestroyCategory = category; }
    float GetPenetrationResistance() const { return mPenetrationResistance; }
    float GetPenetrationLoss() const { return mPenetrationLoss; }
    void SetPenetration(float resistance, float loss) {
        mPenetrationResistance = resistance;
        mPenetrationLoss = loss;
    }
    bool BelongsToMap() const { return mBelongsToMap; }
    bool StartsDisabled() const { return mStartsDisabled != 0; }
    bool EndsDisabled() const { return mEndsDisabled != 0; }
    bool StartsAnimating() const { return mStartsAnimating != 0; }
    bool HasAnimation() const { return mHasAnimation != 0; }
    const KQString& GetAnimationName() const { return mAnimationName; }
    const KQArray<KQString>& GetDebrisNames() const { return mDebrisNames; }
    KQNode* GetIntactNode() const { return mIntactNode; }
    KQNode* GetDestroyedNode() const { return mDestroyedNode; }
    SimDynamicState* GetDynamicState() const { return mState; }
    SimDynamicState* GetLastState() const { return mLastState; }
    // The body that shots and soldiers meet (none while the 3D collision type is 4).
    plat::phys::RigidBody* GetBody() const { return mBody; }

    // The console command "kaboom": 748 to this console's simulation systems.
    static void SendLightning();

protected:
    // The object manager's 844 to every system (through the master).
    void SendDamaged(std::uint32_t hitPart, std::uint8_t flags, const KQVector3& a, const KQVector3& b,
                     const KQVector3& c) const;
    // 848 with this object's id to the console's own systems.
    void SendRemoveFromScene() const;
    // The bullet hole of a gunshot on a polygon 3D collision type.
    void AddBulletHole(std::uint32_t hitPart, const KQVector3& point, const KQVector3& normal);
    // The direction in the model node's frame.
    KQVector3 ToLocalDirection(const KQVector3& direction) const;
    void ClearEffects(KQNode* node) const;
    // The collision body follows the collision types: made when there is one to make and the
    // scene's world exists, gone when the 3D type is 4.
    void RefreshBody();
    void DestroyBody();

    SimDynamicState* mState = nullptr;
    SimDynamicState* mLastState = nullptr;
    std::uint8_t mStartsDisabled = 0;
    std::uint8_t mEndsDisabled = 0;
    KQNode* mIntactNode = nullptr;
    KQSimRoom* mInitialRoom = nullptr;
    std::int32_t mDestroyCategory = kCategory_Light;
    KQArray<KQString> mDebrisNames{2};
    float mHitPoints = 0.0f;
    std::uint8_t mDestroyed = 0;
    float mPenetrationResistance = 0.0f;
    float mPenetrationLoss = 1.0f;
    KQNode* mDestroyedNode = nullptr;
    std::uint8_t mHasAnimation = 0;
    KQString mAnimationName;
    std::uint8_t mStartsAnimating = 0;
    std::uint8_t mAnimationLoops = 0;
    std::uint8_t mAnimationReversed = 0;
    float mAnimationLength = 0.0f;
    float mAnimationStartTime = 0.0f;
    float mAnimationTimeOffset = 0.0f;
    float mAnimationSpareTime = 0.0f;
    float mAnimationRestartTime = 0.0f;
    KQString mAnimationFile;
    std::uint8_t mNeedsFirstUpdate = 1;
    bool mBelongsToMap = false;

private:
    void CollectCollisionBoxes(KQNode* node);
    // The types read from a node's property text (4 without the key).
    void ReadCollisionTypes(const KQString& text);
    void SetStates();

    plat::phys::RigidBody* mBody = nullptr;
    plat::phys::World* mBodyWorld = nullptr;
};
