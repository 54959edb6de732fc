// TeamStateChange: a fire-team behaviour that changes one state of the team and its members
// at once; kind 7 switches their AI off (value not 0) or on, and off also empties the scripts.
#pragma once

#include <cstdint>

#include "ai/KQScript.h"

class FireTeamAI;

class TeamStateChange : public Behavior {
public:
    static constexpr std::int32_t kKind_AI = 7;

    std::int32_t GetType() const override { return kType_TeamStateChange; }
    void Set(std::int32_t kind, std::int32_t value, std::int32_t flag) {
        mKind = kind;
        mValue = value;
        mFlag = flag;
    }
    // One run on the fire team: done is set when the change is made; pushed is the behaviour it
    // leaves on the team's script (none).
    void Execute(FireTeamAI& team, bool& done, Behavior*& pushed);

private:
    std::int32_t mKind = 0;
    std::int32_t mValue = 0;
    std::int32_t mFlag = 0;
};
