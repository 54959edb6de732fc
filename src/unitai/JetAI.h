// JetAI: the AI of a jet, which flies itself along its path: the vehicle AI's frame (its
// script, its command state) behind a next-update time, the soldiers below made to run when
// the jet is hit, and the jet's answers to the engagement queries.
#pragma once

#include <cstdint>

#include "unitai/VehicleAI.h"

class JetAI : public VehicleAI {
public:
    static constexpr float kHumanEngageRange = 50.0f;
    static constexpr float kTargetEngageRange = 100.0f;
    // The next update this long after the vehicle's update time.
    static constexpr float kUpdateDelay = 0.01f;

    using VehicleAI::VehicleAI;

    Kind GetKind() const override { return kJet; }
    // Nothing once the jet is out of action or before the next-update time; otherwise the
    // vehicle AI's frame, and the next update 0.01 s past the vehicle's update time.
    void Update() override;
    // The script's owner and the debug link's status record (kind 3, category 2).
    void Reset() override;
    // Hit more than 1 above the ground: the soldiers near it run.
    void ReactToHit() override;
    virtual bool ConfigureTurrets() { return true; }
    virtual bool QueryA(std::int32_t) { return true; }
    virtual bool QueryB(std::int32_t) { return true; }
    virtual void NotifyC(std::int32_t, std::int32_t) {}

    float GetHumanEngageRange() const { return kHumanEngageRange; }
    float GetTargetEngageRange() const { return kTargetEngageRange; }
    bool CanEngageHumanAt(float) const override { return false; }
    // Any vehicle, or anything within the target range.
    bool CanEngageTargetAt(const VokSimController* target, float distance) const;

    float GetNextUpdateTime() const { return mNextUpdateTime; }
    void SetNextUpdateTime(float time) { mNextUpdateTime = time; }

    // The AI part, the whole vehicle AI record (the AI part again: the second read replaces
    // the first), then the next-update time.
    bool Read(VokStreamReader& in) override;
    void Write(std::ostream& out) const override;

protected:
    virtual float CurrentTime() const;

private:
    float mNextUpdateTime = 0.0f;
};
