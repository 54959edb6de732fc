// Test doubles of the awareness code's view of the simulation: units whose kind, place and
// senses a test sets, and a world of such units whose rays are blocked by boxes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "world/awareness/IAwarenessUnit.h"
#include "world/awareness/IAwarenessWorld.h"

namespace tavrin::test {

// Answers awareness queries from public fields, so a test changes what the manager perceives by
// assigning to a member between updates. The manager's writes through SetAwarenessIndex,
// SetLookPoint, SetAlertLevel and RaiseHearingThreshold land in the same fields, where the test
// reads them back. FakeAwarenessWorld owns the units, chains them through next in the order they
// were added, and answers ray casts through a callback while counting them.
struct FakeAwarenessUnit final : public IAwarenessUnit {
    std::int32_t id = 0;
    IAwarenessUnit* next = nullptr;
    bool human = true, vehicle = false, projectile = false, explosive = false, sensor = false, collided = false;
    bool aware = true, active = true, outOfAction = false, detectable = true, ally = false, local = false;
    bool prone = false, nightVision = false;
    NoiseMovement movement = kNoise_Still;
    std::int32_t company = 0;
    std::int32_t room = 0;
    KQVector3 position{0.0f, 0.0f, 0.0f};
    float eyeHeight = 1.6f;
    KQVector3 look{1.0f, 0.0f, 0.0f};
    KQVector3 lookPoint{0.0f, 0.0f, 0.0f};
    // A cosine, so a larger value means a narrower view: 0.5 is the cosine of 60 degrees, 0.99
    // that of about 8.
    float fovCosine = 0.5f;
    float sight = 1.0f, visibility = 1.0f, recognition = 1.0f;
    const IAwarenessUnit* currentTarget = nullptr;
    std::int32_t awarenessIndex = -1;
    std::int32_t alert = 2;
    float hearingThreshold = 0.0f;

    std::uint32_t GetGameObjectID() const override { return static_cast<std::uint32_t>(id); }
    IAwarenessUnit* GetNextAwarenessUnit() const override { return next; }
    bool IsSimHuman() const override { return human; }
    bool IsSimVehicle() const override { return vehicle; }
    bool IsSimProjectile() const override { return projectile; }
    bool IsSimExplosive() const override { return explosive; }
    bool IsSensor() const override { return sensor; }
    bool HasCollided() const override { return collided; }
    bool IsAware() const override { return aware; }
    bool IsActive() const override { return active; }
    bool IsOutOfAction() const override { return outOfAction; }
    bool IsDetectable() const override { return detectable; }
    bool IsPlayerAlly() const override { return ally; }
    bool IsLocalPlayerControlled() const override { return local; }
    bool IsProne() const override { return prone; }
    bool IsUsingNightVision() const override { return nightVision; }
    NoiseMovement GetNoiseMovement() const override { return movement; }
    std::int32_t GetCompanyID() const override { return company; }
    std::int32_t GetAwarenessRoom() const override { return room; }
    KQVector3 GetWorldPosition() const override { return position; }
    KQVector3 GetViewPosition() const override { return position + KQVector3(0.0f, 0.0f, eyeHeight); }
    KQVector3 GetAwarenessLookDirection() const override { return look; }
    // Bone i sits i centimetres above the eye, so each look point is a distinct point.
    KQVector3 GetAwarenessBonePosition(std::uint32_t bone) const override {
        // With the default eye height and position.z at 0, bone 5 is at z = 1.6 + 0.05 = 1.65.
        return GetViewPosition() + KQVector3(0.0f, 0.0f, 0.01f * static_cast<float>(bone));
    }
    const KQVector3& GetLookPoint() const override { return lookPoint; }
    void SetLookPoint(const KQVector3& p) override { lookPoint = p; }
    float GetFieldOfViewCosine() const override { return fovCosine; }
    float GetSightFactor() const override { return sight; }
    float GetVisibilityFactor() const override { return visibility; }
    float GetRecognitionFactor() const override { return recognition; }
    const IAwarenessUnit* GetCurrentTarget() const override { return currentTarget; }
    std::int32_t GetAwarenessIndex() const override { return awarenessIndex; }
    void SetAwarenessIndex(std::int32_t i) override { awarenessIndex = i; }
    std::int32_t GetAlertLevel() const override { return alert; }
    void SetAlertLevel(std::int32_t level) override { alert = level; }
    float GetHearingThreshold() const override { return hearingThreshold; }
    // The threshold trails the loudest level by 3 and never falls here: from 0, a level of 10
    // raises it to 7, a later 9 would give 6 and is ignored. Levels up to 3 leave a fresh unit at
    // 0.
    void RaiseHearingThreshold(float level) override {
        if (level - 3.0f > hearingThreshold) hearingThreshold = level - 3.0f;
    }
};

class FakeAwarenessWorld final : public IAwarenessWorld {
public:
    // Decides whether a ray is blocked; null: every line is free.
    std::function<bool(const KQVector3& from, const KQVector3& to)> blocker;
    float time = 0.0f;
    bool action = true;
    float spotting = 100.0f;
    bool teamShadow = false, shadow = false;
    std::vector<KQVector3> listeners;
    std::int32_t activeLocalPlayers = 1;
    // Mutable because CastAwarenessRay is const yet must record its calls; tests compare the count
    // to prove that a pass cast no ray.
    mutable std::uint32_t rays = 0;
    mutable std::uint32_t lastMask = 0;

    // The returned reference stays valid through later calls, since growing the vector moves the
    // owning pointers and not the units. Ids are not checked for duplicates; FindAwarenessUnit
    // returns the first match.
    FakeAwarenessUnit& Add(std::int32_t id, const KQVector3& at, std::int32_t company) {
        mUnits.push_back(std::make_unique<FakeAwarenessUnit>());
        FakeAwarenessUnit& u = *mUnits.back();
        u.id = id;
        u.position = at;
        u.company = company;
        // A snapshot of the eye point at this moment: a test that later assigns position or
        // eyeHeight leaves the look point where it was.
        u.lookPoint = u.GetViewPosition();
        // The new unit is already at size - 1, so its predecessor is at size - 2; the first unit
        // has none to link.
        if (mUnits.size() > 1) mUnits[mUnits.size() - 2]->next = &u;
        return u;
    }
    // Takes the order of adding, not the id, and must be below Count().
    FakeAwarenessUnit& Unit(std::size_t i) { return *mUnits[i]; }
    std::size_t Count() const { return mUnits.size(); }

    IAwarenessUnit* GetFirstAwarenessUnit() const override { return mUnits.empty() ? nullptr : mUnits.front().get(); }
    IAwarenessUnit* FindAwarenessUnit(std::int32_t id) const override {
        for (const auto& u : mUnits)
            if (u->id == id) return u.get();
        return nullptr;
    }
    float GetTime() const override { return time; }
    bool IsActionRunning() const override { return action; }
    // True means blocked. The count and mask are recorded before the answer, so free and blocked
    // rays both count. The two units are ignored, and the blocker sees an end point that lies
    // length metres away only if direction has unit length.
    bool CastAwarenessRay(const KQVector3& from, const KQVector3& direction, float length, const IAwarenessUnit*,
                          const IAwarenessUnit*, std::uint32_t mask) const override {
        ++rays;
        lastMask = mask;
        // The test for a set blocker must come first, as calling an empty std::function throws.
        return blocker && blocker(from, from + direction * length);
    }
    float GetSpottingDistance(bool) const override { return spotting; }
    bool IsTeamShadowOn() const override { return teamShadow; }
    bool IsShadowOn() const override { return shadow; }
    // Writes and returns at most max positions: three listeners with max 2 give the first two and
    // a result of 2.
    std::int32_t GetListenerPositions(KQVector3* out, std::int32_t max) const override {
        std::int32_t n = 0;
        for (const KQVector3& p : listeners)
            if (n < max) out[n++] = p;
        return n;
    }
    std::int32_t GetActiveLocalPlayerCount() const override { return activeLocalPlayers; }

private:
    std::vector<std::unique_ptr<FakeAwarenessUnit>> mUnits;
};

}  // namespace tavrin::test
