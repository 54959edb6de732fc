// HumanAIAwareness: how a soldier's AI takes what its awareness image holds: the enemies seen
// or heard near enough become its threat list (six at most, the most important first), and
// sightings, gunshots, explosions, voices and fallen friends become reactions of the soldier
// and its fire team.
#pragma once

#include <cstdint>
#include <ostream>

class AwarenessEntry;
class AwarenessMgr;
class HumanAI;
class VokSimController;
class VokStreamReader;

// One enemy of the threat list: the soldier, the owner's entry about him (looked up again by
// the threat's id when null) and his importance.
struct HumanAIThreat {
    VokSimController* mThreat = nullptr;
    AwarenessEntry* mAwareness = nullptr;
    float mImportance = 0.0f;
};

class HumanAIAwareness {
public:
    static constexpr std::uint32_t kThreatListSize = 6;

    explicit HumanAIAwareness(HumanAI& owner) : mOwner(owner) {}

    // Respawn: an empty list, the reaction delay drawn again, no priorities.
    void Reset();
    // Once per AI frame, at game time now, over the body's image in the manager.
    void Update(AwarenessMgr& awareness, float now);

    // The threat at that place of the list; null past the count or when the owner's entry
    // about it is gone.
    const HumanAIThreat* GetThreat(std::uint32_t index);
    std::uint32_t GetThreatCount() const { return mThreatCount; }
    void ClearThreatList();
    // The owner's entry about the object exists at a level that counts (not 0 or 2).
    bool IsAwareOf(const VokSimController& object) const;
    // That entry is a sighting.
    bool CanSee(const VokSimController& object) const;
    // The score the list is ordered by, from the tuning values (see the .cpp).
    float GetThreatImportance(const AwarenessEntry& entry, const VokSimController& threat) const;
    // Puts the threat into the list by its importance (a tie keeps the older in front); the
    // sixth falls off, and one not above any of six full slots is not taken.
    void AddThreat(VokSimController& threat, AwarenessEntry& entry);

    // How old an entry must be before the soldier reacts; below 0 until first drawn.
    float GetReactionDelay() const { return mReactionDelay; }
    // An enemy was seen, or heard near enough to count as seen, in the last update.
    bool SawEnemy() const { return mSeen; }

    // The threat priorities the mission script sets: a unit id or a game object id each,
    // -1 for none.
    void SetPreferredUnit(std::int32_t unitID) { mPreferredUnit = unitID; }
    void SetAvoidedUnit(std::int32_t unitID) { mAvoidedUnit = unitID; }
    void SetPreferredObject(std::int32_t gameObjectID) { mPreferredObject = gameObjectID; }
    void SetAvoidedObject(std::int32_t gameObjectID) { mAvoidedObject = gameObjectID; }
    std::int32_t GetPreferredUnit() const { return mPreferredUnit; }
    std::int32_t GetAvoidedUnit() const { return mAvoidedUnit; }
    std::int32_t GetPreferredObject() const { return mPreferredObject; }
    std::int32_t GetAvoidedObject() const { return mAvoidedObject; }
    void ClearThreatPriorities() { mPreferredUnit = mAvoidedUnit = mPreferredObject = mAvoidedObject = -1; }
    // What the priorities add to a candidate threat's score: -1000000 for an avoided object or
    // unit, else +1000000 for a preferred one, else 0.
    float GetThreatPriorityScore(std::int32_t gameObjectID, std::int32_t unitID) const;

    // Reaction delay, alert level used, then the preferred and avoided unit and object ids.
    void Save(std::ostream& out) const;
    bool Load(VokStreamReader& in);

private:
    // Draws the delay again when the alert level changed since the last draw.
    void UpdateReactionDelay(std::int32_t alert);
    void React(AwarenessMgr& awareness, float now, std::int32_t alert);
    void ReactToSoldier(AwarenessEntry& entry, VokSimController& target, std::int32_t alert, bool& reacted,
                        bool& heardAsSeen, AwarenessEntry*& nearestHeard, float& nearestHeard2);
    std::int32_t CheckDeadFriends(AwarenessMgr& awareness) const;
    // The first unheeded gunshot, bullet pass, explosion or claymore of the sound list.
    void CheckUnheededEvent(AwarenessMgr& awareness, float now, std::int32_t alert);
    // A player-squad soldier answers the first voice of the other side.
    void CheckUnheededVoice(AwarenessMgr& awareness, float now);
    bool IsOldEnough(const AwarenessEntry& entry, float now) const;
    AwarenessEntry* FindEntry(const VokSimController& object) const;

    HumanAI& mOwner;
    std::uint32_t mThreatCount = 0;
    HumanAIThreat mThreatList[kThreatListSize];
    bool mSeen = false;
    float mReactionDelay = -1.0f;
    std::int32_t mAlertUsed = -1;
    std::int32_t mPreferredUnit = -1;
    std::int32_t mAvoidedUnit = -1;
    std::int32_t mPreferredObject = -1;
    std::int32_t mAvoidedObject = -1;
};
