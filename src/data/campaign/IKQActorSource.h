// IKQActorSource: what a persistent actor needs while a campaign roster loads: actor data
// records, the character sets by name, and the filling of a record from them. The data
// manager serves it (its interface derives from this one and fills both slots at once).
#pragma once

#include <cstdint>

#include "core/text/KQString.h"
#include "frame/manager/KQServiceSlot.h"

class ActorData;

// No entry in a data table.
inline constexpr std::uint16_t kNullDataIndex = 0xFFFF;

class IKQActorSource : public KQServiceSlot<IKQActorSource> {
public:
    virtual ~IKQActorSource() = default;

    // A record with its defaults, and its disposal (nothing for null).
    virtual ActorData* CreateActorData() { return nullptr; }
    virtual void DestroyActorData(ActorData* actor) { (void)actor; }
    // The set lookups load a set on first use. A set that cannot be found or loaded is
    // logged and answers the null index; the caller falls back to a default.
    virtual std::uint16_t GetCharacterModelSetIndex(const KQString& path) {
        (void)path;
        return kNullDataIndex;
    }
    virtual std::uint16_t GetCharacterGameSetIndex(const KQString& path) {
        (void)path;
        return kNullDataIndex;
    }
    // The model set that belongs to a character game set: actor\x\soldier1.cgs gives
    // soldier1_woods.cms.
    virtual void GetCharacterModelSetNameForGameSet(const KQString& gameSet, KQString& modelSet) {
        (void)gameSet;
        modelSet.Clear();
    }
    // Gives a persistent actor's record the name of its character game set file and lets
    // the game set of gameSetIndex (type, voice, names) and the model set of modelSetIndex
    // (body, attachments, face) fill it; false when either index names no set.
    virtual bool FillActorData(ActorData* actor, const KQString& gameSetName, std::uint16_t gameSetIndex,
                               std::uint16_t modelSetIndex) {
        (void)actor;
        (void)gameSetName;
        (void)gameSetIndex;
        (void)modelSetIndex;
        return false;
    }
};
