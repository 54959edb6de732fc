// SimSpotlight: a searchlight among the map's movable objects: its lamp (the model's
// "<tracking>" part) turns towards the soldier 875 names, follows him while its beam sees
// him, searches for him for a while when it loses him, then turns back to where it pointed.
// The beam state travels in the flags byte of its state.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "core/math/KQVector.h"
#include "objects/mapobjects/SimDynamic.h"

class SimHuman;

inline constexpr std::uint16_t kClassID_SimSpotlight = 55;
inline constexpr std::uint16_t kClassID_SimSpotlightState = 56;

class SimSpotlight : public SimDynamic {
public:
    // The beam state: bits 1 to 3 of the state's flags byte (one at a time; none is idle).
    static constexpr std::uint8_t kBeam_Tracking = 2;
    static constexpr std::uint8_t kBeam_Lost = 4;
    static constexpr std::uint8_t kBeam_Returning = 8;
    static constexpr std::uint8_t kBeamBits = kBeam_Tracking | kBeam_Lost | kBeam_Returning;
    static constexpr float kTurnRate = 0.43633232f;  // 25 degrees a second about each axis
    static constexpr float kSearchTime = 10.0f;
    static constexpr float kVisibilityInterval = 0.1f;
    static constexpr float kScanInterval = 0.25f;
    static constexpr float kSeeMargin = 0.2f;
    static constexpr std::uint32_t kSightFilter = 4;
    static constexpr std::int32_t kTargetBone = 10;
    static constexpr std::uint32_t kNoTarget = 0xFFFFFFFFu;

    std::uint16_t GetClassID() const override { return kClassID_SimSpotlight; }
    // The base, the beam set up again, then the lamp's angles, rest point, times, target
    // id, beam radius and length. A value that is not finite fails the read.
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;
    void Initialize(KQObject* initData) override;
    // 875 (from the master) starts tracking, as well as the base's messages.
    void HandleMessage(KQGameMessage* msg) override;
    void RegisterMessageHandlers() override;
    void UnregisterMessageHandlers() override;
    void Update() override;
    void ResetDamageState() override;
    SimDynamicState* CreateGameObjectState() const override {
        return new SimDynamicState(kClassID_SimSpotlightState);
    }
    using SimDynamic::Destroy;
    void Destroy(std::uint8_t flags, const KQVector3& position, const KQVector3& b, const KQVector3& c) override;

    // Finds the lamp and reads its limits from the "basedirection" helper's name.
    void SetupBeam();
    // Tracking the soldier of that id (a destroyed lamp, or an id that names no living
    // soldier, changes nothing).
    void StartTracking(std::uint32_t soldierID);
    // One step of the lamp towards the world point; true when it aims at it exactly.
    // reachable: false when the limits stopped it.
    bool TurnTowards(const KQVector3& point, bool& reachable);
    // The soldier's bone 10 within radius of the beam's axis, and nothing in between.
    bool CanSee(const SimHuman* target, float radius) const;

    bool HasTarget() const { return mTargetID != kNoTarget; }
    std::uint32_t GetTargetID() const { return mTargetID; }
    std::uint8_t GetBeamState() const { return mState ? static_cast<std::uint8_t>(mState->mFlags & kBeamBits) : 0; }
    float GetHorizAngle() const { return mHorizAngle; }
    float GetVertAngle() const { return mVertAngle; }
    float GetHorizLimit() const { return mHorizLimit; }
    float GetMinVertAngle() const { return mMinVertAngle; }
    float GetMaxVertAngle() const { return mMaxVertAngle; }
    float GetBeamRadius() const { return mBeamRadius; }
    KQNode* GetBeamNode() const { return mBeamNode; }
    KQVector3 GetLampPosition() const;
    KQVector3 GetLampForward() const;

private:
    void SetBeamState(std::uint8_t bit);
    // The tracked soldier, looked up again by id (null when there is none or he is dead).
    SimHuman* Target();
    // The direction's angles in the object's frame.
    void AnglesOf(const KQVector3& worldDirection, float& horiz, float& vert) const;
    void ClampAngles(bool& clamped);
    // CanSee for a point already known.
    bool SeesPoint(const KQVector3& point, float radius) const;
    void ApplyLampRotation();
    void ForgetTarget();

    KQNode* mBeamNode = nullptr;
    float mHorizAngle = 0.0f;
    float mVertAngle = 0.0f;
    KQVector3 mRestAimPoint{0.0f, 0.0f, 0.0f};
    float mTrackStartTime = 0.0f;
    float mLostTime = 0.0f;
    std::uint32_t mTargetID = kNoTarget;
    float mHorizLimit = 0.7853982f;
    float mMinVertAngle = -1.0471976f;
    float mMaxVertAngle = 0.7853982f;
    float mBeamLength = 40.0f;
    float mBeamRadius = 3.5f;
    float mLastScanTime = -1.0f;
};
