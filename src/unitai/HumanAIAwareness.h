// HumanAIAwareness: how a soldier's AI takes what its awareness image holds: an enemy seen or
// heard near enough, an armed vehicle, a gunshot or explosion, a fallen friend raise its alert level.
#pragma once

#include <cstdint>
#include <ostream>

class AwarenessEntry;
class AwarenessMgr;
class HumanAI;
class VokSimController;
class VokStreamReader;

class HumanAIAwareness {
public:
    explicit HumanAIAwareness(HumanAI& owner) : mOwner(owner) {}

    // Respawn: the reaction delay is drawn again.
    void Reset();
    // Once per AI frame, at game time now, over the body's image in the manager.
    void Update(AwarenessMgr& awareness, float now);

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
    // The contacts of the all list; true when one was reacted to.
    bool React(AwarenessMgr& awareness, float now, std::int32_t alert);
    void ReactToSoldier(AwarenessEntry& entry, const VokSimController& target, std::int32_t alert, bool& reacted);
    std::int32_t CheckDeadFriends(AwarenessMgr& awareness) const;
    // The first unheeded gunshot, bullet pass, explosion or claymore of the sound list.
    void CheckUnheededEvent(AwarenessMgr& awareness, float now, std::int32_t alert);
    bool IsOldEnough(const AwarenessEntry& entry, float now) const;

    HumanAI& mOwner;
    bool mSeen = false;
    float mReactionDelay = -1.0f;
    std::int32_t mAlertUsed = -1;
    std::int32_t mPreferredUnit = -1;
    std::int32_t mAvoidedUnit = -1;
    std::int32_t mPreferredObject = -1;
    std::int32_t mAvoidedObject = -1;
};
