// AwarenessMgr: what every soldier, vehicle and sensor explosive knows of the other simulated
// objects, learnt by sight, by noise and from team-mates; refreshed once a simulation frame.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <utility>
#include <vector>

#include "core/containers/KQArray.h"
#include "world/awareness/AwarenessEntry.h"
#include "world/awareness/SoundPropagationManager.h"

class IAwarenessUnit;
class IAwarenessWorld;
class KQGameMessage;
class SimGlass;

class AwarenessMgr {
public:
    static constexpr float kSightPeriod = 0.3f;
    static constexpr float kTeammatePeriod = 1.0f;
    static constexpr float kSoundLifetime = 2.0f;
    static constexpr float kNoticeRange = 40.0f;
    static constexpr float kCloseRange = 3.0f;
    static constexpr float kDeadSightCap = 37.5f;
    static constexpr float kProjectileNoticeRadius = 8.0f;
    static constexpr std::uint32_t kSightMask = 0x804;
    // The bones a soldier's look points cycle through: head, calves, upper arms, chest.
    static constexpr std::uint32_t kLookPointBones[AwarenessEntry::kLookPointCount] = {17, 2, 6, 12, 19, 10};
    // The most images a stored form or a message may ask for.
    static constexpr std::int32_t kMaxBrains = 4096;

    AwarenessMgr();
    ~AwarenessMgr();
    AwarenessMgr(const AwarenessMgr&) = delete;
    AwarenessMgr& operator=(const AwarenessMgr&) = delete;

    // The simulation the objects, clock and casts come from (not owned; null: Update does
    // nothing).
    void SetWorld(IAwarenessWorld* world);
    IAwarenessWorld* GetWorld() const { return mWorld; }

    void Start();
    void Reset();
    // Forgets the frame count only.
    void Clear() { mUpdateCount = 0; }
    void Update();
    std::uint32_t GetUpdateCount() const { return mUpdateCount; }
    std::uint32_t GetResetCount() const { return mResetCount; }

    // The stored form of saved games, with the sight and team-mate passes' times, look-point
    // cycle, direction and cursor, so that a loaded game's passes come when the saved one's
    // would have. Read refuses (false, with a log line, the images emptied) a form that is
    // short, names more images or entries than may be, holds a time that is not a number or
    // a direction that is no flag, or (read with a world) a cursor at an object it lacks.
    bool Read(std::istream& in);
    void Write(std::ostream& out) const;

    void OnControllerFiredWeapon(std::int32_t noiseClass, IAwarenessUnit* shooter);
    void AddSound(IAwarenessUnit* listener, IAwarenessUnit* maker, const KQVector3& where, std::int32_t kind,
                  float loudness);
    void AddExplosion(IAwarenessUnit* listener, IAwarenessUnit* source, const KQVector3& where, bool ofExplosive);
    void AddBulletPass(IAwarenessUnit* listener, IAwarenessUnit* shooter, const KQVector3& where);
    void ShareEntry(IAwarenessUnit* receiver, const AwarenessEntry& entry);
    void OnGlassBroken(SimGlass*);

    void EnsureInitialized();
    bool IsInitialized() const { return mInited; }
    std::int32_t AddBrain();
    AwarenessEntry* FindEntry(const IAwarenessUnit* observer, std::int32_t key) const;
    static std::int32_t GetTargetKind(const IAwarenessUnit* unit);
    static bool IsSameSide(const IAwarenessUnit* a, const IAwarenessUnit* b);

    std::int32_t GetBrainArraySize() const { return mBrainArraySize; }
    // Null for an index outside the images.
    AwarenessImage* GetImage(std::int32_t index) const;
    AwarenessImage* GetImage(const IAwarenessUnit* unit) const;
    AwarenessEntry* GetFirst(const IAwarenessUnit* unit, std::int32_t list) const;
    AwarenessEntry* GetFirstAll(const IAwarenessUnit* unit) const { return GetFirst(unit, kALTAll); }
    AwarenessEntry* GetFirstSeen(const IAwarenessUnit* unit) const { return GetFirst(unit, kALTSeen); }
    AwarenessEntry* GetFirstHeard(const IAwarenessUnit* unit) const { return GetFirst(unit, kALTHeard); }
    AwarenessEntry* GetFirstFriendly(const IAwarenessUnit* unit) const { return GetFirst(unit, kALTFriendly); }
    std::int32_t GetNextSoundID() const { return mNextSoundID; }
    std::uint32_t GetLookPointCycle() const { return mLookPointCycle; }
    SoundPropagationManager& GetSoundPropagation() { return mSoundPropagation; }
    // The rays the sight passes cast since the start.
    std::uint32_t GetSightRayCount() const { return mSightRays; }

    // The message handlers' work, also called directly by the simulation.
    void ForgetTarget(std::int32_t id);
    void ForgetController(std::int32_t id);
    void OnSensorCreated(IAwarenessUnit* unit);
    // Grows the images to index + 1; an index past the objects the simulation can hold is
    // dropped with a log line.
    void AddNewAwarenessIndex(std::int32_t index);

    // "setAlert": the level for every object, or the refusal line.
    void SetAllAlertLevels(const char* argument);

    void RegisterMessageHandlers();
    void UnregisterMessageHandlers();

    // The manager made last of those alive; managers live nested, one made for a while (a
    // check) going before the one that was active when it was made.
    static AwarenessMgr* GetActive() { return sActive; }

    // --- The simulation's notices of the frame, by object id: near misses, explosions
    // heard, gunshot sounds (at most kMaxNoticesPerFrame of a kind; Update and Reset forget
    // them). The awareness of soldiers reads its own records; these keep what the shot and
    // explosion handlers reported.
    struct SimNotice {
        std::uint32_t mListener = 0xFFFFFFFFu;
        std::uint32_t mSource = 0xFFFFFFFFu;
        KQVector3 mPosition{0.0f, 0.0f, 0.0f};
        std::int32_t mKind = 0;
    };
    static constexpr std::uint32_t kMaxNoticesPerFrame = 256;
    void NoteNearMiss(std::uint32_t soldier, std::uint32_t shooter, const KQVector3& source) {
        if (mNearMisses.Size() < kMaxNoticesPerFrame) mNearMisses.Add({soldier, shooter, source, 0});
    }
    void NoteExplosionHeard(std::uint32_t soldier, std::uint32_t source, const KQVector3& position, std::int32_t kind) {
        if (mExplosions.Size() < kMaxNoticesPerFrame) mExplosions.Add({soldier, source, position, kind});
    }
    void NoteGunshotSound(std::uint32_t object, const KQVector3& position, std::int32_t fireMode, std::int32_t kind) {
        if (mSounds.Size() < kMaxNoticesPerFrame) mSounds.Add({0xFFFFFFFFu, object, position, fireMode * 256 + kind});
    }
    const KQArray<SimNotice>& GetNearMisses() const { return mNearMisses; }
    const KQArray<SimNotice>& GetExplosionsHeard() const { return mExplosions; }
    const KQArray<SimNotice>& GetGunshotSounds() const { return mSounds; }
    void ForgetNotices() {
        mNearMisses.RemoveAll();
        mExplosions.RemoveAll();
        mSounds.RemoveAll();
    }

private:
    void InitializeBrains();
    void ReleaseImages();
    void ReleaseImage(AwarenessImage* image);
    void UpdateLookPoints();
    void UpdateSight();
    void BuildSightGrid();
    bool AreSightNeighbours(std::uint32_t a, std::uint32_t b) const;
    // A cell as one number ordered as the cells are sorted: by column, then row.
    static std::int64_t SightCellKey(std::int64_t cx, std::int64_t cy) {
        return cx * 0x100000000LL + (cy + 0x80000000LL);
    }
    void GatherSightNeighbours(std::uint32_t of, std::uint32_t first);
    void LoseFarSight();
    static bool IsSightTarget(const IAwarenessUnit* t);
    void UpdateTeammates();
    void ExpireSounds();
    void CheckSensor(IAwarenessUnit* sensor, IAwarenessUnit* target);
    void CheckProjectile(IAwarenessUnit* observer, IAwarenessUnit* projectile);
    void CheckSight(IAwarenessUnit* observer, IAwarenessUnit* target, bool friends, bool enemies);
    bool CanHear(const IAwarenessUnit* listener, const IAwarenessUnit* target, float distance) const;
    bool ShadowApplies(const IAwarenessUnit* target) const;
    void Notice(IAwarenessUnit* observer, IAwarenessUnit* target);
    void See(IAwarenessUnit* observer, IAwarenessUnit* target, const KQVector3& where, bool identified, bool same);
    void LoseSight(IAwarenessUnit* observer, IAwarenessUnit* target);
    void LookPointBlocked(IAwarenessUnit* observer, IAwarenessUnit* target);
    // The observer's entry for the target, made (first time now, on the all list) when missing.
    AwarenessEntry* FindOrMake(AwarenessImage* image, std::int32_t key, bool& made);
    void AddSoundEntry(IAwarenessUnit* listener, std::int32_t source, const KQVector3& where, std::uint32_t kind,
                       float value);
    float Now() const;
    // A fresh entry of the "Awareness" pool; null when the pool cannot grow.
    static AwarenessEntry* NewPoolEntry();

    void HandleDeleteGameObject(KQGameMessage* msg);
    void HandleGameObjectCreated(KQGameMessage* msg);
    void HandleAddNewAwarenessNdx(KQGameMessage* msg);
    void HandleForgetController(KQGameMessage* msg);

    std::int32_t mBrainArraySize = 0;
    KQArray<AwarenessImage*> mImages{10};
    SoundPropagationManager mSoundPropagation;
    std::int32_t mNextSoundID = -1;
    bool mInited = false;
    float mLastTeammateTime = 0.0f;
    float mLastSightTime = -kSightPeriod;
    std::uint32_t mLookPointCycle = 0;
    bool mSightPassReversed = false;
    IAwarenessUnit* mTeammateCursor = nullptr;

    IAwarenessWorld* mWorld = nullptr;
    bool mHandlersRegistered = false;
    std::uint32_t mUpdateCount = 0;
    std::uint32_t mResetCount = 0;
    std::uint32_t mSightRays = 0;

    // The sight pass's units and grid, kept from pass to pass so that their storage is made
    // once (see BuildSightGrid).
    struct SightUnit {
        IAwarenessUnit* unit;
        float x, y;
        std::int32_t cx, cy;
        bool wild;  // a place that is not a number: every unit's neighbour
        // What decides whether a pair's tests can do anything, read once a pass.
        std::int32_t company;
        bool explosive, projectile;
    };
    // Whether the pass's tests of this pair would do nothing: an observer that is no sensor
    // looking at his own side (neither of them a projectile) tests friends not at all.
    bool IsIdleSightPair(std::uint32_t observer, std::uint32_t target) const;
    // Whether two units with cells stand within a cell's width of each other.
    bool WithinSightReach(const SightUnit& a, const SightUnit& b) const;
    std::vector<SightUnit> mSightUnits;
    std::vector<std::uint32_t> mSightCells;  // the units with a cell, by cell and then list order
    std::vector<std::int64_t> mSightCellKeys;  // mSightCells' cells as SightCellKey, in step
    // The cells laid out whole (empty when they are searched): where each cell's units start
    // in mSightCells, column by column from the lowest cell, and one past the last.
    std::vector<std::uint32_t> mSightColumns;
    std::int64_t mSightColumnsMinX = 0, mSightColumnsMinY = 0, mSightColumnsAcross = 0, mSightColumnsDown = 0;
    std::vector<std::uint32_t> mSightPlaces, mSightPlaced;  // the counting sort's scratch
    float mSightReachSq = -1.0f;                // a cell's width, squared; negative: no cells
    std::vector<std::uint32_t> mSightWild;
    std::vector<std::pair<std::int32_t, std::uint32_t>> mSightKeys;  // each unit's key and place, by key
    std::vector<std::uint32_t> mSightNear;
    std::vector<IAwarenessUnit*> mSightFar;

    static AwarenessMgr* sActive;
    AwarenessMgr* mPreviousActive = nullptr;  // the active one when this one was made
    KQArray<SimNotice> mNearMisses{8};
    KQArray<SimNotice> mExplosions{8};
    KQArray<SimNotice> mSounds{8};
};
