// AI: what every AI of the manager is: a behaviour script with a name, the game object it
// drives (none for a unit's AI) and its AI-off switch, which the team state changes set.
#pragma once

#include <cstdint>

#include "ai/KQScript.h"
#include "core/text/KQString.h"

class AI : public KQScript {
public:
    static constexpr std::uint32_t kNoController = 0xFFFFFFFFu;

    // The game-object id of what the AI drives.
    virtual std::uint32_t GetControllerID() const { return kNoController; }
    const KQString& GetName() const { return mName; }
    void SetName(const char* name) { mName = KQString(name ? name : ""); }
    bool IsAIOff() const { return mAIOff; }
    void SetAIOff(bool off) { mAIOff = off; }

private:
    KQString mName;
    bool mAIOff = false;
};
