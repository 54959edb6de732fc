// IKQGameObjectSession: what a game object asks of the game session around the simulation:
// whether a replay journal is being played back, and the players' names it is known by.
// The network manager implements it; Get answers null while none is installed.
#pragma once

#include "core/text/KQString.h"
#include "frame/manager/KQServiceSlot.h"
#include "frame/system/KQSystemID.h"

class IKQGameObjectSession : public KQServiceSlot<IKQGameObjectSession> {
public:
    virtual ~IKQGameObjectSession() = default;

    // True while a recorded journal drives the game in place of the players.
    virtual bool IsJournalPlayActive() const = 0;
    // The name of this console's first local player (player 0 when none is set).
    virtual KQString GetLocalPlayerName() const = 0;
    // The player name the network game holds for a system; empty for one it does not know.
    virtual KQString GetSystemPlayerName(KQSystemIDValue system) const = 0;
};
