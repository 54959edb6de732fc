// TeamFileSteps: the plan steps that name a file: a motion every available member of the
// fire team plays, held in place until the leader's motion has ended, and a voice the team's
// plan waits on for 20 s (no sound is played).
#pragma once

#include <cstdint>

#include "behaviors/PooledBehavior.h"
#include "core/text/KQString.h"

class TeamAnimationBehavior final : public PooledBehavior<TeamAnimationBehavior, kTeamAnimationBehaviorType, 99, 1> {
public:
    static constexpr const char* kName = "TeamAnimationBehavior";
    static constexpr const char* kDefaultMotion = "150_upright_throw_grenade_overhand";
    // How long each member's script is held while the motion plays: 100 years, in effect
    // for ever.
    static constexpr float kHoldDelay = 3153600000.0f;

    TeamAnimationBehavior() : mMotionName(kDefaultMotion) {}
    // A name of the motion table; a name not in it plays nothing but holds the members for
    // the run after.
    void SetMotionName(const KQString& name) { mMotionName = name; }
    const KQString& GetMotionName() const { return mMotionName; }
    bool IsStarted() const { return mStarted; }

    void Reset() override;
    // Waits for the leader's present motion to end, has every available member play the
    // motion and holds him; done (every member's script cleared) on the first later run in
    // which the leader plays no requested motion. Done at once without a leader.
    void ExecuteFireTeam(AI* ai, bool& completed, Behavior*& addElement) override;

protected:
    // The motion name (KQString binary form), started (byte).
    void WriteFields(std::ostream& out) const override;
    bool ReadFields(VokStreamReader& in) override;

private:
    KQString mMotionName;
    bool mStarted = false;
};

class TeamVoiceBehavior final : public PooledBehavior<TeamVoiceBehavior, kTeamVoiceBehaviorType, 100, 1> {
public:
    static constexpr const char* kName = "TeamVoiceBehavior";
    static constexpr float kDuration = 20.0f;

    void SetVoiceFile(const KQString& file) { mVoiceFile = file; }
    const KQString& GetVoiceFile() const { return mVoiceFile; }
    float GetDuration() const { return mDuration; }
    // Game-clock seconds of the first run; below 0 before it.
    float GetStartTime() const { return mStartTime; }

    void Reset() override;
    // The first run starts the wait (and never ends it); done once more than the duration
    // has passed since.
    void ExecuteFireTeam(AI* ai, bool& completed, Behavior*& addElement) override;

protected:
    // The duration and start time (floats), the file (KQString binary form).
    void WriteFields(std::ostream& out) const override;
    bool ReadFields(VokStreamReader& in) override;

private:
    float mDuration = kDuration;
    float mStartTime = -1.0f;
    KQString mVoiceFile;
};
