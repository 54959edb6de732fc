// BarrageEffect: one artillery or air barrage of a mission: its zone, battery and tubes,
// switched on, off, walked and moved by the mission scripts, driven each frame by the
// barrage manager. A barrage keeps its own copy of the player's allies, as game object ids
// it looks up at each use, so a removed soldier is never reached.
#pragma once

#include <cstdint>
#include <ostream>

#include "core/containers/KQArray.h"
#include "core/math/KQRandom.h"
#include "core/math/KQVector.h"
#include "data/equipment/ExplosionData.h"
#include "data/mission/SetupFileZoneEntry.h"
#include "simulation/barrage/BarrageTube.h"

class BarrageEntry;
class IBarrageWorld;
class VokStreamReader;
struct BarrageKindInfo;

class BarrageEffect {
public:
    static constexpr std::uint32_t kMaxTubes = 8;
    static constexpr float kNoTimeLimit = -1.0f;
    static constexpr float kNotWalking = -10000.0f;
    // The most polygon points a stored barrage may hold.
    static constexpr std::uint32_t kMaxStoredPoints = 1024;

    explicit BarrageEffect(std::int32_t setupIndex = -1, IBarrageWorld* world = nullptr);
    virtual ~BarrageEffect() = default;
    BarrageEffect(const BarrageEffect&) = delete;
    BarrageEffect& operator=(const BarrageEffect&) = delete;

    // Takes the entry, its ordnance and the allies; setUp also places the centre and the
    // battery and gives the tubes their owner (a restored barrage reads them instead).
    // False, asserting "false", without an entry or an ordnance, for a TubeCount outside
    // 1-8, an empty polygon or a BatteryLoc outside 0-7.
    virtual bool Initialize(const BarrageEntry* entry, const BarrageKindInfo* ordnance,
                            const KQArray<std::int32_t>& allies, bool setUp);
    // Replaces the barrage's copy of the ally list.
    virtual void SetPlayerAllies(const KQArray<std::int32_t>& allies) { mPlayerAllies = allies; }
    virtual void Reset();
    // Fires for duration seconds, or until deactivated when it is 0.01 or less.
    virtual void Activate(float duration);
    // Stops at once, or lets the rounds in flight land first.
    virtual void Deactivate(bool immediately);
    virtual bool IsActive() const { return mActive; }
    // Advances the barrage by dt seconds.
    virtual void Update(float dt);
    bool HasTimeLimit() const { return mActivationLeft > 0.0f; }
    void ClearTimeLimit() { mActivationLeft = kNoTimeLimit; }
    // Moves the zone to the new centre, its points put on the ground.
    virtual void MoveTo(const KQVector3& centre);
    // Walks the zone towards the entry's position over duration seconds (0 or less: stops).
    virtual void Walk(float duration);
    virtual bool IsWalking() const { return mWalkLeft > 0.0f; }
    virtual void StopWalk() { mWalkLeft = kNotWalking; }
    virtual bool ProtectsSoldiers() const;
    virtual bool ProtectsKorrins() const;
    virtual bool ProtectsAvatar() const;
    virtual bool ForcesAirburst() const { return false; }
    virtual void SetForcesAirburst(bool forces);
    bool IsPolygonZone() const { return mZone.mPolygon; }
    bool IsRectangleZone() const { return !mZone.mPolygon && mZone.mType == ztBox; }
    bool IsCircleZone() const { return !mZone.mPolygon && mZone.mType == ztRadius; }
    float GetAirburstChance() const;
    std::int32_t GetIntensity() const;
    bool HasNoLaunchEffects() const;
    virtual std::int32_t GetScriptID() const;
    std::int32_t GetSetupIndex() const { return mSetupIndex; }
    // The stream form; Read re-attaches every tube and fails (false) on a form that does
    // not fit or holds more polygon points than the bytes left.
    virtual void Write(std::ostream& out) const;
    virtual bool Read(VokStreamReader& in);

    // What the tubes ask of their barrage.
    bool IsInitialized() const { return mInitialized; }
    IBarrageWorld* GetWorld() const { return mWorld; }
    const BarrageKindInfo* GetOrdnance() const { return mOrdnance; }
    const ExplosionData& GetExplosion() const { return mExplosion; }
    const KQVector3& GetCentre() const { return mCentre; }
    const KQVector3& GetBattery() const { return mBattery; }
    const KQVector3& GetWalkVelocity() const { return mWalkVelocity; }
    const SetupFileZoneEntry& GetZone() const { return mZone; }
    // The barrage's own random stream, of its name in the mission (the shared one before it
    // is initialised): its tubes' and rounds' draws.
    KQRandom& Random() const { return mRandom ? *mRandom : gRandom; }
    const KQArray<std::int32_t>& GetPlayerAllies() const { return mPlayerAllies; }
    std::uint32_t GetNumTubes() const;
    const BarrageTube& GetTube(std::uint32_t i) const { return mTubes[i % kMaxTubes]; }
    // A round's aim point in the working zone, on the ground or raised as an airburst.
    void ChooseAimPoint(BarrageRound& round) const;
    // Puts the round's x and y on the ground (a miss makes it an airburst at the centre's
    // height), raises an airburst and measures its range.
    void FindGround(BarrageRound& round) const;
    // Raises a round that would burst within reach of a soldier the barrage spares.
    void ProtectSoldiers(BarrageRound& round) const;

protected:
    // Tube 0 at once, each next one a start spacing (+-10%) after the one before.
    void StartTubesStaggered();
    void StopTubes(bool immediately);
    // Updates every used tube; true while any still fires or has rounds in flight.
    bool UpdateTubes(float dt);
    // Counts the time limit down; false once it is used up (deactivated, letting the rounds
    // in flight land).
    bool CountTimeLimit(float dt);
    // Updates the tubes; a stopping barrage ends once nothing is left in flight.
    void UpdateTubesUntilLanded(float dt);
    void AdvanceWalk(float dt);
    // Moves the working zone's points (or its two corners) by delta.
    void MoveZone(const KQVector3& delta, bool placeOnGround);
    bool ComputeCentre();
    bool ComputeBattery();
    float GetStartSpacing() const;

    std::int32_t mSetupIndex;
    IBarrageWorld* mWorld;
    bool mInitialized = false;
    bool mActive = false;
    bool mStopping = false;
    const BarrageEntry* mEntry = nullptr;
    KQRandom* mRandom = nullptr;
    const BarrageKindInfo* mOrdnance = nullptr;
    SetupFileZoneEntry mZone;
    ExplosionData mExplosion;
    KQVector3 mCentre{-1.0f, -1.0f, -1.0f};
    KQVector3 mBattery{-1.0f, -1.0f, -1.0f};
    KQVector3 mWalkVelocity{0.0f, 0.0f, 0.0f};
    float mActivationLeft = kNoTimeLimit;
    float mWalkLeft = kNotWalking;
    KQArray<std::int32_t> mPlayerAllies;
    BarrageTube mTubes[kMaxTubes];
};
